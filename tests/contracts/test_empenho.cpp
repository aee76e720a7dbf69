// The commitment and cost-object re-assignment of a contract's titles, driven offscreen from the
// contract window on the embedded ERP database.
#include <QApplication>
#include <QTest>
#include <memory>

#include "contracts/u_contrato_detalhe_empenho.h"
#include "core/u_kolva.h"
#include "platform/ui/application.h"
#include "tests/contracts/fixture.h"
#include "tests/common/recusa_linha.h"

namespace {

// The SQL strings in the fixture and in the tests spell the same number as a literal 61, so
// changing it here alone makes the Locate in Abre fail.
constexpr int kContrato = 61;

// The fixture's work has three steps. SetUp seeds one contract with its titles and cost rows, Abre
// opens the two nested windows and runs the test's script while the inner one is showing, with
// Digita typing into its grid, and Custos reads the cost rows back from the database once Abre has
// returned.
class Empenho : public ContratoTest {
 public:
  void SetUp() override {
    ContratoTest::SetUp();
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.CONTRATO (ID_CONTRATO, ID_TIPO_CONTRATO, DESCRICAO, DATA, DATA_VENCIMENTO, VALOR, "
                        "CODIGO_FORNECEDOR, CODIGO_CLIENTE, CODIGO_EMPRESA, CODIGO_INDICE, CODIGO_CONTA_CONTABIL, NUMERO_CONTRATO_BANCO) "
                        "VALUES (61, 1, 'CONTRATO DE EMPENHOS', TRUNC(SYSDATE) - 90, TRUNC(SYSDATE) + 300, 5000, 1, NULL, 1, 1, 102, '61')"));
    // Five titles payable due one month apart; the second is settled; the third has two cost rows.
    for (int i = 1; i <= 5; ++i) {
      // For i from 1 to 5 this gives the keys 9101 to 9105, the numbers EMP-1 to EMP-5 and due
      // dates 30 to 150 days ahead. The settlement date is spliced in as SQL text, so NULL arrives
      // as a real null. Every title starts with an interest of 5, the value the later checks
      // compare against.
      exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, NUMERO_TITULO, VALOR, VALOR_JUROS, "
                          "DATA_EMISSAO, DATA_VENCIMENTO, DATA_BAIXA, ID_CONTRATO, SEQUENCIAL_ESPECIE_TITULO, CODIGO_FORNECEDOR) "
                          "VALUES (%1, 1, 'EMP-%2', 1000, 5, TRUNC(SYSDATE) - 60, TRUNC(SYSDATE) + %3, %4, 61, 1, 1)")
               .arg(9100 + i)
               .arg(i)
               .arg(30 * i)
               .arg(i == 2 ? QStringLiteral("TRUNC(SYSDATE)") : QStringLiteral("NULL")));
      // Each first cost row reuses its title's number as its own key. Title 9103 gets only 600
      // here; the extra row inserted after the loop brings it to its full 1000.
      exec(QStringLiteral("INSERT INTO KOLVA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, "
                          "CODIGO_OBJETO_CUSTO, VALOR) VALUES (%1, %2, 1, 1, %3)")
               .arg(9100 + i)
               .arg(9100 + i)
               .arg(i == 3 ? 600 : 1000));
    }
    // The key 9199 puts this row last in Custos, which orders by cost row key, while the grid
    // shows it fourth, next to the other row of title 9103. Its commitment is null, which is what
    // keeps it from being matched later.
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, "
                        "CODIGO_OBJETO_CUSTO, VALOR) VALUES (9199, 9103, NULL, 2, 400)"));
  }
  // Opens the contract window on the test contract, then the re-assignment window of one mode, and
  // runs the script in it.
  void Abre(bool pagar, const std::function<void(TF_Contrato_Detalhe_Empenho&)>& script) {
    // Both modal handlers are registered before the click that opens their window, the outer one
    // first. The inner registration happens inside the outer handler because the contract window
    // must exist before its button can be pressed.
    AbreLista();
    // A failing ASSERT leaves only this helper, not the calling test, so the expectations after
    // Abre still run and fail as well. Look for the first failure in the output.
    ASSERT_TRUE(F_Contrato->Q_Contrato->Locate(QStringLiteral("ID_CONTRATO"), {rtl::Variant(kContrato)}));
    ui.OnModal(QStringLiteral("F_Contrato_Detalhe"), [&, pagar](ui::TForm&) {
      TF_Contrato_Detalhe& w = *F_Contrato_Detalhe;
      ui.OnModal(QStringLiteral("F_Contrato_Detalhe_Empenho"), [&](ui::TForm& f) {
        script(*F_Contrato_Detalhe_Empenho);
        // Scripts that press OK have already closed the window; the others leave it open and it is
        // closed here, otherwise the modal call would not return.
        if (f.Visible()) f.Close();
      });
      (pagar ? w.b_ModEmpPagar : w.b_ModEmpReceb)->Click();
      // Any pending edit of the contract row is dropped before its window closes, so the database
      // shows just what the re-assignment window wrote.
      F_Contrato->Q_Contrato->Cancel();
      w.Close();
    });
    // Nothing above has run yet: this click opens the contract window and sets off the chain of
    // handlers.
    F_Contrato->B_Altera->Click();
  }
  // Types a value into a cell of the row (0-based, in the grid's order), as the in-place editor
  // hands it over, then presses Enter.
  static void Digita(ui::TDBGrid* g, int linha, const QString& campo, const QString& valor) {
    // The value stays at -1 when no visible column shows the field, and the ASSERT below then
    // stops before a bad index is built.
    int coluna = -1;
    for (int i = 0; i < g->VisibleColumnCount(); ++i)
      if (g->VisibleColumn(i)->FieldName == campo) coluna = i;
    ASSERT_GE(coluna, 0) << campo.toStdString();
    // The position among the visible columns serves directly as the model column, so this relies
    // on the model leaving hidden columns out.
    const QModelIndex idx = g->model()->index(linha, coluna);
    // The cell becomes current before the value is stored, so that the Return sent to the grid
    // afterwards acts on that same row.
    g->setCurrentIndex(idx);
    g->model()->setData(idx, valor, Qt::EditRole);
    g->setFocus();
    QTest::keyClick(g, Qt::Key_Return);
  }
  std::vector<QString> Custos() {
    db::TQuery q;
    // Each cost row becomes one string of title, commitment and cost object, with a dash for null:
    // the row with key 9199 starts as 9103:-/2.
    q.SQL.SetText(QStringLiteral("SELECT SEQUENCIAL_TITULO_PAGAR || ':' || NVL(TO_CHAR(CODIGO_EMPENHO), '-') || '/' || "
                                 "NVL(TO_CHAR(CODIGO_OBJETO_CUSTO), '-') FROM KOLVA_FIN.CUSTO_TITULO_PAGAR "
                                 "WHERE SEQUENCIAL_TITULO_PAGAR BETWEEN 9101 AND 9105 ORDER BY ID_CUSTO_TITULO_PAGAR"));
    q.Open();
    std::vector<QString> r;
    for (; !q.Eof(); q.Next()) r.push_back(q.Fields(0).AsString());
    return r;
  }
};

