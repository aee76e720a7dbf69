// The titles receivable list and the title window, driven offscreen on the embedded ERP database as
// the contract window and the return wizard drive them.
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <memory>
#include <map>
#include <set>

#include "tests/common/erp_test_db.h"
#include "core/f_pesquisaglobal.h"
#include "core/u_kolva.h"
#include "erpdb/erpdb.h"
#include "platform/db/database.h"
#include "platform/db/own_writes.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "platform/rtl/format.h"
#include "platform/ui/application.h"
#include "platform/ui/testkit.h"
#include "receivables/u_servicos_receber.h"
#include "receivables/u_titulo_receber_novo.h"
#include "receivables/u_titulo_receber_novo_detalhe.h"

namespace {

using db::TDataSetState;

// Shared ground of the tests below: it inserts titles by SQL, opens the list window, reads the
// keys listed and types into the title window. Both windows are reached through their global
// pointers, so a test works on whatever list was created last. B_Novo and B_Altera block while the
// title window is shown modally, so a test registers its steps with ui.OnModal before the click,
// and those steps must end by saving or closing the window.
class TitulosReceber : public ErpWindowTest {
 public:
  void SetUp() override {
    ErpWindowTest::SetUp();
    // Whole day number of the server's date, not the client's. The helper titulo() places its
    // dates with TRUNC(SYSDATE), so dates computed from this value agree with the rows it inserts.
    // It comes after the base SetUp, which prepares the database the date is read from.
    hoje = std::floor(DataHoraServidor());
  }
  void TearDown() override {
    // Some tests set this shared value to 1 to play a merchandise return. It outlives the window,
    // so without the reset a later test would save without committing.
    ServicosDevolucao().titulo_devolucao = 0;
    if (F_Titulo_Receber_Novo) {
      TF_Titulo_Receber_Novo* l = F_Titulo_Receber_Novo;
      // The application must stop pointing at the window as its main form before the window is
      // deleted. The deletion itself comes before the base TearDown, because releasing the list
      // can still write to the database.
      if (ui::Application().MainForm() == l) ui::Application().SetMainForm(nullptr);
      delete l;
    }
    ErpWindowTest::TearDown();
  }
  // Counts the whole table, demo titles included, so tests compare it with a count taken earlier
  // and not with a fixed number.
  long long titulos() { return one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER")).toInt(); }
  // A title of company 2 (client 1, revenue commitment 6), due and settled relative to today.
  void titulo(int chave, int vencimento, const char* baixa, double valor = 100, int empresa = 2) {
    // The baixa argument goes in as raw SQL, so a caller passes NULL or an expression such as
    // TRUNC(SYSDATE) - 5, unquoted. A negative vencimento gives a past due date. The company
    // number %5 fills both company columns, and the received value stays 0 even for a settled
    // title, so a test that needs an amount received must update the row.
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, CODIGO_EMPRESA, "
                        "CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, CODIGO_EMPENHO, SEQUENCIAL_ESPECIE_TITULO, CODIGO_INDICE, DATA_EMISSAO, "
                        "DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, VALOR_RECEBIDO, DATA_BAIXA, ORIGEM, MANUAL) "
                        "VALUES (%1, 'T%1', %5, %5, 1, 6, 1, 1, TRUNC(SYSDATE) - 30, TRUNC(SYSDATE) + %2, TRUNC(SYSDATE) + %2, %3, 0, %4, 'D', 1)")
             .arg(chave)
             .arg(vencimento)
             .arg(valor)
             .arg(QString::fromLatin1(baixa))
             .arg(empresa));
  }
  TF_Titulo_Receber_Novo* AbreLista() {
    // Creating the list does not show it. Show then runs the first search with the default boxes,
    // so the query is already open when this returns. Tests that play a caller skip Show and use
    // AbreTitulo instead.
    CriaListaTituloReceber(nullptr);
    F_Titulo_Receber_Novo->Show();
    return F_Titulo_Receber_Novo;
  }
  std::set<long long> chaves() {
    std::set<long long> s;
    db::TQuery& q = *F_Titulo_Receber_Novo->Q_Titulo_Receber;
    const int c = q.FieldByName(QStringLiteral("CHAVE")).Index();
    // Rows are addressed from 1 to RecordCount, while the grid counts its rows from 0. The set
    // drops order and repetition, so a test that cares about either reads ValueAt or RecordCount
    // itself.
    for (int i = 1; i <= q.RecordCount(); ++i) s.insert(q.ValueAt(i, c).toInt());
    return s;
  }
  // Field of the list's current record. The title window edits this same dataset, so a value set
  // here is what B_Grava posts. Setting one needs the dataset in edit or insert state.
  db::TField& F(const char* nome) { return F_Titulo_Receber_Novo->Q_Titulo_Receber->FieldByName(QString::fromLatin1(nome)); }
  TF_Titulo_Receber_Novo_Detalhe* W() { return F_Titulo_Receber_Novo_Detalhe; }
  // True when the click goes through, false when it ends in an error, such as a refused check.
  // After a successful save the window is closed, after a refusal it stays open.
  bool Grava() { return ui::SafeCall([this] { W()->B_Grava->Click(); }); }
  void Fecha() {
    // A successful save has already closed the window, so the call does nothing then and may
    // safely follow Grava() in either outcome.
    if (!W()->Visible()) return;
    // Cancel leaves the row being edited, and CancelUpdates drops changes already posted to the
    // dataset but not yet applied to the table. Doing both before Close keeps the typed values out
    // of the database and out of the next case of a loop.
    F_Titulo_Receber_Novo->Q_Titulo_Receber->Cancel();
    F_Titulo_Receber_Novo->Q_Titulo_Receber->CancelUpdates();
    W()->Close();
  }
  // A complete typed title of company 1.
  void Preenche() {
    // The values go straight into the dataset, so the exit handlers of the edits do not run and
    // the client's name must be written beside its code. The company is not set here: it comes
    // from the defaults of the new row.
    F("CODIGO_CLIENTE").SetAsInteger(4);
    F("RAZAO_SOCIAL_CLIENTE").SetAsString(QStringLiteral("CLIENTE EXEMPLO LTDA"));
    F("CODIGO_EMPENHO").SetAsInteger(6);
    F("NUMERO_TITULO").SetAsString(QStringLiteral("AV-1"));
    F("DATA_VENCIMENTO_ORIGINAL").SetAsDateTime(proximoDiaUtil());
    F("DATA_VENCIMENTO").SetAsDateTime(proximoDiaUtil());
    F("VALOR").SetAsFloat(250.75);
  }
  // A Wednesday some weeks ahead (day 0, 30/12/1899, was a Saturday).
  double proximoDiaUtil() const {
    // With day 0 a Saturday, the remainder by 7 is 0 for Saturday, 1 for Sunday and 4 for
    // Wednesday. The loop moves at most six days, so the result lies 20 to 26 days ahead. A
    // weekday matters because the server moves a due date that falls on a weekend.
    double d = hoje + 20;
    while (static_cast<long long>(d) % 7 != 4) d += 1;
    return d;
  }
  // Server date as a whole day number, set in SetUp.
  double hoje = 0;
};

// The state boxes: each combination of "Abertos", "Liquidados", "Vencidos" against four titles of
// company 2, one of each kind (open/settled x not yet due/past due).
TEST_F(TitulosReceber, StateBoxesSelectTheTitlesOfTheTable) {
  titulo(5001, 10, "NULL");                        // open, not yet due
  titulo(5002, -10, "NULL");                       // open, past due
  titulo(5003, 10, "TRUNC(SYSDATE) - 5", 100);     // settled, not yet due
  titulo(5004, -10, "TRUNC(SYSDATE) - 5", 100);    // settled, past due
  AbreLista();
  auto* l = F_Titulo_Receber_Novo;
  // Company 2 narrows the list to the four titles above, so the exact sets below are not disturbed
  // by the demo titles of other companies.
  l->DBLookupComboBox1->SetKeyValue(rtl::Variant(2));
  const struct {
    bool a, li, v;
    std::set<long long> esperado;
  } casos[] = {
      {true, false, false, {5001}},
      {true, true, false, {5001, 5003, 5004}},
      {true, false, true, {5001, 5002}},
      {false, true, false, {5003, 5004}},
      {false, true, true, {5002, 5004}},
      {false, false, true, {5002}},
      {true, true, true, {5001, 5002, 5003, 5004}},
      {false, false, false, {5001, 5002, 5003, 5004}},
  };
  // The boxes do not simply add up. "Liquidados" alone gives both settled titles, 5003 and 5004,
  // but with "Vencidos" beside it the due date counts too: 5003 drops out and the open past due
  // 5002 comes in. "Abertos" alone leaves out 5002, which needs "Vencidos" as well.
  for (const auto& c : casos) {
    if (c.a || c.li || c.v) {
      // Ticking first, so that the boxes never stand all unticked (a box click re-ticks one).
      l->CheckBox1->SetChecked(l->CheckBox1->Checked() || c.a);
      l->CheckBox2->SetChecked(l->CheckBox2->Checked() || c.li);
      l->CheckBox3->SetChecked(l->CheckBox3->Checked() || c.v);
      // Now the unwanted boxes go. Moving from open plus past due to settled alone, the first pass
      // leaves all three ticked, then the first and third are unticked while the second stands, so
      // no step empties the row of boxes.
      l->CheckBox1->SetChecked(c.a);
      l->CheckBox2->SetChecked(c.li);
      l->CheckBox3->SetChecked(c.v);
      l->B_Pesquisa->Click();
    } else {
      // Only a caller can ask for no state at all.
      l->Q_Titulo_Receber->Close();
      // The three parameters are rebound on the SQL left by the previous search, which still
      // carries the condition on company 2. With "N" in each of them no state is filtered and the
      // four titles come back.
      for (const char* p : {"ABERTO", "LIQUIDADO", "VENCIDO"})
        l->Q_Titulo_Receber->ParamByName(QString::fromLatin1(p)).SetAsString(QStringLiteral("N"));
      l->Q_Titulo_Receber->Open();
    }
    EXPECT_EQ(chaves(), c.esperado) << c.a << c.li << c.v;
    // Only company 2's condition is on besides the state conditions.
    EXPECT_TRUE(l->Q_Titulo_Receber->SQL.Text().contains(QStringLiteral("/*CRITERIO-E(I)*/")));
    EXPECT_FALSE(l->Q_Titulo_Receber->SQL.Text().contains(QStringLiteral("/*CRITERIO-01(I)*/")));
  }
  // Unticking the last ticked box ticks another one again.
  l->CheckBox1->SetChecked(true);
  l->CheckBox2->SetChecked(false);
  l->CheckBox3->SetChecked(false);
  // Click goes through the box's own reaction to the user. With the first box the only one ticked,
  // the click hands the tick to the second; clicking the second then hands it back to the first.
  l->CheckBox1->Click();
  EXPECT_TRUE(l->CheckBox2->Checked());
  l->CheckBox2->Click();
  EXPECT_TRUE(l->CheckBox1->Checked());
}

