// The working-capital tab and the instalment schedule of the contract window, driven offscreen on
// the embedded ERP database.
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QProcess>
#include <QTest>
#include <cmath>
#include <memory>

#include "core/bridge.h"
#include "core/u_kolva.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "platform/rtl/format.h"
#include "platform/ui/application.h"
#include "platform/ui/busy.h"
#include "tests/contracts/fixture.h"
#include "tests/common/recusa_linha.h"

namespace {

using db::TDataSetState;

// The id is also written out as 60 in SetUp's INSERT, in the SQL of Atribui and Coluna, and in the
// title pattern 'CG60-%', which is the type's prefix CG followed by the contract id. A change of
// this constant alone would open one contract and check another.
constexpr int kContrato = 60;

// Fixture for contract 60, which starts with a value and a term but no product, no instalments and
// no formula variables. A test first puts in what it needs through Produto, Atribui and Variavel,
// then drives the window inside Edita. It reads results twice, from the window's controls and
// datasets and again by SQL through Coluna and one(), so that what is shown and what is stored are
// both checked.
class Capital : public ContratoTest {
 public:
  // The base SetUp must come first: it brings up the database that the statements below write to.
  // The rows go in by plain SQL before a window is open, so the list reads them when Edita first
  // opens it.
  void SetUp() override {
    ContratoTest::SetUp();
    // A date-time is a count of days whose fraction is the time of day, so the floor leaves
    // today's date by the database server's clock. The SQL below uses TRUNC(SYSDATE) for the same
    // day, and the expected warning text about a missing index value is built from this number.
    hoje = std::floor(DataHoraServidor());
    // The working-capital type generates titles of supplier 1.
    exec(QStringLiteral("UPDATE KOLVA_FIN.TIPO_CONTRATO SET CODIGO_FORNECEDOR_TIT = 1, CODIGO_CONTA_CONTABIL_TIT = 105, "
                        "PREFIXO_DOCUMENTO_TIT = 'CG' WHERE ID_TIPO_CONTRATO = 4"));
    // An account of bank 237 whose number is a plain number, and a contract on it credited 30 days ago, with no instalments yet.
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, CODIGO_EMPRESA, "
                        "NUMERO_CONTA, NOME, ATIVA) VALUES (71, 7, 1, '778899', 'CONTA GIRO', 'S')"));
    // The figures are chosen for the tests that do not set their own. Value 1000 over a term of 3
    // does not divide evenly, a credit 30 days ago makes one month of use in the interest formula,
    // and a first due date on the 31st shows what happens in shorter months. The contract has no
    // supplier of its own, while its type names supplier 1 for the titles.
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.CONTRATO (ID_CONTRATO, ID_TIPO_CONTRATO, DESCRICAO, DATA, DATA_VENCIMENTO, VALOR, "
                        "CODIGO_FORNECEDOR, CODIGO_EMPRESA, CODIGO_INDICE, CODIGO_CONTA_CONTABIL, CAPITAL_CODIGO_BANCO, "
                        "CAPITAL_CONTA_CORRENTE, CAPITAL_DATA_CREDITO, CAPITAL_PRAZO, CAPITAL_TAXA, CAPITAL_JUROS, "
                        "CAPITAL_JUROS_APROPRIAR, NUMERO_CONTRATO_BANCO, VENCIMENTO_1A_PARCELA) "
                        "VALUES (60, 4, 'Contrato de Capital de Giro', TRUNC(SYSDATE) - 30, TRUNC(SYSDATE) + 400, 1000, NULL, 1, 1, "
                        "105, 237, 71, TRUNC(SYSDATE) - 30, 3, 0, 0, 0, 'CG-60', TO_DATE('31/01/2024', 'DD/MM/YYYY'))"));
    // Each test names its own formula variables.
    exec(QStringLiteral("DELETE FROM KOLVA_FIN.VARIAVEL_CALCULO_CUSTO"));
    // The CDI index of the company's financial parameters.
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.INDICE (CODIGO_INDICE, DESCRICAO, SIGLA) VALUES (77, 'CDI', 'CDI')"));
    // This ties company 1 to index 77. A test that expects interest must also insert a value of
    // index 77 for today into MOVIMENTO_INDICE. Without one the generation warns and the interest
    // is 0.
    exec(QStringLiteral("UPDATE KOLVA_FIN.PARAMETROS SET PRODUTO_FINANCEIRO_COD_INDICE = 77 WHERE CODIGO_EMPRESA = 1"));
  }
  // A product of bank 237, account 71 with its formula routine.
  void Produto(int id, const QString& inicio, const QString& ativo, const QString& formula = QString(),
               const QString& valida = QStringLiteral("S")) {
    // This text goes into the INSERT below without quotes, so it has to be either the word NULL or
    // the routine's number.
    QString rotina = QStringLiteral("NULL");
    if (!formula.isEmpty()) {
      // The two-argument arg() fills both places in one pass, so a percent sign followed by a
      // digit inside the formula would not be taken for a place marker. The formula stands between
      // single quotes in the statement and therefore must not hold an apostrophe. A line break in
      // it is allowed, and kFormula has one.
      exec(QStringLiteral("INSERT INTO KOLVA_FIN.ROTINA_CALCULO (ID_ROTINA_CALCULO, NOME_ROTINA, FORMULA, FORMULA_VALIDA) "
                          "VALUES (%1, 'JUROS CDI', '%2', '%3')")
               .arg(id)
               .arg(formula, valida));
      // The routine takes the same id as its product, which is why product 201's routine appears
      // as "201 - JUROS CDI" in the message about an invalid formula.
      rotina = QString::number(id);
    }
    // The place %1 occurs twice and both get the id, so product 201 is named 'PRODUTO 201', the
    // caption that the tests look for. The value of ativo is inserted as raw SQL, which lets a
    // caller pass NULL as well as 1 or 0. The rates 100 and 1.5 are the ones the header is
    // expected to take over.
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.PRODUTO_FINANCEIRO (ID_PRODUTO_FINANCEIRO, DESCRICAO, CODIGO_BANCO, "
                        "SEQUENCIAL_CONTA_CORRENTE, OPERACAO, INICIO_VIGENCIA, PERCENTUAL_CDI, SPREAD, ID_ROTINA_CALCULO, ATIVO) "
                        "VALUES (%1, 'PRODUTO %1', 237, 71, 'CG', TO_DATE('%2', 'DD/MM/YYYY'), 100, 1.5, %3, %4)")
             .arg(id)
             .arg(inicio, rotina, ativo));
  }
  // Writes the product straight into the stored contract, past the window's own choice by date.
  // The tests call it before Edita, so that the window opens with the product already in the row.
  void Atribui(int produto) {
    exec(QStringLiteral("UPDATE KOLVA_FIN.CONTRATO SET ID_PRODUTO_FINANCEIRO = %1 WHERE ID_CONTRATO = 60").arg(produto));
  }
  // The id doubles as ORDEM, the variable's place in the workbook: variable 1 is expected in row
  // 2, below the result, variable 2 in row 3, and so on.
  void Variavel(int id, const QString& nome) {
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.VARIAVEL_CALCULO_CUSTO (ID_VARIAVEL_CALCULO_CUSTO, OPERACAO, NOME, ORDEM) "
                        "VALUES (%1, 'CG', '%2', %1)")
             .arg(id)
             .arg(nome));
  }
  // The message of the error a click ends with ("" when it ends well).
  QString FalhaDoClique(ui::TSpeedButton* b) {
    // For clicks that must end in an error whose text the test wants to see. Clica would count the
    // same error as a test failure. Exceptions that are not an rtl::Exception pass through to the
    // caller.
    try {
      b->Click();
    } catch (const rtl::Exception& e) {
      return e.message();
    }
    return {};
  }
  // Tells a quiet refusal from a real error. EAbort, raised after the user has been told by a
  // message box, only gives false. Another exception gives false too but also records a failure,
  // so a test that expects false cannot pass because of an unrelated error. ADD_FAILURE does not
  // stop the test, so the rest of the script still runs.
  bool Clica(ui::TSpeedButton* b) {
    try {
      b->Click();
      return true;
    } catch (const rtl::EAbort&) {
      return false;
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
      return false;
    }
  }
  // Reads one column of the stored schedule in instalment order, so element 0 belongs to
  // instalment 1. It goes to the table and not to the window's dataset, which makes it usable
  // after Edita has returned. Dates come back as day numbers and can be compared with
  // rtl::EncodeDate. The column name is put into the SQL text as it stands.
  std::vector<double> Coluna(const char* coluna) {
    db::TQuery q;
    q.SQL.SetText(QStringLiteral("SELECT %1 FROM KOLVA_FIN.CONTRATO_PARCELAS WHERE ID_CONTRATO = 60 ORDER BY NUMERO_PARCELA")
                      .arg(QString::fromLatin1(coluna)));
    q.Open();
    std::vector<double> r;
    for (; !q.Eof(); q.Next()) r.push_back(q.Fields(0).AsFloat());
    return r;
  }
  // Gives bare file names sorted by name. The fixed order lets two listings be compared with ==,
  // and callers put the folder in front before they open or remove a file.
  QStringList Arquivos() {
    return QDir(PastaTemporariaPrivada()).entryList({QStringLiteral("calculos_juros_cg*")}, QDir::Files, QDir::Name);
  }
  double hoje = 0;
};

