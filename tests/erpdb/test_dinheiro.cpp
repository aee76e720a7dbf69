// The money rules of the server packages on amounts whose exact result ends in 5 at the third
// decimal: each is computed in decimal and rounded half away from zero, as the server does, where
// binary arithmetic would come out a cent short.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "erpdb/server_internal.h"
#include "tests/erpdb/fixture.h"

namespace {

using rtl::Variant;

class Dinheiro : public ErpSchemaTest {
 protected:
  // The value of an expression as the text of its cents ("1.03"): a cent short shows as such.
  std::string valor(const QString& expr) {
    const Variant v = one(QStringLiteral("SELECT TO_CHAR(%1, 'FM999999990.00') FROM DUAL").arg(expr));
    return v.toString().replace(QLatin1Char(','), QLatin1Char('.')).toStdString();
  }
  void receber(int chave, const char* valor, const char* multa, const char* mora) {
    run(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, VALOR, ABATIMENTO, "
                       "VALOR_RECEBIDO, MULTA, MORA_DIARIA, DATA_VENCIMENTO) VALUES (%1, 1, %2, 0, 0, %3, %4, "
                       "TO_DATE('10/05/2026','DD/MM/YYYY'))")
            .arg(chave)
            .arg(QLatin1String(valor), QLatin1String(multa), QLatin1String(mora)));
  }
};

// Fine (a percentage of the open amount), interest (a daily amount for the days late) and the
// updated amount that adds them, three days after the due date.
TEST_F(Dinheiro, FineInterestAndUpdatedValueOfTitlesReceivable) {
  receber(1, "51.25", "2", "0.415");
  receber(2, "250.75", "2", "1.005");
  const QString base = QStringLiteral("TO_DATE('13/05/2026','DD/MM/YYYY')");
  struct Caso {
    const char* funcao;
    int titulo;
    const char* esperado;
  } casos[] = {
      {"VALOR_MULTA", 1, "1.03"},        // 2 % of 51,25 = 1,025
      {"VALOR_MULTA", 2, "5.02"},        // 2 % of 250,75 = 5,015
      {"VALOR_MORA", 1, "1.25"},         // 3 x 0,415 = 1,245
      {"VALOR_MORA", 2, "3.02"},         // 3 x 1,005 = 3,015
      {"VALOR_ATUALIZADO", 1, "53.53"},  // 51,25 + 1,03 + 1,25
      {"VALOR_ATUALIZADO", 2, "258.79"}, // 250,75 + 5,02 + 3,02
  };
  for (const auto& c : casos)
    EXPECT_EQ(valor(QStringLiteral("KOLVA_FIN.PKG_TITULO_RECEBER.%1(%2, %3)").arg(QLatin1String(c.funcao)).arg(c.titulo).arg(base)),
              std::string(c.esperado))
        << c.funcao << " " << c.titulo;
}

// The converted value of a title at the index's rate, plus the recorded gain or loss.
TEST_F(Dinheiro, ProfitOrLossConversionOfATitle) {
  run("INSERT INTO KOLVA_FIN.INDICE (CODIGO_INDICE, DESCRICAO) VALUES (2, 'DOLAR')");
  run("INSERT INTO KOLVA_FIN.MOVIMENTO_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (2, TO_DATE('01/03/2026','DD/MM/YYYY'), 5.31)");
  run("INSERT INTO KOLVA_FIN.MOVIMENTO_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (2, TO_DATE('02/03/2026','DD/MM/YYYY'), 4.6408)");
  struct Caso {
    const char* valor;
    const char* dia;
    const char* lucroPerda;
    const char* esperado;
  } casos[] = {
      {"19311.50", "01/03/2026", "0", "102544.07"},   // 102.544,065
      {"68056.25", "02/03/2026", "0", "315835.45"},   // 315.835,445
      {"68056.25", "02/03/2026", "-0.01", "315835.44"},
  };
  int chave = 1;
  for (const auto& c : casos) {
    run(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, VALOR, CODIGO_INDICE, "
                       "VALOR_LUCRO_PERDA) VALUES (%1, 1, %2, 2, %3)")
            .arg(chave)
            .arg(QLatin1String(c.valor), QLatin1String(c.lucroPerda)));
    EXPECT_EQ(valor(QStringLiteral("KOLVA_FIN.VALOR_TITULO_LUCRO_PERDA(%1, TO_DATE('%2','DD/MM/YYYY'))").arg(chave).arg(QLatin1String(c.dia))),
              std::string(c.esperado))
        << c.valor;
    ++chave;
  }
}

