// The bank list and the bank window: defaults, the homologation lock, the statement mapping and the
// financial products.
#include "tests/collection/fixture.h"

namespace {

using db::TDataSetState;

// Adds nothing to BancoTest; it only gives these tests a suite name of their own.
class Bancos : public BancoTest {};

TEST_F(Bancos, HomologationLocksCodeNameAndCorrespondentFlag) {
  // 902: its own account; 903: the correspondent account of 904's account; 904: its own account.
  const struct {
    int banco;
    bool travado;
  } casos[] = {{901, false}, {902, true}, {903, true}, {904, true}};
  for (const auto& c : casos) {
    // The rule is checked on its own and then through the window, so a failure tells whether the
    // decision or its display is wrong.
    EXPECT_EQ(banco::TemHomologacao(rtl::Variant(c.banco)), c.travado) << c.banco;
    EditaBanco(c.banco, [&](TF_Banco_Detalhe& d) {
      for (ui::TDBEdit* e : {d.DBEdit_Codigo, d.DBEdit_Nome}) {
        EXPECT_EQ(e->ReadOnly(), c.travado) << c.banco;
        // The colour must follow the lock, so that a locked field also looks locked.
        EXPECT_EQ(e->Color(), c.travado ? ui::clMenu : ui::clWindow) << c.banco;
      }
      EXPECT_EQ(d.DBCheckBox_Correspondente->Enabled(), !c.travado) << c.banco;
      // The home page stays editable for locked banks too: the lock covers code, name and
      // correspondent flag, not the whole window.
      EXPECT_FALSE(d.DBEdit_HomePage->ReadOnly());
    });
  }
  // A new bank is never locked, even after showing a locked one.
  ui.OnModal(QStringLiteral("F_Banco_Detalhe"), [&](ui::TForm& f) {
    auto& d = dynamic_cast<TF_Banco_Detalhe&>(f);
    EXPECT_FALSE(d.DBEdit_Codigo->ReadOnly());
    EXPECT_TRUE(d.DBCheckBox_Correspondente->Enabled());
    // Discards the inserted row before closing, so the unfinished bank is neither saved nor left
    // pending in the list's query.
    F_Banco->Q_Banco->Cancel();
    d.Close();
  });
  F_Banco->B_Novo->Click();
}

TEST_F(Bancos, NewBankStartsWithItsDefaultsAndSaves) {
  AbreLista();
  ui.OnModal(QStringLiteral("F_Banco_Detalhe"), [&](ui::TForm& f) {
    auto& d = dynamic_cast<TF_Banco_Detalhe&>(f);
    // The window edits the list's own query, so values typed in its fields can be read here
    // without going to the database.
    db::TQuery& b = *F_Banco->Q_Banco;
    // Inside a lambda ASSERT leaves only the lambda, not the test. The body goes on and then fails
    // on the missing row of bank 905.
    ASSERT_EQ(b.State(), TDataSetState::dsInsert);
    auto v = [&](const char* c) { return b.FieldByName(QLatin1String(c)).AsString(); };
    EXPECT_EQ(v("LEIAUTE_PAGFOR"), QStringLiteral("CNAB 240"));
    EXPECT_EQ(v("NUMERO_INICIAL_REMESSA_PAGFOR"), QStringLiteral("1"));
    EXPECT_EQ(v("ANO_QUANTIDADE_CASAS"), QStringLiteral("4"));
    EXPECT_EQ(v("DESCRICAO_VENCIMENTO"), QStringLiteral("BOM PARA "));
    EXPECT_EQ(v("TIPO_NUMERACAO_BOLETO"), QStringLiteral("B"));
    EXPECT_EQ(v("NUMERO_DOCUMENTO_BOLETO"), QStringLiteral("T"));
    EXPECT_EQ(v("BANCO_CORRESPONDENTE"), QStringLiteral("0"));
    EXPECT_EQ(d.DBComboBox_Leiaute->Text(), QStringLiteral("CNAB 240"));

    // The code of a bank that exists brings its name and page; one that does not clears them.
    d.DBEdit_Codigo->SetFocus();
    ui::testkit::Type(&d, QStringLiteral("901"));
    d.DBEdit_Nome->SetFocus();
    EXPECT_EQ(v("NOME"), QStringLiteral("BANCO LIVRE"));
    EXPECT_EQ(v("HOME_PAGE"), QStringLiteral("livre.example"));
    d.DBEdit_Codigo->SetFocus();
    // Selects the old code so that 905 replaces 901 instead of being added to it.
    d.DBEdit_Codigo->SelectAll();
    ui::testkit::Type(&d, QStringLiteral("905"));
    d.DBEdit_Nome->SetFocus();
    EXPECT_TRUE(b.FieldByName(QStringLiteral("NOME")).IsNull());
    ui::testkit::Type(&d, QStringLiteral("BANCO NOVO"));

    // Only digits reach the ISPB code.
    d.PageControl1->SetActivePage(d.TS_Pagamento);
    d.DBEdit_ISPB->SetFocus();
    // The letters, the dash and the space are dropped, leaving 123456789. The field holds eight
    // characters, so the final 9 is dropped as well.
    ui::testkit::Type(&d, QStringLiteral("12ab3-4 x56789"));
    EXPECT_EQ(d.DBEdit_ISPB->Text(), QStringLiteral("12345678"));
    d.DBEdit_Remessa->SetFocus();
    // Typed in capitals and expected back in lower case from the table.
    ui::testkit::Type(&d, QStringLiteral("C:\\PAGFOR\\REMESSA"));
    // An initial remittance number below 1 is saved as 1.
    d.DBEdit_NumeroInicial->SetFocus();
    d.DBEdit_NumeroInicial->SelectAll();
    ui::testkit::Type(&d, QStringLiteral("0"));
    EXPECT_TRUE(Clica(d.B_Grava));
  });
  F_Banco->B_Novo->Click();
  db::TQuery q;
  // The fields are read by position below, so the order of this column list must match the indexes
  // 0 to 9.
  q.SQL.SetText(QStringLiteral(
      "SELECT NOME, CODIGO_ISPB, REMESSA_PAGAMENTO_ELETRONICO, NUMERO_INICIAL_REMESSA_PAGFOR, LEIAUTE_PAGFOR, "
      "DESCRICAO_VENCIMENTO, ANO_QUANTIDADE_CASAS, LINHA_VALOR, COLUNA_DATA_CHEQUE3, BANCO_CORRESPONDENTE "
      "FROM KOLVA_FIN.BANCO WHERE CODIGO_BANCO = 905"));
  q.Open();
  ASSERT_FALSE(q.IsEmpty());
  EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("BANCO NOVO"));
  EXPECT_EQ(q.Fields(1).AsString(), QStringLiteral("12345678"));
  EXPECT_EQ(q.Fields(2).AsString(), QStringLiteral("c:\\pagfor\\remessa"));
  EXPECT_EQ(q.Fields(3).AsInteger(), 1);
  EXPECT_EQ(q.Fields(4).AsString(), QStringLiteral("CNAB 240"));
  EXPECT_EQ(q.Fields(5).AsString(), QStringLiteral("BOM PARA "));
  EXPECT_EQ(q.Fields(6).AsInteger(), 4);
  // The value line and the cheque date column were never typed in this test, and they read as 0.
  EXPECT_EQ(q.Fields(7).AsInteger(), 0);
  EXPECT_EQ(q.Fields(8).AsInteger(), 0);
  EXPECT_EQ(q.Fields(9).AsInteger(), 0);
}

