#pragma once
// Grids over a dataset (TDBGrid; the grid pack's grid TcxGrid shares the code under its own class).
//
//   Grid = new TDBGrid(this, "DBGrid1");
//   Grid->SetDataSource(DS_Titulo);
//   auto* c = Grid->Columns().Add("VALOR", "Valor", 90);
//   c->Alignment = taRightJustify;  c->DisplayFormat = ",0.00";  c->FooterKind = TColumn::skSum;
//   Grid->OnTitleClick = [this](TColumn* col) { CliqueTitulo(col); };
//   Grid->OnDblClick = [this](TObject* s) { ... };
//   Grid->Options.dgMultiSelect = true;   // Grid->SelectedRows() are bookmarks
//
// The grid reads the dataset's rows where the dataset keeps them (nothing is copied) and formats a
// cell when it is painted or asked for. The current row is the dataset's current record; moving in
// the grid moves the dataset and the other way round. Without columns the grid shows every visible
// field. Cells are edited in place unless the grid, the column or the field is read-only (typing puts
// the dataset into editing; leaving the cell writes the field).
#include <QFontMetrics>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/db/dataset.h"
#include "platform/ui/component.h"

class QLabel;
class QHBoxLayout;

namespace ui {

class TDBGrid;
class GridModel;
class TGridRow;

class TColumn {
 public:
  enum TSummaryKind { skNone, skSum, skCount, skAverage, skMin, skMax };
  QString FieldName;
  QString Title;                 // the caption (the field's display label when empty)
  int Width = 0;                 // pixels; 0 takes the field's display width (ShownWidth)
  std::optional<TAlignment> Alignment;   // unset takes the field's (numbers right-aligned)
  TAlignment TitleAlignment = taLeftJustify;
  QString DisplayFormat;         // FormatFloat / FormatDateTime format; the field's when empty
  bool Visible = true;
  bool ReadOnly = false;
  int Index = 0;
  int Band = 0;                  // band of a banded view (the band captions are TDBGrid::Bands)
  // A check column: shown as a check box; the field holds CheckedValue / UncheckedValue.
  bool CheckBox = false;
  QString CheckedValue = QStringLiteral("1"), UncheckedValue = QStringLiteral("0");
  // Footer summary of the column over all rows.
  TSummaryKind FooterKind = skNone;
  QString FooterFormat;          // ",0.00" by default for sums
  TColor Color = clDefault;
  // The grid pack's expanded grouping by this column: a run of rows with the same value shows it
  // on its first row only (the rows come sorted by the column).
  bool GroupRuns = false;
  // Header sorting (Options.dgSortByTitle): whether a click on this column's title sorts by it.
  bool Sortable = true;
  // A button drawn inside the cell of the rows for which ShowButton answers true; a click on it
  // makes the row current and calls the grid's OnCellButtonClick. ButtonHint is its tooltip.
  std::function<bool(const TGridRow& Row)> ShowButton;
  QString ButtonHint;
  // A picture column: PictureIndex picks one of Pictures for the row (-1 or out of range: none) and
  // the cell shows that picture instead of its text, its top-left corner PictureOffset from the cell's.
  // The check of a value typed into the column's cell before its field takes it: it may change the
  // text (an empty text clears the field) or end in an abort, which refuses the value and leaves the
  // field as it was.
  std::function<void(TColumn* Column, QString& Text)> OnValidate;
  std::vector<QPixmap> Pictures;
  std::function<int(const TGridRow& Row)> PictureIndex;
  QPoint PictureOffset;
  // A text shown before the value of the rows it answers for (a currency's symbol and a blank, say):
  // it is no part of the value, so sorting, filters, footers and editing take the value alone.
  std::function<QString(const TGridRow& Row)> Prefix;
  // A file column: its non-empty cells are drawn as links (blue, underlined) and a click on one makes
  // the row current and calls the grid's OnHyperlinkClick.
  bool Hyperlink = false;
  TDBGrid* Grid() const { return grid_; }
  db::TField* Field() const;
  // The width and alignment the grid shows. A column is as wide as its whole title and its widest
  // value on the rows read: a number or date on every row, a text on the first thousand rows and on a
  // later row when it is painted (the column widens for it before it is drawn). On an empty grid it
  // takes its field's display width (the field's DisplayWidth, its size for texts, the widest
  // formatted number or date), up to 320 pixels for the values; an explicit Width is the least it
  // takes. A column without a width of its own stays within the grid's client width. The last column
  // stretches to the grid's right edge. Without an explicit alignment numbers are right-aligned, the
  // rest left.
  int ShownWidth() const;
  TAlignment ShownAlignment() const;

 private:
  friend class TDBGrid;
  friend class TDBGridColumns;
  TDBGrid* grid_ = nullptr;
};

class TDBGridColumns {
 public:
  explicit TDBGridColumns(TDBGrid* g) : grid_(g) {}
  TColumn* Add(const QString& fieldName = {}, const QString& title = {}, int width = 0);
  int Count() const { return static_cast<int>(cols_.size()); }
  TColumn* operator[](int i) const { return cols_.at(i).get(); }
  TColumn* Items(int i) const { return cols_.at(i).get(); }
  TColumn* ByField(const QString& fieldName) const;
  void Clear();
  // After changing column properties: redraw.
  void Changed();

