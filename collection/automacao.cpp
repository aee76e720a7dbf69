/*
 * Keeps one process-wide table of factories by component name, and each request runs the named
 * factory, so registration has to come before the first request for that name.
 */
#include "collection/automacao.h"

#include <QHash>

#include "platform/rtl/exceptions.h"

namespace collection {

namespace {
// Built on first use, so registration works even during static initialisation.
QHash<QString, TFabricaAutomacao>& Fabricas() {
  static QHash<QString, TFabricaAutomacao> f;
  return f;
}
}  // namespace

void RegistraAutomacao(const QString& nome, TFabricaAutomacao fabrica) {
  if (fabrica) Fabricas().insert(nome, std::move(fabrica));
  else Fabricas().remove(nome);
}

std::unique_ptr<IObjetoAutomacao> CriaObjetoAutomacao(const QString& nome) {
  const auto it = Fabricas().constFind(nome);
  if (it == Fabricas().constEnd() || !*it)
    throw rtl::Exception(QStringLiteral("O componente externo \"%1\" não está disponível nesta instalação.").arg(nome));
  return (*it)();
}

}  // namespace collection
