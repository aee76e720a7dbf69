#pragma once
// A database of its own on the test server named by KOLVA_TEST_POSTGRESQL (a connection URI to a
// server where the tests may create databases), made for one test and dropped after it. Without the
// variable, tests on the server skip.
#include <libpq-fe.h>
#include <unistd.h>

#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <atomic>
#include <cstdlib>
#include <stdexcept>

namespace kolvatest {

inline QString ServerUri() { return QString::fromLocal8Bit(std::getenv("KOLVA_TEST_POSTGRESQL")); }

// The URI with the connection's application name "<name>-<this process>", so that a test can tell
// its own sessions among the server's (pg_stat_activity) from those of a second process.
inline QString WithApplicationName(const QString& uri, const QString& name) {
  QUrl url(uri);
  QUrlQuery query(url);
  query.removeAllQueryItems(QStringLiteral("application_name"));
  query.addQueryItem(QStringLiteral("application_name"), QStringLiteral("%1-%2").arg(name).arg(::getpid()));
  url.setQuery(query);
  return url.toString(QUrl::FullyEncoded);
}

class PgTestDatabase {
 public:
  // copyOf: the name of a database (with no connection open) to start from a copy of.
  explicit PgTestDatabase(const QString& copyOf = {}) {
    static std::atomic<int> serial{0};
    name_ = QStringLiteral("kolva_t%1_%2").arg(::getpid()).arg(++serial);
    admin("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    admin("CREATE DATABASE " + name_ + (copyOf.isEmpty() ? QString() : " TEMPLATE " + copyOf + " STRATEGY FILE_COPY"));
    QUrl u(ServerUri());
    u.setPath("/" + name_);
    uri_ = u.toString();
  }
  ~PgTestDatabase() {
    try {
      admin("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (...) {
    }
  }
  PgTestDatabase(const PgTestDatabase&) = delete;
  PgTestDatabase& operator=(const PgTestDatabase&) = delete;

  const QString& uri() const { return uri_; }
  const QString& name() const { return name_; }

 private:
  QString name_, uri_;

  static void admin(const QString& sql) {
    PGconn* c = PQconnectdb(ServerUri().toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK) {
      std::string why = PQerrorMessage(c);
      PQfinish(c);
      throw std::runtime_error("test server: " + why);
    }
    PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    std::string why = ok ? "" : PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(c);
    if (!ok) throw std::runtime_error("test server: " + why);
  }
};

}  // namespace kolvatest

// In a test body or SetUp: skips the test when there is no test server.
#define KOLVA_REQUIRE_POSTGRESQL()                                                          \
  do {                                                                                      \
    if (kolvatest::ServerUri().isEmpty()) GTEST_SKIP() << "KOLVA_TEST_POSTGRESQL is not set"; \
  } while (0)
