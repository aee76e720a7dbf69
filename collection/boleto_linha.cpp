/*
 * Copies a dataset's current row, or a list of pairs, into a hash keyed by upper-case column name,
 * from which the readers take their values.
 */
#include "collection/boleto_linha.h"

#include "platform/db/dataset.h"

namespace collection {

TLinhaBoleto::TLinhaBoleto(std::initializer_list<std::pair<const char*, rtl::Variant>> valores) {
  // A column given twice keeps its last value.
  for (const auto& [coluna, valor] : valores) Define(QString::fromUtf8(coluna), valor);
}

TLinhaBoleto TLinhaBoleto::DaConsulta(const db::TDataSet& consulta) {
  TLinhaBoleto linha;
  if (!consulta.Active() || consulta.IsEmpty()) return linha;
  for (int i = 0; i < consulta.FieldCount(); ++i) {
    const db::TField& campo = consulta.Fields(i);
    linha.Define(campo.FieldName(), campo.Value());
  }
  return linha;
}

rtl::Variant TLinhaBoleto::Valor(const QString& coluna) const {
  // The key is upper-cased as in Define; a missing key gives a default Variant.
  return valores_.value(coluna.toUpper());
}

double TLinhaBoleto::Numero(const QString& coluna) const {
  const rtl::Variant v = Valor(coluna);
  return v.isNull() ? 0.0 : v.toFloat();
}

}  // namespace collection
