// The amounts of a settlement, through every kind: title 1009 (1.000,00, abatement 50,00, 5 % off
// until its discount date) settled today. What is booked adds up (gross + additions - discounts =
// net), the abatement counts once (in the open amount), and a receipt row changed in the detail
// window with nothing typed keeps its amounts. The expected amounts are worked out here in decimal
// from the title's own row.
#include <boost/multiprecision/cpp_dec_float.hpp>

#include "platform/rtl/datetime.h"
#include "receivables/u_recebimento_titulo.h"
#include "receivables/u_recebimento_titulo_banco.h"
#include "receivables/u_recebimento_titulo_banco_detalhe.h"
#include "receivables/u_recebimento_titulo_cheque.h"
#include "receivables/u_recebimento_titulo_cheque_detalhe.h"
#include "receivables/u_recebimento_titulo_conversao.h"
#include "receivables/u_recebimento_titulo_conversao_detalhe.h"
#include "tests/receipts/fixture.h"

namespace {

using Dec = boost::multiprecision::cpp_dec_float_50;

// Half a cent away from zero, as the server rounds.
Dec Centavos(const Dec& v) {
  const Dec c = v * 100;
  return (c < 0 ? -boost::multiprecision::floor(-c + Dec("0.5")) : boost::multiprecision::floor(c + Dec("0.5"))) / 100;
}
Dec Lido(const rtl::Variant& v) {
  return v.isNull() ? Dec(0) : Dec(v.toString().replace(QLatin1Char(','), QLatin1Char('.')).toStdString());
}
double D(const Dec& v) { return v.convert_to<double>(); }

class Valores1009 : public JanelaLiquidacao {
 public:
  void SetUp() override {
    ErpDbTest::SetUp();
    // The title's row, read as the clerk's database holds it.
    const Dec valor = Lido(one(QStringLiteral("SELECT VALOR FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1009")));
    const Dec abatimento =
        Lido(one(QStringLiteral("SELECT ABATIMENTO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1009")));
    const Dec percentual =
        Lido(one(QStringLiteral("SELECT DESCONTO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1009")));
    ASSERT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1009 "
                                 "AND DATA_DESCONTO >= TRUNC(SYSDATE) AND DATA_VENCIMENTO > TRUNC(SYSDATE) "
                                 "AND NVL(VALOR_RECEBIDO, 0) = 0 AND DATA_BAIXA IS NULL")).toInt(),
              1);   // within its discount date, not overdue, nothing received
    bruto = valor - abatimento;                       // 950,00
    desconto = Centavos(bruto * percentual / 100);    // 47,50
    liquido = bruto - desconto;                       // 902,50
    ASSERT_EQ(D(bruto), 950.0);
    ASSERT_EQ(D(desconto), 47.5);
    AbreJanela();
    BuscaChave(1009);
    ASSERT_EQ(W().Q_Titulo_Aberto->RecordCount(), 1);
  }

  // The work row as the detail window or the receipt window shows it.
  void ConfereLinha(const char* onde) {
    SCOPED_TRACE(onde);
    db::TQuery& w = *W().Q_Recebimento_Titulo;
    auto v = [&w](const char* c) { return w.FieldByName(QString::fromLatin1(c)).AsFloat(); };
    EXPECT_DOUBLE_EQ(v("VALOR_BRUTO"), D(bruto));
    EXPECT_DOUBLE_EQ(v("DESCONTO1") + v("DESCONTO2"), D(desconto));
    EXPECT_DOUBLE_EQ(v("ACRESCIMO1") + v("ACRESCIMO2"), 0.0);
    EXPECT_DOUBLE_EQ(v("VALOR_LIQUIDO"), D(liquido));
  }

  // The receipt row booked in `tabela`, and the title settled by it.
  void ConfereRecebimento(const char* tabela, const Dec& descontoEsperado, const Dec& liquidoEsperado) {
    SCOPED_TRACE(tabela);
    auto soma = [&](const char* expr) {
      return Lido(one(QStringLiteral("SELECT SUM(%1) FROM KOLVA_FIN.%2 WHERE SEQUENCIAL_TITULO_RECEBER = 1009")
                          .arg(QString::fromLatin1(expr), QString::fromLatin1(tabela))));
    };
    ASSERT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.%1 WHERE SEQUENCIAL_TITULO_RECEBER = 1009")
                      .arg(QString::fromLatin1(tabela)))
                  .toInt(),
              1);
    const Dec b = soma("VALOR_BRUTO"), a = soma("ACRESCIMO1 + ACRESCIMO2"), d = soma("DESCONTO1 + DESCONTO2"),
              l = soma("VALOR_LIQUIDO");
    EXPECT_EQ(b, bruto);
    EXPECT_EQ(a, Dec(0));
    EXPECT_EQ(d, descontoEsperado);
    EXPECT_EQ(l, liquidoEsperado);
    EXPECT_EQ(b + a - d, l);
    EXPECT_FALSE(one(QStringLiteral("SELECT DATA_BAIXA FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1009")).isNull());
    EXPECT_EQ(Lido(one(QStringLiteral("SELECT VALOR_RECEBIDO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1009"))),
              bruto);
    EXPECT_EQ(Lido(one(QStringLiteral("SELECT KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(1009) FROM DUAL"))), Dec(0));
  }
  void ConfereRecebimento(const char* tabela) { ConfereRecebimento(tabela, desconto, liquido); }

  // Runs the receipt row detail window on the current work row and saves it as it stands.
  void ModificaSemAlterar(std::function<void()> abre) {
    ui.OnModal(QStringLiteral("F_Recebimento_Titulo_Banco_Detalhe"), [&](ui::TForm& f) {
      ConfereLinha("detail window");
      dynamic_cast<TF_Recebimento_Titulo_Banco_Detalhe&>(f).B_Grava->Click();
    });
    abre();
    ConfereLinha("after the detail window");
  }

  Dec bruto, desconto, liquido;
};

