// Oracle's built-in functions on the embedded database, with Oracle's semantics (the empty text is
// NULL, numbers written with the session's decimal character, dates as day numbers).
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/db/adapter/decimal.h"
#include "platform/db/adapter/state.h"
#include "platform/db/adapter/stored_number.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"

namespace db::adapter {

namespace {

using Args = sqlite3_value**;

HandleState* stateOf(sqlite3_context* ctx) { return static_cast<HandleState*>(sqlite3_user_data(ctx)); }

bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }
bool isNumeric(sqlite3_value* v) {
  int t = sqlite3_value_type(v);
  return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// A NUMBER kept by its digits (stored_number.h).
bool storedOf(sqlite3_value* v, Decimal& out, int* digits = nullptr);

std::string textOf(sqlite3_value* v, const Nls& nls) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      return IntegerToText(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
      return NumberToText(sqlite3_value_double(v), nls);
    case SQLITE_NULL:
      return {};
    case SQLITE_BLOB: {
      Decimal d;
      if (storedOf(v, d)) return DecimalToText(d, nls);
      [[fallthrough]];
    }
    default: {
      const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
      return p ? std::string(p, static_cast<size_t>(sqlite3_value_bytes(v))) : std::string();
    }
  }
}

double numOf(sqlite3_value* v, const Nls& nls) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      return static_cast<double>(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
      return sqlite3_value_double(v);
    case SQLITE_BLOB: {
      Decimal k;
      if (storedOf(v, k)) return DecimalToDouble(k);
      [[fallthrough]];
    }
    default: {
      double d = 0;
      if (!TryParseNumber(textOf(v, nls), nls, d)) throw OraError{1722, "ORA-01722: invalid number"};
      return d;
    }
  }
}

// Inside one expression the steps of NUMBER arithmetic hand each other the whole decimal value
// (the __K...X variants), marked by a subtype, so that a chain keeps the server's 40 digits; the
// outermost step gives the nearest double.
constexpr unsigned kExactSubtype = 'D';
static_assert(std::is_trivially_destructible_v<Decimal> && std::is_standard_layout_v<Decimal>);

bool storedOf(sqlite3_value* v, Decimal& out, int* digits) {
  if (sqlite3_value_type(v) != SQLITE_BLOB || sqlite3_value_subtype(v) == kExactSubtype) return false;
  std::string_view text = StoredNumberDigits(sqlite3_value_blob(v), sqlite3_value_bytes(v));
  if (text.empty()) return false;
  out = Decimal(std::string(text));
  if (digits) {
    int n = 0;
    for (char c : text.substr(0, text.find('e')))
      if (c >= '0' && c <= '9' && (n || c != '0')) ++n;
    *digits = n;
  }
  return true;
}

// The value is the bytes of the decimal and one byte with the most significant digits it may have.
// A number kept by its digits is whole too.
bool exactOf(sqlite3_value* v, Decimal& out, int* digits = nullptr) {
  if (sqlite3_value_type(v) != SQLITE_BLOB) return false;
  if (sqlite3_value_subtype(v) != kExactSubtype || sqlite3_value_bytes(v) != static_cast<int>(sizeof(Decimal) + 1))
    return storedOf(v, out, digits);
  const auto* p = static_cast<const unsigned char*>(sqlite3_value_blob(v));
  std::memcpy(static_cast<void*>(&out), p, sizeof(Decimal));
  if (digits) *digits = p[sizeof(Decimal)];
  return true;
}

// A NUMBER argument as a decimal: a double by its shortest decimal form, text through TO_NUMBER.
Decimal decOf(sqlite3_value* v, const Nls& nls) {
  Decimal exact;
  if (exactOf(v, exact)) return exact;
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      return Decimal(static_cast<int64_t>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
      return DecimalOf(sqlite3_value_double(v));
    case SQLITE_BLOB:
      throw OraError{932, "ORA-00932: inconsistent datatypes: expected NUMBER got BLOB"};
    default: {
      Decimal d;
      if (!TryParseDecimal(textOf(v, nls), nls, d)) throw OraError{1722, "ORA-01722: invalid number"};
      return d;
    }
  }
}

