// The ERP database's side of titles payable, contracts, materials and cost objects: the server
// routines on tables of inputs and outputs, the statements of the windows on the schema, the
// instalments' titles and the demo data.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <cmath>

#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "tests/erpdb/fixture.h"

namespace {

using rtl::Variant;
using P = db::BoundParam;

// Names go in without the colon that marks them in the SQL: bind("F", ...) fills :F.
P bind(const char* name, const Variant& v) { return P{QString::fromLatin1(name), v}; }
// Takes the date day first, as the SQL literals here write it, and turns it round for EncodeDate:
// day(10, 4, 2026) is 10 April 2026.
Variant day(int d, int m, int y) { return Variant::fromDateTime(rtl::EncodeDate(y, m, d)); }

// Fixture for the tests of the server routines. A test inserts its own rows with run, then reads
// the routines' answers through one or confere. Tests reuse the same keys (title 10, supplier 7),
// so each counts on starting without the rows of the others.
class Pagar : public ErpSchemaTest {
 public:
  // Inserts a title of company 1 together with the rows it refers to. `extra` and `extraValues`
  // are pasted into the SQL straight after VALOR and :V, so both must begin with a comma and list
  // the same number of items in the same order: ", ABATIMENTO" with ", 50" gives "VALOR,
  // ABATIMENTO" and ":V, 50".
  void titulo(int key, const char* numero, int fornecedor, double valor, const char* extra = "", const char* extraValues = "") {
    // the title's supplier (and a client the extra columns name) exist
    run("INSERT INTO KOLVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL) SELECT :F, 'FORNECEDOR' FROM DUAL "
        "WHERE NOT EXISTS (SELECT 1 FROM KOLVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :F)",
        {bind("F", Variant(fornecedor))});
    // Client 8 is the one client provided here. A title that names another one through `extra`
    // needs a test that inserts that client first.
    run("INSERT INTO KOLVA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) SELECT 8, 'CLIENTE' FROM DUAL "
        "WHERE NOT EXISTS (SELECT 1 FROM KOLVA_FIN.CLIENTE WHERE CODIGO_CLIENTE = 8)");
    // The two-argument arg fills %1 and %2 in one pass, so a percent sign inside the pasted text
    // is not taken for a marker. The fixed columns stay bound parameters.
    run(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO, VALOR%1) "
                       "VALUES (:K, 1, :F, :N, :V%2)")
            .arg(QString::fromLatin1(extra), QString::fromLatin1(extraValues)),
        {bind("K", Variant(key)), bind("F", Variant(fornecedor)), bind("N", Variant(numero)), bind("V", Variant(valor))});
  }
};

// One expected result of an SQL expression. The type of `esperado` also selects the comparison in
// confere: null, exact text, or number within a tolerance.
struct Caso {
  const char* expr;
  Variant esperado;   // null: the routine returns null
};

// Evaluates each expression as a one-row query on DUAL and compares it with its expected value.
// The EXPECT checks let the remaining cases run after a mismatch. An unexpected null in a numeric
// case leaves this function, skipping the later cases, while the calling test goes on.
void confere(Pagar& t, const std::vector<Caso>& casos) {
  for (const Caso& c : casos) {
    const Variant v = t.one(QStringLiteral("SELECT %1 FROM DUAL").arg(QString::fromLatin1(c.expr)));
    // Nullness is decided before the type, because a null expectation has neither text nor number
    // to compare with.
    if (c.esperado.isNull()) {
      EXPECT_TRUE(v.isNull()) << c.expr << " gave " << v.toString().toStdString();
    } else if (c.esperado.type() == Variant::Type::String) {
      // Text must match exactly, including separators and order. Dates are tested this way too,
      // after a TO_CHAR in the expression.
      EXPECT_EQ(v.toString(), c.esperado.toString()) << c.expr;
    } else {
      // Many cases expect 0.0 where a routine has nothing to sum. Checking for null first keeps a
      // null from passing as that zero, whatever toFloat makes of it.
      ASSERT_FALSE(v.isNull()) << c.expr;
      // Integer and floating expectations both end up here, so Variant(1) and Variant(1.0) are
      // compared alike. The tolerance absorbs the binary rounding of rates such as 5.10.
      EXPECT_NEAR(v.toFloat(), c.esperado.toFloat(), 1e-9) << c.expr;
    }
  }
}

