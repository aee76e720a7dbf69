// The collection instructions window, opened as the return wizard and the title window will open it.
#include <QTest>

#include "platform/rtl/format.h"
#include "platform/ui/application.h"
#include "receivables/u_instrucao_titulo.h"
#include "receivables/u_instrucao_titulo_detalhe.h"
#include "tests/instructions/fixture.h"

namespace {

TEST(Truncar, DuasCasasMeioParaCima) {
  struct Caso {
    double valor, esperado;
  } casos[] = {{10.005, 10.01}, {10.0049, 10.00}, {2.345, 2.35}, {2.344, 2.34}, {0, 0},
               {7.995, 8.00},   {1234.5649, 1234.56}, {99.999, 100.00}, {0.01, 0.01}};
  for (const Caso& c : casos) EXPECT_NEAR(TF_Instrucao_Titulo::Truncar(c.valor), c.esperado, 1e-9) << c.valor;
}

class JanelaInstrucoes : public Instrucoes {
 public:
  void SetUp() override {
    Instrucoes::SetUp();
    // Titles INS-1..INS-3 of company 1: typed ("D") at bank 237, 1000, 2000 and 3000; INS-4 invoiced
    // ("F") at 237; INS-5 typed already at 341.
    struct T {
      int chave;
      const char* origem;
      int banco;
      double valor;
    } ts[] = {{1600, "D", 237, 1000}, {1601, "D", 237, 2000}, {1602, "D", 237, 3000}, {1603, "F", 237, 1000}, {1604, "D", 341, 1000}};
    int n = 1;
    for (const T& t : ts)
      exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, CODIGO_EMPRESA, "
                          "CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, SEQUENCIAL_ESPECIE_TITULO, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, "
                          "DATA_VENCIMENTO, VALOR, VALOR_RECEBIDO, ORIGEM, CODIGO_BANCO, MULTA, MORA_DIARIA, ABATIMENTO) "
                          "VALUES (%1, 'INS-%2', 1, 1, 1, 1, TRUNC(SYSDATE), TRUNC(SYSDATE) + 30, TRUNC(SYSDATE) + 30, %3, 0, '%4', %5, "
                          "2, 0.5, 0)")
               .arg(t.chave)
               .arg(n++)
               .arg(t.valor)
               .arg(QString::fromLatin1(t.origem))
               .arg(t.banco));
    w = new TF_Instrucao_Titulo(nullptr);
    F_Instrucao_Titulo = w;
  }
  void TearDown() override {
    delete w;
    Instrucoes::TearDown();
  }
  void Pesquisa(const char* prefixo) {
    w->ComboBox1->SetItemIndex(w->ComboBox1->Items().indexOf(QStringLiteral("Numero")));
    w->ComboBox2->SetItemIndex(1);   // "Iniciado"
    w->Word_Search->SetText(QString::fromLatin1(prefixo));
    w->B_PesquisaClick(nullptr);
  }
  QStringList Numeros() {
    QStringList l;
    for (w->Q_Titulo->First(); !w->Q_Titulo->Eof(); w->Q_Titulo->Next())
      l << w->Q_Titulo->FieldByName(QStringLiteral("Numero")).AsString();
    l.sort();
    return l;
  }
  void Instrucao(const char* codigo) {
    w->Edit_Instrucao->SetText(QString::fromLatin1(codigo));
    w->Edit_InstrucaoExit(w->Edit_Instrucao);
  }
  // Selects the titles whose numbers are given in the titles grid.
  void Seleciona(const QStringList& numeros) {
    w->DBGrid1->ClearSelection();
    for (w->Q_Titulo->First(); !w->Q_Titulo->Eof(); w->Q_Titulo->Next())
      if (numeros.contains(w->Q_Titulo->FieldByName(QStringLiteral("Numero")).AsString())) w->DBGrid1->SetCurrentRowSelected(true);
  }
  void Vai(const QString& numero) {
    for (w->Q_Titulo->First(); !w->Q_Titulo->Eof(); w->Q_Titulo->Next())
      if (w->Q_Titulo->FieldByName(QStringLiteral("Numero")).AsString() == numero) return;
  }
  // The dialog takes a complement and OK.
  void Dialogo(const QString& complemento, const QString& observacao = QStringLiteral("OBS")) {
    ui.OnModal(QStringLiteral("F_Instrucao_Titulo_Detalhe"), [=, this](ui::TForm&) {
      F_Instrucao_Titulo_Detalhe->DBEdit1->SetText(complemento);
      F_Instrucao_Titulo_Detalhe->DBMemo1->SetText(observacao);
      w->Q_Instrucao->FieldByName(QStringLiteral("COMPLEMENTO")).SetAsString(complemento);
      w->Q_Instrucao->FieldByName(QStringLiteral("OBSERVACAO")).SetAsString(observacao);
      F_Instrucao_Titulo_Detalhe->B_OK->Click();
    });
  }
  TF_Instrucao_Titulo* w = nullptr;
};