// Checks what a user finds on opening the list: the default captions, company 0, which stands for
// all permitted companies, and the default state filter. Title 5001 is open and due in ten days,
// so it is listed, while 5002 is ten days past due and is not.
TEST_F(TitulosReceber, ShowListsOpenTitlesNotYetDueOfEveryPermittedCompany) {
  titulo(5001, 10, "NULL");
  titulo(5002, -10, "NULL");
  AbreLista();
  auto* l = F_Titulo_Receber_Novo;
  EXPECT_EQ(l->Caption(), QStringLiteral("Títulos a Receber"));
  EXPECT_EQ(l->DBLookupComboBox1->KeyValue().toInt(), 0);
  EXPECT_EQ(l->ComboBox1->Text(), QStringLiteral("Numero Titulo"));
  EXPECT_EQ(l->ComboBox2->Text(), QStringLiteral("Contendo"));
  const std::set<long long> s = chaves();
  EXPECT_TRUE(s.count(5001));
  EXPECT_FALSE(s.count(5002));
  // The demo's open titles not yet due of companies 1 and 5 are there too; the settled 1003 is not.
  EXPECT_TRUE(s.count(1000));
  EXPECT_FALSE(s.count(1003));
  // Reads the settlement date from the table for each key listed, so the result does not rest on
  // the list's own columns.
  for (long long k : s) {
    const rtl::Variant baixa = one(QStringLiteral("SELECT DATA_BAIXA FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = %1").arg(k));
    EXPECT_TRUE(baixa.isNull()) << k;
  }
  // A user whose employee row denies the view sees only his own titles.
  exec(QStringLiteral("UPDATE KOLVA_RH.FUNCIONARIO SET VISUALIZAR_TITULO_RECEBER = 0 WHERE USERNAME = USER"));
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_RECEBER SET USUARIO_CRIACAO = USER WHERE SEQUENCIAL_TITULO_RECEBER = 5001"));
  // Gives the other titles a different creator, so 5001 is the one title left that is the user's
  // own. It also passes the state filter, being open and not yet due.
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_RECEBER SET USUARIO_CRIACAO = 'OUTRO' WHERE SEQUENCIAL_TITULO_RECEBER <> 5001"));
  l->B_Pesquisa->Click();
  EXPECT_EQ(chaves(), std::set<long long>{5001});
}

// A search field with its operator and bound parameter.
TEST_F(TitulosReceber, SearchFieldPutsTheOperatorAndBindsThePreparedValue) {
  titulo(5001, 10, "NULL");   // client 1 "Mercado Bom Preço Ltda"
  // The search text is put in upper case but keeps its lack of accents, so the stored name must be
  // plain capitals for the LIKE to match.
  exec(QStringLiteral("UPDATE KOLVA_FIN.CLIENTE SET RAZAO_SOCIAL = 'MERCADO BOM PRECO LTDA' WHERE CODIGO_CLIENTE = 1"));
  AbreLista();
  auto* l = F_Titulo_Receber_Novo;
  l->ComboBox1->SetItemIndex(4);   // Favorecido
  // The change handler is called by hand after the index is set. It refills the operator box for
  // the chosen field, so the operator must be picked afterwards: an index chosen earlier would
  // refer to the previous field's operators.
  l->ComboBox1Change(l->ComboBox1);
  l->ComboBox2->SetItemIndex(0);   // Contendo
  l->Word_Search->SetText(QStringLiteral("bom preco"));
  l->B_Pesquisa->Click();
  const QString sql = l->Q_Titulo_Receber->SQL.Text();
  // The markers around the condition let the search find and replace its own line in the SQL. The
  // typed text does not enter the statement: it goes through the parameter, with the percent signs
  // of "Contendo" added to the bound value.
  EXPECT_TRUE(sql.contains(QStringLiteral("/*CRITERIO-04(I)*/ AND CLIENTE.RAZAO_SOCIAL LIKE :FAVORECIDO /*CRITERIO-04(F)*/")));
  EXPECT_EQ(l->Q_Titulo_Receber->ParamByName(QStringLiteral("FAVORECIDO")).AsString(), QStringLiteral("%BOM PRECO%"));
  EXPECT_TRUE(chaves().count(5001));
  // "Idêntico" keeps the case: nothing matches the lower-case text.
  l->RadioIdentico->SetChecked(true);
  l->B_Pesquisa->Click();
  // The same typed text is bound without the change to capitals, so it no longer matches the
  // stored name and the list comes back empty.
  EXPECT_EQ(l->Q_Titulo_Receber->ParamByName(QStringLiteral("FAVORECIDO")).AsString(), QStringLiteral("%bom preco%"));
  EXPECT_TRUE(chaves().empty());
  // A comparison field: "Valor" takes the number, "<>" goes into its line.
  l->ComboBox1->SetItemIndex(11);
  l->ComboBox1Change(l->ComboBox1);
  EXPECT_EQ(l->ComboBox2->Items(), (QStringList{"=", "<", "<=", ">", ">=", "<>"}));
  l->ComboBox2->SetItemIndex(4);   // >=
  l->Word_Search->SetText(QStringLiteral("100"));
  l->RadioMaiuscula->SetChecked(true);
  l->B_Pesquisa->Click();
  // A numeric field binds the number itself, without percent signs. Title 5001 is worth exactly
  // 100, so its presence also shows that the limit is included.
  EXPECT_TRUE(l->Q_Titulo_Receber->SQL.Text().contains(QStringLiteral("AND TITULO_RECEBER.VALOR >= :VALOR")));
  EXPECT_DOUBLE_EQ(l->Q_Titulo_Receber->ParamByName(QStringLiteral("VALOR")).AsFloat(), 100);
  EXPECT_TRUE(chaves().count(5001));
  // "Boleto Gerado" with "nao": the title without slips.
  l->ComboBox1->SetItemIndex(20);
  l->ComboBox1Change(l->ComboBox1);
  l->ComboBox2->SetItemIndex(3);   // =
  l->Word_Search->SetText(QStringLiteral("NAO"));
  l->B_Pesquisa->Click();
  // The search rewrites the typed answer in its proper spelling in the box itself, so "NAO"
  // without the accent is accepted as "Não".
  EXPECT_EQ(l->Word_Search->Text(), QStringLiteral("Não"));
  EXPECT_TRUE(chaves().count(5001));
  // The period: the due-date range is added to the state filter.
  l->ComboBox1->SetItemIndex(21);
  l->ComboBox1Change(l->ComboBox1);
  EXPECT_EQ(l->ComboBox2->Items(), QStringList{QStringLiteral("Entre")});
  EXPECT_FALSE(l->Word_Search->Visible());
  // The range encloses the due date of 5001, ten days ahead, with one day on either side. A period
  // replaces the text box with two date edits, which is why Word_Search is hidden.
  l->edtDataInicial->SetDate(hoje + 9);
  l->edtDataFinal->SetDate(hoje + 11);
  l->B_Pesquisa->Click();
  EXPECT_TRUE(chaves().count(5001));
  // Checks both ends of the range against the table, so a demo title that also falls in the period
  // is accepted, and one outside it is not.
  for (long long k : chaves()) {
    const double v = one(QStringLiteral("SELECT DATA_VENCIMENTO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = %1").arg(k)).toFloat();
    EXPECT_TRUE(v >= hoje + 9 && v <= hoje + 11) << k;
  }
}

// One list is driven through two ways of sorting, by the server and by the grid, and then through
// a search that cannot convert its key. The three titles have values and due dates chosen so that
// each order gives a different first row.
TEST_F(TitulosReceber, KeyThatIsNoNumberIsAConversionErrorAndSortingOrdersTheServerQuery) {
  titulo(5001, 10, "NULL", 300);
  titulo(5002, 10, "NULL", 100);
  titulo(5003, 12, "NULL", 200);
  AbreLista();
  auto* l = F_Titulo_Receber_Novo;
  l->DBLookupComboBox1->SetKeyValue(rtl::Variant(2));
  // The click handler is run by hand after the value is set, to take the list through the same
  // path as a user's choice of company.
  l->DBLookupComboBox1Click(l->DBLookupComboBox1);
  // "Vencimento" clicked twice (descending), then "Valor" added with Ctrl.
  ui::TDBGrid* g = l->grd_TituloReceber;
  // Clicks a column header as a user would. The loop has no other end than finding the field, so
  // the field must belong to a visible column. This local name hides the fixture's titulo() from
  // here on.
  auto titulo = [g](const char* campo, Qt::KeyboardModifiers m = {}) {
    int s = 0;
    while (g->VisibleColumn(s)->FieldName != QLatin1String(campo)) ++s;
    QHeaderView* h = g->horizontalHeader();
    // The column must be on screen before its position is measured, and the events processed so
    // that the scroll has taken place. A position taken earlier would send the click to another
    // header or outside the viewport. The scroll uses row 0, so the grid needs at least one row.
    g->scrollTo(g->model()->index(0, s));
    QApplication::processEvents();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, m,
                      QPoint(h->sectionViewportPosition(s) + h->sectionSize(s) / 2, h->height() / 2));
  };
  g->horizontalScrollBar()->setValue(0);
  titulo("DATA_VENCIMENTO");
  titulo("DATA_VENCIMENTO");
  titulo("VALOR", Qt::ControlModifier);
  // The first click on a header sorts ascending and the second turns it to descending. Ctrl keeps
  // the columns already chosen and appends the new one, so the order of the clicks is the order of
  // precedence.
  EXPECT_TRUE(l->Q_Titulo_Receber->SQL.Text().contains(QStringLiteral(" ORDER BY DATA_VENCIMENTO DESC ,VALOR ASC")));
  db::TQuery& q = *l->Q_Titulo_Receber;
  const int c = q.FieldByName(QStringLiteral("CHAVE")).Index();
  ASSERT_EQ(q.RecordCount(), 3);
  // Title 5003 falls due on day 12 and comes first. The other two share day 10, so the value
  // decides between them: 5002 with 100 before 5001 with 300.
  EXPECT_EQ(q.ValueAt(1, c).toInt(), 5003);
  EXPECT_EQ(q.ValueAt(2, c).toInt(), 5002);
  EXPECT_EQ(q.ValueAt(3, c).toInt(), 5001);
  // "Opções de filtragem" on: the next search leaves the grid holding, filtering and sorting its
  // own rows, here by the amount descending; off again, the rows come in the server's order.
  l->ToggleSwitchFiltros->SetChecked(true);
  l->B_PesquisaClick(l->B_Pesquisa);
  // In grid mode the grid follows the dataset. Out of it the grid keeps its own rows, which is
  // what makes filtering by column possible without asking the server again.
  EXPECT_FALSE(g->GridMode());
  // The second value asks for descending order. The new sort replaces the earlier columns and is
  // still written into the SQL, and the grid shows 5001, worth 300, on top.
  g->SetSorting({{g->Columns().ByField(QStringLiteral("VALOR")), true}});
  EXPECT_TRUE(l->Q_Titulo_Receber->SQL.Text().contains(QStringLiteral(" ORDER BY VALOR DESC ")));
  const int chave = 1;   // the "Chave" column
  ASSERT_EQ(g->RowCount(), 3);
  EXPECT_EQ(g->CellText(0, chave), QStringLiteral("5001"));
  // The three titles belong to client 1, so filtering on client 2 must empty the grid. RowCount
  // counts the rows left by the filter, and clearing it comes before returning to grid mode.
  g->SetColumnFilter(g->Columns().ByField(QStringLiteral("CODIGO_CLIENTE")), {QStringLiteral("2")});
  EXPECT_EQ(g->RowCount(), 0);
  g->ClearFilters();
  l->ToggleSwitchFiltros->SetChecked(false);
  l->B_PesquisaClick(l->B_Pesquisa);
  EXPECT_TRUE(g->GridMode());
  EXPECT_EQ(g->RowCount(), 3);
  // "Chave" with letters.
  l->ComboBox1->SetItemIndex(1);
  l->ComboBox1Change(l->ComboBox1);
  l->Word_Search->SetText(QStringLiteral("abc"));
  // The test harness has to be told that an error is expected. The click must then end in exactly
  // one error, raised while the text is converted to a number.
  ui.AllowErrors();
  EXPECT_FALSE(ui::SafeCall([&] { l->B_Pesquisa->Click(); }));
  EXPECT_EQ(ui.errors.size(), 1u);
  // The query was open before this search and is closed after it: the failure comes after the old
  // result is released and before the new one is opened, so no stale rows stay on show under the
  // new criteria.
  EXPECT_FALSE(l->Q_Titulo_Receber->Active());
}

