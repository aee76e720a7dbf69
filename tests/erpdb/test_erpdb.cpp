// The ERP database stand-in: built in memory, its server session read through SQL, its error texts.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <map>
#include <set>
#include <sqlite3.h>

#include "platform/rtl/exceptions.h"
#include "erpdb/scripts.h"
#include "erpdb/server_internal.h"
#include "tests/common/limite_arquivo.h"
#include "tests/erpdb/fixture.h"

namespace {

// Adds nothing to ErpEngineTest; it only gives these tests a suite name of their own. The engine,
// the raw handle, helpers such as one and run, and the setters for the session come from the
// shared fixture.
class ErpDb : public ErpEngineTest {};

// How long the build takes is measured by bench_erpdb.
TEST(ErpDbBuild, InMemoryDatabaseIsBuilt) {
  // Called without a path, unlike the file tests further down. The caller owns the handle, so each
  // successful Open needs its Close.
  sqlite3* h = erpdb::Open();
  EXPECT_TRUE(erpdb::HasSchema(h));
  erpdb::Close(h);
}

TEST_F(ErpDb, DemoDataHasTheConfigurationRowAndCompanies) {
  // Exactly one row: an empty configuration table and a second row both fail here. The checks
  // below pin demo values by their keys, so a change to the demo companies has to be made here
  // too.
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA.CONFIG_KOLVA").toInt(), 1);
  EXPECT_EQ(one("SELECT RAZAO_SOCIAL FROM KOLVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 2").toString(),
            QStringLiteral("Kolva Distribuidora S.A."));
  EXPECT_EQ(one("SELECT CODIGO_EMPRESA_FILIAL FROM KOLVA_FIS.FILIAL WHERE CODIGO_EMPRESA = 5").toInt(), 1);
}

// What each sequence numbers: the table and its key column. A sequence of the database that is not
// here fails the test below, so that every new one is checked too.
struct Numeracao {
  // The names go into the SQL text as they stand. The lookup upper-cases the name the database
  // gives but not this one, so an entry written in lower case would never be found.
  const char *sequencia, *tabela, *coluna;
};
// Table and key column are spelled out because they can't be derived from the sequence name:
// SQ_INSTRUCAO_TITULO fills SEQUENCIAL_INSTRUCAO_RECEBER, and SQ_CUSTODIA_RETORNO_ITEM numbers
// CUSTODIA_CHEQUE_RETORNO_ITEM. Two sequences may name the same table, but a sequence may stand
// here only once, since its name becomes the key of a map.
const Numeracao kNumeracoes[] = {
    {"KOLVA.SQ_AUTO_TEXTO", "KOLVA.AUTO_TEXTO", "ID_AUTO_TEXTO"},
    {"KOLVA.SQ_NOTIFICACAO", "KOLVA.NOTIFICACAO", "ID_NOTIFICACAO"},
    {"KOLVA.SQ_NOTIFICACAO_ANEXO", "KOLVA.NOTIFICACAO_ANEXO", "ID_NOTIFICACAO_ANEXO"},
    {"KOLVA_FIS.SQ_CTE_TITULO_RECEBER", "KOLVA_FIS.CTE_TITULO_RECEBER", "ID_CTE_TITULO_RECEBER"},
    {"KOLVA_FIS.SQ_HISTORICO", "KOLVA_FIS.HISTORICO", "ID_HISTORICO"},
    {"KOLVA_MAT.SQ_FORNECEDOR", "KOLVA_MAT.FORNECEDOR", "CODIGO_FORNECEDOR"},
    {"KOLVA_MAT.SQ_NOTA_ENTRADA", "KOLVA_MAT.NOTA_ENTRADA", "SEQUENCIAL_NOTA_ENTRADA"},
    {"KOLVA_MAT.SQ_NOTA_ENTRADA_ANEXOS", "KOLVA_MAT.NOTA_ENTRADA_ANEXOS", "ID_NOTA_ENTRADA_ANEXOS"},
    {"KOLVA_MAT.SQ_NOTA_SAIDA", "KOLVA_MAT.NOTA_SAIDA", "SEQUENCIAL_NOTA_SAIDA"},
    {"KOLVA_MAT.SQ_VENCIMENTOS_NOTA", "KOLVA_MAT.VENCIMENTOS_NOTA", "SEQUENCIAL_VENCIMENTOS_NOTA"},
    {"KOLVA_VEN.SQ_CONSISTENCIA_ITEM_RECEPCAO", "KOLVA_VEN.CONSISTENCIA_ITEM_RECEPCAO", "ID_CONSISTENCIA_ITEM_RECEPCAO"},
    {"KOLVA_VEN.SQ_CONTROLE_ETIQUETA", "KOLVA_VEN.CONTROLE_ETIQUETA", "ID_CONTROLE_ETIQUETA"},
    {"KOLVA_VEN.SQ_DEVOLUCAO_PEDIDO", "KOLVA_VEN.DEVOLUCAO_PEDIDO", "ID_DEVOLUCAO_PEDIDO"},
    {"KOLVA_VEN.SQ_DEVOLUCAO_PEDIDO_INSTRUCAO", "KOLVA_VEN.DEVOLUCAO_PEDIDO_INSTRUCAO", "ID_DEVOLUCAO_PEDIDO_INSTRUCAO"},
    {"KOLVA_VEN.SQ_DEVOLUCAO_PEDIDO_ITEM", "KOLVA_VEN.DEVOLUCAO_PEDIDO_ITEM", "ID_DEVOLUCAO_PEDIDO_ITEM"},
    {"KOLVA_VEN.SQ_DEVOLUCAO_PEDIDO_PAGAR", "KOLVA_VEN.DEVOLUCAO_PEDIDO_PAGAR", "ID_DEVOLUCAO_PEDIDO_PAGAR"},
    {"KOLVA_VEN.SQ_DEVOLUCAO_PEDIDO_REFATURADO", "KOLVA_VEN.DEVOLUCAO_PEDIDO_REFATURADO", "ID_DEVOLUCAO_PEDIDO_REFATURADO"},
    {"KOLVA_VEN.SQ_ENTIDADE", "KOLVA_VEN.ENTIDADE", "ID_ENTIDADE"},
    {"KOLVA_VEN.SQ_ENTIDADE_EMAIL", "KOLVA_VEN.ENTIDADE_EMAIL", "ID_ENTIDADE_EMAIL"},
    {"KOLVA_VEN.SQ_ITEM_PEDIDO", "KOLVA_VEN.ITEM_PEDIDO", "SEQUENCIAL_ITEM_PEDIDO"},
    {"KOLVA_VEN.SQ_ITEM_PEDIDO_LOTE", "KOLVA_VEN.ITEM_PEDIDO_LOTE", "ID_ITEM_PEDIDO_LOTE"},
    {"KOLVA_VEN.SQ_ITEM_ROMANEIO", "KOLVA_VEN.ITEM_ROMANEIO", "SEQUENCIAL_ITEM_ROMANEIO"},
    {"KOLVA_VEN.SQ_MOTIVO_DEVOLUCAO_VENDA", "KOLVA_VEN.MOTIVO_DEVOLUCAO_VENDA", "CODIGO_MOTIVO_DEVOLUCAO_VENDA"},
    {"KOLVA_VEN.SQ_OCORRENCIA_PEDIDO", "KOLVA_VEN.OCORRENCIA_PEDIDO", "ID_OCORRENCIA_PEDIDO"},
    {"KOLVA_VEN.SQ_PEDIDO", "KOLVA_VEN.PEDIDO", "SEQUENCIAL_PEDIDO"},
    // A company may number its orders from a sequence of its own; the keys share one table.
    {"KOLVA_VEN.SQ_PEDIDO_EMPRESA_2", "KOLVA_VEN.PEDIDO", "SEQUENCIAL_PEDIDO"},
    {"KOLVA_VEN.SQ_ROMANEIO", "KOLVA_VEN.ROMANEIO", "SEQUENCIAL_ROMANEIO"},
    // The master database across the link numbers its own rows (its sequences are kept as
    // "MASTER:" and the name; a statement reads them as NAME.NEXTVAL@MASTER).
    {"MASTER:KOLVA_VEN.SQ_ITEM_PEDIDO", "KOLVA_VEN.ITEM_PEDIDO@MASTER", "SEQUENCIAL_ITEM_PEDIDO"},
    {"MASTER:KOLVA_VEN.SQ_ITEM_PEDIDO_LOTE", "KOLVA_VEN.ITEM_PEDIDO_LOTE@MASTER", "ID_ITEM_PEDIDO_LOTE"},
    {"MASTER:KOLVA_VEN.SQ_PEDIDO", "KOLVA_VEN.PEDIDO@MASTER", "SEQUENCIAL_PEDIDO"},
    {"KOLVA_FIN.SQ_ADIANTAMENTO_FORNECEDOR", "KOLVA_FIN.ADIANTAMENTO_FORNECEDOR", "ID_ADIANTAMENTO_FORNECEDOR"},
    {"KOLVA_FIN.SQ_ANEXOS_CONTRATO", "KOLVA_FIN.ANEXOS_CONTRATO", "ID_ANEXO"},
    {"KOLVA_FIN.SQ_BANCO_PRODUTO_FINANCEIRO", "KOLVA_FIN.BANCO_PRODUTO_FINANCEIRO", "ID_BANCO_PRODUTO_FINANCEIRO"},
    {"KOLVA_FIN.SQ_CHEQUE_PRE", "KOLVA_FIN.CHEQUE_PRE", "SEQUENCIAL_CHEQUE_PRE"},
    {"KOLVA_FIN.SQ_COMENTARIO_TITULO_RECEBER", "KOLVA_FIN.COMENTARIO_TITULO_RECEBER", "ID_COMENTARIO_TITULO_RECEBER"},
    {"KOLVA_FIN.SQ_CONFIG_BOLETO", "KOLVA_FIN.CONFIG_BOLETO", "SEQUENCIAL_CONFIG_BOLETO"},
    {"KOLVA_FIN.SQ_CONTA_CORRENTE_ENTIDADE", "KOLVA_FIN.CONTA_CORRENTE_ENTIDADE", "ID_CONTA_CORRENTE_ENTIDADE"},
    {"KOLVA_FIN.SQ_CONTRATO", "KOLVA_FIN.CONTRATO", "ID_CONTRATO"},
    {"KOLVA_FIN.SQ_CONTRATO_CAMBIO", "KOLVA_FIN.CONTRATO_CAMBIO", "ID_CONTRATO_CAMBIO"},
    {"KOLVA_FIN.SQ_CONTRATO_PARCELAS", "KOLVA_FIN.CONTRATO_PARCELAS", "ID_CONTRATO_PARCELAS"},
    {"KOLVA_FIN.SQ_CONVERSAO_TITULO_RECEBER", "KOLVA_FIN.CONVERSAO_TITULO_RECEBER", "SEQUENCIAL_CONVERSAO"},
    {"KOLVA_FIN.SQ_CUSTO_TITULO_PAGAR", "KOLVA_FIN.CUSTO_TITULO_PAGAR", "ID_CUSTO_TITULO_PAGAR"},
    {"KOLVA_FIN.SQ_CUSTODIA_CHEQUE_RETORNO", "KOLVA_FIN.CUSTODIA_CHEQUE_RETORNO", "ID_CUSTODIA_CHEQUE_RETORNO"},
    {"KOLVA_FIN.SQ_CUSTODIA_RETORNO_ITEM", "KOLVA_FIN.CUSTODIA_CHEQUE_RETORNO_ITEM", "ID_CUSTODIA_RETORNO_ITEM"},
    {"KOLVA_FIN.SQ_ESPECIE_TITULO", "KOLVA_FIN.ESPECIE_TITULO", "SEQUENCIAL_ESPECIE_TITULO"},
    {"KOLVA_FIN.SQ_ESTORNO_PAGAMENTO", "KOLVA_FIN.ESTORNO_PAGAMENTO", "ID_ESTORNO_PAGAMENTO"},
    {"KOLVA_FIN.SQ_HISTOR_CONCILIACAO_EXTRATO", "KOLVA_FIN.HISTORICO_CONCILIACAO_EXTRATO", "ID_HISTOR_CONCILIACAO_EXTRATO"},
    {"KOLVA_FIN.SQ_HISTORICO_CANCELAMENTO_LIQ", "KOLVA_FIN.HISTORICO_CANCELAMENTO_LIQUIDA", "ID_HISTORICO_CANCELAMENTO"},
    {"KOLVA_FIN.SQ_HISTORICO_HOMOLOGACAO", "KOLVA_FIN.HISTORICO_HOMOLOGACAO", "ID_HISTORICO_HOMOLOGACAO"},
    {"KOLVA_FIN.SQ_HISTORICO_OCORRENCIA", "KOLVA_FIN.HISTORICO_OCORRENCIA", "ID_HISTORICO_OCORRENCIA"},
    {"KOLVA_FIN.SQ_HOMOLOGACAO_BOLETO", "KOLVA_FIN.HOMOLOGACAO_BOLETO", "ID_HOMOLOGACAO_BOLETO"},
    {"KOLVA_FIN.SQ_INSTRUCAO_TITULO", "KOLVA_FIN.INSTRUCAO_TITULO", "SEQUENCIAL_INSTRUCAO_RECEBER"},
    {"KOLVA_FIN.SQ_ITEM_CONVERSAO_RECEBER", "KOLVA_FIN.ITEM_CONVERSAO_RECEBER", "SEQUENCIAL_ITEM_CONVERSAO"},
    {"KOLVA_FIN.SQ_LINK_RECEBIMENTO_CHEQUE", "KOLVA_FIN.LINK_RECEBIMENTO_CHEQUE", "ID_LINK_RECEBIMENTO_CHEQUE"},
    {"KOLVA_FIN.SQ_MOVIMENTO_BANCARIO", "KOLVA_FIN.MOVIMENTO_BANCARIO", "SEQUENCIAL_MOVIMENTO_BANCARIO"},
    {"KOLVA_FIN.SQ_PAGAMENTO_FATURA", "KOLVA_FIN.PAGAMENTO_FATURA", "SEQUENCIAL_PAGAMENTO_FATURA"},
    {"KOLVA_FIN.SQ_PAGAMENTO_TITULO", "KOLVA_FIN.PAGAMENTO_TITULO", "SEQUENCIAL_PAGAMENTO"},
    {"KOLVA_FIN.SQ_PRODUTO_FINANCEIRO", "KOLVA_FIN.PRODUTO_FINANCEIRO", "ID_PRODUTO_FINANCEIRO"},
    {"KOLVA_FIN.SQ_RECEBIMENTO_FATURA", "KOLVA_FIN.RECEBIMENTO_FATURA", "SEQUENCIAL_RECEBIMENTO_FATURA"},
    {"KOLVA_FIN.SQ_RECEBIMENTO_TITULO_CHEQUE", "KOLVA_FIN.RECEBIMENTO_TITULO_CHEQUE", "ID_RECEBIMENTO_TITULO_CHEQUE"},
    {"KOLVA_FIN.SQ_RELACIONAMENTO_TITULO_RECEB", "KOLVA_FIN.RELACIONAMENTO_TITULO_RECEBER", "ID_RELACIONAMENTO_TITULO_RECEB"},
    {"KOLVA_FIN.SQ_REMESSA", "KOLVA_FIN.REMESSA", "SEQUENCIAL_REMESSA"},
    {"KOLVA_FIN.SQ_RETORNO", "KOLVA_FIN.RETORNO", "SEQUENCIAL_RETORNO"},
    {"KOLVA_FIN.SQ_SERASA_PEFIN_ITEM", "KOLVA_FIN.SERASA_PEFIN_ITEM", "ID_SERASA_PEFIN_ITEM"},
    {"KOLVA_FIN.SQ_TIPO_CODBAR", "KOLVA_FIN.TIPO_CODBAR", "ID_TIPO_CODBAR"},
    {"KOLVA_FIN.SQ_TITULO_PAGAR", "KOLVA_FIN.TITULO_PAGAR", "SEQUENCIAL_TITULO_PAGAR"},
    {"KOLVA_FIN.SQ_TITULO_PAGAR_ANEXOS", "KOLVA_FIN.TITULO_PAGAR_ANEXOS", "ID_TITULO_PAGAR_ANEXOS"},
    {"KOLVA_FIN.SQ_TITULO_PAGAR_APROVACAO", "KOLVA_FIN.TITULO_PAGAR_APROVACAO", "ID_TITULO_PAGAR_APROVACAO"},
    {"KOLVA_FIN.SQ_TITULO_PAGAR_MODALIDADE", "KOLVA_FIN.TITULO_PAGAR_MODALIDADE", "ID_TITULO_PAGAR_MODALIDADE"},
    {"KOLVA_FIN.SQ_TITULO_RECEB_INCONSISTENCIA", "KOLVA_FIN.TITULO_RECEB_INCONSISTENCIA", "ID_TITULO_RECEB_INCONSISTENCIA"},
    {"KOLVA_FIN.SQ_TITULO_RECEBER", "KOLVA_FIN.TITULO_RECEBER", "SEQUENCIAL_TITULO_RECEBER"},
    {"KOLVA_FIN.SQ_TITULO_RECEBER_ANEXO", "KOLVA_FIN.TITULO_RECEBER_ANEXO", "ID_TITULO_RECEBER_ANEXO"},
    {"KOLVA_FIN.SQ_TITULO_RECEBER_BOLETO", "KOLVA_FIN.TITULO_RECEBER_BOLETO", "ID_TITULO_RECEBER_BOLETO"},
    {"KOLVA_FIN.SQ_TITULO_RECEBER_OBSERVACAO", "KOLVA_FIN.TITULO_RECEBER_OBSERVACAO", "ID_TITULO_RECEBER_OBSERVACAO"},
    // One key per settlement: the work rows of a settlement share it.
    {"KOLVA_FIN.SQ_WORK_RECEBIMENTO", "PUBLIC.WORK_RECEBIMENTO", "ID_LIQUIDACAO"},
};

// A new demo database hands out, from every sequence, a key above the highest one of the rows it
// numbers: the first row a window stores never collides with a demo row.
TEST_F(ErpDb, EverySequenceStartsAboveTheKeysItNumbers) {
  // Holds pointers into the static table above, keyed by sequence name. Its size is used again at
  // the end, to find entries whose sequence is gone.
  std::map<QString, const Numeracao*> conhecidas;
  for (const Numeracao& n : kNumeracoes) conhecidas[QString::fromLatin1(n.sequencia)] = &n;
  QStringList sequencias;
#ifdef KOLVA_TEST_ON_POSTGRESQL
  // the server's sequences; those of the link's schemas ("master$kolva_fin") as the embedded database names them
  for (const auto& r : run("SELECT CASE WHEN STRPOS(SCHEMANAME, '$') > 0 THEN 'MASTER:' || UPPER(SUBSTR(SCHEMANAME, STRPOS(SCHEMANAME, '$') + 1)) "
                           "ELSE UPPER(SCHEMANAME) END || '.' || UPPER(SEQUENCENAME) FROM PG_SEQUENCES ORDER BY 1")
                           .rows)
    sequencias << r.front().toString();
#else
  sqlite3_stmt* st = nullptr;
  // Reads the embedded database's own list of sequences through the plain SQLite API. If the
  // statement can't be prepared, the test ends here instead of going on with an empty list. The
  // text of a column is valid only until the next step, so each name is copied into a QString at
  // once.
  ASSERT_EQ(sqlite3_prepare_v2(handle, "SELECT NAME FROM \"__KOLVA_SEQUENCES\" ORDER BY NAME", -1, &st, nullptr), SQLITE_OK);
  while (sqlite3_step(st) == SQLITE_ROW) sequencias << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
#endif
  // A list that comes back empty or cut short stops the test before the loop, which would
  // otherwise have little or nothing to check.
  ASSERT_GE(sequencias.size(), 70);
  for (const QString& nome : sequencias) {
    SCOPED_TRACE(nome.toStdString());
    // Both databases are compared in upper case, so the spelling in which a sequence was created
    // does not matter.
    const auto it = conhecidas.find(nome.toUpper());
    if (it == conhecidas.end()) {
      // Recorded without ending the test, so one run reports all the unlisted sequences and still
      // checks the others.
      ADD_FAILURE() << "sequência sem tabela conhecida: " << nome.toStdString();
      continue;
    }
    const Numeracao& n = *it->second;
    // NVL turns the null maximum of an empty table into 0, so a sequence with no rows yet has to
    // start at 1 or higher. For the link's sequences the table name already carries its @MASTER
    // suffix.
    const long long maior =
        one(QStringLiteral("SELECT NVL(MAX(%1), 0) FROM %2").arg(QString::fromLatin1(n.coluna), QString::fromLatin1(n.tabela))).toInt();
    // Drops the seven characters of "MASTER:" and moves the link to the end:
    // MASTER:KOLVA_VEN.SQ_PEDIDO is read as KOLVA_VEN.SQ_PEDIDO.NEXTVAL@MASTER, while
    // KOLVA_VEN.SQ_PEDIDO becomes KOLVA_VEN.SQ_PEDIDO.NEXTVAL.
    const QString proximo = nome.startsWith(QLatin1String("MASTER:")) ? nome.mid(7) + QStringLiteral(".NEXTVAL@MASTER")
                                                                       : nome + QStringLiteral(".NEXTVAL");
    const long long proxima = one(QStringLiteral("SELECT %1 FROM DUAL").arg(proximo)).toInt();
    // Strictly greater, because an equal number is the key of a row that exists: with 2002 as the
    // highest key, the sequence has to give at least 2003. Sequences that share a table are each
    // compared with the maximum of the whole table.
    EXPECT_GT(proxima, maior) << n.tabela << "." << n.coluna;
  }
  // The loop catches a sequence that has no entry; this catches the reverse, an entry whose
  // sequence the database no longer has.
  EXPECT_EQ(static_cast<size_t>(sequencias.size()), conhecidas.size());
}

TEST_F(ErpDb, SessionStateIsWhatTheServerFunctionsAnswer) {
  // The fixture's session starts in company 1. The same query is repeated after the change, so the
  // answer has to come from the session at the time of the call and not from a value kept earlier.
  EXPECT_EQ(one("select KOLVA.PKG_KOLVA.Get_Empresa EMPRESA from dual").toInt(), 1);
  setCompany(5);
  EXPECT_EQ(one("select KOLVA.PKG_KOLVA.Get_Empresa EMPRESA from dual").toInt(), 5);

  // Three different values, so that each function is seen to return its own right and not a
  // neighbour's. The null in the middle has to come back as null; the last right shows that 0 is
  // kept apart from it.
  setRights(1, rtl::Variant(), 0);
  const auto rs = engine->execute(
      "select kolva.pkg_kolva.get_NO_INSERT i, kolva.pkg_kolva.get_NO_UPDATE u, kolva.pkg_kolva.get_NO_DELETE d from dual", {});
  ASSERT_EQ(rs.rows.size(), 1u);
  EXPECT_EQ(rs.rows[0][0].toInt(), 1);
  EXPECT_TRUE(rs.rows[0][1].isNull());
  EXPECT_EQ(rs.rows[0][2].toInt(), 0);

  // A company in the list answers 1, one outside it answers 0.
  setVisibleCompanies({1, 5});
  EXPECT_EQ(one("select KOLVA.PERMISSAO_EMPRESA(5) from dual").toInt(), 1);
  EXPECT_EQ(one("select KOLVA.PERMISSAO_EMPRESA(2) from dual").toInt(), 0);
}

TEST_F(ErpDb, CompanyAndLanguageProceduresChangeTheSession) {
  // The parameter is bound as EMPRESA, without the colon, while the block writes :empresa. The
  // company read back further down shows that the two are matched whatever their case.
  engine->execute("BEGIN KOLVA.PKG_KOLVA.SET_EMPRESA(:empresa); END;", {db::BoundParam{"EMPRESA", rtl::Variant(2)}});
  engine->execute("BEGIN KOLVA.SET_NLS_PARAMETERS; END;", {});
#ifdef KOLVA_TEST_ON_POSTGRESQL
  // the server's session, as its statements read it
  EXPECT_EQ(one("select KOLVA.PKG_KOLVA.Get_Empresa from dual").toInt(), 2);
  // Checks the session formats by their effect: a decimal comma, and the day before the month.
  // With the month first, 2 January would read 01/02/2026.
  EXPECT_EQ(one("select TO_CHAR(1.5) || ' ' || TO_CHAR(TO_DATE('02/01/2026', 'DD/MM/YYYY')) from dual").toString(),
            QStringLiteral("1,5 02/01/2026"));
  // The Session object below is reached through the SQLite handle, so those checks belong to the
  // embedded database alone.
  return;
#endif
  const erpdb::Session& s = erpdb::SessionOf(handle);
  EXPECT_EQ(s.company.toInt(), 2);
  // The procedure is counted for each call, so this also requires that nothing in the fixture has
  // run it on this session before the test did.
  EXPECT_EQ(s.setNlsCalls, 1);
  EXPECT_EQ(s.nlsDateFormat, QStringLiteral("DD/MM/YYYY"));
  // The first character is the decimal separator and the second the group separator, so 1.5 is
  // written 1,5.
  EXPECT_EQ(s.nlsNumericCharacters, QStringLiteral(",."));
}

TEST_F(ErpDb, ServerClockFollowsTheOffset) {
  erpdb::SetServerClockOffset(handle, 1.0);
  // Subtracting the same fixed date turns both values into plain day counts. What remains between
  // them is the time of day as a fraction of a day: 0 at midnight, 0.75 at 18:00, and never a full
  // 1. The bounds below therefore hold whatever day the offset leads to.
  const double diff = one("select sysdate - to_date('01/01/2000','DD/MM/YYYY') from dual").toFloat() -
                      one("select trunc(sysdate) - to_date('01/01/2000','DD/MM/YYYY') from dual").toFloat();
  EXPECT_GE(diff, 0.0);
  EXPECT_LT(diff, 1.0);
}

TEST_F(ErpDb, ErrorTextsForTheUser) {
  // Gives one constraint a text of its own. The row names it without a schema, yet it has to match
  // KOLVA_FIS.PK_EMPRESA in the raw error. PK_OUTRA has no row here and so gets the general text
  // for a duplicate.
  engine->execute("INSERT INTO KOLVA.MENSAGEM_ERRO (NOME_CONSTRAINT, MENSAGEM) VALUES ('PK_EMPRESA', 'Empresa já cadastrada.')", {});
  // Pairs a raw database error with the text shown to the user. An application error loses its
  // code and the call stack on its second line. A code that has no rule, such as ORA-00942, and a
  // text with no code at all pass through unchanged. An error wrapped in ORA-00604 is judged by
  // its inner text, and an inner text without a code gets the general sentence instead of being
  // shown bare.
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
    // Both sides are read as UTF-8 because the table holds accented letters; as Latin-1 they would
    // come out garbled. The raw text is printed so that a failure shows which case it was.
    EXPECT_EQ(mensagemErro(QString::fromUtf8(c.raw)), QString::fromUtf8(c.user)) << c.raw;
  }
  // The same through SQL, as the error window asks for it.
  const auto rs = engine->execute("select kolva.pkg_erro.mensagem_erro(:1) mensagem from dual",
                                  {db::BoundParam{"1", rtl::Variant(QStringLiteral("ORA-20999: Sem permissão."))}});
  // ORA-20999 is a different number from the ORA-20001 in the table above: the prefix is dropped
  // for application errors in general, not for one code. The parameter of :1 is bound under the
  // name "1".
  EXPECT_EQ(rs.rows.at(0).at(0).toString(), QStringLiteral("Sem permissão."));
}

