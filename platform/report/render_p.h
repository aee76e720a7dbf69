#pragma once
// Inside of the report run: the drawing operations of a band print and the renderer that lays the
// bands out on pages. Not part of the report interface.
#include <QFontMetricsF>
#include <QPen>
#include <QRectF>
#include <vector>

#include "platform/report/report.h"

class QPainter;

namespace rpt {
namespace detail {

// Text is measured and drawn with pixel fonts this many times the layout size.
constexpr double kTextScale = 10.0;
QFont LayoutFont(const QFont& font);
// Lines of text no wider than width (layout units) for the metrics of a layout font.
QStringList Wrap(const QFontMetricsF& fm, const QString& text, double width);
QString FieldText(db::TField& f, const QString& displayFormat);
QString SysDataText(TSysDataType data, const QString& format, rtl::TDateTime when, int page, int pageCount);

// One drawing operation, in layout units (relative to the band while a band print is built, to the
// sheet once placed on a page).
struct Op {
  enum Kind { Text, SysText, Fill, Lines, Shape, Image };
  Kind kind = Text;
  QString name;               // the component's, for checks of a layout
  QRectF rect;
  // Text and SysText.
  QStringList lines;
  QFont font;                 // a layout font
  QColor color;
  TAlignment align = TAlignment::taLeftJustify;
  bool autoSize = false;
  bool clip = false;
  bool markCut = false;       // a line cut at the box's edge ends in "…"
  double lineHeight = 0;
  double ascent = 0;
  QRectF anchor;              // SysText: the component's box before auto-size
  TSysDataType sysData = TSysDataType::sdDate;
  QString caption, format;
  // Fill and background.
  QColor fillColor;
  // Lines: a frame.
  TFrame frame;
  // Shape.
  TShapeType shape = TShapeType::stRectangle;
  QPen pen;
  bool filled = false;
  // Image.
  QImage image;
  bool stretch = false, keepAspect = false, center = false;

  void translate(double dx, double dy) {
    rect.translate(dx, dy);
    anchor.translate(dx, dy);
  }
};

struct PaintContext {
  int page = 0;
  int pageCount = 0;
  rtl::TDateTime when = 0;
};

void PaintOp(QPainter& p, const Op& op, const PaintContext& ctx);
// The box of a text of that width placed by the alignment rules of auto-size.
QRectF AutoSizeRect(const QRectF& anchor, double textWidth, double lineHeight, TAlignment align);

}  // namespace detail

// One run of a report.
class Renderer {
 public:
  explicit Renderer(TReport& report) : r_(report) {}
  void run();

 private:
  struct Print {
    double height = 0;
    bool pageBreak = false;
    std::vector<detail::Op> ops;
  };

  bool makePrint(TReportBand* band, Print& out);
  void buildOps(TReportBand* band, Print& out);
  double designHeight(TReportBand* band) const;
  void push(Print&& p);
  void emitBand(TReportBand* band);
  void place(Print&& p);
  void flush();
  void startPage();
  void endPage();
  void appendAt(Print&& p, double y);

  void printRecord();
  void printSubDetail(TSubDetail* s);
  void startGroup(int level, bool first);
  void endGroup(int level);
  QString groupKey(TReportGroup* g) const;
  void accumulate(db::TDataSet* ds);
  void resetCalcs(TReportGroup* g, TSubDetail* s);
  void finish();

  TReport& r_;
  std::vector<std::vector<detail::Op>> pages_;
  bool pageOpen_ = false;
  bool bodyContent_ = false;
  double y_ = 0;
  double limit_ = 0;
  double pageW_ = 0, pageH_ = 0, left_ = 0, top_ = 0, bottom_ = 0;
  int bufferOwner_ = -1;        // the group level whose keep-together holds the prints back
  std::vector<Print> buffer_;
  std::vector<TRDBCalc*> calcs_;
};

}  // namespace rpt
