#pragma once
// The Alt keys of a window's buttons in sight (shown and enabled, on that window), each with the
// buttons it would press, as the window layer reads a caption's key.
#include <QAbstractButton>
#include <QWidget>
#include <map>
#include <vector>

#include "platform/ui/accelerators.h"

namespace kolvatest {

inline std::map<QChar, std::vector<QAbstractButton*>> TeclasEmVista(QWidget& janela) {
  std::map<QChar, std::vector<QAbstractButton*>> teclas;
  for (auto* b : janela.findChildren<QAbstractButton*>()) {
    if (!b->isVisible() || !b->isEnabled() || b->window() != &janela) continue;
    if (const QChar tecla = ui::AcceleratorOf(b->text()); !tecla.isNull()) teclas[tecla].push_back(b);
  }
  return teclas;
}

}  // namespace kolvatest
