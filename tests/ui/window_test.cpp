// A window over a dataset of the embedded database driven through real key presses: typing, the
// Enter rule, F3, Esc, pop-up shortcuts, message boxes, modal runs and failing handlers.
#include <gtest/gtest-spi.h>

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <memory>
#include <stdexcept>

#include "fixture.h"
#include "platform/ui/accelerators.h"
#include "platform/ui/application.h"
#include "platform/ui/busy.h"
#include "platform/ui/dialogs.h"

using namespace ui;
using ui::testkit::Press;
using ui::testkit::Type;

namespace {
struct OffscreenSetUp {
  OffscreenSetUp() {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KOLVA_TEST", "1");
  }
} offscreenSetUp;
}  // namespace

TEST_F(WindowTest, CreateShowActivateRunInOrderAndShowFocusesItsField) {
  open();
  EXPECT_EQ(form->log, QStringList({"FormCreate", "FormShow", "FormActivate"}));
  EXPECT_EQ(form->ActiveControl(), form->E_Nome);
  EXPECT_TRUE(form->E_Nome->hasFocus());
  EXPECT_EQ(form->E_Nome->Text(), "Ana");
}

// A window placed partly or wholly off the screen opens on it; one larger than the screen opens at
// the screen's top left corner.
TEST_F(WindowTest, WindowsOpenOnTheScreen) {
  const QRect tela = QGuiApplication::primaryScreen()->availableGeometry();
  const struct {
    QPoint em;
    QSize tamanho;
    QPoint esperado;
  } casos[] = {
      {tela.topLeft() + QPoint(10, 20), {300, 200}, tela.topLeft() + QPoint(10, 20)},
      {tela.bottomRight() - QPoint(100, 50), {300, 200}, tela.bottomRight() + QPoint(1, 1) - QPoint(300, 200)},
      {QPoint(-500, -400), {300, 200}, tela.topLeft()},
      {tela.topLeft() + QPoint(40, 40), tela.size() + QSize(200, 100), tela.topLeft()},
  };
  for (const auto& c : casos) {
    std::unique_ptr<ui::TForm> f(ui::Create<ui::TForm>(nullptr, "F_Fora"));
    f->resize(c.tamanho);
    f->move(c.em);
    f->Show();
    EXPECT_EQ(f->pos(), c.esperado) << c.em.x() << "," << c.em.y();
  }
}

TEST_F(WindowTest, TypingEditsTheDatasetAndLeavingWritesTheFieldThenRunsExit) {
  open();
  form->log.clear();
  Type(form, "X");
  EXPECT_EQ(q.State(), db::TDataSetState::dsEdit);
  EXPECT_EQ(nome(), "Ana");                        // not written before leaving
  Press(form, Qt::Key_Return);                      // Enter moves on like Tab
  EXPECT_EQ(form->ActiveControl(), form->M_Obs);
  EXPECT_EQ(nome(), "AnaX");
  EXPECT_EQ(form->log, QStringList({"E_NomeExit:AnaX"}));

  // A post writes the value being typed in the focused control first.
  Type(form, "obs");
  Press(form, Qt::Key_S, Qt::ControlModifier);     // Grava1 (window menu) -> B_Grava -> Post
  EXPECT_EQ(form->log, QStringList({"E_NomeExit:AnaX", "B_GravaClick"}));
  EXPECT_EQ(q.State(), db::TDataSetState::dsBrowse);
  EXPECT_EQ(q.FieldByName("OBS").AsString(), "obs");
  EXPECT_TRUE(q.UpdatesPending());
}

TEST_F(WindowTest, ScrollingShowsTheNewRecordAndCancelRestoresTheText) {
  open();
  Type(form, "Z");
  q.Cancel();
  EXPECT_EQ(form->E_Nome->Text(), "Ana");
  q.Next();
  EXPECT_EQ(form->E_Nome->Text(), "Bruno");
  EXPECT_EQ(form->E_Valor->Text(), "1.234,50");     // display format of the currency edit off focus
}

TEST_F(WindowTest, ExitHandlerThatAbortsKeepsTheFocusInTheField) {
  open();
  form->abortOnExit = true;
  ui.AnswerBox(mrOk, "Nome inválido!");
  Type(form, "Q");
  Press(form, Qt::Key_Tab);
  EXPECT_TRUE(form->E_Nome->hasFocus());
  EXPECT_EQ(nome(), "AnaQ");                        // the field was written before the check
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].Type, mtError);
  EXPECT_TRUE(ui.errors.empty());                   // the silent abort shows nothing else
}