// Add one, remove it, add three at once with one dialog, confirm.
TEST_F(JanelaInstrucoes, AdicionaRemoveConfirma) {
  w->Show();
  Pesquisa("INS-");
  ASSERT_EQ(Numeros(), (QStringList{"INS-1", "INS-2", "INS-3", "INS-4", "INS-5"}));
  Instrucao("1");   // a number complement
  EXPECT_EQ(w->Lb_Instrucao->Caption(), QStringLiteral("PROTESTAR"));
  EXPECT_FALSE(w->Edit_Especie->Enabled());
  Vai(QStringLiteral("INS-4"));
  Dialogo(QStringLiteral("5"));
  w->b_adicionaClick(nullptr);
  EXPECT_EQ(Numeros(), (QStringList{"INS-1", "INS-2", "INS-3", "INS-5"}));
  EXPECT_EQ(w->Label6->Caption(), QStringLiteral("1.000,00"));
  // The two grids show their own columns: the titles' company, key, species, numbers, payee, due date
  // and value; the pending row's key, numbers, due date, value, the kind's name and the complement.
  auto titulos = [](ui::TDBGrid* g) {
    QStringList t;
    for (int i = 0; i < g->Columns().Count(); ++i) t << g->Columns()[i]->Title;
    return t;
  };
  EXPECT_EQ(titulos(w->DBGrid1), (QStringList{"Empresa", "Chave", "Esp.", "Número", "No Titulo Banco", "Favorecido", "Vencimento", "Valor"}));
  EXPECT_EQ(titulos(w->DBGrid2), (QStringList{"Chave", "Número", "No Título Banco", "Vencimento", "Valor", "Instrução", "Complemento",
                                              "Observação"}));
  EXPECT_EQ(w->DBGrid1->CellText(0, 0), QStringLiteral("1"));
  EXPECT_EQ(w->DBGrid1->CellText(0, 3), QStringLiteral("INS-1"));
  EXPECT_EQ(w->DBGrid2->CellText(0, 1), QStringLiteral("INS-4"));
  EXPECT_EQ(w->DBGrid2->CellText(0, 4), QStringLiteral("1.000,00"));
  EXPECT_EQ(w->DBGrid2->CellText(0, 5), QStringLiteral("PROTESTAR"));
  EXPECT_EQ(w->DBGrid2->CellText(0, 6), QStringLiteral("5"));
  EXPECT_TRUE(w->b_confirmar->Enabled());
  w->b_removeClick(nullptr);
  EXPECT_EQ(Numeros().size(), 5);
  EXPECT_EQ(w->Label6->Caption(), QStringLiteral("0,00"));
  EXPECT_FALSE(w->b_confirmar->Enabled());
  // A date kind for three titles: the dialog once, the same complement and observation in all three.
  Instrucao("2");
  Seleciona({"INS-1", "INS-2", "INS-3"});
  Dialogo(QStringLiteral("15/03/2027"), QStringLiteral("PRORROGADO"));
  w->b_adicionaClick(nullptr);
  EXPECT_EQ(w->Q_Instrucao->RecordCount(), 3);
  EXPECT_EQ(w->Label6->Caption(), QStringLiteral("6.000,00"));
  EXPECT_EQ(Numeros(), (QStringList{"INS-4", "INS-5"}));
  ui.AnswerBox(ui::mrOk, QStringLiteral("Operação confirmada !"));
  w->b_confirmarClick(nullptr);
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.INSTRUCAO_TITULO WHERE CODIGO_INSTRUCAO_COBRANCA = 2 "
                               "AND COMPLEMENTO = '15/03/2027' AND OBSERVACAO = 'PRORROGADO' AND SEQ_CONTA_CORRENTE IS NULL "
                               "AND SEQUENCIAL_TITULO_RECEBER IN (1600, 1601, 1602) AND DATA = TRUNC(SYSDATE)"))
                .toInt(),
            3);
  EXPECT_EQ(w->Label6->Caption(), QStringLiteral("0,00"));
  EXPECT_DOUBLE_EQ(w->valor_total, 0);
  EXPECT_TRUE(w->Q_Instrucao->IsEmpty());
  EXPECT_FALSE(w->b_confirmar->Enabled());
  EXPECT_TRUE(w->Edit_Instrucao->Text().isEmpty());
  // A cancelled dialog adds nothing.
  Instrucao("1");
  Vai(QStringLiteral("INS-4"));
  ui.OnModal(QStringLiteral("F_Instrucao_Titulo_Detalhe"), [](ui::TForm&) { F_Instrucao_Titulo_Detalhe->B_Cancela->Click(); });
  w->b_adicionaClick(nullptr);
  EXPECT_TRUE(w->Q_Instrucao->IsEmpty());
  EXPECT_DOUBLE_EQ(w->valor_total, 0);
  w->Close();
}