// A value in the form it is kept in: a 64-bit integer, the double whose shortest form it is, else
// its digits (stored_number.h), so that every value has one form.
void resultStored(sqlite3_context* ctx, const Decimal& d, bool rounded = false) {
  if (d.backend().order() >= 126) throw OraError{1426, "ORA-01426: numeric overflow"};
  if (d != 0 && d.backend().order() < -130) return sqlite3_result_int64(ctx, 0);
  int64_t i;
  double x;
  switch (StoredKindOf(d, i, x)) {
    case StoredKind::Integer:
      return sqlite3_result_int64(ctx, i);
    case StoredKind::Double:
      return sqlite3_result_double(ctx, x);
    case StoredKind::Digits:
      break;
  }
  if (!rounded) {
    // no more than the server's digits (a sum of long values may have more)
    Decimal r = OracleDigits(d);
    if (r != d) return resultStored(ctx, r, true);
  }
  std::string b = StoredNumberBlob(StoredDigitsText(d));
  sqlite3_result_blob(ctx, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

// An integer or a double as a mantissa and a power of ten (ScaledOf); false when it is not finite.
bool scaledOf(sqlite3_value* v, int64_t& m, int& e) {
  if (sqlite3_value_type(v) == SQLITE_INTEGER) {
    m = sqlite3_value_int64(v);
    e = 0;
    return true;
  }
  return ScaledOf(sqlite3_value_double(v), m, e);
}

// A value worked out in machine integers, in the form it is kept in (StoredKindOf).
void resultKind(sqlite3_context* ctx, StoredKind kind, int64_t i, double d, const std::string& digits) {
  switch (kind) {
    case StoredKind::Integer:
      return sqlite3_result_int64(ctx, i);
    case StoredKind::Double:
      return sqlite3_result_double(ctx, d);
    case StoredKind::Digits: {
      const std::string b = StoredNumberBlob(digits);
      return sqlite3_result_blob(ctx, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    }
  }
}

// Oracle's NUMBER range: above 1E126 is an overflow, below 1E-130 is zero.
void resultDecimal(sqlite3_context* ctx, const Decimal& d) {
  int64_t i;
  if (DecimalToInt64(d, i)) {
    sqlite3_result_int64(ctx, i);
    return;
  }
  auto order = d.backend().order();  // the power of ten of the first digit
  if (order >= 126) throw OraError{1426, "ORA-01426: numeric overflow"};
  if (order < -130) {
    sqlite3_result_int64(ctx, 0);
    return;
  }
  // a value that no double's shortest form gives (a quotient's 40 digits, a whole part beyond 15
  // digits with its cents) goes on whole, as a column keeps it
  resultStored(ctx, d);
}

// The value for the next step of the same expression: whole numbers as integers, others whole.
void resultExact(sqlite3_context* ctx, const Decimal& d, int digits) {
  int64_t i;
  if (DecimalToInt64(d, i)) return sqlite3_result_int64(ctx, i);
  auto order = d.backend().order();
  if (order >= 126) throw OraError{1426, "ORA-01426: numeric overflow"};
  if (order < -130) return sqlite3_result_int64(ctx, 0);
  unsigned char bytes[sizeof(Decimal) + 1];
  std::memcpy(bytes, static_cast<const void*>(&d), sizeof(Decimal));
  bytes[sizeof(Decimal)] = static_cast<unsigned char>(std::min(digits, 255));
  sqlite3_result_blob(ctx, bytes, sizeof bytes, SQLITE_TRANSIENT);
  sqlite3_result_subtype(ctx, kExactSubtype);
}

// A text result, NULL when empty. Handed over with its terminating zero (as a length of -1) unless it
// holds a zero byte itself: the database then keeps it so, and whoever reads it as a text later is
// spared a copy made only to end it.
void resultText(sqlite3_context* ctx, const std::string& s) {
  if (s.empty())
    sqlite3_result_null(ctx);
  else if (std::memchr(s.data(), 0, s.size()) == nullptr)
    sqlite3_result_text(ctx, s.c_str(), -1, SQLITE_TRANSIENT);
  else
    sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// The bytes of a text value as they are: sqlite3_value_text would first copy a column's text only to
// end it with a zero byte.
std::string_view textBytes(sqlite3_value* v) {
  const char* p = static_cast<const char*>(sqlite3_value_blob(v));
  return p ? std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(v))) : std::string_view();
}

void resultNumber(sqlite3_context* ctx, double d) {
  if (std::isnan(d) || std::isinf(d)) {
    sqlite3_result_error(ctx, "ORA-01426: numeric overflow", -1);
    return;
  }
  if (d == std::floor(d) && std::fabs(d) < 9e15)
    sqlite3_result_int64(ctx, static_cast<int64_t>(d));
  else
    sqlite3_result_double(ctx, d);
}

QString qtext(sqlite3_value* v, const Nls& nls) { return QString::fromStdString(textOf(v, nls)); }
void resultQ(sqlite3_context* ctx, const QString& s) { resultText(ctx, s.toStdString()); }

template <typename F>
void guarded(sqlite3_context* ctx, F&& f) {
  try {
    f();
  } catch (const OraError& e) {
    sqlite3_result_error(ctx, e.message.c_str(), -1);
  } catch (const rtl::EDatabaseError& e) {
    stateOf(ctx)->setPending(e.message().toStdString(), e.oraCode());
    sqlite3_result_error(ctx, e.what(), -1);
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

#define FN(name) void name(sqlite3_context* ctx, int argc, Args argv)
#define BODY(...) guarded(ctx, [&] { __VA_ARGS__ })
#define NLS (stateOf(ctx)->nls)

FN(fnNvl) {
  (void)argc;
  sqlite3_result_value(ctx, isNull(argv[0]) ? argv[1] : argv[0]);
}
FN(fnNvl2) {
  (void)argc;
  sqlite3_result_value(ctx, isNull(argv[0]) ? argv[2] : argv[1]);
}

// Compares two values the way DECODE / GREATEST do: numerically when the reference is a number.
bool isStored(sqlite3_value* v) {
  return sqlite3_value_type(v) == SQLITE_BLOB &&
         !StoredNumberDigits(sqlite3_value_blob(v), sqlite3_value_bytes(v)).empty();
}

int compareAs(sqlite3_value* ref, sqlite3_value* a, sqlite3_value* b, const Nls& nls) {
  // two texts compared as texts (the usual DECODE of a code): by their bytes, as their copies compare
  if (sqlite3_value_type(a) == SQLITE_TEXT && sqlite3_value_type(b) == SQLITE_TEXT && !isNumeric(ref) && !isStored(ref)) {
    const char* pa = reinterpret_cast<const char*>(sqlite3_value_text(a));
    const char* pb = reinterpret_cast<const char*>(sqlite3_value_text(b));
    const std::string_view x = pa ? std::string_view(pa, static_cast<size_t>(sqlite3_value_bytes(a))) : std::string_view();
    const std::string_view y = pb ? std::string_view(pb, static_cast<size_t>(sqlite3_value_bytes(b))) : std::string_view();
    return x < y ? -1 : x > y ? 1 : 0;
  }
  if (isStored(a) || isStored(b) || isStored(ref)) {
    // a number kept by its digits compares by all of them, also with the text of a number
    auto read = [&nls](sqlite3_value* v, Decimal& d) {
      if (isNumeric(v) || isStored(v)) {
        d = decOf(v, nls);
        return true;
      }
      return TryParseDecimal(textOf(v, nls), nls, d);
    };
    Decimal x, y;
    if (read(a, x) && read(b, y)) return x < y ? -1 : x > y ? 1 : 0;
  }
  if (isNumeric(ref)) {
    double x = numOf(a, nls), y = numOf(b, nls);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  std::string x = textOf(a, nls), y = textOf(b, nls);
  return x < y ? -1 : x > y ? 1 : 0;
}

// DECODE's value has the type of its first result: a number chosen after a text result is text.
void decodeResult(sqlite3_context* ctx, sqlite3_value* first, sqlite3_value* chosen) {
  if (sqlite3_value_type(first) == SQLITE_TEXT && isNumeric(chosen))
    resultText(ctx, textOf(chosen, NLS));
  else
    sqlite3_result_value(ctx, chosen);
}

FN(fnDecode) {
  BODY({
    if (argc < 3) throw OraError{938, "ORA-00938: not enough arguments for function"};
    sqlite3_value* e = argv[0];
    int pairs = (argc - 1) / 2;
    for (int k = 0; k < pairs; ++k) {
      sqlite3_value* s = argv[1 + 2 * k];
      bool match;
      if (isNull(e) || isNull(s))
        match = isNull(e) && isNull(s);
      else
        match = compareAs(argv[1], e, s, NLS) == 0;
      if (match) return decodeResult(ctx, argv[2], argv[2 + 2 * k]);
    }
    if ((argc - 1) % 2 == 1)
      decodeResult(ctx, argv[2], argv[argc - 1]);
    else
      sqlite3_result_null(ctx);
  });
}

void greatestLeast(sqlite3_context* ctx, int argc, Args argv, bool greatest) {
  BODY({
    for (int k = 0; k < argc; ++k)
      if (isNull(argv[k])) {
        sqlite3_result_null(ctx);
        return;
      }
    int best = 0;
    for (int k = 1; k < argc; ++k) {
      int c = compareAs(argv[0], argv[k], argv[best], NLS);
      if (greatest ? c > 0 : c < 0) best = k;
    }
    if (isNumeric(argv[0]) && !isNumeric(argv[best]))
      resultNumber(ctx, numOf(argv[best], NLS));
    else
      sqlite3_result_value(ctx, argv[best]);
  });
}
FN(fnGreatest) { greatestLeast(ctx, argc, argv, true); }
FN(fnLeast) { greatestLeast(ctx, argc, argv, false); }

// TRUNC / ROUND: numbers, or dates when the second argument is a format text.
void truncRound(sqlite3_context* ctx, int argc, Args argv, bool round, bool forceDate, bool exact = false) {
  BODY({
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
      sqlite3_result_null(ctx);
      return;
    }
    bool dateFmt = forceDate || (argc > 1 && sqlite3_value_type(argv[1]) == SQLITE_TEXT);
    Decimal whole;
    if (exactOf(argv[0], whole)) {
      int d = argc > 1 ? static_cast<int>(numOf(argv[1], NLS)) : 0;
      Decimal r = round ? RoundDecimal(whole, d) : TruncDecimal(whole, d);
      return exact ? resultExact(ctx, r, 40) : resultDecimal(ctx, r);
    }
    double v = numOf(argv[0], NLS);
    if (dateFmt) {
      std::string f = argc > 1 ? textOf(argv[1], NLS) : std::string();
      double r = round ? RoundDate(v, f) : TruncDate(v, f);
      sqlite3_result_double(ctx, r);
      return;
    }
    int d = argc > 1 ? static_cast<int>(numOf(argv[1], NLS)) : 0;
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && d >= 0) return sqlite3_result_value(ctx, argv[0]);
    // an integer or a double rounded in machine integers
    int64_t m;
    int e;
    StoredKind kind;
    int64_t i;
    double dbl;
    std::string text;
    if (isNumeric(argv[0]) && scaledOf(argv[0], m, e) && RoundOf(m, e, d, !round, kind, i, dbl, text))
      return resultKind(ctx, kind, i, dbl, text);
    Decimal x = decOf(argv[0], NLS);
    resultDecimal(ctx, round ? RoundDecimal(x, d) : TruncDecimal(x, d));
    (void)exact;  // a rounded double needs no more digits than it has
  });
}
FN(fnTrunc) { truncRound(ctx, argc, argv, false, false); }
FN(fnRound) { truncRound(ctx, argc, argv, true, false); }
FN(fnTruncDate) { truncRound(ctx, argc, argv, false, true); }
FN(fnRoundDate) { truncRound(ctx, argc, argv, true, true); }
FN(fnTruncExact) { truncRound(ctx, argc, argv, false, false, true); }
FN(fnRoundExact) { truncRound(ctx, argc, argv, true, false, true); }

Nls nlsArg(sqlite3_context* ctx, int argc, Args argv, int idx) {
  if (argc > idx && !isNull(argv[idx])) return WithNlsParam(NLS, textOf(argv[idx], NLS));
  return NLS;
}

// The text of a value as textOf gives it, without a copy when it is a text.
std::string_view textView(sqlite3_value* v, const Nls& nls, std::string& copy) {
  if (sqlite3_value_type(v) == SQLITE_TEXT) return textBytes(v);
  copy = textOf(v, nls);
  return copy;
}

void toChar(sqlite3_context* ctx, int argc, Args argv, bool isDate) {
  BODY({
    if (isNull(argv[0])) {
      sqlite3_result_null(ctx);
      return;
    }
    Nls withParam;
    const bool param = argc > 2 && !isNull(argv[2]);
    if (param) withParam = WithNlsParam(NLS, textOf(argv[2], NLS));
    const Nls& nls = param ? withParam : NLS;
    std::string fmtCopy;
    std::string_view fmt;
    // the format is read once, and whether it is a date format asked once
    const bool fmtNull = argc > 1 && isNull(argv[1]);
    if (argc > 1 && !fmtNull) fmt = textView(argv[1], nls, fmtCopy);
    const bool dateFmt = !isDate && argc > 1 && !fmtNull && IsDateFormat(fmt);
    Decimal whole;
    if (!isDate && exactOf(argv[0], whole)) {
      if (argc < 2) return resultText(ctx, DecimalToText(whole, nls));
      if (fmtNull) return sqlite3_result_null(ctx);
      if (!dateFmt) return resultText(ctx, FormatDecimal(whole, fmt, nls));
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && !isDate) {
      if (argc < 2) {
        sqlite3_result_value(ctx, argv[0]);
        return;
      }
    }
    if (fmtNull) {
      sqlite3_result_null(ctx);
      return;
    }
    if (isDate || dateFmt) {
      double v = numOf(argv[0], nls);
      resultText(ctx, FormatDate(v, fmt, nls));
      return;
    }
    if (argc < 2) {
      resultText(ctx, textOf(argv[0], nls));
      return;
    }
    resultText(ctx, FormatNumber(numOf(argv[0], nls), fmt, nls));
  });
}
FN(fnToChar) { toChar(ctx, argc, argv, false); }
FN(fnToCharDate) { toChar(ctx, argc, argv, true); }

FN(fnToDate) {
  BODY({
    if (isNull(argv[0])) {
      sqlite3_result_null(ctx);
      return;
    }
    if (isNumeric(argv[0])) {
      sqlite3_result_value(ctx, argv[0]);
      return;
    }
    Nls nls = nlsArg(ctx, argc, argv, 2);
    std::string fmt = argc > 1 ? textOf(argv[1], nls) : std::string();
    sqlite3_result_double(ctx, ParseDate(textOf(argv[0], nls), fmt, nls));
  });
}

FN(fnToNumber) {
  BODY({
    if (isNull(argv[0])) {
      sqlite3_result_null(ctx);
      return;
    }
    if (isNumeric(argv[0]) || isStored(argv[0])) {
      sqlite3_result_value(ctx, argv[0]);
      return;
    }
    Decimal whole;
    if (exactOf(argv[0], whole)) return resultStored(ctx, whole);
    // every digit of the text (up to the server's 40), kept as the column would keep it
    Nls nls = nlsArg(ctx, argc, argv, 2);
    std::string fmt = argc > 1 ? textOf(argv[1], nls) : std::string();
    resultStored(ctx, ParseDecimal(textOf(argv[0], nls), fmt, nls));
  });
}

FN(fnAddMonths) {
  BODY({
    if (isNull(argv[0]) || isNull(argv[1])) {
      sqlite3_result_null(ctx);
      return;
    }
    sqlite3_result_double(ctx, AddMonths(numOf(argv[0], NLS), static_cast<int64_t>(numOf(argv[1], NLS))));
  });
}
FN(fnLastDay) {
  BODY({
    if (isNull(argv[0])) {
      sqlite3_result_null(ctx);
      return;
    }
    sqlite3_result_double(ctx, LastDay(numOf(argv[0], NLS)));
  });
}
FN(fnMonthsBetween) {
  BODY({
    if (isNull(argv[0]) || isNull(argv[1])) {
      sqlite3_result_null(ctx);
      return;
    }
    resultNumber(ctx, MonthsBetween(numOf(argv[0], NLS), numOf(argv[1], NLS)));
  });
}
FN(fnExtract) {
  BODY({
    if (isNull(argv[1])) {
      sqlite3_result_null(ctx);
      return;
    }
    resultNumber(ctx, ExtractField(numOf(argv[1], NLS), textOf(argv[0], NLS)));
  });
}

void pad(sqlite3_context* ctx, int argc, Args argv, bool left) {
  BODY({
    if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2]))) {
      sqlite3_result_null(ctx);
      return;
    }
    QString s = qtext(argv[0], NLS);
    long long n = static_cast<long long>(numOf(argv[1], NLS));
    QString p = argc > 2 ? qtext(argv[2], NLS) : QStringLiteral(" ");
    if (n <= 0 || p.isEmpty()) {
      sqlite3_result_null(ctx);
      return;
    }
    if (s.size() >= n) {
      resultQ(ctx, s.left(n));
      return;
    }
    QString fill;
    while (fill.size() < n - s.size()) fill += p;
    fill.truncate(n - s.size());
    resultQ(ctx, left ? fill + s : s + fill);
  });
}
FN(fnLpad) { pad(ctx, argc, argv, true); }
FN(fnRpad) { pad(ctx, argc, argv, false); }

