#pragma once
// The payment modality window TF_Titulo_Pagar_Detalhe_Modalidade: edits one payment modality row of
// the title payable editor (its Q_Titulo_Modalidade, every data control bound to DS_Titulo_Modalidade)
// with one tab per paying bank and, inside it, one sub-tab per kind of payment form. The field rules
// (payables/u_regras_modalidade.h) decide what each tab shows; the window copies the row and its
// controls into a rule state, runs the rules and puts the result back.
//
// The editor reaches it through janelas_titulo_pagar.h; InstalaJanelaModalidade() registers it.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "core/c_detailgrid.h"
#include "payables/u_regras_modalidade.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"

class TF_Titulo_Pagar_Detalhe;
class TLeitorCodBar;

class TF_Titulo_Pagar_Detalhe_Modalidade : public TF_DetailGrid2 {
 public:
  TF_Titulo_Pagar_Detalhe_Modalidade(ui::TComponent* AOwner, TF_Titulo_Pagar_Detalhe* detalhe);

  TF_Titulo_Pagar_Detalhe* Detalhe;

  // Public fields.
  QString leiaute_pagfor;      // the paying bank's layout; kept from one showing to the next
  double NovoCodBanco = 0;     // the supplier bank as it stood when the window was shown

  // Datasets.
  db::TQuery* Q_Grid = nullptr;
  db::TUpdateSQL* Upd_Grid = nullptr;
  db::TDataSource* DS_Grid = nullptr;
  db::TQuery* Q_ModalidadePagFor = nullptr;
  db::TQuery* Q_FinalidadeDocPagto = nullptr;
  db::TQuery* Q_CompTipoServicoPagto = nullptr;
  db::TQuery* Q_FinalidadeTedPagto = nullptr;
  db::TQuery* Q_EmpresaLocal = nullptr;
  db::TDataSource *DS_ModalidadePagFor = nullptr, *DS_FinalidadeDocPagto = nullptr, *DS_CompTipoServicoPagto = nullptr,
                  *DS_FinalidadeTedPagto = nullptr;

  // The paying bank and the tool bar.
  ui::TPanel* pnlBancoModalidade = nullptr;
  ui::TDBEdit* DBEdit2 = nullptr;          // CODIGO_BANCO_MODALIDADE
  ui::TSpeedButton* SpeedButton6 = nullptr;   // "Pesquisa Banco"
  ui::TSpeedButton* SpeedButton7 = nullptr;   // "Cadastrar Bancos"
  ui::TDBEdit* DBEditBancoModalidade = nullptr;   // BANCO_MODALIDADE
  ui::TSpeedButton* B_AtualizaCadForn = nullptr;
  ui::TSpeedButton* B_Leitor = nullptr;
  ui::TPageControl* PageControl1 = nullptr;   // the bank tabs
  TLeitorCodBar* Leitor = nullptr;            // the serial bar-code reader, owned by the window

  // A control of the layout by name (nullptr when there is none).
  template <class T = ui::TControl>
  T* Controle(const QString& nome) const {
    return ui::FindComponentAs<T>(this, nome);
  }

  // Operations.
  void FormCreate(ui::TObject* Sender) override;
  void FormShow(ui::TObject* Sender) override;
  void MostraTabBanco();
  void ConfiguraFormaLancamento();
  void AbreListasBanco();
  void Grava() override;
  // Return mode: posts and applies the row inside the wizard's transaction, without one of its own.
  void GravaNaDevolucao();
  void B_GravaClick(ui::TObject* Sender) override;
  void PageControl1Change(ui::TObject* Sender);
  // The PIX key memo of a tab: its check on leaving, the typing filter, the key type's change.
  void ChavePixExit(ui::TObject* Sender);
  void ChavePixKeyPress(ui::TObject* Sender, QChar& Key);
  void TipoChavePixChange(ui::TObject* Sender);
  void rgpBanrisulCamaraCompensacaoClick(ui::TObject* Sender);
  void ckb_Banrisul_tipo_chave_pixClick(ui::TObject* Sender);

