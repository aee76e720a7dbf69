// Oracle SQL adapted to SQLite on the token stream: names resolved to the schema tables, Oracle's
// built-ins and pseudo-columns mapped, "||" made NULL-safe, ROWNUM turned into LIMIT, scalar
// subqueries checked for a second row, and the result columns named and typed as Oracle gives them.
#include "platform/db/adapter/translate.h"
#include "platform/db/adapter/oraformat.h"

#include <QCryptographicHash>
#include <algorithm>

#include <cctype>
#include <cstring>
#include <regex>
#include <set>
#include <unordered_set>

#include "platform/rtl/exceptions.h"

namespace db::adapter {

namespace {

// Quoted names get a kind of their own because they keep their case and must not be read as
// keywords: isId() tests Id alone, so a column written "ORDER" in double quotes stays a name.
enum class TK : uint8_t { End, Id, QId, Str, Num, Bind, Op };

// Compares a text with a word whose length is known at compile time. N counts the terminating zero
// of the literal, hence N - 1. The length test comes first, so most mismatches end without
// touching the characters.
template <size_t N>
inline bool eq(const std::string& s, const char (&w)[N]) {
  return s.size() == N - 1 && std::memcmp(s.data(), w, N - 1) == 0;
}

struct Tok {
  TK k;
  std::string s;  // Id: upper-case; QId/Str: the inner text; Bind: upper-case name; Op: the operator
};

// The code is padded to five digits, so 904 gives "ORA-00904: ". That prefix is 11 characters
// long, a length the DATE and TIMESTAMP literals rely on when they cut it from a caught message
// before coming back here.
[[noreturn]] void fail(int code, const std::string& text) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "ORA-%05d: ", code);
  throw rtl::EDatabaseError(QString::fromStdString(buf + text), code);
}

// Splits the text in one pass. The order of the tests matters: comments come before the operators
// "-" and "/", and the q'...' and N'...' forms before identifiers, since both begin with a letter.
// Whatever no branch takes is ORA-00911.
std::vector<Tok> tokenize(const std::string& sql) {
  std::vector<Tok> out;
  // A guess of one token for four characters, which spares most regrowth of the vector. The vector
  // still grows when the guess is short.
  out.reserve(sql.size() / 4 + 4);
  size_t i = 0, n = sql.size();
  // Setting bit 0x20 folds an ASCII capital onto its small letter, and the unsigned subtraction
  // makes anything below 'a' wrap to a huge number, so one comparison checks both ends. 'A' (0x41)
  // becomes 0x61 and gives 0; '@' (0x40) becomes 0x60 and wraps out of range.
  auto letter = [](unsigned char c) { return static_cast<unsigned>((c | 0x20) - 'a') < 26u; };
  auto digit = [](unsigned char c) { return static_cast<unsigned>(c - '0') < 10u; };
  // Bytes from 0x80 up belong to UTF-8 sequences, so accented names stay in one token. Digits, "$"
  // and "#" are accepted further on in a name but do not start one.
  auto isIdStart = [&](unsigned char c) { return letter(c) || c >= 0x80 || c == '_'; };
  auto isIdChar = [&](unsigned char c) { return letter(c) || digit(c) || c >= 0x80 || c == '_' || c == '$' || c == '#'; };
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(sql[i]);
    if (std::isspace(c)) {
      ++i;
      continue;
    }
    if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      while (i < n && sql[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      size_t e = sql.find("*/", i + 2);
      // A block comment that is not closed takes the rest of the text, so the loop ends there and
      // the parser sees the end of the statement.
      i = e == std::string::npos ? n : e + 2;
      continue;
    }
    // q'[...]', nq'{...}': the text up to the closing delimiter and a quote, quotes inside as they stand
    {
      // Points at the letter q itself: at i, or one further when an N stands before it. The bound
      // on i + 1 is tested before q moves, so sql[q] can be read.
      size_t q = i;
      if ((c == 'N' || c == 'n') && i + 1 < n && (sql[i + 1] == 'q' || sql[i + 1] == 'Q')) ++q;
      if ((sql[q] == 'q' || sql[q] == 'Q') && q + 2 < n && sql[q + 1] == '\'') {
        char open = sql[q + 2];
        if (std::isspace(static_cast<unsigned char>(open))) fail(1756, "quoted string not properly terminated");
        // The four brackets close with their partner, and any other delimiter closes with itself:
        // q'!it's!' gives it's, because the quote inside is not preceded by "!".
        char close = open == '[' ? ']' : open == '(' ? ')' : open == '{' ? '}' : open == '<' ? '>' : open;
        // The text ends at the first closing delimiter directly followed by a quote. In q'[a]b]'
        // the first "]" is followed by b and so belongs to the text, which is a]b.
        size_t b = q + 3, e = b;
        while (e + 1 < n && !(sql[e] == close && sql[e + 1] == '\'')) ++e;
        if (e + 1 >= n) fail(1756, "quoted string not properly terminated");
        out.push_back({TK::Str, sql.substr(b, e - b)});
        i = e + 2;
        continue;
      }
    }
    if (c == '\'' || ((c == 'N' || c == 'n') && i + 1 < n && sql[i + 1] == '\'')) {
      // The N of a national literal is stepped over and leaves no trace: N'abc' and 'abc' give the
      // same token.
      if (c != '\'') ++i;
      std::string s;
      ++i;
      // Two quotes in a row stand for one and the reading goes on; a single one ends the text. So
      // 'it''s' gives it's, and the token holds the text without its outer quotes or doubling.
      // primary() doubles the quotes again when it writes the literal.
      for (;;) {
        if (i >= n) fail(1756, "quoted string not properly terminated");
        if (sql[i] == '\'') {
          if (i + 1 < n && sql[i + 1] == '\'') {
            s.push_back('\'');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        s.push_back(sql[i++]);
      }
      out.push_back({TK::Str, std::move(s)});
      continue;
    }
    if (c == '"') {
      size_t e = sql.find('"', i + 1);
      if (e == std::string::npos) fail(1740, "missing double quote in identifier");
      out.push_back({TK::QId, sql.substr(i + 1, e - i - 1)});
      i = e + 1;
      continue;
    }
    if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(sql[i + 1])))) {
      size_t b = i;
      while (i < n && std::isdigit(static_cast<unsigned char>(sql[i]))) ++i;
      // A dot followed by another dot is left alone, so in 1..5 the number ends at 1 instead of
      // swallowing the range operator.
      if (i < n && sql[i] == '.' && !(i + 1 < n && sql[i + 1] == '.')) {
        ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(sql[i]))) ++i;
      }
      // The "e" is taken as an exponent when a digit or a sign follows. Otherwise the number ends
      // before it and the letter begins the next token.
      if (i < n && (sql[i] == 'e' || sql[i] == 'E') && i + 1 < n &&
          (std::isdigit(static_cast<unsigned char>(sql[i + 1])) || sql[i + 1] == '-' || sql[i + 1] == '+')) {
        i += 2;
        while (i < n && std::isdigit(static_cast<unsigned char>(sql[i]))) ++i;
      }
      out.push_back({TK::Num, sql.substr(b, i - b)});
      continue;
    }
    if (isIdStart(c)) {
      size_t b = i;
      while (i < n && isIdChar(static_cast<unsigned char>(sql[i]))) ++i;
      std::string w = sql.substr(b, i - b);
      // Folds the ASCII letters alone, byte by byte. Names with other letters keep those bytes as
      // written, so the sequences of UTF-8 stay intact.
      for (char& ch : w)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
      out.push_back({TK::Id, std::move(w)});
      continue;
    }
    // A bind name may begin with a digit, as in :1. A ":=" does not get here, because "=" is no
    // identifier character, and it is read by the operators below.
    if (c == ':' && i + 1 < n && (isIdChar(static_cast<unsigned char>(sql[i + 1])))) {
      size_t b = ++i;
      while (i < n && isIdChar(static_cast<unsigned char>(sql[i]))) ++i;
      out.push_back({TK::Bind, Upper(std::string_view(sql).substr(b, i - b))});
      continue;
    }
    // The operators of two characters are tried before the single ones; in the other order "<="
    // would come out as "<" and "=" and the comparison would not be recognized.
    static const char* const two[] = {"||", "<=", ">=", "<>", "!=", "^=", ":=", "=>"};
    bool done = false;
    for (const char* t : two)
      if (i + 1 < n && sql[i] == t[0] && sql[i + 1] == t[1]) {
        out.push_back({TK::Op, t});
        i += 2;
        done = true;
        break;
      }
    if (done) continue;
    if (std::strchr("(),.;=<>+-*/@%", static_cast<char>(c))) {
      out.push_back({TK::Op, std::string(1, static_cast<char>(c))});
      ++i;
      continue;
    }
    fail(911, std::string("invalid character: ") + static_cast<char>(c));
  }
  // The parser counts on this last token: peek() clamps its position to it, so looking ahead past
  // the end gives End instead of reading outside the vector.
  out.push_back({TK::End, {}});
  return out;
}

// Words that may follow a table or an expression without naming it. Without this set the WHERE of
// "FROM T WHERE ..." would be taken for an alias of T. In a select list a word written after AS is
// taken as the name even when it is in here.
const std::unordered_set<std::string>& notAliases() {
  static const std::unordered_set<std::string> s = {
      "WHERE", "GROUP",   "ORDER", "HAVING", "UNION", "MINUS",   "INTERSECT", "EXCEPT", "JOIN",  "INNER",
      "LEFT",  "RIGHT",   "FULL",  "CROSS",  "NATURAL", "ON",    "USING",     "CONNECT", "START", "FOR",
      "SET",   "VALUES",  "SELECT", "FROM",  "WITH",  "AND",     "OR",        "RETURNING", "FETCH", "OFFSET",
      "LIMIT", "WINDOW",  "MODEL", "PIVOT",  "UNPIVOT", "PARTITION", "SAMPLE", "LOG",    "THEN",  "ELSE",
      "WHEN",  "END",     "IS",    "IN",     "NOT",   "LIKE",    "BETWEEN",   "AS",     "ASC",   "DESC",
      "NULLS", "ESCAPE",  "OUTER"};
  return s;
}

// A call to one of these without OVER raises aggSeen_. core() then knows that the select folds its
// rows, which moves a ROWNUM limit below the grouping and makes the single-row check of a scalar
// subquery needless.
const std::unordered_set<std::string>& aggregates() {
  static const std::unordered_set<std::string> s = {"COUNT", "SUM", "MIN", "MAX", "AVG", "STDDEV", "VARIANCE",
                                                    "LISTAGG", "MEDIAN", "GROUP_CONCAT", "TOTAL"};
  return s;
}

// A translated piece of an expression: its SQLite text, the Oracle type it would have and what is
// known of its form. The flags speak of the whole piece, so code that wraps `sql` in something
// else must clear the ones that no longer hold.
struct E {
  E() = default;
  E(std::string s, ColType ct) : sql(std::move(s)), t(ct) {}
  std::string sql;
  ColType t;
  // While set, `sql` begins and ends with a quote. padLiteral() inserts blanks before the last
  // character on the strength of that, so the flag has to fall as soon as the literal is put
  // inside a call or parentheses.
  bool strLit = false;
  bool isBind = false;
  bool numberBind = false;  // a bind that holds a number (a whole number or a float)
  std::string bindName;  // for binds: the bind's name
  bool isColumn = false;
  std::string colName;  // for column references: the column's name
  std::string colTable;  // for column references by an alias of a table or view: its name
  // NUMBER arithmetic: the same expression handing its whole decimal value to the next step of the
  // expression (valid while `sql` is still `exactOf`)
  std::string exact, exactOf;
};

// The comparison with `exactOf` drops the whole form by itself once somebody has rewritten `sql`,
// for instance by wrapping it in TO_NUMBER. Whoever changes `sql` and means to keep the whole form
// must set `exactOf` again.
std::string wholeSql(const E& e) { return !e.exact.empty() && e.exactOf == e.sql ? e.exact : e.sql; }
bool hasWhole(const E& e) { return !e.exact.empty() && e.exactOf == e.sql; }
// The operands go in by their whole form, and the result offers both forms. For A + B + C the
// final text is __KADD(__KADDX(A, B), C): the inner step hands on all its digits, and the
// outermost gives the ordinary value.
E decimalStep(const std::string& fn, const E& a, const E& b, ColType t) {
  std::string args = "(" + wholeSql(a) + ", " + wholeSql(b) + ")";
  E e{fn + args, t};
  e.exact = fn + "X" + args;
  e.exactOf = e.sql;
  return e;
}

// Whether a NUMBER column may keep values by their digits (stored_number.h): one whose precision
// allows more than a double holds. Such values sort after every other number in the embedded
// database, so an order comparison with the column goes through the decimal comparison.
bool mayKeepDigits(const E& e) {
  if (!e.isColumn || e.t.type != OraType::Number) return false;
  // So NUMBER(15,2) and NUMBER(18,0) give false, while NUMBER(18,2), NUMBER(20) and a NUMBER
  // without a precision give true and go through the decimal comparison.
  return !(e.t.precision > 0 && (e.t.precision <= 15 || (e.t.scale == 0 && e.t.precision <= 18)));
}

void coerce(E& v, const E& other);
int literalChars(const E& v);
void padLiteral(E& v, int n);

struct Item {
  std::string name;
  ColType t;
  // The position in the list of binds counted from 0; -1 stands for an item that is no bare bind.
  int bind = -1;  // an item that is a bare bind takes the type of its value
};

// What a FROM item offers to name lookup. A non-null `items` decides that the columns come from
// there; otherwise the catalog is asked for `table`. The entry of a WITH query has an empty table
// and an empty item list, so its columns are found untyped.
struct ScopeEntry {
  std::string alias;
  std::string table;                          // a table or view ("KOLVA_FIN.T"), empty for a subquery
  std::shared_ptr<std::vector<Item>> items;   // a subquery's columns
};

// The names visible in one select, linked to the enclosing select so that a correlated subquery
// finds outer aliases. Scopes live on the stack of the method that reads the select, so `scope_`
// must be set back before that method returns.
struct Scope {
  std::vector<ScopeEntry> entries;
  Scope* parent = nullptr;
};

// A translated select. The ROWNUM limit stays apart from `sql`, because query() can write it only
// after the ORDER BY, which is read later. `hasStar` says that the select list held a "*".
struct QueryResult {
  std::string sql;
  std::string limit;
  std::vector<Item> items;
  bool hasStar = false;
};

// A recursive-descent parser that writes the SQLite text while it reads, with no tree in between.
// Each method takes the tokens from i_ on, moves i_ past what it used and returns a fragment. One
// object serves one statement, and an error leaves by exception with the state as it was.
class Parser {
 public:
  Parser(HandleState* st, std::vector<Tok> toks, const std::string& dateBinds)
      : st_(st), t_(std::move(toks)), dateBinds_(dateBinds) {}

  std::shared_ptr<Translation> statement();

 private:
  HandleState* st_;
  std::vector<Tok> t_;
  size_t i_ = 0;
  // The bind names in the order of their first appearance; the place in this list plus one is the
  // number of the SQLite parameter.
  std::vector<std::string> binds_;
  // Besides the dates between commas the text may hold names between semicolons, ";A;", for the
  // binds that hold numbers. It is kept by reference, so the caller's string must outlive the
  // parser.
  const std::string& dateBinds_;  // ",A,B,": the binds that hold dates
  Scope* scope_ = nullptr;
  std::vector<ScopeEntry> lastCore_;  // the FROM items of the select last read, for its ORDER BY
  // the columns an INSERT ... SELECT writes, for the select lists of its query's branches
  const std::vector<std::pair<std::string, ColType>>* storeTargets_ = nullptr;
  std::vector<std::string> ctes_;
  // True only while the top-level AND conditions of a WHERE are read, the one place where a ROWNUM
  // comparison can become a LIMIT. Whatever nests (NOT, parentheses, call arguments, subqueries)
  // lowers it and puts it back.
  bool rownumTop_ = false;
  // The limit as an SQL expression, empty when there is none. Several ROWNUM conditions are merged
  // into it with MIN.
  std::string rownumLimit_;
  // Set by a condition on ROWNUM that no row can meet, such as ROWNUM > 1; core() then writes a
  // limit of 0 whatever rownumLimit_ says.
  bool rownumNone_ = false;
  // the compared value of a ROWNUM limit being read: the scope it is read in, and whether it named a
  // column of that scope (then it is no limit: its value changes with the row)
  Scope* rownumScope_ = nullptr;
  bool rownumRow_ = false;
  bool inSelectList_ = false;
  bool storeDefaults_ = false;   // CREATE TABLE: column defaults go through the store step
  bool forUpdate_ = false;       // SELECT ... FOR UPDATE
  // Oracle's outer join: FROM segments of the current select and the (+) conditions of its WHERE
  struct Segment {
    std::string sql;
    std::vector<std::string> aliases;
    bool joined = false;  // holds ANSI joins
    // A segment with conditions here leaves the comma list of the FROM and becomes a LEFT JOIN
    // with them as its ON.
    std::vector<std::string> outerConds;
  };
  // Null wherever a (+) cannot be taken, which is how the nested FROM lists and the clauses other
  // than WHERE are told apart.
  std::vector<Segment>* segments_ = nullptr;
  // The table that the (+) of the condition being read marks. andExpr() clears it before each
  // condition, since one condition may mark only one table.
  std::string outerAlias_;
  bool outerSeen_ = false;
  int outerCount_ = 0;
  int aggSeen_ = 0;
  bool windowSeen_ = false;
  // Left here by args() for its caller. The next call that is parsed overwrites it, so callers
  // move it out before reading any further.
  std::vector<std::string> argNames_;

  // --- token helpers
  const Tok& peek(size_t k = 0) const { return t_[std::min(i_ + k, t_.size() - 1)]; }
  template <size_t N>
  static bool same(const std::string& s, const char (&w)[N]) {
    return s.size() == N - 1 && std::memcmp(s.data(), w, N - 1) == 0;
  }
  template <size_t N>
  bool isId(const char (&w)[N], size_t k = 0) const {
    const Tok& t = peek(k);
    return t.k == TK::Id && same(t.s, w);
  }
  template <size_t N>
  bool isOp(const char (&o)[N], size_t k = 0) const {
    const Tok& t = peek(k);
    return t.k == TK::Op && same(t.s, o);
  }
  template <size_t N>
  bool acceptId(const char (&w)[N]) {
    if (!isId(w)) return false;
    ++i_;
    return true;
  }
  template <size_t N>
  bool acceptOp(const char (&o)[N]) {
    if (!isOp(o)) return false;
    ++i_;
    return true;
  }
  // Names the current token for an error text. A bind shows by its name, since its value is not
  // known here.
  std::string near() const {
    const Tok& k = peek();
    switch (k.k) {
      case TK::End:
        return "end of statement";
      case TK::Str:
        return "'" + k.s + "'";
      case TK::Bind:
        return ":" + k.s;
      case TK::QId:
        return "\"" + k.s + "\"";
      default:
        return "\"" + k.s + "\"";
    }
  }
  template <size_t N>
  void expectId(const char (&w)[N]) {
    if (!acceptId(w)) fail(933, std::string("SQL command not properly ended: ") + w + " expected near " + near());
  }
  template <size_t N>
  void expectOp(const char (&o)[N]) {
    if (acceptOp(o)) return;
    // A missing closing parenthesis has an Oracle code of its own, ORA-00907; any other missing
    // operator is reported as ORA-00933.
    if (std::strcmp(o, ")") == 0) fail(907, "missing right parenthesis near " + near());
    fail(933, std::string("SQL command not properly ended: \"") + o + "\" expected near " + near());
  }
  std::string ident() {
    const Tok& k = peek();
    if (k.k == TK::Id || k.k == TK::QId) {
      ++i_;
      return k.s;
    }
    fail(904, "invalid identifier near " + near());
  }
  [[noreturn]] void unsupported(const std::string& what) const { fail(3001, "unimplemented feature: " + what); }

  bool isNumberBind(const std::string& name) const {
    // A plain search would also find A inside ";BA;", so a hit counts only with a semicolon on
    // both sides, and the search goes on one character further after a false one.
    for (size_t p = dateBinds_.find(name); p != std::string::npos; p = dateBinds_.find(name, p + 1))
      if (p > 0 && dateBinds_[p - 1] == ';' && p + name.size() < dateBinds_.size() && dateBinds_[p + name.size()] == ';')
        return true;
    return false;
  }
  // A text column compared with a bind that holds a number is compared as a number, as the server
  // converts the text (ORA-01722 on a text that is none).
  void numberBindAgainstText(E& column, const E& other) {
    if (column.isColumn && column.t.type == OraType::String && other.isBind && isNumberBind(other.bindName))
      coerce(column, E{"", {OraType::Number}});
  }
  bool isDateBind(const std::string& name) const {
    // The same search as for number binds with commas as the fences: in ",DATA,D," the name D is
    // first met inside DATA and rejected there, then found between its commas.
    for (size_t p = dateBinds_.find(name); p != std::string::npos; p = dateBinds_.find(name, p + 1))
      if (p > 0 && dateBinds_[p - 1] == ',' && p + name.size() < dateBinds_.size() && dateBinds_[p + name.size()] == ',')
        return true;
    return false;
  }
  std::string bind(const std::string& name) {
    // A name used again gets the number it already has: in :A + :B + :A the texts are ?1, ?2 and
    // ?1, so the caller supplies one value for each name.
    for (size_t k = 0; k < binds_.size(); ++k)
      if (binds_[k] == name) return "?" + std::to_string(k + 1);
    binds_.push_back(name);
    return "?" + std::to_string(binds_.size());
  }

  // --- names
  // "@NAME" after a name: the database link, as the prefix "NAME:" of the names at its side
  std::string link() {
    if (!acceptOp("@")) return {};
    std::string name = ident();
    // A link known to be down is refused while the name is read, before any object at its side is
    // looked up.
    if (st_->brokenLinks.count(name)) fail(2019, "connection description for remote database not found");
    return name + ":";
  }
  // The schema of an unqualified name: the session user's here, the link's own user at a link.
  std::string ownerAt(const std::string& lnk) const {
    // The link arrives as the prefix "NAME:", and the colon is cut off before the link's user is
    // asked for.
    return lnk.empty() ? st_->user : st_->linkUser(lnk.substr(0, lnk.size() - 1));
  }
  std::string tableName(const std::vector<std::string>& parts, const std::string& lnk) {
    // A name of two parts is taken as schema and table without a check that it exists. A bare name
    // is tried in the user's own schema, then among the public synonyms, then, on this side of a
    // link only, in SYS. When none has it the own-schema name comes back.
    if (parts.size() > 2) fail(942, "table or view does not exist (" + join(parts) + ")");
    if (parts.size() == 2) return lnk + parts[0] + "." + parts[1];
    if (parts[0] == "DUAL") return lnk + "KOLVA.DUAL";
    std::string own = lnk + ownerAt(lnk) + "." + parts[0];
    if (!st_->objectExists(own)) {
      // public synonyms (on that side of the link), then the dictionary views
      if (st_->objectExists(lnk + "PUBLIC." + parts[0])) return lnk + "PUBLIC." + parts[0];
      if (lnk.empty() && st_->objectExists("SYS." + parts[0])) return "SYS." + parts[0];
    }
    return own;
  }
  static std::string join(const std::vector<std::string>& parts) {
    std::string s;
    for (const auto& p : parts) s += (s.empty() ? "" : ".") + p;
    return s;
  }
  // A server function or procedure name: as written when qualified, else in the user's schema.
  std::string functionName(const std::vector<std::string>& parts, const std::string& lnk, int arity, bool& found) {
    // The name as written is tried first. When it is unknown, up to two parts (F or PKG.F) are
    // tried again under the user's schema. With `found` false the written name comes back, which
    // the callers put into their error text.
    std::string full = lnk + join(parts);
    found = st_->hasFunction(full);
    if (found) return full;
    std::string own = lnk + ownerAt(lnk) + "." + join(parts);
    if (parts.size() < 3 && st_->hasFunction(own)) {
      found = true;
      return own;
    }
    (void)arity;
    return full;
  }