QString trimSide(const QString& s, const QString& set, bool leading, bool trailing) {
  qsizetype b = 0, e = s.size();
  if (leading)
    while (b < e && set.contains(s[b])) ++b;
  if (trailing)
    while (e > b && set.contains(s[e - 1])) --e;
  return s.mid(b, e - b);
}

void trimFn(sqlite3_context* ctx, int argc, Args argv, bool leading, bool trailing) {
  BODY({
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
      sqlite3_result_null(ctx);
      return;
    }
    QString set = argc > 1 ? qtext(argv[1], NLS) : QStringLiteral(" ");
    resultQ(ctx, trimSide(qtext(argv[0], NLS), set, leading, trailing));
  });
}
FN(fnLtrim) { trimFn(ctx, argc, argv, true, false); }
FN(fnRtrim) { trimFn(ctx, argc, argv, false, true); }
FN(fnTrim) { trimFn(ctx, 1, argv, true, true); }
// __KTRIM(mode, char, text): TRIM([LEADING|TRAILING|BOTH] [char] FROM text)
FN(fnTrimFrom) {
  BODY({
    if (isNull(argv[2]) || isNull(argv[1])) {
      sqlite3_result_null(ctx);
      return;
    }
    std::string mode = textOf(argv[0], NLS);
    QString set = qtext(argv[1], NLS);
    if (set.size() != 1) throw OraError{30001, "ORA-30001: trim set should have only one character"};
    resultQ(ctx, trimSide(qtext(argv[2], NLS), set, mode != "TRAILING", mode != "LEADING"));
  });
}

FN(fnInstr) {
  BODY({
    for (int k = 0; k < argc; ++k)
      if (isNull(argv[k])) {
        sqlite3_result_null(ctx);
        return;
      }
    QString s = qtext(argv[0], NLS), sub = qtext(argv[1], NLS);
    long long pos = argc > 2 ? static_cast<long long>(numOf(argv[2], NLS)) : 1;
    long long occ = argc > 3 ? static_cast<long long>(numOf(argv[3], NLS)) : 1;
    if (pos == 0 || occ <= 0) {
      if (occ <= 0) throw OraError{1428, "ORA-01428: argument is out of range"};
      sqlite3_result_int(ctx, 0);
      return;
    }
    long long found = 0;
    if (pos > 0) {
      qsizetype from = pos - 1;
      for (long long k = 0; k < occ; ++k) {
        qsizetype i = s.indexOf(sub, from);
        if (i < 0) {
          found = 0;
          break;
        }
        found = i + 1;
        from = i + 1;
      }
    } else {
      qsizetype from = s.size() + pos;  // start position counted from the end
      for (long long k = 0; k < occ; ++k) {
        if (from < 0) {
          found = 0;
          break;
        }
        qsizetype i = s.lastIndexOf(sub, from);
        if (i < 0) {
          found = 0;
          break;
        }
        found = i + 1;
        from = i - 1;
      }
    }
    sqlite3_result_int64(ctx, found);
  });
}

// Whether a text has no byte above 127, read eight bytes at a time.
bool asciiOnly(std::string_view t) {
  size_t i = 0;
  for (; i + 8 <= t.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, t.data() + i, sizeof w);
    if (w & 0x8080808080808080ull) return false;
  }
  for (; i < t.size(); ++i)
    if (static_cast<unsigned char>(t[i]) >= 0x80) return false;
  return true;
}

// Whether a UTF-8 text has only characters of one or two bytes (the Latin letters and signs), each
// of them one character of its QString, and how many.
bool simpleUtf8(std::string_view t, qsizetype& count) {
  if (asciiOnly(t)) {
    count = static_cast<qsizetype>(t.size());
    return true;
  }
  qsizetype n = 0;
  for (size_t i = 0; i < t.size(); ++n) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    if (c < 0x80) {
      ++i;
    } else if (c >= 0xC2 && c <= 0xDF && i + 1 < t.size() && (static_cast<unsigned char>(t[i + 1]) & 0xC0) == 0x80) {
      i += 2;
    } else {
      return false;
    }
  }
  count = n;
  return true;
}

// The byte where character k of a text that simpleUtf8 took starts.
size_t simpleOffset(std::string_view t, qsizetype k, size_t from = 0) {
  size_t i = from;
  for (; k > 0 && i < t.size(); --k) i += static_cast<unsigned char>(t[i]) < 0x80 ? 1 : 2;
  return i;
}

FN(fnSubstr) {
  BODY({
    for (int k = 0; k < argc; ++k)
      if (isNull(argv[k])) {
        sqlite3_result_null(ctx);
        return;
      }
    // a text of Latin characters is cut by its bytes, without a QString of it
    std::string_view bytes;
    qsizetype chars = 0;
    bool simple = false;
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
      bytes = textBytes(argv[0]);
      simple = simpleUtf8(bytes, chars);
    }
    QString s;
    if (!simple) s = qtext(argv[0], NLS);
    long long pos = static_cast<long long>(std::trunc(numOf(argv[1], NLS)));
    long long n = simple ? chars : s.size();
    long long start;
    if (pos == 0)
      start = 0;
    else if (pos > 0)
      start = pos - 1;
    else
      start = n + pos;
    if (start < 0 || start >= n) {
      sqlite3_result_null(ctx);
      return;
    }
    long long len = n - start;
    if (argc > 2) {
      double l = std::trunc(numOf(argv[2], NLS));
      if (l < 1) {
        sqlite3_result_null(ctx);
        return;
      }
      len = std::min<long long>(len, static_cast<long long>(l));
    }
    if (simple) {
      const bool ascii = chars == static_cast<qsizetype>(bytes.size());
      const size_t from = ascii ? static_cast<size_t>(start) : simpleOffset(bytes, start);
      const size_t to = ascii ? from + static_cast<size_t>(len) : simpleOffset(bytes, len, from);
      thread_local std::string part;
      part.assign(bytes.data() + from, to - from);
      return resultText(ctx, part);
    }
    resultQ(ctx, s.mid(start, len));
  });
}

FN(fnUpper) {
  BODY({
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    resultText(ctx, UpperUtf8(textOf(argv[0], NLS)));
  });
}
FN(fnLower) {
  BODY({
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    resultText(ctx, LowerUtf8(textOf(argv[0], NLS)));
  });
}
FN(fnInitcap) {
  BODY({
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    QString s = qtext(argv[0], NLS).toLower();
    bool start = true;
    for (auto& ch : s) {
      if (ch.isLetterOrNumber()) {
        if (start) ch = ch.toUpper();
        start = false;
      } else {
        start = true;
      }
    }
    resultQ(ctx, s);
  });
}
FN(fnLength) {
  BODY({
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) return sqlite3_result_int(ctx, sqlite3_value_bytes(argv[0]));
    qsizetype n = qtext(argv[0], NLS).size();
    if (n == 0) return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, n);
  });
}
FN(fnReplace) {
  BODY({
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    QString s = qtext(argv[0], NLS);
    if (isNull(argv[1])) return resultQ(ctx, s);
    QString a = qtext(argv[1], NLS), b = argc > 2 ? qtext(argv[2], NLS) : QString();
    resultQ(ctx, s.replace(a, b));
  });
}
FN(fnTranslate) {
  BODY({
    for (int k = 0; k < 3; ++k)
      if (isNull(argv[k])) return sqlite3_result_null(ctx);
    QString s = qtext(argv[0], NLS), from = qtext(argv[1], NLS), to = qtext(argv[2], NLS), out;
    for (QChar c : s) {
      qsizetype i = from.indexOf(c);
      if (i < 0)
        out += c;
      else if (i < to.size())
        out += to[i];
    }
    resultQ(ctx, out);
  });
}
FN(fnChr) {
  BODY({
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    char32_t c = static_cast<char32_t>(numOf(argv[0], NLS));
    resultQ(ctx, QString::fromUcs4(&c, 1));
  });
}
FN(fnAscii) {
  BODY({
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    QString s = qtext(argv[0], NLS);
    if (s.isEmpty()) return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, s[0].unicode());
  });
}
// A quotient of two integers or doubles worked out in machine integers (QuotientOf); false when it
// is left to the decimal type.
bool quotient(sqlite3_context* ctx, sqlite3_value* x, sqlite3_value* y) {
  int64_t ma, mb;
  int ea, eb;
  if (!scaledOf(x, ma, ea) || !scaledOf(y, mb, eb)) return false;
  StoredKind kind;
  int64_t i;
  double d;
  std::string text;
  if (!QuotientOf(ma, ea, mb, eb, kind, i, d, text)) return false;
  resultKind(ctx, kind, i, d, text);
  return true;
}

