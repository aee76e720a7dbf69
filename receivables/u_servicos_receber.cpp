// The stand-ins of the slip and return services.
#include "receivables/u_servicos_receber.h"

#include "platform/db/query.h"

namespace {
std::unique_ptr<TServicosCobranca>& cobranca() {
  static std::unique_ptr<TServicosCobranca> s = std::make_unique<TServicosCobranca>();
  return s;
}
std::unique_ptr<TServicosDevolucao>& devolucao() {
  static std::unique_ptr<TServicosDevolucao> s = std::make_unique<TServicosDevolucao>();
  return s;
}
}  // namespace

int TServicosCobranca::QuantidadeBoletos(double sequencial_titulo_receber) {
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("SELECT /*PRG #4050*/ COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = :T"));
  q.ParamByName(QStringLiteral("T")).SetAsFloat(sequencial_titulo_receber);
  q.Open();
  return static_cast<int>(q.Fields(0).AsInteger());
}

TServicosCobranca& ServicosCobranca() { return *cobranca(); }
TServicosDevolucao& ServicosDevolucao() { return *devolucao(); }
void InstalaServicosCobranca(std::unique_ptr<TServicosCobranca> s) {
  // The assignment destroys the service held before, so a reference obtained earlier from
  // ServicosCobranca() must not be kept across an installation.
  cobranca() = s ? std::move(s) : std::make_unique<TServicosCobranca>();
}
void InstalaServicosDevolucao(std::unique_ptr<TServicosDevolucao> s) {
  devolucao() = s ? std::move(s) : std::make_unique<TServicosDevolucao>();
}
