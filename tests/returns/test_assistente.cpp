// The return wizard driven from the host's return window: the codes and presets, the page flow, the
// cancel loop, the registration with its rollback, the returned order's checks, the entry's close and
// a whole return walked through its steps.
#include <QApplication>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QGuiApplication>
#include <QScreen>

#include "core/f_pesquisaglobal.h"
#include "host/devolucao_janela.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "receivables/u_instrucao_titulo.h"
#include "receivables/u_instrucao_titulo_detalhe.h"
#include "receivables/u_recebimento_titulo.h"
#include "receivables/u_recebimento_titulo_banco_detalhe.h"
#include "receivables/u_servicos_receber.h"
#include "receivables/u_titulo_receber_novo.h"
#include "receivables/u_titulo_receber_novo_detalhe.h"
#include "returns/u_aprovacaotitulopagardetalhe.h"
#include "returns/u_devolucaodigitacaopedido.h"
#include "returns/u_devolucaoexportacaoprodutosmanual.h"
#include "returns/u_devolucaomercadoriaassistente.h"
#include "returns/u_exportacaoprodutosexpedidos.h"
#include "platform/db/held.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "platform/ui/dbcontrols.h"
#include "tests/common/erp_test_db.h"
#include "tests/common/recusa_linha.h"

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
    if (r) {
      EXPECT_DOUBLE_EQ(*r, *c.recusa);
    }
  }
  EXPECT_DOUBLE_EQ(r2(0.125), 0.12);   // ties to even
  EXPECT_DOUBLE_EQ(r2(0.135), 0.14);
}

// The host's return window with order 5001 loaded (client 1, products 1 and 2, title 1001 open).
class Assistente : public ErpWindowTest {
 public:
  void SetUp() override {
    ErpWindowTest::SetUp();
    janela = std::make_unique<TF_DevolucaoMercadoria>();
    janela->DefineAssistente([](TDevolucaoMercadoriaHost* const* v) { AbreAssistenteDevolucao(*v); });
    janela->edtPedido->setText(QStringLiteral("5001"));
    janela->btnCarregaPedido->click();
    ASSERT_EQ(janela->sequencial_pedido, 5001);
  }
  void TearDown() override {
    janela.reset();
    ErpWindowTest::TearDown();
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
  // The database error an action raises ("" when none).
  static QString ErroDe(const std::function<void()>& f) {
    try {
      f();
    } catch (const std::exception& e) {
      return QString::fromUtf8(e.what());
    }
    return QString();
  }
  // Runs a step that opens the instruction window, reads the window with `le` and closes it
  // (without the return's total check).
  template <class F>
  auto NaJanelaInstrucao(const std::function<void()>& passo, F le) -> decltype(le()) {
    decltype(le()) lido{};
    ui.OnModal(QStringLiteral("F_Instrucao_Titulo"), [&](ui::TForm& f) {
      lido = le();
      F_Instrucao_Titulo->devolucao = false;
      f.Close();
    });
    passo();
    return lido;
  }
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
  // The cancel took the returned items out; the window reads the order again afterwards.
  EXPECT_FALSE(janela->concluido);
  EXPECT_EQ(janela->Q_WorkItemPedido.RecordCount(), 2);
  EXPECT_EQ(janela->situacao->text(), QStringLiteral("Assistente cancelado: nada do que ele fez foi gravado."));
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

// Type 2 gives instructions without a registration: the window shows the returned order's titles
// with no preset code, and a confirmed instruction is stored.
TEST_F(Assistente, TypeTwoGivesInstructionsOnTheReturnedOrdersTitles) {
  Tipo(2);
  Abre([&](W& w) {
    ASSERT_EQ(w.PaginaAtual(), 5);
    ui.OnModal(QStringLiteral("F_Instrucao_Titulo"), [&](ui::TForm&) {
      TF_Instrucao_Titulo& i = *F_Instrucao_Titulo;
      EXPECT_TRUE(i.Edit_Instrucao->Text().isEmpty());
      ASSERT_EQ(i.Q_Titulo->RecordCount(), 1);
      EXPECT_EQ(i.Q_Titulo->FieldByName(QStringLiteral("Chave")).AsInteger(), 1001);
      i.Edit_Instrucao->SetText(QStringLiteral("1"));
      i.Edit_InstrucaoExit(i.Edit_Instrucao);
      i.DBGrid1->SetCurrentRowSelected(true);
      ui.OnModal(QStringLiteral("F_Instrucao_Titulo_Detalhe"), [&](ui::TForm&) { F_Instrucao_Titulo_Detalhe->B_OK->Click(); });
      i.b_adicionaClick(nullptr);
      ui.AnswerBox(ui::mrOk, QStringLiteral("Operação confirmada !"));
      i.b_confirmarClick(nullptr);
      i.Close();
    });
    w.B_Instrucao5->Click();
    EXPECT_TRUE(w.Avancar[5]->Enabled());
    w.Avancar[5]->Click();
  });
  EXPECT_TRUE(janela->concluido);
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 1001")), 2);
  EXPECT_FALSE(database->InTransaction());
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

// The registration writes the return and its items at once, adding what this return takes back to
// the order's items; leaving the wizard without finishing takes it all back.
TEST_F(Assistente, RegistrationWritesTheReturnAndItsItemsInOneGo) {
  Tipo(0);
  // The clerk returns one of the two units still returnable of 50011 with a discount of 10,00.
  janela->gridItens->item(0, TF_DevolucaoMercadoria::kColQuantidade)->setText(QStringLiteral("1"));
  janela->gridItens->item(0, TF_DevolucaoMercadoria::kColDesconto)->setText(QStringLiteral("10"));
  double id = 0;
  Abre([&](W& w) {
    Motivo(w, "1");
    w.Avancar[6]->Click();
    Registra(w);
    EXPECT_TRUE(w.atualiza_item);
    EXPECT_FALSE(w.B_GerarPedido->Enabled());
    EXPECT_FALSE(w.Voltar[0]->Enabled());
    EXPECT_TRUE(w.Avancar[0]->Enabled());
    EXPECT_EQ(w.tipo_devolucao, QStringLiteral("D"));
    id = janela->id_devolucao_pedido;
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO WHERE ID_DEVOLUCAO_PEDIDO = %1 AND SEQUENCIAL_PEDIDO = 5001 "
                                    "AND CODIGO_MOTIVO_DEVOLUCAO = 1 AND TIPO_DEVOLUCAO = 'D' AND SEQUENCIAL_PEDIDO_ABATIMENTO IS NULL")
                         .arg(id)),
              1);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO_ITEM WHERE ID_DEVOLUCAO_PEDIDO = %1").arg(id)), 2);
    // 50011 had 1 returned and 55,00 of discount: now 2 and 65,00; 50012 gives back both units.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO WHERE (SEQUENCIAL_ITEM_PEDIDO = 50011 AND "
                                    "QUANTIDADE_DEVOLVIDA = 2 AND DESCONTO = 65) OR (SEQUENCIAL_ITEM_PEDIDO = 50012 AND "
                                    "QUANTIDADE_DEVOLVIDA = 2 AND DESCONTO = 0)")),
              2);
    w.Avancar[0]->Click();
    EXPECT_EQ(w.PaginaAtual(), 1);
    EXPECT_EQ(w.Avancar[1]->Caption(), QStringLiteral("&Concluir"));
    EXPECT_FALSE(w.Avancar[1]->Enabled());
    w.Close();
  });
  ASSERT_GT(id, 0);
  EXPECT_EQ(janela->id_devolucao_pedido, 0);
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO WHERE ID_DEVOLUCAO_PEDIDO = %1").arg(id)), 0);
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 50011 AND "
                                  "QUANTIDADE_DEVOLVIDA = 1 AND DESCONTO = 55")),
            1);
  EXPECT_FALSE(database->InTransaction());
  EXPECT_FALSE(db::Held(database->engine()));
}

// Returns registered one after the other: each adds only what it took back and granted; what was
// shipped less what came back bounds the next, and the server refuses more, or nothing.
TEST_F(Assistente, ReturnsOneAfterTheOtherAddOnlyWhatEachTookBack) {
  Tipo(0);
  auto registra = [&] {
    Abre([&](W& w) {
      Motivo(w, "1");
      w.Avancar[6]->Click();
      Registra(w);
      w.Avancar[0]->Click();
      ui.OnModal(QStringLiteral("F_Instrucao_Titulo"), [&](ui::TForm& f) {
        F_Instrucao_Titulo->devolucao = false;
        f.Close();
      });
      w.B_Instrucao->Click();
      w.Avancar[1]->Click();
    });
    EXPECT_TRUE(janela->concluido);
  };
  // First one unit of 50011, then the other unit with 50012's two: the order's discount stays.
  janela->gridItens->item(0, TF_DevolucaoMercadoria::kColQuantidade)->setText(QStringLiteral("1"));
  janela->gridItens->setCurrentCell(1, 0);
  janela->btnRemoveItem->click();
  registra();
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 50011 AND "
                                  "QUANTIDADE_DEVOLVIDA = 2 AND DESCONTO = 55")),
            1);
  ASSERT_EQ(janela->Q_WorkItemPedido.RecordCount(), 2);
  EXPECT_DOUBLE_EQ(janela->Q_WorkItemPedido.FieldByName(QStringLiteral("QUANTIDADE")).AsFloat(), 1);
  registra();
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 5001 AND "
                                  "QUANTIDADE_DEVOLVIDA = QUANTIDADE AND DESCONTO = DECODE(SEQUENCIAL_ITEM_PEDIDO, 50011, 55, 0)")),
            2);
  // Nothing is left to return.
  EXPECT_TRUE(janela->Q_WorkItemPedido.IsEmpty());
  // The server bounds what a caller hands it: more than is left, or nothing.
  const struct {
    const char* quantidade;
    const char* tipo;
    const char* desconto;
    const char* erro;
  } casos[] = {
      {"1", "D", "0", "ORA-20109: A quantidade devolvida do produto 1 (1) passa do que ainda pode voltar (0: expedido 3 menos 3 já devolvido)."},
      {"0", "D", "5", "ORA-20108: A quantidade devolvida do produto 1 é zero"},
      {"0", "Q", "0", "ORA-20108"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.quantidade);
    const QString erro = ErroDe([&] {
      exec(QStringLiteral("BEGIN kolva_ven.pkg_devolucao_pedido.atualiza_pedido(6001, 5001, 1, 1, '%1', %2, %3, NULL); END;")
               .arg(QString::fromLatin1(c.tipo), QString::fromLatin1(c.desconto), QString::fromLatin1(c.quantidade)));
    });
    EXPECT_TRUE(erro.startsWith(QString::fromUtf8(c.erro))) << erro.toStdString();
  }
  // A weight break may give a discount without units.
  exec(QStringLiteral("BEGIN kolva_ven.pkg_devolucao_pedido.atualiza_pedido(6002, 5001, 3, 1, 'Q', 7.5, 0, NULL); END;"));
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 50011 AND DESCONTO = 62.5")), 1);
}

