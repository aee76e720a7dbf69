// The host's return window: the order it loads, the members it lends to the return wizard and the
// titles query that the instruction and settlement windows copy.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <memory>
#include <variant>

#include "host/devolucao_janela.h"
#include "platform/rtl/datetime.h"
#include "tests/common/erp_test_db.h"

namespace {

class JanelaDevolucao : public ErpWindowTest {
 public:
  void SetUp() override {
    ErpWindowTest::SetUp();
    janela = std::make_unique<TF_DevolucaoMercadoria>();
  }
  void TearDown() override {
    janela.reset();
    ErpWindowTest::TearDown();
  }
  using J = TF_DevolucaoMercadoria;
  // The window on screen with order 5001 loaded through its order field.
  void Carrega() {
    janela->show();
    QApplication::setActiveWindow(janela.get());
    QTest::keyClicks(janela->edtPedido, QStringLiteral("5001"));
    QTest::keyClick(janela->edtPedido, Qt::Key_Return);
    ASSERT_EQ(janela->sequencial_pedido, 5001);
  }
  // Keys as a clerk types them, each to the widget that has the focus then, `ms` apart.
  static void Teclas(const QList<std::variant<QString, Qt::Key>>& teclas, int ms = 0) {
    // Press and release each go to the focus of their moment (a key may close the widget it went to).
    auto tecla = [ms](auto k) {
      if (ms > 0) QTest::qWait(ms);
      QTest::keyPress(QApplication::focusWidget(), k);
      QTest::keyRelease(QApplication::focusWidget(), k);
    };
    for (const auto& t : teclas) {
      if (const QString* texto = std::get_if<QString>(&t)) {
        for (QChar c : *texto) tecla(c.toLatin1());
      } else {
        tecla(std::get<Qt::Key>(t));
      }
    }
  }
  // A cell typed into and left with Enter.
  void Digita(int linha, int coluna, const QString& texto) {
    janela->gridItens->setFocus();
    janela->gridItens->setCurrentCell(linha, coluna);
    Teclas({texto, Qt::Key_Return});
  }
  double Campo(int linha, const char* campo) {
    db::TQuery& i = janela->Q_WorkItemPedido;
    const db::TBookmark b = i.GetBookmark();
    i.SetRecNo(linha + 1);
    const double v = i.FieldByName(QString::fromLatin1(campo)).AsFloat();
    i.GotoBookmark(b);
    return v;
  }
  QString Celula(int linha, int coluna) { return janela->gridItens->item(linha, coluna)->text(); }
  // Answers the next question box of the window with the button given; its text goes to `texto`.
  void Responde(QMessageBox::StandardButton botao, QString* texto) {
    auto* t = new QTimer(janela.get());
    QObject::connect(t, &QTimer::timeout, t, [t, botao, texto] {
      auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!caixa) return;
      *texto = caixa->text();
      t->stop();
      t->deleteLater();
      caixa->button(botao)->click();
    });
    t->start(5);
  }
  std::unique_ptr<TF_DevolucaoMercadoria> janela;
};

