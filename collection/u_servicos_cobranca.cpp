#include "collection/u_servicos_cobranca.h"

#include <cmath>

#include "collection/u_edoc_impressao_boleto.h"
#include "core/u_kolva.h"
#include "platform/rtl/datetime.h"

bool TServicosCobrancaBoleto::ImprimeBoleto(double sequencial_titulo_receber) {
  LimpaClausulaIn(10);
  InsereClausulaIn(10, sequencial_titulo_receber);
  auto* janela = ui::Create<TF_eDocImpressaoBoleto>(nullptr);
  bool resultado = false;
  try {
    janela->ImpressaoBoletoPelaTelaTituloReceber = true;
    resultado = janela->GerarBoleto(QStringLiteral("M"), QStringLiteral("I"), 0, std::floor(rtl::Now()), QString(), true, true, false);
    UltimaDivergenciaHomologacao = janela->VDivergenciaHomologacao;
  } catch (...) {
    UltimaDivergenciaHomologacao = janela->VDivergenciaHomologacao;
    ui::FreeAndNil(janela);
    throw;
  }
  ui::FreeAndNil(janela);
  return resultado;
}

void InstalaServicosCobrancaBoleto() { InstalaServicosCobranca(std::make_unique<TServicosCobrancaBoleto>()); }
