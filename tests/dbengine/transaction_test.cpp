// Transactions of the engine against what the environment refuses: a full disk, a refused commit,
// a read-only file, a database another connection is writing; and sequences as the server keeps
// them (a number once handed out is never handed out again).
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <csignal>
#include <set>
#include <thread>

#include "platform/db/engine.h"
#include "platform/db/held.h"
#include "platform/rtl/exceptions.h"
#include "tests/common/test_engine.h"

namespace {

using Clock = std::chrono::steady_clock;

// The lock timeout of the engines opened while it lives (the installation setting).
struct LockTimeout {
  explicit LockTimeout(const char* seconds) { qputenv("KOLVA_LOCK_TIMEOUT", seconds); }
  ~LockTimeout() { qunsetenv("KOLVA_LOCK_TIMEOUT"); }
};

long long one(db::Engine& e, const QString& sql) {
  db::ResultSet r = e.execute(sql, {});
  return r.rows.at(0).at(0).toInt();
}

std::set<long long> ids(db::Engine& e, const QString& table) {
  std::set<long long> out;
  for (const auto& row : e.execute("SELECT ID FROM " + table, {}).rows) out.insert(row.at(0).toInt());
  return out;
}

// The Oracle error a statement raises ("" when it succeeds).
QString errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const rtl::EDatabaseError& e) {
    return e.message();
  }
  return {};
}

class FileDb : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath(QStringLiteral("erp.db"));
    auto e = db::OpenEngine(path);
    e->execute("CREATE TABLE KOLVA_FIN.T (ID NUMBER(10) PRIMARY KEY, TXT VARCHAR2(2000), OBRIG NUMBER(1) NOT NULL)", {});
    e->execute("CREATE SEQUENCE KOLVA_FIN.SQ_T", {});
  }
  QTemporaryDir dir;
  QString path;
};

