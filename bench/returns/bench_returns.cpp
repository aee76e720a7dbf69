// The box transfer with 1,000 boxes of a local order moved to an order of the master database in one
// ">>" press (question answered Yes), and back again. Target: under 1 s per press.
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <memory>

#include "bench/common/base_erp.h"
#include "erpdb/erpdb.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "platform/ui/seams.h"
#include "returns/u_exportacaoprodutosexpedidos.h"
#include "bench/common/curto.h"

// Builds an order with many boxes, then times two button presses in the transfer form: one moves
// all boxes to the destination order, the other moves them back. The second press works on what
// the first one left, so their order matters. The slower press is the figure reported, and the
// time does not change the exit code.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  BaseErp erp(false);
  db::TDatabase* base = erp.base.get();
  // Every question is answered Yes at once, so no press waits for a user.
  ui::Seams().MessageBox = [](const ui::TMessageBox&) { return ui::mrYes; };

  const int n = Tamanho(1000, 10);
  base->StartTransaction();
  {
    db::TQuery q;
    q.SQL.SetText(QStringLiteral("INSERT INTO KOLVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_CATEGORIA_PEDIDO, "
                                 "CODIGO_CLIENTE, SITUACAO) VALUES (5950, '5950', 1, 1, 1, 'A')"));
    q.ExecSQL();
    // One statement inserts both items: 59501 for product 1 and 59502 for product 2.
    q.SQL.SetText(QStringLiteral("INSERT INTO KOLVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO) "
                                 "SELECT 59501, 5950, 1 FROM DUAL UNION ALL SELECT 59502, 5950, 2 FROM DUAL"));
    q.ExecSQL();
    db::TQuery c;
    c.SQL.SetText(QStringLiteral("INSERT INTO KOLVA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, ID_LOTE, PESO, "
                                 "NUMERO_CAIXA, SEQUENCIAL_PRODUTO, QUANTIDADE) VALUES (:ID, :ITEM, 1, 20, :CAIXA, :PRODUTO, 1)"));
    for (int i = 0; i < n; ++i) {
      c.ParamByName(QStringLiteral("ID")).SetAsInteger(100000 + i);
      // Boxes alternate between the two items, and the product below must follow the same rule to
      // agree with its item. Box i = 3 gets key 100003, item 59502 and product 2; 1000 boxes give
      // 500 to each item.
      c.ParamByName(QStringLiteral("ITEM")).SetAsInteger(i % 2 ? 59502 : 59501);
      c.ParamByName(QStringLiteral("CAIXA")).SetAsFloat(595000000 + i);
      c.ParamByName(QStringLiteral("PRODUTO")).SetAsInteger(i % 2 ? 2 : 1);
      c.ExecSQL();
    }
  }
  // The boxes are committed before the form is created and reads them.
  base->Commit();

  ui::Application().CreateForm(F_ExportacaoProdutosExpedidos);
  TF_ExportacaoProdutosExpedidos* f = F_ExportacaoProdutosExpedidos;
  f->executandoDevolucao = true;
  f->nedtPedOrigem->SetText(QStringLiteral("5950"));
  f->nedtPedDestino->SetText(QStringLiteral("900001"));
  // Setting text from code moves no focus, so the exit handlers are called by hand: both orders
  // first, then the items.
  f->nedtPedOrigemExit(f);
  f->nedtPedDestinoExit(f);
  f->Edt_ItemOrigemExit(f);
  f->Edt_ItemDestinoExit(f);
  f->Show();
  f->Hide();
  double pior = 0;
  const char* nomes[] = {">>", "<<"};
  for (int rodada = 0; rodada < 2; ++rodada) {
    // Counted before the click, because the press changes the lists. The way back counts the
    // destination list, which by then holds the boxes moved in the first round.
    const int caixas = (rodada == 0 ? f->Q_Origem : f->Q_Destino)->RecordCount();
    QElapsedTimer relogio;
    relogio.start();
    (rodada == 0 ? f->btnOrigemDestinoTodos : f->btnDestinoOrigemTodos)->Click();
    const double s = relogio.nsecsElapsed() / 1e9;
    // Keeps the slower press: 0.40 s and 0.55 s report 0.55 s.
    pior = std::max(pior, s);
    std::printf("%s: %d boxes moved in %.3f s\n", nomes[rodada], caixas, s);
  }
  std::printf("bench_returns: worst %.3f s for %d boxes in one press (target < 1.000 s)%s\n", pior, n, MarcaAlvo(pior >= 1.0));
  // The form is deleted while the database and the application object still exist.
  delete f;
  return 0;
}