TEST_F(Pagar, ExchangeRateIsTheLatestMovementOnOrBeforeTheDay) {
  run("INSERT INTO KOLVA_FIN.MOVIMENTO_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (2, TO_DATE('01/03/2026','DD/MM/YYYY'), 5.10)");
  run("INSERT INTO KOLVA_FIN.MOVIMENTO_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (2, TO_DATE('05/03/2026','DD/MM/YYYY'), 5.25)");
  // Index 1 and a null index give 1 although no movement is inserted for them. Index 3, which has
  // none either, gives null instead, so a missing rate stays distinguishable from parity. The
  // cases with a time show that an hour within the day does not change the rate: 04/03 at 15:30
  // still gives 5.10.
  confere(*this, {
                     {"KOLVA_FIN.VALOR_INDICE(1, TO_DATE('03/03/2026','DD/MM/YYYY'))", Variant(1.0)},   // national currency
                     {"KOLVA_FIN.VALOR_INDICE(NULL, TO_DATE('03/03/2026','DD/MM/YYYY'))", Variant(1.0)},
                     {"KOLVA_FIN.VALOR_INDICE(2, TO_DATE('28/02/2026','DD/MM/YYYY'))", Variant()},     // before any rate
                     {"KOLVA_FIN.VALOR_INDICE(2, TO_DATE('01/03/2026','DD/MM/YYYY'))", Variant(5.10)},
                     {"KOLVA_FIN.VALOR_INDICE(2, TO_DATE('04/03/2026 15:30','DD/MM/YYYY HH24:MI'))", Variant(5.10)},
                     {"KOLVA_FIN.VALOR_INDICE(2, TO_DATE('05/03/2026 23:59','DD/MM/YYYY HH24:MI'))", Variant(5.25)},
                     {"KOLVA_FIN.VALOR_INDICE(2, TO_DATE('31/12/2026','DD/MM/YYYY'))", Variant(5.25)},
                     {"KOLVA_FIN.VALOR_INDICE(3, TO_DATE('05/03/2026','DD/MM/YYYY'))", Variant()},     // no rate at all
                 });
  // Called by its parameter names, as the adapter maps them.
  EXPECT_NEAR(one("SELECT KOLVA_FIN.VALOR_INDICE(p_data => TO_DATE('02/03/2026','DD/MM/YYYY'), p_codigo_indice => 2) FROM DUAL").toFloat(),
              5.10, 1e-9);
}

