// The host's return window.
#include "host/devolucao_janela.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

#include "platform/db/database.h"
#include "platform/db/held.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/typed_number.h"

// The window in use, for code that reaches it through this global. The constructor sets it as its
// last step, so it never points at a half-built window, and the destructor sets it back to null if
// it still points at that window. It is null before the first window and must be tested before
// use.
TF_DevolucaoMercadoria* F_DevolucaoMercadoria = nullptr;

namespace {

// The position in this list is the button id that TipoDevolucao returns, and RecusaDevolucao
// compares it with 2 (Instruções). Reordering or inserting entries changes the meaning of those
// numbers.
const char* kTipos[] = {"Devolução",          "Refaturamento",          "Instruções",
                        "Bonificação",        "Retorno de Bonificação", "Devolução Rejeitada",
                        "Classificação",      "Devolução com Título a Pagar", "Devolução com Abatimento Outra Venda"};

// The open titles receivable linked to an order; ends in a condition so that AND lines can follow.
const char* kInstrucaoTitulo =
    "SELECT T.SEQUENCIAL_TITULO_RECEBER \"Chave\", T.NUMERO_TITULO \"Numero\", C.RAZAO_SOCIAL \"Favorecido\",\n"
    "       T.DATA_VENCIMENTO \"Vencimento\", T.VALOR \"Valor\", T.NUMERO_TITULO_BANCO numero_titulo_banco,\n"
    "       NVL(T.ABATIMENTO, 0) Abatimento, KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER) VALOR_ABERTO\n"
    "  FROM KOLVA_FIN.TITULO_RECEBER T\n"
    " INNER JOIN KOLVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE\n"
    " WHERE T.DATA_BAIXA IS NULL\n"
    "   AND T.SEQUENCIAL_TITULO_RECEBER IN (SELECT R.SEQUENCIAL_TITULO_RECEBER FROM KOLVA_FIN.RELACIONAMENTO_TITULO_RECEBER R\n"
    "                                        WHERE R.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO)\n";

// The same titles as the settlement window reads them, at a base date, of a company and a local
// company (0 = any); the window appends the client and month conditions.
const char* kTitulosRecebimento =
    "SELECT T.SEQUENCIAL_TITULO_RECEBER, T.CODIGO_EMPRESA, T.CODIGO_EMPRESA_LOCAL, E.CODIGO_ESPECIE, T.NUMERO_TITULO,\n"
    "       E.DESCRICAO, T.DATA_VENCIMENTO, T.VALOR,\n"
    "       KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER, :data_base) VALOR_ABERTO,\n"
    "       KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_RECEBER, :data_base) VALOR_ATUALIZADO,\n"
    "       KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_MULTA(T.SEQUENCIAL_TITULO_RECEBER, :data_base) VALOR_MULTA,\n"
    "       KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_MORA(T.SEQUENCIAL_TITULO_RECEBER, :data_base) VALOR_MORA,\n"
    "       KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO(T.SEQUENCIAL_TITULO_RECEBER, :data_base) VALOR_RECEBIDO,\n"
    "       GREATEST(TRUNC(:data_base) - TRUNC(T.DATA_VENCIMENTO), 0) DIAS_ATRASO,\n"
    "       T.DATA_DESCONTO, NVL(T.DESCONTO, 0) DESCONTO, NVL(T.ABATIMENTO, 0) ABATIMENTO, 0 ACRESCIMO1, 0 DESCONTO1\n"
    "  FROM KOLVA_FIN.TITULO_RECEBER T\n"
    "  LEFT OUTER JOIN KOLVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
    " WHERE T.DATA_BAIXA IS NULL\n"
    "   AND T.CODIGO_EMPRESA = DECODE(:empresa, 0, T.CODIGO_EMPRESA, :empresa)\n"
    "   AND NVL(T.CODIGO_EMPRESA_LOCAL, T.CODIGO_EMPRESA) = DECODE(:local, 0, NVL(T.CODIGO_EMPRESA_LOCAL, T.CODIGO_EMPRESA), :local)\n";

// A choice of radio buttons, laid out down the given number of columns.
QGroupBox* Grupo(QWidget* pai, const QString& titulo, QButtonGroup*& grupo, const QStringList& itens, const QString& nome,
                 int colunas = 1) {
  auto* caixa = new QGroupBox(titulo, pai);
  auto* layout = new QGridLayout(caixa);
  // Handed back through the reference parameter so that the window can ask for the checked id
  // later. The group belongs to the box and is destroyed with it.
  grupo = new QButtonGroup(caixa);
  grupo->setObjectName(nome);
  // Rows are rounded up so that the last column may be shorter: 9 entries in 3 columns give (9 +
  // 2) / 3 = 3 rows, and 2 entries in 1 column give 2 rows.
  const int linhas = (static_cast<int>(itens.size()) + colunas - 1) / colunas;
  for (int i = 0; i < itens.size(); ++i) {
    auto* b = new QRadioButton(itens[i], caixa);
    // The id is the entry's index, which is what checkedId returns.
    grupo->addButton(b, i);
    // Fills downwards first: with 3 rows, entry 4 lands in row 1, column 1.
    layout->addWidget(b, i % linhas, i / linhas);
  }
  // One button is checked from the start, so checkedId does not return -1. The list of entries
  // must not be empty, or there is no button 0.
  grupo->button(0)->setChecked(true);
  return caixa;
}

// The returned items' grid. Enter moves on to the next cell the clerk types (committing the one being
// edited first), as Enter does in the module's grids; it never reaches the window's buttons.
class GradeItens : public QTableWidget {
 public:
  // Defined after EditorItens because it creates one, while EditorItens needs this class complete
  // to call Avanca.
  GradeItens(int linhas, int colunas, QWidget* pai);
  // From the quantity to the discount, from the discount to the next row's quantity.
  void Avanca() {
    // A read-only cell left of the quantity leads to the quantity of the same row. The discount
    // and the columns after it lead to the next row's quantity, and on the last row the cursor
    // stays where it is. Without a current row nothing happens.
    const int linha = currentRow(), coluna = currentColumn();
    if (linha < 0) return;
    if (coluna < TF_DevolucaoMercadoria::kColQuantidade) setCurrentCell(linha, TF_DevolucaoMercadoria::kColQuantidade);
    else if (coluna == TF_DevolucaoMercadoria::kColQuantidade) setCurrentCell(linha, TF_DevolucaoMercadoria::kColDesconto);
    else if (linha + 1 < rowCount()) setCurrentCell(linha + 1, TF_DevolucaoMercadoria::kColQuantidade);
  }