// Search and include: each run gathers its titles under key 0 and adds the current one; the grid
// shows the gathered titles that are not pending.
TEST_F(JanelaInstrucoes, PesquisarEIncluir) {
  w->Show();
  Instrucao("1");
  w->ComboBox1->SetItemIndex(w->ComboBox1->Items().indexOf(QStringLiteral("Numero")));
  w->ComboBox2->SetItemIndex(w->ComboBox2->Items().indexOf(QStringLiteral("=")));
  for (const char* numero : {"INS-1", "INS-2"}) {
    w->Word_Search->SetText(QString::fromLatin1(numero));
    Dialogo(QStringLiteral("3"));
    w->SpeedButton2->Click();
  }
  EXPECT_EQ(w->Q_Instrucao->RecordCount(), 2);
  EXPECT_DOUBLE_EQ(w->valor_total, 3000);
  EXPECT_TRUE(w->Q_Titulo->IsEmpty());
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA.CLAUSULA_IN WHERE CHAVE = 0 AND NUMERO IN (1600, 1601)")).toInt(), 2);
  // Removing one shows it again among the gathered titles.
  w->Q_Instrucao->First();
  w->b_removeClick(nullptr);
  EXPECT_EQ(Numeros().size(), 1);
  w->Close();
}

// Unknown kind; kind the user may not give.
TEST_F(JanelaInstrucoes, InstrucaoInvalidaOuSemPermissao) {
  w->Show();
  ui.AnswerBox(ui::mrOk, QStringLiteral("Instrução cobrança inválida !"));
  EXPECT_FALSE(ui::SafeCall([&] { Instrucao("99"); }));
  exec(QStringLiteral("DELETE FROM KOLVA_FIN.INSTRUCAO_COBRANCA_USUARIO"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.INSTRUCAO_COBRANCA_USUARIO (CODIGO_INSTRUCAO_COBRANCA, USUARIO) VALUES (4, 'NINGUEM')"));
  ui.AnswerBox(ui::mrOk, QStringLiteral("Operação não permitida! Usuário: \""));
  EXPECT_FALSE(ui::SafeCall([&] { Instrucao("4"); }));
  w->Close();
}

// Species change to the Itaú slip species (bank 341, interest 0,033 %, fine 10 under "PERCENTUAL"):
// the typed title at 237 gets 1000 × 0,033 / 100 = 0,33 a day and the fine 10; the invoiced title and
// the one already at 341 keep 2 and 0,5.
TEST_F(JanelaInstrucoes, TrocaDeEspecieRecalculaMultaEMora) {
  w->Show();
  Pesquisa("INS-");
  Instrucao("5");
  EXPECT_TRUE(w->Edit_Especie->Enabled());
  w->Edit_Especie->SetText(QStringLiteral("5"));
  w->Edit_EspecieExit(w->Edit_Especie);
  EXPECT_TRUE(w->pnlContaCorrente->Visible());
  EXPECT_EQ(w->Lb_Especie->Caption(), QStringLiteral("BOLETO ITAÚ"));
  // Without local company and account nothing is added.
  Seleciona({"INS-1", "INS-4", "INS-5"});
  ui.AnswerBox(ui::mrOk, QStringLiteral("Informe a Empresa Local!"));
  w->b_adicionaClick(nullptr);
  EXPECT_TRUE(w->Q_Instrucao->IsEmpty());
  // An account of another bank is refused.
  w->EdtEmpresaLocal->SetText(QStringLiteral("1"));
  w->EdtContaCorrente->SetText(QStringLiteral("98765"));
  ui.AnswerBox(ui::mrOk, QStringLiteral("Conta Corrente não cadastrada ou não pertence ao banco da Espécie de Cobrança!"));
  w->b_adicionaClick(nullptr);
  EXPECT_TRUE(w->Q_Instrucao->IsEmpty());
  w->EdtContaCorrente->SetText(QStringLiteral("23456"));
  Seleciona({"INS-1", "INS-4", "INS-5"});
  w->b_adicionaClick(nullptr);
  ASSERT_EQ(w->Q_Instrucao->RecordCount(), 3);
  EXPECT_EQ(w->lblDescricaoBanco->Caption(), QStringLiteral("341 - ") + one(QStringLiteral("SELECT NOME FROM KOLVA_FIN.BANCO WHERE CODIGO_BANCO = 341")).toString());
  ui.AnswerBox(ui::mrOk, QStringLiteral("Operação confirmada !"));
  w->b_confirmarClick(nullptr);
  auto multaMora = [&](int chave) {
    return one(QStringLiteral("SELECT TO_CHAR(MULTA) || '/' || TO_CHAR(MORA_DIARIA) FROM KOLVA_FIN.TITULO_RECEBER "
                              "WHERE SEQUENCIAL_TITULO_RECEBER = %1").arg(chave)).toString();
  };
  EXPECT_EQ(multaMora(1600), QStringLiteral("10/,33"));
  EXPECT_EQ(multaMora(1603), QStringLiteral("2/,5"));
  EXPECT_EQ(multaMora(1604), QStringLiteral("2/,5"));
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.INSTRUCAO_TITULO WHERE CODIGO_INSTRUCAO_COBRANCA = 5 "
                               "AND COMPLEMENTO = '5' AND OBSERVACAO = '.' AND SEQ_CONTA_CORRENTE = 5"))
                .toInt(),
            3);
  EXPECT_FALSE(w->pnlContaCorrente->Visible());
  w->Close();
}

