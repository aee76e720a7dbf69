#pragma once
// A NUMBER value that neither a 64-bit integer nor a double holds (more than 15 significant digits
// that are no double's shortest form, a whole number beyond 64 bits) is kept as a blob: three marker
// bytes and its digits as text ("-12345678901234567890", "0.333...": a point, no needless zero,
// scientific only beyond 64 characters). Every value has one such form, so two of them are equal
// when their bytes are, and the embedded database's own equality, grouping and indexes find them.
#include <QString>
#include <string>
#include <string_view>

namespace db::adapter {

// The text of a kept number, or an empty view when the blob is none.
inline std::string_view StoredNumberDigits(const void* blob, int bytes) {
  if (!blob || bytes < 4 || bytes > 200) return {};
  const char* p = static_cast<const char*>(blob);
  if (p[0] != '\0' || p[1] != 'K' || p[2] != 'N') return {};
  return {p + 3, static_cast<size_t>(bytes - 3)};
}

inline std::string StoredNumberBlob(std::string_view digits) {
  std::string b("\0KN", 3);
  b.append(digits);
  return b;
}

// The value as the library reads numbers written out: with its decimal comma.
inline QString StoredNumberText(std::string_view digits) {
  QString s = QString::fromLatin1(digits.data(), static_cast<qsizetype>(digits.size()));
  s.replace(QLatin1Char('.'), QLatin1Char(','));
  return s;
}

}  // namespace db::adapter
