// Several desks on one database file: real processes (this executable started again as a desk)
// settling titles, receiving by bank, editing titles payable and taking sequence values at the same
// time, and the faults of several desks one by one.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <set>

#include "erpdb/erpdb.h"
#include "platform/db/database.h"
#include "platform/db/engine.h"
#include "platform/db/pg/pg_engine.h"
#include "platform/db/query.h"
#include "tests/common/pg_test_db.h"
#include "tests/desks/desks.h"

namespace {

using desks::Desk;
using rtl::Variant;

class Desks : public ::testing::Test {
 public:
  // A fresh connection of the test's own on the file, for what the desks left behind.
  struct Reader {
    std::unique_ptr<db::Engine> e;
    explicit Reader(const QString& f) : e(db::OpenEngine(f)) {}
    db::ResultSet rows(const QString& sql) { return e->execute(sql, {}); }
    Variant one(const QString& sql) {
      const auto rs = rows(sql);
      return rs.rows.empty() ? Variant() : rs.rows.front().front();
    }
  };

 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    file = dir.filePath(QStringLiteral("erp.db"));
  }
  void prepare() { desks::PrepareWork(file); }
  std::string path() const { return file.toStdString(); }
  static bool ok(const std::string& answer) { return answer.rfind("ok", 0) == 0; }
  QTemporaryDir dir;
  QString file;
};

// Five desks for a while: every title's received amount is the sum of its receipts and never more
// than it was open for, every bank movement holds exactly its receipts, every saved change of a
// title payable was made over the values the desk had read (none lost without a refusal), the
// sequence values are unique, nobody waited for a lock in vain, and the file is sound.
// The books the desks keep on `file` (a database file or a server's URI), their logs in `dir`.
void fiveDesksKeepTheBooks(const QString& file, const QTemporaryDir& dir) {
  desks::PrepareWork(file);
  const std::string path = file.toStdString();
  const std::vector<std::string> roles{"liquida", "banco", "pagar", "pagar", "sequencia"};
  std::vector<std::unique_ptr<Desk>> running;
  std::vector<QString> logs;
  for (size_t k = 0; k < roles.size(); ++k) {
    logs.push_back(dir.filePath(QStringLiteral("desk%1.log").arg(k)));
    running.push_back(std::make_unique<Desk>(
        std::vector<std::string>{roles[k], path, "2500", std::to_string(11 + k), logs.back().toStdString()}));
  }
  for (auto& d : running) EXPECT_EQ(d->wait(), 0);
  const desks::Results r = desks::ReadResults(logs);
  EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join('\n').toStdString();
  for (const auto& [op, s] : r.stats) {
    SCOPED_TRACE(op);
    EXPECT_GT(s.count, 0);
    EXPECT_EQ(s.locked, 0) << "a desk waited the lock timeout although nobody held the lock long";
    EXPECT_EQ(s.failed, 0);
  }

  Desks::Reader db(file);
  // the titles receivable: what the desks wrote, what the rows say and what the title says agree
  for (int k = 0; k < desks::kReceivables; ++k) {
    const long long t = desks::kFirstReceivable + k;
    SCOPED_TRACE(t);
    const auto row = db.rows(QStringLiteral("SELECT T.VALOR_RECEBIDO, T.DATA_BAIXA, (SELECT SUM(VALOR_BRUTO) FROM KOLVA_FIN.RECEBIMENTO_FATURA R "
                                            "WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER), (SELECT SUM(VALOR_BRUTO) FROM "
                                            "KOLVA_FIN.RECEBIMENTO_TITULO R WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER) "
                                            "FROM KOLVA_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER = %1")
                                 .arg(t))
                         .rows.front();
    const double received = row[0].isNull() ? 0 : row[0].toFloat();
    const double rows = (row[2].isNull() ? 0 : row[2].toFloat()) + (row[3].isNull() ? 0 : row[3].toFloat());
    EXPECT_NEAR(received, rows, 0.001);
    EXPECT_NEAR(received, r.received.count(t) ? r.received.at(t) : 0.0, 0.001);
    EXPECT_LE(received, 1000.0 + 0.001);
    EXPECT_EQ(!row[1].isNull(), std::fabs(received - 1000.0) < 0.001);
  }
  // a bank settlement is written whole or not at all
  EXPECT_EQ(db.one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.MOVIMENTO_BANCARIO M WHERE M.DOCUMENTO = 'DESK' AND "
                                  "ABS(M.VALOR - NVL((SELECT SUM(R.VALOR_BRUTO) FROM KOLVA_FIN.RECEBIMENTO_TITULO R WHERE "
                                  "R.SEQUENCIAL_MOVIMENTO_BANCARIO = M.SEQUENCIAL_MOVIMENTO_BANCARIO), 0)) > 0.001"))
                .toInt(),
            0);
  EXPECT_GT(db.one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.MOVIMENTO_BANCARIO WHERE DOCUMENTO = 'DESK'")).toInt(), 0);

  // the titles payable: each save was made over what the save before it wrote
  std::map<long long, std::vector<desks::Save>> byTitle;
  for (const auto& s : r.saves) byTitle[s.title].push_back(s);
  EXPECT_FALSE(byTitle.empty());
  for (auto& [t, saves] : byTitle) {
    SCOPED_TRACE(t);
    std::sort(saves.begin(), saves.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
    QString obs = QStringLiteral("OBS 0"), bank = QStringLiteral("B0"), value = QStringLiteral("1000");
    for (const auto& s : saves) {
      EXPECT_EQ(s.readObs.toStdString(), obs.toStdString()) << "save " << s.order;
      EXPECT_EQ(s.readBank.toStdString(), bank.toStdString()) << "save " << s.order;
      EXPECT_EQ(s.readValue.toStdString(), value.toStdString()) << "save " << s.order;
      obs = s.wroteObs;
      bank = s.wroteBank;
      value = s.wroteValue;
    }
    const auto last = db.rows(QStringLiteral("SELECT OBSERVACAO, NUMERO_TITULO_BANCO, VALOR FROM KOLVA_FIN.TITULO_PAGAR WHERE "
                                             "SEQUENCIAL_TITULO_PAGAR = %1")
                                  .arg(t))
                          .rows.front();
    EXPECT_EQ(last[0].toString().toStdString(), obs.toStdString());
    EXPECT_EQ(last[1].toString().toStdString(), bank.toStdString());
    EXPECT_NEAR(last[2].toFloat(), value.replace(',', '.').toDouble(), 0.001);
  }

  std::set<long long> seen(r.sequence.begin(), r.sequence.end());
  EXPECT_EQ(seen.size(), r.sequence.size()) << "a sequence value was handed out twice";
  EXPECT_GT(r.sequence.size(), 0u);
  EXPECT_EQ(db.one(QStringLiteral("SELECT COUNT(*) FROM (SELECT SEQUENCIAL_RECEBIMENTO_FATURA FROM KOLVA_FIN.RECEBIMENTO_FATURA "
                                  "GROUP BY SEQUENCIAL_RECEBIMENTO_FATURA HAVING COUNT(*) > 1)"))
                .toInt(),
            0);
}

TEST_F(Desks, FiveDesksKeepTheBooks) {
  fiveDesksKeepTheBooks(file, dir);
  Reader db(file);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db.e->handle(), "PRAGMA integrity_check", -1, &s, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "ok");
  sqlite3_finalize(s);
}