TEST_F(JanelaDevolucao, LoadsTheReturnedOrderAndLendsItsMembers) {
  TF_DevolucaoMercadoria& j = *janela;
  EXPECT_EQ(F_DevolucaoMercadoria, &j);
  TDevolucaoMercadoriaHost& host = j;   // what the wizard sees
  EXPECT_EQ(j.windowTitle(), QStringLiteral("Devolução de Produtos"));
  EXPECT_EQ(j.AdrockRadioGroup1->buttons().size(), 9);
  EXPECT_EQ(j.AdrockRadioGroup1->button(8)->text(), QStringLiteral("Devolução com Abatimento Outra Venda"));
  EXPECT_EQ(host.TipoDevolucao(), 0);
  EXPECT_EQ(host.Extensao(), 0);
  EXPECT_FALSE(host.QuebraPeso());

  j.edtPedido->setText(QStringLiteral("5001"));
  j.btnCarregaPedido->click();
  EXPECT_EQ(host.sequencial_pedido, 5001);
  EXPECT_EQ(host.codigo_cliente, 1);
  EXPECT_EQ(host.Empresa().toInt(), 1);
  // The packing list of the order: carrier, plate and seal.
  EXPECT_EQ(host.sequencial_transportadora, 41);
  EXPECT_EQ(host.placa_veiculo, QStringLiteral("ABC1D23"));
  EXPECT_EQ(host.numero_lacre, QStringLiteral("L-000123"));
  EXPECT_EQ(host.pedido_agrupado, 0);
  // Items by product code with the boxes that come back, one a unit: 1001 (3 sold and shipped, 1
  // returned before: 2 of its 3 boxes) and 1002 (2 boxes).
  db::TQuery* itens = host.WorkItemPedido();
  ASSERT_EQ(itens->RecordCount(), 2);
  itens->First();
  EXPECT_EQ(itens->FieldByName(QStringLiteral("QUANTIDADE_CAIXAS")).AsInteger(), 2);
  EXPECT_EQ(itens->FieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).AsInteger(), 1);
  for (const char* c : {"QUANTIDADE", "DESCONTO", "TIPO_UNIDADE_MEDIDA", "VALOR_UNITARIO", "VALOR_UNITARIO_TABELA",
                        "UNIDADE_MEDIDA_FATURAMENTO", "QUANTIDADE_FATURAMENTO", "VALOR_UNITARIO_FATURAMENTO"})
    EXPECT_NE(itens->FindField(QString::fromLatin1(c)), nullptr) << c;
  EXPECT_EQ(j.gridItens->rowCount(), 2);
  // Totals: 3 x 55.00 + 2 x 40.00 less the discount of 55.00 of the first item.
  EXPECT_DOUBLE_EQ(host.TotaisPedido()->FieldByName(QStringLiteral("TOTAL_DESCONTO")).AsFloat(), 55);
  EXPECT_DOUBLE_EQ(host.TotaisPedido()->FieldByName(QStringLiteral("TOTAL_GERAL")).AsFloat(), 190);
  EXPECT_EQ(host.Pedido()->FieldByName(QStringLiteral("COMPOSICAO")).AsString(), QStringLiteral("N"));
  ASSERT_EQ(host.Parametros()->RecordCount(), 1);
  for (const char* c : {"codigo_instrucao_parcial", "codigo_instrucao_integral", "codigo_bonificacao", "classificacao_sem_envio",
                        "devolucao_outra_venda_s_envio"})
    EXPECT_NE(host.Parametros()->FindField(QString::fromLatin1(c).toUpper()), nullptr) << c;

  // The user's choices as the wizard reads them.
  j.AdrockRadioGroup1->button(7)->click();
  j.AdrockRadioGroup2->button(1)->click();
  j.CheckBox1->click();
  EXPECT_EQ(host.TipoDevolucao(), 7);
  EXPECT_EQ(host.Extensao(), 1);
  EXPECT_TRUE(host.QuebraPeso());

  // Removing the second item takes it out of the return only.
  j.gridItens->setCurrentCell(1, 0);
  j.btnRemoveItem->click();
  ASSERT_EQ(itens->RecordCount(), 1);
  itens->First();
  EXPECT_EQ(itens->FieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).AsInteger(), 1);
  EXPECT_EQ(j.gridItens->rowCount(), 1);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 5001")), 2);
  // The wizard is not built yet: its button is there, disabled.
  EXPECT_FALSE(j.btnAssistente->isEnabled());
}