// Calls the static rounding function directly, so it needs neither fixture nor window. The value
// 1.005 is the telling one: as a double it lies just below 1.005, and multiplying by 100 and
// rounding would give 1.00. The negative rows show that halves move away from zero and not
// upwards, and 0.004999 that less than a half is not lifted.
TEST(CapitalArredondamento, InstalmentsRoundHalvesAwayFromZero) {
  // Worked out by hand: two decimals, a half goes away from zero.
  const struct {
    double valor, esperado;
  } casos[] = {
      {0.125, 0.13}, {-0.125, -0.13}, {1.005, 1.01}, {-1.005, -1.01}, {2.675, 2.68},  {1000.0 / 3, 333.33},
      {1000.0 / 6, 166.67}, {0.004999, 0.0}, {0.0, 0.0}, {123456.785, 123456.79}, {-0.015, -0.02},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.valor);
    // The result is itself a double, so it is compared with a tolerance far below a cent.
    EXPECT_NEAR(TF_Contrato_Detalhe::ArredondaParcela(c.valor), c.esperado, 1e-9);
  }
}

// Without instalments only the generation is on offer. Deleting and changing are disabled until a
// schedule exists.
TEST_F(Capital, HeaderValuesFollowTheTermAndTheGrossValue) {
  Edita(kContrato, [&](TF_Contrato_Detalhe& w) {
    EXPECT_TRUE(w.tab_capitalGiro->TabVisible());
    EXPECT_EQ(w.edtPrazo->Text(), QStringLiteral("3"));
    EXPECT_TRUE(w.btnGeraParcela->Enabled());
    EXPECT_FALSE(w.btnExcluirParcelas->Enabled());
    EXPECT_FALSE(w.btnModificaParcelas->Enabled());
    // Value, term -> amortisation and instalment (the header rounds halves to the even neighbour).
    const struct {
      double valor;
      const char* prazo;
      double amortizacao;
    } casos[] = {{1000, "3", 333.33}, {1000, "0", 1000}, {0.25, "2", 0.12}, {1000, "", 1000}, {999.99, "12", 83.33}};
    for (const auto& c : casos) {
      SCOPED_TRACE(c.prazo);
      F("VALOR").SetAsFloat(c.valor);
      w.edtPrazo->SetText(QString::fromLatin1(c.prazo));
      // Leaving the term field is what recomputes the header, so the value has to be in the row
      // before this call. A term of 0 or an empty one leaves the value undivided: 1000 stays 1000.
      w.edtPrazo->DoExit();
      // For value 0.25 and term 2 the exact share is 0.125 and the header shows 0.12. The
      // generation below gives 0.13 for the same figures, because its instalments round halves
      // away from zero. The two roundings differ on purpose in these expectations and must not be
      // merged.
      EXPECT_DOUBLE_EQ(F("CAPITAL_VALOR_AMORTIZACAO").AsFloat(), c.amortizacao);
      EXPECT_DOUBLE_EQ(F("CAPITAL_PARCELA").AsFloat(), c.amortizacao);
      EXPECT_DOUBLE_EQ(F("CAPITAL_TAXA").AsFloat(), 0);
      EXPECT_DOUBLE_EQ(F("CAPITAL_JUROS_APROPRIAR").AsFloat(), 0);
    }
  });
}

// Three products share bank and account and differ in start date and ATIVO. A product qualifies
// when it is not inactive and started before the contract date; among those the latest start wins.
TEST_F(Capital, ProductInForceIsTheLatestStartedStrictlyBeforeTheContractDate) {
  Produto(201, QStringLiteral("01/01/2024"), QStringLiteral("NULL"));   // no ATIVO: active
  Produto(202, QStringLiteral("01/06/2024"), QStringLiteral("1"));
  Produto(203, QStringLiteral("01/03/2024"), QStringLiteral("0"));      // inactive
  Edita(kContrato, [&](TF_Contrato_Detalhe& w) {
    const struct {
      const char* data;
      int produto;
    } casos[] = {{"01/06/2024", 201}, {"02/06/2024", 202}, {"15/05/2024", 201}, {"01/01/2024", 0}};
    // On 01/06/2024 product 202 starts that same day and does not count yet, so 201 is taken; one
    // day later it is 202. On 15/05/2024 product 203 has the later start but is inactive, so 201
    // stays. On 01/01/2024 nothing has started before the date, and the 0 is what an empty field
    // reads as.
    for (const auto& c : casos) {
      SCOPED_TRACE(c.data);
      // The enter and exit handlers are called around the change in the order in which the focus
      // would trigger them, because the date is set in the dataset and not typed.
      w.edtDataEmissaoEnter(nullptr);
      F("DATA").SetAsDateTime(rtl::StrToDate(QString::fromLatin1(c.data)));
      w.edtDataEmissaoExit(nullptr);
      EXPECT_EQ(F("ID_PRODUTO_FINANCEIRO").AsInteger(), c.produto);
      if (c.produto) {
        EXPECT_EQ(w.LabelProdutoFinanceiro->Caption(), QStringLiteral("PRODUTO %1").arg(c.produto));
        EXPECT_DOUBLE_EQ(F("PERCENTUAL_CDI").AsFloat(), 100);
        EXPECT_DOUBLE_EQ(F("SPREAD").AsFloat(), 1.5);
      }
    }
    // A product typed that is not in force for the date is refused and cleared.
    F("DATA").SetAsDateTime(rtl::StrToDate(QStringLiteral("01/06/2024")));
    // Product 202 exists and is active, yet it starts on the very date just set, so it is not in
    // force. The answer to the box is queued before the handler runs, since the box opens inside
    // the call. The rates go together with the product, so no spread of a refused product stays in
    // the row.
    F("ID_PRODUTO_FINANCEIRO").SetAsInteger(202);
    ui.AnswerBox(ui::mrOk, QStringLiteral("Produto Financeiro não encontrado para esse Banco, Conta Corrente e Data Validade"));
    w.NumEditProdutoFinanceiroExit(nullptr);
    EXPECT_TRUE(F("ID_PRODUTO_FINANCEIRO").IsNull());
    EXPECT_TRUE(F("SPREAD").IsNull());
  });
}