// An integral return (type 0, extent 1) goes from the registration to the integral instruction and
// on to the write-off of the order's titles; finishing there keeps the return.
TEST_F(Assistente, AnIntegralReturnReachesTheWriteOff) {
  Tipo(0, 1);
  Abre([&](W& w) {
    Motivo(w, "1");
    w.Avancar[6]->Click();
    Registra(w);
    w.Avancar[0]->Click();
    ASSERT_EQ(w.PaginaAtual(), 2);
    EXPECT_TRUE(w.Voltar[2]->Enabled());
    EXPECT_FALSE(w.Avancar[2]->Enabled());
    const QString preset = NaJanelaInstrucao([&] { w.SpeedButton6->Click(); }, [] { return F_Instrucao_Titulo->Edit_Instrucao->Text(); });
    EXPECT_EQ(preset, QStringLiteral("3"));   // the integral instruction of company 1
    EXPECT_TRUE(w.Avancar[2]->Enabled());
    w.Avancar[2]->Click();
    ASSERT_EQ(w.PaginaAtual(), 3);
    ui.OnModal(QStringLiteral("F_Recebimento_Titulo"), [&](ui::TForm& f) {
      EXPECT_TRUE(F_Recebimento_Titulo->devolucao_integral);
      f.Close();
    });
    w.B_BaixaTitulo->Click();
    EXPECT_TRUE(w.Avancar[3]->Enabled());
    w.Avancar[3]->Click();
  });
  EXPECT_TRUE(janela->concluido);
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO WHERE ID_DEVOLUCAO_PEDIDO = %1 AND TIPO_DEVOLUCAO = 'D'")
                       .arg(janela->id_devolucao_pedido)),
            1);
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


// Both instruction steps hand the instruction window the same figures of the return: the order's
// composition and totals, the grouped flag and the integral instruction kind of the parameters (3 in
// the demo), which its closing check and its complements read.
TEST_F(Assistente, BothInstructionStepsHandTheWindowTheReturnsFigures) {
  Tipo(0, 1);
  auto figuras = [&](std::function<void()> passo) {
    return NaJanelaInstrucao(passo, [] { return F_Instrucao_Titulo->dadosDevolucao; });
  };
  Abre([&](W& w) {
    Motivo(w, "1");
    w.Avancar[6]->Click();
    Registra(w);
    const TDadosDevolucaoInstrucao a = figuras([&] { w.B_InstrucaoClick(w.B_Instrucao); });
    const TDadosDevolucaoInstrucao b = figuras([&] { w.SpeedButton6Click(w.SpeedButton6); });
    for (const TDadosDevolucaoInstrucao* d : {&a, &b}) {
      EXPECT_EQ(d->composicao, QStringLiteral("N"));
      EXPECT_EQ(d->codigo_instrucao_integral, 3);
      EXPECT_EQ(d->escolha, 1);
      EXPECT_EQ(d->tipo, 0);
      EXPECT_EQ(d->sequencial_pedido, 5001);
      EXPECT_EQ(d->id_devolucao_pedido, janela->id_devolucao_pedido);
    }
    EXPECT_EQ(b.agrupado, a.agrupado);
    EXPECT_EQ(b.total_desconto, a.total_desconto);
    EXPECT_EQ(b.total_desconto_2, a.total_desconto_2);
    EXPECT_EQ(b.total_valor_icms_st, a.total_valor_icms_st);
    EXPECT_EQ(b.total_geral, a.total_geral);
    EXPECT_EQ(b.desconto_sobrepreco, a.desconto_sobrepreco);
    w.Close();
  });
}

// A grouped order: the registration sends the invoice of the distribution's order that has a title
// (not that of a distribution without one), each item update the returned order itself; the
// instruction shows the distribution order's titles, the integral instruction the returned order's.
TEST_F(Assistente, AGroupedOrderUsesItsDistributionOrdersInvoiceAndTitles) {
  exec(QStringLiteral("INSERT INTO KOLVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO, NOTA_SAIDA, VALOR_TOTAL) "
                      "SELECT 3901, 1, 5001, 901, 300 FROM DUAL UNION ALL SELECT 3902, 1, 5002, 902, 200 FROM DUAL "
                      "UNION ALL SELECT 3903, 1, 5003, 903, 900 FROM DUAL"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.RELACIONAMENTO_TITULO_RECEBER (ID_RELACIONAMENTO_TITULO_RECEB, SEQUENCIAL_TITULO_RECEBER, "
                      "SEQUENCIAL_PEDIDO) VALUES (950, 1000, 5003)"));
  exec(QStringLiteral("INSERT INTO KOLVA_VEN.DISTRIBUICAO_PEDIDO (ID_DISTRIBUICAO_PEDIDO, SEQUENCIAL_PEDIDO) "
                      "SELECT 1, 5002 FROM DUAL UNION ALL SELECT 2, 5003 FROM DUAL"));
  exec(QStringLiteral("INSERT INTO KOLVA_VEN.ITEM_DISTRIBUICAO_PEDIDO (ID_ITEM_DISTRIBUICAO_PEDIDO, ID_DISTRIBUICAO_PEDIDO, SEQUENCIAL_PEDIDO) "
                      "SELECT 1, 1, 5001 FROM DUAL UNION ALL SELECT 2, 2, 5001 FROM DUAL"));
  janela->btnCarregaPedido->click();
  ASSERT_EQ(janela->pedido_agrupado, 1);
  EXPECT_EQ(janela->sequencial_nota_saida, 3901);
  Tipo(0);
  auto titulos = [&](std::function<void()> passo) {
    return NaJanelaInstrucao(passo, [] {
      QStringList chaves;
      db::TQuery& t = *F_Instrucao_Titulo->Q_Titulo;
      for (t.First(); !t.Eof(); t.Next()) chaves << t.FieldByName(QStringLiteral("Chave")).AsString();
      return chaves;
    });
  };
  Abre([&](W& w) {
    Motivo(w, "1");
    w.Avancar[6]->Click();
    Registra(w);
    w.Avancar[0]->Click();
    ASSERT_EQ(w.PaginaAtual(), 1);
    EXPECT_EQ(titulos([&] { w.B_Instrucao->Click(); }), QStringList{QStringLiteral("1000")});
    EXPECT_EQ(titulos([&] { w.SpeedButton6Click(w.SpeedButton6); }), QStringList{QStringLiteral("1001")});
    EXPECT_TRUE(w.Avancar[1]->Enabled());
    w.Avancar[1]->Click();
  });
  EXPECT_TRUE(janela->concluido);
  const double id = janela->id_devolucao_pedido;
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO WHERE ID_DEVOLUCAO_PEDIDO = %1 AND SEQUENCIAL_PEDIDO = 5001 "
                                  "AND SEQUENCIAL_NOTA_SAIDA = 3903")
                       .arg(id)),
            1);
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO_ITEM WHERE ID_DEVOLUCAO_PEDIDO = %1 AND SEQUENCIAL_PEDIDO = 5001")
                       .arg(id)),
            2);
  EXPECT_EQ(Linhas(QStringLiteral("SELECT QUANTIDADE_DEVOLVIDA FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 50011")), 3);
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 5003 AND QUANTIDADE_DEVOLVIDA > 0")), 0);
  EXPECT_FALSE(database->InTransaction());
}


// The returned order's record, on a hidden wizard of the return window: a valid new order and each
// check's refusal with its message, the row left in insertion.
class PedidoDevolvido : public Assistente {
 public:
  void SetUp() override {
    Assistente::SetUp();
    w = ui::Create<W>(&ui::Application());
    w->host = janela.get();
    w->Q_Pedido->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO")).SetAsFloat(5001);
    w->Q_Pedido->Open();
  }
  void TearDown() override {
    ui::FreeAndNil(w);
    Assistente::TearDown();
  }
  void Novo() {
    db::TQuery& p = *w->Q_Pedido;
    p.Insert();
    const std::pair<const char*, rtl::Variant> valores[] = {
        {"CODIGO_CLIENTE", 1}, {"CODIGO_ENTIDADE_CLIENTE", 111}, {"CODIGO_REPRESENTANTE", 1},
        {"CODIGO_ENTIDADE_REPRESENTANTE", 1}, {"SEQUENCIAL_SITUACAO_CLIENTE", 1}, {"SEQUENCIAL_CATEGORIA_PEDIDO", 1},
        {"NUMERO_TABELA", 110}, {"CODIGO_CONDICAO_PAGAMENTO", 28}, {"ID_ESPECIE_COBRANCA", 1}, {"SEQUENCIAL_REGIAO_VENDA", 1}};
    for (const auto& [campo, valor] : valores) p.FieldByName(QString::fromLatin1(campo)).SetValue(valor);
  }
  W* w = nullptr;
};

TEST_F(PedidoDevolvido, NewOrderTakesItsKeyDefaultsAndOccurrence) {
  Novo();
  db::TQuery& p = *w->Q_Pedido;
  const double chave = w->pedido;
  EXPECT_GE(chave, 10000);   // Kolva_Ven.SQ_Pedido: company 1 has no sequence of its own
  EXPECT_EQ(p.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).AsFloat(), chave);
  EXPECT_EQ(p.FieldByName(QStringLiteral("NUMERO_PEDIDO")).AsString(), QString::number(static_cast<long long>(chave)));
  EXPECT_EQ(p.FieldByName(QStringLiteral("SITUACAO")).AsString(), QStringLiteral("A"));
  EXPECT_EQ(p.FieldByName(QStringLiteral("MERCADO")).AsString(), QStringLiteral("I"));
  EXPECT_EQ(p.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsInteger(), 1);
  // The occurrence row is written at insert time (controla_numeracao_pedido is 1 in the demo).
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.OCORRENCIA_PEDIDO WHERE SEQUENCIAL_PEDIDO = %1 AND STATUS_PEDIDO = 0")
                       .arg(chave)),
            1);
  p.Post();
  p.ApplyUpdates();
  p.CommitUpdates();
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = %1 AND NUMERO_PEDIDO = '%1' "
                                  "AND SEQUENCIAL_TABELA_PRECO = 11 AND SEQUENCIAL_CONDICAO_PAGAMENTO = 2 AND FORMA_PEDIDO = 'N' "
                                  "AND PEDIDO_CLIENTE = 'S/N' AND DESCONTO_ESPECIAL = 0 AND ID_EQUIPE_VENDA IS NULL")
                       .arg(chave)),
            1);
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA.CLAUSULA_IN WHERE CHAVE = 0 AND NUMERO = %1").arg(chave)), 1);
}

