#pragma once
// The small building helpers that the detail windows share: a data-aware control placed on its parent,
// the button bar of a detail window and the field and dataset tests of their checks.
#include <QBoxLayout>
#include <QLayout>
#include <QWidget>
#include <QString>
#include <algorithm>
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

// The order of a detail window's bar: these buttons first, in this order; the buttons the window makes
// on the bar afterwards follow them (the bar lays them out by caption). Returns the left edge after the
// last one as the bar places them now.
inline int BarraBotoes(std::initializer_list<ui::TSpeedButton*> botoes) {
  int x = 0;
  QWidget* barra = botoes.size() ? (*botoes.begin())->parentWidget() : nullptr;
  auto* linha = barra ? qobject_cast<QBoxLayout*>(barra->layout()) : nullptr;
  if (!linha) return x;
  int i = 0;
  for (ui::TSpeedButton* b : botoes) {
    linha->removeWidget(b);
    linha->insertWidget(i++, b);
  }
  barra->setProperty("kolva_ordem", true);
  linha->activate();
  for (ui::TSpeedButton* b : botoes) x = std::max(x, b->x() + b->width());
  return x;
}

// The box layout that holds w, looked for from l down; null when none.
inline QBoxLayout* LinhaDe(QLayout* l, QWidget* w) {
  if (!l) return nullptr;
  for (int i = 0; i < l->count(); ++i) {
    QLayoutItem* it = l->itemAt(i);
    if (it->widget() == w) return qobject_cast<QBoxLayout*>(l);
    if (QBoxLayout* dentro = LinhaDe(it->layout(), w)) return dentro;
  }
  return nullptr;
}

// Puts controls on the row of a field in the layout that holds it, after the field (a lookup's button
// beside its edit, the name it fills after that); a field outside a layout gets them placed at its right.
inline void AoLado(QWidget* campo, std::initializer_list<QWidget*> juntos) {
  QWidget* pai = campo->parentWidget();
  QBoxLayout* l = pai ? LinhaDe(pai->layout(), campo) : nullptr;
  if (!l) {
    int x = campo->x() + campo->width() + 4;
    for (QWidget* w : juntos) {
      w->move(x, campo->y());
      x += w->width() + 4;
    }
    return;
  }
  if (l->direction() != QBoxLayout::LeftToRight) {
    // The field gets a row of its own in its column.
    const int i = l->indexOf(campo);
    delete l->takeAt(i);
    auto* linha = new QHBoxLayout;
    linha->setSpacing(4);
    linha->addWidget(campo);
    linha->addStretch();
    l->insertLayout(i, linha);
    l = linha;
  }
  int at = l->indexOf(campo) + 1;
  while (at < l->count() && l->itemAt(at)->widget()) ++at;   // after what the row already holds
  for (QWidget* w : juntos) l->insertWidget(at++, w);
}

// Makes w at least as large as the controls placed on it outside its layout, so that an area that
// scrolls shows them all.
inline void CobreControles(QWidget* w) {
  QRect todos;
  for (QObject* o : w->children())
    if (auto* c = qobject_cast<QWidget*>(o); c && !c->isWindow() && !(w->layout() && LinhaDe(w->layout(), c)))
      todos |= c->geometry();
  w->setMinimumSize(std::max(w->minimumWidth(), todos.right() + 8), std::max(w->minimumHeight(), todos.bottom() + 8));
}

// A field that is null or holds only blanks.
inline bool Vazio(const db::TField& f) { return f.IsNull() || f.AsString().trimmed().isEmpty(); }

// The dataset is being edited or has a new row.
inline bool Editando(const db::TDataSet& d) {
  return d.State() == db::TDataSetState::dsEdit || d.State() == db::TDataSetState::dsInsert;
}
