// The values of one title payable in the three places that show them: the list's grid, the editor's
// "Documento" tab and its payment history. Each in cents, a value in a foreign currency with that
// currency. The expected values are worked out here in whole cents from the title's own amounts.
#include "tests/common/erp_test_db.h"
#include "core/u_kolva.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "platform/db/query.h"
#include "platform/rtl/format.h"
#include "platform/ui/application.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/testkit.h"
#include "tests/payables/no_editor.h"

namespace {

// Cents to the text the windows show ("6.673,69").
QString Texto(long long centavos) { return rtl::FormatFloat(QStringLiteral("#,##0.00"), centavos / 100.0); }
// a x b / 10^d in cents, to the nearest cent with halves up (a and b positive).
long long Produto(long long a, long long b, int d) {
  long long div = 1;
  for (int i = 0; i < d; ++i) div *= 10;
  return (a * b * 2 + div) / (2 * div);
}
// The text of the grid's first row under the visible column captioned `titulo`.
QString PrimeiraLinha(ui::TDBGrid* g, const char* titulo) {
  int visivel = 0;
  for (int i = 0; i < g->Columns().Count(); ++i) {
    const ui::TColumn* c = g->Columns()[i];
    if (!c->Visible) continue;
    if (c->Title == QString::fromUtf8(titulo)) return g->CellText(0, visivel);
    ++visivel;
  }
  return QStringLiteral("(no column %1)").arg(QString::fromUtf8(titulo));
}

// The texts of the grid's first row, visible column by visible column.
QStringList CelulasDaPrimeiraLinha(ui::TDBGrid* g) {
  QStringList celulas;
  for (int i = 0; i < g->VisibleColumnCount(); ++i) celulas << g->CellText(0, i);
  return celulas;
}
// The editor's payment history tab shown; its grid.
ui::TDBGrid* HistoricoAberto() {
  TF_Titulo_Pagar_Detalhe* e = F_Titulo_Pagar_Detalhe;
  e->PageControl1->SetActivePage(e->TabSheet3);
  e->PageControl1Change(e->PageControl1);
  return e->DBGridBaixa;
}

class ValoresTituloPagar : public ErpWindowTest {
 public:
  void SetUp() override {
    ErpWindowTest::SetUp();
    // Title 2950: US$ 1.234,56 less a rebate of 10,03, with a fine and a daily interest that do not
    // count yet (due in 20 days) and a slip fee of 6,80. Today's dollar is 5,45.
    exec(QStringLiteral(
        "INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_FORNECEDOR, "
        "SEQUENCIAL_ESPECIE_TITULO, NUMERO_TITULO, NUMERO_TITULO_BANCO, ORIGEM, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, "
        "DATA_VENCIMENTO, VALOR, VALOR_PAGO, ABATIMENTO, MULTA, MORA_DIARIA, TAXA_BOLETO, SITUACAO_APROVACAO, USUARIO_CRIACAO, "
        "CODIGO_USUARIO, DATA_CRIACAO) VALUES (2950, 1, 1, 6, 1, 'IMP-2950', '.', 'M', 2, TRUNC(SYSDATE), TRUNC(SYSDATE) + 20, "
        "TRUNC(SYSDATE) + 20, 1234.56, 0, 0, 24.69, 0.41, 6.80, 'N', 'KOLVA', 100, SYSDATE)"));
    // The rebate comes from the title's rebate occurrence ("ABATIMENTO CONCEDIDO", which adds).
    exec(QStringLiteral("UPDATE KOLVA_FIN.OCORRENCIA_PAGAR SET TIPO_MODIFICACAO = 'A' WHERE ID_OCORRENCIA_PAGAR = 4"));
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.HISTORICO_OCORRENCIA (ID_HISTORICO_OCORRENCIA, ID_OCORRENCIA_PAGAR, SEQUENCIAL_TITULO_PAGAR, "
                        "DATA, USUARIO, COMPLEMENTO, OBSERVACAO, DATA_CRIACAO) VALUES (950, 4, 2950, TRUNC(SYSDATE), 'KOLVA', '10,03', "
                        "'DIFERENÇA DE CÂMBIO', TRUNC(SYSDATE))"));
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, "
                        "CODIGO_OBJETO_CUSTO, VALOR) VALUES (950, 2950, 1, 1, 1234.56)"));
    ASSERT_EQ(one(QStringLiteral("SELECT KOLVA_FIN.VALOR_INDICE(2, TRUNC(SYSDATE)) FROM DUAL")).toString().replace(QLatin1Char(','), QLatin1Char('.')),
              QStringLiteral("5.45"));
    F_Titulo_Pagar = ui::Create<TF_Titulo_Pagar>(&ui::Application());
  }
  void TearDown() override {
    delete F_Titulo_Pagar;
    ErpWindowTest::TearDown();
  }
  // The text of the list's cell under the column captioned `titulo`, on the row of the title.
  static QString Celula(const char* titulo) { return PrimeiraLinha(F_Titulo_Pagar->DBGrid1, titulo); }
  static QString TextoDe(const char* nome) {
    auto* t = F_Titulo_Pagar_Detalhe->findChild<ui::TDBText*>(QString::fromLatin1(nome));
    return t ? t->text() : QStringLiteral("(no %1)").arg(QString::fromLatin1(nome));
  }
  // Opens the editor on the title and runs fn inside it; nothing is saved.
  void NoEditor(int chave, const std::function<void()>& fn) { NoEditorDoTitulo(ui, chave, fn); }
};