TEST_F(PedidoDevolvido, TheCompanysSequenceIsUsedAndOnlyAsAName) {
  EXPECT_EQ(W::SequenciaPedido(rtl::Variant(2)), QStringLiteral("KOLVA_VEN.SQ_PEDIDO_EMPRESA_2"));
  EXPECT_EQ(W::SequenciaPedido(rtl::Variant(1)), QStringLiteral("Kolva_Ven.SQ_Pedido"));
  exec(QStringLiteral("UPDATE KOLVA_VEN.PARAMETROS SET SQ_PEDIDO = 'KOLVA_VEN.SQ_PEDIDO FROM DUAL; --' WHERE CODIGO_EMPRESA = 5"));
  try {
    W::SequenciaPedido(rtl::Variant(5));
    ADD_FAILURE() << "a text that is no name was accepted";
  } catch (const std::exception& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Sequence KOLVA_VEN.SQ_PEDIDO FROM DUAL; -- não existe!"));
  }
}

TEST_F(PedidoDevolvido, EachCheckRefusesWithItsMessage) {
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.CLIENTE_REPRESENTANTE (CODIGO_CLIENTE, CODIGO_REPRESENTANTE) VALUES (3, 1)"));
  const struct {
    std::vector<std::pair<const char*, rtl::Variant>> muda;
    const char* mensagem;
  } casos[] = {
      {{{"CODIGO_CLIENTE", 2}, {"CODIGO_REPRESENTANTE", 2}}, "Não é possível realizar esta operação com um Cliente Bloqueado!"},
      {{{"CODIGO_REPRESENTANTE", 2}}, "Esse Cliente não é desse Representante!"},
      {{{"CODIGO_CLIENTE", 3}, {"SEQUENCIAL_REGIAO_VENDA", rtl::Variant()}}, " Este cliente não tem uma região de venda cadastrada."},
      {{{"SEQUENCIAL_CATEGORIA_PEDIDO", 99}},
       "Esta não é uma Categoria válida para o Agente, ou não permitida para a Empresa do Pedido!"},
      {{{"NUMERO_TABELA", 120}}, "Essa Tabela de Preço não pertence a este Representante!"},
      {{{"SEQUENCIAL_SITUACAO_CLIENTE", 2}}, "Esta Condição de Pagamento não é autorizada para este Cliente!"},
      {{{"ID_ESPECIE_COBRANCA", 2}}, "Essa Espécie de Pagamento não é desse Representante!"},
      {{{"CODIGO_ENTIDADE_REPRESENTANTE", 999}}, "Este não é um agente válido! "},
      {{{"CODIGO_ENTIDADE_CLIENTE", 112}}, "Este Cliente não pertence ao Agente informado! "},
  };
  db::TQuery& p = *w->Q_Pedido;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.mensagem);
    Novo();
    for (const auto& [campo, valor] : c.muda) p.FieldByName(QString::fromLatin1(campo)).SetValue(valor);
    ui.AnswerBox(ui::mrOk, QString::fromUtf8(c.mensagem));
    EXPECT_FALSE(ui::SafeCall([&] { p.Post(); }));
    EXPECT_EQ(p.State(), db::TDataSetState::dsInsert);
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_TRUE(ui.boxes.back().PlainText().startsWith(QString::fromUtf8(c.mensagem).replace(QLatin1Char('\r'), QLatin1Char('\n'))));
    p.Cancel();
  }
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA.CLAUSULA_IN WHERE CHAVE = 0")), 0);
}


// The entry's header as a user keys it for client 1 and agent 1.
void PreencheCabecalho(TF_DevolucaoDigitacaoPedido& e) {
  db::TDataSet& p = *e.MainTable;
  const std::pair<const char*, rtl::Variant> valores[] = {
      {"CODIGO_CLIENTE", 1}, {"CODIGO_ENTIDADE_CLIENTE", 111}, {"CODIGO_REPRESENTANTE", 1},
      {"CODIGO_ENTIDADE_REPRESENTANTE", 1}, {"SEQUENCIAL_SITUACAO_CLIENTE", 1}, {"SEQUENCIAL_CATEGORIA_PEDIDO", 1},
      {"NUMERO_TABELA", 110}, {"CODIGO_CONDICAO_PAGAMENTO", 28}, {"ID_ESPECIE_COBRANCA", 1}, {"SEQUENCIAL_REGIAO_VENDA", 1}};
  for (const auto& [campo, valor] : valores) p.FieldByName(QString::fromLatin1(campo)).SetValue(valor);
}

void Preco(TF_DevolucaoDigitacaoPedido& e, int produto, double valor) {
  db::TQuery& i = *e.Q_Item_Pedido;
  ASSERT_TRUE(i.Locate(QStringLiteral("SEQUENCIAL_PRODUTO"), {rtl::Variant(produto)}));
  if (i.State() == db::TDataSetState::dsBrowse) i.Edit();
  i.FieldByName(QStringLiteral("VALOR_UNITARIO")).SetAsFloat(valor);
  i.Post();
}

// Up to the new order's page of a re-invoicing (type 1, integral): reason, registration, Next.
class Refaturamento : public Assistente {
 public:
  void AtePedido(W& w) {
    Motivo(w, "2");
    w.Avancar[6]->Click();
    Registra(w);
    w.Avancar[0]->Click();
    ASSERT_EQ(w.PaginaAtual(), 4);
    EXPECT_FALSE(w.Avancar[4]->Enabled());
  }
  // The new order step with the entry script given.
  void GeraPedido(W& w, std::function<void(TF_DevolucaoDigitacaoPedido&)> script) {
    ui.OnModal(QStringLiteral("F_DevolucaoDigitacaoPedido"), [script](ui::TForm& f) { script(dynamic_cast<TF_DevolucaoDigitacaoPedido&>(f)); });
    w.b_Pedido->Click();
  }
  int Romaneios() { return Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ROMANEIO")); }
};

TEST_F(Refaturamento, ClosePathsOfTheEntry) {
  Tipo(1, 1);
  const int romaneios = Romaneios();
  double pedido = 0;
  Abre([&](W& w) {
    AtePedido(w);
    // Zero prices: one question for both items; No keeps the window, Yes deletes link, items and order.
    GeraPedido(w, [&](TF_DevolucaoDigitacaoPedido& e) {
      PreencheCabecalho(e);
      e.b_adiciona->Click();
      pedido = w.pedido;
      ASSERT_EQ(e.Q_Item_Pedido->RecordCount(), 2);
      // Run twice (after a delete), the order still has one link row and no product twice.
      ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja excluir o item "));
      e.SpeedButton4->Click();
      EXPECT_TRUE(e.b_adiciona->Enabled());
      e.MainTable->Edit();
      e.b_adiciona->Click();
      EXPECT_EQ(e.Q_Item_Pedido->RecordCount(), 2);
      EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO_REFATURADO WHERE SEQUENCIAL_PEDIDO = %1").arg(pedido)), 1);
      ui.AnswerBox(ui::mrNo, QStringLiteral("Há produto(s) com valor unitário zerado!"));
      e.Close();
      EXPECT_TRUE(e.Visible());
      ui.AnswerBox(ui::mrYes, QStringLiteral("Há produto(s) com valor unitário zerado!"));
      e.Close();
    });
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = %1").arg(pedido)), 0);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = %1").arg(pedido)), 0);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO_REFATURADO WHERE SEQUENCIAL_PEDIDO = %1").arg(pedido)), 0);
    EXPECT_EQ(Romaneios(), romaneios);
    // Without items: the order and its link go.
    GeraPedido(w, [&](TF_DevolucaoDigitacaoPedido& e) {
      PreencheCabecalho(e);
      e.b_adiciona->Click();
      pedido = w.pedido;
      // "Excluir" asks about the item it deletes; No keeps it.
      ui.AnswerBox(ui::mrNo, QStringLiteral("Deseja excluir o item 1001 - "));
      e.SpeedButton4->Click();
      EXPECT_EQ(e.Q_Item_Pedido->RecordCount(), 2);
      ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja excluir o item 1001 - "));
      e.SpeedButton4->Click();
      ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja excluir o item 1002 - "));
      e.SpeedButton4->Click();
      EXPECT_TRUE(e.Q_Item_Pedido->IsEmpty());
      e.Close();
    });
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = %1").arg(pedido)), 0);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO_REFATURADO WHERE SEQUENCIAL_PEDIDO = %1").arg(pedido)), 0);
    EXPECT_FALSE(database->InTransaction());
    w.Close();
  });
  EXPECT_EQ(Romaneios(), romaneios);
}

TEST_F(Refaturamento, PricesAreCheckedAgainstTheTable) {
  Tipo(1, 1);
  Abre([&](W& w) {
    AtePedido(w);
    GeraPedido(w, [&](TF_DevolucaoDigitacaoPedido& e) {
      PreencheCabecalho(e);
      e.b_adiciona->Click();
      // Product 1 of table 110 is bounded by the base table 100's minimum of 49.90 (no released or
      // promotional price); product 2's released price of 35.00 lets 35.99 pass under its base 36.00.
      ui.AnswerBox(ui::mrOk, QStringLiteral("Valor unitário não pode ser menor que 49,90 !"));
      EXPECT_FALSE(ui::SafeCall([&] { Preco(e, 1, 49.894); }));
      EXPECT_EQ(e.Q_Item_Pedido->State(), db::TDataSetState::dsEdit);
      e.Q_Item_Pedido->Cancel();
      Preco(e, 1, 49.904);   // rounds to 49.90
      Preco(e, 2, 35.99);
      // A total left by the quantity column is the query's: boxes x net weight x price (the 2 boxes of
      // product 1 that came back).
      ASSERT_TRUE(e.Q_Item_Pedido->Locate(QStringLiteral("SEQUENCIAL_PRODUTO"), {rtl::Variant(1)}));
      e.Q_Item_Pedido->Edit();
      e.Q_Item_Pedido->FieldByName(QStringLiteral("VALOR_UNITARIO")).SetAsFloat(2.5);
      e.DBGrid1ColExit(e.DBGrid1->Columns().ByField(QStringLiteral("VALOR_UNITARIO")));
      EXPECT_DOUBLE_EQ(e.Q_Item_Pedido->FieldByName(QStringLiteral("VALOR_TOTAL")).AsFloat(), 100.0);   // 2 x 20 kg x 2.50
      e.Q_Item_Pedido->Cancel();
      EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = %1 AND "
                                      "((SEQUENCIAL_PRODUTO = 1 AND ROUND(VALOR_UNITARIO, 3) = 49.904) OR (SEQUENCIAL_PRODUTO = 2 AND VALOR_UNITARIO = 35.99))")
                           .arg(w.pedido)),
                2);
      // An item cannot be inserted in the grid; no blank row stays.
      EXPECT_FALSE(ui::SafeCall([&] { e.Q_Item_Pedido->Append(); }));
      EXPECT_EQ(e.Q_Item_Pedido->RecordCount(), 2);
      EXPECT_EQ(e.Q_Item_Pedido->State(), db::TDataSetState::dsBrowse);
      // Product 1 has no components.
      ui.AnswerBox(ui::mrOk, QStringLiteral("Este produto não possui composição!"));
      EXPECT_FALSE(ui::SafeCall([&] { e.b_Composicao->Click(); }));
      EXPECT_EQ(e.Q_Item_Pedido->RecordCount(), 2);
      e.Close();
    });
    w.Close();
  });
}

