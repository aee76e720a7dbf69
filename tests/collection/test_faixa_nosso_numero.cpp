// The our-number range check: its messages as a table, and the check with its window on the
// embedded demo database.
#include <gtest/gtest.h>

#include "collection/u_mensagem_nosso_numero.h"
#include "tests/collection/qstring_print.h"
#include "tests/common/erp_test_db.h"

using collection::TFaixaNossoNumero;

namespace {
// Checks the our-number range at two levels. The table test feeds plain values to
// MensagemFaixaNossoNumero and compares the whole text and the exhausted flag. The window tests
// set the range in the database, call VerificaFaixaNossoNumero and read the message from the
// window it opens. At both levels a range whose next number is exactly the end gives the message
// but is not yet exhausted.
const QString kFimBanco = QStringLiteral("\rNosso-Número: \r Atual  -> %1\r Limite -> %2\r\rEntre em contato com o Banco BANCO X, para obter uma nova faixa.");
}

TEST(FaixaNossoNumero, Mensagens) {
  // The text shows the number after ultimo, and esgotada turns true only when that number is
  // beyond fim: 99 gives 100 of 100 and false, 100 gives 101 and true. The early warning needs
  // flag set and at most resta numbers left: with an end of 100 and resta 10, 90 warns and 89,
  // with 11 left, is silent. The message that the range is over ignores flag, and a null fim gives
  // no message at all.
  struct {
    const char* caso;
    const char* tipo;
    double ultimo;
    rtl::Variant fim;
    double resta;
    int flag;
    QString esperado;
    bool esgotada;
  } casos[] = {
      {"próximo igual ao fim: acabou, ainda não passou", "B", 99, 100, 0, 0,
       "A faixa de nosso-número acabou!" + kFimBanco.arg(100).arg(100), false},
      {"último igual ao fim: passou", "B", 100, 100, 0, 0, "A faixa de nosso-número acabou!" + kFimBanco.arg(101).arg(100), true},
      {"por conta: o nome da conta", "C", 100, 100, 0, 1,
       "A faixa de nosso-número da conta corrente 123-4(COBRANCA) acabou!" + kFimBanco.arg(101).arg(100), true},
      {"acabando com o aviso ligado", "B", 90, 100, 10, 1,
       "A faixa de nosso-número atual está acabando!!" + kFimBanco.arg(91).arg(100), false},
      {"acabando por conta", "C", 95, 100, 10, 1,
       "A faixa de nosso-número atual da conta corrente 123-4(COBRANCA) está acabando!!" + kFimBanco.arg(96).arg(100), false},
      {"acabando com o aviso desligado", "B", 90, 100, 10, 0, QString(), false},
      {"ainda longe do fim", "B", 89, 100, 10, 1, QString(), false},
      {"sem fim de faixa", "B", 5000, rtl::Variant(), 10, 1, QString(), false},
      {"outro tipo conta 0: fim 1 avisa", "X", 0, 1, 0, 0, "A faixa de nosso-número da conta corrente 123-4(COBRANCA) acabou!" + kFimBanco.arg(1).arg(1), false},
      {"outro tipo conta 0: fim 2 não avisa", "X", 0, 2, 0, 0, QString(), false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    TFaixaNossoNumero f;
    f.TipoNumeracao = c.tipo;
    f.NumeroBoleto = c.ultimo;
    f.NossoNumeroFim = c.fim;
    f.QuantidadeRestaMsg = c.resta;
    f.FlagMensagem = c.flag;
    f.NomeBanco = "BANCO X";
    f.NomeConta = "123-4(COBRANCA)";
    // Starts as the opposite of the expected value, so the check passes only if the function
    // really writes it.
    bool esgotada = !c.esgotada;
    EXPECT_EQ(collection::MensagemFaixaNossoNumero(f, esgotada), c.esperado);
    EXPECT_EQ(esgotada, c.esgotada);
  }
}

class FaixaNossoNumeroJanela : public ErpUiTest {
 protected:
  void SetUp() override {
    ErpUiTest::SetUp();
  }
  void TearDown() override {
    ErpUiTest::TearDown();
  }
};

// The last number is 2500 and the end is set to 2501, so the next number is the final one of the
// range: the window appears, yet the answer is False because 2501 can still be used.
TEST_F(FaixaNossoNumeroJanela, AvisaNaJanelaEContinua) {
  // Bank 237 numbers its own slips (last number 2500); account 1 is its account.
  exec("UPDATE KOLVA_FIN.CONTA_CORRENTE SET NOSSO_NUMERO_FIM = 2501 WHERE SEQUENCIAL_CONTA_CORRENTE = 1");
  QString mensagem;
  rtl::Variant conta;
  QString caption, botao;
  // The texts are copied out while the window is open and checked after the call has returned. The
  // click on B_Sair ends the modal window and lets the check go on.
  ui.OnModal("F_MensagemNossoNumero", [&](ui::TForm& f) {
    auto& janela = dynamic_cast<TF_MensagemNossoNumero&>(f);
    mensagem = janela.lblMensagem->text();
    conta = janela.SeqNumeroConta;
    caption = janela.windowTitle();
    botao = janela.B_Sair->text();
    janela.B_Sair->click();
  });
  EXPECT_FALSE(VerificaFaixaNossoNumero(237, 1));
  EXPECT_TRUE(mensagem.startsWith("A faixa de nosso-número acabou!")) << mensagem.toStdString();
  EXPECT_TRUE(mensagem.contains(" Atual  -> 2501")) << mensagem.toStdString();
  EXPECT_EQ(conta.toInt(), 1);
  EXPECT_EQ(caption, "Limite da Faixa de Nosso Número atingido ...");
  EXPECT_EQ(botao, "&Ok");
}

// No modal handler is registered here, as neither call should open the window.
TEST_F(FaixaNossoNumeroJanela, SemFaixaOuContaDeOutroBancoNadaMostra) {
  EXPECT_FALSE(VerificaFaixaNossoNumero(237, 1));   // no range end
  EXPECT_FALSE(VerificaFaixaNossoNumero(341, 1));   // account 1 is not of bank 341
}

TEST_F(FaixaNossoNumeroJanela, NumeracaoPorContaPassouDoFim) {
  // With type C the last number comes from the account's NUMERO_BOLETO instead of the bank's
  // counter, and the message names the account. The next number, 101, is past the end of 100, so
  // this time the answer is True.
  exec("UPDATE KOLVA_FIN.BANCO SET TIPO_NUMERACAO_BOLETO = 'C' WHERE CODIGO_BANCO = 237");
  exec("UPDATE KOLVA_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = 100, NOSSO_NUMERO_FIM = 100 WHERE SEQUENCIAL_CONTA_CORRENTE = 1");
  QString mensagem;
  ui.OnModal("F_MensagemNossoNumero", [&](ui::TForm& f) {
    mensagem = dynamic_cast<TF_MensagemNossoNumero&>(f).lblMensagem->text();
    // Closed without B_Sair, which shows that the True below does not depend on the button.
    f.Close();
  });
  EXPECT_TRUE(VerificaFaixaNossoNumero(237, 1));
  EXPECT_TRUE(mensagem.contains("da conta corrente ")) << mensagem.toStdString();
  EXPECT_TRUE(mensagem.contains(" acabou!"));
  EXPECT_TRUE(mensagem.contains(" Atual  -> 101"));
}
