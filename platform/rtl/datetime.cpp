#include "platform/rtl/datetime.h"

#include <QTime>
#include <atomic>
#include <cmath>

#include "platform/rtl/exceptions.h"

namespace rtl {

namespace {

constexpr double kMSecsPerDay = 86400000.0;
// Julian day of 30/12/1899, a constant so that date routines work from static initialisers too.
constexpr qint64 kBaseJulian = 2415019;
std::atomic<double> g_clockOffset{0.0};

// Splits a date-time into whole days and milliseconds of the day, as Delphi does: the day is the
// integral part, the time the absolute value of the fraction (so -1.25 is 29/12/1899 06:00).
void Split(TDateTime dt, qint64& days, qint64& msec) {
  double whole = std::trunc(dt);
  days = static_cast<qint64>(whole);
  msec = static_cast<qint64>(std::llround(std::fabs(dt - whole) * kMSecsPerDay));
  if (msec >= static_cast<qint64>(kMSecsPerDay)) {  // rounding reached the next midnight
    // the next calendar day whatever the sign: day -1 is 29/12/1899, and its midnight ends on day 0
    msec = 0;
    days += 1;
  }
}

// The inverse of Split: a day and the fraction of its time, the fraction away from zero.
TDateTime Join(double date, double time) { return date >= 0 ? date + time : date - time; }

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0) && ((year % 100 != 0) || (year % 400 == 0)); }

int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  out = static_cast<double>(QDate(year, month, day).toJulianDay() - kBaseJulian);
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime r;
  if (!TryEncodeDate(year, month, day, r)) throw EConvertError(QStringLiteral("Invalid argument to date encode"));
  return r;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
    throw EConvertError(QStringLiteral("Invalid argument to time encode"));
  return ((hour * 3600000.0) + (min * 60000.0) + (sec * 1000.0) + msec) / kMSecsPerDay;
}

void DecodeDate(TDateTime dt, int& year, int& month, int& day) {
  qint64 days, msec;
  Split(dt, days, msec);
  QDate d = QDate::fromJulianDay(kBaseJulian + days);
  year = d.year();
  month = d.month();
  day = d.day();
}

void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec) {
  qint64 days, ms;
  Split(dt, days, ms);
  hour = static_cast<int>(ms / 3600000);
  min = static_cast<int>(ms / 60000 % 60);
  sec = static_cast<int>(ms / 1000 % 60);
  msec = static_cast<int>(ms % 1000);
}

TDateTime DateOf(TDateTime dt) {
  qint64 days, ms;
  Split(dt, days, ms);
  return static_cast<double>(days);
}

TDateTime TimeOf(TDateTime dt) {
  qint64 days, ms;
  Split(dt, days, ms);
  return ms / kMSecsPerDay;
}

int DayOfWeek(TDateTime dt) {
  qint64 days, ms;
  Split(dt, days, ms);
  // 30/12/1899 was a Saturday (7).
  int r = static_cast<int>(((days % 7) + 7 + 6) % 7) + 1;
  return r;
}

TDateTime IncMonth(TDateTime dt, int months) {
  int y, m, d;
  DecodeDate(dt, y, m, d);
  int total = y * 12 + (m - 1) + months;
  y = total / 12;
  m = total % 12 + 1;
  d = std::min(d, DaysInMonth(y, m));
  double time = std::fabs(dt - std::trunc(dt));
  return Join(EncodeDate(y, m, d), time);
}

// The local clock: the system's time plus the local offset from UTC, which is asked of the time zone
// again for every minute of UTC (offsets change only on whole minutes), as a database function that
// reads the clock for every row of a list would otherwise read the zone's file every time.
TDateTime Now() {
  const qint64 utc = QDateTime::currentMSecsSinceEpoch();
  struct Offset {
    qint64 from = 1, until = 0, ms = 0;
  };
  thread_local Offset offset;
  if (utc < offset.from || utc >= offset.until) {
    offset.from = utc - ((utc % 60000) + 60000) % 60000;
    offset.until = offset.from + 60000;
    offset.ms = static_cast<qint64>(QDateTime::fromMSecsSinceEpoch(utc).offsetFromUtc()) * 1000;
  }
  const qint64 local = utc + offset.ms;
  const qint64 msPerDay = static_cast<qint64>(kMSecsPerDay);
  qint64 days = local / msPerDay, ms = local % msPerDay;
  if (ms < 0) {
    ms += msPerDay;
    --days;
  }
  // 01/01/1970 is day 25569
  return Join(static_cast<double>(days + 25569), ms / kMSecsPerDay) + g_clockOffset.load();
}
TDateTime Date() { return DateOf(Now()); }
void SetLocalClockOffset(double days) { g_clockOffset.store(days); }

QDateTime ToQDateTime(TDateTime dt) {
  qint64 days, ms;
  Split(dt, days, ms);
  return QDateTime(QDate::fromJulianDay(kBaseJulian + days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

TDateTime FromQDateTime(const QDateTime& dt) {
  return Join(static_cast<double>(dt.date().toJulianDay() - kBaseJulian), dt.time().msecsSinceStartOfDay() / kMSecsPerDay);
}

QDate ToQDate(TDateTime dt) {
  qint64 days, ms;
  Split(dt, days, ms);
  return QDate::fromJulianDay(kBaseJulian + days);
}

TDateTime FromQDate(const QDate& d) { return static_cast<double>(d.toJulianDay() - kBaseJulian); }

}  // namespace rtl
