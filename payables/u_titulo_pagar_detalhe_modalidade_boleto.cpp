// The payment modality window's slip entry: the code edit of each slip sub-tab, its check on leaving,
// the split by the slip field configuration on Enter, and the field grid of the configured columns.
#include <vector>

#include "core/u_kolva_janelas.h"
#include "payables/u_codigo_barras.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "payables/u_titulo_pagar_detalhe_modalidade.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

namespace {

// A null pointer gives a null QString, so an optional control name in the table can be converted
// without a separate check.
QString L(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

}  // namespace

// Each row gives the bank code, the layout condition, then the names of the code edit, layout
// radio group, label, supplier-bank edit (null where the page has none), grid value edit and clear
// button. The layout condition is -1 for any layout, 1 for CNAB 240 and 0 for anything else. The
// vector is a static built on the first call, so pointers and references to its rows stay valid
// afterwards.
const std::vector<TF_Titulo_Pagar_Detalhe_Modalidade::ControlesBoleto>& TF_Titulo_Pagar_Detalhe_Modalidade::TabelaBoleto() {
  static const std::vector<ControlesBoleto> t = {
      {1, -1, "edtCodBarBB", "rgTipoLayoutBB", "lblCodBarBB", nullptr, "dbeCampoBoletoBB", "btnApagaCodBarBB"},
      {33, -1, "edtCodBarSantander", "rgTipoLayoutSantander", "lblCodBarSantander", nullptr, "dbeCampoBoletoSantander", "SpeedButton23"},
      {41, -1, "edtBanrisulCodBarraTT", "rgpBanrisulTipoLayout", "lblBanrisulCodBarras", "edtBanrisulBancoFornecedorTT",
       "edtBanrisulCampoCodBarraTT", "btnBanrisulCodBarraLimpa"},
      {237, 0, "ed_Codigo_Barra", "rg_Linha_Barra", "lb_Linha_Barra", nullptr, "dbeCampoBoletoBrd", "SpeedButton1"},
      {237, 1, "edtCodBarBradesco", "rgTipoLayoutBradesco", "Label230", nullptr, "DBEdit157", "SpeedButton26"},
      {341, -1, "edtCodBarItau", "rgTipoLayoutItau", "lblCodBarItau", nullptr, "dbeCampoBoletoItau", "SpeedButton22"},
      {356, -1, "edtCodBarReal", "rgTipoLayoutReal", "lblCodBarReal", nullptr, "dbeCampoBoletoReal", "SpeedButton16"},
      {399, -1, "edtCodBarHSBC", "rgTipoLayoutHSBC", "Label20", nullptr, "dbeCampoBoletoHSBC", "SpeedButton12"},
      {409, -1, "edtCodBarUnb", "rgTipoLayoutUnb", "lblCodBarUnb", nullptr, "dbeCampoBoletoUnb", "SpeedButton18"},
      {422, -1, "edtSafraCodBarraTT", "rgpSafraTipoLayout", "lblSafraCodBarras", "edtSafraBancoFornecedorTT",
       "edtSafraCampoCodBarraTT", "btnSafraCodBarraLimpa"},
      {637, -1, "edtSofisaCodBarraTT", "rgpSofisaTipoLayout", "lblSofisaCodBarras", "edtSofisaBancoFornecedorTT",
       "edtSofisaCampoCodBarraTT", "btnSofisaCodBarraLimpa"},
      {745, -1, "edtCodBarCtb", "rgTipoLayoutCtb", "lblCodBarCtb", nullptr, "dbeCampoBoletouCtb", "SpeedButton20"},
      {756, -1, "EdtCodBarraSicoob", "RdGTipoLayoutSicoob", "Label296", "DBEdtCodBancoFornSicoob", "DBEdit184", "SpBCodigoBarraSicoob"},
  };
  return t;
}

// Finds the row for the record's bank and the current payment layout; the first match wins. Bank
// 237 has two rows: with "CNAB 240" cnab is 1 and edtCodBarBradesco is chosen, with any other
// layout cnab is 0 and ed_Codigo_Barra is chosen. A closed table, a null bank or an unlisted bank
// gives nullptr, which callers take as nothing to do.
const TF_Titulo_Pagar_Detalhe_Modalidade::ControlesBoleto* TF_Titulo_Pagar_Detalhe_Modalidade::BoletoDoBanco() const {
  if (!MainTable || !MainTable->Active()) return nullptr;
  const rtl::Variant b = MainTable->FieldValue(QStringLiteral("CODIGO_BANCO_MODALIDADE"));
  if (b.isNull()) return nullptr;
  const int banco = static_cast<int>(b.toFloat());
  const int cnab = leiaute_pagfor == QLatin1String("CNAB 240") ? 1 : 0;
  for (const ControlesBoleto& c : TabelaBoleto())
    if (c.banco == banco && (c.cnab < 0 || c.cnab == cnab)) return &c;
  return nullptr;
}

// Prepares the pages of all banks in the table, not just the current one, so the handlers set here
// must find the current bank's row when they run. A row whose code edit does not exist is skipped.
// Labels and radio groups already present are reused by name, and created only when missing.
void TF_Titulo_Pagar_Detalhe_Modalidade::CriaCamposBoleto() {
  for (const ControlesBoleto& c : TabelaBoleto()) {
    auto* codigo = Controle<ui::TEditBox>(L(c.codigo));
    if (!codigo) continue;
    QWidget* pagina = codigo->parentWidget();
    codigo->SetMaxLength(47);
    codigo->SetColor(ui::clInfoBk);
    codigo->OnExit = [this](ui::TObject* s) { CodigoBoletoExit(s); };
    codigo->OnKeyDown = [this](ui::TObject* s, ui::Word& key, ui::TShiftState) {
      auto* ed = dynamic_cast<ui::TControl*>(s);
      if (key != ui::VK_RETURN || !ed) return;
      // The trim serves only this test: for edtCodBarCtb a text of spaces counts as empty and
      // Enter does nothing. SetarCodBarraBoleto reads the edit again, untrimmed.
      const QString t = ed->Name() == QLatin1String("edtCodBarCtb") ? ed->Text().trimmed() : ed->Text();
      if (!t.isEmpty() && t != QLatin1String("!")) SetarCodBarraBoleto();
    };
    // The bar-code block goes below the page's fields when the page lays them out in a column, else
    // at its place on the right.
    QWidget* bloco = pagina;
    int x = 500, y = 330;
    if (auto* coluna = qobject_cast<QVBoxLayout*>(pagina->layout())) {
      auto* p = new ui::TPanel(pagina, QString());
      p->setFixedSize(380, 144);
      coluna->addWidget(p, 0, Qt::AlignLeft);
      bloco = p;
      x = y = 0;
      // The page (in a scroll area) as tall as every item of its column, those shown later included.
      const QMargins m = coluna->contentsMargins();
      // The new panel is already in the column, so it is counted too. With margins of 9 and 9,
      // spacing 6 and items 30 and 144 high, the sum is 18 + 36 + 150 = 204. The page's minimum
      // height is only ever raised, never lowered.
      int altura = m.top() + m.bottom();
      for (int i = 0; i < coluna->count(); ++i)
        if (QWidget* w = coluna->itemAt(i)->widget())
          altura += std::max({w->minimumHeight(), w->minimumSizeHint().height(), w->height()}) + coluna->spacing();
      pagina->setMinimumHeight(std::max(pagina->minimumHeight(), altura));
    }
    if (!Controle(L(c.rotulo))) {
      auto* r = new ui::TLabel(bloco, L(c.rotulo), QStringLiteral("Código de Barra"));
      r->SetBounds(x, y, 200, 16);
    }
    auto* layout = Controle<ui::TRadioGroupCtl>(L(c.layout));
    if (!layout) {
      layout = new ui::TRadioGroup(bloco, L(c.layout), QStringLiteral(" Tipo Lay-Out "));
      layout->SetItems({QStringLiteral("Código de Barra"), QStringLiteral("Linha Digitável")});
      layout->SetBounds(x, y + 20, 220, 64);
    }
    // Index 0 is the bar code and 1 the typed line; the same index is passed on as the type to the
    // check and to the configuration queries. It is set before OnClick is assigned, so this
    // selection cannot run the handler below.
    layout->SetItemIndex(0);
    const QString rotulo = L(c.rotulo);
    layout->OnClick = [this, layout, rotulo](ui::TObject*) {
      if (auto* r = Controle(rotulo)) r->SetCaption(layout->Items().value(layout->ItemIndex()));
      MontaCamposBoleto();
    };
    auto* grade = Campo<ui::TDBEdit>(bloco, L(c.grade), DS_Grid, QStringLiteral("VALOR_CAMPO"), x, y + 116, 300);
    // Leaving the value edit copies just the current grid row back to the payment record.
    grade->OnExit = [this](ui::TObject*) { SetaValorCampoBoleto(false); };
    auto* descricao = Campo<ui::TDBEdit>(bloco, QString(), DS_Grid, QStringLiteral("DESCRICAO_CAMPO"), x, y + 92, 300);
    descricao->SetReadOnly(true);
    descricao->SetTabStop(false);
    auto* limpa = new ui::TSpeedButton(bloco, L(c.limpa), QStringLiteral("Limpa"));
    limpa->SetBounds(x + 310, y + 116, 60, 24);
    // Empties only the edit. Columns already filled from an earlier split keep their values,
    // because an empty code is neither checked nor split on exit.
    limpa->OnClick = [this, codigo](ui::TObject*) {
      codigo->Clear();
      if (codigo->CanFocus()) codigo->SetFocus();
    };
    CobreControles(pagina);
  }
}

// Runs in a fixed order: supplier bank present, code valid, then the split. A failure in the first
// two shows a message, puts the focus where the correction is needed and aborts, so the split
// never sees a code that was refused.
void TF_Titulo_Pagar_Detalhe_Modalidade::CodigoBoletoExit(ui::TObject* Sender) {
  const ControlesBoleto* c = BoletoDoBanco();
  auto* ed = dynamic_cast<ui::TControl*>(Sender);
  // Every slip page shares this handler; an edit that is not the one of the current bank's row is
  // ignored.
  if (!c || !ed || ed->Name() != L(c->codigo)) return;
  const QString codigo = ed->Text();
  if (c->bancoFornecedor) {
    auto* banco = Controle(L(c->bancoFornecedor));
    if (banco && banco->Text().trimmed().isEmpty() && !codigo.trimmed().isEmpty()) {
      ui::MessageDlgCaption(ui::kCaptionAdvertencia, QStringLiteral("Informe o banco do fornecedor/pagamento para continuar!"),
                            ui::mtWarning, ui::mbOK);
      if (banco->CanFocus()) banco->SetFocus();
      rtl::Abort();
    }
  }
  auto* layout = Controle<ui::TRadioGroupCtl>(L(c->layout));
  // A radio group with no selection reports a negative index, which is taken as type 0, the bar
  // code.
  const int tipo = layout ? std::max(0, layout->ItemIndex()) : 0;
  const int banco = static_cast<int>(MainTable->FieldValue(QStringLiteral("CODIGO_BANCO_MODALIDADE")).toFloat());
  const QString forma = MainTable->FieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).AsString();
  if (FormaValidaCodigoBoleto(banco, leiaute_pagfor, forma) && !codigo.isEmpty()) {
    try {
      // An abort is passed on untouched, so it brings up no second message. This handler has to
      // stay ahead of the general one, since the first matching catch is the one used.
      VerificaCodigoBoleto(codigo, tipo);
    } catch (const rtl::EAbort&) {
      throw;
    } catch (const std::exception& e) {
      const auto* re = dynamic_cast<const rtl::Exception*>(&e);
      ui::MessageDlg(re ? re->message() : QString::fromUtf8(e.what()), ui::mtError, ui::mbOK);
      if (ed->CanFocus()) ed->SetFocus();
      rtl::Abort();
    }
    // Bank 33 also keeps the whole code in one column, always in bar-code form: a typed line is
    // converted first. Nothing is written unless the record is being edited.
    if (banco == 33 && Editando(*MainTable))
      MainTable->FieldByName(QStringLiteral("CODIGO_BARRA_BOLETO"))
          .SetAsString(tipo == 1 ? LinhaDigitavelParaCodigoBarra(codigo) : codigo);
  }
  // Only a typed line is split on leaving the edit; a bar code is split when Enter is pressed.
  if (tipo == 1) SetarCodBarraBoleto();
}