// Follows one title in dollars through partial payments, an invoice payment and a reversal, asking
// for the settled value as of successive days: 0, 500, 700, 800 and then 750. Titles 11 and 12
// cover the unpaid title and the rebate.
TEST_F(Pagar, SettledValuesPaymentDayAndPaidAmount) {
  // A title of US$ 1,000.00: R$ 2,550.00 paid at 5.10 on 01/03 (US$ 500), US$ 200 at 5.25 on 05/03,
  // an invoice payment of US$ 100 on 06/03 and a reversal of US$ 50 on 07/03.
  titulo(10, "NF-2", 7, 1000, ", CODIGO_INDICE, VALOR_PAGO", ", 2, 750");
  // Paid in currency 1 on a title of index 2, so it counts as 2550 / 5.10 = 500 of the title's
  // currency. It carries the time 10:00, yet the case for 01/03 at midnight must already include
  // it: a base date covers its whole day.
  run("INSERT INTO KOLVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, DATA_PAGAMENTO, VALOR_LIQUIDO, MOEDA_PAGAMENTO, VALOR_COTACAO) "
      "VALUES (1, 10, TO_DATE('01/03/2026 10:00','DD/MM/YYYY HH24:MI'), 2550, 1, 5.10)");
  // Already in the title's currency, so it adds 200 as it stands and brings the total to 700. The
  // quotation matters when the sum is asked for in currency 1, where it counts as 200 x 5.25 =
  // 1050.
  run("INSERT INTO KOLVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, DATA_PAGAMENTO, VALOR_LIQUIDO, MOEDA_PAGAMENTO, VALOR_COTACAO) "
      "VALUES (2, 10, TO_DATE('05/03/2026','DD/MM/YYYY'), 200, 2, 5.25)");
  // This row has no currency or quotation of its own; its 100 is taken in the title's currency,
  // 700 becoming 800.
  run("INSERT INTO KOLVA_FIN.PAGAMENTO_FATURA (SEQUENCIAL_PAGAMENTO_FATURA, SEQUENCIAL_TITULO_PAGAR, DATA, VALOR_LIQUIDO) "
      "VALUES (1, 10, TO_DATE('06/03/2026','DD/MM/YYYY'), 100)");
  // A reversal is split in two: this row holds the date and the next one the title and amount,
  // tied by the id. Both are needed for the 50 to come off from 07/03 on.
  run("INSERT INTO KOLVA_FIN.ESTORNO_PAGAMENTO (ID_ESTORNO_PAGAMENTO, DATA_ESTORNO) VALUES (1, TO_DATE('07/03/2026','DD/MM/YYYY'))");
  run("INSERT INTO KOLVA_FIN.ESTORNO_PAGAMENTO_TITULO (ID_ESTORNO_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, VALOR_LIQUIDO) VALUES (1, 10, 50)");
  // Without payments the settled and paid amounts are 0, while the payment date is null.
  titulo(11, "NF-1", 7, 300);
  // The rebate lowers the open value without any payment: 300 - 50 = 250, with or without a base
  // date.
  titulo(12, "NF-3", 7, 300, ", ABATIMENTO", ", 50");
  // The latest payment day is 06/03: the invoice payment counts, the reversal of 07/03 does not.
  // The open value at a day subtracts what was settled by then, 1000 - 700 = 300 at 05/03. In
  // currency 1 the settled value is 2550 + 1050 = 3600.
  confere(*this, {
                     {"KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(10, TO_DATE('28/02/2026','DD/MM/YYYY'))", Variant(0.0)},
                     {"KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(10, TO_DATE('01/03/2026','DD/MM/YYYY'))", Variant(500.0)},
                     {"KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(10, TO_DATE('05/03/2026','DD/MM/YYYY'))", Variant(700.0)},
                     {"KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(10, TO_DATE('06/03/2026','DD/MM/YYYY'))", Variant(800.0)},
                     {"KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(10, TO_DATE('07/03/2026','DD/MM/YYYY'))", Variant(750.0)},
                     {"KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(10, TO_DATE('07/03/2026','DD/MM/YYYY'), 2)", Variant(750.0)},
                     // In reais: 2,550.00 + 200 x 5.25; the invoice payment and the reversal are in dollars.
                     {"KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(10, TO_DATE('07/03/2026','DD/MM/YYYY'), 1)", Variant(3600.0)},
                     {"KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(11, TO_DATE('07/03/2026','DD/MM/YYYY'))", Variant(0.0)},
                     {"KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(99, TO_DATE('07/03/2026','DD/MM/YYYY'))", Variant(0.0)},
                     {"TO_CHAR(KOLVA_FIN.PKG_TITULO_PAGAR.DATA_PAGAMENTO(10), 'DD/MM/YYYY HH24:MI')", Variant("06/03/2026 00:00")},
                     {"KOLVA_FIN.PKG_TITULO_PAGAR.DATA_PAGAMENTO(11)", Variant()},
                     {"KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_PAGO(10)", Variant(750.0)},
                     {"KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_PAGO(11)", Variant(0.0)},
                     {"KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_PAGO(99)", Variant(0.0)},
                     // Open: less the rebate and what was paid (by the base date when one is given).
                     {"KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(10)", Variant(250.0)},
                     {"KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(10, TO_DATE('28/02/2026','DD/MM/YYYY'))", Variant(1000.0)},
                     {"KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(10, TO_DATE('05/03/2026','DD/MM/YYYY'))", Variant(300.0)},
                     {"KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(10, TO_DATE('07/03/2026','DD/MM/YYYY'))", Variant(250.0)},
                     {"KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(10, TO_DATE('06/03/2026','DD/MM/YYYY'))", Variant(200.0)},
                     {"KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(12)", Variant(250.0)},
                     {"KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(12, TO_DATE('07/03/2026','DD/MM/YYYY'))", Variant(250.0)},
                 });
  // The schedule's settled date: the settlement date, else the latest payment.
  EXPECT_EQ(one("SELECT TO_CHAR(NVL(TP.DATA_BAIXA, KOLVA_FIN.PKG_TITULO_PAGAR.DATA_PAGAMENTO(TP.SEQUENCIAL_TITULO_PAGAR)), 'DD/MM/YYYY') "
                "FROM KOLVA_FIN.TITULO_PAGAR TP WHERE TP.SEQUENCIAL_TITULO_PAGAR = 10")
                .toString(),
            QStringLiteral("06/03/2026"));
}

// The due dates are set relative to the server's date, so the result does not depend on the day
// the test runs. The five-day margins also keep each title late or not yet due if midnight passes
// during the test.
TEST_F(Pagar, UpdatedValueAtTheServersDate) {
  // 300 with 12 of interest once late: late five days ago, due in five days, settled.
  run("INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, VALOR, VALOR_JUROS, DATA_VENCIMENTO, VALOR_PAGO) "
      "VALUES (1, 300, 12, TRUNC(SYSDATE) - 5, 0)");
  // Not yet due, so the 12 of interest stays out and the updated value is the plain 300.
  run("INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, VALOR, VALOR_JUROS, DATA_VENCIMENTO, VALOR_PAGO) "
      "VALUES (2, 300, 12, TRUNC(SYSDATE) + 5, 0)");
  // Past its due date but settled and paid in full: the updated value has to be 0, not the 12 of
  // interest left over.
  run("INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, VALOR, VALOR_JUROS, DATA_VENCIMENTO, DATA_BAIXA, VALOR_PAGO) "
      "VALUES (3, 300, 12, TRUNC(SYSDATE) - 5, TRUNC(SYSDATE) - 1, 300)");
  // Title 1 gives 300 + 12 = 312. A null key, as an editor without a title would pass, gives 0
  // rather than null.
  confere(*this, {
                     {"KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(1)", Variant(312.0)},
                     {"KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(2)", Variant(300.0)},
                     {"KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(3)", Variant(0.0)},
                     {"KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(NULL)", Variant(0.0)},
                 });
  // The editor's statement for its updated value.
  EXPECT_DOUBLE_EQ(one("select /* PRG #4044 */ KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_PAGAR, TRUNC(SYSDATE) )  valor_atualizado "
                       "from KOLVA_FIN.TITULO_PAGAR T where T.SEQUENCIAL_TITULO_PAGAR = :sequencial_titulo_pagar",
                       {bind("sequencial_titulo_pagar", Variant(1))})
                       .toFloat(),
                   312);
}

