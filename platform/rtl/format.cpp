/*
 * Turns numbers and date-time values into text and reads typed text back, using the separators and
 * names of one shared settings object. Number output goes through a 15-digit decimal form, so
 * rounding works on decimal digits and not on the binary value; the format is then split into
 * sections, measured, and filled in a second pass. Date output first tries a quick path for the
 * default formats and otherwise walks the format token by token. The readers move a position along
 * the text and report failure by false; the throwing variants wrap them and add a message for the
 * user.
 */
#include "platform/rtl/format.h"

#include "platform/rtl/messages.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/rtl/exceptions.h"

namespace rtl {

// The object is built on the first call and handed out by reference, so a change made through it
// shows in later formatting and parsing. FormatFloat keeps finished texts and therefore compares
// the separators too.
TFormatSettings& FormatSettings() {
  static TFormatSettings settings;
  return settings;
}

namespace {

// The 15 significant decimal digits of a non-negative finite value (as Delphi reads a double),
// without trailing zeros: value = 0.d1d2d3... * 10^(exp + 1), i.e. the first digit weighs 10^exp.
void SignificantDigits(double v, QString& digits, int& exp) {
  if (v == 0) {
    digits = QStringLiteral("0");
    exp = 0;
    return;
  }
  char buf[40];
  // Fourteen decimals plus the leading digit make 15. 1234.5 prints as 1.23450000000000e+03, which
  // leaves digits "12345" and exp 3; the binary noise of 0.1 + 0.2 lies beyond the 15th digit, so
  // it leaves "3" and -1.
  std::snprintf(buf, sizeof buf, "%.14e", v);
  // buf: d.dddddddddddddde[+-]xx
  QString s;
  s += QChar(buf[0]);
  // Skips the first digit and the separator, whatever character that is; the loop then stops at
  // the 'e', and atoi reads the signed exponent after it.
  const char* p = buf + 2;
  while (*p && *p != 'e') s += QChar(*p++);
  exp = std::atoi(p + 1);
  while (s.size() > 1 && s.endsWith('0')) s.chop(1);
  digits = s;
}

// Rounds a non-negative value to `decimals` places, half away from zero, on its 15-digit decimal form.
// intDigits: the integral part without leading zeros ("" when zero); fracDigits: exactly `decimals` digits.
void DecimalRound(double v, int decimals, QString& intDigits, QString& fracDigits) {
  QString d;
  int e;
  SignificantDigits(v, d, e);
  if (d == QLatin1String("0")) {
    intDigits.clear();
    fracDigits = QString(decimals, '0');
    return;
  }
  // 1.005 to 2 places: digits "1005" and e 0 make keep 3, and the first dropped digit is '5'. That
  // rounds up to 1.01, although the nearest double lies just below 1.005.
  int keep = e + 1 + decimals;  // digits that survive
  // A negative keep means the value is under a tenth of a unit in the last kept place, so it
  // rounds to zero. A keep of 0 goes on, since the first digit can still round up: 0.6 to 0 places
  // becomes 1.
  if (keep < 0) {
    intDigits.clear();
    fracDigits = QString(decimals, '0');
    return;
  }
  if (keep < d.size()) {
    bool up = d[keep] >= '5';
    d.truncate(keep);
    if (up) {
      int i = keep - 1;
      while (i >= 0 && d[i] == '9') {
        d[i] = '0';
        --i;
      }
      if (i >= 0) {
        d[i] = QChar(d[i].unicode() + 1);
      } else {
        // The carry ran off the front, so the number gains a digit: 999.995 to 2 places keeps
        // "99999", which turns to "00000" and then "100000" with e raised from 2 to 3, giving 1000
        // and 00.
        d.prepend('1');
        ++e;
      }
    }
  }
  // Place the digits: position 0 weighs 10^e.
  int intLen = e + 1;
  // Trailing zeros were stripped earlier, so the digits may be too few: 1200 arrives as "12" with
  // e 3 and is filled up to "1200". 0.05 has e -2 and needs one zero before its digit.
  if (intLen > 0) {
    intDigits = d.left(intLen);
    if (intDigits.size() < intLen) intDigits += QString(intLen - intDigits.size(), '0');
    fracDigits = d.mid(intLen);
  } else {
    intDigits.clear();
    fracDigits = QString(-intLen, '0') + d;
  }
  if (fracDigits.size() < decimals)
    fracDigits += QString(decimals - fracDigits.size(), '0');
  else
    fracDigits.truncate(decimals);
  while (intDigits.startsWith('0')) intDigits.remove(0, 1);
}

// Cuts at semicolons outside quotes and leaves the quotes in place, because the later passes need
// them to tell literals from placeholders. The result has at least one entry, even for an empty
// format, so the caller can take the first unchecked.
QStringList SplitSections(const QString& f) {
  QStringList r;
  QString cur;
  QChar quote;
  for (QChar c : f) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';') {
      r << cur;
      cur.clear();
      continue;
    }
    cur += c;
  }
  r << cur;
  return r;
}

