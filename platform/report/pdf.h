#pragma once
// Report pages as a PDF document in memory, written by our own paint engine: the pages are painted
// on it and each drawing becomes PDF operators. Fonts are embedded as TrueType subsets that
// are made once in the process (the printable Latin-1 characters, grown when a page uses another
// glyph) and copied into every file; images are compressed once and reused while they repeat.
#include <QByteArray>
#include <QString>

#include "platform/report/report.h"

namespace rpt {

// One PDF page per report page, each of its page's size. Empty on failure.
QByteArray PdfDocument(const TPageList& pages, const QString& title = QString());

}  // namespace rpt
