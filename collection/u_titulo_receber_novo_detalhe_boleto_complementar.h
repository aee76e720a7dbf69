#pragma once
// The complementary slip window ("Título a Receber Detalhe - Boleto Complementar"): for a title
// settled for less than it was worth, a new title for the remaining open or updated value, with its
// own ledger account, collection species, bank, account and due date, generated on the server by
// converting the source title (the titles receivable list's current row). It shows the generated
// title, prints its slip, and undoes the conversion while the new title has no slip.
//
//   AbreJanelaBoletoComplementar(this, "C");   // "S": the substitute slip
#include <QString>

#include "core/c_global_form.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"

class TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar : public TF_Consult_Form5 {
 public:
  explicit TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar(ui::TComponent* AOwner);

  QString v_origem_processo;   // "C" complementary, "S" substitute; passed to the server

  ui::TEdit* edtTitulo = nullptr;
  ui::TEdit* edtContaContabil = nullptr;
  ui::TEdit* edtEspecieCobranca = nullptr;
  ui::TEdit* edtBanco = nullptr;
  ui::TEdit* edtContaCorrente = nullptr;
  ui::TDateEdit* edtDataVencimento = nullptr;
  ui::TRadioGroup* cxRadioGroupValor = nullptr;   // 0 "Aberto" (VA), 1 "Atualizado" (VT)
  ui::TLabel *txtCliente = nullptr, *txtValor = nullptr, *txtDescricaoContaContabil = nullptr, *txtDescricaoEspecieCobranca = nullptr,
             *txtDescricaoBanco = nullptr, *txtDescricaoContaCorrente = nullptr;
  ui::TSpeedButton* B_Gravar = nullptr;   // "&Gravar" / "&Desfazer"
  // The look-ups of the four code fields (F3 in the field presses its button).
  ui::TSpeedButton *b_conta_contabil = nullptr, *b_especie_cobranca = nullptr, *b_banco = nullptr, *b_conta_corrente = nullptr;

  db::TQuery* Q_NumeroTitulo = nullptr;
  db::TQuery* Q_LocalizaTitulo = nullptr;
  db::TQuery* Q_VerificaBoleto = nullptr;
  db::TQuery* Q_TituloReceberGerado = nullptr;
  db::TDataSource* DS_TituloReceberGerado = nullptr;
  db::TQuery* Q_ParametrosPlugBoleto = nullptr;
  db::TQuery* Q_Obs_Banco = nullptr;
  db::TQuery* Q_SolicitaPlugBoleto = nullptr;

  double mora = 0, multa = 0, NewCodBanco = 0, OldCodBanco = 0, v_sequencial_conta_corrente = 0;
  QString v_numero_titulo;

  // Reopens the web service's title rows and observation for the generated title.
  void habilitaQueriesPlugBoleto();

  void FormShow(ui::TObject* Sender) override;
  void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;
  void B_GravarClick(ui::TObject* Sender);
  void b_detalheClick(ui::TObject* Sender);
  void b_imprimeClick(ui::TObject* Sender);
  void cxRadioGroupValorClick(ui::TObject* Sender);
  void edtContaContabilExit(ui::TObject* Sender);
  void edtEspecieCobrancaExit(ui::TObject* Sender);
  void edtBancoEnter(ui::TObject* Sender);
  void edtBancoExit(ui::TObject* Sender);
  void edtContaCorrenteExit(ui::TObject* Sender);
  void b_conta_contabilClick(ui::TObject* Sender);
  void b_especie_cobrancaClick(ui::TObject* Sender);
  void b_bancoClick(ui::TObject* Sender);
  void b_conta_correnteClick(ui::TObject* Sender);

  // The next free title number after the source's: its instalment plus one, skipping every number
  // already used by the same company, client and title species.
  QString ProximoNumeroTitulo(const QString& numero, double empresa, double cliente, double especieTitulo);
  // The generated title (Q_TituloReceberGerado reopened); 0 when there is none.
  double TituloGerado();

 private:
  db::TDataSet& Origem() const;
  void MostraValor();
  // The bank's accounts by name; the chosen account's key, Null when nothing was chosen.
  rtl::Variant PesquisaConta();
  QString FSQLPlugBoleto;
};

extern TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar* F_Titulo_Receber_Novo_Detalhe_Boleto_Complementar;

// Creates the window into its global instance (caption of the substitute slip for "S"), shows it
// modally and frees it, also when it fails.
void AbreJanelaBoletoComplementar(ui::TComponent* owner, const QString& origem_processo);