  const ScopeEntry* findAlias(const std::string& a) const {
    // Goes from the innermost select outwards, so an inner alias hides an outer one of the same
    // name. The pointer leads into a scope's vector and holds only until another FROM item is
    // added there.
    for (Scope* s = scope_; s; s = s->parent)
      for (const auto& e : s->entries)
        if (e.alias == a) return &e;
    return nullptr;
  }
  ColType columnType(const ScopeEntry& e, const std::string& col) const {
    // A column that the item does not have gives a default type rather than an error; hasColumn()
    // is the one to ask whether it exists.
    if (e.items) {
      for (const auto& it : *e.items)
        if (it.name == col) return it.t;
      return {};
    }
    const auto& cols = st_->columnsOf(e.table);
    auto it = cols.find(col);
    return it == cols.end() ? ColType{} : it->second;
  }
  bool hasColumn(const ScopeEntry& e, const std::string& col) const {
    if (e.items) {
      for (const auto& it : *e.items)
        if (it.name == col) return true;
      return false;
    }
    const auto& cols = st_->columnsOf(e.table);
    return cols.count(col) != 0;
  }
  bool anyColumn(const std::string& col, ColType* type) const {
    // The innermost scope that has the column gives the type. With several items in one scope the
    // first in FROM order does. `type` may be null when only the existence matters.
    for (Scope* s = scope_; s; s = s->parent)
      for (const auto& e : s->entries)
        if (hasColumn(e, col)) {
          if (type) *type = columnType(e, col);
          return true;
        }
    return false;
  }

  // the alias of the table in the current select that has a column of this name
  std::string ownerOf(const std::string& col) const {
    // Looks in the current select alone, unlike anyColumn(): a (+) joins a table of this FROM, so
    // a column of an outer select cannot carry it.
    if (scope_)
      for (const auto& e : scope_->entries)
        if (hasColumn(e, col)) return e.alias;
    fail(904, "\"" + col + "\": invalid identifier");
  }
  void markOuter(const std::string& alias) {
    // Marks of the same table may repeat within one condition; a second table in it has no LEFT
    // JOIN equivalent here and is refused.
    if (!outerAlias_.empty() && outerAlias_ != alias) unsupported("Oracle outer join operator (+) on two tables");
    outerAlias_ = alias;
    outerSeen_ = true;
  }

  // --- queries
  QueryResult query(bool scalar = false);
  QueryResult core(bool scalar, std::string& limitOut);
  bool isCompoundAhead() const;
  size_t findFrom() const;
  std::string fromList();
  std::string fromItem();
  std::string orderBy(bool keys = true, const std::vector<Item>* items = nullptr);
  std::vector<std::string> exprList();

  // --- expressions
  E expr();
  E orExpr();
  E andExpr();
  E notExpr();
  E predicate();
  E additive();
  E mult();
  E unary();
  E primary();
  E chain();
  // marks `e` as a reference to column `name` of the scope being read
  void columnRef(E& e, const std::string& name) {
    e.isColumn = true;
    e.colName = name;
    // Tells the ROWNUM limit being read that its value depends on the row. A column read in the
    // scope of a nested subquery leaves the mark alone, as that subquery has a scope of its own.
    rownumRow_ = rownumRow_ || scope_ == rownumScope_;
  }
  E call(const std::string& name, std::vector<std::string> parts, const std::string& lnk);
  std::string decodeAsCase(const std::vector<E>& a);
  E subqueryExpr(bool scalar);
  // The arguments of a call; argNames_ gets each one's name ("" when positional, "X" for "X => v").
  std::string args(std::vector<E>& out, bool& star, bool& distinct);
  static bool anyNamed(const std::vector<std::string>& names);
  std::string arrange(const std::string& callee, const std::vector<server::ProcParam>& params, const std::vector<E>& a,
                      const std::vector<std::string>& names);
  static std::string literal(const Variant& v);
  const FunctionEntry* namedFunction(const std::string& name) const {
    auto it = st_->functions.find(name);
    if (it == st_->functions.end()) return nullptr;
    // Goes through the registered entries from the last one back, so of several with named
    // parameters the latest counts.
    for (auto f = it->second.rbegin(); f != it->second.rend(); ++f)
      if ((*f)->named) return f->get();
    return nullptr;
  }
  std::string tableFunction();
  // A call without parentheses: no arguments, or the defaults of every named parameter.
  std::string noArguments(const std::string& fn, const FunctionEntry* zeroArity) {
    // A function registered without parameters needs no argument text. Otherwise the defaults are
    // written out, and arrange() refuses the call when a parameter has none.
    const FunctionEntry* nf = zeroArity ? nullptr : namedFunction(fn);
    return nf ? arrange(fn, nf->params, {}, {}) : std::string();
  }
  E listagg(const std::vector<E>& a, bool distinct, const std::vector<std::string>& names);
  std::string overClause();
  E finishConcat(std::vector<E>& parts);

  // --- statements
  std::shared_ptr<Translation> insertStmt();
  // The translation of one INSERT (I), UPDATE (U) or DELETE (D), and its end: no RETURNING, nothing
  // after the statement, the SQLite text recorded.
  static std::shared_ptr<Translation> dmlTranslation(char dml);
  std::shared_ptr<Translation> finishDml(const std::shared_ptr<Translation>& tr, std::string sql);
  std::shared_ptr<Translation> updateStmt();
  std::shared_ptr<Translation> deleteStmt();
  std::shared_ptr<Translation> createStmt();
  std::shared_ptr<Translation> dropStmt();
  std::shared_ptr<Translation> alterStmt();
  void addReference(Translation& tr, const std::string& table, const std::string& cname);
  std::string targetTable(std::string& aliasOut, std::string& tableOut);
  std::string columnDefs(const std::string& table, std::vector<std::pair<std::string, ColType>>& cols,
                         std::vector<std::string>& extra);
  std::string typeSpec(ColType& ct);
  void endOfStatement() {
    // One closing semicolon is allowed and dropped. Anything after it is ORA-00933, so a text
    // holds a single statement.
    acceptOp(";");
    if (peek().k != TK::End) fail(933, "SQL command not properly ended near " + near());
  }
};


E Parser::expr() { return orExpr(); }

E Parser::orExpr() {
  // The first operand is read before it is known that an OR follows, so it may already have turned
  // a ROWNUM condition into a limit or moved a (+) condition to its join. Both checks after the OR
  // catch that, as under OR neither rewriting keeps its meaning.
  E l = andExpr();
  while (isId("OR")) {
    ++i_;
    if (rownumTop_ && (!rownumLimit_.empty() || rownumNone_)) unsupported("ROWNUM under OR");
    if (rownumTop_ && segments_ && outerCount_ > 0) fail(1719, "outer join operator (+) not allowed in operand of OR or IN");
    bool saved = rownumTop_;
    // The later operands are read with the flag down, so a ROWNUM in them is refused and does not
    // become a limit of the whole select.
    rownumTop_ = false;
    E r = andExpr();
    rownumTop_ = saved;
    l.sql = l.sql + " OR " + r.sql;
    l.t = {OraType::Number};
    l.isColumn = l.strLit = false;
  }
  return l;
}

E Parser::andExpr() {
  // Both are needed for a (+): the position in the WHERE, and a FROM cut into segments for the
  // condition to go to.
  bool top = rownumTop_ && segments_;
  auto conjunct = [&]() {
    if (top) {
      outerAlias_.clear();
      outerSeen_ = false;
    }
    E c = notExpr();
    if (top && outerSeen_) {
      // "B.X (+) = A.Y": a condition of the outer join of B
      bool placed = false;
      for (auto& g : *segments_)
        for (const auto& a : g.aliases)
          if (a == outerAlias_ && !placed) {
            if (g.joined) unsupported("Oracle outer join operator (+) on a table of an ANSI join");
            // The condition changes places: for A.ID = B.ID (+) AND A.X = 2 the segment of B keeps
            // the first comparison for its ON, and the WHERE reads 1 AND "A"."X" = 2. The constant
            // keeps the chain of ANDs well formed.
            g.outerConds.push_back(c.sql);
            placed = true;
          }
      if (!placed) unsupported("Oracle outer join operator (+) on " + outerAlias_);
      ++outerCount_;
      outerSeen_ = false;
      c.sql = "1";
    }
    return c;
  };
  E l = conjunct();
  while (isId("AND")) {
    ++i_;
    E r = conjunct();
    l.sql = l.sql + " AND " + r.sql;
    l.t = {OraType::Number};
    l.isColumn = l.strLit = false;
  }
  return l;
}

E Parser::notExpr() {
  if (acceptId("NOT")) {
    bool saved = rownumTop_;
    // Under NOT a comparison with ROWNUM would select the rows past the limit, which a LIMIT
    // cannot express, so the flag is lowered for the operand.
    rownumTop_ = false;
    E e = notExpr();
    rownumTop_ = saved;
    return {"NOT " + e.sql, {OraType::Number}};
  }
  return predicate();
}

E Parser::predicate() {
  if (rownumTop_ && isId("ROWNUM") && peek(1).k == TK::Op && peek(2).k == TK::Num &&
      (eq(peek(1).s, ">") || eq(peek(1).s, ">="))) {
    // ROWNUM counts the rows as they are kept: above 1 no row is ever kept, so nothing is selected;
    // at or above a count of 1 or less every row is
    const double n = std::strtod(peek(2).s.c_str(), nullptr);
    // With > 0 every row stays and with > 1 none; with >= 1 every row stays and with >= 2 none.
    // The first row has number 1, and as long as it is refused the next candidate is number 1
    // again.
    const bool none = eq(peek(1).s, ">") ? n >= 1 : n > 1;
    i_ += 3;
    if (none) rownumNone_ = true;
    return {"1", {OraType::Number}};
  }
  if (rownumTop_ && isId("ROWNUM") && peek(1).k == TK::Op) {
    std::string op = peek(1).s;
    if (eq(op, "=") || eq(op, "<=") || eq(op, "<")) {
      i_ += 2;
      bool saved = rownumTop_;
      rownumTop_ = false;
      // Saved and put back because the value may hold a subquery with a ROWNUM limit of its own,
      // which sets these same two fields.
      Scope* savedScope = rownumScope_;
      const bool savedRow = rownumRow_;
      rownumScope_ = scope_;
      rownumRow_ = false;
      E v = additive();
      const bool row = rownumRow_;
      rownumScope_ = savedScope;
      rownumRow_ = savedRow;
      rownumTop_ = saved;
      if (v.isColumn || row) unsupported("ROWNUM in this position");  // against the rows' own values
      // the rows kept are the first ones whose numbers 1, 2, ... all pass: `<= e` keeps floor(e) of
      // them, `< e` ceil(e) - 1, `= e` one when e is 1 (a NULL none); several limits, the least
      std::string limit;
      if (eq(op, "=")) {
        if (eq(v.sql, "1"))
          limit = "1";
        else if (!v.sql.empty() && v.sql.find_first_not_of("0123456789.") == std::string::npos)
          rownumNone_ = true;  // ROWNUM = n > 1 selects nothing
        else
          limit = "CASE WHEN (" + v.sql + ") = 1 THEN 1 ELSE 0 END";
      } else {
        // With < 5.5 the whole part is 5 and differs from the value, so 5 rows stay; with < 5 it
        // is equal and 4 stay; with <= 5.9 the cast gives 5.
        const std::string whole = "CAST((" + v.sql + ") AS INTEGER)";
        limit = eq(op, "<") ? "CASE WHEN (" + v.sql + ") = " + whole + " THEN " + whole + " - 1 ELSE " + whole + " END" : whole;
        // A NULL limit becomes 0 rows through COALESCE. MAX(0, ...) is needed because SQLite reads
        // a negative LIMIT as no limit at all, so ROWNUM <= -1 would give every row.
        limit = "MAX(0, COALESCE(" + limit + ", 0))";
      }
      // Two conditions such as ROWNUM <= 10 AND ROWNUM <= :N keep the smaller count. MIN with two
      // arguments is SQLite's scalar function here, not the aggregate.
      if (!limit.empty()) rownumLimit_ = rownumLimit_.empty() ? limit : "MIN(" + rownumLimit_ + ", " + limit + ")";
      // The condition is now in the limit, and a constant true takes its place in the WHERE.
      return {"1", {OraType::Number}};
    }
  }
  E l = additive();
  bool neg = false;
  // NOT is consumed only when one of the three operators follows, so that a stray one is left for
  // the caller to refuse.
  if (isId("NOT") && (isId("IN", 1) || isId("LIKE", 1) || isId("BETWEEN", 1))) {
    neg = true;
    ++i_;
  }
  const Tok& k = peek();
  if (k.k == TK::Op && (eq(k.s, "=") || eq(k.s, "<>") || eq(k.s, "!=") || eq(k.s, "^=") || eq(k.s, "<") || eq(k.s, ">") ||
                        eq(k.s, "<=") || eq(k.s, ">="))) {
    // Oracle's three spellings of "not equal" become one, so the tests further down need to know
    // only "<>".
    std::string op = eq(k.s, "!=") || eq(k.s, "^=") ? "<>" : k.s;
    ++i_;
    if (isId("ANY") || isId("SOME") || isId("ALL")) {
      bool all = isId("ALL");
      ++i_;
      if (!(isOp("(") && (isId("SELECT", 1) || isId("WITH", 1)))) unsupported("ANY/ALL over a list");
      E q = subqueryExpr(false);
      // "= ANY" is membership and "<> ALL" is its negation, both of which SQLite can write with
      // IN. Other operators with ANY or ALL have no such form and are refused.
      if (eq(op, "=") && !all) return {l.sql + " IN " + q.sql, {OraType::Number}};
      if (eq(op, "<>") && all) return {l.sql + " NOT IN " + q.sql, {OraType::Number}};
      unsupported(op + (all ? " ALL" : " ANY") + " (subquery)");
    }
    E r = additive();
    if (l.strLit && r.strLit) {
      // two literals compare blank-padded, as two CHAR values do
      padLiteral(l, literalChars(r));
      padLiteral(r, literalChars(l));
    }
    // Comes before coerce(): a text column facing a number bind must already count as a number
    // when the two sides are adjusted to each other.
    numberBindAgainstText(l, r);
    numberBindAgainstText(r, l);
    // coerce() changes only its first argument, guided by the type of the second, so both
    // directions are needed. The right side goes first, and the left then sees its new type.
    coerce(r, l);
    coerce(l, r);
    // Values of unknown type, such as binds, pass this test too, so a chain compared with a bind
    // uses the decimal comparison; dates and texts do not.
    auto plain = [](const E& e) { return e.t.type != OraType::Date && e.t.type != OraType::String; };
    if ((hasWhole(l) || hasWhole(r)) && plain(l) && plain(r)) {
      // NUMBER arithmetic compares by its whole decimal value
      std::string cmp = "__KCMP(" + wholeSql(l) + ", " + wholeSql(r) + ")";
      if (eq(op, "=") || eq(op, "<>")) {
        // against a value as a column keeps it: one value has one kept form, so the equality of
        // the database finds it, through an index too
        std::string same = hasWhole(l) && hasWhole(r) ? cmp + " = 0"
                           : hasWhole(r)             ? l.sql + " = __KSTORED(" + r.exact + ")"
                                                     : "__KSTORED(" + l.exact + ") = " + r.sql;
        // The inequality is written as the NOT of the equality. When an operand is NULL both stay
        // NULL, and the row is left out as Oracle leaves it out.
        return {eq(op, "=") ? "(" + same + ")" : "NOT (" + same + ")", {OraType::Number}};
      }
      // the comparison of the doubles, which the decimal one implies, stays in front for the index
      // of a column that keeps only doubles
      const E& other = hasWhole(l) ? r : l;
      if (hasWhole(l) == hasWhole(r) || !other.isColumn || mayKeepDigits(other))
        return {"(" + cmp + " " + op + " 0)", {OraType::Number}};
      // The test in front is loosened, < to <= and > to >=, because two decimals that differ in
      // their last digits may share one double. A strict test of the doubles would then lose a row
      // that the decimal comparison accepts.
      std::string loose = eq(op, "<") ? "<=" : eq(op, ">") ? ">=" : op;
      return {"(" + l.sql + " " + loose + " " + r.sql + " AND " + cmp + " " + op + " 0)", {OraType::Number}};
    }
    if (!eq(op, "=") && !eq(op, "<>") && (mayKeepDigits(l) || mayKeepDigits(r)) && plain(l) && plain(r))
      return {"(__KCMP(" + l.sql + ", " + r.sql + ") " + op + " 0)", {OraType::Number}};
    return {l.sql + " " + op + " " + r.sql, {OraType::Number}};
  }
  if (acceptId("IN")) {
    if (isOp("(") && (isId("SELECT", 1) || isId("WITH", 1))) {
      E q = subqueryExpr(false);
      return {l.sql + (neg ? " NOT IN " : " IN ") + q.sql, {OraType::Number}};
    }
    expectOp("(");
    std::string list;
    // One number in the list is enough to have a text column compared as numbers. The column can
    // be wrapped only after the whole list is read, so the finding is kept here until then.
    bool numbers = false;
    do {
      E e = expr();
      coerce(e, l);
      numbers = numbers || e.t.type == OraType::Number || (e.isBind && isNumberBind(e.bindName));
      // a number with more digits than a double holds, as a column keeps it
      list += (list.empty() ? "" : ", ") + (hasWhole(e) ? "__KSTORED(" + e.exact + ")" : e.sql);
    } while (acceptOp(","));
    expectOp(")");
    if (numbers && l.t.type == OraType::String) coerce(l, E{"", {OraType::Number}});
    return {l.sql + (neg ? " NOT IN (" : " IN (") + list + ")", {OraType::Number}};
  }
  if (acceptId("BETWEEN")) {
    // The bounds are read with additive(), not expr(): the latter would take the AND between them
    // for the logical operator.
    E a = additive();
    expectId("AND");
    E b = additive();
    numberBindAgainstText(l, a);
    numberBindAgainstText(l, b);
    if (l.t.type == OraType::String && (a.t.type == OraType::Number || b.t.type == OraType::Number))
      coerce(l, E{"", {OraType::Number}});
    coerce(a, l);
    coerce(b, l);
    if (mayKeepDigits(l) ||
        ((hasWhole(a) || hasWhole(b)) && l.t.type != OraType::Date && l.t.type != OraType::String)) {
      // Written as two decimal comparisons that include both ends, as BETWEEN does. The tested
      // expression therefore stands twice in the text. NOT goes in front of the parentheses around
      // the pair.
      std::string in = "(__KCMP(" + l.sql + ", " + wholeSql(a) + ") >= 0 AND __KCMP(" + l.sql + ", " + wholeSql(b) + ") <= 0)";
      return {neg ? "NOT " + in : in, {OraType::Number}};
    }
    return {l.sql + (neg ? " NOT BETWEEN " : " BETWEEN ") + a.sql + " AND " + b.sql, {OraType::Number}};
  }
  if (acceptId("LIKE")) {
    E p = additive();
    // a number or a date is matched by its text, as TO_CHAR writes it without a format
    for (E* x : {&l, &p}) {
      // Done on both sides, so a date column LIKE '%24' matches the text of the date in the
      // session's format, not the stored day number.
      if (x->t.type == OraType::Date) x->sql = "__KD2S(" + x->sql + ")";
      else if (x->t.type == OraType::Number) x->sql = "TO_CHAR(" + wholeSql(*x) + ")";
    }
    std::string s = l.sql + (neg ? " NOT LIKE " : " LIKE ") + p.sql;
    if (acceptId("ESCAPE")) s += " ESCAPE " + additive().sql;
    return {s, {OraType::Number}};
  }
  if (acceptId("IS")) {
    bool n = acceptId("NOT");
    expectId("NULL");
    return {l.sql + (n ? " IS NOT NULL" : " IS NULL"), {OraType::Number}};
  }
  // No operator followed, so the operand goes back with its flags and type. That is how a plain
  // column in a select list keeps its name and type on the way up.
  return l;
}

// A literal or a bind compared with a DATE or NUMBER column is converted as Oracle converts it:
// text in the session's date format, numbers with the session's decimal character.
bool isNumberLiteral(const std::string& s) {
  // The first character must be a digit, so a signed number or an expression in parentheses does
  // not count as a literal.
  return !s.empty() && s.find_first_not_of("0123456789.eE+-") == std::string::npos &&
         std::isdigit(static_cast<unsigned char>(s[0]));
}

// The characters of a text literal ('it''s' has 4), and the literal padded with blanks to n of them.
int literalChars(const E& v) {
  int chars = 0;
  // The loop leaves out the quotes at both ends. A doubled quote counts once, and the following
  // bytes of a UTF-8 character (10xxxxxx) do not count, so 'é' has one character though two bytes.
  for (size_t k = 1; k + 1 < v.sql.size(); ++k) {
    unsigned char c = static_cast<unsigned char>(v.sql[k]);
    if (c == '\'' && v.sql[k + 1] == '\'') ++k;
    if ((c & 0xC0) != 0x80) ++chars;
  }
  return chars;
}

void padLiteral(E& v, int n) {
  if (v.sql.size() < 2) return;
  int chars = literalChars(v);
  // The blanks go before the closing quote: 'AB' padded to 4 becomes 'AB  '. A literal already as
  // long or longer stays as it is; nothing is cut.
  if (chars < n) v.sql.insert(v.sql.size() - 1, std::string(static_cast<size_t>(n - chars), ' '));
}

// A text compared with a number is converted to a number ('007' = 7; a text that is no number is
// ORA-01722); a literal compared with a CHAR(n) column is blank-padded to n; a date compared with a
// number is ORA-00932.
void coerce(E& v, const E& other) {
  // Only a column or a written number is refused here. A computed number or a bind passes, since
  // its type is less certain at this point.
  if (other.t.type == OraType::Date && v.t.type == OraType::Number && (v.isColumn || isNumberLiteral(v.sql)))
    fail(932, "inconsistent datatypes: expected DATE got NUMBER");
  if (other.t.type == OraType::Number && v.t.type == OraType::String) {
    // The piece now is a call, so the literal flag must fall; otherwise a later padding would
    // insert blanks inside the parentheses.
    v.sql = "TO_NUMBER(" + v.sql + ")";
    v.t = {OraType::Number};
    v.strLit = false;
    return;
  }
  // For a CHAR(5) column the literal 'AB' becomes 'AB   ', the form in which the column keeps it,
  // so the comparison can stay a plain equality.
  if (other.t.blankPadded && other.t.length > 0 && v.strLit && v.sql.size() >= 2) {
    padLiteral(v, other.t.length);
    return;
  }
  if (other.t.type == OraType::Date) {
    // Literals and binds take different functions, as a literal is known to be text while a bind
    // may hold a text or already a day number. Any other text compared with a date stays as it is.
    if (v.strLit)
      v.sql = "TO_DATE(" + v.sql + ")";
    else if (v.isBind)
      v.sql = "__KDATEFIX(" + v.sql + ")";
  } else if (other.isColumn && other.t.type == OraType::Number && v.isBind && v.t.type != OraType::Date && !v.numberBind) {
    // (a bind that holds a number is compared as it is: TO_NUMBER would give it back as it came)
    v.sql = "TO_NUMBER(" + v.sql + ")";
  }
}

