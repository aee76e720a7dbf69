// The bills-and-taxes sub-tab of the payment modality window: the collection bar code typed whole or
// as the four blocks of its typed line, the other form filled from the one typed, the amount and due
// date read from the code, and the FGTS box of the three banks that hold one.
#include <memory>

#include "core/u_kolva_controles.h"
#include "core/u_kolva_janelas.h"
#include "payables/u_codigo_barras.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "payables/u_titulo_pagar_detalhe_modalidade.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/dialogs.h"

namespace {

// Names and captions here are char literals; reading them as UTF-8 keeps accented captions such as
// "Identificação do FGTS" intact on any system code page.
QString L(const char* s) { return QString::fromUtf8(s); }

// The order matters: entry i goes with bloco[i] of the bank's row in TabelaTributo and with block
// i + 1 of the decoded code.
const char* const kBlocos[4] = {"LINHA_DIGITAVEL_BLOCO1", "LINHA_DIGITAVEL_BLOCO2", "LINHA_DIGITAVEL_BLOCO3",
                                "LINHA_DIGITAVEL_BLOCO4"};

}  // namespace

// One row per bank, holding the names by which every handler below finds that bank's controls. The
// FGTS name is nullptr where the sub-tab has no such box, and the closing flag is focoNoCodigo,
// which BlocoTributoExit uses to choose where the focus goes after an error.
const std::vector<TF_Titulo_Pagar_Detalhe_Modalidade::ControlesTributo>& TF_Titulo_Pagar_Detalhe_Modalidade::TabelaTributo() {
  // Built once, on the first call, and const from then on, so the row pointers that TributoDoBanco
  // hands out stay valid for the rest of the run.
  static const std::vector<ControlesTributo> t = {
      {33, "TabContasTributosComCodigoBarrasSantander", "rgTipoLayoutSantanderCtaTriComCodigoBarra",
       "edtCodBarraSantanderCtaTriComCodigoBarra",
       {"edtLinDig1SantanderCtaTriComCodigoBarra", "edtLinDig2SantanderCtaTriComCodigoBarra",
        "edtLinDig3SantanderCtaTriComCodigoBarra", "edtLinDig4SantanderCtaTriComCodigoBarra"},
       "edtDataVencimentoSantanderCtaTriComCodigoBarra", "edtValorSantanderCtaTriComCodigoBarra", "SpeedButton24",
       "SpeedButton28", nullptr, false},
      {41, "tabBanrisulContasTributosComCodigoBarras", "RdGTipoLayoutTributosBanrisul", "EdtCodBarraBanrisulCtaTriComCodigoBarra",
       {"EdtLinDig1BanrisulCtaTriComCodigoBarra", "edtLinDig2BanrisulCtaTriComCodigoBarra",
        "edtLinDig3BanrisulCtaTriComCodigoBarra", "edtLinDig4BanrisulCtaTriComCodigoBarra"},
       "edtDataVencimentoBanrisulCtaTriComCodigoBarra", "edtValorBanrisulCtaTriComCodigoBarra", "SpeedButton39",
       "btnBanrisulCodBrrasLimpaLinhaDigitavel", "CkBPgtoFGTSBanrisul", true},
      {237, "TabContasTributosComCodigoBarras", "rgTipoLayoutBradescoCtaTriComCodigoBarra", "edtCodBarraBradescoCtaTriComCodigoBarra",
       {"edtLinDig1BradescoCtaTriComCodigoBarra", "edtLinDig2BradescoCtaTriComCodigoBarra",
        "edtLinDig3BradescoCtaTriComCodigoBarra", "edtLinDig4BradescoCtaTriComCodigoBarra"},
       "edtDataVencimentoCtaTriComCodigoBarra", "edtValorCtaTriComCodigoBarra", "SpeedButton27", "SpeedButton13", nullptr, false},
      {637, "tabSofisaContasTributosComCodigoBarras", "RdGTipoLayoutTributosSofisa", "EdtCodBarraSofisaCtaTriComCodigoBarra",
       {"EdtLinDig1SofisaCtaTriComCodigoBarra", "EdtLinDig2SofisaCtaTriComCodigoBarra",
        "EdtLinDig3SofisaCtaTriComCodigoBarra", "EdtLinDig4SofisaCtaTriComCodigoBarra"},
       "EdtDataVencimentoSofisaCtaTriComCodigoBarra", "edtValorSofisaCtaTriComCodigoBarra",
       "btnCodBarraSofisaCtaTriComCodigoBarra", "btnSofisaCodBrrasLimpaLinhaDigitavel", "CkBPgtoFGTSSofisa", true},
      {756, "TbSContasTributosComCodigoBarrasSicoob", "RdGTipoLayoutTributosSicoob", "EdtCodBarraSicoobCtaTriComCodigoBarra",
       {"EdtLinDig1SicoobCtaTriComCodigoBarra", "EdtLinDig2SicoobCtaTriComCodigoBarra",
        "EdtLinDig3SicoobCtaTriComCodigoBarra", "EdtLinDig4SicoobCtaTriComCodigoBarra"},
       "EdtDataVencimentoSicoobCtaTriComCodigoBarra", "edtValorSicoobCtaTriComCodigoBarra", "SpeedButton30", "SpeedButton32",
       "CkBPgtoFGTSSicoob", false},
  };
  return t;
}