 protected:
  // Handles Enter while the grid itself has the focus; with a cell editor open, the key goes to
  // EditorItens instead. Accepting the event keeps it from travelling up to the dialog.
  void keyPressEvent(QKeyEvent* e) override {
    if (Enter(e)) {
      e->accept();
      Avanca();
      return;
    }
    QTableWidget::keyPressEvent(e);
  }

 public:
  static bool Enter(const QKeyEvent* e) {
    // The Enter key of the numeric pad arrives with KeypadModifier set, so that one modifier is
    // ignored. Combinations such as Ctrl+Enter or Shift+Enter are not taken and get Qt's usual
    // handling.
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(e->modifiers() & ~Qt::KeypadModifier);
  }
};

// Enter in a cell's editor commits the cell at once (not later, when more keys may have come) and
// moves on.
class EditorItens : public QStyledItemDelegate {
 public:
  // The grid is the delegate's parent, so the delegate is destroyed with it and grade_ stays valid
  // for as long as the delegate is in use.
  explicit EditorItens(GradeItens* grade) : QStyledItemDelegate(grade), grade_(grade) {}

 protected:
  // Qt installs the delegate as event filter on each editor it opens, so keys typed in a cell pass
  // through here before the editor sees them.
  bool eventFilter(QObject* objeto, QEvent* e) override {
    auto* editor = qobject_cast<QWidget*>(objeto);
    if (editor && e->type() == QEvent::KeyPress && GradeItens::Enter(static_cast<QKeyEvent*>(e))) {
      // The order counts: commitData puts the text in the cell, which makes ItemAlterado check and
      // store it, then the editor closes, and only then does the cursor move. NoHint stops the
      // view from choosing a next cell of its own, and returning true keeps the base delegate from
      // handling the same key again.
      emit commitData(editor);
      emit closeEditor(editor, QAbstractItemDelegate::NoHint);
      grade_->Avanca();
      return true;
    }
    return QStyledItemDelegate::eventFilter(objeto, e);
  }

 private:
  GradeItens* grade_;
};

GradeItens::GradeItens(int linhas, int colunas, QWidget* pai) : QTableWidget(linhas, colunas, pai) {
  setItemDelegate(new EditorItens(this));
}

}  // namespace

