#pragma once
// The collection instructions window TF_Instrucao_Titulo: one instruction kind given to many open
// titles receivable at once. The user picks the kind (and, for a kind that changes the collection
// species, the species and, for a slip species, the collecting account), searches open titles, adds
// them to a pending list with the complement and observation the kind asks for, and confirms: one row
// of KOLVA_FIN.INSTRUCAO_TITULO per pending row, and for typed titles moved to a species of another
// bank the fine and daily interest recomputed.
//
// Plain mode confirms in a transaction of its own. Return mode (devolucao true) is driven by the
// merchandise return wizard, which sets the titles query, the kind and the return's figures
// (dadosDevolucao) before the show and owns the transaction:
//
//   auto* w = new TF_Instrucao_Titulo(wizard);
//   w->devolucao = true;
//   w->dadosDevolucao = ...;
//   w->Q_Titulo->SQL.SetText(titlesOfTheOrder);        // aliases T, ends in a condition
//   w->Edit_Instrucao->SetText("7"); w->Lb_Instrucao->SetCaption(...);
//   w->ShowModal();
#include <QString>

#include "core/c_global_form.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/menus.h"

// The account chosen for a species change.
class TContaCorrente {
 public:
  // Reads the account with its agency and bank; unknown keys leave it empty.
  void carregaDados(double sequencialContaCorrente);
  void limpaDados();
  double getSequencialContaCorrente() const { return sequencialContaCorrente; }
  QString getNumeroConta() const { return numeroConta; }
  double getCodigoBanco() const { return codigoBanco; }
  QString getDescricaoConta() const { return descricaoConta; }
  QString getNomeBanco() const { return nomeBanco; }
  QString getCodigoAgencia() const { return codigoAgencia; }
  QString getNomeAgencia() const { return nomeAgencia; }

 private:
  double sequencialContaCorrente = 0, codigoBanco = 0;
  QString numeroConta, descricaoConta, nomeBanco, codigoAgencia, nomeAgencia;
};

// What the return wizard hands over for return mode.
struct TDadosDevolucaoInstrucao {
  QString composicao;             // the order's COMPOSICAO ("O": over-price discount)
  int agrupado = 0;               // 1: grouped order
  int escolha = 0;                // 0 partial, 1 integral
  int tipo = 0;                   // the kind of return
  bool classificacao = false;     // the return's classification box (kind 0)
  double total_desconto = 0, total_desconto_2 = 0, total_valor_icms_st = 0, total_geral = 0;
  double desconto_sobrepreco = 0;
  double sequencial_pedido = 0;   // the returned order
  double id_devolucao_pedido = 0; // the return
  double codigo_instrucao_integral = 0;
};

class TF_Instrucao_Titulo : public TF_Single_Form {
 public:
  explicit TF_Instrucao_Titulo(ui::TComponent* AOwner);
  ~TF_Instrucao_Titulo() override;

  bool devolucao = false;
  double valor_total = 0;
  double valor_instrucao_dev = 0;   // kept for the wizard; not used here
  double totalComplemento = 0;      // kept for the wizard; not used here
  TContaCorrente* contaCorrenteSelecionada = nullptr;
  TDadosDevolucaoInstrucao dadosDevolucao;

  // Queries.
  db::TQuery* Q_Titulo = nullptr;
  db::TQuery* Q_Instrucao = nullptr;   // the pending list (cached, never applied)
  db::TQuery* Q_Empresa = nullptr;
  db::TQuery* Q_Parametro = nullptr;
  db::TQuery* Q_Parametros_Financeiro = nullptr;   // the instruction kinds of returns (return mode)
  db::TQuery* Q_Auxiliar = nullptr;    // built by "Pesquisar e &Incluir"
  db::TDataSource* DS_Titulo = nullptr;
  db::TDataSource* DS_Instrucao = nullptr;
  db::TDataSource* DS_Empresa = nullptr;
  QString Q_Titulo_Vencimento, Q_Titulo_Emissao;   // the stored variants of the titles query
  QString Q_PastasFechadas;                        // closed folders: titles of settled load lists