// Finds the row of the table for the bank of the current modality. Null means that there is no
// open table, that the bank has no row, or that its layout rules it out; the handlers take null as
// "nothing to do". A non-null result also tells them that MainTable is set and open, which is why
// they use it without testing it again.
const TF_Titulo_Pagar_Detalhe_Modalidade::ControlesTributo* TF_Titulo_Pagar_Detalhe_Modalidade::TributoDoBanco() const {
  if (!MainTable || !MainTable->Active()) return nullptr;
  const int banco = static_cast<int>(MainTable->FieldValue(QStringLiteral("CODIGO_BANCO_MODALIDADE")).toFloat());
  // Bank 237 counts only under the "CNAB 240" layout: with any other value of leiaute_pagfor its
  // controls still exist, but the handlers leave them and the row alone.
  if (banco == 237 && leiaute_pagfor != QLatin1String("CNAB 240")) return nullptr;
  for (const ControlesTributo& c : TabelaTributo())
    if (c.banco == banco) return &c;
  return nullptr;
}

// The controls of each sub-tab beside the bar-code edit and the reader's light the layout put there.
void TF_Titulo_Pagar_Detalhe_Modalidade::CriaContasTributos() {
  // Builds the controls for all the banks of the table at once, not just for the current one;
  // which set is live is decided later, by TributoDoBanco at each event.
  for (const ControlesTributo& c : TabelaTributo()) {
    auto* aba = Controle<ui::TTabSheet>(L(c.aba));
    auto* codigo = Controle<ui::TEditBox>(L(c.codigo));
    // The tab sheet is looked up only to know that it exists; a bank whose sheet or bar-code edit
    // is not found is skipped whole, without an error.
    if (!aba || !codigo) continue;
    // Beside the column of fields, on the same (scrolling) area as the bar-code edit.
    QWidget* pagina = codigo->parentWidget();
    const int x = 450;
    auto* layout = new ui::TRadioGroup(pagina, L(c.layout), QStringLiteral(" Tipo Lay-Out "));
    layout->SetItems({QStringLiteral("Código de Barra"), QStringLiteral("Linha Digitável")});
    // Chosen before OnClick is assigned, so setting the initial option cannot run
    // SetaLayoutTributoCodBarra while the blocks are still to be created.
    layout->SetItemIndex(0);
    layout->SetBounds(x, 4, 220, 64);
    layout->OnClick = [this, layout](ui::TObject*) {
      SetaLayoutTributoCodBarra(layout->ItemIndex() == 0 ? QLatin1Char('B') : QLatin1Char('L'));
    };
    // The edit follows the row's code; what is typed or read into it waits there until the exit has
    // decoded it, so a refused code never reaches the row.
    auto vinculo = std::make_unique<ui::TFieldDataLink>(codigo);
    // The lambda holds the raw pointer, since the link owns the lambda and the unique_ptr goes to
    // vinculosTributo_ below; moving that unique_ptr does not move the link, so the pointer stays
    // good. Resetting Modified marks the text as coming from the row, which CodigoTributoExit
    // relies on to tell it from a user's typing.
    vinculo->OnDataChange = [vinculo = vinculo.get(), codigo] {
      const db::TField* f = vinculo->Field();
      codigo->SetText(f ? f->AsString() : QString());
      codigo->SetModified(false);
    };
    vinculo->SetFieldName(QStringLiteral("CODIGO_BARRA_BOLETO"));
    vinculo->SetDataSource(Detalhe->DS_Titulo_Modalidade);
    // The member keeps the link alive after this loop; without it the link would be destroyed here
    // and the edit would stop following the row.
    vinculosTributo_.push_back(std::move(vinculo));
    codigo->OnExit = [this](ui::TObject*) { CodigoTributoExit(); };
    auto* limpaCodigo = new ui::TSpeedButton(pagina, L(c.limpaCodigo), QStringLiteral("Limpa"));
    limpaCodigo->SetBounds(x + 230, 76, 60, 24);
    limpaCodigo->OnClick = [this](ui::TObject*) { LimpaCodigoTributo(); };
    int y = 76;
    auto* rotulo = new ui::TLabel(pagina, QString(), QStringLiteral("Linha Digitável"));
    rotulo->SetBounds(x, y, 200, 16);
    y += 20;
    // Unlike the bar-code edit, the blocks are bound directly to their columns, so
    // GravaCodigoTributo fills them just by writing the row. They start at 450, 560, 670 and 780,
    // each 104 wide, which leaves a gap of 6.
    for (int i = 0; i < 4; ++i) {
      auto* b = Campo<ui::TDBEdit>(pagina, L(c.bloco[i]), Detalhe->DS_Titulo_Modalidade, L(kBlocos[i]), x + i * 110, y, 104);
      // The typed line of a collection code has 48 digits, four blocks of 12: eleven digits of the
      // code and a check digit.
      b->SetMaxLength(12);
      b->OnExit = [this](ui::TObject* s) { BlocoTributoExit(s); };
    }
    auto* limpaLinha = new ui::TSpeedButton(pagina, L(c.limpaLinha), QStringLiteral("Limpa"));
    limpaLinha->SetBounds(x + 450, y, 60, 24);
    limpaLinha->OnClick = [this](ui::TObject*) { LimpaLinhaTributo(); };
    y += 30;
    (new ui::TLabel(pagina, QString(), QStringLiteral("Vencimento")))->SetBounds(x, y, 120, 16);
    (new ui::TLabel(pagina, QString(), QStringLiteral("Pagamento")))->SetBounds(x + 130, y, 120, 16);
    (new ui::TLabel(pagina, QString(), QStringLiteral("Valor")))->SetBounds(x + 260, y, 120, 16);
    y += 20;
    // The due date and the amount get a name because SetaLayoutTributoCodBarra looks them up to
    // lock or release them; the payment date is not looked up here and goes without one.
    Campo<ui::TDBEdit>(pagina, L(c.vencimento), Detalhe->DS_Titulo_Modalidade, QStringLiteral("DATA_VENCIMENTO_BOLETO"), x, y, 120);
    Campo<ui::TDBEdit>(pagina, QString(), Detalhe->DS_Titulo_Modalidade, QStringLiteral("DATA_PAGAMENTO_BOLETO"), x + 130, y, 120);
    Campo<ui::TDBEdit>(pagina, L(c.valor), Detalhe->DS_Titulo_Modalidade, QStringLiteral("VALOR"), x + 260, y, 120);
    y += 30;
    if (c.fgts) {
      auto* fgts = new ui::TDBCheckBox(pagina, L(c.fgts));
      fgts->SetCaption(QStringLiteral("Pagamento de FGTS"));
      // The column holds 1 or 0, and PagamentoFgtsChange compares it with 1, so these values and
      // that test must change together.
      fgts->ValueChecked = QStringLiteral("1");
      fgts->ValueUnchecked = QStringLiteral("0");
      fgts->SetDataSource(Detalhe->DS_Titulo_Modalidade);
      fgts->SetDataField(QStringLiteral("PAGAMENTO_FGTS"));
      fgts->SetBounds(x, y, 200, 24);
      fgts->OnClick = [this](ui::TObject*) { PagamentoFgtsChange(); };
      y += 30;
      const std::pair<const char*, const char*> campos[] = {{"ID_FGTS", "Identificação do FGTS"},
                                                            {"NUMERO_LACRE_CONECT_SOCIAL", "Lacre Conectividade Social"},
                                                            {"DIGITO_LACRE_CONECT_SOCIAL", "Dígito"}};
      // The three fields stand side by side at 450, 610 and 770, each with its label 20 above it.
      int cx = x;
      for (const auto& [coluna, texto] : campos) {
        (new ui::TLabel(pagina, QString(), L(texto)))->SetBounds(cx, y, 160, 16);
        Campo<ui::TDBEdit>(pagina, QString(), Detalhe->DS_Titulo_Modalidade, L(coluna), cx, y + 20, 150);
        cx += 160;
      }
    }
    CobreControles(pagina);
  }
}

