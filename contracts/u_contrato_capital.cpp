// The contract window's working-capital tab: bank, account, dates, gross value, term and the
// financial product in force for the account, with the derived header values.
#include <cmath>

#include <QGridLayout>

#include "contracts/u_contrato.h"
#include "contracts/u_contrato_detalhe.h"
#include "core/f_pesquisaglobal.h"
#include "core/u_kolva.h"
#include "core/u_kolva_janelas.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

namespace {

// Builds the working-capital controls over the list's current contract row and keeps dependent
// fields in step as the user moves through bank, account, issue date and product. Leaving a field,
// or picking a value in a search window, writes to that row through Contrato(), and the bank,
// account and date handlers end by trying to fill in a product. The Enter handlers store the old
// bank, account and date for later comparison, and PesquisarConta tells the account's exit whether
// its number still has to be looked up. Changing the account or date empties the product first,
// because the automatic fill leaves an existing product alone. Term and gross value feed the
// instalment figures separately.
const QString kSemBanco = QStringLiteral("O Banco não foi informado. Por favor Verifique!");

// Makes a caption with no object name; the parent widget holds it, so callers may ignore the
// returned pointer unless they change the text later.
ui::TLabel* Rotulo(QWidget* pai, const QString& texto, int x, int y, int w = 160) {
  auto* l = new ui::TLabel(pai, QString(), texto);
  l->SetBounds(x, y, w, 16);
  return l;
}

// Makes a display-only text bound to a field of the data source, so it follows the current row
// without code here refreshing it.
ui::TDBText* Texto(QWidget* pai, const QString& nome, db::TDataSource* ds, const QString& campo, int x, int y, int w = 120) {
  auto* t = new ui::TDBText(pai, nome);
  t->SetDataSource(ds);
  t->SetDataField(campo);
  t->SetBounds(x, y, w, 20);
  return t;
}

ui::TSpeedButton* BotaoPesquisa(QWidget* pai, const QString& nome, int x, int y) {
  auto* b = new ui::TSpeedButton(pai, nome, QStringLiteral("..."));
  b->SetBounds(x, y, 24, 24);
  return b;
}

// A field's value as a number; 0 when it is empty or cannot be read as one.
double Numero(const db::TField& f) {
  // An empty field counts as 0, which is why callers can test for a missing bank, account or
  // product with a comparison to 0.
  if (f.IsNull()) return 0;
  bool ok = false;
  // The comma becomes a point before conversion, so "1234,56" gives 1234.56. Text such as
  // "1.234,56" turns into "1.234.56", fails here and is left to AsFloat below.
  const double v = f.AsString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
  if (ok) return v;
  try {
    return f.AsFloat();
  } catch (const std::exception&) {
    // A value that cannot be read ends as 0 instead of an exception leaving an Enter or Exit
    // handler.
    return 0;
  }
}

void Foca(ui::TControl* c) {
  // The test keeps a validation message from being followed by a focus request the control cannot
  // take.
  if (c->CanFocus()) c->SetFocus();
}

}  // namespace

// Tells whether the contract row accepts writes now. This member hides the free function of the
// same name inside the class, so a call that passes a dataset needs the :: prefix, as the
// attachments tab does.
bool TF_Contrato_Detalhe::Editando() const {
  const db::TDataSetState s = Contrato().State();
  return s == db::TDataSetState::dsEdit || s == db::TDataSetState::dsInsert;
}