TEST_F(ErpDb, TitlePackagesAndAccounts) {
  // With a null separator and a null mask the function uses its defaults, a hyphen and two digits,
  // so instalment 3 becomes -03. The call below passes both, and the mask 000 then sets the width:
  // /003.
  EXPECT_EQ(one("select kolva_fin.pkg_titulo_receber.formatanumerotituloreceber(1, 'A123', 3, null, null) from dual").toString(),
            QStringLiteral("A123-03"));
  EXPECT_EQ(one("select kolva_fin.pkg_titulo_receber.formatanumerotituloreceber(1, 'A123', 3, '/', '000') from dual").toString(),
            QStringLiteral("A123/003"));
  // One release, for one company, supplier, title, user and due date. The first question below
  // repeats all five values and gets 1; the second changes only the user and gets 0, so a release
  // holds for the user it names and for no other.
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
  // Account 1 is stored without a parent and account 2 names it as its own. The parent has to
  // exist before the child that refers to it.
  engine->execute("INSERT INTO KOLVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA) VALUES (1, 1, '1')", {});
  engine->execute(
      "INSERT INTO KOLVA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, CODIGO_CONTA_CONTABIL_PAI) VALUES (2, 1, '1.1', 1)",
      {});
  // The answer depends on whether another account names this one as its parent: account 1 is named
  // by account 2, while nothing names account 2.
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
  // The second title was paid in full two days after it fell due, so what is open on it depends on
  // the date asked about.
  engine->execute(
      "INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, VALOR, DATA_VENCIMENTO, DATA_BAIXA, VALOR_RECEBIDO) "
      "VALUES (2, 500, TO_DATE('10/05/2026','DD/MM/YYYY'), TO_DATE('12/05/2026','DD/MM/YYYY'), 500)",
      {});
  // Fine and discount are taken on the 900 left after the abatement, not on the 1000. The discount
  // counts on 1 May, before its limit of 5 May, and is 270; on 20 May it is gone and the fine and
  // interest apply. Expenses are added on both dates. A title counts as settled from the day of
  // payment itself, so title 2 has 500 open on 11 May and 0 on 12 May. A title that does not exist
  // gives 0, not an error.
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
  // Each expression is completed with the package name and evaluated by the database. The
  // comparison allows for rounding in the last digits of a double.
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(one(QStringLiteral("select KOLVA_FIN.PKG_TITULO_RECEBER.%1 from dual").arg(c.expr)).toFloat(), c.value) << c.expr;

  // A payable title of 300 with 12 of interest and 100 already paid. Here the interest is an
  // amount, not a rate per day.
  engine->execute(
      "INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, VALOR, VALOR_JUROS, DATA_VENCIMENTO, VALOR_PAGO) "
      "VALUES (1, 300, 12, TO_DATE('10/05/2026','DD/MM/YYYY'), 100)",
      {});
  // The part payment lowers the open amount: 300 - 100 = 200.
  EXPECT_DOUBLE_EQ(one("select KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(1) from dual").toFloat(), 200);
  // One day late, the whole interest is added: 300 + 12 = 312. On the due date itself, below,
  // there is none yet. The 100 paid does not lower this value, unlike the open amount.
  EXPECT_DOUBLE_EQ(
      one("select KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(1, TO_DATE('11/05/2026','DD/MM/YYYY')) from dual").toFloat(), 312);
  EXPECT_DOUBLE_EQ(
      one("select KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(1, TO_DATE('10/05/2026','DD/MM/YYYY')) from dual").toFloat(), 300);
}

}  // namespace

