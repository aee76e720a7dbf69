// Oracle SQL to PostgreSQL on the token tree of one statement (see pg_translate.h).
#include "platform/db/pg/pg_translate.h"

#include <QString>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <cstring>
#include <regex>

#include "platform/db/adapter/translate.h"
#include "platform/rtl/exceptions.h"

namespace db::pg {

namespace {

[[noreturn]] void unimplemented(const std::string& what) {
  throw rtl::EDatabaseError(QString::fromStdString("ORA-03001: unimplemented feature: " + what), 3001);
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

struct Tok {
  enum Kind { Word, Quoted, Str, Num, Bind, Op, Group, Raw };
  Kind k = Word;
  std::string t;          // Word: as written; Quoted/Str: the content; Bind: the name (upper-case)
  std::vector<Tok> kids;  // Group: what is between the parentheses
  bool exact = false;     // Quoted: keep the letter case (an alias the translation made)
  bool decimal = false;   // Num: a whole number in arithmetic, written as a decimal number
  bool joined = false;    // Num: a number beside ||, written as its text
  bool is(const char* w) const { return k == Word && t.size() == std::strlen(w) && upper(t) == w; }
  bool op(const char* o) const { return k == Op && t == o; }
};

Tok word(const std::string& w) { return Tok{Tok::Word, w, {}, false}; }
Tok raw(const std::string& s) { return Tok{Tok::Raw, s, {}, false}; }
Tok opTok(const std::string& s) { return Tok{Tok::Op, s, {}, false}; }
Tok group(std::vector<Tok> kids) { return Tok{Tok::Group, {}, std::move(kids), false}; }
Tok qname(const std::string& s) { return Tok{Tok::Quoted, s, {}, true}; }  // a name the translation makes

bool identStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80); }
bool identChar(char c) { return identStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '$' || c == '#'; }

// Oracle's numbers are decimal: a whole number written in the statement is an integer to the server,
// whose sums and products overflow beyond 2^31 (and 2^63). An operand of + - * / that is a whole
// number is written as a decimal one, so that the arithmetic is the server's decimal arithmetic, as
// it is for every NUMBER column. A whole number elsewhere (a position, a count, a LIMIT) stays as it is.
void decimalArithmetic(std::vector<Tok>& flat) {
  auto arithmetic = [](const Tok& t) { return t.op("+") || t.op("-") || t.op("*") || t.op("/"); };
  auto operandEnd = [](const Tok& t) {
    static const char* before[] = {"SELECT", "WHERE", "AND", "OR", "NOT", "WHEN", "THEN", "ELSE", "CASE", "BETWEEN", "IN",
                                   "BY", "HAVING", "ON", "SET", "RETURN", "LIKE", "ESCAPE", "DISTINCT", "ALL", "PRIOR", "IS",
                                   "DEFAULT", "WITH", "START", "CONNECT", "VALUES", "INTO", "FROM", "AS"};
    if (t.k == Tok::Word) {
      for (const char* w : before)
        if (t.is(w)) return false;
      return true;
    }
    return t.k == Tok::Num || t.k == Tok::Str || t.k == Tok::Quoted || t.k == Tok::Bind || t.op(")");
  };
  for (size_t k = 0; k < flat.size(); ++k) {
    Tok& t = flat[k];
    if (t.k != Tok::Num || t.t.find_first_not_of("0123456789") != std::string::npos) continue;
    const bool after = k >= 2 && arithmetic(flat[k - 1]) && operandEnd(flat[k - 2]);
    const bool before = k + 1 < flat.size() && arithmetic(flat[k + 1]);
    if (after || before) t.decimal = true;
  }
}

// A number literal beside || is its text as Oracle writes it (1 || 2 is '12'): the server has no
// || of two numbers.
void joinedNumbers(std::vector<Tok>& flat) {
  auto arithmetic = [](const Tok& t) { return t.op("+") || t.op("-") || t.op("*") || t.op("/"); };
  for (size_t k = 0; k < flat.size(); ++k) {
    if (flat[k].k != Tok::Num) continue;
    const bool before = k > 0 && flat[k - 1].op("||"), after = k + 1 < flat.size() && flat[k + 1].op("||");
    if ((before && !(k + 1 < flat.size() && arithmetic(flat[k + 1]))) || (after && !(k > 0 && arithmetic(flat[k - 1]))))
      flat[k].joined = true;
  }
}

// The flat token list of a statement (comments and blanks dropped).
std::vector<Tok> tokenize(const std::string& s) {
  std::vector<Tok> out;
  size_t i = 0, n = s.size();
  auto quoted = [&](size_t start) {  // '...' with '' inside, from the opening quote
    std::string v;
    size_t j = start + 1;
    for (;;) {
      if (j >= n) throw rtl::EDatabaseError(QStringLiteral("ORA-01756: quoted string not properly terminated"), 1756);
      if (s[j] == '\'') {
        if (j + 1 < n && s[j + 1] == '\'') {
          v.push_back('\'');
          j += 2;
          continue;
        }
        break;
      }
      v.push_back(s[j++]);
    }
    i = j + 1;
    return v;
  };
  while (i < n) {
    char c = s[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
      while (i < n && s[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      size_t e = s.find("*/", i + 2);
      i = e == std::string::npos ? n : e + 2;
    } else if (c == '\'') {
      out.push_back(Tok{Tok::Str, quoted(i), {}, false});
    } else if ((c == 'q' || c == 'Q' || ((c == 'n' || c == 'N') && i + 1 < n && (s[i + 1] == 'q' || s[i + 1] == 'Q'))) &&
               s.find('\'', i) == i + ((c == 'n' || c == 'N') ? 2 : 1) && s.find('\'', i) + 1 < n) {
      // q'[...]': the closing delimiter is the opening one's mate, followed by a quote
      size_t q = s.find('\'', i);
      char open = s[q + 1];
      char close = open == '[' ? ']' : open == '(' ? ')' : open == '{' ? '}' : open == '<' ? '>' : open;
      size_t e = s.find(std::string(1, close) + "'", q + 2);
      if (e == std::string::npos) throw rtl::EDatabaseError(QStringLiteral("ORA-01756: quoted string not properly terminated"), 1756);
      out.push_back(Tok{Tok::Str, s.substr(q + 2, e - q - 2), {}, false});
      i = e + 2;
    } else if ((c == 'n' || c == 'N') && i + 1 < n && s[i + 1] == '\'') {
      ++i;
      out.push_back(Tok{Tok::Str, quoted(i), {}, false});
    } else if (c == '"') {
      size_t e = s.find('"', i + 1);
      if (e == std::string::npos) throw rtl::EDatabaseError(QStringLiteral("ORA-01740: missing double quote in identifier"), 1740);
      out.push_back(Tok{Tok::Quoted, s.substr(i + 1, e - i - 1), {}, false});
      i = e + 1;
    } else if (std::isdigit(static_cast<unsigned char>(c)) ||
               (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])) &&
                (out.empty() || out.back().k == Tok::Op))) {
      size_t j = i;
      while (j < n && (std::isdigit(static_cast<unsigned char>(s[j])) || (s[j] == '.' && !(j + 1 < n && s[j + 1] == '.')))) ++j;
      if (j < n && (s[j] == 'e' || s[j] == 'E') && j + 1 < n &&
          (std::isdigit(static_cast<unsigned char>(s[j + 1])) ||
           ((s[j + 1] == '+' || s[j + 1] == '-') && j + 2 < n && std::isdigit(static_cast<unsigned char>(s[j + 2]))))) {
        j += 2;
        while (j < n && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
      }
      out.push_back(Tok{Tok::Num, s.substr(i, j - i), {}, false});
      i = j;
    } else if (identStart(c)) {
      size_t j = i;
      while (j < n && identChar(s[j])) ++j;
      out.push_back(word(s.substr(i, j - i)));
      i = j;
    } else if (c == ':' && i + 1 < n && (identChar(s[i + 1]) || s[i + 1] == '"')) {
      size_t j = i + 1;
      std::string name;
      if (s[j] == '"') {
        size_t e = s.find('"', j + 1);
        if (e == std::string::npos) e = n;
        name = s.substr(j + 1, e - j - 1);
        j = e + 1;
      } else {
        while (j < n && identChar(s[j])) ++j;
        name = upper(s.substr(i + 1, j - i - 1));
      }
      out.push_back(Tok{Tok::Bind, name, {}, false});
      i = j;
    } else {
      static const char* two[] = {"||", "<=", ">=", "<>", "!=", "^=", "=>", ":=", "..", "**"};
      std::string o(1, c);
      for (const char* t : two)
        if (s.compare(i, 2, t) == 0) o = t;
      if (o == "^=" || o == "!=") {
        out.push_back(opTok("<>"));
      } else {
        out.push_back(opTok(o));
      }
      i += o.size();
    }
  }
  return out;
}

// Parentheses into groups.
std::vector<Tok> nest(const std::vector<Tok>& flat, size_t& i, bool inner) {
  std::vector<Tok> out;
  while (i < flat.size()) {
    const Tok& t = flat[i++];
    if (t.op("(")) {
      out.push_back(group(nest(flat, i, true)));
    } else if (t.op(")")) {
      if (!inner) throw rtl::EDatabaseError(QStringLiteral("ORA-00933: SQL command not properly ended"), 933);
      return out;
    } else {
      out.push_back(t);
    }
  }
  if (inner) throw rtl::EDatabaseError(QStringLiteral("ORA-00907: missing right parenthesis"), 907);
  return out;
}

bool upperName(const std::string& s) {
  bool letter = false;
  for (char c : s) {
    if (std::isupper(static_cast<unsigned char>(c))) letter = true;
    else if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#')) return false;
  }
  return letter;
}

std::string quoteLiteral(const std::string& v) {
  std::string o = "'";
  for (char c : v) {
    if (c == '\'') o.push_back('\'');
    o.push_back(c);
  }
  return o + "'";
}

void writeToks(const std::vector<Tok>& v, std::string& out);
void writeTok(const Tok& t, std::string& out) {
  switch (t.k) {
    case Tok::Num:
      out += t.joined ? "kolva_ora.as_text(" + t.t + ")" : t.decimal ? "CAST(" + t.t + " AS numeric)" : t.t;
      break;
    case Tok::Word:
    case Tok::Op:
    case Tok::Raw:
      out += t.t;
      break;
    case Tok::Quoted: {
      // a name made of an item's text may hold double quotes: doubled inside the quoted name
      out += '"';
      for (char ch : (!t.exact && upperName(t.t)) ? lower(t.t) : t.t) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
      out += '"';
      break;
    }
    case Tok::Str:
      out += quoteLiteral(t.t);
      break;
    case Tok::Bind:
      out += ':' + t.t;  // replaced by $n before emission
      break;
    case Tok::Group:
      out += '(';
      writeToks(t.kids, out);
      out += ')';
      break;
  }
}
void writeToks(const std::vector<Tok>& v, std::string& out) {
  for (size_t k = 0; k < v.size(); ++k) {
    const Tok& t = v[k];
    if (k > 0) {
      const Tok& p = v[k - 1];
      bool tight = t.op(".") || p.op(".") || (t.k == Tok::Group && (p.k == Tok::Word || p.k == Tok::Quoted || p.k == Tok::Raw)) ||
                   t.op(",");
      if (!tight) out += ' ';
    }
    writeTok(t, out);
  }
}
std::string text(const std::vector<Tok>& v) {
  std::string s;
  writeToks(v, s);
  return s;
}

// Oracle's name of a select item without an alias: its text without blanks, unquoted words in capitals.
void oracleName(const std::vector<Tok>& v, std::string& out) {
  for (const Tok& t : v) {
    switch (t.k) {
      case Tok::Word:
        out += upper(t.t);
        break;
      case Tok::Quoted:
        out += '"' + t.t + '"';
        break;
      case Tok::Str:
        out += quoteLiteral(t.t);
        break;
      case Tok::Bind:
        out += ':' + t.t;
        break;
      case Tok::Group:
        out += '(';
        oracleName(t.kids, out);
        out += ')';
        break;
      default:
        out += t.t;
    }
  }
}

// Splits a list at top-level commas.
std::vector<std::vector<Tok>> splitCommas(const std::vector<Tok>& v) {
  std::vector<std::vector<Tok>> parts(1);
  for (const Tok& t : v) {
    if (t.op(","))
      parts.emplace_back();
    else
      parts.back().push_back(t);
  }
  if (parts.size() == 1 && parts[0].empty()) parts.clear();
  return parts;
}
std::vector<Tok> joinWith(const std::vector<std::vector<Tok>>& parts, const std::vector<Tok>& sep) {
  std::vector<Tok> out;
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k) out.insert(out.end(), sep.begin(), sep.end());
    out.insert(out.end(), parts[k].begin(), parts[k].end());
  }
  return out;
}

// Splits a condition at its top-level ANDs (the AND of a BETWEEN stays).
std::vector<std::vector<Tok>> splitAnd(const std::vector<Tok>& v) {
  std::vector<std::vector<Tok>> parts(1);
  int between = 0;
  for (const Tok& t : v) {
    if (t.is("BETWEEN")) ++between;
    if (t.is("AND")) {
      if (between > 0) {
        --between;
      } else {
        parts.emplace_back();
        continue;
      }
    }
    parts.back().push_back(t);
  }
  return parts;
}

bool hasTopWord(const std::vector<Tok>& v, const char* w) {
  for (const Tok& t : v)
    if (t.is(w)) return true;
  return false;
}

struct Ctx {
  const PgNames& names;
  std::vector<std::string> binds;
  std::vector<std::string> nullDates;
  bool ddl = false;
  std::vector<std::string> sequences;
  int lockWaitMs = -1;
  int records = 0;  // the joins of rows' records made so far (recordJoins)
  int counts = 0;   // the joins of grouped counts made so far (countJoins)
};

std::string LinkName(const std::string& link, std::vector<std::string> parts, const std::string& linkUser) {
  // parts: [schema,] name  or  schema, package, name
  if (parts.size() == 1) parts.insert(parts.begin(), linkUser);
  if (parts.size() == 3) return LinkSchema(link, upper(parts[0]) + "$" + upper(parts[1])) + "." + lower(parts[2]);
  return LinkSchema(link, parts[0]) + "." + lower(parts.back());
}


// An Oracle type written at v[i] (with its group, when it has one) in PostgreSQL's words; returns the
// number of tokens it took (0 when v[i] is no Oracle type).
size_t mapType(std::vector<Tok>& v, size_t i) {
  Tok& t = v[i];
  if (t.k != Tok::Word) return 0;
  std::string u = upper(t.t);
  bool grouped = i + 1 < v.size() && v[i + 1].k == Tok::Group;
  if (u == "VARCHAR2" || u == "NVARCHAR2") {
    t = word("varchar");
    if (grouped) {
      auto& k = v[i + 1].kids;  // VARCHAR2(10 CHAR | BYTE)
      if (k.size() == 2 && (k[1].is("CHAR") || k[1].is("BYTE"))) k.pop_back();
    }
    return grouped ? 2 : 1;
  }
  if (u == "CHAR" && grouped) {
    auto& k = v[i + 1].kids;
    if (k.size() == 2 && (k[1].is("CHAR") || k[1].is("BYTE"))) k.pop_back();
    return 2;
  }
  if (u == "NUMBER") {
    t = word("numeric");
    if (grouped) {
      auto& k = v[i + 1].kids;  // NUMBER(*, s)
      if (!k.empty() && k[0].op("*")) k[0] = Tok{Tok::Num, "38", {}, false};
    }
    return grouped ? 2 : 1;
  }
  if (u == "INTEGER" || u == "INT" || u == "SMALLINT") {
    t = raw("numeric(38,0)");
    return 1;
  }
  if (u == "DATE") {
    t = raw("timestamp(0)");
    return 1;
  }
  if (u == "CLOB" || u == "NCLOB" || (u == "LONG" && !(i + 1 < v.size() && v[i + 1].is("RAW")))) {
    t = word("text");
    return 1;
  }
  if (u == "BLOB" || u == "RAW" || u == "LONG") {
    t = word("bytea");
    if (u == "LONG") v.erase(v.begin() + static_cast<long>(i) + 1);  // LONG RAW
    else if (grouped) v.erase(v.begin() + static_cast<long>(i) + 1);
    return 1;
  }
  if (u == "FLOAT") {
    // Oracle's FLOAT is a NUMBER whose precision is counted in bits: decimal, as NUMBER is
    t = word("numeric");
    if (grouped) v.erase(v.begin() + static_cast<long>(i) + 1);
    return 1;
  }
  if (u == "BINARY_DOUBLE" || u == "BINARY_FLOAT") {
    t = raw("double precision");
    if (grouped) v.erase(v.begin() + static_cast<long>(i) + 1);
    return 1;
  }
  return 0;
}

void rewrite(std::vector<Tok>& v, Ctx& c);
void numberBinds(std::vector<Tok>& v, Ctx& c);

// DECODE(e, s1, r1, ..., [d]) as CASE; a text first result makes every result text (Oracle gives the
// whole the type of the first result).
std::vector<Tok> decodeCase(std::vector<Tok> args) {
  auto a = splitCommas(args);
  if (a.size() < 3) throw rtl::EDatabaseError(QStringLiteral("ORA-00938: not enough arguments for function"), 938);
  // a text first result: a literal, a text function's value or a concatenation
  static const char* textFunctions[] = {"TO_CHAR", "SUBSTR", "LPAD", "RPAD", "LTRIM", "RTRIM", "TRIM", "UPPER", "LOWER",
                                        "INITCAP", "REPLACE", "TRANSLATE", "CHR", "CONCAT"};
  bool textual = a[2].size() == 1 && a[2][0].k == Tok::Str;
  if (a[2].size() == 2 && a[2][1].k == Tok::Group)
    for (const char* f : textFunctions) textual = textual || a[2][0].is(f);
  for (const Tok& t : a[2]) textual = textual || t.op("||");
  auto result = [&](std::vector<Tok> r) {
    if (!textual) return r;
    std::vector<Tok> out{word("CAST"), group({group(std::move(r)), word("AS"), word("text")})};
    return out;
  };
  std::vector<Tok> out{word("CASE")};
  size_t k = 1;
  for (; k + 1 < a.size(); k += 2) {
    out.push_back(word("WHEN"));
    const auto& s = a[k];
    bool literal = s.size() == 1 && (s[0].k == Tok::Str || s[0].k == Tok::Num);
    bool isNull = s.size() == 1 && s[0].is("NULL");
    if (isNull) {
      out.push_back(group(a[0]));
      out.push_back(word("IS"));
      out.push_back(word("NULL"));
    } else if (literal) {
      // a bind compared with a number and given back as a text result keeps the text it holds (the
      // server gives a bind one type): compared as a text, which the comparison reads as a number
      if (textual && a[0].size() == 1 && a[0][0].k == Tok::Bind && s[0].k == Tok::Num)
        out.insert(out.end(), {word("CAST"), group({a[0][0], word("AS"), word("text")})});
      else
        out.push_back(group(a[0]));
      out.push_back(opTok("="));
      out.push_back(s[0]);
    } else {
      // equal, or both null
      std::vector<Tok> cond{group(a[0]), word("IS"), word("NOT"), word("DISTINCT"), word("FROM"), group(s)};
      out.insert(out.end(), cond.begin(), cond.end());
    }
    out.push_back(word("THEN"));
    out.push_back(group(result(a[k + 1])));
  }
  if (k < a.size()) {
    out.push_back(word("ELSE"));
    out.push_back(group(result(a[k])));
  }
  out.push_back(word("END"));
  return out;
}

// Oracle gives "||" the precedence of "+" and "-", left to right ('x' || 1 + 2 is ('x' || 1) + 2); the
// server binds "+" and "-" first. A run of operands joined by both kinds is grouped from the left.
bool termBoundary(const Tok& t) {
  static const char* words[] = {"AND", "OR", "NOT", "THEN", "ELSE", "WHEN", "END", "CASE", "AS", "FROM", "WHERE", "IS",
                                "LIKE", "BETWEEN", "IN", "SELECT", "BY", "ORDER", "GROUP", "HAVING", "ON", "JOIN", "UNION",
                                "MINUS", "INTERSECT", "EXCEPT", "ESCAPE", "DISTINCT", "ALL", "INTO", "VALUES", "SET", "ASC",
                                "DESC", "NULLS", "USING", "RETURNING", "PRIOR"};
  if (t.k == Tok::Op) return !(t.op("+") || t.op("-") || t.op("*") || t.op("/") || t.op("||") || t.op(".") || t.op("@"));
  if (t.k == Tok::Word)
    for (const char* w : words)
      if (t.is(w)) return true;
  return false;
}

void oraclePrecedence(std::vector<Tok>& v) {
  size_t start = 0;
  for (size_t e = 0; e <= v.size(); ++e) {
    if (e < v.size() && !termBoundary(v[e])) continue;
    // the term [start, e): its binary "+", "-" and "||"
    std::vector<size_t> ops;
    bool cat = false, add = false;
    for (size_t k = start + 1; k < e; ++k) {
      const Tok& t = v[k];
      const Tok& p = v[k - 1];
      const bool afterOperand = p.k != Tok::Op || p.op(")");
      if (!afterOperand) continue;
      if (t.op("||")) cat = true;
      else if (t.op("+") || t.op("-")) add = true;
      else continue;
      ops.push_back(k);
    }
    if (cat && add) {
      std::vector<Tok> acc(v.begin() + static_cast<long>(start), v.begin() + static_cast<long>(ops[0]));
      for (size_t q = 0; q < ops.size(); ++q) {
        size_t to = q + 1 < ops.size() ? ops[q + 1] : e;
        std::vector<Tok> next{group(acc), v[ops[q]]};
        next.insert(next.end(), v.begin() + static_cast<long>(ops[q]) + 1, v.begin() + static_cast<long>(to));
        acc = std::move(next);
      }
      v.erase(v.begin() + static_cast<long>(start), v.begin() + static_cast<long>(e));
      v.insert(v.begin() + static_cast<long>(start), acc.begin(), acc.end());
      e = start + acc.size();
    }
    start = e + 1;
  }
}

// Whether the name at v[i] stands where a statement names a table, view, sequence or index (what it
// reads, writes or makes) rather than in an expression.
bool objectPlace(const std::vector<Tok>& v, size_t i) {
  if (i == 0) return false;
  const Tok& p = v[i - 1];
  static const char* words[] = {"INTO", "TABLE", "VIEW", "UPDATE", "FROM", "JOIN", "ON", "INDEX", "DELETE", "SEQUENCE", "USING"};
  for (const char* w : words)
    if (p.is(w)) return true;
  if (!p.op(",")) return false;
  // an item of a FROM list
  for (size_t k = i - 1; k-- > 0;) {
    if (v[k].is("FROM")) return true;
    if (v[k].is("SELECT") || v[k].is("WHERE") || v[k].is("SET") || v[k].is("VALUES") || v[k].is("BY") || v[k].is("HAVING") ||
        v[k].is("ON") || v[k].is("RETURNING") || v[k].is("INTO"))
      return false;
  }
  return false;
}

// Whether the arguments of a call name one of its parameters ("P_A => 1").
bool namedArguments(const std::vector<Tok>& args) {
  for (const Tok& t : args)
    if (t.op("=>")) return true;
  return false;
}

[[noreturn]] void wrongArguments(const std::string& oracle) {
  throw rtl::EDatabaseError(
      QString::fromStdString("ORA-06553: PLS-306: wrong number or types of arguments in call to '" + upper(oracle) + "'"), 6553);
}

// The arguments of a call of a server function against its parameters, as Oracle checks them: a
// positional argument after a named one is PLS-312, a parameter given twice PLS-703, an unknown
// name, too many arguments or a parameter without a default left out PLS-306. A function the
// database lacks is left to the server (ORA-00904).
void checkCall(const std::string& function, const std::string& oracle, const std::vector<Tok>& args, const Ctx& c) {
  std::vector<std::string> named;
  size_t positional = 0;
  for (const auto& a : splitCommas(args)) {
    if (a.size() >= 2 && (a[0].k == Tok::Word || a[0].k == Tok::Quoted) && a[1].op("=>")) {
      std::string n = a[0].k == Tok::Quoted ? a[0].t : upper(a[0].t);
      if (std::find(named.begin(), named.end(), n) != named.end())
        throw rtl::EDatabaseError(QStringLiteral("ORA-06553: PLS-703: multiple instances of named argument in list"), 6553);
      named.push_back(n);
    } else {
      if (!named.empty())
        throw rtl::EDatabaseError(
            QStringLiteral("ORA-06553: PLS-312: a positional parameter association may not follow a named association"), 6553);
      ++positional;
    }
  }
  if (!c.names.functionParams) return;
  const auto overloads = c.names.functionParams(function);
  if (overloads.empty()) return;
  bool twice = false;
  for (const auto& params : overloads) {
    const bool variadic = !params.empty() && params.back().variadic;
    if (positional > params.size() && !variadic) continue;
    std::vector<bool> given(params.size(), false);
    for (size_t k = 0; k < positional && k < params.size(); ++k) given[k] = true;
    bool ok = true;
    for (const auto& n : named) {
      size_t q = 0;
      while (q < params.size() && params[q].name != n) ++q;
      if (q == params.size() || given[q]) {
        twice = twice || q < params.size();
        ok = false;
        break;
      }
      given[q] = true;
    }
    for (size_t q = 0; ok && q < params.size(); ++q) ok = given[q] || params[q].hasDefault;
    if (ok) return;
  }
  if (twice) throw rtl::EDatabaseError(QStringLiteral("ORA-06553: PLS-703: multiple instances of named argument in list"), 6553);
  wrongArguments(oracle);
}

// Whether the server has a function of that name that a call without arguments reaches (every
// parameter has a default).
bool callableBare(const std::string& function, const Ctx& c) {
  if (!c.names.functionParams) return false;
  for (const auto& params : c.names.functionParams(function)) {
    bool all = true;
    for (const auto& p : params) all = all && p.hasDefault;
    if (all) return true;
  }
  return false;
}