  // Tool bar and instruction panel.
  ui::TSpeedButton* b_confirmar = nullptr;
  ui::TEdit* Edit_Instrucao = nullptr;
  ui::TSpeedButton* b_instrucao = nullptr;
  ui::TLabel* Lb_Instrucao = nullptr;
  ui::TEdit* Edit_Especie = nullptr;
  ui::TSpeedButton* b_especie = nullptr;
  ui::TLabel* Lb_Especie = nullptr;
  // Titles.
  ui::TDBLookupComboBox* DBLookupComboBox1 = nullptr;
  ui::TComboBox* ComboBox1 = nullptr;      // column
  ui::TComboBox* ComboBox2 = nullptr;      // operator
  ui::TEdit* Word_Search = nullptr;
  ui::TRadioButton *rbMaiusculas = nullptr, *rbMinusculas = nullptr, *rbIdentico = nullptr;
  ui::TCheckBox* CheckBox1 = nullptr;      // "Período"
  ui::TRadioButton *rbVencimento = nullptr, *rbEmissao = nullptr;
  ui::TDateEdit *DataInicial = nullptr, *DataFinal = nullptr;
  ui::TCheckBox* CheckBox2 = nullptr;      // "Todos os Títulos de Pastas Fechadas"
  ui::TCheckBox* cbEspecie = nullptr;      // "Espécie"
  ui::TEdit* edEspecie = nullptr;          // title species code
  ui::TSpeedButton* SpeedButton1 = nullptr;
  ui::TLabel* lbEspecie = nullptr;
  ui::TSpeedButton* B_Pesquisa = nullptr;
  ui::TSpeedButton* SpeedButton2 = nullptr;   // "Pesquisar e &Incluir"
  ui::TSpeedButton* b_seleciona = nullptr;
  ui::TDBGrid* DBGrid1 = nullptr;
  ui::TSpeedButton* b_adiciona = nullptr;
  ui::TSpeedButton* b_remove = nullptr;
  ui::TDBGrid* DBGrid2 = nullptr;
  ui::TLabel* Label6 = nullptr;            // the total
  // Account panel.
  ui::TPanel* pnlContaCorrente = nullptr;
  ui::TEdit* EdtEmpresaLocal = nullptr;
  ui::TSpeedButton* b_pesquisaEmpresaLocal = nullptr;
  ui::TLabel* lblDescricaoEmpresaLocal = nullptr;
  ui::TEdit* EdtContaCorrente = nullptr;
  ui::TSpeedButton* b_pesquisaContaCorrente = nullptr;
  ui::TLabel* lblDescricaoContaCorrente = nullptr;
  ui::TLabel* lblDescricaoBanco = nullptr;
  ui::TLabel* lblDescricaoAgencia = nullptr;

  void FormShow(ui::TObject* Sender) override;
  void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;
  void b_instrucaoClick(ui::TObject* Sender);
  void Edit_InstrucaoExit(ui::TObject* Sender);
  void b_especieClick(ui::TObject* Sender);
  void Edit_EspecieExit(ui::TObject* Sender);
  void B_PesquisaClick(ui::TObject* Sender);
  // Searches, gathers the found titles under key 0 (with those of earlier runs since the show), shows
  // the gathered titles that are not pending and adds the current one.
  void SpeedButton2Click(ui::TObject* Sender);
  void b_selecionaClick(ui::TObject* Sender);
  void DBGrid1TitleClick(ui::TColumn* Column);
  void b_adicionaClick(ui::TObject* Sender);
  void b_removeClick(ui::TObject* Sender);
  void b_confirmarClick(ui::TObject* Sender);
  void CheckBox1Click(ui::TObject* Sender);
  void CheckBox2Click(ui::TObject* Sender);
  void cbEspecieClick(ui::TObject* Sender);
  void SpeedButton1Click(ui::TObject* Sender);
  void edEspecieExit(ui::TObject* Sender);
  void b_pesquisaEmpresaLocalClick(ui::TObject* Sender);
  void EdtEmpresaLocalExit(ui::TObject* Sender);
  void b_pesquisaContaCorrenteClick(ui::TObject* Sender);
  void EdtContaCorrenteExit(ui::TObject* Sender);

  void Montar_SQL_Titulo();
  void Atualiza_Dados();
  void OrdenaPorColuna(const QString& coluna);
  void SelecionaEmpresaLocal(bool comPesquisa);
  bool SelecionaContaCorrente(bool comPesquisa);
  // Two decimals, half up on the third (the over-price discount of return mode).
  static double Truncar(double valor);
  // The complement written in return mode, in plain decimal form.
  QString ComplementoDevolucao() const;

 private:
  void AbreTitulos(const QString& sql);
  void AbreConsultaTitulos(db::TQuery& consulta, const QString& sql);
  QString BaseDaPesquisa() const;
  QString CondicaoDaPesquisa() const;
  QString ExclusaoPendentes() const;
  void PreenchePendente(const QString& data, const QString& complemento, const QString& observacao);
  void ConfiguraComplementoPendente();
  void InstrucaoDaDevolucao(const QString& especie);
  void EstadoBotoes();
  void LimpaConta();
  QString sql_anterior_titulo, sql_apos_pesquisa, sql_apos_pesquisa2, filtro_pesquisar_incluir;
  bool temComplemento_ = false;
  QString tipoComplemento_;
  std::vector<double> chavesDestaExecucao_;   // return mode: the instructions written by this window
};

extern TF_Instrucao_Titulo* F_Instrucao_Titulo;
