// The box transfer between two sales orders, local or across the database link MASTER.
#include "returns/u_exportacaoprodutosexpedidos.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <set>
#include <vector>

#include "core/f_pesquisaglobal.h"
#include "core/u_kolva.h"
#include "platform/db/database.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

// The destructor resets it to null when it points at the form being destroyed, so code that uses
// it must test for null.
TF_ExportacaoProdutosExpedidos* F_ExportacaoProdutosExpedidos = nullptr;

namespace {

// These two words are what link_PedidoOrigem and link_PedidoDestino hold to tell on which database
// an order was found. They are not the SQL suffix: that is empty for LOCAL and @MASTER for REMOTO.
// They also fill the TIPO column of the box query.
const QString kLocal = QStringLiteral("LOCAL");
const QString kRemoto = QStringLiteral("REMOTO");

// The boxes of an order (%1: the link suffix, %2: the side's type).
QString SqlCaixas(const QString& link, const QString& tipo) {
  // An item's product (PI) and the product really in the box (P) can differ, and a box without its
  // own product takes the item's. If an item orders A and the box holds B, the row shows B,
  // PRODUTO_PEDIDO is A and PRODUTO_EXPEDIDO is B. The filter goes by the ordered product, so the
  // code of A finds that box; code 0 lists all boxes of the order.
  return QStringLiteral(
             "SELECT /*PRG #6174*/ L.NUMERO_CAIXA,\n"
             "       SUBSTR(LPAD(TO_CHAR(P.CODIGO_PRODUTO), 8, '0') || ' - ' || P.DESCRICAO, 1, 250) PRODUTO,\n"
             "       L.DATA_PRODUCAO, L.PESO, L.QUANTIDADE,\n"
             "       (SELECT MAX(NVL(IT.SIF, LE.CODIGO_SIF)) FROM KOLVA_PCP.LOTE_ENTRADA LE\n"
             "          LEFT OUTER JOIN KOLVA_PCP.ITEM_TABELA_PCP IT ON IT.ID_ITEM_TABELA_PCP = LE.ID_ITEM_TABELA_PCP\n"
             "         WHERE LE.ID_LOTE = L.ID_LOTE) CODIGO_SIF,\n"
             "       L.ID_ITEM_PEDIDO_LOTE, '%2' TIPO, I.SEQUENCIAL_ITEM_PEDIDO, I.SEQUENCIAL_PRODUTO,\n"
             "       I.SEQUENCIAL_PRODUTO PRODUTO_PEDIDO, NVL(L.SEQUENCIAL_PRODUTO, I.SEQUENCIAL_PRODUTO) PRODUTO_EXPEDIDO\n"
             "  FROM KOLVA_VEN.ITEM_PEDIDO_LOTE%1 L\n"
             " INNER JOIN KOLVA_VEN.ITEM_PEDIDO%1 I ON I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO\n"
             " INNER JOIN KOLVA_VEN.PRODUTO%1 PI ON PI.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
             " INNER JOIN KOLVA_VEN.PRODUTO%1 P ON P.SEQUENCIAL_PRODUTO = NVL(L.SEQUENCIAL_PRODUTO, I.SEQUENCIAL_PRODUTO)\n"
             " WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
             "   AND (PI.CODIGO_PRODUTO = :CODIGO_PRODUTO OR :CODIGO_PRODUTO = 0)\n"
             " ORDER BY L.NUMERO_CAIXA")
      .arg(link, tipo);
}

// The items of the target order that take a box's product: the product itself, a product that has
// it as a component, or a component of a component.
QString SqlItemDestino(const QString& link) {
  // Three levels are tried at once. If the box holds C, C is a component of B and B is a component
  // of A, then an item for C, B or A takes it. Item 0 leaves the choice open, and the sort order
  // matters, because TransfereCaixas uses the first row: the lowest item key wins.
  return QStringLiteral(
             "SELECT /*PRG #6174*/ I.SEQUENCIAL_ITEM_PEDIDO FROM KOLVA_VEN.ITEM_PEDIDO%1 I\n"
             " WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
             "   AND (I.SEQUENCIAL_ITEM_PEDIDO = :SEQUENCIAL_ITEM_PEDIDO OR :SEQUENCIAL_ITEM_PEDIDO = 0)\n"
             "   AND (I.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO_EXPEDIDO\n"
             "        OR I.SEQUENCIAL_PRODUTO IN (SELECT C.SEQUENCIAL_PRODUTO FROM KOLVA_VEN.COMPOSICAO%1 C\n"
             "                                     WHERE C.SEQUENCIAL_PRODUTO_FILHO = :SEQUENCIAL_PRODUTO_EXPEDIDO)\n"
             "        OR I.SEQUENCIAL_PRODUTO IN (SELECT C1.SEQUENCIAL_PRODUTO FROM KOLVA_VEN.COMPOSICAO%1 C1\n"
             "                                     WHERE C1.SEQUENCIAL_PRODUTO_FILHO IN (SELECT C2.SEQUENCIAL_PRODUTO\n"
             "                                       FROM KOLVA_VEN.COMPOSICAO%1 C2\n"
             "                                      WHERE C2.SEQUENCIAL_PRODUTO_FILHO = :SEQUENCIAL_PRODUTO_EXPEDIDO)))\n"
             " ORDER BY I.SEQUENCIAL_ITEM_PEDIDO")
      .arg(link);
}

QString SqlComposto(const QString& link) {
  // One row per item with two flags, each read by ItemExit: a 1 in either marks the product as
  // composite. The link suffix also goes on the function's name, so that the flag comes from the
  // database that holds the order.
  return QStringLiteral(
             "SELECT /*PRG #6174*/ P.SEQUENCIAL_PRODUTO, NVL(P.ROMANEIO_COMPOSICAO, 0) ROMANEIO_COMPOSICAO,\n"
             "       KOLVA_MAT.COMPOSICAO_VIRTUAL%1(P.CODIGO_MATERIAL) COMPOSICAO_VIRTUAL\n"
             "  FROM KOLVA_VEN.ITEM_PEDIDO%1 I INNER JOIN KOLVA_VEN.PRODUTO%1 P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
             " WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
             " ORDER BY I.SEQUENCIAL_ITEM_PEDIDO")
      .arg(link);
}

QString SqlSimilar(const QString& link) {
  // Finds items whose product appears in GRUPO_PRODUTO, either as the product or as the one it
  // replaces. Only whether a row comes back is used, not its content.
  return QStringLiteral(
             "SELECT /*PRG #6174*/ I.SEQUENCIAL_ITEM_PEDIDO FROM KOLVA_VEN.ITEM_PEDIDO%1 I\n"
             " WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
             "   AND (I.SEQUENCIAL_PRODUTO IN (SELECT G.SEQUENCIAL_PRODUTO FROM KOLVA_VEN.GRUPO_PRODUTO%1 G)\n"
             "        OR I.SEQUENCIAL_PRODUTO IN (SELECT G.PRODUTO_SUBSTITUIDO FROM KOLVA_VEN.GRUPO_PRODUTO%1 G))")
      .arg(link);
}

// The copy of a box across the link (%1: the side written, %2: the side read).
QString SqlCopia(const QString& para, const QString& de) {
  // The insert must come before the delete, because it reads the row that the delete removes. The
  // copy gets a new key from the sequence of the side written and hangs on the target item, while
  // the box number stays the same. Current account, return, reception and output references are
  // set to null and LIBERADO to 1, so they do not follow the box.
  return QStringLiteral(
             "  INSERT INTO KOLVA_VEN.ITEM_PEDIDO_LOTE%1 (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, ID_LOTE, PESO, NUMERO_CAIXA,\n"
             "    DATA_PRODUCAO, SEQUENCIAL_PRODUTO, SEQUENCIAL_CONTA_CORRENTE, QUANTIDADE, DATA_MOVIMENTACAO, PESO_EMBALAGEM,\n"
             "    DATA_DEVOLUCAO, ID_ITEM_RECEPCAO_PRODUTO, DISTRIBUIDO, ID_ITEM_SAIDA_PRODUTO, CONTA_CORRENTE_CANCELADA, LIBERADO,\n"
             "    ID_LOTE_VALIDADE, USUARIO_CRIACAO, ID_ITEM_PRATELEIRA, CODIGO_ALMOXARIFADO)\n"
             "  SELECT KOLVA_VEN.SQ_ITEM_PEDIDO_LOTE.NEXTVAL%1, :seq_item_pedido_destino, L.ID_LOTE, L.PESO, L.NUMERO_CAIXA,\n"
             "    L.DATA_PRODUCAO, L.SEQUENCIAL_PRODUTO, NULL, L.QUANTIDADE, L.DATA_MOVIMENTACAO, L.PESO_EMBALAGEM,\n"
             "    NULL, NULL, L.DISTRIBUIDO, NULL, NULL, 1,\n"
             "    L.ID_LOTE_VALIDADE, USER, L.ID_ITEM_PRATELEIRA, L.CODIGO_ALMOXARIFADO\n"
             "    FROM KOLVA_VEN.ITEM_PEDIDO_LOTE%2 L WHERE L.ID_ITEM_PEDIDO_LOTE = :id_item_pedido_lote;\n"
             "  DELETE FROM KOLVA_VEN.ITEM_PEDIDO_LOTE%2 WHERE ID_ITEM_PEDIDO_LOTE = :id_item_pedido_lote;\n")
      .arg(para, de);
}

// The move block of one box for the two sides' links.
QString BlocoMovimento(const QString& origem, const QString& destino) {
  // The three blocks built here share the same two parameter names, id_item_pedido_lote and
  // seq_item_pedido_destino. The caller can therefore bind them without knowing which block it
  // got.
  const QString m = QStringLiteral("@MASTER");
  const QString liga = QStringLiteral("  KOLVA.PKG_RPL.ENABLE_REPLICATION_MODE;\n  KOLVA.PKG_RPL.ENABLE_REPLICATION_MODE@MASTER;\n");
  const QString desliga = QStringLiteral("  KOLVA.PKG_RPL.DISABLE_REPLICATION_MODE;\n  KOLVA.PKG_RPL.DISABLE_REPLICATION_MODE@MASTER;\n");
  // Within one database the box row is kept and only its item changes, so ID_ITEM_PEDIDO_LOTE
  // stays valid and no copy is needed.
  if (origem == kLocal && destino == kLocal)
    return QStringLiteral(
        "BEGIN /*PRG #6174*/\n"
        "  UPDATE KOLVA_VEN.ITEM_PEDIDO_LOTE SET SEQUENCIAL_ITEM_PEDIDO = :seq_item_pedido_destino\n"
        "   WHERE ID_ITEM_PEDIDO_LOTE = :id_item_pedido_lote;\n"
        "  KOLVA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_CONSIST_ITEM_RECEPCAO(:id_item_pedido_lote);\n"
        "END;");
  // The same update, done wholly at the master between the enable and disable calls. The handler
  // repeats the disable before raising again, so a failed move does not leave the mode on.
  if (origem == kRemoto && destino == kRemoto)
    return QStringLiteral(
        "BEGIN /*PRG #6174*/\n"
        "  KOLVA.PKG_RPL.ENABLE_REPLICATION_MODE@MASTER;\n"
        "  UPDATE KOLVA_VEN.ITEM_PEDIDO_LOTE@MASTER SET SEQUENCIAL_ITEM_PEDIDO = :seq_item_pedido_destino\n"
        "   WHERE ID_ITEM_PEDIDO_LOTE = :id_item_pedido_lote;\n"
        "  KOLVA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_CONSIST_ITEM_RECEPCAO@MASTER(:id_item_pedido_lote);\n"
        "  KOLVA.PKG_RPL.DISABLE_REPLICATION_MODE@MASTER;\n"
        "EXCEPTION WHEN OTHERS THEN\n"
        "  KOLVA.PKG_RPL.DISABLE_REPLICATION_MODE@MASTER;\n"
        "  RAISE;\n"
        "END;");
  // The sides differ here, so a local origin means the master is written. From LOCAL to REMOTO the
  // copy writes to @MASTER and reads without a suffix; the other way round the two arguments
  // change places.
  const bool paraMaster = origem == kLocal;
  // The mode is switched on at both databases before the copy, and off again at both on the normal
  // path as well as in the handler.
  return QStringLiteral("BEGIN /*PRG #6174*/\n") + liga +
         (paraMaster ? SqlCopia(m, QString()) : SqlCopia(QString(), m)) + desliga +
         QStringLiteral("EXCEPTION WHEN OTHERS THEN\n") + desliga + QStringLiteral("  RAISE;\nEND;");
}

// Never returns, because the abort leaves by an exception. Callers use that: after a failed check,
// the statements below the call do not run, and inside a try the catch does.
void Erro(const QString& texto) {
  ui::MessageDlg(texto, ui::mtError, ui::mbOK);
  rtl::Abort();
}

// Opens a query at the master database; when the link to it is down the user is told so, and what
// to do, instead of the server's text.
void AbreNoMaster(db::TQuery& q, double pedido) {
  try {
    q.Open();
  } catch (const rtl::EDatabaseError& e) {
    // ORA-02019 is the server's "connection description for remote database not found". It is
    // recognised by the code or by its text in the message; every other database error goes on
    // unchanged.
    if (e.oraCode() != 2019 && !e.message().contains(QStringLiteral("ORA-02019"))) throw;
    Erro(QStringLiteral("O pedido %1 não está neste banco de dados e o banco de dados principal (MASTER) não pode ser "
                        "acessado agora. Verifique a ligação com o banco principal e tente novamente, ou informe um "
                        "pedido deste banco.")
             .arg(rtl::FloatToStr(pedido)));
  }
}

// Empty text and text that is not a number both give 0. The form uses 0 as "no order" in an order
// field and as "all products" in a product field.
double Numero(const QString& t) {
  bool ok = false;
  const double v = t.trimmed().toDouble(&ok);
  return ok ? v : 0;
}

// Creates the query through the form and gives it a name and text, but does not open it.
db::TQuery* Consulta(ui::TForm* f, const QString& nome, const QString& sql) {
  auto* q = f->Make<db::TQuery>();
  q->Name = nome;
  q->SQL.SetText(sql);
  return q;
}

}  // namespace