TEST_F(Capital, ProductLookupBindsTheContractDate) {
  Produto(201, QStringLiteral("01/01/2024"), QStringLiteral("1"));
  Produto(202, QStringLiteral("01/06/2024"), QStringLiteral("1"));
  // The lookup form is created beforehand because the button works on an existing one. The
  // fixture's TearDown frees it.
  ui::Application().CreateForm(F_PesquisaGlobal5);
  Edita(kContrato, [&](TF_Contrato_Detalhe& w) {
    F("DATA").SetAsDateTime(rtl::StrToDate(QStringLiteral("01/06/2024")));
    F("ID_PRODUTO_FINANCEIRO").Clear();
    ui.OnModal(QStringLiteral("F_PesquisaGlobal5"), [&](ui::TForm& f) {
      auto& p = dynamic_cast<TF_PesquisaGlobal5&>(f);
      EXPECT_FALSE(p.Query.SQL.Text().contains(QStringLiteral("2024")));   // bound, not in the text
      // The contract date is the day on which 202 starts, so the lookup lists 201 alone, by the
      // same strict rule as the choice by date.
      EXPECT_EQ(p.Query.RecordCount(), 1);
      EXPECT_EQ(p.Query.Fields(0).AsInteger(), 201);
      f.SetModalResult(ui::mrOk);
    });
    w.BtnBuscaProdutoFinanceiro->Click();
    EXPECT_EQ(F("ID_PRODUTO_FINANCEIRO").AsInteger(), 201);
    EXPECT_EQ(w.LabelProdutoFinanceiro->Caption(), QStringLiteral("PRODUTO 201"));
  });
}

// Adds a second agency of the bank with an account numbered 12345. The number no longer names one
// account, so the window cannot settle it by itself and has to ask.
TEST_F(Capital, AccountNumberFoundInTwoAgenciesOpensTheLookup) {
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, NOME) VALUES (70, 237, '99', 'OUTRA')"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, CODIGO_EMPRESA, NUMERO_CONTA, "
                      "NOME, ATIVA) VALUES (70, 70, 1, '12345', 'CONTA GIRO', 'S')"));
  ui::Application().CreateForm(F_PesquisaGlobal5);
  Edita(kContrato, [&](TF_Contrato_Detalhe& w) {
    // Set inside the modal script, so that a run in which no lookup opened is noticed. The checks
    // in the script would otherwise simply not take place.
    bool aberta = false;
    ui.OnModal(QStringLiteral("F_PesquisaGlobal5"), [&](ui::TForm& f) {
      aberta = true;
      auto& p = dynamic_cast<TF_PesquisaGlobal5&>(f);
      // The three are account 70 from this test, account 71 from SetUp and one the database
      // already holds. Account 71 has the number 778899, so the list is not narrowed to the number
      // typed.
      EXPECT_EQ(p.Query.RecordCount(), 3);   // the bank's active accounts of the company
      ASSERT_TRUE(p.Query.Locate(QStringLiteral("ID"), {rtl::Variant(70)}));
      f.SetModalResult(ui::mrOk);
    });
    // The change handler runs before the new number is set and the exit handler after it, as they
    // would for a user who types and then leaves the field.
    w.edtContaCorrenteChange(nullptr);
    F("CAPITAL_NUMERO_CONTA").SetAsString(QStringLiteral("12345"));
    w.edtContaCorrenteExit(nullptr);
    EXPECT_TRUE(aberta);
    EXPECT_EQ(F("CAPITAL_CONTA_CORRENTE").AsInteger(), 70);
    EXPECT_EQ(F("CAPITAL_NOME_CONTA_CORRENTE").AsString(), QStringLiteral("Agência: 99 CONTA GIRO"));
    // A number of no account of the company.
    w.edtContaCorrenteChange(nullptr);
    F("CAPITAL_NUMERO_CONTA").SetAsString(QStringLiteral("000"));
    ui.AnswerBox(ui::mrOk, QStringLiteral("Conta não encontrada ou não pertence a esta empresa!"));
    w.edtContaCorrenteExit(nullptr);
    // A number that finds nothing clears both the typed number and the account key. The key of the
    // account chosen before must not stay behind an empty number.
    EXPECT_TRUE(F("CAPITAL_CONTA_CORRENTE").IsNull());
    EXPECT_TRUE(F("CAPITAL_NUMERO_CONTA").IsNull());
  });
}