// A mapping needs a description, and each of its two histories must exist and be of the field's
// own kind. Each rule is broken once before valid values are saved.
TEST_F(Bancos, StatementMappingChecksItsTextAndTheKindOfEachHistory) {
  EditaBanco(901, [&](TF_Banco_Detalhe& d) {
    EXPECT_EQ(d.Q_HistConcBanco->RecordCount(), 0);
    ui.OnModal(QStringLiteral("F_Banco_Detalhe_Extrato_Bancario"), [&](ui::TForm& f) {
      auto& m = dynamic_cast<TF_Banco_Detalhe_Extrato_Bancario&>(f);
      db::TQuery& h = *d.Q_HistConcBanco;
      ASSERT_EQ(h.State(), TDataSetState::dsInsert);
      EXPECT_EQ(h.FieldByName(QStringLiteral("CODIGO_BANCO")).AsInteger(), 901);
      EXPECT_EQ(h.FieldByName(QStringLiteral("ATUALIZA_EXTRATO")).AsInteger(), 1);
      EXPECT_EQ(h.FieldByName(QStringLiteral("FORMA_BUSCA_HIST_BANCARIO")).AsInteger(), 0);
      EXPECT_TRUE(m.DBEdit_Descricao->Focused());
      // The description is still blank here, so saving is refused with this message and the window
      // stays open for the rest of the checks.
      ui.AnswerBox(ui::mrOk, QStringLiteral("Campo descrição precisa ser preenchido."));
      EXPECT_FALSE(Clica(m.B_Grava));
      ui::testkit::Type(&m, QStringLiteral("tarifa doc"));
      EXPECT_EQ(m.DBEdit_Descricao->Text(), QStringLiteral("TARIFA DOC"));
      // (field, code, expected message or the description it brings).
      const struct {
        bool credito;
        const char* codigo;
        const char* aviso;
        const char* descricao;
      } casos[] = {{true, "99", "Histórico Bancário Inexistente.", nullptr},
                   {true, "3", "Histórico Bancário não é do tipo 'Crédito'.", nullptr},
                   {false, "1", "Histórico Bancário não é do tipo 'Débito'.", nullptr},
                   {true, "1", nullptr, "RECEBIMENTO DE TÍTULOS"},
                   {false, "3", nullptr, "TARIFA BANCÁRIA"}};
      for (const auto& c : casos) {
        ui::TDBEdit* e = c.credito ? m.DBEdit_Credito : m.DBEdit_Debito;
        // The value is set on the field and the exit handler is called directly, since no focus
        // change takes place to trigger it. SafeCall turns the handler's refusal into false, so
        // the loop can go on.
        h.FieldByName(e->DataField()).SetAsString(QLatin1String(c.codigo));
        if (c.aviso) ui.AnswerBox(ui::mrOk, QString::fromUtf8(c.aviso));
        const bool ok = ui::SafeCall([&] { c.credito ? m.DBEdit_CreditoExit(e) : m.DBEdit_DebitoExit(e); });
        EXPECT_EQ(ok, c.aviso == nullptr) << c.codigo;
        if (c.descricao) {
          EXPECT_EQ(h.FieldByName(c.credito ? QStringLiteral("DESC_HIST_CRE") : QStringLiteral("DESC_HIST_DEB")).AsString(),
                    QString::fromUtf8(c.descricao));
        }
      }
      m.DBEdit_Descricao->SetFocus();
      EXPECT_TRUE(Clica(m.B_Grava));
    });
    d.b_adiciona_extrato->Click();
    EXPECT_EQ(d.Q_HistConcBanco->RecordCount(), 1);
  });
  // Matches on every value at once: description in capitals, credit 1, debit 3 and the default
  // update flag.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.HISTORICO_CONCILIACAO_EXTRATO WHERE CODIGO_BANCO = 901 "
                                 "AND HISTORICO_CORRESPONDENTE = 'TARIFA DOC' AND CODIGO_HISTORICO_BANCARIO = 1 "
                                 "AND CODIGO_HISTORICO_BANCARIO_DEB = 3 AND ATUALIZA_EXTRATO = 1")),
            1);
}

