// The small base windows: their frame, the Enter rule per line, Esc through the exit entry, and the
// update flags of the grid-pack line.
#include <QApplication>

#include "core/c_global_form.h"
#include "fixture.h"
#include "platform/ui/dbcontrols.h"

namespace {

// A descendant that declares its own exit handler.
class TF_TesteSingle : public TF_Single_Form {
 public:
  // Monta has to run in the constructor body. The nullptr initialisers of E1, M1 and E2 run after
  // the base constructor and before this body, so controls made earlier would be overwritten with
  // null.
  explicit TF_TesteSingle(ui::TComponent* o) : TF_Single_Form(o, QStringLiteral("F_TesteSingle")) { Monta(this); }
  // Counts the call and then hands on to the base handler, so the window still closes as it does
  // without the override.
  void B_SairClick(ui::TObject* s) override {
    ++sair;
    TF_Single_Form::B_SairClick(s);
  }
  // A template because the two test windows have different bases and share only the member names
  // E1, M1 and E2; any window passed here must declare all three. The memo is created between the
  // edits, and the Enter test expects focus to travel in that order, E1, M1, E2.
  template <class W>
  static void Monta(W* w) {
    w->E1 = new ui::TEdit(w, QStringLiteral("E1"));
    w->E1->SetBounds(10, 60, 100, 24);
    w->M1 = new ui::TMemo(w, QStringLiteral("M1"));
    w->M1->SetBounds(10, 90, 200, 50);
    w->E2 = new ui::TEdit(w, QStringLiteral("E2"));
    w->E2->SetBounds(10, 150, 100, 24);
  }
  ui::TEdit* E1 = nullptr;
  ui::TMemo* M1 = nullptr;
  ui::TEdit* E2 = nullptr;
  int sair = 0;
};

// The same three controls on the second line's base, so that a difference in the Enter test comes
// from the base class and not from the layout.
class TF_TesteSingle5 : public TF_Single_Form5 {
 public:
  explicit TF_TesteSingle5(ui::TComponent* o) : TF_Single_Form5(o, QStringLiteral("F_TesteSingle5")) {
    TF_TesteSingle::Monta(this);
  }
  ui::TEdit* E1 = nullptr;
  ui::TMemo* M1 = nullptr;
  ui::TEdit* E2 = nullptr;
};

using BaseTest = BasesFixture;

// Pins texts, borders and shortcuts as each base sets them. The exit entry is in Spanish on
// TF_Consult_Form and in Portuguese on TF_Consult_Form5, so neither text may be copied over the
// other.
TEST_F(BaseTest, MoldurasLegendasEAtalhos) {
  std::unique_ptr<TF_Consult_Form> c(ui::Create<TF_Consult_Form>(nullptr));
  EXPECT_EQ(c->Caption(), QStringLiteral("<Inserir um Título>"));
  EXPECT_EQ(c->BorderStyle(), ui::bsSizeable);
  EXPECT_TRUE(c->KeyPreview);
  EXPECT_EQ(c->B_Sair->Hint(), QStringLiteral("Cerra la pantalla"));
  EXPECT_EQ(c->Sair1->Caption(), QStringLiteral("&Salir"));
  EXPECT_EQ(c->Sair1->ShortCut(), ui::TextToShortCut(QStringLiteral("Esc")));
  EXPECT_EQ(c->b_grafico->Hint(), QStringLiteral("Exibe gráfico"));
  // Looked up by component name rather than by member, so renaming one of these components fails
  // here even if its pointer is still set.
  for (const char* n : {"Panel_ToolBar", "Bevel_Panel", "Panel_TopToolBar", "ToolBar1", "b_legenda", "b_detalhe", "b_imprime"})
    EXPECT_NE(c->FindComponent(QString::fromLatin1(n)), nullptr) << n;

  std::unique_ptr<TF_Consult_Form5> c5(ui::Create<TF_Consult_Form5>(nullptr));
  EXPECT_EQ(c5->B_Sair->Hint(), QStringLiteral("Fechar a janela"));
  EXPECT_EQ(c5->Sair1->Caption(), QStringLiteral("&Sair"));
  EXPECT_EQ(c5->B_Localiza->Caption(), QStringLiteral("&Localizar"));
  EXPECT_EQ(c5->b_detalhe->Hint(), QStringLiteral("Exibir detalhes do item selecionado"));

  std::unique_ptr<TF_Global_Form> g(ui::Create<TF_Global_Form>(nullptr));
  EXPECT_EQ(g->BorderStyle(), ui::bsSingle);
  EXPECT_EQ(g->Position, ui::poScreenCenter);
  // Unlike the consult window above, this base does not preview keys.
  EXPECT_FALSE(g->KeyPreview);

  std::unique_ptr<TFilter> f(ui::Create<TFilter>(nullptr));
  EXPECT_EQ(f->Caption(), QStringLiteral("Filter"));
  EXPECT_EQ(f->B_Cancela->Caption(), QStringLiteral("&Cancela"));

  std::unique_ptr<TCF_DetailGrid7> d7(ui::Create<TCF_DetailGrid7>(nullptr));
  EXPECT_EQ(d7->Sair1->ShortCut(), ui::TextToShortCut(QStringLiteral("Ctrl+F4")));
  EXPECT_EQ(d7->Modifica1->ShortCut(), ui::TextToShortCut(QStringLiteral("Ctrl+Enter")));
  // Compares pointers: the window's own popup has to be the very same menu object as the detail
  // menu, not a copy with equal entries.
  EXPECT_EQ(d7->PopupMenu(), d7->Detail_PopupMenu);
}

// The key is pressed in an edit and not on the window, so the test also covers the way from the
// focused control to the exit entry. A count of exactly 1 shows that the override ran, and ran
// once.
TEST_F(BaseTest, EscRodaOSairDoDescendente) {
  std::unique_ptr<TF_TesteSingle> w(ui::Create<TF_TesteSingle>(nullptr));
  // The script is set before ShowModal, which returns only when the window has closed; the
  // callback acts while it is open.
  ui.OnModal(QStringLiteral("F_TesteSingle"), [&](ui::TForm&) {
    w->E1->SetFocus();
    ui::testkit::Press(w->E1, Qt::Key_Escape);
  });
  EXPECT_EQ(w->ShowModal(), ui::mrCancel);
  EXPECT_EQ(w->sair, 1);
}

// Enter moves on; in a memo the classic line moves on too, the second line keeps the line break.
TEST_F(BaseTest, EnterNoMemoPorGeracao) {
  std::unique_ptr<TF_TesteSingle> w(ui::Create<TF_TesteSingle>(nullptr));
  ui.OnModal(QStringLiteral("F_TesteSingle"), [&](ui::TForm&) {
    w->E1->SetFocus();
    ui::testkit::Press(w->E1, Qt::Key_Return);
    EXPECT_EQ(w->ActiveControl(), w->M1);
    ui::testkit::Type(w->M1, QStringLiteral("a"));
    ui::testkit::Press(w->M1, Qt::Key_Return);
    EXPECT_EQ(w->ActiveControl(), w->E2);
    // Exactly one line: the Enter that moved the focus left no empty second line behind in the
    // memo.
    EXPECT_EQ(w->M1->Lines(), QStringList{QStringLiteral("a")});
    w->Close();
  });
  w->ShowModal();

  std::unique_ptr<TF_TesteSingle5> w5(ui::Create<TF_TesteSingle5>(nullptr));
  ui.OnModal(QStringLiteral("F_TesteSingle5"), [&](ui::TForm&) {
    w5->M1->SetFocus();
    ui::testkit::Type(w5->M1, QStringLiteral("a"));
    ui::testkit::Press(w5->M1, Qt::Key_Return);
    ui::testkit::Type(w5->M1, QStringLiteral("b"));
    // Here the focus stays and the text splits in two, the opposite of the classic result above
    // for the same keys.
    EXPECT_EQ(w5->ActiveControl(), w5->M1);
    EXPECT_EQ(w5->M1->Lines(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    w5->Close();
  });
  w5->ShowModal();
}

// Enter wraps from column index 1 to index 0 inside the grid. The active control is checked as
// well, because the usual Enter rule would move the focus to another control.
TEST_F(BaseTest, EnterNaUltimaColunaDaGradeVoltaAPrimeira) {
  exec(QStringLiteral("INSERT INTO KOLVA.TESTE_BASE (ID, NOME) VALUES (1, 'Um')"));
  lista.Open();
  std::unique_ptr<TCF_Global_Form7> w(ui::Create<TCF_Global_Form7>(nullptr));
  auto* grade = new ui::TDBGrid(w.get(), QStringLiteral("DBGrid1"));
  grade->SetBounds(10, 60, 300, 200);
  grade->SetDataSource(&fonte);
  ui.OnModal(QString(), [&](ui::TForm&) {
    grade->SetFocus();
    grade->SetSelectedIndex(1);
    ui::testkit::Press(grade, Qt::Key_Return);
    EXPECT_EQ(grade->SelectedIndex(), 0);
    EXPECT_EQ(w->ActiveControl(), grade);
    w->Close();
  });
  w->ShowModal();
}

TEST_F(BaseTest, SetFlagKeyESetFlagField) {
  db::TQuery q;
  q.SQL.Add(QStringLiteral("SELECT 1 A, 2 B, 3 C, 4 D FROM DUAL"));
  q.Open();
  std::unique_ptr<TCF_Global_Form7> w(ui::Create<TCF_Global_Form7>(nullptr));
  // The key names are given as "a" and "B" while the columns are A and B, so the lookup must
  // ignore letter case.
  w->SetFlagKey(q, {QStringLiteral("a"), QStringLiteral("B")});
  for (const char* n : {"A", "B"}) {
    const db::TProviderFlags& p = q.FieldByName(QString::fromLatin1(n)).ProviderFlags;
    EXPECT_TRUE(p.pfInUpdate && p.pfInWhere && p.pfInKey) << n;
  }
  // Fields left out of the key list lose pfInWhere, so only A and B take part in finding the row.
  for (const char* n : {"C", "D"}) EXPECT_FALSE(q.FieldByName(QString::fromLatin1(n)).ProviderFlags.pfInWhere) << n;

  // Set to true first, so that the false expected below can only come from SetFlagField.
  q.FieldByName(QStringLiteral("C")).Required = true;
  db::TProviderFlags oculto;
  oculto.pfInUpdate = false;
  oculto.pfInWhere = false;
  oculto.pfHidden = true;
  w->SetFlagField(q, {QStringLiteral("C")}, oculto);
  const db::TField& c = q.FieldByName(QStringLiteral("C"));
  EXPECT_FALSE(c.Required);
  EXPECT_FALSE(c.ProviderFlags.pfInUpdate);
  EXPECT_TRUE(c.ProviderFlags.pfHidden);
  // D was not in the list and keeps its update flag: SetFlagField changes only the fields it is
  // given.
  EXPECT_TRUE(q.FieldByName(QStringLiteral("D")).ProviderFlags.pfInUpdate);
}

TEST_F(BaseTest, DetailGrid7NovoRodaOShowDeNovo) {
  struct Janela : TCF_DetailGrid7 {
    using TCF_DetailGrid7::TCF_DetailGrid7;
    // Replaces the base handler without calling it, so the count shows who triggers the show step
    // and nothing else happens.
    void FormShow(ui::TObject*) override { ++shows; }
    int shows = 0;
  };
  std::unique_ptr<Janela> w(ui::Create<Janela>(nullptr));
  // The window is never shown here, so the single count comes from the Novo1 click alone.
  w->Novo1->Click();
  EXPECT_EQ(w->shows, 1);
  w->Grava1->Click();   // B_Grava has no handler in the base
  EXPECT_EQ(w->shows, 1);
}

}  // namespace
