// The report viewer: one page at a time in a scroll area, at a zoom.
#include "platform/report/viewer.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/rtl/exceptions.h"

namespace rpt {

namespace {
// Shows one page of a page list at a time as an image in a scroll area, with navigation, zoom,
// scrolling and printing. Pages arrive through Render, which runs the report, or through SetPages,
// which takes finished ones; both end in showPage. It settles the page number and calls relayout,
// which redraws the image at the factor scale works out from the zoom setting and window size.
// page_ counts from 1 and is 0 without a page, so it is tested before pages_ is indexed.
constexpr int kMargin = 10;   // grey border around the page, screen pixels
}

// Painting only copies the stored image. relayout sets the image and the widget size together, so
// a repaint or scroll never renders the page again.
class TReportViewer::PageWidget : public QWidget {
 public:
  explicit PageWidget(QWidget* parent) : QWidget(parent) {}
  QImage image;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
    if (image.isNull()) return;
    // The shadow is shifted by 3 pixels and must be drawn before the page, which then covers all
    // but its right and bottom edges.
    p.fillRect(QRect(kMargin + 3, kMargin + 3, image.width(), image.height()), QColor(64, 64, 64));
    p.drawImage(kMargin, kMargin, image);
    p.setPen(Qt::black);
    // A one-pixel outline falls just outside the image: for a width of 100 the page fills x 10 to
    // 109 and the lines are at 9 and 110.
    p.drawRect(QRect(kMargin - 1, kMargin - 1, image.width() + 1, image.height() + 1));
  }
};

TReportViewer::TReportViewer(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  // The widget must keep the size relayout gives it, otherwise a page larger than the window would
  // get no scroll bars.
  scroll_->setWidgetResizable(false);
  scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  scroll_->setBackgroundRole(QPalette::Dark);
  pageWidget_ = new PageWidget(scroll_);
  scroll_->setWidget(pageWidget_);
  layout->addWidget(scroll_);
}

TReportViewer::~TReportViewer() = default;

void TReportViewer::SetReport(TReport* report) {
  report_ = report;
  rendered_ = false;
  pages_.clear();
  page_ = 0;
  relayout();
}

void TReportViewer::Render() {
  if (!report_) return;
  setStatus(QStringLiteral("Gerando o relatório..."));
  report_->Prepare();
  pages_ = report_->Pages();
  rendered_ = true;
  // Zero makes showPage see a change even if page 1 was already showing, so the view returns to
  // the top and PageChanged is emitted.
  page_ = 0;
  showPage(1);
}

void TReportViewer::SetPages(const TPageList& pages) {
  pages_ = pages;
  rendered_ = true;
  page_ = 0;
  showPage(1);
}

int TReportViewer::PageCount() const { return static_cast<int>(pages_.size()); }

void TReportViewer::FirstPage() { GotoPage(1); }
// On page 1 this asks for page 0, which showPage clamps back to 1 without emitting PageChanged or
// moving the scroll position.
void TReportViewer::PriorPage() { GotoPage(page_ - 1); }
void TReportViewer::NextPage() { GotoPage(page_ + 1); }
void TReportViewer::LastPage() { GotoPage(PageCount()); }
void TReportViewer::GotoPage(int page) { showPage(page); }

void TReportViewer::showPage(int page) {
  if (pages_.empty()) {
    page_ = 0;
    relayout();
    setStatus(QString());
    return;
  }
  // clamp needs a lower bound no greater than the upper one, which the return for an empty list
  // guarantees.
  page = std::clamp(page, 1, PageCount());
  const bool changed = page != page_;
  page_ = page;
  // Runs before the signal, so that a slot reading PageImage or ZoomPercentage already gets the
  // new page.
  relayout();
  if (changed) {
    scroll_->verticalScrollBar()->setValue(0);
    emit PageChanged(page_);
  }
  setStatus(QStringLiteral("Página %1 de %2").arg(page_).arg(PageCount()));
}

void TReportViewer::SetZoomSetting(TZoomSetting zs) {
  zoomSetting_ = zs;
  relayout();
}

void TReportViewer::SetZoomPercentage(int percent) {
  percent_ = std::clamp(percent, 1, 800);
  zoomSetting_ = TZoomSetting::zsPercentage;
  relayout();
}