// NUMBER arithmetic in decimal: __KADD, __KSUB, __KMUL, __KDIV. Whole operands that do not
// overflow stay in integers.
enum class Op { Add, Sub, Mul, Div };
void arith(sqlite3_context* ctx, Args argv, Op op, bool exact = false) {
  BODY({
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    if (op != Op::Div && sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
      int64_t a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[1]), r;
      bool over = op == Op::Add   ? __builtin_add_overflow(a, b, &r)
                  : op == Op::Sub ? __builtin_sub_overflow(a, b, &r)
                                  : __builtin_mul_overflow(a, b, &r);
      if (!over) return sqlite3_result_int64(ctx, r);
    }
    // a plain number over one (an amount in the national currency over its rate) is the number itself,
    // in the form its decimal gives back: a whole number as an integer, else the same double
    if (op == Op::Div && !exact) {
      const int ta = sqlite3_value_type(argv[0]), tb = sqlite3_value_type(argv[1]);
      const bool one = (tb == SQLITE_INTEGER && sqlite3_value_int64(argv[1]) == 1) ||
                       (tb == SQLITE_FLOAT && sqlite3_value_double(argv[1]) == 1.0);
      if (one && ta == SQLITE_INTEGER) return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
      if (one && ta == SQLITE_FLOAT) {
        const double x = sqlite3_value_double(argv[0]);
        if (std::isfinite(x) && std::trunc(x) == x && std::fabs(x) < 9.0e18)
          return sqlite3_result_int64(ctx, static_cast<int64_t>(x));
        if (std::isfinite(x) && std::fabs(x) < 1e15 && (x == 0 || std::fabs(x) > 1e-15)) return sqlite3_result_double(ctx, x);
      }
    }
    if (op == Op::Div && !exact && isNumeric(argv[0]) && isNumeric(argv[1]) && quotient(ctx, argv[0], argv[1])) return;
    Decimal a, b, r;
    // the most significant digits each operand may have: 17 read from a double, 19 from an integer
    int da = sqlite3_value_type(argv[0]) == SQLITE_INTEGER ? 19 : 17;
    int db = sqlite3_value_type(argv[1]) == SQLITE_INTEGER ? 19 : 17;
    if (!exactOf(argv[0], a, &da)) a = decOf(argv[0], NLS);
    if (!exactOf(argv[1], b, &db)) b = decOf(argv[1], NLS);
    switch (op) {
      case Op::Add:
        r = a + b;
        break;
      case Op::Sub:
        r = a - b;
        break;
      case Op::Mul:
        r = a * b;
        break;
      case Op::Div:
        if (b == 0) throw OraError{1476, "ORA-01476: divisor is equal to zero"};
        // a quotient by one (an amount in the national currency over its rate) is the dividend
        r = b == 1 ? a : a == 0 ? Decimal(0) : a / b;
        break;
    }
    // Rounded to the server's digits only when the result may have more: a quotient, a product of
    // long operands, a sum whose terms lie far apart.
    int digits = 99;
    if (op == Op::Mul) {
      digits = da + db;
    } else if (op != Op::Div) {
      if (a == 0 || b == 0) {
        digits = a == 0 ? db : da;
      } else {
        int oa = static_cast<int>(a.backend().order()), ob = static_cast<int>(b.backend().order());
        digits = std::max(oa, ob) + 1 - std::min(oa - da + 1, ob - db + 1) + 1;
      }
    }
    if (digits > 39) {
      r = OracleDigits(r);
      digits = 40;
    }
    if (exact)
      resultExact(ctx, r, digits);
    else
      resultDecimal(ctx, r);
  });
}
FN(fnAdd) { (void)argc; arith(ctx, argv, Op::Add); }
FN(fnSub) { (void)argc; arith(ctx, argv, Op::Sub); }
FN(fnMul) { (void)argc; arith(ctx, argv, Op::Mul); }
FN(fnDiv) { (void)argc; arith(ctx, argv, Op::Div); }
FN(fnAddExact) { (void)argc; arith(ctx, argv, Op::Add, true); }
FN(fnSubExact) { (void)argc; arith(ctx, argv, Op::Sub, true); }
FN(fnMulExact) { (void)argc; arith(ctx, argv, Op::Mul, true); }
FN(fnDivExact) { (void)argc; arith(ctx, argv, Op::Div, true); }
// __KNUMX('123...'): a numeric literal of the statement with all its digits
FN(fnNumberLiteral) {
  BODY({
    (void)argc;
    const char* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    Decimal d(text ? text : "0");
    int digits = 0;
    for (const char* p = text; p && *p && *p != 'e' && *p != 'E'; ++p)
      if (*p >= '0' && *p <= '9' && (digits || *p != '0')) ++digits;
    if (digits > 39) {
      d = OracleDigits(d);
      digits = 40;
    }
    resultExact(ctx, d, digits);
  });
}
// __KCMP(a, b): -1, 0 or 1 comparing two NUMBER values as decimals (whole values of a chain included)
FN(fnCompare) {
  BODY({
    (void)argc;
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    Decimal a = decOf(argv[0], NLS), b = decOf(argv[1], NLS);
    sqlite3_result_int(ctx, a < b ? -1 : a > b ? 1 : 0);
  });
}
void mod(sqlite3_context* ctx, Args argv, bool exact) {
  BODY({
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
      int64_t m = sqlite3_value_int64(argv[0]), n = sqlite3_value_int64(argv[1]);
      if (n == 0) return sqlite3_result_int64(ctx, m);
      if (n == -1) return sqlite3_result_int64(ctx, 0);
      return sqlite3_result_int64(ctx, m % n);  // the sign of m, as Oracle's MOD
    }
    Decimal m = decOf(argv[0], NLS), n = decOf(argv[1], NLS);
    Decimal r = n == 0 ? m : m - n * trunc(m / n);
    if (exact)
      resultExact(ctx, r, 40);
    else
      resultDecimal(ctx, r);
  });
}
FN(fnMod) { (void)argc; mod(ctx, argv, false); }
FN(fnModExact) { (void)argc; mod(ctx, argv, true); }
void math1(sqlite3_context* ctx, Args argv, double (*f)(double)) {
  BODY({
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    resultNumber(ctx, f(numOf(argv[0], NLS)));
  });
}
// FLOOR, CEIL and SIGN also take the whole value of a chain (FLOOR(1/3*3) is 0)
void wholeMath(sqlite3_context* ctx, Args argv, double (*f)(double), Decimal (*g)(const Decimal&)) {
  BODY({
    Decimal whole;
    if (exactOf(argv[0], whole)) return resultDecimal(ctx, g(whole));
    math1(ctx, argv, f);
  });
}
FN(fnFloor) {
  (void)argc;
  wholeMath(ctx, argv, [](double x) { return std::floor(x); }, [](const Decimal& d) { return Decimal(floor(d)); });
}
FN(fnCeil) {
  (void)argc;
  wholeMath(ctx, argv, [](double x) { return std::ceil(x); }, [](const Decimal& d) { return Decimal(ceil(d)); });
}
FN(fnSign) {
  (void)argc;
  wholeMath(ctx, argv, [](double x) { return x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0; },
            [](const Decimal& d) { return Decimal(d > 0 ? 1 : d < 0 ? -1 : 0); });
}
// SQRT of a negative number, LN and LOG of zero or less (and LOG to base 1), and a negative number
// to a fractional power have no value: Oracle's ORA-01428 naming the argument
[[noreturn]] void outOfRange(sqlite3_context* ctx, sqlite3_value* v) {
  throw OraError{1428, "ORA-01428: argument '" + textOf(v, NLS) + "' is out of range"};
}
FN(fnSqrt) {
  (void)argc;
  BODY({
    if (!isNull(argv[0]) && numOf(argv[0], NLS) < 0) outOfRange(ctx, argv[0]);
    math1(ctx, argv, [](double x) { return std::sqrt(x); });
  });
}
FN(fnLn) {
  (void)argc;
  BODY({
    if (!isNull(argv[0]) && numOf(argv[0], NLS) <= 0) outOfRange(ctx, argv[0]);
    math1(ctx, argv, [](double x) { return std::log(x); });
  });
}
FN(fnLog) {
  (void)argc;
  BODY({
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    const double b = numOf(argv[0], NLS), x = numOf(argv[1], NLS);
    if (b <= 0 || b == 1) outOfRange(ctx, argv[0]);
    if (x <= 0) outOfRange(ctx, argv[1]);
    resultNumber(ctx, std::log(x) / std::log(b));
  });
}
FN(fnPower) {
  BODY({
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    const double x = numOf(argv[0], NLS), y = numOf(argv[1], NLS);
    if (x < 0 && y != std::trunc(y)) outOfRange(ctx, argv[0]);
    resultNumber(ctx, std::pow(x, y));
  });
}

// a || b || ...: NULL counts as the empty text; numbers as Oracle writes them.
FN(fnConcat) {
  BODY({
    thread_local std::string out;  // its room kept from row to row
    out.clear();
    for (int k = 0; k < argc; ++k) {
      const int type = sqlite3_value_type(argv[k]);
      if (type == SQLITE_NULL) continue;
      if (type == SQLITE_TEXT) {
        out.append(textBytes(argv[k]));
        continue;
      }
      Decimal whole;
      out += exactOf(argv[k], whole) ? DecimalToText(whole, NLS) : textOf(argv[k], NLS);
    }
    resultText(ctx, out);
  });
}
// A date as text in the session's date format (implicit conversion).
FN(fnDateText) {
  BODY({
    (void)argc;
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    if (!isNumeric(argv[0])) return sqlite3_result_value(ctx, argv[0]);
    resultText(ctx, FormatDate(sqlite3_value_double(argv[0]), "", NLS));
  });
}

FN(fnSysdate) {
  (void)argc;
  (void)argv;
  HandleState* st = stateOf(ctx);
  double now = rtl::Now() + st->clockOffset;
  sqlite3_result_double(ctx, std::floor(now * 86400.0 + 0.5) / 86400.0);
}
FN(fnSystimestamp) {
  (void)argc;
  (void)argv;
  sqlite3_result_double(ctx, rtl::Now() + stateOf(ctx)->clockOffset);
}
FN(fnUser) {
  (void)argc;
  (void)argv;
  resultText(ctx, stateOf(ctx)->user);
}
FN(fnUid) {
  (void)argc;
  (void)argv;
  sqlite3_result_int64(ctx, stateOf(ctx)->uid);
}

// Sequences: __KNEXTVAL('KOLVA_FIN.SQ_X'[, site]), __KCURRVAL(...). A value is never handed out
// twice: NEXTVAL continues above the last value this connection handed out, whatever a rollback
// did to the sequence's row. A statement naming one sequence's NEXTVAL more than once numbers the
// references (sites): within one row of the statement they give one value.
FN(fnNextval) {
  BODY({
    HandleState* st = stateOf(ctx);
    std::string name = textOf(argv[0], st->nls);
    HandleState::RowValue* row = nullptr;
    uint64_t site = 0;
    if (argc > 1 && st->statementSerial != 0) {
      site = 1ull << (sqlite3_value_int(argv[1]) & 63);
      row = &st->rowValues[name];
      if (row->serial == st->statementSerial && !(row->sites & site)) {
        row->sites |= site;
        return sqlite3_result_int64(ctx, row->value);
      }
    }
    sqlite3* db = st->db;
    if (!st->seqNext) {
      if (sqlite3_prepare_v3(db,
                             "UPDATE \"__KOLVA_SEQUENCES\" SET VALUE = (CASE WHEN INCREMENT > 0 THEN "
                             "MAX(VALUE, COALESCE(?2, VALUE)) ELSE MIN(VALUE, COALESCE(?2, VALUE)) END) + INCREMENT "
                             "WHERE NAME = ?1 RETURNING VALUE",
                             -1, SQLITE_PREPARE_PERSISTENT, &st->seqNext, nullptr) != SQLITE_OK) {
        OraError env = EnvironmentError(sqlite3_extended_errcode(db), sqlite3_errmsg(db), "", st->lockTimeoutMs, st->sideFd);
        if (env.code) throw env;
        throw OraError{2289, "ORA-02289: sequence does not exist (" + name + ")"};
      }
    }
    sqlite3_stmt* s = st->seqNext;
    sqlite3_reset(s);
    sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    auto last = st->issued.find(name);
    if (last != st->issued.end())
      sqlite3_bind_int64(s, 2, last->second);
    else
      sqlite3_bind_null(s, 2);
    int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW) {
      std::string err = sqlite3_errmsg(db);
      int code = sqlite3_extended_errcode(db);
      sqlite3_reset(s);
      if (rc == SQLITE_DONE) throw OraError{2289, "ORA-02289: sequence does not exist (" + name + ")"};
      OraError env = EnvironmentError(code, err, "", st->lockTimeoutMs, st->sideFd);
      if (env.code) throw env;
      throw OraError{2289, "ORA-02289: sequence does not exist (" + name + "): " + err};
    }
    int64_t v = sqlite3_column_int64(s, 0);
    while (sqlite3_step(s) == SQLITE_ROW) {
    }
    sqlite3_reset(s);
    st->issued[name] = v;
    st->currval[name] = v;
    if (row) *row = {st->statementSerial, v, site};
    sqlite3_result_int64(ctx, v);
  });
}
FN(fnCurrval) {
  BODY({
    (void)argc;
    HandleState* st = stateOf(ctx);
    std::string name = textOf(argv[0], st->nls);
    auto it = st->currval.find(name);
    if (it == st->currval.end())
      throw OraError{8002, "ORA-08002: sequence " + name + ".CURRVAL is not yet defined in this session"};
    sqlite3_result_int64(ctx, it->second);
  });
}

