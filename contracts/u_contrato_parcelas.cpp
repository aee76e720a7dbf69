// The instalment schedule of a working-capital contract: generation, the interest of each instalment
// by the product's spreadsheet formula, the totals, and the deletion of the schedule.
#include <cmath>

#include <QBoxLayout>
#include <QEvent>
#include <QHeaderView>

#include "contracts/u_contrato.h"
#include "contracts/u_contrato_detalhe.h"
#include "core/formula.h"
#include "core/u_kolva.h"
#include "payables/u_titulo_pagar.h"
#include "platform/db/database.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/application.h"
#include "platform/ui/busy.h"
#include "platform/ui/dialogs.h"

namespace {

// The schedule shows whole rows: the grid takes the room of its group in whole rows, the part of a row
// left over goes under the buttons. Worked out again whenever the group or the grid changes size.
class LinhasInteiras : public QObject {
 public:
  // The group is the parent, so Qt destroys this object together with it and CriaParcelas need not
  // keep the pointer. Both widgets are watched because either one changing size can change how
  // many rows fit.
  LinhasInteiras(ui::TDBGrid* grade, QWidget* grupo, QLayout* botoes) : QObject(grupo), grade_(grade), grupo_(grupo), botoes_(botoes) {
    grupo->installEventFilter(this);
    grade->installEventFilter(this);
  }
  // After the resize is done (the grid lays out its rows and footer in its own handler).
  bool eventFilter(QObject*, QEvent* e) override {
    // One flag covers both widgets: a burst of resizes queues a single ajusta, and the flag drops
    // before ajusta runs so that a resize coming after it can queue another. The height limit set
    // there may resize the grid once more, but the same measurements give the same limit, so the
    // cycle settles.
    if (e->type() == QEvent::Resize && !pendente_) {
      pendente_ = true;
      QMetaObject::invokeMethod(this, [this] {
        pendente_ = false;
        ajusta();
      }, Qt::QueuedConnection);
    }
    // False lets the event go on to the widget itself; returning true would stop the grid and the
    // group from handling their own resize.
    return false;
  }

