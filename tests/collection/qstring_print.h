#pragma once
// Readable QString values in test failures.
#include <QString>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
#include <QStringList>
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join(" ; ").toStdString() << '}'; }
