#include "platform/ui/dbgrid.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QPainter>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

namespace ui {

namespace {
// The rows whose prefixes a column is measured by.
constexpr int kPrefixRowsMeasured = 1000;
QString formatValue(const rtl::Variant& v, db::TFieldType type, const QString& format) {
  if (v.isNull()) return {};
  switch (type) {
    case db::TFieldType::ftFloat:
    case db::TFieldType::ftCurrency:
    case db::TFieldType::ftInteger:
      if (!format.isEmpty()) return rtl::FormatFloat(format, v.toFloat());
      if (type == db::TFieldType::ftInteger) return QString::number(v.toInt());
      return rtl::FloatToStr(v.toFloat());
    case db::TFieldType::ftDateTime:
      if (!format.isEmpty()) return rtl::FormatDateTime(format, v.toDateTime());
      return rtl::DateTimeToStr(v.toDateTime());
    default:
      return v.toString();
  }
}
// The same value of the same kind (numbers and dates to the bit), so it formats to the same text.
bool sameValue(const rtl::Variant& a, const rtl::Variant& b) {
  if (a.type() != b.type()) return false;
  if (a.type() == rtl::Variant::Type::Float || a.type() == rtl::Variant::Type::DateTime) {
    const double x = a.toFloat(), y = b.toFloat();
    return std::memcmp(&x, &y, sizeof x) == 0;
  }
  return a == b;
}
Qt::Alignment qtAlign(TAlignment a) {
  switch (a) {
    case taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}
}  // namespace

db::TField* TColumn::Field() const {
  db::TDataSet* ds = grid_ ? grid_->DataSet() : nullptr;
  return ds && ds->Active() ? ds->FindField(FieldName) : nullptr;
}

TAlignment TColumn::ShownAlignment() const {
  if (Alignment) return *Alignment;
  if (const db::TField* f = Field())
    switch (f->DataType()) {
      case db::TFieldType::ftInteger:
      case db::TFieldType::ftFloat:
      case db::TFieldType::ftCurrency:
        return taRightJustify;
      default:
        break;
    }
  return taLeftJustify;
}

TColumn* TDBGridColumns::ByField(const QString& fieldName) const {
  for (auto& c : cols_)
    if (c->FieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return c.get();
  return nullptr;
}
void TDBGridColumns::Clear() {
  cols_.clear();
  Changed();
}
void TDBGridColumns::Changed() {
  if (grid_) grid_->rebuildColumns();
}

// ---------------------------------------------------------------------------------------------
// The grid's rows: the dataset's visible rows read where the dataset keeps them (no value is copied),
// each cell formatted when it is asked for (painted, read by a test or a handler).
class GridModel : public QAbstractTableModel {
 public:
  explicit GridModel(TDBGrid* g) : QAbstractTableModel(g), grid_(g) {}

  // The rows shown as last read: in grid mode row r is the dataset's record r + 1; out of it, with
  // filters or a sort, `order` holds the records (1-based) in the grid's own order. The record being
  // inserted shows at `inserting`, with the values of the edit buffer.
  int count = 0;
  std::vector<int> order;
  bool ownOrder = false;
  int inserting = -1;
  // Bumped whenever the rows or their values may have changed (a reading, a field of the current
  // record): what was measured of the values before no longer holds.
  unsigned generation = 0;
  uint64_t fieldsStamp = 0;                   // of the fields below (TDataSet::fieldsStamp)

  std::vector<QString> fieldNames;            // lower case
  std::vector<db::TFieldType> fieldTypes;
  std::vector<TColumn*> visible;              // visible columns in order
  std::unordered_map<QString, int> byName;    // the fields by their names as the dataset has them
  // The field of each visible column, by the field name it was found for.
  mutable std::vector<std::pair<QString, int>> visibleFields;

  // The width of a column's title as last measured, with the text and font it was measured in.
  struct Titulo {
    QString text;
    QFont font;
    int width = 0;
  };
  std::unordered_map<const TColumn*, Titulo> titles;
  // (The width depends on the text and font only, so an entry left by a column that is gone and
  // found again under the same address still holds.)
  int titleWidth(const TColumn* c, const QString& text, const QFontMetrics& fm) {
    if (titles.size() > 256) titles.clear();   // columns made again for each reading
    auto it = titles.find(c);
    if (it != titles.end() && it->second.text == text && it->second.font == grid_->font()) return it->second.width;
    Titulo& t = titles[c];
    t.text = text;
    t.font = grid_->font();
    t.width = fm.horizontalAdvance(text);
    return t.width;
  }

  // The widest value of a field as last measured (over every row for numbers and dates, over the
  // first rows for texts plus the later rows painted so far), for the reading, format and font it
  // was measured in.
  struct Widest {
    unsigned generation = 0;
    QString format;
    QFont font;
    int width = 0;
    QSet<QString> texts;   // the texts measured on rows past the first ones
  };
  std::unordered_map<int, Widest> widest;

  // The fields (and so the visible columns' fields) were read again.
  void fieldsChanged() {
    byName.clear();
    for (int i = static_cast<int>(fieldNames.size()) - 1; i >= 0; --i) byName[originalNames[i]] = i;
    visibleFields.clear();
  }
  std::vector<QString> originalNames;

  int fieldIndex(const QString& name) const {
    if (auto it = byName.find(name); it != byName.end()) return it->second;
    const QString l = name.toLower();
    for (int i = 0; i < static_cast<int>(fieldNames.size()); ++i)
      if (fieldNames[i] == l) return i;
    return -1;
  }
  int visibleField(int col) const {
    if (visibleFields.size() != visible.size()) visibleFields.assign(visible.size(), {QString(), -2});
    auto& [name, fi] = visibleFields[static_cast<size_t>(col)];
    if (fi == -2 || name != visible[static_cast<size_t>(col)]->FieldName) {
      name = visible[static_cast<size_t>(col)]->FieldName;
      fi = fieldIndex(name);
    }
    return fi;
  }

  db::TDataSet* dataSet() const {
    db::TDataSet* ds = grid_->DataSet();
    return ds && ds->Active() ? ds : nullptr;
  }
  // The dataset's record shown on a row (1-based; 0 for the record being inserted or no row).
  int recNoOf(int row) const {
    if (row < 0 || row >= count || row == inserting) return 0;
    const int i = inserting >= 0 && row > inserting ? row - 1 : row;
    if (!ownOrder) return i + 1;
    return i < static_cast<int>(order.size()) ? order[static_cast<size_t>(i)] : 0;
  }
  // A field's value on a row where the dataset keeps it; nullptr when there is none (also when the
  // dataset changed while its controls were disabled and the row is gone).
  const rtl::Variant* cell(int row, int fi) const {
    db::TDataSet* ds = dataSet();
    if (!ds || fi < 0 || fi >= ds->FieldCount() || row < 0 || row >= count) return nullptr;
    if (row == inserting) return ds->State() == db::TDataSetState::dsInsert ? ds->currentValuePtr(fi) : nullptr;
    const rtl::Variant* values = ds->ValuesAt(recNoOf(row));
    return values ? values + fi : nullptr;
  }
  // Calls f(value) for the value of a field on every row in order (nullptr where there is none).
  template <typename F>
  void forEachCell(int fi, F&& f) const {
    db::TDataSet* ds = dataSet();
    if (!ds || fi < 0 || fi >= ds->FieldCount()) {
      for (int r = 0; r < count; ++r) f(static_cast<const rtl::Variant*>(nullptr));
      return;
    }
    for (int r = 0; r < count; ++r) {
      if (ownOrder || inserting >= 0) {
        f(cell(r, fi));
        continue;
      }
      const rtl::Variant* values = ds->ValuesAt(r + 1);   // (the dataset's order: read straight from it)
      f(values ? values + fi : nullptr);
    }
  }
  // The sums of a field's values over the rows, as last worked out for a reading.
  struct Sums {
    unsigned generation = 0;
    double sum = 0, min = 0, max = 0;
    int count = 0;
  };
  mutable std::unordered_map<int, Sums> sums;

  db::TBookmark bookmark(int row) const {
    const int rn = recNoOf(row);
    db::TDataSet* ds = rn ? dataSet() : nullptr;
    return ds ? ds->BookmarkAt(rn) : 0;
  }
  rtl::Variant value(int row, const QString& field) const {
    const rtl::Variant* v = cell(row, fieldIndex(field));
    return v ? *v : rtl::Variant();
  }
  db::TFieldType fieldType(int fi) const {
    return fi >= 0 && fi < static_cast<int>(fieldTypes.size()) ? fieldTypes[static_cast<size_t>(fi)] : db::TFieldType::ftUnknown;
  }
  QString columnFormat(const TColumn* c) const {
    if (!c->DisplayFormat.isEmpty()) return c->DisplayFormat;
    if (db::TField* f = c->Field()) return f->DisplayFormat;
    return {};
  }

  void reset() {
    beginResetModel();
    endResetModel();
  }
  // A visible column shown after the others; its place.
  int appendColumn(TColumn* c) {
    const int n = static_cast<int>(visible.size());
    beginInsertColumns(QModelIndex(), n, n);
    visible.push_back(c);
    visibleFields.clear();
    endInsertColumns();
    return n;
  }
  void begin() { beginResetModel(); }
  void end() { endResetModel(); }

  int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : count; }
  int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : static_cast<int>(visible.size()); }