// 'B' opens the bar-code edit and closes the four blocks; any other value does the reverse, so
// just one of the two forms accepts typing. The amount is locked in both cases, because it comes
// from the code.
void TF_Titulo_Pagar_Detalhe_Modalidade::SetaLayoutTributoCodBarra(QChar layout) {
  const ControlesTributo* c = TributoDoBanco();
  if (!c) return;
  const bool codigo = layout == QLatin1Char('B');
  if (auto* ed = Controle(L(c->codigo))) HabilitaControleFlag(ed, codigo ? 1 : 0);
  for (const char* b : c->bloco)
    if (auto* ed = Controle(L(b))) HabilitaControleFlag(ed, codigo ? 0 : 1);
  // Judged on the code stored in the row, not on the text still in the edit: when that code
  // carries a due date the field is locked, otherwise the user has to be able to type one.
  const bool vencimento = TemVencimentoCodBarFEBRABAN(MainTable->FieldByName(QStringLiteral("CODIGO_BARRA_BOLETO")).AsString(),
                                                      Titulo().FieldByName(QStringLiteral("DATA_EMISSAO")).AsDateTime());
  if (auto* ed = Controle(L(c->vencimento))) HabilitaControleFlag(ed, vencimento ? 0 : 1);
  if (auto* ed = Controle(L(c->valor))) HabilitaControleFlag(ed, 0);
}

