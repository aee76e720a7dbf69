/*
 * Converts dates and numbers to and from text the way Oracle does, and does Oracle's date
 * arithmetic. A date is a double counting days from 30/12/1899 with the time of day as its
 * fraction; split takes it apart into calendar fields and join builds it again. Doubles and
 * decimals share one number formatter, which asks a callback for rounded digits, and number
 * parsing first rewrites the text into the form strtod reads. Recently used date models and number
 * texts are kept per thread, and errors leave as OraError through fail.
 */
#include "platform/db/adapter/oraformat.h"

#include "platform/db/adapter/decimal.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace db::adapter {

namespace {

// Days from 1970-01-01 (Howard Hinnant's civil algorithms), shifted to the 30/12/1899 epoch.
constexpr int64_t kEpochShift = 25569;  // 1970-01-01 as a day number from 30/12/1899

// Counts years from March, so the leap day falls at the end and month lengths follow one formula.
// For 1970-01-01 the year becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 +
// 135080 - 719468 gives 0.
int64_t daysFromCivil1970(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  // Rounds the era down for negative years too, which keeps yoe within 0 to 399 as the unsigned
  // arithmetic below needs.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of daysFromCivil1970, with the same March-based year. The last line adds one year
// back for January and February, which belong to the March year before.
void civilFromDays1970(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

// The defaults are day 0 itself, 30/12/1899 at midnight, so day and the calendar fields agree from
// the start. Code that changes one must recompute the other.
struct Parts {
  int64_t day = 0;
  int y = 1899, m = 12, d = 30, hh = 0, mi = 0, ss = 0;
};

Parts split(double v) {
  Parts p;
  // floor rather than truncation keeps the time of day positive before the epoch: -0.25 is day -1
  // at 18:00, not day 0 with a negative time.
  double fl = std::floor(v);
  int64_t secs = std::llround((v - fl) * 86400.0);
  p.day = static_cast<int64_t>(fl);
  // Rounding to the nearest second can fill the whole day: 0.999999 is 86399.9 seconds, rounds to
  // 86400 and becomes day 1 at 00:00:00. The carry has to come before CivilFromDays, or the
  // calendar fields would lag behind day.
  if (secs >= 86400) {
    p.day += 1;
    secs -= 86400;
  }
  CivilFromDays(p.day, p.y, p.m, p.d);
  p.hh = static_cast<int>(secs / 3600);
  p.mi = static_cast<int>(secs / 60 % 60);
  p.ss = static_cast<int>(secs % 60);
  return p;
}

// The inverse of split: join(1, 12, 0, 0) is 1.5. The time is added on top of day for negative
// days as well, matching the floor in split.
double join(int64_t day, int hh, int mi, int ss) { return static_cast<double>(day) + (hh * 3600 + mi * 60 + ss) / 86400.0; }

// The names are kept in capitals since matchName compares them with upper-cased input, and
// applyCase lowers them when the format asks for it. Month tables are indexed by month - 1.
const char* const kMonthsPt[] = {"JANEIRO", "FEVEREIRO", "MARÇO", "ABRIL", "MAIO", "JUNHO", "JULHO", "AGOSTO", "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
const char* const kMonPt[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
const char* const kMonthsEn[] = {"JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY", "AUGUST", "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
const char* const kMonEn[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// Weekday tables start on Sunday, so the index is dayOfWeek - 1.
const char* const kDaysPt[] = {"DOMINGO", "SEGUNDA-FEIRA", "TERÇA-FEIRA", "QUARTA-FEIRA", "QUINTA-FEIRA", "SEXTA-FEIRA", "SÁBADO"};
const char* const kDyPt[] = {"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SÁB"};
const char* const kDaysEn[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};
const char* const kDyEn[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};

// Counts characters by skipping UTF-8 continuation bytes: "MARÇO" has 6 bytes but counts 5. Column
// padding depends on this, since a byte count would leave accented names one blank short.
size_t utf8Len(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Works byte by byte, so the result has the same length and positions as the input. formatNumber
// depends on that when it looks back into the format as written.
std::string upperAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

// Letter case of a name element, taken from the format element as written ("MONTH", "Month", "month").
std::string applyCase(const std::string& upperName, std::string_view fmtElem) {
  // Just the first two characters of the element decide: "MONTH" gives "MARÇO", "Month" gives
  // "Março" and "month" gives "março".
  bool firstUpper = !fmtElem.empty() && std::isupper(static_cast<unsigned char>(fmtElem[0]));
  bool secondUpper = fmtElem.size() > 1 && std::isupper(static_cast<unsigned char>(fmtElem[1]));
  if (firstUpper && secondUpper) return upperName;
  std::string lower = LowerUtf8(upperName);
  if (!firstUpper) return lower;
  // Goes through QString so that the first character is raised whole, even if it takes several
  // bytes.
  QString q = QString::fromStdString(lower);
  if (!q.isEmpty()) q[0] = q[0].toUpper();
  return q.toStdString();
}

// A number of a date element: as it is under FM, else zero-filled to `width` characters, a minus sign
// included (as printf's "%0*d" writes it).
void appendNumber(std::string& out, int64_t v, bool fm, int width = 2) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  const int n = static_cast<int>(r.ptr - buf);
  // A number wider than its field is written in full, never cut.
  if (fm || n >= width) {
    out.append(buf, static_cast<size_t>(n));
  } else if (v < 0) {
    // The sign goes before the zeros: -5 in width 4 has two characters, so it becomes "-", "00"
    // and "5", that is "-005".
    out.push_back('-');
    out.append(static_cast<size_t>(width - n), '0');
    out.append(buf + 1, static_cast<size_t>(n - 1));
  } else {
    out.append(static_cast<size_t>(width - n), '0');
    out.append(buf, static_cast<size_t>(n));
  }
}

// Day 0 gives 6, so 7 for Saturday; day 1 gives 0, so 1 for Sunday. In C++ the remainder of a
// negative day is negative or zero, hence the correction by 7.
int dayOfWeek(int64_t day) {  // 1 = Sunday
  int64_t w = (day + 6) % 7;  // 30/12/1899 was a Saturday
  if (w < 0) w += 7;
  return static_cast<int>(w) + 1;
}

// The Thursday of a week decides which year the week belongs to. 1 January 2021 is a Friday, so
// its Thursday is 31/12/2020, 365 days after 1 January 2020: 365 / 7 + 1 gives week 53.
int isoWeek(int y, int m, int d) {
  int64_t day = DaysFromCivil(y, m, d);
  int wd = (dayOfWeek(day) + 5) % 7 + 1;  // 1 = Monday
  int64_t thursday = day - wd + 4;
  int ty, tm, td;
  CivilFromDays(thursday, ty, tm, td);
  int64_t jan1 = DaysFromCivil(ty, 1, 1);
  return static_cast<int>((thursday - jan1) / 7 + 1);
}

enum class Field : uint8_t {
  SSSSS, MONTH, HH24, HH12, RRRR, YYYY, AMDots, PMDots, DDD, DAY, MON, YYY, HH, MI, SS, DD, DY, MM, RR, YY,
  AM, PM, FM, FX, WW, IW, Q, D, J, Y, W,
  Text  // not an element: text written as it is
};
// The name must be in capitals, because matchElem upper-cases just the format's side, and len must
// equal the name's length. FormatDate works from field, while ParseDate compares name.
struct Elem {
  const char* name;
  int len;
  Field field;
};
// Date format elements, longest first.
const Elem kDateElems[] = {
    {"SSSSS", 5, Field::SSSSS}, {"MONTH", 5, Field::MONTH}, {"HH24", 4, Field::HH24}, {"HH12", 4, Field::HH12},
    {"RRRR", 4, Field::RRRR},   {"YYYY", 4, Field::YYYY},   {"A.M.", 4, Field::AMDots}, {"P.M.", 4, Field::PMDots},
    {"DDD", 3, Field::DDD},     {"DAY", 3, Field::DAY},     {"MON", 3, Field::MON},   {"YYY", 3, Field::YYY},
    {"HH", 2, Field::HH},       {"MI", 2, Field::MI},       {"SS", 2, Field::SS},     {"DD", 2, Field::DD},
    {"DY", 2, Field::DY},       {"MM", 2, Field::MM},       {"RR", 2, Field::RR},     {"YY", 2, Field::YY},
    {"AM", 2, Field::AM},       {"PM", 2, Field::PM},       {"FM", 2, Field::FM},     {"FX", 2, Field::FX},
    {"WW", 2, Field::WW},       {"IW", 2, Field::IW},       {"Q", 1, Field::Q},       {"D", 1, Field::D},
    {"J", 1, Field::J},         {"Y", 1, Field::Y},         {"W", 1, Field::W}};

// Returns the first table entry that fits at position i, so the table's order matters: with MON
// ahead of MONTH, the letters "TH" would be left over as an unknown element. The pointer refers to
// the static table; null means no element starts here.
const Elem* matchElem(std::string_view fmt, size_t i) {
  for (const Elem& e : kDateElems) {
    // Skips elements longer than what is left of the format, so the comparison below stays inside
    // it.
    if (i + e.len > fmt.size()) continue;
    bool ok = true;
    for (int k = 0; k < e.len && ok; ++k)
      ok = std::toupper(static_cast<unsigned char>(fmt[i + k])) == e.name[k];
    if (ok) return &e;
  }
  return nullptr;
}

// Puts the code into the message with five digits, so 907 starts with "ORA-00907: ". Being
// noreturn, it may end functions such as dateUnit and NextDay without a return value after it.
[[noreturn]] void fail(int code, const char* text) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "ORA-%05d: ", code);
  throw OraError{code, std::string(buf) + text};
}

// Read in the machine's local time zone. ParseDate uses it to complete short or absent years, so
// the same text can give another date in another year.
int currentYear() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm.tm_year + 1900;
}
int currentMonth() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm.tm_mon + 1;
}

}  // namespace

// Moves the 1970 count to the date epoch: 1970-01-01 is 25569 and 1899-12-30 is 0. CivilFromDays
// takes the same shift off again.
int64_t DaysFromCivil(int y, int m, int d) { return daysFromCivil1970(y, m, d) + kEpochShift; }
void CivilFromDays(int64_t days, int& y, int& m, int& d) { civilFromDays1970(days - kEpochShift, y, m, d); }

// The month must be 1 to 12, since it indexes the table unchecked. Callers with unverified input
// have to test the month first, as ValidDate and ParseDate do.
int LastDayOfMonth(int y, int m) {
  static const int dm[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2) return ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0) ? 29 : 28;
  return dm[m - 1];
}

// The month test stands before LastDayOfMonth on purpose: the && stops there for a bad month and
// the table is not read out of range. Year 0 is refused.
bool ValidDate(int y, int m, int d) { return y != 0 && m >= 1 && m <= 12 && d >= 1 && d <= LastDayOfMonth(y, m); }

// A last day of the month stays a last day: 31/01/2023 plus 1 gives 28/02/2023, and 28/02/2023
// plus 1 gives 31/03/2023. Other days are kept unless the target month is too short for them. The
// time of day is carried over.
double AddMonths(double date, int64_t months) {
  Parts p = split(date);
  int64_t total = static_cast<int64_t>(p.y) * 12 + (p.m - 1) + months;
  // Division rounding down, for totals below zero: -1 gives year -1, and the month then comes out
  // as -1 + 12 + 1 = 12. Plain division would give year 0 and month 0.
  int ny = static_cast<int>(total >= 0 ? total / 12 : (total - 11) / 12);
  int nm = static_cast<int>(total - static_cast<int64_t>(ny) * 12) + 1;
  int nd = p.d;
  int last = LastDayOfMonth(ny, nm);
  if (p.d == LastDayOfMonth(p.y, p.m) || nd > last) nd = last;
  return join(DaysFromCivil(ny, nm, nd), p.hh, p.mi, p.ss);
}

double LastDay(double date) {
  Parts p = split(date);
  return join(DaysFromCivil(p.y, p.m, LastDayOfMonth(p.y, p.m)), p.hh, p.mi, p.ss);
}

// Whole months come from year and month, and the rest is counted in months of 31 days: 15 March
// against 1 February of the same year gives 1 + 14 / 31. The result is negative when a is the
// earlier date.
double MonthsBetween(double a, double b) {
  Parts pa = split(a), pb = split(b);
  double months = (pa.y - pb.y) * 12.0 + (pa.m - pb.m);
  bool bothLast = pa.d == LastDayOfMonth(pa.y, pa.m) && pb.d == LastDayOfMonth(pb.y, pb.m);
  // With equal days, or both on the last day of their months, the result is a whole number and the
  // time of day is ignored: 31 March against 28 February 2023 is exactly 1.
  if (pa.d == pb.d || bothLast) return months;
  double fa = pa.d + (pa.hh * 3600 + pa.mi * 60 + pa.ss) / 86400.0;
  double fb = pb.d + (pb.hh * 3600 + pb.mi * 60 + pb.ss) / 86400.0;
  return months + (fa - fb) / 31.0;
}

namespace {

// The units of TRUNC and ROUND of a date.
enum class DateUnit { Century, Year, IsoYear, Quarter, Month, Week, IsoWeek, MonthWeek, Day, WeekStart, Hour, Minute };

// Maps the spellings TRUNC and ROUND accept to one unit, with the day for an empty format. The
// list stands apart from kDateElems: CC, IYYY and RM are units here but not elements of a date
// format.
DateUnit dateUnit(std::string_view fmtIn) {
  const std::string f = upperAscii(fmtIn);
  if (f.empty() || f == "DD" || f == "DDD" || f == "J") return DateUnit::Day;
  if (f == "CC" || f == "SCC") return DateUnit::Century;
  if (f == "YYYY" || f == "SYYYY" || f == "YEAR" || f == "SYEAR" || f == "YYY" || f == "YY" || f == "Y" || f == "RRRR" || f == "RR")
    return DateUnit::Year;
  if (f == "IYYY" || f == "IYY" || f == "IY" || f == "I") return DateUnit::IsoYear;
  if (f == "Q") return DateUnit::Quarter;
  if (f == "MM" || f == "MON" || f == "MONTH" || f == "RM") return DateUnit::Month;
  if (f == "WW") return DateUnit::Week;
  if (f == "IW") return DateUnit::IsoWeek;
  if (f == "W") return DateUnit::MonthWeek;
  if (f == "D" || f == "DY" || f == "DAY") return DateUnit::WeekStart;
  if (f == "HH" || f == "HH24" || f == "HH12") return DateUnit::Hour;
  if (f == "MI") return DateUnit::Minute;
  fail(1899, "bad precision specifier");
}

// The Monday that starts ISO year y (the week holding its 4 January).
int64_t isoYearStart(int y) {
  const int64_t jan4 = DaysFromCivil(y, 1, 4);
  // Goes back from 4 January to its Monday: (dayOfWeek + 5) % 7 is 0 for a Monday and 6 for a
  // Sunday.
  return jan4 - ((dayOfWeek(jan4) + 5) % 7);
}

double truncTo(const Parts& p, DateUnit u) {
  switch (u) {
    case DateUnit::Day: return static_cast<double>(p.day);
    // For year 2000, 1999 / 100 * 100 + 1 gives 1901; for 2001 the same formula gives 2001.
    case DateUnit::Century: {
      // a century starts in its year 1 (2001); before Christ the years count down
      const int first = p.y > 0 ? (p.y - 1) / 100 * 100 + 1 : -((-p.y - 1) / 100 * 100 + 100);
      return static_cast<double>(DaysFromCivil(first == 0 ? 1 : first, 1, 1));
    }
    case DateUnit::Year: return static_cast<double>(DaysFromCivil(p.y, 1, 1));
    // The next ISO year is tried first because it can begin in December: 30/12/2024 already starts
    // ISO year 2025. In early January the day may still belong to the year before, as 1 January
    // 2021 does, which the last choice covers.
    case DateUnit::IsoYear: {
      int64_t s = isoYearStart(p.y + 1);
      if (p.day >= s) return static_cast<double>(s);
      s = isoYearStart(p.y);
      return static_cast<double>(p.day >= s ? s : isoYearStart(p.y - 1));
    }
    // Integer division finds the quarter's first month: for May, 4 / 3 * 3 + 1 is 4, April.
    case DateUnit::Quarter: return static_cast<double>(DaysFromCivil(p.y, (p.m - 1) / 3 * 3 + 1, 1));
    case DateUnit::Month: return static_cast<double>(DaysFromCivil(p.y, p.m, 1));
    case DateUnit::Week: {
      // weeks of the year start on the weekday of its 1 January
      const int64_t jan1 = DaysFromCivil(p.y, 1, 1);
      // The day is never before 1 January of its own year, so the integer division rounds down to
      // a whole number of weeks.
      return static_cast<double>(jan1 + (p.day - jan1) / 7 * 7);
    }
    case DateUnit::IsoWeek: return static_cast<double>(p.day - ((dayOfWeek(p.day) + 5) % 7));
    case DateUnit::MonthWeek: {
      // weeks of the month start on the weekday of its first day
      const int64_t first = DaysFromCivil(p.y, p.m, 1);
      return static_cast<double>(first + (p.day - first) / 7 * 7);
    }
    case DateUnit::WeekStart: return static_cast<double>(p.day - (dayOfWeek(p.day) - 1));  // Sunday
    case DateUnit::Hour: return join(p.day, p.hh, 0, 0);
    case DateUnit::Minute: return join(p.day, p.hh, p.mi, 0);
  }
  return static_cast<double>(p.day);
}

}  // namespace

double TruncDate(double date, std::string_view fmtIn) { return truncTo(split(date), dateUnit(fmtIn)); }

// ROUND goes up where Oracle says: a year on 1 July, a century in its year 51, a quarter on the
// 16th of its second month, a month on the 16th, a week (of any kind) at half of it (3.5 days), a
// day at noon, an hour at 30 minutes, a minute at 30 seconds.
double RoundDate(double date, std::string_view fmtIn) {
  // The date is first cut down to the start of its unit, t; each case below then decides between t
  // and the start of the following unit.
  const DateUnit u = dateUnit(fmtIn);
  const Parts p = split(date);
  const double t = truncTo(p, u);
  switch (u) {
    // Uses the date itself rather than the split parts: 10.5 becomes 11 and 10.49 becomes 10.
    case DateUnit::Day: return std::floor(date + 0.5);
    case DateUnit::Century: {
      int ty, tm, td;
      // Turns the century's start back into its year to measure from: in the century of 2001, the
      // year 2050 is 49 later and stays, while 2051 is 50 later and goes to 2101.
      CivilFromDays(static_cast<int64_t>(t), ty, tm, td);
      return p.y - ty >= 50 ? static_cast<double>(DaysFromCivil(ty + 100, 1, 1)) : t;
    }
    case DateUnit::Year: return p.m >= 7 ? static_cast<double>(DaysFromCivil(p.y + 1, 1, 1)) : t;
    case DateUnit::IsoYear: {
      // the ISO year that starts nearer
      int ty, tm, td;
      // An ISO year starts between 29 December and 4 January, so its start may still lie in the
      // previous calendar year. Seven days later the date is surely in January of the right one.
      CivilFromDays(static_cast<int64_t>(t) + 7, ty, tm, td);
      const double next = static_cast<double>(isoYearStart(ty + 1));
      return date - t >= (next - t) / 2 ? next : t;
    }
    case DateUnit::Quarter: {
      const int first = (p.m - 1) / 3 * 3 + 1;
      // In the second quarter first is 4, so 15 May stays at 1 April and 16 May goes up to 1 July.
      const bool up = p.m > first + 1 || (p.m == first + 1 && p.d >= 16);
      return up ? AddMonths(t, 3) : t;
    }
    case DateUnit::Month: return p.d >= 16 ? AddMonths(t, 1) : t;
    case DateUnit::Week:
    case DateUnit::IsoWeek:
    case DateUnit::MonthWeek:
    case DateUnit::WeekStart:
      // Noon on the fourth day is the turning point. The short week that can end a month or a year
      // has at most three days, so it never reaches 3.5 and rounds down to its own start.
      return date - t >= 3.5 ? truncTo(split(t + 7), u) : t;
    // Just the minute field counts: 10:29:59 goes down to 10:00 and 10:30:00 goes up to 11:00.
    case DateUnit::Hour: return t + (p.mi >= 30 ? 1 / 24.0 : 0);
    case DateUnit::Minute: return t + (p.ss >= 30 ? 1 / 1440.0 : 0);
  }
  return t;
}

// NEXT_DAY(date, weekday): the first later date on that weekday, at the same time of day. The weekday
// is named in the session's date language, by its name or its abbreviation (what follows the
// abbreviation is not read).
double NextDay(double date, std::string_view weekday, const Nls& nls) {
  const std::string w = UpperUtf8(weekday);
  const char* const* dy = nls.american ? kDyEn : kDyPt;
  for (int k = 0; k < 7; ++k) {
    const std::string_view abbr(dy[k]);
    if (w.size() < abbr.size() || std::string_view(w).substr(0, abbr.size()) != abbr) continue;
    const Parts p = split(date);
    // k counts from 0 and dayOfWeek from 1, hence k + 1. From a Wednesday (4) to Monday (k = 1)
    // the difference is -2, so 5 days ahead; the same weekday gives 0, which becomes 7, so the
    // result is always later than the date.
    int64_t ahead = (k + 1) - dayOfWeek(p.day);
    if (ahead <= 0) ahead += 7;
    return join(p.day + ahead, p.hh, p.mi, p.ss);
  }
  fail(1846, "not a valid day of the week");
}

// Seconds come out whole because split rounds to the second, and that rounding may carry into the
// minute, the hour or even the day.
double ExtractField(double date, std::string_view field) {
  std::string f = upperAscii(field);
  Parts p = split(date);
  if (f == "YEAR") return p.y;
  if (f == "MONTH") return p.m;
  if (f == "DAY") return p.d;
  if (f == "HOUR") return p.hh;
  if (f == "MINUTE") return p.mi;
  if (f == "SECOND") return p.ss;
  fail(907, "missing right parenthesis");
}

std::string IntegerToText(int64_t v) { return std::to_string(v); }

// Oracle writes a number in the fewest characters: fixed notation while it fits in 64 characters, no
// leading zero before the decimal character, and from there on scientific notation.
namespace {

// Reads d as its digits times ten to the exponent. "15" with exponent 2 gives "1500", "5" with -3
// gives ".005", and "12345" with -2 gives "123.45", with the session's decimal character in place
// of the point.
std::string renderDigits(const ShortestDigits& d, const Nls& nls) {
  std::string s;
  int n = static_cast<int>(d.digits.size());
  if (d.exponent >= 0) {
    s = d.digits + std::string(static_cast<size_t>(d.exponent), '0');
  } else if (-d.exponent >= n) {
    s = std::string(1, nls.decimal) + std::string(static_cast<size_t>(-d.exponent - n), '0') + d.digits;
  } else {
    s = d.digits.substr(0, static_cast<size_t>(n + d.exponent)) + nls.decimal +
        d.digits.substr(static_cast<size_t>(n + d.exponent));
  }
  // The minus sign counts towards the 64 characters, so a negative number can change notation one
  // digit earlier than its positive twin.
  if (s.size() + (d.negative ? 1 : 0) > 64) {
    // The exponent as seen from the first digit: "123" with exponent 70 gives 3 - 1 + 70 = 72,
    // written "1.23E+72". Below, a one-digit exponent is filled to two places.
    int e = n - 1 + d.exponent;
    s = d.digits.substr(0, 1);
    if (n > 1) s += nls.decimal + d.digits.substr(1);
    s += e < 0 ? "E-" : "E+";
    std::string ex = std::to_string(e < 0 ? -e : e);
    s += ex.size() < 2 ? "0" + ex : ex;
  }
  return d.negative ? "-" + s : s;
}

}  // namespace

std::string NumberToText(double v, const Nls& nls) {
  // Zero, infinities and NaN are answered here and do not reach the digit conversion.
  if (v == 0 || !std::isfinite(v)) return "0";
  return renderDigits(ShortestOf(v), nls);
}

std::string DecimalToText(const Decimal& v, const Nls& nls) {
  if (v == 0) return "0";
  return renderDigits(DigitsOf(v), nls);
}

// The rounding itself happens in the decimal type, and just the result goes back to a double.
// TruncNumber works the same way.
double RoundNumber(double v, int d) { return DecimalToDouble(RoundDecimal(DecimalOf(v), d)); }

double TruncNumber(double v, int d) { return DecimalToDouble(TruncDecimal(DecimalOf(v), d)); }

namespace {

// A number under a format model. `neg` tells its sign; digitsOf(n) gives the digits of its absolute
// value rounded half away from zero to n decimals, as "123.45" (no point when n is 0).
template <typename DigitsOf>
std::string formatNumber(bool neg, std::string_view fmtIn, const Nls& nls, DigitsOf&& digitsOf) {
  // The upper-cased model is peeled from both ends (FM, then the signs) and split at its decimal
  // character. Then the digits are requested, laid into the integer places from the right, and
  // given sign and currency last. Model errors leave through fail, while a value that does not fit
  // gives '#' characters.
  std::string f = upperAscii(fmtIn);
  bool fm = false;
  if (f.rfind("FM", 0) == 0) {
    fm = true;
    f.erase(0, 2);
  }
  if (f == "RN") {
    // Roman numerals of 1 to 3999, upper or lower case as the format writes them, in 15 places
    const std::string digits = neg ? std::string() : digitsOf(0);
    // The length test comes before stol, so a number of any size is refused without overflowing
    // it. A negative value has no digits here, counts as 0 and ends as '#' too.
    const long n = digits.empty() || digits.size() > 4 ? 0 : std::stol(digits);
    if (n < 1 || n > 3999) return std::string(15, '#');
    static const char* const thousands[] = {"", "M", "MM", "MMM"};
    static const char* const hundreds[] = {"", "C", "CC", "CCC", "CD", "D", "DC", "DCC", "DCCC", "CM"};
    static const char* const tens[] = {"", "X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC"};
    static const char* const units[] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};
    std::string r = std::string(thousands[n / 1000]) + hundreds[n / 100 % 10] + tens[n / 10 % 10] + units[n % 10];
    // Looks at the format as written, past FM, because f is already in capitals.
    if (fmtIn[fm ? 2 : 0] == 'r')
      for (char& ch : r) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // The longest numeral in range, 3888 as MMMDCCCLXXXVIII, has exactly 15 letters, so the
    // subtraction cannot go below zero.
    return fm ? r : std::string(15 - r.size(), ' ') + r;
  }
  // the elements of Oracle's number formats not written here are refused by name
  for (const char* element : {"EEEE", "TM", "PR", "X", "L", "C", "U", "B", "V", "RN"})
    if (f.find(element) != std::string::npos) fail(3001, (std::string("unimplemented feature: number format element ") + element).c_str());
  // The sign elements are taken off the ends first, so that the loop below meets just digit
  // places, separators and '$'; an S or MI left in the middle makes the model invalid.
  bool leadingS = false, trailingMI = false, trailingS = false, dollar = false;
  if (!f.empty() && f[0] == 'S') {
    leadingS = true;
    f.erase(0, 1);
  }
  if (f.size() >= 2 && f.compare(f.size() - 2, 2, "MI") == 0) {
    trailingMI = true;
    f.resize(f.size() - 2);
  } else if (!f.empty() && f.back() == 'S') {
    trailingS = true;
    f.pop_back();
  }
  std::string intPart, decPart;  // format characters
  bool seenDec = false;
  for (char c : f) {
    if (c == '$') {
      dollar = true;
      continue;
    }
    if (c == 'D' || c == '.') {
      if (seenDec) fail(1481, "invalid number format model");
      seenDec = true;
      decPart.push_back(c);  // first char of decPart marks the decimal kind
      continue;
    }
    if (c != '9' && c != '0' && c != 'G' && c != ',') fail(1481, "invalid number format model");
    (seenDec ? decPart : intPart).push_back(c);
  }
  char decChar = '.';
  std::string decDigits;
  if (!decPart.empty()) {
    decChar = decPart[0] == 'D' ? nls.decimal : '.';
    decDigits = decPart.substr(1);
  }
  for (char c : decDigits)
    if (c != '9' && c != '0') fail(1481, "invalid number format model");
  int decCount = static_cast<int>(decDigits.size());
  // Rounding comes before the width test, since it can add an integer digit: 9.996 under "9.99"
  // becomes "10.00", whose two integer digits exceed the one place, and the result is "#####".
  const std::string digits = digitsOf(decCount);
  std::string ip = digits, dp;
  size_t dot = digits.find('.');
  if (dot != std::string::npos) {
    ip = digits.substr(0, dot);
    dp = digits.substr(dot + 1);
  }
  // A lone zero before the point is not a digit to print unless the model has a 0 there: 0.5 gives
  // "  .5" under "9.9" and " 0.5" under "0.9".
  if (ip == "0") ip.clear();
  int intSlots = 0;
  for (char c : intPart)
    if (c == '9' || c == '0') ++intSlots;
  // From the model's first 0 onwards, unused places are filled with zeros; those before it stay
  // blank. Thus 5 gives " 005" in the four places of "9099".
  size_t firstZero = intPart.find('0');
  int totalWidth = static_cast<int>(fmtIn.size()) - (fm ? 2 : 0) + 1;
  if (static_cast<int>(ip.size()) > intSlots) return std::string(totalWidth > 1 ? totalWidth : 2, '#');
  // Integer part, right to left.
  std::string out;
  int di = static_cast<int>(ip.size()) - 1;
  bool anyDigitLeft = false;
  std::string rev;
  for (int k = static_cast<int>(intPart.size()) - 1; k >= 0; --k) {
    char c = intPart[k];
    if (c == 'G' || c == ',') {
      // A placeholder that cannot be mistaken for a digit or a blank. Whether the separator shows
      // depends on digits further left, which this right-to-left pass has not placed yet.
      rev.push_back('\x01');  // decided below
      continue;
    }
    if (di >= 0)
      rev.push_back(ip[di--]);
    else if (firstZero != std::string::npos && static_cast<size_t>(k) >= firstZero)
      rev.push_back('0');
    else
      rev.push_back(' ');
  }
  // Reversed back, the text has one character for each character of intPart, which lets the loop
  // below look up the separator's kind at the same index.
  std::string intOut(rev.rbegin(), rev.rend());
  // A group separator shows only between digits.
  for (size_t k = 0; k < intOut.size(); ++k) {
    if (intOut[k] != '\x01') continue;
    bool digitBefore = false;
    for (size_t j = 0; j < k; ++j)
      if (std::isdigit(static_cast<unsigned char>(intOut[j]))) digitBefore = true;
    // Under "9,999" the value 1234 shows its comma, while 12 has no digit before it and gets a
    // blank of the same width, keeping columns aligned.
    char g = intPart[k] == 'G' ? nls.group : ',';
    intOut[k] = digitBefore ? g : ' ';
  }
  (void)anyDigitLeft;
  // Zero with no integer digit and no decimals: Oracle prints "0".
  bool allBlank = intOut.find_first_not_of(' ') == std::string::npos;
  // Without this a zero under "999" would come out blank. Under "9.99" decCount is 2, so it stays
  // as ".00".
  if (allBlank && decCount == 0 && intSlots > 0) intOut.back() = '0';
  std::string decOut;
  if (!decPart.empty()) {
    decOut = dp;
    if (fm) {
      // trailing 9 positions drop their zeros
      int k = decCount - 1;
      // Works back from the last decimal and stops at a 0 in the model or at a digit other than
      // zero. Under "FM990.099", 1.5 gives "1.5" and 1 gives "1.0"; under "FM9.99", 1 keeps its
      // point as "1.".
      while (k >= 0 && decDigits[k] == '9' && !decOut.empty() && decOut.back() == '0') {
        decOut.pop_back();
        --k;
      }
    }
    decOut = std::string(1, decChar) + decOut;
  }
  std::string sign;
  std::string body = intOut + decOut;
  // place the sign right before the first non-blank
  size_t firstNb = body.find_first_not_of(' ');
  if (firstNb == std::string::npos) firstNb = body.size();
  std::string lead = body.substr(0, firstNb), rest = body.substr(firstNb);
  // The currency sign joins the digits before the sign is placed, so a minus ends up to its left:
  // -5 under "$999" gives "  -$5".
  if (dollar) rest = "$" + rest;
  std::string res;
  if (leadingS)
    res = lead + (neg ? "-" : "+") + rest;
  else if (trailingMI)
    res = lead + rest + (neg ? "-" : " ");
  else if (trailingS)
    res = lead + rest + (neg ? "-" : "+");
  else {
    // the format's sign position is a blank in front; a minus takes the place right before the
    // first character written
    std::string pre = " " + lead;
    // pre has at least the one blank put in front, so back() is valid even when the number fills
    // all its places.
    if (neg) pre.back() = '-';
    res = pre + rest;
  }
  if (fm) {
    // FM strips the blanks at both ends, including the one that a trailing MI leaves after a
    // positive number.
    size_t a1 = res.find_first_not_of(' ');
    res = a1 == std::string::npos ? std::string() : res.substr(a1);
    while (!res.empty() && res.back() == ' ') res.pop_back();
  }
  return res;
}

std::string decimalDigits(const Decimal& v, int decCount) {
  // the rounded value's digits placed around the point, as its fixed text writes them
  const Decimal r = RoundDecimal(abs(v), decCount);
  std::string all;
  int order;
  if (r == 0) {
    std::string out = "0";
    if (decCount > 0) out += '.' + std::string(static_cast<size_t>(decCount), '0');
    return out;
  }
  // order is the power of ten of the first digit, so size - 1 - order is the number of decimals
  // the digits need. When that exceeds decCount, or the number is too large, the slower fixed text
  // below is used.
  if (allDigits(r, all, order) && order < 64 && static_cast<int>(all.size()) - 1 - order <= decCount) {
    std::string out;
    if (order < 0) {
      out = "0";
      if (decCount > 0) out += '.' + std::string(static_cast<size_t>(-order - 1), '0') + all;
    } else if (static_cast<int>(all.size()) <= order + 1) {
      out = all + std::string(static_cast<size_t>(order + 1) - all.size(), '0');
      if (decCount > 0) out += '.';
    } else {
      // Cuts the digits after place order + 1: "12345" with order 2 becomes "123.45".
      out = all.substr(0, static_cast<size_t>(order + 1)) + '.' + all.substr(static_cast<size_t>(order + 1));
    }
    if (decCount > 0) {
      const size_t dot = out.find('.');
      const size_t have = out.size() - dot - 1;
      // Fills up to the decimals asked for, so 1.5 with three decimals gives "1.500". formatNumber
      // expects exactly decCount of them.
      out.append(static_cast<size_t>(decCount) - have, '0');
    }
    return out;
  }
  // With no decimals wanted it still asks for one, then cuts it off together with the point. The
  // value is already rounded, so the cut loses nothing.
  std::string digits = RoundDecimal(abs(v), decCount).str(decCount > 0 ? decCount : 1, std::ios_base::fixed);
  if (decCount == 0) digits.erase(digits.find('.') == std::string::npos ? digits.size() : digits.find('.'));
  return digits;
}

// The digits of a double's shortest decimal form rounded to n decimals in whole numbers, as the
// decimal type rounds them; false when they do not fit a machine word.
bool wholeDigits(double v, int decCount, std::string& out) {
  int64_t m;
  int e;
  if (decCount > 18 || !mantissaOf(v, m, e)) return false;
  // Adding 1 before negating avoids overflow for the smallest int64_t, whose positive value does
  // not fit the signed type.
  uint64_t mag = m < 0 ? static_cast<uint64_t>(-(m + 1)) + 1 : static_cast<uint64_t>(m);
  static const uint64_t kTen[] = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull,
                                  100000000ull, 1000000000ull, 10000000000ull, 100000000000ull, 1000000000000ull,
                                  10000000000000ull, 100000000000000ull, 1000000000000000ull,
                                  10000000000000000ull, 100000000000000000ull, 1000000000000000000ull};
  // The power of ten that turns the mantissa into a count of the last decimal place. For 2.345
  // with two decimals, m is 2345, e is -3 and shift is -1: 2345 / 10 is 234 with remainder 5,
  // which rounds up to 235 and is written "2.35".
  const int shift = e + decCount;
  uint64_t r;
  if (shift >= 0) {
    // Tests by dividing the limit, so that the multiplication below cannot overflow; a number too
    // large goes back to the caller for the decimal route.
    if (shift > 18 || mag > 9000000000000000000ull / kTen[shift]) return false;
    r = mag * kTen[shift];
  } else if (-shift > 18) {
    r = 0;   // below half of the last place kept
  } else {
    const uint64_t p = kTen[-shift];
    r = mag / p;
    if ((mag % p) * 2 >= p) ++r;   // half away from zero
  }
  out = std::to_string(r / kTen[decCount]);
  if (decCount > 0) {
    std::string frac = std::to_string(r % kTen[decCount]);
    out += '.';
    // Restores the zeros that to_string leaves out: a fraction of 5 with two decimals is written
    // "05".
    out.append(static_cast<size_t>(decCount) - frac.size(), '0');
    out += frac;
  }
  return true;
}

}  // namespace

