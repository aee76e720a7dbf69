// The title window's row tabs (instructions, follow-up comments, observation rows), driven offscreen
// on the embedded ERP database.
#include <QString>
#include <cmath>
#include <memory>

#include "tests/common/erp_test_db.h"
#include "core/u_kolva.h"
#include "erpdb/erpdb.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "platform/ui/testkit.h"
#include "receivables/u_acompanhamento_titulo_receber.h"
#include "receivables/u_instrucao_titulo_detalhe.h"
#include "receivables/u_servicos_receber.h"
#include "receivables/u_titulo_receber_novo.h"
#include "receivables/u_titulo_receber_novo_detalhe.h"
#include "tests/common/recusa_linha.h"

namespace {

class LinhasTitulo : public ErpWindowTest {
 public:
  void SetUp() override {
    ErpWindowTest::SetUp();
    setUser(QStringLiteral("KOLVA"), 100);
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, CODIGO_EMPRESA, "
                        "CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, CODIGO_EMPENHO, SEQUENCIAL_ESPECIE_TITULO, CODIGO_INDICE, DATA_EMISSAO, "
                        "DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, VALOR_RECEBIDO, ORIGEM, MANUAL) "
                        "VALUES (5001, 'T5001', 1, 1, 1, 6, 1, 1, TRUNC(SYSDATE) - 30, TRUNC(SYSDATE) + 10, TRUNC(SYSDATE) + 10, "
                        "100, 0, 'D', 1)"));
  }
  void TearDown() override {
    ServicosDevolucao().titulo_devolucao = 0;
    delete F_Titulo_Receber_Novo;
    ErpWindowTest::TearDown();
  }
  // An instruction of title 5001 created `dias` days ago.
  static void instrucao(int chave, int codigo, int dias, const char* extra = "NULL") {
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_TITULO_RECEBER, "
                        "CODIGO_INSTRUCAO_COBRANCA, DATA, DATA_CRIACAO, USUARIO, USUARIO_CRIACAO, COMPLEMENTO, OBSERVACAO, "
                        "SEQUENCIAL_REMESSA) VALUES (%1, 5001, %2, SYSDATE - %3, SYSDATE - %3, 100, 'KOLVA', '10', 'antes', %4)")
             .arg(chave)
             .arg(codigo)
             .arg(dias)
             .arg(QString::fromLatin1(extra)));
  }
  // Opens title 5001 in the title window and runs fn while it is shown.
  void NoTitulo(const std::function<void(TF_Titulo_Receber_Novo_Detalhe&)>& fn) {
    CriaListaTituloReceber(nullptr);
    F_Titulo_Receber_Novo->AbreTitulo(0, 5001);
    ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm&) {
      fn(*F_Titulo_Receber_Novo_Detalhe);
      F_Titulo_Receber_Novo->Q_Titulo_Receber->Cancel();
      F_Titulo_Receber_Novo->Q_Titulo_Receber->CancelUpdates();
      F_Titulo_Receber_Novo_Detalhe->Close();
    });
    F_Titulo_Receber_Novo->B_Altera->Click();
  }
  static bool Clica(ui::TSpeedButton* b) { return ui::SafeCall([b] { b->Click(); }); }
  static long long instrucoes() {
    return one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 5001")).toInt();
  }

};

