// The title payable editor's payment modality rows: the portfolio value, the defaults of a new row
// and the checks before a row is posted, on the embedded ERP database with the editor offscreen.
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
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/testkit.h"
#include "tests/payables/no_editor.h"

namespace {

using db::TDataSetState;

// A modality window that only records what the row checks ask of it.
struct JanelaFalsa : IJanelaDetalheTitulo {
  // Set by the test before a row is posted and handed back by LeiautePagfor, so a case can choose
  // the layout without a real modality window.
  QString leiaute;
  // Counts only the calls of SetaValorCampoBoleto that ask for all fields; the row test wants at
  // least one by the end of its table.
  int camposCopiados = 0;
  void NovoRegistro(db::TQuery*) override {}
  void AlteraRegistro(db::TQuery*) override {}
  void ExcluiRegistro(db::TQuery*) override {}
  void MostraModal() override {}
  void SetaValorCampoBoleto(bool todos) override { camposCopiados += todos ? 1 : 0; }
  QString LeiautePagfor() const override { return leiaute; }
};

// Fixture built around one known title, 2950, so that the amounts in the tests can be worked out
// by hand: value 1,000.00, nothing paid, no modality rows and a stored portfolio value of 0.
class Modalidades : public ErpWindowTest {
 public:
  void SetUp() override {
    ErpWindowTest::SetUp();
    // The cost-sum check on closing has tests of its own: here no species demands a distribution.
    exec(QStringLiteral("UPDATE KOLVA_FIN.ESPECIE_TITULO SET OBRIGATORIO_RATEIO_CUSTO_PAGAR = 0"));
    // Title 2950: an open expense title of 1,000.00 of supplier 6, due in ten days, nothing more.
    exec(QStringLiteral(
        "INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_FORNECEDOR, "
        "SEQUENCIAL_ESPECIE_TITULO, NUMERO_TITULO, NUMERO_TITULO_BANCO, ORIGEM, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, "
        "DATA_VENCIMENTO, VALOR, VALOR_PAGO, SITUACAO_APROVACAO, USUARIO_CRIACAO, CODIGO_USUARIO, DATA_CRIACAO, VALOR_CARTEIRA) "
        "VALUES (2950, 1, 1, 6, 1, 'MOD-01', '.', 'D', 1, TRUNC(SYSDATE), TRUNC(SYSDATE) + 10, TRUNC(SYSDATE) + 10, 1000, 0, 'N', "
        "'KOLVA', 100, SYSDATE, 0)"));
  }
  void TearDown() override {
    // Takes the factory out first. The one registered by the row test captures that test's local
    // variables by reference, and they no longer exist once the test body has ended.
    RegistraJanelaModalidade(nullptr);
    // The window goes before the base class tears down the environment its datasets work on.
    delete F_Titulo_Pagar;
    ErpWindowTest::TearDown();
  }
  // Writes the row by plain SQL, past the editor's dataset, so none of the checks before posting
  // run on it. All rows made this way use form '01' and bank 237.
  void modalidade(int id, double valor) {
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_PAGAR_MODALIDADE (ID_TITULO_PAGAR_MODALIDADE, SEQUENCIAL_TITULO_PAGAR, VALOR, "
                        "MODALIDADE_PAGAMENTO, CODIGO_BANCO_MODALIDADE) VALUES (%1, 2950, %2, '01', 237)")
             .arg(id)
             .arg(valor));
  }
  // Opens the editor on title 2950 and runs fn inside it.
  void NoEditor(const std::function<void()>& fn) { NoEditorDoTitulo(ui, 2950, fn); }
  // Reads the stored value with a query of its own, so a test can tell what is in the database
  // from what the editor has only put into its open record.
  double carteira() { return one(QStringLiteral("SELECT VALOR_CARTEIRA FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2950")).toFloat(); }
};

