// Building the ERP database on a handle, and the server session of each handle.
#include "erpdb/erpdb.h"
#include "erpdb/host_session.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>

#include <QCryptographicHash>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <map>
#include <memory>
#include <optional>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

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
  // the packages' reads prepared on the handle, by their text (detail::LePreparada)
  struct Preparada {
    const char* sql;
    sqlite3_stmt* stmt;   // null: it could not be prepared
  };
  std::vector<Preparada> preparadas;
  Entry() = default;
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;
  ~Entry() {
    for (const Preparada& p : preparadas) sqlite3_finalize(p.stmt);
  }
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

void recordScript(sqlite3* handle, const char* name) {
  detail::Select(handle, QStringLiteral("INSERT INTO KOLVA.ERPDB_SCRIPT (NOME) VALUES (:NOME)"),
                 {db::BoundParam{QStringLiteral("NOME"), Variant(QString::fromUtf8(name))}});
}

// A native script runs as it stands, in one transaction of its own that also records it.
void runNative(sqlite3* handle, const char* name, const char* text) {
  char* error = nullptr;
  QString why;
  if (sqlite3_exec(handle, "SAVEPOINT ERPDB_NATIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    why = QString::fromUtf8(sqlite3_errmsg(handle));
  } else if (sqlite3_exec(handle, text, nullptr, nullptr, &error) != SQLITE_OK) {
    why = QString::fromUtf8(error ? error : sqlite3_errmsg(handle));
    sqlite3_free(error);
  } else {
    try {
      // the tables its triggers write into keep the adapter's store step
      db::server::GuardWritesBelow(handle);
      recordScript(handle, name);
      if (sqlite3_exec(handle, "RELEASE ERPDB_NATIVE", nullptr, nullptr, nullptr) == SQLITE_OK) return;
      why = QString::fromUtf8(sqlite3_errmsg(handle));
    } catch (const rtl::EDatabaseError& e) {
      why = e.message();
    }
  }
  if (!sqlite3_get_autocommit(handle)) sqlite3_exec(handle, "ROLLBACK TO ERPDB_NATIVE; RELEASE ERPDB_NATIVE", nullptr, nullptr, nullptr);
  if (!sqlite3_get_autocommit(handle)) sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
  throw rtl::EDatabaseError(why);
}

// Each script runs once, as one transaction that records it: a build or an upgrade cut short (a full
// disk) leaves every script either wholly done and recorded or not begun, and the next opening goes
// on from the first script not recorded.
void runScripts(sqlite3* handle, const std::vector<detail::Script>& scripts, bool native = false) {
  ensureScriptTable(handle);
  for (const auto& s : scripts) {
    if (scriptRun(handle, s.name)) continue;
    try {
      if (detail::BeforeScript()) detail::BeforeScript()(handle, s.name);
      if (native)
        runNative(handle, s.name, s.text);
      else
        db::server::RunScriptAtomically(handle, QString::fromUtf8(s.text), [&] { recordScript(handle, s.name); });
    } catch (const rtl::EDatabaseError& e) {
      throw rtl::EDatabaseError(QStringLiteral("%1 (%2)").arg(e.message(), QString::fromUtf8(s.name)), e.oraCode());
    }
  }
}

}  // namespace

namespace detail {

std::function<void(sqlite3*, const char*)>& BeforeScript() {
  static std::function<void(sqlite3*, const char*)> f;
  return f;
}

db::ResultSet Select(sqlite3* handle, const QString& sql, const std::vector<db::BoundParam>& params) {
  Entry& e = entryOf(handle);
  if (!e.engine) e.engine = db::AttachEngine(handle);
  return e.engine->execute(sql, params);
}

bool LePreparada(sqlite3* handle, const char* sql, std::initializer_list<rtl::Variant> params, unsigned textos,
                 std::vector<std::vector<rtl::Variant>>& out) {
  out.clear();
  Entry& e = entryOf(handle);
  sqlite3_stmt* s = nullptr;
  bool achada = false;
  for (const Entry::Preparada& p : e.preparadas)
    if (p.sql == sql) {
      s = p.stmt;
      achada = true;
      break;
    }
  if (!achada) {
    if (sqlite3_prepare_v3(handle, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
      sqlite3_finalize(s);
      s = nullptr;
    }
    e.preparadas.push_back({sql, s});
  }
  if (!s) return false;
  // the statement is left reset and without binds however the read ends
  struct Reinicia {
    sqlite3_stmt* s;
    ~Reinicia() {
      sqlite3_reset(s);
      sqlite3_clear_bindings(s);
    }
  } fim{s};
  int i = 0;
  for (const rtl::Variant& v : params) {
    ++i;
    int rc;
    switch (v.type()) {
      case rtl::Variant::Type::Null: rc = sqlite3_bind_null(s, i); break;
      case rtl::Variant::Type::Integer: rc = sqlite3_bind_int64(s, i, v.toInt()); break;
      case rtl::Variant::Type::Float:
      case rtl::Variant::Type::DateTime: {
        // a whole number is stored as an integer, and compared so
        const double d = v.toFloat();
        rc = std::floor(d) == d && std::fabs(d) < 9e15 ? sqlite3_bind_int64(s, i, static_cast<sqlite3_int64>(d)) : sqlite3_bind_double(s, i, d);
        break;
      }
      default: return false;
    }
    if (rc != SQLITE_OK) return false;
  }
  const int n = sqlite3_column_count(s);
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    std::vector<rtl::Variant> row(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c) {
      switch (sqlite3_column_type(s, c)) {
        case SQLITE_NULL: break;
        case SQLITE_INTEGER: row[c] = rtl::Variant(static_cast<int64_t>(sqlite3_column_int64(s, c))); break;
        case SQLITE_FLOAT: row[c] = rtl::Variant(sqlite3_column_double(s, c)); break;
        case SQLITE_TEXT:
          if (c < 32 && (textos & (1u << c))) {
            row[c] = rtl::Variant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c)));
            break;
          }
          [[fallthrough]];
        default: out.clear(); return false;
      }
    }
    out.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) {
    out.clear();
    return false;
  }
  return true;
}

