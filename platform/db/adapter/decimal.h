#pragma once
// NUMBER arithmetic in decimal, as the server does it. Values travel through the embedded database as
// integers or doubles; each operation reads a double by its shortest decimal form (the double nearest
// 0.1 is 0.1), computes with 40 significant digits and hands back an integer when the result is whole,
// else the double nearest the decimal result.
#include <boost/multiprecision/cpp_dec_float.hpp>
#include <cstdint>
#include <string>
#include <string_view>

namespace db::adapter {

struct Nls;

using Decimal = boost::multiprecision::number<boost::multiprecision::cpp_dec_float<40>, boost::multiprecision::et_off>;

// The digits of the shortest text that reads back as v, and the power of ten of the last digit
// (0.125 is "125", -3). Zero is "0", 0; the sign is left out.
struct ShortestDigits {
  std::string digits;
  int exponent = 0;
  bool negative = false;
};
ShortestDigits ShortestOf(double v);
// The shortest form of v as an integer mantissa and a power of ten (0.125 is 125, -3); false when it
// does not fit or v is not finite.
bool mantissaOf(double v, int64_t& mantissa, int& exponent);

Decimal DecimalOf(double v);
inline Decimal DecimalOf(int64_t v) { return Decimal(v); }

// The whole value as an integer, when it is one and fits.
bool DecimalToInt64(const Decimal& d, int64_t& out);
// The double nearest the decimal value.
double DecimalToDouble(const Decimal& d);

// Oracle's ROUND (half away from zero) and TRUNC to d decimal places; a negative d works left of the point.
Decimal RoundDecimal(const Decimal& v, int d);
Decimal TruncDecimal(const Decimal& v, int d);

// The result of an operation as the server keeps it: 20 digits of base 100, so 40 decimal digits when
// the first one starts a pair (0.33...), 39 when it does not (3.33...), rounded half away from zero.
Decimal OracleDigits(const Decimal& v);

// Every significant digit of |v| (trailing zeros dropped) and the power of ten of the first one;
// false when v is zero or too large or small to read so.
bool allDigits(const Decimal& v, std::string& out, int& order);

// The digits of a decimal value (at most 45 significant ones) and the power of ten of the last one.
ShortestDigits DigitsOf(const Decimal& v);

// TO_CHAR of a decimal value, without a format (as Oracle writes it) and with one.
std::string DecimalToText(const Decimal& v, const Nls& nls);
std::string FormatDecimal(const Decimal& v, std::string_view fmt, const Nls& nls);

// The text a kept number carries (stored_number.h): its digits with a point and no needless zero,
// in fixed notation up to 64 characters ("-12345678901234567890", "0.0333"), else "3.33e-101".
std::string StoredDigitsText(const Decimal& v);
std::string StoredDigitsText(const ShortestDigits& d);
// Whether v is a 64-bit integer (out) or the shortest form of a double (dbl); neither: it is kept
// by its digits.
enum class StoredKind { Integer, Double, Digits };
StoredKind StoredKindOf(const Decimal& v, int64_t& out, double& dbl);

// A NUMBER read from an integer or a double as DecimalOf reads it: mantissa times a power of ten;
// false when v is not finite.
bool ScaledOf(double v, int64_t& mantissa, int& exponent);
// The quotient a / b of two such numbers (b not zero) rounded to the server's digits (OracleDigits)
// and in the form it is kept in (StoredKindOf: out, dbl, or the digits' text), worked out in machine
// integers. False when it must be worked out in Decimal: a quotient whose digits past the last one
// kept lie too near half a unit to tell which way the division in Decimal rounds it, a divisor of
// one, a quotient out of the usual range.
bool QuotientOf(int64_t ma, int ea, int64_t mb, int eb, StoredKind& kind, int64_t& out, double& dbl, std::string& text);
// ROUND (or TRUNC) of such a number to d decimal places, as RoundDecimal / TruncDecimal and then
// StoredKindOf give it; false when d lies beyond 18 places either way or the result is a whole
// number beyond 18 digits.
bool RoundOf(int64_t m, int e, int d, bool truncate, StoredKind& kind, int64_t& out, double& dbl, std::string& text);

// TO_NUMBER with every digit of the text (rounded to the server's 40), with or without a format;
// the same texts as ParseNumber / TryParseNumber are numbers.
bool TryParseDecimal(std::string_view text, const Nls& nls, Decimal& out);
Decimal ParseDecimal(std::string_view text, std::string_view fmt, const Nls& nls);  // throws OraError

// Whether v has no more than `scale` decimal places and stays below 10^intDigits in magnitude:
// then a NUMBER(p, s) column stores it unchanged.
bool FitsScale(double v, int scale, int intDigits);

}  // namespace db::adapter
