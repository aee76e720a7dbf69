// The report run: band prints laid out on pages, each page kept as its drawing operations.
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/db/dataset.h"
#include "platform/report/pdf.h"
#include "platform/report/render_p.h"

namespace rpt {
namespace detail {

// Keeps the anchor's edge, or its centre, that the alignment names, and lets the width follow the
// text. With an anchor from 10 to 110 and text 40 wide, the box starts at 10 (left), 40 (centre)
// or 70 (right). The height is never less than one line.
QRectF AutoSizeRect(const QRectF& anchor, double textWidth, double lineHeight, TAlignment align) {
  double h = std::max(anchor.height(), lineHeight);
  switch (align) {
    case TAlignment::taRightJustify: return QRectF(anchor.right() - textWidth, anchor.top(), textWidth, h);
    case TAlignment::taCenter:
      return QRectF(anchor.center().x() - textWidth / 2, anchor.top(), textWidth, h);
    case TAlignment::taLeftJustify: break;
  }
  return QRectF(anchor.left(), anchor.top(), textWidth, h);
}

namespace {

// Binary search for the longest prefix of s whose advance fits width, 0 when not even one
// character fits. The width is in the font's enlarged units, so callers multiply layout widths by
// kTextScale first.
int fitting(const QFontMetricsF& fm, const QString& s, double width) {
  int lo = 0, hi = s.size();
  while (lo < hi) {
    // Rounded up, because lo = mid would otherwise never advance once hi is lo + 1.
    int mid = (lo + hi + 1) / 2;
    if (fm.horizontalAdvance(s.left(mid)) <= width) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

void paintFrame(QPainter& p, const QRectF& r, const TFrame& f) {
  if (!f.Any()) return;
  QPen pen(f.Color);
  pen.setWidthF(f.Width);
  // A square cap runs half the pen width past each end point, so two sides that meet fill their
  // corner.
  pen.setCapStyle(Qt::SquareCap);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  if (f.DrawTop) p.drawLine(r.topLeft(), r.topRight());
  if (f.DrawBottom) p.drawLine(r.bottomLeft(), r.bottomRight());
  if (f.DrawLeft) p.drawLine(r.topLeft(), r.bottomLeft());
  if (f.DrawRight) p.drawLine(r.topRight(), r.bottomRight());
}

// A line of a text as it is drawn: where it starts (left, top) and its width, in layout units.
struct DrawnLine {
  QString text;
  double x = 0, y = 0, width = 0;
};

// The lines of a text operation as they are drawn, its box (rect), and whether a line was cut short
// or left out at the box's edge (cut).
std::vector<DrawnLine> layOutText(const Op& op, const PaintContext& ctx, QRectF& rect, bool& cut) {
  // PaintOp draws from this result and PrintedTexts reports from it, so the reported text is what
  // appears on the page.
  QStringList lines = op.lines;
  rect = op.rect;
  cut = false;
  QFontMetricsF fm(op.font);
  // System text is composed only now, since it may need the page number and page count. Its
  // auto-sized box can therefore be measured no earlier than here.
  if (op.kind == Op::SysText) {
    QString text = op.caption + SysDataText(op.sysData, op.format, ctx.when, ctx.page, ctx.pageCount);
    lines = QStringList{text};
    if (op.autoSize) rect = AutoSizeRect(op.anchor, fm.horizontalAdvance(text) / kTextScale, op.lineHeight, op.align);
  }
  std::vector<DrawnLine> drawn;
  for (int i = 0; i < lines.size(); ++i) {
    double y = rect.top() + i * op.lineHeight;
    if (op.clip && i > 0 && y + op.lineHeight > rect.bottom() + 0.5) {
      // Leaving out blank lines is not a cut; the scan stops at the first line left out that has
      // text.
      for (int k = i; k < lines.size() && !cut; ++k) cut = !lines.at(k).trimmed().isEmpty();
      break;
    }
    QString line = lines.at(i);
    double tw = fm.horizontalAdvance(line) / kTextScale;
    if (op.clip && tw > rect.width() + 0.01) {
      const QString whole = line;
      line = line.left(fitting(fm, line, rect.width() * kTextScale + 0.1));
      // Losing nothing but trailing spaces does not count as cut and gets no mark.
      const bool lineCut = !whole.mid(line.size()).trimmed().isEmpty();
      if (lineCut && op.markCut) {
        const QString mark = QStringLiteral("…");
        // Fitted again from the whole line with the mark's width set aside. In a box narrower than
        // the mark the room is held at 0, which leaves the mark alone.
        line = whole.left(fitting(fm, whole, std::max(0.0, rect.width() * kTextScale + 0.1 - fm.horizontalAdvance(mark)))).trimmed() + mark;
      }
      tw = fm.horizontalAdvance(line) / kTextScale;
      cut = cut || lineCut;
    }
    // An empty line yields nothing to draw but still takes its height, since y comes from the
    // line's index.
    if (line.isEmpty()) continue;
    double x = rect.left();
    // A line wider than its box starts at the left edge instead of sticking out to the left.
    if (op.align == TAlignment::taRightJustify) x = std::max(rect.left(), rect.right() - tw);
    else if (op.align == TAlignment::taCenter) x = rect.left() + std::max(0.0, (rect.width() - tw) / 2);
    drawn.push_back({line, x, y, tw});
  }
  return drawn;
}

// Fonts are measured at kTextScale times their layout size. The painter is scaled down by that
// factor and the positions up by it, so the glyphs land where layOutText measured them.
void paintText(QPainter& p, const Op& op, const PaintContext& ctx) {
  QRectF rect;
  bool cut = false;
  const std::vector<DrawnLine> lines = layOutText(op, ctx, rect, cut);
  if (op.fillColor.isValid()) p.fillRect(rect, op.fillColor);
  p.save();
  p.scale(1 / kTextScale, 1 / kTextScale);
  p.setFont(op.font);
  p.setPen(op.color);
  for (const DrawnLine& l : lines) {
    // Lines are laid out by their top, but text is drawn at its baseline, hence the ascent.
    const QPointF at(l.x * kTextScale, (l.y + op.ascent) * kTextScale);
    if (!DrawPlainTextOnPdf(p, at, l.text)) p.drawText(at, l.text);
  }
  p.restore();
}

void paintShape(QPainter& p, const Op& op) {
  QPen pen = op.pen;
  p.setPen(pen);
  p.setBrush(op.filled ? QBrush(op.fillColor) : QBrush(Qt::NoBrush));
  const QRectF& r = op.rect;
  switch (op.shape) {
    case TShapeType::stRectangle: p.drawRect(r); break;
    case TShapeType::stRoundRect: p.drawRoundedRect(r, std::min(r.width(), r.height()) / 4, std::min(r.width(), r.height()) / 4); break;
    case TShapeType::stEllipse: p.drawEllipse(r); break;
    case TShapeType::stHorLine: p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y())); break;
    case TShapeType::stVertLine: p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom())); break;
    case TShapeType::stTopLine: p.drawLine(r.topLeft(), r.topRight()); break;
    case TShapeType::stBottomLine: p.drawLine(r.bottomLeft(), r.bottomRight()); break;
    case TShapeType::stLeftLine: p.drawLine(r.topLeft(), r.bottomLeft()); break;
    case TShapeType::stRightLine: p.drawLine(r.topRight(), r.bottomRight()); break;
    // The corners are fractions of the box, so the tick grows with it: in a 10 by 10 box it runs
    // (2, 5), (4.2, 7.5), (8, 2.5).
    case TShapeType::stTick: {
      const QPointF pts[3] = {QPointF(r.left() + r.width() * 0.2, r.top() + r.height() * 0.5),
                              QPointF(r.left() + r.width() * 0.42, r.top() + r.height() * 0.75),
                              QPointF(r.left() + r.width() * 0.8, r.top() + r.height() * 0.25)};
      p.drawPolyline(pts, 3);
      break;
    }
  }
}

void paintImage(QPainter& p, const Op& op) {
  if (op.image.isNull()) return;
  const QRectF& r = op.rect;
  QSizeF own(op.image.width(), op.image.height());
  if (op.stretch) {
    QRectF target = r;
    if (op.keepAspect) {
      // The largest size of the image's proportions that fits, then centred: a 200 by 100 image in
      // a 100 by 100 box becomes 100 by 50, placed 25 below the top.
      QSizeF s = own.scaled(r.size(), Qt::KeepAspectRatio);
      target = QRectF(r.left() + (r.width() - s.width()) / 2, r.top() + (r.height() - s.height()) / 2, s.width(), s.height());
    }
    p.drawImage(target, op.image);
    return;
  }
  p.save();
  // Unstretched, one image pixel takes one layout unit, so a large image can exceed its box. The
  // clip is intersected so that one already set on the painter still holds.
  p.setClipRect(r, Qt::IntersectClip);
  QPointF at = op.center ? QPointF(r.left() + (r.width() - own.width()) / 2, r.top() + (r.height() - own.height()) / 2)
                         : r.topLeft();
  p.drawImage(QRectF(at, own), op.image);
  p.restore();
}

}  // namespace