// Opening the list and a title, looking at it and closing it writes nothing (another desk's open work
// on the database file would keep the window from opening): the key list of the list's instalments
// is left as it stands, and no transaction is left open.
TEST_F(TitulosReceber, LookingAtATitleWritesNothing) {
  titulo(5004, 10, "NULL");
  // Puts the title's key into key list 33 as if a list window had left it there. Merely opening
  // and leaving the title must not clear it.
  exec(QStringLiteral("INSERT INTO KOLVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (33, 5004)"));
  // Gathers the editable columns into one string to compare before and after. NVL is needed to
  // make a missing note visible as a dash.
  const auto linha = [&] {
    return one(QStringLiteral("SELECT NUMERO_TITULO || '|' || TO_CHAR(VALOR) || '|' || NVL(OBSERVACAO, '-') FROM KOLVA_FIN.TITULO_RECEBER "
                              "WHERE SEQUENCIAL_TITULO_RECEBER = 5004"))
        .toString();
  };
  const QString antes = linha();
  // Taken before the list is even created, so a write made while creating it, opening the title or
  // entering edit state would raise the count.
  const uint64_t escritas = db::OwnWriteCount(database->engine());
  CriaListaTituloReceber(nullptr);
  TF_Titulo_Receber_Novo* l = F_Titulo_Receber_Novo;
  // The first argument is the company and the second the title's key, and 0 leaves that part
  // unrestricted. Here it is one title of whatever company.
  l->AbreTitulo(0, 5004);
  ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm&) {
    // The row is already in edit state when the window appears, and that alone must not have
    // touched the database file. Comparing the count here, and not just after closing, tells a
    // write on opening from one on leaving.
    EXPECT_EQ(l->Q_Titulo_Receber->State(), TDataSetState::dsEdit);
    EXPECT_EQ(db::OwnWriteCount(database->engine()), escritas);
    W()->B_Sair->Click();
  });
  l->B_Altera->Click();
  // Leaving an unchanged title must not ask anything. If a box had come up, its text is printed
  // with the failure.
  EXPECT_TRUE(ui.boxes.empty()) << ui.BoxTexts().join('|').toStdString();
  EXPECT_EQ(db::OwnWriteCount(database->engine()), escritas);
  EXPECT_FALSE(database->InTransaction());
  EXPECT_EQ(linha(), antes);
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA.CLAUSULA_IN WHERE CHAVE = 33")).toInt(), 1);
}

// The door to one title: the contract window and the return wizard open the list without showing it.
TEST_F(TitulosReceber, CallerOpensOneTitleWhateverItsStateAndEditsIt) {
  titulo(5003, -10, "TRUNC(SYSDATE) - 5", 100);   // settled, past due
  CriaListaTituloReceber(nullptr);
  auto* l = F_Titulo_Receber_Novo;
  EXPECT_FALSE(l->Visible());
  l->AbreTitulo(0, 5003);
  // The default boxes would hide a title that is settled and past due. AbreTitulo puts the state
  // filter aside and searches by key, so the result is this title and no other.
  EXPECT_EQ(chaves(), std::set<long long>{5003});
  EXPECT_TRUE(l->Q_Titulo_Receber->SQL.Text().contains(QStringLiteral("AND TITULO_RECEBER.SEQUENCIAL_TITULO_RECEBER = :CHAVE")));
  ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm&) {
    EXPECT_EQ(l->Q_Titulo_Receber->State(), TDataSetState::dsEdit);
    // Splitting into instalments is offered for a new title, not for one already stored.
    EXPECT_FALSE(W()->b_parcela->Enabled());
    EXPECT_FALSE(W()->AdrockDBRadioGroup1->ItemEnabled(0));   // an existing title's origin stays
    F("OBSERVACAO").SetAsString(QStringLiteral("revisto"));
    // The save posts, applies, commits and closes the window, so no Fecha() is needed. The checks
    // after the click read the table itself and make sure that no transaction is left open.
    W()->B_Grava->Click();
  });
  l->B_Altera->Click();
  EXPECT_EQ(one(QStringLiteral("SELECT OBSERVACAO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 5003")).toString(),
            QStringLiteral("revisto"));
  EXPECT_FALSE(database->InTransaction());
}

TEST_F(TitulosReceber, NewTitleTakesItsDefaultsAndSavesWithTheMovedDueDate) {
  // The new title's index comes from its company, so the company must have one for the default
  // checked below to be known.
  exec(QStringLiteral("UPDATE KOLVA_FIS.EMPRESA SET CODIGO_INDICE = 1 WHERE CODIGO_EMPRESA = 1"));
  AbreLista();
  const long long antes = titulos();
  double chave = 0;
  // A Saturday due date: the server moves it to the Monday after.
  double sabado = hoje + 20;
  while (static_cast<long long>(sabado) % 7 != 0) sabado += 1;
  // These steps run when B_Novo shows the window, with the new row already inserted and its
  // defaults filled in.
  ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm&) {
    EXPECT_EQ(F_Titulo_Receber_Novo->Q_Titulo_Receber->State(), TDataSetState::dsInsert);
    // The key is assigned on insertion, before anything is saved, and stays at 10000 or above,
    // clear of the keys these tests insert by hand. It is kept here because the saved row is
    // looked up after the window has closed.
    chave = F("CHAVE").AsFloat();
    EXPECT_GE(chave, 10000);
    EXPECT_EQ(F("CODIGO_EMPRESA").AsInteger(), 1);        // "<Todas>": the current company
    EXPECT_EQ(F("CODIGO_EMPRESA_LOCAL").AsInteger(), 1);
    EXPECT_FALSE(F("RAZAO_SOCIAL_EMPRESA_ORIGEM").AsString().isEmpty());
    EXPECT_EQ(F("ORIGEM").AsString(), QStringLiteral("D"));
    EXPECT_EQ(F("MANUAL").AsInteger(), 1);
    EXPECT_EQ(F("SITUACAO_APROVACAO").AsString(), QStringLiteral("P"));
    EXPECT_EQ(F("DESCRICAO_SITUACAO_APROVACAO").AsString(), QStringLiteral("Pendente"));
    EXPECT_EQ(F("DATA_EMISSAO").AsDateTime(), std::floor(rtl::Now()));
    EXPECT_EQ(F("CODIGO_ESPECIE").AsString(), QStringLiteral("TIT"));   // the greatest of BOL, DUP, IMP, NPR, TIT
    EXPECT_EQ(F("DESCRICAO_ESPECIE_TITULO").AsString(), QStringLiteral("TÍTULO"));
    EXPECT_EQ(F("CODIGO_INDICE").AsInteger(), 1);
    EXPECT_EQ(F("CIFRA_MOEDA_NACIONAL").AsString(), QStringLiteral("R$"));
    EXPECT_EQ(F("NUMERO_TITULO_BANCO").AsString(), QStringLiteral("."));
    EXPECT_TRUE(W()->b_parcela->Enabled());
    // Only "Diversos" and "Previsões" can be chosen.
    EXPECT_TRUE(W()->AdrockDBRadioGroup1->ItemEnabled(0));
    EXPECT_TRUE(W()->AdrockDBRadioGroup1->ItemEnabled(1));
    for (int i = 2; i < static_cast<int>(W()->AdrockDBRadioGroup1->Items().size()); ++i)
      EXPECT_FALSE(W()->AdrockDBRadioGroup1->ItemEnabled(i)) << i;
    Preenche();
    // Clearing the client after filling in the rest shows that a title may be saved without one,
    // and makes its description fall back on the commitment.
    F("CODIGO_CLIENTE").Clear();
    F("RAZAO_SOCIAL_CLIENTE").Clear();
    // Just the current due date becomes the Saturday. The original due date keeps the Wednesday
    // set by Preenche().
    F("DATA_VENCIMENTO").SetAsDateTime(sabado);
    EXPECT_TRUE(Grava());
    Fecha();
  });
  F_Titulo_Receber_Novo->B_Novo->Click();
  EXPECT_EQ(titulos(), antes + 1);
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("SELECT DATA_VENCIMENTO, VALOR, MANUAL, ORIGEM, NUMERO_TITULO_BANCO, SEQUENCIAL_ESPECIE_TITULO "
                               "FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :C"));
  q.ParamByName(QStringLiteral("C")).SetAsFloat(chave);
  q.Open();
  ASSERT_FALSE(q.IsEmpty());
  // Saturday plus two days is the Monday. The shift happens while saving, so it is checked in the
  // table and not in the window.
  EXPECT_EQ(q.Fields(0).AsDateTime(), sabado + 2);
  EXPECT_DOUBLE_EQ(q.Fields(1).AsFloat(), 250.75);
  EXPECT_EQ(q.Fields(2).AsInteger(), 1);
  EXPECT_EQ(q.Fields(3).AsString(), QStringLiteral("D"));
  // The window shows a dot in this field as a default, but the stored column stays null.
  EXPECT_TRUE(q.Fields(4).IsNull());   // the our-number is the slip engine's
  EXPECT_EQ(q.Fields(5).AsInteger(), 3);
  // Without a client the commitment names the favoured party.
  EXPECT_EQ(F("DESCRICAO_TITULO").AsString(), QStringLiteral("VENDAS DE PRODUTOS"));
  EXPECT_FALSE(database->InTransaction());
}