// Creates the controls, the two lookup queries and finally the handlers. Lista and its DS_Contrato
// must exist before the call, since the bound controls take their data source from there.
void TF_Contrato_Detalhe::CriaCapitalGiro() {
  db::TDataSource* ds = Lista->DS_Contrato;
  pnlCapitalGiro = new ui::TPanel(tab_capitalGiro, QStringLiteral("pnlCapitalGiro"));
  pnlCapitalGiro->SetBounds(0, 0, 890, 150);
  QWidget* p = pnlCapitalGiro;
  Rotulo(p, QStringLiteral("Banco"), 8, 2);
  edtBanco = Campo<ui::TDBEdit>(p, QStringLiteral("edtBanco"), ds, QStringLiteral("CAPITAL_CODIGO_BANCO"), 8, 18, 60);
  b_banco = BotaoPesquisa(p, QStringLiteral("b_banco"), 70, 18);
  edtBanco->SetLookupButton(b_banco);
  lblDescBanco = Texto(p, QStringLiteral("lblDescBanco"), ds, QStringLiteral("CAPITAL_NOME_BANCO"), 98, 20, 200);
  Rotulo(p, QStringLiteral("Conta Corrente"), 306, 2);
  edtContaCorrente = Campo<ui::TDBEdit>(p, QStringLiteral("edtContaCorrente"), ds, QStringLiteral("CAPITAL_NUMERO_CONTA"), 306, 18, 90);
  b_conta_corrente = BotaoPesquisa(p, QStringLiteral("b_conta_corrente"), 398, 18);
  edtContaCorrente->SetLookupButton(b_conta_corrente);
  lblContaCorrente = Texto(p, QStringLiteral("lblContaCorrente"), ds, QStringLiteral("CAPITAL_NOME_CONTA_CORRENTE"), 426, 20, 260);
  Rotulo(p, QStringLiteral("Data Emissão"), 8, 46);
  edtDataEmissao = Campo<ui::TDBDateEdit>(p, QStringLiteral("edtDataEmissao"), ds, QStringLiteral("DATA"), 8, 62, 100);
  Rotulo(p, QStringLiteral("Produto Financeiro"), 116, 46);
  NumEditProdutoFinanceiro = Campo<ui::TDBEdit>(p, QStringLiteral("NumEditProdutoFinanceiro"), ds,
                                                QStringLiteral("ID_PRODUTO_FINANCEIRO"), 116, 62, 60);
  BtnBuscaProdutoFinanceiro = BotaoPesquisa(p, QStringLiteral("BtnBuscaProdutoFinanceiro"), 178, 62);
  BtnBuscaProdutoFinanceiro->SetHint(QStringLiteral("Pesquisa Contas Bancárias"));
  NumEditProdutoFinanceiro->SetLookupButton(BtnBuscaProdutoFinanceiro);
  // This caption is not bound to a field: the product handlers set it by hand, so code that
  // changes ID_PRODUTO_FINANCEIRO has to update it too.
  LabelProdutoFinanceiro = Rotulo(p, QStringLiteral("<Todos>"), 206, 66, 240);
  LabelProdutoFinanceiro->SetName(QStringLiteral("LabelProdutoFinanceiro"));
  Rotulo(p, QStringLiteral("Data Crédito"), 456, 46);
  edtDataCredito = Campo<ui::TDBDateEdit>(p, QStringLiteral("edtDataCredito"), ds, QStringLiteral("CAPITAL_DATA_CREDITO"), 456, 62, 100);
  Rotulo(p, QStringLiteral("Vencimento 1a. Parcela"), 564, 46);
  DTEDT_VencimentoParcela = Campo<ui::TDBDateEdit>(p, QStringLiteral("DTEDT_VencimentoParcela"), ds,
                                                   QStringLiteral("VENCIMENTO_1A_PARCELA"), 564, 62, 100);
  Rotulo(p, QStringLiteral("Valor Bruto"), 8, 90);
  edtValorbruto = Campo<ui::TRxDBCalcEdit>(p, QStringLiteral("edtValorbruto"), ds, QStringLiteral("VALOR"), 8, 106, 120);
  Rotulo(p, QStringLiteral("Prazo"), 136, 90);
  // The term is the one input here without a data field; its text reaches CAPITAL_PRAZO only
  // through RecalculaCapital.
  edtPrazo = new ui::TSpinEdit(p, QStringLiteral("edtPrazo"));
  edtPrazo->SetBounds(136, 106, 60, 24);
  Rotulo(p, QStringLiteral("Meses"), 200, 110, 50);
  Rotulo(p, QStringLiteral("Taxa"), 260, 90);
  Rotulo(p, QStringLiteral("% CDI"), 260, 110, 40);
  lblPercentualCDI = Texto(p, QStringLiteral("lblPercentualCDI"), ds, QStringLiteral("PERCENTUAL_CDI"), 306, 110, 64);
  Rotulo(p, QStringLiteral("%"), 372, 110, 12);
  Rotulo(p, QStringLiteral("SPREAD"), 392, 110, 50);
  lblSpread = Texto(p, QStringLiteral("lblSpread"), ds, QStringLiteral("SPREAD"), 448, 110, 62);
  Rotulo(p, QStringLiteral("%"), 512, 110, 12);

  // The totals: a caption and its value a row each, the sums under a line; the group is as wide as
  // its longest caption needs (the tab's layout is made with the instalments group).
  auto* valores = new ui::TGroupBox(tab_capitalGiro, QStringLiteral("gbValores"), QStringLiteral("Valores"));
  auto* grade = new QGridLayout(valores);
  grade->setContentsMargins(8, 4, 8, 6);
  grade->setHorizontalSpacing(8);
  grade->setVerticalSpacing(6);
  // One entry per total: object name, field, caption and the address of the member that receives
  // the control. An empty caption marks a sum, which gets a line above it instead of a label.
  const struct {
    const char* nome;
    const char* campo;
    const char* titulo;
    ui::TDBText** alvo;
  } textos[] = {
      {"lblValorFace", "VALOR", "Valor de Face", &lblValorFace},
      {"lblTotalValorPago", "TOTAL_VALOR_PAGO", "Amortizações Realizadas", &lblTotalValorPago},
      {"lblTotalValorPagoJuros", "TOTAL_VALOR_PAGO_JUROS", "Juros Pagos", &lblTotalValorPagoJuros},
      {"lblTotalValorPagoGeral", "TOTAL_VALOR_PAGO_GERAL", "", &lblTotalValorPagoGeral},
      {"lblTotalValorPendente", "TOTAL_VALOR_PENDENTE", "Saldo Principal", &lblTotalValorPendente},
      {"lblTotalJurosApropriar", "TOTAL_JUROS_APROPRIAR", "Juros a Apropriar", &lblTotalJurosApropriar},
      {"lblTotalValorPendenteGeral", "TOTAL_VALOR_PENDENTE_GERAL", "", &lblTotalValorPendenteGeral},
  };
  // Counts grid rows, not entries, because a sum takes two. The first three values use rows 0 to
  // 2, the line row 3 and its sum row 4; the last sum lands on row 8 and the counter ends at 9.
  int linha = 0;
  for (const auto& t : textos) {
    if (*t.titulo) {
      // Captions are read as UTF-8 because they hold accented letters; the object and field names
      // are plain ASCII.
      grade->addWidget(new ui::TLabel(valores, QString(), QString::fromUtf8(t.titulo)), linha, 0);
    } else {
      auto* traco = new ui::TBevel(valores);
      traco->setFixedHeight(2);
      // The line sits only in the value column, and the counter moves on here so the sum goes into
      // the row below.
      grade->addWidget(traco, linha++, 1);
    }
    auto* valor = new ui::TDBText(valores, QString::fromLatin1(t.nome));
    valor->SetDataSource(ds);
    valor->SetDataField(QString::fromLatin1(t.campo));
    valor->setMinimumWidth(90);
    valor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grade->addWidget(valor, linha++, 1);
    *t.alvo = valor;
  }
  grade->setColumnStretch(1, 1);
  // The row after the last value takes the spare height, which keeps the totals together at the
  // top of the group.
  grade->setRowStretch(linha, 1);

  // Reads one active account by its key, with its agency and bank; the account handlers build the
  // displayed account name from it.
  Q_Conta = Make<db::TQuery>();
  Q_Conta->Name = QStringLiteral("Q_Conta");
  Q_Conta->SQL.SetText(QStringLiteral(
      "SELECT /*PRG#3558*/ C.sequencial_conta_corrente, C.numero_conta, C.nome nome_conta, B.codigo_banco, B.nome nome_banco,\n"
      "       A.codigo_agencia, A.nome nome_agencia, A.sequencial_agencia\n"
      "  FROM kolva_fin.conta_corrente C, kolva_fin.agencia A, kolva_fin.banco B\n"
      " WHERE C.sequencial_agencia = A.sequencial_agencia AND A.codigo_banco = B.codigo_banco\n"
      "   AND C.ativa = 'S' AND C.sequencial_conta_corrente = :sequencial_conta_corrente"));
  Q_ProdutoFinanceiro = Make<db::TQuery>();
  Q_ProdutoFinanceiro->Name = QStringLiteral("Q_ProdutoFinanceiro");
  Q_ProdutoFinanceiro->CachedUpdates = true;
  // Finds products of a bank account that began before the given date, latest start first, so the
  // first row is the most recent one. A null ATIVO counts as active. Passing 0 as
  // ID_PRODUTO_FINANCEIRO lifts the product condition; another value limits the result to that
  // product.
  Q_ProdutoFinanceiro->SQL.SetText(QStringLiteral(
      "SELECT /*PRG#3558*/ P.*, R.FORMULA, R.FORMULA_VALIDA, R.NOME_ROTINA\n"
      "  FROM KOLVA_FIN.PRODUTO_FINANCEIRO P\n"
      "  LEFT OUTER JOIN KOLVA_FIN.ROTINA_CALCULO R ON R.ID_ROTINA_CALCULO = P.ID_ROTINA_CALCULO\n"
      " WHERE P.CODIGO_BANCO = :CODIGO_BANCO\n"
      "   AND P.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE\n"
      "   AND P.OPERACAO = :OPERACAO\n"
      "   AND P.INICIO_VIGENCIA < :INICIO_VIGENCIA\n"
      "   AND NVL(P.ATIVO, 1) = 1\n"
      "   AND (:ID_PRODUTO_FINANCEIRO = 0 OR P.ID_PRODUTO_FINANCEIRO = :ID_PRODUTO_FINANCEIRO)\n"
      " ORDER BY P.INICIO_VIGENCIA DESC"));

  b_banco->OnClick = [this](ui::TObject* s) { b_bancoClick(s); };
  edtBanco->OnEnter = [this](ui::TObject* s) { edtBancoEnter(s); };
  edtBanco->OnExit = [this](ui::TObject* s) { edtBancoExit(s); };
  b_conta_corrente->OnClick = [this](ui::TObject* s) { b_conta_correnteClick(s); };
  edtContaCorrente->OnEnter = [this](ui::TObject* s) { edtContaCorrenteEnter(s); };
  edtContaCorrente->OnChange = [this](ui::TObject* s) { edtContaCorrenteChange(s); };
  edtContaCorrente->OnExit = [this](ui::TObject* s) { edtContaCorrenteExit(s); };
  edtDataEmissao->OnEnter = [this](ui::TObject* s) { edtDataEmissaoEnter(s); };
  edtDataEmissao->OnExit = [this](ui::TObject* s) { edtDataEmissaoExit(s); };
  NumEditProdutoFinanceiro->OnExit = [this](ui::TObject* s) { NumEditProdutoFinanceiroExit(s); };
  BtnBuscaProdutoFinanceiro->OnClick = [this](ui::TObject* s) { BtnBuscaProdutoFinanceiroClick(s); };
  // The term is recalculated only while the row is being edited. RecalculaCapital would otherwise
  // open the row for editing just because the user tabbed through the field.
  edtPrazo->OnExit = [this](ui::TObject*) {
    if (Editando()) RecalculaCapital();
  };
  // Same guard as for the term: leaving the gross value while only viewing must not start an edit.
  edtValorbruto->OnExit = [this](ui::TObject*) {
    if (Editando()) RecalculaCapital();
  };
}