// The same five desks on a PostgreSQL server, each desk a process with its own connection: the same
// books, and no desk waits the lock timeout for another's unrelated rows.
TEST(DesksOnServer, FiveDesksKeepTheBooks) {
  KOLVA_REQUIRE_POSTGRESQL();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  kolvatest::PgTestDatabase database(kolvatest::Dono::Erp);
  fiveDesksKeepTheBooks(database.uri(), dir);
}


// Another program reads in a long transaction (a backup, a database browser) past the lock timeout
// while a desk starts: the desk opens, is outside any transaction, and what it writes stays written.
void openingBesideALongReader(const QString& file) {
  desks::PrepareWork(file);
  const std::string path = file.toStdString();
  Desk reader({"leitor", path, "2500"});
  ASSERT_EQ(reader.readLine(), "pronto");
  Desk desk({"script", path}, {"KOLVA_LOCK_TIMEOUT=1"});
  ASSERT_EQ(desk.readLine(), "pronto");
  EXPECT_EQ(desk.ask("estado"), "ok browse -");
  EXPECT_EQ(desk.ask("sql INSERT INTO KOLVA.LOG_KOLVA (OBSERVACAO) VALUES ('ABERTURA')"), "ok 1");
  EXPECT_EQ(desk.ask("estado"), "ok browse -");
  EXPECT_EQ(desk.ask("sai"), "ok");
  EXPECT_EQ(desk.wait(), 0);
  EXPECT_EQ(reader.wait(), 0);
  Desks::Reader db(file);
  EXPECT_EQ(db.one(QStringLiteral("SELECT COUNT(*) FROM KOLVA.LOG_KOLVA WHERE OBSERVACAO = 'ABERTURA'")).toInt(), 1);
}

TEST_F(Desks, OpeningBesideALongReader) { openingBesideALongReader(file); }

