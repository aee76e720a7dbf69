// The statements of the payables and contract windows on the ERP schema: species by their text
// code, the title's link to its entry invoice, the cost lines with their key, origin, observation
// and history, the instalment schedule with the titles the database gives it, the title's and the
// payment modality's full rows; and the demo database.
#include <gtest/gtest.h>

#include <QStringList>
#include <set>

#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "tests/erpdb/fixture.h"

namespace {

using rtl::Variant;
using P = db::BoundParam;

// This overload serves the column names cut out of the long lists in the last test; the next one
// serves names written as literals.
P bind(const QString& name, const Variant& v) { return P{name, v}; }
P bind(const char* name, const Variant& v) { return P{QString::fromLatin1(name), v}; }

// The tests use fixed keys such as 1, 2 and 3, and several of them count or read whole tables
// without a filter. Each one therefore relies on starting with those tables empty; a row left by
// another test would change its counts or clash with its keys.
class Esquema : public ErpSchemaTest {
 protected:
  // The code also serves as the description: the placeholder :C stands twice in the statement and
  // is bound once. Columns not named here keep what the database gives them, which the first test
  // relies on for the cost distribution flag.
  void especie(int seq, const char* codigo) {
    run("INSERT INTO KOLVA_FIN.ESPECIE_TITULO (SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE, DESCRICAO) VALUES (:S, :C, :C)",
        {bind("S", Variant(seq)), bind("C", Variant(codigo))});
  }
};

// The contract window's preferred species of a new title payable: "DUP", else "TIT", else another.
TEST_F(Esquema, PreferredSpeciesByItsTextCode) {
  // The preference lies in the order of the branches, since rownum = 1 keeps the first row that
  // comes out. UNION ALL matters here: a plain UNION removes duplicates and may reorder the rows
  // to do so. The last branch excludes both preferred codes, so it is reached only when neither
  // exists.
  const QString sql = QStringLiteral(
      "select /*PRG#3558*/ codigo_especie from (\n"
      "select codigo_especie from kolva_fin.especie_titulo\n"
      "where codigo_especie = 'DUP' \n"
      "union all  \n"
      "select codigo_especie from kolva_fin.especie_titulo\n"
      "where codigo_especie = 'TIT' \n"
      "union all  \n"
      "select codigo_especie from kolva_fin.especie_titulo\n"
      "where codigo_especie not in ('DUP','TIT') \n"
      ")\n"
      "where rownum = 1");
  // The species go in from least to most preferred, so each insert has to change the answer: NPR
  // alone, then TIT, then DUP. A query that simply returned the oldest row would fail at the
  // second step.
  especie(1, "NPR");
  EXPECT_EQ(one(sql).toString(), QStringLiteral("NPR"));
  especie(2, "TIT");
  EXPECT_EQ(one(sql).toString(), QStringLiteral("TIT"));
  especie(3, "DUP");
  EXPECT_EQ(one(sql).toString(), QStringLiteral("DUP"));
  // The title keeps the species' key, looked up by the code; the list shows the code and keeps only
  // the species allowed to the user.
  EXPECT_EQ(one("SELECT SEQUENCIAL_ESPECIE_TITULO FROM KOLVA_FIN.ESPECIE_TITULO WHERE CODIGO_ESPECIE = :CODIGO_ESPECIE",
                {bind("CODIGO_ESPECIE", Variant("TIT"))})
                .toInt(),
            2);
  // Title A gets species 3 (DUP) and title B species 2 (TIT), so the list query below has one
  // title to keep and one to drop.
  run("INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, NUMERO_TITULO, SEQUENCIAL_ESPECIE_TITULO, VALOR) VALUES (1, 'A', 3, 10)");
  run("INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, NUMERO_TITULO, SEQUENCIAL_ESPECIE_TITULO, VALOR) VALUES (2, 'B', 2, 10)");
  // ID_ESPECIE_TITULO holds the species' key, not its code: the 3 is the SEQUENCIAL_ESPECIE_TITULO
  // of DUP.
  run("INSERT INTO KOLVA_FIN.ESPECIE_TITULO_USUARIO (ID_ESPECIE_TITULO, USUARIO) VALUES (3, 'FINANCEIRO')");
  // The user's permission is tested with EXISTS rather than a join, so a title cannot be repeated
  // however many permission rows match. Title B fails both conditions: species 2 has no row for
  // this user, and its code is not the one asked for.
  const auto rs = run("SELECT T.NUMERO_TITULO, E.CODIGO_ESPECIE, E.DESCRICAO DESCRICAO_ESPECIE_TITULO, E.OBRIGATORIO_RATEIO_CUSTO_PAGAR "
                      "FROM KOLVA_FIN.TITULO_PAGAR T, KOLVA_FIN.ESPECIE_TITULO E "
                      "WHERE E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO "
                      "AND EXISTS (SELECT 1 FROM KOLVA_FIN.ESPECIE_TITULO_USUARIO U WHERE U.ID_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO "
                      "AND U.USUARIO = :USUARIO) AND E.CODIGO_ESPECIE = :CODIGO_ESPECIE",
                      {bind("USUARIO", Variant("FINANCEIRO")), bind("CODIGO_ESPECIE", Variant("DUP"))});
  ASSERT_EQ(rs.rows.size(), 1u);
  EXPECT_EQ(rs.rows[0][0].toString(), QStringLiteral("A"));
  // especie() does not write this flag, so the 0 is what a species reads when nobody has set it.
  EXPECT_EQ(rs.rows[0][3].toInt(), 0);   // a species needs no full cost distribution unless it says so
}

// A title reaches its entry invoice directly, or through the invoice's due dates.
TEST_F(Esquema, TitleReachesItsInvoiceDirectlyOrThroughTheDueDates) {
  run("INSERT INTO KOLVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, ORIGEM, DATA_ENTRADA, NUMERO_DOCUMENTO, SITUACAO) "
      "VALUES (3000, 'M', TO_DATE('02/03/2026','DD/MM/YYYY'), '1001', 'F')");
  run("INSERT INTO KOLVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, ORIGEM, DATA_ENTRADA, NUMERO_DOCUMENTO, SITUACAO) "
      "VALUES (3001, 'M', TO_DATE('03/03/2026','DD/MM/YYYY'), '1002', 'A')");
  // Title 1 carries the key of invoice 3000 itself and gets no due date row, so only the direct
  // branch of the query below can find its invoice.
  run("INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, NUMERO_TITULO, SEQUENCIAL_NOTA_ENTRADA, ORIGEM, VALOR, PEDIDO_CHEQUE) "
      "VALUES (1, '1001', 3000, 'M', 500, 1)");
  // Titles 2 and 3 leave SEQUENCIAL_NOTA_ENTRADA null. Their only tie to invoice 3001 is the pair
  // of due date rows that follow, one instalment of 250 each.
  for (int t : {2, 3})
    run("INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, NUMERO_TITULO, ORIGEM, VALOR) VALUES (:T, '1002', 'M', 250)",
        {bind("T", Variant(t))});
  run("INSERT INTO KOLVA_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_VENCIMENTOS_NOTA, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, PARCELA, VALOR) "
      "VALUES (1, 3001, 2, 1, 250)");
  run("INSERT INTO KOLVA_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_VENCIMENTOS_NOTA, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, PARCELA, VALOR) "
      "VALUES (2, 3001, 3, 2, 250)");
  // The two branches exclude each other: NOT EXISTS shuts out the direct link as soon as the title
  // has a due date row, so the due dates win when both are present. UNION then folds repeats into
  // one row when several due dates of the same invoice point to one title. :T appears in both
  // branches and is bound once.
  const QString invoice = QStringLiteral(
      "SELECT NE.NUMERO_DOCUMENTO FROM KOLVA_FIN.TITULO_PAGAR T, KOLVA_MAT.NOTA_ENTRADA NE "
      " WHERE T.SEQUENCIAL_TITULO_PAGAR = :T AND NE.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA "
      "   AND NOT EXISTS (SELECT 1 FROM KOLVA_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR) "
      "UNION "
      "SELECT NE.NUMERO_DOCUMENTO FROM KOLVA_MAT.VENCIMENTOS_NOTA V, KOLVA_MAT.NOTA_ENTRADA NE "
      " WHERE V.SEQUENCIAL_TITULO_PAGAR = :T AND NE.SEQUENCIAL_NOTA_ENTRADA = V.SEQUENCIAL_NOTA_ENTRADA");
  // Title 1 is answered by the first branch. For titles 2 and 3 the first branch gives nothing and
  // the second leads through VENCIMENTOS_NOTA to document 1002. The title's key is added to the
  // failure message.
  for (auto [t, doc] : {std::pair{1, "1001"}, std::pair{2, "1002"}, std::pair{3, "1002"}})
    EXPECT_EQ(one(invoice, {bind("T", Variant(t))}).toString(), QString::fromLatin1(doc)) << t;
  // The editor's reads of the title and of its invoice.
  EXPECT_EQ(one("SELECT /*PRG #4044*/ pedido_cheque FROM KOLVA_FIN.TITULO_PAGAR "
                " WHERE SEQUENCIAL_TITULO_PAGAR = :sequencial_titulo ",
                {bind("sequencial_titulo", Variant(1))})
                .toInt(),
            1);
  // The key is handed on as the Variant that was read, with no conversion between the two
  // statements, so the type the database returns must also be accepted as a parameter.
  const Variant nota = one("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 1");
  const auto rs = run(" select /*PRG #1754*/ n.origem, n.data_entrada from kolva_mat.nota_entrada n "
                      "where n.sequencial_nota_entrada = :sequencial_nota_entrada ",
                      {bind("sequencial_nota_entrada", nota)});
  ASSERT_EQ(rs.rows.size(), 1u);
  EXPECT_EQ(rs.rows[0][0].toString(), QStringLiteral("M"));
  // The date was stored from '02/03/2026' with the mask DD/MM/YYYY, so it must come back as 2
  // March; swapping day and month would give 3 February.
  EXPECT_EQ(rs.rows[0][1].toDateTime(), rtl::EncodeDate(2026, 3, 2));
}

// Cost lines: their own key from the sequence, copied to an instalment with origin and history.
TEST_F(Esquema, CostLinesHaveTheirKeyOriginObservationAndHistory) {
  // The history entry has the key 7 and the code 70. The two differ on purpose in the checks
  // below: cost lines store the key, while the editor's query also returns the code.
  run("INSERT INTO KOLVA_FIS.HISTORICO (ID_HISTORICO, CODIGO_HISTORICO, DESCRICAO) VALUES (7, 70, 'PAGAMENTO DE FORNECEDOR')");
  run("INSERT INTO KOLVA_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO) VALUES (10, 'MATERIAL DE ESCRITORIO')");
  run("INSERT INTO KOLVA_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO) VALUES (4, 'ADMINISTRACAO')");
  for (int t : {1, 2}) run("INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, VALOR) VALUES (:T, 100)", {bind("T", Variant(t))});
  // The key is taken from the sequence inside the statement, so the caller never binds one. NVL
  // turns a value left empty into 0, and both the commitment 10 and the history 7 are fixed for
  // every line inserted this way.
  const QString insere = QStringLiteral(
      "INSERT INTO KOLVA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_OBJETO_CUSTO, VALOR, CODIGO_EMPENHO, "
      "ORIGEM, OBSERVACAO, ID_HISTORICO) VALUES (KOLVA_FIN.SQ_CUSTO_TITULO_PAGAR.NEXTVAL, 1, :O, NVL(:VALOR, 0), 10, :ORIGEM, :OBS, 7)");
  // One full line, with cost object 4 and the value 60.
  run(insere, {bind("O", Variant(4)), bind("VALOR", Variant(60.0)), bind("ORIGEM", Variant("A")), bind("OBS", Variant("ALUGUEL"))});
  // The opposite case: no cost object, origin or observation, and a null value that NVL stores as
  // 0. The outer join and the DECODE in the editor's query are tested by this line.
  run(insere, {bind("O", Variant()), bind("VALOR", Variant()), bind("ORIGEM", Variant()), bind("OBS", Variant())});
  // The instalment's copy of the lines, each with a new key.
  run("INSERT INTO KOLVA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_OBJETO_CUSTO, VALOR, CODIGO_EMPENHO, ORIGEM, ID_HISTORICO) "
      "SELECT KOLVA_FIN.SQ_CUSTO_TITULO_PAGAR.NEXTVAL, 2, CODIGO_OBJETO_CUSTO, VALOR, CODIGO_EMPENHO, ORIGEM, ID_HISTORICO "
      "FROM KOLVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 1");
  // Two lines of title 1 and their two copies on title 2 make four rows. A set drops repeats, so a
  // size of 4 shows that the copies did not reuse the keys of their sources.
  std::set<long long> chaves;
  for (const auto& r : run("SELECT ID_CUSTO_TITULO_PAGAR FROM KOLVA_FIN.CUSTO_TITULO_PAGAR").rows) chaves.insert(r[0].toInt());
  EXPECT_EQ(chaves.size(), 4u);
  // Title 2 has only the copied lines, so the total is 60 + 0.
  EXPECT_DOUBLE_EQ(one("SELECT /*PRG #4044*/ SUM(VALOR) TOTAL FROM KOLVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :S",
                       {bind("S", Variant(2))})
                       .toFloat(),
                   60);
  // The editor's cost lines with their descriptions and history.
  const auto rs = run(
      "SELECT C.SEQUENCIAL_TITULO_PAGAR, C.ID_CUSTO_TITULO_PAGAR, C.CODIGO_OBJETO_CUSTO, C.VALOR, C.CODIGO_EMPENHO, C.ORIGEM, "
      "       DECODE(C.CODIGO_OBJETO_CUSTO, NULL, '', '(' || C.CODIGO_OBJETO_CUSTO || ') ' || O.DESCRICAO) DESCRICAO_OBJETO_CUSTO, "
      "       '(' || C.CODIGO_EMPENHO || ') ' || E.DESCRICAO DESCRICAO_EMPENHO, C.OBSERVACAO, C.ID_HISTORICO, H.CODIGO_HISTORICO, "
      "       H.DESCRICAO DESCRICAO_HISTORICO "
      "  FROM KOLVA_FIN.CUSTO_TITULO_PAGAR C, KOLVA_GER.OBJETO_CUSTO O, KOLVA_GER.EMPENHO E, KOLVA_FIS.HISTORICO H "
      " WHERE C.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR AND O.CODIGO_OBJETO_CUSTO (+) = C.CODIGO_OBJETO_CUSTO "
      "   AND E.CODIGO_EMPENHO = C.CODIGO_EMPENHO AND H.ID_HISTORICO (+) = C.ID_HISTORICO "
      " ORDER BY C.CODIGO_OBJETO_CUSTO",
      {bind("SEQUENCIAL_TITULO_PAGAR", Variant(1))});
  // Both lines must come back. The (+) on OBJETO_CUSTO keeps the line without a cost object, which
  // an inner join would drop, leaving one row. The commitment is joined without (+), so a line
  // whose commitment is not in EMPENHO would not be listed.
  ASSERT_EQ(rs.rows.size(), 2u);
  // This picks the line that has a cost object wherever the null one is sorted, so the checks do
  // not depend on how the database orders nulls.
  const auto& linha = rs.rows[0][2].isNull() ? rs.rows[1] : rs.rows[0];
  EXPECT_EQ(linha[5].toString(), QStringLiteral("A"));
  // The text is put together in the query from the code in brackets and the description. DECODE
  // matches null with null, so a line without a cost object gets an empty text instead of empty
  // brackets.
  EXPECT_EQ(linha[6].toString(), QStringLiteral("(4) ADMINISTRACAO"));
  EXPECT_EQ(linha[8].toString(), QStringLiteral("ALUGUEL"));
  // Column 10 is the history's code, 70; the key 7 stored in the line is column 9.
  EXPECT_EQ(linha[10].toInt(), 70);
}

// The instalment schedule: the window writes the number as text and no key; the database gives
// each instalment its key and a title payable, and sorts the numbers as numbers.
TEST_F(Esquema, InstalmentsGetTheirKeyAndTitleAndSortAsNumbers) {
  // NPR gets the lower key, so a title that ends up with DUP shows a choice by code and not by the
  // first key.
  run("INSERT INTO KOLVA_FIN.ESPECIE_TITULO (SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE) VALUES (1, 'NPR')");
  run("INSERT INTO KOLVA_FIN.ESPECIE_TITULO (SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE) VALUES (2, 'DUP')");
  run("INSERT INTO KOLVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL) VALUES (3, 'BANCO CREDOR')");
  // The columns ending in _TIT are the pattern for the titles of this contract type. The supplier
  // 3, the prefix CG, the commitment 10 and the cost object 4 are all looked for in the generated
  // titles and cost lines below.
  run("INSERT INTO KOLVA_FIN.TIPO_CONTRATO (ID_TIPO_CONTRATO, DESCRICAO, TIPO, CODIGO_FORNECEDOR_TIT, CODIGO_CONTA_CONTABIL_TIT, "
      "PREFIXO_DOCUMENTO_TIT, CODIGO_EMPENHO_TIT, CODIGO_OBJETO_CUSTO_TIT) VALUES (4, 'CAPITAL DE GIRO', 'CG', 3, 105, 'CG', 10, 4)");
  // The contract's date, 10 January, is expected later as the issue date of every generated title.
  run("INSERT INTO KOLVA_FIN.CONTRATO (ID_CONTRATO, ID_TIPO_CONTRATO, DATA, VALOR, CODIGO_EMPRESA, CODIGO_INDICE) "
      "VALUES (20, 4, TO_DATE('10/01/2026','DD/MM/YYYY'), 1000, 1, 1)");
  // Neither ID_CONTRATO_PARCELAS nor SEQUENCIAL_TITULO_PAGAR is in the column list, so whatever
  // the later query finds in them was filled in by the database during the insert.
  const QString insere = QStringLiteral(
      "INSERT INTO KOLVA_FIN.CONTRATO_PARCELAS (ID_CONTRATO, NUMERO_PARCELA, DATA_VENCIMENTO, DATA_LIQUIDACAO, VALOR_AMORTIZACAO, "
      "VALOR_JUROS, VALOR_PARCELA, LIQUIDACAO_AMORTIZACAO, LIQUIDACAO_JUROS) VALUES (:ID_CONTRATO, :NUMERO_PARCELA, :DATA_VENCIMENTO, "
      ":DATA_LIQUIDACAO, :VALOR_AMORTIZACAO, :VALOR_JUROS, :VALOR_PARCELA, :LIQUIDACAO_AMORTIZACAO, :LIQUIDACAO_JUROS)");
  // Ten is the smallest count at which text order and number order differ, since "10" sorts before
  // "2" as text. Dates count in days, so each due date is 30 days after the one before: 9 February
  // for the first instalment, 6 November for the tenth.
  for (int i = 1; i <= 10; ++i)
    run(insere, {bind("ID_CONTRATO", Variant(20)), bind("NUMERO_PARCELA", Variant(QString::number(i))),
                 bind("DATA_VENCIMENTO", Variant::fromDateTime(rtl::EncodeDate(2026, 1, 10) + 30 * i)), bind("DATA_LIQUIDACAO", Variant()),
                 bind("VALOR_AMORTIZACAO", Variant(i < 10 ? 100.0 : 100.0)), bind("VALOR_JUROS", Variant()),
                 bind("VALOR_PARCELA", Variant(100.0)), bind("LIQUIDACAO_AMORTIZACAO", Variant(0.0)), bind("LIQUIDACAO_JUROS", Variant(0.0))});
  // The checks below read these columns by position, so a column added in the middle shifts them
  // all. Inside the subselect C is the cost line and hides the outer C, the contract. The title is
  // joined without (+), so an instalment that received no title would be missing from the result.
  const QString agenda = QStringLiteral(
      "SELECT P.ID_CONTRATO_PARCELAS, P.NUMERO_PARCELA, P.SEQUENCIAL_TITULO_PAGAR, TP.NUMERO_TITULO, TP.VALOR, TP.CODIGO_FORNECEDOR, "
      "       TP.ORIGEM, E.CODIGO_ESPECIE, TO_CHAR(TP.DATA_VENCIMENTO, 'DD/MM/YYYY'), TO_CHAR(P.DATA_VENCIMENTO, 'DD/MM/YYYY'), "
      "       TO_CHAR(TP.DATA_EMISSAO, 'DD/MM/YYYY'), TP.VALOR_JUROS, "
      "       (SELECT SUM(C.VALOR) FROM KOLVA_FIN.CUSTO_TITULO_PAGAR C WHERE C.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR "
      "         AND C.CODIGO_EMPENHO = 10 AND C.CODIGO_OBJETO_CUSTO = 4) "
      "  FROM KOLVA_FIN.CONTRATO_PARCELAS P, KOLVA_FIN.TITULO_PAGAR TP, KOLVA_FIN.ESPECIE_TITULO E, KOLVA_FIN.CONTRATO C "
      " WHERE P.ID_CONTRATO = :ID_CONTRATO AND TP.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR AND C.ID_CONTRATO = P.ID_CONTRATO "
      "   AND E.SEQUENCIAL_ESPECIE_TITULO = TP.SEQUENCIAL_ESPECIE_TITULO "
      " ORDER BY P.NUMERO_PARCELA");
  auto rs = run(agenda, {bind("ID_CONTRATO", Variant(20))});
  // Ten rows mean that each instalment found its title, and that the title has a species; this
  // must hold before the loop indexes the rows.
  ASSERT_EQ(rs.rows.size(), 10u);
  std::set<long long> chaves, titulos;
  for (int i = 0; i < 10; ++i) {
    const auto& r = rs.rows[i];
    // Adds the instalment's number to any failure inside the loop.
    SCOPED_TRACE(i + 1);
    EXPECT_FALSE(r[0].isNull());
    chaves.insert(r[0].toInt());
    titulos.insert(r[2].toInt());
    EXPECT_EQ(r[1].toInt(), i + 1);   // 1, 2, ... 10, not 1, 10, 2
    // The title's number is built from the type's prefix, the contract's key and the instalment's
    // number: the third instalment of contract 20 gives CG20-3.
    EXPECT_EQ(r[3].toString(), QStringLiteral("CG20-%1").arg(i + 1));
    EXPECT_DOUBLE_EQ(r[4].toFloat(), 100);
    // The supplier comes from the contract type, as neither the contract nor the instalment names
    // one.
    EXPECT_EQ(r[5].toInt(), 3);
    EXPECT_EQ(r[6].toString(), QStringLiteral("T"));
    // DUP is chosen although NPR has the lower key, the same preference as in the contract
    // window's query.
    EXPECT_EQ(r[7].toString(), QStringLiteral("DUP"));
    // The title falls due on the instalment's date; both sides are formatted by the same mask, so
    // the texts can be compared.
    EXPECT_EQ(r[8].toString(), r[9].toString());
    // The issue date is the contract's date, not the day on which the instalment was inserted.
    EXPECT_EQ(r[10].toString(), QStringLiteral("10/01/2026"));
    EXPECT_DOUBLE_EQ(r[12].toFloat(), 100);   // the whole value to the type's commitment and cost object
  }
  // Ten different keys and ten different titles: no instalment shares either with another.
  EXPECT_EQ(chaves.size(), 10u);
  EXPECT_EQ(titulos.size(), 10u);

  // The interest pass writes an instalment by its key: the title follows.
  const Variant k3 = rs.rows[2][0];
  // Only the instalment is updated. The new interest has to reach the title through the database,
  // as no statement here writes to TITULO_PAGAR.
  run("UPDATE KOLVA_FIN.CONTRATO_PARCELAS SET VALOR_JUROS = :VALOR_JUROS WHERE ID_CONTRATO_PARCELAS = :OLD_ID_CONTRATO_PARCELAS",
      {bind("VALOR_JUROS", Variant(12.5)), bind("OLD_ID_CONTRATO_PARCELAS", k3)});
  EXPECT_DOUBLE_EQ(one("SELECT TP.VALOR_JUROS FROM KOLVA_FIN.TITULO_PAGAR TP, KOLVA_FIN.CONTRATO_PARCELAS P "
                       "WHERE TP.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR AND P.ID_CONTRATO_PARCELAS = :K",
                       {bind("K", k3)})
                       .toFloat(),
                   12.5);

  // Deleting is refused while a title is settled; the window checks with this statement.
  const Variant t1 = rs.rows[0][2];
  // The settlement date is what marks a title as settled, both for the window's check and for the
  // deletes below. The first instalment's title is settled and the other nine stay open.
  run("UPDATE KOLVA_FIN.TITULO_PAGAR SET DATA_BAIXA = TO_DATE('10/02/2026','DD/MM/YYYY'), VALOR_PAGO = 100 WHERE SEQUENCIAL_TITULO_PAGAR = :T",
      {bind("T", t1)});
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO_PARCELAS P, KOLVA_FIN.TITULO_PAGAR T "
                "WHERE P.ID_CONTRATO = :ID_CONTRATO AND T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR AND T.DATA_BAIXA IS NOT NULL",
                {bind("ID_CONTRATO", Variant(20))})
                .toInt(),
            1);
  // A deleted instalment takes its open title and cost line; a settled title stays.
  for (const auto& r : rs.rows)
    run("DELETE FROM KOLVA_FIN.CONTRATO_PARCELAS WHERE ID_CONTRATO_PARCELAS = :OLD_ID_CONTRATO_PARCELAS", {bind("OLD_ID_CONTRATO_PARCELAS", r[0])});
  // The deletes go straight to the table without the window's check first, so this shows what the
  // database does by itself. All ten instalments are deleted, nine open titles go with them and
  // one of the ten titles is left.
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR").toInt(), 1);
  // The count alone would also pass if the wrong title had survived, so its key is compared with
  // the settled one.
  EXPECT_EQ(one("SELECT SEQUENCIAL_TITULO_PAGAR FROM KOLVA_FIN.TITULO_PAGAR").toInt(), t1.toInt());
  // The settled title also keeps its cost line; those of the nine open titles are gone.
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.CUSTO_TITULO_PAGAR").toInt(), 1);

  // A type without a title supplier gives the instalment a key but no title.
  run("INSERT INTO KOLVA_FIN.TIPO_CONTRATO (ID_TIPO_CONTRATO, TIPO) VALUES (5, 'CG')");
  // Contract 21 uses type 5, which has no CODIGO_FORNECEDOR_TIT, and so gives the database no
  // supplier to make a title for.
  run("INSERT INTO KOLVA_FIN.CONTRATO (ID_CONTRATO, ID_TIPO_CONTRATO, CODIGO_EMPRESA) VALUES (21, 5, 1)");
  run("INSERT INTO KOLVA_FIN.CONTRATO_PARCELAS (ID_CONTRATO, NUMERO_PARCELA, VALOR_AMORTIZACAO) VALUES (21, '1', 50)");
  // The instalment is read without joining the title; the schedule query above would leave out
  // this very row.
  const auto sem = run("SELECT ID_CONTRATO_PARCELAS, SEQUENCIAL_TITULO_PAGAR FROM KOLVA_FIN.CONTRATO_PARCELAS WHERE ID_CONTRATO = 21");
  ASSERT_EQ(sem.rows.size(), 1u);
  EXPECT_FALSE(sem.rows[0][0].isNull());
  EXPECT_TRUE(sem.rows[0][1].isNull());
}