// Splits the gross value over the term and adds the interest already on the row. With VALOR 10000,
// a term of 12 and CAPITAL_JUROS 100, the amortisation is 833.33 and the instalment 933.33.
void TF_Contrato_Detalhe::RecalculaCapital() {
  db::TDataSet& c = Contrato();
  if (!Editando()) c.Edit();
  c.FieldByName(QStringLiteral("CAPITAL_TAXA")).SetAsFloat(0);
  bool ok = false;
  const int prazo = edtPrazo->Text().trimmed().toInt(&ok);
  // A term that is not a whole number leaves CAPITAL_PRAZO empty instead of storing a made-up 0.
  if (ok) c.FieldByName(QStringLiteral("CAPITAL_PRAZO")).SetAsInteger(prazo);
  else c.FieldByName(QStringLiteral("CAPITAL_PRAZO")).Clear();
  // The divisor falls back to 1 for an unreadable, zero or negative term, which avoids a division
  // by zero; the amortisation is then the whole gross value.
  const double p = ok && prazo > 0 ? prazo : 1;
  const double amortizacao = Arredonda(Numero(c.FieldByName(QStringLiteral("VALOR"))) / p, 2);
  c.FieldByName(QStringLiteral("CAPITAL_VALOR_AMORTIZACAO")).SetAsFloat(amortizacao);
  // The instalment adds the amortisation after rounding, so it agrees with the figure stored in
  // CAPITAL_VALOR_AMORTIZACAO.
  c.FieldByName(QStringLiteral("CAPITAL_PARCELA"))
      .SetAsFloat(Arredonda(amortizacao + Numero(c.FieldByName(QStringLiteral("CAPITAL_JUROS"))), 2));
  c.FieldByName(QStringLiteral("CAPITAL_JUROS_APROPRIAR")).SetAsFloat(0);
}