// The direct kinds: the detail window is the confirmation, and its save runs the amount rule.
TEST_F(Valores1009, DirectKindsBookWhatTheDetailWindowShows) {
  for (int tipo : {3, 5, 6}) {   // À VISTA, FOLHA, CANCELAMENTO
    SCOPED_TRACE(tipo);
    exec(QStringLiteral("DELETE FROM KOLVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_TITULO_RECEBER = 1009"));
    W().Reativa_Sql();
    ASSERT_EQ(W().Q_Titulo_Aberto->RecordCount(), 1);
    Tipo(tipo);
    ui.OnModal(QStringLiteral("F_Recebimento_Titulo_Banco_Detalhe"), [&](ui::TForm& f) {
      auto& d = dynamic_cast<TF_Recebimento_Titulo_Banco_Detalhe&>(f);
      ConfereLinha("detail window");
      EXPECT_EQ(d.DBEdit9->Text(), QStringLiteral("47,50"));
      EXPECT_EQ(d.DBEdit6->Text(), QStringLiteral("902,50"));
      d.B_Grava->Click();
    });
    W().b_baixar->Click();
    ConfereRecebimento("RECEBIMENTO_FATURA");
  }
}

TEST_F(Valores1009, BankKindWithAndWithoutModifica) {
  for (bool modifica : {false, true}) {
    SCOPED_TRACE(modifica ? "Modifica" : "straight");
    exec(QStringLiteral("DELETE FROM KOLVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 1009"));
    W().Reativa_Sql();
    ASSERT_EQ(W().Q_Titulo_Aberto->RecordCount(), 1);
    Liquida<TF_Recebimento_Titulo_Banco>(1, "F_Recebimento_Titulo_Banco", [&](TF_Recebimento_Titulo_Banco& b) {
      ConfereLinha("bank window");
      EXPECT_EQ(b.Label9->Caption(), QStringLiteral("902,50"));
      if (modifica) ModificaSemAlterar([&] { b.b_modifica->Click(); });
      EXPECT_EQ(b.Label9->Caption(), QStringLiteral("902,50"));
      b.B_OK->Click();
    });
    ConfereRecebimento("RECEBIMENTO_TITULO");
    const QString mov = one(QStringLiteral("SELECT SEQUENCIAL_MOVIMENTO_BANCARIO FROM KOLVA_FIN.RECEBIMENTO_TITULO "
                                           "WHERE SEQUENCIAL_TITULO_RECEBER = 1009")).toString();
    EXPECT_EQ(Lido(one(QStringLiteral("SELECT VALOR FROM KOLVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = %1")
                           .arg(mov))),
              liquido);
  }
}

