#pragma once
// A value that may be empty (Null) or a Boolean, whole number, float, date-time, text or blob.
#include <QByteArray>
#include <QString>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "platform/rtl/datetime.h"

namespace rtl {

class Variant {
 public:
  enum class Type : uint8_t { Null, Boolean, Integer, Float, DateTime, String, Blob };

  Variant() : i_(0) {}
  Variant(std::nullptr_t) : i_(0) {}
  Variant(bool b) : type_(Type::Boolean), i_(b ? 1 : 0) {}
  Variant(int i) : type_(Type::Integer), i_(i) {}
  Variant(int64_t i) : type_(Type::Integer), flags_(kInt64), i_(i) {}
  Variant(double d) : type_(Type::Float), d_(d) {}
  Variant(const QString& s) : Variant(QString(s)) {}
  Variant(QString&& s) : type_(Type::String), i_(0) { takeText(std::move(s)); }
  Variant(const char* s);
  Variant(const QByteArray& b) : type_(Type::Blob), blob_(b.isNull() ? nullptr : new QByteArray(b)) {}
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
  bool isInt64() const { return type_ == Type::Integer && (flags_ & kInt64); }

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
  QString toString() const { return type_ == Type::String ? s_() : toStringOther(); }
  QByteArray toBlob() const;

  // Strict equality of type class and value (numbers compare by value across Integer/Float).
  bool operator==(const Variant& o) const;
  bool operator!=(const Variant& o) const { return !(*this == o); }

 private:
  // Kept small (16 bytes): result sets hold many of them, and a list of thousands of rows of a
  // hundred columns fills tens of megabytes of fresh memory with them. The type and the text's
  // length and place fill the first half, the value the other.
  // A text is kept in one of three forms: one reference to the characters' block with their place
  // in it (a text made of its own block, or one of the many texts of a result that share a block:
  // the common case); the characters alone (a text of fixed characters, which has no block); or,
  // for any other text, a string of its own on the heap. A blob is a byte array of its own on the
  // heap (none for a null one).
  static constexpr uint8_t kInt64 = 1;          // Integer: made from a 64-bit value
  static constexpr uint8_t kFixedText = 2;      // String: characters without a block (raw_)
  static constexpr uint8_t kTextOfItsOwn = 4;   // String: a string of its own (box_)
  Type type_ = Type::Null;
  uint8_t flags_ = 0;
  uint16_t at_ = 0;     // String in a block: the characters' place, in characters from the block's start
  uint32_t n_ = 0;      // String in a block or fixed: its length
  union {
    int64_t i_;                 // Integer, Boolean
    double d_;                  // Float, DateTime
    QArrayData* block_;         // String in a block (one reference held)
    const char16_t* raw_;       // String of fixed characters
    QString* box_;              // String of its own
    QByteArray* blob_;          // Blob (nullptr: empty)
  };

  char16_t* inBlock() const { return reinterpret_cast<char16_t*>(block_) + at_; }
  void takeText(QString&& s) {
    QStringPrivate& d = s.data_ptr();
    if (static_cast<size_t>(d.size) <= UINT32_MAX) {
      if (!d.d_ptr()) {
        flags_ = kFixedText;
        raw_ = d.data();
        n_ = static_cast<uint32_t>(d.size);
        return;
      }
      const uintptr_t from = reinterpret_cast<uintptr_t>(d.d_ptr()), to = reinterpret_cast<uintptr_t>(d.data());
      if (to >= from && (to - from) / sizeof(char16_t) <= UINT16_MAX && (to - from) % sizeof(char16_t) == 0) {
        // the string's reference passes to this value
        block_ = d.d_ptr();
        at_ = static_cast<uint16_t>((to - from) / sizeof(char16_t));
        n_ = static_cast<uint32_t>(d.size);
        new (&d) QStringPrivate();
        return;
      }
    }
    flags_ = kTextOfItsOwn;
    box_ = new QString(std::move(s));
  }
  QString s_() const {
    if (flags_ & kTextOfItsOwn) return *box_;
    if (flags_ & kFixedText) return QString(QStringPrivate(nullptr, const_cast<char16_t*>(raw_), n_));
    block_->ref();
    return QString(QStringPrivate(static_cast<QTypedArrayData<char16_t>*>(block_), inBlock(), n_));
  }
  QByteArray b_() const { return blob_ ? *blob_ : QByteArray(); }
  void destroy() noexcept {
    if (type_ == Type::String) {
      if (flags_ & kTextOfItsOwn)
        delete box_;
      else if (!(flags_ & kFixedText)) {
        QStringPrivate held(static_cast<QTypedArrayData<char16_t>*>(block_), inBlock(), n_);   // lets go of the reference
      }
    } else if (type_ == Type::Blob) {
      delete blob_;
    }
  }
  int64_t toIntOther() const;
  double toFloatOther() const;
  TDateTime toDateTimeOther() const;
  QString toStringOther() const;
  void copyFrom(const Variant& o) {
    std::memcpy(static_cast<void*>(this), static_cast<const void*>(&o), sizeof *this);
    if (o.type_ == Type::String) {
      if (o.flags_ & kTextOfItsOwn)
        box_ = new QString(*o.box_);
      else if (!(o.flags_ & kFixedText))
        block_->ref();
    } else if (o.type_ == Type::Blob && o.blob_) {
      blob_ = new QByteArray(*o.blob_);
    }
  }
  // The one moved from keeps its type with an empty text or blob.
  void moveFrom(Variant&& o) noexcept {
    std::memcpy(static_cast<void*>(this), static_cast<const void*>(&o), sizeof *this);
    if (o.type_ == Type::String) {
      o.flags_ = kFixedText;
      o.raw_ = nullptr;
      o.n_ = 0;
    } else if (o.type_ == Type::Blob) {
      o.blob_ = nullptr;
    }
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