// Creates the queries, then the controls, and connects the events last, when the fields, grids and
// buttons that the handlers touch all exist.
TF_ExportacaoProdutosExpedidos::TF_ExportacaoProdutosExpedidos(ui::TComponent* AOwner)
    : TF_Single_Form(AOwner, QStringLiteral("F_ExportacaoProdutosExpedidos")) {
  SetCaption(QStringLiteral("Exportação de Produtos Expedidos"));
  SetBorderStyle(ui::bsSizeable);
  resize(1100, 640);

  // These two are never opened here: they keep the box query for each database. ItemExit copies
  // the text of one into Q_Origem or Q_Destino, depending on where the order was found.
  Q_Pedido_Normal = Consulta(this, QStringLiteral("Q_Pedido_Normal"), SqlCaixas(QString(), kLocal));
  Q_Pedido_DBLink = Consulta(this, QStringLiteral("Q_Pedido_DBLink"), SqlCaixas(QStringLiteral("@MASTER"), kRemoto));
  // Kept as text as well. TransfereCaixas copies one of the pair into Q_Item_Pedido_Destino for
  // the database of the target order.
  Q_Item_Pedido_DestinoLocal = Consulta(this, QStringLiteral("Q_Item_Pedido_DestinoLocal"), SqlItemDestino(QString()));
  Q_Item_Pedido_DestinoRemoto =
      Consulta(this, QStringLiteral("Q_Item_Pedido_DestinoRemoto"), SqlItemDestino(QStringLiteral("@MASTER")));
  Q_Verifica_Composto = Consulta(this, QStringLiteral("Q_Verifica_Composto"), SqlComposto(QString()));
  Q_Verifica_Composto_DBLink = Consulta(this, QStringLiteral("Q_Verifica_Composto_DBLink"), SqlComposto(QStringLiteral("@MASTER")));
  Q_Verifica_Similar = Consulta(this, QStringLiteral("Q_Verifica_Similar"), SqlSimilar(QString()));
  Q_Verifica_Similar_DBLink = Consulta(this, QStringLiteral("Q_Verifica_Similar_DBLink"), SqlSimilar(QStringLiteral("@MASTER")));
  // One row is written for each box moved, with both orders and the time. The user is filled in by
  // the database itself through USER.
  Q_Controle = Consulta(this, QStringLiteral("Q_Controle"),
                        QStringLiteral("INSERT /*PRG #6174*/ INTO KOLVA_VEN.CONTROLE_ETIQUETA (ID_CONTROLE_ETIQUETA, NUMERO_CAIXA, "
                                       "SEQUENCIAL_PEDIDO_ORIGEM, SEQUENCIAL_PEDIDO_DESTINO, DATA_TRANSFERENCIA, USUARIO_TRANSFERENCIA)\n"
                                       "VALUES (:ID_CONTROLE_ETIQUETA, :NUMERO_CAIXA, :SEQUENCIAL_PEDIDO_ORIGEM, "
                                       ":SEQUENCIAL_PEDIDO_DESTINO, :DATA_TRANSFERENCIA, USER)"));
  Q_Item_Pedido_Destino = Consulta(this, QStringLiteral("Q_Item_Pedido_Destino"), QString());
  // The two grids' queries start without any text, because which database to read is known only
  // once an order and product have been looked up.
  Q_Origem = Consulta(this, QStringLiteral("Q_Origem"), QString());
  Q_Destino = Consulta(this, QStringLiteral("Q_Destino"), QString());
  Q_Origem->AfterOpen = [this](db::TDataSet& d) { Q_OrigemAfterOpen(d); };
  Q_Destino->AfterOpen = [this](db::TDataSet& d) { Q_DestinoAfterOpen(d); };
  Q_Origem->AfterScroll = [this](db::TDataSet& d) { Q_OrigemAfterScroll(d); };
  Q_Destino->AfterScroll = [this](db::TDataSet& d) { Q_DestinoAfterScroll(d); };
  // Closing needs its own handler: changing an order closes its grid, and the arrows must go off
  // then although no row was scrolled.
  Q_Origem->AfterClose = [this](db::TDataSet&) { AtualizaBotoesTransferencia(); };
  Q_Destino->AfterClose = [this](db::TDataSet&) { AtualizaBotoesTransferencia(); };
  DS_Origem = Make<db::TDataSource>(Q_Origem);
  DS_Destino = Make<db::TDataSource>(Q_Destino);

  // Below the tool bar, the origin above the destination with the transfer buttons in a row between
  // them, each side as wide as the window (so that every column of its grid is in sight) and as high
  // as half of what is left: its order and product fields in a row, its grid below them.
  auto* corpo = new ui::TPanel(this, QStringLiteral("Panel_Corpo"));
  corpo->setFrameShape(QFrame::NoFrame);
  corpo->SetAlign(ui::alClient);
  auto* lados = new QVBoxLayout(corpo);
  lados->setContentsMargins(4, 4, 4, 4);
  // Builds one side of the form. The control members come in as references to pointers and are
  // filled here, so one body serves origin and destination.
  auto lado = [corpo, lados](const QString& titulo, ui::TEdit*& pedido, ui::TSpeedButton*& psqPedido,
                             ui::TLabel*& lblPedido, ui::TEdit*& item, ui::TSpeedButton*& psqItem, ui::TLabel*& lblItem,
                             ui::TcxGrid*& grid, db::TDataSource* ds, const QString& nPedido, const QString& nPsq,
                             const QString& nLbl, const QString& nItem, const QString& nPsqItem, const QString& nLblItem,
                             const QString& nGrid) {
    auto* g = new ui::TGroupBox(corpo, QString(), titulo);
    auto* grade = new QGridLayout(g);
    grade->setHorizontalSpacing(4);
    grade->setVerticalSpacing(2);
    // Each field takes three columns: edit, look-up button and name, with the caption across all
    // three. That is why the order starts at column 0, the product at column 3, and the grid below
    // spans 6.
    auto campo = [&](int coluna, const QString& rotulo, const QString& nEdit, ui::TEdit*& edit, const QString& nBotao,
                     ui::TSpeedButton*& botao, const QString& nNome, ui::TLabel*& nome, const QString& textoNome) {
      auto* r = new ui::TLabel(g, QString(), rotulo);
      edit = new ui::TEdit(g, nEdit);
      edit->SetText(QStringLiteral("0"));
      edit->setFixedWidth(90);
      botao = new ui::TSpeedButton(g, nBotao, QStringLiteral("..."));
      botao->setFixedSize(24, 24);
      edit->SetLookupButton(botao);
      nome = new ui::TLabel(g, nNome, textoNome);
      nome->SetAutoSize(false);
      nome->setMinimumWidth(120);
      // An ignored width together with the fixed minimum keeps a long client or product name from
      // widening the window; the name takes whatever space the column gets.
      nome->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      grade->addWidget(r, 0, coluna, 1, 3);
      grade->addWidget(edit, 1, coluna);
      grade->addWidget(botao, 1, coluna + 1);
      grade->addWidget(nome, 1, coluna + 2);
      grade->setColumnStretch(coluna + 2, 1);
      r->SetFocusControl(edit);
    };
    campo(0, QStringLiteral("Pedido"), nPedido, pedido, nPsq, psqPedido, nLbl, lblPedido, QStringLiteral("-"));
    campo(3, QStringLiteral("Produto"), nItem, item, nPsqItem, psqItem, nLblItem, lblItem, QStringLiteral("<Todos>"));
    grid = new ui::TcxGrid(g, nGrid);
    grade->addWidget(grid, 2, 0, 1, 6);
    grade->setRowStretch(2, 1);
    grid->SetDataSource(ds);
    grid->SetReadOnly(true);
    // Multiple selection is needed by the transfer, which works on the grid's list of selected
    // rows. Without it the single arrows could move only one box at a time.
    grid->Options.dgMultiSelect = true;
    grid->Options.dgRowSelect = true;
    auto& c = grid->Columns();
    c.Add(QStringLiteral("NUMERO_CAIXA"), QStringLiteral("Número Caixa"), 0);
    c.Add(QStringLiteral("PRODUTO"), QStringLiteral("Produto"), 0);
    c.Add(QStringLiteral("DATA_PRODUCAO"), QStringLiteral("Data Produção"), 0);
    c.Add(QStringLiteral("PESO"), QStringLiteral("Peso"), 0);
    c.Add(QStringLiteral("QUANTIDADE"), QStringLiteral("Qtde"), 0);
    c.Add(QStringLiteral("CODIGO_SIF"), QStringLiteral("SIF"), 0);
    c.Add(QStringLiteral("ID_ITEM_PEDIDO_LOTE"), QStringLiteral("Seq Item Lote"), 0);
    // Both sides have stretch 1 and the row of arrows has none, so the two sides share the
    // remaining height equally.
    lados->addWidget(g, 1);
    return g;
  };
  lado(QStringLiteral(" Origem "), nedtPedOrigem, btnPsqPedOrigem, lblPedidoOrigem, Edt_ItemOrigem, b_item_origem,
       lb_ItemOrigem, cxGridOrigem, DS_Origem, QStringLiteral("nedtPedOrigem"), QStringLiteral("btnPsqPedOrigem"),
       QStringLiteral("lblPedidoOrigem"), QStringLiteral("Edt_ItemOrigem"), QStringLiteral("b_item_origem"),
       QStringLiteral("lb_ItemOrigem"), QStringLiteral("cxGridOrigem"));
  // The layout stacks its parts in the order they are added, so the arrow row has to be made
  // between the two calls of lado.
  auto* setas = new QHBoxLayout;
  setas->addStretch(1);
  lados->addLayout(setas);
  auto seta = [corpo, setas](const QString& nome, const QString& texto, const QString& dica, bool grupoNovo) {
    auto* b = new ui::TSpeedButton(corpo, nome, texto);
    b->SetHint(dica);
    b->setFixedSize(48, 28);
    // The gap sets the pair that sends boxes to the destination apart from the pair that brings
    // them back.
    if (grupoNovo) setas->addSpacing(32);
    setas->addWidget(b);
    return b;
  };
  btnOrigemDestino = seta(QStringLiteral("btnOrigemDestino"), QStringLiteral(">"), QStringLiteral("Insere o registro selecionado"), false);
  btnOrigemDestinoTodos = seta(QStringLiteral("btnOrigemDestinoTodos"), QStringLiteral(">>"), QStringLiteral("Insere todos registros"), false);
  btnDestinoOrigem = seta(QStringLiteral("btnDestinoOrigem"), QStringLiteral("<"), QStringLiteral("Retorna o registro selecionado"), true);
  btnDestinoOrigemTodos =
      seta(QStringLiteral("btnDestinoOrigemTodos"), QStringLiteral("<<"), QStringLiteral("Retorna todos registros"), false);
  setas->addStretch(1);
  lado(QStringLiteral(" Destino "), nedtPedDestino, btnPsqPedDestino, lblPedidoDestino, Edt_ItemDestino,
       b_item_destino, Lb_ItemDestino, cxGridDestino, DS_Destino, QStringLiteral("nedtPedDestino"),
       QStringLiteral("btnPsqPedDestino"), QStringLiteral("lblPedidoDestino"), QStringLiteral("Edt_ItemDestino"),
       QStringLiteral("b_item_destino"), QStringLiteral("Lb_ItemDestino"), QStringLiteral("cxGridDestino"));

  nedtPedOrigem->OnExit = [this](ui::TObject* s) { nedtPedOrigemExit(s); };
  nedtPedDestino->OnExit = [this](ui::TObject* s) { nedtPedDestinoExit(s); };
  Edt_ItemOrigem->OnExit = [this](ui::TObject* s) { Edt_ItemOrigemExit(s); };
  Edt_ItemDestino->OnExit = [this](ui::TObject* s) { Edt_ItemDestinoExit(s); };
  btnPsqPedOrigem->OnClick = [this](ui::TObject* s) { btnPsqPedOrigemClick(s); };
  btnPsqPedDestino->OnClick = [this](ui::TObject* s) { btnPsqPedDestinoClick(s); };
  b_item_origem->OnClick = [this](ui::TObject* s) { b_item_origemClick(s); };
  b_item_destino->OnClick = [this](ui::TObject* s) { b_item_destinoClick(s); };
  btnOrigemDestino->OnClick = [this](ui::TObject* s) { btnOrigemDestinoClick(s); };
  btnOrigemDestinoTodos->OnClick = [this](ui::TObject* s) { btnOrigemDestinoTodosClick(s); };
  btnDestinoOrigem->OnClick = [this](ui::TObject* s) { btnDestinoOrigemClick(s); };
  btnDestinoOrigemTodos->OnClick = [this](ui::TObject* s) { btnDestinoOrigemTodosClick(s); };
  // No grid query is open yet, so this first call leaves all four arrows disabled.
  AtualizaBotoesTransferencia();
}