// Deletion: the employee's right is checked before the question; instructions that update the title go
// newest first; one carried by a remittance cannot be deleted at all.
TEST_F(LinhasTitulo, InstructionsAreDeletedNewestFirstAndOnlyWithTheRight) {
  instrucao(201, 2, 3);        // older, updates the title
  instrucao(202, 6, 1);        // newer, updates the title
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.REMESSA (SEQUENCIAL_REMESSA, NUMERO_REMESSA) VALUES (900, 77)"));
  instrucao(203, 1, 0, "900"); // went out in remittance 77
  NoTitulo([&](TF_Titulo_Receber_Novo_Detalhe& w) {
    db::TQuery& q = *w.Q_Instrucao;
    ASSERT_EQ(q.RecordCount(), 3);
    // Ordered by creation: 201, 202, 203.
    q.Last();
    EXPECT_EQ(q.FieldByName(QStringLiteral("NUMERO_REMESSA")).AsInteger(), 77);
    EXPECT_FALSE(w.b_del_instrucao->Enabled());
    EXPECT_FALSE(w.Exclui2->Enabled());
    q.First();
    EXPECT_TRUE(w.b_del_instrucao->Enabled());
    // Without the right: the refusal and no question.
    setUser(QStringLiteral("MARIA"), 2);
    ui.AnswerBox(ui::mrOk, QStringLiteral("Usuário não possui permissão para excluir a Instrução !"));
    EXPECT_FALSE(Clica(w.b_del_instrucao));
    setUser(QStringLiteral("KOLVA"), 100);
    // The older title-updating one: refused after the question, nothing deleted.
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
    ui.AnswerBox(ui::mrOk, QStringLiteral("Exclusão Não Permitida!"));
    EXPECT_FALSE(Clica(w.b_del_instrucao));
    EXPECT_EQ(instrucoes(), 3);
    EXPECT_EQ(q.RecordCount(), 3);
    // The newer one goes.
    q.First();
    q.Next();
    ASSERT_EQ(q.FieldByName(QStringLiteral("SEQUENCIAL_INSTRUCAO_RECEBER")).AsInteger(), 202);
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
    EXPECT_TRUE(Clica(w.b_del_instrucao));
    EXPECT_EQ(instrucoes(), 2);
    EXPECT_TRUE(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.INSTRUCAO_TITULO WHERE SEQUENCIAL_INSTRUCAO_RECEBER = 202")).toInt() == 0);
    // The refresh of the list row left its mark in the instruction's transaction.
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA.CLAUSULA_IN WHERE CHAVE = 43")).toInt(), 1);
  });
  EXPECT_FALSE(database->InTransaction());
}

// Modify stores only the observation; with payment approval on, an approved instruction of a kind
// that needs approval cannot be modified.
TEST_F(LinhasTitulo, ModifyingAnInstructionWritesOnlyItsObservation) {
  instrucao(201, 1, 2);
  instrucao(202, 2, 1);
  exec(QStringLiteral("UPDATE KOLVA_FIN.INSTRUCAO_TITULO SET SITUACAO_APROVACAO = 'A' WHERE SEQUENCIAL_INSTRUCAO_RECEBER = 202"));
  exec(QStringLiteral("UPDATE KOLVA.CONFIG_KOLVA SET APROVACAO_PAGAMENTO = 1"));
  NoTitulo([&](TF_Titulo_Receber_Novo_Detalhe& w) {
    db::TQuery& q = *w.Q_Instrucao;
    q.Last();
    EXPECT_FALSE(w.b_mod_Instrucao->Enabled());
    q.First();
    ASSERT_TRUE(w.b_mod_Instrucao->Enabled());
    ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe_Instrucao"), [&](ui::TForm& f) {
      EXPECT_FALSE(F_Titulo_Receber_Novo_Detalhe_Instrucao->DBEdit1->Enabled());
      q.FieldByName(QStringLiteral("OBSERVACAO")).SetAsString(QStringLiteral("protestar em cartório"));
      q.FieldByName(QStringLiteral("COMPLEMENTO")).SetAsString(QStringLiteral("99"));
      q.FieldByName(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA")).SetAsInteger(8);
      static_cast<TF_Titulo_Receber_Novo_Detalhe_Instrucao&>(f).B_Grava->Click();
    });
    EXPECT_TRUE(Clica(w.b_mod_Instrucao));
  });
  db::TQuery r;
  r.SQL.SetText(QStringLiteral("SELECT OBSERVACAO, COMPLEMENTO, CODIGO_INSTRUCAO_COBRANCA FROM KOLVA_FIN.INSTRUCAO_TITULO "
                               "WHERE SEQUENCIAL_INSTRUCAO_RECEBER = 201"));
  r.Open();
  EXPECT_EQ(r.Fields(0).AsString(), QStringLiteral("protestar em cartório"));
  EXPECT_EQ(r.Fields(1).AsString(), QStringLiteral("10"));
  EXPECT_EQ(r.Fields(2).AsInteger(), 1);
}

