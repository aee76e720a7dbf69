// The items of the returned order: taken over from the returned items, split into the components
// of a composite product, and priced against the order's price table before each post.
#include <cmath>

#include "core/u_kolva.h"
#include "platform/rtl/format.h"
#include "platform/ui/dialogs.h"
#include "returns/devolucao_host.h"
#include "returns/u_devolucaodigitacaopedido.h"
#include "returns/u_devolucaomercadoriaassistente.h"

// Fills, splits and prices an order's items in three steps that share the order's key and the item
// dataset. Taking over the returned items and splitting a composite write rows with direct SQL,
// then reopen the dataset, so those rows reach the price checks only when they are posted from the
// grid. An edit in the grid recalculates the line total, is checked and completed before the post,
// then applied and read back. The header is saved before items are written, because their rows
// carry its key. A refusal shows a message and aborts, leaving the database as it was at that
// point.
extern TDevolucaoMercadoriaHost* F_DevolucaoMercadoriaHost;

namespace {

// A closed dataset counts as not being edited, so callers can test before posting, cancelling or
// setting fields.
bool EmEdicao(const db::TDataSet& d) {
  return d.Active() && (d.State() == db::TDataSetState::dsEdit || d.State() == db::TDataSetState::dsInsert);
}
// Null reads as 0, so a missing quantity, weight or price takes part in the arithmetic. A check
// that must tell null from 0 has to look at the field itself, as the one on
// SEQUENCIAL_PRODUTO_BASE does.
double Numero(const db::TField& f) { return f.IsNull() ? 0.0 : f.AsFloat(); }

// Binds a value by parameter name. The type is assigned after the value, so it is the one that
// stands even for a null. Float is the default because most keys and amounts here are numeric;
// texts and dates must pass their own type.
void Parametro(db::TQuery& q, const char* nome, const rtl::Variant& v, db::TFieldType tipo = db::TFieldType::ftFloat) {
  db::TParam& p = q.ParamByName(QString::fromLatin1(nome));
  p.SetValue(v);
  p.DataType = tipo;
}

}  // namespace

// Scales to cents, rounds and scales back. The ties follow the default floating-point rounding
// mode: 0.125 becomes 12.5 cents and gives 0.12, while 0.375 becomes 37.5 and gives 0.38.
double r2(double v) { return std::nearbyint(v * 100.0) / 100.0; }

// Compares in cents, so a difference below the rounding does not refuse a price. With a base table
// the base price is tried first, then the released price if there is one, otherwise the promotion;
// the minimum price counts only without a base table. Example: base 10.00, typed 9.00, nothing
// released. A promotion of 8.50 lets 9.00 stand, one of 9.20 refuses with 9.20, and no promotion
// refuses with 10.00.
std::optional<double> RecusaPreco(const TPrecoItem& p, double unitario) {
  const double u = r2(unitario);
  if (p.tabela_preco_base != 0) {
    if (r2(p.preco_base) <= u) return std::nullopt;
    if (p.preco_liberado <= 0) {
      const double promocao = r2(p.preco_promocao);
      if (promocao <= 0) return p.preco_base;
      if (promocao > u) return promocao;
      return std::nullopt;
    }
    // A released price above 0 settles the matter alone: the promotion is not looked at. With base
    // 10.00, released 9.50 and promotion 8.50, a typed 9.00 is refused with 9.50.
    if (r2(p.preco_liberado) > u) return p.preco_liberado;
    return std::nullopt;
  }
  if (r2(p.preco_minimo) > u) return p.preco_minimo;
  return std::nullopt;
}

// Counts the rows in the table, not those in the grid, so rows inserted by direct SQL are
// included. A limit of 0 or less means no limit.
void TF_DevolucaoDigitacaoPedido::VerificaLimiteItens(int novos) {
  if (LimiteItensPedido <= 0) return;
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("select /*PRG#4189*/ count(*) QTD_ITENS from KOLVA_VEN.ITEM_PEDIDO where sequencial_pedido = :PEDIDO"));
  Parametro(q, "PEDIDO", Pedido().FieldValue(QStringLiteral("SEQUENCIAL_PEDIDO")));
  q.Open();
  // With a limit of 10, 9 items and 1 new one give 10 and pass, while 10 items and 1 new one are
  // refused. The second test serves the call with 0 new items, made before an insert is posted: 10
  // + 0 is not above 10, yet the order is already full.
  if (q.Fields(0).AsInteger() + novos > LimiteItensPedido || (novos == 0 && q.Fields(0).AsInteger() >= LimiteItensPedido)) {
    ui::MessageDlg(QStringLiteral("Quantidade de itens maior que a quantidade permitida."), ui::mtWarning, ui::mbOK);
    rtl::Abort();
  }
}

