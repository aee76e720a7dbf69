// Building the ERP database on a handle, and the server session of each handle.
#include "erpdb/erpdb.h"

#include <sqlite3.h>

#include <map>
#include <memory>

#include "erpdb/scripts.h"
#include "erpdb/server_internal.h"
#include "platform/db/engine.h"
#include "platform/db/server.h"
#include "platform/rtl/exceptions.h"

// The packages of the other areas, registered with ours (each area adds its own here).
#include "erpdb/contratos.h"
#include "erpdb/sql_bases.h"

namespace erpdb {

namespace {

struct Entry {
  Session session;
  std::unique_ptr<db::Engine> engine;   // for the server packages' own reads
};

std::map<sqlite3*, Entry>& entries() {
  static std::map<sqlite3*, Entry> map;
  return map;
}

Entry& entryOf(sqlite3* handle) { return entries()[handle]; }

// The scripts already run on a database, by name (a database file made by an older build gets the
// scripts added since when it is opened).
bool scriptRun(sqlite3* handle, const char* name) {
  const auto rs = detail::Select(handle, QStringLiteral("SELECT COUNT(*) FROM KOLVA.ERPDB_SCRIPT WHERE NOME = :NOME"),
                                 {db::BoundParam{QStringLiteral("NOME"), Variant(QString::fromUtf8(name))}});
  return !rs.rows.empty() && rs.rows.front().front().toInt() > 0;
}

void ensureScriptTable(sqlite3* handle) {
  try {
    detail::Select(handle, QStringLiteral("SELECT COUNT(*) FROM KOLVA.ERPDB_SCRIPT"), {});
  } catch (const rtl::EDatabaseError&) {
    db::server::RunScript(handle, QStringLiteral("CREATE TABLE KOLVA.ERPDB_SCRIPT (NOME VARCHAR2(200) NOT NULL);\n"));
  }
}

// A native script runs as it stands, in one transaction of its own.
void runNative(sqlite3* handle, const char* text) {
  char* error = nullptr;
  if (sqlite3_exec(handle, "SAVEPOINT ERPDB_NATIVE", nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_exec(handle, text, nullptr, nullptr, &error) != SQLITE_OK) {
    const QString why = QString::fromUtf8(error ? error : sqlite3_errmsg(handle));
    sqlite3_free(error);
    sqlite3_exec(handle, "ROLLBACK TO ERPDB_NATIVE; RELEASE ERPDB_NATIVE", nullptr, nullptr, nullptr);
    throw rtl::EDatabaseError(why);
  }
  sqlite3_exec(handle, "RELEASE ERPDB_NATIVE", nullptr, nullptr, nullptr);
}

void runScripts(sqlite3* handle, const std::vector<detail::Script>& scripts, bool native = false) {
  ensureScriptTable(handle);
  for (const auto& s : scripts) {
    if (scriptRun(handle, s.name)) continue;
    try {
      if (native)
        runNative(handle, s.text);
      else
        db::server::RunScript(handle, QString::fromUtf8(s.text));
    } catch (const rtl::EDatabaseError& e) {
      throw rtl::EDatabaseError(QStringLiteral("%1 (%2)").arg(e.message(), QString::fromUtf8(s.name)), e.oraCode());
    }
    detail::Select(handle, QStringLiteral("INSERT INTO KOLVA.ERPDB_SCRIPT (NOME) VALUES (:NOME)"),
                   {db::BoundParam{QStringLiteral("NOME"), Variant(QString::fromUtf8(s.name))}});
  }
}

}  // namespace

namespace detail {

db::ResultSet Select(sqlite3* handle, const QString& sql, const std::vector<db::BoundParam>& params) {
  Entry& e = entryOf(handle);
  if (!e.engine) e.engine = db::AttachEngine(handle);
  return e.engine->execute(sql, params);
}

}  // namespace detail

Session& SessionOf(sqlite3* handle) { return entryOf(handle).session; }

void ForgetSession(sqlite3* handle) { entries().erase(handle); }

namespace {
// Whether the demo data was loaded into this database (then newer demo scripts are added too).
bool demoLoaded(sqlite3* handle) {
  for (const auto& s : detail::demoScripts())
    if (scriptRun(handle, s.name)) return true;
  return false;
}
}  // namespace

sqlite3* Open(const QString& path, bool withDemoData) {
  sqlite3* handle = nullptr;
  const QByteArray file = path.toUtf8();
  if (sqlite3_open_v2(file.constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    const QString why = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QStringLiteral("out of memory");
    if (handle) sqlite3_close(handle);
    throw rtl::EDatabaseError(QStringLiteral("Não foi possível abrir o banco de dados %1: %2").arg(path, why));
  }
  try {
    RegisterServer(handle);
    const bool nova = !HasSchema(handle);
    CreateSchema(handle);   // on an existing database only the scripts added since
    if (withDemoData && (nova || demoLoaded(handle))) LoadDemoData(handle);
  } catch (...) {
    Close(handle);
    throw;
  }
  return handle;
}

void Close(sqlite3* handle) {
  if (!handle) return;
  ForgetSession(handle);   // drops the packages' engine before the handle goes
  sqlite3_close_v2(handle);
}

bool HasSchema(sqlite3* handle) {
  try {
    detail::Select(handle, QStringLiteral("SELECT COUNT(*) FROM KOLVA.CONFIG_KOLVA"), {});
    return true;
  } catch (const rtl::EDatabaseError&) {
    return false;
  }
}

void CreateSchema(sqlite3* handle) {
  runScripts(handle, detail::schemaScripts());
  runScripts(handle, detail::nativeScripts(), true);
}

void LoadDemoData(sqlite3* handle) { runScripts(handle, detail::demoScripts()); }

void RegisterServer(sqlite3* handle) {
  Entry& e = entryOf(handle);
  e.session = Session{};
  if (!e.engine) e.engine = db::AttachEngine(handle);
  detail::RegisterPackages(handle);
  RegisterBases(handle);
  RegisterContratos(handle);
  detail::RegisterReceber(handle);
  detail::RegisterPagar(handle);
  detail::RegisterGeral(handle);
}

void SetCompany(sqlite3* handle, const Variant& company) { SessionOf(handle).company = company; }

void SetRights(sqlite3* handle, const Variant& noInsert, const Variant& noUpdate, const Variant& noDelete) {
  Session& s = SessionOf(handle);
  s.noInsert = noInsert;
  s.noUpdate = noUpdate;
  s.noDelete = noDelete;
}

void SetUser(sqlite3* handle, const QString& user, long long uid) { db::server::SetSessionUser(handle, user, uid); }

void SetServerClockOffset(sqlite3* handle, double days) { db::server::SetServerClockOffset(handle, days); }

void WriteSessionParameter(sqlite3* handle, const QString& name, const QString& value, double order) {
  using P = db::BoundParam;
  detail::Select(handle,
                 QStringLiteral("INSERT INTO KOLVA.KOLVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES (:NAME, :C_VALUE, :N_VALUE)"),
                 {P{QStringLiteral("NAME"), Variant(name)}, P{QStringLiteral("C_VALUE"), Variant(value)},
                  P{QStringLiteral("N_VALUE"), Variant(order)}});
}

}  // namespace erpdb
