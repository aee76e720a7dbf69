// The lookups: the SQL they build around the markers, the letter-case choices on the real engine,
// values with apostrophes, and the automatic choice of a single row.
#include "core/f_pesquisaglobal.h"
#include "fixture.h"
#include "platform/ui/application.h"
#include "platform/ui/testkit.h"

namespace {

using pesquisa::TCaixa;

TEST(Predicado, OperadoresETextoEscapado) {
  struct Caso {
    const char* op;
    const char* valor;
    const char* esperado;
  } casos[] = {
      {"Contendo", " ab ", "LIKE '%ab%' "},   {"Iniciado", "ab", "LIKE 'ab%' "},
      {"Finalizado", "ab", "LIKE '%ab' "},    {"=", "O'Neil", "= 'O''Neil' "},
      {"<>", "x", "<> 'x' "},                 {">=", "10", ">= '10' "},
      {"Contendo", "d' OR '1'='1", "LIKE '%d'' OR ''1''=''1%' "},
      {"; DROP", "x", "= 'x' "},   // an operator outside the list never reaches the statement
  };
  for (const Caso& c : casos)
    EXPECT_EQ(pesquisa::Predicado(QString::fromUtf8(c.op), QString::fromUtf8(c.valor)), QString::fromUtf8(c.esperado)) << c.op;
}

TEST(Predicado, ColunaPorCaixa) {
  EXPECT_EQ(pesquisa::CondicaoPesquisa("NOME", "Iniciado", QStringLiteral("joão"), TCaixa::Maiusculas).toStdString(),
            QStringLiteral("WHERE Upper(\"NOME\") LIKE 'JOÃO%' ").toStdString());
  EXPECT_EQ(pesquisa::CondicaoPesquisa("NOME", "Iniciado", QStringLiteral("JoÃo"), TCaixa::Minusculas).toStdString(),
            QStringLiteral("WHERE Lower(\"NOME\") LIKE 'joão%' ").toStdString());
  EXPECT_EQ(pesquisa::CondicaoPesquisa("NOME", "=", "Ana", TCaixa::Identico), "WHERE \"NOME\" = 'Ana' ");
}

TEST(Predicado, PesquisarDuasVezesTrocaACondicao) {
  rtl::TStringList sql(QStringList{"SELECT * FROM (", "SELECT 1 A FROM DUAL", ")", "/* Clausula WHERE */",
                                   "/* Clausula ORDER BY */", "ORDER BY \"A\""});
  pesquisa::TrocaCondicao(sql, "WHERE \"A\" = '1' ");
  pesquisa::TrocaCondicao(sql, "WHERE \"A\" = '2' ");
  EXPECT_EQ(sql.lines(), (QStringList{"SELECT * FROM (", "SELECT 1 A FROM DUAL", ")", "/* Clausula WHERE */",
                                      "WHERE \"A\" = '2' ", "/* Clausula ORDER BY */", "ORDER BY \"A\""}));
  pesquisa::TrocaOrdem(sql, "B");
  EXPECT_EQ(sql.lines().mid(5), (QStringList{"/* Clausula ORDER BY */", "ORDER BY \"B\""}));
}

TEST(OrdenaSQL, ClassicaAlternaADirecao) {
  const QString s = "SELECT NOME FROM T WHERE NOME LIKE :WordSearch\n";
  const QString a = pesquisa::OrdenaSQL(s, "NOME");
  EXPECT_EQ(a, "SELECT NOME FROM T  where NOME LIKE :WordSearch order by \"NOME\" ASC /* ORDER ASC */");
  const QString d = pesquisa::OrdenaSQL(a + "\n", "NOME");
  EXPECT_EQ(d, "SELECT NOME FROM T   where NOME LIKE :WordSearch order by \"NOME\" DESC /* ORDER DESC */");
}

class PesquisaTest : public ListsFixture {
 protected:
  const QString sql = QStringLiteral("SELECT ID, NOME FROM KOLVA.TESTE_LISTA");

  struct Busca {
    const char* coluna;
    const char* op;
    const char* texto;
    int linhas;   // -2: refused
  };

