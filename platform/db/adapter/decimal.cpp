#include "platform/db/adapter/decimal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace db::adapter {

namespace {

// to_chars gives the shortest text that reads back as the same double ("1.25e-01").
size_t shortestScientific(double v, char* buf, size_t size) {
  auto r = std::to_chars(buf, buf + size - 1, v, std::chars_format::scientific);
  *r.ptr = 0;
  return static_cast<size_t>(r.ptr - buf);
}

const Decimal& powerOfTen(int n) {
  static const auto table = [] {
    std::array<Decimal, 261> t;
    for (int k = -130; k <= 130; ++k) t[k + 130] = Decimal("1e" + std::to_string(k));
    return t;
  }();
  static const Decimal zero(0);
  if (n < -130 || n > 130) return zero;
  return table[n + 130];
}

const uint64_t kPowers[] = {1ull,
                             10ull,
                             100ull,
                             1000ull,
                             10000ull,
                             100000ull,
                             1000000ull,
                             10000000ull,
                             100000000ull,
                             1000000000ull,
                             10000000000ull,
                             100000000000ull,
                             1000000000000ull,
                             10000000000000ull,
                             100000000000000ull,
                             1000000000000000ull,
                             10000000000000000ull,
                             100000000000000000ull,
                             1000000000000000000ull};

}  // namespace

// Every significant digit of |v| ('0' to '9', trailing zeros dropped) and the power of ten of the first
// one, read without streams: scaling by 10^(8m) only moves the value's base-10^8 words, and each
// integer part taken off is exact, so no digit is lost. False when v lies outside the powers kept.
bool allDigits(const Decimal& v, std::string& out, int& order) {
  out.clear();
  Decimal x = abs(v);
  order = static_cast<int>(x.backend().order());
  // the first digit brought to 10^10 .. 10^17
  int shift = 0;
  while (order + shift < 10) shift += 8;
  while (order + shift > 17) shift -= 8;
  if (shift < -130 || shift > 130) return false;
  if (shift) x *= powerOfTen(shift);
  int lead = order + shift + 1;  // digits of the first integer part
  char buf[24];
  for (int round = 0; round < 10; ++round) {
    const uint64_t h = x.convert_to<uint64_t>();
    x -= Decimal(h);
    auto r = std::to_chars(buf, buf + sizeof buf, h);
    const int n = static_cast<int>(r.ptr - buf);
    if (n > lead) return false;
    out.append(static_cast<size_t>(lead - n), '0');
    out.append(buf, static_cast<size_t>(n));
    if (x == 0) break;
    if (round == 9) return false;
    x *= kPowers[16];
    lead = 16;
  }
  while (out.size() > 1 && out.back() == '0') out.pop_back();
  return !out.empty() && out[0] != '0';
}

namespace {

// The digits rounded to n significant ones, half to even (as the decimal type writes them); a carry
// past the first digit raises `order`.
void roundDigits(std::string& d, size_t n, int& order) {
  if (d.size() <= n) return;
  const char next = d[n];
  bool up = next > '5' || (next == '5' && (((d[n - 1] - '0') & 1) || d.find_first_not_of('0', n + 1) != std::string::npos));
  d.resize(n);
  if (up) {
    size_t i = n;
    while (i > 0 && d[i - 1] == '9') d[--i] = '0';
    if (i == 0) {
      d.insert(d.begin(), '1');
      d.pop_back();
      ++order;
    } else {
      ++d[i - 1];
    }
  }
  while (d.size() > 1 && d.back() == '0') d.pop_back();
}

// The digits, sign and power of ten of a number written in scientific form ("-3.3333e-01"); trailing
// zeros of the digits are dropped (to_chars never writes them, a fixed-precision form does).
ShortestDigits fromScientific(const char* p) {
  ShortestDigits out;
  if (*p == '-') {
    out.negative = true;
    ++p;
  }
  int fraction = 0;
  bool point = false;
  for (; *p && *p != 'e'; ++p) {
    if (*p == '.') {
      point = true;
      continue;
    }
    out.digits.push_back(*p);
    if (point) ++fraction;
  }
  int e = *p == 'e' ? std::atoi(p + 1) : 0;
  while (out.digits.size() > 1 && out.digits.back() == '0') {
    out.digits.pop_back();
    --fraction;
  }
  out.exponent = e - fraction;
  return out;
}

}  // namespace

