// Building the ERP database on a PostgreSQL server, and the session's settings there.
#include "erpdb/on_server.h"

#include "erpdb/host_session.h"

#include <chrono>
#include <thread>

#include "erpdb/scripts.h"
#include "platform/db/pg/pg_engine.h"
#include "platform/db/script.h"
#include "platform/rtl/exceptions.h"

namespace erpdb {

namespace {

using rtl::Variant;

db::BoundParam bind(const char* name, const Variant& v) { return db::BoundParam{QString::fromLatin1(name), v}; }

// The names of the scripts the database has run, read in one statement (the table made when the
// database has none).
std::set<QString> scriptsRun(db::Engine& e) {
  std::set<QString> names;
  try {
    for (const auto& row : e.execute(QStringLiteral("SELECT NOME FROM KOLVA.ERPDB_SCRIPT"), {}).rows) names.insert(row[0].toString());
  } catch (const rtl::EDatabaseError&) {
    e.execute(QStringLiteral("CREATE TABLE KOLVA.ERPDB_SCRIPT (NOME VARCHAR2(200) NOT NULL)"), {});
  }
  return names;
}

bool isEarlyServerScript(const char* name) { return QString::fromUtf8(name).startsWith(QLatin1String("server/0")); }

enum class Kind { Oracle, Server };

void runScripts(db::Engine& e, std::set<QString>& done, const std::vector<const detail::Script*>& scripts, Kind kind) {
  for (const auto* s : scripts) {
    const QString name = QString::fromUtf8(s->name);
    if (done.count(name)) continue;
    try {
      if (kind == Kind::Server)
        db::pg::RunServerScript(e, QString::fromUtf8(s->text));
      else
        db::server::RunScript(e, QString::fromUtf8(s->text));
    } catch (const rtl::EDatabaseError& x) {
      throw rtl::EDatabaseError(QStringLiteral("%1 (%2)").arg(x.message(), name), x.oraCode());
    }
    e.execute(QStringLiteral("INSERT INTO KOLVA.ERPDB_SCRIPT (NOME) VALUES (:NOME)"), {bind("NOME", Variant(name))});
    if (e.inTransaction()) e.commit();
    done.insert(name);
  }
}

std::vector<const detail::Script*> pick(const std::vector<detail::Script>& all, int early) {
  std::vector<const detail::Script*> out;
  for (const auto& s : all)
    if (early < 0 || isEarlyServerScript(s.name) == (early == 1)) out.push_back(&s);
  return out;
}

bool demoLoaded(const std::set<QString>& done) {
  for (const auto& s : detail::demoScripts())
    if (done.count(QString::fromUtf8(s.name))) return true;
  return false;
}

void setting(db::Engine& e, const char* name, const QString& value) {
  e.execute(QStringLiteral("SELECT set_config(:NOME, :VALOR, FALSE) FROM DUAL"),
            {bind("NOME", Variant(QString::fromLatin1(name))), bind("VALOR", Variant(value.isEmpty() ? QStringLiteral(" ") : value))});
}

QString flag(const Variant& v) { return v.isNull() ? QStringLiteral("NULL") : QString::number(v.toInt()); }

}  // namespace

bool HasSchema(db::Engine& server) {
  try {
    server.execute(QStringLiteral("SELECT COUNT(*) FROM KOLVA.CONFIG_KOLVA"), {});
    return true;
  } catch (const rtl::EDatabaseError&) {
    return false;
  }
}

// The build's turn on the server: a second program opening the same database while the first builds
// it waits for the first, then finds the scripts it ran recorded (an advisory lock of the server,
// held by the connection until it lets go or closes)
class BuildTurn {
 public:
  // (asked again and again rather than waited for: a wait for a lock ends at the session's lock
  // timeout, and a build takes longer)
  explicit BuildTurn(db::Engine& e) : e_(e) {
    for (;;) {
      const auto rs = e_.execute(QStringLiteral("SELECT CASE WHEN pg_try_advisory_lock(7243302) THEN 1 ELSE 0 END FROM DUAL"), {});
      if (!rs.rows.empty() && rs.rows.front().front().toInt() == 1) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  ~BuildTurn() {
    try {
      e_.execute(QStringLiteral("SELECT pg_advisory_unlock(7243302) FROM DUAL"), {});
    } catch (const rtl::EDatabaseError&) {
      // the connection lets go of it as it closes
    }
  }
  BuildTurn(const BuildTurn&) = delete;
  BuildTurn& operator=(const BuildTurn&) = delete;

 private:
  db::Engine& e_;
};

void BuildOnServer(db::Engine& server, bool withDemoData) {
  const BuildTurn turn(server);
  const bool nova = !HasSchema(server);
  std::set<QString> done = scriptsRun(server);
  runScripts(server, done, pick(detail::serverScripts(), 1), Kind::Server);
  runScripts(server, done, pick(detail::schemaScripts(), -1), Kind::Oracle);
  runScripts(server, done, pick(detail::serverScripts(), 0), Kind::Server);
  if (withDemoData && (nova || demoLoaded(done))) runScripts(server, done, pick(detail::demoScripts(), -1), Kind::Oracle);
}

std::unique_ptr<db::Engine> OpenServer(const QString& uri, bool withDemoData) {
  auto engine = db::pg::OpenServerEngine(uri);
  BuildOnServer(*engine, withDemoData);
  return engine;
}

void WriteSessionParameter(db::Engine& server, const QString& name, const QString& value, double order) {
  server.execute(QStringLiteral("INSERT INTO KOLVA.KOLVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES (:NAME, :C_VALUE, :N_VALUE)"),
                 {db::BoundParam{QStringLiteral("NAME"), Variant(name)}, db::BoundParam{QStringLiteral("C_VALUE"), Variant(value)},
                  db::BoundParam{QStringLiteral("N_VALUE"), Variant(order)}});
}

void WriteHostSessionRows(db::Engine& server, const QString& company, const QString& language) {
  WriteSessionParameter(server, QStringLiteral("*BDE*DEFAULT COMPANY"), company, 1);
  WriteSessionParameter(server, QStringLiteral("*BDE*LANGUAGE"), language, 2);
}

void SetUser(db::Engine& server, const QString& user, long long uid) {
  setting(server, "kolva.username", user.trimmed().toUpper());
  setting(server, "kolva.uid", QString::number(uid));
}

void SetCompany(db::Engine& server, const Variant& company) {
  setting(server, "kolva.empresa", company.isNull() ? QStringLiteral("NULL") : QString::number(company.toInt()));
}

void SetRights(db::Engine& server, const Variant& noInsert, const Variant& noUpdate, const Variant& noDelete) {
  setting(server, "kolva.no_insert", flag(noInsert));
  setting(server, "kolva.no_update", flag(noUpdate));
  setting(server, "kolva.no_delete", flag(noDelete));
}

void SetVisibleCompanies(db::Engine& server, const std::optional<std::set<long long>>& companies) {
  QString list;
  if (companies) {
    list = QStringLiteral(",");
    for (long long c : *companies) list += QString::number(c) + QLatin1Char(',');
  }
  setting(server, "kolva.empresas_visiveis", list);
}

void SetDeniedInstructions(db::Engine& server, const std::set<long long>& kinds) {
  QString list;
  if (!kinds.empty()) {
    list = QStringLiteral(",");
    for (long long k : kinds) list += QString::number(k) + QLatin1Char(',');
  }
  setting(server, "kolva.instrucoes_negadas", list);
}

}  // namespace erpdb