// Return mode: the integral complement is the order's total in plain decimal form, the sums of 1,000
// or more add up at closing, and "No" removes only what this window wrote.
TEST_F(JanelaInstrucoes, ModoDevolucao) {
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.RELACIONAMENTO_TITULO_RECEBER (ID_RELACIONAMENTO_TITULO_RECEB, "
                      "SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO) VALUES (900, 1601, 5001)"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.RELACIONAMENTO_TITULO_RECEBER (ID_RELACIONAMENTO_TITULO_RECEB, "
                      "SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO) VALUES (901, 1602, 5001)"));
  // An instruction of an earlier run on the order's title.
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_TITULO_RECEBER, "
                      "CODIGO_INSTRUCAO_COBRANCA, DATA, COMPLEMENTO) VALUES (950, 1601, 4, TRUNC(SYSDATE), '.')"));
  w->devolucao = true;
  w->dadosDevolucao.escolha = 1;
  w->dadosDevolucao.tipo = 1;
  w->dadosDevolucao.total_desconto = 3000;
  w->dadosDevolucao.total_desconto_2 = 1234.5;
  w->dadosDevolucao.sequencial_pedido = 5001;
  w->dadosDevolucao.id_devolucao_pedido = 6001;
  w->dadosDevolucao.codigo_instrucao_integral = 7;
  w->Q_Titulo->SQL.SetText(QStringLiteral(
      "SELECT T.Sequencial_Titulo_Receber \"Chave\", T.Numero_Titulo \"Numero\", T.Descricao_Titulo \"Favorecido\",\n"
      "       T.Data_Vencimento \"Vencimento\", T.Valor \"Valor\", T.numero_titulo_banco, T.Abatimento,\n"
      "       KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.Sequencial_Titulo_Receber) VALOR_ABERTO\n"
      "  FROM KOLVA_FIN.V_Titulo_Receber T\n"
      " WHERE T.SEQUENCIAL_TITULO_RECEBER IN (1601, 1602)"));
  w->Edit_Instrucao->SetText(QStringLiteral("7"));
  w->Lb_Instrucao->SetCaption(QStringLiteral("DEVOLUÇÃO DE MERCADORIA"));
  w->Show();
  EXPECT_EQ(w->Lb_Instrucao->Caption(), QStringLiteral("DEVOLUÇÃO DE MERCADORIA"));
  Seleciona({"INS-2", "INS-3"});
  ui.OnModal(QStringLiteral("F_Instrucao_Titulo_Detalhe"), [&](ui::TForm&) {
    EXPECT_EQ(F_Instrucao_Titulo_Detalhe->DBEdit1->Text(), QStringLiteral("1234,5"));
    F_Instrucao_Titulo_Detalhe->B_OK->Click();
  });
  w->b_adicionaClick(nullptr);
  ASSERT_EQ(w->Q_Instrucao->RecordCount(), 2);
  for (w->Q_Instrucao->First(); !w->Q_Instrucao->Eof(); w->Q_Instrucao->Next())
    EXPECT_EQ(w->Q_Instrucao->FieldByName(QStringLiteral("COMPLEMENTO")).AsString(), QStringLiteral("1234,5"));
  ui.AnswerBox(ui::mrOk, QStringLiteral("Operação confirmada !"));
  w->b_confirmarClick(nullptr);
  EXPECT_TRUE(w->Q_Titulo->IsEmpty());   // both titles got their instruction
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA.CLAUSULA_IN WHERE CHAVE = 5")).toInt(), 2);
  // 2 × 1234,5 = 2469 is not 3000: "No" removes the two new instructions and keeps the window open.
  ui.AnswerBox(ui::mrNo, QStringLiteral("Valor da Instrução (R$ 2.469,00) não confere com o Valor Total da Devolução (R$ 3.000,00)"));
  ui::SafeCall([&] { w->Close(); });
  EXPECT_TRUE(w->Visible());
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER IN (1601, 1602)")).toInt(), 1);
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_INSTRUCAO_RECEBER = 950")).toInt(), 1);
  // Nothing of this run left: the sum is 0 against 3000; "Yes" closes.
  ui.AnswerBox(ui::mrYes, QStringLiteral("Valor da Instrução (R$ 0,00)"));
  ui::SafeCall([&] { w->Close(); });
  EXPECT_FALSE(w->Visible());
}