// The routines take their titles from the rows of CLAUSULA_IN with CHAVE 0 and keep those of the
// given supplier or client code. Titles 10 and 11 are inserted against the order of their numbers
// to show that the texts are sorted.
TEST_F(Pagar, ReceiptTextsOfTheSelectedTitlesOfASupplier) {
  // The issue dates come out in the order of the title numbers, not of the dates: 20/02 belongs to
  // NF-1 and 15/02 to NF-2, so the two texts line up item by item.
  titulo(10, "NF-2", 7, 100, ", DATA_EMISSAO", ", TO_DATE('15/02/2026','DD/MM/YYYY')");
  // The blanks around the remark are trimmed. Title 10 has no remark and must not leave an empty
  // item or a stray comma in the text.
  titulo(11, "NF-1", 7, 100, ", DATA_EMISSAO, OBSERVACAO", ", TO_DATE('20/02/2026','DD/MM/YYYY'), '  parcela 1 '");
  titulo(12, "NF-9", 7, 100);   // not selected
  // Its supplier is 7 like the others, but the client takes precedence: C-1 appears under code 8
  // and is absent from the text of code 7.
  titulo(13, "C-1", 7, 100, ", CODIGO_CLIENTE", ", 8");   // a client's title
  // Paid at 14:00, and found by the date 01/03 without a time. The date argument asks for payments
  // on that very day, not up to it: 02/03 finds nothing, although the title was paid the day
  // before.
  run("INSERT INTO KOLVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, DATA_PAGAMENTO, VALOR_LIQUIDO) "
      "VALUES (1, 10, TO_DATE('01/03/2026 14:00','DD/MM/YYYY HH24:MI'), 100)");
  for (int k : {10, 11, 13}) run("INSERT INTO KOLVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, :K)", {bind("K", Variant(k))});
  // Title 12 is listed under another CHAVE. It belongs to supplier 7 as well, so NF-9 would show
  // up in the first case if the routine ignored the key.
  run("INSERT INTO KOLVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 12)");
  confere(*this, {
                     {"KOLVA_FIN.PKG_TITULO_PAGAR.CONCATENA_NUMERO_TITULO(7, NULL)", Variant("NF-1, NF-2")},
                     {"KOLVA_FIN.PKG_TITULO_PAGAR.CONCATENA_NUMERO_TITULO(7, TO_DATE('01/03/2026','DD/MM/YYYY'))", Variant("NF-2")},
                     {"KOLVA_FIN.PKG_TITULO_PAGAR.CONCATENA_NUMERO_TITULO(7, TO_DATE('02/03/2026','DD/MM/YYYY'))", Variant()},
                     {"KOLVA_FIN.PKG_TITULO_PAGAR.CONCATENA_DATA_EMISSAO(7, NULL)", Variant("20/02/2026, 15/02/2026")},
                     {"KOLVA_FIN.PKG_TITULO_PAGAR.CONCATENA_OBS_TITULO_RECIBO(7, NULL)", Variant("parcela 1")},
                     {"KOLVA_FIN.PKG_TITULO_PAGAR.CONCATENA_NUMERO_TITULO(8, NULL)", Variant("C-1")},
                     {"KOLVA_FIN.PKG_TITULO_PAGAR.CONCATENA_NUMERO_TITULO(9, NULL)", Variant()},
                 });
}

