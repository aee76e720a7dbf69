// The receivables, banks and collection side of the ERP database: the statements of the library
// run on its tables, the server packages answer as the windows rely on, receipts settle titles, and
// the demo database holds titles of every state and slip accounts of several banks.
#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>

#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "tests/common/como_dono.h"
#include "tests/erpdb/fixture.h"

namespace {

using P = db::BoundParam;
using rtl::Variant;

// Fixture for the receivables tests. Its helpers write rows through the base class's run and read
// single values back through one. Titles made by the tests take small keys such as 1 to 5, while
// the demo rows they read sit at 1000 and above. Several tests reuse the same small keys, and one
// deletes cheque 5 while another reads its value, so each test has to start from a database that
// holds none of another test's changes.
class Receber : public ErpEngineTest {
 protected:
  // The base SetUp has to come first, because it prepares the handle tested here. The user matters
  // to the results: the settlement tests expect KOLVA in USUARIO_BAIXA and in the cancellation
  // history, and the permission functions answer for the current user.
  void SetUp() override {
    ErpEngineTest::SetUp();
    if (handle) erpdb::SetUser(handle, QStringLiteral("KOLVA"), 1);  // on the server: its login role
  }
  // Also used for COUNT queries, where comparing the double with an int is exact for such small
  // whole numbers. Tests that care about null call one(...).isNull() instead of going through this
  // conversion.
  double num(const QString& sql, const std::vector<P>& params = {}) { return one(sql, params).toFloat(); }
  // A title of company 1 with only the columns a case needs.
  void titulo(int chave, double valor, const char* vencimento, const QString& extra = QString(),
              const QString& valores = QString()) {
    // %1 and %5 carry the optional column names and their values, each with a leading comma, so
    // both lists must have the same length and order: "MULTA, MORA_DIARIA" goes with "2, 1.5". The
    // values are pasted in as SQL text, which is why strings need their own quotes, as in "'O'".
    // ABATIMENTO and VALOR_RECEBIDO start at 0, so the title opens with its whole value due.
    run(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, VALOR, ABATIMENTO, "
                       "VALOR_RECEBIDO, DATA_VENCIMENTO%1) VALUES (%2, 1, %3, 0, 0, TO_DATE('%4','DD/MM/YYYY')%5)")
            .arg(extra.isEmpty() ? QString() : QStringLiteral(", ") + extra)
            .arg(chave)
            .arg(valor)
            .arg(QLatin1String(vencimento))
            .arg(valores.isEmpty() ? QString() : QStringLiteral(", ") + valores));
  }
  // Adds a receipt without additions or discounts and leaves the title itself alone; any change
  // seen on the title afterwards is the database's own doing. The gross amount is what counts
  // against the title, the net amount what was actually paid: 400 gross and 410 net reduce a title
  // by 400.
  void recebimentoFatura(int titulo, int tipo, double bruto, double liquido, const char* data) {
    run(QStringLiteral("INSERT INTO KOLVA_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_TITULO_RECEBER, CONTA_ACRESCIMO1, CODIGO_TIPO_BAIXA, "
                       "VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, DATA, CONTA_ACRESCIMO2, "
                       "CONTA_DESCONTO1, CONTA_DESCONTO2, OBSERVACAO) VALUES (%1, 0, %2, %3, %4, 0, 0, 0, 0, "
                       "TO_DATE('%5','DD/MM/YYYY'), 0, 0, 0, NULL)")
            .arg(titulo)
            .arg(tipo)
            .arg(bruto)
            .arg(liquido)
            .arg(QLatin1String(data)));
  }
  // Turns a database failure into its message, so that a statement can be one row in a table of
  // cases. An empty result means it ran. Other exception types are not caught and fail the test on
  // their own.
  QString erro(const QString& sql, const std::vector<P>& params = {}) {
    try {
      run(sql, params);
    } catch (const rtl::EDatabaseError& e) {
      return e.message();
    }
    return QString();
  }
  // An INSERT naming the columns in the given order, each bound to a value of its kind.
  static QString insertCom(const QString& tabela, const QStringList& colunas) {
    // Each placeholder has the name of its column, so columns A and B give "(A, B) VALUES (:A,
    // :B)". That is what lets binds() build the matching parameters from the same list.
    QStringList valores;
    for (const QString& c : colunas) valores << QStringLiteral(":") + c;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabela, colunas.join(QStringLiteral(", ")), valores.join(", "));
  }
  // Asks valor for one value per column and names the parameter after the column. Pass the very
  // list given to insertCom, or a placeholder is left without a value.
  static std::vector<P> binds(const QStringList& colunas, const std::function<Variant(const QString&)>& valor) {
    std::vector<P> ps;
    for (const QString& c : colunas) ps.push_back(P{c, valor(c)});
    return ps;
  }
};

// Gives a column of the cheque and title inserts a value its type accepts, chosen by the column's
// name. A column that needs a text or a date must be caught by a rule here, otherwise it receives
// the number 7.
Variant valorDe(const QString& coluna) {
  // Matching by prefix covers the whole family of date columns, such as DATA_EMISSAO,
  // DATA_VENCIMENTO and VENCIMENTO_ORIGINAL. DESCONTO does not begin with either prefix and stays
  // a number, while DATA_DESCONTO becomes a date.
  if (coluna.startsWith(QStringLiteral("DATA")) || coluna.startsWith(QStringLiteral("VENCIMENTO")))
    return Variant::fromDateTime(rtl::EncodeDate(2026, 5, 10));
  if (coluna == QStringLiteral("TIPO_PESSOA") || coluna == QStringLiteral("ORIGEM")) return Variant("D");
  if (coluna == QStringLiteral("CPF")) return Variant("123.456.789-09");
  if (coluna == QStringLiteral("NUMERO_TITULO") || coluna == QStringLiteral("NUMERO_CHEQUE") ||
      coluna == QStringLiteral("NUMERO_CONTA") || coluna == QStringLiteral("CODIGO_AGENCIA"))
    return Variant("123");
  if (coluna == QStringLiteral("CODIGO_BARRA")) return Variant("237123450180001235700012345678");
  if (coluna == QStringLiteral("JUSTIFICATIVA") || coluna == QStringLiteral("OBSERVACAO") ||
      coluna == QStringLiteral("PORTADOR") || coluna == QStringLiteral("USUARIO_BAIXA"))
    return Variant("X");
  if (coluna == QStringLiteral("CODIGO_CLIENTE") || coluna == QStringLiteral("CODIGO_EMPRESA")) return Variant(1);  // demo rows
  // The two primary keys fall through to this value too, so the inserted cheque and the inserted
  // title both get key 7, which the checks at the end of the window statements test look up.
  // CODIGO_EMPRESA_LOCAL also ends here, since the rule above matches CODIGO_EMPRESA exactly.
  return Variant(7);
}

