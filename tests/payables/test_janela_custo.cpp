// The cost window of a title payable, opened by the editor on its cost lines: the account rule of a
// commitment, the lookups' exits and their messages, the history panel, and the save of a merchandise
// return without a transaction of its own.
#include <QApplication>
#include <functional>
#include <memory>

#include "tests/common/erp_test_db.h"
#include "core/u_kolva.h"
#include "erpdb/erpdb.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "payables/u_titulo_pagar_detalhe_custo.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/testkit.h"
#include "tests/payables/no_editor.h"

namespace {

class JanelaCusto : public ErpWindowTest {
 public:
  void SetUp() override {
    ErpWindowTest::SetUp();
    InstalaJanelaCusto();
    exec(QStringLiteral("UPDATE KOLVA_FIN.ESPECIE_TITULO SET OBRIGATORIO_RATEIO_CUSTO_PAGAR = 0"));
    // Title 2960: an open title of 1,000.00 of supplier 6 in company 1.
    exec(QStringLiteral(
        "INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_FORNECEDOR, "
        "SEQUENCIAL_ESPECIE_TITULO, NUMERO_TITULO, NUMERO_TITULO_BANCO, ORIGEM, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, "
        "DATA_VENCIMENTO, VALOR, VALOR_PAGO, SITUACAO_APROVACAO, USUARIO_CRIACAO, CODIGO_USUARIO, DATA_CRIACAO, VALOR_CARTEIRA) "
        "VALUES (2960, 1, 1, 6, 1, 'CUS-60', '.', 'D', 1, TRUNC(SYSDATE), TRUNC(SYSDATE) + 30, TRUNC(SYSDATE) + 30, 1000, 0, 'N', "
        "'KOLVA', 100, SYSDATE, 1000)"));
  }
  void TearDown() override {
    delete F_Titulo_Pagar;
    F_Titulo_Pagar = nullptr;
    ErpWindowTest::TearDown();
  }
  static void exec(const QString& sql) {
    db::TQuery q;
    q.SQL.SetText(sql);
    q.ExecSQL();
  }
  static rtl::Variant one(const QString& sql) {
    db::TQuery q;
    q.SQL.SetText(sql);
    q.Open();
    return q.IsEmpty() ? rtl::Variant() : q.Fields(0).Value();
  }
  // Opens the editor on the title and runs fn inside it.
  void NoEditor(const std::function<void()>& fn) { NoEditorDoTitulo(ui, 2960, fn); }
  static TF_Titulo_Pagar_Detalhe_Custo& J() {
    auto* j = ui::FindComponentAs<TF_Titulo_Pagar_Detalhe_Custo>(F_Titulo_Pagar_Detalhe, QStringLiteral("F_Titulo_Pagar_Detalhe_Custo"));
    EXPECT_NE(j, nullptr);
    return *j;
  }
  static db::TQuery& C() { return *F_Titulo_Pagar_Detalhe->Q_Custo_Titulo_Pagar; }
  // Adds a line through the editor's button; the script runs the cost window.
  void Adiciona(std::function<void(TF_Titulo_Pagar_Detalhe_Custo&)> script) {
    ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe_Custo"),
               [script](ui::TForm& f) { script(dynamic_cast<TF_Titulo_Pagar_Detalhe_Custo&>(f)); });
    F_Titulo_Pagar_Detalhe->b_adiciona->Click();
  }
};