// Items and total weight are reopened together with the same key, so the weight shown belongs to
// the items shown. It must run after each direct insert, since the open dataset does not know of
// those rows.
void TF_DevolucaoDigitacaoPedido::AbreItens() {
  const rtl::Variant pedido = Pedido().FieldValue(QStringLiteral("SEQUENCIAL_PEDIDO"));
  Q_Item_Pedido->Close();
  Parametro(*Q_Item_Pedido, "SEQUENCIAL_PEDIDO", pedido);
  Q_Item_Pedido->Open();
  Q_Peso->Close();
  Parametro(*Q_Peso, "SEQUENCIAL_PEDIDO", pedido);
  Q_Peso->Open();
}

// Safe to repeat in any state: a closed or empty dataset, or an item already in edit, is left
// alone, so typed values are not disturbed.
void TF_DevolucaoDigitacaoPedido::EditaItem() {
  if (Q_Item_Pedido->Active() && !Q_Item_Pedido->IsEmpty() && !EmEdicao(*Q_Item_Pedido)) Q_Item_Pedido->Edit();
}

// Sets the display only; the field values keep their decimals. Columns are searched with
// FindField, so one that the query does not return is skipped instead of raising an error.
void TF_DevolucaoDigitacaoPedido::Q_Item_PedidoAfterOpen(db::TDataSet& d) {
  for (const char* f : {"VALOR_TOTAL", "DESCONTO"})
    if (db::TField* c = d.FindField(QString::fromLatin1(f))) c->DisplayFormat = QStringLiteral("#,###,###,##0.00");
  for (const char* f : {"VALOR_UNITARIO", "VALOR_TOTAL_GERAL", "PRECO_CUSTO", "QUANTIDADE", "VALOR_UNITARIO_FATURAMENTO",
                        "QUANTIDADE_FATURAMENTO"})
    if (db::TField* c = d.FindField(QString::fromLatin1(f))) c->DisplayFormat = QStringLiteral("###,##0.00");
}