TEST_F(Pagar, PermissionsAccountsAndSupplierSituation) {
  // The permission routine takes no user argument and answers for the session's user, so this has
  // to come before the calls.
  setUser(QStringLiteral("FINANCEIRO"), 7);
  // With the flag at 0 no user row is needed. The other two have it at 1 and depend on the rows
  // below: 2 names this user, in lower case, and 3 names somebody else.
  run("INSERT INTO KOLVA_FIN.OCORRENCIA_PAGAR (ID_OCORRENCIA_PAGAR, DESCRICAO, UTILIZA_PERMISSAO_USUARIO) VALUES (1, 'LIVRE', 0)");
  run("INSERT INTO KOLVA_FIN.OCORRENCIA_PAGAR (ID_OCORRENCIA_PAGAR, DESCRICAO, UTILIZA_PERMISSAO_USUARIO) VALUES (2, 'RESTRITA', 1)");
  run("INSERT INTO KOLVA_FIN.OCORRENCIA_PAGAR (ID_OCORRENCIA_PAGAR, DESCRICAO, UTILIZA_PERMISSAO_USUARIO) VALUES (3, 'DE OUTROS', 1)");
  run("INSERT INTO KOLVA_FIN.OCORRENCIA_PAGAR_USUARIO (ID_OCORRENCIA_PAGAR, USUARIO) VALUES (2, 'financeiro')");
  run("INSERT INTO KOLVA_FIN.OCORRENCIA_PAGAR_USUARIO (ID_OCORRENCIA_PAGAR, USUARIO) VALUES (3, 'COMPRAS')");

  // The branch's code goes in CODIGO_EMPRESA and its head's in CODIGO_EMPRESA_FILIAL: company 5 is
  // a branch of company 1. Company 2 has no such row, so it finds no account.
  run("INSERT INTO KOLVA_FIS.FILIAL (CODIGO_EMPRESA, CODIGO_EMPRESA_FILIAL) VALUES (5, 1)");
  run("INSERT INTO KOLVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA) VALUES (501, 1, '3.1.01')");
  run("INSERT INTO KOLVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA) VALUES (502, 1, '3.1.02')");
  // A row without a cost object is the general one for this EMPENHO. It answers when no object is
  // given and also for object 7, which has no row of its own.
  run("INSERT INTO KOLVA_GER.EMPENHO_CONTA (CODIGO_EMPENHO, CODIGO_EMPRESA, CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (10, 1, 501, NULL)");
  run("INSERT INTO KOLVA_GER.EMPENHO_CONTA (CODIGO_EMPENHO, CODIGO_EMPRESA, CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (10, 1, 502, 4)");

  // Suppliers 7 to 9 are all stored as 'A' so that differences among them can come only from the
  // blocking history. Supplier 10 has no history and keeps its stored 'I'.
  run("INSERT INTO KOLVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, SITUACAO) VALUES (7, 'LIVRE', 'A')");
  run("INSERT INTO KOLVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, SITUACAO) VALUES (8, 'BLOQUEADO', 'A')");
  run("INSERT INTO KOLVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, SITUACAO) VALUES (9, 'LIBERADO', 'A')");
  run("INSERT INTO KOLVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, SITUACAO) VALUES (10, 'INATIVO', 'I')");
  const char* historico =
      "INSERT INTO KOLVA_MAT.HISTORICO_BLOQUEIO_FORNECEDOR (SEQUENCIAL_HISTORICO_BLOQUEIO, CODIGO_FORNECEDOR, DATA, TIPO) "
      "VALUES (:S, :F, TO_DATE(:D, 'DD/MM/YYYY'), :T)";
  // Suppliers 8 and 9 get the same two kinds of event in opposite order. The last one decides: 8
  // ends on B and is blocked, 9 ends on L and is back to 'A', although it was blocked once.
  run(historico, {bind("S", Variant(1)), bind("F", Variant(8)), bind("D", Variant("01/02/2026")), bind("T", Variant("L"))});
  run(historico, {bind("S", Variant(2)), bind("F", Variant(8)), bind("D", Variant("10/02/2026")), bind("T", Variant("B"))});
  run(historico, {bind("S", Variant(3)), bind("F", Variant(9)), bind("D", Variant("01/02/2026")), bind("T", Variant("B"))});
  run(historico, {bind("S", Variant(4)), bind("F", Variant(9)), bind("D", Variant("10/02/2026")), bind("T", Variant("L"))});

  confere(*this, {
                     {"KOLVA_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(1)", Variant(1)},
                     {"KOLVA_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(2)", Variant(1)},   // the user is named (any letter case)
                     {"KOLVA_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(3)", Variant(0)},
                     {"KOLVA_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(99)", Variant(0)},
                     {"KOLVA_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(NULL)", Variant(0)},
                     {"KOLVA_FIN.PROCURA_CONTA_EMPENHO(10, 1, NULL)", Variant("3.1.01")},
                     {"KOLVA_FIN.PROCURA_CONTA_EMPENHO(10, 1, 4)", Variant("3.1.02")},    // the cost object's own row first
                     {"KOLVA_FIN.PROCURA_CONTA_EMPENHO(10, 1, 7)", Variant("3.1.01")},
                     {"KOLVA_FIN.PROCURA_CONTA_EMPENHO(10, 5, 4)", Variant("3.1.02")},    // a branch takes its head's
                     {"KOLVA_FIN.PROCURA_CONTA_EMPENHO(10, 2, NULL)", Variant()},
                     {"KOLVA_FIN.PROCURA_CONTA_EMPENHO(11, 1, NULL)", Variant()},
                     {"KOLVA_MAT.SITUACAO_FORNECEDOR(7)", Variant("A")},
                     {"KOLVA_MAT.SITUACAO_FORNECEDOR(8)", Variant("B")},
                     {"KOLVA_MAT.SITUACAO_FORNECEDOR(9)", Variant("A")},
                     {"KOLVA_MAT.SITUACAO_FORNECEDOR(10)", Variant("I")},
                     {"KOLVA_MAT.SITUACAO_FORNECEDOR(99)", Variant()},
                 });
  // The editor's supplier statement reads it.
  const auto rs = run("SELECT /*PRG #4044*/ codigo_fornecedor, razao_social, cgc, "
                      "       KOLVA_MAT.SITUACAO_FORNECEDOR(codigo_fornecedor) situacao, tipo_pessoa, id_entidade "
                      "  FROM kolva_mat.fornecedor "
                      " WHERE codigo_fornecedor = :codigo_fornecedor and situacao = 'A' ",
                      {bind("codigo_fornecedor", Variant(8))});
  // The row is found because the condition situacao = 'A' reads the table's column, where supplier
  // 8 is 'A', and not the computed column of the same name, which is 'B'.
  ASSERT_EQ(rs.rows.size(), 1u);
  EXPECT_EQ(rs.rows[0][3].toString(), QStringLiteral("B"));
}

