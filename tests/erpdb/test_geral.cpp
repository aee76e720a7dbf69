// The ERP database's base and sales schemas: the server routines on tables of inputs and outputs,
// the statements of the library that the schema must take, the master side of the database link
// and the demo data.
#include <gtest/gtest.h>

#include "platform/rtl/exceptions.h"
#include "tests/erpdb/fixture.h"

namespace {

using db::BoundParam;
using rtl::Variant;

// Adds two helpers to the fixture's run and one, which carry the statements in the tests below.
// error turns a database exception into its text, so a refusal is an ordinary string to compare,
// and count reads a single number. The first two columns of an expectation are usually tied to
// literal keys of the demo data, such as order 5002 or item 50021, so changing those rows means
// changing the tests with them.
class Geral : public ErpEngineTest {
 protected:
  // The text of the error a statement raises (empty when it runs).
  QString error(const QString& sql, const std::vector<BoundParam>& params = {}) {
    // Only rtl::EDatabaseError becomes text. Another exception type leaves the helper and fails
    // the running test. The result of a statement that succeeds is dropped here, so a test that
    // needs rows or out values calls run directly.
    try {
      run(sql, params);
    } catch (const rtl::EDatabaseError& e) {
      // Database messages begin with their code, so callers compare the start, such as ORA-02291,
      // and leave the rest of the text free. A call that is meant to succeed is compared with an
      // empty QString instead, which prints the whole message when it fails.
      return e.message();
    }
    return QString();
  }
  // Reads whatever single number the statement gives, not only a COUNT(*): later tests use it for
  // LENGTH of a stored value and for a key column. The value is narrowed to int, so it suits keys
  // and counts in that range.
  int count(const QString& sql, const std::vector<BoundParam>& params = {}) { return static_cast<int>(one(sql, params).toInt()); }
};

// ---- Document formatting ----

TEST_F(Geral, DocumentFunctionsFormatTaxNumbersAndRegistrations) {
  // The statement is part of the row because the fixed arguments differ too, such as the person
  // type and the state. The one thing bound is :X, so a row can pass text, a number or null
  // through the same loop.
  struct Case {
    const char* sql;
    Variant arg;
    Variant expected;   // null: the function gives null
  };
  // Formatting works on the digits: 1222333000181 has 13, gains a leading zero and gives
  // 01.222.333/0001-81, while a number already in the mask comes back the same. With 15 digits no
  // mask fits and the input returns unchanged, and text without a digit gives null. For a
  // registration the state picks the mask, in either letter case: 'mg' turns 0623079040081 into
  // 062.307.904/0081.
  const Case cases[] = {
      {"SELECT KOLVA.FORMATA_CNPJ(:X) FROM DUAL", Variant("11222333000181"), Variant("11.222.333/0001-81")},
      {"SELECT KOLVA.FORMATA_CNPJ(:X) FROM DUAL", Variant("1222333000181"), Variant("01.222.333/0001-81")},     // 13 digits
      {"SELECT KOLVA.FORMATA_CNPJ(:X) FROM DUAL", Variant("11.222.333/0001-81"), Variant("11.222.333/0001-81")},
      {"SELECT KOLVA.FORMATA_CNPJ(:X) FROM DUAL", Variant("112223330001810"), Variant("112223330001810")},      // too long
      {"SELECT KOLVA.FORMATA_CNPJ(:X) FROM DUAL", Variant(), Variant()},
      {"SELECT KOLVA.FORMATA_CNPJ(:X) FROM DUAL", Variant("n/d"), Variant()},
      {"SELECT KOLVA.FORMATA_CPF(:X) FROM DUAL", Variant("12345678909"), Variant("123.456.789-09")},
      {"SELECT KOLVA.FORMATA_CPF(:X) FROM DUAL", Variant("2345678909"), Variant("023.456.789-09")},
      {"SELECT KOLVA.FORMATA_CPF(:X) FROM DUAL", Variant(int64_t(52998224725)), Variant("529.982.247-25")},
      {"SELECT KOLVA.SO_NUMERO(:X) FROM DUAL", Variant("01.310-100"), Variant("01310100")},
      {"SELECT KOLVA.SO_NUMERO(:X) FROM DUAL", Variant("sem número"), Variant()},
      {"SELECT KOLVA.FORMATA_RG_INSCRICAO(:X, 'J', 'SP') FROM DUAL", Variant("110042490114"), Variant("110.042.490.114")},
      {"SELECT KOLVA.FORMATA_RG_INSCRICAO(:X, 'J', 'mg') FROM DUAL", Variant("0623079040081"), Variant("062.307.904/0081")},
      {"SELECT KOLVA.FORMATA_RG_INSCRICAO(:X, 'J', 'PR') FROM DUAL", Variant("1234567850"), Variant("12345678-50")},
      {"SELECT KOLVA.FORMATA_RG_INSCRICAO(:X, 'J', 'RS') FROM DUAL", Variant("0960012345"), Variant("096/0012345")},
      {"SELECT KOLVA.FORMATA_RG_INSCRICAO(:X, 'J', 'SP') FROM DUAL", Variant("1234"), Variant("1234")},   // not the state's length
      {"SELECT KOLVA.FORMATA_RG_INSCRICAO(:X, 'J', 'BA') FROM DUAL", Variant("12.345.678"), Variant("12345678")},
      {"SELECT KOLVA.FORMATA_RG_INSCRICAO(:X, 'J', 'SP') FROM DUAL", Variant(" isento "), Variant("ISENTO")},
      {"SELECT KOLVA.FORMATA_RG_INSCRICAO(:X, 'F', NULL) FROM DUAL", Variant("123456789"), Variant("12.345.678-9")},
      {"SELECT KOLVA.FORMATA_RG_INSCRICAO(:X, 'F', 'SP') FROM DUAL", Variant("12345678x"), Variant("12.345.678-X")},
      {"SELECT KOLVA.FORMATA_RG_INSCRICAO(:X, 'F', 'MG') FROM DUAL", Variant("MG-12.345.678"), Variant("MG-12.345.678")},
      {"SELECT KOLVA.FORMATA_RG_INSCRICAO(:X, 'F', 'SP') FROM DUAL", Variant(), Variant()},
      // named arguments, in any order
      {"SELECT KOLVA.FORMATA_RG_INSCRICAO(p_uf => 'SC', p_tipo_pessoa => 'J', p_documento => :X) FROM DUAL",
       Variant("251040852"), Variant("251.040.852")},
  };
  // The trace names the statement and its argument, which is needed because many rows share one
  // statement text and differ only in the value bound to :X.
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 [%2]").arg(QString::fromLatin1(c.sql), c.arg.toString()).toStdString());
    // The bind name is written without its colon. Selecting from DUAL gives exactly one row, so
    // one reads the function's result.
    const Variant got = one(QString::fromLatin1(c.sql), {BoundParam{"X", c.arg}});
    // Null is tested with isNull so that the check does not depend on how a null Variant prints.
    // Other results are compared as text, which also fits the row that passes the CPF as an
    // integer and expects a masked string.
    if (c.expected.isNull())
      EXPECT_TRUE(got.isNull()) << got.toString().toStdString();
    else
      EXPECT_EQ(got.toString(), c.expected.toString());
  }
}

// DECODE picks the formatter for each row in SQL. Entity 10 comes out in the company mask and
// entity 12 in the personal one, so both branches are covered by the two rows.
TEST_F(Geral, PaymentReceiptFormatsTheSupplierTaxNumberByPersonType) {
  // The receipt's column: CNPJ for a company, CPF otherwise, on the entity documents of the demo.
  const auto rs = run(
      "SELECT E.ID_ENTIDADE, DECODE(E.TIPO_PESSOA, 'J', KOLVA.FORMATA_CNPJ(D.CGC), KOLVA.FORMATA_CPF(D.CGC)) CGC "
      "FROM KOLVA_VEN.ENTIDADE E, KOLVA_VEN.ENTIDADE_DOCUMENTO D WHERE D.ID_ENTIDADE = E.ID_ENTIDADE "
      "AND E.ID_ENTIDADE IN (10, 12) ORDER BY E.ID_ENTIDADE");
  // ASSERT rather than EXPECT, because the next lines index the rows and must not run when one is
  // lacking. ORDER BY fixes which entity is row 0.
  ASSERT_EQ(rs.rows.size(), 2u);
  EXPECT_EQ(rs.rows[0][1].toString(), QStringLiteral("44.555.666/0001-20"));
  EXPECT_EQ(rs.rows[1][1].toString(), QStringLiteral("123.456.789-09"));
}

// ---- Statements of the library that the schema takes ----

TEST_F(Geral, TemporaryKeyListTakesARowWithoutAKey) {
  // A title dataset replaces its update by this insert so that applying it writes no title; the key
  // column used to be NOT NULL and refused it (ORA-01400).
  EXPECT_EQ(error("INSERT INTO kolva.clausula_in(numero)VALUES(NULL)"), QString());
  // Names a key, unlike the insert before it, so the list now holds two rows: one without a key
  // and one under key 43. The delete below needs both to show what it leaves.
  EXPECT_EQ(error("INSERT INTO kolva.clausula_in(chave, numero) VALUES (43,1)"), QString());
  // The keyless row has to be looked for with IS NULL, since a comparison with NULL by the equals
  // sign is never true in SQL.
  EXPECT_EQ(count("SELECT COUNT(*) FROM KOLVA.CLAUSULA_IN WHERE CHAVE IS NULL"), 1);
  // For the keyless row the condition CHAVE = 43 is unknown, not true, so the delete skips it. Of
  // the two rows inserted above one goes and one stays.
  run("DELETE KOLVA.CLAUSULA_IN WHERE CHAVE = :Chave", {BoundParam{"CHAVE", Variant(43)}});
  EXPECT_EQ(count("SELECT COUNT(*) FROM KOLVA.CLAUSULA_IN"), 1);   // the clearing of a list leaves the keyless row
}