// A whole re-invoicing return: registration, the new order with its prices and packing list, all
// boxes to the new order, the rebate instruction on the order's title, the write-off, finish.
TEST_F(Refaturamento, AWholeReturnWalkedFromTheReturnWindow) {
  Tipo(1, 1);
  const int romaneios = Romaneios();
  double pedido = 0;
  Abre([&](W& w) {
    AtePedido(w);
    GeraPedido(w, [&](TF_DevolucaoDigitacaoPedido& e) {
      EXPECT_EQ(e.MainTable->State(), db::TDataSetState::dsInsert);
      PreencheCabecalho(e);
      e.b_adiciona->Click();
      EXPECT_FALSE(e.b_adiciona->Enabled());
      EXPECT_TRUE(e.b_Composicao->Enabled());
      Preco(e, 1, 60);
      Preco(e, 2, 45);
      e.B_Grava->Click();
    });
    pedido = w.pedido;
    EXPECT_TRUE(w.Avancar[4]->Enabled());
    EXPECT_FALSE(w.Voltar[4]->Enabled());
    w.Avancar[4]->Click();
    ASSERT_EQ(w.PaginaAtual(), 8);
    EXPECT_FALSE(w.b_ExpManual->Visible());   // CALCULO_FATURAMENTO is not METODO_E
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja exportar todas as caixas do pedido origem (5001) para o pedido destino (%1) gerado?")
                                .arg(static_cast<long long>(pedido)));
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja transferir todas caixas"));
    w.b_ExpProdutos->Click();
    w.Avancar[8]->Click();
    // The integral instruction on the returned order's title, then the write-off (pages 2 and 3).
    ASSERT_EQ(w.PaginaAtual(), 2);
    EXPECT_FALSE(w.Avancar[2]->Enabled());
    ui.OnModal(QStringLiteral("F_Instrucao_Titulo"), [&](ui::TForm&) {
      TF_Instrucao_Titulo& i = *F_Instrucao_Titulo;
      EXPECT_TRUE(i.devolucao);
      EXPECT_EQ(i.Edit_Instrucao->Text(), QStringLiteral("3"));   // the integral preset of company 1
      EXPECT_EQ(i.Lb_Instrucao->Caption(), QStringLiteral("CONCEDER ABATIMENTO"));
      EXPECT_FALSE(i.B_Pesquisa->Enabled());
      ASSERT_TRUE(i.Q_Titulo->Locate(QStringLiteral("Chave"), {rtl::Variant(1001)}));
      i.DBGrid1->SetCurrentRowSelected(true);
      ui.OnModal(QStringLiteral("F_Instrucao_Titulo_Detalhe"), [&](ui::TForm&) {
        i.Q_Instrucao->FieldByName(QStringLiteral("COMPLEMENTO")).SetAsString(QStringLiteral("100"));
        F_Instrucao_Titulo_Detalhe->B_OK->Click();
      });
      i.b_adicionaClick(nullptr);
      ui.AnswerBox(ui::mrOk, QStringLiteral("Operação confirmada !"));
      i.b_confirmarClick(nullptr);
      ui.AnswerBox(ui::mrYes, QStringLiteral("Valor da Instrução"));
      i.Close();
    });
    w.SpeedButton6->Click();
    EXPECT_TRUE(w.Avancar[2]->Enabled());
    EXPECT_FALSE(w.Voltar[2]->Enabled());
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 1001 "
                                    "AND CODIGO_INSTRUCAO_COBRANCA = 3")),
              1);
    w.Avancar[2]->Click();
    ASSERT_EQ(w.PaginaAtual(), 3);
    EXPECT_TRUE(w.Voltar[3]->Enabled());
    EXPECT_FALSE(w.Avancar[3]->Enabled());
    // The write-off of the client's title in the settlement window, in return mode.
    ui.OnModal(QStringLiteral("F_Recebimento_Titulo"), [&](ui::TForm&) {
      TF_Recebimento_Titulo& r = *F_Recebimento_Titulo;
      EXPECT_TRUE(r.devolucao);
      EXPECT_TRUE(r.devolucao_integral);
      EXPECT_FALSE(r.Edit2->Enabled());
      r.b_pesquisaClick(r.b_pesquisa);
      // The client's own open title (the order's title 1001 is another client's in the demo data).
      ASSERT_TRUE(r.Q_Titulo_Aberto->Locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), {rtl::Variant(1000)}));
      r.Edit3->SetText(QStringLiteral("3"));
      r.Edit3Exit(r.Edit3);
      ui.OnModal(QStringLiteral("F_Recebimento_Titulo_Banco_Detalhe"),
                 [&](ui::TForm& f) { dynamic_cast<TF_Recebimento_Titulo_Banco_Detalhe&>(f).B_Grava->Click(); });
      r.b_baixarClick(r.b_baixar);
      r.Close();
    });
    w.B_BaixaTitulo->Click();
    EXPECT_FALSE(w.Voltar[3]->Enabled());
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_TITULO_RECEBER = 1000")), 1);
    w.Avancar[3]->Click();   // "&Concluir"
  });
  EXPECT_TRUE(janela->concluido);
  EXPECT_FALSE(database->InTransaction());
  const double id = janela->id_devolucao_pedido;
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO WHERE ID_DEVOLUCAO_PEDIDO = %1 AND TIPO_DEVOLUCAO = 'R'").arg(id)), 1);
  // The new order, its items with their prices and table values, its link and packing list; product
  // 1 bills the 2 boxes that came back (its third went back with an earlier return).
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO_REFATURADO WHERE ID_DEVOLUCAO_PEDIDO = %1 AND SEQUENCIAL_PEDIDO = %2")
                       .arg(id)
                       .arg(pedido)),
            1);
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = %1 AND EXPEDIDO = 1 AND MODO_EMBARQUE = 'B' "
                                  "AND ((SEQUENCIAL_PRODUTO = 1 AND QUANTIDADE = 2 AND VALOR_UNITARIO = 60 AND VALOR_UNITARIO_TABELA = 51 "
                                  "      AND VALOR_UNITARIO_MINIMO = 51) "
                                  "  OR (SEQUENCIAL_PRODUTO = 2 AND QUANTIDADE = 2 AND VALOR_UNITARIO = 45 AND VALOR_UNITARIO_TABELA = 37.5))")
                       .arg(pedido)),
            2);
  EXPECT_EQ(Romaneios(), romaneios + 1);
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.PEDIDO P, KOLVA_VEN.ROMANEIO R WHERE P.SEQUENCIAL_PEDIDO = %1 "
                                  "AND R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO AND R.PLACA_VEICULO = 'ABC1D23' "
                                  "AND R.NUMERO_LACRE = 'L-000123' AND R.SEQUENCIAL_TRANSPORTADORA = 41 AND R.LIBERADO = 1")
                       .arg(pedido)),
            1);
  // All five boxes of order 5001 are on the new order's items now.
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO_LOTE L, KOLVA_VEN.ITEM_PEDIDO I "
                                  "WHERE I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO AND I.SEQUENCIAL_PEDIDO = %1")
                       .arg(pedido)),
            5);
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO_LOTE WHERE SEQUENCIAL_ITEM_PEDIDO IN (50011, 50012)")), 0);
  // The integral instruction on the order's title 1001 and the write-off of the client's title 1000.
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 1001 "
                                  "AND CODIGO_INSTRUCAO_COBRANCA = 3")),
            1);
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_TITULO_RECEBER = 1000")), 1);
  EXPECT_TRUE(janela->situacao->text().startsWith(QStringLiteral("Devolução ")));
}

