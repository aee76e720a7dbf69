// A refusal planted below the module, so that a test can make a write fail half-way: a trigger that
// raises "ORA-20001: <mensagem>" (or the Oracle error `codigo` given) before the event (INSERT, UPDATE or DELETE) on the rows of a table
// that meet a condition over NEW./OLD. columns. On the embedded database a TEMP trigger of SQLite's
// own, in the programs built with KOLVA_TEST_ON_POSTGRESQL a PL/pgSQL trigger on the test's copy of
// the ERP database.
//
//   ASSERT_TRUE(PlantaRecusa(*database, "recusa_2960", "KOLVA_FIN.TITULO_PAGAR", "DELETE",
//                            "OLD.SEQUENCIAL_TITULO_PAGAR = 2960", "título bloqueado"));
//   ...
//   ASSERT_TRUE(RetiraRecusa(*database, "recusa_2960", "KOLVA_FIN.TITULO_PAGAR"));
#pragma once

#include <gtest/gtest.h>

#include <QString>

#include "platform/db/database.h"
#include "platform/rtl/exceptions.h"

#ifdef KOLVA_TEST_ON_POSTGRESQL
#include "platform/db/pg/pg_engine.h"
#include "tests/common/como_dono.h"
#else
#include "tests/common/sqlite_nativo.h"
#endif

namespace erptest {

// On the server the script is the ERP database owner's (a desk may not change the schema or its
// triggers: como_dono.h).
inline ::testing::AssertionResult ScriptNativo(db::TDatabase& database, const QString& sql) {
#ifdef KOLVA_TEST_ON_POSTGRESQL
  try {
    kolvatest::ComoDono(database.engine(), [&](db::Engine& dono) { db::pg::RunServerScript(dono, sql); });
    return ::testing::AssertionSuccess();
  } catch (const rtl::EDatabaseError& e) {
    return ::testing::AssertionFailure() << e.message().toStdString() << " em: " << sql.toStdString();
  }
#else
  return ExecutaNativo(database.Handle(), sql.toUtf8().constData());
#endif
}

inline ::testing::AssertionResult PlantaRecusa(db::TDatabase& database, const QString& nome, const QString& tabela,
                                               const QString& evento, const QString& condicao, const QString& mensagem,
                                               int codigo = 20001) {
  QString texto = QStringLiteral("ORA-%1: ").arg(codigo, 5, 10, QLatin1Char('0')) + mensagem;
  texto.replace(QLatin1Char('\''), QStringLiteral("''"));
#ifdef KOLVA_TEST_ON_POSTGRESQL
  const QString linha = evento == QLatin1String("DELETE") ? QStringLiteral("OLD") : QStringLiteral("NEW");
  return ScriptNativo(database, QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN "
                                               "IF %4 THEN RAISE EXCEPTION '%5'; END IF; RETURN %6; END $f$; "
                                               "CREATE TRIGGER %1 BEFORE %3 ON %2 FOR EACH ROW EXECUTE FUNCTION %1();")
                                    .arg(nome, tabela, evento, condicao, texto, linha));
#else
  return ScriptNativo(database, QStringLiteral("CREATE TEMP TRIGGER %1 BEFORE %3 ON \"%2\" WHEN %4 "
                                               "BEGIN SELECT RAISE(ABORT, '%5'); END")
                                    .arg(nome, tabela, evento, condicao, texto));
#endif
}

inline ::testing::AssertionResult RetiraRecusa(db::TDatabase& database, const QString& nome, const QString& tabela) {
#ifdef KOLVA_TEST_ON_POSTGRESQL
  return ScriptNativo(database, QStringLiteral("DROP TRIGGER %1 ON %2; DROP FUNCTION %1();").arg(nome, tabela));
#else
  (void)tabela;
  return ScriptNativo(database, QStringLiteral("DROP TRIGGER %1").arg(nome));
#endif
}

}  // namespace erptest
