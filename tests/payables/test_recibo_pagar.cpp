// The payment receipts of titles payable, read back from their PDFs, and the payment-date dialog.
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/u_kolva.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_datapagamento.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "tests/common/erp_test_db.h"
#include "tests/report/report_fixture.h"

namespace {

TEST(ReciboPagar, ReferenceWordingOfTheDay) {
  const double dia = 46000;
  struct Caso {
    int qtd;
    double baixa;
    const char* esperado;
  } casos[] = {
      {1, dia, "referente ao pagamento total do(s):"},
      {1, 0, "referente ao pagamento parcial do(s):"},          // still open
      {1, dia + 3, "referente ao pagamento parcial do(s):"},    // settled another day
      {3, dia, "referente ao pagamento final do(s):"},
      {2, 0, "referente ao pagamento parcial do(s):"},
      {0, dia, ""},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(ReferenciaPagamento(c.qtd, c.baixa, dia), QString::fromUtf8(c.esperado)) << c.qtd << " " << c.baixa;
}

TEST(ReciboPagar, ListsOfALayoutCReceipt) {
  // Six payments with observations; titles 1, 1, 2, 2, 3, 3.
  QList<TPagamentoDia> p;
  for (int i = 0; i < 6; ++i)
    p << TPagamentoDia{QStringLiteral("forma %1").arg(i + 1), QStringLiteral("obs %1").arg(i + 1),
                       QStringLiteral("Título No. T%1: ").arg(i / 2 + 1), static_cast<double>(i / 2 + 1)};
  p.insert(1, TPagamentoDia{QStringLiteral("sem obs"), QString(), QStringLiteral("Título No. T9: "), 9});
  const TListasReciboC l = ListasReciboC(p);
  EXPECT_EQ(l.formas, (QStringList{"forma 1", "sem obs", "forma 2", "forma 3"}));
  EXPECT_EQ(l.observacoes, (QStringList{"obs 1", "obs 2", "obs 3", "obs 4"}));
  EXPECT_EQ(l.titulos, (QStringList{"Título No. T1: ", " ", "Título No. T2: ", " "}));
}

// Supplier 6: title 2901 of 1,000.00 settled today by a payment of 980.50, title 2902 of 500.00
// still open after 200.00 paid today; supplier 7: title 2903 of 300.00, open, paid 300.00 today.
class Recibo : public ErpDbTest {
 public:
  void SetUp() override {
    ErpDbTest::SetUp();
    const struct {
      int chave, fornecedor;
      const char *valor, *pago, *baixa, *obs;
    } titulos[] = {{2901, 6, "1000", "980.5", "TRUNC(SYSDATE)", "PAGO COM DESCONTO"},
                   {2902, 6, "500", "200", "NULL", "PRIMEIRA PARCELA"},
                   {2903, 7, "300", "300", "NULL", ""}};
    for (const auto& t : titulos) {
      exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
                          "CODIGO_FORNECEDOR, SEQUENCIAL_ESPECIE_TITULO, NUMERO_TITULO, ORIGEM, CODIGO_INDICE, DATA_EMISSAO, "
                          "DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, VALOR_PAGO, DATA_BAIXA, SITUACAO_APROVACAO) "
                          "VALUES (%1, 1, 1, %2, 1, 'REC-%1', 'M', 1, TRUNC(SYSDATE) - 20, TRUNC(SYSDATE), TRUNC(SYSDATE), "
                          "%3, %4, %5, 'A')")
               .arg(t.chave)
               .arg(t.fornecedor)
               .arg(QString::fromLatin1(t.valor), QString::fromLatin1(t.pago), QString::fromLatin1(t.baixa)));
      exec(QStringLiteral("INSERT INTO KOLVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, CODIGO_TIPO_BAIXA, "
                          "DATA_PAGAMENTO, VALOR_BRUTO, VALOR_LIQUIDO, MOEDA_PAGAMENTO, OBSERVACAO) "
                          "VALUES (%1, %1, 1, TRUNC(SYSDATE), %2, %2, 1, '%3')")
               .arg(t.chave)
               .arg(QString::fromLatin1(t.pago), QString::fromLatin1(t.obs)));
    }
    dialogo = ui::Create<TF_Titulo_Pagar_DataPagamento>(&ui::Application());
  }
  void TearDown() override {
    delete dialogo;
    ErpDbTest::TearDown();
  }
  void Layout(const char* l) {
    exec(QStringLiteral("UPDATE KOLVA.CONFIG_KOLVA SET IMPRIME_RECIBO_PAGAR = '%1'").arg(QString::fromLatin1(l)));
  }
  // Prints the titles under the layout into a PDF; the day's dialog is confirmed for C and D.
  QString Imprime(const QList<double>& titulos) {
    const QString pdf = dir.filePath(QStringLiteral("recibo%1.pdf").arg(++n));
    const QString l = LayoutReciboPagar();
    if (l == QStringLiteral("LAYOUT_C") || l == QStringLiteral("LAYOUT_D"))
      ui.OnModal(QStringLiteral("F_Titulo_Pagar_DataPagamento"), [](ui::TForm& f) {
        auto& d = dynamic_cast<TF_Titulo_Pagar_DataPagamento&>(f);
        EXPECT_DOUBLE_EQ(d.data_pagamento->Date(), static_cast<double>(rtl::Date()));   // the current title's last payment
        d.B_OK->Click();
      });
    EXPECT_TRUE(ImprimeReciboPagar(*dialogo, titulos, 1, titulos.first(), rpt::TDeviceType::dtPdfFile, pdf));
    return pdf;
  }
  static QString Pagina(const QString& pdf, int pagina) {
    return rpt_test::run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(pagina), QStringLiteral("-l"),
                                                         QString::number(pagina), pdf, QStringLiteral("-")})
        .replace(QChar(0xFB01), QStringLiteral("fi"))   // the PDF's ligature
        .simplified();
  }
  TF_Titulo_Pagar_DataPagamento* dialogo = nullptr;
  QTemporaryDir dir;
  int n = 0;
};

