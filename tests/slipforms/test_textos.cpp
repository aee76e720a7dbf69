// The five slip boxes of each bank (agency and beneficiary code, our number, portfolio, species, the
// bank's box) as the slip form receives them from TztTitulo::TextosBoleto.
#include <gtest/gtest.h>

#include <string_view>
#include <utility>
#include <vector>

#include "bankslip/ztbancos.h"
#include "bankslip/ztcobranca.h"
#include "platform/rtl/exceptions.h"

using namespace bankslip;

namespace {

// One title for every bank: all digits, short enough for every bank's fields.
void Preparar(TztTitulo& t, const QString& banco) {
  // Binds to the account inside the title's own beneficiary, so the assignments through c change t
  // directly. Each call overwrites every field set here, which is why some tests below can call it
  // twice on one title. A field that a test changes must be set after this call or it is lost.
  TztContaBancaria& c = t.Cedente().ContaBancaria();
  c.Banco.AtribuiCodigo(banco);
  c.CodigoAgencia = "123";
  c.DigitoAgencia = "4";
  c.PostoAgencia = "05";
  c.NumeroConta = "98765";
  c.DigitoConta = "1";
  c.TipoConta = "3";
  // The blanks on both sides tell trimming banks from the rest: 707 expects " U1 " unchanged, 001
  // expects "U1", and 748 expects the trimmed text filled with zeros to seven characters,
  // "00000U1".
  c.UsoBanco = " U1 ";
  t.Cedente().CodigoCedente = "4567";
  t.Cedente().DigitoCodigoCedente = "8";
  t.Cedente().CodigoConvenio = "123456";
  t.Carteira = "9";
  // Seven digits are shorter than many banks' fields, so the filling shows: 001 prints 00001234567
  // (eleven positions), while 479 puts seven blanks in front.
  t.NossoNumero = "1234567";
  t.EspecieDocumento = edDuplicataMercantil;
}

// The members follow the argument order of TextosBoleto. All five are QString, so two swapped in
// the call would still compile and only show up as wrong boxes.
struct Textos {
  QString ag, nn, cart, esp, uso;
};

// Starts from empty strings on every call. The 748 case with a blank bank box relies on this,
// since that box must come back still empty.
Textos Ler(const TztTitulo& t) {
  Textos x;
  t.TextosBoleto(x.ag, x.nn, x.cart, x.esp, x.uso);
  return x;
}

// "{DV}" stands for the bank's our-number digit (its own tests are the engine's).
QString ComDV(const TztTitulo& t, QString s) { return s.replace("{DV}", t.CalcularDigitoNossoNumero()); }

}  // namespace

TEST(SlipTextsPerBank, BoxesOfEveryBank) {
  // In the 001 row, agency 123 becomes 0123 with its digit 4, and code 4567 is filled to eight
  // positions with its digit 8, giving 0123-4/00004567-8. Rows without {DV} expect our number
  // printed with no digit.
  const struct {
    const char* banco;
    const char *ag, *nn, *cart, *esp, *uso;
  } casos[] = {
      {"707", "0123-4/0004567-8", "01234/009/0001234567-{DV}", "009", "DM", " U1 "},
      {"001", "0123-4/00004567-8", "00001234567", "09", "DM", "U1"},
      {"004", "0123-4/0004567-8", "1234567-{DV}", "09", "DM", "U1"},
      {"275", "0123/0098765-1", "000000001234567-{DV}", "9", "", "U1"},
      {"033", "0123/0004567", "1234567-{DV}", "009", "DM", "U1"},
      {"341", "0123/04567-8", "009/01234567-{DV}", "009", "DM", "U1"},
      {"453", "0123 03.0098765-1", "1234567-{DV}", "CV", "DM", "00000000U1"},
      {"422", "00123/00004567-8", "01234567-{DV}", "09", "DM", "U1"},
      {"479", "123/4567", "       1234567-{DV}", "9  ", "DM", "U1"},
      {"653", "0123/000004567-8", "01234567", "009", "DM", "U1"},
      {"745", "0123/000123456", "0001234567-{DV}", "9", "DM", "U1"},
      {"748", "0123.05.04567", "12/034567-{DV}", "009", "DM", "00000U1"},
      {"756", "0123/0045678", "1234567", "9", "DM", "U1"},
      {"104", "0123/004567-8", "00000000001234567-{DV}", "9 ", "DM", "U1"},
      {"246", "00123/000045678", "01234/009/0001234567-{DV}", "009", "DM", "U1"},
      {"212", "00123/000045678", "01234/009/0001234567-{DV}", "009", "DM", "U1"},
      {"643", "0123/0004567", "0123/009/0001234567{DV}", "009", "DM", " U1 "},
      {"224", "0123/0000045678", "0123/009/0001234567-{DV}", "009", "DM", " U1 "},
      {"021", "0123/00000004567-8", "01234567-{DV}", "09", "DM", "U1"},
      {"604", "01234/000045678", "01234/009/0001234567-{DV}", "009", "DM", "U1"},
      {"329", "0123/0004567-8", "00001234567-{DV}", "009", "DM", "00000U1"},
      {"457", "0123-4/0004567-8", "09/00001234567-{DV}", "09", "DM", " U1 "},
      {"094", "0123-4/0004567-8", "0001234567-{DV}", "09", "DM", "00000U1"},
  };
  for (const auto& c : casos) {
    // A new title for each bank keeps anything set for the previous row from reaching this one.
    TztTitulo t;
    Preparar(t, c.banco);
    const Textos x = Ler(t);
    EXPECT_EQ(x.ag, c.ag) << c.banco;
    // The expected digit comes from the same title, so this checks where the digit is placed and
    // how it is separated (643 has no hyphen), not its value. Text without the marker passes
    // through ComDV unchanged.
    EXPECT_EQ(x.nn, ComDV(t, c.nn)) << c.banco;
    EXPECT_EQ(x.cart, c.cart) << c.banco;
    EXPECT_EQ(x.esp, c.esp) << c.banco;
    EXPECT_EQ(x.uso, c.uso) << c.banco;
  }
}