// The local rewrites of one level (groups were rewritten before).
// Oracle's LIKE has no escape character unless ESCAPE names one; the server's takes the backslash.
// A LIKE without ESCAPE gets an empty one (its pattern ends at the next keyword or comparison).
void likeWithoutEscape(std::vector<Tok>& v) {
  static const char* const stops[] = {"AND", "OR", "NOT", "THEN", "ELSE", "END", "WHEN", "ESCAPE", "FROM", "WHERE",
                                      "GROUP", "ORDER", "HAVING", "UNION", "MINUS", "INTERSECT", "EXCEPT", "IS",
                                      "BETWEEN", "IN", "LIKE", "INTO", "CONNECT", "START", "FOR", "ON", "JOIN", "LEFT",
                                      "RIGHT", "INNER", "FULL", "CROSS", "SELECT", "AS", "ASC", "DESC", "NULLS",
                                      "USING", "RETURNING", "LIMIT", "OFFSET", "FETCH"};
  auto stop = [&](const Tok& t) {
    if (t.k == Tok::Op) return !(t.op("||") || t.op("+") || t.op("-") || t.op("*") || t.op("/") || t.op("."));
    if (t.k != Tok::Word) return false;
    for (const char* w : stops)
      if (t.is(w)) return true;
    return false;
  };
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is("LIKE")) continue;
    size_t j = i + 1;
    while (j < v.size() && !stop(v[j])) ++j;
    if (j < v.size() && v[j].is("ESCAPE")) continue;
    v.insert(v.begin() + static_cast<long>(j), {word("ESCAPE"), raw("''")});
    i = j + 1;
  }
}

void rewriteLevel(std::vector<Tok>& v, Ctx& c) {
  oraclePrecedence(v);
  likeWithoutEscape(v);
  for (size_t i = 0; i < v.size(); ++i) {
    Tok& t = v[i];
    const bool dotBefore = i > 0 && v[i - 1].op(".");
    const bool dotAfter = i + 1 < v.size() && v[i + 1].op(".");
    const bool call = i + 1 < v.size() && v[i + 1].k == Tok::Group;
    switch (t.k) {
      case Tok::Bind:
        // a bind only asked whether it is NULL has no type the server can tell from the statement
        if (i + 1 < v.size() && v[i + 1].is("IS")) {
          Tok b = t;
          v[i] = word("CAST");
          v.insert(v.begin() + static_cast<long>(i) + 1, group({b, word("AS"), word("text")}));
          ++i;
        }
        break;
      case Tok::Str: {
        if (t.t.empty()) {
          t = word("NULL");  // the empty text is NULL
          break;
        }
        // two literal texts compare blank-padded, as Oracle compares them
        if (i + 2 < v.size() && v[i + 2].k == Tok::Str && !v[i + 2].t.empty() &&
            (v[i + 1].op("=") || v[i + 1].op("<>") || v[i + 1].op("<") || v[i + 1].op(">") || v[i + 1].op("<=") || v[i + 1].op(">=")) &&
            !(i > 0 && v[i - 1].k == Tok::Op && !v[i - 1].op(",")) && !(i + 3 < v.size() && v[i + 3].k == Tok::Op && !v[i + 3].op(","))) {
          v[i] = raw("CAST(" + quoteLiteral(t.t) + " AS bpchar)");
          v[i + 2] = raw("CAST(" + quoteLiteral(v[i + 2].t) + " AS bpchar)");
          i += 2;
          break;
        }
        // a number written with the decimal comma beside an operator is a text the operator reads as
        // a number (the server would read the literal as a number of its own syntax)
        auto besideOperator = [](const Tok& o) {
          static const char* ops[] = {"+", "-", "*", "/", "=", "<>", "<", ">", "<=", ">="};
          for (const char* x : ops)
            if (o.op(x)) return true;
          return false;
        };
        static const std::regex commaNumber(R"(^\s*[+-]?[0-9]*,[0-9]+\s*$)");
        if (((i > 0 && besideOperator(v[i - 1])) || (i + 1 < v.size() && besideOperator(v[i + 1]))) &&
            std::regex_match(t.t, commaNumber))
          t = raw("CAST(" + quoteLiteral(t.t) + " AS text)");
        break;
      }
      case Tok::Word: {
        // ROWID, also a table's (T.ROWID): the row's place in its table, in the order rows were written
        if (upper(t.t) == "ROWID" && !(i + 1 < v.size() && (v[i + 1].k == Tok::Group || v[i + 1].op(".")))) {
          t = raw("ctid");
          break;
        }
        if (dotBefore) break;
        // a dotted name: sequences, database links, package members
        std::vector<std::string> parts{t.t};
        size_t j = i + 1;
        std::string link;
        while (j + 1 < v.size() && v[j].op(".") && (v[j + 1].k == Tok::Word || v[j + 1].k == Tok::Quoted)) {
          parts.push_back(v[j + 1].k == Tok::Quoted ? v[j + 1].t : v[j + 1].t);
          j += 2;
          if (j + 1 < v.size() && v[j].op("@") && v[j + 1].k == Tok::Word && link.empty()) {
            link = upper(v[j + 1].t);
            j += 2;
          }
        }
        if (link.empty() && j + 1 < v.size() && v[j].op("@") && v[j + 1].k == Tok::Word) {
          link = upper(v[j + 1].t);
          j += 2;
        }
        std::string last = upper(parts.back());
        if (parts.size() >= 2 && (last == "NEXTVAL" || last == "CURRVAL")) {
          parts.pop_back();
          std::string seq;
          if (!link.empty()) {
            seq = LinkName(link, parts, c.names.linkUser);
          } else {
            for (auto& p : parts) seq += (seq.empty() ? "" : ".") + lower(p);
          }
          std::string fn = last == "NEXTVAL" ? "nextval" : "currval";
          c.sequences.push_back(seq);
          v.erase(v.begin() + static_cast<long>(i) + 1, v.begin() + static_cast<long>(j));
          v[i] = raw(fn + "(" + quoteLiteral(seq) + ")");
          break;
        }
        if (!link.empty()) {
          // in an expression the name is a function (also without parentheses); elsewhere what a
          // statement reads, writes or makes; an unqualified name is the link's user's
          const std::string& linkUser = c.names.linkUser;
          const bool object = objectPlace(v, i);
          const bool callAfter = !object && j < v.size() && v[j].k == Tok::Group;
          std::string name = LinkName(link, parts, linkUser);
          std::string oracle;
          for (const auto& p : parts) oracle += (oracle.empty() ? "" : ".") + upper(p);
          if (!object && parts.size() == 2) {
            // PKG.F@LINK: a package of the link's user, else a function of schema PKG
            const std::string packaged = LinkName(link, {linkUser, parts[0], parts[1]}, linkUser);
            if (!c.names.functionParams || !c.names.functionParams(packaged).empty() || c.names.functionParams(name).empty())
              name = packaged;
          }
          if (object && parts.size() == 1 && c.names.columns) {
            // a table the link's user lacks is PUBLIC's at that side
            const std::string pub = LinkName(link, {"PUBLIC", parts[0]}, linkUser);
            if (c.names.columns(upper(LinkSchema(link, linkUser)), upper(parts[0])).empty() &&
                !c.names.columns(upper(LinkSchema(link, "PUBLIC")), upper(parts[0])).empty())
              name = pub;
          }
          v.erase(v.begin() + static_cast<long>(i) + 1, v.begin() + static_cast<long>(j));
          if (!object) {
            if (callAfter) {
              checkCall(name, oracle, v[i + 1].kids, c);
            } else {
              checkCall(name, oracle, {}, c);
              name += "()";
            }
          }
          v[i] = raw(name);
          break;
        }
        const bool callNext = j < v.size() && v[j].k == Tok::Group;
        auto oracleOf = [&] {
          std::string o;
          for (const auto& p : parts) o += (o.empty() ? "" : ".") + upper(p);
          return o;
        };
        if (parts.size() == 3 && callNext) {
          // SCHEMA.PACKAGE.MEMBER(...): the package is a schema of its own
          std::string name = lower(parts[0]) + "$" + lower(parts[1]) + "." + lower(parts[2]);
          v.erase(v.begin() + static_cast<long>(i) + 1, v.begin() + static_cast<long>(j));
          checkCall(name, oracleOf(), v[i + 1].kids, c);
          v[i] = raw(name);
          break;
        }
        if (parts.size() == 3 && !objectPlace(v, i) &&
            (upper(parts[1]).rfind("PKG_", 0) == 0 ||
             (c.names.isSchema && c.names.isSchema(lower(parts[0]) + "$" + lower(parts[1])) &&
              callableBare(lower(parts[0]) + "$" + lower(parts[1]) + "." + lower(parts[2]), c)))) {
          // SCHEMA.PACKAGE.MEMBER without arguments: a call (the ERP's packages are all named PKG_*;
          // any other three-part name is a schema's table's column, unless the package has it)
          std::string name = lower(parts[0]) + "$" + lower(parts[1]) + "." + lower(parts[2]);
          checkCall(name, oracleOf(), {}, c);
          v.erase(v.begin() + static_cast<long>(i) + 1, v.begin() + static_cast<long>(j));
          v[i] = raw(name + "()");
          break;
        }
        if (parts.size() == 2 && c.names.isSchema && !objectPlace(v, i)) {
          // PKG.F: a package of the session's schema, else SCHEMA.F: a function of the schema (also
          // without parentheses, when its parameters have defaults; else a table's column)
          const std::string packaged = lower(c.names.user) + "$" + lower(parts[0]) + "." + lower(parts[1]);
          const std::string own = lower(parts[0]) + "." + lower(parts[1]);
          std::string name;
          if (!c.names.isSchema(lower(parts[0])) && c.names.isSchema(lower(c.names.user) + "$" + lower(parts[0])))
            name = packaged;
          else if (c.names.isSchema(lower(parts[0])))
            name = own;
          if (!name.empty() && callNext) {
            checkCall(name, oracleOf(), v[j].kids, c);
            if (name == packaged) {
              v.erase(v.begin() + static_cast<long>(i) + 1, v.begin() + static_cast<long>(j));
              v[i] = raw(name);
            }
            break;
          }
          if (!name.empty() && callableBare(name, c)) {
            checkCall(name, oracleOf(), {}, c);
            v.erase(v.begin() + static_cast<long>(i) + 1, v.begin() + static_cast<long>(j));
            v[i] = raw(name + "()");
            break;
          }
        }
        if (dotAfter) break;
        std::string u = upper(t.t);
        if (call && namedArguments(v[i + 1].kids)) {
          // arguments by name: a function of the session's schema; the built-in functions take none
          const std::string own = lower(c.names.user) + "." + lower(t.t);
          if (!c.names.functionParams || c.names.functionParams(own).empty()) wrongArguments(u);
          checkCall(own, u, v[i + 1].kids, c);
        }
        // TRUNC(:X) of a NULL is ambiguous to the server (a date's or a number's); the ERP truncates dates
        if (u == "TRUNC" && call && v[i + 1].kids.size() == 1 && v[i + 1].kids[0].k == Tok::Bind)
          c.nullDates.push_back(v[i + 1].kids[0].t);
        if (u == "SYSDATE") {
          t = raw("CAST(statement_timestamp() AS timestamp(0))");
        } else if (u == "SYSTIMESTAMP") {
          t = raw("statement_timestamp()");
        } else if (u == "USER" && !call) {
          t = raw("current_setting('kolva.username')");
        } else if (u == "TABLE" && call && !v[i + 1].kids.empty() && i > 0 && (v[i - 1].is("FROM") || v[i - 1].is("JOIN") || v[i - 1].op(","))) {
          // TABLE(f(...)) in FROM: the server reads a set-returning function there as it stands
          std::vector<Tok> inner = v[i + 1].kids;
          v.erase(v.begin() + static_cast<long>(i), v.begin() + static_cast<long>(i) + 2);
          v.insert(v.begin() + static_cast<long>(i), inner.begin(), inner.end());
          i += inner.size() - 1;
        } else if (u == "UID" && !call) {
          t = raw("CAST(coalesce(nullif(current_setting('kolva.uid', true), ''), '0') AS numeric)");
        } else if (u == "TRIM" && call && !hasTopWord(v[i + 1].kids, "FROM")) {
          // Oracle trims the text of any value: a number or a date as it writes them without a format
          v[i + 1] = group({raw("kolva_ora.to_char"), group(v[i + 1].kids)});
        } else if (u == "MINUS") {
          t = word("EXCEPT");
        } else if (u == "ROWNUM") {
          t = raw("row_number() OVER ()");
        } else if ((u == "GREATEST" || u == "LEAST") && call) {
          // the first argument types the result, and the others are compared as values of its type:
          // after a text literal as texts; after any other value (whose type the server knows, a
          // column's too) converted to its type by kolva_ora.like_first; a NULL or a bind first
          // leaves them as they are
          auto a = splitCommas(v[i + 1].kids);
          const bool untyped = a.empty() || (a[0].size() == 1 && (a[0][0].is("NULL") || a[0][0].k == Tok::Bind));
          if (a.size() > 1 && a[0].size() == 1 && a[0][0].k == Tok::Str) {
            std::vector<Tok> args{a[0][0]};
            for (size_t k = 1; k < a.size(); ++k) args.insert(args.end(), {opTok(","), raw("kolva_ora.as_text"), group(a[k])});
            v[i + 1] = group(args);
          } else if (a.size() > 1 && !untyped) {
            std::vector<Tok> args = a[0];
            for (size_t k = 1; k < a.size(); ++k) {
              std::vector<Tok> pair = a[0];
              pair.push_back(opTok(","));
              pair.insert(pair.end(), a[k].begin(), a[k].end());
              args.insert(args.end(), {opTok(","), raw("kolva_ora.like_first"), group(pair)});
            }
            v[i + 1] = group(args);
          }
          t = raw(u == "GREATEST" ? "kolva_ora.ora_greatest" : "kolva_ora.ora_least");  // NULL when any argument is
        } else if (u == "CONCAT" && call) {
          // CONCAT(a, b) is a || b
          auto a = splitCommas(v[i + 1].kids);
          if (a.size() != 2) throw rtl::EDatabaseError(QStringLiteral("ORA-00909: invalid number of arguments"), 909);
          v[i] = group({group(a[0]), opTok("||"), group(a[1])});
          v.erase(v.begin() + static_cast<long>(i) + 1);
        } else if (u == "AVG" && call) {
          // the quotient of SUM and COUNT (of the same window, as an analytic function), so that an
          // average keeps Oracle's 40 digits as every quotient does (the server's avg keeps about 20)
          const std::vector<Tok> args = v[i + 1].kids;
          std::vector<Tok> sum{raw("SUM"), group(args)}, count{raw("COUNT"), group(args)};
          size_t end = i + 2;
          if (end + 1 < v.size() && v[end].is("OVER") && v[end + 1].k == Tok::Group) {
            for (auto* f : {&sum, &count}) f->insert(f->end(), {word("OVER"), v[end + 1]});
            end += 2;
          }
          sum.push_back(opTok(","));
          sum.insert(sum.end(), count.begin(), count.end());
          v[i] = raw("kolva_ora.avg_of");
          v[i + 1] = group(sum);
          v.erase(v.begin() + static_cast<long>(i) + 2, v.begin() + static_cast<long>(end));
        } else if (u == "NVL" && call) {
          t = word("COALESCE");
        } else if (u == "REPLACE" && call) {
          // REPLACE(s, f[, r]): a null r (the empty text) takes f out, a null f leaves s as it is; the
          // server's replace gives NULL for either
          auto a = splitCommas(v[i + 1].kids);
          if (a.size() < 2 || a.size() > 3)
            throw rtl::EDatabaseError(QStringLiteral("ORA-00909: invalid number of arguments"), 909);
          std::vector<Tok> r{raw("coalesce"), group(a.size() == 3 ? a[2] : std::vector<Tok>{word("NULL")})};
          r.back().kids.insert(r.back().kids.end(), {opTok(","), raw("''")});
          std::vector<Tok> args{group(a[0]), opTok(","), group(a[1]), opTok(",")};
          args.insert(args.end(), r.begin(), r.end());
          v[i + 1] = group({raw("pg_catalog.replace"), group(args), opTok(","), group(a[0])});
          t = raw("coalesce");
        } else if (u == "NVL2" && call) {
          auto a = splitCommas(v[i + 1].kids);
          if (a.size() != 3) throw rtl::EDatabaseError(QStringLiteral("ORA-00909: invalid number of arguments"), 909);
          std::vector<Tok> cs{word("CASE"), word("WHEN"), group(a[0]), word("IS"), word("NOT"), word("NULL"), word("THEN"),
                              group(a[1]),  word("ELSE"), group(a[2]), word("END")};
          v[i] = group(cs);
          v.erase(v.begin() + static_cast<long>(i) + 1);
        } else if (u == "LISTAGG" && call) {
          // LISTAGG([DISTINCT] x [, sep]) WITHIN GROUP (ORDER BY ...): string_agg with its order
          auto a = splitCommas(v[i + 1].kids);
          if (a.empty()) throw rtl::EDatabaseError(QStringLiteral("ORA-00938: not enough arguments for function"), 938);
          std::vector<Tok> first = a[0];
          bool distinct = !first.empty() && first[0].is("DISTINCT");
          if (distinct) first.erase(first.begin());
          std::vector<Tok> args;
          if (distinct) args.push_back(word("DISTINCT"));
          args.push_back(raw("kolva_ora.as_text"));
          args.push_back(group(first));
          args.push_back(opTok(","));
          if (a.size() > 1) args.insert(args.end(), a[1].begin(), a[1].end());
          else args.push_back(raw("''"));
          size_t end = i + 2;
          if (end + 2 < v.size() + 0 && v[end].is("WITHIN") && v[end + 1].is("GROUP") && v[end + 2].k == Tok::Group) {
            const auto& order = v[end + 2].kids;
            if (distinct) {
              // the server sorts a DISTINCT aggregate by its argument only (in the direction asked)
              args.insert(args.end(), {word("ORDER"), word("BY"), raw("kolva_ora.as_text"), group(first)});
              for (size_t q = 2; q < order.size() && !order[q].op(","); ++q)
                if (order[q].is("DESC") || order[q].is("ASC") || order[q].is("NULLS") || order[q].is("FIRST") || order[q].is("LAST"))
                  args.push_back(order[q]);
            } else {
              args.insert(args.end(), order.begin(), order.end());
            }
            end += 3;
          }
          if (end + 1 < v.size() && v[end].is("OVER") && v[end + 1].k == Tok::Group) {
            // the analytic form: each row gets its partition's whole list, in the order asked (the
            // rows reach the aggregate in the window's order); DISTINCT drops the repeated values
            std::vector<Tok> window = v[end + 1].kids;
            std::vector<Tok> order;
            if (end == i + 5) order = v[i + 4].kids;  // WITHIN GROUP (ORDER BY ...)
            if (distinct && !order.empty()) {
              std::vector<Tok> byValue{word("ORDER"), word("BY"), raw("kolva_ora.as_text"), group(first)};
              for (size_t q = 2; q < order.size() && !order[q].op(","); ++q)
                if (order[q].is("DESC") || order[q].is("ASC") || order[q].is("NULLS") || order[q].is("FIRST") || order[q].is("LAST"))
                  byValue.push_back(order[q]);
              order = byValue;
            }
            window.insert(window.end(), order.begin(), order.end());
            window.push_back(raw("ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING"));
            std::vector<Tok> sep;
            if (a.size() > 1) sep = a[1];
            else sep = {raw("''")};
            std::vector<Tok> agg;
            if (distinct) {
              agg = {raw("kolva_ora.listagg_distinct"),
                     group({raw("array_agg"), group({raw("kolva_ora.as_text"), group(first)}), word("OVER"), group(window), opTok(","),
                            group(sep)})};
            } else {
              agg = {raw("string_agg"), group({raw("kolva_ora.as_text"), group(first), opTok(","), group(sep)}), word("OVER"),
                     group(window)};
            }
            v[i] = raw("kolva_ora.listagg_fits");
            v[i + 1] = group(agg);
            v.erase(v.begin() + static_cast<long>(i) + 2, v.begin() + static_cast<long>(end) + 2);
            break;
          }
          v[i] = raw("kolva_ora.listagg_fits");
          v[i + 1] = group({word("string_agg"), group(args)});
          v.erase(v.begin() + static_cast<long>(i) + 2, v.begin() + static_cast<long>(end));
        } else if (u == "DECODE" && call) {
          v[i] = group(decodeCase(v[i + 1].kids));
          v.erase(v.begin() + static_cast<long>(i) + 1);
        } else if (u == "CAST" && call) {
          // CAST converts as Oracle does: a text to a number or date in the session's formats, a
          // number or date to text as Oracle writes it, a text too long for its type ORA-25137
          auto& k = v[i + 1].kids;
          for (size_t a = 0; a + 1 < k.size(); ++a)
            if (k[a].is("AS")) {
              std::vector<Tok> value(k.begin(), k.begin() + static_cast<long>(a));
              const Tok type = k[a + 1];
              const bool sized = a + 2 < k.size() && k[a + 2].k == Tok::Group;
              const std::string n = sized && !k[a + 2].kids.empty() ? k[a + 2].kids[0].t : "";
              std::vector<Tok> conv;
              if (type.is("NUMBER") || type.is("INTEGER") || type.is("INT") || type.is("SMALLINT")) {
                conv = {raw("kolva_ora.store_num"), group(value)};
              } else if (type.is("DATE")) {
                conv = {raw("kolva_ora.store_date"), group(value)};
              } else if ((type.is("VARCHAR2") || type.is("VARCHAR") || type.is("CHAR") || type.is("NVARCHAR2")) && sized && !n.empty()) {
                conv = {raw("kolva_ora.cast_text"), group({group(value), opTok(","), Tok{Tok::Num, n, {}, false}})};
              }
              if (!conv.empty()) {
                k.erase(k.begin(), k.begin() + static_cast<long>(a));
                k.insert(k.begin(), conv.begin(), conv.end());
                a = conv.size();
              }
              mapType(k, a + 1);
              break;
            }
        } else if (c.ddl) {
          mapType(v, i);
        }
        break;
      }
      default:
        break;
    }
  }
}

bool isSetOp(const Tok& t) { return t.is("UNION") || t.is("INTERSECT") || t.is("MINUS") || t.is("EXCEPT"); }
bool endsFrom(const Tok& t) {
  return t.is("WHERE") || t.is("GROUP") || t.is("HAVING") || t.is("ORDER") || t.is("CONNECT") || t.is("START") ||
         t.is("FOR") || t.is("FETCH") || t.is("OFFSET") || t.is("LIMIT") || t.is("WINDOW");
}
bool joinWord(const Tok& t) {
  return t.is("JOIN") || t.is("LEFT") || t.is("RIGHT") || t.is("INNER") || t.is("FULL") || t.is("CROSS") || t.is("ON") ||
         t.is("NATURAL") || t.is("OUTER");
}
bool endsWhere(const Tok& t) { return endsFrom(t) && !t.is("WHERE"); }

const char* kValueWords[] = {"NULL", "SYSDATE", "SYSTIMESTAMP", "USER", "ROWNUM", "LEVEL", "UID", "TRUE", "FALSE"};
bool valueWord(const Tok& t) {
  for (const char* w : kValueWords)
    if (t.is(w)) return true;
  return false;
}

// Gives every select item without an alias the name Oracle gives it.
void nameItems(std::vector<Tok>& items) {
  auto parts = splitCommas(items);
  for (auto& it : parts) {
    if (it.empty()) continue;
    const Tok& last = it.back();
    bool columnRef = it.size() % 2 == 1;
    for (size_t k = 0; columnRef && k < it.size(); ++k)
      columnRef = k % 2 ? it[k].op(".") : (it[k].k == Tok::Word || it[k].k == Tok::Quoted || it[k].op("*"));
    if (columnRef && last.is("ROWID")) {
      // the pseudo-column is named as it is written, also after its table
      it.push_back(word("AS"));
      it.push_back(Tok{Tok::Quoted, "ROWID", {}, true});
      continue;
    }
    if (columnRef && !(it.size() == 1 && valueWord(it[0]))) {
      // a column (its last part names it); a sequence's value is named after NEXTVAL or CURRVAL
      continue;
    }
    bool aliased = it.size() >= 2 && (last.k == Tok::Quoted || (last.k == Tok::Word && !valueWord(last) && !last.is("END"))) &&
                   !it[it.size() - 2].op(".") && (it[it.size() - 2].k != Tok::Op);
    if (aliased) continue;
    std::string name;
    oracleName(it, name);
    if (name.size() > 30) name.resize(30);  // Oracle's names are at most 30 characters long
    it.push_back(word("AS"));
    Tok alias{Tok::Quoted, name, {}, true};
    it.push_back(alias);
  }
  items = joinWith(parts, {opTok(",")});
}

bool aggregateCall(const std::vector<Tok>& v) {
  static const char* aggs[] = {"COUNT", "SUM", "AVG", "MIN", "MAX", "LISTAGG", "STDDEV", "VARIANCE"};
  for (size_t k = 0; k + 1 < v.size(); ++k)
    if (v[k + 1].k == Tok::Group)
      for (const char* a : aggs)
        if (v[k].is(a) && !(k + 2 < v.size() && v[k + 2].is("OVER"))) return true;
  return false;
}

// The alias by which the rest of the statement names a FROM item.
std::string itemAlias(const std::vector<Tok>& item) {
  if (item.empty()) return {};
  const Tok& last = item.back();
  if (item.size() >= 2 && (last.k == Tok::Word || last.k == Tok::Quoted) && !item[item.size() - 2].op(".") &&
      !item[item.size() - 2].op("@"))
    return upper(last.t);
  // a table without alias: its own name (after the schema, before a link)
  for (size_t k = item.size(); k-- > 0;) {
    if (item[k].op("@")) {
      if (k > 0) return upper(item[k - 1].t);
    }
  }
  if (last.k == Tok::Word || last.k == Tok::Quoted) return upper(last.t);
  return {};
}

// The table a (+) marker belongs to in one condition ("B" of "B.X (+) = A.Y", also inside an
// expression: "NVL(B.X (+), 0) = A.Y"); markers are removed. Empty when the condition has none; for a
// column named alone ("X (+) = A.Y"), kBareColumn and the column's name.
const std::string kBareColumn = "\x01";
std::string outerAlias(std::vector<Tok>& cond) {
  std::string alias;
  const auto orAnd = [] {
    throw rtl::EDatabaseError(QStringLiteral("ORA-01719: outer join operator (+) not allowed in operand of OR or IN"), 1719);
  };
  // the markers of one level; true when there was one
  std::function<bool(std::vector<Tok>&)> scan = [&](std::vector<Tok>& v) {
    bool any = false;
    for (size_t k = 0; k < v.size(); ++k) {
      Tok& t = v[k];
      if (t.k != Tok::Group) continue;
      if (t.kids.size() == 1 && t.kids[0].op("+")) {
        std::string a;
        if (k >= 3 && v[k - 2].op(".") && v[k - 3].k == Tok::Word) {
          a = upper(v[k - 3].t);
        } else if (k >= 1 && v[k - 1].k == Tok::Word && !(k >= 2 && v[k - 2].op("."))) {
          a = kBareColumn + upper(v[k - 1].t);  // a column named alone: its table is the FROM item that has it
        } else {
          throw rtl::EDatabaseError(QStringLiteral("ORA-00936: missing expression"), 936);
        }
        if (!alias.empty() && alias != a)
          throw rtl::EDatabaseError(QStringLiteral("ORA-01468: a predicate may reference only one outer-joined table"), 1468);
        alias = a;
        v.erase(v.begin() + static_cast<long>(k));
        --k;
        any = true;
        continue;
      }
      if (!t.kids.empty() && (t.kids[0].is("SELECT") || t.kids[0].is("WITH"))) continue;  // a subquery's own
      if (scan(t.kids)) {
        any = true;
        if (hasTopWord(t.kids, "OR")) orAnd();
      }
    }
    return any;
  };
  if (scan(cond) && (hasTopWord(cond, "OR") || hasTopWord(cond, "IN"))) orAnd();
  return alias;
}