std::string FormatNumber(double v, std::string_view fmtIn, const Nls& nls) {
  // A list formats the same few values (a rate, a day's quotation) on every row: the texts last
  // made are given again for the same value, model and characters.
  struct Made {
    // A slot with decimal 0 has not been filled yet. The value is compared by its bits, so 0.0 and
    // -0.0 count as different entries.
    uint64_t bits = 0;
    char decimal = 0, group = 0;
    std::string fmt, text;
  };
  thread_local std::array<Made, 8> made;
  // Slots are replaced in turn, oldest first, whether or not they were used recently.
  thread_local unsigned next = 0;
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  for (const Made& m : made)
    if (m.decimal && m.bits == bits && m.decimal == nls.decimal && m.group == nls.group && m.fmt == fmtIn) return m.text;
  std::string text;
  if (v == 0 || !std::isfinite(v)) {
    text = FormatDecimal(DecimalOf(v), fmtIn, nls);
  } else {
    text = formatNumber(v < 0, fmtIn, nls, [v](int decCount) {
      std::string digits;
      // Machine integers are tried first, and the decimal type takes over when the number does not
      // fit them. Both must give the same digits, or a text would depend on the route.
      if (!wholeDigits(v, decCount, digits)) digits = decimalDigits(DecimalOf(v), decCount);
      return digits;
    });
  }
  // Stored after formatting has succeeded, so a model that fails leaves no entry. A session
  // without a decimal character is not stored, as 0 marks a free slot.
  if (nls.decimal) {
    Made& m = made[next++ % made.size()];
    m.bits = bits;
    m.decimal = nls.decimal;
    m.group = nls.group;
    m.fmt.assign(fmtIn);
    m.text = text;
  }
  return text;
}