// The write statements of the windows, with their columns in the order the windows name them: each
// failed on the tables as they were (a missing column, or the column under another name).
TEST_F(Receber, WindowStatementsRunOnTheTables) {
  // The literals are joined by the compiler before the split, so every piece but the last must end
  // in a space. Without it the last name of one piece and the first of the next would merge into a
  // single unknown column.
  const QStringList cheque = QString("SEQUENCIAL_CHEQUE_PRE SEQUENCIAL_COBRANCA CODIGO_CLIENTE CODIGO_EMPENHO CODIGO_TIPO_BAIXA "
                                     "CODIGO_BANCO CODIGO_AGENCIA NUMERO_CONTA NUMERO_CHEQUE TIPO_PESSOA CPF VALOR DATA "
                                     "VENCIMENTO_ORIGINAL VENCIMENTO DATA_DEVOLUCAO NUMERO_COBRANCA ACRESCIMO DESCONTO CODIGO_EMPRESA "
                                     "SEQUENCIAL_AGENCIA PORTADOR CODIGO_REPRESENTANTE CODIGO_EMPRESA_LOCAL SEQUENCIAL_CONTA_CORRENTE "
                                     "SEQUENCIAL_ESPECIE_TITULO CODIGO_BARRA")
                                 .split(' ');
  // Inside this test the local list hides the fixture's titulo() helper, so the helper cannot be
  // called here by its plain name. The title is written through insertCom and binds instead, to
  // name every column the window names.
  const QStringList titulo = QString("SEQUENCIAL_TITULO_RECEBER SEQUENCIAL_COBRANCA SEQUENCIAL_NOTA_SAIDA SEQUENCIAL_TRANSPORTADORA "
                                     "CODIGO_EMPENHO CODIGO_CLIENTE SEQUENCIAL_ESPECIE_TITULO CODIGO_TIPO_BAIXA CODIGO_REPRESENTANTE "
                                     "CODIGO_EMPRESA SEQUENCIAL_TITULO_ANTERIOR SEQUENCIAL_BORDERO DATA_EMISSAO DATA_VENCIMENTO_ORIGINAL "
                                     "DATA_VENCIMENTO VALOR NUMERO_TITULO MULTA MORA_DIARIA DESCONTO DATA_DESCONTO DATA_BAIXA "
                                     "VALOR_RECEBIDO ORIGEM JUSTIFICATIVA USUARIO_BAIXA COMISSAO TERMO_RESPONSABILIDADE "
                                     "USUARIO_REABERTURA DATA_REABERTURA DATA_COMISSAO ABATIMENTO DESPESAS NUMERO_COBRANCA "
                                     "NUMERO_RECNO_DATAFLEX CODIGO_REPRESENTANTE_BAIXA SEQUENCIAL_AD CODIGO_INDICE CODIGO_BANCO "
                                     "DATA_LUCRO_PERDA CODIGO_INDICE_LUCRO_PERDA VALOR_LUCRO_PERDA ID_CONTRATO ID_ESPECIE_COBRANCA "
                                     "CODIGO_EMPRESA_LOCAL OBSERVACAO CODIGO_CLIENTE_EMITENTE CODIGO_OBJETO_CUSTO "
                                     "SEQUENCIAL_CONTA_CORRENTE SEQ_CONTA_CORRESPONDENTE BANCO_CORRESPONDENTE DATA_FECHAMENTO_CAMBIO "
                                     "VALOR_FECHAMENTO_CAMBIO SEQUENCIAL_ROMANEIO MANUAL CODIGO_CEDENTE")
                                 .split(' ');
  // These columns take their values from valorBanco below rather than valorDe, since most of them
  // are print positions and only a few hold text.
  const QStringList banco = QString("CODIGO_BANCO NOME HOME_PAGE QUANTIDADE_LINHAS LARGURA IMPRESSAO_OITAVOS LINHA_VALOR "
                                    "LINHA_EXTENSO1 LINHA_EXTENSO2 LINHA_NOMINAL LINHA_DATA QUANTIDADE_CHEQUES COLUNA_VALOR "
                                    "COLUNA_VALOR_CHEQUE2 COLUNA_EXTENSO1 COLUNA_EXTENSO1_CHEQUE2 COLUNA_EXTENSO2 "
                                    "COLUNA_EXTENSO2_CHEQUE2 COLUNA_NOMINAL COLUNA_NOMINAL_CHEQUE2 COLUNA_DATA COLUNA_DATA_CHEQUE2 "
                                    "COLUNA_VALOR_CHEQUE3 COLUNA_EXTENSO1_CHEQUE3 COLUNA_EXTENSO2_CHEQUE3 COLUNA_NOMINAL_CHEQUE3 "
                                    "COLUNA_DATA_CHEQUE3 LINHA_ANO COLUNA_ANO COLUNA_ANO_CHEQUE2 COLUNA_ANO_CHEQUE3 TAXA ENDERECO "
                                    "CIDADE CEP SEQUENCIAL_CONTA_GARANTIDA INCIDE_FLUXO SEQUENCIAL_CONTA_COBRANCA "
                                    "DIGITO_IMPRESSORA_CHEQUE BANCO_CORRESPONDENTE REMESSA_PAGAMENTO_ELETRONICO "
                                    "RETORNO_PAGAMENTO_ELETRONICO TIPO_NUMERACAO_BOLETO NUMERO_DOCUMENTO_BOLETO COLUNA_VENCIMENTO "
                                    "LINHA_VENCIMENTO DESCRICAO_VENCIMENTO ANO_QUANTIDADE_CASAS LEIAUTE_PAGFOR CODIGO_ISPB "
                                    "VERSAO_LEIAUTE_ARQUIVO_PAGFOR DENSIDADE_GRAVACAO_PAGFOR NUMERO_INICIAL_REMESSA_PAGFOR")
                                .split(' ');
  // Exact names are tried first, then prefixes, then the number 1. NUMERO_INICIAL_REMESSA_PAGFOR
  // gets 1, because REMESSA only counts at the start of a name, while REMESSA_PAGAMENTO_ELETRONICO
  // gets the text "x". A new text column of the bank needs its own rule here.
  auto valorBanco = [](const QString& c) -> Variant {
    if (c == "CODIGO_BANCO") return Variant(399);
    if (c == "NOME") return Variant("HSBC BANK BRASIL S.A.");
    if (c == "TIPO_NUMERACAO_BOLETO") return Variant("B");
    if (c == "NUMERO_DOCUMENTO_BOLETO") return Variant("T");
    if (c == "LEIAUTE_PAGFOR") return Variant("CNAB 240");
    if (c == "CODIGO_ISPB") return Variant("01701201");
    if (c == "VERSAO_LEIAUTE_ARQUIVO_PAGFOR") return Variant("089");
    if (c == "DESCRICAO_VENCIMENTO") return Variant("BOM PARA ");
    if (c == "DIGITO_IMPRESSORA_CHEQUE") return Variant("1");
    if (c.startsWith("HOME") || c.startsWith("ENDERECO") || c.startsWith("CIDADE") || c.startsWith("CEP") ||
        c.startsWith("REMESSA") || c.startsWith("RETORNO") || c.startsWith("DENSIDADE"))
      return Variant("x");
    return Variant(1);
  };
  // One statement with its parameters; nome only labels a failure. The statements run in array
  // order on the same database and their effects stay for the checks after the loop, such as the
  // key written to homologation row 3. Some of them refer to rows that must already be there, like
  // title 1000 and account 1.
  struct Caso {
    const char* nome;
    QString sql;
    std::vector<P> params;
  } casos[] = {
      {"cheque of a receipt", insertCom("KOLVA_FIN.CHEQUE_PRE", cheque), binds(cheque, valorDe)},
      {"title written by the list", insertCom("KOLVA_FIN.TITULO_RECEBER", titulo), binds(titulo, valorDe)},
      {"bank of the register", insertCom("KOLVA_FIN.BANCO", banco), binds(banco, valorBanco)},
      {"bank register list",
       "SELECT B.CODIGO_BANCO, B.NOME, B.HOME_PAGE, B.PROCEDURE_IMPRIME_BOLETO, B.CODIGO_EMPRESA_BANCO, B.DIGITO_EMPRESA_BANCO, "
       "B.POS_ID_TITULO_CODIGO_BARRA, B.TAM_ID_TITULO_CODIGO_BARRA, B.OBSERVACAO_BOLETO, B.NUMERO_BOLETO, "
       "B.REMESSA_COBRANCA_ELETRONICA, B.RETORNO_COBRANCA_ELETRONICA, B.PREFIXO_REMESSA, B.EXTENSAO_REMESSA, B.PREFIXO_RETORNO, "
       "B.EXTENSAO_RETORNO, B.LOCAL_PAGAMENTO, B.PREFIXO_BOLETO, B.VERSAO_LEIAUTE_ARQUIVO, B.VERSAO_LEIAUTE_LOTE, "
       "B.DENSIDADE_GRAVACAO, C.NUMERO_CONTA, C.NOME NOME_CONTA_CORRENTE FROM KOLVA_FIN.BANCO B, KOLVA_FIN.CONTA_CORRENTE C "
       "WHERE C.SEQUENCIAL_CONTA_CORRENTE (+) = B.SEQUENCIAL_CONTA_CORRENTE ORDER BY B.CODIGO_BANCO",
       {}},
      {"account lookup of the working capital",
       "select numero_conta, c.nome, a.nome, sequencial_conta_corrente from KOLVA_FIN.CONTA_CORRENTE c, KOLVA_FIN.AGENCIA a "
       "where c.sequencial_agencia = a.sequencial_agencia and c.ativa = 'S' and c.codigo_empresa = 1 and a.codigo_banco = 237",
       {}},
      {"slip columns of the account",
       "SELECT CT.NOME, CT.IMPRIME_ENDERECO_CEDENTE, CT.USO_BANCO_COBRANCA, CT.IMPRIME_DIGITO_VERIFICADOR, CT.NOSSO_NUMERO_REGRA_PADRAO, "
       "CT.ACEITE_COBRANCA, CT.CODIGO_EMPRESA_BANCO, CT.IDENTIFICACAO_EMPRESA_COBRANCA, CT.UTILIZA_COBREBEMX, "
       "CT.LINHA_DIGITAVEL_RECIB_PAGADOR, CT.NOME_BENEFICIARIO, CT.NOSSO_NUMERO_INI, CT.NOSSO_NUMERO_FIM, CT.PREFIXO_BOLETO, "
       "CT.QUANTIDADE_RESTA_MSG, CT.FLAG_MENSAGEM, CT.NUMERO_CONTA, CT.DIGITO, CT.ID_TIPO_CONTA, NVL(CT.CIP, '000') CIP, "
       "CT.ENDERECO, CT.NUMERO, CT.BAIRRO, CT.CIDADE, CT.UF, CT.CEP, CT.IMPRIME_SACADOR_AVALISTA, CT.SACADOR_AVALISTA, "
       "CT.CPF_CNPJ_AVALISTA, NVL(CT.BOLETO_RESPONSABILIDADE, 'B') BOLETO_RESPONSABILIDADE, CT.CODIGO_CEDENTE, CT.DIGITO_CEDENTE, "
       "CT.CODIGO_CONVENIO_PAGAMENTO, CT.CODIGO_OPERACAO, NVL(CT.TIPO_IMPRESSAO_PLUGBOLETO, 0) T, CT.UTILIZA_OBSERVACAO_BOLETO, "
       "CT.OBSERVACAO_BOLETO, CT.GERAR_OBS_PADRAO_VARIAVEIS, CT.TIPO_REMESSA FROM KOLVA_FIN.CONTA_CORRENTE CT "
       "WHERE CT.SEQUENCIAL_CONTA_CORRENTE = 1",
       {}},
      {"homologation key of a slip",
       "UPDATE KOLVA_FIN.HOMOLOGACAO_BOLETO SET CHAVE_BOLETO = :CHAVE, HOMOLOGADO = NVL(HOMOLOGADO, 0), "
       "DATA_CHAVE_BOLETO = SYSDATE, USUARIO_CHAVE_BOLETO = USER, VERSAO_CHAVE_BOLETO = 2 WHERE ID_HOMOLOGACAO_BOLETO = 3",
       {P{"CHAVE", Variant(QString(6000, QLatin1Char('k')))}}},
      {"homologation divergences",
       "INSERT INTO KOLVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO (SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA, "
       "SEQUENCIAL_TITULO_RECEBER, CAMPO_ALTERADO, VALOR_ANTIGO, VALOR_NOVO) VALUES (3, 3, 1009, 'CARTEIRA', '101', '102')",
       {}},
      {"cheque receipt of a title",
       "INSERT INTO KOLVA_FIN.RECEBIMENTO_TITULO_CHEQUE (ID_RECEBIMENTO_TITULO_CHEQUE, SEQUENCIAL_TITULO_RECEBER, CONTA_ACRESCIMO1, "
       "CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, DATA, CONTA_ACRESCIMO2, "
       "CONTA_DESCONTO1, CONTA_DESCONTO2) VALUES (kolva_fin.sq_recebimento_titulo_cheque.nextval, 1000, 0, 2, 10, 10, 0, 0, 0, 0, "
       "SYSDATE, 0, 0, 0)",
       {}},
      {"bank movement of a receipt",
       "INSERT INTO KOLVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_COBRANCA, CODIGO_OBJETO_CUSTO, "
       "SEQUENCIAL_CONTA_CORRENTE, DATA, CODIGO_EMPENHO, CODIGO_HISTORICO, CODIGO_ESPECIE_MOVIMENTO, DOCUMENTO, COMPLEMENTO, NOMINAL, "
       "VALOR, DATA_CONCILIACAO, ORIGEM) VALUES (KOLVA_FIN.SQ_MOVIMENTO_BANCARIO.NEXTVAL, NULL, NULL, 1, TRUNC(SYSDATE), NULL, 1, "
       "'CRE', '1', NULL, NULL, 10, NULL, 'R')",
       {}},
      {"instruction of a title",
       "INSERT INTO KOLVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, CODIGO_INSTRUCAO_COBRANCA, SEQUENCIAL_TITULO_RECEBER, "
       "DATA, USUARIO, COMPLEMENTO, OBSERVACAO, DATA_CRIACAO) VALUES (kolva_fin.sq_instrucao_titulo.nextval, 1, 1000, SYSDATE, UID, "
       "'5', 'PROTESTAR', SYSDATE)",
       {}},
      {"settlement kinds offered",
       "SELECT T.CODIGO_TIPO_BAIXA, T.DESCRICAO, T.TIPO FROM KOLVA_FIN.TIPO_BAIXA T WHERE RECEBER = 1 "
       "AND kolva_fin.pkg_tipo_baixa.permissao_usuario(codigo_tipo_baixa) = 1 AND T.TIPO IN ('C','B','V','D','F','N')",
       {}},
  };
  // Comparing the message with an empty text makes a failure print the database's own error next
  // to the case name. EXPECT rather than ASSERT lets the remaining statements run after one has
  // failed, so a single run shows every broken one.
  for (const auto& c : casos) EXPECT_EQ(erro(c.sql, c.params), QString()) << c.nome;

  // Running without an error is not enough, so one value per inserted row is read back. The CPF
  // must come back with its dots and dash, which needs a text column wide enough for 14
  // characters.
  EXPECT_EQ(one("SELECT CPF FROM KOLVA_FIN.CHEQUE_PRE WHERE SEQUENCIAL_CHEQUE_PRE = 7").toString(), QStringLiteral("123.456.789-09"));
  // MANUAL stands second to last among more than fifty columns, so finding its value under that
  // name shows that the long list and its parameters stayed in step.
  EXPECT_EQ(one("SELECT MANUAL FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 7").toInt(), 7);
  EXPECT_EQ(one("SELECT NOME FROM KOLVA_FIN.BANCO WHERE CODIGO_BANCO = 399").toString(), QStringLiteral("HSBC BANK BRASIL S.A."));
  // The scrambled key is kept whole, and the database gave the new homologation row its key.
  EXPECT_EQ(one("SELECT LENGTH(CHAVE_BOLETO) FROM KOLVA_FIN.HOMOLOGACAO_BOLETO WHERE ID_HOMOLOGACAO_BOLETO = 3").toInt(), 6000);
  // The insert leaves out ID_HOMOLOGACAO_BOLETO on purpose, and the row is found again by its
  // species.
  run("INSERT INTO KOLVA_FIN.HOMOLOGACAO_BOLETO (ID_ESPECIE_COBRANCA, SEQUENCIAL_CONTA_CORRENTE, VERSAO_PATCH) VALUES (6, 6, '1.0')");
  // Only a lower bound is checked, so the test does not depend on how many keys were drawn before.
  // Starting at 100 keeps generated keys away from low fixed ones such as row 3 above.
  EXPECT_GE(num("SELECT ID_HOMOLOGACAO_BOLETO FROM KOLVA_FIN.HOMOLOGACAO_BOLETO WHERE ID_ESPECIE_COBRANCA = 6"), 100);
}

