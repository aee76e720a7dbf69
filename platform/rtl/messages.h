#pragma once
// The messages of a failed conversion of a typed text, in Portuguese, saying what to type.
#include <QString>

namespace rtl {

QString InvalidIntegerMessage(const QString& text);
QString InvalidFloatMessage(const QString& text);
QString InvalidDateMessage(const QString& text);
QString InvalidDateTimeMessage(const QString& text);

}  // namespace rtl