// Sets the SQL texts, builds the widgets, reads the companies and connects the signals last, so
// that filling the window does not trigger its own handlers. Just Q_Empresa is opened here; the
// order's queries wait for CarregaPedido. An error while reading the companies leaves the
// constructor as an exception.
TF_DevolucaoMercadoria::TF_DevolucaoMercadoria(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("F_DevolucaoMercadoria"));
  setWindowTitle(QStringLiteral("Devolução de Produtos"));
  resize(860, 560);

  Q_Empresa.SQL.SetText(QStringLiteral("SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM KOLVA_FIS.EMPRESA ORDER BY CODIGO_EMPRESA"));
  // The items that can still come back: what was sold and shipped less what earlier returns took
  // back (in kilos for items sold by weight). QUANTIDADE and DESCONTO are what this return takes
  // back and grants, typed by the clerk: all that is left and no discount to begin with.
  // QUANTIDADE_CAIXAS is the boxes that come back, which a re-invoicing bills for an item sold by the
  // unit (one box a unit): the units returned, following what the clerk types; for an item sold by
  // weight (billed by its kilos) the item's packed boxes.
  Q_WorkItemPedido.SQL.SetText(QStringLiteral(
      "SELECT X.*, X.QUANTIDADE_DEVOLVIVEL QUANTIDADE, CAST(0 AS NUMBER(15,4)) DESCONTO,\n"
      "       CAST(DECODE(X.TIPO_UNIDADE_MEDIDA, 'U', X.QUANTIDADE_DEVOLVIVEL, X.CAIXAS_ITEM) AS NUMBER(15,4)) QUANTIDADE_CAIXAS FROM (\n"
      "SELECT I.SEQUENCIAL_ITEM_PEDIDO, I.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO, I.QUANTIDADE QUANTIDADE_VENDIDA,\n"
      "       NVL(I.QUANTIDADE_DEVOLVIDA, 0) QUANTIDADE_JA_DEVOLVIDA, NVL(I.DESCONTO, 0) DESCONTO_PEDIDO,\n"
      "       GREATEST(LEAST(NVL(I.QUANTIDADE, 0), DECODE(I.TIPO_UNIDADE_MEDIDA, 'P', NVL(I.QUANTIDADE_PESO, 0), NVL(I.QUANTIDADE_EXPEDIDO, 0)))\n"
      "                - NVL(I.QUANTIDADE_DEVOLVIDA, 0), 0) QUANTIDADE_DEVOLVIVEL,\n"
      "       I.TIPO_UNIDADE_MEDIDA, NVL(P.PESO_LIQUIDO, 0) PESO_LIQUIDO,\n"
      "       (SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO_LOTE L WHERE L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO) CAIXAS_ITEM,\n"
      "       I.VALOR_UNITARIO, I.VALOR_UNITARIO_TABELA, I.UNIDADE_MEDIDA_FATURAMENTO, I.QUANTIDADE_FATURAMENTO,\n"
      "       I.VALOR_UNITARIO_FATURAMENTO\n"
      "  FROM KOLVA_VEN.ITEM_PEDIDO I INNER JOIN KOLVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
      " WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO) X\n"
      " WHERE X.QUANTIDADE_DEVOLVIVEL > 0\n"
      " ORDER BY X.CODIGO_PRODUTO"));
  // The returned items are the window's own list: taking one out never touches the order.
  Q_WorkItemPedido.CachedUpdates = true;
  Q_Parametros.SQL.SetText(QStringLiteral(
      "SELECT P.CODIGO_INSTRUCAO_PARCIAL, P.CODIGO_INSTRUCAO_INTEGRAL, P.CODIGO_BONIFICACAO, P.CLASSIFICACAO_SEM_ENVIO,\n"
      "       P.DEVOLUCAO_OUTRA_VENDA_S_ENVIO\n"
      "  FROM KOLVA_FIN.PARAMETROS P WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA"));
  // The client and the load are outer joined, so an order without either can still be loaded. An
  // order with several invoices yields the lowest SEQUENCIAL_NOTA_SAIDA, and one with none yields
  // null.
  Q_Pedido.SQL.SetText(QStringLiteral(
      "SELECT P.SEQUENCIAL_PEDIDO, P.CODIGO_EMPRESA, P.CODIGO_CLIENTE, P.CODIGO_REPRESENTANTE, P.SITUACAO,\n"
      "       P.SEQUENCIAL_TRANSPORTADORA, R.PLACA_VEICULO, R.NUMERO_LACRE, C.RAZAO_SOCIAL, 'N' COMPOSICAO,\n"
      "       (SELECT MIN(N.SEQUENCIAL_NOTA_SAIDA) FROM KOLVA_MAT.NOTA_SAIDA N WHERE N.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) SEQUENCIAL_NOTA_SAIDA,\n"
      "       (SELECT COUNT(*) FROM KOLVA_VEN.ITEM_DISTRIBUICAO_PEDIDO D WHERE D.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) AGRUPADO\n"
      "  FROM KOLVA_VEN.PEDIDO P\n"
      "  LEFT OUTER JOIN KOLVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE\n"
      "  LEFT OUTER JOIN KOLVA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO\n"
      " WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"));
  // The total is the sum of quantity times unit price less the discounts: 10 units at 5.00 with a
  // discount of 2.00 give 48.00. NVL around the sums makes an order without items give 0 instead
  // of null. The constant zeros keep the columns present for whoever reads them by name.
  Q_TotalPedido.SQL.SetText(QStringLiteral(
      "SELECT NVL(SUM(NVL(I.DESCONTO, 0)), 0) TOTAL_DESCONTO, 0 TOTAL_DESCONTO_2, 0 TOTAL_VALOR_ICMS_ST,\n"
      "       NVL(SUM(NVL(I.QUANTIDADE, 0) * NVL(I.VALOR_UNITARIO, 0)), 0) - NVL(SUM(NVL(I.DESCONTO, 0)), 0) TOTAL_GERAL,\n"
      "       0 DESCONTO_SOBREPRECO\n"
      "  FROM KOLVA_VEN.ITEM_PEDIDO I WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"));
  // InstrucaoTitulo() returns this text, which ends after a complete condition and a line break,
  // so further AND lines can be appended directly.
  Q_InstrucaoTitulo.SQL.SetText(QString::fromUtf8(kInstrucaoTitulo));

  // The order on top, then the kind and extent of the return across the window, the returned items
  // below them as wide as the window (every column in sight), and the buttons, the value and the
  // status line at the bottom.
  auto* raiz = new QVBoxLayout(this);
  auto* topo = new QHBoxLayout;
  topo->addWidget(new QLabel(QStringLiteral("Empresa"), this));
  DBLookupComboBox1 = new QComboBox(this);
  DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
  topo->addWidget(DBLookupComboBox1, 1);
  topo->addWidget(new QLabel(QStringLiteral("Pedido"), this));
  edtPedido = new QLineEdit(this);
  edtPedido->setObjectName(QStringLiteral("edtPedido"));
  topo->addWidget(edtPedido);
  btnCarregaPedido = new QPushButton(QStringLiteral("&Carregar"), this);
  btnCarregaPedido->setObjectName(QStringLiteral("btnCarregaPedido"));
  topo->addWidget(btnCarregaPedido);
  raiz->addLayout(topo);
  lblCliente = new QLabel(this);
  raiz->addWidget(lblCliente);

  auto* meio = new QHBoxLayout;
  QStringList tipos;
  // The names contain accents and are stored as UTF-8 bytes, hence the explicit conversion.
  for (const char* t : kTipos) tipos << QString::fromUtf8(t);
  meio->addWidget(Grupo(this, QStringLiteral("Tipo"), AdrockRadioGroup1, tipos, QStringLiteral("AdrockRadioGroup1"), 3), 1);
  auto* direita = new QVBoxLayout;
  direita->addWidget(Grupo(this, QStringLiteral("Devolução"), AdrockRadioGroup2,
                           {QStringLiteral("Parcial"), QStringLiteral("Integral")}, QStringLiteral("AdrockRadioGroup2")));
  CheckBox1 = new QCheckBox(QStringLiteral("Quebra de Peso"), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  direita->addWidget(CheckBox1);
  direita->addStretch();
  meio->addLayout(direita);
  raiz->addLayout(meio);

  gridItens = new GradeItens(0, kColunas, this);
  gridItens->setObjectName(QStringLiteral("gridItens"));
  // The labels follow the column order that MostraLinha writes. A column added or moved here must
  // be changed there and in the kCol constants too.
  gridItens->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Vendida"),
                                        QStringLiteral("Já Devolvida"), QStringLiteral("Qtde Devolver"),
                                        QStringLiteral("Desconto"), QStringLiteral("Caixas"), QStringLiteral("Valor Unitário")});
  // Only the quantity to return and the discount are typed; the other cells are read-only.
  gridItens->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
  gridItens->setSelectionBehavior(QAbstractItemView::SelectRows);
  gridItens->verticalHeader()->hide();
  // Each column as wide as its title and values; the product's name takes the room left.
  QHeaderView* cabecalho = gridItens->horizontalHeader();
  cabecalho->setSectionResizeMode(QHeaderView::ResizeToContents);
  cabecalho->setSectionResizeMode(kColProduto, QHeaderView::Stretch);
  raiz->addWidget(gridItens, 1);

  auto* rodape = new QHBoxLayout;
  btnRemoveItem = new QPushButton(QStringLiteral("&Remover Item"), this);
  btnRemoveItem->setObjectName(QStringLiteral("btnRemoveItem"));
  btnAssistente = new QPushButton(QStringLiteral("&Assistente"), this);
  btnAssistente->setObjectName(QStringLiteral("btnAssistente"));
  // Stays disabled until DefineAssistente supplies the callback that opens the wizard.
  btnAssistente->setEnabled(false);
  auto* fechar = new QPushButton(QStringLiteral("&Fechar"), this);
  situacao = new QLabel(this);
  situacao->setWordWrap(true);
  lblValor = new QLabel(this);
  lblValor->setObjectName(QStringLiteral("lblValor"));
  rodape->addWidget(btnRemoveItem);
  rodape->addWidget(btnAssistente);
  rodape->addWidget(lblValor);
  rodape->addWidget(situacao, 1);
  rodape->addWidget(fechar);
  raiz->addLayout(rodape);
  // No button of the window is pressed by Enter: in the grid Enter moves on, in the order field it
  // loads the order.
  for (QPushButton* b : findChildren<QPushButton*>()) {
    // Qt makes the push buttons of a dialog auto-default, so Enter would press one of them. Both
    // flags are cleared, and the loop has to come after the last button is created or that button
    // would be missed.
    b->setAutoDefault(false);
    b->setDefault(false);
  }

  Q_Empresa.Open();
  // The company code is stored as an int in the entry's data, the type with which CarregaPedido
  // searches and which Empresa returns.
  for (Q_Empresa.First(); !Q_Empresa.Eof(); Q_Empresa.Next())
    DBLookupComboBox1->addItem(Q_Empresa.Fields(1).AsString(), QVariant(static_cast<int>(Q_Empresa.Fields(0).AsInteger())));

  connect(btnCarregaPedido, &QPushButton::clicked, this, [this] { CarregaClick(); });
  connect(edtPedido, &QLineEdit::returnPressed, this, [this] { CarregaClick(); });
  connect(btnRemoveItem, &QPushButton::clicked, this, [this] { RemoveItem(); });
  // Keeps the dataset on the record of the selected row, which is what lets RemoveItem delete the
  // right item. Grid rows count from 0 and records from 1, so row 0 is record 1. The bounds test
  // covers the moments when the grid is being emptied and has no current row.
  connect(gridItens, &QTableWidget::currentCellChanged, this, [this](int linha, int, int, int) {
    if (linha >= 0 && Q_WorkItemPedido.Active() && linha < Q_WorkItemPedido.RecordCount()) Q_WorkItemPedido.SetRecNo(linha + 1);
  });
  connect(btnAssistente, &QPushButton::clicked, this, [this] { AssistenteClick(); });
  // Fires for cells written by the program as well as by the clerk; ItemAlterado tells them apart
  // by mostrando_.
  connect(gridItens, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) { ItemAlterado(item); });
  connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
  F_DevolucaoMercadoria = this;
}