// Without modality rows the tab puts the updated value less the settlements of no row into the
// record: opening writes nothing, a title only looked at closes without writing or asking, and the
// value is saved with the rest of the record; a title opened only for viewing shows that value.
TEST_F(Modalidades, PortfolioValueGoesIntoTheRecordAndIsSavedWithIt) {
  // The settlement names no modality row, so it lowers the portfolio value: 1000 - 200 = 800, the
  // number expected below.
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, CODIGO_TIPO_BAIXA, "
                      "DATA_PAGAMENTO, VALOR_BRUTO, VALOR_LIQUIDO, USUARIO, DATA_CRIACAO) VALUES (950, 2950, 1, TRUNC(SYSDATE), 200, 200, 'KOLVA', SYSDATE)"));
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_PAGAR SET VALOR_CARTEIRA = 0 WHERE SEQUENCIAL_TITULO_PAGAR = 2950"));
  // (of a species whose titles must have their cost distributed: a title only looked at is not checked)
  exec(QStringLiteral("UPDATE KOLVA_FIN.ESPECIE_TITULO SET OBRIGATORIO_RATEIO_CUSTO_PAGAR = 1"));
  F_Titulo_Pagar = ui::Create<TF_Titulo_Pagar>(&ui::Application());
  F_Titulo_Pagar->AbreTitulo(2950);
  ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::TForm&) {
    // The record is already in edit although nobody has typed anything, so the state alone cannot
    // tell a changed title from one only looked at.
    EXPECT_EQ(F_Titulo_Pagar->Q_TituloPagar->State(), TDataSetState::dsEdit);
    // The same 800 is looked for in three places: the label shows it, the open record holds it,
    // and the table still has the 0 stored before.
    EXPECT_EQ(F_Titulo_Pagar_Detalhe->lbValorCarteira->Caption(), QStringLiteral("800,00"));
    EXPECT_DOUBLE_EQ(F_Titulo_Pagar->Q_TituloPagar->FieldByName(QStringLiteral("VALOR_CARTEIRA")).AsFloat(), 800);
    EXPECT_DOUBLE_EQ(carteira(), 0);
    F_Titulo_Pagar_Detalhe->Close();   // no question, no check
  });
  F_Titulo_Pagar->B_Altera->Click();
  // The computed portfolio value must not count as a change by the user. If it did, closing would
  // ask whether to save, or run the cost check that this species demands.
  EXPECT_TRUE(ui.boxes.empty()) << ui.BoxTexts().join('|').toStdString();
  EXPECT_DOUBLE_EQ(carteira(), 0);
  // Back in browse with no cached update left: the 800 put into the record was dropped with the
  // edit, so a later save cannot write it by accident.
  EXPECT_EQ(F_Titulo_Pagar->Q_TituloPagar->State(), TDataSetState::dsBrowse);
  EXPECT_FALSE(F_Titulo_Pagar->Q_TituloPagar->UpdatesPending());

  // From here the title is really saved and it has no cost distribution, so the demand made for
  // the first opening has to be lifted.
  exec(QStringLiteral("UPDATE KOLVA_FIN.ESPECIE_TITULO SET OBRIGATORIO_RATEIO_CUSTO_PAGAR = 0"));
  F_Titulo_Pagar->AbreTitulo(2950);
  ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::TForm&) {
    // A change by the user in another field gives the save something to write; the portfolio value
    // is then expected to go along with it.
    F_Titulo_Pagar->Q_TituloPagar->FieldByName(QStringLiteral("NUMERO_TITULO_BANCO")).SetAsString(QStringLiteral("BANCO-1"));
    // SafeCall tells whether the click ran to its end, so a refused save shows up here and not
    // only in the stored value afterwards.
    EXPECT_TRUE(ui::SafeCall([] { F_Titulo_Pagar_Detalhe->B_Grava->Click(); }));
  });
  F_Titulo_Pagar->B_Altera->Click();
  EXPECT_DOUBLE_EQ(carteira(), 800);

  // Approved, in a company that does not let approved titles change: viewing only.
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_PAGAR SET VALOR_CARTEIRA = 0 WHERE SEQUENCIAL_TITULO_PAGAR = 2950"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_PAGAR_APROVACAO (ID_TITULO_PAGAR_APROVACAO, SEQUENCIAL_TITULO_PAGAR, TIPO, USUARIO, DATA) "
                      "VALUES (950, 2950, 'A', 'KOLVA', SYSDATE)"));
  // Approval and this setting together open the editor for viewing only. The stored value was put
  // back to 0 before, so an unwanted write would be noticed.
  exec(QStringLiteral("UPDATE KOLVA_FIN.PARAMETROS SET ALTERA_TITULO_PAGAR = 0 WHERE CODIGO_EMPRESA = 1"));
  NoEditor([&] {
    // With the record not in edit the value cannot be put into it, yet the label must still show
    // 800,00: the display may not depend on the field being written.
    EXPECT_EQ(F_Titulo_Pagar->Q_TituloPagar->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(F_Titulo_Pagar_Detalhe->lbValorCarteira->Caption(), QStringLiteral("800,00"));
  });
  EXPECT_DOUBLE_EQ(carteira(), 0);
  // Looking at a title must not leave a transaction open behind it.
  EXPECT_FALSE(database->InTransaction());
}

