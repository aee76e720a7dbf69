#pragma once
// The settlement window TF_Recebimento_Titulo ("Liquidação de Títulos"): the user finds open titles
// receivable, chooses a settlement kind (KOLVA_FIN.TIPO_BAIXA), marks titles and presses "&Baixar".
// Per title the window computes the gross and net amounts, two additions and two discounts with
// their ledger accounts and writes a work row (WORK_RECEBIMENTO). The direct kinds ("A Vista",
// "Desconto Folha", "Cancelamento") write the receipt row (KOLVA_FIN.RECEBIMENTO_FATURA) after the
// user confirms it in the receipt row detail window.
//
// The work rows of one settlement carry a key of their own (ID_LIQUIDACAO), so two windows, also of
// two sessions of the same user, never see each other's rows. The window creates no table and
// commits nothing: what it writes belongs to the transaction of whoever holds one (the return wizard).
//
// The return wizard opens it so:
//   F_Recebimento_Titulo = ui::Create<TF_Recebimento_Titulo>(wizard);
//   F_Recebimento_Titulo->AbreDevolucao(codigoCliente, nomeCliente, integral);
//   F_Recebimento_Titulo->ShowModal();  delete F_Recebimento_Titulo;
#include <QString>
#include <map>
#include <utility>

#include "core/c_global_form.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"

// The company's receipt parameters that shape the amounts of a work row. The abatement flags
// (Rec_Desconto1_Abatimento, Rec_Desconto2_Abatimento) take nothing: the gross of a receipt is the
// title's open amount, which the database already gives net of the abatement, so the abatement is
// never a discount of the receipt too.
struct TParametrosRecebimento {
  bool acrescimo1Multa = false, acrescimo1Mora = false, acrescimo2Multa = false, acrescimo2Mora = false;
  bool desconto1DescontoAte = false, desconto2DescontoAte = false;
};

// What a title brings to its work row.
struct TTituloBaixa {
  double valorAberto = 0;      // gross: the amount less the abatement and what was received
  int diasAtraso = 0;
  double valorMulta = 0, valorMora = 0;
  double descontoPercentual = 0;   // DESCONTO, a percentage of the gross
  double dataDesconto = 0;         // 0: the title has no discount date
};

// Every amount in cents; the net is gross + additions - discounts, so that the row that is booked
// adds up and the receipt row detail window, which derives the net the same way, keeps it.
struct TValoresBaixa {
  double bruto = 0, acrescimo1 = 0, acrescimo2 = 0, desconto1 = 0, desconto2 = 0, liquido = 0;
};

// The additions count only for a title overdue; the early-payment discount (rounded to cents as the
// server rounds it) only while the base date is not after the discount date.
TValoresBaixa CalculaValoresBaixa(const TParametrosRecebimento& p, const TTituloBaixa& t, double dataBase);

class TF_Recebimento_Titulo : public TF_Single_Form {
 public:
  explicit TF_Recebimento_Titulo(ui::TComponent* AOwner);
  ~TF_Recebimento_Titulo() override;

  // Set by the opener / read by the sub-windows.
  bool devolucao = false;
  bool devolucao_integral = false;
  QString v_tipo_baixa;
  double v_total_cheques_inserido = 0;
  int permite_cancelar = 0;
  // Return mode: the titles statement of the return's originating window, set by the wizard; it
  // takes the appended "AND" lines and the parameters EMPRESA, LOCAL, DATA_BASE, codigo and MES.
  // Empty: the window's own statement (in which LOCAL 0 stands for every establishment).
  QString sql_titulos_devolucao;
  // The key of the current settlement's work rows (0 before the first settlement).
  double id_liquidacao = 0;
  // The sum of the net amounts of the last settlement's work rows (the total of a several-title kind).
  double total_liquido = 0;
  // The condition that limits a ledger account to the company or a company of which it is a branch.
  static QString CondicaoConta(double empresa);

