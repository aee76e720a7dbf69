// The preview viewer on the offscreen platform: navigation, zoom, scrolling and printing its pages.
#include <QApplication>
#include <QPrinter>

#include "platform/report/viewer.h"
#include "report_fixture.h"

using namespace rpt;
using namespace rpt_test;

namespace {

// A listing of the titles, one line per title.
void buildListing(TReport& r, db::TDataSet* ds) {
  r.DataSet = ds;
  r.PageHeaderBand()->AddLabel(QStringLiteral("Títulos"), 0, 0)->SetFontSize(16);
  r.DetailBand()->AddDBText(QStringLiteral("ID"), 0, 0, 60);
  r.DetailBand()->AddDBText(QStringLiteral("CLIENTE"), 80, 0, 200);
  r.PageFooterBand()->AddSysData(TSysDataType::sdPageNumber, 0, 0);
}

// Runs the events already queued, so layout and resize work is done before a test reads sizes or
// scroll positions.
void settle() { QApplication::processEvents(); }

int inkPixels(const QImage& img) {
  int n = 0;
  // Steps of two in both directions sample one pixel in four, so the result is a count of dark
  // samples, not of dark pixels; an empty image gives 0.
  for (int y = 0; y < img.height(); y += 2)
    for (int x = 0; x < img.width(); x += 2)
      if (qGray(img.pixel(x, y)) < 128) ++n;
  return n;
}

}  // namespace

// Each test gets a fresh report over 150 titles and a shown viewer, but SetUp neither attaches nor
// renders the report. Tests call SetReport and then Render themselves.
class ReportViewer : public ReportDb {
 protected:
  void SetUp() override {
    ReportDb::SetUp();
    makeTitles(150);
    q = query(QStringLiteral("SELECT ID, CLIENTE FROM TITULO ORDER BY ID"));
    buildListing(r, q.get());
    // Counts report runs, so tests can tell a new run from reuse of pages already rendered.
    r.BeforePrint = [this](TReport&) { ++runs; };
    viewer.resize(800, 600);
    viewer.show();
    settle();
    // Connected after the window is shown and settled, so the recorded lists hold only what the
    // test itself causes.
    QObject::connect(&viewer, &TReportViewer::PageChanged, [this](int p) { changes.push_back(p); });
    QObject::connect(&viewer, &TReportViewer::StatusChanged, [this](const QString& s) { statuses << s; });
  }

  // Members are destroyed in reverse order: the viewer goes before the report it was given, and
  // the report before the query it reads through a plain pointer.
  std::unique_ptr<db::TQuery> q;
  TReport r;
  TReportViewer viewer;
  std::vector<int> changes;
  QStringList statuses;
  int runs = 0;
};

TEST_F(ReportViewer, PagesAreShownOnlyAfterRenderAndNavigationStaysWithinThem) {
  viewer.SetReport(&r);
  EXPECT_FALSE(viewer.Rendered());
  EXPECT_EQ(viewer.CurrentPage(), 0);
  EXPECT_EQ(runs, 0);
  viewer.Render();
  const int n = r.PageCount();
  // The steps below need three pages: with two, LastPage after NextPage would not move and the
  // expected change list would differ.
  ASSERT_GE(n, 3);
  EXPECT_EQ(viewer.PageCount(), n);
  EXPECT_EQ(viewer.CurrentPage(), 1);
  EXPECT_EQ(viewer.StatusText(), QStringLiteral("Página 1 de %1").arg(n));
  EXPECT_TRUE(statuses.contains(QStringLiteral("Página 1 de %1").arg(n)));

  struct Step {
    std::function<void()> action;
    int page;
  };
  // Each step starts on the page the previous one left, so their order matters. Targets out of
  // range are clamped: 99 gives n and 0 gives 1.
  const std::vector<Step> steps{
      {[&] { viewer.NextPage(); }, 2},      {[&] { viewer.LastPage(); }, n},   {[&] { viewer.NextPage(); }, n},
      {[&] { viewer.PriorPage(); }, n - 1}, {[&] { viewer.FirstPage(); }, 1},  {[&] { viewer.PriorPage(); }, 1},
      {[&] { viewer.GotoPage(99); }, n},    {[&] { viewer.GotoPage(0); }, 1},  {[&] { viewer.GotoPage(2); }, 2},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    steps[i].action();
    EXPECT_EQ(viewer.CurrentPage(), steps[i].page) << "step " << i;
  }
  // Render adds the first 1. Of the nine steps, NextPage on the last page and PriorPage on the
  // first add nothing, which leaves eight entries.
  EXPECT_EQ(changes, (std::vector<int>{1, 2, n, n - 1, 1, n, 1, 2}));
  EXPECT_EQ(viewer.StatusText(), QStringLiteral("Página 2 de %1").arg(n));
  EXPECT_EQ(runs, 1);
}