// Store conversions of the column triggers: text in the session's formats into DATE and NUMBER
// columns, NUMBER(p,s) rounded to its scale and checked against its precision.
// With the column's path and an error number (a key kept as the row id) NULL is refused.
FN(fnNumFix) {
  BODY({
    int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL) {
      if (argc < 5) return sqlite3_result_null(ctx);
      const std::string path = reinterpret_cast<const char*>(sqlite3_value_text(argv[3]));
      if (sqlite3_value_int(argv[4]) == 1407) throw OraError{1407, "ORA-01407: cannot update (" + path + ") to NULL"};
      throw OraError{1400, "ORA-01400: cannot insert NULL into (" + path + ")"};
    }
    // the usual case: a number that already fits is stored as it came
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
      const int p = sqlite3_value_int(argv[1]), s = sqlite3_value_int(argv[2]);
      if (s < 0 || p <= 0 || FitsScale(sqlite3_value_double(argv[0]), s, p - s)) return sqlite3_result_value(ctx, argv[0]);
    }
    Decimal whole;
    const bool exact = type == SQLITE_BLOB && exactOf(argv[0], whole);
    if (type == SQLITE_BLOB && !exact) throw OraError{932, "ORA-00932: inconsistent datatypes"};
    int p = sqlite3_value_int(argv[1]), s = sqlite3_value_int(argv[2]);
    if (s < 0 || p <= 0) {
      if (type == SQLITE_TEXT || exact) return resultStored(ctx, exact ? whole : decOf(argv[0], NLS));
      return sqlite3_result_value(ctx, argv[0]);
    }
    // the usual case: a value that already fits is stored as it came
    if (type != SQLITE_TEXT && !exact && FitsScale(sqlite3_value_double(argv[0]), s, p - s))
      return sqlite3_result_value(ctx, argv[0]);
    Decimal v = RoundDecimal(exact ? whole : decOf(argv[0], NLS), s);
    if (p - s <= 126 && abs(v) >= Decimal("1e" + std::to_string(p - s)))
      throw OraError{1438, "ORA-01438: value larger than specified precision allowed for this column"};
    resultStored(ctx, v);
  });
}
// __KORDER(x): a key whose bytes sort as the numbers do, for ORDER BY of a column that may keep
// numbers by their digits (which the database itself sorts after every other number): the sign, the
// power of ten of the first digit and the digits, all turned over for a negative number (which
// ends in 0xFF, so that a longer one with the same first digits, larger in size, comes first).
FN(fnOrderKey) {
  BODY({
    (void)argc;
    int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL) return sqlite3_result_null(ctx);
    if (type == SQLITE_TEXT) return sqlite3_result_value(ctx, argv[0]);
    ShortestDigits d;
    Decimal whole;
    if (type == SQLITE_INTEGER) {
      d = DigitsOf(Decimal(static_cast<int64_t>(sqlite3_value_int64(argv[0]))));
    } else if (type == SQLITE_FLOAT) {
      d = ShortestOf(sqlite3_value_double(argv[0]));
    } else if (exactOf(argv[0], whole)) {
      d = DigitsOf(whole);
    } else {
      return sqlite3_result_value(ctx, argv[0]);
    }
    std::string key;
    if (d.digits == "0") {
      key.push_back('\x80');
    } else {
      const int order = d.exponent + static_cast<int>(d.digits.size()) - 1 + 0x4000;
      key.push_back(d.negative ? '\x40' : '\xC0');
      key.push_back(static_cast<char>((order >> 8) & 0xFF));
      key.push_back(static_cast<char>(order & 0xFF));
      key += d.digits;
      if (d.negative) {
        for (size_t k = 1; k < key.size(); ++k) key[k] = static_cast<char>(~static_cast<unsigned char>(key[k]));
        key.push_back('\xFF');
      }
    }
    sqlite3_result_blob(ctx, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  });
}
// __KSTORED(x): a NUMBER value in the form a column keeps it, the whole value of an expression
// included, for an equality with a column.
FN(fnStored) {
  BODY({
    (void)argc;
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    Decimal whole;
    if (exactOf(argv[0], whole)) return resultStored(ctx, whole);
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) return resultStored(ctx, decOf(argv[0], NLS));
    sqlite3_result_value(ctx, argv[0]);
  });
}
// __KSTORECHK(kinds, NEW.a, NEW.b, ...): whether any column of the row needs the store step, asked
// in one call for the WHEN of the column triggers. The kinds text has one element per value, split
// by ';': "N p s" NUMBER(p,s), "T" NUMBER, "D" DATE (text converts), "C n" CHAR(n) (pads),
// "L n" VARCHAR2(n) (longer is refused). It is read as the values are asked, without keeping
// anything: a trigger's function data lives only as long as one firing, so a parse kept with it
// would be made (and freed) again for every row.
struct StoreColumn {
  char kind;
  int a, b;
};

// The next element of a kinds text; false at its end.
bool nextStoreKind(const char*& p, StoreColumn& c) {
  if (!p || !*p) return false;
  c = StoreColumn{*p++, 0, 0};
  auto number = [&p] {
    int v = 0;
    bool neg = *p == '-';
    if (neg) ++p;
    while (*p >= '0' && *p <= '9') v = v * 10 + (*p++ - '0');
    return neg ? -v : v;
  };
  if (*p == ' ') ++p, c.a = number();
  if (*p == ' ') ++p, c.b = number();
  while (*p && *p != ';') ++p;
  if (*p == ';') ++p;
  return true;
}

int utf8Chars(sqlite3_value* v) {
  const unsigned char* p = sqlite3_value_text(v);
  int n = 0;
  for (; p && *p; ++p)
    if ((*p & 0xC0) != 0x80) ++n;
  return n;
}

bool needsStoreStep(const StoreColumn& c, sqlite3_value* v, bool checkLength) {
  int type = sqlite3_value_type(v);
  if (type == SQLITE_NULL) return false;
  switch (c.kind) {
    case 'D':
      return type == SQLITE_TEXT;
    case 'T':
      return type == SQLITE_TEXT || type == SQLITE_BLOB;
    case 'N': {
      if (type == SQLITE_TEXT || type == SQLITE_BLOB) return true;
      int digits = c.a - c.b;
      if (type == SQLITE_INTEGER) {
        if (digits > 18) return false;
        int64_t x = sqlite3_value_int64(v), limit = 1;
        for (int k = 0; k < digits; ++k) limit *= 10;
        return x >= limit || x <= -limit;
      }
      return !FitsScale(sqlite3_value_double(v), c.b, digits);
    }
    case 'C':
      return type == SQLITE_TEXT && (sqlite3_value_bytes(v) < c.a || utf8Chars(v) < c.a);
    case 'L':
      if (!checkLength) return false;
      if (type == SQLITE_BLOB) return sqlite3_value_bytes(v) > c.a;
      return sqlite3_value_bytes(v) > c.a && utf8Chars(v) > c.a;  // a character has at least one byte
  }
  return false;
}

FN(fnStoreCheck) {
  const char* kinds = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  bool checkLength = stateOf(ctx)->checkTextLength;
  StoreColumn c;
  for (int k = 1; k < argc && nextStoreKind(kinds, c); ++k)
    if (needsStoreStep(c, argv[k], checkLength)) return sqlite3_result_int(ctx, 1);
  sqlite3_result_int(ctx, 0);
}

// __KLENCHK('"S"."T"."C"', value, max): a text longer than its VARCHAR2/CHAR column (in characters).
FN(fnLenCheck) {
  BODY({
    (void)argc;
    if (isNull(argv[2]) || !stateOf(ctx)->checkTextLength) return sqlite3_result_null(ctx);
    int max = sqlite3_value_int(argv[2]);
    int actual = 0;
    if (sqlite3_value_type(argv[1]) == SQLITE_BLOB) {
      actual = sqlite3_value_bytes(argv[1]);
    } else {
      const unsigned char* p = sqlite3_value_text(argv[1]);
      for (; p && *p; ++p)
        if ((*p & 0xC0) != 0x80) ++actual;
    }
    if (actual > max) {
      const char* col = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
      throw OraError{12899, "ORA-12899: value too large for column " + std::string(col ? col : "") + " (actual: " +
                                std::to_string(actual) + ", maximum: " + std::to_string(max) + ")"};
    }
    sqlite3_result_null(ctx);
  });
}
// The store step of a text column inside a translated INSERT or UPDATE, around the value written:
// __KLENFIX(value, max, '"S"."T"."C"') for VARCHAR2(n) gives the value back or refuses a longer one
// with ORA-12899 naming the column; __KCHARFIX(value, n, '"S"."T"."C"') for CHAR(n) checks the same
// and pads a shorter text with blanks to n characters.
[[noreturn]] void refuseTooLong(sqlite3_value* path, int actual, int max) {
  const char* col = reinterpret_cast<const char*>(sqlite3_value_text(path));
  throw OraError{12899, "ORA-12899: value too large for column " + std::string(col ? col : "") + " (actual: " +
                            std::to_string(actual) + ", maximum: " + std::to_string(max) + ")"};
}

FN(fnLenFix) {
  BODY({
    (void)argc;
    int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL || !stateOf(ctx)->checkTextLength) return sqlite3_result_value(ctx, argv[0]);
    int max = sqlite3_value_int(argv[1]);
    int bytes = sqlite3_value_bytes(argv[0]);   // a number counts by its text, as the column keeps it
    if (bytes > max) {
      int actual = type == SQLITE_BLOB ? bytes : utf8Chars(argv[0]);   // a character has at least one byte
      if (actual > max) refuseTooLong(argv[2], actual, max);
    }
    sqlite3_result_value(ctx, argv[0]);
  });
}

