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
#include <memory>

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
  // Items by product code with their boxes: 1001 (3 boxes) and 1002 (2 boxes).
  db::TQuery* itens = host.WorkItemPedido();
  ASSERT_EQ(itens->RecordCount(), 2);
  itens->First();
  EXPECT_EQ(itens->FieldByName(QStringLiteral("QUANTIDADE_CAIXAS")).AsInteger(), 3);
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
      {0, TF_DevolucaoMercadoria::kColQuantidade, "dois", {2, 0}, "digite um número"},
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