// The search must leave out product 9001, already linked to the bank, and still offer 9002.
// Linking and unlinking reach the database without the bank itself being saved.
TEST_F(Bancos, FinancialProductAlreadyLinkedIsNotOfferedAgain) {
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.PRODUTO_FINANCEIRO (ID_PRODUTO_FINANCEIRO, DESCRICAO) VALUES (9001, 'PRODUTO A')"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.PRODUTO_FINANCEIRO (ID_PRODUTO_FINANCEIRO, DESCRICAO) VALUES (9002, 'PRODUTO B')"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.BANCO_PRODUTO_FINANCEIRO (ID_BANCO_PRODUTO_FINANCEIRO, ID_PRODUTO_FINANCEIRO, CODIGO_BANCO) "
                      "VALUES (9901, 9001, 901)"));
  std::unique_ptr<TF_PesquisaGlobal5> pesquisa(ui::Create<TF_PesquisaGlobal5>(nullptr));
  // The bank window reaches the search through this global pointer, while the test owns the form.
  F_PesquisaGlobal5 = pesquisa.get();
  // Declared after the form's owner and so destroyed before it: the global is cleared while the
  // form still exists, even if the test stops early.
  struct Limpa {
    ~Limpa() { F_PesquisaGlobal5 = nullptr; }
  } limpa;
  EditaBanco(901, [&](TF_Banco_Detalhe& d) {
    EXPECT_EQ(d.Q_ProdutoFinanceiro->RecordCount(), 1);
    ui.OnModal(QStringLiteral("F_PesquisaGlobal5"), [&](ui::TForm&) {
      db::TQuery& q = pesquisa->Query;
      EXPECT_FALSE(q.Locate(QStringLiteral("Código"), {rtl::Variant(9001)}));
      // A successful Locate also places the cursor on 9002, the row that B_OK then takes as the
      // choice.
      ASSERT_TRUE(q.Locate(QStringLiteral("Código"), {rtl::Variant(9002)}));
      pesquisa->B_OK->Click();
    });
    d.b_adiciona_produto->Click();
    EXPECT_EQ(d.Q_ProdutoFinanceiro->RecordCount(), 2);
    // Nothing is pending and the row is already counted in the table, so the link was written at
    // once.
    EXPECT_FALSE(d.Q_ProdutoFinanceiro->UpdatesPending());
    EXPECT_EQ(d.Q_ProdutoFinanceiro->FieldByName(QStringLiteral("DESCRICAO")).AsString(), QStringLiteral("PRODUTO B"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.BANCO_PRODUTO_FINANCEIRO WHERE CODIGO_BANCO = 901 "
                                   "AND ID_PRODUTO_FINANCEIRO = 9002")),
              1);
    // Deleting asks; No keeps the link.
    ui.AnswerBox(ui::mrNo, QStringLiteral("Deseja excluir o registro ?"));
    // The new link is the current row, the one being deleted. Answering No must keep it: had both
    // clicks deleted a row, the count would end at 0 instead of 1.
    d.b_exclui_produto->Click();
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja excluir o registro ?"));
    d.b_exclui_produto->Click();
    EXPECT_EQ(d.Q_ProdutoFinanceiro->RecordCount(), 1);
  });
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.BANCO_PRODUTO_FINANCEIRO WHERE CODIGO_BANCO = 901")), 1);
  // None of these immediate writes may leave a transaction open after the window closes.
  EXPECT_FALSE(database->InTransaction());
}

}  // namespace