struct SectionInfo {
  int intCount = 0;       // digit placeholders before the decimal point
  int intMandatory = 0;   // from the first '0' to the decimal point
  int fracCount = 0;      // digit placeholders after the decimal point
  int fracMandatory = 0;  // up to the last '0' after the decimal point
  bool thousands = false;
  bool scientific = false;
};

// Measures a section before it is filled. "#,##0.0#" gives intCount 4, intMandatory 1, fracCount
// 2, fracMandatory 1 and thousands set.
SectionInfo Analyse(const QString& f) {
  SectionInfo s;
  bool afterPoint = false;
  int firstZero = -1;
  QChar quote;
  for (int i = 0; i < f.size(); ++i) {
    QChar c = f[i];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '0' || c == '#') {
      if (afterPoint) {
        ++s.fracCount;
        if (c == '0') s.fracMandatory = s.fracCount;
      } else {
        if (c == '0' && firstZero < 0) firstZero = s.intCount;
        ++s.intCount;
      }
    } else if (c == '.') {
      afterPoint = true;
    } else if (c == ',') {
      s.thousands = true;
    } else if ((c == 'E' || c == 'e') && i + 1 < f.size() && (f[i + 1] == '+' || f[i + 1] == '-')) {
      // Stops here so that the zeros of the exponent are not counted as digit placeholders.
      s.scientific = true;
      break;
    }
  }
  // The first '0' makes the placeholders to its right mandatory as well: in "0##" firstZero is 0,
  // so three digits are due.
  s.intMandatory = firstZero < 0 ? 0 : s.intCount - firstZero;
  return s;
}

