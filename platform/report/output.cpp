// Pages to PDF files and printers; the report's output commands.
#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/report/pdf.h"
#include "platform/report/report.h"
#include "platform/report/viewer.h"
#include "platform/rtl/exceptions.h"

namespace rpt {

namespace {

// The sheet as a page layout without margins: a size standing on its short side, turned when wider.
QPageLayout layoutFor(const QSizeF& sizeMm) {
  // QPageLayout wants the upright size plus an orientation, so a 297 x 210 mm sheet goes in as 210
  // x 297 turned to landscape; a square sheet counts as portrait.
  const bool landscape = sizeMm.width() > sizeMm.height();
  QSizeF portrait = landscape ? QSizeF(sizeMm.height(), sizeMm.width()) : sizeMm;
  QPageSize size(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
  return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                     QPageLayout::Millimeter);
}

TPreviewHandler& previewHandler() {
  static TPreviewHandler handler;
  return handler;
}

}  // namespace

// Even an empty page list gives a document of one blank sheet, so empty bytes mean that painting a
// page failed; this, a failed open, a short write and a failed commit all raise the same
// exception.
void WritePdf(const TPageList& pages, const QString& fileName, const QString& title) {
  // The document is made in memory, then written aside and moved into place when every byte is
  // written: a failed write leaves no half file and keeps the file it was to replace.
  const QByteArray bytes = PdfDocument(pages, title);
  QSaveFile file(fileName);
  // Unbuffered, so that a short write shows in the count written.
  if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size() ||
      !file.commit())
    throw rtl::Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(fileName));
}

void PrintPages(const TPageList& pages, QPrinter& printer) {
  // The origin becomes the corner of the paper instead of the printable area, matching the zero
  // margins of layoutFor.
  printer.setFullPage(true);
  // begin() starts the first sheet, so its size must be set before it; later sheets get theirs
  // just before newPage().
  if (!pages.empty()) printer.setPageLayout(layoutFor(pages.front().SizeMm));
  QPainter p;
  if (!p.begin(&printer))
    throw rtl::Exception(QStringLiteral("Não foi possível imprimir na impressora \"%1\".").arg(printer.printerName()));
  for (size_t i = 0; i < pages.size(); ++i) {
    if (i > 0) {
      printer.setPageLayout(layoutFor(pages[i].SizeMm));
      printer.newPage();
    }
    // Without save and restore the scale of one page would multiply into the next.
    p.save();
    p.scale(printer.logicalDpiX() / kUnitsPerInch, printer.logicalDpiY() / kUnitsPerInch);
    pages[i].Paint(p);
    p.restore();
  }
  p.end();
}

// Sizes round up so that a fraction of a pixel at the right or bottom edge is kept, and are at
// least 1 because a painter cannot draw on an empty image.
QImage PageToImage(const TReportPage& page, double pixelsPerUnit) {
  const int w = std::max(1, static_cast<int>(std::ceil(mm(page.SizeMm.width()) * pixelsPerUnit)));
  const int h = std::max(1, static_cast<int>(std::ceil(mm(page.SizeMm.height()) * pixelsPerUnit)));
  QImage img(w, h, QImage::Format_RGB32);
  // The resolution stays fixed whatever pixelsPerUnit is: a font sized in points resolves the same
  // at every zoom, and only the scale below enlarges it.
  img.setDotsPerMeterX(3780);   // 96 dpi
  img.setDotsPerMeterY(3780);
  // A new QImage holds uninitialized pixels.
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.scale(pixelsPerUnit, pixelsPerUnit);
  page.Paint(p);
  p.end();
  return img;
}

QStringList AvailablePrinters() { return QPrinterInfo::availablePrinterNames(); }

// Setting an empty handler brings back the plain dialog of Preview.
void SetPreviewHandler(TPreviewHandler handler) { previewHandler() = std::move(handler); }

// False tells that the user cancelled the print dialog; failures are raised as exceptions, and a
// preview counts as done however it was closed.
bool TReport::Print() {
  switch (DeviceType) {
    case TDeviceType::dtScreen: Preview(); return true;
    case TDeviceType::dtPrinter: return PrintToPrinter();
    case TDeviceType::dtPdfFile: ExportToPdf(OutputFileName); return true;
  }
  return false;
}

void TReport::Preview() {
  if (previewHandler()) {
    previewHandler()(*this);
    return;
  }
  // A plain preview when the application has registered none.
  QDialog dlg;
  dlg.setWindowTitle(Title.isEmpty() ? QStringLiteral("Visualização") : Title);
  auto* viewer = new TReportViewer(&dlg);
  auto* buttons = new QHBoxLayout;
  auto add = [&](const QString& caption, auto slot) {
    auto* b = new QPushButton(caption, &dlg);
    QObject::connect(b, &QPushButton::clicked, &dlg, slot);
    buttons->addWidget(b);
  };
  add(QStringLiteral("&Imprime"), [viewer] { viewer->Print(); });
  add(QStringLiteral("<<"), [viewer] { viewer->FirstPage(); });
  add(QStringLiteral("<"), [viewer] { viewer->PriorPage(); });
  add(QStringLiteral(">"), [viewer] { viewer->NextPage(); });
  add(QStringLiteral(">>"), [viewer] { viewer->LastPage(); });
  add(QStringLiteral("&Sair"), [&dlg] { dlg.accept(); });
  buttons->addStretch();
  auto* layout = new QVBoxLayout(&dlg);
  layout->addLayout(buttons);
  layout->addWidget(viewer, 1);
  // The viewer needs its report before Render. exec() then blocks until the dialog closes, so the
  // report and the locals used by the button slots outlive every click.
  viewer->SetReport(this);
  viewer->Render();
  dlg.resize(900, 700);
  dlg.exec();
}

bool TReport::PrintToPrinter() {
  QPrinter printer(QPrinter::HighResolution);
  if (!PrinterName.isEmpty()) {
    // The name must match an installed printer exactly, letter case included.
    if (!QPrinterInfo::availablePrinterNames().contains(PrinterName))
      throw rtl::Exception(QStringLiteral("Impressora \"%1\" não encontrada.").arg(PrinterName));
    printer.setPrinterName(PrinterName);
  }
  if (!printer.isValid() && printer.outputFileName().isEmpty())
    throw rtl::Exception(QStringLiteral("Nenhuma impressora disponível para imprimir o relatório."));
  printer.setCopyCount(std::max(1, Copies));
  printer.setDocName(Title.isEmpty() ? Name : Title);
  Prepare();
  // The dialog edits this same printer, so the user's choices replace the name and copies set
  // above, but PrintPages still imposes each page's own paper size.
  if (ShowPrintDialog) {
    QPrintDialog dlg(&printer);
    if (dlg.exec() != QDialog::Accepted) return false;
  }
  PrintPages(pages_, printer);
  return true;
}

// The caller's printer keeps its own settings; the document name is filled in only when empty, and
// PrintPages sets the page layout.
void TReport::PrintTo(QPrinter& printer) {
  Prepare();
  if (printer.docName().isEmpty()) printer.setDocName(Title.isEmpty() ? Name : Title);
  PrintPages(pages_, printer);
}

void TReport::ExportToPdf(const QString& fileName) {
  // Checked first, so a missing name fails before the report is prepared.
  if (fileName.isEmpty()) throw rtl::Exception(QStringLiteral("Arquivo PDF não informado."));
  Prepare();
  WritePdf(pages_, fileName, Title);
}

}  // namespace rpt