E Parser::finishConcat(std::vector<E>& parts) {
  // All operands go into one call, so A || B || C becomes __KCAT(A, B, C) instead of nested calls.
  // Dates are first turned into text, and NUMBER chains go in with all their digits.
  std::string s = "__KCAT(";
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k) s += ", ";
    s += parts[k].t.type == OraType::Date ? "__KD2S(" + parts[k].sql + ")" : wholeSql(parts[k]);
  }
  s += ")";
  return {s, {OraType::String}};
}

// Text in arithmetic is converted the way Oracle does it (TO_NUMBER under the session's settings).
void numeric(E& e) {
  if (e.t.type == OraType::String) {
    e.sql = "TO_NUMBER(" + e.sql + ")";
    e.t = {OraType::Number};
    e.strLit = false;
  }
}

E Parser::additive() {
  // "+", "-" and "||" have one precedence and group from the left. Operands of "||" gather in
  // `cat`, and a following "+" or "-" closes them first: A || B + 1 adds 1 to the number that the
  // joined text makes.
  E acc = mult();
  std::vector<E> cat;
  bool inCat = false;
  for (;;) {
    if (isOp("||")) {
      ++i_;
      if (!inCat) {
        cat.clear();
        cat.push_back(acc);
        inCat = true;
      }
      cat.push_back(mult());
      continue;
    }
    if (isOp("+") || isOp("-")) {
      std::string op = peek().s;
      ++i_;
      if (inCat) {
        acc = finishConcat(cat);
        inCat = false;
      }
      E r = mult();
      // Both sides are converted before their types are looked at, so a text operand counts as a
      // number in the choice below.
      numeric(acc);
      numeric(r);
      ColType t;
      OraType a = acc.t.type, b = r.t.type;
      // dates are day numbers: their arithmetic stays native; NUMBER arithmetic is decimal
      bool dates = true;
      if (a == OraType::Date && b == OraType::Date && eq(op, "-"))
        t.type = OraType::Number;
      else if (a == OraType::Date && (b == OraType::Number || b == OraType::Unknown))
        t.type = OraType::Date;
      else if (b == OraType::Date && eq(op, "+") && (a == OraType::Number || a == OraType::Unknown))
        t.type = OraType::Date;
      else {
        dates = false;
        if (a == OraType::Number && b == OraType::Number) t.type = OraType::Number;
      }
      if (dates) {
        // the days as the database adds them: a NUMBER kept whole becomes its double
        auto days = [](const E& e) {
          // Dates, written numbers and binds go in as they stand, so SYSDATE + 1 becomes
          // __KSYSDATE() + 1. Any other number is passed through __KDAYS first.
          return e.t.type == OraType::Date || isNumberLiteral(e.sql) || e.isBind ? e.sql : "__KDAYS(" + e.sql + ")";
        };
        acc = {days(acc) + " " + op + " " + days(r), t};
      }
      else
        acc = decimalStep(eq(op, "+") ? "__KADD" : "__KSUB", acc, r, t);
      continue;
    }
    break;
  }
  if (inCat) acc = finishConcat(cat);
  return acc;
}

E Parser::mult() {
  // Stands one level below additive(), which is what makes "*" and "/" bind tighter. Results chain
  // from the left: A * B / C becomes __KDIV(__KMULX(A, B), C).
  E acc = unary();
  while (isOp("*") || isOp("/")) {
    std::string op = peek().s;
    ++i_;
    E r = unary();
    numeric(acc);
    numeric(r);
    // NUMBER arithmetic is decimal, as on the server
    acc = decimalStep(eq(op, "/") ? "__KDIV" : "__KMUL", acc, r, {OraType::Number});
  }
  return acc;
}

E Parser::unary() {
  if (isOp("-") || isOp("+")) {
    std::string op = peek().s;
    ++i_;
    E e = unary();
    // A sign in front of an untyped operand, such as a bind, makes it a number; otherwise the type
    // of the operand stays.
    E n{op + e.sql, e.t.type == OraType::Unknown ? ColType{OraType::Number} : e.t};
    if (hasWhole(e)) {
      // The whole form has to be negated as well, by subtracting it from 0 in decimal; without it
      // the next step of the chain would fall back to the double.
      n.exact = op == "-" ? "__KSUBX(0, " + e.exact + ")" : e.exact;
      n.exactOf = n.sql;
    }
    return n;
  }
  return primary();
}

E Parser::subqueryExpr(bool scalar) {
  expectOp("(");
  // The query in parentheses must not leave traces in the select around it: its ROWNUM limit,
  // aggregates and window functions are its own. They are put aside here and restored after the
  // query.
  bool savedTop = rownumTop_;
  std::string savedLimit = rownumLimit_;
  bool savedNone = rownumNone_, savedSel = inSelectList_;
  int savedAgg = aggSeen_;
  bool savedWin = windowSeen_;
  rownumTop_ = false;
  inSelectList_ = false;
  QueryResult q = query(scalar);
  rownumTop_ = savedTop;
  rownumLimit_ = savedLimit;
  rownumNone_ = savedNone;
  inSelectList_ = savedSel;
  aggSeen_ = savedAgg;
  windowSeen_ = savedWin;
  expectOp(")");
  E e{"(" + q.sql + ")", {}};
  // A subquery of one column has the type of that column; one with several columns serves for IN
  // or a row assignment and stays untyped.
  if (q.items.size() == 1) e.t = q.items[0].t;
  return e;
}

E Parser::primary() {
  const Tok& k = peek();
  switch (k.k) {
    case TK::Num: {
      ++i_;
      E e{k.s, {OraType::Number}};
      // a literal with more digits than a double holds keeps them for the arithmetic around it
      size_t digits = 0;
      // Counts the significant digits of the mantissa: leading zeros and the exponent do not
      // count, so 0.00123 has 3 and 1.50e10 has 3.
      for (char c : k.s.substr(0, k.s.find_first_of("eE")))
        if (std::isdigit(static_cast<unsigned char>(c)) && (digits || c != '0')) ++digits;
      if (digits > 15) {
        e.exact = "__KNUMX('" + k.s + "')";
        e.exactOf = e.sql;
      }
      return e;
    }
    case TK::Str: {
      ++i_;
      // Oracle treats the empty text as NULL, so '' is written as NULL and compares and joins the
      // way Oracle has it.
      if (k.s.empty()) return {"NULL", {}};
      std::string s = "'";
      for (char c : k.s) {
        if (c == '\'') s.push_back('\'');
        s.push_back(c);
      }
      s.push_back('\'');
      E e{s, {OraType::String}};
      e.strLit = true;
      return e;
    }
    case TK::Bind: {
      ++i_;
      // A bind has no type of its own; only the caller's list of date and number binds tells more.
      // The uses around it, coerce() for one, convert it by what it meets.
      E e{bind(k.s), {}};
      e.isBind = true;
      e.bindName = k.s;
      if (!dateBinds_.empty() && isDateBind(k.s)) e.t.type = OraType::Date;
      if (!dateBinds_.empty() && isNumberBind(k.s)) e.numberBind = true;
      return e;
    }
    case TK::Op: {
      if (eq(k.s, "(")) {
        // A query in the place of a value has to give at most one row, so it is read as scalar.
        // IN, EXISTS and ANY call subqueryExpr() themselves without that check.
        if (isId("SELECT", 1) || isId("WITH", 1)) return subqueryExpr(true);
        ++i_;
        bool saved = rownumTop_;
        // Inside parentheses a condition is no longer one of the top-level ANDs, so neither ROWNUM
        // nor (+) is taken there.
        rownumTop_ = false;
        E e = expr();
        if (isOp(",")) {
          // A list in parentheses, as in (A, B) IN (SELECT ...). The row value has no single type
          // and is passed on untyped.
          std::string s = "(" + e.sql;
          while (acceptOp(",")) s += ", " + expr().sql;
          expectOp(")");
          rownumTop_ = saved;
          return {s + ")", {}};
        }
        expectOp(")");
        rownumTop_ = saved;
        // Asked before `sql` changes, because the answer depends on `sql` being equal to
        // `exactOf`. The latter is then renewed, so (A + B) * C still works on all digits.
        bool whole = hasWhole(e);
        e.sql = "(" + e.sql + ")";
        if (whole) e.exactOf = e.sql;
        // The text now begins with a parenthesis, and padding it like a literal would put the
        // blanks after the closing quote.
        e.strLit = false;
        return e;
      }
      fail(936, "missing expression near " + near());
    }
    case TK::QId:
    case TK::Id:
      return chain();
    case TK::End:
      fail(936, "missing expression at end of statement");
  }
  fail(936, "missing expression");
}

std::string Parser::args(std::vector<E>& out, bool& star, bool& distinct) {
  expectOp("(");
  // Arguments are not conditions of the WHERE, so the flag is lowered while they are read and
  // restored behind the closing parenthesis.
  bool saved = rownumTop_;
  rownumTop_ = false;
  std::string s;
  star = distinct = false;
  // Collected in a local list because an argument may be a call itself and would overwrite
  // argNames_. The member is set at the very end, when no more nested calls can come.
  std::vector<std::string> names;
  if (acceptOp("*")) {
    star = true;
    s = "*";
  } else if (!isOp(")")) {
    if (acceptId("DISTINCT")) {
      distinct = true;
      s = "DISTINCT ";
    } else {
      acceptId("ALL");
    }
    do {
      std::string argName;
      if ((peek().k == TK::Id || peek().k == TK::QId) && isOp("=>", 1)) {
        argName = peek().s;
        i_ += 2;
      } else if (!names.empty() && !names.back().empty()) {
        // The name of the last argument is enough to test: once one is named, all after it must
        // be, so a positional one here is refused at its first appearance.
        fail(6553, "PLS-312: a positional parameter association may not follow a named association");
      }
      E e = expr();
      // The comma depends on the arguments read so far, not on the text, since the text may
      // already hold "DISTINCT ".
      s += (out.empty() ? "" : ", ") + e.sql;
      out.push_back(std::move(e));
      names.push_back(std::move(argName));
    } while (acceptOp(","));
  }
  expectOp(")");
  rownumTop_ = saved;
  argNames_ = std::move(names);
  return s;
}

bool Parser::anyNamed(const std::vector<std::string>& names) {
  for (const auto& n : names)
    if (!n.empty()) return true;
  return false;
}

// The arguments of a call in the order of the parameters: positional ones first, named ones by the
// parameter's name, left-out ones by the parameter's default.
std::string Parser::arrange(const std::string& callee, const std::vector<server::ProcParam>& params,
                            const std::vector<E>& a, const std::vector<std::string>& names) {
  auto wrong = [&]() -> std::string { fail(6553, "PLS-306: wrong number or types of arguments in call to '" + callee + "'"); };
  if (a.size() > params.size()) wrong();
  // One place for each parameter, pointing at the argument that fills it. For parameters A, B with
  // default 5, and C, the call F(1, C => 3) fills the first and third places and gives "1, 5, 3".
  std::vector<const E*> slot(params.size(), nullptr);
  for (size_t k = 0; k < a.size(); ++k) {
    size_t p = k;
    if (k < names.size() && !names[k].empty()) {
      // The size of the list serves as "not found". Tokens hold unquoted names in capitals, so the
      // parameter's name is raised before the comparison.
      p = params.size();
      for (size_t q = 0; q < params.size(); ++q)
        if (Upper(params[q].name.toStdString()) == names[k]) p = q;
      if (p == params.size()) wrong();
    }
    if (slot[p]) fail(6553, "PLS-703: multiple instances of named argument in list");
    slot[p] = &a[k];
  }
  std::string s;
  for (size_t p = 0; p < params.size(); ++p) {
    std::string v;
    if (slot[p])
      v = slot[p]->sql;
    else if (params[p].defaultValue)
      v = literal(*params[p].defaultValue);
    else
      wrong();
    s += (p ? ", " : "") + v;
  }
  return s;
}

// A value as an SQL literal (a parameter's default).
std::string Parser::literal(const Variant& v) {
  switch (v.type()) {
    case Variant::Type::Null:
      return "NULL";
    case Variant::Type::Boolean:
      return v.toBool() ? "1" : "0";
    case Variant::Type::Integer:
      return std::to_string(v.toInt());
    case Variant::Type::Float:
    case Variant::Type::DateTime: {
      char buf[40];
      // Seventeen significant digits are enough to read a double back unchanged. A date is first
      // brought to the day number in which dates are stored.
      std::snprintf(buf, sizeof buf, "%.17g", v.type() == Variant::Type::DateTime ? StoredDate(v.toFloat()) : v.toFloat());
      std::string r = buf;
      // A whole value prints without a dot, and SQLite would read "5" as an integer; "5.0" stays a
      // floating-point number.
      if (r.find_first_of(".e") == std::string::npos) r += ".0";
      return r;
    }
    case Variant::Type::String: {
      std::string t = v.toString().toStdString();
      // An empty default is NULL here too, just as the literal '' is in primary().
      if (t.empty()) return "NULL";
      std::string r = "'";
      for (char c : t) {
        if (c == '\'') r.push_back('\'');
        r.push_back(c);
      }
      return r + "'";
    }
    case Variant::Type::Blob: {
      static const char* hex = "0123456789ABCDEF";
      std::string r = "X'";
      for (unsigned char c : v.toBlob().toStdString()) {
        // High half of the byte first, then the low one: the byte 0x4F is written as 4F inside
        // X'...'.
        r.push_back(hex[c >> 4]);
        r.push_back(hex[c & 15]);
      }
      return r + "'";
    }
  }
  return "NULL";
}

std::string Parser::overClause() {
  expectOp("(");
  std::string s = "OVER (";
  if (acceptId("PARTITION")) {
    expectId("BY");
    s += "PARTITION BY ";
    std::vector<std::string> l = exprList();
    for (size_t k = 0; k < l.size(); ++k) s += (k ? ", " : "") + l[k];
  }
  if (isId("ORDER")) s += " " + orderBy();
  // window frame: passed through word by word
  while (!isOp(")") && peek().k != TK::End) {
    s += " " + peek().s;
    ++i_;
  }
  expectOp(")");
  // Lets core() know that the select computes over its rows as a set: a ROWNUM limit must then cut
  // the rows before the window function sees them.
  windowSeen_ = true;
  return s + ")";
}

std::vector<std::string> Parser::exprList() {
  std::vector<std::string> l;
  do l.push_back(expr().sql);
  while (acceptOp(","));
  return l;
}

E Parser::chain() {
  // identifier chain: a.b.c, possibly a function call, a sequence or a pseudo-column
  std::vector<std::string> parts;
  // A quoted first name cannot be a keyword, a literal prefix or a pseudo-column, so the whole
  // block below is skipped for it and "DATE" can name a column.
  bool quoted0 = peek().k == TK::QId;
  parts.push_back(peek().s);
  ++i_;
  if (!quoted0 && parts.size() == 1) {
    const std::string& w = parts[0];
    if (eq(w, "NULL")) return {"NULL", {}};
    if (eq(w, "CASE")) {
      std::string s = "CASE";
      ColType t;
      bool first = true;
      // With an operand after CASE this is the simple form, where the WHENs hold values to
      // compare; without one they hold conditions. The text has the same shape in both.
      if (!isId("WHEN")) s += " " + expr().sql;
      while (acceptId("WHEN")) {
        E c = expr();
        expectId("THEN");
        E r = expr();
        // The type is that of the first branch that has one, so CASE WHEN X THEN NULL ELSE D END
        // takes the type of D through the ELSE.
        if (first || t.type == OraType::Unknown) t = r.t;
        first = false;
        s += " WHEN " + c.sql + " THEN " + r.sql;
      }
      if (acceptId("ELSE")) {
        E r = expr();
        if (t.type == OraType::Unknown) t = r.t;
        s += " ELSE " + r.sql;
      }
      expectId("END");
      return {s + " END", t};
    }
    if (eq(w, "EXISTS") && isOp("(")) {
      E q = subqueryExpr(false);
      return {"EXISTS " + q.sql, {OraType::Number}};
    }
    if (eq(w, "DATE") && peek().k == TK::Str) {
      std::string lit = peek().s;
      ++i_;
      Nls iso;
      try {
        double d = ParseDate(lit, "YYYY-MM-DD", iso);
        // The literal is worked out now and written as its day number, so the database has nothing
        // to convert for each row. It is read by its fixed pattern with a fresh Nls, not the
        // session's settings.
        return {std::to_string(static_cast<long long>(d)), {OraType::Date}};
      } catch (const OraError& e) {
        // The caught message already carries "ORA-nnnnn: ", 11 characters, and fail() writes that
        // prefix again, so it is cut here.
        fail(e.code, e.message.substr(11));
      }
    }
    if (eq(w, "TIMESTAMP") && peek().k == TK::Str) {
      // TIMESTAMP 'YYYY-MM-DD HH24:MI:SS[.FF]': a date with its time (the fraction of a second as a
      // fraction of the day)
      std::string lit = peek().s;
      ++i_;
      double frac = 0;
      // The dot counts as the start of a fraction only when it follows a colon. The fraction is
      // cut off before the parse, because the pattern ends at the seconds.
      if (size_t dot = lit.find('.'); dot != std::string::npos && lit.find(':') != std::string::npos && dot > lit.find(':')) {
        const std::string f = lit.substr(dot + 1);
        if (f.empty() || f.size() > 9 || f.find_first_not_of("0123456789") != std::string::npos)
          fail(1830, "date format picture ends before converting entire input string");
        // Half a second, "5" behind the dot, is 0.5 / 86400 of a day. At most nine digits are
        // accepted.
        frac = std::strtod(("0." + f).c_str(), nullptr) / 86400.0;
        lit.resize(dot);
      }
      Nls iso;
      try {
        double d = ParseDate(lit, "YYYY-MM-DD HH24:MI:SS", iso) + frac;
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", d);
        std::string v = buf;
        // A timestamp at midnight would print as a whole number; the added ".0" keeps it a
        // floating-point value like the others.
        if (v.find_first_of(".e") == std::string::npos) v += ".0";
        return {v, {OraType::Date}};
      } catch (const OraError& e) {
        fail(e.code, e.message.substr(11));
      }
    }
    if (eq(w, "SYSDATE") || eq(w, "CURRENT_DATE")) return {"__KSYSDATE()", {OraType::Date}};
    if (eq(w, "SYSTIMESTAMP") || eq(w, "CURRENT_TIMESTAMP") || eq(w, "LOCALTIMESTAMP"))
      return {"__KSYSTIMESTAMP()", {OraType::Date}};
    if (eq(w, "USER") && !isOp("(")) return {"__KUSER()", {OraType::String, 0, -1, 30}};
    if (eq(w, "UID") && !isOp("(")) return {"__KUID()", {OraType::Number}};
    if (eq(w, "ROWNUM")) {
      // In a select list ROWNUM numbers the rows. The limits of a WHERE were taken in predicate()
      // before coming here, so what is left is a position that cannot be translated.
      if (inSelectList_) return {"ROW_NUMBER() OVER ()", {OraType::Number, 10, 0}};
      unsupported("ROWNUM in this position");
    }
    if (eq(w, "LEVEL") || eq(w, "PRIOR") || eq(w, "CONNECT_BY_ROOT")) unsupported("hierarchical query (" + w + ")");
    if (eq(w, "INTERVAL")) unsupported("INTERVAL literal");
    if (eq(w, "CAST") && isOp("(")) {
      ++i_;
      E e = expr();
      expectId("AS");
      ColType ct;
      std::string ty = typeSpec(ct);
      expectOp(")");
      if (ct.type == OraType::Date) {
        // A text is converted by TO_DATE under the session's format. Other values go through
        // unchanged and only take the date type.
        if (e.strLit || e.t.type == OraType::String) return {"TO_DATE(" + e.sql + ")", ct};
        return {e.sql, ct};
      }
      // Oracle's conversions: text read as TO_NUMBER reads it (the session's decimal character; a text
      // that is no number is ORA-01722), NUMBER(p,s) rounded to its scale (ORA-01438 above its
      // precision), a number or date written as TO_CHAR writes it, a text longer than the type ORA-25137.
      if (ct.type == OraType::Number) {
        if (e.t.type == OraType::Date) fail(932, "inconsistent datatypes: expected NUMBER got DATE");
        std::string v = e.t.type == OraType::Number ? wholeSql(e) : "TO_NUMBER(" + e.sql + ")";
        // With a precision the value is rounded and checked by __KNUMFIX. A NUMBER cast to plain
        // NUMBER changes only its type and keeps its whole form for the steps around it.
        if (ct.precision > 0)
          return {"__KNUMFIX(" + v + ", " + std::to_string(ct.precision) + ", " + std::to_string(ct.scale) + ")", ct};
        if (e.t.type != OraType::Number) return {v, ct};
        E n = e;
        n.t = ct;
        // The result of a cast is no longer the column itself, so it must not lend its name to the
        // result set or be compared as a stored column.
        n.isColumn = false;
        return n;
      }
      if (ct.type == OraType::String || ct.type == OraType::Clob) {
        std::string v = e.t.type == OraType::Number ? "TO_CHAR(" + wholeSql(e) + ")"
                        : e.t.type == OraType::Date ? "__KD2S(" + e.sql + ")"
                                                    : "CAST(" + e.sql + " AS TEXT)";
        // The limit applies to character types with a length; a cast to CLOB stops at the
        // conversion to text. The last argument, 1 or 0, says whether the type is blank-padded.
        if (ct.type == OraType::String && ct.length > 0)
          v = "__KCASTLEN(" + v + ", " + std::to_string(ct.length) + ", " + (ct.blankPadded ? "1" : "0") + ")";
        return {v, ct};
      }
      return {e.sql, ct};
    }
    if (eq(w, "EXTRACT") && isOp("(")) {
      ++i_;
      std::string field = ident();
      expectId("FROM");
      E e = expr();
      expectOp(")");
      return {"__KEXTRACT('" + field + "', " + e.sql + ")", {OraType::Number}};
    }
    if (eq(w, "TRIM") && isOp("(")) {
      ++i_;
      std::string mode = "BOTH";
      bool hasMode = false;
      if (isId("LEADING") || isId("TRAILING") || isId("BOTH")) {
        mode = peek().s;
        ++i_;
        hasMode = true;
      }
      // TRIM(LEADING FROM X) names no character to cut, so a blank is put in. The other forms are
      // TRIM([mode] C FROM X), and TRIM(X), which keeps its own name.
      if (hasMode && acceptId("FROM")) {
        E s = expr();
        expectOp(")");
        return {"__KTRIM('" + mode + "', ' ', " + s.sql + ")", {OraType::String}};
      }
      E a = expr();
      if (acceptId("FROM")) {
        E s = expr();
        expectOp(")");
        return {"__KTRIM('" + mode + "', " + a.sql + ", " + s.sql + ")", {OraType::String}};
      }
      expectOp(")");
      return {"TRIM(" + a.sql + ")", {OraType::String}};
    }
  }
  // A dot is taken only with a name behind it, so the "A.*" of a call such as COUNT or of a select
  // list is not half consumed.
  while (isOp(".") && (peek(1).k == TK::Id || peek(1).k == TK::QId)) {
    ++i_;
    parts.push_back(peek().s);
    ++i_;
  }
  std::string lnk = link();
  bool outer = false;
  // Looked for before the test for a call: the opening parenthesis of (+) would otherwise make the
  // column a function name.
  if (isOp("(") && isOp("+", 1) && isOp(")", 2)) {
    if (!rownumTop_ || !segments_) unsupported("Oracle outer join operator (+) outside the AND conditions of a WHERE");
    i_ += 3;
    outer = true;
  }
  // The last part is the operation and what stands before it the sequence: SEQ.NEXTVAL becomes
  // __KNEXTVAL with the name of SEQ in the user's schema. A name that already has a schema is
  // kept.
  if (!quoted0 && parts.size() >= 2 && (parts.back() == "NEXTVAL" || parts.back() == "CURRVAL")) {
    std::vector<std::string> seq(parts.begin(), parts.end() - 1);
    std::string l2 = lnk.empty() ? link() : lnk;
    std::string name = seq.size() == 1 ? l2 + ownerAt(l2) + "." + seq[0] : l2 + join(seq);
    return {std::string(parts.back() == "NEXTVAL" ? "__KNEXTVAL('" : "__KCURRVAL('") + name + "')",
            {OraType::Number, 38, 0}};
  }
  // The simple name is handed on only when there is one part. For PKG.F it is empty, so no branch
  // for a built-in can match and the name is looked up as a server function.
  if (isOp("(")) return call(parts.size() == 1 ? parts[0] : std::string(), parts, lnk);
  // a column, or a server function called without parentheses
  if (parts.size() == 1) {
    ColType t;
    if (quoted0) {
      anyColumn(parts[0], &t);  // a quoted name is a column, typed as the unquoted one
    } else if (!anyColumn(parts[0], &t)) {
      // Columns come first, so one with the same name as a function hides it. A name that is
      // neither passes on as an untyped column.
      bool found = false;
      std::string fn = functionName(parts, lnk, 0, found);
      if (found) {
        const FunctionEntry* f = st_->findFunction(fn, 0);
        std::string argSql = noArguments(fn, f);
        // Called by its bare name, a function without arguments gets the parentheses SQLite
        // requires.
        E e{Quote(fn) + "(" + argSql + ")", {}};
        if (!f) f = namedFunction(fn);
        if (f) e.t = ParseDeclType(f->resultType == ColumnType::DateTime ? "DATE" : "");
        return e;
      }
    }
    // An unqualified column does not say which table the (+) marks, so the table is found by the
    // column; ORA-00904 when no table of this select has it.
    if (outer) markOuter(ownerOf(parts[0]));
    E e{Quote(parts[0]), t};
    columnRef(e, parts[0]);
    return e;
  }
  if (parts.size() == 2) {
    if (const ScopeEntry* se = findAlias(parts[0])) {
      if (outer) markOuter(parts[0]);
      E e{Quote(parts[0]) + "." + Quote(parts[1]), columnType(*se, parts[1])};
      columnRef(e, parts[1]);
      // Recorded only for real tables and views. decodeAsCase() relies on it to know that the
      // column is read straight from a table.
      if (!se->items) e.colTable = se->table;
      return e;
    }
  }
  if (outer) {
    if (parts.size() == 3 && findAlias(parts[1])) markOuter(parts[1]);
    else unsupported("Oracle outer join operator (+) on " + join(parts));
  }
  bool found = false;
  // A first part that is no alias may be a package: PKG.F without parentheses is a call. Aliases
  // were tried before, so an alias hides a package of the same name.
  std::string fn = functionName(parts, lnk, 0, found);
  if (found) {
    const FunctionEntry* f = st_->findFunction(fn, 0);
    std::string argSql = noArguments(fn, f);
    if (!f) f = namedFunction(fn);
    ColType t;
    if (f && f->resultType == ColumnType::DateTime) t.type = OraType::Date;
    if (f && (f->resultType == ColumnType::Integer || f->resultType == ColumnType::Float)) t.type = OraType::Number;
    if (f && f->resultType == ColumnType::String) t.type = OraType::String;
    return {Quote(fn) + "(" + argSql + ")", t};
  }
  if (parts.size() == 3) {
    // schema.table.column: the table's alias is its own name
    if (const ScopeEntry* se = findAlias(parts[1])) {
      E e{Quote(parts[1]) + "." + Quote(parts[2]), columnType(*se, parts[2])};
      columnRef(e, parts[2]);
      if (!se->items) e.colTable = se->table;
      return e;
    }
    fail(904, "\"" + join(parts) + "\": invalid identifier");
  }
  // Two parts that match neither an alias nor a function pass on as written, untyped.
  E e{Quote(parts[0]) + "." + Quote(parts[1]), {}};
  columnRef(e, parts[1]);
  return e;
}

