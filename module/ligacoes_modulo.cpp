#include "module/ligacoes_modulo.h"

#include "collection/u_banco.h"
#include "collection/u_servicos_cobranca.h"
#include "contracts/u_contrato.h"
#include "payables/u_titulo_pagar_detalhe_custo.h"
#include "payables/u_titulo_pagar_detalhe_modalidade.h"
#include "platform/ui/application.h"
#include "receivables/u_titulo_receber_novo.h"

void LigaAreasDoModulo() {
  // The contract list of the contracts area is the one ex_contrato opens.
  RegistraListaContrato();
  // The titles receivable windows issue their slips through the slip issuing window.
  InstalaServicosCobrancaBoleto();
  // The contract window reaches its titles receivable through the titles receivable list.
  InstalaTitulosReceberContrato();
  // The title payable editor edits its payment modality rows in the modality window...
  InstalaJanelaModalidade();
  RegistraCadastroBancos([](bool semDono) {
    TF_Banco* f = ui::Create<TF_Banco>(semDono ? nullptr : &ui::Application());
    try {
      f->ShowModal();
    } catch (...) {
      ui::FreeAndNil(f);
      throw;
    }
    ui::FreeAndNil(f);
  });
  // ... and its cost lines in the cost window.
  InstalaJanelaCusto();
}
