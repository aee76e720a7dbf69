#pragma once
// The titles receivable list TF_Titulo_Receber_Novo: the titles of the permitted companies chosen by a
// search of switchable conditions. Its dataset Q_Titulo_Receber is the row that the title window
// (u_titulo_receber_novo_detalhe.h) edits; the defaults, checks and follow-up writes of a title run in
// the dataset's events here, inside that window's save cycle.
//
// Other windows use the list without showing it, as the door to one title:
//
//   TF_Titulo_Receber_Novo* l = CriaListaTituloReceber(this);   // not shown
//   l->AbreTitulo(empresa, chave);       // EMPRESA, CHAVE and the three states "S", then open
//   l->B_Altera->Click();                // or B_Novo (the return wizard, with CHAVE 0)
//   ui::FreeAndNil(F_Titulo_Receber_Novo);
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

#include <memory>

#include "core/c_entrygrid2.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/menus.h"

class TF_Titulo_Receber_Novo_Detalhe;
namespace rpt {
class TReport;
}

class TF_Titulo_Receber_Novo;

// What the list's actions built elsewhere hang on it: the inconsistency list opened by the button
// of a "Gerado" cell (for the list's current title).
struct TTitulosReceberListaHooks {
  std::function<void(TF_Titulo_Receber_Novo&)> AoVerInconsistencias;
};
TTitulosReceberListaHooks& TitulosReceberListaHooks();

class TF_Titulo_Receber_Novo : public TF_EntryGrid2 {
 public:
  explicit TF_Titulo_Receber_Novo(ui::TComponent* AOwner);
  ~TF_Titulo_Receber_Novo() override;

  // Public fields that other windows set or read.
  bool consulta = false;
  bool ConsultaParametrosCobranca = false;
  int plano_contas_unificado = 0;
  double id_adiantamento_fornecedor = 0;
  double telaAdiantamentoFornecedor = 0;
  bool AdiantamentoFornecedorDetalhe = false;
  bool cte = false;
  double id_cte = 0;
  bool avulsa = false;
  double vSeqNotaSaida = 0, vSeqPedido = 0;
  QString ImprimeVisualiza;
  rtl::TDateTime ImpressaoBoletoDataBase = 0;
  QString ImpressaoBoletoJustificativa;
  int ImpressaoBoletoValorDocumento = 0;
  int BoletosNovos = 0;
  // True while only the selection column is being changed: the post events skip their work.
  bool vSelecao = false;

  // Data.
  db::TQuery* Q_Titulo_Receber = nullptr;   // MainTable
  // This list's own detail window (two lists open at once each keep theirs); the shared global
  // F_Titulo_Receber_Novo_Detalhe names the one shown last. None until the list first needs it.
  TF_Titulo_Receber_Novo_Detalhe* Detalhe = nullptr;
  TF_Titulo_Receber_Novo_Detalhe& Janela();   // that window, made if need be and made the one the global names
  db::TUpdateSQL* Upd_Titulo_Receber = nullptr;
  db::TDataSource* DS_Titulo_Receber = nullptr;
  db::TQuery* Q_Empresa = nullptr;
  db::TDataSource* DS_Empresa = nullptr;

  // Search panel.
  ui::TPanel* Panel_Pesquisa = nullptr;
  ui::TDBLookupComboBox* DBLookupComboBox1 = nullptr;   // "Empresa"
  ui::TComboBox* ComboBox1 = nullptr;                   // "Campo"
  ui::TComboBox* ComboBox2 = nullptr;                   // "Operador"
  ui::TEdit* Word_Search = nullptr;                     // "Conteúdo"
  ui::TPanel* pnlPeriodo = nullptr;
  ui::TDateEdit* edtDataInicial = nullptr;
  ui::TDateEdit* edtDataFinal = nullptr;
  ui::TRadioButton* RadioMaiuscula = nullptr;
  ui::TRadioButton* RadioMinuscula = nullptr;
  ui::TRadioButton* RadioIdentico = nullptr;
  ui::TCheckBox* CheckBox1 = nullptr;                   // "Abertos"
  ui::TCheckBox* CheckBox2 = nullptr;                   // "Liquidados"
  ui::TCheckBox* CheckBox3 = nullptr;                   // "Vencidos"
  ui::TSpeedButton* B_Pesquisa = nullptr;
  ui::TCheckBox* ToggleSwitchFiltros = nullptr;         // "Opções de filtragem"
  ui::TDBGrid* grd_TituloReceber = nullptr;
  std::unique_ptr<rpt::TReport> ppRelatorio;   // "Listagem de Títulos a Receber" over Q_Titulo_Receber

  // Window events.
  void FormCreate(ui::TObject* Sender) override;
  void FormShow(ui::TObject* Sender) override;
  void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;
  void FormDestroy(ui::TObject* Sender) override;
  void FormKeyDown(ui::TObject* Sender, ui::Word& Key, ui::TShiftState Shift) override;
  void B_NovoClick(ui::TObject* Sender) override;
  void B_AlteraClick(ui::TObject* Sender) override;
  void B_ExcluiClick(ui::TObject* Sender) override;
  // The listing of the titles shown, with the state boxes, the user and the company chosen.
  void B_PrintClick(ui::TObject* Sender) override;