// Occurrences that change their title: applied when recorded, taken back when deleted newest first.
TEST_F(Esquema, TitleChangingOccurrencesAreAppliedAndTakenBack) {
  // The starting state that the whole test must return to at the end.
  run("INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, NUMERO_TITULO, NUMERO_TITULO_BANCO, VALOR, ABATIMENTO, DATA_VENCIMENTO) "
      "VALUES (1, 'NF-1', '.', 1000, 0, TO_DATE('10/03/2026','DD/MM/YYYY'))");
  // complemento gives the kind of value an occurrence takes and campo the title's field it
  // changes. As the steps below show, D with V writes the due date, C with U the title's number, C
  // with R the bank's number and N with A the ABATIMENTO. Type 5 equals type 1 except that
  // atualiza is 0.
  struct Tipo {
    int id;
    const char* complemento;
    const char* campo;
    int atualiza;
  } tipos[] = {{1, "D", "V", 1}, {2, "C", "U", 1}, {3, "C", "R", 1}, {4, "N", "A", 1}, {5, "D", "V", 0}};
  for (const Tipo& t : tipos)
    run("INSERT INTO KOLVA_FIN.OCORRENCIA_PAGAR (ID_OCORRENCIA_PAGAR, DESCRICAO, TIPO_COMPLEMENTO, CAMPO_MODIFICACAO, COMPLEMENTO, ATUALIZA_TITULO) "
        "VALUES (:I, 'X', :T, :C, 1, :A)",
        {bind("I", Variant(t.id)), bind("T", Variant(t.complemento)), bind("C", Variant(t.campo)), bind("A", Variant(t.atualiza))});
  // Returns the four changeable fields as one text, so each comparison also shows that the other
  // three were left alone. The FM mask removes the padding and keeps two decimals: 0 becomes 0.00
  // and 1250.5 becomes 1250.50.
  auto titulo = [&] {
    const auto r = run("SELECT TO_CHAR(DATA_VENCIMENTO, 'DD/MM/YYYY') || ' ' || NUMERO_TITULO || ' ' || NUMERO_TITULO_BANCO || ' ' || "
                       "TO_CHAR(ABATIMENTO, 'FM9990.00') FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 1")
                       .rows.at(0).at(0);
    return r.toString();
  };
  // depois is the title's whole state after the step, and it builds up: each row includes the
  // changes of those before it. Complements are text as typed in the window, so in the last step
  // the point groups thousands and the comma marks decimals, and 1.250,50 is stored as 1250.50.
  struct Passo {
    int ocorrencia;
    const char* complemento;
    const char* depois;
  } passos[] = {
      {1, "10/04/2026", "10/04/2026 NF-1 . 0.00"},
      {1, "15052026", "15/05/2026 NF-1 . 0.00"},       // the masked edit without its slashes
      {1, "31/02/2026", "15/05/2026 NF-1 . 0.00"},     // no such day: nothing changes
      {5, "01/01/2027", "15/05/2026 NF-1 . 0.00"},     // an occurrence that changes no title
      {2, "NF-1A", "15/05/2026 NF-1A . 0.00"},
      {3, "000123", "15/05/2026 NF-1A 000123 0.00"},
      {4, "1.250,50", "15/05/2026 NF-1A 000123 1250.50"},
  };
  // Only the history row is written here; the title changes as an effect of this insert.
  const QString insere = QStringLiteral(
      "INSERT INTO KOLVA_FIN.HISTORICO_OCORRENCIA (ID_HISTORICO_OCORRENCIA, ID_OCORRENCIA_PAGAR, SEQUENCIAL_TITULO_PAGAR, DATA, USUARIO, "
      "COMPLEMENTO, OBSERVACAO, DATA_CRIACAO) VALUES (:ID, :OC, 1, TRUNC(SYSDATE), USER, :COMPLEMENTO, NULL, SYSDATE)");
  std::vector<QString> antes;
  int id = 0;
  // The state is saved before each insert, so antes[n - 1] is the title as it was before
  // occurrence n. The deletes below rely on this pairing, and on id still holding the last number,
  // 7, after the loop.
  for (const Passo& p : passos) {
    antes.push_back(titulo());
    run(insere, {bind("ID", Variant(++id)), bind("OC", Variant(p.ocorrencia)), bind("COMPLEMENTO", Variant(p.complemento))});
    EXPECT_EQ(titulo(), QString::fromLatin1(p.depois)) << p.complemento;
  }
  // The order matters because occurrences 1 and 2 both move the due date: deleting 2 must bring
  // back 10/04/2026, and only then does deleting 1 bring back 10/03/2026. Occurrences 3 and 4
  // changed nothing, so their deletion must change nothing either.
  for (; id > 0; --id) {
    run("DELETE FROM KOLVA_FIN.HISTORICO_OCORRENCIA WHERE ID_HISTORICO_OCORRENCIA = :OLD_ID", {bind("OLD_ID", Variant(id))});
    EXPECT_EQ(titulo(), antes[id - 1]) << id;
  }
  EXPECT_EQ(titulo(), QStringLiteral("10/03/2026 NF-1 . 0.00"));
}