// Draws one operation at the coordinates it carries; appendAt has already moved these to their
// place on the page.
void PaintOp(QPainter& p, const Op& op, const PaintContext& ctx) {
  switch (op.kind) {
    case Op::Text:
    case Op::SysText: paintText(p, op, ctx); break;
    case Op::Fill: p.fillRect(op.rect, op.fillColor); break;
    // A Lines operation has no content of its own; its frame is drawn by the common call below.
    case Op::Lines: break;
    case Op::Shape: paintShape(p, op); break;
    case Op::Image: paintImage(p, op); break;
  }
  // The frame comes last so that fills and images don't cover it.
  paintFrame(p, op.rect, op.frame);
}

}  // namespace detail

using detail::Op;

namespace {

// Gives the first band of the type, or nullptr; makePrint and designHeight both accept nullptr as
// a band that doesn't print.
TReportBand* findBand(const std::vector<std::unique_ptr<TReportBand>>& bands, TBandType t) {
  for (auto& b : bands)
    if (b->BandType() == t) return b.get();
  return nullptr;
}

// Judges the bottom edge without building the component's text: an auto-sized text without
// wrapping is taken as at least one line of its font.
double componentBottomEstimate(TReportComponent* c) {
  if (auto* t = dynamic_cast<TTextComponent*>(c)) {
    if (t->AutoSize && !t->WordWrap) return t->Top + std::max(t->Height, LineHeight(t->Font));
  }
  return c->Top + c->Height;
}

}  // namespace