  // The clerk searches in the lookup opened on `consulta` (with the letter case `caixa` when given):
  // the rows found, or for a refused value the message `recusa` and the statement and its five rows as
  // they were.
  void ConfereBusca(TF_PesquisaGlobal2* w, const QString& consulta, const Busca& c, ui::TRadioButton* caixa, const QString& recusa) {
    int linhas = -1;
    QString antes, depois;
    ui.OnModal("F_PesquisaGlobal2", [&](ui::TForm&) {
      w->ComboBox1->SetItemIndex(w->ComboBox1->Items().indexOf(QString::fromUtf8(c.coluna)));
      w->ComboBox2->SetItemIndex(w->ComboBox2->Items().indexOf(QString::fromUtf8(c.op)));
      if (caixa) caixa->SetChecked(true);
      w->Word_Search->SetText(QString::fromUtf8(c.texto));
      antes = w->Query.SQL.Text();
      if (c.linhas == -2) ui.AnswerBox(ui::mrOk, recusa);
      ui::SafeCall([&] { w->B_Busca->Click(); });
      depois = w->Query.SQL.Text();
      linhas = w->Query.Active() ? w->Query.RecordCount() : -1;
      w->SetModalResult(ui::mrCancel);
    });
    rtl::Variant r;
    w->Open(consulta, 1, r);
    if (c.linhas == -2) {
      EXPECT_EQ(depois, antes) << c.texto;
      EXPECT_EQ(linhas, 5) << c.texto;
    } else {
      EXPECT_EQ(linhas, c.linhas) << c.coluna << " " << c.op << " " << c.texto;
    }
  }
};


TEST_F(PesquisaTest, IdenticoDistingueCaixaEMaiusculasAlcancaAcentos) {
  std::unique_ptr<TF_PesquisaGlobal2> w(ui::Create<TF_PesquisaGlobal2>(nullptr));
  struct Caso {
    const char* op;
    const char* texto;
    ui::TRadioButton* TF_PesquisaWrapped::*caixa;
    int linhas;
  } casos[] = {
      {"Contendo", "Ana", &TF_PesquisaWrapped::RadioIdentico, 1},
      {"Contendo", "ana", &TF_PesquisaWrapped::RadioMaiuscula, 2},
      {"Iniciado", "joão", &TF_PesquisaWrapped::RadioMaiuscula, 1},
      {"Iniciado", "JOSÉ", &TF_PesquisaWrapped::RadioMinuscula, 1},
      {"Contendo", "d'á", &TF_PesquisaWrapped::RadioMaiuscula, 1},   // apostrophe: found, statement intact
      {"Contendo", "' OR '1'='1", &TF_PesquisaWrapped::RadioIdentico, 0},
  };
  for (const Caso& c : casos) {
    int linhas = -1;
    ui.OnModal("F_PesquisaGlobal2", [&](ui::TForm&) {
      w->ComboBox1->SetItemIndex(w->ComboBox1->Items().indexOf("NOME"));
      w->ComboBox2->SetItemIndex(w->ComboBox2->Items().indexOf(QString::fromUtf8(c.op)));
      (w.get()->*c.caixa)->SetChecked(true);
      w->Word_Search->SetText(QString::fromUtf8(c.texto));
      ui::SafeCall([&] { w->B_Busca->Click(); });
      linhas = w->Query.Active() ? w->Query.RecordCount() : -1;
      w->SetModalResult(ui::mrCancel);
    });
    rtl::Variant r = 99;
    w->Open(sql, 1, r);
    EXPECT_EQ(linhas, c.linhas) << c.op << " " << c.texto;
    EXPECT_TRUE(r.isNull());   // cancel returns Null
  }
}

// A number column is compared with the typed number (decimal comma), never as a text; a value that is
// no number is refused with a message and leaves the statement and its rows as they were.
TEST_F(PesquisaTest, ColunaNumericaComparaComONumeroDigitado) {
  std::unique_ptr<TF_PesquisaGlobal2> w(ui::Create<TF_PesquisaGlobal2>(nullptr));
  const Busca casos[] = {
      {"VALOR", "<", "201,5", 2},   {"VALOR", "=", "301,5", 1},     {"VALOR", ">=", "1.000", 0},
      {"VALOR", "<>", "100,5", 4},  {"ID", ">", "3", 2},             {"ID", "Contendo", "2", 1},
      {"ID", ">=", "1 OR 1=1", -2}, {"VALOR", "<", "10.5", -2},
  };
  for (const Busca& c : casos)
    ConfereBusca(w.get(), QStringLiteral("SELECT ID, NOME, VALOR FROM KOLVA.TESTE_LISTA"), c, nullptr,
                 QStringLiteral("Valor inválido para o campo %1").arg(QString::fromUtf8(c.coluna)));
}

// A date column is compared with the typed date, on either engine, and a date that is none is refused
// naming the column; LIKE reads a number or a date column by its text, as the database writes it,
// and a backslash in the typed text is a plain character.
TEST_F(PesquisaTest, ColunaDeDataComparaComADataEPadraoLeNumeroEDataComoTexto) {
  std::unique_ptr<TF_PesquisaGlobal2> w(ui::Create<TF_PesquisaGlobal2>(nullptr));
  struct Caso {
    Busca busca;
    bool identico;
  } casos[] = {
      {{"DATA", "=", "12/01/2026", 1}, false},      {{"DATA", "<", "12/01/2026", 2}, false},
      {{"DATA", ">", "13/01/2026", 1}, true},       {{"DATA", ">=", "12/01/2026 00:00", 3}, false},
      {{"DATA", "<>", "10/01/2026", 4}, true},      {{"DATA", "=", "31/02/2026", -2}, false},
      {{"DATA", "<", "12/01/2026' OR '1'='1", -2}, false},
      {{"DATA", "Contendo", "/01/2026", 5}, false}, {{"DATA", "Iniciado", "12/", 1}, true},
      {{"VALOR", "Contendo", "0,5", 1}, false},     {{"VALOR", "Contendo", "2,5", 1}, true},
      {{"VALOR", "Finalizado", "5", 3}, true},      {{"ID", "Iniciado", "4", 1}, true},
      {{"NOME", "Finalizado", "\\", 0}, false},   {{"NOME", "Contendo", "a\\%", 0}, true},
  };
  for (const Caso& c : casos)
    ConfereBusca(w.get(), QStringLiteral("SELECT ID, NOME, DATA, VALOR FROM KOLVA.TESTE_LISTA"), c.busca,
                 c.identico ? w->RadioIdentico : w->RadioMaiuscula,
                 QStringLiteral("Data inválida para o campo %1").arg(QString::fromUtf8(c.busca.coluna)));
}

// The caller's values stay bound while the user searches, and no value is left for the next lookup.
TEST_F(PesquisaTest, ValoresLigadosValemNaPesquisaENaoFicamParaAProxima) {
  std::unique_ptr<TF_PesquisaGlobal2> w(ui::Create<TF_PesquisaGlobal2>(nullptr));
  const QString filtrada = QStringLiteral("SELECT ID, NOME FROM KOLVA.TESTE_LISTA WHERE ID > :MINIMO");
  int abertas = -1, achadas = -1;
  ui.OnModal("F_PesquisaGlobal2", [&](ui::TForm&) {
    abertas = w->Query.RecordCount();
    w->ComboBox1->SetItemIndex(w->ComboBox1->Items().indexOf("NOME"));
    w->ComboBox2->SetItemIndex(w->ComboBox2->Items().indexOf("Contendo"));
    w->Word_Search->SetText(QStringLiteral("ana"));
    w->B_Busca->Click();
    achadas = w->Query.RecordCount();   // "ANA LIMA" only: "Ana Souza" is ID 1
    w->SetModalResult(ui::mrCancel);
  });
  rtl::Variant r;
  w->Open(filtrada, 1, r, pgWordSearch, 1, 1, {{QStringLiteral("MINIMO"), rtl::Variant(1)}});
  EXPECT_EQ(abertas, 4);
  EXPECT_EQ(achadas, 1);
  ui.OnModal("F_PesquisaGlobal2", [&](ui::TForm&) {
    abertas = w->Query.RecordCount();
    w->SetModalResult(ui::mrCancel);
  });
  w->Open(filtrada, 1, r);
  EXPECT_EQ(abertas, 0);   // ID > Null
}

TEST_F(PesquisaTest, OperadorPadraoDependeDaGeracao) {
  std::unique_ptr<TF_PesquisaGlobal2> w2(ui::Create<TF_PesquisaGlobal2>(nullptr));
  std::unique_ptr<TF_PesquisaGlobal5> w5(ui::Create<TF_PesquisaGlobal5>(nullptr));
  QString op2, op5, campos5;
  ui.OnModal("F_PesquisaGlobal2", [&](ui::TForm& f) { op2 = w2->ComboBox2->Text(); f.SetModalResult(ui::mrCancel); });
  ui.OnModal("F_PesquisaGlobal5", [&](ui::TForm& f) {
    op5 = w5->ComboBox2->Text();
    campos5 = w5->ComboBox1->Items().join(",");
    f.SetModalResult(ui::mrCancel);
  });
  rtl::Variant r;
  w2->Open(sql, 1, r, pgWordSearch, 1, 2);
  w5->Open("SELECT ROWID, ID, NOME FROM KOLVA.TESTE_LISTA", 1, r, "NOME", pgWordSearch, 1, 2);
  EXPECT_EQ(op2, "Contendo");
  EXPECT_EQ(op5, "Iniciado");
  EXPECT_EQ(campos5, "ID,NOME");
}

TEST_F(PesquisaTest, Pesquisa5EscolheSozinhaUmaLinhaUnica) {
  std::unique_ptr<TF_PesquisaGlobal5> w(ui::Create<TF_PesquisaGlobal5>(nullptr));
  ui.OnModal("F_PesquisaGlobal5", [&](ui::TForm&) {
    w->ComboBox1->SetItemIndex(w->ComboBox1->Items().indexOf("NOME"));
    w->Word_Search->SetText("pedro o'");
    ui::SafeCall([&] { w->B_Busca->Click(); });   // one row: chosen without OK
  });
  rtl::Variant r;
  w->Open(sql, 1, r, "NOME", pgWordSearch, 1, 2);
  EXPECT_EQ(r.toInt(), 5);
  EXPECT_FALSE(w->Query.Active());

  // Two rows: the window stays open on the first, the user picks with OK.
  ui.OnModal("F_PesquisaGlobal5", [&](ui::TForm&) {
    w->ComboBox1->SetItemIndex(w->ComboBox1->Items().indexOf("NOME"));
    w->Word_Search->SetText("ana");
    ui::SafeCall([&] { w->B_Busca->Click(); });
    EXPECT_EQ(w->ModalResult(), ui::mrNone);
    EXPECT_EQ(w->Query.RecNo(), 1);
    w->B_OK->Click();
  });
  w->Open(sql, 2, r, "NOME", pgWordSearch, 1, 2);
  EXPECT_EQ(r.toString(), "ANA LIMA");
}

// A lookup opens without the word of the one before (the windows are shared), and Enter on the list
// chooses the row the clerk moved to.
TEST_F(PesquisaTest, AbreSemAPalavraDaAnteriorEEnterNaListaEscolhe) {
  std::unique_ptr<TF_PesquisaGlobal5> w5(ui::Create<TF_PesquisaGlobal5>(nullptr));
  std::unique_ptr<TF_PesquisaGlobal2> w2(ui::Create<TF_PesquisaGlobal2>(nullptr));
  rtl::Variant r;
  ui.OnModal("F_PesquisaGlobal5", [&](ui::TForm&) {
    w5->Word_Search->SetText("ana");
    ui::SafeCall([&] { w5->B_Busca->Click(); });   // two rows: the window stays
    w5->SetModalResult(ui::mrCancel);
  });
  w5->Open(sql, 1, r, "ID", pgWordSearch, 3, 2);
  ui.OnModal("F_PesquisaGlobal2", [&](ui::TForm&) {
    w2->Word_Search->SetText("ana");
    w2->B_Busca->Click();
    w2->SetModalResult(ui::mrCancel);
  });
  w2->Open(sql, 1, r);

  struct Caso {
    const char* janela;
    TF_PesquisaWrapped* w;
  } casos[] = {{"F_PesquisaGlobal5", w5.get()}, {"F_PesquisaGlobal2", w2.get()}};
  for (const Caso& c : casos) {
    QString palavra = "?";
    int linhas = -1;
    bool busca = true;
    ui.OnModal(c.janela, [&](ui::TForm& f) {
      palavra = c.w->Word_Search->Text();
      linhas = c.w->Query.RecordCount();
      busca = c.w->B_Busca->Enabled();
      c.w->DBGrid1->SetFocus();
      ui::testkit::Press(&f, Qt::Key_Down);
      ui::testkit::Press(&f, Qt::Key_Down);
      ui::testkit::Press(&f, Qt::Key_Return);
      EXPECT_EQ(f.ModalResult(), ui::mrOk) << c.janela;
      if (f.ModalResult() != ui::mrOk) f.SetModalResult(ui::mrCancel);
    });
    if (c.w == w5.get()) w5->Open(sql, 1, r, "ID", pgWordSearch, 3, 2);
    else w2->Open(sql, 1, r);
    EXPECT_EQ(palavra, QString()) << c.janela;
    EXPECT_EQ(linhas, 5) << c.janela;
    if (c.w == w5.get()) { EXPECT_FALSE(busca); }   // nothing typed: nothing to look for
    EXPECT_EQ(r.toInt(), 3) << c.janela;
  }
}

TEST_F(PesquisaTest, ClassicaComParametroEOrdenacaoPorTitulo) {
  std::unique_ptr<TF_PesquisaGlobal> w(ui::Create<TF_PesquisaGlobal>(nullptr));
  w->Query.SQL.SetText("SELECT ID, NOME FROM KOLVA.TESTE_LISTA WHERE UPPER(NOME) LIKE :WordSearch");
  w->ResultField = 2;
  w->WordSearch = true;
  QString param;
  ui.OnModal("F_PesquisaGlobal", [&](ui::TForm&) {
    w->RadioButton2->SetChecked(true);
    w->Word_Search->SetText(" ab ");
    param = w->TextoPesquisa();
    w->Word_Search->SetText("ana");
    ui::SafeCall([&] { w->B_Busca->Click(); });
    EXPECT_EQ(w->Query.RecordCount(), 2);
    ui::SafeCall([&] { OrdenaGridPorColuna(w->DBGrid1, w->DBGrid1->VisibleColumn(1)); });
    EXPECT_TRUE(w->Query.SQL.Text().contains("order by \"NOME\" ASC /* ORDER ASC */"));
    EXPECT_EQ(w->Query.RecordCount(), 2);   // the parameter survived the new text
    EXPECT_EQ(w->Query.FieldByName("NOME").AsString(), "ANA LIMA");
    w->B_OK->Click();
  });
  rtl::Variant r;
  w->Open(r);
  EXPECT_EQ(param, "AB%");
  EXPECT_EQ(r.toString(), "ANA LIMA");
  EXPECT_EQ(w->GetResults(1).toInt(), 2);
}

}  // namespace

