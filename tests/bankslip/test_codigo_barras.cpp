// Bar code assembly: value field, due factor, general check digit, the refused inputs, the typed
// line and the bar-code picture.
#include <gtest/gtest.h>

#include <limits>

#include "qstring_print.h"

#include "bankslip/ztbancos.h"
#include "bankslip/ztcobranca.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"

using namespace bankslip;

namespace {

// A Bradesco slip: agency 1234, portfolio 09, our number 12345678901, account 7654321.
void Bradesco(TztTitulo& t, double valor, rtl::TDateTime vencimento = rtl::EncodeDate(2024, 3, 15)) {
  // Sets every field the bar code of this bank needs, so one title can be filled again with
  // another value. The free field is these parts in order and a closing zero: 1234 09 12345678901
  // 7654321 0, which makes 25 digits.
  t.Cedente().ContaBancaria().Banco.AtribuiCodigo("237");
  t.Cedente().ContaBancaria().CodigoAgencia = "1234";
  t.Cedente().ContaBancaria().NumeroConta = "7654321";
  t.Carteira = "09";
  t.NossoNumero = "12345678901";
  t.ValorDocumento = valor;
  t.DataVencimento = vencimento;
}

QString Codigo(double valor, rtl::TDateTime vencimento = rtl::EncodeDate(2024, 3, 15)) {
  TztTitulo t;
  Bradesco(t, valor, vencimento);
  return t.CodigoBarra()->Codigo;
}

QString Erro(TztTitulo& t) {
  try {
    // Only rtl::Exception is turned into text; another kind of exception would fail the test. When
    // nothing is thrown, the fixed text returned below cannot match an expected message.
    t.CodigoBarra();
  } catch (const rtl::Exception& e) {
    return e.message();
  }
  return "<no error>";
}

TEST(BankslipBarCode, ValueFieldInWholeCents) {
  // The value takes ten digits from index 9, after bank, currency, check digit and due factor.
  EXPECT_EQ(Codigo(1234.56).mid(9, 10), "0000123456");
  EXPECT_EQ(Codigo(0).mid(9, 10), "0000000000");
  EXPECT_EQ(Codigo(12.3456).mid(9, 10), "0000001235");
  EXPECT_EQ(Codigo(12.344).mid(9, 10), "0000001234");
  // 10.005 has no exact double, yet it must still count as 1000.5 cents and go up to 1001.
  EXPECT_EQ(Codigo(10.005).mid(9, 10), "0000001001");  // half a cent rounds up
  EXPECT_EQ(Codigo(99999999.99).mid(9, 10), "9999999999");
}

TEST(BankslipBarCode, GeneralCheckDigitIsNeverZero) {
  // Bodies whose remainder is 0 (value 1,00) and 1 (value 1,04) take the digit 1.
  EXPECT_EQ(Codigo(1.00), "23791965600000001001234091234567890176543210");
  // The 43 other digits are weighted 2 to 9 from the right. For 1,00 they add up to 858, remainder
  // 0 by 11; for 1,04 the 4 adds 12, giving 870, remainder 1. Subtracting from 11 gives 11 and 10,
  // which do not fit one digit, so both become 1.
  EXPECT_EQ(Codigo(1.04), "23791965600000001041234091234567890176543210");
  // Here the sum is 951, remainder 5, and 11 - 5 gives the 6 in the fifth position.
  EXPECT_EQ(Codigo(1234.56), "23796965600001234561234091234567890176543210");
}

TEST(BankslipBarCode, DueFactorAroundTheRestart) {
  // The factor counts days from 07/10/1997 and has four digits. The day after 9999 goes back to
  // 1000, so 03/07/2000 and 22/02/2025 share a factor.
  EXPECT_EQ(Codigo(1, rtl::EncodeDate(2025, 2, 21)).mid(5, 4), "9999");
  EXPECT_EQ(Codigo(1, rtl::EncodeDate(2025, 2, 22)).mid(5, 4), "1000");
  EXPECT_EQ(Codigo(1, rtl::EncodeDate(2000, 7, 3)).mid(5, 4), "1000");
  EXPECT_EQ(Codigo(1, rtl::EncodeDate(1997, 10, 7)).mid(5, 4), "0000");
  // The fraction is a time of day and must not move the due date.
  EXPECT_EQ(Codigo(1, rtl::EncodeDate(2025, 2, 22) + 0.7).mid(5, 4), "1000");
}

TEST(BankslipBarCode, ValueThatDoesNotFitIsRefused) {
  // 99999999.995 is below the limit plus one cent, but it rounds to 10000000000 cents, which has
  // eleven digits.
  for (double valor : {100000000.00, 99999999.995, 250000000.0}) {
    TztTitulo t;
    Bradesco(t, valor);
    EXPECT_TRUE(Erro(t).startsWith(QString::fromUtf8("O valor do documento (")) &&
                Erro(t).endsWith(QString::fromUtf8(") excede o limite de 99.999.999,99 do código de barras; "
                                                   "o boleto não pode ser gerado.")))
        << Erro(t).toStdString();
  }
  TztTitulo t;
  Bradesco(t, 100000000.00);
  EXPECT_EQ(Erro(t), QString::fromUtf8("O valor do documento (100.000.000,00) excede o limite de 99.999.999,99 do "
                                       "código de barras; o boleto não pode ser gerado."));
  // Values that no whole number of cents holds get the same message.
  const struct {
    // A null text means that only the end of the message is checked. NaN matters because every
    // ordered comparison with it is false, so a plain test for too large would let it through. The
    // huge negative value gets the limit message, not the one for negatives.
    double valor;
    const char* texto;
  } enormes[] = {
      {9.3e14, "930.000.000.000.000,00"},
      {1e300, nullptr},
      {-1e15, "-1.000.000.000.000.000,00"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
  };
  for (const auto& c : enormes) {
    Bradesco(t, c.valor);
    const QString e = Erro(t);
    EXPECT_TRUE(e.endsWith(QString::fromUtf8(") excede o limite de 99.999.999,99 do código de barras; o boleto não "
                                             "pode ser gerado.")))
        << e.toStdString();
    if (c.texto) {
      EXPECT_TRUE(e.startsWith(QString::fromUtf8("O valor do documento (") + c.texto + ")")) << e.toStdString();
    }
  }
  // A negative value says so.
  Bradesco(t, -5);
  EXPECT_EQ(Erro(t), QString::fromUtf8("O valor do documento (-5,00) é negativo; o boleto não pode ser gerado."));
  // It is -0.1 cent, so the sign is judged after rounding and the value is accepted as zero.
  EXPECT_EQ(Codigo(-0.001).mid(9, 10), "0000000000");  // less than half a cent: zero
}

TEST(BankslipBarCode, UnsetDueDateIsRefused) {
  TztTitulo t;
  // A date of 0 means not filled in and has its own message, apart from a real date that lies
  // before the factor begins.
  Bradesco(t, 10, 0);
  EXPECT_EQ(Erro(t), QString::fromUtf8("A data de vencimento do título não foi informada; o código de barras não "
                                       "pode ser gerado."));
  Bradesco(t, 10, rtl::EncodeDate(1980, 1, 1));
  EXPECT_TRUE(Erro(t).startsWith(QString::fromUtf8("A data de vencimento 01/01/1980 está fora do intervalo")))
      << Erro(t).toStdString();
}

// A rule class whose free field has 24 positions.
class TztBanco992 final : public TztRegraBanco {
 public:
  QString ClassName() const override { return "TztBanco992"; }
  QString GetNomeBanco() override { return "curto"; }
  // One position short, which would make a bar code of 43 digits in place of 44.
  QString GetCampoLivreCodigoBarra(const TztTitulo&) override { return QString(24, '1'); }
  QString CalcularDigitoNossoNumero(const TztTitulo&) override { return "0"; }
};

TEST(BankslipBarCode, FreeFieldOfTheWrongLengthIsRefused) {
  RegistrarClasseBanco("TztBanco992", [] { return std::unique_ptr<TztRegraBanco>(new TztBanco992); });
  TztTitulo t;
  t.Cedente().ContaBancaria().Banco.AtribuiCodigo("992");
  // The due date is filled in so that the length of the free field is what gets refused, not a
  // missing date.
  t.DataVencimento = rtl::EncodeDate(2024, 3, 15);
  EXPECT_EQ(Erro(t), QString::fromUtf8("O campo livre do código de barras do banco 992 tem 24 posições em vez de 25; "
                                       "o boleto não pode ser gerado."));
}

TEST(BankslipBarCode, EveryReadBuildsANewObject) {
  TztTitulo t;
  Bradesco(t, 5);
  // Both results are held at the same time, so equal addresses could only mean a shared object.
  const auto a = t.CodigoBarra();
  const auto b = t.CodigoBarra();
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(a->Codigo, b->Codigo);
  EXPECT_EQ(t.ChaveASBACE, "");
}

TEST(BankslipTypedLine, FieldsOfTheBarCode) {
  TztCobCodBar c;
  c.Codigo = "23796965600001234561234091234567890176543210";
  const QString linha = c.LinhaDigitavel();
  // The free field is split as 12340, 9123456789 and 0176543210. The first part follows 2379, and
  // each of the three groups ends in a modulus 10 digit: 5, 8 and 7. The general digit 6, the due
  // factor and the value come last.
  EXPECT_EQ(linha, "23791.23405 91234.567898 01765.432107 6 96560000123456");
  EXPECT_EQ(linha.size(), 54);
  c.Codigo = "2379";  // not a bar code
  EXPECT_EQ(c.LinhaDigitavel(), "");
}

TEST(BankslipBarCodePicture, ElementsDrawnAsBlackAndWhiteLines) {
  TztCobCodBar c;
  c.Codigo = "12";  // elements 0000 1001000011 100: twelve narrow, five wide
  const QImage img = c.Imagem();
  // A narrow element is 1 pixel wide and a wide one 3, so 12 + 15 = 27.
  ASSERT_EQ(img.width(), 12 + 5 * 3);
  ASSERT_EQ(img.height(), 50);
  const auto preto = [&](int x, int y = 0) { return qGray(img.pixel(x, y)) < 128; };
  // Start: narrow bar, narrow space, narrow bar, narrow space.
  EXPECT_TRUE(preto(0));
  EXPECT_FALSE(preto(1));
  EXPECT_TRUE(preto(2));
  EXPECT_FALSE(preto(3));
  // Digit 1 starts wide (bar x 4..6), then digit 2's narrow space (x 7).
  EXPECT_TRUE(preto(4) && preto(5) && preto(6, 49));
  // Digit 1 gives the bars and digit 2 the spaces between them, so the pair takes x 4 to 21 and
  // the stop begins at 22.
  EXPECT_FALSE(preto(7));
  // Stop: wide bar, narrow space, narrow bar at the right edge.
  EXPECT_TRUE(preto(26, 25));
  EXPECT_FALSE(preto(25));
  EXPECT_TRUE(preto(22) && preto(23) && preto(24));

  c.Codigo = "12A";
  // One character that is not a digit gives an empty image, not a partial one.
  EXPECT_EQ(c.Imagem().width(), 0);
  c.Codigo = "";
  // An empty code still draws the start and stop marks, 9 pixels in all.
  EXPECT_EQ(c.Imagem().width(), 4 + 3 + 1 + 1);  // 0000100
}

}  // namespace