// The same lookup text is run before and after the rights change, so the difference in rows can
// come only from kolva.empresas_permitidas, which the subquery reads. The order by 1 sorts on the
// company code and makes the row positions below stable.
TEST_F(Geral, PermittedCompaniesFollowTheSessionRights) {
  const QString lookup = QStringLiteral(
      "select codigo_empresa \"Código Empresa\", razao_social \"Razão Social\" from kolva_fis.empresa "
      "where codigo_empresa in (select * from kolva.empresas_permitidas) order by 1");
  EXPECT_EQ(run(lookup).rows.size(), 3u);   // no restriction: every company
  // The restriction belongs to the session and takes effect on the next statement: three companies
  // before, then just 1 and 5. The statement itself needs no change or extra bind.
  setVisibleCompanies({1, 5});
  const auto rs = run(lookup);
  ASSERT_EQ(rs.rows.size(), 2u);
  EXPECT_EQ(rs.rows[0][0].toInt(), 1);
  EXPECT_EQ(rs.rows[1][0].toInt(), 5);
  // Asks for one company directly instead of joining through the list. Company 2 is outside {1,
  // 5}, so the count is 0 and not an error.
  EXPECT_EQ(count("select count(*) from kolva.empresas_permitidas where codigo_empresa = :codigo_empresa",
                  {BoundParam{"CODIGO_EMPRESA", Variant(2)}}),
            0);
}

// Follows one notification through its tables: the key is drawn from the sequence first, because
// the notification row and its attachment both need it. The reads afterwards check what the server
// filled in and that long and binary values arrive whole.
TEST_F(Geral, NotificationComposerQueuesItsRows) {
  // The composer's blocks: a notification with an attachment, the recipient's new address.
  const Variant id = one("SELECT KOLVA.SQ_NOTIFICACAO.NEXTVAL FROM DUAL");
  EXPECT_GE(id.toInt(), 100);   // past the demo rows
  // The insert and its commit are one PL/SQL block. The creation date, the creating user and the
  // unsent state are written by the block itself, so there are no binds for them, and the user is
  // the session's.
  run("BEGIN insert into kolva.notificacao (id_notificacao, id_processo_notificacao, data_criacao, usuario_criacao, tipo, "
      "remetente, destinatario, assunto, mensagem, enviado, tabela, chave, codigo_empresa) values (:id_notificacao, "
      ":id_processo_notificacao, sysdate, trim(user), :tipo, :remetente, :destinatario, :assunto, :mensagem, 0, :tabela, "
      ":chave, :codigo_empresa); commit; END;",
      {{"ID_NOTIFICACAO", id}, {"ID_PROCESSO_NOTIFICACAO", Variant(1)}, {"TIPO", Variant("E")},
       {"REMETENTE", Variant("financeiro@kolva.com.br")}, {"DESTINATARIO", Variant("a@b.com.br;c@d.com.br")},
       {"ASSUNTO", Variant("Boleto")}, {"MENSAGEM", Variant(QString(5000, QLatin1Char('x')))},   // longer than a VARCHAR2
       {"TABELA", Variant("KOLVA_VEN.ENTIDADE")}, {"CHAVE", Variant(11)}, {"CODIGO_EMPRESA", Variant(1)}});
  // The attachment draws its own key inside the insert, since nothing later refers to it, and
  // reuses the notification's key as its parent. The QByteArray is given its length of 10 because
  // the content holds a zero byte: 8 characters of %PDF-1.4 plus two bytes. Without the length it
  // would end at the zero.
  run("INSERT INTO kolva.notificacao_anexo (ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, ANEXO, NOME_ARQUIVO) "
      "VALUES (KOLVA.SQ_NOTIFICACAO_ANEXO.NEXTVAL, :ID_NOTIFICACAO, :ANEXO, :NOME_ARQUIVO)",
      {{"ID_NOTIFICACAO", id}, {"ANEXO", Variant(QByteArray("%PDF-1.4\x00\x01", 10))}, {"NOME_ARQUIVO", Variant("boleto.pdf")}});
  // No bind carried this value: it comes from trim(user) in the block, which gives the name of the
  // database user of the session.
  EXPECT_EQ(one("SELECT USUARIO_CRIACAO FROM KOLVA.NOTIFICACAO WHERE ID_NOTIFICACAO = :I", {{"I", id}}).toString(),
            QStringLiteral("KOLVA"));
  // The bound message had 5000 characters, so this length shows that it was neither cut nor
  // refused on the way in.
  EXPECT_EQ(count("SELECT LENGTH(MENSAGEM) FROM KOLVA.NOTIFICACAO WHERE ID_NOTIFICACAO = :I", {{"I", id}}), 5000);
  // Ten bytes back means that the zero byte and the one after it were stored too. A bind treated
  // as a C string would give 8.
  EXPECT_EQ(count("SELECT LENGTH(ANEXO) FROM KOLVA.NOTIFICACAO_ANEXO WHERE ID_NOTIFICACAO = :I", {{"I", id}}), 10);

  // An attachment of a notification that does not exist is refused.
  EXPECT_TRUE(error("INSERT INTO kolva.notificacao_anexo (ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, NOME_ARQUIVO) "
                    "VALUES (KOLVA.SQ_NOTIFICACAO_ANEXO.NEXTVAL, -1, 'x.pdf')")
                  .startsWith("ORA-02291"));

  // The address row takes its key from the sequence within the statement, and entity 12 must
  // already exist, because the table refuses an address of an unknown entity.
  run("BEGIN INSERT INTO KOLVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) "
      "VALUES (KOLVA_VEN.SQ_ENTIDADE_EMAIL.NEXTVAL, :ID_ENTIDADE, :TIPO_MAIL, :EMAIL); COMMIT; END;",
      {{"ID_ENTIDADE", Variant(12)}, {"TIPO_MAIL", Variant("FI")}, {"EMAIL", Variant("jose@pereira.com.br")}});
  EXPECT_EQ(count("SELECT COUNT(*) FROM KOLVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = :ID_ENTIDADE AND TIPO_MAIL = :TIPO_MAIL "
                  "AND LOWER (EMAIL) = LOWER (:EMAIL)",
                  {{"ID_ENTIDADE", Variant(12)}, {"TIPO_MAIL", Variant("FI")}, {"EMAIL", Variant("JOSE@Pereira.com.br")}}),
            1);
}

TEST_F(Geral, ComposerReadsOneRowPerAddressOfAnEntity) {
  // The (+) stands on the address side, so an entity without an address still gives one row with a
  // null e-mail. nvl then supplies the type PE for that row, which no stored address has to
  // provide.
  const QString sql = QStringLiteral(
      "select e.codigo_entidade, e.nome, m.email, nvl(m.tipo_mail, 'PE') tipo_mail from kolva_ven.entidade e, "
      "kolva_ven.entidade_email m where m.id_entidade (+) = e.id_entidade and e.id_entidade = :id_entidade order by m.email");
  const auto horizonte = run(sql, {{"ID_ENTIDADE", Variant(11)}});
  ASSERT_EQ(horizonte.rows.size(), 3u);
  EXPECT_EQ(horizonte.rows[0][2].toString(), QStringLiteral("contas@horizonte.com.br"));
  EXPECT_EQ(horizonte.rows[0][3].toString(), QStringLiteral("FI"));
  // Entity 43 has no address. The outer join still yields its one row, with a null e-mail and the
  // substitute type, where a plain join would yield none.
  const auto semEmail = run(sql, {{"ID_ENTIDADE", Variant(43)}});
  ASSERT_EQ(semEmail.rows.size(), 1u);
  EXPECT_TRUE(semEmail.rows[0][2].isNull());
  EXPECT_EQ(semEmail.rows[0][3].toString(), QStringLiteral("PE"));

  // The senders of process 1 for the employee of the database user KOLVA (entity 70).
  EXPECT_EQ(one("SELECT REMETENTE_DEFAULT FROM KOLVA.PROCESSO_NOTIFICACAO WHERE ID_PROCESSO_NOTIFICACAO = :ID_PROCESSO",
                {{"ID_PROCESSO", Variant(1)}})
                .toString(),
            QStringLiteral("financeiro@kolva.com.br"));
  // The bind is named by the digit 1, and its value is passed as text. The subject comes back with
  // its <EMPRESA_RAZAO_SOCIAL> marker still in it, so the stored text is a template and the query
  // does not fill it in.
  EXPECT_EQ(one("select assunto from kolva.auto_texto WHERE id_auto_texto = :1 AND (id_processo_notificacao = 1)",
                {{"1", Variant("1")}})
                .toString(),
            QStringLiteral("Boleto de cobrança - <EMPRESA_RAZAO_SOCIAL>"));
}

// The writer sends the form, the action and the note, while the user and the time come from the
// server. The check therefore looks for the session's user KOLVA and cuts both dates to the day,
// because the time of day is not known to the test. A count of exactly 1 also needs a log without
// an earlier row of that user today.
TEST_F(Geral, AuditLogRowOfTheTitlesPayableList) {
  run("BEGIN INSERT INTO KOLVA.LOG_KOLVA (USUARIO, DATA, FORM, ACTION, OBSERVACAO) VALUES (USER, sysdate, :FORM, :ACTION, :OBS); "
      "COMMIT; END;",
      {{"FORM", Variant("F_Titulo_Pagar")}, {"ACTION", Variant("Alteração")}, {"OBS", Variant("Chave: 2001; Valor: 10,00")}});
  EXPECT_EQ(count("SELECT COUNT(*) FROM KOLVA.LOG_KOLVA WHERE USUARIO = 'KOLVA' AND TRUNC(DATA) = TRUNC(SYSDATE)"), 1);
}

// ---- Returns ----