// The whole row of a FROM item, also where the item has a column of its own name.
std::vector<Tok> wholeRow(const Tok& alias) { return {raw("COALESCE"), group({alias, opTok("."), opTok("*")})}; }

// Every unqualified word w of v (and of its groups) as the tokens given.
void wordAs(std::vector<Tok>& v, const char* w, const std::vector<Tok>& to) {
  for (size_t k = 0; k < v.size(); ++k) {
    if (v[k].k == Tok::Group) wordAs(v[k].kids, w, to);
    else if (v[k].is(w) && !(k > 0 && v[k - 1].op(".")) && !(k + 1 < v.size() && v[k + 1].op("."))) v[k] = group(to);
  }
}
void levelAs(std::vector<Tok>& v, const std::vector<Tok>& level) { wordAs(v, "LEVEL", level); }

// Whether v (or one of its groups) holds the word w.
bool hasWord(const std::vector<Tok>& v, const char* w) {
  for (const Tok& t : v)
    if (t.is(w) || (t.k == Tok::Group && hasWord(t.kids, w))) return true;
  return false;
}

// ROWNUM in a condition that depends on the row (under OR, in a function, against a column): its place
// is marked before the condition's groups are rewritten, and the walk of its query block (rownumWalk)
// puts the number the row is tried with there. A mark no walk took (a DML's WHERE, a hierarchy) is
// refused.
const char* kRownumMark = "\"__krownum\"";
const char* kRownumElsewhere = "ROWNUM under OR, in an IN list or a function, or compared with the rows' own values";
bool isQueryGroup(const Tok& t) { return t.k == Tok::Group && !t.kids.empty() && (t.kids[0].is("SELECT") || t.kids[0].is("WITH")); }
// Every ROWNUM of this query level in v (also in its brackets, not in its subqueries) as the mark.
void markRownum(std::vector<Tok>& v) {
  for (size_t k = 0; k < v.size(); ++k) {
    if (v[k].k == Tok::Group && !isQueryGroup(v[k])) markRownum(v[k].kids);
    else if (v[k].is("ROWNUM") && !(k > 0 && v[k - 1].op(".")) && !(k + 1 < v.size() && v[k + 1].op("."))) v[k] = raw(kRownumMark);
  }
}
// Whether v holds a mark (`deep`: also in its subqueries); `to` given: each mark as those tokens.
bool rownumMarks(std::vector<Tok>& v, bool deep, const std::vector<Tok>* to = nullptr) {
  bool any = false;
  for (Tok& t : v) {
    if (t.k == Tok::Group && (deep || !isQueryGroup(t))) {
      any = rownumMarks(t.kids, deep, to) || any;
    } else if (t.k == Tok::Raw && t.t == kRownumMark) {
      any = true;
      if (to) t = group(*to);
    }
  }
  return any;
}

// Oracle's outer joins: the table marked (+) in conditions of the WHERE (its top ANDs, `conds`) joins
// to the others of the FROM with those conditions, by LEFT JOIN ... ON after the others (joined by
// CROSS JOIN, so that the ON may name any of them).
std::vector<Tok> describedColumns(const std::vector<Tok>& item, const Ctx& c);
std::string serverName(const Tok& t);

// The columns of each FROM item as the server describes it, upper case, for a column named alone;
// `joined` answers an item that is an ANSI join (where such a column cannot be placed).
template <typename Joined>
std::vector<std::vector<std::string>> itemsColumns(const std::vector<std::vector<Tok>>& items, Ctx& c, Joined joined) {
  std::vector<std::vector<std::string>> out;
  for (const auto& it : items) {
    std::vector<Tok> read = it;
    if (hasTopWord(read, "JOIN")) joined();
    const std::string alias = itemAlias(it);
    if (read.size() >= 2 && upper(read.back().t) == alias && (read.back().k == Tok::Word || read.back().k == Tok::Quoted) &&
        !read[read.size() - 2].op(".") && !read[read.size() - 2].op("@"))
      read.pop_back();
    rewriteLevel(read, c);
    std::vector<std::string> names;
    for (const Tok& col : describedColumns(read, c)) names.push_back(upper(serverName(col)));
    out.push_back(std::move(names));
  }
  return out;
}

// The alias of the one FROM item that has the column: ORA-00918 when two have it, ORA-00904 when none.
std::string itemWithColumn(const std::vector<std::vector<Tok>>& items, const std::vector<std::vector<std::string>>& columns,
                           const std::string& column) {
  std::string alias;
  for (size_t i = 0; i < items.size(); ++i) {
    if (std::find(columns[i].begin(), columns[i].end(), column) == columns[i].end()) continue;
    if (!alias.empty()) throw rtl::EDatabaseError(QStringLiteral("ORA-00918: column ambiguously defined"), 918);
    alias = itemAlias(items[i]);
  }
  if (alias.empty()) throw rtl::EDatabaseError(QString::fromStdString("ORA-00904: \"" + column + "\": invalid identifier"), 904);
  return alias;
}

void outerJoins(std::vector<std::vector<Tok>>& conds, std::vector<Tok>& fromPart, Ctx& c) {
  std::vector<std::pair<std::string, std::vector<Tok>>> outer;  // alias, its conditions
  std::vector<std::vector<std::string>> itemColumns;  // of each FROM item, upper case (read when needed)
  for (size_t k = 0; k < conds.size(); ++k) {
    std::string a = outerAlias(conds[k]);
    if (a.empty()) continue;
    const auto items = splitCommas(fromPart);
    if (a.rfind(kBareColumn, 0) == 0 && items.size() > 1) {
      if (itemColumns.empty())
        itemColumns = itemsColumns(items, c, [] {
          throw rtl::EDatabaseError(QStringLiteral("ORA-25156: old style outer join (+) cannot be used with ANSI joins"), 25156);
        });
      a = itemWithColumn(items, itemColumns, a.substr(kBareColumn.size()));
    }
    size_t o = 0;
    while (o < outer.size() && outer[o].first != a) ++o;
    if (o == outer.size()) outer.push_back({a, {}});
    if (!outer[o].second.empty()) outer[o].second.push_back(word("AND"));
    outer[o].second.push_back(group(conds[k]));
    conds.erase(conds.begin() + static_cast<long>(k));
    --k;
  }
  if (!outer.empty() && splitCommas(fromPart).size() == 1) {
    // the only table marked: nothing to join it to, its conditions stay conditions
    for (auto& o : outer) conds.push_back(o.second);
    outer.clear();
  }
  if (!outer.empty()) {
    auto fromItems = splitCommas(fromPart);
    std::vector<std::vector<Tok>> inner;
    std::vector<Tok> joined;
    std::vector<char> used(outer.size(), 0);
    std::vector<std::pair<size_t, size_t>> outerItems;  // item, outer entry
    for (size_t k = 0; k < fromItems.size(); ++k) {
      std::string a = itemAlias(fromItems[k]);
      size_t o = 0;
      while (o < outer.size() && outer[o].first != a) ++o;
      if (o < outer.size()) {
        used[o] = 1;
        outerItems.push_back({k, o});
      } else {
        inner.push_back(fromItems[k]);
      }
    }
    for (size_t o = 0; o < outer.size(); ++o)
      if (!used[o])
        throw rtl::EDatabaseError(QStringLiteral("ORA-01705: an outer join cannot be specified on a correlation column"), 1705);
    if (inner.empty())
      throw rtl::EDatabaseError(QStringLiteral("ORA-01416: two tables cannot be outer-joined to each other"), 1416);
    joined = joinWith(inner, {word("CROSS"), word("JOIN")});
    for (auto [k, o] : outerItems) {
      joined.push_back(word("LEFT"));
      joined.push_back(word("JOIN"));
      joined.insert(joined.end(), fromItems[k].begin(), fromItems[k].end());
      joined.push_back(word("ON"));
      joined.insert(joined.end(), outer[o].second.begin(), outer[o].second.end());
    }
    fromPart = joined;
  }
}

// A FROM item of a hierarchy: a table or view, whose row travels whole, or an inline view, whose row
// has no type of its own and travels column by column.
struct HItem {
  Tok alias;
  std::vector<Tok> from;   // as the FROM names it (with its alias)
  std::vector<Tok> table;  // without the alias
  bool view = false;       // an inline view
  std::vector<Tok> cols;   // an inline view's columns, as its select list names them
  std::vector<std::string> bare;    // over a join, when PRIOR or CONNECT_BY_ROOT names a column alone: its columns
  std::vector<std::string> merged;  // (of the first item) the columns the joins merge (USING, NATURAL)
  // the name of the row of the item ("__kr0") or of its column j ("__kr0_2") under a prefix
  std::string name(const std::string& prefix, size_t i, size_t j) const {
    return "\"" + prefix + std::to_string(i) + (view ? "_" + std::to_string(j) : std::string()) + "\"";
  }
  size_t width() const { return view ? cols.size() : 1; }
};

// The Oracle name of a column token ("X" of a bare X, as written when quoted).
std::string columnName(const Tok& t) { return t.k == Tok::Quoted ? t.t : upper(t.t); }

// The columns of an inline view, as its first select list names them (after the names the
// translation gave its items); empty when the list has "*".
std::vector<Tok> viewColumns(const std::vector<Tok>& q) {
  size_t s = 0;
  while (s < q.size() && !q[s].is("SELECT")) ++s;
  if (s < q.size() && s + 1 < q.size() && (q[s + 1].is("DISTINCT") || q[s + 1].is("UNIQUE") || q[s + 1].is("ALL"))) ++s;
  size_t e = s + 1;
  while (e < q.size() && !q[e].is("FROM")) ++e;
  std::vector<Tok> out;
  if (s >= q.size()) return out;
  for (const auto& it : splitCommas({q.begin() + static_cast<long>(s) + 1, q.begin() + static_cast<long>(e)})) {
    if (it.empty() || it.back().op("*")) return {};
    out.push_back(it.back());  // its alias, or the column it names
  }
  return out;
}

// The FROM item that `op col` / `op alias.col` (v[k] the operator) names: its index; the alias and
// its dot are removed, so that v[k + 1] is the column.
size_t hierarchyItem(std::vector<Tok>& v, size_t k, const std::vector<HItem>& items, const char* what) {
  size_t n = k + 1;
  auto name = [&](size_t q) { return q < v.size() && (v[q].k == Tok::Word || v[q].k == Tok::Quoted); };
  if (name(n) && n + 2 < v.size() && v[n + 1].op(".") && name(n + 2) && !(n + 3 < v.size() && v[n + 3].op("."))) {
    for (size_t i = 0; i < items.size(); ++i)
      if (upper(v[n].t) == upper(items[i].alias.t)) {
        v.erase(v.begin() + static_cast<long>(n), v.begin() + static_cast<long>(n) + 2);
        return i;
      }
  }
  if (!name(n) || (n + 1 < v.size() && v[n + 1].op("."))) unimplemented(std::string(what) + " of an expression");
  if (items.size() == 1) return 0;
  // over a join, the item that has the column (a column the join merges: its left side's)
  const std::string col = columnName(v[n]);
  size_t found = items.size(), count = 0;
  for (size_t i = 0; i < items.size(); ++i)
    for (const std::string& c : items[i].bare)
      if (upper(c) == col) {
        if (found == items.size()) found = i;
        ++count;
        break;
      }
  if (found == items.size()) throw rtl::EDatabaseError(QString::fromStdString("ORA-00904: \"" + col + "\": invalid identifier"), 904);
  bool merged = false;
  for (const std::string& m : items[0].merged) merged = merged || upper(m) == col;
  if (count > 1 && !merged) throw rtl::EDatabaseError(QStringLiteral("ORA-00918: column ambiguously defined"), 918);
  return found;
}

// The column col of item i in the row named under `prefix` (a qualifier included, "\"__kp\"."): the
// field of the whole row, or the inline view's column of its own.
std::vector<Tok> itemColumn(const std::vector<HItem>& items, size_t i, const Tok& col, const std::string& qualifier,
                            const std::string& prefix) {
  const HItem& it = items[i];
  if (!it.view) return {raw("(" + qualifier + it.name(prefix, i, 0) + ")"), opTok("."), col};
  for (size_t j = 0; j < it.cols.size(); ++j)
    if (columnName(it.cols[j]) == columnName(col)) return {raw(qualifier + it.name(prefix, i, j))};
  throw rtl::EDatabaseError(QString::fromStdString("ORA-00904: \"" + columnName(col) + "\": invalid identifier"), 904);
}

// An expression over the rows named under `prefix` (a qualifier included): a scalar subquery whose FROM
// reads each item's row back under the item's own name, so that the expression's columns are that
// row's (PRIOR (A.X + 1), CONNECT_BY_ROOT NVL(X, 0)).
std::vector<Tok> rowExpression(const std::vector<HItem>& items, const std::vector<Tok>& expr, const std::string& qualifier,
                               const std::string& prefix) {
  std::vector<Tok> sub{word("SELECT")};
  sub.insert(sub.end(), expr.begin(), expr.end());
  sub.push_back(word("FROM"));
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) sub.push_back(opTok(","));
    std::vector<Tok> sel{word("SELECT")};
    if (!items[i].view) {
      sel.push_back(raw("(" + qualifier + items[i].name(prefix, i, 0) + ").*"));
    } else {
      for (size_t j = 0; j < items[i].cols.size(); ++j) {
        if (j) sel.push_back(opTok(","));
        sel.insert(sel.end(), {raw(qualifier + items[i].name(prefix, i, j)), word("AS"), items[i].cols[j]});
      }
    }
    sub.push_back(group(sel));
    sub.push_back(items[i].alias);
  }
  return {group(sub)};
}

// `op col` / `op alias.col` (PRIOR, CONNECT_BY_ROOT) as the column of the rows named under `prefix`,
// `op (expression)` / `op F(...)` as that expression over those rows (of a parent's row, PRIOR outside
// the CONNECT BY, NULL for a root); true when there was one.
bool columnsOf(std::vector<Tok>& v, const char* op, const std::vector<HItem>& items, const std::string& qualifier,
               const std::string& prefix, Ctx& c) {
  bool any = false;
  for (size_t k = 0; k < v.size(); ++k) {
    if (v[k].k == Tok::Group) {
      any = columnsOf(v[k].kids, op, items, qualifier, prefix, c) || any;
      continue;
    }
    if (!v[k].is(op)) continue;
    any = true;
    const bool grouped = k + 1 < v.size() && v[k + 1].k == Tok::Group;
    const bool called = k + 2 < v.size() && v[k + 1].k == Tok::Word && v[k + 2].k == Tok::Group;
    if (grouped || called) {
      const size_t len = called ? 2 : 1;
      std::vector<Tok> expr(v.begin() + static_cast<long>(k) + 1, v.begin() + static_cast<long>(k + 1 + len));
      rewriteLevel(expr, c);
      std::vector<Tok> to = rowExpression(items, expr, qualifier, prefix);
      if (prefix == "__kpr") to = {word("CASE"), word("WHEN"), raw("\"__klevel\" > 1"), word("THEN"), to[0], word("END")};
      v.erase(v.begin() + static_cast<long>(k), v.begin() + static_cast<long>(k + 1 + len));
      v.insert(v.begin() + static_cast<long>(k), to.begin(), to.end());
      k += to.size() - 1;
      continue;
    }
    const size_t i = hierarchyItem(v, k, items, op);
    const std::vector<Tok> to = itemColumn(items, i, v[k + 1], qualifier, prefix);
    v.erase(v.begin() + static_cast<long>(k), v.begin() + static_cast<long>(k) + 2);
    v.insert(v.begin() + static_cast<long>(k), to.begin(), to.end());
    k += to.size() - 1;
  }
  return any;
}

// Whether `op col` names a column alone (without its table) somewhere in v.
bool bareOperand(const std::vector<Tok>& v, const char* op) {
  for (size_t k = 0; k < v.size(); ++k) {
    if (v[k].k == Tok::Group && bareOperand(v[k].kids, op)) return true;
    if (v[k].is(op) && k + 1 < v.size() && (v[k + 1].k == Tok::Word || v[k + 1].k == Tok::Quoted) &&
        !(k + 2 < v.size() && v[k + 2].op(".")))
      return true;
  }
  return false;
}

// SYS_CONNECT_BY_PATH(x, sep): a column of the hierarchy that each row extends by sep and its x;
// `paths` gets each call's arguments, and the call becomes that column.
void pathsAs(std::vector<Tok>& v, std::vector<std::pair<std::vector<Tok>, std::vector<Tok>>>& paths) {
  for (size_t k = 0; k < v.size(); ++k) {
    if (v[k].k == Tok::Group) {
      pathsAs(v[k].kids, paths);
      continue;
    }
    if (!v[k].is("SYS_CONNECT_BY_PATH") || k + 1 >= v.size() || v[k + 1].k != Tok::Group) continue;
    auto a = splitCommas(v[k + 1].kids);
    if (a.size() != 2) throw rtl::EDatabaseError(QStringLiteral("ORA-00909: invalid number of arguments"), 909);
    paths.push_back({a[0], a[1]});
    v[k] = raw("\"__kscp" + std::to_string(paths.size()) + "\"");
    v.erase(v.begin() + static_cast<long>(k) + 1);
  }
}

// The aliases a condition names ("A" of "A.X"), outside its subqueries.
void namedAliases(const std::vector<Tok>& v, std::vector<std::string>& out) {
  for (size_t k = 0; k < v.size(); ++k) {
    if (v[k].k == Tok::Group) {
      if (!(!v[k].kids.empty() && (v[k].kids[0].is("SELECT") || v[k].kids[0].is("WITH")))) namedAliases(v[k].kids, out);
      continue;
    }
    if ((v[k].k == Tok::Word || v[k].k == Tok::Quoted) && k + 2 < v.size() && v[k + 1].op(".") && !(k > 0 && v[k - 1].op(".")))
      if (std::find(out.begin(), out.end(), upper(v[k].t)) == out.end()) out.push_back(upper(v[k].t));
  }
}

// Whether an expression has one value for every row of its query block: numbers, texts, binds,
// operators, calls over such values, CASE and the words of a condition, and subqueries (one that
// reads the block's row the server refuses as a limit).
bool sameForEveryRow(const std::vector<Tok>& v) {
  static const char* words[] = {"CASE", "WHEN", "THEN", "ELSE", "END", "NULL", "AND", "OR", "NOT", "IS", "IN", "BETWEEN",
                                "LIKE", "SYSDATE", "SYSTIMESTAMP", "USER", "UID"};
  for (size_t k = 0; k < v.size(); ++k) {
    const Tok& t = v[k];
    if (t.k == Tok::Group) {
      const bool query = !t.kids.empty() && (t.kids[0].is("SELECT") || t.kids[0].is("WITH"));
      if (!query && !sameForEveryRow(t.kids)) return false;
    } else if (t.k == Tok::Word) {
      if (k + 1 < v.size() && v[k + 1].k == Tok::Group) continue;  // a function's name
      if (t.is("ROWNUM") || std::none_of(std::begin(words), std::end(words), [&](const char* w) { return t.is(w); })) return false;
    } else if (t.k == Tok::Quoted || t.op(".") || t.op("@")) {
      return false;
    }
  }
  return true;
}

// ROWNUM compared with a value the same for every row, among the top ANDs of a WHERE (ROWNUM op e,
// e op ROWNUM, NOT of either, ROWNUM BETWEEN a AND b): the LIMIT they come to together, the
// conditions removed; empty when there is none. ROWNUM numbers a row as it is kept, so the rows kept
// are the first ones whose numbers 1, 2, ... all pass: `<= e` keeps floor(e), `< e` ceil(e) - 1,
// `= e` one row when e is 1, `> e` and `>= e` every row when 1 passes them, else none, `<> e` e - 1
// rows when e is a whole number from 1 on, else every row; a NULL keeps none. ROWNUM in any other
// condition (under OR, in an IN list or a function, against the rows' own columns) stays in `conds`:
// the number a row would get there depends on the rows kept before it (rownumWalk).
std::vector<Tok> rownumLimit(std::vector<std::vector<Tok>>& conds, Ctx& c) {
  const Tok one{Tok::Num, "1", {}, false}, zero{Tok::Num, "0", {}, false};
  bool literal = true;     // every limit a whole number known here
  long long least = -1;    // their least (-1: no limit)
  std::vector<std::vector<Tok>> limits;  // each limit, NULL for every row
  auto flip = [](const std::string& o) { return o == "<" ? ">" : o == ">" ? "<" : o == "<=" ? ">=" : o == ">=" ? "<=" : o; };
  auto negate = [](const std::string& o) {
    return o == "<" ? ">=" : o == ">" ? "<=" : o == "<=" ? ">" : o == ">=" ? "<" : o == "=" ? "<>" : "=";
  };
  // one comparison ROWNUM o e
  auto add = [&](std::string o, std::vector<Tok> e) {
    if (o == "!=" || o == "^=") o = "<>";
    if (e.size() == 1 && e[0].k == Tok::Num) {
      const double n = std::atof(e[0].t.c_str());
      long long lim = -1;
      if (o == "<=") lim = n < 0 ? 0 : static_cast<long long>(std::floor(n));
      else if (o == "<") lim = n <= 1 ? 0 : static_cast<long long>(std::ceil(n) - 1);
      else if (o == "=") lim = n == 1 ? 1 : 0;
      else if (o == ">") lim = 1 > n ? -1 : 0;
      else if (o == ">=") lim = 1 >= n ? -1 : 0;
      else lim = n >= 1 && n == std::floor(n) ? static_cast<long long>(n) - 1 : -1;
      if (lim >= 0) least = least < 0 ? lim : std::min(least, lim);
      if (lim >= 0) limits.push_back({Tok{Tok::Num, std::to_string(lim), {}, false}});
      return;
    }
    literal = false;
    rewriteLevel(e, c);
    const Tok x = group(e);
    const Tok cmp = Tok{Tok::Op, o == ">" ? ">" : ">=", {}, false};
    auto bigint = [](std::vector<Tok> v) { return std::vector<Tok>{word("CAST"), group({group(v), word("AS"), word("bigint")})}; };
    std::vector<Tok> l;
    if (o == "<=" || o == "<") {
      std::vector<Tok> n{raw(o == "<=" ? "floor" : "ceil"), group({x})};
      if (o == "<") n.insert(n.end(), {opTok("-"), one});
      l = bigint({raw("greatest"), group({raw("coalesce"), group({group(n), opTok(","), zero}), opTok(","), zero})});
    } else if (o == "=") {
      l = {word("CASE"), word("WHEN"), x, opTok("="), one, word("THEN"), one, word("ELSE"), zero, word("END")};
    } else if (o == ">" || o == ">=") {
      l = {word("CASE"), word("WHEN"), one, cmp, x, word("THEN"), word("NULL"), word("ELSE"), zero, word("END")};
    } else {
      l = {word("CASE"), word("WHEN"), x, word("IS"), word("NULL"), word("THEN"), zero, word("WHEN"), x, opTok(">="), one,
           word("AND"), x, opTok("="), raw("floor"), group({x}), word("THEN"), x, opTok("-"), one, word("END")};
      l = bigint(l);
    }
    limits.push_back(l);
  };
  for (size_t k = 0; k < conds.size(); ++k) {
    std::vector<Tok> cd = conds[k];
    if (!hasTopWord(cd, "ROWNUM")) continue;
    bool negated = false;
    while (!cd.empty() && cd[0].is("NOT")) {
      negated = !negated;
      cd.erase(cd.begin());
    }
    bool taken = false;
    if (cd.size() >= 5 && cd[0].is("ROWNUM") && cd[1].is("BETWEEN") && !negated) {
      size_t a = 2;
      while (a < cd.size() && !cd[a].is("AND")) ++a;
      std::vector<Tok> lo(cd.begin() + 2, cd.begin() + static_cast<long>(a)), hi;
      if (a < cd.size()) hi.assign(cd.begin() + static_cast<long>(a) + 1, cd.end());
      if (!lo.empty() && !hi.empty() && sameForEveryRow(lo) && sameForEveryRow(hi)) {
        add(">=", lo);
        add("<=", hi);
        taken = true;
      }
    } else if (cd.size() >= 3) {
      static const char* ops[] = {"=", "<>", "!=", "^=", "<", "<=", ">", ">="};
      const bool left = cd[0].is("ROWNUM"), right = cd.back().is("ROWNUM");
      const Tok& o = left ? cd[1] : cd[cd.size() - 2];
      const bool comparison = o.k == Tok::Op && std::any_of(std::begin(ops), std::end(ops), [&](const char* x) { return o.op(x); });
      std::vector<Tok> e = left ? std::vector<Tok>(cd.begin() + 2, cd.end()) : std::vector<Tok>(cd.begin(), cd.end() - 2);
      // an OR binds looser than the comparison: "ROWNUM <= 2 OR 1 = 1" is no limit
      if ((left != right) && comparison && !hasTopWord(cd, "OR") && sameForEveryRow(e)) {
        std::string op = left ? o.t : flip(o.t);
        if (op == "!=" || op == "^=") op = "<>";
        add(negated ? negate(op) : op, e);
        taken = true;
      }
    }
    if (!taken) continue;
    conds.erase(conds.begin() + static_cast<long>(k));
    --k;
  }
  if (limits.empty()) return {};
  if (literal) return {word("LIMIT"), Tok{Tok::Num, std::to_string(least), {}, false}};
  if (limits.size() == 1) return {word("LIMIT"), group(limits[0])};
  // the server's least leaves NULL (every row) out
  std::vector<Tok> all;
  for (size_t k = 0; k < limits.size(); ++k) {
    if (k) all.push_back(opTok(","));
    all.push_back(group(limits[k]));
  }
  return {word("LIMIT"), group({raw("least"), group(all)})};
}