// "&Cancelar" after any step of a whole re-invoicing takes back everything the run wrote: the
// registration, the new order with its items, link and packing list, the boxes moved to it (and
// their label records), the instruction and the write-off.
TEST_F(Refaturamento, CancelAfterAnyStepLeavesTheDatabaseAsItWas) {
  auto retrato = [&] {
    QStringList r;
    for (const char* sql :
         {"SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO", "SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO_ITEM",
          "SELECT SUM(QUANTIDADE_DEVOLVIDA) || '/' || SUM(DESCONTO) FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 5001",
          "SELECT COUNT(*) FROM KOLVA_VEN.PEDIDO", "SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO", "SELECT COUNT(*) FROM KOLVA_VEN.ROMANEIO",
          "SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO_REFATURADO", "SELECT COUNT(*) FROM KOLVA_VEN.OCORRENCIA_PEDIDO",
          "SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO_LOTE WHERE SEQUENCIAL_ITEM_PEDIDO IN (50011, 50012)",
          "SELECT COUNT(*) FROM KOLVA_VEN.CONTROLE_ETIQUETA", "SELECT COUNT(*) FROM KOLVA_FIN.INSTRUCAO_TITULO",
          "SELECT COUNT(*) FROM KOLVA_FIN.RECEBIMENTO_FATURA", "SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER",
          "SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO_INSTRUCAO"})
      r << one(QString::fromLatin1(sql)).toString();
    return r;
  };
  const QStringList antes = retrato();
  Tipo(1, 1);
  for (int passos = 1; passos <= 5; ++passos) {
    SCOPED_TRACE(testing::Message() << "cancel after step " << passos);
    int pagina = 0;
    Abre([&](W& w) {
      AtePedido(w);   // 1: the registration, then Next to the new order's page
      pagina = 4;
      if (passos >= 2) {
        GeraPedido(w, [&](TF_DevolucaoDigitacaoPedido& e) {
          PreencheCabecalho(e);
          e.b_adiciona->Click();
          Preco(e, 1, 60);
          Preco(e, 2, 45);
          e.B_Grava->Click();
        });
      }
      if (passos >= 3) {
        w.Avancar[4]->Click();
        ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja exportar todas as caixas"));
        ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja transferir todas caixas"));
        w.b_ExpProdutos->Click();
        EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO_LOTE WHERE SEQUENCIAL_ITEM_PEDIDO IN (50011, 50012)")), 0);
        pagina = 8;
      }
      if (passos >= 4) {
        w.Avancar[8]->Click();
        ui.OnModal(QStringLiteral("F_Instrucao_Titulo"), [&](ui::TForm&) {
          TF_Instrucao_Titulo& i = *F_Instrucao_Titulo;
          ASSERT_TRUE(i.Q_Titulo->Locate(QStringLiteral("Chave"), {rtl::Variant(1001)}));
          i.DBGrid1->SetCurrentRowSelected(true);
          ui.OnModal(QStringLiteral("F_Instrucao_Titulo_Detalhe"), [&](ui::TForm&) {
            i.Q_Instrucao->FieldByName(QStringLiteral("COMPLEMENTO")).SetAsString(QStringLiteral("100"));
            F_Instrucao_Titulo_Detalhe->B_OK->Click();
          });
          i.b_adicionaClick(nullptr);
          ui.AnswerBox(ui::mrOk, QStringLiteral("Operação confirmada !"));
          i.b_confirmarClick(nullptr);
          ui.AnswerBox(ui::mrYes, QStringLiteral("Valor da Instrução"));
          i.Close();
        });
        w.SpeedButton6->Click();
        pagina = 2;
      }
      if (passos >= 5) {
        w.Avancar[2]->Click();
        ui.OnModal(QStringLiteral("F_Recebimento_Titulo"), [&](ui::TForm&) {
          TF_Recebimento_Titulo& r = *F_Recebimento_Titulo;
          r.b_pesquisaClick(r.b_pesquisa);
          ASSERT_TRUE(r.Q_Titulo_Aberto->Locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), {rtl::Variant(1000)}));
          r.Edit3->SetText(QStringLiteral("3"));
          r.Edit3Exit(r.Edit3);
          ui.OnModal(QStringLiteral("F_Recebimento_Titulo_Banco_Detalhe"),
                     [&](ui::TForm& f) { dynamic_cast<TF_Recebimento_Titulo_Banco_Detalhe&>(f).B_Grava->Click(); });
          r.b_baixarClick(r.b_baixar);
          r.Close();
        });
        w.B_BaixaTitulo->Click();
        EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_TITULO_RECEBER = 1000")), 1);
        pagina = 3;
      }
      ASSERT_EQ(w.PaginaAtual(), pagina);
      EXPECT_NE(retrato(), antes);
      ui.AnswerBox(ui::mrYes, QStringLiteral("Todo processo já realizado será desfeito!"));
      w.Cancelar[pagina]->Click();
    });
    EXPECT_FALSE(janela->concluido);
    EXPECT_EQ(retrato(), antes);
    EXPECT_FALSE(database->InTransaction());
    EXPECT_EQ(janela->Q_WorkItemPedido.RecordCount(), 2);
  }
}

// A packing list the database refuses (the load's plate is too long for it) does not keep the
// entry open: the error is shown, the order stays saved without a packing list and the step ends.
TEST_F(Refaturamento, APackingListThatCannotBeWrittenLetsTheEntryClose) {
  janela->placa_veiculo = QStringLiteral("PLACA-LONGA-DEMAIS");
  Tipo(1, 1);
  const int romaneios = Romaneios();
  ui.AllowErrors();
  Abre([&](W& w) {
    AtePedido(w);
    GeraPedido(w, [&](TF_DevolucaoDigitacaoPedido& e) {
      PreencheCabecalho(e);
      e.b_adiciona->Click();
      Preco(e, 1, 60);
      Preco(e, 2, 45);
      ui.AnswerBox(ui::mrOk, QStringLiteral("O pedido foi gravado sem romaneio."));
      e.B_Grava->Click();
      EXPECT_FALSE(e.Visible());
    });
    EXPECT_TRUE(w.Avancar[4]->Enabled());
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = %1 AND SEQUENCIAL_ROMANEIO IS NULL")
                         .arg(w.pedido)),
              1);
    EXPECT_EQ(Romaneios(), romaneios);
    w.Close();
  });
  ASSERT_EQ(ui.errors.size(), 1u);
  EXPECT_TRUE(ui.errors[0].contains(QStringLiteral("PLACA_VEICULO"))) << ui.errors[0].toStdString();
  EXPECT_FALSE(database->InTransaction());
}

// Leaving the title payable editor without saving ("Sair", or Esc, then "Não") closes it at once,
// without the checks of a title that is not kept, and writes nothing; the page lets the user try
// again.
TEST_F(Assistente, ATitlePayableNotSavedLeavesNothing) {
  Tipo(7);
  const int titulos = Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR"));
  const int custos = Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CUSTO_TITULO_PAGAR"));
  Abre([&](W& w) {
    Motivo(w, "1");
    w.Avancar[6]->Click();
    Registra(w);
    for (const bool esc : {false, true}) {
      SCOPED_TRACE(esc ? "Esc" : "Sair");
      ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::TForm& f) {
        db::TQuery& t = *F_Titulo_Pagar->Q_TituloPagar;
        EXPECT_EQ(t.State(), db::TDataSetState::dsInsert);
        EXPECT_EQ(t.FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).AsInteger(), 1);
        EXPECT_EQ(t.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsInteger(), 1);
        EXPECT_DOUBLE_EQ(t.FieldByName(QStringLiteral("VALOR")).AsFloat(), janela->valor_devolucao);
        ui.AnswerBox(ui::mrNo, QStringLiteral("Dados alterados. Deseja gravar o registro?"));
        if (esc) QTest::keyClick(&f, Qt::Key_Escape);
        else F_Titulo_Pagar_Detalhe->B_Sair->Click();
        EXPECT_FALSE(f.Visible());
        if (f.Visible()) {
          F_Titulo_Pagar_Detalhe->AtivaOuDesativa = false;
          f.Close();
        }
      });
      w.Avancar[0]->Click();
      EXPECT_EQ(w.gerou_titulo, 0);
      EXPECT_EQ(w.Avancar[0]->Caption(), QStringLiteral("&Avançar"));
      EXPECT_TRUE(w.Avancar[0]->Enabled());
      EXPECT_TRUE(w.Cancelar[0]->Enabled());
      EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR")), titulos);
      EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CUSTO_TITULO_PAGAR")), custos);
      EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO_PAGAR")), 0);
      EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO WHERE ID_DEVOLUCAO_PEDIDO = %1")
                           .arg(janela->id_devolucao_pedido)),
                1);
    }
    w.Close();
  });
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR")), titulos);
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO WHERE SEQUENCIAL_PEDIDO = 5001")), 2);
  EXPECT_FALSE(database->InTransaction());
}


// A title payable saved in the editor is linked to the return; page 0's Next then finishes, the
// steps before it closed.
TEST_F(Assistente, ASavedTitlePayableIsLinkedToTheReturnAndNextFinishes) {
  exec(QStringLiteral("UPDATE KOLVA_FIN.ESPECIE_TITULO SET OBRIGATORIO_RATEIO_CUSTO_PAGAR = 0"));
  Tipo(7);
  double chave = 0;
  Abre([&](W& w) {
    Motivo(w, "1");
    w.Avancar[6]->Click();
    Registra(w);
    ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::TForm& f) {
      db::TQuery& t = *F_Titulo_Pagar->Q_TituloPagar;
      EXPECT_DOUBLE_EQ(t.FieldByName(QStringLiteral("VALOR")).AsFloat(), janela->valor_devolucao);
      chave = t.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).AsFloat();
      t.FieldByName(QStringLiteral("NUMERO_TITULO")).SetAsString(QStringLiteral("DEV-5001"));
      t.FieldByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL")).SetAsDateTime(rtl::Date() + 20);
      t.FieldByName(QStringLiteral("DATA_VENCIMENTO")).SetAsDateTime(rtl::Date() + 20);
      // Saved in return mode, the editor closes without asking again.
      F_Titulo_Pagar_Detalhe->B_Grava->Click();
      EXPECT_FALSE(f.Visible());
    });
    w.Avancar[0]->Click();
    EXPECT_EQ(w.gerou_titulo, chave);
    EXPECT_EQ(w.Avancar[0]->Caption(), QStringLiteral("&Concluir"));
    EXPECT_TRUE(w.Avancar[0]->Enabled());
    EXPECT_FALSE(w.Voltar[0]->Enabled());
    EXPECT_FALSE(w.Cancelar[0]->Enabled());
    EXPECT_FALSE(w.B_GerarPedido->Enabled());
    w.Avancar[0]->Click();
  });
  EXPECT_TRUE(janela->concluido);
  ASSERT_GT(chave, 0);
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = %1 AND CODIGO_FORNECEDOR = 1 "
                                  "AND CODIGO_EMPRESA = 1 AND NUMERO_TITULO = 'DEV-5001' AND VALOR = 4200")
                       .arg(chave)),
            1);
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO_PAGAR WHERE ID_DEVOLUCAO_PEDIDO = %1 "
                                  "AND SEQUENCIAL_TITULO_PAGAR = %2")
                       .arg(janela->id_devolucao_pedido)
                       .arg(chave)),
            1);
  EXPECT_FALSE(database->InTransaction());
}

