#include <gtest/gtest.h>

#include <QRegularExpression>
#include <set>

#include "core/u_kolva_codifica.h"
#include "platform/rtl/exceptions.h"

namespace {

// Runs with the installation key set to "ABC", so the answers below can be worked out by hand.
class CodificaComChave : public ::testing::Test {
 protected:
  void SetUp() override { qputenv("KOLVA_CODIFICA_CHAVE", "ABC"); }
  void TearDown() override { qunsetenv("KOLVA_CODIFICA_CHAVE"); }
};

TEST_F(CodificaComChave, UnscramblesHandWorkedTexts) {
  struct Caso {
    const char* codificado;
    const char* chave;
    QString plano;
  } casos[] = {
      // seed 0x10; 'H': (16 + 72) mod 255 = 88, xor 'A' = 25 = 0x19; 'i': (25 + 105) = 130, xor 'B' = 0xC0
      {"1019C0", "", QStringLiteral("Hi")},
      // nine characters: the key index runs 1, 2, 3 and starts again at 1
      {"A7B3618E44E727180903", "", QStringLiteral("Kolva|237")},
      // the caller's key comes first: "Z" + "ABC"
      {"A7A85987BE7AB7AB9D8E", "Z", QStringLiteral("Kolva|237")},
      {"a7a85987be7ab7ab9d8e", "Z", QStringLiteral("Kolva|237")},  // lower-case digits read too
      // code 0 comes back as 255; 1, 254 and 255 survive
      {"FEBF82C283", "", QString::fromUtf16(u"\u00FF\u0001\u00FE\u00FF")},
      // codes above 255 come back reduced modulo 255
      {"054756", "", QString::fromUtf16(u"\u0001\u00CC")},
      // after a value of 255, a 255 still comes back as 255
      {"FF41", "", QString::fromUtf16(u"\u00FF")},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(CodificaTexto(QStringLiteral("D"), QString::fromLatin1(c.codificado), QString::fromLatin1(c.chave)),
              c.plano)
        << c.codificado;
}

TEST_F(CodificaComChave, ScrambleRoundTripsWithANewSeedEachTime) {
  const QString texto = QStringLiteral("0001|17|SIM|341|Ação");
  const QRegularExpression hex(QStringLiteral("^[0-9A-F]*$"));
  std::set<QString> saidas;
  for (int i = 0; i < 20; ++i) {
    const QString e = CodificaTexto(QStringLiteral("E"), texto, QStringLiteral("chave"));
    EXPECT_EQ(e.size(), 2 + 2 * texto.size());
    EXPECT_TRUE(hex.match(e).hasMatch()) << e.toStdString();
    EXPECT_EQ(CodificaTexto(QStringLiteral("D"), e, QStringLiteral("chave")), texto);
    saidas.insert(e);
  }
  EXPECT_GT(saidas.size(), 1u);

  // Every code from 1 to 255 survives; above 255 only modulo 255.
  QString todos;
  for (int c = 1; c <= 255; ++c) todos.append(QChar(static_cast<char16_t>(c)));
  EXPECT_EQ(CodificaTexto(QStringLiteral("D"), CodificaTexto(QStringLiteral("E"), todos, QString()), QString()), todos);
  const QString acima = QString::fromUtf16(u"\u0100\u20AC\u0101");
  EXPECT_EQ(CodificaTexto(QStringLiteral("D"), CodificaTexto(QStringLiteral("E"), acima, QString()), QString()),
            QString::fromUtf16(u"\u0001\u00CC\u0002"));
}

TEST_F(CodificaComChave, EdgesOfTheModesAndOfTheInput) {
  EXPECT_EQ(CodificaTexto(QStringLiteral("E"), QString(), QString()).size(), 2);
  EXPECT_EQ(CodificaTexto(QStringLiteral("e"), QStringLiteral("abc"), QString()), QString());
  EXPECT_EQ(CodificaTexto(QStringLiteral("d"), QStringLiteral("1019C0"), QString()), QString());
  EXPECT_EQ(CodificaTexto(QStringLiteral("X"), QStringLiteral("abc"), QString()), QString());
  EXPECT_THROW(CodificaTexto(QStringLiteral("D"), QStringLiteral("10"), QString()), rtl::EConvertError);
  EXPECT_THROW(CodificaTexto(QStringLiteral("D"), QStringLiteral("10ZZ"), QString()), rtl::EConvertError);
  EXPECT_THROW(CodificaTexto(QStringLiteral("D"), QString(), QString()), rtl::EConvertError);
}

TEST(Codifica, DefaultInstallationKey) {
  qunsetenv("KOLVA_CODIFICA_CHAVE");
  EXPECT_EQ(ChaveFixaCodifica().size(), 47);
  // Scrambled under the key installations have been using; must keep reading back.
  EXPECT_EQ(CodificaTexto(QStringLiteral("D"), QStringLiteral("3C272166B45CDC26E244D91E"), QString()),
            QStringLiteral("0001|17|SIM"));
  // An empty setting falls back to the same key.
  qputenv("KOLVA_CODIFICA_CHAVE", "");
  EXPECT_EQ(CodificaTexto(QStringLiteral("D"), QStringLiteral("3C272166B45CDC26E244D91E"), QString()),
            QStringLiteral("0001|17|SIM"));
  qunsetenv("KOLVA_CODIFICA_CHAVE");
}

}  // namespace