TEST_F(WindowTest, DetachedExitHandlerRunsFromCodeOnce) {
  // The save cycle's step: detach, take the focus away (writes the field), run the handler, reattach.
  open();
  form->log.clear();
  Type(form, "Y");
  auto handler = form->E_Nome->OnExit;
  form->E_Nome->OnExit = nullptr;
  form->SetActiveControl(nullptr);
  EXPECT_EQ(nome(), "AnaY");
  EXPECT_TRUE(form->log.isEmpty());
  handler(form->E_Nome);
  form->E_Nome->OnExit = handler;
  form->E_Nome->SetFocus();
  EXPECT_EQ(form->log, QStringList({"E_NomeExit:AnaY"}));
}

TEST_F(WindowTest, EnterRuleByBase) {
  struct Case {
    TEnterRule rule;
    bool memoKeepsEnter;
  };
  for (Case c : {Case{erClassic, false}, Case{erMemoKeeps, true}}) {
    open();
    form->EnterRule = c.rule;
    form->M_Obs->SetFocus();
    Press(form, Qt::Key_Return);
    if (c.memoKeepsEnter) {
      EXPECT_TRUE(form->M_Obs->hasFocus());
      EXPECT_EQ(form->M_Obs->Text(), "\r\n");
      EXPECT_EQ(q.State(), db::TDataSetState::dsEdit);
    } else {
      EXPECT_EQ(form->ActiveControl(), form->E_Data);
    }
    q.Cancel();
    delete form;
    form = nullptr;
  }
}

TEST_F(WindowTest, EnterInAGridSelectsTheNextColumnWrapping) {
  open();
  form->Grid->SetFocus();
  form->Grid->SetSelectedIndex(1);
  Press(form, Qt::Key_Return);
  EXPECT_EQ(form->Grid->SelectedIndex(), 2);
  Press(form, Qt::Key_Return);
  EXPECT_EQ(form->Grid->SelectedIndex(), 0);         // after the last, the first
  EXPECT_TRUE(form->Grid->hasFocus());
  EXPECT_EQ(q.RecNo(), 1);                            // same row
  form->EnterRule = erAlwaysNext;                     // the list base: the grid is left
  Press(form, Qt::Key_Return);
  EXPECT_FALSE(form->Grid->hasFocus());
}

TEST_F(WindowTest, F3PressesTheLookupButtonOnlyWhenEnabled) {
  open();
  form->E_Codigo->SetFocus();
  form->log.clear();
  Press(form, Qt::Key_F3);
  EXPECT_EQ(form->log, QStringList({"pesquisa"}));
  form->B_Pesquisa->SetEnabled(false);
  Press(form, Qt::Key_F3);
  form->E_Nome->SetFocus();                           // no lookup button on this field
  form->B_Pesquisa->SetEnabled(true);
  Press(form, Qt::Key_F3);
  EXPECT_EQ(form->log, QStringList({"pesquisa"}));
}

TEST_F(WindowTest, PopupShortcutsResolveFromTheFocusedControlUpToTheWindow) {
  open();
  form->Grid->SetFocus();
  form->log.clear();
  Press(form, Qt::Key_Insert);                        // the grid's menu first
  form->Adiciona1->SetEnabled(false);
  Press(form, Qt::Key_Insert);                        // a disabled entry: the window's menu
  form->E_Nome->SetFocus();
  Press(form, Qt::Key_Insert);
  EXPECT_EQ(form->log, QStringList({"Adiciona1", "Novo1", "Novo1"}));
  EXPECT_EQ(form->E_Nome->Text(), "Ana");             // the key did not reach the edit
}

TEST_F(WindowTest, EscClosesThroughTheExitEntry) {
  open();
  form->log.clear();
  Press(form, Qt::Key_Escape);
  EXPECT_EQ(form->log, QStringList({"B_SairClick", "FormClose"}));
  EXPECT_FALSE(form->isVisible());
}

TEST_F(WindowTest, ModalRunClosedFromTheTest) {
  form = Create<TF_Teste>(nullptr, &q);
  ui.OnModal("F_Teste", [&](TForm& f) {
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.Modal());
    form->keepOpen = true;
    Press(form, Qt::Key_Escape);                      // FormClose refuses: stays open
    EXPECT_TRUE(f.isVisible());
    form->keepOpen = false;
    f.SetModalResult(mrOk);
  });
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->log, QStringList({"FormCreate", "FormShow", "FormActivate", "B_SairClick", "FormClose", "FormClose"}));
  // Shown again: the show handler runs at every show.
  ui.OnModal("F_Teste", [](TForm& f) { f.Close(); });
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_EQ(form->log.count("FormShow"), 2);
}