 private:
  TDBGrid* grid_;
  std::vector<std::unique_ptr<TColumn>> cols_;
};

// One row as the colour handler sees it (values of the dataset's row it shows).
class TGridRow {
 public:
  rtl::Variant Value(const QString& fieldName) const;
  int RecNo() const { return recNo_; }
  db::TBookmark Bookmark() const { return bookmark_; }
  bool Selected() const { return selected_; }
  bool Current() const { return current_; }     // the grid's current row (the dataset's record)

 private:
  friend class GridModel;
  friend class TDBGrid;
  const TDBGrid* grid_ = nullptr;
  int recNo_ = 0;
  db::TBookmark bookmark_ = 0;
  bool selected_ = false;
  bool current_ = false;
};

class TDBGrid : public QTableView, public TControl, private db::DataSetObserver {
  Q_OBJECT
 public:
  TDBGrid(QWidget* parent, const QString& name = {}, const QString& className = QStringLiteral("TDBGrid"));
  ~TDBGrid() override;

  db::TDataSource* DataSource() const { return source_; }
  void SetDataSource(db::TDataSource* ds);
  db::TDataSet* DataSet() const;
  TDBGridColumns& Columns() { return columns_; }
  const TDBGridColumns& Columns() const { return columns_; }
  // The visible columns in order (the fields' when no column was added).
  int VisibleColumnCount() const;
  TColumn* VisibleColumn(int i) const { return visibleColumn(i); }

  struct TOptions {
    bool dgEditing = true, dgTitles = true, dgIndicator = true, dgRowSelect = false,
         dgMultiSelect = false, dgAlwaysShowSelection = false, dgTabs = true;
    // A click on a sortable column's title sorts by it (a second click turns the direction);
    // with Ctrl held the column is added to the sort after the columns already sorted.
    bool dgSortByTitle = false;
  } Options;

  // Grid mode (the default): the grid shows the dataset's rows in the dataset's order and leaves
  // sorting to whoever answers OnSortingChanged. Out of grid mode the grid also shows the rows in an
  // order of its own by the sorted columns (the dataset's order stays) and only the rows that pass
  // the column filters.
  bool GridMode() const { return gridMode_; }
  void SetGridMode(bool g);

  // The sort: the columns taking part in it, in sort order. SetSorting replaces it (an empty list
  // clears it) and, when it changed, calls OnSortingChanged; ClearSorting forgets it silently.
  struct TSortItem {
    TColumn* Column = nullptr;
    bool Descending = false;
  };
  const std::vector<TSortItem>& Sorting() const { return sorting_; }
  void SetSorting(const std::vector<TSortItem>& s);
  void ClearSorting();
  std::function<void(const std::vector<TSortItem>& Sorting)> OnSortingChanged;

  // Column filters (out of grid mode only): a row is shown when, for every filtered column, its
  // cell text equals one of the values given. An empty list removes the column's filter.
  void SetColumnFilter(TColumn* c, const QStringList& values);
  void ClearFilters();
  bool Filtered() const { return !filters_.empty(); }

  bool HasReadOnly() const override { return true; }
  bool ReadOnly() const override { return readOnly_; }
  void SetReadOnly(bool r) override;
  void SetEnabled(bool e) override;

  // The focused column among the visible ones (0-based), and the column move of the Enter rule:
  // the next visible column, after the last the first.
  int SelectedIndex() const;
  void SetSelectedIndex(int i);
  TColumn* SelectedColumn() const;
  db::TField* SelectedField() const;
  void SelectNextColumn();

  // Multi-select: bookmarks of the selected rows, in the order they were selected.
  std::vector<db::TBookmark> SelectedRows() const;
  int SelectedCount() const { return static_cast<int>(selected_.size()); }
  bool CurrentRowSelected() const;
  void SetCurrentRowSelected(bool s);
  void SelectAll();
  void ClearSelection();
  void InvertSelection();

  // Footer sums (the grid pack's summary footer).
  bool ShowFooter() const { return showFooter_; }
  void SetShowFooter(bool s);
  double FooterValue(int columnIndex) const;   // index into Columns()
  QString FooterText(int columnIndex) const;
  // The footer cell under a visible column, as the grid shows it: its text and where it is drawn in
  // the grid (empty when the grid has no footer).
  QString FooterTextOf(int visibleColumn) const;
  QRect FooterRect(int visibleColumn) const;
  QWidget* FooterWidget() const { return showFooter_ ? footer_ : nullptr; }
  // Band captions of a banded view, by TColumn::Band. With any caption set the title row grows a
  // second line above the column titles, where each run of adjacent columns of one band shows its
  // band's caption (an empty caption draws an empty band).
  QStringList Bands;
  // Where a band's caption is drawn in the title row (the first run of its columns; empty when the
  // grid has no bands or no visible column of that band).
  QRect BandRect(int band) const;

