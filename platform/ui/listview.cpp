/*
 * Presents a flat report-style list on top of QTreeWidget: an item is a top-level row with its
 * caption in column 0 and its sub-items in the columns after it. Indexes are row positions, so
 * deleting a row shifts the ones below it. Clicks and double-clicks reach the event handlers
 * through SafeCall.
 */
#include "platform/ui/listview.h"

#include <QHeaderView>

#include "platform/ui/application.h"

namespace ui {

TListView::TListView(QWidget* parent, const QString& name)
    : QTreeWidget(parent), TControl(this, QStringLiteral("TListView"), OwnerFor(parent)) {
  if (!name.isEmpty()) setObjectName(name);
  setRootIsDecorated(false);
  // QTreeWidget starts with one column; dropping it makes the first AddColumn fill index 0.
  setColumnCount(0);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  header()->setStretchLastSection(false);
  connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem*, int) {
    if (OnClick) SafeCall([this] { OnClick(this); });
  });
}

void TListView::AddColumn(const QString& caption, int width) {
  const int n = columnCount();
  setColumnCount(n + 1);
  QTreeWidgetItem* h = headerItem();
  h->setText(n, caption);
  setColumnWidth(n, width);
}

QString TListView::ColumnCaption(int i) const { return headerItem()->text(i); }

int TListView::AddItem(const QString& caption, const QStringList& subItems) {
  auto* item = new QTreeWidgetItem(this);
  item->setText(0, caption);
  // Sub-item 0 goes to column 1, since column 0 holds the caption.
  for (int j = 0; j < subItems.size(); ++j) item->setText(j + 1, subItems[j]);
  return indexOfTopLevelItem(item);
}

QString TListView::ItemCaption(int i) const {
  const QTreeWidgetItem* item = topLevelItem(i);
  return item ? item->text(0) : QString();
}

QString TListView::SubItem(int i, int j) const {
  const QTreeWidgetItem* item = topLevelItem(i);
  return item ? item->text(j + 1) : QString();
}

// takeTopLevelItem only detaches the row, so it is deleted here; an index out of range gives null,
// and the delete does nothing.
void TListView::Delete(int i) { delete takeTopLevelItem(i); }

int TListView::Selected() const {
  const QList<QTreeWidgetItem*> s = selectedItems();
  return s.isEmpty() ? -1 : indexOfTopLevelItem(s.first());
}

// An index without a row, such as -1, just clears the selection.
void TListView::SetSelected(int i) {
  clearSelection();
  if (QTreeWidgetItem* item = topLevelItem(i)) {
    item->setSelected(true);
    setCurrentItem(item);
  }
}

void TListView::mouseDoubleClickEvent(QMouseEvent* e) {
  QTreeWidget::mouseDoubleClickEvent(e);
  // Also runs for a double-click on empty space, so a handler must expect Selected() to be -1.
  if (OnDblClick) SafeCall([this] { OnDblClick(this); });
}

}  // namespace ui
