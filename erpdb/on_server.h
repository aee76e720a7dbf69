#pragma once
// The ERP database on a PostgreSQL server: the same schema and demo scripts as the embedded one,
// with the server's own scripts between them (the packages as PL/pgSQL functions in a schema each,
// the triggers), and the session's values as settings of the connection.
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "platform/db/engine.h"
#include "platform/rtl/variant.h"

namespace erpdb {

// Whether the server's database has the ERP's schema.
bool HasSchema(db::Engine& server);

// Builds what the server's database lacks: a new one gets everything, one built by an older
// program the scripts added since (each script is recorded once it ran, so a build cut short goes
// on where it stopped), and grants the desks their rights (GrantDesks). withDemoData: the demo
// data too, on a new database or one that has it. Only a login that may create in the database
// (its owner role) builds: a desk's login on a database that lacks anything is refused with
// ORA-01031 naming the owner role, and a login that is no member of kolva_user with ORA-01924.
// Errors: rtl::EDatabaseError naming the script. progress, when given, is told after each script
// that done of the total scripts this build runs are done (never called when there is nothing to run).
using BuildProgress = std::function<void(int done, int total)>;
void BuildOnServer(db::Engine& server, bool withDemoData = true, const BuildProgress& progress = {});

// What the desks may do, granted to the role their login roles are members of (kolva_user): the
// module's reads and writes of every table and view of the ERP database, its sequences and its
// server code; nothing of the schema (no DROP, ALTER, TRUNCATE, no trigger switched off). Run by
// the owner role at the end of every build, and after the owner adds anything. ORA-01919 when the
// role does not exist.
void GrantDesks(db::Engine& owner);

// Connects to the server named by a "postgresql://USER@HOST:PORT/DATABASE" URI and builds the ERP
// database there when it is empty (or was built by an older program).
std::unique_ptr<db::Engine> OpenServer(const QString& uri, bool withDemoData = true, const BuildProgress& progress = {});

// A row of the session table (KOLVA.KOLVA_SESSION), as the host writes it before the hand-over.
void WriteSessionParameter(db::Engine& server, const QString& name, const QString& value, double order);

// The session of the connection, as erpdb.h's shortcuts set it on the embedded database.
void SetUser(db::Engine& server, const QString& user, long long uid);   // USER and UID
void SetCompany(db::Engine& server, const rtl::Variant& company);
void SetRights(db::Engine& server, const rtl::Variant& noInsert, const rtl::Variant& noUpdate, const rtl::Variant& noDelete);
void SetVisibleCompanies(db::Engine& server, const std::optional<std::set<long long>>& companies);
// The collection instruction kinds the session may not give (Session::deniedInstructions).
void SetDeniedInstructions(db::Engine& server, const std::set<long long>& kinds);

}  // namespace erpdb
