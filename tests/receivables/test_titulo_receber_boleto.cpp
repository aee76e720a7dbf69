// The title window's slip tab: the checks that gate viewing and issuing a slip and the
// complementary and substitute slips, offscreen on the embedded ERP database. The slip windows of the
// bank collection are replaced by a recorder of what the tab hands them.
#include <QString>
#include <cmath>
#include <memory>
#include <vector>

#include "core/u_kolva.h"
#include "erpdb/erpdb.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "platform/ui/testkit.h"
#include "receivables/u_servicos_receber.h"
#include "receivables/u_titulo_receber_novo.h"
#include "receivables/u_titulo_receber_novo_detalhe.h"

namespace {

struct Gravador : TServicosCobranca {
  std::vector<QString>* chamadas;
  explicit Gravador(std::vector<QString>* c) : chamadas(c) {}
  bool ImprimeBoletoGerado(ui::TComponent*, double, double chave, bool visualizar, bool) override {
    chamadas->push_back(QStringLiteral("ver %1 %2").arg(chave).arg(visualizar));
    return true;
  }
  bool AbreBoletoComplementar(ui::TComponent*, const QString& origem) override {
    chamadas->push_back(QStringLiteral("complementar ") + origem);
    return true;
  }
};

class BoletoTitulo : public ui::testkit::UiTest {
 public:
  void SetUp() override {
    handle = erpdb::Open();
    database = std::make_unique<db::TDatabase>();
    database->SetDatabaseName(QStringLiteral("Data_Base"));
    database->SetHandle(handle);
    erpdb::SetCompany(handle, rtl::Variant(1));
    erpdb::SetUser(handle, QStringLiteral("KOLVA"), 100);
    InstalaServicosCobranca(std::make_unique<Gravador>(&chamadas));
    // A Bradesco slip title of company 1 with one slip and an invoice not yet authorised.
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, CODIGO_EMPRESA, "
                        "CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, CODIGO_EMPENHO, SEQUENCIAL_ESPECIE_TITULO, CODIGO_INDICE, DATA_EMISSAO, "
                        "DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, VALOR_RECEBIDO, ORIGEM, MANUAL, ID_ESPECIE_COBRANCA, "
                        "CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE) VALUES (5001, 'T5001', 1, 1, 1, 6, 1, 1, TRUNC(SYSDATE) - 30, "
                        "TRUNC(SYSDATE) + 10, TRUNC(SYSDATE) + 10, 100, 0, 'D', 1, 1, 237, 1)"));
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, NOME_ARQUIVO, "
                        "USUARIO_CRIACAO, DATA_CRIACAO, ORIGEM, VALOR_BOLETO) VALUES (901, 5001, 'B.PDF', 'KOLVA', SYSDATE - 1, 'M', 100)"));
    exec(QStringLiteral("INSERT INTO KOLVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, NUMERO_DOCUMENTO, SITUACAO) VALUES (901, 777, 'P')"));
    exec(QStringLiteral("INSERT INTO KOLVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, NOTA_SAIDA) "
                        "VALUES (901, 1, 901, 777)"));
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.RELACIONAMENTO_TITULO_RECEBER (ID_RELACIONAMENTO_TITULO_RECEB, SEQUENCIAL_TITULO_RECEBER, "
                        "SEQUENCIAL_NOTA_SAIDA) VALUES (901, 5001, 901)"));
  }
  void TearDown() override {
    InstalaServicosCobranca(nullptr);
    delete F_Titulo_Receber_Novo;
    database.reset();
    erpdb::Close(handle);
  }
  static void exec(const QString& sql) {
    db::TQuery q;
    q.SQL.SetText(sql);
    q.ExecSQL();
  }
  void NoTitulo(const std::function<void(TF_Titulo_Receber_Novo_Detalhe&)>& fn) {
    CriaListaTituloReceber(nullptr);
    F_Titulo_Receber_Novo->AbreTitulo(0, 5001);
    ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm&) {
      auto& w = *F_Titulo_Receber_Novo_Detalhe;
      w.PageControl1->SetActivePage(w.TabBoleto);
      fn(w);
      F_Titulo_Receber_Novo->Q_Titulo_Receber->Cancel();
      F_Titulo_Receber_Novo->Q_Titulo_Receber->CancelUpdates();
      w.Close();
    });
    F_Titulo_Receber_Novo->B_Altera->Click();
  }
  static bool Clica(ui::TSpeedButton* b) { return ui::SafeCall([b] { b->Click(); }); }

  sqlite3* handle = nullptr;
  std::unique_ptr<db::TDatabase> database;
  std::vector<QString> chamadas;
};