// ---- Bank ----

void TF_Contrato_Detalhe::b_bancoClick(ui::TObject*) {
  // Without the shared search window the button does nothing.
  if (!F_PesquisaGlobal) return;
  F_PesquisaGlobal->Query.Close();
  F_PesquisaGlobal->Query.SQL.SetText(QStringLiteral(
      "SELECT /*PRG# 3556*/ Codigo_Banco \"Banco\", Nome \"Nome\" FROM KOLVA_FIN.Banco Where Nome like :WordSearch"));
  // Result columns are counted from 1, so this returns Codigo_Banco; changing the column order of
  // the statement means changing this number.
  F_PesquisaGlobal->ResultField = 1;
  F_PesquisaGlobal->WordSearch = true;
  rtl::Variant codigo;
  F_PesquisaGlobal->Open(codigo);
  // A null result means no bank was chosen. Leaving before Edit keeps the row out of edit mode.
  if (codigo.isNull()) return;
  if (!Editando()) Contrato().Edit();
  Contrato().FieldByName(QStringLiteral("CAPITAL_CODIGO_BANCO")).SetValue(codigo);
  // Writing the field in code is not the same as leaving the control, so the exit handler is
  // called directly to fill the bank's name, ask for a new account lookup and try the product.
  edtBancoExit(edtBanco);
}

// Keeps the bank as it was on entry, for the comparison in atualizaProdutoFinanceiro.
void TF_Contrato_Detalhe::edtBancoEnter(ui::TObject*) {
  vCapitalCodigoBancoOld = Numero(Contrato().FieldByName(QStringLiteral("CAPITAL_CODIGO_BANCO")));
}

void TF_Contrato_Detalhe::edtBancoExit(ui::TObject*) {
  db::TDataSet& c = Contrato();
  // An account number is looked up within a bank, so the number on the row must be searched again
  // when the account field is next left, even if nobody retypes it.
  PesquisarConta = true;
  const double banco = Numero(c.FieldByName(QStringLiteral("CAPITAL_CODIGO_BANCO")));
  if (Editando()) {
    // The name is stored beside the code on the row, so it has to be emptied or read again
    // together with it.
    if (banco <= 0) c.FieldByName(QStringLiteral("CAPITAL_NOME_BANCO")).Clear();
    else
      c.FieldByName(QStringLiteral("CAPITAL_NOME_BANCO"))
          .SetValue(BuscaValor(QStringLiteral("KOLVA_FIN.BANCO"), QStringLiteral("NOME"), QStringLiteral("CODIGO_BANCO"),
                               QString(), rtl::Variant(banco)));
  }
  vCapitalCodigoBancoOld = banco;
  atualizaProdutoFinanceiro();
}

// ---- Account ----