// DECODE of a text column of a table by text codes, choosing among texts (the usual DECODE of a code
// into its caption): the database's own CASE, with the same result. A column of a table holds texts
// or nulls, a code that reads as no number equals no number's text, a null matches none of the codes
// and texts chosen stay texts. Empty when the call is not of that form.
std::string Parser::decodeAsCase(const std::vector<E>& a) {
  if (a.size() < 3) return {};
  // A code qualifies when it has a character that a number's text cannot have, so 'A1' does and
  // '12' does not. Texts that could spell an infinity or a not-a-number are left out, as is any
  // with "~".
  auto codigo = [](const E& x) {
    if (!x.strLit || x.sql.size() < 3) return false;
    // a code with a character no number's text has
    for (char c : x.sql.substr(1, x.sql.size() - 2))
      if (!std::strchr("0123456789+-.,eE ", c)) {
        std::string u = Upper(x.sql.substr(1, x.sql.size() - 2));
        return u.find("INF") == std::string::npos && u.find("NAN") == std::string::npos && u.find('~') == std::string::npos;
      }
    return false;
  };
  auto colunaTexto = [this](const E& x) {
    return x.isColumn && x.t.type == OraType::String && !x.colTable.empty() && st_->isTable(x.colTable);
  };
  auto texto = [&](const E& x) { return x.strLit || x.sql == "NULL" || colunaTexto(x); };
  if (!colunaTexto(a[0])) return {};
  // With four arguments, (X, code, text, default), there is one pair and one argument left over,
  // which is the default; with five there are two pairs and no default. A CASE without ELSE gives
  // NULL, as DECODE does.
  const size_t pares = (a.size() - 1) / 2;
  for (size_t k = 0; k < pares; ++k)
    if (!codigo(a[1 + 2 * k]) || !texto(a[2 + 2 * k])) return {};
  const bool padrao = (a.size() - 1) % 2 == 1;
  if (padrao && !texto(a.back())) return {};
  std::string s = "CASE " + a[0].sql;
  for (size_t k = 0; k < pares; ++k) s += " WHEN " + a[1 + 2 * k].sql + " THEN " + a[2 + 2 * k].sql;
  if (padrao) s += " ELSE " + a.back().sql;
  return s + " END";
}

// Oracle's built-ins that the embedded engine does not give: refused by name rather than as an
// unknown identifier.
bool refusedBuiltin(const std::string& name) {
  // Asked only after the user's own functions, so a schema that has a function by one of these
  // names keeps using it.
  static const std::unordered_set<std::string> names = {
      "TO_TIMESTAMP", "TO_TIMESTAMP_TZ", "TO_DSINTERVAL", "TO_YMINTERVAL", "NUMTODSINTERVAL", "NUMTOYMINTERVAL",
      "FROM_TZ", "NEW_TIME", "SYS_EXTRACT_UTC", "TZ_OFFSET", "PERCENTILE_CONT", "PERCENTILE_DISC", "STDDEV",
      "STDDEV_POP", "STDDEV_SAMP", "VARIANCE", "VAR_POP", "VAR_SAMP", "CORR", "COVAR_POP", "COVAR_SAMP",
      "RATIO_TO_REPORT", "WIDTH_BUCKET", "SOUNDEX", "DUMP", "VSIZE", "ORA_HASH", "STANDARD_HASH", "SYS_GUID",
      "USERENV", "SYS_CONTEXT", "EMPTY_CLOB", "EMPTY_BLOB", "TO_CLOB", "TO_NCHAR", "TO_NCLOB", "TO_MULTI_BYTE",
      "TO_SINGLE_BYTE", "NLSSORT", "NLS_UPPER", "NLS_LOWER", "NLS_INITCAP", "ASCIISTR", "UNISTR", "COMPOSE",
      "DECOMPOSE", "CONVERT", "RAWTOHEX", "HEXTORAW", "BIN_TO_NUM", "TO_BINARY_DOUBLE", "TO_BINARY_FLOAT",
      "INSTRB", "INSTRC", "INSTR2", "INSTR4", "LENGTHC", "LENGTH2", "LENGTH4", "SUBSTRC", "SUBSTR2", "SUBSTR4",
      "XMLAGG", "XMLELEMENT", "XMLFOREST", "XMLTYPE", "JSON_VALUE", "JSON_QUERY",
      "JSON_OBJECT", "JSON_ARRAY", "APPROX_COUNT_DISTINCT", "GROUPING", "GROUPING_ID", "GROUP_ID", "COLLECT",
      "CARDINALITY", "SCN_TO_TIMESTAMP", "TIMESTAMP_TO_SCN"};
  return names.count(name) != 0;
}