// In a return the transaction is the wizard's. A confirmation that fails on a later title takes back
// its own instructions and their links to the return; the earlier confirmation and the open
// transaction stay, and confirming again writes each instruction once.
TEST_F(JanelaInstrucoes, DevolucaoConfirmacaoQueFalhaNaoDeixaNada) {
  w->devolucao = true;
  w->dadosDevolucao.escolha = 1;
  w->dadosDevolucao.tipo = 1;
  w->dadosDevolucao.sequencial_pedido = 5001;
  w->dadosDevolucao.id_devolucao_pedido = 6001;
  w->dadosDevolucao.codigo_instrucao_integral = 7;
  w->Q_Titulo->SQL.SetText(QStringLiteral(
      "SELECT T.Sequencial_Titulo_Receber \"Chave\", T.Numero_Titulo \"Numero\", T.Descricao_Titulo \"Favorecido\",\n"
      "       T.Data_Vencimento \"Vencimento\", T.Valor \"Valor\", T.numero_titulo_banco, T.Abatimento,\n"
      "       KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.Sequencial_Titulo_Receber) VALOR_ABERTO\n"
      "  FROM KOLVA_FIN.V_Titulo_Receber T\n"
      " WHERE T.SEQUENCIAL_TITULO_RECEBER IN (1600, 1601, 1602)"));
  w->Edit_Instrucao->SetText(QStringLiteral("7"));
  w->Show();
  auto conta = [&](const QString& sql) { return one(sql).toInt(); };
  const QString instrucoes = QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = %1");
  const QString ligacoes = QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO_INSTRUCAO WHERE ID_DEVOLUCAO_PEDIDO = 6001");
  const int ligacoesAntes = conta(ligacoes);
  auto confirma = [&](const QStringList& numeros, const QString& ultimoComplemento) {
    Seleciona(numeros);
    if (numeros.size() == 1) Vai(numeros[0]);   // one title: the current one
    Dialogo(QStringLiteral("100"));
    w->b_adicionaClick(nullptr);
    w->Q_Instrucao->Last();
    w->Q_Instrucao->Edit();
    w->Q_Instrucao->FieldByName(QStringLiteral("COMPLEMENTO")).SetAsString(ultimoComplemento);
    w->Q_Instrucao->Post();
    ui::SafeCall([&] { w->b_confirmarClick(nullptr); });
  };
  database->StartTransaction();   // the wizard's, around the step
  ui.AnswerBox(ui::mrOk, QStringLiteral("Operação confirmada !"));
  confirma({"INS-1"}, QStringLiteral("100"));
  ASSERT_EQ(conta(instrucoes.arg(1600)), 1);
  // The second title's complement is wider than its column: the first title's row went in before.
  ui.AllowErrors();
  confirma({"INS-2", "INS-3"}, QString(201, QLatin1Char('9')));
  ASSERT_EQ(ui.errors.size(), 1u);
  EXPECT_TRUE(ui.errors[0].contains(QStringLiteral("ORA-12899"))) << ui.errors[0].toStdString();
  EXPECT_TRUE(database->InTransaction());
  EXPECT_EQ(conta(instrucoes.arg(1601)), 0);
  EXPECT_EQ(conta(instrucoes.arg(1602)), 0);
  EXPECT_EQ(conta(instrucoes.arg(1600)), 1);
  EXPECT_EQ(conta(ligacoes), ligacoesAntes + 1);
  EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA.CLAUSULA_IN WHERE CHAVE = 5")), 1);
  // Put right and confirmed again: one instruction per title.
  ASSERT_EQ(w->Q_Instrucao->RecordCount(), 2);
  w->Q_Instrucao->Last();
  w->Q_Instrucao->Edit();
  w->Q_Instrucao->FieldByName(QStringLiteral("COMPLEMENTO")).SetAsString(QStringLiteral("100"));
  w->Q_Instrucao->Post();
  ui.AnswerBox(ui::mrOk, QStringLiteral("Operação confirmada !"));
  ui::SafeCall([&] { w->b_confirmarClick(nullptr); });
  EXPECT_EQ(ui.errors.size(), 1u);
  for (int chave : {1600, 1601, 1602}) EXPECT_EQ(conta(instrucoes.arg(chave)), 1) << chave;
  EXPECT_EQ(conta(ligacoes), ligacoesAntes + 3);
  EXPECT_TRUE(w->Q_Titulo->IsEmpty());
  database->Commit();
  for (int chave : {1600, 1601, 1602}) EXPECT_EQ(conta(instrucoes.arg(chave)), 1) << chave;
}