TEST_F(Empenho, ACommitmentTypedOnARowIsCopiedDownAndOkRewritesTheMatchingCostRows) {
  Abre(true, [&](TF_Contrato_Detalhe_Empenho& w) {
    EXPECT_TRUE(w.pnlPagar->Visible());
    EXPECT_FALSE(w.pnlReceber->Visible());
    // One row per cost row, by due date: 9101, 9102, 9103 (two rows), 9104, 9105.
    ASSERT_EQ(w.DTVPagar->RowCount(), 6);
    // The dataset is already in editing when the window appears, before a key is pressed.
    EXPECT_EQ(w.Q_Pagar->State(), db::TDataSetState::dsEdit);
    // Index 3 is the fourth row, the second cost row of title 9103. The copy runs downwards from
    // there, so the three rows above still read 0 in the list checked below.
    Digita(w.DTVPagar, 3, QStringLiteral("CODIGO_EMPENHO_NOVO"), QStringLiteral("2"));
    std::vector<int> novos;
    for (w.Q_Pagar->First(); !w.Q_Pagar->Eof(); w.Q_Pagar->Next())
      novos.push_back(static_cast<int>(w.Q_Pagar->FieldByName(QStringLiteral("CODIGO_EMPENHO_NOVO")).AsInteger()));
    EXPECT_EQ(novos, (std::vector<int>{0, 0, 0, 2, 2, 2}));
    // An interest typed on the first row reaches every row.
    Digita(w.DTVPagar, 0, QStringLiteral("VALOR_JUROS"), QStringLiteral("7,5"));
    // OK is pressed with the interest already copied to all rows, and it closes the window itself.
    w.B_Ok->Click();
    EXPECT_FALSE(w.Visible());
  });
  // Rows 4-6 were 9103's second cost row (empty commitment: not matched), 9104 and 9105.
  EXPECT_EQ(Custos(), (std::vector<QString>{QStringLiteral("9101:1/1"), QStringLiteral("9102:1/1"), QStringLiteral("9103:1/1"),
                                            QStringLiteral("9104:2/1"), QStringLiteral("9105:2/1"), QStringLiteral("9103:-/2")}));
  // Every open title took the shown interest; the settled one kept its own.
  EXPECT_DOUBLE_EQ(one(QStringLiteral("SELECT SUM(VALOR_JUROS) FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR IN (9101, 9103, 9104, 9105)")).toFloat(), 30.0);
  // The settled title was in the grid and received the typed interest there too, yet its stored 5
  // must survive. The sum above covers the other four titles: 4 times 7.5 is 30, where the seeded
  // values would give 20.
  EXPECT_DOUBLE_EQ(one(QStringLiteral("SELECT VALOR_JUROS FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 9102")).toFloat(), 5.0);
}