TEST_F(Geral, ReturnRegistrationRecordsTheReturnAndItsItems) {
  // An out parameter is bound with a null value and the direction Out. The vector passed in is not
  // where the answer arrives: it is read from outParams of the result.
  std::vector<BoundParam> binds{{"ID", Variant(), BoundParam::Dir::Out}};
  const auto rs = run(
      "BEGIN KOLVA_VEN.PKG_DEVOLUCAO_PEDIDO.INCLUI_DEVOLUCAO(5002, NULL, 1, 'R', NULL, :ID); END;", binds);
  // Guards the index below: without the returned key none of the following steps would have a
  // return to work on.
  ASSERT_EQ(rs.outParams.size(), 1u);
  const Variant id = rs.outParams[0].value;
  EXPECT_GE(id.toInt(), 7000);   // past the demo returns
  // Reads the header back by the key just returned. The rebate order was passed as NULL and must
  // stay null, and the user column is filled although the call passes no user.
  const auto row = run("SELECT SEQUENCIAL_PEDIDO, TIPO_DEVOLUCAO, CODIGO_MOTIVO_DEVOLUCAO, SEQUENCIAL_PEDIDO_ABATIMENTO, USUARIO "
                       "FROM KOLVA_VEN.DEVOLUCAO_PEDIDO WHERE ID_DEVOLUCAO_PEDIDO = :ID",
                       {{"ID", id}});
  ASSERT_EQ(row.rows.size(), 1u);
  EXPECT_EQ(row.rows[0][0].toInt(), 5002);
  EXPECT_EQ(row.rows[0][1].toString(), QStringLiteral("R"));
  EXPECT_EQ(row.rows[0][2].toInt(), 1);
  EXPECT_TRUE(row.rows[0][3].isNull());
  EXPECT_EQ(row.rows[0][4].toString(), QStringLiteral("KOLVA"));

  // Each returned product, as the wizard's block passes it; a second return of the product adds to
  // the first.
  const QString block = QStringLiteral(
      "begin /* PRG #5123 */ kolva_ven.pkg_devolucao_pedido.atualiza_pedido(:id_devolucao_pedido, :sequencial_pedido, "
      ":codigo_motivo_devolucao, :sequencial_produto, :tipo_devolucao, :desconto, :quantidade_devolvida, "
      ":sequencial_pedido_abatimento); end;");
  // Builds the bind list for one returned item of order 5002. Only the product, the discount and
  // the quantity vary; the return's key is taken from the registration above by reference, so that
  // registration has to come first.
  auto item = [&](const Variant& produto, double desconto, double quantidade) {
    return std::vector<BoundParam>{{"ID_DEVOLUCAO_PEDIDO", id},          {"SEQUENCIAL_PEDIDO", Variant(5002)},
                                   {"CODIGO_MOTIVO_DEVOLUCAO", Variant(1)}, {"SEQUENCIAL_PRODUTO", produto},
                                   {"TIPO_DEVOLUCAO", Variant("R")},        {"DESCONTO", Variant(desconto)},
                                   {"QUANTIDADE_DEVOLVIDA", Variant(quantidade)}, {"SEQUENCIAL_PEDIDO_ABATIMENTO", Variant()}};
  };
  // The same product is returned twice with different amounts, so that adding up can be told from
  // overwriting: the second call alone would leave 0.5 and 4.25.
  run(block, item(Variant(1), 10.5, 1));
  run(block, item(Variant(1), 4.25, 0.5));
  // Item 50021 is the line of order 5002 that holds product 1. It carries the running totals of
  // both calls together with the kind and the reason of the return.
  const auto it = run("SELECT QUANTIDADE_DEVOLVIDA, DESCONTO, TIPO_DEVOLUCAO, CODIGO_MOTIVO_DEVOLUCAO FROM KOLVA_VEN.ITEM_PEDIDO "
                      "WHERE SEQUENCIAL_ITEM_PEDIDO = 50021");
  // 1 + 0.5 gives 1.5, and the discounts 10.5 + 4.25 give 14.75. These values are exact in binary,
  // so the comparison has no rounding to allow for.
  EXPECT_DOUBLE_EQ(it.rows[0][0].toFloat(), 1.5);
  EXPECT_DOUBLE_EQ(it.rows[0][1].toFloat(), 14.75);
  EXPECT_EQ(it.rows[0][2].toString(), QStringLiteral("R"));
  EXPECT_EQ(it.rows[0][3].toInt(), 1);
  // The order line holds sums, but the return keeps one row per call, hence two rows for the one
  // product.
  EXPECT_EQ(count("SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO_ITEM WHERE ID_DEVOLUCAO_PEDIDO = :ID", {{"ID", id}}), 2);

  // A product that the order does not have is refused and changes nothing.
  EXPECT_TRUE(error(block, item(Variant(2), 1, 1)).startsWith("ORA-20106"));
  // Still two, the same as before the refused call: the check for an unknown product must leave no
  // item row behind.
  EXPECT_EQ(count("SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO_ITEM WHERE ID_DEVOLUCAO_PEDIDO = :ID", {{"ID", id}}), 2);

  // The instruction given for the return.
  run("BEGIN kolva_ven.pkg_devolucao_pedido.relaciona_instrucao(:id_devolucao_pedido, :sequencial_instrucao_receber); END;",
      {{"ID_DEVOLUCAO_PEDIDO", id}, {"SEQUENCIAL_INSTRUCAO_RECEBER", Variant(77)}});
  // The relation is stored in a table of its own, keyed by the return, so the order and the return
  // header are not what is read here. count is used to fetch the instruction's key itself.
  EXPECT_EQ(count("SELECT SEQUENCIAL_INSTRUCAO_RECEBER FROM KOLVA_VEN.DEVOLUCAO_PEDIDO_INSTRUCAO WHERE ID_DEVOLUCAO_PEDIDO = :ID",
                  {{"ID", id}}),
            77);
}

// Runs calls that must fail, each with its own error code, then compares the row counts with those
// taken at the start. The one call that must succeed comes last, because it adds a return and
// would upset that comparison.
TEST_F(Geral, ReturnRegistrationRefusals) {
  struct Case {
    // The text goes between BEGIN and END by way of %1, and the template adds the closing
    // semicolon, so an entry is written without one at its end.
    const char* call;
    const char* code;
  };
  // Calls that return no key are followed by :ID := 0, so that the out bind which the loop
  // attaches to every block has a place in it. The refusal for 'O' is tested with a null and with
  // a 0 rebate order, since both count as none. The ORA-20105 case passes the discount -1 on the
  // existing return 6001, so the missing-return check cannot answer first.
  const Case cases[] = {
      {"KOLVA_VEN.PKG_DEVOLUCAO_PEDIDO.INCLUI_DEVOLUCAO(99999, NULL, 1, 'D', NULL, :ID)", "ORA-20101"},   // no such order
      {"KOLVA_VEN.PKG_DEVOLUCAO_PEDIDO.INCLUI_DEVOLUCAO(5002, NULL, 1, 'X', NULL, :ID)", "ORA-20102"},   // no such type
      {"KOLVA_VEN.PKG_DEVOLUCAO_PEDIDO.INCLUI_DEVOLUCAO(5002, NULL, 1, 'O', NULL, :ID)", "ORA-20103"},   // rebate without order
      {"KOLVA_VEN.PKG_DEVOLUCAO_PEDIDO.INCLUI_DEVOLUCAO(5002, NULL, 1, 'O', 0, :ID)", "ORA-20103"},
      {"KOLVA_VEN.PKG_DEVOLUCAO_PEDIDO.ATUALIZA_PEDIDO(1, 5002, 1, 1, 'D', 0, 1, NULL); :ID := 0", "ORA-20104"},   // no return 1
      {"KOLVA_VEN.PKG_DEVOLUCAO_PEDIDO.ATUALIZA_PEDIDO(6001, 5001, 2, 1, 'D', -1, 1, NULL); :ID := 0", "ORA-20105"},
      {"KOLVA_VEN.PKG_DEVOLUCAO_PEDIDO.RELACIONA_INSTRUCAO(1, 5); :ID := 0", "ORA-20104"},
  };
  // The counts are taken from the data as it stands instead of being written as literals, so
  // further demo returns do not break this test.
  const int devolucoes = count("SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO");
  const int itens = count("SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO_ITEM");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // Built anew for each call, so no value from an earlier block can be carried into the next
    // one.
    std::vector<BoundParam> binds{{"ID", Variant(), BoundParam::Dir::Out}};
    // The comparison is on the start of the message and on the precise code. An entry that fails
    // for a different reason, such as a misspelt routine, does not pass.
    EXPECT_TRUE(error(QStringLiteral("BEGIN %1; END;").arg(QString::fromLatin1(c.call)), binds).startsWith(c.code));
  }
  // A refusal has to come before any insert or be undone with it; a header or item left over by
  // one of the calls would show here.
  EXPECT_EQ(count("SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO"), devolucoes);
  EXPECT_EQ(count("SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO_ITEM"), itens);
  // A rebate on another sale names it.
  std::vector<BoundParam> binds{{"ID", Variant(), BoundParam::Dir::Out}};
  // The arguments are passed by name, in the order in which the positional calls above give them.
  // The type is sent as a lower-case 'o' on purpose, and the query that follows looks for a
  // capital 'O', so the routine has to accept either case and store the capital.
  const auto rs = run("BEGIN KOLVA_VEN.PKG_DEVOLUCAO_PEDIDO.INCLUI_DEVOLUCAO(p_sequencial_pedido => 5001, "
                      "p_sequencial_nota_saida => NULL, p_codigo_motivo_devolucao => 2, p_tipo_devolucao => 'o', "
                      "p_sequencial_pedido_abatimento => 5002, p_id_devolucao_pedido => :ID); END;",
                      binds);
  // Matching on the type as well as the key means that a row stored with a small letter would not
  // be found. The value read is the rebate order 5002, not the returned order 5001.
  EXPECT_EQ(count("SELECT SEQUENCIAL_PEDIDO_ABATIMENTO FROM KOLVA_VEN.DEVOLUCAO_PEDIDO WHERE ID_DEVOLUCAO_PEDIDO = :ID "
                  "AND TIPO_DEVOLUCAO = 'O'",
                  {{"ID", rs.outParams.at(0).value}}),
            5002);
}

