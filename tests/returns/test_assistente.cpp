// The return wizard driven from the host's return window: the codes and presets, the page flow, the
// cancel loop, the registration with its rollback, the returned order's checks, the entry's close and
// a whole return walked through its steps.
#include <QApplication>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/f_pesquisaglobal.h"
#include "host/devolucao_janela.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "receivables/u_instrucao_titulo.h"
#include "receivables/u_instrucao_titulo_detalhe.h"
#include "receivables/u_recebimento_titulo.h"
#include "receivables/u_recebimento_titulo_banco_detalhe.h"
#include "returns/u_devolucaodigitacaopedido.h"
#include "returns/u_devolucaomercadoriaassistente.h"
#include "returns/u_exportacaoprodutosexpedidos.h"
#include "tests/common/erp_test_db.h"

namespace {

using W = TF_DevolucaoMercadoriaAssistente;

TEST(AssistenteCodigos, TypeCodeAndInstructionPresets) {
  const struct {
    int tipo, extensao;
    bool quebra;
    const char *codigo, *coluna, *integral;
  } casos[] = {
      {0, 0, false, "D", "CODIGO_INSTRUCAO_PARCIAL", "CODIGO_INSTRUCAO_PARCIAL"},
      {0, 1, false, "D", "CODIGO_INSTRUCAO_INTEGRAL", "CODIGO_INSTRUCAO_INTEGRAL"},
      {0, 1, true, "Q", "CLASSIFICACAO_SEM_ENVIO", "CODIGO_INSTRUCAO_INTEGRAL"},
      {1, 0, false, "R", "CODIGO_INSTRUCAO_PARCIAL", "CODIGO_INSTRUCAO_PARCIAL"},
      {1, 1, true, "Q", "CODIGO_INSTRUCAO_INTEGRAL", "CODIGO_INSTRUCAO_INTEGRAL"},
      {2, 0, false, "D", "", ""},
      {3, 0, false, "B", "CODIGO_BONIFICACAO", ""},
      {4, 1, false, "B", "CODIGO_BONIFICACAO", ""},
      {5, 0, false, "D", "", ""},
      {6, 0, false, "D", "CLASSIFICACAO_SEM_ENVIO", ""},
      {6, 0, true, "Q", "CLASSIFICACAO_SEM_ENVIO", ""},
      {7, 1, false, "D", "", ""},
      {8, 0, false, "O", "DEVOLUCAO_OUTRA_VENDA_S_ENVIO", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << "tipo " << c.tipo << " extensao " << c.extensao << " quebra " << c.quebra);
    EXPECT_EQ(W::TipoDevolucaoCodigo(c.tipo, c.quebra), QString::fromLatin1(c.codigo));
    EXPECT_EQ(W::ColunaInstrucao(c.tipo, c.extensao, c.quebra), QString::fromLatin1(c.coluna));
    EXPECT_EQ(W::ColunaInstrucaoIntegral(c.tipo, c.extensao), QString::fromLatin1(c.integral));
  }
}

// The unit price against the price table: the value shown when refused, none when it stands.
TEST(AssistentePrecos, PriceRules) {
  const struct {
    const char* caso;
    TPrecoItem p;
    double unitario;
    std::optional<double> recusa;
  } casos[] = {
      {"minimum, rounds to the same cents", {9.99, 0, true, 0, 0, 0}, 9.994, std::nullopt},
      {"minimum, a cent below", {9.99, 0, true, 0, 0, 0}, 9.984, 9.99},
      {"minimum met", {49.90, 0, true, 0, 0, 0}, 49.90, std::nullopt},
      {"base above, no release, no promotion", {10, 10, true, 12.5, 0, 0}, 12, 12.5},
      {"base above, promotion below the price", {10, 10, true, 12.5, 0, 11}, 11.5, std::nullopt},
      {"base above, promotion above the price", {10, 10, true, 12.5, 0, 11.8}, 11.5, 11.8},
      {"base above, released price below", {10, 10, true, 12.5, 11, 0}, 11.2, std::nullopt},
      {"base above, released price above", {10, 10, true, 12.5, 11.7, 0}, 11.2, 11.7},
      {"base met: minimum of the table ignored", {99, 10, true, 12.5, 0, 0}, 12.5, std::nullopt},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    const auto r = RecusaPreco(c.p, c.unitario);
    ASSERT_EQ(r.has_value(), c.recusa.has_value());
    if (r) EXPECT_DOUBLE_EQ(*r, *c.recusa);
  }
  EXPECT_DOUBLE_EQ(r2(0.125), 0.12);   // ties to even
  EXPECT_DOUBLE_EQ(r2(0.135), 0.14);
}

// The host's return window with order 5001 loaded (client 1, products 1 and 2, title 1001 open).
class Assistente : public ErpDbTest {
 public:
  void SetUp() override {
    ErpDbTest::SetUp();
    janela = std::make_unique<TF_DevolucaoMercadoria>();
    janela->DefineAssistente([](TDevolucaoMercadoriaHost* const* v) { AbreAssistenteDevolucao(*v); });
    janela->edtPedido->setText(QStringLiteral("5001"));
    janela->btnCarregaPedido->click();
    ASSERT_EQ(janela->sequencial_pedido, 5001);
  }
  void TearDown() override {
    janela.reset();
    ErpDbTest::TearDown();
  }
  void Tipo(int tipo, int extensao = 0) {
    janela->AdrockRadioGroup1->button(tipo)->setChecked(true);
    janela->AdrockRadioGroup2->button(extensao)->setChecked(true);
  }
  // Runs the wizard from "Assistente" with the script given for it.
  void Abre(std::function<void(W&)> script) {
    ui.OnModal(QStringLiteral("F_DevolucaoMercadoriaAssistente"), [script](ui::TForm& f) { script(dynamic_cast<W&>(f)); });
    janela->btnAssistente->click();
  }
  static void Motivo(W& w, const char* codigo) {
    w.Edit_Motivo->SetText(QString::fromLatin1(codigo));
    w.Edit_MotivoExit(w.Edit_Motivo);
  }
  void Registra(W& w) {
    ui.AnswerBox(ui::mrYes, QStringLiteral("Confirma atualização do pedido?"));
    ui.AnswerBox(ui::mrOk, QStringLiteral("Processamento Concluído!"));
    w.B_GerarPedido->Click();
  }
  int Linhas(const QString& sql) { return one(sql).toInt(); }
  std::unique_ptr<TF_DevolucaoMercadoria> janela;
};

TEST_F(Assistente, OpensFromTheReturnWindowAndStartsOnTheReason) {
  EXPECT_TRUE(janela->btnAssistente->isEnabled());
  Tipo(0);
  Abre([&](W& w) {
    EXPECT_EQ(w.PaginaAtual(), 6);
    EXPECT_FALSE(w.Avancar[6]->Enabled());
    EXPECT_FALSE(w.Voltar[0]->Enabled());
    EXPECT_EQ(janela->assistente_ativo, 1);
    // A code 0 and a code that is not registered both need a reason; a registered one leads on.
    for (const char* codigo : {"0", "77"}) {
      ui.AnswerBox(ui::mrOk, QStringLiteral("É necessário informar o motivo da Devolução!"));
      Motivo(w, codigo);
      EXPECT_FALSE(w.Avancar[6]->Enabled()) << codigo;
    }
    Motivo(w, "1");
    EXPECT_EQ(w.Lb_Motivo->Caption(), QStringLiteral("PRODUTO AVARIADO NO TRANSPORTE"));
    EXPECT_TRUE(w.Avancar[6]->Enabled());
    w.Avancar[6]->Click();
    EXPECT_EQ(w.PaginaAtual(), 0);
    EXPECT_TRUE(w.Voltar[0]->Enabled());
    EXPECT_FALSE(w.Avancar[0]->Enabled());
    // Page 6's Cancel asks nothing; the returned items are taken out, one press each.
    w.Voltar[0]->Click();
    w.Cancelar[6]->Click();
  });
  EXPECT_FALSE(janela->concluido);
  EXPECT_TRUE(janela->Q_WorkItemPedido.IsEmpty());
}

TEST_F(Assistente, TypeTwoStartsOnTheInstructionPageAndTypeFiveStays) {
  Tipo(2);
  Abre([&](W& w) {
    EXPECT_EQ(w.PaginaAtual(), 5);
    EXPECT_FALSE(w.Voltar[5]->Enabled());
    EXPECT_EQ(w.Avancar[5]->Caption(), QStringLiteral("&Concluir"));
    EXPECT_FALSE(w.Avancar[5]->Enabled());
    ui.AnswerBox(ui::mrNo, QStringLiteral("Todo processo já realizado será desfeito!"));
    w.Cancelar[5]->Click();   // No: nothing happens
    EXPECT_TRUE(w.Visible());
    w.Close();
  });
  Tipo(5);
  Abre([&](W& w) {
    Motivo(w, "2");
    w.Avancar[6]->Click();
    EXPECT_EQ(w.PaginaAtual(), 6);
    w.Close();
  });
}

// A remove press that takes nothing out ends the cancel loop.
TEST_F(Assistente, CancelStopsWhenARemovePressRemovesNothing) {
  class Travada : public TF_DevolucaoMercadoria {
   public:
    void RemoveItem() override { ++prensas; }
    int prensas = 0;
  };
  janela.reset();
  auto travada = std::make_unique<Travada>();
  travada->edtPedido->setText(QStringLiteral("5001"));
  travada->btnCarregaPedido->click();
  ui.OnModal(QStringLiteral("F_DevolucaoMercadoriaAssistente"), [&](ui::TForm& f) {
    auto& w = dynamic_cast<W&>(f);
    ui.AnswerBox(ui::mrYes, QStringLiteral("Todo processo já realizado será desfeito!"));
    w.Cancelar[0]->Click();
  });
  AbreAssistenteDevolucao(travada.get());
  EXPECT_EQ(travada->prensas, 1);
  EXPECT_FALSE(travada->concluido);
  EXPECT_EQ(travada->Q_WorkItemPedido.RecordCount(), 2);
}

TEST_F(Assistente, RegistrationWritesTheReturnAndItsItemsInOneGo) {
  Tipo(0);
  Abre([&](W& w) {
    Motivo(w, "1");
    w.Avancar[6]->Click();
    Registra(w);
    EXPECT_TRUE(w.atualiza_item);
    EXPECT_FALSE(w.B_GerarPedido->Enabled());
    EXPECT_FALSE(w.Voltar[0]->Enabled());
    EXPECT_TRUE(w.Avancar[0]->Enabled());
    EXPECT_EQ(w.tipo_devolucao, QStringLiteral("D"));
    w.Avancar[0]->Click();
    EXPECT_EQ(w.PaginaAtual(), 1);
    EXPECT_EQ(w.Avancar[1]->Caption(), QStringLiteral("&Concluir"));
    EXPECT_FALSE(w.Avancar[1]->Enabled());
    w.Close();
  });
  const double id = janela->id_devolucao_pedido;
  ASSERT_GT(id, 0);
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO WHERE ID_DEVOLUCAO_PEDIDO = %1 AND SEQUENCIAL_PEDIDO = 5001 "
                                  "AND CODIGO_MOTIVO_DEVOLUCAO = 1 AND TIPO_DEVOLUCAO = 'D' AND SEQUENCIAL_PEDIDO_ABATIMENTO IS NULL")
                       .arg(id)),
            1);
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO_ITEM WHERE ID_DEVOLUCAO_PEDIDO = %1").arg(id)), 2);
  // Item 50011 had returned 1 before; its returned quantity (3) is added.
  EXPECT_EQ(Linhas(QStringLiteral("SELECT QUANTIDADE_DEVOLVIDA FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 50011")), 4);
  EXPECT_FALSE(database->InTransaction());
}

