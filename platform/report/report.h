#pragma once
// Banded reports over datasets, laid out into a list of pages (the drawing operations of each page)
// that are painted on Qt's painter for the preview viewer, a printer or a PDF file.
//
// Geometry of bands and components is in layout units of 1/96 inch (the screen pixels of the report
// designers: a grid column 100 wide is a text 100 wide); mm() converts millimetres. Paper and margins
// are set in millimetres.
//
// A report run (Prepare) prints, in this order: the page header of each page, the title band on the
// first page, the column header of each page; for each record of the report's dataset (once when there
// is none): the headers of the groups that start, the detail band, the sub-details (each over its own
// dataset, reopened per master record), the footers of the groups that end; then the summary. The page
// footer closes every page at its bottom margin. A band grows to hold its components (memos and
// word-wrapped texts stretch); disabled bands and bands whose before-print handler clears PrintBand
// print nothing.
#include <QColor>
#include <QFont>
#include <QImage>

class QPainter;
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/variant.h"

class QPrinter;

namespace db {
class TDataSet;
class TField;
}

namespace rpt {

using rtl::Variant;

constexpr double kUnitsPerInch = 96.0;
inline double mm(double millimetres) { return millimetres * kUnitsPerInch / 25.4; }
inline double unitsToMm(double units) { return units * 25.4 / kUnitsPerInch; }

class TReport;
class TReportBand;
class TReportGroup;
class TSubDetail;

// ---------------------------------------------------------------------------------------------
// Text measurement (layout units, for a font as printed).

double TextWidth(const QFont& font, const QString& text);
double LineHeight(const QFont& font);
// Breaks a text into lines no wider than width: at blanks where possible, inside a word only when the
// word alone is wider than the line; line breaks in the text are kept. Blanks at a break are dropped.
QStringList WrapText(const QString& text, const QFont& font, double width);
// The family every printed layout uses: installed by the set-up and asked for by its own name, so
// that the pages are the same on every machine (a machine maps "Arial" to whatever it has).
const QString& PrintFamily();
// Throws, naming the package to install, when the machine would give another family instead.
void CheckPrintFont();
// The font the components start with (the print family, 10 points).
QFont DefaultFont();

// ---------------------------------------------------------------------------------------------
// Page set-up.

enum class TPaperSize { A4, Letter, Custom };
enum class TOrientation { Portrait, Landscape };

struct TPageSetup {
  TPaperSize PaperSize = TPaperSize::A4;
  TOrientation Orientation = TOrientation::Portrait;
  // Paper of a Custom size as given (width x height, mm); A4 and Letter ignore them.
  double PaperWidthMm = 210.0;
  double PaperHeightMm = 297.0;
  double LeftMarginMm = 10.0, TopMarginMm = 10.0, RightMarginMm = 10.0, BottomMarginMm = 10.0;

  void SetCustomSize(double widthMm, double heightMm);   // PaperSize := Custom
  // The sheet as printed (orientation applied), in mm.
  double PageWidthMm() const;
  double PageHeightMm() const;
  // The area between the margins, in layout units.
  double PrintableWidth() const;
  double PrintableHeight() const;
};

// ---------------------------------------------------------------------------------------------
// Components.

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

// The lines drawn around a band or a component.
struct TFrame {
  bool DrawTop = false, DrawBottom = false, DrawLeft = false, DrawRight = false;
  double Width = 1.0;             // layout units
  QColor Color = Qt::black;
  void SetAll(bool on) { DrawTop = DrawBottom = DrawLeft = DrawRight = on; }
  bool Any() const { return DrawTop || DrawBottom || DrawLeft || DrawRight; }
};

class TReportComponent {
 public:
  virtual ~TReportComponent();
  QString Name;
  double Left = 0, Top = 0, Width = 64, Height = 17;   // layout units, relative to the band
  bool Visible = true;
  int Tag = 0;   // free for the report's own code
  TFrame Frame;

  TReportBand* Band() const { return band_; }
  void SetBounds(double left, double top, double width, double height);
  double Right() const { return Left + Width; }
  void BringToFront();    // painted after the band's other components
  void SendToBack();

 protected:
  friend class TReportBand;
  friend class Renderer;
  TReportBand* band_ = nullptr;
};

// Common ground of the components that print text.
class TTextComponent : public TReportComponent {
 public:
  QFont Font = DefaultFont();
  QColor FontColor = Qt::black;
  TAlignment Alignment = TAlignment::taLeftJustify;
  // Auto-size: the width follows the text (a right-aligned text keeps its right edge). Off: the text is
  // clipped to Width.
  bool AutoSize = true;
  bool Transparent = true;
  QColor Color = Qt::white;       // background when not transparent
  bool WordWrap = false;          // lines wrapped at Width
  bool Stretch = false;           // height grows to hold every wrapped line (memos: on)
  // A line cut at Width ends in "…", so that the reader sees that the value goes on.
  bool MarkCut = false;

