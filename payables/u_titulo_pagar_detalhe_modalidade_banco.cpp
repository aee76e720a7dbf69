// The payment modality window's bank fields: the paying bank's exit, the supplier-bank fields of the
// credit and slip sub-tabs with their four kinds of exit, and "&Atualizar Fornecedor".
#include <QRadioButton>
#include <algorithm>

#include "core/f_pesquisaglobal.h"
#include "core/u_kolva.h"
#include "core/u_kolva_janelas.h"
#include "payables/u_banco_fornecedor.h"
#include "payables/u_chave_pix.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "payables/u_titulo_pagar_detalhe_modalidade.h"
#include "platform/db/query.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

namespace {

// The control names in the tables below are plain UTF-8 literals. A null pointer becomes an empty
// QString, so an entry may leave its optional names unset.
QString L(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// What leaving a supplier-bank field does with BANCO_CREDITO. Nome writes whatever name the
// register gives, even an empty one. NomeOuLimpa writes it for a filled bank and otherwise clears
// it, except in dbeCodBancoForn. Estrita refuses a code that has no name. Boleto leaves the column
// alone, shows the name in a label and goes on to the bar-code type.
enum class Saida { Nome, NomeOuLimpa, Estrita, Boleto };

// One supplier-bank edit and the way its exit behaves. The campo name both finds the control in
// the layout and finds this entry again in SaiBancoFornecedor, so it has to match the control's
// name exactly.
struct CampoBanco {
  const char* campo;
  Saida tipo;
  const char* rotulo = nullptr;     // slip: the bank's name label
  const char* tipoCodBar = nullptr; // slip: the bar-code type field
  bool mensagem = false;            // Bradesco CNAB 240: "Banco não encontrado. Verifique!"
};

// Event handlers keep pointers to these entries, so the table must live as long as the program.
// SaiBancoFornecedor also compares with the literals DBEdit6, DBEdit115 and dbeCodBancoForn for
// their special cases; renaming one of them here means changing it there too.
const CampoBanco kCampos[] = {
    {"DBEdit19", Saida::Nome},
    {"DBEdit6", Saida::Nome},
    {"DBEdit115", Saida::Nome},
    {"dbeCodBancoForn", Saida::NomeOuLimpa},
    {"dbeCodBancoFornReal", Saida::NomeOuLimpa},
    {"dbeCodBancoFornUnb", Saida::NomeOuLimpa},
    {"dbeCodBancoFornCtb", Saida::NomeOuLimpa},
    {"dbeCodBancoFornItau", Saida::NomeOuLimpa},
    {"dbeCodBancoFornSantander", Saida::NomeOuLimpa},
    {"dbeCodBancoFornBradesco", Saida::NomeOuLimpa, nullptr, nullptr, true},
    {"DBEdit156", Saida::Estrita},
    {"edtBanrisulBancoFornecedor", Saida::Estrita},
    {"edtSafraBancoFornecedor", Saida::Estrita},
    {"edtSofisaBancoFornecedor", Saida::Estrita},
    {"edBanco", Saida::Boleto, "lbbanco", "dbtTipoCodBar"},
    {"DBEdit13", Saida::Boleto, "Label21", "dbtTipoCodBarHSBC"},
    {"dbtCodBancoFornBB", Saida::Boleto, "lblBancoForn", "dbtTipoCodBarBB"},
    {"dbtCodBancoFornReal", Saida::Boleto, "lblBancoFornReal", "dbtTipoCodBarReal"},
    {"dbtCodBancoFornUnb", Saida::Boleto, "lblBancoFornUnb", "dbtTipoCodBarUnb"},
    {"dbtCodBancoFornCtb", Saida::Boleto, "lblBancoFornCtb", "dbtTipoCodBarCtb"},
    {"dbtCodBancoFornItau", Saida::Boleto, "lblBancoFornItau", "dbtTipoCodBarItau"},
    {"dbtCodBancoFornSantander", Saida::Boleto, "lblBancoFornSantander", "dbtTipoCodBarSantander"},
    {"dbtCodBancoFornBradesco", Saida::Boleto, "lblBancoFornBradesco", "dbtTipoCodBarBradesco", true},
    {"DBEdtCodBancoFornSicoob", Saida::Boleto, "LblBancoFornSicoob", "DBEdTipoCodBarSicoob"},
    {"edtBanrisulBancoFornecedorTT", Saida::Boleto, "LblBancoFornBanrisul", "edtBanrisulTipoCodBarraTT"},
    {"edtSafraBancoFornecedorTT", Saida::Boleto, "LblBancoFornSafra", "edtSafraTipoCodBarraTT"},
    {"edtSofisaBancoFornecedorTT", Saida::Boleto, "LblBancoFornSofisa", "edtSofisaTipoCodBarraTT"},
};

// The name of a bank of the register (empty when there is none).
QString NomeBanco(const rtl::Variant& banco) {
  // A null bank gives an empty name without a query. An empty result therefore means either no
  // bank or an unknown one, and callers that must tell them apart test the bank for null
  // themselves.
  if (banco.isNull()) return {};
  return BuscaValor(QStringLiteral("KOLVA_FIN.BANCO"), QStringLiteral("NOME"), QStringLiteral("CODIGO_BANCO"), QString(), banco).toString();
}

// The bar-code type of each slip sub-tab: its edit, lookup button, description label and bank field.
struct TipoCodBar {
  const char* edit;
  const char* botao;
  const char* rotulo;
  const char* banco;
  bool erroVisivel;   // Banrisul, Safra, Sofisa, Sicoob: a failed reading reaches the error window
};
// Each edit here is also named as tipoCodBar by a slip entry of kCampos. LigaCamposBanco hangs the
// exit on it from this table, and SaiBancoFornecedor later calls that exit through the control, so
// a new slip sub-tab needs an entry in both tables.
const TipoCodBar kTipos[] = {
    {"dbtTipoCodBarBB", "psqTipoCodBarBB", "lblTipoCodBarBB", "dbtCodBancoFornBB", false},
    {"dbtTipoCodBarSantander", "psqTipoCodBarSantander", "lblTipoCodBarSantander", "dbtCodBancoFornSantander", false},
    {"edtBanrisulTipoCodBarraTT", "btnBanrisulTipoCodigoBarra", "LblTipoCodigoBarraBanrisul", "edtBanrisulBancoFornecedorTT", true},
    {"dbtTipoCodBar", "psqTipoCodBar", "lblTipoCodBar", "edBanco", false},
    {"dbtTipoCodBarBradesco", "psqTipoCodBarbradesco", "lblTipoCodBarBradesco", "dbtCodBancoFornBradesco", false},
    {"dbtTipoCodBarItau", "psqTipoCodBarItau", "lblTipoCodBarItau", "dbtCodBancoFornItau", false},
    {"dbtTipoCodBarReal", "psqTipoCodBarReal", "lblTipoCodBarReal", "dbtCodBancoFornReal", false},
    {"dbtTipoCodBarHSBC", "psqTipoCodBarHSBC", "lblTipoCodBarHSBC", "DBEdit13", false},
    {"dbtTipoCodBarUnb", "psqTipoCodBarUnb", "lblTipoCodBarUnb", "dbtCodBancoFornUnb", false},
    {"edtSafraTipoCodBarraTT", "btnSafraTipoCodigoBarra", "LblTipoCodigoBarraSafra", "edtSafraBancoFornecedorTT", true},
    {"edtSofisaTipoCodBarraTT", "btnSofisaTipoCodigoBarra", "LblTipoCodigoBarraSofisa", "edtSofisaBancoFornecedorTT", true},
    {"dbtTipoCodBarCtb", "psqTipoCodBarCtb", "lblTipoCodBarCtb", "dbtCodBancoFornCtb", false},
    {"DBEdTipoCodBarSicoob", "SpBTipoCodigoBarraSicoob", "LblTipoCodigoBarraSicoob", "DBEdtCodBancoFornSicoob", true},
};

// The shared lookup window over sql; the chosen value of the given column, Null when cancelled.
rtl::Variant Pesquisa(const QString& sql, int coluna, bool porPalavra = true) {
  // Stays Null when the user cancels and also when the lookup window does not exist, so callers
  // treat both as nothing chosen. The column counts from 1: with kSqlBancos, 2 returns
  // CODIGO_BANCO and not the name.
  rtl::Variant escolha;
  if (!F_PesquisaGlobal) return escolha;
  F_PesquisaGlobal->Query.Close();
  F_PesquisaGlobal->Query.SQL.SetText(sql);
  F_PesquisaGlobal->ResultField = coluna;
  F_PesquisaGlobal->WordSearch = porPalavra;
  F_PesquisaGlobal->Open(escolha);
  return escolha;
}

const QString kSqlBancos = QStringLiteral(
    "SELECT /*PRG #6018 */ NOME \"Nome\", CODIGO_BANCO \"Código\" FROM KOLVA_FIN.BANCO WHERE NOME LIKE :WordSearch");

// A static inside a function is built on first use, so registering at start-up does not depend on
// the order in which modules initialise their globals. Until something is registered the function
// is empty, and callers must test it before the call.
std::function<void(bool)>& CadastroBancos() {
  static std::function<void(bool)> f;
  return f;
}

}  // namespace

// A second registration replaces the first.
void RegistraCadastroBancos(std::function<void(bool semDono)> abre) { CadastroBancos() = std::move(abre); }

// Refreshes what depends on the bar-code type: its description label and the slip's field grid. It
// runs on the type edit's own exit, after a lookup, and from SaiBancoFornecedor once the supplier
// bank has been dealt with. An unknown edit name or a closed table makes it do nothing.
void TF_Titulo_Pagar_Detalhe_Modalidade::SaiTipoCodBar(const char* edit) {
  const TipoCodBar* t = nullptr;
  for (const TipoCodBar& x : kTipos)
    if (QLatin1String(x.edit) == QLatin1String(edit)) t = &x;
  if (!t || !MainTable || !MainTable->Active()) return;
  db::TDataSet& m = *MainTable;
  // Types are read by ID and bank together, so without a supplier bank the description cannot be
  // found. The user is warned, sent to the bank field of the same sub-tab, and the abort keeps the
  // query and the grid from running.
  const rtl::Variant banco = m.FieldValue(QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
  if (banco.isNull()) {
    ui::MessageDlgCaption(ui::kCaptionAdvertencia, QStringLiteral("Informe o banco do fornecedor/pagamento para continuar!"),
                          ui::mtWarning, ui::mbOK);
    if (auto* b = Controle(L(t->banco)); b && b->CanFocus()) b->SetFocus();
    rtl::Abort();
  }
  auto le = [&] {
    db::TQuery q;
    q.SQL.SetText(QStringLiteral("SELECT /*PRG #6018 */ DESCRICAO FROM KOLVA_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = :id AND CODIGO_BANCO = :banco"));
    q.ParamByName(QStringLiteral("id")).SetValue(m.FieldValue(QStringLiteral("ID_TIPO_CODBAR")));
    q.ParamByName(QStringLiteral("banco")).SetValue(banco);
    q.Open();
    // No matching type gives an empty caption, which wipes the description of the type shown
    // before.
    const QString d = q.IsEmpty() ? QString() : q.Fields(0).AsString();
    if (auto* r = Controle(L(t->rotulo))) r->SetCaption(d);
  };
  // On the direct call a failing query leaves the method by its exception, so the grid below is
  // not rebuilt for those sub-tabs.
  if (t->erroVisivel) le();
  else ui::SafeCall(le);
  MontaCamposBoleto();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::FilialCitiBankExit() {
  auto* rotulo = Controle(QStringLiteral("lblFilialCitiBank"));
  if (!rotulo) return;
  // Starts empty so that a null or unknown branch code clears the label instead of leaving the
  // previous branch's name on it.
  QString nome;
  if (MainTable && MainTable->Active() && !MainTable->FieldByName(QStringLiteral("CODIGO_FILIAL")).IsNull()) {
    db::TQuery q;
    // The fixed list is used as a subquery, so it must keep the column aliases Filial and Código
    // exactly as quoted here, capitals and accent included.
    q.SQL.SetText(QStringLiteral("SELECT \"Filial\" FROM (") + SQL_FilialCitiBank + QStringLiteral(") WHERE \"Código\" = :codigo"));
    q.ParamByName(QStringLiteral("codigo")).SetAsString(MainTable->FieldByName(QStringLiteral("CODIGO_FILIAL")).AsString());
    q.Open();
    if (!q.IsEmpty()) nome = q.Fields(0).AsString();
  }
  rotulo->SetCaption(nome);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::NomeFavorecidoExit() {
  if (!MainTable || !Editando(*MainTable)) return;
  if (!MainTable->FieldByName(QStringLiteral("RAZAO_SOCIAL_FAVORECIDO")).AsString().isEmpty())
    MainTable->FieldByName(QStringLiteral("TIPO_PESSOA_FAVORECIDO")).SetAsString(QStringLiteral("F"));
}

void TF_Titulo_Pagar_Detalhe_Modalidade::FocaControle(ui::TControl* c) {
  // Controls that can take the focus get it directly at the end. The rest are tried as a radio
  // group, and whatever is not a group, or is empty, disabled or not showing, is left without an
  // error.
  if (!c || !c->CanFocus()) {
    // A choice group takes the focus in its chosen item (the first when none is chosen).
    auto* g = dynamic_cast<ui::TRadioGroupCtl*>(c);
    if (!g || g->Items().isEmpty() || !g->Enabled() || !g->Showing()) return;
    // ItemIndex is -1 when nothing is chosen, and max turns that into button 0, which exists
    // because an empty group has already returned.
    QRadioButton* b = g->Button(std::max(0, g->ItemIndex()));
    if (b->isEnabled()) b->setFocus(Qt::OtherFocusReason);
    return;
  }
  c->SetFocus();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::AdrockRadioGroup3Exit() {
  if (!MainTable || !Editando(*MainTable)) return;
  db::TField& conta = MainTable->FieldByName(QStringLiteral("TIPO_CONTA"));
  const QString v = conta.AsString();
  // Only a null account type or the one-digit codes 1 and 2 are replaced by 01. A row holding 02
  // returns here and keeps it, while one holding 2 goes on, gets 01 and has the focus put on the
  // account type group so the user can correct it.
  if (!conta.IsNull() && v != QLatin1String("1") && v != QLatin1String("2")) return;
  conta.SetAsString(QStringLiteral("01"));
  FocaControle(Controle(QStringLiteral("rgTipoContaPagforDoc")));
}

void TF_Titulo_Pagar_Detalhe_Modalidade::cxDBRadioGroup10Exit() {
  if (!MainTable || !Editando(*MainTable)) return;
  // Shown as the field rules last left it (the credit forms show or hide it).
  auto* painel = Controle(QStringLiteral("pnlTipoDocumento"));
  auto* grupo = Controle(QStringLiteral("rgTipoDocumentoPagfor"));
  // A hidden panel or group means the current payment form does not ask for a document type.
  // Without this test the default would be written into rows whose user never saw the field.
  if (!painel || !grupo || !painel->Visible() || !grupo->Visible()) return;
  db::TField& documento = MainTable->FieldByName(QStringLiteral("TIPO_DOCUMENTO"));
  // Only a null is filled, so a document type already chosen survives every later exit.
  if (!documento.IsNull()) return;
  documento.SetAsString(QStringLiteral("01"));
  FocaControle(grupo);
}

// Gives the purpose its default of 20 once; a purpose already in the row is kept, however often
// the account type or the tax number is left.
void TF_Titulo_Pagar_Detalhe_Modalidade::FinalidadeHSBCExit() {
  if (!MainTable || !Editando(*MainTable)) return;
  db::TField& finalidade = MainTable->FieldByName(QStringLiteral("FINALIDADE_DOC"));
  if (finalidade.IsNull()) finalidade.SetAsString(QStringLiteral("20"));
}

// Hangs the handlers on controls found by name, so it must run after the layout has been created.
// A table entry whose control is absent is skipped, but DBEdit2, SpeedButton6, SpeedButton7 and
// B_AtualizaCadForn are used without a test and must exist by then.
void TF_Titulo_Pagar_Detalhe_Modalidade::LigaCamposBanco() {
  // The bar-code type of each slip sub-tab: its label, lookup button and exit.
  for (const TipoCodBar& t : kTipos) {
    auto* ed = Controle(L(t.edit));
    if (!ed) continue;
    QWidget* pai = ed->Widget()->parentWidget();
    // The label gets its name from the table because SaiTipoCodBar later finds it by that name to
    // set the description.
    auto* rotulo = new ui::TLabel(pai, L(t.rotulo), QString());
    rotulo->SetBounds(ed->Left() + ed->Width() + 40, ed->Top(), 300, 16);
    auto* botao = new ui::TSpeedButton(pai, L(t.botao), QStringLiteral("..."));
    botao->SetHint(QStringLiteral("Pesquisa Banco"));
    botao->SetBounds(ed->Left() + ed->Width() + 4, ed->Top(), 24, 24);
    rotulo->setMinimumWidth(240);
    AoLado(ed->Widget(), {botao, rotulo});
    ed->SetLookupButton(botao);
    // The handlers capture a pointer to the static table entry, which outlives this loop, and not
    // the loop's own reference.
    const TipoCodBar* tp = &t;
    ed->OnExit = [this, tp](ui::TObject*) { SaiTipoCodBar(tp->edit); };
    botao->OnClick = [this, tp, ed](ui::TObject*) {
      // Focus goes to the edit before the row is read, so that a field being left can finish its
      // exit first. The other lookup buttons below begin the same way.
      if (ed->CanFocus()) ed->SetFocus();
      const rtl::Variant banco = MainTable->FieldValue(QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
      if (banco.isNull()) {
        if (auto* b = Controle(L(tp->banco)); b && b->CanFocus()) b->SetFocus();
        rtl::Abort();
      }
      // The bank goes into the text as a whole number, formatted with no decimals and no exponent:
      // 237 becomes "237". The :wordsearch parameter stays in the SQL for the lookup window, and
      // result column 2 is id_tipo_codbar.
      const rtl::Variant tipo = Pesquisa(QStringLiteral("SELECT /*PRG #6018 */ descricao \"Descrição\", id_tipo_codbar \"Código\" "
                                                        "FROM Kolva_Fin.tipo_codbar WHERE Codigo_Banco = ") +
                                             QString::number(banco.toFloat(), 'f', 0) +
                                             QStringLiteral(" AND descricao    like :wordsearch"),
                                         2);
      if (tipo.isNull() || !Editando(*MainTable)) return;
      MainTable->FieldByName(QStringLiteral("ID_TIPO_CODBAR")).SetValue(tipo);
      // Writing the field from code does not leave the edit, so the exit is called by hand to
      // bring the description and the grid up to date with the chosen type.
      SaiTipoCodBar(tp->edit);
    };
  }
  // The supplier-bank lookups: the chosen bank into the row, then the field's exit.
  for (const CampoBanco& c : kCampos) {
    auto* ed = Controle(L(c.campo));
    if (!ed || !ed->LookupButton()) continue;
    ui::TSpeedButton* b = ed->LookupButton();
    b->OnClick = [this, ed](ui::TObject*) {
      if (ed->CanFocus()) ed->SetFocus();
      const rtl::Variant banco = Pesquisa(kSqlBancos, 2);
      if (banco.isNull() || !Editando(*MainTable)) return;
      MainTable->FieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).SetValue(banco);
      // OnExit is looked up when the button is clicked, not when it is wired. That is why this
      // loop may come before the one further down that assigns the exits.
      if (ed->OnExit) ed->OnExit(ed);
    };
  }
  // Tax payment codes of the register.
  const std::pair<const char*, const char*> codigos[] = {
      {"dbtCodigoPagamentoItau", nullptr}, {"dbtCodigoPagamentoBradesco", nullptr}, {"edtBanrisulTributoCodPagamento", nullptr},
      {"edtSofisaTributoCodPagamento", nullptr}, {"Edt_CodigoPagamentoSicoob", nullptr}, {"DBEdit11", nullptr}};
  for (const auto& [nome, _] : codigos) {
    auto* ed = Controle(L(nome));
    if (!ed) continue;
    // DBEdit11 is the odd one out in this list: its text is not forced to upper case, and its exit
    // reads the INSS parameter register here instead of calling BuscaCodigoPagamento.
    const bool hsbc = QLatin1String(nome) == QLatin1String("DBEdit11");
    if (auto* box = dynamic_cast<ui::TEditBox*>(ed); box && !hsbc) box->SetCharCase(ui::ecUpperCase);
    ed->OnExit = [this, hsbc](ui::TObject*) {
      if (!MainTable || !Editando(*MainTable)) return;
      db::TDataSet& m = *MainTable;
      if (!hsbc) {
        BuscaCodigoPagamento(m);
        return;
      }
      const rtl::Variant codigo = m.FieldValue(QStringLiteral("CODIGO_PARAMETRO_PAG_INSS"));
      // Null, blank and "0" all count as no code, and the description and key in the row are then
      // left as they are.
      if (codigo.isNull() || codigo.toString().trimmed().isEmpty() || codigo.toString().trimmed() == QLatin1String("0")) return;
      ui::SafeCall([&] {
        const QString tabela = QStringLiteral("KOLVA_RH.PARAMETRO_PAGAMENTO_INSS");
        m.FieldByName(QStringLiteral("DESCRICAO_PARAMETRO_PAG_INSS"))
            .SetValue(BuscaValor(tabela, QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO"), QString(), codigo));
        const rtl::Variant chave = BuscaValor(tabela, QStringLiteral("ID_PARAMETRO_PAGAMENTO_INSS"), QStringLiteral("CODIGO"), QString(), codigo);
        if (!chave.isNull()) m.FieldByName(QStringLiteral("ID_PARAMETRO_PAGAMENTO_INSS")).SetValue(chave);
      });
    };
    if (ui::TSpeedButton* b = ed->LookupButton())
      b->OnClick = [this, ed](ui::TObject*) {
        if (ed->CanFocus()) ed->SetFocus();
        // Result column 1 is the code. Only that is written to the row; the exit called afterwards
        // finds what belongs to it.
        const rtl::Variant c = Pesquisa(QStringLiteral("SELECT /*PRG #6018 */ codigo \"Código\", SUBSTR(descricao, 1, 250) \"Descrição\" "
                                                       "FROM KOLVA_RH.PARAMETRO_PAGAMENTO_INSS WHERE descricao Like :WordSearch"),
                                        1);
        if (c.isNull() || !Editando(*MainTable)) return;
        MainTable->FieldByName(QStringLiteral("CODIGO_PARAMETRO_PAG_INSS")).SetValue(c);
        if (ed->OnExit) ed->OnExit(ed);
      };
  }
  // Unibanco: the GPS list gives the revenue code or the document type.
  auto gps = [this](const char* edit, const char* coluna, int resultado) {
    auto* ed = Controle(L(edit));
    if (!ed || !ed->LookupButton()) return;
    const QString c = L(coluna);
    ed->LookupButton()->OnClick = [this, ed, c, resultado](ui::TObject*) {
      if (ed->CanFocus()) ed->SetFocus();
      // The fixed lists are opened with word search off, unlike the register queries, which carry
      // a :WordSearch parameter.
      const rtl::Variant v = Pesquisa(SQL_TipoDocUnb, resultado, false);
      if (v.isNull() || !Editando(*MainTable)) return;
      MainTable->FieldByName(c).SetAsString(v.toString());
    };
  };
  // Both buttons open the same list and differ in the column taken: column 1 goes to
  // CODIGO_RECEITA_TRIBUTO, column 3 to TIPO_DOCUMENTO.
  gps("dbeCodReceitaUnb", "CODIGO_RECEITA_TRIBUTO", 1);
  gps("dbeTipoDocUnb", "TIPO_DOCUMENTO", 3);
  // Citibank's branch from the fixed list.
  if (auto* filial = Controle(QStringLiteral("dbeFilialCitiBank"))) {
    filial->OnExit = [this](ui::TObject*) { FilialCitiBankExit(); };
    if (ui::TSpeedButton* b = filial->LookupButton())
      b->OnClick = [this, filial](ui::TObject*) {
        if (filial->CanFocus()) filial->SetFocus();
        const rtl::Variant v = Pesquisa(SQL_FilialCitiBank, 1, false);
        if (v.isNull() || !Editando(*MainTable)) return;
        // No exit is called here. The focus was put on the branch edit above, so the name label
        // follows when the user leaves it.
        MainTable->FieldByName(QStringLiteral("CODIGO_FILIAL")).SetAsString(v.toString());
      };
  }
  // The bank register buttons: the register shown modally; nothing is read back (the exits read the
  // bank names again by code).
  auto cadastro = [](bool semDono) {
    return [semDono](ui::TObject*) {
      // With no register window installed the click does nothing.
      if (CadastroBancos()) CadastroBancos()(semDono);
    };
  };
  for (const char* b : {"cadBanco", "SpeedButton14", "SpeedButton15", "SpeedButton17", "SpeedButton19", "SpeedButton21", "SpeedButton25"})
    if (auto* c = Controle<ui::TSpeedButton>(L(b))) c->OnClick = cadastro(true);
  for (const char* b : {"SpeedButton5", "SpeedButton11", "SpeedButton31", "SpeedButton36", "SpeedButton35", "btnCadastraBancoSafra"})
    if (auto* c = Controle<ui::TSpeedButton>(L(b))) c->OnClick = cadastro(false);
  SpeedButton7->OnClick = cadastro(false);
  SpeedButton6->OnClick = [this](ui::TObject*) {
    if (DBEdit2->CanFocus()) DBEdit2->SetFocus();
    // Offers only banks with REMESSA_PAGAMENTO_ELETRONICO filled, the same condition DBEdit2Exit
    // puts on its own reads, so a bank picked here is also found there.
    const rtl::Variant banco = Pesquisa(QStringLiteral("SELECT /*PRG #6018 */ Nome \"Nome\", Codigo_Banco \"Código\" FROM KOLVA_FIN.BANCO "
                                                       "WHERE REMESSA_PAGAMENTO_ELETRONICO is not null AND Nome LIKE :wordsearch"),
                                        2);
    if (banco.isNull() || !Editando(*MainTable)) return;
    MainTable->FieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).SetValue(banco);
    DBEdit2Exit();
  };
  for (const CampoBanco& c : kCampos)
    if (auto* ed = Controle(L(c.campo))) {
      const CampoBanco* campo = &c;
      ed->OnExit = [this, campo](ui::TObject* s) { SaiBancoFornecedor(s, campo->campo); };
    }
  DBEdit2->OnExit = [this](ui::TObject*) { DBEdit2Exit(); };
  B_AtualizaCadForn->OnClick = [this](ui::TObject*) { B_AtualizaCadFornClick(); };
}

// Follows a change of paying bank through the row: the supplier bank's default and name, the
// paying bank's name, then its layout, and last the tabs. A null or zero bank skips all of that,
// keeps the former leiaute_pagfor and goes straight to MostraTabBanco.
void TF_Titulo_Pagar_Detalhe_Modalidade::DBEdit2Exit() {
  if (!MainTable || !MainTable->Active()) return;
  db::TDataSet& m = *MainTable;
  const rtl::Variant banco = m.FieldValue(QStringLiteral("CODIGO_BANCO_MODALIDADE"));
  if (!banco.isNull() && banco.toFloat() != 0) {
    if (Editando(m)) {
      const rtl::Variant padrao = BancoPadraoFornecedor(m.FieldValue(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")),
                                                        m.FieldValue(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE")));
      db::TField& fornecedor = m.FieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
      const bool novo = m.State() == db::TDataSetState::dsInsert;
      // In a row being inserted the default only fills an empty supplier bank; in an existing row
      // it replaces the bank already there. With a default of 341 and a supplier bank of 1, an
      // insert keeps 1 and an edit changes it to 341. A read-only field is not touched in either
      // case.
      if (!padrao.isNull() && !fornecedor.ReadOnly && (!novo || fornecedor.IsNull())) fornecedor.SetValue(padrao);
      // Must come after the default is applied, because the name is looked up from the supplier
      // bank the row holds now.
      ui::SafeCall([&] { m.FieldByName(QStringLiteral("BANCO_CREDITO")).SetAsString(NomeBanco(fornecedor.Value())); });
    }
    const QString restricao = QStringLiteral("REMESSA_PAGAMENTO_ELETRONICO IS NOT NULL");
    const rtl::Variant nome = BuscaValor(QStringLiteral("KOLVA_FIN.BANCO"), QStringLiteral("NOME"), QStringLiteral("CODIGO_BANCO"), restricao, banco);
    if (Editando(m)) m.FieldByName(QStringLiteral("BANCO_MODALIDADE")).SetValue(nome);
    // Read even when the row is not being edited, since the layout belongs to the window and not
    // to the row.
    leiaute_pagfor = BuscaValor(QStringLiteral("KOLVA_FIN.BANCO"), QStringLiteral("LEIAUTE_PAGFOR"), QStringLiteral("CODIGO_BANCO"),
                                restricao, banco).toString();
    if (leiaute_pagfor.trimmed().isEmpty()) {
      // All tabs are hidden before the error is reported, so those of the bank chosen earlier do
      // not stay on screen for one that has no layout.
      for (int i = 0; i < PageControl1->PageCount(); ++i) PageControl1->Pages(i)->SetTabVisible(false);
      ui::Erro(QStringLiteral("Banco não Localizado! Por favor, verifique!"));
    }
  }
  MostraTabBanco();
}

// Common exit of all supplier-bank edits. They share the one column CODIGO_BANCO_FORNECEDOR, so
// the bank is taken from the row, while the entry found by nome decides what follows. Sender is
// the edit itself, needed for its text and for giving the focus back.
void TF_Titulo_Pagar_Detalhe_Modalidade::SaiBancoFornecedor(ui::TObject* Sender, const char* nome) {
  const CampoBanco* c = nullptr;
  for (const CampoBanco& x : kCampos)
    if (QLatin1String(x.campo) == QLatin1String(nome)) c = &x;
  auto* ed = dynamic_cast<ui::TControl*>(Sender);
  if (!c || !ed || !MainTable || !MainTable->Active()) return;
  db::TDataSet& m = *MainTable;
  const rtl::Variant banco = m.FieldValue(QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
  const bool preenchido = !banco.isNull();
  // Writes only while the row is being edited and turns a null into a cleared field. Exits in a
  // row that is merely shown can therefore still update labels without changing data.
  auto grava = [&](const char* coluna, const rtl::Variant& v) {
    if (!Editando(m)) return;
    db::TField& f = m.FieldByName(L(coluna));
    if (v.isNull()) f.Clear();
    else f.SetValue(v);
  };
  // Reports and returns the focus but does not abort: the unknown code stays in the row and the
  // rest of the exit goes on.
  auto naoEncontrado = [&] {
    ui::MessageDlg(QStringLiteral("Banco não encontrado. Verifique!"), ui::mtError, ui::mbOK);
    if (ed->CanFocus()) ed->SetFocus();
  };
  switch (c->tipo) {
    case Saida::Nome: {
      // DBEdit6 keeps the name already in the row when the bank is null or zero; the other two
      // fields of this kind overwrite it with an empty one.
      if (QLatin1String(nome) == QLatin1String("DBEdit6") && (!preenchido || banco.toFloat() == 0)) return;
      ui::SafeCall([&] { grava("BANCO_CREDITO", NomeBanco(banco)); });
      if (QLatin1String(nome) == QLatin1String("DBEdit115"))
        if (auto* p = Controle(QStringLiteral("Panel14"))) p->SetVisible(preenchido && banco.toFloat() != 237);
      break;
    }
    case Saida::NomeOuLimpa: {
      const bool bb = QLatin1String(nome) == QLatin1String("dbeCodBancoForn");
      if (preenchido) {
        const QString n = NomeBanco(banco);
        grava("BANCO_CREDITO", n);
        if (c->mensagem && n.isEmpty()) naoEncontrado();
        // Bank 1 in dbeCodBancoForn takes no clearing code, so one left from another bank is
        // blanked. The same field is also the one that keeps BANCO_CREDITO when the bank is empty.
        if (bb && banco.toFloat() == 1 && Editando(m)) m.FieldByName(QStringLiteral("CODIGO_COMPENSACAO")).SetAsString(QString());
      } else if (!bb) {
        grava("BANCO_CREDITO", rtl::Variant());
      }
      break;
    }
    case Saida::Estrita: {
      // A blank edit is accepted as it is; only a typed code has to exist in the register.
      if (ed->Text().trimmed().isEmpty()) return;
      const QString n = NomeBanco(banco);
      if (n.isEmpty()) {
        // The name is cleared before the error is reported, so the row does not pair the refused
        // code with the former bank's name.
        grava("BANCO_CREDITO", rtl::Variant());
        ui::Erro(QStringLiteral("Banco do Fornecedor não Localizado! Por favor, verifique!"));
      }
      grava("BANCO_CREDITO", n);
      break;
    }
    case Saida::Boleto: {
      const QString n = NomeBanco(banco);
      if (auto* r = Controle(L(c->rotulo))) r->SetCaption(n);
      if (c->mensagem && preenchido && n.isEmpty()) naoEncontrado();
      auto* tipo = Controle(L(c->tipoCodBar));
      const double codigo = preenchido ? banco.toFloat() : 0;
      // The default type is chosen again only when the bank differs from the last one seen or the
      // row has no type. Shown with bank 1 and a type set, leaving with 1 keeps the type. Typing
      // 341 takes that bank's default and sets NovoCodBanco to 341, so a type the user then picks
      // by hand is not overwritten by the next exit.
      if ((!ed->Text().trimmed().isEmpty() && codigo != NovoCodBanco) || m.FieldByName(QStringLiteral("ID_TIPO_CODBAR")).IsNull()) {
        const double padrao = TipoCodBarPadrao(banco);
        NovoCodBanco = codigo;
        // A result of zero or less means the bank has no default, and the type in the row stays.
        if (padrao > 0) {
          grava("ID_TIPO_CODBAR", padrao);
          if (tipo && tipo->OnExit) tipo->OnExit(tipo);
        }
      }
      // Needed even when the type did not change, because its description depends on the bank as
      // well. With no supplier bank it ends in SaiTipoCodBar's warning and abort.
      if (tipo && tipo->OnExit) tipo->OnExit(tipo);
      break;
    }
  }
}

// Copies payment data from the row to the supplier's register after a confirmation. Depending on
// the paying bank and the payment form it sends either the bank account data or the PIX key, never
// both.
void TF_Titulo_Pagar_Detalhe_Modalidade::B_AtualizaCadFornClick() {
  if (ui::MessageDlg(QStringLiteral("Confirma a atualização dos dados referente\r a banco, agência e conta-corrente no cadastro do fornecedor?"),
                     ui::mtInformation, ui::mbYesNo) != ui::mrYes)
    return;
  db::TDataSet& m = *MainTable;
  const int banco = static_cast<int>(m.FieldValue(QStringLiteral("CODIGO_BANCO_MODALIDADE")).toFloat());
  const QString forma = m.FieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).AsString();
  const rtl::Variant fornecedor = Titulo().FieldValue(QStringLiteral("CODIGO_FORNECEDOR"));
  // Both halves must hold. Bank 341 with form 45 updates the PIX key; bank 341 with another form,
  // or bank 1 with form 45, goes to the account update.
  const bool pix = (banco == 341 || banco == 237 || banco == 41 || banco == 637) &&
                   (forma == QLatin1String("45") || forma == QLatin1String("47"));
  if (!pix) {
    try {
      AtualizaBancoFornecedor(m, fornecedor);
    } catch (const std::exception& e) {
      // The library's own exception carries its message as a QString; any other standard one only
      // has what(), which is read as UTF-8.
      const auto* re = dynamic_cast<const rtl::Exception*>(&e);
      ui::MessageDlg(QStringLiteral("Não foi possível atualizar os dados no cad. do forncedor!\n") +
                         (re ? re->message() : QString::fromUtf8(e.what())),
                     ui::mtWarning, ui::mbOK);
      rtl::Abort();
    }
    ui::MessageDlg(QStringLiteral("Dados atualizados!"), ui::mtWarning, ui::mbOK);
    return;
  }
  try {
    // The key is checked before the update is built, and the value the check returns is what gets
    // stored, not the raw text of the row. If the check throws, the catch below ends the operation
    // with the supplier unchanged.
    const QString chave = VerificaChavePix(m.FieldByName(QStringLiteral("TIPO_CHAVE")).AsString(), m.FieldByName(QStringLiteral("CHAVE_PIX")).AsString());
    db::TQuery q;
    q.SQL.SetText(QStringLiteral("UPDATE /*PRG #6018 */ KOLVA_MAT.FORNECEDOR SET tipo_chave = :tipo_chave, chave_pix = :chave_pix "
                                 "WHERE codigo_fornecedor = :codigo_fornecedor"));
    q.ParamByName(QStringLiteral("tipo_chave")).SetAsString(m.FieldByName(QStringLiteral("TIPO_CHAVE")).AsString());
    q.ParamByName(QStringLiteral("chave_pix")).SetAsString(chave);
    q.ParamByName(QStringLiteral("codigo_fornecedor")).SetValue(fornecedor);
    q.ExecSQL();
  } catch (const std::exception&) {
    ui::MessageDlg(QStringLiteral("Não foi possível atualizar os dados no cad. do forncedor!"), ui::mtWarning, ui::mbOK);
    rtl::Abort();
  }
}