// Runs in two parts. The loop generates a schedule for each case and deletes it again, which
// leaves the contract ready for the next case. The last part keeps a schedule of twelve and checks
// the rows as stored.
TEST_F(Capital, GenerationSplitsTheValueAndDatesMonthByMonth) {
  Produto(201, QStringLiteral("01/01/2024"), QStringLiteral("1"));   // no formula: interest 0
  Atribui(201);
  const struct {
    double valor;
    int prazo;
    std::vector<double> amortizacoes;
  } casos[] = {
      {1000, 3, {333.33, 333.33, 333.34}},
      {1000, 6, {166.67, 166.67, 166.67, 166.67, 166.67, 166.65}},   // the last takes the remainder
      {0.25, 2, {0.13, 0.12}},
  };
  // All instalments but the last get the rounded share and the last takes what is left. For 1000
  // in 6 parts, five times 166.67 make 833.35 and the last is 166.65. For 0.25 in 2 parts, 0.13
  // leaves 0.12.
  for (const auto& c : casos) {
    SCOPED_TRACE(c.prazo);
    Edita(kContrato, [&](TF_Contrato_Detalhe& w) {
      F("VALOR").SetAsFloat(c.valor);
      w.edtPrazo->SetText(QString::number(c.prazo));
      w.edtPrazo->DoExit();
      ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja Realmente Gerar Parcela?"));
      EXPECT_TRUE(Clica(w.btnGeraParcela));
      EXPECT_EQ(w.Q_PagarCapital->RecordCount(), c.prazo);
      EXPECT_FALSE(w.btnGeraParcela->Enabled());
      EXPECT_TRUE(w.btnExcluirParcelas->Enabled());
      EXPECT_TRUE(w.edtBanco->ReadOnly());
      // Footer sums of the amortisation and of the instalments' own amounts.
      const int colAmort = 2;
      // The sum has to come back to the contract's value, which shows that rounding neither loses
      // nor adds a cent over the schedule.
      EXPECT_NEAR(w.cxGridDBBTV->FooterValue(colAmort), c.valor, 1e-9);
      EXPECT_EQ(w.cxGridDBBTV->FooterText(colAmort), rtl::FormatFloat(QStringLiteral(",0.00"), c.valor));
      // The totals reach the contract row: nothing paid, everything pending.
      EXPECT_DOUBLE_EQ(F("TOTAL_VALOR_PAGO").AsFloat(), 0);
      EXPECT_NEAR(F("TOTAL_VALOR_PENDENTE").AsFloat(), c.valor, 1e-9);
      EXPECT_NEAR(F("TOTAL_VALOR_PENDENTE_GERAL").AsFloat(), c.valor, 1e-9);
      // Delete them all again.
      ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja Realmente Excluir Parcelas?"));
      // The deletion brings the tab back to its opening state: generation on offer again and the
      // bank editable, which it is not while instalments exist.
      EXPECT_TRUE(Clica(w.btnExcluirParcelas));
      EXPECT_TRUE(w.Q_PagarCapital->IsEmpty());
      EXPECT_TRUE(w.btnGeraParcela->Enabled());
      EXPECT_FALSE(w.edtBanco->ReadOnly());
    });
    // Generated rows were written at once; deleted rows and their open titles are gone.
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO_PARCELAS WHERE ID_CONTRATO = 60")).toInt(), 0);
    // The titles are found by their number, prefix CG and contract id, because the instalments
    // that pointed to them no longer exist at this point.
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO LIKE 'CG60-%'")).toInt(), 0);
  }
  // Kept this time: twelve instalments, the amounts, dates and titles as written.
  Edita(kContrato, [&](TF_Contrato_Detalhe& w) {
    F("VALOR").SetAsFloat(1000);
    w.edtPrazo->SetText(QStringLiteral("12"));
    w.edtPrazo->DoExit();
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja Realmente Gerar Parcela?"));
    EXPECT_TRUE(Clica(w.btnGeraParcela));
    // Shown in number order also past 9.
    ASSERT_EQ(w.cxGridDBBTV->RowCount(), 12);
    // Sorted as text, 10 would come right after 1. Twelve instalments are enough to show the
    // difference.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(w.cxGridDBBTV->CellText(i, 0), QString::number(i + 1));
  });
  // Edita cancels the contract's pending edit when the script leaves the window open, yet the
  // schedule is still in the table: the generation stores it without waiting for the contract to
  // be saved. Eleven times 83.33 make 916.63, so the twelfth is 83.37.
  std::vector<double> amortizacoes(11, 83.33);
  amortizacoes.push_back(83.37);
  EXPECT_EQ(Coluna("VALOR_AMORTIZACAO"), amortizacoes);
  EXPECT_EQ(Coluna("VALOR_JUROS"), std::vector<double>(12, 0.0));
  std::vector<double> datas = Coluna("DATA_VENCIMENTO");
  datas.resize(4);
  // The first date is the contract's own, 31 January. The following ones fall on the 28th and do
  // not return to the 31st in March.
  EXPECT_EQ(datas, (std::vector<double>{rtl::EncodeDate(2024, 1, 31), rtl::EncodeDate(2024, 2, 28), rtl::EncodeDate(2024, 3, 28),
                                        rtl::EncodeDate(2024, 4, 28)}));
  // The join counts an instalment only when the title it points to exists, so 12 means that none
  // is without its title.
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR T, KOLVA_FIN.CONTRATO_PARCELAS P "
                               "WHERE T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR AND P.ID_CONTRATO = 60"))
                .toInt(),
            12);
}

// The database refuses the third instalment of five (as a lock that times out does): the generation
// is one block, so nothing of it stays, neither instalments nor their titles, nothing is left pending
// and the button can be pressed again; once the cause is gone the retry writes the whole schedule once.
// A generation asked for again over a stored schedule (a second desk, a call past the button) is
// refused and writes nothing.
TEST_F(Capital, GenerationThatFailsPartWayLeavesNothingAndTheRetryMakesTheWholeSchedule) {
  Produto(201, QStringLiteral("01/01/2024"), QStringLiteral("1"));
  Atribui(201);
  // Makes the database refuse the row with number 3. Instalments 1 and 2 come before it, so the
  // empty tables checked afterwards show that they were undone and not merely that nothing had
  // begun. The code 54 is what the error text later shows as ORA-00054.
  ASSERT_TRUE(erptest::PlantaRecusa(*database, QStringLiteral("recusa_parcela_3"), QStringLiteral("KOLVA_FIN.CONTRATO_PARCELAS"),
                                    QStringLiteral("INSERT"), QStringLiteral("CAST(NEW.NUMERO_PARCELA AS INTEGER) = 3"),
                                    QStringLiteral("recurso ocupado e obtido com NOWAIT especificado"), 54));
  const QString titulos = QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR T WHERE T.NUMERO_TITULO LIKE 'CG60-%'");
  // The count over all titles stands beside the one by number. It would also notice a title left
  // behind under another number.
  const int titulosAntes = one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR")).toInt();
  Edita(kContrato, [&](TF_Contrato_Detalhe& w) {
    F("VALOR").SetAsFloat(1000);
    w.edtPrazo->SetText(QStringLiteral("5"));
    w.edtPrazo->DoExit();
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja Realmente Gerar Parcela?"));
    const QString falha = FalhaDoClique(w.btnGeraParcela);
    EXPECT_TRUE(falha.contains(QStringLiteral("ORA-00054"))) << falha.toStdString();
    // An open transaction would keep its locks and would draw the retry into the failed block.
    // Pending rows in the dataset, checked below, could be written by a later save.
    EXPECT_FALSE(database->InTransaction());
    EXPECT_EQ(w.Q_PagarCapital->RecordCount(), 0);
    EXPECT_FALSE(w.Q_PagarCapital->UpdatesPending());
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO_PARCELAS WHERE ID_CONTRATO = 60")).toInt(), 0);
    EXPECT_EQ(one(titulos).toInt(), 0);
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR")).toInt(), titulosAntes);
    EXPECT_TRUE(w.btnGeraParcela->Enabled());
    EXPECT_FALSE(w.btnExcluirParcelas->Enabled());
    EXPECT_FALSE(w.btnModificaParcelas->Enabled());
    EXPECT_FALSE(w.edtBanco->ReadOnly());

    // The cause gone, the same button again: the whole schedule, once.
    ASSERT_TRUE(erptest::RetiraRecusa(*database, QStringLiteral("recusa_parcela_3"), QStringLiteral("KOLVA_FIN.CONTRATO_PARCELAS")));
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja Realmente Gerar Parcela?"));
    EXPECT_TRUE(Clica(w.btnGeraParcela));
    EXPECT_EQ(w.Q_PagarCapital->RecordCount(), 5);
    EXPECT_FALSE(w.btnGeraParcela->Enabled());

    // Asked for again past the disabled button: refused, nothing written.
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja Realmente Gerar Parcela?"));
    ui.AnswerBox(ui::mrOk, QStringLiteral("Atenção! As Parcelas deste Contrato já foram Geradas!"));
    // The button is disabled by now, so the handler is called directly to reach the check behind
    // it. The confirmation is asked first and the refusal follows, which is the order of the two
    // queued answers.
    EXPECT_THROW(w.btnGeraParcelaClick(w.btnGeraParcela), rtl::EAbort);
    EXPECT_FALSE(database->InTransaction());
    EXPECT_EQ(w.Q_PagarCapital->RecordCount(), 5);
  });
  // Reopened: one schedule of five instalments, and their titles carry the contract's value.
  Edita(kContrato, [&](TF_Contrato_Detalhe& w) {
    EXPECT_EQ(w.Q_PagarCapital->RecordCount(), 5);
    EXPECT_FALSE(w.btnGeraParcela->Enabled());
  });
  EXPECT_EQ(Coluna("NUMERO_PARCELA"), (std::vector<double>{1, 2, 3, 4, 5}));
  EXPECT_EQ(Coluna("VALOR_AMORTIZACAO"), (std::vector<double>{200, 200, 200, 200, 200}));
  EXPECT_EQ(one(titulos).toInt(), 5);
  // With no formula the interest is 0, so the titles' values are the amortisations alone: five
  // times 200.
  EXPECT_DOUBLE_EQ(one(QStringLiteral("SELECT SUM(T.VALOR) FROM KOLVA_FIN.TITULO_PAGAR T WHERE T.NUMERO_TITULO LIKE 'CG60-%'")).toFloat(),
                   1000.0);
}

