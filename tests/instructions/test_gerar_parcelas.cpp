// Instalments of a title receivable: numbers, due dates, copied columns, the contract check and the
// duplicate guard, on the embedded database.
#include <QTest>

#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "receivables/u_gerar_parcelas_receber.h"
#include "tests/instructions/fixture.h"

namespace {

const QString kSucesso = QStringLiteral("Parcelas geradas com sucesso !");

class GerarParcelas : public Instrucoes {
 public:
  void TearDown() override {
    delete w;
    lista.reset();
    Instrucoes::TearDown();
  }
  // Title 1500 of company 1 (separator "-", format "00"), copied from the demo title 1000 with its
  // number, amount and first due date 10/01/2027.
  void Titulo(const QString& numero, double valor = 250) {
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, NUMERO_TITULO_BANCO, "
                        "CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, CODIGO_REPRESENTANTE, SEQUENCIAL_ESPECIE_TITULO, "
                        "ID_ESPECIE_COBRANCA, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, MULTA, "
                        "MORA_DIARIA, VALOR_RECEBIDO, ORIGEM, CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE, OBSERVACAO) "
                        "VALUES (1500, '%1', '00000009999', 1, 1, 1, 1, 1, 1, 1, TO_DATE('05/01/2027', 'DD/MM/YYYY'), "
                        "TO_DATE('10/01/2027', 'DD/MM/YYYY'), TO_DATE('10/01/2027', 'DD/MM/YYYY'), %2, 2, 0.5, 0, 'D', 237, 1, "
                        "'OBS DO TITULO')")
             .arg(numero)
             .arg(valor));
    lista = std::make_unique<db::TQuery>();
    lista->SQL.SetText(QStringLiteral(
        "SELECT T.SEQUENCIAL_TITULO_RECEBER CHAVE, T.* FROM KOLVA_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER = 1500"));
    lista->Open();
    w = new TF_GerarParcelasContasReceber(nullptr, lista.get());
    w->ValorContrato = [this] { return contrato; };
  }
  // Shows the window, types the count, presses OK and answers the question with `resposta`.
  // `depois` is the message expected after the answer (none when empty).
  void Gera(const QString& parcelas, bool contratoModo, const QString& depois, ui::TModalResult resposta = ui::mrYes) {
    w->PreparaModo(contratoModo);
    ui.OnModal(QStringLiteral("F_GerarParcelasContasReceber"), [&](ui::TForm& f) {
      w->Edit1->SetText(parcelas);
      ui.AnswerBox(resposta, QStringLiteral("Confirma a criação das parcelas?"));
      if (!depois.isEmpty()) ui.AnswerBox(ui::mrOk, depois);
      ui::SafeCall([&] { w->B_OK->Click(); });
      f.Close();
    });
    w->ShowModal();
  }
  long long novos() {
    return one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER >= 10000")).toInt();
  }
  QStringList parcelas() {
    db::TQuery q;
    q.SQL.SetText(QStringLiteral(
        "SELECT NUMERO_TITULO, TO_CHAR(DATA_VENCIMENTO_ORIGINAL, 'DD/MM/YYYY') || ' ' || TO_CHAR(DATA_VENCIMENTO, 'DD/MM/YYYY') "
        "FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER >= 10000 ORDER BY SEQUENCIAL_TITULO_RECEBER"));
    q.Open();
    QStringList l;
    for (q.First(); !q.Eof(); q.Next()) l << q.Fields(0).AsString() + QLatin1Char(' ') + q.Fields(1).AsString();
    return l;
  }
  std::unique_ptr<db::TQuery> lista;
  TF_GerarParcelasContasReceber* w = nullptr;
  double contrato = 0;
};