// An invoice not authorised stops viewing, a new slip, a complementary and a substitute slip alike.
TEST_F(BoletoTitulo, AnInvoiceNotAuthorisedStopsEverySlipOperation) {
  NoTitulo([&](TF_Titulo_Receber_Novo_Detalhe& w) {
    EXPECT_EQ(w.qryTituloReceberBoleto->RecordCount(), 1);
    for (ui::TSpeedButton* b : {w.btnVisualizaBoleto, w.btnNovoBoleto, w.btnComplementar, w.btnSubstituirBoleto}) {
      ASSERT_TRUE(b->Enabled()) << b->objectName().toStdString();
      ui.AnswerBox(ui::mrOk, QStringLiteral("Só é possível visualizar o boleto se a Nota Fiscal 777 estiver Autorizada! Por favor, verifique!"));
      EXPECT_FALSE(Clica(b)) << b->objectName().toStdString();
    }
  });
  EXPECT_TRUE(chamadas.empty());
}

// With the invoice authorised: the stored slip is viewed; a title without settlement history may get a
// substitute slip only with the withdraw-from-bank instruction, never a complementary one; a title
// born of a substitute slip gets neither.
TEST_F(BoletoTitulo, SubstituteAndComplementarySlipsFollowHistoryAndWithdrawal) {
  exec(QStringLiteral("UPDATE KOLVA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 901"));
  NoTitulo([&](TF_Titulo_Receber_Novo_Detalhe& w) {
    EXPECT_TRUE(Clica(w.btnVisualizaBoleto));
    ui.AnswerBox(ui::mrOk, QStringLiteral("não possui histórico de recebimento! Por favor utilize a opção Substituir!"));
    EXPECT_TRUE(Clica(w.btnComplementar));
    ui.AnswerBox(ui::mrOk, QStringLiteral("de retirada do banco. Por favor verifique!"));
    EXPECT_TRUE(Clica(w.btnSubstituirBoleto));
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_TITULO_RECEBER, "
                        "CODIGO_INSTRUCAO_COBRANCA, DATA, DATA_CRIACAO) VALUES (901, 5001, 4, SYSDATE, SYSDATE)"));
    EXPECT_TRUE(Clica(w.btnSubstituirBoleto));
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.CONVERSAO_TITULO_RECEBER (SEQUENCIAL_CONVERSAO) VALUES (901)"));
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.ITEM_CONVERSAO_RECEBER (SEQUENCIAL_ITEM_CONVERSAO, SEQUENCIAL_CONVERSAO, "
                        "SEQUENCIAL_TITULO_DESTINO, ORIGEM) VALUES (901, 901, 5001, 'B')"));
    ui.AnswerBox(ui::mrOk, QStringLiteral("Não é permitido gerar um Boleto Substituto de um Título que foi originado"));
    EXPECT_FALSE(Clica(w.btnSubstituirBoleto));
    ui.AnswerBox(ui::mrOk, QStringLiteral("Não é permitido gerar um Boleto Complementar de um Título que foi originado"));
    EXPECT_FALSE(Clica(w.btnComplementar));
  });
  EXPECT_EQ(chamadas, (std::vector<QString>{QStringLiteral("ver 5001 1"), QStringLiteral("complementar S")}));
}

// No slip yet: viewing offers to issue one (No: nothing happens); the complementary slip is refused.
TEST_F(BoletoTitulo, WithoutASlipViewingOffersOneAndTheComplementIsRefused) {
  exec(QStringLiteral("DELETE FROM KOLVA_FIN.TITULO_RECEBER_BOLETO WHERE ID_TITULO_RECEBER_BOLETO = 901"));
  NoTitulo([&](TF_Titulo_Receber_Novo_Detalhe& w) {
    ui.AnswerBox(ui::mrNo, QStringLiteral("ATENÇÃO: Não existe Boleto Gerado. Deseja gerar?"));
    EXPECT_TRUE(Clica(w.btnVisualizaBoleto));
    ui.AnswerBox(ui::mrOk, QStringLiteral("Não é permitido gerar um complemento se não foi gerado boleto!"));
    EXPECT_TRUE(Clica(w.btnComplementar));
  });
  EXPECT_TRUE(chamadas.empty());
}

}  // namespace
