// The list window base: rights at show, the toggling title sort, the filter round trip, AplicaFiltro
// and the refresh of one row.
#include "core/c_entrygrid2.h"
#include "core/f_filtroglobal.h"
#include "fixture.h"
#include "platform/ui/application.h"

namespace {

class TF_TesteLista : public TF_EntryGrid2 {
 public:
  explicit TF_TesteLista(ui::TComponent* o) : TF_EntryGrid2(o, "F_TesteLista") {
    DBGrid1 = new ui::TDBGrid(this, "DBGrid1");
    DBGrid1->SetBounds(0, 44, 700, 400);
    DBGrid1->OnTitleClick = [this](ui::TColumn* c) { OnCliqueTitulo(c); };
    Grid = DBGrid1;
  }
  ui::TDBGrid* DBGrid1;
};

class EntryGridTest : public ListsFixture {
 protected:
  void SetUp() override {
    ListsFixture::SetUp();
    w.reset(ui::Create<TF_TesteLista>(nullptr));
    w->MainTable = &lista;
    w->DBGrid1->SetDataSource(&fonte);
  }
  void TearDown() override {
    w.reset();
    ListsFixture::TearDown();
  }
  std::unique_ptr<TF_TesteLista> w;
};

TEST_F(EntryGridTest, DireitosAoMostrar) {
  setRights(1, 1, 0);
  w->Show();
  EXPECT_TRUE(lista.Active());
  EXPECT_FALSE(w->B_Novo->Enabled());
  EXPECT_FALSE(w->Novo1->Enabled());
  EXPECT_EQ(w->B_Altera->Caption(), "&Visualiza");
  EXPECT_TRUE(w->B_Exclui->Enabled());
  EXPECT_EQ(w->GetSQLPrincipal(), lista.SQL.Text());
}

TEST_F(EntryGridTest, CliqueNoTituloDuasVezesAlternaADirecao) {
  w->Show();
  ui::TColumn* valor = w->DBGrid1->VisibleColumn(3);
  ASSERT_EQ(valor->FieldName, "VALOR");
  w->DBGrid1->OnTitleClick(valor);
  QStringList l = lista.SQL.lines();
  EXPECT_EQ(l.first(), "SELECT * FROM (SELECT ID, NOME, DATA, VALOR FROM KOLVA.TESTE_LISTA) X");
  EXPECT_EQ(l.last(), "ORDER BY \"VALOR\" ASC /* ORDER ASC */");
  lista.First();
  EXPECT_EQ(lista.FieldByName("ID").AsInteger(), 1);
  w->DBGrid1->OnTitleClick(w->DBGrid1->VisibleColumn(3));
  l = lista.SQL.lines();
  EXPECT_EQ(l.last(), "ORDER BY \"VALOR\" DESC /* ORDER DESC */");
  EXPECT_EQ(l.filter("/* Clausula ORDER BY */").size(), 1);
  lista.First();
  EXPECT_EQ(lista.FieldByName("ID").AsInteger(), 5);
  EXPECT_EQ(w->ULTIMO_ORDER_BY_Filtro, "\"VALOR\"");
  // OrdenaQuery never toggles.
  OrdenaQuery(w->DBGrid1, w->DBGrid1->VisibleColumn(1));
  EXPECT_EQ(lista.SQL.lines().last(), "ORDER BY \"NOME\"");
}

TEST_F(EntryGridTest, FiltroQueNaoMudaNadaDeixaAConsultaComoEstava) {
  w->Show();
  // The list already shows what the builder will return, in other letters.
  lista.Close();
  lista.SQL.SetText(("SELECT * FROM ( " + w->GetSQLPrincipal() + ") X").toLower());
  lista.Open();
  lista.Last();
  const int antes = lista.RecNo();
  const QString sql = lista.SQL.Text();
  ui.OnModal("F_FiltroGlobal", [](ui::TForm& f) {
    auto& filtro = static_cast<TF_FiltroGlobal&>(f);
    filtro.MemoWhere->SetText("  ");   // blank: no condition
    filtro.B_OK->Click();
  });
  w->B_FiltroClick(w->B_Filtro);
  EXPECT_TRUE(lista.Active());
  EXPECT_EQ(lista.RecNo(), antes);   // not reopened
  EXPECT_EQ(lista.SQL.Text(), sql);
  EXPECT_EQ(w->ULTIMO_CRITERIO_Filtro, QString());
}

TEST_F(EntryGridTest, FiltroVisivelEAplicaFiltro) {
  w->Show();
  ui.OnModal("F_FiltroGlobal", [](ui::TForm& f) {
    auto& filtro = static_cast<TF_FiltroGlobal&>(f);
    filtro.MemoWhere->SetText("\"VALOR\" > 200");
    filtro.ListFieldOrderSelect->SetItems({"NOME"});
    filtro.B_OK->Click();
  });
  w->B_FiltroClick(w->B_Filtro);
  EXPECT_EQ(lista.RecordCount(), 4);
  EXPECT_EQ(w->GetCriterioFiltro(), "\"VALOR\" > 200");
  EXPECT_EQ(w->ULTIMO_ORDER_BY_Filtro, "NOME");
  EXPECT_EQ(lista.FieldByName("NOME").AsString(), "ANA LIMA");
  // A program's condition is added to the user's, and kept.
  w->AplicaFiltro("\"ID\" <> 4");
  EXPECT_EQ(lista.RecordCount(), 3);
  EXPECT_EQ(w->ULTIMA_CONDICAO_EXTRA, "\"ID\" <> 4");
  EXPECT_TRUE(lista.SQL.Text().startsWith("SELECT * FROM ( " + w->GetSQLPrincipal()));
}

TEST_F(EntryGridTest, AtualizaValueFieldsRenovaSoALinhaCorrente) {
  w->Show();
  // A pending change of another row ...
  lista.Locate("ID", {1});
  lista.Edit();
  lista.FieldByName("NOME").SetAsString("Pendente");
  lista.Post();
  // ... and a change made in the database behind the list for the current row.
  lista.Locate("ID", {3});
  exec("UPDATE KOLVA.TESTE_LISTA SET VALOR = 999 WHERE ID = 3");
  w->AtualizaValueFields("ID");
  EXPECT_DOUBLE_EQ(lista.FieldByName("VALOR").AsFloat(), 999);
  EXPECT_EQ(lista.UpdateStatus(), db::TUpdateStatus::usUnmodified);
  EXPECT_EQ(upd.ModifySQL.lines(), QStringList{"UPDATE KOLVA.TESTE_LISTA SET NOME = :NOME, VALOR = :VALOR WHERE ID = :OLD_ID"});
  EXPECT_TRUE(lista.CachedUpdates);
  EXPECT_TRUE(lista.UpdatesPending());   // the other row's change is still to be written
  lista.ApplyUpdates();
  lista.CommitUpdates();
  EXPECT_EQ(one("SELECT NOME FROM KOLVA.TESTE_LISTA WHERE ID = 1").toString(), "Pendente");
}

}  // namespace

namespace {

// The list query's parameters travel through the filter builder and back to the filtered query.
TEST_F(EntryGridTest, FiltroLevaOsParametrosDaLista) {
  lista.SQL.SetText("SELECT ID, NOME, DATA, VALOR FROM KOLVA.TESTE_LISTA WHERE VALOR > :MINIMO");
  lista.ParamByName("MINIMO").SetAsFloat(150);
  w->Show();
  EXPECT_EQ(lista.RecordCount(), 4);
  w->AplicaFiltro("\"ID\" < 4");
  EXPECT_EQ(lista.RecordCount(), 2);
  EXPECT_DOUBLE_EQ(lista.ParamByName("MINIMO").AsFloat(), 150);
  // A title click afterwards keeps the filter and records the order.
  w->OnCliqueTitulo(w->DBGrid1->VisibleColumn(1));
  EXPECT_EQ(lista.RecordCount(), 2);
  EXPECT_EQ(lista.FieldByName("NOME").AsString(), "ANA LIMA");
  EXPECT_EQ(w->ULTIMO_ORDER_BY_Filtro, "\"NOME\"");
}

}  // namespace
