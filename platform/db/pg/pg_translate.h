#pragma once
// Oracle SQL to PostgreSQL: a rewrite on the token tree of one statement. The server does the typing
// and most of the functions itself (the orafce extension and the engine's own compatibility schema,
// pg_engine.cpp); what is rewritten here is what the server cannot be taught: the empty text as
// NULL, sequences, ROWNUM, outer joins written with (+), DECODE, the names Oracle gives result
// columns, the database link, binds and the Oracle type names of DDL.
#include <functional>
#include <string>
#include <vector>

namespace db::pg {

struct PgStatement {
  enum class Kind { Query, Dml, Ddl, Commit, Rollback, Savepoint, RollbackTo, AlterSession, SetRole, Nothing };
  Kind kind = Kind::Query;
  std::string sql;                  // PostgreSQL text; binds as $1.. in the order of `binds`
  std::vector<std::string> binds;   // distinct bind names, upper-case without the colon
  std::vector<std::string> nullDates;  // binds whose NULL goes as a date: the sole argument of TRUNC
  std::string target;               // DML: the table written; savepoints: the name; DDL: the object; SET ROLE: the role
  char dml = 0;                     // 'I', 'U', 'D'
  std::vector<std::string> written; // UPDATE: the columns its SET names (upper case, without the table)
  std::vector<std::string> schemas; // DDL: the schemas the statement creates objects in
  std::vector<std::string> sequences;  // the sequences it reads ("kolva_fin.sq_x"), to name a missing one
  bool rowCount = false;            // DML whose one value is the number of rows it wrote (INSERT ALL)
  std::vector<std::string> returningInto;  // DML ... RETURNING x INTO :A: the OUT binds of its row (upper case)
  int lockWaitMs = -1;              // SELECT ... FOR UPDATE WAIT n: how long it waits for a locked row
  std::string sessionKey, sessionValue;
};

// What the translation asks of the connection (kept out of the translation itself so that it stays a
// function of the text).
// A column of a table a statement writes, as the store step needs it.
struct PgColumn {
  enum class Kind { Number, Date, Text, Other };
  std::string name;  // upper case
  Kind kind = Kind::Other;
  int length = 0;    // Text: VARCHAR2(n) / CHAR(n)
};

// A parameter of a server function, as a call in SQL may name it or leave it out.
struct PgParam {
  std::string name;  // upper case
  bool hasDefault = false;
  bool variadic = false;  // takes any number of arguments at its place (the last one)
};

struct PgNames {
  std::string user = "KOLVA";      // the session's schema: where unqualified names go
  std::string linkUser = "KOLVA";  // the user of the database link: where its unqualified names go
  // The columns of a table in their order (schema and table upper case); empty when it has none.
  std::function<std::vector<PgColumn>(const std::string& schema, const std::string& table)> columns;
  // The names of the columns a query of the server's own SQL gives, as the server describes it
  // (without running it); the server's error when it refuses the query.
  std::function<std::vector<std::string>(const std::string& sql)> queryColumns;
  // The input parameters of each function of that server name ("kolva_fin$pkg_x.f"), one list per
  // overload; empty when there is no such function.
  std::function<std::vector<std::vector<PgParam>>(const std::string& function)> functionParams;
  // Whether the database has a schema of that server name ("kolva_fin", "kolva_fin$pkg_x").
  std::function<bool(const std::string& schema)> isSchema;
};

// Translates one statement. Throws rtl::EDatabaseError ("ORA-03001: unimplemented feature: ...")
// naming a construct it cannot adapt, never quoting the statement.
PgStatement TranslateForPostgres(const std::string& oracleSql, const PgNames& names = {});

// The PostgreSQL schema of an Oracle schema reached through a database link ("MASTER", "KOLVA_FIN"
// -> "master$kolva_fin"); without a link, the schema itself in lower case.
std::string LinkSchema(const std::string& link, const std::string& schema);

}  // namespace db::pg