std::string FormatDecimal(const Decimal& v, std::string_view fmtIn, const Nls& nls) {
  return formatNumber(v < 0, fmtIn, nls, [&v](int decCount) { return decimalDigits(v, decCount); });
}

namespace {

// The text of a number as strtod reads it, under the session's characters; false when it is none.
bool plainNumberText(std::string_view textIn, const Nls& nls, std::string& t) {
  // t is appended to, so callers pass it in empty. After a false result it may hold part of the
  // text.
  size_t b = 0, e = textIn.size();
  while (b < e && std::isspace(static_cast<unsigned char>(textIn[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(textIn[e - 1]))) --e;
  std::string_view s = textIn.substr(b, e - b);
  if (s.empty()) return false;
  // only the session's decimal character marks the decimals: under ',.' the text "1.234" is no
  // number (ORA-01722), never one and 234 thousandths
  for (char c : s) {
    if (c == nls.decimal)
      t.push_back('.');
    else if (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == 'e' || c == 'E')
      t.push_back(c);
    else
      return false;
  }
  char* end = nullptr;
  // The characters alone do not make a number: "1-2" passes the loop, but strtod stops at the
  // second sign and the text is refused.
  std::strtod(t.c_str(), &end);
  return end && *end == 0 && !t.empty() && t != "." && t != "-" && t != "+";
}

// The same under a format: its decimal and group characters (the session's for D and G).
void formattedNumberText(std::string_view text, std::string_view fmtIn, const Nls& nls, std::string& t) {
  // The format supplies just the two characters here; its digit places are not checked against the
  // text. With the session's ',.' and "999G999D99", the text "1.234,50" loses its group point and
  // becomes "1234.50".
  std::string f = upperAscii(fmtIn);
  bool nlsChars = f.find('D') != std::string::npos || f.find('G') != std::string::npos;
  char dec = nlsChars ? nls.decimal : '.';
  char grp = nlsChars ? nls.group : ',';
  for (char c : text) {
    if (c == grp || c == ' ' || c == '$') continue;
    t.push_back(c == dec ? '.' : c);
  }
  if (t.empty()) fail(1722, "invalid number");
  char* end = nullptr;
  std::strtod(t.c_str(), &end);
  if (!end || *end != 0) fail(1722, "invalid number");
}

// strtod took the text, so the decimal type reads it too.
Decimal decimalOfText(std::string t) {
  // Rewrites forms that strtod takes into a plainer one: "+.5" becomes "0.5" and "-.5" becomes
  // "-0.5".
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  if (!t.empty() && t[0] == '.') t.insert(0, "0");
  if (t.size() > 1 && t[0] == '-' && t[1] == '.') t.insert(1, "0");
  // strtod also accepts "inf", "nan" and hexadecimal, which can arrive by the route with a format;
  // their letters are refused here.
  for (char c : t)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E')
      fail(1722, "invalid number");
  return OracleDigits(Decimal(t));
}

}  // namespace

// Reports a text that is no number by returning false, with out left as it was. ParseNumber turns
// that result into ORA-01722 when it has no format.
bool TryParseNumber(std::string_view textIn, const Nls& nls, double& out) {
  std::string t;
  if (!plainNumberText(textIn, nls, t)) return false;
  out = std::strtod(t.c_str(), nullptr);
  return true;
}

double ParseNumber(std::string_view text, std::string_view fmtIn, const Nls& nls) {
  double v = 0;
  if (fmtIn.empty()) {
    if (!TryParseNumber(text, nls, v)) fail(1722, "invalid number");
    return v;
  }
  std::string t;
  formattedNumberText(text, fmtIn, nls, t);
  return std::strtod(t.c_str(), nullptr);
}

bool TryParseDecimal(std::string_view text, const Nls& nls, Decimal& out) {
  std::string t;
  if (!plainNumberText(text, nls, t)) return false;
  out = decimalOfText(std::move(t));
  return true;
}

Decimal ParseDecimal(std::string_view text, std::string_view fmtIn, const Nls& nls) {
  std::string t;
  if (fmtIn.empty()) {
    if (!plainNumberText(text, nls, t)) fail(1722, "invalid number");
  } else {
    formattedNumberText(text, fmtIn, nls, t);
  }
  return decimalOfText(std::move(t));
}

bool IsDateFormat(std::string_view f) {
  // std::toupper of every byte, asked once
  static const std::array<char, 256> kUpper = [] {
    std::array<char, 256> t{};
    for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = static_cast<char>(std::toupper(c));
    return t;
  }();
  auto up = [](char c) { return kUpper[static_cast<unsigned char>(c)]; };
  // FM says nothing about the kind, since both number and date formats may start with it.
  if (f.size() >= 2 && up(f[0]) == 'F' && up(f[1]) == 'M') f.remove_prefix(2);
  {
    // a number format with an element beyond digits, separators and signs (RN, EEEE, X, L, TM ...):
    // made of number elements only, and with a digit, or RN or TM alone
    bool number = true, digit = false, other = false;
    for (char lower : f) {
      const char c = up(lower);
      number = number && std::strchr("90DG.,$SMIXLCUBVRPTEN", c) != nullptr;
      digit = digit || c == '9' || c == '0';
      other = other || std::strchr("XLCUBVRPTE", c) != nullptr;
    }
    // Needed because letters like R or E would otherwise pass for date letters below. "999EEEE"
    // and "RN" return false here, while "RR" has no digit and is not in the list, so it goes on
    // and counts as a date.
    if (number && other) {
      std::string u;
      for (char c : f) u.push_back(up(c));
      if (digit || u == "RN" || u.rfind("TM", 0) == 0 || u.find_first_not_of('X') == std::string::npos) return false;
    }
  }
  // One character that plain number models do not use settles it as a date: in "DD/MM/YYYY" that
  // is the slash.
  for (char lower : f) {
    const char c = up(lower);
    if (c != '9' && c != '0' && c != 'D' && c != 'G' && c != '.' && c != ',' && c != '$' && c != 'S' && c != 'M' &&
        c != 'I')
      return true;
  }
  // "MI" alone or "D" alone are date elements too
  if (f.size() == 1) return up(f[0]) == 'D';
  // These pairs consist wholly of characters that number models use too, so the loop above cannot
  // tell them apart.
  if (f.size() == 2) {
    const char a = up(f[0]), b = up(f[1]);
    return (a == 'M' && b == 'I') || (a == 'D' && b == 'D') || (a == 'M' && b == 'M');
  }
  // An empty format, or FM alone, counts as a date format.
  return f.empty();
}

// Reads one NAME=value pair and returns a changed copy, leaving base as it is. Without '=' or with
// another name the copy equals base. "NLS_NUMERIC_CHARACTERS = ',.'" is stripped of blanks and
// quotes to ",.", giving ',' for decimals and '.' for groups.
Nls WithNlsParam(const Nls& base, std::string_view param) {
  Nls n = base;
  std::string p = upperAscii(param);
  size_t eq = p.find('=');
  if (eq == std::string::npos) return n;
  std::string key = p.substr(0, eq), val = p.substr(eq + 1);
  auto trim = [](std::string& s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\'')) s.pop_back();
    size_t a = s.find_first_not_of(" '");
    s = a == std::string::npos ? std::string() : s.substr(a);
  };
  trim(key);
  trim(val);
  // Any other language selects the Portuguese names.
  if (key == "NLS_DATE_LANGUAGE") n.american = val == "AMERICAN" || val == "ENGLISH";
  if (key == "NLS_NUMERIC_CHARACTERS" && val.size() >= 2) {
    n.decimal = val[0];
    n.group = val[1];
  }
  return n;
}