  void SetFontSize(double points) { Font.setPointSizeF(points); }
  void SetBold(bool bold) { Font.setBold(bold); }
  // The text as it would print now (data read from the current record).
  virtual QString Text() const = 0;
};

// A fixed caption.
class TRLabel : public TTextComponent {
 public:
  QString Caption;
  QString Text() const override { return Caption; }
};

// The value of a field of the current record: DisplayFormat (FormatFloat / FormatDateTime masks such as
// ",0.00", "#,##0.00", "R$,0.00", "dd/mm/yyyy") when set, else the field's own display text; Null
// prints nothing. DataSet null: the dataset of the band (the sub-detail's for its bands, the report's
// otherwise).
class TRDBText : public TTextComponent {
 public:
  db::TDataSet* DataSet = nullptr;
  QString DataField;
  QString DisplayFormat;
  QString Text() const override;
};

// Lines of text, word-wrapped at Width; the box grows to hold them. With a DataField the lines are the
// field's text.
class TRMemo : public TTextComponent {
 public:
  TRMemo() { AutoSize = false; WordWrap = true; Stretch = true; }
  QStringList Lines;
  db::TDataSet* DataSet = nullptr;
  QString DataField;
  QString Text() const override;
};

enum class TCalcFunction { Sum, Count, Average, Minimum, Maximum };

// A running figure over the records printed: the sum (count, ...) of a field of the detail (or of a
// sub-detail's dataset), reset when ResetGroup starts (never when null).
class TRDBCalc : public TTextComponent {
 public:
  db::TDataSet* DataSet = nullptr;
  QString DataField;
  TCalcFunction Function = TCalcFunction::Sum;
  QString DisplayFormat;
  TReportGroup* ResetGroup = nullptr;
  double Value() const;
  QString Text() const override;
  void Reset();

 private:
  friend class Renderer;
  void accumulate();
  double sum_ = 0, min_ = 0, max_ = 0;
  long long count_ = 0;
};

// A check box with its caption: a square, ticked when Checked, the caption to its right (the box is
// as high as a line of the font).
class TRCheckBox : public TTextComponent {
 public:
  QString Caption;
  bool Checked = false;
  QString Text() const override { return Caption; }
};

enum class TSysDataType { sdDate, sdTime, sdDateTime, sdPageNumber, sdPageCount, sdPageNofM };

// Data of the run: date and time of printing ("dd/mm/yyyy", "hh:nn:ss", or DisplayFormat), page number,
// page count, "n de m". Text is printed before the value.
class TRSysData : public TTextComponent {
 public:
  TSysDataType Data = TSysDataType::sdDate;
  QString Caption;        // printed before the value ("Página: ")
  QString DisplayFormat;  // for the date and time kinds
  QString Text() const override;   // as it prints on the page being rendered
};

// A picture: from a file, from image data (a blob) or from a blob field. Stretch fits it to the box,
// Center centres it unscaled, otherwise it is drawn at its own size from the top left corner.
class TRImage : public TReportComponent {
 public:
  QImage Picture;
  bool Stretch = false;
  bool KeepAspectRatio = false;   // with Stretch
  bool Center = false;
  db::TDataSet* DataSet = nullptr;   // a blob field read for every print when DataField is set
  QString DataField;
  bool LoadFromFile(const QString& fileName);   // false (and the picture kept) when unreadable
  bool LoadFromData(const QByteArray& data);
  void Clear() { Picture = QImage(); }
  bool Empty() const { return Picture.isNull(); }
};

enum class TShapeType { stRectangle, stRoundRect, stEllipse, stHorLine, stVertLine, stTopLine, stBottomLine, stLeftLine, stRightLine, stTick };

// Lines and frames. stHorLine and stVertLine are drawn through the middle of the box, the edge kinds
// along that edge; stTick is a check mark inside the box.
class TRShape : public TReportComponent {
 public:
  TShapeType Shape = TShapeType::stRectangle;
  double PenWidth = 1.0;
  QColor PenColor = Qt::black;
  Qt::PenStyle PenStyle = Qt::SolidLine;
  bool Filled = false;
  QColor BrushColor = Qt::white;
};

// ---------------------------------------------------------------------------------------------
// Bands.

enum class TBandType {
  btTitle, btPageHeader, btColumnHeader, btGroupHeader, btDetail, btSubDetailHeader, btSubDetail,
  btSubDetailFooter, btGroupFooter, btSummary, btPageFooter
};

class TReportBand {
 public:
  TReportBand(TReport* report, TBandType type);
  ~TReportBand();
  TReportBand(const TReportBand&) = delete;
  TReportBand& operator=(const TReportBand&) = delete;