TEST_F(Geral, ReturnDetailsReadTheItemsOfTheDemoReturn) {
  // The returned items of order 5001 with their reason and the kind of return, as the viewer lists them.
  const auto rs = run(
      "SELECT P.DESCRICAO, I.QUANTIDADE_DEVOLVIDA, I.DESCONTO, M.DESCRICAO MOTIVO, "
      "DECODE(I.TIPO_DEVOLUCAO, 'D', 'Devolução', 'B', 'Bonificação', 'Q', 'Quebra de Peso', 'R', 'Refaturamento') TIPO "
      "FROM KOLVA_VEN.ITEM_PEDIDO I, KOLVA_VEN.PRODUTO P, KOLVA_VEN.MOTIVO_DEVOLUCAO_VENDA M "
      "WHERE P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO AND M.CODIGO_MOTIVO_DEVOLUCAO_VENDA (+) = I.CODIGO_MOTIVO_DEVOLUCAO "
      "AND I.SEQUENCIAL_PEDIDO = :sequencial_pedido AND NVL(I.DESCONTO, 0) <> 0",
      {{"SEQUENCIAL_PEDIDO", Variant(5001)}});
  // The filter NVL(I.DESCONTO, 0) <> 0 treats a missing discount as 0, so items of the order
  // without one are left out and a single row remains. The columns are read by position: 3 is the
  // reason and 4 is the decoded kind.
  ASSERT_EQ(rs.rows.size(), 1u);
  EXPECT_EQ(rs.rows[0][3].toString(), QStringLiteral("PEDIDO EM DUPLICIDADE"));
  EXPECT_EQ(rs.rows[0][4].toString(), QStringLiteral("Refaturamento"));
  EXPECT_EQ(count("SELECT SEQUENCIAL_PEDIDO FROM KOLVA_VEN.DEVOLUCAO_PEDIDO_REFATURADO WHERE ID_DEVOLUCAO_PEDIDO = 6001"), 5003);
  // The reasons list by its filter, and a new reason from the sequence.
  EXPECT_EQ(count("SELECT COUNT(*) FROM KOLVA_VEN.MOTIVO_DEVOLUCAO_VENDA WHERE ATIVO = :ATIVO", {{"ATIVO", Variant(1)}}), 3);
  // These two counts are exact, three active reasons and one inactive, so a reason added to the
  // demo data has to be counted here as well.
  EXPECT_EQ(count("SELECT COUNT(*) FROM KOLVA_VEN.MOTIVO_DEVOLUCAO_VENDA WHERE ATIVO = :ATIVO", {{"ATIVO", Variant(0)}}), 1);
  // The sequence starts past the demo reasons, so a new reason cannot take the key of an existing
  // one.
  EXPECT_GE(one("SELECT Kolva_Ven.Sq_Motivo_Devolucao_Venda.NEXTVAL FROM DUAL").toInt(), 100);
}

// ---- Price tables ----

TEST_F(Geral, PriceTableFunctionGivesThePricesAndTheBaseTableBounds) {
  // Product 4 is in table 11 but not in its base table 10.
  run("INSERT INTO KOLVA_VEN.ITEM_PRECO (SEQUENCIAL_ITEM_PRECO, SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_PRODUTO, PRECO, PRECO_MINIMO) "
      "VALUES (99, 11, 4, 30, 28.5)");
  // The function is called as a table, so its answer is a row set: a known product gives one row
  // and an unknown one gives none. The select takes PPL.*, which is why the columns are later
  // found by name.
  const QString sql = QStringLiteral(
      "SELECT PPL.* FROM TABLE(KOLVA_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO(:SEQ_TABELA_PRECO, :SEQ_PRODUTO, :CODIGO_EMPRESA, "
      ":CODIGO_CLIENTE, :SEQ_CONDICAO_PAGAMENTO, :DATA, :SEQUENCIAL_LINHA, :SEQUENCIAL_REGIAO_VENDA, :CODIGO_REPRESENTANTE, "
      ":SEQ_ESPECIE_COBRANCA, :ID_SECAO_COMERCIAL, :PESO)) PPL");
  // Only the table and the product change from call to call. The date is a fixed value and not the
  // clock, so the expected prices do not shift with the day of the run, and the collection type
  // and the commercial section are left null.
  auto open = [&](int tabela, int produto) {
    return run(sql, {{"SEQ_TABELA_PRECO", Variant(tabela)}, {"SEQ_PRODUTO", Variant(produto)}, {"CODIGO_EMPRESA", Variant(1)},
                     {"CODIGO_CLIENTE", Variant(1)}, {"SEQ_CONDICAO_PAGAMENTO", Variant(2)},
                     {"DATA", Variant::fromDateTime(46000)}, {"SEQUENCIAL_LINHA", Variant(0)},
                     {"SEQUENCIAL_REGIAO_VENDA", Variant(1)}, {"CODIGO_REPRESENTANTE", Variant(1)},
                     {"SEQ_ESPECIE_COBRANCA", Variant()}, {"ID_SECAO_COMERCIAL", Variant()}, {"PESO", Variant(40.0)}});
  };
  // Finds a value by column name, because the order of PPL.* is set by the function's row type.
  // The name must match exactly, in capitals. It reads row 0, so callers first make sure that
  // there is a row.
  auto col = [](const db::ResultSet& rs, const char* name) -> Variant {
    for (size_t c = 0; c < rs.columns.size(); ++c)
      if (rs.columns[c].name == QLatin1String(name)) return rs.rows.at(0).at(c);
    // A missing column records a failure and gives back a null Variant, so the remaining columns
    // are still checked instead of the test ending at the first gap.
    ADD_FAILURE() << "no column " << name;
    return Variant();
  };
  // In the price and weight fields, and in tabelaBase, 0 stands for none. The product and the
  // number of the base table are Variants because the function gives null for them when there is
  // none.
  struct Case {
    int tabela, produto;
    double minimo, base, liberado, promocao, pesoMinimo;
    int tabelaBase;
    Variant produtoBase, numeroBase;
  };
  // The base price is the minimum price of the base table: product 2 has the minimum 36.00 in
  // table 10, and that same 36.00 is the base for table 11, whose own minimum is 37.50. Product 4
  // is missing from table 10, so its base price is 0 and its base product null, but the base table
  // 10 and its number are still given.
  const Case cases[] = {
      {11, 1, 51.00, 49.90, 0, 0, 200, 10, Variant(1), Variant(100)},
      {11, 2, 37.50, 36.00, 35.00, 0, 0, 10, Variant(2), Variant(100)},
      {11, 4, 28.50, 0, 0, 0, 0, 10, Variant(), Variant(100)},   // not in the base table
      {10, 2, 36.00, 0, 0, 34.90, 0, 0, Variant(), Variant()},   // a table without base table
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("table %1 product %2").arg(c.tabela).arg(c.produto).toStdString());
    const auto rs = open(c.tabela, c.produto);
    ASSERT_EQ(rs.rows.size(), 1u);
    EXPECT_DOUBLE_EQ(col(rs, "PRECO_MINIMO").toFloat(), c.minimo);
    EXPECT_DOUBLE_EQ(col(rs, "PRECO_BASE").toFloat(), c.base);
    EXPECT_DOUBLE_EQ(col(rs, "PRECO_LIBERADO").toFloat(), c.liberado);
    EXPECT_DOUBLE_EQ(col(rs, "PRECO_PROMOCAO").toFloat(), c.promocao);
    EXPECT_DOUBLE_EQ(col(rs, "PESO_MINIMO_NEGOCIADO").toFloat(), c.pesoMinimo);
    EXPECT_EQ(col(rs, "TABELA_PRECO_BASE").toInt(), c.tabelaBase);
    // Whether the base product is null is compared first. The key itself is read only where one is
    // expected, so the null rows never depend on the conversion of a null to a number.
    EXPECT_EQ(col(rs, "SEQUENCIAL_PRODUTO_BASE").isNull(), c.produtoBase.isNull());
    if (!c.produtoBase.isNull()) {
      EXPECT_EQ(col(rs, "SEQUENCIAL_PRODUTO_BASE").toInt(), c.produtoBase.toInt());
    }
    EXPECT_EQ(col(rs, "NUMERO_TABELA_BASE").toString(), c.numeroBase.toString());
  }
  EXPECT_TRUE(open(11, 5).rows.empty());   // a product outside the table

  // The scalar function gives the table's unit price, 40.0, and not the minimum of 37.50 that the
  // table function reports for the same table and product.
  EXPECT_DOUBLE_EQ(one("SELECT KOLVA_VEN.PKG_TABELA_PRECO.valor_unitario_tabela(11, 2, 0, 2, 1, 1) valor_tabela FROM DUAL").toFloat(),
                   40.0);
  // For the product outside the table this function gives null, where the table function gives no
  // row at all. Neither raises an error, so a caller has to test for the missing price.
  EXPECT_TRUE(one("SELECT KOLVA_VEN.PKG_TABELA_PRECO.valor_unitario_tabela(11, 5, 0, 2, 1, 1) FROM DUAL").isNull());
}

// ---- Packed boxes and the master database ----