// Each item offers what it can still return (sold and shipped less what earlier returns took back)
// and no discount; the clerk types the quantity and the discount, within those bounds, and the
// return's value follows the items left: quantity x net weight x price for units, plus the discount.
TEST_F(JanelaDevolucao, TheClerkTypesWhatComesBackAndTheValueFollows) {
  TF_DevolucaoMercadoria& j = *janela;
  exec(QStringLiteral("INSERT INTO KOLVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, "
                      "VALOR_UNITARIO, TIPO_UNIDADE_MEDIDA, QUANTIDADE_EXPEDIDO, QUANTIDADE_PESO, QUANTIDADE_DEVOLVIDA) "
                      "SELECT 50013, 5001, 3, 10, 20, 'P', 1, 10, 10 FROM DUAL"));   // all of it came back before
  ASSERT_TRUE(j.CarregaPedido(5001));
  db::TQuery& itens = j.Q_WorkItemPedido;
  ASSERT_EQ(itens.RecordCount(), 2);   // the item returned whole is not offered
  auto linha = [&](int r) {
    itens.SetRecNo(r + 1);
    return std::make_pair(itens.FieldByName(QStringLiteral("QUANTIDADE")).AsFloat(), itens.FieldByName(QStringLiteral("DESCONTO")).AsFloat());
  };
  // 50011: 3 sold and shipped, 1 returned before; 50012: 2 and none.
  EXPECT_EQ(linha(0), std::make_pair(2.0, 0.0));
  EXPECT_EQ(linha(1), std::make_pair(2.0, 0.0));
  EXPECT_EQ(j.gridItens->item(0, 3)->text(), QStringLiteral("1"));
  EXPECT_DOUBLE_EQ(j.valor_devolucao, 2 * 20 * 55.0 + 2 * 25 * 40.0);
  EXPECT_EQ(j.lblValor->text(), QStringLiteral("Valor da devolução: 4.200,00"));
  const struct {
    int linha, coluna;
    const char* texto;
    std::pair<double, double> fica;
    const char* situacao;
  } casos[] = {
      {0, TF_DevolucaoMercadoria::kColQuantidade, "3", {2, 0}, "O produto 1001 tem só 2 a devolver"},
      {0, TF_DevolucaoMercadoria::kColQuantidade, "-1", {2, 0}, "não aceita valor negativo"},
      {0, TF_DevolucaoMercadoria::kColQuantidade, "dois", {2, 0}, "Qtde Devolver do produto 1001: \"dois\" não é um número"},
      {0, TF_DevolucaoMercadoria::kColQuantidade, "1,5", {1.5, 0}, ""},
      {0, TF_DevolucaoMercadoria::kColDesconto, "12,50", {1.5, 12.5}, ""},
      {0, TF_DevolucaoMercadoria::kColDesconto, "-3", {1.5, 12.5}, "não aceita valor negativo"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    j.gridItens->item(c.linha, c.coluna)->setText(QString::fromUtf8(c.texto));
    EXPECT_EQ(linha(c.linha), c.fica);
    if (*c.situacao) {
      EXPECT_TRUE(j.situacao->text().contains(QString::fromUtf8(c.situacao))) << j.situacao->text().toStdString();
    } else {
      EXPECT_TRUE(j.situacao->text().isEmpty());
    }
  }
  EXPECT_EQ(j.gridItens->item(0, TF_DevolucaoMercadoria::kColDesconto)->text(), QStringLiteral("12,50"));
  EXPECT_DOUBLE_EQ(j.valor_devolucao, 1.5 * 20 * 55 + 12.5 + 2 * 25 * 40.0);
  // Without product 2 the value is the first item's alone; only the typed columns can be edited.
  j.gridItens->setCurrentCell(1, 0);
  j.btnRemoveItem->click();
  EXPECT_DOUBLE_EQ(j.valor_devolucao, 1662.5);
  EXPECT_FALSE(j.gridItens->item(0, 2)->flags() & Qt::ItemIsEditable);
  EXPECT_TRUE(j.gridItens->item(0, TF_DevolucaoMercadoria::kColQuantidade)->flags() & Qt::ItemIsEditable);
  // Nothing of it reaches the order before the wizard registers the return.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 50011 "
                                 "AND QUANTIDADE_DEVOLVIDA = 1 AND DESCONTO = 55")),
            1);
}

TEST_F(JanelaDevolucao, AnOrderThatDoesNotExistLeavesTheWindowEmpty) {
  EXPECT_FALSE(janela->CarregaPedido(4242));
  EXPECT_EQ(janela->sequencial_pedido, 0);
  EXPECT_FALSE(janela->WorkItemPedido()->Active());
  EXPECT_EQ(janela->gridItens->rowCount(), 0);
  // What is no order number is told, and nothing is read.
  for (const char* texto : {"50x1", "0x10", "-5", ""}) {
    janela->edtPedido->setText(QString::fromLatin1(texto));
    janela->btnCarregaPedido->click();
    EXPECT_TRUE(janela->situacao->text().startsWith(QStringLiteral("Pedido \"%1\" inválido").arg(QString::fromLatin1(texto))))
        << janela->situacao->text().toStdString();
    EXPECT_EQ(janela->sequencial_pedido, 0);
  }
}

