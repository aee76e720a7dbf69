#pragma once
// The return details viewer TF_AprovacaoTituloPagarDetalhe ("Detalhes da Devolução"): what a
// merchandise return did to one title receivable and its order, read-only: the title, its order,
// invoices and agent, the title's collection instructions, the returned items with their discounts
// and reasons, and the agent's commission entries of the order. From it the title receivable and the
// returned order open read-only.
//
//   auto* v = ui::Create<TF_AprovacaoTituloPagarDetalhe>(owner);
//   v->titulo_historico = true;          // opened for the return being keyed
//   v->AbreParaTitulo(titulo, pedido);   // pedido: the entry's order (with titulo_historico)
//   v->ShowModal();
//
// A window that chooses a title hands over its company, the title and the timer it stopped while
// the viewer is open; the title's viewing (AbreTituloReceberConsulta) starts the timer again:
//
//   v->AbreParaEscolha(empresa, titulo, &timer);
#include <QPointer>
#include <QString>
#include <QTimer>

#include "core/c_global_form.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/menus.h"

class TF_AprovacaoTituloPagarDetalhe : public TF_Consult_Form {
 public:
  explicit TF_AprovacaoTituloPagarDetalhe(ui::TComponent* AOwner);
  ~TF_AprovacaoTituloPagarDetalhe() override;

  bool titulo_historico = false;
  double empresa = 0;                // the choosing window's company (0: the session's)
  QPointer<QTimer> timer_escolha;    // the choosing window's timer

  db::TQuery *Q_Detalhes = nullptr, *Q_Instrucao = nullptr, *Q_Comissao = nullptr, *Q_ContaCorrente = nullptr;
  db::TDataSource *DS_Detalhes = nullptr, *DS_Instrucao = nullptr, *DS_Comissao = nullptr, *DS_ContaCorrente = nullptr;
  ui::TDBText *DBTextPedido = nullptr, *DBTextNota = nullptr, *DBTextTitulo = nullptr, *DBTextAgente = nullptr;
  ui::TPageControl* PageControl1 = nullptr;
  ui::TTabSheet *TabInstrucoes = nullptr, *TabItens = nullptr, *TabContaCorrente = nullptr;
  ui::TDBGrid *GridInstrucoes = nullptr, *GridItens = nullptr, *GridContaCorrente = nullptr;
  ui::TDBText *DBTextValorBase = nullptr, *DBTextComissao = nullptr, *DBTextExtorno = nullptr;
  ui::TMenuItem* TituloReceber1 = nullptr;   // "Título Receber", Ctrl+T

  // The title (and, with titulo_historico, the entry's order) to show.
  void AbreParaTitulo(double sequencialTitulo, double sequencialPedido = 0);
  // The title chosen in another window (titulo_historico off), with that window's company and timer.
  void AbreParaEscolha(double empresaEscolha, double sequencialTitulo, QTimer* timer);
  void FormShow(ui::TObject* Sender) override;
  void b_detalheClick(ui::TObject* Sender);
  void b_imprimeClick(ui::TObject* Sender);
  // Views the title of the choosing window read-only and then switches that window's timer on
  // again, also when the viewing fails.
  void AbreTituloReceberConsulta();

 private:
  // The title receivable, read-only, through the titles receivable list, for the company given.
  void ConsultaTitulo(double empresaTitulo);
  double titulo_ = 0, pedido_ = 0;
};

extern TF_AprovacaoTituloPagarDetalhe* F_AprovacaoTituloPagarDetalhe;
