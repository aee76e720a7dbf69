// Building the ERP database on a handle, and the server session of each handle.
#include "erpdb/erpdb.h"

#include <sqlite3.h>

#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "erpdb/scripts.h"
#include "erpdb/server_internal.h"
#include "platform/db/engine.h"
#include "platform/db/server.h"
#include "platform/rtl/exceptions.h"

// The packages of the other areas, registered with ours (each area adds its own here).
#if __has_include("erpdb/sql_bases.h")
#include "erpdb/sql_bases.h"
#define ERPDB_HAS_BASES 1
#endif
#include "erpdb/contratos.h"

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

namespace {

// Every connection to an ERP database gets the ERP's server: the connect step below runs on each
// handle opened in the process once Open ran (on the thread that ran it, the one the server's
// sessions belong to). A handle that Open itself opens registers the server by itself.
std::thread::id serverThread;
bool openingOwn = false;

int serveConnection(sqlite3* handle, char**, const void*) {
  if (openingOwn || std::this_thread::get_id() != serverThread) return SQLITE_OK;
  // only a database that Open built (another SQLite file gets nothing)
  sqlite3_busy_timeout(handle, 5000);
  sqlite3_stmt* probe = nullptr;
  bool erp = false;
  if (sqlite3_prepare_v2(handle, "SELECT 1 FROM sqlite_schema WHERE name = 'KOLVA.ERPDB_SCRIPT'", -1, &probe, nullptr) ==
      SQLITE_OK)
    erp = sqlite3_step(probe) == SQLITE_ROW;
  sqlite3_finalize(probe);
  if (!erp) return SQLITE_OK;
  try {
    RegisterServer(handle);
  } catch (...) {
    // a connection without the server still opens; its calls of the packages say PLS-00201
  }
  return SQLITE_OK;
}

void forgetOnClose(sqlite3* handle, void*) { ForgetSession(handle); }

}  // namespace

void ServeEveryConnection() {
  static std::once_flag once;
  std::call_once(once, [] {
    serverThread = std::this_thread::get_id();
    db::server::AddConnectStep(serveConnection);
  });
}

sqlite3* Open(const QString& path, bool withDemoData) {
  ServeEveryConnection();
  sqlite3* handle = nullptr;
  const QByteArray file = path.toUtf8();
  openingOwn = true;
  const int opened = sqlite3_open_v2(file.constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  openingOwn = false;
  if (opened != SQLITE_OK) {
    const QString why = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QStringLiteral("out of memory");
    if (handle) sqlite3_close(handle);
    throw rtl::EDatabaseError(QStringLiteral("Não foi possível abrir o banco de dados %1: %2").arg(path, why));
  }
  try {
    RegisterServer(handle);
    const bool nova = !HasSchema(handle);
    // a new file is built without waiting for the disk after every statement (nothing in it yet
    // to lose); the commits after it wait for the disk again
    if (nova) sqlite3_exec(handle, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    CreateSchema(handle);   // on an existing database only the scripts added since
    if (withDemoData && (nova || demoLoaded(handle))) LoadDemoData(handle);
    if (nova) sqlite3_exec(handle, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
  } catch (...) {
    Close(handle);
    throw;
  }
  return handle;
}

void Close(sqlite3* handle) {
  if (!handle) return;
  ForgetSession(handle);   // drops the packages' engine before the handle goes
  db::server::CloseHandle(handle);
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
  // a fresh engine: an entry left by a handle closed without Close may sit at the same address
  e.engine.reset();
  e.engine = db::AttachEngine(handle);
  db::server::OnClose(handle, forgetOnClose, nullptr);
  detail::RegisterPackages(handle);
#ifdef ERPDB_HAS_BASES
  RegisterBases(handle);
#endif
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