TEST_F(JanelaDevolucao, TitlesQueryTakesFurtherConditions) {
  // The instruction window's form: the open titles of the order; title 1001 (overdue) is linked to
  // order 5001, the settled ones never appear.
  db::TQuery q;
  q.SQL.SetText(janela->InstrucaoTitulo() + QStringLiteral("AND T.VALOR > 0"));
  q.ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO")).SetAsInteger(5001);
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName(QStringLiteral("Chave")).AsInteger(), 1001);
  for (const char* c : {"Numero", "Favorecido", "Vencimento", "Valor", "NUMERO_TITULO_BANCO", "ABATIMENTO", "VALOR_ABERTO"})
    EXPECT_NE(q.FindField(QString::fromLatin1(c)), nullptr) << c;

  // The settlement window's form with the two lines it appends and the parameters it binds.
  const rtl::Variant cliente = one(QStringLiteral("SELECT CODIGO_CLIENTE FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1001"));
  db::TQuery r;
  r.SQL.SetText(janela->TitulosRecebimento() + QStringLiteral("AND CODIGO_CLIENTE = :codigo \n") +
                QStringLiteral("AND TO_CHAR(Data_Vencimento, 'MM') = DECODE( :MES, 0, TO_CHAR(Data_Vencimento, 'MM'), :MES ) "));
  r.ParamByName(QStringLiteral("codigo")).SetValue(cliente);
  r.ParamByName(QStringLiteral("empresa")).SetAsInteger(0);
  r.ParamByName(QStringLiteral("local")).SetAsInteger(0);
  r.ParamByName(QStringLiteral("mes")).SetAsInteger(0);
  r.ParamByName(QStringLiteral("data_base")).SetAsDateTime(rtl::Now());
  r.Open();
  EXPECT_TRUE(r.Locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), {rtl::Variant(1001)}));
  for (const char* c : {"CODIGO_EMPRESA", "CODIGO_EMPRESA_LOCAL", "CODIGO_ESPECIE", "NUMERO_TITULO", "DESCRICAO", "DATA_VENCIMENTO",
                        "VALOR", "VALOR_ABERTO", "VALOR_ATUALIZADO", "VALOR_MULTA", "VALOR_MORA", "VALOR_RECEBIDO", "DIAS_ATRASO",
                        "DATA_DESCONTO", "DESCONTO", "ABATIMENTO", "ACRESCIMO1", "DESCONTO1"})
    EXPECT_NE(r.FindField(QString::fromLatin1(c)), nullptr) << c;
  EXPECT_GT(r.FieldByName(QStringLiteral("DIAS_ATRASO")).AsInteger(), 0);
}

}  // namespace