// Splits the code into the record's columns according to the configuration for the record's
// ID_TIPO_CODBAR and the selected layout.
void TF_Titulo_Pagar_Detalhe_Modalidade::SetarCodBarraBoleto() {
  const ControlesBoleto* c = BoletoDoBanco();
  if (!c) return;
  auto* ed = Controle(L(c->codigo));
  auto* layout = Controle<ui::TRadioGroupCtl>(L(c->layout));
  if (!ed || !layout) return;
  const QString codigo = ed->Text();
  if (codigo.isEmpty() || codigo == QLatin1String("!")) return;
  // The destructor rebuilds the grid on every way out from here on: no configuration, a code that
  // is too short, or a finished split. SafeCall wraps the rebuild because an exception escaping a
  // destructor would end the program.
  struct Remonta {
    TF_Titulo_Pagar_Detalhe_Modalidade* j;
    ~Remonta() { ui::SafeCall([this] { j->MontaCamposBoleto(); }); }
  } remonta{this};
  if (!Editando(*MainTable)) MainTable->Edit();
  const TConfigBoleto config = LeConfigBoleto(MainTable->FieldValue(QStringLiteral("ID_TIPO_CODBAR")), std::max(0, layout->ItemIndex()));
  if (config.campos.empty()) return;
  // The code must reach the last configured position. With posicaoMaxima 44, a code of 40
  // characters is refused before any column is written, and one of 44 goes on to the split.
  if (codigo.size() < config.posicaoMaxima) {
    ui::MessageDlg(QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra é insuficiente para a parametrização desse banco!\n"
                                  "Existem campos parametrizados que vão até a posição ") +
                       QString::number(config.posicaoMaxima) + QStringLiteral(" e o código de barras informado possui apenas ") +
                       QString::number(codigo.size()) + QStringLiteral(" posições."),
                   ui::mtError, ui::mbOK);
    rtl::Abort();
  }
  DivideCodigoBoleto(*MainTable, config, codigo);
}