namespace {

// A date format read once: its elements and the text between them, in order (`at`, `len`: where the
// element or the text stands in the format). A format with a letter that is no element is `bad`.
struct DateStep {
  // Positions rather than pointers into the text, so a step stays valid as long as it is applied
  // to an equal format; FormatDate applies it to the model's own copy.
  Field field;
  uint32_t at, len;
};
struct DateModel {
  bool used = false, bad = false;
  std::string fmt;
  std::vector<DateStep> steps;
};

void readDateModel(DateModel& m) {
  const std::string_view fmt = m.fmt;
  auto text = [&m](size_t at, size_t len) {
    if (len) m.steps.push_back({Field::Text, static_cast<uint32_t>(at), static_cast<uint32_t>(len)});
  };
  for (size_t i = 0; i < fmt.size();) {
    char c = fmt[i];
    if (c == '"') {
      size_t j = fmt.find('"', i + 1);
      // A quote that is never closed takes the rest of the format as text.
      if (j == std::string_view::npos) j = fmt.size();
      text(i + 1, j - i - 1);
      i = j + 1;
      continue;
    }
    const Elem* e = matchElem(fmt, i);
    if (!e) {
      if (std::isalnum(static_cast<unsigned char>(c))) {
        // Reading stops at once and the steps so far remain, so a caller must test bad before it
        // uses them.
        m.bad = true;
        return;
      }
      text(i, 1);
      ++i;
      continue;
    }
    m.steps.push_back({e->field, static_cast<uint32_t>(i), static_cast<uint32_t>(e->len)});
    i += e->len;
  }
}

// A list formats every row with the same few formats: the last ones read are kept.
const DateModel& dateModelOf(std::string_view fmt) {
  // One set per thread, so no lock is needed. The reference returned stays good until the same
  // thread has read enough other formats to reuse its slot, so it should not be kept beyond the
  // current call.
  thread_local std::array<DateModel, 8> models;
  thread_local unsigned next = 0;
  for (const DateModel& m : models)
    if (m.used && m.fmt == fmt) return m;
  DateModel& m = models[next++ % models.size()];
  // Cleared before refilling and set again at the end: should an exception interrupt the reading,
  // the half-filled slot will not match a later lookup.
  m.used = false;
  m.bad = false;
  m.fmt.assign(fmt);
  m.steps.clear();
  readDateModel(m);
  m.used = true;
  return m;
}

// Measured in characters, as the padding in FormatDate is.
size_t widestName(const char* const* names, int count) {
  size_t w = 0;
  for (int i = 0; i < count; ++i) w = std::max(w, utf8Len(names[i]));
  return w;
}

// Needs v from 0 to 99 and room for two characters; it writes no terminator.
void appendTwo(char* p, int v) {
  p[0] = static_cast<char>('0' + v / 10);
  p[1] = static_cast<char>('0' + v % 10);
}

}  // namespace

