// The demo database of payables and contracts: it opens, the contract list shows its rows, rates are
// never 0, titles payable come in every state and currency, and the working-capital schedule holds
// the titles the database gave it.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "contracts/u_contrato.h"
#include "platform/rtl/datetime.h"
#include "tests/erpdb/fixture.h"

namespace {

using rtl::Variant;
using P = db::BoundParam;

// Runs on the demo data, so the fixed counts, codes and amounts in these tests describe that data
// and have to change along with it.
class Demo : public ErpEngineTest {};

TEST_F(Demo, ContractListShowsTheContractsOfEachCompany) {
  // Today comes from the server, the same clock the demo dates and the statements use. As a whole
  // number of days it allows plain arithmetic such as hoje - 365.
  const double hoje = std::floor(one("SELECT TRUNC(SYSDATE) FROM DUAL").toFloat());
  auto lista = [&](int empresa) {
    // Runs the contract list's own statement, not a copy of it. Type 0 does not narrow the list:
    // company 1 returns contracts of five types with it.
    return engine->execute(SqlContrato(), {P{QStringLiteral("CODIGO_EMPRESA"), Variant(empresa)},
                                           P{QStringLiteral("DATA_INICIAL"), Variant::fromDateTime(hoje - 365)},
                                           P{QStringLiteral("DATA_FINAL"), Variant::fromDateTime(hoje)},
                                           P{QStringLiteral("ID_TIPO_CONTRATO"), Variant(0)},
                                           P{QStringLiteral("DATA_BASE"), Variant::fromDateTime(hoje)}});
  };
  const auto matriz = lista(1);
  EXPECT_EQ(matriz.rows.size(), 5u);
  std::set<QString> tipos;
  // Finds the column by name, so the test does not depend on the order of the select list. The -1
  // for a missing column is stopped by the assertion below before it can be used as an index.
  const int col = [&] {
    for (size_t i = 0; i < matriz.columns.size(); ++i)
      if (matriz.columns[i].name == QLatin1String("TIPO_CONTRATO")) return int(i);
    return -1;
  }();
  ASSERT_GE(col, 0);
  for (const auto& r : matriz.rows) tipos.insert(r[col].toString());
  // Five rows and five different types together mean that each type occurs exactly once.
  EXPECT_EQ(tipos, (std::set<QString>{"FO", "CL", "DP", "CG", "CO"}));
  // Company 2's working-capital contract: value 60,000.00 in six instalments, two settled.
  const auto distribuidora = lista(2);
  // Has to stop the test on failure, because the loop below reads rows[0].
  ASSERT_EQ(distribuidora.rows.size(), 1u);
  for (size_t i = 0; i < distribuidora.columns.size(); ++i) {
    const QString& n = distribuidora.columns[i].name;
    if (n == QLatin1String("CAPITAL_VALOR_INICIAL")) {
      EXPECT_DOUBLE_EQ(distribuidora.rows[0][i].toFloat(), 60000);
    }
    if (n == QLatin1String("VALOR_ABERTO")) {
      // The two settled instalments account for 20,000 of the 60,000.
      EXPECT_DOUBLE_EQ(distribuidora.rows[0][i].toFloat(), 40000);
    }
  }
}

// The list's sums by type read the contract's titles by their contract and the instalments' titles as a
// set: the same values as the sums over "title IN (the contract's titles)", also for a title named by
// two instalments, an instalment without a title, a title of no contract and a contract without titles.
TEST_F(Demo, ContractListSumsAsOverTheSetOfTheContractsTitles) {
  const double hoje = std::floor(one("SELECT TRUNC(SYSDATE) FROM DUAL").toFloat());
  // MIN yields exactly one row in any case: the lowest id when several types share the code, null
  // when there is none. The assertions below catch the null.
  auto tipo = [&](const char* t) {
    return one(QStringLiteral("SELECT MIN(ID_TIPO_CONTRATO) FROM KOLVA_FIN.TIPO_CONTRATO WHERE TIPO = '%1'").arg(QLatin1String(t)));
  };
  const Variant fo = tipo("FO"), cg = tipo("CG");
  ASSERT_FALSE(fo.isNull());
  ASSERT_FALSE(cg.isNull());
  // Dated three days ago and of company 1, so that the contract falls inside the period and
  // company the list is asked for.
  auto contrato = [&](int id, const Variant& t) {
    run(QStringLiteral("INSERT INTO KOLVA_FIN.CONTRATO (ID_CONTRATO, ID_TIPO_CONTRATO, DESCRICAO, DATA, DATA_VENCIMENTO, VALOR, "
                       "CODIGO_FORNECEDOR, CODIGO_EMPRESA, CODIGO_INDICE) VALUES (:ID, :T, 'Teste', TRUNC(SYSDATE) - 3, "
                       "TRUNC(SYSDATE) + 30, 1000, 1, 1, 1)"),
        {P{QStringLiteral("ID"), Variant(id)}, P{QStringLiteral("T"), t}});
  };
  // `vence` is the due date in days from today, negative for an overdue title. A null `idContrato`
  // leaves the title outside any contract. The interest of 2.5 makes the updated value differ from
  // the open one when a title is late.
  auto titulo = [&](int seq, const Variant& idContrato, double valor, int vence) {
    run(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, NUMERO_TITULO, VALOR, VALOR_JUROS, "
                       "DATA_VENCIMENTO, VALOR_PAGO, ID_CONTRATO, SEQUENCIAL_ESPECIE_TITULO) "
                       "VALUES (:S, 1, 'T', :V, 2.5, TRUNC(SYSDATE) + :D, 0, :C, 1)"),
        {P{QStringLiteral("S"), Variant(seq)}, P{QStringLiteral("V"), Variant(valor)}, P{QStringLiteral("D"), Variant(vence)},
         P{QStringLiteral("C"), idContrato}});
  };
  // Adds a payment row dated yesterday, within the base date of today. VALOR_PAGO of the title
  // stays 0, so the sums have to come from the payment rows.
  auto pagamento = [&](int seq, int titulo, double valor) {
    run(QStringLiteral("INSERT INTO KOLVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, DATA_PAGAMENTO, "
                       "VALOR_BRUTO, VALOR_LIQUIDO) VALUES (:P, :T, TRUNC(SYSDATE) - 1, :V, :V)"),
        {P{QStringLiteral("P"), Variant(seq)}, P{QStringLiteral("T"), Variant(titulo)}, P{QStringLiteral("V"), Variant(valor)}});
  };
  // Links a contract to a title through an instalment, independently of the title's own
  // ID_CONTRATO. A null `titulo` stands for an instalment that has no title yet.
  auto parcela = [&](int id, int idContrato, int numero, const Variant& titulo) {
    run(QStringLiteral("INSERT INTO KOLVA_FIN.CONTRATO_PARCELAS (ID_CONTRATO_PARCELAS, ID_CONTRATO, NUMERO_PARCELA, "
                       "SEQUENCIAL_TITULO_PAGAR) VALUES (:I, :C, :N, :T)"),
        {P{QStringLiteral("I"), Variant(id)}, P{QStringLiteral("C"), Variant(idContrato)}, P{QStringLiteral("N"), Variant(numero)},
         P{QStringLiteral("T"), titulo}});
  };
  contrato(9001, fo);  // two titles, one paid twice, one overdue
  titulo(990001, Variant(9001), 300, 10);
  titulo(990002, Variant(9001), 200.35, -5);
  // With two payments on one title, a plain join of titles and payments would count its 300 twice.
  // The right figures are 100 + 50.25 = 150.25 paid and 149.75 + 200.35 = 350.10 open.
  pagamento(990101, 990001, 100);
  pagamento(990102, 990001, 50.25);
  contrato(9002, fo);  // no titles
  // Its contract is null and equals no contract's id, so neither the 70 nor its payment may turn
  // up in any sum.
  titulo(990003, Variant(), 70, 1);  // of no contract
  pagamento(990103, 990003, 70);
  contrato(9003, cg);  // one title named by two instalments, an instalment without a title
  titulo(990004, Variant(), 500, -2);
  pagamento(990104, 990004, 30);
  // Both instalments name the same title, which must count once: 500 and 30, where a join over the
  // instalments would give 1000 and 60.
  parcela(990201, 9003, 1, Variant(990004));
  parcela(990202, 9003, 2, Variant(990004));
  // The null it puts into the set matches no title and must not disturb the sums of the others.
  parcela(990203, 9003, 3, Variant());
  // Here the set holds nothing but a null. For this type the sums are then 0, unlike contract
  // 9002, whose open value is null.
  contrato(9004, cg);  // instalments without titles only
  parcela(990204, 9004, 1, Variant());