// The value functions over a title's receipts, at dates before, on and after them.
TEST_F(Receber, ValuesFollowTheReceiptsOfATitle) {
  // 1000 due 10/05/2026, 1.5 a day, fine 2 %; 400 received on 12/05 by cash, 100 cancelled on 20/05.
  titulo(1, 1000, "10/05/2026", "MULTA, MORA_DIARIA", "2, 1.5");
  // Gross and net differ by 10 here so that the cases can tell which of the two a function adds
  // up.
  recebimentoFatura(1, 3, 400, 410, "12/05/2026");
  // Kind 6 is the cancellation: it reduces the open value like any receipt, but VALOR_CANCELADO
  // reports it separately.
  recebimentoFatura(1, 6, 100, 100, "20/05/2026");
  // A receipt counts from its own day on: nothing on 11/05, 400 on 12/05. Without a date both
  // count, giving 400 + 100 = 500 received and 1000 - 500 = 500 open. VALOR_LIQUIDADO adds net
  // amounts instead, 410 + 100 = 510. On 15/05 the second receipt is still to come, so 1000 - 400
  // = 600 is open and the charges are worked out on that day.
  struct Caso {
    const char* expr;
    double valor;
  } casos[] = {
      {"VALOR_RECEBIDO(1)", 500},
      {"VALOR_RECEBIDO(1, TO_DATE('11/05/2026','DD/MM/YYYY'))", 0},
      {"VALOR_RECEBIDO(1, TO_DATE('12/05/2026','DD/MM/YYYY'))", 400},
      {"VALOR_LIQUIDADO(1, TO_DATE('31/05/2026','DD/MM/YYYY'), 1)", 510},
      {"VALOR_ABERTO(1)", 500},
      {"VALOR_ABERTO(1, TO_DATE('15/05/2026','DD/MM/YYYY'))", 600},
      {"VALOR_CANCELADO(1)", 100},
      {"VALOR_MULTA(1, TO_DATE('15/05/2026','DD/MM/YYYY'))", 12},          // 2 % of the 600 open
      {"VALOR_MORA(1, TO_DATE('15/05/2026','DD/MM/YYYY'))", 7.5},          // 5 days
      {"VALOR_ATUALIZADO(1, TO_DATE('15/05/2026','DD/MM/YYYY'))", 619.5},  // 600 + 12 + 7.5
  };
  // Every expression is a call on the same package, so the cases name only the function and its
  // arguments.
  for (const auto& c : casos)
    EXPECT_DOUBLE_EQ(num(QStringLiteral("select KOLVA_FIN.PKG_TITULO_RECEBER.%1 from dual").arg(c.expr)), c.valor) << c.expr;
  // The function outside the package must give the same answer as the package's own.
  EXPECT_DOUBLE_EQ(num("select KOLVA_FIN.VALOR_RECEBIDO(1) from dual"), 500);
}