  QString Name;
  TBandType BandType() const { return type_; }
  TReport* Report() const { return report_; }
  double Height = 0;        // at least this high; grows to hold its components
  double Width() const;     // the page between its margins
  bool Enabled = true;
  TFrame Frame;
  QColor Color;             // background; invalid = none

  // Before each print of the band: may change components or clear printBand to skip this print.
  std::function<void(TReportBand&, bool& printBand)> BeforePrint;
  // After each print of the band.
  std::function<void(TReportBand&)> AfterPrint;

  // The dataset the band's data components read by default.
  db::TDataSet* DataSet() const;

  // Components, painted in this order.
  template <class T>
  T* Add() {
    auto c = std::make_unique<T>();
    T* raw = c.get();
    adopt(std::move(c));
    return raw;
  }
  TRLabel* AddLabel(const QString& caption, double left, double top);
  TRDBText* AddDBText(const QString& dataField, double left, double top, double width);
  TRSysData* AddSysData(TSysDataType data, double left, double top);
  TRShape* AddShape(TShapeType shape, double left, double top, double width, double height);
  TRImage* AddImage(double left, double top, double width, double height);
  TRMemo* AddMemo(double left, double top, double width, double height);
  TRCheckBox* AddCheckBox(const QString& caption, bool checked, double left, double top);
  void Remove(TReportComponent* c);            // destroys it
  void MoveTo(TReportComponent* c, TReportBand* other);   // same coordinates, other band
  TReportComponent* FindComponent(const QString& name) const;
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TReportComponent* Component(int i) const { return components_.at(i).get(); }

 private:
  friend class TReportComponent;
  friend class TReport;
  friend class Renderer;
  void adopt(std::unique_ptr<TReportComponent> c);
  TReport* report_;
  TBandType type_;
  TSubDetail* sub_ = nullptr;
  std::vector<std::unique_ptr<TReportComponent>> components_;
};

// A group over the report's records: starts whenever the key changes (the DataField's text, or
// KeyOf when set); the header prints before its first record, the footer after its last. KeepTogether
// starts a new page for a group that would not fit on the rest of the page (a group longer than a page
// still breaks).
class TReportGroup {
 public:
  QString Name;
  QString DataField;
  std::function<QString(db::TDataSet&)> KeyOf;
  bool KeepTogether = false;
  bool StartNewPage = false;      // every group but the first starts on a new page
  TReportBand* Header() const { return header_; }
  TReportBand* Footer() const { return footer_; }

 private:
  friend class TReport;
  friend class Renderer;
  TReportBand* header_ = nullptr;
  TReportBand* footer_ = nullptr;
  QString key_;
};

// Records of a second dataset under each master record (after the detail band): its header before the
// first of them, the detail per record, the footer after the last. Per master record OnMasterRecord runs
// (to bind the master's key), then the dataset is reopened (Reopen) and read from its first record.
// Without a dataset the detail prints once per master record. An empty dataset prints neither header
// nor footer unless PrintIfEmpty.
class TSubDetail {
 public:
  QString Name;
  db::TDataSet* DataSet = nullptr;
  bool Reopen = true;
  bool PrintIfEmpty = false;
  bool Enabled = true;
  std::function<void(TSubDetail&)> OnMasterRecord;
  TReportBand* Header() const { return header_; }
  TReportBand* Detail() const { return detail_; }
  TReportBand* Footer() const { return footer_; }

 private:
  friend class TReport;
  friend class Renderer;
  TReportBand* header_ = nullptr;
  TReportBand* detail_ = nullptr;
  TReportBand* footer_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Pages and output.

namespace detail {
struct Op;
}

// A laid-out page: its drawing operations, painted on demand on any painter (screen image, printer,
// PDF), so that a page is never recorded in between.
struct TReportPage {
  QSizeF SizeMm;        // the sheet (orientation applied)
  // Paints the page; the painter's coordinates are layout units from the sheet's top left corner.
  void Paint(QPainter& painter) const;

