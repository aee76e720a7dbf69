#pragma once
// The bank register TF_Banco: one row per bank of KOLVA_FIN.BANCO (keyed by its clearing code) with the
// settings that other windows read (electronic payment files, ISPB code, cheque print layout). New, Edit
// and Delete go to the bank window TF_Banco_Detalhe (u_banco_detalhe.h), created with the list; the
// list's Q_Banco is the row that window and the cheque position dialogs edit.
//
//   ui::Application().CreateForm(F_Banco);   // as the payment modality window does
//   F_Banco->ShowModal();
//   ui::FreeAndNil(F_Banco);
#include <QString>

#include "core/c_entrygrid2.h"
#include "platform/db/query.h"
#include "platform/ui/dbgrid.h"

class TF_Banco_Detalhe;

class TF_Banco : public TF_EntryGrid2 {
 public:
  explicit TF_Banco(ui::TComponent* AOwner);
  ~TF_Banco() override;

  db::TQuery* Q_Banco = nullptr;             // MainTable, cached updates
  // This list's own detail window (two lists open at once each keep theirs); the shared global
  // F_Banco_Detalhe names the one shown last.
  TF_Banco_Detalhe* Detalhe = nullptr;
  TF_Banco_Detalhe& Janela();   // that window, made the one the global names
  db::TUpdateSQL* UpdateSQL1 = nullptr;
  db::TDataSource* DS_Banco = nullptr;
  ui::TDBGrid* DBGrid1 = nullptr;

  void FormCreate(ui::TObject* Sender) override;
  void FormDestroy(ui::TObject* Sender) override;
  void B_NovoClick(ui::TObject* Sender) override;
  void B_AlteraClick(ui::TObject* Sender) override;
  void B_ExcluiClick(ui::TObject* Sender) override;
  void Q_BancoAfterInsert(db::TDataSet& DataSet);
  void Q_BancoBeforePost(db::TDataSet& DataSet);
};

extern TF_Banco* F_Banco;

// The statement of Q_Banco.
QString SqlBanco();
