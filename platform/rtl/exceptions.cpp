/*
 * Stores each exception message both as QString and as UTF-8, so what() can point at kept text.
 */
#include "platform/rtl/exceptions.h"

namespace rtl {

Exception::Exception(QString message) : message_(std::move(message)), utf8_(message_.toStdString()) {}

void Exception::setMessage(QString m) {
  message_ = std::move(m);
  utf8_ = message_.toStdString();
}

void Abort() { throw EAbort(); }

}  // namespace rtl