// Two routines fill the same cost lines of title 15, one after the other. Each must replace what
// is there, so the starting line and then the lines of the first routine have to disappear.
TEST_F(Pagar, CostLinesFromTheInvoiceAndFromAnApportionmentTable) {
  titulo(15, "NF-15", 7, 333.33);
  run("INSERT INTO KOLVA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, VALOR) VALUES (1, 15, 99, 333.33)");
  run("INSERT INTO KOLVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR) VALUES (3000, 1, 7)");
  run("INSERT INTO KOLVA_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR) VALUES (1, 3000, 10, 4, 600)");
  run("INSERT INTO KOLVA_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR) VALUES (2, 3000, 11, NULL, 400)");
  // Writes the title's lines as one text, "empenho/object/value/origin" separated by blanks, with
  // 0 for no object and - for no origin. It queries again on each call. The order by id makes the
  // sequence in which the lines were generated part of the comparison.
  auto linhas = [&] {
    QStringList l;
    for (const auto& r : run("SELECT CODIGO_EMPENHO, NVL(CODIGO_OBJETO_CUSTO, 0), TO_CHAR(VALOR, 'FM990.00'), NVL(ORIGEM, '-') "
                             "FROM KOLVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 15 ORDER BY ID_CUSTO_TITULO_PAGAR")
                             .rows)
      l << QStringLiteral("%1/%2/%3/%4").arg(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString());
    return l.join(QLatin1Char(' '));
  };
  // The editor's block: the invoice's lines replace the title's, in proportion (600 and 400 of 1000).
  run("BEGIN \n  KOLVA_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_TITULO_PAGAR(:SEQUENCIAL_NOTA_ENTRADA,:SEQUENCIAL_TITULO_PAGAR,:DATA_VENCIMENTO); \n"
      "  COMMIT; \nEND; ",
      {bind("SEQUENCIAL_NOTA_ENTRADA", Variant(3000)), bind("SEQUENCIAL_TITULO_PAGAR", Variant(15)), bind("DATA_VENCIMENTO", day(10, 4, 2026))});
  // 600/1000 of 333.33 is 199.998, rounded to 200.00, and 400/1000 is 133.332, rounded to 133.33.
  // Together they make up the title's 333.33 again.
  EXPECT_EQ(linhas(), QStringLiteral("10/4/200.00/M 11/0/133.33/M"));

  run("INSERT INTO KOLVA_GER.TABELA_RATEIO (ID_TABELA_RATEIO, DESCRICAO) VALUES (1, 'TRES PARTES')");
  run("INSERT INTO KOLVA_GER.TABELA_RATEIO (ID_TABELA_RATEIO, DESCRICAO) VALUES (2, 'VAZIA')");
  // The percentages add up to exactly 100: 33.3333 + 33.3333 + 33.3334.
  for (int i = 1; i <= 3; ++i)
    run("INSERT INTO KOLVA_GER.TABELA_RATEIO_ITEM (ID_TABELA_RATEIO_ITEM, ID_TABELA_RATEIO, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, PERCENTUAL) "
        "VALUES (:I, 1, 20 + :I, :I, :P)",
        {bind("I", Variant(i)), bind("P", Variant(i == 3 ? 33.3334 : 33.3333))});
  // The value changes after the first routine ran, so the second has to work from the title's
  // current value. 100 in three parts does not divide evenly into cents.
  run("UPDATE KOLVA_FIN.TITULO_PAGAR SET VALOR = 100 WHERE SEQUENCIAL_TITULO_PAGAR = 15");
  run("BEGIN KOLVA_GER.PKG_TABELA_RATEIO_ITEM.INCLUIR_CUSTO_TITULO_PAGAR(p_id_tabela_rateio => 1, p_sequencial_titulo_pagar => 15); COMMIT; END;");
  // Rounded alone, all three parts would be 33.33 and add up to 99.99. The missing cent goes to
  // the third line, which keeps the total at 100.00.
  EXPECT_EQ(linhas(), QStringLiteral("21/1/33.33/- 22/2/33.33/- 23/3/33.34/-"));
  // A table without items is refused and the title keeps its lines.
  EXPECT_THROW(run("BEGIN KOLVA_GER.PKG_TABELA_RATEIO_ITEM.INCLUIR_CUSTO_TITULO_PAGAR(2, 15); COMMIT; END;"), rtl::EDatabaseError);
  // Read again after the refusal: the error leaves the block before its COMMIT, and the earlier
  // lines must all still be there.
  EXPECT_EQ(linhas(), QStringLiteral("21/1/33.33/- 22/2/33.33/- 23/3/33.34/-"));

  // The order numbers run against the keys, so "OC-1, OC-2" shows sorting by number.
  run("INSERT INTO KOLVA_MAT.ORDEM_COMPRA (SEQUENCIAL_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA) VALUES (1, 'OC-2')");
  run("INSERT INTO KOLVA_MAT.ORDEM_COMPRA (SEQUENCIAL_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA) VALUES (2, 'OC-1')");
  run("INSERT INTO KOLVA_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_ORDEM_COMPRA, SEQUENCIAL_NOTA_ENTRADA) VALUES (1, 3000)");
  run("INSERT INTO KOLVA_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_ORDEM_COMPRA, SEQUENCIAL_NOTA_ENTRADA) VALUES (2, 3000)");
  confere(*this, {
                     {"KOLVA_MAT.PKG_ORDEM_COMPRA_ENTREGUE.CONCATENA_ORDEM_COMPRA(3000)", Variant("OC-1, OC-2")},
                     {"KOLVA_MAT.PKG_ORDEM_COMPRA_ENTREGUE.CONCATENA_ORDEM_COMPRA(3001)", Variant()},
                 });
}

}  // namespace