// Under "METODO_C" the fine is stored as an amount and the daily interest as a percentage.
TEST_F(Receber, FineAndInterestFollowTheConfiguration) {
  // The columns have to exist before the UPDATE below names them, and changing the table is done
  // as its owner. Should the ALTER fail while the columns are not there, that UPDATE raises the
  // error, so the empty handler does not hide it from the test.
  try {
    kolvatest::DdlDoDono(*engine, "ALTER TABLE KOLVA.CONFIG_KOLVA ADD (CALCULO_MORA VARCHAR2(20), CALCULO_MULTA VARCHAR2(20))");
  } catch (const rtl::EDatabaseError&) {   // the configuration has them already
  }
  // One setting is written in small letters and the other in capitals, and both must take effect,
  // so the server has to compare them without regard to case.
  run("UPDATE KOLVA.CONFIG_KOLVA SET CALCULO_MORA = 'metodo_c', CALCULO_MULTA = 'METODO_C'");
  titulo(1, 1000, "10/05/2026", "MULTA, MORA_DIARIA", "100, 2");
  // Taken as an amount the fine is 100; read as a percentage of the 1000 open it would be 1000.
  EXPECT_DOUBLE_EQ(num("select KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_MULTA(1, TO_DATE('13/05/2026','DD/MM/YYYY')) from dual"), 100);
  // 2 % of 1000 is 20 a day, and the three days from 10/05 to 13/05 make 60. Read as an amount per
  // day it would be only 6.
  EXPECT_DOUBLE_EQ(num("select KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_MORA(1, TO_DATE('13/05/2026','DD/MM/YYYY')) from dual"), 60);
}

// Receipt rows settle and re-open their titles: in full, in part, with a receipt of no amount,
// and a cancellation that deletes them.
TEST_F(Receber, ReceiptRowsSettleTheirTitles) {
  // The rebate given next leaves 1000 - 100 = 900 to pay, so title 1 shows that a receipt below
  // the face value can still close a title.
  titulo(1, 1000, "10/05/2026");
  run("UPDATE KOLVA_FIN.TITULO_RECEBER SET ABATIMENTO = 100 WHERE SEQUENCIAL_TITULO_RECEBER = 1");
  titulo(2, 500, "10/05/2026");
  titulo(3, 300, "10/05/2026");
  // The checks below read the result by position: 0 is the amount received, 1 the settlement day,
  // 2 the settlement kind and 3 the user.
  const QString estado = QStringLiteral(
      "SELECT VALOR_RECEBIDO, TO_CHAR(DATA_BAIXA, 'DD/MM/YYYY'), CODIGO_TIPO_BAIXA, USUARIO_BAIXA FROM KOLVA_FIN.TITULO_RECEBER "
      "WHERE SEQUENCIAL_TITULO_RECEBER = :T");
  // Reads the title afresh on each call. A row kept in r does not follow later changes, so it has
  // to be assigned again after every statement whose effect is checked.
  auto linha = [&](int t) { return run(estado, {P{"T", Variant(t)}}).rows.at(0); };

  // The bank movement is written first because the receipt below refers to it by key 500.
  run("INSERT INTO KOLVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, DATA, VALOR, ORIGEM) "
      "VALUES (500, 1, TO_DATE('12/05/2026','DD/MM/YYYY'), 1100, 'R')");
  // Gross 900 covers exactly what the rebate left, and the net 920 is that plus the addition of
  // 20. The date carries a time of day, so the view of the cancellation below has a day to show
  // that was entered with hours.
  run("INSERT INTO KOLVA_FIN.RECEBIMENTO_TITULO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_TITULO_RECEBER, CONTA_ACRESCIMO1, "
      "CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, DATA, CONTA_ACRESCIMO2, "
      "CONTA_DESCONTO1, CONTA_DESCONTO2) VALUES (500, 1, 0, 1, 900, 920, 20, 0, 0, 0, TO_DATE('12/05/2026 15:30','DD/MM/YYYY HH24:MI'), 0, 0, 0)");
  auto r = linha(1);
  // The title adds up the gross 900, not the net 920: additions paid on top do not count towards
  // its value.
  EXPECT_DOUBLE_EQ(r[0].toFloat(), 900);
  EXPECT_EQ(r[1].toString(), QStringLiteral("12/05/2026"));   // the day of the receipt
  EXPECT_EQ(r[2].toInt(), 1);
  EXPECT_EQ(r[3].toString(), QStringLiteral("KOLVA"));
  // The insert named neither USUARIO nor DATA_CRIACAO, so finding both filled shows that the
  // database stamps who wrote the receipt and when.
  EXPECT_EQ(one("SELECT USUARIO FROM KOLVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = 500 "
                "AND DATA_CRIACAO IS NOT NULL").toString(),
            QStringLiteral("KOLVA"));

  recebimentoFatura(2, 3, 200, 200, "13/05/2026");   // in part: still open
  r = linha(2);
  EXPECT_DOUBLE_EQ(r[0].toFloat(), 200);
  // 200 of 500 leaves 300 open, so the amount received grows while the settlement day stays null.
  // DATA_BAIXA is what marks a title as closed.
  EXPECT_TRUE(r[1].isNull());
  recebimentoFatura(2, 3, 300, 300, "14/05/2026");   // the rest
  // 200 + 300 reaches the full 500, and the title takes the day of the receipt that completed it,
  // not that of the first one.
  EXPECT_EQ(linha(2)[1].toString(), QStringLiteral("14/05/2026"));
  // The receipt named no key: the database gave each one.
  EXPECT_EQ(num("SELECT COUNT(*) FROM KOLVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_TITULO_RECEBER = 2 "
                "AND SEQUENCIAL_RECEBIMENTO_FATURA IS NOT NULL"),
            2);

  // The amount received stays 0 with 300 never paid, so code that judged a title by comparing
  // amounts would still call it open. The settlement day is the only sign that it is closed.
  recebimentoFatura(3, 3, 0, 0, "15/05/2026");   // an integral return: nothing received, the title closed
  r = linha(3);
  EXPECT_DOUBLE_EQ(r[0].toFloat(), 0);
  EXPECT_EQ(r[1].toString(), QStringLiteral("15/05/2026"));

  // A receipt written as texts in the session's formats settles once the database has converted them.
  titulo(4, 300, "10/05/2026");
  // The amounts use a decimal comma and the day is plain text, as a user would type them. The
  // additions, discounts and their accounts are left out as well, and the title must still settle
  // for the gross 300 rather than the net 301,50.
  run("INSERT INTO KOLVA_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_TITULO_RECEBER, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, DATA) "
      "VALUES (4, 3, :B, :L, :D)",
      {P{"B", Variant("300,00")}, P{"L", Variant("301,50")}, P{"D", Variant("16/05/2026")}});
  r = linha(4);
  EXPECT_DOUBLE_EQ(r[0].toFloat(), 300);
  EXPECT_EQ(r[1].toString(), QStringLiteral("16/05/2026"));

  // Cancelling the settlements.
  run("DELETE FROM KOLVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = 500 AND SEQUENCIAL_TITULO_RECEBER = 1");
  // Losing its only receipt takes title 1 back to the start: nothing received, and both the
  // settlement day and the kind cleared.
  r = linha(1);
  EXPECT_DOUBLE_EQ(r[0].toFloat(), 0);
  EXPECT_TRUE(r[1].isNull());
  EXPECT_TRUE(r[2].isNull());
  // The condition on the gross amount picks only the second of the two receipts. Title 2 must fall
  // back to the first one's 200 and open again, which shows that the total follows the remaining
  // rows instead of being reset to 0.
  run("DELETE FROM KOLVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_TITULO_RECEBER = 2 AND VALOR_BRUTO = 300");
  r = linha(2);
  EXPECT_DOUBLE_EQ(r[0].toFloat(), 200);
  EXPECT_TRUE(r[1].isNull());

  // Each cancelled receipt is in the title's cancellation history: its settlement day and net amount.
  const auto h = run("SELECT SEQUENCIAL_TITULO_RECEBER, TO_CHAR(DATA_LIQUIDACAO, 'DD/MM/YYYY'), VALOR, USUARIO "
                     "FROM KOLVA_FIN.V_CANCELAMENTO_TIT_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER IN (1, 2) "
                     "ORDER BY SEQUENCIAL_TITULO_RECEBER")
                     .rows;
  // The rows are indexed right below, so a wrong count has to stop the test here. The order by
  // title puts title 1 in h[0] and title 2 in h[1].
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0][0].toInt(), 1);
  EXPECT_EQ(h[0][1].toString(), QStringLiteral("12/05/2026"));
  // The history keeps the net 920, unlike the title, which had counted the gross 900.
  EXPECT_DOUBLE_EQ(h[0][2].toFloat(), 920);
  EXPECT_EQ(h[0][3].toString(), QStringLiteral("KOLVA"));
  EXPECT_EQ(h[1][0].toInt(), 2);
  EXPECT_DOUBLE_EQ(h[1][2].toFloat(), 300);
}

