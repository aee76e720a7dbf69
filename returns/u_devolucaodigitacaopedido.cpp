// The returned-order entry: header fields, discounts, life cycle and the packing list on close.
// The items and their prices are in u_devolucaodigitacaopedido_itens.cpp.
#include "returns/u_devolucaodigitacaopedido.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/f_pesquisaglobal.h"
#include "core/u_kolva.h"
#include "platform/db/database.h"
#include "platform/rtl/datetime.h"
#include "platform/ui/anchors.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "returns/devolucao_host.h"
#include "returns/u_aprovacaotitulopagardetalhe.h"
#include "returns/u_devolucaomercadoriaassistente.h"

// Lets the user key the header of the order held by the return wizard, and settles on closing
// whether that order stays. The constructor builds datasets and controls but leaves the header
// unbound; FormShow takes the wizard's Q_Pedido as MainTable, binds the fields and decides what
// may be edited. Leaving a field runs its exit handler, which looks the typed code up and writes
// names and related codes into the same record; the look-up buttons end in the same handlers.
// B_GravaClick posts the order and sets efetivado, which makes FormClose write the packing list.
// The wizard must exist before the window is shown, because FormShow throws without it.
TF_DevolucaoDigitacaoPedido* F_DevolucaoDigitacaoPedido = nullptr;
// Null when the entry is opened without a return window. Each use here tests it and falls back:
// the order's own company, return number 0, and empty vehicle data.
extern TDevolucaoMercadoriaHost* F_DevolucaoMercadoriaHost;

namespace {

// The dataset has to be open as well as in edit or insert. Writing a field needs this state, which
// is why the handlers call EditaPedido before they write.
bool EmEdicao(const db::TDataSet& d) {
  return d.Active() && (d.State() == db::TDataSetState::dsEdit || d.State() == db::TDataSetState::dsInsert);
}
// Text made only of blanks counts as empty, so a field the user wiped with spaces is treated like
// one never filled.
bool Vazio(const rtl::Variant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }
// The empty test comes first, so the conversion to a number is reached only with some text
// present. Codes of 0 count as not filled in.
bool VazioOuZero(const rtl::Variant& v) { return Vazio(v) || v.toFloat() == 0; }

// Runs a one-off query and hands it over open; the caller owns it, and it closes when the pointer
// goes out of scope. A null value carries no type of its own, so it is sent as a null float, which
// suits the numeric codes bound here. In SQL a comparison with such a null matches no row.
std::unique_ptr<db::TQuery> Abre(const QString& sql, std::initializer_list<std::pair<const char*, rtl::Variant>> binds) {
  auto q = std::make_unique<db::TQuery>();
  q->SQL.SetText(sql);
  for (const auto& [nome, valor] : binds) {
    db::TParam& p = q->ParamByName(QString::fromLatin1(nome));
    if (valor.isNull()) {
      p.Clear();
      p.DataType = db::TFieldType::ftFloat;
    } else {
      p.SetValue(valor);
    }
  }
  q->Open();
  return q;
}

// Does not return: the message is shown and Abort then unwinds the handler. Callers rely on this
// and read the query's row straight after the check.
[[noreturn]] void Mensagem(const QString& m, ui::TMsgDlgType tipo) {
  ui::MessageDlg(m, tipo, ui::mbOK);
  rtl::Abort();
}

// A control that is hidden or disabled is left alone, so callers need not check whether the field
// can be seen at that moment.
void Foca(ui::TControl* c) {
  if (c && c->CanFocus()) c->SetFocus();
}

// Makes the field read-only instead of disabling it, so its value stays legible and can be
// selected; the grey colour tells the user. The look-up button must follow the field, or it could
// still change a locked value. Pass null for a field that has no button.
void Habilita(ui::TEditBox* e, ui::TSpeedButton* b, bool sim) {
  e->SetReadOnly(!sim);
  e->SetColor(sim ? ui::clWindow : ui::clBtnFace);
  if (b) b->SetEnabled(sim);
}

}  // namespace