namespace {

// Numbers read as the desk's money fields read them: "10.50" and "10,50" are the same discount, a
// lone dot is the decimal point, thousands dots go with a comma; what could be either is refused
// naming the field, and the value stays as it was.
TEST_F(JanelaDevolucao, TypedNumbersAreReadAsTheDeskReadsThem) {
  Carrega();
  EXPECT_EQ(janela->lblValor->text(), QStringLiteral("Valor da devolução: 4.200,00"));
  const struct {
    int coluna;
    const char* texto;
    double fica;       // the row's quantity or discount afterwards
    const char* mostra;
    const char* recusa;
  } casos[] = {
      {J::kColDesconto, "10.50", 10.5, "10,50", ""},
      {J::kColDesconto, "10,50", 10.5, "10,50", ""},
      {J::kColDesconto, "1.234,5", 1234.5, "1.234,50", ""},
      {J::kColDesconto, "1.500", 1234.5, "1.234,50", "Desconto do produto 1001: \"1.500\" pode ser 1500 ou 1,5"},
      {J::kColDesconto, "1,234.5", 1234.5, "1.234,50", "Desconto do produto 1001: \"1,234.5\" não é um número"},
      {J::kColDesconto, "10,505", 1234.5, "1.234,50", "Desconto do produto 1001 aceita no máximo duas casas decimais"},
      {J::kColDesconto, "10.5", 10.5, "10,50", ""},
      {J::kColQuantidade, "1.5", 1.5, "1,5", ""},
      {J::kColQuantidade, "1,25", 1.25, "1,25", ""},
      {J::kColQuantidade, "1.000", 1.25, "1,25", "Qtde Devolver do produto 1001: \"1.000\" pode ser 1000 ou 1,000"},
      {J::kColQuantidade, "2", 2, "2", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    Digita(0, c.coluna, QString::fromUtf8(c.texto));
    EXPECT_DOUBLE_EQ(Campo(0, c.coluna == J::kColDesconto ? "DESCONTO" : "QUANTIDADE"), c.fica);
    EXPECT_EQ(Celula(0, c.coluna), QString::fromUtf8(c.mostra));
    if (*c.recusa) {
      EXPECT_TRUE(janela->situacao->text().startsWith(QString::fromUtf8(c.recusa))) << janela->situacao->text().toStdString();
    } else {
      EXPECT_TRUE(janela->situacao->text().isEmpty()) << janela->situacao->text().toStdString();
    }
  }
  // 2 x 20 kg x 55,00 + 2 x 25 kg x 40,00 + the discount of 10,50.
  EXPECT_EQ(janela->lblValor->text(), QStringLiteral("Valor da devolução: 4.210,50"));
  EXPECT_DOUBLE_EQ(janela->valor_devolucao, 4210.5);
}

// Enter moves on in the grid, from the quantity to the discount and on to the next row, and never
// presses "&Carregar": the typed values stay. Loading again asks first, and only Yes loses them.
TEST_F(JanelaDevolucao, EnterMovesOnAndReloadingAsksFirst) {
  Carrega();
  janela->gridItens->setFocus();
  janela->gridItens->setCurrentCell(0, J::kColQuantidade);
  Teclas({QStringLiteral("1"), Qt::Key_Return, Qt::Key_Return, QStringLiteral("7"), Qt::Key_Return, Qt::Key_Return,
          Qt::Key_Return});
  EXPECT_EQ(janela->sequencial_pedido, 5001);
  EXPECT_DOUBLE_EQ(Campo(0, "QUANTIDADE"), 1);
  EXPECT_DOUBLE_EQ(Campo(0, "DESCONTO"), 0);
  EXPECT_DOUBLE_EQ(Campo(1, "QUANTIDADE"), 2);   // 7 is more than the 2 left: refused, kept
  EXPECT_TRUE(janela->situacao->text().contains(QStringLiteral("O produto 1002 tem só 2 a devolver")));
  EXPECT_EQ(janela->gridItens->currentRow(), 1);
  EXPECT_EQ(janela->gridItens->currentColumn(), J::kColDesconto);
  Digita(1, J::kColQuantidade, QStringLiteral("1"));
  EXPECT_EQ(janela->gridItens->currentColumn(), J::kColDesconto);
  // "&Carregar" asks: No keeps what was typed, Yes loads the order as it is on the database.
  QString pergunta;
  Responde(QMessageBox::No, &pergunta);
  janela->btnCarregaPedido->click();
  EXPECT_TRUE(pergunta.contains(QStringLiteral("serão perdidos"))) << pergunta.toStdString();
  EXPECT_DOUBLE_EQ(Campo(0, "QUANTIDADE"), 1);
  EXPECT_DOUBLE_EQ(Campo(1, "QUANTIDADE"), 1);
  pergunta.clear();
  Responde(QMessageBox::Yes, &pergunta);
  QTest::keyClick(janela->edtPedido, Qt::Key_Return);
  EXPECT_FALSE(pergunta.isEmpty());
  EXPECT_DOUBLE_EQ(Campo(0, "QUANTIDADE"), 2);
  EXPECT_DOUBLE_EQ(Campo(1, "QUANTIDADE"), 2);
  // Nothing typed since: loading does not ask.
  janela->btnCarregaPedido->click();
  EXPECT_EQ(janela->sequencial_pedido, 5001);
}

// Quantity, Tab, discount, typed fast, keeps both in every row: a commit shows its row again without
// rebuilding the grid, so the cell the clerk moved on to keeps its editor and its keys.
TEST_F(JanelaDevolucao, QuantityTabDiscountTypedFastKeepsBoth) {
  Carrega();
  for (int vez = 0; vez < 3; ++vez) {
    SCOPED_TRACE(vez);
    const int linha = vez % 2;
    janela->gridItens->setFocus();
    janela->gridItens->setCurrentCell(linha, J::kColQuantidade);
    const QString desconto = QString::number(12 + vez);
    Teclas({QStringLiteral("1"), Qt::Key_Tab, desconto + QStringLiteral(",5"), Qt::Key_Tab}, 10);
    EXPECT_DOUBLE_EQ(Campo(linha, "QUANTIDADE"), 1);
    EXPECT_DOUBLE_EQ(Campo(linha, "DESCONTO"), 12.5 + vez);
    EXPECT_EQ(Celula(linha, J::kColDesconto), desconto + QStringLiteral(",50"));
    EXPECT_EQ(janela->gridItens->currentColumn(), J::kColCaixas);
  }
  // An item sold by the unit returns one box a unit.
  EXPECT_EQ(Celula(0, J::kColCaixas), QStringLiteral("1"));
  EXPECT_DOUBLE_EQ(Campo(0, "QUANTIDADE_CAIXAS"), 1);
}

// A return that takes nothing back is refused before the wizard opens: one whose items all came
// back already, and one left with a quantity of zero. The grid and the server agree about zero: it
// stands only in a weight break that grants a discount.
TEST_F(JanelaDevolucao, AReturnOfNothingIsRefusedBeforeTheWizard) {
  int aberturas = 0;
  janela->DefineAssistente([&](TDevolucaoMercadoriaHost* const*) { ++aberturas; });
  Carrega();
  const long long devolucoes = count(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO"));
  // Zero is refused by the grid unless a weight break grants a discount.
  Digita(0, J::kColQuantidade, QStringLiteral("0"));
  EXPECT_DOUBLE_EQ(Campo(0, "QUANTIDADE"), 2);
  EXPECT_TRUE(janela->situacao->text().startsWith(QStringLiteral("A Qtde Devolver do produto 1001 é zero"))) << janela->situacao->text().toStdString();
  QTest::mouseClick(janela->CheckBox1, Qt::LeftButton);
  ASSERT_TRUE(janela->QuebraPeso());
  Digita(0, J::kColDesconto, QStringLiteral("5"));
  Digita(0, J::kColQuantidade, QStringLiteral("0"));
  EXPECT_DOUBLE_EQ(Campo(0, "QUANTIDADE"), 0);
  EXPECT_TRUE(janela->RecusaDevolucao().isEmpty()) << janela->RecusaDevolucao().toStdString();
  // The weight break taken back leaves an item that returns nothing: the wizard does not open.
  QTest::mouseClick(janela->CheckBox1, Qt::LeftButton);
  QTest::mouseClick(janela->btnAssistente, Qt::LeftButton);
  EXPECT_EQ(aberturas, 0);
  EXPECT_TRUE(janela->situacao->text().startsWith(QStringLiteral("A Qtde Devolver do produto 1001 é zero"))) << janela->situacao->text().toStdString();
  EXPECT_FALSE(database->InTransaction());

  // Everything of the order came back before: nothing is offered and nothing can be registered.
  exec(QStringLiteral("UPDATE KOLVA_VEN.ITEM_PEDIDO SET QUANTIDADE_DEVOLVIDA = QUANTIDADE WHERE SEQUENCIAL_PEDIDO = 5001"));
  QString pergunta;
  Responde(QMessageBox::Yes, &pergunta);
  janela->btnCarregaPedido->click();
  EXPECT_EQ(janela->gridItens->rowCount(), 0);
  QTest::mouseClick(janela->btnAssistente, Qt::LeftButton);
  EXPECT_EQ(aberturas, 0);
  EXPECT_TRUE(janela->situacao->text().startsWith(QStringLiteral("Não há itens a devolver do pedido 5001"))) << janela->situacao->text().toStdString();
  // A return of instructions only registers no item: it opens.
  janela->AdrockRadioGroup1->button(2)->click();
  QTest::mouseClick(janela->btnAssistente, Qt::LeftButton);
  EXPECT_EQ(aberturas, 1);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO")), devolucoes);
}

}  // namespace