TEST(SlipTextsPerBank, ModulusTenDigitsInTheAgencyBox) {
  // 356 and 347 print our number without a digit and put their modulus-10 digit in the agency box.
  TztTitulo t;
  // Doubling every second digit from the right and adding the digits of each product gives 68 for
  // 123456701230098765; 10 - 8 = 2.
  Preparar(t, "356");
  Textos x = Ler(t);
  // Modulus 10 of 1234567 0123 0098765, worked out by hand: 2.
  EXPECT_EQ(x.ag, "0123/0098765-2");
  EXPECT_EQ(x.nn, "1234567");
  EXPECT_EQ(x.cart, "09");
  // The same title is prepared again for the other bank. Here our number is filled to thirteen
  // positions and the beneficiary code replaces the account number in the calculation; the sum is
  // 55, so the digit is 5.
  Preparar(t, "347");
  x = Ler(t);
  // Modulus 10 of 0000001234567 0123 0004567: 5.
  EXPECT_EQ(x.ag, "0123.0004567.5");
  EXPECT_EQ(x.nn, "0000001234567");
  EXPECT_EQ(x.cart, "9 ");
  EXPECT_EQ(x.esp, "01");
}

TEST(SlipTextsPerBank, SecondDigitOfBank409) {
  TztTitulo t;
  Preparar(t, "409");
  // Set after Preparar, which would put 1234567 back. With a single non-zero digit, both check
  // digits can be followed by hand.
  t.NossoNumero = "1";
  const Textos x = Ler(t);
  EXPECT_EQ(x.ag, " 123-4/004567-8");
  // Digit of 0000000001: 11 - 2 = 9; second digit of 1 0000000001 9: 9*2 + 1*3 + 1*5 = 26, 11 - 4 = 7.
  EXPECT_EQ(x.nn, "1/00000000019/7");
  EXPECT_EQ(x.cart, "9  ");
}