void TF_Contrato_Detalhe::b_conta_correnteClick(ui::TObject*) {
  db::TDataSet& c = Contrato();
  const double banco = Numero(c.FieldByName(QStringLiteral("CAPITAL_CODIGO_BANCO")));
  // Accounts are listed for one bank only, so the search cannot start without it.
  if (banco == 0) {
    ui::MessageDlg(kSemBanco, ui::mtWarning, ui::mbOK);
    Foca(edtBanco);
    // Abort ends the whole event here, after the user has seen the message and the focus has moved
    // to the bank.
    rtl::Abort();
  }
  if (!F_PesquisaGlobal5) return;
  // Both values are numbers of the contract row, written as numbers.
  const QString sql = QStringLiteral(
                          "SELECT /*PRG#3558*/ c.NUMERO_CONTA \"Número Conta\", c.nome \"Nome\", a.nome \"Agência\", "
                          "c.SEQUENCIAL_CONTA_CORRENTE \"ID\"\n"
                          "  FROM KOLVA_FIN.CONTA_CORRENTE c, KOLVA_FIN.AGENCIA a\n"
                          " WHERE c.sequencial_agencia = a.sequencial_agencia AND c.ativa = 'S'\n"
                          "   AND c.codigo_empresa = %1 AND a.codigo_banco = %2\n/* Clausula WHERE */\n/* Clausula ORDER BY */")
                          .arg(QString::number(static_cast<long long>(Numero(c.FieldByName(QStringLiteral("CODIGO_EMPRESA"))))),
                               QString::number(static_cast<long long>(banco)));
  rtl::Variant chave;
  // The key comes from column 4 of the statement, the account's sequential id; the visible account
  // number is not used as the key.
  F_PesquisaGlobal5->Open(sql, 4, chave, QString(), pgWordSearch, 1, 1);
  if (chave.isNull()) return;
  const double id = chave.toFloat();
  Q_Conta->Close();
  Q_Conta->ParamByName(QStringLiteral("sequencial_conta_corrente")).SetAsFloat(id);
  Q_Conta->Open();
  // Editing starts only after an account was chosen, so closing the search leaves the row as it
  // was.
  if (!Editando()) c.Edit();
  // Must run before the new id is written below, or the comparison would find no difference.
  // Product, CDI percentage and spread belong to the former account; choosing the same account
  // again keeps them.
  if (id != Numero(c.FieldByName(QStringLiteral("CAPITAL_CONTA_CORRENTE")))) {
    c.FieldByName(QStringLiteral("ID_PRODUTO_FINANCEIRO")).Clear();
    c.FieldByName(QStringLiteral("PERCENTUAL_CDI")).Clear();
    c.FieldByName(QStringLiteral("SPREAD")).Clear();
    LabelProdutoFinanceiro->SetCaption(QString());
  }
  // The account fields are written only if the chosen key was read back as an active account; an
  // empty Q_Conta has no number or name to copy.
  if (id > 0 && !Q_Conta->IsEmpty()) {
    c.FieldByName(QStringLiteral("CAPITAL_CONTA_CORRENTE")).SetAsFloat(id);
    c.FieldByName(QStringLiteral("CAPITAL_NUMERO_CONTA")).SetValue(Q_Conta->FieldValue(QStringLiteral("numero_conta")));
    c.FieldByName(QStringLiteral("CAPITAL_NOME_CONTA_CORRENTE"))
        .SetAsString(QStringLiteral("Agência: ") + Q_Conta->FieldByName(QStringLiteral("codigo_agencia")).AsString() +
                     QLatin1Char(' ') + Q_Conta->FieldByName(QStringLiteral("nome_conta")).AsString());
    // The account is now resolved, so leaving the field need not search again. This stays after
    // the assignments because a change of the bound number can raise the flag through
    // edtContaCorrenteChange.
    PesquisarConta = false;
  }
}

// Keeps the account key, not the typed number, since edtContaCorrenteExit compares keys to decide
// whether the product still applies.
void TF_Contrato_Detalhe::edtContaCorrenteEnter(ui::TObject*) {
  vCapitalContaCorrenteOld = Numero(Contrato().FieldByName(QStringLiteral("CAPITAL_CONTA_CORRENTE")));
}

// Marks the typed number as unresolved until edtContaCorrenteExit turns it into an account key.
void TF_Contrato_Detalhe::edtContaCorrenteChange(ui::TObject*) { PesquisarConta = true; }