// A column as the server names it, as a token that names it again (a plain lower-case name unquoted,
// so that its Oracle name is its upper case; any other as it stands, quoted).
Tok serverColumn(const std::string& name) {
  bool plain = !name.empty() && (std::islower(static_cast<unsigned char>(name[0])) || name[0] == '_');
  for (char ch : name) plain = plain && (std::islower(static_cast<unsigned char>(ch)) || std::isdigit(static_cast<unsigned char>(ch)) || ch == '_');
  return plain ? word(name) : qname(name);
}
// The name the server gives a column token.
std::string serverName(const Tok& t) { return t.k == Tok::Quoted ? ((!t.exact && upperName(t.t)) ? lower(t.t) : t.t) : lower(t.t); }

// The columns of a FROM item (the server's text of a table, view or inline view, without its name),
// as the server describes them.
std::vector<Tok> describedColumns(const std::vector<Tok>& item, const Ctx& c) {
  if (!c.names.queryColumns) unimplemented("a FROM item whose columns are not named");
  std::vector<Tok> probe{word("SELECT"), opTok("*"), word("FROM")};
  probe.insert(probe.end(), item.begin(), item.end());
  probe.insert(probe.end(), {raw("\"__kq\""), word("LIMIT"), Tok{Tok::Num, "0", {}, false}});
  Ctx scratch{c.names, {}, {}, false, {}};
  numberBinds(probe, scratch);
  std::vector<Tok> out;
  for (const std::string& n : c.names.queryColumns(text(probe))) out.push_back(serverColumn(n));
  return out;
}

// The pieces of a FROM in their order, as its items' read-back needs them: an item (its index), the
// words between items (commas, join words, a USING list), or an ON condition.
struct FromPiece {
  int item = -1;           // >= 0: the FROM item of that index
  bool condition = false;  // an ON condition
  std::vector<Tok> toks;
};
void addPiece(std::vector<FromPiece>& shape, const Tok& t, bool condition) {
  if (shape.empty() || shape.back().item >= 0 || shape.back().condition != condition) shape.push_back({-1, condition, {}});
  shape.back().toks.push_back(t);
}
// Whether a FROM merges columns (a join with USING or NATURAL).
bool mergesColumns(const std::vector<FromPiece>& shape) {
  for (const FromPiece& p : shape)
    if (p.item < 0 && !p.condition)
      for (const Tok& t : p.toks)
        if (t.is("USING") || t.is("NATURAL")) return true;
  return false;
}
// The FROM again, each item read as `read` gives it, its joins' conditions already met (ON TRUE), so
// that USING and NATURAL merge the columns as the FROM did.
std::vector<Tok> joinedAgain(const std::vector<FromPiece>& shape, const std::function<std::vector<Tok>(size_t)>& read) {
  std::vector<Tok> out;
  for (const FromPiece& p : shape) {
    if (p.item >= 0) {
      const auto r = read(static_cast<size_t>(p.item));
      out.insert(out.end(), r.begin(), r.end());
    } else if (p.condition) {
      out.push_back(word("TRUE"));
    } else {
      out.insert(out.end(), p.toks.begin(), p.toks.end());
    }
  }
  return out;
}
// "*" over a FROM that merges columns, as the server and Oracle expand it: each join's merged columns
// first (USING's in its order, NATURAL's in the left side's), then the left side's others, then the
// right side's; `cols[i]` the columns of item i, `names[i]` its name.
std::vector<Tok> mergedStar(const std::vector<FromPiece>& shape, const std::vector<std::vector<Tok>>& cols,
                            const std::vector<Tok>& names) {
  struct Entry {
    std::string name;
    std::vector<Tok> expr;
  };
  std::vector<Entry> left, right, out;
  bool joined = false, natural = false;
  char kind = 'I';
  std::vector<std::string> usingNames;
  auto find = [](const std::vector<Entry>& in, const std::string& n) -> const Entry* {
    for (const Entry& e : in)
      if (upper(e.name) == upper(n)) return &e;
    return nullptr;
  };
  auto finish = [&] {
    if (!joined) return;
    std::vector<std::string> merged = usingNames;
    if (natural) {
      merged.clear();
      for (const Entry& e : left)
        if (find(right, e.name)) merged.push_back(e.name);
    }
    std::vector<Entry> next;
    for (const std::string& u : merged) {
      const Entry* l = find(left, u);
      const Entry* r = find(right, u);
      if (!l || !r) throw rtl::EDatabaseError(QString::fromStdString("ORA-00904: \"" + upper(u) + "\": invalid identifier"), 904);
      Entry m{l->name, kind == 'R' ? r->expr : l->expr};
      if (kind == 'F') {
        std::vector<Tok> args = l->expr;
        args.push_back(opTok(","));
        args.insert(args.end(), r->expr.begin(), r->expr.end());
        m.expr = {raw("COALESCE"), group(args)};
      }
      next.push_back(m);
    }
    for (const auto* side : {&left, &right})
      for (const Entry& e : *side) {
        bool isMerged = false;
        for (const std::string& u : merged) isMerged = isMerged || upper(u) == upper(e.name);
        if (!isMerged) next.push_back(e);
      }
    left = std::move(next);
    right.clear();
    joined = natural = false;
    kind = 'I';
    usingNames.clear();
  };
  auto flush = [&] {
    finish();
    out.insert(out.end(), left.begin(), left.end());
    left.clear();
  };
  for (const FromPiece& p : shape) {
    if (p.item >= 0) {
      std::vector<Entry> es;
      for (const Tok& col : cols[static_cast<size_t>(p.item)])
        es.push_back({serverName(col), {names[static_cast<size_t>(p.item)], opTok("."), qname(serverName(col))}});
      if (left.empty() && !joined) left = std::move(es);
      else right = std::move(es);
      continue;
    }
    if (p.condition) continue;
    for (size_t k = 0; k < p.toks.size(); ++k) {
      const Tok& t = p.toks[k];
      if (t.op(",")) {
        flush();
      } else if (t.is("USING") && k + 1 < p.toks.size() && p.toks[k + 1].k == Tok::Group) {
        for (const auto& n : splitCommas(p.toks[k + 1].kids))
          if (!n.empty()) usingNames.push_back(serverName(n[0]));
        ++k;
      } else if (joinWord(t) && !t.is("ON")) {
        if (!right.empty()) finish();
        joined = true;
        if (t.is("FULL")) kind = 'F';
        else if (t.is("RIGHT")) kind = 'R';
        else if (t.is("LEFT")) kind = 'L';
        else if (t.is("NATURAL")) natural = true;
      }
    }
  }
  flush();
  std::vector<std::vector<Tok>> items;
  for (const Entry& e : out) {
    std::vector<Tok> it = e.expr;
    it.insert(it.end(), {word("AS"), qname(e.name)});
    items.push_back(it);
  }
  return joinWith(items, {opTok(",")});
}

void lockClause(std::vector<Tok>& lock, const std::vector<Tok>& fromPart, Ctx& c);

// A hierarchical query (START WITH ... CONNECT BY PRIOR ...) as a recursive WITH over its FROM (one
// table or view, or a join of them: the join first, then the hierarchy over the joined rows, then the
// rest of the WHERE, as Oracle takes it). The rows of each FROM item travel whole ("__kr0", ...): the
// roots (START WITH, else every row) at LEVEL 1, then each row whose CONNECT BY holds against a row of
// the level before ("PRIOR x" is that row's x), in Oracle's depth-first order (the siblings by ORDER
// SIBLINGS BY, else by their rows' values); a row that is its own ancestor is ORA-01436, or with
// NOCYCLE is left out (its parent has CONNECT_BY_ISCYCLE 1). The WHERE applies to the rows of the
// hierarchy, as Oracle applies it.
void hierarchical(std::vector<Tok>& b, Ctx& c) {
  auto clause = [&](size_t k) {
    return b[k].is("WHERE") || (b[k].is("START") && k + 1 < b.size() && b[k + 1].is("WITH")) ||
           (b[k].is("CONNECT") && k + 1 < b.size() && b[k + 1].is("BY")) || b[k].is("GROUP") || b[k].is("HAVING") ||
           b[k].is("ORDER") || (b[k].is("FOR") && k + 1 < b.size() && b[k + 1].is("UPDATE"));
  };
  size_t from = 0;
  while (from < b.size() && !b[from].is("FROM")) ++from;
  if (from == b.size()) throw rtl::EDatabaseError(QStringLiteral("ORA-00923: FROM keyword not found where expected"), 923);
  // the clauses and where each ends
  std::vector<Tok> where, start, connect, siblings, rest, lock;
  size_t k = from + 1;
  while (k < b.size() && !clause(k)) ++k;
  std::vector<Tok> fromPart(b.begin() + static_cast<long>(from) + 1, b.begin() + static_cast<long>(k));
  while (k < b.size()) {
    size_t e = k + 1;
    if (b[k].is("START") || b[k].is("CONNECT")) ++e;
    const bool sib = b[k].is("ORDER") && e < b.size() && b[e].is("SIBLINGS");
    if (sib) e += 2;  // SIBLINGS BY
    size_t body = e;
    while (e < b.size() && !clause(e)) ++e;
    std::vector<Tok> part(b.begin() + static_cast<long>(body), b.begin() + static_cast<long>(e));
    if (b[k].is("WHERE")) where = part;
    else if (b[k].is("START")) start = part;
    else if (b[k].is("CONNECT")) connect = part;
    else if (sib) siblings = part;
    else if (b[k].is("FOR")) lock.assign(b.begin() + static_cast<long>(k), b.begin() + static_cast<long>(e));
    else rest.insert(rest.end(), b.begin() + static_cast<long>(k), b.begin() + static_cast<long>(e));
    k = e;
  }
  const bool nocycle = !connect.empty() && connect[0].is("NOCYCLE");
  if (nocycle) connect.erase(connect.begin());
  // the WHERE's (+) conditions join their tables before the hierarchy, as the other joins
  if (!where.empty()) {
    auto conds = splitAnd(where);
    outerJoins(conds, fromPart, c);
    where = joinWith(conds, {word("AND")});
  }

  // the tables, views and inline views of the FROM, each named (a table without alias by its own
  // name, before the link, after the schema)
  std::vector<HItem> froms;
  std::vector<FromPiece> shape;  // the FROM's items and joins, to read the rows back through its joins
  std::vector<std::string> aliases;
  std::vector<Tok> source;  // the FROM as the hierarchy's steps read it
  auto element = [&](std::vector<Tok>& it) {
    if (it.empty()) return;
    HItem h;
    if (it[0].k == Tok::Group && !it[0].kids.empty() && (it[0].kids[0].is("SELECT") || it[0].kids[0].is("WITH"))) {
      h.view = true;
      h.cols = viewColumns(it[0].kids);  // (of SELECT *: as the server describes the view, below)
      if (it.size() == 1) it.push_back(qname("__kv" + std::to_string(froms.size())));
    } else if (it[0].k == Tok::Word) {
      const bool linked = it.size() >= 3 && it[it.size() - 2].op("@");
      const bool named = it.size() >= 2 && (it.back().k == Tok::Word || it.back().k == Tok::Quoted) && !it[it.size() - 2].op(".") && !linked;
      if (!named) it.push_back(linked ? it[it.size() - 3] : it.back());
    } else {
      unimplemented("hierarchical query (CONNECT BY) over this FROM");
    }
    h.alias = it.back();
    h.table.assign(it.begin(), it.end() - 1);
    h.from = it;
    aliases.push_back(upper(h.alias.t));
    shape.push_back({static_cast<int>(froms.size()), false, {}});
    froms.push_back(std::move(h));
    source.insert(source.end(), it.begin(), it.end());
    it.clear();
  };
  {
    std::vector<Tok> cur;
    bool inElement = true, onCondition = false;
    for (const Tok& t : fromPart) {
      if (t.op(",") || t.is("ON") || t.is("USING") || joinWord(t)) {
        element(cur);
        source.push_back(t);
        addPiece(shape, t, false);
        inElement = !(t.is("ON") || t.is("USING"));
        onCondition = t.is("ON");
      } else if (inElement) {
        cur.push_back(t);
      } else {
        source.push_back(t);
        addPiece(shape, t, onCondition);
      }
    }
    element(cur);
  }
  if (aliases.empty()) unimplemented("hierarchical query (CONNECT BY) over this FROM");
  rewriteLevel(source, c);  // tables at the link, the joins' conditions
  for (auto& f : froms) {
    rewriteLevel(f.table, c);
    if (f.view && f.cols.empty()) f.cols = describedColumns(f.table, c);
  }
  const bool merges = mergesColumns(shape);
  const size_t n = aliases.size();
  // the WHERE's join conditions (those naming two FROM items or more) go before the hierarchy
  std::vector<Tok> joins;
  if (n > 1 && !where.empty()) {
    std::vector<std::vector<Tok>> before, after;
    for (auto& cd : splitAnd(where)) {
      std::vector<std::string> named;
      namedAliases(cd, named);
      size_t items = 0;
      for (const auto& a : named) items += std::find(aliases.begin(), aliases.end(), a) != aliases.end();
      (items > 1 && !hasWord(cd, "LEVEL") ? before : after).push_back(cd);
    }
    joins = joinWith(before, {word("AND")});
    where = joinWith(after, {word("AND")});
  }
  // the select list
  size_t listStart = 1;
  if (b[listStart].is("DISTINCT") || b[listStart].is("UNIQUE") || b[listStart].is("ALL")) ++listStart;
  std::vector<Tok> items(b.begin() + static_cast<long>(listStart), b.begin() + static_cast<long>(from));
  const bool grouped = listStart > 1 || aggregateCall(items) || hasTopWord(rest, "GROUP");
  // ROWNUM in the WHERE numbers the hierarchy's rows that pass the rest of it, in depth-first order
  std::vector<Tok> limit;
  if (!where.empty()) {
    auto conds = splitAnd(where);
    limit = rownumLimit(conds, c);
    for (const auto& cd : conds)
      if (hasTopWord(cd, "ROWNUM")) unimplemented(kRownumElsewhere);
    where = joinWith(conds, {word("AND")});
  }
  // over DUAL without PRIOR (the row generator, CONNECT BY ROWNUM <= n) each level is one row more,
  // so the row's number is its level
  const bool generator = n == 1 && !froms[0].table.empty() && froms[0].table.back().is("DUAL") && !hasWord(connect, "PRIOR");
  if (generator) wordAs(connect, "ROWNUM", {word("LEVEL")});
  // ROWNUM in the START WITH numbers the FROM's rows that pass the rest of it (in the order the server
  // reads them); in the CONNECT BY the rows of the walk in depth-first order, a row whose number fails
  // being no child (a root stays, as the START WITH took it): the conditions that name it, apart
  auto numbered = [&](std::vector<Tok>& part, const char* clauseName, const char* number) {
    std::vector<Tok> out;
    if (!hasTopWord(part, "ROWNUM")) return out;
    std::vector<std::vector<Tok>> keep, named;
    for (auto& cd : splitAnd(part)) {
      if (!hasTopWord(cd, "ROWNUM")) {
        keep.push_back(cd);
        continue;
      }
      // a condition of ROWNUM against values (not the rows' columns)
      std::function<bool(const std::vector<Tok>&)> plain = [&](const std::vector<Tok>& x) {
        for (const Tok& t : x) {
          if (t.k == Tok::Group ? !plain(t.kids)
                                : !(t.k == Tok::Num || t.k == Tok::Bind || t.k == Tok::Op || t.k == Tok::Str || t.is("ROWNUM") ||
                                    t.is("AND") || t.is("OR") || t.is("NOT") || t.is("BETWEEN") || t.is("IN") || t.is("IS") ||
                                    t.is("NULL")))
            return false;
        }
        return true;
      };
      if (!plain(cd))
        unimplemented(std::string("hierarchical query (CONNECT BY) with ROWNUM and a column in one condition of its ") + clauseName);
      // in the CONNECT BY the number is the row's place in the walk counted as if the condition kept
      // every row: Oracle's rows where a failing number fails every later one (ROWNUM <, <= a value,
      // = 1), so that only those are taken
      if (std::strcmp(clauseName, "CONNECT BY") == 0) {
        const bool left = cd.size() >= 3 && cd[0].is("ROWNUM"), right = cd.size() >= 3 && cd.back().is("ROWNUM");
        const Tok& o = left ? cd[1] : cd[cd.size() - 2];
        const bool below = left != right && (left ? (o.op("<") || o.op("<=")) : (o.op(">") || o.op(">=")));
        const bool first = cd.size() == 3 && left != right && o.op("=") && (left ? cd[2] : cd[0]).k == Tok::Num &&
                           std::atof((left ? cd[2] : cd[0]).t.c_str()) == 1;
        if (!below && !first) unimplemented("hierarchical query (CONNECT BY) with ROWNUM in its CONNECT BY other than ROWNUM <, <= a value or = 1");
      }
      wordAs(cd, "ROWNUM", {raw(number)});
      rewriteLevel(cd, c);
      named.push_back({group(cd)});
    }
    part = joinWith(keep, {word("AND")});
    return joinWith(named, {word("AND")});
  };
  const std::vector<Tok> startNumbered = numbered(start, "START WITH", "\"__ka\".\"__ksn\"");
  const std::vector<Tok> connectNumbered = numbered(connect, "CONNECT BY", "\"__kp\".\"__kwn\"");
  // in the ORDER BY, the row's number in the walk after the WHERE, as in the select list
  for (Tok& t : rest)
    if (t.is("ROWNUM")) t = raw("row_number() OVER (ORDER BY \"__kx\".\"__kord\")");

  // PRIOR or CONNECT_BY_ROOT of a column named alone over a join: the item that has it
  if (n > 1) {
    bool bare = false;
    for (const std::vector<Tok>* part : {&connect, &items, &where, &rest})
      bare = bare || bareOperand(*part, "PRIOR") || bareOperand(*part, "CONNECT_BY_ROOT");
    if (bare) {
      for (HItem& f : froms)
        for (const Tok& col : f.view ? f.cols : describedColumns(f.table, c)) f.bare.push_back(serverName(col));
      for (const FromPiece& p : shape)
        for (size_t k = 0; p.item < 0 && !p.condition && k < p.toks.size(); ++k) {
          if (p.toks[k].is("USING") && k + 1 < p.toks.size() && p.toks[k + 1].k == Tok::Group)
            for (const auto& u : splitCommas(p.toks[k + 1].kids))
              if (!u.empty()) froms[0].merged.push_back(columnName(u[0]));
          if (p.toks[k].is("NATURAL"))  // a column two items share
            for (size_t i = 0; i < n; ++i)
              for (size_t j = i + 1; j < n; ++j)
                for (const std::string& a : froms[i].bare)
                  for (const std::string& b2 : froms[j].bare)
                    if (upper(a) == upper(b2)) froms[0].merged.push_back(upper(a));
        }
    }
  }
  levelAs(start, {Tok{Tok::Num, "1", {}, false}});
  const bool prior = columnsOf(connect, "PRIOR", froms, "\"__kp\".", "__kr", c);
  if (!prior && !hasWord(connect, "LEVEL")) unimplemented("CONNECT BY without PRIOR or LEVEL");
  levelAs(connect, {raw("\"__kp\".\"__klevel\""), opTok("+"), Tok{Tok::Num, "1", {}, false}});
  rewriteLevel(start, c);
  rewriteLevel(connect, c);
  rewriteLevel(siblings, c);
  rewriteLevel(where, c);
  rewriteLevel(joins, c);

  // what the select list, the WHERE and the rest ask of each row of the hierarchy
  bool root = false, leaf = false, iscycle = false, parent = false;
  std::vector<std::pair<std::vector<Tok>, std::vector<Tok>>> paths;
  for (std::vector<Tok>* part : {&items, &where, &rest}) {
    root = columnsOf(*part, "CONNECT_BY_ROOT", froms, "", "__kroot", c) || root;
    // PRIOR x outside the CONNECT BY: the parent row's x (NULL for a root)
    parent = columnsOf(*part, "PRIOR", froms, "", "__kpr", c) || parent;
    pathsAs(*part, paths);
    if (hasWord(*part, "CONNECT_BY_ISLEAF")) leaf = true;
    if (hasWord(*part, "CONNECT_BY_ISCYCLE")) iscycle = true;
    wordAs(*part, "CONNECT_BY_ISLEAF", {raw("\"__kleaf\"")});
    wordAs(*part, "CONNECT_BY_ISCYCLE", {raw("\"__kiscyc\"")});
    levelAs(*part, {raw("\"__klevel\"")});
  }
  // ROWNUM numbers the rows of the hierarchy (after the WHERE) in their depth-first order
  for (Tok& t : items)
    if (t.is("ROWNUM")) t = raw("row_number() OVER (ORDER BY \"__kx\".\"__kord\")");

  // each item's row ("__kr0"..., an inline view's columns "__kr0_0"...), with ORDER SIBLINGS BY the
  // rank of each joined row in that order ("__krk", from a MATERIALIZED WITH of the join, "__kb")
  const bool ranked = !siblings.empty();
  const Tok one{Tok::Num, "1", {}, false};
  // an item read back from the columns named under `prefix` (qualified), under its own name
  auto lateral = [&](size_t i, const std::string& qualifier, const std::string& prefix) {
    const HItem& f = froms[i];
    std::vector<Tok> sel{word("SELECT")};
    if (!f.view) {
      sel.push_back(raw("(" + qualifier + f.name(prefix, i, 0) + ").*"));
    } else {
      for (size_t j = 0; j < f.cols.size(); ++j) {
        if (j) sel.push_back(opTok(","));
        sel.insert(sel.end(), {raw(qualifier + f.name(prefix, i, j)), word("AS"), f.cols[j]});
      }
    }
    return std::vector<Tok>{word("CROSS"), word("JOIN"), word("LATERAL"), group(sel), f.alias};
  };
  // every item read back from the columns named under `prefix`, after the relation that has them:
  // one after the other, or over a join that merges columns through the FROM's own joins (a row the
  // join left out, NULL, is no row of its item)
  auto readThrough = [&](std::vector<Tok>& into, const std::string& qualifier, const std::string& prefix) {
    if (!merges) {
      for (size_t i = 0; i < n; ++i) {
        const auto l = lateral(i, qualifier, prefix);
        into.insert(into.end(), l.begin(), l.end());
      }
      return;
    }
    into.push_back(opTok(","));
    const auto again = joinedAgain(shape, [&](size_t i) {
      auto l = lateral(i, qualifier, prefix);
      l.erase(l.begin(), l.begin() + 2);  // CROSS JOIN
      std::vector<Tok>& sel = l[1].kids;
      sel.push_back(word("WHERE"));
      std::vector<std::vector<Tok>> present;
      for (size_t j = 0; j < froms[i].width(); ++j)
        present.push_back({raw(qualifier + froms[i].name(prefix, i, j) + (froms[i].view ? " IS NOT NULL" : "::text IS NOT NULL"))});
      const auto any = joinWith(present, {word("OR")});
      sel.insert(sel.end(), any.begin(), any.end());
      return l;
    });
    into.insert(into.end(), again.begin(), again.end());
  };
  // the expressions that give each item's row (or columns) in the steps
  std::vector<std::vector<std::vector<Tok>>> rowExprs(n);
  std::vector<Tok> steps;   // the FROM of the recursive WITH's two terms
  std::vector<Tok> joined;  // the join's conditions, in each term
  if (ranked) {
    steps = {raw("\"__kb\"")};
    readThrough(steps, "\"__kb\".", "__kj");
    for (size_t i = 0; i < n; ++i)
      for (size_t j = 0; j < froms[i].width(); ++j) rowExprs[i].push_back({raw("\"__kb\"." + froms[i].name("__kj", i, j))});
  } else {
    steps = source;
    for (size_t i = 0; i < n; ++i)
      if (froms[i].view)
        for (const Tok& col : froms[i].cols) rowExprs[i].push_back({froms[i].alias, opTok("."), col});
      else
        rowExprs[i].push_back(wholeRow(froms[i].alias));
    joined = joins;
  }
  // every column the hierarchy carries of the rows, under a prefix
  auto rowColumns = [&](const std::string& qualifier, const std::string& prefix) {
    std::string out;
    for (size_t i = 0; i < n; ++i)
      for (size_t j = 0; j < froms[i].width(); ++j) out += (out.empty() ? "" : ", ") + qualifier + froms[i].name(prefix, i, j);
    return out;
  };
  auto allRows = [&] {
    std::vector<Tok> out;
    for (const auto& item : rowExprs)
      for (const auto& e : item) {
        if (!out.empty()) out.push_back(opTok(","));
        out.insert(out.end(), e.begin(), e.end());
      }
    return out;
  };
  auto conditions = [&](const std::vector<Tok>& own) {
    std::vector<std::vector<Tok>> conds;
    if (!joined.empty()) conds.push_back({group(joined)});
    if (!own.empty()) conds.push_back({group(own)});
    std::vector<Tok> out;
    if (conds.empty()) return out;
    out.push_back(word("WHERE"));
    auto w = joinWith(conds, {word("AND")});
    out.insert(out.end(), w.begin(), w.end());
    return out;
  };
  std::vector<Tok> anchor{word("SELECT")}, step{word("SELECT")};
  // the rows (or columns) under a prefix: the anchor's as they are, the step's from `from` (empty: the
  // rows themselves)
  auto carry = [&](const std::string& prefix, const std::string& from) {
    for (size_t i = 0; i < n; ++i)
      for (size_t j = 0; j < froms[i].width(); ++j) {
        if (anchor.size() > 1) anchor.push_back(opTok(","));
        if (step.size() > 1) step.push_back(opTok(","));
        anchor.insert(anchor.end(), rowExprs[i][j].begin(), rowExprs[i][j].end());
        anchor.insert(anchor.end(), {word("AS"), raw(froms[i].name(prefix, i, j))});
        if (from.empty()) step.insert(step.end(), rowExprs[i][j].begin(), rowExprs[i][j].end());
        else step.push_back(raw("\"__kp\"." + froms[i].name(from, i, j)));
      }
  };
  carry("__kr", "");
  anchor.insert(anchor.end(), {opTok(","), one, word("AS"), raw("\"__klevel\"")});
  step.insert(step.end(), {opTok(","), raw("\"__kp\".\"__klevel\""), opTok("+"), one});
  if (ranked) {
    anchor.insert(anchor.end(), {opTok(","), raw("\"__kb\".\"__krk\""), word("AS"), raw("\"__krk\"")});
    step.insert(step.end(), {opTok(","), raw("\"__kb\".\"__krk\"")});
  }
  if (root) carry("__kroot", "__kroot");
  if (parent)
    for (size_t i = 0; i < n; ++i)
      for (size_t j = 0; j < froms[i].width(); ++j) {
        // a root has no parent: a NULL of its table's row (of the inline view's column)
        std::vector<Tok> none{word("SELECT")};
        if (froms[i].view) none.insert(none.end(), {raw("\"__kn\""), opTok("."), froms[i].cols[j]});
        else none.push_back(raw("COALESCE(\"__kn\".*)"));
        none.push_back(word("FROM"));
        none.insert(none.end(), froms[i].table.begin(), froms[i].table.end());
        none.push_back(raw("\"__kn\" WHERE 1 = 0"));
        anchor.insert(anchor.end(), {opTok(","), group(none), word("AS"), raw(froms[i].name("__kpr", i, j))});
        step.insert(step.end(), {opTok(","), raw("\"__kp\"." + froms[i].name("__kr", i, j))});
      }
  for (size_t p = 0; p < paths.size(); ++p) {
    const std::string name = "\"__kscp" + std::to_string(p + 1) + "\"";
    anchor.insert(anchor.end(), {opTok(","), group(paths[p].second), opTok("||"), group(paths[p].first), word("AS"), raw(name)});
    step.insert(step.end(), {opTok(","), raw("\"__kp\"." + name), opTok("||"), group(paths[p].second), opTok("||"), group(paths[p].first)});
  }
  std::vector<Tok> cte = anchor;
  auto startWhere = conditions(start);
  if (!startNumbered.empty()) {
    // the roots numbered, then those whose number passes (the anchor's columns by their names)
    std::vector<Tok> first = anchor;
    first.insert(first.end(), {opTok(","), raw("row_number() OVER () AS \"__ksn\""), word("FROM")});
    first.insert(first.end(), steps.begin(), steps.end());
    first.insert(first.end(), startWhere.begin(), startWhere.end());
    std::string names;
    for (size_t q = 1; q + 1 < anchor.size(); ++q)
      if (anchor[q].is("AS") && anchor[q + 1].k == Tok::Raw) names += (names.empty() ? "" : ", ") + ("\"__ka\"." + anchor[q + 1].t);
    cte = {word("SELECT"), raw(names), word("FROM"), group(first), raw("\"__ka\""), word("WHERE")};
    cte.insert(cte.end(), startNumbered.begin(), startNumbered.end());
  } else {
    cte.push_back(word("FROM"));
    cte.insert(cte.end(), steps.begin(), steps.end());
    cte.insert(cte.end(), startWhere.begin(), startWhere.end());
  }
  cte.insert(cte.end(), {word("UNION"), word("ALL")});
  cte.insert(cte.end(), step.begin(), step.end());
  cte.push_back(word("FROM"));
  cte.insert(cte.end(), steps.begin(), steps.end());
  cte.insert(cte.end(), {opTok(","), raw("\"__kh\""), raw("\"__kp\"")});
  auto stepWhere = conditions(connect);
  cte.insert(cte.end(), stepWhere.begin(), stepWhere.end());

  const std::string rowList = rowColumns("", "__kr");
  std::vector<Tok> derived{word("WITH"), word("RECURSIVE")};
  if (ranked) {
    std::vector<Tok> base{word("SELECT")};
    for (size_t i = 0; i < n; ++i)
      for (size_t j = 0; j < froms[i].width(); ++j) {
        if (froms[i].view) base.insert(base.end(), {froms[i].alias, opTok("."), froms[i].cols[j]});
        else {
          const auto row = wholeRow(froms[i].alias);
          base.insert(base.end(), row.begin(), row.end());
        }
        base.insert(base.end(), {word("AS"), raw(froms[i].name("__kj", i, j)), opTok(",")});
      }
    std::vector<Tok> order{word("ORDER"), word("BY")};
    order.insert(order.end(), siblings.begin(), siblings.end());
    base.insert(base.end(), {raw("row_number() OVER"), group(order), word("AS"), raw("\"__krk\""), word("FROM")});
    base.insert(base.end(), source.begin(), source.end());
    if (!joins.empty()) {
      base.push_back(word("WHERE"));
      base.insert(base.end(), joins.begin(), joins.end());
    }
    derived.insert(derived.end(), {raw("\"__kb\""), word("AS"), word("MATERIALIZED"), group(base), opTok(",")});
  }
  // the depth-first order: the path of the rows (of their ranks) from the root; over DUAL without
  // PRIOR (one row a level) the level itself, since a path as long as the level would make the row
  // generator's cost grow with the square of its rows
  const bool byLevel = generator && !ranked;
  derived.insert(derived.end(), {raw("\"__kh\""), word("AS"), group(cte)});
  if (!byLevel)
    derived.push_back(raw("SEARCH DEPTH FIRST BY " + (ranked ? std::string("\"__krk\"") : rowList) + " SET \"__kord\""));
  if (prior) derived.push_back(raw("CYCLE " + rowList + " SET \"__kcyc\" USING \"__kpath\""));
  // the walk numbered (the columns of SEARCH and CYCLE by name: "*" leaves them out)
  if (!connectNumbered.empty())
    derived.push_back(raw(", \"__kc\" AS (SELECT \"__kh\".*, \"__kh\".\"__kord\"" +
                          std::string(prior ? ", \"__kh\".\"__kcyc\", \"__kh\".\"__kpath\"" : "") +
                          ", row_number() OVER (ORDER BY \"__kh\".\"__kord\") AS \"__kwn\" FROM \"__kh\")"));
  const std::string ord = byLevel ? "\"__kp\".\"__klevel\"" : "\"__kp\".\"__kord\"";
  std::string cols = rowColumns("\"__kp\".", "__kr") + ", \"__kp\".\"__klevel\", " + ord + " AS \"__kord\"";
  if (prior) cols += ", \"__kp\".\"__kcyc\"";
  if (root) cols += ", " + rowColumns("\"__kp\".", "__kroot");
  if (parent) cols += ", " + rowColumns("\"__kp\".", "__kpr");
  for (size_t p = 0; p < paths.size(); ++p) cols += ", \"__kp\".\"__kscp" + std::to_string(p + 1) + "\"";
  // a leaf is a row the next row in depth-first order does not descend from
  if (leaf)
    cols += ", CASE WHEN lead(\"__kp\".\"__klevel\") OVER (ORDER BY " + ord + ") > \"__kp\".\"__klevel\" THEN 0 ELSE 1 END AS \"__kleaf\"";
  derived.insert(derived.end(), {word("SELECT"), raw(cols)});
  if (iscycle) {
    // a row one of whose children is its own ancestor
    if (prior) {
      std::vector<Tok> sub{word("SELECT"), one, word("FROM")};
      sub.insert(sub.end(), steps.begin(), steps.end());
      auto w = conditions(connect);
      sub.insert(sub.end(), w.begin(), w.end());
      sub.insert(sub.end(), {word(w.empty() ? "WHERE" : "AND"), word("ROW"), group(allRows()), raw("= ANY(\"__kp\".\"__kpath\")")});
      derived.insert(derived.end(), {opTok(","), word("CASE"), word("WHEN"), word("EXISTS"), group(sub), word("THEN"), one, word("ELSE"),
                                     Tok{Tok::Num, "0", {}, false}, word("END"), word("AS"), raw("\"__kiscyc\"")});
    } else {
      derived.push_back(raw(", 0 AS \"__kiscyc\""));
    }
  }
  derived.insert(derived.end(), {word("FROM"), raw(connectNumbered.empty() ? "\"__kh\"" : "\"__kc\""), raw("\"__kp\"")});
  if (!connectNumbered.empty()) {
    derived.insert(derived.end(), {word("WHERE"), raw("\"__kp\".\"__klevel\" = 1"), word("OR")});
    derived.push_back(group(connectNumbered));
  }

  // each row is read back under its FROM item's own name, so that "*" is the items' columns alone
  // (over a join that merges columns, as the join merges them)
  std::vector<Tok> star;
  if (merges) {
    std::vector<std::vector<Tok>> cols;
    std::vector<Tok> names;
    for (const HItem& f : froms) {
      cols.push_back(f.view ? f.cols : describedColumns(f.table, c));
      names.push_back(f.alias);
    }
    star = mergedStar(shape, cols, names);
  }
  auto listItems = splitCommas(items);
  for (auto& it : listItems)
    if (it.size() == 1 && it[0].op("*")) {
      std::vector<std::vector<Tok>> all;
      for (const HItem& f : froms) all.push_back({f.alias, opTok("."), opTok("*")});
      it = merges ? star : joinWith(all, {opTok(",")});
    }
  items = joinWith(listItems, {opTok(",")});
  auto readBack = [&](std::vector<Tok>& into) { readThrough(into, "\"__kx\".", "__kr"); };
  std::vector<Tok> fromToks{word("FROM"), group(derived), raw("\"__kx\"")};
  readBack(fromToks);
  std::vector<std::vector<Tok>> conds;
  if (!where.empty()) conds.push_back({group(where)});
  if (prior) conds.push_back({raw(nocycle ? "NOT \"__kcyc\"" : "(NOT \"__kcyc\" OR kolva_ora.connect_by_loop())")});
  std::vector<Tok> whereToks;
  if (!conds.empty()) {
    whereToks.push_back(word("WHERE"));
    auto w = joinWith(conds, {word("AND")});
    whereToks.insert(whereToks.end(), w.begin(), w.end());
  }
  if (!limit.empty()) {
    // the first rows that pass the WHERE, in depth-first order, before the grouping and the sort
    std::vector<Tok> first{word("SELECT"), raw("\"__kx\".*")};
    first.insert(first.end(), fromToks.begin(), fromToks.end());
    first.insert(first.end(), whereToks.begin(), whereToks.end());
    first.insert(first.end(), {word("ORDER"), word("BY"), raw("\"__kx\".\"__kord\"")});
    first.insert(first.end(), limit.begin(), limit.end());
    fromToks = {word("FROM"), group(first), raw("\"__kx\"")};
    readBack(fromToks);
    whereToks.clear();
  }
  if (!lock.empty()) {
    // FOR UPDATE: the rows of the walk are a recursive query's, which the server does not lock; each
    // row that comes out locks the row of its table that it was read from (by its whole value), after
    // the WHERE and the ROWNUM limit
    if (grouped)
      throw rtl::EDatabaseError(QStringLiteral("ORA-01786: FOR UPDATE of this query expression is not allowed"), 1786);
    lockClause(lock, fromPart, c);
    std::vector<std::string> of;
    bool nowait = false;
    for (size_t k = 2; k < lock.size(); ++k) {
      if (lock[k].k == Tok::Quoted) of.push_back(lock[k].t);
      if (lock[k].is("SKIP")) unimplemented("hierarchical query (CONNECT BY) FOR UPDATE SKIP LOCKED");
      nowait = nowait || lock[k].is("NOWAIT");
    }
    std::vector<std::vector<Tok>> locks;
    for (size_t i = 0; i < n; ++i) {
      if (!of.empty() && std::find(of.begin(), of.end(), lower(upper(froms[i].alias.t))) == of.end()) continue;
      if (froms[i].view) unimplemented("hierarchical query (CONNECT BY) FOR UPDATE of an inline view");
      const std::string row = "\"__kx\"." + froms[i].name("__kr", i, 0);
      std::vector<Tok> sub{word("SELECT"), one, word("FROM")};
      sub.insert(sub.end(), froms[i].table.begin(), froms[i].table.end());
      sub.insert(sub.end(), {raw("\"__kl\""), word("WHERE"), raw("\"__kl\"::text = (" + row + ")::text FOR UPDATE"),
                             raw(nowait ? "NOWAIT" : "")});
      // a row the walk's outer join left out (all NULL) locks nothing
      locks.push_back({group({raw(row + " IS NULL OR"), word("EXISTS"), group(sub)})});
    }
    if (!locks.empty()) {
      auto w = joinWith(locks, {word("AND")});
      if (whereToks.empty()) whereToks.push_back(word("WHERE"));
      else whereToks.push_back(word("AND"));
      whereToks.insert(whereToks.end(), w.begin(), w.end());
    }
  }
  std::vector<Tok> out(b.begin(), b.begin() + static_cast<long>(listStart));
  out.insert(out.end(), items.begin(), items.end());
  out.insert(out.end(), fromToks.begin(), fromToks.end());
  out.insert(out.end(), whereToks.begin(), whereToks.end());
  out.insert(out.end(), rest.begin(), rest.end());
  if (!grouped && !hasTopWord(rest, "ORDER")) out.insert(out.end(), {word("ORDER"), word("BY"), raw("\"__kx\".\"__kord\"")});
  b = std::move(out);
}

