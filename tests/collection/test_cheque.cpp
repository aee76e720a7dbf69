// The cheque print layout: the buttons of the "Cheque" tab and their position dialogs on the bank row.
#include "collection/u_detalhe_banco_cheque.h"
#include "tests/collection/fixture.h"

namespace {

// Types line and column positions into the cheque dialogs the way a clerk would and follows them
// to the bank row and the BANCO table. A dialog runs modally inside the click that opens it, so
// its handler is registered with ui.OnModal before that click and has to close the dialog for the
// click to return. One test edits bank 901, saves it and reads the columns back with SQL. The
// other fills in a new bank and cancels it, so its checks stop at the open row of F_Banco.
class Cheque : public BancoTest {};

// The button is held as a pointer to member, so one loop can click a different button on each
// pass. linha and coluna serve both as dataset field names and as column names in the SQL, so they
// must match the BANCO table.
struct Item {
  ui::TSpeedButton* TF_Banco_Detalhe::*botao;
  const char* janela;
  const char* titulo;
  const char* linha;
  const char* coluna;
};
const Item kItens[] = {
    {&TF_Banco_Detalhe::b_valor, "F_Detalhe_Banco_Cheque_Valores", "Detalhes do Valor...", "LINHA_VALOR", "COLUNA_VALOR"},
    {&TF_Banco_Detalhe::b_extenso1, "F_Detalhe_Banco_Cheque_Extenso", "Detalhes do Extenso 1...", "LINHA_EXTENSO1", "COLUNA_EXTENSO1"},
    {&TF_Banco_Detalhe::b_extenso2, "F_Detalhe_Banco_Cheque_Extenso2", "Detalhes do Extenso 2...", "LINHA_EXTENSO2", "COLUNA_EXTENSO2"},
    {&TF_Banco_Detalhe::b_nominal, "F_Detalhe_Banco_Cheque_Nominal", "Detalhes do Nominal...", "LINHA_NOMINAL", "COLUNA_NOMINAL"},
    {&TF_Banco_Detalhe::b_data, "F_Detalhe_Banco_Cheque_Data", "Detalhes da Cidade e Data...", "LINHA_DATA", "COLUNA_DATA"},
    {&TF_Banco_Detalhe::b_ano, "F_Detalhe_Banco_Cheque_Ano", "Detalhes do Ano...", "LINHA_ANO", "COLUNA_ANO"},
    {&TF_Banco_Detalhe::b_vencimento, "F_Detalhe_Banco_Cheque_Vencimento", "Detalhes Vencimento", "LINHA_VENCIMENTO", "COLUNA_VENCIMENTO"},
};

TEST_F(Cheque, TypedPositionReachesTheBankRowWhenTheDialogClosesAtOnce) {
  EditaBanco(901, [&](TF_Banco_Detalhe& d) {
    int n = 10;
    for (const Item& it : kItens) {
      ++n;
      // n is copied into the handler while the rest is held by reference. That is enough because
      // the handler runs during the Click below, while it and d are still alive.
      ui.OnModal(QString::fromLatin1(it.janela), [&, n](ui::TForm& f) {
        auto& c = dynamic_cast<TF_Detalhe_Banco_Cheque&>(f);
        EXPECT_EQ(c.Caption(), QString::fromUtf8(it.titulo));
        // Type is given the form and not the field, so the focus has to be set first. Selecting
        // the old text makes the typed digits replace it instead of joining it.
        c.SpinLinha->SetFocus();
        c.SpinLinha->SelectAll();
        ui::testkit::Type(&c, QString::number(n));
        c.SpinColuna->SetFocus();
        c.SpinColuna->SelectAll();
        ui::testkit::Type(&c, QString::number(n + 40));
        // Straight from the column being typed to the exit button.
        c.B_Sair->Click();
      });
      (d.*it.botao)->Click();
      // Read before B_Grava is clicked, so this checks the hand-over from dialog to row; the SQL
      // after the edit checks the saving.
      EXPECT_EQ(F_Banco->Q_Banco->FieldByName(QLatin1String(it.linha)).AsInteger(), n) << it.janela;
      EXPECT_EQ(F_Banco->Q_Banco->FieldByName(QLatin1String(it.coluna)).AsInteger(), n + 40) << it.janela;
    }
    EXPECT_TRUE(Clica(d.B_Grava));
  });
  // Counts again from 10 over the same table in the same order, which rebuilds the numbers typed
  // above.
  int n = 10;
  for (const Item& it : kItens) {
    ++n;
    EXPECT_EQ(count(QStringLiteral("SELECT %1 FROM KOLVA_FIN.BANCO WHERE CODIGO_BANCO = 901").arg(QLatin1String(it.linha))), n);
    EXPECT_EQ(count(QStringLiteral("SELECT %1 FROM KOLVA_FIN.BANCO WHERE CODIGO_BANCO = 901").arg(QLatin1String(it.coluna))), n + 40);
  }
}

// The handlers are nested: the bank window's handler runs inside B_Novo's click and registers each
// position dialog's handler just before opening that dialog.
TEST_F(Cheque, NewBankShowsZeroPositionsFourDigitYearAndTheDueText) {
  AbreLista();
  ui.OnModal(QStringLiteral("F_Banco_Detalhe"), [&](ui::TForm& f) {
    auto& d = dynamic_cast<TF_Banco_Detalhe&>(f);
    for (const char* campo : {"QUANTIDADE_LINHAS", "LARGURA", "QUANTIDADE_CHEQUES"})
      EXPECT_EQ(F_Banco->Q_Banco->FieldByName(QLatin1String(campo)).AsString(), QStringLiteral("0")) << campo;
    EXPECT_EQ(d.DBEdit_QtdLinhas->Text(), QStringLiteral("0"));
    ui.OnModal(QStringLiteral("F_Detalhe_Banco_Cheque_Ano"), [&](ui::TForm& g) {
      auto& a = dynamic_cast<TF_Detalhe_Banco_Cheque_Ano&>(g);
      EXPECT_TRUE(a.SpinLinha->Focused());
      EXPECT_EQ(a.SpinLinha->Text(), QStringLiteral("0"));
      EXPECT_EQ(a.SpinColuna->Text(), QStringLiteral("0"));
      // The order of the items matters below, where index 1 is chosen for the two-digit year.
      EXPECT_EQ(a.DBLookupComboBox_Casas->Items(), (QStringList{QStringLiteral("4 - AAAA"), QStringLiteral("2 - AA")}));
      EXPECT_EQ(a.DBLookupComboBox_Casas->Text(), QStringLiteral("4 - AAAA"));
      // Up and Down step the line; the two-digit year is stored by its code.
      ui::testkit::Press(&a, Qt::Key_Up);
      // From 0, two steps up and one down give 0, 1, 2, 1, so both directions have to work for the
      // line to end at 1.
      ui::testkit::Press(&a, Qt::Key_Up);
      ui::testkit::Press(&a, Qt::Key_Down);
      EXPECT_EQ(a.SpinLinha->Text(), QStringLiteral("1"));
      a.DBLookupComboBox_Casas->SetFocus();
      a.DBLookupComboBox_Casas->setCurrentIndex(1);
      // In Qt, setCurrentIndex does not emit activated, which stands for a choice made by the
      // user, so the test emits it itself.
      a.DBLookupComboBox_Casas->activated(1);
      a.B_Sair->Click();
    });
    d.b_anoClick(nullptr);
    EXPECT_EQ(F_Banco->Q_Banco->FieldByName(QStringLiteral("LINHA_ANO")).AsInteger(), 1);
    // The expected 2 is the code in front of "2 - AA", not the index 1 that was selected.
    EXPECT_EQ(F_Banco->Q_Banco->FieldByName(QStringLiteral("ANO_QUANTIDADE_CASAS")).AsInteger(), 2);
    ui.OnModal(QStringLiteral("F_Detalhe_Banco_Cheque_Vencimento"), [&](ui::TForm& g) {
      auto& v = dynamic_cast<TF_Detalhe_Banco_Cheque_Vencimento&>(g);
      EXPECT_EQ(v.DBEdit_Descricao->Text(), QStringLiteral("BOM PARA "));
      EXPECT_EQ(v.SpinLinha->Text(), QStringLiteral("0"));
      v.B_Sair->Click();
    });
    d.b_vencimento->Click();
    // The new row is dropped before the window closes. The test never enters a bank code, so the
    // count after B_Novo looks for a leftover row without one.
    F_Banco->Q_Banco->Cancel();
    d.Close();
  });
  F_Banco->B_Novo->Click();
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.BANCO WHERE CODIGO_BANCO IS NULL")), 0);
}

}  // namespace
