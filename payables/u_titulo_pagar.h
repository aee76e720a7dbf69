#pragma once
// The titles payable list TF_Titulo_Pagar: a searchable grid over KOLVA_FIN.TITULO_PAGAR whose
// dataset Q_TituloPagar carries the life cycle of every title payable (defaults after insert, checks
// before post and delete, the update object UpdateSQL1). The title editor F_Titulo_Pagar_Detalhe
// edits the list's current row; it is made when the list first needs it (AbreTitulo, NovoTitulo, the
// buttons and the dataset's steps that reach it), so that a list only shown and searched goes without.
//
// The contract window and the return wizard drive the list without showing it:
//
//   ui::Application().CreateForm(F_Titulo_Pagar);      // or ui::Create<TF_Titulo_Pagar>(owner)
//   F_Titulo_Pagar->AbreTitulo(chave);                  // one title, whatever its state
//   F_Titulo_Pagar->B_Altera->Click();                  // the editor opens on it (modal)
//   ... or: F_Titulo_Pagar->AbreTitulo(0); F_Titulo_Pagar->NovoTitulo(); fill; show the editor
#include <QPointer>
#include <QString>
#include <memory>

#include "core/c_entrygrid2.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/report/report.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/dialogs.h"

class TF_Titulo_Pagar_Detalhe;

class TF_Titulo_Pagar : public TF_EntryGrid2 {
 public:
  explicit TF_Titulo_Pagar(ui::TComponent* AOwner);
  ~TF_Titulo_Pagar() override;

  // Public fields set by callers and read by the editor.
  QString v_origem;                  // "O" after creation, "T" after the show handler
  bool v_CadastroContrato = false;
  double v_ValorContrato = 0;
  bool vCapitalGiro = false;
  bool titulo = false;
  int utiliza_devolucao = 0;
  bool v_atualiza_modalidade = false;   // set while the modality tab saves the portfolio value
  double v_EmpresaDevolucao = 0, v_ClienteDevolucao = 0, v_ValorDevolucao = 0;
  QString sql_titulo_pagar;          // the list query as built with the window

  // Data.
  db::TQuery* Q_Empresa = nullptr;
  db::TDataSource* DS_Empresa = nullptr;
  db::TQuery* Q_TituloPagar = nullptr;   // MainTable
  db::TDataSource* DS_TituloPagar = nullptr;
  db::TUpdateSQL* UpdateSQL1 = nullptr;
  db::TQuery* Q_BloqueiaAlteracaoTitulo = nullptr;

  // Search panel.
  ui::TPanel* Panel_Pesquisa = nullptr;
  ui::TDBLookupComboBox* Combo_Empresa = nullptr;
  ui::TComboBox* ComboBox1 = nullptr;    // field
  ui::TComboBox* ComboBox2 = nullptr;    // operator
  ui::TEdit* Word_Search = nullptr;
  ui::TRadioButton* RadioMaiuscula = nullptr;
  ui::TRadioButton* RadioMinuscula = nullptr;
  ui::TRadioButton* RadioIdentico = nullptr;
  ui::TCheckBox* CheckBox1 = nullptr;    // Abertos
  ui::TCheckBox* CheckBox2 = nullptr;    // Liquidados
  ui::TCheckBox* CheckBox3 = nullptr;    // Vencidos
  ui::TCheckBox* CheckBox4 = nullptr;    // PagFor
  ui::TSpeedButton* B_Pesquisa = nullptr;
  ui::TSpeedButton* B_Recibo = nullptr;
  ui::TDBGrid* DBGrid1 = nullptr;