// abre opens the wizard and is expected to return once it is finished; an empty function disables
// the button again. segura is called with inicio true before the run and with inicio false after
// it, when mantem says whether to keep the work. It reports failure by throwing. Left empty,
// SeguraPropria takes its place.
void TF_DevolucaoMercadoria::DefineAssistente(std::function<void(TDevolucaoMercadoriaHost* const*)> abre,
                                              std::function<void(bool inicio, bool mantem)> segura) {
  AbreAssistente = std::move(abre);
  SeguraTransacao = std::move(segura);
  btnAssistente->setEnabled(static_cast<bool>(AbreAssistente));
}

namespace {

// The hold on the window's own "Data_Base", when the wizard writes on it.
void SeguraPropria(bool inicio, bool mantem) {
  db::TDatabase* base = db::TDatabase::Find(QStringLiteral("Data_Base"));
  // The end of the run. With the connection gone there is no hold left to end, so nothing is done
  // and nothing is thrown.
  if (!inicio) {
    if (base && base->Connected()) db::EndHeld(base->engine(), mantem);
    return;
  }
  if (!base || !base->Connected()) throw rtl::EDatabaseError(QStringLiteral("O banco de dados não está aberto."));
  // Refuses to start on a transaction that someone else has opened or holds, because ending the
  // wizard's run would commit or undo that work along with its own.
  if (base->InTransaction() || db::Held(base->engine()))
    throw rtl::EDatabaseError(QStringLiteral("Há uma transação aberta no banco de dados: conclua-a e tente novamente."));
  db::HoldTransaction(base->engine(), QStringLiteral("o assistente de devolução"));
}

}  // namespace

