#pragma once
// The payment receipts of titles payable, and the dialog TF_Titulo_Pagar_DataPagamento ("Informe a
// data") that asks for the day of the payments when the installation's layout prints one day's
// payments. The dialog holds the receipts' queries and their six layouts; KOLVA.CONFIG_KOLVA's
// IMPRIME_RECIBO_PAGAR picks one for the whole installation:
//
//   LAYOUT_B  one receipt (two copies) per supplier, company and settlement state
//   LAYOUT_C  the same for the payments of one day, with the day's payment forms and observations
//   LAYOUT_D  one copy per supplier for the payments of one day, every payment form listed
//   LAYOUT_E  as B with the due dates
//   LAYOUT_F  as B with the observation, the payment forms of the titles and a closing sentence by
//             settlement
//   other     layout A: one receipt per title with its value, additions, deductions and net value
//
// The selected titles are key list 0 of KOLVA.CLAUSULA_IN. Every receipt writes out in words the
// same amount that its figures show.
//
// The titles payable list's "&Recibo" runs ReciboTituloPagar on its grid and query.
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "core/c_global_form.h"
#include "core/u_extenso.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"

// The layout the installation prints ("LAYOUT_A" .. "LAYOUT_F"; anything else is A).
QString LayoutReciboPagar();

// What the lists of a layout C receipt hold: the first four payment descriptions, and the first four
// observations, each with its title line when the title differs from the previous observation's
// (else a blank line).
struct TListasReciboC {
  QStringList formas, observacoes, titulos;
};
struct TPagamentoDia {
  QString descricao, observacao, numero_titulo;
  double titulo = 0;
};
TListasReciboC ListasReciboC(const QList<TPagamentoDia>& pagamentos);
// The reference wording of a day's payments from its first payment row.
QString ReferenciaPagamento(int qtdBaixas, double dataBaixa, double dataPagamento);

class TF_Titulo_Pagar_DataPagamento : public TFilter {
 public:
  explicit TF_Titulo_Pagar_DataPagamento(ui::TComponent* AOwner);
  ~TF_Titulo_Pagar_DataPagamento() override;

  ui::TDateEdit* data_pagamento = nullptr;   // "Data Pagamento"
  double v_valor_titulo = 0;
  TExtenso Extenso1;

  db::TQuery* Q_Recibo = nullptr;
  db::TQuery* Q_Recibo_layoutA = nullptr;
  db::TQuery* Q_Empresa_Report = nullptr;
  db::TQuery* Q_Firma = nullptr;
  db::TQuery* Q_HistoricoPagamento = nullptr;
  db::TQuery* Q_FormaPagamento = nullptr;
  db::TQuery* Q_Pagamento = nullptr;

  std::unique_ptr<rpt::TReport> ppReport1;    // B
  std::unique_ptr<rpt::TReport> ppReport2;    // C
  std::unique_ptr<rpt::TReport> ppReport3;    // D
  std::unique_ptr<rpt::TReport> ppReport4;    // A
  std::unique_ptr<rpt::TReport> ppReport5;    // E
  std::unique_ptr<rpt::TReport> ppRLayout_F;  // F

  void B_OKClick(ui::TObject* Sender) override;
  void Q_ReciboBeforeOpen(db::TDataSet& DataSet);
  // The report of a layout.
  rpt::TReport& Relatorio(const QString& layout);
  // The paid total of a supplier's selected titles.
  double AbrePagamento(const rtl::Variant& fornecedor);

 private:
  struct Via;
  void MontaRelatorios();
  void CarregaLogotipos(rpt::TReport& r);
  void ReferenciaEValor(QList<Via*>& vias, bool listas);
  std::vector<std::unique_ptr<Via>> vias_;
  QList<Via*> viasB_, viasC_, viasD_, viasE_, viasF_;
  Via* viaA_ = nullptr;
  bool formasDImpressas_ = false;   // layout D: the supplier's payment list is printed
};

extern TF_Titulo_Pagar_DataPagamento* F_Titulo_Pagar_DataPagamento;

// The receipt of titles: key list 0 := the titles; the company queries on the company of the
// list's current title; the day asked (layouts C and D, proposing the latest day the current title
// was paid by bank, cheque or cash; none: a warning and a silent abort); the receipt queries
// reopened (layouts B to F: nothing paid to the first receipt's supplier is a warning and a silent
// abort); the report run to the screen, the printer or a PDF file. False when the day was not
// confirmed or the print was cancelled.
bool ImprimeReciboPagar(TF_Titulo_Pagar_DataPagamento& d, const QList<double>& titulos, double empresa, double tituloAtual,
                        rpt::TDeviceType destino, const QString& arquivo = QString());
// The dialog of a titles payable list, made on its first use and freed with the list.
TF_Titulo_Pagar_DataPagamento& DialogoReciboPagar(ui::TComponent* lista);
// The list's "&Recibo": the titles marked in the grid (the current one among them, else
// "ATENÇÃO: É necessário selecionar o(s) Título(s) !" and a silent abort); nothing on an empty list.
void ReciboTituloPagar(ui::TDBGrid& grade, db::TDataSet& titulos, ui::TComponent* lista,
                       rpt::TDeviceType destino = rpt::TDeviceType::dtScreen, const QString& arquivo = QString());