namespace {

TEST_F(PesquisaTest, MultiplaSelecaoEColunaAtiva) {
  std::unique_ptr<TF_PesquisaGlobal5Report> w(ui::Create<TF_PesquisaGlobal5Report>(nullptr));
  auto& p = w->parametrosPesquisa;
  p.Sql = "SELECT 0 SEL, ID, NOME, CASE WHEN ID = 2 THEN 0 ELSE 1 END ATIVO FROM KOLVA.TESTE_LISTA";
  p.utilizaMultiplasSelecao = true;
  p.ResultField = 2;          // NOME, counting from 0 because SEL comes first
  p.DefaultField = 2;         // NOME in the search list (ID, NOME)
  p.DefaultOperator = 3;      // "Contendo"
  QStringList campos;
  int linhasAtivas = -1, linhasTodas = -1;
  ui.OnModal("F_PesquisaGlobal5Report", [&](ui::TForm&) {
    campos = w->ComboBox1->Items();
    linhasAtivas = w->Query.RecordCount();   // searched at show: active rows only
    ui::SafeCall([&] { w->ckInativos->SetChecked(true); });   // the click searches again
    linhasTodas = w->Query.RecordCount();
    w->B_SelecionarTodos->Click();
    w->Query.First();
    w->Query.Edit();
    w->Query.FieldByName("SEL").SetValue(0);
    w->Query.Post();
    w->B_OK->Click();
  });
  std::optional<QStringList> r = w->Open();
  EXPECT_EQ(w->CampoAtivo(), "ATIVO");
  EXPECT_EQ(campos, (QStringList{"ID", "NOME"}));
  EXPECT_EQ(linhasAtivas, 4);
  EXPECT_EQ(linhasTodas, 5);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->size(), 4);
  EXPECT_FALSE(r->contains("Ana Souza"));
  // The parameters are back to their defaults.
  EXPECT_TRUE(w->parametrosPesquisa.Sql.isEmpty());
  EXPECT_FALSE(w->parametrosPesquisa.utilizaMultiplasSelecao);