TEST(SlipTextsPerBank, DigitOnlyWhenAskedAndWidthRules) {
  enum Caixa { Agencia, Nosso, Uso };
  const struct {
    const char* banco;
    // Pairs of field name and value, applied in order over the common title. The names are the
    // short keys matched in the loop below.
    std::vector<std::pair<const char*, const char*>> campos;  // changed from the common title
    Caixa caixa;
    const char* esperado;
    const char* porque;
  } casos[] = {
      {"001", {{"Conv", "1234567"}, {"ImprimirDV", "1"}}, Nosso, "00000000001234567-{DV}",
       "a seven-character agreement takes 17 digits; the digit only with ImprimirDigitoBoleto"},
      {"756", {{"CodCed", "004567"}}, Agencia, "0123/0045678", "leading zeros dropped before the width"},
      {"756", {{"CodCed", "004567"}, {"ImprimirDV", "1"}}, Nosso, "1234567-{DV}", "the digit only when asked"},
      {"033", {{"NN", "12345678"}, {"CodCed", "12345678"}, {"ImprimirDV", "1"}}, Nosso, "000012345678-{DV}",
       "more than seven characters use the twelve-digit form"},
      {"033", {{"NN", "12345678"}, {"CodCed", "12345678"}}, Agencia, "0123/012345678", "a long code nine digits"},
      {"104", {{"Ced7", "1"}}, Agencia, "0123/0004567-8", "seven positions of the beneficiary code on request"},
      {"748", {{"NN", "24100002"}, {"Uso", "  "}, {"ImprimirDV", "1"}}, Nosso, "24/100002-{DV}", "characters beyond the eighth not printed"},
      {"748", {{"NN", "24100002"}, {"Uso", "  "}}, Uso, "", "a blank bank box stays as passed (empty)"},
      {"329", {{"CodCed", "123456789"}}, Agencia, "0123/123456789-8", "a long beneficiary code is never cut"},
      {"457", {{"CodCed", "123456789"}}, Agencia, "0123-4/123456789-8", ""},
      {"094", {{"CodCed", "123456789"}}, Agencia, "0123-4/123456789-8", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.banco) + ": " + c.porque);
    TztTitulo t;
    Preparar(t, c.banco);
    for (const auto& [campo, valor] : c.campos) {
      const std::string_view nome(campo);
      // An unmatched name ends in ADD_FAILURE, so a mistyped key cannot leave a row quietly
      // testing the common title. Ced7 only switches its flag on; its value is not read.
      if (nome == "Conv") t.Cedente().CodigoConvenio = valor;
      else if (nome == "ImprimirDV") t.Cedente().ContaBancaria().ImprimirDigitoBoleto = QString(valor).toInt();
      else if (nome == "CodCed") t.Cedente().CodigoCedente = valor;
      else if (nome == "NN") t.NossoNumero = valor;
      else if (nome == "Ced7") t.Cedente().Cedente7posicoes = true;
      else if (nome == "Uso") t.Cedente().ContaBancaria().UsoBanco = valor;
      else ADD_FAILURE() << "unknown field " << campo;
    }
    const Textos x = Ler(t);
    // Only the box named by the row is compared; the other four are not checked in this test.
    const QString& caixa = c.caixa == Agencia ? x.ag : c.caixa == Nosso ? x.nn : x.uso;
    EXPECT_EQ(caixa, ComDV(t, c.esperado));
  }
}

TEST(SlipTextsPerBank, SpeciesCodes) {
  const struct {
    // One species with its expected text at three banks: caixa for 104, bcr for 347 and b745 for
    // 745. An empty string means that the box must be empty, as for edCheque at 347.
    TEspecieDocumento e;
    const char *caixa, *bcr, *b745;
  } casos[] = {
      {edApoliceSeguro, "AP", "", ""},       {edCheque, "CH", "", ""},
      {edDuplicataMercantil, "DM", "01", "DM"}, {edDuplicataMercantialIndicacao, "DMI", "01", "DMI"},
      {edDuplicataRural, "DR", "", ""},      {edDuplicataServico, "DS", "08", ""},
      {edDuplicataServicoIndicacao, "DSI", "08", ""}, {edFatura, "FAT", "", ""},
      {edLetraCambio, "LC", "", ""},         {edMensalidadeEscolar, "ME", "", ""},
      {edNotaCreditoComercial, "NCC", "", ""}, {edNotaCreditoExportacao, "NCE", "", ""},
      {edNotaCreditoIndustrial, "NCI", "", ""}, {edNotaCreditoRural, "NCR", "", ""},
      {edNotaDebito, "ND", "", ""},          {edNotaPromissoria, "NP", "", ""},
      {edNotaPromissoriaRural, "NPR", "", ""}, {edNotaSeguro, "NS", "03", ""},
      {edParcelaConsorcio, "PC", "", ""},    {edRecibo, "RC", "05", ""},
      {edTriplicataMercantil, "TM", "", ""}, {edTriplicataServico, "TS", "", ""},
      {edAluguel, "", "", ""},               {edContrato, "", "", ""},
      {edDividaAtivaUniao, "", "", ""},      {edOutros, "", "", ""},
      {edWarrant, "", "", ""},
  };
  for (const auto& c : casos) {
    TztTitulo t;
    Preparar(t, "104");
    // Must follow Preparar, which resets the species to edDuplicataMercantil; the same order is
    // repeated for the other two banks.
    t.EspecieDocumento = c.e;
    EXPECT_EQ(Ler(t).esp, c.caixa) << int(c.e);
    Preparar(t, "347");
    t.EspecieDocumento = c.e;
    EXPECT_EQ(Ler(t).esp, c.bcr) << int(c.e);
    Preparar(t, "745");
    t.EspecieDocumento = c.e;
    EXPECT_EQ(Ler(t).esp, c.b745) << int(c.e);
  }
}

TEST(SlipTextsPerBank, DigitRoutinesRefuseLetters) {
  TztTitulo t;
  Preparar(t, "356");
  // Bank 356 includes the account number in its modulus-10 calculation, so the letter reaches the
  // digit routine. The call must then throw instead of printing a digit worked out from part of
  // the number.
  t.Cedente().ContaBancaria().NumeroConta = "98A65";
  Textos x;
  EXPECT_THROW(t.TextosBoleto(x.ag, x.nn, x.cart, x.esp, x.uso), rtl::EConvertError);
}
