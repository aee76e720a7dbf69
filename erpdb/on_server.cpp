// Building the ERP database on a PostgreSQL server, and the session's settings there.
#include "erpdb/on_server.h"

#include "erpdb/host_session.h"

#include <QCryptographicHash>
#include <chrono>
#include <map>
#include <thread>

#include "erpdb/scripts.h"
#include "platform/db/pg/pg_engine.h"
#include "platform/db/script.h"
#include "platform/rtl/exceptions.h"

namespace erpdb {

namespace {

using rtl::Variant;

db::BoundParam bind(const char* name, const Variant& v) { return db::BoundParam{QString::fromLatin1(name), v}; }

enum class Kind { Oracle, Server };

// What a script's text is: a digest of it, recorded beside the script's name once it ran.
QString digestOf(const detail::Script& s) {
  return QString::fromLatin1(QCryptographicHash::hash(QByteArray(s.text), QCryptographicHash::Sha256).toHex());
}

// A server script that only makes or replaces server code (functions, procedures, views, triggers)
// runs again whenever its text differs from the one the database ran; one that changes a table
// says so in its heading ("-- Run once: ..."), and runs once, as the schema and demo scripts do
// (what changes their objects later comes as a script of its own).
bool replaceable(const detail::Script& s, Kind kind) {
  return kind == Kind::Server && !QByteArray(s.text).startsWith("-- Run once:");
}

// The scripts the database has run, read in one statement: each name with the digest of the text
// it ran (empty for a record made before digests were kept). An empty map when the database has no
// record of them yet.
std::map<QString, QString> scriptsRun(db::Engine& e) {
  std::map<QString, QString> run;
  for (const char* sql : {"SELECT NOME, DIGEST FROM KOLVA.ERPDB_SCRIPT", "SELECT NOME, NULL FROM KOLVA.ERPDB_SCRIPT"}) {
    try {
      for (const auto& row : e.execute(QString::fromLatin1(sql), {}).rows) run[row[0].toString()] = row[1].toString();
      return run;
    } catch (const rtl::EDatabaseError&) {
      // a record without digests (an earlier version's), or none at all
      if (e.inTransaction()) e.rollback();
    }
  }
  return run;
}

void ensureScriptTable(db::Engine& e) {
  try {
    e.execute(QStringLiteral("SELECT COUNT(*) FROM KOLVA.ERPDB_SCRIPT"), {});
  } catch (const rtl::EDatabaseError&) {
    if (e.inTransaction()) e.rollback();
    e.execute(QStringLiteral("CREATE TABLE KOLVA.ERPDB_SCRIPT (NOME VARCHAR2(200) NOT NULL, DIGEST VARCHAR2(64))"), {});
    return;
  }
  try {
    e.execute(QStringLiteral("SELECT COUNT(DIGEST) FROM KOLVA.ERPDB_SCRIPT"), {});
  } catch (const rtl::EDatabaseError&) {
    if (e.inTransaction()) e.rollback();
    e.execute(QStringLiteral("ALTER TABLE KOLVA.ERPDB_SCRIPT ADD (DIGEST VARCHAR2(64))"), {});
  }
}

bool isEarlyServerScript(const char* name) { return QString::fromUtf8(name).startsWith(QLatin1String("server/0")); }

// Whether the database still has to run the script: it never ran it, or it ran an earlier text of a
// script that runs again when changed.
bool due(const std::map<QString, QString>& done, const detail::Script& s, Kind kind) {
  const auto it = done.find(QString::fromUtf8(s.name));
  if (it == done.end()) return true;
  return replaceable(s, kind) && it->second != digestOf(s);
}

// The count of a build's scripts, told after each one.
struct Count {
  int done = 0, total = 0;
  const BuildProgress* progress = nullptr;
  void step() {
    ++done;
    if (progress && *progress) (*progress)(done, total);
  }
};

void runScripts(db::Engine& e, std::map<QString, QString>& done, const std::vector<const detail::Script*>& scripts, Kind kind,
                Count& count) {
  for (const auto* s : scripts) {
    if (!due(done, *s, kind)) continue;
    const QString name = QString::fromUtf8(s->name);
    const QString digest = digestOf(*s);
    const bool again = done.count(name) > 0;
    try {
      if (kind == Kind::Server)
        db::pg::RunServerScript(e, QString::fromUtf8(s->text));
      else
        db::server::RunScript(e, QString::fromUtf8(s->text));
    } catch (const rtl::EDatabaseError& x) {
      throw rtl::EDatabaseError(QStringLiteral("%1 (%2)").arg(x.message(), name), x.oraCode());
    }
    e.execute(again ? QStringLiteral("UPDATE KOLVA.ERPDB_SCRIPT SET DIGEST = :DIGEST WHERE NOME = :NOME")
                    : QStringLiteral("INSERT INTO KOLVA.ERPDB_SCRIPT (NOME, DIGEST) VALUES (:NOME, :DIGEST)"),
              {bind("NOME", Variant(name)), bind("DIGEST", Variant(digest))});
    if (e.inTransaction()) e.commit();
    done[name] = digest;
    count.step();
  }
}

std::vector<const detail::Script*> pick(const std::vector<detail::Script>& all, int early) {
  std::vector<const detail::Script*> out;
  for (const auto& s : all)
    if (early < 0 || isEarlyServerScript(s.name) == (early == 1)) out.push_back(&s);
  return out;
}

bool demoLoaded(const std::map<QString, QString>& done) {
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

namespace {

// The role whose members the desks' login roles are: it holds the rights on the ERP database.
constexpr const char* kRole = "kolva_user";

// Who this connection is, and whether it may build the ERP database (it owns it, or may create in it).
struct Login {
  QString user, database, owner;
  bool builds = false;
};

Login login(db::Engine& e) {
  const auto rs = db::pg::QueryServer(
      e, QStringLiteral("SELECT current_user, pg_catalog.current_database(), pg_catalog.pg_get_userbyid(d.datdba), "
                        "CASE WHEN pg_catalog.has_database_privilege(pg_catalog.current_database(), 'CREATE') THEN 1 ELSE 0 END "
                        "FROM pg_catalog.pg_database d WHERE d.datname = pg_catalog.current_database()"));
  Login l;
  if (rs.rows.empty()) return l;
  l.user = rs.rows.front()[0].toString();
  l.database = rs.rows.front()[1].toString();
  l.owner = rs.rows.front()[2].toString();
  l.builds = rs.rows.front()[3].toInt() == 1;
  return l;
}

// A database whose ERP schema this login may not use: its login role is no member of the role.
void requireMember(db::Engine& e) {
  const auto rs = db::pg::QueryServer(
      e, QStringLiteral("SELECT CASE WHEN pg_catalog.has_schema_privilege(oid, 'USAGE') THEN 1 ELSE 0 END, current_user "
                        "FROM pg_catalog.pg_namespace WHERE nspname = 'kolva'"));
  if (rs.rows.empty() || rs.rows.front()[0].toInt() == 1) return;
  const QString user = rs.rows.front()[1].toString();
  throw rtl::EDatabaseError(QStringLiteral("ORA-01924: role 'KOLVA_USER' not granted or does not exist: o usuário \"%1\" desta "
                                           "estação não é membro do papel KOLVA_USER, que dá os direitos sobre o banco de dados "
                                           "do ERP. Peça ao administrador do banco de dados que o inclua (GRANT kolva_user TO %1).")
                                .arg(user),
                            1924);
}

bool pending(const std::map<QString, QString>& done, bool withDemoData, bool nova) {
  for (const auto& s : detail::serverScripts())
    if (due(done, s, Kind::Server)) return true;
  for (const auto& s : detail::schemaScripts())
    if (due(done, s, Kind::Oracle)) return true;
  if (withDemoData && (nova || demoLoaded(done)))
    for (const auto& s : detail::demoScripts())
      if (due(done, s, Kind::Oracle)) return true;
  return false;
}

// A desk's start on a database its owner built, in one statement: the login is a member of the role,
// may not build, no build is running (the build's lock is free: a shared hold for this statement
// alone) and every script is recorded as this program has it. Anything else (a new or older database,
// an owner's login, a build under way, a statement the login may not run) is false, and the start
// goes the long way, which says what is wrong or waits for the build.
bool readyForDesk(db::Engine& e, bool withDemoData) {
  db::ResultSet rs;
  try {
    rs = db::pg::QueryServer(
        e, QStringLiteral("SELECT CASE WHEN pg_catalog.has_schema_privilege(n.oid, 'USAGE') "
                          "AND NOT pg_catalog.has_database_privilege(pg_catalog.current_database(), 'CREATE') "
                          "AND pg_catalog.pg_try_advisory_xact_lock_shared(7243302) "
                          "THEN (SELECT pg_catalog.string_agg(s.nome || chr(9) || coalesce(s.digest, ''), chr(10)) "
                          "FROM kolva.erpdb_script s) END "
                          "FROM pg_catalog.pg_namespace n WHERE n.nspname = 'kolva' AND pg_catalog.to_regclass('kolva.config_kolva') IS NOT NULL"));
  } catch (const rtl::EDatabaseError&) {
    if (e.inTransaction()) e.rollback();
    return false;
  }
  if (rs.rows.empty() || rs.rows.front().empty() || rs.rows.front().front().isNull()) return false;
  std::map<QString, QString> done;
  for (const QString& linha : rs.rows.front().front().toString().split(QLatin1Char('\n'))) {
    const qsizetype tab = linha.indexOf(QLatin1Char('\t'));
    if (tab > 0) done[linha.left(tab)] = linha.mid(tab + 1);
  }
  return !pending(done, withDemoData, false);
}

}  // namespace

// What the desks may do, through the role they are members of: the module's reads and writes of
// the ERP's tables and views, its sequences and server code, and no more (the schema, its
// triggers and the tables' contents as a whole stay the owner's: no DROP, ALTER, TRUNCATE or
// trigger switched off). The record of the build scripts is only read.

void GrantDesks(db::Engine& e) {
  db::pg::RunServerScript(e, QStringLiteral(R"SQL(
DO $g$
DECLARE
  s record;
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = '%1') THEN
    RAISE EXCEPTION 'ORA-01919: role ''KOLVA_USER'' does not exist: o administrador do banco de dados deve criar o papel kolva_user (CREATE ROLE kolva_user NOLOGIN), de que as estações são membros, antes que o banco de dados do ERP seja criado.';
  END IF;
  FOR s IN SELECT n.nspname FROM pg_catalog.pg_namespace n
            WHERE (n.nspowner = (SELECT oid FROM pg_catalog.pg_roles WHERE rolname = current_user) OR n.nspname = 'public')
              AND n.nspname NOT LIKE 'pg\_%' AND n.nspname <> 'information_schema' LOOP
    IF s.nspname <> 'public' THEN
      EXECUTE format('REVOKE ALL ON SCHEMA %I FROM PUBLIC', s.nspname);
      EXECUTE format('GRANT USAGE ON SCHEMA %I TO %1', s.nspname);
      EXECUTE format('REVOKE ALL ON ALL TABLES IN SCHEMA %I FROM PUBLIC', s.nspname);
      EXECUTE format('REVOKE ALL ON ALL SEQUENCES IN SCHEMA %I FROM PUBLIC', s.nspname);
      EXECUTE format('REVOKE ALL ON ALL ROUTINES IN SCHEMA %I FROM PUBLIC', s.nspname);
    END IF;
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO %1', s.nspname);
    EXECUTE format('GRANT USAGE ON ALL SEQUENCES IN SCHEMA %I TO %1', s.nspname);
    EXECUTE format('GRANT EXECUTE ON ALL ROUTINES IN SCHEMA %I TO %1', s.nspname);
  END LOOP;
  REVOKE INSERT, UPDATE, DELETE ON kolva.erpdb_script FROM %1;
END $g$;
)SQL")
                                 .arg(QLatin1String(kRole)));
}

void BuildOnServer(db::Engine& server, bool withDemoData, const BuildProgress& progress) {
  if (readyForDesk(server, withDemoData)) return;
  requireMember(server);
  const BuildTurn turn(server);
  const bool nova = !HasSchema(server);
  const Login who = login(server);
  std::map<QString, QString> done = scriptsRun(server);
  if (!who.builds) {
    // a desk's login: it uses the ERP database as the owner built it
    if (nova || pending(done, withDemoData, nova))
      throw rtl::EDatabaseError(
          QStringLiteral("ORA-01031: insufficient privileges: o banco de dados \"%1\" ainda não tem o ERP (ou precisa ser "
                         "atualizado para esta versão do programa), e o usuário \"%2\" desta estação não tem o direito de "
                         "criá-lo. Inicie o programa uma vez com o papel dono do banco de dados, \"%3\"; depois as estações "
                         "entram com os seus usuários.")
              .arg(who.database, who.user, who.owner),
          1031);
    return;
  }
  ensureScriptTable(server);
  const bool demo = withDemoData && (nova || demoLoaded(done));
  const std::vector<std::pair<std::vector<const detail::Script*>, Kind>> steps = {
      {pick(detail::serverScripts(), 1), Kind::Server},
      {pick(detail::schemaScripts(), -1), Kind::Oracle},
      {pick(detail::serverScripts(), 0), Kind::Server},
      {demo ? pick(detail::demoScripts(), -1) : std::vector<const detail::Script*>{}, Kind::Oracle},
  };
  Count count;
  count.progress = &progress;
  for (const auto& [scripts, kind] : steps)
    for (const auto* s : scripts) count.total += due(done, *s, kind) ? 1 : 0;
  for (const auto& [scripts, kind] : steps) runScripts(server, done, scripts, kind, count);
  GrantDesks(server);
}

std::unique_ptr<db::Engine> OpenServer(const QString& uri, bool withDemoData, const BuildProgress& progress) {
  auto engine = db::pg::OpenServerEngine(uri);
  BuildOnServer(*engine, withDemoData, progress);
  return engine;
}

void WriteSessionParameter(db::Engine& server, const QString& name, const QString& value, double order) {
  server.execute(QStringLiteral("INSERT INTO KOLVA.KOLVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES (:NAME, :C_VALUE, :N_VALUE)"),
                 {db::BoundParam{QStringLiteral("NAME"), Variant(name)}, db::BoundParam{QStringLiteral("C_VALUE"), Variant(value)},
                  db::BoundParam{QStringLiteral("N_VALUE"), Variant(order)}});
}

void WriteHostSessionRows(db::Engine& server, const QString& company, const QString& language) {
  // both rows in one statement: both or neither
  server.execute(QStringLiteral("INSERT INTO KOLVA.KOLVA_SESSION (NAME, C_VALUE, N_VALUE) "
                                "SELECT '*BDE*DEFAULT COMPANY', :COMPANY, 1 FROM DUAL UNION ALL SELECT '*BDE*LANGUAGE', :LANGUAGE, 2 FROM DUAL"),
                 {db::BoundParam{QStringLiteral("COMPANY"), Variant(company)}, db::BoundParam{QStringLiteral("LANGUAGE"), Variant(language)}});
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