// Each refusal of the checks before posting: its message, the row still being inserted, the window
// still open, nothing written.
TEST_F(TitulosReceber, RefusedSaveKeepsTheWindowEditingAndWritesNothing) {
  // With 5 days, issue dates from today minus 5 up to today are accepted. The case below uses
  // today minus 6, the first day outside.
  exec(QStringLiteral("UPDATE KOLVA_FIS.PARAMETRO_CONTABIL SET VALOR_N = 5 WHERE NOME = 'p$dias_emissao_titulo_avulso'"));
  // Supplier advance 1 of 500.00 whose title payable had 300.00 paid; title 5010 already refunds 150.00.
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.ADIANTAMENTO_FORNECEDOR (ID_ADIANTAMENTO_FORNECEDOR, VALOR_ADIANTAMENTO, DATA_CRIACAO, "
                      "SEQUENCIAL_TITULO_PAGAR) VALUES (900, 500, TO_DATE('10/12/2026', 'DD/MM/YYYY'), 2000)"));
  // Detaches the demo's instalments from title payable 2000, so that the 300.00 inserted next is
  // the whole amount paid on the advance.
  exec(QStringLiteral("UPDATE KOLVA_MAT.VENCIMENTOS_NOTA SET SEQUENCIAL_TITULO_PAGAR = NULL WHERE SEQUENCIAL_TITULO_PAGAR = 2000"));
  exec(QStringLiteral("INSERT INTO KOLVA_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_VENCIMENTOS_NOTA, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, "
                      "VALOR_PAGO) VALUES (900, 3000, 2000, 300)"));
  titulo(5010, 10, "NULL", 150, 1);
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.ADIANTAMENTO_RESARCIMENTO (ID_ADIANTAMENTO_RESARCIMENTO, ID_ADIANTAMENTO_FORNECEDOR, "
                      "SEQUENCIAL_TITULO_RECEBER) VALUES (900, 900, 5010)"));
  AbreLista();
  auto* l = F_Titulo_Receber_Novo;
  const QString d1 = rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), std::floor(rtl::Now()) - 5);
  const QString d2 = rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), std::floor(rtl::Now()));
  // Each case starts from the complete title of Preenche() and spoils one thing, so the message
  // received can be traced to a single check. mensagem may be a part of the box's text.
  const struct {
    const char* nome;
    std::function<void()> prepara;
    QString mensagem;
  } casos[] = {
      {"origem F", [&] { F("ORIGEM").SetAsString(QStringLiteral("F")); },
       QStringLiteral("Não é possível incluir títulos com a Origem Faturamento!")},
      {"grupo do empenho", [&] { F("CODIGO_EMPENHO").SetAsInteger(2); },
       QStringLiteral("O empenho deve pertencer a um grupo de empenho do tipo 'Receitas' ou 'Não Operacionais' !")},
      {"emissão fora da janela", [&] { F("DATA_EMISSAO").SetAsDateTime(std::floor(rtl::Now()) - 6); },
       QStringLiteral("Data de Emissão não permitida!")},
      {"cliente inativo", [&] {
         // The client is switched off while the window is open, so the check has to look at the
         // database when saving. The change stays for the rest of the test but does no harm, as
         // Preenche() uses client 4.
         F("CODIGO_CLIENTE").SetAsInteger(3);
         F("RAZAO_SOCIAL_CLIENTE").SetAsString(QStringLiteral("Cliente Encerrado Ltda"));
         exec(QStringLiteral("UPDATE KOLVA_VEN.ENTIDADE SET ATIVA = 0 WHERE ID_ENTIDADE = (SELECT ID_ENTIDADE FROM KOLVA_FIN.CLIENTE "
                             "WHERE CODIGO_CLIENTE = 3)"));
       },
       QStringLiteral("Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ")},
      {"ressarcimento acima do adiantamento", [&] {
         // The advance is not a field of the title: the caller hands it over through the list. The
         // message adds the refunds up as 150.00 + 50.01 = 200.01 and then sets them, with the
         // 300.00 compensated, against the 500.00 advanced.
         l->id_adiantamento_fornecedor = 900;
         F("VALOR").SetAsFloat(50.01);   // 300.00 + 150.00 + 50.01 = 500.01 > 500.00
       },
       QStringLiteral("Este título pertence a um Adiantamento de Fornecedores do dia 10/12/2026.A somatória dos ressarcimentos: 200,01 com valor compensado :300,00, ultrapassa o valor do adiantamento:500,00.")},
  };
  const long long antes = titulos();
  for (const auto& c : casos) {
    ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm&) {
      Preenche();
      c.prepara();
      // The answer must be registered before the save, since the box appears inside the click.
      ui.AnswerBox(ui::mrOk, c.mensagem);
      EXPECT_FALSE(Grava()) << c.nome;
      EXPECT_EQ(l->Q_Titulo_Receber->State(), TDataSetState::dsInsert) << c.nome;
      EXPECT_TRUE(W()->Visible()) << c.nome;
      EXPECT_EQ(titulos(), antes) << c.nome;
      EXPECT_FALSE(database->InTransaction()) << c.nome;
      // The refused row is still being inserted, so it has to be cancelled here. Otherwise the
      // modal window would stay open and B_Novo would not return.
      Fecha();
    });
    l->B_Novo->Click();
    // A refused save leaves the advance set on the list. Clearing it keeps it from applying to
    // whatever title is saved next.
    l->id_adiantamento_fornecedor = 0;
  }
  ASSERT_GE(ui.boxes.size(), 5u);
  // The boxes are kept in the order they appeared, one for each case, so index 2 is the issue
  // date. Its full text names both ends of the window allowed.
  EXPECT_EQ(ui.boxes[2].Caption, QStringLiteral("Atenção"));
  EXPECT_TRUE(ui.boxes[2].Text.contains(QStringLiteral(" Informe uma data entre ") + d1 + QStringLiteral(" e ") + d2));
  // A refund that reaches the advance exactly passes: 300.00 + 150.00 + 50.00.
  ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm&) {
    Preenche();
    l->id_adiantamento_fornecedor = 900;
    F("VALOR").SetAsFloat(50.00);
    EXPECT_TRUE(Grava());
    Fecha();
  });
  l->B_Novo->Click();
  EXPECT_EQ(titulos(), antes + 1);
  // After a successful save the list forgets the advance by itself, so the next new title is not
  // taken for a refund.
  EXPECT_EQ(l->id_adiantamento_fornecedor, 0);
}

// Fine and interest from a slip species: both methods, and no computed defaults outside "Diversos".
TEST_F(TitulosReceber, FineAndInterestFollowTheCalculationMethod) {
  // The method works in opposite directions for the two values. Under METODO_C interest is the
  // rate as it stands, 2, and the fine is a share of the value, 1000 x 10% = 100. Under another or
  // an empty method interest is the share, 1000 x 2% = 20, and the fine is the figure as it
  // stands, 10. Upper or lower case makes no difference.
  const struct {
    double valor, pMora, pMulta;
    const char* metodo;
    double mora, multa;
  } regra[] = {
      {1000, 2, 10, "METODO_C", 2, 100}, {1000, 2, 10, "", 20, 10}, {1000, 2, 10, "metodo_c", 2, 100}, {250, 0.5, 2, "OUTRO", 1.25, 2},
  };
  for (const auto& r : regra) {
    EXPECT_DOUBLE_EQ(MoraPorMetodo(r.valor, r.pMora, QString::fromLatin1(r.metodo)), r.mora) << r.metodo;
    EXPECT_DOUBLE_EQ(MultaPorMetodo(r.valor, r.pMulta, QString::fromLatin1(r.metodo)), r.multa) << r.metodo;
  }
  exec(QStringLiteral("UPDATE KOLVA_FIN.ESPECIE_COBRANCA SET PERCENTUAL_MORA_DIARIA = 2, MULTA = 10 WHERE ID_ESPECIE_COBRANCA = 1"));
  // Species 2 charges interest but has no fine, which is what separates the last case below from
  // the one before it.
  exec(QStringLiteral("UPDATE KOLVA_FIN.ESPECIE_COBRANCA SET PERCENTUAL_MORA_DIARIA = 2, MULTA = 0 WHERE ID_ESPECIE_COBRANCA = 2"));
  AbreLista();
  const struct {
    const char* mora;
    const char* multa;
    int especie;
    double esperadaMora, esperadaMulta;
    bool multaLivre;
  } casos[] = {
      {"METODO_C", "METODO_C", 1, 2, 100, false},
      {"", "", 1, 20, 10, false},
      {"", "", 2, 20, 7, true},   // a species without fine keeps the typed fine
  };
  for (const auto& c : casos) {
    exec(QStringLiteral("UPDATE KOLVA.CONFIG_KOLVA SET CALCULO_MORA = '%1', CALCULO_MULTA = '%2'")
             .arg(QString::fromLatin1(c.mora), QString::fromLatin1(c.multa)));
    ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm&) {
      // The fine is typed before the species is chosen, so that the test can tell whether the
      // species overwrites it (species 1) or leaves it alone (species 2).
      F("MULTA").SetAsFloat(7);
      F("ID_ESPECIE_COBRANCA").SetAsInteger(c.especie);
      W()->DBEdit8Exit(W()->DBEdit8);
      EXPECT_FALSE(W()->DBEdit27->Enabled());   // the species' bank, locked
      F("VALOR").SetAsFloat(1000);
      // The amounts depend on the value, so they are worked out again on leaving the value field.
      // Setting the field from code does not run that handler, hence the direct call.
      W()->DBEdit4Exit(W()->DBEdit4);
      EXPECT_DOUBLE_EQ(F("MORA_DIARIA").AsFloat(), c.esperadaMora);
      EXPECT_DOUBLE_EQ(F("MULTA").AsFloat(), c.esperadaMulta);
      // The fine can be edited just when the species brings none. When the species supplies it,
      // the edit is locked so that the computed amount stands.
      EXPECT_EQ(W()->DBEditMulta->Enabled(), c.multaLivre);
      Fecha();
    });
    F_Titulo_Receber_Novo->B_Novo->Click();
  }
  // "Previsões": no computed defaults, whatever the species.
  ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm&) {
    // The configuration left by the loop has empty methods, so a computed interest would be 1000 x
    // 2% = 20. The typed 0.1 surviving both exit handlers shows that the calculation is skipped
    // for this origin.
    F("ORIGEM").SetAsString(QStringLiteral("P"));
    F("MORA_DIARIA").SetAsFloat(0.1);
    F("ID_ESPECIE_COBRANCA").SetAsInteger(1);
    W()->DBEdit8Exit(W()->DBEdit8);
    F("VALOR").SetAsFloat(1000);
    W()->DBEdit4Exit(W()->DBEdit4);
    EXPECT_DOUBLE_EQ(F("MORA_DIARIA").AsFloat(), 0.1);
    Fecha();
  });
  F_Titulo_Receber_Novo->B_Novo->Click();
}