TF_ExportacaoProdutosExpedidos::~TF_ExportacaoProdutosExpedidos() {
  BeforeDestruction();
  // Only the form that the global points at resets it, so destroying another instance leaves the
  // pointer alone.
  if (F_ExportacaoProdutosExpedidos == this) F_ExportacaoProdutosExpedidos = nullptr;
}

void TF_ExportacaoProdutosExpedidos::FormCreate(ui::TObject* Sender) {
  TF_Single_Form::FormCreate(Sender);
  // Ordinary use is the default. Code that runs the form for a return has to set
  // executandoDevolucao after this event, and before the origin order is checked, because that
  // check reads it.
  executandoDevolucao = false;
  nTodos = 0;
}

void TF_ExportacaoProdutosExpedidos::FormShow(ui::TObject*) {
  SetWindowState(ui::wsMaximized);
  for (ui::TSpeedButton* b : {btnOrigemDestino, btnOrigemDestinoTodos, btnDestinoOrigem, btnDestinoOrigemTodos}) b->SetEnabled(false);
  // An order number put in before the form was shown is checked by the same handler that a user's
  // typing would go through. Only after it passes is the field locked, since a failed check leaves
  // by an exception before the next line.
  if (Pedido(nedtPedOrigem) != 0) {
    nedtPedOrigemExit(nedtPedOrigem);
    nedtPedOrigem->SetEnabled(false);
  }
  if (Pedido(nedtPedDestino) != 0) {
    nedtPedDestinoExit(nedtPedDestino);
    nedtPedDestino->SetEnabled(false);
  }
  AtualizaBotoesTransferencia();
}