  // A cell's text as shown: its value, after the column's prefix for the row.
  QString text(int row, int col) const {
    QString t = valueText(row, col);
    if (t.isEmpty()) return t;
    const QString antes = prefix(row, col);
    return antes.isEmpty() ? t : antes + t;
  }
  QString prefix(int row, int col) const {
    TColumn* c = col >= 0 && col < static_cast<int>(visible.size()) ? visible[col] : nullptr;
    if (!c || !c->Prefix || row < 0 || row >= count) return {};
    TGridRow r;
    r.grid_ = grid_;
    r.recNo_ = row + 1;
    r.bookmark_ = bookmark(row);
    try {
      return c->Prefix(r);
    } catch (...) {
      return {};
    }
  }
  // A cell's value in the column's format (what an edit of the cell starts from).
  QString valueText(int row, int col) const {
    if (col < 0 || col >= static_cast<int>(visible.size())) return {};
    TColumn* c = visible[col];
    const int fi = visibleField(col);
    const rtl::Variant* v = cell(row, fi);
    if (!v) return {};
    if (c->GroupRuns && row > 0) {
      const rtl::Variant* antes = cell(row - 1, fi);
      if (antes && antes->isNull() == v->isNull() && antes->toString() == v->toString()) return {};
    }
    return formatValue(*v, fieldType(fi), columnFormat(c));
  }

  void rowColors(int row, TColor& bg, TColor& fg) const {
    bg = clDefault;
    fg = clDefault;
    if (grid_->OnGetRowColor && row >= 0 && row < count) {
      TGridRow r;
      r.grid_ = grid_;
      r.recNo_ = row + 1;
      r.bookmark_ = bookmark(row);
      r.selected_ = std::find(grid_->selected_.begin(), grid_->selected_.end(), r.bookmark_) != grid_->selected_.end();
      r.current_ = grid_->currentIndex().isValid() && grid_->currentIndex().row() == row;
      try {
        grid_->OnGetRowColor(r, bg, fg);
      } catch (...) {
      }
    }
  }

  bool rowBold(int row) const {
    if (!grid_->OnGetRowBold || row < 0 || row >= count) return false;
    TGridRow r;
    r.grid_ = grid_;
    r.recNo_ = row + 1;
    r.bookmark_ = bookmark(row);
    r.selected_ = std::find(grid_->selected_.begin(), grid_->selected_.end(), r.bookmark_) != grid_->selected_.end();
    r.current_ = grid_->currentIndex().isValid() && grid_->currentIndex().row() == row;
    try {
      return grid_->OnGetRowBold(r);
    } catch (...) {
      return false;
    }
  }

  QVariant data(const QModelIndex& idx, int role) const override {
    if (!idx.isValid()) return {};
    TColumn* c = visible[idx.column()];
    switch (role) {
      case Qt::FontRole: {
        const bool link = c->Hyperlink && !text(idx.row(), idx.column()).isEmpty();
        const bool bold = rowBold(idx.row());
        if (!link && !bold) return {};
        QFont f = grid_->font();
        f.setUnderline(link);
        f.setBold(bold);
        return f;
      }
      case Qt::DisplayRole:
      case Qt::EditRole:
        if (c->CheckBox || (c->PictureIndex && role == Qt::DisplayRole)) return {};
        return role == Qt::DisplayRole ? text(idx.row(), idx.column()) : valueText(idx.row(), idx.column());
      case Qt::CheckStateRole: {
        if (!c->CheckBox) return {};
        const rtl::Variant v = value(idx.row(), c->FieldName);
        return v.toString() == c->CheckedValue ? Qt::Checked : Qt::Unchecked;
      }
      case Qt::TextAlignmentRole:
        return QVariant::fromValue(qtAlign(c->ShownAlignment()));
      case Qt::ToolTipRole:
        if (grid_->CellButtonShown(idx.row(), idx.column()) && !c->ButtonHint.isEmpty()) return c->ButtonHint;
        return {};
      case Qt::BackgroundRole: {
        const db::TBookmark b = bookmark(idx.row());
        if (std::find(grid_->selected_.begin(), grid_->selected_.end(), b) != grid_->selected_.end())
          return ToQColor(clHighlight);
        TColor bg, fg;
        rowColors(idx.row(), bg, fg);
        if (bg != clDefault) return ToQColor(bg);
        if (c->Color != clDefault) return ToQColor(c->Color);
        return {};
      }
      case Qt::ForegroundRole: {
        const db::TBookmark b = bookmark(idx.row());
        if (std::find(grid_->selected_.begin(), grid_->selected_.end(), b) != grid_->selected_.end())
          return ToQColor(clHighlightText);
        TColor bg, fg;
        rowColors(idx.row(), bg, fg);
        if (fg != clDefault) return ToQColor(fg);
        if (c->Hyperlink && !text(idx.row(), idx.column()).isEmpty()) return ToQColor(clBlue);
        return {};
      }
      default:
        return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal || section < 0 || section >= static_cast<int>(visible.size())) return {};
    TColumn* c = visible[section];
    if (role == Qt::DisplayRole) {
      if (!c->Title.isEmpty()) return c->Title;
      if (db::TField* f = c->Field()) return f->DisplayLabel.isEmpty() ? f->FieldName() : f->DisplayLabel;
      return c->FieldName;
    }
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(qtAlign(c->TitleAlignment));
    return {};
  }

  bool cellEditable(int col) const {
    if (grid_->readOnly_ || !grid_->Options.dgEditing) return false;
    TColumn* c = visible[col];
    if (c->ReadOnly) return false;
    db::TField* f = c->Field();
    return f && !f->ReadOnly && f->DataSet()->CanModify() && (!grid_->source_ || grid_->source_->AutoEdit ||
                                                              f->DataSet()->State() != db::TDataSetState::dsBrowse);
  }

  Qt::ItemFlags flags(const QModelIndex& idx) const override {
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!idx.isValid()) return fl;
    if (cellEditable(idx.column())) {
      if (visible[idx.column()]->CheckBox) fl |= Qt::ItemIsUserCheckable;
      else fl |= Qt::ItemIsEditable;
    }
    return fl;
  }

  bool setData(const QModelIndex& idx, const QVariant& v, int role) override {
    if (!idx.isValid() || !cellEditable(idx.column())) return false;
    TColumn* c = visible[idx.column()];
    bool ok = SafeCall([&] {
      db::TDataSet* ds = grid_->DataSet();
      const db::TBookmark b = bookmark(idx.row());
      if (ds->GetBookmark() != b && b) ds->GotoBookmark(b);
      if (ds->State() == db::TDataSetState::dsBrowse) ds->Edit();
      db::TField* f = c->Field();
      if (role == Qt::CheckStateRole) {
        const bool checked = v.toInt() == Qt::Checked;
        f->SetAsString(checked ? c->CheckedValue : c->UncheckedValue);
      } else if (role == Qt::EditRole) {
        QString t = v.toString();
        if (f->DataType() == db::TFieldType::ftFloat || f->DataType() == db::TFieldType::ftCurrency) {
          if (t.contains(rtl::FormatSettings().DecimalSeparator)) t.remove(rtl::FormatSettings().ThousandSeparator);
        }
        t = t.trimmed();
        if (c->OnValidate) c->OnValidate(c, t);
        f->SetAsString(t);
      }
    });
    if (ok && role == Qt::CheckStateRole && grid_->OnCheckClick) SafeCall([&] { grid_->OnCheckClick(c); });
    return ok;
  }

  TDBGrid* grid_;
};

