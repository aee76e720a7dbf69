#pragma once
// TExtenso: an amount written out in Portuguese words, as it goes on promissory notes and receipts.
// The four currency names are the unit's singular and plural and the cents' singular and plural
// ("real", "reais", "centavo", "centavos"). With blank names the whole part alone is written, which
// gives the day and the year of a date in words ("cinco", "dois mil e vinte e cinco").
#include <QString>

// The value (rounded to cents, sign ignored) in words. Up to 999.999.999.999,99.
// Zero is "zero" followed by the unit's plural. Throws rtl::EConvertError above the range.
QString Extenso(double valor, const QString& moedaSingular = QString(),
                const QString& moedaPlural = QString(), const QString& centavoSingular = QString(),
                const QString& centavoPlural = QString());

// The component form: set the names once, then ask for each value.
class TExtenso {
public:
  QString MoedaSingular = QStringLiteral("real");
  QString MoedaPlural = QStringLiteral("reais");
  QString CentavoSingular = QStringLiteral("centavo");
  QString CentavoPlural = QStringLiteral("centavos");

  QString Texto(double valor) const {
    return Extenso(valor, MoedaSingular, MoedaPlural, CentavoSingular, CentavoPlural);
  }
};
