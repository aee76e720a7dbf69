#pragma once
// Oracle's conversions between dates, numbers and text (TO_CHAR, TO_DATE, TO_NUMBER and the implicit
// ones), over dates kept as days since 30/12/1899 with the time of day as the fraction.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace db::adapter {

// The session's language settings (ALTER SESSION SET NLS_...).
struct Nls {
  bool american = false;            // NLS_DATE_LANGUAGE: PORTUGUESE (default) or AMERICAN
  char decimal = ',', group = '.';  // NLS_NUMERIC_CHARACTERS
  std::string dateFormat = "DD/MM/YYYY";
};

// A failed conversion: the Oracle code and text ("ORA-01843: not a valid month").
struct OraError {
  int code;
  std::string message;
};

// A date as the database keeps it and as the library holds it. The database counts days and the
// fraction of a day on one line, so that date arithmetic, TRUNC and the formats are plain sums
// (29/12/1899 06:00 = -0.75); the library (rtl's TDateTime, the server engine's values) counts a day
// before 30/12/1899 back from it and takes the time of day away (the same moment = -1.25). The two
// forms differ only before 30/12/1899 with a time of day; a value bound goes over with StoredDate,
// a date read comes back with LibraryDate.
// Both take the time of day to the millisecond, as rtl splits a date-time, so that a date made in SQL
// (TO_DATE, TRUNC, a date plus days) and the same moment bound by the desk are the same double.
inline double StoredDate(double library) {
  if (!(library < 0) || library == std::trunc(library)) return library;
  const double day = std::trunc(library);
  return day + static_cast<double>(std::llround((day - library) * 86400000.0)) / 86400000.0;
}
inline double LibraryDate(double stored) {
  if (!(stored < 0) || stored == std::floor(stored)) return stored;
  const double day = std::floor(stored);
  const long long ms = std::llround((stored - day) * 86400000.0);
  if (ms >= 86400000) return day + 1;  // the millisecond reached the next midnight
  return day - static_cast<double>(ms) / 86400000.0;
}

// Calendar helpers on day numbers (0 = 30/12/1899).
int64_t DaysFromCivil(int y, int m, int d);
void CivilFromDays(int64_t days, int& y, int& m, int& d);
bool ValidDate(int y, int m, int d);
int LastDayOfMonth(int y, int m);
double AddMonths(double date, int64_t months);
double LastDay(double date);
double TruncDate(double date, std::string_view fmt);   // throws OraError on a bad format
double RoundDate(double date, std::string_view fmt);
double MonthsBetween(double a, double b);
double ExtractField(double date, std::string_view field);
// NEXT_DAY: the weekday named in the session's date language (full or abbreviated); ORA-01846 else.
double NextDay(double date, std::string_view weekday, const Nls& nls);

// Numbers as Oracle writes them without a format (TO_CHAR(n), n || 'x'): no exponent, the session's
// decimal character, no leading zero before it (",5").
std::string NumberToText(double v, const Nls& nls);
std::string IntegerToText(int64_t v);
// TO_CHAR(number, format): 9 0 D G . , FM S MI $ and the like.
std::string FormatNumber(double v, std::string_view fmt, const Nls& nls);
// TO_NUMBER(text[, format]); throws OraError (ORA-01722) on a bad text.
double ParseNumber(std::string_view text, std::string_view fmt, const Nls& nls);
bool TryParseNumber(std::string_view text, const Nls& nls, double& out);

// TO_CHAR(date, format) and TO_DATE(text, format); an empty format is the session's date format.
std::string FormatDate(double date, std::string_view fmt, const Nls& nls);
double ParseDate(std::string_view text, std::string_view fmt, const Nls& nls);  // throws OraError
// Whether a TO_CHAR format is a date format (else a number format).
bool IsDateFormat(std::string_view fmt);
// Applies "NLS_DATE_LANGUAGE = X" of a third TO_CHAR/TO_DATE argument.
Nls WithNlsParam(const Nls& base, std::string_view param);

// Oracle's ROUND / TRUNC of numbers to d decimal places (negative d: left of the point).
double RoundNumber(double v, int d);
double TruncNumber(double v, int d);

// Unicode letter case (UTF-8 in and out).
std::string UpperUtf8(std::string_view s);
std::string LowerUtf8(std::string_view s);

}  // namespace db::adapter
