// The road a user walks in the host program, offscreen on a fresh demo database: the contract list,
// a contract, its titles receivable, one title, its slip issued and opened as a PDF.
#include <QFile>
#include <QRegularExpression>

#include "collection/u_servicos_cobranca.h"
#include "collection/u_titulo_receber_novo_detalhe_boleto.h"
#include "core/rotinas.h"
#include "core/u_kolva.h"
#include "platform/db/query.h"
#include "receivables/u_titulo_receber_novo.h"
#include "receivables/u_titulo_receber_novo_detalhe.h"
#include "tests/contract_titles/fixture.h"
#include "tests/report/report_fixture.h"

namespace {

// Extends the contract fixture with the collection services that the slip path needs, installed
// after the base SetUp has registered the list and the receivables side.
class Caminho : public TitulosContratoTest {
 protected:
  void SetUp() override {
    TitulosContratoTest::SetUp();
    InstalaServicosCobrancaBoleto();
  }
};

TEST_F(Caminho, FromTheContractListToTheSlipOfATitleReceivable) {
  // No record count is -1, so the check for 1 below also fails when the nested handlers never run.
  int boletos = -1;
  NoContrato(2, [&](TF_Contrato_Detalhe& c) {
    c.pgCtrl->SetActivePage(c.Tab_Receber);
    // A failed ASSERT here returns only from this lambda: NoContrato still cancels and closes the
    // contract window, and boletos stays -1.
    ASSERT_TRUE(c.Q_Receber->Locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), {rtl::Variant(9102)}));
    // Each modal handler is registered before the click that opens its window, so the code nests
    // in the reverse of the order in which the clicks happen.
    ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm& tf) {
      TF_Titulo_Receber_Novo_Detalhe& t = *F_Titulo_Receber_Novo_Detalhe;
      t.PageControl1->SetActivePage(t.TabBoleto);
      EXPECT_TRUE(t.btnNovoBoleto->Enabled());
      EXPECT_TRUE(t.qryTituloReceberBoleto->IsEmpty());
      ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe_Boleto"), [&](ui::TForm& f) {
        auto& b = static_cast<TF_Titulo_Receber_Novo_Detalhe_Boleto&>(f);
        b.mmJustificativa->SetText(QStringLiteral("primeira via do contrato"));
        EXPECT_TRUE(ui::SafeCall([&] { b.B_Visualiza->Click(); }));
        b.Close();
      });
      EXPECT_TRUE(ui::SafeCall([&] { t.btnNovoBoleto->Click(); }));
      // Counted after the slip window's handler has run; the list was checked empty before, so 1
      // means this click added the row.
      boletos = t.qryTituloReceberBoleto->RecordCount();
      F_Titulo_Receber_Novo->Q_Titulo_Receber->Cancel();
      tf.Close();
    });
    c.b_modifica_receber->Click();
  });
  EXPECT_EQ(boletos, 1);
  // Fatal, because the lines below index shell[0].
  ASSERT_EQ(ui.shell.size(), 1u);
  EXPECT_EQ(ui.shell[0].Verb, QStringLiteral("open"));
  const QString texto = rpt_test::pdfText(ui.shell[0].File);
  // The typed line on the slip: five groups, 47 digits, Bradesco first.
  const QRegularExpression linha(QStringLiteral("237\\d{2}\\.\\d{5} \\d{5}\\.\\d{6} \\d{5}\\.\\d{6} \\d \\d{14}"));
  const QRegularExpressionMatch m = linha.match(texto);
  ASSERT_TRUE(m.hasMatch()) << texto.toStdString();
  QString digitos = m.captured(0);
  // Without dots and spaces, 10 + 11 + 11 + 1 + 14 = 47 digits remain.
  digitos.remove(QRegularExpression(QStringLiteral("\\D")));
  EXPECT_TRUE(ValidaLinhaDigitavel(digitos)) << digitos.toStdString();
  // The last ten digits hold the amount in cents, zero-padded: 300000 / 100 = 3000.00.
  EXPECT_EQ(digitos.right(10), QStringLiteral("0000300000"));   // 3.000,00
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("SELECT LINHA_DIGITAVEL_BOLETO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 9102"));
  q.Open();
  // Compared with the captured text, not with digitos, so the column must keep the printed dots
  // and spaces.
  EXPECT_EQ(q.Fields(0).AsString(), m.captured(0));
  QFile::remove(ui.shell[0].File);
}

}  // namespace
