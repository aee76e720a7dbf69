// The box transfer between a local order and an order of the master database, driven as the return
// wizard drives it (public fields, exit handlers, the hidden ">>" press) or as the user does.
#include <QApplication>

#include "platform/db/server.h"
#include "returns/u_exportacaoprodutosexpedidos.h"
#include "tests/common/erp_test_db.h"
#include "tests/common/recusa_linha.h"

namespace {

class Transferencia : public ErpWindowTest {
 public:
  void SetUp() override {
    ErpWindowTest::SetUp();
#ifdef KOLVA_TEST_ON_POSTGRESQL
    // the replication switches counted by triggers of the test's own on both sides
    ASSERT_TRUE(erptest::ScriptNativo(*database, QStringLiteral(
        "CREATE TABLE kolva.trocas_teste (n integer); INSERT INTO kolva.trocas_teste VALUES (0); "
        "CREATE FUNCTION kolva.conta_troca() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN "
        "UPDATE kolva.trocas_teste SET n = n + 1; RETURN NULL; END $f$; "
        "CREATE TRIGGER conta_troca AFTER INSERT OR DELETE ON kolva.modo_replicacao FOR EACH ROW "
        "EXECUTE FUNCTION kolva.conta_troca(); "
        "CREATE TRIGGER conta_troca AFTER INSERT OR DELETE ON \"master$kolva\".modo_replicacao FOR EACH ROW "
        "EXECUTE FUNCTION kolva.conta_troca();")));
#endif
    // Order 5901: a local open order of a category with reception checks per box; products 1 and 2
    // are also items of the master order 900001, product 6 is not.
    exec(QStringLiteral("INSERT INTO KOLVA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, NOME, ROMANEIO_COMPOSICAO, "
                        "CODIGO_MATERIAL) VALUES (6, 1006, 'CUPIM BOVINO KG', 'CUPIM BOVINO KG', 0, 506)"));
    exec(QStringLiteral("INSERT INTO KOLVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, DATA_EMISSAO, "
                        "SEQUENCIAL_CATEGORIA_PEDIDO, CODIGO_CLIENTE, CODIGO_REPRESENTANTE, SITUACAO) "
                        "VALUES (5901, '5901', 1, TRUNC(SYSDATE), 3, 1, 1, 'A')"));
    exec(QStringLiteral("INSERT INTO KOLVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, "
                        "EXPEDIDO, QUANTIDADE_EXPEDIDO, QUANTIDADE_PESO, QUANTIDADE_FATURAR) "
                        "SELECT 59011, 5901, 1, 2, 1, 2, 40.5, 2 FROM DUAL UNION ALL SELECT 59012, 5901, 2, 1, 1, 1, 25, 1 FROM DUAL "
                        "UNION ALL SELECT 59013, 5901, 6, 2, 1, 2, 3, 2 FROM DUAL"));
    const struct {
      int id, item, produto;
      double peso;
    } caixas[] = {{59001, 59011, 1, 20.5}, {59002, 59011, 1, 20.0}, {59003, 59012, 2, 25.0}, {59004, 59013, 6, 1.5}, {59005, 59013, 6, 1.5}};
    for (const auto& c : caixas) {
      exec(QStringLiteral("INSERT INTO KOLVA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, ID_LOTE, PESO, NUMERO_CAIXA, "
                          "SEQUENCIAL_PRODUTO, QUANTIDADE, SEQUENCIAL_CONTA_CORRENTE, LIBERADO, USUARIO_CRIACAO) "
                          "VALUES (%1, %2, 1, %3, %4, %5, 1, 7, 0, 'OUTRO')")
               .arg(c.id).arg(c.item).arg(c.peso).arg(590000000 + c.id).arg(c.produto));
      exec(QStringLiteral("INSERT INTO KOLVA_VEN.CONSISTENCIA_ITEM_RECEPCAO (ID_CONSISTENCIA_ITEM_RECEPCAO, SEQUENCIAL_PEDIDO, NUMERO_CAIXA, "
                          "ID_ITEM_PEDIDO_LOTE) VALUES (%1, 5901, %2, %1)")
               .arg(c.id).arg(590000000 + c.id));
    }
    ui::Application().CreateForm(F_ExportacaoProdutosExpedidos);
    f = F_ExportacaoProdutosExpedidos;
  }
  void TearDown() override {
    erptest::CloseWindow(F_ExportacaoProdutosExpedidos);
    ErpWindowTest::TearDown();
  }
  // The wizard's way: both orders, both products "all", shown and hidden, then ">>" after Yes.
  bool ComoAssistente(const char* origem, const char* destino, bool todos = true, const QString& depois = {}) {
    f->executandoDevolucao = true;
    f->nedtPedOrigem->SetText(QString::fromLatin1(origem));
    f->nedtPedDestino->SetText(QString::fromLatin1(destino));
    if (!ui::SafeCall([&] {
          f->nedtPedOrigemExit(f);
          f->nedtPedDestinoExit(f);
          f->Edt_ItemOrigemExit(f);
          f->Edt_ItemDestinoExit(f);
        }))
      return false;
    f->Show();
    f->Hide();
    if (!todos) return true;
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja transferir todas caixas"));
    if (!depois.isEmpty()) ui.AnswerBox(ui::mrOk, depois);
    ui::SafeCall([&] { f->btnOrigemDestinoTodos->Click(); });
    return true;
  }
  long long n(const QString& sql) { return one(sql).toInt(); }
  double v(const QString& sql) { return one(sql).toFloat(); }
#ifndef KOLVA_TEST_ON_POSTGRESQL
  // The embedded session's switches.
  const erpdb::Session& sessao() { return erpdb::SessionOf(handle); }
  int Trocas() { return sessao().replicationSwitches; }
#else
  // The switches on the server, where each writes the mode's row of its side or takes it away: the
  // rows written and taken away on both sides since SetUp.
  int Trocas() { return static_cast<int>(n(QStringLiteral("SELECT N FROM KOLVA.TROCAS_TESTE"))); }
#endif
  // Replication mode is off on both sides: no mode row left here nor at the master.
  void ReplicacaoDesligada() {
#ifndef KOLVA_TEST_ON_POSTGRESQL
    EXPECT_FALSE(sessao().replicationLocal);
    EXPECT_FALSE(sessao().replicationMaster);
#endif
    EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM KOLVA.MODO_REPLICACAO")), 0);
    EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM KOLVA.MODO_REPLICACAO@MASTER")), 0);
  }
  TF_ExportacaoProdutosExpedidos* f = nullptr;
};

TEST_F(Transferencia, LocalToLinkedAndBack) {
  const int antes = Trocas();
  // Product 6 has no item in the master order: its two boxes stay, named once.
  ASSERT_TRUE(ComoAssistente("5901", "900001", true, QStringLiteral("Os seguintes produtos não estão cadastrados no pedido destino")));
  EXPECT_EQ(f->LinkOrigem(), QStringLiteral("LOCAL"));
  EXPECT_EQ(f->LinkDestino(), QStringLiteral("REMOTO"));
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes.back().PlainText(),
            QStringLiteral("Os seguintes produtos não estão cadastrados no pedido destino e não puderam ser transferidos.\n"
                           "00001006 - CUPIM BOVINO KG"));