// Rebuilds the grid as one query with a SELECT per configured field, showing the values the
// payment record holds now.
void TF_Titulo_Pagar_Detalhe_Modalidade::MontaCamposBoleto() {
  const ControlesBoleto* c = BoletoDoBanco();
  if (!c) return;
  auto* layout = Controle<ui::TRadioGroupCtl>(L(c->layout));
  const db::TField& tipoCodBar = MainTable->FieldByName(QStringLiteral("ID_TIPO_CODBAR"));
  if (!layout || tipoCodBar.IsNull()) return;
  db::TQuery pares;
  // DISTINCT folds configuration rows that repeat the same description and column, so such a field
  // appears once in the grid.
  pares.SQL.SetText(QStringLiteral(
      "SELECT /*PRG #6018 */ DISTINCT C.DESCRICAO, C.NOME_CAMPO FROM kolva_fin.V_Config_Boleto C\n"
      " WHERE NVL(C.Id_Tipo_CodBar, 0) = :id_tipo_codbar AND C.Tipo = :tipo"));
  pares.ParamByName(QStringLiteral("id_tipo_codbar")).SetValue(tipoCodBar.Value());
  pares.ParamByName(QStringLiteral("tipo")).SetAsInteger(std::max(0, layout->ItemIndex()));
  pares.Open();
  // Closed before the emptiness test, so a type without configured fields does not leave the
  // previous type's rows on show.
  Q_Grid->Close();
  if (pares.IsEmpty()) return;
  // One template row per field; the field's description, value and name are bound, never pasted into
  // the text (a stored value may hold quotes or the template's own markers).
  struct Linha {
    QString descricao, valor, nome;
  };
  std::vector<Linha> linhas;
  for (pares.First(); !pares.Eof(); pares.Next()) {
    const QString nome = pares.FieldByName(QStringLiteral("NOME_CAMPO")).AsString();
    QString valor;
    // A configured name with no matching column still gets a row, with a blank value. Null or
    // empty text also becomes a single space, which SetaValorCampoBoleto trims away again. A float
    // shows at most two decimals, so 10.00 appears as 10 and null as 0.
    if (const db::TField* f = MainTable->FindField(nome)) {
      if (f->DataType() == db::TFieldType::ftFloat) valor = rtl::FormatFloat(QStringLiteral("0.##"), f->IsNull() ? 0.0 : f->AsFloat());
      else valor = f->IsNull() || f->AsString().isEmpty() ? QStringLiteral(" ") : f->AsString();
    } else {
      valor = QStringLiteral(" ");
    }
    linhas.push_back({pares.FieldByName(QStringLiteral("DESCRICAO")).AsString(), valor, nome});
  }
  QStringList textos;
  for (size_t i = 0; i < linhas.size(); ++i) {
    const QString n = QString::number(i + 1);
    QString l = SQL_Boleto;
    // The quotes around each marker are replaced along with it; a parameter name left inside
    // quotes would be plain text to the database. The row number keeps names unique, as in
    // :VALOR_CAMPO_2 for the second row.
    l.replace(QStringLiteral("'/*DESCRICAO_CAMPO*/'"), QStringLiteral(":DESCRICAO_CAMPO_") + n);
    l.replace(QStringLiteral("'/*VALOR_CAMPO*/'"), QStringLiteral(":VALOR_CAMPO_") + n);
    l.replace(QStringLiteral("'/*NOME_CAMPO*/'"), QStringLiteral(":NOME_CAMPO_") + n);
    textos << l;
  }
  // UNION ALL keeps every row, even identical ones. The text has to be set before the parameters
  // are looked up by name, and the list cannot be empty here because of the earlier return.
  Q_Grid->SQL.SetText(textos.join(QStringLiteral(" UNION ALL ")));
  for (size_t i = 0; i < linhas.size(); ++i) {
    const QString n = QString::number(i + 1);
    Q_Grid->ParamByName(QStringLiteral("DESCRICAO_CAMPO_") + n).SetAsString(linhas[i].descricao);
    Q_Grid->ParamByName(QStringLiteral("VALOR_CAMPO_") + n).SetAsString(linhas[i].valor);
    Q_Grid->ParamByName(QStringLiteral("NOME_CAMPO_") + n).SetAsString(linhas[i].nome);
  }
  Q_Grid->Open();
}

