// The money rules of the server packages on amounts whose exact result ends in 5 at the third
// decimal: each is computed in decimal and rounded half away from zero, as the server does, where
// binary arithmetic would come out a cent short.
#include <gtest/gtest.h>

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
