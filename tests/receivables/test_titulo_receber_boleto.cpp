// The title window's slip tab: the checks that gate viewing and issuing a slip and the
// complementary and substitute slips, offscreen on the embedded ERP database. The slip windows of the
// bank collection are replaced by a recorder of what the tab hands them.
#include <QApplication>
#include <QString>
#include <QTest>
#include <cmath>
#include <memory>
#include <vector>

#include "tests/common/erp_test_db.h"
#include "core/u_kolva.h"
#include "platform/rtl/exceptions.h"
#include "erpdb/erpdb.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "platform/ui/testkit.h"
#include "receivables/u_servicos_receber.h"
#include "receivables/u_titulo_receber_novo.h"
#include "receivables/u_titulo_receber_novo_detalhe.h"

namespace {

// Stands in for the bank collection services: each overridden call becomes one text line in a
// vector that belongs to the fixture, so a test can compare what was asked for and in what order.
// The vector is held by plain pointer and must outlive the recorder.
struct Gravador : TServicosCobranca {
  std::vector<QString>* chamadas;
  explicit Gravador(std::vector<QString>* c) : chamadas(c) {}
  // Keeps the key and the visualizar flag and drops the other arguments; viewing title 5001 gives
  // "ver 5001 1".
  bool ImprimeBoletoGerado(ui::TComponent*, double, double chave, bool visualizar, bool) override {
    chamadas->push_back(QStringLiteral("ver %1 %2").arg(chave).arg(visualizar));
    return true;
  }
  // Read after the call has been recorded, so a slip that fails still leaves its "serasa" line.
  bool falhaSerasa = false;
  void GerarBoletoSerasa(ui::TComponent*, double, double item, rtl::TDateTime, bool) override {
    chamadas->push_back(QStringLiteral("serasa %1").arg(item));
    if (falhaSerasa) throw rtl::Exception(QStringLiteral("falha do boleto"));
  }
  bool AbreBoletoComplementar(ui::TComponent*, const QString& origem) override {
    chamadas->push_back(QStringLiteral("complementar ") + origem);
    return true;
  }
};

class BoletoTitulo : public ErpWindowTest {
 public:
  // The base SetUp comes first because the user, the services and the rows below need its database
  // and user interface.
  void SetUp() override {
    ErpWindowTest::SetUp();
    setUser(QStringLiteral("KOLVA"), 100);
    // The raw pointer is taken before the move, since g is null afterwards. It lets a test switch
    // falhaSerasa on while the installed services own the recorder.
    auto g = std::make_unique<Gravador>(&chamadas);
    gravador = g.get();
    InstalaServicosCobranca(std::move(g));
    // A Bradesco slip title of company 1 with one slip and an invoice not yet authorised.
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, CODIGO_EMPRESA, "
                        "CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, CODIGO_EMPENHO, SEQUENCIAL_ESPECIE_TITULO, CODIGO_INDICE, DATA_EMISSAO, "
                        "DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, VALOR_RECEBIDO, ORIGEM, MANUAL, ID_ESPECIE_COBRANCA, "
                        "CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE) VALUES (5001, 'T5001', 1, 1, 1, 6, 1, 1, TRUNC(SYSDATE) - 30, "
                        "TRUNC(SYSDATE) + 10, TRUNC(SYSDATE) + 10, 100, 0, 'D', 1, 1, 237, 1)"));
    // The slip is dated yesterday, so a slip added later with SYSDATE is the newer of the two.
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, NOME_ARQUIVO, "
                        "USUARIO_CRIACAO, DATA_CRIACAO, ORIGEM, VALOR_BOLETO) VALUES (901, 5001, 'B.PDF', 'KOLVA', SYSDATE - 1, 'M', 100)"));
    // Status 'P' is what blocks the slip operations; tests that need to pass that check update it
    // to 'A'. The number 777 is quoted in the refusal text.
    exec(QStringLiteral("INSERT INTO KOLVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, NUMERO_DOCUMENTO, SITUACAO) VALUES (901, 777, 'P')"));
    exec(QStringLiteral("INSERT INTO KOLVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, NOTA_SAIDA) "
                        "VALUES (901, 1, 901, 777)"));
    // Last link of the chain from title to invoice: title 5001, outgoing note 901, invoice 901.
    // The status check can only reach the invoice through these rows.
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.RELACIONAMENTO_TITULO_RECEBER (ID_RELACIONAMENTO_TITULO_RECEB, SEQUENCIAL_TITULO_RECEBER, "
                        "SEQUENCIAL_NOTA_SAIDA) VALUES (901, 5001, 901)"));
  }
  // The recorder is uninstalled while chamadas still exists, because it writes there. The list
  // window is deleted before the base closes the environment it was opened in.
  void TearDown() override {
    InstalaServicosCobranca(nullptr);
    delete F_Titulo_Receber_Novo;
    ErpWindowTest::TearDown();
  }
  // Opens title 5001 through the list, as a user would, and runs fn while the title window is
  // modal. The handler has to be registered before the click, because the click does not return
  // until the window closes. The window reference given to fn is meant for use inside fn.
  void NoTitulo(const std::function<void(TF_Titulo_Receber_Novo_Detalhe&)>& fn) {
    CriaListaTituloReceber(nullptr);
    F_Titulo_Receber_Novo->AbreTitulo(0, 5001);
    ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm&) {
      auto& w = *F_Titulo_Receber_Novo_Detalhe;
      w.PageControl1->SetActivePage(w.TabBoleto);
      fn(w);
      // The edit is dropped before closing, so the test leaves no change pending in the list's
      // dataset. A failed ASSERT inside fn returns from fn alone, so these lines still run and the
      // modal window closes.
      F_Titulo_Receber_Novo->Q_Titulo_Receber->Cancel();
      F_Titulo_Receber_Novo->Q_Titulo_Receber->CancelUpdates();
      w.Close();
    });
    F_Titulo_Receber_Novo->B_Altera->Click();
  }
  // A true result does not mean that a slip was opened: a click that merely shows a message and
  // stops also gives true. The tests therefore check chamadas as well. A click ended by an
  // exception gives false.
  static bool Clica(ui::TSpeedButton* b) { return ui::SafeCall([b] { b->Click(); }); }

  std::vector<QString> chamadas;
  Gravador* gravador = nullptr;
};