void TF_ExportacaoProdutosExpedidos::FormClose(ui::TObject*, ui::TCloseAction&) {
  Q_Origem->Close();
  Q_Destino->Close();
}

double TF_ExportacaoProdutosExpedidos::Pedido(const ui::TEdit* e) const { return Numero(e->Text()); }

void TF_ExportacaoProdutosExpedidos::AtualizaBotoesTransferencia() {
  // The query events can call this before the arrows are built, so it does nothing until the first
  // one exists.
  if (!btnOrigemDestino) return;
  const bool origem = Q_Origem->Active(), destino = Q_Destino->Active();
  // Both sides must be open, but only the side that gives must have boxes. With five boxes at the
  // origin and an open, empty destination, ">" and ">>" are on while "<" and "<<" are off.
  const bool deOrigem = origem && !Q_Origem->IsEmpty() && destino;
  const bool deDestino = destino && !Q_Destino->IsEmpty() && origem;
  btnOrigemDestino->SetEnabled(deOrigem);
  btnOrigemDestinoTodos->SetEnabled(deOrigem);
  btnDestinoOrigem->SetEnabled(deDestino);
  btnDestinoOrigemTodos->SetEnabled(deDestino);
}

void TF_ExportacaoProdutosExpedidos::Q_OrigemAfterOpen(db::TDataSet& d) {
  // The weight is shown with one decimal. The destination's event calls this same method, so both
  // grids look alike.
  if (db::TField* f = d.FindField(QStringLiteral("PESO"))) f->DisplayFormat = QStringLiteral("##,###,##0.0");
  AtualizaBotoesTransferencia();
}
void TF_ExportacaoProdutosExpedidos::Q_DestinoAfterOpen(db::TDataSet& d) { Q_OrigemAfterOpen(d); }
void TF_ExportacaoProdutosExpedidos::Q_OrigemAfterScroll(db::TDataSet&) { AtualizaBotoesTransferencia(); }
void TF_ExportacaoProdutosExpedidos::Q_DestinoAfterScroll(db::TDataSet&) { AtualizaBotoesTransferencia(); }