TColumn* TDBGridColumns::Add(const QString& fieldName, const QString& title, int width) {
  auto c = std::make_unique<TColumn>();
  c->FieldName = fieldName;
  c->Title = title;
  c->Width = width;
  c->grid_ = grid_;
  c->Index = static_cast<int>(cols_.size());
  cols_.push_back(std::move(c));
  TColumn* nova = cols_.back().get();
  if (!grid_) return nova;
  // A column added last to a grid out of sight that has no rows (a window being built) takes its place
  // at the end: the other columns, their widths, the sort and the current cell stay as they are.
  GridModel* m = grid_->model_;
  const int total = Count();
  bool emDia = total > 1 && m->count == 0 && !grid_->isVisible();
  // the columns shown are the visible ones before it, in order
  size_t k = 0;
  for (int i = 0; emDia && i <= total - 2; ++i) {
    if (!cols_[static_cast<size_t>(i)]->Visible) continue;
    emDia = k < m->visible.size() && m->visible[k] == cols_[static_cast<size_t>(i)].get();
    ++k;
  }
  if (!emDia || k != m->visible.size()) {
    Changed();
    return nova;
  }
  grid_->setSelectionBehavior(grid_->Options.dgRowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
  if (!nova->Visible) return nova;
  const int n = m->appendColumn(nova);
  grid_->setColumnWidth(n, nova->ShownWidth());
  grid_->updateFooter();
  return nova;
}
int TColumn::ShownWidth() const {
  if (!grid_) return Width > 0 ? Width : 64;
  const QFontMetrics fm = grid_->fontMetrics();
  constexpr int kPadding = 8;    // the cell's margins
  constexpr int kWidest = 320;   // a long text does not take the grid on its own
  int w = grid_->contentWidth(*this, fm);
  w = std::min(w + kPadding, std::max(kWidest, Width));
  // The footer's sum whole under its column.
  if (FooterKind != skNone && grid_->ShowFooter()) {
    const TDBGridColumns& cols = grid_->Columns();
    for (int i = 0; i < cols.Count(); ++i)
      if (cols[i] == this) w = std::max(w, fm.horizontalAdvance(grid_->FooterText(i)) + kPadding);
  }
  if (grid_->Options.dgTitles) {
    QString title = Title;
    if (title.isEmpty()) {
      const db::TField* f = Field();
      title = f ? (f->DisplayLabel.isEmpty() ? f->FieldName() : f->DisplayLabel) : FieldName;
    }
    // The title whole, with room for the sort mark (a title is measured again only when its text or
    // the grid's font changed: the widths are worked out again for every column added or read).
    w = std::max(w, grid_->model_->titleWidth(this, title, fm) + kPadding + (grid_->Options.dgSortByTitle ? 12 : 0));
  }
  if (Width > 0) return std::max(w, Width);
  // Within the grid: a wide column without a width of its own never pushes the others out of sight.
  int client = grid_->width() - 2 * grid_->frameWidth();
  if (!grid_->verticalHeader()->isHidden()) client -= grid_->verticalHeader()->sizeHint().width();
  if (client > kPadding) w = std::min(w, client);
  return std::max(w, kPadding);
}

// ---------------------------------------------------------------------------------------------
rtl::Variant TGridRow::Value(const QString& fieldName) const {
  return grid_ && grid_->model_ ? grid_->model_->value(recNo_ - 1, fieldName) : rtl::Variant();
}

namespace {
// Draws the cell's button over the right end of the cell.
class CellButtonDelegate : public QStyledItemDelegate {
 public:
  explicit CellButtonDelegate(TDBGrid* g) : QStyledItemDelegate(g), grid_(g) {}
  void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& idx) const override {
    if (!paintText(p, opt, idx)) QStyledItemDelegate::paint(p, opt, idx);
    const int picture = grid_->CellPicture(idx.row(), idx.column());
    if (picture >= 0) {
      TColumn* c = grid_->VisibleColumn(idx.column());
      p->save();
      p->setClipRect(opt.rect);
      p->drawPixmap(opt.rect.topLeft() + c->PictureOffset, c->Pictures[static_cast<std::size_t>(picture)]);
      p->restore();
    }
    if (!grid_->CellButtonShown(idx.row(), idx.column())) return;
    QStyleOptionButton b;
    b.rect = grid_->CellButtonRect(idx.row(), idx.column());
    b.text = QStringLiteral("...");
    b.state = QStyle::State_Enabled | QStyle::State_Raised;
    grid_->style()->drawControl(QStyle::CE_PushButton, &b, p, grid_);
  }

 private:
  // A cell of one line of text that fits, not current and not being edited, drawn as the style draws
  // an item (its panel, then its text laid out once): the style would lay the text out again to place
  // it and to see whether it must be cut. Any other cell is left to the style.
  bool paintText(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& idx) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, idx);
    if (opt.features & (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration) ||
        opt.state & (QStyle::State_HasFocus | QStyle::State_Editing) || !opt.icon.isNull() ||
        opt.text.contains(QChar::LineSeparator) || opt.text.contains(u'\n'))
      return false;
    const QWidget* w = opt.widget;
    const QStyle* style = w ? w->style() : QApplication::style();
    const int margem = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
    const QRect textRect = opt.rect.adjusted(margem, 0, -margem, 0);
    QTextOption to;
    to.setWrapMode(opt.features & QStyleOptionViewItem::WrapText ? QTextOption::WordWrap : QTextOption::ManualWrap);
    to.setTextDirection(opt.direction);
    to.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
    QTextLayout layout(opt.text, opt.font);
    layout.setTextOption(to);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
      line.setLineWidth(textRect.width());
      line.setPosition(QPointF(0, 0));
    }
    const bool umaLinha = !line.isValid() || !layout.createLine().isValid();
    layout.endLayout();
    if (!umaLinha || (line.isValid() && line.naturalTextWidth() > textRect.width())) return false;
    p->save();
    p->setClipRect(opt.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, p, w);
    if (!opt.text.isEmpty()) {
      QPalette::ColorGroup cg = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
      if (cg == QPalette::Normal && !(opt.state & QStyle::State_Active)) cg = QPalette::Inactive;
      p->setPen(opt.palette.color(cg, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
      const int altura = line.isValid() ? static_cast<int>(line.height()) : 0;
      const QRect lugar = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment & Qt::AlignVertical_Mask,
                                              QSize(textRect.width(), altura), textRect);
      layout.draw(p, QPointF(textRect.x(), lugar.top()));
    }
    p->restore();
    return true;
  }

  TDBGrid* grid_;
};
}  // namespace

namespace {
// The title row of a banded view: the column titles below, the band captions above them.
class BandHeader : public QHeaderView {
 public:
  explicit BandHeader(TDBGrid* g) : QHeaderView(Qt::Horizontal, g), grid_(g) {}
  bool Banded() const { return !grid_->Bands.isEmpty(); }
  int BandHeight() const { return Banded() ? QHeaderView::sizeHint().height() : 0; }
  QSize sizeHint() const override {
    QSize s = QHeaderView::sizeHint();
    s.setHeight(s.height() + BandHeight());
    return s;
  }
  // The runs of adjacent visible sections of one band: (band, left, width) in viewport coordinates.
  struct Run {
    int band, left, width;
  };
  std::vector<Run> Runs() const {
    std::vector<Run> r;
    for (int v = 0; v < count(); ++v) {
      const int logical = logicalIndex(v);
      if (isSectionHidden(logical)) continue;
      TColumn* c = grid_->VisibleColumn(logical);
      const int band = c ? c->Band : 0;
      if (!r.empty() && r.back().band == band && r.back().left + r.back().width == sectionViewportPosition(logical)) {
        r.back().width += sectionSize(logical);
      } else {
        r.push_back({band, sectionViewportPosition(logical), sectionSize(logical)});
      }
    }
    return r;
  }

 protected:
  void paintSection(QPainter* p, const QRect& rect, int logical) const override {
    QRect r = rect;
    r.setTop(rect.top() + BandHeight());
    QHeaderView::paintSection(p, r, logical);
  }
  void paintEvent(QPaintEvent* e) override {
    QHeaderView::paintEvent(e);
    if (!Banded()) return;
    QPainter p(viewport());
    for (const Run& run : Runs()) {
      QStyleOptionHeader opt;
      initStyleOption(&opt);
      opt.rect = QRect(run.left, 0, run.width, BandHeight());
      opt.text = grid_->Bands.value(run.band);
      opt.textAlignment = Qt::AlignCenter;
      opt.position = QStyleOptionHeader::Middle;
      style()->drawControl(QStyle::CE_Header, &opt, &p, this);
    }
  }

 private:
  TDBGrid* grid_;
};
}  // namespace

QRect TDBGrid::BandRect(int band) const {
  auto* h = static_cast<const BandHeader*>(horizontalHeader());
  if (!h->Banded()) return {};
  for (const BandHeader::Run& r : h->Runs())
    if (r.band == band) return QRect(r.left, 0, r.width, h->BandHeight());
  return {};
}

namespace {
// The property of a grid that was to be laid out while out of sight.
constexpr const char* kGeometriaPendente = "kolvaGeometriaPendente";
}  // namespace