// Turns the typed number into an account of the contract's bank and company: no match gives a
// message, one match is taken and several open the search. Outside edit or insert it does nothing,
// so viewing a contract neither searches nor changes it.
void TF_Contrato_Detalhe::edtContaCorrenteExit(ui::TObject*) {
  db::TDataSet& c = Contrato();
  if (!Editando()) return;
  const double banco = Numero(c.FieldByName(QStringLiteral("CAPITAL_CODIGO_BANCO")));
  if (banco == 0) {
    ui::MessageDlg(kSemBanco, ui::mtWarning, ui::mbOK);
    vCapitalContaCorrenteOld = 0;
    Foca(edtBanco);
    rtl::Abort();
  }
  // Empties what depends on the account, including the product where that is allowed. The argument
  // decides whether the typed number goes too: false leaves it for the user to correct.
  auto limpaConta = [&](bool numero) {
    c.FieldByName(QStringLiteral("CAPITAL_CONTA_CORRENTE")).Clear();
    c.FieldByName(QStringLiteral("CAPITAL_NOME_CONTA_CORRENTE")).Clear();
    if (numero) c.FieldByName(QStringLiteral("CAPITAL_NUMERO_CONTA")).Clear();
    LimpaCamposProdutoFinanceiro();
    vCapitalContaCorrenteOld = 0;
  };
  if (PesquisarConta) {
    // Lowered before the lookup, so leaving the field again without a change does not repeat the
    // search or its message.
    PesquisarConta = false;
    const QString numero = c.FieldByName(QStringLiteral("CAPITAL_NUMERO_CONTA")).AsString().trimmed();
    // An emptied number removes the account key and name as well; otherwise the row would still
    // point at the former account.
    if (numero.isEmpty()) {
      c.FieldByName(QStringLiteral("ID_PRODUTO_FINANCEIRO")).Clear();
      c.FieldByName(QStringLiteral("CAPITAL_NOME_CONTA_CORRENTE")).Clear();
      c.FieldByName(QStringLiteral("CAPITAL_CONTA_CORRENTE")).Clear();
      vCapitalContaCorrenteOld = 0;
      LimpaCamposProdutoFinanceiro();
    } else {
      try {
        db::TQuery q;
        // Counts the matches first, because the number alone may occur more than once within the
        // bank and company.
        q.SQL.SetText(QStringLiteral(
            "SELECT /*PRG#3558*/ COUNT(1) QTDE\n"
            "  FROM KOLVA_FIN.CONTA_CORRENTE C, KOLVA_FIN.AGENCIA A\n"
            " WHERE C.SEQUENCIAL_AGENCIA = A.SEQUENCIAL_AGENCIA\n"
            "   AND C.NUMERO_CONTA IN (:CONTA)\n"
            "   AND A.CODIGO_BANCO = :CODIGO_BANCO\n"
            "   AND C.CODIGO_EMPRESA = :CODIGO_EMPRESA"));
        q.ParamByName(QStringLiteral("CONTA")).SetAsString(numero);
        q.ParamByName(QStringLiteral("CODIGO_BANCO")).SetAsFloat(banco);
        q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(c.FieldValue(QStringLiteral("CODIGO_EMPRESA")));
        q.Open();
        const long long qtde = q.FieldByName(QStringLiteral("QTDE")).AsInteger();
        // With several matches the code cannot choose, so the user picks one in the account
        // search, which writes the account fields itself.
        if (qtde >= 2) {
          b_conta_correnteClick(b_conta_corrente);
        } else if (qtde == 1) {
          // Exactly one match was counted, so the same conditions now fetch its key.
          db::TQuery k;
          k.SQL.SetText(QStringLiteral(
              "SELECT /*PRG#3558*/ C.SEQUENCIAL_CONTA_CORRENTE FROM KOLVA_FIN.CONTA_CORRENTE C, KOLVA_FIN.AGENCIA A\n"
              " WHERE C.SEQUENCIAL_AGENCIA = A.SEQUENCIAL_AGENCIA AND C.NUMERO_CONTA = :CONTA\n"
              "   AND A.CODIGO_BANCO = :CODIGO_BANCO AND C.CODIGO_EMPRESA = :CODIGO_EMPRESA"));
          k.ParamByName(QStringLiteral("CONTA")).SetAsString(numero);
          k.ParamByName(QStringLiteral("CODIGO_BANCO")).SetAsFloat(banco);
          k.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(c.FieldValue(QStringLiteral("CODIGO_EMPRESA")));
          k.Open();
          // Covers an account that disappeared between the count and this second query.
          if (!k.IsEmpty()) {
            const double id = k.Fields(0).AsFloat();
            Q_Conta->Close();
            Q_Conta->ParamByName(QStringLiteral("sequencial_conta_corrente")).SetAsFloat(id);
            Q_Conta->Open();
            c.FieldByName(QStringLiteral("CAPITAL_NOME_CONTA_CORRENTE"))
                .SetAsString(QStringLiteral("Agência: ") + Q_Conta->FieldByName(QStringLiteral("codigo_agencia")).AsString() +
                             QLatin1Char(' ') + Q_Conta->FieldByName(QStringLiteral("nome_conta")).AsString());
            c.FieldByName(QStringLiteral("CAPITAL_CONTA_CORRENTE")).SetAsFloat(id);
            // Compares with the key held on entry. If it was 15 and the number now resolves to 22,
            // the product is emptied; retyping the number of account 15 keeps it.
            if (id != vCapitalContaCorrenteOld) LimpaCamposProdutoFinanceiro();
            vCapitalContaCorrenteOld = id;
          } else {
            ui::MessageDlg(QStringLiteral("Conta não encontrada! Por favor, verifique!"), ui::mtError, ui::mbOK);
            limpaConta(false);
            Foca(edtContaCorrente);
          }
        } else {
          ui::MessageDlg(QStringLiteral("Conta não encontrada ou não pertence a esta empresa! Por favor, verifique!"),
                         ui::mtError, ui::mbOK);
          // Here the typed number is removed too, unlike in the branch above.
          limpaConta(true);
          Foca(edtContaCorrente);
        }
      } catch (const rtl::EAbort&) {
        // Caught ahead of the general handler so that an abort raised during the lookup stays an
        // abort and is not treated as a failed query, which would wipe the account.
        throw;
      } catch (const std::exception&) {
        // Another failure of the lookup ends as if no account had been given: key, name and number
        // are emptied, so no half-resolved account stays on the row.
        limpaConta(true);
      }
    }
  }
  // Runs even when no new lookup was needed, since the product may still be missing.
  if (Numero(c.FieldByName(QStringLiteral("CAPITAL_CODIGO_BANCO"))) != 0) atualizaProdutoFinanceiro();
}

// ---- Issue date ----

void TF_Contrato_Detalhe::edtDataEmissaoEnter(ui::TObject*) {
  try {
    // Only the day matters, so the time is cut off: 45000.75 is kept as 45000. A date that cannot
    // be read is kept as 0, meaning no date.
    vDataOld = std::floor(Contrato().FieldByName(QStringLiteral("DATA")).AsDateTime());
  } catch (const std::exception&) {
    vDataOld = 0;
  }
}

void TF_Contrato_Detalhe::edtDataEmissaoExit(ui::TObject*) {
  db::TField& data = Contrato().FieldByName(QStringLiteral("DATA"));
  const double agora = data.IsNull() ? 0 : std::floor(data.AsDateTime());
  // The old product must go before the next call, because atualizaProdutoFinanceiro returns at
  // once when one is present. An unchanged day keeps the product.
  if (agora != vDataOld) LimpaCamposProdutoFinanceiro();
  atualizaProdutoFinanceiro();
}

// ---- Financial product ----

void TF_Contrato_Detalhe::LimpaCamposProdutoFinanceiro() {
  // A read-only product field means the product is fixed, so changes of account or date leave it
  // and its rates alone.
  if (!Editando() || NumEditProdutoFinanceiro->ReadOnly()) return;
  db::TDataSet& c = Contrato();
  for (const char* f : {"ID_PRODUTO_FINANCEIRO", "PERCENTUAL_CDI", "SPREAD"})
    if (!c.FieldByName(QString::fromLatin1(f)).IsNull()) c.FieldByName(QString::fromLatin1(f)).Clear();
  LabelProdutoFinanceiro->SetCaption(QString());
}

