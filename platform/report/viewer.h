#pragma once
// The report viewer of the preview window: shows one page of a report's page list at a time, with
// page navigation, zoom and scrolling; the window around it owns the buttons and the page box.
#include <QString>
#include <QWidget>

#include "platform/report/report.h"

class QPrinter;
class QScrollArea;

namespace rpt {

enum class TZoomSetting { zsPageWidth, zsWholePage, zs100Percent, zsPercentage };

class TReportViewer : public QWidget {
  Q_OBJECT
 public:
  explicit TReportViewer(QWidget* parent = nullptr);
  ~TReportViewer() override;

  // The report shown. Render() runs it (Prepare) and shows its first page; SetReport alone shows
  // nothing until then. The viewer does not own the report.
  void SetReport(TReport* report);
  TReport* Report() const { return report_; }
  void Render();
  bool Rendered() const { return rendered_; }
  // Shows pages already rendered (no report run); the viewer keeps its own copy.
  void SetPages(const TPageList& pages);

  int PageCount() const;
  const TPageList& Pages() const { return pages_; }
  int CurrentPage() const { return page_; }   // 1-based; 0 when there is no page
  void FirstPage();
  void PriorPage();
  void NextPage();
  void LastPage();
  void GotoPage(int page);                    // clipped to 1..PageCount

  TZoomSetting ZoomSetting() const { return zoomSetting_; }
  void SetZoomSetting(TZoomSetting zs);       // page width, whole page, 100 %
  void SetZoomPercentage(int percent);        // zsPercentage at that size (1 to 800)
  int ZoomPercentage() const;                 // the scale in use, in percent of the page's real size

  // Scrolling by steps (one step is ScrollStep screen pixels); false when already at that edge.
  int ScrollStep = 20;
  bool ScrollVertical(int steps);             // negative: up
  bool ScrollHorizontal(int steps);           // negative: left
  bool AtTop() const;
  bool AtBottom() const;
  void ScrollToTop();
  void ScrollToBottom();

  QString StatusText() const { return status_; }

  // Prints the pages shown (they are not rendered again) on the report's printer settings; false when
  // the user cancelled the print dialog or there is nothing to print.
  bool Print();
  void PrintTo(QPrinter& printer);            // a printer set up by the caller, no dialog

  // The page as it is painted (for checks): an image at the current zoom.
  QImage PageImage() const;

 signals:
  void PageChanged(int page);
  void StatusChanged(const QString& text);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  class PageWidget;
  void showPage(int page);
  void relayout();
  void setStatus(const QString& s);
  double scale() const;   // screen pixels per layout unit

  TReport* report_ = nullptr;
  TPageList pages_;
  bool rendered_ = false;
  int page_ = 0;
  TZoomSetting zoomSetting_ = TZoomSetting::zsPageWidth;
  int percent_ = 100;
  QString status_;
  QScrollArea* scroll_ = nullptr;
  PageWidget* pageWidget_ = nullptr;
};

}  // namespace rpt