// The built-ins that read their arguments as texts.
bool takesText(const std::string& name) {
  static const char* const names[] = {"UPPER", "LOWER", "INITCAP", "SUBSTR", "SUBSTRB", "LPAD", "RPAD", "LTRIM",
                                      "RTRIM", "REPLACE", "TRANSLATE", "INSTR", "LENGTH", "LENGTHB", "REGEXP_LIKE",
                                      "REGEXP_SUBSTR", "REGEXP_INSTR", "REGEXP_REPLACE", "REGEXP_COUNT"};
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

E Parser::call(const std::string& name, std::vector<std::string> parts, const std::string& lnk) {
  std::vector<E> a;
  bool star = false, distinct = false;
  // The arguments are read before the name is looked at, since the choice of a server function
  // depends on how many there are.
  std::string argSql = args(a, star, distinct);
  // Moved out at once: the OVER clause or a WITHIN GROUP read next may hold calls that set
  // argNames_ anew.
  std::vector<std::string> names = std::move(argNames_);
  if (eq(name, "LISTAGG")) return listagg(a, distinct, names);
  std::string over;
  if (isId("OVER")) {
    ++i_;
    over = " " + overClause();
  }
  if (isId("WITHIN") || isId("KEEP")) unsupported(peek().s + " clause of " + join(parts));
  auto typeOf = [&](size_t k) { return k < a.size() ? a[k].t : ColType{}; };
  if (!name.empty() && !star && !distinct && takesText(name)) {
    // a date where a text is taken is the date as TO_CHAR writes it without a format
    bool changed = false;
    for (E& x : a)
      if (x.t.type == OraType::Date) {
        x.sql = "__KD2S(" + x.sql + ")";
        x.t = {OraType::String};
        // The argument is a text from here on, and any whole form it had must not replace it.
        x.exact.clear();
        changed = true;
      }
    if (changed) {
      // The argument text from args() was joined before the conversion, so it is put together
      // again from the changed fragments.
      argSql.clear();
      for (const E& x : a) argSql += (argSql.empty() ? "" : ", ") + x.sql;
    }
  }
  if (!name.empty() && (eq(name, "GREATEST") || eq(name, "LEAST")) && typeOf(0).type == OraType::Number)
    for (size_t k = 1; k < a.size(); ++k)
      if (a[k].t.type == OraType::Date) fail(932, "inconsistent datatypes: expected NUMBER got DATE");
  if (!name.empty() && (eq(name, "GREATEST") || eq(name, "LEAST")) && !star && !distinct && typeOf(0).type == OraType::Date) {
    // after a date the others are dates: a text in the session's date format, a number is no date
    argSql = a[0].sql;
    for (size_t k = 1; k < a.size(); ++k) {
      if (a[k].t.type == OraType::String) a[k].sql = "TO_DATE(" + a[k].sql + ")";
      else if (a[k].t.type == OraType::Number) fail(932, "inconsistent datatypes: expected DATE got NUMBER");
      argSql += ", " + a[k].sql;
    }
  }
  if (!name.empty() && eq(name, "CONCAT")) {
    if (a.size() != 2 || star || distinct) fail(909, "invalid number of arguments");
    return finishConcat(a);
  }
  if (!name.empty() && eq(name, "LNNVL")) {
    // true when the condition is false or unknown
    if (a.size() != 1 || star || distinct) fail(909, "invalid number of arguments");
    return {"(CASE WHEN " + a[0].sql + " THEN 0 ELSE 1 END)", {OraType::Number}};
  }
  if (!name.empty()) {
    bool agg = aggregates().count(name) != 0;
    // With OVER the same name is a window function, which leaves the number of rows as it is and
    // is recorded through windowSeen_ instead.
    if (agg && over.empty()) ++aggSeen_;
    ColType t;
    std::string fn = name;
    if (eq(name, "NVL") || eq(name, "COALESCE") || eq(name, "NVL2") || eq(name, "GREATEST") || eq(name, "LEAST") ||
        eq(name, "NULLIF")) {
      // The first argument of NVL2 is only tested for NULL, so the type comes from the second or
      // the third. For the others the first argument with a known type decides.
      size_t from = eq(name, "NVL2") ? 1 : 0;
      for (size_t k = from; k < a.size(); ++k)
        if (typeOf(k).type != OraType::Unknown) {
          t = typeOf(k);
          break;
        }
      if (eq(name, "GREATEST") || eq(name, "LEAST")) t = typeOf(0).type != OraType::Unknown ? typeOf(0) : t;
    } else if (eq(name, "DECODE")) {
      // The results of DECODE stand at places 2, 4, 6 and so on, counted from 0. When the number
      // of arguments is even the last one is the default, asked only when no result has a type.
      for (size_t k = 2; k < a.size(); k += 2)
        if (typeOf(k).type != OraType::Unknown) {
          t = typeOf(k);
          break;
        }
      if (t.type == OraType::Unknown && a.size() % 2 == 0) t = typeOf(a.size() - 1);
    } else if (eq(name, "MAX") || eq(name, "MIN") || eq(name, "ANY_VALUE")) {
      // Columns that hold nothing but doubles keep the database's own MAX and MIN; the decimal
      // versions serve computed numbers and columns that may keep digits. A call with OVER stays
      // as it is in either case.
      t = typeOf(0);
      // numbers that may be kept by their digits are compared by value
      if (!eq(name, "ANY_VALUE") && over.empty() && !star && a.size() == 1 && t.type == OraType::Number &&
          (!a[0].isColumn || mayKeepDigits(a[0])))
        fn = eq(name, "MAX") ? "__KMAXN" : "__KMINN";
    } else if (eq(name, "TRUNC") || eq(name, "ROUND")) {
      // A text literal as the second argument is a date format, so TRUNC(X, 'MM') is the date
      // function even when the type of X is unknown, as for a bind.
      if (typeOf(0).type == OraType::Date || (a.size() > 1 && a[1].strLit)) {
        fn = eq(name, "TRUNC") ? "__KTRUNCD" : "__KROUNDD";
        t = {OraType::Date};
      } else {
        t = {OraType::Number};
        // rfind(..., 0) == 0 tests that the argument text begins with the first argument. That
        // part is then exchanged for its whole form, and the digits argument after it stays.
        if (over.empty() && !a.empty() && hasWhole(a[0]) && argSql.rfind(a[0].sql, 0) == 0) {
          // the rounding of a chain takes its whole value, and hands its own on
          argSql = a[0].exact + argSql.substr(a[0].sql.size());
          E e{fn + "(" + argSql + ")", t};
          e.exact = (eq(name, "TRUNC") ? "__KTRUNCX(" : "__KROUNDX(") + argSql + ")";
          e.exactOf = e.sql;
          return e;
        }
      }
    } else if (eq(name, "TO_CHAR")) {
      if (typeOf(0).type == OraType::Date) fn = "__KTOCHARD";
      else if (!a.empty() && hasWhole(a[0]) && argSql.rfind(a[0].sql, 0) == 0)
        argSql = a[0].exact + argSql.substr(a[0].sql.size());
      t = {OraType::String};
    } else if (eq(name, "TO_DATE") || eq(name, "ADD_MONTHS") || eq(name, "LAST_DAY") || eq(name, "NEXT_DAY") ||
               eq(name, "SYSDATE")) {
      t = {OraType::Date};
    } else if (eq(name, "TO_NUMBER") || eq(name, "COUNT") || eq(name, "SUM") || eq(name, "AVG") || eq(name, "LENGTH") ||
               eq(name, "INSTR") || eq(name, "MOD") || eq(name, "ABS") || eq(name, "FLOOR") || eq(name, "CEIL") ||
               eq(name, "MONTHS_BETWEEN") || eq(name, "ROW_NUMBER") || eq(name, "RANK") || eq(name, "DENSE_RANK") ||
               eq(name, "SIGN") || eq(name, "POWER") || eq(name, "SQRT")) {
      t = {OraType::Number};
      // Counts and ranks are typed NUMBER(10,0), so the caller sees whole numbers rather than
      // NUMBERs of any scale.
      if (eq(name, "COUNT") || eq(name, "ROW_NUMBER") || eq(name, "RANK") || eq(name, "DENSE_RANK")) t = {OraType::Number, 10, 0};
      // A sum of whole numbers is whole, so it keeps the type of its argument; with decimals it
      // stays a plain NUMBER.
      if (eq(name, "SUM") && typeOf(0).type == OraType::Number && typeOf(0).scale == 0) t = typeOf(0);
    } else if (eq(name, "LENGTHB") || eq(name, "BITAND") || eq(name, "REMAINDER") || eq(name, "REGEXP_INSTR") ||
               eq(name, "REGEXP_COUNT") || eq(name, "MEDIAN") || eq(name, "EXP") || eq(name, "LN") || eq(name, "LOG") ||
               eq(name, "SIN") || eq(name, "COS") || eq(name, "TAN") || eq(name, "SINH") || eq(name, "COSH") ||
               eq(name, "TANH") || eq(name, "ASIN") || eq(name, "ACOS") || eq(name, "ATAN") || eq(name, "ATAN2")) {
      t = {OraType::Number};
    } else if (eq(name, "NANVL")) {
      t = typeOf(0);
    } else if (eq(name, "SUBSTR") || eq(name, "UPPER") || eq(name, "LOWER") || eq(name, "LPAD") || eq(name, "RPAD") ||
               eq(name, "LTRIM") || eq(name, "RTRIM") || eq(name, "REPLACE") || eq(name, "INITCAP") || eq(name, "CHR") ||
               eq(name, "TRANSLATE") || eq(name, "SUBSTRB") || eq(name, "REGEXP_SUBSTR") || eq(name, "REGEXP_REPLACE")) {
      t = {OraType::String};
    } else if (eq(name, "LAG") || eq(name, "LEAD") || eq(name, "FIRST_VALUE") || eq(name, "LAST_VALUE")) {
      t = typeOf(0);
    } else {
      // a server function of the user's own schema (or the link's user's), called by its bare name
      bool found = false;
      // Reached only by names that none of the branches above knows, so a user's function cannot
      // replace one of the built-ins listed there.
      std::string sf = functionName(parts, lnk, static_cast<int>(a.size()), found);
      if (found) {
        const FunctionEntry* f = st_->findFunction(sf, static_cast<int>(a.size()));
        // The entry with named parameters is taken when names were given, or when no entry has
        // this number of arguments. In the second case the left-out ones are filled with their
        // defaults.
        if (const FunctionEntry* nf = namedFunction(sf); nf && (!f || anyNamed(names))) {
          f = nf;
          argSql = arrange(sf, nf->params, a, names);
        } else if (anyNamed(names)) {
          fail(6553, "PLS-306: wrong number or types of arguments in call to '" + sf + "'");
        }
        if (f && f->resultType == ColumnType::DateTime) t.type = OraType::Date;
        return {Quote(sf) + "(" + argSql + ")", t};
      }
      if (refusedBuiltin(name)) unsupported("function " + name);
    }
    // What comes here is passed to the database by its own name, and its functions know no named
    // arguments.
    if (anyNamed(names)) fail(6553, "PLS-306: wrong number or types of arguments in call to '" + name + "'");
    if ((eq(name, "FLOOR") || eq(name, "CEIL") || eq(name, "SIGN") || eq(name, "MOD")) && !star && !distinct) {
      // these take the whole decimal value of a chain
      std::string whole;
      bool any = false;
      for (const E& x : a) {
        whole += (whole.empty() ? "" : ", ") + wholeSql(x);
        any = any || hasWhole(x);
      }
      // For these functions the arguments are joined again in their whole form. Only MOD also
      // offers a whole result for the next step.
      argSql = whole;
      if (any && eq(name, "MOD") && over.empty()) {
        E e{fn + "(" + argSql + ")", t};
        e.exact = "__KMODX(" + argSql + ")";
        e.exactOf = e.sql;
        return e;
      }
    }
    if (eq(name, "DECODE") && over.empty() && !star && !distinct) {
      std::string asCase = decodeAsCase(a);
      if (!asCase.empty()) return {asCase, t};
    }
    // An unknown name that is not refused above goes through unchanged, with its type unknown and
    // the OVER clause behind it.
    return {fn + "(" + argSql + ")" + over, t};
  }
  bool found = false;
  std::string sf = functionName(parts, lnk, static_cast<int>(a.size()), found);
  // A qualified name can only be a server function, so unlike a bare one it is refused here when
  // it is not registered.
  if (!found) fail(904, "\"" + sf + "\": invalid identifier");
  const FunctionEntry* f = st_->findFunction(sf, static_cast<int>(a.size()));
  if (const FunctionEntry* nf = namedFunction(sf); nf && (!f || anyNamed(names))) {
    // named arguments, or defaults left out: in the order of the registered parameters
    f = nf;
    argSql = arrange(sf, nf->params, a, names);
  } else if (anyNamed(names)) {
    fail(6553, "PLS-306: wrong number or types of arguments in call to '" + sf + "'");
  }
  if (!f) fail(6553, "PLS-306: wrong number or types of arguments in call to '" + sf + "'");
  ColType t;
  if (f->resultType == ColumnType::DateTime) t.type = OraType::Date;
  if (f->resultType == ColumnType::Integer) t = {OraType::Number, 10, 0};
  if (f->resultType == ColumnType::Float) t.type = OraType::Number;
  if (f->resultType == ColumnType::String) t.type = OraType::String;
  return {Quote(sf) + "(" + argSql + ")", t};
}

// LISTAGG([DISTINCT] x[, separator]) [WITHIN GROUP (ORDER BY k [ASC|DESC] [NULLS FIRST|LAST], ...)]
E Parser::listagg(const std::vector<E>& a, bool distinct, const std::vector<std::string>& names) {
  if (anyNamed(names)) fail(6553, "PLS-306: wrong number or types of arguments in call to 'LISTAGG'");
  if (a.empty() || a.size() > 2) fail(909, "invalid number of arguments (LISTAGG)");
  // The first letter says whether DISTINCT was given, and each sort key adds two: its direction
  // and the place of its nulls. For ORDER BY X DESC, Y the text is "ADFAL".
  std::string ordem = distinct ? "D" : "A", keys;
  if (acceptId("WITHIN")) {
    expectId("GROUP");
    expectOp("(");
    expectId("ORDER");
    expectId("BY");
    do {
      E k = expr();
      bool desc = acceptId("DESC");
      if (!desc) acceptId("ASC");
      // Oracle's default: nulls come first when descending and last when ascending. A written
      // NULLS FIRST or NULLS LAST replaces it.
      bool nullsFirst = desc;
      if (acceptId("NULLS")) {
        nullsFirst = acceptId("FIRST");
        if (!nullsFirst) expectId("LAST");
      }
      ordem += desc ? 'D' : 'A';
      ordem += nullsFirst ? 'F' : 'L';
      keys += ", " + k.sql;
    } while (acceptOp(","));
    expectOp(")");
  }
  // Tested before the count of aggregates goes up, since the analytic form is refused here.
  if (isId("OVER")) unsupported("LISTAGG as an analytic function (OVER)");
  ++aggSeen_;
  std::string measure = a[0].t.type == OraType::Date ? "__KD2S(" + a[0].sql + ")" : a[0].sql;
  std::string sep = a.size() > 1 ? a[1].sql : "NULL";
  return {"__KLISTAGG('" + ordem + "', __KCAT(" + measure + "), " + sep + keys + ")", {OraType::String, 0, -1, 4000}};
}

// `keys`: an item may be sorted by an expression of its own (not in a compound query, whose ORDER BY
// names result columns).
// `items`: the query's result columns, which name the types of the items that name them.
std::string Parser::orderBy(bool keys, const std::vector<Item>* items) {
  expectId("ORDER");
  // SIBLINGS belongs to hierarchical queries and is read past; those are refused by core() when it
  // meets CONNECT BY.
  acceptId("SIBLINGS");
  expectId("BY");
  std::string s = "ORDER BY ";
  bool first = true;
  do {
    E e = expr();
    bool desc = false;
    if (acceptId("DESC"))
      desc = true;
    else
      acceptId("ASC");
    // Written out for every item because the two databases differ: SQLite takes NULL as the
    // smallest value, Oracle as the largest.
    std::string nulls = desc ? " NULLS FIRST" : " NULLS LAST";
    if (acceptId("NULLS")) {
      if (acceptId("FIRST"))
        nulls = " NULLS FIRST";
      else {
        expectId("LAST");
        nulls = " NULLS LAST";
      }
    }
    // a column that may keep numbers by their digits sorts by a key in the order of the numbers
    if (items && e.isColumn && e.t.type == OraType::Unknown)
      for (const Item& it : *items)
        if (Upper(it.name) == Upper(e.colName)) e.t = it.t;
    // A compound query may be ordered only by its result columns, so no key expression is written
    // there and `keys` is false.
    const std::string key = keys && mayKeepDigits(e) ? "__KORDER(" + e.sql + ")" : e.sql;
    s += (first ? "" : ", ") + key + (desc ? " DESC" : "") + nulls;
    first = false;
  } while (acceptOp(","));
  return s;
}

// TABLE(pkg.f(args)) [alias]: a table function's rows.
std::string Parser::tableFunction() {
  // The position of the token gives a call without an alias a name that no other FROM item of the
  // statement shares, "__TF" and the number.
  size_t pos = i_;
  expectId("TABLE");
  expectOp("(");
  if (isId("CAST")) unsupported("TABLE(CAST(...))");
  std::vector<std::string> parts{ident()};
  while (acceptOp(".")) parts.push_back(ident());
  std::string lnk = link();
  // The name is tried as written and then under the user's schema, in the same order as plain
  // functions.
  const TableFunctionEntry* tf = st_->findTableFunction(lnk + join(parts));
  if (!tf && parts.size() < 3) tf = st_->findTableFunction(lnk + ownerAt(lnk) + "." + join(parts));
  if (!tf) fail(904, "\"" + join(parts) + "\": invalid identifier");
  std::vector<E> a;
  bool star = false, distinct = false;
  // The argument list may be missing altogether; the names left from an earlier call are then
  // cleared, so that arrange() does not take them for this one.
  if (isOp("(")) args(a, star, distinct);
  else argNames_.clear();
  std::vector<std::string> names = std::move(argNames_);
  if (star || distinct) fail(936, "missing expression in the call to " + tf->name);
  std::string argSql = arrange(tf->name, tf->params, a, names);
  expectOp(")");
  std::string alias;
  acceptId("AS");
  if ((peek().k == TK::Id && !notAliases().count(peek().s)) || peek().k == TK::QId) alias = ident();
  ScopeEntry e;
  e.alias = alias.empty() ? "__TF" + std::to_string(pos) : alias;
  e.items = std::make_shared<std::vector<Item>>();
  // The declared columns give the call the same kind of scope entry as a subquery, so its columns
  // are found and typed by name.
  for (const auto& [n, t] : tf->columns) e.items->push_back({n, t, -1});
  scope_->entries.push_back(e);
  return Quote(tf->name) + "(" + argSql + ") AS " + Quote(e.alias);
}

std::string Parser::fromItem() {
  if (isId("TABLE") && isOp("(", 1)) return tableFunction();
  if (isOp("(")) {
    // Two opening parentheses may begin a nested query or a nested join. Only the inner tokens
    // tell, so the position is kept in case the reading has to start over.
    if (isId("SELECT", 1) || isId("WITH", 1) || (isOp("(", 1))) {
      size_t save = i_;
      ++i_;
      if (isId("SELECT") || isId("WITH") || isOp("(")) {
        bool savedSel = inSelectList_;
        // The ROWNUM state of the outer select is kept apart from that of the query in its FROM,
        // as subqueryExpr() does for queries in expressions.
        std::string savedLimit = rownumLimit_;
        bool savedNone = rownumNone_;
        inSelectList_ = false;
        QueryResult q = query(false);
        inSelectList_ = savedSel;
        rownumLimit_ = savedLimit;
        rownumNone_ = savedNone;
        expectOp(")");
        std::string alias;
        acceptId("AS");
        if ((peek().k == TK::Id && !notAliases().count(peek().s)) || peek().k == TK::QId) alias = ident();
        ScopeEntry e;
        // SQLite lets a subquery go unnamed, but the scope needs a key for it, so it gets one from
        // its token position.
        e.alias = alias.empty() ? "__SUB" + std::to_string(save) : alias;
        e.items = std::make_shared<std::vector<Item>>(q.items);
        scope_->entries.push_back(e);
        return "(" + q.sql + ") AS " + Quote(e.alias);
      }
      i_ = save;
    }
    // No query inside, so the parentheses group a join. Its tables enter the current scope, and
    // their aliases stay visible outside the parentheses.
    ++i_;
    std::string inner = fromList();
    expectOp(")");
    return "(" + inner + ")";
  }
  std::vector<std::string> parts;
  parts.push_back(ident());
  while (acceptOp(".")) parts.push_back(ident());
  std::string lnk = link();
  std::string alias;
  acceptId("AS");
  if ((peek().k == TK::Id && !notAliases().count(peek().s)) || peek().k == TK::QId) alias = ident();
  // Only a bare name without a link can mean a WITH query. It is looked up before the tables, so
  // it hides a table of the same name for as long as the query lasts.
  if (parts.size() == 1 && lnk.empty()) {
    for (const auto& c : ctes_)
      if (c == parts[0]) {
        ScopeEntry e{alias.empty() ? c : alias, "", std::make_shared<std::vector<Item>>()};
        scope_->entries.push_back(e);
        return Quote(c) + (alias.empty() ? "" : " AS " + Quote(alias));
      }
  }
  std::string table = tableName(parts, lnk);
  // The SQLite table name holds schema and table in one, "S.T". Giving it the last part as its
  // alias keeps T.COL valid, and S.T.COL too, which chain() shortens to the same.
  if (alias.empty()) alias = parts.back();
  scope_->entries.push_back({alias, table, nullptr});
  return Quote(table) + " AS " + Quote(alias);
}

std::string Parser::fromList() {
  std::vector<Segment>* segs = segments_;
  segments_ = nullptr;  // nested FROM lists (subqueries) keep their own
  // Records one comma-separated item of the FROM with the aliases it added, those from
  // `firstEntry` on. Nothing is recorded for nested lists, where `segs` is null.
  auto startSegment = [&](const std::string& sql, size_t firstEntry) {
    if (!segs) return;
    Segment g;
    g.sql = sql;
    for (size_t k = firstEntry; k < scope_->entries.size(); ++k) g.aliases.push_back(scope_->entries[k].alias);
    segs->push_back(std::move(g));
  };
  size_t first = scope_->entries.size();
  std::string s = fromItem();
  startSegment(s, first);
  for (;;) {
    if (acceptOp(",")) {
      first = scope_->entries.size();
      std::string item = fromItem();
      startSegment(item, first);
      s += ", " + item;
      continue;
    }
    std::string kw;
    // The words before JOIN are collected first; when no JOIN follows, the position goes back and
    // the list ends, leaving them for whoever reads next.
    size_t save = i_;
    if (acceptId("NATURAL")) kw += "NATURAL ";
    if (acceptId("INNER"))
      kw += "INNER ";
    else if (acceptId("LEFT"))
      kw += "LEFT ";
    else if (acceptId("RIGHT"))
      kw += "RIGHT ";
    else if (acceptId("FULL"))
      kw += "FULL ";
    else if (acceptId("CROSS"))
      kw += "CROSS ";
    if (acceptId("OUTER")) kw += "OUTER ";
    if (!acceptId("JOIN")) {
      i_ = save;
      break;
    }
    size_t before = s.size();
    first = scope_->entries.size();
    s += " " + kw + "JOIN " + fromItem();
    if (acceptId("ON")) {
      s += " ON " + expr().sql;
    } else if (acceptId("USING")) {
      expectOp("(");
      std::string cols;
      do cols += (cols.empty() ? "" : ", ") + Quote(ident());
      while (acceptOp(","));
      expectOp(")");
      s += " USING (" + cols + ")";
    }
    // An explicit join sticks to the last comma item: its text and aliases go into the same
    // segment. `joined` bars that segment from taking (+) conditions and from being narrowed alone
    // by a ROWNUM limit.
    if (segs && !segs->empty()) {
      Segment& g = segs->back();
      g.sql += s.substr(before);
      g.joined = true;
      for (size_t k = first; k < scope_->entries.size(); ++k) g.aliases.push_back(scope_->entries[k].alias);
    }
  }
  segments_ = segs;
  return s;
}

QueryResult Parser::query(bool scalar) {
  // The columns of an INSERT are meant for the branches of this very query. They are taken out
  // here, so that neither the WITH queries nor subqueries apply them to their own lists.
  const auto* targets = storeTargets_;
  storeTargets_ = nullptr;
  // The names of a WITH are known in this query and the ones inside it; the list is put back at
  // the end.
  std::vector<std::string> savedCtes = ctes_;
  std::string with;
  if (acceptId("WITH")) {
    if (acceptId("RECURSIVE")) unsupported("recursive WITH");
    do {
      std::string name = ident();
      std::string colList;
      if (acceptOp("(")) {
        do colList += (colList.empty() ? "" : ", ") + Quote(ident());
        while (acceptOp(","));
        expectOp(")");
        colList = " (" + colList + ")";
      }
      expectId("AS");
      expectOp("(");
      // The body gets a scope without FROM items, so names of the query that uses it do not leak
      // in; the parent link still reaches an enclosing select.
      Scope sc{{}, scope_};
      Scope* saved = scope_;
      scope_ = &sc;
      QueryResult q = query(false);
      scope_ = saved;
      expectOp(")");
      with += (with.empty() ? "WITH " : ", ") + Quote(name) + colList + " AS (" + q.sql + ")";
      // Added after the body is read, so the body does not see its own name, while the later
      // queries of the same WITH do.
      ctes_.push_back(name);
    } while (acceptOp(","));
    with += " ";
  }
  QueryResult r;
  std::vector<QueryResult> branches;
  std::vector<std::string> ops;
  for (;;) {
    QueryResult c;
    // Set again for every branch, because the reader of a branch clears it as its first step.
    storeTargets_ = targets;
    if (isOp("(")) {
      ++i_;
      c = query(false);
      expectOp(")");
      // SQLite takes no parentheses around a branch of a compound query, so the branch becomes a
      // subquery that is selected from.
      c.sql = "SELECT * FROM (" + c.sql + ")";
    } else {
      std::string lim;
      // The check for a single row goes into the select list and fits a lone select; a compound
      // query, whose rows are combined later, is left without it.
      c = core(scalar && branches.empty() && !isCompoundAhead(), lim);
      c.limit = lim;
    }
    branches.push_back(std::move(c));
    if (isId("UNION")) {
      ++i_;
      ops.push_back(acceptId("ALL") ? " UNION ALL " : " UNION ");
    } else if (isId("MINUS") || isId("EXCEPT")) {
      ++i_;
      ops.push_back(" EXCEPT ");
    } else if (isId("INTERSECT")) {
      ++i_;
      ops.push_back(" INTERSECT ");
    } else {
      break;
    }
  }
  r.items = branches[0].items;
  r.hasStar = branches[0].hasStar;
  // a column that the first branch leaves untyped (NULL, a bind) takes the type another branch gives
  for (size_t k = 1; k < branches.size(); ++k)
    for (size_t c = 0; c < r.items.size() && c < branches[k].items.size(); ++c)
      if (r.items[c].t.type == OraType::Unknown) r.items[c].t = branches[k].items[c].t;
  std::string body;
  for (size_t k = 0; k < branches.size(); ++k) {
    if (k) body += ops[k - 1];
    // A LIMIT in a compound query of SQLite holds for the whole result and may stand only at its
    // end, so a limited branch is put into a select of its own.
    if (branches.size() > 1 && !branches[k].limit.empty())
      body += "SELECT * FROM (" + branches[k].sql + " LIMIT " + branches[k].limit + " OFFSET 0)";
    else
      body += branches[k].sql;
  }
  std::string tail;
  if (isId("ORDER")) {
    // the items of a single select's ORDER BY are typed by its FROM items
    Scope sc{branches.size() == 1 ? lastCore_ : std::vector<ScopeEntry>{}, scope_};
    Scope* saved = scope_;
    scope_ = &sc;
    tail = " " + orderBy(branches.size() == 1, &r.items);
    scope_ = saved;
  }
  // SQLite has no FOR UPDATE. The clause is read past and reported through forUpdate_, and nothing
  // of it reaches the SQL text.
  if (isId("FOR") && isId("UPDATE", 1)) {
    i_ += 2;
    forUpdate_ = true;
    if (acceptId("OF")) {
      do {
        ident();
        while (acceptOp(".")) ident();
      } while (acceptOp(","));
    }
    // WAIT is followed by a number of seconds, which is stepped over.
    if (!acceptId("NOWAIT") && acceptId("WAIT")) ++i_;
    if (acceptId("SKIP")) acceptId("LOCKED");
  }
  r.sql = with + body + tail;
  // the ROWNUM limit of a single select goes after its ORDER BY
  if (branches.size() == 1 && !branches[0].limit.empty()) r.sql += " LIMIT " + branches[0].limit;
  ctes_ = savedCtes;
  return r;
}

// Whether the select that starts here is the first branch of a compound query.
bool Parser::isCompoundAhead() const {
  // Counts parentheses from the current token. A set operator at depth 0 belongs to this select; a
  // closing parenthesis at depth 0 ends the query that holds it, so nothing further on matters.
  int depth = 0;
  for (size_t k = i_; k < t_.size(); ++k) {
    const Tok& tk = t_[k];
    if (tk.k == TK::Op && eq(tk.s, "(")) ++depth;
    if (tk.k == TK::Op && eq(tk.s, ")")) {
      if (depth == 0) return false;
      --depth;
    }
    if (depth == 0 && tk.k == TK::Id && (eq(tk.s, "UNION") || eq(tk.s, "MINUS") || eq(tk.s, "INTERSECT") || eq(tk.s, "EXCEPT")))
      return true;
    if (tk.k == TK::End) return false;
  }
  return false;
}

// Position of the FROM of the select list that starts at i_ (same depth), or 0 when none.
size_t Parser::findFrom() const {
  // The depth keeps the FROM of EXTRACT(YEAR FROM D) or of a subquery in the list from being
  // taken. 0 can mean "none" because at least the SELECT stands before any FROM.
  int depth = 0;
  for (size_t k = i_; k < t_.size(); ++k) {
    const Tok& tk = t_[k];
    if (tk.k == TK::Op && eq(tk.s, "(")) ++depth;
    if (tk.k == TK::Op && eq(tk.s, ")")) {
      if (depth == 0) return 0;
      --depth;
    }
    if (tk.k == TK::End) return 0;
    if (depth == 0 && tk.k == TK::Id) {
      if (eq(tk.s, "FROM")) return k;
      if (eq(tk.s, "UNION") || eq(tk.s, "MINUS") || eq(tk.s, "INTERSECT") || eq(tk.s, "WHERE") || eq(tk.s, "ORDER")) return 0;
    }
  }
  return 0;
}

// Reads the FROM first, jumps back for the select list and then goes on behind the FROM, because
// the types and aliases of the columns must be known before an expression is translated. Bind
// numbers follow this order of reading, not the order in the text.
QueryResult Parser::core(bool scalar, std::string& limitOut) {
  const auto* targets = storeTargets_;
  storeTargets_ = nullptr;
  expectId("SELECT");
  bool distinct = false;
  if (acceptId("DISTINCT") || acceptId("UNIQUE"))
    distinct = true;
  else
    acceptId("ALL");
  Scope sc{{}, scope_};
  Scope* savedScope = scope_;
  scope_ = &sc;
  // A select may be read in the middle of another, so the ROWNUM, aggregate, window and outer join
  // states are saved here, cleared for this one and restored before returning.
  std::string savedLimit = rownumLimit_;
  bool savedNone = rownumNone_;
  int savedAgg = aggSeen_;
  bool savedWin = windowSeen_;
  rownumLimit_.clear();
  rownumNone_ = false;
  aggSeen_ = 0;
  windowSeen_ = false;
  size_t listStart = i_;
  size_t fromPos = findFrom();
  std::string from;
  size_t afterFrom = 0;
  std::vector<Segment> segs;
  std::vector<Segment>* savedSegs = segments_;
  int savedOuterCount = outerCount_;
  outerCount_ = 0;
  if (fromPos) {
    i_ = fromPos + 1;
    // Set for this FROM only, so its items are cut into segments. It stays null during the select
    // list, and a (+) there is refused.
    segments_ = &segs;
    from = fromList();
    segments_ = nullptr;
    afterFrom = i_;
    i_ = listStart;
  }
  // select list
  QueryResult r;
  std::vector<std::string> itemSql;
  bool savedSel = inSelectList_;
  inSelectList_ = true;
  // "*" and "A.*" bring the columns of the FROM items with their types, in their order
  auto expandStar = [&](const std::string* alias) {
    // Works out names and types only; the SQL keeps the star. An item whose columns are not known,
    // such as a WITH query, adds none.
    for (const auto& e : scope_->entries) {
      if (alias && e.alias != *alias) continue;
      if (e.items)
        for (const auto& it : *e.items) r.items.push_back({it.name, it.t, -1});
      else if (!e.table.empty())
        for (auto& [n, t] : st_->orderedColumns(e.table)) r.items.push_back({n, t, -1});
    }
  };
  do {
    if (isOp("*")) {
      ++i_;
      itemSql.push_back("*");
      r.hasStar = true;
      expandStar(nullptr);
      // In a do-while loop `continue` goes to the condition, so the comma after the star is still
      // read.
      continue;
    }
    if ((peek().k == TK::Id || peek().k == TK::QId) && isOp(".", 1) && isOp("*", 2)) {
      std::string a = peek().s;
      i_ += 3;
      itemSql.push_back(Quote(a) + ".*");
      r.hasStar = true;
      expandStar(&a);
      continue;
    }
    // SCHEMA.TABLE.* is written with the table alone, as that is the alias the FROM gave it.
    if (peek().k == TK::Id && isOp(".", 1) && peek(2).k == TK::Id && isOp(".", 3) && isOp("*", 4)) {
      std::string a = peek(2).s;
      i_ += 5;
      itemSql.push_back(Quote(a) + ".*");
      r.hasStar = true;
      expandStar(&a);
      continue;
    }
    // The range of tokens of the item, from which the column's heading is made when it has neither
    // an alias nor a column name.
    size_t b = i_;
    E e = expr();
    size_t en = i_;
    std::string name;
    if (acceptId("AS")) {
      if (peek().k == TK::QId || peek().k == TK::Id)
        name = ident();
      else if (peek().k == TK::Str) {
        name = peek().s;
        ++i_;
      } else
        fail(923, "FROM keyword not found where expected near " + near());
    } else if (peek().k == TK::QId || (peek().k == TK::Id && !notAliases().count(peek().s))) {
      name = ident();
    } else if (e.isColumn) {
      name = e.colName;
    } else {
      // An unnamed expression is headed by its own text: the tokens joined without blanks, in
      // capitals outside quotes, cut at 30 bytes. NVL( a, 0 ) is headed NVL(A,0).
      for (size_t k = b; k < en; ++k) {
        const Tok& tk = t_[k];
        if (tk.k == TK::Str)
          name += "'" + tk.s + "'";
        else if (tk.k == TK::Bind)
          name += ":" + tk.s;
        else if (tk.k == TK::QId)
          name += "\"" + tk.s + "\"";
        else
          name += tk.s;
      }
      if (name.size() > 30) name.resize(30);
    }
    // a NUMBER column that an INSERT ... SELECT writes takes the whole value, as the column keeps it
    const size_t at = r.items.size();
    const bool whole = targets && at < targets->size() && (*targets)[at].second.type == OraType::Number && hasWhole(e);
    itemSql.push_back((whole ? "__KSTORED(" + e.exact + ")" : e.sql) + " AS " + Quote(name));
    // The number behind "?" less one: "?3" gives 2. For a bind in parentheses, "(?3)", atoi()
    // meets the question mark, gives 0, and the result is -1, no bare bind.
    r.items.push_back({name, e.t, e.isBind ? std::atoi(e.sql.c_str() + 1) - 1 : -1});
  } while (acceptOp(","));
  inSelectList_ = savedSel;
  if (fromPos) {
    // The list has to end exactly at the FROM found beforehand. If it stops earlier, something
    // stands between two items or before the FROM that belongs to neither.
    if (i_ != fromPos) fail(923, "FROM keyword not found where expected near " + near());
    i_ = afterFrom;
  } else {
    fail(923, "FROM keyword not found where expected");
  }
  std::string where, group, having;
  if (acceptId("WHERE")) {
    bool saved = rownumTop_;
    rownumTop_ = true;
    // Present during the WHERE, so that andExpr() can hand the (+) conditions to the segments. By
    // then `from` is already built, and it is put together again below when any was found.
    segments_ = fromPos ? &segs : nullptr;
    where = expr().sql;
    segments_ = nullptr;
    rownumTop_ = saved;
  }
  if (outerCount_ > 0) {
    // the tables joined with (+) become LEFT JOINs after the others, in their order
    std::string inner, outerPart;
    for (const auto& g : segs) {
      if (!g.outerConds.empty()) continue;
      inner += (inner.empty() ? "" : ", ") + g.sql;
    }
    if (inner.empty()) unsupported("Oracle outer join operator (+) on every table");
    for (const auto& g : segs) {
      if (g.outerConds.empty()) continue;
      std::string on;
      // Several (+) conditions on one table form one ON: A.X = B.X (+) AND A.Y = B.Y (+) gives a
      // single LEFT JOIN with both.
      for (const auto& c : g.outerConds) on += (on.empty() ? "" : " AND ") + c;
      outerPart += " LEFT JOIN " + g.sql + " ON " + on;
    }
    from = inner + outerPart;
  }
  segments_ = savedSegs;
  // Taken before the counter goes back to the value of the enclosing select, since the ROWNUM
  // rewriting further down still needs the answer.
  const bool outerJoined = outerCount_ > 0;
  outerCount_ = savedOuterCount;
  if (isId("CONNECT") || isId("START")) unsupported("hierarchical query (CONNECT BY)");
  bool grouped = false;
  if (acceptId("GROUP")) {
    expectId("BY");
    grouped = true;
    std::vector<std::string> l = exprList();
    for (size_t k = 0; k < l.size(); ++k) group += (k ? ", " : "") + l[k];
  }
  if (acceptId("HAVING")) having = expr().sql;
  if (isId("CONNECT") || isId("START")) unsupported("hierarchical query (CONNECT BY)");
  // A condition that no row meets wins over any limit, so the text is "0" then.
  std::string limit = rownumNone_ ? "0" : rownumLimit_;
  if (!limit.empty() && (grouped || aggSeen_ > 0 || distinct || windowSeen_ || !having.empty() || isId("ORDER"))) {
    // ROWNUM numbers the rows that FROM and WHERE give, before the grouping and the sort: the limit
    // goes to those rows
    std::string cond = where.empty() ? "" : " WHERE " + where;
    if (segs.size() == 1 && !segs[0].joined && sc.entries.size() == 1) {
      // one FROM item: it becomes the first rows of itself, under the same alias
      // (OFFSET 0 keeps SQLite from flattening it into an outer ORDER BY, which would limit after the sort)
      from = "(SELECT * FROM " + from + cond + " LIMIT " + limit + " OFFSET 0) AS " + Quote(sc.entries[0].alias);
      where.clear();
    } else {
      // a join of tables: the first joined rows, by their row ids (a row that a LEFT JOIN extends
      // with nulls has none there: it is taken by the others)
      std::string keys;
      // Each joined row is known by the row ids of its tables together. Views and subqueries have
      // no row ids to compare, and the null-extended rows of an outer join would look alike, so
      // those are refused.
      for (const auto& e : sc.entries) {
        if (e.table.empty() || outerJoined || !st_->isTable(e.table))
          unsupported("ROWNUM with ORDER BY, GROUP BY or DISTINCT over a join of views, subqueries or outer joins");
        keys += (keys.empty() ? "IFNULL(" : ", IFNULL(") + Quote(e.alias) + ".rowid, '')";
      }
      where = "(" + keys + ") IN (SELECT " + keys + " FROM " + from + cond + " LIMIT " + limit + ")";
    }
    // The limit now stands inside the FROM or the WHERE; handed on as well, it would cut the
    // grouped or sorted result a second time.
    limit.clear();
  }
  // A scalar subquery yields one row or fails with ORA-01427.
  if (scalar && itemSql.size() == 1 && !r.hasStar && aggSeen_ == 0 && !windowSeen_ && !grouped && limit.empty()) {
    std::string& it = itemSql[0];
    // The last " AS " is the one that precedes the heading; the expression may hold others, in a
    // CAST for instance.
    size_t as = it.rfind(" AS ");
    // DISTINCT moves into the call as the second argument 1, so that equal rows are not taken for
    // a second one; it is no longer needed on the select itself.
    it = "__KSINGLE(" + it.substr(0, as) + (distinct ? ", 1)" : ")") + it.substr(as);
    distinct = false;
  }
  std::string s = distinct ? "SELECT DISTINCT " : "SELECT ";
  for (size_t k = 0; k < itemSql.size(); ++k) s += (k ? ", " : "") + itemSql[k];
  if (!from.empty()) s += " FROM " + from;
  if (!where.empty()) s += " WHERE " + where;
  if (!group.empty()) s += " GROUP BY " + group;
  if (!having.empty()) s += " HAVING " + having;
  r.sql = s;
  limitOut = limit;
  rownumLimit_ = savedLimit;
  rownumNone_ = savedNone;
  aggSeen_ = savedAgg;
  windowSeen_ = savedWin;
  // A copy, because `sc` ends with this method while the ORDER BY, read by query() afterwards,
  // still needs the types of the FROM items.
  lastCore_ = sc.entries;
  scope_ = savedScope;
  return r;
}

// ---------------------------------------------------------------- DML

// The column as ORA-12899 names it, '"SCHEMA"."TABLE"."COLUMN"' (as an SQL literal, without the
// database link's prefix).
std::string ColumnPath(const std::string& table, const std::string& column) {
  // For the table KOLVA_FIN.T and the column C the result is '"KOLVA_FIN"."T"."C"'. The dot
  // between schema and table closes one pair of quotes and opens the next; a single quote is
  // doubled for the literal around it all.
  std::string path = "'\"";
  size_t colon = table.find(':');
  for (char c : table.substr(colon == std::string::npos ? 0 : colon + 1)) {
    if (c == '\'') path += "''";
    else if (c == '.') path += "\".\"";
    else path.push_back(c);
  }
  path += "\".\"";
  for (char c : column) {
    if (c == '\'') path += "''";
    else path.push_back(c);
  }
  return path + "\"'";
}

// The store step of one value written into a column, as Oracle converts on store: text in the
// session's formats into DATE and NUMBER, NUMBER(p,s) rounded to its scale (ORA-01438 above its
// precision), CHAR(n) padded with blanks, and a text longer than VARCHAR2(n)/CHAR(n) refused with
// ORA-12899 naming the column. Each function gives a value that needs nothing back as it came.
// A key kept as the row id refuses NULL naming the column (`nullCode`: 1400 for an INSERT, 1407 for
// an UPDATE), since SQLite would give it a fresh number.
std::string StoreValue(const std::string& table, const std::string& column, const ColType& t, const std::string& sql,
                       int nullCode = 1400) {
  // A type that needs nothing gives `sql` back unchanged. Callers compare the result with what
  // they passed in to see whether a step was added at all.
  switch (t.type) {
    case OraType::Date:
      return "__KDATEFIX(" + sql + ")";
    case OraType::Number:
      if (t.rowKey)
        return "__KNUMFIX(" + sql + ", " + std::to_string(t.precision) + ", " + std::to_string(t.scale) + ", " +
               ColumnPath(table, column) + ", " + std::to_string(nullCode) + ")";
      return "__KNUMFIX(" + sql + ", " + std::to_string(t.precision) + ", " + std::to_string(t.scale) + ")";
    case OraType::String:
      if (t.length <= 0) return sql;
      return std::string(t.blankPadded ? "__KCHARFIX(" : "__KLENFIX(") + sql + ", " + std::to_string(t.length) + ", " +
             ColumnPath(table, column) + ")";
    default:
      return sql;
  }
}

// A bind as it stands, written into a column: its number (0-based), else -1.
int bareBind(const E& e) {
  // Both the flag and the text are checked: a bind in parentheses keeps its flag, but "(?12)" does
  // not begin with "?" and gives -1, while "?12" gives 11.
  if (!e.isBind || e.sql.size() < 2 || e.sql[0] != '?') return -1;
  int n = 0;
  for (size_t k = 1; k < e.sql.size(); ++k) {
    if (e.sql[k] < '0' || e.sql[k] > '9') return -1;
    n = n * 10 + (e.sql[k] - '0');
  }
  return n - 1;
}

// Must agree with StoreValue(): a type it converts has to answer true here, or StoreRows() could
// leave the query without its steps.
bool NeedsStoreStep(const ColType& t) {
  return t.type == OraType::Date || t.type == OraType::Number || (t.type == OraType::String && t.length > 0);
}

// The rows of a query written into columns, each value through its store step:
// WITH "__KSTORE"("__K1", ...) AS (query) SELECT step("__K1"), ... FROM "__KSTORE". The query is
// left as it is when no column needs a step or its columns are not known one for one.
std::string StoreRows(const std::string& table, const std::vector<std::pair<std::string, ColType>>& cols,
                      const std::string& querySql, size_t items, int nullCode = 1400) {
  bool any = false;
  for (const auto& c : cols) any = any || NeedsStoreStep(c.second);
  // `items` is the number of columns known for the query. When it differs from the number written,
  // values and columns cannot be paired, and the query goes in as it is.
  if (!any || items != cols.size()) return querySql;
  std::string names, values;
  for (size_t k = 0; k < cols.size(); ++k) {
    // The query's columns are renamed by position, so headings that repeat or are missing do no
    // harm.
    std::string n = "\"__K" + std::to_string(k + 1) + "\"";
    names += (k ? ", " : "") + n;
    values += (k ? ", " : "") + StoreValue(table, cols[k].first, cols[k].second, n, nullCode);
  }
  return "WITH \"__KSTORE\"(" + names + ") AS (" + querySql + ") SELECT " + values + " FROM \"__KSTORE\"";
}

std::string Parser::targetTable(std::string& aliasOut, std::string& tableOut) {
  std::vector<std::string> parts;
  parts.push_back(ident());
  while (acceptOp(".")) parts.push_back(ident());
  std::string lnk = link();
  tableOut = tableName(parts, lnk);
  aliasOut.clear();
  if ((peek().k == TK::Id && !notAliases().count(peek().s)) || peek().k == TK::QId) aliasOut = ident();
  std::string a = aliasOut.empty() ? parts.back() : aliasOut;
  // The target enters the scope under its alias or, without one, its own name, so that the SET and
  // WHERE that follow find its columns and types.
  scope_->entries.push_back({a, tableOut, nullptr});
  return Quote(tableOut) + " AS " + Quote(a);
}

std::shared_ptr<Translation> Parser::dmlTranslation(char dml) {
  auto tr = std::make_shared<Translation>();
  tr->kind = Translation::Kind::Dml;
  tr->dml = dml;
  return tr;
}

std::shared_ptr<Translation> Parser::finishDml(const std::shared_ptr<Translation>& tr, std::string sql) {
  if (isId("RETURNING")) unsupported("RETURNING INTO");
  endOfStatement();
  tr->sql.push_back(std::move(sql));
  return tr;
}

std::shared_ptr<Translation> Parser::insertStmt() {
  auto tr = dmlTranslation('I');
  expectId("INSERT");
  if (isId("ALL") || isId("FIRST")) unsupported("multi-table INSERT");
  expectId("INTO");
  // Lives for the whole method, as do the scopes of the other statements: `scope_` points to it
  // until the statement is read.
  Scope sc;
  scope_ = &sc;
  std::string alias;
  std::vector<std::string> parts;
  parts.push_back(ident());
  while (acceptOp(".")) parts.push_back(ident());
  std::string lnk = link();
  tr->target = tableName(parts, lnk);
  // An alias of the target is read past and does not appear in the SQL written.
  if ((peek().k == TK::Id && !notAliases().count(peek().s)) || peek().k == TK::QId) alias = ident();
  std::string s = "INSERT INTO " + Quote(tr->target);
  // the columns written, with their declared types (all of the table's when none are named)
  std::vector<std::pair<std::string, ColType>> targets;
  bool listed = false;
  // A parenthesis after the table opens either the list of columns or the query itself; the word
  // behind it decides.
  if (isOp("(") && !(isId("SELECT", 1) || isId("WITH", 1))) {
    const auto& cols = st_->columnsOf(tr->target);
    ++i_;
    std::string l;
    do {
      std::string c = ident();
      while (acceptOp(".")) c = ident();  // qualified column names keep their last part
      l += (l.empty() ? "" : ", ") + Quote(c);
      auto it = cols.find(c);
      // A column that the catalog does not have gets a default type and so no store step; the pair
      // still keeps the positions in line with the values.
      targets.push_back({c, it == cols.end() ? ColType{} : it->second});
    } while (acceptOp(","));
    expectOp(")");
    s += " (" + l + ")";
    listed = true;
  } else {
    targets = st_->orderedColumns(tr->target);
  }
  // a table made below the adapter keeps what SQLite makes of its values
  if (!st_->cataloged(tr->target))
    for (auto& t : targets) t.second = ColType{};
  // a key kept as the row id that the statement leaves out takes its default, or is refused as NULL
  // (SQLite would number it)
  std::string keyLeft, keyValue;
  for (const auto& [c, t] : st_->columnsOf(tr->target))
    if (t.rowKey && listed && st_->cataloged(tr->target) &&
        std::none_of(targets.begin(), targets.end(), [&c = c](const auto& x) { return Upper(x.first) == c; })) {
      keyLeft = ", " + Quote(c);
      keyValue = StoreValue(tr->target, c, t, st_->columnDefault(tr->target, c));
      // Put in front of the closing parenthesis of the column list: (A) becomes (A, ID). The value
      // is added to the rows further down, and both must happen together.
      s.insert(s.size() - 1, keyLeft);
    }
  if (acceptId("VALUES")) {
    expectOp("(");
    std::vector<E> values;
    do values.push_back(expr());
    while (acceptOp(","));
    expectOp(")");
    std::string v, direct;
    for (size_t k = 0; k < values.size(); ++k) {
      // When the counts differ no value can be matched with a column, so the values go in without
      // a step.
      const bool known = values.size() == targets.size();
      // a NUMBER column takes the whole value of an arithmetic expression, all its digits
      const std::string& value =
          known && targets[k].second.type == OraType::Number ? wholeSql(values[k]) : values[k].sql;
      const std::string stored = known ? StoreValue(tr->target, targets[k].first, targets[k].second, value) : value;
      // The bind is recorded only when a step was added and the value is nothing but the bind; a
      // bind inside an expression keeps its step in the text.
      const int b = stored != value ? bareBind(values[k]) : -1;
      if (b >= 0) tr->bindStores.push_back({b, targets[k].second});
      v += (k ? ", " : "") + stored;
      direct += (k ? ", " : "") + (b >= 0 ? value : stored);
    }
    if (!keyValue.empty()) {
      v += ", " + keyValue;
      direct += ", " + keyValue;
    }
    // A second text in which those binds stand without their store step. `bindStores` names each
    // with the type of its column, which is what has to be applied to the values when this text is
    // used.
    if (!tr->bindStores.empty()) tr->direct = s + " VALUES (" + direct + ")";
    s += " VALUES (" + v + ")";
  } else if (isId("SELECT") || isId("WITH") || isOp("(")) {
    bool paren = acceptOp("(");
    // Lets the select list write NUMBER chains with all their digits. Cleared again afterwards,
    // though query() takes it over at once.
    storeTargets_ = &targets;
    QueryResult q = query(false);
    storeTargets_ = nullptr;
    if (paren) expectOp(")");
    const std::string rows = StoreRows(tr->target, targets, q.sql, q.items.size());
    // A key that was left out is added as a last column to the finished rows, matching its place
    // at the end of the column list.
    s += keyValue.empty() ? " " + rows : " SELECT \"__KQ\".*, " + keyValue + " FROM (" + rows + ") AS \"__KQ\"";
  } else {
    fail(926, "missing VALUES keyword near " + near());
  }
  return finishDml(tr, std::move(s));
}

std::shared_ptr<Translation> Parser::updateStmt() {
  auto tr = dmlTranslation('U');
  expectId("UPDATE");
  Scope sc;
  scope_ = &sc;
  std::string alias;
  std::string s = "UPDATE " + targetTable(alias, tr->target);
  expectId("SET");
  const bool cataloged = st_->cataloged(tr->target);
  const auto& cols = st_->columnsOf(tr->target);
  // A column of a table outside the catalog counts as untyped, which switches its store step off.
  auto typeOf = [&cols, cataloged](const std::string& c) {
    auto it = cols.find(c);
    return it == cols.end() || !cataloged ? ColType{} : it->second;
  };
  std::string sets, direct;
  do {
    std::string a;
    if (isOp("(")) {
      ++i_;
      std::string l;
      std::vector<std::pair<std::string, ColType>> targets;
      do {
        std::string c = ident();
        while (acceptOp(".")) c = ident();
        l += (l.empty() ? "" : ", ") + Quote(c);
        targets.push_back({c, typeOf(c)});
      } while (acceptOp(","));
      expectOp(")");
      expectOp("=");
      // (A, B) = (SELECT ...): the subquery's row through the columns' store steps
      std::string sub = subqueryExpr(false).sql;
      // The outer parentheses of the subquery are cut off, since the text goes inside a WITH. The
      // number of items is given as that of the columns, so the steps are written whatever the
      // query's own count is.
      std::string rows = StoreRows(tr->target, targets, sub.substr(1, sub.size() - 2), targets.size(), 1407);
      a = "(" + l + ") = (" + rows + ")";
      direct += (direct.empty() ? "" : ", ") + a;
    } else {
      std::string c = ident();
      while (acceptOp(".")) c = ident();  // T.COL = ...: the qualifier goes
      expectOp("=");
      ColType ct = typeOf(c);
      E value = expr();
      const std::string written = ct.type == OraType::Number ? wholeSql(value) : value.sql;
      // 1407 is the code an UPDATE gives for a NULL written into a mandatory column, where an
      // INSERT gives 1400.
      const std::string stored = StoreValue(tr->target, c, ct, written, 1407);
      const int b = stored != written ? bareBind(value) : -1;
      if (b >= 0) tr->bindStores.push_back({b, ct});
      a = Quote(c) + " = " + stored;
      direct += (direct.empty() ? "" : ", ") + Quote(c) + " = " + (b >= 0 ? written : stored);
    }
    sets += (sets.empty() ? "" : ", ") + a;
  } while (acceptOp(","));
  // Read once, after the assignments, and used in both texts, so that the binds have the same
  // numbers in each.
  const std::string where = acceptId("WHERE") ? " WHERE " + expr().sql : std::string();
  if (!tr->bindStores.empty()) tr->direct = s + " SET " + direct + where;
  s += " SET " + sets + where;
  return finishDml(tr, std::move(s));
}

std::shared_ptr<Translation> Parser::deleteStmt() {
  auto tr = dmlTranslation('D');
  expectId("DELETE");
  acceptId("FROM");
  Scope sc;
  scope_ = &sc;
  std::string alias;
  std::string s = "DELETE FROM " + targetTable(alias, tr->target);
  if (acceptId("WHERE")) s += " WHERE " + expr().sql;
  return finishDml(tr, std::move(s));
}

// ---------------------------------------------------------------- DDL

std::string Parser::typeSpec(ColType& ct) {
  std::string name = ident();
  if (eq(name, "LONG") && isId("RAW")) {
    ++i_;
    name = "LONG RAW";
  }
  if (eq(name, "DOUBLE") && acceptId("PRECISION")) name = "DOUBLE PRECISION";
  std::string decl = name;
  if (acceptOp("(")) {
    std::string inner;
    do {
      // NUMBER(*,2) means the full precision, so the star is written as 38 and the type reads
      // NUMBER(38,2).
      if (acceptOp("*")) {
        inner += (inner.empty() ? "" : ",") + std::string("38");
      } else {
        const Tok& k = peek();
        if (k.k != TK::Num) fail(910, "invalid type size near " + near());
        inner += (inner.empty() ? "" : ",") + k.s;
        ++i_;
      }
      // The unit of a length, BYTE or CHAR, is accepted and dropped.
      if (acceptId("BYTE") || acceptId("CHAR")) {
      }
    } while (acceptOp(","));
    expectOp(")");
    decl += "(" + inner + ")";
  }
  // The zone words are read past and do not show in the declared type.
  if (eq(name, "TIMESTAMP") && acceptId("WITH")) {
    acceptId("LOCAL");
    expectId("TIME");
    expectId("ZONE");
  }
  ct = ParseDeclType(decl);
  return decl;
}

// "KOLVA_FIN.CONTRATO" -> "KOLVA_FIN."; the schema of a constraint is its table's.
std::string schemaOf(const std::string& table) {
  // The last dot is searched, and a link's prefix stays in front: "LNK:S.T" gives "LNK:S.".
  size_t dot = table.rfind('.');
  return dot == std::string::npos ? std::string() : table.substr(0, dot + 1);
}

std::string ConstraintInsert(const std::string& table, const std::string& name, const std::string& columns) {
  // Constraint names are kept in a table of the adapter's own, with the columns separated by
  // commas. OR REPLACE lets the same constraint be recorded again without an error.
  return "INSERT OR REPLACE INTO \"__KOLVA_CONSTRAINTS\" (TABLE_NAME, CONSTRAINT_NAME, COLUMNS) VALUES ('" + table +
         "', '" + name + "', '" + columns + "')";
}

// Translates the list between the parentheses of CREATE TABLE. `cols` receives the columns with
// their types for the catalog, `extra` the statements that record named constraints, and the
// result is the text of the list for SQLite.
std::string Parser::columnDefs(const std::string& table, std::vector<std::pair<std::string, ColType>>& cols,
                               std::vector<std::string>& extra) {
  std::vector<std::string> items;
  std::vector<std::string> keyColumns;                     // the primary key's
  std::unordered_map<std::string, size_t> itemOfColumn;    // a column's item
  expectOp("(");
  do {
    std::string item;
    if (isId("CONSTRAINT") || isId("PRIMARY") || isId("UNIQUE") || isId("FOREIGN") || isId("CHECK")) {
      std::string cname;
      bool keyed = false, reference = false;
      if (acceptId("CONSTRAINT")) {
        // Constraint names belong to a schema in Oracle, so the name takes the schema of its table
        // in front.
        cname = schemaOf(table) + ident();
        item += "CONSTRAINT " + Quote(cname) + " ";
      }
      if (acceptId("PRIMARY")) {
        expectId("KEY");
        item += "PRIMARY KEY";
        keyed = true;
      } else if (acceptId("UNIQUE")) {
        item += "UNIQUE";
        keyed = true;
      } else if (acceptId("FOREIGN")) {
        expectId("KEY");
        item += "FOREIGN KEY";
        reference = true;
      } else if (acceptId("CHECK")) {
        expectOp("(");
        item += "CHECK (" + expr().sql + ")";
        expectOp(")");
      }
      if (isOp("(")) {
        ++i_;
        std::string l, plain;
        do {
          std::string c = ident();
          l += (l.empty() ? "" : ", ") + Quote(c);
          plain += (plain.empty() ? "" : ",") + c;
        } while (acceptOp(","));
        expectOp(")");
        item += " (" + l + ")";
        if (keyed && item.find("PRIMARY KEY") != std::string::npos) {
          keyColumns.clear();
          // Splits the plain list at the commas: "A,B" gives A and then B. The bound includes the
          // size so that the last name, which has no comma after it, is taken too.
          for (size_t at = 0; at <= plain.size();) {
            size_t comma = std::min(plain.find(',', at), plain.size());
            keyColumns.push_back(plain.substr(at, comma - at));
            at = comma + 1;
          }
        }
        if (keyed && !cname.empty()) extra.push_back(ConstraintInsert(table, cname, plain));
        // a reference is recorded by its columns marked "R:", apart from a key on the same columns
        if (reference && !cname.empty()) extra.push_back(ConstraintInsert(table, cname, "R:" + plain));
      }
      if (acceptId("REFERENCES")) {
        std::vector<std::string> parts{ident()};
        while (acceptOp(".")) parts.push_back(ident());
        item += " REFERENCES " + Quote(tableName(parts, ""));
        if (acceptOp("(")) {
          std::string l;
          do l += (l.empty() ? "" : ", ") + Quote(ident());
          while (acceptOp(","));
          expectOp(")");
          item += " (" + l + ")";
        }
        if (acceptId("ON")) {
          expectId("DELETE");
          if (acceptId("CASCADE"))
            item += " ON DELETE CASCADE";
          else {
            expectId("SET");
            expectId("NULL");
            item += " ON DELETE SET NULL";
          }
        }
      }
      // physical options of the constraint
      while (acceptId("USING") || acceptId("INDEX") || acceptId("ENABLE") || acceptId("DISABLE") ||
             acceptId("VALIDATE") || acceptId("NOVALIDATE") || acceptId("DEFERRABLE")) {
        // TABLESPACE is followed by a name, so two tokens are skipped.
        if (peek().k == TK::Id && (eq(peek().s, "TABLESPACE"))) i_ += 2;
      }
    } else {
      std::string c = ident();
      ColType ct;
      std::string decl = typeSpec(ct);
      cols.push_back({c, ct});
      // The item is added to the list at the end of this round, so the present size is the place
      // it will have.
      itemOfColumn[c] = items.size();
      item = Quote(c) + " " + decl;
      // A name given by CONSTRAINT waits here for the key or reference that follows it, since only
      // then is it known what to record.
      std::string pendingName;
      for (;;) {
        if (acceptId("DEFAULT")) {
          Scope empty;
          Scope* saved = scope_;
          // A default is read in an empty scope, so no column of the table can be found in it.
          scope_ = &empty;
          E d = expr();
          scope_ = saved;
          // a default of CREATE TABLE takes the store step as a written value does (ALTER TABLE ADD
          // takes constant defaults only)
          item += " DEFAULT (" + (storeDefaults_ ? StoreValue(table, c, ct, d.sql) : d.sql) + ")";
        } else if (acceptId("NOT")) {
          expectId("NULL");
          item += " NOT NULL";
        } else if (acceptId("NULL")) {
        } else if (acceptId("PRIMARY")) {
          expectId("KEY");
          item += " PRIMARY KEY";
          // Recorded for the INTEGER rewriting after the loop, which needs to know the whole key
          // and can judge it only once every item is read.
          keyColumns = {c};
          if (!pendingName.empty()) extra.push_back(ConstraintInsert(table, pendingName, c));
        } else if (acceptId("UNIQUE")) {
          item += " UNIQUE";
          if (!pendingName.empty()) extra.push_back(ConstraintInsert(table, pendingName, c));
        } else if (acceptId("CONSTRAINT")) {
          pendingName = schemaOf(table) + ident();
          item += " CONSTRAINT " + Quote(pendingName);
          continue;
        } else if (acceptId("REFERENCES")) {
          std::vector<std::string> parts{ident()};
          while (acceptOp(".")) parts.push_back(ident());
          item += " REFERENCES " + Quote(tableName(parts, ""));
          // "R:" marks a reference, as for the table-level form above.
          if (!pendingName.empty()) extra.push_back(ConstraintInsert(table, pendingName, "R:" + c));
          if (acceptOp("(")) {
            item += " (" + Quote(ident()) + ")";
            expectOp(")");
          }
          if (acceptId("ON")) {
            expectId("DELETE");
            if (acceptId("CASCADE"))
              item += " ON DELETE CASCADE";
            else {
              expectId("SET");
              expectId("NULL");
              item += " ON DELETE SET NULL";
            }
          }
        } else if (acceptId("CHECK")) {
          expectOp("(");
          Scope one;
          one.entries.push_back({"", table, nullptr});
          Scope* saved = scope_;
          scope_ = &one;
          item += " CHECK (" + expr().sql + ")";
          scope_ = saved;
          expectOp(")");
        } else if (acceptId("ENABLE") || acceptId("DISABLE")) {
        } else {
          break;
        }
      }
    }
    items.push_back(std::move(item));
  } while (acceptOp(","));
  expectOp(")");
  // A key of one whole-number column of up to 18 digits is declared INTEGER, so that SQLite keeps it
  // as the row id (the table's own order, no index of its own to write and search); its store step
  // refuses NULL, which SQLite would number.
  for (const std::string& k : keyColumns) {
    auto it = itemOfColumn.find(k);
    if (it == itemOfColumn.end()) continue;
    std::string& item = items[it->second];
    const ColType* ct = nullptr;
    for (const auto& [name, t] : cols)
      if (name == k) ct = &t;
    // Up to 18 digits fit a 64-bit integer, which is what SQLite uses for a row id. A key of two
    // columns, one with decimals or one without a declared precision stays as it was.
    if (keyColumns.size() == 1 && ct && ct->type == OraType::Number && ct->scale == 0 && ct->precision >= 1 &&
        ct->precision <= 18) {
      const std::string head = Quote(k) + " ";
      // The type ends at the first blank behind the name, and whatever follows is kept: "ID"
      // NUMBER(10) NOT NULL PRIMARY KEY becomes "ID" INTEGER NOT NULL PRIMARY KEY.
      size_t end = item.find(' ', head.size());
      if (end == std::string::npos) end = item.size();
      item = head + "INTEGER" + item.substr(end);
    }
  }
  std::string s;
  for (const std::string& item : items) s += (s.empty() ? "" : ", ") + item;
  return s;
}

std::string CatalogInsert(const std::string& table, const std::vector<std::pair<std::string, ColType>>& cols) {
  std::string s;
  int pos = 0;
  for (const auto& [name, t] : cols) {
    std::string ty;
    switch (t.type) {
      case OraType::Number:
        ty = "NUMBER";
        break;
      case OraType::String:
        ty = t.blankPadded ? "CHAR" : "VARCHAR2";
        break;
      case OraType::Date:
        ty = "DATE";
        break;
      case OraType::Clob:
        ty = "CLOB";
        break;
      case OraType::Blob:
        ty = "BLOB";
        break;
      default:
        ty = "UNKNOWN";
    }
    s += std::string(s.empty() ? "" : ", ") + "(" + "'" + table + "', '" + name + "', '" + ty + "', " +
         std::to_string(t.precision) + ", " + std::to_string(t.scale) + ", " + std::to_string(t.length) + ", " +
         std::to_string(++pos) + ")";
  }
  // Without columns there is no row to insert, and VALUES cannot stand empty; callers skip an
  // empty text.
  if (s.empty()) return {};
  return "INSERT INTO \"__KOLVA_COLUMNS\" (TABLE_NAME, COLUMN_NAME, DATA_TYPE, DATA_PRECISION, DATA_SCALE, "
         "DATA_LENGTH, COLUMN_ID) VALUES " +
         s;
}

// The store step of writes below the adapter (native triggers), which the translation does not
// see: triggers that convert on store what Oracle converts (text into DATE and NUMBER columns,
// NUMBER(p,s) rounded to its scale, CHAR(n) padded with blanks) and refuse a text too long for its
// column. Only a guarded table gets them (any trigger on a table costs every write into it a
// statement journal and a trigger frame per row); for the others the statements only drop them.
// The WHEN of a column asks the cheap question first (the storage class of the value), so that a
// row which needs nothing, the usual case, costs no conversion call.
std::vector<std::string> StoreTriggers(const std::string& table, const std::vector<std::pair<std::string, ColType>>& cols,
                                       bool guarded) {
  // Four lists built side by side: the kinds and the NEW values for the WHEN, the assignments for
  // the body and the columns for UPDATE OF. Kinds and values must stay in the same order, as they
  // are paired by position.
  std::string kinds, args, sets, ofCols;
  for (const auto& [name, t] : cols) {
    std::string fix, kind;
    if (t.type == OraType::Date) {
      // The "%" is a place holder that the quoted column name replaces after the branches.
      fix = "__KDATEFIX(%)";
      kind = "D";
    } else if (t.type == OraType::Number) {
      fix = "__KNUMFIX(%, " + std::to_string(t.precision) + ", " + std::to_string(t.scale) + ")";
      // The kinds are joined with semicolons: a date column and a NUMBER(10,2) give "D;N 10 2". A
      // number without a precision or with a negative scale is asked for by "T" instead.
      kind = t.precision > 0 && t.scale >= 0 ? "N " + std::to_string(t.precision) + " " + std::to_string(t.scale) : "T";
    } else if (t.type == OraType::String && t.blankPadded && t.length > 0) {
      fix = "RPAD(%, " + std::to_string(t.length) + ")";
      kind = "C " + std::to_string(t.length);
    } else {
      continue;
    }
    fix.replace(fix.find('%'), 1, Quote(name));
    kinds += (kinds.empty() ? "" : ";") + kind;
    args += ", NEW." + Quote(name);
    sets += std::string(sets.empty() ? "" : ", ") + Quote(name) + " = " + fix;
    ofCols += std::string(ofCols.empty() ? "" : ", ") + Quote(name);
  }
  // one call asks every column whether the row needs the step (the usual answer is no)
  std::string when = kinds.empty() ? std::string() : "__KSTORECHK('" + kinds + "'" + args + ")";
  // VARCHAR2(n) / CHAR(n): a longer text fails the statement with ORA-12899 (before the row is written)
  std::string lenKinds, lenArgs, lenChecks, lenCols, path = "\"";
  {
    // The link's prefix is left out of the path, as error messages name only schema, table and
    // column.
    std::string t = table.substr(table.find(':') == std::string::npos ? 0 : table.find(':') + 1);
    for (char c : t) {
      if (c == '\'') path += "''";
      else if (c == '.') path += "\".\"";
      else path.push_back(c);
    }
    path += "\".\"";
  }
  for (const auto& [name, t] : cols) {
    if (t.type != OraType::String || t.length <= 0) continue;
    std::string col, n = std::to_string(t.length);
    for (char c : name) {
      if (c == '\'') col += "''";
      else col.push_back(c);
    }
    // Texts with a length have a check of their own, "L 30" for VARCHAR2(30), apart from the
    // conversions above, because it must run before the row is written.
    lenKinds += (lenKinds.empty() ? "L " : ";L ") + n;
    lenArgs += ", NEW." + Quote(name);
    lenChecks += std::string(lenChecks.empty() ? "" : ", ") + "__KLENCHK('" + path + col + "\"', NEW." + Quote(name) +
                 ", " + n + ")";
    lenCols += std::string(lenCols.empty() ? "" : ", ") + Quote(name);
  }
  std::string lenWhen = lenKinds.empty() ? std::string() : "__KSTORECHK('" + lenKinds + "'" + lenArgs + ")";
  std::vector<std::string> out;
  // The names hold the table's, so every table has its own set, and they begin with "__KT_", by
  // which storeTriggersStand() finds them and the searches for native triggers pass them over.
  std::string tI = Quote("__KT_I_" + table), tU = Quote("__KT_U_" + table);
  std::string lI = Quote("__KT_LI_" + table), lU = Quote("__KT_LU_" + table);
  // The drops come first and for every table, so running the steps again replaces the set, and a
  // table no longer guarded loses it.
  out.push_back("DROP TRIGGER IF EXISTS " + tI);
  out.push_back("DROP TRIGGER IF EXISTS " + tU);
  out.push_back("DROP TRIGGER IF EXISTS " + lI);
  out.push_back("DROP TRIGGER IF EXISTS " + lU);
  if (!guarded) return out;
  if (!lenWhen.empty()) {
    // The trigger stores nothing: its SELECT calls the checks, and an error raised in one of them
    // ends the statement.
    std::string lbody = " BEGIN SELECT " + lenChecks + "; END";
    out.push_back("CREATE TRIGGER " + lI + " BEFORE INSERT ON " + Quote(table) + " FOR EACH ROW WHEN " + lenWhen + lbody);
    out.push_back("CREATE TRIGGER " + lU + " BEFORE UPDATE OF " + lenCols + " ON " + Quote(table) + " FOR EACH ROW WHEN " +
                  lenWhen + lbody);
  }
  if (when.empty()) return out;
  // The row is already in the table, so the conversion is a second write found by its row id.
  std::string body = " BEGIN UPDATE " + Quote(table) + " SET " + sets + " WHERE rowid = NEW.rowid; END";
  out.push_back("CREATE TRIGGER " + tI + " AFTER INSERT ON " + Quote(table) + " FOR EACH ROW WHEN " + when + body);
  out.push_back("CREATE TRIGGER " + tU + " AFTER UPDATE OF " + ofCols + " ON " + Quote(table) + " FOR EACH ROW WHEN " +
                when + body);
  return out;
}

}  // namespace