  // Cancel: none.
  w->parametrosPesquisa.Sql = "SELECT ID, NOME FROM KOLVA.TESTE_LISTA";
  ui.OnModal("F_PesquisaGlobal5Report", [&](ui::TForm& f) { f.SetModalResult(ui::mrCancel); });
  EXPECT_FALSE(w->Open().has_value());
}

}  // namespace

namespace {

TEST_F(PesquisaTest, OrdenacaoClassicaQueFalhaRestauraOSQL) {
  db::TQuery q;
  q.SQL.SetText("SELECT ID, NOME FROM KOLVA.TESTE_LISTA WHERE NOME LIKE :WordSearch");
  q.ParamByName("WordSearch").SetAsString("%a%");
  q.Open();
  db::TDataSource ds(&q);
  ui::TForm janela(nullptr, "F_Janela");
  auto* g = new ui::TDBGrid(&janela, "DBGrid1");
  g->SetDataSource(&ds);
  ui::TColumn* c = g->Columns().Add("NAO_EXISTE", "X", 50);
  const QString antes = q.SQL.Text();
  const int linhas = q.RecordCount();
  ui.AnswerBox(ui::mrOk, "Erro no filtro!");
  EXPECT_FALSE(ui::SafeCall([&] { OrdenaGridPorColuna(g, c); }));
  EXPECT_TRUE(q.Active());
  EXPECT_EQ(q.RecordCount(), linhas);
  EXPECT_EQ(q.SQL.Text().trimmed(), antes.trimmed());
}

}  // namespace