TDBGrid::TDBGrid(QWidget* parent, const QString& name, const QString& className)
    : QTableView(parent), TControl(this, className, OwnerFor(parent)), columns_(this) {
  if (!name.isEmpty()) setObjectName(name);
  model_ = new GridModel(this);
  setHorizontalHeader(new BandHeader(this));
  setModel(model_);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
  verticalHeader()->setDefaultSectionSize(20);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setStretchLastSection(true);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TDBGrid::titleClickedSlot);
  setItemDelegate(new CellButtonDelegate(this));
  horizontalHeader()->viewport()->installEventFilter(this);
  installEventFilter(this);
  connect(this, &QTableView::clicked, this, [this](const QModelIndex& idx) {
    if (OnCellClick && idx.isValid()) SafeCall([&] { OnCellClick(visibleColumn(idx.column())); });
    if (OnHyperlinkClick && idx.isValid() && visibleColumn(idx.column())->Hyperlink &&
        !model_->text(idx.row(), idx.column()).isEmpty() && currentIndex().row() == idx.row())
      SafeCall([&] { OnHyperlinkClick(visibleColumn(idx.column())); });
  });
}

bool TDBGrid::eventFilter(QObject* o, QEvent* e) {
  // What was laid out while the grid was out of sight is laid out when it shows.
  if (o == this && e->type() == QEvent::Show && property(kGeometriaPendente).toBool()) updateGeometries();
  // The keys held when a title is clicked decide whether the column is added to the sort.
  if (o == horizontalHeader()->viewport() && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease))
    headerModifiers_ = static_cast<QMouseEvent*>(e)->modifiers();
  return QTableView::eventFilter(o, e);
}

TDBGrid::~TDBGrid() {
  if (source_) source_->removeLink(this);
}

void TDBGrid::SetDataSource(db::TDataSource* ds) {
  if (source_ == ds) return;
  if (source_) source_->removeLink(this);
  source_ = ds;
  if (source_) source_->addLink(this);
  reload();
}

db::TDataSet* TDBGrid::DataSet() const { return source_ ? source_->DataSet() : nullptr; }

TColumn* TDBGrid::visibleColumn(int i) const {
  if (i < 0 || i >= static_cast<int>(model_->visible.size())) return nullptr;
  return model_->visible[i];
}

int TDBGrid::VisibleColumnCount() const { return static_cast<int>(model_->visible.size()); }

void TDBGrid::rebuildColumns(bool reread) {
  // A row-select grid highlights the whole current row (the colour handler's text on it stays readable).
  setSelectionBehavior(Options.dgRowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
  // (a reading leaves no current cell: the first column is current again)
  const int sel = !reread && currentIndex().isValid() ? currentIndex().column() : 0;
  model_->begin();
  if (reread) readRows();
  model_->visible.clear();
  model_->visibleFields.clear();
  if (columns_.Count() > 0) {
    for (int i = 0; i < columns_.Count(); ++i)
      if (columns_[i]->Visible) model_->visible.push_back(columns_[i]);
  } else {
    autoColumns_.clear();
    db::TDataSet* ds = DataSet();
    if (ds && ds->Active()) {
      for (int i = 0; i < ds->FieldCount(); ++i) {
        db::TField& f = ds->Fields(i);
        if (!f.Visible) continue;
        auto c = std::make_unique<TColumn>();
        c->FieldName = f.FieldName();
        c->grid_ = this;
        c->Index = static_cast<int>(autoColumns_.size());
        model_->visible.push_back(c.get());
        autoColumns_.push_back(std::move(c));
      }
    }
  }
  model_->end();
  // The title row takes its second line when bands were set. A grid not in sight is laid out when it
  // is shown: measuring its titles for each column added while the window is built would be wasted.
  if (isVisible()) updateGeometries();
  // The sort and the filters keep only the columns that still exist.
  auto exists = [this](TColumn* c) {
    for (int i = 0; i < columns_.Count(); ++i)
      if (columns_[i] == c) return true;
    return std::find(model_->visible.begin(), model_->visible.end(), c) != model_->visible.end();
  };
  std::erase_if(sorting_, [&](const TSortItem& i) { return !exists(i.Column); });
  std::erase_if(filters_, [&](const auto& f) { return !exists(f.first); });
  updateSortIndicator();
  applyColumnWidths();
  syncing_ = true;
  syncCurrentFromDataSet();
  if (model_->rowCount() > 0 && sel < VisibleColumnCount())
    setCurrentIndex(model_->index(currentIndex().isValid() ? currentIndex().row() : 0, sel));
  syncing_ = false;
  updateFooter();
}

void TDBGrid::applyColumnWidths() {
  for (int i = 0; i < static_cast<int>(model_->visible.size()); ++i) setColumnWidth(i, model_->visible[i]->ShownWidth());
}

// The width of what a column shows, in pixels: its widest value on the rows read (in the column's
// format), else, for an empty grid, the field's display width in characters (its DisplayWidth, its size
// for texts, the widest formatted number or date). A picture or check column holds no text.
int TDBGrid::contentWidth(const TColumn& c, const QFontMetrics& fm) const {
  const int charWidth = std::max(fm.averageCharWidth(), fm.horizontalAdvance(QLatin1Char('0')));
  if (c.CheckBox || !c.Pictures.empty()) return 16;
  const db::TField* f = c.Field();
  if (!f) return 10 * charWidth;
  const int col = static_cast<int>(std::find(model_->visible.begin(), model_->visible.end(), &c) - model_->visible.begin());
  if (f->DisplayWidth <= 0 && col < static_cast<int>(model_->visible.size()) && model_->count > 0) {
    const int fi = model_->visibleField(col);
    int widest = fi >= 0 ? widestValue(fi, model_->columnFormat(&c), fm) : 0;
    if (c.ShowButton) widest += 20;
    if (c.Prefix) {
      int antes = 0;
      for (int r = 0; r < std::min(model_->count, kPrefixRowsMeasured); ++r) antes = std::max(antes, fm.horizontalAdvance(model_->prefix(r, col)));
      widest += antes;
    }
    return std::max(widest, 2 * charWidth);
  }
  return fieldDisplayChars(c) * charWidth;
}

namespace {
// The rows whose texts a column is first measured by; a text on a later row is measured when it is
// painted, the column growing for it then (numbers and dates are measured on every row at once).
constexpr int kTextRowsMeasured = 1000;

// A number format whose texts grow with the number: no scientific notation and no optional decimals,
// so that in each of its sections a text differs from another only by the count of integer digits
// (with their thousands separators), which grows with the size of the number once rounded.
bool FixedDecimals(const QString& format) {
  bool afterPoint = false;
  QChar quote;
  for (int i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == u'\'' || c == u'"') {
      quote = c;
    } else if (c == u';') {
      afterPoint = false;
    } else if (c == u'.') {
      afterPoint = true;
    } else if (c == u'#' && afterPoint) {
      return false;
    } else if ((c == u'E' || c == u'e') && i + 1 < format.size() && (format[i + 1] == u'+' || format[i + 1] == u'-')) {
      return false;
    }
  }
  return true;
}

// What decides the form of a date's text in any format, its digits aside: the year, the month (its
// name), whether the day, minutes and seconds take two digits, the weekday, the hour (its digits on a
// 12 or 24 hour clock, am or pm), the count of digits of the milliseconds and whether there is a time.
uint64_t DateForm(rtl::TDateTime dt) {
  int y, m, d, h, n, s, z;
  rtl::DecodeDate(dt, y, m, d);
  rtl::DecodeTime(dt, h, n, s, z);
  const uint64_t ano = static_cast<uint64_t>(static_cast<int64_t>(y) + (int64_t{1} << 31));
  return ano << 32 | static_cast<uint64_t>(m & 15) << 24 | static_cast<uint64_t>(d >= 10) << 23 |
         static_cast<uint64_t>(rtl::DayOfWeek(dt) & 7) << 20 | static_cast<uint64_t>(h & 31) << 15 |
         static_cast<uint64_t>(n >= 10) << 14 | static_cast<uint64_t>(s >= 10) << 13 |
         static_cast<uint64_t>(z >= 100 ? 3 : z >= 10 ? 2 : 1) << 11 | static_cast<uint64_t>(rtl::TimeOf(dt) != 0) << 10;
}

uint64_t Bits(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}
}  // namespace