// The generation shows the count of instalments under the busy cursor; the clerk's "Cancelar" undoes
// the whole schedule, as a failure does, and the button can be pressed again.
TEST_F(Capital, GenerationShowsItsProgressAndACancelLeavesNothing) {
  Produto(201, QStringLiteral("01/01/2024"), QStringLiteral("1"));
  Atribui(201);
  std::vector<int> passos;
  bool ocupado = true;
  int total = 0;
  // The watcher is shared by the whole program and this one refers to local variables of the test.
  // It has to be taken off before the test ends, or a later progress would call into variables
  // that are gone.
  ui::TProgress::Watcher() = [&](ui::TProgress& p) {
    passos.push_back(p.Done());
    total = p.Total();
    // Holds true only if the busy cursor and the cancel option were there at every step seen. It
    // starts as true, so the list of steps is what proves that the watcher was called at all.
    ocupado = ocupado && ui::TBusyCursor::Showing() && p.Cancellable();
    if (p.Done() == 3) p.Cancel();
  };
  Edita(kContrato, [&](TF_Contrato_Detalhe& w) {
    F("VALOR").SetAsFloat(1000);
    w.edtPrazo->SetText(QStringLiteral("6"));
    w.edtPrazo->DoExit();
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja Realmente Gerar Parcela?"));
    // As the clerk's click: under the busy cursor; the cancel ends it quietly.
    EXPECT_FALSE(ui::SafeCall([&] { w.btnGeraParcela->Click(); }));
    EXPECT_EQ(total, 6);
    // Step 0 is reported before the first instalment. The cancel is given at 3, and a missing 4
    // shows that it takes effect before another step is reported.
    EXPECT_EQ(passos, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(ocupado);
    EXPECT_FALSE(database->InTransaction());
    EXPECT_TRUE(w.Q_PagarCapital->IsEmpty());
    EXPECT_FALSE(w.Q_PagarCapital->UpdatesPending());
    EXPECT_TRUE(w.btnGeraParcela->Enabled());
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO_PARCELAS WHERE ID_CONTRATO = 60")).toInt(), 0);
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO LIKE 'CG60-%'")).toInt(), 0);
    // Not cancelled this time: all six.
    ui::TProgress::Watcher() = nullptr;
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja Realmente Gerar Parcela?"));
    EXPECT_TRUE(Clica(w.btnGeraParcela));
    EXPECT_EQ(w.Q_PagarCapital->RecordCount(), 6);
  });
  // Repeated outside the script, so that the watcher is also removed when the script does not get
  // as far as its own reset.
  ui::TProgress::Watcher() = nullptr;
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO_PARCELAS WHERE ID_CONTRATO = 60")).toInt(), 6);
}

// Another desk deletes the contract while the clerk has it open: the generation holds nothing and
// writes nothing. (With the contract being edited its save says so first; here it was left unchanged.)
TEST_F(Capital, GenerationOfAContractDeletedMeanwhileWritesNothing) {
  Produto(201, QStringLiteral("01/01/2024"), QStringLiteral("1"));
  Atribui(201);
  const int titulosAntes = one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR")).toInt();
  Edita(kContrato, [&](TF_Contrato_Detalhe& w) {
    F_Contrato->Q_Contrato->Cancel();
    exec(QStringLiteral("DELETE FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 60"));
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja Realmente Gerar Parcela?"));
    // The contract's absence is reported as an error and not as a message box with a quiet abort,
    // so the text is caught here. The question before it is still asked.
    const QString falha = FalhaDoClique(w.btnGeraParcela);
    EXPECT_TRUE(falha.contains(QStringLiteral("O contrato 60 não existe mais"))) << falha.toStdString();
    EXPECT_FALSE(database->InTransaction());
    EXPECT_TRUE(w.Q_PagarCapital->IsEmpty());
    EXPECT_FALSE(w.Q_PagarCapital->UpdatesPending());
  });
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO_PARCELAS WHERE ID_CONTRATO = 60")).toInt(), 0);
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR")).toInt(), titulosAntes);
}

#ifdef KOLVA_TEST_ON_POSTGRESQL
// Two desks generate contract 60's schedule at once. The other desk (a client process of its own on
// the same database) has written a schedule of five instalments and not yet committed; the clerk's
// generation waits to hold the contract, is refused when the wait runs out and writes nothing
// (without the hold it counts no stored schedule and writes a second one beside the other desk's).
// Once the other desk commits, the clerk's generation is refused with the stored schedule.
TEST_F(Capital, TwoDesksGeneratingAtOnceStoreOneSchedule) {
  Produto(201, QStringLiteral("01/01/2024"), QStringLiteral("1"));
  Atribui(201);
  QProcess outra;
  outra.setProcessChannelMode(QProcess::MergedChannels);
  // The options keep the output down to bare results without the user's own settings, so a marker
  // line is easy to find. ON_ERROR_STOP ends psql at the first failed statement, so the marker
  // after it is not printed. With the merged channels the error text lands in what is read and
  // shows up in the failed assertion.
  outra.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-At"), QStringLiteral("-v"),
                                       QStringLiteral("ON_ERROR_STOP=1"), copy->uri()});
  ASSERT_TRUE(outra.waitForStarted(10000));
  // Sends statements and waits for the line the last of them prints.
  auto envia = [&](const QString& sql, const QString& marca) {
    outra.write((sql + QStringLiteral("\nSELECT '") + marca + QStringLiteral("';\n")).toUtf8());
    QString lido;
    // Waits at most about 30 seconds, 300 turns of 100 ms, and then returns whatever was read. The
    // caller has to check for the marker itself.
    for (int i = 0; i < 300 && !lido.contains(marca); ++i) {
      outra.waitForReadyRead(100);
      lido += QString::fromUtf8(outra.readAll());
    }
    return lido;
  };
  const QString titulos = QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR T WHERE T.NUMERO_TITULO LIKE 'CG60-%'");
  Edita(kContrato, [&](TF_Contrato_Detalhe& w) {
    F_Contrato->Q_Contrato->Cancel();
    EXPECT_TRUE(w.btnGeraParcela->Enabled());
    // The other desk's generation half done: its instalments written, not yet committed.
    QString lido = envia(QStringLiteral("BEGIN;\n"
                                        "INSERT INTO kolva_fin.contrato_parcelas (id_contrato, numero_parcela, data_vencimento, "
                                        "valor_amortizacao, valor_juros, valor_parcela, liquidacao_amortizacao, liquidacao_juros) "
                                        "SELECT 60, g, DATE '2024-01-31' + (g - 1) * 30, 200, 0, 200, 0, 0 FROM generate_series(1, 5) g;"),
                         QStringLiteral("escrito"));
    ASSERT_TRUE(lido.contains(QStringLiteral("escrito"))) << lido.toStdString();

    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja Realmente Gerar Parcela?"));
    const QString falha = FalhaDoClique(w.btnGeraParcela);
    // Just the fact of an error is checked, not its text.
    EXPECT_FALSE(falha.isEmpty());
    EXPECT_FALSE(database->InTransaction());
    EXPECT_TRUE(w.Q_PagarCapital->IsEmpty());
    EXPECT_FALSE(w.Q_PagarCapital->UpdatesPending());

    // Waiting for the marker makes sure that the commit is done before the clerk tries again.
    // Otherwise the second attempt could meet the same wait as the first.
    lido = envia(QStringLiteral("COMMIT;"), QStringLiteral("fim"));
    ASSERT_TRUE(lido.contains(QStringLiteral("fim"))) << lido.toStdString();
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja Realmente Gerar Parcela?"));
    ui.AnswerBox(ui::mrOk, QStringLiteral("Atenção! As Parcelas deste Contrato já foram Geradas!"));
    // Here a normal click is enough, unlike in the retry test above. The window has not yet seen
    // the other desk's rows, so the button is still enabled. The refusal then loads the stored
    // schedule, which explains the five rows and the disabled button.
    EXPECT_THROW(w.btnGeraParcela->Click(), rtl::EAbort);
    EXPECT_EQ(w.Q_PagarCapital->RecordCount(), 5);
    EXPECT_FALSE(w.btnGeraParcela->Enabled());
  });
  // The end of its input makes psql finish by itself. The wait comes before the QProcess goes out
  // of scope, because destroying one that still runs kills it.
  outra.closeWriteChannel();
  outra.waitForFinished(10000);
  EXPECT_EQ(Coluna("NUMERO_PARCELA"), (std::vector<double>{1, 2, 3, 4, 5}));
  // The other desk inserted instalments only and both of the clerk's attempts wrote nothing, so
  // five titles here rest on the database making a title for each inserted instalment.
  EXPECT_EQ(one(titulos).toInt(), 5);
}
#endif