// A file that cannot grow: every statement reported as done is in the file when it is opened again,
// every one reported as failed is not, and no statement leaves the connection inside a transaction.
TEST_F(FileDb, FullDiskLosesNothingReportedAsWritten) {
  std::set<long long> written;
  QStringList errors;
  {
    auto e = db::OpenEngine(path);
    const QString txt(1500, QLatin1Char('x'));
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = old;
    limit.rlim_cur = static_cast<rlim_t>(QFileInfo(path).size() + 48 * 1024);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    for (int k = 1; k <= 120; ++k) {
      const QString why = errorOf([&] {
        e->execute("INSERT INTO KOLVA_FIN.T (ID, TXT, OBRIG) VALUES (:ID, :TXT, 1)", {{"ID", k}, {"TXT", txt}});
      });
      if (why.isEmpty())
        written.insert(k);
      else
        errors << why;
      EXPECT_FALSE(e->inTransaction()) << "after insert " << k << ": " << why.toStdString();
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
  }
  ASSERT_FALSE(errors.isEmpty()) << "the file never filled up";
  EXPECT_FALSE(written.empty());
  for (const QString& why : errors) {
    EXPECT_TRUE(why.startsWith("ORA-01653") || why.startsWith("ORA-01114")) << why.toStdString();
    EXPECT_FALSE(why.contains("ORA-00604")) << why.toStdString();
  }
  auto reopened = db::OpenEngine(path);
  EXPECT_EQ(ids(*reopened, "KOLVA_FIN.T"), written);
}

// Inside a transaction that SQLite itself ends (a full disk while writing), the connection says so.
TEST_F(FileDb, FullDiskInsideATransactionLeavesATruthfulState) {
  auto e = db::OpenEngine(path);
  e->execute("INSERT INTO KOLVA_FIN.T (ID, OBRIG) VALUES (1, 1)", {});
  // the file may not grow past its present size
  ASSERT_EQ(sqlite3_exec(e->handle(), "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr), SQLITE_OK);
  e->startTransaction();
  const QString why = errorOf([&] {
    for (int k = 2; k < 400; ++k)
      e->execute("INSERT INTO KOLVA_FIN.T (ID, TXT, OBRIG) VALUES (:ID, :TXT, 1)",
                 {{"ID", k}, {"TXT", QString(1500, QLatin1Char('y'))}});
  });
  EXPECT_TRUE(why.startsWith("ORA-01653: unable to extend table KOLVA_FIN.T")) << why.toStdString();
  if (e->inTransaction()) e->rollback();
  EXPECT_FALSE(e->inTransaction());
  EXPECT_EQ(ids(*e, "KOLVA_FIN.T"), (std::set<long long>{1}));
}

// A full disk inside the caller's transaction, by either way a file stops growing (the database's
// own page limit, the process's file size limit): the failing statement reports that the transaction
// is rolled back, and nothing after it commits on its own: the handle refuses every statement until
// the caller ends the transaction, and a commit reports the loss instead of returning quietly.
TEST_F(FileDb, FullDiskEndsTheTransactionAndTheCallerIsTold) {
  for (const bool pageLimit : {true, false}) {
    SCOPED_TRACE(pageLimit ? "max_page_count" : "RLIMIT_FSIZE");
    auto e = db::OpenEngine(path);
    e->execute("DELETE FROM KOLVA_FIN.T", {});
    e->execute("INSERT INTO KOLVA_FIN.T (ID, OBRIG) VALUES (1, 1)", {});
    e->startTransaction();
    e->execute("INSERT INTO KOLVA_FIN.T (ID, OBRIG) VALUES (2, 1)", {});
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    if (pageLimit) {
      ASSERT_EQ(sqlite3_exec(e->handle(), "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr), SQLITE_OK);
    } else {
      struct rlimit limit = old;
      limit.rlim_cur = static_cast<rlim_t>(QFileInfo(path).size() + 16 * 1024);
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    const QString why = errorOf([&] {
      for (int k = 3; k < 2000; ++k)
        e->execute("INSERT INTO KOLVA_FIN.T (ID, TXT, OBRIG) VALUES (:ID, :TXT, 1)", {{"ID", k}, {"TXT", QString(1500, QLatin1Char('y'))}});
    });
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    if (pageLimit) sqlite3_exec(e->handle(), "PRAGMA max_page_count = 1073741823", nullptr, nullptr, nullptr);
    EXPECT_TRUE(why.startsWith("ORA-01653") || why.startsWith("ORA-01114")) << why.toStdString();
    EXPECT_TRUE(why.contains("ORA-02091: transaction rolled back")) << why.toStdString();
    EXPECT_TRUE(e->inTransaction());
    // the rest of the save is refused, not committed row by row
    EXPECT_TRUE(errorOf([&] { e->execute("INSERT INTO KOLVA_FIN.T (ID, OBRIG) VALUES (5000, 1)", {}); }).startsWith("ORA-02091"));
    EXPECT_TRUE(errorOf([&] { e->execute("BEGIN INSERT INTO KOLVA_FIN.T (ID, OBRIG) VALUES (5001, 1); END;", {}); }).startsWith("ORA-02091"));
    EXPECT_TRUE(errorOf([&] { e->commit(); }).startsWith("ORA-02091"));
    EXPECT_FALSE(e->inTransaction());
    EXPECT_EQ(ids(*e, "KOLVA_FIN.T"), (std::set<long long>{1}));
    // a commit with no transaction is an error; a new transaction works
    EXPECT_FALSE(errorOf([&] { e->commit(); }).isEmpty());
    e->startTransaction();
    e->execute("INSERT INTO KOLVA_FIN.T (ID, OBRIG) VALUES (2, 1)", {});
    e->commit();
    EXPECT_EQ(ids(*e, "KOLVA_FIN.T"), (std::set<long long>{1, 2}));
  }
}

// The deferred transaction meets the full-disk rule: a failed statement before its first write
// loses nothing (the transaction goes on, and another desk writes meanwhile); a write failing for a
// full disk ends it with ORA-02091, and its rollback lets the other desk write again.
TEST_F(FileDb, DeferredTransactionAndAFullDisk) {
  auto e = db::OpenEngine(path);
  auto other = db::OpenEngine(path);
  e->execute("DELETE FROM KOLVA_FIN.T", {});
  e->startTransaction();
  EXPECT_TRUE(errorOf([&] { e->execute("SELECT NADA FROM KOLVA_FIN.T", {}); }).startsWith("ORA-00904"));
  EXPECT_TRUE(e->inTransaction());
  other->execute("INSERT INTO KOLVA_FIN.T (ID, OBRIG) VALUES (1, 1)", {});   // not blocked by the deferred one
  e->execute("INSERT INTO KOLVA_FIN.T (ID, OBRIG) VALUES (2, 1)", {});
  e->commit();
  EXPECT_EQ(ids(*e, "KOLVA_FIN.T"), (std::set<long long>{1, 2}));

  e->startTransaction();
  ASSERT_EQ(sqlite3_exec(e->handle(), "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr), SQLITE_OK);
  const QString why = errorOf([&] {
    for (int k = 10; k < 2000; ++k)
      e->execute("INSERT INTO KOLVA_FIN.T (ID, TXT, OBRIG) VALUES (:ID, :TXT, 1)", {{"ID", k}, {"TXT", QString(1500, QLatin1Char('y'))}});
  });
  sqlite3_exec(e->handle(), "PRAGMA max_page_count = 1073741823", nullptr, nullptr, nullptr);
  EXPECT_TRUE(why.startsWith("ORA-01653") || why.startsWith("ORA-01114")) << why.toStdString();
  EXPECT_TRUE(why.contains("ORA-02091: transaction rolled back")) << why.toStdString();
  EXPECT_TRUE(e->inTransaction());
  EXPECT_TRUE(errorOf([&] { e->execute("INSERT INTO KOLVA_FIN.T (ID, OBRIG) VALUES (4, 1)", {}); }).startsWith("ORA-02091"));
  e->rollback();
  EXPECT_FALSE(e->inTransaction());
  EXPECT_FALSE(errorOf([&] { e->commit(); }).isEmpty());
  other->execute("INSERT INTO KOLVA_FIN.T (ID, OBRIG) VALUES (5, 1)", {});   // the lock went with the rollback
  EXPECT_EQ(ids(*e, "KOLVA_FIN.T"), (std::set<long long>{1, 2, 5}));
}

TEST_F(FileDb, ReadOnlyFileSaysSo) {
  auto e = db::OpenEngine("file:" + path + "?mode=ro");
  const char* writes[] = {
      "INSERT INTO KOLVA_FIN.T (ID, OBRIG) VALUES (1, 1)",
      "SELECT KOLVA_FIN.SQ_T.NEXTVAL FROM DUAL",
      "BEGIN INSERT INTO KOLVA_FIN.T (ID, OBRIG) VALUES (2, 1); END;",
  };
  for (const char* sql : writes) {
    SCOPED_TRACE(sql);
    EXPECT_TRUE(errorOf([&] { e->execute(sql, {}); }).startsWith("ORA-16000: database or pluggable database open for read-only access"));
    EXPECT_FALSE(e->inTransaction());
  }
  EXPECT_EQ(one(*e, "SELECT COUNT(*) FROM KOLVA_FIN.T"), 0);
}

// A commit refused (a reference checked only at commit) leaves the transaction open, as
// inTransaction says, and a rollback then ends it. (A reader no longer refuses a commit: the file
// keeps a write-ahead journal.)
TEST_F(FileDb, RefusedCommitIsReportedAndRollsBack) {
  auto e = db::OpenEngine(path);
  ASSERT_EQ(sqlite3_exec(e->handle(),
                         "CREATE TABLE \"KOLVA_FIN.ITEM\" (ID INTEGER PRIMARY KEY, "
                         "T NUMBER(10) REFERENCES \"KOLVA_FIN.T\" (ID) DEFERRABLE INITIALLY DEFERRED)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  e->execute("INSERT INTO KOLVA_FIN.T (ID, OBRIG) VALUES (1, 1)", {});
  e->startTransaction();
  e->execute("INSERT INTO KOLVA_FIN.T (ID, OBRIG) VALUES (2, 1)", {});
  e->execute("INSERT INTO KOLVA_FIN.ITEM (ID, T) VALUES (1, 99)", {});
  const QString why = errorOf([&] { e->commit(); });
  EXPECT_TRUE(why.startsWith("ORA-02291")) << why.toStdString();
  EXPECT_TRUE(e->inTransaction());
  e->rollback();
  EXPECT_FALSE(e->inTransaction());
  // an autocommitted statement whose commit is refused reports it and leaves no transaction
  const QString single = errorOf([&] { e->execute("INSERT INTO KOLVA_FIN.ITEM (ID, T) VALUES (2, 99)", {}); });
  EXPECT_TRUE(single.startsWith("ORA-02291")) << single.toStdString();
  EXPECT_FALSE(e->inTransaction());
  EXPECT_EQ(ids(*e, "KOLVA_FIN.T"), (std::set<long long>{1}));
  e->execute("INSERT INTO KOLVA_FIN.T (ID, OBRIG) VALUES (4, 1)", {});
  EXPECT_EQ(ids(*db::OpenEngine(path), "KOLVA_FIN.T"), (std::set<long long>{1, 4}));
}

// A second connection writing the file waits for the first, up to the lock timeout.
TEST_F(FileDb, SecondWriterWaitsAndThenSucceeds) {
  LockTimeout timeout("5");
  auto e = db::OpenEngine(path);
  struct Case {
    const char* sql;
  } cases[] = {
      {"INSERT INTO KOLVA_FIN.T (ID, OBRIG) VALUES (2, 1)"},
      {"SELECT KOLVA_FIN.SQ_T.NEXTVAL FROM DUAL"},
      {"BEGIN UPDATE KOLVA_FIN.T SET OBRIG = 0 WHERE ID = 1; END;"},
  };
  e->execute("INSERT INTO KOLVA_FIN.T (ID, OBRIG) VALUES (1, 1)", {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    std::atomic<bool> holding{false};
    // another connection (raw SQLite, on a thread of its own) writes for 300 ms
    std::thread other([&] {
      sqlite3* h = nullptr;
      sqlite3_open(path.toUtf8().constData(), &h);
      sqlite3_exec(h, "BEGIN IMMEDIATE; UPDATE \"KOLVA_FIN.T\" SET TXT = 'outra' WHERE ID = 1", nullptr, nullptr, nullptr);
      holding = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_close(h);
    });
    while (!holding) std::this_thread::yield();
    const auto t0 = Clock::now();
    const QString why = errorOf([&] { e->execute(c.sql, {}); });
    const auto waited = Clock::now() - t0;
    other.join();
    EXPECT_EQ(why, QString());
    EXPECT_GE(waited, std::chrono::milliseconds(200));
    EXPECT_FALSE(e->inTransaction());
  }
  EXPECT_EQ(ids(*e, "KOLVA_FIN.T"), (std::set<long long>{1, 2}));
  EXPECT_EQ(one(*e, "SELECT KOLVA_FIN.SQ_T.CURRVAL FROM DUAL"), 1);
}

// Past the lock timeout the second writer fails with ORA-00054 naming the cause, and nothing of it
// stays; once the first commits, the same statements go through.
TEST_F(FileDb, SecondWriterTimesOutWithOra00054) {
  LockTimeout timeout("0.2");
  auto host = db::OpenEngine(path);
  auto library = db::OpenEngine(path);
  host->startTransaction();
  host->execute("INSERT INTO KOLVA_FIN.T (ID, OBRIG) VALUES (1, 1)", {});
  const char* statements[] = {
      "INSERT INTO KOLVA_FIN.T (ID, OBRIG) VALUES (2, 1)",
      "UPDATE KOLVA_FIN.T SET OBRIG = 0 WHERE ID = 99",
      "SELECT KOLVA_FIN.SQ_T.NEXTVAL FROM DUAL",
      "BEGIN INSERT INTO KOLVA_FIN.T (ID, OBRIG) VALUES (3, 1); END;",
  };
  for (const char* sql : statements) {
    SCOPED_TRACE(sql);
    const QString why = errorOf([&] { library->execute(sql, {}); });
    EXPECT_TRUE(why.startsWith("ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired"))
        << why.toStdString();
    EXPECT_TRUE(why.contains("locked by another connection")) << why.toStdString();
    EXPECT_FALSE(library->inTransaction());
  }
  // a transaction takes nothing until it writes: its first write waits and fails the same way, and
  // the transaction stays open for the caller to roll back
  library->startTransaction();
  EXPECT_TRUE(library->inTransaction());
  EXPECT_EQ(one(*library, "SELECT COUNT(*) FROM KOLVA_FIN.T"), 0);
  EXPECT_TRUE(errorOf([&] { library->execute(statements[0], {}); }).startsWith("ORA-00054"));
  library->rollback();
  EXPECT_FALSE(library->inTransaction());
  host->commit();
  for (const char* sql : statements) library->execute(sql, {});
  EXPECT_EQ(ids(*host, "KOLVA_FIN.T"), (std::set<long long>{1, 2, 3}));
}

// A key taken alone commits without waiting for the disk, and only that commit: the connection's
// later commits wait for it again, and the values taken are on the file for the next opening.
TEST_F(FileDb, SequenceStepAloneLeavesLaterCommitsDurable) {
  auto level = [](db::Engine& e) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(e.handle(), "PRAGMA synchronous", -1, &s, nullptr);
    const int v = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
    sqlite3_finalize(s);
    return v;
  };
  {
    auto e = db::OpenEngine(path);
    const int before = level(*e);
    EXPECT_GE(before, 2);
    EXPECT_EQ(one(*e, "SELECT KOLVA_FIN.SQ_T.NEXTVAL FROM DUAL"), 1);
    EXPECT_EQ(one(*e, "SELECT KOLVA_FIN.SQ_T.NEXTVAL FROM DUAL"), 2);
    EXPECT_EQ(level(*e), before);
    e->execute("INSERT INTO KOLVA_FIN.T (ID, OBRIG) VALUES (KOLVA_FIN.SQ_T.NEXTVAL, 1)", {});
    EXPECT_EQ(level(*e), before);
    auto other = db::OpenEngine(path);
    EXPECT_EQ(one(*other, "SELECT KOLVA_FIN.SQ_T.NEXTVAL FROM DUAL"), 4);
  }
  auto reopened = db::OpenEngine(path);
  EXPECT_EQ(one(*reopened, "SELECT KOLVA_FIN.SQ_T.NEXTVAL FROM DUAL"), 5);
  EXPECT_EQ(one(*reopened, "SELECT COUNT(*) FROM KOLVA_FIN.T WHERE ID = 3"), 1);
}

// A rolled-back NEXTVAL is not handed out again: not by the same connection, not by another one on
// the file, not after the file is opened again.
TEST(Sequences, RolledBackValueIsNeverHandedOutAgain) {
  const kolvatest::SharedTestDatabase base;
  const QString& path = base.where();
  const std::vector<QString> wheres = kolvatest::kOnServer ? std::vector<QString>{path} : std::vector<QString>{":memory:", path};
  for (const QString& where : wheres) {
    SCOPED_TRACE(where.toStdString());
    auto e = db::OpenEngine(where);
    e->execute("CREATE TABLE KOLVA_FIN.S (ID NUMBER(10) PRIMARY KEY, OBRIG NUMBER(1) NOT NULL)", {});
    e->execute("CREATE SEQUENCE KOLVA_FIN.SQ_S", {});
    // a transaction rolled back
    e->startTransaction();
    EXPECT_EQ(one(*e, "SELECT KOLVA_FIN.SQ_S.NEXTVAL FROM DUAL"), 1);
    e->rollback();
    EXPECT_EQ(one(*e, "SELECT KOLVA_FIN.SQ_S.NEXTVAL FROM DUAL"), 2);
    // a statement that fails takes back its row, not its number
    EXPECT_TRUE(errorOf([&] { e->execute("INSERT INTO KOLVA_FIN.S (ID) VALUES (KOLVA_FIN.SQ_S.NEXTVAL)", {}); })
                    .startsWith("ORA-01400"));
    EXPECT_EQ(one(*e, "SELECT KOLVA_FIN.SQ_S.CURRVAL FROM DUAL"), 3);
    // a block that fails, inside a transaction rolled back afterwards
    e->startTransaction();
    EXPECT_FALSE(errorOf([&] {
                   e->execute("BEGIN INSERT INTO KOLVA_FIN.S (ID, OBRIG) VALUES (KOLVA_FIN.SQ_S.NEXTVAL, 1); "
                              "INSERT INTO KOLVA_FIN.S (ID) VALUES (0); END;",
                              {});
                 }).isEmpty());
    e->rollback();
    EXPECT_EQ(one(*e, "SELECT KOLVA_FIN.SQ_S.NEXTVAL FROM DUAL"), 5);
    EXPECT_EQ(one(*e, "SELECT COUNT(*) FROM KOLVA_FIN.S"), 0);
    if (where == path) {
      // another connection, and the database opened again, continue after the last number given
      e->startTransaction();
      EXPECT_EQ(one(*e, "SELECT KOLVA_FIN.SQ_S.NEXTVAL FROM DUAL"), 6);
      e->rollback();
      auto other = db::OpenEngine(path);
      EXPECT_EQ(one(*other, "SELECT KOLVA_FIN.SQ_S.NEXTVAL FROM DUAL"), 7);
      other.reset();
      e.reset();
      EXPECT_EQ(one(*db::OpenEngine(path), "SELECT KOLVA_FIN.SQ_S.NEXTVAL FROM DUAL"), 8);
    }
  }
}

// NEXTVAL named twice in one row is one value; each row and each statement takes the next.
TEST(Sequences, TwoNextvalInOneRowAreOneValue) {
  auto e = kolvatest::OpenTestEngine();
  e->execute("CREATE TABLE KOLVA_FIN.N (ID NUMBER(10) PRIMARY KEY, COPIA NUMBER(10), OUTRA NUMBER(10))", {});
  e->execute("CREATE SEQUENCE KOLVA_FIN.SQ_N START WITH 10", {});
  e->execute("CREATE SEQUENCE KOLVA_FIN.SQ_O", {});
  db::ResultSet r = e->execute(
      "SELECT KOLVA_FIN.SQ_N.NEXTVAL A, KOLVA_FIN.SQ_N.NEXTVAL + 100 B, KOLVA_FIN.SQ_O.NEXTVAL C FROM DUAL", {});
  EXPECT_EQ(r.rows.at(0).at(0).toInt(), 10);
  EXPECT_EQ(r.rows.at(0).at(1).toInt(), 110);
  EXPECT_EQ(r.rows.at(0).at(2).toInt(), 1);
  // columns given in another order than the table's
  e->execute("INSERT INTO KOLVA_FIN.N (OUTRA, COPIA, ID) VALUES (KOLVA_FIN.SQ_O.NEXTVAL, KOLVA_FIN.SQ_N.NEXTVAL, "
             "KOLVA_FIN.SQ_N.NEXTVAL)",
             {});
  e->execute("INSERT INTO KOLVA_FIN.N (ID, COPIA, OUTRA) SELECT KOLVA_FIN.SQ_N.NEXTVAL, KOLVA_FIN.SQ_N.NEXTVAL, 0 "
             "FROM KOLVA_FIN.N",
             {});
  e->execute("INSERT INTO KOLVA_FIN.N (ID, COPIA, OUTRA) SELECT KOLVA_FIN.SQ_N.NEXTVAL, KOLVA_FIN.SQ_N.NEXTVAL, 0 "
             "FROM KOLVA_FIN.N",
             {});
  std::vector<std::pair<long long, long long>> rows;
  for (const auto& row : e->execute("SELECT ID, COPIA FROM KOLVA_FIN.N ORDER BY ID", {}).rows)
    rows.emplace_back(row.at(0).toInt(), row.at(1).toInt());
  const std::vector<std::pair<long long, long long>> expected = {{11, 11}, {12, 12}, {13, 13}, {14, 14}};
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(one(*e, "SELECT KOLVA_FIN.SQ_N.NEXTVAL FROM DUAL"), 15);
}

// SAVEPOINT and ROLLBACK TO [SAVEPOINT] inside a transaction take back only what came after the
// savepoint; the savepoint stays, those set after it go; the numbers handed out are not given again.
// Outside a transaction there is nothing to go back to.
TEST(Savepoints, RollbackToTakesBackOnlyWhatFollowedTheSavepoint) {
  auto e = kolvatest::OpenTestEngine();
  e->execute("CREATE TABLE KOLVA_FIN.S (ID NUMBER(10) PRIMARY KEY)", {});
  e->execute("CREATE SEQUENCE KOLVA_FIN.SQ_S", {});
  auto insere = [&] { e->execute("INSERT INTO KOLVA_FIN.S (ID) VALUES (KOLVA_FIN.SQ_S.NEXTVAL)", {}); };
  e->startTransaction();
  insere();                                      // 1
  e->execute("SAVEPOINT antes_de_dois", {});
  insere();                                      // 2
  e->execute("SAVEPOINT \"Depois\"", {});
  insere();                                      // 3
  e->execute("ROLLBACK TO \"Depois\"", {});
  EXPECT_EQ(ids(*e, "KOLVA_FIN.S"), (std::set<long long>{1, 2}));
  e->execute("ROLLBACK WORK TO SAVEPOINT ANTES_DE_DOIS", {});
  EXPECT_EQ(ids(*e, "KOLVA_FIN.S"), (std::set<long long>{1}));
  EXPECT_TRUE(e->inTransaction());
  // the savepoint set after the one gone back to is gone; that one stays and may be used again
  EXPECT_TRUE(errorOf([&] { e->execute("ROLLBACK TO \"Depois\"", {}); })
                  .startsWith("ORA-01086: savepoint 'Depois' never established in this session or is invalid"));
  insere();                                      // 4: the numbers taken back are not given again
  e->execute("ROLLBACK TO antes_de_dois", {});
  EXPECT_EQ(ids(*e, "KOLVA_FIN.S"), (std::set<long long>{1}));
  // a failing statement after a savepoint takes back only itself
  e->execute("SAVEPOINT S1", {});
  insere();                                      // 5
  EXPECT_TRUE(errorOf([&] { e->execute("INSERT INTO KOLVA_FIN.S (ID) VALUES (5)", {}); }).startsWith("ORA-00001"));
  EXPECT_EQ(ids(*e, "KOLVA_FIN.S"), (std::set<long long>{1, 5}));
  e->commit();
  EXPECT_EQ(ids(*e, "KOLVA_FIN.S"), (std::set<long long>{1, 5}));
  EXPECT_EQ(one(*e, "SELECT KOLVA_FIN.SQ_S.NEXTVAL FROM DUAL"), 6);
  // a commit erases the savepoints; outside a transaction a savepoint marks nothing
  EXPECT_TRUE(errorOf([&] { e->execute("ROLLBACK TO S1", {}); }).startsWith("ORA-01086"));
  e->execute("SAVEPOINT S2", {});
  EXPECT_FALSE(e->inTransaction());
  insere();                                      // 7, committed by itself
  EXPECT_TRUE(errorOf([&] { e->execute("ROLLBACK TO S2", {}); }).startsWith("ORA-01086"));
  EXPECT_EQ(ids(*e, "KOLVA_FIN.S"), (std::set<long long>{1, 5, 7}));
  // a whole rollback goes back past every savepoint
  e->startTransaction();
  e->execute("SAVEPOINT S3", {});
  insere();
  e->rollback();
  EXPECT_EQ(ids(*e, "KOLVA_FIN.S"), (std::set<long long>{1, 5, 7}));
  EXPECT_FALSE(e->inTransaction());
  // inside a block, until the block's end
  e->startTransaction();
  e->execute("BEGIN INSERT INTO KOLVA_FIN.S (ID) VALUES (20); SAVEPOINT S4; INSERT INTO KOLVA_FIN.S (ID) VALUES (21); "
             "ROLLBACK TO S4; END;",
             {});
  EXPECT_EQ(ids(*e, "KOLVA_FIN.S"), (std::set<long long>{1, 5, 7, 20}));
  EXPECT_TRUE(errorOf([&] { e->execute("ROLLBACK TO S4", {}); }).startsWith("ORA-01086"));
  e->rollback();
  EXPECT_EQ(ids(*e, "KOLVA_FIN.S"), (std::set<long long>{1, 5, 7}));
}

}  // namespace

namespace {

// A held transaction: the transactions of the code running inside (on any engine of the handle) are
// savepoints of it, each committed or taken back on its own; the end of the hold commits or takes
// back everything, and the numbers handed out meanwhile are not given again. On the server the code
// inside runs on the held connection itself.
TEST(HeldTransaction, InnerTransactionsAreStepsOfOneTransaction) {
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "kept" : "taken back");
    const kolvatest::SharedTestDatabase base;
    auto e = db::OpenEngine(kolvatest::kOnServer ? base.where() : QStringLiteral(":memory:"));
    // the module's engine on the host's handle
    std::unique_ptr<db::Engine> attached = kolvatest::kOnServer ? nullptr : db::AttachEngine(e->handle());
    db::Engine* library = attached ? attached.get() : e.get();
    e->execute("CREATE TABLE KOLVA_FIN.S (ID NUMBER(10) PRIMARY KEY)", {});
    e->execute("CREATE SEQUENCE KOLVA_FIN.SQ_S", {});
    e->execute("INSERT INTO KOLVA_FIN.S (ID) VALUES (KOLVA_FIN.SQ_S.NEXTVAL)", {});   // 1, before the hold
    auto insere = [&](db::Engine& x) { x.execute("INSERT INTO KOLVA_FIN.S (ID) VALUES (KOLVA_FIN.SQ_S.NEXTVAL)", {}); };
    db::HoldTransaction(*e);
    EXPECT_THROW(db::HoldTransaction(*e), rtl::EDatabaseError);
    EXPECT_TRUE(db::Held(*library));
    EXPECT_FALSE(library->inTransaction());
    insere(*library);                              // 2, a statement on its own
    library->startTransaction();
    EXPECT_TRUE(library->inTransaction());
    EXPECT_THROW(library->startTransaction(), rtl::EDatabaseError);
    insere(*library);                              // 3
    library->commit();
    EXPECT_FALSE(library->inTransaction());
    library->startTransaction();
    insere(*library);                              // 4, taken back with its step
    library->rollback();
    EXPECT_FALSE(library->inTransaction());
    // a failing statement takes back only itself; a block's COMMIT commits nothing for good
    EXPECT_TRUE(errorOf([&] { library->execute("INSERT INTO KOLVA_FIN.S (ID) VALUES (3)", {}); }).startsWith("ORA-00001"));
    library->startTransaction();
    library->execute("BEGIN INSERT INTO KOLVA_FIN.S (ID) VALUES (KOLVA_FIN.SQ_S.NEXTVAL); COMMIT; END;", {});   // 5
    library->commit();
    EXPECT_EQ(ids(*e, "KOLVA_FIN.S"), (std::set<long long>{1, 2, 3, 5}));
    EXPECT_TRUE(db::Held(*e));
    db::EndHeld(*e, keep);
    EXPECT_FALSE(db::Held(*e));
    EXPECT_FALSE(db::Held(*library));
    EXPECT_FALSE(e->inTransaction());
    EXPECT_EQ(ids(*e, "KOLVA_FIN.S"), keep ? (std::set<long long>{1, 2, 3, 5}) : (std::set<long long>{1}));
    EXPECT_EQ(one(*e, "SELECT KOLVA_FIN.SQ_S.NEXTVAL FROM DUAL"), 6);
    // afterwards transactions are the connection's own again
    e->startTransaction();
    insere(*e);
    e->rollback();
    EXPECT_FALSE(e->inTransaction());
  }
}

}  // namespace