// Runs the wizard from start to finish: checks the order and its items, takes the hold, opens the
// wizard, ends the hold according to concluido, reloads the order and reports the result. Once the
// hold has been taken, every path reaches the call that ends it.
void TF_DevolucaoMercadoria::AssistenteClick() {
  if (!AbreAssistente) return;
  if (sequencial_pedido == 0) {
    situacao->setText(QStringLiteral("Carregue o pedido devolvido antes de abrir o assistente."));
    return;
  }
  // Repeated here although ItemAlterado checks each entry, because the return type and the Quebra
  // de Peso box may have changed since the quantities were typed.
  if (const QString recusa = RecusaDevolucao(); !recusa.isEmpty()) {
    situacao->setText(recusa);
    return;
  }
  // The wizard reports back through these two fields, so what an earlier run left in them must be
  // cleared first.
  concluido = false;
  id_devolucao_pedido = 0;
  // The whole run is one held transaction of the wizard's connection: finishing commits what the
  // wizard's steps wrote (here and across the master link), anything else takes all of it back.
  const std::function<void(bool, bool)> segura = SeguraTransacao ? SeguraTransacao : SeguraPropria;
  try {
    segura(true, false);
  } catch (const std::exception& e) {
    // The hold was not obtained, so the wizard is not opened and there is nothing to end.
    situacao->setText(QStringLiteral("O assistente não pôde começar: %1").arg(QString::fromUtf8(e.what())));
    return;
  }
  // Kept aside because CarregaPedido needs the number after the run and sets sequencial_pedido to
  // 0 itself.
  const double pedido = sequencial_pedido;
  QString falha;
  try {
    // The callback wants the address of a variable holding the interface pointer, not the pointer
    // itself. This variable is local, so the address is good only until AbreAssistente returns.
    TDevolucaoMercadoriaHost* const self = this;
    AbreAssistente(&self);
  } catch (const std::exception& e) {
    // An exception overrules a finish that the wizard had already signalled, so the hold below
    // ends without keeping anything.
    concluido = false;
    falha = QString::fromUtf8(e.what());
  } catch (...) {
    concluido = false;
  }
  try {
    // Keeps the work only if the wizard finished. When this call throws, the return counts as not
    // recorded and the error is shown after the reload.
    segura(false, concluido);
  } catch (const std::exception& e) {
    concluido = false;
    falha = QString::fromUtf8(e.what());
  }
  // A key from a run that was undone belongs to no stored row, so it must not remain readable.
  if (!concluido) id_devolucao_pedido = 0;
  const double id = id_devolucao_pedido;
  const bool ok = concluido;
  // What the order can still return is read again (after a cancel: as it was before).
  CarregaPedido(pedido);
  concluido = ok;
  id_devolucao_pedido = id;
  // Written after the reload because CarregaPedido clears or replaces the status text. A finished
  // run without a key gets a message of its own.
  if (!falha.isEmpty())
    situacao->setText(QStringLiteral("A devolução não foi gravada: %1").arg(falha));
  else if (ok && id > 0)
    situacao->setText(QStringLiteral("Devolução %1 registrada.").arg(rtl::FloatToStr(id)));
  else if (ok)
    situacao->setText(QStringLiteral("Assistente concluído."));
  else
    situacao->setText(QStringLiteral("Assistente cancelado: nada do que ele fez foi gravado."));
}

TF_DevolucaoMercadoria::~TF_DevolucaoMercadoria() {
  // Tested first so that closing an older window does not clear the pointer of a newer one.
  if (F_DevolucaoMercadoria == this) F_DevolucaoMercadoria = nullptr;
}

int TF_DevolucaoMercadoria::TipoDevolucao() const { return AdrockRadioGroup1->checkedId(); }
int TF_DevolucaoMercadoria::Extensao() const { return AdrockRadioGroup2->checkedId(); }
bool TF_DevolucaoMercadoria::QuebraPeso() const { return CheckBox1->isChecked(); }
// An empty Variant stands for no selected company, for example when the list has no entries, and
// differs from a company with code 0.
rtl::Variant TF_DevolucaoMercadoria::Empresa() const {
  const QVariant v = DBLookupComboBox1->currentData();
  return v.isValid() ? rtl::Variant(v.toInt()) : rtl::Variant();
}
QString TF_DevolucaoMercadoria::InstrucaoTitulo() const { return Q_InstrucaoTitulo.SQL.Text(); }
QString TF_DevolucaoMercadoria::TitulosRecebimento() const { return QString::fromUtf8(kTitulosRecebimento); }

