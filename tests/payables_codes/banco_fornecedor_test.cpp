// The supplier's bank of a modality row on the ERP database: its default, the default bar-code type
// of a bank, the write-back into the supplier register, and the tax payment code.
#include <gtest/gtest.h>

#include <memory>

#include "payables/u_banco_fornecedor.h"
#include "tests/common/erp_test_db.h"

namespace {

// Fixture that seeds two suppliers, their titles and one modality row, then opens that row for
// editing. The tests pass the open row to the functions under test and read the supplier register
// back with separate SQL, so the row's buffer and the stored data are checked apart. SetUp gives
// each possible source of a bank its own code, so a result tells where it came from.
class BancoFornecedorTest : public ErpDbTest {
 protected:
  void SetUp() override {
    ErpDbTest::SetUp();
    // Bank 237, branch 1 and account 2 differ from the values of modality row 9401, so a later
    // read shows whether the register was overwritten.
    exec(QStringLiteral("INSERT INTO KOLVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, ID_ENTIDADE, CODIGO_BANCO, CODIGO_AGENCIA, "
                        "CONTA_CORRENTE_FORNECEDOR) VALUES (9001, 'FORNECEDOR COM BANCO', 9101, 237, '1', '2')"));
    exec(QStringLiteral("INSERT INTO KOLVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, ID_ENTIDADE) "
                        "VALUES (9002, 'FORNECEDOR SEM BANCO', 9102)"));
    // Supplier 9002 has no bank of its own, so only the accounts of entity 9102 can supply one.
    // The inactive account has the lower key: taking the first account without looking at ATIVA
    // would give 104 instead of 756.
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.CONTA_CORRENTE_ENTIDADE (ID_CONTA_CORRENTE_ENTIDADE, ID_ENTIDADE, CODIGO_BANCO, ATIVA) "
                        "VALUES (9201, 9102, 104, 0)"));
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.CONTA_CORRENTE_ENTIDADE (ID_CONTA_CORRENTE_ENTIDADE, ID_ENTIDADE, CODIGO_BANCO, ATIVA) "
                        "VALUES (9202, 9102, 756, 1)"));
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR) VALUES (9301, 9001)"));
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR) VALUES (9302, 9002)"));
    // The zeros in front of '0012' and '000123456' and the letter digit 'X' would be lost or
    // refused if these values went through a number.
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_PAGAR_MODALIDADE (ID_TITULO_PAGAR_MODALIDADE, SEQUENCIAL_TITULO_PAGAR, "
                        "CODIGO_BANCO_FORNECEDOR, CODIGO_AGENCIA_FORNECEDOR, DIGITO_AGENCIA_FORNECEDOR, CONTA_CORRENTE_FORNECEDOR, "
                        "DIGITO_CONTA_FORNECEDOR, ID_PARAMETRO_PAGAMENTO_INSS) "
                        "VALUES (9401, 9301, 1, '0012', '0', '000123456', 'X', 9501)"));
    exec(QStringLiteral("INSERT INTO KOLVA_RH.PARAMETRO_PAGAMENTO_INSS (ID_PARAMETRO_PAGAMENTO_INSS, CODIGO, DESCRICAO) "
                        "VALUES (9501, 2100, 'Empresas em Geral CNPJ')"));
    exec(QStringLiteral("INSERT INTO KOLVA_RH.PARAMETRO_PAGAMENTO_INSS (ID_PARAMETRO_PAGAMENTO_INSS, CODIGO, DESCRICAO) "
                        "VALUES (9502, 2208, 'Empresas em Geral CEI')"));
    // The modality row as the title payable editor reads it: the payment code comes from the register.
    row = std::make_unique<db::TQuery>();
    // The outer join (+) keeps the modality row in the result even when its key matches no payment
    // parameter.
    row->SQL.Add(QStringLiteral("SELECT M.*, P.CODIGO CODIGO_PARAMETRO_PAG_INSS, P.DESCRICAO DESCRICAO_PARAMETRO_PAG_INSS "
                                "FROM KOLVA_FIN.TITULO_PAGAR_MODALIDADE M, KOLVA_RH.PARAMETRO_PAGAMENTO_INSS P "
                                "WHERE M.ID_TITULO_PAGAR_MODALIDADE = 9401 "
                                "AND P.ID_PARAMETRO_PAGAMENTO_INSS(+) = M.ID_PARAMETRO_PAGAMENTO_INSS"));
    // Edits stay in the query's buffer, so the tests can change fields, joined ones included,
    // without writing to the modality table.
    row->CachedUpdates = true;
    row->Open();
    row->Edit();
  }
  void TearDown() override {
    // The query is released before the base fixture is torn down, the reverse of the order in
    // SetUp.
    row.reset();
    ErpDbTest::TearDown();
  }
  // Reads one supplier column from the table as text; a null column compares equal to QString().
  // The column name becomes part of the statement, so pass only fixed names.
  QString fornecedor(const char* coluna, int codigo = 9001) {
    return one(QStringLiteral("SELECT %1 FROM KOLVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = %2")
                   .arg(QString::fromLatin1(coluna))
                   .arg(codigo))
        .toString();
  }
  std::unique_ptr<db::TQuery> row;
};