  // The three boxes left the local order; copies at the master with keys of its own sequence.
  EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO_LOTE WHERE SEQUENCIAL_ITEM_PEDIDO IN (59011, 59012)")), 0);
  EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO_LOTE WHERE SEQUENCIAL_ITEM_PEDIDO = 59013")), 2);
  EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO_LOTE@MASTER WHERE NUMERO_CAIXA BETWEEN 590059001 AND 590059003 "
                             "AND ID_ITEM_PEDIDO_LOTE >= 900000 AND LIBERADO = 1 AND SEQUENCIAL_CONTA_CORRENTE IS NULL "
                             "AND USUARIO_CRIACAO = 'KOLVA'")),
            3);
  EXPECT_EQ(n(QStringLiteral("SELECT SEQUENCIAL_ITEM_PEDIDO FROM KOLVA_VEN.ITEM_PEDIDO_LOTE@MASTER WHERE NUMERO_CAIXA = 590059003")), 9000012);
  // Master items follow their boxes: 9000011 had 20.0 + 20.2, now also 20.5 + 20.0; 9000012 got 25.0.
  EXPECT_DOUBLE_EQ(v(QStringLiteral("SELECT QUANTIDADE_PESO FROM KOLVA_VEN.ITEM_PEDIDO@MASTER WHERE SEQUENCIAL_ITEM_PEDIDO = 9000011")), 80.7);
  EXPECT_DOUBLE_EQ(v(QStringLiteral("SELECT QUANTIDADE_EXPEDIDO FROM KOLVA_VEN.ITEM_PEDIDO@MASTER WHERE SEQUENCIAL_ITEM_PEDIDO = 9000011")), 4);
  EXPECT_EQ(n(QStringLiteral("SELECT EXPEDIDO FROM KOLVA_VEN.ITEM_PEDIDO@MASTER WHERE SEQUENCIAL_ITEM_PEDIDO = 9000012")), 1);
  // Driven by the wizard, the origin items keep their quantities.
  EXPECT_DOUBLE_EQ(v(QStringLiteral("SELECT QUANTIDADE_PESO FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 59011")), 40.5);
  // Every moved box has its label row, also in a press where a product was missing; the boxes that
  // stayed have none and keep their reception checks.
  EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.CONTROLE_ETIQUETA WHERE SEQUENCIAL_PEDIDO_ORIGEM = 5901 "
                             "AND SEQUENCIAL_PEDIDO_DESTINO = 900001 AND USUARIO_TRANSFERENCIA = 'KOLVA' AND DATA_TRANSFERENCIA IS NOT NULL")),
            3);
  EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.CONTROLE_ETIQUETA WHERE NUMERO_CAIXA IN (590059004, 590059005)")), 0);
  EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE SEQUENCIAL_PEDIDO = 5901")), 2);
  EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE NUMERO_CAIXA IN (590059004, 590059005)")), 2);
  // Replication mode: on and off at both sides for each of the three boxes, off at the end.
  ReplicacaoDesligada();
  EXPECT_EQ(Trocas() - antes, 12);
  EXPECT_FALSE(f->Q_Origem->ControlsDisabled());
  EXPECT_FALSE(database->InTransaction());
  // The grids were reopened: two boxes at the origin, the master order's two and the three moved.
  EXPECT_EQ(f->Q_Origem->RecordCount(), 2);
  EXPECT_EQ(f->Q_Destino->RecordCount(), 5);

  // Back with "<<": the three moved boxes cancel their label rows; the master's own two get one.
  ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja transferir todas caixas"));
  ui::SafeCall([&] { f->btnDestinoOrigemTodos->Click(); });
  EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO_LOTE@MASTER I, KOLVA_VEN.ITEM_PEDIDO@MASTER P "
                             "WHERE P.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO AND P.SEQUENCIAL_PEDIDO = 900001")),
            0);
  EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO_LOTE WHERE SEQUENCIAL_ITEM_PEDIDO = 59011")), 4);
  EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO_LOTE WHERE SEQUENCIAL_ITEM_PEDIDO = 59012")), 1);
  // New local keys come from the local sequence (it starts at 1000, far below the master's).
  EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO_LOTE WHERE SEQUENCIAL_ITEM_PEDIDO IN (59011, 59012) "
                             "AND ID_ITEM_PEDIDO_LOTE BETWEEN 1000 AND 899999")),
            5);
  EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.CONTROLE_ETIQUETA WHERE NUMERO_CAIXA BETWEEN 590059001 AND 590059005")), 0);
  EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.CONTROLE_ETIQUETA WHERE NUMERO_CAIXA IN (200000001, 200000002) "
                             "AND SEQUENCIAL_PEDIDO_ORIGEM = 900001 AND SEQUENCIAL_PEDIDO_DESTINO = 5901")),
            2);
  // The local target items follow their boxes: 59011 now has 20.5 + 20.0 + 20.0 + 20.2.
  EXPECT_DOUBLE_EQ(v(QStringLiteral("SELECT QUANTIDADE_PESO FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 59011")), 80.7);
  ReplicacaoDesligada();
}