TEST_F(WindowTest, ModalWindowWithoutScriptFailsTheTestInsteadOfWaiting) {
  form = Create<TF_Teste>(nullptr, &q);
  TModalResult r = mrNone;
  EXPECT_NONFATAL_FAILURE(r = form->ShowModal(), "F_Teste");
  EXPECT_EQ(r, mrCancel);
}

TEST_F(WindowTest, ModalWindowLeftOpenByItsScriptFailsOnceAndEnds) {
  form = Create<TF_Teste>(nullptr, &q);
  form->keepOpen = true;                              // FormClose would refuse every close
  ui.OnModal("F_Teste", [](TForm&) {});
  TModalResult r = mrNone;
  EXPECT_NONFATAL_FAILURE(r = form->ShowModal(), "continua aberta");
  EXPECT_EQ(r, mrCancel);
  EXPECT_FALSE(form->isVisible());
}

TEST_F(WindowTest, MessageBoxAnsweredYesAndNo) {
  open();
  int deleted = 0;
  form->B_Grava->OnClick = [&](TObject*) {
    if (MessageDlgCaption(kCaptionConfirmacao, "Deseja excluir\r\nregistro?", mtConfirmation, mbYesNo) == mrYes)
      ++deleted;
  };
  ui.AnswerBox(mrYes, "Deseja excluir");
  ui.AnswerBox(mrNo, "Deseja excluir");
  form->B_Grava->click();
  form->B_Grava->click();
  EXPECT_EQ(deleted, 1);
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[0].Caption, ".:: Confirmação ::.");
  EXPECT_EQ(ui.boxes[0].PlainText(), "Deseja excluir\nregistro?");
  EXPECT_EQ(ui.boxes[0].ButtonCaptions, QStringList({"&Sim", "&Não"}));
  // Application.MessageBox flags and answers.
  ui.AnswerBox(mrCancel);
  EXPECT_EQ(Application().MessageBox("Dados alterados. Deseja gravar o registro?", kCaptionConfirmacao,
                                     MB_YESNOCANCEL | MB_ICONQUESTION),
            IDCANCEL);
  EXPECT_EQ(ui.boxes[2].Buttons, mbYesNoCancel);
}

TEST_F(WindowTest, UnexpectedMessageBoxFailsWithItsText) {
  EXPECT_NONFATAL_FAILURE(MessageDlg("Informe o cliente!", mtWarning, mbOK), "Informe o cliente!");
}

TEST_F(WindowTest, ThrowingHandlersNeverTakeTheProcessDown) {
  open();
  ui.AllowErrors();
  form->B_Grava->OnClick = [](TObject*) { throw rtl::EDatabaseError("ORA-00001: unique constraint violated", 1); };
  form->B_Grava->click();
  form->B_Sair->OnClick = [](TObject*) { rtl::Abort(); };
  form->B_Sair->click();
  form->E_Codigo->OnKeyDown = [](TObject*, Word&, TShiftState) { throw std::runtime_error("falha na tecla"); };
  form->E_Codigo->SetFocus();
  Press(form, Qt::Key_A);
  EXPECT_EQ(form->E_Codigo->Text(), "1");             // the failing key handler ends that key
  EXPECT_EQ(ui.errors, std::vector<QString>({"ORA-00001: unique constraint violated", "falha na tecla"}));
  // A failing exception handler itself falls back to the error box.
  Application().OnException = [](const std::exception&) { throw std::runtime_error("handler quebrado"); };
  ui.AnswerBox(mrOk, "handler quebrado");
  form->B_Grava->click();
  EXPECT_TRUE(form->isVisible());
}

TEST_F(WindowTest, HourglassIsRestoredAfterAnError) {
  EXPECT_THROW(
      {
        THourGlass wait;
        EXPECT_EQ(Screen().Cursor(), crHourGlass);
        throw rtl::Exception("x");
      },
      rtl::Exception);
  EXPECT_EQ(Screen().Cursor(), crDefault);
}