// The return details of a title: its order's returned items and commission entries, read-only; the
// order opens read-only and its close changes nothing.
TEST_F(Assistente, DetailsViewerShowsTheReturnReadOnly) {
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.CONTA_CORRENTE_AGENTE (ID_CONTA_CORRENTE_AGENTE, CODIGO_REPRESENTANTE, SEQUENCIAL_PEDIDO, TIPO, "
                      "VALOR_BASE, VALOR, OPERACAO) SELECT 1, 1, 5001, 'C', 300, 9, 'C' FROM DUAL UNION ALL "
                      "SELECT 2, 1, 5001, 'D', 55, 1.65, 'D' FROM DUAL"));
  auto* v = ui::Create<TF_AprovacaoTituloPagarDetalhe>(&ui::Application());
  v->AbreParaTitulo(1001);
  v->Show();
  EXPECT_EQ(v->Q_Detalhes->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).AsInteger(), 5001);
  EXPECT_EQ(v->PageControl1->ActivePage(), v->TabInstrucoes);
  EXPECT_TRUE(v->b_imprime->Enabled());
  // Item 50011 carries the discount of return 6001; item 50012 none.
  ASSERT_EQ(v->Q_Comissao->RecordCount(), 1);
  EXPECT_EQ(v->Q_Comissao->FieldByName(QStringLiteral("Motivo")).AsString(), QStringLiteral("PEDIDO EM DUPLICIDADE"));
  EXPECT_EQ(v->Q_Comissao->FieldByName(QStringLiteral("TIPO_DEVOLUCAO")).AsString(), QStringLiteral("Refaturamento"));
  EXPECT_DOUBLE_EQ(v->Q_Comissao->FieldByName(QStringLiteral("Desc. Comissão")).AsFloat(), 1.65);
  EXPECT_DOUBLE_EQ(v->Q_ContaCorrente->FieldByName(QStringLiteral("VALOR_PEDIDO")).AsFloat(), 300);
  EXPECT_DOUBLE_EQ(v->Q_ContaCorrente->FieldByName(QStringLiteral("VALOR_COMISSAO")).AsFloat(), 9);
  EXPECT_DOUBLE_EQ(v->Q_ContaCorrente->FieldByName(QStringLiteral("EXTORNO_COMISSAO")).AsFloat(), 1.65);
  const int itens = Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 5001"));
  ui.OnModal(QStringLiteral("F_DevolucaoDigitacaoPedido"), [&](ui::TForm& f) {
    auto& e = dynamic_cast<TF_DevolucaoDigitacaoPedido&>(f);
    EXPECT_EQ(e.MainTable->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).AsInteger(), 5001);
    EXPECT_TRUE(e.DBEdit4->ReadOnly());
    EXPECT_EQ(e.Q_Item_Pedido->RecordCount(), 2);
    // Each code shows its description; the order's number and date and the client's situation show.
    auto texto = [&](const char* nome) {
      auto* t = e.findChild<ui::TDBText*>(QString::fromLatin1(nome));
      return t ? t->text() : QStringLiteral("<sem controle>");
    };
    for (const char* nome : {"DBText_RAZAO_SOCIAL", "DBText_DESCRICAO_CATEGORIA", "DBText_DESCRICAO_TABELA_PRECO",
                             "DBText_DESCRICAO_CONDICAO_PAGAMENTO", "DBText_NOME_FANTASIA_CLIENTE",
                             "DBText_NOME_FANTASIA_REPRESENTANTE", "DBText_Credito_LIMITE_CREDITO", "DBText_Credito_SALDO"}) {
      EXPECT_FALSE(texto(nome).isEmpty()) << nome;
      EXPECT_NE(texto(nome), QStringLiteral("<sem controle>")) << nome;
    }
    EXPECT_EQ(e.DBTextNumeroPedido->text(), QStringLiteral("5001"));
    EXPECT_EQ(e.DBTextDataEmissao->text(), rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), rtl::Date() - 25));
    EXPECT_EQ(e.GroupSituacaoCliente->title(), QStringLiteral("Situação do Cliente "));
    EXPECT_TRUE(texto("DBText_Credito_SALDO").contains(QLatin1Char(','))) << texto("DBText_Credito_SALDO").toStdString();
    // The delivery-date panel has its whole height inside the header.
    e.Panel_Abaixo_DBedits->layout()->activate();
    EXPECT_EQ(e.Panel_Data->height(), 40);
    EXPECT_LE(e.Panel_Data->mapTo(e.Panel_Abaixo_DBedits, QPoint(0, e.Panel_Data->height())).y(), e.Panel_Abaixo_DBedits->height());
    f.Close();
  });
  v->b_imprime->Click();
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 5001")), 1);
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 5001")), itens);
  v->Close();
  // Opened for the return being keyed, the order button is off; a title without order shows no items.
  v->titulo_historico = true;
  v->AbreParaTitulo(1002, 0);
  v->Show();
  EXPECT_FALSE(v->b_imprime->Enabled());
  EXPECT_TRUE(v->Q_Comissao->IsEmpty());
  EXPECT_TRUE(v->Q_ContaCorrente->IsEmpty());
  v->Close();
  ui::FreeAndNil(v);
}


// "&Título Receber" opens the title read-only through the titles receivable list: for a title chosen
// in another window with that window's company, whose timer runs again afterwards (also when the
// viewing fails); for the return being keyed with the current company, no timer touched.
TEST_F(Assistente, DetailsViewerOpensTheTitleReadOnly) {
  QTimer timer;   // stopped by the choosing window while the viewer is open
  timer.setInterval(60000);
  auto* v = ui::Create<TF_AprovacaoTituloPagarDetalhe>(&ui::Application());
  v->AbreParaEscolha(1, 1001, &timer);
  v->Show();
  const QString antes = one(QStringLiteral("SELECT VALOR || '/' || DATA_VENCIMENTO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1001")).toString();
  int vistas = 0;
  auto confere = [&](ui::TForm& f) {
    ++vistas;
    auto& d = dynamic_cast<TF_Titulo_Receber_Novo_Detalhe&>(f);
    EXPECT_EQ(d.MainTable->FieldByName(QStringLiteral("CHAVE")).AsInteger(), 1001);
    EXPECT_EQ(d.MainTable->State(), db::TDataSetState::dsEdit);
    EXPECT_FALSE(d.B_Grava->Visible());
    EXPECT_FALSE(d.Grava1->Visible());
    EXPECT_FALSE(d.Novo1->Visible());
    EXPECT_FALSE(d.b_parcela->Visible());
    EXPECT_TRUE(d.B_Sair->Enabled());
    EXPECT_TRUE(d.AdrockDBRadioGroup1->ReadOnly());
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{d.DBEditMulta, d.DBEdit11, d.DBEdit27})
      EXPECT_FALSE(c->Enabled() && !c->ReadOnly()) << c->Name().toStdString();
    // Instruction 1 has gone neither to the bank nor come back: only the consultation keeps it.
    ASSERT_FALSE(d.Q_Instrucao->IsEmpty());
    EXPECT_FALSE(d.b_del_instrucao->Enabled());
    EXPECT_FALSE(d.Exclui2->Enabled());
    EXPECT_FALSE(timer.isActive());
    f.Close();
  };
  ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), confere);
  v->b_detalhe->Click();
  EXPECT_EQ(vistas, 1);
  EXPECT_TRUE(timer.isActive());
  EXPECT_EQ(F_Titulo_Receber_Novo, nullptr);
  EXPECT_EQ(one(QStringLiteral("SELECT VALOR || '/' || DATA_VENCIMENTO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1001")).toString(),
            antes);

  // A viewing that fails on the way: the error passes, the list goes, the timer runs again.
  timer.stop();
  {
    auto& passos = TitulosReceberHooks().AoMostrar;
    passos.push_back([](TF_Titulo_Receber_Novo_Detalhe&) { throw rtl::Exception(QStringLiteral("falha na abertura")); });
    struct Tira {
      std::vector<TTitulosReceberHooks::Passo>& p;
      ~Tira() { p.pop_back(); }
    } tira{passos};
    ui.AllowErrors();
    EXPECT_FALSE(ui::SafeCall([&] { v->TituloReceber1->Click(); }));
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(F_Titulo_Receber_Novo, nullptr);
  }
  v->Close();

  // Opened for the return being keyed: the current company's title, the timer left alone.
  timer.stop();
  v->titulo_historico = true;
  v->empresa = 5;
  v->AbreParaTitulo(1001, 5001);
  v->Show();
  ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), confere);
  v->b_detalhe->Click();
  EXPECT_EQ(vistas, 2);
  EXPECT_FALSE(timer.isActive());
  v->Close();
  ui::FreeAndNil(v);
}


// Return of a bonus: a bonus order finishes on page 0; another order goes on through the instruction
// page to the title receivable, which the titles receivable window adds in return mode.
TEST_F(Assistente, BonusReturnFinishesAtOnceOrAddsATitleReceivable) {
  Tipo(4);
  exec(QStringLiteral("UPDATE KOLVA_VEN.PEDIDO SET SEQUENCIAL_CATEGORIA_PEDIDO = 2 WHERE SEQUENCIAL_PEDIDO = 5001"));
  Abre([&](W& w) {
    Motivo(w, "1");
    w.Avancar[6]->Click();
    Registra(w);
    EXPECT_EQ(w.tipo_devolucao, QStringLiteral("B"));
    w.Avancar[0]->Click();
  });
  EXPECT_TRUE(janela->concluido);
  EXPECT_EQ(janela->assistente_ativo, 1);   // only page 11's finish sets it back
  // The order's items came back whole: for the second return they are made returnable again.
  exec(QStringLiteral("UPDATE KOLVA_VEN.PEDIDO SET SEQUENCIAL_CATEGORIA_PEDIDO = 1 WHERE SEQUENCIAL_PEDIDO = 5001"));
  exec(QStringLiteral("UPDATE KOLVA_VEN.ITEM_PEDIDO SET QUANTIDADE_DEVOLVIDA = 0 WHERE SEQUENCIAL_PEDIDO = 5001"));
  janela->btnCarregaPedido->click();
  Abre([&](W& w) {
    Motivo(w, "1");
    w.Avancar[6]->Click();
    Registra(w);
    w.Avancar[0]->Click();
    ASSERT_EQ(w.PaginaAtual(), 1);
    EXPECT_EQ(w.Avancar[1]->Caption(), QStringLiteral("&Avançar >"));
    w.Avancar[1]->Click();
    ASSERT_EQ(w.PaginaAtual(), 7);
    EXPECT_FALSE(w.Avancar[7]->Enabled());
    int emDevolucao = 0;
    ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm& f) {
      emDevolucao = ServicosDevolucao().titulo_devolucao;
      EXPECT_TRUE(w.titulo_devolucao);
      F_Titulo_Receber_Novo->Q_Titulo_Receber->Cancel();
      f.Close();
    });
    w.b_TituloReceber->Click();
    EXPECT_EQ(emDevolucao, 1);
    EXPECT_EQ(ServicosDevolucao().titulo_devolucao, 0);
    EXPECT_TRUE(w.Avancar[7]->Enabled());
    w.Avancar[7]->Click();
  });
  EXPECT_TRUE(janela->concluido);
  EXPECT_FALSE(database->InTransaction());
}


