/*
 * Pins down the shared routines for text, dates, rounding and check digits with answers worked out
 * by hand. Most tests walk a table of rows and print the row's input on a mismatch. The edge rows
 * matter most, since the routines differ in how they treat bad input: some return false, 0 or the
 * text unchanged, others throw EConvertError. Dates are compared as text through DataTexto.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>

#include "core/rotinas.h"
#include "platform/rtl/exceptions.h"

namespace {

// Day and month are padded to two digits and any time of day is left out, so a comparison through
// this text cannot notice a leftover time.
QString DataTexto(rtl::TDateTime d) {
  int a = 0, m = 0, dia = 0;
  rtl::DecodeDate(d, a, m, dia);
  return QStringLiteral("%1/%2/%3").arg(dia, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')).arg(a);
}

TEST(Rotinas, TrimsOnlyBlanks) {
  const QString t = QStringLiteral("   ab ");
  EXPECT_EQ(TrimEsquerda(t), QStringLiteral("ab "));
  EXPECT_EQ(TrimDireita(t), QStringLiteral("   ab"));
  EXPECT_EQ(TrimTexto(t), QStringLiteral("ab"));
  EXPECT_EQ(TrimTexto(QStringLiteral("\tab\t")), QStringLiteral("\tab\t"));  // a tab is not a blank
  // Qt treats a null and an empty QString as equal, so these checks do not tell the two apart.
  EXPECT_EQ(TrimTexto(QStringLiteral("    ")), QString());
}

TEST(Rotinas, RepeatsAndBlanks) {
  EXPECT_EQ(ReplicaCaracter(QLatin1Char('x'), 3), QStringLiteral("xxx"));
  EXPECT_EQ(ReplicaCaracter(QLatin1Char('x'), 0), QString());
  EXPECT_EQ(ReplicaCaracter(QLatin1Char('x'), -2), QString());
  EXPECT_EQ(ReplicaTexto(QStringLiteral("ab"), 3), QStringLiteral("ababab"));
  EXPECT_EQ(ReplicaTexto(QStringLiteral("ab"), -1), QString());
  EXPECT_EQ(EspacosTexto(4), QStringLiteral("    "));
  EXPECT_EQ(EspacosTexto(0), QString());
}

// In the last row " 12" has three characters, so four zeros are added. Once the blank is gone the
// result has six characters, one short of the width asked for.
TEST(Rotinas, ZerosEsquerdaPadsButNeverCuts) {
  struct Caso {
    const char* texto;
    int n;
    const char* esperado;
  } casos[] = {
      {"123", 7, "0000123"},
      {"12345678", 7, "12345678"},
      {"1234567", 7, "1234567"},
      {"", 3, "000"},
      // the zeros are counted on the text as given, the blanks are then trimmed away
      {" 12", 7, "000012"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(ZerosEsquerda(QString::fromLatin1(c.texto), c.n), QString::fromLatin1(c.esperado)) << c.texto;
}

// Positions count from 1: position 2 with count 3 removes "bcd". A count past the end stops at the
// end, while a start outside the text or a count of 0 changes nothing.
TEST(Rotinas, ApagaTexto) {
  const QString t = QStringLiteral("abcdef");
  EXPECT_EQ(ApagaTexto(t, 2, 3), QStringLiteral("aef"));
  EXPECT_EQ(ApagaTexto(t, 5, 10), QStringLiteral("abcd"));
  EXPECT_EQ(ApagaTexto(t, 7, 1), t);
  EXPECT_EQ(ApagaTexto(t, 0, 2), t);
  EXPECT_EQ(ApagaTexto(t, 1, 0), t);
}

// The day is cut to the length of the target month even when no month is added, so 29/02 with 0
// months becomes 28/02. Month sums that are multiples of 12 must stay in December: 12 + 120 = 132
// gives December ten years on, not month 0 of the year after.
TEST(Rotinas, IncMesClampsToFixedMonthLengths) {
  struct Caso {
    int meses;
    int a, m, d;
    const char* esperado;
  } casos[] = {
      {1, 2023, 1, 31, "28/02/2023"},
      {1, 2024, 1, 31, "28/02/2024"},  // February always counts 28 days
      {12, 2023, 5, 15, "15/05/2024"},
      {0, 2024, 2, 29, "28/02/2024"},
      {1, 2023, 12, 15, "15/01/2024"},
      {11, 2023, 3, 30, "28/02/2024"},
      {25, 2023, 1, 31, "28/02/2025"},
      {13, 2023, 12, 15, "15/01/2025"},
      {120, 2023, 12, 31, "31/12/2033"},
      {1, 2023, 3, 31, "30/04/2023"},
      {-1, 2023, 1, 31, "31/01/2023"},  // a negative count moves nothing
  };
  for (const Caso& c : casos)
    EXPECT_EQ(DataTexto(IncMes(c.meses, rtl::EncodeDate(c.a, c.m, c.d))), QString::fromLatin1(c.esperado))
        << c.meses << " " << c.d << "/" << c.m << "/" << c.a;

  // The time is the fraction of the day, here 0.5625 for 13:30. IncMes drops it and returns a
  // whole day.
  const rtl::TDateTime comHora = rtl::EncodeDate(2023, 5, 15) + rtl::EncodeTime(13, 30, 0);
  EXPECT_DOUBLE_EQ(IncMes(1, comHora), rtl::EncodeDate(2023, 6, 15));
}

// Everything but digits is removed, then zeros fill up to 15: "12.345-6" keeps six digits and gets
// nine zeros. Sixteen digits are kept uncut, but the twenty-digit number is above the signed
// 64-bit limit of about 9.22e18 and throws.
TEST(Rotinas, SoNumeros15) {
  EXPECT_EQ(SoNumeros15(QStringLiteral("12.345-6")), QStringLiteral("000000000123456"));
  EXPECT_EQ(SoNumeros15(QStringLiteral("sem digitos")), QStringLiteral("000000000000000"));
  EXPECT_EQ(SoNumeros15(QString()), QStringLiteral("000000000000000"));
  EXPECT_EQ(SoNumeros15(QStringLiteral("00.012")), QStringLiteral("000000000000012"));
  EXPECT_EQ(SoNumeros15(QStringLiteral("1234567890123456")), QStringLiteral("1234567890123456"));
  EXPECT_THROW(SoNumeros15(QStringLiteral("12345678901234567890")), rtl::EConvertError);
}

// 0.125 and 0.375 are exact in binary, so they are true halves and go to the even digit, 0.12 and
// 0.38. This differs from ROUND in the formula evaluator, which turns 2.675 into 2.68. With 255
// places the value comes back unchanged.
TEST(Rotinas, ArredondaHalvesToEven) {
  struct Caso {
    double valor;
    int casas;
    double esperado;
  } casos[] = {
      {0.125, 2, 0.12}, {0.375, 2, 0.38}, {2.5, 0, 2.0},     {3.5, 0, 4.0},
      {-2.5, 0, -2.0},  {1.2345, 3, 1.234}, {2.675, 2, 2.67},  // 2.675 is slightly below the half
      {1234.5678, 2, 1234.57}, {1.5, 255, 1.5}, {0.0, 2, 0.0},
  };
  for (const Caso& c : casos) EXPECT_DOUBLE_EQ(Arredonda(c.valor, c.casas), c.esperado) << c.valor << " " << c.casas;
}

// Canonical paths resolve symbolic links, so two routes to the same program compare equal.
TEST(Rotinas, CaminhoModuloIsThisBinary) {
  // The routines are linked statically into the test program, so the module is the program itself.
  EXPECT_EQ(QFileInfo(CaminhoModulo()).canonicalFilePath(),
            QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
}

// The digit under test is the 5th. It is 11 minus the remainder of the others, as in 11 - 7 = 4,
// and where that gives 10 or 11 it becomes 1. So 0 is never valid there. A short code is just
// invalid, but a letter throws.
TEST(Rotinas, BarCodeGeneralDigit) {
  struct Caso {
    const char* codigo;
    bool valido;
  } casos[] = {
      {"52604815908301661318609139099603082462819482", true},   // remainder 7: digit 4
      {"84931072247045585304352056174833801412690604", true},   // remainder 0: digit 1
      {"81811414333776174093192544992070741374847771", true},   // remainder 1: digit 1
      {"67931144494544373233249351643883170107375043", true},   // remainder 10: digit 1
      {"67930144494544373233249351643883170107375043", false},  // remainder 10 with digit 0
      {"52605815908301661318609139099603082462819482", false},
      {"52604815908301661318609139099603082462819483", false},  // last digit changed
      {"5260", false},                                          // no 5th digit
      {"", false},
  };
  for (const Caso& c : casos) EXPECT_EQ(ValidaDVCodigoBarras(QString::fromLatin1(c.codigo)), c.valido) << c.codigo;
  EXPECT_THROW(ValidaDVCodigoBarras(QStringLiteral("5260481590830166131860913909960308246281948X")), rtl::EConvertError);
}

// The first field shows the rule: doubling every second digit of 526086091 from the right and
// adding the digits of the products gives 30, so position 10 must be 0.
TEST(Rotinas, TypedLineFieldDigits) {
  const QString boa = QStringLiteral("52608609103909960308424628194821481590830166131");
  EXPECT_TRUE(ValidaLinhaDigitavel(boa));
  // Each field digit wrong in turn; the general digit and the rest are not checked.
  for (int pos : {10, 21, 32}) {
    QString ruim = boa;
    // Positions count from 1 but QString indexes from 0. A 0 becomes 1 and any other digit becomes
    // 0, so the digit is sure to differ.
    ruim[pos - 1] = QLatin1Char(ruim[pos - 1] == QLatin1Char('0') ? '1' : '0');
    EXPECT_FALSE(ValidaLinhaDigitavel(ruim)) << pos;
  }
  QString outroGeral = boa;
  // Index 32 is position 33, the general digit, which is 4 in the good line.
  outroGeral[32] = QLatin1Char('9');
  EXPECT_TRUE(ValidaLinhaDigitavel(outroGeral));
  EXPECT_TRUE(ValidaLinhaDigitavel(boa.left(32)));   // long enough for the three fields
  EXPECT_FALSE(ValidaLinhaDigitavel(boa.left(31)));  // third field digit missing
  EXPECT_FALSE(ValidaLinhaDigitavel(QString()));
  // Dots and blanks are not skipped here, so a formatted line has to be reduced to digits before
  // the call.
  EXPECT_THROW(ValidaLinhaDigitavel(QStringLiteral("52608.60910 3909960308")), rtl::EConvertError);
}

// Weights run from 2 to 7 starting at the right and then begin again at 2, as the seven-digit row
// shows. The digit is 11 minus the remainder, and remainders 0 and 1 both give 0.
TEST(Rotinas, DVModulo11Peso7) {
  struct Caso {
    const char* numero;
    const char* dv;
  } casos[] = {
      {"123", "6"},      // 4 + 6 + 6 = 16, remainder 5
      {"1234567", "4"},  // 2 + 14 + 18 + 20 + 20 + 18 + 14 = 106, remainder 7
      {"31", "0"},       // 9 + 2 = 11, remainder 0
      {"6", "0"},        // 12, remainder 1
      {"5", "1"},        // 10, remainder 10
      {"0", "0"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(DVModulo11Peso7(QString::fromLatin1(c.numero)), QString::fromLatin1(c.dv)) << c.numero;
  EXPECT_THROW(DVModulo11Peso7(QStringLiteral("12a")), rtl::EConvertError);
}

// Modulus 10 doubles every second digit from the right and adds the digits of each product:
// "0123456789" sums to 43, so the digit is 7. In modulus 11 remainders 0 and 1 give 0, where the
// bar code's general digit gives 1.
TEST(Rotinas, Modulo10_11) {
  struct Caso {
    const char* texto;
    int modulo;
    int dv;
  } casos[] = {
      {"0123456789", 10, 7},
      {"01234-56789", 10, 7},  // a non-digit takes no weight
      {"", 10, 0},
      {"0", 10, 0},
      {"5", 10, 9},           // 5 * 2 = 10 counts 1
      {"123456789", 11, 7},   // weights 2..9 then again 2: 202, remainder 4
      {"1", 11, 9},
      {"6", 11, 0},           // remainder 1
      {"605", 11, 0},         // 10 + 0 + 24 = 34, remainder 1
      {"0", 11, 0},
      {"5", 11, 1},           // remainder 10
      {"123", 12, 0},         // any other modulus
  };
  for (const Caso& c : casos)
    EXPECT_EQ(Modulo10_11(QString::fromLatin1(c.texto), c.modulo), c.dv) << c.texto << " mod " << c.modulo;
}

// For 123.456.789 the weights 10 down to 2 sum to 210, remainder 1, so the first digit is 0. With
// that digit included, weights 11 down to 2 sum to 255, remainder 2, so the second is 11 - 2 = 9.
// The number 111.111.111-11 satisfies this arithmetic and is still refused, as a repeated digit.
// Letters and wrong lengths return false here instead of throwing.
TEST(Rotinas, TaxNumberCheckDigits) {
  struct Caso {
    const char* numero;
    bool cpf;    // checked as an individual's number
    bool valido;
  };
  const Caso casos[] = {
      {"123.456.789-09", true, true},  {"12345678909", true, true},     {"111.444.777-35", true, true},
      {"529.982.247-25", true, true},  {"123.456.789-00", true, false}, {"111.444.777-36", true, false},
      {"111.111.111-11", true, false}, {"000.000.000-00", true, false}, {"1234567890", true, false},
      {"123456789091", true, false},   {"123.456.789-0a", true, false}, {"", true, false},
      {"11.222.333/0001-81", false, true}, {"11222333000181", false, true}, {"11.444.777/0001-61", false, true},
      {"60.701.190/0001-04", false, true}, {"11.222.333/0001-82", false, false},
      {"44.555.666/0001-20", false, false}, {"11.111.111/1111-11", false, false},
      {"1122233300018", false, false}, {"112223330001811", false, false}, {"11.222.333/0001-8x", false, false},
      // leading zeros count as digits (123.456.789-09 above has a first digit 0 from a remainder below 2)
      {"000.000.001-91", true, true},
  };
  for (const Caso& c : casos) {
    const QString n = QString::fromLatin1(c.numero);
    EXPECT_EQ(c.cpf ? TCheckCPF(n) : TCheckCGC(n), c.valido) << c.numero;
  }
  // each kind refuses the other's numbers
  EXPECT_FALSE(TCheckCPF(QStringLiteral("11.222.333/0001-81")));
  // Both numbers are valid for their own kind, so only the digit count, 14 against 11, can make
  // them fail.
  EXPECT_FALSE(TCheckCGC(QStringLiteral("123.456.789-09")));
}

}  // namespace
