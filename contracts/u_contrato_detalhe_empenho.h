#pragma once
// TF_Contrato_Detalhe_Empenho "Alteração do Empenho": re-assigns, for every title of one contract at
// once, the commitment (under the unified chart of accounts, the ledger account) and the cost object
// of the cost rows of the titles payable and the interest of the open ones, or the commitment of the
// titles receivable. A value typed on one row is copied to every row below it; "&Ok" writes the rows
// one by one with direct updates on the shared connection (no transaction of its own).
#include <QString>

#include "core/c_global_form.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"

class TF_Contrato_Detalhe;

class TF_Contrato_Detalhe_Empenho : public TF_Single_Form5 {
 public:
  TF_Contrato_Detalhe_Empenho(TF_Contrato_Detalhe* contrato);
  ~TF_Contrato_Detalhe_Empenho() override;

  TF_Contrato_Detalhe* Contrato = nullptr;   // the window whose fields the copy steps share
  ui::TSpeedButton* B_Ok = nullptr;
  ui::TPanel* pnlPagar = nullptr;
  ui::TPanel* pnlReceber = nullptr;
  ui::TcxGrid* DTVPagar = nullptr;
  ui::TcxGrid* DTVReceber = nullptr;
  db::TQuery* Q_Pagar = nullptr;
  db::TDataSource* DS_Pagar = nullptr;
  db::TQuery* Q_Receber = nullptr;
  db::TDataSource* DS_Receber = nullptr;
  db::TQuery* Q_ContaContabil = nullptr;

  // Opens the mode's rows for the contract (the two openers of the contract window).
  void AbrePagar(const rtl::Variant& idContrato);
  void AbreReceber(const rtl::Variant& idContrato);

  void FormShow(ui::TObject* Sender) override;
  void B_OkClick(ui::TObject* Sender);
  void DBTableViewPagarCODIGO_EMPENHO_NOVOPropertiesButtonClick(ui::TObject* Sender);
  void DBTableViewPagarCODIGO_EMPENHO_NOVOPropertiesValidate(QString& valor);
  void DBTableViewPagarCODIGO_OBJETO_CUSTO_NOVOPropertiesButtonClick(ui::TObject* Sender);
  void DBTableViewPagarCODIGO_OBJETO_CUSTO_NOVOPropertiesValidate(QString& valor);
  void DTVPagarVALOR_JUROSPropertiesValidate(QString& valor);
  void DBTableViewReceberCODIGO_EMPENHO_NOVOPropertiesButtonClick(ui::TObject* Sender);
  void DBTableViewReceberCODIGO_EMPENHO_NOVOPropertiesValidate(QString& valor);
  void DTVPagarEditKeyDown(ui::TObject* Sender, ui::Word& Key, ui::TShiftState Shift);
  void DTVReceberEditKeyDown(ui::TObject* Sender, ui::Word& Key, ui::TShiftState Shift);
  void Q_PagarAfterOpen(db::TDataSet& DataSet);
  void Q_ReceberAfterOpen(db::TDataSet& DataSet);
  void Q_PagarAfterPost(db::TDataSet& DataSet);
  void Q_ReceberAfterPost(db::TDataSet& DataSet);
  void Q_PagarBeforePost(db::TDataSet& DataSet);
  void Q_ReceberBeforePost(db::TDataSet& DataSet);

  void GravaEmpenhoPagar();
  void GravaEmpenhoReceber();
  void ReplicaValor(db::TQuery* q);
  // The ledger rules of the account of a commitment (unified chart): fills or clears the new cost object
  // and locks or frees its column.
  void AplicaRegraConta(const rtl::Variant& empenho);

 private:
  void CriaPagar();
  void CriaReceber();
  void ConfirmaCodigoEmpenho(QString& valor);
  void PesquisaEmpenho(db::TQuery* q, const QString& tiposGrupo);
  void VerificaContaContabil(db::TDataSet& d, const QString& tiposGrupo);
  void Edita(db::TQuery* q);
  void LimpaReplica();
  rtl::Variant CodigoEmpresa() const;
  static bool Informado(const db::TField& f);
};

extern TF_Contrato_Detalhe_Empenho* F_Contrato_Detalhe_Empenho;