TEST_F(ValoresTituloPagar, ADollarTitleInTheListTheDocumentAndTheHistory) {
  const long long valor = 123456, abatimento = 1003, taxa = 680, dolar = 545;   // cents, and the rate x 100
  const long long aberto = valor - abatimento;                                   // 1.224,53 in dollars
  // The list: the value in dollars with its currency, the updated value its face at today's rate in
  // reais. The cell's value stays the number the list sorts, filters and sums.
  F_Titulo_Pagar->AbreTitulo(2950);
  ASSERT_EQ(F_Titulo_Pagar->DBGrid1->RowCount(), 1);
  EXPECT_EQ(Celula("Moeda"), QStringLiteral("US$"));
  EXPECT_EQ(Celula("Valor"), QStringLiteral("US$ ") + Texto(valor));
  EXPECT_EQ(Celula("Valor Pago"), QStringLiteral("US$ ") + Texto(0));
  EXPECT_DOUBLE_EQ(F_Titulo_Pagar->Q_TituloPagar->FieldByName(QStringLiteral("VALOR")).AsFloat(), valor / 100.0);
  EXPECT_EQ(Celula("Valor Atualizado"), Texto(Produto(valor, dolar, 2)));   // 6.728,35
  EXPECT_DOUBLE_EQ(F_Titulo_Pagar->Q_TituloPagar->FieldByName(QStringLiteral("VALOR_ATUALIZADO")).AsFloat(),
                   Produto(valor, dolar, 2) / 100.0);
  // The editor: "Documento" the database's updated value in dollars; the history its reais at today's
  // rate under "Moeda Nacional"; the row's net what would be paid today (the slip fee on top).
  NoEditor(2950, [&] {
    TF_Titulo_Pagar_Detalhe* e = F_Titulo_Pagar_Detalhe;
    EXPECT_EQ(e->lbValorAtualizado->Caption(), QStringLiteral("US$ ") + Texto(aberto));
    HistoricoAberto();
    EXPECT_TRUE(e->lbMoedaNacional->Caption().startsWith(QStringLiteral("Moeda Nacional (R$)")));
    EXPECT_EQ(TextoDe("DBTextValorAtualizado"), Texto(Produto(aberto, dolar, 2)));   // 6.673,69
    EXPECT_DOUBLE_EQ(F_Titulo_Pagar->Q_TituloPagar->FieldByName(QStringLiteral("VALOR_ATUALIZADO")).AsFloat(),
                     Produto(aberto, dolar, 2) / 100.0);
    EXPECT_DOUBLE_EQ(F_Titulo_Pagar->Q_TituloPagar->FieldByName(QStringLiteral("VALOR_LIQUIDO")).AsFloat(), (aberto + taxa) / 100.0);
  });
}

// Title 2000 (1.500,00, a discount of 30,00 until its discount date): "Documento" and the history show
// the same updated value; the net with the discount is what the row keeps for the payment modalities.
// A national value is shown alone in the list.
TEST_F(ValoresTituloPagar, ANationalTitleShowsOneUpdatedValue) {
  F_Titulo_Pagar->AbreTitulo(2000);
  ASSERT_EQ(F_Titulo_Pagar->DBGrid1->RowCount(), 1);
  EXPECT_EQ(Celula("Valor"), Texto(150000));
  EXPECT_EQ(Celula("Valor Pago"), Texto(0));
  NoEditor(2000, [&] {
    TF_Titulo_Pagar_Detalhe* e = F_Titulo_Pagar_Detalhe;
    EXPECT_EQ(e->lbValorAtualizado->Caption(), Texto(150000));
    e->PageControl1->SetActivePage(e->TabSheet3);
    e->PageControl1Change(e->PageControl1);
    EXPECT_EQ(TextoDe("DBTextValorAtualizado"), Texto(150000));
    EXPECT_DOUBLE_EQ(F_Titulo_Pagar->Q_TituloPagar->FieldByName(QStringLiteral("VALOR_LIQUIDO")).AsFloat(), 1470.0);
  });
}