void TF_DevolucaoDigitacaoPedido::b_adicionaClick(ui::TObject*) {
  // The button's state also guards calls that do not come from a click. It is switched off at the
  // end of a run and on again after an item is deleted.
  if (!b_adiciona->Enabled() || !b_adiciona->isVisible()) return;
  TDevolucaoMercadoriaHost* h = F_DevolucaoMercadoriaHost;
  if (!h) return;
  db::TDataSet& p = Pedido();
  const double pedido = Assistente()->pedido;
  // The header goes to the database first, because the link and the items below refer to the order
  // by its key. The link is written within this branch, so it depends on the order being in edit.
  if (EmEdicao(p)) {
    p.Post();
    MainTable->ApplyUpdates();
    MainTable->CommitUpdates();
    // The link of the return to this order, once.
    db::TQuery existe;
    existe.SQL.SetText(QStringLiteral("SELECT COUNT(*) FROM kolva_ven.devolucao_pedido_refaturado\n"
                                      " WHERE id_devolucao_pedido = :id_devolucao_pedido AND sequencial_pedido = :sequencial_pedido"));
    Parametro(existe, "id_devolucao_pedido", rtl::Variant(h->id_devolucao_pedido));
    Parametro(existe, "sequencial_pedido", rtl::Variant(pedido));
    existe.Open();
    // Two guards keep the link single: the flag covers this form's own earlier run, the count a
    // row that is already stored.
    if (!linkEscrito_ && existe.Fields(0).AsInteger() == 0) {
      db::TQuery link;
      link.SQL.SetText(QStringLiteral(
          "INSERT INTO /*PRG #5122*/ kolva_ven.devolucao_pedido_refaturado (id_devolucao_pedido_refaturado, id_devolucao_pedido,\n"
          "  sequencial_pedido) VALUES (kolva_ven.sq_devolucao_pedido_refaturado.NEXTVAL, :id_devolucao_pedido, :sequencial_pedido)"));
      Parametro(link, "id_devolucao_pedido", rtl::Variant(h->id_devolucao_pedido));
      Parametro(link, "sequencial_pedido", rtl::Variant(pedido));
      link.ExecSQL();
    }
    linkEscrito_ = true;
    // Back to edit, so that the user can go on completing the header after the save.
    p.Edit();
  }
  const int tipo = h->TipoDevolucao();
  db::TQuery* w = h->WorkItemPedido();
  db::TQuery permite;
  permite.SQL.SetText(QStringLiteral(" Select /*PRG #5122*/ permite_carregar_producao_dia from kolva_ven.produto \n"
                                     " where sequencial_produto = :sequencial_produto"));
  db::TQuery ins;
  ins.SQL.SetText(QStringLiteral(
      "INSERT INTO /*PRG #5122*/ kolva_ven.item_pedido (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE,\n"
      "  VALOR_UNITARIO, TIPO_UNIDADE_MEDIDA, MODO_EMBARQUE, PERMITE_CARREGAR_PRODUCAO_DIA, EXPEDIDO, UNIDADE_MEDIDA_FATURAMENTO,\n"
      "  VALOR_UNITARIO_FATURAMENTO, QUANTIDADE_FATURAMENTO, VALOR_UNITARIO_TABELA)\n"
      "VALUES (:SEQUENCIAL_ITEM_PEDIDO, :SEQUENCIAL_PEDIDO, :SEQUENCIAL_PRODUTO, :QUANTIDADE, :VALOR_UNITARIO, :TIPO_UNIDADE_MEDIDA,\n"
      "  'B', :PERMITE_CARREGAR_PRODUCAO_DIA, 1, :UNIDADE_MEDIDA_FATURAMENTO, :VALOR_UNITARIO_FATURAMENTO,\n"
      "  :QUANTIDADE_FATURAMENTO, :VALOR_UNITARIO_TABELA)"));
  for (w->First(); !w->Eof(); w->Next()) {
    // A product already in the order is skipped, so a second run adds just the missing ones and
    // leaves quantities and prices already typed as they are.
    const rtl::Variant produto = w->FieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).Value();
    permite.Close();
    Parametro(permite, "sequencial_produto", produto);
    permite.Open();
    // A failing look-up is an error, never "not there" (which would add the product twice).
    const rtl::Variant existente = BuscaValor(QStringLiteral("KOLVA_VEN.ITEM_PEDIDO"), QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"),
                                              QStringLiteral("SEQUENCIAL_PRODUTO"),
                                              QStringLiteral(" SEQUENCIAL_PEDIDO = ") + QString::number(static_cast<long long>(pedido)),
                                              produto);
    // The returned products all come back whatever the item limit: it bounds what the user adds.
    if (!existente.isNull()) continue;
    const QString unidade = w->FieldByName(QStringLiteral("TIPO_UNIDADE_MEDIDA")).AsString();
    Parametro(ins, "SEQUENCIAL_ITEM_PEDIDO", rtl::Variant(ProximaSequencia(QStringLiteral("KOLVA_VEN.SQ_ITEM_PEDIDO"))));
    Parametro(ins, "SEQUENCIAL_PEDIDO", rtl::Variant(pedido));
    Parametro(ins, "SEQUENCIAL_PRODUTO", produto);
    // Items in unit "U" take the number of boxes as their quantity; those in another unit take the
    // returned quantity itself.
    Parametro(ins, "QUANTIDADE",
              unidade == QStringLiteral("U") ? w->FieldByName(QStringLiteral("QUANTIDADE_CAIXAS")).Value()
                                             : w->FieldByName(QStringLiteral("QUANTIDADE")).Value());
    // Without an invoicing unit the item enters with unit price 0 instead of the returned price.
    const bool semUnidade = w->FieldByName(QStringLiteral("UNIDADE_MEDIDA_FATURAMENTO")).AsString().trimmed().isEmpty();
    Parametro(ins, "VALOR_UNITARIO", semUnidade ? rtl::Variant(0.0) : w->FieldByName(QStringLiteral("VALOR_UNITARIO")).Value());
    Parametro(ins, "TIPO_UNIDADE_MEDIDA", rtl::Variant(unidade), db::TFieldType::ftString);
    Parametro(ins, "PERMITE_CARREGAR_PRODUCAO_DIA", permite.IsEmpty() ? rtl::Variant() : permite.Fields(0).Value());
    Parametro(ins, "UNIDADE_MEDIDA_FATURAMENTO", w->FieldByName(QStringLiteral("UNIDADE_MEDIDA_FATURAMENTO")).Value(),
              db::TFieldType::ftString);
    Parametro(ins, "VALOR_UNITARIO_FATURAMENTO", w->FieldByName(QStringLiteral("VALOR_UNITARIO_FATURAMENTO")).Value());
    Parametro(ins, "QUANTIDADE_FATURAMENTO", w->FieldByName(QStringLiteral("QUANTIDADE_FATURAMENTO")).Value());
    // The returned item's table value is carried over for return type 1 only; otherwise the column
    // starts null. The step before each post restores this stored value for the same type.
    Parametro(ins, "VALOR_UNITARIO_TABELA", tipo == 1 ? w->FieldByName(QStringLiteral("VALOR_UNITARIO_TABELA")).Value() : rtl::Variant());
    ins.ExecSQL();
  }
  // The inserts went past the dataset, so it is reopened before the cursor and the edit state are
  // set.
  AbreItens();
  EditaItem();
  DBGrid1->SetSelectedIndex(3);
  b_adiciona->SetEnabled(false);
  b_Composicao->SetEnabled(true);
}