ShortestDigits ShortestOf(double v) {
  ShortestDigits out;
  if (v == 0 || !std::isfinite(v)) {
    out.digits = "0";
    return out;
  }
  char buf[64];
  shortestScientific(v, buf, sizeof buf);
  return fromScientific(buf);
}

// The shortest form of v as an integer mantissa and a power of ten (0.125 is 125, -3); false when
// the mantissa does not fit 19 digits (never for a double) or v is not finite.
bool mantissaOf(double v, int64_t& mantissa, int& exponent) {
  if (!std::isfinite(v)) return false;
  char buf[64];
  shortestScientific(v, buf, sizeof buf);
  const char* p = buf;
  bool negative = *p == '-';
  if (negative) ++p;
  int64_t m = 0;
  int fraction = 0, digits = 0;
  bool point = false;
  for (; *p && *p != 'e'; ++p) {
    if (*p == '.') {
      point = true;
      continue;
    }
    if (++digits > 18) return false;
    m = m * 10 + (*p - '0');
    if (point) ++fraction;
  }
  exponent = (*p == 'e' ? std::atoi(p + 1) : 0) - fraction;
  mantissa = negative ? -m : m;
  return true;
}

namespace {

Decimal readDouble(double v) {
  int64_t m;
  int e;
  if (mantissaOf(v, m, e) && e >= -18 && e <= 18) {
    // scaling by a power of ten that fits a machine word is one pass over the digits
    Decimal d(m);
    if (e < 0)
      d /= kPowers[-e];
    else if (e > 0)
      d *= kPowers[e];
    return d;
  }
  char buf[64];
  shortestScientific(v, buf, sizeof buf);
  return Decimal(buf);
}

}  // namespace

Decimal DecimalOf(double v) {
  if (v == 0 || !std::isfinite(v)) return Decimal(0);
  if (v == std::trunc(v) && std::fabs(v) < 9.0e15) return Decimal(static_cast<int64_t>(v));
  // The same few values come again and again (a literal, a rate on every row): a small cache of the
  // last values read saves their conversion.
  struct Slot {
    uint64_t bits = 0;
    bool used = false;
    Decimal value;
  };
  thread_local std::array<Slot, 64> recent;
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  Slot& slot = recent[(bits * 0x9E3779B97F4A7C15ull) >> 58];
  if (!slot.used || slot.bits != bits) {
    slot.value = readDouble(v);
    slot.bits = bits;
    slot.used = true;
  }
  return slot.value;
}

bool DecimalToInt64(const Decimal& d, int64_t& out) {
  if (!d.backend().isint()) return false;
  static const Decimal limit("9.2e18");
  if (abs(d) >= limit) return false;
  out = d.convert_to<int64_t>();
  return true;
}

// The powers of ten that are exact doubles.
const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

double DecimalToDouble(const Decimal& d) {
  if (d == 0) return 0;
  int64_t i;
  if (DecimalToInt64(d, i)) return static_cast<double>(i);
  // A value of at most 17 significant digits is an integer m times 10^-k: with m below 2^53 and k up
  // to 22 both are exact doubles, and one division rounds correctly.
  int k = 16 - static_cast<int>(d.backend().order());
  if (k > 0 && k <= 36) {
    Decimal scaled = d * kPowers[k > 18 ? 18 : k];
    if (k > 18) scaled *= kPowers[k - 18];
    if (scaled.backend().isint()) {
      int64_t m = scaled.convert_to<int64_t>();
      while (k > 0 && m % 10 == 0) {
        m /= 10;
        --k;
      }
      if (k <= 22 && m < (int64_t{1} << 53) && m > -(int64_t{1} << 53)) return static_cast<double>(m) / kPow10[k];
    }
  }
  // otherwise through its text of 41 digits, which from_chars rounds correctly
  std::string digits;
  int order;
  if (allDigits(d, digits, order)) {
    roundDigits(digits, 41, order);
    std::string s;
    s.reserve(digits.size() + 8);
    if (d < 0) s += '-';
    s += digits;
    s += 'e';
    s += std::to_string(order - static_cast<int>(digits.size()) + 1);
    double r = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), r);
    if (res.ec == std::errc()) return r;
  }
  std::string s = d.str(40, std::ios_base::scientific);
  return std::strtod(s.c_str(), nullptr);
}

