// What the database's own code may write (pg_writes.h): a reading of SQL and PL/pgSQL texts that
// errs on the side of more tables, and of "any table" when a text does not say.
#include "platform/db/pg/pg_writes.h"

#include <cctype>

namespace db::pg {

namespace {

struct Token {
  enum Kind { Word, Quoted, String, Dynamic, Punct, Other } kind;
  std::string text;  // a word in lower case, a quoted name or a text's content as written
};

bool startsName(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool inName(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; }

// The tokens of a text. format: the text is format()'s pattern, whose %I is a name worked out when
// it runs, %L a literal and %s any text at all (unknown).
std::vector<Token> Tokens(std::string_view s, bool format, bool& unknown) {
  std::vector<Token> out;
  const size_t n = s.size();
  size_t i = 0;
  auto quoted = [&](char q) {
    std::string v;
    ++i;
    while (i < n) {
      if (s[i] == q) {
        if (i + 1 < n && s[i + 1] == q) {
          v.push_back(q);
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      v.push_back(s[i++]);
    }
    return v;
  };
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (std::isspace(c)) {
      ++i;
    } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
      while (i < n && s[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      int depth = 0;
      while (i < n) {
        if (s[i] == '/' && i + 1 < n && s[i + 1] == '*') {
          ++depth;
          i += 2;
        } else if (s[i] == '*' && i + 1 < n && s[i + 1] == '/') {
          i += 2;
          if (--depth == 0) break;
        } else {
          ++i;
        }
      }
    } else if (c == '\'') {
      out.push_back({Token::String, quoted('\'')});
    } else if ((c == 'e' || c == 'E') && i + 1 < n && s[i + 1] == '\'') {
      // a text with backslash escapes
      std::string v;
      i += 2;
      while (i < n && s[i] != '\'') {
        if (s[i] == '\\' && i + 1 < n) ++i;
        v.push_back(s[i++]);
        if (i + 1 < n && s[i] == '\'' && s[i + 1] == '\'') {
          v.push_back('\'');
          i += 2;
        }
      }
      ++i;
      out.push_back({Token::String, v});
    } else if (c == '"') {
      out.push_back({Token::Quoted, quoted('"')});
    } else if (c == '$' && i + 1 < n && !std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
      // a dollar-quoted text: $$...$$ or $tag$...$tag$
      size_t end = i + 1;
      while (end < n && inName(static_cast<unsigned char>(s[end])) && s[end] != '$') ++end;
      if (end >= n || s[end] != '$') {
        out.push_back({Token::Punct, "$"});
        ++i;
        continue;
      }
      const std::string_view tag = s.substr(i, end - i + 1);
      const size_t body = end + 1;
      const size_t close = s.find(tag, body);
      const size_t stop = close == std::string_view::npos ? n : close;
      out.push_back({Token::String, std::string(s.substr(body, stop - body))});
      i = close == std::string_view::npos ? n : close + tag.size();
    } else if (startsName(c)) {
      std::string v;
      while (i < n && inName(static_cast<unsigned char>(s[i]))) v.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(s[i++]))));
      out.push_back({Token::Word, v});
    } else if (std::isdigit(c) || (c == '$' && i + 1 < n)) {
      ++i;
      while (i < n && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '.' || s[i] == '_')) ++i;
      out.push_back({Token::Other, ""});
    } else if (format && c == '%') {
      // %[n$][flags][width]type
      size_t k = i + 1;
      while (k < n && (std::isdigit(static_cast<unsigned char>(s[k])) || s[k] == '$' || s[k] == '-' || s[k] == '*')) ++k;
      const char type = k < n ? s[k] : '\0';
      if (type == 'I')
        out.push_back({Token::Dynamic, ""});
      else if (type == 'L')
        out.push_back({Token::String, ""});
      else if (type == '%')
        out.push_back({Token::Punct, "%"});
      else
        unknown = true;   // %s: any text at all
      i = k < n ? k + 1 : n;
    } else {
      out.push_back({Token::Punct, std::string(1, static_cast<char>(c))});
      ++i;
    }
  }
  return out;
}

bool IsName(const Token& t) { return t.kind == Token::Word || t.kind == Token::Quoted || t.kind == Token::Dynamic; }
bool Is(const std::vector<Token>& t, size_t k, const char* word) {
  return k < t.size() && t[k].kind == Token::Word && t[k].text == word;
}
bool IsPunct(const std::vector<Token>& t, size_t k, char p) {
  return k < t.size() && t[k].kind == Token::Punct && t[k].text.size() == 1 && t[k].text[0] == p;
}

// A name at k (NAME, SCHEMA.NAME, DATABASE.SCHEMA.NAME); false when there is none there. k moves past it.
bool ReadName(const std::vector<Token>& t, size_t& k, SqlName& name, bool& unknown) {
  if (k >= t.size() || !IsName(t[k])) return false;
  std::vector<const Token*> parts{&t[k++]};
  while (IsPunct(t, k, '.') && k + 1 < t.size() && IsName(t[k + 1])) {
    parts.push_back(&t[k + 1]);
    k += 2;
  }
  const Token& last = *parts.back();
  if (last.kind == Token::Dynamic) {
    unknown = true;
    return false;
  }
  name = SqlName{};
  name.name = last.text;
  if (parts.size() >= 2) {
    const Token& schema = *parts[parts.size() - 2];
    if (schema.kind == Token::Dynamic)
      name.anySchema = true;
    else
      name.schema = schema.text;
  }
  return true;
}

void Read(const std::vector<Token>& t, bool plpgsql, BodyFacts& facts);

// EXECUTE's text at k: a constant text, or format() of a constant pattern, is read as the SQL it runs;
// anything else cannot be told.
void ReadExecute(const std::vector<Token>& t, size_t k, BodyFacts& facts) {
  size_t end = k;
  int depth = 0;
  for (; end < t.size(); ++end) {
    if (IsPunct(t, end, '(')) ++depth;
    if (IsPunct(t, end, ')')) --depth;
    if (depth == 0 && (IsPunct(t, end, ';') || Is(t, end, "into") || Is(t, end, "using") || Is(t, end, "loop"))) break;
  }
  if (end == k + 1 && t[k].kind == Token::String) {
    bool unknown = false;
    Read(Tokens(t[k].text, false, unknown), false, facts);
    facts.unknown = facts.unknown || unknown;
    return;
  }
  size_t f = k;
  if (Is(t, f, "pg_catalog") && IsPunct(t, f + 1, '.')) f += 2;
  if (Is(t, f, "format") && IsPunct(t, f + 1, '(') && f + 2 < t.size() && t[f + 2].kind == Token::String && IsPunct(t, end - 1, ')') &&
      (IsPunct(t, f + 3, ',') || f + 3 == end - 1)) {
    bool unknown = false;
    Read(Tokens(t[f + 2].text, true, unknown), false, facts);
    facts.unknown = facts.unknown || unknown;
    return;
  }
  facts.unknown = true;
}

void Read(const std::vector<Token>& t, bool plpgsql, BodyFacts& facts) {
  auto write = [&](size_t k) {
    SqlName name;
    if (ReadName(t, k, name, facts.unknown)) facts.writes.push_back(name);
    return k;
  };
  for (size_t k = 0; k < t.size(); ++k) {
    const Token& w = t[k];
    if (w.kind == Token::Word || w.kind == Token::Quoted) facts.words.push_back(w.text);
    // a call: NAME( or SCHEMA.NAME( (not a table's columns after INTO or COPY)
    if (IsName(w) && !(k > 0 && (IsPunct(t, k - 1, '.') || Is(t, k - 1, "into") || Is(t, k - 1, "copy")))) {
      size_t j = k;
      SqlName name;
      bool unknown = false;
      if (ReadName(t, j, name, unknown) && IsPunct(t, j, '(')) facts.calls.push_back(name);
      if (unknown && IsPunct(t, j, '(')) facts.unknown = true;   // a function named when it runs
    }
    if (w.kind != Token::Word) continue;
    const std::string& x = w.text;
    if (((x == "insert" || x == "merge") && Is(t, k + 1, "into")) || (x == "delete" && Is(t, k + 1, "from"))) {
      size_t j = k + 2;
      if (Is(t, j, "only")) ++j;
      write(j);
    } else if (x == "update") {
      // UPDATE [ONLY] name [*] [[AS] alias] SET (not FOR UPDATE, DO UPDATE SET, ON UPDATE ...)
      size_t j = k + 1;
      if (Is(t, j, "only")) ++j;
      SqlName name;
      bool unknown = false;
      if (!ReadName(t, j, name, unknown)) {
        if (unknown) facts.unknown = true;
        continue;
      }
      if (IsPunct(t, j, '*')) ++j;
      if (Is(t, j, "as")) j += 2;
      else if (j < t.size() && IsName(t[j]) && !Is(t, j, "set")) ++j;
      if (Is(t, j, "set")) facts.writes.push_back(name);
    } else if (x == "truncate") {
      size_t j = k + 1;
      if (Is(t, j, "table")) ++j;
      for (;;) {
        if (Is(t, j, "only")) ++j;
        j = write(j);
        if (IsPunct(t, j, '*')) ++j;
        if (!IsPunct(t, j, ',')) break;
        ++j;
      }
    } else if (x == "copy") {
      write(k + 1);
    } else if (x == "execute") {
      // a trigger's function in DDL is no dynamic SQL (the DDL itself is told below)
      if (Is(t, k + 1, "function") || Is(t, k + 1, "procedure")) continue;
      if (plpgsql)
        ReadExecute(t, k + 1, facts);
      else
        facts.unknown = true;   // a prepared statement's EXECUTE
    } else if (x == "create" || x == "alter" || x == "do" || x == "import") {
      // DDL makes tables, triggers and functions that were not there when the catalog was read
      // (DO runs a block of its own)
      if (x != "do" || (k + 1 < t.size() && t[k + 1].kind == Token::String) || Is(t, k + 1, "language")) facts.unknown = true;
    } else if (x == "into" && !plpgsql && k > 0 && !Is(t, k - 1, "insert") && !Is(t, k - 1, "merge")) {
      facts.unknown = true;   // SELECT ... INTO makes a table
    }
  }
}

}  // namespace