  // The slip entry of the paying bank's slip sub-tab.
  struct ControlesBoleto {
    int banco;
    int cnab;                      // bank 237: 1 the CNAB 240 tab, 0 Pagfor; -1 any other bank
    const char *codigo, *layout, *rotulo, *bancoFornecedor, *grade, *limpa;
  };
  static const std::vector<ControlesBoleto>& TabelaBoleto();
  const ControlesBoleto* BoletoDoBanco() const;   // nullptr when the paying bank has no slip sub-tab
  void CodigoBoletoExit(ui::TObject* Sender);
  void SetarCodBarraBoleto();                      // the split of the typed code into the row
  void MontaCamposBoleto();                        // the field grid of the configured columns
  void SetaValorCampoBoleto(bool todosCampos);     // grid values back into the row

  // The bills-and-taxes sub-tab of the paying bank: the bar code or the four-block typed line.
  struct ControlesTributo {
    int banco;
    const char *aba, *layout, *codigo, *bloco[4], *vencimento, *valor, *limpaCodigo, *limpaLinha, *fgts;
    bool focoNoCodigo;   // a block refused sends the focus to the code (block 1 for a wrong digit)
  };
  static const std::vector<ControlesTributo>& TabelaTributo();
  const ControlesTributo* TributoDoBanco() const;  // nullptr when the paying bank has no such sub-tab
  void SetaLayoutTributoCodBarra(QChar layout);    // 'B' bar code, any other letter typed line
  // The bar-code edit shows the row's CODIGO_BARRA_BOLETO; a code typed or read into it reaches the
  // row only when its exit has decoded it.
  void CodigoTributoExit();
  void GravaCodigoTributo(const ControlesTributo& c, const QString& codigo);   // decodes, then writes
  void BlocoTributoExit(ui::TObject* Sender);
  void LimpaCodigoTributo();
  void LimpaLinhaTributo();
  void PagamentoFgtsChange();

  // The bank fields: the paying bank's exit, a supplier-bank field's exit, "&Atualizar Fornecedor".
  void DBEdit2Exit();
  void SaiBancoFornecedor(ui::TObject* Sender, const char* campo);
  void B_AtualizaCadFornClick();
  void SaiTipoCodBar(const char* edit);   // the bar-code type's exit: its description, the field grid
  void FilialCitiBankExit();              // the Citibank branch's name from the fixed list
  void NomeFavorecidoExit();              // a payee name typed: an individual unless chosen otherwise
  // The Pagfor and HSBC sub-tabs' defaults on leaving a field.
  void AdrockRadioGroup3Exit();           // Pagfor general purpose: the account type of this layout
  void cxDBRadioGroup10Exit();            // Pagfor account type: the document type, when it is shown
  void FinalidadeHSBCExit();              // HSBC account type or payee tax number: the purpose
  void FocaControle(ui::TControl* c);     // the focus to a field or a choice group, when it can take it

  // The fixed lists built at creation.
  const QString& SqlTipoDocUnb() const { return SQL_TipoDocUnb; }
  const QString& SqlFilialCitiBank() const { return SQL_FilialCitiBank; }
  const QString& SqlBoleto() const { return SQL_Boleto; }
  const QString& VModalidadePagamento() const { return V_ModalidadePagamento; }

  // The rule state of the current row and controls, and putting a result back.
  EstadoModalidade Estado() const;
  void Aplica(const EstadoModalidade& e);
  // Runs one of the rules on the current state and puts the result back.
  void Executa(const std::function<void(EstadoModalidade&)>& regra);

 private:
  void CriaLeiaute();
  void CriaCamposBoleto();
  void CriaContasTributos();
  void LigaCamposBanco();
  void ExecutaAcao(const QString& acao);
  bool RetornoMercadoria() const;
  db::TDataSet& Titulo() const;

  QString SQL_TipoDocUnb, SQL_FilialCitiBank, SQL_Boleto;
  QString V_ModalidadePagamento;
  bool aplicando_ = false;
  std::vector<std::unique_ptr<ui::TFieldDataLink>> vinculosTributo_;   // the bar-code edits' links
};

// Registers the window with the title payable editor (start-up of the module).
void InstalaJanelaModalidade();
// The bank register the window's "Cadastrar Bancos" buttons open (kept by bank collection, which
// registers it at start-up: payables does not link that area). semDono: the register window gets no
// owner (the slip sub-tabs' buttons of seven banks), else the application object owns it.
void RegistraCadastroBancos(std::function<void(bool semDono)> abre);
