#pragma once
// A value that may be empty (Null) or a Boolean, whole number, float, date-time, text or blob.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <new>
#include <utility>

#include "platform/rtl/datetime.h"

namespace rtl {

class Variant {
 public:
  enum class Type { Null, Boolean, Integer, Float, DateTime, String, Blob };

  Variant() : i_(0) {}
  Variant(std::nullptr_t) : i_(0) {}
  Variant(bool b);
  Variant(int i);
  Variant(int64_t i);
  Variant(double d);
  Variant(const QString& s);
  Variant(QString&& s);
  Variant(const char* s);
  Variant(const QByteArray& b);
  static Variant fromDateTime(TDateTime dt);
  static Variant null() { return Variant(); }

  Type type() const { return type_; }
  bool isNull() const { return type_ == Type::Null; }
  bool isNumeric() const { return type_ == Type::Integer || type_ == Type::Float || type_ == Type::Boolean; }
  // A whole number made from a 64-bit value (Delphi's varInt64) rather than from an int.
  bool isInt64() const { return type_ == Type::Integer && int64_; }

  // Conversions as Delphi's variants do them; text uses the library's format settings
  // (dates "dd/mm/yyyy", a time part only when there is one; decimal comma). Null gives
  // 0 / "" / false for the plain accessors; a text that is no number throws EConvertError.
  bool toBool() const;
  int64_t toInt() const;
  double toFloat() const;
  TDateTime toDateTime() const;
  QString toString() const;
  QByteArray toBlob() const;

  // Strict equality of type class and value (numbers compare by value across Integer/Float).
  bool operator==(const Variant& o) const;
  bool operator!=(const Variant& o) const { return !(*this == o); }

 private:
  // Kept small (32 bytes): result sets hold many of them. The text or blob shares the storage of
  // the number, so the union's live member follows type_.
  Type type_ = Type::Null;
  bool int64_ = false;   // fits in the padding after type_
  union {
    int64_t i_;       // Integer, Boolean
    double d_;        // Float, DateTime
    QString str_;     // String
    QByteArray blob_; // Blob
  };
  const QString& s_() const { return str_; }
  const QByteArray& b_() const { return blob_; }
  void destroy() noexcept {
    if (type_ == Type::String) str_.~QString();
    else if (type_ == Type::Blob) blob_.~QByteArray();
  }
  void copyFrom(const Variant& o);
  void moveFrom(Variant&& o) noexcept;

 public:
  Variant(const Variant& o) : i_(0) { copyFrom(o); }
  Variant(Variant&& o) noexcept : i_(0) { moveFrom(std::move(o)); }
  Variant& operator=(const Variant& o) {
    if (this != &o) {
      Variant t(o);
      destroy();
      moveFrom(std::move(t));
    }
    return *this;
  }
  Variant& operator=(Variant&& o) noexcept {
    if (this != &o) {
      destroy();
      moveFrom(std::move(o));
    }
    return *this;
  }
  ~Variant() { destroy(); }
};

// Delphi's VarIsNull / VarToStr.
inline bool VarIsNull(const Variant& v) { return v.isNull(); }
inline QString VarToStr(const Variant& v) { return v.toString(); }

}  // namespace rtl
