// The instalment generation of a title payable: the numbering, the due dates and the cost copy as
// tables, then the window driven from the title editor on the embedded ERP database.
#include <QApplication>
#include <functional>
#include <memory>

#include "tests/common/erp_test_db.h"
#include "core/u_kolva.h"
#include "erpdb/erpdb.h"
#include "payables/u_gerar_parcelas_contas_pagar.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/rtl/format.h"
#include "platform/ui/application.h"
#include "platform/ui/testkit.h"

namespace {

using rtl::EncodeDate;

TEST(Parcelas, NumberingTable) {
  struct Caso {
    const char* numero;
    bool contrato;
    QStringList esperado;
  };
  const std::vector<Caso> casos = {
      {"NF100-1/3", false, {"NF100-2/3", "NF100-3/3"}},
      {"NF100-1-3", false, {"NF100-2/3", "NF100-3/3"}},
      {"100", false, {"-101", "-102"}},
      {"NF100", false, {"-1", "-2"}},
      {"NF100", true, {"-2", "-3"}},
      {"7-3", true, {"7-4", "7-5"}},
      {"DESP-09", false, {"DESP-10", "DESP-11"}},
      {"A-B-C", false, {"A-1/C", "A-2/C"}},        // no running number between the dashes
      {"X-", false, {"X-2", "X-3"}},               // an empty running number counts as 1
      {"NF 5/2", false, {"NF 5-3"}},               // a lone "/" counts as the first "-"
  };
  for (const Caso& c : casos)
    EXPECT_EQ(NumerosParcelas(QString::fromLatin1(c.numero), c.contrato, static_cast<int>(c.esperado.size())), c.esperado)
        << c.numero << (c.contrato ? " (contract)" : "");
}

TEST(Parcelas, DueDatesPerModeWithMonthEnds) {
  auto d = [](int a, int m, int dia) { return EncodeDate(a, m, dia); };
  struct Caso {
    const char* nome;
    int modo;
    rtl::TDateTime base;
    int prazo, dia;
    std::vector<rtl::TDateTime> esperado;
  };
  const std::vector<Caso> casos = {
      {"fixed date", 0, d(2026, 1, 31), 30, 0, {d(2026, 1, 31), d(2026, 1, 31), d(2026, 1, 31)}},
      {"30 days", 2, d(2026, 1, 31), 30, 0, {d(2026, 3, 2), d(2026, 4, 1), d(2026, 5, 1)}},
      {"10 days over the year's end", 2, d(2026, 12, 25), 10, 0, {d(2027, 1, 4), d(2027, 1, 14)}},
      {"months from the 15th", 1, d(2026, 1, 15), 0, 0, {d(2026, 2, 15), d(2026, 3, 15)}},
      {"months from the 31st", 1, d(2026, 1, 31), 0, 0, {d(2026, 2, 28), d(2026, 3, 31), d(2026, 4, 30)}},
      {"months from a month's last day", 1, d(2026, 4, 30), 0, 0, {d(2026, 5, 31), d(2026, 6, 30)}},
      {"months from February 28th", 1, d(2026, 2, 28), 0, 0, {d(2026, 3, 31), d(2026, 4, 30)}},
      {"into a leap February", 1, d(2027, 12, 31), 0, 0, {d(2028, 1, 31), d(2028, 2, 29)}},
      {"fixed day 10", 1, d(2026, 1, 31), 0, 10, {d(2026, 2, 10), d(2026, 3, 10)}},
      {"fixed day 31 clipped", 1, d(2026, 1, 5), 0, 31, {d(2026, 2, 28), d(2026, 3, 31), d(2026, 4, 30)}},
      {"fixed day out of range: months only", 1, d(2026, 1, 5), 0, 40, {d(2026, 2, 5)}},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(VencimentosParcelas(c.modo, c.base, c.prazo, c.dia, static_cast<int>(c.esperado.size())), c.esperado) << c.nome;
}

TEST(Parcelas, CostCopyLastLineTakesTheRemainder) {
  struct Caso {
    std::vector<double> linhas;
    double parcela;
    std::vector<double> esperado;
  };
  const std::vector<Caso> casos = {
      {{100, 200}, 400, {100, 300}},
      {{100, 200}, 250, {100, 150}},
      {{100, 200}, 300, {100, 200}},
      {{33.33, 33.33, 33.33}, 100, {33.33, 33.33, 33.34}},
      {{}, 100, {}},
  };
  for (const Caso& c : casos) EXPECT_EQ(CustosDaParcela(c.linhas, c.parcela), c.esperado);
}

class GeraParcelas : public ErpWindowTest {
 public:
  void SetUp() override {
    ErpWindowTest::SetUp();
    exec(QStringLiteral("UPDATE KOLVA_FIN.ESPECIE_TITULO SET OBRIGATORIO_RATEIO_CUSTO_PAGAR = 0"));
    // Title 2950: 300.00 of supplier 6, originally due on a fixed day, with two cost lines.
    exec(QStringLiteral(
        "INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_FORNECEDOR, "
        "SEQUENCIAL_ESPECIE_TITULO, NUMERO_TITULO, NUMERO_TITULO_BANCO, ORIGEM, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, "
        "DATA_VENCIMENTO, VALOR, VALOR_PAGO, SITUACAO_APROVACAO, USUARIO_CRIACAO, CODIGO_USUARIO, DATA_CRIACAO, OBSERVACAO) "
        "VALUES (2950, 1, 1, 6, 1, 'CUS-01', '.', 'D', 1, TRUNC(SYSDATE), TRUNC(SYSDATE) + 10, TRUNC(SYSDATE) + 12, 300, 0, 'N', "
        "'KOLVA', 100, SYSDATE, 'PARCELADO')"));
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, "
                        "CODIGO_OBJETO_CUSTO, VALOR) VALUES (951, 2950, 1, 1, 200)"));
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, "
                        "CODIGO_OBJETO_CUSTO, VALOR) VALUES (950, 2950, 2, NULL, 100)"));
  }
  void TearDown() override {
    delete F_Titulo_Pagar;
    ErpWindowTest::TearDown();
  }
  // The instalments of supplier 6 other than the source: number, days after today, value, origin.
  QStringList parcelas(const QString& semelhante = QStringLiteral("CUS-%")) {
    db::TQuery q;
    q.SQL.SetText(QStringLiteral("SELECT NUMERO_TITULO || ' ' || TO_CHAR(TRUNC(DATA_VENCIMENTO) - TRUNC(SYSDATE)) || ' ' || "
                                 "TO_CHAR(VALOR, 'FM999990.00') || ' ' || ORIGEM || ' ' || TO_CHAR(TRUNC(DATA_VENCIMENTO_ORIGINAL) - TRUNC(SYSDATE)) "
                                 "FROM KOLVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO LIKE :N AND SEQUENCIAL_TITULO_PAGAR <> 2950 "
                                 "ORDER BY SEQUENCIAL_TITULO_PAGAR"));
    q.ParamByName(QStringLiteral("N")).SetAsString(semelhante);
    q.Open();
    QStringList l;
    for (q.First(); !q.Eof(); q.Next()) l << q.Fields(0).AsString();
    return l;
  }
  QString custos(double titulo) {
    db::TQuery q;
    q.SQL.SetText(QStringLiteral("SELECT CODIGO_EMPENHO || '=' || TO_CHAR(VALOR, 'FM999990.00') FROM KOLVA_FIN.CUSTO_TITULO_PAGAR "
                                 "WHERE SEQUENCIAL_TITULO_PAGAR = :T ORDER BY ID_CUSTO_TITULO_PAGAR"));
    q.ParamByName(QStringLiteral("T")).SetAsFloat(titulo);
    q.Open();
    QStringList l;
    for (q.First(); !q.Eof(); q.Next()) l << q.Fields(0).AsString();
    return l.join(QStringLiteral(" "));
  }
  // Opens the editor on title 2950, presses "G&erar Parcelas" and runs janela in the instalment
  // window; depois runs in the editor afterwards.
  void Gera(const std::function<void(TF_GerarParcelasContasPagar&)>& janela, const std::function<void()>& depois = {}) {
    if (!F_Titulo_Pagar) F_Titulo_Pagar = ui::Create<TF_Titulo_Pagar>(&ui::Application());
    F_Titulo_Pagar->AbreTitulo(2950);
    ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::TForm&) {
      ui.OnModal(QStringLiteral("F_GerarParcelasContasPagar"), [&](ui::TForm& f) {
        janela(static_cast<TF_GerarParcelasContasPagar&>(f));
        f.Close();
      });
      F_Titulo_Pagar_Detalhe->b_parcela->Click();
      if (depois) depois();
      if (!F_Titulo_Pagar_Detalhe->Visible()) return;
      F_Titulo_Pagar->Q_TituloPagar->Cancel();
      F_Titulo_Pagar->Q_TituloPagar->CancelUpdates();
      F_Titulo_Pagar_Detalhe->Close();
    });
    F_Titulo_Pagar->B_Altera->Click();
  }
  // Confirms the run; the run ends with the success message, or with the message fim.
  void Confirma(TF_GerarParcelasContasPagar& p, const QString& fim = {}) {
    ui.AnswerBox(ui::mrYes, QStringLiteral("Confirma a criação das parcelas?"));
    ui.AnswerBox(ui::mrOk, fim.isEmpty() ? QStringLiteral("Parcelas geradas com sucesso !") : fim);
    p.B_OK->Click();
  }
};