namespace {

// The references the financial rows keep, on the demo data: every demo row finds its parent; what
// belongs to a title payable goes with it, while its electronic payment items do not stop the
// delete; a payment, a receipt, an instalment keep what they refer to, and the error names the
// reference; a contract's instalments go with it.
TEST_F(ErpDb, ReferencesKeepTheFinancialRows) {
  // (the server checked each demo row as it was written)
  if (!kolvatest::kOnServer) {
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(handle, "PRAGMA foreign_key_check", -1, &s, nullptr), SQLITE_OK);
    std::string quebradas;
    while (sqlite3_step(s) == SQLITE_ROW) quebradas += std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) + " ";
    sqlite3_finalize(s);
    // The names are joined into one text so that a failure shows which tables are broken; an empty
    // text means that no reference is.
    EXPECT_EQ(quebradas, "");
  }
  // Runs a statement that should be refused and returns the error's text. The marker returned when
  // nothing is thrown equals none of the expected texts, so a statement that went through shows up
  // as a failure of its case. Other kinds of exception are not caught and end the test.
  auto erro = [&](const char* sql) {
    try {
      run(QString::fromLatin1(sql));
    } catch (const rtl::EDatabaseError& e) {
      return e.message().toStdString();
    }
    return std::string("<sem erro>");
  };
  // title 2001: a modality row, a cost line and an electronic payment item, no payment
  ASSERT_GT(one("SELECT COUNT(*) FROM KOLVA_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_TITULO_PAGAR = 2001").toInt(), 0);
  // This has to succeed although the payment item asserted just above refers to the title; a
  // refusal would throw out of run and fail the test.
  run("DELETE FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2001");
  // The two counts are added into one value, which is 0 only when both tables have lost their
  // rows, since a count is never negative.
  EXPECT_EQ(one("SELECT (SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR_MODALIDADE WHERE SEQUENCIAL_TITULO_PAGAR = 2001)"
                " + (SELECT COUNT(*) FROM KOLVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2001) FROM DUAL")
                .toInt(),
            0);
  // ORA-02292 answers the removal of a parent that still has children, ORA-02291 the writing of a
  // child whose parent is missing, by insert or by update alike. The whole text is compared,
  // constraint name included, so renaming a constraint means changing its case here. Because each
  // statement is refused, no case removes rows that a later one depends on.
  const struct {
    const char* sql;
    const char* erro;
  } casos[] = {
      {"DELETE FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2002",
       "ORA-02292: integrity constraint (KOLVA_FIN.FK_PAGAMENTO_TITULO_TITULO) violated - child record found"},
      {"DELETE FROM KOLVA_FIN.BANCO WHERE CODIGO_BANCO = 237",
       "ORA-02292: integrity constraint (KOLVA_FIN.FK_AGENCIA_BANCO) violated - child record found"},
      {"DELETE FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1002",
       "ORA-02292: integrity constraint (KOLVA_FIN.FK_RECEBIMENTO_TITULO_TITULO) violated - child record found"},
      {"INSERT INTO KOLVA_FIN.MODALIDADE_PAGAMENTO_BANCO (CODIGO_BANCO, TABELA, CODIGO) VALUES (999, 'M', '01')",
       "ORA-02291: integrity constraint (KOLVA_FIN.FK_MODALIDADE_PAGAMENTO_BANCO) violated - parent key not found"},
      {"INSERT INTO KOLVA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, VALOR) VALUES (990001, 999999, 1)",
       "ORA-02291: integrity constraint (KOLVA_FIN.FK_CUSTO_TITULO_PAGAR_TITULO) violated - parent key not found"},
      {"DELETE FROM KOLVA_FIN.CHEQUE_PRE WHERE SEQUENCIAL_CHEQUE_PRE = 1",
       "ORA-02292: integrity constraint (KOLVA_FIN.FK_CUSTODIA_CHEQUE_ITEM_CHEQUE) violated - child record found"},
      {"INSERT INTO KOLVA_FIN.CUSTODIA_CHEQUE (ID_CUSTODIA_CHEQUE, ID_CUSTODIA_CONTA) VALUES (990001, 999999)",
       "ORA-02291: integrity constraint (KOLVA_FIN.FK_CUSTODIA_CHEQUE_CONTA) violated - parent key not found"},
      {"INSERT INTO KOLVA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER) VALUES (990001, 999999)",
       "ORA-02291: integrity constraint (KOLVA_FIN.FK_TITULO_RECEBER_BOLETO_TIT) violated - parent key not found"},
      // titles and contracts keep the customer, supplier and company they name
      {"UPDATE KOLVA_FIN.TITULO_RECEBER SET CODIGO_CLIENTE = 999999 WHERE SEQUENCIAL_TITULO_RECEBER = 1002",
       "ORA-02291: integrity constraint (KOLVA_FIN.FK_TITULO_RECEBER_CLIENTE) violated - parent key not found"},
      {"UPDATE KOLVA_FIN.TITULO_PAGAR SET CODIGO_FORNECEDOR = 999999 WHERE SEQUENCIAL_TITULO_PAGAR = 2002",
       "ORA-02291: integrity constraint (KOLVA_FIN.FK_TITULO_PAGAR_FORNECEDOR) violated - parent key not found"},
      {"UPDATE KOLVA_FIN.CONTRATO SET CODIGO_EMPRESA = 999 WHERE ID_CONTRATO = 1",
       "ORA-02291: integrity constraint (KOLVA_FIN.FK_CONTRATO_EMPRESA) violated - parent key not found"},
      // (a client of titles and contracts: the error names the first reference the database checks)
      {"DELETE FROM KOLVA_FIN.CLIENTE WHERE CODIGO_CLIENTE = (SELECT CODIGO_CLIENTE FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1002)",
       kolvatest::kOnServer ? "ORA-02292: integrity constraint (KOLVA_FIN.FK_TITULO_RECEBER_CLIENTE) violated - child record found"
                            : "ORA-02292: integrity constraint (KOLVA_FIN.FK_CONTRATO_CLIENTE) violated - child record found"},
  };
  for (const auto& c : casos) EXPECT_EQ(erro(c.sql), c.erro) << c.sql;
  // Sent through run and not through erro, since this delete must succeed. Its instalments are not
  // removed by hand first: the reference does it.
  run("DELETE FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 4");
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO_PARCELAS WHERE ID_CONTRATO = 4").toInt(), 0);
  // a title receivable takes its slips and their inconsistencies
  run("DELETE FROM KOLVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 1000");
  // The receipts had to be deleted first, since they hold their title, as the refused delete of
  // title 1002 shows. The slips and inconsistencies are left in place on purpose, to go with the
  // title.
  run("DELETE FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000");
  EXPECT_EQ(one("SELECT (SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 1000)"
                " + (SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEB_INCONSISTENCIA WHERE SEQUENCIAL_TITULO_RECEBER = 1000) FROM DUAL")
                .toInt(),
            0);
}

