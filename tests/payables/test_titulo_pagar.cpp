// The titles payable list and the title payable editor, driven offscreen on the embedded ERP database.
#include <QApplication>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "tests/common/erp_test_db.h"
#include "core/u_kolva.h"
#include "erpdb/erpdb.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/rtl/format.h"
#include "platform/ui/application.h"
#include "platform/ui/testkit.h"
#include "tests/common/recusa_linha.h"

namespace {

using db::TDataSetState;
using rtl::EncodeDate;

// ---- The updated value, a table of titles and days ----

TEST(ValorAtualizado, TableOfTitlesAndDays) {
  const double seg = EncodeDate(2026, 12, 14);   // a Monday
  const double sab = seg - 2, dom = seg - 1, sex = seg - 3;
  struct Caso {
    const char* nome;
    ValoresTituloPagar t;
    double hoje, esperado;
  };
  auto titulo = [](double valor) {
    ValoresTituloPagar t;
    t.valor = valor;
    return t;
  };
  std::vector<Caso> casos;
  {
    auto t = titulo(1000);
    t.multa = 20;
    t.mora_diaria = 1;
    t.data_vencimento_original = sab - 7;
    t.data_baixa = seg - 1;
    casos.push_back({"settled: nothing to pay", t, seg, 0});
  }
  {
    auto t = titulo(1000);
    t.multa = 20;
    t.mora_diaria = 1;
    t.data_vencimento_original = sab;
    casos.push_back({"Monday, due on the Saturday before: not late", t, seg, 1000});
    casos.push_back({"Tuesday, due on the Saturday before: three days late", t, seg + 1, 1023});
    t.data_vencimento_original = dom;
    casos.push_back({"Monday, due on the Sunday before: not late", t, seg, 1000});
    casos.push_back({"Tuesday, due on the Sunday before: two days late", t, seg + 1, 1022});
    t.data_vencimento_original = sex;
    casos.push_back({"Monday, due on the Friday before: three days late", t, seg, 1023});
    t.data_vencimento_original = seg;
    casos.push_back({"due today: not late", t, seg, 1000});
  }
  {
    auto t = titulo(1000);
    t.abatimento = 100;
    t.multa = 20;
    t.mora_diaria = 1;
    t.taxa_boleto = 2;
    t.data_vencimento_original = seg;
    casos.push_back({"rebate, fine, three days of interest and the slip fee", t, seg + 3, 925});
  }
  {
    auto t = titulo(500);
    t.desconto = 10;
    t.desconto_percentual = true;
    t.data_vencimento_original = seg + 10;
    t.data_desconto = seg;
    casos.push_back({"10% discount up to today", t, seg, 450});
    t.data_desconto = seg - 1;
    casos.push_back({"10% discount that ended yesterday", t, seg, 500});
    t.desconto_percentual = false;
    t.desconto = 30;
    t.data_desconto = seg + 5;
    casos.push_back({"discount of 30 by amount", t, seg, 470});
  }
  {
    auto t = titulo(1000);
    t.desconto_diario = 2;
    t.data_vencimento_original = seg + 5;
    casos.push_back({"daily discount for five days early", t, seg, 990});
    casos.push_back({"daily discount on the due date", t, seg + 5, 1000});
    t.desconto = 50;
    t.data_desconto = seg + 5;
    casos.push_back({"without a rebate both discounts apply", t, seg, 940});
    t.abatimento = 100;
    casos.push_back({"with a rebate only the discount applies", t, seg, 850});
    t.desconto = 0;
    casos.push_back({"with a rebate and no discount the daily discount applies", t, seg, 890});
  }
  {
    auto t = titulo(1000);
    t.valor_juros = 15;
    t.data_vencimento_original = seg + 3;
    casos.push_back({"interest amount counts whatever the day", t, seg, 1015});
    auto s = titulo(1000);
    s.multa = 20;
    s.mora_diaria = 1;
    casos.push_back({"no original due date: never late", s, seg, 1000});
  }
  for (const Caso& c : casos) EXPECT_DOUBLE_EQ(ValorAtualizadoTituloPagar(c.t, c.hoje), c.esperado) << c.nome;
}

// ---- The list and the editor on the demo database ----

class TitulosPagar : public ErpWindowTest {
 public:
  void SetUp() override {
    ErpWindowTest::SetUp();
    // The cost-sum check on closing has tests of its own: here no species demands a distribution.
    exec(QStringLiteral("UPDATE KOLVA_FIN.ESPECIE_TITULO SET OBRIGATORIO_RATEIO_CUSTO_PAGAR = 0"));
  }
  void TearDown() override {
    delete F_Titulo_Pagar;
    ErpWindowTest::TearDown();
  }
  std::set<int> keys(const QString& sql) {
    db::TQuery q;
    q.SQL.SetText(sql);
    q.Open();
    std::set<int> r;
    for (q.First(); !q.Eof(); q.Next()) r.insert(static_cast<int>(q.Fields(0).AsInteger()));
    return r;
  }
  std::set<int> listed() {
    std::set<int> r;
    db::TQuery& q = *F_Titulo_Pagar->Q_TituloPagar;
    for (q.First(); !q.Eof(); q.Next()) r.insert(static_cast<int>(q.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).AsInteger()));
    return r;
  }
  // The list as the contract window creates it: hidden, never shown.
  TF_Titulo_Pagar* CriaOculta() {
    F_Titulo_Pagar = ui::Create<TF_Titulo_Pagar>(&ui::Application());
    return F_Titulo_Pagar;
  }
  TF_Titulo_Pagar* AbreLista() {
    CriaOculta();
    F_Titulo_Pagar->Show();
    return F_Titulo_Pagar;
  }
  db::TField& F(const char* nome) { return F_Titulo_Pagar->Q_TituloPagar->FieldByName(QString::fromLatin1(nome)); }
  bool Grava() { return ui::SafeCall([] { F_Titulo_Pagar_Detalhe->B_Grava->Click(); }); }
  void Fecha() {
    if (!F_Titulo_Pagar_Detalhe->Visible()) return;
    F_Titulo_Pagar->Q_TituloPagar->Cancel();
    F_Titulo_Pagar->Q_TituloPagar->CancelUpdates();
    F_Titulo_Pagar_Detalhe->Close();
  }
  long long titulos() { return one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR")).toInt(); }
  // A complete expense title of supplier 6.
  void Preenche() {
    F("CODIGO_FORNECEDOR").SetAsInteger(6);
    F("RAZAO_SOCIAL_FORNECEDOR").SetAsString(QStringLiteral("ACOS PAULISTA LTDA"));
    F("NUMERO_TITULO").SetAsString(QStringLiteral("DESP-01"));
    F("VALOR").SetAsFloat(321.45);
    F("DATA_VENCIMENTO_ORIGINAL").SetAsDateTime(rtl::Date() + 20);
    F("DATA_VENCIMENTO").SetAsDateTime(rtl::Date() + 20);
  }
};

const QString kPermitidos = QStringLiteral(
    " FROM KOLVA_FIN.TITULO_PAGAR T WHERE T.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM KOLVA.EMPRESAS_PERMITIDAS)"
    " AND T.CODIGO_EMPRESA_LOCAL IN (SELECT CODIGO_EMPRESA FROM KOLVA.EMPRESAS_PERMITIDAS)"
    " AND T.CODIGO_INDICE IS NOT NULL"
    " AND EXISTS (SELECT 1 FROM KOLVA_FIN.ESPECIE_TITULO_USUARIO U WHERE U.ID_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO AND U.USUARIO = USER)");

// The three state boxes: each combination lists what its description says.
TEST_F(TitulosPagar, StateBoxesSelectOpenSettledAndOverdueTitles) {
  AbreLista();
  const QString sel = QStringLiteral("SELECT T.SEQUENCIAL_TITULO_PAGAR") + kPermitidos;
  const QString aberto = QStringLiteral(" AND T.DATA_BAIXA IS NULL");
  const QString aVencer = QStringLiteral(" AND T.DATA_VENCIMENTO >= TRUNC(SYSDATE)");
  const QString vencido = QStringLiteral(" AND T.DATA_VENCIMENTO < TRUNC(SYSDATE)");
  const QString liquidado = QStringLiteral(" AND T.DATA_BAIXA IS NOT NULL");
  struct Caso {
    bool a, l, v;
    QString onde;
  };
  const Caso casos[] = {
      {true, false, false, aberto + aVencer},
      {true, true, false, QStringLiteral(" AND (T.DATA_VENCIMENTO >= TRUNC(SYSDATE) OR T.DATA_BAIXA IS NOT NULL)")},
      {true, false, true, aberto},
      {false, true, false, liquidado},
      {false, true, true, vencido},
      {false, false, true, aberto + vencido},
      {true, true, true, QString()},
      {false, false, false, QString()},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.onde.toStdString() + (c.a ? " A" : "") + (c.l ? " L" : "") + (c.v ? " V" : ""));
    F_Titulo_Pagar->CheckBox1->SetChecked(c.a);
    F_Titulo_Pagar->CheckBox2->SetChecked(c.l);
    F_Titulo_Pagar->CheckBox3->SetChecked(c.v);
    F_Titulo_Pagar->B_Pesquisa->Click();
    const std::set<int> esperado = keys(sel + c.onde);
    EXPECT_FALSE(esperado.empty());
    EXPECT_EQ(listed(), esperado);
  }
  // PagFor: only unsettled titles waiting for an electronic payment return, whatever the boxes say.
  F_Titulo_Pagar->CheckBox4->click();
  EXPECT_TRUE(F_Titulo_Pagar->CheckBox1->Checked());
  EXPECT_TRUE(F_Titulo_Pagar->CheckBox3->Checked());
  EXPECT_FALSE(F_Titulo_Pagar->CheckBox2->Checked());
  F_Titulo_Pagar->B_Pesquisa->Click();
  EXPECT_EQ(listed(), keys(sel + aberto +
                           QStringLiteral(" AND EXISTS (SELECT 1 FROM KOLVA_FIN.ITEM_PAGAMENTO_ELETRONICO I WHERE "
                                          "I.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND I.RETORNO IS NULL)")));
  F_Titulo_Pagar->CheckBox2->click();
  EXPECT_FALSE(F_Titulo_Pagar->CheckBox4->Checked());
}