// A new row proposes what the stored rows leave: the rejected row does not count, the settled one
// stays paid; the account type follows the supplier's.
TEST_F(Modalidades, NewRowProposesTheRemainingValue) {
  // The three rows add up to 500 + 100 + 50 = 650. The bank's return 'R' on row 951 and the
  // settlement linked to row 952 are inserted next, and they make the last two rows special.
  modalidade(950, 500);
  modalidade(951, 100);   // rejected by the bank
  modalidade(952, 50);    // settled
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.ITEM_PAGAMENTO_ELETRONICO (ID_ITEM_PAGAMENTO_ELETRONICO, SEQUENCIAL_TITULO_PAGAR, "
                      "ID_TITULO_PAGAR_MODALIDADE, VALOR, RETORNO) VALUES (950, 2950, 951, 100, 'R')"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, ID_TITULO_PAGAR_MODALIDADE, "
                      "CODIGO_TIPO_BAIXA, DATA_PAGAMENTO, VALOR_BRUTO, VALOR_LIQUIDO, USUARIO, DATA_CRIACAO) "
                      "VALUES (951, 2950, 952, 1, TRUNC(SYSDATE), 50, 50, 'KOLVA', SYSDATE)"));
  exec(QStringLiteral("UPDATE KOLVA_MAT.FORNECEDOR SET TIPO_CONTA = '2' WHERE CODIGO_FORNECEDOR = 6"));
  // Asked from the database and not written as a constant, so the expectation uses the same
  // updated value as the package gives for today.
  const double atualizado = one(QStringLiteral("SELECT KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(2950, TRUNC(SYSDATE)) FROM DUAL")).toFloat();
  // Reading NEXTVAL uses up a number, so the next one drawn is one higher. This holds only while
  // nothing else draws from the sequence before the Insert below.
  const double proxima = one(QStringLiteral("SELECT KOLVA_FIN.SQ_TITULO_PAGAR_MODALIDADE.NEXTVAL FROM DUAL")).toFloat() + 1;
  NoEditor([&] {
    db::TQuery& m = *F_Titulo_Pagar_Detalhe->Q_Titulo_Modalidade;
    EXPECT_EQ(m.RecordCount(), 3);
    // The total still includes the rejected row; the rejected amount is kept in a field of its
    // own. The proposal further down is what takes one from the other.
    EXPECT_DOUBLE_EQ(m.FieldByName(QStringLiteral("VALOR_TOTAL_LANCADO")).AsFloat(), 650);
    EXPECT_DOUBLE_EQ(m.FieldByName(QStringLiteral("VALOR_TOTAL_REJEITADO")).AsFloat(), 100);
    EXPECT_FALSE(F_Titulo_Pagar_Detalhe->edtFavorecido->Enabled());
    m.Insert();
    // The key is drawn when the row is inserted, not when it is posted, so it can be checked
    // although the row is cancelled.
    EXPECT_DOUBLE_EQ(m.FieldByName(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE")).AsFloat(), proxima);
    EXPECT_EQ(m.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).AsInteger(), 2950);
    EXPECT_EQ(m.FieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).AsString(), QStringLiteral("01"));
    EXPECT_EQ(m.FieldByName(QStringLiteral("DESCRICAO_MODALIDADE")).AsString(), QStringLiteral("Crédito Conta Corrente"));
    EXPECT_EQ(m.FieldByName(QStringLiteral("CODIGO_INDICE")).AsInteger(), 1);
    // Of the 650 entered, 100 was rejected, which leaves 550; 50 of that is already settled, so
    // 500 is still to be paid through existing rows. The new row proposes the updated value less
    // that 500.
    EXPECT_DOUBLE_EQ(m.FieldByName(QStringLiteral("VALOR")).AsFloat(), atualizado - (550 - 50));
    // The supplier was given type '2' above, so this shows that the value is taken from the
    // supplier.
    EXPECT_EQ(m.FieldByName(QStringLiteral("TIPO_CONTA")).AsString(), QStringLiteral("2"));
    m.Cancel();
  });
}