// A handler works under the busy cursor, which gives way to the ordinary one while a message waits for
// the clerk and goes when the handler ends, also on an error; batch work tells its count at every step
// and stops where the clerk cancels it.
TEST_F(WindowTest, HandlersShowTheBusyCursorAndBatchWorkItsProgress) {
  open();
  const auto cursor = [] { return QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor; };
  bool ocupadoNaCaixa = true;
  Qt::CursorShape naCaixa = Qt::WaitCursor;
  const auto caixas = Seams().MessageBox;
  Seams().MessageBox = [&](const TMessageBox&) {
    ocupadoNaCaixa = TBusyCursor::Showing();
    naCaixa = cursor();
    return mrOk;
  };
  std::vector<std::tuple<bool, QString, bool>> passos;   // busy cursor, count, cancellable
  TProgress::Watcher() = [&](TProgress& p) {
    passos.emplace_back(TBusyCursor::Showing(), p.CountText(), p.Cancellable());
    if (p.Done() == 2) p.Cancel();
  };
  int feitos = 0;
  form->B_Pesquisa->OnClick = [&](TObject*) {
    EXPECT_TRUE(TBusyCursor::Showing());
    EXPECT_EQ(cursor(), Qt::WaitCursor);
    TProgress p(QStringLiteral("Emitindo os boletos..."), 1500, TProgress::CanCancel);
    for (int i = 0; i < 1500 && p.Step(i); ++i) ++feitos;
    ShowMessage(QStringLiteral("Pronto."));
    EXPECT_EQ(cursor(), Qt::WaitCursor);
    throw rtl::Exception("falhou");
  };
  ui.AllowErrors();
  QTest::mouseClick(form->B_Pesquisa, Qt::LeftButton);
  TProgress::Watcher() = nullptr;
  Seams().MessageBox = caixas;
  EXPECT_EQ(feitos, 2);                               // stopped at the step where it was cancelled
  ASSERT_EQ(passos.size(), 3u);
  EXPECT_EQ(passos[0], std::make_tuple(true, QStringLiteral("0 de 1.500"), true));
  EXPECT_EQ(std::get<1>(passos[2]), QStringLiteral("2 de 1.500"));
  EXPECT_FALSE(ocupadoNaCaixa);
  EXPECT_EQ(naCaixa, Qt::ArrowCursor);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // gone after the handler, which failed
  EXPECT_FALSE(TBusyCursor::Showing());
  ASSERT_EQ(ui.errors.size(), 1u);
}

TEST_F(WindowTest, ComponentsInCreationOrderWithTheirClasses) {
  open();
  QStringList names;
  for (TComponent* c : form->Components())
    if (c->ClassNameIs("TSpeedButton") || c->ClassNameIs("TMenuItem") || c->ClassNameIs("TDBGrid"))
      names << c->Name();
  EXPECT_EQ(names, QStringList({"B_Grava", "B_Sair", "B_Pesquisa", "Novo1", "Grava1", "", "Sair1", "DBGrid1", "Adiciona1"}));
  EXPECT_EQ(form->FindComponent("e_nome"), form->E_Nome);
  EXPECT_TRUE(form->E_Nome->InheritsFrom("TCustomEdit"));
  EXPECT_FALSE(form->E_Nome->InheritsFrom("TEdit"));
  EXPECT_TRUE(form->E_Data->InheritsFrom("TCustomEdit"));
  EXPECT_FALSE(form->B_Sair->IsWindowed());
  EXPECT_EQ(form->E_Nome->Parent(), form->Panel_Dados);
  EXPECT_EQ(form->Panel_Dados->ControlCount(), 5);
}

TEST_F(WindowTest, MainWindowRule) {
  TF_Teste* a = nullptr;
  TF_Teste* b = nullptr;
  struct A : TF_Teste {
    explicit A(TComponent* o) : TF_Teste(o, nullptr) {}
  };
  A* x = nullptr;
  A* y = nullptr;
  Application().CreateForm(x);
  Application().CreateForm(y);
  EXPECT_EQ(Application().MainForm(), x);
  EXPECT_EQ(x->Owner(), &Application());
  delete x;
  EXPECT_EQ(Application().MainForm(), nullptr);
  delete y;
  (void)a;
  (void)b;
}

TEST_F(WindowTest, EnterSkipsControlsThatCannotTakeTheFocus) {
  open();
  form->M_Obs->SetEnabled(false);
  form->E_Data->SetTabStop(false);
  Press(form, Qt::Key_Return);                        // from E_Nome
  EXPECT_EQ(form->ActiveControl(), form->E_Valor);
  form->E_Valor->Hide();
  form->E_Codigo->SetFocus();
  Press(form, Qt::Key_Return);
  EXPECT_EQ(form->ActiveControl(), form->E_Nome);
  Press(form, Qt::Key_Return);
  EXPECT_EQ(form->ActiveControl(), form->Grid);       // hidden, disabled and no-tab-stop controls skipped
}

