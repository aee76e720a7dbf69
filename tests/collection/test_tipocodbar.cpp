// Bar-code types of a bank and their slip field rows, driven through the bank window's tab.
#include <QImage>
#include <QPixmap>

#include "tests/collection/fixture.h"

namespace {

using db::TDataSetState;

// Checks how a bank's bar-code types and their field rows are added, changed, deleted, copied,
// sorted and checked by name. A test inserts rows by SQL where it needs them, then works inside
// the callback it hands to EditaBanco, which gets the bank window. Modal handlers and message-box
// answers are queued on ui before the click that opens them, since the click runs the whole
// dialog. Results are read back by SQL as well as from the window's datasets and grids.
// TipoComCampos gives the common starting rows, and campos and tipos count what is left of a type.
class TiposCodBar : public BancoTest {
 protected:
  // A type of bank 901 with three bar-code rows (ORDEM 1 to 3) and one typed-line row (ORDEM 7).
  void TipoComCampos(int id, int banco = 901, int padrao = 0) {
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO, CODIGO_BARRA_PADRAO) "
                        "VALUES (%1, %2, 'LAYOUT %1', %3)").arg(id).arg(banco).arg(padrao));
    const char* campos[][4] = {{"1", "CODIGO_BANCO", "1", "3"}, {"2", "VALOR_DOCUMENTO", "10", "10"},
                               {"3", "CAMPO_LIVRE", "20", "25"}};
    // Row keys derive from the type's id: type 500 gets 5001 to 5003 for the bar-code rows and
    // 5004 for the typed-line row. Calling this twice for the same id repeats those keys, so the
    // rows must be deleted in between.
    int seq = id * 10;
    // The %5 place is used twice, so DESCRICAO and NOME_CAMPO hold the same text in these three
    // rows.
    for (const auto& c : campos)
      exec(QStringLiteral("INSERT INTO KOLVA_FIN.CONFIG_BOLETO (SEQUENCIAL_CONFIG_BOLETO, CODIGO_BANCO, ID_TIPO_CODBAR, ORDEM, "
                          "DESCRICAO, NOME_CAMPO, POSICAO, TAMANHO, TIPO) VALUES (%1, %2, %3, %4, '%5', '%5', %6, %7, 0)")
               .arg(++seq).arg(banco).arg(id).arg(QLatin1String(c[0]), QLatin1String(c[1]), QLatin1String(c[2]), QLatin1String(c[3])));
    // ORDEM 7 lies well above the bar-code rows' 3, so a next-order calculation that wrongly
    // counted this kind would propose 8 instead of 4.
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.CONFIG_BOLETO (SEQUENCIAL_CONFIG_BOLETO, CODIGO_BANCO, ID_TIPO_CODBAR, ORDEM, "
                        "DESCRICAO, NOME_CAMPO, POSICAO, TAMANHO, TIPO) VALUES (%1, %2, %3, 7, 'X', 'NOSSO_NUMERO', 1, 5, 1)")
             .arg(++seq).arg(banco).arg(id));
  }
  // Counts both kinds of row whatever their bank, so a type made by TipoComCampos gives 4.
  long long campos(int id) { return count(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CONFIG_BOLETO WHERE ID_TIPO_CODBAR = %1").arg(id)); }
  long long tipos(int id) { return count(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = %1").arg(id)); }
};

// The type window of a new type of the bank: fn fills it; then Save.
void NovoTipo(ui::testkit::Script& ui, TF_Banco_Detalhe& d, const QString& descricao, bool padrao, bool& gravou) {
  ui.OnModal(QStringLiteral("F_TipoCodBar"), [&, descricao, padrao](ui::TForm& f) {
    auto& t = dynamic_cast<TF_TipoCodBar&>(f);
    EXPECT_EQ(d.Q_TipoCodBar->State(), TDataSetState::dsInsert);
    EXPECT_EQ(d.Q_TipoCodBar->FieldByName(QStringLiteral("CODIGO_BANCO")).AsInteger(), 901);
    EXPECT_EQ(d.Q_TipoCodBar->FieldByName(QStringLiteral("CODIGO_BARRA_PADRAO")).AsInteger(), 0);
    d.Q_TipoCodBar->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(descricao);
    if (padrao) QTest::mouseClick(t.DBCheckBox_Padrao, Qt::LeftButton);
    gravou = ui::SafeCall([&] { t.B_Grava->Click(); });
    // A refused save leaves the window open with its changes pending. Closing it then asks about
    // them, so a caller expecting a refusal must queue that answer too.
    if (t.Visible()) t.Close();
  });
  d.b_adiciona_tipo->Click();
}

// Bank 901 must start without types, as the count of 1 after the refusal shows. The rule is tried
// on insert first, then on edit.
TEST_F(TiposCodBar, OnlyOneDefaultTypePerBank) {
  EditaBanco(901, [&](TF_Banco_Detalhe& d) {
    bool gravou = false;
    NovoTipo(ui, d, QStringLiteral("PRIMEIRO"), true, gravou);
    EXPECT_TRUE(gravou);
    // A second default of the same bank is refused and nothing is written.
    ui.AnswerBox(ui::mrOk, QStringLiteral("Já existe um Tipo de Codigo de Barras Padrão para este Banco"));
    ui.AnswerBox(ui::mrNo, QStringLiteral("Dados alterados"));   // closing the refused window
    NovoTipo(ui, d, QStringLiteral("SEGUNDO"), true, gravou);
    EXPECT_FALSE(gravou);
    // The first NovoTipo showed no box, so index 0 is the refusal and the question asked on
    // closing comes after it.
    EXPECT_EQ(ui.boxes.at(0).Caption, QStringLiteral(".:: Informação ::."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TIPO_CODBAR WHERE CODIGO_BANCO = 901")), 1);
    // Without the flag it goes in; then the default moves from the first to the second.
    NovoTipo(ui, d, QStringLiteral("SEGUNDO"), false, gravou);
    EXPECT_TRUE(gravou);
    // The order matters: the click on PRIMEIRO clears its flag and saves, and only then can
    // SEGUNDO take it. The other way round, the save would meet the refusal tested above.
    for (const char* desc : {"PRIMEIRO", "SEGUNDO"}) {
      ASSERT_TRUE(d.Q_TipoCodBar->Locate(QStringLiteral("DESCRICAO"), {rtl::Variant(QString::fromLatin1(desc))}));
      ui.OnModal(QStringLiteral("F_TipoCodBar"), [&](ui::TForm& f) {
        QTest::mouseClick(dynamic_cast<TF_TipoCodBar&>(f).DBCheckBox_Padrao, Qt::LeftButton);
        EXPECT_TRUE(ui::SafeCall([&] { dynamic_cast<TF_TipoCodBar&>(f).B_Grava->Click(); }));
      });
      d.b_modifica_tipo->Click();
    }
  });
  EXPECT_EQ(one(QStringLiteral("SELECT DESCRICAO FROM KOLVA_FIN.TIPO_CODBAR WHERE CODIGO_BANCO = 901 AND CODIGO_BARRA_PADRAO = 1")).toString(),
            QStringLiteral("SEGUNDO"));
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TIPO_CODBAR WHERE CODIGO_BANCO = 901")), 2);
}

// Type 500 has bar-code orders 1 to 3, so 4 is proposed; type 501 has no rows, so 1 is. The second
// case shows that switching to the typed line afterwards keeps the proposed 4.
TEST_F(TiposCodBar, NewFieldRowTakesTheNextBarCodeOrder) {
  TipoComCampos(500);
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO) VALUES (501, 901, 'VAZIO')"));
  // (type, kind chosen after the proposal, expected order): the typed-line row 7 does not count.
  const struct {
    int tipo, tipoLinha, ordem;
  } casos[] = {{500, 0, 4}, {500, 1, 4}, {501, 0, 1}};
  for (const auto& c : casos) {
    EditaBanco(901, [&](TF_Banco_Detalhe& d) {
      ASSERT_TRUE(d.Q_TipoCodBar->Locate(QStringLiteral("ID_TIPO_CODBAR"), {rtl::Variant(c.tipo)}));
      ui.OnModal(QStringLiteral("F_TipoCodBar"), [&](ui::TForm& f) {
        auto& t = dynamic_cast<TF_TipoCodBar&>(f);
        // Registered from within the outer handler because the field window opens from t's add
        // button, and it needs t's query to see the new row.
        ui.OnModal(QStringLiteral("F_Config_Boleto"), [&](ui::TForm& g) {
          auto& cfg = dynamic_cast<TF_Config_Boleto&>(g);
          db::TQuery& q = *t.Q_Config_Boleto;
          EXPECT_EQ(q.FieldByName(QStringLiteral("ORDEM")).AsInteger(), c.ordem);
          EXPECT_EQ(q.FieldByName(QStringLiteral("TIPO")).AsInteger(), 0);
          // Clicked after the two checks above, so they see the proposal as it was made, before
          // the kind is touched.
          cfg.RG_Tipo->Button(c.tipoLinha)->click();
          q.FieldByName(QStringLiteral("NOME_CAMPO")).SetAsString(QStringLiteral("CARTEIRA"));
          // The exit handler is called directly, without moving the focus. DESCRICAO is still
          // empty at this point, and the stored CARTEIRA is checked below.
          cfg.DBEdit_CampoExit(nullptr);   // a valid name fills the empty description
          q.FieldByName(QStringLiteral("POSICAO")).SetAsInteger(5);
          q.FieldByName(QStringLiteral("TAMANHO")).SetAsInteger(3);
          EXPECT_TRUE(Clica(cfg.B_Grava));
        });
        t.b_adiciona->Click();
        t.Close();
      });
      d.b_modifica_tipo->Click();
    });
    // A separate query reads what reached the table, not what the window's dataset still holds.
    db::TQuery q;
    q.SQL.SetText(QStringLiteral("SELECT ORDEM, TIPO, DESCRICAO, CODIGO_BANCO FROM KOLVA_FIN.CONFIG_BOLETO "
                                 "WHERE ID_TIPO_CODBAR = :T AND NOME_CAMPO = 'CARTEIRA' ORDER BY SEQUENCIAL_CONFIG_BOLETO DESC"));
    q.ParamByName(QStringLiteral("T")).SetAsInteger(c.tipo);
    q.Open();
    ASSERT_FALSE(q.IsEmpty());
    EXPECT_EQ(q.Fields(0).AsInteger(), c.ordem);
    EXPECT_EQ(q.Fields(1).AsInteger(), c.tipoLinha);
    EXPECT_EQ(q.Fields(2).AsString(), QStringLiteral("CARTEIRA"));
    EXPECT_EQ(q.Fields(3).AsInteger(), 901);
    // Without this the bar-code row of order 4 saved by the first case would stay, and the second
    // case on type 500 would be offered 5.
    exec(QStringLiteral("DELETE FROM KOLVA_FIN.CONFIG_BOLETO WHERE NOME_CAMPO = 'CARTEIRA'"));
  }
}

// The name rule is tried twice: directly on CampoValido, then through the two places in the field
// window that apply it, leaving the name field and saving.
TEST_F(TiposCodBar, FieldNameMustBeASlipColumnOfTheModalityRow) {
  // The dictionary decides; the row's keys and anything that is not a plain column name are refused.
  const struct {
    const char* nome;
    bool valido;
  } casos[] = {{"NOSSO_NUMERO", true},
               {"VALOR_DOCUMENTO", true},
               {"CODIGO_BARRA_BOLETO", true},
               {"NAO_EXISTE", false},
               {"ID_TITULO_PAGAR_MODALIDADE", false},
               {"SEQUENCIAL_TITULO_PAGAR", false},
               {"X' OR COLUMN_NAME LIKE '%", false},
               {"", false}};
  for (const auto& c : casos)
    EXPECT_EQ(configboleto::CampoValido(QString::fromLatin1(c.nome)), c.valido) << c.nome;

  // In the field window: the exit warns and lets the focus go; saving refuses and writes nothing.
  TipoComCampos(510);
  EditaBanco(901, [&](TF_Banco_Detalhe& d) {
    ASSERT_TRUE(d.Q_TipoCodBar->Locate(QStringLiteral("ID_TIPO_CODBAR"), {rtl::Variant(510)}));
    ui.OnModal(QStringLiteral("F_TipoCodBar"), [&](ui::TForm& f) {
      auto& t = dynamic_cast<TF_TipoCodBar&>(f);
      EXPECT_EQ(t.Q_Config_Boleto->RecordCount(), 4);
      // Grouped by kind: bar code first, in order, each kind named on its first row.
      const char* grupos[] = {"CÓDIGO DE BARRAS", "", "", "LINHA DIGITÁVEL"};
      const char* nomes[] = {"CODIGO_BANCO", "VALOR_DOCUMENTO", "CAMPO_LIVRE", "NOSSO_NUMERO"};
      ASSERT_EQ(t.Grid_Config->RowCount(), 4);
      // Rows 1 and 2 expect an empty label because they share the kind of row 0; row 3 starts the
      // typed line and is labelled again. The row count is asserted first so the loop stays within
      // the grid.
      for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(t.Grid_Config->CellText(r, 0), QString::fromUtf8(grupos[r])) << r;
        EXPECT_EQ(t.Grid_Config->CellText(r, 2), QLatin1String(nomes[r])) << r;
      }
      ui.OnModal(QStringLiteral("F_Config_Boleto"), [&](ui::TForm& g) {
        auto& cfg = dynamic_cast<TF_Config_Boleto&>(g);
        // With the focus on the description, the later save click does not leave the name field,
        // so the box it shows comes from the save's own check.
        cfg.DBEdit_Descricao->SetFocus();
        t.Q_Config_Boleto->FieldByName(QStringLiteral("NOME_CAMPO")).SetAsString(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"));
        ui.AnswerBox(ui::mrOk, QStringLiteral("Nome de Campo Inválido!"));
        // The refusal ends in EAbort after its box, before the name is copied to DESCRICAO, which
        // therefore stays null.
        EXPECT_THROW(cfg.DBEdit_CampoExit(nullptr), rtl::EAbort);
        EXPECT_TRUE(t.Q_Config_Boleto->FieldByName(QStringLiteral("DESCRICAO")).IsNull());
        ui.AnswerBox(ui::mrOk, QStringLiteral("Nome de Campo Inválido!"));
        EXPECT_FALSE(Clica(cfg.B_Grava));
        EXPECT_EQ(t.Q_Config_Boleto->State(), TDataSetState::dsInsert);
        // Saved from the name field itself: its exit check and the save's own say it once.
        const size_t caixas = ui.boxes.size();
        // Now the save click also takes the focus out of the name field, so both checks could
        // speak. Only one answer is queued and the box count may grow by just one.
        cfg.DBEdit_Campo->SetFocus();
        ui.AnswerBox(ui::mrOk, QStringLiteral("Nome de Campo Inválido!"));
        EXPECT_FALSE(Clica(cfg.B_Grava));
        EXPECT_EQ(ui.boxes.size(), caixas + 1);
        EXPECT_EQ(t.Q_Config_Boleto->State(), TDataSetState::dsInsert);
        // Drops the refused row, still in insert state, before the window closes, so the type ends
        // with its original four rows.
        t.Q_Config_Boleto->Cancel();
        cfg.Close();
      });
      t.b_adiciona->Click();
      t.Close();
    });
    d.b_modifica_tipo->Click();
  });
  EXPECT_EQ(campos(510), 4);
}

// Starts from a type without fields, so the single grid row and the single stored row at the end
// can only be the one added through the lookup.
TEST_F(TiposCodBar, ColumnLookupOffersTheSlipColumnsOnly) {
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO) VALUES (550, 901, 'L')"));
  std::unique_ptr<TF_PesquisaGlobal> pesquisa(ui::Create<TF_PesquisaGlobal>(nullptr));
  // The test owns the search window and publishes it through the global for the F3 key to use.
  F_PesquisaGlobal = pesquisa.get();
  // Locals are destroyed in reverse order, so limpa clears the global before pesquisa frees the
  // window. This also holds when the test returns early.
  struct Limpa {
    ~Limpa() { F_PesquisaGlobal = nullptr; }
  } limpa;
  EditaBanco(901, [&](TF_Banco_Detalhe& d) {
    ui.OnModal(QStringLiteral("F_TipoCodBar"), [&](ui::TForm& f) {
      auto& t = dynamic_cast<TF_TipoCodBar&>(f);
      ui.OnModal(QStringLiteral("F_Config_Boleto"), [&](ui::TForm& g) {
        auto& cfg = dynamic_cast<TF_Config_Boleto&>(g);
        ui.OnModal(QStringLiteral("F_PesquisaGlobal"), [&](ui::TForm&) {
          db::TQuery& q = pesquisa->Query;
          EXPECT_EQ(q.Fields(0).FieldName(), QStringLiteral("Nome do Campo"));
          for (const QString& chave : configboleto::ChavesModalidade())
            EXPECT_FALSE(q.Locate(QStringLiteral("Nome do Campo"), {rtl::Variant(chave)})) << chave.toStdString();
          // Every column offered passes the check.
          for (q.First(); !q.Eof(); q.Next()) EXPECT_TRUE(configboleto::CampoValido(q.Fields(0).AsString()));
          // The loop above ran to the end of the rows, so the cursor has to be placed again before
          // OK takes the current one. An ASSERT here leaves only this lambda, not the whole test.
          ASSERT_TRUE(q.Locate(QStringLiteral("Nome do Campo"), {rtl::Variant(QStringLiteral("NOSSO_NUMERO"))}));
          pesquisa->B_OK->Click();
        });
        ui::testkit::Press(cfg.DBEdit_Campo, Qt::Key_F3);
        EXPECT_EQ(t.Q_Config_Boleto->FieldByName(QStringLiteral("NOME_CAMPO")).AsString(), QStringLiteral("NOSSO_NUMERO"));
        t.Q_Config_Boleto->FieldByName(QStringLiteral("POSICAO")).SetAsInteger(30);
        t.Q_Config_Boleto->FieldByName(QStringLiteral("TAMANHO")).SetAsInteger(11);
        EXPECT_TRUE(Clica(cfg.B_Grava));
      });
      t.b_adiciona->Click();
      EXPECT_EQ(t.Grid_Config->RowCount(), 1);
      t.Close();
    });
    d.b_modifica_tipo->Click();
  });
  // The test never sets DESCRICAO, so the stored value shows that the name chosen in the lookup
  // was copied to it.
  EXPECT_EQ(one(QStringLiteral("SELECT DESCRICAO FROM KOLVA_FIN.CONFIG_BOLETO WHERE ID_TIPO_CODBAR = 550")).toString(),
            QStringLiteral("NOSSO_NUMERO"));
}

// Two questions guard the delete, and a no to either must keep the type and all four rows. In the
// table mrNone stands for a second question that is not asked, because the first answer already
// ended the delete.
TEST_F(TiposCodBar, DeletingATypeAsksAndDeletesItsFieldsInTheSameTransaction) {
  // (answer to the field question, answer to the delete question, type left, fields left).
  const struct {
    ui::TModalResult campos, exclui;
    long long tipo, linhas;
  } casos[] = {{ui::mrNo, ui::mrNone, 1, 4}, {ui::mrYes, ui::mrNo, 1, 4}, {ui::mrYes, ui::mrYes, 0, 0}};
  for (const auto& c : casos) {
    TipoComCampos(520);
    EditaBanco(901, [&](TF_Banco_Detalhe& d) {
      ASSERT_TRUE(d.Q_TipoCodBar->Locate(QStringLiteral("ID_TIPO_CODBAR"), {rtl::Variant(520)}));
      ui.AnswerBox(c.campos, QStringLiteral("Existem registros de campos para esse tipo de CodBar."));
      if (c.exclui != ui::mrNone) ui.AnswerBox(c.exclui, QStringLiteral("Deseja excluir registro?"));
      d.b_exclui_tipo->Click();
      EXPECT_EQ(ui.boxes.back().Caption, c.exclui == ui::mrNone ? QStringLiteral(".:: Confirmação ::.") : ui.boxes.back().Caption);
    });
    EXPECT_EQ(tipos(520), c.tipo);
    EXPECT_EQ(campos(520), c.linhas);
    // Each round inserts type 520 with the same keys again, so what a refused delete left must go
    // first. Leftovers would also spoil the last part, which needs the bank to have no type but
    // 530.
    exec(QStringLiteral("DELETE FROM KOLVA_FIN.CONFIG_BOLETO WHERE ID_TIPO_CODBAR = 520"));
    exec(QStringLiteral("DELETE FROM KOLVA_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = 520"));
    ui::FreeAndNil(F_Banco);
  }
  // A type without fields: only the delete question; with no type at all: the warning.
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO) VALUES (530, 901, 'SO')"));
  EditaBanco(901, [&](TF_Banco_Detalhe& d) {
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
    // This click removes the bank's only type, which leaves the list empty for the second click
    // and its warning.
    d.b_exclui_tipo->Click();
    ui.AnswerBox(ui::mrOk, QStringLiteral("Não foi encontrado nenhum \"Tipo de CodBar\" para ser excluído!"));
    d.b_exclui_tipo->Click();
  });
  EXPECT_EQ(tipos(530), 0);
}

// The copy dialog as the bank window opens it; fn fills it.
void Copia(ui::testkit::Script& ui, TF_Banco_Detalhe& d, const QString& destino) {
  ui.OnModal(QStringLiteral("F_Copia_Config_Boleto"), [&, destino](ui::TForm& f) {
    auto& c = dynamic_cast<TF_Copia_Config_Boleto&>(f);
    EXPECT_EQ(c.lblBancoOrigem->Caption(), QStringLiteral("901 - BANCO LIVRE"));
    EXPECT_EQ(c.lblTipoCodBar->Caption(), QStringLiteral("540 - LAYOUT 540"));
    c.edtBancoDestino->SetText(destino);
    c.B_OK->Click();
  });
  d.b_copia_tipo->Click();
}

TEST_F(TiposCodBar, CopyToAnotherBankCopiesTheTypeAndItsFieldsOrNothing) {
  // The source is a default type on purpose: the 0 expected in the copy then shows that the flag
  // was reset rather than carried over.
  TipoComCampos(540, 901, 1);
  // Both totals are taken after the source rows exist and cover the whole tables, so a partial
  // copy would show up under whatever bank or type it was written.
  const long long tiposAntes = count(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TIPO_CODBAR"));
  const long long camposAntes = count(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CONFIG_BOLETO"));
  EditaBanco(901, [&](TF_Banco_Detalhe& d) {
    ASSERT_TRUE(d.Q_TipoCodBar->Locate(QStringLiteral("ID_TIPO_CODBAR"), {rtl::Variant(540)}));
    ui.AnswerBox(ui::mrOk, QStringLiteral("Banco Destino informado (9999) não encontrado !\nInforme um Banco válido!"));
    Copia(ui, d, QStringLiteral("9999"));
    EXPECT_EQ(ui.boxes.back().Caption, QStringLiteral(".:: Advertência ::."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TIPO_CODBAR")), tiposAntes);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CONFIG_BOLETO")), camposAntes);
    Copia(ui, d, QStringLiteral("903"));
    // The list comes back on the type it was on.
    EXPECT_EQ(d.Q_TipoCodBar->FieldByName(QStringLiteral("ID_TIPO_CODBAR")).AsInteger(), 540);
  });
  // Neither the refused copy nor the successful one may leave a transaction open.
  EXPECT_FALSE(database->InTransaction());
  db::TQuery t;
  t.SQL.SetText(QStringLiteral("SELECT ID_TIPO_CODBAR, DESCRICAO, NVL(CODIGO_BARRA_PADRAO, 0) FROM KOLVA_FIN.TIPO_CODBAR WHERE CODIGO_BANCO = 903"));
  t.Open();
  // The exact count shows that bank 903 holds just the copy, and it guards the field reads below.
  ASSERT_EQ(t.RecordCount(), 1);
  EXPECT_NE(t.Fields(0).AsInteger(), 540);
  EXPECT_EQ(t.Fields(1).AsString(), QStringLiteral("LAYOUT 540"));
  EXPECT_EQ(t.Fields(2).AsInteger(), 0);   // never the destination's default
  const int novo = t.Fields(0).AsInteger();
  // The same four rows under the new type and the destination bank, with keys of their own.
  EXPECT_EQ(count(QStringLiteral(
                "SELECT COUNT(*) FROM KOLVA_FIN.CONFIG_BOLETO N, KOLVA_FIN.CONFIG_BOLETO O WHERE N.ID_TIPO_CODBAR = %1 "
                "AND O.ID_TIPO_CODBAR = 540 AND N.ORDEM = O.ORDEM AND N.DESCRICAO = O.DESCRICAO AND N.NOME_CAMPO = O.NOME_CAMPO "
                "AND N.POSICAO = O.POSICAO AND N.TAMANHO = O.TAMANHO AND N.TIPO = O.TIPO AND N.CODIGO_BANCO = 903 "
                "AND N.SEQUENCIAL_CONFIG_BOLETO <> O.SEQUENCIAL_CONFIG_BOLETO").arg(novo)),
            4);
  EXPECT_EQ(campos(novo), 4);
  EXPECT_EQ(campos(540), 4);
}

// Type 562 belongs to bank 902: if sorting lost the bank filter, the grid would show three rows
// instead of two.
TEST_F(TiposCodBar, TitleClickSortsTheBanksTypesAndTheDefaultIsBlue) {
  for (const char* v : {"(560, 901, 'ZETA', 1)", "(561, 901, 'ALFA', 0)", "(562, 902, 'BETA', 0)"})
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO, CODIGO_BARRA_PADRAO) VALUES ") +
         QLatin1String(v));
  EditaBanco(901, [&](TF_Banco_Detalhe& d) {
    ui::TDBGrid* g = d.Grid_TipoCodBar;
    ASSERT_EQ(g->RowCount(), 2);
    // ZETA comes first before the click, so ALFA on top afterwards is the effect of the sort.
    EXPECT_EQ(g->CellText(0, 1), QStringLiteral("ZETA"));
    g->OnTitleClick(g->Columns().ByField(QStringLiteral("DESCRICAO")));
    ASSERT_EQ(g->RowCount(), 2);
    EXPECT_EQ(g->CellText(0, 1), QStringLiteral("ALFA"));
    EXPECT_EQ(g->CellText(1, 1), QStringLiteral("ZETA"));
    // The default in blue, white while it is the selected row.
    EXPECT_EQ(g->RowFont(1), ui::clBlue);
    EXPECT_NE(g->RowFont(0), ui::clBlue);
    // Moves the selection to ZETA, the default type in row 1, where white must win over blue.
    d.Q_TipoCodBar->Last();
    EXPECT_EQ(g->RowFont(1), ui::clWhite);
    // The legend's square is painted navy, never an empty box beside "Código de Barra Padrão".
    QWidget* quadro = d.findChild<QWidget*>(QStringLiteral("Shape_Padrao"));
    ASSERT_NE(quadro, nullptr);
    // The centre pixel is sampled so that a border cannot decide the result.
    EXPECT_EQ(quadro->grab().toImage().pixelColor(quadro->width() / 2, quadro->height() / 2), QColor(0, 0, 128));
  });
}

// No handler for the copy dialog is queued: with an empty list the click must stop at the warning.
TEST_F(TiposCodBar, CopyOfNothingWarns) {
  EditaBanco(901, [&](TF_Banco_Detalhe& d) {
    ui.AnswerBox(ui::mrOk, QStringLiteral("Não foi encontrado nenhum \"Tipo de CodBar\" para ser copiado!"));
    d.b_copia_tipo->Click();
  });
}

}  // namespace