// Every receipt writes out the amount that its figures show.
TEST_F(Recibo, EachLayoutWritesOutTheAmountOfItsFigures) {
  const QString paisPagos = QStringLiteral("(mil cento e oitenta reais e cinquenta centavos)");
  const struct {
    const char* layout;
    int paginas;
    QStringList figuras, extensos;   // per page
  } casos[] = {
      // Supplier 6 has a settled and an open title: two receipts, both with its paid total.
      {"LAYOUT_B", 2, {"1.180,50", "1.180,50"}, {paisPagos, paisPagos}},
      {"LAYOUT_E", 2, {"1.180,50", "1.180,50"}, {paisPagos, paisPagos}},
      {"LAYOUT_F", 2, {"1.180,50", "1.180,50"}, {paisPagos, paisPagos}},
      // The day's payments of kinds B, C, D: 980.50 + 200.00.
      {"LAYOUT_C", 2, {"1.180,50", "1.180,50"}, {paisPagos, paisPagos}},
      {"LAYOUT_D", 1, {"1.180,50"}, {paisPagos}},
      // One receipt per title: the net value in figures and in words.
      {"LAYOUT_A", 1, {"980,50|200,00"}, {"(novecentos e oitenta reais e cinquenta centavos)|(duzentos reais)"}},
  };
  for (const auto& c : casos) {
    Layout(c.layout);
    const QString pdf = Imprime({2901, 2902});
    ASSERT_EQ(rpt_test::pdfPages(pdf), c.paginas) << c.layout;
    for (int p = 0; p < c.paginas; ++p) {
      const QString texto = Pagina(pdf, p + 1);
      for (const QString& f : c.figuras[p].split(QLatin1Char('|')))
        EXPECT_TRUE(texto.contains(f)) << c.layout << " page " << p + 1 << ": " << texto.toStdString();
      for (const QString& e : c.extensos[p].split(QLatin1Char('|')))
        EXPECT_TRUE(texto.contains(e)) << c.layout << " page " << p + 1 << ": " << texto.toStdString();
      if (QString::fromLatin1(c.layout) != QStringLiteral("LAYOUT_A")) {
        EXPECT_TRUE(texto.contains(QStringLiteral("REC-2901, REC-2902"))) << c.layout;
        // The date line: the city runs into its comma, the date follows it.
        EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("\\S, \\d\\d de [A-ZÇ]+ de \\d{4}")))) << c.layout << ": " << texto.toStdString();
        EXPECT_FALSE(texto.contains(QRegularExpression(QStringLiteral(" ,\\s*\\d\\d de ")))) << c.layout;
        EXPECT_EQ(texto.count(QStringLiteral("1ª Via")), 1) << c.layout;
        EXPECT_EQ(texto.count(QStringLiteral("2ª Via")), QString::fromLatin1(c.layout) == QStringLiteral("LAYOUT_D") ? 0 : 1)
            << c.layout;
      }
    }
  }
}