// The "PagFor" column shows the second picture exactly for the titles with an electronic payment
// still waiting for the bank's return, the first for every other; releasing the mouse over the grid
// brings the column back to 40 pixels.
TEST_F(TitulosPagar, PagForPictureFollowsTheWaitingPayment) {
  AbreLista();
  F_Titulo_Pagar->CheckBox1->SetChecked(true);
  F_Titulo_Pagar->CheckBox2->SetChecked(true);
  F_Titulo_Pagar->CheckBox3->SetChecked(true);
  F_Titulo_Pagar->B_Pesquisa->Click();
  const std::set<int> aguardando = keys(QStringLiteral(
      "SELECT DISTINCT I.SEQUENCIAL_TITULO_PAGAR FROM KOLVA_FIN.ITEM_PAGAMENTO_ELETRONICO I WHERE I.RETORNO IS NULL"));
  ui::TDBGrid* g = F_Titulo_Pagar->DBGrid1;
  ASSERT_EQ(g->VisibleColumn(10)->FieldName, QStringLiteral("RETORNO"));
  ASSERT_GT(g->RowCount(), 0);
  int primeira = 0, segunda = 0;
  for (int r = 0; r < g->RowCount(); ++r) {
    const int chave = g->CellText(r, 1).toInt();
    const int esperado = aguardando.count(chave) ? 1 : 0;
    SCOPED_TRACE(chave);
    EXPECT_EQ(g->CellPicture(r, 10), esperado);
    (esperado ? segunda : primeira)++;
    EXPECT_EQ(g->CellPicture(r, 9), -1);   // other columns keep their text
  }
  EXPECT_GT(primeira, 0);
  EXPECT_GT(segunda, 0);
  // A title whose waiting payment comes back switches to the first picture on the next search.
  const int volta = *aguardando.begin();
  exec(QStringLiteral("UPDATE KOLVA_FIN.ITEM_PAGAMENTO_ELETRONICO SET RETORNO = 1 WHERE SEQUENCIAL_TITULO_PAGAR = %1").arg(volta));
  F_Titulo_Pagar->B_Pesquisa->Click();
  bool visto = false;
  for (int r = 0; r < g->RowCount(); ++r)
    if (g->CellText(r, 1).toInt() == volta) {
      visto = true;
      EXPECT_EQ(g->CellPicture(r, 10), 0);
    }
  EXPECT_TRUE(visto);
  // Where the picture goes: 14 pixels right of and 2 below the cell's corner, 17 x 16.
  g->resize(2000, 400);
  g->scrollTo(g->model()->index(0, 10));
  const QRect cell = g->visualRect(g->model()->index(0, 10));
  const QRect fig = g->CellPictureRect(0, 10);
  EXPECT_EQ(fig.topLeft(), cell.topLeft() + QPoint(14, 2));
  EXPECT_EQ(fig.width(), std::min(17, cell.width() - 14));
  EXPECT_EQ(fig.height(), std::min(16, cell.height() - 2));
  // Mouse released over the grid: the column is 40 wide again (or as wide as its whole title "PagFor").
  const int estreita = g->columnWidth(10);
  EXPECT_GE(estreita, 40);
  EXPECT_LT(estreita, 120);
  g->VisibleColumn(10)->Width = 120;
  g->Columns().Changed();
  QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(g->VisibleColumn(10)->Width, 40);
  EXPECT_EQ(g->columnWidth(10), estreita);
}

// The payment history of one title on a small fixture: invoice payments (one the rebate of a
// merchandise return), workflow payments (only the pending one shows), in date order.
TEST_F(TitulosPagar, PaymentHistoryUnitesInvoiceAndPendingWorkflowPayments) {
  for (const char* t : {"KOLVA_FIN.PAGAMENTO_TITULO", "KOLVA_FIN.PAGAMENTO_FATURA", "KOLVA_GER.PAGAMENTO_FATURA_WF",
                        "KOLVA_FIN.ESTORNO_PAGAMENTO_TITULO"})
    exec(QStringLiteral("DELETE FROM %1 WHERE SEQUENCIAL_TITULO_PAGAR = 2000").arg(QString::fromLatin1(t)));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.PAGAMENTO_FATURA (SEQUENCIAL_PAGAMENTO_FATURA, SEQUENCIAL_TITULO_PAGAR, CODIGO_TIPO_BAIXA, DATA,"
                      " VALOR_BRUTO, DESCONTO1, VALOR_LIQUIDO, USUARIO, DATA_CRIACAO) VALUES"
                      " (9101, 2000, 1, TRUNC(SYSDATE) - 2, 100, 5, 95, 'KOLVA', TRUNC(SYSDATE) - 2)"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.PAGAMENTO_FATURA (SEQUENCIAL_PAGAMENTO_FATURA, SEQUENCIAL_TITULO_PAGAR, CODIGO_TIPO_BAIXA, DATA,"
                      " VALOR_BRUTO, VALOR_LIQUIDO, USUARIO, DATA_CRIACAO) VALUES"
                      " (9102, 2000, 1, TRUNC(SYSDATE) - 9, 40, 40, 'KOLVA', TRUNC(SYSDATE) - 9)"));
  // A direct payment without a bank movement.
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, CODIGO_TIPO_BAIXA, "
                      "DATA_PAGAMENTO, VALOR_BRUTO, VALOR_LIQUIDO, DATA_CRIACAO) VALUES (9001, 2000, 1, TRUNC(SYSDATE) - 12, 25, 25, TRUNC(SYSDATE) - 12)"));
  exec(QStringLiteral("INSERT INTO KOLVA_MAT.NOTA_DEVOLUCAO (ID_NOTA_DEVOLUCAO, NUMERO_NOTA_SAIDA, CODIGO_EMPRESA, VALOR) VALUES (9201, 4711, 1, 100)"));
  exec(QStringLiteral("INSERT INTO KOLVA_MAT.NOTA_DEVOLUCAO_ABATIMENTO (ID_NOTA_DEVOLUCAO_ABATIMENTO, ID_NOTA_DEVOLUCAO, SEQUENCIAL_TITULO_PAGAR,"
                      " SEQUENCIAL_PAGAMENTO_FATURA, VALOR) VALUES (9301, 9201, 2000, 9101, 100)"));
  exec(QStringLiteral("INSERT INTO KOLVA_GER.PAGAMENTO_FATURA_WF (ID_PAGAMENTO_FATURA_WF, SEQUENCIAL_TITULO_PAGAR, DATA, VALOR_BRUTO,"
                      " ACRESCIMO1, ACRESCIMO2, VALOR_LIQUIDO, SITUACAO, USUARIO, DATA_CRIACAO) VALUES"
                      " (9401, 2000, TRUNC(SYSDATE) - 5, 60, 1.5, 2, 63.5, 'P', 'KOLVA', TRUNC(SYSDATE) - 5)"));
  exec(QStringLiteral("INSERT INTO KOLVA_GER.PAGAMENTO_FATURA_WF (ID_PAGAMENTO_FATURA_WF, SEQUENCIAL_TITULO_PAGAR, DATA, VALOR_BRUTO,"
                      " VALOR_LIQUIDO, SITUACAO, USUARIO, DATA_CRIACAO) VALUES"
                      " (9402, 2000, TRUNC(SYSDATE) - 7, 70, 70, 'A', 'KOLVA', TRUNC(SYSDATE) - 7)"));
  CriaOculta();
  const QString especie = one(QStringLiteral("SELECT E.CODIGO_ESPECIE FROM KOLVA_FIN.ESPECIE_TITULO E, KOLVA_FIN.TITULO_PAGAR T"
                                             " WHERE E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO"
                                             " AND T.SEQUENCIAL_TITULO_PAGAR = 2000")).toString();
  db::TQuery& b = *F_Titulo_Pagar->Editor()->Q_Baixa;
  b.Close();
  b.ParamByName(QStringLiteral("sequencial")).SetValue(rtl::Variant(2000));
  b.Open();
  struct Linha {
    QString situacao, documento;
    double acrescimos, descontos, liquido, bruto;
  };
  const Linha esperado[] = {
      {QStringLiteral("Aprovado"), QString(), 0, 0, 25, 25},
      {QStringLiteral("Aprovado"), QStringLiteral("(") + especie + QStringLiteral(") NF-45100"), 0, 0, 40, 40},
      {QStringLiteral("Aguardando Aprovação"), QStringLiteral("(") + especie + QStringLiteral(") NF-45100"), 3.5, 0, 63.5, 60},
      {QStringLiteral("Aprovado"), QStringLiteral("(DEV-NF: 4711)"), 0, 5, 95, 100},
  };
  b.First();
  for (const Linha& l : esperado) {
    ASSERT_FALSE(b.Eof());
    SCOPED_TRACE(l.documento.toStdString());
    EXPECT_EQ(b.FieldByName(QStringLiteral("Situacao")).AsString(), l.situacao);
    EXPECT_EQ(b.FieldByName(QStringLiteral("Documento")).AsString(), l.documento);
    EXPECT_DOUBLE_EQ(b.FieldByName(QStringLiteral("Acrescimos")).AsFloat(), l.acrescimos);
    EXPECT_DOUBLE_EQ(b.FieldByName(QStringLiteral("Descontos")).AsFloat(), l.descontos);
    EXPECT_DOUBLE_EQ(b.FieldByName(QStringLiteral("Valor_Liquido")).AsFloat(), l.liquido);
    EXPECT_DOUBLE_EQ(b.FieldByName(QStringLiteral("Valor_Bruto")).AsFloat(), l.bruto);
    EXPECT_EQ(b.FieldByName(QStringLiteral("Estorno")).AsInteger(), 0);
    b.Next();
  }
  EXPECT_TRUE(b.Eof());
}

