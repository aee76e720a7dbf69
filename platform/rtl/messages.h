#pragma once
// The messages of a failed conversion of a typed text, in Portuguese, saying what to type.
#include <QString>

class QFileDevice;

namespace rtl {

QString InvalidIntegerMessage(const QString& text);
QString InvalidFloatMessage(const QString& text);
QString InvalidDateMessage(const QString& text);
QString InvalidDateTimeMessage(const QString& text);

// Why a file could not be opened, read or written, in Portuguese and in words the clerk can act on
// ("o arquivo ou a pasta não existe", "não há espaço livre no disco"): the system gives its reason in
// English, or "Unknown error".
QString FileErrorReason(const QFileDevice& file);

}  // namespace rtl