double TReportViewer::scale() const {
  if (page_ < 1 || page_ > PageCount()) return 1.0;
  const QSizeF mmSize = pages_[page_ - 1].SizeMm;
  const double w = mm(mmSize.width()), h = mm(mmSize.height());
  // This is the viewport size as if the scroll bars were hidden, so the scale doesn't shift when a
  // bar appears or disappears.
  const QSize vp = scroll_->maximumViewportSize();
  // Room for the vertical bar is always set aside: 800 pixels with a 16-pixel bar leave 800 - 20 -
  // 16 = 764. The floor of 40 keeps the scale positive in a tiny window.
  const double availW = std::max(40, vp.width() - 2 * kMargin - scroll_->verticalScrollBar()->sizeHint().width());
  const double availH = std::max(40, vp.height() - 2 * kMargin);
  switch (zoomSetting_) {
    case TZoomSetting::zsPageWidth: return availW / w;
    // A whole page needs no vertical bar, so its width is given back (764 + 16 = 780); the smaller
    // ratio makes both dimensions fit.
    case TZoomSetting::zsWholePage: return std::min((availW + scroll_->verticalScrollBar()->sizeHint().width()) / w, availH / h);
    case TZoomSetting::zs100Percent: return 1.0;
    case TZoomSetting::zsPercentage: return percent_ / 100.0;
  }
  return 1.0;
}

int TReportViewer::ZoomPercentage() const { return static_cast<int>(std::lround(scale() * 100)); }

QImage TReportViewer::PageImage() const { return pageWidget_->image; }

void TReportViewer::relayout() {
  if (page_ < 1 || page_ > PageCount()) {
    pageWidget_->image = QImage();
    pageWidget_->resize(scroll_->viewport()->size());
    pageWidget_->update();
    return;
  }
  const TReportPage& pg = pages_[page_ - 1];
  const QImage img = PageToImage(pg, scale());
  pageWidget_->image = img;
  pageWidget_->resize(img.width() + 2 * kMargin, img.height() + 2 * kMargin);
  pageWidget_->update();
}

void TReportViewer::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The other zoom settings don't depend on the window size, so their image stays valid.
  if (zoomSetting_ == TZoomSetting::zsPageWidth || zoomSetting_ == TZoomSetting::zsWholePage) relayout();
}

void TReportViewer::setStatus(const QString& s) {
  if (s == status_) return;
  status_ = s;
  emit StatusChanged(status_);
}

bool TReportViewer::ScrollVertical(int steps) {
  QScrollBar* sb = scroll_->verticalScrollBar();
  const int old = sb->value();
  // The bar limits the value to its range, so comparing afterwards shows whether it moved: from 95
  // with a maximum of 100, one step stops at 100 and returns true, the next returns false.
  sb->setValue(old + steps * ScrollStep);
  return sb->value() != old;
}

bool TReportViewer::ScrollHorizontal(int steps) {
  QScrollBar* sb = scroll_->horizontalScrollBar();
  const int old = sb->value();
  sb->setValue(old + steps * ScrollStep);
  return sb->value() != old;
}

// When the page fits, minimum and maximum are equal, and both AtTop and AtBottom are true.
bool TReportViewer::AtTop() const { return scroll_->verticalScrollBar()->value() <= scroll_->verticalScrollBar()->minimum(); }
bool TReportViewer::AtBottom() const { return scroll_->verticalScrollBar()->value() >= scroll_->verticalScrollBar()->maximum(); }
void TReportViewer::ScrollToTop() { scroll_->verticalScrollBar()->setValue(scroll_->verticalScrollBar()->minimum()); }
void TReportViewer::ScrollToBottom() { scroll_->verticalScrollBar()->setValue(scroll_->verticalScrollBar()->maximum()); }

bool TReportViewer::Print() {
  if (pages_.empty()) return false;
  QPrinter printer(QPrinter::HighResolution);
  if (report_ && !report_->PrinterName.isEmpty()) {
    if (!QPrinterInfo::availablePrinterNames().contains(report_->PrinterName))
      throw rtl::Exception(QStringLiteral("Impressora \"%1\" não encontrada.").arg(report_->PrinterName));
    printer.setPrinterName(report_->PrinterName);
  }
  if (!printer.isValid())
    throw rtl::Exception(QStringLiteral("Nenhuma impressora disponível para imprimir o relatório."));
  if (report_) {
    printer.setCopyCount(std::max(1, report_->Copies));
    printer.setDocName(report_->Title.isEmpty() ? report_->Name : report_->Title);
  }
  // The dialog works on the printer configured above, so the user's choices replace the report's
  // settings. Without a report it is always shown.
  if (!report_ || report_->ShowPrintDialog) {
    QPrintDialog dlg(&printer, this);
    if (dlg.exec() != QDialog::Accepted) return false;
  }
  PrintPages(pages_, printer);
  return true;
}

void TReportViewer::PrintTo(QPrinter& printer) {
  if (pages_.empty()) return;
  PrintPages(pages_, printer);
}

}  // namespace rpt