Decimal RoundDecimal(const Decimal& v, int d) {
  if (d == 0) return round(v);
  if (d > 0 && d <= 9) return round(v * kPowers[d]) / kPowers[d];  // one pass each way over the digits
  if (d > 130 || d < -130) return d > 0 ? v : Decimal(0);
  return round(v * powerOfTen(d)) * powerOfTen(-d);
}

Decimal TruncDecimal(const Decimal& v, int d) {
  if (d == 0) return trunc(v);
  if (d > 0 && d <= 9) return trunc(v * kPowers[d]) / kPowers[d];
  if (d > 130 || d < -130) return d > 0 ? v : Decimal(0);
  return trunc(v * powerOfTen(d)) * powerOfTen(-d);
}

Decimal OracleDigits(const Decimal& v) {
  if (v == 0) return v;
  int first = static_cast<int>(v.backend().order());
  int digits = (first & 1) ? 40 : 39;
  return RoundDecimal(v, digits - 1 - first);
}

ShortestDigits DigitsOf(const Decimal& v) {
  ShortestDigits out;
  if (v == 0) {
    out.digits = "0";
    return out;
  }
  int order;
  if (allDigits(v, out.digits, order)) {
    roundDigits(out.digits, 46, order);
    out.negative = v < 0;
    out.exponent = order - static_cast<int>(out.digits.size()) + 1;
    return out;
  }
  std::string s = v.str(45, std::ios_base::scientific);  // "-3.3333e-01"
  return fromScientific(s.c_str());
}

std::string StoredDigitsText(const Decimal& v) { return StoredDigitsText(DigitsOf(v)); }

std::string StoredDigitsText(const ShortestDigits& d) {
  const int n = static_cast<int>(d.digits.size());
  std::string out = d.negative ? "-" : "";
  if (d.exponent >= 0 && n + d.exponent <= 64) {
    out += d.digits;
    out.append(static_cast<size_t>(d.exponent), '0');
  } else if (d.exponent < 0 && n + d.exponent > 0) {
    out += d.digits.substr(0, static_cast<size_t>(n + d.exponent)) + "." +
           d.digits.substr(static_cast<size_t>(n + d.exponent));
  } else if (d.exponent < 0 && 2 - d.exponent <= 64) {
    out += "0." + std::string(static_cast<size_t>(-(n + d.exponent)), '0') + d.digits;
  } else {
    out += d.digits.substr(0, 1);
    if (n > 1) out += "." + d.digits.substr(1);
    out += "e" + std::to_string(d.exponent + n - 1);
  }
  return out;
}

StoredKind StoredKindOf(const Decimal& v, int64_t& out, double& dbl) {
  static const Decimal lo(std::numeric_limits<int64_t>::min()), hi(std::numeric_limits<int64_t>::max());
  if (v.backend().isint()) {
    if (v < lo || v > hi) return StoredKind::Digits;  // a whole number keeps its digits, never "1E19"
    out = v.convert_to<int64_t>();
    return StoredKind::Integer;
  }
  dbl = DecimalToDouble(v);
  return std::isfinite(dbl) && DecimalOf(dbl) == v ? StoredKind::Double : StoredKind::Digits;
}