// A desk with a window open in a transaction that has written nothing (the cheque receipt starts
// its transaction when it shows) blocks no other desk; once it writes, it holds the write lock
// until it commits, and the other desk's write waits the lock timeout and says so.
TEST_F(Desks, OpenTransactionBlocksNoOtherDesk) {
  prepare();
  Desk a({"script", path()});
  Desk b({"script", path()}, {"KOLVA_LOCK_TIMEOUT=1"});
  ASSERT_EQ(a.readLine(), "pronto");
  ASSERT_EQ(b.readLine(), "pronto");
  ASSERT_EQ(a.ask("begin"), "ok");
  EXPECT_TRUE(ok(a.ask("sql SELECT COUNT(*) FROM KOLVA_FIN.CHEQUE_PRE")));
  EXPECT_TRUE(ok(a.ask("sql SELECT KOLVA_FIN.SQ_CHEQUE_PRE.NEXTVAL FROM DUAL")));   // the new cheque's key
  EXPECT_EQ(a.ask("estado"), "ok browse tx");
  for (const char* sql : {"sql INSERT INTO KOLVA.LOG_KOLVA (OBSERVACAO) VALUES ('B')",
                          "sql SELECT KOLVA_FIN.SQ_CHEQUE_PRE.NEXTVAL FROM DUAL",
                          "sql UPDATE KOLVA_FIN.TITULO_PAGAR SET OBSERVACAO = 'B' WHERE SEQUENCIAL_TITULO_PAGAR = 2000",
                          "sql BEGIN KOLVA.SET_NLS_PARAMETERS; END;"}) {
    SCOPED_TRACE(sql);
    EXPECT_TRUE(ok(b.ask(sql)));
  }
  // A's first write: it sees B's committed change and takes the lock
  EXPECT_EQ(a.ask("sql UPDATE KOLVA_FIN.TITULO_PAGAR SET DOCUMENTO = 'A' WHERE SEQUENCIAL_TITULO_PAGAR = 2000 AND OBSERVACAO = 'B'"),
            "ok 1");
  const std::string refused = b.ask("sql INSERT INTO KOLVA.LOG_KOLVA (OBSERVACAO) VALUES ('B2')");
  EXPECT_EQ(refused.rfind("erro ORA-00054", 0), 0u) << refused;
  EXPECT_NE(refused.find("waited 1 s"), std::string::npos) << refused;
  EXPECT_EQ(a.ask("commit"), "ok");
  EXPECT_EQ(b.ask("sql INSERT INTO KOLVA.LOG_KOLVA (OBSERVACAO) VALUES ('B2')"), "ok 1");
  EXPECT_EQ(a.ask("sai"), "ok");
  EXPECT_EQ(b.ask("sai"), "ok");
  Reader db(file);
  EXPECT_EQ(db.one(QStringLiteral("SELECT DOCUMENTO FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2000")).toString(), "A");
}

// Three desks taking sequence values as fast as they can, with a short lock timeout: every one is
// handed out once and none waits in vain.
void sequenceValuesUnderContention(const QString& file, const QTemporaryDir& dir) {
  desks::PrepareWork(file);
  std::vector<std::unique_ptr<Desk>> running;
  std::vector<QString> logs;
  for (int k = 0; k < 3; ++k) {
    logs.push_back(dir.filePath(QStringLiteral("seq%1.log").arg(k)));
    running.push_back(std::make_unique<Desk>(std::vector<std::string>{"sequencia", file.toStdString(), "1500", std::to_string(k), logs.back().toStdString()},
                                             std::vector<std::string>{"KOLVA_LOCK_TIMEOUT=1"}));
  }
  for (auto& d : running) EXPECT_EQ(d->wait(), 0);
  const desks::Results r = desks::ReadResults(logs);
  EXPECT_EQ(r.stats.at("nextval").locked, 0);
  EXPECT_EQ(r.stats.at("nextval").failed, 0);
  std::set<long long> seen(r.sequence.begin(), r.sequence.end());
  EXPECT_EQ(seen.size(), r.sequence.size());
  EXPECT_GT(r.sequence.size(), 100u);
}

TEST_F(Desks, SequenceValuesUnderContention) { sequenceValuesUnderContention(file, dir); }

// A write refused for a lock that another program holds, on a connection that has taken sequence
// values, waits the lock timeout once and reports that wait; the numbers it took stay taken.
// `writes`: two writes that the holder's lock stops (the second takes a sequence value).
void refusedWriteWaitsOnce(const QString& file, const std::vector<const char*>& writes) {
  const std::string path = file.toStdString();
  Desk desk({"script", path}, {"KOLVA_LOCK_TIMEOUT=1.5"});
  ASSERT_EQ(desk.readLine(), "pronto");
  const std::string first = desk.ask("sql SELECT KOLVA_FIN.SQ_MOVIMENTO_BANCARIO.NEXTVAL FROM DUAL");
  ASSERT_EQ(first.rfind("ok", 0), 0u) << first;
  Desk writer({"escritor", path, "4000"});
  ASSERT_EQ(writer.readLine(), "pronto");
  for (const char* sql : writes) {
    SCOPED_TRACE(sql);
    QElapsedTimer t;
    t.start();
    const std::string answer = desk.ask(sql);
    const qint64 waited = t.elapsed();
    EXPECT_EQ(answer.rfind("erro ORA-00054", 0), 0u) << answer;
    EXPECT_NE(answer.find("waited 1.5 s"), std::string::npos) << answer;
    EXPECT_GE(waited, 1400);
    EXPECT_LT(waited, 2900) << "the refused write waited more than once";
  }
  EXPECT_EQ(desk.ask("estado"), "ok browse -");
  EXPECT_EQ(writer.wait(), 0);
  const std::string next = desk.ask("sql SELECT KOLVA_FIN.SQ_MOVIMENTO_BANCARIO.NEXTVAL FROM DUAL");
  EXPECT_GT(std::stoll(next.substr(3)), std::stoll(first.substr(3)));
  EXPECT_EQ(desk.ask("sai"), "ok");
}

TEST_F(Desks, RefusedWriteWaitsOnce) {
  prepare();
  refusedWriteWaitsOnce(file, {"sql INSERT INTO KOLVA.LOG_KOLVA (OBSERVACAO) VALUES ('X')",
                               "sql INSERT INTO KOLVA.LOG_KOLVA (OBSERVACAO) VALUES (KOLVA_FIN.SQ_MOVIMENTO_BANCARIO.NEXTVAL)"});
}