TEST(ErpDbFile, ReopeningAFileKeepsItsRowsAndRunsNoScriptTwice) {
  // The process id keeps two test runs at the same time from sharing the file. A file left by an
  // earlier run is removed first, because Open would go on with it instead of building a new one.
  const QString file = QDir::temp().filePath(QStringLiteral("erpdb_reopen_%1.db").arg(QCoreApplication::applicationPid()));
  QFile::remove(file);
  sqlite3* h = erpdb::Open(file);
  // Leaves a trace of the first opening in the file: the one row of KOLVA_SESSION that is counted
  // after the second.
  erpdb::WriteSessionParameter(h, "*BDE*LANGUAGE", "2", 1);
  erpdb::Close(h);
  h = erpdb::Open(file);
  auto engine = db::AttachEngine(h);
  // Three companies, the number the demo scripts write once. If a second opening ran them again,
  // it would either fail or change the count.
  EXPECT_EQ(engine->execute("SELECT COUNT(*) FROM KOLVA_FIS.EMPRESA", {}).rows.at(0).at(0).toInt(), 3);
  EXPECT_EQ(engine->execute("SELECT COUNT(*) FROM KOLVA.KOLVA_SESSION", {}).rows.at(0).at(0).toInt(), 1);
  // The engine works on the handle but does not own it, so it is released before the handle is
  // closed.
  engine.reset();
  erpdb::Close(h);
  QFile::remove(file);
}

}  // namespace

