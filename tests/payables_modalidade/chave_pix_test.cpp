// PIX keys: the check on leaving the key, the longest key per type and the typing filter.
#include <gtest/gtest.h>

#include "payables/u_chave_pix.h"

namespace {

// Runs each key of the table through VerificaChavePix and takes one of two paths: a row with
// guardada compares the returned key, which comes back in capitals, and a row without it needs an
// EChavePix with the right text. The maximum lengths are checked afterwards by type.
TEST(ChavePix, ChecksByTypeAndLength) {
  struct Caso {
    const char* tipo;
    const char* chave;
    const char* guardada;   // nullptr: refused
    // Read just on the refusal path, so accepted rows can leave it nullptr.
    const char* mensagem;
  };
  const char* email = "O padrão do Tipo Chave E-mail está incorreto\nFavor verificar.";
  const char* cpf = "Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!\nFavor verificar.";
  const Caso casos[] = {
      {"02", "fornecedor.exemplo.com", nullptr, email},
      {"02", "financeiro@acos.com.br", "FINANCEIRO@ACOS.COM.BR", nullptr},
      {"02", "   ", "   ", nullptr},                     // an empty key passes
      {"03", "123456789012", nullptr, cpf},              // 12 digits
      {"03", "1234567890", nullptr, cpf},
      {"03", "12345678901", "12345678901", nullptr},
      {"03", "12345678000199", "12345678000199", nullptr},
      {"01", "+5511987654321", "+5511987654321", nullptr},
      {"04", "3f2a9c1e-77b0-4d5e-9a61-0c0ffee12345", "3F2A9C1E-77B0-4D5E-9A61-0C0FFEE12345", nullptr},
      {"05", "abc", "ABC", nullptr},
  };
  for (const Caso& c : casos) {
    // The rows share the same assertion lines, so the trace is what tells which type and key
    // failed.
    SCOPED_TRACE(std::string(c.tipo) + " " + c.chave);
    if (c.guardada) {
      EXPECT_EQ(VerificaChavePix(QString::fromLatin1(c.tipo), QString::fromLatin1(c.chave)), QString::fromLatin1(c.guardada));
    } else {
      try {
        VerificaChavePix(QString::fromLatin1(c.tipo), QString::fromLatin1(c.chave));
        // Without this a key that should be refused but passes would go unnoticed. It records the
        // failure without leaving the loop, so the later rows still run.
        ADD_FAILURE() << "accepted";
      } catch (const EChavePix& e) {
        // The messages have accents and must be read as UTF-8; fromLatin1 would split each
        // accented letter into two characters.
        EXPECT_EQ(e.mensagem, QString::fromUtf8(c.mensagem));
      }
    }
  }
  // 14 is "+55" plus 11 digits, as in +5511987654321.
  EXPECT_EQ(TamanhoChavePix(QStringLiteral("01")), 14);
  EXPECT_EQ(TamanhoChavePix(QStringLiteral("02")), 77);
  // The longer of the two accepted sizes, 11 and 14.
  EXPECT_EQ(TamanhoChavePix(QStringLiteral("03")), 14);
  EXPECT_EQ(TamanhoChavePix(QStringLiteral("04")), 40);
  EXPECT_EQ(TamanhoChavePix(QStringLiteral("05")), 40);
  EXPECT_EQ(TamanhoChavePix(QString()), 40);
}

// Typing into a key, one character at a time as the memo would add it.
QString Digita(const QString& tipo, const QString& teclas) {
  QString texto;
  for (QChar k : teclas) {
    // k is a copy of the typed character, which the filter turns null to refuse it. The "+55" has
    // to come from the filter changing texto, because this loop appends nothing but k.
    FiltraTeclaChavePix(tipo, texto, k);
    // A backspace gets through the filter and is carried out here, so "12\b3" grows as 1, 12, 1,
    // 13.
    if (k == QChar(8)) texto.chop(1);
    else if (!k.isNull()) texto += k;
  }
  return texto;
}

TEST(ChavePix, TypingFilterAddsTheCountryCode) {
  // The prefix goes in once, before the first digit: +551, +5511, +55119.
  EXPECT_EQ(Digita(QStringLiteral("01"), QStringLiteral("119")), QStringLiteral("+55119"));
  EXPECT_EQ(Digita(QStringLiteral("01"), QStringLiteral("1a-9")), QStringLiteral("+5519"));
  EXPECT_EQ(Digita(QStringLiteral("03"), QStringLiteral("12x.3")), QStringLiteral("123"));
  EXPECT_EQ(Digita(QStringLiteral("03"), QStringLiteral("12\b3")), QStringLiteral("13"));
  EXPECT_EQ(Digita(QStringLiteral("02"), QStringLiteral("a@b")), QStringLiteral("a@b"));
  // Type 04 lets the x through although it is no hexadecimal digit; the typing filter does not
  // check the form of such a key.
  EXPECT_EQ(Digita(QStringLiteral("04"), QStringLiteral("1x")), QStringLiteral("1x"));
  // A non-ASCII digit is not a decimal digit of a key.
  EXPECT_EQ(Digita(QStringLiteral("03"), QString::fromUtf8("1\u0663")), QStringLiteral("1"));
}

}  // namespace
