#pragma once
// The receipt by cheque TF_Recebimento_Titulo_Cheque ("Detalhes Recebimento"): the work rows of the
// current settlement (kind letter "C") are paid with one or more pre-dated cheques
// (KOLVA_FIN.CHEQUE_PRE, entered in the cheque window). The confirmation writes one cheque receipt
// row per title (KOLVA_FIN.RECEBIMENTO_TITULO_CHEQUE) and links every title to every cheque
// (KOLVA_FIN.LINK_RECEBIMENTO_CHEQUE). Several titles are paid by one cheque only.
//
// The cheques and the receipt rows belong to one transaction, started when the window shows and
// committed by the confirmation alone: leaving the window in any other way rolls it back and
// removes every cheque entered here that reached the database by another commit, so nothing stays
// half-settled.
//
// The settlement window reopens its empty cheque query, then:
//   F_Recebimento_Titulo_Cheque->operacao_cheque = "N"; F_Recebimento_Titulo_Cheque->ShowModal();
#include <QList>
#include <QString>

#include "core/c_global_form.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"

class TF_Recebimento_Titulo_Cheque : public TFilter {
 public:
  explicit TF_Recebimento_Titulo_Cheque(ui::TComponent* AOwner);
  ~TF_Recebimento_Titulo_Cheque() override;

  QString operacao;          // "N" while a cheque is being added, "A" while one is being changed
  QString operacao_cheque;   // "N": a new receipt

  db::TQuery* Q_Total = nullptr;       // the net total of the settlement's work rows
  ui::TDBGrid* DBGrid1 = nullptr;      // the titles
  ui::TSpeedButton* b_modifica_titulo = nullptr;
  ui::TSpeedButton* b_exclui_titulo = nullptr;
  ui::TLabel* lbTotal = nullptr;
  ui::TEdit* Edit3 = nullptr;          // "Conta" (custody account number)
  ui::TSpeedButton* b_conta = nullptr;
  ui::TLabel* Label_Banco = nullptr;
  ui::TLabel* Label_NomeBanco = nullptr;
  ui::TLabel* Label_Agencia = nullptr;
  ui::TLabel* Label_NomeAgencia = nullptr;
  ui::TLabel* Label_NomeConta = nullptr;
  ui::TDBGrid* DBGrid2 = nullptr;      // "Cheques"
  ui::TSpeedButton* b_adiciona = nullptr;
  ui::TSpeedButton* b_modifica = nullptr;
  ui::TSpeedButton* b_exclui = nullptr;
  ui::TLabel* lbTotalCheque = nullptr;

  void FormShow(ui::TObject* Sender) override;
  void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;
  void FormKeyDown(ui::TObject* Sender, ui::Word& Key, ui::TShiftState Shift) override;
  void B_OKClick(ui::TObject* Sender) override;
  void B_CancelaClick(ui::TObject* Sender) override;
  void Edit3Exit(ui::TObject* Sender);
  void b_contaClick(ui::TObject* Sender);
  void b_adicionaClick(ui::TObject* Sender);
  void b_modificaClick(ui::TObject* Sender);
  void b_excluiClick(ui::TObject* Sender);
  void b_modifica_tituloClick(ui::TObject* Sender);
  void b_exclui_tituloClick(ui::TObject* Sender);

  // The sum of the cheques' amounts, shown in lbTotalCheque.
  double AtualizaTotalCheque();
  // The net total of the work rows, shown under the titles.
  double AbreTotal();
  // The custody account chosen in "Conta" (0: none valid).
  double SeqConta() const { return seq_conta; }
  // A cheque saved in the cheque window (its key, to be removed again unless the receipt is confirmed).
  void ChequeGravado(double chave);

 private:
  void RegraAdiciona();
  void Desfaz();
  double seq_conta = 0;
  bool confirmado = false;
  QList<double> cheques_gravados;
};

extern TF_Recebimento_Titulo_Cheque* F_Recebimento_Titulo_Cheque;