// Layout D: one copy a supplier, and each of the day's payments listed once, also when the supplier
// has a settled and an open title (two receipt rows).
TEST_F(Recibo, LayoutDListsEachPaymentOnceUnderTheSuppliersTotal) {
  Layout("LAYOUT_D");
  const QString pdf = Imprime({2901, 2902});
  ASSERT_EQ(rpt_test::pdfPages(pdf), 1);
  const QString texto = Pagina(pdf, 1);
  EXPECT_EQ(texto.count(QStringLiteral("Através das formas de pagamento:")), 1) << texto.toStdString();
  EXPECT_EQ(texto.count(QStringLiteral(" do Banco ")), 2) << texto.toStdString();   // 980.50 and 200.00
  EXPECT_TRUE(texto.contains(QStringLiteral("1.180,50")));
}

// Layout A before the due date: the days to it are no fine and no discount, so neither additions
// nor deductions go below zero.
TEST_F(Recibo, LayoutABeforeTheDueDateHasNoNegativeAdditions) {
  Layout("LAYOUT_A");
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_PAGAR SET DATA_VENCIMENTO = TRUNC(SYSDATE) + 5, MULTA = 3.5, DESCONTO = 1 "
                      "WHERE SEQUENCIAL_TITULO_PAGAR = 2902"));
  // The page as laid out: each caption on the line of its amount.
  const QString texto = rpt_test::run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Imprime({2902}), QStringLiteral("-")});
  EXPECT_FALSE(texto.contains(QRegularExpression(QStringLiteral("-\\s*[\\d.]+,\\d\\d")))) << texto.toStdString();
  for (const char* linha : {"ACRÉSCIMOS", "DESCONTOS"}) {
    const QRegularExpressionMatch m =
        QRegularExpression(QString::fromUtf8(linha) + QStringLiteral("\\.+\\s+R\\$\\s+(\\S+)")).match(texto);
    ASSERT_TRUE(m.hasMatch()) << linha << ": " << texto.toStdString();
    EXPECT_EQ(m.captured(1), QStringLiteral("0,00")) << linha;
  }
}

TEST_F(Recibo, EachSupplierItsOwnTotalAndTheClosingBySettlement) {
  Layout("LAYOUT_F");
  const QString pdf = Imprime({2901, 2902, 2903});
  ASSERT_EQ(rpt_test::pdfPages(pdf), 3);
  // Supplier 6 open, supplier 6 settled, supplier 7 open.
  const QString p1 = Pagina(pdf, 2), p2 = Pagina(pdf, 1), p3 = Pagina(pdf, 3);
  EXPECT_TRUE(p1.contains(QStringLiteral("dando ampla, geral e irrevogável quitação")));
  EXPECT_FALSE(p2.contains(QStringLiteral("quitação")));
  EXPECT_TRUE(p2.contains(QStringLiteral("Por ser verdade, firmo o presente recibo."))) << p2.toStdString();
  EXPECT_TRUE(p3.contains(QStringLiteral("300,00")));
  EXPECT_TRUE(p3.contains(QStringLiteral("(trezentos reais)")));
  EXPECT_FALSE(p3.contains(QStringLiteral("1.180,50")));
  // The payment forms of the supplier's titles.
  EXPECT_TRUE(p1.contains(QStringLiteral("Tipo: BANCO"))) << p1.toStdString();
  EXPECT_TRUE(p1.contains(QStringLiteral("Valor : 980,50")));
}

TEST_F(Recibo, LayoutCListsTheDaysPaymentsAndObservations) {
  Layout("LAYOUT_C");
  const QString pdf = Imprime({2901, 2902});
  const QString p1 = Pagina(pdf, 1);
  // Title 2901 is settled today in one payment; the first payment row decides the wording.
  EXPECT_TRUE(p1.contains(QStringLiteral("referente ao pagamento total do(s):"))) << p1.toStdString();
  EXPECT_TRUE(p1.contains(QStringLiteral("PAGO COM DESCONTO")));
  EXPECT_TRUE(p1.contains(QStringLiteral("PRIMEIRA PARCELA")));
  EXPECT_TRUE(p1.contains(QStringLiteral("Título No. REC-2901:")));
}