// The widest text of a field over the rows read, in a format. A number or date is measured with its
// digits all the font's widest digit: as wide as the value or wider, and the values of a column come
// down to a few such forms. Of the numbers, a format whose texts grow with the number needs only the
// largest and smallest of each sign (and zero) to be formatted; a date only one value of each form.
// A text that repeats is measured once.
int TDBGrid::widestValue(int fi, const QString& format, const QFontMetrics& fm) const {
  GridModel& m = *model_;
  GridModel::Widest& w = m.widest[fi];
  if (w.generation == m.generation && w.generation != 0 && w.format == format && w.font == font()) return w.width;
  w.generation = m.generation;
  w.format = format;
  w.font = font();
  w.texts.clear();
  const db::TFieldType tipo = m.fieldType(fi);
  const bool numero = tipo == db::TFieldType::ftInteger || tipo == db::TFieldType::ftFloat || tipo == db::TFieldType::ftCurrency;
  const bool data = tipo == db::TFieldType::ftDateTime;
  QChar largo(u'0');
  if (numero || data)
    for (char16_t d = u'1'; d <= u'9'; ++d)
      if (fm.horizontalAdvance(QChar(d)) > fm.horizontalAdvance(largo)) largo = QChar(d);
  QSet<QString> measured;
  int widest = 0;
  auto mede = [&](const rtl::Variant& v) {
    QString text = formatValue(v, tipo, format);
    if (numero || data)
      for (QChar& ch : text)
        if (ch >= u'0' && ch <= u'9') ch = largo;
    if (measured.contains(text)) return;
    measured.insert(text);
    widest = std::max(widest, fm.horizontalAdvance(text));
  };
  const int n = m.count;
  db::TDataSet* ds = m.dataSet();
  if (!ds || fi >= ds->FieldCount()) {
    w.width = 0;
    return 0;
  }
  // (the rows in the dataset's order read straight from it)
  const bool direto = !m.ownOrder && m.inserting < 0;
  auto at = [&](int r) -> const rtl::Variant* {
    if (!direto) return m.cell(r, fi);
    const rtl::Variant* values = ds->ValuesAt(r + 1);
    return values ? values + fi : nullptr;
  };
  if (numero && format.isEmpty() && tipo == db::TFieldType::ftInteger) {
    // Whole numbers: of a sign, the one of most digits.
    const rtl::Variant *maior = nullptr, *menor = nullptr, *zero = nullptr;
    int64_t alto = 0, baixo = 0;
    for (int r = 0; r < n; ++r) {
      const rtl::Variant* v = at(r);
      if (!v || v->isNull()) continue;
      const int64_t x = v->toInt();
      if (x == 0) zero = v;
      else if (x > 0 && (!maior || x > alto)) maior = v, alto = x;
      else if (x < 0 && (!menor || x < baixo)) menor = v, baixo = x;
    }
    for (const rtl::Variant* v : {maior, menor, zero})
      if (v) mede(*v);
  } else if (numero && !format.isEmpty() && FixedDecimals(format)) {
    // The largest and smallest numbers of each sign (the smallest may round to the zero's text), a
    // zero, and whatever is not a finite number.
    const rtl::Variant *maiorPos = nullptr, *menorPos = nullptr, *maiorNeg = nullptr, *menorNeg = nullptr, *zero = nullptr;
    double altoPos = 0, baixoPos = 0, altoNeg = 0, baixoNeg = 0;
    std::vector<const rtl::Variant*> outros;
    for (int r = 0; r < n; ++r) {
      const rtl::Variant* v = at(r);
      if (!v || v->isNull()) continue;
      const double x = v->toFloat();
      if (!std::isfinite(x)) {
        outros.push_back(v);
      } else if (x == 0) {
        zero = v;
      } else if (x > 0) {
        if (!maiorPos || x > altoPos) maiorPos = v, altoPos = x;
        if (!menorPos || x < baixoPos) menorPos = v, baixoPos = x;
      } else {
        if (!menorNeg || x < baixoNeg) menorNeg = v, baixoNeg = x;
        if (!maiorNeg || x > altoNeg) maiorNeg = v, altoNeg = x;
      }
    }
    for (const rtl::Variant* v : {maiorPos, menorPos, maiorNeg, menorNeg, zero})
      if (v) mede(*v);
    for (const rtl::Variant* v : outros) mede(*v);
  } else if (numero || data) {
    // Each value formatted once; a date only once for each form of its text.
    std::unordered_set<uint64_t> vistos, formas;
    uint64_t ultimo = 0;
    bool algum = false;
    for (int r = 0; r < n; ++r) {
      const rtl::Variant* v = at(r);
      if (!v || v->isNull()) continue;
      const double x = data ? v->toDateTime() : v->toFloat();
      const uint64_t b = Bits(x);
      if (algum && b == ultimo) continue;
      algum = true;
      ultimo = b;
      if (!vistos.insert(b).second) continue;
      if (data && std::isfinite(x) && !formas.insert(DateForm(x)).second) continue;
      mede(*v);
    }
  } else {
    // Texts: on the first rows; a later one is measured when painted (widenForPaintedRows).
    const rtl::Variant* ultimo = nullptr;
    for (int r = 0; r < std::min(n, kTextRowsMeasured); ++r) {
      const rtl::Variant* v = at(r);
      if (!v) continue;
      if (ultimo && sameValue(*ultimo, *v)) continue;
      ultimo = v;
      mede(*v);
    }
  }
  w.width = widest;
  return widest;
}

// The display width in characters of a column without an explicit width: the field's DisplayWidth
// when set; for texts the field's size (the widest value read when the size is not known, as for
// an expression); for numbers and dates the width of the widest value in the column's format.
int TDBGrid::fieldDisplayChars(const TColumn& c) const {
  const db::TField* f = c.Field();
  if (!f) return 10;
  if (f->DisplayWidth > 0) return f->DisplayWidth;
  const QString format = c.DisplayFormat.isEmpty() ? f->DisplayFormat : c.DisplayFormat;
  switch (f->DataType()) {
    case db::TFieldType::ftString: {
      if (f->Size > 0) return f->Size;
      int widest = 1;
      const int fi = model_->fieldIndex(f->FieldName());
      for (int r = 0; fi >= 0 && r < model_->count; ++r)
        if (const rtl::Variant* v = model_->cell(r, fi)) widest = std::max(widest, static_cast<int>(v->toString().size()));
      return widest;
    }
    case db::TFieldType::ftInteger:
      return static_cast<int>(formatValue(rtl::Variant(static_cast<int64_t>(-2147483647)), f->DataType(), format).size());
    case db::TFieldType::ftFloat:
    case db::TFieldType::ftCurrency:
      // Fifteen significant digits, two of them decimals.
      return static_cast<int>(formatValue(rtl::Variant(-9999999999999.99), f->DataType(), format).size());
    case db::TFieldType::ftDateTime: {
      const rtl::TDateTime widest = rtl::EncodeDate(2000, 12, 31) + rtl::EncodeTime(23, 59, 59);
      return static_cast<int>(formatValue(rtl::Variant::fromDateTime(widest), f->DataType(), format).size());
    }
    case db::TFieldType::ftBoolean:
      return 5;
    default:
      return 10;
  }
}

namespace {
// The highlighted cell is the current one: a move the dataset refused leaves both where they were.
void keepSelectionOnCurrent(QTableView* v) {
  const QModelIndex c = v->currentIndex();
  if (c.isValid() && v->selectionModel() && !v->selectionModel()->isSelected(c))
    v->selectionModel()->select(c, QItemSelectionModel::ClearAndSelect);
}
}  // namespace

void TDBGrid::reload() { rebuildColumns(true); }

// The rows as the dataset has them now (within a reset of the model). Nothing is copied: the cells
// read the dataset's rows in place, and the dataset does not move and fires no scroll events.
void TDBGrid::readRows() {
  GridModel& m = *model_;
  db::TDataSet* ds = m.dataSet();
  const uint64_t stamp = ds ? ds->fieldsStamp() : 0;
  if (!ds || stamp != m.fieldsStamp) {
    m.fieldNames.clear();
    m.originalNames.clear();
    m.fieldTypes.clear();
    for (int i = 0; ds && i < ds->FieldCount(); ++i) {
      m.originalNames.push_back(ds->Fields(i).FieldName());
      m.fieldNames.push_back(ds->Fields(i).FieldName().toLower());
      m.fieldTypes.push_back(ds->Fields(i).DataType());
    }
    m.fieldsStamp = stamp;
    m.fieldsChanged();
  }
  ++m.generation;
  m.count = 0;
  m.inserting = -1;
  m.ownOrder = false;
  m.order.clear();
  if (ds) {
    m.count = ds->RecordCount();
    arrangeRows();
    if (ds->State() == db::TDataSetState::dsInsert) {
      // The record being inserted shows where it will be.
      m.inserting = std::clamp(ds->RecNo() - 1, 0, m.count);
      ++m.count;
    }
  }
  // Selected bookmarks of rows that are gone are dropped.
  if (!selected_.empty()) {
    std::unordered_set<db::TBookmark> shown;
    for (int r = 0; r < m.count; ++r) shown.insert(m.bookmark(r));
    std::erase_if(selected_, [&](db::TBookmark b) { return !b || !shown.count(b); });
  }
}