// Checks bank, account and issue date in that order and stops at the first one missing, with a
// message and the focus on its field. With a read-only product it returns true without checking,
// so callers must still cope with empty values.
bool TF_Contrato_Detalhe::ValidaPrenchimentoCamposProdutoFinanceiro() {
  if (NumEditProdutoFinanceiro->ReadOnly()) return true;
  db::TDataSet& c = Contrato();
  if (Numero(c.FieldByName(QStringLiteral("CAPITAL_CODIGO_BANCO"))) == 0) {
    ui::MessageDlg(kSemBanco, ui::mtWarning, ui::mbOK);
    Foca(edtBanco);
    return false;
  }
  if (Numero(c.FieldByName(QStringLiteral("CAPITAL_CONTA_CORRENTE"))) == 0) {
    ui::MessageDlg(QStringLiteral("A Conta Corrente não foi informada. Por favor Verifique!"), ui::mtWarning, ui::mbOK);
    Foca(edtContaCorrente);
    return false;
  }
  if (c.FieldByName(QStringLiteral("DATA")).IsNull()) {
    ui::MessageDlg(QStringLiteral("A Data de Emissão não foi informada. Por favor Verifique!"), ui::mtWarning, ui::mbOK);
    Foca(edtDataEmissao);
    return false;
  }
  return true;
}

// Reopens the product query for one account and date. A product of 0 asks for whichever products
// apply; another number checks that single product.
void TF_Contrato_Detalhe::AbreProduto(double banco, double conta, rtl::TDateTime data, double produto) {
  Q_ProdutoFinanceiro->Close();
  Q_ProdutoFinanceiro->ParamByName(QStringLiteral("CODIGO_BANCO")).SetAsFloat(banco);
  Q_ProdutoFinanceiro->ParamByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).SetAsFloat(conta);
  Q_ProdutoFinanceiro->ParamByName(QStringLiteral("OPERACAO")).SetAsString(QStringLiteral("CG"));
  // The date is bound as midnight and the statement compares with a strict "less than". For an
  // issue date of 10 March at 15:30, a product starting on 9 March qualifies and one starting on
  // 10 March does not.
  Q_ProdutoFinanceiro->ParamByName(QStringLiteral("INICIO_VIGENCIA")).SetAsDateTime(std::floor(data));
  Q_ProdutoFinanceiro->ParamByName(QStringLiteral("ID_PRODUTO_FINANCEIRO")).SetAsFloat(std::trunc(produto));
  Q_ProdutoFinanceiro->Open();
}

// Proposes a product only when the row has none; one that was typed or picked is never replaced
// here.
void TF_Contrato_Detalhe::atualizaProdutoFinanceiro() {
  db::TDataSet& c = Contrato();
  if (Numero(c.FieldByName(QStringLiteral("ID_PRODUTO_FINANCEIRO"))) > 0) return;
  const double banco = Numero(c.FieldByName(QStringLiteral("CAPITAL_CODIGO_BANCO")));
  const double conta = Numero(c.FieldByName(QStringLiteral("CAPITAL_CONTA_CORRENTE")));
  db::TField& campoData = c.FieldByName(QStringLiteral("DATA"));
  const double data = campoData.IsNull() ? 0 : std::floor(campoData.AsDateTime());
  bool procura = false;
  if (c.State() == db::TDataSetState::dsInsert)
    procura = banco != 0 && conta != 0 && data != 0;
  else if (c.State() == db::TDataSetState::dsEdit)
    procura = (banco != vCapitalCodigoBancoOld && conta != vCapitalContaCorrenteOld && data != vDataOld) ||
              c.FieldByName(QStringLiteral("ID_PRODUTO_FINANCEIRO")).IsNull();
  // The query needs bank, account and date together, so a missing one ends the attempt quietly
  // while the user is still filling in the tab.
  if (!procura || banco == 0 || conta == 0 || data == 0) return;
  AbreProduto(banco, conta, data, 0);
  // Finding no product is not an error here: the fields stay empty and the user may choose one.
  if (Q_ProdutoFinanceiro->IsEmpty()) return;
  // The query is sorted by latest start, so this takes the most recent product, and its rates are
  // copied onto the contract row with it.
  c.FieldByName(QStringLiteral("ID_PRODUTO_FINANCEIRO")).SetValue(Q_ProdutoFinanceiro->FieldValue(QStringLiteral("ID_PRODUTO_FINANCEIRO")));
  c.FieldByName(QStringLiteral("PERCENTUAL_CDI")).SetValue(Q_ProdutoFinanceiro->FieldValue(QStringLiteral("PERCENTUAL_CDI")));
  c.FieldByName(QStringLiteral("SPREAD")).SetValue(Q_ProdutoFinanceiro->FieldValue(QStringLiteral("SPREAD")));
  LabelProdutoFinanceiro->SetCaption(Q_ProdutoFinanceiro->FieldByName(QStringLiteral("DESCRICAO")).AsString());
}