// A conversion settles its origin titles by the conversion kind; undoing it re-opens them and
// deletes the new titles.
TEST_F(Receber, ConversionSettlesItsOriginsAndUndoingItRemovesTheNewTitles) {
  // Two origins of 700 and 300 are exchanged for title 3 of 1000, whose ORIGEM 'O' marks it apart
  // from the other two.
  titulo(1, 700, "10/05/2026");
  titulo(2, 300, "11/05/2026");
  titulo(3, 1000, "10/06/2026", "ORIGEM", "'O'");
  run("INSERT INTO /*PRG# 8003*/ kolva_fin.conversao_titulo_receber(sequencial_conversao, data, codigo_cliente) "
      "VALUES (kolva_fin.sq_conversao_titulo_receber.nextval, TO_DATE('15/05/2026','DD/MM/YYYY'), 1)");
  // In Oracle, CURRVAL only has a value after NEXTVAL was drawn in the same session, so this has
  // to follow the insert above on the same connection.
  const Variant conversao = one("SELECT kolva_fin.sq_conversao_titulo_receber.currval FROM DUAL");
  // Each item row links the conversion to one title, either as origin or as destination, and
  // leaves the other side null. Two origins and one destination therefore take three rows.
  const QString item = QStringLiteral(
      "INSERT INTO kolva_fin.item_conversao_receber (sequencial_item_conversao, sequencial_conversao, sequencial_titulo_origem, "
      "sequencial_titulo_destino) VALUES (kolva_fin.sq_item_conversao_receber.nextval, :c, :o, :d)");
  run(item, {P{"C", conversao}, P{"O", Variant(1)}, P{"D", Variant()}});
  run(item, {P{"C", conversao}, P{"O", Variant(2)}, P{"D", Variant()}});
  run(item, {P{"C", conversao}, P{"O", Variant()}, P{"D", Variant(3)}});
  // The settlement day is the conversion's own date, 15/05/2026, and not the day the test runs.
  // Kind 4 is the one a conversion settles by.
  EXPECT_EQ(num("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER IN (1, 2) "
                "AND TO_CHAR(DATA_BAIXA, 'DD/MM/YYYY') = '15/05/2026' AND CODIGO_TIPO_BAIXA = 4"),
            2);
  // A destination item must not settle its title: the new title is what the client owes from now
  // on.
  EXPECT_TRUE(one("SELECT DATA_BAIXA FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 3").isNull());

  // The items go before the conversion they belong to. The block uses the same placeholder twice,
  // yet it is bound once by name. Nothing here touches the titles, so re-opening the origins and
  // removing title 3 must follow from the deleted rows.
  run("BEGIN delete from kolva_fin.item_conversao_receber i where i.sequencial_conversao = :sequencial_conversao; "
      "delete from kolva_fin.conversao_titulo_receber c where c.sequencial_conversao = :sequencial_conversao; END;",
      {P{"SEQUENCIAL_CONVERSAO", conversao}});
  EXPECT_EQ(num("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER IN (1, 2) AND DATA_BAIXA IS NULL"), 2);
  EXPECT_EQ(num("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 3"), 0);
}

// The our-number: the account's next number when the bank numbers per account, the bank's
// otherwise, kept once given, from the account's first number on, and given past the range's end
// (the slip's range check warns).
TEST_F(Receber, OurNumberComesFromTheAccountOrTheBank) {
  // The procedure returns nothing; it writes the number into the title, so each result is read
  // back with the query below.
  const QString gera = QStringLiteral("BEGIN kolva_fin.pkg_titulo_receber.geranossonumero(:t); END;");
  const QString numero = QStringLiteral("SELECT NUMERO_TITULO_BANCO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T");
  // The '.' in title 1 stands for a number not given yet, and the title is numbered all the same.
  // Title 3 shares account 3 but already has a real number.
  titulo(1, 10, "10/05/2026", "CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE, NUMERO_TITULO_BANCO", "33, 3, '.'");   // account 3: last 55
  titulo(2, 10, "10/05/2026", "CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE", "237, 1");   // bank 237 numbers: last 2500
  titulo(3, 10, "10/05/2026", "CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE, NUMERO_TITULO_BANCO", "33, 3, '777'");
  titulo(4, 10, "10/05/2026", "CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE", "341, 5");   // account 5: range ends at 99999999
  // Title 2 is numbered apart, below, to cover the call that passes the argument by its name. The
  // procedure's parameter name is thus part of what the windows depend on.
  for (int t : {1, 3}) run(gera, {P{"T", Variant(t)}});
  run("begin kolva_fin.pkg_titulo_receber.geranossonumero(p_sequencial_titulo_receber => :t); end;", {P{"T", Variant(2)}});
  // Account 3 goes from 55 to 56 and bank 237 from 2500 to 2501, while title 3 keeps 777.
  EXPECT_EQ(one(numero, {P{"T", Variant(1)}}).toString(), QStringLiteral("56"));
  EXPECT_EQ(one(numero, {P{"T", Variant(2)}}).toString(), QStringLiteral("2501"));
  EXPECT_EQ(one(numero, {P{"T", Variant(3)}}).toString(), QStringLiteral("777"));
  // Title 3 was handled after title 1 on the same account, so a counter at 56 and not 57 shows
  // that keeping a number uses none up.
  EXPECT_DOUBLE_EQ(num("SELECT NUMERO_BOLETO FROM KOLVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = 3"), 56);
  EXPECT_DOUBLE_EQ(num("SELECT NUMERO_BOLETO FROM KOLVA_FIN.BANCO WHERE CODIGO_BANCO = 237"), 2501);

  // The counter is put on the last number of the range, so the next one, 100000000, is the first
  // beyond it.
  run("UPDATE KOLVA_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = 99999999 WHERE SEQUENCIAL_CONTA_CORRENTE = 5");
  run(gera, {P{"T", Variant(4)}});
  EXPECT_EQ(one(numero, {P{"T", Variant(4)}}).toString(), QStringLiteral("100000000"));
  // A bank without a numbering kind numbers by itself; an account's first number is the least.
  run("UPDATE KOLVA_FIN.BANCO SET TIPO_NUMERACAO_BOLETO = NULL, NUMERO_BOLETO = NULL WHERE CODIGO_BANCO = 756");
  // With the bank's counter null there is no last number to add one to, so the account's first
  // number, 500, is used as it is. The bank's counter then has to hold 500, so that the next slip
  // continues from there.
  run("UPDATE KOLVA_FIN.CONTA_CORRENTE SET NOSSO_NUMERO_INI = 500 WHERE SEQUENCIAL_CONTA_CORRENTE = 6");
  titulo(5, 10, "10/05/2026", "CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE", "756, 6");
  run(gera, {P{"T", Variant(5)}});
  EXPECT_EQ(one(numero, {P{"T", Variant(5)}}).toString(), QStringLiteral("500"));
  EXPECT_DOUBLE_EQ(num("SELECT NUMERO_BOLETO FROM KOLVA_FIN.BANCO WHERE CODIGO_BANCO = 756"), 500);
}