// What was settled of a title payable when the payments are in another currency: a foreign payment
// asked in reais is multiplied by its rate, a payment in reais into a foreign title divided by it.
TEST_F(Dinheiro, SettledValueOfPaymentsInAnotherCurrency) {
  run("INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, VALOR, CODIGO_INDICE) VALUES (1, 1, 200000, 2)");
  run("INSERT INTO KOLVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, DATA_PAGAMENTO, VALOR_LIQUIDO, "
      "MOEDA_PAGAMENTO, VALOR_COTACAO) VALUES (1, 1, TO_DATE('01/03/2026','DD/MM/YYYY'), 19311.50, 2, 5.31)");
  run("INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, VALOR, CODIGO_INDICE) VALUES (2, 1, 100, 2)");
  run("INSERT INTO KOLVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, DATA_PAGAMENTO, VALOR_LIQUIDO, "
      "MOEDA_PAGAMENTO, VALOR_COTACAO) VALUES (2, 2, TO_DATE('01/03/2026','DD/MM/YYYY'), 2.03, 1, 2)");
  const QString dia = QStringLiteral("TO_DATE('01/03/2026','DD/MM/YYYY')");
  EXPECT_EQ(valor(QStringLiteral("KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(1, %1, 1)").arg(dia)), "102544.07");
  EXPECT_EQ(valor(QStringLiteral("KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(2, %1)").arg(dia)), "1.02");   // 2,03 / 2
  EXPECT_EQ(valor(QStringLiteral("KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(2, %1)").arg(dia)), "98.98");
}