TEST_F(Valores1009, ChequeKindWithAndWithoutModifica) {
  for (bool modifica : {false, true}) {
    SCOPED_TRACE(modifica ? "Modifica" : "straight");
    exec(QStringLiteral("DELETE FROM KOLVA_FIN.RECEBIMENTO_TITULO_CHEQUE WHERE SEQUENCIAL_TITULO_RECEBER = 1009"));
    W().Reativa_Sql();
    ASSERT_EQ(W().Q_Titulo_Aberto->RecordCount(), 1);
    Liquida<TF_Recebimento_Titulo_Cheque>(2, "F_Recebimento_Titulo_Cheque", [&](TF_Recebimento_Titulo_Cheque& r) {
      ConfereLinha("cheque window");
      EXPECT_EQ(r.lbTotal->Caption(), QStringLiteral("902,50"));
      if (modifica) ModificaSemAlterar([&] { r.b_modifica_titulo->Click(); });
      EXPECT_EQ(r.lbTotal->Caption(), QStringLiteral("902,50"));
      ui.OnModal(QStringLiteral("F_Recebimento_Titulo_Cheque_Detalhe"), [&](ui::TForm& f) {
        auto& d = dynamic_cast<TF_Recebimento_Titulo_Cheque_Detalhe&>(f);
        db::TDataSet& c = *d.MainTable;
        // The cheque proposes the titles' net.
        EXPECT_DOUBLE_EQ(c.FieldByName(QStringLiteral("VALOR")).AsFloat(), D(liquido));
        c.FieldByName(QStringLiteral("CODIGO_BANCO")).SetAsInteger(237);
        c.FieldByName(QStringLiteral("CODIGO_AGENCIA")).SetAsString(QStringLiteral("1234"));
        c.FieldByName(QStringLiteral("NUMERO_CONTA")).SetAsString(QStringLiteral("456789"));
        c.FieldByName(QStringLiteral("NUMERO_CHEQUE")).SetAsString(modifica ? QStringLiteral("000124") : QStringLiteral("000123"));
        c.FieldByName(QStringLiteral("VENCIMENTO")).SetAsDateTime(rtl::Date() + 10);
        d.B_Grava->Click();
      });
      r.b_adiciona->Click();
      EXPECT_EQ(r.lbTotalCheque->Caption(), QStringLiteral("902,50"));
      r.B_OK->Click();
    });
    ConfereRecebimento("RECEBIMENTO_TITULO_CHEQUE");
  }
}

// A conversion renews the open amount: the new titles add up to the gross, and the database books
// the origin title for it with no discount.
TEST_F(Valores1009, ConversionRenewsTheOpenAmount) {
  Liquida<TF_Recebimento_Titulo_Conversao>(4, "F_Recebimento_Titulo_Conversao", [&](TF_Recebimento_Titulo_Conversao& c) {
    ConfereLinha("conversion window");
    EXPECT_EQ(c.lbTotal->Caption(), QStringLiteral("950,00"));
    ui.OnModal(QStringLiteral("F_Recebimento_Titulo_Conversao_Detalhe"), [&](ui::TForm& f) {
      auto& d = dynamic_cast<TF_Recebimento_Titulo_Conversao_Detalhe&>(f);
      db::TDataSet& t = *d.MainTable;
      EXPECT_DOUBLE_EQ(t.FieldByName(QStringLiteral("VALOR")).AsFloat(), D(bruto));
      t.FieldByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL")).SetAsDateTime(rtl::Date() + 60);
      t.FieldByName(QStringLiteral("DATA_VENCIMENTO")).SetAsDateTime(rtl::Date() + 60);
      d.B_Grava->Click();
    });
    c.b_adiciona->Click();
    c.B_OK->Click();
  });
  ConfereRecebimento("RECEBIMENTO_FATURA", Dec(0), bruto);
}

}  // namespace