// The enabling table of the show, by origin and by the user's right.
TEST_F(TitulosReceber, FieldsAreEnabledByOriginAndRight) {
  titulo(5001, 10, "NULL");
  titulo(5002, 10, "NULL");
  titulo(5003, 10, "NULL");
  // Three titles differ in origin, and MANUAL is cleared in each so that the origin and the user's
  // right decide what can be edited.
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_RECEBER SET ORIGEM = 'F', MANUAL = 0 WHERE SEQUENCIAL_TITULO_RECEBER = 5001"));
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_RECEBER SET ORIGEM = 'P', MANUAL = 0 WHERE SEQUENCIAL_TITULO_RECEBER = 5002"));
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_RECEBER SET ORIGEM = 'T', MANUAL = 0 WHERE SEQUENCIAL_TITULO_RECEBER = 5003"));
  CriaListaTituloReceber(nullptr);
  const struct {
    int chave;
    int direito;
    bool numero, cliente, valor, vencimento, banco, botaoCliente, botaoAgente;
  } casos[] = {
      {5001, 1, false, false, false, false, true, false, false},   // invoicing: locked but the bank
      {5002, 0, true, false, true, true, true, false, true},       // forecast: the client stays
      {5003, 1, true, true, true, true, true, true, true},         // contract, with the right
      {5003, 0, false, false, false, false, true, false, false},   // contract, without it
  };
  // The right is changed before each opening, so the window must read it afresh each time. Title
  // 5003 comes twice, with the right and without it, and just the bank stays editable in the
  // second case.
  for (const auto& c : casos) {
    exec(QStringLiteral("UPDATE KOLVA_RH.FUNCIONARIO SET ALTERAR_TITULO = %1 WHERE USERNAME = USER").arg(c.direito));
    F_Titulo_Receber_Novo->AbreTitulo(0, c.chave);
    ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm&) {
      // The window may lock a control by disabling it or by making it read-only. Both count as
      // locked here, so the table holds whichever way is used.
      auto editavel = [](ui::TControl* x) { return x->Enabled() && !x->ReadOnly(); };
      EXPECT_EQ(editavel(W()->DBEdit1), c.numero) << c.chave << c.direito;
      EXPECT_EQ(editavel(W()->DBEdit2), c.cliente) << c.chave << c.direito;
      EXPECT_EQ(editavel(W()->DBEdit4), c.valor) << c.chave << c.direito;
      EXPECT_EQ(editavel(W()->DBDateEdit3), c.vencimento) << c.chave << c.direito;
      EXPECT_EQ(editavel(W()->DBEdit27), c.banco) << c.chave << c.direito;
      EXPECT_EQ(W()->b_cliente->Enabled(), c.botaoCliente) << c.chave << c.direito;
      EXPECT_EQ(W()->b_representante->Enabled(), c.botaoAgente) << c.chave << c.direito;
      Fecha();
    });
    F_Titulo_Receber_Novo->B_Altera->Click();
  }
}

// The approval: sent, then refused while pending; inside a merchandise return nothing is committed.
TEST_F(TitulosReceber, ApprovalIsSentAndCommitsOnlyOutsideAReturn) {
  titulo(5001, 10, "NULL", 100, 1);
  titulo(5002, 10, "NULL", 100, 1);
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_RECEBER SET SITUACAO_APROVACAO = 'P' WHERE SEQUENCIAL_TITULO_RECEBER IN (5001, 5002)"));
  // Approval of manually entered titles is made mandatory for company 1, the company of both
  // titles, so that the button for sending them appears.
  exec(QStringLiteral("UPDATE KOLVA_FIN.PARAMETROS SET OBRIG_APROV_RECEBER_MANUAIS = 1 WHERE CODIGO_EMPRESA = 1"));
  CriaListaTituloReceber(nullptr);
  F_Titulo_Receber_Novo->AbreTitulo(0, 5001);
  ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm&) {
    EXPECT_TRUE(W()->B_EnviarAprovacao->Visible());
    EXPECT_EQ(W()->B_EnviarAprovacao->Caption(), QStringLiteral("Enviar Aprovação"));
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja Enviar para Aprovação o Título à Receber?"));
    W()->B_EnviarAprovacao->Click();
    // Sending takes effect at once: the caption, the description and the locks change while the
    // window is still open. A second click now asks to go back to editing, and that is refused
    // while a request is pending.
    EXPECT_EQ(W()->B_EnviarAprovacao->Caption(), QStringLiteral("Retornar Edição"));
    EXPECT_EQ(F("DESCRICAO_SITUACAO_APROVACAO").AsString(), QStringLiteral("Aguardando Aprovação"));
    EXPECT_TRUE(W()->DBEdit4->ReadOnly());   // locked while waiting
    ui.AnswerBox(ui::mrOk, QStringLiteral("Existem Solicitações Pendentes de Aprovação"));
    EXPECT_FALSE(ui::SafeCall([&] { W()->B_EnviarAprovacao->Click(); }));
    Fecha();
  });
  F_Titulo_Receber_Novo->B_Altera->Click();
  EXPECT_FALSE(database->InTransaction());
  // The state reached the table although Fecha() cancelled the row, because outside a return the
  // sending commits on its own.
  EXPECT_EQ(one(QStringLiteral("SELECT SITUACAO_APROVACAO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 5001")).toString(),
            QStringLiteral("N"));
  // Inside a return the wizard's transaction stays open, and its rollback takes the change back.
  ServicosDevolucao().titulo_devolucao = 1;
  // The test plays the wizard and opens the transaction itself. Both this and the return number
  // must be set before the title window is used, since they decide whether a save commits.
  database->StartTransaction();
  F_Titulo_Receber_Novo->AbreTitulo(0, 5002);
  ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm&) {
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja Enviar para Aprovação"));
    W()->B_EnviarAprovacao->Click();
    EXPECT_TRUE(database->InTransaction());
    // The save applies the title within the open transaction and leaves it open. Committing here
    // would take from the wizard the chance to undo the whole return.
    W()->B_Grava->Click();
    EXPECT_TRUE(database->InTransaction());
  });
  F_Titulo_Receber_Novo->B_Altera->Click();
  EXPECT_TRUE(database->InTransaction());
  database->Rollback();
  // The state is "P" again, so the sending was part of the wizard's transaction and went back with
  // it.
  EXPECT_EQ(one(QStringLiteral("SELECT SITUACAO_APROVACAO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 5002")).toString(),
            QStringLiteral("P"));
}

// The return wizard adds a title: New on the list opened for company 1 with key 0; the save applies
// without committing.
TEST_F(TitulosReceber, ReturnWizardAddsATitleInsideItsOwnTransaction) {
  CriaListaTituloReceber(nullptr);
  // Company 1 with key 0 names no existing title. It prepares the list for the company, and B_Novo
  // then inserts into it.
  F_Titulo_Receber_Novo->AbreTitulo(1, 0);
  ServicosDevolucao().titulo_devolucao = 1;
  database->StartTransaction();
  const long long antes = titulos();
  ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm&) {
    Preenche();
    W()->B_Grava->Click();
  });
  F_Titulo_Receber_Novo->B_Novo->Click();
  EXPECT_TRUE(database->InTransaction());
  // The count is read on the connection that holds the open transaction, so it sees the new row
  // before any commit. After the rollback it must fall back to the earlier number.
  EXPECT_EQ(titulos(), antes + 1);
  database->Rollback();
  EXPECT_EQ(titulos(), antes);
}

// The account check: an account that is not active ("S") is refused; an active one passes.
TEST_F(TitulosReceber, AccountCheckRefusesAnInactiveAccount) {
  titulo(5001, 10, "NULL", 100, 1);
  // Gives the title a stored account, number 1, so that changing the key to 2 in the window is a
  // real change for the check to look at.
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_RECEBER SET CODIGO_BANCO = 237, SEQUENCIAL_CONTA_CORRENTE = 1, BANCO_CORRESPONDENTE = 1 "
                      "WHERE SEQUENCIAL_TITULO_RECEBER = 5001"));
  CriaListaTituloReceber(nullptr);
  F_Titulo_Receber_Novo->AbreTitulo(0, 5001);
  const struct {
    const char* ativa;
    bool passa;
  } casos[] = {{"N", false}, {"S", true}};
  // The two rounds differ only in whether account 2 is active. Fecha() drops the changes each
  // time, so the second round starts from the same stored title.
  for (const auto& c : casos) {
    exec(QStringLiteral("UPDATE KOLVA_FIN.CONTA_CORRENTE SET ATIVA = '%1' WHERE SEQUENCIAL_CONTA_CORRENTE = 2").arg(QString::fromLatin1(c.ativa)));
    ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm&) {
      // The key changes while the number stays empty (an account chosen elsewhere).
      F("NUMERO_CONTA").Clear();
      // The check has to work from the account's key alone, since no number is there to look it up
      // by.
      F("SEQUENCIAL_CONTA_CORRENTE").SetAsInteger(2);
      if (!c.passa) ui.AnswerBox(ui::mrOk, QStringLiteral("Número da conta inválido! Verifique!"));
      EXPECT_EQ(ui::SafeCall([&] { W()->ValidaContaCorrente(); }), c.passa) << c.ativa;
      Fecha();
    });
    F_Titulo_Receber_Novo->B_Altera->Click();
  }
}

// A bank that works with a correspondent: the title moves to the correspondent account and bank,
// and the chosen ones go into the correspondent columns.
TEST_F(TitulosReceber, AccountOfACorrespondentBankMovesTheTitleToTheCorrespondent) {
  titulo(5001, 10, "NULL", 100, 1);
  exec(QStringLiteral("UPDATE KOLVA_FIN.BANCO SET BANCO_CORRESPONDENTE = 1 WHERE CODIGO_BANCO = 237"));
  // Account 1 of bank 237 points to account 2, which belongs to bank 1 and has the number 98765.
  // These are the values expected after the exchange.
  exec(QStringLiteral("UPDATE KOLVA_FIN.CONTA_CORRENTE SET SEQ_CONTA_CORRESPONDENTE = 2 WHERE SEQUENCIAL_CONTA_CORRENTE = 1"));
  CriaListaTituloReceber(nullptr);
  F_Titulo_Receber_Novo->AbreTitulo(0, 5001);
  ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm&) {
    F("CODIGO_BANCO").SetAsInteger(237);
    F("SEQUENCIAL_CONTA_CORRENTE").SetAsInteger(1);
    F("NUMERO_CONTA").SetAsString(QStringLiteral("12345"));
    // The check swaps the two sides: key 1, bank 237 and number 12345 move into the correspondent
    // columns, and key 2, bank 1 and number 98765 take their place as the title's own account.
    W()->ValidaContaCorrente();
    EXPECT_EQ(F("SEQUENCIAL_CONTA_CORRENTE").AsInteger(), 2);
    EXPECT_EQ(F("CODIGO_BANCO").AsInteger(), 1);
    EXPECT_EQ(F("NUMERO_CONTA").AsString(), QStringLiteral("98765"));
    EXPECT_EQ(F("SEQ_CONTA_CORRESPONDENTE").AsInteger(), 1);
    EXPECT_EQ(F("BANCO_CORRESPONDENTE").AsInteger(), 237);
    EXPECT_EQ(F("NUMERO_CONTA_CORRES").AsString(), QStringLiteral("12345"));
    // An account of another bank is refused.
    F("CODIGO_BANCO").SetAsInteger(341);
    F("SEQUENCIAL_CONTA_CORRENTE").SetAsInteger(1);
    F("NUMERO_CONTA").SetAsString(QStringLiteral("12345"));
    ui.AnswerBox(ui::mrOk, QStringLiteral("Conta corrente inválida ou não pertence ao banco informado!"));
    EXPECT_FALSE(ui::SafeCall([&] { W()->ValidaContaCorrente(); }));
    EXPECT_TRUE(F("SEQUENCIAL_CONTA_CORRENTE").IsNull());
    Fecha();
  });
  F_Titulo_Receber_Novo->B_Altera->Click();
}

