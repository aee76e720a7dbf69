// The return reasons list and its detail window, driven offscreen on the embedded ERP database.
#include <QApplication>

#include "returns/u_motivodevolucao.h"
#include "tests/common/erp_test_db.h"

namespace {

// Checks the return reasons list and its detail window against the embedded database, from the
// user's clicks down to the stored rows. The fixture opens the list for each test, and its helpers
// read through the list's own query, so the tests and the window share one cursor and one edit
// state. Tests that open the detail window register a modal handler first and then click the
// button that shows it. The handler edits and saves, and the test afterwards checks both the table
// and the reopened list.
class MotivoDevolucao : public ErpWindowTest {
 public:
  // The base set-up runs first, because the form's query needs the test database when the window
  // is shown.
  void SetUp() override {
    ErpWindowTest::SetUp();
    ui::Application().CreateForm(F_MotivoDevolucao);
    F_MotivoDevolucao->Show();
  }
  // Reverse order of SetUp: the window goes while the base fixture is still up.
  void TearDown() override {
    erptest::CloseWindow(F_MotivoDevolucao);
    ErpWindowTest::TearDown();
  }
  db::TQuery& Q() { return *F_MotivoDevolucao->Q_MotivoDevolucao; }
  db::TField& F(const char* n) { return Q().FieldByName(QString::fromLatin1(n)); }
  // Walks the shared cursor from the first row to the end, so the list's order counts too. It
  // leaves the query at Eof; call Locate before reading a field with F.
  QList<int> Codigos() {
    QList<int> l;
    for (Q().First(); !Q().Eof(); Q().Next()) l << F("CODIGO_MOTIVO_DEVOLUCAO_VENDA").AsInteger();
    return l;
  }
};

TEST_F(MotivoDevolucao, ListShowsActiveOrInactiveReasons) {
  EXPECT_EQ(F_MotivoDevolucao->Caption(), QStringLiteral("Motivo Devolução"));
  // The detail window exists as soon as the list does, before any button is pressed.
  ASSERT_NE(F_MotivoDevolucaoDetalhe, nullptr);
  EXPECT_EQ(Codigos(), (QList<int>{1, 2, 3}));
  Q().Locate(QStringLiteral("CODIGO_MOTIVO_DEVOLUCAO_VENDA"), {rtl::Variant(3)});
  EXPECT_EQ(F("DESCRICAO_QUEBRA_PESO").AsString(), QStringLiteral("Sim"));
  EXPECT_EQ(F("DESCRICAO_CONFIRMAR").AsString(), QStringLiteral("Sim"));
  Q().Locate(QStringLiteral("CODIGO_MOTIVO_DEVOLUCAO_VENDA"), {rtl::Variant(2)});
  EXPECT_EQ(F("DESCRICAO_QUEBRA_PESO").AsString(), QStringLiteral("Não"));
  EXPECT_EQ(F("DESCRICAO_CONFIRMAR").AsString(), QStringLiteral("Não"));
  // Button 1 filters to inactive reasons, button 0 goes back to active ones.
  F_MotivoDevolucao->rdgAtivos->Button(1)->click();
  EXPECT_EQ(Codigos(), (QList<int>{4}));
  F_MotivoDevolucao->rdgAtivos->Button(0)->click();
  EXPECT_EQ(Codigos(), (QList<int>{1, 2, 3}));
}

TEST_F(MotivoDevolucao, NewReasonGetsItsDefaultsAndIsStored) {
  ui.OnModal(QStringLiteral("F_MotivoDevolucaoDetalhe"), [&](ui::TForm& f) {
    // Casting to a reference throws if another form was opened, so a wrong window cannot pass
    // unnoticed.
    auto& d = dynamic_cast<TF_MotivoDevolucaoDetalhe&>(f);
    EXPECT_EQ(Q().State(), db::TDataSetState::dsInsert);
    EXPECT_GE(F("CODIGO_MOTIVO_DEVOLUCAO_VENDA").AsInteger(), 100);   // from the sequence
    EXPECT_EQ(F("QUEBRA_PESO").AsInteger(), 0);
    EXPECT_EQ(F("CONFIRMAR_MOTIVO").AsInteger(), 1);
    EXPECT_EQ(F("ATIVO").AsInteger(), 1);
    EXPECT_EQ(F("DESCRICAO_CONFIRMAR").AsString(), QStringLiteral("Sim"));
    EXPECT_EQ(F("DESCRICAO_QUEBRA_PESO").AsString(), QStringLiteral("Não"));
    EXPECT_TRUE(d.ckbConfirmar->Checked());
    EXPECT_TRUE(d.ckbAtivo->Checked());
    // While inserting, the weight-loss box can be ticked.
    EXPECT_FALSE(d.ckbQuebraPeso->ReadOnly());
    d.DBEdit1->SetFocus();
    QTest::keyClicks(d.DBEdit1, QStringLiteral("EMBALAGEM VIOLADA"));
    d.ckbQuebraPeso->SetFocus();
    QTest::keyClick(d.ckbQuebraPeso, Qt::Key_Space);
    // The sector list is ordered by description.
    EXPECT_EQ(d.cmbSetorOcorrenciaDevolucao->Items(),
              (QStringList{QStringLiteral("COMERCIAL"), QStringLiteral("EXPEDICAO"), QStringLiteral("QUALIDADE")}));
    // The sector is set through the dataset field, not the combo box; the same 2 is read back from
    // the table below.
    F("ID_SETOR_OCORRENCIA_DEVOLUCAO").SetAsInteger(2);
    d.B_Grava->Click();
  });
  F_MotivoDevolucao->B_Novo->Click();
  // MAX finds the new row because the reasons already there are 1 to 4 and new codes start at 100.
  const auto codigo = one(QStringLiteral("SELECT MAX(CODIGO_MOTIVO_DEVOLUCAO_VENDA) FROM KOLVA_VEN.MOTIVO_DEVOLUCAO_VENDA")).toInt();
  EXPECT_GE(codigo, 100);
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("SELECT DESCRICAO, QUEBRA_PESO, CONFIRMAR_MOTIVO, ID_SETOR_OCORRENCIA_DEVOLUCAO, ATIVO "
                               "FROM KOLVA_VEN.MOTIVO_DEVOLUCAO_VENDA WHERE CODIGO_MOTIVO_DEVOLUCAO_VENDA = %1").arg(codigo));
  q.Open();
  EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("EMBALAGEM VIOLADA"));
  // The 1 here comes from the Space key, since the default was 0; the description and sector were
  // also entered, the other two are defaults.
  EXPECT_EQ(q.Fields(1).AsInteger(), 1);
  EXPECT_EQ(q.Fields(2).AsInteger(), 1);
  EXPECT_EQ(q.Fields(3).AsInteger(), 2);
  EXPECT_EQ(q.Fields(4).AsInteger(), 1);
  // The list was reopened on close: the new reason is listed as a weight loss.
  EXPECT_TRUE(Q().Locate(QStringLiteral("CODIGO_MOTIVO_DEVOLUCAO_VENDA"), {rtl::Variant(codigo)}));
  EXPECT_EQ(F("DESCRICAO_QUEBRA_PESO").AsString(), QStringLiteral("Sim"));
}