// The height a band is expected to take before it is built, 0 when it is missing or disabled.
// startPage uses it to reserve room for the page footer.
double Renderer::designHeight(TReportBand* band) const {
  if (!band || !band->Enabled) return 0;
  double h = band->Height;
  for (auto& c : band->components_)
    if (c->Visible) h = std::max(h, componentBottomEstimate(c.get()));
  return h;
}

// Turns the band's visible components into operations relative to the band's own top left corner.
// The height starts at the designed one and grows to the lowest component, so the background and
// frame, which span it, are added once every component has been measured.
void Renderer::buildOps(TReportBand* band, Print& out) {
  double height = band->Height;
  std::vector<Op> ops;
  ops.reserve(band->components_.size());
  for (auto& holder : band->components_) {
    TReportComponent* c = holder.get();
    if (!c->Visible) continue;
    Op op;
    op.name = c->Name;
    op.frame = c->Frame;
    if (auto* cb = dynamic_cast<TRCheckBox*>(c)) {
      // The square (with its tick), then the caption beside it.
      const QFont font = detail::LayoutFont(cb->Font);
      QFontMetricsF fm(font);
      const double lh = fm.height() / detail::kTextScale;
      const double lado = std::max(8.0, lh - 4);
      Op box;
      box.kind = Op::Shape;
      box.rect = QRectF(cb->Left, cb->Top + (lh - lado) / 2, lado, lado);
      box.shape = TShapeType::stRectangle;
      box.pen = QPen(cb->FontColor);
      ops.push_back(box);
      if (cb->Checked) {
        // Copied from the square, so the tick shares its rectangle and colour and differs in shape
        // and pen width.
        Op tick = box;
        tick.shape = TShapeType::stTick;
        tick.pen.setWidthF(1.5);
        ops.push_back(tick);
      }
      op.kind = Op::Text;
      op.font = font;
      op.lineHeight = lh;
      op.ascent = fm.ascent() / detail::kTextScale;
      op.color = cb->FontColor;
      op.lines = QStringList{cb->Caption};
      const double tw = fm.horizontalAdvance(cb->Caption) / detail::kTextScale;
      op.rect = QRectF(cb->Left + lado + 4, cb->Top, tw, lh);
      height = std::max(height, op.rect.bottom());
      ops.push_back(std::move(op));
      continue;
    }
    if (auto* t = dynamic_cast<TTextComponent*>(c)) {
      auto* sys = dynamic_cast<TRSysData*>(c);
      op.kind = sys ? Op::SysText : Op::Text;
      op.font = detail::LayoutFont(t->Font);
      QFontMetricsF fm(op.font);
      op.lineHeight = fm.height() / detail::kTextScale;
      op.ascent = fm.ascent() / detail::kTextScale;
      op.color = t->FontColor;
      op.align = t->Alignment;
      // An invalid colour stands for no background; paintText tests for it.
      op.fillColor = t->Transparent ? QColor() : t->Color;
      QRectF anchor(t->Left, t->Top, t->Width, t->Height);
      op.anchor = anchor;
      if (sys) {
        op.sysData = sys->Data;
        op.caption = sys->Caption;
        op.format = sys->DisplayFormat;
        op.autoSize = t->AutoSize;
        op.clip = !t->AutoSize;
        // The width of an auto-sized page number is known only when the page count is.
        double h = t->AutoSize ? op.lineHeight : t->Height;
        op.rect = QRectF(t->Left, t->Top, t->Width, h);
        if (t->AutoSize) op.anchor.setHeight(h);
      } else {
        QString text = t->Text();
        // Without a positive width there is nothing to wrap to, so the text is split at its own
        // line breaks only.
        if (t->WordWrap && t->Width > 0) op.lines = detail::Wrap(fm, text, t->Width);
        else op.lines = text.split(QLatin1Char('\n'));
        double textH = op.lines.size() * op.lineHeight;
        double h = t->Height;
        // Stretch only enlarges: three lines of 12 make a box designed 20 high 36 high, while one
        // line leaves it at 20.
        if (t->Stretch) h = std::max(h, textH);
        if (t->AutoSize && !t->WordWrap) {
          double tw = 0;
          for (const QString& l : op.lines) tw = std::max(tw, fm.horizontalAdvance(l) / detail::kTextScale);
          h = std::max(textH, 0.0);
          // The anchor is passed with no height so that the box is exactly as high as its lines,
          // even where that is less than the designed height.
          op.rect = detail::AutoSizeRect(QRectF(t->Left, t->Top, t->Width, 0), tw, h, t->Alignment);
        } else {
          op.rect = QRectF(t->Left, t->Top, t->Width, h);
          op.clip = true;
          op.markCut = t->MarkCut;
        }
      }
    } else if (auto* img = dynamic_cast<TRImage*>(c)) {
      op.kind = Op::Image;
      op.rect = QRectF(c->Left, c->Top, c->Width, c->Height);
      if (!img->DataField.isEmpty()) {
        // The image's own data set goes before the band's. When the data set is closed or the
        // field is null, the picture stays null: paintImage draws nothing, but the box still
        // counts for the height and keeps its frame.
        db::TDataSet* ds = img->DataSet ? img->DataSet : band->DataSet();
        QImage pic;
        if (ds && ds->Active()) {
          db::TField& f = ds->FieldByName(img->DataField);
          if (!f.IsNull()) pic.loadFromData(f.Value().toBlob());
        }
        op.image = pic;
      } else {
        op.image = img->Picture;
      }
      op.stretch = img->Stretch;
      op.keepAspect = img->KeepAspectRatio;
      op.center = img->Center;
    } else if (auto* s = dynamic_cast<TRShape*>(c)) {
      op.kind = Op::Shape;
      op.rect = QRectF(c->Left, c->Top, c->Width, c->Height);
      op.shape = s->Shape;
      op.pen = QPen(s->PenColor);
      op.pen.setWidthF(s->PenWidth);
      op.pen.setStyle(s->PenStyle);
      op.filled = s->Filled;
      op.fillColor = s->BrushColor;
    } else {
      // A component of no kind handled above adds neither an operation nor height.
      continue;
    }
    height = std::max(height, op.rect.bottom());
    ops.push_back(std::move(op));
  }
  const double width = band->Width();
  out.height = height;
  out.ops.clear();
  out.ops.reserve(ops.size() + 2);
  // Placed ahead of the components' operations, since they are painted in order and the background
  // must lie beneath.
  if (band->Color.isValid()) {
    Op fill;
    fill.kind = Op::Fill;
    fill.rect = QRectF(0, 0, width, height);
    fill.fillColor = band->Color;
    out.ops.push_back(std::move(fill));
  }
  for (auto& op : ops) out.ops.push_back(std::move(op));
  if (band->Frame.Any()) {
    Op frame;
    frame.kind = Op::Lines;
    frame.rect = QRectF(0, 0, width, height);
    frame.frame = band->Frame;
    out.ops.push_back(std::move(frame));
  }
}