FN(fnCharFix) {
  BODY({
    (void)argc;
    int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL) return sqlite3_result_null(ctx);
    if (type == SQLITE_BLOB) return sqlite3_result_value(ctx, argv[0]);
    int n = sqlite3_value_int(argv[1]);
    int chars = utf8Chars(argv[0]);
    if (chars > n && stateOf(ctx)->checkTextLength) refuseTooLong(argv[2], chars, n);
    if (chars >= n) {
      if (type == SQLITE_TEXT) return sqlite3_result_value(ctx, argv[0]);
      const unsigned char* t = sqlite3_value_text(argv[0]);
      return sqlite3_result_text(ctx, reinterpret_cast<const char*>(t), sqlite3_value_bytes(argv[0]), SQLITE_TRANSIENT);
    }
    std::string padded(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0]));
    padded.append(static_cast<size_t>(n - chars), ' ');
    sqlite3_result_text(ctx, padded.data(), static_cast<int>(padded.size()), SQLITE_TRANSIENT);
  });
}

// __KCASTLEN(text, n, padded): CAST to VARCHAR2(n) / CHAR(n): a longer text is ORA-25137, a CHAR is
// padded with blanks to n.
FN(fnCastLen) {
  BODY({
    (void)argc;
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    const int n = sqlite3_value_int(argv[1]);
    const int chars = utf8Chars(argv[0]);
    if (chars > n) throw OraError{25137, "ORA-25137: Data value out of range"};
    std::string t(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0]));
    if (sqlite3_value_int(argv[2]) && chars < n) t.append(static_cast<size_t>(n - chars), ' ');
    sqlite3_result_text(ctx, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
  });
}

FN(fnDateFix) {
  BODY({
    (void)argc;
    if (isNull(argv[0]) || isNumeric(argv[0])) return sqlite3_result_value(ctx, argv[0]);
    std::string t = textOf(argv[0], NLS);
    double d;
    // the session's date format, optionally followed by a time
    try {
      d = ParseDate(t, NLS.dateFormat, NLS);
    } catch (const OraError&) {
      d = ParseDate(t, NLS.dateFormat + " HH24:MI:SS", NLS);
    }
    sqlite3_result_double(ctx, d);
  });
}

// __KDAYS(x): a number of days added to or taken from a date. Dates are day numbers that the
// embedded database adds natively, so a NUMBER kept whole (a quotient's 40 digits, as in 1/24) is
// handed over as its double: the database itself would read such a value as 0.
FN(fnDays) {
  BODY({
    (void)argc;
    if (isNull(argv[0]) || isNumeric(argv[0])) return sqlite3_result_value(ctx, argv[0]);
    sqlite3_result_double(ctx, DecimalToDouble(decOf(argv[0], NLS)));
  });
}

// __KSINGLE(x[, distinct]): the value of a scalar subquery; two rows are ORA-01427.
struct SingleAgg {
  int count;
  sqlite3_value* value;
};
void singleStep(sqlite3_context* ctx, int argc, Args argv) {
  auto* a = static_cast<SingleAgg*>(sqlite3_aggregate_context(ctx, sizeof(SingleAgg)));
  if (!a) return;
  bool distinct = argc > 1 && sqlite3_value_int(argv[1]) != 0;
  if (a->count == 0) {
    a->value = sqlite3_value_dup(argv[0]);
    a->count = 1;
    return;
  }
  if (distinct) {
    bool same = (isNull(a->value) && isNull(argv[0])) ||
                (!isNull(a->value) && !isNull(argv[0]) && textOf(a->value, NLS) == textOf(argv[0], NLS) &&
                 sqlite3_value_type(a->value) == sqlite3_value_type(argv[0]));
    if (same) return;
  }
  a->count = 2;
  sqlite3_result_error(ctx, "ORA-01427: single-row subquery returns more than one row", -1);
}
void singleFinal(sqlite3_context* ctx) {
  auto* a = static_cast<SingleAgg*>(sqlite3_aggregate_context(ctx, 0));
  if (!a || a->count == 0) {
    sqlite3_result_null(ctx);
    return;
  }
  if (a->count > 1)
    sqlite3_result_error(ctx, "ORA-01427: single-row subquery returns more than one row", -1);
  else
    sqlite3_result_value(ctx, a->value);
  sqlite3_value_free(a->value);
}

// SUM and AVG in decimal, also as analytic functions (SUM(...) OVER (...)). Whole values are added
// in an integer, and values of at most two decimals (the money columns) in an integer of hundredths,
// until it would overflow or another value comes; then the sum goes on in decimal.
struct DecimalSum {
  int64_t count;
  int64_t whole;  // the sum while every value is whole
  int64_t cents;  // the sum in hundredths, once a value with decimals came (inCents)
  bool inCents;
  bool exact;  // the sum is in `dec`
  bool ready;
  alignas(Decimal) unsigned char dec[sizeof(Decimal)];
  Decimal& sum() { return *reinterpret_cast<Decimal*>(dec); }
};

DecimalSum* sumOf(sqlite3_context* ctx, bool create) {
  auto* a = static_cast<DecimalSum*>(sqlite3_aggregate_context(ctx, create ? sizeof(DecimalSum) : 0));
  if (a && !a->ready) {
    new (a->dec) Decimal(0);
    a->ready = true;
  }
  return a;
}

// The hundredths of a double whose shortest decimal form has at most two decimals (r / 100 gives
// back the double only when the decimal r / 100 rounds to it, and below 1E15 hundredths no other
// decimal of as few digits does), so that they add up exactly as its decimal form does.
bool centsOf(double d, int64_t& out) {
  if (!(std::fabs(d) < 1e13)) return false;
  const double r = std::nearbyint(d * 100);
  if (r / 100 != d) return false;
  out = static_cast<int64_t>(r);
  return true;
}

// The sum so far as a decimal.
Decimal sumSoFar(DecimalSum* a) {
  if (a->exact) return a->sum();
  return a->inCents ? Decimal(a->cents) / 100 : Decimal(a->whole);
}

// Adds (sign 1) or takes away (-1) a whole number or a number of hundredths in the integers; false
// when it would overflow, leaving the sum as it was.
bool sumAddInteger(DecimalSum* a, int64_t v, bool isCents, int sign) {
  int64_t r;
  if (!a->inCents && !isCents) {
    if (sign > 0 ? __builtin_add_overflow(a->whole, v, &r) : __builtin_sub_overflow(a->whole, v, &r)) return false;
    a->whole = r;
    return true;
  }
  if (!isCents && __builtin_mul_overflow(v, int64_t(100), &v)) return false;
  int64_t cents = a->cents;
  if (!a->inCents && __builtin_mul_overflow(a->whole, int64_t(100), &cents)) return false;
  if (sign > 0 ? __builtin_add_overflow(cents, v, &r) : __builtin_sub_overflow(cents, v, &r)) return false;
  a->cents = r;
  a->inCents = true;
  return true;
}

void sumAdd(sqlite3_context* ctx, Args argv, int sign) {
  BODY({
    if (isNull(argv[0])) return;
    DecimalSum* a = sumOf(ctx, true);
    if (!a) return sqlite3_result_error_nomem(ctx);
    if (!a->exact) {
      const int type = sqlite3_value_type(argv[0]);
      int64_t v;
      if (type == SQLITE_INTEGER && sumAddInteger(a, sqlite3_value_int64(argv[0]), false, sign)) {
        a->count += sign;
        return;
      }
      if (type == SQLITE_FLOAT && centsOf(sqlite3_value_double(argv[0]), v) && sumAddInteger(a, v, true, sign)) {
        a->count += sign;
        return;
      }
    }
    Decimal v = decOf(argv[0], NLS);
    if (!a->exact) {
      a->sum() = sumSoFar(a);
      a->exact = true;
    }
    if (sign > 0)
      a->sum() += v;
    else
      a->sum() -= v;
    a->count += sign;
  });
}
void sumStep(sqlite3_context* ctx, int, Args argv) { sumAdd(ctx, argv, 1); }
void sumInverse(sqlite3_context* ctx, int, Args argv) { sumAdd(ctx, argv, -1); }

void sumResult(sqlite3_context* ctx, bool average, bool last) {
  DecimalSum* a = sumOf(ctx, false);
  BODY({
    if (!a || a->count == 0)
      sqlite3_result_null(ctx);
    else if (!average && !a->exact && !a->inCents)
      sqlite3_result_int64(ctx, a->whole);
    else if (!average && !a->exact && a->cents % 100 == 0)
      sqlite3_result_int64(ctx, a->cents / 100);
    else if (!average && !a->exact && std::llabs(a->cents) < 1000000000000000LL)
      sqlite3_result_double(ctx, static_cast<double>(a->cents) / 100);  // the double nearest the sum
    else {
      Decimal total = sumSoFar(a);
      if (average)
        resultDecimal(ctx, OracleDigits(total / Decimal(a->count)));
      else
        resultStored(ctx, total);  // a sum keeps its cents however large it grows
    }
  });
  if (a && last) a->sum().~Decimal();
}
void sumValue(sqlite3_context* ctx) { sumResult(ctx, false, false); }
void sumFinal(sqlite3_context* ctx) { sumResult(ctx, false, true); }
void avgValue(sqlite3_context* ctx) { sumResult(ctx, true, false); }
void avgFinal(sqlite3_context* ctx) { sumResult(ctx, true, true); }

// __KMINN(x) / __KMAXN(x): MIN and MAX of a NUMBER that may be kept by its digits (which the
// database's own MIN and MAX put after every other number): compared by value.
struct Extreme {
  sqlite3_value* best;
};
bool below(sqlite3_context* ctx, sqlite3_value* a, sqlite3_value* b) {
  const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
  if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) return sqlite3_value_int64(a) < sqlite3_value_int64(b);
  if (ta == SQLITE_FLOAT && tb == SQLITE_FLOAT) return sqlite3_value_double(a) < sqlite3_value_double(b);
  return decOf(a, NLS) < decOf(b, NLS);
}
void extremeStep(sqlite3_context* ctx, Args argv, bool max) {
  BODY({
    if (isNull(argv[0])) return;
    auto* a = static_cast<Extreme*>(sqlite3_aggregate_context(ctx, sizeof(Extreme)));
    if (!a) return sqlite3_result_error_nomem(ctx);
    if (a->best && !(max ? below(ctx, a->best, argv[0]) : below(ctx, argv[0], a->best))) return;
    sqlite3_value* v = sqlite3_value_dup(argv[0]);
    if (!v) return sqlite3_result_error_nomem(ctx);
    sqlite3_value_free(a->best);
    a->best = v;
  });
}
void minStep(sqlite3_context* ctx, int, Args argv) { extremeStep(ctx, argv, false); }
void maxStep(sqlite3_context* ctx, int, Args argv) { extremeStep(ctx, argv, true); }
void extremeFinal(sqlite3_context* ctx) {
  auto* a = static_cast<Extreme*>(sqlite3_aggregate_context(ctx, 0));
  if (!a || !a->best) return sqlite3_result_null(ctx);
  sqlite3_result_value(ctx, a->best);
  sqlite3_value_free(a->best);
  a->best = nullptr;
}