 private:
  // The limit is the frame plus a whole number of rows. With a group 300 high, margins 4 and 6,
  // buttons 32, spacing 6, a frame of 60 and rows of 20, 192 are left: 9 rows, so the grid may
  // grow to 240 and the 12 left over fall below the buttons.
  void ajusta() {
    QLayout* l = grupo_->layout();
    const int linha = grade_->verticalHeader()->defaultSectionSize();
    if (!l || linha <= 0) return;
    // Header, footer, scroll bar and frame: what the grid takes beside its rows.
    const int moldura = grade_->height() - grade_->viewport()->height();
    const QMargins m = l->contentsMargins();
    const int sobra = grupo_->contentsRect().height() - m.top() - m.bottom() - botoes_->sizeHint().height() - l->spacing() - moldura;
    // At least one row is kept even when the group is so small that sobra is negative.
    const int linhas = std::max(1, sobra / linha);
    grade_->setMaximumHeight(moldura + linhas * linha);
  }
  ui::TDBGrid* grade_;
  QWidget* grupo_;
  QLayout* botoes_;
  bool pendente_ = false;
};


// These names must exist as columns of kPagarCapital, where AtribuirTotais reads them by
// FieldByName. The contract's dataset may lack one, which is then passed over.
const char* const kTotais[] = {"TOTAL_VALOR_PAGO",     "TOTAL_VALOR_PAGO_JUROS", "TOTAL_VALOR_PAGO_GERAL",
                               "TOTAL_VALOR_PENDENTE", "TOTAL_JUROS_APROPRIAR",  "TOTAL_VALOR_PENDENTE_GERAL"};

// The effective settlement date of the instalment's title.
const QString kPagarCapital = QStringLiteral(
    "SELECT /*PRG#3558*/ X.*,\n"
    "       SUM(X.VALOR_AMORTIZACAO_PAGO) OVER () TOTAL_VALOR_PAGO,\n"
    "       SUM(CASE WHEN X.LIQUIDADA = 1 THEN NVL(X.LIQUIDACAO_JUROS, 0) ELSE 0 END) OVER () TOTAL_VALOR_PAGO_JUROS,\n"
    "       SUM(CASE WHEN X.LIQUIDADA = 1 THEN NVL(X.LIQUIDACAO_AMORTIZACAO, 0) ELSE 0 END) OVER () TOTAL_VALOR_PAGO_GERAL,\n"
    "       SUM(CASE WHEN X.LIQUIDADA = 0 THEN NVL(X.VALOR_AMORTIZACAO, 0) ELSE 0 END) OVER () TOTAL_VALOR_PENDENTE,\n"
    "       SUM(CASE WHEN X.LIQUIDADA = 0 THEN NVL(X.VALOR_JUROS, 0) ELSE 0 END) OVER () TOTAL_JUROS_APROPRIAR,\n"
    "       SUM(CASE WHEN X.LIQUIDADA = 0 THEN X.VALOR_PARCELA_COM_JUROS ELSE 0 END) OVER () TOTAL_VALOR_PENDENTE_GERAL,\n"
    "       SUM(NVL(X.VALOR_AMORTIZACAO, 0)) OVER (ORDER BY X.NUMERO_PARCELA DESC) SALDO_PRINCIPAL\n"
    "  FROM (SELECT Y.ID_CONTRATO_PARCELAS, Y.ID_CONTRATO, Y.NUMERO_PARCELA, Y.DATA_VENCIMENTO, Y.DATA_LIQUIDACAO,\n"
    "               Y.VALOR_AMORTIZACAO, Y.LIQUIDACAO_AMORTIZACAO, Y.LIQUIDACAO_JUROS, Y.SEQUENCIAL_TITULO_PAGAR, Y.VALOR_PARCELA,\n"
    "               Y.VALOR_JUROS, Y.LIDO_VALOR_JUROS,\n"
    "               NVL(Y.VALOR_AMORTIZACAO, 0) + NVL(Y.VALOR_JUROS, 0) VALOR_PARCELA_COM_JUROS,\n"
    "               CASE WHEN Y.BAIXA IS NOT NULL THEN Y.VALOR_AMORTIZACAO ELSE 0 END VALOR_AMORTIZACAO_PAGO,\n"
    "               CASE WHEN Y.DATA_LIQUIDACAO IS NULL THEN 0 ELSE NVL(Y.LIQUIDACAO_JUROS, 0) - NVL(Y.VALOR_JUROS, 0) END DIFERENCA,\n"
    "               CASE WHEN Y.BAIXA IS NOT NULL THEN 1 ELSE 0 END LIQUIDADA,\n"
    "               Y.INICIO_VIGENCIA, Y.\"FLOAT\", Y.PERCENTUAL_CDI, Y.SPREAD, Y.TARIFA_TITULO, Y.OUTRAS_TAXAS, Y.OUTRAS_TARIFAS,\n"
    "               Y.VALOR_FACE, Y.DATA_CREDITO, Y.PRAZO,\n"
    "               (NVL(Y.BAIXA, TRUNC(SYSDATE)) - Y.DATA_CREDITO) / 30 PERIODO_UTILIZACAO,\n"
    "               Y.FORMULA, Y.FORMULA_VALIDA,\n"
    "               (SELECT MI.VALOR FROM KOLVA_FIN.MOVIMENTO_INDICE MI\n"
    "                 WHERE MI.CODIGO_INDICE = Y.PRODUTO_FINANCEIRO_COD_INDICE AND MI.DATA = NVL(Y.BAIXA, TRUNC(SYSDATE))) VALOR_CDI,\n"
    "               NVL(Y.BAIXA, TRUNC(SYSDATE)) DATA_INDICE,\n"
    "               Y.NUMERO_CONTRATO_BANCO, Y.NUMERO_TITULO\n"
    "          FROM (SELECT P.ID_CONTRATO_PARCELAS, P.ID_CONTRATO, P.NUMERO_PARCELA, P.DATA_VENCIMENTO, P.DATA_LIQUIDACAO,\n"
    "                       P.VALOR_AMORTIZACAO, P.LIQUIDACAO_AMORTIZACAO, P.LIQUIDACAO_JUROS, P.SEQUENCIAL_TITULO_PAGAR,\n"
    "                       P.VALOR_PARCELA,\n"
    "                       CASE WHEN TRIM(R.FORMULA) IS NULL THEN 0 ELSE P.VALOR_JUROS END VALOR_JUROS,\n"
    "                       P.VALOR_JUROS LIDO_VALOR_JUROS,\n"
    "                       NVL(TP.DATA_BAIXA, KOLVA_FIN.PKG_TITULO_PAGAR.DATA_PAGAMENTO(TP.SEQUENCIAL_TITULO_PAGAR)) BAIXA,\n"
    "                       PF.INICIO_VIGENCIA, PF.FLOAT_DIAS \"FLOAT\", PF.PERCENTUAL_CDI, PF.SPREAD, PF.TARIFA TARIFA_TITULO,\n"
    "                       PF.TAXA OUTRAS_TAXAS, PF.OUTRAS_TARIFAS,\n"
    "                       C.VALOR VALOR_FACE, C.CAPITAL_DATA_CREDITO DATA_CREDITO, C.CAPITAL_PRAZO PRAZO,\n"
    "                       R.FORMULA, R.FORMULA_VALIDA, PR.PRODUTO_FINANCEIRO_COD_INDICE,\n"
    "                       C.NUMERO_CONTRATO_BANCO, TP.NUMERO_TITULO\n"
    "                  FROM KOLVA_FIN.CONTRATO_PARCELAS P\n"
    "                 INNER JOIN KOLVA_FIN.TITULO_PAGAR TP ON TP.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR\n"
    "                 INNER JOIN KOLVA_FIN.CONTRATO C ON C.ID_CONTRATO = P.ID_CONTRATO\n"
    "                 INNER JOIN KOLVA_FIN.PARAMETROS PR ON PR.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
    "                  LEFT OUTER JOIN KOLVA_FIN.PRODUTO_FINANCEIRO PF ON PF.ID_PRODUTO_FINANCEIRO = C.ID_PRODUTO_FINANCEIRO\n"
    "                  LEFT OUTER JOIN KOLVA_FIN.ROTINA_CALCULO R ON R.ID_ROTINA_CALCULO = PF.ID_ROTINA_CALCULO\n"
    "                 WHERE P.ID_CONTRATO = :ID_CONTRATO) Y) X\n"
    " ORDER BY X.NUMERO_PARCELA");

// A field's value as a number; nullopt when it cannot be read as one.
std::optional<double> ComoNumero(const db::TField& f) {
  // Null, text that is not a number and a failed conversion all give nullopt, while a date gives
  // its day number. Text is read with a decimal point whatever the locale, so "1.5" is a number
  // and "1,5" is not.
  if (f.IsNull()) return std::nullopt;
  try {
    if (f.DataType() == db::TFieldType::ftDateTime) return f.AsDateTime();
    if (f.DataType() == db::TFieldType::ftString || f.DataType() == db::TFieldType::ftMemo) {
      bool ok = false;
      const double v = f.AsString().trimmed().toDouble(&ok);
      if (!ok) return std::nullopt;
      return v;
    }
    return f.AsFloat();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Null and unreadable values both become 0 here. Where the two must be told apart, as in
// ValidaCamposGeracao, ComoNumero is called directly.
double NumeroOuZero(const db::TField& f) { return ComoNumero(f).value_or(0); }

// A control that is disabled or hidden cannot take the focus, so it is asked first and otherwise
// left alone.
void Foca(ui::TControl* c) {
  if (c->CanFocus()) c->SetFocus();
}

}  // namespace

// Halves go away from zero: 1.005 gives 1.01 and -1.005 gives -1.01. In binary 1.005 / 0.01 comes
// out just below 100.5; taken to 6 decimals it is 100.5 again, plus a half is 101, and 101 / 100
// is 1.01. Without that step the cut would leave 100, that is 1.00.
double TF_Contrato_Detalhe::ArredondaParcela(double valor) {
  // The value divided by 0.01, plus or minus a half, the fraction cut off, times 0.01. The quotient
  // is first taken to 6 decimals, so that a decimal half such as 1.005 is a half in binary too.
  double q = valor / 0.01;
  // Below 1e9 the quotient times 1e6 stays under 1e15, where a double still holds every whole
  // number exactly. Larger quotients, from amounts of ten million up, skip this step.
  if (std::fabs(q) < 1e9) q = std::nearbyint(q * 1e6) / 1e6;
  q = valor > 0 ? q + 0.5 : (valor < 0 ? q - 0.5 : q);
  return std::trunc(q) / 100.0;
}

// Builds the queries, the grid, the buttons and the layout of the tab once. tab_capitalGiro and
// pnlCapitalGiro must exist before the call, since they are used here without being created.
void TF_Contrato_Detalhe::CriaParcelas() {
  gbParcelas = new ui::TGroupBox(tab_capitalGiro, QStringLiteral("gbParcelas"), QStringLiteral(" Parcelas "));

  Q_PagarCapital = Make<db::TQuery>();
  Q_PagarCapital->Name = QStringLiteral("Q_PagarCapital");
  Q_PagarCapital->SQL.SetText(kPagarCapital);
  // A Post only changes the cache; the row reaches the database at ApplyUpdates, through the
  // statements below, as the joined and computed select is not itself a table to write to. Each
  // change in these methods therefore runs Post, ApplyUpdates, CommitUpdates in that order.
  Q_PagarCapital->CachedUpdates = true;
  ups_PagarCapital = new db::TUpdateSQL;
  ups_PagarCapital->Name = QStringLiteral("ups_PagarCapital");
  // Neither the instalment's key nor its title number is in this list, so an appended row does not
  // get them from here. They are known after AbreParcelas reads the schedule again, which must
  // happen before a new row is updated.
  ups_PagarCapital->InsertSQL.SetText(QStringLiteral(
      "INSERT INTO KOLVA_FIN.CONTRATO_PARCELAS (ID_CONTRATO, NUMERO_PARCELA, DATA_VENCIMENTO, DATA_LIQUIDACAO, VALOR_AMORTIZACAO,\n"
      "       VALOR_JUROS, VALOR_PARCELA, LIQUIDACAO_AMORTIZACAO, LIQUIDACAO_JUROS)\n"
      "VALUES (:ID_CONTRATO, :NUMERO_PARCELA, :DATA_VENCIMENTO, :DATA_LIQUIDACAO, :VALOR_AMORTIZACAO,\n"
      "       :VALOR_JUROS, :VALOR_PARCELA, :LIQUIDACAO_AMORTIZACAO, :LIQUIDACAO_JUROS)"));
  // All the listed columns are written, whichever field was changed. The row is found by the key
  // as it was read, hence the OLD_ parameter.
  ups_PagarCapital->ModifySQL.SetText(QStringLiteral(
      "UPDATE KOLVA_FIN.CONTRATO_PARCELAS SET ID_CONTRATO = :ID_CONTRATO, NUMERO_PARCELA = :NUMERO_PARCELA,\n"
      "       DATA_VENCIMENTO = :DATA_VENCIMENTO, DATA_LIQUIDACAO = :DATA_LIQUIDACAO, VALOR_AMORTIZACAO = :VALOR_AMORTIZACAO,\n"
      "       VALOR_JUROS = :VALOR_JUROS, VALOR_PARCELA = :VALOR_PARCELA, LIQUIDACAO_AMORTIZACAO = :LIQUIDACAO_AMORTIZACAO,\n"
      "       LIQUIDACAO_JUROS = :LIQUIDACAO_JUROS\n"
      " WHERE ID_CONTRATO_PARCELAS = :OLD_ID_CONTRATO_PARCELAS"));
  ups_PagarCapital->DeleteSQL.SetText(QStringLiteral(
      "DELETE FROM KOLVA_FIN.CONTRATO_PARCELAS WHERE ID_CONTRATO_PARCELAS = :OLD_ID_CONTRATO_PARCELAS"));
  Q_PagarCapital->UpdateObject = ups_PagarCapital;
  ups_PagarCapital->DataSet = Q_PagarCapital;
  // Hung on the open event so that every reopening brings the formats and the contract's totals up
  // to date without the caller having to ask.
  Q_PagarCapital->AfterOpen = [this](db::TDataSet& d) { Q_PagarCapitalAfterOpen(d); };
  ds_PagarCapital = Make<db::TDataSource>(Q_PagarCapital);

  // Lists the variables that formulas of operation CG may use. It is not opened here:
  // PreparaPlanilha opens it anew for each pass.
  Q_CamposFormula = Make<db::TQuery>();
  Q_CamposFormula->Name = QStringLiteral("Q_CamposFormula");
  Q_CamposFormula->SQL.SetText(QStringLiteral(
      "SELECT v.*\n"
      "  FROM KOLVA_FIN.V_VARIAVEIS_CALCULO_CUSTO V\n"
      "  WHERE OPERACAO  = 'CG'"));

  cxGridDBBTV = new ui::TcxGrid(gbParcelas, QStringLiteral("cxGridDBBTV"));
  cxGridDBBTV->SetDataSource(ds_PagarCapital);
  // Nothing is typed into the grid: the schedule changes through the three buttons, which keep the
  // cache and the database in step.
  cxGridDBBTV->SetReadOnly(true);
  // The banda number of each column below is the position in this list: 0 is the untitled band of
  // the instalment, 1 the settlement.
  cxGridDBBTV->Bands = {QString(), QStringLiteral("Liquidação")};
  {
    auto& c = cxGridDBBTV->Columns();
    const struct {
      const char* campo;
      const char* titulo;
      int banda;
      bool soma;
    } colunas[] = {
        {"NUMERO_PARCELA", "Número", 0, false},
        {"DATA_VENCIMENTO", "Vencimento", 0, false},
        {"VALOR_AMORTIZACAO", "Amortização", 0, true},
        {"VALOR_JUROS", "Juros", 0, true},
        {"VALOR_PARCELA_COM_JUROS", "Valor Parcela", 0, false},
        {"SEQUENCIAL_TITULO_PAGAR", "Chave", 1, false},
        {"DATA_LIQUIDACAO", "Data", 1, false},
        {"VALOR_AMORTIZACAO_PAGO", "Amortização", 1, true},
        {"LIQUIDACAO_JUROS", "Juros", 1, true},
        {"LIQUIDACAO_AMORTIZACAO", "Valor Parcela", 1, true},
        {"DIFERENCA", "Difrença", 1, true},
        {"NUMERO_TITULO", "Número", 1, false},
    };
    for (const auto& k : colunas) {
      // The field names are plain ASCII; the titles carry accents and are stored as UTF-8, so they
      // need the other conversion.
      ui::TColumn* col = c.Add(QString::fromLatin1(k.campo), QString::fromUtf8(k.titulo), 0);
      col->Band = k.banda;
      if (k.soma) {
        col->FooterKind = ui::TColumn::skSum;
        col->FooterFormat = QStringLiteral(",0.00");
      }
    }
    // The instalments' own amount is summed in the footer too, though the grid shows the one with interest.
    ui::TColumn* parcela = c.Add(QStringLiteral("VALOR_PARCELA"), QStringLiteral("Valor Parcela"), 0);
    parcela->Visible = false;
    parcela->FooterKind = ui::TColumn::skSum;
    parcela->FooterFormat = QStringLiteral(",0.00");
    cxGridDBBTV->SetShowFooter(true);
  }
  btnGeraParcela = new ui::TSpeedButton(gbParcelas, QStringLiteral("btnGeraParcela"), QStringLiteral("Gerar Parcelas"));
  btnModificaParcelas = new ui::TSpeedButton(gbParcelas, QStringLiteral("btnModificaParcelas"), QStringLiteral("Modifica"));
  btnExcluirParcelas = new ui::TSpeedButton(gbParcelas, QStringLiteral("btnExcluirParcelas"), QStringLiteral("Exclui"));
  // The grid over its buttons; the header's fields above the instalments, the totals beside them.
  auto* coluna = new QVBoxLayout(gbParcelas);
  coluna->setContentsMargins(6, 4, 6, 6);
  coluna->addWidget(cxGridDBBTV, 1);
  auto* botoes = new QHBoxLayout;
  for (ui::TSpeedButton* b : {btnGeraParcela, btnModificaParcelas, btnExcluirParcelas}) {
    b->setMinimumSize(110, 32);
    botoes->addWidget(b);
  }
  botoes->addStretch(1);
  coluna->addLayout(botoes);
  // Takes the height the grid refuses once LinhasInteiras has capped it, which keeps the buttons
  // directly under the last whole row.
  coluna->addStretch(0);
  new LinhasInteiras(cxGridDBBTV, gbParcelas, botoes);
  auto* aba = new QVBoxLayout(tab_capitalGiro);
  aba->setContentsMargins(0, 0, 0, 0);
  aba->setSpacing(0);
  pnlCapitalGiro->setFixedHeight(150);
  pnlCapitalGiro->setMinimumWidth(690);
  aba->addWidget(pnlCapitalGiro);
  auto* baixo = new QHBoxLayout;
  baixo->setSpacing(4);
  baixo->addWidget(gbParcelas, 1);
  // The totals box is looked up by name among the direct children of the tab; if there is none,
  // the schedule takes the full width.
  if (auto* valores = tab_capitalGiro->findChild<QWidget*>(QStringLiteral("gbValores"), Qt::FindDirectChildrenOnly)) baixo->addWidget(valores);
  aba->addLayout(baixo, 1);
  btnGeraParcela->OnClick = [this](ui::TObject* s) { btnGeraParcelaClick(s); };
  btnModificaParcelas->OnClick = [this](ui::TObject* s) { btnModificaParcelasClick(s); };
  btnExcluirParcelas->OnClick = [this](ui::TObject* s) { btnExcluirParcelasClick(s); };
  cxGridDBBTV->OnDblClick = [this](ui::TObject* s) { cxGridDBBTVDblClick(s); };
}

// The parameter can only take effect on a new opening, so the query is closed first. With no
// contract open an empty Variant is bound instead of reading a field of a closed dataset. The
// buttons are not touched here; callers follow with HabilitaParcelas where the schedule may have
// appeared or gone.
void TF_Contrato_Detalhe::AbreParcelas() {
  Q_PagarCapital->Close();
  Q_PagarCapital->ParamByName(QStringLiteral("ID_CONTRATO"))
      .SetValue(Contrato().Active() ? Contrato().FieldValue(QStringLiteral("ID_CONTRATO")) : rtl::Variant());
  Q_PagarCapital->Open();
}

// FindField is used so that a column missing from the select is passed over instead of failing the
// opening.
void TF_Contrato_Detalhe::Q_PagarCapitalAfterOpen(db::TDataSet& d) {
  for (const char* f : {"VALOR_AMORTIZACAO", "VALOR_JUROS", "VALOR_PARCELA", "VALOR_PARCELA_COM_JUROS", "VALOR_AMORTIZACAO_PAGO",
                        "LIQUIDACAO_AMORTIZACAO", "LIQUIDACAO_JUROS", "DIFERENCA"})
    if (db::TField* c = d.FindField(QString::fromLatin1(f))) c->DisplayFormat = QStringLiteral(",0.00");
  for (const char* f : kTotais)
    if (db::TField* c = d.FindField(QString::fromLatin1(f))) c->DisplayFormat = QStringLiteral(",0.00");
  AtribuirTotais();
}

// Copies the schedule's totals into the contract. The query computes them with OVER (), so each
// row carries the same figures and the current row will do. Outside editing nothing is written,
// because setting a field needs the contract in an edit state.
void TF_Contrato_Detalhe::AtribuirTotais() {
  if (!Editando()) return;
  db::TDataSet& c = Contrato();
  // A closed or empty schedule has no row to read, and its totals are written as 0 so that those
  // of an earlier schedule do not stay on the contract.
  const bool vazio = !Q_PagarCapital->Active() || Q_PagarCapital->IsEmpty();
  for (const char* f : kTotais) {
    const QString nome = QString::fromLatin1(f);
    const double v = vazio ? 0 : NumeroOuZero(Q_PagarCapital->FieldByName(nome));
    if (db::TField* alvo = c.FindField(nome)) alvo->SetAsFloat(v);
  }
}

// A contract has either no schedule, and may generate one, or a schedule, and may change or delete
// it. The header fields are locked in the second case, since the instalments were worked out from
// them.
void TF_Contrato_Detalhe::HabilitaParcelas(bool vazio) {
  btnGeraParcela->SetEnabled(vazio);
  btnModificaParcelas->SetEnabled(!vazio);
  btnExcluirParcelas->SetEnabled(!vazio);
  for (ui::TControl* c : std::initializer_list<ui::TControl*>{edtBanco, edtContaCorrente, edtValorbruto, edtPrazo,
                                                              NumEditProdutoFinanceiro})
    c->SetColor(vazio ? ui::clWindow : ui::clBtnFace);
  HabilitaControles(pnlCapitalGiro, vazio);
}

// ---- Generation ----

bool TF_Contrato_Detalhe::ValidaCamposGeracao() {
  db::TDataSet& c = Contrato();
  // The order of this table is the order in which the user is asked: the first field that fails
  // shows its message, takes the focus and ends the check.
  const struct {
    const char* campo;
    const char* mensagem;
    ui::TControl* foco;
  } campos[] = {
      {"CAPITAL_PRAZO", "Atenção! Informe o Prazo para ser Calculado! ", edtPrazo},
      {"VALOR", "Atenção! Informe o Valor Bruto. Por Favor! ", edtValorbruto},
      {"DATA", "Atenção! Informe a Data de Emissão para ser Gerada as Parcelas! ", edtDataEmissao},
      {"CAPITAL_DATA_CREDITO", "Atenção! Informe a Data de Crédito para ser Gerada as Parcelas! ", edtDataCredito},
      {"CAPITAL_NUMERO_CONTA", "Atenção! Informe a Conta Corrente para ser Gerada as Parcelas! ", edtContaCorrente},
      {"CAPITAL_CODIGO_BANCO", "Atenção! Informe o Banco para ser Gerada as Parcelas! ", edtBanco},
  };
  for (const auto& k : campos) {
    db::TField& f = c.FieldByName(QString::fromLatin1(k.campo));
    // Null counts as 0 and so gets the field's message. Dates pass through the same test by their
    // day number.
    std::optional<double> v = f.IsNull() ? std::optional<double>(0) : ComoNumero(f);
    if (!v) return false;   // not a number: refused without a message
    if (*v <= 0) {
      ui::MessageDlg(QString::fromUtf8(k.mensagem), ui::mtError, ui::mbOK);
      Foca(k.foco);
      return false;
    }
  }
  return true;
}

// The contract type must supply a supplier, a ledger account and a document prefix for the titles.
// The first one missing is reported and false is returned; stopping is left to GeraParcelas.
bool TF_Contrato_Detalhe::ValidaTipoContratoGeracao() {
  db::TQuery q;
  q.SQL.SetText(QStringLiteral(
      "SELECT /*PRG#3558*/ descricao, tipo, CODIGO_FORNECEDOR_TIT, CODIGO_CONTA_CONTABIL_TIT, CODIGO_OBJETO_CUSTO_TIT,\n"
      "       PREFIXO_DOCUMENTO_TIT\n"
      "  FROM KOLVA_FIN.TIPO_CONTRATO WHERE ID_TIPO_CONTRATO = :ID_TIPO_CONTRATO"));
  q.ParamByName(QStringLiteral("ID_TIPO_CONTRATO")).SetValue(Contrato().FieldValue(QStringLiteral("ID_TIPO_CONTRATO")));
  q.Open();
  // Returns false so that each check can show its message and leave in one statement.
  auto erro = [](const char* m) {
    ui::MessageDlg(QString::fromUtf8(m), ui::mtError, ui::mbOK);
    return false;
  };
  // A contract type that is not found is reported as a missing supplier; IsEmpty is tested first
  // so that no field is read from an empty result.
  if (q.IsEmpty() || NumeroOuZero(q.FieldByName(QStringLiteral("CODIGO_FORNECEDOR_TIT"))) <= 0)
    return erro("Atenção! Informe o Fornecedor para a Geração do Título no Cadastro de Tipo Contrato! ");
  if (NumeroOuZero(q.FieldByName(QStringLiteral("CODIGO_CONTA_CONTABIL_TIT"))) <= 0)
    return erro("Atenção! Informe a Conta Contabil para a Geração do Título no Cadastro de Tipo Contrato! ");
  if (q.FieldByName(QStringLiteral("PREFIXO_DOCUMENTO_TIT")).AsString().trimmed().isEmpty())
    return erro("Atenção! Informe o Prefixo para a Geração do Título no Cadastro de Tipo Contrato! ");
  return true;
}

// Asks and validates before any transaction starts, so a refusal has nothing to undo. Then it
// locks the contract, looks for a stored schedule, writes the instalments and commits. Every way
// of giving up is an exception: once the transaction is open, it passes through the catch below,
// which restores the database, the cache and the buttons.
void TF_Contrato_Detalhe::GeraParcelas() {
  if (ui::MessageDlg(QStringLiteral("Atenção! Deseja Realmente Gerar Parcela? "), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
    rtl::Abort();
  if (!ValidaCamposGeracao()) rtl::Abort();
  if (!ValidaTipoContratoGeracao()) rtl::Abort();
  db::TDataSet& c = Contrato();
  db::TQuery& p = *Q_PagarCapital;
  bool ok = false;
  const int n = edtPrazo->Text().trimmed().toInt(&ok);
  // Text that is not a whole number gives 0; the loop then writes nothing, and the division by
  // total is not reached.
  const int total = ok ? n : 0;
  rtl::TDateTime d = c.FieldByName(QStringLiteral("VENCIMENTO_1A_PARCELA")).AsDateTime();
  const double valor = NumeroOuZero(c.FieldByName(QStringLiteral("VALOR")));
  const bool comProduto = Q_ProdutoFinanceiro->Active();
  // Only for an open product query with a row whose FORMULA_VALIDA is not "S" do the new
  // instalments start with the contract's CAPITAL_JUROS. In the other cases VALOR_JUROS is left
  // unset on the appended row.
  const bool juros = comProduto && !Q_ProdutoFinanceiro->IsEmpty() &&
                     Q_ProdutoFinanceiro->FieldByName(QStringLiteral("FORMULA_VALIDA")).AsString() != QStringLiteral("S");
  const rtl::Variant id = c.FieldValue(QStringLiteral("ID_CONTRATO"));
  // The schedule is one block: every instalment, with the title payable the database makes for it, is
  // written, or none is, so that a generation that failed can simply be asked for again. As in the
  // save cycle, a transaction already active is joined and committed.
  db::TDatabase& base = p.Database();
  // The test is needed because the transaction may already have ended by the time a failure is
  // handled, for instance when the commit itself fails.
  auto desfaz = [&] {
    if (base.InTransaction()) base.Rollback();
  };
  if (!base.InTransaction()) base.StartTransaction();
  bool existente = false;
  double acumulado = 0;
  try {
    // One schedule per contract: the contract's row is held while the schedule is written, so a second
    // desk generating the same contract waits here and then finds the schedule stored.
    {
      // The query lives only in this block, but the row lock belongs to the transaction and lasts
      // until the commit or rollback.
      db::TQuery trava;
      trava.SQL.SetText(QStringLiteral("SELECT /*PRG#3558*/ ID_CONTRATO FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = :ID_CONTRATO FOR UPDATE"));
      trava.ParamByName(QStringLiteral("ID_CONTRATO")).SetValue(id);
      trava.Open();
      // A contract that another desk deleted meanwhile has nothing to hold: no schedule for it.
      if (trava.IsEmpty())
        throw rtl::Exception(QStringLiteral("Atenção! O contrato %1 não existe mais: foi excluído por outro usuário. "
                                            "Feche a janela e consulte os contratos de novo.")
                                 .arg(id.toString()));
    }
    // Must be counted after the lock is obtained. Counted before, two desks could both see 0 and
    // each write a schedule.
    existente = ParcelasGravadas() > 0;
    // The count of instalments written; stopping half-way undoes the whole schedule, as a failure does.
    ui::TProgress progresso(QStringLiteral("Gerando as parcelas..."), total, ui::TProgress::CanCancel);
    for (int i = 1; i <= total && !existente; ++i) {
      // Reports the instalments already finished, hence i - 1. A false answer means the user
      // cancelled, and the abort goes through the catch below.
      if (!progresso.Step(i - 1)) rtl::Abort();
      if (i > 1) {
        try {
          // Each due date is taken from the one before it, not from the first, so a day shifted by
          // IncMes carries over to the instalments that follow. The first instalment keeps
          // VENCIMENTO_1A_PARCELA as it is.
          d = IncMes(1, d);
        } catch (const std::exception&) {
        }
      }
      // The last instalment takes what is left, so the sum is exactly the contract's value. For
      // 1000 in 3 the first two are 333.33 and the last is 1000 - 666.66 = 333.34; for 200 in 3
      // they are 66.67, 66.67 and 66.66.
      const double amortizacao = i < total ? ArredondaParcela(valor / total) : ArredondaParcela(valor - acumulado);
      p.Append();
      p.FieldByName(QStringLiteral("ID_CONTRATO")).SetValue(id);
      p.FieldByName(QStringLiteral("NUMERO_PARCELA")).SetAsString(QString::number(i));
      p.FieldByName(QStringLiteral("DATA_VENCIMENTO")).SetAsDateTime(d);
      p.FieldByName(QStringLiteral("VALOR_AMORTIZACAO")).SetAsFloat(amortizacao);
      if (juros) p.FieldByName(QStringLiteral("VALOR_JUROS")).SetValue(c.FieldValue(QStringLiteral("CAPITAL_JUROS")));
      // The instalment's own amount is stored without interest; the query adds VALOR_JUROS to the
      // amortization when it builds VALOR_PARCELA_COM_JUROS.
      p.FieldByName(QStringLiteral("VALOR_PARCELA")).SetAsFloat(amortizacao);
      p.FieldByName(QStringLiteral("DATA_LIQUIDACAO")).Clear();
      p.FieldByName(QStringLiteral("LIQUIDACAO_AMORTIZACAO")).SetAsFloat(0);
      p.FieldByName(QStringLiteral("LIQUIDACAO_JUROS")).SetAsFloat(0);
      p.Post();
      // The insert is sent at once but stays inside the open transaction. CommitUpdates only marks
      // the cached row as done; the database commit comes after the loop.
      p.ApplyUpdates();
      p.CommitUpdates();
      // Adds what the field now holds rather than the computed amount, so the last instalment
      // makes up for the values actually kept in the row.
      acumulado += NumeroOuZero(p.FieldByName(QStringLiteral("VALOR_AMORTIZACAO")));
    }
    // Nothing was written in this case; the rollback ends the transaction and frees the contract's
    // row for other desks.
    if (existente) desfaz();
    else if (base.InTransaction()) base.Commit();
  } catch (...) {
    // Nothing of the schedule stays, in the database or in the cache; the buttons follow what the
    // database holds.
    try {
      // A rollback that fails, for example on a lost connection, must not replace the error that
      // led here, which is the one thrown again at the end.
      desfaz();
    } catch (...) {
    }
    // A row still being appended or edited is dropped first; CancelUpdates then discards what was
    // posted to the cache but not yet confirmed.
    if (p.State() != db::TDataSetState::dsBrowse) p.Cancel();
    p.CancelUpdates();
    try {
      AbreParcelas();
      HabilitaParcelas(p.IsEmpty());
    } catch (...) {
    }
    throw;
  }
  // Handled after the try block, so an error raised here does not run through the undo steps a
  // second time.
  if (existente) {
    // Stored meanwhile by another desk: never written a second time.
    AbreParcelas();
    HabilitaParcelas(p.IsEmpty());
    ErroAborta(QStringLiteral("Atenção! As Parcelas deste Contrato já foram Geradas! Exclua as Parcelas para gerá-las novamente. "));
  }
  // Asks the dataset instead of assuming success: with a term of 0 no row was written and
  // generating stays available.
  HabilitaParcelas(p.IsEmpty());
}

// Joins the title in the same way as kPagarCapital, so it counts the same instalments the grid
// would show. COUNT returns one row even when there are none, so the field can be read without
// testing for an empty result.
int TF_Contrato_Detalhe::ParcelasGravadas() const {
  db::TQuery q;
  q.SQL.SetText(QStringLiteral(
      "SELECT /*PRG#3558*/ COUNT(*) FROM KOLVA_FIN.CONTRATO_PARCELAS P INNER JOIN KOLVA_FIN.TITULO_PAGAR TP\n"
      "    ON TP.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR\n"
      " WHERE P.ID_CONTRATO = :ID_CONTRATO"));
  q.ParamByName(QStringLiteral("ID_CONTRATO")).SetValue(Contrato().FieldValue(QStringLiteral("ID_CONTRATO")));
  q.Open();
  return q.Fields(0).AsInteger();
}

// The pass's workbook as each instalment's starts: the result on row 1 and each variable of the
// formula on its own row, named and labelled; the schedule's fields each variable takes; the formula
// as last read.
struct TF_Contrato_Detalhe::PlanilhaJuros {
  // Set as the last step of PreparaPlanilha; while it is false, the next evaluation builds the
  // model again.
  bool preparada = false;
  core::formula::Planilha modelo;
  // Each variable with the positions of its fields in Q_PagarCapital. The positions hold as long
  // as the query keeps its columns, which reopening it with the same text does.
  std::vector<std::pair<QString, std::vector<int>>> variaveis;
  QString texto;
  // Parsed once and shared by the workbooks of all instalments with the same text; const, so none
  // of them can change it for the others.
  std::shared_ptr<const core::formula::Formula> formula;
  QString falha;   // why the formula of that text cannot be read
};

// Builds the model: the result on row 1, then one row per variable. It holds names and labels but
// no values, which AvaliaPlanilha fills into a copy.
void TF_Contrato_Detalhe::PreparaPlanilha(PlanilhaJuros& pj) {
  // The variables are read once for the pass, so every instalment of it is worked out with the same.
  core::formula::Planilha& planilha = pj.modelo;
  planilha.Limpa();
  pj.variaveis.clear();
  Q_CamposFormula->Close();
  Q_CamposFormula->Open();
  const QString folha = planilha.NomeFolha();
  auto defineNome = [&](const QString& n, int linha) {
    // The reference counts rows from 1 and the text call counts from 0. For linha 2 the name
    // points to $B$2 and the label goes to column 0, row 1, which is the cell A2 beside it.
    planilha.DefineNome(n, folha + QStringLiteral("!$B$") + QString::number(linha));
    planilha.EscreveTexto(0, linha - 1, n + QLatin1Char(':'), true);
  };
  int linha = 1;
  defineNome(QStringLiteral("RESULTADO_FORMULA"), linha++);
  const db::TQuery& p = *Q_PagarCapital;
  for (Q_CamposFormula->First(); !Q_CamposFormula->Eof(); Q_CamposFormula->Next()) {
    const QString v = Q_CamposFormula->FieldByName(QStringLiteral("NOME")).AsString();
    try {
      defineNome(v, linha);
      // Each variable takes the schedule column of exactly its name (letter case included).
      std::vector<int> campos;
      for (int i = 0; i < p.FieldCount(); ++i)
        if (p.Fields(i).FieldName() == v) campos.push_back(i);
      // Reached only when the name was accepted, so AvaliaPlanilha never writes to an undefined
      // one. A variable without a matching column is kept with an empty list, and its cell gets no
      // number.
      pj.variaveis.emplace_back(v, std::move(campos));
    } catch (const rtl::Exception&) {
      // A name the workbook cannot hold stays undefined; a formula that uses it fails to calculate.
    }
    // The row advances even when the name was refused, so the position of a variable depends only
    // on its place in the query.
    ++linha;
  }
  pj.preparada = true;
}

// Works out the interest of the current row of Q_PagarCapital, which the caller must have
// positioned. The counter k is advanced for the caller, so the workbooks of one pass are
// calculos_juros_cg1.xls, calculos_juros_cg2.xls and so on.
double TF_Contrato_Detalhe::AvaliaPlanilha(PlanilhaJuros& pj, int& k) {
  const QString nome = QStringLiteral("calculos_juros_cg") + QString::number(k) + QStringLiteral(".xls");
  ++k;
  if (!pj.preparada) PreparaPlanilha(pj);
  // A fresh copy for each instalment: a field that is null in this row leaves its cell as in the
  // model instead of keeping the number of the instalment before.
  core::formula::Planilha planilha = pj.modelo;
  // PreencheVariaveis: the current instalment's values.
  db::TQuery& p = *Q_PagarCapital;
  for (const auto& [v, campos] : pj.variaveis)
    for (int i : campos) {
      db::TField& f = p.Fields(i);
      if (f.IsNull()) continue;
      if (std::optional<double> x = ComoNumero(f)) planilha.NumeroDoNome(v, *x);
    }
  const QString formula = p.FieldByName(QStringLiteral("FORMULA")).AsString();
  if (!formula.trimmed().isEmpty()) {
    const QString texto = JuntaLinhas(formula);
    // Parses again only when the text changes. The second part covers the first call, when there
    // is neither a formula nor an error yet; a text that failed keeps its error in falha and is
    // not parsed again, though its message is shown for each instalment.
    if (texto != pj.texto || (!pj.formula && pj.falha.isEmpty())) {
      pj.texto = texto;
      pj.formula.reset();
      pj.falha.clear();
      try {
        pj.formula = std::make_shared<const core::formula::Formula>(texto);
      } catch (const rtl::Exception& e) {
        pj.falha = e.message();
      }
    }
    if (pj.formula)
      planilha.FormulaDoNome(QStringLiteral("RESULTADO_FORMULA"), pj.formula);
    else
      ui::MessageDlg(QStringLiteral("Falha ao Calcular os Juros -> ") + pj.falha, ui::mtError, ui::mbOK);
  }
  // Must follow the variables and the formula, and precede the saving, so that the file and the
  // number returned both hold the calculated result.
  planilha.Calcula();
  try {
    // Each pass writes its workbooks anew under the same names.
    GravaArquivoSubstituindo(nome, [&](const QString& caminho) { planilha.Grava(caminho); });
  } catch (const rtl::Exception&) {
    // The file is a record of the calculation only.
  }
  return planilha.NumeroDe(QStringLiteral("RESULTADO_FORMULA"));
}

// Saves the contract, generates the schedule, then goes through it once more to write the
// interest. The second pass needs the stored rows, because the formula, the index value and the
// instalment's key come from the query and not from the rows GeraParcelas appended.
void TF_Contrato_Detalhe::btnGeraParcelaClick(ui::TObject*) {
  db::TDataSet& c = Contrato();
  // GeraParcelas locks the contract's stored row, so pending changes are saved first. Editing is
  // then resumed, as the user was in the middle of it.
  if (Editando()) {
    Grava();
    c.Edit();
  }
  // Checked here because GeraParcelas reads this date directly and ValidaCamposGeracao does not
  // include it.
  if (c.FieldByName(QStringLiteral("VENCIMENTO_1A_PARCELA")).IsNull()) {
    ui::MessageDlg(QStringLiteral("Atenção! É necessário informar a Data de Vencimento da 1ª Parcela. Por favor, verifique."),
                   ui::mtWarning, ui::mbOK);
    Foca(DTEDT_VencimentoParcela);
    rtl::Abort();
  }
  // Only the value "N" stops the generation; a product without a row, or with any other value,
  // goes on.
  if (Q_ProdutoFinanceiro->Active() && !Q_ProdutoFinanceiro->IsEmpty() &&
      Q_ProdutoFinanceiro->FieldByName(QStringLiteral("FORMULA_VALIDA")).AsString() == QStringLiteral("N")) {
    ui::MessageDlg(QStringLiteral("Fórmula ") + Q_ProdutoFinanceiro->FieldByName(QStringLiteral("ID_ROTINA_CALCULO")).AsString() +
                       QStringLiteral(" - ") + Q_ProdutoFinanceiro->FieldByName(QStringLiteral("NOME_ROTINA")).AsString() +
                       QStringLiteral(" está com erros. Por favor, acessar o cadastro de fórmulas e corrigir o problema"),
                   ui::mtWarning, ui::mbOK);
    rtl::Abort();
  }
  MainTable = Lista->Q_Contrato;
  db::TQuery& p = *Q_PagarCapital;
  // The grid shows the schedule once it is written with its interest, not every row on its way.
  struct Suspensos {
    db::TDataSet& d;
    explicit Suspensos(db::TDataSet& d) : d(d) { d.DisableControls(); }
    // The destructor turns the controls on again on every way out, including the aborts and errors
    // thrown by GeraParcelas.
    ~Suspensos() { d.EnableControls(); }
  } suspensos(p);
  GeraParcelas();
  // The schedule is already committed at this point, so a failure while the interest is worked out
  // does not take the instalments back.
  AbreParcelas();

  // The interest of each instalment by the product's formula.
  const bool comFormula = Q_ProdutoFinanceiro->Active() && !Q_ProdutoFinanceiro->IsEmpty() &&
                          !Q_ProdutoFinanceiro->FieldByName(QStringLiteral("FORMULA")).AsString().trimmed().isEmpty();
  int k = 1;
  bool avisado = false;
  PlanilhaJuros planilha;
  try {
    for (p.First(); !p.Eof(); p.Next()) {
      // Stays 0 without a formula or without an index value for the date, and is still written, so
      // VALOR_JUROS ends up with a number in every row.
      double r = 0;
      if (comFormula) {
        // The query looks up the index on the settlement date, or on today's date for an open
        // title. A missing value and a value of 0 are treated alike: the formula is not evaluated.
        if (NumeroOuZero(p.FieldByName(QStringLiteral("VALOR_CDI"))) != 0) {
          r = AvaliaPlanilha(planilha, k);
        } else if (!avisado) {
          ui::MessageDlg(QStringLiteral("É Necessário informar a movimentação do indice na data (") +
                             p.FieldByName(QStringLiteral("DATA_INDICE")).AsString() + QStringLiteral(")"),
                         ui::mtWarning, ui::mbOK);
          // One warning per pass, naming the date of the first instalment that lacked a value; the
          // remaining ones get 0 without a message.
          avisado = true;
        }
      }
      p.Edit();
      p.FieldByName(QStringLiteral("VALOR_JUROS")).SetAsFloat(r);
      p.Post();
      p.ApplyUpdates();
      p.CommitUpdates();
    }
  } catch (...) {
    if (p.State() != db::TDataSetState::dsBrowse) p.Cancel();
    p.CancelUpdates();
    AbreParcelas();
    throw;
  }
  // The totals and the amounts with interest are computed by the select, so they show the interest
  // just written only after a new opening, which also carries the totals to the contract.
  AbreParcelas();
}

// ---- Change and deletion ----

void TF_Contrato_Detalhe::btnModificaParcelasClick(ui::TObject*) {
  // The instalment's title payable in the title editor, reduced to its due date; a changed due date
  // comes back to the instalment.
  db::TQuery& p = *Q_PagarCapital;
  if (p.IsEmpty()) return;
  F_Titulo_Pagar = ui::Create<TF_Titulo_Pagar>(&ui::Application());
  // Runs on each of the early returns below as well as at the end: the title window is deleted,
  // its global pointer cleared and MainTable set back to the contract's query.
  struct Libera {
    TF_Contrato_Detalhe* w;
    ~Libera() {
      delete F_Titulo_Pagar;
      F_Titulo_Pagar = nullptr;
      w->MainTable = w->Lista->Q_Contrato;
    }
  } libera{this};
  TF_Titulo_Pagar& lista = *F_Titulo_Pagar;
  lista.FormShow(&lista);
  lista.v_CadastroContrato = true;
  lista.v_ValorContrato = NumeroOuZero(Contrato().FieldByName(QStringLiteral("VALOR")));
  // Remembered before the title window opens, to make sure afterwards that the title left there is
  // still the one of this instalment.
  const double chave = NumeroOuZero(p.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")));
  lista.AbreTitulo(chave, 0, QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"));
  // The editor is taken from a global, so AbreTitulo has to run before this line.
  TF_Titulo_Pagar_Detalhe& editor = *F_Titulo_Pagar_Detalhe;
  editor.v_nota_entrada_fechado = false;
  // Creating another title is closed off both in the button and in the menu, since the window was
  // opened for the one title of this instalment.
  editor.B_Novo->SetVisible(false);
  editor.B_Novo->SetWidth(0);
  editor.B_Novo->SetEnabled(false);
  editor.Novo1->SetVisible(false);
  editor.Novo1->SetEnabled(false);
  lista.vCapitalGiro = true;
  // The flags above have to be set before this click, which starts the change; the lines after it
  // read the title's query for the outcome.
  lista.B_Altera->Click();
  db::TQuery& t = *lista.Q_TituloPagar;
  if (t.IsEmpty()) return;
  // The keys travel as doubles and are rounded to whole numbers before they are compared, so a
  // fraction from the conversion cannot make equal keys differ.
  const auto atual = static_cast<long long>(std::llround(NumeroOuZero(t.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")))));
  if (static_cast<long long>(std::llround(chave)) != atual) return;
  const rtl::Variant vencimento = t.FieldValue(QStringLiteral("DATA_VENCIMENTO"));
  // An unchanged due date ends here and the instalment is not written.
  if (vencimento == p.FieldValue(QStringLiteral("DATA_VENCIMENTO"))) return;
  if (p.State() == db::TDataSetState::dsBrowse) p.Edit();
  p.FieldByName(QStringLiteral("DATA_VENCIMENTO")).SetValue(vencimento);
  p.Post();
  p.ApplyUpdates();
  p.CommitUpdates();
}

void TF_Contrato_Detalhe::cxGridDBBTVDblClick(ui::TObject* Sender) {
  // The grid still reacts to a double click when there is no schedule, so the button's state
  // decides.
  if (btnModificaParcelas->Enabled()) btnModificaParcelasClick(Sender);
}

// One title with DATA_BAIXA filled in is enough to refuse the deletion of the whole schedule. It
// has to be checked before the first row goes, because btnExcluirParcelasClick deletes and applies
// row by row.
void TF_Contrato_Detalhe::ValidaExclusaoParcelas() {
  db::TQuery q;
  q.SQL.SetText(QStringLiteral(
      "SELECT /*PRG#3558*/ COUNT(1) FROM KOLVA_FIN.CONTRATO_PARCELAS P, KOLVA_FIN.TITULO_PAGAR T\n"
      " WHERE P.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
      "   AND P.ID_CONTRATO = :ID_CONTRATO AND T.DATA_BAIXA IS NOT NULL"));
  q.ParamByName(QStringLiteral("ID_CONTRATO")).SetValue(Contrato().FieldValue(QStringLiteral("ID_CONTRATO")));
  q.Open();
  if (q.Fields(0).AsInteger() > 0)
    ErroAborta(QStringLiteral("Atenção! Os Títulos Pagar estão Baixados não podem ser Excluídos! "));
}

void TF_Contrato_Detalhe::btnExcluirParcelasClick(ui::TObject*) {
  if (ui::MessageDlg(QStringLiteral("Atenção! Deseja Realmente Excluir Parcelas? "), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
    rtl::Abort();
  ValidaExclusaoParcelas();
  db::TQuery& p = *Q_PagarCapital;
  // Always deletes the first row until none is left, so it does not matter where the cursor stands
  // after a deletion. Each one is applied before the next, and an empty schedule skips the loop.
  while (!p.IsEmpty()) {
    p.First();
    p.Delete();
    p.ApplyUpdates();
    p.CommitUpdates();
  }
  // The loop ends normally only with an empty schedule, so true needs no further test; an error in
  // a deletion leaves the method before this line.
  HabilitaParcelas(true);
}
