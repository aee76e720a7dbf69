// The split of a slip code into the modality row by the slip field configuration of its bar-code
// type, on the ERP database: the configuration rows are written directly, the row is a modality row
// read back from its table.
#include <gtest/gtest.h>

#include <memory>

#include "payables/u_codigo_barras.h"
#include "platform/rtl/format.h"
#include "tests/common/erp_test_db.h"

namespace {

// positions 1-3 "341", 6-9 "1234", 10-19 "0000012345", 20-24 "17500", 25-34 "0001234567"
const QString kBarCode = QStringLiteral("34199123400000123451750000012345678901234567");

class DivideCodigoTest : public ErpDbTest {
 protected:
  void SetUp() override {
    ErpDbTest::SetUp();
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, DESCRICAO, CODIGO_BANCO, CODIGO_BARRA_PADRAO) "
                        "VALUES (907, 'ITAU PADRAO', 341, 1)"));
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_PAGAR_MODALIDADE (ID_TITULO_PAGAR_MODALIDADE, SEQUENCIAL_TITULO_PAGAR, "
                        "VALOR, MODALIDADE_PAGAMENTO, CODIGO_BANCO_MODALIDADE, NOSSO_NUMERO, VALOR_DOCUMENTO, ID_TIPO_CODBAR) "
                        "VALUES (1, 2000, 200, '31', 237, 'ANTIGO', 9.99, 907)"));
    row = std::make_unique<db::TQuery>();
    row->SQL.Add(QStringLiteral("SELECT * FROM KOLVA_FIN.TITULO_PAGAR_MODALIDADE WHERE ID_TITULO_PAGAR_MODALIDADE = 1"));
    row->CachedUpdates = true;
    row->Open();
    row->Edit();
  }
  void TearDown() override {
    row.reset();
    ErpDbTest::TearDown();
  }
  void config(int seq, int tipo, const char* campo, int posicao, int tamanho, int ordem, int idTipo = 907) {
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.CONFIG_BOLETO (SEQUENCIAL_CONFIG_BOLETO, CODIGO_BANCO, ID_TIPO_CODBAR, ORDEM, "
                        "DESCRICAO, NOME_CAMPO, POSICAO, TAMANHO, TIPO) VALUES (%1, 341, %2, %3, 'Campo %4', '%4', %5, %6, %7)")
             .arg(9000 + seq)
             .arg(idTipo)
             .arg(ordem)
             .arg(QString::fromLatin1(campo))
             .arg(posicao)
             .arg(tamanho)
             .arg(tipo));
  }
  QString field(const char* name) const { return row->FieldByName(QString::fromLatin1(name)).AsString(); }
  // The row's values as they stand, to show that a refusal changed nothing.
  QStringList snapshot() const {
    QStringList v;
    for (int i = 0; i < row->FieldCount(); ++i) v << row->Fields(i).AsString();
    return v;
  }
  QString refusal(const QString& codigo, int layout = lcCodigoBarra) {
    try {
      DivideCodigoBoleto(*row, LeConfigBoleto(907, layout), codigo);
    } catch (const ECodigoBoleto& e) {
      return e.message();
    }
    return {};
  }

  std::unique_ptr<db::TQuery> row;
};

TEST_F(DivideCodigoTest, ConfiguredFieldsGetTheirPieces) {
  config(1, 0, "CODIGO_BANCO", 1, 3, 1);
  config(2, 0, "FATOR_VENCIMENTO", 6, 4, 2);
  config(3, 0, "VALOR_DOCUMENTO", 10, 10, 3);
  // Two rows of one column are joined in ORDEM order, whatever order they were written in.
  config(5, 0, "NOSSO_NUMERO", 25, 10, 5);
  config(4, 0, "NOSSO_NUMERO", 20, 5, 4);
  // Rows of the other layout and of other types are not applied.
  config(6, 1, "CARTEIRA", 1, 3, 1);
  config(7, 0, "CARTEIRA", 1, 3, 1, 908);

  const TConfigBoleto c = LeConfigBoleto(907, lcCodigoBarra);
  ASSERT_EQ(c.campos.size(), 5u);
  EXPECT_EQ(c.posicaoMaxima, 34);
  DivideCodigoBoleto(*row, c, kBarCode);

  EXPECT_EQ(row->FieldByName(QStringLiteral("CODIGO_BANCO")).AsInteger(), 341);
  EXPECT_EQ(field("FATOR_VENCIMENTO"), QStringLiteral("1234"));
  EXPECT_DOUBLE_EQ(row->FieldByName(QStringLiteral("VALOR_DOCUMENTO")).AsFloat(), 123.45);
  // The old value was cleared first: only the two pieces remain.
  EXPECT_EQ(field("NOSSO_NUMERO"), QStringLiteral("175000001234567"));
  EXPECT_TRUE(row->FieldByName(QStringLiteral("CARTEIRA")).IsNull());
  // The row's other columns are untouched.
  EXPECT_EQ(field("MODALIDADE_PAGAMENTO"), QStringLiteral("31"));
  EXPECT_DOUBLE_EQ(row->FieldByName(QStringLiteral("VALOR")).AsFloat(), 200);
}

