#pragma once
// Date-time values as the library keeps them: a double counting days since 30/12/1899,
// the fraction being the time of day (the same numbering the server's date arithmetic uses).
#include <QDate>
#include <QDateTime>

namespace rtl {

using TDateTime = double;

TDateTime EncodeDate(int year, int month, int day);                  // throws EConvertError on a bad date
TDateTime EncodeTime(int hour, int min, int sec, int msec = 0);
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec);
TDateTime DateOf(TDateTime dt);                                       // midnight of the day
TDateTime TimeOf(TDateTime dt);
int DayOfWeek(TDateTime dt);                                          // 1 = Sunday .. 7 = Saturday
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
TDateTime IncMonth(TDateTime dt, int months);                         // Delphi's IncMonth (day clipped)

// The local clock. Tests may shift it (see SetLocalClockOffset).
TDateTime Now();
TDateTime Date();
void SetLocalClockOffset(double days);

QDateTime ToQDateTime(TDateTime dt);
TDateTime FromQDateTime(const QDateTime& dt);
QDate ToQDate(TDateTime dt);
TDateTime FromQDate(const QDate& d);

}  // namespace rtl