TEST_F(MotivoDevolucao, SwitchedToInactiveLeavesTheActiveList) {
  // B_Altera edits the row under the cursor, so the reason is located first.
  Q().Locate(QStringLiteral("CODIGO_MOTIVO_DEVOLUCAO_VENDA"), {rtl::Variant(1)});
  ui.OnModal(QStringLiteral("F_MotivoDevolucaoDetalhe"), [&](ui::TForm& f) {
    auto& d = dynamic_cast<TF_MotivoDevolucaoDetalhe&>(f);
    EXPECT_FALSE(d.ckbQuebraPeso->ReadOnly());   // reason 1 has no weight loss
    d.ckbAtivo->SetFocus();
    QTest::keyClick(d.ckbAtivo, Qt::Key_Space);
    d.B_Grava->Click();
  });
  F_MotivoDevolucao->B_Altera->Click();
  // The filter was not touched: {1, 2, 3} loses reason 1 on saving alone.
  EXPECT_EQ(Codigos(), (QList<int>{2, 3}));
  EXPECT_EQ(one(QStringLiteral("SELECT ATIVO FROM KOLVA_VEN.MOTIVO_DEVOLUCAO_VENDA WHERE CODIGO_MOTIVO_DEVOLUCAO_VENDA = 1")).toInt(), 0);
  F_MotivoDevolucao->rdgAtivos->Button(1)->click();
  // Reason 1 joins the inactive 4, listed by code.
  EXPECT_EQ(Codigos(), (QList<int>{1, 4}));
}

TEST_F(MotivoDevolucao, SavedWeightLossCannotBeCleared) {
  Q().Locate(QStringLiteral("CODIGO_MOTIVO_DEVOLUCAO_VENDA"), {rtl::Variant(3)});
  ui.OnModal(QStringLiteral("F_MotivoDevolucaoDetalhe"), [&](ui::TForm& f) {
    auto& d = dynamic_cast<TF_MotivoDevolucaoDetalhe&>(f);
    EXPECT_TRUE(d.ckbQuebraPeso->ReadOnly());
    d.ckbQuebraPeso->SetFocus();
    // Space would clear a writable box; here the tick must survive it, and the save after it must
    // keep 1 in the table.
    QTest::keyClick(d.ckbQuebraPeso, Qt::Key_Space);
    EXPECT_TRUE(d.ckbQuebraPeso->Checked());
    d.B_Grava->Click();
  });
  F_MotivoDevolucao->B_Altera->Click();
  EXPECT_EQ(one(QStringLiteral("SELECT QUEBRA_PESO FROM KOLVA_VEN.MOTIVO_DEVOLUCAO_VENDA WHERE CODIGO_MOTIVO_DEVOLUCAO_VENDA = 3")).toInt(), 1);
}

}  // namespace
