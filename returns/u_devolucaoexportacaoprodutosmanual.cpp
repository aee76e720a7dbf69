// The manual shipped-quantity entry of a return.
#include "returns/u_devolucaoexportacaoprodutosmanual.h"

#include <cmath>

#include "core/f_pesquisaglobal.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/anchors.h"
#include "platform/ui/application.h"

// Lets a clerk type the shipped quantity and weight of each item of an order and writes each row
// as soon as it is posted. Choosing an order, on show, through the search button or by leaving the
// number field, goes through EditPedidoExit, which posts a pending row, shows the client and
// reopens the item query. Opening the query attaches the range check to the two editable fields.
// Posting a row runs its cached update against the database, so leaving an order or closing the
// window must post first to keep what was typed.
TF_DevolucaoExportacaoProdutosManual* F_DevolucaoExportacaoProdutosManual = nullptr;

namespace {

// Guards the explicit Post calls on leaving an order and on closing, so that they run only when a
// row is really being changed.
bool EmEdicao(const db::TDataSet& d) {
  return d.Active() && (d.State() == db::TDataSetState::dsEdit || d.State() == db::TDataSetState::dsInsert);
}

// A typed shipped quantity or weight: zero or more, and no wider than its column (NUMBER(15,4) when
// the column does not say), refused with the column's caption and the product before it reaches the
// database.
void ConfereQuantidade(db::TField& f, const QString& legenda) {
  // A blank cell is accepted; only typed values are checked.
  if (f.IsNull()) return;
  const double v = f.AsFloat();
  const QString produto = f.DataSet()->FieldByName(QStringLiteral("CODIGO_PRODUTO")).AsString();
  if (v < 0)
    throw rtl::Exception(QStringLiteral("Valor negativo no campo %1 do produto %2: digite zero ou mais.").arg(legenda, produto));
  // Precision 0 means the column did not say, while scale 0 is a real answer (whole numbers),
  // hence the different tests.
  const int precisao = f.Precision > 0 ? f.Precision : 15;
  const int escala = f.Scale >= 0 ? f.Scale : 4;
  // The limit is the first value with too many whole digits. With 15 and 4 it is 10^11, and the
  // largest value offered in the message is 10^11 - 0.0001.
  const double limite = std::pow(10.0, precisao - escala);
  // The finite test is needed for a NaN, which passes both the negative and the limit comparison.
  if (!std::isfinite(v) || v >= limite) {
    const QString maximo = rtl::FormatFloat(QStringLiteral(",0.") + QString(escala, QLatin1Char('0')), limite - std::pow(10.0, -escala));
    throw rtl::Exception(QStringLiteral("Valor grande demais para o campo %1 do produto %2 (%3): digite até %4.")
                             .arg(legenda, produto, rtl::FormatFloat(QStringLiteral(",0.####"), v), maximo));
  }
}

}  // namespace