// Title 2007 was paid in a currency of its own (800,00 of index 3): its history shows the payment's
// amounts with that currency; a national payment (title 2003) shows them alone.
TEST_F(ValoresTituloPagar, APaymentInAnotherCurrencyShowsItInTheHistory) {
  const QString cifra = one(QStringLiteral("SELECT CIFRA FROM KOLVA_FIN.INDICE WHERE CODIGO_INDICE = 3")).toString().trimmed();
  ASSERT_FALSE(cifra.isEmpty());
  F_Titulo_Pagar->AbreTitulo(2007);
  NoEditor(2007, [&] {
    TF_Titulo_Pagar_Detalhe* e = F_Titulo_Pagar_Detalhe;
    ASSERT_EQ(HistoricoAberto()->RowCount(), 1);
    const QStringList celulas = CelulasDaPrimeiraLinha(e->DBGridBaixa);
    EXPECT_TRUE(celulas.contains(cifra)) << celulas.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(celulas.contains(cifra + QLatin1Char(' ') + Texto(80000))) << celulas.join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(e->Q_Baixa->FieldByName(QStringLiteral("Valor_Bruto")).AsFloat(), 800.0);
  });
  F_Titulo_Pagar->AbreTitulo(2003);
  NoEditor(2003, [&] {
    ASSERT_GE(HistoricoAberto()->RowCount(), 1);
    const QStringList celulas = CelulasDaPrimeiraLinha(F_Titulo_Pagar_Detalhe->DBGridBaixa);
    EXPECT_TRUE(celulas.contains(Texto(275000))) << celulas.join(QLatin1Char('|')).toStdString();
  });
}

// A payment with a fine, interest and a discount, as the payment desk books it: the payment row, its
// bank movement of the net and the title settled. The history shows the row's parts and what was
// paid, and they add up (gross + additions - discounts = net); the list shows nothing left to pay.
// One title in reais, one in dollars paid in reais. The amounts are worked out here in whole cents.
class PagamentoComEncargos : public ValoresTituloPagar {
 public:
  struct Caso {
    int titulo, indice;
    long long valor, bruto, multa, juros, desconto1, desconto2;   // cents: the title in its currency, the payment in reais
    const char* cotacao;                                           // the payment's rate (1 for reais)
  };
  long long Liquido(const Caso& c) const { return c.bruto + c.multa + c.juros - c.desconto1 - c.desconto2; }
  void Paga(const Caso& c) {
    // cents as an SQL number
    auto dinheiro = [](long long x) { return QString::number(x / 100) + QLatin1Char('.') + QStringLiteral("%1").arg(x % 100, 2, 10, QLatin1Char('0')); };
    const QString v = dinheiro(c.valor);
    exec(QStringLiteral(
             "INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_FORNECEDOR, "
             "SEQUENCIAL_ESPECIE_TITULO, NUMERO_TITULO, NUMERO_TITULO_BANCO, ORIGEM, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, "
             "DATA_VENCIMENTO, DATA_BAIXA, VALOR, VALOR_PAGO, ABATIMENTO, MULTA, MORA_DIARIA, SITUACAO_APROVACAO, USUARIO_CRIACAO, "
             "CODIGO_USUARIO, DATA_CRIACAO) VALUES (%1, 1, 1, 6, 1, 'PG-%1', '.', 'M', %2, TRUNC(SYSDATE) - 40, TRUNC(SYSDATE) - 10, "
             "TRUNC(SYSDATE) - 10, TRUNC(SYSDATE) - 2, %3, %3, 0, 2, 0.1, 'N', 'KOLVA', 100, SYSDATE)")
             .arg(c.titulo).arg(c.indice).arg(v));
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, "
                        "CODIGO_OBJETO_CUSTO, VALOR) VALUES (%1, %1, 1, 1, %2)").arg(c.titulo).arg(v));
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, DATA, "
                        "CODIGO_HISTORICO, CODIGO_ESPECIE_MOVIMENTO, DOCUMENTO, COMPLEMENTO, VALOR, ORIGEM, CODIGO_EMPRESA, "
                        "CODIGO_EMPRESA_LOCAL, MOEDA) VALUES (%1, 1, TRUNC(SYSDATE) - 2, 1, 'DEB', 'PG%1', 'PAGAMENTO PG-%1', %2, 'P', 1, 1, 1)")
             .arg(c.titulo).arg(dinheiro(Liquido(c))));
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, SEQUENCIAL_MOVIMENTO_BANCARIO, "
                        "CODIGO_TIPO_BAIXA, DATA_PAGAMENTO, VALOR_BRUTO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, VALOR_LIQUIDO, "
                        "MOEDA_PAGAMENTO, VALOR_COTACAO, USUARIO, DATA_CRIACAO) VALUES (%1, %1, %1, 1, TRUNC(SYSDATE) - 2, %2, %3, %4, %5, %6, %7, "
                        "1, %8, 'KOLVA', TRUNC(SYSDATE) - 2)")
             .arg(c.titulo)
             .arg(dinheiro(c.bruto), dinheiro(c.multa), dinheiro(c.juros), dinheiro(c.desconto1), dinheiro(c.desconto2), dinheiro(Liquido(c)),
                  QString::fromLatin1(c.cotacao)));
  }
  // The texts of the history grid's first row, by column caption.
  static QString Historico(const char* titulo) { return PrimeiraLinha(F_Titulo_Pagar_Detalhe->DBGridBaixa, titulo); }
};