// Fills one section with a non-negative value; the minus sign is left to the caller. info must
// come from Analyse on the same f, since its counts decide which digit a placeholder receives.
QString FormatSection(const QString& f, double v, const SectionInfo& info) {
  const TFormatSettings& fs = FormatSettings();
  QString intDigits, fracDigits;
  int exponent = 0;
  if (info.scientific) {
    // One digit before the point, the fraction placeholders after it.
    if (v != 0) {
      exponent = static_cast<int>(std::floor(std::log10(v)));
      double m = v / std::pow(10.0, exponent);
      DecimalRound(m, info.fracCount, intDigits, fracDigits);
      // 9.996 with two decimals rounds to 10.00, two digits before the point; raising the exponent
      // and rounding again gives 1.00 with exponent 1.
      if (intDigits.size() > 1) {  // rounding reached 10
        ++exponent;
        DecimalRound(v / std::pow(10.0, exponent), info.fracCount, intDigits, fracDigits);
      }
    } else {
      fracDigits = QString(info.fracCount, '0');
    }
  } else {
    DecimalRound(v, info.fracCount, intDigits, fracDigits);
  }
  // Optional trailing fraction digits go away.
  int fracLen = fracDigits.size();
  while (fracLen > info.fracMandatory && fracDigits[fracLen - 1] == '0') --fracLen;
  fracDigits.truncate(fracLen);

  // L is the number of integer digits to write, N the number of placeholders for them. 7 in "000"
  // has L 3 and P "007"; 1234 in "0" has L 4 and N 1.
  const int L = std::max<int>(intDigits.size(), info.intMandatory);
  const QString P = QString(L - intDigits.size(), '0') + intDigits;
  const int N = info.intCount;
  QString out;
  bool afterPoint = false;
  int intIdx = 0, fracIdx = 0;
  QChar quote;
  auto emitInt = [&](int pos) {
    out += P[pos];
    // Separators are placed by the digits still to come, not by where the comma stands in the
    // format: in 1234567 they follow the digits with 6 and 3 remaining, giving 1.234.567.
    int remaining = L - 1 - pos;
    if (info.thousands && !info.scientific && remaining > 0 && remaining % 3 == 0) out += fs.ThousandSeparator;
  };
  for (int i = 0; i < f.size(); ++i) {
    QChar c = f[i];
    if (!quote.isNull()) {
      if (c == quote)
        quote = QChar();
      else
        out += c;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '0' || c == '#') {
      if (!afterPoint) {
        if (info.scientific) {
          // The first placeholder takes the whole integer part of the mantissa and later ones
          // print nothing. For zero intDigits is empty, so a "0" stands in.
          if (intIdx == 0) out += intDigits.isEmpty() ? QStringLiteral("0") : intDigits;
        } else {
          // Digits beyond the placeholders come out before the first one: 1234 in "0.00" writes
          // "123" here and "4" below. With more placeholders than digits pos starts negative and
          // the leading ones print nothing, as for 5 in "#,##0".
          if (intIdx == 0)
            for (int p = 0; p < L - N; ++p) emitInt(p);
          int pos = intIdx + (L - N);
          if (pos >= 0) emitInt(pos);
        }
        ++intIdx;
      } else {
        if (fracIdx < fracDigits.size()) out += fracDigits[fracIdx];
        ++fracIdx;
      }
    } else if (c == '.') {
      if (!afterPoint) {
        afterPoint = true;
        if (intIdx == 0 && !info.scientific)  // no integer placeholder: the integer digits go here
          for (int p = 0; p < L; ++p) emitInt(p);
        // Once the optional digits are trimmed away the separator goes too: 5 in "#.##" gives "5",
        // not "5,".
        if (!fracDigits.isEmpty()) out += fs.DecimalSeparator;
      }
    } else if (c == ',') {
      // thousands marker: nothing of its own
    } else if ((c == 'E' || c == 'e') && info.scientific && i + 1 < f.size() && (f[i + 1] == '+' || f[i + 1] == '-')) {
      bool plus = f[i + 1] == '+';
      // The zeros after the sign set the least width of the exponent: 5 gives "E+05" under "E+00"
      // and "E05" under "E-00", where a plus is not asked for. i ends on the last character used,
      // as the loop adds one.
      int j = i + 2, digits = 0;
      while (j < f.size() && f[j] == '0') {
        ++digits;
        ++j;
      }
      out += c;
      if (exponent < 0)
        out += '-';
      else if (plus)
        out += '+';
      QString e = QString::number(std::abs(exponent));
      if (e.size() < digits) e = QString(digits - e.size(), '0') + e;
      out += e;
      i = j - 1;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

namespace {
QString FormatFloatMade(const QString& format, double value);
}  // namespace

QString FormatFloat(const QString& format, double value) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  if (format.isEmpty()) return FloatToStr(value);
  // A grid or a listing formats the same values (a price, a rate, zero) again and again: the texts
  // last made are given again for the same value, format and separators.
  struct Made {
    quint64 bits = 0;
    QChar decimal, thousand;
    QString format, text;
  };
  // The entries belong to the thread, so no lock is needed, and they are overwritten in turn. A
  // null format marks one not yet filled.
  thread_local std::array<Made, 8> made;
  thread_local unsigned next = 0;
  // Comparing the bit pattern demands an exact match, so two values that merely round to the same
  // text get separate entries.
  quint64 bits;
  std::memcpy(&bits, &value, sizeof bits);
  const TFormatSettings& fs = FormatSettings();
  for (const Made& m : made)
    if (m.bits == bits && !m.format.isNull() && m.decimal == fs.DecimalSeparator && m.thousand == fs.ThousandSeparator &&
        (m.format.constData() == format.constData() ? m.format.size() == format.size() : m.format == format))
      return m.text;
  QString text = FormatFloatMade(format, value);
  // The copy kept in m.format shares its buffer with the caller's string, so a repeat call with
  // that string can be settled above by pointer and size without comparing the characters.
  Made& m = made[next++ % made.size()];
  m.bits = bits;
  m.decimal = fs.DecimalSeparator;
  m.thousand = fs.ThousandSeparator;
  m.format = format;
  m.text = text;
  return text;
}

namespace {
QString FormatFloatMade(const QString& format, double value) {
  const QStringList sections = SplitSections(format);
  const QString s1 = sections[0];
  const QString s2 = sections.size() > 1 ? sections[1] : QString();
  const QString s3 = sections.size() > 2 ? sections[2] : QString();
  const SectionInfo i1 = Analyse(s1);
  const double a = std::fabs(value);
  // Whether the value counts as zero is decided after rounding to the first section's decimals:
  // -0.001 under "0.00" prints "0,00" without a minus. In an exponent format nothing but an exact
  // zero counts, as small values still have digits to show.
  bool zero;
  if (i1.scientific) {
    zero = a == 0;
  } else {
    QString id, fd;
    DecimalRound(a, i1.fracCount, id, fd);
    zero = id.isEmpty();
    for (QChar c : fd)
      if (c != '0') zero = false;
  }
  if (zero) {
    if (!s3.isEmpty()) return FormatSection(s3, 0, Analyse(s3));
    return FormatSection(s1, 0, i1);
  }
  if (value < 0) {
    // The negative section gets the absolute value and must carry its own sign, as "-#,0.00" does;
    // when it is empty or absent, a minus is put before the first section's text.
    if (!s2.isEmpty()) return FormatSection(s2, a, Analyse(s2));
    return '-' + FormatSection(s1, a, i1);
  }
  return FormatSection(s1, a, i1);
}
}  // namespace

// ---- dates and times ----

namespace {

QString Pad(int v, int width) { return QString::number(v).rightJustified(width, '0'); }

// Writes dt by one format, calling itself for tokens that stand for a whole format of the
// settings. depth ends the nesting at 3, so a settings format that leads back to itself, such as a
// ShortDateFormat containing "c", still terminates.
void AppendDateTime(QString& out, const QString& f, TDateTime dt, int depth) {
  const TFormatSettings& fs = FormatSettings();
  int y, m, d, h, n, s, z;
  DecodeDate(dt, y, m, d);
  DecodeTime(dt, h, n, s, z);
  const QString lower = f.toLower();
  // Looked up before the walk, because the marker can follow the hour it changes: "hh:nn am/pm"
  // must already write 15 as 03 when the walk reaches "hh".
  const bool ampm = lower.contains(QLatin1String("am/pm")) || lower.contains(QLatin1String("a/p")) ||
                    lower.contains(QLatin1String("ampm"));
  QChar lastToken;
  int i = 0;
  while (i < f.size()) {
    QChar c = f[i];
    QChar u = c.toUpper();
    if (c == '\'' || c == '"') {
      int j = f.indexOf(c, i + 1);
      // A quote left open takes the rest of the format as literal text.
      if (j < 0) j = f.size();
      out += f.mid(i + 1, j - i - 1);
      i = j + 1;
      continue;
    }
    int run = 1;
    while (i + run < f.size() && f[i + run].toUpper() == u) ++run;
    switch (u.unicode()) {
      case 'C':
        if (depth < 3) {
          AppendDateTime(out, fs.ShortDateFormat, dt, depth + 1);
          if (TimeOf(dt) != 0) {
            out += ' ';
            AppendDateTime(out, fs.LongTimeFormat, dt, depth + 1);
          }
        }
        i += 1;
        run = 1;
        break;
      case 'D':
        if (run == 1)
          out += QString::number(d);
        else if (run == 2)
          out += Pad(d, 2);
        else if (run == 3)
          out += fs.ShortDayNames.value(DayOfWeek(dt) - 1);
        else if (run == 4)
          out += fs.LongDayNames.value(DayOfWeek(dt) - 1);
        else if (depth < 3)
          AppendDateTime(out, run == 5 ? fs.ShortDateFormat : fs.LongDateFormat, dt, depth + 1);
        // Six letters are the longest token; a longer run is cut there and the remainder is read
        // as a new token.
        if (run > 6) run = 6;
        i += run;
        break;
      case 'M':
        if (run > 4) run = 4;
        // After an hour token "m" and "mm" mean minutes, so "hh:mm" is a time while "dd/mm" holds
        // the month. "mmm" and "mmmm" stay month names.
        if (lastToken == 'H' && run <= 2)
          out += run == 1 ? QString::number(n) : Pad(n, 2);
        else if (run == 1)
          out += QString::number(m);
        else if (run == 2)
          out += Pad(m, 2);
        else if (run == 3)
          out += fs.ShortMonthNames.value(m - 1);
        else
          out += fs.LongMonthNames.value(m - 1);
        i += run;
        break;
      case 'Y':
        if (run <= 2)
          out += Pad(y % 100, 2);
        else
          out += Pad(y, 4);
        i += run;
        break;
      case 'H': {
        if (run > 2) run = 2;
        int hh = h;
        if (ampm) {
          hh = h % 12;
          // Midnight and noon both leave 0 here and are written as 12.
          if (hh == 0) hh = 12;
        }
        out += run == 1 ? QString::number(hh) : Pad(hh, 2);
        i += run;
        break;
      }
      case 'N':
        if (run > 2) run = 2;
        out += run == 1 ? QString::number(n) : Pad(n, 2);
        i += run;
        break;
      case 'S':
        if (run > 2) run = 2;
        out += run == 1 ? QString::number(s) : Pad(s, 2);
        i += run;
        break;
      case 'Z':
        if (run >= 3) {
          out += Pad(z, 3);
          run = 3;
        } else {
          out += QString::number(z);
          run = 1;
        }
        i += run;
        break;
      case 'T':
        if (depth < 3) AppendDateTime(out, run == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, dt, depth + 1);
        run = std::min(run, 2);
        i += run;
        break;
      case 'A': {
        QStringView rest = QStringView(f).mid(i);
        if (rest.startsWith(QLatin1String("am/pm"), Qt::CaseInsensitive)) {
          QString t = h < 12 ? QStringLiteral("am") : QStringLiteral("pm");
          // The first letter of the marker sets the case of the output: "AM/PM" gives PM, "am/pm"
          // gives pm.
          out += rest[0].isUpper() ? t.toUpper() : t;
          i += 5;
        } else if (rest.startsWith(QLatin1String("a/p"), Qt::CaseInsensitive)) {
          bool upper = rest[0].isUpper();
          out += h < 12 ? (upper ? 'A' : 'a') : (upper ? 'P' : 'p');
          i += 3;
        } else if (rest.startsWith(QLatin1String("ampm"), Qt::CaseInsensitive)) {
          out += h < 12 ? fs.TimeAMString : fs.TimePMString;
          i += 4;
        } else {
          out += c;
          i += 1;
        }
        run = 0;
        break;
      }
      case '/':
        out += fs.DateSeparator;
        i += 1;
        run = 0;
        break;
      case ':':
        out += fs.TimeSeparator;
        i += 1;
        run = 0;
        break;
      default:
        out += c;
        i += 1;
        run = 0;
        break;
    }
    // Separators, plain characters and the am/pm markers leave run at 0 and so keep the last
    // token, which lets the "mm" of "hh:mm" see the hour across the colon.
    if (u.isLetter() && run > 0) lastToken = u;
  }
}

bool ScanNumber(const QString& s, int& pos, int& value, int& digits) {
  value = 0;
  digits = 0;
  // Stopping at nine digits keeps value within an int; a tenth digit stays unread for the caller
  // to meet.
  while (pos < s.size() && s[pos].isDigit() && digits < 9) {
    value = value * 10 + (s[pos].unicode() - '0');
    ++digits;
    ++pos;
  }
  return digits > 0;
}

void SkipBlanks(const QString& s, int& pos) {
  while (pos < s.size() && s[pos].isSpace()) ++pos;
}

// The order of day, month and year in the short date format ("DMY" for dd/mm/yyyy).
QString DateOrder() {
  // Letters count at their first appearance, so "yyyy-mm-dd" gives "YMD". A format lacking one of
  // the three falls back to day, month, year, which leaves ScanDate three letters to index.
  QString order;
  for (QChar c : FormatSettings().ShortDateFormat) {
    QChar u = c.toUpper();
    if ((u == 'D' || u == 'M' || u == 'Y') && !order.contains(u)) order += u;
  }
  if (order.size() != 3) order = QStringLiteral("DMY");
  return order;
}

bool ScanDate(const QString& s, int& pos, TDateTime& out) {
  const QChar sep = FormatSettings().DateSeparator;
  int vals[3], digs[3], count = 0;
  SkipBlanks(s, pos);
  // Works on a copy of the position, so a failed scan leaves pos where it was, apart from the
  // leading blanks already skipped.
  int p = pos;
  while (count < 3) {
    if (!ScanNumber(s, p, vals[count], digs[count])) return false;
    ++count;
    // A separator commits to another number, so "10/05/" is refused while "10/05" passes with two
    // numbers.
    if (count < 3 && p < s.size() && s[p] == sep)
      ++p;
    else
      break;
  }
  if (count < 2) return false;
  const QString order = DateOrder();
  int y = 0, m = 0, d = 0, ydigits = 4;
  if (count == 3) {
    for (int k = 0; k < 3; ++k) {
      if (order[k] == 'D') d = vals[k];
      if (order[k] == 'M') m = vals[k];
      if (order[k] == 'Y') {
        y = vals[k];
        ydigits = digs[k];
      }
    }
  } else {
    // Two numbers: day and month in the format's order, the current year.
    QString dm = order;
    // Dropping the year leaves "DM" or "MD", which tells the two numbers apart. ydigits keeps its
    // 4, so the current year is not widened below.
    dm.remove('Y');
    d = dm[0] == 'D' ? vals[0] : vals[1];
    m = dm[0] == 'D' ? vals[1] : vals[0];
    int cy, cm, cd;
    DecodeDate(Date(), cy, cm, cd);
    y = cy;
  }
  if (ydigits <= 2) {
    int cy, cm, cd;
    DecodeDate(Date(), cy, cm, cd);
    int window = FormatSettings().TwoDigitYearCenturyWindow;
    int base = cy - window;
    // In 2024 with a window of 50 the base is 1974: 80 becomes 1980 and stays, while 30 becomes
    // 1930, lies below the base and moves to 2030. A window of 0 keeps the current century.
    y += base / 100 * 100;
    if (window > 0 && y < base) y += 100;
  }
  if (!TryEncodeDate(y, m, d, out)) return false;
  pos = p;
  return true;
}

bool ScanTime(const QString& s, int& pos, TDateTime& out) {
  const QChar sep = FormatSettings().TimeSeparator;
  SkipBlanks(s, pos);
  int p = pos, h, n = 0, sec = 0, ms = 0, dg;
  if (!ScanNumber(s, p, h, dg)) return false;
  if (p < s.size() && s[p] == sep) {
    ++p;
    if (!ScanNumber(s, p, n, dg)) return false;
    if (p < s.size() && s[p] == sep) {
      ++p;
      if (!ScanNumber(s, p, sec, dg)) return false;
      if (p < s.size() && (s[p] == '.' || s[p] == FormatSettings().DecimalSeparator)) {
        ++p;
        if (!ScanNumber(s, p, ms, dg)) return false;
        // The fraction is scaled to milliseconds by its digit count: ".5" gives 500, and ".1234"
        // is cut to 123.
        while (dg < 3) {
          ms *= 10;
          ++dg;
        }
        while (dg > 3) {
          ms /= 10;
          --dg;
        }
      }
    }
  } else {
    return false;  // a bare number is no time
  }
  // q looks beyond the blanks for an AM or PM; p follows if one is found, otherwise the blanks
  // stay for the caller.
  int q = p;
  SkipBlanks(s, q);
  QStringView rest = QStringView(s).mid(q);
  if (rest.startsWith(QLatin1String("AM"), Qt::CaseInsensitive) || rest.startsWith(QLatin1String("PM"), Qt::CaseInsensitive)) {
    bool pm = rest[0].toUpper() == 'P';
    if (h < 1 || h > 12) return false;
    // 12 counts as 0 before the half day is added: 12 AM is 0, 12 PM is 12 and 3 PM is 15.
    h = h % 12 + (pm ? 12 : 0);
    p = q + 2;
  }
  if (h > 23 || n > 59 || sec > 59 || ms > 999) return false;
  out = EncodeTime(h, n, sec, ms);
  pos = p;
  return true;
}

// pos comes by value, so looking past trailing blanks leaves the caller's position alone.
bool AtEnd(const QString& s, int pos) {
  SkipBlanks(s, pos);
  return pos == s.size();
}

}  // namespace

namespace {

void TwoDigits(char16_t* p, int v) {
  p[0] = static_cast<char16_t>('0' + v / 10);
  p[1] = static_cast<char16_t>('0' + v % 10);
}

// The short date, and for "c" the long time after it, under the library's own settings ("dd/mm/yyyy",
// "hh:nn:ss"), written as AppendDateTime writes them without reading the formats; false for any
// other format or settings.
bool AppendDefaultDateTime(QString& out, const QString& f, TDateTime dt) {
  const bool c = f.size() == 1 && (f[0] == QLatin1Char('c') || f[0] == QLatin1Char('C'));
  if (!c && f != QLatin1String("dd/mm/yyyy")) return false;
  const TFormatSettings& fs = FormatSettings();
  if (fs.ShortDateFormat != QLatin1String("dd/mm/yyyy") || fs.DateSeparator != QLatin1Char('/')) return false;
  const bool time = c && TimeOf(dt) != 0;
  // The time settings matter when a time will be written; a midnight value under "c" passes here
  // whatever they are.
  if (time && (fs.LongTimeFormat != QLatin1String("hh:nn:ss") || fs.TimeSeparator != QLatin1Char(':'))) return false;
  int y, m, d;
  DecodeDate(dt, y, m, d);
  // The year gets exactly four digits, so years outside that range go to the general path. The
  // refusals come before out is touched, so the caller can hand the same string to AppendDateTime.
  if (y < 1 || y > 9999) return false;
  // Ten characters of date, a blank and eight of time make 19.
  char16_t buf[19];
  TwoDigits(buf, d);
  buf[2] = '/';
  TwoDigits(buf + 3, m);
  buf[5] = '/';
  TwoDigits(buf + 6, y / 100);
  TwoDigits(buf + 8, y % 100);
  qsizetype len = 10;
  if (time) {
    int h, n, sec, z;
    DecodeTime(dt, h, n, sec, z);
    buf[10] = ' ';
    TwoDigits(buf + 11, h);
    buf[13] = ':';
    TwoDigits(buf + 14, n);
    buf[16] = ':';
    TwoDigits(buf + 17, sec);
    len = 19;
  }
  out.append(QStringView(buf, len));
  return true;
}

}  // namespace

QString FormatDateTime(const QString& format, TDateTime dt) {
  QString out;
  const QString& f = format.isEmpty() ? QStringLiteral("c") : format;
  if (!AppendDefaultDateTime(out, f, dt)) AppendDateTime(out, f, dt, 0);
  return out;
}

QString DateToStr(TDateTime dt) { return FormatDateTime(FormatSettings().ShortDateFormat, dt); }
QString TimeToStr(TDateTime dt) { return FormatDateTime(FormatSettings().LongTimeFormat, dt); }
QString DateTimeToStr(TDateTime dt) { return FormatDateTime(QStringLiteral("c"), dt); }

bool TryStrToDate(const QString& s, TDateTime& out) {
  int pos = 0;
  TDateTime d;
  // The text must be used up apart from trailing blanks; out is written after both checks and
  // keeps its old value on failure.
  if (!ScanDate(s, pos, d) || !AtEnd(s, pos)) return false;
  out = d;
  return true;
}

bool TryStrToDateTime(const QString& s, TDateTime& out) {
  int pos = 0;
  TDateTime d = 0, t = 0;
  if (ScanDate(s, pos, d)) {
    if (!AtEnd(s, pos)) {
      if (!ScanTime(s, pos, t) || !AtEnd(s, pos)) return false;
    }
    // Below zero the time is subtracted, so the integral part still names the day: day -1 at 06:00
    // is -1.25, whereas adding would give -0.75, whose integral part is 0.
    out = d >= 0 ? d + t : d - t;
    return true;
  }
  // A time alone is accepted too and lies on day 0. "10:30" fails as a date for want of a second
  // number and is read again from the start.
  pos = 0;
  if (ScanTime(s, pos, t) && AtEnd(s, pos)) {
    out = t;
    return true;
  }
  return false;
}

QString InvalidIntegerMessage(const QString& text) {
  return QStringLiteral("'%1' não é um número inteiro válido. Digite apenas algarismos.").arg(text);
}
QString InvalidFloatMessage(const QString& text) {
  return QStringLiteral("'%1' não é um número válido. Digite o valor com vírgula decimal, como 1.234,56.").arg(text);
}
QString InvalidDateMessage(const QString& text) {
  return QStringLiteral("'%1' não é uma data válida. Digite uma data existente, como dd/mm/aaaa.").arg(text);
}
QString InvalidDateTimeMessage(const QString& text) {
  return QStringLiteral("'%1' não é uma data e hora válida. Digite uma data existente, como dd/mm/aaaa hh:mm.").arg(text);
}

TDateTime StrToDate(const QString& s) {
  TDateTime r;
  if (!TryStrToDate(s, r)) throw EConvertError(InvalidDateMessage(s));
  return r;
}

TDateTime StrToDateTime(const QString& s) {
  TDateTime r;
  if (!TryStrToDateTime(s, r)) throw EConvertError(InvalidDateTimeMessage(s));
  return r;
}

// ---- numbers ----

QString FloatToStr(double v) {
  if (std::isnan(v)) return QStringLiteral("NAN");
  if (std::isinf(v)) return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  if (v == 0) return QStringLiteral("0");
  const QChar dec = FormatSettings().DecimalSeparator;
  QString digits;
  int e;
  SignificantDigits(std::fabs(v), digits, e);
  QString out = v < 0 ? QStringLiteral("-") : QString();
  // The plain form covers e from -5 to 14: 0,00001 is still written out, while 0.000001 becomes
  // "1E-6" and 1000000000000000 becomes "1E15".
  if (e >= 15 || e < -5) {
    out += digits[0];
    if (digits.size() > 1) out += dec + digits.mid(1);
    out += 'E' + QString::number(e);
  } else if (e >= 0) {
    QString ip = digits.left(e + 1);
    // 123400 arrives as "1234" with e 5, so two zeros complete the integer part.
    if (ip.size() < e + 1) ip += QString(e + 1 - ip.size(), '0');
    out += ip;
    QString fp = digits.mid(e + 1);
    if (!fp.isEmpty()) out += dec + fp;
  } else {
    out += '0';
    out += dec;
    // 0.0012 has digits "12" and e -3, so two zeros go between the separator and the digits.
    out += QString(-e - 1, '0') + digits;
  }
  return out;
}

bool TryStrToFloat(const QString& s, double& out) {
  const QChar dec = FormatSettings().DecimalSeparator;
  QString t = s.trimmed();
  QString c;
  int i = 0, n = t.size(), digits = 0;
  if (i < n && (t[i] == '+' || t[i] == '-')) c += t[i++];
  while (i < n && t[i].isDigit()) {
    c += t[i++];
    ++digits;
  }
  if (i < n && t[i] == dec) {
    c += '.';
    ++i;
    while (i < n && t[i].isDigit()) {
      c += t[i++];
      ++digits;
    }
  }
  // Digits on either side of the separator will do, so ",5" and "5," pass, while a lone sign or
  // separator fails.
  if (digits == 0) return false;
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    c += 'e';
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) c += t[i++];
    int ed = 0;
    while (i < n && t[i].isDigit()) {
      c += t[i++];
      ++ed;
    }
    if (ed == 0) return false;
  }
  if (i != n) return false;
  bool ok = false;
  double d = c.toDouble(&ok);
  // Well-formed text can still fail here by overflow, as 1E999 does; out then keeps its old value.
  if (!ok) return false;
  out = d;
  return true;
}