// The list row is read afresh from the server without the title being written.
TEST_F(LinhasTitulo, RowRefreshTakesTheServerValuesWithoutWritingTheTitle) {
  NoTitulo([&](TF_Titulo_Receber_Novo_Detalhe& w) {
    db::TQuery& l = *F_Titulo_Receber_Novo->Q_Titulo_Receber;
    exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_RECEBER SET DATA_VENCIMENTO = TRUNC(SYSDATE) + 40, VALOR = 80 "
                        "WHERE SEQUENCIAL_TITULO_RECEBER = 5001"));
    const QString modifica = F_Titulo_Receber_Novo->Upd_Titulo_Receber->ModifySQL.Text();
    database->StartTransaction();
    w.AtualizaLinhaTituloReceber();
    database->Commit();
    EXPECT_EQ(l.FieldByName(QStringLiteral("VALOR")).AsFloat(), 80.0);
    EXPECT_DOUBLE_EQ(l.FieldByName(QStringLiteral("DATA_VENCIMENTO")).AsDateTime(), std::floor(DataHoraServidor()) + 40);
    EXPECT_EQ(l.State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(F_Titulo_Receber_Novo->Upd_Titulo_Receber->ModifySQL.Text(), modifica);
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA.CLAUSULA_IN WHERE CHAVE = 43")).toInt(), 1);
  });
}

// A refresh that fails inside the instruction's transaction leaves no change of the list row behind:
// the values it read are rolled back with the instruction, and the title's next save does not write them.
TEST_F(LinhasTitulo, AFailedRowRefreshLeavesNoPendingChangeOfTheTitle) {
#ifdef KOLVA_TEST_ON_POSTGRESQL
  // on a server the key list is a view of each session's rows: they are kept in KOLVA.CLAUSULA_IN_SESSOES
  const QString chaves = QStringLiteral("KOLVA.CLAUSULA_IN_SESSOES");
#else
  const QString chaves = QStringLiteral("KOLVA.CLAUSULA_IN");
#endif
  ASSERT_TRUE(erptest::PlantaRecusa(*database, QStringLiteral("recusa_43"), chaves,
                                    QStringLiteral("INSERT"), QStringLiteral("NEW.CHAVE = 43"), QStringLiteral("recusado")));
  NoTitulo([&](TF_Titulo_Receber_Novo_Detalhe& w) {
    db::TQuery& l = *F_Titulo_Receber_Novo->Q_Titulo_Receber;
    const QString modifica = F_Titulo_Receber_Novo->Upd_Titulo_Receber->ModifySQL.Text();
    database->StartTransaction();
    exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_RECEBER SET VALOR = 80 WHERE SEQUENCIAL_TITULO_RECEBER = 5001"));
    EXPECT_THROW(w.AtualizaLinhaTituloReceber(), std::exception);
    database->Rollback();
    EXPECT_EQ(F_Titulo_Receber_Novo->Upd_Titulo_Receber->ModifySQL.Text(), modifica);
    EXPECT_FALSE(l.UpdatesPending());
    EXPECT_EQ(l.FieldByName(QStringLiteral("VALOR")).AsFloat(), 100.0);
    EXPECT_EQ(one(QStringLiteral("SELECT VALOR FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 5001")).toFloat(), 100.0);
  });
}