// A user whose employee row does not let them see others' titles, or who has no employee row,
// sees only the titles they created, of the species allowed to them.
TEST_F(TitulosPagar, UserWithoutTheRightSeesOnlyTheirOwnTitles) {
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_PAGAR SET USUARIO_CRIACAO = 'MARIA' WHERE SEQUENCIAL_TITULO_PAGAR IN (2000, 2001, 2003)"));
  exec(QStringLiteral("UPDATE KOLVA_RH.FUNCIONARIO SET VISUALIZAR_TITULO_PAGAR = 1 WHERE USERNAME = 'MARIA'"));
#ifdef KOLVA_TEST_ON_POSTGRESQL
  erpdb::SetUser(database->engine(), QStringLiteral("MARIA"), 2);
#else
  erpdb::SetUser(handle, QStringLiteral("MARIA"), 2);
#endif
  AbreLista();
  F_Titulo_Pagar->CheckBox1->SetChecked(true);
  F_Titulo_Pagar->CheckBox2->SetChecked(true);
  F_Titulo_Pagar->CheckBox3->SetChecked(true);
  F_Titulo_Pagar->B_Pesquisa->Click();
  EXPECT_EQ(listed().size(), keys(QStringLiteral("SELECT T.SEQUENCIAL_TITULO_PAGAR") + kPermitidos).size());   // may see all
  exec(QStringLiteral("UPDATE KOLVA_RH.FUNCIONARIO SET VISUALIZAR_TITULO_PAGAR = 0 WHERE USERNAME = 'MARIA'"));
  F_Titulo_Pagar->B_Pesquisa->Click();
  EXPECT_EQ(listed(), std::set<int>({2000, 2001}));   // 2003 is of a species MARIA may not use
  exec(QStringLiteral("DELETE FROM KOLVA_RH.FUNCIONARIO WHERE USERNAME = 'MARIA'"));
  F_Titulo_Pagar->B_Pesquisa->Click();
  EXPECT_EQ(listed(), std::set<int>({2000, 2001}));
}

// The search field and operator: ">=" twice in a row and then another company give the same
// conditions; a value that does not convert leaves the list closed.
TEST_F(TitulosPagar, SearchByValueDoesNotCarryOperatorsOver) {
  AbreLista();
  F_Titulo_Pagar->CheckBox1->SetChecked(true);
  F_Titulo_Pagar->CheckBox2->SetChecked(true);
  F_Titulo_Pagar->CheckBox3->SetChecked(true);
  F_Titulo_Pagar->ComboBox1->SetItemIndex(9);   // Valor
  F_Titulo_Pagar->ComboBox1Change(nullptr);
  EXPECT_EQ(F_Titulo_Pagar->ComboBox2->Items().first(), QStringLiteral("="));
  F_Titulo_Pagar->ComboBox2->SetItemIndex(4);   // ">="
  F_Titulo_Pagar->Word_Search->SetText(QStringLiteral("2750"));
  const std::set<int> esperado = keys(QStringLiteral("SELECT T.SEQUENCIAL_TITULO_PAGAR") + kPermitidos + QStringLiteral(" AND T.VALOR >= 2750"));
  ASSERT_FALSE(esperado.empty());
  F_Titulo_Pagar->B_Pesquisa->Click();
  EXPECT_EQ(listed(), esperado);
  F_Titulo_Pagar->B_Pesquisa->Click();
  EXPECT_EQ(listed(), esperado);
  F_Titulo_Pagar->Combo_Empresa->SetKeyValue(rtl::Variant(1));
  F_Titulo_Pagar->Combo_EmpresaCloseUp(nullptr);
  EXPECT_EQ(listed(), keys(QStringLiteral("SELECT T.SEQUENCIAL_TITULO_PAGAR") + kPermitidos +
                           QStringLiteral(" AND T.VALOR >= 2750 AND T.CODIGO_EMPRESA = 1")));
  // Text fields: "Contendo" in capitals.
  F_Titulo_Pagar->Combo_Empresa->SetKeyValue(rtl::Variant(0));
  F_Titulo_Pagar->ComboBox1->SetItemIndex(0);
  F_Titulo_Pagar->ComboBox1Change(nullptr);
  F_Titulo_Pagar->Word_Search->SetText(QStringLiteral(" cte-7 "));
  F_Titulo_Pagar->B_Pesquisa->Click();
  EXPECT_EQ(listed(), keys(QStringLiteral("SELECT T.SEQUENCIAL_TITULO_PAGAR") + kPermitidos + QStringLiteral(" AND T.NUMERO_TITULO LIKE '%CTE-7%'")));
  // A value that is not a number.
  F_Titulo_Pagar->ComboBox1->SetItemIndex(9);
  F_Titulo_Pagar->ComboBox1Change(nullptr);
  F_Titulo_Pagar->Word_Search->SetText(QStringLiteral("abc"));
  ui.AllowErrors();
  EXPECT_FALSE(ui::SafeCall([] { F_Titulo_Pagar->B_Pesquisa->Click(); }));
  EXPECT_FALSE(F_Titulo_Pagar->Q_TituloPagar->Active());
}

