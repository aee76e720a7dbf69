// The returned-order entry opened by the wizard's new order step: what each header look-up offers
// (only rows inside the order's filters), the representative and team exits of the sales-team mode,
// and the unit keys of the item grid.
#include <QApplication>
#include <QButtonGroup>
#include <QLineEdit>
#include <QRadioButton>
#include <QKeyEvent>
#include <QTest>

#include "core/f_pesquisaglobal.h"
#include "host/devolucao_janela.h"
#include "platform/rtl/datetime.h"
#include "returns/u_devolucaodigitacaopedido.h"
#include "returns/u_devolucaomercadoriaassistente.h"
#include "tests/common/erp_test_db.h"

namespace {

using W = TF_DevolucaoMercadoriaAssistente;
using E = TF_DevolucaoDigitacaoPedido;

// A re-invoicing (type 1, integral) of order 5001 registered from the host's return window, up to
// the entry of its new order.
class Entrada : public ErpDbTest {
 public:
  void SetUp() override {
    ErpDbTest::SetUp();
    if (!F_PesquisaGlobal2) {
      F_PesquisaGlobal2 = ui::Create<TF_PesquisaGlobal2>(nullptr);
      pesquisaPropria = true;
    }
    janela = std::make_unique<TF_DevolucaoMercadoria>();
    janela->DefineAssistente([](TDevolucaoMercadoriaHost* const* v) { AbreAssistenteDevolucao(*v); });
    janela->edtPedido->setText(QStringLiteral("5001"));
    janela->btnCarregaPedido->click();
    ASSERT_EQ(janela->sequencial_pedido, 5001);
    janela->AdrockRadioGroup1->button(1)->setChecked(true);
    janela->AdrockRadioGroup2->button(1)->setChecked(true);
  }
  void TearDown() override {
    janela.reset();
    if (pesquisaPropria) ui::FreeAndNil(F_PesquisaGlobal2);
    ErpDbTest::TearDown();
  }
  // Runs the script in the entry; the order it keyed is then dropped (the entry closes without items).
  void NaEntrada(std::function<void(E&)> script) {
    ui.OnModal(QStringLiteral("F_DevolucaoMercadoriaAssistente"), [&](ui::TForm& f) {
      W& w = dynamic_cast<W&>(f);
      w.Edit_Motivo->SetText(QStringLiteral("2"));
      w.Edit_MotivoExit(w.Edit_Motivo);
      w.Avancar[6]->Click();
      ui.AnswerBox(ui::mrYes, QStringLiteral("Confirma atualização do pedido?"));
      ui.AnswerBox(ui::mrOk, QStringLiteral("Processamento Concluído!"));
      w.B_GerarPedido->Click();
      w.Avancar[0]->Click();
      ASSERT_EQ(w.PaginaAtual(), 4);
      ui.OnModal(QStringLiteral("F_DevolucaoDigitacaoPedido"), [&](ui::TForm& g) {
        E& e = dynamic_cast<E&>(g);
        script(e);
        if (e.Q_Item_Pedido->Active() && e.Q_Item_Pedido->State() != db::TDataSetState::dsBrowse) e.Q_Item_Pedido->Cancel();
        if (e.MainTable->State() != db::TDataSetState::dsBrowse) e.MainTable->Cancel();
        for (int n = 0; n < 10 && e.Q_Item_Pedido->Active() && !e.Q_Item_Pedido->IsEmpty(); ++n) {
          ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja excluir o item "));
          e.SpeedButton4->Click();
        }
        e.Close();
      });
      w.b_Pedido->Click();
      w.Close();
    });
    janela->btnAssistente->click();
  }
  static void Define(E& e, std::initializer_list<std::pair<const char*, rtl::Variant>> valores) {
    for (const auto& [campo, valor] : valores) e.MainTable->FieldByName(QString::fromLatin1(campo)).SetValue(valor);
  }
  // The rows the button's look-up offers, each as its columns' texts joined by "/"; the look-up is
  // cancelled.
  QStringList Oferece(ui::TSpeedButton* botao, const QStringList& colunas = {QStringLiteral("Código")}) {
    QStringList linhas;
    ui.OnModal(QStringLiteral("F_PesquisaGlobal2"), [&](ui::TForm& f) {
      db::TQuery& q = static_cast<TF_PesquisaGlobal2&>(f).Query;
      for (q.First(); !q.Eof(); q.Next()) {
        QStringList l;
        for (const QString& c : colunas) l << q.FieldByName(c).AsString();
        linhas << l.join(QLatin1Char('/'));
      }
      f.SetModalResult(ui::mrCancel);
    });
    botao->Click();
    return linhas;
  }
  // Category 4 is agent 1's but only for company 2; table 130 is agent 2's, of company 2; agent 2
  // also has the cancelled table 120.
  void MaisCadastros() {
    exec(QStringLiteral("INSERT INTO KOLVA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, OPERACAO, PERMISSAO_EMPRESA) "
                        "VALUES (4, 'VENDA FILIAL', 'V', 1)"));
    exec(QStringLiteral("INSERT INTO KOLVA_VEN.CATEGORIA_PEDIDO_EMPRESA (SEQUENCIAL_CATEGORIA_PEDIDO, CODIGO_EMPRESA) VALUES (4, 2)"));
    exec(QStringLiteral("INSERT INTO KOLVA_VEN.CATEGORIA_PEDIDO_REPRESENTANTE (SEQUENCIAL_CATEGORIA_PEDIDO, CODIGO_REPRESENTANTE, "
                        "CATEGORIA_DEFAULT) VALUES (4, 1, 1)"));
    exec(QStringLiteral("INSERT INTO KOLVA_VEN.TABELA_PRECO (SEQUENCIAL_TABELA_PRECO, NUMERO_TABELA, DESCRICAO, CODIGO_EMPRESA, CANCELADA) "
                        "VALUES (13, 130, 'TABELA SUL', 2, 0)"));
    exec(QStringLiteral("INSERT INTO KOLVA_VEN.TABELA_PRECO_REPRESENTANTE (SEQUENCIAL_TABELA_PRECO, CODIGO_REPRESENTANTE, CODIGO_EMPRESA) "
                        "VALUES (13, 2, 2)"));
    exec(QStringLiteral("INSERT INTO KOLVA_VEN.TABELA_PRECO_REPRESENTANTE (SEQUENCIAL_TABELA_PRECO, CODIGO_REPRESENTANTE, CODIGO_EMPRESA) "
                        "VALUES (12, 2, 1)"));
  }
  std::unique_ptr<TF_DevolucaoMercadoria> janela;
  bool pesquisaPropria = false;
};

QStringList L(std::initializer_list<const char*> v) {
  QStringList l;
  for (const char* s : v) l << QString::fromUtf8(s);
  return l;
}

// Region mode (company 1): each list holds the rows of the order's representative, client, region and
// company, and of the user's rights. Client 4 (entity 1) of agent 1 is moved to region 2.
TEST_F(Entrada, LookupsOfferOnlyTheRowsInsideTheOrdersFilters) {
  exec(QStringLiteral("UPDATE KOLVA_FIN.CLIENTE SET SEQUENCIAL_REGIAO_VENDA = 2 WHERE CODIGO_CLIENTE = 4"));
  MaisCadastros();
  NaEntrada([&](E& e) {
    ASSERT_EQ(e.vFiltro_digitacao_pedido, QStringLiteral("R"));
    const QStringList agente = {QStringLiteral("Representante")};
    const QStringList categoria = {QStringLiteral("TIPO"), QStringLiteral("Código")};
    const struct {
      const char* caso;
      std::function<void()> prepara;
      ui::TSpeedButton* botao;
      QStringList colunas;
      QStringList esperado;
      bool ordem = false;   // the list's own order is checked
    } casos[] = {
        {"regions: all for a user who sees every order", [] {}, e.SpeedButton2, {QStringLiteral("Código")}, L({"1", "2"})},
        {"agents of the order's region 1", [&] { Define(e, {{"SEQUENCIAL_REGIAO_VENDA", 1}}); }, e.b_representante, agente, L({"1"})},
        {"agents of the order's region 2", [&] { Define(e, {{"SEQUENCIAL_REGIAO_VENDA", 2}}); }, e.b_representante, agente, L({"2"})},
        {"clients of agent 1 in region 1", [&] { Define(e, {{"SEQUENCIAL_REGIAO_VENDA", 1}, {"CODIGO_REPRESENTANTE", 1}}); },
         e.b_Cliente, {QStringLiteral("Código")}, L({"111"})},
        {"clients of agent 1 in region 2", [&] { Define(e, {{"SEQUENCIAL_REGIAO_VENDA", 2}, {"CODIGO_REPRESENTANTE", 1}}); },
         e.b_Cliente, {QStringLiteral("Código")}, L({"1"})},
        {"clients of agent 2 in region 1", [&] { Define(e, {{"SEQUENCIAL_REGIAO_VENDA", 1}, {"CODIGO_REPRESENTANTE", 2}}); },
         e.b_Cliente, {QStringLiteral("Código")}, L({})},
        {"agent 1's categories for company 1, the default first",
         [&] { Define(e, {{"CODIGO_REPRESENTANTE", 1}, {"CODIGO_CLIENTE", 1}}); }, e.B_Categoria, {QStringLiteral("Código")},
         L({"1", "2", "3"})},
        {"client 1's categories", [&] { e.vFiltroCategoriaVenda = 1; }, e.B_Categoria, {QStringLiteral("Código")}, L({"1"})},
        {"both, agent's first", [&] { e.vFiltroCategoriaVenda = 2; }, e.B_Categoria, categoria, L({"R/1", "R/3", "R/2", "C/1"}), true},
        {"both, client's first", [&] { e.vFiltroCategoriaVenda = 3; }, e.B_Categoria, categoria, L({"C/1", "R/1", "R/3", "R/2"}), true},
        {"agent 1's tables", [&] { Define(e, {{"CODIGO_REPRESENTANTE", 1}}); }, e.B_TabelaPreco, {QStringLiteral("Tabela")},
         L({"100", "110"})},
        {"agent 2's tables of any company, none cancelled", [&] { Define(e, {{"CODIGO_REPRESENTANTE", 2}}); }, e.B_TabelaPreco,
         {QStringLiteral("Tabela")}, L({"110", "130"})},
        {"agent 2's tables of the order's company", [&] { e.tabela_preco_descentralizada = 1; }, e.B_TabelaPreco,
         {QStringLiteral("Tabela")}, L({"110"})},
        {"conditions of client 111's situation", [&] { Define(e, {{"CODIGO_ENTIDADE_CLIENTE", 111}}); }, e.B_CondicaoPagamento,
         {QStringLiteral("Código")}, L({"1", "28", "283"})},
        {"conditions of a cash-only situation",
         [&] { exec(QStringLiteral("UPDATE KOLVA_FIN.CLIENTE SET SEQUENCIAL_SITUACAO_CLIENTE = 2 WHERE CODIGO_CLIENTE = 1")); },
         e.B_CondicaoPagamento, {QStringLiteral("Código")}, L({"1"})},
        {"the client's species with their kind", [&] { e.especie_pagamento_cliente = 1; }, e.B_EspeciePagamento,
         {QStringLiteral("Código"), QStringLiteral("Tipo")}, L({"1/Cobrança", "7/Carteira"})},
        {"agent 2's species", [&] { e.especie_pagamento_cliente = 0; }, e.B_EspeciePagamento, {QStringLiteral("Código")}, L({"2"})},
        {"client 1's sections", [&] { Define(e, {{"CODIGO_CLIENTE", 1}}); }, e.b_secao, {QStringLiteral("Código")}, L({"1", "2"})},
        {"client 2 has none", [&] { Define(e, {{"CODIGO_CLIENTE", 2}}); }, e.b_secao, {QStringLiteral("Código")}, L({})},
        {"the user's teams", [] {}, e.b_EquipeVenda, {QStringLiteral("Código")}, L({"10"})},
    };
    for (const auto& c : casos) {
      SCOPED_TRACE(c.caso);
      c.prepara();
      QStringList oferecido = Oferece(c.botao, c.colunas);
      if (!c.ordem) oferecido.sort();
      EXPECT_EQ(oferecido.join(QLatin1Char(',')).toStdString(), c.esperado.join(QLatin1Char(',')).toStdString());
    }

    // A user who does not see every order: only the user's regions, and the agents of those.
    exec(QStringLiteral("UPDATE KOLVA_RH.FUNCIONARIO SET VISUALIZAR_PEDIDOS = 0 WHERE USERNAME = 'KOLVA'"));
    e.Q_VerificaPermissao->Close();
    e.Q_VerificaPermissao->Open();
    Define(e, {{"SEQUENCIAL_REGIAO_VENDA", 2}});
    EXPECT_EQ(Oferece(e.SpeedButton2), L({"1"}));
    EXPECT_EQ(Oferece(e.b_representante, agente), L({"1"}));

    // A row chosen in a list goes into the field and through its exit.
    ui.OnModal(QStringLiteral("F_PesquisaGlobal2"), [&](ui::TForm& f) {
      db::TQuery& q = static_cast<TF_PesquisaGlobal2&>(f).Query;
      ASSERT_TRUE(q.Locate(QStringLiteral("Código"), {rtl::Variant(1)}));
      f.SetModalResult(ui::mrOk);
    });
    e.SpeedButton2->Click();
    EXPECT_EQ(e.MainTable->FieldByName(QStringLiteral("SEQUENCIAL_REGIAO_VENDA")).AsInteger(), 1);
    EXPECT_EQ(e.MainTable->FieldByName(QStringLiteral("REGIAO_VENDA")).AsString(), QStringLiteral("SUDESTE"));
  });
}

// Sales-team mode: the agents and clients offered, the agent exit's refusal and the team exit.
TEST_F(Entrada, SalesTeamModeOffersAndChecksTheUsersTeams) {
  exec(QStringLiteral("UPDATE KOLVA_VEN.PARAMETROS SET FILTRO_DIGITACAO_PEDIDO = 'E' WHERE CODIGO_EMPRESA = 1"));
  NaEntrada([&](E& e) {
    EXPECT_FALSE(e.Panel_EquipeVenda->isHidden());
    EXPECT_TRUE(e.Panel_RegiaoVenda->isHidden());
    const QStringList agente = {QStringLiteral("Representante")};
    Define(e, {{"CODIGO_EQUIPE_VENDA", rtl::Variant()}});
    // The user's team 10 holds agent 1; team 20 (agent 2) is MARIA's.
    EXPECT_EQ(Oferece(e.b_representante, agente), L({"1"}));
    Define(e, {{"CODIGO_EQUIPE_VENDA", 20}});
    EXPECT_EQ(Oferece(e.b_representante, agente), L({}));
    Define(e, {{"CODIGO_EQUIPE_VENDA", 0}});
    EXPECT_EQ(Oferece(e.b_representante, agente), L({"1"}));
    // Clients of any agent (client 3 has none), of the order's agent once it is set.
    Define(e, {{"CODIGO_REPRESENTANTE", rtl::Variant()}});
    QStringList clientes = Oferece(e.b_Cliente);
    clientes.sort();
    EXPECT_EQ(clientes, L({"1", "111", "112"}));
    Define(e, {{"CODIGO_REPRESENTANTE", 2}});
    EXPECT_EQ(Oferece(e.b_Cliente), L({"112"}));

    // The agent exit: entity 1 is agent 1 in team 10; in team 20, or as an unknown entity, it is
    // refused with the warning and the order keeps its agent.
    const char* aviso = "Este representante não existe ou não está relacionado\rcom a Equipe de Venda informada !";
    const struct {
      rtl::Variant equipe, entidade;
      bool aceito;
    } casos[] = {{rtl::Variant(), 1, true}, {10, 1, true}, {20, 1, false}, {10, 999, false}};
    for (const auto& c : casos) {
      SCOPED_TRACE(testing::Message() << "team " << c.equipe.toString().toStdString() << " entity " << c.entidade.toString().toStdString());
      Define(e, {{"CODIGO_REPRESENTANTE", 7}, {"NOME_FANTASIA_REPRESENTANTE", rtl::Variant()},
                 {"CODIGO_EQUIPE_VENDA", c.equipe}, {"CODIGO_ENTIDADE_REPRESENTANTE", c.entidade}});
      if (!c.aceito) ui.AnswerBox(ui::mrOk, QStringLiteral("Este representante não existe ou não está relacionado"));
      EXPECT_EQ(ui::SafeCall([&] { e.DBEdit1Exit(e.DBEdit1); }), c.aceito);
      if (c.aceito) {
        EXPECT_EQ(e.MainTable->FieldByName(QStringLiteral("CODIGO_REPRESENTANTE")).AsInteger(), 1);
        EXPECT_EQ(e.MainTable->FieldByName(QStringLiteral("NOME_FANTASIA_REPRESENTANTE")).AsString(), QStringLiteral("REP PAULISTA"));
      } else {
        ASSERT_FALSE(ui.boxes.empty());
        EXPECT_EQ(ui.boxes.back().Type, ui::mtWarning);
        EXPECT_EQ(ui.boxes.back().PlainText(), QString::fromUtf8(aviso).replace(QLatin1Char('\r'), QLatin1Char('\n')));
        EXPECT_EQ(e.MainTable->FieldByName(QStringLiteral("CODIGO_REPRESENTANTE")).AsInteger(), 7);
      }
    }

    // The team exit: a team of the user fills its key and name, another team clears both.
    Define(e, {{"CODIGO_EQUIPE_VENDA", 10}});
    e.dbEquipeVendaExit(e.dbEquipeVenda);
    EXPECT_EQ(e.MainTable->FieldByName(QStringLiteral("ID_EQUIPE_VENDA")).AsInteger(), 1);
    EXPECT_EQ(e.MainTable->FieldByName(QStringLiteral("DESCRICAO_EQUIPE_VENDA")).AsString(), QStringLiteral("EQUIPE SUDESTE"));
    Define(e, {{"CODIGO_EQUIPE_VENDA", 20}});
    e.dbEquipeVendaExit(e.dbEquipeVenda);
    EXPECT_TRUE(e.MainTable->FieldByName(QStringLiteral("ID_EQUIPE_VENDA")).IsNull());
    EXPECT_TRUE(e.MainTable->FieldByName(QStringLiteral("DESCRICAO_EQUIPE_VENDA")).IsNull());
  });
}

// Sales-team mode keyed by a representative: the new order takes the user's agent, which only a
// supervisor ("S") or manager ("G") may change.
TEST_F(Entrada, ARepresentativeUserKeysForHimselfUnlessSupervisorOrManager) {
  exec(QStringLiteral("UPDATE KOLVA_VEN.PARAMETROS SET FILTRO_DIGITACAO_PEDIDO = 'E' WHERE CODIGO_EMPRESA = 1"));
  exec(QStringLiteral("UPDATE KOLVA_VEN.ENTIDADE SET CODIGO_ENTIDADE = 70 WHERE ID_ENTIDADE = 70"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.REPRESENTANTE (CODIGO_REPRESENTANTE, RAZAO_SOCIAL, NOME_FANTASIA, ID_ENTIDADE, TIPO_AGENTE, "
                      "VENDA_PADRAO, SITUACAO) VALUES (3, 'ANA SOUZA REPRESENTACOES', 'ANA', 70, 'R', 'N', 'A')"));
  NaEntrada([&](E& e) {
    for (const char* tipo : {"R", "S", "G"}) {
      SCOPED_TRACE(tipo);
      exec(QStringLiteral("UPDATE KOLVA_FIN.REPRESENTANTE SET TIPO_AGENTE = '%1' WHERE CODIGO_REPRESENTANTE = 3").arg(QString::fromLatin1(tipo)));
      Define(e, {{"CODIGO_ENTIDADE_REPRESENTANTE", 1}, {"CODIGO_REPRESENTANTE", 1}, {"NOME_FANTASIA_REPRESENTANTE", rtl::Variant()}});
      e.FormShow(&e);
      EXPECT_EQ(e.MainTable->FieldByName(QStringLiteral("CODIGO_ENTIDADE_REPRESENTANTE")).AsInteger(), 70);
      EXPECT_EQ(e.MainTable->FieldByName(QStringLiteral("CODIGO_REPRESENTANTE")).AsInteger(), 3);
      EXPECT_EQ(e.MainTable->FieldByName(QStringLiteral("NOME_FANTASIA_REPRESENTANTE")).AsString(), QStringLiteral("ANA"));
      const bool livre = QString::fromLatin1(tipo) != QStringLiteral("R");
      EXPECT_EQ(e.DBEdit1->ReadOnly(), !livre);
      EXPECT_EQ(e.b_representante->Enabled(), livre);
    }
  });
}

// Region mode: each exit of the header checks the typed code with its message (warning or error)
// and fills the description; the client exit fills the client's codes, table, only condition and
// default species; the discounts tab shows what the agent and the client allow.
TEST_F(Entrada, HeaderExitsCheckAndFillTheOrder) {
  MaisCadastros();
  exec(QStringLiteral("UPDATE KOLVA_FIN.CLIENTE SET SEQUENCIAL_TABELA_PRECO = 11, SEQUENCIAL_SITUACAO_CLIENTE = 2 WHERE CODIGO_CLIENTE = 4"));
  NaEntrada([&](E& e) {
    using Saida = void (E::*)(ui::TObject*);
    const struct {
      const char* caso;
      std::function<void()> prepara;
      Saida saida;
      const char* mensagem;   // none: accepted
      ui::TMsgDlgType tipo;
      const char *descricao, *esperada;
    } casos[] = {
        {"agent 1's category", [&] { Define(e, {{"CODIGO_REPRESENTANTE", 1}, {"CODIGO_CLIENTE", 1}, {"SEQUENCIAL_CATEGORIA_PEDIDO", 2}}); },
         &E::DBEdit3Exit, nullptr, ui::mtWarning, "DESCRICAO_CATEGORIA", "BONIFICACAO"},
        {"a category not for company 1", [&] { Define(e, {{"SEQUENCIAL_CATEGORIA_PEDIDO", 4}}); }, &E::DBEdit3Exit,
         "Essa Categoria não pertence a este Cliente ou Representante!", ui::mtWarning, nullptr, nullptr},
        {"agent 1's category is not the client's",
         [&] {
           e.vFiltroCategoriaVenda = 1;
           Define(e, {{"SEQUENCIAL_CATEGORIA_PEDIDO", 2}});
         },
         &E::DBEdit3Exit, "Essa Categoria não pertence a este Cliente ou Representante!", ui::mtWarning, nullptr, nullptr},
        {"either's category", [&] { e.vFiltroCategoriaVenda = 2; }, &E::DBEdit3Exit, nullptr, ui::mtWarning, "DESCRICAO_CATEGORIA",
         "BONIFICACAO"},
        {"agent 1's table", [&] { Define(e, {{"NUMERO_TABELA", 100}}); }, &E::DBEdit5Exit, nullptr, ui::mtError, "DESCRICAO_TABELA_PRECO",
         "TABELA BASE"},
        {"a table not agent 2's", [&] { Define(e, {{"CODIGO_REPRESENTANTE", 2}}); }, &E::DBEdit5Exit,
         "Essa Tabela de Preço não pertence a este Representante!", ui::mtError, nullptr, nullptr},
        {"agent 2's cancelled table", [&] { Define(e, {{"NUMERO_TABELA", 120}}); }, &E::DBEdit5Exit,
         "Essa Tabela de Preço não pertence a este Representante!", ui::mtError, nullptr, nullptr},
        {"a condition of client 111's situation", [&] { Define(e, {{"CODIGO_ENTIDADE_CLIENTE", 111}, {"CODIGO_CONDICAO_PAGAMENTO", 283}}); },
         &E::DBEdit6Exit, nullptr, ui::mtError, "DESCRICAO_CONDICAO_PAGAMENTO", "28/56/84 DIAS"},
        {"a condition not of client 1's situation", [&] { Define(e, {{"CODIGO_ENTIDADE_CLIENTE", 1}}); }, &E::DBEdit6Exit,
         "Esta Condição de Pagamento não é autorizada para este Cliente!", ui::mtError, nullptr, nullptr},
        {"the client's species", [&] {
           e.especie_pagamento_cliente = 1;
           Define(e, {{"CODIGO_ENTIDADE_CLIENTE", 111}, {"ID_ESPECIE_COBRANCA", 7}});
         },
         &E::DBEdit11Exit, nullptr, ui::mtError, "DESCRICAO_ESPECIE_COBRANCA", "CARTEIRA"},
        {"a species not the client's", [&] { Define(e, {{"ID_ESPECIE_COBRANCA", 2}}); }, &E::DBEdit11Exit,
         "Essa Espécie de Pagamento não é autorizada para este Cliente!", ui::mtError, nullptr, nullptr},
        {"a species not agent 1's",
         [&] {
           e.especie_pagamento_cliente = 0;
           Define(e, {{"CODIGO_REPRESENTANTE", 1}});
         },
         &E::DBEdit11Exit, "Essa Espécie de Pagamento não é desse Representante!", ui::mtError, nullptr, nullptr},
    };
    for (const auto& c : casos) {
      SCOPED_TRACE(c.caso);
      c.prepara();
      if (c.mensagem) ui.AnswerBox(ui::mrOk, QString::fromUtf8(c.mensagem));
      const bool aceito = ui::SafeCall([&] { (e.*c.saida)(&e); });
      EXPECT_EQ(aceito, c.mensagem == nullptr);
      if (c.mensagem) {
        ASSERT_FALSE(ui.boxes.empty());
        EXPECT_EQ(ui.boxes.back().Type, c.tipo);
        EXPECT_EQ(ui.boxes.back().PlainText(), QString::fromUtf8(c.mensagem));
      } else {
        EXPECT_EQ(e.MainTable->FieldByName(QString::fromLatin1(c.descricao)).AsString(), QString::fromUtf8(c.esperada));
      }
    }

    // The region exit of a user who does not see every order: a region not the user's loses its
    // name without a message.
    exec(QStringLiteral("UPDATE KOLVA_RH.FUNCIONARIO SET VISUALIZAR_PEDIDOS = 0 WHERE USERNAME = 'KOLVA'"));
    e.Q_VerificaPermissao->Close();
    e.Q_VerificaPermissao->Open();
    const size_t caixas = ui.boxes.size();
    Define(e, {{"SEQUENCIAL_REGIAO_VENDA", 2}, {"REGIAO_VENDA", QStringLiteral("SUL")}});
    e.DBEdit7Exit(e.DBEdit7);
    EXPECT_TRUE(e.MainTable->FieldByName(QStringLiteral("REGIAO_VENDA")).IsNull());
    Define(e, {{"SEQUENCIAL_REGIAO_VENDA", 1}});
    e.DBEdit7Exit(e.DBEdit7);
    EXPECT_EQ(e.MainTable->FieldByName(QStringLiteral("REGIAO_VENDA")).AsString(), QStringLiteral("SUDESTE"));
    EXPECT_EQ(ui.boxes.size(), caixas);

    // Client 4 (entity 1): no sections, so its own table fills the order and locks the field; its
    // cash-only situation allows one condition; it has no species of its own.
    Define(e, {{"CODIGO_REPRESENTANTE", 1}, {"CODIGO_ENTIDADE_CLIENTE", 1}, {"NUMERO_TABELA", rtl::Variant()},
               {"CODIGO_CONDICAO_PAGAMENTO", rtl::Variant()}, {"ID_ESPECIE_COBRANCA", rtl::Variant()}});
    e.DBEdit4Exit(e.DBEdit4);
    auto campo = [&](const char* nome) { return e.MainTable->FieldByName(QString::fromLatin1(nome)).AsString(); };
    EXPECT_EQ(campo("CODIGO_CLIENTE"), QStringLiteral("4"));
    EXPECT_EQ(campo("NUMERO_TABELA"), QStringLiteral("110"));
    EXPECT_EQ(campo("DESCRICAO_TABELA_PRECO"), QStringLiteral("TABELA REPRESENTANTES SUDESTE"));
    EXPECT_TRUE(e.DBEdit5->ReadOnly());
    EXPECT_FALSE(e.B_TabelaPreco->Enabled());
    EXPECT_EQ(campo("CODIGO_CONDICAO_PAGAMENTO"), QStringLiteral("1"));
    EXPECT_EQ(campo("DESCRICAO_CONDICAO_PAGAMENTO"), QStringLiteral("A VISTA"));
    EXPECT_EQ(e.especie_pagamento_cliente, 0);
    EXPECT_TRUE(e.MainTable->FieldByName(QStringLiteral("ID_ESPECIE_COBRANCA")).IsNull());
    // Client 1 (entity 111) has sections: the section panel shows, the table stays open to its
    // sections; of its three conditions none is chosen; its default species is.
    Define(e, {{"CODIGO_ENTIDADE_CLIENTE", 111}, {"NUMERO_TABELA", rtl::Variant()}, {"CODIGO_CONDICAO_PAGAMENTO", rtl::Variant()},
               {"ID_ESPECIE_COBRANCA", rtl::Variant()}});
    e.DBEdit4Exit(e.DBEdit4);
    EXPECT_EQ(campo("CODIGO_CLIENTE"), QStringLiteral("1"));
    EXPECT_FALSE(e.Panel_Secao->isHidden());
    EXPECT_TRUE(e.MainTable->FieldByName(QStringLiteral("NUMERO_TABELA")).IsNull());
    EXPECT_TRUE(e.MainTable->FieldByName(QStringLiteral("CODIGO_CONDICAO_PAGAMENTO")).IsNull());
    EXPECT_EQ(e.especie_pagamento_cliente, 1);
    EXPECT_EQ(campo("ID_ESPECIE_COBRANCA"), QStringLiteral("1"));
    EXPECT_EQ(campo("DESCRICAO_ESPECIE_COBRANCA"), QStringLiteral("BOLETO BRADESCO"));
    // The section exit takes the client's table for that section.
    Define(e, {{"ID_SECAO_COMERCIAL", 2}});
    e.DBEdit9Exit(e.DBEdit9);
    EXPECT_EQ(campo("DESCRICAO_SECAO_COMERCIAL"), QStringLiteral("FRIOS"));
    EXPECT_EQ(campo("NUMERO_TABELA"), QStringLiteral("100"));
    // A blocked client, and a client of another agent, are refused.
    const struct {
      int agente, entidade;
      const char* mensagem;
    } recusas[] = {{2, 112, "Não é possível realizar esta operação com um Cliente Bloqueado!"},
                   {2, 1, "Esse Cliente não é desse Representante!"}};
    for (const auto& r : recusas) {
      SCOPED_TRACE(r.mensagem);
      Define(e, {{"CODIGO_REPRESENTANTE", r.agente}, {"CODIGO_ENTIDADE_CLIENTE", r.entidade}});
      ui.AnswerBox(ui::mrOk, QString::fromUtf8(r.mensagem));
      EXPECT_FALSE(ui::SafeCall([&] { e.DBEdit4Exit(e.DBEdit4); }));
      EXPECT_EQ(campo("CODIGO_CLIENTE"), QStringLiteral("1"));
    }

    // Discounts: agent 1 grants only the promotional one; with the agent's and the client's special
    // rights and the agent's financial one, all three show; agent 2 grants none.
    Define(e, {{"CODIGO_REPRESENTANTE", 1}, {"CODIGO_CLIENTE", 1}, {"DESCONTO_DUPLICATA", 5}, {"DESCONTO_ESPECIAL", 5}});
    e.RegraDescontos();
    EXPECT_TRUE(e.TabDescontos->TabVisible());
    EXPECT_FALSE(e.DBSpinDescontoPromocional->isHidden());
    EXPECT_TRUE(e.DBSpinDescontoFinanceiro->isHidden());
    EXPECT_TRUE(e.DBSpinDescontoEspecial->isHidden());
    EXPECT_EQ(campo("DESCONTO_DUPLICATA"), QStringLiteral("0"));
    EXPECT_EQ(campo("DESCONTO_ESPECIAL"), QStringLiteral("0"));
    exec(QStringLiteral("UPDATE KOLVA_FIN.REPRESENTANTE SET DESCONTO_CONCEDIDO = 1, DESCONTO_ESPECIAL = 1 WHERE CODIGO_REPRESENTANTE = 1"));
    exec(QStringLiteral("UPDATE KOLVA_FIN.CLIENTE SET PERMITIR_DESCONTO_ESPECIAL = 1 WHERE CODIGO_CLIENTE = 1"));
    e.RegraDescontos();
    EXPECT_FALSE(e.DBSpinDescontoFinanceiro->isHidden());
    EXPECT_FALSE(e.DBSpinDescontoEspecial->isHidden());
    Define(e, {{"CODIGO_REPRESENTANTE", 2}});
    e.RegraDescontos();
    EXPECT_FALSE(e.TabDescontos->TabVisible());

    // "Data Entrega" enables the date; unchecked, the date is cleared and locked. (Agent 1 again, so
    // that the category field, left as the focus moves, holds one of the agent's.)
    Define(e, {{"CODIGO_REPRESENTANTE", 1}});
    e.CheckBox1->click();
    EXPECT_TRUE(e.AdrockDBDateTimeEdit1->Enabled());
    Define(e, {{"DATA_ENTREGA", rtl::Variant::fromDateTime(rtl::Date())}});
    e.CheckBox1->click();
    EXPECT_FALSE(e.AdrockDBDateTimeEdit1->Enabled());
    EXPECT_TRUE(e.MainTable->FieldByName(QStringLiteral("DATA_ENTREGA")).IsNull());
  });
}

// The header a user keys for client 1 and agent 1, so that the order can be posted.
void Cabecalho(E& e) {
  const std::pair<const char*, rtl::Variant> valores[] = {
      {"CODIGO_CLIENTE", 1}, {"CODIGO_ENTIDADE_CLIENTE", 111}, {"CODIGO_REPRESENTANTE", 1},
      {"CODIGO_ENTIDADE_REPRESENTANTE", 1}, {"SEQUENCIAL_SITUACAO_CLIENTE", 1}, {"SEQUENCIAL_CATEGORIA_PEDIDO", 1},
      {"NUMERO_TABELA", 110}, {"CODIGO_CONDICAO_PAGAMENTO", 28}, {"ID_ESPECIE_COBRANCA", 1}, {"SEQUENCIAL_REGIAO_VENDA", 1}};
  for (const auto& [campo, valor] : valores) e.MainTable->FieldByName(QString::fromLatin1(campo)).SetValue(valor);
}

// Enter in the species field adds the items. In the "Und" column of an item in editing, the letter keys of kilos and of units switch the unit,
// which the item's post stores as "P" or "U"; other keys and other columns keep it.
TEST_F(Entrada, UnitKeysOfTheItemGrid) {
  NaEntrada([&](E& e) {
    Cabecalho(e);
    // Enter in the species field adds the returned items.
    e.DBEdit11->setFocus();
    QTest::keyClick(e.DBEdit11, Qt::Key_Return);
    EXPECT_FALSE(e.b_adiciona->Enabled());
    db::TQuery& i = *e.Q_Item_Pedido;
    ASSERT_EQ(i.RecordCount(), 2);
    ASSERT_TRUE(i.Locate(QStringLiteral("SEQUENCIAL_PRODUTO"), {rtl::Variant(1)}));
    ASSERT_EQ(i.FieldByName(QStringLiteral("TIPO_UNIDADE_MEDIDA")).AsString(), QStringLiteral("UN"));
    auto unidade = [&] { return i.FieldByName(QStringLiteral("TIPO_UNIDADE_MEDIDA")).AsString(); };
    const int linha = i.RecNo() - 1;
    auto tecla = [&](int coluna, Qt::Key k) {
      e.DBGrid1->setFocus();
      e.DBGrid1->setCurrentIndex(e.DBGrid1->model()->index(linha, coluna));
      if (i.State() == db::TDataSetState::dsBrowse) i.Edit();
      QTest::keyClick(e.DBGrid1, k);
    };
    const int und = 4, total = 6;
    const struct {
      int coluna;
      Qt::Key tecla;
      const char* fica;
    } casos[] = {{und, Qt::Key_G, "KG"}, {und, Qt::Key_N, "UN"}, {und, Qt::Key_K, "KG"}, {und, Qt::Key_X, "KG"},
                 {und, Qt::Key_U, "UN"}, {und, Qt::Key_P, "KG"}, {total, Qt::Key_U, "KG"}};
    for (const auto& c : casos) {
      SCOPED_TRACE(testing::Message() << "column " << c.coluna << " key " << c.tecla);
      tecla(c.coluna, c.tecla);
      EXPECT_EQ(unidade(), QString::fromLatin1(c.fica));
    }
    // Kilos: the total is quantity x price (the quantity of 2 boxes that came back, now kilos: 2 x 60.00),
    // stored as "P".
    i.FieldByName(QStringLiteral("VALOR_UNITARIO")).SetAsFloat(60);
    i.Post();
    EXPECT_EQ(one(QStringLiteral("SELECT TIPO_UNIDADE_MEDIDA FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = %1 AND SEQUENCIAL_PRODUTO = 1")
                      .arg(e.MainTable->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).AsFloat(), 0, 'f', 0))
                  .toString(),
              QStringLiteral("P"));
    ASSERT_TRUE(i.Locate(QStringLiteral("SEQUENCIAL_PRODUTO"), {rtl::Variant(1)}));
    EXPECT_EQ(unidade(), QStringLiteral("KG"));
    EXPECT_DOUBLE_EQ(i.FieldByName(QStringLiteral("VALOR_TOTAL")).AsFloat(), 120.0);
  });
}

// Prices typed into the item grid as a clerk types them, every key queued at once: each row keeps
// what was typed in it when the user moves on by a click (the post's reopening of the items does not
// lose the row clicked), a refused price keeps the grid on the record being edited, and "Excluir"
// asks about that record.
TEST_F(Entrada, PricesTypedInTheGridStayInTheirRows) {
  NaEntrada([&](E& e) {
    Cabecalho(e);
    e.b_adiciona->Click();
    db::TQuery& i = *e.Q_Item_Pedido;
    ASSERT_EQ(i.RecordCount(), 2);
    const QString pedido = QString::number(e.MainTable->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).AsInteger());
    auto preco = [&](int produto) {
      return one(QStringLiteral("SELECT VALOR_UNITARIO FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = %1 AND SEQUENCIAL_PRODUTO = %2")
                     .arg(pedido)
                     .arg(produto))
          .toFloat();
    };
    const int unitario = 5;
    QApplication::setActiveWindow(&e);
    e.DBGrid1->setFocus();
    auto clica = [&](int linha) {
      const QRect r = e.DBGrid1->visualRect(e.DBGrid1->model()->index(linha, unitario));
      QTest::mouseClick(e.DBGrid1->viewport(), Qt::LeftButton, {}, r.center());
    };
    // The keys reach the window all at once and go where the focus is when each is handled.
    auto digita = [&](const QString& texto) {
      for (const QChar c : texto) {
        const int k = c == QLatin1Char('\t') ? Qt::Key_Tab : Qt::Key_0 + (c.unicode() - '0');
        const QString t = c == QLatin1Char('\t') ? QString() : QString(c);
        QCoreApplication::postEvent(e.windowHandle(), new QKeyEvent(QEvent::KeyPress, k, Qt::NoModifier, t));
        QCoreApplication::postEvent(e.windowHandle(), new QKeyEvent(QEvent::KeyRelease, k, Qt::NoModifier, t));
      }
      QCoreApplication::processEvents();
    };
    clica(0);
    digita(QStringLiteral("60\t"));
    clica(1);
    EXPECT_DOUBLE_EQ(preco(1), 60);
    EXPECT_EQ(e.DBGrid1->currentIndex().row(), 1);
    EXPECT_EQ(i.FieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).AsInteger(), 2);
    digita(QStringLiteral("45\t"));
    clica(0);
    EXPECT_DOUBLE_EQ(preco(2), 45);
    EXPECT_EQ(i.FieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).AsInteger(), 1);
    // Below the table's minimum: refused, and the grid shows the record still being edited.
    digita(QStringLiteral("40\t"));
    ui.AnswerBox(ui::mrOk, QStringLiteral("Valor unitário não pode ser menor que 49,90 !"));
    clica(1);
    EXPECT_DOUBLE_EQ(preco(1), 60);
    EXPECT_EQ(i.State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(i.FieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).AsInteger(), 1);
    EXPECT_DOUBLE_EQ(i.FieldByName(QStringLiteral("VALOR_UNITARIO")).AsFloat(), 40);
    EXPECT_EQ(e.DBGrid1->currentIndex().row(), 0);
    const QModelIndexList marcadas = e.DBGrid1->selectionModel()->selectedIndexes();
    ASSERT_EQ(marcadas.size(), 1);
    EXPECT_EQ(marcadas[0].row(), 0);
    ui.AnswerBox(ui::mrNo, QStringLiteral("Deseja excluir o item 1001 - "));
    e.SpeedButton4->Click();
    EXPECT_EQ(i.RecordCount(), 2);
    i.Cancel();
  });
}