// ---- Orders ----

namespace {

// The client of an order that is not in one of the excluded states (none: any state), locally or
// at the master.
bool Cliente(const QString& link, double pedido, const QString& excluidos, QString& razao) {
  db::TQuery q;
  // The inner join means that an order whose client is missing counts as not found. On a false
  // result razao keeps the value it had.
  QString sql = QStringLiteral("SELECT /*PRG #6174*/ C.RAZAO_SOCIAL FROM KOLVA_VEN.PEDIDO%1 P\n"
                               " INNER JOIN KOLVA_FIN.CLIENTE%1 C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE\n"
                               " WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO")
                    .arg(link);
  // An order with no situation is taken as 'A'. Without the NVL, a null compared by NOT IN would
  // be neither true nor false, and the order would drop out. The list arrives as ready SQL text
  // from the callers in this form.
  if (!excluidos.isEmpty()) sql += QStringLiteral(" AND NVL(P.SITUACAO, 'A') NOT IN (%1)").arg(excluidos);
  q.SQL.SetText(sql);
  q.ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO")).SetAsFloat(pedido);
  // Only a read through the link can fail for want of the master, so only that one is opened with
  // the special message.
  if (link.isEmpty()) q.Open();
  else AbreNoMaster(q, pedido);
  if (q.IsEmpty()) return false;
  razao = q.Fields(0).AsString();
  return true;
}

}  // namespace

void TF_ExportacaoProdutosExpedidos::nedtPedOrigemExit(ui::TObject*) {
  // Checks the typed origin order and records on which database it lives. It does not load any
  // boxes: that happens when the product field is left, in ItemExit.
  const double v = Pedido(nedtPedOrigem);
  if (v == 0) {
    lblPedidoOrigem->SetCaption(QStringLiteral("-"));
  } else if (v != pedidoOrigemAntigo) {
    // Reached only for a changed number, so passing through the field again does not clear the
    // grid. The boxes and link of the former order are dropped before the search; if the search
    // fails, neither remains to be moved by mistake.
    Q_Origem->Close();
    link_PedidoOrigem.clear();
    QString razao;
    // The return wizard moves the boxes of the returned order, which is normally invoiced already.
    const QString excluidos = executandoDevolucao ? QString() : QStringLiteral("'F'");
    // The local database is asked first, and the master only when the order is not found here or
    // is in an excluded state. Most importantly, a local order needs no working link.
    if (Cliente(QString(), v, excluidos, razao)) {
      link_PedidoOrigem = kLocal;
    } else if (Cliente(QStringLiteral("@MASTER"), v, excluidos, razao)) {
      link_PedidoOrigem = kRemoto;
    } else {
      // The caption and focus are set before the message, because Erro does not come back.
      lblPedidoOrigem->SetCaption(QString());
      if (nedtPedOrigem->CanFocus()) nedtPedOrigem->SetFocus();
      Erro(QStringLiteral("Pedido Inexistente ou já Faturado!"));
    }
    lblPedidoOrigem->SetCaption(razao);
  }
  // Remembered only after success. A refused number keeps the old value here, so leaving the field
  // again with the same number repeats the check.
  pedidoOrigemAntigo = v;
}

void TF_ExportacaoProdutosExpedidos::nedtPedDestinoExit(ui::TObject*) {
  const double v = Pedido(nedtPedDestino);
  if (v == 0) {
    lblPedidoDestino->SetCaption(QStringLiteral("-"));
  } else if (v != pedidoDestinoAntigo) {
    // Same course as for the origin, with one difference: invoiced and cancelled orders are
    // refused as targets in every case, also during a return.
    Q_Destino->Close();
    link_PedidoDestino.clear();
    QString razao;
    if (Cliente(QString(), v, QStringLiteral("'F', 'C'"), razao)) {
      link_PedidoDestino = kLocal;
    } else if (Cliente(QStringLiteral("@MASTER"), v, QStringLiteral("'F', 'C'"), razao)) {
      link_PedidoDestino = kRemoto;
    } else {
      lblPedidoDestino->SetCaption(QString());
      if (nedtPedDestino->CanFocus()) nedtPedDestino->SetFocus();
      Erro(QStringLiteral("Pedido Inexistente, Cancelado ou já Faturado!"));
    }
    lblPedidoDestino->SetCaption(razao);
  }
  pedidoDestinoAntigo = v;
  if (Pedido(nedtPedDestino) == Pedido(nedtPedOrigem)) Erro(QStringLiteral("Pedido de Origem e Destino iguais, verifique!"));
}

// ---- Products ----

void TF_ExportacaoProdutosExpedidos::Edt_ItemOrigemExit(ui::TObject*) { ItemExit(true); }
void TF_ExportacaoProdutosExpedidos::Edt_ItemDestinoExit(ui::TObject*) { ItemExit(false); }

