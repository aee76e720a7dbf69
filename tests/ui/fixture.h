/*
 * Builds a data-bound form over a three-row client table and records its events, so that tests can
 * check what ran and in what order. The fixture opens the database, creates and fills the table,
 * and opens one query. The form it then creates reads that query through a single data source
 * shared by the edits, the memo and the grid, so moving or editing the current record concerns
 * them together. Handlers append their names to a string list that tests read back. The query must
 * be open before the form is created and must outlive it.
 */
#pragma once
// A small window over a query of the embedded database, in the manner of the library's windows:
// tool bar with exit, save and lookup buttons, the window's pop-up menu (Esc, Ctrl+S, Insert),
// data-aware controls on the fields of one table and a grid with its own pop-up menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBoxLayout>
#include <QHeaderView>
#include <QStringList>

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/menus.h"
#include "platform/ui/testkit.h"
#include "tests/common/test_engine.h"   // also how a QString prints in a failure

class TF_Teste : public ui::TForm {
 public:
  explicit TF_Teste(ui::TComponent* AOwner, db::TDataSet* ds) : TForm(AOwner, "F_Teste") {
    using namespace ui;
    // With the preview on, typed characters reach FormKeyPress before the focused control, and
    // that is where EnterRule is applied.
    KeyPreview = true;
    EnterRule = erMemoKeeps;
    SetCaption("Teste");
    // Created before the controls because each SetDataSource call below needs it.
    DS = Make<db::TDataSource>(ds);
    DS->Name = "DS_Teste";

    Panel_ToolBar = new TPanel(this, "Panel_ToolBar");
    B_Grava = new TSpeedButton(Panel_ToolBar, "B_Grava", "&Grava");
    B_Sair = new TSpeedButton(Panel_ToolBar, "B_Sair", "&Sair");
    B_Pesquisa = new TSpeedButton(Panel_ToolBar, "B_Pesquisa", "...");
    B_Grava->OnClick = [this](TObject* s) { B_GravaClick(s); };
    B_Sair->OnClick = [this](TObject* s) { B_SairClick(s); };
    B_Pesquisa->OnClick = [this](TObject*) { log << "pesquisa"; };

    PopupMenu3 = new TPopupMenu(this, "PopupMenu3");
    Novo1 = PopupMenu3->Add("Novo1", "&Novo", TextToShortCut("Ins"), [this](TObject*) { log << "Novo1"; });
    // Goes through the button instead of posting directly, so Ctrl+S leaves the same
    // "B_GravaClick" entry as a mouse click. Sair1 does the same with B_Sair.
    Grava1 = PopupMenu3->Add("Grava1", "&Grava", TextToShortCut("Ctrl+S"), [this](TObject*) { B_Grava->Click(); });
    PopupMenu3->AddSeparator();
    Sair1 = PopupMenu3->Add("Sair1", "&Sair", TextToShortCut("Esc"), [this](TObject*) { B_Sair->Click(); });
    SetPopupMenu(PopupMenu3);

    Panel_Dados = new TPanel(this, "Panel_Dados");
    E_Codigo = new TDBEdit(Panel_Dados, "E_Codigo");
    E_Codigo->SetDataSource(DS);
    E_Codigo->SetDataField("ID");
    E_Codigo->SetLookupButton(B_Pesquisa);
    E_Nome = new TDBEdit(Panel_Dados, "E_Nome");
    E_Nome->SetDataSource(DS);
    E_Nome->SetDataField("NOME");
    E_Nome->OnExit = [this](TObject* s) { E_NomeExit(s); };
    M_Obs = new TDBMemo(Panel_Dados, "M_Obs");
    M_Obs->SetDataSource(DS);
    M_Obs->SetDataField("OBS");
    E_Data = new TDBDateEdit(Panel_Dados, "E_Data");
    E_Data->SetDataSource(DS);
    E_Data->SetDataField("DATA");
    E_Valor = new TRxDBCalcEdit(Panel_Dados, "E_Valor");
    E_Valor->SetDataSource(DS);
    E_Valor->SetDataField("VALOR");

    Grid = new TDBGrid(this, "DBGrid1");
    Grid->SetDataSource(DS);
    Grid->Columns().Add("ID", "Código", 50);
    Grid->Columns().Add("NOME", "Nome", 120);
    auto* v = Grid->Columns().Add("VALOR", "Valor", 80);
    v->DisplayFormat = ",0.00";
    v->Alignment = taRightJustify;
    // With the rows seeded by WindowTest the non-null values are 10.5 and 1234.5, a sum of 1245.
    v->FooterKind = TColumn::skSum;
    PopupMenu2 = new TPopupMenu(this, "PopupMenu2");
    // Shares the Ins shortcut with Novo1 of the form's menu; the differing log entries show which
    // of the two menus took the key.
    Adiciona1 = PopupMenu2->Add("Adiciona1", "&Adiciona", TextToShortCut("Ins"), [this](TObject*) { log << "Adiciona1"; });
    Grid->SetPopupMenu(PopupMenu2);

    // A plain layout: the panels one under the other.
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(Panel_ToolBar);
    lay->addWidget(Panel_Dados);
    lay->addWidget(Grid);
    auto* tl = new QHBoxLayout(Panel_ToolBar);
    for (auto* b : {B_Grava, B_Sair, B_Pesquisa}) tl->addWidget(b);
    auto* dl = new QVBoxLayout(Panel_Dados);
    for (QWidget* w : std::initializer_list<QWidget*>{E_Codigo, E_Nome, M_Obs, E_Data, E_Valor}) dl->addWidget(w);
    resize(500, 400);
  }

