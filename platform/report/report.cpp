// Report model (bands, components, groups) and the run that lays the bands out on pages.
#include "platform/report/report.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/db/dataset.h"
#include "platform/report/render_p.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"

namespace rpt {

// ---------------------------------------------------------------------------------------------
// Text measurement. Text is laid out with pixel-sized fonts ten times the layout size, so that the
// measures are the same whichever device the pages end on (no hinting, no device resolution).

const QString& PrintFamily() {
  static const QString familia = QStringLiteral("Liberation Sans");
  return familia;
}

// The font is checked once per process, but the flag is set only after a successful check. While
// the family is missing, every call looks again and throws.
void CheckPrintFont() {
  static bool conferida = false;
  if (conferida) return;
  // QFontInfo gives the family the system really resolved, whereas QFont would only repeat the
  // name asked for, so a substitution shows up here.
  const QString dada = QFontInfo(QFont(PrintFamily())).family();
  if (dada.compare(PrintFamily(), Qt::CaseInsensitive) != 0)
    throw rtl::Exception(QStringLiteral("A fonte \"%1\" dos relatórios e boletos não está instalada nesta máquina "
                                        "(o sistema ofereceu \"%2\"). Instale o pacote fonts-liberation2 "
                                        "(scripts/setup.sh) e imprima de novo.")
                             .arg(PrintFamily(), dada));
  conferida = true;
}

QFont DefaultFont() {
  QFont f(PrintFamily());
  f.setPointSizeF(10);
  return f;
}

QFont detail::LayoutFont(const QFont& font) {
  // A form uses a handful of fonts for hundreds of texts. Handing out the same layout font for the
  // same font keeps one font engine per font: a new font object looks its engine up again.
  struct Par {
    QFont dada, layout;
  };
  thread_local std::vector<Par> feitas;
  // QFont's equality ignores which attributes were set explicitly, so the resolve mask is compared
  // too. Otherwise two fonts that look equal but inherit differently would share one entry.
  for (const Par& p : feitas)
    if (p.dada == font && p.dada.resolveMask() == font.resolveMask()) return p.layout;
  QFont f(font);
  // Points become layout units at 96 per inch: 10 points are 13.33 units, and times kTextScale
  // that rounds to a 133 pixel font. A font sized in pixels reports no positive point size, and
  // its pixels are taken as layout units.
  double px = font.pointSizeF() > 0 ? font.pointSizeF() * kUnitsPerInch / 72.0 : font.pixelSize();
  if (px <= 0) px = 10 * kUnitsPerInch / 72.0;
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(px * detail::kTextScale))));
  f.setHintingPreference(QFont::PreferNoHinting);
  // The cache is searched linearly, so it is held to 32 entries per thread; the oldest goes first,
  // whether or not it is still in use.
  if (feitas.size() >= 32) feitas.erase(feitas.begin());
  feitas.push_back({font, f});
  return f;
}

// The advance is measured on the enlarged font and divided back, so the result is in layout units
// and keeps fractions. Line breaks are not handled here: pass one line at a time.
double TextWidth(const QFont& font, const QString& text) {
  QFontMetricsF fm(detail::LayoutFont(font));
  return fm.horizontalAdvance(text) / detail::kTextScale;
}

double LineHeight(const QFont& font) {
  QFontMetricsF fm(detail::LayoutFont(font));
  return fm.height() / detail::kTextScale;
}

