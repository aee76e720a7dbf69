// The title payable editor's history and related-document tabs.
#include "core/u_kolva.h"
#include "core/u_kolva_janelas.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_anexos.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "payables/u_titulo_pagar_ocorrencia.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

void TF_Titulo_Pagar_Detalhe::MontaAbasHistorico() {}
void TF_Titulo_Pagar_Detalhe::AbreAbasHistorico() {}
void TF_Titulo_Pagar_Detalhe::PaineisMoeda(bool) {}
void TF_Titulo_Pagar_Detalhe::MontaRelatorioHistorico() {}
void TF_Titulo_Pagar_Detalhe::b_imprimirClick(ui::TObject*) {}
void TF_Titulo_Pagar_Detalhe::SpeedButton6Click(ui::TObject*) {}
void TF_Titulo_Pagar_Detalhe::B_AnexosNotaEntradaClick(ui::TObject*) {}