// A returned product that the order lacks fails on the server: nothing of the registration stays.
TEST_F(Assistente, AFailedRegistrationLeavesNothingAndMayBeRetried) {
  db::TQuery& itens = janela->Q_WorkItemPedido;
  itens.Append();
  itens.FieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).SetAsInteger(4);
  itens.FieldByName(QStringLiteral("QUANTIDADE")).SetAsFloat(1);
  itens.Post();
  const int antes = Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO"));
  Tipo(0);
  ui.AllowErrors();
  Abre([&](W& w) {
    Motivo(w, "1");
    w.Avancar[6]->Click();
    ui.AnswerBox(ui::mrYes, QStringLiteral("Confirma atualização do pedido?"));
    ui::SafeCall([&] { w.B_GerarPedido->Click(); });
    EXPECT_FALSE(w.atualiza_item);
    EXPECT_TRUE(w.B_GerarPedido->Enabled());
    EXPECT_TRUE(w.Voltar[0]->Enabled());
    EXPECT_FALSE(w.Avancar[0]->Enabled());
    w.Close();
  });
  ASSERT_EQ(ui.errors.size(), 1u);
  EXPECT_TRUE(ui.errors[0].contains(QStringLiteral("não pertence ao pedido"))) << ui.errors[0].toStdString();
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO")), antes);
  EXPECT_EQ(Linhas(QStringLiteral("SELECT QUANTIDADE_DEVOLVIDA FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 50011")), 1);
  EXPECT_EQ(janela->id_devolucao_pedido, 0);
  EXPECT_FALSE(database->InTransaction());
}

}  // namespace