  const std::vector<P> binds{P{QStringLiteral("CODIGO_EMPRESA"), Variant(1)},
                             P{QStringLiteral("DATA_INICIAL"), Variant::fromDateTime(hoje - 365)},
                             P{QStringLiteral("DATA_FINAL"), Variant::fromDateTime(hoje)},
                             P{QStringLiteral("ID_TIPO_CONTRATO"), Variant(0)},
                             P{QStringLiteral("DATA_BASE"), Variant::fromDateTime(hoje)}};
  const auto lista = run(SqlContrato(), binds);
  // ADD_FAILURE is used because a fatal assertion cannot return from a lambda that yields a value.
  // The 0 keeps the index valid, and the test carries on already marked as failed.
  auto coluna = [&](const char* nome) {
    for (size_t i = 0; i < lista.columns.size(); ++i)
      if (lista.columns[i].name == QLatin1String(nome)) return int(i);
    ADD_FAILURE() << nome;
    return 0;
  };
  const int id = coluna("ID_CONTRATO"), tp = coluna("TIPO_CONTRATO");
  // Same order as the four expressions selected by `referencia`; the comparison below pairs them
  // by position.
  const int valores[] = {coluna("VALOR_LIQUIDADO"), coluna("VALOR_ABERTO"), coluna("VALOR_ATUALIZADO"), coluna("CAPITAL_VALOR_INICIAL")};
  // The sums over the set of the contract's titles, by type.
  const QString pagos = QStringLiteral("(SELECT TP.SEQUENCIAL_TITULO_PAGAR FROM KOLVA_FIN.TITULO_PAGAR TP WHERE TP.ID_CONTRATO = :C)");
  const QString parcelas = QStringLiteral("(SELECT CP.SEQUENCIAL_TITULO_PAGAR FROM KOLVA_FIN.CONTRATO_PARCELAS CP WHERE CP.ID_CONTRATO = :C)");
  // Builds the reference query: %1 is the set of titles, %2 the result for an empty sum and %3 the
  // fourth column. IN tests membership, so duplicates in the set cannot multiply a title's value.
  auto referencia = [&](const QString& conjunto, bool capital) {
    // An empty sum of open or updated values is 0 for CG and stays null for the other types. The
    // paid sum falls back to 0 for all of them.
    const QString zero = capital ? QStringLiteral("0") : QStringLiteral("NULL");
    return QStringLiteral(
               "SELECT NVL((SELECT SUM(P.VALOR_LIQUIDO) FROM KOLVA_FIN.PAGAMENTO_TITULO P WHERE P.SEQUENCIAL_TITULO_PAGAR IN %1), 0), "
               "NVL((SELECT SUM(KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(X.SEQUENCIAL_TITULO_PAGAR, :D)) FROM KOLVA_FIN.TITULO_PAGAR X "
               "WHERE X.SEQUENCIAL_TITULO_PAGAR IN %1), %2), "
               "NVL((SELECT SUM(KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(X.SEQUENCIAL_TITULO_PAGAR, :D)) FROM KOLVA_FIN.TITULO_PAGAR X "
               "WHERE X.SEQUENCIAL_TITULO_PAGAR IN %1), %2), "
               "%3 FROM DUAL")
        .arg(conjunto, zero,
             capital ? QStringLiteral("NVL((SELECT SUM(Y.VALOR) FROM KOLVA_FIN.TITULO_PAGAR Y WHERE Y.SEQUENCIAL_TITULO_PAGAR IN %1), 0)").arg(conjunto)
                     : QStringLiteral("0"));
  };
  int vistos = 0;
  for (const auto& row : lista.rows) {
    const QString t = row[tp].toString();
    // The reference covers these three types; contracts of other types are left out of the
    // comparison.
    if (t != QLatin1String("FO") && t != QLatin1String("DP") && t != QLatin1String("CG")) continue;
    const bool capital = t == QLatin1String("CG");
    const auto esperado = run(referencia(capital ? parcelas : pagos, capital),
                              {P{QStringLiteral("C"), row[id]}, P{QStringLiteral("D"), Variant::fromDateTime(hoje)}});
    ASSERT_EQ(esperado.rows.size(), 1u);
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(row[id].toString().toStdString() + " column " + std::to_string(k));
      // Compared on its own, because the numeric check below does not tell a null from a number.
      EXPECT_EQ(row[valores[k]].isNull(), esperado.rows[0][k].isNull());
      EXPECT_NEAR(row[valores[k]].toFloat(), esperado.rows[0][k].toFloat(), 1e-9);
    }
    ++vistos;
  }
  // Guards against a loop that compared nothing. Four of these contracts were added above, so at
  // least two must come from the demo data.
  EXPECT_GE(vistos, 6);
  // The cases themselves: payments of 150.25 on contract 9001, none on 9002, 30 (once) on 9003.
  for (const auto& row : lista.rows) {
    if (row[id].toInt() == 9001) EXPECT_DOUBLE_EQ(row[valores[0]].toFloat(), 150.25);
    // The open value of a contract without titles is null, not 0.
    if (row[id].toInt() == 9002) EXPECT_TRUE(row[valores[1]].isNull());
    if (row[id].toInt() == 9003) {
      EXPECT_DOUBLE_EQ(row[valores[0]].toFloat(), 30);
      EXPECT_DOUBLE_EQ(row[valores[3]].toFloat(), 500);
    }
  }
}