TEST_F(Geral, BoxPackageRefreshesTheItemsAndTheReceptionChecks) {
  // Box 3 of item 50011 (order 5001) moves to item 50031 (order 5003), as the local move block does.
  run("INSERT INTO KOLVA_VEN.CONSISTENCIA_ITEM_RECEPCAO (ID_CONSISTENCIA_ITEM_RECEPCAO, SEQUENCIAL_PEDIDO, NUMERO_CAIXA) "
      "VALUES (1, 5001, 100000003)");
  // The order of the two statements matters: the routine is given just the box's key and finds the
  // order through the item that the box now points to. Called before the update, it would find the
  // old item of order 5001.
  run("BEGIN UPDATE KOLVA_VEN.ITEM_PEDIDO_LOTE SET SEQUENCIAL_ITEM_PEDIDO = :seq_item_pedido_destino "
      "WHERE ID_ITEM_PEDIDO_LOTE = :id_item_pedido_lote; "
      "kolva_ven.pkg_item_pedido_lote.atualiza_consist_item_recepcao(:id_item_pedido_lote); END;",
      {{"SEQ_ITEM_PEDIDO_DESTINO", Variant(50031)}, {"ID_ITEM_PEDIDO_LOTE", Variant(3)}});
  // The check row was inserted with order 5001 and is looked up by its box number, which the move
  // does not change. It must now name order 5003.
  EXPECT_EQ(count("SELECT SEQUENCIAL_PEDIDO FROM KOLVA_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE NUMERO_CAIXA = 100000003"), 5003);
  // The routine recalculates one item from the boxes that it holds. A move changes two items, so
  // it is called for the one that lost the box and for the one that gained it; skipping either
  // would leave old totals there.
  run("BEGIN kolva_ven.pkg_item_pedido_lote.atualiza_item_pedido(50011); kolva_ven.pkg_item_pedido_lote.atualiza_item_pedido(50031); END;");
  // Sorting by the item's key makes row 0 the source item and row 1 the destination, in both the
  // quantities and the weights below.
  const auto rs = run("SELECT QUANTIDADE_EXPEDIDO, QUANTIDADE_PESO, QUANTIDADE_FATURAR FROM KOLVA_VEN.ITEM_PEDIDO "
                      "WHERE SEQUENCIAL_ITEM_PEDIDO IN (50011, 50031) ORDER BY SEQUENCIAL_ITEM_PEDIDO");
  ASSERT_EQ(rs.rows.size(), 2u);
  EXPECT_DOUBLE_EQ(rs.rows[0][0].toFloat(), 2);      // boxes 1 and 2 left
  EXPECT_DOUBLE_EQ(rs.rows[0][1].toFloat(), 39.9);   // 20.1 + 19.8
  EXPECT_DOUBLE_EQ(rs.rows[0][2].toFloat(), 2);
  // The destination holds nothing but the moved box: one piece of 20.1. Together with the 39.9
  // left at the source this accounts for the three boxes.
  EXPECT_DOUBLE_EQ(rs.rows[1][0].toFloat(), 1);
  EXPECT_DOUBLE_EQ(rs.rows[1][1].toFloat(), 20.1);
  // A box key that does not exist raises its own error instead of silently updating nothing, so a
  // caller notices a box that has gone.
  EXPECT_TRUE(error("BEGIN kolva_ven.pkg_item_pedido_lote.atualiza_consist_item_recepcao(424242); END;").startsWith("ORA-20110"));
}

TEST_F(Geral, StatementsAtMasterReadTheMasterObjects) {
  // The origin order's client, read locally first and then across the link.
  const QString local = QStringLiteral(
      "select c.razao_social from kolva_ven.pedido p, kolva_fin.cliente c where c.codigo_cliente = p.codigo_cliente "
      "and p.situacao <> 'F' and p.sequencial_pedido = :pedido");
  // The link is named on both tables, so the join is made entirely from master data. Taking the
  // client locally would depend on that client existing here under the same code.
  const QString remoto = QStringLiteral(
      "select c.razao_social from kolva_ven.pedido@MASTER p, kolva_fin.cliente@MASTER c where c.codigo_cliente = p.codigo_cliente "
      "and p.situacao <> 'F' and p.sequencial_pedido = :pedido");
  // Order 900001 exists at the master only. The empty local answer comes first, which is what
  // sends the caller across the link, and it is an empty result and not an error.
  EXPECT_TRUE(run(local, {{"PEDIDO", Variant(900001)}}).rows.empty());
  EXPECT_EQ(one(remoto, {{"PEDIDO", Variant(900001)}}).toString(), QStringLiteral("MERCADO BOM PRECO LTDA"));
  EXPECT_TRUE(run(remoto, {{"PEDIDO", Variant(900002)}}).rows.empty());   // invoiced
  EXPECT_TRUE(run(remoto, {{"PEDIDO", Variant(5002)}}).rows.empty());     // a local order only

  // The two sides' sequences never give the same key.
  const int64_t master = one("SELECT KOLVA_VEN.SQ_ITEM_PEDIDO_LOTE.NEXTVAL@MASTER FROM DUAL").toInt();
  const int64_t here = one("SELECT KOLVA_VEN.SQ_ITEM_PEDIDO_LOTE.NEXTVAL FROM DUAL").toInt();
  EXPECT_GE(master, 900000);
  EXPECT_LT(here, 900000);
}

TEST_F(Geral, BoxMovesFromTheMasterOrderToALocalOrder) {
  // The remote-to-local move block of the box transfer: box 800001 of master item 9000011 goes to
  // local item 50021 (order 5002, the same product).
  const QString block = QStringLiteral(
      "BEGIN KOLVA.PKG_RPL.ENABLE_REPLICATION_MODE; KOLVA.PKG_RPL.ENABLE_REPLICATION_MODE@MASTER; "
      "INSERT INTO KOLVA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, ID_LOTE, PESO, NUMERO_CAIXA, DATA_PRODUCAO, "
      "SEQUENCIAL_PRODUTO, SEQUENCIAL_CONTA_CORRENTE, QUANTIDADE, DATA_MOVIMENTACAO, PESO_EMBALAGEM, DATA_DEVOLUCAO, "
      "ID_ITEM_RECEPCAO_PRODUTO, DISTRIBUIDO, ID_ITEM_SAIDA_PRODUTO, CONTA_CORRENTE_CANCELADA, LIBERADO, ID_LOTE_VALIDADE, "
      "USUARIO_CRIACAO, ID_ITEM_PRATELEIRA, CODIGO_ALMOXARIFADO) "
      "SELECT KOLVA_VEN.SQ_ITEM_PEDIDO_LOTE.NEXTVAL, :seq_item_pedido_destino, ID_LOTE, PESO, NUMERO_CAIXA, DATA_PRODUCAO, "
      "SEQUENCIAL_PRODUTO, NULL, QUANTIDADE, DATA_MOVIMENTACAO, PESO_EMBALAGEM, NULL, NULL, DISTRIBUIDO, NULL, NULL, 1, "
      "ID_LOTE_VALIDADE, user, ID_ITEM_PRATELEIRA, CODIGO_ALMOXARIFADO FROM KOLVA_VEN.ITEM_PEDIDO_LOTE@MASTER "
      "WHERE ID_ITEM_PEDIDO_LOTE = :id_item_pedido_lote; "
      "DELETE KOLVA_VEN.ITEM_PEDIDO_LOTE@MASTER WHERE ID_ITEM_PEDIDO_LOTE = :id_item_pedido_lote; "
      "KOLVA.PKG_RPL.DISABLE_REPLICATION_MODE; KOLVA.PKG_RPL.DISABLE_REPLICATION_MODE@MASTER; "
      "kolva_ven.pkg_item_pedido_lote.atualiza_item_pedido@MASTER(9000011); "
      "UPDATE KOLVA_VEN.ITEM_PEDIDO SET EXPEDIDO = 1 WHERE SEQUENCIAL_ITEM_PEDIDO = :seq_item_pedido_destino; "
      "kolva_ven.pkg_item_pedido_lote.atualiza_item_pedido(:seq_item_pedido_destino); END;");
  // The block copies the box here under a new local key, deletes it at the master and then
  // recalculates both items. Both recalculations come after the copy and the delete, because they
  // read the boxes as they then stand. The destination item appears several times in the text but
  // is bound once, by name.
  run(block, {{"SEQ_ITEM_PEDIDO_DESTINO", Variant(50021)}, {"ID_ITEM_PEDIDO_LOTE", Variant(800001)}});

  // This is a reference to the live session, so the reads after the later switch see the new state
  // without fetching it again.
  const erpdb::Session& s = erpdb::SessionOf(handle);
  EXPECT_FALSE(s.replicationLocal);
  EXPECT_FALSE(s.replicationMaster);
  // Two switches on and two off, one of each per side. The count shows that the block did go
  // through the replication mode, which the two flags alone cannot, since they are off before and
  // after.
  EXPECT_EQ(s.replicationSwitches, 4);
  // The key below 900000 shows that the box was numbered by the local sequence and did not keep
  // its master key 800001 by chance of being copied: the item and the creating user are also those
  // set by the block.
  EXPECT_EQ(count("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO_LOTE WHERE NUMERO_CAIXA = 200000001 AND SEQUENCIAL_ITEM_PEDIDO = 50021 "
                  "AND USUARIO_CRIACAO = 'KOLVA' AND ID_ITEM_PEDIDO_LOTE < 900000"),
            1);
  // The box number is searched at the master without naming an item, so the box may not remain
  // there under another item either.
  EXPECT_EQ(count("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO_LOTE@MASTER WHERE NUMERO_CAIXA = 200000001"), 0);
  // Master item: one box of 20.2 left; local item: boxes 6 and 7 and the new one (20.0 + 20.3 + 20.0).
  EXPECT_DOUBLE_EQ(one("SELECT QUANTIDADE_PESO FROM KOLVA_VEN.ITEM_PEDIDO@MASTER WHERE SEQUENCIAL_ITEM_PEDIDO = 9000011").toFloat(), 20.2);
  // The master item is recalculated by a call across the link, so its count has to drop along with
  // its weight: one box is left.
  EXPECT_DOUBLE_EQ(one("SELECT QUANTIDADE_EXPEDIDO FROM KOLVA_VEN.ITEM_PEDIDO@MASTER WHERE SEQUENCIAL_ITEM_PEDIDO = 9000011").toFloat(), 1);
  EXPECT_DOUBLE_EQ(one("SELECT QUANTIDADE_PESO FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 50021").toFloat(), 60.3);

  // A switch at one side alone leaves the other as it was.
  run("BEGIN KOLVA.PKG_RPL.ENABLE_REPLICATION_MODE@MASTER; END;");
  // Only the master side was switched on, and the local flag must stay off. The two sides keep
  // separate states, which is why the move block has to name both when it starts and when it ends.
  EXPECT_TRUE(s.replicationMaster);
  EXPECT_FALSE(s.replicationLocal);
}