// Under the unified chart the commitment is a ledger account: one with children is refused, and one
// with a single cost object and a cost centre forces that object and locks the field.
TEST_F(TitulosReceber, UnifiedChartRefusesAParentAccountAndForcesTheOnlyCostObject) {
  exec(QStringLiteral("UPDATE KOLVA.CONFIG_KOLVA SET PLANO_CONTAS_UNIFICADO = 1"));
  exec(QStringLiteral("INSERT INTO KOLVA_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, CODIGO_GRUPO_EMPENHO, TIPO_EMPENHO_FINANCEIRO, ATIVO) "
                      "VALUES (7, 'RECEITAS DIVERSAS', 3, 1, 1)"));
  // The ledger account is matched to the commitment by CONTA, so '6' stands for commitment 6 and
  // '7' for commitment 7. Account 906 keeps cost centres and gets one cost object below; 907
  // becomes a parent because 908 names it as such.
  exec(QStringLiteral("INSERT INTO KOLVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO, ATIVA, POSSUI_CENTRO_CUSTO) "
                      "VALUES (906, 1, '6', 'VENDAS DE PRODUTOS', 1, 1)"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO, ATIVA) "
                      "VALUES (907, 1, '7', 'RECEITAS DIVERSAS', 1)"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO, ATIVA, "
                      "CODIGO_CONTA_CONTABIL_PAI) VALUES (908, 1, '7.1', 'RECEITAS DIVERSAS - FILHA', 1, 907)"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO (CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (906, 1)"));
  AbreLista();
  ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm&) {
    EXPECT_EQ(W()->lblEmpenho->Caption(), QStringLiteral("Conta Contábil"));
    F("CODIGO_EMPENHO").SetAsInteger(7);
    // The exit handler looks at the edit as well as the field, so the code is put into both before
    // the handler is called.
    W()->DBEdit3->SetText(QStringLiteral("7"));
    ui.AnswerBox(ui::mrOk, QStringLiteral("Não pode haver lançamentos para conta 7 porque ela não é do Ultimo Nível"));
    EXPECT_FALSE(ui::SafeCall([&] { W()->DBEdit3Exit(W()->DBEdit3); }));
    F("CODIGO_EMPENHO").SetAsInteger(6);
    W()->DBEdit3->SetText(QStringLiteral("6"));
    W()->DBEdit3Exit(W()->DBEdit3);
    // There is one possible cost object for this account, so the window fills it in with its
    // description and locks both the edit and the search button.
    EXPECT_EQ(F("CODIGO_OBJETO_CUSTO").AsInteger(), 1);
    EXPECT_FALSE(F("DESCRICAO_OBJETO_CUSTO").AsString().isEmpty());
    EXPECT_TRUE(W()->DBEdit15->ReadOnly());
    EXPECT_FALSE(W()->b_objeto_custo->Enabled());
    Fecha();
  });
  F_Titulo_Receber_Novo->B_Novo->Click();
}

// The links the list writes: a transport document on each post (created once), the invoice and order
// of the titles of key list 33 when the list is released.
TEST_F(TitulosReceber, ListLinksTransportDocumentAndInvoice) {
  AbreLista();
  auto* l = F_Titulo_Receber_Novo;
  // A caller sets these two on the list before titles are posted, and each post then ties its
  // title to transport document 77.
  l->cte = true;
  l->id_cte = 77;
  double chave = 0;
  ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm&) {
    Preenche();
    chave = F("CHAVE").AsFloat();
    EXPECT_TRUE(Grava());
  });
  l->B_Novo->Click();
  ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm&) {
    F("OBSERVACAO").SetAsString(QStringLiteral("de novo"));
    EXPECT_TRUE(Grava());
  });
  // B_Altera edits the current record, so the cursor has to stand on the title just created.
  // Editing it posts the same title a second time, and the link must still be there just once.
  ASSERT_TRUE(l->Q_Titulo_Receber->Locate(QStringLiteral("CHAVE"), {rtl::Variant(chave)}));
  l->B_Altera->Click();
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIS.CTE_TITULO_RECEBER WHERE ID_CTE = 77 AND SEQUENCIAL_TITULO_RECEBER = %1")
                    .arg(static_cast<long long>(chave)))
                .toInt(),
            1);
  // A zero order number means there is none, and it is stored as null further down. The invoice
  // number is what the link is made for.
  l->vSeqNotaSaida = 300;
  l->vSeqPedido = 0;
  // a key left under the instalments' key list before this list made one is not this list's
  titulo(5095, 10, "NULL");
  InsereClausulaIn(33, rtl::Variant(5095.0));
  // Starts the list's own use of key list 33 with this title. The key 5095 left there earlier must
  // be dropped, or it would be tied to the invoice too.
  l->RegistraParcela(chave);
  // The links are written when the list is released, so the deletion is the step under test. It
  // also clears the pointers of both windows, which keeps TearDown from deleting the list again.
  delete l;
  EXPECT_EQ(F_Titulo_Receber_Novo, nullptr);
  EXPECT_EQ(F_Titulo_Receber_Novo_Detalhe, nullptr);
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("SELECT SEQUENCIAL_PEDIDO FROM KOLVA_FIN.RELACIONAMENTO_TITULO_RECEBER WHERE SEQUENCIAL_NOTA_SAIDA = 300 "
                               "AND SEQUENCIAL_TITULO_RECEBER = :C"));
  q.ParamByName(QStringLiteral("C")).SetAsFloat(chave);
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_TRUE(q.Fields(0).IsNull());
  // One row for the whole invoice shows that 5095 was left out.
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.RELACIONAMENTO_TITULO_RECEBER WHERE SEQUENCIAL_NOTA_SAIDA = 300")).toInt(), 1);
}

// Row colours: open past due red, open blue, settled black.
TEST_F(TitulosReceber, RowsArePaintedByTheirState) {
  titulo(5001, 10, "NULL");
  titulo(5002, -10, "NULL");
  titulo(5003, -10, "TRUNC(SYSDATE) - 5");
  CriaListaTituloReceber(nullptr);
  // Company 2 without a key lists its titles in whatever state, so the three colours can be
  // checked in one list, without the state boxes.
  F_Titulo_Receber_Novo->AbreTitulo(2, 0);
  db::TQuery& q = *F_Titulo_Receber_Novo->Q_Titulo_Receber;
  const int c = q.FieldByName(QStringLiteral("CHAVE")).Index();
  const std::map<long long, ui::TColor> esperado{{5001, ui::clBlue}, {5002, ui::clRed}, {5003, ui::clBlack}};
  ASSERT_EQ(q.RecordCount(), 3);
  for (int i = 1; i <= q.RecordCount(); ++i)
    EXPECT_EQ(F_Titulo_Receber_Novo->grd_TituloReceber->RowFont(i - 1), esperado.at(q.ValueAt(i, c).toInt())) << i;
  ui::TColor fundo = ui::clDefault, fonte = ui::clDefault;
  // Called directly with the third argument true, the routine sets both colours itself, white on
  // navy, in place of the colour of the title's state.
  view_TituloReceberCustomDrawCell(rtl::Variant(), rtl::Variant(0.0), true, fundo, fonte);
  EXPECT_EQ(fundo, ui::clNavy);
  EXPECT_EQ(fonte, ui::clWhite);
}

// The listing: the titles shown with their totals, the state boxes and the user.
TEST_F(TitulosReceber, ListingPrintsTheTitlesShownWithTheirTotals) {
  titulo(5001, 10, "NULL", 100.5);
  titulo(5002, 12, "NULL", 200.25);
  AbreLista();
  auto* l = F_Titulo_Receber_Novo;
  l->DBLookupComboBox1->SetKeyValue(rtl::Variant(2));
  l->B_Pesquisa->Click();
  // The preview is modal, so it has to be closed from here for the click on B_Print to return. The
  // report stays with the list and can be read afterwards.
  ui.OnModal(QStringLiteral("F_Preview"), [](ui::TForm& f) { f.Close(); });
  l->B_Print->Click();
  rpt::TReport& r = *l->ppRelatorio;
  EXPECT_GE(r.PageCount(), 1);
  EXPECT_EQ(r.Find<rpt::TRLabel>(QStringLiteral("lblAbertos"))->Caption, QStringLiteral("[X] Abertos"));
  EXPECT_EQ(r.Find<rpt::TRLabel>(QStringLiteral("lblLiquidados"))->Caption, QStringLiteral("[ ] Liquidados"));
  EXPECT_EQ(r.Find<rpt::TRLabel>(QStringLiteral("lblUsuario"))->Caption, UsuarioBanco());
  // 100.50 + 200.25 = 300.75. These amounts are exact in binary, so plain equality is enough.
  EXPECT_EQ(r.Find<rpt::TRDBCalc>(QStringLiteral("Total_VALOR"))->Value(), 300.75);
}

// Without a day window any issue date passes; a change of the selection column alone posts without
// any check.
TEST_F(TitulosReceber, NoIssueDateWindowAndSelectionChangesPostWithoutChecks) {
  // Zero days switches the window off, so an issue date 400 days back is accepted where a limit of
  // 5 would refuse it.
  exec(QStringLiteral("UPDATE KOLVA_FIS.PARAMETRO_CONTABIL SET VALOR_N = 0 WHERE NOME = 'p$dias_emissao_titulo_avulso'"));
  titulo(5001, 10, "NULL", 100, 1);
  AbreLista();
  auto* l = F_Titulo_Receber_Novo;
  const long long antes = titulos();
  ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm&) {
    EXPECT_FALSE(l->habilitarDataEmissao(*l->Q_Titulo_Receber));
    Preenche();
    F("DATA_EMISSAO").SetAsDateTime(std::floor(rtl::Now()) - 400);
    EXPECT_TRUE(Grava());
  });
  l->B_Novo->Click();
  EXPECT_EQ(titulos(), antes + 1);
  // The selection column: a commitment of the wrong group does not stop the post.
  l->AbreTitulo(0, 5001);
  // Edits the row in the list itself, without the title window, so the check at Post is tested on
  // its own.
  l->Q_Titulo_Receber->Edit();
  F("CODIGO_EMPENHO").SetAsInteger(2);
  // Changing this column makes the post skip the checks, so commitment 2, refused in another test
  // for its group, goes through. The changes after it are dropped again so that the second attempt
  // starts from the stored values.
  F("check").SetAsInteger(1);
  l->Q_Titulo_Receber->Post();
  EXPECT_EQ(l->Q_Titulo_Receber->State(), TDataSetState::dsBrowse);
  l->Q_Titulo_Receber->CancelUpdates();
  // The same change without the selection column is refused.
  l->Q_Titulo_Receber->Edit();
  F("CODIGO_EMPENHO").SetAsInteger(2);
  ui.AnswerBox(ui::mrOk, QStringLiteral("O empenho deve pertencer a um grupo de empenho do tipo 'Receitas'"));
  EXPECT_FALSE(ui::SafeCall([&] { l->Q_Titulo_Receber->Post(); }));
  // A refusal at Post leaves the row in edit state with its values, so it can be corrected or, as
  // here, cancelled.
  EXPECT_EQ(l->Q_Titulo_Receber->State(), TDataSetState::dsEdit);
  l->Q_Titulo_Receber->Cancel();
}

}  // namespace

