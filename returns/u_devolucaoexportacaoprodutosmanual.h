#pragma once
// The manual shipped-quantity entry TF_DevolucaoExportacaoProdutosManual: the user types the shipped
// quantity and weight of each item of an order (the quantity to invoice follows the quantity). The
// orders offered are those of the temporary key list 0 (KOLVA.CLAUSULA_IN); each posted row is
// written at once.
#include <QString>

#include "core/c_global_form.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"

class TF_DevolucaoExportacaoProdutosManual : public TF_Single_Form {
 public:
  explicit TF_DevolucaoExportacaoProdutosManual(ui::TComponent* AOwner);
  ~TF_DevolucaoExportacaoProdutosManual() override;

  ui::TEdit* EditPedido = nullptr;
  ui::TSpeedButton* b_pedido = nullptr;
  ui::TLabel* Label4 = nullptr;   // the order's client
  db::TQuery* Q_Item_Pedido = nullptr;
  db::TUpdateSQL* Upd_Item = nullptr;
  db::TDataSource* DS_Item_Pedido = nullptr;
  ui::TDBGrid* DBGrid1 = nullptr;

  void FormShow(ui::TObject* Sender) override;
  void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;
  void b_pedidoClick(ui::TObject* Sender);
  void EditPedidoExit(ui::TObject* Sender);
  void Q_Item_PedidoAfterOpen(db::TDataSet& DataSet);
  void Q_Item_PedidoAfterInsert(db::TDataSet& DataSet);
  void Q_Item_PedidoAfterPost(db::TDataSet& DataSet);
};

extern TF_DevolucaoExportacaoProdutosManual* F_DevolucaoExportacaoProdutosManual;
