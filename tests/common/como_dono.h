#pragma once
// A test's own DDL on an ERP database (a table of its own, a column, a trigger dropped): on the
// test server it is the ERP database owner's, since a desk's login role may not change the schema.
// It runs on a connection of the owner's own to the same database, the desks are granted what it
// made, and the desk's connection forgets what it knew of the tables. On the embedded database it
// runs on the desk's engine itself.
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

#include "platform/db/engine.h"

#ifdef KOLVA_TEST_ON_POSTGRESQL
#include "erpdb/on_server.h"
#include "platform/db/pg/pg_engine.h"
#include "tests/common/pg_test_db.h"
#endif

namespace kolvatest {

inline void ComoDono(db::Engine& mesa, const std::function<void(db::Engine&)>& fn) {
#ifdef KOLVA_TEST_ON_POSTGRESQL
  QUrl owner(OwnerServerUri());
  owner.setPath(QLatin1Char('/') + db::pg::QueryServer(mesa, QStringLiteral("SELECT current_database()")).rows.at(0).at(0).toString());
  {
    std::unique_ptr<db::Engine> dono = db::pg::OpenServerEngine(owner.toString());
    fn(*dono);
    erpdb::GrantDesks(*dono);
  }
  db::pg::RunServerScript(mesa, QStringLiteral("SELECT 1"));
#else
  fn(mesa);
#endif
}

// Oracle SQL DDL as the owner.
inline void DdlDoDono(db::Engine& mesa, const QString& sql) {
  ComoDono(mesa, [&](db::Engine& dono) { dono.execute(sql, {}); });
}

}  // namespace kolvatest