// The reverse of MontaCamposBoleto: takes values from the grid back to the payment record, and
// does nothing unless that record is being edited and the grid has rows.
void TF_Titulo_Pagar_Detalhe_Modalidade::SetaValorCampoBoleto(bool todosCampos) {
  if (!MainTable || !Editando(*MainTable) || !Q_Grid->Active() || Q_Grid->IsEmpty()) return;
  auto copia = [this] {
    const QString nome = Q_Grid->FieldByName(QStringLiteral("NOME_CAMPO")).AsString();
    if (nome.isEmpty()) return;
    const QString valor = Q_Grid->FieldByName(QStringLiteral("VALOR_CAMPO")).AsString().trimmed();
    // The column name comes from configuration data, so it must both exist in the record and pass
    // EhColunaBoleto before it is written. A blank value clears the column to null instead of
    // storing spaces.
    if (db::TField* f = MainTable->FindField(nome); f && EhColunaBoleto(nome)) {
      if (valor.isEmpty()) f->Clear();
      else f->SetAsString(valor);
    }
  };
  if (!todosCampos) {
    copia();
    return;
  }
  // Walks the whole grid and leaves its cursor at the end, whereas the single-row path above does
  // not move it.
  for (Q_Grid->First(); !Q_Grid->Eof(); Q_Grid->Next()) copia();
}