void TDBGrid::forgetRows() {
  model_->begin();
  model_->count = 0;
  model_->inserting = -1;
  model_->ownOrder = false;
  model_->order.clear();
  ++model_->generation;
  model_->end();
}

void TDBGrid::paintEvent(QPaintEvent* e) {
  widenForPaintedRows();
  QTableView::paintEvent(e);
}

// The texts about to be painted on rows past the ones a column was first measured by: one wider than
// the column was measured for widens it before it is painted, so that no value shown is ever cut.
void TDBGrid::widenForPaintedRows() {
  GridModel& m = *model_;
  if (m.count <= kTextRowsMeasured) return;
  int first = rowAt(0), last = rowAt(viewport()->height() - 1);
  if (first < 0) return;
  if (last < 0) last = m.count - 1;
  first = std::max(first, kTextRowsMeasured);
  if (first > last) return;
  const QFontMetrics fm = fontMetrics();
  for (int i = 0; i < static_cast<int>(m.visible.size()); ++i) {
    TColumn* c = m.visible[static_cast<size_t>(i)];
    const int fi = m.visibleField(i);
    const db::TFieldType tipo = m.fieldType(fi);
    if (fi < 0 || isColumnHidden(i) || c->CheckBox || !c->Pictures.empty() || tipo == db::TFieldType::ftInteger ||
        tipo == db::TFieldType::ftFloat || tipo == db::TFieldType::ftCurrency || tipo == db::TFieldType::ftDateTime)
      continue;
    const db::TField* f = c->Field();
    if (!f || f->DisplayWidth > 0) continue;
    const QString format = m.columnFormat(c);
    widestValue(fi, format, fm);   // (the first rows measured for this reading)
    GridModel::Widest& w = m.widest[fi];
    bool cresceu = false;
    for (int r = first; r <= last; ++r) {
      const rtl::Variant* v = m.cell(r, fi);
      if (!v) continue;
      const QString text = formatValue(*v, tipo, format);
      if (w.texts.contains(text)) continue;
      w.texts.insert(text);
      const int largura = fm.horizontalAdvance(text);
      if (largura > w.width) {
        w.width = largura;
        cresceu = true;
      }
    }
    if (cresceu && c->ShownWidth() > columnWidth(i)) setColumnWidth(i, c->ShownWidth());
  }
}

int TDBGrid::currentDataSetRow() const {
  db::TDataSet* ds = DataSet();
  const int n = model_->count;
  if (!ds || !ds->Active() || n == 0) return -1;
  if (ds->State() == db::TDataSetState::dsInsert) return std::clamp(ds->RecNo() - 1, 0, n - 1);
  const int row = rowOfBookmark(ds->GetBookmark(), ds->RecNo() - 1);
  return row >= 0 ? row : std::clamp(ds->RecNo() - 1, 0, n - 1);
}

void TDBGrid::Refresh() { reload(); }

// The row of a bookmark, looked for first where the dataset's record of that number shows.
int TDBGrid::rowOfBookmark(db::TBookmark b, int hint) const {
  if (b && hint >= 0 && hint < model_->count && model_->bookmark(hint) == b) return hint;
  for (int i = 0; i < model_->count; ++i)
    if (model_->bookmark(i) == b) return i;
  return -1;
}

void TDBGrid::syncCurrentFromDataSet() {
  const int row = currentDataSetRow();
  if (row < 0) return;
  const int col = currentIndex().isValid() ? currentIndex().column() : 0;
  const bool was = syncing_;
  syncing_ = true;
  setCurrentIndex(model_->index(row, std::min(col, std::max(0, VisibleColumnCount() - 1))));
  syncing_ = was;
}

void TDBGrid::activeChanged(db::TDataSet&) {
  if (!syncing_) reload();
}
void TDBGrid::dataSetChanged(db::TDataSet&) {
  if (!syncing_) reload();
}
void TDBGrid::recordChanged(db::TDataSet&, db::TField*) {
  ++model_->generation;   // (what was measured and summed of the values no longer holds)
  if (syncing_) return;
  // The current row shows the record's values (its edit buffer while edited).
  const int row = currentDataSetRow();
  if (row < 0) return;
  emit model_->dataChanged(model_->index(row, 0), model_->index(row, std::max(0, VisibleColumnCount() - 1)));
  updateFooter();
}
// The columns of the field that take its format are measured again and painted in it.
void TDBGrid::formatChanged(db::TDataSet&, db::TField& field) {
  if (syncing_) return;
  bool mudou = false;
  for (int i = 0; i < static_cast<int>(model_->visible.size()); ++i) {
    TColumn* c = model_->visible[i];
    if (c->Field() != &field || !c->DisplayFormat.isEmpty()) continue;
    setColumnWidth(i, c->ShownWidth());
    mudou = true;
  }
  if (!mudou) return;
  viewport()->update();
  updateFooter();
}
void TDBGrid::scrolled(db::TDataSet&) {
  if (!syncing_) syncCurrentFromDataSet();
}
void TDBGrid::stateChanged(db::TDataSet& ds) {
  if (syncing_) return;
  if (ds.State() != db::TDataSetState::dsEdit) reload();
}
void TDBGrid::updateData(db::TDataSet&) {
  // An open cell editor writes its text before the post.
  if (state() == QAbstractItemView::EditingState) {
    if (QWidget* ed = indexWidget(currentIndex())) (void)ed;
    commitData(focusWidget());
  }
}
void TDBGrid::UpdateRecordOnExit() {}

void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  if (syncing_ || !current.isValid()) return;
  if (previous.isValid() && current.column() != previous.column() && OnColExit) {
    if (TColumn* saida = visibleColumn(previous.column())) SafeCall([&] { OnColExit(saida); });
  }
  if (current.row() != previous.row()) {
    db::TDataSet* ds = DataSet();
    const int alvo = current.row();
    db::TBookmark b = model_->bookmark(alvo);
    if (ds && ds->Active() && b && ds->GetBookmark() != b) {
      // The row being left is posted first. Its handlers may open the rows again (new bookmarks):
      // the row the user went to is then the one now at the same place.
      if (ds->State() == db::TDataSetState::dsEdit || ds->State() == db::TDataSetState::dsInsert) {
        syncing_ = true;
        const bool posted = SafeCall([&] {
          updateData(*ds);
          if (ds->Modified()) ds->Post();
          else ds->Cancel();
        });
        syncing_ = false;
        if (!posted) {
          // Refused: the grid stays on the record being edited.
          syncCurrentFromDataSet();
          return;
        }
        reload();
        if (alvo >= model_->count || !model_->bookmark(alvo)) {
          syncCurrentFromDataSet();
          return;
        }
        b = model_->bookmark(alvo);
        syncing_ = true;
        setCurrentIndex(model_->index(alvo, std::min(current.column(), std::max(0, VisibleColumnCount() - 1))));
        syncing_ = false;
      }
      if (ds->GetBookmark() != b) {
        syncing_ = true;
        const bool ok = SafeCall([&] { ds->GotoBookmark(b); });
        syncing_ = false;
        if (!ok) {
          syncCurrentFromDataSet();
          return;
        }
        // A post on leaving the row may have changed the rows.
        if (ds->GetBookmark() != b) syncCurrentFromDataSet();
      }
    }
  }
  if (current.column() != previous.column() && OnColEnter) SafeCall([this] { OnColEnter(this); });
}

void TDBGrid::SetReadOnly(bool r) {
  readOnly_ = r;
  model_->reset();
  syncCurrentFromDataSet();
}

void TDBGrid::SetEnabled(bool e) { TControl::SetEnabled(e); }

int TDBGrid::SelectedIndex() const { return currentIndex().isValid() ? currentIndex().column() : 0; }

void TDBGrid::SetSelectedIndex(int i) {
  if (i < 0 || i >= VisibleColumnCount()) return;
  const int row = currentIndex().isValid() ? currentIndex().row() : 0;
  if (model_->rowCount() == 0) return;
  setCurrentIndex(model_->index(row, i));
}

TColumn* TDBGrid::SelectedColumn() const { return visibleColumn(SelectedIndex()); }
db::TField* TDBGrid::SelectedField() const {
  TColumn* c = SelectedColumn();
  return c ? c->Field() : nullptr;
}

void TDBGrid::SelectNextColumn() {
  const int n = VisibleColumnCount();
  if (n == 0) return;
  const int next = SelectedIndex() + 1;
  SetSelectedIndex(next < n ? next : 0);
}

std::vector<db::TBookmark> TDBGrid::SelectedRows() const { return selected_; }

