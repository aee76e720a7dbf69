#pragma once
// A line of the bank's custody return file: blanks, with the given texts at 1-based positions.
#include <QString>

#include <initializer_list>
#include <utility>

inline QString Linha(std::initializer_list<std::pair<int, QString>> trechos, int tamanho = 250) {
  QString l(tamanho, QLatin1Char(' '));
  for (const auto& [pos, texto] : trechos) l.replace(pos - 1, texto.size(), texto);
  return l;
}
