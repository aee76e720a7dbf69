#include "platform/rtl/typed_number.h"

#include <QStringList>

#include "platform/rtl/format.h"

namespace rtl {

TTypedNumber ReadTypedNumber(const QString& s, double& out) {
  const TFormatSettings& fs = FormatSettings();
  const QString t = s.trimmed();
  int i = 0;
  const int n = static_cast<int>(t.size());
  QString sinal;
  if (i < n && (t[i] == u'+' || t[i] == u'-')) sinal = t[i++];
  // The integer part: its digit groups between the dots.
  QStringList grupos{QString()};
  while (i < n && (t[i].isDigit() || t[i] == fs.ThousandSeparator)) {
    if (t[i] == fs.ThousandSeparator) grupos << QString();
    else grupos.last() += t[i];
    ++i;
  }
  QString decimais;
  const bool virgula = i < n && t[i] == fs.DecimalSeparator;
  if (virgula) {
    ++i;
    while (i < n && t[i].isDigit()) decimais += t[i++];
  }
  if (i != n) return TTypedNumber::tnNotANumber;
  QString inteiro;
  if (grupos.size() == 1) {
    inteiro = grupos[0];
  } else {
    // Thousands dots: a first group of one to three digits, then groups of three.
    bool milhares = !grupos[0].isEmpty() && grupos[0].size() <= 3;
    for (int g = 1; g < grupos.size(); ++g) milhares = milhares && grupos[g].size() == 3;
    if (!virgula && grupos.size() == 2 && !grupos[1].isEmpty()) {
      // One dot and no comma: a decimal point, unless it could as well be a thousands dot.
      if (milhares) return TTypedNumber::tnAmbiguous;
      inteiro = grupos[0];
      decimais = grupos[1];
    } else if (milhares) {
      inteiro = grupos.join(QString());
    } else {
      return TTypedNumber::tnNotANumber;
    }
  }
  if (inteiro.isEmpty() && decimais.isEmpty()) return TTypedNumber::tnNotANumber;
  bool ok = false;
  const double v = (sinal + (inteiro.isEmpty() ? QStringLiteral("0") : inteiro) + QLatin1Char('.') +
                    (decimais.isEmpty() ? QStringLiteral("0") : decimais))
                       .toDouble(&ok);
  if (!ok) return TTypedNumber::tnNotANumber;
  out = v;
  return TTypedNumber::tnNumber;
}

}  // namespace rtl