// Builds a band's print without placing it; false leaves out untouched. BeforePrint runs ahead of
// buildOps so that what it changes in the components is printed. AfterPrint runs before the print
// has its place, which may still turn out to be the next page.
bool Renderer::makePrint(TReportBand* band, Print& out) {
  if (!band || !band->Enabled) return false;
  bool print = true;
  if (band->BeforePrint) band->BeforePrint(*band, print);
  // Enabled is tested again because the handler may have switched the band off.
  if (!print || !band->Enabled) return false;
  buildOps(band, out);
  if (band->AfterPrint) band->AfterPrint(*band);
  return true;
}

// Moves the operations out of p onto the last page. It neither checks for room nor advances y_;
// both are left to the caller.
void Renderer::appendAt(Print&& p, double y) {
  auto& page = pages_.back();
  for (auto& op : p.ops) {
    op.translate(left_, y);
    page.push_back(std::move(op));
  }
}

void Renderer::startPage() {
  pages_.emplace_back();
  pageOpen_ = true;
  // Headers don't count as body content. place relies on this to avoid leaving a page that holds
  // nothing but them.
  bodyContent_ = false;
  r_.currentPage_ = static_cast<int>(pages_.size());
  y_ = top_;
  // The body must stop above the footer: with bottom_ at 1000 and a footer 40 high, limit_ is 960.
  limit_ = bottom_ - designHeight(findBand(r_.bands_, TBandType::btPageFooter));
  // Puts the bands straight on the page, not through push, so they neither enter a group's buffer
  // nor cause a page break.
  auto head = [&](TBandType t) {
    Print p;
    if (makePrint(findBand(r_.bands_, t), p)) {
      double h = p.height;
      appendAt(std::move(p), y_);
      y_ += h;
    }
  };
  head(TBandType::btPageHeader);
  if (pages_.size() == 1) head(TBandType::btTitle);
  head(TBandType::btColumnHeader);
}