// The "Gerado" cell of a title whose slip attempt left problems shows the button with its hint,
// and a click on it hands the list, on that title, to the inconsistency list.
TEST_F(TitulosReceber, GeradoCellShowsTheInconsistencyButtonOnlyForFailedSlips) {
  titulo(5001, 10, "NULL", 300);   // no slip: "Não" without problems
  titulo(5002, 10, "NULL", 200);   // problems
  titulo(5003, 10, "NULL", 100);   // a slip
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_RECEB_INCONSISTENCIA VALUES (90001, 5002, 'Sem CEP')"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER) VALUES (90001, 5003)"));
  long long aberto = 0;
  // The hook is shared by all lists and takes the place of the window it would open. It holds a
  // reference to the local aberto, so it must be cleared before the test ends.
  TitulosReceberListaHooks().AoVerInconsistencias = [&](TF_Titulo_Receber_Novo& l) {
    aberto = l.Q_Titulo_Receber->FieldByName(QStringLiteral("CHAVE")).AsInteger();
  };
  AbreLista();
  auto* l = F_Titulo_Receber_Novo;
  l->DBLookupComboBox1->SetKeyValue(rtl::Variant(2));
  l->DBLookupComboBox1Click(l->DBLookupComboBox1);
  ui::TDBGrid* g = l->grd_TituloReceber;
  int gerado = 0;
  while (g->VisibleColumn(gerado)->FieldName != QLatin1String("GERADO")) ++gerado;
  std::map<QString, std::pair<QString, bool>> linhas;   // chave -> (Gerado, button)
  int linha5002 = -1;
  for (int r = 0; r < g->RowCount(); ++r) {
    // Text and button are read through the grid, since the button belongs to the drawn cell and
    // not to the data. Titles 5001 and 5002 both read "Não", and the stored problem is what gives
    // 5002 its button.
    linhas[g->CellText(r, 1)] = {g->CellText(r, gerado), g->CellButtonShown(r, gerado)};
    if (g->CellText(r, 1) == QStringLiteral("5002")) linha5002 = r;
  }
  EXPECT_EQ(linhas[QStringLiteral("5001")], std::make_pair(QStringLiteral("Não"), false));
  EXPECT_EQ(linhas[QStringLiteral("5002")], std::make_pair(QStringLiteral("Não"), true));
  EXPECT_EQ(linhas[QStringLiteral("5003")], std::make_pair(QStringLiteral("Sim"), false));
  ASSERT_GE(linha5002, 0);
  EXPECT_EQ(g->model()->index(linha5002, gerado).data(Qt::ToolTipRole).toString(), QStringLiteral("Visualizar as inconsistências"));
  g->scrollTo(g->model()->index(linha5002, gerado));
  QApplication::processEvents();
  // The button's place is measured after the cell has been scrolled into view and the events
  // processed. The click must also make 5002 the current record before the hook runs, as the hook
  // reads the key from the dataset.
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellButtonRect(linha5002, gerado).center());
  EXPECT_EQ(aberto, 5002);
  TitulosReceberListaHooks().AoVerInconsistencias = nullptr;
}

// The gain-or-loss index: the stored title's open value (300 less 100 received) at the index's value
// on the due date, 5.25: 200 x 5.25 = 1050. Another day's value does not count.
TEST_F(TitulosReceber, GainOrLossIndexValuesTheOpenAmountOnTheDueDate) {
  titulo(5001, 10, "NULL", 300, 1);
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_RECEBER SET VALOR_RECEBIDO = 100 WHERE SEQUENCIAL_TITULO_RECEBER = 5001"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.MOVIMENTO_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (2, TRUNC(SYSDATE) + 10, 5.25)"));
  // A higher value one day earlier: if it were used, the result would be 200 x 9 = 1800.
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.MOVIMENTO_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (2, TRUNC(SYSDATE) + 9, 9)"));
  // Confirms the open value on the server first, so a failure further down points to the index
  // calculation.
  ASSERT_DOUBLE_EQ(one(QStringLiteral("SELECT KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(5001) FROM DUAL")).toFloat(), 200);
  CriaListaTituloReceber(nullptr);
  F_Titulo_Receber_Novo->AbreTitulo(0, 5001);
  ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm&) {
    F("CODIGO_INDICE_LUCRO_PERDA").SetAsInteger(2);
    W()->DBEditIndiceLucroPerdaExit(W()->DBEditIndiceLucroPerda);
    EXPECT_NEAR(F("VALOR_LUCRO_PERDA").AsFloat(), 1050, 1e-9);
    Fecha();
  });
  F_Titulo_Receber_Novo->B_Altera->Click();
}

// The amounts received per currency, summed over bank receipts, cheques and invoice receipts with and
// without an exchange-contract movement. Configuration: national 1 (R$), foreign 2 (US$) and 3 (€).
TEST_F(TitulosReceber, ReceivedAmountsAreSplitByCurrencyOverTheFourSources) {
  // 7001 in reais: bank 100 R$ and 30 US$, a cheque of 50, an invoice receipt of 20.
  titulo(7001, 10, "NULL", 300, 1);
  // Four sources feed the summary. For 7001 the national total is 100 + 50 + 20 = 170, and the 30
  // US$ go apart into the first foreign column.
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.RECEBIMENTO_TITULO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_TITULO_RECEBER, VALOR_LIQUIDO, MOEDA_RECEBIMENTO) "
                      "VALUES (99001, 7001, 100, 1)"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.RECEBIMENTO_TITULO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_TITULO_RECEBER, VALOR_LIQUIDO, MOEDA_RECEBIMENTO) "
                      "VALUES (99002, 7001, 30, 2)"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.RECEBIMENTO_TITULO_CHEQUE (ID_RECEBIMENTO_TITULO_CHEQUE, SEQUENCIAL_TITULO_RECEBER, VALOR_LIQUIDO) VALUES (97001, 7001, 50)"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_RECEBIMENTO_FATURA, SEQUENCIAL_TITULO_RECEBER, VALOR_LIQUIDO) VALUES (98001, 7001, 20)"));
  // 7002 in dollars: bank 40 € then 60 US$, a cheque of 25, an invoice receipt of 80 US$ under an
  // exchange contract at 5.1234 (80 x 5.1234 = 409.872, 409.87 R$).
  titulo(7002, 10, "NULL", 300, 1);
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_RECEBER SET CODIGO_INDICE = 2 WHERE SEQUENCIAL_TITULO_RECEBER = 7002"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.RECEBIMENTO_TITULO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_TITULO_RECEBER, VALOR_LIQUIDO, MOEDA_RECEBIMENTO) "
                      "VALUES (99003, 7002, 40, 3)"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.RECEBIMENTO_TITULO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_TITULO_RECEBER, VALOR_LIQUIDO, MOEDA_RECEBIMENTO) "
                      "VALUES (99004, 7002, 60, 2)"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.RECEBIMENTO_TITULO_CHEQUE (ID_RECEBIMENTO_TITULO_CHEQUE, SEQUENCIAL_TITULO_RECEBER, VALOR_LIQUIDO) VALUES (97002, 7002, 25)"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_RECEBIMENTO_FATURA, SEQUENCIAL_TITULO_RECEBER, VALOR_LIQUIDO) VALUES (98002, 7002, 80)"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.MOVIMENTO_CONTRATO_CAMBIO (ID_MOVIMENTO_CONTRATO_CAMBIO, ID_CONTRATO_CAMBIO, SEQUENCIAL_TITULO_RECEBER, VALOR, TAXA_CONVERSAO) "
                      "VALUES (96001, 1, 7002, 80, 5.1234)"));
  // 7003 in CDI (neither national nor foreign): an invoice receipt of 90 at 1.5 (60 in the index).
  titulo(7003, 10, "NULL", 300, 1);
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_RECEBER SET CODIGO_INDICE = 4 WHERE SEQUENCIAL_TITULO_RECEBER = 7003"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_RECEBIMENTO_FATURA, SEQUENCIAL_TITULO_RECEBER, VALOR_LIQUIDO, VALOR_COTACAO) "
                      "VALUES (98003, 7003, 90, 1.5)"));
  // 7004: nothing received, 0 in every currency (a row of zeros, not an empty summary).
  titulo(7004, 10, "NULL", 300, 1);
  struct Caso {
    int chave;
    int conta_internacional;
    bool vazio;
    double n, e1, e2, dolar;
    QVariant internacional1, internacional2;
  };
  // In 7002 the flag changes how the columns are filled. With 0 the first holds the dollars of
  // three sources, 60 + 25 + 80 = 165, and the second the 40 euros. With 1 the columns follow the
  // order in which the currencies were received at the bank: 40 euros, then 60 dollars.
  const Caso casos[] = {
      {7001, 0, false, 170, 30, 0, 170, 2, QVariant()},
      {7001, 1, false, 170, 30, 0, 170, 2, QVariant()},
      {7002, 0, false, 409.87, 165, 40, 0, 3, 2},
      {7002, 1, false, 409.87, 40, 60, 0, 3, 2},
      {7003, 0, false, 90, 0, 0, 60, QVariant(), QVariant()},
      {7004, 0, false, 0, 0, 0, 0, QVariant(), QVariant()},
  };
  CriaListaTituloReceber(nullptr);
  for (const Caso& c : casos) {
    // Labels a failure with the title and the flag in one number: 70021 is title 7002 with the
    // flag at 1.
    SCOPED_TRACE(c.chave * 10 + c.conta_internacional);
    exec(QStringLiteral("UPDATE KOLVA.CONFIG_KOLVA SET CONTA_MOEDA_INTERNACIONAL = %1").arg(c.conta_internacional));
    F_Titulo_Receber_Novo->AbreTitulo(0, c.chave);
    ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm&) {
      db::TQuery& cfg = *W()->Q_ConfigKolva;
      // A null in the table means that no such currency was received. Null is compared first
      // because reading a null as a number would pass it off as currency 0.
      EXPECT_EQ(cfg.FieldValue(QStringLiteral("moeda_internacional1")).isNull(), c.internacional1.isNull());
      if (!c.internacional1.isNull()) {
        EXPECT_EQ(cfg.FieldValue(QStringLiteral("moeda_internacional1")).toInt(), c.internacional1.toInt());
      }
      EXPECT_EQ(cfg.FieldValue(QStringLiteral("moeda_internacional2")).isNull(), c.internacional2.isNull());
      if (!c.internacional2.isNull()) {
        EXPECT_EQ(cfg.FieldValue(QStringLiteral("moeda_internacional2")).toInt(), c.internacional2.toInt());
      }
      db::TQuery& r = *W()->Q_Resumo;
      ASSERT_EQ(r.IsEmpty(), c.vazio);
      if (!c.vazio) {
        EXPECT_NEAR(r.FieldByName(QStringLiteral("VALOR_LIQUIDO_N")).AsFloat(), c.n, 1e-9);
        EXPECT_NEAR(r.FieldByName(QStringLiteral("VALOR_LIQUIDO_E1")).AsFloat(), c.e1, 1e-9);
        EXPECT_NEAR(r.FieldByName(QStringLiteral("VALOR_LIQUIDO_E2")).AsFloat(), c.e2, 1e-9);
        EXPECT_NEAR(r.FieldByName(QStringLiteral("VALOR_LIQUIDO_DOLAR")).AsFloat(), c.dolar, 1e-9);
      }
      Fecha();
    });
    F_Titulo_Receber_Novo->B_Altera->Click();
  }
}

