#pragma once
// Exceptions of the library's run-time. Every message is a QString (the texts are Portuguese).
#include <QString>
#include <exception>
#include <string>

namespace rtl {

class Exception : public std::exception {
 public:
  explicit Exception(QString message);
  const QString& message() const { return message_; }
  void setMessage(QString m);
  const char* what() const noexcept override { return utf8_.c_str(); }

 private:
  QString message_;
  std::string utf8_;
};

// The silent abort: ends the user's action without any message.
class EAbort : public Exception {
 public:
  EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};
[[noreturn]] void Abort();

class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A database error. oraCode is the Oracle error number (1 for ORA-00001, 20001 for ORA-20001), 0 when none.
// message() holds the whole text as the server reports it, e.g. "ORA-00942: table or view does not exist".
class EDatabaseError : public Exception {
 public:
  EDatabaseError(QString message, int oraCode = 0) : Exception(std::move(message)), oraCode_(oraCode) {}
  int oraCode() const { return oraCode_; }

 private:
  int oraCode_;
};

}  // namespace rtl