// Sets the footer by its built height so that it ends at the bottom margin, wherever the body
// stopped. Does nothing when no page is open.
void Renderer::endPage() {
  if (!pageOpen_) return;
  Print p;
  if (makePrint(findBand(r_.bands_, TBandType::btPageFooter), p)) {
    double y = bottom_ - p.height;
    appendAt(std::move(p), y);
  }
  pageOpen_ = false;
}

void Renderer::place(Print&& p) {
  if (!pageOpen_) startPage();
  if (p.pageBreak) {
    // A break on a page still without body content is dropped, as it would leave an empty page
    // behind.
    if (bodyContent_) {
      endPage();
      startPage();
    }
    return;
  }
  if (p.height <= 0 && p.ops.empty()) return;
  // With y_ at 900 and limit_ at 960, a print 70 high goes to a new page. One too high for any
  // page is still placed on a fresh one, past the limit, because bodyContent_ is false there. The
  // 0.01 absorbs rounding.
  if (bodyContent_ && y_ + p.height > limit_ + 0.01) {
    endPage();
    startPage();
  }
  double h = p.height;
  appendAt(std::move(p), y_);
  y_ += h;
  bodyContent_ = true;
}

// While a group is being kept together its prints wait in buffer_; otherwise they go to the page
// at once.
void Renderer::push(Print&& p) {
  if (bufferOwner_ >= 0) buffer_.push_back(std::move(p));
  else place(std::move(p));
}