TEST_F(Capital, GenerationChecksTheFieldsAndTheType) {
  Produto(201, QStringLiteral("01/01/2024"), QStringLiteral("1"));
  Atribui(201);
  Edita(kContrato, [&](TF_Contrato_Detalhe& w) {
    w.edtPrazo->SetText(QStringLiteral("0"));
    w.edtPrazo->DoExit();
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja Realmente Gerar Parcela?"));
    ui.AnswerBox(ui::mrOk, QStringLiteral("Atenção! Informe o Prazo para ser Calculado!"));
    EXPECT_FALSE(Clica(w.btnGeraParcela));
    w.edtPrazo->SetText(QStringLiteral("2"));
    w.edtPrazo->DoExit();
    // The type is changed while the window is open and the very next click must notice it, so the
    // prefix is read at the time of generation.
    exec(QStringLiteral("UPDATE KOLVA_FIN.TIPO_CONTRATO SET PREFIXO_DOCUMENTO_TIT = NULL WHERE ID_TIPO_CONTRATO = 4"));
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja Realmente Gerar Parcela?"));
    ui.AnswerBox(ui::mrOk, QStringLiteral("Atenção! Informe o Prefixo para a Geração do Título"));
    EXPECT_FALSE(Clica(w.btnGeraParcela));
    F("VENCIMENTO_1A_PARCELA").Clear();
    // One answer is queued and no confirmation: the first due date is checked before the question
    // is asked, while the term and the prefix are checked after it. The prefix is still missing
    // here, which also shows that the date comes first.
    ui.AnswerBox(ui::mrOk, QStringLiteral("É necessário informar a Data de Vencimento da 1ª Parcela"));
    EXPECT_FALSE(Clica(w.btnGeraParcela));
  });
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO_PARCELAS WHERE ID_CONTRATO = 60")).toInt(), 0);
}

TEST_F(Capital, SettledTitleRefusesTheDeletion) {
  Produto(201, QStringLiteral("01/01/2024"), QStringLiteral("1"));
  Atribui(201);
  Edita(kContrato, [&](TF_Contrato_Detalhe& w) {
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja Realmente Gerar Parcela?"));
    EXPECT_TRUE(Clica(w.btnGeraParcela));
  });
  // Settles the title of the second of three instalments by giving it a settlement date. The first
  // and third stay open, so the deletion meets a mixed schedule.
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_PAGAR SET DATA_BAIXA = TRUNC(SYSDATE) WHERE SEQUENCIAL_TITULO_PAGAR = "
                      "(SELECT SEQUENCIAL_TITULO_PAGAR FROM KOLVA_FIN.CONTRATO_PARCELAS WHERE ID_CONTRATO = 60 AND NUMERO_PARCELA = 2)"));
  Edita(kContrato, [&](TF_Contrato_Detalhe& w) {
    // The settled instalment counts as paid in the totals.
    EXPECT_DOUBLE_EQ(F("TOTAL_VALOR_PAGO").AsFloat(), 333.33);
    // The open rest is 333.33 plus 333.34.
    EXPECT_DOUBLE_EQ(F("TOTAL_VALOR_PENDENTE").AsFloat(), 666.67);
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja Realmente Excluir Parcelas?"));
    ui.AnswerBox(ui::mrOk, QStringLiteral("Os Títulos Pagar estão Baixados não podem ser Excluídos!"));
    EXPECT_FALSE(Clica(w.btnExcluirParcelas));
  });
  // One settled title keeps the whole schedule: the instalments with open titles are not deleted
  // either.
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO_PARCELAS WHERE ID_CONTRATO = 60")).toInt(), 3);
}