  // Handlers.
  void FormCreate(ui::TObject* Sender) override;
  void FormShow(ui::TObject* Sender) override;
  void FormDestroy(ui::TObject* Sender) override;
  void FormKeyDown(ui::TObject* Sender, ui::Word& Key, ui::TShiftState Shift) override;
  void Combo_EmpresaCloseUp(ui::TObject* Sender);
  void B_PesquisaClick(ui::TObject* Sender);
  void ComboBox1Change(ui::TObject* Sender);
  void CheckBox2Click(ui::TObject* Sender);
  void CheckBox4Click(ui::TObject* Sender);
  void DBGrid1MouseUp(ui::TObject* Sender);
  void B_NovoClick(ui::TObject* Sender) override;
  void B_AlteraClick(ui::TObject* Sender) override;
  void B_ExcluiClick(ui::TObject* Sender) override;
  void Q_TituloPagarBeforeOpen(db::TDataSet& DataSet);
  void Q_TituloPagarAfterOpen(db::TDataSet& DataSet);
  void Q_TituloPagarAfterEdit(db::TDataSet& DataSet);
  void Q_TituloPagarAfterPost(db::TDataSet& DataSet);
  void Q_TituloPagarAfterInsert(db::TDataSet& DataSet);
  void Q_TituloPagarBeforePost(db::TDataSet& DataSet);
  void Q_TituloPagarBeforeDelete(db::TDataSet& DataSet);

  // The emission-date window of a new expense title.
  bool habilitarDataEmissao(db::TDataSet& DataSet);
  bool ValidaDataEmissao(db::TDataSet& DataSet);
  int DiasEmissaoTituloAvulso();
  void AtualizaTipoDesconto();
  // Writes the audit row of the change text (when auditing is on) and clears the text; its errors
  // are reported and nothing is committed while a merchandise return owns the transaction.
  void Registra_Log_Kolva(QString& texto, const QString& acao, const QString& janela);

  // Driving the list without showing it: reopens Q_TituloPagar on the stored text for one title
  // (chave > 0, every state) or for the chosen company (chave 0, the given states).
  void AbreTitulo(double chave, double empresa = 0, const QString& aberto = QStringLiteral("S"),
                  const QString& liquidado = QStringLiteral("S"), const QString& vencido = QStringLiteral("S"));
  // Inserts a new title row (the defaults run); the caller fills it and shows the editor.
  void NovoTitulo();
  // The list's title editor (also F_Titulo_Pagar_Detalhe), made on the first call; null once the
  // list is being destroyed.
  TF_Titulo_Pagar_Detalhe* Editor();

  // Printing (u_titulo_pagar_impressao.cpp): the listing of the grid's titles and the cheque request
  // of the selected ones (b_solicitacao, hidden). The request goes to SolicitacaoDestino (the printer;
  // a PDF file at SolicitacaoArquivo when so set).
  ui::TSpeedButton* b_solicitacao = nullptr;
  ui::TPrintDialog PrintDialog1;
  std::unique_ptr<rpt::TReport> ppRelatorio;
  rpt::TDeviceType SolicitacaoDestino = rpt::TDeviceType::dtPrinter;
  QString SolicitacaoArquivo;
  QString SolicitacaoImpressora;
  void B_PrintClick(ui::TObject* Sender) override;
  void ppRelatorioBeforePrint();
  void b_solicitacaoClick(ui::TObject* Sender);

 private:
  void MontaRelatorio();
  bool logotipoCarregado_ = false;
  QPointer<TF_Titulo_Pagar_Detalhe> editor_;
  bool destruindo_ = false;
  // Sets the search parameters from the controls (the company from the combo) and opens.
  void Pesquisa(bool comRetorno);
  QString SituacaoAprovacao(const QString& s) const;
};

extern TF_Titulo_Pagar* F_Titulo_Pagar;

// The statement of Q_TituloPagar, with its marked sections all off.
QString SqlTituloPagar();

// Deletes what belongs to a title payable (its modality rows, cost lines, occurrences, attachments
// and approval rows); refused with an error when the title has settlements. The delete of a row of
// Q_TituloPagar runs it just before the title's own delete, in the same transaction.
void ExcluiDependentesTitulo(const rtl::Variant& chave);