TEST_F(DivideCodigoTest, AConfigurationLongerThanTheCodeIsRefusedWithNothingChanged) {
  config(1, 0, "NOSSO_NUMERO", 20, 5, 1);
  config(2, 0, "CAMPO_LIVRE", 20, 25, 2);  // reaches position 44
  const QStringList before = snapshot();
  EXPECT_EQ(refusal(kBarCode.left(40)),
            QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra é insuficiente para a parametrização desse banco!\n"
                           "Existem campos parametrizados que vão até a posição 44 e o código de barras informado possui "
                           "apenas 40 posições."));
  EXPECT_EQ(snapshot(), before);
  // The whole code is split.
  EXPECT_EQ(refusal(kBarCode), QString());
  EXPECT_EQ(field("CAMPO_LIVRE"), QStringLiteral("1750000012345678901234567"));
}

TEST_F(DivideCodigoTest, OnlySlipColumnsMayBeConfigured) {
  config(1, 0, "NOSSO_NUMERO", 20, 5, 1);
  for (const char* key : {"ID_TITULO_PAGAR_MODALIDADE", "SEQUENCIAL_TITULO_PAGAR", "MODALIDADE_PAGAMENTO",
                          "CODIGO_BANCO_MODALIDADE", "ID_TIPO_CODBAR", "VALOR"}) {
    exec(QStringLiteral("DELETE FROM KOLVA_FIN.CONFIG_BOLETO WHERE SEQUENCIAL_CONFIG_BOLETO = 9002"));
    config(2, 0, key, 1, 3, 2);
    const QStringList before = snapshot();
    const QString message = refusal(kBarCode);
    EXPECT_TRUE(message.contains(QString::fromLatin1(key))) << key << ": " << message.toStdString();
    EXPECT_EQ(snapshot(), before) << key;
  }
}

TEST_F(DivideCodigoTest, APieceItsColumnCannotTakeLeavesTheRowAsItWas) {
  config(1, 0, "NOSSO_NUMERO", 20, 5, 1);
  config(2, 0, "VALOR_DOCUMENTO", 1, 10, 2);
  const QStringList before = snapshot();
  // Letters where the amount is configured: the first column was already cleared and written.
  EXPECT_THROW(DivideCodigoBoleto(*row, LeConfigBoleto(907, lcCodigoBarra), QStringLiteral("ABCDEFGHIJ") + kBarCode.mid(10)),
               rtl::EConvertError);
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(field("NOSSO_NUMERO"), QStringLiteral("ANTIGO"));
}

TEST_F(DivideCodigoTest, ATypeWithoutConfigurationWritesNothing) {
  config(1, 1, "NOSSO_NUMERO", 20, 5, 1);  // typed-line layout only
  const QStringList before = snapshot();
  EXPECT_TRUE(LeConfigBoleto(907, lcCodigoBarra).campos.empty());
  EXPECT_EQ(refusal(kBarCode), QString());
  EXPECT_TRUE(LeConfigBoleto(99, lcLinhaDigitavel).campos.empty());
  EXPECT_EQ(snapshot(), before);
}

TEST_F(DivideCodigoTest, AColumnTheRowDoesNotHaveIsRefusedBeforeAnythingIsWritten) {
  config(1, 0, "NOSSO_NUMERO", 20, 5, 1);
  // A slip column that this row's query does not read.
  row->Cancel();
  row->Close();
  row->SQL.Clear();
  row->SQL.Add(QStringLiteral("SELECT ID_TITULO_PAGAR_MODALIDADE, NOSSO_NUMERO FROM KOLVA_FIN.TITULO_PAGAR_MODALIDADE "
                                "WHERE ID_TITULO_PAGAR_MODALIDADE = 1"));
  row->Open();
  row->Edit();
  config(2, 0, "CARTEIRA", 1, 3, 2);
  EXPECT_THROW(DivideCodigoBoleto(*row, LeConfigBoleto(907, lcCodigoBarra), kBarCode), rtl::EDatabaseError);
  EXPECT_EQ(field("NOSSO_NUMERO"), QStringLiteral("ANTIGO"));
}

}  // namespace