  db::TQuery* Q_Local = nullptr;
  db::TQuery* Q_Empresa = nullptr;
  db::TQuery* Q_Titulo_Aberto = nullptr;
  db::TQuery* Q_Recebimento_Titulo = nullptr;
  db::TUpdateSQL* Upd_Recebimento_Titulo = nullptr;
  db::TQuery* Q_Movimento = nullptr;          // the bank movement of a receipt by bank
  db::TUpdateSQL* Upd_Movimento = nullptr;
  db::TDataSource* DS_Local = nullptr;
  db::TDataSource* DS_Empresa = nullptr;
  db::TDataSource* DS_Titulo_Aberto = nullptr;
  db::TDataSource* DS_Recebimento_Titulo = nullptr;
  // The cheques of a receipt by cheque (only those made after the settlement started).
  db::TQuery* Q_Cheque_Pre = nullptr;
  db::TUpdateSQL* UpdateSQL3 = nullptr;
  db::TDataSource* DS_Cheque_Pre = nullptr;
  void Q_Cheque_PreBeforeInsert(db::TDataSet& DataSet);
  void Q_Cheque_PreAfterInsert(db::TDataSet& DataSet);
  void Q_Cheque_PreBeforePost(db::TDataSet& DataSet);

  ui::TPageControl* PageControl1 = nullptr;
  ui::TTabSheet* TS_Pendentes = nullptr;    // "Títulos Pendentes"
  ui::TTabSheet* TS_Liquidados = nullptr;   // "Títulos Liquidados"
  ui::TDBLookupComboBox* DBLookupComboBox1 = nullptr;   // "&Local"
  ui::TDBLookupComboBox* DBLookupComboBox3 = nullptr;   // "&Empresa"
  ui::TDateEdit* DataBase = nullptr;                    // "Da&ta Base"
  ui::TComboBox* ComboBox1 = nullptr;                   // "&Critério"
  ui::TEdit* Edit1 = nullptr;      // key
  ui::TEdit* Edit4 = nullptr;      // title number / bank number
  ui::TEdit* Edit2 = nullptr;      // client or representative code
  ui::TLabel* Label2 = nullptr;    // its name
  ui::TSpeedButton* b_cliente = nullptr;
  ui::TEdit* Edit_Mes = nullptr;
  ui::TLabel* Label_Mes = nullptr;   // "&Mês" over Edit_Mes
  ui::TDateEdit* DataInicial = nullptr;
  ui::TDateEdit* DataFinal = nullptr;
  ui::TSpeedButton* b_pesquisa = nullptr;
  ui::TEdit* Edit3 = nullptr;      // "T&ipo Baixa"
  ui::TLabel* Label_Tipo = nullptr;
  ui::TSpeedButton* b_tipo_baixa = nullptr;
  ui::TDBGrid* DBGrid1 = nullptr;
  ui::TSpeedButton* b_detalhes = nullptr;   // "&Detalhes"
  ui::TSpeedButton* b_baixar = nullptr;     // "&Baixar"
  ui::TSpeedButton* b_imprime = nullptr;    // "Im&prime"