namespace {

// The names of the scripts recorded in a database file, and the schema objects and demo rows it holds.
struct Conteudo {
  // A set hides a name recorded twice, so conteudo reports the duplicate when it inserts the name.
  std::set<std::string> scripts;
  // The objects are the entries of sqlite_schema, which holds tables, indexes, views and triggers.
  // The rest are row counts.
  long long objetos = 0, titulosReceber = 0, titulosPagar = 0, contratos = 0;
  // Equality compares the script names one by one but the objects and rows only by number; two
  // files with the same counts and different values in their rows are equal here.
  bool operator==(const Conteudo& o) const {
    return scripts == o.scripts && objetos == o.objetos && titulosReceber == o.titulosReceber && titulosPagar == o.titulosPagar &&
           contratos == o.contratos;
  }
};

// Reads a database that is already open and leaves closing it to the caller. The engine attached
// here is gone when the function returns, so the caller may close the handle straight away.
Conteudo conteudo(sqlite3* h) {
  auto e = db::AttachEngine(h);
  Conteudo c;
  for (const auto& r : e->execute("SELECT NOME FROM KOLVA.ERPDB_SCRIPT", {}).rows) {
    EXPECT_TRUE(c.scripts.insert(r.at(0).toString().toStdString()).second) << "recorded twice: " << r.at(0).toString().toStdString();
  }
  auto n = [&](const char* sql) { return e->execute(QString::fromLatin1(sql), {}).rows.at(0).at(0).toInt(); };
  sqlite3_stmt* s = nullptr;
  // sqlite_schema is SQLite's own catalogue, so it is read through the plain API and not through
  // the engine, which takes the ERP's SQL.
  sqlite3_prepare_v2(h, "SELECT COUNT(*) FROM sqlite_schema", -1, &s, nullptr);
  if (sqlite3_step(s) == SQLITE_ROW) c.objetos = sqlite3_column_int64(s, 0);
  sqlite3_finalize(s);
  c.titulosReceber = n("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER");
  c.titulosPagar = n("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR");
  c.contratos = n("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO");
  return c;
}

// Gives each test an empty directory and the path of a database file in it, and clears the script
// hook afterwards. The directory and the files in it are deleted with the fixture object.
class ErpDbCorte : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    arquivo = dir.filePath(QStringLiteral("erp.db"));
  }
  // The hook outlives a test, and the lambda one test puts there refers to that test's local
  // variables. Left in place after an assertion ends the test early, it would be called by the
  // next Open with those variables gone.
  void TearDown() override { erpdb::detail::BeforeScript() = nullptr; }
  QTemporaryDir dir;
  QString arquivo;
};

