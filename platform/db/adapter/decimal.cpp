#include "platform/db/adapter/decimal.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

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

}  // namespace

ShortestDigits ShortestOf(double v) {
  ShortestDigits out;
  if (v == 0 || !std::isfinite(v)) {
    out.digits = "0";
    return out;
  }
  char buf[64];
  shortestScientific(v, buf, sizeof buf);
  const char* p = buf;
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
  // "1.50e+01" cannot happen (to_chars is shortest), but trailing zeros of the digits are dropped anyway
  while (out.digits.size() > 1 && out.digits.back() == '0') {
    out.digits.pop_back();
    --fraction;
  }
  out.exponent = e - fraction;
  return out;
}

Decimal DecimalOf(double v) {
  if (v == 0 || !std::isfinite(v)) return Decimal(0);
  if (v == std::trunc(v) && std::fabs(v) < 9.0e15) return Decimal(static_cast<int64_t>(v));
  char buf[64];
  shortestScientific(v, buf, sizeof buf);
  return Decimal(buf);
}

bool DecimalToInt64(const Decimal& d, int64_t& out) {
  if (d != trunc(d)) return false;
  static const Decimal limit("9.2e18");
  if (abs(d) >= limit) return false;
  out = d.convert_to<int64_t>();
  return true;
}

double DecimalToDouble(const Decimal& d) {
  int64_t i;
  if (DecimalToInt64(d, i)) return static_cast<double>(i);
  // converted through its text, which strtod rounds correctly
  std::string s = d.str(40, std::ios_base::scientific);
  return std::strtod(s.c_str(), nullptr);
}

Decimal RoundDecimal(const Decimal& v, int d) {
  if (d == 0) return round(v);
  if (d > 130 || d < -130) return d > 0 ? v : Decimal(0);
  return round(v * powerOfTen(d)) * powerOfTen(-d);
}

Decimal TruncDecimal(const Decimal& v, int d) {
  if (d == 0) return trunc(v);
  if (d > 130 || d < -130) return d > 0 ? v : Decimal(0);
  return trunc(v * powerOfTen(d)) * powerOfTen(-d);
}

bool FitsScale(double v, int scale, int intDigits) {
  if (v == 0) return true;
  if (!std::isfinite(v)) return false;
  double a = std::fabs(v);
  if (a == std::trunc(a)) return a < std::pow(10.0, intDigits);  // a whole number: only its size counts
  ShortestDigits s = ShortestOf(v);
  int decimals = s.exponent < 0 ? -s.exponent : 0;
  int whole = static_cast<int>(s.digits.size()) + s.exponent;
  return decimals <= scale && whole <= intDigits;
}

}  // namespace db::adapter
