#pragma once
// A value that may be empty (Null) or a Boolean, whole number, float, date-time, text or blob.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "platform/rtl/datetime.h"

namespace rtl {

class Variant {
 public:
  enum class Type { Null, Boolean, Integer, Float, DateTime, String, Blob };

  Variant() : i_(0) {}
  Variant(std::nullptr_t) : i_(0) {}
  Variant(bool b) : type_(Type::Boolean), i_(b ? 1 : 0) {}
  Variant(int i) : type_(Type::Integer), i_(i) {}
  Variant(int64_t i) : type_(Type::Integer), int64_(true), i_(i) {}
  Variant(double d) : type_(Type::Float), d_(d) {}
  Variant(const QString& s) : type_(Type::String), str_(s) {}
  Variant(QString&& s) : type_(Type::String), str_(std::move(s)) {}
  Variant(const char* s);
  Variant(const QByteArray& b) : type_(Type::Blob), blob_(b) {}
  static Variant fromDateTime(TDateTime dt) {
    Variant v(dt);
    v.type_ = Type::DateTime;
    return v;
  }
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
  int64_t toInt() const { return type_ == Type::Integer ? i_ : toIntOther(); }
  double toFloat() const {
    if (type_ == Type::Float || type_ == Type::DateTime) return d_;
    return type_ == Type::Integer ? static_cast<double>(i_) : toFloatOther();
  }
  TDateTime toDateTime() const { return type_ == Type::DateTime || type_ == Type::Float ? d_ : toDateTimeOther(); }
  QString toString() const { return type_ == Type::String ? str_ : toStringOther(); }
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
  int64_t toIntOther() const;
  double toFloatOther() const;
  TDateTime toDateTimeOther() const;
  QString toStringOther() const;
  void copyFrom(const Variant& o) {
    if (o.type_ == Type::String) new (&str_) QString(o.str_);
    else if (o.type_ == Type::Blob) new (&blob_) QByteArray(o.blob_);
    else std::memcpy(&i_, &o.i_, sizeof i_);   // the number's bits, whole or float
    type_ = o.type_;
    int64_ = o.int64_;
  }
  // The one moved from keeps its type with an empty text or blob. A text or blob moves by its bytes
  // (Qt's strings and byte arrays may be moved so), and the one moved from gets an empty one.
  void moveFrom(Variant&& o) noexcept {
    std::memcpy(static_cast<void*>(&str_), static_cast<const void*>(&o.str_), sizeof str_);
    if (o.type_ == Type::String) new (&o.str_) QString();
    else if (o.type_ == Type::Blob) new (&o.blob_) QByteArray();
    type_ = o.type_;
    int64_ = o.int64_;
  }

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