TEST_F(Transferencia, AFailedBoxRollsTheWholePressBack) {
  // The master's sequence will give 900000 to the first box and 900001 to the second: a row that
  // already holds 900001 makes the second copy fail.
  exec(QStringLiteral("INSERT INTO KOLVA_VEN.ITEM_PEDIDO_LOTE@MASTER (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, NUMERO_CAIXA) "
                      "VALUES (900001, 9000021, 1)"));
  ui.AllowErrors();
  ComoAssistente("5901", "900001");   // no missing-product message: the press fails first
  ASSERT_EQ(ui.errors.size(), 1u);
  ui.boxes.clear();
  EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO_LOTE WHERE SEQUENCIAL_ITEM_PEDIDO IN (59011, 59012, 59013)")), 5);
  EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO_LOTE@MASTER WHERE NUMERO_CAIXA > 590000000")), 0);
  EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.CONTROLE_ETIQUETA WHERE SEQUENCIAL_PEDIDO_ORIGEM = 5901")), 0);
  EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE SEQUENCIAL_PEDIDO = 5901")), 5);
  ReplicacaoDesligada();
  EXPECT_FALSE(f->Q_Origem->ControlsDisabled());
  EXPECT_FALSE(database->InTransaction());
}

TEST_F(Transferencia, ARolledBackSwitchLeavesTheModeOff) {
  // A switch is a row of the transaction: rolled back with it even when no block switched it off.
  database->StartTransaction();
  exec(QStringLiteral("BEGIN KOLVA.PKG_RPL.ENABLE_REPLICATION_MODE; KOLVA.PKG_RPL.ENABLE_REPLICATION_MODE@MASTER; END;"));
  EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM KOLVA.MODO_REPLICACAO")), 1);
  EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM KOLVA.MODO_REPLICACAO@MASTER")), 1);
  database->Rollback();
  EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM KOLVA.MODO_REPLICACAO")), 0);
  EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM KOLVA.MODO_REPLICACAO@MASTER")), 0);
}