  void FormCreate(ui::TObject*) override { log << "FormCreate"; }
  void FormShow(ui::TObject*) override {
    log << "FormShow";
    // Focus starts here, so moving on to another control runs E_NomeExit.
    E_Nome->SetFocus();
  }
  void FormActivate(ui::TObject*) override { log << "FormActivate"; }
  void FormClose(ui::TObject*, ui::TCloseAction& Action) override {
    log << "FormClose";
    // Action keeps the value it came in with unless a test sets keepOpen.
    if (keepOpen) Action = ui::caNone;
  }
  void FormKeyPress(ui::TObject*, QChar& Key) override { ApplyEnterRule(Key, EnterRule); }

  void B_GravaClick(ui::TObject*) {
    log << "B_GravaClick";
    // In browse state there is no pending edit to post, so the click is just logged.
    if (DS->DataSet()->State() != db::TDataSetState::dsBrowse) DS->DataSet()->Post();
  }
  void B_SairClick(ui::TObject*) {
    log << "B_SairClick";
    Close();
  }
  void E_NomeExit(ui::TObject*) {
    // Reads the field, not the edit's text, so the entry shows what the dataset held when the
    // handler ran. It is logged before Erro is called and is there even when abortOnExit is set.
    log << "E_NomeExit:" + DS->DataSet()->FieldByName("NOME").AsString();
    if (abortOnExit) ui::Erro("Nome inválido!");
  }

  db::TDataSource* DS;
  ui::TPanel *Panel_ToolBar, *Panel_Dados;
  ui::TSpeedButton *B_Grava, *B_Sair, *B_Pesquisa;
  ui::TPopupMenu *PopupMenu3, *PopupMenu2;
  ui::TMenuItem *Novo1, *Grava1, *Sair1, *Adiciona1;
  ui::TDBEdit *E_Codigo, *E_Nome;
  ui::TDBMemo* M_Obs;
  ui::TDBDateEdit* E_Data;
  ui::TRxDBCalcEdit* E_Valor;
  ui::TDBGrid* Grid;
  // Entries stay in the order the handlers ran; nothing here clears them, so a test interested in
  // later events must clear the list itself.
  QStringList log;
  bool keepOpen = false;
  bool abortOnExit = false;
};

// The embedded database with the table of the window (in the program built with
// KOLVA_TEST_ON_POSTGRESQL, a database of the test's own on the test server).
class WindowTest : public ui::testkit::UiTest {
 protected:
  void SetUp() override {
    database.Name = "Database1";
    database.SetDatabaseName("Data_Base");
    // The parameter has to be in place before Open; with no path given, the database's own setting
    // is left alone.
    if (!own.where().isEmpty()) database.Params.SetValues(QStringLiteral("DATABASE FILE"), own.where());
    database.Open();
    exec("CREATE TABLE KOLVA_FIN.CLIENTE (ID NUMBER(10) NOT NULL PRIMARY KEY, NOME VARCHAR2(40), "
         "OBS VARCHAR2(400), VALOR NUMBER(15,2), DATA DATE, ATIVO CHAR(1), TIPO VARCHAR2(2))");
    // The inserts name no columns, so values must follow the order of CREATE TABLE. Row 1 lacks
    // only OBS, row 2 also lacks DATA, and row 3 has just ID and NOME, which gives tests null
    // numbers and dates.
    exec("INSERT INTO KOLVA_FIN.CLIENTE VALUES (1, 'Ana', NULL, 10.5, TO_DATE('01/02/2025','DD/MM/YYYY'), 'S', 'FO')");
    exec("INSERT INTO KOLVA_FIN.CLIENTE VALUES (2, 'Bruno', NULL, 1234.5, NULL, 'N', 'CL')");
    exec("INSERT INTO KOLVA_FIN.CLIENTE VALUES (3, 'Carla', NULL, NULL, NULL, NULL, NULL)");
    q.Name = "Q_Cliente";
    // The order by ID makes Ana the first record, so nome() gives "Ana" right after SetUp.
    q.SQL.Add("SELECT ID, NOME, OBS, VALOR, DATA, ATIVO, TIPO FROM KOLVA_FIN.CLIENTE ORDER BY ID");
    q.CachedUpdates = true;
    q.Open();
  }
  // The form goes first, while the query its data source points to still exists. A test that never
  // called open() deletes a null pointer, which does nothing.
  void TearDown() override { delete form; form = nullptr; }

  void exec(const QString& sql) {
    db::TQuery e;
    e.SQL.Add(sql);
    e.ExecSQL();
  }
  TF_Teste* open() {
    // Call this once per test: the fixture keeps one pointer, and TearDown deletes just that form.
    // Callers must not delete the result.
    form = ui::Create<TF_Teste>(nullptr, &q);
    form->Show();
    return form;
  }
  QString nome() { return q.FieldByName("NOME").AsString(); }

  // Declared first so that it is destroyed last, after the query and the database object that use
  // it.
  kolvatest::OwnTestDatabase own;
  db::TDatabase database;
  db::TQuery q;
  TF_Teste* form = nullptr;
};
