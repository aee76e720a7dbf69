#pragma once
// Instalments of a title receivable: new titles that copy the current title of the titles receivable
// list and differ only in key, number and due date, each written and committed by its own server block.
//
//   F_GerarParcelasContasReceber->PreparaModo(contrato);   // the title window, from "G&erar Parcelas"
//   F_GerarParcelasContasReceber->ShowModal();
//   if (F_GerarParcelasContasReceber->v_new_sequencial != 0) ...   // the last instalment created
//
// Contract mode (the contract rows visible): the count is the total of instalments, the current title
// being the first, and count × amount must equal the contract's amount (compared in cents); "Fixo".
// Plain mode: the count is the number of new titles besides the current one; "Projeção Dias".
#include <QString>
#include <functional>

#include "core/c_global_form.h"
#include "platform/db/dataset.h"
#include "platform/ui/controls.h"

class TF_GerarParcelasContasReceber : public TF_Single_Form {
 public:
  // titulos: the titles receivable list's dataset; its current row is the source title.
  TF_GerarParcelasContasReceber(ui::TComponent* AOwner, db::TDataSet* titulos);
  ~TF_GerarParcelasContasReceber() override;

  double v_new_sequencial = 0;   // key of the last instalment created; 0 at every show and after a failure
  QString v_numero_titulo;       // the last number built

  // The title window's save (run when the list's row is being edited or inserted).
  std::function<void()> GravaTitulo = [] {};
  // The contract's amount in contract mode.
  std::function<double()> ValorContrato = [] { return 0.0; };
  // Records each new instalment's key under key 33 of the temporary key list (by default it only
  // adds the key; the list window's own record starts the key list afresh at its first instalment).
  std::function<void(double)> RegistraParcela;

  ui::TEdit* Edit1 = nullptr;                   // "Parcelas"
  ui::TRadioGroup* AdrockRadioGroup1 = nullptr;  // "Prazo": 0 "Fixo", 1 "Projeção Dias"
  ui::TLabel* Label3 = nullptr;                 // the first due date
  ui::TEdit* Edit2 = nullptr;                   // days, "30"
  ui::TLabel* Label7 = nullptr;                 // "Valor Parcela"
  ui::TLabel* Label5 = nullptr;                 // "Valor Total Parcela" caption
  ui::TLabel* Label8 = nullptr;                 // count × amount
  ui::TLabel* Label6 = nullptr;                 // "Valor Contrato" caption: its visibility is contract mode
  ui::TLabel* DBText1 = nullptr;                // the contract's amount
  ui::TSpeedButton* B_OK = nullptr;             // "&OK"

  // The opener's preparation: the first due date and the amount in the labels, the contract rows and
  // the due-date mode by the mode; plain mode presets the count to "1".
  void PreparaModo(bool contrato);
  bool ModoContrato() const;

  void Edit1Exit(ui::TObject* Sender);
  void AdrockRadioGroup1Click(ui::TObject* Sender);
  void B_OKClick(ui::TObject* Sender);
  void FormShow(ui::TObject* Sender) override;

 private:
  db::TField& Campo(const char* nome) const;
  bool TotalConfere(int64_t parcelas) const;
  db::TDataSet* titulos_;
};

extern TF_GerarParcelasContasReceber* F_GerarParcelasContasReceber;