// Closed folders: open titles of settled load lists, of a remittance title species collected by slip,
// with no instruction sent to the bank; each title once, optionally of one title species.
TEST_F(JanelaInstrucoes, PastasFechadas) {
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_RECEBER SET ID_ESPECIE_COBRANCA = 1 WHERE SEQUENCIAL_TITULO_RECEBER BETWEEN 1600 AND 1603"));
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_RECEBER SET ID_ESPECIE_COBRANCA = 7 WHERE SEQUENCIAL_TITULO_RECEBER = 1604"));
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_RECEBER SET SEQUENCIAL_ESPECIE_TITULO = 4 WHERE SEQUENCIAL_TITULO_RECEBER = 1603"));
  // Order 5001 is on the settled load list 1, twice; order 5002 on the load list 900, not settled.
  exec(QStringLiteral("INSERT INTO KOLVA_VEN.ITEM_ROMANEIO (SEQUENCIAL_ITEM_ROMANEIO, SEQUENCIAL_ROMANEIO, SEQUENCIAL_PEDIDO) VALUES (900, 1, 5001)"));
  exec(QStringLiteral("INSERT INTO KOLVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, DATA) VALUES (900, 1, TRUNC(SYSDATE))"));
  exec(QStringLiteral("INSERT INTO KOLVA_VEN.ITEM_ROMANEIO (SEQUENCIAL_ITEM_ROMANEIO, SEQUENCIAL_ROMANEIO, SEQUENCIAL_PEDIDO) VALUES (901, 900, 5002)"));
  const struct {
    int titulo, pedido;
  } relacoes[] = {{1600, 5001}, {1601, 5001}, {1602, 5002}, {1603, 5001}, {1604, 5001}};
  int id = 900;
  for (const auto& r : relacoes)
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.RELACIONAMENTO_TITULO_RECEBER (ID_RELACIONAMENTO_TITULO_RECEB, "
                        "SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO) VALUES (%1, %2, %3)")
             .arg(id++)
             .arg(r.titulo)
             .arg(r.pedido));
  // INS-1 has only a kind that stays home (5); INS-2 was sent to the bank (1).
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_TITULO_RECEBER, "
                      "CODIGO_INSTRUCAO_COBRANCA, DATA, COMPLEMENTO) VALUES (960, 1600, 5, TRUNC(SYSDATE), '.')"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_TITULO_RECEBER, "
                      "CODIGO_INSTRUCAO_COBRANCA, DATA, COMPLEMENTO) VALUES (961, 1601, 1, TRUNC(SYSDATE), '5')"));
  w->Show();
  w->CheckBox2->SetChecked(true);
  EXPECT_TRUE(w->cbEspecie->Visible());
  EXPECT_FALSE(w->edEspecie->Enabled());
  Pesquisa("INS-");
  EXPECT_EQ(Numeros(), (QStringList{"INS-1", "INS-4"}));
  Vai(QStringLiteral("INS-4"));
  EXPECT_EQ(w->Q_Titulo->FieldByName(QStringLiteral("Especie")).AsString(), QStringLiteral("BOL"));
  EXPECT_TRUE(w->b_adiciona->Enabled());
  w->cbEspecie->SetChecked(true);
  EXPECT_TRUE(w->edEspecie->Enabled());
  w->edEspecie->SetText(QStringLiteral("DUP"));
  w->edEspecieExit(w->edEspecie);
  EXPECT_EQ(w->lbEspecie->Caption(), QStringLiteral("DUPLICATA"));
  Pesquisa("INS-");
  EXPECT_EQ(Numeros(), (QStringList{"INS-1"}));
  // "Período" replaces the closed folders: all five again.
  w->CheckBox1->SetChecked(true);
  EXPECT_FALSE(w->CheckBox2->Checked());
  EXPECT_FALSE(w->cbEspecie->Visible());
  w->DataInicial->SetDate(hoje - 1);
  w->DataFinal->SetDate(hoje + 31);
  Pesquisa("INS-");
  EXPECT_EQ(Numeros().size(), 5);
}

