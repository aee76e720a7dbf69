#pragma once
// GoogleTest prints a QString (and a list of them) as its text in a failure message.
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join(" ; ").toStdString() << '}'; }