// Plain mode, 30 days apart: instalments 2, 3 and 4 due 30, 60 and 90 days after 10/01/2027, every
// listed column copied, each key recorded under key 33.
TEST_F(GerarParcelas, AvulsoNumerosEVencimentos) {
  Titulo(QStringLiteral("1000-1"));
  Gera(QStringLiteral("3"), false, kSucesso);
  EXPECT_EQ(parcelas(), (QStringList{QStringLiteral("1000-02 09/02/2027 09/02/2027"),
                                     QStringLiteral("1000-03 11/03/2027 11/03/2027"),
                                     QStringLiteral("1000-04 10/04/2027 10/04/2027")}));
  const double ultimo = one(QStringLiteral("SELECT MAX(SEQUENCIAL_TITULO_RECEBER) FROM KOLVA_FIN.TITULO_RECEBER")).toFloat();
  EXPECT_DOUBLE_EQ(w->v_new_sequencial, ultimo);
  EXPECT_EQ(w->v_numero_titulo, QStringLiteral("1000-04"));
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER >= 10000 "
                               "AND NUMERO_TITULO_BANCO = '00000009999' AND VALOR = 250 AND MULTA = 2 AND MORA_DIARIA = 0.5 "
                               "AND ID_ESPECIE_COBRANCA = 1 AND CODIGO_BANCO = 237 AND SEQUENCIAL_CONTA_CORRENTE = 1 "
                               "AND OBSERVACAO = 'OBS DO TITULO' AND ORIGEM = 'D' AND CODIGO_REPRESENTANTE = 1 "
                               "AND DATA_EMISSAO = TO_DATE('05/01/2027', 'DD/MM/YYYY')"))
                .toInt(),
            3);
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA.CLAUSULA_IN WHERE CHAVE = 33 AND NUMERO >= 10000")).toInt(), 3);
}

// The previous instalment by the number: after the separator ("/" counts as one), up to a second
// separator; 1 when that part is not a whole number.
TEST_F(GerarParcelas, NumeracaoPelaParcelaAnterior) {
  struct Caso {
    const char* numero;
    const char* primeira;
  } casos[] = {
      {"1000/7", "1000-08"},
      {"1000-2-X", "1000-03"},
      {"1000-A", "1000-01"},
      {"NF1001-09", "NF1001-10"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.numero);
    TearDown();
    SetUp();
    Titulo(QString::fromLatin1(c.numero));
    Gera(QStringLiteral("1"), false, kSucesso);
    ASSERT_EQ(parcelas().size(), 1);
    EXPECT_EQ(parcelas().first().section(QLatin1Char(' '), 0, 0), QString::fromLatin1(c.primeira));
  }
}

// Contract mode: the count is the total with the current title; the sum must match the contract in
// cents, and all copies fall due on the first due date ("Fixo").
TEST_F(GerarParcelas, ModoContrato) {
  struct Caso {
    double valor, contrato;
    const char* parcelas;
    int novos;
  } casos[] = {
      {250, 1000, "4", 3},
      {250, 1000, "3", 0},
      {100.10, 300.30, "3", 2},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.contrato);
    TearDown();
    SetUp();
    Titulo(QStringLiteral("1000-1"), c.valor);
    contrato = c.contrato;
    Gera(QString::fromLatin1(c.parcelas), true,
         c.novos ? kSucesso : QStringLiteral("Valor total parcelas diferente do valor do contrato !"));
    EXPECT_EQ(novos(), c.novos);
    for (const QString& p : parcelas()) EXPECT_TRUE(p.endsWith(QStringLiteral("10/01/2027 10/01/2027"))) << p.toStdString();
  }
}

// Leaving the count: empty, and a total that does not match the contract.
TEST_F(GerarParcelas, SaidaDaQuantidade) {
  Titulo(QStringLiteral("1000-1"));
  contrato = 1000;
  w->PreparaModo(true);
  EXPECT_TRUE(w->Label8->Visible());
  w->Edit1->SetText(QString());
  ui.AnswerBox(ui::mrOk, QStringLiteral("Digite a quantidade de parcelas !"));
  w->Edit1Exit(w->Edit1);
  w->Edit1->SetText(QStringLiteral("3"));
  ui.AnswerBox(ui::mrOk, QStringLiteral("Valor total parcelas diferente do valor do contrato !"));
  w->Edit1Exit(w->Edit1);
  EXPECT_EQ(w->Label8->Caption(), QStringLiteral("750,00"));
  w->Edit1->SetText(QStringLiteral("4"));
  w->Edit1Exit(w->Edit1);
  EXPECT_EQ(w->Label8->Caption(), QStringLiteral("1.000,00"));
  w->PreparaModo(false);
  EXPECT_FALSE(w->Label6->Visible());
  EXPECT_EQ(w->Edit1->Text(), QStringLiteral("1"));
  EXPECT_TRUE(w->Edit2->Visible());
  EXPECT_FALSE(w->Label3->Visible());
}