// Any text left in the edit is decoded again on exit, even if unchanged, and this can put the row
// into edit state.
void TF_Titulo_Pagar_Detalhe_Modalidade::CodigoTributoExit() {
  const ControlesTributo* c = TributoDoBanco();
  auto* ed = c ? Controle<ui::TEditBox>(L(c->codigo)) : nullptr;
  if (!ed) return;
  if (ed->Text().isEmpty()) {
    // Emptied by the user: the row's code goes with it, as for any bound field.
    if (ed->Modified() && Editando(*MainTable)) MainTable->FieldByName(QStringLiteral("CODIGO_BARRA_BOLETO")).Clear();
    ed->SetModified(false);
    return;
  }
  GravaCodigoTributo(*c, ed->Text());
}

// Both entry forms end here. The code is decoded before the row is touched, so a refusal changes
// nothing, and then the code, the blocks, the typed line and the amount are written together so
// that they agree.
void TF_Titulo_Pagar_Detalhe_Modalidade::GravaCodigoTributo(const ControlesTributo& c, const QString& codigo) {
  TCodBarFEBRABAN r;
  try {
    r = DecodificaCodBarFEBRABAN(codigo, Titulo().FieldByName(QStringLiteral("DATA_EMISSAO")).AsDateTime());
  } catch (const rtl::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    // The library's own exceptions carry their text as a QString; for others what() is read as
    // UTF-8.
    const auto* re = dynamic_cast<const rtl::Exception*>(&e);
    ui::MessageDlg(re ? re->message() : QString::fromUtf8(e.what()), ui::mtError, ui::mbOK);
    // Leaves by exception after the message; going on would write the empty result into the row.
    rtl::Abort();
  }
  db::TDataSet& m = *MainTable;
  // Edit is called only when the row is not already being edited or inserted, so a new row stays
  // an insert.
  if (!Editando(m)) m.Edit();
  m.FieldByName(QStringLiteral("CODIGO_BARRA_BOLETO")).SetAsString(r.codigoBarra);
  // Zero means that the code carries no due date: the date already in the row is kept, and the
  // last line of this method leaves its field open.
  if (r.DataVencimento != 0) m.FieldByName(QStringLiteral("DATA_VENCIMENTO_BOLETO")).SetAsDateTime(r.DataVencimento);
  const QString blocos[4] = {r.linhaDigitavelBloco1, r.linhaDigitavelBloco2, r.linhaDigitavelBloco3, r.linhaDigitavelBloco4};
  for (int i = 0; i < 4; ++i) m.FieldByName(L(kBlocos[i])).SetAsString(blocos[i]);
  m.FieldByName(QStringLiteral("LINHA_DIGITAVEL_BOLETO")).SetAsString(r.LinhaDigitavel());
  m.FieldByName(QStringLiteral("VALOR")).SetAsFloat(r.Valor);
  // For bank 33 the document value must follow the amount as well.
  if (c.banco == 33) m.FieldByName(QStringLiteral("VALOR_DOCUMENTO")).SetAsFloat(r.Valor);
  if (auto* ed = Controle<ui::TEditBox>(L(c.codigo))) {
    ed->SetText(r.codigoBarra);   // also when the row held this code already
    ed->SetModified(false);
  }
  if (auto* v = Controle(L(c.vencimento))) HabilitaControleFlag(v, r.DataVencimento != 0 ? 0 : 1);
}