TEST_F(Empenho, AnUnknownCommitmentIsEmptiedWithAWarningAndAFailingRowDoesNotStopTheOthers) {
  // The database refuses any change to title 9104's interest.
  ASSERT_TRUE(erptest::PlantaRecusa(*database, QStringLiteral("recusa_9104"), QStringLiteral("KOLVA_FIN.TITULO_PAGAR"),
                                    QStringLiteral("UPDATE OF VALOR_JUROS"), QStringLiteral("NEW.SEQUENCIAL_TITULO_PAGAR = 9104"),
                                    QStringLiteral("título bloqueado")));
  Abre(true, [&](TF_Contrato_Detalhe_Empenho& w) {
    // Expected answers are queued before the keystroke, because the message box comes up while the
    // key is being handled.
    ui.AnswerBox(ui::mrOk, QStringLiteral("Empenho informado inexistente!"));
    Digita(w.DTVPagar, 0, QStringLiteral("CODIGO_EMPENHO_NOVO"), QStringLiteral("999"));
    w.Q_Pagar->First();
    EXPECT_TRUE(w.Q_Pagar->FieldByName(QStringLiteral("CODIGO_EMPENHO_NOVO")).IsNull());
    // The flag lives on the contract window, not on the re-assignment window, and must be off once
    // the commitment has been refused.
    EXPECT_FALSE(F_Contrato_Detalhe->Replica);
    ui.AnswerBox(ui::mrOk, QStringLiteral("Você não informou o Empenho Destino!"));
    // The refused commitment left the row without one, so a cost object typed now is turned down
    // too and reads back as 0.
    Digita(w.DTVPagar, 0, QStringLiteral("CODIGO_OBJETO_CUSTO_NOVO"), QStringLiteral("3"));   // no commitment yet
    EXPECT_EQ(w.Q_Pagar->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO_NOVO")).AsInteger(), 0);
    // A valid commitment on the first row is copied down to all six, so every title takes part in
    // the OK that follows.
    Digita(w.DTVPagar, 0, QStringLiteral("CODIGO_EMPENHO_NOVO"), QStringLiteral("3"));
    // The trigger watches only the interest column, and no interest was typed: OK therefore writes
    // the interest along with the commitment. Title 9104 carries the number EMP-4, which is how
    // the message names it.
    ui.AnswerBox(ui::mrOk, QStringLiteral("Erro ao atualizar o empenho do título EMP-4."));
    w.B_Ok->Click();
  });
  // Title 9104 keeps commitment 1 although its cost row matched, so a refused title update leaves
  // its cost row alone too. Title 9105 comes after it by due date and still gets 3, which proves
  // that the loop went on.
  EXPECT_EQ(Custos(), (std::vector<QString>{QStringLiteral("9101:3/1"), QStringLiteral("9102:3/1"), QStringLiteral("9103:3/1"),
                                            QStringLiteral("9104:1/1"), QStringLiteral("9105:3/1"), QStringLiteral("9103:-/2")}));
}

TEST_F(Empenho, TitlesReceivableMatchOnTheirCurrentCommitment) {
  // Three titles receivable: commitment 6, 6 (changed by someone else before OK) and none.
  const int empenhos[] = {6, 6, 0};
  // A 0 in the array stands for no commitment and is written as SQL NULL. The keys run from 9201
  // to 9203.
  for (int i = 0; i < 3; ++i)
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, CODIGO_EMPRESA, CODIGO_CLIENTE, "
                        "CODIGO_EMPENHO, SEQUENCIAL_ESPECIE_TITULO, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO, VALOR, ID_CONTRATO) "
                        "VALUES (%1, 'REC-%2', 1, 1, %3, 1, 1, TRUNC(SYSDATE), TRUNC(SYSDATE) + %4, 100, 61)")
             .arg(9201 + i)
             .arg(i + 1)
             .arg(empenhos[i] ? QString::number(empenhos[i]) : QStringLiteral("NULL"))
             .arg(10 * (i + 1)));
  Abre(false, [&](TF_Contrato_Detalhe_Empenho& w) {
    EXPECT_TRUE(w.pnlReceber->Visible());
    EXPECT_EQ(w.width(), 740);
    ASSERT_EQ(w.DTVReceber->RowCount(), 3);
    Digita(w.DTVReceber, 0, QStringLiteral("CODIGO_EMPENHO_NOVO"), QStringLiteral("5"));
    // This changes the row behind the open window, so it has to run before OK. The grid still
    // holds 6 as the current commitment of 9202 while the table now says 4, and the update finds
    // no match.
    exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_RECEBER SET CODIGO_EMPENHO = 4 WHERE SEQUENCIAL_TITULO_RECEBER = 9202"));
    w.B_Ok->Click();
  });
  // The first title goes from 6 to 5, the second keeps the 4 written meanwhile, and the third has
  // no commitment to match. NVL is needed because LISTAGG skips nulls, which would hide the third
  // title.
  EXPECT_EQ(one(QStringLiteral("SELECT LISTAGG(NVL(TO_CHAR(CODIGO_EMPENHO), '-'), ',') WITHIN GROUP (ORDER BY SEQUENCIAL_TITULO_RECEBER) "
                               "FROM KOLVA_FIN.TITULO_RECEBER WHERE ID_CONTRATO = 61")).toString(),
            QStringLiteral("5,4,-"));
}