// An invoice not authorised stops viewing, a new slip, a complementary and a substitute slip alike.
TEST_F(BoletoTitulo, AnInvoiceNotAuthorisedStopsEverySlipOperation) {
  NoTitulo([&](TF_Titulo_Receber_Novo_Detalhe& w) {
    EXPECT_EQ(w.qryTituloReceberBoleto->RecordCount(), 1);
    // The expected message is queued anew for each button, just before its click, so all four must
    // show the same refusal.
    for (ui::TSpeedButton* b : {w.btnVisualizaBoleto, w.btnNovoBoleto, w.btnComplementar, w.btnSubstituirBoleto}) {
      ASSERT_TRUE(b->Enabled()) << b->objectName().toStdString();
      ui.AnswerBox(ui::mrOk, QStringLiteral("Só é possível visualizar o boleto se a Nota Fiscal 777 estiver Autorizada! Por favor, verifique!"));
      EXPECT_FALSE(Clica(b)) << b->objectName().toStdString();
    }
  });
  // None of the four clicks may have reached the collection services.
  EXPECT_TRUE(chamadas.empty());
}

// With the invoice authorised: the stored slip is viewed; a title without settlement history may get a
// substitute slip only with the withdraw-from-bank instruction, never a complementary one; a title
// born of a substitute slip gets neither.
TEST_F(BoletoTitulo, SubstituteAndComplementarySlipsFollowHistoryAndWithdrawal) {
  // Done before the window opens, so the invoice check passes and the later rules can be reached.
  exec(QStringLiteral("UPDATE KOLVA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 901"));
  NoTitulo([&](TF_Titulo_Receber_Novo_Detalhe& w) {
    EXPECT_TRUE(Clica(w.btnVisualizaBoleto));
    // No receipt was inserted for title 5001, so the complementary slip is turned down with a
    // pointer to the substitute one. The click ends normally, hence true.
    ui.AnswerBox(ui::mrOk, QStringLiteral("não possui histórico de recebimento! Por favor utilize a opção Substituir!"));
    EXPECT_TRUE(Clica(w.btnComplementar));
    // This test leaves the cancellation instruction unset in the parameters, which selects the
    // "not configured" wording.
    ui.AnswerBox(ui::mrOk, QStringLiteral("A instrução de retirada do banco não está configurada"));
    EXPECT_TRUE(Clica(w.btnSubstituirBoleto));
    // With this instruction on the title the same button goes through. No answer is queued for the
    // next click because no message is expected.
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_TITULO_RECEBER, "
                        "CODIGO_INSTRUCAO_COBRANCA, DATA, DATA_CRIACAO) VALUES (901, 5001, 4, SYSDATE, SYSDATE)"));
    EXPECT_TRUE(Clica(w.btnSubstituirBoleto));
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.CONVERSAO_TITULO_RECEBER (SEQUENCIAL_CONVERSAO) VALUES (901)"));
    // Makes title 5001 the destination of a conversion item with origin 'B', the mark of a title
    // born of a substitute slip. From here both buttons refuse, now with a false result, although
    // the instruction is still there.
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.ITEM_CONVERSAO_RECEBER (SEQUENCIAL_ITEM_CONVERSAO, SEQUENCIAL_CONVERSAO, "
                        "SEQUENCIAL_TITULO_DESTINO, ORIGEM) VALUES (901, 901, 5001, 'B')"));
    ui.AnswerBox(ui::mrOk, QStringLiteral("Não é permitido gerar um Boleto Substituto de um Título que foi originado"));
    EXPECT_FALSE(Clica(w.btnSubstituirBoleto));
    ui.AnswerBox(ui::mrOk, QStringLiteral("Não é permitido gerar um Boleto Complementar de um Título que foi originado"));
    EXPECT_FALSE(Clica(w.btnComplementar));
  });
  // Comparing the whole list also proves that the refused clicks recorded nothing. The second line
  // comes from the substitute button: it uses the same service as the complementary slip and
  // passes "S" as origin.
  EXPECT_EQ(chamadas, (std::vector<QString>{QStringLiteral("ver 5001 1"), QStringLiteral("complementar S")}));
}