// Refusing the question of an integral re-invoicing moves no box and opens no window; a partial one
// leaves the transfer to the user in the window, with both orders filled and no grid opened yet.
TEST_F(Refaturamento, BoxTransferRefusedOrLeftToTheUser) {
  auto caixas = [&](const QString& pedidos) {
    return Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO_LOTE L, KOLVA_VEN.ITEM_PEDIDO I "
                                 "WHERE I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO AND I.SEQUENCIAL_PEDIDO IN (%1)")
                      .arg(pedidos));
  };
  const int antes = caixas(QStringLiteral("5001"));
  auto atePagina8 = [&](W& w, bool outroNoDia) {
    AtePedido(w);
    GeraPedido(w, [&](TF_DevolucaoDigitacaoPedido& e) {
      if (outroNoDia) ui.AnswerBox(ui::mrYes, QStringLiteral("Já existe pedido para este Cliente nesta mesma data!"));
      PreencheCabecalho(e);
      e.b_adiciona->Click();
      Preco(e, 1, 60);
      Preco(e, 2, 45);
      e.B_Grava->Click();
    });
    w.Avancar[4]->Click();
    ASSERT_EQ(w.PaginaAtual(), 8);
  };
  Tipo(1, 1);
  Abre([&](W& w) {
    atePagina8(w, false);
    ui.AnswerBox(ui::mrNo, QStringLiteral("Deseja exportar todas as caixas do pedido origem (5001) para o pedido destino (%1) gerado?")
                               .arg(static_cast<long long>(w.pedido)));
    w.b_ExpProdutos->Click();
    EXPECT_EQ(caixas(QStringLiteral("5001")), antes);
    EXPECT_EQ(caixas(QString::number(static_cast<long long>(w.pedido))), 0);
    w.Close();
  });
  Tipo(1, 0);
  Abre([&](W& w) {
    atePagina8(w, false);   // the first walk's order went with its cancel
    int vistas = 0;
    ui.OnModal(QStringLiteral("F_ExportacaoProdutosExpedidos"), [&](ui::TForm& f) {
      ++vistas;
      TF_ExportacaoProdutosExpedidos& x = *F_ExportacaoProdutosExpedidos;
      EXPECT_TRUE(x.executandoDevolucao);
      EXPECT_EQ(x.nedtPedOrigem->Text(), QStringLiteral("5001"));
      EXPECT_EQ(x.nedtPedDestino->Text(), QString::number(static_cast<long long>(w.pedido)));
      EXPECT_FALSE(x.Q_Origem->Active());
      EXPECT_FALSE(x.Q_Destino->Active());
      f.Close();
    });
    w.b_ExpProdutos->Click();
    EXPECT_EQ(vistas, 1);
    EXPECT_EQ(F_ExportacaoProdutosExpedidos, nullptr);
    EXPECT_EQ(caixas(QStringLiteral("5001")), antes);
    w.Close();
  });
  EXPECT_FALSE(database->InTransaction());
}

// With billing method E the new order's shipped quantities are typed by hand: the manual window opens
// on the new order of the key list 0, is released after the step, and what is typed is stored.
TEST_F(Refaturamento, ManualExportTypesTheNewOrdersShippedQuantities) {
  exec(QStringLiteral("UPDATE KOLVA.CONFIG_KOLVA SET CALCULO_FATURAMENTO = 'METODO_E'"));
  Tipo(1, 1);
  double pedido = 0;
  Abre([&](W& w) {
    AtePedido(w);
    GeraPedido(w, [&](TF_DevolucaoDigitacaoPedido& e) {
      PreencheCabecalho(e);
      e.b_adiciona->Click();
      Preco(e, 1, 60);
      Preco(e, 2, 45);
      e.B_Grava->Click();
    });
    pedido = w.pedido;
    w.Avancar[4]->Click();
    ASSERT_EQ(w.PaginaAtual(), 8);
    ASSERT_TRUE(w.b_ExpManual->Visible());
    ui.OnModal(QStringLiteral("F_DevolucaoExportacaoProdutosManual"), [&](ui::TForm& f) {
      auto& m = dynamic_cast<TF_DevolucaoExportacaoProdutosManual&>(f);
      EXPECT_EQ(m.EditPedido->Text(), QString::number(static_cast<long long>(pedido)));
      db::TQuery& i = *m.Q_Item_Pedido;
      ASSERT_EQ(i.RecordCount(), 2);
      ASSERT_TRUE(i.Locate(QStringLiteral("CODIGO_PRODUTO"), {rtl::Variant(1001)}));
      i.Edit();
      i.FieldByName(QStringLiteral("QUANTIDADE_EXPEDIDO")).SetAsFloat(2);
      i.FieldByName(QStringLiteral("QUANTIDADE_PESO")).SetAsFloat(41.5);
      f.Close();   // posts the pending row
    });
    w.b_ExpManual->Click();
    EXPECT_EQ(F_DevolucaoExportacaoProdutosManual, nullptr);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = %1 AND SEQUENCIAL_PRODUTO = 1 "
                                    "AND QUANTIDADE_EXPEDIDO = 2 AND QUANTIDADE_PESO = 41.5 AND QUANTIDADE_FATURAR = 2 AND QUANTIDADE = 2")
                         .arg(pedido)),
              1);
    w.Avancar[8]->Click();
    EXPECT_EQ(w.PaginaAtual(), 2);   // an integral re-invoicing goes on to the write-off
    w.Close();
  });
  // Left without finishing: the new order and what was typed for it are gone.
  EXPECT_FALSE(database->InTransaction());
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = %1").arg(pedido)), 0);
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = %1").arg(pedido)), 0);
}


// The item limit bounds what the user adds, never the returned products: "&Adiciona Itens" brings
// every one of them in past the limit, and a change of a saved item passes.
TEST_F(Refaturamento, ItemLimitDoesNotCutTheReturnedProducts) {
  exec(QStringLiteral("UPDATE KOLVA.CONFIG_KOLVA SET LIMITE_ITENS_PEDIDO = 1"));
  Tipo(1, 1);
  Abre([&](W& w) {
    AtePedido(w);
    GeraPedido(w, [&](TF_DevolucaoDigitacaoPedido& e) {
      PreencheCabecalho(e);
      e.b_adiciona->Click();
      EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = %1").arg(w.pedido)), 2);
      EXPECT_EQ(e.Q_Item_Pedido->RecordCount(), 2);
      Preco(e, 1, 60);   // the order is past its limit: a change still passes
      EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = %1 AND VALOR_UNITARIO = 60").arg(w.pedido)), 1);
      Preco(e, 2, 45);
      e.B_Grava->Click();
    });
    w.Close();
  });
}


// An item whose delete the database refuses (a packed box still points at it) stays in the grid
// with nothing pending, and "&Adiciona Itens" stays as it was.
TEST_F(Refaturamento, ARefusedItemDeleteKeepsTheItem) {
  Tipo(1, 1);
  ui.AllowErrors();
  Abre([&](W& w) {
    AtePedido(w);
    GeraPedido(w, [&](TF_DevolucaoDigitacaoPedido& e) {
      PreencheCabecalho(e);
      e.b_adiciona->Click();
      ASSERT_EQ(e.Q_Item_Pedido->RecordCount(), 2);
      const double item = e.Q_Item_Pedido->FieldByName(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO")).AsFloat();
      exec(QStringLiteral("INSERT INTO KOLVA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, NUMERO_CAIXA) VALUES (99001, %1, 99001)").arg(item));
      ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja excluir o item "));
      EXPECT_FALSE(ui::SafeCall([&] { e.SpeedButton4->Click(); }));
      EXPECT_EQ(e.Q_Item_Pedido->RecordCount(), 2);
      EXPECT_FALSE(e.Q_Item_Pedido->UpdatesPending());
      EXPECT_FALSE(e.b_adiciona->Enabled());
      EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = %1").arg(w.pedido)), 2);
      exec(QStringLiteral("DELETE FROM KOLVA_VEN.ITEM_PEDIDO_LOTE WHERE ID_ITEM_PEDIDO_LOTE = 99001"));
      ui.AnswerBox(ui::mrYes, QStringLiteral("Há produto(s) com valor unitário zerado!"));
      e.Close();
    });
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = %1").arg(w.pedido)), 0);
    w.Close();
  });
  ASSERT_EQ(ui.errors.size(), 1u);
  EXPECT_TRUE(ui.errors[0].contains(QStringLiteral("ORA-02292")));
}


// A rebate on another sale: only an order of the client and agent with an open title leads on; the
// return is registered against it and the instruction window shows that order's titles.
TEST_F(Assistente, RebateOnAnotherSaleUsesTheChosenOrdersTitles) {
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.RELACIONAMENTO_TITULO_RECEBER (ID_RELACIONAMENTO_TITULO_RECEB, SEQUENCIAL_TITULO_RECEBER, "
                      "SEQUENCIAL_PEDIDO) VALUES (950, 1000, 5003)"));
  Tipo(8);
  Abre([&](W& w) {
    Motivo(w, "1");
    w.Avancar[6]->Click();
    ASSERT_EQ(w.PaginaAtual(), 10);
    EXPECT_FALSE(w.Avancar[10]->Enabled());
    EXPECT_TRUE(w.Edit_PedidoAbatimento->ReadOnly());
    for (const char* pedido : {"5002", "5004"}) {   // another client's order; no open title
      w.Edit_PedidoAbatimento->SetText(QString::fromLatin1(pedido));
      w.Edit_PedidoAbatimentoExit(w.Edit_PedidoAbatimento);
      EXPECT_FALSE(w.Avancar[10]->Enabled()) << pedido;
    }
    w.Edit_PedidoAbatimento->SetText(QStringLiteral("5003"));
    w.Edit_PedidoAbatimentoExit(w.Edit_PedidoAbatimento);
    EXPECT_TRUE(w.Avancar[10]->Enabled());
    EXPECT_EQ(w.sequencial_pedido_abatimento, 5003);
    w.Avancar[10]->Click();
    ASSERT_EQ(w.PaginaAtual(), 0);
    Registra(w);
    EXPECT_EQ(w.tipo_devolucao, QStringLiteral("O"));
    w.Avancar[0]->Click();
    ASSERT_EQ(w.PaginaAtual(), 5);
    QStringList chaves;
    ui.OnModal(QStringLiteral("F_Instrucao_Titulo"), [&](ui::TForm& f) {
      db::TQuery& t = *F_Instrucao_Titulo->Q_Titulo;
      for (t.First(); !t.Eof(); t.Next()) chaves << t.FieldByName(QStringLiteral("Chave")).AsString();
      f.Close();
    });
    w.B_Instrucao5->Click();
    EXPECT_EQ(chaves, QStringList{QStringLiteral("1000")});
    EXPECT_TRUE(w.Avancar[5]->Enabled());
    w.Avancar[5]->Click();
  });
  EXPECT_TRUE(janela->concluido);
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO WHERE ID_DEVOLUCAO_PEDIDO = %1 "
                                  "AND TIPO_DEVOLUCAO = 'O' AND SEQUENCIAL_PEDIDO_ABATIMENTO = 5003")
                       .arg(janela->id_devolucao_pedido)),
            1);
}