// A comment longer than the 200 characters the grid shows survives an edit; only its author may
// edit it; deletion follows the sales parameters.
TEST_F(LinhasTitulo, CommentsKeepTheirWholeTextAndFollowTheirRights) {
  const QString longo = QString(150, QLatin1Char('a')) + QString(150, QLatin1Char('b'));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.COMENTARIO_TITULO_RECEBER (ID_COMENTARIO_TITULO_RECEBER, SEQUENCIAL_TITULO_RECEBER, "
                      "DATA_OCORRENCIA, COMENTARIO, USUARIO) VALUES (901, 5001, SYSDATE - 2, '%1', 'KOLVA')").arg(longo));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.COMENTARIO_TITULO_RECEBER (ID_COMENTARIO_TITULO_RECEBER, SEQUENCIAL_TITULO_RECEBER, "
                      "DATA_OCORRENCIA, COMENTARIO, USUARIO) VALUES (902, 5001, SYSDATE - 1, 'de outra pessoa', 'MARIA')"));
  NoTitulo([&](TF_Titulo_Receber_Novo_Detalhe& w) {
    w.PageControl1->SetActivePage(w.TabSheet6);
    db::TQuery& c = *w.Q_Comentario;
    ASSERT_EQ(c.RecordCount(), 2);
    // Newest first: MARIA's.
    EXPECT_EQ(c.FieldByName(QStringLiteral("USUARIO")).AsString(), QStringLiteral("MARIA"));
    ui.AnswerBox(ui::mrOk, QStringLiteral("Apenas o usuário de criação poderá altera-lo!"));
    EXPECT_TRUE(Clica(w.b_Mod_Comentario));
    c.Next();
    EXPECT_EQ(c.FieldByName(QStringLiteral("COMENTARIO_GRID")).AsString().size(), 200);
    ui.OnModal(QStringLiteral("F_Acompanhamento_Titulo_Receber"), [&](ui::TForm&) {
      auto* a = F_Acompanhamento_Titulo_Receber;
      EXPECT_EQ(a->DBRichEdit1->toPlainText(), longo);
      EXPECT_FALSE(a->cbProxAcompanhamento->Checked());
      EXPECT_FALSE(a->DBEDATA_PROX_OCORRENCIA->Enabled());
      a->cbProxAcompanhamento->Click();
      EXPECT_TRUE(a->DBEDATA_PROX_OCORRENCIA->Enabled());
      c.FieldByName(QStringLiteral("COMENTARIO")).SetAsString(longo + QStringLiteral(" fim"));
      c.FieldByName(QStringLiteral("DATA_PROX_OCORRENCIA")).SetAsDateTime(std::floor(DataHoraServidor()) + 7);
      a->B_Grava->Click();
    });
    EXPECT_TRUE(Clica(w.b_Mod_Comentario));
    EXPECT_EQ(one(QStringLiteral("SELECT COMENTARIO FROM KOLVA_FIN.COMENTARIO_TITULO_RECEBER WHERE ID_COMENTARIO_TITULO_RECEBER = 901"))
                  .toString(),
              longo + QStringLiteral(" fim"));
    // Deletion: company 1 lets the author and the listed collectors delete; with both flags off nobody.
    exec(QStringLiteral("UPDATE KOLVA_VEN.PARAMETROS SET BO_PERMITE_USUARIO_EXCLUIR = 0, BO_PERMITE_OUTROS_EXCLUIR = 0 WHERE CODIGO_EMPRESA = 1"));
    ui.AnswerBox(ui::mrOk, QStringLiteral("Não foi possível excluir o comentário."));
    EXPECT_TRUE(Clica(w.b_Del_comentario));
    exec(QStringLiteral("UPDATE KOLVA_VEN.PARAMETROS SET BO_PERMITE_OUTROS_EXCLUIR = 1 WHERE CODIGO_EMPRESA = 1"));
    c.First();   // MARIA's comment, deleted by KOLVA, a collector of company 1
    ui.AnswerBox(ui::mrYes);
    EXPECT_TRUE(Clica(w.b_Del_comentario));
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.COMENTARIO_TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 5001")).toInt(), 1);
    // A new comment is the user's, dated now.
    ui.OnModal(QStringLiteral("F_Acompanhamento_Titulo_Receber"), [&](ui::TForm&) {
      EXPECT_EQ(c.FieldByName(QStringLiteral("USUARIO")).AsString(), QStringLiteral("KOLVA"));
      c.FieldByName(QStringLiteral("COMENTARIO")).SetAsString(QStringLiteral("ligar amanhã"));
      F_Acompanhamento_Titulo_Receber->B_Grava->Click();
    });
    EXPECT_TRUE(Clica(w.b_add_adiciona));
  });
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.COMENTARIO_TITULO_RECEBER WHERE COMENTARIO = 'ligar amanhã'")).toInt(), 1);
  // The comment window went with its title window: the next list's title window shows its own comments.
  ui::FreeAndNil(F_Titulo_Receber_Novo);
  EXPECT_EQ(F_Acompanhamento_Titulo_Receber, nullptr);
  NoTitulo([&](TF_Titulo_Receber_Novo_Detalhe& w) {
    w.PageControl1->SetActivePage(w.TabSheet6);
    db::TQuery& c = *w.Q_Comentario;
    ASSERT_TRUE(c.Locate(QStringLiteral("ID_COMENTARIO_TITULO_RECEBER"), {rtl::Variant(901)}));
    QString mostrado;
    ui.OnModal(QStringLiteral("F_Acompanhamento_Titulo_Receber"), [&](ui::TForm& f) {
      mostrado = F_Acompanhamento_Titulo_Receber->DBRichEdit1->toPlainText();
      c.Cancel();
      f.Close();
    });
    EXPECT_TRUE(Clica(w.b_Mod_Comentario));
    EXPECT_EQ(mostrado, longo + QStringLiteral(" fim"));
  });
}

