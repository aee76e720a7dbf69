#pragma once
// The set-up the window benchmarks share: the ERP database behind "Data_Base", where the windows and
// queries find it, closed again when the benchmark ends. On the embedded engine an in-memory
// database; on a PostgreSQL server (Motor::Servidor) a copy of the ERP database built there once for
// the program. The server is the one named by KOLVA_BENCH_POSTGRESQL (a URI to a server where the
// benchmark may create databases), else the test command's throw-away cluster (KOLVA_TEST_POSTGRESQL);
// without either a benchmark runs on the embedded engine alone.
#include <cstdlib>
#include <memory>
#include <vector>

#include "erpdb/erpdb.h"
#include "erpdb/on_server.h"
#include "platform/db/database.h"
#include "platform/db/pg/pg_engine.h"
#include "tests/common/pg_test_db.h"

enum class Motor { Embutido, Servidor };

inline const char* NomeMotor(Motor m) { return m == Motor::Embutido ? "embedded" : "server"; }

// The server of the benchmarks ("" when none).
inline QString ServidorDosBench() {
  static const QString uri = [] {
    const QByteArray proprio = qgetenv("KOLVA_BENCH_POSTGRESQL");
    // the test databases' helpers read KOLVA_TEST_POSTGRESQL: the benchmark's own server takes its place
    if (!proprio.isEmpty()) qputenv("KOLVA_TEST_POSTGRESQL", proprio);
    return kolvatest::ServerUri();
  }();
  return uri;
}

// The engines to run on: the embedded one, and the server when there is one.
inline std::vector<Motor> Motores() {
  std::vector<Motor> m{Motor::Embutido};
  if (!ServidorDosBench().isEmpty()) m.push_back(Motor::Servidor);
  return m;
}

// The ERP database with the demo data, built on the server once for the program (its connection
// closed, so that it can be copied).
inline const kolvatest::PgTestDatabase& ModeloServidor() {
  static const std::unique_ptr<kolvatest::PgTestDatabase> modelo = [] {
    auto m = std::make_unique<kolvatest::PgTestDatabase>();
    erpdb::OpenServer(m->uri());
    return m;
  }();
  return *modelo;
}

struct BaseErp {
  // comEmpresa: company 1 is the session's company (as after the start-up's connect step).
  // arquivo: on the embedded engine, a database file instead of the one in memory.
  explicit BaseErp(bool comEmpresa = true, const QString& arquivo = QStringLiteral(":memory:"))
      : BaseErp(Motor::Embutido, comEmpresa, arquivo) {}
  explicit BaseErp(Motor m, bool comEmpresa = true, const QString& arquivo = QStringLiteral(":memory:"))
      : motor(m), base(std::make_unique<db::TDatabase>()) {
    base->SetDatabaseName(QStringLiteral("Data_Base"));
    if (motor == Motor::Embutido) {
      handle = erpdb::Open(arquivo);
      base->SetHandle(handle);
      if (comEmpresa) erpdb::SetCompany(handle, rtl::Variant(1));
      return;
    }
    copia = std::make_unique<kolvatest::PgTestDatabase>(ModeloServidor().name());
    base->Params.SetValues(QStringLiteral("DATABASE FILE"), copia->uri());
    base->Open();
    if (comEmpresa) erpdb::SetCompany(base->engine(), rtl::Variant(1));
  }
  ~BaseErp() {
    base.reset();
    if (handle) erpdb::Close(handle);
    copia.reset();
  }
  BaseErp(const BaseErp&) = delete;
  BaseErp& operator=(const BaseErp&) = delete;

  // After the benchmark's rows are written: on the server, the statistics and the rows' commit marks
  // a database in use has for its rows (the server's autovacuum makes them shortly after such
  // writes), so that a search is planned and run as on that database; nothing on the embedded engine.
  void Assenta() const {
    if (copia) kolvatest::AdminSql(QStringLiteral("VACUUM ANALYZE"), copia->name());
  }

  // The requests the server answered on this connection so far (0 on the embedded engine): the
  // round trips of an action are the difference across it.
  unsigned long long Idas() const { return db::pg::ServerRequests(base->engine()); }

  Motor motor;
  sqlite3* handle = nullptr;
  std::unique_ptr<kolvatest::PgTestDatabase> copia;
  std::unique_ptr<db::TDatabase> base;
};