void Renderer::emitBand(TReportBand* band) {
  Print p;
  if (makePrint(band, p)) push(std::move(p));
}

// Places the prints held for a group, starting a new page first if they don't fit in what is left
// of this one. A group higher than a whole page is then split by place as usual.
void Renderer::flush() {
  std::vector<Print> held = std::move(buffer_);
  buffer_.clear();
  bufferOwner_ = -1;
  double total = 0;
  for (auto& p : held) {
    // What follows a page break goes to another page anyway, so only the part before it has to fit
    // here.
    if (p.pageBreak) break;
    total += p.height;
  }
  if (!pageOpen_) startPage();
  if (bodyContent_ && y_ + total > limit_ + 0.01) {
    endPage();
    startPage();
  }
  for (auto& p : held) place(std::move(p));
}

// KeyOf goes before DataField. With neither, the key is always empty and never changes, so the
// group ends only with an outer group or with the data.
QString Renderer::groupKey(TReportGroup* g) const {
  db::TDataSet* ds = r_.DataSet;
  if (!ds) return QString();
  if (g->KeyOf) return g->KeyOf(*ds);
  if (g->DataField.isEmpty()) return QString();
  return ds->FieldByName(g->DataField).AsString();
}

// Adds the current record of ds to the calculations that draw on it: those naming it as their own
// data set, or naming none and standing on a band that uses it.
void Renderer::accumulate(db::TDataSet* ds) {
  for (TRDBCalc* c : calcs_) {
    db::TDataSet* own = c->DataSet ? c->DataSet : (c->Band() ? c->Band()->DataSet() : nullptr);
    if (own == ds) c->accumulate();
  }
}

// Called with either a group or a sub-detail. A calculation with a ResetGroup restarts only with
// that group, even on a sub-detail's band. One with no ResetGroup and no sub-detail is reset only
// at the start of the run.
void Renderer::resetCalcs(TReportGroup* g, TSubDetail* s) {
  for (TRDBCalc* c : calcs_) {
    if (g && c->ResetGroup == g) c->Reset();
    else if (s && !c->ResetGroup && c->Band() && c->Band()->sub_ == s) c->Reset();
  }
}

// The data set must stand on the group's first record: its key is stored here for run to compare
// with later records, and the header prints from it.
void Renderer::startGroup(int level, bool first) {
  TReportGroup* g = r_.groups_[level].get();
  g->key_ = groupKey(g);
  resetCalcs(g, nullptr);
  // The break is pushed before this group can take the buffer, so it isn't held inside the block
  // it should precede.
  if (g->StartNewPage && !first) {
    Print brk;
    brk.pageBreak = true;
    push(std::move(brk));
  }
  // Only one group owns the buffer. A group nested in one already kept together adds to that
  // buffer and leaves the flush to its owner.
  if (g->KeepTogether && bufferOwner_ < 0) bufferOwner_ = level;
  emitBand(g->header_);
}

// The footer is pushed before the flush, so it counts towards the height that is kept together.
void Renderer::endGroup(int level) {
  TReportGroup* g = r_.groups_[level].get();
  emitBand(g->footer_);
  if (bufferOwner_ == level) flush();
}

