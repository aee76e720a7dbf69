#pragma once
// Bar-code types of a bank and their slip field layout.
//
// A bar-code type (KOLVA_FIN.TIPO_CODBAR) is a named layout of one bank; its field rows
// (KOLVA_FIN.CONFIG_BOLETO, read through KOLVA_FIN.V_CONFIG_BOLETO) say which characters of a supplier's
// 44-digit bar code (TIPO 0) or 47-digit typed line (TIPO 1) go into which column of a payment modality
// row (KOLVA_FIN.TITULO_PAGAR_MODALIDADE), in ORDEM. The bank window (u_banco_detalhe.h) owns the types'
// dataset and opens these windows:
//
//   F_TipoCodBar->NovoRegistro(Q_TipoCodBar);    // type window over the bank's types
//   F_TipoCodBar->ExcluiTipo(Q_TipoCodBar);      // asks, then deletes the type with its field rows
//   TF_Copia_Config_Boleto: copies one type with its field rows to another bank in one transaction.
#include <QString>
#include <QStringList>

#include "core/c_detailgrid.h"
#include "core/c_global_form.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"

namespace configboleto {
// The modality columns a field row may not name: the row's own key and the title it belongs to.
const QStringList& ChavesModalidade();
// Whether nome is a column of KOLVA_FIN.TITULO_PAGAR_MODALIDADE that a slip may fill, by the
// dictionary view (the name bound, never pasted into the statement); false when the query fails.
bool CampoValido(const QString& nome);
// The next order number of a type's bar-code rows (TIPO 0): one more than the largest, 1 when none.
int ProximaOrdem(const rtl::Variant& idTipoCodBar);
}  // namespace configboleto

// The field window: one row of the type's field layout.
class TF_Config_Boleto : public TF_DetailGrid2 {
 public:
  TF_Config_Boleto(ui::TComponent* AOwner, db::TDataSource* ds);

  ui::TDBEdit* DBEdit_Ordem = nullptr;
  ui::TDBEdit* DBEdit_Campo = nullptr;          // NOME_CAMPO, F3 or b_campo: the column lookup
  ui::TSpeedButton* b_campo = nullptr;
  ui::TDBEdit* DBEdit_Descricao = nullptr;
  ui::TDBEdit* DBEdit_Posicao = nullptr;
  ui::TDBEdit* DBEdit_Tamanho = nullptr;
  ui::TDBRadioGroup* RG_Tipo = nullptr;         // 0 "Código Barra", 1 "Linha Digitável"

  void b_campoClick(ui::TObject* Sender);
  // A non-empty name must be a slip column of the modality row (else the message and the silent
  // abort); a valid name fills an empty description of a new row.
  void DBEdit_CampoExit(ui::TObject* Sender);

 private:
  db::TDataSource* ds_;
};

// The bar-code type window.
class TF_TipoCodBar : public TF_DetailGrid2 {
 public:
  // ds: the bank window's data source over its types.
  TF_TipoCodBar(ui::TComponent* AOwner, db::TDataSource* ds);
  ~TF_TipoCodBar() override;

  db::TQuery* Q_Config_Boleto = nullptr;
  db::TUpdateSQL* Upd_Config_Boleto = nullptr;
  db::TDataSource* DS_Config_Boleto = nullptr;
  TF_Config_Boleto* F_Config_Boleto = nullptr;

  ui::TDBEdit* DBEdit_Codigo = nullptr;
  ui::TDBEdit* DBEdit_Descricao = nullptr;
  ui::TDBCheckBox* DBCheckBox_Padrao = nullptr;
  ui::TDBGrid* Grid_Config = nullptr;
  ui::TSpeedButton* b_adiciona = nullptr;
  ui::TSpeedButton* b_modifica = nullptr;
  ui::TSpeedButton* b_exclui = nullptr;

  void FormShow(ui::TObject* Sender) override;
  void FormDestroy(ui::TObject* Sender) override;
  void b_adicionaClick(ui::TObject* Sender);
  void b_modificaClick(ui::TObject* Sender);
  void b_excluiClick(ui::TObject* Sender);
  void Q_Config_BoletoAfterInsert(db::TDataSet& DataSet);
  void Q_Config_BoletoBeforePost(db::TDataSet& DataSet);
  // Reopens the field rows of the current type.
  void AbreCampos();

  // Deletes the current type of Tipos: asks about its field rows first, then the base delete, whose
  // transaction also deletes those rows (a "No" to either question leaves everything).
  void ExcluiTipo(db::TQuery* Tipos);

 private:
  // Add or modify: saves the type, then opens the field window, then reloads the rows.
  void AbreCampo(bool novo);
  db::TDataSource* ds_;
  rtl::Variant idTipoExcluido_;
};

// The copy of one type with its field rows to another bank.
class TF_Copia_Config_Boleto : public TFilter {
 public:
  explicit TF_Copia_Config_Boleto(ui::TComponent* AOwner);

  double codigoBancoOrigem = 0;
  double idTipoCodBarOrigem = 0;

  ui::TLabel* lblBancoOrigem = nullptr;      // code + " - " + name
  ui::TLabel* lblTipoCodBar = nullptr;       // id + " - " + description
  ui::TNumEdit* edtBancoDestino = nullptr;
  ui::TSpeedButton* b_banco = nullptr;
  ui::TLabel* lblNomeBancoDestino = nullptr;

  void b_bancoClick(ui::TObject* Sender);
  void edtBancoDestinoExit(ui::TObject* Sender);
  // Closes (base), then checks the destination bank and copies in one transaction.
  void B_OKClick(ui::TObject* Sender) override;
};

// The server block of the copy, with :id_tipo_codbar_origem and :Codigo_Banco_Destino.
QString SqlCopiaTipoCodBar();