TEST_F(Geral, CompositeAndSimilarChecksOfTheOriginOrder) {
  // Product 5 is a kit shipped as its components; its material is no virtual composition. The check
  // of the box transfer reads both flags of the order's products.
  const QString sql = QStringLiteral(
      "SELECT P.ROMANEIO_COMPOSICAO, KOLVA_MAT.COMPOSICAO_VIRTUAL(P.CODIGO_MATERIAL) COMPOSICAO_VIRTUAL "
      "FROM KOLVA_VEN.PRODUTO P WHERE P.SEQUENCIAL_PRODUTO = :P");
  // Joins both flags in one text, so a single comparison covers the pair: the first is the
  // product's own column, and the second is what the function gives for its material.
  auto flags = [&](int produto) {
    const auto rs = run(sql, {{"P", Variant(produto)}});
    return QStringLiteral("%1/%2").arg(rs.rows.at(0).at(0).toInt()).arg(rs.rows.at(0).at(1).toInt());
  };
  EXPECT_EQ(flags(5), QStringLiteral("1/0"));
  EXPECT_EQ(flags(1), QStringLiteral("0/0"));
  // Changes just the product's flag, not its material or its components. The function's answer for
  // the same material turns from 0 to 1, so the two flags have to be read together after such a
  // change.
  run("UPDATE KOLVA_VEN.PRODUTO SET ROMANEIO_COMPOSICAO = 0 WHERE SEQUENCIAL_PRODUTO = 5");
  EXPECT_EQ(flags(5), QStringLiteral("0/1"));   // now one box holds the kit
  // The function can be called across the link as well. The update above was made on the local
  // product only.
  EXPECT_EQ(one("SELECT KOLVA_MAT.COMPOSICAO_VIRTUAL@MASTER(501) FROM DUAL").toInt(), 0);
}

// ---- Demo data ----

TEST_F(Geral, DemoDatabaseHoldsTheSalesAndReturnData) {
  // The numbers are lower bounds, so the demo data can grow without touching this table, but a row
  // taken away can make it fail.
  struct Case {
    const char* sql;
    int atLeast;
  };
  // The three key ranges of entities need at least 5, 4 and 3 rows, and the view needs 12 with a
  // tax number, which is their sum. The last two lookups upper-case the word that is searched for
  // but not the column, so the stored names and descriptions have to be in capitals.
  const Case cases[] = {
      {"SELECT COUNT(*) FROM KOLVA_VEN.ENTIDADE WHERE ID_ENTIDADE BETWEEN 10 AND 39", 5},
      {"SELECT COUNT(*) FROM KOLVA_VEN.ENTIDADE WHERE ID_ENTIDADE BETWEEN 40 AND 69", 4},
      {"SELECT COUNT(*) FROM KOLVA_VEN.ENTIDADE WHERE ID_ENTIDADE BETWEEN 70 AND 99", 3},
      {"SELECT COUNT(*) FROM KOLVA_VEN.V_ENTIDADE WHERE CGC IS NOT NULL", 12},
      {"SELECT COUNT(*) FROM KOLVA_VEN.ENTIDADE_EMAIL WHERE TIPO_MAIL = 'FI'", 5},
      {"SELECT COUNT(*) FROM KOLVA.PROCESSO_NOTIFICACAO", 2},
      {"SELECT COUNT(*) FROM KOLVA.AUTO_TEXTO WHERE ID_PROCESSO_NOTIFICACAO = 1", 2},
      {"SELECT COUNT(*) FROM KOLVA.NOTIFICACAO WHERE ENVIADO = 0", 1},
      {"SELECT COUNT(*) FROM KOLVA_VEN.PEDIDO WHERE SITUACAO = 'A'", 3},
      {"SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO_LOTE", 8},
      {"SELECT COUNT(*) FROM KOLVA_VEN.ROMANEIO WHERE DATA_BAIXA IS NOT NULL", 1},
      {"SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO", 2},
      {"SELECT COUNT(*) FROM KOLVA_VEN.PARAMETROS", 3},
      {"SELECT COUNT(*) FROM KOLVA_VEN.PEDIDO@MASTER", 2},
      {"SELECT COUNT(*) FROM KOLVA_PCP.PARAMETRO_BALANCA WHERE ESTACAO = UPPER('caixa01')", 1},
      {"SELECT COUNT(*) FROM KOLVA_ACAD.MATRICULA M, KOLVA_ACAD.SERIE S, KOLVA_ACAD.CURSO C "
       "WHERE S.ID_SERIE = M.ID_SERIE AND C.ID_CURSO = S.ID_CURSO AND C.CODIGO_EMPRESA = 1", 2},
      // lookups search upper-cased words in the stored descriptions
      {"SELECT COUNT(*) FROM KOLVA_VEN.ENTIDADE WHERE NOME LIKE '%' || UPPER('bom preco') || '%'", 1},
      {"SELECT COUNT(*) FROM KOLVA_VEN.MOTIVO_DEVOLUCAO_VENDA WHERE DESCRICAO LIKE '%' || UPPER('peso') || '%'", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_GE(count(QString::fromLatin1(c.sql)), c.atLeast);
  }
  // The configuration values that the windows read.
  const auto cfg = run("SELECT LIMITE_ITENS_PEDIDO, CALCULO_FATURAMENTO, CONTROLA_NUMERACAO_PEDIDO, UTILIZA_TABELA_PRECO, "
                       "MOEDA_ESTRANGEIRA1 FROM KOLVA.CONFIG_KOLVA");
  ASSERT_EQ(cfg.rows.size(), 1u);
  EXPECT_EQ(cfg.rows[0][0].toInt(), 30);
  EXPECT_EQ(cfg.rows[0][1].toString(), QStringLiteral("METODO_A"));
  // A company's own order sequence, and the default one.
  EXPECT_GE(one("SELECT KOLVA_VEN.SQ_PEDIDO_EMPRESA_2.NEXTVAL FROM DUAL").toInt(), 20000);
  // The default sequence is asked for in mixed case, which Oracle accepts for unquoted names. The
  // lower bounds leave room for numbers already drawn.
  EXPECT_GE(one("SELECT Kolva_Ven.SQ_Pedido.NEXTVAL FROM DUAL").toInt(), 10000);
  // An order with nothing to list gives null instead of raising an error, so the function can
  // stand in a select over many orders.
  EXPECT_TRUE(one("SELECT KOLVA_VEN.NOTAS_PEDIDO(5003) FROM DUAL").isNull());
}

}  // namespace