#ifndef KOLVA_TEST_ON_POSTGRESQL
// The value functions of titles receivable read the title through statements of their own and compute
// in whole cents where the amounts are cents; each value is the same as the engine's reading and the
// decimal computation give, over titles whose fine, interest and discount
// end in a half cent (also below zero), with receipts and a reversal, amounts in the billions, a rate
// with six decimals, and both ways of keeping the fine and the interest, at dates around due,
// discount and settlement.
TEST_F(Dinheiro, TitleValuesInCentsAreTheDecimalOnes) {
  struct Titulo {
    const char* valor;
    const char* abatimento;
    const char* multa;
    const char* mora;
    const char* desconto;
    const char* despesas;
  } titulos[] = {
      {"51.25", "0", "2", "0.415", "0", "0"},
      {"250.75", "0.5", "2", "1.005", "1.5", "3.1"},
      {"0.01", "0", "50", "0.005", "50", "0"},
      {"1000.05", "0", "-2.5", "-0.125", "0", "0"},
      {"9999999999.99", "0", "1.2345", "0.0007", "0.3333", "0"},
      {"77.77", "7.7", "0.000025", "0.000015", "0.000005", "0.01"},
      {"-10.05", "0", "2", "0.5", "0", "0"},
      {"100", "0", "0", "0", "0", "0"},
  };
  int chave = 0;
  for (const Titulo& t : titulos) {
    ++chave;
    run(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, VALOR, ABATIMENTO, "
                       "VALOR_RECEBIDO, MULTA, MORA_DIARIA, DESCONTO, DATA_DESCONTO, DESPESAS, DATA_VENCIMENTO) VALUES (%1, 1, %2, %3, 0, "
                       "%4, %5, %6, TO_DATE('05/05/2026','DD/MM/YYYY'), %7, TO_DATE('10/05/2026','DD/MM/YYYY'))")
            .arg(chave)
            .arg(QLatin1String(t.valor), QLatin1String(t.abatimento), QLatin1String(t.multa), QLatin1String(t.mora),
                 QLatin1String(t.desconto), QLatin1String(t.despesas)));
  }
  // Receipts of title 2 on two days (one of them reversed), and title 8 received in full.
  const QString receipt = QStringLiteral(
      "INSERT INTO KOLVA_FIN.RECEBIMENTO_TITULO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_TITULO_RECEBER, VALOR_BRUTO, VALOR_LIQUIDO, "
      "DATA) VALUES (%1, %2, %3, %4, TO_DATE('%5','DD/MM/YYYY'))");
  run(receipt.arg(1).arg(2).arg(QStringLiteral("100.15"), QStringLiteral("99.95"), QStringLiteral("08/05/2026")));
  run(receipt.arg(2).arg(2).arg(QStringLiteral("20.05"), QStringLiteral("20.05"), QStringLiteral("12/05/2026")));
  run(receipt.arg(3).arg(2).arg(QStringLiteral("-20.05"), QStringLiteral("-20.05"), QStringLiteral("13/05/2026")));
  run(receipt.arg(4).arg(8).arg(QStringLiteral("100"), QStringLiteral("100"), QStringLiteral("11/05/2026")));
  // Title 4: an invoice receipt and a cheque receipt of a cancellation kind.
  run("INSERT INTO KOLVA_FIN.TIPO_BAIXA (CODIGO_TIPO_BAIXA, DESCRICAO, TIPO, RECEBER) VALUES (77, 'CANCELAMENTO', 'N', 1)");
  run("INSERT INTO KOLVA_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_RECEBIMENTO_FATURA, SEQUENCIAL_TITULO_RECEBER, VALOR_BRUTO, VALOR_LIQUIDO, DATA) "
      "VALUES (1, 4, 300.33, 300, TO_DATE('09/05/2026','DD/MM/YYYY'))");
  run("INSERT INTO KOLVA_FIN.RECEBIMENTO_TITULO_CHEQUE (ID_RECEBIMENTO_TITULO_CHEQUE, SEQUENCIAL_TITULO_RECEBER, CODIGO_TIPO_BAIXA, "
      "VALOR_BRUTO, VALOR_LIQUIDO, DATA) VALUES (1, 4, 77, 0.05, 0.05, TO_DATE('12/05/2026','DD/MM/YYYY'))");

  const char* funcoes[] = {"VALOR_ABERTO", "VALOR_RECEBIDO", "VALOR_LIQUIDADO", "VALOR_ATUALIZADO", "VALOR_MULTA", "VALOR_MORA"};
  const char* datas[] = {"01/05/2026", "05/05/2026", "10/05/2026", "12/05/2026", "13/05/2026", "20/08/2027"};
  QStringList colunas;
  for (const char* f : funcoes) {
    for (const char* d : datas)
      colunas << QStringLiteral("KOLVA_FIN.PKG_TITULO_RECEBER.%1(T.SEQUENCIAL_TITULO_RECEBER, TO_DATE('%2','DD/MM/YYYY'))")
                     .arg(QLatin1String(f), QLatin1String(d));
    if (std::string(f) != "VALOR_MULTA" && std::string(f) != "VALOR_MORA")
      colunas << QStringLiteral("KOLVA_FIN.PKG_TITULO_RECEBER.%1(T.SEQUENCIAL_TITULO_RECEBER, NULL)").arg(QLatin1String(f));
  }
  colunas << QStringLiteral("KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_CANCELADO(T.SEQUENCIAL_TITULO_RECEBER)")
          << QStringLiteral("KOLVA_FIN.VALOR_RECEBIDO(T.SEQUENCIAL_TITULO_RECEBER)");
  const QString sql = QStringLiteral("SELECT %1 FROM KOLVA_FIN.TITULO_RECEBER T ORDER BY T.SEQUENCIAL_TITULO_RECEBER")
                          .arg(colunas.join(QStringLiteral(", ")));
  for (const char* metodo : {"", "METODO_C"}) {
    run(QStringLiteral("UPDATE KOLVA.CONFIG_KOLVA SET CALCULO_MULTA = '%1', CALCULO_MORA = '%1'").arg(QLatin1String(metodo)));
    erpdb::detail::SoDecimal() = true;
    const auto decimal = run(sql);
    erpdb::detail::SoDecimal() = false;
    const auto centavos = run(sql);
    ASSERT_EQ(decimal.rows.size(), std::size(titulos));
    ASSERT_EQ(centavos.rows.size(), decimal.rows.size());
    int diferentesDeZero = 0;
    for (size_t r = 0; r < decimal.rows.size(); ++r)
      for (int c = 0; c < colunas.size(); ++c) {
        const Variant& d = decimal.rows[r][c];
        const Variant& i = centavos.rows[r][c];
        EXPECT_EQ(d.type(), i.type()) << metodo << " title " << r + 1 << ": " << colunas[c].toStdString();
        EXPECT_EQ(d.toFloat(), i.toFloat()) << metodo << " title " << r + 1 << ": " << colunas[c].toStdString();
        if (d.toFloat() != 0) ++diferentesDeZero;
      }
    EXPECT_GT(diferentesDeZero, 100);
  }
  erpdb::detail::SoDecimal() = false;
  // A value itself (three days late: 2 % of 51,25 and 3 x 0,415, each rounded up).
  run("UPDATE KOLVA.CONFIG_KOLVA SET CALCULO_MULTA = NULL, CALCULO_MORA = NULL");
  EXPECT_EQ(valor("KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(1, TO_DATE('13/05/2026','DD/MM/YYYY'))"), "53.53");
}