TEST_F(BancoFornecedorTest, TheSuppliersDefaultBank) {
  // The saved modality row comes first, then the supplier, then an active account of its entity.
  EXPECT_EQ(BancoPadraoFornecedor(9301, 9401).toInt(), 1);
  // Title 9301 does have a saved row with bank 1, but modality 0 does not select it, so the
  // supplier's 237 is the answer.
  EXPECT_EQ(BancoPadraoFornecedor(9301, 0).toInt(), 237);
  EXPECT_EQ(BancoPadraoFornecedor(9302, 0).toInt(), 756);
  exec(QStringLiteral("UPDATE KOLVA_FIN.CONTA_CORRENTE_ENTIDADE SET ATIVA = 0 WHERE ID_CONTA_CORRENTE_ENTIDADE = 9202"));
  // With both accounts of the entity inactive no source is left, and the result is null rather
  // than bank 0.
  EXPECT_TRUE(BancoPadraoFornecedor(9302, 0).isNull());
  EXPECT_TRUE(BancoPadraoFornecedor(9399, 0).isNull());
}

TEST_F(BancoFornecedorTest, TheDefaultBarCodeTypeOfABank) {
  // The type that is not the default is inserted first and has the lower key, so only
  // CODIGO_BARRA_PADRAO can lead to 9602.
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, DESCRICAO, CODIGO_BANCO, CODIGO_BARRA_PADRAO) "
                      "VALUES (9601, 'OUTRO', 9341, 0)"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, DESCRICAO, CODIGO_BANCO, CODIGO_BARRA_PADRAO) "
                      "VALUES (9602, 'PADRAO', 9341, 1)"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, DESCRICAO, CODIGO_BANCO, CODIGO_BARRA_PADRAO) "
                      "VALUES (9603, 'SEM PADRAO', 9342, 0)"));
  EXPECT_EQ(TipoCodBarPadrao(9341), 9602);
  // Bank 9342 has a type, but none marked as default; it gives 0 just like a bank without types or
  // a null bank.
  EXPECT_EQ(TipoCodBarPadrao(9342), 0);
  EXPECT_EQ(TipoCodBarPadrao(9343), 0);
  EXPECT_EQ(TipoCodBarPadrao(rtl::Variant()), 0);
  // The bank is a bound value, never part of the statement: a text that is no bank code is refused as a
  // number by the database instead of widening the condition.
  EXPECT_THROW(TipoCodBarPadrao(QStringLiteral("9341 OR 1 = 1")), rtl::EDatabaseError);
}

TEST_F(BancoFornecedorTest, TheSupplierRegisterKeepsLeadingZeros) {
  // Answers are queued before the call, in the order the boxes appear: the confirmation, then the
  // notice of success.
  ui.AnswerBox(ui::mrYes, QStringLiteral("Confirma a atualização dos dados referente"));
  ui.AnswerBox(ui::mrOk, QStringLiteral("Dados atualizados!"));
  EXPECT_TRUE(AtualizaCadastroFornecedor(*row, 9001));
  EXPECT_EQ(fornecedor("CODIGO_BANCO"), QStringLiteral("1"));
  EXPECT_EQ(fornecedor("CODIGO_AGENCIA"), QStringLiteral("0012"));
  EXPECT_EQ(fornecedor("DIGITO_AGENCIA"), QStringLiteral("0"));
  EXPECT_EQ(fornecedor("CONTA_CORRENTE_FORNECEDOR"), QStringLiteral("000123456"));
  // A letter is accepted as the account's check digit, though the account number itself must be
  // digits only.
  EXPECT_EQ(fornecedor("DIGITO_CONTA_CORRENTE"), QStringLiteral("X"));
  // Another supplier is untouched.
  EXPECT_EQ(fornecedor("CODIGO_AGENCIA", 9002), QString());

  // Declined: nothing is written.
  row->FieldByName(QStringLiteral("CODIGO_AGENCIA_FORNECEDOR")).SetAsString(QStringLiteral("0099"));
  // One answer is enough here: declining ends the call with false before a second box.
  ui.AnswerBox(ui::mrNo, QStringLiteral("Confirma a atualização"));
  EXPECT_FALSE(AtualizaCadastroFornecedor(*row, 9001));
  EXPECT_EQ(fornecedor("CODIGO_AGENCIA"), QStringLiteral("0012"));
}