// The computed columns of one title in dollars and one in reais.
TEST_F(TitulosPagar, ComputedColumnsOfNationalAndForeignTitles) {
  CriaOculta();
  F_Titulo_Pagar->AbreTitulo(2005);
  ASSERT_EQ(F_Titulo_Pagar->Q_TituloPagar->RecordCount(), 1);
  const double cotacao = one(QStringLiteral("SELECT KOLVA_FIN.VALOR_INDICE(2, TRUNC(SYSDATE)) FROM DUAL")).toFloat();
  ASSERT_GT(cotacao, 0);
  EXPECT_DOUBLE_EQ(F("COTACAO_HOJE").AsFloat(), cotacao);
  EXPECT_NEAR(F("VALOR_TITULO").AsFloat(), 12000 * cotacao, 1e-6);
  EXPECT_NEAR(F("VALOR_ATUALIZADO").AsFloat(), 12000 * cotacao, 1e-6);   // nothing settled
  EXPECT_DOUBLE_EQ(F("VALOR_ATUALIZADO_DOLAR").AsFloat(), 12000);
  EXPECT_EQ(F("SITUACAO").AsString(), QStringLiteral("Pendente"));
  F_Titulo_Pagar->AbreTitulo(2000);
  EXPECT_DOUBLE_EQ(F("VALOR_TITULO").AsFloat(), 1500);
  EXPECT_DOUBLE_EQ(F("COTACAO_HOJE").AsFloat(), 1);
  EXPECT_EQ(F("DESC_TIPO_DESCONTO").AsString(), QStringLiteral("$"));
  EXPECT_EQ(F("RAZAO_SOCIAL_FORNECEDOR").AsString(), one(QStringLiteral("SELECT RAZAO_SOCIAL FROM KOLVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 6")).toString());
  // A settled title is listed for its key whatever the state boxes.
  F_Titulo_Pagar->AbreTitulo(2003, 0, QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("N"));
  EXPECT_EQ(listed(), std::set<int>({2003}));
  // Every title of the whole list once, each with its own currency's rate of the day.
  F_Titulo_Pagar->AbreTitulo(0, 0, QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"));
  db::TQuery& q = *F_Titulo_Pagar->Q_TituloPagar;
  ASSERT_GT(q.RecordCount(), 2);
  EXPECT_EQ(static_cast<size_t>(q.RecordCount()), listed().size());
  std::set<int> moedas;
  for (q.First(); !q.Eof(); q.Next()) {
    const int indice = static_cast<int>(F("CODIGO_INDICE").AsInteger());
    moedas.insert(indice);
    EXPECT_DOUBLE_EQ(F("COTACAO_HOJE").AsFloat(),
                     one(QStringLiteral("SELECT KOLVA_FIN.VALOR_INDICE(%1, TRUNC(SYSDATE)) FROM DUAL").arg(indice)).toFloat())
        << "title " << F("SEQUENCIAL_TITULO_PAGAR").AsInteger();
    EXPECT_EQ(F("COTACAO_DIA").AsString(),
              one(QStringLiteral("SELECT TO_CHAR(TRUNC(SYSDATE), 'DD/MM/YYYY') || ' - ' || "
                                 "TO_CHAR(KOLVA_FIN.VALOR_INDICE(%1, TRUNC(SYSDATE)), 'FM9990D000') FROM DUAL")
                      .arg(indice))
                  .toString())
        << "title " << F("SEQUENCIAL_TITULO_PAGAR").AsInteger();
  }
  EXPECT_GE(moedas.size(), 2u);
}

// A list only shown and searched builds no editor; a caller's opening does, as the list's global
// editor, and the editor goes with its list.
TEST_F(TitulosPagar, EditorIsMadeWhenTheListFirstNeedsIt) {
  AbreLista();
  ASSERT_GT(F_Titulo_Pagar->Q_TituloPagar->RecordCount(), 0);
  EXPECT_EQ(F_Titulo_Pagar_Detalhe, nullptr);
  F_Titulo_Pagar->AbreTitulo(2000);
  ASSERT_NE(F_Titulo_Pagar_Detalhe, nullptr);
  EXPECT_EQ(F_Titulo_Pagar->Editor(), F_Titulo_Pagar_Detalhe);
  EXPECT_EQ(F_Titulo_Pagar_Detalhe->MainTable, F_Titulo_Pagar->Q_TituloPagar);
  delete F_Titulo_Pagar;
  EXPECT_EQ(F_Titulo_Pagar_Detalhe, nullptr);
}

// The payment modality column: the one description of the title's modality rows, "DIVERSAS" for two
// different ones, nothing without a row or with descriptions left empty.
TEST_F(TitulosPagar, ModalityColumnNamesTheOneDescriptionOrDiversas) {
  struct Caso {
    const char* nome;
    std::vector<const char*> descricoes;   // nullptr: a row without a description
    const char* esperado;                  // nullptr: null
  };
  const Caso casos[] = {
      {"no modality row", {}, nullptr},
      {"one row", {"PIX"}, "PIX"},
      {"the same description twice", {"TED", "TED"}, "TED"},
      {"two descriptions", {"TED", "BOLETO"}, "DIVERSAS"},
      {"one description and a row without", {"PIX", nullptr}, "PIX"},
      {"only rows without a description", {nullptr, nullptr}, nullptr},
      {"three rows, two descriptions", {"PIX", nullptr, "PIX "}, "DIVERSAS"},
  };
  CriaOculta();
  for (const Caso& c : casos) {
    exec(QStringLiteral("DELETE FROM KOLVA_FIN.TITULO_PAGAR_MODALIDADE WHERE SEQUENCIAL_TITULO_PAGAR = 2000"));
    int id = 900000;
    for (const char* d : c.descricoes)
      exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_PAGAR_MODALIDADE (ID_TITULO_PAGAR_MODALIDADE, SEQUENCIAL_TITULO_PAGAR, VALOR, "
                          "DESCRICAO_MODALIDADE) VALUES (%1, 2000, 1, %2)")
               .arg(++id)
               .arg(d ? QStringLiteral("'%1'").arg(QString::fromLatin1(d)) : QStringLiteral("NULL")));
    F_Titulo_Pagar->AbreTitulo(2000);
    ASSERT_EQ(F_Titulo_Pagar->Q_TituloPagar->RecordCount(), 1) << c.nome;
    const db::TField& f = F("DESCRICAO_MODALIDADE_PAGAMENTO");
    if (c.esperado) EXPECT_EQ(f.AsString(), QString::fromLatin1(c.esperado)) << c.nome;
    else EXPECT_TRUE(f.IsNull()) << c.nome;
  }
}

// A new title as the list's New button creates it: the defaults, then a save that writes one row
// with the update object's rules.
TEST_F(TitulosPagar, NewTitleDefaultsAndSave) {
  AbreLista();
  const long long antes = titulos();
  double chave = 0;
  ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::TForm&) {
    EXPECT_EQ(F_Titulo_Pagar->Q_TituloPagar->State(), TDataSetState::dsInsert);
    chave = F("SEQUENCIAL_TITULO_PAGAR").AsFloat();
    EXPECT_GE(chave, 3000);
    EXPECT_EQ(F("CODIGO_EMPRESA").AsInteger(), 1);
    EXPECT_EQ(F("CODIGO_EMPRESA_LOCAL").AsInteger(), 1);
    EXPECT_EQ(F("ORIGEM").AsString(), QStringLiteral("D"));
    EXPECT_EQ(F("USUARIO_CRIACAO").AsString(), QStringLiteral("KOLVA"));
    EXPECT_EQ(F("MODALIDADE_PAGAMENTO").AsString(), QStringLiteral("00"));
    EXPECT_EQ(F("CODIGO_ESPECIE").AsString(), QStringLiteral("DUP"));
    EXPECT_EQ(F("TIPO_DESCONTO").AsString(), QStringLiteral("P"));
    EXPECT_EQ(F("DESC_TIPO_DESCONTO").AsString(), QStringLiteral("%"));
    EXPECT_EQ(F("CODIGO_INDICE").AsInteger(), 1);
    EXPECT_DOUBLE_EQ(F("VALOR").AsFloat(), 0);
    EXPECT_DOUBLE_EQ(F("MULTA").AsFloat(), 0);
    EXPECT_EQ(F("DATA_EMISSAO").AsDateTime(), rtl::Date());
    Preenche();
    F("ABATIMENTO").SetAsFloat(77);   // no abatement occurrence: saved as 0
    F("NUMERO_TITULO_BANCO").Clear();
    F("MULTA").Clear();
    F("DATA_VENCIMENTO").SetAsDateTime(rtl::Date() + 20.75);
    EXPECT_TRUE(Grava());
    Fecha();
  });
  F_Titulo_Pagar->B_Novo->Click();
  EXPECT_EQ(titulos(), antes + 1);
  EXPECT_FALSE(database->InTransaction());
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("SELECT NUMERO_TITULO_BANCO, MULTA, ABATIMENTO, DATA_VENCIMENTO, VALOR, SEQUENCIAL_ESPECIE_TITULO, ORIGEM, "
                               "TIPO_DESCONTO FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :C"));
  q.ParamByName(QStringLiteral("C")).SetAsFloat(chave);
  q.Open();
  ASSERT_FALSE(q.IsEmpty());
  EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("."));
  EXPECT_DOUBLE_EQ(q.Fields(1).AsFloat(), 0);
  EXPECT_DOUBLE_EQ(q.Fields(2).AsFloat(), 0);
  EXPECT_EQ(q.Fields(3).AsDateTime(), rtl::Date() + 20);   // stored without the time
  EXPECT_DOUBLE_EQ(q.Fields(4).AsFloat(), 321.45);
  EXPECT_EQ(q.Fields(5).AsInteger(), 1);
  EXPECT_EQ(q.Fields(6).AsString(), QStringLiteral("D"));
  EXPECT_EQ(q.Fields(7).AsString(), QStringLiteral("P"));
}