TEST_F(WindowTest, GridDoubleClickAndCurrentRow) {
  open();
  int dbl = 0;
  form->Grid->OnDblClick = [&](TObject* s) {
    EXPECT_EQ(s, form->Grid);
    ++dbl;
  };
  q.Last();
  EXPECT_EQ(form->Grid->currentIndex().row(), 2);     // the dataset moves the grid
  const QRect r = form->Grid->visualRect(form->Grid->model()->index(0, 1));
  QTest::mouseClick(form->Grid->viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_EQ(q.RecNo(), 1);                             // and the grid moves the dataset
  QTest::mouseDClick(form->Grid->viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_EQ(dbl, 1);
  form->Grid->OnGetRowColor = [&](const TGridRow& row, TColor& bg, TColor&) {
    if (row.Current()) bg = static_cast<TColor>(6956042);
  };
  EXPECT_EQ(form->Grid->RowBackground(0), static_cast<TColor>(6956042));
  EXPECT_EQ(form->Grid->RowBackground(1), clDefault);
}

TEST_F(WindowTest, InsertedRecordAppearsInTheGridAfterPost) {
  open();
  int scrolls = 0;
  q.AfterScroll = [&](db::TDataSet&) { ++scrolls; };
  q.Append();
  ASSERT_EQ(form->Grid->RowCount(), 4);               // the new record has its row while inserting
  EXPECT_EQ(form->Grid->currentIndex().row(), 3);
  q.FieldByName("ID").SetAsInteger(4);
  q.FieldByName("NOME").SetAsString("Dora");
  q.Post();
  ASSERT_EQ(form->Grid->RowCount(), 4);
  EXPECT_EQ(form->Grid->CellText(3, 1), "Dora");
  EXPECT_EQ(form->Grid->currentIndex().row(), 3);
  EXPECT_EQ(form->E_Nome->Text(), "Dora");
  EXPECT_LE(scrolls, 2);                              // the dataset's own (Append, Post): the grid reads rows in place
  q.CancelUpdates();
  EXPECT_EQ(form->Grid->RowCount(), 3);
}

TEST_F(WindowTest, NumericAndDateEditsConvertOnLeavingAndABadDateKeepsTheFocus) {
  open();
  form->E_Valor->SetFocus();
  EXPECT_EQ(form->E_Valor->Text(), "10,5");           // the edit form while focused
  form->E_Valor->selectAll();
  Type(form, "1234,56");
  Press(form, Qt::Key_Tab);
  EXPECT_DOUBLE_EQ(q.FieldByName("VALOR").AsFloat(), 1234.56);
  EXPECT_EQ(form->E_Valor->Text(), "1.234,56");

  ui.AllowErrors();
  form->E_Data->SetFocus();
  form->E_Data->selectAll();
  Type(form, "31/02/2025");
  Press(form, Qt::Key_Tab);
  EXPECT_TRUE(form->E_Data->hasFocus());
  ASSERT_EQ(ui.errors.size(), 1u);
  EXPECT_TRUE(ui.errors[0].contains("31/02/2025"));
  EXPECT_EQ(q.FieldByName("DATA").AsString(), "01/02/2025");
  form->E_Data->selectAll();
  Type(form, "28/02/2025");
  Press(form, Qt::Key_Tab);
  EXPECT_FALSE(form->E_Data->hasFocus());
  EXPECT_EQ(q.FieldByName("DATA").AsString(), "28/02/2025");
}

// Alt or Ctrl with a letter is a command, never text: an Alt key no button answers (Alt+A, the list's
// Altera habit) leaves a text, number, date or money field as it was, and so the record.
TEST_F(WindowTest, AltOrCtrlWithALetterNeverTypesIntoAField) {
  open();
  struct Campo {
    TEditBox* edit;
    const char* campo;
  };
  for (const Campo& c : {Campo{form->E_Nome, "NOME"}, Campo{form->E_Codigo, "ID"}, Campo{form->E_Data, "DATA"},
                         Campo{form->E_Valor, "VALOR"}}) {
    SCOPED_TRACE(c.campo);
    const QString antes = q.FieldByName(c.campo).AsString();
    c.edit->SetFocus();
    const QString texto = c.edit->text();
    c.edit->end(false);
    Press(form, Qt::Key_A, Qt::AltModifier);
    Press(form, Qt::Key_Z, Qt::AltModifier);
    Press(form, Qt::Key_Q, Qt::AltModifier | Qt::ControlModifier);
    Press(form, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(c.edit->text(), texto);
    Press(form, Qt::Key_Tab);
    EXPECT_EQ(q.FieldByName(c.campo).AsString(), antes);
  }
  EXPECT_TRUE(ui.errors.empty());
  // The window's own Alt keys still answer from inside a field.
  form->E_Nome->SetFocus();
  form->log.clear();
  Press(form, Qt::Key_G, Qt::AltModifier);
  EXPECT_TRUE(form->log.contains("B_GravaClick"));
}

// A number is read as the clerk types it: the decimal comma with thousands dots, or a lone dot that can
// only be a decimal point; a dot that could be either is asked again, naming the field.
TEST_F(WindowTest, NumbersAreReadAsTheClerkTypesThem) {
  open();
  const struct {
    const char* digitado;
    double valor;
  } casos[] = {{"10.50", 10.5}, {"10,50", 10.5}, {"1.234,56", 1234.56}, {"1234.5", 1234.5}, {"1.234.567", 1234567}, {"-2,5", -2.5}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.digitado);
    form->E_Valor->SetFocus();
    Type(form, c.digitado);
    Press(form, Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(q.FieldByName("VALOR").AsFloat(), c.valor);
  }
  ui.AllowErrors();
  form->E_Valor->SetFocus();
  Type(form, "1.500");
  Press(form, Qt::Key_Tab);
  EXPECT_TRUE(form->E_Valor->hasFocus());
  ASSERT_EQ(ui.errors.size(), 1u);
  EXPECT_EQ(ui.errors[0], QString::fromUtf8("VALOR: \"1.500\" pode ser 1500 ou 1,500. Digite 1500 (sem ponto) ou 1,500 (com vírgula decimal)."));
  EXPECT_DOUBLE_EQ(q.FieldByName("VALOR").AsFloat(), -2.5);
}

// A field entered from the keyboard (Tab, Enter) or given back the cursor after an error box has its
// whole text selected: what the clerk types replaces it instead of being added to its end.
TEST_F(WindowTest, AFieldEnteredFromTheKeyboardSelectsItsText) {
  open();
  form->E_Codigo->SetFocus();
  Press(form, Qt::Key_Tab);                          // into Nome
  Type(form, "Bia");
  Press(form, Qt::Key_Tab);                          // Obs, then by Enter into the date
  EXPECT_EQ(nome(), "Bia");
  Press(form, Qt::Key_Tab);
  ASSERT_TRUE(form->E_Data->hasFocus());
  Type(form, "03/04/2025");
  Press(form, Qt::Key_Return);                       // Enter moves on, into the money field
  ASSERT_TRUE(form->E_Valor->hasFocus());
  Type(form, "7,25");
  Press(form, Qt::Key_Backtab);                      // back into the date
  EXPECT_DOUBLE_EQ(q.FieldByName("VALOR").AsFloat(), 7.25);
  EXPECT_EQ(q.FieldByName("DATA").AsString(), "03/04/2025");
  Type(form, "05/05/2025");
  Press(form, Qt::Key_Tab);
  Type(form, "8");
  Press(form, Qt::Key_Tab);
  EXPECT_EQ(q.FieldByName("DATA").AsString(), "05/05/2025");
  EXPECT_DOUBLE_EQ(q.FieldByName("VALOR").AsFloat(), 8);

  // Back in the field after the error box of its exit: the correction replaces the refused text.
  ui.AllowErrors();
  form->E_Data->SetFocus();
  Type(form, "31/02/2026");
  Press(form, Qt::Key_Tab);
  ASSERT_TRUE(form->E_Data->hasFocus());
  Type(form, "17/12/2026");
  Press(form, Qt::Key_Tab);
  EXPECT_EQ(q.FieldByName("DATA").AsString(), "17/12/2026");
  form->abortOnExit = true;
  ui.AnswerBox(mrOk, "Nome inválido!");
  form->E_Nome->SetFocus();
  Type(form, "Cid");
  Press(form, Qt::Key_Tab);
  ASSERT_TRUE(form->E_Nome->hasFocus());
  form->abortOnExit = false;
  Type(form, "Duda");
  Press(form, Qt::Key_Tab);
  EXPECT_EQ(nome(), "Duda");
  // A click puts the cursor where it falls, and the text stays.
  QTest::mouseClick(form->E_Codigo, Qt::LeftButton, {}, QPoint(2, form->E_Codigo->height() / 2));
  EXPECT_FALSE(form->E_Codigo->hasSelectedText());
}

// What the clerk is told when a typed value cannot be read, when the code moves the cursor to a field
// that cannot take it, and when the database is gone: Portuguese, saying what to do; a bad value keeps
// the cursor in its field.
TEST_F(WindowTest, ClerkMessagesArePortugueseAndSayWhatToDo) {
  open();
  ui.AllowErrors();
  struct Caso {
    TEditBox* campo;
    const char* digitado;
    const char* mensagem;
  } casos[] = {
      {form->E_Valor, "12abc,5x", "'12abc,5x' não é um número válido. Digite o valor com vírgula decimal, como 1.234,56."},
      {form->E_Data, "31/02/2026", "'31/02/2026' não é uma data válida. Digite uma data existente, como dd/mm/aaaa."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.digitado);
    ui.errors.clear();
    c.campo->SetFocus();
    c.campo->selectAll();
    Type(form, c.digitado);
    Press(form, Qt::Key_Tab);
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_EQ(ui.errors[0], QString::fromUtf8(c.mensagem));
    EXPECT_TRUE(c.campo->hasFocus());
    c.campo->selectAll();
    Press(form, Qt::Key_Delete);
    Press(form, Qt::Key_Tab);
  }
  ui.errors.clear();
  form->E_Nome->SetEnabled(false);
  SafeCall([&] { form->E_Nome->SetFocus(); });
  ASSERT_EQ(ui.errors.size(), 1u);
  EXPECT_EQ(ui.errors[0], QStringLiteral("Este campo está desabilitado ou oculto e não pode receber o cursor agora. "
                                         "Preencha os campos anteriores e tente novamente."));
  ui.errors.clear();
  database.Close();
  SafeCall([&] { exec("SELECT 1 FROM DUAL"); });
  ASSERT_EQ(ui.errors.size(), 1u);
  EXPECT_EQ(ui.errors[0], QStringLiteral("O banco de dados 'Data_Base' não está conectado. Feche a janela e abra o módulo novamente."));
}

TEST_F(WindowTest, FileDialogsShellAndClipboardGoThroughTheSeams) {
  TSaveDialog save;
  save.Filter = "Planilha (*.xls)|*.xls";
  ui.ChooseFile("/tmp/lista.xls");
  ui.ChooseFile("");
  EXPECT_TRUE(save.Execute());
  EXPECT_EQ(save.FileName, "/tmp/lista.xls");
  EXPECT_FALSE(save.Execute());
  EXPECT_TRUE(ShellPrint("/tmp/boleto.pdf"));
  EXPECT_TRUE(ShellOpen("/tmp/anexo.doc"));
  ASSERT_EQ(ui.shell.size(), 2u);
  EXPECT_EQ(ui.shell[0].Verb, "print");
  EXPECT_EQ(ui.shell[1].File, "/tmp/anexo.doc");
  Clipboard().SetAsText("ORA-00001");
  EXPECT_EQ(ui.clipboard, "ORA-00001");
  EXPECT_EQ(Clipboard().AsText(), "ORA-00001");
  // Erro: the box, then the silent abort.
  ui.AnswerBox(mrOk, "Informe o cliente!");
  EXPECT_THROW(Erro("Informe o cliente!", kCaptionAtencao), rtl::EAbort);
  EXPECT_EQ(ui.boxes.back().Caption, ".:: Atenção ::.");
  EXPECT_EQ(ui.boxes.back().Type, mtError);
}

TEST_F(WindowTest, TypingInAGridCellEditsTheRecord) {
  open();
  form->Grid->SetFocus();
  form->Grid->SetSelectedIndex(1);
  Press(form, Qt::Key_Z);                              // opens the cell editor with the key
  EXPECT_EQ(q.State(), db::TDataSetState::dsEdit);
  Press(form, Qt::Key_Tab);                            // leaves the cell: the field takes the text
  EXPECT_EQ(nome(), "z");
  form->Grid->SetReadOnly(true);
  q.Cancel();
  form->Grid->SetSelectedIndex(1);
  Press(form, Qt::Key_X);
  EXPECT_EQ(q.State(), db::TDataSetState::dsBrowse);
  EXPECT_EQ(nome(), "Ana");
}

// A descendant's FormDestroy runs once, while the window is whole, when the window is freed.
namespace {
struct DestroyLog : ui::TForm {
  DestroyLog(ui::TComponent* owner, QString name, QStringList& log)
      : ui::TForm(owner, name), log_(log) {}
  void FormDestroy(ui::TObject*) override { log_ << Name(); }
  QStringList& log_;
};
}  // namespace

TEST(FormDestroy, DescendantStepRunsOnceWhenTheWindowIsFreed) {
  ui::Application();
  QStringList log;
  auto* solta = ui::Create<DestroyLog>(nullptr, QStringLiteral("F_Solta"), log);
  ui::FreeAndNil(solta);
  EXPECT_EQ(log, QStringList({"F_Solta"}));
  EXPECT_EQ(solta, nullptr);
}

// Two buttons in sight whose captions give one Alt key: the first in the tab order keeps it, the
// other's key moves to a free letter of its caption (the caption itself unchanged), and each key
// presses its own button; a key moved gives way again when the buttons' sight or captions change, and
// stays where it is when a button is disabled.
TEST_F(WindowTest, ButtonsInSightNeverShareAnAltKey) {
  form = Create<TF_Teste>(nullptr, &q);
  auto* imprime = new TSpeedButton(form->Panel_ToolBar, "b_imprime", "&Imprime");
  auto* identico = new TRadioButton(form->Panel_Dados, "RadioIdentico", QString::fromUtf8("&Idêntico"));
  auto* detalhe = new TSpeedButton(form->Panel_ToolBar, "b_detalhe", "&Detalhes");
  auto* salvar = new TButton(form->Panel_Dados, "B_Salvar", "&Salvar");
  for (TSpeedButton* b : {imprime, detalhe}) b->OnClick = [this, b](TObject*) { form->log << b->objectName(); };
  salvar->OnClick = [this](TObject*) { form->log << "B_Salvar"; };
  form->Show();
  form->activateWindow();
  QTest::qWaitForWindowActive(form);
  form->log.clear();

  // B_Grava, B_Sair, then b_imprime, RadioIdentico, b_detalhe, B_Salvar in the tab order.
  EXPECT_EQ(imprime->text(), "&Imprime");
  EXPECT_EQ(identico->text(), QString::fromUtf8("Idê&ntico"));   // D is b_detalhe's, ê takes two keys
  EXPECT_EQ(identico->Caption(), QString::fromUtf8("&Idêntico"));
  EXPECT_EQ(salvar->text(), "S&alvar");
  EXPECT_EQ(ui::AcceleratorOf(salvar->text()), QChar('A'));
  // (A radio button takes the focus from the edit and is checked after the toolkit's click animation.)
  const auto botoes = [this] { return form->log.filter(QRegularExpression(QStringLiteral("^[bB]_"))); };
  for (Qt::Key k : {Qt::Key_I, Qt::Key_N, Qt::Key_A, Qt::Key_D}) Press(form, k, Qt::AltModifier);
  QTest::qWait(250);
  EXPECT_EQ(botoes(), QStringList({"b_imprime", "B_Salvar", "b_detalhe"}));
  EXPECT_TRUE(identico->isChecked());

  // Grava now reads "&Desfazer" and comes first: b_detalhe's key moves.
  form->B_Grava->SetCaption("&Desfazer");
  EXPECT_EQ(detalhe->text(), "D&etalhes");
  form->log.clear();
  Press(form, Qt::Key_E, Qt::AltModifier);
  Press(form, Qt::Key_D, Qt::AltModifier);
  EXPECT_EQ(botoes(), QStringList({"b_detalhe", "B_GravaClick"}));

  // With b_imprime hidden the radio button has its own key back; shown again, it gives it up.
  imprime->Hide();
  EXPECT_EQ(identico->text(), QString::fromUtf8("&Idêntico"));
  identico->setChecked(false);
  Press(form, Qt::Key_I, Qt::AltModifier);
  QTest::qWait(250);
  EXPECT_TRUE(identico->isChecked());
  imprime->Show();
  EXPECT_EQ(identico->text(), QString::fromUtf8("Idê&ntico"));
  imprime->SetEnabled(false);   // disabled, a button keeps its key: no key moves
  EXPECT_EQ(identico->text(), QString::fromUtf8("Idê&ntico"));
  imprime->SetEnabled(true);

  // A caption set anew is the button's own again, its key worked out from it.
  identico->SetCaption(QString::fromUtf8("Mai&úsculas"));
  EXPECT_EQ(identico->text(), QString::fromUtf8("Mai&úsculas"));
  EXPECT_EQ(ui::AcceleratorOf("&&Sair"), QChar());
  EXPECT_EQ(ui::AcceleratorOf("A && &B"), QChar('B'));
}
