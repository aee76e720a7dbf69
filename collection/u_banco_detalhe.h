#pragma once
// The bank window TF_Banco_Detalhe: edits the bank list's current row (its controls are bound to the
// list's DS_Banco) on five tabs: electronic payment, the cheque print layout, the bar-code types, the
// mapping of bank-statement texts to bank histories and the bank's financial products. A bank whose
// accounts (directly or as correspondent) have a slip homologation keeps its code, name and
// correspondent flag locked. The statement mapping window TF_Banco_Detalhe_Extrato_Bancario is here too.
#include <QString>

#include "core/c_detailgrid.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/menus.h"

class TF_Banco;
class TF_TipoCodBar;

namespace banco {
// Whether a slip homologation exists for an account of the bank, or for an account whose
// correspondent account is one of the bank's.
bool TemHomologacao(const rtl::Variant& codigoBanco);
}  // namespace banco

// The mapping of one bank-statement text to the credit and debit bank histories.
class TF_Banco_Detalhe_Extrato_Bancario : public TF_DetailGrid2 {
 public:
  TF_Banco_Detalhe_Extrato_Bancario(ui::TComponent* AOwner, db::TDataSource* ds);

  ui::TDBEdit* DBEdit_Descricao = nullptr;      // HISTORICO_CORRESPONDENTE, upper case
  ui::TDBEdit* DBEdit_Credito = nullptr;        // CODIGO_HISTORICO_BANCARIO
  ui::TSpeedButton* b_credito = nullptr;
  ui::TDBEdit* DBEdit_DescCredito = nullptr;    // DESC_HIST_CRE
  ui::TDBEdit* DBEdit_Debito = nullptr;         // CODIGO_HISTORICO_BANCARIO_DEB
  ui::TSpeedButton* b_debito = nullptr;
  ui::TDBEdit* DBEdit_DescDebito = nullptr;     // DESC_HIST_DEB
  ui::TDBCheckBox* DBCheckBox_Atualiza = nullptr;
  ui::TDBRadioGroup* RG_FormaBusca = nullptr;   // 0 "Texto Exato", 1 "Texto Iniciado Por"

  void b_creditoClick(ui::TObject* Sender);
  void b_debitoClick(ui::TObject* Sender);
  void DBEdit_CreditoExit(ui::TObject* Sender);
  void DBEdit_DebitoExit(ui::TObject* Sender);

 private:
  void Pesquisa(bool credito);
  void Verifica(bool credito);
  db::TDataSource* ds_;
  bool verificando_ = false;   // a refusal moving the focus back does not check the field it leaves
};

class TF_Banco_Detalhe : public TF_DetailGrid2 {
 public:
  TF_Banco_Detalhe(ui::TComponent* AOwner, TF_Banco* lista);
  ~TF_Banco_Detalhe() override;

  TF_Banco* Lista = nullptr;

  // Detail datasets, opened at show for the bank.
  db::TQuery* Q_TipoCodBar = nullptr;
  db::TUpdateSQL* Upd_TipoCodBar = nullptr;
  db::TDataSource* DS_TipoCodBar = nullptr;
  db::TQuery* Q_HistConcBanco = nullptr;
  db::TUpdateSQL* Upd_HistConcBanco = nullptr;
  db::TDataSource* DS_HistConcBanco = nullptr;
  db::TQuery* Q_ProdutoFinanceiro = nullptr;
  db::TUpdateSQL* Upd_BancoProdutoFinanceiro = nullptr;
  db::TDataSource* DS_ProdutoFinanceiro = nullptr;

  TF_TipoCodBar* F_TipoCodBar = nullptr;
  TF_Banco_Detalhe_Extrato_Bancario* F_Banco_Detalhe_Extrato_Bancario = nullptr;

