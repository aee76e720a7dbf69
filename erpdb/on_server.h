#pragma once
// The ERP database on a PostgreSQL server: the same schema and demo scripts as the embedded one,
// with the server's own scripts between them (the packages as PL/pgSQL functions in a schema each,
// the triggers), and the session's values as settings of the connection.
#include <QString>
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
// on where it stopped). withDemoData: the demo data too, on a new database or one that has it.
// Errors: rtl::EDatabaseError naming the script.
void BuildOnServer(db::Engine& server, bool withDemoData = true);

// Connects to the server named by a "postgresql://USER@HOST:PORT/DATABASE" URI and builds the ERP
// database there when it is empty (or was built by an older program).
std::unique_ptr<db::Engine> OpenServer(const QString& uri, bool withDemoData = true);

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