  // The search.
  void B_PesquisaClick(ui::TObject* Sender);
  void ComboBox1Change(ui::TObject* Sender);
  void Word_SearchExit(ui::TObject* Sender);
  void CliqueCheck(ui::TObject* Sender);
  void DBLookupComboBox1Click(ui::TObject* Sender);
  void ToggleSwitchFiltrosPropertiesChange(ui::TObject* Sender);
  // The grid's sort changed: the columns that take part, in sort order, each with "descending".
  void view_TituloReceberDataControllerSortingChanged(const std::vector<ui::TDBGrid::TSortItem>& colunas);
  void AplicaOperadorCriterio(const QString& marca);

  // Dataset events of Q_Titulo_Receber.
  void Q_Titulo_ReceberBeforeOpen(db::TDataSet& DataSet);
  void Q_Titulo_ReceberAfterOpen(db::TDataSet& DataSet);
  void Q_Titulo_ReceberAfterInsert(db::TDataSet& DataSet);
  void Q_Titulo_ReceberAfterEdit(db::TDataSet& DataSet);
  void Q_Titulo_ReceberBeforePost(db::TDataSet& DataSet);
  void Q_Titulo_ReceberAfterPost(db::TDataSet& DataSet);

  // Whether the issue date of the row may be typed (a new typed title with a day window).
  bool habilitarDataEmissao(db::TDataSet& DataSet);
  // The day window of a typed title's issue date (0: none).
  static int DiasEmissaoAvulso();

  // Bulk actions over the ticked titles (column "Gerar").
  ui::TPanel* pnlAcoes = nullptr;
  ui::TSpeedButton* b_SelecionarTodos = nullptr;
  ui::TSpeedButton* b_DesmarcarTodos = nullptr;
  ui::TSpeedButton* b_InverterSelecao = nullptr;
  ui::TSpeedButton* b_Boleto = nullptr;
  ui::TSpeedButton* b_exportar = nullptr;
  ui::TSpeedButton* b_reabertura = nullptr;   // stored hidden and disabled
  ui::TMenuItem* Exportar1 = nullptr;
  ui::TOpenDialog OpenDialog1;
  db::TQuery* Q_RelatorioTituloReceber = nullptr;
  std::unique_ptr<rpt::TReport> ppReport_Ocorrencia;   // "Título a Receber Manual"
  void MarcaTodos(int valor);
  void InverteMarcacao();
  int ContaMarcados();
  int ContaBoletosNovos();
  // Ticks or unticks the current row: the mark stays out of the cached updates.
  void Marca(int valor);
  void b_BoletoClick(ui::TObject* Sender);
  void b_exportarClick(ui::TObject* Sender);
  void b_reaberturaClick(ui::TObject* Sender);
  // The lines of the ".csv" export of the listed titles.
  QStringList LinhasExportacao();
  // The report of one title: GeraArquivo 1 stores it as the title's PDF attachment, 0 previews it.
  void GeraRelatorio(int GeraArquivo, rtl::TDateTime Data, double Chave);

  // Records a problem of a title's slip (KOLVA_FIN.TITULO_RECEB_INCONSISTENCIA), on the shared
  // connection inside whatever transaction runs; no commit of its own.
  void InsereInconsistencia(const QString& msg, double sequencial_titulo_receber);

  // Opens the list's query for one title (company 0: any permitted one), whatever its state.
  void AbreTitulo(double empresa, double chave);

  // Adds an instalment made by this list's title window to key 33 of the temporary key list, which
  // holds the instalments made while this list is open: its first one clears what the key held.
  void RegistraParcela(double chave);

  const QString& SqlAnterior() const { return sql_anterior; }
  const QString& Ordenacao() const { return OrdenacaoCxGrid; }
  QString CALCULO_FATURAMENTO;

 private:
  // This list's window, made if need be (the global names it when it is made).
  TF_Titulo_Receber_Novo_Detalhe& Feita();
  void CriaAcoes();
  void ValidaDataEmissao(db::TDataSet& d);
  void VerificaAdiantamento(db::TDataSet& d);
  void VinculaTitulosNotaSaida();
  QString sql_anterior;
  QString OrdenacaoCxGrid;
  bool fg_OrdenacaoGrid = false;
  int cxcampoGrid = 0;
  bool postandoVencimento = false;
  bool parcelasRegistradas = false;   // key 33 holds instalments of this list
};

extern TF_Titulo_Receber_Novo* F_Titulo_Receber_Novo;

// Creates the list into F_Titulo_Receber_Novo without showing it (its title window with it).
TF_Titulo_Receber_Novo* CriaListaTituloReceber(ui::TComponent* owner);

// The colours of a row: open titles past their due date (by the local date) red, other open ones
// blue, settled ones black; selected rows white on navy.
void view_TituloReceberCustomDrawCell(const rtl::Variant& dataBaixa, const rtl::Variant& vencimento, bool selecionada,
                                      ui::TColor& fundo, ui::TColor& fonte);

// The stored statement of Q_Titulo_Receber.
QString SqlTituloReceber();
// The markers of the switchable conditions, in the order the search switches them off.
const QStringList& MarcasCriterio();

// Lets the contract window add and change the titles receivable of a contract through this list.
void InstalaTitulosReceberContrato();
