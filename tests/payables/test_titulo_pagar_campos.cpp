// The title payable editor's field rules: the number's character table, the exits of species,
// supplier, dates, value and discount, the origin change of an invoice title, the payee and the
// contract; on the embedded ERP database, the editor created with its list.
#include <QApplication>
#include <functional>
#include <memory>

#include "tests/common/erp_test_db.h"
#include "core/u_kolva.h"
#include "erpdb/erpdb.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "platform/ui/testkit.h"

namespace {

using db::TDataSetState;

TEST(NumeroTitulo, CharacterTable) {
  const std::vector<std::pair<QString, QString>> casos = {
      {QStringLiteral("NF-Ação$1"), QStringLiteral("NF-Açao.1")},
      {QStringLiteral("ÀÁÂÃÄ-ÈÉÊË-ÌÍÎÏ-ÒÓÔÕÖ-ÙÚÛÜ"), QStringLiteral("AAAAA-EEEE-IIII-OOOOO-UUUU")},
      {QStringLiteral("àáâãä èéêë ìíîï òóôõö ùúûü"), QStringLiteral("aaaaa eeee iiii ooooo uuuu")},
      {QStringLiteral("$@^`~ª´º"), QStringLiteral("........")},
      {QStringLiteral("ÇçÑñ 12/3"), QStringLiteral("ÇçÑñ 12/3")},
  };
  for (const auto& [de, para] : casos) EXPECT_EQ(NumeroTituloLimpo(de), para) << de.toStdString();
}

class Campos : public ErpWindowTest {
 public:
  void SetUp() override {
    ErpWindowTest::SetUp();
    exec(QStringLiteral("UPDATE KOLVA_FIN.ESPECIE_TITULO SET OBRIGATORIO_RATEIO_CUSTO_PAGAR = 0"));
    F_Titulo_Pagar = ui::Create<TF_Titulo_Pagar>(&ui::Application());
  }
  void TearDown() override {
    delete F_Titulo_Pagar;
    ErpWindowTest::TearDown();
  }
  // Title key in editing, as the editor has it.
  void Edita(int titulo) {
    F_Titulo_Pagar->AbreTitulo(titulo);
    F_Titulo_Pagar->Q_TituloPagar->Edit();
  }
  db::TField& F(const char* nome) { return F_Titulo_Pagar->Q_TituloPagar->FieldByName(QString::fromLatin1(nome)); }
  TF_Titulo_Pagar_Detalhe& E() { return *F_Titulo_Pagar_Detalhe; }
  // Runs an exit handler and answers its box (when mensagem is given); whether it went through.
  bool Sai(const std::function<void()>& saida, const QString& mensagem = {}) {
    if (!mensagem.isEmpty()) ui.AnswerBox(ui::mrOk, mensagem);
    const size_t antes = ui.boxes.size();
    const bool ok = ui::SafeCall(saida);
    EXPECT_EQ(ui.boxes.size(), antes + (mensagem.isEmpty() ? 0 : 1));
    return ok;
  }
};

TEST_F(Campos, SpeciesAndSupplierExits) {
  Edita(2000);
  // An empty species clears the description quietly; one the user may not use clears the species.
  F("CODIGO_ESPECIE").Clear();
  EXPECT_TRUE(Sai([&] { E().DBEdit15Exit(nullptr); }));
  EXPECT_EQ(F("DESCRICAO_ESPECIE_TITULO").AsString(), QString());
  F("CODIGO_ESPECIE").SetAsString(QStringLiteral("XYZ"));
  EXPECT_FALSE(Sai([&] { E().DBEdit15Exit(nullptr); }, QStringLiteral("Espécie de título não permitida para o usuário! Por favor, verifique!")));
  EXPECT_TRUE(F("CODIGO_ESPECIE").IsNull());
  F("CODIGO_ESPECIE").SetAsString(QStringLiteral("DUP"));
  EXPECT_TRUE(Sai([&] { E().DBEdit15Exit(nullptr); }));
  EXPECT_EQ(F("DESCRICAO_ESPECIE_TITULO").AsString(), QStringLiteral("DUPLICATA"));
  // A supplier that is not active is not found: its name is cleared without a message.
  exec(QStringLiteral("UPDATE KOLVA_MAT.FORNECEDOR SET SITUACAO = 'I' WHERE CODIGO_FORNECEDOR = 8"));
  F("CODIGO_FORNECEDOR").SetAsInteger(8);
  EXPECT_TRUE(Sai([&] { E().DBEdit2Exit(nullptr); }));
  EXPECT_TRUE(F("RAZAO_SOCIAL_FORNECEDOR").IsNull());
  F("CODIGO_FORNECEDOR").SetAsInteger(7);
  EXPECT_TRUE(Sai([&] { E().DBEdit2Exit(nullptr); }));
  EXPECT_EQ(F("RAZAO_SOCIAL_FORNECEDOR").AsString(), one(QStringLiteral("SELECT RAZAO_SOCIAL FROM KOLVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 7")).toString());
  // A blocked one is refused.
  exec(QStringLiteral("INSERT INTO KOLVA_MAT.HISTORICO_BLOQUEIO_FORNECEDOR (SEQUENCIAL_HISTORICO_BLOQUEIO, CODIGO_FORNECEDOR, DATA, TIPO) "
                      "VALUES (950, 7, SYSDATE, 'B')"));
  EXPECT_FALSE(Sai([&] { E().DBEdit2Exit(nullptr); }, QStringLiteral("Não é possível realizar esta operação com um fornecedor bloqueado")));
  EXPECT_EQ(ui.boxes.back().Caption, QStringLiteral("Fornecedor bloqueado"));
  // A company the user may not see.
  F("CODIGO_EMPRESA").SetAsInteger(99);
  E().DBEdit20->SetText(QStringLiteral("99"));
  try {
    E().DBEdit20Exit(nullptr);
    ADD_FAILURE() << "company 99 accepted";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Empresa não permitida!"));
  }
  F_Titulo_Pagar->Q_TituloPagar->Cancel();
}

TEST_F(Campos, DateValueAndDiscountExits) {
  Edita(2000);
  // The original due date fills an empty due date (when the due date edit can take the focus).
  E().AtivaOuDesativa = true;
  E().Show();
  E().PageControl1->SetActivePage(E().TabSheet1);
  F("DATA_VENCIMENTO").Clear();
  F("DATA_VENCIMENTO_ORIGINAL").SetAsDateTime(rtl::Date() + 40);
  E().DBDateEdit2Exit(nullptr);
  EXPECT_DOUBLE_EQ(F("DATA_VENCIMENTO").AsDateTime(), rtl::Date() + 40);
  // A due date before the discount date clears the discount date; none is refused.
  F("DESCONTO").SetAsFloat(10);
  F("DATA_DESCONTO").SetAsDateTime(rtl::Date() + 41);
  EXPECT_TRUE(Sai([&] { E().DBDateEdit3Exit(nullptr); },
                  QStringLiteral("ATENÇÃO: A Data Limite para o Desconto não pode ser maior que a Data de Vencimento do Título!")));
  EXPECT_TRUE(F("DATA_DESCONTO").IsNull());
  F("DATA_VENCIMENTO").Clear();
  EXPECT_FALSE(Sai([&] { E().DBDateEdit3Exit(nullptr); }, QStringLiteral("Atenção! Informe a data de vencimento! ")));
  F("DATA_VENCIMENTO").SetAsDateTime(rtl::Date() + 40);
  // A fixed discount zeroes the daily one; a zero discount disables the discount date.
  F("DESCONTO_DIARIO").SetAsFloat(2);
  E().DBComboBox1Exit(nullptr);
  EXPECT_DOUBLE_EQ(F("DESCONTO_DIARIO").AsFloat(), 0);
  EXPECT_TRUE(E().DBDateEdit4->Enabled());
  F("DESCONTO").SetAsFloat(0);
  F("DATA_DESCONTO").SetAsDateTime(rtl::Date() + 1);
  E().DBComboBox1Exit(nullptr);
  EXPECT_TRUE(F("DATA_DESCONTO").IsNull());
  EXPECT_FALSE(E().DBDateEdit4->Enabled());
  // An existing title's value exit leaves its totals.
  const double total = F("VALOR_TOTAL").AsFloat();
  F("VALOR").SetAsFloat(1234);
  E().DBEdit7Exit(nullptr);
  EXPECT_DOUBLE_EQ(F("VALOR_TOTAL").AsFloat(), total);
  F_Titulo_Pagar->Q_TituloPagar->Cancel();
  E().Hide();

  // A new title: national currency gives the total at the rate and the title's value as it is; a
  // foreign one the other way round.
  const double dolar = one(QStringLiteral("SELECT KOLVA_FIN.VALOR_INDICE(2, TRUNC(SYSDATE)) FROM DUAL")).toFloat();
  ASSERT_GT(dolar, 1);
  F_Titulo_Pagar->AbreTitulo(0, 0);
  F_Titulo_Pagar->NovoTitulo();
  F("CODIGO_INDICE").SetAsInteger(1);
  F("VALOR").SetAsFloat(500);
  E().DBEdit7Exit(nullptr);
  EXPECT_DOUBLE_EQ(F("VALOR_TOTAL").AsFloat(), 500);
  EXPECT_DOUBLE_EQ(F("VALOR_TITULO").AsFloat(), 500);
  EXPECT_DOUBLE_EQ(F("VALOR_ABERTO").AsFloat(), 500);
  F("CODIGO_INDICE").SetAsInteger(2);
  E().DBEdit7Exit(nullptr);
  EXPECT_DOUBLE_EQ(F("VALOR_TOTAL").AsFloat(), 500);
  EXPECT_DOUBLE_EQ(F("VALOR_TITULO").AsFloat(), 500 * dolar);
  EXPECT_DOUBLE_EQ(F("VALOR_ATUALIZADO").AsFloat(), 500 * dolar);
  EXPECT_DOUBLE_EQ(F("COTACAO_HOJE").AsFloat(), dolar);
  F_Titulo_Pagar->Q_TituloPagar->Cancel();
}

// Moving an invoice title to "Outras Despesas": No restores the origin, Yes detaches the invoices
// at once.
TEST_F(Campos, OriginChangeOfAnInvoiceTitle) {
  const QString pergunta = QStringLiteral("As notas relacionadas ao título serão excluidas!\nConfirma a exclusão?");
  Edita(2014);
  E().oldOrigem = 0;
  ui.AnswerBox(ui::mrNo, pergunta);
  E().RG_Origem->SetItemIndex(3);   // "Outras Despesas"
  EXPECT_EQ(E().RG_Origem->ItemIndex(), 0);
  EXPECT_EQ(F("ORIGEM").AsString(), QStringLiteral("M"));
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_TITULO_PAGAR = 2014")).toInt(), 1);
  ui.AnswerBox(ui::mrYes, pergunta);
  E().RG_Origem->SetItemIndex(3);
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_TITULO_PAGAR = 2014")).toInt(), 0);
  EXPECT_TRUE(one(QStringLiteral("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2014")).isNull());
  EXPECT_FALSE(E().TabSheet6->TabVisible());
  F_Titulo_Pagar->Q_TituloPagar->Cancel();
}

// The payee must hold an account of the title's supplier; the contract must be the supplier's, and
// is checked only for the origin "T".
TEST_F(Campos, PayeeAndContract) {
  Edita(2000);   // supplier 6
  F("CODIGO_FAVORECIDO").SetAsInteger(9);
  EXPECT_FALSE(Sai([&] { E().edtFavorecidoExit(nullptr); }, QStringLiteral("Favorecido inválido, ou não ativo no Sistema!")));
  EXPECT_TRUE(F("RAZAO_FAVORECIDO").IsNull());
  EXPECT_TRUE(F("BANCO_FAV").IsNull());
  // Supplier 6's entity account held by supplier 9's entity.
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.CONTA_CORRENTE_ENTIDADE (ID_CONTA_CORRENTE_ENTIDADE, ID_ENTIDADE, ID_ENTIDADE_FAVORECIDO, CODIGO_BANCO, "
                      "AGENCIA, DIGITO_AGENCIA, CONTA, DIGITO_CONTA, TIPO_PESSOA, ATIVA) "
                      "SELECT 950, F.ID_ENTIDADE, FAV.ID_ENTIDADE, 341, '0456', '1', '12345', '6', 'F', 1 "
                      "FROM KOLVA_MAT.FORNECEDOR F, KOLVA_MAT.FORNECEDOR FAV WHERE F.CODIGO_FORNECEDOR = 6 AND FAV.CODIGO_FORNECEDOR = 9"));
  EXPECT_TRUE(Sai([&] { E().edtFavorecidoExit(nullptr); }));
  EXPECT_EQ(F("RAZAO_FAVORECIDO").AsString(), one(QStringLiteral("SELECT RAZAO_SOCIAL FROM KOLVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 9")).toString());
  EXPECT_EQ(F("BANCO_FAV").AsString(), QStringLiteral("341-") + one(QStringLiteral("SELECT NOME FROM KOLVA_FIN.BANCO WHERE CODIGO_BANCO = 341")).toString());
  EXPECT_EQ(F("CONTA_CORRENTE_FAV").AsString(), QStringLiteral("12345-6"));
  EXPECT_EQ(F("CODIGO_AGENCIA_FAV").AsString(), QStringLiteral("0456-1"));
  EXPECT_EQ(E().lblCNPJ->Caption(), QStringLiteral("CPF"));
  // With modality rows the payee stays.
  E().PageControl1->SetActivePage(E().TabSheet4);
  E().PageControl1Change(E().PageControl1);
  EXPECT_FALSE(E().edtFavorecido->Enabled());

  // Contract 2 is not supplier 6's.
  F("ID_CONTRATO").SetAsInteger(2);
  E().DBEdit18->SetText(QStringLiteral("2"));
  F("ORIGEM").SetAsString(QStringLiteral("M"));
  EXPECT_TRUE(Sai([&] { E().DBEdit18Exit(nullptr); }));
  F("ORIGEM").SetAsString(QStringLiteral("T"));
  EXPECT_FALSE(Sai([&] { E().DBEdit18Exit(nullptr); }, QStringLiteral("Este contrato não pertence a este fornecedor !")));
  F_Titulo_Pagar->Q_TituloPagar->Cancel();
}

}  // namespace