// F3 in the reason and rebate-order fields opens their look-up, whose choice runs the field's exit;
// Enter in the reason field runs its exit.
TEST_F(Assistente, LookUpAndEnterKeysOfTheReasonAndRebateFields) {
  const bool propria = !F_PesquisaGlobal2;
  if (propria) F_PesquisaGlobal2 = ui::Create<TF_PesquisaGlobal2>(nullptr);
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.RELACIONAMENTO_TITULO_RECEBER (ID_RELACIONAMENTO_TITULO_RECEB, SEQUENCIAL_TITULO_RECEBER, "
                      "SEQUENCIAL_PEDIDO) VALUES (950, 1000, 5003)"));
  auto escolhe = [&](const char* coluna, int valor, QStringList* oferecidos = nullptr) {
    ui.OnModal(QStringLiteral("F_PesquisaGlobal2"), [=](ui::TForm& f) {
      db::TQuery& q = static_cast<TF_PesquisaGlobal2&>(f).Query;
      if (oferecidos)
        for (q.First(); !q.Eof(); q.Next()) *oferecidos << q.Fields(0).AsString();
      ASSERT_TRUE(q.Locate(QString::fromUtf8(coluna), {rtl::Variant(valor)}));
      f.SetModalResult(ui::mrOk);
    });
  };
  Tipo(8);
  Abre([&](W& w) {
    w.Edit_Motivo->setFocus();
    escolhe("Código", 1);
    QTest::keyClick(w.Edit_Motivo, Qt::Key_F3);
    EXPECT_EQ(w.Edit_Motivo->Text(), QStringLiteral("1"));
    EXPECT_EQ(w.Lb_Motivo->Caption(), QStringLiteral("PRODUTO AVARIADO NO TRANSPORTE"));
    EXPECT_TRUE(w.Avancar[6]->Enabled());
    // Enter checks what was typed: an unknown reason is refused, a registered one leads on.
    w.Edit_Motivo->SetText(QStringLiteral("77"));
    ui.AnswerBox(ui::mrOk, QStringLiteral("É necessário informar o motivo da Devolução!"));
    QTest::keyClick(w.Edit_Motivo, Qt::Key_Return);
    EXPECT_FALSE(w.Avancar[6]->Enabled());
    w.Edit_Motivo->SetText(QStringLiteral("2"));
    QTest::keyClick(w.Edit_Motivo, Qt::Key_Return);
    EXPECT_TRUE(w.Avancar[6]->Enabled());
    EXPECT_EQ(w.Lb_Motivo->Caption(), QStringLiteral("PEDIDO EM DUPLICIDADE"));
    w.Avancar[6]->Click();
    ASSERT_EQ(w.PaginaAtual(), 10);
    // The rebate order's look-up offers the client's orders with an open title.
    QStringList oferecidos;
    w.Edit_PedidoAbatimento->setFocus();
    escolhe("Pedido", 5003, &oferecidos);
    QTest::keyClick(w.Edit_PedidoAbatimento, Qt::Key_F3);
    EXPECT_TRUE(oferecidos.contains(QStringLiteral("5003"))) << oferecidos.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(w.Edit_PedidoAbatimento->Text(), QStringLiteral("5003"));
    EXPECT_TRUE(w.Avancar[10]->Enabled());
    EXPECT_EQ(w.sequencial_pedido_abatimento, 5003);
    w.Close();
  });
  if (propria) ui::FreeAndNil(F_PesquisaGlobal2);
}

// A partial re-invoicing bills what came back: 1 of the 3 units of product 1, typed in the return
// window's grid, makes an item of 1 unit (one box) in the new order, not one of all the item's boxes.
TEST_F(Refaturamento, APartialReinvoicingBillsTheReturnedBoxes) {
  exec(QStringLiteral("UPDATE KOLVA_VEN.ITEM_PEDIDO SET QUANTIDADE_DEVOLVIDA = 0 WHERE SEQUENCIAL_ITEM_PEDIDO = 50011"));
  janela->btnCarregaPedido->click();
  janela->show();
  QApplication::setActiveWindow(janela.get());
  QTableWidget& g = *janela->gridItens;
  g.setFocus();
  g.setCurrentCell(0, TF_DevolucaoMercadoria::kColQuantidade);
  QTest::keyClick(&g, Qt::Key_1);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_EQ(g.item(0, TF_DevolucaoMercadoria::kColQuantidade)->text(), QStringLiteral("1"));
  g.setCurrentCell(1, 0);
  janela->btnRemoveItem->click();
  Tipo(1, 0);
  Abre([&](W& w) {
    AtePedido(w);
    GeraPedido(w, [&](TF_DevolucaoDigitacaoPedido& e) {
      PreencheCabecalho(e);
      e.b_adiciona->Click();
      db::TQuery& i = *e.Q_Item_Pedido;
      ASSERT_EQ(i.RecordCount(), 1);
      EXPECT_EQ(i.FieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).AsInteger(), 1);
      EXPECT_DOUBLE_EQ(i.FieldByName(QStringLiteral("QUANTIDADE")).AsFloat(), 1);
      Preco(e, 1, 60);
      EXPECT_DOUBLE_EQ(i.FieldByName(QStringLiteral("VALOR_TOTAL")).AsFloat(), 1200);   // 1 x 20 kg x 60,00
      e.B_Grava->Click();
    });
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = %1 AND SEQUENCIAL_PRODUTO = 1 "
                                    "AND QUANTIDADE = 1")
                         .arg(w.pedido)),
              1);
    w.Close();
  });
}

// The link of a saved title payable to the return refused by the database takes the step back whole:
// no key of a title that is gone stays in gerou_titulo, the page's buttons are set for another try,
// and the try that follows saves and links the title.
TEST_F(Assistente, ARefusedLinkToTheTitlePayableLeavesNoTitleAndMayBeRetried) {
  exec(QStringLiteral("UPDATE KOLVA_FIN.ESPECIE_TITULO SET OBRIGATORIO_RATEIO_CUSTO_PAGAR = 0"));
  ASSERT_TRUE(erptest::PlantaRecusa(*database, QStringLiteral("recusa_vinculo"), QStringLiteral("KOLVA_VEN.DEVOLUCAO_PEDIDO_PAGAR"),
                                    QStringLiteral("INSERT"), QStringLiteral("1 = 1"), QStringLiteral("vínculo recusado")));
  Tipo(7);
  const int titulos = Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR"));
  double chave = 0;
  Abre([&](W& w) {
    Motivo(w, "1");
    w.Avancar[6]->Click();
    Registra(w);
    auto grava = [&](ui::TForm& f) {
      db::TQuery& t = *F_Titulo_Pagar->Q_TituloPagar;
      chave = t.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).AsFloat();
      t.FieldByName(QStringLiteral("NUMERO_TITULO")).SetAsString(QStringLiteral("DEV-5001"));
      t.FieldByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL")).SetAsDateTime(rtl::Date() + 20);
      t.FieldByName(QStringLiteral("DATA_VENCIMENTO")).SetAsDateTime(rtl::Date() + 20);
      F_Titulo_Pagar_Detalhe->B_Grava->Click();
      EXPECT_FALSE(f.Visible());
    };
    ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), grava);
    ui.AllowErrors();
    EXPECT_FALSE(ui::SafeCall([&] { w.Avancar[0]->Click(); }));
    ui.AllowErrors(false);
    ASSERT_GT(chave, 0);
    EXPECT_EQ(w.gerou_titulo, 0);
    EXPECT_EQ(w.Avancar[0]->Caption(), QStringLiteral("&Avançar"));
    EXPECT_TRUE(w.Avancar[0]->Enabled());
    EXPECT_TRUE(w.Voltar[0]->Enabled());
    EXPECT_TRUE(w.Cancelar[0]->Enabled());
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = %1").arg(chave)), 0);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR")), titulos);
    // The registration before it stays.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO WHERE ID_DEVOLUCAO_PEDIDO = %1")
                         .arg(janela->id_devolucao_pedido)),
              1);
    ASSERT_TRUE(erptest::RetiraRecusa(*database, QStringLiteral("recusa_vinculo"), QStringLiteral("KOLVA_VEN.DEVOLUCAO_PEDIDO_PAGAR")));
    ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), grava);
    w.Avancar[0]->Click();
    EXPECT_EQ(w.gerou_titulo, chave);
    EXPECT_EQ(w.Avancar[0]->Caption(), QStringLiteral("&Concluir"));
    w.Avancar[0]->Click();
  });
  EXPECT_TRUE(janela->concluido);
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO_PAGAR WHERE ID_DEVOLUCAO_PEDIDO = %1 "
                                  "AND SEQUENCIAL_TITULO_PAGAR = %2")
                       .arg(janela->id_devolucao_pedido)
                       .arg(chave)),
            1);
  EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR")), titulos + 1);
}

// The wizard opens centred on the return window; on the reason page Tab leaves the reason field, so
// its check runs (a missing reason is told and keeps the focus there); Esc closes the reason register.
TEST_F(Assistente, OpensOnItsOwnerTabChecksTheReasonAndEscClosesTheRegister) {
  janela->show();
  janela->move(40, 20);
  QApplication::setActiveWindow(janela.get());
  Abre([&](W& w) {
    // Centred on the return window, then moved in as far as it would stick out of the screen.
    const QRect tela = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect dono = janela->frameGeometry();
    const QSize tamanho = w.frameGeometry().size();
    QPoint esperado = dono.center() - QPoint(tamanho.width() / 2, tamanho.height() / 2);
    esperado.setX(std::max(tela.left(), std::min(esperado.x(), tela.right() + 1 - tamanho.width())));
    esperado.setY(std::max(tela.top(), std::min(esperado.y(), tela.bottom() + 1 - tamanho.height())));
    EXPECT_TRUE(tela.contains(w.frameGeometry())) << w.frameGeometry().x() << "," << w.frameGeometry().y();
    EXPECT_LE((w.frameGeometry().topLeft() - esperado).manhattanLength(), 8)   // the frame, known once shown
        << w.frameGeometry().x() << "," << w.frameGeometry().y() << " for " << esperado.x() << "," << esperado.y()
        << " (owner " << dono.x() << "," << dono.y() << " " << dono.width() << "x" << dono.height() << ", screen "
        << tela.width() << "x" << tela.height() << ")";
    // Not at the screen's corner.
    EXPECT_NE(w.frameGeometry().topLeft(), tela.topLeft());
    w.Edit_Motivo->setFocus();
    ui.AnswerBox(ui::mrOk, QStringLiteral("É necessário informar o motivo da Devolução!"));
    QTest::keyClick(w.Edit_Motivo, Qt::Key_Tab);
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_FALSE(w.Avancar[6]->Enabled());
    EXPECT_TRUE(w.Edit_Motivo->hasFocus());
    QTest::keyClicks(w.Edit_Motivo, QStringLiteral("2"));
    QTest::keyClick(w.Edit_Motivo, Qt::Key_Tab);
    EXPECT_TRUE(w.Avancar[6]->Enabled());
    EXPECT_EQ(w.Lb_Motivo->Caption(), QStringLiteral("PEDIDO EM DUPLICIDADE"));
    EXPECT_FALSE(w.Edit_Motivo->hasFocus());
    // The reason register, closed by Esc.
    bool fechou = false;
    ui.OnModal(QStringLiteral("F_MotivoDevolucao"), [&](ui::TForm& f) {
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &f, Qt::Key_Escape);
      fechou = !f.Visible();
      if (!fechou) f.Close();
    });
    w.b_cadastro_motivo->Click();
    EXPECT_TRUE(fechou);
    w.Close();
  });
}

}  // namespace