// A build cut short at each of its scripts in turn: every opening of the file fails at one script
// (its commit refused, as on a full disk), which leaves nothing of that script and records nothing;
// the next opening goes on from it. The file ends as a build that was never cut.
TEST_F(ErpDbCorte, BuildCutAtEveryScriptGoesOnWhenOpenedAgain) {
  // The names of all scripts in the order a build runs them: schema, native, demo. The cuts are
  // compared with this list at the end, so the order matters.
  std::vector<std::string> todos;
  for (const auto* lista : {&erpdb::detail::schemaScripts(), &erpdb::detail::nativeScripts(), &erpdb::detail::demoScripts()})
    for (const auto& s : *lista) todos.push_back(s.name);
  // The first counter numbers the openings, the second the scripts started within the current one.
  // With three scripts, opening 1 cuts the first, opening 2 runs the first and cuts the second,
  // opening 3 runs the second and cuts the third, and opening 4 runs the third and finishes.
  int abertura = 0, rodados = 0;
  std::string cortado;
  erpdb::detail::BeforeScript() = [&](sqlite3* h, const char* nome) {
    // the first script an opening runs is the one cut last time: it goes through, the next is cut
    if (++rodados != (abertura == 1 ? 1 : 2)) {
      // Lets this script commit by making sure that no refusing hook is set on the connection.
      sqlite3_commit_hook(h, nullptr, nullptr);
      return;
    }
    // Noted before the script runs, so that the handler below can check that the error names this
    // very script.
    cortado = nome;
    // A commit hook that returns a value other than zero makes SQLite turn the commit into a
    // rollback, so everything the script did is undone.
    sqlite3_commit_hook(h, [](void*) { return 1; }, nullptr);
  };
  std::vector<std::string> cortes;
  for (;;) {
    ++abertura;
    // Both are reset for each opening: the count decides which script is cut, and an empty name
    // tells a real fault from a planned cut.
    rodados = 0;
    cortado.clear();
    try {
      sqlite3* h = erpdb::Open(arquivo);
      sqlite3_commit_hook(h, nullptr, nullptr);
      erpdb::Close(h);
      break;
    } catch (const rtl::EDatabaseError& e) {
      // An error when nothing was cut is a fault of the build itself, and trying again would not
      // get past it.
      ASSERT_FALSE(cortado.empty()) << e.message().toStdString();
      EXPECT_TRUE(e.message().contains(QString::fromStdString(cortado))) << e.message().toStdString();
      // ORA-00955 says that a name is already taken: it would mean that a script cut earlier had
      // left objects behind and was now running into them.
      EXPECT_FALSE(e.message().contains("ORA-00955")) << e.message().toStdString();
      cortes.push_back(cortado);
    }
    // The loop ends by itself after one opening more than there are scripts. This bound stops it
    // when an opening makes no progress, for example when a finished script is not recorded and is
    // cut again and again.
    ASSERT_LE(abertura, static_cast<int>(todos.size()) + 2);
  }
  // Equal lists mean that each script was cut once and in order, and that none was skipped or run
  // again after it had been recorded.
  EXPECT_EQ(cortes, todos);
  // Cleared before the two openings below: the first finds a whole file, and the second has to
  // build its own from start to end without a cut.
  erpdb::detail::BeforeScript() = nullptr;
  sqlite3* h = erpdb::Open(arquivo);
  const Conteudo cortada = conteudo(h);
  erpdb::Close(h);
  sqlite3* nova = erpdb::Open(dir.filePath(QStringLiteral("inteira.db")));
  const Conteudo inteira = conteudo(nova);
  erpdb::Close(nova);
  EXPECT_TRUE(cortada == inteira);
  EXPECT_EQ(cortada.scripts.size(), todos.size() + 1);   // and the mark of a demo database
  // Two databases without demo rows would also compare equal; this rules that out.
  EXPECT_GT(cortada.titulosReceber, 0);
}