  // Header.
  ui::TDBEdit* DBEdit_Codigo = nullptr;
  ui::TDBEdit* DBEdit_Nome = nullptr;
  ui::TDBEdit* DBEdit_HomePage = nullptr;
  ui::TDBCheckBox* DBCheckBox_Correspondente = nullptr;
  ui::TPageControl* PageControl1 = nullptr;
  ui::TTabSheet* TS_Pagamento = nullptr;
  ui::TTabSheet* TS_Cheque = nullptr;
  ui::TTabSheet* TS_TipoCodBar = nullptr;
  ui::TTabSheet* TS_Extrato = nullptr;
  ui::TTabSheet* TS_Produto = nullptr;
  // "Pagamento Eletrônico".
  ui::TDBEdit* DBEdit_Remessa = nullptr;
  ui::TDBEdit* DBEdit_Retorno = nullptr;
  ui::TDBComboBox* DBComboBox_Leiaute = nullptr;
  ui::TDBEdit* DBEdit_ISPB = nullptr;
  ui::TDBEdit* DBEdit_Versao = nullptr;
  ui::TDBEdit* DBEdit_Densidade = nullptr;
  ui::TDBEdit* DBEdit_NumeroInicial = nullptr;
  // "Cheque".
  ui::TPanel* Panel_Cheque = nullptr;
  ui::TSpeedButton* b_valor = nullptr;
  ui::TSpeedButton* b_extenso1 = nullptr;
  ui::TSpeedButton* b_extenso2 = nullptr;
  ui::TSpeedButton* b_nominal = nullptr;
  ui::TSpeedButton* b_data = nullptr;
  ui::TSpeedButton* b_ano = nullptr;
  ui::TSpeedButton* b_vencimento = nullptr;
  ui::TDBEdit* DBEdit_QtdLinhas = nullptr;
  ui::TDBEdit* DBEdit_Largura = nullptr;
  ui::TDBEdit* DBEdit_DigitoImpressora = nullptr;
  ui::TDBEdit* DBEdit_QtdCheques = nullptr;
  // "Tipos de Códigos de Barra".
  ui::TDBGrid* Grid_TipoCodBar = nullptr;
  ui::TSpeedButton* b_adiciona_tipo = nullptr;
  ui::TSpeedButton* b_modifica_tipo = nullptr;
  ui::TSpeedButton* b_exclui_tipo = nullptr;
  ui::TSpeedButton* b_copia_tipo = nullptr;
  ui::TPopupMenu* PopupMenu_Tipo = nullptr;
  // "Extrato Bancário".
  ui::TDBGrid* Grid_Extrato = nullptr;
  ui::TSpeedButton* b_adiciona_extrato = nullptr;
  ui::TSpeedButton* b_modifica_extrato = nullptr;
  ui::TSpeedButton* b_exclui_extrato = nullptr;
  ui::TPopupMenu* PopupMenu_Extrato = nullptr;
  // "Produtos Financeiros".
  ui::TDBGrid* Grid_Produto = nullptr;
  ui::TSpeedButton* b_adiciona_produto = nullptr;
  ui::TSpeedButton* b_exclui_produto = nullptr;

  void FormShow(ui::TObject* Sender) override;
  void FormDestroy(ui::TObject* Sender) override;
  void DBEdit_CodigoExit(ui::TObject* Sender);
  void DBEdit_ISPBKeyPress(ui::TObject* Sender, QChar& Key);
  // Code, name and correspondent flag: editable unless a homologation locks the bank.
  void TravaHomologacao();
  // Opens the three detail datasets for the list's current bank.
  void AbreDetalhes();

  void b_adiciona_tipoClick(ui::TObject* Sender);
  void b_modifica_tipoClick(ui::TObject* Sender);
  void b_exclui_tipoClick(ui::TObject* Sender);
  void b_copia_tipoClick(ui::TObject* Sender);
  void Q_TipoCodBarAfterInsert(db::TDataSet& DataSet);
  void Q_TipoCodBarBeforePost(db::TDataSet& DataSet);

  void b_adiciona_extratoClick(ui::TObject* Sender);
  void b_modifica_extratoClick(ui::TObject* Sender);
  void b_exclui_extratoClick(ui::TObject* Sender);
  void Q_HistConcBancoAfterInsert(db::TDataSet& DataSet);
  void Q_HistConcBancoBeforePost(db::TDataSet& DataSet);

  void b_adiciona_produtoClick(ui::TObject* Sender);
  void b_exclui_produtoClick(ui::TObject* Sender);

  // The cheque position dialogs.
  void b_valorClick(ui::TObject* Sender);
  void b_extenso1Click(ui::TObject* Sender);
  void b_extenso2Click(ui::TObject* Sender);
  void b_nominalClick(ui::TObject* Sender);
  void b_dataClick(ui::TObject* Sender);
  void b_anoClick(ui::TObject* Sender);
  void b_vencimentoClick(ui::TObject* Sender);

 private:
  db::TDataSet& Banco() const;
  // Saves a bank being edited or inserted, then puts the bank back into editing.
  void GravaEEdita();
  void AbreTipo(bool novo);
  template <class T>
  void AbreDialogo();
};

extern TF_Banco_Detalhe* F_Banco_Detalhe;