// Two programs open a database file that does not exist yet at the same moment: one builds it, the
// other waits and opens the built database.
void twoProgramsCreateOneNewDatabase(const QString& file) {
  Desk a({"abre", file.toStdString()});
  Desk b({"abre", file.toStdString()});
  EXPECT_EQ(a.readLine(60000), "pronto");
  EXPECT_EQ(b.readLine(60000), "pronto");
  EXPECT_EQ(a.wait(), 0);
  EXPECT_EQ(b.wait(), 0);
  sqlite3* demo = erpdb::Open();
  auto mem = db::AttachEngine(demo);
  Desks::Reader db(file);
  // the same rows as the demo database, and every script run once (a server runs scripts of its own too)
  std::vector<const char*> same{"SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER", "SELECT COUNT(*) FROM KOLVA_FIN.MOVIMENTO_INDICE"};
  if (!db::pg::IsServerUri(file)) same.push_back("SELECT COUNT(*) FROM KOLVA.ERPDB_SCRIPT");
  for (const char* sql : same) {
    SCOPED_TRACE(sql);
    EXPECT_EQ(db.one(QString::fromLatin1(sql)).toInt(), mem->execute(QString::fromLatin1(sql), {}).rows.front().front().toInt());
  }
  EXPECT_EQ(db.one(QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT NOME) FROM KOLVA.ERPDB_SCRIPT")).toInt(), 0);
  mem.reset();
  erpdb::Close(demo);
}

TEST_F(Desks, TwoProgramsCreateOneNewFile) { twoProgramsCreateOneNewDatabase(file); }

// Desk A opens title payable 2000 and edits its observation; desk B opens it, changes the amount
// and the bank number and saves; A's save is refused with the message, A stays in editing with
// what the clerk typed, and B's change stands. After reading the title again A saves.
void lostUpdateIsRefused(const QString& file) {
  const std::string path = file.toStdString();
  Desk a({"script", path});
  Desk b({"script", path});
  ASSERT_EQ(a.readLine(), "pronto");
  ASSERT_EQ(b.readLine(), "pronto");
  ASSERT_EQ(a.ask("abre 2000"), "ok");
  ASSERT_EQ(a.ask("campo OBSERVACAO NOTA DE A"), "ok");
  ASSERT_EQ(b.ask("abre 2000"), "ok");
  ASSERT_EQ(b.ask("campo VALOR 1499,99"), "ok");
  ASSERT_EQ(b.ask("campo NUMERO_TITULO_BANCO 77777"), "ok");
  ASSERT_EQ(b.ask("grava"), "ok");
  const std::string refused = a.ask("grava");
  EXPECT_EQ(refused.rfind("erro Este registro foi alterado ou excluído por outro usuário", 0), 0u) << refused;
  EXPECT_EQ(a.ask("estado"), "ok edit -");
  EXPECT_EQ(a.ask("valor OBSERVACAO"), "ok NOTA DE A");
  Desks::Reader db(file);
  auto row = db.rows(QStringLiteral("SELECT VALOR, NUMERO_TITULO_BANCO, OBSERVACAO FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2000"))
                 .rows.front();
  EXPECT_NEAR(row[0].toFloat(), 1499.99, 0.001);
  EXPECT_EQ(row[1].toString(), "77777");
  EXPECT_NE(row[2].toString(), "NOTA DE A");
  // read again, A's change goes over B's
  ASSERT_EQ(a.ask("abre 2000"), "ok");
  ASSERT_EQ(a.ask("campo OBSERVACAO NOTA DE A"), "ok");
  EXPECT_EQ(a.ask("grava"), "ok");
  row = db.rows(QStringLiteral("SELECT VALOR, NUMERO_TITULO_BANCO, OBSERVACAO FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2000"))
            .rows.front();
  EXPECT_NEAR(row[0].toFloat(), 1499.99, 0.001);
  EXPECT_EQ(row[1].toString(), "77777");
  EXPECT_EQ(row[2].toString(), "NOTA DE A");
  // a row deleted by another desk is refused the same way
  ASSERT_EQ(b.ask("abre 2000"), "ok");
  ASSERT_EQ(a.ask("sql DELETE FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2000"), "ok 1");
  ASSERT_EQ(b.ask("campo OBSERVACAO B"), "ok");
  EXPECT_EQ(b.ask("grava").rfind("erro Este registro foi alterado ou excluído por outro usuário", 0), 0u);
  EXPECT_EQ(a.ask("sai"), "ok");
  EXPECT_EQ(b.ask("sai"), "ok");
}

TEST_F(Desks, LostUpdateIsRefused) {
  prepare();
  lostUpdateIsRefused(file);
}

// What the desk's own server code changed in the row it edits is its own change, column by column:
// desk A records an occurrence that changes title payable 2000's number (the database's own code
// writes NUMERO_TITULO) and saves the title after it; then, with a second such occurrence of A's
// own, desk B changes the amount and saves, and A's save is refused: B's amount is no change of A's
// server code, though that code wrote the same row since A read it.
void ownServerCodeExcusesOnlyWhatItChanged(const QString& file) {
  const std::string path = file.toStdString();
  Desk a({"script", path});
  Desk b({"script", path});
  ASSERT_EQ(a.readLine(), "pronto");
  ASSERT_EQ(b.readLine(), "pronto");
  auto ocorrencia = [](const char* numero) {
    return std::string("sql INSERT INTO KOLVA_FIN.HISTORICO_OCORRENCIA (ID_HISTORICO_OCORRENCIA, ID_OCORRENCIA_PAGAR, "
                       "SEQUENCIAL_TITULO_PAGAR, DATA, COMPLEMENTO) VALUES (KOLVA_FIN.SQ_HISTORICO_OCORRENCIA.NEXTVAL, 2, 2000, "
                       "TRUNC(SYSDATE), '") + numero + "')";
  };
  Desks::Reader db(file);
  const QString row = QStringLiteral("SELECT NUMERO_TITULO || '|' || TO_CHAR(VALOR) || '|' || OBSERVACAO FROM KOLVA_FIN.TITULO_PAGAR "
                                     "WHERE SEQUENCIAL_TITULO_PAGAR = 2000");
  ASSERT_EQ(a.ask("abre 2000"), "ok");
  ASSERT_EQ(a.ask(ocorrencia("NUM-A1")), "ok 1");
  ASSERT_EQ(db.one(row).toString().section('|', 0, 0), "NUM-A1");
  ASSERT_EQ(a.ask("campo NUMERO_TITULO NUM-A1"), "ok");
  ASSERT_EQ(a.ask("campo OBSERVACAO NOTA A1"), "ok");
  EXPECT_EQ(a.ask("grava"), "ok");
  const QString valor = db.one(row).toString().section('|', 1, 1);
  EXPECT_EQ(db.one(row).toString().toStdString(), ("NUM-A1|" + valor + "|NOTA A1").toStdString());

  ASSERT_EQ(a.ask("abre 2000"), "ok");
  ASSERT_EQ(a.ask(ocorrencia("NUM-A2")), "ok 1");
  ASSERT_EQ(b.ask("abre 2000"), "ok");
  ASSERT_EQ(b.ask("campo VALOR 1499,99"), "ok");
  ASSERT_EQ(b.ask("grava"), "ok");
  ASSERT_EQ(a.ask("campo NUMERO_TITULO NUM-A2"), "ok");
  ASSERT_EQ(a.ask("campo OBSERVACAO NOTA A2"), "ok");
  const std::string refused = a.ask("grava");
  EXPECT_EQ(refused.rfind("erro Este registro foi alterado ou excluído por outro usuário", 0), 0u) << refused;
  EXPECT_EQ(a.ask("valor OBSERVACAO"), "ok NOTA A2");
  QString stored = db.one(row).toString();
  EXPECT_EQ(stored.replace('.', ',').toStdString(), "NUM-A2|1499,99|NOTA A1");
  EXPECT_EQ(a.ask("sai"), "ok");
  EXPECT_EQ(b.ask("sai"), "ok");
}

TEST_F(Desks, OwnServerCodeExcusesOnlyWhatItChanged) {
  prepare();
  ownServerCodeExcusesOnlyWhatItChanged(file);
}

// The temporary key list is each desk's own: desk A puts its titles under key 0, desk B clears key 0
// and puts its own there (the shared routines' statements, the value given as text), and each desk
// reads back only its own keys, also through a window's "IN (SELECT NUMERO ...)"; once a desk has
// gone, a new desk and another connection find none of its keys.
void keyListIsEachDesksOwn(const QString& file) {
  const std::string path = file.toStdString();
  Desk a({"script", path});
  Desk b({"script", path});
  ASSERT_EQ(a.readLine(), "pronto");
  ASSERT_EQ(b.readLine(), "pronto");
  auto insere = [](long long titulo) {
    return "sql INSERT INTO KOLVA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( 0 , '" + std::to_string(titulo) + "' )";
  };
  const std::string limpa = "sql DELETE KOLVA.CLAUSULA_IN WHERE CHAVE = 0";
  const std::string lista = "sql SELECT LISTAGG(TO_CHAR(NUMERO), ',') WITHIN GROUP (ORDER BY NUMERO) FROM KOLVA.CLAUSULA_IN WHERE CHAVE = 0";
  const std::string titulos =
      "sql SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR IN (SELECT NUMERO FROM KOLVA.CLAUSULA_IN WHERE CHAVE = 0)";
  const long long t = desks::kFirstPayable;
  ASSERT_EQ(a.ask(limpa).rfind("ok", 0), 0u);
  ASSERT_EQ(a.ask(insere(t)), "ok 1");
  ASSERT_EQ(a.ask(insere(t + 1)), "ok 1");
  EXPECT_EQ(b.ask(limpa), "ok 0");
  ASSERT_EQ(b.ask(insere(t + 2)), "ok 1");
  EXPECT_EQ(a.ask(lista), "ok " + std::to_string(t) + "," + std::to_string(t + 1));
  EXPECT_EQ(a.ask(titulos), "ok 2");
  EXPECT_EQ(b.ask(lista), "ok " + std::to_string(t + 2));
  EXPECT_EQ(b.ask(titulos), "ok 1");
  // a date given as text is stored as a date, as in the file's table
  ASSERT_EQ(a.ask("sql INSERT INTO KOLVA.CLAUSULA_IN ( CHAVE , DATA ) VALUES ( 5 , '05/03/2026' )"), "ok 1");
  EXPECT_EQ(a.ask("sql SELECT TO_CHAR(DATA + 1, 'YYYY-MM-DD') FROM KOLVA.CLAUSULA_IN WHERE CHAVE = 5"), "ok 2026-03-06");
  // a key list is written inside the desk's transactions too: what it takes back is gone
  ASSERT_EQ(b.ask("begin"), "ok");
  ASSERT_EQ(b.ask(insere(t + 3)), "ok 1");
  ASSERT_EQ(b.ask("rollback"), "ok");
  EXPECT_EQ(b.ask(titulos), "ok 1");
  EXPECT_EQ(a.ask("sai"), "ok");
  EXPECT_EQ(a.wait(), 0);
  Desk c({"script", path});
  ASSERT_EQ(c.readLine(), "pronto");
  EXPECT_EQ(c.ask(titulos), "ok 0");
  EXPECT_EQ(Desks::Reader(file).one(QStringLiteral("SELECT COUNT(*) FROM KOLVA.CLAUSULA_IN")).toInt(), 0);
  EXPECT_EQ(b.ask(titulos), "ok 1");
  EXPECT_EQ(b.ask("sai"), "ok");
  EXPECT_EQ(c.ask("sai"), "ok");
}

TEST_F(Desks, KeyListIsEachDesksOwn) {
  prepare();
  keyListIsEachDesksOwn(file);
}

// Two desks find title 1000 open for 1,500.00 and both settle it: the first settlement is written,
// the second is refused at its write with the message and nothing of it is written (its bank
// movement goes back with its transaction), whichever way it settles. The same for two payments
// of one title payable.
void titleIsSettledOnce(const QString& file) {
  const std::string path = file.toStdString();
  Desk a({"script", path});
  Desk b({"script", path});
  ASSERT_EQ(a.readLine(), "pronto");
  ASSERT_EQ(b.readLine(), "pronto");
  for (Desk* d : {&a, &b}) EXPECT_EQ(d->ask("sql SELECT KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(1000) FROM DUAL"), "ok 1500");
  const std::string fatura =
      "sql INSERT INTO KOLVA_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_TITULO_RECEBER, CONTA_ACRESCIMO1, CODIGO_TIPO_BAIXA, VALOR_BRUTO, "
      "VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, DATA, CONTA_ACRESCIMO2, CONTA_DESCONTO1, CONTA_DESCONTO2, OBSERVACAO) "
      "VALUES (1000, 0, 3, 1500, 1500, 0, 0, 0, 0, TRUNC(SYSDATE), 0, 0, 0, NULL)";
  ASSERT_EQ(a.ask(fatura), "ok 1");
  const char* refusal = "erro ORA-20090: Título a receber já liquidado";
  // by bank: the movement, then the receipt, in one transaction
  ASSERT_EQ(b.ask("begin"), "ok");
  ASSERT_EQ(b.ask("sql INSERT INTO KOLVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, DATA, VALOR, "
                  "ORIGEM, DOCUMENTO, CODIGO_EMPRESA) VALUES (990001, 1, TRUNC(SYSDATE), 1500, 'R', 'B', 1)"),
            "ok 1");
  std::string answer = b.ask("sql INSERT INTO KOLVA_FIN.RECEBIMENTO_TITULO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_TITULO_RECEBER, "
                             "CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, DATA) VALUES (990001, 1000, 1, 1500, 1500, TRUNC(SYSDATE))");
  EXPECT_EQ(answer.rfind(refusal, 0), 0u) << answer;
  ASSERT_EQ(b.ask("rollback"), "ok");
  // directly, and by cheque
  answer = b.ask(fatura);
  EXPECT_EQ(answer.rfind(refusal, 0), 0u) << answer;
  answer = b.ask("sql INSERT INTO KOLVA_FIN.RECEBIMENTO_TITULO_CHEQUE (ID_RECEBIMENTO_TITULO_CHEQUE, SEQUENCIAL_TITULO_RECEBER, "
                 "CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, DATA) VALUES (990001, 1000, 2, 1500, 1500, TRUNC(SYSDATE))");
  EXPECT_EQ(answer.rfind(refusal, 0), 0u) << answer;
  Desks::Reader db(file);
  EXPECT_NEAR(db.one(QStringLiteral("SELECT VALOR_RECEBIDO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000")).toFloat(), 1500, 0.001);
  EXPECT_EQ(db.one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = 990001")).toInt(), 0);
  EXPECT_EQ(db.one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.RECEBIMENTO_TITULO_CHEQUE WHERE SEQUENCIAL_TITULO_RECEBER = 1000")).toInt(), 0);
  // a partial receipt of what is left is taken, one beyond it is not
  ASSERT_EQ(b.ask("sql SELECT KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(1001) FROM DUAL").rfind("ok ", 0), 0u);

  // a title payable paid by two desks
  const std::string pagamento =
      "sql INSERT INTO KOLVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, CODIGO_TIPO_BAIXA, DATA_PAGAMENTO, "
      "VALOR_BRUTO, VALOR_LIQUIDO) VALUES (KOLVA_FIN.SQ_PAGAMENTO_TITULO.NEXTVAL, 2000, 9, TRUNC(SYSDATE), ";
  const double open = db.one(QStringLiteral("SELECT VALOR - NVL(ABATIMENTO, 0) FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2000")).toFloat();
  const std::string half = QString::number(open / 2, 'f', 2).toStdString();
  EXPECT_EQ(a.ask(pagamento + half + ", " + half + ")"), "ok 1");
  EXPECT_EQ(b.ask(pagamento + half + ", " + half + ")"), "ok 1");
  answer = a.ask(pagamento + "0.01, 0.01)");
  EXPECT_EQ(answer.rfind("erro ORA-20091: Título a pagar já liquidado", 0), 0u) << answer;
  EXPECT_EQ(a.ask("sai"), "ok");
  EXPECT_EQ(b.ask("sai"), "ok");
}

TEST_F(Desks, TitleIsSettledOnce) {
  prepare();
  titleIsSettledOnce(file);
}

// Two desks on a server: a change saved over one another desk made since it was read is refused, and
// a title settled or paid by one desk is refused to the other.
TEST(DesksOnServer, LostUpdateIsRefused) {
  KOLVA_REQUIRE_POSTGRESQL();
  kolvatest::PgTestDatabase database(kolvatest::Dono::Erp);
  desks::PrepareWork(database.uri());
  lostUpdateIsRefused(database.uri());
}

TEST(DesksOnServer, KeyListIsEachDesksOwn) {
  KOLVA_REQUIRE_POSTGRESQL();
  kolvatest::PgTestDatabase database(kolvatest::Dono::Erp);
  desks::PrepareWork(database.uri());
  keyListIsEachDesksOwn(database.uri());
}

TEST(DesksOnServer, OwnServerCodeExcusesOnlyWhatItChanged) {
  KOLVA_REQUIRE_POSTGRESQL();
  kolvatest::PgTestDatabase database(kolvatest::Dono::Erp);
  desks::PrepareWork(database.uri());
  ownServerCodeExcusesOnlyWhatItChanged(database.uri());
}

TEST(DesksOnServer, TitleIsSettledOnce) {
  KOLVA_REQUIRE_POSTGRESQL();
  kolvatest::PgTestDatabase database(kolvatest::Dono::Erp);
  desks::PrepareWork(database.uri());
  titleIsSettledOnce(database.uri());
}

}  // namespace

int main(int argc, char** argv) {
  const int desk = desks::RunIfDesk(argc, argv);
  if (desk >= 0) return desk;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// The same on a server: a reader in a long transaction beside a desk that opens, three desks taking
// sequence values, and two programs building one empty database at once.
TEST(DesksOnServer, OpeningBesideALongReader) {
  KOLVA_REQUIRE_POSTGRESQL();
  kolvatest::PgTestDatabase database(kolvatest::Dono::Erp);
  openingBesideALongReader(database.uri());
}

TEST(DesksOnServer, SequenceValuesUnderContention) {
  KOLVA_REQUIRE_POSTGRESQL();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  kolvatest::PgTestDatabase database(kolvatest::Dono::Erp);
  sequenceValuesUnderContention(database.uri(), dir);
}

TEST(DesksOnServer, TwoProgramsCreateOneNewDatabase) {
  KOLVA_REQUIRE_POSTGRESQL();
  kolvatest::PgTestDatabase database(kolvatest::Dono::Erp);
  twoProgramsCreateOneNewDatabase(database.ownerUri());   // hosts of the owner role build it
}

// The server ends a desk's connection while the clerk edits title payable 2000 (a restart, a
// terminated session, a network gone): the save is refused with words that say the connection was
// lost and nothing was written, the desk stays in editing with what the clerk typed, nothing of it
// reached the database, and the next save connects again and writes it. Once outside a
// transaction, once inside the window's own transaction (which the loss takes with it).
TEST(DesksOnServer, ALostConnectionInTheMiddleOfAnEditLosesNothingAndTheNextSaveWrites) {
  KOLVA_REQUIRE_POSTGRESQL();
  kolvatest::PgTestDatabase database(kolvatest::Dono::Erp);
  desks::PrepareWork(database.uri());
  const std::string path = database.uri().toStdString();
  Desks::Reader db(kolvatest::WithApplicationName(database.uri(), QStringLiteral("kolva-leitor")));
  const QString row = QStringLiteral("SELECT VALOR, OBSERVACAO FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2000");
  Desk a({"script", path});
  ASSERT_EQ(a.readLine(), "pronto");
  for (const bool inTransaction : {false, true}) {
    SCOPED_TRACE(inTransaction ? "inside the window's transaction" : "outside a transaction");
    const auto before = db.rows(row).rows.front();
    const QString note = inTransaction ? QStringLiteral("NOTA NA TRANSACAO") : QStringLiteral("NOTA SEM TRANSACAO");
    const double value = inTransaction ? 2345.67 : 1234.56;
    ASSERT_EQ(a.ask("abre 2000"), "ok");
    if (inTransaction) ASSERT_EQ(a.ask("begin"), "ok");
    ASSERT_EQ(a.ask("campo OBSERVACAO " + note.toStdString()), "ok");
    ASSERT_EQ(a.ask(inTransaction ? "campo VALOR 2345,67" : "campo VALOR 1234,56"), "ok");
    // every session of the desk's database but the reader's
    kolvatest::AdminSql("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity WHERE datname = '" + database.name() +
                        "' AND application_name NOT LIKE 'kolva-leitor%' AND pid <> pg_backend_pid()");
    const std::string refused = a.ask("grava");
    EXPECT_EQ(refused.rfind("erro ORA-03113: A conexão com o servidor de banco de dados foi perdida", 0), 0u) << refused;
    EXPECT_NE(refused.find("nada do que estava sendo gravado foi gravado"), std::string::npos) << refused;
    EXPECT_EQ(a.ask("estado"), "ok edit -");
    EXPECT_EQ(a.ask("valor OBSERVACAO"), "ok " + note.toStdString());
    const auto kept = db.rows(row).rows.front();
    EXPECT_NEAR(kept[0].toFloat(), before[0].toFloat(), 0.001);
    EXPECT_EQ(kept[1].toString(), before[1].toString());
    // connected again: written
    EXPECT_EQ(a.ask("grava"), "ok");
    EXPECT_EQ(a.ask("estado"), "ok browse -");
    const auto written = db.rows(row).rows.front();
    EXPECT_NEAR(written[0].toFloat(), value, 0.001);
    EXPECT_EQ(written[1].toString(), note);
  }
  EXPECT_EQ(a.ask("sai"), "ok");
  EXPECT_EQ(a.wait(), 0);
}

// On a server a desk's open transaction holds only the rows it wrote: the other desk writes every
// other row at once, and only a write of a row that the first desk holds waits the lock timeout and
// says so, until the first desk commits.
TEST(DesksOnServer, AnOpenTransactionHoldsOnlyTheRowsItWrote) {
  KOLVA_REQUIRE_POSTGRESQL();
  kolvatest::PgTestDatabase database(kolvatest::Dono::Erp);
  desks::PrepareWork(database.uri());
  const std::string path = database.uri().toStdString();
  Desk a({"script", path});
  Desk b({"script", path}, {"KOLVA_LOCK_TIMEOUT=1.5"});
  ASSERT_EQ(a.readLine(), "pronto");
  ASSERT_EQ(b.readLine(), "pronto");
  ASSERT_EQ(a.ask("begin"), "ok");
  EXPECT_EQ(a.ask("sql UPDATE KOLVA_FIN.TITULO_PAGAR SET DOCUMENTO = 'A' WHERE SEQUENCIAL_TITULO_PAGAR = 2000"), "ok 1");
  EXPECT_EQ(a.ask("sql INSERT INTO KOLVA.LOG_KOLVA (OBSERVACAO) VALUES ('A')"), "ok 1");
  const auto t = std::to_string(desks::kFirstPayable);
  for (const std::string& sql : std::vector<std::string>{"sql INSERT INTO KOLVA.LOG_KOLVA (OBSERVACAO) VALUES ('B')",
                                "sql SELECT KOLVA_FIN.SQ_MOVIMENTO_BANCARIO.NEXTVAL FROM DUAL",
                                "sql UPDATE KOLVA_FIN.TITULO_PAGAR SET OBSERVACAO = 'B' WHERE SEQUENCIAL_TITULO_PAGAR = " + t,
                                "sql SELECT DOCUMENTO FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2000"}) {
    SCOPED_TRACE(sql);
    QElapsedTimer waited;
    waited.start();
    const std::string answer = b.ask(sql);
    EXPECT_EQ(answer.rfind("ok", 0), 0u) << answer;
    EXPECT_LT(waited.elapsed(), 1000) << "a desk waited for another desk's unrelated rows";
  }
  QElapsedTimer waited;
  waited.start();
  const std::string refused = b.ask("sql UPDATE KOLVA_FIN.TITULO_PAGAR SET OBSERVACAO = 'B' WHERE SEQUENCIAL_TITULO_PAGAR = 2000");
  EXPECT_EQ(refused.rfind("erro ORA-00054", 0), 0u) << refused;
  EXPECT_NE(refused.find("waited 1.5 s"), std::string::npos) << refused;
  EXPECT_GE(waited.elapsed(), 1400);
  EXPECT_EQ(a.ask("commit"), "ok");
  EXPECT_EQ(b.ask("sql UPDATE KOLVA_FIN.TITULO_PAGAR SET OBSERVACAO = 'B' WHERE SEQUENCIAL_TITULO_PAGAR = 2000 AND DOCUMENTO = 'A'"),
            "ok 1");
  EXPECT_EQ(a.ask("sai"), "ok");
  EXPECT_EQ(b.ask("sai"), "ok");
}

// The same on a server, for a row that a plain client holds locked.
TEST(DesksOnServer, RefusedWriteWaitsOnce) {
  KOLVA_REQUIRE_POSTGRESQL();
  kolvatest::PgTestDatabase database(kolvatest::Dono::Erp);
  desks::PrepareWork(database.uri());
  refusedWriteWaitsOnce(database.uri(), {"sql UPDATE KOLVA_FIN.TITULO_PAGAR SET OBSERVACAO = 'X' WHERE SEQUENCIAL_TITULO_PAGAR = 2000",
                                         "sql UPDATE KOLVA_FIN.TITULO_PAGAR SET DOCUMENTO = KOLVA_FIN.SQ_MOVIMENTO_BANCARIO.NEXTVAL "
                                         "WHERE SEQUENCIAL_TITULO_PAGAR = 2000"});
}