namespace {

// The longest prefix of s that fits the width (at least one character).
int fittingPrefix(const QFontMetricsF& fm, const QString& s, double width) {
  // Binary search over the prefix length. The middle is rounded up because lo moves to mid itself:
  // with lo = 1 and hi = 2, rounding down would try 1 for ever. One character is returned even
  // when it is too wide, which is what lets the cutting loop in Wrap finish.
  int lo = 1, hi = s.size();
  while (lo < hi) {
    int mid = (lo + hi + 1) / 2;
    if (fm.horizontalAdvance(s.left(mid)) <= width) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

}  // namespace

// Greedy filling: words are added to a line while the whole candidate line still fits, measured
// anew each time so that kerning and blanks count. A width of 100 is compared as 1000.01 in the
// font's units; the small slack keeps a text that fits exactly from breaking through rounding.
QStringList detail::Wrap(const QFontMetricsF& fm, const QString& text, double width) {
  // fm is of a layout font: widths are kTextScale times the layout width.
  const double w = width * kTextScale + 0.01;
  QStringList out;
  QString all = text;
  // The pair goes first: replacing the lone carriage return before it would turn one Windows line
  // break into two.
  all.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  const QStringList paragraphs = all.split(QLatin1Char('\n'));
  for (const QString& para : paragraphs) {
    // An empty paragraph keeps its line. An empty text therefore gives one empty line, not an
    // empty list.
    if (para.isEmpty()) {
      out << QString();
      continue;
    }
    // Empty parts are kept by the split, so two blanks in a row give an empty word and come back
    // when the line is joined again.
    const QStringList words = para.split(QLatin1Char(' '));
    QString line;
    bool lineStarted = false;
    for (const QString& word : words) {
      QString candidate = lineStarted ? line + QLatin1Char(' ') + word : word;
      if (fm.horizontalAdvance(candidate) <= w) {
        line = candidate;
        lineStarted = true;
        continue;
      }
      if (lineStarted && !line.isEmpty()) out << line;
      // The word starts a line of its own; a word wider than the line is cut.
      QString rest = word;
      // Each pass removes at least one character. What is left after the cuts is not output yet:
      // it becomes the current line, and the following words may still join it.
      while (!rest.isEmpty() && fm.horizontalAdvance(rest) > w) {
        int n = fittingPrefix(fm, rest, w);
        out << rest.left(n);
        rest = rest.mid(n);
      }
      line = rest;
      lineStarted = true;
    }
    out << line;
  }
  return out;
}

QStringList WrapText(const QString& text, const QFont& font, double width) {
  QFontMetricsF fm(detail::LayoutFont(font));
  return detail::Wrap(fm, text, width);
}

// ---------------------------------------------------------------------------------------------
// Page set-up.

void TPageSetup::SetCustomSize(double widthMm, double heightMm) {
  PaperSize = TPaperSize::Custom;
  PaperWidthMm = widthMm;
  PaperHeightMm = heightMm;
}

// The swap applies to Custom paper too: with Landscape, a custom 100 x 50 mm sheet is laid out as
// 50 x 100. A4 in Landscape gives 297 x 210.
static void paperMm(const TPageSetup& p, double& w, double& h) {
  switch (p.PaperSize) {
    case TPaperSize::A4: w = 210.0; h = 297.0; break;
    case TPaperSize::Letter: w = 215.9; h = 279.4; break;
    case TPaperSize::Custom: w = p.PaperWidthMm; h = p.PaperHeightMm; break;
  }
  if (p.Orientation == TOrientation::Landscape) std::swap(w, h);
}

double TPageSetup::PageWidthMm() const {
  double w = 0, h = 0;
  paperMm(*this, w, h);
  return w;
}

double TPageSetup::PageHeightMm() const {
  double w = 0, h = 0;
  paperMm(*this, w, h);
  return h;
}

// Margins come off after the orientation is applied, so the left margin is that of the sheet as
// turned. A4 portrait with 10 mm margins leaves 190 mm, about 718.1 units.
double TPageSetup::PrintableWidth() const { return mm(PageWidthMm() - LeftMarginMm - RightMarginMm); }
double TPageSetup::PrintableHeight() const { return mm(PageHeightMm() - TopMarginMm - BottomMarginMm); }

// ---------------------------------------------------------------------------------------------
// Components.

TReportComponent::~TReportComponent() = default;

void TReportComponent::SetBounds(double left, double top, double width, double height) {
  Left = left;
  Top = top;
  Width = width;
  Height = height;
}

void TReportComponent::BringToFront() {
  if (!band_) return;
  auto& v = band_->components_;
  auto it = std::find_if(v.begin(), v.end(), [this](auto& p) { return p.get() == this; });
  // Rotating by one puts this component last and keeps the relative order of the others; a swap
  // would disturb what overlaps what.
  if (it != v.end()) std::rotate(it, it + 1, v.end());
}

void TReportComponent::SendToBack() {
  if (!band_) return;
  auto& v = band_->components_;
  auto it = std::find_if(v.begin(), v.end(), [this](auto& p) { return p.get() == this; });
  if (it != v.end()) std::rotate(v.begin(), it, it + 1);
}

namespace {

db::TDataSet* effectiveDataSet(db::TDataSet* own, const TReportComponent* c) {
  if (own) return own;
  return c->Band() ? c->Band()->DataSet() : nullptr;
}

// A closed dataset counts as no field, so the component prints blank; a wrong field name on an
// open dataset is passed to FieldByName.
db::TField* boundField(db::TDataSet* ds, const QString& dataField) {
  if (!ds || dataField.isEmpty() || !ds->Active()) return nullptr;
  return &ds->FieldByName(dataField);   // an unknown field is the report's error
}

bool isNumericType(db::TFieldType t) {
  return t == db::TFieldType::ftInteger || t == db::TFieldType::ftFloat || t == db::TFieldType::ftCurrency;
}

}  // namespace

QString detail::FieldText(db::TField& f, const QString& displayFormat) {
  if (f.IsNull()) return QString();
  if (displayFormat.isEmpty()) return f.DisplayText();
  if (isNumericType(f.DataType())) return rtl::FormatFloat(displayFormat, f.AsFloat());
  if (f.DataType() == db::TFieldType::ftDateTime) return rtl::FormatDateTime(displayFormat, f.AsDateTime());
  // The declared type did not settle the mask, so the value's own type decides. A value that is
  // neither a number nor a date ignores the mask.
  Variant v = f.Value();
  if (v.isNumeric()) return rtl::FormatFloat(displayFormat, v.toFloat());
  if (v.type() == Variant::Type::DateTime) return rtl::FormatDateTime(displayFormat, v.toDateTime());
  return f.AsString();
}

QString TRDBText::Text() const {
  db::TField* f = boundField(effectiveDataSet(DataSet, this), DataField);
  return f ? detail::FieldText(*f, DisplayFormat) : QString();
}

QString TRMemo::Text() const {
  // A DataField takes precedence over Lines altogether: when its dataset is missing or closed, the
  // memo is blank rather than falling back to the fixed lines.
  if (!DataField.isEmpty()) {
    db::TField* f = boundField(effectiveDataSet(DataSet, this), DataField);
    return f ? f->AsString() : QString();
  }
  return Lines.join(QLatin1Char('\n'));
}

double TRDBCalc::Value() const {
  switch (Function) {
    case TCalcFunction::Sum: return sum_;
    case TCalcFunction::Count: return static_cast<double>(count_);
    case TCalcFunction::Average: return count_ ? sum_ / count_ : 0.0;
    case TCalcFunction::Minimum: return min_;
    case TCalcFunction::Maximum: return max_;
  }
  return 0;
}

QString TRDBCalc::Text() const {
  double v = Value();
  return DisplayFormat.isEmpty() ? rtl::FloatToStr(v) : rtl::FormatFloat(DisplayFormat, v);
}

// Zero in min_ and max_ is only a placeholder, which also means that Minimum and Maximum print 0
// when no value came in. count_ is what tells accumulate() that the next value is the first.
void TRDBCalc::Reset() {
  sum_ = min_ = max_ = 0;
  count_ = 0;
}

void TRDBCalc::accumulate() {
  db::TDataSet* ds = effectiveDataSet(DataSet, this);
  if (!ds || !ds->Active()) return;
  // Without a field only Count has a meaning, and it counts records. The other functions stay at
  // 0.
  if (DataField.isEmpty()) {
    if (Function == TCalcFunction::Count) ++count_;
    return;
  }
  db::TField& f = ds->FieldByName(DataField);
  // Nulls take no part, not even in the count: 10, Null and 20 average to 15, and Count with a
  // field gives 2.
  if (f.IsNull()) return;
  double v = f.AsFloat();
  // The first value seeds both limits. Comparing with the initial 0 instead would leave the
  // minimum of 5 and 8 at 0.
  if (count_ == 0) {
    min_ = max_ = v;
  } else {
    min_ = std::min(min_, v);
    max_ = std::max(max_, v);
  }
  sum_ += v;
  ++count_;
}

QString detail::SysDataText(TSysDataType data, const QString& format, rtl::TDateTime when, int page, int pageCount) {
  switch (data) {
    case TSysDataType::sdDate:
      return rtl::FormatDateTime(format.isEmpty() ? QStringLiteral("dd/mm/yyyy") : format, when);
    case TSysDataType::sdTime:
      return rtl::FormatDateTime(format.isEmpty() ? QStringLiteral("hh:nn:ss") : format, when);
    case TSysDataType::sdDateTime:
      return rtl::FormatDateTime(format.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn:ss") : format, when);
    case TSysDataType::sdPageNumber: return QString::number(page);
    case TSysDataType::sdPageCount: return QString::number(pageCount);
    case TSysDataType::sdPageNofM: return QStringLiteral("%1 de %2").arg(page).arg(pageCount);
  }
  return QString();
}

QString TRSysData::Text() const {
  TReport* r = band_ ? band_->Report() : nullptr;
  int page = r ? r->CurrentPageNumber() : 0;
  // Prepare() empties the page list before a run, so the count can be behind the current page;
  // taking the larger keeps "n de m" from showing an m below n.
  int count = r ? std::max(r->PageCount(), page) : 0;
  // A print time of 0 means that none is set, and the clock is read instead.
  rtl::TDateTime when = r && r->PrintDateTime() != 0 ? r->PrintDateTime() : rtl::Now();
  return Caption + detail::SysDataText(Data, DisplayFormat, when, page, count);
}

bool TRImage::LoadFromFile(const QString& fileName) {
  // Loading goes into a local image, so a failure leaves the current Picture untouched.
  QImage img;
  if (!img.load(fileName)) return false;
  Picture = img;
  return true;
}

bool TRImage::LoadFromData(const QByteArray& data) {
  QImage img;
  if (data.isEmpty() || !img.loadFromData(data)) return false;
  Picture = img;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Bands.

TReportBand::TReportBand(TReport* report, TBandType type) : report_(report), type_(type) {}
TReportBand::~TReportBand() = default;

db::TDataSet* TReportBand::DataSet() const {
  // A sub-detail's band never falls back to the report's dataset, even when the sub-detail has
  // none. The pointer is read at each call, so a later change of DataSet takes effect.
  if (sub_) return sub_->DataSet;
  return report_ ? report_->DataSet : nullptr;
}

double TReportBand::Width() const { return report_ ? report_->Page.PrintableWidth() : 0; }

// The back pointer set here is what gives a component its default dataset and its place in the
// paint order. Appending makes it the last one painted.
void TReportBand::adopt(std::unique_ptr<TReportComponent> c) {
  c->band_ = this;
  components_.push_back(std::move(c));
}

TRLabel* TReportBand::AddLabel(const QString& caption, double left, double top) {
  auto* l = Add<TRLabel>();
  l->Caption = caption;
  l->Left = left;
  l->Top = top;
  return l;
}

TRDBText* TReportBand::AddDBText(const QString& dataField, double left, double top, double width) {
  auto* t = Add<TRDBText>();
  t->DataField = dataField;
  t->Left = left;
  t->Top = top;
  t->Width = width;
  // Fields added this way have a fixed column width, so a long value is clipped instead of running
  // into the next column.
  t->AutoSize = false;
  return t;
}

TRSysData* TReportBand::AddSysData(TSysDataType data, double left, double top) {
  auto* s = Add<TRSysData>();
  s->Data = data;
  s->Left = left;
  s->Top = top;
  return s;
}

TRCheckBox* TReportBand::AddCheckBox(const QString& caption, bool checked, double left, double top) {
  auto* c = Add<TRCheckBox>();
  c->Caption = caption;
  c->Checked = checked;
  c->Left = left;
  c->Top = top;
  return c;
}

TRShape* TReportBand::AddShape(TShapeType shape, double left, double top, double width, double height) {
  auto* s = Add<TRShape>();
  s->Shape = shape;
  s->SetBounds(left, top, width, height);
  return s;
}

TRImage* TReportBand::AddImage(double left, double top, double width, double height) {
  auto* i = Add<TRImage>();
  i->SetBounds(left, top, width, height);
  return i;
}

TRMemo* TReportBand::AddMemo(double left, double top, double width, double height) {
  auto* m = Add<TRMemo>();
  m->SetBounds(left, top, width, height);
  return m;
}

// The band owns its components, so pointers to this one dangle afterwards. A component of another
// band is ignored.
void TReportBand::Remove(TReportComponent* c) {
  auto it = std::find_if(components_.begin(), components_.end(), [c](auto& p) { return p.get() == c; });
  if (it != components_.end()) components_.erase(it);
}

void TReportBand::MoveTo(TReportComponent* c, TReportBand* other) {
  if (!other || other == this) return;
  auto it = std::find_if(components_.begin(), components_.end(), [c](auto& p) { return p.get() == c; });
  if (it == components_.end()) return;
  // Ownership is taken before the erase, which would otherwise destroy the component. In the other
  // band it is painted last, and without a DataSet of its own it now reads that band's.
  std::unique_ptr<TReportComponent> owned = std::move(*it);
  components_.erase(it);
  other->adopt(std::move(owned));
}

TReportComponent* TReportBand::FindComponent(const QString& name) const {
  // Case folding keeps a text's length, so a name of another length is passed over without comparing.
  const qsizetype n = name.size();
  for (auto& c : components_)
    if (c->Name.size() == n && c->Name.compare(name, Qt::CaseInsensitive) == 0) return c.get();
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Report.

TReport::TReport() = default;
TReport::~TReport() = default;

// Asking for a band creates it, so use HasBand() just to test for one. Bands are held by pointer,
// so the addresses handed out stay valid as the list grows.
TReportBand* TReport::singleton(TBandType type) {
  for (auto& b : bands_)
    if (b->BandType() == type && !b->sub_) return b.get();
  bands_.push_back(std::make_unique<TReportBand>(this, type));
  return bands_.back().get();
}

TReportBand* TReport::TitleBand() { return singleton(TBandType::btTitle); }
TReportBand* TReport::PageHeaderBand() { return singleton(TBandType::btPageHeader); }
TReportBand* TReport::ColumnHeaderBand() { return singleton(TBandType::btColumnHeader); }
TReportBand* TReport::DetailBand() { return singleton(TBandType::btDetail); }
TReportBand* TReport::SummaryBand() { return singleton(TBandType::btSummary); }
TReportBand* TReport::PageFooterBand() { return singleton(TBandType::btPageFooter); }

bool TReport::HasBand(TBandType type) const {
  return std::any_of(bands_.begin(), bands_.end(), [type](auto& b) { return b->BandType() == type; });
}

// Group bands bypass singleton(), which would give every group the same header and footer. The
// position in groups_ is the nesting level.
TReportGroup* TReport::AddGroup(const QString& dataField) {
  auto g = std::make_unique<TReportGroup>();
  g->DataField = dataField;
  bands_.push_back(std::make_unique<TReportBand>(this, TBandType::btGroupHeader));
  g->header_ = bands_.back().get();
  bands_.push_back(std::make_unique<TReportBand>(this, TBandType::btGroupFooter));
  g->footer_ = bands_.back().get();
  groups_.push_back(std::move(g));
  return groups_.back().get();
}

TSubDetail* TReport::AddSubDetail(db::TDataSet* dataSet) {
  auto s = std::make_unique<TSubDetail>();
  s->DataSet = dataSet;
  auto make = [&](TBandType t) {
    bands_.push_back(std::make_unique<TReportBand>(this, t));
    // The back pointer is to the heap object, so it stays valid when the owning pointer moves into
    // subs_ below. It must be set for DataSet() to choose the sub-detail's data.
    bands_.back()->sub_ = s.get();
    return bands_.back().get();
  };
  s->header_ = make(TBandType::btSubDetailHeader);
  s->detail_ = make(TBandType::btSubDetail);
  s->footer_ = make(TBandType::btSubDetailFooter);
  subs_.push_back(std::move(s));
  return subs_.back().get();
}

// Bands are searched in the order they were created, so a name used in two bands finds the
// component of the earlier one.
TReportComponent* TReport::FindComponent(const QString& name) const {
  for (auto& b : bands_)
    if (auto* c = b->FindComponent(name)) return c;
  return nullptr;
}

// The font check comes first, so a missing font throws while the pages of the previous run are
// still there. After that, prepared_ stays false until run() returns, and an exception on the way
// leaves the report unprepared. Each run gets a new Renderer, so no layout state carries over.
void TReport::Prepare() {
  CheckPrintFont();
  pages_.clear();
  prepared_ = false;
  currentPage_ = 0;
  Renderer r(*this);
  r.run();
  prepared_ = true;
}

}  // namespace rpt