TEST_F(PagamentoComEncargos, TheHistoryAddsUpAndTheListHasNothingLeft) {
  // Title 2960: R$ 1.000,00 paid 8 days late with a fine of 20,00, interest 3,35 and discounts of
  // 15,00 and 0,10. Title 2961: US$ 1.000,00 paid in reais at 5,20 (gross 5.200,00) with a fine of
  // 104,00, interest 2,60 and a discount of 52,00; today's dollar is 5,45.
  const Caso casos[] = {{2960, 1, 100000, 100000, 2000, 335, 1500, 10, "1"}, {2961, 2, 100000, 520000, 10400, 260, 5200, 0, "5.20"}};
  for (const Caso& c : casos) Paga(c);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.titulo);
    const QString moeda = c.indice == 1 ? QString() : QStringLiteral("US$ ");
    F_Titulo_Pagar->AbreTitulo(c.titulo);
    ASSERT_EQ(F_Titulo_Pagar->DBGrid1->RowCount(), 1);
    EXPECT_EQ(Celula("Valor Pago"), moeda + Texto(c.valor));
    EXPECT_EQ(Celula("Valor Atualizado"), Texto(0));
    EXPECT_DOUBLE_EQ(F_Titulo_Pagar->Q_TituloPagar->FieldByName(QStringLiteral("VALOR_ABERTO")).AsFloat(), 0.0);
    EXPECT_DOUBLE_EQ(F_Titulo_Pagar->Q_TituloPagar->FieldByName(QStringLiteral("VALOR_ATUALIZADO_DOLAR")).AsFloat(), 0.0);
    NoEditor(c.titulo, [&] {
      TF_Titulo_Pagar_Detalhe* e = F_Titulo_Pagar_Detalhe;
      ASSERT_EQ(HistoricoAberto()->RowCount(), 1);
      EXPECT_EQ(Historico("Bruto"), Texto(c.bruto));
      EXPECT_EQ(Historico("Acréscimos"), Texto(c.multa + c.juros));
      EXPECT_EQ(Historico("Descontos"), Texto(c.desconto1 + c.desconto2));
      EXPECT_EQ(Historico("Líquido"), Texto(Liquido(c)));
      EXPECT_EQ(Historico("Documento"), QStringLiteral("(DEB) PG%1").arg(c.titulo));
      // what was paid in reais, and nothing open
      EXPECT_EQ(e->DBTextLiquidadoN->text(), Texto(Liquido(c)));
      EXPECT_EQ(e->DBText11->text(), Texto(0));
    });
  }
  // The bank moved the net of each payment.
  for (const Caso& c : casos)
    EXPECT_EQ(one(QStringLiteral("SELECT M.VALOR - P.VALOR_BRUTO - P.ACRESCIMO1 - P.ACRESCIMO2 + P.DESCONTO1 + P.DESCONTO2 "
                                 "FROM KOLVA_FIN.MOVIMENTO_BANCARIO M, KOLVA_FIN.PAGAMENTO_TITULO P "
                                 "WHERE M.SEQUENCIAL_MOVIMENTO_BANCARIO = P.SEQUENCIAL_MOVIMENTO_BANCARIO AND P.SEQUENCIAL_TITULO_PAGAR = %1")
                      .arg(c.titulo))
                  .toFloat(),
              0.0);
}

}  // namespace