// Checks the block just left and, once the four blocks yield a code, passes it on to
// GravaCodigoTributo. It acts only while the typed line is the chosen layout, so tabbing through
// blocks in bar-code mode checks nothing.
void TF_Titulo_Pagar_Detalhe_Modalidade::BlocoTributoExit(ui::TObject* Sender) {
  const ControlesTributo* c = TributoDoBanco();
  auto* bloco = dynamic_cast<ui::TControl*>(Sender);
  if (!c || !bloco) return;
  auto* layout = Controle<ui::TRadioGroupCtl>(L(c->layout));
  if (!layout || layout->ItemIndex() != lcLinhaDigitavel) return;
  auto* primeiro = Controle(L(c->bloco[0]));
  const QString texto = bloco->Text();
  if (texto.isEmpty() || !primeiro) return;
  const TErroBloco erro = VerificaBlocoArrecadacao(texto, primeiro->Text());
  if (erro != TErroBloco::Nenhum) {
    ui::MessageDlg(MensagemErroBloco(erro), erro == TErroBloco::Digito ? ui::mtError : ui::mtWarning, ui::mbOK);
    // By default the focus returns to the block just left. With focoNoCodigo, as for bank 41, a
    // Bloco1 error aims at the bar-code edit and a Digito error at the first block; for bank 33
    // both stay on the block itself.
    ui::TControl* foco = bloco;
    if (c->focoNoCodigo && erro == TErroBloco::Bloco1) foco = Controle(L(c->codigo));
    if (c->focoNoCodigo && erro == TErroBloco::Digito) foco = primeiro;
    if (foco && foco->CanFocus()) foco->SetFocus();
    rtl::Abort();
  }
  QString b[4];
  // Taken from the controls rather than the row, so the text just typed counts whatever the
  // binding has stored so far.
  for (int i = 0; i < 4; ++i)
    if (auto* ed = Controle(L(c->bloco[i]))) b[i] = ed->Text();
  const QString codigo = CodigoBarraDosBlocos(b[0], b[1], b[2], b[3]);
  // No code from the four blocks is not an error here: it ends without a message, so the user can
  // go on to the next block.
  if (codigo.isEmpty()) return;
  // The code of the four blocks, as if typed into the bar-code edit and left: decoded before it is
  // written, so a code the decoding refuses leaves the row as it was.
  GravaCodigoTributo(*c, codigo);
}

// Clears the bar code alone; the blocks, the due date and the amount keep what the last decoding
// wrote.
void TF_Titulo_Pagar_Detalhe_Modalidade::LimpaCodigoTributo() {
  const ControlesTributo* c = TributoDoBanco();
  auto* ed = c ? Controle(L(c->codigo)) : nullptr;
  if (!ed) return;
  ed->SetText(QString());
  if (ed->CanFocus()) ed->SetFocus();
  if (Editando(*MainTable)) MainTable->FieldByName(QStringLiteral("CODIGO_BARRA_BOLETO")).Clear();
}

// The counterpart for the typed line: its four blocks and the joined line are cleared, while the
// bar code, due date and amount stay. Nothing happens unless the row is being edited.
void TF_Titulo_Pagar_Detalhe_Modalidade::LimpaLinhaTributo() {
  if (!TributoDoBanco() || !Editando(*MainTable)) return;
  for (const char* b : kBlocos) MainTable->FieldByName(L(b)).Clear();
  MainTable->FieldByName(QStringLiteral("LINHA_DIGITAVEL_BOLETO")).Clear();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::PagamentoFgtsChange() {
  // While aplicando_ is set, a change of the box is ignored, so neither the default below nor the
  // reconfiguration runs.
  if (aplicando_ || !MainTable || !Editando(*MainTable)) return;
  // The contributor type is preset only on a new row with the box ticked; on an existing row the
  // stored type is kept. The reconfiguration that follows runs for ticked and unticked alike.
  if (MainTable->State() == db::TDataSetState::dsInsert && MainTable->FieldByName(QStringLiteral("PAGAMENTO_FGTS")).AsFloat() == 1)
    MainTable->FieldByName(QStringLiteral("TIPO_CONTRIBUINTE")).SetAsString(QStringLiteral("2"));
  ConfiguraFormaLancamento();
}