TEST_F(Transferencia, LocalToLocalUpdatesTheBoxAndItsChecks) {
  // The user's way: choose the product on both sides and move the selected box with ">".
  f->Show();
  f->nedtPedOrigem->SetText(QStringLiteral("5901"));
  f->nedtPedOrigemExit(f);
  f->Edt_ItemOrigem->SetText(QStringLiteral("1001"));
  f->Edt_ItemOrigemExit(f);
  f->nedtPedDestino->SetText(QStringLiteral("5003"));
  f->nedtPedDestinoExit(f);
  f->Edt_ItemDestino->SetText(QStringLiteral("1001"));
  f->Edt_ItemDestinoExit(f);
  EXPECT_EQ(f->lb_ItemOrigem->Caption(), QStringLiteral("PICANHA BOVINA RESFRIADA CX 20KG"));
  ASSERT_EQ(f->Q_Origem->RecordCount(), 2);
  EXPECT_TRUE(f->btnOrigemDestino->Enabled());
  f->Q_Origem->First();
  f->cxGridOrigem->SetCurrentRowSelected(true);
  ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja transferir as caixas selecionadas"));
  ui::SafeCall([&] { f->btnOrigemDestino->Click(); });
  EXPECT_EQ(n(QStringLiteral("SELECT SEQUENCIAL_ITEM_PEDIDO FROM KOLVA_VEN.ITEM_PEDIDO_LOTE WHERE ID_ITEM_PEDIDO_LOTE = 59001")), 50031);
  EXPECT_EQ(n(QStringLiteral("SELECT SEQUENCIAL_PEDIDO FROM KOLVA_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE ID_ITEM_PEDIDO_LOTE = 59001")), 5003);
  // Both items follow their boxes: the origin item keeps one box of 20.0, the target has 20.5.
  EXPECT_DOUBLE_EQ(v(QStringLiteral("SELECT QUANTIDADE_PESO FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 59011")), 20.0);
  EXPECT_DOUBLE_EQ(v(QStringLiteral("SELECT QUANTIDADE_PESO FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 50031")), 20.5);
  EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.CONTROLE_ETIQUETA WHERE NUMERO_CAIXA = 590059001 "
                             "AND SEQUENCIAL_PEDIDO_ORIGEM = 5901 AND SEQUENCIAL_PEDIDO_DESTINO = 5003")),
            1);
  EXPECT_EQ(Trocas(), 0);
}

TEST_F(Transferencia, AnOrderInBothDatabasesIsLocal) {
  exec(QStringLiteral("INSERT INTO KOLVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, SITUACAO) VALUES (900001, 1, 2, 'A')"));
  f->nedtPedOrigem->SetText(QStringLiteral("5901"));
  f->nedtPedDestino->SetText(QStringLiteral("900001"));
  f->nedtPedOrigemExit(f);
  f->nedtPedDestinoExit(f);
  EXPECT_EQ(f->LinkDestino(), QStringLiteral("LOCAL"));
  EXPECT_EQ(f->lblPedidoDestino->Caption(), one(QStringLiteral("SELECT RAZAO_SOCIAL FROM KOLVA_FIN.CLIENTE WHERE CODIGO_CLIENTE = 2")).toString());
}