std::string FormatDate(double date, std::string_view fmtIn, const Nls& nls) {
  std::string_view fmt = fmtIn.empty() ? std::string_view(nls.dateFormat) : fmtIn;
  Parts p = split(date);
  // the most used format of all, as the steps below write it
  if (fmt.size() == 10 && p.y >= 1000 && p.y <= 9999 && (fmt == "DD/MM/YYYY" || fmt == "dd/mm/yyyy")) {
    // Years of exactly four digits are what makes this short form possible: 2024 is written as 20
    // and 24. Other years need the filling and the treatment of years before Christ further down.
    char buf[10];
    appendTwo(buf, p.d);
    buf[2] = '/';
    appendTwo(buf + 3, p.m);
    buf[5] = '/';
    appendTwo(buf + 6, p.y / 100);
    appendTwo(buf + 8, p.y % 100);
    return std::string(buf, sizeof buf);
  }
  const DateModel* model = &dateModelOf(fmt);
  // A bad model is kept like any other, so the error is raised here on each use and not while
  // reading.
  if (model->bad) {
    std::string u;
    for (char c : fmt) u.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    if (u.find("YEAR") != std::string::npos) fail(3001, "unimplemented feature: date format element YEAR");
    fail(1821, "date format not recognized");
  }
  std::string out;
  bool fm = false;
  const char* const* months = nls.american ? kMonthsEn : kMonthsPt;
  const char* const* mons = nls.american ? kMonEn : kMonPt;
  const char* const* days = nls.american ? kDaysEn : kDaysPt;
  const char* const* dys = nls.american ? kDyEn : kDyPt;
  // Indexed by the american flag: 0 for Portuguese, 1 for English. The widest weekday is
  // "SEGUNDA-FEIRA" with 13 characters in one and "WEDNESDAY" with 9 in the other. Computed once,
  // on the first call that gets here.
  static const size_t kMonthWidth[2] = {widestName(kMonthsPt, 12), widestName(kMonthsEn, 12)};
  static const size_t kDayWidth[2] = {widestName(kDaysPt, 7), widestName(kDaysEn, 7)};
  const size_t monthWidth = kMonthWidth[nls.american], dayWidth = kDayWidth[nls.american];
  const int wd = dayOfWeek(p.day);
  const std::string_view f = model->fmt;
  for (const DateStep& step : model->steps) {
    const std::string_view as = f.substr(step.at, step.len);
    switch (step.field) {
      case Field::Text:
        out.append(as);
        break;
      case Field::FM:
        // FM is a switch: a second one in the same format brings the filling back for the elements
        // after it.
        fm = !fm;
        break;
      case Field::FX:
        break;
      case Field::DD:
        appendNumber(out, p.d, fm);
        break;
      case Field::D:
        appendNumber(out, wd, true);
        break;
      case Field::DDD:
        // 1 January is day 1, written "001" unless FM is on.
        appendNumber(out, p.day - DaysFromCivil(p.y, 1, 1) + 1, fm, 3);
        break;
      case Field::MM:
        appendNumber(out, p.m, fm);
        break;
      // a year before Christ is written without a sign (the year 0 of the calendar is 1 BC)
      case Field::YYYY:
      case Field::RRRR:
        appendNumber(out, p.y > 0 ? p.y : 1 - p.y, fm, 4);
        break;
      case Field::YYY:
        appendNumber(out, (p.y > 0 ? p.y : 1 - p.y) % 1000, fm, 3);
        break;
      case Field::YY:
      case Field::RR:
        appendNumber(out, (p.y > 0 ? p.y : 1 - p.y) % 100, fm, 2);
        break;
      case Field::Y:
        appendNumber(out, (p.y > 0 ? p.y : 1 - p.y) % 10, true);
        break;
      case Field::HH24:
        appendNumber(out, p.hh, fm);
        break;
      case Field::HH:
      case Field::HH12: {
        int h = p.hh % 12;
        // Hours 0 and 12 both leave remainder 0 and are written as 12.
        appendNumber(out, h == 0 ? 12 : h, fm);
        break;
      }
      case Field::MI:
        appendNumber(out, p.mi, fm);
        break;
      case Field::SS:
        appendNumber(out, p.ss, fm);
        break;
      case Field::SSSSS:
        appendNumber(out, p.hh * 3600 + p.mi * 60 + p.ss, fm, 5);
        break;
      case Field::AM:
      case Field::PM:
        // The hour decides between AM and PM, whichever of the two the format names; the element
        // as written supplies just the letter case.
        out += applyCase(p.hh < 12 ? "AM" : "PM", as);
        break;
      case Field::AMDots:
      case Field::PMDots:
        out += applyCase(p.hh < 12 ? "A.M." : "P.M.", as);
        break;
      case Field::MONTH: {
        std::string s = applyCase(months[p.m - 1], as);
        // Fills to the longest name of the language, so "MARÇO" gets 4 blanks to reach 9. No name
        // is longer than that width, so the unsigned subtraction cannot wrap round.
        if (!fm) s.append(monthWidth - utf8Len(s), ' ');
        out += s;
        break;
      }
      case Field::MON:
        out += applyCase(mons[p.m - 1], as);
        break;
      case Field::DAY: {
        std::string s = applyCase(days[wd - 1], as);
        if (!fm) s.append(dayWidth - utf8Len(s), ' ');
        out += s;
        break;
      }
      case Field::DY:
        out += applyCase(dys[wd - 1], as);
        break;
      case Field::Q:
        appendNumber(out, (p.m - 1) / 3 + 1, true);
        break;
      case Field::WW:
        // Weeks run in sevens from 1 January whatever its weekday, unlike the ISO week further
        // down.
        appendNumber(out, (p.day - DaysFromCivil(p.y, 1, 1)) / 7 + 1, fm);
        break;
      case Field::W:
        appendNumber(out, (p.d - 1) / 7 + 1, true);
        break;
      case Field::IW:
        appendNumber(out, isoWeek(p.y, p.m, p.d), fm);
        break;
      case Field::J:
        // The offset must match the one ParseDate subtracts, or a date written this way would not
        // read back the same.
        appendNumber(out, p.day + 2415019, true);
        break;
    }
  }
  return out;
}

