#pragma once
// The instalment window TF_GerarParcelasContasPagar: copies the title open in the title payable
// editor into further titles, one per instalment, each with its number, due date, value and a copy of
// the source's cost lines. The editor makes it the first time "G&erar Parcelas" is pressed and keeps it.
//
// The rules it applies are plain functions, below the window.
#include <QString>
#include <QStringList>
#include <vector>

#include "core/c_global_form.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/controls.h"

class TF_Titulo_Pagar_Detalhe;

// The numbers of the instalments 1..quantidade of a title numbered numero: the running number after
// the first "-" (a "/" counts as "-") goes up by one, keeping what stands before it and what follows
// a second "-" (as "/..."): "NF100-1/3" gives "NF100-2/3", "NF100-3/3"; "100" gives "-101", "-102";
// a number without a running number starts at "-1", or at "-2" for a contract (whose source title
// is its first instalment).
QStringList NumerosParcelas(const QString& numero, bool contrato, int quantidade);

// The due dates of instalments 1..quantidade. Modes: 0 "Data Fixa" (every one on base), 1 "Dia Fixo"
// (i months after base, on the day diaFixo when it is 1..31, clipped to the month's end; without a day,
// as the server's ADD_MONTHS: a base on its month's last day stays on the last day), 2 "Projeção Dias"
// (every prazo days from base).
std::vector<rtl::TDateTime> VencimentosParcelas(int modo, rtl::TDateTime base, int prazo, int diaFixo, int quantidade);
// The server's ADD_MONTHS.
rtl::TDateTime AddMonths(rtl::TDateTime data, int meses);

// The cost lines copied to an instalment of value valorParcela: the same amounts, the last line
// taking the difference between their total and the instalment's value (in cents).
std::vector<double> CustosDaParcela(const std::vector<double>& linhas, double valorParcela);

class TF_GerarParcelasContasPagar : public TF_Single_Form {
 public:
  TF_GerarParcelasContasPagar(ui::TComponent* AOwner, TF_Titulo_Pagar_Detalhe* editor);
  ~TF_GerarParcelasContasPagar() override;

  TF_Titulo_Pagar_Detalhe* Editor = nullptr;

  // Returned to the editor.
  double v_new_sequencial = 0;   // the last instalment created and committed by this run; 0 when none
  QString v_numero_titulo;       // the number of the last instalment built

  ui::TEdit* Edit1 = nullptr;               // "Parcelas"
  ui::TRadioGroup* AdrockRadioGroup1 = nullptr;   // due-date mode
  ui::TcxDateEdit* cxDateEdit1 = nullptr;   // first due date
  ui::TEdit* Edit2 = nullptr;               // "Prazo"
  ui::TEdit* edtDiaFixo = nullptr;          // the day of "Dia Fixo"
  ui::TcxRadioGroup* cxRadioGroup1 = nullptr;     // "Origem"
  ui::TPanel* Panel2 = nullptr;
  ui::TEdit* EditEmpresaLocal = nullptr;
  ui::TSpeedButton* B_Local = nullptr;
  ui::TLabel* Label10 = nullptr;
  ui::TcxDateEdit* cxDateEdit2 = nullptr;   // "Emissão"
  ui::TLabel *Label4 = nullptr, *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr;
  ui::TLabel* DBText1 = nullptr;            // the title's value
  ui::TSpeedButton* B_OK = nullptr;

  void FormShow(ui::TObject* Sender) override;
  void Edit1Exit(ui::TObject* Sender);
  void AdrockRadioGroup1Click(ui::TObject* Sender);
  void cxRadioGroup1Click(ui::TObject* Sender);
  void B_LocalClick(ui::TObject* Sender);
  void EditEmpresaLocalExit(ui::TObject* Sender);
  void B_OKClick(ui::TObject* Sender);
  // Copies the source's cost lines to a new instalment of value total (when it has none yet).
  void CopiaCustoParcela(double total, double novo, double origem);

  bool ModoContrato() const;

 private:
  int Quantidade() const;
};

extern TF_GerarParcelasContasPagar* F_GerarParcelasContasPagar;