// A real full disk: the file may grow only so far. Whatever the build had done, opening the file
// again with room goes on to a whole database, never to "already exists".
TEST_F(ErpDbCorte, BuildCutByAFullDiskGoesOnWhenOpenedAgain) {
  sqlite3* nova = erpdb::Open(dir.filePath(QStringLiteral("inteira.db")));
  const Conteudo inteira = conteudo(nova);
  erpdb::Close(nova);
  // Taken after the closing, when the whole database is in the file. The limits below are
  // fractions of this size.
  const qint64 tamanho = QFileInfo(dir.filePath(QStringLiteral("inteira.db"))).size();
  int cortadas = 0;
  // The limits run from one seventh to six sevenths of the whole size, so the build is cut at
  // different depths; for a file of 7,000,000 bytes, from 1,000,000 up to 6,000,000. Seven
  // sevenths is left out, as it would be room for all of it.
  for (int passo = 1; passo <= 6; ++passo) {
    // Each limit starts from no file at all, or the build would go on from the whole one the
    // previous round left.
    QFile::remove(arquivo);
    {
      // Lives in an inner block so that it is gone before the file is opened again below, where
      // the build needs room to finish.
      testes::LimiteDeArquivo limite(static_cast<rlim_t>(tamanho * passo / 7));
      ASSERT_TRUE(limite.ok());
      try {
        // Opening may still succeed under a limit, in which case the handle is closed at once and
        // the round is not counted as cut.
        erpdb::Close(erpdb::Open(arquivo));
      } catch (const rtl::EDatabaseError& e) {
        ++cortadas;
        EXPECT_FALSE(e.message().contains("ORA-00955")) << e.message().toStdString();
      }
    }
    sqlite3* h = nullptr;
    try {
      h = erpdb::Open(arquivo);
    } catch (const rtl::EDatabaseError& e) {
      // Recorded with the number of the round, and the loop goes on with the next limit. The
      // handle is still null here, so there is nothing to close.
      ADD_FAILURE() << passo << ": " << e.message().toStdString();
      continue;
    }
    EXPECT_TRUE(conteudo(h) == inteira) << passo;
    erpdb::Close(h);
  }
  // At least four of the six limits must really have stopped the build; otherwise the reopenings
  // would say little about going on after a cut.
  EXPECT_GE(cortadas, 4);
}