BodyFacts ReadBody(std::string_view text, bool plpgsql) {
  BodyFacts facts;
  const std::vector<Token> tokens = Tokens(text, false, facts.unknown);
  Read(tokens, plpgsql, facts);
  return facts;
}

void ServerCode::addRelation(Oid oid, Relation r) {
  relationsByName_[r.name].push_back(oid);
  relations_[oid] = std::move(r);
}

void ServerCode::addFunction(Oid oid, Function f) {
  functionsByName_[f.name].push_back(oid);
  functions_[oid] = std::move(f);
}

ServerCode::Relation* ServerCode::relation(Oid oid) {
  auto it = relations_.find(oid);
  return it == relations_.end() ? nullptr : &it->second;
}

ServerCode::Function* ServerCode::function(Oid oid) {
  auto it = functions_.find(oid);
  return it == functions_.end() ? nullptr : &it->second;
}

// The schemas of the server's own functions and of the engine's: they write no table of the database.
static bool ServerSchema(const std::string& schema) {
  return schema == "pg_catalog" || schema == "information_schema" || schema == "kolva_ora" || schema == "oracle" || schema == "pg_temp";
}

const BodyFacts& ServerCode::factsOf(Oid oid) {
  auto it = facts_.find(oid);
  if (it != facts_.end()) return it->second;
  const Function& f = functions_[oid];
  BodyFacts facts;
  if (f.language == Language::Sql || f.language == Language::PlPgSql)
    facts = ReadBody(f.source, f.language == Language::PlPgSql);
  else if (f.language == Language::Unknown)
    facts.unknown = true;
  return facts_[oid] = std::move(facts);
}