  // The settled tab: entries of a period (direct receipts, bank movements, cheques, conversions),
  // their titles, cancellation of an entry and removal of one title from a bank movement.
  db::TQuery* Q_Baixa = nullptr;
  db::TQuery* Q_Tipo_Baixa = nullptr;
  db::TQuery* Q_Detalhe = nullptr;          // the titles of the current entry
  db::TDataSource* DS_Baixa = nullptr;
  db::TDataSource* DS_Tipo_Baixa = nullptr;
  db::TDataSource* DS_Detalhe = nullptr;
  ui::TDateEdit* DataInicialLiq = nullptr;  // "Período"
  ui::TDateEdit* DataFinalLiq = nullptr;
  ui::TDBLookupComboBox* ComboTipoBaixa = nullptr;   // "Tipo Baixa"
  ui::TSpeedButton* b_pesquisa_liq = nullptr;
  ui::TDBGrid* DBGrid_Baixa = nullptr;      // "Movimento"
  ui::TDBGrid* DBGrid2 = nullptr;           // "Detalhes do Movimento"
  ui::TLabel* Label_ValorTotal = nullptr;   // "Valor Total"
  ui::TLabel* Label_Quantidade = nullptr;   // "Quantidade"
  ui::TSpeedButton* b_cancelar = nullptr;   // "C&ancelar"
  ui::TSpeedButton* SpeedButton2 = nullptr; // "Ca&ncelar" of the details
  ui::TSpeedButton* b_modifica_liq = nullptr;   // "&Modifica": the accounts of one receipt row
  db::TUpdateSQL* Upd_Recebimento_Titulo2 = nullptr;   // RECEBIMENTO_TITULO by movement and title
  db::TUpdateSQL* Upd_Recebimento_Titulo3 = nullptr;   // RECEBIMENTO_TITULO_CHEQUE by its key
  db::TUpdateSQL* Upd_Recebimento_Titulo4 = nullptr;   // RECEBIMENTO_FATURA by its key
  void b_modifica_liqClick(ui::TObject* Sender);
  void B_ImprimeClick(ui::TObject* Sender);
  void b_detalhesClick(ui::TObject* Sender);
  void b_clienteClick(ui::TObject* Sender);
  void b_tipo_baixaClick(ui::TObject* Sender);
  enum class TEntrada { Nenhuma, Direta, Banco, Cheque, Conversao };
  TEntrada EntradaAtual() const;
  void PageControl1Change(ui::TObject* Sender);
  void b_pesquisa_liqClick(ui::TObject* Sender);
  void Q_BaixaAfterScroll(db::TDataSet& DataSet);
  void b_cancelarClick(ui::TObject* Sender);
  void SpeedButton2Click(ui::TObject* Sender);

  void FormCreate(ui::TObject* Sender) override;
  void FormShow(ui::TObject* Sender) override;
  void ComboBox1Change(ui::TObject* Sender);
  void Edit1Exit(ui::TObject* Sender);
  void Edit4Exit(ui::TObject* Sender);
  void Edit2Exit(ui::TObject* Sender);
  void Edit3Exit(ui::TObject* Sender);
  void DataBaseEnter(ui::TObject* Sender);
  void DataBaseExit(ui::TObject* Sender);
  void b_pesquisaClick(ui::TObject* Sender);
  void b_baixarClick(ui::TObject* Sender);
  void Q_Recebimento_TituloBeforePost(db::TDataSet& DataSet);

  // What the return wizard does before showing the window.
  void AbreDevolucao(double codigoCliente, const QString& nomeCliente, bool integral);
  // Reopens the open titles (the period search is rebuilt).
  void Reativa_Sql();
  // The establishment of the settlement: the current open title's in return mode, else "&Local".
  double Estabelecimento() const;
  // The stored work-row statement restricted to this settlement's rows plus one more line.
  void AbreRecebimentos(const QString& restricao = QString());

 private:
  // The ledger accounts the work rows of one settlement name, by company and account number: read
  // once for all its titles (they name the same accounts), while contasDaBaixa is set.
  std::map<std::pair<double, QString>, rtl::Variant>* contasDaBaixa = nullptr;
  void AbreTitulos(const QString& linha, bool bindPeriodo = false);
  void BuscaTituloPor(const QString& coluna, const rtl::Variant& valor, bool somenteAbertos, const QString& mensagem);
  void CriaLiquidados();
  void CriaCheques();
  void CriaAcoes();
  void BaixaCheque();
  void BaixaConversao();
  void AbreBaixas();
  void InsereWork(const TParametrosRecebimento& p, const QStringList& contas);
  QString sql_anterior, sql_anterior_titulo, sql_anterior_cheque;
  QString clausula_in_titulo;
  rtl::TDateTime v_data_base = 0;
};

extern TF_Recebimento_Titulo* F_Recebimento_Titulo;