// Looks up the typed product in one side's order, sets the label and the item key that the
// transfer uses, and loads that side's grid. One body serves both sides; the flag selects the
// controls, the query and the item member.
void TF_ExportacaoProdutosExpedidos::ItemExit(bool origem) {
  ui::TEdit* pedidoEdit = origem ? nedtPedOrigem : nedtPedDestino;
  ui::TEdit* itemEdit = origem ? Edt_ItemOrigem : Edt_ItemDestino;
  ui::TLabel* rotulo = origem ? lb_ItemOrigem : Lb_ItemDestino;
  db::TQuery* grade = origem ? Q_Origem : Q_Destino;
  // A reference, so that the assignments below change the form's own member for the chosen side.
  double& item = origem ? nSeqItemPedidoOrigem : nSeqItemPedidoDestino;
  const double pedido = Pedido(pedidoEdit);
  // Without an order there is nothing to look in, so the field can be left empty-handed without a
  // message.
  if (pedido == 0) return;
  const double codigo = Numero(itemEdit->Text());

  // Finds the first item of the order with this product, or the first item at all when the code is
  // 0, and returns false if there is none.
  auto procura = [&](const QString& link, bool externo, QString& descricao, double& seq) {
    db::TQuery q;
    // Used for the destination's local search. It starts from the order and joins the items
    // loosely, so that an order that has no items yet still gives a row for code 0 and its empty
    // grid can open. With a product code the item must exist.
    if (externo)
      q.SQL.SetText(QStringLiteral("SELECT /*PRG #6174*/ P.DESCRICAO, I.SEQUENCIAL_ITEM_PEDIDO FROM KOLVA_VEN.PEDIDO PE\n"
                                   "  LEFT OUTER JOIN KOLVA_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_PEDIDO = PE.SEQUENCIAL_PEDIDO\n"
                                   "  LEFT OUTER JOIN KOLVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
                                   " WHERE PE.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
                                   "   AND (P.CODIGO_PRODUTO = :CODIGO_PRODUTO OR :CODIGO_PRODUTO = 0)\n"
                                   " ORDER BY I.SEQUENCIAL_ITEM_PEDIDO"));
    else
      q.SQL.SetText(QStringLiteral("SELECT /*PRG #6174*/ P.DESCRICAO, I.SEQUENCIAL_ITEM_PEDIDO FROM KOLVA_VEN.ITEM_PEDIDO%1 I\n"
                                   " INNER JOIN KOLVA_VEN.PRODUTO%1 P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
                                   " WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO\n"
                                   "   AND (P.CODIGO_PRODUTO = :CODIGO_PRODUTO OR :CODIGO_PRODUTO = 0)\n"
                                   " ORDER BY I.SEQUENCIAL_ITEM_PEDIDO")
                        .arg(link));
    q.ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO")).SetAsFloat(pedido);
    q.ParamByName(QStringLiteral("CODIGO_PRODUTO")).SetAsFloat(codigo);
    if (link.isEmpty()) q.Open();
    else AbreNoMaster(q, pedido);
    if (q.IsEmpty()) return false;
    descricao = q.Fields(0).AsString();
    seq = q.Fields(1).AsFloat();
    return true;
  };

  QString descricao;
  double seq = 0;
  QString link = kLocal;
  // Local first, then the master, as with the orders. The result of this search, kept in link,
  // decides which box query and which check queries are used below.
  if (!procura(QString(), !origem, descricao, seq)) {
    if (!procura(QStringLiteral("@MASTER"), false, descricao, seq)) {
      rotulo->SetCaption(QString());
      Erro(QStringLiteral("Item Pedido inexistente!"));
    }
    link = kRemoto;
  }
  if (codigo > 0) {
    rotulo->SetCaption(descricao);
    item = seq;
  } else {
    // Only the side named origin is tested, and only when all products are asked for. With a
    // single product code the move goes item by item already.
    if (origem) {
      // With "all", the boxes of a composite or similar product would not find their item: such an
      // order is moved product by product. Every item is tested.
      auto recusa = [&](const QString& texto) {
        rotulo->SetCaption(QString());
        if (itemEdit->CanFocus()) itemEdit->SetFocus();
        Erro(texto);
      };
      db::TQuery* composto = link == kLocal ? Q_Verifica_Composto : Q_Verifica_Composto_DBLink;
      composto->Close();
      composto->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO")).SetAsFloat(pedido);
      composto->Open();
      // The loop reads to the end and notes the result, so the query can be closed before the
      // refusal leaves by an exception.
      bool temComposto = false;
      for (composto->First(); !composto->Eof(); composto->Next())
        if (composto->FieldByName(QStringLiteral("ROMANEIO_COMPOSICAO")).AsInteger() == 1 ||
            composto->FieldByName(QStringLiteral("COMPOSICAO_VIRTUAL")).AsInteger() == 1)
          temComposto = true;
      composto->Close();
      if (temComposto) recusa(QStringLiteral("O Pedido Origem possui itens com produto composto! É necessário transferir item a item!"));
      db::TQuery* similar = link == kLocal ? Q_Verifica_Similar : Q_Verifica_Similar_DBLink;
      similar->Close();
      similar->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO")).SetAsFloat(pedido);
      similar->Open();
      // The answer is taken before closing for the same reason: recusa does not return.
      const bool temSimilar = !similar->IsEmpty();
      similar->Close();
      if (temSimilar) recusa(QStringLiteral("O Pedido Origem possui itens com produto similar! É necessário transferir item a item!"));
    }
    rotulo->SetCaption(QStringLiteral("<Todos>"));
    // Item 0 is what the target item query reads as "any item of the order", so each box then
    // finds its item by its product.
    item = 0;
  }
  grade->Close();
  // The text is replaced on every load, since the same side may show a local order now and one
  // from the master next. The parameters are set after the text, because they belong to it.
  grade->SQL.SetText((link == kLocal ? Q_Pedido_Normal : Q_Pedido_DBLink)->SQL.Text());
  grade->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO")).SetAsFloat(pedido);
  grade->ParamByName(QStringLiteral("CODIGO_PRODUTO")).SetAsFloat(codigo);
  grade->Open();
  // After the origin is loaded the cursor moves on to the destination order. It is left alone when
  // the form is not visible or the destination field is locked.
  if (origem && Visible() && nedtPedDestino->CanFocus()) nedtPedDestino->SetFocus();
}

// ---- Look-ups ----

void TF_ExportacaoProdutosExpedidos::btnPsqPedOrigemClick(ui::TObject*) {
  if (!F_PesquisaGlobal2) return;
  if (nedtPedOrigem->CanFocus()) nedtPedOrigem->SetFocus();
  rtl::Variant r;
  // The list shows local orders only and leaves out the invoiced ones. An order that exists only
  // at the master has to be typed in.
  F_PesquisaGlobal2->Open(QStringLiteral("SELECT /*PRG #6174*/ P.SEQUENCIAL_PEDIDO \"Pedido\", P.NUMERO_PEDIDO \"Nr. Pedido\", "
                                         "P.DATA_EMISSAO \"Data Emissão\", C.RAZAO_SOCIAL \"Cliente\" FROM KOLVA_VEN.PEDIDO P "
                                         "INNER JOIN KOLVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE "
                                         "WHERE NVL(P.SITUACAO, 'A') <> 'F'"),
                          1, r);
  if (r.isNull()) return;
  // Setting the text does not count as leaving the field, so the exit handler is called directly
  // and the chosen order is checked at once.
  nedtPedOrigem->SetText(r.toString());
  nedtPedOrigemExit(nedtPedOrigem);
}

void TF_ExportacaoProdutosExpedidos::btnPsqPedDestinoClick(ui::TObject*) {
  if (!F_PesquisaGlobal2) return;
  if (nedtPedDestino->CanFocus()) nedtPedDestino->SetFocus();
  rtl::Variant r;
  // Cancelled orders can appear in this list, because it filters on 'F' alone; the check that
  // follows refuses them as a destination.
  F_PesquisaGlobal2->Open(QStringLiteral("SELECT /*PRG #6174*/ P.SEQUENCIAL_PEDIDO \"Pedido\", P.DATA_EMISSAO \"Data Emissão\", "
                                         "C.RAZAO_SOCIAL \"Cliente\" FROM KOLVA_VEN.PEDIDO P "
                                         "INNER JOIN KOLVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE "
                                         "WHERE NVL(P.SITUACAO, 'A') <> 'F'"),
                          1, r);
  if (r.isNull()) return;
  nedtPedDestino->SetText(r.toString());
  nedtPedDestinoExit(nedtPedDestino);
}

namespace {
QString SqlProdutosDoPedido(double pedido) {
  // The order number is written into the text, as the search window receives a plain statement
  // here. It comes from Pedido and is always a number: with an empty field the list is asked for
  // order 0.
  return QStringLiteral("SELECT /*PRG #6174*/ P.CODIGO_PRODUTO \"Produto\", P.DESCRICAO \"Descrição\" FROM KOLVA_VEN.ITEM_PEDIDO I "
                        "INNER JOIN KOLVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO "
                        "WHERE I.SEQUENCIAL_PEDIDO = %1")
      .arg(rtl::FloatToStr(pedido));
}
}  // namespace

void TF_ExportacaoProdutosExpedidos::b_item_origemClick(ui::TObject*) {
  if (!F_PesquisaGlobal2) return;
  rtl::Variant r;
  F_PesquisaGlobal2->Open(SqlProdutosDoPedido(Pedido(nedtPedOrigem)), 1, r);
  if (r.isNull()) return;
  Edt_ItemOrigem->SetText(r.toString());
  // Runs the same lookup as typing the product code, so the grid is loaded right after the choice.
  Edt_ItemOrigemExit(Edt_ItemOrigem);
}

void TF_ExportacaoProdutosExpedidos::b_item_destinoClick(ui::TObject*) {
  if (!F_PesquisaGlobal2) return;
  rtl::Variant r;
  F_PesquisaGlobal2->Open(SqlProdutosDoPedido(Pedido(nedtPedDestino)), 1, r);
  if (r.isNull()) return;
  Edt_ItemDestino->SetText(r.toString());
  Edt_ItemDestinoExit(Edt_ItemDestino);
}

// ---- Arrows ----