namespace {

// Whether the store triggers of `table` are those that `steps` (its StoreTriggers) make: the same
// CREATE statements, as the schema keeps their text, and no other.
bool storeTriggersStand(sqlite3* db, const std::string& table, const std::vector<std::string>& steps) {
  // Compared without regard to order, as the schema gives its rows in no promised one. Multisets
  // also notice a text that is there twice.
  std::multiset<std::string> wanted, found;
  // Only the CREATE steps leave a trace in the schema; the DROP steps before them are passed over.
  for (const auto& s : steps)
    if (s.rfind("CREATE ", 0) == 0) wanted.insert(s);
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(db,
                         "SELECT sql FROM sqlite_schema WHERE type = 'trigger' AND tbl_name = ?1 AND name LIKE '\\_\\_KT\\_%' "
                         "ESCAPE '\\'",
                         -1, &q, nullptr) != SQLITE_OK) {
    sqlite3_finalize(q);
    // When the question cannot be asked the answer is no, and the triggers are simply made again.
    return false;
  }
  sqlite3_bind_text(q, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(q) == SQLITE_ROW)
    if (const unsigned char* t = sqlite3_column_text(q, 0)) found.emplace(reinterpret_cast<const char*>(t));
  sqlite3_finalize(q);
  return found == wanted;
}

}  // namespace