// One instalment 30 days after the original due date, numbered from the source, with the costs;
// the editor then opens on it.
TEST_F(GeraParcelas, OneInstalmentProjectedThirtyDays) {
  double nova = 0;
  Gera(
      [&](TF_GerarParcelasContasPagar& p) {
        EXPECT_EQ(p.Edit1->Text(), QStringLiteral("1"));
        EXPECT_EQ(p.AdrockRadioGroup1->ItemIndex(), 2);
        EXPECT_EQ(p.Edit2->Text(), QStringLiteral("30"));
        EXPECT_DOUBLE_EQ(p.cxDateEdit1->Date(), rtl::Date() + 10);   // the original due date
        EXPECT_FALSE(p.Panel2->Visible());
        Confirma(p);
        nova = p.v_new_sequencial;
        EXPECT_EQ(p.v_numero_titulo, QStringLiteral("CUS-2"));
      },
      [&] {
        EXPECT_EQ(F_Titulo_Pagar->Q_TituloPagar->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).AsFloat(), nova);
        EXPECT_EQ(F_Titulo_Pagar->Q_TituloPagar->State(), db::TDataSetState::dsEdit);
        EXPECT_EQ(F_Titulo_Pagar_Detalhe->gerou_parcela, 1);
      });
  ASSERT_GT(nova, 0);
  EXPECT_EQ(parcelas(), QStringList({QStringLiteral("CUS-2 40 300.00 D 40")}));
  EXPECT_EQ(custos(nova), QStringLiteral("2=100.00 1=200.00"));
  EXPECT_EQ(one(QStringLiteral("SELECT CODIGO_FORNECEDOR || '/' || CODIGO_EMPRESA || '/' || SEQUENCIAL_ESPECIE_TITULO || '/' || OBSERVACAO || '/' "
                               "|| USUARIO_CRIACAO FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = %1")
                    .arg(nova))
                .toString(),
            QStringLiteral("6/1/1/PARCELADO/KOLVA"));
  EXPECT_FALSE(database->InTransaction());
}