// One statement's reach: the relations written and read, the functions run.
struct ServerCode::Walk {
  explicit Walk(ServerCode& c) : code(c) {}
  ServerCode& code;
  bool unknown = false;
  std::unordered_set<Oid> written, read, ran;
  std::vector<Oid> tables;

  void take(const BodyFacts& facts) {
    if (facts.unknown) unknown = true;
    for (const SqlName& w : facts.writes) {
      if (unknown) return;
      const std::vector<Oid> found = relations(w);
      if (found.empty()) unknown = true;   // a table made after the catalog was read, a temporary one
      for (Oid r : found) write(r);
    }
    for (const SqlName& c : facts.calls) {
      if (unknown) return;
      // an unqualified name the database's schemas do not have is the server's own (upper, coalesce);
      // one of a schema of the database was made after the catalog was read
      bool found = false;
      if (auto it = code.functionsByName_.find(c.name); it != code.functionsByName_.end())
        for (Oid f : it->second)
          if (c.anySchema || c.schema.empty() || code.functions_[f].schema == c.schema) {
            found = true;
            run(f);
          }
      if (!found && !c.schema.empty() && !ServerSchema(c.schema)) unknown = true;
    }
    for (const std::string& word : facts.words) {
      if (unknown) return;
      auto it = code.relationsByName_.find(word);
      if (it == code.relationsByName_.end()) continue;
      for (Oid r : it->second) look(r);
    }
  }
  std::vector<Oid> relations(const SqlName& n) {
    std::vector<Oid> found;
    auto it = code.relationsByName_.find(n.name);
    if (it == code.relationsByName_.end()) return found;
    for (Oid r : it->second)
      if (n.anySchema || n.schema.empty() || code.relations_[r].schema == n.schema) found.push_back(r);
    return found;
  }
  void write(Oid r) {
    if (unknown || !written.insert(r).second) return;
    Relation& rel = code.relations_[r];
    if (rel.rules) unknown = true;
    if (rel.kind == 'r' || rel.kind == 'p') tables.push_back(r);
    // a view's rows are its tables' (an auto-updatable view), else its triggers write them
    if (rel.kind == 'v')
      for (Oid u : rel.under) write(u);
    for (Oid c : rel.children) write(c);
    for (Oid f : rel.onWrite) run(f);
    look(r);
  }
  void look(Oid r) {
    if (unknown || !read.insert(r).second) return;
    Relation& rel = code.relations_[r];
    for (Oid f : rel.onRead) run(f);
    for (Oid u : rel.under) look(u);
  }
  void run(Oid f) {
    if (unknown || !ran.insert(f).second) return;
    if (!code.functions_.count(f)) return;   // the server's own
    const std::vector<Oid> also = code.functions_[f].also;
    take(code.factsOf(f));
    for (Oid a : also) run(a);
  }
};

std::optional<std::vector<ServerCode::Oid>> ServerCode::written(std::string_view sql) {
  Walk walk(*this);
  for (Oid f : implicit) walk.run(f);
  walk.take(ReadBody(sql, false));
  if (walk.unknown) return std::nullopt;
  return walk.tables;
}

}  // namespace db::pg