// The history's currency panels: which panels and foreign "Liquidado" rows show, and their captions.
TEST_F(TitulosReceber, HistoryCurrencyPanelsShowTheRowsOfTheCurrenciesReceived) {
  // The three titles separate the title's own currency from the currencies received: the exchange
  // panels depend on the first and the "Liquidado" rows on the second.
  titulo(7101, 10, "NULL", 300, 1);  // in reais, received in dollars
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.RECEBIMENTO_TITULO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_TITULO_RECEBER, VALOR_LIQUIDO, MOEDA_RECEBIMENTO) "
                      "VALUES (99101, 7101, 30, 2)"));
  titulo(7102, 10, "NULL", 300, 1);  // in dollars, received in euros then dollars
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_RECEBER SET CODIGO_INDICE = 2 WHERE SEQUENCIAL_TITULO_RECEBER = 7102"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.RECEBIMENTO_TITULO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_TITULO_RECEBER, VALOR_LIQUIDO, MOEDA_RECEBIMENTO) "
                      "VALUES (99102, 7102, 40, 3)"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.RECEBIMENTO_TITULO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_TITULO_RECEBER, VALOR_LIQUIDO, MOEDA_RECEBIMENTO) "
                      "VALUES (99103, 7102, 60, 2)"));
  titulo(7103, 10, "NULL", 300, 1);  // in reais, nothing received
  struct Caso {
    int chave;
    int conta_internacional;
    const char* estrangeira1;  // MOEDA_ESTRANGEIRA1 of the configuration
    bool paineis;
    const char* rotulo1;  // nullptr: the row is hidden
    const char* rotulo2;
  };
  // For 7103 nothing was received, so the rows come from the configuration, dollars then euros.
  // With the first foreign currency set to null, both rows go. In 7102 the order follows the
  // receipts, so euros come first.
  const Caso casos[] = {
      {7101, 0, "2", false, "Liquidado (US$) ", nullptr},
      {7102, 1, "2", true, "Liquidado (€) ", "Liquidado (US$) "},
      {7103, 0, "2", false, "Liquidado (US$) ", "Liquidado (€) "},
      {7103, 0, "NULL", false, nullptr, nullptr},
  };
  CriaListaTituloReceber(nullptr);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.chave * 10 + c.conta_internacional);
    exec(QStringLiteral("UPDATE KOLVA.CONFIG_KOLVA SET CONTA_MOEDA_INTERNACIONAL = %1, MOEDA_ESTRANGEIRA1 = %2")
             .arg(c.conta_internacional)
             .arg(QString::fromLatin1(c.estrangeira1)));
    F_Titulo_Receber_Novo->AbreTitulo(0, c.chave);
    ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm&) {
      EXPECT_EQ(W()->pMoedaNacional->Caption(), QStringLiteral("Moeda Nacional (R$) "));
      EXPECT_TRUE(W()->pMoedaNacional->Visible());
      EXPECT_EQ(W()->pCotacao->Visible(), c.paineis);
      EXPECT_EQ(W()->pMoedaEstrangeira->Visible(), c.paineis);
      if (c.paineis) {
        EXPECT_EQ(W()->pMoedaEstrangeira->Caption(), QStringLiteral("US$"));
      }
      EXPECT_EQ(W()->LbEstrangeira1->Visible(), c.rotulo1 != nullptr);
      EXPECT_EQ(W()->DBEditLiquidadoE1->Visible(), c.rotulo1 != nullptr);
      if (c.rotulo1) {
        EXPECT_EQ(W()->LbEstrangeira1->Caption(), QString::fromUtf8(c.rotulo1));
      }
      EXPECT_EQ(W()->LbEstrangeira2->Visible(), c.rotulo2 != nullptr);
      if (c.rotulo2) {
        EXPECT_EQ(W()->LbEstrangeira2->Caption(), QString::fromUtf8(c.rotulo2));
      }
      // "Em Aberto" sits right under the last row shown.
      const int linhas = (c.rotulo1 ? 1 : 0) + (c.rotulo2 ? 1 : 0);
      EXPECT_EQ(W()->DBEditEmAberto->Top(), W()->DBEditLiquidadoN->Top() + 24 * (linhas + 1));
      Fecha();
    });
    F_Titulo_Receber_Novo->B_Altera->Click();
    // Closing puts the plain captions back. The currency is added to the caption on each opening,
    // so without this a second title would carry the first one's currency as well.
    EXPECT_EQ(W()->pMoedaNacional->Caption(), QStringLiteral("Moeda Nacional"));
    EXPECT_EQ(W()->LbEstrangeira1->Caption(), QStringLiteral("Liquidado"));
  }
}

// A new title in dollars: the exchange rate of its issue date, or yesterday's when the issue date has
// none; the converted values at today's rate. Dollar: 5.10 ten days ago, 5.30 five days ago, 5.50 today.
TEST_F(TitulosReceber, NewTitleInAForeignCurrencyTakesTheRatesOfItsIssueDate) {
  exec(QStringLiteral("UPDATE KOLVA_FIS.EMPRESA SET CODIGO_INDICE = 1 WHERE CODIGO_EMPRESA = 1"));
  // Removes the demo's dollar rates, so the three inserted below are the only ones the window can
  // find.
  exec(QStringLiteral("DELETE FROM KOLVA_FIN.MOVIMENTO_INDICE WHERE CODIGO_INDICE = 2"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.MOVIMENTO_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (2, TRUNC(SYSDATE) - 10, 5.10)"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.MOVIMENTO_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (2, TRUNC(SYSDATE) - 5, 5.30)"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.MOVIMENTO_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (2, TRUNC(SYSDATE), 5.50)"));
  struct Caso {
    int emissao;  // days from today
    double cambio, cotacao;
  };
  // Five days ago has its own rate, 5.30. Seven days ago has none and takes the last one before
  // it, 5.10. Twenty days ago lies before the first rate: the exchange value is 0, and the
  // quotation falls back to the last one up to yesterday, 5.30.
  const Caso casos[] = {{-5, 5.30, 5.30}, {-7, 5.10, 5.10}, {-20, 0, 5.30}};
  AbreLista();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.emissao);
    ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm&) {
      // Date and index are in place before the value is left, because the exit handler reads all
      // three to look up the rates and convert.
      F("DATA_EMISSAO").SetAsDateTime(hoje + c.emissao);
      F("CODIGO_INDICE").SetAsInteger(2);
      F("VALOR").SetAsFloat(100);
      W()->DBEdit4Exit(W()->DBEdit4);
      EXPECT_NEAR(F("VALOR_CAMBIO").AsFloat(), c.cambio, 1e-9);
      EXPECT_NEAR(F("COTACAO_HOJE").AsFloat(), c.cotacao, 1e-9);
      // The conversion uses today's rate whatever the issue date, 100 x 5.50 = 550, so this holds
      // for the three cases alike.
      EXPECT_NEAR(F("VALOR_CONVERTIDO").AsFloat(), 550, 1e-9);
      EXPECT_NEAR(F("VALOR_ABERTO").AsFloat(), 550, 1e-9);
      EXPECT_NEAR(F("VALOR_TOTAL_CONVERTIDO").AsFloat(), 100, 1e-9);
      EXPECT_TRUE(W()->pMoedaEstrangeira->Visible());
      EXPECT_EQ(W()->pMoedaEstrangeira->Caption(), QStringLiteral("US$"));
      EXPECT_EQ(W()->Q_Cotacao->FieldByName(QStringLiteral("VALOR_LIQUIDADO_CONVERSAO")).AsFloat(), 0);
      Fecha();
    });
    F_Titulo_Receber_Novo->B_Novo->Click();
  }
}

// Changing tabs clears the rate of the day of a title received in full, and only of such a title.
TEST_F(TitulosReceber, TabChangeClearsTheRateOfTheDayOfAFullyReceivedTitle) {
  // Leaves index 1 with a single old rate of 1, so the rate of the day is known to be 1 before the
  // tab is changed.
  exec(QStringLiteral("DELETE FROM KOLVA_FIN.MOVIMENTO_INDICE WHERE CODIGO_INDICE = 1"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.MOVIMENTO_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (1, TRUNC(SYSDATE) - 40, 1)"));
  struct Caso {
    int chave;
    double recebido;
    double cotacao;  // after the tab change
  };
  const Caso casos[] = {{7301, 300, 0}, {7302, 100, 1}};
  CriaListaTituloReceber(nullptr);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.chave);
    titulo(c.chave, 10, "NULL", 300, 1);
    // QString::arg fills the lowest number first, wherever it stands in the text. The key is
    // therefore passed first and the amount second, although %2 comes earlier in the statement.
    exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_RECEBER SET VALOR_RECEBIDO = %2 WHERE SEQUENCIAL_TITULO_RECEBER = %1")
             .arg(c.chave)
             .arg(c.recebido));
    // The receipt uses the title's key as its movement number too. Its amount equals the received
    // value set above, so the history and the title agree.
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.RECEBIMENTO_TITULO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_TITULO_RECEBER, VALOR_BRUTO, VALOR_LIQUIDO, MOEDA_RECEBIMENTO, DATA) "
                        "VALUES (%1, %1, %2, %2, 1, TRUNC(SYSDATE) - 1)")
             .arg(c.chave)
             .arg(c.recebido));
    F_Titulo_Receber_Novo->AbreTitulo(0, c.chave);
    ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm&) {
      // Both values are checked before the tab changes, so a rate of 0 afterwards can be put down
      // to the change itself. For 7301 the open value is 300 - 300 = 0 and the rate is cleared;
      // for 7302 it is 200 and the rate stays 1.
      ASSERT_NEAR(F("VALOR_ABERTO").AsFloat(), 300 - c.recebido, 1e-9);
      ASSERT_NEAR(F("COTACAO_HOJE").AsFloat(), 1, 1e-9);
      W()->PageControl1->SetActivePage(W()->TabSheet2);
      EXPECT_NEAR(F("COTACAO_HOJE").AsFloat(), c.cotacao, 1e-9);
      Fecha();
    });
    F_Titulo_Receber_Novo->B_Altera->Click();
  }
}