// A new title of a species that demands a distribution is stored by Grava; the window then stays
// open, saying so, until its cost lines add up to its value (Sair and Esc say it again).
TEST_F(TitulosPagar, SavedTitleWaitsForItsDistributionToClose) {
  exec(QStringLiteral("UPDATE KOLVA_FIN.ESPECIE_TITULO SET OBRIGATORIO_RATEIO_CUSTO_PAGAR = 1 WHERE SEQUENCIAL_ESPECIE_TITULO = 1"));
  AbreLista();
  const long long antes = titulos();
  const QString aviso = QStringLiteral(
      "O título está gravado, mas o total do rateio custo ( 0,00 ) não confere com o \nvalor do título ( 321,45 ) !\n"
      "Distribua o valor na aba \"Distribuição Financeira\" até que o total confira: só então a janela pode ser fechada.");
  ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::TForm& f) {
    const double chave = F("SEQUENCIAL_TITULO_PAGAR").AsFloat();
    Preenche();
    ui.AnswerBox(ui::mrOk, QStringLiteral("O título está gravado"));
    Grava();
    EXPECT_TRUE(f.Visible());
    EXPECT_EQ(titulos(), antes + 1);
    ui.AnswerBox(ui::mrOk, QStringLiteral("O título está gravado"));
    F_Titulo_Pagar_Detalhe->B_Sair->Click();
    ui.AnswerBox(ui::mrOk, QStringLiteral("O título está gravado"));
    ui::testkit::Press(&f, Qt::Key_Escape);
    EXPECT_TRUE(f.Visible());
    ASSERT_EQ(ui.boxes.size(), 3u);
    for (const auto& b : ui.boxes) EXPECT_EQ(b.PlainText(), aviso);
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, VALOR) VALUES (970, %1, 321.45)")
             .arg(chave, 0, 'f', 0));
    F_Titulo_Pagar_Detalhe->B_Sair->Click();
    EXPECT_FALSE(f.Visible());
    if (f.Visible()) Fecha();
  });
  F_Titulo_Pagar->B_Novo->Click();
  EXPECT_EQ(titulos(), antes + 1);
  EXPECT_FALSE(database->InTransaction());
}

// Each check refuses with its message; the editor stays in editing with what the user typed and
// nothing is written.
TEST_F(TitulosPagar, EachCheckBeforeSaveRefusesWithItsMessage) {
  // The demo database gives expense titles an emission window of five days.
  ASSERT_EQ(one(QStringLiteral("SELECT VALOR_N FROM KOLVA_FIS.PARAMETRO_CONTABIL WHERE NOME = 'p$dias_emissao_titulo_avulso'")).toInt(), 5);
  exec(QStringLiteral("UPDATE KOLVA_MAT.FORNECEDOR SET SITUACAO = 'I' WHERE CODIGO_FORNECEDOR = 8"));
  struct Caso {
    const char* nome;
    std::function<void(TitulosPagar&)> estraga;
    QString mensagem;
  };
  const std::vector<Caso> casos = {
      {"numero", [](TitulosPagar& t) { t.F("NUMERO_TITULO").Clear(); }, QStringLiteral("Numero do Titulo Precisa Ser Preenchido !")},
      {"fornecedor", [](TitulosPagar& t) { t.F("RAZAO_SOCIAL_FORNECEDOR").Clear(); }, QStringLiteral("Fornecedor inexistente ou inativo!")},
      {"valor zero", [](TitulosPagar& t) { t.F("VALOR").SetAsFloat(0); },
       QStringLiteral("O valor do título deve ser maior que zero! Informe o valor do título.")},
      {"valor negativo", [](TitulosPagar& t) { t.F("VALOR").SetAsFloat(-195); },
       QStringLiteral("O valor do título deve ser maior que zero! Informe o valor do título.")},
      {"fornecedor inativo", [](TitulosPagar& t) { t.F("CODIGO_FORNECEDOR").SetAsInteger(8); },
       QStringLiteral("ATENÇÃO: Este fornecedor está inativo !")},
      {"contrato", [](TitulosPagar& t) { t.F("ORIGEM").SetAsString(QStringLiteral("T")); }, QStringLiteral("É necessário informar o contrato !")},
      {"contrato de outro fornecedor",
       [](TitulosPagar& t) {
         t.F("ORIGEM").SetAsString(QStringLiteral("T"));
         t.F("ID_CONTRATO").SetAsInteger(2);
       },
       QStringLiteral("Este contrato não pertence a este fornecedor !")},
      {"desconto sem data", [](TitulosPagar& t) { t.F("DESCONTO").SetAsFloat(5); },
       QStringLiteral("Foi informado Desconto para este Título mas não foi informado a Data Limite do Desconto. Por favor, verifique!")},
      {"especie", [](TitulosPagar& t) { t.F("CODIGO_ESPECIE").SetAsString(QStringLiteral("XYZ")); },
       QStringLiteral("Espécie de título não permitida para o usuário! Por favor, verifique!")},
      {"emissao amanha", [](TitulosPagar& t) { t.F("DATA_EMISSAO").SetAsDateTime(rtl::Date() + 1); },
       QStringLiteral("Data de Emissão não permitida!\n Informe uma data entre ") +
           rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), rtl::Date() - 5) + QStringLiteral(" e ") +
           rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), rtl::Date())},
      {"emissao seis dias", [](TitulosPagar& t) { t.F("DATA_EMISSAO").SetAsDateTime(rtl::Date() - 6); },
       QStringLiteral("Data de Emissão não permitida!")},
  };
  AbreLista();
  const long long antes = titulos();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::TForm&) {
      Preenche();
      c.estraga(*this);
      const QString numero = F("NUMERO_TITULO").AsString();
      const double valor = F("VALOR").AsFloat();
      ui.AnswerBox(ui::mrOk, c.mensagem);
      EXPECT_FALSE(Grava());
      EXPECT_TRUE(F_Titulo_Pagar_Detalhe->Visible());
      EXPECT_EQ(F_Titulo_Pagar->Q_TituloPagar->State(), TDataSetState::dsInsert);
      EXPECT_EQ(F("NUMERO_TITULO").AsString(), numero);
      EXPECT_DOUBLE_EQ(F("VALOR").AsFloat(), valor);
      EXPECT_FALSE(database->InTransaction());
      Fecha();
    });
    F_Titulo_Pagar->B_Novo->Click();
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_TRUE(ui.boxes.back().PlainText().startsWith(c.mensagem)) << ui.boxes.back().PlainText().toStdString();
    EXPECT_EQ(titulos(), antes);
  }
  // Five days ago is inside the window.
  ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::TForm&) {
    Preenche();
    F("DATA_EMISSAO").SetAsDateTime(rtl::Date() - 5);
    EXPECT_TRUE(Grava());
    Fecha();
  });
  F_Titulo_Pagar->B_Novo->Click();
  EXPECT_EQ(titulos(), antes + 1);
}

// A user without any allowed species gets species 0 and no code, and cannot save.
TEST_F(TitulosPagar, UserWithoutSpeciesGetsNoneAndIsRefused) {
  exec(QStringLiteral("DELETE FROM KOLVA_FIN.ESPECIE_TITULO_USUARIO WHERE USUARIO = 'KOLVA'"));
  AbreLista();
  ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::TForm&) {
    EXPECT_EQ(F("SEQUENCIAL_ESPECIE_TITULO").AsInteger(), 0);
    EXPECT_TRUE(F("CODIGO_ESPECIE").IsNull());
    Preenche();
    ui.AnswerBox(ui::mrOk, QStringLiteral("Espécie de Título não permitida para o usuário! Por favor, verifique!"));
    EXPECT_FALSE(Grava());
    Fecha();
  });
  F_Titulo_Pagar->B_Novo->Click();
}