// Builds datasets first, then the controls that show them. The header fields are left without a
// data source, since the order belongs to the wizard and is known only in FormShow; the item,
// weight and credit controls are bound here because their queries belong to this window.
TF_DevolucaoDigitacaoPedido::TF_DevolucaoDigitacaoPedido(ui::TComponent* AOwner)
    : TF_DetailGrid2(AOwner, QStringLiteral("F_DevolucaoDigitacaoPedido")) {
  SetCaption(QStringLiteral("Digitação Pedido"));
  resize(1120, 680);
  ToolBar1->AddSeparator(QStringLiteral("ToolButton_Devolucao"));
  b_devolucao = new ui::TSpeedButton(ToolBar1, QStringLiteral("b_devolucao"), QStringLiteral("&Devolução"));
  b_devolucao->OnClick = [this](ui::TObject* s) { b_devolucaoClick(s); };

  // Datasets.
  Q_VerificaPermissao = Make<db::TQuery>();
  Q_VerificaPermissao->SQL.SetText(QStringLiteral(
      "SELECT /*PRG #5122*/ VISUALIZAR_PEDIDOS, ALTERAR_PEDIDOS FROM KOLVA_RH.FUNCIONARIO WHERE USERNAME LIKE :USUARIO"));
  // Adds up the order's weight. For unit type "P" the quantity already is a weight; otherwise it
  // is multiplied by the product's net weight. Ten units of 2.5 plus an item of 4 in type "P" give
  // 29. The result is named PESO_BRUTO although it is worked out from PESO_LIQUIDO. An order
  // without items gives 0 because of the outer NVL.
  Q_Peso = Make<db::TQuery>();
  Q_Peso->SQL.SetText(QStringLiteral(
      "SELECT /*PRG #5122*/ NVL(SUM(DECODE(I.TIPO_UNIDADE_MEDIDA, 'P', I.QUANTIDADE, NVL(P.PESO_LIQUIDO, 0) * I.QUANTIDADE)), 0) PESO_BRUTO\n"
      "  FROM KOLVA_VEN.ITEM_PEDIDO I, KOLVA_VEN.PRODUTO P\n"
      " WHERE P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO AND I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"));
  DSQ_Peso = Make<db::TDataSource>(Q_Peso);
  Q_Entidade = Make<db::TQuery>();
  Q_Entidade->SQL.SetText(QStringLiteral("SELECT /*PRG #5122*/ ID_ENTIDADE FROM KOLVA_VEN.ENTIDADE WHERE CODIGO_ENTIDADE = :CODIGO_ENTIDADE"));
  // The outer join returns a row even for an entity that is not a client; CODIGO_CLIENTE is then
  // null. TEM_SECAO counts the client's commercial sections and decides whether the section panel
  // is shown.
  Q_Cliente = Make<db::TQuery>();
  Q_Cliente->SQL.SetText(QStringLiteral(
      "SELECT /*PRG #5122*/ E.ID_ENTIDADE, C.CODIGO_CLIENTE, C.CGC_MATRIZ,\n"
      "       (SELECT COUNT(*) FROM KOLVA_VEN.SECAO_COMERCIAL_CLIENTE S WHERE S.CODIGO_CLIENTE = C.CODIGO_CLIENTE) TEM_SECAO\n"
      "  FROM KOLVA_VEN.ENTIDADE E LEFT OUTER JOIN KOLVA_FIN.CLIENTE C ON C.ID_ENTIDADE = E.ID_ENTIDADE\n"
      " WHERE E.CODIGO_ENTIDADE = :CODIGO_ENTIDADE"));
  Q_Cliente->AfterOpen = [this](db::TDataSet& d) { Q_ClienteAfterOpen(d); };
  // SALDO is the credit limit less the open titles and cheques, less the pending orders: 10,000
  // with 3,000 open and 2,000 pending leaves 5,000. It is not cut off at zero, so a client over
  // the limit shows a negative balance.
  Q_Credito_Cliente = Make<db::TQuery>();
  Q_Credito_Cliente->SQL.SetText(QStringLiteral(
      "SELECT /*PRG #5122*/ X.*, X.LIMITE_CREDITO - X.LIMITE_DEBITO - X.PEDIDOS_PENDENTES SALDO FROM (\n"
      "SELECT NVL(C.LIMITE_CREDITO, 0) LIMITE_CREDITO,\n"
      "       NVL((SELECT SUM(KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER)) FROM KOLVA_FIN.TITULO_RECEBER T\n"
      "             WHERE T.CODIGO_CLIENTE = C.CODIGO_CLIENTE), 0)\n"
      "     + NVL((SELECT SUM(KOLVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO(Q.SEQUENCIAL_CHEQUE_PRE, TRUNC(SYSDATE))) FROM KOLVA_FIN.CHEQUE_PRE Q\n"
      "             WHERE Q.CODIGO_CLIENTE = C.CODIGO_CLIENTE), 0) LIMITE_DEBITO,\n"
      "       NVL(S.LIMITE_PEDIDO, 0) LIMITE_PEDIDO, S.DESCRICAO,\n"
      "       kolva_fin.pkg_cliente.pedidos_pendentes(:codigo_cliente, :codigo_empresa, :sequencial_pedido) PEDIDOS_PENDENTES\n"
      "  FROM KOLVA_FIN.CLIENTE C LEFT OUTER JOIN KOLVA_FIN.SITUACAO_CLIENTE S ON S.SEQUENCIAL_SITUACAO_CLIENTE = C.SEQUENCIAL_SITUACAO_CLIENTE\n"
      " WHERE C.CODIGO_CLIENTE = :codigo_cliente) X"));
  // The group box is created further down in this constructor, hence the null test in the handler.
  Q_Credito_Cliente->AfterOpen = [this](db::TDataSet& d) {
    for (const char* f : {"LIMITE_CREDITO", "LIMITE_DEBITO", "SALDO", "LIMITE_PEDIDO"})
      if (db::TField* c = d.FindField(QString::fromLatin1(f))) c->DisplayFormat = QStringLiteral("#,###,###,##0.00");
    // The situation's texts read their fields again, now formatted.
    if (GroupSituacaoCliente)
      for (ui::TDBText* t : GroupSituacaoCliente->findChildren<ui::TDBText*>()) {
        const QString campo = t->DataField();
        t->SetDataField(QString());
        t->SetDataField(campo);
      }
  };
  DsQ_Credito_Cliente = Make<db::TDataSource>(Q_Credito_Cliente);

  // VALOR_TOTAL depends on the unit type: 10 units of net weight 2.5 at 4.00 give 100.00, and 25
  // in any other type at 4.00 also give 100.00. VALOR_TOTAL_GERAL repeats the sum on each row, so
  // the total below the grid can read it from the current one. TIPO_UNIDADE_MEDIDA is turned into
  // "UN" or "KG" for display, and LIDO_TIPO_UNIDADE_MEDIDA keeps the stored code beside it.
  Q_Item_Pedido = Make<db::TQuery>();
  Q_Item_Pedido->Name = QStringLiteral("Q_Item_Pedido");
  // One formula for an item's total: quantity x net weight x price for units, quantity x price else.
  Q_Item_Pedido->SQL.SetText(QStringLiteral(
      "SELECT /*PRG #5122*/ X.*, SUM(X.VALOR_TOTAL) OVER () VALOR_TOTAL_GERAL FROM (\n"
      "SELECT I.SEQUENCIAL_ITEM_PEDIDO, I.SEQUENCIAL_PRODUTO, I.SEQUENCIAL_PEDIDO, I.QUANTIDADE, I.VALOR_UNITARIO,\n"
      "       I.VALOR_UNITARIO_TABELA, I.ACRESCIMO_FINANCEIRO, I.DESCONTO, I.DATA_VALIDADE, I.MODO_EMBARQUE, I.PRECO_CUSTO,\n"
      "       I.EXPEDIDO EXPEDIDO_ITEM, I.ROTULO, I.QUANTIDADE_FATURAMENTO, I.UNIDADE_MEDIDA_FATURAMENTO,\n"
      "       I.VALOR_UNITARIO_FATURAMENTO, I.PESO_MINIMO_NEGOCIADO, I.VALOR_UNITARIO_MINIMO,\n"
      "       DECODE(I.TIPO_UNIDADE_MEDIDA, 'U', 'UN', 'P', 'KG', I.TIPO_UNIDADE_MEDIDA) TIPO_UNIDADE_MEDIDA,\n"
      "       DECODE(I.TIPO_UNIDADE_MEDIDA, 'U', 'UNIDADE', 'P', 'QUILOS', NULL) DESC_UNIDADE,\n"
      "       I.TIPO_UNIDADE_MEDIDA LIDO_TIPO_UNIDADE_MEDIDA,\n"
      "       P.CODIGO_PRODUTO, P.NOME, P.SEQUENCIAL_LINHA, P.PESO_BRUTO, NVL(P.PESO_LIQUIDO, 0) PESO_LIQUIDO,\n"
      "       ROUND(DECODE(I.TIPO_UNIDADE_MEDIDA, 'U', NVL(I.QUANTIDADE, 0) * NVL(P.PESO_LIQUIDO, 0) * NVL(I.VALOR_UNITARIO, 0),\n"
      "                    NVL(I.QUANTIDADE, 0) * NVL(I.VALOR_UNITARIO, 0)), 2) VALOR_TOTAL,\n"
      "       0 VALOR_TOTAL_US,\n"
      "       (SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO_LOTE L WHERE L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO) EXPEDIDO\n"
      "  FROM KOLVA_VEN.ITEM_PEDIDO I INNER JOIN KOLVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
      " WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND I.SEQUENCIAL_ITEM_PEDIDO > 0) X\n"
      "/* Clausula ORDER BY */\n"
      " ORDER BY X.SEQUENCIAL_ITEM_PEDIDO"));
  // The rows come from a join with computed columns, so changes are held in the cache and written
  // to ITEM_PEDIDO through the statements of UpdQ_Item_Pedido.
  Q_Item_Pedido->CachedUpdates = true;
  // OLD_SEQUENCIAL_ITEM_PEDIDO is the key as it was read, so the statement finds the row whatever
  // was changed since. Only modify and delete statements are set here. A column missing from the
  // modify statement, such as DESCONTO or DATA_VALIDADE, is not written back when edited in the
  // grid.
  UpdQ_Item_Pedido = Make<db::TUpdateSQL>();
  UpdQ_Item_Pedido->ModifySQL.SetText(QStringLiteral(
      "UPDATE /*PRG #5122*/ KOLVA_VEN.ITEM_PEDIDO SET QUANTIDADE = :QUANTIDADE, VALOR_UNITARIO = :VALOR_UNITARIO,\n"
      "  VALOR_UNITARIO_TABELA = :VALOR_UNITARIO_TABELA, PRECO_CUSTO = :PRECO_CUSTO, TIPO_UNIDADE_MEDIDA = :TIPO_UNIDADE_MEDIDA,\n"
      "  VALOR_UNITARIO_FATURAMENTO = :VALOR_UNITARIO_FATURAMENTO, UNIDADE_MEDIDA_FATURAMENTO = :UNIDADE_MEDIDA_FATURAMENTO,\n"
      "  QUANTIDADE_FATURAMENTO = :QUANTIDADE_FATURAMENTO, PESO_MINIMO_NEGOCIADO = :PESO_MINIMO_NEGOCIADO,\n"
      "  VALOR_UNITARIO_MINIMO = :VALOR_UNITARIO_MINIMO\n"
      " WHERE SEQUENCIAL_ITEM_PEDIDO = :OLD_SEQUENCIAL_ITEM_PEDIDO"));
  UpdQ_Item_Pedido->DeleteSQL.SetText(QStringLiteral(
      "DELETE /*PRG #5122*/ FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = :OLD_SEQUENCIAL_ITEM_PEDIDO"));
  UpdQ_Item_Pedido->DataSet = Q_Item_Pedido;
  Q_Item_Pedido->UpdateObject = UpdQ_Item_Pedido;
  Q_Item_Pedido->AfterOpen = [this](db::TDataSet& d) { Q_Item_PedidoAfterOpen(d); };
  Q_Item_Pedido->AfterInsert = [this](db::TDataSet& d) { Q_Item_PedidoAfterInsert(d); };
  Q_Item_Pedido->BeforePost = [this](db::TDataSet& d) { Q_Item_PedidoBeforePost(d); };
  Q_Item_Pedido->AfterPost = [this](db::TDataSet& d) { Q_Item_PedidoAfterPost(d); };
  Q_Item_Pedido->AfterDelete = [this](db::TDataSet& d) { Q_Item_PedidoAfterDelete(d); };
  DSQ_Item_Pedido = Make<db::TDataSource>(Q_Item_Pedido);
  Q_TipoComissao = Make<db::TQuery>();
  Q_TipoComissao->SQL.SetText(QStringLiteral(
      "select /*PRG #5122*/ t.composicao from kolva_fin.tipo_comissao t, kolva_fin.representante r\n"
      " where t.id_tipo_comissao = r.id_tipo_comissao and r.codigo_representante = :codigo_representante"));
  Q_Composicao = Make<db::TQuery>();
  Q_Composicao->SQL.SetText(QStringLiteral(
      "SELECT /*PRG #5122*/ C.SEQUENCIAL_PRODUTO_FILHO, C.QUANTIDADE, P.PERMITE_CARREGAR_PRODUCAO_DIA\n"
      "  FROM KOLVA_VEN.COMPOSICAO C, KOLVA_VEN.PRODUTO P\n"
      " WHERE P.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO_FILHO AND C.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO"));
  // The price comes from a database table function that takes the whole context of the sale:
  // table, product, company, client, condition, date and weight among others. All its parameters
  // have to be bound before it is opened.
  Q_PPL_TABELA_PRECO = Make<db::TQuery>();
  Q_PPL_TABELA_PRECO->SQL.SetText(QStringLiteral(
      "SELECT PPL.* FROM TABLE(KOLVA_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO(:SEQ_TABELA_PRECO, :SEQ_PRODUTO, :CODIGO_EMPRESA,\n"
      "  :CODIGO_CLIENTE, :SEQ_CONDICAO_PAGAMENTO, :DATA, :SEQUENCIAL_LINHA, :SEQUENCIAL_REGIAO_VENDA, :CODIGO_REPRESENTANTE,\n"
      "  :SEQ_ESPECIE_COBRANCA, :ID_SECAO_COMERCIAL, :PESO)) PPL"));

  // Header.
  db::TDataSource* ds = nullptr;   // bound in the show handler (the wizard's DS_Pedido)
  (void)ds;
  // The header: the field panels stacked (a hidden panel takes no room) beside the client's situation.
  Panel_Abaixo_DBedits = new ui::TPanel(this, QStringLiteral("Panel_Abaixo_DBedits"));
  Panel_Abaixo_DBedits->SetBounds(0, 44, 1120, 300);
  auto* cabecalho = new QHBoxLayout(Panel_Abaixo_DBedits);
  cabecalho->setContentsMargins(0, 4, 4, 0);
  auto* campos = new ui::TPanel(Panel_Abaixo_DBedits, QStringLiteral("Panel_Campos"));
  auto* pilha = new QVBoxLayout(campos);
  pilha->setContentsMargins(0, 0, 0, 0);
  pilha->setSpacing(0);
  cabecalho->addWidget(campos, 1);
  // Each panel gets a fixed height, so the layout can only stack it. Hiding Panel_Secao or
  // Panel_EquipeVenda then closes the gap and the fields below move up.
  auto painel = [&](const QString& nome, int altura) {
    auto* p = new ui::TPanel(campos, nome);
    p->setFixedHeight(altura);
    pilha->addWidget(p);
    return p;
  };
  // A code field with its label, look-up button and the description of the code beside it.
  auto campo = [&](ui::TPanel* p, int x, int y, const QString& rotulo, const QString& nome, ui::TSpeedButton** botao,
                   const QString& nomeBotao, const QString& descricao) {
    auto* l = new ui::TLabel(p, QStringLiteral("Label_") + nome, rotulo);
    l->SetBounds(x, y, 120, 14);
    auto* e = new ui::TDBEdit(p, nome);
    e->SetBounds(x, y + 14, 80, 22);
    // The button is passed as a pointer to the member, so the member itself receives the new
    // button. Tying it to the edit also lets the field know its own look-up.
    if (botao) {
      *botao = new ui::TSpeedButton(p, nomeBotao, QStringLiteral("..."));
      (*botao)->SetBounds(x + 82, y + 14, 22, 22);
      e->SetLookupButton(*botao);
    }
    auto* d = new ui::TDBText(p, QStringLiteral("DBText_") + descricao);
    d->SetBounds(x + 108, y + 17, 248, 18);
    // The description's field name is only noted here; FormShow goes through descricoes_ and binds
    // each text once the wizard's data source is at hand. A text left out of this list would stay
    // blank.
    descricoes_.push_back({d, descricao});
    return e;
  };
  auto texto = [&](ui::TPanel* p, int x, const QString& rotulo, const QString& nome, const QString& campoPedido, int largura) {
    auto* l = new ui::TLabel(p, QStringLiteral("Label_") + nome, rotulo);
    l->SetBounds(x, 0, 120, 14);
    auto* d = new ui::TDBText(p, nome);
    d->SetBounds(x, 17, largura, 18);
    descricoes_.push_back({d, campoPedido});
    return d;
  };
  Panel_Empresa = painel(QStringLiteral("Panel_Empresa"), 40);
  DBEdit2 = campo(Panel_Empresa, 8, 0, QStringLiteral("Empresa"), QStringLiteral("DBEdit2"), &SpeedButton1, QStringLiteral("SpeedButton1"),
                  QStringLiteral("RAZAO_SOCIAL"));
  DBTextNumeroPedido = texto(Panel_Empresa, 380, QStringLiteral("Pedido"), QStringLiteral("DBTextNumeroPedido"),
                             QStringLiteral("NUMERO_PEDIDO"), 100);
  Panel_Secao = painel(QStringLiteral("Panel_Secao"), 40);
  DBEdit9 = campo(Panel_Secao, 8, 0, QStringLiteral("Seção"), QStringLiteral("DBEdit9"), &b_secao, QStringLiteral("b_secao"),
                  QStringLiteral("DESCRICAO_SECAO_COMERCIAL"));
  Panel_Categoria_Tabela_Condi_Esp = painel(QStringLiteral("Panel_Categoria_Tabela_Condi_Esp"), 80);
  DBEdit3 = campo(Panel_Categoria_Tabela_Condi_Esp, 8, 0, QStringLiteral("Categoria"), QStringLiteral("DBEdit3"), &B_Categoria,
                  QStringLiteral("B_Categoria"), QStringLiteral("DESCRICAO_CATEGORIA"));
  DBEdit5 = campo(Panel_Categoria_Tabela_Condi_Esp, 380, 0, QStringLiteral("Tabela Preço"), QStringLiteral("DBEdit5"), &B_TabelaPreco,
                  QStringLiteral("B_TabelaPreco"), QStringLiteral("DESCRICAO_TABELA_PRECO"));
  DBEdit6 = campo(Panel_Categoria_Tabela_Condi_Esp, 8, 40, QStringLiteral("Condição Pagamento"), QStringLiteral("DBEdit6"),
                  &B_CondicaoPagamento, QStringLiteral("B_CondicaoPagamento"), QStringLiteral("DESCRICAO_CONDICAO_PAGAMENTO"));
  DBEdit11 = campo(Panel_Categoria_Tabela_Condi_Esp, 380, 40, QStringLiteral("Espécie Pagamento"), QStringLiteral("DBEdit11"),
                   &B_EspeciePagamento, QStringLiteral("B_EspeciePagamento"), QStringLiteral("DESCRICAO_ESPECIE_COBRANCA"));
  b_adiciona = new ui::TSpeedButton(Panel_Categoria_Tabela_Condi_Esp, QStringLiteral("b_adiciona"), QStringLiteral("&Adiciona Itens"));
  b_adiciona->SetBounds(742, 10, 110, 26);
  b_Composicao = new ui::TSpeedButton(Panel_Categoria_Tabela_Condi_Esp, QStringLiteral("b_Composicao"), QStringLiteral("&Composição"));
  b_Composicao->SetBounds(742, 50, 110, 26);
  b_Composicao->SetEnabled(false);
  Panel_AgenteCliente = painel(QStringLiteral("Panel_AgenteCliente"), 40);
  DBEdit4 = campo(Panel_AgenteCliente, 8, 0, QStringLiteral("Cliente"), QStringLiteral("DBEdit4"), &b_Cliente, QStringLiteral("b_Cliente"),
                  QStringLiteral("NOME_FANTASIA_CLIENTE"));
  DBEdit1 = campo(Panel_AgenteCliente, 380, 0, QStringLiteral("Agente"), QStringLiteral("DBEdit1"), &b_representante,
                  QStringLiteral("b_representante"), QStringLiteral("NOME_FANTASIA_REPRESENTANTE"));
  Panel_EquipeVenda = painel(QStringLiteral("Panel_EquipeVenda"), 40);
  dbEquipeVenda = campo(Panel_EquipeVenda, 8, 0, QStringLiteral("Equipe de Venda"), QStringLiteral("dbEquipeVenda"), &b_EquipeVenda,
                        QStringLiteral("b_EquipeVenda"), QStringLiteral("DESCRICAO_EQUIPE_VENDA"));
  Panel_RegiaoVenda = painel(QStringLiteral("Panel_RegiaoVenda"), 40);
  DBEdit7 = campo(Panel_RegiaoVenda, 8, 0, QStringLiteral("Região de Venda"), QStringLiteral("DBEdit7"), &SpeedButton2,
                  QStringLiteral("SpeedButton2"), QStringLiteral("REGIAO_VENDA"));
  Panel_Data = painel(QStringLiteral("Panel_Data"), 40);
  DBTextDataEmissao = texto(Panel_Data, 8, QStringLiteral("Data"), QStringLiteral("DBTextDataEmissao"), QStringLiteral("DATA_EMISSAO"), 90);
  CheckBox1 = new ui::TCheckBox(Panel_Data, QStringLiteral("CheckBox1"), QStringLiteral("Data Entrega"));
  CheckBox1->SetBounds(120, 14, 110, 20);
  AdrockDBDateTimeEdit1 = new ui::TDBDateEdit(Panel_Data, QStringLiteral("AdrockDBDateTimeEdit1"));
  AdrockDBDateTimeEdit1->SetBounds(234, 14, 110, 22);
  CheckBox1->OnClick = [this](ui::TObject* s) { CheckBox1Click(s); };
  // The stretch at the end takes the spare height, so the panels stay together at the top when
  // some of them are hidden.
  pilha->addStretch(1);
  // "Situação do Cliente ": the client's credit of Q_Credito_Cliente.
  GroupSituacaoCliente = new ui::TGroupBox(Panel_Abaixo_DBedits, QStringLiteral("GroupSituacaoCliente"), QStringLiteral("Situação do Cliente "));
  GroupSituacaoCliente->setFixedWidth(250);
  auto* situacao = new QFormLayout(GroupSituacaoCliente);
  const std::pair<const char*, const char*> credito[] = {{"Limite Crédito", "LIMITE_CREDITO"}, {"Débito", "LIMITE_DEBITO"},
                                                         {"Saldo", "SALDO"}, {"Situação", "DESCRICAO"},
                                                         {"Limite p/ Pedido", "LIMITE_PEDIDO"}};
  for (const auto& [rotulo, nome] : credito) {
    auto* d = new ui::TDBText(GroupSituacaoCliente, QStringLiteral("DBText_Credito_") + QString::fromLatin1(nome));
    d->SetDataSource(DsQ_Credito_Cliente);
    d->SetDataField(QString::fromLatin1(nome));
    // Amounts are set to the right so their decimals line up; the situation's description is text
    // and keeps its default alignment.
    if (QString::fromLatin1(nome) != QStringLiteral("DESCRICAO")) d->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    situacao->addRow(QString::fromUtf8(rotulo), d);
  }
  cabecalho->addWidget(GroupSituacaoCliente, 0, Qt::AlignTop);

  PageControl1 = new ui::TPageControl(this, QStringLiteral("PageControl1"));
  PageControl1->SetBounds(0, 348, 1120, 320);
  TabProdutos = new ui::TTabSheet(PageControl1, QStringLiteral("TabProdutos"), QStringLiteral("&Produtos"));
  TabObservacoes = new ui::TTabSheet(PageControl1, QStringLiteral("TabObservacoes"), QStringLiteral("&Observações"));
  TabDescontos = new ui::TTabSheet(PageControl1, QStringLiteral("TabDescontos"), QStringLiteral("Descontos"));
  DBGrid1 = new ui::TDBGrid(TabProdutos, QStringLiteral("DBGrid1"));
  DBGrid1->SetBounds(0, 0, 1100, 240);
  DBGrid1->SetDataSource(DSQ_Item_Pedido);
  auto& c = DBGrid1->Columns();
  // Five columns are read-only because the query derives them or takes them from the product or
  // the stored item. Quantity, unit price and the three invoicing columns are open to typing, and
  // DBGrid1ColExit is called as the user leaves a column.
  c.Add(QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("Produto"), 70)->ReadOnly = true;
  c.Add(QStringLiteral("NOME"), QStringLiteral("Descrição"), 260)->ReadOnly = true;
  c.Add(QStringLiteral("DATA_VALIDADE"), QStringLiteral("Validade"), 80)->ReadOnly = true;
  c.Add(QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade"), 80);
  c.Add(QStringLiteral("TIPO_UNIDADE_MEDIDA"), QStringLiteral("Und"), 40)->ReadOnly = true;
  c.Add(QStringLiteral("VALOR_UNITARIO"), QStringLiteral("Unitário"), 80);
  c.Add(QStringLiteral("VALOR_TOTAL"), QStringLiteral("Total"), 90)->ReadOnly = true;
  c.Add(QStringLiteral("UNIDADE_MEDIDA_FATURAMENTO"), QStringLiteral("Unidade Faturamento"), 80);
  c.Add(QStringLiteral("QUANTIDADE_FATURAMENTO"), QStringLiteral("Quantidade Faturamento"), 90);
  c.Add(QStringLiteral("VALOR_UNITARIO_FATURAMENTO"), QStringLiteral("Vr. Unitário Faturamento"), 90);
  DBGrid1->OnColEnter = [this](ui::TObject* s) { DBGrid1ColEnter(s); };
  DBGrid1->OnColExit = [this](ui::TColumn* col) { DBGrid1ColExit(col); };
  DBGrid1->OnTitleClick = [this](ui::TColumn* col) { OrdenaGridPorColuna(DBGrid1, col); };
  DBGrid1->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) { DBGrid1KeyDown(k); };
  SpeedButton4 = new ui::TSpeedButton(TabProdutos, QStringLiteral("SpeedButton4"), QStringLiteral("Excluir"));
  SpeedButton4->SetBounds(0, 246, 80, 24);
  SpeedButton4->OnClick = [this](ui::TObject* s) { SpeedButton4Click(s); };
  auto* lv = new ui::TLabel(TabProdutos, QStringLiteral("Label_ValorTotal"), QStringLiteral("Valor Total Pedido"));
  lv->SetBounds(420, 250, 110, 16);
  DBTextValorTotal = new ui::TDBText(TabProdutos, QStringLiteral("DBTextValorTotal"));
  DBTextValorTotal->SetBounds(530, 250, 100, 16);
  // Reads VALOR_TOTAL_GERAL from the item dataset itself, so it needs no query of its own.
  DBTextValorTotal->SetDataSource(DSQ_Item_Pedido);
  DBTextValorTotal->SetDataField(QStringLiteral("VALOR_TOTAL_GERAL"));
  auto* lpz = new ui::TLabel(TabProdutos, QStringLiteral("Label_Peso"), QStringLiteral("Peso Total Pedido"));
  lpz->SetBounds(640, 250, 110, 16);
  DBTextPeso = new ui::TDBText(TabProdutos, QStringLiteral("DBTextPeso"));
  DBTextPeso->SetBounds(750, 250, 100, 16);
  DBTextPeso->SetDataSource(DSQ_Peso);
  DBTextPeso->SetDataField(QStringLiteral("PESO_BRUTO"));
  DBMemoObservacao = new ui::TDBMemo(TabObservacoes, QStringLiteral("DBMemoObservacao"));
  DBMemoObservacao->SetBounds(0, 16, 280, 200);
  DBMemoObservacaoNota = new ui::TDBMemo(TabObservacoes, QStringLiteral("DBMemoObservacaoNota"));
  DBMemoObservacaoNota->SetBounds(290, 16, 280, 200);
  Memo1 = new ui::TMemo(TabObservacoes, QStringLiteral("Memo1"));
  Memo1->SetBounds(580, 16, 280, 200);
  // The label is returned through the reference parameter because RegraDescontos later hides it
  // together with its field.
  auto desconto = [&](const QString& nome, const QString& rotulo, int x, ui::TLabel*& l) {
    l = new ui::TLabel(TabDescontos, QStringLiteral("Label_") + nome, rotulo);
    l->SetBounds(x, 8, 140, 16);
    auto* s = new ui::TDBSpinEdit(TabDescontos, nome);
    s->SetBounds(x, 26, 80, 22);
    return s;
  };
  DBSpinDescontoPromocional = desconto(QStringLiteral("DBSpinDescontoPromocional"), QStringLiteral("Desconto Promocional"), 8,
                                       LbDescontoPromocional);
  DBSpinDescontoEspecial = desconto(QStringLiteral("DBSpinDescontoEspecial"), QStringLiteral("Desconto Especial"), 160,
                                    LbDescontoEspecial);
  // This field edits DESCONTO_DUPLICATA, and RegraDescontos shows it according to the
  // representative's desconto_concedido.
  DBSpinDescontoFinanceiro = desconto(QStringLiteral("DBSpinDescontoFinanceiro"), QStringLiteral("Desconto Financeiro"), 312,
                                      LbDescontoFinanceiro);

  // Exits and look-ups.
  DBEdit2->OnExit = [this](ui::TObject* s) { DBEdit2Exit(s); };
  DBEdit7->OnExit = [this](ui::TObject* s) { DBEdit7Exit(s); };
  DBEdit1->OnExit = [this](ui::TObject* s) { DBEdit1Exit(s); };
  DBEdit4->OnExit = [this](ui::TObject* s) { DBEdit4Exit(s); };
  DBEdit3->OnExit = [this](ui::TObject* s) { DBEdit3Exit(s); };
  DBEdit5->OnExit = [this](ui::TObject* s) { DBEdit5Exit(s); };
  DBEdit6->OnExit = [this](ui::TObject* s) { DBEdit6Exit(s); };
  DBEdit11->OnExit = [this](ui::TObject* s) { DBEdit11Exit(s); };
  // Enter on the last header code starts adding items, but only if the button could be clicked
  // too; a hidden or disabled b_adiciona is not bypassed by the keyboard.
  DBEdit11->OnKeyDown = [this](ui::TObject* s, ui::Word& k, ui::TShiftState) {
    if (k == ui::VK_RETURN && b_adiciona->Enabled() && b_adiciona->isVisible()) b_adicionaClick(s);
  };
  DBEdit9->OnExit = [this](ui::TObject* s) { DBEdit9Exit(s); };
  dbEquipeVenda->OnExit = [this](ui::TObject* s) { dbEquipeVendaExit(s); };
  // Each look-up button offers its field's list (filtered by the order as it stands), puts the chosen
  // value in and runs the field's exit.
  const std::pair<ui::TDBEdit*, ui::TSpeedButton*> pesquisas[] = {
      {DBEdit2, SpeedButton1}, {DBEdit7, SpeedButton2}, {DBEdit4, b_Cliente},       {DBEdit1, b_representante},
      {DBEdit3, B_Categoria},  {DBEdit5, B_TabelaPreco}, {DBEdit6, B_CondicaoPagamento}, {DBEdit11, B_EspeciePagamento},
      {DBEdit9, b_secao},      {dbEquipeVenda, b_EquipeVenda}};
  for (const auto& [campo, botao] : pesquisas) {
    // The field pointer is copied into the handler, since the array it comes from ends with the
    // constructor.
    botao->OnClick = [this, campo = campo](ui::TObject*) {
      // MainTable is set by FormShow, so before the first show there is no order to filter the
      // list by or to write to.
      if (!F_PesquisaGlobal2 || !MainTable) return;
      const TListaPesquisa lista = ListaPesquisa(campo);
      rtl::Variant r;
      // The result variant starts null and stays so when nothing is chosen; the next line then
      // leaves the order untouched.
      F_PesquisaGlobal2->Open(lista.sql, 1, r, pgWordSearch, 1, 1, lista.valores);
      if (r.isNull()) return;
      // The order must be in edit before the value goes in. Running the exit afterwards puts a
      // chosen code through the same checks as a typed one and fills in its description.
      EditaPedido();
      if (db::TField* f = campo->Field()) f->SetValue(r);
      if (campo->OnExit) campo->OnExit(campo);
    };
  }
  b_adiciona->OnClick = [this](ui::TObject* s) { b_adicionaClick(s); };
  b_Composicao->OnClick = [this](ui::TObject* s) { b_ComposicaoClick(s); };
  FirstTabField = DBEdit2;
  // The main area takes the room the window gains when the clerk enlarges it.
  ui::TakesTheRoom(PageControl1);
}