TEST_F(ReportViewer, OnePageReportStaysOnPageOne) {
  // Keeps only IDs up to 3, few enough rows for a single page.
  q->OnFilterRecord = [](db::TDataSet& ds) { return ds.FieldByName(QStringLiteral("ID")).AsInteger() <= 3; };
  q->Open();
  q->SetFiltered(true);
  viewer.SetReport(&r);
  viewer.Render();
  ASSERT_EQ(viewer.PageCount(), 1);
  viewer.NextPage();
  viewer.LastPage();
  viewer.PriorPage();
  viewer.GotoPage(5);
  EXPECT_EQ(viewer.CurrentPage(), 1);
  // The one entry comes from Render; moves that end on the current page are not signalled.
  EXPECT_EQ(changes, std::vector<int>{1});
}

TEST_F(ReportViewer, ZoomSettingsScaleThePage) {
  viewer.SetReport(&r);
  viewer.Render();
  const int a4 = static_cast<int>(std::ceil(mm(210)));
  viewer.SetZoomSetting(TZoomSetting::zs100Percent);
  EXPECT_EQ(viewer.ZoomPercentage(), 100);
  EXPECT_EQ(viewer.PageImage().width(), a4);
  EXPECT_GT(inkPixels(viewer.PageImage()), 50);

  for (int percent : {10, 25, 50, 75, 150}) {
    viewer.SetZoomPercentage(percent);
    EXPECT_EQ(viewer.ZoomSetting(), TZoomSetting::zsPercentage);
    EXPECT_EQ(viewer.ZoomPercentage(), percent);
    // The tolerance absorbs rounding to whole pixels: were a4 794, 10 percent would expect 79.4,
    // and widths 78 to 80 would pass.
    EXPECT_NEAR(viewer.PageImage().width(), a4 * percent / 100.0, 1.5) << percent;
  }

  viewer.SetZoomSetting(TZoomSetting::zsPageWidth);
  if (qEnvironmentVariableIsSet("REPORT_TEST_KEEP")) viewer.grab().save(pdf(QStringLiteral("viewer.png")));
  const int fitted = viewer.PageImage().width();
  EXPECT_LT(fitted, viewer.width());
  // In the 800 pixel window the page must be 741 to 799 wide, leaving some room around it.
  EXPECT_GT(fitted, viewer.width() - 60);
  viewer.resize(1000, 600);
  settle();
  // The window grew by 200 pixels; asking for more than 150 leaves slack for rounding and borders.
  EXPECT_GT(viewer.PageImage().width(), fitted + 150);   // page width follows the window

  viewer.SetZoomSetting(TZoomSetting::zsWholePage);
  EXPECT_LE(viewer.PageImage().height(), 600);
  EXPECT_GT(viewer.PageImage().height(), 500);
  EXPECT_LT(viewer.ZoomPercentage(), 100);
}

TEST_F(ReportViewer, ScrollingBySteps) {
  viewer.SetReport(&r);
  viewer.Render();
  // Enlarged so that the page exceeds the view both ways; otherwise the scroll calls would have
  // nowhere to go.
  viewer.SetZoomPercentage(150);
  settle();
  EXPECT_TRUE(viewer.AtTop());
  // The result tells whether the position moved, so a step up from the top is false.
  EXPECT_FALSE(viewer.ScrollVertical(-1));
  EXPECT_TRUE(viewer.ScrollVertical(1));
  EXPECT_FALSE(viewer.AtTop());
  viewer.ScrollToBottom();
  EXPECT_TRUE(viewer.AtBottom());
  EXPECT_FALSE(viewer.ScrollVertical(1));
  EXPECT_TRUE(viewer.ScrollVertical(-10));
  EXPECT_TRUE(viewer.ScrollHorizontal(1));
  EXPECT_TRUE(viewer.ScrollHorizontal(-1));
  // One step right and one back reached the left edge again.
  EXPECT_FALSE(viewer.ScrollHorizontal(-1));
  viewer.ScrollToTop();
  EXPECT_TRUE(viewer.AtTop());
  // Another page starts at its top.
  viewer.ScrollToBottom();
  viewer.NextPage();
  EXPECT_TRUE(viewer.AtTop());
  // Going back a page shows it from its top as well, whatever the position on the page left. (The
  // preview's Page Up, which then shows the previous page from its bottom, is driven with the key in
  // the preview window's own test.)
  viewer.ScrollToBottom();
  ASSERT_TRUE(viewer.AtBottom());
  viewer.PriorPage();
  EXPECT_EQ(viewer.CurrentPage(), 1);
  EXPECT_TRUE(viewer.AtTop());
  EXPECT_FALSE(viewer.AtBottom());
}

TEST_F(ReportViewer, PrintingThroughTheViewerPrintsThePagesShown) {
  viewer.SetReport(&r);
  viewer.Render();
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const QString file = pdf(QStringLiteral("viewer.pdf"));
  printer.setOutputFileName(file);
  viewer.PrintTo(printer);
  EXPECT_EQ(runs, 1);   // not run again
  EXPECT_EQ(pdfPages(file), r.PageCount());
  const QString text = pdfText(file);
  // The heading sits in the page header band, so it must occur once per page.
  EXPECT_EQ(countOf(text, QStringLiteral("Títulos")), r.PageCount());
  EXPECT_TRUE(text.contains(QStringLiteral("CLIENTE 1")));

  TReportViewer empty;
  EXPECT_FALSE(empty.Print());   // nothing rendered: nothing to print, no dialog
}