// The contract window's way: hidden list, one title with every state, Edit; an approved title of a
// company that does not allow changes opens read-only.
TEST_F(TitulosPagar, DrivenHiddenForOneTitleAndEdited) {
  CriaOculta();
  F_Titulo_Pagar->AbreTitulo(2000, 0, QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"));
  ASSERT_EQ(listed(), std::set<int>({2000}));
  ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::TForm&) {
    EXPECT_TRUE(F_Titulo_Pagar_Detalhe->AtivaOuDesativa);
    EXPECT_EQ(F_Titulo_Pagar->Q_TituloPagar->State(), TDataSetState::dsEdit);
    EXPECT_FALSE(F_Titulo_Pagar_Detalhe->b_parcela->Enabled());
    F("OBSERVACAO").SetAsString(QStringLiteral("ALTERADO PELO CONTRATO"));
    EXPECT_TRUE(Grava());
    Fecha();
  });
  F_Titulo_Pagar->B_Altera->Click();
  EXPECT_EQ(one(QStringLiteral("SELECT OBSERVACAO FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2000")).toString(),
            QStringLiteral("ALTERADO PELO CONTRATO"));
  EXPECT_FALSE(F_Titulo_Pagar->Log_Kolva.isEmpty());

  exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_PAGAR_APROVACAO (ID_TITULO_PAGAR_APROVACAO, SEQUENCIAL_TITULO_PAGAR, TIPO, USUARIO, DATA) "
                      "VALUES (900, 2000, 'A', 'KOLVA', SYSDATE)"));
  exec(QStringLiteral("UPDATE KOLVA_FIN.PARAMETROS SET ALTERA_TITULO_PAGAR = 0 WHERE CODIGO_EMPRESA = 1"));
  F_Titulo_Pagar->AbreTitulo(2000);
  EXPECT_EQ(F("EXISTE_APROVACAO").AsInteger(), 1);
  ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::TForm&) {
    EXPECT_FALSE(F_Titulo_Pagar_Detalhe->AtivaOuDesativa);
    EXPECT_EQ(F_Titulo_Pagar->Q_TituloPagar->State(), TDataSetState::dsBrowse);
    EXPECT_FALSE(F_Titulo_Pagar_Detalhe->B_Grava->Enabled());
    F_Titulo_Pagar_Detalhe->Close();
  });
  F_Titulo_Pagar->B_Altera->Click();
  exec(QStringLiteral("UPDATE KOLVA_FIN.PARAMETROS SET ALTERA_TITULO_PAGAR = 1 WHERE CODIGO_EMPRESA = 1"));
  ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::TForm&) {
    EXPECT_TRUE(F_Titulo_Pagar_Detalhe->AtivaOuDesativa);
    EXPECT_EQ(F_Titulo_Pagar->Q_TituloPagar->State(), TDataSetState::dsEdit);
    Fecha();
  });
  F_Titulo_Pagar->B_Altera->Click();
}

#ifdef KOLVA_TEST_ON_POSTGRESQL
// The server ends the desk's connection while the clerk edits the title (a restart, a terminated
// session, a network gone): the save is refused saying the connection was lost and nothing was
// written, the window stays in editing with what the clerk typed and no transaction is left open;
// the next save connects again and writes it.
TEST_F(TitulosPagar, ALostConnectionRefusesTheSaveKeepsTheEditAndTheNextSaveWrites) {
  CriaOculta();
  F_Titulo_Pagar->AbreTitulo(2000, 0, QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"));
  const QString antes = one(QStringLiteral("SELECT OBSERVACAO FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2000")).toString();
  ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::TForm&) {
    F("OBSERVACAO").SetAsString(QStringLiteral("DEPOIS DA QUEDA"));
    const auto pid = one(QStringLiteral("SELECT PG_BACKEND_PID() FROM DUAL")).toInt();
    kolvatest::AdminSql(QStringLiteral("SELECT pg_terminate_backend(%1, 10000)").arg(pid));
    ui.AllowErrors();
    EXPECT_FALSE(Grava());
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_TRUE(ui.errors[0].contains(QStringLiteral("A conexão com o servidor de banco de dados foi perdida e nada do que estava "
                                                     "sendo gravado foi gravado")))
        << ui.errors[0].toStdString();
    EXPECT_EQ(F_Titulo_Pagar->Q_TituloPagar->State(), TDataSetState::dsEdit);
    EXPECT_EQ(F("OBSERVACAO").AsString(), QStringLiteral("DEPOIS DA QUEDA"));
    EXPECT_FALSE(database->InTransaction());
    EXPECT_EQ(one(QStringLiteral("SELECT OBSERVACAO FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2000")).toString(), antes);
    EXPECT_TRUE(Grava());
    Fecha();
  });
  F_Titulo_Pagar->B_Altera->Click();
  EXPECT_EQ(one(QStringLiteral("SELECT OBSERVACAO FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2000")).toString(),
            QStringLiteral("DEPOIS DA QUEDA"));
}
#endif

// Deleting: titles of other windows' origins are refused, and so are approved and paid titles.
TEST_F(TitulosPagar, DeleteRefusesOtherOriginsAndApprovedTitles) {
  AbreLista();
  F_Titulo_Pagar->AbreTitulo(2000);   // origin "M"
  ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
  ui.AnswerBox(ui::mrOk, QStringLiteral("Atenção! Só é permitido excluir Títulos de Origem Notas de Entrada"));
  ui::SafeCall([] { F_Titulo_Pagar->B_Exclui->Click(); });
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2000")).toInt(), 1);
  exec(QStringLiteral("UPDATE KOLVA.CONFIG_KOLVA SET APROVACAO_PAGAMENTO = 1"));
  F_Titulo_Pagar->AbreTitulo(2003);   // origin "D", approved
  const long long aprovacoes = one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR_APROVACAO WHERE SEQUENCIAL_TITULO_PAGAR = 2003 AND TIPO = 'A'")).toInt();
  if (aprovacoes == 0)
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_PAGAR_APROVACAO (ID_TITULO_PAGAR_APROVACAO, SEQUENCIAL_TITULO_PAGAR, TIPO, USUARIO, DATA) "
                        "VALUES (901, 2003, 'A', 'KOLVA', SYSDATE)"));
  ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
  ui.AnswerBox(ui::mrOk, QStringLiteral("Atenção! Não é permitido excluir um título já aprovado!"));
  ui::SafeCall([] { F_Titulo_Pagar->B_Exclui->Click(); });
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2003")).toInt(), 1);
  EXPECT_FALSE(database->InTransaction());
  exec(QStringLiteral("DELETE FROM KOLVA_FIN.TITULO_PAGAR_APROVACAO WHERE SEQUENCIAL_TITULO_PAGAR = 2003"));
  // Without approvals the title is still paid in full: its payment keeps it.
  F_Titulo_Pagar->AbreTitulo(2003);
  ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
  ui.AnswerBox(ui::mrOk, QStringLiteral("Atenção! Não é permitido excluir um título que possui baixas (pagamentos)!"));
  ui::SafeCall([] { F_Titulo_Pagar->B_Exclui->Click(); });
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2003")).toInt(), 1);
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_TITULO_PAGAR = 2003")).toInt(), 1);
}

