#pragma once
// The bank collection behind the titles receivable windows' collection services: installed at the
// module's start-up, it issues one title's slip through a hidden issuing window and opens the slip
// windows of one title.
#include "receivables/u_servicos_receber.h"

class TServicosCobrancaBoleto : public TServicosCobranca {
 public:
  // Key list 10 gets the title; the slip is issued on behalf of the title window (failures are
  // exceptions carrying their message), merged and output. True when issuing and output succeeded.
  bool ImprimeBoleto(double sequencial_titulo_receber) override;
  // The slip window of one title (TF_Titulo_Receber_Novo_Detalhe_Boleto), created into its global
  // instance; the face frees it.
  std::unique_ptr<TJanelaBoletoTitulo> CriaJanelaBoleto(ui::TComponent* owner) override;
  // The complementary ("C") or substitute ("S") slip window, shown modally and freed.
  bool AbreBoletoComplementar(ui::TComponent* owner, const QString& origem_processo) override;
  bool ImprimeBoletoGerado(ui::TComponent* owner, double empresa, double sequencial_titulo_receber, bool visualizar,
                           bool pelaTelaTitulo) override;
  void GerarBoletoSerasa(ui::TComponent* owner, double empresa, double id_serasa_pefin_item, rtl::TDateTime dataBase,
                         bool pelaTelaTitulo) override;
  void ImprimeDivergenciasHomologacao() override;
  // Whether the homologation guard refused the last slip.
  bool UltimaDivergenciaHomologacao = false;
};

void InstalaServicosCobrancaBoleto();