// Checks the product number on the row against bank, account and date, then refreshes the
// description and, where writing is allowed, the rates.
void TF_Contrato_Detalhe::NumEditProdutoFinanceiroExit(ui::TObject*) {
  db::TDataSet& c = Contrato();
  // Separates showing from writing: the description is refreshed while viewing too, but row fields
  // change only in edit or insert with an unlocked product.
  const bool livre = Editando() && !NumEditProdutoFinanceiro->ReadOnly();
  const double produto = Numero(c.FieldByName(QStringLiteral("ID_PRODUTO_FINANCEIRO")));
  // No product number means no description and no rates, so leftovers of an earlier product are
  // removed.
  if (produto <= 0) {
    LabelProdutoFinanceiro->SetCaption(QString());
    if (livre)
      for (const char* f : {"ID_PRODUTO_FINANCEIRO", "PERCENTUAL_CDI", "SPREAD"})
        if (!c.FieldByName(QString::fromLatin1(f)).IsNull()) c.FieldByName(QString::fromLatin1(f)).Clear();
    return;
  }
  if (!ValidaPrenchimentoCamposProdutoFinanceiro()) return;
  db::TField& campoData = c.FieldByName(QStringLiteral("DATA"));
  AbreProduto(Numero(c.FieldByName(QStringLiteral("CAPITAL_CODIGO_BANCO"))),
              Numero(c.FieldByName(QStringLiteral("CAPITAL_CONTA_CORRENTE"))),
              campoData.IsNull() ? 0 : campoData.AsDateTime(), produto);
  if (!Q_ProdutoFinanceiro->IsEmpty()) {
    LabelProdutoFinanceiro->SetCaption(Q_ProdutoFinanceiro->FieldByName(QStringLiteral("DESCRICAO")).AsString());
    if (livre) {
      c.FieldByName(QStringLiteral("PERCENTUAL_CDI")).SetValue(Q_ProdutoFinanceiro->FieldValue(QStringLiteral("PERCENTUAL_CDI")));
      c.FieldByName(QStringLiteral("SPREAD")).SetValue(Q_ProdutoFinanceiro->FieldValue(QStringLiteral("SPREAD")));
    }
  } else if (NumEditProdutoFinanceiro->ReadOnly()) {
    // A fixed product may no longer meet the conditions on date or activity, so its description is
    // read by key alone and the contract's rates stay untouched.
    LabelProdutoFinanceiro->SetCaption(BuscaValor(QStringLiteral("KOLVA_FIN.PRODUTO_FINANCEIRO"), QStringLiteral("Descricao"),
                                                  QStringLiteral("ID_PRODUTO_FINANCEIRO"), QString(), rtl::Variant(produto))
                                           .toString());
  } else {
    ui::MessageDlg(QStringLiteral("Produto Financeiro não encontrado para esse Banco, Conta Corrente e Data Validade. Por favor Verifique!"),
                   ui::mtWarning, ui::mbOK);
    // A product that does not fit is removed with its rates before the focus returns to the field.
    LimpaCamposProdutoFinanceiro();
    Foca(NumEditProdutoFinanceiro);
  }
}

void TF_Contrato_Detalhe::BtnBuscaProdutoFinanceiroClick(ui::TObject*) {
  if (!ValidaPrenchimentoCamposProdutoFinanceiro() || !F_PesquisaGlobal5) return;
  db::TDataSet& c = Contrato();
  const double banco = Numero(c.FieldByName(QStringLiteral("CAPITAL_CODIGO_BANCO")));
  const double conta = Numero(c.FieldByName(QStringLiteral("CAPITAL_CONTA_CORRENTE")));
  db::TField& campoData = c.FieldByName(QStringLiteral("DATA"));
  QString sql = QStringLiteral(
      "SELECT /*PRG#3558*/ prf.id_produto_financeiro \"Código\", prf.descricao \"Descrição\"\n"
      "  FROM kolva_fin.produto_financeiro prf\n"
      " WHERE NVL(prf.ATIVO,1) = 1 AND prf.OPERACAO = 'CG'");
  // Each condition is added only when its value is known, because the check above lets a read-only
  // product through with bank or account missing.
  if (banco != 0) sql += QStringLiteral(" AND prf.CODIGO_BANCO = ") + QString::number(static_cast<long long>(banco));
  if (conta != 0) sql += QStringLiteral(" AND prf.SEQUENCIAL_CONTA_CORRENTE = ") + QString::number(static_cast<long long>(conta));
  // The date is bound, never written into the statement's text.
  const bool comData = !campoData.IsNull();
  if (comData) sql += QStringLiteral(" AND prf.INICIO_VIGENCIA < :INICIO_VIGENCIA");
  sql += QStringLiteral("\n/* Clausula WHERE */\n/* Clausula ORDER BY */");
  if (comData) {
    // The lookup keeps a parameter's value across its own changes of the statement.
    F_PesquisaGlobal5->Query.Close();
    F_PesquisaGlobal5->Query.SQL.SetText(sql);
    // The statement has to be in the query before this line, since the parameter exists only once
    // the text names it. Without an issue date there is no such parameter, and this step is
    // skipped.
    F_PesquisaGlobal5->Query.ParamByName(QStringLiteral("INICIO_VIGENCIA")).SetAsDateTime(std::floor(campoData.AsDateTime()));
  }
  rtl::Variant produto;
  F_PesquisaGlobal5->Open(sql, 1, produto, QString(), pgWordSearch, 3, 2);
  if (produto.isNull()) return;
  // Outside edit mode, or with a fixed product, the search only shows products and the choice is
  // dropped.
  if (Editando() && !NumEditProdutoFinanceiro->ReadOnly()) {
    c.FieldByName(QStringLiteral("ID_PRODUTO_FINANCEIRO")).SetValue(produto);
    // Runs the same check as for a typed number, so a picked product gets its description and
    // rates by one path.
    NumEditProdutoFinanceiroExit(NumEditProdutoFinanceiro);
  }
}