TF_DevolucaoExportacaoProdutosManual::TF_DevolucaoExportacaoProdutosManual(ui::TComponent* AOwner)
    : TF_Single_Form(AOwner, QStringLiteral("F_DevolucaoExportacaoProdutosManual")) {
  SetCaption(QStringLiteral("Exportação dos Produtos Expedidos - Manual"));
  resize(720, 480);

  Q_Item_Pedido = Make<db::TQuery>();
  Q_Item_Pedido->Name = QStringLiteral("Q_Item_Pedido");
  Q_Item_Pedido->SQL.SetText(QStringLiteral(
      "SELECT P.CODIGO_PRODUTO, P.DESCRICAO, I.SEQUENCIAL_ITEM_PEDIDO, I.QUANTIDADE_EXPEDIDO, I.QUANTIDADE_PESO, I.QUANTIDADE_FATURAR\n"
      "  FROM KOLVA_VEN.ITEM_PEDIDO I INNER JOIN KOLVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
      " WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
      " ORDER BY P.CODIGO_PRODUTO"));
  // Post only places the change in the cache; Q_Item_PedidoAfterPost is what sends it to the
  // database.
  Q_Item_Pedido->CachedUpdates = true;
  Upd_Item = Make<db::TUpdateSQL>();
  Upd_Item->Name = QStringLiteral("Upd_Item");
  // The quantity to invoice is overwritten with the shipped one: typing 12 stores 12 in both
  // columns. The row is found by the key as it was read, through the OLD_ prefix.
  Upd_Item->ModifySQL.SetText(QStringLiteral(
      "UPDATE KOLVA_VEN.ITEM_PEDIDO SET QUANTIDADE_EXPEDIDO = :QUANTIDADE_EXPEDIDO, QUANTIDADE_PESO = :QUANTIDADE_PESO,\n"
      "       QUANTIDADE_FATURAR = :QUANTIDADE_EXPEDIDO\n"
      " WHERE SEQUENCIAL_ITEM_PEDIDO = :OLD_SEQUENCIAL_ITEM_PEDIDO"));
  Upd_Item->DataSet = Q_Item_Pedido;
  Q_Item_Pedido->UpdateObject = Upd_Item;
  Q_Item_Pedido->AfterOpen = [this](db::TDataSet& d) { Q_Item_PedidoAfterOpen(d); };
  Q_Item_Pedido->AfterInsert = [this](db::TDataSet& d) { Q_Item_PedidoAfterInsert(d); };
  Q_Item_Pedido->AfterPost = [this](db::TDataSet& d) { Q_Item_PedidoAfterPost(d); };
  DS_Item_Pedido = Make<db::TDataSource>(Q_Item_Pedido);

  auto* painel = new ui::TPanel(this, QStringLiteral("Panel1"));
  painel->SetBounds(0, 44, 720, 56);
  auto* l = new ui::TLabel(painel, QStringLiteral("Label1"), QStringLiteral("Pedido"));
  l->SetBounds(8, 4, 60, 16);
  EditPedido = new ui::TEdit(painel, QStringLiteral("EditPedido"));
  EditPedido->SetText(QStringLiteral("0"));
  EditPedido->SetBounds(8, 24, 90, 24);
  b_pedido = new ui::TSpeedButton(painel, QStringLiteral("b_pedido"), QStringLiteral("..."));
  b_pedido->SetBounds(100, 24, 24, 24);
  EditPedido->SetLookupButton(b_pedido);
  Label4 = new ui::TLabel(painel, QStringLiteral("Label4"), QString());
  Label4->SetBounds(132, 28, 560, 16);
  EditPedido->OnExit = [this](ui::TObject* s) { EditPedidoExit(s); };
  b_pedido->OnClick = [this](ui::TObject* s) { b_pedidoClick(s); };

  DBGrid1 = new ui::TDBGrid(this, QStringLiteral("DBGrid1"));
  DBGrid1->SetBounds(0, 104, 720, 370);
  DBGrid1->SetDataSource(DS_Item_Pedido);
  auto& c = DBGrid1->Columns();
  c.Add(QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("Código"), 70)->ReadOnly = true;
  c.Add(QStringLiteral("DESCRICAO"), QStringLiteral("Produto"), 350)->ReadOnly = true;
  // The two typed columns are tinted to set them apart from the read-only ones. A braced list is
  // evaluated left to right, so Quantidade is added before Peso.
  for (ui::TColumn* col : {c.Add(QStringLiteral("QUANTIDADE_EXPEDIDO"), QStringLiteral("Quantidade"), 100),
                           c.Add(QStringLiteral("QUANTIDADE_PESO"), QStringLiteral("Peso"), 100)})
    col->Color = ui::clInfoBk;
  // The main area takes the room the window gains when the clerk enlarges it.
  ui::TakesTheRoom(DBGrid1);
}

TF_DevolucaoExportacaoProdutosManual::~TF_DevolucaoExportacaoProdutosManual() {
  BeforeDestruction();
  // The global is cleared only if it still points to this window, so destroying one instance does
  // not lose another.
  if (F_DevolucaoExportacaoProdutosManual == this) F_DevolucaoExportacaoProdutosManual = nullptr;
}

// Starts on the lowest order number among those listed in CLAUSULA_IN under key 0. The exit
// handler is called directly to load the items without waiting for the clerk to leave the field.
void TF_DevolucaoExportacaoProdutosManual::FormShow(ui::TObject*) {
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("SELECT P.SEQUENCIAL_PEDIDO FROM KOLVA_VEN.PEDIDO P WHERE P.SEQUENCIAL_PEDIDO IN "
                               "(SELECT C.NUMERO FROM KOLVA.CLAUSULA_IN C WHERE C.CHAVE = 0) ORDER BY P.SEQUENCIAL_PEDIDO"));
  q.Open();
  if (!q.IsEmpty()) {
    EditPedido->SetText(q.Fields(0).AsString());
    EditPedidoExit(EditPedido);
  } else {
    EditPedido->SetText(QStringLiteral("0"));
  }
}