// FOR UPDATE [OF columns] [NOWAIT | WAIT n | SKIP LOCKED] (`lock`, from FOR on) as the server takes
// it: OF names the FROM items whose columns it lists (a column named alone: the item that has it),
// WAIT n is the statement's lock timeout (WAIT 0: NOWAIT).
void lockClause(std::vector<Tok>& lock, const std::vector<Tok>& fromPart, Ctx& c) {
  std::vector<Tok> out{word("FOR"), word("UPDATE")};
  size_t k = 2;
  if (k < lock.size() && lock[k].is("OF")) {
    size_t e = k + 1;
    while (e < lock.size() && !lock[e].is("NOWAIT") && !lock[e].is("WAIT") && !lock[e].is("SKIP")) ++e;
    const auto items = splitCommas(fromPart);
    std::vector<std::string> aliases;
    std::vector<std::vector<std::string>> columns;  // of each item, when a column is named alone
    for (const auto& col : splitCommas({lock.begin() + static_cast<long>(k) + 1, lock.begin() + static_cast<long>(e)})) {
      std::string alias;
      if (col.size() >= 3 && col[col.size() - 2].op(".")) {
        alias = upper(col[col.size() - 3].t);
      } else if (col.size() == 1 && (col[0].k == Tok::Word || col[0].k == Tok::Quoted)) {
        if (items.size() == 1) {
          alias = itemAlias(items[0]);
        } else {
          if (columns.empty())
            columns = itemsColumns(items, c, [] { unimplemented("FOR UPDATE OF a column named alone beside an ANSI join"); });
          alias = itemWithColumn(items, columns, col[0].k == Tok::Word ? upper(col[0].t) : col[0].t);
        }
      } else {
        throw rtl::EDatabaseError(QStringLiteral("ORA-00904: invalid identifier in FOR UPDATE OF"), 904);
      }
      if (std::find(aliases.begin(), aliases.end(), alias) == aliases.end()) aliases.push_back(alias);
    }
    out.push_back(word("OF"));
    for (size_t a = 0; a < aliases.size(); ++a) {
      if (a) out.push_back(opTok(","));
      out.push_back(qname(lower(aliases[a])));
    }
    k = e;
  }
  if (k < lock.size() && lock[k].is("WAIT")) {
    const double seconds = k + 1 < lock.size() && lock[k + 1].k == Tok::Num ? std::atof(lock[k + 1].t.c_str()) : -1;
    if (seconds < 0) throw rtl::EDatabaseError(QStringLiteral("ORA-30005: missing or invalid WAIT interval"), 30005);
    if (seconds == 0) out.push_back(word("NOWAIT"));
    else c.lockWaitMs = static_cast<int>(seconds * 1000);
    k += 2;
  }
  out.insert(out.end(), lock.begin() + static_cast<long>(std::min(k, lock.size())), lock.end());
  lock = std::move(out);
}

// Whether the server's text of a FROM item names a table or a view (whose row type goes by its name).
bool namedItem(const std::vector<Tok>& el) {
  if (el.empty()) return false;
  for (const Tok& t : el) {
    if (t.k == Tok::Word || t.k == Tok::Quoted || t.op(".")) continue;
    if (t.k == Tok::Raw && std::all_of(t.t.begin(), t.t.end(), [](char ch) { return identChar(ch) || ch == '.' || ch == '"'; }))
      continue;
    return false;
  }
  return true;
}

// The rows a query block keeps when conditions of its WHERE (`walk`) name ROWNUM in a way that depends
// on the row, as Oracle keeps them: the rows come from FROM and the other conditions in the order they
// are read, each is tried with the next number (the count of rows kept so far plus one) and kept when
// every condition holds with it. `scan` is the query of those rows (the FROM items' rows as "__k0",
// ..., their order as "__kn"), already in the server's text; `limit` the LIMIT of the block's other
// ROWNUM conditions, which keep the first rows the walk keeps. The walk steps one row at a time over
// the rows gathered once in a JSON array (an element is reached by its index without reading the
// ones before it); each step reads its row's items back under their names (a table's or view's row by
// its type, an inline view's columns each as the type of its column in the scan), so that the
// conditions read them as the FROM named them. Gives the derived table of the kept rows, in their
// order, with the columns of `scan`. `lock` (FOR UPDATE as the server words it, its OF the items'
// aliases) locks the rows kept, after the limit, each table's row by its place (ctid), which the scan
// reads for them: a row another desk holds waits, fails (NOWAIT) or is left out (SKIP LOCKED). The
// items of `places` have their place read too, as "__kt<item>" (the block reads it back as ctid).
std::vector<Tok> rownumWalk(std::vector<Tok> scan, std::vector<std::vector<Tok>> walk, const std::vector<Tok>& limit,
                            const std::vector<Tok>& lock, const std::vector<size_t>& places, const std::vector<Tok>& aliases, const std::vector<bool>& views,
                            const std::vector<std::vector<Tok>>& elements, const std::vector<FromPiece>& shape, bool merges,
                            Ctx& c) {
  const std::vector<Tok> number{raw("CAST(\"__kw\".\"__kc\" + 1 AS numeric)")};
  // the items the lock takes, their places read by the scan
  std::vector<size_t> locked;
  std::string lockWords;
  if (!lock.empty()) {
    std::vector<std::string> of;
    for (size_t k = 2; k < lock.size(); ++k) {
      if (lock[k].k == Tok::Quoted) of.push_back(lock[k].t);
      else if (lock[k].is("NOWAIT") || lock[k].is("SKIP") || lock[k].is("LOCKED")) lockWords += " " + upper(lock[k].t);
    }
    for (size_t k = 0; k < aliases.size(); ++k) {
      if (!of.empty() && std::find(of.begin(), of.end(), lower(upper(aliases[k].t))) == of.end()) continue;
      if (views[k]) unimplemented(std::string(kRownumElsewhere) + " with FOR UPDATE of an inline view");
      locked.push_back(k);
    }
  }
  // the places the scan reads: of the rows locked, and of the items whose place the block reads
  std::vector<size_t> placed = locked;
  for (size_t k : places)
    if (std::find(placed.begin(), placed.end(), k) == placed.end()) placed.push_back(k);
  size_t from = 1;
  while (from < scan.size() && !scan[from].is("FROM")) ++from;
  for (size_t k : placed) {
    std::vector<Tok> place{opTok(","), aliases[k], opTok("."), word("ctid"), word("AS"), raw("\"__kt" + std::to_string(k) + "\"")};
    scan.insert(scan.begin() + static_cast<long>(from), place.begin(), place.end());
    from += place.size();
  }
  std::vector<std::vector<Tok>> tests;
  for (auto& cd : walk) {
    markRownum(cd);
    rownumMarks(cd, false, &number);
    rewriteLevel(cd, c);
    tests.push_back({group(cd)});
  }
  // each item of the step's row, `dropped`: no row where the FROM's outer join left the item out
  auto restored = [&](size_t k, bool dropped) {
    const std::string e = "\"__ke\".\"__ke\" -> " + std::to_string(k);
    std::vector<Tok> el = elements[k];
    rewriteLevel(el, c);
    std::vector<Tok> sel{word("SELECT")};
    if (!views[k] && namedItem(el)) {
      sel.insert(sel.end(), {opTok("*"), word("FROM"), raw("jsonb_populate_record"), group({})});
      Tok& args = sel.back();
      args.kids = {raw("NULL::")};
      args.kids.insert(args.kids.end(), el.begin(), el.end());
      args.kids.insert(args.kids.end(), {opTok(","), raw("NULLIF(" + e + ", 'null'::jsonb)")});
    } else {
      const auto cols = describedColumns(el, c);
      for (size_t q = 0; q < cols.size(); ++q) {
        if (q) sel.push_back(opTok(","));
        const std::string key = quoteLiteral(cols[q].t);
        sel.insert(sel.end(), {raw("kolva_ora.retype"), group({raw(e + " ->> " + key), opTok(","),
                                                                group({word("SELECT"), raw("(\"__ks\".\"__k" + std::to_string(k) + "\")"),
                                                                       opTok("."), cols[q], word("FROM"), raw("\"__ks\" LIMIT 0")})}),
                               word("AS"), cols[q]});
      }
    }
    if (dropped) sel.push_back(raw("WHERE " + e + " <> 'null'::jsonb"));
    return std::vector<Tok>{word("LATERAL"), group(sel), aliases[k]};
  };
  std::vector<Tok> items;
  if (merges) {
    items = joinedAgain(shape, [&](size_t k) { return restored(k, true); });
  } else {
    for (size_t k = 0; k < aliases.size(); ++k) {
      if (k) items.push_back(opTok(","));
      const auto r = restored(k, false);
      items.insert(items.end(), r.begin(), r.end());
    }
  }
  std::vector<Tok> rows;
  for (size_t k = 0; k < aliases.size(); ++k) {
    if (k) rows.push_back(opTok(","));
    rows.push_back(raw("to_jsonb(\"__ks\".\"__k" + std::to_string(k) + "\")"));
  }
  std::vector<Tok> out{raw("WITH RECURSIVE \"__ks\" AS MATERIALIZED"), group(scan), opTok(","),
                       raw("\"__kj\" AS (SELECT jsonb_agg(jsonb_build_array"), group(rows),
                       raw("ORDER BY \"__ks\".\"__kn\") AS \"__kj\", count(*) AS \"__kc\" FROM \"__ks\"),"),
                       raw("\"__kw\"(\"__kn\", \"__kc\", \"__kok\") AS (SELECT CAST(0 AS bigint), CAST(0 AS bigint), false UNION ALL "
                           "SELECT \"__kw\".\"__kn\" + 1, \"__kw\".\"__kc\" + CASE WHEN \"__kt\".\"__kok\" THEN 1 ELSE 0 END, "
                           "\"__kt\".\"__kok\" FROM \"__kw\", LATERAL (SELECT (SELECT \"__kj\".\"__kj\" FROM \"__kj\") -> "
                           "CAST(\"__kw\".\"__kn\" AS int) AS \"__ke\") \"__ke\",")};
  out.back().t += " ";
  std::vector<Tok> step = items;
  step.insert(step.end(), {opTok(","), word("LATERAL")});
  std::vector<Tok> test{word("SELECT"), raw("coalesce"), group({}), word("AS"), raw("\"__kok\"")};
  test[2].kids = joinWith(tests, {word("AND")});
  test[2].kids.insert(test[2].kids.end(), {opTok(","), word("FALSE")});
  step.insert(step.end(), {group(test), raw("\"__kt\" WHERE \"__kw\".\"__kn\" < (SELECT \"__kj\".\"__kc\" FROM \"__kj\"))")});
  out.insert(out.end(), step.begin(), step.end());
  // the kept rows; an inline view's row through a subquery of this level, by whose columns the
  // server reads it back outside (it cannot follow the row into the WITH from there)
  std::string list, joins;
  for (size_t k = 0; k < aliases.size(); ++k) {
    const std::string n = std::to_string(k), row = "\"__ks\".\"__k" + n + "\"";
    if (views[k]) {
      list += "\"__kv" + n + "\" AS \"__k" + n + "\", ";
      joins += " LEFT JOIN LATERAL (SELECT (" + row + ").* WHERE " + row + "::text IS NOT NULL) \"__kv" + n + "\" ON TRUE";
    } else {
      list += row + ", ";
    }
  }
  for (size_t k : placed) list += "\"__ks\".\"__kt" + std::to_string(k) + "\", ";
  out.push_back(raw("SELECT " + list + "\"__ks\".\"__kn\" FROM \"__ks\"" + joins +
                    " WHERE \"__ks\".\"__kn\" IN (SELECT \"__kw\".\"__kn\" FROM \"__kw\" WHERE \"__kw\".\"__kok\") ORDER BY \"__ks\".\"__kn\""));
  out.insert(out.end(), limit.begin(), limit.end());
  if (locked.empty()) return out;
  // the lock after the walk and the limit (OFFSET 0: the server takes the rows first)
  out.push_back(raw("OFFSET 0"));
  std::vector<Tok> locking{word("SELECT"), opTok("*"), word("FROM"), group(out), raw("\"__kk\" WHERE")};
  for (size_t q = 0; q < locked.size(); ++q) {
    const size_t k = locked[q];
    std::vector<Tok> el = elements[k];
    rewriteLevel(el, c);
    const std::string place = "\"__kk\".\"__kt" + std::to_string(k) + "\"";
    std::vector<Tok> probe{word("SELECT"), raw("1"), word("FROM")};
    probe.insert(probe.end(), el.begin(), el.end());
    probe.push_back(raw("\"__kl\" WHERE \"__kl\".ctid = " + place + " FOR UPDATE" + lockWords));
    // a row the FROM's outer join left out locks nothing
    if (q) locking.push_back(word("AND"));
    locking.push_back(group({raw(place + " IS NULL OR"), word("EXISTS"), group(probe)}));
  }
  return locking;
}