namespace {

// The SQL texts of the schema's rows that a query over sqlite_schema selects (?1: a table's name).
std::vector<std::string> schemaTexts(sqlite3* db, const char* query, const std::string& table) {
  // A query that cannot be prepared gives an empty list, the same as one without rows.
  std::vector<std::string> out;
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(db, query, -1, &q, nullptr) == SQLITE_OK) {
    // A query without ?1 is allowed: the bind then fails with a return code that nothing depends
    // on. sqlite3_finalize() accepts the null handle of a failed prepare.
    sqlite3_bind_text(q, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(q) == SQLITE_ROW)
      if (const unsigned char* t = sqlite3_column_text(q, 0)) out.emplace_back(reinterpret_cast<const char*>(t));
  }
  sqlite3_finalize(q);
  return out;
}

// A table that a native trigger watches may have its key supplied by the trigger (a row written with
// a NULL key that an AFTER INSERT trigger numbers), which a key kept as the row id cannot take:
// SQLite would number it first. Such a table, while it is still empty, is made again with its key
// as a column of its own (NUMBER(p) and a key index), its indexes and triggers as they were.
void KeepKeysApartOfWatchedTables(HandleState* st) {
  // Names that begin with "__K" are the adapter's own triggers and do not count as watching a
  // table. The underscores are escaped because LIKE takes a bare one for any character.
  const std::vector<std::string> watched = schemaTexts(
      st->db,
      "SELECT DISTINCT tbl_name FROM sqlite_schema WHERE type = 'trigger' AND name NOT LIKE '\\_\\_K%' ESCAPE '\\'",
      "");
  bool changed = false;
  for (const std::string& t : watched) {
    if (!st->isTable(t) || !st->cataloged(t)) continue;
    int precision = 0;
    std::string keyName;
    for (const auto& [c, ty] : st->columnsOf(t))
      if (ty.rowKey) precision = ty.precision, keyName = c;
    if (keyName.empty()) continue;
    sqlite3_stmt* q = nullptr;
    // Starts as false, so a failed question counts as "has rows" and the table is left alone.
    bool empty = false;
    if (sqlite3_prepare_v2(st->db, ("SELECT NOT EXISTS (SELECT 1 FROM " + Quote(t) + ")").c_str(), -1, &q, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(q) == SQLITE_ROW)
      empty = sqlite3_column_int(q, 0) != 0;
    sqlite3_finalize(q);
    if (!empty) continue;
    const std::vector<std::string> table =
        schemaTexts(st->db, "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ?1", t);
    if (table.size() != 1) continue;
    const std::string integer = Quote(keyName) + " INTEGER";
    const size_t at = table[0].find(integer);
    // The declaration is changed by its text, so it is touched only when the key stands there in
    // the form columnDefs() writes: "ID" INTEGER becomes "ID" NUMBER(10).
    if (at == std::string::npos) continue;
    std::string plain = table[0];
    plain.replace(at, integer.size(), Quote(keyName) + " NUMBER(" + std::to_string(precision) + ")");
    // Read before the DROP, which takes the indexes and triggers of the table with it. Indexes
    // that SQLite makes by itself have no text and come back with the key.
    const std::vector<std::string> others = schemaTexts(
        st->db, "SELECT sql FROM sqlite_schema WHERE type IN ('index', 'trigger') AND tbl_name = ?1 AND sql IS NOT NULL", t);
    Exec(st->db, "DROP TABLE " + Quote(t));
    Exec(st->db, plain);
    for (const std::string& o : others) Exec(st->db, o);
    changed = true;
  }
  // The column types held in memory still say that the key is the row id, so they are dropped once
  // a table was changed.
  if (changed) st->invalidate();
}

}  // namespace

