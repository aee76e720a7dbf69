#pragma once
// The slip issuing behind the titles receivable windows' collection services: installed at the
// module's start-up, it issues one title's slip through a hidden issuing window.
#include "receivables/u_servicos_receber.h"

class TServicosCobrancaBoleto : public TServicosCobranca {
 public:
  // Key list 10 gets the title; the slip is issued on behalf of the title window (failures are
  // exceptions carrying their message), merged and output. True when issuing and output succeeded.
  bool ImprimeBoleto(double sequencial_titulo_receber) override;
  // Whether the homologation guard refused the last slip.
  bool UltimaDivergenciaHomologacao = false;
};

void InstalaServicosCobrancaBoleto();