// A price typed before the order has its price table says what to choose first: the commercial
// section, for a client whose sections give the table.
TEST_F(Entrada, APriceWithoutTableOrSectionSaysWhatToChooseFirst) {
  NaEntrada([&](E& e) {
    Define(e, {{"CODIGO_CLIENTE", 1}, {"CODIGO_ENTIDADE_CLIENTE", 111}, {"CODIGO_REPRESENTANTE", 1},
               {"CODIGO_ENTIDADE_REPRESENTANTE", 1}, {"SEQUENCIAL_SITUACAO_CLIENTE", 1}, {"SEQUENCIAL_CATEGORIA_PEDIDO", 1},
               {"CODIGO_CONDICAO_PAGAMENTO", 28}, {"ID_ESPECIE_COBRANCA", 1}, {"SEQUENCIAL_REGIAO_VENDA", 1}});
    e.DBEdit4Exit(e.DBEdit4);
    ASSERT_FALSE(e.B_TabelaPreco->Enabled());   // client 1's sections give the table
    e.b_adiciona->Click();
    db::TQuery& i = *e.Q_Item_Pedido;
    ASSERT_EQ(i.RecordCount(), 2);
    ASSERT_TRUE(i.Locate(QStringLiteral("SEQUENCIAL_PRODUTO"), {rtl::Variant(1)}));
    if (i.State() == db::TDataSetState::dsBrowse) i.Edit();
    i.FieldByName(QStringLiteral("VALOR_UNITARIO")).SetAsFloat(60);
    ui.AnswerBox(ui::mrOk, QStringLiteral("Escolha a seção comercial do pedido antes de informar os preços dos itens: a tabela de preço vem dela."));
    EXPECT_FALSE(ui::SafeCall([&] { i.Post(); }));
    EXPECT_EQ(i.State(), db::TDataSetState::dsEdit);
    i.Cancel();
  });
}