FN(fnState) {
  (void)argc;
  (void)argv;
  sqlite3_result_int64(ctx, reinterpret_cast<intptr_t>(sqlite3_user_data(ctx)));
}

}  // namespace

// ---- NEXT_DAY, the byte functions, BITAND, NANVL, REMAINDER, MEDIAN and the REGEXP_ family ----

void arity(int argc, int least, int most) {
  if (argc < least) throw OraError{938, "ORA-00938: not enough arguments for function"};
  if (argc > most) throw OraError{939, "ORA-00939: too many arguments for function"};
}

bool anyNull(int argc, Args argv) {
  for (int k = 0; k < argc; ++k)
    if (isNull(argv[k])) return true;
  return false;
}

FN(fnNextDay) {
  (void)argc;
  BODY({
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    sqlite3_result_double(ctx, NextDay(numOf(argv[0], NLS), textOf(argv[1], NLS), NLS));
  });
}

FN(fnLengthb) {
  (void)argc;
  BODY({
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    const std::string t = sqlite3_value_type(argv[0]) == SQLITE_BLOB && !isStored(argv[0])
                              ? std::string(static_cast<size_t>(sqlite3_value_bytes(argv[0])), ' ')
                              : textOf(argv[0], NLS);
    if (t.empty()) return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, static_cast<int64_t>(t.size()));
  });
}

// SUBSTRB: SUBSTR counted in the bytes of the text (UTF-8); a character cut at either end of the
// part is written as one blank per byte of it taken, as the server writes it.
FN(fnSubstrb) {
  BODY({
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    const std::string t = textOf(argv[0], NLS);
    const long long n = static_cast<long long>(t.size());
    const long long pos = static_cast<long long>(std::trunc(numOf(argv[1], NLS)));
    long long start = pos == 0 ? 0 : pos > 0 ? pos - 1 : n + pos;
    if (start < 0 || start >= n) return sqlite3_result_null(ctx);
    long long len = n - start;
    if (argc > 2) {
      const double l = std::trunc(numOf(argv[2], NLS));
      if (l < 1) return sqlite3_result_null(ctx);
      len = std::min<long long>(len, static_cast<long long>(l));
    }
    std::string part = t.substr(static_cast<size_t>(start), static_cast<size_t>(len));
    auto cont = [](unsigned char c) { return (c & 0xC0) == 0x80; };
    for (size_t k = 0; k < part.size() && cont(static_cast<unsigned char>(part[k])); ++k) part[k] = ' ';
    // a last character whose bytes do not all lie in the part
    size_t lead = part.size();
    while (lead > 0 && cont(static_cast<unsigned char>(part[lead - 1]))) --lead;
    if (lead > 0) {
      const unsigned char c = static_cast<unsigned char>(part[lead - 1]);
      const size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      if (part.size() - (lead - 1) < need)
        for (size_t k = lead - 1; k < part.size(); ++k) part[k] = ' ';
    }
    resultText(ctx, part);
  });
}

FN(fnBitand) {
  (void)argc;
  BODY({
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    const double a = std::trunc(numOf(argv[0], NLS)), b = std::trunc(numOf(argv[1], NLS));
    if (std::fabs(a) > 9.2e18 || std::fabs(b) > 9.2e18) throw OraError{1426, "ORA-01426: numeric overflow"};
    sqlite3_result_int64(ctx, static_cast<int64_t>(a) & static_cast<int64_t>(b));
  });
}

// NANVL: a NUMBER is never "not a number", so the first argument comes back as it is.
FN(fnNanvl) {
  (void)argc;
  BODY({
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_FLOAT && std::isnan(sqlite3_value_double(argv[0])))
      return sqlite3_result_value(ctx, argv[1]);
    sqlite3_result_value(ctx, argv[0]);
  });
}

// REMAINDER(n2, n1): n2 - n1 * N, N the whole number nearest n2 / n1 (the even one at a half).
FN(fnRemainder) {
  (void)argc;
  BODY({
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    const Decimal a = decOf(argv[0], NLS), b = decOf(argv[1], NLS);
    if (b == 0) throw OraError{1476, "ORA-01476: divisor is equal to zero"};
    const Decimal q = a / b;
    Decimal n = floor(q);
    const Decimal frac = q - n;
    if (frac > Decimal(0.5) || (frac == Decimal(0.5) && fmod(n, Decimal(2)) != 0)) n += 1;
    resultDecimal(ctx, a - b * n);
  });
}

// MEDIAN: the middle value of the group (of the two middle ones, their mean); NULLs left out.
struct MedianAgg {
  std::vector<Decimal>* values;
};
void medianStep(sqlite3_context* ctx, int, Args argv) {
  BODY({
    if (isNull(argv[0])) return;
    auto* a = static_cast<MedianAgg*>(sqlite3_aggregate_context(ctx, sizeof(MedianAgg)));
    if (!a) throw OraError{4030, "ORA-04030: out of process memory"};
    if (!a->values) a->values = new std::vector<Decimal>();
    a->values->push_back(decOf(argv[0], NLS));
  });
}
void medianFinal(sqlite3_context* ctx) {
  auto* a = static_cast<MedianAgg*>(sqlite3_aggregate_context(ctx, 0));
  if (!a || !a->values || a->values->empty()) {
    if (a) delete a->values;
    return sqlite3_result_null(ctx);
  }
  std::unique_ptr<std::vector<Decimal>> v(a->values);
  a->values = nullptr;
  std::sort(v->begin(), v->end());
  const size_t n = v->size();
  resultDecimal(ctx, n % 2 ? (*v)[n / 2] : OracleDigits(((*v)[n / 2 - 1] + (*v)[n / 2]) / 2));
}

// The REGEXP_ functions. Oracle's patterns are POSIX extended expressions with Perl's \d \w \s;
// the match parameter takes i, c, n, m and x.
QRegularExpression oracleRegex(const QString& pattern, sqlite3_value* matchParam, const Nls& nls) {
  QRegularExpression::PatternOptions o = QRegularExpression::UseUnicodePropertiesOption;
  if (matchParam && !isNull(matchParam)) {
    for (QChar c : QString::fromStdString(textOf(matchParam, nls))) {
      switch (c.unicode()) {
        case 'i': o |= QRegularExpression::CaseInsensitiveOption; break;
        case 'c': o &= ~QRegularExpression::CaseInsensitiveOption; break;
        case 'n': o |= QRegularExpression::DotMatchesEverythingOption; break;
        case 'm': o |= QRegularExpression::MultilineOption; break;
        case 'x': o |= QRegularExpression::ExtendedPatternSyntaxOption; break;
        default: throw OraError{1760, "ORA-01760: illegal argument for function"};
      }
    }
  }
  QRegularExpression re(pattern, o);
  if (!re.isValid()) throw OraError{12726, "ORA-12726: unmatched bracket in regular expression"};
  return re;
}

long long wholeArg(int argc, Args argv, int k, long long otherwise, const Nls& nls) {
  return argc > k && !isNull(argv[k]) ? static_cast<long long>(std::trunc(numOf(argv[k], nls))) : otherwise;
}

// The occ-th match of the pattern from character pos (from 1); no match gives an invalid one.
QRegularExpressionMatch nthMatch(const QRegularExpression& re, const QString& s, long long pos, long long occ) {
  if (pos < 1) throw OraError{1428, "ORA-01428: argument '" + std::to_string(pos) + "' is out of range"};
  if (occ < 1) throw OraError{1428, "ORA-01428: argument '" + std::to_string(occ) + "' is out of range"};
  qsizetype from = static_cast<qsizetype>(pos - 1);
  QRegularExpressionMatch m;
  for (long long k = 0; k < occ; ++k) {
    if (from > s.size()) return QRegularExpressionMatch();
    m = re.match(s, from);
    if (!m.hasMatch()) return m;
    from = m.capturedEnd() > m.capturedStart() ? m.capturedEnd() : m.capturedEnd() + 1;
  }
  return m;
}

FN(fnRegexpLike) {
  BODY({
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    const QRegularExpression re = oracleRegex(qtext(argv[1], NLS), argc > 2 ? argv[2] : nullptr, NLS);
    sqlite3_result_int(ctx, re.match(qtext(argv[0], NLS)).hasMatch() ? 1 : 0);
  });
}

// REGEXP_SUBSTR(s, pattern[, pos[, occurrence[, match[, subexpression]]]])
FN(fnRegexpSubstr) {
  BODY({
    arity(argc, 2, 6);
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    const QRegularExpression re = oracleRegex(qtext(argv[1], NLS), argc > 4 ? argv[4] : nullptr, NLS);
    const QString s = qtext(argv[0], NLS);
    const auto m = nthMatch(re, s, wholeArg(argc, argv, 2, 1, NLS), wholeArg(argc, argv, 3, 1, NLS));
    const long long sub = wholeArg(argc, argv, 5, 0, NLS);
    if (!m.hasMatch() || sub < 0 || sub > re.captureCount()) return sqlite3_result_null(ctx);
    const QString r = m.captured(static_cast<int>(sub));
    if (r.isEmpty()) return sqlite3_result_null(ctx);
    resultQ(ctx, r);
  });
}

// REGEXP_INSTR(s, pattern[, pos[, occurrence[, return_option[, match[, subexpression]]]]])
FN(fnRegexpInstr) {
  BODY({
    arity(argc, 2, 7);
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    const QRegularExpression re = oracleRegex(qtext(argv[1], NLS), argc > 5 ? argv[5] : nullptr, NLS);
    const QString s = qtext(argv[0], NLS);
    const auto m = nthMatch(re, s, wholeArg(argc, argv, 2, 1, NLS), wholeArg(argc, argv, 3, 1, NLS));
    const long long after = wholeArg(argc, argv, 4, 0, NLS);
    const long long sub = wholeArg(argc, argv, 6, 0, NLS);
    if (after != 0 && after != 1) throw OraError{1428, "ORA-01428: argument '" + std::to_string(after) + "' is out of range"};
    if (!m.hasMatch() || sub < 0 || sub > re.captureCount() || m.capturedStart(static_cast<int>(sub)) < 0)
      return sqlite3_result_int(ctx, 0);
    const int k = static_cast<int>(sub);
    sqlite3_result_int64(ctx, (after ? m.capturedEnd(k) : m.capturedStart(k)) + 1);
  });
}