void TF_ExportacaoProdutosExpedidos::btnOrigemDestinoClick(ui::TObject*) { Transfere(1, false); }
// Direction 1 sends boxes from the origin to the destination and 2 brings them back. The flag says
// whether all rows go or only the selected ones.
void TF_ExportacaoProdutosExpedidos::btnOrigemDestinoTodosClick(ui::TObject*) { Transfere(1, true); }
void TF_ExportacaoProdutosExpedidos::btnDestinoOrigemClick(ui::TObject*) { Transfere(2, false); }
void TF_ExportacaoProdutosExpedidos::btnDestinoOrigemTodosClick(ui::TObject*) { Transfere(2, true); }

// Asks for confirmation, then packs each side's grid, query, link, item and order into a Lado. The
// work itself knows no fixed direction: it moves from its first argument to its second.
void TF_ExportacaoProdutosExpedidos::Transfere(int direcao, bool todos) {
  const QString pergunta = todos ? QStringLiteral("Deseja transferir todas caixas e atualizar as quantidades dos itens de pedido origem/destino ?")
                                 : QStringLiteral("Deseja transferir as caixas selecionadas e atualizar as quantidades dos itens de pedido origem/destino ?");
  if (ui::MessageDlgCaption(QStringLiteral(".:: Confirmação ::."), pergunta, ui::mtConfirmation, ui::mbYesNo) != ui::mrYes) return;
  // Holds 0 for selected boxes, or the direction when all boxes were asked for.
  nTodos = todos ? direcao : 0;
  const Lado origem{cxGridOrigem, Q_Origem, link_PedidoOrigem, nSeqItemPedidoOrigem, Pedido(nedtPedOrigem)};
  const Lado destino{cxGridDestino, Q_Destino, link_PedidoDestino, nSeqItemPedidoDestino, Pedido(nedtPedDestino)};
  if (direcao == 1) TransfereCaixas(origem, destino, todos);
  else TransfereCaixas(destino, origem, todos);
}

// Decides whether a moved box needs a new label record. True means the caller must write one;
// false means the last record joined these same two orders and has been deleted.
bool TF_ExportacaoProdutosExpedidos::DesfazControleEtiqueta(const rtl::Variant& numeroCaixa, double origem, double destino) {
  db::TQuery q;
  // Newest record first, and only that one is looked at: older transfers of the box do not matter.
  q.SQL.SetText(QStringLiteral("SELECT /*PRG #6174*/ ID_CONTROLE_ETIQUETA, SEQUENCIAL_PEDIDO_ORIGEM, SEQUENCIAL_PEDIDO_DESTINO\n"
                               "  FROM KOLVA_VEN.CONTROLE_ETIQUETA WHERE NUMERO_CAIXA = :NUMERO_CAIXA\n"
                               " ORDER BY ID_CONTROLE_ETIQUETA DESC"));
  q.ParamByName(QStringLiteral("NUMERO_CAIXA")).SetValue(numeroCaixa);
  q.Open();
  if (q.IsEmpty()) return true;
  const double o = q.Fields(1).AsFloat(), d = q.Fields(2).AsFloat();
  // Suppose the last record says 100 to 200. Moving the box from 200 back to 100 matches the pair
  // the other way round, so the record goes and nothing is written. Moving it from 200 on to 300
  // matches neither way, and a new record is needed.
  if (!((o == origem && d == destino) || (o == destino && d == origem))) return true;
  db::TQuery del;
  del.SQL.SetText(QStringLiteral("DELETE /*PRG #6174*/ FROM KOLVA_VEN.CONTROLE_ETIQUETA WHERE ID_CONTROLE_ETIQUETA = :ID"));
  del.ParamByName(QStringLiteral("ID")).SetValue(q.Fields(0).Value());
  del.ExecSQL();
  return false;
}

