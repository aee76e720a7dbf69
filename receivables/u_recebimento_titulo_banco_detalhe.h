#pragma once
// The receipt row detail window TF_Recebimento_Titulo_Banco_Detalhe ("Detalhes Recebimento Título"):
// one work row of the settlement window (F_Recebimento_Titulo->Q_Recebimento_Titulo, its current
// row), whose amounts and ledger accounts the user adjusts before the receipt row is written. The
// opener runs AlteraRegistro on that dataset and reads Tag afterwards: 1 = confirmed with "&Grava",
// 0 = left with "&Sair". "&Bruto" (the default) types the gross and derives the net; "&Líquido" the
// reverse. Which amounts and accounts may be typed comes from the company's KOLVA_FIN.PARAMETROS.
// In return mode nothing is saved: only the tag carries the confirmation.
#include <QString>

#include "core/c_detailgrid.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"

class TF_Recebimento_Titulo_Banco_Detalhe : public TF_DetailGrid2 {
 public:
  explicit TF_Recebimento_Titulo_Banco_Detalhe(ui::TComponent* AOwner);
  ~TF_Recebimento_Titulo_Banco_Detalhe() override;

  ui::TDBText* DBText_Especie = nullptr;
  ui::TDBText* DBText_Titulo = nullptr;
  ui::TDBText* DBText_Vencimento = nullptr;
  ui::TDBText* DBText_Valor = nullptr;
  ui::TDBText* DBText_Aberto = nullptr;
  ui::TDBEdit* DBEdit1 = nullptr;    // gross
  ui::TDBEdit* DBEdit6 = nullptr;    // net
  ui::TDBEdit* DBEdit7 = nullptr;    // addition 1
  ui::TDBEdit* DBEdit8 = nullptr;    // addition 2
  ui::TDBEdit* DBEdit9 = nullptr;    // discount 1
  ui::TDBEdit* DBEdit10 = nullptr;   // discount 2
  ui::TDBEdit* DBEdit11 = nullptr;   // account numbers
  ui::TDBEdit* DBEdit12 = nullptr;
  ui::TDBEdit* DBEdit13 = nullptr;
  ui::TDBEdit* DBEdit14 = nullptr;
  ui::TSpeedButton* b_ca1 = nullptr;
  ui::TSpeedButton* b_ca2 = nullptr;
  ui::TSpeedButton* b_cd1 = nullptr;
  ui::TSpeedButton* b_cd2 = nullptr;
  ui::TLabel* Label22 = nullptr;     // account descriptions
  ui::TLabel* Label1 = nullptr;
  ui::TLabel* Label2 = nullptr;
  ui::TLabel* Label3 = nullptr;
  ui::TDBDateEdit* DBEdit_Data = nullptr;
  ui::TDBMemo* DBMemo1 = nullptr;
  ui::TRadioButton* rb_Bruto = nullptr;     // "&Bruto"
  ui::TRadioButton* rb_Liquido = nullptr;   // "&Líquido"
  // Re-accounting a settled receipt: only the four accounts may change.
  bool somente_contas = false;

  void FormShow(ui::TObject* Sender) override;
  void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;
  void B_GravaClick(ui::TObject* Sender) override;
  void B_SairClick(ui::TObject* Sender) override;
  // The save also checks the amounts: a gross of nothing or less and a negative net are refused, a
  // gross above the title's open amount is written only when the user confirms it.
  void Grava() override;
  void Verifica_Opcao(ui::TObject* Sender);
  // Bruto: net := gross + additions - discounts; Líquido: gross := net - additions + discounts.
  void Atualiza_Valor();
  // Shows the description of the account typed in one of the four account fields.
  void ContaExit(ui::TDBEdit* campo, ui::TLabel* descricao);

 private:
  double Empresa() const;
  bool emDevolucao() const;
};

extern TF_Recebimento_Titulo_Banco_Detalhe* F_Recebimento_Titulo_Banco_Detalhe;
