// The filter builder: the statements it returns and tests, the literals its buttons write, and
// values with apostrophes.
#include "core/f_filtroglobal.h"
#include "fixture.h"
#include "platform/ui/application.h"

namespace {

class FiltroTest : public ListsFixture {
 protected:
  void SetUp() override {
    ListsFixture::SetUp();
    lista.Open();
    f.reset(ui::Create<TF_FiltroGlobal>(nullptr));
    f->SQL_MAINTABLE = lista.SQL.Text();
  }
  void TearDown() override {
    f.reset();
    ListsFixture::TearDown();
  }
  // Selects a column and presses a button whose input boxes get the given answers.
  void Botao(const QString& campo, ui::TSpeedButton* b, const QStringList& respostas) {
    f->ListFieldWhere->SetItemIndex(f->ListFieldWhere->Items().indexOf(campo));
    for (const QString& r : respostas)
      ui.OnModal("F_InputBox", [r](ui::TForm& box) {
        FindComponentAs<ui::TEdit>(&box, "Edit1")->SetText(r);
        box.SetModalResult(ui::mrOk);
      });
    ui::SafeCall([&] { b->Click(); });
  }
  // Runs the filter hidden and returns the rows of the result.
  int Linhas(const QString& sql) {
    db::TQuery q;
    q.SQL.SetText(sql);
    q.Open();
    return q.RecordCount();
  }
  std::unique_ptr<TF_FiltroGlobal> f;
};

TEST_F(FiltroTest, SemCondicaoNemOrdem) {
  const QString r = f->Filtro(&lista, true);
  EXPECT_EQ(r, "SELECT * FROM ( " + lista.SQL.Text() + ") X");
  EXPECT_TRUE(f->Query1.SQL.Text().contains(") X where 1 = 0"));
  EXPECT_EQ(Linhas(r), 5);
}

TEST_F(FiltroTest, CondicaoComExtraEOrdem) {
  f->MemoWhere->SetText("\"VALOR\" > 150");
  f->CONDICAO_EXTRA = "\"ID\" < 5";
  f->ListFieldOrderSelect->SetItems({"DATA desc", "NOME"});
  const QString r = f->Filtro(&lista, true);
  EXPECT_TRUE(r.endsWith(" where (\"VALOR\" > 150) AND (\"ID\" < 5)/* Clausula ORDER BY */ order by \"DATA\" desc,NOME")) << r.toStdString();
  db::TQuery q;
  q.SQL.SetText(r);
  q.Open();
  EXPECT_EQ(q.RecordCount(), 3);
  EXPECT_EQ(q.FieldByName("ID").AsInteger(), 4);   // latest date first
  EXPECT_EQ(f->ListFieldOrder->Items(), (QStringList{"ID", "VALOR"}));
}

TEST_F(FiltroTest, BotoesEscrevemLiteraisSeguros) {
  f->Filtro(&lista, true);
  f->MemoWhere->SetText(QString());
  Botao("NOME", f->B_Igual, {"Pedro O'Neil"});
  EXPECT_EQ(f->MemoWhere->Text(), " \"NOME\" = 'Pedro O''Neil'");
  f->B_OU->Click();
  Botao("NOME", f->B_Contendo, {" d'Á "});
  EXPECT_TRUE(f->MemoWhere->Text().endsWith(" OR  \"NOME\" like '%d''Á%'"));
  f->B_OU->Click();
  Botao("NOME", f->B_Iniciado, {"x' OR 1=1 --"});
  EXPECT_EQ(Linhas(f->Filtro(&lista, true)), 2);   // Pedro and João, nothing more
  f->MemoWhere->SetText(QString());
  ui.AnswerBox(ui::mrOk, "Valor inválido para o campo VALOR");
  Botao("VALOR", f->B_MaiorIgual, {"1 OR 1=1"});   // not a number: refused, nothing written
  EXPECT_EQ(f->MemoWhere->Text(), QString());
  f->MemoWhere->SetText(QString());
  Botao("VALOR", f->B_Maior, {"300"});
  Botao("DATA", f->B_Periodo, {"01/01/2026", "12/01/2026"});
  EXPECT_EQ(f->MemoWhere->Text(), " \"VALOR\" > 300 \"DATA\" BETWEEN TO_DATE('01/01/2026', 'DD-MM-YYYY') AND "
                                  "TO_DATE('12/01/2026', 'DD-MM-YYYY')");
}

// A value for a number column is read with the decimal comma and written as a number; the
// statement finds the rows by their value.
TEST_F(FiltroTest, NumerosComVirgulaDecimal) {
  f->Filtro(&lista, true);
  struct Caso {
    ui::TSpeedButton* TF_FiltroGlobal::*botao;
    const char* valor;
    const char* condicao;
    int linhas;
  } casos[] = {
      {&TF_FiltroGlobal::B_Igual, "100,5", " \"VALOR\" = 100.5", 1},
      {&TF_FiltroGlobal::B_Menor, "1.000,5", " \"VALOR\" < 1000.5", 5},
      {&TF_FiltroGlobal::B_Maior, " -,5 ", " \"VALOR\" > -0.5", 5},
      {&TF_FiltroGlobal::B_MaiorIgual, "402", " \"VALOR\" >= 402", 2},
  };
  for (const Caso& c : casos) {
    f->MemoWhere->SetText(QString());
    Botao("VALOR", f.get()->*c.botao, {QString::fromUtf8(c.valor)});
    EXPECT_EQ(f->MemoWhere->Text().toStdString(), c.condicao);
    EXPECT_EQ(Linhas(f->Filtro(&lista, true)), c.linhas) << c.valor;
  }
  for (const char* invalido : {"1.5", "10.5", "12,5,1", "abc", "1e3"}) {
    f->MemoWhere->SetText(QString());
    ui.AnswerBox(ui::mrOk, "informe um número, com vírgula decimal");
    Botao("ID", f->B_Igual, {QString::fromUtf8(invalido)});
    EXPECT_EQ(f->MemoWhere->Text(), QString()) << invalido;
  }
}

// The pattern buttons on a number or a date column match the column's text as the database writes
// it, and a comparison of a date column takes the typed date, on either engine; a backslash is a
// plain character of the pattern.
TEST_F(FiltroTest, PadroesEmNumeroEDataEComparacaoDeData) {
  f->Filtro(&lista, true);
  struct Caso {
    const char* campo;
    ui::TSpeedButton* TF_FiltroGlobal::*botao;
    QStringList valores;
    int linhas;
  } casos[] = {
      {"VALOR", &TF_FiltroGlobal::B_Contendo, {"0,5"}, 1},
      {"VALOR", &TF_FiltroGlobal::B_Finalizado, {"5"}, 3},
      {"ID", &TF_FiltroGlobal::B_Iniciado, {"4"}, 1},
      {"DATA", &TF_FiltroGlobal::B_Iniciado, {"12/01"}, 1},
      {"DATA", &TF_FiltroGlobal::B_Contendo, {"/01/2026"}, 5},
      {"DATA", &TF_FiltroGlobal::B_Menor, {"12/01/2026"}, 2},
      {"DATA", &TF_FiltroGlobal::B_Igual, {"14/01/2026"}, 1},
      {"NOME", &TF_FiltroGlobal::B_Finalizado, {"\\"}, 0},
  };
  for (const Caso& c : casos) {
    f->MemoWhere->SetText(QString());
    Botao(QString::fromUtf8(c.campo), f.get()->*c.botao, c.valores);
    EXPECT_EQ(Linhas(f->Filtro(&lista, true)), c.linhas) << c.campo << " " << f->MemoWhere->Text().toStdString();
  }
}

TEST_F(FiltroTest, DataInvalidaECampoNaoSelecionado) {
  f->Filtro(&lista, true);
  ui.AnswerBox(ui::mrOk, "Data Inválida!");
  Botao("DATA", f->B_Igual, {"31/02/2026"});
  EXPECT_EQ(f->MemoWhere->Text(), QString());
  f->ListFieldWhere->SetItemIndex(-1);
  ui.OnModal("F_InputBox", [](ui::TForm& b) { b.SetModalResult(ui::mrOk); });
  ui.AnswerBox(ui::mrOk, "Selecione um campo disponível!");
  ui::SafeCall([&] { f->B_Diferente->Click(); });
  ui.AnswerBox(ui::mrOk, "Nenhum campo foi selecionado !");
  ui::SafeCall([&] { f->B_Contendo->Click(); });
  EXPECT_EQ(f->MemoWhere->Text(), QString());
}

TEST_F(FiltroTest, ErroDeSintaxeMostraOErroEMantemAJanela) {
  f->MemoWhere->SetText("NOME = = 'x'");
  bool aberta = false;
  ui.OnModal("F_FiltroGlobal", [&](ui::TForm& w) {
    ui.AnswerBox(ui::mrOk, "Erro no filtro!");
    ui::SafeCall([&] { f->B_OK->Click(); });
    aberta = w.ModalResult() == ui::mrNone;
    w.SetModalResult(ui::mrCancel);
  });
  const QString r = f->Filtro(&lista, false);
  EXPECT_TRUE(aberta);
  EXPECT_EQ(r, lista.SQL.Text());   // cancel: the list's SQL unchanged
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_TRUE(ui.boxes[0].PlainText().contains("CRITÉRIO DE SELEÇÃO"));
}

// Esc cancels as "&Cancela" does, also from inside the condition box: the list keeps its statement.
TEST_F(FiltroTest, EscFechaComoCancela) {
  f->MemoWhere->SetText("\"VALOR\" > 150");
  bool fechou = false;
  ui.OnModal("F_FiltroGlobal", [&](ui::TForm& w) {
    f->MemoWhere->SetFocus();
    ui::testkit::Press(f->MemoWhere, Qt::Key_Escape);
    fechou = w.ModalResult() != ui::mrNone;
    if (!fechou) w.SetModalResult(ui::mrCancel);
  });
  const QString r = f->Filtro(&lista, false);
  EXPECT_TRUE(fechou);
  EXPECT_EQ(r, lista.SQL.Text());
}

TEST_F(FiltroTest, ClassificacaoAdicionaERemove) {
  f->Filtro(&lista, true);
  f->ListFieldOrder->SetItemIndex(f->ListFieldOrder->Items().indexOf("VALOR"));
  f->ckDesc->SetChecked(true);
  f->B_Adiciona->Click();
  EXPECT_EQ(f->ListFieldOrderSelect->Items(), QStringList{"VALOR desc"});
  f->ListFieldOrderSelect->SetItemIndex(0);
  f->B_Remove->Click();
  EXPECT_TRUE(f->ListFieldOrderSelect->Items().isEmpty());
  EXPECT_TRUE(f->ListFieldOrder->Items().contains("VALOR"));
  const QStringList campos = f->ListFieldOrder->Items();
  f->B_Remove->Click();   // nothing selected: nothing happens
  EXPECT_TRUE(f->ListFieldOrderSelect->Items().isEmpty());
  EXPECT_EQ(f->ListFieldOrder->Items(), campos);
  EXPECT_EQ(campos.count("VALOR"), 1);
}

}  // namespace