  // Events.
  std::function<void(TColumn* Column)> OnTitleClick;
  std::function<void(TColumn* Column)> OnCellClick;
  TNotifyEvent OnColEnter;
  // The focus leaves a column for another one (before OnColEnter of the new one); the column left.
  std::function<void(TColumn* Column)> OnColExit;
  // Per-row colours: called for each drawn row; set Background / Font (clDefault keeps the grid's).
  std::function<void(const TGridRow& Row, TColor& Background, TColor& Font)> OnGetRowColor;
  // Per-row bold text: called for each drawn row.
  std::function<bool(const TGridRow& Row)> OnGetRowBold;
  // A click on a non-empty cell of a Hyperlink column; the row is the dataset's current record.
  std::function<void(TColumn* Column)> OnHyperlinkClick;
  // Check column toggled by the user (after the field was written).
  std::function<void(TColumn* Column)> OnCheckClick;
  // The button of a cell (TColumn::ShowButton) clicked; the row is the dataset's current record.
  std::function<void(TColumn* Column)> OnCellButtonClick;
  // A mouse button released over the grid's cells.
  TNotifyEvent OnMouseUp;

  // Rows as the grid holds them (for tests and the listings).
  int RowCount() const;
  QString CellText(int row, int visibleColumn) const;
  // The value of a field on a row as the grid holds it (shown or not; null when out of range).
  rtl::Variant RowValue(int row, const QString& fieldName) const;
  TColor RowBackground(int row) const;
  TColor RowFont(int row) const;
  bool RowBold(int row) const;
  // The cell's button: whether the row shows it, and where it is in the viewport (empty if not).
  bool CellButtonShown(int row, int visibleColumn) const;
  QRect CellButtonRect(int row, int visibleColumn) const;
  // The picture a picture column shows on the row (its index in the column's Pictures, -1 for none)
  // and where it is drawn in the viewport (empty if none).
  int CellPicture(int row, int visibleColumn) const;
  QRect CellPictureRect(int row, int visibleColumn) const;
  // Re-reads the rows from the dataset.
  void Refresh();

  bool HandleKeyDown(Word& key, TShiftState shift) override;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void updateGeometries() override;   // the headers' margins, and the footer's row below the rows
  void UpdateRecordOnExit() override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  friend class GridModel;
  friend class TColumn;
  friend class TDBGridColumns;
  friend class TGridRow;
  // db::DataSetObserver
  void activeChanged(db::TDataSet&) override;
  void dataSourceDestroyed(db::TDataSource& s) override {
    if (&s != source_) return;
    source_ = nullptr;
    forgetRows();
  }
  void dataSetDestroyed(db::TDataSet&) override { forgetRows(); }
  void dataSetChanged(db::TDataSet&) override;
  void recordChanged(db::TDataSet&, db::TField*) override;
  void formatChanged(db::TDataSet&, db::TField& field) override;
  void scrolled(db::TDataSet&) override;
  void stateChanged(db::TDataSet&) override;
  void updateData(db::TDataSet&) override;

  void reload();
  void readRows();
  void forgetRows();   // the dataset is gone: no rows
  void syncCurrentFromDataSet();
  void rebuildColumns(bool reread = false);
  void applyColumnWidths();
  int fieldDisplayChars(const TColumn& c) const;
  int contentWidth(const TColumn& c, const QFontMetrics& fm) const;
  int widestValue(int fieldIndex, const QString& format, const QFontMetrics& fm) const;
  void widenForPaintedRows();
  void updateFooter();
  void titleClickedSlot(int section);
  TColumn* visibleColumn(int i) const;
  int rowOfBookmark(db::TBookmark b, int hint = -1) const;
  int currentDataSetRow() const;
  void arrangeRows();   // out of grid mode: filters and sorts the rows read
  void headerClicked(int section);
  void updateSortIndicator();
  TGridRow gridRow(int row) const;
  bool gridMode_ = true;
  Qt::KeyboardModifiers headerModifiers_;
  std::vector<TSortItem> sorting_;
  std::vector<std::pair<TColumn*, QStringList>> filters_;

  db::TDataSource* source_ = nullptr;
  TDBGridColumns columns_;
  std::vector<std::unique_ptr<TColumn>> autoColumns_;
  GridModel* model_ = nullptr;
  std::vector<db::TBookmark> selected_;
  bool readOnly_ = false;
  bool showFooter_ = false;
  bool syncing_ = false;
  QWidget* footer_ = nullptr;
};

// The grid pack's grid and its table views stand for the same grid here.
class TcxGrid : public TDBGrid {
  Q_OBJECT
 public:
  TcxGrid(QWidget* parent, const QString& name = {}) : TDBGrid(parent, name, QStringLiteral("TcxGrid")) {}
};

}  // namespace ui