// Return mode: the new species chooses the return's kind among the company's return parameters.
TEST_F(JanelaInstrucoes, DevolucaoEscolheInstrucaoPelaEspecie) {
  exec(QStringLiteral("UPDATE KOLVA_FIN.PARAMETROS SET CODIGO_INSTRUCAO_PARCIAL = 1, CODIGO_INSTRUCAO_INTEGRAL = 2, "
                      "INSTRUCAO_PARCIAL_DEPOSITO = 3, INSTRUCAO_INTEGRAL_DEPOSITO = 4, CLASSIFICACAO_SEM_ENVIO = 5, "
                      "CLASSIFICACAO_COM_ENVIO = 6, DEVOLUCAO_OUTRA_VENDA_C_ENVIO = 7, DEVOLUCAO_OUTRA_VENDA_S_ENVIO = 8 "
                      "WHERE CODIGO_EMPRESA = 1"));
  w->devolucao = true;
  w->Edit_Instrucao->SetText(QStringLiteral("7"));
  w->Show();
  // Species 1 (slip) is collected electronically, 8 (deposit) is not; "" leaves the field as it was.
  const struct {
    int tipo;
    bool classificacao;
    int escolha;
    const char *especie, *esperado, *descricao;
  } casos[] = {
      {6, false, 0, "1", "6", "CONCEDER DESCONTO"},       {6, false, 1, "8", "5", "ALTERAR ESPÉCIE DE COBRANÇA"},
      {0, true, 1, "1", "6", "CONCEDER DESCONTO"},        {0, false, 0, "1", "1", "PROTESTAR"},
      {0, false, 0, "8", "3", "CONCEDER ABATIMENTO"},     {1, false, 1, "1", "2", "PRORROGAR VENCIMENTO"},
      {1, false, 1, "8", "4", "BAIXAR / RETIRAR DO BANCO"}, {8, false, 0, "1", "7", "DEVOLUÇÃO DE MERCADORIA"},
      {8, false, 1, "8", "8", "CANCELAR PROTESTO"},       {3, false, 0, "1", "", ""},
      {1, false, 2, "1", "", ""},                         {0, false, 0, "99", "", ""},
  };
  for (const auto& c : casos) {
    w->dadosDevolucao.tipo = c.tipo;
    w->dadosDevolucao.classificacao = c.classificacao;
    w->dadosDevolucao.escolha = c.escolha;
    w->Edit_Instrucao->SetText(QStringLiteral("X"));
    w->Lb_Instrucao->SetCaption(QStringLiteral("ANTES"));
    w->Edit_Especie->SetText(QString::fromLatin1(c.especie));
    w->Edit_EspecieExit(w->Edit_Especie);
    const bool mantem = *c.esperado == 0;
    EXPECT_EQ(w->Edit_Instrucao->Text(), mantem ? QStringLiteral("X") : QString::fromLatin1(c.esperado)) << c.tipo << c.especie;
    EXPECT_EQ(w->Lb_Instrucao->Caption(), mantem ? QStringLiteral("ANTES") : QString::fromUtf8(c.descricao)) << c.tipo << c.especie;
  }
}

}  // namespace