TEST_F(Capital, ChangeCarriesTheTitleDueDateBackToTheInstalment) {
  Produto(201, QStringLiteral("01/01/2024"), QStringLiteral("1"));
  Atribui(201);
  Edita(kContrato, [&](TF_Contrato_Detalhe& w) {
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja Realmente Gerar Parcela?"));
    EXPECT_TRUE(Clica(w.btnGeraParcela));
    ASSERT_TRUE(w.btnModificaParcelas->Enabled());
    w.Q_PagarCapital->Next();   // the second instalment
    // The key is noted before the click, so that the editor can be shown to open on this
    // instalment's title and not on the first one.
    const double titulo = w.Q_PagarCapital->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).AsFloat();
    ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::TForm& f) {
      // A cast to a reference throws if another form opened, so the checks below cannot run on the
      // wrong window.
      auto& e = dynamic_cast<TF_Titulo_Pagar_Detalhe&>(f);
      EXPECT_FALSE(e.B_Novo->Visible());
      EXPECT_FALSE(e.Novo1->Enabled());
      EXPECT_TRUE(e.Lista->vCapitalGiro);
      EXPECT_DOUBLE_EQ(e.Lista->Q_TituloPagar->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).AsFloat(), titulo);
      e.Lista->Q_TituloPagar->FieldByName(QStringLiteral("DATA_VENCIMENTO")).SetAsDateTime(rtl::EncodeDate(2024, 3, 5));
      e.B_Grava->Click();
    });
    EXPECT_TRUE(Clica(w.btnModificaParcelas));
    EXPECT_EQ(F_Titulo_Pagar, nullptr);   // released
    // The editor worked through a hidden title list with its own query. After the list is freed
    // the window must point to the contract's query again.
    EXPECT_EQ(w.MainTable, F_Contrato->Q_Contrato);
  });
  // Just the second date moves, from 28 February to 5 March. The third stays on 28 March and is
  // not counted anew from the changed one.
  EXPECT_EQ(Coluna("DATA_VENCIMENTO"), (std::vector<double>{rtl::EncodeDate(2024, 1, 31), rtl::EncodeDate(2024, 3, 5),
                                                            rtl::EncodeDate(2024, 3, 28)}));
}

// The interest formula: the principal still owed times the CDI of the index date over the months
// since the credit (30 days here: one month).
const QString kFormula = QStringLiteral("=ROUND(SALDO_PRINCIPAL*(POWER(1+VALOR_CDI/100*PERCENTUAL_CDI/100,\nPERIODO_UTILIZACAO)-1),2)");

TEST_F(Capital, InterestByTheProductFormulaWithItsWorkbooks) {
  Produto(201, QStringLiteral("01/01/2024"), QStringLiteral("1"), kFormula);
  Atribui(201);
  Variavel(1, QStringLiteral("SALDO_PRINCIPAL"));
  Variavel(2, QStringLiteral("VALOR_CDI"));
  Variavel(3, QStringLiteral("PERCENTUAL_CDI"));
  Variavel(4, QStringLiteral("PERIODO_UTILIZACAO"));
  Variavel(5, QStringLiteral("prazo"));          // differs from a column only in letter case: stays empty
  Variavel(6, QStringLiteral("SEM_COLUNA"));     // no column of that name: stays empty
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.MOVIMENTO_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (77, TRUNC(SYSDATE), 1)"));
  // Taken before the generation, so that workbooks lying in the folder from elsewhere are neither
  // counted nor removed.
  const QStringList antes = Arquivos();
  Edita(kContrato, [&](TF_Contrato_Detalhe& w) {
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja Realmente Gerar Parcela?"));
    EXPECT_TRUE(Clica(w.btnGeraParcela));
    // Principal owed 1000, 666.67 and 333.34 at 1% a month.
    EXPECT_DOUBLE_EQ(w.cxGridDBBTV->FooterValue(3), 20.0);
  });
  // With an index of 1 and 100 percent of it over one month the factor is 0.01. The balances 1000,
  // 666.67 and 333.34 give 10.00, 6.6667 and 3.3334, rounded by the formula to 10.00, 6.67 and
  // 3.33, together 20.00.
  EXPECT_EQ(Coluna("VALOR_JUROS"), (std::vector<double>{10.00, 6.67, 3.33}));
  // The title payable carries the interest.
  EXPECT_DOUBLE_EQ(one(QStringLiteral("SELECT SUM(T.VALOR_JUROS) FROM KOLVA_FIN.TITULO_PAGAR T, KOLVA_FIN.CONTRATO_PARCELAS P "
                                      "WHERE T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR AND P.ID_CONTRATO = 60"))
                       .toFloat(),
                   20.0);

  // One workbook per instalment, new files in the private temporary folder.
  QStringList novos;
  for (const QString& f : Arquivos())
    if (!antes.contains(f)) novos << f;
  ASSERT_EQ(novos.size(), 3) << novos.join(u',').toStdString();
  QString segundo;
  for (const QString& f : novos)
    if (f.startsWith(QStringLiteral("calculos_juros_cg2"))) segundo = PastaTemporariaPrivada() + f;
  ASSERT_FALSE(segundo.isEmpty());
  // The workbook is handed over as an open file because openpyxl rejects a path that ends in .xls.
  // The two ways of reading the defined names serve older and newer openpyxl releases. The second
  // load, with data_only, gives the result stored in the cell in place of the formula.
  const QString script = QStringLiteral(
      "import openpyxl,sys\n"
      "wb=openpyxl.load_workbook(open(sys.argv[1],'rb'))\n"
      "ws=wb.worksheets[0]\n"
      "for r in range(1,8): print(ws.cell(r,1).value, '|', ws.cell(r,2).value)\n"
      "print(ws['A2'].font.color.rgb)\n"
      "dn=wb.defined_names\n"
      "names=dn if hasattr(dn,'items') else {d.name:d for d in dn.definedName}\n"
      "print(names['SALDO_PRINCIPAL'].attr_text)\n"
      "print(openpyxl.load_workbook(open(sys.argv[1],'rb'),data_only=True).worksheets[0]['B1'].value)\n");
  QProcess py;
  py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, segundo});
  ASSERT_TRUE(py.waitForFinished(30000));
  ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
  const QStringList l = QString::fromUtf8(py.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  // Seven rows plus three single values make ten lines. This holds only while no cell contains a
  // line break.
  ASSERT_EQ(l.size(), 10) << l.join(u'\n').toStdString();
  // The line break inside kFormula appears as a space in the workbook.
  EXPECT_EQ(l[0], QStringLiteral("RESULTADO_FORMULA: | =ROUND(SALDO_PRINCIPAL*(POWER(1+VALOR_CDI/100*PERCENTUAL_CDI/100, "
                                 "PERIODO_UTILIZACAO)-1),2)"));
  EXPECT_EQ(l[1], QStringLiteral("SALDO_PRINCIPAL: | 666.67"));
  EXPECT_EQ(l[2], QStringLiteral("VALOR_CDI: | 1"));
  EXPECT_EQ(l[3], QStringLiteral("PERCENTUAL_CDI: | 100"));
  EXPECT_EQ(l[4], QStringLiteral("PERIODO_UTILIZACAO: | 1"));
  EXPECT_EQ(l[5], QStringLiteral("prazo: | None"));
  EXPECT_EQ(l[6], QStringLiteral("SEM_COLUNA: | None"));
  EXPECT_EQ(l[7], QStringLiteral("FF0000FF"));
  // The variable's name is defined on its value cell, so the formula in B1 can refer to it by
  // name.
  EXPECT_EQ(l[8], QStringLiteral("Sheet1!$B$2"));
  EXPECT_EQ(l[9], QStringLiteral("6.67"));
  // Each instalment's workbook holds its own values and result, none of another instalment's.
  QStringList todos;
  // The names are listed by instalment number, and the script prints one line for each argument in
  // turn, so the lines below follow the instalments.
  for (int k = 1; k <= 3; ++k) todos << PastaTemporariaPrivada() + QStringLiteral("calculos_juros_cg%1.xls").arg(k);
  QProcess py2;
  py2.start(QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral("-c"),
                        QStringLiteral("import openpyxl,sys\n"
                                       "for f in sys.argv[1:]:\n"
                                       " ws=openpyxl.load_workbook(open(f,'rb'),data_only=True).worksheets[0]\n"
                                       " print(ws['B2'].value, ws['B1'].value)\n")} +
                todos);
  ASSERT_TRUE(py2.waitForFinished(30000));
  ASSERT_EQ(py2.exitCode(), 0) << py2.readAllStandardError().toStdString();
  EXPECT_EQ(QString::fromUtf8(py2.readAllStandardOutput()), QStringLiteral("1000 10\n666.67 6.67\n333.34 3.33\n"));

  // A second generation writes its workbooks anew under the same names: no copies pile up.
  Edita(kContrato, [&](TF_Contrato_Detalhe& w) {
    // The old schedule has to go first, because a generation over stored instalments is refused.
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja Realmente Excluir Parcelas?"));
    EXPECT_TRUE(Clica(w.btnExcluirParcelas));
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja Realmente Gerar Parcela?"));
    EXPECT_TRUE(Clica(w.btnGeraParcela));
  });
  QStringList depois;
  for (const QString& f : Arquivos())
    if (!antes.contains(f)) depois << f;
  EXPECT_EQ(depois, novos);
  for (const QString& f : novos) QFile::remove(PastaTemporariaPrivada() + f);
}