// No at the question creates nothing; a number that already exists stops the run, the copies made
// before it staying.
TEST_F(GerarParcelas, RecusaEDuplicado) {
  Titulo(QStringLiteral("1000-1"));
  Gera(QStringLiteral("3"), false, QString(), ui::mrNo);
  EXPECT_EQ(novos(), 0);
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, CODIGO_EMPRESA, "
                      "CODIGO_CLIENTE, SEQUENCIAL_ESPECIE_TITULO, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, "
                      "VALOR_RECEBIDO, ORIGEM) VALUES (1501, '1000-03', 1, 1, 1, TO_DATE('05/01/2027', 'DD/MM/YYYY'), "
                      "TRUNC(SYSDATE), TRUNC(SYSDATE), 10, 0, 'D')"));
  Gera(QStringLiteral("3"), false, QStringLiteral("Já existe um título a receber com este mesmo número"));
  EXPECT_EQ(parcelas(), QStringList{QStringLiteral("1000-02 09/02/2027 09/02/2027")});
}

}  // namespace

#include "receivables/u_titulo_receber_novo.h"
#include "receivables/u_titulo_receber_novo_detalhe.h"

namespace {

// From the title window's "G&erar Parcelas" without a contract window: afterwards the list shows the
// last instalment, in editing, and the window knows it generated instalments.
TEST_F(Instrucoes, JanelaDoTituloAbreAsParcelas) {
  CriaListaTituloReceber(nullptr);
  F_Titulo_Receber_Novo->Show();
  F_Titulo_Receber_Novo->AbreTitulo(0, 1000);
  db::TQuery& lista = *F_Titulo_Receber_Novo->Q_Titulo_Receber;
  ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm&) {
    ui.OnModal(QStringLiteral("F_GerarParcelasContasReceber"), [&](ui::TForm& f) {
      EXPECT_EQ(F_GerarParcelasContasReceber->Edit1->Text(), QStringLiteral("1"));
      EXPECT_EQ(F_GerarParcelasContasReceber->AdrockRadioGroup1->ItemIndex(), 1);
      F_GerarParcelasContasReceber->Edit1->SetText(QStringLiteral("2"));
      ui.AnswerBox(ui::mrYes, QStringLiteral("Confirma a criação das parcelas?"));
      ui.AnswerBox(ui::mrOk, QStringLiteral("Parcelas geradas com sucesso !"));
      F_GerarParcelasContasReceber->B_OK->Click();
      f.Close();
    });
    F_Titulo_Receber_Novo_Detalhe->b_parcela->Click();
    EXPECT_EQ(lista.FieldByName(QStringLiteral("NUMERO_TITULO")).AsString(), QStringLiteral("NF1001-03"));
    EXPECT_EQ(lista.State(), db::TDataSetState::dsEdit);
    EXPECT_EQ(F_Titulo_Receber_Novo_Detalhe->gerou_parcela, 1);
    lista.Cancel();
    lista.CancelUpdates();
    F_Titulo_Receber_Novo_Detalhe->Close();
  });
  F_Titulo_Receber_Novo->B_Altera->Click();
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER WHERE NUMERO_TITULO IN ('NF1001-02', 'NF1001-03') "
                               "AND CODIGO_CLIENTE = 1 AND VALOR = 1500"))
                .toInt(),
            2);
  TF_Titulo_Receber_Novo* l = F_Titulo_Receber_Novo;
  if (ui::Application().MainForm() == l) ui::Application().SetMainForm(nullptr);
  delete l;
  // The instalment window went with the title window: the next list makes one on its own titles.
  EXPECT_EQ(F_GerarParcelasContasReceber, nullptr);
}

}  // namespace