// REGEXP_REPLACE(s, pattern[, replacement[, pos[, occurrence (0: every one)[, match]]]]); \1 to \9
// in the replacement name the pattern's groups.
FN(fnRegexpReplace) {
  BODY({
    arity(argc, 2, 6);
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    const QString s = qtext(argv[0], NLS);
    if (isNull(argv[1])) return resultQ(ctx, s);
    const QRegularExpression re = oracleRegex(qtext(argv[1], NLS), argc > 5 ? argv[5] : nullptr, NLS);
    const QString rep = argc > 2 ? qtext(argv[2], NLS) : QString();
    const long long pos = wholeArg(argc, argv, 3, 1, NLS), occ = wholeArg(argc, argv, 4, 0, NLS);
    if (pos < 1) throw OraError{1428, "ORA-01428: argument '" + std::to_string(pos) + "' is out of range"};
    if (occ < 0) throw OraError{1428, "ORA-01428: argument '" + std::to_string(occ) + "' is out of range"};
    QString out = s.left(static_cast<qsizetype>(std::min<long long>(pos - 1, s.size())));
    qsizetype from = out.size();
    long long seen = 0;
    auto it = re.globalMatch(s, from);
    while (it.hasNext()) {
      const auto m = it.next();
      ++seen;
      if (occ != 0 && seen != occ) continue;
      out += s.mid(from, m.capturedStart() - from);
      for (qsizetype k = 0; k < rep.size(); ++k) {
        if (rep[k] == QLatin1Char('\\') && k + 1 < rep.size() && rep[k + 1].isDigit()) {
          out += m.captured(rep[k + 1].digitValue());
          ++k;
        } else {
          out += rep[k];
        }
      }
      from = m.capturedEnd();
      if (occ != 0) break;
    }
    out += s.mid(from);
    if (out.isEmpty()) return sqlite3_result_null(ctx);
    resultQ(ctx, out);
  });
}

// REGEXP_COUNT(s, pattern[, pos[, match]])
FN(fnRegexpCount) {
  BODY({
    arity(argc, 2, 4);
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    const QRegularExpression re = oracleRegex(qtext(argv[1], NLS), argc > 3 ? argv[3] : nullptr, NLS);
    const QString s = qtext(argv[0], NLS);
    const long long pos = wholeArg(argc, argv, 2, 1, NLS);
    if (pos < 1) throw OraError{1428, "ORA-01428: argument '" + std::to_string(pos) + "' is out of range"};
    long long n = 0;
    auto it = re.globalMatch(s, static_cast<qsizetype>(pos - 1));
    while (it.hasNext()) {
      it.next();
      ++n;
    }
    sqlite3_result_int64(ctx, n);
  });
}

void RegisterBuiltins(sqlite3* db, HandleState* st) {
  struct Def {
    const char* name;
    int arity;
    void (*fn)(sqlite3_context*, int, Args);
    bool deterministic;
  };
  // SYSDATE, USER and UID are marked deterministic: SQLite then reads them once per run of a statement,
  // as the server gives one clock and one user to every row of a statement.
  static const Def defs[] = {
      {"NVL", 2, fnNvl, true},          {"NVL2", 3, fnNvl2, true},          {"DECODE", -1, fnDecode, true},
      {"GREATEST", -1, fnGreatest, true}, {"LEAST", -1, fnLeast, true},     {"TRUNC", 1, fnTrunc, true},
      {"TRUNC", 2, fnTrunc, true},      {"ROUND", 1, fnRound, true},        {"ROUND", 2, fnRound, true},
      {"__KTRUNCD", 1, fnTruncDate, true}, {"__KTRUNCD", 2, fnTruncDate, true}, {"__KROUNDD", 1, fnRoundDate, true},
      {"__KROUNDD", 2, fnRoundDate, true}, {"TO_CHAR", 1, fnToChar, true},   {"TO_CHAR", 2, fnToChar, true},
      {"TO_CHAR", 3, fnToChar, true},   {"__KTOCHARD", 1, fnToCharDate, true}, {"__KTOCHARD", 2, fnToCharDate, true},
      {"__KTOCHARD", 3, fnToCharDate, true}, {"TO_DATE", 1, fnToDate, true}, {"TO_DATE", 2, fnToDate, true},
      {"TO_DATE", 3, fnToDate, true},   {"TO_NUMBER", 1, fnToNumber, true}, {"TO_NUMBER", 2, fnToNumber, true},
      {"TO_NUMBER", 3, fnToNumber, true}, {"ADD_MONTHS", 2, fnAddMonths, true}, {"LAST_DAY", 1, fnLastDay, true},
      {"MONTHS_BETWEEN", 2, fnMonthsBetween, true}, {"__KEXTRACT", 2, fnExtract, true}, {"LPAD", 2, fnLpad, true},
      {"LPAD", 3, fnLpad, true},        {"RPAD", 2, fnRpad, true},          {"RPAD", 3, fnRpad, true},
      {"LTRIM", 1, fnLtrim, true},      {"LTRIM", 2, fnLtrim, true},        {"RTRIM", 1, fnRtrim, true},
      {"RTRIM", 2, fnRtrim, true},      {"TRIM", 1, fnTrim, true},          {"__KTRIM", 3, fnTrimFrom, true},
      {"INSTR", 2, fnInstr, true},      {"INSTR", 3, fnInstr, true},        {"INSTR", 4, fnInstr, true},
      {"SUBSTR", 2, fnSubstr, true},    {"SUBSTR", 3, fnSubstr, true},      {"UPPER", 1, fnUpper, true},
      {"LOWER", 1, fnLower, true},      {"INITCAP", 1, fnInitcap, true},    {"LENGTH", 1, fnLength, true},
      {"REPLACE", 2, fnReplace, true},  {"REPLACE", 3, fnReplace, true},    {"TRANSLATE", 3, fnTranslate, true},
      {"CHR", 1, fnChr, true},          {"ASCII", 1, fnAscii, true},        {"MOD", 2, fnMod, true}, {"__KDIV", 2, fnDiv, true},
      {"__KADD", 2, fnAdd, true},       {"__KSUB", 2, fnSub, true},         {"__KMUL", 2, fnMul, true},
      {"__KADDX", 2, fnAddExact, true}, {"__KSUBX", 2, fnSubExact, true},   {"__KMULX", 2, fnMulExact, true},
      {"__KDIVX", 2, fnDivExact, true}, {"__KCMP", 2, fnCompare, true},     {"__KNUMX", 1, fnNumberLiteral, true}, {"__KMODX", 2, fnModExact, true},     {"__KROUNDX", 1, fnRoundExact, true},
      {"__KROUNDX", 2, fnRoundExact, true}, {"__KTRUNCX", 1, fnTruncExact, true}, {"__KTRUNCX", 2, fnTruncExact, true},
      {"FLOOR", 1, fnFloor, true},      {"CEIL", 1, fnCeil, true},          {"SIGN", 1, fnSign, true},
      {"SQRT", 1, fnSqrt, true},        {"LN", 1, fnLn, true},        {"LOG", 2, fnLog, true},        {"POWER", 2, fnPower, true},        {"__KCAT", -1, fnConcat, true},
      {"__KD2S", 1, fnDateText, true},  {"__KSYSDATE", 0, fnSysdate, true}, {"__KSYSTIMESTAMP", 0, fnSystimestamp, false},
      {"__KUSER", 0, fnUser, true},    {"__KUID", 0, fnUid, true},        {"__KNEXTVAL", 1, fnNextval, false}, {"__KNEXTVAL", 2, fnNextval, false},
      {"__KCURRVAL", 1, fnCurrval, false}, {"__KNUMFIX", 3, fnNumFix, true}, {"__KNUMFIX", 5, fnNumFix, true}, {"__KSTORED", 1, fnStored, true}, {"__KORDER", 1, fnOrderKey, true}, {"__KCASTLEN", 3, fnCastLen, true}, {"__KDATEFIX", 1, fnDateFix, true}, {"__KDAYS", 1, fnDays, true},
      {"__KLENCHK", 3, fnLenCheck, false}, {"__KSTORECHK", -1, fnStoreCheck, false},
      {"__KLENFIX", 3, fnLenFix, true}, {"__KCHARFIX", 3, fnCharFix, true},
      {"NEXT_DAY", 2, fnNextDay, true}, {"LENGTHB", 1, fnLengthb, true}, {"SUBSTRB", 2, fnSubstrb, true},
      {"SUBSTRB", 3, fnSubstrb, true}, {"BITAND", 2, fnBitand, true}, {"NANVL", 2, fnNanvl, true},
      {"REMAINDER", 2, fnRemainder, true}, {"REGEXP_LIKE", 2, fnRegexpLike, true}, {"REGEXP_LIKE", 3, fnRegexpLike, true},
      {"REGEXP_SUBSTR", -1, fnRegexpSubstr, true}, {"REGEXP_INSTR", -1, fnRegexpInstr, true},
      {"REGEXP_REPLACE", -1, fnRegexpReplace, true}, {"REGEXP_COUNT", -1, fnRegexpCount, true},
  };
  for (const Def& d : defs)
    sqlite3_create_function_v2(db, d.name, d.arity, SQLITE_UTF8 | (d.deterministic ? SQLITE_DETERMINISTIC : 0), st,
                               d.fn, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "__KSINGLE", 1, SQLITE_UTF8, st, nullptr, singleStep, singleFinal, nullptr);
  sqlite3_create_function_v2(db, "__KSINGLE", 2, SQLITE_UTF8, st, nullptr, singleStep, singleFinal, nullptr);
  sqlite3_create_window_function(db, "SUM", 1, SQLITE_UTF8, st, sumStep, sumFinal, sumValue, sumInverse, nullptr);
  sqlite3_create_window_function(db, "AVG", 1, SQLITE_UTF8, st, sumStep, avgFinal, avgValue, sumInverse, nullptr);
  sqlite3_create_function(db, "__KMINN", 1, SQLITE_UTF8, st, nullptr, minStep, extremeFinal);
  sqlite3_create_function(db, "__KMAXN", 1, SQLITE_UTF8, st, nullptr, maxStep, extremeFinal);
  sqlite3_create_function(db, "MEDIAN", 1, SQLITE_UTF8, st, nullptr, medianStep, medianFinal);
  (void)fnState;
}

void RegisterStateFunction(sqlite3* db, HandleState* st, void (*destroy)(void*)) {
  sqlite3_create_function_v2(db, "__KOLVA_STATE", 0, SQLITE_UTF8, st, fnState, nullptr, nullptr, destroy);
}

}  // namespace db::adapter
