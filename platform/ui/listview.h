#pragma once
// The list view in report style (TListView): columns with captions and widths, items with a caption
// and sub-items, the selected item and a double-click event.
//
//   lvAnexos = new TListView(pnlAnexo, "lvAnexos");
//   lvAnexos->AddColumn("Arquivo", 200);
//   lvAnexos->AddColumn("Tamanho", 80);
//   lvAnexos->AddItem("nota.pdf", {"12 Kb"});
//   lvAnexos->OnDblClick = [this](TObject*) { ... lvAnexos->Selected() ... };
#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include "platform/ui/component.h"

namespace ui {

class TListView : public QTreeWidget, public TControl {
  Q_OBJECT
 public:
  TListView(QWidget* parent, const QString& name = {});
  void AddColumn(const QString& caption, int width);
  int ColumnCount() const { return columnCount(); }
  QString ColumnCaption(int i) const;
  // Appends an item; returns its index.
  int AddItem(const QString& caption, const QStringList& subItems = {});
  int Count() const { return topLevelItemCount(); }
  QString ItemCaption(int i) const;
  QString SubItem(int i, int j) const;   // j from 0: the second column
  void Delete(int i);
  void Clear() { clear(); }
  // The selected item's index; -1 when none.
  int Selected() const;
  void SetSelected(int i);

 protected:
  void mouseDoubleClickEvent(QMouseEvent* e) override;
};

}  // namespace ui