// Small server functions on a table of inputs and outputs.
TEST_F(Receber, ServerFunctionsAnswerAsTheWindowsRelyOn) {
  // In May 2026 the 16th is a Saturday and the 17th a Sunday, so both move to Monday the 18th,
  // while Friday the 15th stays. The assignor code loses its dash and is filled with zeros to
  // eight places for bank 237 and to six for bank 341; bank 422 leaves it as given.
  struct Caso {
    const char* expr;
    const char* esperado;
  } casos[] = {
      {"kolva_fin.pkg_titulo_receber.formatanumerotituloreceber(1, 'A123', 3, null, null)", "A123-03"},
      {"kolva_fin.pkg_titulo_receber.formatanumerotituloreceber(5, 'A123', 3, null, null)", "A123/003"},   // company 5's own
      {"kolva_fin.pkg_titulo_receber.formatanumerotituloreceber(5, 'A123', 3, '-', '0')", "A123-3"},
      {"kolva_fin.pkg_titulo_receber.formatanumerotituloreceber(1, 'A123', null, null, null)", "A123"},
      {"TO_CHAR(KOLVA_FIN.PKG_FINANCEIRO.VENCIMENTO_PRORROGADO(1, TO_DATE('16/05/2026','DD/MM/YYYY')), 'DD/MM/YYYY')", "18/05/2026"},
      {"TO_CHAR(KOLVA_FIN.PKG_FINANCEIRO.VENCIMENTO_PRORROGADO(1, TO_DATE('17/05/2026','DD/MM/YYYY')), 'DD/MM/YYYY')", "18/05/2026"},
      {"TO_CHAR(KOLVA_FIN.PKG_FINANCEIRO.VENCIMENTO_PRORROGADO(1, TO_DATE('15/05/2026','DD/MM/YYYY')), 'DD/MM/YYYY')", "15/05/2026"},
      {"KOLVA_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE(237, '12345-6')", "00123456"},
      {"KOLVA_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE(341, '2345' || '6')", "023456"},
      {"KOLVA_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE(422, '123')", "123"},
      {"KOLVA_FIN.PKG_TIPO_BAIXA.PERMISSAO_CONTA_CORRENTE(2, 1)", "1"},   // the cheque kind lists account 1
      {"KOLVA_FIN.PKG_TIPO_BAIXA.PERMISSAO_CONTA_CORRENTE(2, 3)", "0"},
      {"KOLVA_FIN.PKG_TIPO_BAIXA.PERMISSAO_CONTA_CORRENTE(1, 3)", "1"},   // the bank kind lists none
      {"KOLVA_FIN.PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO(4)", "1"},     // KOLVA may withdraw from the bank
      {"KOLVA_FIN.PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO(1)", "1"},
      {"KOLVA_FIN.PKG_TITULO_RECEBER.POSSUI_RETIRADA_BANCO(1002)", "1"},
      {"KOLVA_FIN.PKG_TITULO_RECEBER.POSSUI_RETIRADA_BANCO(1001)", "0"},
      {"KOLVA_FIN.PKG_TITULO_RECEBER.CODIGO_TRANSACAO(1003, 'B')", "501"},
      {"KOLVA_FIN.PARCELA(1000)", "001"},
      {"KOLVA_FIN.CARTEIRA_ATUAL(1000)", "9"},
      {"KOLVA_FIN.DESCRICAO_TITULO_RECEBER(1001)", "Construtora Horizonte Ltda"},
      {"KOLVA_FIN.DESCRICAO_REPRESENTANTE(2)", "AGENTE SUL COMÉRCIO LTDA"},
      {"KOLVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO(5, TRUNC(SYSDATE))", "1250"},
      {"KOLVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO(5, TRUNC(SYSDATE) + 29)", "0"},
  };
  for (const auto& c : casos) {
    const Variant v = one(QStringLiteral("select %1 from dual").arg(QLatin1String(c.expr)));
    // An expected text that reads as a number is compared as one, so that 1250 matches however the
    // server's number would be written out. Texts starting with 0 are compared letter by letter:
    // as numbers, "00123456" and "123456" would be equal and lost leading zeros would pass. "0"
    // itself also takes that path.
    bool numero = false;
    const double esperado = QString::fromUtf8(c.esperado).toDouble(&numero);
    if (numero && c.esperado[0] != '0')
      EXPECT_DOUBLE_EQ(v.toFloat(), esperado) << c.expr;
    else
      EXPECT_EQ(v.toString(), QString::fromUtf8(c.esperado)) << c.expr;
  }

  // This has to come after the loop, whose expected permissions are those of KOLVA. Under CAIXA
  // instruction 4 is refused while 1 stays allowed, so the answer depends on both the user and the
  // instruction.
  setUser(QStringLiteral("CAIXA"), 7);
  EXPECT_EQ(one("select KOLVA_FIN.PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO(4) from dual").toInt(), 0);
  EXPECT_EQ(one("select KOLVA_FIN.PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO(1) from dual").toInt(), 1);
}

// A cheque's deletion cancels the receipts it paid; a cheque in custody stays.
TEST_F(Receber, DeletingAChequeReopensTheTitlesItPaid) {
  // Checks the starting point: if the demo title were open already, the check after the deletion
  // would prove nothing.
  EXPECT_FALSE(one("SELECT DATA_BAIXA FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1012").isNull());
  run("BEGIN kolva_fin.pkg_cheque_pre.excluir(:sequencial_cheque_pre); END;", {P{"SEQUENCIAL_CHEQUE_PRE", Variant(5)}});
  EXPECT_TRUE(one("SELECT DATA_BAIXA FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1012").isNull());
  EXPECT_EQ(num("SELECT COUNT(*) FROM KOLVA_FIN.CHEQUE_PRE WHERE SEQUENCIAL_CHEQUE_PRE = 5"), 0);
  // The links between cheque and receipts must go too, or they would point to a cheque that no
  // longer exists.
  EXPECT_EQ(num("SELECT COUNT(*) FROM KOLVA_FIN.LINK_RECEBIMENTO_CHEQUE WHERE SEQUENCIAL_CHEQUE_PRE = 5"), 0);

  // The refusal must name the custody, since an unrelated error would also leave the cheque in
  // place. The count afterwards confirms that the failed call deleted nothing.
  EXPECT_TRUE(erro("BEGIN kolva_fin.pkg_cheque_pre.excluir(:c); END;", {P{"C", Variant(1)}}).contains(QStringLiteral("custódia")));
  EXPECT_EQ(num("SELECT COUNT(*) FROM KOLVA_FIN.CHEQUE_PRE WHERE SEQUENCIAL_CHEQUE_PRE = 1"), 1);
}

// Substitute and complementary titles born of a slip, and undoing them.
TEST_F(Receber, ComplementaryAndSubstituteTitles) {
  // Title 1001: 2300, fine 2 %, 0.76 a day, overdue.
  const double aberto = num("select KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(1001, TRUNC(SYSDATE)) from dual");
  // Taken before anything is generated, because the source title is settled by the conversion and
  // its updated value is needed for the comparisons further down. Here it is 2300 + 46 + 11.40 =
  // 2357.40.
  const double atualizado = num("select KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(1001, TRUNC(SYSDATE)) from dual");
  EXPECT_DOUBLE_EQ(aberto, 2300);
  EXPECT_DOUBLE_EQ(atualizado, 2300 + 46 + 15 * 0.76);   // fine 2 % of 2300, 15 days of interest
  // :o chooses the kind of title, C for complementary or S for substitute, and :v the value it
  // carries, VT for the updated value or VA for the open one. The block commits, so what it
  // generates cannot be rolled back afterwards and is removed by the matching undo call.
  const QString gera = QStringLiteral(
      " begin kolva_fin.pkg_titulo_receber.gera_titulo_complementar(:t, :n, null, null, null, null, TRUNC(SYSDATE) + 5, :o, :v); "
      "commit; end;");
  // Finds the new title by its number, but only when a conversion item of origin B points to it as
  // destination. A title created without that link would not be found.
  const QString gerado = QStringLiteral(
      "SELECT T.VALOR FROM KOLVA_FIN.TITULO_RECEBER T, KOLVA_FIN.ITEM_CONVERSAO_RECEBER I WHERE I.SEQUENCIAL_TITULO_DESTINO = "
      "T.SEQUENCIAL_TITULO_RECEBER AND I.ORIGEM = 'B' AND T.NUMERO_TITULO = :N");
  // The new title carries the value of the option; its daily interest (an amount here) follows its
  // value, its fine (a percentage) stays; the conversion settles the source.
  run(gera, {P{"T", Variant(1001)}, P{"N", Variant("C-1")}, P{"O", Variant("C")}, P{"V", Variant("VT")}});
  EXPECT_DOUBLE_EQ(one(gerado, {P{"N", Variant("C-1")}}).toFloat(), std::round(atualizado * 100) / 100);
  // The rate is scaled by new value over old value and rounded to four places: 0.76 * 2357.40 /
  // 2300 = 0.77897, which gives 0.7790.
  EXPECT_DOUBLE_EQ(one("SELECT MORA_DIARIA FROM KOLVA_FIN.TITULO_RECEBER WHERE NUMERO_TITULO = 'C-1'").toFloat(),
                   std::round(0.76 * std::round(atualizado * 100) / 100 / 2300 * 10000) / 10000);
  EXPECT_DOUBLE_EQ(one("SELECT MULTA FROM KOLVA_FIN.TITULO_RECEBER WHERE NUMERO_TITULO = 'C-1'").toFloat(), 2);
  EXPECT_FALSE(one("SELECT DATA_BAIXA FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1001").isNull());

  // The undo takes the source title's key, not that of the title it removes.
  run("begin kolva_fin.pkg_titulo_receber.exclui_titulo_complementar(:t); commit; end;", {P{"T", Variant(1001)}});
  // The join finds nothing once the title and its item are gone, and the helper then answers null.
  EXPECT_TRUE(one(gerado, {P{"N", Variant("C-1")}}).isNull());
  EXPECT_TRUE(one("SELECT DATA_BAIXA FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1001").isNull());

  // A partly received title that is not overdue: the open value, 2,500.00 of 4,000.00.
  run("UPDATE KOLVA_FIN.TITULO_RECEBER SET DATA_VENCIMENTO = TRUNC(SYSDATE) + 10 WHERE SEQUENCIAL_TITULO_RECEBER = 1002");
  // The due date was moved ahead of today just above, so no fine or interest enters and the result
  // rests on the 2500 still open.
  run(gera, {P{"T", Variant(1002)}, P{"N", Variant("C-2")}, P{"O", Variant("C")}, P{"V", Variant("VA")}});
  EXPECT_DOUBLE_EQ(one(gerado, {P{"N", Variant("C-2")}}).toFloat(), 2500);
  // The same proportion as before, 2500 / 4000 or 0.625, brings a rate of 1.32 a day on the full
  // value down to 0.825.
  EXPECT_DOUBLE_EQ(one("SELECT MORA_DIARIA FROM KOLVA_FIN.TITULO_RECEBER WHERE NUMERO_TITULO = 'C-2'").toFloat(), 0.825);
  run("begin kolva_fin.pkg_titulo_receber.exclui_titulo_complementar(:t); commit; end;", {P{"T", Variant(1002)}});
  // The undo must remove only the conversion's settlement. The earlier receipt of 1500 stays, so
  // 2500 is open again and not 4000.
  EXPECT_DOUBLE_EQ(num("select KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(1002) from dual"), 2500);

  // Title 1001 can serve as source a second time only because the first undo re-opened it with its
  // value and due date unchanged.
  run(gera, {P{"T", Variant(1001)}, P{"N", Variant("S-1")}, P{"O", Variant("S")}, P{"V", Variant("VT")}});
  EXPECT_DOUBLE_EQ(one(gerado, {P{"N", Variant("S-1")}}).toFloat(), atualizado);
  EXPECT_FALSE(one("SELECT DATA_BAIXA FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1001").isNull());
  run("begin kolva_fin.pkg_titulo_receber.exclui_titulo_complementar(:t); commit; end;", {P{"T", Variant(1001)}});
  EXPECT_TRUE(one("SELECT DATA_BAIXA FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1001").isNull());
  EXPECT_TRUE(one(gerado, {P{"N", Variant("S-1")}}).isNull());
}