void TF_DevolucaoDigitacaoPedido::b_ComposicaoClick(ui::TObject*) {
  if (!Q_Item_Pedido->Active() || Q_Item_Pedido->IsEmpty() || Q_Item_Pedido->State() == db::TDataSetState::dsInsert) return;
  db::TDataSet& p = Pedido();
  // As when adding items, the header is saved first and returned to edit, so the components find
  // their order stored.
  if (EmEdicao(p)) {
    p.Post();
    MainTable->ApplyUpdates();
    MainTable->CommitUpdates();
    p.Edit();
  }
  // Unsaved typing in the composite item is dropped, since the item is about to be replaced.
  // Cancelling also keeps the price checks before a post from running on it.
  if (EmEdicao(*Q_Item_Pedido)) Q_Item_Pedido->Cancel();
  Q_Composicao->Close();
  Parametro(*Q_Composicao, "SEQUENCIAL_PRODUTO", Q_Item_Pedido->FieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).Value());
  Q_Composicao->Open();
  if (Q_Composicao->IsEmpty()) {
    ui::MessageDlg(QStringLiteral("Este produto não possui composição!"), ui::mtInformation, ui::mbOK);
    rtl::Abort();
  }
  // The composite leaves the order, so its row is deducted: 3 components add 2 items, and with 8
  // items and a limit of 10 they just fit. The check comes before the delete, so a refusal leaves
  // the composite in place.
  VerificaLimiteItens(Q_Composicao->RecordCount() - 1);
  Q_Item_Pedido->Delete();
  QString unidade;
  if (TDevolucaoMercadoriaHost* h = F_DevolucaoMercadoriaHost; h && h->WorkItemPedido()->Active() && !h->WorkItemPedido()->IsEmpty())
    unidade = h->WorkItemPedido()->FieldByName(QStringLiteral("TIPO_UNIDADE_MEDIDA")).AsString();
  db::TQuery ins;
  // Components start with quantity and unit price 0, to be typed in the grid. Their prices are
  // checked when each one is posted.
  ins.SQL.SetText(QStringLiteral(
      "INSERT INTO /*PRG #5122*/ KOLVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE,\n"
      "  VALOR_UNITARIO, TIPO_UNIDADE_MEDIDA, MODO_EMBARQUE, PERMITE_CARREGAR_PRODUCAO_DIA)\n"
      "VALUES (KOLVA_VEN.SQ_ITEM_PEDIDO.NEXTVAL, :SEQUENCIAL_PEDIDO, :SEQUENCIAL_PRODUTO, 0, 0, :TIPO_UNIDADE_MEDIDA, 'B',\n"
      "  :PERMITE_CARREGAR_PRODUCAO_DIA)"));
  for (Q_Composicao->First(); !Q_Composicao->Eof(); Q_Composicao->Next()) {
    Parametro(ins, "SEQUENCIAL_PEDIDO", rtl::Variant(Assistente()->pedido));
    Parametro(ins, "SEQUENCIAL_PRODUTO", Q_Composicao->FieldByName(QStringLiteral("SEQUENCIAL_PRODUTO_FILHO")).Value());
    Parametro(ins, "TIPO_UNIDADE_MEDIDA", unidade.isEmpty() ? rtl::Variant() : rtl::Variant(unidade), db::TFieldType::ftString);
    Parametro(ins, "PERMITE_CARREGAR_PRODUCAO_DIA", Q_Composicao->FieldByName(QStringLiteral("PERMITE_CARREGAR_PRODUCAO_DIA")).Value());
    ins.ExecSQL();
  }
  AbreItens();
  EditaItem();
  DBGrid1->SetSelectedIndex(3);
}

