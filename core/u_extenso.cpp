/*
 * Words an amount in layers: Extenso rounds the absolute value to whole cents, splits it into
 * units and cents, and hands each part to Inteiro. Inteiro cuts a number into groups of three
 * digits, has Centenas word each group and adds the class name. Blank currency names drop out on
 * the way, so the same path also words bare numbers. The routines share nothing but the constant
 * word tables.
 */
#include "core/u_extenso.h"

#include <QStringList>
#include <cmath>

#include "platform/rtl/exceptions.h"

namespace {

const char* const kUnidades[] = {"",         "um",       "dois",      "três",      "quatro",
                                 "cinco",    "seis",     "sete",      "oito",      "nove",
                                 "dez",      "onze",     "doze",      "treze",     "quatorze",
                                 "quinze",   "dezesseis", "dezessete", "dezoito",  "dezenove"};
const char* const kDezenas[] = {"", "", "vinte", "trinta", "quarenta", "cinquenta", "sessenta",
                                "setenta", "oitenta", "noventa"};
const char* const kCentenas[] = {"", "cento", "duzentos", "trezentos", "quatrocentos", "quinhentos",
                                 "seiscentos", "setecentos", "oitocentos", "novecentos"};

// 1 to 999 in words.
QString Centenas(int n) {
  // Exactly 100 has its own word; 101 goes on to the table and gives "cento e um".
  if (n == 100) return QStringLiteral("cem");
  QStringList partes;
  if (n >= 100) partes << QString::fromUtf8(kCentenas[n / 100]);
  const int r = n % 100;
  // Below 20 the table holds whole words, so 15 is taken as it is, while 47 is split into
  // "quarenta" and "sete".
  if (r >= 20) {
    partes << QString::fromUtf8(kDezenas[r / 10]);
    if (r % 10) partes << QString::fromUtf8(kUnidades[r % 10]);
  } else if (r > 0) {
    partes << QString::fromUtf8(kUnidades[r]);
  }
  return partes.join(QStringLiteral(" e "));
}

// The whole part in words. The classes are written one after the other; only the last one is
// joined by "e", and only when it is below one hundred or a round hundred ("mil e cem",
// "mil duzentos e trinta").
QString Inteiro(long long n) {
  struct Classe {
    long long divisor;
    const char* singular;
    const char* plural;
  };
  static const Classe kClasses[] = {{1000000000LL, "bilhão", "bilhões"},
                                    {1000000LL, "milhão", "milhões"},
                                    {1000LL, "mil", "mil"},
                                    {1LL, "", ""}};
  QStringList partes;
  int ultimo = 0;
  for (const Classe& c : kClasses) {
    // For 1234567 the groups are 1, 234 and 567. A group of zero is skipped together with its
    // class name.
    const int g = static_cast<int>((n / c.divisor) % 1000);
    if (g == 0) continue;
    QString texto;
    // 1000 is "mil" without "um"; 2000 takes the last branch and gives "dois mil".
    if (c.divisor == 1000 && g == 1)
      texto = QStringLiteral("mil");
    else if (c.divisor == 1)
      texto = Centenas(g);
    else
      texto = Centenas(g) + u' ' + QString::fromUtf8(g == 1 ? c.singular : c.plural);
    partes << texto;
    ultimo = g;
  }
  if (partes.isEmpty()) return QStringLiteral("zero");
  QString ultimoTexto = partes.takeLast();
  if (partes.isEmpty()) return ultimoTexto;
  // 1200 ends in 200 and gives "mil e duzentos"; 1234 ends in 234 and gives "mil duzentos e trinta
  // e quatro".
  const bool comE = ultimo < 100 || ultimo % 100 == 0;
  return partes.join(u' ') + (comE ? QStringLiteral(" e ") : QStringLiteral(" ")) + ultimoTexto;
}

QString ComNome(const QString& texto, const QString& nome) {
  return nome.trimmed().isEmpty() ? texto : texto + u' ' + nome;
}

}  // namespace

QString Extenso(double valor, const QString& moedaSingular, const QString& moedaPlural,
                const QString& centavoSingular, const QString& centavoPlural) {
  // Written as a negated "less than" so that NaN, which fails every comparison, is refused too and
  // never reaches llround.
  if (!(std::fabs(valor) < 1e12))
    throw rtl::EConvertError(QStringLiteral("Valor acima do limite do extenso"));
  const long long total = std::llround(std::fabs(valor) * 100.0);
  // Rounding can carry a value past the limit: 999999999999.996 passes the first test but becomes
  // 100000000000000 cents.
  if (total > 99999999999999LL)
    throw rtl::EConvertError(QStringLiteral("Valor acima do limite do extenso"));
  const long long inteiro = total / 100;
  const int centavos = static_cast<int>(total % 100);

  QString parteInteira;
  // The whole part is left out only when there are cents and no units: 0.50 gives "cinquenta
  // centavos", while 0 still gives "zero" and the plural name.
  if (inteiro > 0 || centavos == 0) {
    parteInteira = Inteiro(inteiro);
    // A whole number of millions or billions takes "de" before the currency: "um milhão de reais".
    const bool de = inteiro >= 1000000 && inteiro % 1000000 == 0;
    const QString& nome = inteiro == 1 ? moedaSingular : moedaPlural;
    if (!nome.trimmed().isEmpty()) parteInteira += (de ? QStringLiteral(" de ") : QStringLiteral(" ")) + nome;
  }
  if (centavos == 0) return parteInteira;
  const QString parteCentavos =
      ComNome(Inteiro(centavos), centavos == 1 ? centavoSingular : centavoPlural);
  return parteInteira.isEmpty() ? parteCentavos : parteInteira + QStringLiteral(" e ") + parteCentavos;
}