bool ScaledOf(double v, int64_t& mantissa, int& exponent) {
  if (!std::isfinite(v)) return false;
  if (v == 0 || (v == std::trunc(v) && std::fabs(v) < 9.0e15)) {
    mantissa = static_cast<int64_t>(v);
    exponent = 0;
    return true;
  }
  return mantissaOf(v, mantissa, exponent);
}

namespace {

// The significant digits of a / b (both above zero) by long division, at least `want` of them (at
// most 19 + 18 more): their count, and the power of ten of the first one.
int quotientDigits(uint64_t a, uint64_t b, int want, char* out, int& order) {
  constexpr uint64_t kChunk = 1000000000000000000ull;  // 18 digits at a time
  uint64_t q = a / b, r = a % b;
  int n = 0;
  if (q) {
    n = static_cast<int>(std::to_chars(out, out + 20, q).ptr - out);
    order = n - 1;
  } else {
    order = -1;
  }
  while (n < want) {
    const unsigned __int128 x = static_cast<unsigned __int128>(r) * kChunk;
    const uint64_t chunk = static_cast<uint64_t>(x / b);
    r = static_cast<uint64_t>(x % b);
    char buf[20];
    const int len = static_cast<int>(std::to_chars(buf, buf + sizeof buf, chunk).ptr - buf);
    if (n == 0) {
      // still before the first digit: the chunk's leading zeros move it down
      if (chunk == 0) {
        order -= 18;
        continue;
      }
      order -= 18 - len;
      std::memcpy(out, buf, static_cast<size_t>(len));
      n = len;
    } else {
      std::memset(out + n, '0', static_cast<size_t>(18 - len));
      std::memcpy(out + n + 18 - len, buf, static_cast<size_t>(len));
      n += 18;
    }
  }
  return n;
}

}  // namespace

namespace {

// The stored form (StoredKindOf) of the value whose first `n` significant digits are `digits`, the
// first of them at 10^order, rounded up by one unit of the last when `up`; false for a whole number
// beyond 18 digits. `digits` is changed.
bool storedForm(char* digits, int n, bool up, int order, bool negative, StoredKind& kind, int64_t& out, double& dbl,
                std::string& text) {
  if (up) {
    int i = n;
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits[0] = '1';
      ++order;
    } else {
      ++digits[i - 1];
    }
  }
  while (n > 1 && digits[n - 1] == '0') --n;
  const int exponent = order - n + 1;  // of the last digit
  if (exponent >= 0) {
    // a whole number: an integer while it has at most 18 digits
    if (order > 17) return false;
    int64_t v = 0;
    for (int k = 0; k < n; ++k) v = v * 10 + (digits[k] - '0');
    for (int k = 0; k < exponent; ++k) v *= 10;
    kind = StoredKind::Integer;
    out = negative ? -v : v;
    return true;
  }
  if (n <= 17) {
    // the nearest double, kept as such when this is its shortest form
    char buf[40];
    int len = 0;
    if (negative) buf[len++] = '-';
    std::memcpy(buf + len, digits, static_cast<size_t>(n));
    len += n;
    buf[len++] = 'e';
    len = static_cast<int>(std::to_chars(buf + len, buf + sizeof buf, exponent).ptr - buf);
    double d = 0;
    if (std::from_chars(buf, buf + len, d).ec != std::errc() || !std::isfinite(d)) return false;
    int64_t m;
    int e;
    int64_t mine = 0;
    for (int k = 0; k < n; ++k) mine = mine * 10 + (digits[k] - '0');
    if (negative) mine = -mine;
    if (mantissaOf(d, m, e) && m == mine && e == exponent) {
      kind = StoredKind::Double;
      dbl = d;
      return true;
    }
  }
  ShortestDigits sd;
  sd.digits.assign(digits, static_cast<size_t>(n));
  sd.exponent = exponent;
  sd.negative = negative;
  kind = StoredKind::Digits;
  text = StoredDigitsText(sd);
  return true;
}

}  // namespace

