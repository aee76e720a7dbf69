#pragma once
// Numbers as a clerk types them, in the library's format settings (format.h).
#include <QString>

namespace rtl {

// A number as a clerk types it into a field: the decimal comma with thousands dots in groups of three
// ("1.234,56", "10,5", ",5", "1.234.567"), or, without a comma, one dot that cannot be a thousands dot,
// which is then the decimal point ("10.50", "1.5", "1234.5"). One dot before exactly three digits and
// no comma ("1.500": fifteen hundred, or one and a half) may be read either way: that text is
// ambiguous and gives no number, as does any other text (no exponents, no spaces inside).
enum class TTypedNumber { tnNumber, tnAmbiguous, tnNotANumber };
TTypedNumber ReadTypedNumber(const QString& s, double& out);

}  // namespace rtl