// Moves boxes one at a time inside a transaction. It first refuses what cannot work, then finds
// the target item and moves each box, then updates the items touched, then writes the label
// records. All checks above the try run before the grid's controls are disabled and before the
// transaction starts, so a refusal there has nothing to undo.
void TF_ExportacaoProdutosExpedidos::TransfereCaixas(const Lado& origem, const Lado& destino, bool todos) {
  // Key list 1 collects the items that lose boxes and list 2 the items that gain them. Both are
  // emptied first, or items of an earlier transfer would be updated again.
  LimpaClausulaIn(1);
  LimpaClausulaIn(2);
  if (!origem.q->Active() || origem.q->IsEmpty()) Erro(QStringLiteral("Nenhum Registro encontrado para transferir !"));
  if (Numero(Edt_ItemOrigem->Text()) != 0 && Numero(Edt_ItemDestino->Text()) == 0) Erro(QStringLiteral("Selecione o item de destino!"));
  // Selecting all rows first lets "all" and "selected" share the rest of the method, including the
  // test for an empty selection.
  if (todos) origem.grid->SelectAll();
  if (origem.grid->SelectedCount() == 0)
    Erro(QStringLiteral("Selecione a(s) etiqueta(s) mantendo a tecla CTRL pressionada e clicando na linha desejada !"));
  if (origem.pedido == 0) Erro(QStringLiteral("É necessário selecionar o pedido onde se encontram as etiquetas !"));
  if (destino.pedido == 0) Erro(QStringLiteral("É necessário selecionar o pedido para onde serão movidas as etiquetas !"));
  // An invoiced order may not lose boxes in ordinary use. A return is exempt, as its source order
  // normally is invoiced.
  if (!executandoDevolucao) {
    const rtl::Variant situacao = BuscaValor(QStringLiteral("KOLVA_VEN.PEDIDO"), QStringLiteral("SITUACAO"),
                                             QStringLiteral("SEQUENCIAL_PEDIDO"), QString(), rtl::Variant(origem.pedido));
    if (situacao.toString() == QStringLiteral("F")) Erro(QStringLiteral("Não é permitido exportar caixas de Pedidos já Faturados!"));
  }

  const QString sufixoOrigem = origem.link == kRemoto ? QStringLiteral("@MASTER") : QString();
  const QString sufixoDestino = destino.link == kRemoto ? QStringLiteral("@MASTER") : QString();
  // The bookmarks are taken before the loop, since the loop itself moves the query's current row.
  const std::vector<db::TBookmark> selecionadas = origem.grid->SelectedRows();
  db::TDatabase& base = origem.q->Database();
  // Keeps the grid from following each jump to a bookmark. Both ways out of the try below turn the
  // controls on again.
  origem.q->DisableControls();
  QString faltando;
  try {
    // An open transaction is used as it is. The commit or rollback at the end closes whichever one
    // is open, including one started by a caller.
    if (!base.InTransaction()) base.StartTransaction();
    db::TQuery movimento;
    // The block depends only on the two databases, so its text is set once and each box just binds
    // new values.
    movimento.SQL.SetText(BlocoMovimento(origem.link, destino.link));
    Q_Item_Pedido_Destino->Close();
    Q_Item_Pedido_Destino->SQL.SetText((destino.link == kLocal ? Q_Item_Pedido_DestinoLocal : Q_Item_Pedido_DestinoRemoto)->SQL.Text());
    // Whether the source order's category keeps reception checks per box.
    db::TQuery categoria;
    categoria.SQL.SetText(QStringLiteral("SELECT /*PRG #6174*/ NVL(C.GERA_CONSISTENCIA_ENTRADA, 0) FROM KOLVA_VEN.PEDIDO%1 P\n"
                                         " INNER JOIN KOLVA_VEN.CATEGORIA_PEDIDO%1 C ON C.SEQUENCIAL_CATEGORIA_PEDIDO = P.SEQUENCIAL_CATEGORIA_PEDIDO\n"
                                         " WHERE P.SEQUENCIAL_PEDIDO = :P")
                              .arg(sufixoOrigem));
    categoria.ParamByName(QStringLiteral("P")).SetAsFloat(origem.pedido);
    categoria.Open();
    // An order without a category, or one whose flag is null, counts as having no reception
    // checks.
    const bool consistencia = !categoria.IsEmpty() && categoria.Fields(0).AsInteger() == 1;
    db::TQuery apagaConsistencia;
    apagaConsistencia.SQL.SetText(QStringLiteral("DELETE /*PRG #6174*/ FROM KOLVA_VEN.CONSISTENCIA_ITEM_RECEPCAO\n"
                                                 " WHERE NUMERO_CAIXA = :NUMERO_CAIXA AND SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"));

    std::vector<rtl::Variant> movidas;
    QString ultimoFaltando;
    for (db::TBookmark b : selecionadas) {
      // A row that is no longer in the result is passed over and the others still move.
      if (!origem.q->BookmarkValid(b)) continue;
      origem.q->GotoBookmark(b);
      // The two values have different uses. The row key addresses the box in the move block and
      // can change with a copy across the link; the box number survives the move, so the later
      // steps go by it.
      const rtl::Variant caixa = origem.q->FieldValue(QStringLiteral("ID_ITEM_PEDIDO_LOTE"));
      const rtl::Variant numeroCaixa = origem.q->FieldValue(QStringLiteral("NUMERO_CAIXA"));
      Q_Item_Pedido_Destino->Close();
      Q_Item_Pedido_Destino->ParamByName(QStringLiteral("SEQUENCIAL_PRODUTO_EXPEDIDO"))
          .SetValue(origem.q->FieldValue(QStringLiteral("PRODUTO_EXPEDIDO")));
      Q_Item_Pedido_Destino->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO")).SetAsFloat(destino.pedido);
      // The item chosen at the target side, or 0 for any. With 0, two boxes of different products
      // can land on different items in the same run.
      Q_Item_Pedido_Destino->ParamByName(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO")).SetAsFloat(destino.item);
      Q_Item_Pedido_Destino->Open();
      // A box without a matching item stays where it is and does not stop the others. Its product
      // is added to a message shown at the end.
      if (Q_Item_Pedido_Destino->IsEmpty()) {
        const QString produto = origem.q->FieldByName(QStringLiteral("PRODUTO")).AsString();
        // Compared with the previous missing product only: boxes of A, A and B list A and B once
        // each.
        if (produto != ultimoFaltando) {
          if (faltando.isEmpty())
            faltando = QStringLiteral("Os seguintes produtos não estão cadastrados no pedido destino e não puderam ser transferidos.");
          faltando += QLatin1Char('\r') + produto;
          ultimoFaltando = produto;
        }
        continue;
      }
      // The first row is the lowest item key among those that accept the product.
      const rtl::Variant itemDestino = Q_Item_Pedido_Destino->Fields(0).Value();
      movimento.ParamByName(QStringLiteral("id_item_pedido_lote")).SetValue(caixa);
      movimento.ParamByName(QStringLiteral("seq_item_pedido_destino")).SetValue(itemDestino);
      movimento.ExecSQL();
      // The source item is read from the grid's row, which still holds the values from before the
      // move, as the query has not been reopened.
      InsereClausulaIn(1, rtl::Variant(origem.q->FieldByName(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO")).AsFloat()));
      InsereClausulaIn(2, rtl::Variant(itemDestino.toFloat()));
      // Added after the block has run, so the list holds only boxes that changed order. The steps
      // after the loop depend on that.
      movidas.push_back(numeroCaixa);
      // The reception checks go only for a box that did move.
      if (consistencia) {
        apagaConsistencia.ParamByName(QStringLiteral("NUMERO_CAIXA")).SetValue(numeroCaixa);
        apagaConsistencia.ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO")).SetAsFloat(origem.pedido);
        apagaConsistencia.ExecSQL();
      }
    }
    Q_Item_Pedido_Destino->Close();

    // If no box found an item there is nothing to update, and the block is not run.
    if (!movidas.empty()) {
      QString bloco = QStringLiteral("BEGIN /*PRG #6174*/\n");
      // The source items are recalculated only for a local origin outside a return. The part for
      // the target items below is always added.
      if (origem.link == kLocal && !executandoDevolucao)
        bloco += QStringLiteral(
            "  FOR r IN (SELECT I.SEQUENCIAL_ITEM_PEDIDO FROM KOLVA_VEN.ITEM_PEDIDO I WHERE I.SEQUENCIAL_ITEM_PEDIDO IN\n"
            "              (SELECT C.NUMERO FROM KOLVA.CLAUSULA_IN C WHERE C.CHAVE = 1)) LOOP\n"
            "    KOLVA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_ITEM_PEDIDO(r.SEQUENCIAL_ITEM_PEDIDO);\n"
            "  END LOOP;\n");
      // Each target item is marked as shipped and then updated by the package, on the target's own
      // database. The key list has no link suffix: it is read locally even when the items are at
      // the master.
      bloco += QStringLiteral(
                   "  FOR r IN (SELECT I.SEQUENCIAL_ITEM_PEDIDO FROM KOLVA_VEN.ITEM_PEDIDO%1 I WHERE I.SEQUENCIAL_ITEM_PEDIDO IN\n"
                   "              (SELECT C.NUMERO FROM KOLVA.CLAUSULA_IN C WHERE C.CHAVE = 2)) LOOP\n"
                   "    UPDATE KOLVA_VEN.ITEM_PEDIDO%1 SET EXPEDIDO = 1 WHERE SEQUENCIAL_ITEM_PEDIDO = r.SEQUENCIAL_ITEM_PEDIDO;\n"
                   "    KOLVA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_ITEM_PEDIDO%1(r.SEQUENCIAL_ITEM_PEDIDO);\n"
                   "  END LOOP;\n"
                   "END;")
                   .arg(sufixoDestino);
      db::TQuery atualiza;
      atualiza.SQL.SetText(bloco);
      atualiza.ExecSQL();
    }

    // Every box that moved gets its label record (or loses it when it went back).
    const rtl::TDateTime agora = rtl::Now();
    for (const rtl::Variant& numeroCaixa : movidas) {
      // False means that the box went back and its old record is already deleted, so none is
      // written.
      if (!DesfazControleEtiqueta(numeroCaixa, origem.pedido, destino.pedido)) continue;
      Q_Controle->ParamByName(QStringLiteral("ID_CONTROLE_ETIQUETA")).SetAsFloat(ProximaSequencia(QStringLiteral("KOLVA_VEN.SQ_CONTROLE_ETIQUETA")));
      Q_Controle->ParamByName(QStringLiteral("NUMERO_CAIXA")).SetValue(numeroCaixa);
      Q_Controle->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO_ORIGEM")).SetAsFloat(origem.pedido);
      Q_Controle->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO_DESTINO")).SetAsFloat(destino.pedido);
      Q_Controle->ParamByName(QStringLiteral("DATA_TRANSFERENCIA")).SetAsDateTime(agora);
      Q_Controle->ExecSQL();
    }

    origem.q->EnableControls();
    if (base.InTransaction()) base.Commit();
  } catch (...) {
    // The controls may be on already, for instance when the commit itself fails, so the state is
    // tested first. Every box of the run goes back with the rollback, and the exception travels on
    // to the caller.
    if (origem.q->ControlsDisabled()) origem.q->EnableControls();
    if (base.InTransaction()) base.Rollback();
    throw;
  }
  origem.grid->ClearSelection();
  // Both grids are read again with the text and parameters they already have, so the boxes appear
  // on their new side. The reopening also refreshes the arrows through the query events.
  for (db::TQuery* q : {Q_Origem, Q_Destino}) {
    q->Close();
    q->Open();
  }
  // Shown last, when the boxes that could be moved are committed: the message reports what was
  // left behind and cancels nothing.
  if (!faltando.isEmpty()) ui::MessageDlg(faltando, ui::mtInformation, ui::mbOK);
}