bool QuotientOf(int64_t ma, int ea, int64_t mb, int eb, StoredKind& kind, int64_t& out, double& dbl, std::string& text) {
  if (mb == 0) return false;
  if (ma == 0) {
    kind = StoredKind::Integer;
    out = 0;
    return true;
  }
  const uint64_t a = ma < 0 ? 0 - static_cast<uint64_t>(ma) : static_cast<uint64_t>(ma);
  const uint64_t b = mb < 0 ? 0 - static_cast<uint64_t>(mb) : static_cast<uint64_t>(mb);
  if (b == 1 && eb == 0) return false;
  const bool negative = (ma < 0) != (mb < 0);
  // 40 digits kept at most, and 6 looked at past the last one kept
  constexpr int kLook = 6;
  char digits[96];
  int order;
  quotientDigits(a, b, 40 + kLook, digits, order);
  order += ea - eb;
  // (far below one, OracleDigits keeps every digit the division gives)
  if (order > 90 || order < -90) return false;
  // OracleDigits: 40 digits when the first one starts a pair, else 39; half away from zero
  const int keep = (order & 1) ? 40 : 39;
  const char* tail = digits + keep;
  // The division in Decimal errs from the 49th digit on (by less than 1E-48 of the quotient): it
  // rounds the same way unless the part dropped lies within a millionth of a unit of the last digit
  // kept from its half, where it is left to it.
  const bool nearHalf = (tail[0] == '5' && std::all_of(tail + 1, tail + kLook, [](char c) { return c == '0'; })) ||
                        (tail[0] == '4' && std::all_of(tail + 1, tail + kLook, [](char c) { return c == '9'; }));
  if (nearHalf) return false;
  return storedForm(digits, keep, tail[0] >= '5', order, negative, kind, out, dbl, text);
}

bool RoundOf(int64_t m, int e, int d, bool truncate, StoredKind& kind, int64_t& out, double& dbl, std::string& text) {
  if (d < -18 || d > 18) return false;
  if (m == 0) {
    kind = StoredKind::Integer;
    out = 0;
    return true;
  }
  const bool negative = m < 0;
  const uint64_t mag = negative ? 0 - static_cast<uint64_t>(m) : static_cast<uint64_t>(m);
  char digits[24];
  const int len = static_cast<int>(std::to_chars(digits, digits + sizeof digits, mag).ptr - digits);
  int order = len - 1 + e;
  // the digits at 10^-d and above
  const int keep = len + e + d;
  if (keep >= len) return storedForm(digits, len, false, order, negative, kind, out, dbl, text);
  if (keep < 0 || (keep == 0 && (truncate || digits[0] < '5'))) {
    kind = StoredKind::Integer;
    out = 0;
    return true;
  }
  if (keep == 0) {
    // half a unit of 10^-d or more: one of it
    digits[0] = '1';
    return storedForm(digits, 1, false, -d, negative, kind, out, dbl, text);
  }
  return storedForm(digits, keep, !truncate && digits[keep] >= '5', order, negative, kind, out, dbl, text);
}

bool FitsScale(double v, int scale, int intDigits) {
  if (v == 0) return true;
  if (!std::isfinite(v)) return false;
  double a = std::fabs(v);
  const bool small = intDigits >= 0 && intDigits <= 22;
  if (a == std::trunc(a)) return small ? a < kPow10[intDigits] : a < std::pow(10.0, intDigits);  // only its size counts
  // the usual case: a decimal of at most `scale` places whose double this is (the division of two
  // exact doubles rounds correctly), so the shortest form has no more places than it
  if (small && scale >= 0 && scale <= 15 && intDigits + scale <= 15) {
    const double r = std::nearbyint(a * kPow10[scale]);
    if (r < kPow10[intDigits + scale] && r / kPow10[scale] == a) return true;
  }
  int64_t m;
  int e;
  if (!mantissaOf(v, m, e)) return false;
  int digits = 1;
  for (int64_t x = m < 0 ? -m : m; x >= 10; x /= 10) ++digits;
  return -e <= scale && digits + e <= intDigits;
}

}  // namespace db::adapter