TEST_F(BancoFornecedorTest, NonDigitsAreRefusedByNameWithNothingWritten) {
  struct Case {
    const char* coluna;
    const char* valor;
    // Field name as the refusal message shows it; it has accents, hence fromUtf8 below where the
    // other texts use fromLatin1.
    const char* nome;
  };
  const Case cases[] = {
      {"CODIGO_AGENCIA_FORNECEDOR", "12-3", "Agência do fornecedor"},
      {"CONTA_CORRENTE_FORNECEDOR", "12345 6", "Conta corrente do fornecedor"},
      {"CONTA_CORRENTE_FORNECEDOR", "1234X", "Conta corrente do fornecedor"},
  };
  for (const Case& c : cases) {
    // Drops the previous case's bad value. Otherwise "12-3" would still be in the branch when the
    // account cases run, and the message could name the wrong field.
    row->Cancel();
    row->Edit();
    row->FieldByName(QString::fromLatin1(c.coluna)).SetAsString(QString::fromLatin1(c.valor));
    ui.AnswerBox(ui::mrYes, QStringLiteral("Confirma a atualização"));
    ui.AnswerBox(ui::mrOk, QStringLiteral("Não foi possível atualizar os dados no cad. do forncedor!\nO campo ") +
                               QString::fromUtf8(c.nome));
    // A refusal raises EAbort, unlike a declined confirmation, which returns false.
    EXPECT_THROW(AtualizaCadastroFornecedor(*row, 9001), rtl::EAbort) << c.valor;
    // The row's bank, 1, is valid in each case, so finding 237 here shows that one bad field stops
    // the whole update, not just its own column.
    EXPECT_EQ(fornecedor("CODIGO_BANCO"), QStringLiteral("237")) << c.valor;
    EXPECT_EQ(fornecedor("CODIGO_AGENCIA"), QStringLiteral("1")) << c.valor;
    EXPECT_EQ(fornecedor("CONTA_CORRENTE_FORNECEDOR"), QStringLiteral("2")) << c.valor;
  }
}

TEST_F(BancoFornecedorTest, TaxPaymentCode) {
  auto& codigo = row->FieldByName(QStringLiteral("CODIGO_PARAMETRO_PAG_INSS"));
  auto& chave = row->FieldByName(QStringLiteral("ID_PARAMETRO_PAGAMENTO_INSS"));
  auto& descricao = row->FieldByName(QStringLiteral("DESCRICAO_PARAMETRO_PAG_INSS"));
  EXPECT_EQ(descricao.AsString(), QStringLiteral("Empresas em Geral CNPJ"));

  // Only the code is set by hand; the lookup must bring the key from 9501 to 9502 and replace the
  // description.
  codigo.SetAsString(QStringLiteral("2208"));
  BuscaCodigoPagamento(*row);
  EXPECT_EQ(chave.AsInteger(), 9502);
  EXPECT_EQ(descricao.AsString(), QStringLiteral("Empresas em Geral CEI"));

  // Code 0 leaves the key and the description as they were.
  codigo.SetAsString(QStringLiteral("0"));
  BuscaCodigoPagamento(*row);
  EXPECT_EQ(chave.AsInteger(), 9502);

  // A code that is not in the register: the message, then both are cleared.
  codigo.SetAsString(QStringLiteral("1234"));
  ui.AnswerBox(ui::mrOk, QStringLiteral("Código de Pagamento não localizado!"));
  BuscaCodigoPagamento(*row);
  // Clearing the key keeps the row from pointing at 9502 while it shows the unknown code 1234.
  EXPECT_TRUE(chave.IsNull());
  EXPECT_TRUE(descricao.IsNull());
}

}  // namespace