// A title with a payment cannot be deleted; a title without one goes with every row that belongs to
// it, in one transaction: a database that refuses the title's own delete keeps them all.
TEST_F(TitulosPagar, DeleteRefusesAPaidTitleAndTakesItsRowsAlongInOneTransaction) {
  exec(QStringLiteral(
      "INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_FORNECEDOR, "
      "SEQUENCIAL_ESPECIE_TITULO, NUMERO_TITULO, NUMERO_TITULO_BANCO, ORIGEM, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, "
      "DATA_VENCIMENTO, VALOR, VALOR_PAGO, SITUACAO_APROVACAO, USUARIO_CRIACAO) "
      "VALUES (2960, 1, 1, 6, 1, 'EXC-01', '.', 'D', 1, TRUNC(SYSDATE), TRUNC(SYSDATE) + 10, TRUNC(SYSDATE) + 10, 500, 0, 'N', 'KOLVA')"));
  exec(QStringLiteral("UPDATE KOLVA.CONFIG_KOLVA SET APROVACAO_PAGAMENTO = 0"));   // an endorsement does not refuse
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.OCORRENCIA_PAGAR (ID_OCORRENCIA_PAGAR, DESCRICAO, TIPO_COMPLEMENTO, ATUALIZA_TITULO) "
                      "VALUES (990, 'AVISO', 'V', 0)"));
  const QStringList dependentes = {
      "INSERT INTO KOLVA_FIN.TITULO_PAGAR_MODALIDADE (ID_TITULO_PAGAR_MODALIDADE, SEQUENCIAL_TITULO_PAGAR, VALOR) VALUES (960, 2960, 500)",
      "INSERT INTO KOLVA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, VALOR) VALUES (960, 2960, 500)",
      "INSERT INTO KOLVA_FIN.HISTORICO_OCORRENCIA (ID_HISTORICO_OCORRENCIA, ID_OCORRENCIA_PAGAR, SEQUENCIAL_TITULO_PAGAR, DATA) "
      "VALUES (960, 990, 2960, SYSDATE)",
      "INSERT INTO KOLVA_FIN.TITULO_PAGAR_ANEXOS (ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR, NOME_ARQUIVO) VALUES (960, 2960, 'nf.pdf')",
      "INSERT INTO KOLVA_FIN.TITULO_PAGAR_APROVACAO (ID_TITULO_PAGAR_APROVACAO, SEQUENCIAL_TITULO_PAGAR, TIPO) VALUES (960, 2960, 'V')"};
  for (const QString& sql : dependentes) exec(sql);
  auto restantes = [&] {
    int n = 0;
    for (const char* t : {"TITULO_PAGAR", "TITULO_PAGAR_MODALIDADE", "CUSTO_TITULO_PAGAR", "HISTORICO_OCORRENCIA",
                          "TITULO_PAGAR_ANEXOS", "TITULO_PAGAR_APROVACAO", "PAGAMENTO_TITULO", "PAGAMENTO_FATURA"})
      n += one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.%1 WHERE SEQUENCIAL_TITULO_PAGAR = 2960").arg(QString::fromLatin1(t))).toInt();
    return n;
  };
  AbreLista();
  const QString temBaixas = QStringLiteral("Atenção! Não é permitido excluir um título que possui baixas (pagamentos)!");
  // Paid by bank, or by invoice: refused, nothing goes.
  for (const QString& pagamento :
       {QStringLiteral("INSERT INTO KOLVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, CODIGO_TIPO_BAIXA, "
                       "DATA_PAGAMENTO, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (960, 2960, 1, SYSDATE, 200, 200)"),
        QStringLiteral("INSERT INTO KOLVA_FIN.PAGAMENTO_FATURA (SEQUENCIAL_PAGAMENTO_FATURA, SEQUENCIAL_TITULO_PAGAR, CODIGO_TIPO_BAIXA, "
                       "DATA, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (960, 2960, 1, SYSDATE, 200, 200)")}) {
    exec(pagamento);
    F_Titulo_Pagar->AbreTitulo(2960);
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
    ui.AnswerBox(ui::mrOk, temBaixas);
    ui::SafeCall([] { F_Titulo_Pagar->B_Exclui->Click(); });
    EXPECT_EQ(restantes(), 7);
    EXPECT_FALSE(database->InTransaction());
    EXPECT_EQ(F_Titulo_Pagar->Q_TituloPagar->RecordCount(), 1);
    exec(QStringLiteral("DELETE FROM KOLVA_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_TITULO_PAGAR = 2960"));
    exec(QStringLiteral("DELETE FROM KOLVA_FIN.PAGAMENTO_FATURA WHERE SEQUENCIAL_TITULO_PAGAR = 2960"));
  }
  ASSERT_EQ(restantes(), 5 + 1);
  // The database refuses the title's own delete: the rows deleted before it come back.
  ASSERT_TRUE(erptest::PlantaRecusa(*database, QStringLiteral("recusa_2960"), QStringLiteral("KOLVA_FIN.TITULO_PAGAR"),
                                    QStringLiteral("DELETE"), QStringLiteral("OLD.SEQUENCIAL_TITULO_PAGAR = 2960"),
                                    QStringLiteral("título bloqueado")));
  F_Titulo_Pagar->AbreTitulo(2960);
  ui.AllowErrors();
  ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
  EXPECT_FALSE(ui::SafeCall([] { F_Titulo_Pagar->B_Exclui->Click(); }));
  ASSERT_EQ(ui.errors.size(), 1u);
  EXPECT_TRUE(ui.errors[0].contains(QStringLiteral("título bloqueado"))) << ui.errors[0].toStdString();
  EXPECT_EQ(restantes(), 6);
  EXPECT_FALSE(database->InTransaction());
  // Without the refusal everything goes.
  ASSERT_TRUE(erptest::RetiraRecusa(*database, QStringLiteral("recusa_2960"), QStringLiteral("KOLVA_FIN.TITULO_PAGAR")));
  F_Titulo_Pagar->AbreTitulo(2960);
  ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
  F_Titulo_Pagar->B_Exclui->Click();
  EXPECT_EQ(restantes(), 0);
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.OCORRENCIA_PAGAR WHERE ID_OCORRENCIA_PAGAR = 990")).toInt(), 1);
}

// The write checks again: a payment that reached the title after the question was answered (another
// desk's) refuses the delete there, and nothing of the title goes.
TEST_F(TitulosPagar, TheDeletesWriteRefusesATitleWithPayments) {
  exec(QStringLiteral(
      "INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_FORNECEDOR, "
      "SEQUENCIAL_ESPECIE_TITULO, NUMERO_TITULO, ORIGEM, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO, VALOR) "
      "VALUES (2961, 1, 1, 6, 1, 'EXC-02', 'D', 1, TRUNC(SYSDATE), TRUNC(SYSDATE) + 10, 300)"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, VALOR) VALUES (961, 2961, 300)"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, CODIGO_TIPO_BAIXA, "
                      "DATA_PAGAMENTO, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (961, 2961, 1, SYSDATE, 300, 300)"));
  try {
    ExcluiDependentesTitulo(rtl::Variant(2961));
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("possui baixas"))) << e.what();
  }
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2961")).toInt(), 1);
}

// The value exits while editing, and the instalment button refuses a value that is not above 0.
TEST_F(TitulosPagar, ValueExitsAndTheInstalmentButton) {
  AbreLista();
  ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::TForm&) {
    auto* e = F_Titulo_Pagar_Detalhe;
    ui.AnswerBox(ui::mrOk, QStringLiteral("Valor deve ser digitado !"));
    EXPECT_FALSE(ui::SafeCall([&] { e->b_parcela->Click(); }));   // value 0
    Preenche();
    F("VALOR").SetAsFloat(1000);
    F("JUROS_MULTA").SetAsFloat(2);
    e->dbMultaPercExit(nullptr);
    EXPECT_DOUBLE_EQ(F("MULTA").AsFloat(), 20);
    F("VALOR_JUROS").SetAsFloat(15);
    F("JUROS_MORA").SetAsFloat(0.1);
    e->dbMoraPercExit(nullptr);
    EXPECT_DOUBLE_EQ(F("MORA_DIARIA").AsFloat(), 1);
    EXPECT_DOUBLE_EQ(F("VALOR_JUROS").AsFloat(), 0);   // daily interest clears the interest amount
    F("VALOR_JUROS").SetAsFloat(15);
    e->DBEdit12Exit(nullptr);
    EXPECT_DOUBLE_EQ(F("MORA_DIARIA").AsFloat(), 0);   // and the other way round
    EXPECT_DOUBLE_EQ(F("JUROS_MORA").AsFloat(), 0);
    // Not late, 15 of interest: the net value is 1015.
    EXPECT_DOUBLE_EQ(F("VALOR_LIQUIDO").AsFloat(), 1015);
    F("DESCONTO").SetAsFloat(10);
    F("DATA_DESCONTO").SetAsDateTime(rtl::Date() + 30);   // after the due date
    ui.AnswerBox(ui::mrOk, QStringLiteral("ATENÇÃO: A Data Limite para o Desconto não pode ser maior que a Data de Vencimento do Título!"));
    e->DBEdit8Exit(nullptr);
    EXPECT_TRUE(F("DATA_DESCONTO").IsNull());
    F("DESCONTO_DIARIO").SetAsFloat(1);
    e->DBEdit16Exit(nullptr);
    EXPECT_DOUBLE_EQ(F("DESCONTO").AsFloat(), 0);   // the daily discount clears the discount
    Fecha();
  });
  F_Titulo_Pagar->B_Novo->Click();
}

// A foreign currency without a rate today is refused instead of valuing the title at 0; the
// national currency counts 1.
TEST_F(TitulosPagar, RateOfACurrencyWithoutARate) {
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.INDICE (CODIGO_INDICE, DESCRICAO, SIGLA, CIFRA) VALUES (9, 'IENE', 'JPY', '¥')"));
  CriaOculta();
  F_Titulo_Pagar->AbreTitulo(2000);
  auto* e = F_Titulo_Pagar_Detalhe;
  EXPECT_DOUBLE_EQ(e->Busca_Cotacao_Moeda(rtl::Variant(1)), 1);
  EXPECT_GT(e->Busca_Cotacao_Moeda(rtl::Variant(2)), 0);
  ui.AnswerBox(ui::mrOk, QStringLiteral("Não existe cotação da moeda"));
  EXPECT_FALSE(ui::SafeCall([&] { e->Busca_Cotacao_Moeda(rtl::Variant(9)); }));
}

