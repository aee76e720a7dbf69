// Controls over the embedded database: check box and radio group values, the lookup combo, the
// grid's columns, footer, selection and colours, the page control, the read-only switches and the
// language dispatcher.
#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTest>

#include "core/u_kolva_controles.h"
#include "fixture.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/language.h"

using namespace ui;
using ui::testkit::Press;

TEST_F(WindowTest, CheckBoxAndRadioGroupWriteTheirValues) {
  open();
  auto* c = new TDBCheckBox(form->Panel_Dados, "C_Ativo", "Ativo");
  c->ValueChecked = "S";
  c->ValueUnchecked = "N";
  c->SetDataSource(form->DS);
  c->SetDataField("ATIVO");
  auto* r = new TDBRadioGroup(form->Panel_Dados, "R_Tipo", "Tipo");
  r->SetItems({"Fornecedor", "Cliente"});
  r->Values = {"FO", "CL"};
  r->SetDataSource(form->DS);
  r->SetDataField("TIPO");
  c->show();
  r->show();
  EXPECT_TRUE(c->Checked());
  EXPECT_EQ(r->ItemIndex(), 0);

  QTest::mouseClick(c, Qt::LeftButton);
  EXPECT_EQ(q.State(), db::TDataSetState::dsEdit);
  EXPECT_EQ(q.FieldByName("ATIVO").AsString(), "N");
  r->Button(1)->click();
  EXPECT_EQ(q.FieldByName("TIPO").AsString(), "CL");
  // A disabled item cannot be chosen; a read-only group keeps its choice.
  r->SetItemEnabled(0, false);
  EXPECT_FALSE(r->Button(0)->isEnabled());
  r->SetReadOnly(true);
  r->Button(0)->click();
  EXPECT_EQ(r->ItemIndex(), 1);
  q.Post();
  q.Next();
  EXPECT_FALSE(c->Checked());
  EXPECT_EQ(r->ItemIndex(), 1);
  q.Next();                                           // Null: nothing chosen
  EXPECT_FALSE(c->Checked());
  EXPECT_EQ(r->ItemIndex(), -1);
}

TEST_F(WindowTest, LookupComboWritesTheKeyOfTheChosenRow) {
  exec("CREATE TABLE KOLVA_FIN.TIPO (TIPO VARCHAR2(2), DESCRICAO VARCHAR2(30))");
  exec("INSERT INTO KOLVA_FIN.TIPO VALUES ('FO', 'Fornecedor')");
  exec("INSERT INTO KOLVA_FIN.TIPO VALUES ('CL', 'Cliente')");
  db::TQuery tipos;
  tipos.SQL.Add("SELECT TIPO, DESCRICAO FROM KOLVA_FIN.TIPO ORDER BY DESCRICAO");
  tipos.Open();
  open();
  auto* ds = form->Make<db::TDataSource>(&tipos);
  auto* l = new TDBLookupComboBox(form->Panel_Dados, "L_Tipo");
  l->KeyField = "TIPO";
  l->ListField = "DESCRICAO";
  l->SetListSource(ds);
  l->SetDataSource(form->DS);
  l->SetDataField("TIPO");
  EXPECT_EQ(l->Items(), QStringList({"Cliente", "Fornecedor"}));
  EXPECT_EQ(l->Text(), "Fornecedor");
  l->show();
  l->setFocus();
  Press(form, Qt::Key_Up);                            // Cliente
  EXPECT_EQ(q.FieldByName("TIPO").AsString(), "CL");
  EXPECT_EQ(tipos.RecNo(), 1);                        // the list's own position is kept
  delete form;                                        // the data source dies after the control
  form = nullptr;
}

TEST_F(WindowTest, GridShowsFormattedColumnsFooterSelectionAndRowColours) {
  open();
  TDBGrid* g = form->Grid;
  ASSERT_EQ(g->RowCount(), 3);
  EXPECT_EQ(g->CellText(1, 2), "1.234,50");
  EXPECT_EQ(g->CellText(2, 2), "");
  g->SetShowFooter(true);
  EXPECT_DOUBLE_EQ(g->FooterValue(2), 1245.0);
  EXPECT_EQ(g->FooterText(2), "1.245,00");

  // Moving in the grid moves the dataset; a field change shows in the grid and the footer.
  g->setCurrentIndex(g->model()->index(1, 1));
  EXPECT_EQ(q.RecNo(), 2);
  q.Edit();
  q.FieldByName("VALOR").SetAsFloat(100);
  EXPECT_EQ(g->CellText(1, 2), "100,00");
  q.Post();
  EXPECT_EQ(g->FooterText(2), "110,50");

  // Multi-select keeps bookmarks.
  g->Options.dgMultiSelect = true;
  g->SetCurrentRowSelected(true);
  q.First();
  g->SetCurrentRowSelected(true);
  ASSERT_EQ(g->SelectedCount(), 2);
  q.GotoBookmark(g->SelectedRows()[0]);
  EXPECT_EQ(q.FieldByName("ID").AsInteger(), 2);
  g->InvertSelection();
  EXPECT_EQ(g->SelectedCount(), 1);

  // Per-row colours, title click, hidden column.
  g->OnGetRowColor = [](const TGridRow& row, TColor& bg, TColor& font) {
    if (row.Value("VALOR").isNull()) font = clRed;
  };
  EXPECT_EQ(g->RowFont(2), clRed);
  EXPECT_EQ(g->RowFont(0), clDefault);
  QString clicked;
  g->OnTitleClick = [&](TColumn* c) { clicked = c->FieldName; };
  emit g->horizontalHeader()->sectionClicked(1);
  EXPECT_EQ(clicked, "NOME");
  g->Columns()[0]->Visible = false;
  g->Columns().Changed();
  EXPECT_EQ(g->VisibleColumnCount(), 2);
  EXPECT_EQ(g->CellText(0, 0), "Ana");
}