// Finds the tables that native triggers write into and gives each its store triggers. It runs on
// what the schema holds at the time, so it has to be called again after native triggers are added.
// Keys are moved apart first, because that makes tables and their triggers anew.
void GuardWritesBelow(HandleState* st) {
  KeepKeysApartOfWatchedTables(st);
  std::vector<std::string> bodies;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(st->db,
                         "SELECT sql FROM sqlite_schema WHERE type = 'trigger' AND name NOT LIKE '\\_\\_K%' ESCAPE '\\'",
                         -1, &s, nullptr) == SQLITE_OK)
    while (sqlite3_step(s) == SQLITE_ROW)
      if (const unsigned char* t = sqlite3_column_text(s, 0)) bodies.emplace_back(reinterpret_cast<const char*>(t));
  sqlite3_finalize(s);
  // INSERT [OR x] INTO "T", REPLACE INTO "T", UPDATE [OR x] "T"; other words after UPDATE (OF, ON)
  // name no table of the catalog
  static const std::regex write(R"re(\b(?:INSERT|REPLACE|UPDATE)(?:\s+OR\s+[A-Z]+)?(?:\s+INTO)?\s+"((?:[^"]|"")+)")re",
                                std::regex::icase | std::regex::optimize);
  // A set, so a table written by several triggers is handled once.
  std::set<std::string> tables;
  for (const auto& b : bodies)
    for (std::sregex_iterator m(b.begin(), b.end(), write), end; m != end; ++m) {
      std::string name;
      const std::string q = (*m)[1].str();
      // Undoes the doubling inside a quoted name: A""B gives A"B, as the second quote is jumped
      // over.
      for (size_t k = 0; k < q.size(); ++k) {
        name.push_back(q[k]);
        if (q[k] == '"') ++k;
      }
      tables.insert(name);
    }
  for (const auto& t : tables) {
    if (!st->isTable(t) || !st->cataloged(t)) continue;
    // The steps are worked out before the test, since they are also what the present triggers are
    // compared with.
    const std::vector<std::string> steps = StoreTriggers(t, st->orderedColumns(t), true);
    // a table guarded before whose store triggers stand as they would be made now is left as it is
    // (every native script asks again; making them again changes the schema each time)
    if (st->guarded(t) && storeTriggersStand(st->db, t, steps)) continue;
    std::string literal;
    for (char c : t) literal += c == '\'' ? std::string("''") : std::string(1, c);
    // The mark outlives this call: CREATE TABLE and ALTER TABLE ask for it and then make the
    // triggers anew for the changed columns.
    Exec(st->db, "INSERT OR IGNORE INTO \"__KOLVA_GUARDED\" (TABLE_NAME) VALUES ('" + literal + "')");
    for (const auto& sql : steps) Exec(st->db, sql);
  }
}

namespace {

std::shared_ptr<Translation> Parser::createStmt() {
  auto tr = std::make_shared<Translation>();
  tr->kind = Translation::Kind::Ddl;
  tr->bumpsSchema = true;
  expectId("CREATE");
  bool orReplace = false;
  if (acceptId("OR")) {
    expectId("REPLACE");
    orReplace = true;
  }
  acceptId("FORCE");
  acceptId("NOFORCE");
  bool unique = acceptId("UNIQUE");
  acceptId("BITMAP");
  bool isPublic = acceptId("PUBLIC");
  if (acceptId("GLOBAL")) expectId("TEMPORARY");
  Scope sc;
  scope_ = &sc;
  // The name of a new object. Unlike tableName() it looks nothing up: a bare name goes to the
  // user's schema, or to PUBLIC when that word was given, even if a public object has the same
  // name.
  auto objectName = [&]() {
    std::vector<std::string> parts{ident()};
    while (acceptOp(".")) parts.push_back(ident());
    std::string lnk = link();
    if (isPublic && parts.size() == 1) return std::string("PUBLIC.") + parts[0];
    if (parts.size() == 1) return lnk + ownerAt(lnk) + "." + parts[0];
    return lnk + join(parts);
  };
  if (acceptId("TABLE")) {
    std::string t = objectName();
    tr->target = t;
    std::vector<std::pair<std::string, ColType>> cols;
    if (acceptId("AS")) {
      QueryResult q = query(false);
      tr->sql.push_back("CREATE TABLE " + Quote(t) + " AS " + q.sql);
      // The catalog takes each column name once; for a repeated heading the first one's type
      // counts.
      std::unordered_set<std::string> seen;
      for (const auto& it : q.items)
        if (seen.insert(it.name).second) cols.push_back({it.name, it.t});
    } else {
      std::vector<std::string> extra;
      // Raised only around this list. ALTER TABLE ADD uses the same method without it, as SQLite
      // takes constant defaults there.
      storeDefaults_ = true;
      std::string defs = columnDefs(t, cols, extra);
      storeDefaults_ = false;
      tr->sql.push_back("CREATE TABLE " + Quote(t) + " (" + defs + ")");
      // Clears what an earlier table of this name may have left, before the new constraints are
      // recorded.
      tr->sql.push_back("DELETE FROM \"__KOLVA_CONSTRAINTS\" WHERE TABLE_NAME = '" + t + "'");
      for (auto& x : extra) tr->sql.push_back(x);
      // ON COMMIT ..., TABLESPACE, STORAGE and the like: physical options with no meaning here
      while (peek().k != TK::End && !isOp(";")) ++i_;
    }
    tr->sql.push_back("DELETE FROM \"__KOLVA_COLUMNS\" WHERE TABLE_NAME = '" + t + "'");
    std::string ins = CatalogInsert(t, cols);
    if (!ins.empty()) tr->sql.push_back(ins);
    for (auto& s : StoreTriggers(t, cols, st_->guarded(t))) tr->sql.push_back(s);
  } else if (acceptId("VIEW")) {
    std::string v = objectName();
    tr->target = v;
    std::vector<std::string> names;
    if (acceptOp("(")) {
      do names.push_back(ident());
      while (acceptOp(","));
      expectOp(")");
    }
    expectId("AS");
    QueryResult q = query(false);
    // WITH READ ONLY and WITH CHECK OPTION are accepted and not written into the view.
    if (acceptId("WITH")) {
      if (acceptId("READ")) expectId("ONLY");
      else {
        expectId("CHECK");
        expectId("OPTION");
      }
    }
    std::string cl;
    for (size_t k = 0; k < names.size(); ++k) cl += (k ? ", " : "") + Quote(names[k]);
    // SQLite has no CREATE OR REPLACE VIEW, so the old view is dropped first; IF EXISTS covers the
    // first creation.
    if (orReplace) tr->sql.push_back("DROP VIEW IF EXISTS " + Quote(v));
    tr->sql.push_back("CREATE VIEW " + Quote(v) + (cl.empty() ? "" : " (" + cl + ")") + " AS " + q.sql);
    std::vector<std::pair<std::string, ColType>> cols;
    for (size_t k = 0; k < q.items.size(); ++k)
      cols.push_back({k < names.size() ? names[k] : q.items[k].name, q.items[k].t});
    tr->sql.push_back("DELETE FROM \"__KOLVA_COLUMNS\" WHERE TABLE_NAME = '" + v + "'");
    // With a star in the list the items may not match the view's columns one for one, so the view
    // goes without catalog rows.
    if (!q.hasStar) {
      std::string ins = CatalogInsert(v, cols);
      if (!ins.empty()) tr->sql.push_back(ins);
    }
  } else if (acceptId("INDEX")) {
    std::string idx = objectName();
    expectId("ON");
    std::vector<std::string> parts{ident()};
    while (acceptOp(".")) parts.push_back(ident());
    std::string t = tableName(parts, link());
    // Puts the table in scope, so that an index on an expression is translated with the types of
    // the columns.
    sc.entries.push_back({parts.back(), t, nullptr});
    expectOp("(");
    std::string l;
    do {
      E e = expr();
      // The comma operator reads past an optional ASC and gives an empty text, as ascending is the
      // default.
      std::string dir = acceptId("DESC") ? " DESC" : (acceptId("ASC"), "");
      l += (l.empty() ? "" : ", ") + e.sql + dir;
    } while (acceptOp(","));
    expectOp(")");
    while (peek().k != TK::End && !isOp(";")) ++i_;
    tr->sql.push_back(std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " + Quote(idx) + " ON " + Quote(t) +
                      " (" + l + ")");
    if (unique) {
      std::string plain;
      // The quoted list "A", "B" becomes A,B, the form in which constraint columns are recorded. A
      // unique index is recorded as a constraint of its own name.
      for (char ch : l)
        if (ch != '"' && ch != ' ') plain.push_back(ch);
      tr->sql.push_back(ConstraintInsert(t, idx, plain));
    }
    tr->target = idx;
  } else if (acceptId("SEQUENCE")) {
    std::string sname = objectName();
    long long start = 1, inc = 1;
    bool startGiven = false;
    for (;;) {
      if (acceptId("START")) {
        expectId("WITH");
        bool neg = acceptOp("-");
        start = std::stoll(peek().s) * (neg ? -1 : 1);
        ++i_;
        startGiven = true;
      } else if (acceptId("INCREMENT")) {
        expectId("BY");
        bool neg = acceptOp("-");
        inc = std::stoll(peek().s) * (neg ? -1 : 1);
        ++i_;
      } else if (acceptId("MINVALUE") || acceptId("MAXVALUE") || acceptId("CACHE")) {
        // Bounds and cache size are read, sign included, and not kept.
        acceptOp("-");
        ++i_;
      } else if (acceptId("NOMINVALUE") || acceptId("NOMAXVALUE") || acceptId("NOCACHE") || acceptId("CYCLE") ||
                 acceptId("NOCYCLE") || acceptId("ORDER") || acceptId("NOORDER")) {
      } else {
        break;
      }
    }
    (void)startGiven;
    tr->target = sname;
    // The value is stored one step back so that the first NEXTVAL gives the start: START WITH 10
    // INCREMENT BY 5 is stored as 5.
    tr->sql.push_back("INSERT INTO \"__KOLVA_SEQUENCES\" (NAME, VALUE, INCREMENT) VALUES ('" + sname + "', " +
                      std::to_string(start - inc) + ", " + std::to_string(inc) + ")");
  } else if (acceptId("SYNONYM")) {
    std::string syn = objectName();
    expectId("FOR");
    std::vector<std::string> parts{ident()};
    while (acceptOp(".")) parts.push_back(ident());
    std::string t = tableName(parts, link());
    if (orReplace) tr->sql.push_back("DROP VIEW IF EXISTS " + Quote(syn));
    // A synonym is a view of everything in its target, so a query reads it like any other view.
    tr->sql.push_back("CREATE VIEW " + Quote(syn) + " AS SELECT * FROM " + Quote(t));
    tr->target = syn;
  } else {
    unsupported("CREATE " + peek().s);
  }
  endOfStatement();
  return tr;
}

std::shared_ptr<Translation> Parser::dropStmt() {
  auto tr = std::make_shared<Translation>();
  tr->kind = Translation::Kind::Ddl;
  tr->bumpsSchema = true;
  expectId("DROP");
  bool isPublic = acceptId("PUBLIC");
  std::string what = ident();
  std::vector<std::string> parts{ident()};
  while (acceptOp(".")) parts.push_back(ident());
  std::string lnk = link();
  // A bare name is taken in the user's schema, or in PUBLIC for DROP PUBLIC SYNONYM, to match the
  // names createStmt() gives.
  std::string name = parts.size() == 1 ? lnk + (isPublic ? std::string("PUBLIC") : ownerAt(lnk)) + "." + parts[0]
                                       : lnk + join(parts);
  tr->target = name;
  if (eq(what, "TABLE")) {
    // CONSTRAINTS is looked for only after CASCADE. The result of the expression is not needed,
    // just the tokens it reads.
    acceptId("CASCADE") && acceptId("CONSTRAINTS");
    acceptId("PURGE");
    tr->sql.push_back("DROP TABLE " + Quote(name));
    tr->sql.push_back("DELETE FROM \"__KOLVA_CONSTRAINTS\" WHERE TABLE_NAME = '" + name + "'");
    tr->sql.push_back("DELETE FROM \"__KOLVA_COLUMNS\" WHERE TABLE_NAME = '" + name + "'");
  } else if (eq(what, "VIEW") || eq(what, "SYNONYM")) {
    acceptId("CASCADE") && acceptId("CONSTRAINTS");
    tr->sql.push_back("DROP VIEW " + Quote(name));
    tr->sql.push_back("DELETE FROM \"__KOLVA_COLUMNS\" WHERE TABLE_NAME = '" + name + "'");
  } else if (eq(what, "INDEX")) {
    tr->sql.push_back("DROP INDEX " + Quote(name));
  } else if (eq(what, "SEQUENCE")) {
    tr->sql.push_back("DELETE FROM \"__KOLVA_SEQUENCES\" WHERE NAME = '" + name + "'");
    tr->dml = 'S';  // must delete one row
  } else {
    unsupported("DROP " + what);
  }
  endOfStatement();
  return tr;
}

// ALTER TABLE t ADD [CONSTRAINT c] FOREIGN KEY (cols) REFERENCES p [(cols)] [ON DELETE CASCADE | SET NULL]
// [ENABLE] [VALIDATE | NOVALIDATE]: the engine adds the clause to the table's declaration (SQLite takes
// a reference only there), after checking the rows the table has unless NOVALIDATE.
void Parser::addReference(Translation& tr, const std::string& table, const std::string& cname) {
  auto ref = std::make_shared<Translation::Reference>();
  // A reference without a name is still added, but nothing is recorded for it in the list of
  // constraints.
  ref->name = cname.empty() ? std::string() : schemaOf(table) + cname;
  std::string cols, plain;
  expectOp("(");
  do {
    std::string c = ident();
    ref->columns.push_back(c);
    cols += (cols.empty() ? "" : ", ") + Quote(c);
    plain += (plain.empty() ? "" : ",") + c;
  } while (acceptOp(","));
  expectOp(")");
  expectId("REFERENCES");
  std::vector<std::string> parts{ident()};
  while (acceptOp(".")) parts.push_back(ident());
  ref->parent = tableName(parts, "");
  std::string clause = (ref->name.empty() ? std::string() : "CONSTRAINT " + Quote(ref->name) + " ") + "FOREIGN KEY (" + cols +
                       ") REFERENCES " + Quote(ref->parent);
  if (acceptOp("(")) {
    std::string l;
    do {
      std::string c = ident();
      ref->parentColumns.push_back(c);
      l += (l.empty() ? "" : ", ") + Quote(c);
    } while (acceptOp(","));
    expectOp(")");
    clause += " (" + l + ")";
  }
  if (acceptId("ON")) {
    expectId("DELETE");
    if (acceptId("CASCADE")) {
      clause += " ON DELETE CASCADE";
    } else {
      expectId("SET");
      expectId("NULL");
      clause += " ON DELETE SET NULL";
    }
  }
  // The state words may come in any order; of VALIDATE and NOVALIDATE the last one written counts.
  for (;;) {
    if (acceptId("NOVALIDATE")) ref->validate = false;
    else if (acceptId("VALIDATE")) ref->validate = true;
    else if (!acceptId("ENABLE")) break;
  }
  if (isId("DISABLE") || isId("DEFERRABLE") || isId("INITIALLY")) unsupported("ALTER TABLE ADD FOREIGN KEY " + peek().s);
  // The clause is not run as a statement. It travels in the translation, with its columns and
  // parent apart, and the only SQL text added here is the catalog row.
  ref->clause = clause;
  tr.reference = ref;
  if (!ref->name.empty()) tr.sql.push_back(ConstraintInsert(table, ref->name, "R:" + plain));
}

std::shared_ptr<Translation> Parser::alterStmt() {
  auto tr = std::make_shared<Translation>();
  expectId("ALTER");
  if (acceptId("SESSION")) {
    tr->kind = Translation::Kind::AlterSession;
    expectId("SET");
    tr->sessionKey = ident();
    expectOp("=");
    const Tok& v = peek();
    // The value is taken as the text of one token, so a quoted value arrives without its quotes
    // and an unquoted word in capitals.
    tr->sessionValue = v.s;
    ++i_;
    endOfStatement();
    return tr;
  }
  tr->kind = Translation::Kind::Ddl;
  tr->bumpsSchema = true;
  expectId("TABLE");
  std::vector<std::string> parts{ident()};
  while (acceptOp(".")) parts.push_back(ident());
  std::string t = tableName(parts, link());
  tr->target = t;
  if (acceptId("ADD")) {
    if (isId("CONSTRAINT") || isId("PRIMARY") || isId("UNIQUE") || isId("FOREIGN") || isId("CHECK")) {
      std::string cname;
      if (acceptId("CONSTRAINT")) cname = ident();
      if (acceptId("FOREIGN")) {
        expectId("KEY");
        addReference(*tr, t, cname);
        endOfStatement();
        return tr;
      }
      if (acceptId("PRIMARY")) expectId("KEY");
      else if (!acceptId("UNIQUE")) unsupported("ALTER TABLE ADD " + peek().s + " constraint");
      expectOp("(");
      std::string l;
      do l += (l.empty() ? "" : ", ") + Quote(ident());
      while (acceptOp(","));
      expectOp(")");
      while (peek().k != TK::End && !isOp(";")) ++i_;
      // A key without a name needs one for its index; the schema generation is put into it to tell
      // it from others on the same table.
      std::string full = cname.empty() ? t + ".UK_" + std::to_string(st_->generation) : schemaOf(t) + cname;
      tr->sql.push_back("CREATE UNIQUE INDEX " + Quote(full) + " ON " + Quote(t) + " (" + l + ")");
      if (!cname.empty()) {
        std::string plain;
        for (char ch : l)
          if (ch != '"' && ch != ' ') plain.push_back(ch);
        tr->sql.push_back(ConstraintInsert(t, full, plain));
      }
    } else {
      std::vector<std::pair<std::string, ColType>> cols;
      std::vector<std::string> extra;
      std::string defs;
      if (isOp("(")) {
        defs = columnDefs(t, cols, extra);
      } else {
        // one column without parentheses: parse it the same way
        std::vector<Tok> wrapped;
        size_t b = i_;
        int depth = 0;
        while (peek().k != TK::End && !(depth == 0 && isOp(";"))) {
          if (isOp("(")) ++depth;
          if (isOp(")")) --depth;
          ++i_;
        }
        wrapped.push_back({TK::Op, "("});
        for (size_t k = b; k < i_; ++k) wrapped.push_back(t_[k]);
        wrapped.push_back({TK::Op, ")"});
        wrapped.push_back({TK::End, {}});
        // A parser of its own for those tokens, with its own position and binds; this one has
        // already moved to the end of the definition.
        Parser sub(st_, wrapped, dateBinds_);
        Scope s2;
        sub.scope_ = &s2;
        defs = sub.columnDefs(t, cols, extra);
      }
      // split the definitions back into one ALTER per column
      size_t depth = 0, start = 0;
      std::vector<std::string> each;
      // Cuts at commas outside parentheses, so the one in NUMBER(10,2) does not split a column.
      // The round at k == size closes the last piece.
      for (size_t k = 0; k <= defs.size(); ++k) {
        if (k == defs.size() || (defs[k] == ',' && depth == 0)) {
          each.push_back(defs.substr(start, k - start));
          start = k + 1;
        } else if (defs[k] == '(') {
          ++depth;
        } else if (defs[k] == ')') {
          --depth;
        }
      }
      // plain columns of a table of the catalog go into its declaration at once (see addColumns)
      static const std::regex plainColumn(
          R"re("[^"]+" [A-Z0-9_]+(\([0-9, ]+\))?( DEFAULT \((-?[0-9]+(\.[0-9]+)?|'[^']*'|NULL)\))?)re",
          std::regex::optimize);
      // All columns must qualify for the short way: a known table, names that are new to it and
      // not repeated, and a definition without constraints or computed defaults. One that fails
      // sends them all through separate ALTER statements.
      bool plain = st_->isTable(t) && st_->cataloged(t);
      std::set<std::string> named;
      for (const auto& [c, ct] : cols)
        plain = plain && !st_->columnsOf(t).count(c) && named.insert(c).second;
      for (auto& d : each) {
        while (!d.empty() && d.front() == ' ') d.erase(d.begin());
        plain = plain && std::regex_match(d, plainColumn);
        tr->addColumnSql.push_back("ALTER TABLE " + Quote(t) + " ADD COLUMN " + d);
      }
      if (plain)
        tr->addColumns = each;
      else
        for (auto& a : tr->addColumnSql) tr->sql.push_back(a);
      // catalog: append the new columns after the existing ones
      std::vector<std::pair<std::string, ColType>> all;
      // The store triggers cover the whole table, so they are made from the old columns and the
      // new ones together.
      for (const auto& [n, ct] : st_->columnsOf(t)) all.push_back({n, ct});
      for (auto& c : cols) all.push_back(c);
      std::string ins = CatalogInsert(t, cols);
      if (!ins.empty()) {
        // positions continue after the existing columns
        tr->sql.push_back(ins);
      }
      for (auto& s : StoreTriggers(t, all, st_->guarded(t))) tr->sql.push_back(s);
    }
  } else if (acceptId("DROP")) {
    acceptId("COLUMN");
    std::string c = ident();
    tr->sql.push_back("ALTER TABLE " + Quote(t) + " DROP COLUMN " + Quote(c));
    tr->sql.push_back("DELETE FROM \"__KOLVA_COLUMNS\" WHERE TABLE_NAME = '" + t + "' AND COLUMN_NAME = '" + c + "'");
  } else if (acceptId("RENAME")) {
    expectId("TO");
    std::string n = ident();
    // The schema, and the link if any, are kept: everything up to the last dot of the old name
    // goes before the new one.
    std::string nn = t.substr(0, t.rfind('.') + 1) + n;
    tr->sql.push_back("ALTER TABLE " + Quote(t) + " RENAME TO " + Quote(nn));
    tr->sql.push_back("UPDATE \"__KOLVA_COLUMNS\" SET TABLE_NAME = '" + nn + "' WHERE TABLE_NAME = '" + t + "'");
  } else {
    unsupported("ALTER TABLE " + peek().s);
  }
  endOfStatement();
  return tr;
}

std::shared_ptr<Translation> Parser::statement() {
  const Tok& k = peek();
  if (k.k != TK::Id) {
    // A statement may begin with a parenthesis when it is a query; anything else that does not
    // start with a word is ORA-00900.
    if (isOp("(")) {
      auto tr = std::make_shared<Translation>();
      Scope sc;
      scope_ = &sc;
      QueryResult q = query(false);
      endOfStatement();
      tr->sql.push_back(q.sql);
      for (auto& it : q.items) {
        tr->itemTypes.push_back({it.name, it.t});
        tr->itemBinds.push_back(it.bind);
      }
      tr->binds = binds_;
      tr->forUpdate = forUpdate_;
      return tr;
    }
    fail(900, "invalid SQL statement");
  }
  std::shared_ptr<Translation> tr;
  if (eq(k.s, "SELECT") || eq(k.s, "WITH")) {
    tr = std::make_shared<Translation>();
    Scope sc;
    scope_ = &sc;
    QueryResult q = query(false);
    endOfStatement();
    tr->sql.push_back(q.sql);
    // The names and types go beside the SQL, because SQLite does not report Oracle's. An item that
    // is a bare bind also tells which one, so that its value can give the type.
    for (auto& it : q.items) {
        tr->itemTypes.push_back({it.name, it.t});
        tr->itemBinds.push_back(it.bind);
      }
  } else if (eq(k.s, "INSERT")) {
    tr = insertStmt();
  } else if (eq(k.s, "UPDATE")) {
    tr = updateStmt();
  } else if (eq(k.s, "DELETE")) {
    tr = deleteStmt();
  } else if (eq(k.s, "CREATE")) {
    tr = createStmt();
  } else if (eq(k.s, "DROP")) {
    tr = dropStmt();
  } else if (eq(k.s, "ALTER")) {
    tr = alterStmt();
  } else if (eq(k.s, "TRUNCATE")) {
    ++i_;
    expectId("TABLE");
    std::vector<std::string> parts{ident()};
    while (acceptOp(".")) parts.push_back(ident());
    tr = std::make_shared<Translation>();
    // TRUNCATE becomes a DELETE of all rows but keeps the kind of a schema statement, as it is in
    // Oracle. Storage words after the name are skipped.
    tr->kind = Translation::Kind::Ddl;
    tr->target = tableName(parts, link());
    tr->sql.push_back("DELETE FROM " + Quote(tr->target));
    while (peek().k != TK::End && !isOp(";")) ++i_;
    endOfStatement();
  } else if (eq(k.s, "COMMIT") || eq(k.s, "ROLLBACK")) {
    tr = std::make_shared<Translation>();
    tr->kind = eq(k.s, "COMMIT") ? Translation::Kind::Commit : Translation::Kind::Rollback;
    ++i_;
    acceptId("WORK");
    // ROLLBACK [WORK] TO [SAVEPOINT] name
    if (tr->kind == Translation::Kind::Rollback && acceptId("TO")) {
      acceptId("SAVEPOINT");
      tr->kind = Translation::Kind::RollbackTo;
      tr->target = ident();
    }
    endOfStatement();
  } else if (eq(k.s, "SAVEPOINT")) {
    ++i_;
    tr = std::make_shared<Translation>();
    tr->kind = Translation::Kind::Savepoint;
    tr->target = ident();
    endOfStatement();
  } else if (eq(k.s, "COMMENT") || eq(k.s, "GRANT") || eq(k.s, "REVOKE") || eq(k.s, "ANALYZE")) {
    tr = std::make_shared<Translation>();
    // These have no counterpart in the embedded database. The rest of the text is not read, so it
    // is not checked either.
    tr->kind = Translation::Kind::Nothing;
  } else if (eq(k.s, "SET") && isId("TRANSACTION", 1)) {
    tr = std::make_shared<Translation>();
    tr->kind = Translation::Kind::Nothing;
  } else if (eq(k.s, "SET") && isId("ROLE", 1)) {
    tr = std::make_shared<Translation>();
    tr->kind = Translation::Kind::SetRole;
  } else if (eq(k.s, "MERGE") || eq(k.s, "LOCK") || eq(k.s, "CALL") || eq(k.s, "EXPLAIN")) {
    unsupported(k.s + " statement");
  } else {
    fail(900, "invalid SQL statement");
  }
  // Copied at the end, when the whole statement is read and all binds have their numbers.
  tr->binds = binds_;
  tr->forUpdate = forUpdate_;
  return tr;
}

}  // namespace

// A double quote inside the name is doubled, so A"B becomes "A""B" and the name cannot end early.
std::string Quote(const std::string& id) {
  std::string s = "\"";
  for (char c : id) {
    if (c == '"') s.push_back('"');
    s.push_back(c);
  }
  s.push_back('"');
  return s;
}

namespace {

// "SET ROLE ... IDENTIFIED BY ...": recognized before any tokenizing, so that nothing of it (the
// password) can end up in an error text or in the cache.
bool isSetRole(const std::string& sql) {
  size_t i = 0, n = sql.size();
  auto skip = [&] {
    for (;;) {
      while (i < n && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
      if (i + 1 < n && sql[i] == '-' && sql[i + 1] == '-') {
        while (i < n && sql[i] != '\n') ++i;
      } else if (i + 1 < n && sql[i] == '/' && sql[i + 1] == '*') {
        size_t e = sql.find("*/", i + 2);
        i = e == std::string::npos ? n : e + 2;
      } else {
        return;
      }
    }
  };
  auto word = [&](const char* w) {
    skip();
    size_t len = std::strlen(w);
    if (i + len > n) return false;
    for (size_t k = 0; k < len; ++k)
      if (std::toupper(static_cast<unsigned char>(sql[i + k])) != w[k]) return false;
    // The word has to end here, by a blank, the start of a comment or the end of the text; ROLES
    // does not count as ROLE.
    if (i + len < n && !std::isspace(static_cast<unsigned char>(sql[i + len])) && sql[i + len] != '/' &&
        sql[i + len] != '-')
      return false;
    i += len;
    return true;
  };
  return word("SET") && word("ROLE");
}

}  // namespace

server::RoleSet ReadSetRole(const std::string& sql) {
  size_t i = 0;
  const size_t n = sql.size();
  auto skip = [&] {
    while (i < n && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
  };
  // A word, or a quoted name as written (without the quotes).
  auto next = [&](bool* quoted = nullptr) {
    skip();
    std::string w;
    if (i < n && sql[i] == '"') {
      const size_t e = sql.find('"', i + 1);
      w = sql.substr(i + 1, (e == std::string::npos ? n : e) - i - 1);
      i = e == std::string::npos ? n : e + 1;
      if (quoted) *quoted = true;
      return w;
    }
    while (i < n && !std::isspace(static_cast<unsigned char>(sql[i])) && sql[i] != ';') w.push_back(sql[i++]);
    if (quoted) *quoted = false;
    return w;
  };
  auto upper = [](std::string w) {
    for (char& c : w) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return w;
  };
  server::RoleSet r;
  // The first two words are skipped without a look, so the text must already be known to be a SET
  // ROLE.
  next();   // SET
  next();   // ROLE
  bool quoted = false;
  const std::string role = next(&quoted);
  r.role = QString::fromStdString(quoted ? role : upper(role));
  // The second call reads the word after IDENTIFIED, as && evaluates from left to right. Without
  // the two words the role stands alone and the password hash stays empty.
  if (upper(next()) == "IDENTIFIED" && upper(next()) == "BY") {
    std::string password = next();
    // The result carries the SHA-256 of the password in hexadecimal, and the local copy is
    // overwritten with zeros on the next line.
    r.passwordSha256 = QCryptographicHash::hash(QByteArray::fromStdString(password), QCryptographicHash::Sha256).toHex();
    std::fill(password.begin(), password.end(), '\0');
  }
  return r;
}

std::shared_ptr<const Translation> TranslateUncached(HandleState* st, const std::string& sql, const std::string& dateBinds) {
  if (isSetRole(sql)) {
    auto tr = std::make_shared<Translation>();
    tr->kind = Translation::Kind::SetRole;
    return tr;
  }
  // `dateBinds` is held by reference inside the parser, which ends before this call returns.
  Parser p(st, tokenize(sql), dateBinds);
  return p.statement();
}

std::shared_ptr<const Translation> Translate(HandleState* st, const std::string& sql, const std::string& dateBinds) {
  // Goes around the cache, so the text of the statement does not become a key in it.
  if (isSetRole(sql)) return TranslateUncached(st, sql);
  // Any change of the schema raises the generation. Names and types inside the stored translations
  // may then be out of date, so they are dropped together with the catalog read earlier.
  if (st->cacheGeneration != st->generation) {
    st->cache.clear();
    st->catalog.clear();
    st->cacheGeneration = st->generation;
  }
  if (!dateBinds.empty()) {
    // the same text with date binds is a statement of its own
    std::string key = sql;
    // A byte that does not occur in SQL text parts the statement from the list, so no other pair
    // of the two can make the same key.
    key += '\x01';
    key += dateBinds;
    auto it = st->cache.find(key);
    if (it != st->cache.end()) return it->second;
    auto tr = TranslateUncached(st, sql, dateBinds);
    // The cache is emptied whole rather than entry by entry. Translations still in use live on
    // through their shared pointers. A text that fails to translate throws before this point and
    // is not stored.
    if (st->cache.size() > 4000) st->cache.clear();
    st->cache.emplace(std::move(key), tr);
    return tr;
  }
  auto it = st->cache.find(sql);
  if (it != st->cache.end()) return it->second;
  auto tr = TranslateUncached(st, sql);
  if (st->cache.size() > 4000) st->cache.clear();
  // Without date binds the text alone is the key, which spares building a second string for the
  // usual statement.
  st->cache.emplace(sql, tr);
  return tr;
}

}  // namespace db::adapter