// Under the unified chart the commitment is the account number: accounts of company 1 numbered "1",
// "2" and "4" stand for commitments 1, 2 and 4.
TEST_F(JanelaCusto, AccountRuleOfTheCommitment) {
  exec(QStringLiteral("INSERT INTO KOLVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO, ATIVA, POSSUI_CENTRO_CUSTO) "
                      "VALUES (1961, 1, '1', 'UM OBJETO', 1, 1)"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO, ATIVA, POSSUI_CENTRO_CUSTO) "
                      "VALUES (1962, 1, '2', 'SEM CENTRO', 1, 0)"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO, ATIVA, POSSUI_CENTRO_CUSTO) "
                      "VALUES (1963, 1, '4', 'DOIS OBJETOS', 1, 1)"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO (CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (1961, 2)"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO (CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (1963, 1)"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO (CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (1963, 3)"));
  const QString objeto2 = one(QStringLiteral("SELECT DESCRICAO FROM KOLVA_GER.OBJETO_CUSTO WHERE CODIGO_OBJETO_CUSTO = 2")).toString();
  NoEditor([&] {
    C().Insert();
    TF_Titulo_Pagar_Detalhe_Custo& j = J();
    const struct {
      int empenho;
      const char* origem;
      rtl::Variant objeto;
      bool objetoLivre;
      int objetos;
    } casos[] = {
        {1, "M", rtl::Variant(2.0), false, 1},   // exactly one cost object: filled and locked
        {2, "M", rtl::Variant(), false, 0},      // no cost centre: cleared and locked
        {4, "M", rtl::Variant(), true, 2},       // several: the user chooses
        {4, "A", rtl::Variant(), false, 2},      // a line of origin "A" keeps it locked
        {99, "M", rtl::Variant(), false, 0},     // no account: cleared and locked
    };
    for (const auto& c : casos) {
      SCOPED_TRACE(c.empenho);
      C().FieldByName(QStringLiteral("ORIGEM")).SetAsString(QString::fromLatin1(c.origem));
      C().FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).Clear();
      j.b_objeto->SetEnabled(false);
      j.DBEdit2->SetReadOnly(true);
      j.verifica_conta_contabil(rtl::Variant(c.empenho));
      EXPECT_EQ(C().FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).Value().toString(), c.objeto.toString());
      EXPECT_EQ(j.b_objeto->Enabled(), c.objetoLivre);
      EXPECT_EQ(j.DBEdit2->ReadOnly(), !c.objetoLivre);
      EXPECT_EQ(j.possui_objeto_custo(), c.objetos);
    }
    j.verifica_conta_contabil(rtl::Variant(1));
    EXPECT_EQ(C().FieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO")).AsString(), objeto2);
    EXPECT_EQ(j.codigo_conta_contabil().toInt(), 1961);
    C().Cancel();
  });
}

TEST_F(JanelaCusto, LookupExitsWarnAndTheSaveWantsACommitment) {
  exec(QStringLiteral("INSERT INTO KOLVA_FIS.PARAMETRO_CONTABIL (NOME, VALOR_N) VALUES ('p$_visualiza_historico_titulo_pagar', 1)"));
  NoEditor([&] {
    // Nothing distributed yet: the sums read 0,00, not a blank.
    EXPECT_EQ(F_Titulo_Pagar_Detalhe->lbDistribuido->Caption(), QStringLiteral("0,00"));
    Adiciona([&](TF_Titulo_Pagar_Detalhe_Custo& j) {
      EXPECT_EQ(j.lbDistribuido->Caption(), QStringLiteral("0,00"));
      EXPECT_EQ(j.Caption(), QStringLiteral("Distribuição Financeira"));
      EXPECT_TRUE(j.B_Novo->Enabled());
      EXPECT_TRUE(j.Panelhistorico->Visible());
      EXPECT_EQ(j.Label_Empenho->Caption(), QStringLiteral("Empenho"));
      // No commitment: the save refuses.
      ui.AnswerBox(ui::mrOk, QStringLiteral("Cadastre um empenho válido!"));
      EXPECT_THROW(j.B_GravaClick(j.B_Grava), rtl::EAbort);
      // A commitment the user may not use, then one he may.
      C().FieldByName(QStringLiteral("CODIGO_EMPENHO")).SetAsInteger(99);
      ui.AnswerBox(ui::mrOk, QStringLiteral("Este empenho pode não estar cadastrado ou então não permitido para o usuário"));
      EXPECT_THROW(j.DBEdit3Exit(j.DBEdit3), rtl::EAbort);
      C().FieldByName(QStringLiteral("CODIGO_EMPENHO")).SetAsInteger(1);
      j.DBEdit3Exit(j.DBEdit3);
      EXPECT_EQ(C().FieldByName(QStringLiteral("DESCRICAO_EMPENHO")).AsString(), QStringLiteral("(1) MATERIAL DE ESCRITÓRIO"));
      // A cost object that does not belong to the commitment, then one that does.
      C().FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).SetAsInteger(6);
      ui.AnswerBox(ui::mrOk, QStringLiteral("não pertencer a este empenho! Verifique no cadastro de empenho!"));
      EXPECT_THROW(j.DBEdit2Exit(j.DBEdit2), rtl::EAbort);
      C().FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).SetAsInteger(1);
      j.DBEdit2Exit(j.DBEdit2);
      EXPECT_FALSE(C().FieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO")).IsNull());
      EXPECT_TRUE(j.L_Conta_Contabil->Caption().startsWith(QStringLiteral("3.1.01 - "))) << j.L_Conta_Contabil->Caption().toStdString();
      // A typed history code fills its description only.
      C().FieldByName(QStringLiteral("CODIGO_HISTORICO")).SetAsInteger(20);
      j.DBEdit4Exit(j.DBEdit4);
      EXPECT_FALSE(C().FieldByName(QStringLiteral("DESCRICAO_HISTORICO")).IsNull());
      EXPECT_TRUE(C().FieldByName(QStringLiteral("ID_HISTORICO")).IsNull());
      C().FieldByName(QStringLiteral("VALOR")).SetAsFloat(1000);
      j.B_Grava->Click();
    });
    EXPECT_EQ(C().RecordCount(), 1);
    EXPECT_EQ(F_Titulo_Pagar_Detalhe->lbDistribuido->Caption(), QStringLiteral("1.000,00"));
  });
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2960 "
                               "AND CODIGO_EMPENHO = 1 AND CODIGO_OBJETO_CUSTO = 1 AND VALOR = 1000")).toInt(),
            1);
}

