#pragma once
// The contract list TF_Contrato: the contracts of one company whose contract date falls in a period,
// with their type, counterparty and settled, open and updated values at a base date. New, Edit and
// Delete go to the contract window (u_contrato_detalhe.h), made on the first of them into
// F_Contrato_Detalhe; the list's dataset Q_Contrato is the row that window edits. The tool bar, the
// pop-up menu, the rights, the filter builder and Exit come from the list base TF_EntryGrid2.
//
//   RegistraListaContrato();              // once at start-up: ex_contrato then opens this list
//   ui::Application().CreateForm(F_Contrato);
//   F_Contrato->ShowModal();              // show: current company, 365 days up to the server date
#include <QString>
#include <memory>

#include "core/c_entrygrid2.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/menus.h"

namespace rpt {
class TReport;
}

class TF_Contrato_Detalhe;

class TF_Contrato : public TF_EntryGrid2 {
 public:
  explicit TF_Contrato(ui::TComponent* AOwner);
  ~TF_Contrato() override;

  // The type code of the contract being edited; the contract window writes it.
  QString tipoContrato;

  // This list's own contract window (two lists open at once each keep theirs; none until the list
  // first needs it); the shared global F_Contrato_Detalhe names the one shown last.
  TF_Contrato_Detalhe* Detalhe = nullptr;
  TF_Contrato_Detalhe& Janela();   // that window, made if need be and made the one the global names

  // Data.
  db::TQuery* Q_Contrato = nullptr;        // MainTable
  db::TUpdateSQL* Upd_Contrato = nullptr;
  db::TDataSource* DS_Contrato = nullptr;
  db::TQuery* Q_Empresa = nullptr;
  db::TDataSource* DS_Empresa = nullptr;
  db::TQuery* Q_Relatorio = nullptr;
  std::unique_ptr<rpt::TReport> ppReport1;   // the printed listing over Q_Relatorio

  // Tool bar: the base's buttons and, between Delete and Filter, the search.
  ui::TSpeedButton* b_Localiza = nullptr;

  // Search panel.
  ui::TPanel* Panel_Pesquisa = nullptr;
  ui::TDBLookupComboBox* DBLookupComboBox1 = nullptr;
  ui::TEdit* EdtTipoContrato = nullptr;
  ui::TSpeedButton* bt_Tipo_Contrato = nullptr;
  ui::TLabel* Label4 = nullptr;
  ui::TDateEdit* edtDataInicial = nullptr;
  ui::TDateEdit* edtDataFinal = nullptr;
  ui::TDateEdit* edtDataBase = nullptr;
  ui::TDBGrid* DTVReceber = nullptr;

  // Handlers.
  void FormCreate(ui::TObject* Sender) override;
  void FormShow(ui::TObject* Sender) override;
  void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;
  void FormDestroy(ui::TObject* Sender) override;
  void B_NovoClick(ui::TObject* Sender) override;
  void B_AlteraClick(ui::TObject* Sender) override;
  void B_ExcluiClick(ui::TObject* Sender) override;
  // The base's filter builder; the listing then keeps the filter's own order.
  void B_FiltroClick(ui::TObject* Sender) override;
  // The contract listing; it replaces the base's grid listing.
  void B_PrintClick(ui::TObject* Sender) override;
  void b_LocalizaClick(ui::TObject* Sender);
  void ProcuraDeNovo();
  void DBLookupComboBox1Click(ui::TObject* Sender);
  void bt_Tipo_ContratoClick(ui::TObject* Sender);
  void EdtTipoContratoExit(ui::TObject* Sender);
  void DTVReceberColumnHeaderClick(ui::TColumn* Column);
  void Q_ContratoAfterOpen(db::TDataSet& DataSet);
  void Q_ContratoAfterInsert(db::TDataSet& DataSet);
  void Q_ContratoBeforePost(db::TDataSet& DataSet);

  // The search parameters of Q_Contrato / Q_Relatorio from the panel.
  void ParametrosPesquisa(db::TQuery& q);
  // The statement and parameters of the printed listing (steps before the preview).
  void PreparaRelatorio();
  void ppReport1BeforePrint(rpt::TReport& Report);
  QString POrdenacao() const { return p_ordenacao; }
  int Ordenacao() const { return ordenacao; }

 private:
  // From the left: New, Edit, Delete, Localiza, Filter, Print, Exit.
  void PosicionaBotoes();
  // Whether the focused contract's instalment schedule holds titles payable.
  bool TemTitulosParcelas() const;
  QString p_ordenacao;
  int ordenacao = 0;
};

// The list's global instance (ex_contrato creates it).
extern TF_Contrato* F_Contrato;

// Registers this list as the one the host's ex_contrato opens.
void RegistraListaContrato();

// The statement of Q_Contrato.
QString SqlContrato();