// Generating the slip of the same credit bureau item twice must leave one title only. The item
// keeps the key of its title, and client, due date and value are taken over from the item.
TEST_F(Receber, CreditBureauSlipGetsOneTemporaryTitle) {
  run("INSERT INTO KOLVA_FIN.SERASA_PEFIN_ITEM (ID_SERASA_PEFIN_ITEM, CODIGO_EMPRESA, CODIGO_CLIENTE, INDICADOR_TIPO_COMUNICADO, "
      "DATA_VENCIMENTO, VALOR_BOLETO, ID_ESPECIE_COBRANCA) VALUES (1, 1, 2, 'B', TO_DATE('20/06/2026','DD/MM/YYYY'), 321.5, 1)");
  // The function has to be called as an assignment in PL/SQL, hence the local variable. Its result
  // is not handed back; the test reaches the title through SEQUENCIAL_TITULO_GERADO of the item.
  const QString bloco = QStringLiteral(
      "DECLARE sequencial_titulo_gerado NUMBER; BEGIN sequencial_titulo_gerado := "
      "kolva_fin.pkg_serasa_pefin_item.gera_boleto_pefin(:p_id_serasa_pefin_item); COMMIT; END;");
  run(bloco, {P{"P_ID_SERASA_PEFIN_ITEM", Variant(1)}});
  // The repeated call is the point of the test, as when a user prints the same slip again.
  run(bloco, {P{"P_ID_SERASA_PEFIN_ITEM", Variant(1)}});
  const auto rs = run("SELECT T.VALOR, T.CODIGO_CLIENTE, TO_CHAR(T.DATA_VENCIMENTO, 'DD/MM/YYYY') FROM KOLVA_FIN.TITULO_RECEBER T, "
                      "KOLVA_FIN.SERASA_PEFIN_ITEM I WHERE T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_GERADO");
  ASSERT_EQ(rs.rows.size(), 1u);
  EXPECT_DOUBLE_EQ(rs.rows[0][0].toFloat(), 321.5);
  EXPECT_EQ(rs.rows[0][1].toInt(), 2);
  EXPECT_EQ(rs.rows[0][2].toString(), QStringLiteral("20/06/2026"));
  // The join above sees only the title the item points to at the end. Counting by number also
  // catches a second title left behind without a link.
  EXPECT_EQ(num("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER WHERE NUMERO_TITULO = 'PEFIN-1'"), 1);
}

// The demo database: titles of every state, banks with their slip accounts and homologation, and
// exchange rates that are never 0.
TEST_F(Receber, DemoHoldsTitlesOfEveryStateAndBanksWithSlipAccounts) {
  // SIGN gives -1 only when the due date lies before today, so a title due today still counts as
  // ABERTO. A settlement day outranks the due date: a title that has one is LIQUIDADO however late
  // it was.
  const QString situacao = QStringLiteral(
      "SELECT KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER), "
      "DECODE(T.DATA_BAIXA, NULL, DECODE(SIGN(T.DATA_VENCIMENTO - TRUNC(SYSDATE)), -1, 'VENCIDO', 'ABERTO'), 'LIQUIDADO'), "
      "T.CODIGO_TIPO_BAIXA FROM KOLVA_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER = :T");
  // The keys are those of the demo rows and the expected states are relative to today, so the demo
  // dates have to move with the current day. Title 1002 shows that a part payment leaves a title
  // overdue, with 4000 - 1500 = 2500 open.
  struct Caso {
    int titulo;
    double aberto;
    const char* estado;
    int tipo;   // 0: none
  } casos[] = {
      {1000, 1500, "ABERTO", 0},   {1001, 2300, "VENCIDO", 0},  {1002, 2500, "VENCIDO", 0},   // 1500 of 4000 received
      {1003, 0, "LIQUIDADO", 1},   {1004, 0, "LIQUIDADO", 3},   {1005, 0, "LIQUIDADO", 6},    // cancelled
      {1010, 0, "LIQUIDADO", 4},   {1011, 950, "ABERTO", 0},    {1012, 0, "LIQUIDADO", 2},
  };
  for (const auto& c : casos) {
    const auto rs = run(situacao, {P{"T", Variant(c.titulo)}});
    ASSERT_EQ(rs.rows.size(), 1u) << c.titulo;
    EXPECT_DOUBLE_EQ(rs.rows[0][0].toFloat(), c.aberto) << c.titulo;
    EXPECT_EQ(rs.rows[0][1].toString(), QString::fromLatin1(c.estado)) << c.titulo;
    // A null kind is turned into 0 first, so that open titles can be listed in the same int column
    // as settled ones.
    EXPECT_EQ(rs.rows[0][2].isNull() ? 0 : rs.rows[0][2].toInt(), c.tipo) << c.titulo;
  }
  // The cancelled title has 0 open like a paid one; the 780 appears only in this function.
  EXPECT_DOUBLE_EQ(num("SELECT KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_CANCELADO(1005) FROM DUAL"), 780);
  // A missing index counts as index 1, which needs no rate, and a missing rate counts as 0. Any
  // title in another index must therefore carry a real rate, so that no conversion multiplies by
  // nothing or divides by zero.
  EXPECT_EQ(num("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER WHERE NVL(CODIGO_INDICE, 1) <> 1 AND NVL(VALOR_FECHAMENTO_CAMBIO, 0) = 0"), 0);
  EXPECT_EQ(num("SELECT COUNT(DISTINCT CODIGO_INDICE) FROM KOLVA_FIN.TITULO_RECEBER"), 3);

  // Each bank of the demo has an active slip account of company 1 and a species collected through it.
  const auto bancos = run(
      "SELECT B.CODIGO_BANCO, COUNT(DISTINCT C.SEQUENCIAL_CONTA_CORRENTE), COUNT(DISTINCT E.ID_ESPECIE_COBRANCA) "
      "FROM KOLVA_FIN.BANCO B, KOLVA_FIN.AGENCIA A, KOLVA_FIN.CONTA_CORRENTE C, KOLVA_FIN.ESPECIE_COBRANCA E "
      "WHERE A.CODIGO_BANCO = B.CODIGO_BANCO AND C.SEQUENCIAL_AGENCIA = A.SEQUENCIAL_AGENCIA AND C.ATIVA = 'S' "
      "AND C.CODIGO_EMPRESA = 1 AND E.CODIGO_BANCO = B.CODIGO_BANCO AND E.TIPO = 'CO' GROUP BY B.CODIGO_BANCO ORDER BY B.CODIGO_BANCO");
  // The joins drop a bank that lacks an agency, an active account of company 1 or a species of
  // type CO, so a gap in the demo data shows up as a code missing from this list. The codes come
  // in numeric order, with 33 before 104, although they are compared as texts.
  QStringList codigos;
  for (const auto& r : bancos.rows) codigos << r[0].toString();
  EXPECT_EQ(codigos, QStringList({"1", "33", "104", "237", "341", "756"}));
  EXPECT_EQ(num("SELECT COUNT(*) FROM KOLVA_FIN.HOMOLOGACAO_BOLETO WHERE NVL(HOMOLOGADO, 0) <> 0"), 4);
  EXPECT_EQ(num("SELECT COUNT(*) FROM KOLVA_FIN.BANCO WHERE NOME <> UPPER(NOME)"), 0);

  // The slip field layout that the payment modality reads: the bar code of a Bradesco slip, in order.
  const auto campos = run("SELECT NOME_CAMPO, POSICAO, TAMANHO, DESCRICAO_TIPO FROM kolva_fin.V_Config_Boleto "
                          "WHERE Id_Tipo_CodBar = 1 AND Tipo = 0 ORDER BY Ordem")
                          .rows;
  // The fifth field is read by index next, so the count has to hold before going on.
  ASSERT_EQ(campos.size(), 8u);
  EXPECT_EQ(campos[4][0].toString(), QStringLiteral("VALOR_DOCUMENTO"));
  // Position and size are joined into the last position the field covers: starting at 10 with 10
  // digits, it ends at 10 + 10 - 1 = 19.
  EXPECT_EQ(campos[4][1].toInt() + campos[4][2].toInt() - 1, 19);   // value in positions 10 to 19
  EXPECT_EQ(campos[0][3].toString(), QStringLiteral("CÓDIGO DE BARRAS"));
}

}  // namespace

