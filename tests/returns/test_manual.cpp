// The manual shipped-quantity entry, driven offscreen on the embedded ERP database.
#include <QApplication>
#include <QTest>

#include "returns/u_devolucaoexportacaoprodutosmanual.h"
#include "tests/common/erp_test_db.h"
#include "tests/common/recusa_linha.h"

namespace {

class ExportacaoManual : public ErpWindowTest {
 public:
  void TearDown() override {
    erptest::CloseWindow(F_DevolucaoExportacaoProdutosManual);
    ErpWindowTest::TearDown();
  }
  TF_DevolucaoExportacaoProdutosManual* Abre() {
    ui::Application().CreateForm(F_DevolucaoExportacaoProdutosManual);
    F_DevolucaoExportacaoProdutosManual->Show();
    return F_DevolucaoExportacaoProdutosManual;
  }
  // Types into a cell of the grid as the user does, and leaves the cell with Enter.
  void Digita(ui::TDBGrid* g, int linha, int coluna, const QString& texto) {
    g->setFocus();
    g->setCurrentIndex(g->model()->index(linha, coluna));
    // The first key opens the cell's editor, which takes the rest.
    QTest::keyClick(g, texto.at(0).toLatin1());
    QWidget* editor = QApplication::focusWidget() ? QApplication::focusWidget() : g;
    QTest::keyClicks(editor, texto.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
  }
  double v(const QString& sql) { return one(sql).toFloat(); }
};

TEST_F(ExportacaoManual, WithoutOrdersInTheKeyListTheWindowStartsEmpty) {
  auto* f = Abre();
  EXPECT_EQ(f->Caption(), QStringLiteral("Exportação dos Produtos Expedidos - Manual"));
  EXPECT_EQ(f->EditPedido->Text(), QStringLiteral("0"));
  EXPECT_FALSE(f->Q_Item_Pedido->Active());
  EXPECT_EQ(f->DBGrid1->RowCount(), 0);
}

TEST_F(ExportacaoManual, TypedQuantitiesAreStoredAndTheQuantityToInvoiceFollows) {
  exec(QStringLiteral("INSERT INTO KOLVA.CLAUSULA_IN (CHAVE, NUMERO) SELECT 0, 5003 FROM DUAL UNION ALL SELECT 0, 5002 FROM DUAL"));
  auto* f = Abre();
  // The first order of the key list, with its client and items by product code.
  EXPECT_EQ(f->EditPedido->Text(), QStringLiteral("5002"));
  EXPECT_EQ(f->Label4->Caption(), one(QStringLiteral("SELECT C.RAZAO_SOCIAL FROM KOLVA_FIN.CLIENTE C WHERE C.CODIGO_CLIENTE = 2")).toString());
  ASSERT_EQ(f->DBGrid1->RowCount(), 2);
  EXPECT_EQ(f->DBGrid1->CellText(0, 0), QStringLiteral("1001"));
  EXPECT_EQ(f->DBGrid1->CellText(1, 0), QStringLiteral("1003"));
  EXPECT_EQ(f->DBGrid1->CellText(1, 3), QStringLiteral("35,50"));

  // The quantity of the first item: written at once on post, the quantity to invoice with it.
  Digita(f->DBGrid1, 0, 2, QStringLiteral("7"));
  f->DBGrid1->setCurrentIndex(f->DBGrid1->model()->index(1, 2));
  EXPECT_DOUBLE_EQ(v(QStringLiteral("SELECT QUANTIDADE_EXPEDIDO FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 50021")), 7);
  EXPECT_DOUBLE_EQ(v(QStringLiteral("SELECT QUANTIDADE_FATURAR FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 50021")), 7);
  EXPECT_DOUBLE_EQ(v(QStringLiteral("SELECT QUANTIDADE_PESO FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 50021")), 40);
  EXPECT_FALSE(f->Q_Item_Pedido->UpdatesPending());

  // The weight of the last item, left pending in its cell: closing the window stores it.
  Digita(f->DBGrid1, 1, 3, QStringLiteral("36,25"));
  f->Close();
  EXPECT_DOUBLE_EQ(v(QStringLiteral("SELECT QUANTIDADE_PESO FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 50022")), 36.25);
  EXPECT_DOUBLE_EQ(v(QStringLiteral("SELECT QUANTIDADE_FATURAR FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 50022")), 1);
}

TEST_F(ExportacaoManual, NoItemCanBeAdded) {
  exec(QStringLiteral("INSERT INTO KOLVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, 5002)"));
  auto* f = Abre();
  f->DBGrid1->setFocus();
  f->DBGrid1->setCurrentIndex(f->DBGrid1->model()->index(1, 2));
  QTest::keyClick(f->DBGrid1, Qt::Key_Down);
  f->Q_Item_Pedido->Append();   // what an insert from the grid would do
  EXPECT_EQ(f->Q_Item_Pedido->RecordCount(), 2);
  EXPECT_EQ(f->DBGrid1->RowCount(), 2);
  f->Close();
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 5002")).toInt(), 2);
}

TEST_F(ExportacaoManual, AnotherOrderOfTheListIsChosenByItsNumber) {
  exec(QStringLiteral("INSERT INTO KOLVA.CLAUSULA_IN (CHAVE, NUMERO) SELECT 0, 5002 FROM DUAL UNION ALL SELECT 0, 5003 FROM DUAL"));
  auto* f = Abre();
  f->EditPedido->SetText(QStringLiteral("5003"));
  f->EditPedidoExit(f->EditPedido);
  ASSERT_EQ(f->DBGrid1->RowCount(), 1);
  EXPECT_EQ(f->DBGrid1->CellText(0, 0), QStringLiteral("1001"));
  // An order that does not exist changes nothing.
  f->EditPedido->SetText(QStringLiteral("123"));
  f->EditPedidoExit(f->EditPedido);
  EXPECT_EQ(f->DBGrid1->RowCount(), 1);
}

// A write the database refuses goes to the error window and leaves the row in editing with what was
// typed; the window stays open until the value is put right, which is then stored.
TEST_F(ExportacaoManual, ARefusedWriteKeepsTheRowInEditing) {
  exec(QStringLiteral("INSERT INTO KOLVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, 5002)"));
  ASSERT_TRUE(erptest::PlantaRecusa(*database, QStringLiteral("recusa_expedido"), QStringLiteral("KOLVA_VEN.ITEM_PEDIDO"),
                                    QStringLiteral("UPDATE"), QStringLiteral("NEW.QUANTIDADE_EXPEDIDO = 7"),
                                    QStringLiteral("item em conferência")));
  auto* f = Abre();
  db::TQuery& i = *f->Q_Item_Pedido;
  i.First();
  i.Edit();
  i.FieldByName(QStringLiteral("QUANTIDADE_EXPEDIDO")).SetAsFloat(7);
  ui.AllowErrors();
  EXPECT_FALSE(ui::SafeCall([&] { i.Post(); }));
  ASSERT_EQ(ui.errors.size(), 1u);
  EXPECT_TRUE(ui.errors[0].contains(QStringLiteral("item em conferência"))) << ui.errors[0].toStdString();
  EXPECT_EQ(i.State(), db::TDataSetState::dsEdit);
  EXPECT_DOUBLE_EQ(i.FieldByName(QStringLiteral("QUANTIDADE_EXPEDIDO")).AsFloat(), 7);
  EXPECT_FALSE(ui::SafeCall([&] { f->Close(); }));
  EXPECT_TRUE(f->Visible());
  EXPECT_DOUBLE_EQ(v(QStringLiteral("SELECT QUANTIDADE_EXPEDIDO FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 50021")), 2);
  i.FieldByName(QStringLiteral("QUANTIDADE_EXPEDIDO")).SetAsFloat(5);
  f->Close();
  EXPECT_FALSE(f->Visible());
  EXPECT_DOUBLE_EQ(v(QStringLiteral("SELECT QUANTIDADE_EXPEDIDO FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 50021")), 5);
  EXPECT_DOUBLE_EQ(v(QStringLiteral("SELECT QUANTIDADE_FATURAR FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 50021")), 5);
}

// A negative quantity or weight, or one wider than its column, is refused in its cell with the
// column's caption and the product, before anything is written; the row keeps what it had.
TEST_F(ExportacaoManual, NegativeAndOversizedQuantitiesAreRefusedNamingTheField) {
  exec(QStringLiteral("INSERT INTO KOLVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, 5002)"));
  auto* f = Abre();
  ui.AllowErrors();
  const struct {
    int coluna;
    const char* texto;
    const char* erro;
  } casos[] = {
      {2, "-5", "Valor negativo no campo Quantidade do produto 1001: digite zero ou mais."},
      {2, "1e12", "Valor grande demais para o campo Quantidade do produto 1001 (1.000.000.000.000): digite até 99.999.999.999,9999."},
      {3, "-0,5", "Valor negativo no campo Peso do produto 1001: digite zero ou mais."},
      {3, "123456789012345", "Valor grande demais para o campo Peso do produto 1001"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    ui.errors.clear();
    Digita(f->DBGrid1, 0, c.coluna, QString::fromLatin1(c.texto));
    ASSERT_EQ(ui.errors.size(), 1u);
    EXPECT_TRUE(ui.errors[0].startsWith(QString::fromUtf8(c.erro))) << ui.errors[0].toStdString();
    EXPECT_DOUBLE_EQ(f->Q_Item_Pedido->FieldByName(QStringLiteral("QUANTIDADE_EXPEDIDO")).AsFloat(), 2);
    EXPECT_DOUBLE_EQ(f->Q_Item_Pedido->FieldByName(QStringLiteral("QUANTIDADE_PESO")).AsFloat(), 40);
  }
  f->Q_Item_Pedido->Cancel();
  ui.errors.clear();
  f->Close();
  EXPECT_TRUE(ui.errors.empty());
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 50021 AND QUANTIDADE_EXPEDIDO = 2 "
                                 "AND QUANTIDADE_PESO = 40 AND QUANTIDADE_FATURAR = 2")),
            1);
}

}  // namespace