void TF_DevolucaoDigitacaoPedido::SpeedButton4Click(ui::TObject*) {
  if (!Q_Item_Pedido->Active() || Q_Item_Pedido->IsEmpty()) return;
  // The item asked about is the one deleted: the record being edited, which the grid shows.
  db::TDataSet& i = *Q_Item_Pedido;
  if (ui::MessageDlg(QStringLiteral("Deseja excluir o item ") + i.FieldByName(QStringLiteral("CODIGO_PRODUTO")).AsString() +
                         QStringLiteral(" - ") + i.FieldByName(QStringLiteral("NOME")).AsString() + QStringLiteral(" do pedido?"),
                     ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
    return;
  // Any edit is cancelled before the delete, so half-typed values are not posted and cannot be
  // refused by the price checks.
  if (EmEdicao(i)) i.Cancel();
  i.Delete();
}

void TF_DevolucaoDigitacaoPedido::DBGrid1ColEnter(ui::TObject*) { EditaItem(); }

void TF_DevolucaoDigitacaoPedido::DBGrid1ColExit(ui::TColumn* Column) {
  // Only quantity and unit price change the total, so leaving another column recalculates nothing.
  if (!Column || (Column->FieldName != QStringLiteral("VALOR_UNITARIO") && Column->FieldName != QStringLiteral("QUANTIDADE"))) return;
  EditaItem();
  if (!EmEdicao(*Q_Item_Pedido)) return;
  db::TDataSet& i = *Q_Item_Pedido;
  const double quantidade = Numero(i.FieldByName(QStringLiteral("QUANTIDADE")));
  const double unitario = Numero(i.FieldByName(QStringLiteral("VALOR_UNITARIO")));
  const QString tipo = i.FieldByName(QStringLiteral("TIPO_UNIDADE_MEDIDA")).AsString();
  // The same total as the items' query: net weight for units.
  const bool unidades = tipo == QStringLiteral("U") || tipo == QStringLiteral("UN");
  // Both spellings of the unit are accepted because "UN" is what the user types and "U" what is
  // stored. Example: 10 units of 2.5 net weight at 4.00 give 100.00; a quantity of 10 in "KG" at
  // 4.00 gives 40.00. A null factor makes the total 0.
  i.FieldByName(QStringLiteral("VALOR_TOTAL"))
      .SetAsFloat(r2(unidades ? quantidade * Numero(i.FieldByName(QStringLiteral("PESO_LIQUIDO"))) * unitario : quantidade * unitario));
}

void TF_DevolucaoDigitacaoPedido::DBGrid1KeyDown(ui::Word& Key) {
  // No pending messages are run here: the keys typed meanwhile would be handled inside this one and
  // get lost.
  ui::TColumn* c = DBGrid1->SelectedColumn();
  // Keys act on the unit column alone, and only while the item is in edit, since a field cannot be
  // set otherwise.
  if (!c || c->FieldName != QStringLiteral("TIPO_UNIDADE_MEDIDA") || !EmEdicao(*Q_Item_Pedido)) return;
  switch (Key) {
    // In ASCII these are G, K and P, upper and lower case; the next group is N and U. One key thus
    // writes the whole unit.
    case 71: case 75: case 80: case 103: case 107: case 112:
      Q_Item_Pedido->FieldByName(QStringLiteral("TIPO_UNIDADE_MEDIDA")).SetAsString(QStringLiteral("KG"));
      break;
    case 78: case 85: case 110: case 117:
      Q_Item_Pedido->FieldByName(QStringLiteral("TIPO_UNIDADE_MEDIDA")).SetAsString(QStringLiteral("UN"));
      break;
    default:
      break;
  }
}

// No row is inserted in the grid: the insert is cancelled before the silent abort, so no blank row stays.
void TF_DevolucaoDigitacaoPedido::Q_Item_PedidoAfterInsert(db::TDataSet& d) {
  d.Cancel();
  rtl::Abort();
}

// Runs the checks in an order that matters: unit, item limit, price table, price, then the table
// value. An abort or error on the way stops the post, so a refused item is not written.
void TF_DevolucaoDigitacaoPedido::Q_Item_PedidoBeforePost(db::TDataSet& d) {
  db::TDataSet& p = Pedido();
  // The grid's "KG" and "UN" become the stored "P" and "U" first, because the weight calculation
  // further down tests for "P".
  db::TField& unidade = d.FieldByName(QStringLiteral("TIPO_UNIDADE_MEDIDA"));
  // 1.
  if (unidade.AsString() == QStringLiteral("KG")) unidade.SetAsString(QStringLiteral("P"));
  else if (unidade.AsString() == QStringLiteral("UN")) unidade.SetAsString(QStringLiteral("U"));
  // 2. The item limit refuses new items only (they come from "&Adiciona Itens" and "&Composição");
  // a change of a saved item passes.
  if (d.State() == db::TDataSetState::dsInsert) VerificaLimiteItens(0);
  // 3.
  const rtl::Variant produto = d.FieldValue(QStringLiteral("SEQUENCIAL_PRODUTO"));
  const rtl::Variant tabela = p.FieldValue(QStringLiteral("SEQUENCIAL_TABELA_PRECO"));
  if (tabela.isNull() || tabela.toFloat() == 0) {
    // Nothing to check the product against yet: the order's table (or the section that gives it).
    const bool porSecao = Panel_Secao->Visible() || (Q_Cliente->Active() && !Q_Cliente->IsEmpty() &&
                                                     Q_Cliente->FieldByName(QStringLiteral("TEM_SECAO")).AsInteger() > 0);
    // The message names the section when the table comes from it and none is chosen, otherwise the
    // table itself. A null and a 0 table both count as not chosen.
    ui::Erro(porSecao && p.FieldByName(QStringLiteral("ID_SECAO_COMERCIAL")).IsNull()
                 ? QStringLiteral("Escolha a seção comercial do pedido antes de informar os preços dos itens: a tabela de preço vem dela.")
                 : QStringLiteral("Escolha a tabela de preço do pedido antes de informar os preços dos itens."));
  }
  {
    // The product needs a row in the order's price table, whether or not the price function is
    // used afterwards.
    db::TQuery q;
    q.SQL.SetText(QStringLiteral(" select /*PRG #5122*/ * from kolva_ven.item_preco \n"
                                 " where sequencial_produto = :produto and sequencial_tabela_preco = :tabela"));
    Parametro(q, "produto", produto);
    Parametro(q, "tabela", tabela);
    q.Open();
    if (q.IsEmpty()) ui::Erro(QStringLiteral("Este produto não pertence à esta tabela! "));
  }
  // 4.
  const rtl::Variant tabelaAntes = d.FieldByName(QStringLiteral("VALOR_UNITARIO_TABELA")).OldValue();
  // 5.
  double precoMinimo = 0;
  bool usou = false;
  rtl::Variant usa;
  // A setting that cannot be read counts as not set: the price function is skipped and the item
  // can still be saved.
  try {
    usa = ConfigKolva(QStringLiteral("UTILIZA_TABELA_PRECO"));
  } catch (const std::exception&) {
    usa = rtl::Variant();
  }
  if (!usa.isNull() && usa.toFloat() == 1) {
    usou = true;
    rtl::Variant condicao = p.FieldValue(QStringLiteral("SEQUENCIAL_CONDICAO_PAGAMENTO"));
    const QString tipoPreco = BuscaValor(QStringLiteral("KOLVA_VEN.TABELA_PRECO"), QStringLiteral("TIPO_PRECO"),
                                         QStringLiteral("SEQUENCIAL_TABELA_PRECO"), QString(), tabela)
                                  .toString();
    const rtl::Variant vista = ConfigKolva(QStringLiteral("CONDICAO_PAGAMENTO_VISTA"));
    // For price types "CA" and "CO" the configured condition replaces the order's own in the price
    // query. The order keeps its condition, and so it does in the query if none is configured.
    if ((tipoPreco == QStringLiteral("CA") || tipoPreco == QStringLiteral("CO")) && !vista.isNull()) condicao = vista;
    const double quantidade = Numero(d.FieldByName(QStringLiteral("QUANTIDADE")));
    // The query wants a weight. In "P" the quantity already is one; otherwise it is multiplied by
    // the gross weight, so 10 units of 2.6 pass 26. The line total uses the net weight instead.
    const double peso = unidade.AsString() != QStringLiteral("P") ? quantidade * Numero(d.FieldByName(QStringLiteral("PESO_BRUTO"))) : quantidade;
    db::TQuery& q = *Q_PPL_TABELA_PRECO;
    q.Close();
    Parametro(q, "SEQ_TABELA_PRECO", tabela);
    Parametro(q, "SEQ_PRODUTO", produto);
    Parametro(q, "CODIGO_EMPRESA", p.FieldValue(QStringLiteral("CODIGO_EMPRESA")));
    Parametro(q, "CODIGO_CLIENTE", p.FieldValue(QStringLiteral("CODIGO_CLIENTE")));
    Parametro(q, "SEQ_CONDICAO_PAGAMENTO", condicao);
    Parametro(q, "DATA", p.FieldValue(QStringLiteral("DATA_EMISSAO")), db::TFieldType::ftDateTime);
    Parametro(q, "SEQUENCIAL_LINHA", rtl::Variant(sequencial_linha));
    Parametro(q, "SEQUENCIAL_REGIAO_VENDA", p.FieldValue(QStringLiteral("SEQUENCIAL_REGIAO_VENDA")));
    Parametro(q, "CODIGO_REPRESENTANTE", p.FieldValue(QStringLiteral("CODIGO_REPRESENTANTE")));
    Parametro(q, "SEQ_ESPECIE_COBRANCA", p.FieldValue(QStringLiteral("ID_ESPECIE_COBRANCA")));
    Parametro(q, "ID_SECAO_COMERCIAL", p.FieldValue(QStringLiteral("ID_SECAO_COMERCIAL")));
    Parametro(q, "PESO", rtl::Variant(peso));
    q.Open();
    // If the query gives no row the zeros stay: there is no base table and the minimum is 0, so a
    // price of 0 or more stands.
    TPrecoItem preco;
    if (!q.IsEmpty()) {
      preco.preco_minimo = Numero(q.FieldByName(QStringLiteral("PRECO_MINIMO")));
      preco.tabela_preco_base = Numero(q.FieldByName(QStringLiteral("TABELA_PRECO_BASE")));
      preco.produto_base_informado = !q.FieldByName(QStringLiteral("SEQUENCIAL_PRODUTO_BASE")).IsNull();
      preco.preco_base = Numero(q.FieldByName(QStringLiteral("PRECO_BASE")));
      preco.preco_liberado = Numero(q.FieldByName(QStringLiteral("PRECO_LIBERADO")));
      preco.preco_promocao = Numero(q.FieldByName(QStringLiteral("PRECO_PROMOCAO")));
    }
    // Must come before the price check: a null base price reads as 0, and RecusaPreco would then
    // accept a price of 0 or more.
    if (preco.tabela_preco_base != 0 && !preco.produto_base_informado) {
      ui::MessageDlg(QStringLiteral("O Produto ") + d.FieldByName(QStringLiteral("CODIGO_PRODUTO")).AsString() +
                         QStringLiteral(" não está informado na Tabela Base ") + q.FieldByName(QStringLiteral("NUMERO_TABELA_BASE")).AsString() +
                         QStringLiteral(" .Verifique!"),
                     ui::mtWarning, ui::mbOK);
      rtl::Abort();
    }
    if (const auto recusa = RecusaPreco(preco, Numero(d.FieldByName(QStringLiteral("VALOR_UNITARIO"))))) {
      ui::MessageDlg(QStringLiteral("Valor unitário não pode ser menor que ") + rtl::FormatFloat(QStringLiteral("0.00"), *recusa) +
                         QStringLiteral(" !"),
                     ui::mtWarning, ui::mbOK);
      rtl::Abort();
    }
    // Kept outside the block for the commission step, which may write it again as the table value.
    precoMinimo = preco.preco_minimo;
    d.FieldByName(QStringLiteral("VALOR_UNITARIO_TABELA")).SetAsFloat(preco.preco_minimo);
    d.FieldByName(QStringLiteral("PESO_MINIMO_NEGOCIADO"))
        .SetValue(q.IsEmpty() ? rtl::Variant() : q.FieldByName(QStringLiteral("PESO_MINIMO_NEGOCIADO")).Value());
    d.FieldByName(QStringLiteral("VALOR_UNITARIO_MINIMO")).SetAsFloat(preco.preco_minimo);
  }
  // 6. Re-invoicing keeps the returned item's table value.
  TDevolucaoMercadoriaHost* h = F_DevolucaoMercadoriaHost;
  if (h && h->TipoDevolucao() == 1) {
    // The price step may have overwritten the table value with the minimum price, so the value the
    // item had before the edit is put back. Returning here also skips the commission step.
    d.FieldByName(QStringLiteral("VALOR_UNITARIO_TABELA")).SetValue(tabelaAntes);
    return;
  }
  // 7. Commission by composition.
  Q_TipoComissao->Close();
  Parametro(*Q_TipoComissao, "codigo_representante", p.FieldValue(QStringLiteral("CODIGO_REPRESENTANTE")));
  Q_TipoComissao->Open();
  // For other commission types the table value stays as the price step left it, or unchanged if
  // that step did not run.
  if (!Q_TipoComissao->IsEmpty() && Q_TipoComissao->Fields(0).AsString() == QStringLiteral("O")) {
    if (ConfigKolva(QStringLiteral("valor_unitario_tabela_preco")).toString() != QStringLiteral("T")) {
      // Without the price function there is no minimum to use, so the table value becomes 0.
      d.FieldByName(QStringLiteral("VALOR_UNITARIO_TABELA")).SetAsFloat(usou ? precoMinimo : 0.0);
    } else {
      // With the setting at "T" the database function supplies the table value, replacing the
      // minimum price. It receives the order's own payment condition, not the one substituted for
      // "CA" and "CO".
      db::TQuery q;
      q.SQL.SetText(QStringLiteral(
          "SELECT KOLVA_VEN.PKG_TABELA_PRECO.valor_unitario_tabela(:tabela, :produto, :linha, :condicao, :cliente, :regiao) valor_tabela FROM DUAL"));
      Parametro(q, "tabela", tabela);
      Parametro(q, "produto", produto);
      Parametro(q, "linha", rtl::Variant(sequencial_linha));
      Parametro(q, "condicao", p.FieldValue(QStringLiteral("SEQUENCIAL_CONDICAO_PAGAMENTO")));
      Parametro(q, "cliente", p.FieldValue(QStringLiteral("CODIGO_CLIENTE")));
      Parametro(q, "regiao", p.FieldValue(QStringLiteral("SEQUENCIAL_REGIAO_VENDA")));
      q.Open();
      d.FieldByName(QStringLiteral("VALOR_UNITARIO_TABELA")).SetValue(q.Fields(0).Value());
    }
  }
}

void TF_DevolucaoDigitacaoPedido::Q_Item_PedidoAfterPost(db::TDataSet& d) {
  // The key is noted before the reopening below, which loses the cursor's place.
  const double chave = Numero(d.FieldByName(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO")));
  try {
    Q_Item_Pedido->ApplyUpdates();
  } catch (...) {
    // If the database refuses the item, it returns to edit with its typed values, and the error
    // still reaches the user.
    d.Edit();
    throw;
  }
  Q_Item_Pedido->CommitUpdates();
  // Reading back brings in what the database calculates and the new total weight. The loop then
  // finds the posted item by its key, and edit is opened only once the cursor stands on it.
  AbreItens();
  for (Q_Item_Pedido->First(); !Q_Item_Pedido->Eof(); Q_Item_Pedido->Next())
    if (Numero(Q_Item_Pedido->FieldByName(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"))) == chave) break;
  DBGrid1->SetSelectedIndex(3);
  EditaItem();
}

void TF_DevolucaoDigitacaoPedido::Q_Item_PedidoAfterDelete(db::TDataSet&) {
  // A delete the database refuses brings the item back; nothing stays pending.
  try {
    Q_Item_Pedido->ApplyUpdates();
  } catch (...) {
    Q_Item_Pedido->CancelUpdates();
    throw;
  }
  Q_Item_Pedido->CommitUpdates();
  // With an item gone, the returned products can be taken over again; those still in the order are
  // skipped.
  b_adiciona->SetEnabled(true);
}