TEST_F(Demo, RatesAreNeverZeroAndTitlesComeInEveryStateAndCurrency) {
  // Every currency of a title or contract has a rate above 0 on every day from a year back to today.
  const auto moedas = engine->execute(
      "SELECT DISTINCT CODIGO_INDICE FROM (SELECT CODIGO_INDICE FROM KOLVA_FIN.TITULO_PAGAR UNION SELECT CODIGO_INDICE FROM KOLVA_FIN.CONTRATO "
      "UNION SELECT CODIGO_INDICE FROM KOLVA_FIN.INDICE) WHERE CODIGO_INDICE IS NOT NULL",
      {});
  // Without this, an empty or short list of currencies would let the loops below pass with little
  // or nothing checked.
  EXPECT_GE(moedas.rows.size(), 3u);
  for (const auto& m : moedas.rows)
    for (int dias : {365, 200, 45, 1, 0}) {
      // A null here would mean that no movement exists on or before that day. The days are
      // samples, from 365 days back to today.
      const Variant v = one("SELECT KOLVA_FIN.VALOR_INDICE(:I, TRUNC(SYSDATE) - :D) FROM DUAL",
                            {P{QStringLiteral("I"), m[0]}, P{QStringLiteral("D"), Variant(dias)}});
      EXPECT_FALSE(v.isNull()) << m[0].toInt() << " " << dias;
      EXPECT_GT(v.toFloat(), 0) << m[0].toInt() << " " << dias;
    }
  // `condicao` is pasted after "CODIGO_EMPRESA = 1 AND", so a condition with an OR would need its
  // own parentheses. The states may overlap: a partly paid title can be overdue too.
  struct Estado {
    const char* nome;
    const char* condicao;
  } estados[] = {
      {"open", "DATA_BAIXA IS NULL AND NVL(VALOR_PAGO, 0) = 0 AND DATA_VENCIMENTO >= TRUNC(SYSDATE)"},
      {"overdue", "DATA_BAIXA IS NULL AND DATA_VENCIMENTO < TRUNC(SYSDATE)"},
      {"partly paid", "DATA_BAIXA IS NULL AND VALOR_PAGO > 0 AND VALOR_PAGO < VALOR"},
      {"paid", "DATA_BAIXA IS NOT NULL AND VALOR_PAGO >= VALOR"},
      {"cancelled", "DATA_BAIXA IS NOT NULL AND NVL(VALOR_PAGO, 0) = 0"},
      {"in dollars", "CODIGO_INDICE = 2"},
      {"in euros", "CODIGO_INDICE = 3"},
      {"with modalities of several paying banks",
       "SEQUENCIAL_TITULO_PAGAR IN (SELECT SEQUENCIAL_TITULO_PAGAR FROM KOLVA_FIN.TITULO_PAGAR_MODALIDADE GROUP BY SEQUENCIAL_TITULO_PAGAR "
       "HAVING COUNT(DISTINCT CODIGO_BANCO_MODALIDADE) > 1)"},
      {"with occurrences", "SEQUENCIAL_TITULO_PAGAR IN (SELECT SEQUENCIAL_TITULO_PAGAR FROM KOLVA_FIN.HISTORICO_OCORRENCIA)"},
      {"through invoice due dates", "SEQUENCIAL_TITULO_PAGAR IN (SELECT SEQUENCIAL_TITULO_PAGAR FROM KOLVA_MAT.VENCIMENTOS_NOTA)"},
  };
  // Asks for at least one title of company 1 per state; `nome` identifies the state in the failure
  // message.
  for (const Estado& e : estados)
    EXPECT_GT(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR WHERE CODIGO_EMPRESA = 1 AND %1").arg(QString::fromLatin1(e.condicao)))
                  .toInt(),
              0)
        << e.nome;
  // The modality window's lists of a paying bank.
  for (const char* lista : {"SELECT modalidade_pagamento, descricao_modalidade, codigo_banco, tipo, eviar_observacao "
                            "FROM kolva_fin.v_descricao_modalidade_pagto WHERE codigo_banco = :codigo_banco ORDER BY descricao_modalidade",
                            "SELECT finalidade_doc, descricao_finalidade_doc, codigo_banco FROM kolva_fin.v_finalidade_doc_pagto WHERE codigo_banco = :codigo_banco",
                            "SELECT comp_tipo_servico, descricao_comp_tipo_servico, codigo_banco FROM kolva_fin.v_comp_tipo_servico_pagto WHERE codigo_banco = :codigo_banco",
                            "SELECT finalidade_ted, descricao_finalidade_ted, codigo_banco FROM kolva_fin.v_finalidade_ted_pagto WHERE codigo_banco = :codigo_banco"})
    for (int banco : {41, 422, 637, 756})
      EXPECT_GT(engine->execute(QString::fromLatin1(lista), {P{QStringLiteral("codigo_banco"), Variant(banco)}}).rows.size(), 0u) << lista << banco;
  // Every title has its species, and its cost lines never exceed its value.
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR T WHERE NOT EXISTS (SELECT 1 FROM KOLVA_FIN.ESPECIE_TITULO E "
                "WHERE E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO)")
                .toInt(),
            0);
  // Equal sums are allowed. A title without cost lines has a null sum, which makes the comparison
  // null and leaves the title out of the count.
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR T WHERE T.VALOR < (SELECT SUM(C.VALOR) FROM KOLVA_FIN.CUSTO_TITULO_PAGAR C "
                "WHERE C.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)")
                .toInt(),
            0);
  // The working-capital schedule as the contract window reads it: six instalments numbered 1 to 6,
  // each with its title; the settled ones find the CDI of their settlement day.
  const auto capital = engine->execute(
      "SELECT P.NUMERO_PARCELA, TP.SEQUENCIAL_TITULO_PAGAR, "
      "       (SELECT M.VALOR FROM KOLVA_FIN.MOVIMENTO_INDICE M WHERE M.CODIGO_INDICE = PR.PRODUTO_FINANCEIRO_COD_INDICE "
      "         AND M.DATA = NVL(NVL(TP.DATA_BAIXA, KOLVA_FIN.PKG_TITULO_PAGAR.DATA_PAGAMENTO(TP.SEQUENCIAL_TITULO_PAGAR)), TRUNC(SYSDATE))) VALOR_CDI, "
      "       R.FORMULA, R.FORMULA_VALIDA "
      "  FROM KOLVA_FIN.CONTRATO_PARCELAS P, KOLVA_FIN.TITULO_PAGAR TP, KOLVA_FIN.CONTRATO C, KOLVA_FIN.PARAMETROS PR, "
      "       KOLVA_FIN.PRODUTO_FINANCEIRO PF, KOLVA_FIN.ROTINA_CALCULO R "
      " WHERE P.ID_CONTRATO = :ID_CONTRATO AND TP.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR AND C.ID_CONTRATO = P.ID_CONTRATO "
      "   AND PR.CODIGO_EMPRESA = C.CODIGO_EMPRESA AND PF.ID_PRODUTO_FINANCEIRO (+) = C.ID_PRODUTO_FINANCEIRO "
      "   AND R.ID_ROTINA_CALCULO (+) = PF.ID_ROTINA_CALCULO "
      " ORDER BY P.NUMERO_PARCELA",
      {P{QStringLiteral("ID_CONTRATO"), Variant(7)}});
  // The product and its routine are outer joined, so a contract without them would still list its
  // instalments. The count therefore says nothing about them; the check of column 4 below does.
  ASSERT_EQ(capital.rows.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i + 1);
    // The statement looks for a movement on exactly that day, unlike VALOR_INDICE, which goes back
    // to an earlier one. The demo data therefore needs a rate on today's date and on each
    // settlement day.
    EXPECT_FALSE(capital.rows[i][2].isNull());   // settled: its day; open: today
    EXPECT_GT(capital.rows[i][2].toFloat(), 0);
    // FORMULA_VALIDA would be null if the outer joins had found no routine, so 'S' also shows that
    // the contract leads to one.
    EXPECT_EQ(capital.rows[i][4].toString(), QStringLiteral("S"));
  }
  // The working-capital schedule: six instalments numbered 1 to 6, each with its title.
  const auto agenda = engine->execute(
      "SELECT P.NUMERO_PARCELA, TP.NUMERO_TITULO, TP.DATA_BAIXA FROM KOLVA_FIN.CONTRATO_PARCELAS P, KOLVA_FIN.TITULO_PAGAR TP "
      "WHERE P.ID_CONTRATO = 7 AND TP.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR ORDER BY P.NUMERO_PARCELA",
      {});
  ASSERT_EQ(agenda.rows.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(agenda.rows[i][0].toInt(), i + 1);
    EXPECT_EQ(agenda.rows[i][1].toString(), QStringLiteral("CG7-%1").arg(i + 1));
    // Rows 0 and 1 are the settled instalments and must have a settlement date; the other four
    // must have none.
    EXPECT_EQ(agenda.rows[i][2].isNull(), i >= 2);
  }
}

}  // namespace