// Index 77 has no value for today in this test. One answer is queued for three instalments, so the
// warning must not be repeated, and the generation still goes through with interest 0.
TEST_F(Capital, MissingIndexMovementWarnsOnceAndGivesNoInterest) {
  Produto(201, QStringLiteral("01/01/2024"), QStringLiteral("1"), kFormula);
  Atribui(201);
  Variavel(1, QStringLiteral("SALDO_PRINCIPAL"));
  const QStringList antes = Arquivos();
  Edita(kContrato, [&](TF_Contrato_Detalhe& w) {
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja Realmente Gerar Parcela?"));
    ui.AnswerBox(ui::mrOk, QStringLiteral("É Necessário informar a movimentação do indice na data (") +
                               rtl::DateToStr(hoje) + QStringLiteral(")"));
    EXPECT_TRUE(Clica(w.btnGeraParcela));   // a second warning would be an unexpected box
  });
  EXPECT_EQ(Coluna("VALOR_JUROS"), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(Arquivos(), antes);   // nothing evaluated, no workbook written
}

TEST_F(Capital, UnreadableFormulaSaysSoAndGivesNoInterest) {
  Produto(201, QStringLiteral("01/01/2024"), QStringLiteral("1"), QStringLiteral("=SALDO_PRINCIPAL*(1+"));
  Atribui(201);
  Variavel(1, QStringLiteral("SALDO_PRINCIPAL"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.MOVIMENTO_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (77, TRUNC(SYSDATE), 1)"));
  Edita(kContrato, [&](TF_Contrato_Detalhe& w) {
    // A single instalment means a single calculation and so a single message box to answer.
    w.edtPrazo->SetText(QStringLiteral("1"));
    w.edtPrazo->DoExit();
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja Realmente Gerar Parcela?"));
    // The formula has 20 characters, so position 21 is the place just behind its end, where an
    // operand is still expected.
    ui.AnswerBox(ui::mrOk, QStringLiteral("Falha ao Calcular os Juros -> Fórmula ilegível: Fim inesperado da fórmula (posição 21)"));
    EXPECT_TRUE(Clica(w.btnGeraParcela));
  });
  EXPECT_EQ(Coluna("VALOR_JUROS"), (std::vector<double>{0}));
  for (const QString& f : Arquivos()) QFile::remove(PastaTemporariaPrivada() + f);
}

// The formula itself can be read; the flag N alone makes the window refuse. There is no
// confirmation to answer, since the check comes before the question.
TEST_F(Capital, InvalidFormulaFlagRefusesTheGeneration) {
  Produto(201, QStringLiteral("01/01/2024"), QStringLiteral("1"), kFormula, QStringLiteral("N"));
  Atribui(201);
  Edita(kContrato, [&](TF_Contrato_Detalhe& w) {
    ui.AnswerBox(ui::mrOk, QStringLiteral("Fórmula 201 - JUROS CDI está com erros."));
    EXPECT_FALSE(Clica(w.btnGeraParcela));
  });
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO_PARCELAS WHERE ID_CONTRATO = 60")).toInt(), 0);
}

}  // namespace
// The working-capital tab at the window's own size: every column of the schedule and every total in
// sight without a scroll bar, and whole rows of instalments, also once the clerk enlarges the window.
TEST_F(Capital, TheTabShowsTheScheduleAndItsTotalsWhole) {
  Produto(201, QStringLiteral("01/01/2024"), QStringLiteral("1"));
  Atribui(201);
  Edita(kContrato, [&](TF_Contrato_Detalhe& w) {
    F("VALOR").SetAsFloat(50000);
    w.edtPrazo->SetText(QStringLiteral("12"));
    w.edtPrazo->DoExit();
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja Realmente Gerar Parcela?"));
    ASSERT_TRUE(Clica(w.btnGeraParcela));
    // A widget on a hidden page reports itself as not visible, so without this the scroll bar
    // checks would pass whatever the layout.
    w.pgCtrl->SetActivePage(w.tab_capitalGiro);
    ui::TDBGrid& grade = *w.cxGridDBBTV;
    int linhas = 0;
    for (int maior : {0, 120}) {
      SCOPED_TRACE(maior);
      w.resize(w.width(), w.height() + maior);
      // A resize is worked off through posted events, which can post further ones, so the queue is
      // emptied several times before anything is measured.
      for (int i = 0; i < 3; ++i) QApplication::processEvents();
      EXPECT_FALSE(w.tab_capitalGiro->ScrollArea()->horizontalScrollBar()->isVisible());
      EXPECT_FALSE(w.tab_capitalGiro->ScrollArea()->verticalScrollBar()->isVisible());
      EXPECT_FALSE(grade.horizontalScrollBar()->isVisible());
      const int altura = grade.verticalHeader()->defaultSectionSize();
      // No remainder means that the last row in sight is not cut off.
      EXPECT_EQ(grade.viewport()->height() % altura, 0) << grade.viewport()->height() << " / " << altura;
      // In the first pass at least one whole row must show. In the second, 120 pixels taller,
      // there must be more rows than before, so the added height goes to the grid.
      EXPECT_GT(grade.viewport()->height() / altura, linhas);
      linhas = grade.viewport()->height() / altura;
      for (ui::TDBText* t : {w.lblValorFace, w.lblTotalValorPendente, w.lblTotalValorPendenteGeral}) {
        EXPECT_EQ(t->text(), QStringLiteral("50.000,00"));
        // The text must fit the label's width, since a label that is too narrow would cut off
        // digits.
        EXPECT_GE(t->width(), t->fontMetrics().horizontalAdvance(t->text()));
      }
    }
    // Holds the count of the second pass, so the eight rows are asked of the enlarged window.
    EXPECT_GE(linhas, 8);
  });
}