// "Data Fixa" gives every instalment the same date; "Previsão" makes forecasts of another local
// company and emission date.
TEST_F(GeraParcelas, FixedDateForecastsOfAnotherLocalCompany) {
  Gera([&](TF_GerarParcelasContasPagar& p) {
    p.Edit1->SetText(QStringLiteral("2"));
    p.AdrockRadioGroup1->SetItemIndex(0);
    p.AdrockRadioGroup1Click(p.AdrockRadioGroup1);
    p.cxDateEdit1->SetDate(rtl::Date() + 5);
    p.cxRadioGroup1->SetItemIndex(1);
    p.cxRadioGroup1Click(p.cxRadioGroup1);
    EXPECT_TRUE(p.Panel2->Visible());
    EXPECT_EQ(p.EditEmpresaLocal->Text(), QStringLiteral("1"));
    p.EditEmpresaLocal->SetText(QStringLiteral("5"));
    p.cxDateEdit2->SetDate(rtl::Date() - 1);
    Confirma(p);
  });
  EXPECT_EQ(parcelas(), QStringList({QStringLiteral("CUS-2 5 300.00 P 5"), QStringLiteral("CUS-3 5 300.00 P 5")}));
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO LIKE 'CUS-_' AND SEQUENCIAL_TITULO_PAGAR <> 2950 "
                               "AND CODIGO_EMPRESA_LOCAL = 5 AND TRUNC(DATA_EMISSAO) = TRUNC(SYSDATE) - 1"))
                .toInt(),
            2);
}

