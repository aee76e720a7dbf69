// The printing of a contract's titles from the two titles tabs: the report previewed, written to a
// PDF and read back, on the demo contracts of the embedded ERP database.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cmath>
#include <functional>

#include "contracts/u_contrato.h"
#include "contracts/u_contrato_detalhe.h"
#include "core/u_kolva.h"
#include "platform/report/report.h"
#include "platform/rtl/datetime.h"
#include "tests/contract_titles/fixture.h"
#include "tests/report/report_fixture.h"

namespace {

// The line of the text that holds `numero` (empty when none).
QString Linha(const QString& texto, const QString& numero) {
  for (const QString& l : texto.split(QLatin1Char('\n')))
    if (l.contains(numero)) return l.simplified();
  return QString();
}

class ImpressaoTitulos : public TitulosContratoTest {
 protected:
  // Presses the tab's print button and gives the text of the report the preview shows.
  QString Imprime(ui::TSpeedButton* botao, rpt::TReport& relatorio) {
    const QString pdf = QDir(QDir::tempPath()).filePath(QStringLiteral("titulos_contrato.pdf"));
    QString texto;
    ui.OnModal(QStringLiteral("F_Preview"), [&](ui::TForm& f) {
      relatorio.ExportToPdf(pdf);
      texto = rpt_test::pdfText(pdf);
      f.Close();
    });
    EXPECT_TRUE(botao->Enabled());
    botao->Click();
    QFile::remove(pdf);
    return texto;
  }
};

// Contract 1 at a base date before its first title was paid, its grid filtered to two of its three
// titles: only those two print, with the values at that date, and each with its cost rows that have
// a cost object (title 9003's share of rent without one is left out).
TEST_F(ImpressaoTitulos, PayablesPrintTheGridsRowsAtTheBaseDateWithTheirCostRows) {
  const QDate base = QDate::currentDate().addDays(-70);
  QString texto;
  NoContrato(
      1,
      [&](TF_Contrato_Detalhe& w) {
        w.pgCtrl->SetActivePage(w.Tab_Pagar);
        w.GridPagar->SetGridMode(false);
        w.GridPagar->SetColumnFilter(w.GridPagar->Columns().ByField(QStringLiteral("NUMERO_TITULO")),
                                     {QStringLiteral("CT1-01"), QStringLiteral("CT1-03")});
        ASSERT_EQ(w.GridPagar->RowCount(), 2);
        texto = Imprime(w.b_Imprimir_Pagar, *w.ReportPagar);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KOLVA.CLAUSULA_IN WHERE CHAVE = 0 AND NUMERO IN (9001, 9003)")), 2);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KOLVA.CLAUSULA_IN WHERE CHAVE = 0")), 2);
      },
      -70);
  ASSERT_FALSE(texto.isEmpty());
  EXPECT_TRUE(texto.contains(QStringLiteral("Títulos à Pagar"))) << texto.toStdString();
  EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("Contrato:\\s+1\\b"))));
  EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("Data Base:\\s+") + base.toString(QStringLiteral("dd/MM/yyyy")))));
  for (const char* c : {"Chave", "Título", "Espécie", "Vencimento", "Valor", "Aberto", "Juros", "Atualizado", "Liquidado", "Situação"})
    EXPECT_TRUE(texto.contains(QString::fromUtf8(c))) << c;
  EXPECT_FALSE(texto.contains(QStringLiteral("CT1-02")));
  // Paid 60 days ago: at the base date still wholly open, nothing paid, and not yet due (no interest).
  const QString t1 = Linha(texto, QStringLiteral("CT1-01"));
  EXPECT_TRUE(t1.startsWith(QStringLiteral("9001 CT1-01"))) << t1.toStdString();
  EXPECT_TRUE(t1.endsWith(QStringLiteral("10.000,00 10.000,00 50,00 10.000,00 0,00 Liquidado"))) << t1.toStdString();
  const QString t3 = Linha(texto, QStringLiteral("CT1-03"));
  EXPECT_TRUE(t3.endsWith(QStringLiteral("10.000,00 10.000,00 50,00 10.000,00 0,00 Aberto"))) << t3.toStdString();
  // The cost rows: two under 9001 (by the cost object's name), one under 9003.
  EXPECT_EQ(texto.count(QStringLiteral("Valor Rateado:")), 3) << texto.toStdString();
  EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral(
      "CT1-01[^\\n]*\\n\\s*Empenho:\\s+4 - MATÉRIA-PRIMA\\s+Objeto de Custo:\\s+5 - PRODUÇÃO - CORTE\\s+Valor Rateado:\\s+4.000,00\\n"
      "\\s*Empenho:\\s+4 - MATÉRIA-PRIMA\\s+Objeto de Custo:\\s+4 - PRODUÇÃO - LAMINAÇÃO\\s+Valor Rateado:\\s+6.000,00\\n"))))
      << texto.toStdString();
  EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral(
      "CT1-03[^\\n]*\\n\\s*Empenho:\\s+4 - MATÉRIA-PRIMA\\s+Objeto de Custo:\\s+4 - PRODUÇÃO - LAMINAÇÃO\\s+Valor Rateado:\\s+7.000,00\\n"))));
  EXPECT_FALSE(texto.contains(QStringLiteral("ALUGUÉIS")));
  EXPECT_FALSE(texto.contains(QStringLiteral("3.000,00")));
  EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("Emissão:\\s+") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")))));
  EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("Pag\\.: 1\\b"))));
}

// Contract 2 at today's date: both titles receivable, the settled one with nothing open and the
// open one with its whole value; after the print the tab still shows both titles.
TEST_F(ImpressaoTitulos, ReceivablesPrintEveryTitleTheTabShows) {
  QString texto;
  NoContrato(2, [&](TF_Contrato_Detalhe& w) {
    w.pgCtrl->SetActivePage(w.Tab_Receber);
    texto = Imprime(w.b_Imprimir_Receber, *w.ReportReceber);
    EXPECT_EQ(w.Q_Receber->RecordCount(), 2);
  });
  ASSERT_FALSE(texto.isEmpty());
  EXPECT_TRUE(texto.contains(QStringLiteral("Títulos à Receber"))) << texto.toStdString();
  EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("Contrato:\\s+2\\b"))));
  EXPECT_FALSE(texto.contains(QStringLiteral("Juros")));
  EXPECT_FALSE(texto.contains(QStringLiteral("Valor Rateado:")));
  const QString t1 = Linha(texto, QStringLiteral("CT2-01"));
  EXPECT_TRUE(t1.startsWith(QStringLiteral("9101 CT2-01"))) << t1.toStdString();
  EXPECT_TRUE(t1.endsWith(QStringLiteral("3.000,00 0,00 0,00 3.000,00 Liquidado"))) << t1.toStdString();
  const QString t2 = Linha(texto, QStringLiteral("CT2-02"));
  EXPECT_TRUE(t2.endsWith(QStringLiteral("3.000,00 3.000,00 3.000,00 0,00 Aberto"))) << t2.toStdString();
  EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("Pag\\.: 1\\b"))));
}

}  // namespace