bool TDBGrid::CurrentRowSelected() const {
  db::TDataSet* ds = DataSet();
  if (!ds || !ds->Active()) return false;
  return std::find(selected_.begin(), selected_.end(), ds->GetBookmark()) != selected_.end();
}

void TDBGrid::SetCurrentRowSelected(bool s) {
  db::TDataSet* ds = DataSet();
  if (!ds || !ds->Active() || ds->IsEmpty()) return;
  const db::TBookmark b = ds->GetBookmark();
  auto it = std::find(selected_.begin(), selected_.end(), b);
  if (s && it == selected_.end()) selected_.push_back(b);
  else if (!s && it != selected_.end()) selected_.erase(it);
  viewport()->update();
}

void TDBGrid::SelectAll() {
  selected_.clear();
  for (int r = 0; r < model_->count; ++r) selected_.push_back(model_->bookmark(r));
  viewport()->update();
}
void TDBGrid::ClearSelection() {
  selected_.clear();
  viewport()->update();
}
void TDBGrid::InvertSelection() {
  std::vector<db::TBookmark> now;
  for (int r = 0; r < model_->count; ++r)
    if (const db::TBookmark b = model_->bookmark(r); std::find(selected_.begin(), selected_.end(), b) == selected_.end())
      now.push_back(b);
  selected_ = now;
  viewport()->update();
}

namespace {
// The footer row of the sums: one cell under each column, following the columns as they are resized
// and scrolled, below the rows and above the horizontal scroll bar, so it is always in sight.
class FooterBar : public QWidget {
 public:
  explicit FooterBar(TDBGrid* g) : QWidget(g), grid_(g) { setObjectName(QStringLiteral("Footer")); }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width(), 0);
    p.setPen(palette().color(QPalette::ButtonText));
    for (int i = 0; i < grid_->VisibleColumnCount(); ++i) {
      const QRect r = grid_->FooterRect(i);
      const QString t = grid_->FooterTextOf(i);
      if (t.isEmpty() || r.isEmpty()) continue;
      p.drawText(r.adjusted(4, 0, -4, 0), static_cast<int>(qtAlign(grid_->VisibleColumn(i)->ShownAlignment())), t);
    }
  }

 private:
  TDBGrid* grid_;
};
}  // namespace

void TDBGrid::SetShowFooter(bool s) {
  showFooter_ = s;
  if (s && !footer_) {
    footer_ = new FooterBar(this);
    connect(horizontalHeader(), &QHeaderView::sectionResized, footer_, qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, footer_, qOverload<>(&QWidget::update));
  }
  if (footer_) footer_->setVisible(s);
  setViewportMargins(0, 0, 0, s ? fontMetrics().height() + 6 : 0);
  updateFooter();
}

QString TDBGrid::FooterTextOf(int visibleColumn) const {
  TColumn* c = this->visibleColumn(visibleColumn);
  for (int i = 0; c && i < columns_.Count(); ++i)
    if (columns_[i] == c) return FooterText(i);
  return {};
}

QRect TDBGrid::FooterRect(int visibleColumn) const {
  if (!footer_ || !showFooter_ || visibleColumn < 0 || visibleColumn >= VisibleColumnCount()) return {};
  const int x = columnViewportPosition(visibleColumn) + viewport()->x() - footer_->x();
  return QRect(x, 0, columnWidth(visibleColumn), footer_->height());
}

double TDBGrid::FooterValue(int columnIndex) const {
  const TColumn* c = columnIndex < columns_.Count() ? columns_[columnIndex] : nullptr;
  if (!c || c->FooterKind == TColumn::skNone) return 0;
  const int fi = model_->fieldIndex(c->FieldName);
  GridModel::Sums& t = model_->sums[fi];
  if (t.generation != model_->generation || t.generation == 0) {
    t = GridModel::Sums();
    t.generation = model_->generation;
    if (fi >= 0)
      model_->forEachCell(fi, [&](const rtl::Variant* cell) {
        if (!cell || cell->isNull()) return;
        const double v = cell->toFloat();
        if (t.count == 0) t.min = t.max = v;
        t.sum += v;
        t.min = std::min(t.min, v);
        t.max = std::max(t.max, v);
        ++t.count;
      });
  }
  const double sum = t.sum, mn = t.min, mx = t.max;
  const int n = t.count;
  switch (c->FooterKind) {
    case TColumn::skSum: return sum;
    case TColumn::skCount: return n;
    case TColumn::skAverage: return n ? sum / n : 0;
    case TColumn::skMin: return mn;
    case TColumn::skMax: return mx;
    default: return 0;
  }
}

QString TDBGrid::FooterText(int columnIndex) const {
  const TColumn* c = columnIndex < columns_.Count() ? columns_[columnIndex] : nullptr;
  if (!c || c->FooterKind == TColumn::skNone) return {};
  const double v = FooterValue(columnIndex);
  if (c->FooterKind == TColumn::skCount) return QString::number(static_cast<long long>(v));
  return rtl::FormatFloat(c->FooterFormat.isEmpty() ? QStringLiteral(",0.00") : c->FooterFormat, v);
}

void TDBGrid::updateFooter() {
  if (!footer_ || !showFooter_) return;
  resizeEvent(nullptr);
  footer_->update();
}

void TDBGrid::updateGeometries() {
  // A grid out of sight is laid out when it is shown: each column added while its window is built
  // would measure every title again.
  if (!isVisible()) {
    setProperty(kGeometriaPendente, true);
    return;
  }
  setProperty(kGeometriaPendente, false);
  // The table view gives the headers their margins and no room below the rows; the footer takes its
  // row there again.
  QTableView::updateGeometries();
  if (footer_ && showFooter_) {
    const QMargins m = viewportMargins();
    const int h = fontMetrics().height() + 6;
    if (m.bottom() != h) setViewportMargins(m.left(), m.top(), m.right(), h);
    const QRect vr = viewport()->geometry();
    footer_->setGeometry(frameWidth(), vr.bottom() + 1,
                         width() - 2 * frameWidth() - (verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0), h);
  }
}

void TDBGrid::resizeEvent(QResizeEvent* e) {
  if (e) {
    QTableView::resizeEvent(e);
    // Columns sized by their fields stay within the grid's new width.
    if (e->size().width() != e->oldSize().width()) {
      for (int i = 0; i < static_cast<int>(model_->visible.size()); ++i)
        if (model_->visible[i]->Width <= 0) setColumnWidth(i, model_->visible[i]->ShownWidth());
    }
  }
  if (footer_ && showFooter_) {
    const QRect vr = viewport()->geometry();
    footer_->setGeometry(frameWidth(), vr.bottom() + 1, width() - 2 * frameWidth() -
                         (verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0),
                         fontMetrics().height() + 6);
    footer_->raise();
  }
}

int TDBGrid::RowCount() const { return model_->rowCount(); }
QString TDBGrid::CellText(int row, int visibleColumn) const { return model_->text(row, visibleColumn); }
rtl::Variant TDBGrid::RowValue(int row, const QString& fieldName) const { return model_->value(row, fieldName); }
TColor TDBGrid::RowBackground(int row) const {
  TColor bg, fg;
  model_->rowColors(row, bg, fg);
  return bg;
}
bool TDBGrid::RowBold(int row) const { return model_->rowBold(row); }
TColor TDBGrid::RowFont(int row) const {
  TColor bg, fg;
  model_->rowColors(row, bg, fg);
  return fg;
}

void TDBGrid::titleClickedSlot(int section) {
  TColumn* c = visibleColumn(section);
  if (c && OnTitleClick) SafeCall([&] { OnTitleClick(c); });
  if (c && Options.dgSortByTitle) headerClicked(section);
}

void TDBGrid::headerClicked(int section) {
  TColumn* c = visibleColumn(section);
  if (!c || !c->Sortable) return;
  const bool adding = headerModifiers_ & Qt::ControlModifier;
  std::vector<TSortItem> s = adding ? sorting_ : std::vector<TSortItem>{};
  auto it = std::find_if(sorting_.begin(), sorting_.end(), [c](const TSortItem& i) { return i.Column == c; });
  const bool desc = it != sorting_.end() && !it->Descending;   // a second click turns the direction
  auto mine = std::find_if(s.begin(), s.end(), [c](const TSortItem& i) { return i.Column == c; });
  if (mine != s.end()) mine->Descending = desc;
  else s.push_back({c, desc});
  SetSorting(s);
}

void TDBGrid::SetSorting(const std::vector<TSortItem>& s) {
  const bool same = s.size() == sorting_.size() &&
                    std::equal(s.begin(), s.end(), sorting_.begin(), [](const TSortItem& a, const TSortItem& b) {
                      return a.Column == b.Column && a.Descending == b.Descending;
                    });
  if (same) return;
  sorting_ = s;
  updateSortIndicator();
  if (!gridMode_) reload();
  if (OnSortingChanged) SafeCall([this] { OnSortingChanged(sorting_); });
}