// The contract window's way for a new title: hidden list, a row inserted and filled by the caller,
// the editor shown; the save writes the caller's values.
TEST_F(TitulosPagar, ContractWindowInsertsATitleThroughTheList) {
  CriaOculta();
  F_Titulo_Pagar->FormShow(nullptr);   // the contract window runs the show handler itself
  F_Titulo_Pagar->v_CadastroContrato = true;
  F_Titulo_Pagar->v_ValorContrato = 30000;
  F_Titulo_Pagar->AbreTitulo(0, 0);
  F_Titulo_Pagar->NovoTitulo();
  EXPECT_EQ(F("ORIGEM").AsString(), QStringLiteral("D"));   // the defaults ran
  F("ID_CONTRATO").SetAsInteger(1);
  F("ORIGEM").SetAsString(QStringLiteral("T"));
  Preenche();
  F("CODIGO_FORNECEDOR").SetAsInteger(1);
  F("RAZAO_SOCIAL_FORNECEDOR").SetAsString(QStringLiteral("Aços Paulista Ltda"));
  F("NUMERO_TITULO").SetAsString(QStringLiteral("1-4"));
  F_Titulo_Pagar_Detalhe->AtivaOuDesativa = true;
  const double chave = F("SEQUENCIAL_TITULO_PAGAR").AsFloat();
  ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::TForm&) {
    EXPECT_EQ(F_Titulo_Pagar->Q_TituloPagar->State(), TDataSetState::dsInsert);
    EXPECT_TRUE(Grava());
  });
  F_Titulo_Pagar_Detalhe->ShowModal();
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("SELECT ID_CONTRATO, ORIGEM, NUMERO_TITULO FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :C"));
  q.ParamByName(QStringLiteral("C")).SetAsFloat(chave);
  q.Open();
  ASSERT_FALSE(q.IsEmpty());
  EXPECT_EQ(q.Fields(0).AsInteger(), 1);
  EXPECT_EQ(q.Fields(1).AsString(), QStringLiteral("T"));
  EXPECT_EQ(q.Fields(2).AsString(), QStringLiteral("1-4"));
  EXPECT_EQ(F("SEQUENCIAL_TITULO_PAGAR").AsFloat(), chave);   // what the caller reads afterwards
}

// Closing a title whose due date is closer to its issue than the company's minimum keeps the
// editor open (a row being edited is marked modified and passes); with no minimum it closes.
TEST_F(TitulosPagar, MinimumDueDaysKeepTheEditorOpen) {
  exec(QStringLiteral("UPDATE KOLVA_FIN.PARAMETROS SET DIAS_MINIMO_VENCIMENTO = 30 WHERE CODIGO_EMPRESA = 1"));
  CriaOculta();
  F_Titulo_Pagar->AbreTitulo(2000);   // issued 10 days ago, due in 15: 25 days
  ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::TForm&) {
    // Saved, the row is no longer marked modified: the close after the save is refused.
    F("OBSERVACAO").SetAsString(QStringLiteral("PRAZO CURTO"));
    ui.AnswerBox(ui::mrOk, QStringLiteral("O prazo de vencimento deve ser maior que 30 dias!"));
    EXPECT_TRUE(Grava());
    EXPECT_TRUE(F_Titulo_Pagar_Detalhe->Visible());
    EXPECT_EQ(F_Titulo_Pagar_Detalhe->PageControl1->ActivePage(), F_Titulo_Pagar_Detalhe->TabSheet1);
    exec(QStringLiteral("UPDATE KOLVA_FIN.PARAMETROS SET DIAS_MINIMO_VENCIMENTO = 0 WHERE CODIGO_EMPRESA = 1"));
    F_Titulo_Pagar_Detalhe->Close();
  });
  F_Titulo_Pagar->B_Altera->Click();
  EXPECT_EQ(F_Titulo_Pagar->Q_TituloPagar->State(), TDataSetState::dsBrowse);
}

// The audit row: written and committed when auditing is on; inside a merchandise return's
// transaction it joins that transaction and the block does not commit.
TEST_F(TitulosPagar, AuditRowIsWrittenAndLeavesAReturnsTransactionAlone) {
  CriaOculta();
  auto linhas = [&] { return one(QStringLiteral("SELECT COUNT(*) FROM KOLVA.LOG_KOLVA WHERE FORM = 'F_Titulo_Pagar'")).toInt(); };
  QString texto = QStringLiteral("Chave: 2000");
  F_Titulo_Pagar->Registra_Log_Kolva(texto, QStringLiteral("Altera"), QStringLiteral("F_Titulo_Pagar"));
  EXPECT_EQ(linhas(), 0);   // auditing off
  EXPECT_TRUE(texto.isEmpty());
  exec(QStringLiteral("UPDATE KOLVA.CONFIG_KOLVA SET ATIVA_LOG_AUDITORIA = 1"));
  texto = QStringLiteral("Chave: 2000; Valor: 1.500,00");
  F_Titulo_Pagar->Registra_Log_Kolva(texto, QStringLiteral("Altera"), QStringLiteral("F_Titulo_Pagar"));
  EXPECT_EQ(linhas(), 1);
  EXPECT_FALSE(database->InTransaction());
  EXPECT_EQ(one(QStringLiteral("SELECT OBSERVACAO || '|' || ACTION || '|' || USUARIO FROM KOLVA.LOG_KOLVA WHERE FORM = 'F_Titulo_Pagar'")).toString(),
            QStringLiteral("Chave: 2000; Valor: 1.500,00|Altera|KOLVA"));
  F_Titulo_Pagar->utiliza_devolucao = 1;
  database->StartTransaction();
  texto = QStringLiteral("Número: 1");
  F_Titulo_Pagar->Registra_Log_Kolva(texto, QStringLiteral("Exclui"), QStringLiteral("F_Titulo_Pagar"));
  EXPECT_TRUE(database->InTransaction());
  database->Rollback();
  EXPECT_EQ(linhas(), 1);   // went with the return's transaction
}

// The modality window plugs in behind the editor's interface: the editor's buttons call its detail
// operations on the editor's modality rows; without one they stay disabled.
TEST_F(TitulosPagar, ModalityWindowPlugsInBehindTheInterface) {
  struct Janela : IJanelaDetalheTitulo {
    std::vector<std::pair<QString, db::TQuery*>>* chamadas;
    explicit Janela(std::vector<std::pair<QString, db::TQuery*>>* c) : chamadas(c) {}
    void NovoRegistro(db::TQuery* t) override { chamadas->push_back({QStringLiteral("novo"), t}); }
    void AlteraRegistro(db::TQuery* t) override { chamadas->push_back({QStringLiteral("altera"), t}); }
    void ExcluiRegistro(db::TQuery* t) override { chamadas->push_back({QStringLiteral("exclui"), t}); }
    void MostraModal() override { chamadas->push_back({QStringLiteral("modal"), nullptr}); }
  };
  CriaOculta();
  EXPECT_FALSE(F_Titulo_Pagar->Editor()->SpeedButton1->Enabled());
  delete F_Titulo_Pagar;
  std::vector<std::pair<QString, db::TQuery*>> chamadas;
  RegistraJanelaModalidade([&](TF_Titulo_Pagar_Detalhe&) { return std::make_unique<Janela>(&chamadas); });
  struct Limpa {
    ~Limpa() { RegistraJanelaModalidade(nullptr); }
  } limpa;
  // Title 2000 without its modality row: the whole value is left to pay, so a row may be added.
  exec(QStringLiteral("DELETE FROM KOLVA_FIN.TITULO_PAGAR_MODALIDADE WHERE SEQUENCIAL_TITULO_PAGAR = 2000"));
  CriaOculta();
  ASSERT_TRUE(F_Titulo_Pagar->Editor()->SpeedButton1->Enabled());
  F_Titulo_Pagar->AbreTitulo(2000);
  ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::TForm&) {
    F_Titulo_Pagar_Detalhe->SpeedButton1->Click();   // saves the title, then a new row
    EXPECT_EQ(F_Titulo_Pagar->Q_TituloPagar->State(), TDataSetState::dsEdit);
    Fecha();
  });
  F_Titulo_Pagar->B_Altera->Click();
  ASSERT_EQ(chamadas.size(), 1u);
  EXPECT_EQ(chamadas[0].first, QStringLiteral("novo"));
  EXPECT_EQ(chamadas[0].second, F_Titulo_Pagar_Detalhe->Q_Titulo_Modalidade);
}

}  // namespace