// Titles payable likewise: the settled, open and updated values read through the prepared statements
// are those of the engine's reading, with payments in another currency at their rates, invoice
// payments, a reversal, a title without payments, a settled title, a missing one and one never settled
// (its values worked out in cents).
TEST_F(Dinheiro, TitlePayableValuesReadAsTheEngineReadsThem) {
  run("INSERT INTO KOLVA_FIN.INDICE (CODIGO_INDICE, DESCRICAO) VALUES (2, 'DOLAR')");
  const QString titulo = QStringLiteral(
      "INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, VALOR, ABATIMENTO, VALOR_PAGO, VALOR_JUROS, "
      "CODIGO_INDICE, DATA_VENCIMENTO, DATA_BAIXA) VALUES (%1, 1, %2, %3, 0, %4, %5, TO_DATE('10/05/2026','DD/MM/YYYY'), %6)");
  run(titulo.arg(1).arg(QStringLiteral("1000.05"), QStringLiteral("0.5"), QStringLiteral("12.35"), QStringLiteral("1"), QStringLiteral("NULL")));
  run(titulo.arg(2).arg(QStringLiteral("200"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("NULL")));
  run(titulo.arg(3).arg(QStringLiteral("51.25"), QStringLiteral("0"), QStringLiteral("1.01"), QStringLiteral("1"), QStringLiteral("NULL")));
  run(titulo.arg(4).arg(QStringLiteral("80"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"),
                        QStringLiteral("TO_DATE('11/05/2026','DD/MM/YYYY')")));
  // nothing ever settled, its interest counted once it is late
  run(titulo.arg(6).arg(QStringLiteral("300.1"), QStringLiteral("0.05"), QStringLiteral("7.77"), QStringLiteral("1"), QStringLiteral("NULL")));
  const QString pagamento = QStringLiteral(
      "INSERT INTO KOLVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, DATA_PAGAMENTO, VALOR_LIQUIDO, "
      "MOEDA_PAGAMENTO, VALOR_COTACAO) VALUES (%1, %2, TO_DATE('%3','DD/MM/YYYY'), %4, %5, %6)");
  run(pagamento.arg(1).arg(1).arg(QStringLiteral("08/05/2026"), QStringLiteral("100.15"), QStringLiteral("NULL"), QStringLiteral("NULL")));
  run(pagamento.arg(2).arg(1).arg(QStringLiteral("12/05/2026"), QStringLiteral("10.05"), QStringLiteral("2"), QStringLiteral("5.31")));
  run(pagamento.arg(3).arg(2).arg(QStringLiteral("09/05/2026"), QStringLiteral("2.03"), QStringLiteral("1"), QStringLiteral("2")));
  run(pagamento.arg(4).arg(2).arg(QStringLiteral("12/05/2026"), QStringLiteral("7.77"), QStringLiteral("2"), QStringLiteral("4.6408")));
  run("INSERT INTO KOLVA_FIN.PAGAMENTO_FATURA (SEQUENCIAL_PAGAMENTO_FATURA, SEQUENCIAL_TITULO_PAGAR, DATA, VALOR_LIQUIDO) "
      "VALUES (1, 1, TO_DATE('09/05/2026','DD/MM/YYYY'), 300.33)");
  run("INSERT INTO KOLVA_FIN.PAGAMENTO_FATURA (SEQUENCIAL_PAGAMENTO_FATURA, SEQUENCIAL_TITULO_PAGAR, DATA, VALOR_LIQUIDO) "
      "VALUES (2, 2, TO_DATE('13/05/2026','DD/MM/YYYY'), 0.05)");
  run("INSERT INTO KOLVA_FIN.ESTORNO_PAGAMENTO (ID_ESTORNO_PAGAMENTO, DATA_ESTORNO) VALUES (1, TO_DATE('12/05/2026','DD/MM/YYYY'))");
  run("INSERT INTO KOLVA_FIN.ESTORNO_PAGAMENTO_TITULO (ID_ESTORNO_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, VALOR_LIQUIDO) VALUES (1, 1, 100.15)");

  QStringList colunas;
  for (const char* d : {"01/05/2026", "09/05/2026", "10/05/2026", "12/05/2026", "20/08/2027"}) {
    const QString dia = QStringLiteral("TO_DATE('%1','DD/MM/YYYY')").arg(QLatin1String(d));
    colunas << QStringLiteral("KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(T.K, %1)").arg(dia)
            << QStringLiteral("KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(T.K, %1)").arg(dia)
            << QStringLiteral("KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(T.K, %1)").arg(dia)
            << QStringLiteral("KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(T.K, %1, 1)").arg(dia)
            << QStringLiteral("KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(T.K, %1, 2)").arg(dia);
  }
  colunas << QStringLiteral("KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(T.K)");
  const QString sql = QStringLiteral("SELECT %1 FROM (SELECT 1 K FROM DUAL UNION ALL SELECT 2 FROM DUAL UNION ALL SELECT 3 FROM DUAL "
                                     "UNION ALL SELECT 4 FROM DUAL UNION ALL SELECT 5 FROM DUAL UNION ALL SELECT 6 FROM DUAL) T ORDER BY T.K")
                          .arg(colunas.join(QStringLiteral(", ")));
  erpdb::detail::SoDecimal() = true;
  const auto engine = run(sql);
  erpdb::detail::SoDecimal() = false;
  const auto preparado = run(sql);
  ASSERT_EQ(engine.rows.size(), 6u);
  ASSERT_EQ(preparado.rows.size(), 6u);
  int diferentesDeZero = 0;
  for (size_t r = 0; r < engine.rows.size(); ++r)
    for (int c = 0; c < colunas.size(); ++c) {
      EXPECT_EQ(engine.rows[r][c].type(), preparado.rows[r][c].type()) << "title " << r + 1 << ": " << colunas[c].toStdString();
      EXPECT_EQ(engine.rows[r][c].toFloat(), preparado.rows[r][c].toFloat()) << "title " << r + 1 << ": " << colunas[c].toStdString();
      if (engine.rows[r][c].toFloat() != 0) ++diferentesDeZero;
    }
  EXPECT_GT(diferentesDeZero, 30);
  // title 1 settled by 12/05: 100,15 + 300,33 + 10,05 x 5,31 (53,37) - the reversal of 100,15
  EXPECT_EQ(valor("KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(1, TO_DATE('12/05/2026','DD/MM/YYYY'), 1)"), "353.70");
  // title 6 late on 12/05: 300,10 - 0,05 + 7,77
  EXPECT_EQ(valor("KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(6, TO_DATE('12/05/2026','DD/MM/YYYY'))"), "307.82");
}
#endif

// A title's value shared among cost lines by an apportionment table: each share rounded half away
// from zero, the last line taking the remainder.
TEST_F(Dinheiro, CostLinesShareTheValueInCents) {
  run("INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, VALOR) VALUES (1, 1, 51.25)");
  run("INSERT INTO KOLVA_GER.TABELA_RATEIO (ID_TABELA_RATEIO, DESCRICAO) VALUES (1, 'DUAS PARTES')");
  run("INSERT INTO KOLVA_GER.TABELA_RATEIO_ITEM (ID_TABELA_RATEIO_ITEM, ID_TABELA_RATEIO, CODIGO_EMPENHO, PERCENTUAL) VALUES (1, 1, 1, 2)");
  run("INSERT INTO KOLVA_GER.TABELA_RATEIO_ITEM (ID_TABELA_RATEIO_ITEM, ID_TABELA_RATEIO, CODIGO_EMPENHO, PERCENTUAL) VALUES (2, 1, 2, 98)");
  run("BEGIN KOLVA_GER.PKG_TABELA_RATEIO_ITEM.INCLUIR_CUSTO_TITULO_PAGAR(1, 1); END;");
  EXPECT_EQ(valor("(SELECT VALOR FROM KOLVA_FIN.CUSTO_TITULO_PAGAR WHERE CODIGO_EMPENHO = 1)"), "1.03");
  EXPECT_EQ(valor("(SELECT VALOR FROM KOLVA_FIN.CUSTO_TITULO_PAGAR WHERE CODIGO_EMPENHO = 2)"), "50.22");
}

}  // namespace