void TF_DevolucaoExportacaoProdutosManual::FormClose(ui::TObject*, ui::TCloseAction&) {
  // A row still being edited is posted, and so written, before the window closes.
  if (EmEdicao(*Q_Item_Pedido)) Q_Item_Pedido->Post();
}

void TF_DevolucaoExportacaoProdutosManual::b_pedidoClick(ui::TObject*) {
  if (EditPedido->CanFocus()) EditPedido->SetFocus();
  if (!F_PesquisaGlobal2) return;
  rtl::Variant r;
  F_PesquisaGlobal2->Open(QStringLiteral("SELECT P.SEQUENCIAL_PEDIDO \"Pedido\", P.DATA_EMISSAO \"Data Emissão\", C.RAZAO_SOCIAL \"Cliente\"\n"
                                         "  FROM KOLVA_VEN.PEDIDO P INNER JOIN KOLVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE\n"
                                         " WHERE P.SEQUENCIAL_PEDIDO IN (SELECT X.NUMERO FROM KOLVA.CLAUSULA_IN X WHERE X.CHAVE = 0)"),
                          1, r);
  // With nothing chosen, the current order and its items stay as they are.
  if (r.isNull()) return;
  EditPedido->SetText(r.toString());
  EditPedidoExit(EditPedido);
}

void TF_DevolucaoExportacaoProdutosManual::EditPedidoExit(ui::TObject*) {
  // The pending row belongs to the order still open, so it is posted before the query is closed
  // and pointed at another one.
  if (EmEdicao(*Q_Item_Pedido)) Q_Item_Pedido->Post();
  bool ok = false;
  const double pedido = EditPedido->Text().trimmed().toDouble(&ok);
  // Text that is not a number, an empty field and 0 all mean "no order" and change nothing on
  // screen.
  if (!ok || pedido == 0) return;
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("SELECT C.RAZAO_SOCIAL FROM KOLVA_VEN.PEDIDO P INNER JOIN KOLVA_FIN.CLIENTE C "
                               "ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE WHERE P.SEQUENCIAL_PEDIDO = :P"));
  q.ParamByName(QStringLiteral("P")).SetAsFloat(pedido);
  q.Open();
  // The join also needs the client's row, so an order without one counts as not found; caption and
  // grid then keep their earlier content.
  if (q.IsEmpty()) return;
  Label4->SetCaption(q.Fields(0).AsString());
  Q_Item_Pedido->Close();
  Q_Item_Pedido->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO")).SetAsFloat(pedido);
  Q_Item_Pedido->Open();
}

void TF_DevolucaoExportacaoProdutosManual::Q_Item_PedidoAfterOpen(db::TDataSet& d) {
  for (const auto& [f, legenda] : {std::pair{"QUANTIDADE_EXPEDIDO", "Quantidade"}, std::pair{"QUANTIDADE_PESO", "Peso"}})
    if (db::TField* campo = d.FindField(QString::fromLatin1(f))) {
      // The format affects only what is shown: 1.2345 appears with two decimals while the field
      // keeps all four.
      campo->DisplayFormat = QStringLiteral(",0.00");
      const QString nome = QString::fromUtf8(legenda);
      // The caption is captured by value because the check runs long after this handler has
      // returned.
      campo->OnValidate = [nome](db::TField& c) { ConfereQuantidade(c, nome); };
    }
}

// No item can be added here.
void TF_DevolucaoExportacaoProdutosManual::Q_Item_PedidoAfterInsert(db::TDataSet& d) { d.Delete(); }

// Written at once; a failed write leaves the row in editing with what was typed.
void TF_DevolucaoExportacaoProdutosManual::Q_Item_PedidoAfterPost(db::TDataSet& d) {
  try {
    d.ApplyUpdates();
  } catch (...) {
    // Returning to edit state lets the clerk correct the row and post it again.
    d.Edit();
    throw;
  }
  // Reached only after a successful write; it clears the cache so the same change is not sent
  // again with the next row.
  d.CommitUpdates();
}