namespace {

// A list asks for several values of each title in one statement, and the packages keep what they
// read between those calls: the values must still follow what either connection writes (`ea` and
// `eb`, two connections on one ERP database without the demo data).
void valuesFollowTheWritesOfEitherConnection(db::Engine& ea, db::Engine& eb) {
  // These databases are opened without demo data, so the national currency has to be set here.
  // Statements outside startTransaction must reach the other connection at once: `eb` later
  // updates titles that `ea` inserts here.
  ea.execute("INSERT INTO KOLVA.CONFIG_KOLVA (ID_CONFIG, NOME_SISTEMA, MOEDA_NACIONAL) VALUES (1, 'Kolva', 1)", {});
  ea.execute("INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, VALOR) VALUES (1, 1000)", {});
  ea.execute("INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, VALOR) VALUES (2, 400)", {});
  ea.execute("INSERT INTO KOLVA_FIN.MOVIMENTO_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (2, TO_DATE('01/03/2026','DD/MM/YYYY'), 5.10)", {});
  // per title: open, open at 05/03, updated at 05/03, the dollar at 05/03
  auto lista = [&] {
    std::vector<std::vector<double>> out;
    // Calls four routines per title in one statement, with :D bound once and used three times. It
    // always reads through `ea`, so the writes of `eb` are seen from the other side.
    for (const auto& r : ea.execute("SELECT KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(T.SEQUENCIAL_TITULO_PAGAR), "
                                     "KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(T.SEQUENCIAL_TITULO_PAGAR, :D), "
                                     "KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_PAGAR, :D), "
                                     "KOLVA_FIN.VALOR_INDICE(2, :D) "
                                     "FROM KOLVA_FIN.TITULO_PAGAR T ORDER BY T.SEQUENCIAL_TITULO_PAGAR",
                                     {bind("D", day(5, 3, 2026))})
                             .rows) {
      std::vector<double> linha;
      for (const auto& v : r) linha.push_back(v.toFloat());
      out.push_back(linha);
    }
    return out;
  };
  using Linhas = std::vector<std::vector<double>>;
  // VALOR_PAGO was not filled in and counts as nothing paid. This first read also gives the
  // packages something to keep, without which the later comparisons could not show a stale value.
  EXPECT_EQ(lista(), (Linhas{{1000, 1000, 1000, 5.10}, {400, 400, 400, 5.10}}));
  // The other connection: 250 paid on title 1 (its field only), 100 paid on title 2 on 01/03, a
  // newer dollar rate.
  eb.execute("UPDATE KOLVA_FIN.TITULO_PAGAR SET VALOR_PAGO = 250 WHERE SEQUENCIAL_TITULO_PAGAR = 1", {});
  // The reverse of title 1: here there is a payment row, while the field VALOR_PAGO stays
  // untouched.
  eb.execute("INSERT INTO KOLVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, DATA_PAGAMENTO, VALOR_LIQUIDO) "
              "VALUES (1, 2, TO_DATE('01/03/2026','DD/MM/YYYY'), 100)", {});
  eb.execute("INSERT INTO KOLVA_FIN.MOVIMENTO_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (2, TO_DATE('02/03/2026','DD/MM/YYYY'), 5.20)", {});
  // The undated open value follows the field and the dated ones follow the payment rows. Title 1
  // is 750 undated but still 1000 at 05/03; title 2 stays 400 undated and becomes 300 at that day.
  EXPECT_EQ(lista(), (Linhas{{750, 1000, 1000, 5.20}, {400, 300, 300, 5.20}}));
  // This connection, inside its own transaction.
  ea.startTransaction();
  // Not committed, but the same connection must see it: 900 undated, and 900 - 100 = 800 at the
  // base date.
  ea.execute("UPDATE KOLVA_FIN.TITULO_PAGAR SET VALOR = 900 WHERE SEQUENCIAL_TITULO_PAGAR = 2", {});
  EXPECT_EQ(lista(), (Linhas{{750, 1000, 1000, 5.20}, {900, 800, 800, 5.20}}));
  ea.rollback();
  // What was read inside the transaction must not outlive the rollback, so title 2 returns to 400
  // and 300.
  EXPECT_EQ(lista(), (Linhas{{750, 1000, 1000, 5.20}, {400, 300, 300, 5.20}}));
  // A title receivable of 500: 120 received, written by the other connection between two reads.
  ea.execute("INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, VALOR, VALOR_RECEBIDO) VALUES (7, 500, 0)", {});
  const QString aberto = QStringLiteral("SELECT KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(7) FROM DUAL");
  // This read comes before the other connection's write on purpose: it gives the package a value
  // of 500 that would be wrong afterwards, when 500 - 120 = 380 is due.
  EXPECT_EQ(ea.execute(aberto, {}).rows.at(0).at(0).toFloat(), 500.0);
  eb.execute("UPDATE KOLVA_FIN.TITULO_RECEBER SET VALOR_RECEBIDO = 120 WHERE SEQUENCIAL_TITULO_RECEBER = 7", {});
  EXPECT_EQ(ea.execute(aberto, {}).rows.at(0).at(0).toFloat(), 380.0);
}

// Uses no fixture, because it needs two connections of its own on one database.
TEST(PagarDuasConexoes, ValuesFollowTheWritesOfEitherConnection) {
#ifdef KOLVA_TEST_ON_POSTGRESQL
  KOLVA_REQUIRE_POSTGRESQL();
  // Declared before `ea` and `eb`, so it is destroyed after them.
  kolvatest::PgTestDatabase copy(erptest::ServerErpDatabase<false>());
  auto ea = erpdb::OpenServer(copy.uri(), false), eb = erpdb::OpenServer(copy.uri(), false);
  valuesFollowTheWritesOfEitherConnection(*ea, *eb);
#else
  // The process id in the name keeps test processes running at the same time from sharing the
  // file.
  const QString file = QDir::temp().filePath(QStringLiteral("erpdb_pagar_%1.db").arg(QCoreApplication::applicationPid()));
  // A file left behind under the same name would bring back its rows and upset the inserts and the
  // list of titles.
  QFile::remove(file);
  sqlite3* a = erpdb::Open(file, false);
  sqlite3* b = erpdb::Open(file, false);
  {
    // The inner block ends the engines before the handles they were attached to are closed below.
    auto ea = db::AttachEngine(a), eb = db::AttachEngine(b);
    valuesFollowTheWritesOfEitherConnection(*ea, *eb);
  }
  erpdb::Close(b);
  erpdb::Close(a);
  // Both handles are closed by now; some platforms refuse to delete a file that is still open.
  QFile::remove(file);
#endif
}

}  // namespace