// In contract mode the source is the first instalment: 1000 / 300 gives 3, two new titles, the
// last with 400 and its last cost line 100 more.
TEST_F(GeraParcelas, ContractModeLastInstalmentTakesTheDifference) {
  bool fechou = false;
  if (!F_Titulo_Pagar) F_Titulo_Pagar = ui::Create<TF_Titulo_Pagar>(&ui::Application());
  F_Titulo_Pagar->v_CadastroContrato = true;
  F_Titulo_Pagar->v_ValorContrato = 1000;
  double nova = 0;
  Gera(
      [&](TF_GerarParcelasContasPagar& p) {
        EXPECT_TRUE(p.ModoContrato());
        EXPECT_EQ(p.Edit1->Text(), QStringLiteral("3"));
        EXPECT_EQ(p.AdrockRadioGroup1->ItemIndex(), 0);
        p.Edit1Exit(p.Edit1);
        EXPECT_EQ(p.Label8->Caption(), QStringLiteral("1.000,00"));
        Confirma(p);
        nova = p.v_new_sequencial;
      },
      [&] { fechou = !F_Titulo_Pagar_Detalhe->Visible(); });
  EXPECT_TRUE(fechou);
  EXPECT_EQ(parcelas(), QStringList({QStringLiteral("CUS-2 10 300.00 D 10"), QStringLiteral("CUS-3 10 400.00 D 10")}));
  EXPECT_EQ(custos(nova), QStringLiteral("2=100.00 1=300.00"));
}

// The contract's count is its value over the title's to the nearest whole, and the last instalment
// takes what is left: 100,00 / 33,34 gives 3 (33,34, 33,34, 33,32), 1.000,00 / 400,00 gives 3
// (400, 400, 200). The expected values are worked out in whole cents.
TEST_F(GeraParcelas, ContractCountIsRoundedAndTheLastTakesWhatIsLeft) {
  exec(QStringLiteral("DELETE FROM KOLVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2950"));
  const struct {
    long long contrato, titulo;   // cents
  } casos[] = {{10000, 3334}, {100000, 40000}, {100000, 30000}};
  if (!F_Titulo_Pagar) F_Titulo_Pagar = ui::Create<TF_Titulo_Pagar>(&ui::Application());
  for (const auto& c : casos) {
    SCOPED_TRACE(c.contrato);
    exec(QStringLiteral("DELETE FROM KOLVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO LIKE 'CUS-%' AND SEQUENCIAL_TITULO_PAGAR <> 2950"));
    exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_PAGAR SET VALOR = %1 WHERE SEQUENCIAL_TITULO_PAGAR = 2950")
             .arg(rtl::FormatFloat(QStringLiteral("0.00"), c.titulo / 100.0).replace(QLatin1Char(','), QLatin1Char('.'))));
    F_Titulo_Pagar->v_CadastroContrato = true;
    F_Titulo_Pagar->v_ValorContrato = c.contrato / 100.0;
    const long long n = (2 * c.contrato + c.titulo) / (2 * c.titulo);   // to the nearest, halves up
    QStringList esperado;
    for (long long i = 1; i < n; ++i) {
      const long long valor = i < n - 1 ? c.titulo : c.contrato - (n - 1) * c.titulo;
      esperado << QStringLiteral("CUS-%1 10 %2.%3 D 10").arg(i + 1).arg(valor / 100).arg(valor % 100, 2, 10, QLatin1Char('0'));
    }
    Gera([&](TF_GerarParcelasContasPagar& p) {
      EXPECT_EQ(p.Edit1->Text(), QString::number(n));
      p.Edit1Exit(p.Edit1);
      EXPECT_EQ(p.Label8->Caption(), rtl::FormatFloat(QStringLiteral("#,##0.00"), c.contrato / 100.0));
      Confirma(p);
    });
    EXPECT_EQ(parcelas(), esperado);
  }
}

