#pragma once
// The box transfer TF_ExportacaoProdutosExpedidos: moves packed boxes (KOLVA_VEN.ITEM_PEDIDO_LOTE)
// from one sales order to another, inside the local database, inside the master database or across
// the database link MASTER, records each moved label in KOLVA_VEN.CONTROLE_ETIQUETA (a move back
// cancels the record) and refreshes the quantities of the items involved. One press of an arrow is
// one transaction of the shared connection.
//
// The return wizard drives it without the user:
//   auto* f = ui::Create<TF_ExportacaoProdutosExpedidos>(owner);
//   f->executandoDevolucao = true;
//   f->nedtPedOrigem->SetText("5001"); f->nedtPedDestino->SetText("5003");
//   f->nedtPedOrigemExit(f); f->nedtPedDestinoExit(f);
//   f->Edt_ItemOrigemExit(f); f->Edt_ItemDestinoExit(f);      // product 0: all
//   f->Show(); f->Hide(); f->btnOrigemDestinoTodos->Click();    // ">>", after the question
#include <QString>

#include "core/c_global_form.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"

class TF_ExportacaoProdutosExpedidos : public TF_Single_Form {
 public:
  explicit TF_ExportacaoProdutosExpedidos(ui::TComponent* AOwner);
  ~TF_ExportacaoProdutosExpedidos() override;

  // Set by the return wizard: an invoiced origin order is then accepted and the origin items keep
  // their quantities.
  bool executandoDevolucao = false;

  // Origin side.
  ui::TEdit* nedtPedOrigem = nullptr;
  ui::TSpeedButton* btnPsqPedOrigem = nullptr;
  ui::TLabel* lblPedidoOrigem = nullptr;
  ui::TEdit* Edt_ItemOrigem = nullptr;
  ui::TSpeedButton* b_item_origem = nullptr;
  ui::TLabel* lb_ItemOrigem = nullptr;
  ui::TcxGrid* cxGridOrigem = nullptr;
  // Destination side.
  ui::TEdit* nedtPedDestino = nullptr;
  ui::TSpeedButton* btnPsqPedDestino = nullptr;
  ui::TLabel* lblPedidoDestino = nullptr;
  ui::TEdit* Edt_ItemDestino = nullptr;
  ui::TSpeedButton* b_item_destino = nullptr;
  ui::TLabel* Lb_ItemDestino = nullptr;
  ui::TcxGrid* cxGridDestino = nullptr;
  // Arrows.
  ui::TSpeedButton* btnOrigemDestino = nullptr;        // ">"
  ui::TSpeedButton* btnOrigemDestinoTodos = nullptr;   // ">>"
  ui::TSpeedButton* btnDestinoOrigem = nullptr;        // "<"
  ui::TSpeedButton* btnDestinoOrigemTodos = nullptr;   // "<<"

  // Datasets; Q_Origem, Q_Destino and Q_Item_Pedido_Destino take the stored texts at run time.
  db::TQuery* Q_Origem = nullptr;
  db::TQuery* Q_Destino = nullptr;
  db::TDataSource* DS_Origem = nullptr;
  db::TDataSource* DS_Destino = nullptr;
  db::TQuery* Q_Item_Pedido_Destino = nullptr;
  db::TQuery* Q_Pedido_Normal = nullptr;
  db::TQuery* Q_Pedido_DBLink = nullptr;
  db::TQuery* Q_Item_Pedido_DestinoLocal = nullptr;
  db::TQuery* Q_Item_Pedido_DestinoRemoto = nullptr;
  db::TQuery* Q_Verifica_Composto = nullptr;
  db::TQuery* Q_Verifica_Composto_DBLink = nullptr;
  db::TQuery* Q_Verifica_Similar = nullptr;
  db::TQuery* Q_Verifica_Similar_DBLink = nullptr;
  db::TQuery* Q_Controle = nullptr;

  // Handlers.
  void FormCreate(ui::TObject* Sender) override;
  void FormShow(ui::TObject* Sender) override;
  void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;
  void nedtPedOrigemExit(ui::TObject* Sender);
  void nedtPedDestinoExit(ui::TObject* Sender);
  void Edt_ItemOrigemExit(ui::TObject* Sender);
  void Edt_ItemDestinoExit(ui::TObject* Sender);
  void btnPsqPedOrigemClick(ui::TObject* Sender);
  void btnPsqPedDestinoClick(ui::TObject* Sender);
  void b_item_origemClick(ui::TObject* Sender);
  void b_item_destinoClick(ui::TObject* Sender);
  void btnOrigemDestinoClick(ui::TObject* Sender);
  void btnOrigemDestinoTodosClick(ui::TObject* Sender);
  void btnDestinoOrigemClick(ui::TObject* Sender);
  void btnDestinoOrigemTodosClick(ui::TObject* Sender);
  void Q_OrigemAfterOpen(db::TDataSet& DataSet);
  void Q_DestinoAfterOpen(db::TDataSet& DataSet);
  void Q_OrigemAfterScroll(db::TDataSet& DataSet);
  void Q_DestinoAfterScroll(db::TDataSet& DataSet);

  // The side each order was found on ("LOCAL", "REMOTO" or empty).
  QString LinkOrigem() const { return link_PedidoOrigem; }
  QString LinkDestino() const { return link_PedidoDestino; }

 private:
  struct Lado {
    ui::TcxGrid* grid;
    db::TQuery* q;
    QString link;
    double item;    // the chosen item of that side (0 = any)
    double pedido;
  };
  void TransfereCaixas(const Lado& origem, const Lado& destino, bool todos);
  // False when the label record of the box linked the two orders and was deleted (a move back).
  bool DesfazControleEtiqueta(const rtl::Variant& numeroCaixa, double origem, double destino);
  void AtualizaBotoesTransferencia();
  void Transfere(int direcao, bool todos);
  void ItemExit(bool lado_origem);
  double Pedido(const ui::TEdit* e) const;

  double pedidoOrigemAntigo = 0, pedidoDestinoAntigo = 0;
  double nSeqItemPedidoOrigem = 0, nSeqItemPedidoDestino = 0;
  int nTodos = 0;
  QString link_PedidoOrigem, link_PedidoDestino;
};

extern TF_ExportacaoProdutosExpedidos* F_ExportacaoProdutosExpedidos;