TEST_F(Empenho, UnderTheUnifiedChartAnAccountWithOneCostObjectFillsAndLocksIt) {
  // The setting must be in place before the windows open, since the column title is already
  // checked as the script's first step.
  exec(QStringLiteral("UPDATE KOLVA.CONFIG_KOLVA SET PLANO_CONTAS_UNIFICADO = 1"));
  // Commitment 7 is the last-level account '7' of company 1, which admits cost object 3 only; commitment 8
  // is account '8', which takes no cost centre.
  exec(QStringLiteral("INSERT INTO KOLVA_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, CODIGO_GRUPO_EMPENHO, TIPO_EMPENHO_FINANCEIRO, ATIVO) "
                      "VALUES (7, 'CONTA SETE', 1, 1, 1)"));
  exec(QStringLiteral("INSERT INTO KOLVA_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, CODIGO_GRUPO_EMPENHO, TIPO_EMPENHO_FINANCEIRO, ATIVO) "
                      "VALUES (8, 'CONTA OITO', 1, 1, 1)"));
  // The link between the two tables is the account text '7', equal to commitment code 7; the
  // account's own key is 307.
  exec(QStringLiteral("INSERT INTO KOLVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO, ATIVA, POSSUI_CENTRO_CUSTO) "
                      "VALUES (307, 1, '7', 'SETE', 1, 1)"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO, ATIVA, POSSUI_CENTRO_CUSTO) "
                      "VALUES (308, 1, '8', 'OITO', 1, 0)"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO (CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (307, 3)"));
  Abre(true, [&](TF_Contrato_Detalhe_Empenho& w) {
    EXPECT_EQ(w.DTVPagar->Columns().ByField(QStringLiteral("CODIGO_EMPENHO_NOVO"))->Title, QStringLiteral("Conta Contábil Nova"));
    // A commitment that is no account of the company is refused before posting.
    ui.AnswerBox(ui::mrOk, QStringLiteral("Conta Contábil inválida"));
    // Commitment 1 is the one the seeded cost rows use, but this test adds no account '1' for the
    // company. After the refusal the row stays in editing, so the Cancel below is needed to drop
    // it.
    Digita(w.DTVPagar, 5, QStringLiteral("CODIGO_EMPENHO_NOVO"), QStringLiteral("1"));
    EXPECT_EQ(w.Q_Pagar->State(), db::TDataSetState::dsEdit);
    w.Q_Pagar->Cancel();

    // The rule is called directly instead of through typing, so only its effect on the cost object
    // field and its column is tested here.
    w.AplicaRegraConta(rtl::Variant(7));
    EXPECT_EQ(w.Q_Pagar->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO_NOVO")).AsInteger(), 3);
    EXPECT_TRUE(w.DTVPagar->Columns().ByField(QStringLiteral("CODIGO_OBJETO_CUSTO_NOVO"))->ReadOnly);
    w.AplicaRegraConta(rtl::Variant(8));
    // The 3 filled in by the previous call must be cleared, not kept. The column stays locked in
    // both cases: with one cost object there is nothing to choose, with none there is nothing to
    // enter.
    EXPECT_TRUE(w.Q_Pagar->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO_NOVO")).IsNull());
    EXPECT_TRUE(w.DTVPagar->Columns().ByField(QStringLiteral("CODIGO_OBJETO_CUSTO_NOVO"))->ReadOnly);
    w.Q_Pagar->Cancel();
    // OK without a new account writes only the interests.
    w.B_Ok->Click();
  });
  EXPECT_EQ(Custos(), (std::vector<QString>{QStringLiteral("9101:1/1"), QStringLiteral("9102:1/1"), QStringLiteral("9103:1/1"),
                                            QStringLiteral("9104:1/1"), QStringLiteral("9105:1/1"), QStringLiteral("9103:-/2")}));
}

}  // namespace