// The wizard keeps a pointer to its entry window, which would dangle after this. Both pointers are
// cleared only if they still refer to this window, as another entry may have taken their place.
TF_DevolucaoDigitacaoPedido::~TF_DevolucaoDigitacaoPedido() {
  BeforeDestruction();
  if (TF_DevolucaoMercadoriaAssistente* a = F_DevolucaoMercadoriaAssistente; a && a->entrada == this) a->entrada = nullptr;
  if (F_DevolucaoDigitacaoPedido == this) F_DevolucaoDigitacaoPedido = nullptr;
}

// Throws instead of returning null, so FormShow can use the result without a test. Code that may
// run without a wizard, such as FormClose, reads the global directly.
TF_DevolucaoMercadoriaAssistente* TF_DevolucaoDigitacaoPedido::Assistente() const {
  if (!F_DevolucaoMercadoriaAssistente) throw rtl::Exception(QStringLiteral("O assistente de devolução não está aberto."));
  return F_DevolucaoMercadoriaAssistente;
}

// MainTable is null until FormShow has run; handlers that can be called earlier test it before
// they come here.
db::TDataSet& TF_DevolucaoDigitacaoPedido::Pedido() const { return *MainTable; }
bool TF_DevolucaoDigitacaoPedido::PedidoAlterado() const { return RegistroAlterado(MainTable); }
// Can be called repeatedly: an order being inserted or edited keeps its state and what was typed.
// Calling Edit without this test is what the handlers avoid.
void TF_DevolucaoDigitacaoPedido::EditaPedido() {
  if (!EmEdicao(Pedido())) Pedido().Edit();
}
// Post needs a dataset in edit or insert, so a merely browsed order is put in edit first. Post
// moves the record into the cache, ApplyUpdates sends it to the database and CommitUpdates empties
// the cache; the order of the three calls matters.
void TF_DevolucaoDigitacaoPedido::PostaPedido() {
  if (!EmEdicao(Pedido())) Pedido().Edit();
  Pedido().Post();
  MainTable->ApplyUpdates();
  MainTable->CommitUpdates();
}