// One query block, from its SELECT to the end of its branch: ROWNUM limits and (+) joins.
void block(std::vector<Tok>& b, Ctx& c) {
  size_t from = 0, where = 0, whereEnd = b.size(), fromEnd = b.size(), forUpdate = b.size();
  for (size_t k = 1; k < b.size(); ++k) {
    if (!from && b[k].is("FROM")) from = k;
    else if (from && !where && b[k].is("WHERE")) where = k;
    if (from && fromEnd == b.size() && k > from && endsFrom(b[k])) fromEnd = k;
    if (where && whereEnd == b.size() && k > where && endsWhere(b[k])) whereEnd = k;
    if (b[k].is("FOR") && k + 1 < b.size() && b[k + 1].is("UPDATE")) forUpdate = k;
    if (b[k].is("CONNECT") && k + 1 < b.size() && b[k + 1].is("BY")) {
      hierarchical(b, c);
      return;
    }
  }
  // a query block names its rows' source (DUAL for one row)
  if (!from) throw rtl::EDatabaseError(QStringLiteral("ORA-00923: FROM keyword not found where expected"), 923);
  size_t listStart = 1;
  if (listStart < b.size() && b[listStart].is("UNIQUE")) b[listStart] = word("DISTINCT");
  bool distinct = listStart < b.size() && b[listStart].is("DISTINCT");
  if (distinct || (listStart < b.size() && b[listStart].is("ALL"))) ++listStart;
  size_t listEnd = from ? from : b.size();
  for (size_t k = listStart; k < listEnd; ++k)
    if (b[k].is("INTO")) {
      listEnd = k;
      break;
    }
  std::vector<Tok> items(b.begin() + static_cast<long>(listStart), b.begin() + static_cast<long>(listEnd));
  bool grouped = distinct || aggregateCall(items) || hasTopWord(b, "GROUP") || hasTopWord(b, "HAVING");

  std::vector<Tok> limit;
  std::vector<std::vector<Tok>> conds;
  if (where) conds = splitAnd({b.begin() + static_cast<long>(where) + 1, b.begin() + static_cast<long>(whereEnd)});
  limit = rownumLimit(conds, c);
  // the conditions left that name ROWNUM depend on the row: the rows are walked (rownumWalk)
  std::vector<std::vector<Tok>> walk;
  for (size_t k = 0; k < conds.size(); ++k) {
    if (!hasTopWord(conds[k], "ROWNUM") && !rownumMarks(conds[k], false)) continue;
    walk.push_back(conds[k]);
    conds.erase(conds.begin() + static_cast<long>(k));
    --k;
  }
  if (!walk.empty() && forUpdate < b.size() && grouped)
    throw rtl::EDatabaseError(QStringLiteral("ORA-01786: FOR UPDATE of this query expression is not allowed"), 1786);
  std::vector<Tok> fromPart;
  if (from) fromPart.assign(b.begin() + static_cast<long>(from) + 1, b.begin() + static_cast<long>(fromEnd));
  // an inline view without alias gets one (the server asks for it)
  for (size_t k = 0; k < fromPart.size(); ++k) {
    const Tok& g = fromPart[k];
    if (g.k != Tok::Group || g.kids.empty() || !(g.kids[0].is("SELECT") || g.kids[0].is("WITH"))) continue;
    // a subquery in a join's condition is no FROM item
    if (k > 0 && !fromPart[k - 1].op(",") && !fromPart[k - 1].is("JOIN")) continue;
    const bool named = k + 1 < fromPart.size() && (fromPart[k + 1].k == Tok::Quoted ||
                                                   (fromPart[k + 1].k == Tok::Word && !joinWord(fromPart[k + 1])));
    if (!named) fromPart.insert(fromPart.begin() + static_cast<long>(k) + 1, raw("\"__kv" + std::to_string(k) + "\""));
  }
  outerJoins(conds, fromPart, c);
  // ROWNUM numbers the rows FROM and WHERE give, before grouping and sorting: those rows are taken
  // first, as the whole rows of the FROM items in a derived table, and each item is read back from it
  // under its own name
  bool sorted = false;
  for (size_t k = where ? whereEnd : fromEnd; k < b.size(); ++k) sorted = sorted || b[k].is("ORDER");
  if ((!limit.empty() && from && (grouped || sorted)) || !walk.empty()) {
    // each table or inline view of the FROM, also those of a join, with the name it goes by
    bool simple = true;
    auto fromItems = splitCommas(fromPart);
    std::vector<Tok> aliases;
    std::vector<bool> views;  // an inline view: its row has no type of its own to be named by
    std::vector<FromPiece> shape;  // the items and their joins, to read the rows back through them
    std::vector<std::vector<Tok>> elements;  // each item as the FROM names it
    auto element = [&](std::vector<Tok>& it, std::vector<Tok>& into) {
      if (it.empty()) return;
      shape.push_back({static_cast<int>(views.size()), false, {}});
      views.push_back(it[0].k == Tok::Group);
      const Tok& last = it.back();
      const bool linked = it.size() >= 3 && it[it.size() - 2].op("@");
      bool named = it.size() >= 2 && (last.k == Tok::Word || last.k == Tok::Quoted || last.k == Tok::Raw) &&
                   !it[it.size() - 2].op(".") && !linked;
      if (!named) {
        if (last.k != Tok::Word && last.k != Tok::Quoted) {
          simple = false;
          return;
        }
        it.push_back(linked ? it[it.size() - 3] : last);  // a table is named by its own name
      }
      aliases.push_back(it.back());
      elements.push_back(std::vector<Tok>(it.begin(), it.end() - 1));
      into.insert(into.end(), it.begin(), it.end());
      it.clear();
    };
    for (size_t f = 0; f < fromItems.size(); ++f) {
      auto& it = fromItems[f];
      if (f) addPiece(shape, opTok(","), false);
      std::vector<Tok> rebuilt, cur;
      bool inElement = true, onCondition = false;
      for (const Tok& t : it) {
        if (t.is("ON") || t.is("USING") || joinWord(t)) {
          element(cur, rebuilt);
          rebuilt.push_back(t);
          addPiece(shape, t, false);
          inElement = !(t.is("ON") || t.is("USING"));
          onCondition = t.is("ON");
        } else if (inElement) {
          cur.push_back(t);
        } else {
          rebuilt.push_back(t);
          addPiece(shape, t, onCondition);
        }
      }
      element(cur, rebuilt);
      if (rebuilt.empty()) simple = false;
      it = rebuilt;
    }
    if (!simple) unimplemented("ROWNUM in a grouped, aggregated, DISTINCT or sorted query over this FROM");
    std::vector<Tok> inner{word("SELECT")};
    for (size_t k = 0; k < aliases.size(); ++k) {
      if (k) inner.push_back(opTok(","));
      const auto row = views[k] ? std::vector<Tok>{aliases[k]} : wholeRow(aliases[k]);
      inner.insert(inner.end(), row.begin(), row.end());
      inner.insert(inner.end(), {word("AS"), raw("\"__k" + std::to_string(k) + "\"")});
    }
    if (!walk.empty()) inner.insert(inner.end(), {opTok(","), raw("row_number() OVER () AS \"__kn\"")});
    inner.push_back(word("FROM"));
    auto joinedFrom = joinWith(fromItems, {opTok(",")});
    inner.insert(inner.end(), joinedFrom.begin(), joinedFrom.end());
    if (!conds.empty()) {
      inner.push_back(word("WHERE"));
      auto w = joinWith(conds, {word("AND")});
      inner.insert(inner.end(), w.begin(), w.end());
    }
    if (walk.empty()) inner.insert(inner.end(), limit.begin(), limit.end());
    std::vector<Tok> walkLock;
    if (forUpdate < b.size()) {
      // the rows numbered are the rows locked (after the walk, the rows it keeps)
      std::vector<Tok> lock(b.begin() + static_cast<long>(forUpdate), b.end());
      lockClause(lock, fromPart, c);
      if (walk.empty()) inner.insert(inner.end(), lock.begin(), lock.end());
      else walkLock = lock;
      b.erase(b.begin() + static_cast<long>(forUpdate), b.end());
      forUpdate = b.size();
    }
    rewriteLevel(inner, c);  // the FROM and WHERE left this level
    const bool merges = mergesColumns(shape);
    // the tables whose place the select list reads ("A.ctid": the rows an UPDATE or DELETE writes)
    std::vector<size_t> places;
    for (size_t k = 0; k < aliases.size() && !walk.empty() && !merges; ++k)
      for (size_t q = 0; !views[k] && q + 2 < items.size(); ++q)
        if (items[q].k == aliases[k].k && upper(items[q].t) == upper(aliases[k].t) && items[q + 1].op(".") && items[q + 2].is("CTID")) {
          places.push_back(k);
          break;
        }
    if (!walk.empty()) inner = rownumWalk(inner, walk, limit, walkLock, places, aliases, views, elements, shape, merges, c);
    auto placeOf = [&](size_t k) {
      const bool read = std::find(places.begin(), places.end(), k) != places.end();
      return read ? ", \"__kr\".\"__kt" + std::to_string(k) + "\" AS ctid" : std::string();
    };
    fromPart = {group(inner), raw("\"__kr\"")};
    if (merges) {
      // through the FROM's own joins, so that they merge the columns again (a row the join left out,
      // NULL, is no row of its item)
      fromPart.push_back(opTok(","));
      const auto again = joinedAgain(shape, [&](size_t k) {
        const std::string row = "\"__kr\".\"__k" + std::to_string(k) + "\"";
        return std::vector<Tok>{word("LATERAL"), group({word("SELECT"), raw("(" + row + ").*"), word("WHERE"), raw(row + "::text IS NOT NULL")}),
                                aliases[k]};
      });
      fromPart.insert(fromPart.end(), again.begin(), again.end());
    } else {
      for (size_t k = 0; k < aliases.size(); ++k) {
        fromPart.insert(fromPart.end(), {opTok(","), word("LATERAL"),
                                         group({word("SELECT"), raw("(\"__kr\".\"__k" + std::to_string(k) + "\").*" + placeOf(k))}),
                                         aliases[k]});
      }
    }
    conds.clear();
    limit.clear();
    // "*" is every item's columns, not the derived table's (over a join that merges columns, as the
    // join merges them)
    std::vector<Tok> star;
    if (merges) {
      std::vector<std::vector<Tok>> cols;
      for (auto el : elements) {
        rewriteLevel(el, c);
        cols.push_back(describedColumns(el, c));
      }
      star = mergedStar(shape, cols, aliases);
    }
    auto listItems = splitCommas(items);
    for (auto& it : listItems) {
      if (it.size() != 1 || !it[0].op("*")) continue;
      std::vector<std::vector<Tok>> all;
      for (const Tok& a : aliases) all.push_back({a, opTok("."), opTok("*")});
      it = merges ? star : joinWith(all, {opTok(",")});
    }
    items = joinWith(listItems, {opTok(",")});
  }
  // the block again
  std::vector<Tok> out(b.begin(), b.begin() + static_cast<long>(listStart));
  out.insert(out.end(), items.begin(), items.end());
  out.insert(out.end(), b.begin() + static_cast<long>(listEnd), b.begin() + static_cast<long>(from ? from + 1 : listEnd));
  if (from) {
    out.insert(out.end(), fromPart.begin(), fromPart.end());
    if (!conds.empty()) {
      out.push_back(word("WHERE"));
      auto w = joinWith(conds, {word("AND")});
      out.insert(out.end(), w.begin(), w.end());
    }
    size_t restFrom = where ? whereEnd : fromEnd;
    size_t cut = std::min(forUpdate, b.size());
    if (cut < restFrom) cut = restFrom;
    out.insert(out.end(), b.begin() + static_cast<long>(restFrom), b.begin() + static_cast<long>(cut));
    out.insert(out.end(), limit.begin(), limit.end());
    std::vector<Tok> lock(b.begin() + static_cast<long>(cut), b.end());
    if (cut == forUpdate && cut < b.size()) lockClause(lock, fromPart, c);
    out.insert(out.end(), lock.begin(), lock.end());
  }
  b = std::move(out);
}

// The select list of the first query block of a level, named as Oracle names its items (the
// level's result: top-level query, inline view, subquery).
void nameFirstBlock(std::vector<Tok>& v) {
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is("SELECT")) continue;
    size_t s = i + 1;
    if (s < v.size() && (v[s].is("DISTINCT") || v[s].is("UNIQUE") || v[s].is("ALL"))) ++s;
    size_t e = s;
    while (e < v.size() && !v[e].is("FROM") && !v[e].is("INTO") && !isSetOp(v[e])) ++e;
    std::vector<Tok> items(v.begin() + static_cast<long>(s), v.begin() + static_cast<long>(e));
    nameItems(items);
    v.erase(v.begin() + static_cast<long>(s), v.begin() + static_cast<long>(e));
    v.insert(v.begin() + static_cast<long>(s), items.begin(), items.end());
    return;
  }
}

// Every query block of one level.
void blocks(std::vector<Tok>& v, Ctx& c) {
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is("SELECT")) continue;
    size_t e = i + 1;
    while (e < v.size() && !isSetOp(v[e])) ++e;
    std::vector<Tok> b(v.begin() + static_cast<long>(i), v.begin() + static_cast<long>(e));
    block(b, c);
    v.erase(v.begin() + static_cast<long>(i), v.begin() + static_cast<long>(e));
    v.insert(v.begin() + static_cast<long>(i), b.begin(), b.end());
    i += b.size() - 1;
  }
}

// Whether a select item is a bare NULL (with or without its alias).
bool bareNull(const std::vector<Tok>& item) {
  if (item.empty() || !item[0].is("NULL")) return false;
  if (item.size() == 1) return true;
  auto alias = [](const Tok& t) { return t.k == Tok::Quoted || (t.k == Tok::Word && !valueWord(t)); };
  return (item.size() == 2 && alias(item[1])) || (item.size() == 3 && item[1].is("AS") && alias(item[2]));
}

// A chain of UNION ALL (or of UNION) whose column is a bare NULL in its first two branches and has a
// value in a later one: the server types each pair of branches in turn, so the two NULLs become text
// before they meet the value (a date, a number) and the chain is refused. The same branches, in the
// same order, are grouped so that no pair of branches that are only NULL in a column is typed on its
// own: around a branch that has a value in every such column (the rows and their names stay).
void typeUnionNulls(std::vector<Tok>& v) {
  size_t s = 0;
  while (s < v.size() && !v[s].is("SELECT")) ++s;
  if (s == v.size()) return;
  std::vector<std::vector<Tok>> branches;
  std::vector<Tok> setOp;
  size_t b = s;
  for (size_t k = s; k <= v.size(); ++k) {
    if (k < v.size() && !isSetOp(v[k])) continue;
    branches.emplace_back(v.begin() + static_cast<long>(b), v.begin() + static_cast<long>(k));
    if (k == v.size()) break;
    std::vector<Tok> op{v[k]};
    if (k + 1 < v.size() && v[k + 1].is("ALL")) op.push_back(v[k + 1]);
    if (!v[k].is("UNION") || (!setOp.empty() && setOp.size() != op.size())) return;
    setOp = op;
    b = k + op.size();
    k = b - 1;
  }
  const size_t n = branches.size();
  if (n < 3) return;
  // what follows the last branch's FROM at this level and belongs to the chain: its ORDER BY
  std::vector<Tok> tail;
  {
    auto& last = branches.back();
    for (size_t k = 0; k + 1 < last.size(); ++k)
      if (last[k].is("ORDER") && last[k + 1].is("BY")) {
        tail.assign(last.begin() + static_cast<long>(k), last.end());
        last.erase(last.begin() + static_cast<long>(k), last.end());
        break;
      }
  }
  // which items of each branch are bare NULLs
  std::vector<std::vector<bool>> nulls;
  for (const auto& br : branches) {
    size_t i = 1;
    if (i < br.size() && (br[i].is("DISTINCT") || br[i].is("ALL"))) ++i;
    size_t e = i;
    while (e < br.size() && !br[e].is("FROM")) ++e;
    std::vector<bool> row;
    for (const auto& item : splitCommas({br.begin() + static_cast<long>(i), br.begin() + static_cast<long>(e)}))
      row.push_back(bareNull(item));
    if (!nulls.empty() && row.size() != nulls.front().size()) return;
    nulls.push_back(std::move(row));
  }
  const size_t cols = nulls.front().size();
  // grouped around branch j: whether a column would meet a value after two NULLs were typed together
  enum State { Unknown, Typed, Text };
  auto fails = [&](size_t j) {
    for (size_t c = 0; c < cols; ++c) {
      State st = nulls[j][c] ? Unknown : Typed;
      auto meet = [&](size_t k) {
        const State other = nulls[k][c] ? Unknown : Typed;
        if (st == Unknown && other == Unknown) st = Text;
        else if ((st == Text && other == Typed) || (st == Typed && other == Text)) return false;
        else if (st == Unknown) st = other;
        return true;
      };
      for (size_t k = j; k-- > 0;)
        if (!meet(k)) return true;
      for (size_t k = j + 1; k < n; ++k)
        if (!meet(k)) return true;
    }
    return false;
  };
  if (!fails(0)) return;
  size_t j = 1;
  while (j < n && fails(j)) ++j;
  if (j == n) return;
  std::vector<Tok> tree = branches[j];
  for (size_t k = j; k-- > 0;) {
    std::vector<Tok> t = branches[k];
    t.insert(t.end(), setOp.begin(), setOp.end());
    t.push_back(group(std::move(tree)));
    tree = std::move(t);
  }
  for (size_t k = j + 1; k < n; ++k) {
    tree.insert(tree.end(), setOp.begin(), setOp.end());
    tree.insert(tree.end(), branches[k].begin(), branches[k].end());
  }
  tree.insert(tree.end(), tail.begin(), tail.end());
  v.erase(v.begin() + static_cast<long>(s), v.end());
  v.insert(v.end(), tree.begin(), tree.end());
}

// The conditions of each WHERE of one level as the ROWNUM limit reads them, before the groups are
// rewritten: a bracketed AND of conditions among the top ANDs is opened up ("(A AND ROWNUM <= 2)"),
// and a bracketed condition after NOT loses its brackets; a condition with ROWNUM left inside brackets
// has its ROWNUM marked (markRownum) for the walk of its query block.
void openRownumConditions(std::vector<Tok>& v) {
  for (size_t w = 0; w < v.size(); ++w) {
    if (!v[w].is("WHERE")) continue;
    size_t e = w + 1;
    while (e < v.size() && !endsWhere(v[e]) && !isSetOp(v[e])) ++e;
    std::vector<Tok> cond(v.begin() + static_cast<long>(w) + 1, v.begin() + static_cast<long>(e));
    if (!hasWord(cond, "ROWNUM")) continue;
    auto query = [](const Tok& t) { return !t.kids.empty() && (t.kids[0].is("SELECT") || t.kids[0].is("WITH")); };
    std::function<bool(const std::vector<Tok>&)> inBrackets = [&](const std::vector<Tok>& x) {
      for (const Tok& t : x)
        if (t.k == Tok::Group && !query(t) && (hasTopWord(t.kids, "ROWNUM") || inBrackets(t.kids))) return true;
      return false;
    };
    std::vector<std::vector<Tok>> parts = splitAnd(cond), open;
    for (size_t k = 0; k < parts.size(); ++k) {
      auto& p = parts[k];
      if (p.size() == 1 && p[0].k == Tok::Group && !query(p[0]) && !hasTopWord(p[0].kids, "OR")) {
        auto inner = splitAnd(p[0].kids);
        parts.erase(parts.begin() + static_cast<long>(k));
        parts.insert(parts.begin() + static_cast<long>(k), inner.begin(), inner.end());
        --k;
        continue;
      }
      size_t n = 0;
      while (n < p.size() && p[n].is("NOT")) ++n;
      if (n && n + 1 == p.size() && p[n].k == Tok::Group && !query(p[n]) && !hasTopWord(p[n].kids, "OR") &&
          !hasTopWord(p[n].kids, "AND") && hasWord(p[n].kids, "ROWNUM")) {
        std::vector<Tok> kids = p[n].kids;
        p.erase(p.begin() + static_cast<long>(n));
        p.insert(p.begin() + static_cast<long>(n), kids.begin(), kids.end());
        --k;
        continue;
      }
      if (inBrackets(p)) markRownum(p);
    }
    const auto joined = joinWith(parts, {word("AND")});
    v.erase(v.begin() + static_cast<long>(w) + 1, v.begin() + static_cast<long>(e));
    v.insert(v.begin() + static_cast<long>(w) + 1, joined.begin(), joined.end());
  }
}

// A bracketed join that begins a FROM item ("FROM (A JOIN B ON ...) LEFT JOIN C ON ...") without an
// alias loses its brackets: joins bind from the left, so it is the same join, and the FROM's items
// are then tables and inline views, as ROWNUM's read-back and the hierarchies take them.
void openBracketedJoins(std::vector<Tok>& v) {
  for (size_t f = 0; f < v.size(); ++f) {
    if (!v[f].is("FROM")) continue;
    for (size_t k = f + 1; k < v.size() && !endsFrom(v[k]) && !isSetOp(v[k]); ++k) {
      const bool starts = k == f + 1 || v[k - 1].op(",");
      Tok& g = v[k];
      if (!starts || g.k != Tok::Group || g.kids.empty() || g.kids[0].is("SELECT") || g.kids[0].is("WITH") ||
          !hasTopWord(g.kids, "JOIN"))
        continue;
      const bool aliased = k + 1 < v.size() && (v[k + 1].k == Tok::Quoted || (v[k + 1].k == Tok::Word && !joinWord(v[k + 1]) &&
                                                                            !endsFrom(v[k + 1]) && !isSetOp(v[k + 1])));
      if (aliased) continue;
      std::vector<Tok> kids = g.kids;
      v.erase(v.begin() + static_cast<long>(k));
      v.insert(v.begin() + static_cast<long>(k), kids.begin(), kids.end());
      --k;  // the first kid may be a bracketed join again
    }
  }
}

void rewrite(std::vector<Tok>& v, Ctx& c) {
  // the items are named before anything inside them changes (the name is the Oracle text)
  nameFirstBlock(v);
  openRownumConditions(v);
  openBracketedJoins(v);
  for (auto& t : v)
    if (t.k == Tok::Group) rewrite(t.kids, c);
  blocks(v, c);
  rewriteLevel(v, c);
  typeUnionNulls(v);
}

// A list asks a package for several values of each of its rows, one call each (the open, updated and
// received values of a title), and each call finds the row's values again. A package that keeps a
// row's values as one record offers, beside such a member F, its form over the record,
// F__da_linha(record, the arguments of F), and the record of a key, __linha(key). In a query block
// that asks two or more such calls for one key (their first argument, written alike), the record is
// read once for each row, by a join of its own ("__kpvN"), and each call becomes its form over it. The
// join is a subquery the server does not merge (OFFSET 0), so that the record is worked out once and
// not once for each use. Only where that changes nothing but the work: a plain block (not grouped,
// aggregated, DISTINCT, windowed or locking, no "*" of its own, not the rows of a ROWNUM or a
// hierarchy), a call in its select list (not in a subquery of it) with positional arguments and a key
// without subqueries. The record holds every value a fresh call would give.
bool hasSubquery(const std::vector<Tok>& v) {
  for (const Tok& t : v)
    if (isQueryGroup(t) || (t.k == Tok::Group && hasSubquery(t.kids))) return true;
  return false;
}
// Whether v (outside its subqueries) calls an aggregate or a window function.
bool aggregatesRows(const std::vector<Tok>& v) {
  static const char* aggs[] = {"COUNT", "SUM", "AVG", "MIN", "MAX", "LISTAGG", "STDDEV", "VARIANCE", "STRING_AGG", "ARRAY_AGG",
                               "BOOL_AND", "BOOL_OR", "EVERY", "MEDIAN"};
  for (size_t k = 0; k < v.size(); ++k) {
    if (v[k].is("OVER")) return true;
    if (v[k].k == Tok::Group && !isQueryGroup(v[k]) && aggregatesRows(v[k].kids)) return true;
    if (k + 1 < v.size() && v[k + 1].k == Tok::Group && (v[k].k == Tok::Word || v[k].k == Tok::Raw))
      for (const char* a : aggs)
        if (upper(v[k].t) == a) return true;
  }
  return false;
}
bool hasOverload(const std::string& function, size_t params, const Ctx& c) {
  for (const auto& o : c.names.functionParams(function)) {
    bool variadic = false;
    for (const auto& p : o) variadic = variadic || p.variadic;
    if (o.size() == params && !variadic) return true;
  }
  return false;
}
struct RecordCall {
  std::vector<Tok>* at;  // the tokens that hold the call
  size_t k;              // its name's place there
  std::string schema;
  std::string key;       // the key's text
};
void recordCalls(std::vector<Tok>& v, std::vector<RecordCall>& out) {
  for (size_t k = 0; k < v.size(); ++k) {
    if (v[k].k != Tok::Group || isQueryGroup(v[k])) continue;
    recordCalls(v[k].kids, out);
    if (k == 0 || v[k - 1].k != Tok::Raw) continue;
    const std::string& name = v[k - 1].t;
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.find('$') == std::string::npos || name.find('"') != std::string::npos) continue;
    if (v[k].kids.empty() || namedArguments(v[k].kids)) continue;
    const auto args = splitCommas(v[k].kids);
    if (args[0].empty() || hasSubquery(args[0])) continue;
    out.push_back({&v, k - 1, name.substr(0, dot), text(args[0])});
  }
}
// Whether a query block is plain enough to take a join of its own at the end of its FROM without
// changing its rows: not grouped, aggregated, DISTINCT, windowed, locking, INTO, hierarchical or the rows
// of a ROWNUM walk, and no "*" of its own in its select list. from: its FROM; fromEnd: what ends the FROM.
bool plainBlock(const std::vector<Tok>& b, size_t& from, size_t& fromEnd) {
  from = 0;
  fromEnd = b.size();
  for (size_t k = 1; k < b.size(); ++k) {
    if (b[k].is("GROUP") || b[k].is("HAVING") || b[k].is("FOR") || b[k].is("INTO") || b[k].is("WINDOW") ||
        b[k].is("CONNECT") || b[k].is("START"))
      return false;
    if (b[k].k == Tok::Raw && b[k].t == "\"__kr\"") return false;  // the rows of a ROWNUM walk
    if (!from && b[k].is("FROM")) from = k;
    else if (from && fromEnd == b.size() && endsFrom(b[k])) fromEnd = k;
  }
  if (!from || b[1].is("DISTINCT") || b[1].is("UNIQUE")) return false;
  const std::vector<Tok> items(b.begin() + 1, b.begin() + static_cast<long>(from));
  for (const auto& it : splitCommas(items))
    if (it.size() == 1 && it[0].op("*")) return false;
  return !aggregatesRows(items);
}
void recordJoinsOfBlock(std::vector<Tok>& b, Ctx& c) {
  size_t from, fromEnd;
  if (!plainBlock(b, from, fromEnd)) return;
  std::vector<Tok> items(b.begin() + 1, b.begin() + static_cast<long>(from));
  std::vector<RecordCall> calls;
  recordCalls(items, calls);
  // the keys asked by two calls or more of packages that have records, each with its join
  std::vector<std::pair<std::string, std::string>> keys;  // schema, key
  std::vector<bool> formed(calls.size());
  for (size_t a = 0; a < calls.size(); ++a) {
    const auto& call = calls[a];
    formed[a] = hasOverload(call.schema + ".__linha", 1, c) &&
                hasOverload((*call.at)[call.k].t + "__da_linha", splitCommas((*call.at)[call.k + 1].kids).size() + 1, c);
  }
  std::vector<int> joinOf(calls.size(), -1);
  std::vector<Tok> joins;
  for (size_t a = 0; a < calls.size(); ++a) {
    int n = 0;
    for (size_t o = 0; o < calls.size(); ++o)
      if (formed[o] && calls[o].schema == calls[a].schema && calls[o].key == calls[a].key) ++n;
    const auto& call = calls[a];
    if (!formed[a] || n < 2) continue;
    size_t j = 0;
    while (j < keys.size() && !(keys[j].first == call.schema && keys[j].second == call.key)) ++j;
    if (j == keys.size()) {
      keys.push_back({call.schema, call.key});
      const std::string alias = "\"__kpv" + std::to_string(c.records++) + "\"";
      const auto key = splitCommas((*call.at)[call.k + 1].kids)[0];
      joins.insert(joins.end(), {opTok(","), word("LATERAL"),
                                 group({word("SELECT"), raw(call.schema + ".__linha"), group(key), word("AS"), raw("\"__kvr\""),
                                        word("OFFSET"), raw("0")}),
                                 raw(alias)});
    }
    joinOf[a] = static_cast<int>(j);
  }
  if (joins.empty()) return;
  // each call over its row's record (the aliases in the order the joins were made)
  const int first = c.records - static_cast<int>(keys.size());
  for (size_t a = 0; a < calls.size(); ++a) {
    if (joinOf[a] < 0) continue;
    Tok& name = (*calls[a].at)[calls[a].k];
    Tok& args = (*calls[a].at)[calls[a].k + 1];
    name = raw(name.t + "__da_linha");
    args.kids.insert(args.kids.begin(), {raw("\"__kpv" + std::to_string(first + joinOf[a]) + "\".\"__kvr\""), opTok(",")});
  }
  // the items were copied: back into the block, then the joins at the FROM's end
  b.erase(b.begin() + 1, b.begin() + static_cast<long>(from));
  b.insert(b.begin() + 1, items.begin(), items.end());
  fromEnd = fromEnd - from + (1 + items.size());
  b.insert(b.begin() + static_cast<long>(fromEnd), joins.begin(), joins.end());
}
// Each query block of v (in its subqueries too, the innermost first) given to f.
void eachBlock(std::vector<Tok>& v, Ctx& c, void (*f)(std::vector<Tok>&, Ctx&)) {
  for (auto& t : v)
    if (t.k == Tok::Group) eachBlock(t.kids, c, f);
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is("SELECT")) continue;
    size_t e = i + 1;
    while (e < v.size() && !isSetOp(v[e])) ++e;
    std::vector<Tok> b(v.begin() + static_cast<long>(i), v.begin() + static_cast<long>(e));
    f(b, c);
    v.erase(v.begin() + static_cast<long>(i), v.begin() + static_cast<long>(e));
    v.insert(v.begin() + static_cast<long>(i), b.begin(), b.end());
    i += b.size() - 1;
  }
}
void recordJoins(std::vector<Tok>& v, Ctx& c) { eachBlock(v, c, recordJoinsOfBlock); }