TEST_F(JanelaCusto, HistoryPanelOnlyWithTheParameterOne) {
  for (const char* valor : {"", "2", "1"}) {
    exec(QStringLiteral("DELETE FROM KOLVA_FIS.PARAMETRO_CONTABIL WHERE NOME = 'p$_visualiza_historico_titulo_pagar'"));
    if (*valor)
      exec(QStringLiteral("INSERT INTO KOLVA_FIS.PARAMETRO_CONTABIL (NOME, VALOR_N) VALUES ('p$_visualiza_historico_titulo_pagar', %1)")
               .arg(QString::fromLatin1(valor)));
    NoEditor([&] {
      Adiciona([&](TF_Titulo_Pagar_Detalhe_Custo& j) {
        EXPECT_EQ(j.Panelhistorico->Visible(), QString::fromLatin1(valor) == QStringLiteral("1")) << valor;
        C().Cancel();
        j.Close();
      });
    });
  }
}

// In a merchandise return the editor inserts the line and shows the window; its save posts and
// applies the line inside the return's transaction and commits nothing.
TEST_F(JanelaCusto, ReturnModeSavesInsideTheReturnsTransaction) {
  F_Titulo_Pagar = ui::Create<TF_Titulo_Pagar>(&ui::Application());
  F_Titulo_Pagar->utiliza_devolucao = 1;
  database->StartTransaction();
  NoEditor([&] {
    Adiciona([&](TF_Titulo_Pagar_Detalhe_Custo& j) {
      EXPECT_FALSE(j.B_Novo->Enabled());
      EXPECT_TRUE(j.B_Grava->Enabled());
      C().FieldByName(QStringLiteral("CODIGO_EMPENHO")).SetAsInteger(1);
      C().FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).SetAsInteger(1);
      C().FieldByName(QStringLiteral("CODIGO_HISTORICO")).SetAsInteger(20);
      j.B_Grava->Click();
    });
    EXPECT_TRUE(database->InTransaction());
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2960")).toInt(), 1);
    // Changing it and closing asks Yes or No only; No keeps the stored line as it was.
    ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe_Custo"), [&](ui::TForm& f) {
      C().FieldByName(QStringLiteral("VALOR")).SetAsFloat(10);
      ui.AnswerBox(ui::mrNo, QStringLiteral("Dados alterados. Deseja gravar o registro?"));
      f.Close();
    });
    F_Titulo_Pagar_Detalhe->b_modifica->Click();
    EXPECT_EQ(C().State(), db::TDataSetState::dsBrowse);
    EXPECT_DOUBLE_EQ(C().FieldByName(QStringLiteral("VALOR")).AsFloat(), 1000.0);
    // A new line refused at the close goes: nothing of it is stored by a later save.
    Adiciona([&](TF_Titulo_Pagar_Detalhe_Custo& j) {
      C().FieldByName(QStringLiteral("CODIGO_EMPENHO")).SetAsInteger(1);
      C().FieldByName(QStringLiteral("VALOR")).SetAsFloat(5);
      ui.AnswerBox(ui::mrNo, QStringLiteral("Dados alterados. Deseja gravar o registro?"));
      j.Close();
    });
    EXPECT_EQ(C().State(), db::TDataSetState::dsBrowse);
    EXPECT_FALSE(C().UpdatesPending());
  });
  EXPECT_TRUE(database->InTransaction());
  EXPECT_DOUBLE_EQ(one(QStringLiteral("SELECT VALOR FROM KOLVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2960")).toFloat(), 1000.0);
  database->Rollback();
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2960")).toInt(), 0);
}

}  // namespace