void TDBGrid::ClearSorting() {
  sorting_.clear();
  updateSortIndicator();
  if (!gridMode_) reload();
}

void TDBGrid::updateSortIndicator() {
  QHeaderView* h = horizontalHeader();
  const int section = sorting_.empty() ? -1 : static_cast<int>(std::find(model_->visible.begin(), model_->visible.end(),
                                                                           sorting_.front().Column) - model_->visible.begin());
  h->setSortIndicatorShown(section >= 0 && section < VisibleColumnCount());
  if (section >= 0) h->setSortIndicator(section, sorting_.front().Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TDBGrid::SetGridMode(bool g) {
  if (gridMode_ == g) return;
  gridMode_ = g;
  reload();
}

void TDBGrid::SetColumnFilter(TColumn* c, const QStringList& values) {
  auto it = std::find_if(filters_.begin(), filters_.end(), [c](const auto& f) { return f.first == c; });
  if (it != filters_.end()) filters_.erase(it);
  if (c && !values.isEmpty()) filters_.emplace_back(c, values);
  if (!gridMode_) reload();
}

void TDBGrid::ClearFilters() {
  filters_.clear();
  if (!gridMode_) reload();
}

void TDBGrid::arrangeRows() {
  GridModel& m = *model_;
  db::TDataSet* ds = m.dataSet();
  if (gridMode_ || !ds || (filters_.empty() && sorting_.empty())) return;
  const int nf = ds->FieldCount();
  static const rtl::Variant kNada;
  auto valor = [&](int recNo, int fi) -> const rtl::Variant& {
    const rtl::Variant* values = fi >= 0 && fi < nf ? ds->ValuesAt(recNo) : nullptr;
    return values ? values[fi] : kNada;
  };
  std::vector<int>& rows = m.order;
  rows.resize(static_cast<size_t>(m.count));
  for (int i = 0; i < m.count; ++i) rows[static_cast<size_t>(i)] = i + 1;
  m.ownOrder = true;
  if (!filters_.empty()) {
    // Filters compare the cell's text as the grid shows it.
    struct Filtro {
      int fi;
      QString format;
      const QStringList* values;
    };
    std::vector<Filtro> filtros;
    for (const auto& [c, values] : filters_) filtros.push_back({m.fieldIndex(c->FieldName), m.columnFormat(c), &values});
    std::erase_if(rows, [&](int recNo) {
      for (const Filtro& f : filtros) {
        const QString text = f.fi >= 0 && f.fi < nf ? formatValue(valor(recNo, f.fi), m.fieldType(f.fi), f.format) : QString();
        if (!f.values->contains(text)) return true;
      }
      return false;
    });
    m.count = static_cast<int>(rows.size());
  }
  if (sorting_.empty()) return;
  std::vector<std::pair<int, bool>> keys;   // field index, descending
  for (const TSortItem& s : sorting_) {
    const int fi = s.Column ? m.fieldIndex(s.Column->FieldName) : -1;
    if (fi >= 0) keys.emplace_back(fi, s.Descending);
  }
  // Empty values first; numbers and dates by value; texts by the locale's order.
  auto compare = [](const rtl::Variant& a, const rtl::Variant& b, db::TFieldType t) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    switch (t) {
      case db::TFieldType::ftInteger:
      case db::TFieldType::ftFloat:
      case db::TFieldType::ftCurrency:
      case db::TFieldType::ftDateTime: {
        const double x = a.toFloat(), y = b.toFloat();
        return x < y ? -1 : (x > y ? 1 : 0);
      }
      default:
        return QString::localeAwareCompare(a.toString(), b.toString());
    }
  };
  std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
    for (const auto& [fi, desc] : keys) {
      const int c = compare(valor(a, fi), valor(b, fi), m.fieldType(fi));
      if (c != 0) return desc ? c > 0 : c < 0;
    }
    return false;
  });
}

TGridRow TDBGrid::gridRow(int row) const {
  TGridRow r;
  r.grid_ = this;
  r.recNo_ = row + 1;
  r.bookmark_ = model_->bookmark(row);
  r.selected_ = std::find(selected_.begin(), selected_.end(), r.bookmark_) != selected_.end();
  r.current_ = currentIndex().isValid() && currentIndex().row() == row;
  return r;
}

bool TDBGrid::CellButtonShown(int row, int visibleColumn) const {
  TColumn* c = this->visibleColumn(visibleColumn);
  if (!c || !c->ShowButton || row < 0 || row >= RowCount()) return false;
  bool shown = false;
  try {
    shown = c->ShowButton(gridRow(row));
  } catch (...) {
  }
  return shown;
}

QRect TDBGrid::CellButtonRect(int row, int visibleColumn) const {
  if (!CellButtonShown(row, visibleColumn)) return {};
  const QRect cell = visualRect(model_->index(row, visibleColumn));
  const int w = std::min(cell.width(), std::max(18, cell.height()));
  return QRect(cell.right() - w + 1, cell.top(), w, cell.height());
}

int TDBGrid::CellPicture(int row, int visibleColumn) const {
  TColumn* c = this->visibleColumn(visibleColumn);
  if (!c || !c->PictureIndex || row < 0 || row >= RowCount()) return -1;
  int i = -1;
  try {
    i = c->PictureIndex(gridRow(row));
  } catch (...) {
    return -1;
  }
  return i >= 0 && i < static_cast<int>(c->Pictures.size()) ? i : -1;
}

QRect TDBGrid::CellPictureRect(int row, int visibleColumn) const {
  const int i = CellPicture(row, visibleColumn);
  if (i < 0) return {};
  TColumn* c = this->visibleColumn(visibleColumn);
  const QRect cell = visualRect(model_->index(row, visibleColumn));
  const QPixmap& pm = c->Pictures[static_cast<std::size_t>(i)];
  return QRect(cell.topLeft() + c->PictureOffset, pm.deviceIndependentSize().toSize()).intersected(cell);
}

void TDBGrid::mouseReleaseEvent(QMouseEvent* e) {
  QTableView::mouseReleaseEvent(e);
  if (OnMouseUp) SafeCall([this] { OnMouseUp(this); });
}

bool TDBGrid::HandleKeyDown(Word& key, TShiftState shift) {
  if (TControl::HandleKeyDown(key, shift)) return true;
  if (key == VK_SPACE && Options.dgMultiSelect && shift.ssCtrl) {
    SetCurrentRowSelected(!CurrentRowSelected());
    return true;
  }
  return false;
}

void TDBGrid::keyPressEvent(QKeyEvent* e) {
  if (readOnly_ && state() != QAbstractItemView::EditingState) {
    // Navigation only.
    switch (e->key()) {
      case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Left: case Qt::Key_Right:
      case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End:
        QTableView::keyPressEvent(e);
        return;
      default:
        e->ignore();
        return;
    }
  }
  // Typing into an editable cell puts the dataset into editing first (as the in-place editor does).
  if (state() != QAbstractItemView::EditingState && currentIndex().isValid() && !e->text().isEmpty() &&
      e->text().at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
      model_->cellEditable(currentIndex().column()) && !visibleColumn(currentIndex().column())->CheckBox) {
    db::TDataSet* ds = DataSet();
    if (ds && ds->State() == db::TDataSetState::dsBrowse) {
      bool ok = false;
      syncing_ = true;
      SafeCall([&] {
        ds->Edit();
        ok = true;
      });
      syncing_ = false;
      if (!ok) {
        e->accept();
        return;
      }
    }
  }
  QTableView::keyPressEvent(e);
  keepSelectionOnCurrent(this);
}

void TDBGrid::mousePressEvent(QMouseEvent* e) {
  const QModelIndex at = indexAt(e->position().toPoint());
  const bool onButton = e->button() == Qt::LeftButton && at.isValid() &&
                        CellButtonRect(at.row(), at.column()).contains(e->position().toPoint());
  QTableView::mousePressEvent(e);
  keepSelectionOnCurrent(this);
  if (onButton) {
    if (OnCellButtonClick && currentIndex().row() == at.row())
      SafeCall([this, at] { OnCellButtonClick(visibleColumn(at.column())); });
    return;
  }
  if (Options.dgMultiSelect && (e->modifiers() & Qt::ControlModifier)) SetCurrentRowSelected(!CurrentRowSelected());
}

void TDBGrid::mouseDoubleClickEvent(QMouseEvent* e) {
  QTableView::mouseDoubleClickEvent(e);
  if (OnDblClick) SafeCall([this] { OnDblClick(this); });
}

}  // namespace ui
