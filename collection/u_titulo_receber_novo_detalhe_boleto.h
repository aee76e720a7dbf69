#pragma once
// The slip window of one title receivable ("Impressão Boleto"): the user gives a base date, a
// justification and the value to print, then views, prints or e-mails the title's slip. Titles whose
// account sends its slips through the web slip service (remittance type "PM" or "PA") go through
// that service; all others through the hidden issuing window.
//
// The titles receivable windows reach it through their collection services
// (ServicosCobranca().CriaJanelaBoleto, receivables/u_servicos_receber.h); others may create it:
//
//   F_Titulo_Receber_Novo_Detalhe_Boleto = ui::Create<TF_Titulo_Receber_Novo_Detalhe_Boleto>(this);
//   F_Titulo_Receber_Novo_Detalhe_Boleto->setSequencialTitulo(chave);
//   F_Titulo_Receber_Novo_Detalhe_Boleto->habilitaOpcaoValorDocumento(false);
//   F_Titulo_Receber_Novo_Detalhe_Boleto->ShowModal();
//   ui::FreeAndNil(F_Titulo_Receber_Novo_Detalhe_Boleto);
#include <QString>
#include <functional>

#include "core/c_print_form5.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"

class TF_eDocImpressaoBoleto;

class TF_Titulo_Receber_Novo_Detalhe_Boleto : public TF_Print_Form5 {
 public:
  explicit TF_Titulo_Receber_Novo_Detalhe_Boleto(ui::TComponent* AOwner);

  // On behalf of the title receivable screen: failures are recorded as inconsistencies of the
  // title, and a view or print closes the window.
  bool ImpressaoBoletoPelaTelaTituloReceber = false;
  int Imprimir = 0;   // set by callers, not read here

  ui::TLabel* lblDataBase = nullptr;
  ui::TDateEdit* edtDataBase = nullptr;
  ui::TLabel* lblJustificativa = nullptr;
  ui::TMemo* mmJustificativa = nullptr;
  ui::TRadioGroup* rdgValorDocumento = nullptr;   // "Valor Original", "Valor Em Aberto", "Valor Atualizado"

  db::TQuery* qryParametrosFinanceiro = nullptr;
  db::TQuery* Q_ParametrosPlugBoleto = nullptr;
  db::TQuery* Q_Obs_Banco = nullptr;
  db::TQuery* Q_SolicitaPlugBoleto = nullptr;
  // The issuing window this window shares for all its actions (owned by it).
  TF_eDocImpressaoBoleto* eDocImpressaoBoleto = nullptr;
  // Run after a slip from the web slip service was stored (the title window reopens its slips).
  std::function<void()> AoGravarBoletoWeb;

  void setSequencialTitulo(double vSequencialTitulo);
  bool getNovoBoletoGerado() const { return NovoBoletoGerado; }
  double getSequencialTitulo() const { return SequencialTitulo; }
  void habilitaOpcaoValorDocumento(bool habilitar);
  void HabilitaDesabilitaComponentes(bool habilitar);

  void FormCreate(ui::TObject* Sender) override;
  void FormShow(ui::TObject* Sender) override;
  void B_VisualizaClick(ui::TObject* Sender) override;
  void B_ImprimeClick(ui::TObject* Sender) override;
  void B_EnviaClick(ui::TObject* Sender);
  void rdgValorDocumentoClick(ui::TObject* Sender);

 private:
  void Executa(bool visualizar);
  void BoletoWeb(bool visualizar);
  void AbreParametrosPlugBoleto();
  rtl::TDateTime VencimentoOriginal() const;
  double SequencialTitulo = 0;
  bool NovoBoletoGerado = false;
  QString FSQLPlugBoleto;
};

extern TF_Titulo_Receber_Novo_Detalhe_Boleto* F_Titulo_Receber_Novo_Detalhe_Boleto;

// The stored query of the web service's title rows (parameters TITULO_RECEBER, OPCAO_VALOR, DATA_BASE).
QString SqlParametrosPlugBoleto();
// The slip observation of a bank or of its account (parameters BANCO, SEQUENCIAL_CONTA_CORRENTE).
QString SqlObsBanco();
// The web service's fetch rows of a title (parameter TITULO_RECEBER).
QString SqlSolicitaPlugBoleto();