// A grid sizes each column for its whole title and its widest value (in the column's format), however
// long its field may be declared; an empty grid falls back on the field's display width (the whole
// text of a VARCHAR2(40), the widest NUMBER(15,2) in its money format). Numbers are right-aligned and
// a NUMBER(15,2) read from the database reads as money without being told.
TEST_F(WindowTest, GridColumnsAreSizedByTitleAndWidestValueAndAlignedByTheirFields) {
  open();
  auto* g = new TDBGrid(form, "G_Campos");
  g->SetBounds(0, 0, 900, 200);
  g->show();
  g->SetDataSource(form->DS);
  g->Columns().Add("NOME", "Nome do cliente");
  g->Columns().Add("ID");
  g->Columns().Add("VALOR");
  g->Columns().Add("NOME", "Fim");
  const QFontMetrics fm = g->fontMetrics();
  auto cabe = [&](int coluna, const QString& texto) { return g->columnWidth(coluna) >= fm.horizontalAdvance(texto); };
  EXPECT_TRUE(cabe(0, "Nome do cliente")) << g->columnWidth(0);
  EXPECT_LT(g->columnWidth(0), fm.horizontalAdvance(QString(40, QLatin1Char('0'))));   // by the values, not the declared size
  EXPECT_TRUE(cabe(2, "1.234,50")) << g->columnWidth(2);
  EXPECT_LT(g->columnWidth(2), fm.horizontalAdvance("9.999.999.999.999,99"));
  // The last column takes what is left of the grid.
  const int usadas = g->columnWidth(0) + g->columnWidth(1) + g->columnWidth(2) + g->columnWidth(3);
  EXPECT_GE(usadas + g->verticalHeader()->width() + 2 * g->frameWidth() + 2, g->viewport()->width()) << usadas;
  auto alinhamento = [&](int coluna) {
    return g->model()->data(g->model()->index(0, coluna), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask;
  };
  EXPECT_EQ(alinhamento(0), Qt::AlignLeft);
  EXPECT_EQ(alinhamento(1), Qt::AlignRight);
  EXPECT_EQ(alinhamento(2), Qt::AlignRight);
  EXPECT_EQ(g->CellText(1, 2), "1.234,50");
  EXPECT_EQ(g->CellText(0, 2), "10,50");

  // A grid without columns (the lookups) sizes its own columns the same way.
  auto* todos = new TDBGrid(form, "G_Todos");
  todos->SetBounds(0, 0, 900, 200);
  todos->SetDataSource(form->DS);
  ASSERT_EQ(todos->VisibleColumn(1)->FieldName, "NOME");
  EXPECT_EQ(todos->columnWidth(3), g->columnWidth(2));
  EXPECT_EQ(todos->VisibleColumn(3)->ShownAlignment(), taRightJustify);

  // An empty grid sizes by the fields: the whole VARCHAR2(40), the widest money value.
  q.Close();
  q.SQL.SetText("SELECT ID, NOME, OBS, VALOR, DATA, ATIVO, TIPO FROM KOLVA_FIN.CLIENTE WHERE 1 = 0");
  q.Open();
  EXPECT_TRUE(cabe(0, QString(40, QLatin1Char('0')))) << g->columnWidth(0);
  EXPECT_TRUE(cabe(2, "9.999.999.999.999,99")) << g->columnWidth(2);
  // Within the grid's width: the text column never gets wider than the grid.
  g->SetBounds(0, 0, 150, 200);
  EXPECT_LE(g->columnWidth(0), 150);

  // An explicit width is the least a column takes (a title or value needing more widens it); an
  // explicit alignment wins over the field's.
  g->Columns()[0]->Width = 50;
  g->Columns()[1]->Width = 200;
  g->Columns()[2]->Alignment = taLeftJustify;
  g->Columns()[1]->Alignment = taCenter;
  g->Columns().Changed();
  EXPECT_TRUE(cabe(0, "Nome do cliente")) << g->columnWidth(0);
  EXPECT_EQ(g->columnWidth(1), 200);
  EXPECT_EQ(g->VisibleColumn(1)->ShownAlignment(), taCenter);
  EXPECT_EQ(g->VisibleColumn(2)->ShownAlignment(), taLeftJustify);
}

TEST_F(WindowTest, GridCheckColumnAndReadOnly) {
  open();
  TDBGrid* g = form->Grid;
  auto* c = g->Columns().Add("ATIVO", "Ativo", 30);
  c->CheckBox = true;
  c->CheckedValue = "S";
  c->UncheckedValue = "N";
  const QModelIndex idx = g->model()->index(0, 3);
  EXPECT_EQ(g->model()->data(idx, Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_TRUE(g->model()->setData(idx, Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_EQ(q.FieldByName("ATIVO").AsString(), "N");
  q.Post();
  g->SetReadOnly(true);
  EXPECT_FALSE(g->model()->flags(idx) & Qt::ItemIsUserCheckable);
  EXPECT_FALSE(g->model()->setData(idx, Qt::Checked, Qt::CheckStateRole));
}

TEST_F(WindowTest, PageControlHidesTabsAndReportsChanges) {
  open();
  auto* pc = new TPageControl(form, "PageControl1");
  auto* t1 = new TTabSheet(pc, "Tab_Dados", "Dados");
  auto* t2 = new TTabSheet(pc, "Tab_Historico", "Histórico");
  auto* t3 = new TTabSheet(pc, "Tab_Boletos", "Boletos");
  int changes = 0;
  pc->OnChange = [&](TObject*) { ++changes; };
  EXPECT_EQ(pc->ActivePage(), t1);
  t2->SetTabVisible(false);
  EXPECT_EQ(pc->count(), 2);
  pc->SetActivePage(t2);                              // a hidden tab is not activated
  EXPECT_EQ(pc->ActivePage(), t1);
  pc->setCurrentIndex(1);                             // the user picks the third page
  EXPECT_EQ(pc->ActivePage(), t3);
  EXPECT_EQ(pc->ActivePageIndex(), 2);
  bool allow = false;
  pc->OnChanging = [&](TObject*, bool& a) { a = allow; };
  pc->setCurrentIndex(0);
  EXPECT_EQ(pc->ActivePage(), t3);
  EXPECT_EQ(changes, 1);
  t2->SetTabVisible(true);
  EXPECT_EQ(pc->count(), 3);
  EXPECT_EQ(pc->ActivePage(), t3);
}

// ---------------------------------------------------------------------------------------------
// The read-only switches.
namespace {
struct SwitchWindow {
  explicit SwitchWindow(db::TDataSource* ds) {
    f = Create<TForm>(nullptr, "F_Switch");
    p = new TPanel(f, "Panel1");
    edit = new TEdit(p, "Edit1");
    dbedit = new TDBEdit(p, "DBEdit1");
    memo = new TMemo(p, "Memo1");
    dbmemo = new TDBMemo(p, "DBMemo1");
    date = new TDBDateEdit(p, "DBDateEdit1");
    cxmemo = new TcxDBMemo(p, "cxDBMemo1");
    combo = new TDBComboBox(p, "DBComboBox1");
    btn = new TSpeedButton(p, "SpeedButton1");
    radio = new TRadioGroup(p, "RadioGroup1");
    cxradio = new TcxDBRadioGroup(p, "cxDBRadioGroup1");
    grid = new TDBGrid(p, "DBGrid1");
    cxgrid = new TcxGrid(p, "cxGrid1");
    label = new TLabel(p, "Label1");
    single = new TPanel(f, "Panel2");                 // a container with one control
    inner = new TDBEdit(single, "DBEdit2");
    (void)ds;
  }
  ~SwitchWindow() { delete f; }
  TForm* f;
  TPanel *p, *single;
  TEdit* edit;
  TDBEdit *dbedit, *inner;
  TMemo* memo;
  TDBMemo* dbmemo;
  TDBDateEdit* date;
  TcxDBMemo* cxmemo;
  TDBComboBox* combo;
  TSpeedButton* btn;
  TRadioGroup* radio;
  TcxDBRadioGroup* cxradio;
  TDBGrid* grid;
  TcxGrid* cxgrid;
  TLabel* label;
};
}  // namespace

// What each switch does to each kind of control, and that switching back gives every one its state.
// A state the switch leaves alone is checked as it stands.
namespace {
enum Esperado { Igual, Sim, Nao };
struct CasoSwitch {
  TControl* c;
  Esperado readOnly, enabled, tabStop;
};
void ConfereSwitch(const std::vector<CasoSwitch>& casos, const std::function<void(bool)>& liga) {
  auto confere = [](const char* o, Esperado e, bool valor) {
    if (e != Igual) {
      EXPECT_EQ(valor, e == Sim) << o;
    }
  };
  liga(false);
  for (const CasoSwitch& k : casos) {
    SCOPED_TRACE(k.c->Name().toStdString());
    confere("ReadOnly", k.readOnly, k.c->ReadOnly());
    confere("Enabled", k.enabled, k.c->Enabled());
    confere("TabStop", k.tabStop, k.c->TabStop());
  }
  liga(true);
  for (const CasoSwitch& k : casos) {
    SCOPED_TRACE(k.c->Name().toStdString());
    if (k.readOnly == Sim) {
      EXPECT_FALSE(k.c->ReadOnly());
    }
    EXPECT_TRUE(k.c->Enabled());
    if (k.tabStop == Nao) {
      EXPECT_TRUE(k.c->TabStop());
    }
  }
}
}  // namespace

TEST_F(WindowTest, HabilitaControlesReadOnlyForEditBoxesDisabledForTheRest) {
  SwitchWindow w(nullptr);
  ConfereSwitch(
      {
          {w.edit, Sim, Sim, Igual},
          {w.dbedit, Sim, Sim, Igual},
          {w.inner, Sim, Sim, Igual},      // recursive into every container
          {w.memo, Igual, Nao, Igual},     // other edit controls: disabled
          {w.date, Igual, Nao, Igual},
          {w.btn, Igual, Nao, Igual},
          {w.radio, Igual, Nao, Igual},
          {w.cxradio, Igual, Nao, Igual},
          {w.cxgrid, Igual, Nao, Igual},
          {w.grid, Igual, Sim, Igual},     // the classic grid is not in the list
          {w.combo, Igual, Sim, Igual},
          {w.cxmemo, Igual, Sim, Igual},
          {w.p, Igual, Sim, Igual},
      },
      [&](bool on) { HabilitaControles(w.f, on); });
}

TEST_F(WindowTest, HabilitaEdicaoUsesTheEditStateAndTreatsASingleChildContainerAsAControl) {
  SwitchWindow w(nullptr);
  ConfereSwitch(
      {
          {w.dbedit, Sim, Sim, Nao},
          {w.memo, Sim, Igual, Sim},       // memos keep their tab stop
          {w.date, Sim, Igual, Igual},     // an edit control by class family
          {w.combo, Sim, Igual, Igual},
          {w.cxradio, Sim, Sim, Igual},
          {w.btn, Igual, Nao, Igual},
          {w.radio, Igual, Nao, Igual},
          {w.inner, Nao, Igual, Igual},    // Panel2 holds one control: not walked
          {w.single, Igual, Sim, Igual},
      },
      [&](bool on) {
        HabilitaEdicao(w.f, on);
        // Read-only edit boxes take the menu colour, editable ones white.
        EXPECT_EQ(w.dbedit->Color(), on ? clWhite : clMenu);
      });
}

TEST_F(WindowTest, HabilitaControleActsOnExactClassesOnly) {
  SwitchWindow w(nullptr);
  auto* num = new TNumEdit(w.p, "NumEdit1");          // not in the list
  struct Case {
    TControl* c;
    bool acts;
    bool keepsTabStop;
  };
  for (Case c : {Case{w.edit, true, false}, Case{w.dbedit, true, false}, Case{w.memo, true, true},
                 Case{w.dbmemo, true, true}, Case{w.date, true, false}, Case{w.combo, true, false},
                 Case{w.cxmemo, true, true}, Case{num, false, true}}) {
    SCOPED_TRACE(c.c->Name().toStdString());
    HabilitaControle(c.c, false);
    EXPECT_EQ(c.c->ReadOnly(), c.acts);
    EXPECT_EQ(c.c->TabStop(), c.keepsTabStop || !c.acts);
    EXPECT_EQ(c.c->Color(), c.acts ? clMenu : clDefault);
    HabilitaControleFlag(c.c, 0x80);                  // only the low seven bits count: false
    EXPECT_EQ(c.c->ReadOnly(), c.acts);
    HabilitaControleFlag(c.c, 0x81);
    EXPECT_FALSE(c.c->ReadOnly());
    EXPECT_EQ(c.c->Color(), c.acts ? clWhite : clDefault);
  }
  w.cxmemo->SetTabStop(false);
  HabilitaControle(w.cxmemo, true);
  EXPECT_FALSE(w.cxmemo->TabStop());                  // the grid-pack memo's tab stop is left alone
  w.edit->SetEnabled(false);
  HabilitaControle(w.edit, true);
  EXPECT_TRUE(w.edit->Enabled());
}

TEST_F(WindowTest, ReadOnlyFieldRefusesTyping) {
  open();
  HabilitaControle(form->E_Nome, false);
  form->E_Nome->SetFocus();
  ui::testkit::Type(form, "abc");
  EXPECT_EQ(form->E_Nome->Text(), "Ana");
  EXPECT_EQ(q.State(), db::TDataSetState::dsBrowse);
}

// A memo takes no more than its column holds, a line break counting two as it is stored: typing
// stops at the limit, and a paste that does not fit is refused whole, with the field and its room.
TEST_F(WindowTest, MemoTakesNoMoreThanItsColumnHolds) {
  open();
  EXPECT_EQ(form->M_Obs->Limit(), 400);
  form->M_Obs->SetFocus();
  ui::testkit::Type(form, "x");   // into editing by typing, as the clerk does
  q.FieldByName("OBS").SetAsString(QString(396, QLatin1Char('a')));
  form->M_Obs->moveCursor(QTextCursor::End);
  ui::testkit::Press(form, Qt::Key_Return);
  ui::testkit::Type(form, "bcd");
  EXPECT_EQ(form->M_Obs->Text(), QString(396, QLatin1Char('a')) + "\r\nbc");
  QGuiApplication::clipboard()->setText("colado");
  ui.AnswerBox(ui::mrOk, "O texto colado tem 6 caracteres e não cabe: o campo OBS aceita no máximo 400 caracteres (restam 0).");
  ui::testkit::Press(form, Qt::Key_V, Qt::ControlModifier);
  ui::testkit::Press(form, Qt::Key_Backspace);
  ui::testkit::Press(form, Qt::Key_Backspace);
  QGuiApplication::clipboard()->setText("zz");   // what fits goes in
  ui::testkit::Press(form, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(form->M_Obs->Text(), QString(396, QLatin1Char('a')) + "\r\nzz");
  form->B_Grava->Click();
  EXPECT_EQ(q.FieldByName("OBS").AsString().size(), 400);
  form->M_Obs->SetMaxLength(3);   // a limit of its own comes first
  EXPECT_EQ(form->M_Obs->Limit(), 3);
}

// ---------------------------------------------------------------------------------------------
TEST_F(WindowTest, LanguageSwitchRetextsLinkedWindowsAndMessageBoxes) {
  TsiLangDispatcher dispatcher;
  open();
  auto* lang = new TsiLang(form, "siLang_F_Teste");
  lang->SetCaption("B_Sair", LangSpanish, "&Salir");
  lang->SetCaption("B_Sair", LangEnglish, "E&xit");
  lang->SetCaption("Novo1", LangEnglish, "&New");
  lang->SetHint("B_Sair", LangEnglish, "Close the window");
  lang->SetString("IDS_0", {"Deseja excluir registro?", "Desea borrar el registro?", "Do you delete record?"});
  lang->SetDispatcher(&dispatcher);
  EXPECT_EQ(form->B_Sair->Caption(), "&Sair");

  dispatcher.SetActiveLanguage(LangEnglish);
  EXPECT_EQ(form->B_Sair->Caption(), "E&xit");
  EXPECT_EQ(form->B_Sair->Hint(), "Close the window");
  EXPECT_EQ(form->Novo1->Caption(), "&New");
  EXPECT_EQ(lang->GetText("IDS_0"), "Do you delete record?");
  ui.AnswerBox(mrYes, "Do you delete record?");
  MessageDlg(lang->GetText("IDS_0"), mtConfirmation, mbYesNo);
  EXPECT_EQ(ui.boxes.back().ButtonCaptions, QStringList({"&Yes", "&No"}));

  dispatcher.SetActiveLanguage(LangSpanish);
  EXPECT_EQ(form->B_Sair->Caption(), "&Salir");
  EXPECT_EQ(form->Novo1->Caption(), "&Novo");         // no Spanish text: the design caption
  dispatcher.SetActiveLanguage(7);                     // outside the languages: ignored
  EXPECT_EQ(dispatcher.ActiveLanguage(), LangSpanish);
  dispatcher.SetActiveLanguage(LangPortuguese);
  EXPECT_EQ(form->B_Sair->Caption(), "&Sair");
  EXPECT_EQ(form->B_Sair->Hint(), "");
  EXPECT_EQ(lang->GetText("IDS_0"), "Deseja excluir registro?");
  EXPECT_EQ(lang->GetText("IDS_9"), "IDS_9");
}

TEST(ShortCuts, TextsOfTheLibrary) {
  struct Case {
    const char* text;
    int key;
    Qt::KeyboardModifiers mods;
  };
  for (Case c : {Case{"Ins", Qt::Key_Insert, {}}, Case{"Ctrl+S", Qt::Key_S, Qt::ControlModifier},
                 Case{"Esc", Qt::Key_Escape, {}}, Case{"Ctrl+F4", Qt::Key_F4, Qt::ControlModifier},
                 Case{"Alt+F4", Qt::Key_F4, Qt::AltModifier}, Case{"Ctrl+Ins", Qt::Key_Insert, Qt::ControlModifier},
                 Case{"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier},
                 Case{"Alt+Enter", Qt::Key_Return, Qt::AltModifier}, Case{"Enter", Qt::Key_Return, {}},
                 Case{"Ctrl+Del", Qt::Key_Delete, Qt::ControlModifier}, Case{"Ctrl+F", Qt::Key_F, Qt::ControlModifier},
                 Case{"Ctrl+P", Qt::Key_P, Qt::ControlModifier}, Case{"Ctrl+G", Qt::Key_G, Qt::ControlModifier},
                 Case{"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier}, Case{"F3", Qt::Key_F3, {}}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextToShortCut(c.text), c.key | static_cast<int>(c.mods));
    EXPECT_EQ(TextToShortCut(ShortCutToText(TextToShortCut(c.text))), TextToShortCut(c.text));
  }
  EXPECT_EQ(TextToShortCut("Hyper+X"), 0);
  EXPECT_EQ(ShortCut(Qt::Key_Enter, {}), TextToShortCut("Enter"));
}

TEST(Align, PanelsTakeTheirSidesInCreationOrder) {
  TForm* f = Create<TForm>(nullptr, "F_Align");
  f->resize(400, 300);
  auto* top = new TPanel(f, "Panel_ToolBar");
  top->SetHeight(40);
  auto* bottom = new TPanel(f, "Panel_Rodape");
  bottom->SetHeight(20);
  auto* client = new TPanel(f, "Panel_Dados");
  auto* left = new TPanel(f, "Panel_Esquerda");
  left->SetWidth(50);
  client->Align = alClient;    // set as a field: arranged when the window shows
  top->Align = alTop;
  bottom->SetAlign(alBottom);
  left->SetAlign(alLeft);
  f->Show();
  EXPECT_EQ(top->Widget()->geometry(), QRect(0, 0, 400, 40));
  EXPECT_EQ(bottom->Widget()->geometry(), QRect(0, 280, 400, 20));
  EXPECT_EQ(left->Widget()->geometry(), QRect(0, 40, 50, 240));
  EXPECT_EQ(client->Widget()->geometry(), QRect(50, 40, 350, 240));
  f->resize(500, 300);
  f->Realign();
  EXPECT_EQ(client->Width(), 450);
  delete f;
}

// A data source that goes away before its controls leaves them unbound instead of dangling.
TEST(DataLinks, ControlsForgetADataSourceThatIsDestroyed) {
  ui::Application();
  QWidget parent;
  auto* edit = new ui::TDBEdit(&parent, "E_Nome");
  auto* grid = new ui::TDBGrid(&parent, "DBGrid1");
  {
    db::TDataSource ds;
    edit->SetDataSource(&ds);
    grid->SetDataSource(&ds);
    EXPECT_EQ(edit->DataSource(), &ds);
    EXPECT_EQ(grid->DataSource(), &ds);
  }
  EXPECT_EQ(edit->DataSource(), nullptr);
  EXPECT_EQ(grid->DataSource(), nullptr);
}

namespace {
void ClickTitle(TDBGrid* g, int section, Qt::KeyboardModifiers mods = {}) {
  QHeaderView* h = g->horizontalHeader();
  const QPoint at(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
  QTest::mouseClick(h->viewport(), Qt::LeftButton, mods, at);
}
QStringList Names(TDBGrid* g) {
  QStringList s;
  for (int r = 0; r < g->RowCount(); ++r) s << g->CellText(r, 1);
  return s;
}
}  // namespace

// Title clicks build the sort (a second click turns the direction, Ctrl adds a column) and report it;
// in grid mode the rows keep the dataset's order, out of it the grid sorts and filters its own copy.
TEST_F(WindowTest, GridSortsByTitlesAndOutOfGridModeSortsAndFiltersItsOwnRows) {
  open();
  form->Show();
  TDBGrid* g = form->Grid;
  g->Options.dgSortByTitle = true;
  g->Columns()[0]->Sortable = false;
  std::vector<std::vector<std::pair<QString, bool>>> events;
  g->OnSortingChanged = [&](const std::vector<TDBGrid::TSortItem>& s) {
    std::vector<std::pair<QString, bool>> e;
    for (const auto& i : s) e.emplace_back(i.Column->FieldName, i.Descending);
    events.push_back(e);
  };
  using E = std::vector<std::pair<QString, bool>>;
  ClickTitle(g, 0);                       // not sortable
  ClickTitle(g, 2);
  ClickTitle(g, 2);
  ClickTitle(g, 1, Qt::ControlModifier);
  ClickTitle(g, 1, Qt::ControlModifier);
  ClickTitle(g, 1);
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0], (E{{"VALOR", false}}));
  EXPECT_EQ(events[1], (E{{"VALOR", true}}));
  EXPECT_EQ(events[2], (E{{"VALOR", true}, {"NOME", false}}));
  EXPECT_EQ(events[3], (E{{"VALOR", true}, {"NOME", true}}));
  EXPECT_EQ(events[4], (E{{"NOME", false}}));
  // Grid mode: the dataset's order whatever the sort.
  g->SetSorting({{g->Columns()[2], true}});
  EXPECT_EQ(Names(g), (QStringList{"Ana", "Bruno", "Carla"}));
  // Own rows: by value descending, the empty value last; the dataset follows the chosen row.
  g->SetGridMode(false);
  EXPECT_EQ(Names(g), (QStringList{"Bruno", "Ana", "Carla"}));
  g->setCurrentIndex(g->model()->index(0, 1));
  EXPECT_EQ(q.FieldByName("NOME").AsString(), "Bruno");
  g->SetColumnFilter(g->Columns()[1], {"Ana", "Carla"});
  EXPECT_EQ(Names(g), (QStringList{"Ana", "Carla"}));
  q.Close();
  q.Open();                               // a re-read keeps sort and filter
  EXPECT_EQ(Names(g), (QStringList{"Ana", "Carla"}));
  g->ClearFilters();
  g->ClearSorting();
  EXPECT_EQ(Names(g), (QStringList{"Ana", "Bruno", "Carla"}));
  EXPECT_EQ(events.size(), 6u);           // clearing is silent
  g->SetGridMode(true);
  g->SetColumnFilter(g->Columns()[1], {"Ana"});
  EXPECT_EQ(g->RowCount(), 3);            // grid mode does not filter
}

// The grid reads the dataset's rows where they are: what it shows follows every change of them (a
// record being inserted in the middle and typed into, a cancel, a delete, a filter, changes made while
// the controls were disabled), and a dataset that goes away leaves it with no rows to read.
TEST_F(WindowTest, GridRowsFollowTheDataSetsChanges) {
  open();
  TDBGrid* g = form->Grid;
  q.SetRecNo(2);
  q.Insert();
  EXPECT_EQ(Names(g), (QStringList{"Ana", "", "Bruno", "Carla"}));
  q.FieldByName("NOME").SetAsString("Beto");
  EXPECT_EQ(Names(g), (QStringList{"Ana", "Beto", "Bruno", "Carla"}));
  EXPECT_EQ(g->currentIndex().row(), 1);
  q.Cancel();
  EXPECT_EQ(Names(g), (QStringList{"Ana", "Bruno", "Carla"}));
  q.Delete();                               // Bruno
  EXPECT_EQ(Names(g), (QStringList{"Ana", "Carla"}));
  EXPECT_EQ(g->CellText(1, 2), "");
  q.OnFilterRecord = [](db::TDataSet& d) { return d.FieldByName("NOME").AsString() != "Ana"; };
  q.SetFiltered(true);
  EXPECT_EQ(Names(g), (QStringList{"Carla"}));
  q.SetFiltered(false);
  q.DisableControls();
  q.First();
  q.Edit();
  q.FieldByName("NOME").SetAsString("Ana Maria");
  q.Post();
  q.Last();
  q.Delete();
  q.EnableControls();
  EXPECT_EQ(Names(g), (QStringList{"Ana Maria"}));
  g->SetShowFooter(true);
  EXPECT_EQ(g->FooterText(2), "10,50");

  auto* outra = new db::TQuery;
  outra->SQL.Add("SELECT ID, NOME FROM KOLVA_FIN.CLIENTE ORDER BY ID");
  outra->Open();
  form->DS->SetDataSet(outra);
  EXPECT_EQ(g->RowCount(), 3);
  g->grab();
  delete outra;
  EXPECT_EQ(g->RowCount(), 0);
  EXPECT_EQ(g->CellText(0, 1), "");
  EXPECT_TRUE(g->RowValue(0, "NOME").isNull());
  g->grab();
}

// Every value of a long list fits its column, also past its first thousand rows: a number or date is
// measured on every row as soon as the rows are read (the grid is as wide as one holding only the
// widest row), a text on a later row when it is painted.
TEST_F(WindowTest, GridColumnsFitEveryValueOfALongList) {
  exec("DELETE FROM KOLVA_FIN.CLIENTE");
  database.StartTransaction();
  {
    db::TQuery i;
    i.SQL.Add("INSERT INTO KOLVA_FIN.CLIENTE (ID, NOME, VALOR, DATA) VALUES (:ID, :NOME, :VALOR, :DATA)");
    for (int n = 1; n <= 2400; ++n) {
      i.ParamByName("ID").SetAsInteger(n);
      i.ParamByName("NOME").SetAsString(n == 2300 ? QStringLiteral("Maria Aparecida dos Santos") : QStringLiteral("Ana %1").arg(n % 10));
      i.ParamByName("VALOR").SetAsFloat(n == 2200 ? -7654321.99 : n == 2100 ? 0.004 : n % 7 * 1.25);
      i.ParamByName("DATA").SetAsDateTime(rtl::EncodeDate(2025, 5, 1 + n % 9));
      i.ExecSQL();
    }
    // the widest whole number and the widest date (a long month name, two-digit day) come last
    i.SQL.SetText("INSERT INTO KOLVA_FIN.CLIENTE (ID, VALOR, DATA) VALUES (1234567, 0, TO_DATE('23/09/2025','DD/MM/YYYY'))");
    i.ExecSQL();
  }
  database.Commit();
  q.Close();
  q.Open();
  open();
  auto* g = new TDBGrid(form, "G_Longa");
  g->SetBounds(0, 0, 900, 300);
  g->show();
  g->SetDataSource(form->DS);
  struct Caso {
    const char* campo;
    const char* formato;
  } casos[] = {{"ID", ""}, {"VALOR", ",0.00;(,0.00)"}, {"VALOR", "#,##0.###"}, {"DATA", "d 'de' mmmm 'de' yyyy"}, {"NOME", ""}};
  for (const Caso& c : casos) g->Columns().Add(c.campo, "x")->DisplayFormat = c.formato;
  g->Columns().Add("TIPO", "x");   // (the last column stretches)
  // the same columns over the row of each column's widest value alone
  db::TQuery so;
  so.SQL.Add("SELECT ID, NOME, OBS, VALOR, DATA, ATIVO, TIPO FROM KOLVA_FIN.CLIENTE WHERE ID IN (1234567, 2200, 2100) ORDER BY ID");
  so.Open();
  auto* ds = form->Make<db::TDataSource>(&so);
  auto* um = new TDBGrid(form, "G_Um");
  um->SetBounds(0, 0, 900, 300);
  um->show();
  um->SetDataSource(ds);
  for (const Caso& c : casos) um->Columns().Add(c.campo, "x")->DisplayFormat = c.formato;
  const QFontMetrics fm = g->fontMetrics();
  auto cabem = [&](int coluna, int de, int ate) {
    for (int r = de; r < ate; ++r)
      if (fm.horizontalAdvance(g->CellText(r, coluna)) + 4 > g->columnWidth(coluna))
        return QStringLiteral("row %1: \"%2\" in %3").arg(r).arg(g->CellText(r, coluna)).arg(g->columnWidth(coluna));
    return QString();
  };
  ASSERT_EQ(g->RowCount(), 2401);
  for (int coluna = 0; coluna < 4; ++coluna) {
    SCOPED_TRACE(std::string(casos[coluna].campo) + " " + casos[coluna].formato);
    EXPECT_EQ(cabem(coluna, 0, g->RowCount()), "");
    EXPECT_EQ(g->columnWidth(coluna), um->columnWidth(coluna));
  }
  // The text of row 2300 is measured when it is painted, before it is drawn.
  EXPECT_EQ(cabem(4, 0, 1000), "");
  const int antes = g->columnWidth(4);
  q.SetRecNo(2300);
  g->grab();
  EXPECT_GT(g->columnWidth(4), antes);
  EXPECT_EQ(cabem(4, 2290, 2310), "");
}

// The grid draws a cell of text itself (its text laid out once), to the pixel as the toolkit's item
// delegate draws it: in every alignment, bold, underlined, coloured, selected, in an inactive or a
// disabled grid, and a text too long for its cell.
TEST_F(WindowTest, GridCellsLookAsTheToolkitDrawsThem) {
  struct Grade : TDBGrid {
    using TDBGrid::TDBGrid;
    using TDBGrid::initViewItemOption;
  };
  open();
  auto* g = new Grade(form, "G_Pintura");
  g->SetBounds(0, 0, 600, 200);
  g->SetDataSource(form->DS);
  g->Columns().Add("ID", "Código");
  g->Columns().Add("NOME", "Nome");
  g->Columns().Add("VALOR", "Valor")->DisplayFormat = ",0.00";
  TColumn* link = g->Columns().Add("NOME", "Centro", 90);
  link->Alignment = taCenter;
  link->Hyperlink = true;
  g->Columns().Add("NOME", "Estreita", 10)->Color = clAqua;
  g->Columns().Add("OBS", "Vazia");
  g->OnGetRowBold = [](const TGridRow& r) { return r.Value("ID").toInt() == 2; };
  g->OnGetRowColor = [](const TGridRow& r, TColor& bg, TColor& font) {
    if (r.Value("ID").toInt() == 3) bg = clYellow, font = clRed;
  };
  g->show();
  g->Columns()[4]->Width = 10;
  g->Columns().Changed();
  g->setColumnWidth(4, 12);
  QStyledItemDelegate toolkit;
  int comparadas = 0;
  for (int estado = 0; estado < 4; ++estado) {
    if (estado == 3) g->setEnabled(false);
    for (int r = 0; r < g->RowCount(); ++r)
      for (int c = 0; c < g->VisibleColumnCount(); ++c) {
        SCOPED_TRACE(QStringLiteral("state %1 row %2 column %3").arg(estado).arg(r).arg(c).toStdString());
        const QModelIndex idx = g->model()->index(r, c);
        QStyleOptionViewItem opt;
        g->initViewItemOption(&opt);
        opt.rect = QRect(QPoint(0, 0), QSize(g->columnWidth(c), g->rowHeight(r)));
        if (estado == 1) opt.state |= QStyle::State_Selected;
        if (estado == 2) opt.state &= ~QStyle::State_Active;
        auto desenha = [&](const QAbstractItemDelegate& d) {
          QImage img(opt.rect.size(), QImage::Format_ARGB32_Premultiplied);
          img.fill(Qt::white);
          QPainter p(&img);
          d.paint(&p, opt, idx);
          return img;
        };
        EXPECT_EQ(desenha(*g->itemDelegate()), desenha(toolkit));
        ++comparadas;
      }
  }
  EXPECT_EQ(comparadas, 4 * 3 * 6);
}

// A cell button shows only in the rows its column asks for, carries the hint, and a click on it
// makes its row current before the event.
TEST_F(WindowTest, GridCellButtonShowsPerRowWithItsHint) {
  open();
  form->Show();
  TDBGrid* g = form->Grid;
  TColumn* c = g->Columns()[1];
  c->ButtonHint = "Ver";
  c->ShowButton = [](const TGridRow& r) { return r.Value("VALOR").isNull() || r.Value("VALOR").toFloat() > 1000; };
  QStringList clicks;
  g->OnCellButtonClick = [&](TColumn* col) { clicks << col->FieldName + ":" + q.FieldByName("NOME").AsString(); };
  EXPECT_FALSE(g->CellButtonShown(0, 1));
  EXPECT_TRUE(g->CellButtonShown(1, 1));
  EXPECT_TRUE(g->CellButtonRect(0, 1).isEmpty());
  EXPECT_EQ(g->model()->index(1, 1).data(Qt::ToolTipRole).toString(), "Ver");
  EXPECT_FALSE(g->model()->index(0, 1).data(Qt::ToolTipRole).isValid());
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellButtonRect(2, 1).center());
  // A click beside the button only moves.
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(1, 1)).topLeft() + QPoint(3, 3));
  EXPECT_EQ(clicks, (QStringList{"NOME:Carla"}));
  EXPECT_EQ(q.FieldByName("NOME").AsString(), "Bruno");
}

// Bold rows follow their handler; a link column's non-empty cells are links, and a click on one
// (never on an empty one or another column) reaches OnHyperlinkClick with its row current.
TEST_F(WindowTest, GridBoldRowsAndLinkColumn) {
  open();
  TDBGrid* g = form->Grid;
  g->OnGetRowBold = [](const TGridRow& row) { return row.Value("ID").toInt() == 2; };
  g->Columns()[1]->Hyperlink = true;
  g->Columns().Changed();
  EXPECT_FALSE(g->RowBold(0));
  EXPECT_TRUE(g->RowBold(1));
  EXPECT_TRUE(g->model()->data(g->model()->index(1, 0), Qt::FontRole).value<QFont>().bold());
  EXPECT_TRUE(g->model()->data(g->model()->index(0, 1), Qt::FontRole).value<QFont>().underline());
  EXPECT_FALSE(g->model()->data(g->model()->index(0, 0), Qt::FontRole).isValid());
  form->show();
  QStringList clicados;
  g->OnHyperlinkClick = [&](TColumn* c) { clicados << c->FieldName + "=" + q.FieldByName("NOME").AsString(); };
  auto clica = [&](int linha, int coluna) {
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, g->visualRect(g->model()->index(linha, coluna)).center());
  };
  clica(2, 1);
  clica(1, 0);
  q.Edit();
  q.FieldByName("NOME").Clear();
  q.Post();
  clica(1, 1);   // now empty: no link
  EXPECT_EQ(clicados, QStringList({"NOME=Carla"}));
}

// Edit masks in the library's notation: "0" must be typed, "9" may be; with ";0;" Text leaves the
// literals out, otherwise it keeps them; typing is limited to the mask's characters.
TEST_F(WindowTest, EditMaskShapesTypingAndText) {
  open();
  auto* e = new TMaskEdit(form->Panel_Dados, "E_Mascara");
  e->show();
  struct Caso {
    QString mascara, digitado, texto;
  };
  const Caso casos[] = {
      {"!99/99/0000;0;", "01022026", "01022026"},
      {"!99/99/0000;1;_", "01022026", "01/02/2026"},
      {"!99/99/0000;0;", "3a1b122025", "31122025"},
      {"!99/99/0000;0;", "", ""},
      {"", "abc/1", "abc/1"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE((c.mascara + " " + c.digitado).toStdString());
    e->SetEditMask(c.mascara);
    e->Clear();
    e->setFocus();
    e->home(false);
    QTest::keyClicks(e, c.digitado);
    EXPECT_EQ(e->Text(), c.texto);
    EXPECT_EQ(e->EditMask(), c.mascara);
  }
  e->SetEditMask("!99/99/0000;0;");
  e->SetText("15082026");
  EXPECT_EQ(e->displayText(), "15/08/2026");
  EXPECT_EQ(e->Text(), "15082026");
}

TEST_F(WindowTest, BandedGridDrawsEachBandCaptionOverItsColumns) {
  open();
  form->Show();
  TDBGrid* g = form->Grid;
  const int simples = g->horizontalHeader()->sizeHint().height();
  EXPECT_TRUE(g->BandRect(0).isEmpty());
  ASSERT_GE(g->Columns().Count(), 3);
  g->Bands = QStringList{QString(), "Valores"};
  g->Columns()[1]->Band = 1;
  g->Columns()[2]->Band = 1;
  g->Columns().Changed();
  // The title row holds the band line above the column titles.
  EXPECT_EQ(g->horizontalHeader()->sizeHint().height(), 2 * simples);
  const QRect banda = g->BandRect(1);
  const QHeaderView* h = g->horizontalHeader();
  EXPECT_EQ(banda.left(), h->sectionViewportPosition(1));
  EXPECT_EQ(banda.width(), h->sectionSize(1) + h->sectionSize(2));
  EXPECT_EQ(g->BandRect(0).width(), h->sectionSize(0));
  EXPECT_TRUE(g->BandRect(7).isEmpty());
  // The caption is painted there: the band differs from the same band without a caption.
  const QImage comTexto = h->viewport()->grab().toImage().copy(banda);
  g->Bands = QStringList{QString(), QString()};
  h->viewport()->update();
  const QImage semTexto = h->viewport()->grab().toImage().copy(banda);
  EXPECT_NE(comTexto, semTexto);
  EXPECT_EQ(g->BandRect(1), banda);
}

// The toolkit's own texts (the edit menus, the file and print dialogs) follow the interface language.
TEST_F(WindowTest, ToolkitTextsFollowTheInterfaceLanguage) {
  struct Caso {
    int idioma;
    const char* copiar;
  } casos[] = {{LangPortuguese, "&Copiar"}, {LangSpanish, "&Copiar"}, {LangEnglish, "&Copy"}};
  for (const Caso& c : casos) {
    SetActiveLanguage(c.idioma);
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Copy"), QString::fromUtf8(c.copiar)) << c.idioma;
  }
  SetActiveLanguage(LangPortuguese);
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Open"), QStringLiteral("Abrir"));
}

// Labels take the width of their text (a translated caption keeps its room), radio groups the room of
// their items, check boxes of their captions; a tool bar lays its buttons out by caption with the exit
// button last.
TEST_F(WindowTest, ControlsTakeTheRoomTheirTextsNeed) {
  open();
  auto* l = new TLabel(form, "L_Auto", "Vencimento");
  l->SetBounds(10, 10, 20, 10);
  const QFontMetrics fm = l->fontMetrics();
  EXPECT_GE(l->width(), fm.horizontalAdvance("Vencimento"));
  EXPECT_LT(l->width(), fm.horizontalAdvance("Vencimento") + 10);
  EXPECT_GE(l->height(), fm.height());
  l->SetCaption("Vencimento Original do Título");
  EXPECT_GE(l->width(), fm.horizontalAdvance("Vencimento Original do Título"));
  EXPECT_EQ(l->x(), 10);
  auto* r = new TLabel(form, "L_Direita", "Total");
  r->SetAlignment(taRightJustify);
  r->SetBounds(100, 40, 200, 16);
  EXPECT_EQ(r->x() + r->width(), 300);   // the right edge stays
  auto* fixo = new TLabel(form, "L_Fixo", "x");
  fixo->SetAutoSize(false);
  fixo->SetBounds(0, 60, 200, 16);
  EXPECT_EQ(fixo->width(), 200);

  auto* g = new TRadioGroup(form, "RG_Itens", "Origem");
  g->Columns = 4;
  g->SetItems({"Diversos", "Previsões", "Faturamento", "Contrato", "Adiantamento", "Mensalidades", "Conversão"});
  g->SetBounds(0, 80, 200, 30);
  g->show();   // made after its window was shown
  EXPECT_GE(g->height(), g->minimumSizeHint().height());
  EXPECT_GE(g->width(), g->minimumSizeHint().width());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  g->layout()->activate();
  for (int i = 0; i < g->Items().size(); ++i) {
    EXPECT_TRUE(g->Button(i)->isVisible()) << i;
    EXPECT_GE(g->Button(i)->height(), g->Button(i)->sizeHint().height()) << i;
    EXPECT_TRUE(g->rect().contains(g->Button(i)->geometry())) << i;
  }

  auto* c = new TCheckBox(form, "CB_Longo", "Código de Barra Padrão");
  c->SetBounds(0, 200, 40, 10);
  EXPECT_GE(c->width(), c->sizeHint().width());

  auto* bar = new TToolBar(form, "TB_Teste");
  bar->SetBounds(0, 300, 600, 40);
  auto* sair = new TSpeedButton(bar, "B_Sair", "&Sair");
  auto* grava = new TSpeedButton(bar, "B_Grava", "&Grava");
  auto* longo = new TSpeedButton(bar, "B_Longo", "G&erar Parcelas");
  grava->SetBounds(0, 0, 10, 10);   // a box given to a bar's button is not used
  bar->show();
  bar->layout()->activate();
  EXPECT_LT(grava->geometry().right(), longo->x());
  EXPECT_LT(longo->geometry().right(), sair->x());
  EXPECT_GE(longo->width(), longo->fontMetrics().horizontalAdvance("Gerar Parcelas"));
}

// A format given to a field after the controls read it (in AfterOpen, or later in a handler) shows at
// once in its edits and grid columns, with the column measured again; the data source's own
// OnDataChange, which may open detail queries, does not run for it, and a value being typed stays.
TEST_F(WindowTest, AFieldFormatGivenLaterShowsAtOnceInItsControls) {
  q.Close();
  q.AfterOpen = [](db::TDataSet& d) { d.FieldByName("ID").DisplayFormat = QStringLiteral("#,##0.000"); };
  open();
  int mudancas = 0;
  form->DS->OnDataChange = [&](db::TDataSource&, db::TField*) { ++mudancas; };
  auto* valor = new TDBEdit(form->Panel_Dados, "E_ValorTexto");
  valor->SetDataSource(form->DS);
  valor->SetDataField("VALOR");
  q.Open();
  q.Last();
  q.Prior();
  mudancas = 0;
  EXPECT_EQ(form->E_Codigo->text(), "2,000");
  EXPECT_EQ(form->Grid->CellText(1, 0), "2,000");
  const int antes = form->Grid->columnWidth(0);

  db::TField& v = q.FieldByName("VALOR");
  v.DisplayFormat = QStringLiteral("#,##0.00 'reais'");
  EXPECT_EQ(valor->text(), "1.234,50 reais");
  EXPECT_EQ(form->Grid->CellText(1, 2), "1.234,50");   // the column keeps a format of its own
  q.FieldByName("ID").DisplayFormat = QStringLiteral("#,##0.000000000");
  EXPECT_GT(form->Grid->columnWidth(0), antes);
  EXPECT_EQ(mudancas, 0);

  // A value typed and not yet written is not replaced by the field's shown value.
  valor->setFocus();
  QTest::keyClicks(valor, "7");
  const QString digitado = valor->text();
  v.DisplayFormat = QStringLiteral(",0.00");
  EXPECT_EQ(valor->text(), digitado);
}

// A panel given a colour fills its face with it; a page taller than its page control scrolls, and a
// page control as large as what its page needs shows it whole.
TEST_F(WindowTest, ColouredPanelsFillAndTallPagesScroll) {
  open();
  auto* p = new TPanel(form, "Panel_Cor");
  p->SetBounds(0, 0, 40, 40);
  EXPECT_FALSE(p->autoFillBackground());
  p->SetColor(clYellow);
  EXPECT_TRUE(p->autoFillBackground());
  EXPECT_EQ(p->grab().toImage().pixelColor(20, 20), QColor(Qt::yellow));

  auto* pc = new TPageControl(form, "PageControl_Rola");
  auto* alta = new TTabSheet(pc, "Tab_Alta", "Alta");
  auto* baixa = new TTabSheet(pc, "Tab_Baixa", "Baixa");
  auto* fundo = new TEdit(alta, "E_Fundo");
  fundo->SetBounds(8, 560, 120, 24);
  auto* topo = new TPanel(baixa, "Panel_Topo");
  topo->SetAlign(alTop);
  topo->SetBounds(0, 0, 10, 30);
  (new TEdit(topo, "E_Largo"))->SetBounds(8, 4, 500, 22);
  auto* resto = new TDBGrid(baixa, "G_Resto");
  resto->SetAlign(alClient);
  pc->SetBounds(0, 50, 300, 200);
  pc->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(alta->minimumSizeHint(), QSize(128, 584));
  EXPECT_GE(baixa->minimumSizeHint().width(), 508);     // the aligned panel as wide as its edit
  EXPECT_LT(baixa->minimumSizeHint().height(), 200);    // the grid takes what is left
  EXPECT_TRUE(alta->ScrollArea()->verticalScrollBar()->isVisible());
  EXPECT_GE(alta->height(), 584);
  alta->ScrollArea()->ensureWidgetVisible(fundo);
  EXPECT_GT(alta->ScrollArea()->verticalScrollBar()->value(), 0);
  // The caption of a page still names its tab; the page is the one its page control shows.
  alta->SetCaption("Mais Alta");
  EXPECT_EQ(pc->tabText(0), "Mais Alta");
  pc->SetActivePage(baixa);
  EXPECT_EQ(pc->ActivePage(), baixa);
  EXPECT_EQ(pc->currentWidget(), baixa->ScrollArea());
  pc->resize(700, 700);
  pc->SetActivePage(alta);
  QCoreApplication::processEvents();
  EXPECT_FALSE(alta->ScrollArea()->verticalScrollBar()->isVisible());
  delete baixa;   // a page destroyed leaves its tab
  EXPECT_EQ(pc->count(), 1);
  EXPECT_EQ(pc->ActivePage(), alta);
}

// Tabs that need more room than their page control has are drawn in a smaller font (two points less
// at most) until every caption shows whole; a control that has the room again, or a tab hidden,
// gives the bar its own font back; tabs that cannot fit even so keep the smallest font.
TEST_F(WindowTest, TabsTooWideForTheirPageControlShrinkTheirFontToShowWhole) {
  open();
  auto* pc = new TPageControl(form, "PageControl_Abas");
  const char* legendas[] = {"Documento", "Distribuição Financeira", "Favorecido", "Modalidade Pagamento", "Histórico Pagamento"};
  std::vector<TTabSheet*> abas;
  for (const char* l : legendas) abas.push_back(new TTabSheet(pc, QString(), QString::fromUtf8(l)));
  pc->SetBounds(0, 0, 2000, 200);
  pc->show();
  QCoreApplication::processEvents();
  QTabBar* barra = pc->tabBar();
  const qreal base = pc->font().pointSizeF();
  ASSERT_GT(base, 0);
  EXPECT_EQ(barra->font().pointSizeF(), base);
  const int precisa = barra->sizeHint().width();   // in the control's own font
  auto inteiras = [&] {
    for (int i = 0; i < barra->count(); ++i)
      if (barra->tabRect(i).right() > barra->width() || barra->tabRect(i).left() < 0) return false;
    return barra->sizeHint().width() <= pc->width();
  };
  pc->resize(precisa + 20, 200);
  QCoreApplication::processEvents();
  EXPECT_EQ(barra->font().pointSizeF(), base);
  EXPECT_TRUE(inteiras());

  pc->resize(precisa * 92 / 100, 200);   // a little narrower: a smaller font shows them whole
  QCoreApplication::processEvents();
  EXPECT_LT(barra->font().pointSizeF(), base);
  EXPECT_GE(barra->font().pointSizeF(), base - 2);
  EXPECT_TRUE(inteiras());

  abas[1]->SetTabVisible(false);   // one tab less: the bar's own font again
  QCoreApplication::processEvents();
  EXPECT_EQ(barra->font().pointSizeF(), base);
  EXPECT_TRUE(inteiras());
  abas[1]->SetTabVisible(true);

  pc->resize(precisa / 2, 200);   // far too narrow: the smallest font, and the bar scrolls
  QCoreApplication::processEvents();
  EXPECT_EQ(barra->font().pointSizeF(), base - 2);
  pc->resize(precisa + 20, 200);
  QCoreApplication::processEvents();
  EXPECT_EQ(barra->font().pointSizeF(), base);
}

// A panel's caption is drawn along its top edge above its controls; a label put there (the same text,
// as a rule) takes its place instead of being drawn over.
TEST_F(WindowTest, APanelCaptionGivesWayToTheLabelOnItsTopEdge) {
  open();
  auto panel = [&](const char* nome, const QString& legenda) {
    auto* p = new TPanel(form, nome, legenda);
    p->SetBounds(0, 0, 300, 60);
    (new TLabel(p, QString(), "Conta Contábil"))->SetBounds(8, 4, 100, 16);
    (new TEdit(p, QString()))->SetBounds(8, 24, 120, 24);
    p->show();
    return p->grab().toImage();
  };
  EXPECT_EQ(panel("P_Com", "Conta Contábil"), panel("P_Sem", QString()));
  auto* livre = new TPanel(form, "P_Livre", "Fechamento Câmbio");
  livre->SetBounds(0, 100, 300, 60);
  (new TEdit(livre, QString()))->SetBounds(8, 24, 120, 24);
  livre->show();
  auto* vazio = new TPanel(form, "P_Vazio", QString());
  vazio->SetBounds(0, 200, 300, 60);
  (new TEdit(vazio, QString()))->SetBounds(8, 24, 120, 24);
  vazio->show();
  EXPECT_NE(livre->grab().toImage(), vazio->grab().toImage());   // with room above its controls it shows
}