// "&Composição" replaces a kit by its components (no quantity, no price, the returned item's unit,
// shipped in boxes); New saves the order as it stands and starts another one.
TEST_F(Entrada, CompositionAndNewOrder) {
  NaEntrada([&](E& e) {
    Cabecalho(e);
    e.b_adiciona->Click();
    const QString pedido = QString::number(e.MainTable->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).AsInteger());
    // The order's second item becomes the kit 5 of products 1 and 2.
    exec(QStringLiteral("UPDATE KOLVA_VEN.ITEM_PEDIDO SET SEQUENCIAL_PRODUTO = 5 WHERE SEQUENCIAL_PEDIDO = %1 AND SEQUENCIAL_PRODUTO = 2").arg(pedido));
    e.AbreItens();
    ASSERT_TRUE(e.Q_Item_Pedido->Locate(QStringLiteral("SEQUENCIAL_PRODUTO"), {rtl::Variant(5)}));
    const QString unidade = janela->WorkItemPedido()->FieldByName(QStringLiteral("TIPO_UNIDADE_MEDIDA")).AsString();
    e.b_Composicao->Click();
    EXPECT_TRUE(e.b_adiciona->Enabled());
    EXPECT_EQ(e.Q_Item_Pedido->RecordCount(), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = %1 AND SEQUENCIAL_PRODUTO = 5").arg(pedido)), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = %1 AND SEQUENCIAL_PRODUTO IN (1, 2) "
                                   "AND QUANTIDADE = 0 AND VALOR_UNITARIO = 0 AND MODO_EMBARQUE = 'B' AND PERMITE_CARREGAR_PRODUCAO_DIA = 1 "
                                   "AND TIPO_UNIDADE_MEDIDA = '%2'")
                    .arg(pedido, unidade)),
              2);

    // New: the order is posted with its items, and a new one starts with no items and its own key.
    e.B_Novo->Click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = %1 AND CODIGO_CLIENTE = 1").arg(pedido)), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = %1").arg(pedido)), 3);
    EXPECT_EQ(e.MainTable->State(), db::TDataSetState::dsInsert);
    EXPECT_NE(QString::number(e.MainTable->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).AsInteger()), pedido);
    EXPECT_TRUE(e.Q_Item_Pedido->IsEmpty());
    EXPECT_TRUE(e.b_adiciona->Enabled());
  });
}

}  // namespace