// Observation rows go with the title's save; a row without a day or a value is dropped when posted,
// and a save with an empty list stores nothing.
TEST_F(LinhasTitulo, ObservationRowsAreSavedWithTheTitleAndBlankOnesDropped) {
  CriaListaTituloReceber(nullptr);
  F_Titulo_Receber_Novo->AbreTitulo(0, 5001);
  auto linhas = [] {
    return one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER_OBSERVACAO WHERE SEQUENCIAL_TITULO_RECEBER = 5001")).toInt();
  };
  ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm&) {
    auto& w = *F_Titulo_Receber_Novo_Detalhe;
    EXPECT_TRUE(w.Q_Observacao->IsEmpty());
    w.B_Grava->Click();
  });
  F_Titulo_Receber_Novo->B_Altera->Click();
  EXPECT_EQ(linhas(), 0);
  ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm&) {
    auto& w = *F_Titulo_Receber_Novo_Detalhe;
    db::TQuery& o = *w.Q_Observacao;
    w.b_add_pagar->Click();
    o.FieldByName(QStringLiteral("N_NOTA")).SetAsString(QStringLiteral("123"));
    o.Post();   // no day: dropped
    EXPECT_TRUE(o.IsEmpty());
    w.b_add_pagar->Click();
    o.FieldByName(QStringLiteral("DIA")).SetAsString(QStringLiteral("15"));
    o.FieldByName(QStringLiteral("VALOR")).SetAsFloat(1234.5);
    w.B_Grava->Click();
  });
  F_Titulo_Receber_Novo->B_Altera->Click();
  EXPECT_EQ(linhas(), 1);
  EXPECT_EQ(one(QStringLiteral("SELECT OBSERVACAO4 FROM KOLVA_FIN.TITULO_RECEBER_OBSERVACAO WHERE SEQUENCIAL_TITULO_RECEBER = 5001")).toFloat(),
            1234.5);
}

}  // namespace