void Renderer::printSubDetail(TSubDetail* s) {
  resetCalcs(nullptr, s);
  // Runs before DataSet is read and opened, so the handler can set up the detail query for the
  // current master record.
  if (s->OnMasterRecord) s->OnMasterRecord(*s);
  db::TDataSet* ds = s->DataSet;
  if (!ds) {
    emitBand(s->header_);
    emitBand(s->detail_);
    emitBand(s->footer_);
    return;
  }
  // Closing and opening again makes the data set fetch anew for each master record; without Reopen
  // it is opened once and only rewound.
  if (s->Reopen) {
    ds->Close();
    ds->Open();
  } else if (!ds->Active()) {
    ds->Open();
  }
  ds->First();
  const bool any = !ds->Eof();
  if (any || s->PrintIfEmpty) emitBand(s->header_);
  while (!ds->Eof()) {
    Print p;
    bool printed = makePrint(s->detail_, p);
    if (printed) push(std::move(p));
    // A record counts in the totals if it printed, or if the detail band is disabled, which allows
    // a totals-only report. A record that BeforePrint refused while the band stayed enabled is not
    // counted.
    if (printed || !s->detail_->Enabled) accumulate(ds);
    ds->Next();
  }
  if (any || s->PrintIfEmpty) emitBand(s->footer_);
}

void Renderer::printRecord() {
  TReportBand* det = findBand(r_.bands_, TBandType::btDetail);
  bool printed = false;
  if (det) {
    Print p;
    printed = makePrint(det, p);
    if (printed) push(std::move(p));
  }
  // The same rule as in printSubDetail, except that a report with no detail band at all also
  // counts its records.
  if (printed || !det || !det->Enabled) accumulate(r_.DataSet);
  for (size_t i = 0; i < r_.subs_.size(); ++i)
    if (r_.subs_[i]->Enabled) printSubDetail(r_.subs_[i].get());
}

// Can be called repeatedly: the operations are only read, and the painter's state is restored
// afterwards.
void TReportPage::Paint(QPainter& p) const {
  if (!Ops) return;
  detail::PaintContext ctx;
  ctx.page = Number;
  ctx.pageCount = PageCount;
  ctx.when = PrintDateTime;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  for (const Op& op : *Ops) detail::PaintOp(p, op, ctx);
  p.restore();
}

// Lists the texts of a page with those of their lines that are drawn; lines without characters are
// skipped, and so is a text left with no lines.
std::vector<TPrintedText> PrintedTexts(const TReportPage& page) {
  std::vector<TPrintedText> texts;
  if (!page.Ops) return texts;
  detail::PaintContext ctx;
  ctx.page = page.Number;
  ctx.pageCount = page.PageCount;
  ctx.when = page.PrintDateTime;
  for (const Op& op : *page.Ops) {
    if (op.kind != Op::Text && op.kind != Op::SysText) continue;
    QRectF rect;
    TPrintedText t;
    t.Name = op.name;
    for (const detail::DrawnLine& l : detail::layOutText(op, ctx, rect, t.Cut)) {
      t.Text += (t.Text.isEmpty() ? QString() : QStringLiteral("\n")) + l.text;
      t.Drawn = t.Drawn.united(QRectF(l.x, l.y, l.width, op.lineHeight));
    }
    // Operations built without an anchor, such as check box captions, report the box they were
    // laid out in.
    t.Column = op.anchor.isNull() ? rect : op.anchor;
    if (!t.Text.isEmpty()) texts.push_back(std::move(t));
  }
  return texts;
}

// Runs after the last page has ended, because only then is the page count known that each page
// carries for its system texts.
void Renderer::finish() {
  const int n = static_cast<int>(pages_.size());
  const QSizeF sizeMm(r_.Page.PageWidthMm(), r_.Page.PageHeightMm());
  detail::PaintContext ctx;
  ctx.pageCount = n;
  ctx.when = r_.printDateTime_;
  r_.pageCountForText_ = n;
  TPageList out;
  out.reserve(n);
  for (int i = 0; i < n; ++i) {
    TReportPage page;
    page.SizeMm = sizeMm;
    page.Number = i + 1;
    page.PageCount = n;
    page.PrintDateTime = ctx.when;
    // Moved into a shared constant list, so copies of a page share its operations instead of
    // duplicating them.
    page.Ops = std::make_shared<const std::vector<Op>>(std::move(pages_[i]));
    out.push_back(std::move(page));
  }
  pages_.clear();
  r_.pages_ = std::move(out);
  r_.currentPage_ = n;
}

