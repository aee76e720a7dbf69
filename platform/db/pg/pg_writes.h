#pragma once
// What the database's own code may write. The engine counts the rows a statement that runs server
// code wrote by the server's counts of the transaction's writes before and after it; these tell it
// which tables to ask about: the statement's own target, and whatever the triggers, defaults,
// checks, rules and functions it reaches write, read from their text. What cannot be told from a
// text (dynamic SQL built from values, DDL, a function in a language of its own, a table the
// catalog does not have) makes the answer "any table", and the engine asks about every one.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace db::pg {

// A name in a text, as the server reads it (unquoted in lower case); an empty schema is an
// unqualified name, and anySchema one whose schema is worked out when the text runs.
struct SqlName {
  std::string schema, name;
  bool anySchema = false;
};

// What a text of SQL or PL/pgSQL names, as far as it tells what its run may write.
struct BodyFacts {
  std::vector<SqlName> writes;     // the tables INSERT, UPDATE, DELETE, MERGE, TRUNCATE and COPY name
  std::vector<SqlName> calls;      // the functions it calls (a name followed by its arguments)
  std::vector<std::string> words;  // every name in it (a view or a policy it reads runs functions)
  bool unknown = false;            // what it writes cannot be told from its text
};

// plpgsql: the text is a PL/pgSQL body (EXECUTE of a constant text, or of format() of one, is read
// as the SQL it runs); else plain SQL.
BodyFacts ReadBody(std::string_view text, bool plpgsql);

// The database's code as the catalog tells it, read once per connection.
class ServerCode {
 public:
  using Oid = uint32_t;
  struct Relation {
    std::string schema, name;
    char kind = 'r';
    std::vector<Oid> onWrite;   // functions a write runs (triggers, defaults, checks, policies)
    std::vector<Oid> onRead;    // functions a read runs (the view's query, rules, policies)
    std::vector<Oid> under;     // relations its rules read (a view's tables)
    std::vector<Oid> children;  // relations a write reaches: partitions, inheritors, cascading keys
    bool rules = false;         // it has rules of its own for writes (a write may go anywhere)
  };
  enum class Language { Sql, PlPgSql, Quiet, Unknown };
  struct Function {
    std::string schema, name;
    Language language = Language::Unknown;
    std::string source;
    std::vector<Oid> also;  // functions it runs that its text does not name (an aggregate's steps)
  };

  void addRelation(Oid oid, Relation r);
  void addFunction(Oid oid, Function f);
  Relation* relation(Oid oid);
  Function* function(Oid oid);
  // functions every statement may run without naming them (operators, casts, domains' checks)
  std::vector<Oid> implicit;

  // The tables (of kind r or p) a statement of that text may write, by their oids; none when that
  // cannot be told.
  std::optional<std::vector<Oid>> written(std::string_view sql);

 private:
  struct Walk;
  const BodyFacts& factsOf(Oid function);
  std::unordered_map<Oid, Relation> relations_;
  std::unordered_map<Oid, Function> functions_;
  std::unordered_map<std::string, std::vector<Oid>> relationsByName_, functionsByName_;
  std::unordered_map<Oid, BodyFacts> facts_;
};

}  // namespace db::pg
