#pragma once
// Report pages as a PDF document in memory, written by our own paint engine: the pages are painted
// on it and each drawing becomes PDF operators. Fonts are embedded as TrueType subsets of the glyphs
// the document shows; images are compressed once and reused while they repeat.
#include <QByteArray>
#include <QPointF>
#include <QString>

#include "platform/report/report.h"

class QPainter;

namespace rpt {

// One PDF page per report page, each of its page's size. Empty on failure.
QByteArray PdfDocument(const TPageList& pages, const QString& title = QString());

// A line of Latin text (no decoration, nothing to shape) drawn at its baseline point straight on the
// PDF paint engine, as the painter's text drawing would draw it there, without laying it out again;
// false when the painter paints elsewhere or the text needs the text layout.
bool DrawPlainTextOnPdf(QPainter& p, const QPointF& at, const QString& text);
// Set, every text goes through the painter's text drawing (the tests compare the two).
bool& PdfTextThroughPainter();

}  // namespace rpt