// An invoiced origin order (5001 here, 900002 at the master) is refused in the user's window and
// taken when the return wizard drives it: a returned order is normally invoiced.
TEST_F(Transferencia, AnInvoicedOriginIsTakenOnlyForTheWizard) {
  const struct {
    const char* pedido;
    const char* link;
  } casos[] = {{"5001", "LOCAL"}, {"900002", "REMOTO"}};
  for (const auto& c : casos) {
    for (const bool assistente : {false, true}) {
      SCOPED_TRACE(std::string(c.pedido) + (assistente ? " wizard" : " user"));
      delete F_ExportacaoProdutosExpedidos;
      ui::Application().CreateForm(F_ExportacaoProdutosExpedidos);
      f = F_ExportacaoProdutosExpedidos;
      f->executandoDevolucao = assistente;
      f->nedtPedOrigem->SetText(QString::fromLatin1(c.pedido));
      if (!assistente) ui.AnswerBox(ui::mrOk, QStringLiteral("Pedido Inexistente ou já Faturado!"));
      EXPECT_EQ(ui::SafeCall([&] { f->nedtPedOrigemExit(f); }), assistente);
      EXPECT_EQ(f->LinkOrigem(), assistente ? QString::fromLatin1(c.link) : QString());
      EXPECT_EQ(f->lblPedidoOrigem->Caption().isEmpty(), !assistente);
    }
  }
  // Driven by the wizard, an order that does not exist is still refused.
  f->nedtPedOrigem->SetText(QStringLiteral("777"));
  ui.AnswerBox(ui::mrOk, QStringLiteral("Pedido Inexistente ou já Faturado!"));
  EXPECT_FALSE(ui::SafeCall([&] { f->nedtPedOrigemExit(f); }));
}

TEST_F(Transferencia, RefusalsOfTheOrderAndProductFields) {
  const struct {
    const char* origem;
    const char* destino;
    const char* mensagem;
  } casos[] = {
      {"900001", "900001", "Pedido de Origem e Destino iguais, verifique!"},
      {"5901", "5901", "Pedido de Origem e Destino iguais, verifique!"},
      {"5901", "5004", "Pedido Inexistente, Cancelado ou já Faturado!"},      // cancelled
      {"5901", "777", "Pedido Inexistente, Cancelado ou já Faturado!"},
      {"5002", "5003", "O Pedido Origem possui itens com produto similar! É necessário transferir item a item!"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.origem + std::string(" -> ") + c.destino);
    delete F_ExportacaoProdutosExpedidos;
    ui::Application().CreateForm(F_ExportacaoProdutosExpedidos);
    f = F_ExportacaoProdutosExpedidos;
    ui.AnswerBox(ui::mrOk, QString::fromUtf8(c.mensagem));
    EXPECT_FALSE(ComoAssistente(c.origem, c.destino, false));
    EXPECT_FALSE(f->Q_Origem->Active() && f->Q_Destino->Active());
  }
  // A composite product in the origin order (product 5 is a kit shipped as its components).
  exec(QStringLiteral("INSERT INTO KOLVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO) VALUES (59014, 5901, 5)"));
  delete F_ExportacaoProdutosExpedidos;
  ui::Application().CreateForm(F_ExportacaoProdutosExpedidos);
  f = F_ExportacaoProdutosExpedidos;
  ui.AnswerBox(ui::mrOk, QStringLiteral("O Pedido Origem possui itens com produto composto! É necessário transferir item a item!"));
  EXPECT_FALSE(ComoAssistente("5901", "5003", false));
  // Choosing one product of that order works, but then a destination product is required.
  f->Edt_ItemOrigem->SetText(QStringLiteral("1001"));
  f->Edt_ItemOrigemExit(f);
  f->Edt_ItemDestinoExit(f);
  ASSERT_TRUE(f->Q_Origem->Active());
  ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja transferir todas caixas"));
  ui.AnswerBox(ui::mrOk, QStringLiteral("Selecione o item de destino!"));
  ui::SafeCall([&] { f->btnOrigemDestinoTodos->Click(); });
  EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO_LOTE WHERE SEQUENCIAL_ITEM_PEDIDO = 59011")), 2);
}

#ifndef KOLVA_TEST_ON_POSTGRESQL
// With the link to the master database down, an order that is not local is not taken for missing:
// the user is told that the master cannot be reached and what to do; a local order still works.
TEST_F(Transferencia, AMasterThatCannotBeReachedIsSaidSo) {
  db::server::SetDatabaseLinkAvailable(handle, "MASTER", false);
  ui.AnswerBox(ui::mrOk, QStringLiteral("O pedido 900001 não está neste banco de dados e o banco de dados principal (MASTER) não pode "
                                        "ser acessado agora. Verifique a ligação com o banco principal e tente novamente"));
  EXPECT_FALSE(ComoAssistente("5901", "900001", false));
  EXPECT_FALSE(f->Q_Destino->Active());
  EXPECT_TRUE(ComoAssistente("5901", "5003", false));
  db::server::SetDatabaseLinkAvailable(handle, "MASTER", true);
}

#endif

}  // namespace
