// The detail-window bases driven as a list window drives them: new, edit, view and delete on the
// list's dataset, the save cycle with its commit hook, the question on closing and the read-only mode.
#include <QApplication>

#include "core/c_detailgrid.h"
#include "fixture.h"
#include "platform/ui/application.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/language.h"

namespace {

using db::TDataSetState;

// A detail window as the business windows make them: a code field, an extra button, a button its
// designer left disabled and a detail grid.
template <class Base>
class TF_TesteDetalhe : public Base {
 public:
  // The fixed name is the one the tests pass to OnModal, so both must change together. The
  // inherited members are reached through this-> because the base depends on the template
  // parameter and plain names would not be looked up in it.
  explicit TF_TesteDetalhe(ui::TComponent* owner) : Base(owner, QStringLiteral("F_TesteDetalhe")) {
    E_Nome = new ui::TDBEdit(this, QStringLiteral("E_Nome"));
    E_Nome->SetBounds(10, 60, 200, 24);
    E_Id = new ui::TDBEdit(this, QStringLiteral("E_Id"));
    E_Id->SetBounds(10, 90, 200, 24);
    B_Extra = new ui::TSpeedButton(this->ToolBar1, QStringLiteral("B_Extra"), QStringLiteral("&Extra"));
    B_Inativo = new ui::TSpeedButton(this->ToolBar1, QStringLiteral("B_Inativo"), QStringLiteral("&Inativo"));
    // A button that starts out disabled shows whether leaving the read-only mode gives back the
    // saved state or simply enables everything.
    B_Inativo->SetEnabled(false);
    DBGrid1 = new ui::TDBGrid(this, QStringLiteral("DBGrid1"));
    DBGrid1->SetBounds(10, 120, 400, 200);
  }
  // The binding is kept out of the constructor because the data source belongs to the test
  // fixture. It is called once, before the window is first shown.
  void Liga(db::TDataSource* ds) {
    E_Nome->SetDataSource(ds);
    E_Nome->SetDataField(QStringLiteral("NOME"));
    E_Id->SetDataSource(ds);
    E_Id->SetDataField(QStringLiteral("ID"));
    DBGrid1->SetDataSource(ds);
  }
  // The count is taken before the base handler runs, so a show is counted even if that handler
  // throws. The tests compare counts to see whether the handler was run again or was detached.
  void FormShow(ui::TObject* s) override {
    ++shows;
    Base::FormShow(s);
  }
  ui::TDBEdit* E_Nome = nullptr;
  ui::TDBEdit* E_Id = nullptr;
  ui::TSpeedButton* B_Extra = nullptr;
  ui::TSpeedButton* B_Inativo = nullptr;
  ui::TDBGrid* DBGrid1 = nullptr;
  int shows = 0;
};

template <class Base>
class DetalheTest : public BasesFixture {
 protected:
  using Janela = TF_TesteDetalhe<Base>;
  // The base must run first: it prepares the query and the data source that the new window is
  // bound to.
  void SetUp() override {
    BasesFixture::SetUp();
    // The window is created without an owner, so the unique_ptr alone is responsible for deleting
    // it.
    w.reset(ui::Create<Janela>(nullptr));
    w->Liga(&fonte);
  }
  // The window goes first, because its controls are bound to the data source and the query that
  // the base then closes.
  void TearDown() override {
    w.reset();
    BasesFixture::TearDown();
  }
  // The values go straight into the fields and nothing is posted, so the dataset must already be
  // inserting or editing.
  void Preenche(int id, const QString& nome) {
    lista.FieldByName(QStringLiteral("ID")).SetAsInteger(id);
    lista.FieldByName(QStringLiteral("NOME")).SetAsString(nome);
  }
  // The states the read-only mode switches, as a list: buttons and entries enabled, grid read-only.
  std::vector<bool> Estados() const {
    // The expected lists in the tests depend on this order. The last entry has the opposite sense
    // of the others: true means that the grid is read-only, so a normal window ends in false.
    return {w->B_Novo->Enabled(), w->B_Grava->Enabled(), w->B_Sair->Enabled(), w->B_Extra->Enabled(),
            w->B_Inativo->Enabled(), w->Novo1->Enabled(), w->Grava1->Enabled(), w->Sair1->Enabled(),
            w->Adiciona1->Enabled(), w->DBGrid1->ReadOnly()};
  }
  std::unique_ptr<Janela> w;
};

using Geracoes = ::testing::Types<TF_DetailGrid2, TF_DetailGrid5>;
// Each typed test below runs twice, once on each base class, so it may rely only on behaviour the
// two have in common.
TYPED_TEST_SUITE(DetalheTest, Geracoes);

TYPED_TEST(DetalheTest, NovoDigitaSairCancelaFicaENaoDescarta) {
  this->lista.Open();
  // Answers and window handlers are consumed in the order they are queued. This answer belongs to
  // the first handler, the No further down to the second.
  this->ui.AnswerBox(ui::mrCancel, QStringLiteral("Dados alterados. Deseja gravar o registro?"));
  this->ui.OnModal(QStringLiteral("F_TesteDetalhe"), [this](ui::TForm&) {
    EXPECT_EQ(this->lista.State(), TDataSetState::dsInsert);
    this->Preenche(1, QStringLiteral("Um"));
    this->w->B_Sair->Click();
    EXPECT_TRUE(this->w->Visible());   // Cancel keeps the window open, the record in insertion
    EXPECT_EQ(this->lista.State(), TDataSetState::dsInsert);
  });
  // The Cancel leaves the window open, so this second handler acts on the same showing. It leaves
  // through the menu item instead of the button, and No discards the record.
  this->ui.AnswerBox(ui::mrNo, QStringLiteral("Deseja gravar"));
  this->ui.OnModal(QStringLiteral("F_TesteDetalhe"), [this](ui::TForm&) { this->w->Sair1->Click(); });
  this->w->NovoRegistro(&this->lista);
  EXPECT_EQ(this->ui.boxes.size(), 2u);
  // The discarded record must be gone from three places: the dataset's rows, its cache of pending
  // updates and the table itself.
  EXPECT_EQ(this->lista.RecordCount(), 0);
  EXPECT_FALSE(this->lista.UpdatesPending());
  EXPECT_EQ(this->lista.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(this->linhas(), 0);
}

TYPED_TEST(DetalheTest, NovoDuasVezesGravaOPrimeiroEInsereOutro) {
  this->lista.Open();
  this->ui.OnModal(QStringLiteral("F_TesteDetalhe"), [this](ui::TForm&) {
    this->Preenche(1, QStringLiteral("Um"));
    // The count is read once the window is already showing, so the difference checked below comes
    // from the New button alone.
    const int shows = this->w->shows;
    // New on a filled record saves it without a question and then starts another insertion in the
    // same window.
    this->w->B_Novo->Click();
    EXPECT_EQ(this->linhas(), 1);                 // saved and committed
    EXPECT_FALSE(this->database->InTransaction());
    EXPECT_EQ(this->lista.State(), TDataSetState::dsInsert);
    EXPECT_EQ(this->w->shows, shows + 1);          // the show handler ran again
    this->Preenche(2, QStringLiteral("Dois"));
    // Saving also closes the window, so the handler needs no exit click.
    this->w->B_Grava->Click();
  });
  this->w->NovoRegistro(&this->lista);
  EXPECT_EQ(this->linhas(), 2);
  EXPECT_EQ(this->lista.RecordCount(), 2);
  EXPECT_FALSE(this->lista.UpdatesPending());
  EXPECT_TRUE(this->ui.boxes.empty());
}

TYPED_TEST(DetalheTest, GanchoQueFalhaDesfazTudoEASegundaGravacaoEscreveUmaVez) {
  this->lista.Open();
  // The hook's exception is expected here; it is then collected in the error list that the test
  // inspects at the end.
  this->ui.AllowErrors();
  int chamadas = 0;
  std::vector<bool> argumentos;
  // The hook fails on its first call only, so the same record can be saved again from the same
  // window.
  this->w->OnCommit = [&](bool exclusao) {
    argumentos.push_back(exclusao);
    if (++chamadas == 1) throw rtl::Exception(QStringLiteral("falha no gancho"));
  };
  this->ui.OnModal(QStringLiteral("F_TesteDetalhe"), [this](ui::TForm&) {
    this->Preenche(7, QStringLiteral("Sete"));
    // SafeCall reports the failure by returning false, which lets the handler go on and check the
    // window after the rollback.
    EXPECT_FALSE(ui::SafeCall([this] { this->w->B_Grava->Click(); }));
    EXPECT_EQ(this->linhas(), 0);                  // rolled back
    EXPECT_FALSE(this->database->InTransaction());
    // The record comes back as an edit, not as an insertion, although the table has no such row.
    // The second save must still insert it, and only once, which the count of 1 at the end
    // confirms.
    EXPECT_EQ(this->lista.State(), TDataSetState::dsEdit);   // back in editing
    EXPECT_TRUE(this->w->Visible());
    this->w->B_Grava->Click();
  });
  this->w->NovoRegistro(&this->lista);
  ASSERT_EQ(this->ui.errors.size(), 1u);
  EXPECT_EQ(this->ui.errors[0], QStringLiteral("falha no gancho"));
  EXPECT_EQ(this->linhas(), 1);
  EXPECT_EQ(this->one(QStringLiteral("SELECT NOME FROM KOLVA.TESTE_BASE WHERE ID = 7")).toString(), QStringLiteral("Sete"));
  // The hook's argument is false for a save; the delete test further down gets true.
  EXPECT_EQ(argumentos, (std::vector<bool>{false, false}));
}

TYPED_TEST(DetalheTest, SemDireitoDeAlterarSomenteLeituraENovoRestaura) {
  this->exec(QStringLiteral("INSERT INTO KOLVA.TESTE_BASE (ID, NOME) VALUES (1, 'Um')"));
  this->lista.Open();
  // The starting state is recorded to be compared after the read-only mode. Its only disabled
  // entry is the button switched off by the window's constructor.
  const std::vector<bool> antes = this->Estados();
  ASSERT_EQ(antes, (std::vector<bool>{true, true, true, true, false, true, true, true, true, false}));
  // Only the exit button and the exit menu item, third and eighth in the list, stay enabled, and
  // the grid turns read-only.
  const std::vector<bool> somenteLeitura = {false, false, true, false, false, false, false, true, false, true};
  // The 1 in the second position takes away the right to alter; the zeros set further down give it
  // back.
  this->setRights(0, 1, 0);
  // Twice: a second read-only edit keeps the states the first one saved.
  for (int vez = 0; vez < 2; ++vez) {
    this->ui.OnModal(QStringLiteral("F_TesteDetalhe"), [&](ui::TForm&) {
      EXPECT_TRUE(this->w->NO_Update);
      EXPECT_EQ(this->Estados(), somenteLeitura);
      // The change is made through the field, past the locked controls, so there is something to
      // lose: leaving must drop it silently and the table must keep 'Um'.
      this->lista.FieldByName(QStringLiteral("NOME")).SetAsString(QStringLiteral("Mudou"));
      this->w->B_Sair->Click();   // asks nothing
    });
    this->w->AlteraRegistro(&this->lista);
    EXPECT_EQ(this->lista.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(this->Estados(), somenteLeitura);   // restored only by the next New
  }
  EXPECT_TRUE(this->ui.boxes.empty());
  EXPECT_EQ(this->one(QStringLiteral("SELECT NOME FROM KOLVA.TESTE_BASE WHERE ID = 1")).toString(), QStringLiteral("Um"));

  this->setRights(0, 0, 0);
  // The count is taken after the two read-only rounds, so the check below measures only the show
  // caused by New.
  const int shows = this->w->shows;
  this->ui.OnModal(QStringLiteral("F_TesteDetalhe"), [&](ui::TForm&) {
    EXPECT_EQ(this->Estados(), antes);
    this->w->B_Sair->Click();   // nothing typed: nothing to ask
  });
  this->w->NovoRegistro(&this->lista);
  EXPECT_EQ(this->w->shows, shows + 1);   // the show handler is back
  // The saved states are used up by the restore, so a later read-only edit starts with an empty
  // list.
  EXPECT_EQ(this->w->SavedObjectsCount(), 0);
  EXPECT_EQ(this->lista.RecordCount(), 1);
}

TYPED_TEST(DetalheTest, ConsultaNaoEditaEDevolveGravaENovo) {
  this->exec(QStringLiteral("INSERT INTO KOLVA.TESTE_BASE (ID, NOME) VALUES (1, 'Um')"));
  this->lista.Open();
  this->ui.OnModal(QStringLiteral("F_TesteDetalhe"), [this](ui::TForm&) {
    EXPECT_EQ(this->lista.State(), TDataSetState::dsBrowse);
    EXPECT_FALSE(this->w->B_Grava->Enabled());
    EXPECT_FALSE(this->w->B_Novo->Enabled());
    EXPECT_FALSE(this->w->Grava1->Enabled());
    EXPECT_FALSE(this->w->Novo1->Enabled());
    EXPECT_TRUE(this->w->B_Sair->Enabled());
    this->w->B_Sair->Click();
  });
  // Unlike the read-only mode, which lasts until the next New, viewing gives its disabled controls
  // back as soon as the window closes.
  this->w->ConsultaRegistro(&this->lista);
  EXPECT_TRUE(this->w->B_Grava->Enabled());
  EXPECT_TRUE(this->w->B_Novo->Enabled());
  EXPECT_TRUE(this->w->Grava1->Enabled());
  EXPECT_TRUE(this->w->Novo1->Enabled());
}

// The exit check of the field being typed runs once, with the typed text already in the field, before
// the record is posted.
TYPED_TEST(DetalheTest, GravarRodaASaidaDoCampoDigitado) {
  this->lista.Open();
  QStringList vistos;
  this->w->E_Nome->OnExit = [&](ui::TObject* s) {
    EXPECT_EQ(s, this->w->E_Nome);
    vistos << this->lista.FieldByName(QStringLiteral("NOME")).AsString();
  };
  this->ui.OnModal(QStringLiteral("F_TesteDetalhe"), [&](ui::TForm&) {
    // The code is set directly in the field, so that the name box is the only control with typed
    // text when the save starts.
    this->lista.FieldByName(QStringLiteral("ID")).SetAsInteger(3);
    this->w->E_Nome->SetFocus();
    ui::testkit::Type(this->w->E_Nome, QStringLiteral("Digitado"));
    this->w->B_Grava->Click();
  });
  this->w->NovoRegistro(&this->lista);
  // Comparing the whole list checks two things at once: the handler ran exactly once, and it
  // already saw the typed text.
  EXPECT_EQ(vistos, QStringList{QStringLiteral("Digitado")});
  EXPECT_EQ(this->one(QStringLiteral("SELECT NOME FROM KOLVA.TESTE_BASE WHERE ID = 3")).toString(),
            QStringLiteral("Digitado"));
  EXPECT_TRUE(static_cast<bool>(this->w->E_Nome->OnExit));   // attached again
}

TYPED_TEST(DetalheTest, EnterPassaAdianteMasOMemoGuardaOEnter) {
  // This memo is not bound to a field, so its text never changes the record and the window can
  // close at the end without a question.
  auto* memo = new ui::TMemo(this->w.get(), QStringLiteral("M_Obs"));
  memo->SetBounds(220, 60, 200, 50);
  this->lista.Open();
  this->ui.OnModal(QStringLiteral("F_TesteDetalhe"), [&](ui::TForm&) {
    this->w->E_Nome->SetFocus();
    ui::testkit::Press(this->w->E_Nome, Qt::Key_Return);
    // Only the loss of focus is checked, not which control receives it, since that depends on the
    // tab order of each base.
    EXPECT_NE(this->w->ActiveControl(), this->w->E_Nome);
    memo->SetFocus();
    ui::testkit::Type(memo, QStringLiteral("a"));
    ui::testkit::Press(memo, Qt::Key_Return);
    ui::testkit::Type(memo, QStringLiteral("b"));
    EXPECT_EQ(this->w->ActiveControl(), memo);
    // Two lines prove that Enter was kept as a line break and did not move on to the next control.
    EXPECT_EQ(memo->Lines(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    this->w->Sair1->Click();
  });
  this->w->NovoRegistro(&this->lista);
}

// A fast typist presses Alt+G and Esc together: the save acts when its key is pressed, with the
// text typed so far, and the Esc that follows finds the window closed. Nothing asks, nothing is lost,
// and no late click comes afterwards.
TYPED_TEST(DetalheTest, AltGEEscJuntosGravamOQueFoiDigitado) {
  this->lista.Open();
  int gravacoes = 0;
  this->w->OnCommit = [&](bool) { ++gravacoes; };
  this->ui.OnModal(QStringLiteral("F_TesteDetalhe"), [&](ui::TForm&) {
    this->lista.FieldByName(QStringLiteral("ID")).SetAsInteger(4);
    this->w->E_Nome->SetFocus();
    ui::testkit::Type(this->w->E_Nome, QStringLiteral("Veloz"));
    // No event is processed between the two keys.
    ui::testkit::Press(this->w.get(), Qt::Key_G, Qt::AltModifier);
    EXPECT_FALSE(this->w->isVisible());
    ui::testkit::Press(this->w.get(), Qt::Key_Escape);
  });
  this->w->NovoRegistro(&this->lista);
  QTest::qWait(250);   // longer than a button's click animation
  EXPECT_TRUE(this->ui.boxes.empty());
  // One commit shows that the Esc started no second save, and the empty box list above shows that
  // it asked nothing.
  EXPECT_EQ(gravacoes, 1);
  EXPECT_EQ(this->one(QStringLiteral("SELECT NOME FROM KOLVA.TESTE_BASE WHERE ID = 4")).toString(), QStringLiteral("Veloz"));
  EXPECT_EQ(this->lista.State(), TDataSetState::dsBrowse);
}

// A close takes the text still in the focused editor into its field first: Esc while typing in an
// edit box, or a mouse click on "Sair" after typing in a memo (the button takes no focus), asks the
// question, and Yes saves what was typed.
TYPED_TEST(DetalheTest, FecharComTextoNoEditorFocadoPergunta) {
  // The memo and the name box are bound to the same field, so both cases change the same column of
  // the same row.
  auto* memo = new ui::TDBMemo(this->w.get(), QStringLiteral("M_Nome"));
  memo->SetBounds(220, 60, 200, 50);
  memo->SetDataSource(&this->fonte);
  memo->SetDataField(QStringLiteral("NOME"));
  this->exec(QStringLiteral("INSERT INTO KOLVA.TESTE_BASE (ID, NOME) VALUES (1, 'Um')"));
  this->lista.Open();
  struct Caso {
    ui::TControl* editor;
    bool esc;   // else a mouse click on "Sair"
    const char* digitado;
  } casos[] = {{this->w->E_Nome, true, " editado"}, {memo, false, " no memo"}};
  // The expected text grows with each case, because the second starts from what the first one
  // saved: 'Um', then 'Um editado', then 'Um editado no memo'.
  QString esperado = QStringLiteral("Um");
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.digitado);
    esperado += QString::fromUtf8(c.digitado);
    this->ui.AnswerBox(ui::mrYes, QStringLiteral("Dados alterados. Deseja gravar o registro?"));
    this->ui.OnModal(QStringLiteral("F_TesteDetalhe"), [&](ui::TForm&) {
      c.editor->SetFocus();
      // The caret is moved to the end so that the typed text is appended to the stored one instead
      // of replacing or splitting it.
      QTest::keyClick(c.editor->Widget(), Qt::Key_End);
      ui::testkit::Type(c.editor->Widget(), QString::fromUtf8(c.digitado));
      // Esc goes to the editor's own widget, as it would from the keyboard. The other case uses a
      // real mouse click, because calling Click on the button would skip the question of who holds
      // the focus.
      if (c.esc) ui::testkit::Press(c.editor->Widget(), Qt::Key_Escape);
      else QTest::mouseClick(this->w->B_Sair, Qt::LeftButton);
      EXPECT_FALSE(this->w->isVisible());
    });
    this->w->AlteraRegistro(&this->lista);
    EXPECT_EQ(this->ui.boxes.size(), 1u);
    // The list is emptied so that the count of one holds for each case separately.
    this->ui.boxes.clear();
    EXPECT_EQ(this->one(QStringLiteral("SELECT NOME FROM KOLVA.TESTE_BASE WHERE ID = 1")).toString(), esperado);
  }
}

// ---- Delete ----

using ExclusaoTest = BasesFixture;

TEST_F(ExclusaoTest, DetailGrid2PerguntaEExcluiNumaTransacao) {
  exec(QStringLiteral("INSERT INTO KOLVA.TESTE_BASE (ID, NOME) VALUES (1, 'Um')"));
  exec(QStringLiteral("INSERT INTO KOLVA.TESTE_BASE (ID, NOME) VALUES (2, 'Dois')"));
  lista.Open();
  std::unique_ptr<TF_DetailGrid2> w(ui::Create<TF_DetailGrid2>(nullptr));
  std::vector<bool> ganchos;
  w->OnCommit = [&](bool exclusao) { ganchos.push_back(exclusao); };
  // The No must leave the row in place and must not reach the commit hook, which is why the hook's
  // list ends with a single entry after two delete calls.
  ui.AnswerBox(ui::mrNo, QStringLiteral("Deseja excluir registro?"));
  w->ExcluiRegistro(&lista);
  EXPECT_EQ(linhas(), 2);
  ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
  w->ExcluiRegistro(&lista);
  EXPECT_EQ(linhas(), 1);
  EXPECT_EQ(one(QStringLiteral("SELECT ID FROM KOLVA.TESTE_BASE")).toInt(), 2);
  // The hook gets true for a delete, where a save passes false.
  EXPECT_EQ(ganchos, std::vector<bool>{true});
  EXPECT_FALSE(lista.UpdatesPending());
  EXPECT_FALSE(database->InTransaction());
}

TEST_F(ExclusaoTest, DetailGrid5SemPerguntarDecidePelaResposta) {
  exec(QStringLiteral("INSERT INTO KOLVA.TESTE_BASE (ID, NOME) VALUES (1, 'Um')"));
  exec(QStringLiteral("INSERT INTO KOLVA.TESTE_BASE (ID, NOME) VALUES (2, 'Dois')"));
  lista.Open();
  std::unique_ptr<TF_DetailGrid5> w(ui::Create<TF_DetailGrid5>(nullptr));
  // With the question switched off, the third argument takes the place of the user's answer: No
  // and Cancel delete nothing, Yes deletes the current row.
  w->ExcluiRegistro(&lista, false, ui::mrNo);
  w->ExcluiRegistro(&lista, false, ui::mrCancel);
  EXPECT_EQ(linhas(), 2);
  w->ExcluiRegistro(&lista, false, ui::mrYes);   // no box at all
  EXPECT_EQ(linhas(), 1);
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ExclusaoTest, FalhaNaExclusaoDesfazECancelaOCache) {
  exec(QStringLiteral("INSERT INTO KOLVA.TESTE_BASE (ID, NOME) VALUES (1, 'Um')"));
  lista.Open();
  std::unique_ptr<TF_DetailGrid5> w(ui::Create<TF_DetailGrid5>(nullptr));
  w->OnCommit = [](bool) { throw rtl::Exception(QStringLiteral("não pode")); };
  // The exception reaches the caller, but only after the clean-up: the row is back in both table
  // and dataset, and no transaction stays open.
  EXPECT_THROW(w->ExcluiRegistro(&lista, false, ui::mrYes), rtl::Exception);
  EXPECT_EQ(linhas(), 1);
  EXPECT_EQ(lista.RecordCount(), 1);   // the cached delete is cancelled
  EXPECT_FALSE(lista.UpdatesPending());
  EXPECT_FALSE(database->InTransaction());
}

// A save commits whatever transaction is active, also the caller's.
TEST_F(ExclusaoTest, GravarConfirmaATransacaoDoChamador) {
  lista.Open();
  std::unique_ptr<TF_DetailGrid5> w(ui::Create<TF_DetailGrid5>(nullptr));
  database->StartTransaction();
  exec(QStringLiteral("INSERT INTO KOLVA.TESTE_BASE (ID, NOME) VALUES (9, 'Do chamador')"));
  // The table is assigned by hand because New and Save are called directly here, without
  // NovoRegistro and without showing the window.
  w->MainTable = &lista;
  w->Novo();
  lista.FieldByName(QStringLiteral("ID")).SetAsInteger(10);
  w->Grava();
  EXPECT_FALSE(database->InTransaction());
  // The caller's rollback comes too late: the save has already committed both rows, 9 from the
  // caller and 10 from the window, so the count stays at 2.
  database->Rollback();
  EXPECT_EQ(linhas(), 2);
}

// ---- Texts of the second generation ----

TEST_F(ExclusaoTest, DetailGrid5FalaAsTresLinguas) {
  exec(QStringLiteral("INSERT INTO KOLVA.TESTE_BASE (ID, NOME) VALUES (1, 'Um')"));
  lista.Open();
  std::unique_ptr<TF_DetailGrid5> w5(ui::Create<TF_DetailGrid5>(nullptr));
  std::unique_ptr<TF_DetailGrid2> w2(ui::Create<TF_DetailGrid2>(nullptr));
  ui::TsiLangDispatcher idiomas;
  w5->siLang->SetDispatcher(&idiomas);
  w2->siLang->SetDispatcher(&idiomas);
  struct Caso {
    int idioma;
    QString excluir, gravar, novo, sair, adiciona, exclui;
  };
  // Language 1 comes last on purpose, so that the return to Portuguese is tested as a real switch
  // and not as the starting state.
  const Caso casos[] = {
      {2, "Desea borrar el registro?", "Desea gravar el registro?", "&Nuevo", "&Salir", "&Añade", "&Borra"},
      {3, "Do you delete record?", "Do you save record?", "&New", "E&xit", "&Adds", "&Delete"},
      {1, "Deseja excluir registro?", "Dados alterados. Deseja gravar o registro?", "&Novo", "&Sair", "&Adiciona", "&Exclui"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.idioma);
    idiomas.SetActiveLanguage(c.idioma);
    EXPECT_EQ(w5->siLang->GetText(QStringLiteral("IDS_0")), c.excluir);
    EXPECT_EQ(w5->siLang->GetText(QStringLiteral("IDS_1")), c.gravar);
    // The two pointers are cast to the common base because a braced list in a range-based for
    // needs elements of one type.
    for (TF_DetailGridBase* w : {static_cast<TF_DetailGridBase*>(w5.get()), static_cast<TF_DetailGridBase*>(w2.get())}) {
      EXPECT_EQ(w->Novo1->Caption(), c.novo);
      EXPECT_EQ(w->Sair1->Caption(), c.sair);
      EXPECT_EQ(w->Adiciona1->Caption(), c.adiciona);
      EXPECT_EQ(w->Exclui1->Caption(), c.exclui);
      // This caption is the same in all three languages, so it has no column in the table of
      // cases.
      EXPECT_EQ(w->Grava1->Caption(), QStringLiteral("&Grava"));
    }
    EXPECT_EQ(w5->B_Novo->Caption(), c.novo);
    EXPECT_EQ(w5->B_Sair->Caption(), c.sair);
    EXPECT_EQ(w2->B_Novo->Caption(), QStringLiteral("&Novo"));   // the classic buttons stay Portuguese
    EXPECT_EQ(w5->B_Grava->Caption(), QStringLiteral("&Grava"));
  }
  idiomas.SetActiveLanguage(2);
  // The delete question must come up in the active language, here Spanish; answering No keeps the
  // row.
  ui.AnswerBox(ui::mrNo, QStringLiteral("Desea borrar el registro?"));
  w5->ExcluiRegistro(&lista, true, ui::mrNone);
  EXPECT_EQ(linhas(), 1);
  idiomas.SetActiveLanguage(1);
}

TEST_F(ExclusaoTest, CliqueTituloOrdenaPeloCampoDaColuna) {
  // The fixture's query ends with its own ORDER BY line. It is taken out so that the whole sort
  // clause seen below comes from the title click.
  lista.SQL.Clear();
  lista.SQL.Add(QStringLiteral("SELECT ID, NOME FROM KOLVA.TESTE_BASE"));
  // The names run against the codes, Zeta with 1 and Alfa with 2, so each sort order puts a
  // different record first.
  exec(QStringLiteral("INSERT INTO KOLVA.TESTE_BASE (ID, NOME) VALUES (1, 'Zeta')"));
  exec(QStringLiteral("INSERT INTO KOLVA.TESTE_BASE (ID, NOME) VALUES (2, 'Alfa')"));
  lista.Open();
  std::unique_ptr<TF_DetailGrid5> w(ui::Create<TF_DetailGrid5>(nullptr));
  auto* grade = new ui::TDBGrid(w.get(), QStringLiteral("DBGrid1"));
  grade->SetDataSource(&fonte);
  ui::TColumn* nome = grade->Columns().Add(QStringLiteral("NOME"), QStringLiteral("Nome"));
  ui::TColumn* id = grade->Columns().Add(QStringLiteral("ID"), QStringLiteral("Id"));
  w->CliqueTitulo(nome);
  // The click adds the two marker comments and a sort line with the quoted field name, then leaves
  // the reopened query on its first record.
  EXPECT_EQ(lista.SQL.lines(), (QStringList{"SELECT ID, NOME FROM KOLVA.TESTE_BASE",
                                            "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"NOME\""}));
  EXPECT_EQ(lista.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("Alfa"));
  // The second click must replace the sort line and not add another one, and the markers must not
  // be doubled.
  w->CliqueTitulo(id);
  EXPECT_EQ(lista.SQL.lines(), (QStringList{"SELECT ID, NOME FROM KOLVA.TESTE_BASE", "/* Clausula WHERE */",
                                            "/* Clausula ORDER BY */", "ORDER BY \"ID\""}));
  EXPECT_EQ(lista.FieldByName(QStringLiteral("NOME")).AsString(), QStringLiteral("Zeta"));
}

}  // namespace

namespace {

// The read-only mode keeps at most 512 control states; the controls past them are left as they are,
// and New gives every saved one back.
TEST_F(ExclusaoTest, SomenteLeituraGuardaNoMaximo512Controles) {
  exec(QStringLiteral("INSERT INTO KOLVA.TESTE_BASE (ID, NOME) VALUES (1, 'Um')"));
  lista.Open();
  std::unique_ptr<TF_DetailGrid5> w(ui::Create<TF_DetailGrid5>(nullptr));
  std::vector<ui::TSpeedButton*> botoes;
  // With 600 buttons the window has more controls than the limit, so some of them are certain to
  // fall outside the saved list.
  for (int i = 0; i < 600; ++i)
    botoes.push_back(new ui::TSpeedButton(w->ToolBar1, QStringLiteral("B_%1").arg(i), QStringLiteral("%1").arg(i)));
  // The helper counts the disabled buttons at the moment of the call, so it has to be called while
  // the window is in the state to be measured.
  auto desligados = [&] {
    int n = 0;
    for (auto* b : botoes) n += b->Enabled() ? 0 : 1;
    return n;
  };
  setRights(0, 1, 0);
  // The value -1 cannot be a count, so a handler that never ran shows up as a failure instead of
  // passing for zero.
  int naJanela = -1;
  ui.OnModal(QStringLiteral("F_DetailGrid5"), [&](ui::TForm&) {
    naJanela = desligados();
    w->B_Sair->Click();
  });
  w->AlteraRegistro(&lista);
  // Entry 0 (the window's show handler) and the 512 controls of entries 1 to 512.
  EXPECT_EQ(w->SavedObjectsCount(), 513);
  // B_Novo, B_Grava and the six menu items but Sair1 (N1 among them) come first in the window's
  // components: 512 - 8 = 504 of the test's buttons are disabled, the other 96 left as they were.
  EXPECT_EQ(naJanela, 504);
  // With the right given back, the next New restores the saved states; the 96 buttons that were
  // never saved were never disabled either, so none may be left off.
  setRights(0, 0, 0);
  ui.OnModal(QStringLiteral("F_DetailGrid5"), [&](ui::TForm&) {
    EXPECT_EQ(desligados(), 0);
    w->B_Sair->Click();
  });
  w->NovoRegistro(&lista);
}

}  // namespace
