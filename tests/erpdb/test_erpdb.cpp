// The ERP database stand-in: built in memory, its server session read through SQL, its error texts.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "platform/rtl/exceptions.h"
#include "tests/erpdb/fixture.h"

namespace {

class ErpDb : public ErpEngineTest {};

// How long the build takes is measured by bench_erpdb.
TEST(ErpDbBuild, InMemoryDatabaseIsBuilt) {
  sqlite3* h = erpdb::Open();
  EXPECT_TRUE(erpdb::HasSchema(h));
  erpdb::Close(h);
}

TEST_F(ErpDb, DemoDataHasTheConfigurationRowAndCompanies) {
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA.CONFIG_KOLVA").toInt(), 1);
  EXPECT_EQ(one("SELECT RAZAO_SOCIAL FROM KOLVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 2").toString(),
            QStringLiteral("Kolva Distribuidora S.A."));
  EXPECT_EQ(one("SELECT CODIGO_EMPRESA_FILIAL FROM KOLVA_FIS.FILIAL WHERE CODIGO_EMPRESA = 5").toInt(), 1);
}

TEST_F(ErpDb, SessionStateIsWhatTheServerFunctionsAnswer) {
  EXPECT_EQ(one("select KOLVA.PKG_KOLVA.Get_Empresa EMPRESA from dual").toInt(), 1);
  erpdb::SetCompany(handle, 5);
  EXPECT_EQ(one("select KOLVA.PKG_KOLVA.Get_Empresa EMPRESA from dual").toInt(), 5);

  erpdb::SetRights(handle, 1, rtl::Variant(), 0);
  const auto rs = engine->execute(
      "select kolva.pkg_kolva.get_NO_INSERT i, kolva.pkg_kolva.get_NO_UPDATE u, kolva.pkg_kolva.get_NO_DELETE d from dual", {});
  ASSERT_EQ(rs.rows.size(), 1u);
  EXPECT_EQ(rs.rows[0][0].toInt(), 1);
  EXPECT_TRUE(rs.rows[0][1].isNull());
  EXPECT_EQ(rs.rows[0][2].toInt(), 0);

  erpdb::SessionOf(handle).visibleCompanies = std::set<long long>{1, 5};
  EXPECT_EQ(one("select KOLVA.PERMISSAO_EMPRESA(5) from dual").toInt(), 1);
  EXPECT_EQ(one("select KOLVA.PERMISSAO_EMPRESA(2) from dual").toInt(), 0);
}

TEST_F(ErpDb, CompanyAndLanguageProceduresChangeTheSession) {
  engine->execute("BEGIN KOLVA.PKG_KOLVA.SET_EMPRESA(:empresa); END;", {db::BoundParam{"EMPRESA", rtl::Variant(2)}});
  engine->execute("BEGIN KOLVA.SET_NLS_PARAMETERS; END;", {});
  const erpdb::Session& s = erpdb::SessionOf(handle);
  EXPECT_EQ(s.company.toInt(), 2);
  EXPECT_EQ(s.setNlsCalls, 1);
  EXPECT_EQ(s.nlsDateFormat, QStringLiteral("DD/MM/YYYY"));
  EXPECT_EQ(s.nlsNumericCharacters, QStringLiteral(",."));
}

TEST_F(ErpDb, ServerClockFollowsTheOffset) {
  erpdb::SetServerClockOffset(handle, 1.0);
  const double diff = one("select sysdate - to_date('01/01/2000','DD/MM/YYYY') from dual").toFloat() -
                      one("select trunc(sysdate) - to_date('01/01/2000','DD/MM/YYYY') from dual").toFloat();
  EXPECT_GE(diff, 0.0);
  EXPECT_LT(diff, 1.0);
}

TEST_F(ErpDb, ErrorTextsForTheUser) {
  engine->execute("INSERT INTO KOLVA.MENSAGEM_ERRO (NOME_CONSTRAINT, MENSAGEM) VALUES ('PK_EMPRESA', 'Empresa já cadastrada.')", {});
  struct Case {
    const char* raw;
    const char* user;
  } cases[] = {
      {"ORA-20001: Título já liquidado!\nORA-06512: at \"KOLVA_FIN.PKG_X\", line 10", "Título já liquidado!"},
      {"ORA-00001: unique constraint (KOLVA_FIS.PK_EMPRESA) violated", "Empresa já cadastrada."},
      {"ORA-00001: unique constraint (KOLVA.PK_OUTRA) violated", "Registro já cadastrado."},
      {"ORA-01400: cannot insert NULL into (\"KOLVA_FIS\".\"EMPRESA\".\"RAZAO_SOCIAL\")",
       "Campo obrigatório não informado: RAZAO_SOCIAL."},
      {"ORA-02292: integrity constraint (KOLVA.FK_X) violated - child record found",
       "O registro não pode ser excluído ou alterado: existem registros que dependem dele."},
      {"ORA-00942: table or view does not exist", "ORA-00942: table or view does not exist"},
      {"Tipo de dado inválido!", "Tipo de dado inválido!"},
      {"ORA-12899: value too large for column \"KOLVA_FIN\".\"TITULO_PAGAR\".\"OBSERVACAO\" (actual: 2001, maximum: 2000)",
       "Valor maior que o tamanho permitido para o campo OBSERVACAO: no máximo 2000 caracteres (foram 2001). Encurte o texto."},
      // A fault inside a statement run for another: the inner error, without the recursive prefix.
      {"ORA-00604: error occurred at recursive SQL level 1: ORA-00001: unique constraint (KOLVA.PK_OUTRA) violated",
       "Registro já cadastrado."},
      {"ORA-00604: error occurred at recursive SQL level 1: no such column: X",
       "Erro no banco de dados: no such column: X. Tente novamente; se o erro continuar, informe o suporte técnico."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(erpdb::MensagemErro(handle, QString::fromUtf8(c.raw)), QString::fromUtf8(c.user)) << c.raw;
  }
  // The same through SQL, as the error window asks for it.
  const auto rs = engine->execute("select kolva.pkg_erro.mensagem_erro(:1) mensagem from dual",
                                  {db::BoundParam{"1", rtl::Variant(QStringLiteral("ORA-20999: Sem permissão."))}});
  EXPECT_EQ(rs.rows.at(0).at(0).toString(), QStringLiteral("Sem permissão."));
}

TEST_F(ErpDb, TitlePackagesAndAccounts) {
  EXPECT_EQ(one("select kolva_fin.pkg_titulo_receber.formatanumerotituloreceber(1, 'A123', 3, null, null) from dual").toString(),
            QStringLiteral("A123-03"));
  EXPECT_EQ(one("select kolva_fin.pkg_titulo_receber.formatanumerotituloreceber(1, 'A123', 3, '/', '000') from dual").toString(),
            QStringLiteral("A123/003"));
  engine->execute(
      "INSERT INTO KOLVA_FIN.LIBERACAO_VENCIMENTO_PAGAR (CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO, USUARIO_LIBERADO, "
      "DATA_VENCIMENTO) VALUES (1, 10, 'NF55', 'KOLVA', TO_DATE('10/05/2026','DD/MM/YYYY'))",
      {});
  EXPECT_EQ(one("select kolva_fin.pkg_titulo_pagar.LiberacaoVencimentoPagar(1, 10, 'NF55', 'KOLVA', "
                "TO_DATE('10/05/2026','DD/MM/YYYY')) liberacao from kolva.dual")
                .toInt(),
            1);
  EXPECT_EQ(one("select kolva_fin.pkg_titulo_pagar.LiberacaoVencimentoPagar(1, 10, 'NF55', 'OUTRO', "
                "TO_DATE('10/05/2026','DD/MM/YYYY')) liberacao from kolva.dual")
                .toInt(),
            0);
  engine->execute("INSERT INTO KOLVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA) VALUES (1, 1, '1')", {});
  engine->execute(
      "INSERT INTO KOLVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, CODIGO_CONTA_CONTABIL_PAI) VALUES (2, 1, '1.1', 1)",
      {});
  EXPECT_EQ(one("select kolva_fis.pkg_conta_contabil.possui_filhos(1) from dual").toInt(), 1);
  EXPECT_EQ(one("select kolva_fis.pkg_conta_contabil.possui_filhos(2) from dual").toInt(), 0);
}

}  // namespace

namespace {

TEST_F(ErpDb, TitleValues) {
  // Due 10/05/2026: 1000 with 100 abatement, fine 20 % and 1.5 a day (the default configuration keeps
  // the fine as a percentage and the interest as a daily amount), 5 expenses, 30 % discount until 05/05.
  engine->execute(
      "INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, VALOR, ABATIMENTO, DESPESAS, DESCONTO, DATA_DESCONTO, "
      "MULTA, MORA_DIARIA, DATA_VENCIMENTO) VALUES (1, 1000, 100, 5, 30, TO_DATE('05/05/2026','DD/MM/YYYY'), 20, 1.5, "
      "TO_DATE('10/05/2026','DD/MM/YYYY'))",
      {});
  engine->execute(
      "INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, VALOR, DATA_VENCIMENTO, DATA_BAIXA, VALOR_RECEBIDO) "
      "VALUES (2, 500, TO_DATE('10/05/2026','DD/MM/YYYY'), TO_DATE('12/05/2026','DD/MM/YYYY'), 500)",
      {});
  struct Case {
    const char* expr;
    double value;
  } cases[] = {
      {"VALOR_ABERTO(1)", 900},
      {"VALOR_ABERTO(1, TO_DATE('20/05/2026','DD/MM/YYYY'))", 900},
      {"VALOR_MULTA(1, TO_DATE('10/05/2026','DD/MM/YYYY'))", 0},      // on the due date: nothing yet
      {"VALOR_MULTA(1, TO_DATE('20/05/2026','DD/MM/YYYY'))", 180},   // 20 % of the 900 open
      {"VALOR_MORA(1, TO_DATE('20/05/2026','DD/MM/YYYY'))", 15},      // 10 days
      {"VALOR_ATUALIZADO(1, TO_DATE('20/05/2026','DD/MM/YYYY'))", 1100},  // 900 + 180 + 15 + 5
      {"VALOR_ATUALIZADO(1, TO_DATE('01/05/2026','DD/MM/YYYY'))", 635},  // 900 + 5 - 30 % of 900
      {"VALOR_ABERTO(2)", 0},
      {"VALOR_ABERTO(2, TO_DATE('11/05/2026','DD/MM/YYYY'))", 500},   // not settled yet at that date
      {"VALOR_ABERTO(2, TO_DATE('12/05/2026','DD/MM/YYYY'))", 0},
      {"VALOR_ABERTO(99)", 0},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(one(QStringLiteral("select KOLVA_FIN.PKG_TITULO_RECEBER.%1 from dual").arg(c.expr)).toFloat(), c.value) << c.expr;

  engine->execute(
      "INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, VALOR, VALOR_JUROS, DATA_VENCIMENTO, VALOR_PAGO) "
      "VALUES (1, 300, 12, TO_DATE('10/05/2026','DD/MM/YYYY'), 100)",
      {});
  EXPECT_DOUBLE_EQ(one("select KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(1) from dual").toFloat(), 200);
  EXPECT_DOUBLE_EQ(
      one("select KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(1, TO_DATE('11/05/2026','DD/MM/YYYY')) from dual").toFloat(), 312);
  EXPECT_DOUBLE_EQ(
      one("select KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(1, TO_DATE('10/05/2026','DD/MM/YYYY')) from dual").toFloat(), 300);
}

}  // namespace

namespace {

TEST(ErpDbFile, ReopeningAFileKeepsItsRowsAndRunsNoScriptTwice) {
  const QString file = QDir::temp().filePath(QStringLiteral("erpdb_reopen_%1.db").arg(QCoreApplication::applicationPid()));
  QFile::remove(file);
  sqlite3* h = erpdb::Open(file);
  erpdb::WriteSessionParameter(h, "*BDE*LANGUAGE", "2", 1);
  erpdb::Close(h);
  h = erpdb::Open(file);
  auto engine = db::AttachEngine(h);
  EXPECT_EQ(engine->execute("SELECT COUNT(*) FROM KOLVA_FIS.EMPRESA", {}).rows.at(0).at(0).toInt(), 3);
  EXPECT_EQ(engine->execute("SELECT COUNT(*) FROM KOLVA.KOLVA_SESSION", {}).rows.at(0).at(0).toInt(), 1);
  engine.reset();
  erpdb::Close(h);
  QFile::remove(file);
}

}  // namespace
