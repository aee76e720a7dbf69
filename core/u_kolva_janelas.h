#pragma once
// The small building helpers that the detail windows share: a data-aware control placed on its parent,
// the button bar of a detail window and the field and dataset tests of their checks.
#include <QString>
#include <initializer_list>

#include "platform/db/dataset.h"
#include "platform/ui/controls.h"

// A data-aware control of type T named `nome`, bound to `campo` of `ds` and placed at (x, y, w, h).
template <class T>
T* Campo(QWidget* pai, const QString& nome, db::TDataSource* ds, const QString& campo, int x, int y, int w, int h = 24) {
  auto* c = new T(pai, nome);
  c->SetDataSource(ds);
  c->SetDataField(campo);
  c->SetBounds(x, y, w, h);
  return c;
}

// The buttons of a detail window's bar side by side from the left, 80 x 40 each; the left edge after
// the last one, where a window's own buttons follow.
inline int BarraBotoes(std::initializer_list<ui::TSpeedButton*> botoes) {
  int x = 0;
  for (ui::TSpeedButton* b : botoes) {
    b->SetBounds(x, 0, 80, 40);
    x += 80;
  }
  return x;
}

// A field that is null or holds only blanks.
inline bool Vazio(const db::TField& f) { return f.IsNull() || f.AsString().trimmed().isEmpty(); }

// The dataset is being edited or has a new row.
inline bool Editando(const db::TDataSet& d) {
  return d.State() == db::TDataSetState::dsEdit || d.State() == db::TDataSetState::dsInsert;
}