// A list shows for each row how many rows of another table refer to it (a title's inconsistencies, its
// bank slips), a scalar subquery (SELECT COUNT(*) FROM t a WHERE a.c = outer.col) in its select list.
// The server merges such a list's inline views into the statement and copies the subquery into every
// use of its column, so that each row counts twice or more, one index scan each. The count becomes
// one column of a grouped subquery the server keeps whole, joined to the block:
//   LEFT JOIN (SELECT a.c AS "__c", COUNT(*) AS "__n" FROM t a GROUP BY a.c) "__kcN" ON "__kcN"."__c" = outer.col
// and the subquery COALESCE("__kcN"."__n", 0): the same number (a row without any, or a null key,
// counts 0 both ways; COUNT(a.x) counts the non-null x of the group) of the same type. For a whole list
// the server hashes the counts once; for one row it takes the key's condition into the subquery. Only
// where that is plainly the same answer: the subquery counts one table (with its alias) on exactly one
// condition, its column equal to a column of another name; the block is plain (as for recordJoins)
// and its FROM a chain of joins, so that the appended join's ON sees every table of the block; the
// subquery is part of an item with a name of its own (an item's name stays what it was).
bool isName(const std::vector<Tok>& v) {
  if (v.empty() || v.size() % 2 == 0) return false;
  for (size_t k = 0; k < v.size(); ++k)
    if (k % 2 ? !v[k].op(".") : !((v[k].k == Tok::Word && !joinWord(v[k]) && !endsFrom(v[k]) && !v[k].is("AND") &&
                                   !v[k].is("OR") && !v[k].is("NOT") && !v[k].is("IS") && !v[k].is("NULL")) ||
                                  v[k].k == Tok::Quoted || v[k].k == Tok::Raw))
      return false;
  return true;
}
// The qualifier of a name a.b (upper-case; empty when it has none).
std::string qualifier(const std::vector<Tok>& n) { return n.size() >= 3 ? upper(text({n[0]})) : std::string(); }
bool countJoin(const Tok& q, Ctx& c, std::vector<Tok>& joins, std::vector<Tok>& value) {
  const auto& s = q.kids;
  if (s.size() < 8 || !s[0].is("SELECT") || !s[1].is("COUNT") || s[2].k != Tok::Group) return false;
  size_t k = 3;
  if (s[k].is("AS")) ++k;
  if (k < s.size() && (s[k].k == Tok::Quoted || (s[k].k == Tok::Word && !s[k].is("FROM")))) ++k;
  if (k >= s.size() || !s[k].is("FROM")) return false;
  const size_t from = k;
  size_t where = from + 1;
  while (where < s.size() && !s[where].is("WHERE")) ++where;
  if (where >= s.size() || where < from + 3) return false;
  const std::vector<Tok> table(s.begin() + static_cast<long>(from) + 1, s.begin() + static_cast<long>(where) - 1);
  const Tok& alias = s[where - 1];
  if (!isName(table) || alias.k != Tok::Word || joinWord(alias) || alias.is("AS")) return false;
  const std::string a = upper(alias.t);
  const auto& arg = s[2].kids;
  if (!(arg.size() == 1 && arg[0].op("*")) && !(isName(arg) && qualifier(arg) == a)) return false;
  std::vector<Tok> inner, outer;
  bool equals = false;
  for (size_t e = where + 1; e < s.size(); ++e) {
    if (s[e].op("=")) {
      if (equals) return false;
      equals = true;
    } else {
      (equals ? outer : inner).push_back(s[e]);
    }
  }
  if (!equals) return false;
  if (qualifier(outer) == a) std::swap(inner, outer);
  if (!isName(inner) || !isName(outer) || qualifier(inner) != a || qualifier(outer).empty() || qualifier(outer) == a)
    return false;
  const std::string j = "\"__kc" + std::to_string(c.counts++) + "\"";
  std::vector<Tok> sub{word("SELECT")};
  sub.insert(sub.end(), inner.begin(), inner.end());
  sub.insert(sub.end(), {word("AS"), raw("\"__c\""), opTok(","), word("COUNT"), s[2], word("AS"), raw("\"__n\""), word("FROM")});
  sub.insert(sub.end(), table.begin(), table.end());
  sub.insert(sub.end(), {alias, word("GROUP"), word("BY")});
  sub.insert(sub.end(), inner.begin(), inner.end());
  joins.insert(joins.end(), {word("LEFT"), word("JOIN"), group(sub), raw(j), word("ON"), raw(j + ".\"__c\""), opTok("=")});
  joins.insert(joins.end(), outer.begin(), outer.end());
  value = {raw("COALESCE"), group({raw(j + ".\"__n\""), opTok(","), raw("0")})};
  return true;
}
void countCalls(std::vector<Tok>& v, Ctx& c, std::vector<Tok>& joins) {
  for (size_t k = 0; k < v.size(); ++k) {
    if (v[k].k != Tok::Group) continue;
    if (!isQueryGroup(v[k])) {
      countCalls(v[k].kids, c, joins);
      continue;
    }
    std::vector<Tok> value;
    if (!countJoin(v[k], c, joins, value)) continue;
    v.erase(v.begin() + static_cast<long>(k));
    v.insert(v.begin() + static_cast<long>(k), value.begin(), value.end());
    k += value.size() - 1;
  }
}
void countJoinsOfBlock(std::vector<Tok>& b, Ctx& c) {
  size_t from, fromEnd;
  if (!plainBlock(b, from, fromEnd)) return;
  for (size_t k = from + 1; k < fromEnd; ++k)
    if (b[k].op(",")) return;
  std::vector<Tok> items(b.begin() + 1, b.begin() + static_cast<long>(from));
  auto parts = splitCommas(items);
  std::vector<Tok> joins, out;
  for (size_t p = 0; p < parts.size(); ++p) {
    auto& it = parts[p];
    if (p) out.push_back(opTok(","));
    if (it.size() >= 2) countCalls(it, c, joins);
    out.insert(out.end(), it.begin(), it.end());
  }
  if (joins.empty()) return;
  b.erase(b.begin() + 1, b.begin() + static_cast<long>(from));
  b.insert(b.begin() + 1, out.begin(), out.end());
  fromEnd = fromEnd - from + (1 + out.size());
  b.insert(b.begin() + static_cast<long>(fromEnd), joins.begin(), joins.end());
}
void countJoins(std::vector<Tok>& v, Ctx& c) { eachBlock(v, c, countJoinsOfBlock); }

// Binds as $1.., numbered in the order they are first written.
void numberBinds(std::vector<Tok>& v, Ctx& c) {
  for (Tok& t : v) {
    if (t.k == Tok::Group) {
      numberBinds(t.kids, c);
    } else if (t.k == Tok::Bind) {
      size_t n = 0;
      while (n < c.binds.size() && c.binds[n] != t.t) ++n;
      if (n == c.binds.size()) c.binds.push_back(t.t);
      t = raw("$" + std::to_string(n + 1));
    }
  }
}

// The store step: every value an INSERT or UPDATE writes goes through the conversion of its column's
// kind (kolva_ora.store_*: a text in a NUMBER or DATE column read in the session's formats, a text too
// long for its column refused naming it), as Oracle converts what it stores.
bool isSelectGroup(const Tok& t) { return t.k == Tok::Group && !t.kids.empty() && (t.kids[0].is("SELECT") || t.kids[0].is("WITH")); }

// An item of a select list without its alias.
std::vector<Tok> withoutAlias(const std::vector<Tok>& it) {
  if (it.size() >= 2) {
    const Tok& last = it.back();
    const Tok& before = it[it.size() - 2];
    bool aliased = (last.k == Tok::Quoted || (last.k == Tok::Word && !valueWord(last) && !last.is("END"))) && !before.op(".") &&
                   before.k != Tok::Op;
    if (aliased) {
      size_t cut = it.size() - 1;
      if (before.is("AS")) --cut;
      return {it.begin(), it.begin() + static_cast<long>(cut)};
    }
  }
  return it;
}

std::vector<Tok> stored(const std::vector<Tok>& value, const PgColumn& col, const std::string& schema, const std::string& table) {
  if (value.size() == 1 && value[0].is("DEFAULT")) return value;
  switch (col.kind) {
    case PgColumn::Kind::Number:
      return {raw("kolva_ora.store_num"), group(value)};
    case PgColumn::Kind::Date:
      return {raw("kolva_ora.store_date"), group(value)};
    case PgColumn::Kind::Text: {
      std::vector<Tok> args = value;
      args.push_back(opTok(","));
      args.push_back(Tok{Tok::Num, std::to_string(col.length), {}, false});
      for (const std::string& n : {schema, table, col.name}) {
        args.push_back(opTok(","));
        args.push_back(raw(quoteLiteral(n)));  // kept as written: not a text the rewrite may turn into NULL
      }
      return {raw("kolva_ora.store_text"), group(args)};
    }
    default:
      return value;
  }
}

// The items of every branch of a query (a SELECT or a WITH ... SELECT), each through its column.
void storeQuery(std::vector<Tok>& q, const std::vector<const PgColumn*>& cols, const std::string& schema, const std::string& table) {
  for (size_t i = 0; i < q.size(); ++i) {
    if (q[i].k == Tok::Group && isSelectGroup(q[i]) && (i == 0 || isSetOp(q[i - 1]))) {
      storeQuery(q[i].kids, cols, schema, table);
      continue;
    }
    if (!q[i].is("SELECT")) continue;
    size_t s = i + 1;
    if (s < q.size() && (q[s].is("DISTINCT") || q[s].is("UNIQUE") || q[s].is("ALL"))) ++s;
    size_t e = s;
    while (e < q.size() && !q[e].is("FROM") && !isSetOp(q[e])) ++e;
    auto items = splitCommas({q.begin() + static_cast<long>(s), q.begin() + static_cast<long>(e)});
    bool star = false;
    for (const auto& it : items)
      if (!it.empty() && it.back().op("*")) star = true;
    if (star) return;  // the rows of a table as they stand
    if (items.size() < cols.size()) throw rtl::EDatabaseError(QStringLiteral("ORA-00947: not enough values"), 947);
    if (items.size() > cols.size()) throw rtl::EDatabaseError(QStringLiteral("ORA-00913: too many values"), 913);
    for (size_t k = 0; k < items.size(); ++k) items[k] = stored(withoutAlias(items[k]), *cols[k], schema, table);
    auto joined = joinWith(items, {opTok(",")});
    q.erase(q.begin() + static_cast<long>(s), q.begin() + static_cast<long>(e));
    q.insert(q.begin() + static_cast<long>(s), joined.begin(), joined.end());
    // the next branch
    size_t n = s + joined.size();
    while (n < q.size() && !isSetOp(q[n])) ++n;
    i = n;
  }
}

// The column named by a written column reference ("C.VALOR", "VALOR", "\"Valor\"").
const PgColumn* columnNamed(const std::vector<PgColumn>& cols, const std::vector<Tok>& ref) {
  if (ref.empty()) return nullptr;
  const Tok& last = ref.back();
  std::string n = last.k == Tok::Quoted ? last.t : upper(last.t);
  for (const auto& c : cols)
    if (c.name == n) return &c;
  return nullptr;
}

// A column's DEFAULT written as a text goes through the store step of the column's type.
void storedDefaults(std::vector<Tok>& v) {
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i].k == Tok::Group) {
      storedDefaults(v[i].kids);
      continue;
    }
    if (!v[i].is("DEFAULT") || i + 1 >= v.size() || v[i + 1].k != Tok::Str || v[i + 1].t.empty()) continue;
    const char* fn = nullptr;
    for (size_t b = i; b-- > 0 && !v[b].op(",");) {
      if (v[b].is("NUMBER") || v[b].is("INTEGER") || v[b].is("INT") || v[b].is("SMALLINT")) fn = "kolva_ora.store_num";
      if (v[b].is("DATE")) fn = "kolva_ora.store_date";
    }
    if (fn) v[i + 1] = raw(std::string(fn) + "(" + quoteLiteral(v[i + 1].t) + ")");
  }
}

// INSERT ... SELECT a, b FROM DUAL UNION ALL SELECT c, d FROM DUAL ...: the rows as a VALUES list,
// which the server plans at once (a union of a few hundred one-row selects takes it tens of
// milliseconds to plan; the same rows as VALUES, one or two). Only plain rows: a row that numbers
// itself or takes a sequence's value stays a select.
void dualRowsAsValues(std::vector<Tok>& v) {
  size_t k = 0;
  while (k < v.size() && !v[k].is("SELECT")) {
    if (v[k].is("WITH") || (v[k].k == Tok::Group && isSelectGroup(v[k]))) return;
    ++k;
  }
  std::function<bool(const std::vector<Tok>&)> plain = [&](const std::vector<Tok>& item) {
    for (const Tok& t : item) {
      if (t.k == Tok::Group && !plain(t.kids)) return false;
      if (t.k == Tok::Raw || t.k == Tok::Word) {
        const std::string w = upper(t.t);
        for (const char* bad : {"NEXTVAL", "CURRVAL", "ROWNUM", "LEVEL", "PRIOR", "OVER", "SELECT", "ROW_NUMBER"})
          if (w.find(bad) != std::string::npos) return false;
      }
    }
    return true;
  };
  std::vector<std::vector<Tok>> rows;
  for (size_t i = k; i < v.size();) {
    if (!v[i].is("SELECT")) return;
    size_t from = i + 1;
    while (from < v.size() && !v[from].is("FROM")) {
      if (isSetOp(v[from])) return;
      ++from;
    }
    if (from + 1 >= v.size() || !v[from + 1].is("DUAL") || from == i + 1) return;
    if (v[i + 1].is("DISTINCT") || v[i + 1].is("UNIQUE") || v[i + 1].is("ALL")) return;
    auto items = splitCommas({v.begin() + static_cast<long>(i) + 1, v.begin() + static_cast<long>(from)});
    for (auto& it : items) {
      it = withoutAlias(it);
      if (it.empty() || !plain(it)) return;
    }
    rows.push_back(joinWith(items, {opTok(",")}));
    i = from + 2;
    if (i == v.size()) break;
    if (!(v[i].is("UNION") && i + 1 < v.size() && v[i + 1].is("ALL"))) return;
    i += 2;
  }
  if (rows.size() < 2) return;
  v.erase(v.begin() + static_cast<long>(k), v.end());
  v.push_back(word("VALUES"));
  for (size_t r = 0; r < rows.size(); ++r) {
    if (r) v.push_back(opTok(","));
    v.push_back(group(std::move(rows[r])));
  }
}

void storeStep(std::vector<Tok>& v, const Ctx& c) {
  if (!c.names.columns || v.size() < 3) return;
  const bool insert = v[0].is("INSERT");
  size_t t = insert ? 2 : 1;
  if (t >= v.size() || v[t].k != Tok::Word) return;
  std::string schema = upper(c.names.user), table = upper(v[t].t);
  size_t k = t + 1;
  if (k + 1 < v.size() && v[k].op(".") && (v[k + 1].k == Tok::Word || v[k + 1].k == Tok::Quoted)) {
    schema = table;
    table = upper(v[k + 1].t);
    k += 2;
  }
  if (k < v.size() && v[k].op("@")) return;  // a table at the link: written as it stands
  std::vector<PgColumn> cols = c.names.columns(schema, table);
  if (cols.empty()) return;
  if (insert) {
    // an alias, the column list
    if (k < v.size() && v[k].k == Tok::Word && !v[k].is("VALUES") && !v[k].is("SELECT") && !v[k].is("WITH")) ++k;
    std::vector<const PgColumn*> target;
    if (k < v.size() && v[k].k == Tok::Group && !isSelectGroup(v[k])) {
      for (const auto& ref : splitCommas(v[k].kids)) {
        const PgColumn* col = columnNamed(cols, ref);
        if (!col) return;  // the server names the unknown column
        target.push_back(col);
      }
      ++k;
    } else {
      for (const auto& col : cols) target.push_back(&col);
    }
    if (k >= v.size()) return;
    if (v[k].is("VALUES") && k + 1 < v.size() && v[k + 1].k == Tok::Group) {
      auto values = splitCommas(v[k + 1].kids);
      if (values.size() < target.size()) throw rtl::EDatabaseError(QStringLiteral("ORA-00947: not enough values"), 947);
      if (values.size() > target.size()) throw rtl::EDatabaseError(QStringLiteral("ORA-00913: too many values"), 913);
      for (size_t q = 0; q < values.size(); ++q) values[q] = stored(values[q], *target[q], schema, table);
      v[k + 1].kids = joinWith(values, {opTok(",")});
    } else if (v[k].is("SELECT") || v[k].is("WITH")) {
      std::vector<Tok> q(v.begin() + static_cast<long>(k), v.end());
      storeQuery(q, target, schema, table);
      v.erase(v.begin() + static_cast<long>(k), v.end());
      v.insert(v.end(), q.begin(), q.end());
    } else if (isSelectGroup(v[k])) {
      storeQuery(v[k].kids, target, schema, table);
    }
    return;
  }
  // UPDATE: SET a = x, (b, c) = (SELECT ...)
  size_t set = k;
  while (set < v.size() && !v[set].is("SET")) ++set;
  size_t end = set + 1;
  while (end < v.size() && !v[end].is("WHERE") && !v[end].is("RETURNING") && !v[end].is("RETURN")) ++end;
  if (set >= v.size()) return;
  auto assignments = splitCommas({v.begin() + static_cast<long>(set) + 1, v.begin() + static_cast<long>(end)});
  for (auto& a : assignments) {
    size_t eq = 0;
    while (eq < a.size() && !a[eq].op("=")) ++eq;
    if (eq == 0 || eq + 1 >= a.size()) continue;
    std::vector<Tok> lhs(a.begin(), a.begin() + static_cast<long>(eq)), rhs(a.begin() + static_cast<long>(eq) + 1, a.end());
    if (lhs.size() == 1 && lhs[0].k == Tok::Group) {
      std::vector<const PgColumn*> target;
      for (const auto& ref : splitCommas(lhs[0].kids)) {
        const PgColumn* col = columnNamed(cols, ref);
        if (!col) goto next;
        target.push_back(col);
      }
      if (rhs.size() == 1 && isSelectGroup(rhs[0])) storeQuery(rhs[0].kids, target, schema, table);
    } else if (const PgColumn* col = columnNamed(cols, lhs)) {
      rhs = stored(rhs, *col, schema, table);
    }
    a = lhs;
    a.push_back(opTok("="));
    a.insert(a.end(), rhs.begin(), rhs.end());
  next:;
  }
  auto joined = joinWith(assignments, {opTok(",")});
  v.erase(v.begin() + static_cast<long>(set) + 1, v.begin() + static_cast<long>(end));
  v.insert(v.begin() + static_cast<long>(set) + 1, joined.begin(), joined.end());
}

// MERGE as the server takes it: the condition of an update or insert (Oracle's WHERE after it) goes
// to its WHEN, the columns written lose their qualifier, and what is written takes the store step.
void mergeClauses(std::vector<Tok>& v, const Ctx& c) {
  // the target and its columns
  std::string schema = upper(c.names.user), table;
  size_t t = 2;
  if (t < v.size() && v[t].k == Tok::Word) {
    table = upper(v[t].t);
    if (t + 2 < v.size() && v[t + 1].op(".")) {
      schema = table;
      table = upper(v[t + 2].t);
    }
  }
  std::vector<PgColumn> cols;
  if (c.names.columns && !table.empty()) cols = c.names.columns(schema, table);
  // the name by which the statement calls the target: its alias, else its own name
  std::string targetAlias = table;
  for (size_t k = t; k < v.size() && !v[k].is("USING"); ++k)
    if ((v[k].k == Tok::Word || v[k].k == Tok::Quoted) && k > t && !v[k - 1].op(".")) targetAlias = upper(v[k].t);
  auto unqualified = [](std::vector<Tok> ref) {
    while (ref.size() >= 3 && ref[1].op(".")) ref.erase(ref.begin(), ref.begin() + 2);
    return ref;
  };
  size_t first = 0;
  while (first < v.size() && !v[first].is("WHEN")) ++first;
  if (first == v.size()) throw rtl::EDatabaseError(QStringLiteral("ORA-00905: missing keyword"), 905);
  std::vector<Tok> out(v.begin(), v.begin() + static_cast<long>(first));
  for (size_t k = first; k < v.size();) {
    size_t e = k + 1;
    while (e < v.size() && !v[e].is("WHEN")) ++e;
    std::vector<Tok> w(v.begin() + static_cast<long>(k), v.begin() + static_cast<long>(e));
    k = e;
    size_t then = 0;
    while (then < w.size() && !w[then].is("THEN")) ++then;
    if (then + 1 >= w.size()) throw rtl::EDatabaseError(QStringLiteral("ORA-00905: missing keyword"), 905);
    // UPDATE ... DELETE WHERE d: of the rows the clause updates, those for which d holds on their new
    // values are deleted instead
    std::vector<Tok> deleteCond;
    for (size_t x = then + 1; x < w.size(); ++x)
      if (w[x].is("DELETE")) {
        if (x + 2 >= w.size() || !w[x + 1].is("WHERE")) throw rtl::EDatabaseError(QStringLiteral("ORA-00905: missing keyword"), 905);
        deleteCond.assign(w.begin() + static_cast<long>(x) + 2, w.end());
        w.erase(w.begin() + static_cast<long>(x), w.end());
        break;
      }
    size_t where = then;
    while (where < w.size() && !w[where].is("WHERE")) ++where;
    std::vector<Tok> cond;
    if (where < w.size()) cond.assign(w.begin() + static_cast<long>(where) + 1, w.end());
    std::vector<Tok> action(w.begin() + static_cast<long>(then) + 1, w.begin() + static_cast<long>(where));
    if (!action.empty() && action[0].is("UPDATE") && action.size() > 2 && action[1].is("SET")) {
      auto assignments = splitCommas({action.begin() + 2, action.end()});
      for (auto& a : assignments) {
        size_t eq = 0;
        while (eq < a.size() && !a[eq].op("=")) ++eq;
        if (eq == 0 || eq + 1 >= a.size()) continue;
        std::vector<Tok> lhs = unqualified({a.begin(), a.begin() + static_cast<long>(eq)});
        std::vector<Tok> rhs(a.begin() + static_cast<long>(eq) + 1, a.end());
        if (const PgColumn* col = columnNamed(cols, lhs)) rhs = stored(rhs, *col, schema, table);
        a = lhs;
        a.push_back(opTok("="));
        a.insert(a.end(), rhs.begin(), rhs.end());
      }
      auto joined = joinWith(assignments, {opTok(",")});
      action.erase(action.begin() + 2, action.end());
      action.insert(action.end(), joined.begin(), joined.end());
      if (!deleteCond.empty()) {
        // the condition on the new values: each column the clause sets, as the value it gets
        std::function<void(std::vector<Tok>&)> newValues = [&](std::vector<Tok>& x) {
          for (size_t q = 0; q < x.size(); ++q) {
            if (x[q].k == Tok::Group) {
              newValues(x[q].kids);
              continue;
            }
            if ((x[q].k != Tok::Word && x[q].k != Tok::Quoted) || (q > 0 && x[q - 1].op("."))) continue;
            size_t n = q;
            if (q + 2 < x.size() && x[q + 1].op(".") && (x[q + 2].k == Tok::Word || x[q + 2].k == Tok::Quoted)) {
              if (upper(x[q].t) != targetAlias || (q + 3 < x.size() && x[q + 3].op("."))) continue;
              n = q + 2;
            } else if (q + 1 < x.size() && (x[q + 1].op(".") || x[q + 1].k == Tok::Group)) {
              continue;
            }
            const std::string col = x[n].k == Tok::Quoted ? x[n].t : upper(x[n].t);
            for (const auto& a : assignments) {
              if (a.size() < 3 || !a[1].op("=")) continue;
              if ((a[0].k == Tok::Quoted ? a[0].t : upper(a[0].t)) != col) continue;
              x.erase(x.begin() + static_cast<long>(q) + 1, x.begin() + static_cast<long>(n) + 1);
              x[q] = group({a.begin() + 2, a.end()});
              break;
            }
          }
        };
        newValues(deleteCond);
        out.insert(out.end(), w.begin(), w.begin() + static_cast<long>(then));
        if (!cond.empty()) out.insert(out.end(), {word("AND"), group(cond)});
        out.insert(out.end(), {word("AND"), group(deleteCond), word("THEN"), word("DELETE")});
      }
    } else if (!action.empty() && action[0].is("INSERT")) {
      size_t vals = 1;
      std::vector<const PgColumn*> target;
      if (vals < action.size() && action[vals].k == Tok::Group) {
        auto refs = splitCommas(action[vals].kids);
        for (auto& ref : refs) {
          ref = unqualified(ref);
          target.push_back(columnNamed(cols, ref));
        }
        action[vals].kids = joinWith(refs, {opTok(",")});
        ++vals;
      } else {
        for (const auto& col : cols) target.push_back(&col);
      }
      if (vals + 1 < action.size() && action[vals].is("VALUES") && action[vals + 1].k == Tok::Group && !cols.empty()) {
        auto values = splitCommas(action[vals + 1].kids);
        if (values.size() < target.size()) throw rtl::EDatabaseError(QStringLiteral("ORA-00947: not enough values"), 947);
        if (values.size() > target.size()) throw rtl::EDatabaseError(QStringLiteral("ORA-00913: too many values"), 913);
        for (size_t q = 0; q < values.size(); ++q)
          if (target[q]) values[q] = stored(values[q], *target[q], schema, table);
        action[vals + 1].kids = joinWith(values, {opTok(",")});
      }
    }
    out.insert(out.end(), w.begin(), w.begin() + static_cast<long>(then));
    if (!cond.empty()) {
      out.push_back(word("AND"));
      out.push_back(group(cond));
    }
    out.push_back(word("THEN"));
    out.insert(out.end(), action.begin(), action.end());
  }
  v = std::move(out);
}