// The lists must have no spaces around the commas. The loops below compare the split names as they
// are, so a name with a space would match no case and its column would be left null.
QString colunas(const char* lista) { return QString::fromLatin1(lista); }
// Turns "A,B" into ":A, :B" in the same order, so that each placeholder in VALUES stands opposite
// its own column.
QString binds(const QString& cols) {
  QStringList b;
  for (const QString& c : cols.split(QLatin1Char(','))) b << QLatin1Char(':') + c.trimmed();
  return b.join(QStringLiteral(", "));
}

// The list's update object writes these columns of a title; the instalment generation copies them;
// the modality window writes these of a modality row.
TEST_F(Esquema, FullRowsOfTheTitleAndOfItsModalities) {
  const QString titulo = colunas(
      "SEQUENCIAL_TITULO_PAGAR,CODIGO_EMPENHO,CODIGO_FORNECEDOR,DATA_EMISSAO,DATA_VENCIMENTO_ORIGINAL,DATA_VENCIMENTO,VALOR,NUMERO_TITULO,"
      "MULTA,MORA_DIARIA,DESCONTO,DATA_DESCONTO,SEQUENCIAL_ESPECIE_TITULO,ORIGEM,ABATIMENTO,DESPESAS,CODIGO_EMPRESA,CODIGO_INDICE,"
      "NUMERO_TITULO_BANCO,CODIGO_OBJETO_CUSTO,CODIGO_BANCO,DESCONTO_DIARIO,JUROS_MULTA,JUROS_MORA,CODIGO_USUARIO,ID_CONTRATO,VALOR_JUROS,"
      "OBSERVACAO,USUARIO_CRIACAO,CODIGO_EMPRESA_LOCAL,MODALIDADE_PAGAMENTO,CAMPO_LIVRE,CODIGO_AGENCIA_FORNECEDOR,DIGITO_AGENCIA_FORNECEDOR,"
      "CODIGO_BANCO_FORNECEDOR,CONTA_CORRENTE_FORNECEDOR,DIGITO_CONTA_FORNECEDOR,TIPO_DOCUMENTO,FINALIDADE_DOC,TIPO_CONTA,INSTRUCAO,CARTEIRA,"
      "FATOR_VENCIMENTO,DIGITO_CODIGO_BARRA,NOSSO_NUMERO,RAZAO_SOCIAL_FAVORECIDO,TIPO_PESSOA_FAVORECIDO,CNPJ_CPF_FAVORECIDO,VALOR_DOCUMENTO,"
      "VALOR_CARTEIRA,DOCUMENTO,TAXA_BOLETO,TIPO_DESCONTO,SEQUENCIAL_NOTA_ENTRADA,DATA_FECHAMENTO_CAMBIO,VALOR_FECHAMENTO_CAMBIO,"
      "COMPRA_GADO_APROVADA,ID_BOLETIM_OCORRENCIA_DEV,ID_BOLETIM_OCORRENCIA_GNRE,SEQUENCIAL_TRIBUTACAO_ENTRADA,CODIGO_FAVORECIDO,ID_CTE_VIAGEM,"
      "ID_ADIANTAMENTO_FORNECEDOR,SEQUENCIAL_ROMANEIO,OBSERVACAO_PAGFOR,ID_CONTA_CORRENTE_ENTIDADE,ID_CONTRATO_CAMBIO");
  std::vector<P> valores;
  // A column that matches no case keeps an empty Variant and is written as null, so the insert
  // checks that the column exists and may be null. Every name that starts with DATA_ gets the same
  // date, and the observation gets 3000 characters to try a long text.
  for (const QString& c : titulo.split(QLatin1Char(','))) {
    Variant v;
    if (c == QLatin1String("SEQUENCIAL_TITULO_PAGAR")) v = Variant(1);
    else if (c == QLatin1String("NUMERO_TITULO")) v = Variant("NF-77");
    else if (c == QLatin1String("VALOR")) v = Variant(1234.56);
    else if (c.startsWith(QLatin1String("DATA_"))) v = Variant::fromDateTime(rtl::EncodeDate(2026, 3, 10));
    else if (c == QLatin1String("ORIGEM")) v = Variant("M");
    else if (c == QLatin1String("TIPO_DESCONTO")) v = Variant("V");
    else if (c == QLatin1String("OBSERVACAO")) v = Variant(QString(3000, QLatin1Char('x')));
    valores.push_back(bind(c, v));
  }
  run(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_PAGAR (%1) VALUES (%2)").arg(titulo, binds(titulo)), valores);
  // Five columns are left out of SET: the title's key, the user's code and the links to the entry
  // invoice, the advance and the SEQUENCIAL_ROMANEIO. They keep what the insert wrote.
  QStringList sets;
  for (const QString& c : titulo.split(QLatin1Char(',')))
    if (c != QLatin1String("SEQUENCIAL_TITULO_PAGAR") && c != QLatin1String("CODIGO_USUARIO") && c != QLatin1String("SEQUENCIAL_NOTA_ENTRADA") &&
        c != QLatin1String("ID_ADIANTAMENTO_FORNECEDOR") && c != QLatin1String("SEQUENCIAL_ROMANEIO"))
      sets << QStringLiteral("%1 = :%1").arg(c);
  // The insert's values are used again with only VALOR changed. They still include the five
  // columns left out of SET, so the update runs with parameters whose names do not occur in its
  // text.
  for (auto& v : valores)
    if (v.name == QLatin1String("VALOR")) v.value = Variant(1300.0);
  // The key goes in under its OLD_ name, separate from the column's own parameter, as in the other
  // updates by key.
  valores.push_back(bind("OLD_SEQUENCIAL_TITULO_PAGAR", Variant(1)));
  run(QStringLiteral("UPDATE KOLVA_FIN.TITULO_PAGAR SET %1 WHERE SEQUENCIAL_TITULO_PAGAR = :OLD_SEQUENCIAL_TITULO_PAGAR").arg(sets.join(QStringLiteral(", "))),
      valores);
  EXPECT_DOUBLE_EQ(one("SELECT VALOR FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 1").toFloat(), 1300);

  // The instalment generation's copy of the source row.
  const QString copiadas = colunas(
      "CODIGO_EMPENHO,CODIGO_FORNECEDOR,MULTA,MORA_DIARIA,DESCONTO,TIPO_DESCONTO,DATA_DESCONTO,SEQUENCIAL_ESPECIE_TITULO,ABATIMENTO,DESPESAS,"
      "CODIGO_EMPRESA,CODIGO_INDICE,NUMERO_TITULO_BANCO,CODIGO_OBJETO_CUSTO,CODIGO_BANCO,DESCONTO_DIARIO,SEQUENCIAL_NOTA_ENTRADA,JUROS_MULTA,"
      "JUROS_MORA,ID_CONTRATO,VALOR_JUROS,OBSERVACAO,MODALIDADE_PAGAMENTO,CAMPO_LIVRE,CODIGO_AGENCIA_FORNECEDOR,DIGITO_AGENCIA_FORNECEDOR,"
      "CODIGO_BANCO_FORNECEDOR,CONTA_CORRENTE_FORNECEDOR,DIGITO_CONTA_FORNECEDOR,TIPO_DOCUMENTO,FINALIDADE_DOC,TIPO_CONTA,INSTRUCAO,CARTEIRA,"
      "FATOR_VENCIMENTO,DIGITO_CODIGO_BARRA,NOSSO_NUMERO");
  // The %1 is filled in twice, as the insert's columns and as the select's, so the two lists
  // cannot drift apart. ORIGEM without a colon is the title's column, whereas :ORIGEM is the key
  // of the row to copy. The block ends with its own COMMIT, so a later rollback cannot undo the
  // new title.
  run(QStringLiteral("BEGIN insert into kolva_fin.titulo_pagar (SEQUENCIAL_TITULO_PAGAR, DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, "
                     "NUMERO_TITULO, ORIGEM, CODIGO_USUARIO, USUARIO_CRIACAO, DATA_EMISSAO, CODIGO_EMPRESA_LOCAL, %1) "
                     "select :NOVO, TO_DATE('10/04/2026','DD/MM/YYYY'), TO_DATE('10/04/2026','DD/MM/YYYY'), 650, 'NF-77-2', ORIGEM, UID, USER, "
                     "DATA_EMISSAO, CODIGO_EMPRESA_LOCAL, %1 from kolva_fin.titulo_pagar where sequencial_titulo_pagar = :ORIGEM; COMMIT; END;")
          .arg(copiadas),
      {bind("NOVO", Variant(2)), bind("ORIGEM", Variant(1))});
  // The copy must carry the whole observation, not a shortened one.
  EXPECT_EQ(one("SELECT LENGTH(OBSERVACAO) FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2").toInt(), 3000);

  const QString modalidade = colunas(
      "ID_TITULO_PAGAR_MODALIDADE,SEQUENCIAL_TITULO_PAGAR,VALOR,MODALIDADE_PAGAMENTO,RAZAO_SOCIAL_FAVORECIDO,TIPO_PESSOA_FAVORECIDO,"
      "CNPJ_CPF_FAVORECIDO,CODIGO_BANCO_FORNECEDOR,CODIGO_AGENCIA_FORNECEDOR,DIGITO_AGENCIA_FORNECEDOR,CONTA_CORRENTE_FORNECEDOR,"
      "DIGITO_CONTA_FORNECEDOR,TIPO_DOCUMENTO,CAMPO_LIVRE,FINALIDADE_DOC,TIPO_CONTA,INSTRUCAO,CARTEIRA,VALOR_DOCUMENTO,FATOR_VENCIMENTO,"
      "CODIGO_BANCO,CODIGO_EMPRESA_LOCAL,DIGITO_CODIGO_BARRA,NOSSO_NUMERO,HORA_CONSULTA_SALDO,CODIGO_BANCO_MODALIDADE,CODIGO_COMPENSACAO,"
      "ID_PARAMETRO_PAGAMENTO_INSS,DESCRICAO_MODALIDADE,TIPO_CONTRIBUINTE,ID_CONTRIBUINTE,NOME_CONTRIBUINTE,CODIGO_RECEITA_TRIBUTO,"
      "NUMERO_REFERENCIA_TRIBUTO,CODIGO_DIVIDA_ATIVA,INSCRICAO_ESTADUAL,NUMERO_PARCELA_NOTIFICACAO,EXERCICIO,RENAVAM,UNIDADE_FEDERATIVA,"
      "CODIGO_MUNICIPIO,PLACA,VALOR_RECEITA_BRUTA_ACUMULADA,PAGAMENTO_FGTS,ID_FGTS,NUMERO_LACRE_CONECT_SOCIAL,DIGITO_LACRE_CONECT_SOCIAL,"
      "CODIGO_FILIAL,LINHA_DIGITAVEL_BOLETO,VALOR_HONORARIO,CODIGO_INDICE,CODIGO_BARRA_BOLETO,VALOR_OUTRAS_ENTIDADES,ID_TIPO_CODBAR,"
      "NOVO_RENAVAM,CODIGO_RASTREAMENTO,RECONHECIMENTO_DIVIDA,CODIGO_MOTIVO_ALEGACAO,MOEDA,DATA_VENCIMENTO_BOLETO,DATA_PAGAMENTO_BOLETO,"
      "RAZAO_SOCIAL_PAGADOR,TIPO_PESSOA_PAGADOR,CNPJ_CPF_PAGADOR,RAZAO_SOCIAL_SACADOR,TIPO_PESSOA_SACADOR,CNPJ_CPF_SACADOR,TIPO_CHAVE,"
      "CHAVE_PIX,PIX_QRCODE,INDICATIVO_FORMA_PAGAMENTO,COMP_TIPO_SERVICO,FINALIDADE_TED");
  // Guards the list itself: a comma lost where two pieces of the literal meet would fuse two names
  // into one and give 72.
  EXPECT_EQ(modalidade.split(QLatin1Char(',')).size(), 73);
  std::vector<P> mv;
  for (const QString& c : modalidade.split(QLatin1Char(','))) {
    Variant v;
    // The key is drawn from the sequence beforehand and bound like any other value, unlike the
    // cost lines, whose insert calls NEXTVAL itself.
    if (c == QLatin1String("ID_TITULO_PAGAR_MODALIDADE")) v = Variant(one("SELECT KOLVA_FIN.SQ_TITULO_PAGAR_MODALIDADE.NEXTVAL FROM DUAL"));
    else if (c == QLatin1String("SEQUENCIAL_TITULO_PAGAR")) v = Variant(1);
    else if (c == QLatin1String("MODALIDADE_PAGAMENTO")) v = Variant("31");
    else if (c == QLatin1String("LINHA_DIGITAVEL_BOLETO")) v = Variant("23790123016000000005325000456704191740000123456");
    else if (c == QLatin1String("CODIGO_BARRA_BOLETO")) v = Variant("23791917400001234560123060000000052500045670");
    else if (c == QLatin1String("VALOR")) v = Variant(1300.0);
    mv.push_back(bind(c, v));
  }
  run(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_PAGAR_MODALIDADE (%1) VALUES (%2)").arg(modalidade, binds(modalidade)), mv);
  // Characters 13 to 24 of the 47-digit line are seven zeros followed by 53250. The leading zeros
  // survive only because the line is bound and stored as text.
  EXPECT_EQ(one("SELECT SUBSTR(M.LINHA_DIGITAVEL_BOLETO, 13, 12) FROM KOLVA_FIN.TITULO_PAGAR_MODALIDADE M WHERE M.SEQUENCIAL_TITULO_PAGAR = 1")
                .toString(),
            QStringLiteral("000000053250"));

  // An attachment's file goes in by its own statement and comes back by the viewer's.
  run("INSERT INTO KOLVA_FIN.TITULO_PAGAR_ANEXOS (ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR, DESCRICAO, NOME_ARQUIVO) "
      "VALUES (KOLVA_FIN.SQ_TITULO_PAGAR_ANEXOS.NEXTVAL, 1, 'BOLETO', 'boleto.pdf')");
  const Variant anexo = one("SELECT ID_TITULO_PAGAR_ANEXOS FROM KOLVA_FIN.TITULO_PAGAR_ANEXOS");
  // The length 10 is given explicitly because the data has a zero byte after its first eight
  // characters; without it the array would end there and the final x would be lost.
  run("UPDATE KOLVA_FIN.TITULO_PAGAR_ANEXOS\n   SET ARQUIVO = :ARQUIVO\nWHERE ID_TITULO_PAGAR_ANEXOS = :ID_TITULO_PAGAR_ANEXOS",
      {bind("ARQUIVO", Variant(QByteArray("%PDF-1.4\0x", 10))), bind("ID_TITULO_PAGAR_ANEXOS", anexo)});
  const auto rs = run("SELECT NOME_ARQUIVO, ARQUIVO FROM KOLVA_FIN.TITULO_PAGAR_ANEXOS WHERE ID_TITULO_PAGAR_ANEXOS = :ID_TITULO_PAGAR_ANEXOS",
                      {bind("ID_TITULO_PAGAR_ANEXOS", anexo)});
  ASSERT_EQ(rs.rows.size(), 1u);
  // Comparing all ten bytes shows that the content is kept past the zero byte, as a binary file
  // needs.
  EXPECT_EQ(rs.rows[0][1].toBlob(), QByteArray("%PDF-1.4\0x", 10));
}

}  // namespace
