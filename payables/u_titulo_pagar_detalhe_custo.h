#pragma once
// The cost window TF_Titulo_Pagar_Detalhe_Custo ("Distribuição Financeira"): one cost line of a title
// payable, the editor's current row of Q_Custo_Titulo_Pagar: its amount, the commitment (under the
// unified chart of accounts, the ledger account) and cost object it goes to, an observation and an
// accounting history. The window owns no dataset; it shows the editor's totals.
//
// The editor reaches it through janelas_titulo_pagar.h; InstalaJanelaCusto() registers it. In a
// merchandise return the editor inserts or edits the row itself and shows the window, which then
// saves without a transaction of its own, leaving the return's transaction to its owner.
#include <QString>

#include "core/c_detailgrid.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"

class TF_Titulo_Pagar_Detalhe;

class TF_Titulo_Pagar_Detalhe_Custo : public TF_DetailGrid2 {
 public:
  TF_Titulo_Pagar_Detalhe_Custo(ui::TComponent* AOwner, TF_Titulo_Pagar_Detalhe* detalhe);
  ~TF_Titulo_Pagar_Detalhe_Custo() override;

  TF_Titulo_Pagar_Detalhe* Detalhe = nullptr;
  int plano_contas_unificado = 0;
  // The ledger-account facts of the last commitment checked (open after each check).
  db::TQuery* Q_ContaContabil = nullptr;

  ui::TDBEdit* DBEdit1 = nullptr;           // VALOR
  ui::TGroupBox* GB_Destino = nullptr;      // "Destino"
  ui::TLabel* Label_Empenho = nullptr;      // "Empenho" / "Conta Contábil"
  ui::TDBEdit* DBEdit3 = nullptr;           // CODIGO_EMPENHO
  ui::TSpeedButton* b_empenho = nullptr;
  ui::TDBText* DBText_Empenho = nullptr;    // DESCRICAO_EMPENHO
  ui::TDBEdit* DBEdit2 = nullptr;           // CODIGO_OBJETO_CUSTO
  ui::TSpeedButton* b_objeto = nullptr;
  ui::TDBText* DBText_Objeto = nullptr;     // DESCRICAO_OBJETO_CUSTO
  ui::TLabel* L_Conta_Contabil = nullptr;
  ui::TDBMemo* DBMemo1 = nullptr;           // OBSERVACAO
  ui::TPanel* Panelhistorico = nullptr;
  ui::TDBEdit* DBEdit4 = nullptr;           // CODIGO_HISTORICO
  ui::TSpeedButton* btn_historico = nullptr;
  ui::TDBText* DBText_Historico = nullptr;  // DESCRICAO_HISTORICO
  ui::TLabel* lbDistribuido = nullptr;      // "Distribuído"
  ui::TLabel* lbADistribuir = nullptr;      // "A Distribuir"

  void FormShow(ui::TObject* Sender) override;
  void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;
  void B_GravaClick(ui::TObject* Sender) override;
  void verifica_conta_contabil(const rtl::Variant& codigo_empenho);
  void b_empenhoClick(ui::TObject* Sender);
  void DBEdit3Exit(ui::TObject* Sender);
  void b_objetoClick(ui::TObject* Sender);
  void DBEdit2Exit(ui::TObject* Sender);
  void btn_historicoClick(ui::TObject* Sender);
  void DBEdit4Exit(ui::TObject* Sender);
  // The editor's "A Distribuir" text.
  void MostraADistribuir(double valor, const QString& formato);

  // The merchandise-return mode of the titles payable list.
  bool Devolucao() const;
  int possui_objeto_custo() const;
  int possui_centro_custo() const;
  rtl::Variant codigo_conta_contabil() const;

 private:
  db::TDataSet& Linha() const;
  rtl::Variant Empresa() const;
  rtl::Variant Titulo() const;
  QString SqlEmpenhos() const;
  void ContaLabel(bool segundaForma);
  void AbreTotais();
  void DesfazNotaFechada();
};

// Registers the cost window with the title payable editor.
void InstalaJanelaCusto();