// With a cancellation instruction configured the refusal names it; without one it says what is
// missing (never an empty "()").
TEST_F(BoletoTitulo, SubstituteNamesTheConfiguredInstruction) {
  exec(QStringLiteral("UPDATE KOLVA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 901"));
  // Set before the window opens. The title has no instruction 7, so the refusal must quote that
  // number.
  exec(QStringLiteral("UPDATE KOLVA_VEN.PARAMETROS SET CODIGO_INSTRUCAO_CANCELAMENTO = 7"));
  NoTitulo([&](TF_Titulo_Receber_Novo_Detalhe& w) {
    ui.AnswerBox(ui::mrOk, QStringLiteral("O título não possui a instrução (7) de retirada do banco. Por favor verifique!"));
    EXPECT_TRUE(Clica(w.btnSubstituirBoleto));
  });
  // Looks through the texts of the boxes shown, so an empty pair of brackets in another message
  // would fail too.
  for (const QString& t : ui.BoxTexts()) EXPECT_FALSE(t.contains(QStringLiteral("()"))) << t.toStdString();
}

// A slip's justification opens whole from its cell, in a memo the user cannot change; a slip without
// one has no button.
TEST_F(BoletoTitulo, TheJustificationOfASlipOpensWholeAndReadOnly) {
  // Long enough to show whether the text is cut on its way from the table to the memo; the
  // comparison below is with all 300 characters.
  const QString texto = QString(300, QLatin1Char('j'));
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_RECEBER_BOLETO SET JUSTIFICATIVA = '%1' WHERE ID_TITULO_RECEBER_BOLETO = 901").arg(texto));
  // Slip 902 is created now and slip 901 yesterday. The grid lists the newest first, so 902 is row
  // 0 without a justification and 901 is row 1 with one.
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, NOME_ARQUIVO, "
                      "USUARIO_CRIACAO, DATA_CRIACAO, ORIGEM, VALOR_BOLETO) VALUES (902, 5001, 'C.PDF', 'KOLVA', SYSDATE, 'M', 100)"));
  NoTitulo([&](TF_Titulo_Receber_Novo_Detalhe& w) {
    ui::TDBGrid* g = w.grdBoleto;
    const int coluna = 4;   // "Justificativa"
    // Guards the fixed index: if the columns are reordered the test stops here instead of clicking
    // another cell.
    ASSERT_EQ(g->Columns()[coluna]->Title, QStringLiteral("Justificativa"));
    EXPECT_FALSE(g->CellButtonShown(0, coluna));   // the newest slip has none
    ASSERT_TRUE(g->CellButtonShown(1, coluna));
    // Without this flag the test would pass even if the memo window never opened, since the checks
    // inside its handler would simply not run.
    bool mostrou = false;
    ui.OnModal(QStringLiteral("F_Justificativa_Boleto"), [&](ui::TForm& f) {
      mostrou = true;
      auto* m = f.findChild<ui::TDBMemo*>(QStringLiteral("mmJustificativa"));
      ASSERT_TRUE(m);
      EXPECT_EQ(m->Text(), texto);
      EXPECT_TRUE(m->ReadOnly());
      f.Close();
    });
    // Lets queued layout events run before the button's rectangle is read.
    QApplication::processEvents();
    // A real mouse click on the cell's button, so the grid's own hit testing is exercised too.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellButtonRect(1, coluna).center());
    EXPECT_TRUE(mostrou);
    // Showing the text must not leave the slip's row marked as changed.
    EXPECT_FALSE(w.qryTituloReceberBoleto->UpdatesPending());
  });
}

