#pragma once
// The receipt by bank TF_Recebimento_Titulo_Banco ("Recebimento Título"): the work rows of the
// current settlement (kind letter "B") become one credit movement in a bank account
// (KOLVA_FIN.MOVIMENTO_BANCARIO, origin "R") for the sum of their net amounts and one receipt row
// (KOLVA_FIN.RECEBIMENTO_TITULO) per title, linked to it, all in one transaction. Before confirming
// the user may change a row in the receipt row detail window or drop it.
//
// The settlement window fills the date, total, document, history and index label, then:
//   F_Recebimento_Titulo_Banco->operacao = "N"; F_Recebimento_Titulo_Banco->ShowModal();
#include <QString>

#include "core/c_global_form.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"

class TF_Recebimento_Titulo_Banco : public TFilter {
 public:
  explicit TF_Recebimento_Titulo_Banco(ui::TComponent* AOwner);
  ~TF_Recebimento_Titulo_Banco() override;

  QString operacao;   // "N": a new movement

  ui::TEdit* Edit3 = nullptr;          // "Conta" (account number)
  ui::TSpeedButton* b_conta = nullptr;
  ui::TLabel* Label_Banco = nullptr;
  ui::TLabel* Label_NomeBanco = nullptr;
  ui::TLabel* Label_Agencia = nullptr;
  ui::TLabel* Label_NomeAgencia = nullptr;
  ui::TLabel* Label_NomeConta = nullptr;
  ui::TEdit* Edit5 = nullptr;          // "Histórico"
  ui::TSpeedButton* b_historico = nullptr;
  ui::TLabel* Label_Historico = nullptr;
  ui::TEdit* Edit6 = nullptr;          // "Espécie"
  ui::TSpeedButton* b_especie = nullptr;
  ui::TEdit* Edit7 = nullptr;          // "Documento"
  ui::TDateEdit* DateEdit1 = nullptr;  // "Data"
  ui::TLabel* Label9 = nullptr;        // "Total"
  ui::TLabel* Label14 = nullptr;       // the index
  ui::TDBGrid* DBGrid1 = nullptr;      // "Títulos Selecionados"
  ui::TSpeedButton* b_modifica = nullptr;
  ui::TSpeedButton* b_exclui = nullptr;

  void FormShow(ui::TObject* Sender) override;
  void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;
  void B_OKClick(ui::TObject* Sender) override;
  void B_CancelaClick(ui::TObject* Sender) override;
  void Edit3Exit(ui::TObject* Sender);
  void Edit5Exit(ui::TObject* Sender);
  void Edit7Exit(ui::TObject* Sender);
  void b_modificaClick(ui::TObject* Sender);
  void b_excluiClick(ui::TObject* Sender);
  // The sum of the net amounts of the settlement's rows, shown in "Total".
  double AtualizaTotal();

  double SeqConta() const { return seq_conta; }

 private:
  double seq_conta = 0;
  double seq_movimento_bancario = 0;
};

extern TF_Recebimento_Titulo_Banco* F_Recebimento_Titulo_Banco;