namespace {

// The statements of the return windows, written as those windows send them, run on the schema: a
// statement that names a column or object the schema lacks fails here.
TEST_F(Geral, StatementsOfTheReturnWindowsRunOnTheSchema) {
  // Each entry carries its own binds, since the statements share no parameters. Only whether a
  // statement runs is checked, so an entry may also match no row and still pass.
  struct Case {
    const char* sql;
    std::vector<BoundParam> binds;
  };
  // The day is taken from the server and cut to midnight, so the dates written below do not depend
  // on the clock or the date format of the client.
  const Variant hoje = one("SELECT TRUNC(SYSDATE) FROM DUAL");
  // The entries run in this order and build on each other. Order 5999 is inserted first, then its
  // occurrence, its link to return 6001 and its items. Near the end the items go first, then the
  // link and the order, because an order with items cannot be deleted. The update through
  // kolva.clausula_in finds no key 0 here and changes nothing; it only has to be accepted.
  const std::vector<Case> cases = {
      {"select /* PRG #5123 */ codigo_motivo_devolucao_venda \"Código\", descricao \"Descrição\" from kolva_ven.motivo_devolucao_venda", {}},
      {" select /* PRG #5123 */ sq_pedido from kolva_ven.parametros \n  where codigo_empresa = :codigo_empresa ", {{"CODIGO_EMPRESA", Variant(1)}}},
      {" select /* PRG #5123 */ controla_numeracao_pedido from kolva.config_kolva", {}},
      {" SELECT /*PRG# 271*/ habilita_criterio_faturamento FROM kolva_ven.parametros  where codigo_empresa = :e", {{"E", Variant(1)}}},
      {" select p.tabela_preco_descentralizada from kolva_ven.parametros p where p.codigo_empresa =:empresa ", {{"EMPRESA", Variant(1)}}},
      {"SELECT FILTRO_CATEGORIA_PEDIDO, FILTRO_DIGITACAO_PEDIDO FROM KOLVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :1", {{"1", Variant("2")}}},
      {" Select /*PRG #5122*/ permite_carregar_producao_dia from kolva_ven.produto  where sequencial_produto = :p", {{"P", Variant(1)}}},
      {"select /*PRG#4189*/ count(*) QTD_ITENS from KOLVA_VEN.ITEM_PEDIDO where sequencial_pedido = :PEDIDO", {{"PEDIDO", Variant(5002)}}},
      {" select /*PRG #5122*/ * from kolva_ven.item_preco  where sequencial_produto = :p and sequencial_tabela_preco = :t",
       {{"P", Variant(1)}, {"T", Variant(11)}}},
      {"SELECT C.SEQUENCIAL_PRODUTO_FILHO, C.QUANTIDADE FROM KOLVA_VEN.COMPOSICAO C WHERE C.SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO",
       {{"SEQUENCIAL_PRODUTO", Variant(5)}}},
      {"SELECT P.SEQUENCIAL_PEDIDO, C.DESCRICAO DESCRICAO_CATEGORIA, C.OPERACAO OPERACAO_CATEGORIA FROM KOLVA_VEN.PEDIDO P, "
       "KOLVA_VEN.CATEGORIA_PEDIDO C WHERE C.SEQUENCIAL_CATEGORIA_PEDIDO = P.SEQUENCIAL_CATEGORIA_PEDIDO AND P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO",
       {{"SEQUENCIAL_PEDIDO", Variant(5001)}}},
      {"SELECT id_setor_ocorrencia_devolucao, descricao FROM kolva_ven.setor_ocorrencia_devolucao ORDER BY descricao", {}},
      {"SELECT E.ID_EQUIPE_VENDA, E.CODIGO_EQUIPE_VENDA, E.DESCRICAO DESCRICAO_EQUIPE_VENDA, COUNT(*) OVER () QTDE_EQP "
       "FROM KOLVA_VEN.EQUIPE_VENDA E, KOLVA_VEN.EQUIPE_VENDA_USUARIO U WHERE U.ID_EQUIPE_VENDA = E.ID_EQUIPE_VENDA AND U.USERNAME = USER", {}},
      {"SELECT T.SEQUENCIAL_TABELA_PRECO FROM KOLVA_VEN.TABELA_PRECO T, KOLVA_VEN.TABELA_PRECO_REPRESENTANTE R "
       "WHERE R.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO AND R.CODIGO_REPRESENTANTE = :R AND T.NUMERO_TABELA = :N "
       "AND NVL(T.CANCELADA, 0) = 0 AND R.CODIGO_EMPRESA = :E", {{"R", Variant(1)}, {"N", Variant(110)}, {"E", Variant(1)}}},
      {"SELECT COUNT(*) FROM KOLVA_VEN.CATEGORIA_PEDIDO C WHERE C.SEQUENCIAL_CATEGORIA_PEDIDO = :C AND (NVL(C.PERMISSAO_EMPRESA, 0) = 0 "
       "OR EXISTS (SELECT 1 FROM KOLVA_VEN.CATEGORIA_PEDIDO_EMPRESA E WHERE E.SEQUENCIAL_CATEGORIA_PEDIDO = C.SEQUENCIAL_CATEGORIA_PEDIDO "
       "AND E.CODIGO_EMPRESA = :E)) AND EXISTS (SELECT 1 FROM KOLVA_VEN.CATEGORIA_PEDIDO_REPRESENTANTE R "
       "WHERE R.SEQUENCIAL_CATEGORIA_PEDIDO = C.SEQUENCIAL_CATEGORIA_PEDIDO AND R.CODIGO_REPRESENTANTE = :R)",
       {{"C", Variant(3)}, {"E", Variant(1)}, {"R", Variant(1)}}},
      {"SELECT COUNT(*) FROM kolva_ven.secao_comercial_cliente WHERE codigo_cliente = :c AND id_secao_comercial = :s",
       {{"C", Variant(1)}, {"S", Variant(2)}}},
      // The new order row (insert and update of the order dataset) and its occurrence row.
      {"INSERT INTO KOLVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, DATA_EMISSAO, SEQUENCIAL_CATEGORIA_PEDIDO, "
       "CODIGO_CLIENTE, SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_CONDICAO_PAGAMENTO, CODIGO_REPRESENTANTE, DATA_CHEGADA, "
       "DESCONTO_PROMOCIONAL, DESCONTO_CONCEDIDO, DESCONTO_DUPLICATA, DESCONTO_ESPECIAL, PEDIDO_CLIENTE, OBSERVACAO, "
       "OBSERVACAO_NOTA, USUARIO_DIGITACAO, FORMA_PEDIDO, ID_ESPECIE_COBRANCA, SITUACAO, MERCADO, ORDEM_CARREGAMENTO, "
       "SEQUENCIAL_REGIAO_VENDA, DATA_CANCELAMENTO, DATA_ENTREGA, ID_SECAO_COMERCIAL, ID_EQUIPE_VENDA) VALUES (:SEQUENCIAL_PEDIDO, "
       ":NUMERO_PEDIDO, 1, :HOJE, 1, 1, 11, 2, 1, :HOJE, 0, 0, 0, 0, 'S/N', NULL, NULL, USER, 'N', NULL, 'A', 'I', 0, 1, NULL, "
       "NULL, NULL, NULL)",
       {{"SEQUENCIAL_PEDIDO", Variant(5999)}, {"NUMERO_PEDIDO", Variant("5999")}, {"HOJE", hoje}}},
      {"UPDATE KOLVA_VEN.PEDIDO SET DATA_EMISSAO = :HOJE, SEQUENCIAL_CATEGORIA_PEDIDO = 1, CODIGO_CLIENTE = 1, "
       "SEQUENCIAL_TABELA_PRECO = 11, SEQUENCIAL_CONDICAO_PAGAMENTO = 2, CODIGO_REPRESENTANTE = 1, COMISSAO = 0, "
       "DATA_CHEGADA = :HOJE, SEQUENCIAL_COTA = NULL, SEQUENCIAL_REDESPACHO = NULL, DESCONTO_PROMOCIONAL = 1.5, "
       "DESCONTO_CONCEDIDO = 0, DESCONTO_DUPLICATA = 2, DESCONTO_ESPECIAL = 0, PEDIDO_CLIENTE = 'S/N', "
       "PREFERENCIA_FATURAMENTO = NULL, MERCADO = 'I', OBSERVACAO = 'X', OBSERVACAO_NOTA = 'Y', VALOR_FRETE = 0, "
       "CODIGO_NATUREZA_OPERACAO = NULL, CODIGO_NATUREZA_REMESSA = NULL, USUARIO_DIGITACAO = USER, FORMA_PEDIDO = 'N', "
       "ID_ESPECIE_COBRANCA = NULL, SEQUENCIAL_REGIAO_VENDA = 1, DATA_CANCELAMENTO = NULL, DATA_ENTREGA = :HOJE + 2, "
       "ID_SECAO_COMERCIAL = NULL, ID_EQUIPE_VENDA = 1, PERCENTUAL_FATURAMENTO = '0', PERCENTUAL_RECEBIMENTO = '0' "
       "WHERE SEQUENCIAL_PEDIDO = :OLD_SEQUENCIAL_PEDIDO",
       {{"HOJE", hoje}, {"OLD_SEQUENCIAL_PEDIDO", Variant(5999)}}},
      {"begin insert into kolva_ven.ocorrencia_pedido (id_ocorrencia_pedido, sequencial_pedido, codigo_empresa, data_ult_alteracao, "
       "status_pedido, usuario_ult_alt_pedido, status_faturamento, DATA_PEDIDO) values (:id_ocorrencia_pedido, :sequencial_pedido, "
       ":codigo_empresa, SysDate, 0, :usuario_ult_alt_pedido, 0, SysDate); end;",
       {{"ID_OCORRENCIA_PEDIDO", Variant(999)}, {"SEQUENCIAL_PEDIDO", Variant(5999)}, {"CODIGO_EMPRESA", Variant(1)},
        {"USUARIO_ULT_ALT_PEDIDO", Variant("KOLVA")}}},
      {"INSERT INTO /*PRG #5122*/ kolva_ven.devolucao_pedido_refaturado (id_devolucao_pedido_refaturado, id_devolucao_pedido, "
       "sequencial_pedido) VALUES (kolva_ven.sq_devolucao_pedido_refaturado.NEXTVAL, :id_devolucao_pedido, :sequencial_pedido)",
       {{"ID_DEVOLUCAO_PEDIDO", Variant(6001)}, {"SEQUENCIAL_PEDIDO", Variant(5999)}}},
      // The items taken over from the returned items, their prices, the shipped quantities.
      {"insert into kolva_ven.item_pedido (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, VALOR_UNITARIO, "
       "TIPO_UNIDADE_MEDIDA, MODO_EMBARQUE, permite_carregar_producao_dia, expedido, UNIDADE_MEDIDA_FATURAMENTO, "
       "VALOR_UNITARIO_FATURAMENTO, QUANTIDADE_FATURAMENTO, VALOR_UNITARIO_TABELA) values (KOLVA_VEN.SQ_ITEM_PEDIDO.NEXTVAL, 5999, 1, 2, "
       "0, 'U', 'B', 1, 1, 'KG', 52.5, 40.2, 51)", {}},
      {"UPDATE KOLVA_VEN.ITEM_PEDIDO SET QUANTIDADE = 3, VALOR_UNITARIO = 55, VALOR_UNITARIO_TABELA = 51, PRECO_CUSTO = 30, "
       "TIPO_UNIDADE_MEDIDA = 'U', VALOR_UNITARIO_FATURAMENTO = 52.5, UNIDADE_MEDIDA_FATURAMENTO = 'KG', QUANTIDADE_FATURAMENTO = 60.3, "
       "PESO_MINIMO_NEGOCIADO = 200, VALOR_UNITARIO_MINIMO = 51 WHERE SEQUENCIAL_PEDIDO = 5999", {}},
      {"SELECT I.SEQUENCIAL_ITEM_PEDIDO, I.SEQUENCIAL_PRODUTO, I.SEQUENCIAL_PEDIDO, I.QUANTIDADE, I.VALOR_UNITARIO, I.VALOR_UNITARIO_TABELA, "
       "I.ACRESCIMO_FINANCEIRO, I.DESCONTO, I.DATA_VALIDADE, I.MODO_EMBARQUE, I.PRECO_CUSTO, I.EXPEDIDO EXPEDIDO_ITEM, I.ROTULO, "
       "I.QUANTIDADE_FATURAMENTO, I.UNIDADE_MEDIDA_FATURAMENTO, I.VALOR_UNITARIO_FATURAMENTO, I.PESO_MINIMO_NEGOCIADO, "
       "I.VALOR_UNITARIO_MINIMO, DECODE(I.TIPO_UNIDADE_MEDIDA, 'U', 'UN', 'P', 'KG') TIPO_UNIDADE_MEDIDA, P.CODIGO_PRODUTO, P.NOME, "
       "P.SEQUENCIAL_LINHA, P.PESO_BRUTO, (SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO_LOTE L WHERE L.SEQUENCIAL_ITEM_PEDIDO = "
       "I.SEQUENCIAL_ITEM_PEDIDO) EXPEDIDO FROM KOLVA_VEN.ITEM_PEDIDO I, KOLVA_VEN.PRODUTO P WHERE P.SEQUENCIAL_PRODUTO = "
       "I.SEQUENCIAL_PRODUTO AND I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND I.SEQUENCIAL_ITEM_PEDIDO > 0",
       {{"SEQUENCIAL_PEDIDO", Variant(5001)}}},
      {"update kolva_ven.item_pedido set QUANTIDADE_EXPEDIDO = :QUANTIDADE_EXPEDIDO, QUANTIDADE_PESO = :QUANTIDADE_PESO, "
       "QUANTIDADE_FATURAR = :QUANTIDADE_EXPEDIDO where SEQUENCIAL_ITEM_PEDIDO = :OLD_SEQUENCIAL_ITEM_PEDIDO",
       {{"QUANTIDADE_EXPEDIDO", Variant(2)}, {"QUANTIDADE_PESO", Variant(40.5)}, {"OLD_SEQUENCIAL_ITEM_PEDIDO", Variant(50031)}}},
      // The packing list the entry writes when it closes after Save.
      {"Insert Into /*PRG #5122*/ Kolva_Ven.Romaneio (Sequencial_Romaneio, Codigo_Empresa, Data, Data_Saida, Sequencial_Regiao_Venda, "
       "Usuario_visto, Observacoes, placa_veiculo, numero_lacre, sequencial_transportadora, liberado) Values (Kolva_Ven.SQ_Romaneio.NextVal, "
       "1, SYSDATE, :data_saida, 1, USER, :obs, :placa, :lacre, 41, 1)",
       {{"DATA_SAIDA", hoje}, {"OBS", Variant("Obs.")}, {"PLACA", Variant("XYZ9A87")}, {"LACRE", Variant("L-1")}}},
      {"update /*PRG #5122*/ kolva_ven.pedido set ordem_carregamento = :ordem_carregamento, sequencial_romaneio = :sequencial_romaneio "
       "where sequencial_pedido in (select numero from kolva.clausula_in where chave = 0)",
       {{"ORDEM_CARREGAMENTO", Variant(0)}, {"SEQUENCIAL_ROMANEIO", Variant(1)}}},
      // The label record of a box transfer and the title payable of a return.
      {"INSERT INTO KOLVA_VEN.CONTROLE_ETIQUETA (ID_CONTROLE_ETIQUETA, NUMERO_CAIXA, SEQUENCIAL_PEDIDO_ORIGEM, SEQUENCIAL_PEDIDO_DESTINO, "
       "DATA_TRANSFERENCIA, USUARIO_TRANSFERENCIA) VALUES (KOLVA_VEN.SQ_CONTROLE_ETIQUETA.NEXTVAL, 100000004, 5001, 5003, SYSDATE, USER)", {}},
      {" INSERT INTO /*PRG #5123*/ kolva_ven.devolucao_pedido_pagar (id_devolucao_pedido_pagar, id_devolucao_pedido, sequencial_titulo_pagar) "
       "VALUES (kolva_ven.sq_devolucao_pedido_pagar.NEXTVAL, :id_devolucao_pedido, :sequencial_titulo_pagar)",
       {{"ID_DEVOLUCAO_PEDIDO", Variant(6001)}, {"SEQUENCIAL_TITULO_PAGAR", Variant(2001)}}},
      {"SELECT MAX(NVL(IT.SIF, LE.CODIGO_SIF)) CODIGO_SIF FROM KOLVA_PCP.LOTE_ENTRADA LE, KOLVA_PCP.ITEM_TABELA_PCP IT "
       "WHERE IT.ID_ITEM_TABELA_PCP (+) = LE.ID_ITEM_TABELA_PCP AND LE.ID_LOTE = :ID_LOTE", {{"ID_LOTE", Variant(1)}}},
      // A reason of the reasons window (its update object writes these columns).
      {"INSERT INTO KOLVA_VEN.MOTIVO_DEVOLUCAO_VENDA (CODIGO_MOTIVO_DEVOLUCAO_VENDA, DESCRICAO, QUEBRA_PESO, CONFIRMAR_MOTIVO, "
       "ID_SETOR_OCORRENCIA_DEVOLUCAO, ATIVO) VALUES (Kolva_Ven.Sq_Motivo_Devolucao_Venda.NEXTVAL, 'AVARIA', 0, 1, 1, 1)", {}},
      {"DELETE /*PRG #5122*/ KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = :P", {{"P", Variant(5999)}}},
      {"begin delete kolva_ven.devolucao_pedido_refaturado where sequencial_pedido = :pedido and id_devolucao_pedido = :id; "
       "delete kolva_ven.pedido where sequencial_pedido = :pedido; end;",
       {{"PEDIDO", Variant(5999)}, {"ID", Variant(6001)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    // The text is read as UTF-8 because the first statement has accented column titles; the other
    // tables of statements are plain ASCII and use Latin-1. An empty string means no error, and a
    // failure prints the database's message under the statement's trace.
    EXPECT_EQ(error(QString::fromUtf8(c.sql), c.binds), QString());
  }
  // The order inserted near the start of the list must be gone again, so the closing deletes
  // really matched it and did not just run.
  EXPECT_EQ(count("SELECT COUNT(*) FROM KOLVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 5999"), 0);
  // The packing list is not removed by the sequence and is found by its plate, since its key came
  // from the sequence inside the insert and was never returned.
  EXPECT_EQ(count("SELECT COUNT(*) FROM KOLVA_VEN.ROMANEIO WHERE PLACA_VEICULO = 'XYZ9A87' AND LIBERADO = 1"), 1);
}

// An order that still has items cannot be deleted before them; a duplicate address key reads the
// error text of its constraint.
TEST_F(Geral, RefusedWritesOfTheSalesTables) {
  // ORA-02292 is the refusal for a row that others still refer to. A window that deletes an order
  // has to delete its items first, as the statements of the test above do.
  EXPECT_TRUE(error("DELETE /*PRG #5122*/ KOLVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 5002").startsWith("ORA-02292"));
  // Both items are still there, so the refused delete did not cascade to them.
  EXPECT_EQ(count("SELECT COUNT(*) FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO = 5002"), 2);
  // The complete message is kept, not only its code, because the call below needs it: ORA-00001 is
  // the same for any unique key, and only the rest of the text tells which one was hit.
  const QString dup = error("INSERT INTO KOLVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (1, 10, 'FI', 'x@y.com.br')");
  EXPECT_TRUE(dup.startsWith("ORA-00001")) << dup.toStdString();
  // The server routine turns the raw message into the sentence shown to the user. The error text
  // is passed as a bind, so quotes or parentheses in it cannot disturb the statement.
  EXPECT_EQ(one("SELECT KOLVA.PKG_ERRO.MENSAGEM_ERRO(:T) FROM DUAL", {{"T", Variant(dup)}}).toString(),
            QStringLiteral("Este e-mail já está cadastrado para a entidade."));
  // Uses the new key 999, so the unique key that stopped the insert above does not answer first
  // and the unknown entity 4242 is what gets refused.
  EXPECT_TRUE(error("INSERT INTO KOLVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (999, 4242, 'FI', 'x@y.com.br')")
                  .startsWith("ORA-02291"));   // no such entity
}

}  // namespace

namespace {

// Every configuration value that the windows read by name (ConfigKolva builds "SELECT <name> FROM
// KOLVA.CONFIG_KOLVA"), and the composer's empty recipient list: each failed before (ORA-00904).
TEST_F(Geral, ColumnsReadByNameExist) {
  // The spelling varies as the callers write it. Unquoted names are not case-sensitive in Oracle,
  // so the mixture of capitals and small letters is harmless and need not be made uniform.
  const char* config[] = {"utiliza_academico", "utiliza_replicacao_dados", "APROVACAO_PAGAMENTO", "ativa_log_auditoria",
                          "Recibo_Titulo_Pagar", "IMPRIME_RECIBO_PAGAR", "CALCULO_FATURAMENTO", "plano_contas_unificado",
                          "MOEDA_NACIONAL", "MOEDA_ESTRANGEIRA1", "MOEDA_ESTRANGEIRA2", "Data_Sistema_Custo_NE",
                          "LIMITE_ITENS_PEDIDO", "UTILIZA_TABELA_PRECO", "valor_unitario_tabela_preco",
                          "conta_corrente_titulo_receber", "conta_moeda_internacional", "controla_numeracao_pedido",
                          "gera_doc_sequencial_bancario", "utiliza_empresa_local", "utiliza_leitor_cheque",
                          "UTILIZA_EMITENTE_TITULO", "FILTRA_AGENTE_TITULO_RECEBER", "controla_lucro_perda",
                          "CALCULO_MORA", "CALCULO_MULTA", "validar_cnpj_cpf", "MASCARA_CNPJ", "MASCARA_CPF",
                          "condicao_pagamento_vista"};
  // One select per name instead of a single long one: a missing column then fails under its own
  // trace, and the names after it are still checked.
  for (const char* c : config) {
    SCOPED_TRACE(c);
    // The name is put into the text because a column cannot be passed as a bind. The names come
    // from the fixed list above.
    EXPECT_EQ(error(QStringLiteral("SELECT %1 FROM KOLVA.CONFIG_KOLVA").arg(QString::fromLatin1(c))), QString());
  }
  // The condition 1 = 2 is never true, so the query describes its columns without giving a row.
  // The composer gets an empty list that already has its five columns, including the constant 0
  // under the name SELECIONADO.
  const auto rs = run("SELECT 0 SELECIONADO, ID_ENTIDADE, CODIGO_ENTIDADE CODIGO_CLIENTE, nome RAZAO_SOCIAL, e_mail EMAIL "
                      "FROM kolva_ven.entidade WHERE 1 = 2");
  EXPECT_EQ(rs.columns.size(), 5u);
  EXPECT_TRUE(rs.rows.empty());
  // The lookups of clients and agents read the entity view's name, code and tax number.
  EXPECT_EQ(error("SELECT e.razao_social, e.codigo_entidade, e.cgc, e.fantasia, e.nome_fantasia FROM kolva_ven.v_entidade e"), QString());
}

}  // namespace