  std::shared_ptr<const std::vector<detail::Op>> Ops;
  int Number = 0, PageCount = 0;     // for the page-dependent texts
  rtl::TDateTime PrintDateTime = 0;
};
using TPageList = std::vector<TReportPage>;

// A text as a page prints it, for checks of a layout (layout units from the sheet's top left corner).
struct TPrintedText {
  QString Name;     // the component's
  QString Text;     // the lines drawn
  QRectF Column;    // the component's box as laid out
  QRectF Drawn;     // what the drawn lines cover
  bool Cut = false; // part of the text left out at the box's edge
};
std::vector<TPrintedText> PrintedTexts(const TReportPage& page);

enum class TDeviceType { dtScreen, dtPrinter, dtPdfFile };

// Pages to a PDF file (one PDF page per report page, each of its page's size) / to a printer set up by
// the caller. Both throw rtl::Exception when the file or the printer cannot be written.
void WritePdf(const TPageList& pages, const QString& fileName, const QString& title = QString());
void PrintPages(const TPageList& pages, QPrinter& printer);
QStringList AvailablePrinters();
// A page painted on a white image, pixelsPerUnit image pixels per layout unit (1.0: 96 dpi).
QImage PageToImage(const TReportPage& page, double pixelsPerUnit = 1.0);

// Preview of a report on screen (Preview(), device dtScreen): the handler registered by the application's
// preview window; without one a plain modal preview dialog.
using TPreviewHandler = std::function<void(TReport&)>;
void SetPreviewHandler(TPreviewHandler handler);

class TReport {
 public:
  TReport();
  virtual ~TReport();
  TReport(const TReport&) = delete;
  TReport& operator=(const TReport&) = delete;

  QString Name;
  QString Title;               // document title of the PDF and the print job
  TPageSetup Page;
  db::TDataSet* DataSet = nullptr;    // the detail's records (its filter applies); none: one detail

  // Before the run starts (after the pages of a previous run are dropped) / after it ended.
  std::function<void(TReport&)> BeforePrint;
  std::function<void(TReport&)> AfterPrint;

  // The bands of one kind, created on first use.
  TReportBand* TitleBand();
  TReportBand* PageHeaderBand();
  TReportBand* ColumnHeaderBand();
  TReportBand* DetailBand();
  TReportBand* SummaryBand();
  TReportBand* PageFooterBand();
  bool HasBand(TBandType type) const;
  // Groups nest in the order added (the first is the outermost).
  TReportGroup* AddGroup(const QString& dataField);
  int GroupCount() const { return static_cast<int>(groups_.size()); }
  TReportGroup* Group(int i) const { return groups_.at(i).get(); }
  TSubDetail* AddSubDetail(db::TDataSet* dataSet);
  int SubDetailCount() const { return static_cast<int>(subs_.size()); }
  TSubDetail* SubDetail(int i) const { return subs_.at(i).get(); }

  // A component of any band by its name; nullptr when none.
  TReportComponent* FindComponent(const QString& name) const;
  template <class T>
  T* Find(const QString& name) const { return dynamic_cast<T*>(FindComponent(name)); }

  // Runs the report into pages. Errors of the data or of a handler pass on (no pages are kept).
  void Prepare();
  bool Prepared() const { return prepared_; }
  const TPageList& Pages() const { return pages_; }
  int PageCount() const { return static_cast<int>(pages_.size()); }
  // While rendering: the page being filled (1-based); after: the page count.
  int CurrentPageNumber() const { return currentPage_; }
  rtl::TDateTime PrintDateTime() const { return printDateTime_; }

  // Output. Each runs the report again.
  TDeviceType DeviceType = TDeviceType::dtScreen;
  QString OutputFileName;      // for dtPdfFile
  bool ShowPrintDialog = true;
  QString PrinterName;         // empty: the system's default printer
  int Copies = 1;
  // By DeviceType: Preview(), PrintToPrinter() or ExportToPdf(OutputFileName). False when the user
  // cancelled the print dialog.
  bool Print();
  void Preview();
  bool PrintToPrinter();            // the print dialog first when ShowPrintDialog
  void PrintTo(QPrinter& printer);  // a printer set up by the caller (paper from Page); no dialog
  void ExportToPdf(const QString& fileName);   // no dialog

 private:
  friend class Renderer;
  friend class TReportBand;
  TReportBand* singleton(TBandType type);
  std::vector<std::unique_ptr<TReportBand>> bands_;
  std::vector<std::unique_ptr<TReportGroup>> groups_;
  std::vector<std::unique_ptr<TSubDetail>> subs_;
  TPageList pages_;
  bool prepared_ = false;
  int currentPage_ = 0;
  int pageCountForText_ = 0;
  rtl::TDateTime printDateTime_ = 0;
};

}  // namespace rpt