// Walks the format with i and the text with t, storing each field as it is met. Fields are
// combined after the loop, since the order in the format is free: the day may come before the
// month, or the half of the day before the hour.
double ParseDate(std::string_view text, std::string_view fmtIn, const Nls& nls) {
  std::string_view fmt = fmtIn.empty() ? std::string_view(nls.dateFormat) : fmtIn;
  // -1 stands for a field that was not given; the defaults are filled in after the loop.
  int y = -1, m = -1, d = -1, hh = 0, mi = 0, ss = 0;
  bool pm = false, havePm = false, hour12 = false;
  int64_t julian = -1;
  size_t t = 0;
  auto skipSpaces = [&] {
    while (t < text.size() && text[t] == ' ') ++t;
  };
  auto readInt = [&](int maxDigits, bool& got) -> int {
    skipSpaces();
    size_t start = t;
    bool neg = false;
    // A sign is accepted just for fields of four digits or more, such as a year.
    if (t < text.size() && (text[t] == '-' || text[t] == '+') && maxDigits >= 4) {
      neg = text[t] == '-';
      ++t;
    }
    int v = 0, n = 0;
    // Stopping at maxDigits lets fields stand without separators: under "DDMM" the text "0102" is
    // read as 01 and then 02.
    while (t < text.size() && n < maxDigits && std::isdigit(static_cast<unsigned char>(text[t]))) {
      v = v * 10 + (text[t] - '0');
      ++t;
      ++n;
    }
    got = n > 0;
    if (!got) t = start;
    return neg ? -v : v;
  };
  auto needInt = [&](int maxDigits, int& digitsRead) -> int {
    size_t before = t;
    bool got = false;
    int v = readInt(maxDigits, got);
    if (!got) fail(1858, "a non-numeric character was found where a numeric was expected");
    digitsRead = static_cast<int>(t - before);
    return v;
  };
  auto matchName = [&](const char* const* names, int count) -> int {
    skipSpaces();
    int best = -1;
    size_t bestLen = 0;
    for (int k = 0; k < count; ++k) {
      std::string nm = names[k];
      if (t + nm.size() > text.size()) continue;
      std::string cand = UpperUtf8(text.substr(t, nm.size()));
      // The longest match wins, so a name is not cut short by another that begins it. Lengths are
      // in bytes; a slice that ends inside an accented letter simply fails to match.
      if (cand == nm && nm.size() > bestLen) {
        best = k;
        bestLen = nm.size();
      }
    }
    if (best >= 0) t += bestLen;
    return best;
  };
  for (size_t i = 0; i < fmt.size();) {
    char c = fmt[i];
    if (c == '"') {
      size_t j = fmt.find('"', i + 1);
      if (j == std::string_view::npos) j = fmt.size();
      size_t len = j - i - 1;
      // Quoted text is passed over by its length, without comparing it with the input, and no
      // further than the input's end.
      t += std::min(len, text.size() - t);
      i = j + 1;
      continue;
    }
    const Elem* e = matchElem(fmt, i);
    if (!e) {
      if (std::isalnum(static_cast<unsigned char>(c))) fail(1821, "date format not recognized");
      // punctuation in the format matches any punctuation (or none) in the text
      ++i;
      if (t < text.size() && !std::isalnum(static_cast<unsigned char>(text[t])) && text[t] != ' ') ++t;
      continue;
    }
    std::string n = e->name;
    i += e->len;
    // A text that ends early is accepted, and the remaining elements keep their defaults:
    // "01/02/2024" under "DD/MM/YYYY HH24:MI" is midnight.
    if (t >= text.size()) break;
    // any punctuation left before a field is skipped
    while (t < text.size() && !std::isalnum(static_cast<unsigned char>(text[t])) &&
           static_cast<unsigned char>(text[t]) < 0x80 && text[t] != '-' && text[t] != '+')
      ++t;
    // Before other fields a leftover '-' or '+' is a separator; before YYYY and RRRR it stays, for
    // readInt to take as the year's sign.
    if (t < text.size() && (text[t] == '-' || text[t] == '+') && n != "YYYY" && n != "RRRR") ++t;
    int digits = 0;
    if (n == "FM" || n == "FX") continue;
    if (n == "DD") {
      d = needInt(2, digits);
      if (d < 1 || d > 31) fail(1847, "day of month must be between 1 and last day of month");
    } else if (n == "DDD") {
      // A day of the year is kept as a value of -1000 or less, to tell it from a day of the month:
      // 45 is stored as -1045. It cannot be resolved yet because the year may follow later.
      d = -needInt(3, digits) - 1000;  // day of year, resolved below
    } else if (n == "MM") {
      m = needInt(2, digits);
      if (m < 1 || m > 12) fail(1843, "not a valid month");
    } else if (n == "YYYY") {
      y = needInt(4, digits);
    } else if (n == "RRRR" || n == "RR") {
      y = needInt(4, digits);
      // A year of two digits is placed in the nearer century. With 2024 as the current year, 49
      // becomes 2049 and 50 becomes 1950. Since up to four digits are read, "1998" is accepted
      // under RR as it is.
      if (digits <= 2) {
        int cy = currentYear(), c2 = cy % 100, cent = cy / 100;
        if (y < 50)
          y = (c2 < 50 ? cent : cent + 1) * 100 + y;
        else
          y = (c2 < 50 ? cent - 1 : cent) * 100 + y;
      }
    } else if (n == "YY") {
      // Takes the current century with no window, unlike RR: in 2024 the text "98" gives 2098.
      y = currentYear() / 100 * 100 + needInt(2, digits);
    } else if (n == "YYY") {
      y = currentYear() / 1000 * 1000 + needInt(3, digits);
    } else if (n == "Y") {
      y = currentYear() / 10 * 10 + needInt(1, digits);
    } else if (n == "HH24") {
      hh = needInt(2, digits);
      if (hh > 23) fail(1850, "hour must be between 0 and 23");
    } else if (n == "HH" || n == "HH12") {
      hh = needInt(2, digits);
      hour12 = true;
      if (hh < 1 || hh > 12) fail(1849, "hour must be between 1 and 12");
    } else if (n == "MI") {
      mi = needInt(2, digits);
      if (mi > 59) fail(1851, "minutes must be between 0 and 59");
    } else if (n == "SS") {
      ss = needInt(2, digits);
      if (ss > 59) fail(1852, "seconds must be between 0 and 59");
    } else if (n == "SSSSS") {
      int s = needInt(5, digits);
      // Splits seconds since midnight: 45296 gives 12:34:56. It sets all three time fields at
      // once, replacing what earlier elements put there.
      hh = s / 3600;
      mi = s / 60 % 60;
      ss = s % 60;
    } else if (n == "J") {
      julian = needInt(7, digits);
    } else if (n == "MONTH" || n == "MON") {
      const char* const* full = nls.american ? kMonthsEn : kMonthsPt;
      const char* const* abbr = nls.american ? kMonEn : kMonPt;
      // Full names go first: otherwise "MARÇO" would match "MAR" and leave "ÇO" for the next
      // element to trip over.
      int k = matchName(full, 12);
      if (k < 0) k = matchName(abbr, 12);
      if (k < 0) fail(1843, "not a valid month");
      m = k + 1;
    } else if (n == "DAY" || n == "DY") {
      // The weekday has to be a valid name, but it is not stored or compared with the date.
      int k = matchName(nls.american ? kDaysEn : kDaysPt, 7);
      if (k < 0) k = matchName(nls.american ? kDyEn : kDyPt, 7);
      if (k < 0) fail(1846, "not a valid day of the week");
    } else if (n == "AM" || n == "PM" || n == "A.M." || n == "P.M.") {
      skipSpaces();
      std::string rest = upperAscii(text.substr(t, 4));
      havePm = true;
      // The text decides the half of the day, whichever of the two the format names.
      if (rest.rfind("PM", 0) == 0 || rest.rfind("P.M.", 0) == 0) pm = true;
      t += rest.rfind("A.M.", 0) == 0 || rest.rfind("P.M.", 0) == 0 ? 4 : 2;
    } else if (n == "D" || n == "Q" || n == "W" || n == "WW" || n == "IW") {
      // The digits must be there but are not used for the date.
      needInt(2, digits);
    }
  }
  skipSpaces();
  if (t < text.size()) fail(1830, "date format picture ends before converting entire input string");
  // Done after the loop because the AM or PM may stand on either side of the hour. 3 PM becomes
  // 15, 12 AM becomes 0 and 12 PM stays 12. An hour read by HH24 is not touched.
  if (hour12 && havePm) {
    if (pm && hh < 12) hh += 12;
    if (!pm && hh == 12) hh = 0;
  }
  // A Julian day fixes the date alone, so any day, month or year read beside it is ignored; the
  // time is kept.
  if (julian >= 0) return join(julian - 2415019, hh, mi, ss);
  if (y == -1) y = currentYear();
  if (y == 0) fail(1841, "(full) year must be between -4713 and +9999, and not be 0");
  if (d <= -1000) {
    // Undoes the coding above: -1045 gives 45 again, counted from 1 January of the year now known.
    int doy = -(d + 1000);
    return join(DaysFromCivil(y, 1, 1) + doy - 1, hh, mi, ss);
  }
  // An absent month is the current one and an absent day is the 1st, so a text with just a time
  // gives the first day of the current month.
  if (m == -1) m = currentMonth();
  if (d == -1) d = 1;
  if (m < 1 || m > 12) fail(1843, "not a valid month");
  // The true length of the month can be tested only now that month and year are settled:
  // 29/02/2024 passes and 29/02/2023 fails.
  if (d > LastDayOfMonth(y, m)) fail(1839, "date not valid for month specified");
  return join(DaysFromCivil(y, m, d), hh, mi, ss);
}

// Plain ASCII takes the quick byte route; anything else goes through QString, since accented
// letters such as "ç" take several bytes and cannot be raised one byte at a time.
std::string UpperUtf8(std::string_view s) {
  bool ascii = true;
  for (unsigned char c : s)
    if (c >= 0x80) ascii = false;
  if (ascii) return upperAscii(s);
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toUpper().toStdString();
}

// The counterpart of UpperUtf8 with the same two routes; applyCase depends on it to lower names
// like "MARÇO" whole.
std::string LowerUtf8(std::string_view s) {
  bool ascii = true;
  for (unsigned char c : s)
    if (c >= 0x80) ascii = false;
  if (ascii) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
  }
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toLower().toStdString();
}

}  // namespace db::adapter