// Every check before a row is posted, as a table: the fields of the row (on top of a valid row paid
// through bank 1 to an account at bank 1) and the message that refuses it, or none.
TEST_F(Modalidades, EachRowCheckRefusesWithItsMessage) {
  // Only a way to look at the window: the unique_ptr returned by the factory passes ownership to
  // the editor, so this pointer may be used only while the editor keeps the window.
  JanelaFalsa* janela = nullptr;
  RegistraJanelaModalidade([&](TF_Titulo_Pagar_Detalhe&) {
    auto j = std::make_unique<JanelaFalsa>();
    // The address has to be taken before j is returned, since returning it moves the ownership out
    // of j.
    janela = j.get();
    return j;
  });
  using Campos = std::vector<std::pair<const char*, rtl::Variant>>;
  // One row of the table. An empty mensagem means that the posting must succeed without any box;
  // otherwise exactly one box with that text and type must appear and the row must not be posted.
  struct Caso {
    const char* nome;
    // Applied in the given order after the three base values, so a case may override any of them,
    // as "no paying bank" does by setting the bank to null.
    Campos campos;
    QString mensagem;   // empty: the row is posted
    ui::TMsgDlgType tipo = ui::mtWarning;
    // Runs after the posting and before the row is cancelled, to check what the row checks
    // themselves wrote into it.
    std::function<void(db::TDataSet&)> confere = {};
    QString leiaute = {};
  };
  // Numbers with correct check digits. For the CPF the weighted sums are 210 and 255: 210 mod 11 =
  // 1 gives 0 and 255 mod 11 = 2 gives 9, hence -09. The refused cases change only the end, to -80
  // and -00, so they fail on the digits and not on the length.
  const QString cnpjValido = QStringLiteral("11.222.333/0001-81"), cpfValido = QStringLiteral("123.456.789-09");
  const QString pix45 = QStringLiteral("Os Campos: Tipo de Chave, Chave Pix, Tipo de Conta e Tipo de serviço são obrigatórios para a modalidade 45.\nFavor Verificar!");
  auto s = [](const char* t) { return rtl::Variant(QString::fromUtf8(t)); };
  // Dates go through this helper too: a date is carried as a plain number and set as a date when
  // the row is filled.
  auto n = [](double v) { return rtl::Variant(v); };
  // Most checks come as a refused case beside one that passes, differing in little. For the amount
  // the limit is compared after rounding to cents: 1000.004 becomes 1000.00 and passes, 1000.01 is
  // refused. For a key of type "03", 11 and 14 characters pass and 12 do not. When adding a check,
  // add both sides, and keep the other fields valid so that only the intended message can appear.
  const std::vector<Caso> casos = {
      {"net value exactly", {{"VALOR", n(1000)}}, {}},
      {"net value after rounding to cents", {{"VALOR", n(1000.004)}}, {}},
      {"one cent above the net value", {{"VALOR", n(1000.01)}}, QStringLiteral("O valor a pagar não pode ser maior que o valor do título!")},
      // Instant payment through bank 237.
      {"237/45 CPF key of 11", {{"CODIGO_BANCO_MODALIDADE", n(237)}, {"MODALIDADE_PAGAMENTO", s("45")}, {"TIPO_CHAVE", s("03")},
                                {"CHAVE_PIX", s("12345678909")}, {"TIPO_CONTA", s("2")}, {"FINALIDADE_DOC", s("00001")}},
       {}, ui::mtWarning, [](db::TDataSet& m) { EXPECT_EQ(m.FieldByName(QStringLiteral("TIPO_CONTA")).AsString(), QStringLiteral("02")); }},
      {"237/45 CNPJ key of 14", {{"CODIGO_BANCO_MODALIDADE", n(237)}, {"MODALIDADE_PAGAMENTO", s("45")}, {"TIPO_CHAVE", s("03")},
                                 {"CHAVE_PIX", s("11222333000181")}, {"FINALIDADE_DOC", s("00001")}}, {}},
      {"237/45 tax key of 12", {{"CODIGO_BANCO_MODALIDADE", n(237)}, {"MODALIDADE_PAGAMENTO", s("45")}, {"TIPO_CHAVE", s("03")},
                                {"CHAVE_PIX", s("123456789012")}, {"FINALIDADE_DOC", s("00001")}},
       QStringLiteral("Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!\nFavor verificar."), ui::mtError},
      {"237/45 e-mail key without @", {{"CODIGO_BANCO_MODALIDADE", n(237)}, {"MODALIDADE_PAGAMENTO", s("45")}, {"TIPO_CHAVE", s("02")},
                                       {"CHAVE_PIX", s("fulano.kolva.com")}, {"FINALIDADE_DOC", s("00001")}},
       QStringLiteral("O padrão do Tipo Chave E-mail está incorreto\nFavor verificar."), ui::mtError},
      {"237/45 key type without a key", {{"CODIGO_BANCO_MODALIDADE", n(237)}, {"MODALIDADE_PAGAMENTO", s("45")}, {"TIPO_CHAVE", s("01")}},
       QStringLiteral("O tipo de chave está marcado, necessário informar a chave pix.")},
      {"237/45 without the service type", {{"CODIGO_BANCO_MODALIDADE", n(237)}, {"MODALIDADE_PAGAMENTO", s("45")}, {"TIPO_CHAVE", s("02")},
                                           {"CHAVE_PIX", s("a@b.com")}}, pix45},
      {"237/47 without the QR code", {{"CODIGO_BANCO_MODALIDADE", n(237)}, {"MODALIDADE_PAGAMENTO", s("47")}, {"FINALIDADE_DOC", s("1")}},
       QStringLiteral("Os Campos: Pix QR-CODE, Tipo de Conta e Tipo de serviço são obrigatórios para a modalidade 47.\nFavor Verificar!")},
      {"341/45 without the service type", {{"CODIGO_BANCO_MODALIDADE", n(341)}, {"MODALIDADE_PAGAMENTO", s("45")}, {"TIPO_CHAVE", s("04")},
                                           {"CHAVE_PIX", s("x")}},
       QStringLiteral("Os Campos: Tipo de Chave, Chave Pix e Tipo de serviço são obrigatórios para a modalidade 45.\nFavor Verificar!")},
      {"341/47 without the QR code", {{"CODIGO_BANCO_MODALIDADE", n(341)}, {"MODALIDADE_PAGAMENTO", s("47")}},
       QStringLiteral("Os Campos: Pix QR-CODE e Tipo de serviço são obrigatórios para a modalidade 47.\nFavor Verificar!")},
      // The payee's tax number.
      {"company payee with a wrong CNPJ", {{"RAZAO_SOCIAL_FAVORECIDO", s("X")}, {"TIPO_PESSOA_FAVORECIDO", s("J")},
                                           {"CNPJ_CPF_FAVORECIDO", s("11.222.333/0001-80")}},
       QStringLiteral("CNPJ do Favorecido inválido !"), ui::mtError},
      {"company payee without a CNPJ", {{"RAZAO_SOCIAL_FAVORECIDO", s("X")}, {"TIPO_PESSOA_FAVORECIDO", s("J")}},
       QStringLiteral("CNPJ do Favorecido inválido !"), ui::mtError},
      {"company payee", {{"RAZAO_SOCIAL_FAVORECIDO", s("X")}, {"TIPO_PESSOA_FAVORECIDO", s("J")}, {"CNPJ_CPF_FAVORECIDO", rtl::Variant(cnpjValido)}}, {}},
      {"person payee with a wrong CPF", {{"TIPO_PESSOA_FAVORECIDO", s("F")}, {"CNPJ_CPF_FAVORECIDO", s("123.456.789-00")}},
       QStringLiteral("CPF do Favorecido inválido !"), ui::mtError},
      {"person payee", {{"TIPO_PESSOA_FAVORECIDO", s("F")}, {"CNPJ_CPF_FAVORECIDO", rtl::Variant(cpfValido)}}, {}},
      {"no name and no tax number", {{"TIPO_PESSOA_FAVORECIDO", s("J")}, {"RAZAO_SOCIAL_FAVORECIDO", s("  ")}}, {}},
      {"bank 1 tax payment skips the payee", {{"MODALIDADE_PAGAMENTO", s("22")}, {"TIPO_PESSOA_FAVORECIDO", s("J")}, {"RAZAO_SOCIAL_FAVORECIDO", s("X")}}, {}},
      // The slip value.
      {"slip value of another amount", {{"VALOR_DOCUMENTO", n(999)}},
       QStringLiteral("Atenção! O valor aberto do título é diferente do valor contido na linha digitável do Boleto. Verifique!")},
      {"slip value of the title", {{"VALOR_DOCUMENTO", n(1000)}}, {}},
      {"slip value 0", {{"VALOR_DOCUMENTO", n(0)}}, {}},
      {"slip of a supplier at bank 33", {{"VALOR_DOCUMENTO", n(999)}, {"CODIGO_BANCO_FORNECEDOR", n(33)}}, {}},
      // Bank 237 accounts of a transfer "31".
      {"237 account with a dash", {{"CODIGO_BANCO_FORNECEDOR", n(237)}, {"MODALIDADE_PAGAMENTO", s("31")}, {"CONTA_CORRENTE_FORNECEDOR", s("76543-2")}},
       QStringLiteral("Atenção! A Conta Corrente informada(76543-2) possui caracteres especiais. Verifique o cadastro de Entidades!")},
      {"237 account digits", {{"CODIGO_BANCO_FORNECEDOR", n(237)}, {"MODALIDADE_PAGAMENTO", s("31")}, {"CODIGO_AGENCIA_FORNECEDOR", s("1234")},
                              {"CONTA_CORRENTE_FORNECEDOR", s("765432")}},
       {}, ui::mtWarning, [](db::TDataSet& m) {
         // 0001234: 5 + 8 + 9 + 8 = 30, 30 mod 11 = 8, digit 3; 0765432: 49 + 36 + 25 + 16 + 9 + 4 = 139, mod 11 = 7, digit 4.
         EXPECT_EQ(m.FieldByName(QStringLiteral("DIGITO_AGENCIA_FORNECEDOR")).AsString(), QStringLiteral("3"));
         // Both numbers are padded to seven digits and weighted 8 down to 2 from the left; the
         // digit is 11 less the remainder. The two fields are not set by the case, so a value here
         // was written by the row checks.
         EXPECT_EQ(m.FieldByName(QStringLiteral("DIGITO_CONTA_FORNECEDOR")).AsString(), QStringLiteral("4"));
       }},
      {"no paying bank", {{"CODIGO_BANCO_MODALIDADE", rtl::Variant()}}, QStringLiteral("É necessário informar o Banco! "), ui::mtError},
      // Same-bank and other-bank payment forms.
      {"399/31 to bank 399", {{"CODIGO_BANCO_MODALIDADE", n(399)}, {"MODALIDADE_PAGAMENTO", s("31")}, {"CODIGO_BANCO_FORNECEDOR", n(399)}},
       QStringLiteral("Atenção! Esta modalidade de pagamento só é permitida entre contas de bancos diferentes")},
      {"399/31 to bank 1", {{"CODIGO_BANCO_MODALIDADE", n(399)}, {"MODALIDADE_PAGAMENTO", s("31")}}, {}},
      {"399/01 to bank 1", {{"CODIGO_BANCO_MODALIDADE", n(399)}},
       QStringLiteral("Atenção! Esta modalidade de pagamento só é permitida entre contas do mesmo banco")},
      {"399/01 to bank 399", {{"CODIGO_BANCO_MODALIDADE", n(399)}, {"CODIGO_BANCO_FORNECEDOR", n(399)}}, {}},
      {"409/03 to bank 1", {{"CODIGO_BANCO_MODALIDADE", n(409)}, {"MODALIDADE_PAGAMENTO", s("03")}},
       QStringLiteral("Atenção! Esta modalidade de pagamento só é permitida entre contas do banco 409-Unibanco!.")},
      {"409/03 to bank 409", {{"CODIGO_BANCO_MODALIDADE", n(409)}, {"MODALIDADE_PAGAMENTO", s("03")}, {"CODIGO_BANCO_FORNECEDOR", n(409)}}, {}},
      // Slip payments.
      {"33 clears the bar code", {{"CODIGO_BANCO_MODALIDADE", n(33)}, {"CODIGO_BARRA_BOLETO", s("123")}}, {}, ui::mtWarning,
       [](db::TDataSet& m) { EXPECT_TRUE(m.FieldByName(QStringLiteral("CODIGO_BARRA_BOLETO")).IsNull()); }},
      {"756/11 without a bar code", {{"CODIGO_BANCO_MODALIDADE", n(756)}, {"MODALIDADE_PAGAMENTO", s("11")}},
       QStringLiteral("Atenção! É obrigatório o preenchimento do código de barras. Por favor verique."), ui::mtError},
      {"756/11 without a due date", {{"CODIGO_BANCO_MODALIDADE", n(756)}, {"MODALIDADE_PAGAMENTO", s("11")}, {"CODIGO_BARRA_BOLETO", s("123")}},
       QStringLiteral("Atenção! É obrigatório o preenchimento da data vencimento Por favor verique."), ui::mtError},
      {"756/11 without a payment date", {{"CODIGO_BANCO_MODALIDADE", n(756)}, {"MODALIDADE_PAGAMENTO", s("11")}, {"CODIGO_BARRA_BOLETO", s("123")},
                                         {"DATA_VENCIMENTO_BOLETO", n(rtl::Date())}},
       QStringLiteral("Atenção! É obrigatório o preenchimento da data pagamento Por favor verique."), ui::mtError},
      {"756/11 complete", {{"CODIGO_BANCO_MODALIDADE", n(756)}, {"MODALIDADE_PAGAMENTO", s("11")}, {"CODIGO_BARRA_BOLETO", s("123")},
                           {"DATA_VENCIMENTO_BOLETO", n(rtl::Date())}, {"DATA_PAGAMENTO_BOLETO", n(rtl::Date())},
                           {"NUMERO_REFERENCIA_TRIBUTO", s("REF")}, {"ID_PARAMETRO_PAGAMENTO_INSS", n(1)}},
       {}, ui::mtWarning, [](db::TDataSet& m) {
         // Not set by the case: posting a complete slip row copies the paying bank into this
         // field.
         EXPECT_EQ(m.FieldByName(QStringLiteral("CODIGO_BANCO")).AsInteger(), 756);
         // The case fills this field and the next one on purpose, to show that posting a slip
         // payment clears the tax payment data.
         EXPECT_TRUE(m.FieldByName(QStringLiteral("NUMERO_REFERENCIA_TRIBUTO")).IsNull());
         EXPECT_TRUE(m.FieldByName(QStringLiteral("ID_PARAMETRO_PAGAMENTO_INSS")).IsNull());
       }},
      {"237/11 of a CNAB 240 layout without a bar code", {{"CODIGO_BANCO_MODALIDADE", n(237)}, {"MODALIDADE_PAGAMENTO", s("11")}},
       QStringLiteral("Atenção! É obrigatório o preenchimento do código de barras. Por favor verique."), ui::mtError, {}, QStringLiteral("CNAB 240")},
      {"237/11 of another layout", {{"CODIGO_BANCO_MODALIDADE", n(237)}, {"MODALIDADE_PAGAMENTO", s("11")}}, {}},
  };
  NoEditor([&] {
    // The editor makes its modality window the first time it is needed.
    ASSERT_EQ(janela, nullptr);
    // This call is what runs the registered factory, which sets janela. It has to come before the
    // table, because each case writes the layout into the window.
    ASSERT_NE(F_Titulo_Pagar_Detalhe->JanelaModalidade(), nullptr);
    ASSERT_NE(janela, nullptr);
    db::TQuery& m = *F_Titulo_Pagar_Detalhe->Q_Titulo_Modalidade;
    // The amounts in the table are chosen around a net value of 1000. If the title had another
    // one, the limit cases would test nothing, so the test stops here.
    ASSERT_DOUBLE_EQ(F_Titulo_Pagar->Q_TituloPagar->FieldByName(QStringLiteral("VALOR_LIQUIDO")).AsFloat(), 1000);
    // Runs one case in a row of its own: base values, the fields of the case, the posting, the
    // result, then clean-up. All cases share the open editor and its dataset, so whatever is left
    // over here would reach the next case.
    auto roda = [&](const Caso& c) {
      SCOPED_TRACE(c.nome);
      // Set before the posting because the slip check reads it there; a case without a layout also
      // clears the one left by the case before.
      janela->leiaute = c.leiaute;
      m.Insert();
      // The valid base row: 100 is well below the net value, and both banks are 1, so the rules on
      // same and other banks are met unless the case changes a bank.
      m.FieldByName(QStringLiteral("VALOR")).SetAsFloat(100);
      m.FieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).SetAsInteger(1);
      m.FieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).SetAsInteger(1);
      for (const auto& [campo, valor] : c.campos) {
        db::TField& f = m.FieldByName(QString::fromLatin1(campo));
        // A date arrives as a number in the Variant, so the field name decides that it is set as a
        // date. A new date field whose name does not begin with DATA_ would go through SetValue.
        if (QString::fromLatin1(campo).startsWith(QLatin1String("DATA_"))) f.SetAsDateTime(valor.toFloat());
        else f.SetValue(valor);
      }
      // ui.boxes keeps the boxes of the earlier cases, so a case is judged by how much the list
      // grows and not by its size.
      const size_t caixas = ui.boxes.size();
      // The answer is queued first, because the box opens inside Post and has to be answered
      // before Post can return.
      if (!c.mensagem.isEmpty()) ui.AnswerBox(ui::mrOk, c.mensagem);
      const bool gravou = ui::SafeCall([&] { m.Post(); });
      if (c.mensagem.isEmpty()) {
        EXPECT_TRUE(gravou);
        EXPECT_EQ(ui.boxes.size(), caixas);
        // A posted row is back in browse. Putting it in edit again leaves the dataset in an open
        // state for both outcomes, so the same Cancel below fits either.
        m.Edit();
      } else {
        EXPECT_FALSE(gravou);
        // A refused row must stay open with what the user typed, so that it can be corrected and
        // posted again.
        EXPECT_EQ(m.State(), TDataSetState::dsInsert);
        // ASSERT, because the next two lines read the last box and the list could be empty.
        ASSERT_EQ(ui.boxes.size(), caixas + 1);
        EXPECT_EQ(ui.boxes.back().PlainText(), c.mensagem);
        EXPECT_EQ(ui.boxes.back().Type, c.tipo);
      }
      if (c.confere) c.confere(m);
      m.Cancel();
      // Cancel drops only the open edit; a row already posted is still in the cached updates. Left
      // there it would count against the net value: after the first case, with its 1000, nothing
      // would remain for the following ones.
      m.CancelUpdates();
    };
    for (const Caso& c : casos) roda(c);
    // Shows that the checks really reached the window. The exact number is left open, as it
    // depends on how many cases get as far as copying the slip fields.
    EXPECT_GT(janela->camposCopiados, 0);
    // Without the setting every payee tax number passes.
    exec(QStringLiteral("UPDATE KOLVA.CONFIG_KOLVA SET VALIDAR_CNPJ_CPF = 0"));
    // The tax number "1" could not pass the CNPJ check, so being posted means that the check was
    // skipped. The setting is changed with the editor open and must take effect at the next
    // posting.
    roda({"setting off", {{"RAZAO_SOCIAL_FAVORECIDO", s("X")}, {"TIPO_PESSOA_FAVORECIDO", s("J")}, {"CNPJ_CPF_FAVORECIDO", s("1")}}, {}});
    // A stored row counts: 950 stored + 50 new is the net value, one cent more is not.
    modalidade(960, 950);
    // Exactly at the limit: 950 + 50 = 1000. The base value of 100 would already be too much here,
    // so the case has to give its own amount.
    roda({"with a stored row", {{"VALOR", n(50)}}, {}});
    // 950 + 50.01 = 1000.01, the same cent too much as in the table, now reached only by adding
    // the stored row. On its own, 50.01 would pass.
    roda({"with a stored row, a cent more", {{"VALOR", n(50.01)}}, QStringLiteral("O valor a pagar não pode ser maior que o valor do título!")});
  });
}

}  // namespace
