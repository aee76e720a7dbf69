// Slip text and check-digit routines, the due factor and the Interleaved 2 of 5 element string.
#include <gtest/gtest.h>

#include "qstring_print.h"

#include "bankslip/ztcobranca.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"

using namespace bankslip;

namespace {

TEST(BankslipCheckDigits, Modulo10) {
  struct {
    const char* digitos;
    const char* digito;
  } casos[] = {
      {"0019", "0"},       // products 18, 1, 0, 0: digit sum 10
      {"", "0"},           // empty: 10 - 0 gives 10, which becomes 0
      {"123456789", "7"},  // products 18 counts 1 + 8
      {"261533", "4"},
      {"9", "1"},
  };
  for (const auto& c : casos) EXPECT_EQ(Modulo10(QString::fromLatin1(c.digitos)), c.digito) << c.digitos;
}

TEST(BankslipCheckDigits, Modulo11FamiliesAndRemainders) {
  EXPECT_EQ(Modulo11(u"", 9, false), "0");
  EXPECT_EQ(Modulo11(u"", 9, true), "0");
  // 5 x 2 = 10: the raw remainder is the two-character text 10; otherwise 11 - 10 = 1.
  EXPECT_EQ(Modulo11(u"5", 9, true), "10");
  EXPECT_EQ(Modulo11(u"5", 9, false), "1");
  // Eight ones: weights 2..9 sum 44 (remainder 0); weights 2..7 restart, sum 32 (remainder 10).
  EXPECT_EQ(Modulo11(u"11111111", 9, true), "0");
  EXPECT_EQ(Modulo11(u"11111111", 7, true), "10");
  EXPECT_EQ(Modulo11(u"11111111", 7, false), "1");
  // Base 9: remainders 0 and 1 both give 0, never 10 or 11.
  EXPECT_EQ(Modulo11Base9(u"0"), "0");
  EXPECT_EQ(Modulo11Base9(u"6"), "0");  // 12 mod 11 = 1
  EXPECT_EQ(Modulo11Base9(u"4"), "3");  // 8 mod 11 = 8
  // Safra: remainder 0 gives 1, remainder 1 gives 0.
  EXPECT_EQ(Modulo11Safra(u""), "1");
  EXPECT_EQ(Modulo11Safra(u"6"), "0");
  EXPECT_EQ(Modulo11Safra(u"4"), "3");
  EXPECT_EQ(Modulo11Safra(u"6", 9, true), "1");
}

TEST(BankslipCheckDigits, Modulo10RuralWeights) {
  EXPECT_EQ(Modulo10Rural(u""), 0);
  EXPECT_EQ(Modulo10Rural(u"9"), 0);  // the first digit has weight 0
  EXPECT_EQ(Modulo10Rural(u"01"), 1);
  EXPECT_EQ(Modulo10Rural(u"0999"), (9 + 81 + 63) % 10);
  EXPECT_THROW(Modulo10Rural(u"0000000000000000000000"), rtl::Exception);  // 22 digits
}

TEST(BankslipCheckDigits, NonDigitFailsWithConversionError) {
  EXPECT_THROW(Modulo10(u"12A"), rtl::EConvertError);
  EXPECT_THROW(Modulo11(u"1 2", 9, false), rtl::EConvertError);
  EXPECT_THROW(Modulo11Base9(u"-1"), rtl::EConvertError);
  EXPECT_THROW(Modulo11Safra(u"1.0"), rtl::EConvertError);
  try {
    Modulo10(u"1X");
    FAIL();
  } catch (const rtl::EConvertError& e) {
    EXPECT_EQ(e.message(), "'X' não é um número inteiro válido. Digite apenas algarismos.");
  }
}

TEST(BankslipFieldFormatter, WidthAlignmentFillAndCharacters) {
  struct {
    QString texto;
    int tamanho;
    bool esquerda;
    QChar fill;
    QString esperado;
  } casos[] = {
      {"123", 5, false, '0', "00123"},
      {"10000", 4, false, '0', "0000"},  // rightmost characters kept
      {"12345", 4, false, '0', "2345"},
      {"abcdef", 3, true, ' ', "ABC"},
      {QString::fromUtf8("ação"), 6, true, ' ', "ACAO  "},
      {QString::fromUtf8("Nº 5"), 4, true, ' ', "N  5"},
      {"12", 4, false, '*', "  12"},  // a sign as fill character pads with blanks
      {"7", 3, false, 'x', "XX7"},    // a lower-case fill letter comes out upper case
      {"", 3, false, '0', "000"},
      {"", 2, true, ' ', "  "},
      {"  ab \t", 4, true, '0', "AB00"},  // trimmed of blanks and control characters
      {"a?b", 3, true, ' ', "A B"},       // the question mark is not allowed
      {"a\tb", 3, true, ' ', "A B"},      // an inner control character becomes a blank
      {QString::fromUtf8("ÉÈÊËéìÒúÜñçÑ"), 12, true, ' ', "EEEEEIOUUNCN"},
      {QString::fromUtf8("ÅÆÐ×ØÝºª°ß"), 10, true, ' ', "          "},  // same length, all blanks
      {QString::fromUtf8("x`~'\"!@#$%^&*()_-+=|/\\{}[]:;,.<>"), 32, true, ' ',
       QString::fromUtf8("X`~'\"!@#$%^&*()_-+=|/\\{}[]:;,.<>")},
      {"123", 0, false, '0', ""},
  };
  for (const auto& c : casos)
    EXPECT_EQ(FormatarCampo(c.texto, c.tamanho, c.esquerda, c.fill), c.esperado) << c.texto.toStdString();
}

TEST(BankslipFieldFormatter, LeadingZeroStripper) {
  EXPECT_EQ(LimparZerosEsquerda("000120"), "120");
  EXPECT_EQ(LimparZerosEsquerda("000"), "");
  EXPECT_EQ(LimparZerosEsquerda(""), "");
  EXPECT_EQ(LimparZerosEsquerda("00-5"), "-5");
  EXPECT_EQ(LimparZerosEsquerda("A01"), "1");
  EXPECT_EQ(LimparZerosEsquerda("0 0A"), "");
}

TEST(BankslipFieldFormatter, EditMasks) {
  const QString cpf = QStringLiteral("!000\\.000\\.000\\-00;0; ");
  const QString cnpj = QStringLiteral("!00\\.000\\.000\\/0000\\-00;0; ");
  const QString cep = QStringLiteral("00000-000;0; ");
  EXPECT_EQ(FormatarMascara(cpf, "12345678901"), "123.456.789-01");
  EXPECT_EQ(FormatarMascara(cnpj, "12345678000195"), "12.345.678/0001-95");
  EXPECT_EQ(FormatarMascara(cep, "12345678"), "12345-678");
  // Right-filled masks put the blanks on the left, the postal code on the right.
  EXPECT_EQ(FormatarMascara(cpf, "123"), "   .   .  1-23");
  EXPECT_EQ(FormatarMascara(cep, "123"), "123  -   ");
  EXPECT_EQ(FormatarMascara(cep, ""), "     -   ");
  // Surplus characters stay at the far end from the alignment side.
  EXPECT_EQ(FormatarMascara(cpf, "912345678901"), "9123.456.789-01");
  EXPECT_EQ(FormatarMascara(cep, "123456789"), "12345-6789");
}

TEST(BankslipDueFactor, RestartsAt1000On22February2025) {
  struct {
    int ano, mes, dia;
    const char* fator;
  } casos[] = {
      {1997, 10, 7, "0"},     {2000, 7, 3, "1000"},   {2024, 3, 15, "9656"}, {2025, 2, 21, "9999"},
      {2025, 2, 22, "1000"},  {2025, 2, 23, "1001"},  {2049, 10, 13, "9999"}, {2049, 10, 14, "1000"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(FatorVencimento(rtl::EncodeDate(c.ano, c.mes, c.dia)), c.fator) << c.ano << "-" << c.mes << "-" << c.dia;
  // The time of day is dropped.
  EXPECT_EQ(FatorVencimento(rtl::EncodeDate(2025, 2, 21) + 0.99), "9999");
}

TEST(BankslipDueFactor, UnsetOrEarlierDateIsRefused) {
  try {
    FatorVencimento(0);
    FAIL();
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.message(), QString::fromUtf8("A data de vencimento do título não foi informada; o código de barras "
                                             "não pode ser gerado."));
  }
  try {
    FatorVencimento(rtl::EncodeDate(1997, 10, 6));
    FAIL();
  } catch (const rtl::Exception& e) {
    EXPECT_TRUE(e.message().contains("06/10/1997")) << e.message().toStdString();
  }
}

TEST(BankslipInterleaved2of5, ElementString) {
  // 1 = wnnnw, 2 = nwnnw interleaved bar/space: 1 0 0 1 0 0 0 0 1 1.
  EXPECT_EQ(CodificarBarras("12"), "0000" "1001000011" "100");
  EXPECT_EQ(CodificarBarras(""), "0000100");
  EXPECT_EQ(CodificarBarras("12A"), "Erro");
  EXPECT_EQ(CodificarBarras(" 1"), "Erro");
  // An odd count gets the pattern of 0 in front: "123" is coded as "0123".
  EXPECT_EQ(CodificarBarras("123"), CodificarBarras("0123"));
  // 0 = nnwwn, 1 = wnnnw; 2 = nwnnw, 3 = wwnnn.
  EXPECT_EQ(CodificarBarras("0123"), "0000" "0100101001" "0111000010" "100");
}

}  // namespace
