/*
 * Checks how amounts are spelled out in Portuguese, comparing whole strings so that each "e", "de"
 * and plural counts. TExtenso with its default names writes reais and centavos, while the function
 * Extenso with blank names writes the whole part alone. Both go through tables of Caso rows, and
 * the last test covers rounding and the upper limit.
 */
#include <gtest/gtest.h>

#include "core/u_extenso.h"
#include "platform/rtl/exceptions.h"

namespace {

struct Caso {
  double valor;
  const char* texto;
};

// Written out by hand, with the currency names of the promissory notes.
TEST(Extenso, AmountsWithTheCurrencyNames) {
  // "De" comes before the currency only after round millions or billions: 1000000 has it, 1000001
  // does not. A last group that is below 100 or an exact hundred is joined with "e" (mil e cem),
  // others are not (mil duzentos e trinta e quatro). The sign is dropped.
  const Caso casos[] = {
      {0.01, "um centavo"},
      {0.50, "cinquenta centavos"},
      {1.00, "um real"},
      {2.00, "dois reais"},
      {1.01, "um real e um centavo"},
      {21.50, "vinte e um reais e cinquenta centavos"},
      {100.00, "cem reais"},
      {101.00, "cento e um reais"},
      {115.00, "cento e quinze reais"},
      {1000.00, "mil reais"},
      {1001.00, "mil e um reais"},
      {1100.00, "mil e cem reais"},
      {1234.50, "mil duzentos e trinta e quatro reais e cinquenta centavos"},
      {21000.00, "vinte e um mil reais"},
      {1000000.00, "um milhão de reais"},
      {1000001.00, "um milhão e um reais"},
      {2500000.35, "dois milhões e quinhentos mil reais e trinta e cinco centavos"},
      {3000000000.00, "três bilhões de reais"},
      {999999999.99,
       "novecentos e noventa e nove milhões novecentos e noventa e nove mil novecentos e noventa e "
       "nove reais e noventa e nove centavos"},
      {-2.00, "dois reais"},
      {0.0, "zero reais"},
  };
  const TExtenso extenso;
  for (const Caso& c : casos)
    EXPECT_EQ(extenso.Texto(c.valor), QString::fromUtf8(c.texto)) << c.valor;
}

// With blank names the whole part alone is written: the day and the year of a due date.
TEST(Extenso, DayAndYearWithBlankNames) {
  const Caso casos[] = {
      {1, "um"}, {5, "cinco"}, {16, "dezesseis"}, {31, "trinta e um"},
      {2000, "dois mil"}, {2025, "dois mil e vinte e cinco"}, {1999, "mil novecentos e noventa e nove"},
  };
  for (const Caso& c : casos) EXPECT_EQ(Extenso(c.valor), QString::fromUtf8(c.texto)) << c.valor;
  // Names of one blank give the same text as the default arguments.
  EXPECT_EQ(Extenso(2025, QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" ")),
            QString::fromUtf8("dois mil e vinte e cinco"));
}

TEST(Extenso, CentsRoundedAndRangeChecked) {
  const TExtenso extenso;
  EXPECT_EQ(extenso.Texto(0.1 + 0.2), QString::fromUtf8("trinta centavos"));  // 0.30000000000000004
  // Rounding to cents carries into the whole part: 19.999 becomes 20.00, with no centavos left to
  // write.
  EXPECT_EQ(extenso.Texto(19.999), QString::fromUtf8("vinte reais"));
  EXPECT_THROW(extenso.Texto(1e12), rtl::EConvertError);
}

}  // namespace