std::string objectName(const std::vector<Tok>& v, size_t i, std::string* schema) {
  std::string name;
  if (i < v.size()) name = upper(v[i].t);
  if (i + 2 < v.size() && v[i + 1].op(".")) {
    if (schema) *schema = lower(v[i].t);
    name += "." + upper(v[i + 2].t);
  }
  return name;
}

// INSERT ALL / INSERT FIRST: every row of the subquery goes into each INTO whose WHEN holds (FIRST:
// the INTOs of the first WHEN that holds; ELSE: the INTOs for a row no WHEN took), as a data-modifying
// WITH over the subquery's rows, read once. A sequence's NEXTVAL in the values is one number per row
// of the subquery, whatever the number of INTOs that name it (CURRVAL in the same statement is that
// number too). The statement's value is the number of rows written.
std::vector<Tok> multiInsert(const std::vector<Tok>& v, Ctx& c, std::string& firstTable) {
  const bool first = v[1].is("FIRST");
  struct Into {
    int when;  // -1: every row; 0..: the WHEN of that index; -2: ELSE
    std::vector<Tok> table, columns, values;
    bool hasColumns = false, hasValues = false;
  };
  std::vector<Into> intos;
  std::vector<std::vector<Tok>> whens;
  int current = -1;
  size_t k = 2;
  for (;;) {
    if (k >= v.size()) throw rtl::EDatabaseError(QStringLiteral("ORA-00928: missing SELECT keyword"), 928);
    if (v[k].is("SELECT") || v[k].is("WITH") || isSelectGroup(v[k])) break;
    if (v[k].is("WHEN")) {
      size_t then = k + 1;
      while (then < v.size() && !v[then].is("THEN")) ++then;
      if (then >= v.size()) throw rtl::EDatabaseError(QStringLiteral("ORA-00905: missing keyword"), 905);
      whens.emplace_back(v.begin() + static_cast<long>(k) + 1, v.begin() + static_cast<long>(then));
      current = static_cast<int>(whens.size()) - 1;
      k = then + 1;
      continue;
    }
    if (v[k].is("ELSE")) {
      current = -2;
      ++k;
      continue;
    }
    if (!v[k].is("INTO")) throw rtl::EDatabaseError(QStringLiteral("ORA-00926: missing VALUES keyword"), 926);
    if (!whens.empty() && current == -1) throw rtl::EDatabaseError(QStringLiteral("ORA-00905: missing keyword"), 905);
    Into in;
    in.when = current;
    ++k;
    // the table: [schema.]name[@link] [alias]
    size_t e = k + 1;
    while (e + 1 < v.size() && (v[e].op(".") || v[e].op("@"))) e += 2;
    in.table.assign(v.begin() + static_cast<long>(k), v.begin() + static_cast<long>(std::min(e, v.size())));
    k = e;
    if (k < v.size() && (v[k].k == Tok::Word || v[k].k == Tok::Quoted) && !v[k].is("VALUES") && !v[k].is("INTO") &&
        !v[k].is("WHEN") && !v[k].is("ELSE") && !v[k].is("SELECT") && !v[k].is("WITH"))
      ++k;  // an alias, which names nothing the values may use
    if (k < v.size() && v[k].k == Tok::Group && !isSelectGroup(v[k])) {
      in.columns = v[k].kids;
      in.hasColumns = true;
      ++k;
    }
    if (k + 1 < v.size() && v[k].is("VALUES") && v[k + 1].k == Tok::Group) {
      in.values = v[k + 1].kids;
      in.hasValues = true;
      k += 2;
    }
    intos.push_back(std::move(in));
  }
  if (intos.empty()) throw rtl::EDatabaseError(QStringLiteral("ORA-00926: missing VALUES keyword"), 926);
  std::vector<Tok> query(v.begin() + static_cast<long>(k), v.end());
  if (query.size() == 1 && isSelectGroup(query[0])) query = query[0].kids;
  firstTable = objectName(intos[0].table, 0, nullptr);
  // an INTO without VALUES takes the subquery's columns: as many as the table's (or its list's)
  {
    size_t s = 0;
    while (s < query.size() && !query[s].is("SELECT")) ++s;
    size_t e = s + 1;
    while (e < query.size() && !query[e].is("FROM")) ++e;
    auto items = splitCommas({query.begin() + static_cast<long>(std::min(s + 1, query.size())), query.begin() + static_cast<long>(e)});
    bool star = items.empty();
    for (const auto& it : items) star = star || (!it.empty() && it.back().op("*"));
    for (const Into& in : intos) {
      if (in.hasValues || star) continue;
      size_t want = 0;
      if (in.hasColumns) {
        want = splitCommas(in.columns).size();
      } else if (c.names.columns && !in.table.empty() && in.table.back().k == Tok::Word && !(in.table.size() > 1 && in.table[in.table.size() - 2].op("@"))) {
        std::string schema = upper(c.names.user), name = upper(in.table[0].t);
        if (in.table.size() >= 3 && in.table[1].op(".")) {
          schema = name;
          name = upper(in.table[2].t);
        }
        want = c.names.columns(schema, name).size();
      }
      if (want && items.size() < want) throw rtl::EDatabaseError(QStringLiteral("ORA-00947: not enough values"), 947);
      if (want && items.size() > want) throw rtl::EDatabaseError(QStringLiteral("ORA-00913: too many values"), 913);
    }
  }

  // NEXTVAL of each sequence named in the values: a column of the subquery's rows
  std::vector<std::string> sequences;  // as written, upper case ("KOLVA_FIN.SQ_X")
  std::function<void(std::vector<Tok>&)> sequenceColumns = [&](std::vector<Tok>& x) {
    for (size_t q = 0; q < x.size(); ++q) {
      if (x[q].k == Tok::Group) {
        sequenceColumns(x[q].kids);
        continue;
      }
      if (x[q].k != Tok::Word || (q > 0 && x[q - 1].op("."))) continue;
      size_t e = q;
      std::string name = upper(x[q].t);
      while (e + 2 < x.size() && x[e + 1].op(".") && x[e + 2].k == Tok::Word && !x[e + 2].is("NEXTVAL") && !x[e + 2].is("CURRVAL")) {
        name += "." + upper(x[e + 2].t);
        e += 2;
      }
      if (!(e + 2 < x.size() && x[e + 1].op(".") && (x[e + 2].is("NEXTVAL") || x[e + 2].is("CURRVAL")))) continue;
      if (e + 3 < x.size() && x[e + 3].op("@")) continue;  // a sequence at the link goes as written
      size_t s = 0;
      while (s < sequences.size() && sequences[s] != name) ++s;
      if (s == sequences.size()) {
        if (x[e + 2].is("CURRVAL")) continue;
        sequences.push_back(name);
      }
      x.erase(x.begin() + static_cast<long>(q) + 1, x.begin() + static_cast<long>(e) + 3);
      x[q] = raw("\"__kq" + std::to_string(s + 1) + "\"");
    }
  };
  // NEXTVAL before CURRVAL: the values are read in order, a CURRVAL ahead of its NEXTVAL takes it too
  for (auto& in : intos) sequenceColumns(in.values);
  for (auto& in : intos) sequenceColumns(in.values);

  // the rows of the subquery, whole, with what each INTO asks of them
  std::vector<Tok> src{word("SELECT"), qname("__ks"), word("AS"), qname("__kr")};
  for (size_t s = 0; s < sequences.size(); ++s) {
    src.push_back(opTok(","));
    const std::string& name = sequences[s];
    for (size_t from = 0;;) {
      size_t dot = name.find('.', from);
      src.push_back(word(name.substr(from, dot - from)));
      src.push_back(opTok("."));
      if (dot == std::string::npos) break;
      from = dot + 1;
    }
    src.insert(src.end(), {word("NEXTVAL"), word("AS"), qname("__kq" + std::to_string(s + 1))});
  }
  if (!whens.empty()) {
    if (first) {
      src.insert(src.end(), {opTok(","), word("CASE")});
      for (size_t w = 0; w < whens.size(); ++w) {
        src.insert(src.end(), {word("WHEN"), group(whens[w]), word("THEN"), Tok{Tok::Num, std::to_string(w + 1), {}, false}});
      }
      src.insert(src.end(), {word("ELSE"), Tok{Tok::Num, "0", {}, false}, word("END"), word("AS"), qname("__kw")});
    } else {
      for (size_t w = 0; w < whens.size(); ++w)
        src.insert(src.end(), {opTok(","), group(whens[w]), word("IS"), word("TRUE"), word("AS"), qname("__kw" + std::to_string(w + 1))});
    }
  }
  src.insert(src.end(), {word("FROM"), group(query), qname("__ks")});

  std::vector<Tok> out{word("WITH"), qname("__ksrc"), word("AS"), word("MATERIALIZED"), group(src)};
  std::string total = "SELECT ";
  for (size_t n = 0; n < intos.size(); ++n) {
    Into& in = intos[n];
    std::vector<Tok> ins{word("INSERT"), word("INTO")};
    ins.insert(ins.end(), in.table.begin(), in.table.end());
    if (in.hasColumns) ins.push_back(group(in.columns));
    ins.push_back(word("SELECT"));
    if (in.hasValues) ins.insert(ins.end(), in.values.begin(), in.values.end());
    else ins.insert(ins.end(), {group({raw("\"__ksrc\".\"__kr\"")}), opTok("."), opTok("*")});
    ins.insert(ins.end(), {word("FROM"), raw("\"__ksrc\" CROSS JOIN LATERAL (SELECT (\"__ksrc\".\"__kr\").*) \"__ks\"")});
    std::string cond;
    if (in.when >= 0) {
      cond = first ? "\"__kw\" = " + std::to_string(in.when + 1) : "\"__kw" + std::to_string(in.when + 1) + "\"";
    } else if (in.when == -2) {
      if (first) {
        cond = "\"__kw\" = 0";
      } else {
        cond = "NOT (";
        for (size_t w = 0; w < whens.size(); ++w) cond += (w ? " OR \"__kw" : "\"__kw") + std::to_string(w + 1) + "\"";
        cond += ")";
      }
    }
    if (!cond.empty()) ins.insert(ins.end(), {word("WHERE"), raw(cond)});
    storeStep(ins, c);
    ins.push_back(raw("RETURNING 1"));
    const std::string name = "\"__ki" + std::to_string(n + 1) + "\"";
    out.insert(out.end(), {opTok(","), raw(name), word("AS"), group(ins)});
    total += std::string(n ? " + " : "") + "(SELECT count(*) FROM " + name + ")";
  }
  out.push_back(raw(total));
  return out;
}

}  // namespace

std::string LinkSchema(const std::string& link, const std::string& schema) {
  if (link.empty()) return lower(schema);
  return lower(link) + "$" + lower(schema);
}

// An UPDATE or DELETE whose WHERE names ROWNUM writes the rows a query of its table with that WHERE
// gives, by their place: "WHERE ctid IN (SELECT A.ctid FROM table A WHERE ...)", where ROWNUM numbers
// them as in any query. `t`: where the table's name begins.
void rownumWrite(std::vector<Tok>& v, size_t t) {
  size_t j = t + 1;
  while (j + 1 < v.size() && (v[j].op(".") || v[j].op("@"))) j += 2;
  std::vector<Tok> table(v.begin() + static_cast<long>(t), v.begin() + static_cast<long>(std::min(j, v.size())));
  Tok alias = table.size() >= 3 && table[table.size() - 2].op("@") ? table[table.size() - 3] : table.back();
  if (j < v.size() && (v[j].k == Tok::Quoted || (v[j].k == Tok::Word && !v[j].is("SET") && !v[j].is("WHERE")))) alias = v[j];
  size_t w = j;
  while (w < v.size() && !v[w].is("WHERE")) ++w;
  size_t e = w;
  while (e < v.size() && !v[e].is("RETURNING")) ++e;
  if (w == v.size()) return;
  std::vector<Tok> cond(v.begin() + static_cast<long>(w) + 1, v.begin() + static_cast<long>(e));
  std::vector<Tok> probe = cond;
  markRownum(probe);
  if (!rownumMarks(probe, false)) return;
  std::vector<Tok> query{word("SELECT"), alias, opTok("."), word("ctid"), word("FROM")};
  query.insert(query.end(), table.begin(), table.end());
  query.push_back(alias);
  query.push_back(word("WHERE"));
  query.insert(query.end(), cond.begin(), cond.end());
  std::vector<Tok> where{word("ctid"), word("IN"), group(query)};
  v.erase(v.begin() + static_cast<long>(w) + 1, v.begin() + static_cast<long>(e));
  v.insert(v.begin() + static_cast<long>(w) + 1, where.begin(), where.end());
}

PgStatement TranslateForPostgres(const std::string& sql, const PgNames& names) {
  PgStatement st;
  // SET ROLE carries a password: only the role's name is read (as Oracle reads it: upper case unless
  // quoted), the rest never leaves here
  {
    size_t p = sql.find_first_not_of(" \t\r\n");
    if (p != std::string::npos && upper(sql.substr(p, 8)) == "SET ROLE") {
      st.kind = PgStatement::Kind::SetRole;
      st.target = adapter::ReadSetRole(sql).role.toStdString();
      return st;
    }
  }
  std::vector<Tok> flat = tokenize(sql);
  while (!flat.empty() && (flat.back().op(";") || flat.back().op("/"))) flat.pop_back();
  decimalArithmetic(flat);
  joinedNumbers(flat);
  for (const Tok& t : flat)
    if (t.op(";")) throw rtl::EDatabaseError(QStringLiteral("ORA-00933: SQL command not properly ended"), 933);
  if (flat.empty()) throw rtl::EDatabaseError(QStringLiteral("ORA-00900: invalid SQL statement"), 900);
  size_t pos = 0;
  std::vector<Tok> v = nest(flat, pos, false);
  const Tok& first = v[0];
  auto at = [&](size_t k, const char* w) { return k < v.size() && v[k].is(w); };
  if (first.is("COMMIT")) {
    st.kind = PgStatement::Kind::Commit;
    return st;
  }
  if (first.is("ROLLBACK")) {
    size_t k = 1;
    if (at(k, "WORK")) ++k;
    if (at(k, "TO")) {
      ++k;
      if (at(k, "SAVEPOINT")) ++k;
      st.kind = PgStatement::Kind::RollbackTo;
      st.target = k < v.size() ? (v[k].k == Tok::Quoted ? v[k].t : upper(v[k].t)) : "";
      return st;
    }
    st.kind = PgStatement::Kind::Rollback;
    return st;
  }
  if (first.is("SAVEPOINT")) {
    st.kind = PgStatement::Kind::Savepoint;
    st.target = v.size() > 1 ? (v[1].k == Tok::Quoted ? v[1].t : upper(v[1].t)) : "";
    return st;
  }
  if (first.is("ALTER") && at(1, "SESSION")) {
    st.kind = PgStatement::Kind::AlterSession;
    if (!at(2, "SET") || v.size() < 6 || !v[4].op("=")) throw rtl::EDatabaseError(QStringLiteral("ORA-00922: missing or invalid option"), 922);
    st.sessionKey = upper(v[3].t);
    st.sessionValue = v[5].k == Tok::Str ? v[5].t : v[5].t;
    return st;
  }
  // rights and comments mean nothing to the system
  if (first.is("SET") || first.is("GRANT") || first.is("REVOKE") || first.is("COMMENT")) {
    st.kind = PgStatement::Kind::Nothing;
    return st;
  }
  Ctx c{names, {}, {}, false, {}};
  if (first.is("SELECT") || first.is("WITH")) {
    st.kind = PgStatement::Kind::Query;
  } else if (first.is("INSERT") && (at(1, "ALL") || at(1, "FIRST"))) {
    st.kind = PgStatement::Kind::Dml;
    st.dml = 'I';
    st.rowCount = true;
    v = multiInsert(v, c, st.target);
  } else if (first.is("INSERT") || first.is("UPDATE") || first.is("DELETE") || first.is("MERGE") || first.is("LOCK")) {
    st.kind = PgStatement::Kind::Dml;
    st.dml = first.is("INSERT") ? 'I' : first.is("UPDATE") ? 'U' : first.is("DELETE") ? 'D' : 'M';
    size_t t = 1;
    if (first.is("INSERT") || first.is("MERGE")) {
      t = 2;  // INTO
    } else if (first.is("DELETE")) {
      if (!at(1, "FROM")) v.insert(v.begin() + 1, word("FROM"));
      t = 2;
    }
    st.target = objectName(v, t, nullptr);
    if (first.is("UPDATE")) {
      // SET A.X = ..., (A.Y, A.Z) = (...): the server names the columns written without their table
      auto unqualify = [](std::vector<Tok>& w, size_t at) {
        if (at + 2 < w.size() && w[at].k == Tok::Word && w[at + 1].op(".") && (w[at + 2].k == Tok::Word || w[at + 2].k == Tok::Quoted))
          w.erase(w.begin() + static_cast<long>(at), w.begin() + static_cast<long>(at) + 2);
      };
      auto name = [](const Tok& w) { return w.k == Tok::Quoted ? w.t : upper(w.t); };
      size_t set = 0;
      while (set < v.size() && !v[set].is("SET")) ++set;
      for (size_t k = set + 1; k < v.size() && !v[k].is("WHERE"); ++k) {
        if (k == set + 1 || v[k - 1].op(",")) {
          if (v[k].k == Tok::Group) {
            auto& g = v[k].kids;
            for (size_t q = 0; q < g.size(); ++q)
              if (q == 0 || g[q - 1].op(",")) {
                unqualify(g, q);
                if (g[q].k == Tok::Word || g[q].k == Tok::Quoted) st.written.push_back(name(g[q]));
              }
          } else {
            unqualify(v, k);
            if (v[k].k == Tok::Word || v[k].k == Tok::Quoted) st.written.push_back(name(v[k]));
          }
        }
      }
    }
    // RETURNING x, y INTO :A, :B: the server's RETURNING, and the binds its row goes to
    for (size_t k = 0; k < v.size(); ++k) {
      if (!v[k].is("RETURNING") && !v[k].is("RETURN")) continue;
      size_t into = k + 1;
      while (into < v.size() && !v[into].is("INTO")) ++into;
      if (into == v.size()) throw rtl::EDatabaseError(QStringLiteral("ORA-00925: missing INTO keyword"), 925);
      for (const auto& b : splitCommas({v.begin() + static_cast<long>(into) + 1, v.end()})) {
        if (b.size() != 1 || b[0].k != Tok::Bind) throw rtl::EDatabaseError(QStringLiteral("ORA-01744: inappropriate INTO"), 1744);
        st.returningInto.push_back(b[0].t);
      }
      v[k] = word("RETURNING");
      v.erase(v.begin() + static_cast<long>(into), v.end());
      break;
    }
    if (first.is("UPDATE") || first.is("DELETE")) rownumWrite(v, t);
    if (first.is("INSERT") || first.is("UPDATE")) storeStep(v, c);
    if (first.is("INSERT")) dualRowsAsValues(v);
    if (first.is("MERGE")) mergeClauses(v, c);
  } else if (first.is("CREATE") || first.is("DROP") || first.is("ALTER") || first.is("TRUNCATE") || first.is("COMMENT")) {
    st.kind = PgStatement::Kind::Ddl;
    c.ddl = true;
    if (hasTopWord(v, "TABLE")) storedDefaults(v);
    if (first.is("CREATE") && hasTopWord(v, "TRIGGER")) unimplemented("CREATE TRIGGER");
    // the object made or changed, and its schema (made when missing)
    size_t k = 1;
    while (k < v.size() && (v[k].is("OR") || v[k].is("REPLACE") || v[k].is("UNIQUE") || v[k].is("GLOBAL") ||
                            v[k].is("TEMPORARY") || v[k].is("FORCE") || v[k].is("PUBLIC")))
      ++k;
    bool index = at(k, "INDEX");
    ++k;  // TABLE, VIEW, SEQUENCE, INDEX
    if (at(k, "IF")) k += at(k + 1, "NOT") ? 3 : 2;
    std::string schema;
    st.target = objectName(v, k, &schema);
    // an object at a database link lives in the link's schemas
    for (size_t j = k + 1; j + 1 < v.size() && j <= k + 3; ++j)
      if (v[j].op("@") && v[j + 1].k == Tok::Word) {
        schema = LinkSchema(upper(v[j + 1].t), schema.empty() ? names.linkUser : schema);
        break;
      }
    // an index lives in its table's schema
    if (index && k + 2 < v.size() && v[k + 1].op(".")) v.erase(v.begin() + static_cast<long>(k), v.begin() + static_cast<long>(k) + 2);
    if (first.is("CREATE") && !schema.empty()) st.schemas.push_back(schema);
    if (first.is("DROP")) {
      // CASCADE CONSTRAINTS, PURGE
      for (size_t j = 0; j < v.size(); ++j)
        if (v[j].is("CONSTRAINTS") || v[j].is("PURGE")) {
          v.erase(v.begin() + static_cast<long>(j));
          --j;
        }
    }
    if (first.is("CREATE") && at(1, "SEQUENCE")) {
      for (size_t j = 0; j < v.size(); ++j) {
        if (v[j].is("NOCACHE") || v[j].is("NOORDER") || v[j].is("ORDER")) {
          v.erase(v.begin() + static_cast<long>(j));
          --j;
        } else if (v[j].is("NOCYCLE")) {
          v[j] = raw("NO CYCLE");
        } else if (v[j].is("NOMAXVALUE")) {
          v[j] = raw("NO MAXVALUE");
        } else if (v[j].is("NOMINVALUE")) {
          v[j] = raw("NO MINVALUE");
        } else if (v[j].is("MAXVALUE") && j + 1 < v.size() && v[j + 1].k == Tok::Num && v[j + 1].t.size() > 18) {
          v[j] = raw("NO MAXVALUE");
          v.erase(v.begin() + static_cast<long>(j) + 1);
        }
      }
    }
    if (first.is("ALTER") && at(1, "TABLE") && hasTopWord(v, "FOREIGN")) {
      // a reference added: ENABLE is the default, NOVALIDATE leaves the rows already there unchecked
      for (size_t j = 0; j < v.size(); ++j) {
        if (v[j].is("ENABLE") || v[j].is("VALIDATE")) {
          v.erase(v.begin() + static_cast<long>(j));
          --j;
        } else if (v[j].is("NOVALIDATE")) {
          v[j] = raw("NOT VALID");
        }
      }
    }
    if (first.is("ALTER") && at(1, "TABLE")) {
      // ADD (a type, b type) -> ADD COLUMN a type, ADD COLUMN b type; MODIFY (a type) -> ALTER COLUMN a TYPE type
      for (size_t j = 0; j + 1 < v.size(); ++j) {
        if ((v[j].is("ADD") || v[j].is("MODIFY")) && v[j + 1].k == Tok::Group) {
          bool modify = v[j].is("MODIFY");
          auto cols = splitCommas(v[j + 1].kids);
          std::vector<Tok> out;
          for (size_t q = 0; q < cols.size(); ++q) {
            if (q) out.push_back(opTok(","));
            if (modify) {
              out.push_back(word("ALTER"));
              out.push_back(word("COLUMN"));
              out.push_back(cols[q][0]);
              out.push_back(word("TYPE"));
              out.insert(out.end(), cols[q].begin() + 1, cols[q].end());
            } else {
              out.push_back(word("ADD"));
              out.push_back(word("COLUMN"));
              out.insert(out.end(), cols[q].begin(), cols[q].end());
            }
          }
          v.erase(v.begin() + static_cast<long>(j), v.begin() + static_cast<long>(j) + 2);
          v.insert(v.begin() + static_cast<long>(j), out.begin(), out.end());
        } else if (v[j].is("MODIFY")) {
          v[j] = raw("ALTER COLUMN");
          if (j + 2 < v.size()) v.insert(v.begin() + static_cast<long>(j) + 2, word("TYPE"));
        }
      }
    }
  } else {
    throw rtl::EDatabaseError(QStringLiteral("ORA-00900: invalid SQL statement"), 900);
  }
  rewrite(v, c);
  if (rownumMarks(v, true)) unimplemented(kRownumElsewhere);
  if (st.kind == PgStatement::Kind::Query && !hasWord(v, "RECURSIVE")) {
    countJoins(v, c);
    if (c.names.functionParams) recordJoins(v, c);
  }
  numberBinds(v, c);
  st.sql = text(v);
  st.binds = std::move(c.binds);
  st.nullDates = std::move(c.nullDates);
  st.sequences = std::move(c.sequences);
  st.lockWaitMs = c.lockWaitMs;
  return st;
}

}  // namespace db::pg
