#pragma once
// One row of the slip selection (or of one of its parameter queries) as values by column name.
// The slip routines read their rows through it, so they run the same on a dataset's current row
// and on a row written by hand.
#include <QHash>
#include <QString>

#include "platform/rtl/variant.h"

namespace db {
class TDataSet;
}

namespace collection {

class TLinhaBoleto {
 public:
  TLinhaBoleto() = default;
  TLinhaBoleto(std::initializer_list<std::pair<const char*, rtl::Variant>> valores);
  // The current row of an open dataset; an empty row when the dataset is closed or has no row.
  static TLinhaBoleto DaConsulta(const db::TDataSet& consulta);

  // Column names are matched without regard to case; a column the row lacks reads as Null.
  rtl::Variant Valor(const QString& coluna) const;
  rtl::Variant operator[](const QString& coluna) const { return Valor(coluna); }
  QString Texto(const QString& coluna) const { return Valor(coluna).toString(); }
  double Numero(const QString& coluna) const;   // Null gives 0
  bool Nulo(const QString& coluna) const { return Valor(coluna).isNull(); }
  void Define(const QString& coluna, const rtl::Variant& valor) { valores_.insert(coluna.toUpper(), valor); }
  bool Vazia() const { return valores_.isEmpty(); }

 private:
  QHash<QString, rtl::Variant> valores_;
};

}  // namespace collection
