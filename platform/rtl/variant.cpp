/*
 * Holds the conversions and the comparison that Variant keeps out of line. Each switches on the
 * type tag and reads the matching union member: i_ for Boolean and Integer, d_ for Float and
 * DateTime, s_() and b_() for text and blobs. The inline accessors answer their own type directly
 * and come here for the rest. Null becomes zero, false or empty, while a blob asked for a number
 * raises EConvertError.
 */
#include "platform/rtl/variant.h"

#include <cmath>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/messages.h"

namespace rtl {

// A null pointer gives an empty text of type String, not Null.
Variant::Variant(const char* s) : type_(Type::String), i_(0) { takeText(QString::fromUtf8(s)); }

static_assert(sizeof(Variant) == 16, "a variant stays small");
static_assert(sizeof(double) == sizeof(int64_t), "a number's bits are copied whole");

namespace {

// In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
int64_t RoundToInt(double d) {
  // Delphi's variant conversion rounds half to even.
  double r = std::nearbyint(d);
  // The bound stays just below 2^63 (about 9.223e18), because casting a double outside the int64_t
  // range is undefined; NaN and infinities are refused here too.
  if (!std::isfinite(r) || r > 9.2e18 || r < -9.2e18)
    throw EConvertError(QStringLiteral("Invalid variant type conversion"));
  return static_cast<int64_t>(r);
}

}  // namespace

bool Variant::toBool() const {
  switch (type_) {
    case Type::Null: return false;
    case Type::Boolean:
    case Type::Integer: return i_ != 0;
    case Type::Float:
    case Type::DateTime: return d_ != 0;
    // The words are tried before the number, so "TRUE" is true, "0" false and "2" true.
    case Type::String: {
      QString t = s_().trimmed();
      if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
      if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
      double d;
      if (TryStrToFloat(t, d)) return d != 0;
      throw EConvertError(QStringLiteral("Could not convert variant of type (String) into type (Boolean)"));
    }
    case Type::Blob: break;
  }
  throw EConvertError(QStringLiteral("Could not convert variant of type (Blob) into type (Boolean)"));
}

int64_t Variant::toIntOther() const {
  switch (type_) {
    case Type::Null: return 0;
    case Type::Boolean:
    case Type::Integer: return i_;
    case Type::Float:
    case Type::DateTime: return RoundToInt(d_);
    case Type::String: {
      int64_t i;
      // The whole-number reading comes first because a double would lose digits above 2^53; other
      // numbers, such as "2,5", are then rounded, here to 2.
      if (TryStrToInt(s_(), i)) return i;
      double d;
      if (TryStrToFloat(s_(), d)) return RoundToInt(d);
      throw EConvertError(InvalidIntegerMessage(s_()));
    }
    case Type::Blob: break;
  }
  throw EConvertError(QStringLiteral("Could not convert variant of type (Blob) into type (Integer)"));
}

double Variant::toFloatOther() const {
  switch (type_) {
    case Type::Null: return 0;
    case Type::Boolean:
    case Type::Integer: return static_cast<double>(i_);
    case Type::Float:
    case Type::DateTime: return d_;
    case Type::String: {
      double d;
      if (TryStrToFloat(s_(), d)) return d;
      throw EConvertError(InvalidFloatMessage(s_()));
    }
    case Type::Blob: break;
  }
  throw EConvertError(QStringLiteral("Could not convert variant of type (Blob) into type (Double)"));
}

TDateTime Variant::toDateTimeOther() const {
  switch (type_) {
    case Type::Null: return 0;
    case Type::Boolean:
    case Type::Integer: return static_cast<double>(i_);
    case Type::Float:
    case Type::DateTime: return d_;
    case Type::String: return StrToDateTime(s_());
    case Type::Blob: break;
  }
  throw EConvertError(QStringLiteral("Could not convert variant of type (Blob) into type (Date)"));
}

QString Variant::toStringOther() const {
  switch (type_) {
    case Type::Null: return QString();
    case Type::Boolean: return i_ ? QStringLiteral("True") : QStringLiteral("False");
    case Type::Integer: return QString::number(i_);
    case Type::Float: return FloatToStr(d_);
    case Type::DateTime: return DateTimeToStr(d_);
    case Type::String: return s_();
    // Decodes as UTF-8 to mirror toBlob, so a text stored as a blob reads back unchanged.
    case Type::Blob: return QString::fromUtf8(b_());
  }
  return QString();
}

QByteArray Variant::toBlob() const {
  switch (type_) {
    case Type::Null: return QByteArray();
    case Type::Blob: return b_();
    case Type::String: return s_().toUtf8();
    default: return toString().toUtf8();
  }
}

bool Variant::operator==(const Variant& o) const {
  // Boolean counts as a number, so true equals 1 and 1.0. Without a Float the integers are
  // compared exactly; with one, both sides become doubles.
  if (isNumeric() && o.isNumeric()) {
    if (type_ != Type::Float && o.type_ != Type::Float) return i_ == o.i_;
    return toFloat() == o.toFloat();
  }
  // A DateTime is not numeric here, so it never equals a Float holding the same value, and Null
  // equals nothing but Null.
  if (type_ != o.type_) return false;
  switch (type_) {
    case Type::Null: return true;
    case Type::DateTime: return d_ == o.d_;
    case Type::String: return s_() == o.s_();
    case Type::Blob: return b_() == o.b_();
    default: return false;
  }
}

}  // namespace rtl