// Accepts plain digits only, so signs, separators and letters are refused before any query runs.
void TF_DevolucaoMercadoria::CarregaClick() {
  const QString texto = edtPedido->text().trimmed();
  bool numero = !texto.isEmpty();
  for (QChar c : texto) numero = numero && c >= u'0' && c <= u'9';
  // toLongLong sets numero to false when the digits exceed 64 bits, so an overlong number gets the
  // same message as text. "5001" passes; "0" is stopped by the test below.
  const qint64 pedido = numero ? texto.toLongLong(&numero) : 0;
  if (!numero || pedido <= 0) {
    situacao->setText(QStringLiteral("Pedido \"%1\" inválido: digite o número do pedido devolvido (por exemplo 5001).").arg(texto));
    return;
  }
  // digitado_ is set by an accepted entry or a removed item and cleared by CarregaPedido, so an
  // untouched order is replaced without a question. No is the default answer, so a stray Enter
  // loses nothing.
  if (digitado_ && QMessageBox::question(this, windowTitle(),
                                         QStringLiteral("As quantidades e os descontos digitados (e os itens removidos) serão "
                                                        "perdidos. Deseja carregar o pedido %1 assim mesmo?")
                                             .arg(pedido),
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
    return;
  CarregaPedido(static_cast<double>(pedido));
}

// Loads an order and everything shown for it, both for the clerk and after a run of the wizard.
// Returns false when the order does not exist or a query fails, with the reason in the status
// line. On every path the grid is rebuilt to match the dataset.
bool TF_DevolucaoMercadoria::CarregaPedido(double pedido) {
  // Closed before the parameters change and before anything can fail, so items of the previous
  // order cannot remain beside the new number.
  for (db::TQuery* q : {&Q_WorkItemPedido, &Q_Pedido, &Q_TotalPedido, &Q_Parametros}) q->Close();
  // With 0 here AssistenteClick refuses to open the wizard; the number is set only once the order
  // has been found.
  sequencial_pedido = 0;
  digitado_ = false;
  try {
    Q_Pedido.ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO")).SetAsFloat(pedido);
    Q_Pedido.Open();
    if (Q_Pedido.IsEmpty()) {
      Q_Pedido.Close();
      situacao->setText(QStringLiteral("Pedido %1 não encontrado.").arg(rtl::FloatToStr(pedido)));
      MostraItens();
      return false;
    }
    sequencial_pedido = pedido;
    codigo_cliente = Q_Pedido.FieldByName(QStringLiteral("CODIGO_CLIENTE")).AsFloat();
    // The return starts out with the order's own client.
    cliente_devolucao = codigo_cliente;
    sequencial_nota_saida = Q_Pedido.FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).AsFloat();
    // Reduces the number of distribution rows to a flag: 1 if there are any, otherwise 0.
    pedido_agrupado = Q_Pedido.FieldByName(QStringLiteral("AGRUPADO")).AsInteger() > 0 ? 1 : 0;
    sequencial_transportadora = Q_Pedido.FieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA")).AsFloat();
    placa_veiculo = Q_Pedido.FieldByName(QStringLiteral("PLACA_VEICULO")).AsString();
    numero_lacre = Q_Pedido.FieldByName(QStringLiteral("NUMERO_LACRE")).AsString();
    lblCliente->setText(Q_Pedido.FieldByName(QStringLiteral("RAZAO_SOCIAL")).AsString());
    const int empresa = static_cast<int>(Q_Pedido.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsInteger());
    // findData gives -1 for a company that is not in the list; the selection is then left as it
    // was.
    const int indice = DBLookupComboBox1->findData(empresa);
    if (indice >= 0) DBLookupComboBox1->setCurrentIndex(indice);
    Q_WorkItemPedido.ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO")).SetAsFloat(pedido);
    // Example of what comes back: 10 units sold, 8 shipped and 3 already returned leave LEAST(10,
    // 8) - 3 = 5, which is also the quantity proposed. For type U the boxes are 5 as well. If all
    // 8 had come back the result would be 0 and the item would not be listed, so this dataset can
    // open empty for a valid order.
    Q_WorkItemPedido.Open();
    Q_TotalPedido.ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO")).SetAsFloat(pedido);
    Q_TotalPedido.Open();
    // Uses the company of the order itself, which need not be the one selected in the list.
    Q_Parametros.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsInteger(empresa);
    Q_Parametros.Open();
    situacao->clear();
  } catch (const std::exception& e) {
    situacao->setText(QString::fromUtf8(e.what()));
    MostraItens();
    return false;
  }
  MostraItens();
  return true;
}

// Deletes the current record, which currentCellChanged keeps on the selected row. The deletion
// stays in the dataset's cache. The grid is then rebuilt, because the rows after the removed one
// move up and row numbers must go on matching record numbers.
void TF_DevolucaoMercadoria::RemoveItem() {
  if (!Q_WorkItemPedido.Active() || Q_WorkItemPedido.IsEmpty()) return;
  Q_WorkItemPedido.Delete();
  // A removal counts as an edit, so loading an order again asks before bringing the item back.
  digitado_ = true;
  MostraItens();
}

namespace {

// Nulls count as zero in sums, checks and cells.
double Numero(const db::TField& f) { return f.IsNull() ? 0.0 : f.AsFloat(); }
// Rounds to whole cents. nearbyint follows the current rounding mode, by default half to even, so
// 0.125 becomes 0.12 and not 0.13.
double Centavos(double v) { return std::nearbyint(v * 100.0) / 100.0; }
// Shows up to four decimals and drops trailing zeros, matching the four decimals that ItemAlterado
// accepts for a quantity.
QString Quantidade(double v) { return rtl::FormatFloat(QStringLiteral("#,##0.####"), v); }
QString Dinheiro(double v) { return rtl::FormatFloat(QStringLiteral("#,##0.00"), v); }

}  // namespace

void TF_DevolucaoMercadoria::CalculaValor() {
  // The value of what comes back, as an order's value is reckoned (quantity x net weight x price for
  // units), plus the discount the return grants.
  double valor = 0;
  if (Q_WorkItemPedido.Active()) {
    // The walk moves the current record, which belongs to the selected grid row, so the position
    // is noted and restored afterwards.
    const db::TBookmark atual = Q_WorkItemPedido.GetBookmark();
    for (Q_WorkItemPedido.First(); !Q_WorkItemPedido.Eof(); Q_WorkItemPedido.Next()) {
      const double q = Numero(Q_WorkItemPedido.FieldByName(QStringLiteral("QUANTIDADE")));
      const double u = Numero(Q_WorkItemPedido.FieldByName(QStringLiteral("VALOR_UNITARIO")));
      const bool unidades = Q_WorkItemPedido.FieldByName(QStringLiteral("TIPO_UNIDADE_MEDIDA")).AsString() == QStringLiteral("U");
      // For type U the price applies to the weight: 2 units of 0.5 at 10.00 give 10.00. Otherwise
      // the quantity is the weight: 3.25 at 8.00 gives 26.00. Each item is rounded before it is
      // added, so the total equals the sum of the rounded items.
      valor += Centavos(unidades ? q * Numero(Q_WorkItemPedido.FieldByName(QStringLiteral("PESO_LIQUIDO"))) * u : q * u);
      valor += Centavos(Numero(Q_WorkItemPedido.FieldByName(QStringLiteral("DESCONTO"))));
    }
    if (Q_WorkItemPedido.BookmarkValid(atual)) Q_WorkItemPedido.GotoBookmark(atual);
  }
  // Rounded once more, since adding values that are exact in cents can still leave a tiny binary
  // remainder.
  valor_devolucao = Centavos(valor);
  lblValor->setText(QStringLiteral("Valor da devolução: %1").arg(Dinheiro(valor_devolucao)));
}

// An empty result means that zero is allowed. That is the case when Quebra de Peso is checked and
// the item has a discount: nothing comes back, but an amount is granted. ItemAlterado asks this
// while typing and RecusaDevolucao before the wizard opens.
QString TF_DevolucaoMercadoria::RecusaZero(const QString& produto, double desconto) const {
  if (QuebraPeso() && desconto > 0) return QString();
  return QStringLiteral("A Qtde Devolver do produto %1 é zero: digite a quantidade que voltou, ou tire o item da devolução "
                        "com \"Remover Item\" (zero só vale numa Quebra de Peso com desconto).")
      .arg(produto);
}

// Returns the first reason why the return cannot go ahead, or an empty string if there is none. It
// changes no data and puts the current record back where it was.
QString TF_DevolucaoMercadoria::RecusaDevolucao() {
  // A return of instructions only registers no item.
  if (TipoDevolucao() == 2) return QString();
  if (!Q_WorkItemPedido.Active() || Q_WorkItemPedido.IsEmpty())
    return QStringLiteral("Não há itens a devolver do pedido %1: tudo o que foi expedido já voltou, ou os itens foram "
                          "removidos. Carregue o pedido de novo ou escolha outro pedido.")
        .arg(rtl::FloatToStr(sequencial_pedido));
  QString recusa;
  const db::TBookmark atual = Q_WorkItemPedido.GetBookmark();
  // Stops at the first refusal, so the clerk gets one item to correct at a time.
  for (Q_WorkItemPedido.First(); !Q_WorkItemPedido.Eof() && recusa.isEmpty(); Q_WorkItemPedido.Next()) {
    if (Numero(Q_WorkItemPedido.FieldByName(QStringLiteral("QUANTIDADE"))) > 0) continue;
    recusa = RecusaZero(Q_WorkItemPedido.FieldByName(QStringLiteral("CODIGO_PRODUTO")).AsString(),
                        Numero(Q_WorkItemPedido.FieldByName(QStringLiteral("DESCONTO"))));
  }
  if (Q_WorkItemPedido.BookmarkValid(atual)) Q_WorkItemPedido.GotoBookmark(atual);
  return recusa;
}

// Takes a typed quantity or discount through four stages: read the number, check it, store it in
// the dataset, show the row again. The first check that fails sets recusa, and a non-empty recusa
// means nothing is stored.
void TF_DevolucaoMercadoria::ItemAlterado(QTableWidgetItem* item) {
  // mostrando_ is true while MostraLinha or MostraItens writes cells; without this test each of
  // those writes would be treated as typing and come back here.
  if (mostrando_ || !item || !Q_WorkItemPedido.Active()) return;
  const int coluna = item->column();
  if (coluna != kColQuantidade && coluna != kColDesconto) return;
  const int linha = item->row();
  if (linha < 0 || linha >= Q_WorkItemPedido.RecordCount()) return;
  // Moves the dataset to the edited row, as the current record may be another one. All the fields
  // read and written below depend on this.
  Q_WorkItemPedido.SetRecNo(linha + 1);
  const bool quantidade = coluna == kColQuantidade;
  const QString nome = quantidade ? QStringLiteral("Qtde Devolver") : QStringLiteral("Desconto");
  const QString produto = Q_WorkItemPedido.FieldByName(QStringLiteral("CODIGO_PRODUTO")).AsString();
  const QString texto = item->text().trimmed();
  double valor = 0;
  QString recusa;
  switch (rtl::ReadTypedNumber(texto, valor)) {
    case rtl::TTypedNumber::tnNotANumber:
      recusa = QStringLiteral("%1 do produto %2: \"%3\" não é um número. Digite, por exemplo, 2, 1,5 ou 1.234,50.")
                   .arg(nome, produto, texto);
      break;
    case rtl::TTypedNumber::tnAmbiguous: {
      // Builds the two possible readings for the message: for the text 1.234 the clerk is offered
      // 1234 and 1,234. Nothing is guessed, because the two differ by a factor of a thousand.
      QString milhares = texto, decimal = texto;
      milhares.remove(QLatin1Char('.'));
      decimal.replace(QLatin1Char('.'), QLatin1Char(','));
      recusa = QStringLiteral("%1 do produto %2: \"%3\" pode ser %4 ou %5. Digite %4 (sem ponto) ou %5 (com vírgula decimal).")
                   .arg(nome, produto, texto, milhares, decimal);
      break;
    }
    case rtl::TTypedNumber::tnNumber: break;
  }
  // The decimals a field keeps: a quantity four, the discount (money) its cents.
  const double escala = quantidade ? 1e4 : 1e2;
  // Scaling turns the permitted decimals into a whole number: 1.5 as a quantity gives 15000 and
  // passes, while 1.23456 gives 12345.6 and is refused. The small tolerance, which grows with the
  // value, is needed because decimal fractions are not exact in binary; 0.07 times 100, for
  // instance, is not exactly 7.
  if (!recusa.isEmpty()) {
    // not a number: refused as it is
  } else if (valor < 0) {
    recusa = QStringLiteral("%1 do produto %2 não aceita valor negativo: digite %3.")
                 .arg(nome, produto, quantidade ? QStringLiteral("a quantidade que voltou") : QStringLiteral("zero ou mais"));
  } else if (std::fabs(valor * escala - std::nearbyint(valor * escala)) > 1e-6 * std::max(1.0, valor * escala)) {
    // The suggestion is cut off rather than rounded, so 1.23456 leads to 1.2345 and the proposed
    // number is never above the one typed.
    recusa = QStringLiteral("%1 do produto %2 aceita no máximo %3 casas decimais: digite %4.")
                 .arg(nome, produto, quantidade ? QStringLiteral("quatro") : QStringLiteral("duas"),
                      quantidade ? Quantidade(std::trunc(valor * 1e4) / 1e4) : Dinheiro(std::trunc(valor * 100) / 100));
  } else if (quantidade) {
    // The limit comes from the query and does not change with what the clerk types, so a quantity
    // lowered by mistake can be raised again up to it.
    const double maximo = Numero(Q_WorkItemPedido.FieldByName(QStringLiteral("QUANTIDADE_DEVOLVIVEL")));
    if (valor > maximo)
      recusa = QStringLiteral("O produto %1 tem só %2 a devolver (vendido e expedido menos o já devolvido): digite até %2.")
                   .arg(produto, Quantidade(maximo));
    else if (valor == 0)
      recusa = RecusaZero(produto, Numero(Q_WorkItemPedido.FieldByName(QStringLiteral("DESCONTO"))));
  } else if (valor >= 1e11) {
    // DESCONTO is selected as NUMBER(15,4), which leaves 11 digits before the decimal point, so
    // 100,000,000,000 is the first value that does not fit.
    recusa = QStringLiteral("O desconto do produto %1 é grande demais para o campo Desconto: digite até 99.999.999.999,99.").arg(produto);
  }
  if (recusa.isEmpty()) {
    Q_WorkItemPedido.Edit();
    Q_WorkItemPedido.FieldByName(quantidade ? QStringLiteral("QUANTIDADE") : QStringLiteral("DESCONTO")).SetAsFloat(valor);
    // The boxes that come back with an item sold by the unit are its units.
    if (quantidade && Q_WorkItemPedido.FieldByName(QStringLiteral("TIPO_UNIDADE_MEDIDA")).AsString() == QStringLiteral("U"))
      Q_WorkItemPedido.FieldByName(QStringLiteral("QUANTIDADE_CAIXAS")).SetAsFloat(valor);
    // Posted before the row is shown and the value computed, since both read the stored fields.
    Q_WorkItemPedido.Post();
    digitado_ = true;
    situacao->clear();
  } else {
    // The dataset has not been touched, so the last accepted value is still there.
    situacao->setText(recusa);
  }
  // Redraws the row in both cases. A refused text gives way to the stored value, an accepted one
  // appears in the standard format, and the boxes follow a changed quantity.
  MostraLinha(linha);
  CalculaValor();
}

// Writes the cells of one grid row from the dataset's current record. The caller must have placed
// the dataset on the matching record; this method does not move it.
void TF_DevolucaoMercadoria::MostraLinha(int linha) {
  // MostraItens calls this with the flag already set, so the previous value is restored at the end
  // instead of false. Otherwise the flag would drop after the first row of a full rebuild.
  const bool antes = mostrando_;
  mostrando_ = true;
  auto celula = [&](int coluna, const QString& texto, bool numero, bool editavel) {
    // A cell is created on first use, with its alignment and read-only flag. After that only its
    // text changes, and only if it differs, so the item being edited is kept and not replaced.
    QTableWidgetItem* item = gridItens->item(linha, coluna);
    if (!item) {
      item = new QTableWidgetItem(texto);
      if (numero) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      if (!editavel) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      gridItens->setItem(linha, coluna, item);
    } else if (item->text() != texto) {
      item->setText(texto);
    }
  };
  auto campo = [&](const char* nome) -> const db::TField& { return Q_WorkItemPedido.FieldByName(QString::fromLatin1(nome)); };
  celula(0, campo("CODIGO_PRODUTO").AsString(), false, false);
  celula(kColProduto, campo("DESCRICAO").AsString(), false, false);
  celula(2, Quantidade(Numero(campo("QUANTIDADE_VENDIDA"))), true, false);
  celula(3, Quantidade(Numero(campo("QUANTIDADE_JA_DEVOLVIDA"))), true, false);
  celula(kColQuantidade, Quantidade(Numero(campo("QUANTIDADE"))), true, true);
  celula(kColDesconto, Dinheiro(Numero(campo("DESCONTO"))), true, true);
  celula(kColCaixas, Quantidade(Numero(campo("QUANTIDADE_CAIXAS"))), true, false);
  celula(7, Dinheiro(Numero(campo("VALOR_UNITARIO"))), true, false);
  mostrando_ = antes;
}

// Rebuilds the whole grid after a load, a failed load or a removal. A closed dataset leaves it
// empty with a value of zero.
void TF_DevolucaoMercadoria::MostraItens() {
  mostrando_ = true;
  // Discards the old cells, so MostraLinha creates each one afresh for the record that now belongs
  // to its row.
  gridItens->setRowCount(0);
  if (Q_WorkItemPedido.Active()) {
    const db::TBookmark atual = Q_WorkItemPedido.GetBookmark();
    gridItens->setRowCount(Q_WorkItemPedido.RecordCount());
    int linha = 0;
    // Rows are filled in record order, which establishes the rule that row n shows record n + 1.
    // currentCellChanged and ItemAlterado both rely on it.
    for (Q_WorkItemPedido.First(); !Q_WorkItemPedido.Eof(); Q_WorkItemPedido.Next(), ++linha) MostraLinha(linha);
    // If the bookmark no longer holds, the dataset goes to the first record instead of staying
    // past the end, where the walk left it.
    if (Q_WorkItemPedido.BookmarkValid(atual)) Q_WorkItemPedido.GotoBookmark(atual);
    else Q_WorkItemPedido.First();
  }
  mostrando_ = false;
  // The value depends on the set of items, so it is computed again on every rebuild, including the
  // one that empties the grid.
  CalculaValor();
}
