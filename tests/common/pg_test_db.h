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

// The test server is used as a department deploys it: the suite connects as a desk's login role
// (KOLVA_TEST_POSTGRESQL, a member of kolva_user only), the ERP databases are built by the owner
// role (KOLVA_TEST_POSTGRESQL_OWNER), and databases and roles are made by an administrator
// (KOLVA_TEST_POSTGRESQL_ADMIN). Without the last two, the desk's URI stands for them.
inline QString ServerUri() { return QString::fromLocal8Bit(std::getenv("KOLVA_TEST_POSTGRESQL")); }
inline QString OwnerServerUri() {
  const QString owner = QString::fromLocal8Bit(std::getenv("KOLVA_TEST_POSTGRESQL_OWNER"));
  return owner.isEmpty() ? ServerUri() : owner;
}
inline QString AdminServerUri() {
  const QString admin = QString::fromLocal8Bit(std::getenv("KOLVA_TEST_POSTGRESQL_ADMIN"));
  return admin.isEmpty() ? OwnerServerUri() : admin;
}

// The same database as `uri`, connected as the ERP database's owner role.
inline QString AsOwner(const QString& uri) {
  QUrl u(uri);
  const QUrl owner(OwnerServerUri());
  u.setUserName(owner.userName());
  u.setPassword(owner.password());
  return u.toString(QUrl::FullyEncoded);
}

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

// A statement of the server's administrator (databases, roles), on the database `database`.
inline void AdminSql(const QString& sql, const QString& database = {}) {
  QUrl u(AdminServerUri());
  if (!database.isEmpty()) u.setPath("/" + database);
  PGconn* c = PQconnectdb(u.toString(QUrl::FullyEncoded).toUtf8().constData());
  if (PQstatus(c) != CONNECTION_OK) {
    std::string why = PQerrorMessage(c);
    PQfinish(c);
    throw std::runtime_error("test server: " + why);
  }
  PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
  PGresult* r = PQexec(c, sql.toUtf8().constData());
  bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
  std::string why = ok ? "" : PQresultErrorMessage(r);
  PQclear(r);
  PQfinish(c);
  if (!ok) throw std::runtime_error("test server: " + why);
}

// A role of a test's own ("CREATE ROLE <name> <options>"), dropped when the test ends.
class TestRole {
 public:
  TestRole(const QString& name, const QString& options) : name_(name) { AdminSql("CREATE ROLE " + name + " " + options); }
  ~TestRole() {
    try {
      AdminSql("DROP ROLE IF EXISTS " + name_);
    } catch (...) {
    }
  }
  TestRole(const TestRole&) = delete;
  TestRole& operator=(const TestRole&) = delete;

 private:
  QString name_;
};

// Who owns a database of the tests: the desk's login role (a database of a test's own tables, which
// the desk makes), or the ERP database's owner role (an ERP database, which the owner builds and
// the desk may only use).
enum class Dono { Mesa, Erp };

class PgTestDatabase {
 public:
  // A new empty database, owned by the desk's login role.
  PgTestDatabase() : PgTestDatabase(QString(), Dono::Mesa) {}
  // A new empty database for an ERP database, owned by the owner role (who builds it: ownerUri()).
  explicit PgTestDatabase(Dono dono) : PgTestDatabase(QString(), dono) {}
  // A copy of an ERP database (with no connection open), owned as it is by the owner role.
  explicit PgTestDatabase(const QString& copyOf) : PgTestDatabase(copyOf, Dono::Erp) {}
  ~PgTestDatabase() {
    try {
      AdminSql("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (...) {
    }
  }
  PgTestDatabase(const PgTestDatabase&) = delete;
  PgTestDatabase& operator=(const PgTestDatabase&) = delete;

  // As the desk connects to it.
  const QString& uri() const { return uri_; }
  // As the owner role connects to it.
  QString ownerUri() const { return AsOwner(uri_); }
  const QString& name() const { return name_; }

 private:
  QString name_, uri_;

  PgTestDatabase(const QString& copyOf, Dono dono) {
    static std::atomic<int> serial{0};
    name_ = QStringLiteral("kolva_t%1_%2").arg(::getpid()).arg(++serial);
    const QString role = QUrl(dono == Dono::Mesa ? ServerUri() : OwnerServerUri()).userName();
    AdminSql("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    AdminSql("CREATE DATABASE " + name_ + (role.isEmpty() ? QString() : " OWNER \"" + role + "\"") +
             (copyOf.isEmpty() ? QString() : " TEMPLATE " + copyOf + " STRATEGY FILE_COPY"));
    QUrl u(ServerUri());
    u.setPath("/" + name_);
    uri_ = u.toString();
  }
};

}  // namespace kolvatest

// In a test body or SetUp: skips the test when there is no test server.
#define KOLVA_REQUIRE_POSTGRESQL()                                                          \
  do {                                                                                      \
    if (kolvatest::ServerUri().isEmpty()) GTEST_SKIP() << "KOLVA_TEST_POSTGRESQL is not set"; \
  } while (0)