void Renderer::run() {
  // Taken once, so that every page shows the same print time.
  r_.printDateTime_ = rtl::Now();
  // Comes before the page setup is read and the calculations are collected, so changes the handler
  // makes to either take effect in this run.
  if (r_.BeforePrint) r_.BeforePrint(r_);

  const TPageSetup& pg = r_.Page;
  pageW_ = mm(pg.PageWidthMm());
  pageH_ = mm(pg.PageHeightMm());
  left_ = mm(pg.LeftMarginMm);
  top_ = mm(pg.TopMarginMm);
  bottom_ = pageH_ - mm(pg.BottomMarginMm);

  calcs_.clear();
  for (auto& b : r_.bands_)
    for (auto& c : b->components_)
      if (auto* calc = dynamic_cast<TRDBCalc*>(c.get())) {
        calc->Reset();
        calcs_.push_back(calc);
      }

  db::TDataSet* ds = r_.DataSet;
  startPage();
  if (!ds) {
    // Without a data set the report prints as if it had a single record, and groups are not used.
    printRecord();
    emitBand(findBand(r_.bands_, TBandType::btSummary));
    endPage();
    finish();
    if (r_.AfterPrint) r_.AfterPrint(r_);
    return;
  }

  if (!ds->Active()) ds->Open();
  const db::TBookmark saved = ds->IsEmpty() ? 0 : ds->GetBookmark();
  // Must be matched by EnableControls on both ways out, hence the catch that enables them and
  // throws on.
  ds->DisableControls();
  try {
    const int n = static_cast<int>(r_.groups_.size());
    ds->First();
    bool first = true;
    while (!ds->Eof()) {
      // Groups open from the outermost, level 0, inwards, on the first record. An empty data set
      // opens none.
      if (first)
        for (int l = 0; l < n; ++l) startGroup(l, true);
      first = false;
      printRecord();
      if (n == 0) {
        ds->Next();
        continue;
      }
      // Look at the next record: the footers of the groups it ends print on this one.
      const db::TBookmark here = ds->GetBookmark();
      ds->Next();
      const bool eof = ds->Eof();
      // The outermost level whose key changed; n means none did, and the end of the data ends them
      // all.
      int changed = n;
      if (eof) {
        changed = 0;
      } else {
        for (int l = 0; l < n; ++l)
          if (groupKey(r_.groups_[l].get()) != r_.groups_[l]->key_) {
            changed = l;
            break;
          }
      }
      if (changed == n) continue;
      const db::TBookmark next = eof ? 0 : ds->GetBookmark();
      // The footers belong to the record just printed, so the data set goes back to it while they
      // are built, then on to the next record for the new headers.
      ds->GotoBookmark(here);
      // Inner groups close first. With three levels and a change at level 1, levels 2 and 1 end,
      // then 1 and 2 start again, even if the key of level 2 is the same; level 0 goes on.
      for (int l = n - 1; l >= changed; --l) endGroup(l);
      if (eof) break;
      ds->GotoBookmark(next);
      for (int l = changed; l < n; ++l) startGroup(l, false);
    }
    if (bufferOwner_ >= 0) flush();
    emitBand(findBand(r_.bands_, TBandType::btSummary));
    endPage();
    finish();
  } catch (...) {
    ds->EnableControls();
    throw;
  }
  ds->EnableControls();
  // Puts the data set back on the record it had before the run, unless it was empty or that record
  // is no longer there.
  if (saved && ds->BookmarkValid(saved)) ds->GotoBookmark(saved);
  if (r_.AfterPrint) r_.AfterPrint(r_);
}

}  // namespace rpt