double StrToFloat(const QString& s) {
  double d;
  if (!TryStrToFloat(s, d)) throw EConvertError(InvalidFloatMessage(s));
  return d;
}

double StrToFloatDef(const QString& s, double def) {
  double d;
  return TryStrToFloat(s, d) ? d : def;
}

QString IntToStr(int64_t v) { return QString::number(v); }

bool TryStrToInt(const QString& s, int64_t& out) {
  QString t = s.trimmed();
  if (t.isEmpty()) return false;
  bool ok = false;
  qint64 v;
  bool neg = t.startsWith('-');
  // The sign comes off first, so it can stand before a hexadecimal prefix: "-$1F" gives -31.
  QString body = (t.startsWith('-') || t.startsWith('+')) ? t.mid(1) : t;
  if (body.startsWith('$'))
    v = body.mid(1).toLongLong(&ok, 16);
  else if (body.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    v = body.mid(2).toLongLong(&ok, 16);
  else {
    // toLongLong itself accepts leading blanks and a sign; checking the characters refuses "--5"
    // and "- 5", whose first sign was already taken off.
    for (QChar c : body)
      if (!c.isDigit()) return false;
    v = body.toLongLong(&ok, 10);
  }
  // Overflow, or a prefix with nothing after it, leaves ok false.
  if (!ok || body.isEmpty()) return false;
  out = neg ? -v : v;
  return true;
}

int64_t StrToInt(const QString& s) {
  int64_t v;
  if (!TryStrToInt(s, v)) throw EConvertError(InvalidIntegerMessage(s));
  return v;
}

int64_t StrToIntDef(const QString& s, int64_t def) {
  int64_t v;
  return TryStrToInt(s, v) ? v : def;
}

QString CurrToStr(double v) {
  QString ip, fp;
  // 2.50004 becomes "2.5000", is read back as 2.5 and written as "2,5". The sign is put back
  // afterwards, since DecimalRound takes non-negative values; -0.00001 rounds away and ends as
  // "0".
  DecimalRound(std::fabs(v), 4, ip, fp);
  double r = (ip.isEmpty() ? QStringLiteral("0") : ip).append('.').append(fp).toDouble();
  return FloatToStr(v < 0 ? -r : r);
}

}  // namespace rtl