// A file the program may not write is refused at the opening, saying why.
// A database file built before the references: its next opening adds them without checking the rows
// it has (a row of another time stays as it is) and gives the demo's payment modalities the banks they
// name; from then on every write keeps them.
TEST_F(ErpDbCorte, AFileBuiltBeforeTheReferencesGetsThem) {
  // Throws before the script starts instead of refusing its commit, so the file keeps the scripts
  // that come before the references and nothing later. If that script gets another name, the hook
  // never throws and the check below fails.
  erpdb::detail::BeforeScript() = [](sqlite3*, const char* nome) {
    if (std::string(nome) == "schema/95_referencias.sql") throw rtl::EDatabaseError(QStringLiteral("corte"));
  };
  EXPECT_THROW(erpdb::Open(arquivo), rtl::EDatabaseError);
  // Cleared so that the next opening can run the remaining scripts.
  erpdb::detail::BeforeScript() = nullptr;
  {
    sqlite3* h = nullptr;
    // Opened with plain SQLite, because erpdb::Open would run the scripts still missing before the
    // old rows are in place. At this level schema and table are a single quoted name.
    ASSERT_EQ(sqlite3_open(arquivo.toUtf8().constData(), &h), SQLITE_OK);
    // what older builds left: a modality of a bank never registered, a cost line of a title gone
    const char* antigas =
        "INSERT INTO \"KOLVA_FIN.MODALIDADE_PAGAMENTO_BANCO\" (CODIGO_BANCO, TABELA, CODIGO) VALUES (41, 'M', '98');"
        "INSERT INTO \"KOLVA_FIN.CUSTO_TITULO_PAGAR\" (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, VALOR) VALUES (990001, 999999, 1);";
    EXPECT_EQ(sqlite3_exec(h, antigas, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    sqlite3_close(h);
  }
  // This opening runs the reference script and those after it, over the two rows just written.
  sqlite3* h = erpdb::Open(arquivo);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(h, "PRAGMA foreign_key_check", -1, &s, nullptr), SQLITE_OK);
  std::vector<std::string> quebradas;
  while (sqlite3_step(s) == SQLITE_ROW) quebradas.push_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  sqlite3_finalize(s);
  // Exactly one broken row is left. The cost line of the missing title is still there and was not
  // deleted, while the modality of bank 41 no longer counts as broken, since that bank now exists.
  EXPECT_EQ(quebradas, std::vector<std::string>{"KOLVA_FIN.CUSTO_TITULO_PAGAR"});
  {
    auto e = db::AttachEngine(h);
    // All three banks have to be found; 41 is the one named by the modality written above.
    EXPECT_EQ(e->execute(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.BANCO WHERE CODIGO_BANCO IN (41, 422, 637)"), {})
                  .rows.at(0).at(0).toInt(),
              3);
    try {
      // Bank 999 is not registered. The old cost line is tolerated, but a new row with the same
      // kind of fault has to be refused.
      e->execute(QStringLiteral("INSERT INTO KOLVA_FIN.MODALIDADE_PAGAMENTO_BANCO (CODIGO_BANCO, TABELA, CODIGO) VALUES (999, 'M', '01')"), {});
      ADD_FAILURE() << "a modality of a bank that does not exist was written";
    } catch (const rtl::EDatabaseError& x) {
      EXPECT_EQ(x.oraCode(), 2291);
    }
  }
  erpdb::Close(h);
}

TEST_F(ErpDbCorte, ReadOnlyFileIsRefusedAtTheOpening) {
  // The file is first built whole, so the second opening has no script left to run and can be
  // refused only for the missing right to write.
  erpdb::Close(erpdb::Open(arquivo));
  // Sets exactly these rights, which takes away the right to write.
  ASSERT_TRUE(QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::ReadUser));
  // An account such as root may write in spite of the file's permissions; there the refusal can't
  // be provoked, so the test is skipped and not failed.
  if (QFileInfo(arquivo).isWritable()) GTEST_SKIP() << "the test runs with rights that write any file";
  try {
    erpdb::Close(erpdb::Open(arquivo));
    // Reached only if the opening went through. Nothing is written after it, so the refusal has to
    // come from Open itself and not from a later statement.
    ADD_FAILURE() << "opened";
  } catch (const rtl::EDatabaseError& e) {
    // 16000 is Oracle's code for a database that is open for reading only.
    EXPECT_EQ(e.oraCode(), 16000);
    EXPECT_TRUE(e.message().contains("somente para leitura")) << e.message().toStdString();
  }
}

}  // namespace