// ---- Show ----

void TF_DevolucaoDigitacaoPedido::FormShow(ui::TObject* Sender) {
  const TConfigKolvaLida configuracao;   // the opening reads the configuration row once
  TF_DevolucaoMercadoriaAssistente* a = Assistente();
  // Registers this window with the wizard; the destructor takes the registration back.
  a->entrada = this;
  // From here on Pedido() and PedidoAlterado() work on the wizard's own dataset, so whatever is
  // typed here changes the wizard's record directly and not a copy.
  MainTable = a->Q_Pedido;
  for (ui::TDBEdit* e : {DBEdit2, DBEdit9, DBEdit3, DBEdit5, DBEdit6, DBEdit11, DBEdit4, DBEdit1, dbEquipeVenda, DBEdit7})
    e->SetDataSource(a->DS_Pedido);
  DBEdit2->SetDataField(QStringLiteral("CODIGO_EMPRESA"));
  DBEdit9->SetDataField(QStringLiteral("ID_SECAO_COMERCIAL"));
  DBEdit3->SetDataField(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"));
  DBEdit5->SetDataField(QStringLiteral("NUMERO_TABELA"));
  DBEdit6->SetDataField(QStringLiteral("CODIGO_CONDICAO_PAGAMENTO"));
  DBEdit11->SetDataField(QStringLiteral("ID_ESPECIE_COBRANCA"));
  DBEdit4->SetDataField(QStringLiteral("CODIGO_ENTIDADE_CLIENTE"));
  DBEdit1->SetDataField(QStringLiteral("CODIGO_ENTIDADE_REPRESENTANTE"));
  dbEquipeVenda->SetDataField(QStringLiteral("CODIGO_EQUIPE_VENDA"));
  DBEdit7->SetDataField(QStringLiteral("SEQUENCIAL_REGIAO_VENDA"));
  // Binds the descriptions noted by the constructor. The exit handlers write the names into the
  // order's fields, and these texts then show them.
  for (const auto& [texto, campo] : descricoes_) {
    texto->SetDataSource(a->DS_Pedido);
    texto->SetDataField(campo);
  }
  AdrockDBDateTimeEdit1->SetDataSource(a->DS_Pedido);
  AdrockDBDateTimeEdit1->SetDataField(QStringLiteral("DATA_ENTREGA"));
  DBMemoObservacao->SetDataSource(a->DS_Pedido);
  DBMemoObservacao->SetDataField(QStringLiteral("OBSERVACAO"));
  DBMemoObservacaoNota->SetDataSource(a->DS_Pedido);
  DBMemoObservacaoNota->SetDataField(QStringLiteral("OBSERVACAO_NOTA"));
  DBSpinDescontoPromocional->SetDataSource(a->DS_Pedido);
  DBSpinDescontoPromocional->SetDataField(QStringLiteral("DESCONTO_PROMOCIONAL"));
  DBSpinDescontoEspecial->SetDataSource(a->DS_Pedido);
  DBSpinDescontoEspecial->SetDataField(QStringLiteral("DESCONTO_ESPECIAL"));
  DBSpinDescontoFinanceiro->SetDataSource(a->DS_Pedido);
  DBSpinDescontoFinanceiro->SetDataField(QStringLiteral("DESCONTO_DUPLICATA"));
  TF_DetailGrid2::FormShow(Sender);

  db::TDataSet& p = Pedido();
  // 1. The company of the return (without a return window, the order's own).
  const rtl::Variant empresa = F_DevolucaoMercadoriaHost ? F_DevolucaoMercadoriaHost->Empresa() : p.FieldValue(QStringLiteral("CODIGO_EMPRESA"));
  // The company setting read here later chooses, in DBEdit3Exit, whether a category is checked
  // against the representative (0), the client (1) or either of them.
  vFiltroCategoriaVenda = static_cast<int>(BuscaValor(QStringLiteral("KOLVA_VEN.PARAMETROS"), QStringLiteral("FILTRO_CATEGORIA_PEDIDO"),
                                                      QStringLiteral("CODIGO_EMPRESA"), QString(), empresa)
                                               .toFloat());
  vFiltro_digitacao_pedido = BuscaValor(QStringLiteral("KOLVA_VEN.PARAMETROS"), QStringLiteral("FILTRO_DIGITACAO_PEDIDO"),
                                        QStringLiteral("CODIGO_EMPRESA"), QString(), empresa)
                                 .toString();
  // With filter "E" the order is keyed by sales team, otherwise by sales region; exactly one of
  // the two panels is shown. DBEdit1Exit uses the same setting to pick its check.
  Panel_EquipeVenda->SetVisible(vFiltro_digitacao_pedido == QStringLiteral("E"));
  Panel_RegiaoVenda->SetVisible(vFiltro_digitacao_pedido != QStringLiteral("E"));
  // 2.
  {
    auto q = Abre(QStringLiteral(" select p.tabela_preco_descentralizada \n from kolva_ven.parametros p\n where p.codigo_empresa =:empresa "),
                  {{"empresa", p.FieldValue(QStringLiteral("CODIGO_EMPRESA"))}});
    // No parameter row counts as 0, in which case DBEdit5Exit accepts price tables of any company.
    tabela_preco_descentralizada = q->IsEmpty() ? 0 : static_cast<int>(q->Fields(0).AsInteger());
  }
  const rtl::Variant limite = ConfigKolva(QStringLiteral("LIMITE_ITENS_PEDIDO"));
  LimiteItensPedido = limite.isNull() ? 0 : static_cast<int>(limite.toFloat());
  // 3.
  const bool novo = p.State() == db::TDataSetState::dsInsert;
  // A new order has neither delivery date nor agreed discounts yet, so the date box starts
  // unticked and the discount tab hidden. An existing order ticks the box from its date and has
  // its discounts checked against representative and client.
  if (novo) {
    TabDescontos->SetTabVisible(false);
    CheckBox1->setChecked(false);
  } else {
    CheckBox1->setChecked(!p.FieldByName(QStringLiteral("DATA_ENTREGA")).IsNull());
    RegraDescontos();
  }
  // The date field is set from the box here too, so it matches even if ticking the box in code
  // raises no click.
  AdrockDBDateTimeEdit1->SetEnabled(CheckBox1->isChecked());
  AdrockDBDateTimeEdit1->SetColor(CheckBox1->isChecked() ? ui::clWindow : ui::clBtnFace);
  // 4.
  Foca(DBEdit2);
  // The panel is hidden before Q_Cliente opens, because that query's AfterOpen shows it again for
  // a client with sections. In the reverse order the panel would be lost. When the order is only
  // being browsed, AfterOpen does nothing and the panel stays hidden.
  Panel_Secao->SetVisible(false);
  Q_Cliente->Close();
  Q_Cliente->ParamByName(QStringLiteral("CODIGO_ENTIDADE")).SetValue(p.FieldValue(QStringLiteral("CODIGO_ENTIDADE_CLIENTE")));
  Q_Cliente->Open();
  Q_Credito_Cliente->Close();
  Q_Credito_Cliente->ParamByName(QStringLiteral("codigo_cliente")).SetValue(p.FieldValue(QStringLiteral("CODIGO_CLIENTE")));
  Q_Credito_Cliente->ParamByName(QStringLiteral("codigo_empresa")).SetValue(p.FieldValue(QStringLiteral("CODIGO_EMPRESA")));
  // The order's own number goes along with the client and company, as the database function that
  // works out the pending orders asks for it.
  Q_Credito_Cliente->ParamByName(QStringLiteral("sequencial_pedido")).SetValue(p.FieldValue(QStringLiteral("SEQUENCIAL_PEDIDO")));
  Q_Credito_Cliente->Open();
  AbreItens();
  Q_VerificaPermissao->Close();
  Q_VerificaPermissao->ParamByName(QStringLiteral("USUARIO")).SetAsString(UsuarioBanco());
  Q_VerificaPermissao->Open();
  // 5.
  sair = false;
  // The price table can be typed only when the client has none of its own in TABELA_CLIENTE. This
  // comes after Q_Cliente was opened and so overrides what its AfterOpen decided for a new order.
  Habilita(DBEdit5, B_TabelaPreco, p.FieldByName(QStringLiteral("TABELA_CLIENTE")).IsNull());
  // 6.
  const int visualizar = Q_VerificaPermissao->IsEmpty() ? 0 : static_cast<int>(Q_VerificaPermissao->FieldByName(QStringLiteral("VISUALIZAR_PEDIDOS")).AsInteger());
  // On an existing order the payment condition can be changed only by a user whose
  // VISUALIZAR_PEDIDOS is 1; a user without an employee row counts as 0. On a new order it is open
  // to everyone.
  Habilita(DBEdit6, B_CondicaoPagamento, novo || visualizar == 1);
  // 7.
  PageControl1->SetActivePage(TabProdutos);
  // The button opens the return details and makes sense only when the entry was opened from the
  // history, where sequencial_titulo_historico names the title.
  b_devolucao->SetVisible(Historico_Pedido);
  b_devolucao->SetEnabled(Historico_Pedido);
  // 8.
  {
    auto q = Abre(QStringLiteral(" SELECT /*PRG# 271*/ habilita_criterio_faturamento FROM kolva_ven.parametros WHERE codigo_empresa = :EMPRESA"),
                  {{"EMPRESA", p.FieldValue(QStringLiteral("CODIGO_EMPRESA"))}});
    // The invoicing columns appear only when the company's setting is 1; a missing parameter row
    // hides them. Changed is called once, after the three flags are set.
    const bool faturamento = !q->IsEmpty() && q->Fields(0).AsInteger() == 1;
    for (const char* f : {"UNIDADE_MEDIDA_FATURAMENTO", "QUANTIDADE_FATURAMENTO", "VALOR_UNITARIO_FATURAMENTO"})
      DBGrid1->Columns().ByField(QString::fromLatin1(f))->Visible = faturamento;
    DBGrid1->Columns().Changed();
  }
  // 9. The connected representative.
  {
    auto q = Abre(QStringLiteral("SELECT e.codigo_entidade, r.codigo_representante, r.tipo_agente, e.fantasia\n"
                                 "  FROM kolva_fin.representante r, kolva_ven.entidade e, kolva_rh.funcionario f\n"
                                 " WHERE e.id_entidade = r.id_entidade AND f.id_entidade = e.id_entidade AND f.username = USER"),
                  {});
    // The user counts as a representative when the employee record of the connected database user
    // shares its entity with one. Other users find no row here and fall to the last branch.
    vRepresentanteDigitando = !q->IsEmpty();
    if (vRepresentanteDigitando) {
      // This receives codigo_entidade, the code that DBEdit1 shows, and not codigo_representante,
      // which is the next column.
      vCodigoRepresentanteConectado = q->Fields(0).AsFloat();
      vTipoRepresentante = q->Fields(2).AsString();
      // Keying by team, a connected representative is put into a new order, and the field is then
      // locked unless the agent's type is "S" or "G". A representative of another type therefore
      // keys orders only under the own name.
      if (vFiltro_digitacao_pedido == QStringLiteral("E")) {
        if (novo) {
          p.FieldByName(QStringLiteral("CODIGO_ENTIDADE_REPRESENTANTE")).SetValue(q->Fields(0).Value());
          p.FieldByName(QStringLiteral("CODIGO_REPRESENTANTE")).SetValue(q->Fields(1).Value());
          p.FieldByName(QStringLiteral("NOME_FANTASIA_REPRESENTANTE")).SetValue(q->Fields(3).Value());
        }
        const bool livre = vTipoRepresentante == QStringLiteral("S") || vTipoRepresentante == QStringLiteral("G");
        Habilita(DBEdit1, b_representante, livre);
      }
    } else {
      // A user who is no representative starts a new order with these fields blank and may choose
      // anyone.
      if (novo) {
        p.FieldByName(QStringLiteral("CODIGO_ENTIDADE_REPRESENTANTE")).Clear();
        p.FieldByName(QStringLiteral("CODIGO_REPRESENTANTE")).Clear();
        p.FieldByName(QStringLiteral("NOME_FANTASIA_REPRESENTANTE")).Clear();
      }
      Habilita(DBEdit1, b_representante, true);
    }
  }
}

// Runs each time Q_Cliente is opened, from the show and from DBEdit4Exit. It reacts only while the
// order is being edited. On a new order a client with sections gets its price table through the
// section, so the table field is locked; with no section it is open.
void TF_DevolucaoDigitacaoPedido::Q_ClienteAfterOpen(db::TDataSet& d) {
  if (!MainTable || !EmEdicao(Pedido())) return;
  const int secao = d.IsEmpty() ? 0 : static_cast<int>(d.FieldByName(QStringLiteral("TEM_SECAO")).AsInteger());
  Panel_Secao->SetVisible(secao > 0);
  if (Pedido().State() == db::TDataSetState::dsInsert) Habilita(DBEdit5, B_TabelaPreco, secao == 0);
}

// Decides which of the three discounts may be given. The promotional and the financial one depend
// on the representative alone, the special one on representative and client together. With
// representative flags 1, 0, 1 and a client flag of 0, only the promotional field is shown, and
// the other two are hidden and set to 0. Must run again whenever representative or client changes,
// as DBEdit1Exit and DBEdit4Exit do.
void TF_DevolucaoDigitacaoPedido::RegraDescontos() {
  db::TDataSet& p = Pedido();
  auto r = Abre(QStringLiteral("SELECT NVL(desconto_promocional, 0), NVL(desconto_concedido, 0), NVL(desconto_especial, 0)\n"
                               "  FROM kolva_fin.representante WHERE codigo_representante = :REP"),
                {{"REP", p.FieldValue(QStringLiteral("CODIGO_REPRESENTANTE"))}});
  auto c = Abre(QStringLiteral("SELECT NVL(permitir_desconto_especial, 0) FROM kolva_fin.cliente WHERE codigo_cliente = :CLI"),
                {{"CLI", p.FieldValue(QStringLiteral("CODIGO_CLIENTE"))}});
  const bool promocional = !r->IsEmpty() && r->Fields(0).AsInteger() == 1;
  const bool concedido = !r->IsEmpty() && r->Fields(1).AsInteger() == 1;
  const bool especial = !r->IsEmpty() && r->Fields(2).AsInteger() == 1 && !c->IsEmpty() && c->Fields(0).AsInteger() == 1;
  // With no discount allowed the tab is hidden as a whole and the method ends here.
  if (!promocional && !concedido && !especial) {
    TabDescontos->SetTabVisible(false);
    return;
  }
  TabDescontos->SetTabVisible(true);
  const std::array<std::tuple<bool, ui::TDBSpinEdit*, ui::TLabel*, const char*>, 3> campos = {
      std::tuple{promocional, DBSpinDescontoPromocional, LbDescontoPromocional, "DESCONTO_PROMOCIONAL"},
      std::tuple{concedido, DBSpinDescontoFinanceiro, LbDescontoFinanceiro, "DESCONTO_DUPLICATA"},
      std::tuple{especial, DBSpinDescontoEspecial, LbDescontoEspecial, "DESCONTO_ESPECIAL"}};
  for (const auto& [mostra, campo, rotulo, nome] : campos) {
    campo->SetVisible(mostra);
    rotulo->SetVisible(mostra);
    // A discount that cannot be seen must not go on counting, so its value is set to 0. This puts
    // the order in edit, even during the show.
    if (!mostra) {
      EditaPedido();
      p.FieldByName(QString::fromLatin1(nome)).SetAsFloat(0);
    }
  }
}

// Ticking only opens the date field for typing. Unticking also clears DATA_ENTREGA, since FormShow
// takes a filled date as a ticked box on the next opening. The focus then goes to the agent on a
// new order and to the category on an existing one.
void TF_DevolucaoDigitacaoPedido::CheckBox1Click(ui::TObject*) {
  const bool sim = CheckBox1->isChecked();
  AdrockDBDateTimeEdit1->SetEnabled(sim);
  AdrockDBDateTimeEdit1->SetColor(sim ? ui::clWindow : ui::clBtnFace);
  if (sim) {
    Foca(AdrockDBDateTimeEdit1);
    return;
  }
  // The box can change before FormShow has given the window its order, so the dataset is tested
  // first.
  if (MainTable && MainTable->Active()) {
    EditaPedido();
    Pedido().FieldByName(QStringLiteral("DATA_ENTREGA")).Clear();
    Foca(Pedido().State() == db::TDataSetState::dsInsert ? static_cast<ui::TControl*>(DBEdit1) : DBEdit3);
  }
}

// ---- Field exits ----

void TF_DevolucaoDigitacaoPedido::DBEdit2Exit(ui::TObject*) {
  // An empty company keeps the name shown before; otherwise the name is looked up by its code.
  const rtl::Variant empresa = Pedido().FieldValue(QStringLiteral("CODIGO_EMPRESA"));
  if (Vazio(empresa)) return;
  Pedido().FieldByName(QStringLiteral("RAZAO_SOCIAL"))
      .SetValue(BuscaValor(QStringLiteral("KOLVA_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"), QString(), empresa));
}

void TF_DevolucaoDigitacaoPedido::DBEdit7Exit(ui::TObject*) {
  const rtl::Variant regiao = Pedido().FieldValue(QStringLiteral("SEQUENCIAL_REGIAO_VENDA"));
  if (Vazio(regiao)) return;
  EditaPedido();
  // Bound as :VISUALIZAR, this widens the search: any value other than 0 accepts each region,
  // while 0 accepts only those assigned to the connected user in REGIAO_USUARIO.
  const int visualizar = Visualizar();
  auto q = Abre(QStringLiteral("SELECT RV.DESCRICAO FROM KOLVA_FIN.REGIAO_VENDA RV WHERE RV.SEQUENCIAL_REGIAO_VENDA = :REGIAO\n"
                               "   AND (:VISUALIZAR <> 0 OR EXISTS (SELECT 1 FROM KOLVA_FIN.REGIAO_USUARIO RU\n"
                               "        WHERE RU.SEQUENCIAL_REGIAO_VENDA = RV.SEQUENCIAL_REGIAO_VENDA AND RU.USUARIO = USER))"),
                {{"REGIAO", regiao}, {"VISUALIZAR", rtl::Variant(visualizar)}});
  if (q->IsEmpty()) {
    // Not one of the user's regions: back to the field, the name cleared, no message.
    Pedido().FieldByName(QStringLiteral("REGIAO_VENDA")).Clear();
    Foca(DBEdit7);
    return;
  }
  Pedido().FieldByName(QStringLiteral("REGIAO_VENDA")).SetValue(q->Fields(0).Value());
}

void TF_DevolucaoDigitacaoPedido::DBEdit1Exit(ui::TObject*) {
  db::TDataSet& p = Pedido();
  const rtl::Variant entidade = p.FieldValue(QStringLiteral("CODIGO_ENTIDADE_REPRESENTANTE"));
  // Nothing is checked for an empty code, for an order that was not changed, or once sair is set.
  // An order merely looked through thus raises no messages.
  if (VazioOuZero(entidade) || !PedidoAlterado() || sair) return;
  std::unique_ptr<db::TQuery> q;
  // By team, the representative must belong to a team of the connected user. If a team was typed
  // it must be that one; a null or 0 :EQUIPE accepts any of the user's teams.
  if (vFiltro_digitacao_pedido == QStringLiteral("E")) {
    const rtl::Variant equipe = p.FieldValue(QStringLiteral("CODIGO_EQUIPE_VENDA"));
    q = Abre(QStringLiteral("SELECT R.CODIGO_REPRESENTANTE, R.NOME_FANTASIA FROM KOLVA_FIN.REPRESENTANTE R, KOLVA_VEN.ENTIDADE E\n"
                            " WHERE E.ID_ENTIDADE = R.ID_ENTIDADE AND E.CODIGO_ENTIDADE = :ENTIDADE\n"
                            "   AND EXISTS (SELECT 1 FROM KOLVA_VEN.EQUIPE_VENDA_REPRESENTANTE ER, KOLVA_VEN.EQUIPE_VENDA EV,\n"
                            "                      KOLVA_VEN.EQUIPE_VENDA_USUARIO EU\n"
                            "                WHERE ER.CODIGO_REPRESENTANTE = R.CODIGO_REPRESENTANTE AND EV.ID_EQUIPE_VENDA = ER.ID_EQUIPE_VENDA\n"
                            "                  AND EU.ID_EQUIPE_VENDA = EV.ID_EQUIPE_VENDA AND EU.USERNAME = USER\n"
                            "                  AND (NVL(:EQUIPE, 0) = 0 OR EV.CODIGO_EQUIPE_VENDA = :EQUIPE))\n"
                            " ORDER BY R.CODIGO_REPRESENTANTE"),
             {{"ENTIDADE", entidade}, {"EQUIPE", equipe}});
    if (q->IsEmpty()) {
      ui::MessageDlg(QStringLiteral("Este representante não existe ou não está relacionado\rcom a Equipe de Venda informada !"),
                     ui::mtWarning, ui::mbOK);
      // For a connected representative the field may be locked by FormShow, so the focus is sent
      // back only for other users. Abort ends the handler before the order is touched.
      if (!vRepresentanteDigitando) Foca(DBEdit1);
      rtl::Abort();
    }
  } else {
    q = Abre(QStringLiteral("SELECT R.CODIGO_REPRESENTANTE, R.NOME_FANTASIA FROM KOLVA_FIN.REPRESENTANTE R, KOLVA_VEN.ENTIDADE E\n"
                            " WHERE E.ID_ENTIDADE = R.ID_ENTIDADE AND E.CODIGO_ENTIDADE = :ENTIDADE ORDER BY R.CODIGO_REPRESENTANTE"),
             {{"ENTIDADE", entidade}});
  }
  EditaPedido();
  if (!q->IsEmpty()) {
    p.FieldByName(QStringLiteral("CODIGO_REPRESENTANTE")).SetValue(q->Fields(0).Value());
    p.FieldByName(QStringLiteral("NOME_FANTASIA_REPRESENTANTE")).SetValue(q->Fields(1).Value());
  }
  // Reads the representative code back from the record, so it has to come after the code was
  // written above. The representative's VENDA_PADRAO becomes the order's FORMA_PEDIDO.
  p.FieldByName(QStringLiteral("FORMA_PEDIDO"))
      .SetValue(BuscaValor(QStringLiteral("KOLVA_FIN.REPRESENTANTE"), QStringLiteral("VENDA_PADRAO"), QStringLiteral("CODIGO_REPRESENTANTE"),
                           QString(), p.FieldValue(QStringLiteral("CODIGO_REPRESENTANTE"))));
  // The discounts depend on the representative just written, so they are worked out again last.
  RegraDescontos();
}

void TF_DevolucaoDigitacaoPedido::DBEdit4Exit(ui::TObject*) {
  db::TDataSet& p = Pedido();
  const rtl::Variant entidade = p.FieldValue(QStringLiteral("CODIGO_ENTIDADE_CLIENTE"));
  // The same guard as for the representative: leaving an unchanged order by this field neither
  // queries nor asks anything.
  if (Vazio(entidade) || !PedidoAlterado() || sair) return;
  // 1.
  Q_Cliente->Close();
  // Opening the query also runs Q_ClienteAfterOpen, which shows or hides the section panel for the
  // newly typed client.
  Q_Cliente->ParamByName(QStringLiteral("CODIGO_ENTIDADE")).SetValue(entidade);
  Q_Cliente->Open();
  // The user types an entity code, while the order needs the client code. It is null when the
  // entity does not exist or is not a client.
  const rtl::Variant cliente = Q_Cliente->IsEmpty() ? rtl::Variant() : Q_Cliente->FieldByName(QStringLiteral("CODIGO_CLIENTE")).Value();
  // 2. The checks of the order, with the typed codes.
  if (p.State() == db::TDataSetState::dsInsert) {
    // Both sides are cut to the day: TRUNC drops the time of the order's date, and floor does so
    // for the server's clock, where 45000.75 becomes 45000. The server's date is used, so a wrong
    // clock on the workstation does not matter.
    auto q = Abre(QStringLiteral(" SELECT /* PRG #5123 */ * FROM KOLVA_VEN.PEDIDO \n WHERE CODIGO_CLIENTE = :CLI AND TRUNC(DATA_EMISSAO) = :HOJE"),
                  {{"CLI", cliente}, {"HOJE", rtl::Variant::fromDateTime(std::floor(DataHoraServidor()))}});
    // A second order on the same day is allowed if the user confirms it; any answer but yes ends
    // the handler with nothing written.
    if (!q->IsEmpty() && ui::MessageDlg(QStringLiteral("Já existe pedido para este Cliente nesta mesma data! Deseja continuar?"),
                                        ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
      rtl::Abort();
  }
  {
    // Takes the latest entry of the client's blocking history. Several entries can share that
    // latest date, so the rows are gone through and a single "B" among them is enough to refuse
    // the client.
    auto q = Abre(QStringLiteral("SELECT H.TIPO FROM KOLVA_FIN.HISTORICO_BLOQUEIO_CLIENTE H WHERE H.CODIGO_CLIENTE = :CLI\n"
                                 "   AND H.DATA = (SELECT MAX(X.DATA) FROM KOLVA_FIN.HISTORICO_BLOQUEIO_CLIENTE X WHERE X.CODIGO_CLIENTE = H.CODIGO_CLIENTE)"),
                  {{"CLI", cliente}});
    for (q->First(); !q->Eof(); q->Next())
      if (q->Fields(0).AsString() == QStringLiteral("B"))
        ui::Erro(QStringLiteral("Não é possível realizar esta operação com um Cliente Bloqueado!"));
  }
  {
    // COUNT gives one row in any case, so its value is read without an empty test. An entity that
    // is not a client has a null code, which matches nothing, counts 0 and gets this message too.
    auto q = Abre(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CLIENTE_REPRESENTANTE WHERE CODIGO_CLIENTE = :CLI AND CODIGO_REPRESENTANTE = :REP"),
                  {{"CLI", cliente}, {"REP", p.FieldValue(QStringLiteral("CODIGO_REPRESENTANTE"))}});
    if (q->Fields(0).AsInteger() == 0) ui::Erro(QStringLiteral("Esse Cliente não é desse Representante!"));
  }
  // 3.
  EditaPedido();
  // The fields are written from here on, after the checks, and CODIGO_CLIENTE comes first because
  // RegraDescontos below reads it from the record.
  p.FieldByName(QStringLiteral("CODIGO_CLIENTE")).SetValue(cliente);
  p.FieldByName(QStringLiteral("NOME_FANTASIA_CLIENTE"))
      .SetValue(BuscaValor(QStringLiteral("KOLVA_VEN.ENTIDADE"), QStringLiteral("FANTASIA"), QStringLiteral("CODIGO_ENTIDADE"), QString(), entidade));
  // The client's situation is needed further down to find its payment conditions. TABELA_CLIENTE
  // holds the client's own price table, and FormShow later locks the table field when it is
  // filled.
  auto situacao = Abre(QStringLiteral("SELECT SEQUENCIAL_SITUACAO_CLIENTE, SEQUENCIAL_TABELA_PRECO FROM KOLVA_FIN.CLIENTE WHERE CODIGO_CLIENTE = :CLI"),
                       {{"CLI", cliente}});
  if (!situacao->IsEmpty()) {
    p.FieldByName(QStringLiteral("SEQUENCIAL_SITUACAO_CLIENTE")).SetValue(situacao->Fields(0).Value());
    p.FieldByName(QStringLiteral("TABELA_CLIENTE")).SetValue(situacao->Fields(1).Value());
  }
  RegraDescontos();
  Q_Credito_Cliente->Close();
  // Refreshes the credit box for the new client.
  Q_Credito_Cliente->ParamByName(QStringLiteral("codigo_cliente")).SetValue(cliente);
  Q_Credito_Cliente->Open();
  // 4. The client's own table.
  const int temSecao = Q_Cliente->IsEmpty() ? 0 : static_cast<int>(Q_Cliente->FieldByName(QStringLiteral("TEM_SECAO")).AsInteger());
  // A client with sections gets its table from the section in DBEdit9Exit, so nothing is proposed
  // for it here. A table already in the order is kept.
  if (temSecao == 0 && Vazio(p.FieldValue(QStringLiteral("NUMERO_TABELA")))) {
    auto t = Abre(QStringLiteral("SELECT T.NUMERO_TABELA, T.DESCRICAO FROM KOLVA_VEN.TABELA_PRECO T, KOLVA_FIN.CLIENTE C\n"
                                 " WHERE T.SEQUENCIAL_TABELA_PRECO = C.SEQUENCIAL_TABELA_PRECO AND C.CODIGO_CLIENTE = :CLI\n"
                                 "   AND NVL(T.CANCELADA, 0) = 0"),
                  {{"CLI", cliente}});
    // The client's own table is put in and locked so that the agreed prices apply; a cancelled
    // table is not found by the query, and the field is then opened for a choice by hand.
    if (!t->IsEmpty()) {
      p.FieldByName(QStringLiteral("NUMERO_TABELA")).SetValue(t->Fields(0).Value());
      p.FieldByName(QStringLiteral("DESCRICAO_TABELA_PRECO")).SetValue(t->Fields(1).Value());
      Habilita(DBEdit5, B_TabelaPreco, false);
    } else {
      Habilita(DBEdit5, B_TabelaPreco, true);
    }
  }
  // 5. The only condition of the client's situation.
  if (Vazio(p.FieldValue(QStringLiteral("CODIGO_CONDICAO_PAGAMENTO")))) {
    auto c = Abre(QStringLiteral("SELECT CP.CODIGO_CONDICAO_PAGAMENTO, CP.DESCRICAO FROM KOLVA_VEN.CONDICAO_PAGAMENTO CP, KOLVA_FIN.CONDICAO_SITUACAO CS\n"
                                 " WHERE CS.SEQUENCIAL_CONDICAO_PAGAMENTO = CP.SEQUENCIAL_CONDICAO_PAGAMENTO AND CS.SEQUENCIAL_SITUACAO_CLIENTE = :SIT"),
                  {{"SIT", p.FieldValue(QStringLiteral("SEQUENCIAL_SITUACAO_CLIENTE"))}});
    // A condition is filled in only when there is no choice to make. With two or more for the
    // client's situation, or none, the field stays empty for the user.
    if (c->RecordCount() == 1) {
      p.FieldByName(QStringLiteral("CODIGO_CONDICAO_PAGAMENTO")).SetValue(c->Fields(0).Value());
      p.FieldByName(QStringLiteral("DESCRICAO_CONDICAO_PAGAMENTO")).SetValue(c->Fields(1).Value());
    }
  }
  // 6. The client's species.
  if (Vazio(p.FieldValue(QStringLiteral("ID_ESPECIE_COBRANCA")))) {
    auto e = Abre(QStringLiteral("SELECT E.ID_ESPECIE_COBRANCA, S.DESCRICAO, E.PADRAO FROM KOLVA_FIN.ESPECIE_COBRANCA_CLIENTE E\n"
                                 "  LEFT OUTER JOIN KOLVA_FIN.ESPECIE_COBRANCA S ON S.ID_ESPECIE_COBRANCA = E.ID_ESPECIE_COBRANCA\n"
                                 " WHERE E.CODIGO_CLIENTE = :CLI"),
                  {{"CLI", cliente}});
    // Remembers whether the client has a list of payment species of its own. DBEdit11Exit checks
    // against that list when this is 1 and against the representative's list when it is 0.
    especie_pagamento_cliente = e->IsEmpty() ? 0 : 1;
    int padroes = 0;
    rtl::Variant id, descricao;
    for (e->First(); !e->Eof(); e->Next())
      if (e->Fields(2).AsInteger() == 1) {
        ++padroes;
        id = e->Fields(0).Value();
        descricao = e->Fields(1).Value();
      }
    // Counting the defaults catches unclear data: with one row marked PADRAO it is filled in,
    // while with none or two of them the user has to choose.
    if (padroes == 1) {
      p.FieldByName(QStringLiteral("ID_ESPECIE_COBRANCA")).SetValue(id);
      p.FieldByName(QStringLiteral("DESCRICAO_ESPECIE_COBRANCA")).SetValue(descricao);
    }
  }
  // 7.
  if (Panel_Secao->isVisible() && DBEdit9->Enabled()) Foca(DBEdit9);
  else if (DBEdit3->Enabled()) Foca(DBEdit3);
}

void TF_DevolucaoDigitacaoPedido::DBEdit3Exit(ui::TObject*) {
  db::TDataSet& p = Pedido();
  const rtl::Variant categoria = p.FieldValue(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"));
  // Skipped for an empty or zero code and for an order without changes.
  if (VazioOuZero(categoria) || !PedidoAlterado()) return;
  const QString rep = QStringLiteral("EXISTS (SELECT 1 FROM KOLVA_VEN.CATEGORIA_PEDIDO_REPRESENTANTE R WHERE R.SEQUENCIAL_CATEGORIA_PEDIDO = C.SEQUENCIAL_CATEGORIA_PEDIDO AND R.CODIGO_REPRESENTANTE = :REP)");
  const QString cli = QStringLiteral("EXISTS (SELECT 1 FROM KOLVA_VEN.CATEGORIA_PEDIDO_CLIENTE L WHERE L.SEQUENCIAL_CATEGORIA_PEDIDO = C.SEQUENCIAL_CATEGORIA_PEDIDO AND L.CODIGO_CLIENTE = :CLI)");
  // Builds the ownership condition from the company's filter: 0 asks for a link to the
  // representative, 1 for one to the client, and any other value accepts either. The brackets
  // around the OR are needed, as the text is appended after an AND.
  const QString ligacao = vFiltroCategoriaVenda == 0 ? rep : vFiltroCategoriaVenda == 1 ? cli : QStringLiteral("(") + rep + QStringLiteral(" OR ") + cli + QStringLiteral(")");
  db::TQuery q;
  // A category with PERMISSAO_EMPRESA null or 0 is open to each company; otherwise it must be
  // listed for the order's company.
  q.SQL.SetText(QStringLiteral("SELECT C.DESCRICAO FROM KOLVA_VEN.CATEGORIA_PEDIDO C WHERE C.SEQUENCIAL_CATEGORIA_PEDIDO = :CAT\n"
                               "   AND (NVL(C.PERMISSAO_EMPRESA, 0) = 0 OR EXISTS (SELECT 1 FROM KOLVA_VEN.CATEGORIA_PEDIDO_EMPRESA E\n"
                               "        WHERE E.SEQUENCIAL_CATEGORIA_PEDIDO = C.SEQUENCIAL_CATEGORIA_PEDIDO AND E.CODIGO_EMPRESA = :EMP))\n   AND ") +
                ligacao);
  q.ParamByName(QStringLiteral("CAT")).SetValue(categoria);
  q.ParamByName(QStringLiteral("EMP")).SetValue(p.FieldValue(QStringLiteral("CODIGO_EMPRESA")));
  // The text contains :REP or :CLI only when the filter uses them, so each is bound under the
  // matching condition. Keep these two tests in step with the choice of ligacao above.
  if (vFiltroCategoriaVenda != 1) q.ParamByName(QStringLiteral("REP")).SetValue(p.FieldValue(QStringLiteral("CODIGO_REPRESENTANTE")));
  if (vFiltroCategoriaVenda != 0) q.ParamByName(QStringLiteral("CLI")).SetValue(p.FieldValue(QStringLiteral("CODIGO_CLIENTE")));
  q.Open();
  // Mensagem aborts, so the lines below have a row to read.
  if (q.IsEmpty()) Mensagem(QStringLiteral("Essa Categoria não pertence a este Cliente ou Representante!"), ui::mtWarning);
  EditaPedido();
  p.FieldByName(QStringLiteral("DESCRICAO_CATEGORIA")).SetValue(q.Fields(0).Value());
}

void TF_DevolucaoDigitacaoPedido::DBEdit5Exit(ui::TObject*) {
  db::TDataSet& p = Pedido();
  const rtl::Variant numero = p.FieldValue(QStringLiteral("NUMERO_TABELA"));
  if (VazioOuZero(numero) || !PedidoAlterado()) return;
  // The table must be assigned to the representative and not be cancelled. :POR_EMPRESA switches
  // the company test: with 0 a table of any company will do, otherwise it must belong to the
  // order's company.
  auto q = Abre(QStringLiteral("SELECT T.DESCRICAO FROM KOLVA_VEN.TABELA_PRECO T, KOLVA_VEN.TABELA_PRECO_REPRESENTANTE R\n"
                               " WHERE R.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO AND T.NUMERO_TABELA = :NUMERO\n"
                               "   AND R.CODIGO_REPRESENTANTE = :REP AND NVL(T.CANCELADA, 0) = 0\n"
                               "   AND (:POR_EMPRESA = 0 OR T.CODIGO_EMPRESA = :EMP)"),
                {{"NUMERO", numero},
                 {"REP", p.FieldValue(QStringLiteral("CODIGO_REPRESENTANTE"))},
                 {"POR_EMPRESA", rtl::Variant(tabela_preco_descentralizada)},
                 {"EMP", p.FieldValue(QStringLiteral("CODIGO_EMPRESA"))}});
  if (q->IsEmpty()) ui::Erro(QStringLiteral("Essa Tabela de Preço não pertence a este Representante!"));
  EditaPedido();
  p.FieldByName(QStringLiteral("DESCRICAO_TABELA_PRECO")).SetValue(q->Fields(0).Value());
}

void TF_DevolucaoDigitacaoPedido::DBEdit6Exit(ui::TObject*) {
  db::TDataSet& p = Pedido();
  const rtl::Variant codigo = p.FieldValue(QStringLiteral("CODIGO_CONDICAO_PAGAMENTO"));
  // Unlike the handlers around it, this one does not ask whether the order was changed, so a
  // filled-in condition is checked on each exit from the field.
  if (VazioOuZero(codigo)) return;
  // The condition must be linked to the client's current situation. The client is found by its
  // entity code, the one the user typed.
  auto q = Abre(QStringLiteral("SELECT CP.DESCRICAO FROM KOLVA_VEN.CONDICAO_PAGAMENTO CP, KOLVA_FIN.CONDICAO_SITUACAO CS, KOLVA_FIN.CLIENTE C,\n"
                               "       KOLVA_VEN.ENTIDADE E\n"
                               " WHERE CS.SEQUENCIAL_CONDICAO_PAGAMENTO = CP.SEQUENCIAL_CONDICAO_PAGAMENTO\n"
                               "   AND CS.SEQUENCIAL_SITUACAO_CLIENTE = C.SEQUENCIAL_SITUACAO_CLIENTE AND E.ID_ENTIDADE = C.ID_ENTIDADE\n"
                               "   AND E.CODIGO_ENTIDADE = :ENTIDADE AND CP.CODIGO_CONDICAO_PAGAMENTO = :CODIGO"),
                {{"ENTIDADE", p.FieldValue(QStringLiteral("CODIGO_ENTIDADE_CLIENTE"))}, {"CODIGO", codigo}});
  if (q->IsEmpty()) ui::Erro(QStringLiteral("Esta Condição de Pagamento não é autorizada para este Cliente!"));
  EditaPedido();
  p.FieldByName(QStringLiteral("DESCRICAO_CONDICAO_PAGAMENTO")).SetValue(q->Fields(0).Value());
}

void TF_DevolucaoDigitacaoPedido::DBEdit11Exit(ui::TObject*) {
  db::TDataSet& p = Pedido();
  const rtl::Variant especie = p.FieldValue(QStringLiteral("ID_ESPECIE_COBRANCA"));
  if (VazioOuZero(especie) || !PedidoAlterado()) return;
  std::unique_ptr<db::TQuery> q;
  // A client with its own species list is held to it; otherwise the species must be on the
  // representative's list. The flag is set in DBEdit4Exit, when the client is keyed and the order
  // has no species yet.
  if (especie_pagamento_cliente == 1) {
    q = Abre(QStringLiteral("SELECT S.DESCRICAO FROM KOLVA_FIN.ESPECIE_COBRANCA_CLIENTE E, KOLVA_FIN.ESPECIE_COBRANCA S, KOLVA_FIN.CLIENTE C,\n"
                            "       KOLVA_VEN.ENTIDADE EN\n"
                            " WHERE S.ID_ESPECIE_COBRANCA = E.ID_ESPECIE_COBRANCA AND C.CODIGO_CLIENTE = E.CODIGO_CLIENTE\n"
                            "   AND EN.ID_ENTIDADE = C.ID_ENTIDADE AND EN.CODIGO_ENTIDADE = :ENTIDADE AND E.ID_ESPECIE_COBRANCA = :ESP"),
             {{"ENTIDADE", p.FieldValue(QStringLiteral("CODIGO_ENTIDADE_CLIENTE"))}, {"ESP", especie}});
    if (q->IsEmpty()) ui::Erro(QStringLiteral("Essa Espécie de Pagamento não é autorizada para este Cliente!"));
  } else {
    q = Abre(QStringLiteral("SELECT S.DESCRICAO FROM KOLVA_FIN.ESPECIE_COBRANCA_REPRES E, KOLVA_FIN.ESPECIE_COBRANCA S\n"
                            " WHERE S.ID_ESPECIE_COBRANCA = E.ID_ESPECIE_COBRANCA AND E.CODIGO_REPRESENTANTE = :REP\n"
                            "   AND E.ID_ESPECIE_COBRANCA = :ESP"),
             {{"REP", p.FieldValue(QStringLiteral("CODIGO_REPRESENTANTE"))}, {"ESP", especie}});
    if (q->IsEmpty()) ui::Erro(QStringLiteral("Essa Espécie de Pagamento não é desse Representante!"));
  }
  EditaPedido();
  p.FieldByName(QStringLiteral("DESCRICAO_ESPECIE_COBRANCA")).SetValue(q->Fields(0).Value());
}

void TF_DevolucaoDigitacaoPedido::DBEdit9Exit(ui::TObject*) {
  db::TDataSet& p = Pedido();
  const rtl::Variant secao = p.FieldValue(QStringLiteral("ID_SECAO_COMERCIAL"));
  if (VazioOuZero(secao) || !PedidoAlterado()) return;
  auto q = Abre(QStringLiteral("SELECT S.DESCRICAO, T.NUMERO_TABELA, T.DESCRICAO FROM KOLVA_VEN.SECAO_COMERCIAL_CLIENTE SC\n"
                               " INNER JOIN KOLVA_VEN.SECAO_COMERCIAL S ON S.ID_SECAO_COMERCIAL = SC.ID_SECAO_COMERCIAL\n"
                               "  LEFT OUTER JOIN KOLVA_VEN.TABELA_PRECO T ON T.SEQUENCIAL_TABELA_PRECO = SC.SEQUENCIAL_TABELA_PRECO\n"
                               " WHERE SC.ID_SECAO_COMERCIAL = :SECAO AND SC.CODIGO_CLIENTE = :CLI"),
                {{"SECAO", secao}, {"CLI", p.FieldValue(QStringLiteral("CODIGO_CLIENTE"))}});
  // A section that is not the client's leaves the order as it is, without a message.
  if (q->IsEmpty()) return;
  EditaPedido();
  p.FieldByName(QStringLiteral("DESCRICAO_SECAO_COMERCIAL")).SetValue(q->Fields(0).Value());
  // The section brings its own price table, which replaces the one in the order. The query joins
  // the table loosely, so a section without a table empties both number and description.
  p.FieldByName(QStringLiteral("NUMERO_TABELA")).SetValue(q->Fields(1).Value());
  p.FieldByName(QStringLiteral("DESCRICAO_TABELA_PRECO")).SetValue(q->Fields(2).Value());
}

void TF_DevolucaoDigitacaoPedido::dbEquipeVendaExit(ui::TObject*) {
  db::TDataSet& p = Pedido();
  const rtl::Variant codigo = p.FieldValue(QStringLiteral("CODIGO_EQUIPE_VENDA"));
  if (Vazio(codigo) || !PedidoAlterado()) return;
  auto q = Abre(QStringLiteral("SELECT E.ID_EQUIPE_VENDA, E.DESCRICAO FROM KOLVA_VEN.EQUIPE_VENDA E, KOLVA_VEN.EQUIPE_VENDA_USUARIO U\n"
                               " WHERE U.ID_EQUIPE_VENDA = E.ID_EQUIPE_VENDA AND U.USERNAME = USER AND E.CODIGO_EQUIPE_VENDA = :CODIGO"),
                {{"CODIGO", codigo}});
  // A team that does not exist or is not one of the user's clears the id and the name without a
  // message; the empty name is the sign that the code was not accepted. DBEdit1Exit then uses the
  // typed team code to restrict the representatives.
  EditaPedido();
  p.FieldByName(QStringLiteral("ID_EQUIPE_VENDA")).SetValue(q->IsEmpty() ? rtl::Variant() : q->Fields(0).Value());
  p.FieldByName(QStringLiteral("DESCRICAO_EQUIPE_VENDA")).SetValue(q->IsEmpty() ? rtl::Variant() : q->Fields(1).Value());
}

// ---- Life cycle ----

void TF_DevolucaoDigitacaoPedido::B_NovoClick(ui::TObject* Sender) {
  // The current order is saved before the new one begins, because Insert moves the shared dataset
  // to a new record.
  PostaPedido();
  linkEscrito_ = false;
  MainTable->Insert();
  // Runs the show again so that its rules for a new order apply: discount tab hidden, date box
  // unticked, representative proposed or cleared. It has to follow Insert, as FormShow recognises
  // a new order by the dataset's insert state.
  FormShow(Sender);
  b_adiciona->SetEnabled(true);
}

void TF_DevolucaoDigitacaoPedido::B_GravaClick(ui::TObject*) {
  // FormClose writes the packing list only when this is set. Leaving the window by another way
  // keeps an order with priced items, but without a packing list.
  efetivado = true;
  PostaPedido();
  Close();
}

void TF_DevolucaoDigitacaoPedido::b_devolucaoClick(ui::TObject*) {
  // The viewer is held in its global while it is open, and the guard below frees it and clears the
  // pointer even when showing it fails.
  F_AprovacaoTituloPagarDetalhe = ui::Create<TF_AprovacaoTituloPagarDetalhe>(this);
  struct Libera {
    ~Libera() { ui::FreeAndNil(F_AprovacaoTituloPagarDetalhe); }
  } libera;
  F_AprovacaoTituloPagarDetalhe->titulo_historico = true;
  // The order number is handed over along with the title, because with titulo_historico the viewer
  // shows this order and not the one tied to the title.
  F_AprovacaoTituloPagarDetalhe->AbreParaTitulo(sequencial_titulo_historico, Pedido().FieldValue(QStringLiteral("SEQUENCIAL_PEDIDO")).toFloat());
  F_AprovacaoTituloPagarDetalhe->ShowModal();
}

// Decides what becomes of the order. Without items it is deleted; with an item lacking a price it
// is deleted if the user agrees, or the window stays open; a saved order gets its packing list. An
// order that is only viewed is left alone.
void TF_DevolucaoDigitacaoPedido::FormClose(ui::TObject* Sender, ui::TCloseAction& Action) {
  // The base form goes first and may refuse the closing by setting caNone; nothing may be deleted
  // while the window stays open.
  TF_DetailGrid2::FormClose(Sender, Action);
  if (Action == ui::caNone) return;
  TF_DevolucaoMercadoriaAssistente* a = F_DevolucaoMercadoriaAssistente;
  // Here the window closes without touching the order. The consulta test matters most: a viewer
  // opened on an order without items would otherwise delete it.
  if (!a || !MainTable || consulta || saveObjectsNow_) return;
  const double pedido = a->pedido;
  const double devolucao = F_DevolucaoMercadoriaHost ? F_DevolucaoMercadoriaHost->id_devolucao_pedido : 0;
  // Removes the order in one database block, first the rows that refer to it and the order itself
  // last. The item line is put in through %1 only when there are items to remove. The link is
  // deleted for this return only, by its number.
  auto apaga = [&](bool itens) {
    db::TQuery q;
    q.SQL.SetText(QStringLiteral(
        "BEGIN\n"
        "  DELETE /*PRG #5122*/ FROM KOLVA_VEN.DEVOLUCAO_PEDIDO_REFATURADO WHERE SEQUENCIAL_PEDIDO = :PEDIDO AND ID_DEVOLUCAO_PEDIDO = :DEVOLUCAO;\n"
        "%1"
        "  DELETE /*PRG #5122*/ FROM KOLVA_VEN.OCORRENCIA_PEDIDO WHERE SEQUENCIAL_PEDIDO = :PEDIDO;\n"
        "  DELETE /*PRG #5122*/ FROM KOLVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :PEDIDO;\n"
        "END;")
                      .arg(itens ? QStringLiteral("  DELETE /*PRG #5122*/ FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :PEDIDO;\n") : QString()));
    q.ParamByName(QStringLiteral("PEDIDO")).SetAsFloat(pedido);
    q.ParamByName(QStringLiteral("DEVOLUCAO")).SetAsFloat(devolucao);
    q.ExecSQL();
  };
  // The counts below are read from the database, so an item still being typed is dropped and does
  // not count.
  if (EmEdicao(*Q_Item_Pedido)) Q_Item_Pedido->Cancel();
  // A null, zero or negative unit price counts as missing. For three items priced 10, 0 and null
  // this gives 3 and 2.
  auto itens = Abre(QStringLiteral("SELECT COUNT(*), SUM(CASE WHEN NVL(VALOR_UNITARIO, 0) <= 0 THEN 1 ELSE 0 END)\n"
                                   "  FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :PEDIDO"),
                    {{"PEDIDO", rtl::Variant(pedido)}});
  const int quantos = static_cast<int>(itens->Fields(0).AsInteger());
  // SUM over no rows is null rather than 0, which happens for an order without items.
  const int zerados = itens->Fields(1).IsNull() ? 0 : static_cast<int>(itens->Fields(1).AsInteger());
  bool apagado = false;
  if (quantos == 0) {
    // An order without items goes, with its link to the return.
    apaga(false);
    apagado = true;
  } else if (zerados > 0) {
    // One question for all zero-priced items.
    if (ui::MessageDlg(QStringLiteral("Há produto(s) com valor unitário zerado! Se abandonar a tela seu pedido será excluído. Deseja continuar?"),
                       ui::mtConfirmation, ui::mbYesNo) != ui::mrYes) {
      // Turning the action into caNone keeps the window open, so the user can go back and fill in
      // the prices.
      Action = ui::caNone;
      return;
    }
    // Agreeing removes the whole order, including the items that do have a price.
    apaga(true);
    apagado = true;
  }
  if (apagado) {
    // The order is gone from the database, so what the dataset still holds must not be posted
    // later. The edit is cancelled first, then the cached changes are dropped, and the dataset is
    // closed.
    if (EmEdicao(*MainTable)) MainTable->Cancel();
    MainTable->CancelUpdates();
    MainTable->Close();
    return;
  }
  // A saved order leaves with its packing list.
  if (efetivado) {
    // The packing list and the orders it takes are one block: written together or not at all.
    db::TQuery r;
    // The list is inserted before the update, so the orders refer to a row that already exists.
    // The update takes the orders listed in kolva.clausula_in under chave 0, not the number held
    // in this window.
    r.SQL.SetText(QStringLiteral(
        "BEGIN\n"
        "Insert Into /*PRG #5122*/ Kolva_Ven.Romaneio (Sequencial_Romaneio, Codigo_Empresa, Data, Data_Saida, Sequencial_Regiao_Venda,\n"
        "  Usuario_visto, Observacoes, placa_veiculo, numero_lacre, sequencial_transportadora, liberado)\n"
        "Values (:Sequencial_Romaneio, :Codigo_Empresa, SYSDATE, :Data_Saida, :Sequencial_Regiao_Venda, :Usuario_visto, :Observacoes,\n"
        "  :placa_veiculo, :numero_lacre, :sequencial_transportadora, 1);\n"
        "update /*PRG #5122*/ kolva_ven.pedido set ordem_carregamento = :ordem_carregamento, sequencial_romaneio = :Sequencial_Romaneio\n"
        " where sequencial_pedido in (select c.numero from kolva.clausula_in c where c.chave = 0);\n"
        "END;"));
    // Company, date and region are taken from the saved order; the order's issue date becomes the
    // departure date of the list.
    auto o = Abre(QStringLiteral("SELECT CODIGO_EMPRESA, DATA_EMISSAO, SEQUENCIAL_REGIAO_VENDA FROM KOLVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :P"),
                  {{"P", rtl::Variant(pedido)}});
    r.ParamByName(QStringLiteral("ordem_carregamento")).SetAsInteger(0);
    r.ParamByName(QStringLiteral("Codigo_Empresa")).SetValue(o->IsEmpty() ? rtl::Variant() : o->Fields(0).Value());
    r.ParamByName(QStringLiteral("Data_Saida")).SetValue(o->IsEmpty() ? rtl::Variant() : o->Fields(1).Value());
    // The type is set explicitly because the value is null when the order is not found, and a null
    // does not tell that a date is meant.
    r.ParamByName(QStringLiteral("Data_Saida")).DataType = db::TFieldType::ftDateTime;
    r.ParamByName(QStringLiteral("Sequencial_Regiao_Venda")).SetValue(o->IsEmpty() ? rtl::Variant() : o->Fields(2).Value());
    r.ParamByName(QStringLiteral("Usuario_visto")).SetAsString(UsuarioBanco());
    r.ParamByName(QStringLiteral("Observacoes")).SetAsString(Memo1->Text());
    TDevolucaoMercadoriaHost* h = F_DevolucaoMercadoriaHost;
    // Without a return window the plate and the seal are left empty.
    r.ParamByName(QStringLiteral("placa_veiculo")).SetAsString(h ? h->placa_veiculo : QString());
    r.ParamByName(QStringLiteral("numero_lacre")).SetAsString(h ? h->numero_lacre : QString());
    // A carrier number of 0 means that none was chosen and is written as null, with its type given
    // since a null has none.
    if (h && h->sequencial_transportadora != 0) r.ParamByName(QStringLiteral("sequencial_transportadora")).SetAsFloat(h->sequencial_transportadora);
    else {
      r.ParamByName(QStringLiteral("sequencial_transportadora")).Clear();
      r.ParamByName(QStringLiteral("sequencial_transportadora")).DataType = db::TFieldType::ftFloat;
    }
    // A packing list that cannot be written does not keep the window: the order stays saved without
    // it and the user is told why (a second close would only fail the same way).
    efetivado = false;
    // efetivado has already been reset, so a failure here is reported once and not tried again if
    // the window is closed a second time.
    try {
      // The number is drawn inside the try, so a failing sequence is handled like a failing
      // insert.
      r.ParamByName(QStringLiteral("Sequencial_Romaneio")).SetAsFloat(ProximaSequencia(QStringLiteral("Kolva_Ven.SQ_Romaneio")));
      r.ExecSQL();
    } catch (const rtl::EAbort&) {
      // An abort is a silent cancellation and not an error to report, so it is passed on before
      // the general handler can show it.
      throw;
    } catch (const std::exception& e) {
      // The cause in the error window, then what it means for the order.
      ui::Application().HandleException(e);
      ui::MessageDlg(QStringLiteral("O pedido foi gravado sem romaneio. Corrija os dados da carga (placa, lacre, transportadora) "
                                    "na janela de devolução e gere o pedido de novo, ou cancele o assistente para desfazer a "
                                    "devolução."),
                     ui::mtWarning, ui::mbOK);
    }
  }
}