// No slip yet: viewing offers to issue one (No: nothing happens); the complementary slip is refused.
TEST_F(BoletoTitulo, WithoutASlipViewingOffersOneAndTheComplementIsRefused) {
  exec(QStringLiteral("DELETE FROM KOLVA_FIN.TITULO_RECEBER_BOLETO WHERE ID_TITULO_RECEBER_BOLETO = 901"));
  NoTitulo([&](TF_Titulo_Receber_Novo_Detalhe& w) {
    // Answering No ends the click normally, so the result is true; the empty recorder at the end
    // shows that nothing was issued.
    ui.AnswerBox(ui::mrNo, QStringLiteral("ATENÇÃO: Não existe Boleto Gerado. Deseja gerar?"));
    EXPECT_TRUE(Clica(w.btnVisualizaBoleto));
    ui.AnswerBox(ui::mrOk, QStringLiteral("Não é permitido gerar um complemento se não foi gerado boleto!"));
    EXPECT_TRUE(Clica(w.btnComplementar));
  });
  EXPECT_TRUE(chamadas.empty());
}

// The negative-credit slip: an open listing is refused with its remittance number; a slip that fails
// leaves neither the temporary title nor its mark on the item, nor a transaction open.
TEST_F(BoletoTitulo, NegativeCreditSlipRemovesItsTemporaryTitleAlsoOnFailure) {
  // Remittance 55 is inserted without a closing date, which makes it an open listing.
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.SERASA_PEFIN (ID_SERASA_PEFIN, CODIGO_EMPRESA, NUMERO_REMESSA) VALUES (901, 1, 55)"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.SERASA_PEFIN_ITEM (ID_SERASA_PEFIN_ITEM, ID_SERASA_PEFIN, CODIGO_EMPRESA, CODIGO_CLIENTE, "
                      "INDICADOR_TIPO_COMUNICADO, DATA_VENCIMENTO, DATA_BASE, VALOR_BOLETO, ID_ESPECIE_COBRANCA) "
                      "VALUES (901, 901, 1, 1, 'B', TRUNC(SYSDATE) + 5, TRUNC(SYSDATE), 100, 1)"));
  // Ties the item to title 5001; this is how the tab finds it.
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.SERASA_PEFIN_ITEM_DOCUMENTO (ID_SERASA_PEFIN_ITEM_DOCUMENTO, ID_SERASA_PEFIN_ITEM, "
                      "SEQUENCIAL_TITULO_RECEBER) VALUES (901, 901, 5001)"));
  // The count is taken as a baseline because the database may hold other titles; a temporary title
  // left behind would raise it.
  const long long titulos = one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER")).toInt();
  NoTitulo([&](TF_Titulo_Receber_Novo_Detalhe& w) {
    w.PageControl1->SetActivePage(w.TabSerasa);
    ASSERT_TRUE(w.btnVisualizaBoletoSerasa->Enabled());
    EXPECT_EQ(w.Q_OrigemSerasa->RecordCount(), 1);
    ui.AnswerBox(ui::mrOk, QStringLiteral("Atenção! Não é possivel visualizar o boleto pois a remessa 55 ainda não foi fechada."));
    EXPECT_FALSE(Clica(w.btnVisualizaBoletoSerasa));
    // Closing the remittance lifts the refusal, but the window has already read the open one, so
    // AbreSerasa must reload it before the next click.
    exec(QStringLiteral("UPDATE KOLVA_FIN.SERASA_PEFIN SET DATA_FECHAMENTO = SYSDATE, USUARIO_FECHAMENTO = 'KOLVA'"));
    w.AbreSerasa();
    gravador->falhaSerasa = true;
    // From here an error is expected. The handler collects it in ui.errors, where its text can be
    // checked.
    ui.AllowErrors();
    EXPECT_FALSE(Clica(w.btnVisualizaBoletoSerasa));
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_EQ(ui.errors[0], QStringLiteral("falha do boleto"));
    // These three checks cover the clean-up after the failure: no open transaction, the same
    // number of titles, and no generated title noted on the item.
    EXPECT_FALSE(database->InTransaction());
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER")).toInt(), titulos);
    EXPECT_TRUE(one(QStringLiteral("SELECT SEQUENCIAL_TITULO_GERADO FROM KOLVA_FIN.SERASA_PEFIN_ITEM WHERE ID_SERASA_PEFIN_ITEM = 901")).isNull());
    // The temporary title must also be gone after a slip that succeeds, so the count is compared
    // again.
    gravador->falhaSerasa = false;
    EXPECT_TRUE(Clica(w.btnVisualizaBoletoSerasa));
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER")).toInt(), titulos);
  });
  // Two lines for three clicks: the refusal for the open remittance never reached the service,
  // while the failed attempt and the successful one did.
  EXPECT_EQ(chamadas, (std::vector<QString>{QStringLiteral("serasa 901"), QStringLiteral("serasa 901")}));
}

}  // namespace
