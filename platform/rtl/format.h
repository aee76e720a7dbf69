#pragma once
// The library's own formatting settings, independent of the process locale: short date
// "dd/mm/yyyy", decimal comma, thousands dot; and Delphi's formatting routines over them.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/rtl/datetime.h"

namespace rtl {

struct TFormatSettings {
  QChar DecimalSeparator = ',';
  QChar ThousandSeparator = '.';
  QChar DateSeparator = '/';
  QChar TimeSeparator = ':';
  QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
  QString LongTimeFormat = QStringLiteral("hh:nn:ss");
  QString ShortTimeFormat = QStringLiteral("hh:nn");
  QString LongDateFormat = QStringLiteral("dddd, d' de 'mmmm' de 'yyyy");
  QString CurrencyString = QStringLiteral("R$");
  QString TimeAMString = QStringLiteral("AM");
  QString TimePMString = QStringLiteral("PM");
  // Month names (index 0 = January) and day names (index 0 = Sunday) of the "mmm", "mmmm", "ddd", "dddd" tokens.
  QStringList ShortMonthNames = {"jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"};
  QStringList LongMonthNames = {"janeiro", "fevereiro", "março",    "abril",    "maio",     "junho",
                                "julho",   "agosto",    "setembro", "outubro",  "novembro", "dezembro"};
  QStringList ShortDayNames = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
  QStringList LongDayNames = {"domingo",      "segunda-feira", "terça-feira", "quarta-feira",
                              "quinta-feira", "sexta-feira",   "sábado"};
  // Two-digit years read by StrToDate fall into the 100 years that begin this many years before now.
  int TwoDigitYearCenturyWindow = 50;
};

// The library's settings (one instance for the process).
TFormatSettings& FormatSettings();

// Delphi FormatFloat: sections ";"-separated (positive;negative;zero), "0" and "#" digits,
// "," anywhere = thousands separators, "." = decimal point, quoted literals, "E+" exponent.
// Formats in use: ",0.00", "#,0.00;-#,0.00", ",0.0000", "00000", "#.## Kb", "R$ ,0.00", "0.00".
QString FormatFloat(const QString& format, double value);
// Delphi FormatDateTime: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz am/pm "/" ":" 'lit' "lit",
// "c" (short date + time when non-zero), "ddddd" (short date).
QString FormatDateTime(const QString& format, TDateTime dt);

QString DateToStr(TDateTime dt);                 // short date format
QString TimeToStr(TDateTime dt);                 // hh:nn:ss
QString DateTimeToStr(TDateTime dt);             // short date, then " hh:nn:ss" when the time is not midnight
TDateTime StrToDate(const QString& s);           // "dd/mm/yyyy" (also 2-digit years); EConvertError on bad text
TDateTime StrToDateTime(const QString& s);       // date, optionally followed by a time
bool TryStrToDate(const QString& s, TDateTime& out);
bool TryStrToDateTime(const QString& s, TDateTime& out);

QString FloatToStr(double v);                    // shortest form with the decimal comma, no thousands
double StrToFloat(const QString& s);             // decimal comma (a dot is not accepted); EConvertError
bool TryStrToFloat(const QString& s, double& out);
double StrToFloatDef(const QString& s, double def);
QString IntToStr(int64_t v);
int64_t StrToInt(const QString& s);              // EConvertError
int64_t StrToIntDef(const QString& s, int64_t def);
bool TryStrToInt(const QString& s, int64_t& out);
QString CurrToStr(double v);

}  // namespace rtl