// A number already taken stops the run there: the instalments before it stay and the window answers
// the last one stored; when the first is taken it answers 0.
TEST_F(GeraParcelas, DuplicateNumberStopsTheRun) {
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, SEQUENCIAL_ESPECIE_TITULO, "
                      "NUMERO_TITULO, VALOR, ORIGEM) VALUES (2951, 1, 6, 1, 'CUS-3', 1, 'D')"));
  const QString aviso = QStringLiteral("Operação não permitida! Já existe um título a pagar com este mesmo número, fornecedor, espécie e empresa!");
  double nova = -1;
  Gera([&](TF_GerarParcelasContasPagar& p) {
    p.Edit1->SetText(QStringLiteral("3"));
    Confirma(p, aviso);
    nova = p.v_new_sequencial;
  });
  EXPECT_EQ(parcelas(QStringLiteral("CUS-2")).size(), 1);
  EXPECT_EQ(parcelas().size(), 2);   // CUS-2 and the CUS-3 of the other title
  EXPECT_EQ(nova, one(QStringLiteral("SELECT SEQUENCIAL_TITULO_PAGAR FROM KOLVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO = 'CUS-2'")).toFloat());

  exec(QStringLiteral("DELETE FROM KOLVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO = 'CUS-2'"));
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_PAGAR SET NUMERO_TITULO = 'CUS-2' WHERE SEQUENCIAL_TITULO_PAGAR = 2951"));
  const double antes = one(QStringLiteral("SELECT KOLVA_FIN.SQ_TITULO_PAGAR.NEXTVAL FROM DUAL")).toFloat();
  Gera([&](TF_GerarParcelasContasPagar& p) {
    Confirma(p, aviso);
    nova = p.v_new_sequencial;
  });
  EXPECT_EQ(nova, 0);
  // No key is spent on a refused instalment.
  EXPECT_EQ(one(QStringLiteral("SELECT KOLVA_FIN.SQ_TITULO_PAGAR.NEXTVAL FROM DUAL")).toFloat(), antes + 1);
}

// The last instalment of an invoice title takes what the invoice still lacks, when something does.
TEST_F(GeraParcelas, LastInstalmentOfAnInvoiceTakesTheRemainder) {
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = 3003 WHERE SEQUENCIAL_TITULO_PAGAR = 2950"));
  // Invoice 3003: 980.00, of which 2950 carries 300: two instalments, 300 and the remaining 380.
  Gera([&](TF_GerarParcelasContasPagar& p) {
    p.Edit1->SetText(QStringLiteral("2"));
    Confirma(p);
  });
  EXPECT_EQ(parcelas(), QStringList({QStringLiteral("CUS-2 40 300.00 D 40"), QStringLiteral("CUS-3 70 380.00 D 70")}));
}

// Inside a merchandise return the instalments join the return's transaction.
TEST_F(GeraParcelas, AReturnKeepsItsTransaction) {
  F_Titulo_Pagar = ui::Create<TF_Titulo_Pagar>(&ui::Application());
  F_Titulo_Pagar->utiliza_devolucao = 1;
  database->StartTransaction();
  Gera([&](TF_GerarParcelasContasPagar& p) {
    Confirma(p);
    EXPECT_TRUE(database->InTransaction());
  });
  ASSERT_TRUE(database->InTransaction());
  EXPECT_EQ(parcelas().size(), 1);
  database->Rollback();
  EXPECT_TRUE(parcelas().isEmpty());
}

// The editor opens without its instalment window: the first press makes it, and the editor keeps it
// with what the clerk typed in it for the next press.
TEST_F(GeraParcelas, TheWindowIsMadeAtTheFirstPressAndKept) {
  F_Titulo_Pagar = ui::Create<TF_Titulo_Pagar>(&ui::Application());
  F_Titulo_Pagar->AbreTitulo(2950);
  ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::TForm& f) {
    EXPECT_EQ(F_GerarParcelasContasPagar, nullptr);
    F_Titulo_Pagar->Q_TituloPagar->Cancel();
    f.Close();
  });
  F_Titulo_Pagar->B_Altera->Click();
  TF_GerarParcelasContasPagar* primeira = nullptr;
  Gera([&](TF_GerarParcelasContasPagar& p) {
    primeira = &p;
    p.Edit2->SetText(QStringLiteral("15"));
  });
  ASSERT_NE(primeira, nullptr);
  EXPECT_EQ(F_GerarParcelasContasPagar, primeira);
  Gera([&](TF_GerarParcelasContasPagar& p) {
    EXPECT_EQ(&p, primeira);
    EXPECT_EQ(p.Edit2->Text(), QStringLiteral("15"));
  });
  EXPECT_TRUE(parcelas().isEmpty());
}

}  // namespace