TEST_F(Recibo, TheDayIsAskedAndRequired) {
  Layout("LAYOUT_D");
  ui.OnModal(QStringLiteral("F_Titulo_Pagar_DataPagamento"), [&](ui::TForm& f) {
    auto& d = dynamic_cast<TF_Titulo_Pagar_DataPagamento&>(f);
    EXPECT_EQ(d.Caption(), QStringLiteral("Informe a data"));
    d.data_pagamento->Clear();
    ui.AnswerBox(ui::mrOk, QStringLiteral("Informe uma data válida !"));
    EXPECT_THROW(d.B_OKClick(d.B_OK), rtl::EAbort);
    EXPECT_TRUE(d.Visible());
    d.B_Cancela->Click();
  });
  const QString pdf = dir.filePath(QStringLiteral("nada.pdf"));
  EXPECT_FALSE(ImprimeReciboPagar(*dialogo, {2901}, 1, 2901, rpt::TDeviceType::dtPdfFile, pdf));
  EXPECT_FALSE(QFile::exists(pdf));
  // A day with no payment of the selected titles prints nothing either.
  ui.OnModal(QStringLiteral("F_Titulo_Pagar_DataPagamento"), [&](ui::TForm& f) {
    auto& d = dynamic_cast<TF_Titulo_Pagar_DataPagamento&>(f);
    d.data_pagamento->SetDate(rtl::Date() - 3);
    d.B_OK->Click();
  });
  ui.AnswerBox(ui::mrOk, QStringLiteral("Não existe pagamento para o título REC-2901!"));
  EXPECT_THROW(ImprimeReciboPagar(*dialogo, {2901}, 1, 2901, rpt::TDeviceType::dtPdfFile, pdf), rtl::EAbort);
  EXPECT_FALSE(QFile::exists(pdf));
  // A current title never paid by bank, cheque or cash has no day to propose.
  exec(QStringLiteral("UPDATE KOLVA_FIN.PAGAMENTO_TITULO SET CODIGO_TIPO_BAIXA = 3 WHERE SEQUENCIAL_PAGAMENTO = 2901"));
  exec(QStringLiteral("UPDATE KOLVA_FIN.TIPO_BAIXA SET TIPO = 'N' WHERE CODIGO_TIPO_BAIXA = 3"));
  ui.AnswerBox(ui::mrOk, QStringLiteral("Não existe Pagamento nesta data!"));
  EXPECT_THROW(ImprimeReciboPagar(*dialogo, {2901}, 1, 2901, rpt::TDeviceType::dtPdfFile, pdf), rtl::EAbort);
}

// The list's "&Recibo" takes the titles marked in its grid, the current one among them.
TEST_F(Recibo, TheListsButtonPrintsTheMarkedTitles) {
  Layout("LAYOUT_B");
  delete dialogo;
  dialogo = nullptr;
  auto* lista = ui::Create<TF_Titulo_Pagar>(&ui::Application());
  lista->AbreTitulo(2901);
  ASSERT_EQ(lista->Q_TituloPagar->RecordCount(), 1);
  ui.AnswerBox(ui::mrOk, QStringLiteral("ATENÇÃO: É necessário selecionar o(s) Título(s) !"));
  EXPECT_THROW(ReciboTituloPagar(*lista->DBGrid1, *lista->Q_TituloPagar, lista), rtl::EAbort);
  lista->DBGrid1->SelectAll();
  const QString pdf = dir.filePath(QStringLiteral("lista.pdf"));
  ReciboTituloPagar(*lista->DBGrid1, *lista->Q_TituloPagar, lista, rpt::TDeviceType::dtPdfFile, pdf);
  ASSERT_NE(F_Titulo_Pagar_DataPagamento, nullptr);
  EXPECT_EQ(rpt_test::pdfPages(pdf), 1);
  EXPECT_TRUE(Pagina(pdf, 1).contains(QStringLiteral("(novecentos e oitenta reais e cinquenta centavos)")));
  // The dialog goes with its list.
  delete lista;
  EXPECT_EQ(F_Titulo_Pagar_DataPagamento, nullptr);
}

}  // namespace
