#pragma once
// Outside automation components, reached by their registered names. This platform has none of its
// own: an installation (or a test) registers a factory for a name, and a name without one fails
// with a message naming the component.
#include <QString>
#include <functional>
#include <memory>

#include "platform/rtl/variant.h"

namespace collection {

class IObjetoAutomacao {
 public:
  virtual ~IObjetoAutomacao() = default;
  // Properties and methods by their dotted automation path ("PadroesBoleto.PadroesBoletoImpresso.LayoutBoleto").
  // "Documento." names the document that the last "DocumentosCobranca.Add" gave.
  virtual void Define(const QString& propriedade, const rtl::Variant& valor) = 0;
  virtual rtl::Variant Le(const QString& propriedade) = 0;
  virtual void Chama(const QString& metodo) = 0;
};

using TFabricaAutomacao = std::function<std::unique_ptr<IObjetoAutomacao>()>;

// Registers (or, with an empty factory, removes) the component of a name.
void RegistraAutomacao(const QString& nome, TFabricaAutomacao fabrica);
// A new object of the named component; rtl::Exception when none is registered.
std::unique_ptr<IObjetoAutomacao> CriaObjetoAutomacao(const QString& nome);

}  // namespace collection
