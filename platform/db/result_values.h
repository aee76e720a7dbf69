#pragma once
// How the engines make a result's values: the room of its block, and its texts from the bytes their
// database hands over.
#include <QString>
#include <QStringDecoder>
#include <algorithm>
#include <new>
#include <vector>

#include "platform/rtl/variant.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace db {

// Asks for a fresh block's room past its first 2 MB in pages of 2 MB where the system gives them:
// each fresh small page costs a fault of its own, and a result of less than that touches no large page.
void LargePages(std::vector<rtl::Variant>& block);

// The texts of one result, widened into blocks of characters that the strings share: each string
// holds a reference to its block (as a copy of a string does), the block goes when its last string
// goes, and a string changed later takes a copy of its own as any shared string does. A block's
// strings cost one allocation among them instead of one each.
// (the block being filled when a result is done stays with the engine, in its Spare: the next result
// fills it again from its start once none of the texts made in it is left)
class Texts {
 public:
  // The last result's block being filled, with one reference of its keeper's own (an engine keeps
  // one for its next result, and lets go of it with release()).
  struct Spare {
    QTypedArrayData<char16_t>* header = nullptr;
    char16_t* data = nullptr;
    void release() {
      if (header && !header->deref()) QTypedArrayData<char16_t>::deallocate(header);
      header = nullptr;
      data = nullptr;
    }
  };

  explicit Texts(Spare& spare) : spare_(spare) {
    if (spare.header && !spare.header->isShared()) {
      block_ = spare.header;
      start_ = at_ = spare.data;
      left_ = spare.header->alloc;
      first_ = false;
      spare = Spare{};
    }
  }
  Texts(const Texts&) = delete;
  Texts& operator=(const Texts&) = delete;
  ~Texts() {
    if (!block_) return;
    if (spare_.header && !spare_.header->deref()) QTypedArrayData<char16_t>::deallocate(spare_.header);
    spare_ = Spare{block_, start_};
  }

  // The text of a column, UTF-8 as the database hands it over.
  [[gnu::always_inline]] QString make(const char* p, int n) {
    if (n <= 0) return QString::fromUtf8(p, n);
    // a long text has a string of its own
    if (n > kLong) return widened(p, n);
    if (left_ < n + 1) next(n + 1);
    char16_t* out = at_;
    // a text with letters beyond ASCII (an accented name) is read into the block as well: UTF-8
    // never takes fewer bytes than the characters it makes
    if (!widen(p, n, out)) n = decode(p, n, out);
    out[n] = 0;
    at_ += n + 1;
    left_ -= n + 1;
    block_->ref();
    return QString(QStringPrivate(block_, out, n));
  }

 private:
  // (characters; the first block is small, for the few texts of a look by key)
  static constexpr int kLong = 256, kFirst = 64, kBlock = 4096;
  Spare& spare_;
  QTypedArrayData<char16_t>* block_ = nullptr;       // the block being filled (one reference of its own)
  char16_t* start_ = nullptr;                        // its first character
  char16_t* at_ = nullptr;
  qsizetype left_ = 0;
  bool first_ = true;

  void next(int need) {
    drop();
    auto [header, data] = QTypedArrayData<char16_t>::allocate(std::max(need, first_ ? kFirst : kBlock));
    first_ = false;
    if (!header) throw std::bad_alloc();
    block_ = header;
    start_ = at_ = data;
    left_ = header->alloc;
  }
  void drop() {
    if (block_ && !block_->deref()) QTypedArrayData<char16_t>::deallocate(block_);
    block_ = nullptr;
  }
  static QString widened(const char* p, int n) {
    QString s(n, Qt::Uninitialized);
    return widen(p, n, reinterpret_cast<char16_t*>(s.data())) ? s : QString::fromUtf8(p, n);
  }
  // Reads n bytes of UTF-8 into characters as QString::fromUtf8 does (a byte order mark kept, a
  // sequence that is not UTF-8 read as the replacement character); how many it made.
  static int decode(const char* p, int n, char16_t* out) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QChar* start = reinterpret_cast<QChar*>(out);
    return static_cast<int>(utf8.appendToBuffer(start, QByteArrayView(p, n)) - start);
  }
  // Widens n bytes into as many characters; false when one of them is not ASCII (the text is then
  // UTF-8 to be read as such). Eight bytes at a time, the last eight overlapping those before.
  static bool widen(const char* p, int n, char16_t* out) {
#if defined(__SSE2__)
    if (n >= 8) {
      const __m128i zero = _mm_setzero_si128();
      __m128i any = zero;
      for (int k = 0;; k += 8) {
        if (k + 8 > n) k = n - 8;
        const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + k));
        any = _mm_or_si128(any, b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_unpacklo_epi8(b, zero));
        if (k + 8 == n) break;
      }
      return (_mm_movemask_epi8(any) & 0xff) == 0;
    }
#endif
    unsigned char any = 0;
    for (int k = 0; k < n; ++k) {
      const unsigned char c = static_cast<unsigned char>(p[k]);
      any |= c;
      out[k] = c;
    }
    return (any & 0x80) == 0;
  }
};

}  // namespace db