Marca Marca::De(sqlite3* handle) {
  Marca m;
  m.handle = handle;
  m.alteracoes = sqlite3_total_changes64(handle);
  // the pager's data version moves with every commit, this connection's or another's
  if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_DATA_VERSION, &m.versao) != SQLITE_OK) m.alteracoes = -2;
  return m;
}

}  // namespace detail

Session& SessionOf(sqlite3* handle) { return entryOf(handle).session; }

void ForgetSession(sqlite3* handle) { entries().erase(handle); }

namespace {
// Whether the demo data was loaded into this database (then newer demo scripts are added too).
// A database built with demo data says so from the start of its build, so that a build cut short
// before the demo scripts goes on with them.
const char* const kComDemo = "(dados de demonstracao)";

bool demoLoaded(sqlite3* handle) {
  if (scriptRun(handle, kComDemo)) return true;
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

namespace {

// A private in-memory database is built from the scripts once per program build: the built database
// is kept as an image (in this process, and beside the executable for its next processes: one file a
// kind of database, headed by the name of what built it), and later openings start from a copy of it.
// The name covers the scripts and the executable, so a rebuild of either builds the image anew (and
// the day, for the demo data).
QString executablePath() { return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(); }

QByteArray imageKey(bool withDemoData) {
  QCryptographicHash h(QCryptographicHash::Sha256);
  for (const auto* scripts : {&detail::schemaScripts(), &detail::nativeScripts(), &detail::demoScripts()})
    for (const auto& s : *scripts) {
      h.addData(QByteArray(s.name));
      h.addData(QByteArray(s.text));
    }
  const QFileInfo target(executablePath());
  h.addData(target.absoluteFilePath().toUtf8());
  h.addData(QByteArray::number(target.lastModified().toMSecsSinceEpoch()));
  h.addData(QByteArray::number(target.size()));
  h.addData(withDemoData ? "demo" : "schema");
  // the demo data's dates are counted from the day it was built on
  if (withDemoData) h.addData(QDate::currentDate().toString(Qt::ISODate).toUtf8());
  h.addData(sqlite3_libversion());
  return h.result().toHex().left(32);
}

QString imageFile(bool withDemoData) {
  const QString exe = executablePath();
  if (exe.isEmpty()) return {};
  return exe + (withDemoData ? QStringLiteral(".erpdb-demo.img") : QStringLiteral(".erpdb-schema.img"));
}

std::map<QByteArray, QByteArray>& images() {
  static std::map<QByteArray, QByteArray> map;
  return map;
}

QByteArray loadImage(const QByteArray& key, bool withDemoData) {
  auto it = images().find(key);
  if (it != images().end()) return it->second;
  const QString name = imageFile(withDemoData);
  if (name.isEmpty()) return {};
  QFile f(name);
  if (!f.open(QIODevice::ReadOnly) || f.read(key.size()) != key) return {};
  const QByteArray data = f.readAll();
  if (!data.isEmpty()) images()[key] = data;
  return data;
}

// Where the executable's folder cannot be written, the image is kept in this process only.
void saveImage(const QByteArray& key, bool withDemoData, sqlite3* handle) {
  sqlite3_int64 size = 0;
  unsigned char* bytes = sqlite3_serialize(handle, "main", &size, 0);
  if (!bytes) return;
  const QByteArray data(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
  sqlite3_free(bytes);
  images()[key] = data;
  const QString name = imageFile(withDemoData);
  if (name.isEmpty()) return;
  // Unbuffered, so that a write cut short shows in the count and leaves the older image in place.
  QSaveFile out(name);
  if (out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && out.write(key) == key.size() && out.write(data) == data.size()) out.commit();
}

sqlite3* openImage(const QByteArray& data) {
  sqlite3* handle = nullptr;
  // a handle belongs to one thread at a time: SQLite's own lock around every call is left out
  if (sqlite3_open_v2(":memory:", &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    sqlite3_close(handle);
    return nullptr;
  }
  auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(static_cast<sqlite3_uint64>(data.size())));
  if (!copy) {
    sqlite3_close(handle);
    return nullptr;
  }
  memcpy(copy, data.constData(), static_cast<size_t>(data.size()));
  if (sqlite3_deserialize(handle, "main", copy, data.size(), data.size(),
                          SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) != SQLITE_OK) {
    sqlite3_close(handle);
    return nullptr;
  }
  return handle;
}

// Building a database file, or adding the scripts it lacks, is exclusive: the opener holds a lock on
// the first byte of the side file "<database>-kolva-lock" (the adapter's writers take their turn on
// another byte of it) while it checks and builds, so a second program opening the same new file
// waits for the first to finish and then finds the database built.
class BuildLock {
 public:
  explicit BuildLock(const QString& path) {
    const QByteArray name = (QFileInfo(path).absoluteFilePath() + QStringLiteral("-kolva-lock")).toLocal8Bit();
    fd_ = open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) return;   // a folder that cannot be written: nobody else can build there either
    struct flock l {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    l.l_start = 0;
    l.l_len = 1;
    while (fcntl(fd_, F_OFD_SETLKW, &l) != 0 && errno == EINTR) {
    }
  }
  ~BuildLock() {
    if (fd_ >= 0) close(fd_);   // closing lets the lock go
  }
  BuildLock(const BuildLock&) = delete;
  BuildLock& operator=(const BuildLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

sqlite3* Open(const QString& path, bool withDemoData) {
  ServeEveryConnection();
  const bool privateMemory = path == QStringLiteral(":memory:");
  QByteArray key;
  if (privateMemory) {
    key = imageKey(withDemoData);
    const QByteArray image = loadImage(key, withDemoData);
    if (sqlite3* handle = image.isEmpty() ? nullptr : openImage(image)) {
      try {
        RegisterServer(handle);
      } catch (...) {
        Close(handle);
        throw;
      }
      return handle;
    }
  }
  std::optional<BuildLock> building;
  if (!privateMemory) building.emplace(path);
  sqlite3* handle = nullptr;
  const QByteArray file = path.toUtf8();
  openingOwn = true;
  const int opened =
      sqlite3_open_v2(file.constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  openingOwn = false;
  if (opened != SQLITE_OK) {
    const QString why = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QStringLiteral("out of memory");
    if (handle) sqlite3_close(handle);
    throw rtl::EDatabaseError(QStringLiteral("Não foi possível abrir o banco de dados %1: %2").arg(path, why));
  }
  // SQLite opens a file it may not write read-only without a word; the first write would fail.
  if (sqlite3_db_readonly(handle, "main") == 1) {
    sqlite3_close(handle);
    throw rtl::EDatabaseError(
        QStringLiteral("ORA-16000: O banco de dados %1 está somente para leitura. Verifique as permissões do arquivo e da "
                       "pasta em que ele está, ou informe outro arquivo.")
            .arg(path),
        16000);
  }
  try {
    RegisterServer(handle);
    const bool nova = !HasSchema(handle);
    // A new database is built without waiting for the disk after every statement: only a machine
    // failure during the build could damage it, and a new database has nothing to lose yet.
    if (nova) sqlite3_exec(handle, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    if (nova && withDemoData) {
      ensureScriptTable(handle);
      if (!scriptRun(handle, kComDemo)) recordScript(handle, kComDemo);
    }
    CreateSchema(handle);   // on an existing database only the scripts added since
    if (withDemoData && (nova || demoLoaded(handle))) LoadDemoData(handle);
    if (nova) sqlite3_exec(handle, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    if (privateMemory) saveImage(key, withDemoData, handle);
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

void WriteHostSessionRows(sqlite3* handle, const QString& company, const QString& language) {
  WriteSessionParameter(handle, QStringLiteral("*BDE*DEFAULT COMPANY"), company, 1);
  WriteSessionParameter(handle, QStringLiteral("*BDE*LANGUAGE"), language, 2);
}

}  // namespace erpdb