namespace {

// The views read by the settlement, instruction, cheque and title windows.
TEST_F(Receber, ViewsOfTitlesAndCheques) {
  // The settlement's open titles: what is open today and the days late.
  auto r = run("SELECT V.CODIGO_ESPECIE, V.DESCRICAO, V.VALOR_ABERTO, V.VALOR_RECEBIDO, V.DIAS_ATRASO, V.ACRESCIMO1, V.DESCONTO1 "
               "FROM KOLVA_FIN.V_TITULO_RECEBER_ABERTO V WHERE V.CODIGO_EMPRESA = decode(:EMPRESA, 0, V.CODIGO_EMPRESA, :EMPRESA) "
               "AND V.CODIGO_EMPRESA_LOCAL = :LOCAL AND KOLVA.PERMISSAO_EMPRESA(V.CODIGO_EMPRESA) = 1 AND V.SEQUENCIAL_TITULO_RECEBER = 1002",
               {P{"EMPRESA", Variant(0)}, P{"LOCAL", Variant(1)}})
               .rows;
  // Company 0 stands for all companies: the DECODE then compares the column with itself, which
  // holds for each row that has a company. With any other number it compares with that number, as
  // the next query does with company 1.
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0][0].toString(), QStringLiteral("DUP"));
  EXPECT_EQ(r[0][1].toString(), QStringLiteral("Mercado Bom Preço Ltda"));
  EXPECT_DOUBLE_EQ(r[0][2].toFloat(), 2500);
  EXPECT_DOUBLE_EQ(r[0][3].toFloat(), 1500);
  // The demo title fell due ten days before today, so the view has to count the delay up to the
  // current day.
  EXPECT_DOUBLE_EQ(r[0][4].toFloat(), 10);
  // These three are settled by a bank receipt, by cash and by cancellation; however a title was
  // closed, it must leave the list of open ones.
  EXPECT_EQ(num("SELECT COUNT(*) FROM KOLVA_FIN.V_TITULO_RECEBER_ABERTO WHERE SEQUENCIAL_TITULO_RECEBER IN (1003, 1004, 1005)"), 0);

  // The instruction window's titles: every title, with its species and favoured party.
  r = run("SELECT T.Sequencial_Titulo_Receber \"Chave\", T.Numero_Titulo \"Numero\", T.Codigo_Especie \"Especie\", "
          "T.Descricao_Titulo \"Favorecido\", T.numero_titulo_banco, T.sequencial_bordero \"Borderô\", "
          "KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.Sequencial_Titulo_Receber) VALOR_ABERTO FROM KOLVA_FIN.V_Titulo_Receber T "
          "WHERE T.Data_Baixa IS NULL AND T.codigo_empresa = DECODE(:empresa, 0, T.codigo_empresa, :empresa) "
          "AND T.Sequencial_Titulo_Receber = 1011",
          {P{"EMPRESA", Variant(1)}})
          .rows;
  // This view also holds settled titles, so the query itself asks for DATA_BAIXA null. Title 1011
  // has to be found with its own species, different from the DUP seen above.
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0][2].toString(), QStringLiteral("NPR"));
  EXPECT_EQ(r[0][3].toString(), QStringLiteral("CLIENTE EXEMPLO LTDA"));
  EXPECT_DOUBLE_EQ(r[0][6].toFloat(), 950);

  // The cheques of a day, with the names and the amount they paid.
  r = run("SELECT BANCO, CLIENTE, CODIGO_ESPECIE, VALOR_BAIXADO, CODIGO_BARRA FROM KOLVA_FIN.V_CHEQUE_PRE "
          "WHERE TRUNC(DATA) = TRUNC(SYSDATE) - 2 AND SEQUENCIAL_CHEQUE_PRE > :ultima_sequence",
          {P{"ULTIMA_SEQUENCE", Variant(0)}})
          .rows;
  // Only one demo cheque is dated two days ago, and since the last key seen is 0 the second
  // condition lets every cheque through. CODIGO_BARRA is selected merely to require that the view
  // has the column.
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0][0].toString(), QStringLiteral("ITAÚ UNIBANCO S.A."));
  EXPECT_EQ(r[0][1].toString(), QStringLiteral("Mercado Bom Preço Ltda"));
  EXPECT_EQ(r[0][2].toString(), QStringLiteral("DUP"));
  EXPECT_DOUBLE_EQ(r[0][3].toFloat(), 1250);

  // The documents of a title, and the cancellation history.
  EXPECT_EQ(one("SELECT NUMERO_DOCUMENTO FROM KOLVA_FIN.V_RELACIONAMENTO_TITULO_RECEB WHERE SEQUENCIAL_TITULO_RECEBER = 1000"),
            one("SELECT NUMERO_PEDIDO FROM KOLVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 5000"));
  // Written straight into the history, without cancelling a receipt, to test the view alone. It
  // has to show the document key of a row of type R as the title's key.
  run("INSERT INTO KOLVA_FIN.HISTORICO_CANCELAMENTO_LIQUIDA (ID_HISTORICO_CANCELAMENTO, TIPO, ID_DOCUMENTO, DATA_CANCELAMENTO, "
      "DATA_LIQUIDACAO, USUARIO, VALOR) VALUES (1, 'R', 1003, SYSDATE, TRUNC(SYSDATE) - 3, 'KOLVA', 1200)");
  EXPECT_DOUBLE_EQ(num("SELECT VALOR FROM KOLVA_FIN.V_CANCELAMENTO_TIT_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1003"), 1200);
}

}  // namespace

namespace {

// A client's pending orders: the items of its orders in the company, neither invoiced ("F") nor
// cancelled ("C"), the order being typed left out.
TEST_F(Receber, PendingOrdersOfAClient) {
  // The items must go first, because the subquery finds them through their orders and would find
  // none once those were deleted. Clearing client 3 leaves only the orders added below in the
  // sums.
  run("DELETE FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO IN (SELECT SEQUENCIAL_PEDIDO FROM KOLVA_VEN.PEDIDO WHERE CODIGO_CLIENTE = 3)");
  run("DELETE FROM KOLVA_VEN.PEDIDO WHERE CODIGO_CLIENTE = 3");
  const QString pedido = QStringLiteral(
      "INSERT INTO KOLVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, SITUACAO) VALUES (:P, :E, 3, :S)");
  const QString item = QStringLiteral(
      "INSERT INTO KOLVA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, VALOR_UNITARIO) "
      "VALUES (:I, :P, 1, :Q, :V)");
  // Each order gets a single item. The two invoiced or cancelled ones are worth 50 each and the
  // one of company 2 is worth 1000, so any of them counted by mistake would visibly change the
  // total.
  struct Pedido {
    int pedido, empresa;
    const char* situacao;
    double quantidade, unitario;
  } pedidos[] = {{7001, 1, "A", 2, 150}, {7002, 1, "A", 1, 99.9}, {7003, 1, "F", 5, 10}, {7004, 1, "C", 5, 10}, {7005, 2, "A", 1, 1000}};
  // Raised before each use, so the item keys run from 9001 to 9005.
  int n = 9000;
  for (const auto& p : pedidos) {
    run(pedido, {P{"P", Variant(p.pedido)}, P{"E", Variant(p.empresa)}, P{"S", Variant(p.situacao)}});
    run(item, {P{"I", Variant(++n)}, P{"P", Variant(p.pedido)}, P{"Q", Variant(p.quantidade)}, P{"V", Variant(p.unitario)}});
  }
  // No order has key 0, so passing 0 leaves none out, as when the order being typed has no key
  // yet.
  EXPECT_DOUBLE_EQ(num("select kolva_fin.pkg_cliente.pedidos_pendentes(3, 1, 0) from dual"), 399.9);   // 300 + 99.90
  // Leaving out 7002 removes its 99.90 and keeps the 2 * 150 = 300 of order 7001.
  EXPECT_DOUBLE_EQ(num("select kolva_fin.pkg_cliente.pedidos_pendentes(3, 1, 7002) from dual"), 300);
  // The same client's order in company 2 is summed apart from those of company 1.
  EXPECT_DOUBLE_EQ(num("select kolva_fin.pkg_cliente.pedidos_pendentes(3, 2, 0) from dual"), 1000);
}

}  // namespace
