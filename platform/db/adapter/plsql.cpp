// Anonymous PL/SQL blocks: recognising them and running them over the SQL adapter.
//
// A block is parsed once (cached by its text) and run statement by statement. Each SQL statement,
// expression and condition goes to the runner as Oracle SQL; the block's variables travel as binds:
//   variable V          -> :PLSQL_V__V
//   loop record field   -> :PLSQL_R__R__COL
//   SQL%ROWCOUNT        -> :PLSQL_SQL_ROWCOUNT, SQLERRM / SQLCODE -> :PLSQL_SQLERRM / :PLSQL_SQLCODE
//   BOOLEAN variable    -> (:PLSQL_V__B = 1), TRUE / FALSE -> (1=1) / (1=0)
//   a bind holding a date -> TO_DATE(:X), so the statement sees a date
// Expressions run as "SELECT <expr> FROM DUAL", conditions as
// "SELECT CASE WHEN <cond> THEN 1 ELSE 0 END FROM DUAL".
//
// Names inside SQL statements resolve as Oracle resolves them: a column comes first. A name becomes a
// variable only where an expression can stand (not a table, alias, INSERT column list entry, a
// qualified part "x.name", a function "name(", nor the parameter name of "name => value"), and only when no table that the statement names
// has a column of that name (asked of the database with "SELECT * FROM t WHERE 1 = 0", once per run
// and table, and only when a variable's name turns up). "r.col" is the field of loop record r unless
// the statement has a table or alias called r. The target table of INSERT is no scope for names (its
// columns are not visible in VALUES). Outside SQL statements every declared name is a variable.
#include "platform/db/adapter/plsql.h"

#include <QHash>
#include <QSet>
#include <cmath>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

#include "platform/db/adapter/oraformat.h"
#include "platform/db/adapter/plsql_parse.h"
#include "platform/rtl/exceptions.h"

namespace db::adapter {

bool IsAnonymousBlock(const QString& sql) {
  int i = 0;
  const int n = sql.size();
  for (;;) {
    while (i < n && sql[i].isSpace()) ++i;
    if (i + 1 < n && sql[i] == u'-' && sql[i + 1] == u'-') {
      while (i < n && sql[i] != u'\n') ++i;
      continue;
    }
    if (i + 1 < n && sql[i] == u'/' && sql[i + 1] == u'*') {
      int e = sql.indexOf(QStringLiteral("*/"), i + 2);
      // An unclosed comment swallows the rest of the text; the index then stands at the end and
      // the answer is false.
      i = e < 0 ? n : e + 2;
      continue;
    }
    break;
  }
  // only BEGIN and DECLARE open a block
  if (i >= n || !(sql[i] == u'B' || sql[i] == u'b' || sql[i] == u'D' || sql[i] == u'd')) return false;
  // The characters _, $ and # count as part of the word, so a name that merely begins with BEGIN
  // or DECLARE is not taken for the keyword.
  int j = i;
  while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_' || sql[j] == u'$' || sql[j] == u'#')) ++j;
  const QStringView word = QStringView(sql).mid(i, j - i);
  return word.compare(QLatin1String("BEGIN"), Qt::CaseInsensitive) == 0 ||
         word.compare(QLatin1String("DECLARE"), Qt::CaseInsensitive) == 0;
}

namespace {

using namespace plsql;

// Marked noreturn because the switch in Convert ends some of its cases with this call and would
// otherwise run on into the next case.
[[noreturn]] void ValueError(const QString& detail) {
  throw rtl::EDatabaseError(QStringLiteral("ORA-06502: PL/SQL: numeric or value error: ") + detail, 6502);
}

rtl::EDatabaseError NoDataFound() { return rtl::EDatabaseError(QStringLiteral("ORA-01403: no data found"), 1403); }
rtl::EDatabaseError TooManyRows() {
  return rtl::EDatabaseError(QStringLiteral("ORA-01422: exact fetch returns more than requested number of rows"), 1422);
}

// The predefined exceptions the block may name, with the error they stand for.
struct Predefined {
  const char* name;
  int code;
  const char* text;
};
// Read in both directions: match() goes from a handler's name to the error code, and RAISE goes
// from the name to the code and text it throws.
const Predefined kPredefined[] = {
    {"NO_DATA_FOUND", 1403, "ORA-01403: no data found"},
    {"TOO_MANY_ROWS", 1422, "ORA-01422: exact fetch returns more than requested number of rows"},
    {"DUP_VAL_ON_INDEX", 1, "ORA-00001: unique constraint violated"},
    {"ZERO_DIVIDE", 1476, "ORA-01476: divisor is equal to zero"},
    {"VALUE_ERROR", 6502, "ORA-06502: PL/SQL: numeric or value error"},
    {"INVALID_NUMBER", 1722, "ORA-01722: invalid number"},
};

// The code an error carries wins; without one it is read from the digits of the message, so
// "ORA-00942: ..." gives 942. The result 0 means no code is known, which fits none of the
// predefined exceptions and leaves the error to WHEN OTHERS.
int ErrorCode(const rtl::EDatabaseError& e) {
  if (e.oraCode() != 0) return e.oraCode();
  const QString& m = e.message();
  if (m.startsWith(QLatin1String("ORA-"))) {
    int j = 4;
    while (j < m.size() && m[j].isDigit()) ++j;
    return m.mid(4, j - 4).toInt();
  }
  return 0;
}

// Errors that Oracle reports when it compiles the block, before anything runs: no handler sees them.
bool IsCompileTimeError(const rtl::EDatabaseError& e) {
  // runBlock asks this before it looks for a handler, so that even WHEN OTHERS lets these errors
  // through. Errors raised here with kCompileErrorCode, such as an undeclared record field found
  // while running, count among them.
  const QString& m = e.message();
  return m.startsWith(QLatin1String("PLS-")) || m.startsWith(QLatin1String("ORA-00942")) ||
         m.startsWith(QLatin1String("ORA-00904")) || e.oraCode() == kCompileErrorCode ||
         m.startsWith(QLatin1String("ORA-03001"));  // a construct the database cannot take
}

// Rounds half away from zero on the decimal value, as a NUMBER(p,s) variable takes it.
double RoundTo(double x, int scale) { return RoundNumber(x, scale); }

// Gives a whole value the integer type, so 5.0 becomes 5 while 2.5 stays a float. The bound of
// 9.0e18 lies below the largest 64-bit integer (about 9.22e18), beyond which the cast would be
// undefined.
Variant NumberValue(double x) {
  if (std::floor(x) == x && std::fabs(x) < 9.0e18) return Variant(static_cast<int64_t>(x));
  return Variant(x);
}

// Tries a whole number first, then a decimal point, then a decimal comma: "12" is an integer,
// "2.5" and "2,5" are both 2.5. Digits too many for 64 bits fall through to a double. "1.000,5"
// fails, since replacing the comma leaves two points, and ends as ORA-06502.
Variant ParseNumber(const QString& text) {
  const QString s = text.trimmed();
  bool ok = false;
  const qlonglong i = s.toLongLong(&ok);
  if (ok) return Variant(static_cast<int64_t>(i));
  double d = s.toDouble(&ok);
  if (!ok) d = QString(s).replace(u',', u'.').toDouble(&ok);
  if (!ok) ValueError(QStringLiteral("character to number conversion error"));
  return Variant(d);
}

// Writes a value into a variable of the given type, as PL/SQL converts on assignment. A date
// becomes text in the session's date format, which the database knows (dateToText).
template <class DateToText>
Variant Convert(const VarType& ty, const Variant& v, DateToText dateToText) {
  // NULL fits any type here; whether the variable may hold it is checked by the callers (store and
  // the declarations in runBlock) after the conversion.
  if (v.isNull()) return v;
  // Oracle treats an empty text as NULL, so this has to come before the number and date cases,
  // which would reject it as malformed.
  if (v.type() == Variant::Type::String && v.toString().isEmpty()) return Variant();
  switch (ty.kind) {
    case VarKind::Any:
      return v;
    case VarKind::Number:
    case VarKind::Integer: {
      Variant n;
      switch (v.type()) {
        case Variant::Type::String: n = ParseNumber(v.toString()); break;
        case Variant::Type::Integer: case Variant::Type::Float: n = v; break;
        case Variant::Type::Boolean: n = Variant(static_cast<int64_t>(v.toBool() ? 1 : 0)); break;
        default: ValueError(QStringLiteral("character to number conversion error"));
      }
      int scale = ty.kind == VarKind::Integer ? 0 : ty.scale;
      if (ty.kind == VarKind::Number && ty.precision > 0 && scale < 0) scale = 0;  // NUMBER(p) = NUMBER(p,0)
      // A scale still negative at this point means a plain NUMBER: the value keeps its integer or
      // float type and is neither rounded nor checked for size.
      if (scale < 0) return n;
      const double r = RoundTo(n.toFloat(), scale);
      // The size is checked after rounding, because rounding can add a digit. For NUMBER(5,2) the
      // limit is 10^(5-2) = 1000: 999.99 fits, while 999.996 rounds to 1000 and is refused.
      if (ty.precision > 0 && std::fabs(r) >= std::pow(10.0, ty.precision - scale))
        ValueError(QStringLiteral("number precision too large"));
      return NumberValue(r);
    }
    case VarKind::Varchar:
    case VarKind::Char: {
      if (v.type() == Variant::Type::Boolean) ValueError(QStringLiteral("character string buffer too small"));
      QString s = v.type() == Variant::Type::DateTime ? dateToText(v) : v.toString();
      // A size of zero or less sets no limit. A text that is too long is an error and is not cut,
      // and a CHAR is checked before it is padded: 'ab' in a CHAR(5) becomes 'ab' with three
      // blanks after it.
      if (ty.size > 0 && s.size() > ty.size) ValueError(QStringLiteral("character string buffer too small"));
      if (ty.kind == VarKind::Char && s.size() < ty.size) s = s.leftJustified(ty.size, u' ');
      return Variant(s);
    }
    case VarKind::Date:
      if (v.type() == Variant::Type::DateTime) return v;
      if (v.type() == Variant::Type::String) {
        try {
          return Variant::fromDateTime(v.toDateTime());
        } catch (const rtl::Exception&) {
          // The conversion error is turned into a database error because runBlock catches nothing
          // else; this way a WHEN OTHERS in the block can handle a malformed date.
          throw rtl::EDatabaseError(QStringLiteral("ORA-01861: literal does not match format string"), 1861);
        }
      }
      // A number counts days in the database's form and has to change to the library's form before
      // it becomes a date: -0.75 (29/12/1899 06:00) goes through LibraryDate and is kept as -1.25.
      if (v.isNumeric() && v.type() != Variant::Type::Boolean)  // days, as the database keeps a date
        return Variant::fromDateTime(LibraryDate(v.toFloat()));
      ValueError(QStringLiteral("a BOOLEAN is no date"));
    case VarKind::Boolean:
      if (v.type() == Variant::Type::Boolean) return v;
      if (v.isNumeric()) return Variant(v.toFloat() != 0);
      ValueError(QStringLiteral("a text is no BOOLEAN"));
  }
  return v;
}

// Makes a declared name fit for a bind name: upper case, with each character other than an ASCII
// letter, a digit or an underscore replaced by an underscore, so "v$x" gives "V_X".
QString BindSafe(const QString& name) {
  QString out;
  out.reserve(name.size());
  for (QChar c : name) {
    const QChar u = c.toUpper();
    out += (u.isLetterOrNumber() && u.unicode() < 128) || u == u'_' ? u : QChar(u'_');
  }
  return out;
}

struct Var {
  VarType type;
  Variant value;
  // Refused as a target by store(). Declarations and the FOR counter write the value directly,
  // which is how a constant gets its value at all.
  bool constant = false;
  bool notNull = false;
};

// A loop's record or a %ROWTYPE variable. The two vectors run in parallel: the index that find()
// gives for a column is the index of its value, so both must have the same length.
struct Record {
  std::vector<ColumnInfo> columns;
  std::vector<Variant> values;
  // Ignores case and returns the first match, or -1 when the record has no such column; callers
  // turn -1 into PLS-00302.
  int find(const QString& col) const {
    for (size_t i = 0; i < columns.size(); ++i)
      if (columns[i].name.compare(col, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
  }
  // Replaces the values and leaves the columns alone, so the row must have the shape the columns
  // describe. The loops take both from one result, and storeRow compares the widths first.
  void take(const Row& row) {
    values.resize(row.size());
    for (size_t c = 0; c < row.size(); ++c) values[c] = row[c];
  }
};

// An explicit cursor: its rows are read when it opens and handed out by FETCH.
struct Cursor {
  // Points into the parsed program, which has to outlive the run; RunAnonymousBlock holds it for
  // that time.
  const Decl* decl = nullptr;
  bool open = false;
  ResultSet rows;
  // Index of the row the next FETCH hands out; once it equals the number of rows, the cursor is
  // exhausted.
  size_t next = 0;
  long long fetched = 0;
  int found = -1;  // -1 before the first FETCH
};

// The names of one level: a block, a loop with its record or counter, or the parameters of a
// cursor while its query is built. Maps keep their entries in place, so a pointer from lookup()
// stays good while other names are added.
struct Scope {
  std::map<QString, Var> vars;
  std::map<QString, Record> records;
  std::map<QString, Cursor> cursors;
};

// A user-declared exception on its way to a handler. Unhandled, it reaches the caller as ORA-06510
// (or as the error PRAGMA EXCEPTION_INIT gave it).
class UserError : public rtl::EDatabaseError {
 public:
  // The id, not the text or code, tells one user exception from another: two of them without codes
  // of their own both carry 6510.
  UserError(const QString& text, int code, int id) : rtl::EDatabaseError(text, code), id_(id) {}
  int id() const { return id_; }

 private:
  int id_;
};
rtl::EDatabaseError CursorNotOpen() { return rtl::EDatabaseError(QStringLiteral("ORA-01001: invalid cursor"), 1001); }

// Loop control, on its way to the innermost loop.
struct ExitLoop {};
// Neither loop signal derives from EDatabaseError, so an EXIT or CONTINUE inside a nested block
// passes that block's handlers untouched, and the scopes in between are removed as it unwinds to
// pass().
struct ContinueLoop {};

// A statement being put together: the text and the values its placeholders refer to grow side by
// side.
struct Sql {
  QString text;
  std::vector<BoundParam> binds;
  // A name is added once, however often the text mentions it. evalCond counts on this when it
  // writes the same condition twice into one statement.
  void bind(const QString& name, const Variant& v) {
    for (const BoundParam& b : binds)
      if (b.name == name) return;
    binds.push_back(BoundParam{name, v, BoundParam::Dir::In});
  }
};

// Which naming rules emitInto follows: in Sql a column hides a variable and TRUE and FALSE stay as
// written; in Plsql a declared name is a variable wherever it stands alone.
enum class Ctx { Sql, Plsql };

// The state of a single run. It keeps references to the runner and the program, so both must live
// longer than the object. Control flow follows the statement tree by recursion, and errors, EXIT
// and CONTINUE travel as C++ exceptions.
class Exec {
 public:
  Exec(StatementRunner& runner, const Program& p, const std::vector<BoundParam>& binds)
      : runner_(runner), p_(p), t_(p.toks) {
    for (const BoundParam& b : binds) {
      const QString name = b.name.toUpper();
      // Bind names are compared in upper case; when the same name is passed twice, the first value
      // and direction count.
      if (binds_.count(name)) continue;
      binds_[name] = b.value;
      order_.push_back(BoundParam{name, b.value, b.dir});
    }
    // Checked before a statement runs, so a missing bind leaves the database untouched. Emitting
    // and evaluating can then read binds_ without asking whether the name is there. A bind that
    // the block does not use is accepted.
    for (const QString& name : p.binds)
      if (!binds_.count(name)) throw rtl::EDatabaseError(QStringLiteral("ORA-01008: not all variables bound"), 1008);
  }

  // The caller gets the row count of the last DML statement and the final values of its OUT and IN
  // OUT binds, in the order it passed them. An error that leaves the root block leaves here as
  // well, so no result is returned then.
  ResultSet run() {
    runBlock(p_.root);
    ResultSet rs;
    rs.rowsAffected = lastDml_;
    for (BoundParam& b : order_) {
      if (b.dir == BoundParam::Dir::In) continue;
      b.value = binds_[b.name];
      rs.outParams.push_back(b);
    }
    return rs;
  }

 private:
  StatementRunner& runner_;
  const Program& p_;
  const std::vector<Token>& t_;
  std::map<QString, Variant> binds_;
  std::vector<BoundParam> order_;
  // A deque, because growing it at the end does not move the scopes already there: loops hold
  // references to their record, counter or cursor while the body pushes further scopes.
  std::deque<Scope> scopes_;
  // errors whose handlers are running, innermost last (with the user-declared exception, -1 for none)
  std::vector<std::pair<rtl::EDatabaseError, int>> handling_;
  Variant sqlRowcount_;                        // NULL before the first SQL statement
  // Has a meaning only once sqlRowcount_ is not NULL; sqlDone sets the two together.
  bool sqlFound_ = false;
  // Kept apart from SQL%ROWCOUNT, which SELECT INTO, COMMIT and ROLLBACK also set. After an UPDATE
  // of 3 rows and a COMMIT, SQL%ROWCOUNT is 0 while the caller still gets 3.
  long long lastDml_ = 0;
  // Columns by table name in upper case, for this run. A table that could not be read is
  // remembered with an empty set, so it is not asked for again.
  QHash<QString, QSet<QString>> tableColumns_;

  // Pushes a scope and removes it however the level is left, by an error or an EXIT too. Since
  // scope() gives the top of the stack, it may be used only while no inner scope is open.
  struct ScopeGuard {
    std::deque<Scope>& s;
    explicit ScopeGuard(std::deque<Scope>& d) : s(d) { s.emplace_back(); }
    ~ScopeGuard() { s.pop_back(); }
    Scope& scope() { return s.back(); }
  };

  // ---- names
  struct Found {
    // At most one of the three pointers is set, and none when the name is undeclared. They point
    // into a scope and are good until that scope is removed.
    Var* var = nullptr;
    Record* record = nullptr;
    Cursor* cursor = nullptr;
  };
  // Searches from the innermost level outwards, so an inner variable hides an outer record or
  // cursor of the same name. The comparison is exact, case included.
  Found lookup(const QString& name) {
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
      auto v = it->vars.find(name);
      if (v != it->vars.end()) return Found{&v->second, nullptr, nullptr};
      auto r = it->records.find(name);
      if (r != it->records.end()) return Found{nullptr, &r->second, nullptr};
      auto c = it->cursors.find(name);
      if (c != it->cursors.end()) return Found{nullptr, nullptr, &c->second};
    }
    return Found{};
  }
  // c%FOUND, c%NOTFOUND, c%ISOPEN: -1 unknown, 0 false, 1 true; c%ROWCOUNT as a value.
  static bool isCursorAttr(const QString& a) {
    return a == QLatin1String("ROWCOUNT") || a == QLatin1String("FOUND") || a == QLatin1String("NOTFOUND") ||
           a == QLatin1String("ISOPEN");
  }
  static int cursorAttrBool(const Cursor& c, const QString& attr) {
    // ISOPEN comes first because it is the one attribute that may be asked of a closed cursor; the
    // others raise ORA-01001 there.
    if (attr == QLatin1String("ISOPEN")) return c.open ? 1 : 0;
    if (!c.open) throw CursorNotOpen();
    if (c.found < 0) return -1;
    // Since found is 0 or 1 here, 1 - found is its opposite: after a FETCH past the end, FOUND is
    // 0 and NOTFOUND is 1.
    return attr == QLatin1String("FOUND") ? c.found : 1 - c.found;
  }
  static Variant cursorRowcount(const Cursor& c) {
    if (!c.open) throw CursorNotOpen();
    return Variant(static_cast<int64_t>(c.fetched));
  }
  // Compares the kind as well as the text, so a quoted name or a string literal that reads like a
  // keyword is not taken for one. The index is not checked; callers test it against their range
  // first.
  bool isWord(int k, const char* w) const { return t_[k].kind == Tok::Word && t_[k].text == QLatin1String(w); }
  bool isOp(int k, const char* o) const { return t_[k].kind == Tok::Op && t_[k].text == QLatin1String(o); }
  // A quoted word is a name even if it spells a reserved word; a bare word is one only if it is
  // not reserved.
  bool isNameTok(int k) const {
    return (t_[k].kind == Tok::Word && !IsReserved(t_[k].text)) || t_[k].kind == Tok::QuotedWord;
  }
  // The token exactly as written in the source, with its quotes and letter case, for parts of a
  // statement that pass through unchanged.
  QString raw(int k) const { return p_.source.mid(t_[k].pos, t_[k].len); }

  // The reference points into the hash table and may go stale when another table is added, so it
  // should be used at once, as isColumn does.
  const QSet<QString>& columnsOf(const QString& table) {
    const QString key = table.toUpper();
    auto it = tableColumns_.find(key);
    if (it != tableColumns_.end()) return *it;
    QSet<QString> cols;
    try {
      const ResultSet rs = runner_.runStatement(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table), {});
      for (const ColumnInfo& c : rs.columns) cols.insert(c.name.toUpper());
    } catch (const rtl::EDatabaseError&) {
      // Not a table we can read: the statement itself reports it.
    }
    return *tableColumns_.insert(key, cols);
  }
  // Stops at the first table that has the column, so the tables after it are not asked of the
  // database.
  bool isColumn(const QString& name, const SqlInfo& info) {
    for (const QString& table : info.tables)
      if (columnsOf(table).contains(name.toUpper())) return true;
    return false;
  }

  // ---- SQL text with the block's values as binds
  // A bind that holds a date is written TO_DATE(:X), so that the statement treats it as a date (the
  // adapter types a statement by its text, before values are bound): TO_CHAR, || and date
  // arithmetic then see a date, as Oracle's typed binds do.
  static void emitBind(Sql& out, const QString& bind, const Variant& value) {
    out.bind(bind, value);
    if (value.type() == Variant::Type::DateTime)
      out.text += QStringLiteral("TO_DATE(:") + bind + u')';
    else
      out.text += u':' + bind;
  }
  void emitVar(Sql& out, const QString& name, const Var& v) {
    const QString bind = QStringLiteral("PLSQL_V__") + BindSafe(name);
    if (v.type.kind == VarKind::Boolean) {
      // A BOOLEAN travels as 1, 0 or NULL. With NULL the comparison "= 1" is unknown, so "NOT b"
      // stays unknown too, as PL/SQL has it.
      out.bind(bind, v.value.isNull() ? Variant() : Variant(static_cast<int64_t>(v.value.toBool() ? 1 : 0)));
      out.text += QStringLiteral("(:") + bind + QStringLiteral(" = 1)");
    } else {
      emitBind(out, bind, v.value);
    }
  }
  // The unknown case needs a text of its own: (NULL=1) is neither true nor false, and NOT leaves
  // it unknown.
  static QString BoolSql(int b) {
    return b > 0 ? QStringLiteral("(1=1)") : b == 0 ? QStringLiteral("(1=0)") : QStringLiteral("(NULL=1)");
  }
  // SQL%attribute: -1 unknown, 0 false, 1 true; ROWCOUNT as a value.
  int sqlAttrBool(const QString& attr) const {
    if (attr == QLatin1String("ISOPEN")) return 0;
    // No SQL statement has run yet, so FOUND and NOTFOUND are both unknown rather than false.
    if (sqlRowcount_.isNull()) return -1;
    if (attr == QLatin1String("FOUND")) return sqlFound_ ? 1 : 0;
    return sqlFound_ ? 0 : 1;  // NOTFOUND
  }
  void checkSqlAttr(int k) const {
    const QString& a = t_[k].text;
    if (t_[k].kind != Tok::Word ||
        (a != QLatin1String("ROWCOUNT") && a != QLatin1String("FOUND") && a != QLatin1String("NOTFOUND") &&
         a != QLatin1String("ISOPEN")))
      throw rtl::EDatabaseError(QStringLiteral("PLS-00103: unsupported construct: SQL%") + raw(k), kCompileErrorCode);
  }

  Sql build(Range r, Ctx ctx, const SqlInfo* info, const QString& prefix = QString()) {
    Sql out;
    out.text = prefix;
    emitInto(out, r, ctx, info);
    return out;
  }

  // Walks the tokens of the range and appends each one, either as written or replaced by a bind or
  // a condition. The special forms are tried from the longest down: SQL%attr, cursor%attr,
  // record.field, then the single name; whatever fits none of them is copied.
  void emitInto(Sql& out, Range r, Ctx ctx, const SqlInfo* info) {
    const QString& src = p_.source;
    bool afterSkip = false;
    for (int k = r.b; k < r.e; ++k) {
      if (info && k >= info->skip.b && k < info->skip.e) {
        // The marked part is left out of the text, and a blank takes its place so that the words
        // on either side cannot run together.
        afterSkip = true;
        continue;
      }
      if (k > r.b) {
        if (afterSkip) out.text += u' ';
        // Copies what stands between two tokens, so spacing and line breaks stay as written. A
        // three-token form advances k by 2 when it is replaced, which makes k - 1 its last token
        // here and keeps its inner gaps out of the text.
        out.text += src.mid(t_[k - 1].end(), t_[k].pos - t_[k - 1].end());
      }
      afterSkip = false;
      const Token& tk = t_[k];
      if (tk.kind == Tok::Bind) {
        emitBind(out, tk.text, binds_[tk.text]);
        continue;
      }
      if (tk.kind == Tok::String) {  // plain quotes also for q'[...]' literals
        out.text += u'\'' + QString(tk.text).replace(u'\'', QStringLiteral("''")) + u'\'';
        continue;
      }
      if (tk.kind != Tok::Word && tk.kind != Tok::QuotedWord) {
        out.text += raw(k);
        continue;
      }
      // A name after a dot belongs to what stands before it, so it is copied and not looked up,
      // even if a variable has that name.
      const bool prevDot = k > r.b && isOp(k - 1, ".");
      if (!prevDot && tk.kind == Tok::Word && tk.text == QLatin1String("SQL") && k + 2 < r.e && isOp(k + 1, "%")) {
        checkSqlAttr(k + 2);
        const QString& attr = t_[k + 2].text;
        if (attr == QLatin1String("ROWCOUNT")) {
          out.bind(QStringLiteral("PLSQL_SQL_ROWCOUNT"), sqlRowcount_);
          out.text += QStringLiteral(":PLSQL_SQL_ROWCOUNT");
        } else {
          out.text += BoolSql(sqlAttrBool(attr));
        }
        k += 2;
        continue;
      }
      if (!prevDot && k + 2 < r.e && isOp(k + 1, "%") && isNameTok(k) && t_[k + 2].kind == Tok::Word &&
          isCursorAttr(t_[k + 2].text)) {
        const Found f = lookup(tk.text);
        // If the name is no cursor, nothing is replaced here and the token goes on to the checks
        // for ordinary names.
        if (f.cursor) {
          const QString& attr = t_[k + 2].text;
          if (attr == QLatin1String("ROWCOUNT")) {
            const QString bind = QStringLiteral("PLSQL_C__") + BindSafe(tk.text) + QStringLiteral("__ROWCOUNT");
            out.bind(bind, cursorRowcount(*f.cursor));
            out.text += u':' + bind;
          } else {
            out.text += BoolSql(cursorAttrBool(*f.cursor, attr));
          }
          k += 2;
          continue;
        }
      }
      if (!prevDot) {
        const bool nextDot = k + 2 < r.e && isOp(k + 1, ".") &&
                             (t_[k + 2].kind == Tok::Word || t_[k + 2].kind == Tok::QuotedWord);
        const bool nextParen = k + 1 < r.e && isOp(k + 1, "(");
        const bool named = k + 1 < r.e && isOp(k + 1, "=>");  // "p_x => v": the parameter's name
        if (named) {
          out.text += raw(k);
          continue;
        }
        if (nextDot) {
          const Found f = lookup(tk.text);
          // An alias in the statement hides a loop record of the same name. The name is then
          // copied, and its column follows as written because a dot precedes it.
          const bool aliased = ctx == Ctx::Sql && info &&
                               std::find(info->aliases.begin(), info->aliases.end(), tk.text) != info->aliases.end();
          if (f.record && !aliased) {
            const int col = f.record->find(t_[k + 2].text);
            if (col < 0)
              throw rtl::EDatabaseError(
                  QStringLiteral("PLS-00302: component '%1' must be declared").arg(raw(k + 2)), kCompileErrorCode);
            const QString bind = QStringLiteral("PLSQL_R__") + BindSafe(tk.text) + QStringLiteral("__") + BindSafe(t_[k + 2].text);
            emitBind(out, bind, f.record->values[col]);
            k += 2;
            continue;
          }
        } else if (!nextParen && isNameTok(k) && (ctx == Ctx::Plsql || !info || info->role(k) == Role::Operand)) {
          const Found f = lookup(tk.text);
          // The column test comes last because it may query the database; it is reached only when
          // a variable of that name exists.
          if (f.var && !(ctx == Ctx::Sql && info && isColumn(tk.text, *info))) {
            emitVar(out, tk.text, *f.var);
            continue;
          }
          // SQLERRM and SQLCODE are not reserved: a variable or record declared under either name
          // hides the built-in value.
          if (!f.var && !f.record && tk.kind == Tok::Word &&
              (tk.text == QLatin1String("SQLERRM") || tk.text == QLatin1String("SQLCODE"))) {
            const bool code = tk.text == QLatin1String("SQLCODE");
            const QString bind = code ? QStringLiteral("PLSQL_SQLCODE") : QStringLiteral("PLSQL_SQLERRM");
            out.bind(bind, errorValue(code));
            out.text += u':' + bind;
            continue;
          }
        }
        if (ctx == Ctx::Plsql && tk.kind == Tok::Word &&
            (tk.text == QLatin1String("TRUE") || tk.text == QLatin1String("FALSE"))) {
          out.text += BoolSql(tk.text == QLatin1String("TRUE") ? 1 : 0);
          continue;
        }
      }
      out.text += raw(k);
    }
  }

  // SQLCODE / SQLERRM of the error being handled.
  Variant errorValue(bool code) const {
    if (handling_.empty())
      return code ? Variant(static_cast<int64_t>(0)) : Variant(QStringLiteral("ORA-0000: normal, successful completion"));
    if (handling_.back().second >= 0 && handling_.back().first.oraCode() == 6510)
      return code ? Variant(static_cast<int64_t>(1)) : Variant(QStringLiteral("User-Defined Exception"));
    if (!code) return Variant(handling_.back().first.message());
    const int c = ErrorCode(handling_.back().first);
    // SQLCODE is the negated error number, so 1422 gives -1422; "no data found" is Oracle's
    // exception to the rule, with +100 instead of -1403.
    return Variant(static_cast<int64_t>(c == 1403 ? 100 : -c));
  }

  Sql emitSql(const SqlInfo& info) { return build(info.range, Ctx::Sql, &info); }

  // ---- expressions
  // Values that need no trip to the database: literals, variables, binds, record fields.
  bool quickValue(Range r, Variant& out) {
    // Returning false is no error: the caller then sends the expression to the database. A missing
    // record field or a closed cursor does throw, just as it would in emitInto.
    if (r.size() == 1) {
      const Token& tk = t_[r.b];
      switch (tk.kind) {
        case Tok::Number: out = ParseNumber(tk.text); return true;
        case Tok::String: out = tk.text.isEmpty() ? Variant() : Variant(tk.text); return true;
        case Tok::Bind: out = binds_[tk.text]; return true;
        case Tok::Word:
          if (tk.text == QLatin1String("NULL")) { out = Variant(); return true; }
          if (tk.text == QLatin1String("TRUE") || tk.text == QLatin1String("FALSE")) {
            out = Variant(tk.text == QLatin1String("TRUE"));
            return true;
          }
          [[fallthrough]];
        case Tok::QuotedWord: {
          if (!isNameTok(r.b)) return false;
          const Found f = lookup(tk.text);
          if (!f.var && !f.record && (tk.text == QLatin1String("SQLERRM") || tk.text == QLatin1String("SQLCODE"))) {
            out = errorValue(tk.text == QLatin1String("SQLCODE"));
            return true;
          }
          // A name that is no variable, such as SYSDATE, is left to the database to evaluate.
          if (!f.var) return false;
          out = f.var->value;
          return true;
        }
        default: return false;
      }
    }
    if (r.size() == 3 && isWord(r.b, "SQL") && isOp(r.b + 1, "%") && isWord(r.b + 2, "ROWCOUNT")) {
      out = sqlRowcount_;
      return true;
    }
    // A negative literal comes as two tokens, the sign and the number. The result keeps the
    // literal's type: -5 is an integer, -2.5 a float.
    if (r.size() == 2 && isOp(r.b, "-") && t_[r.b + 1].kind == Tok::Number) {
      out = ParseNumber(t_[r.b + 1].text);
      out = out.type() == Variant::Type::Integer ? Variant(-out.toInt()) : Variant(-out.toFloat());
      return true;
    }
    if (r.size() == 3 && isNameTok(r.b) && isOp(r.b + 1, ".") &&
        (t_[r.b + 2].kind == Tok::Word || t_[r.b + 2].kind == Tok::QuotedWord)) {
      const Found f = lookup(t_[r.b].text);
      if (!f.record) return false;
      const int col = f.record->find(t_[r.b + 2].text);
      if (col < 0)
        throw rtl::EDatabaseError(QStringLiteral("PLS-00302: component '%1' must be declared").arg(raw(r.b + 2)),
                                  kCompileErrorCode);
      out = f.record->values[col];
      return true;
    }
    if (r.size() == 3 && isNameTok(r.b) && isOp(r.b + 1, "%") && isWord(r.b + 2, "ROWCOUNT")) {
      const Found f = lookup(t_[r.b].text);
      if (!f.cursor) return false;
      out = cursorRowcount(*f.cursor);
      return true;
    }
    return false;
  }

  // For values, not conditions: a SELECT list cannot hold a bare condition, so callers send
  // expressions for BOOLEAN targets to evalCond. A result without a row counts as NULL.
  Variant evalValue(Range r) {
    Variant v;
    if (quickValue(r, v)) return v;
    Sql q = build(r, Ctx::Plsql, nullptr, QStringLiteral("SELECT "));
    q.text += QStringLiteral(" FROM DUAL");
    const ResultSet rs = runner_.runStatement(q.text, q.binds);
    if (rs.rows.empty() || rs.rows[0].empty()) return Variant();
    return rs.rows[0][0];
  }

  // A condition: 1 true, 0 false, -1 unknown (NULL). With threeWay false, unknown comes back as 0.
  int evalCond(Range r, bool threeWay) {
    // A lone BOOLEAN variable, TRUE or FALSE, and the attributes below are answered here without a
    // query; in the other cases the database evaluates the condition.
    if (r.size() == 1 && isNameTok(r.b)) {
      const Found f = lookup(t_[r.b].text);
      if (f.var && f.var->type.kind == VarKind::Boolean)
        return f.var->value.isNull() ? (threeWay ? -1 : 0) : (f.var->value.toBool() ? 1 : 0);
    }
    if (r.size() == 1 && (isWord(r.b, "TRUE") || isWord(r.b, "FALSE"))) return isWord(r.b, "TRUE") ? 1 : 0;
    if (r.size() == 3 && isWord(r.b, "SQL") && isOp(r.b + 1, "%") && t_[r.b + 2].kind == Tok::Word &&
        t_[r.b + 2].text != QLatin1String("ROWCOUNT")) {
      checkSqlAttr(r.b + 2);
      const int b = sqlAttrBool(t_[r.b + 2].text);
      return b < 0 && !threeWay ? 0 : b;
    }
    if (r.size() == 3 && isNameTok(r.b) && isOp(r.b + 1, "%") && t_[r.b + 2].kind == Tok::Word &&
        t_[r.b + 2].text != QLatin1String("ROWCOUNT") && isCursorAttr(t_[r.b + 2].text)) {
      const Found f = lookup(t_[r.b].text);
      if (f.cursor) {
        const int b = cursorAttrBool(*f.cursor, t_[r.b + 2].text);
        return b < 0 && !threeWay ? 0 : b;
      }
    }
    Sql q;
    q.text = QStringLiteral("SELECT CASE WHEN ");
    emitInto(q, r, Ctx::Plsql, nullptr);
    // The condition is written twice to tell false from unknown: if it is unknown, NOT of it is
    // unknown too, neither WHEN applies, and CASE without ELSE yields NULL, which comes back as
    // -1.
    if (threeWay) {
      q.text += QStringLiteral(" THEN 1 WHEN NOT (");
      emitInto(q, r, Ctx::Plsql, nullptr);
      q.text += QStringLiteral(") THEN 0 END FROM DUAL");
    } else {
      q.text += QStringLiteral(" THEN 1 ELSE 0 END FROM DUAL");
    }
    const ResultSet rs = runner_.runStatement(q.text, q.binds);
    if (rs.rows.empty() || rs.rows[0].empty() || rs.rows[0][0].isNull()) return threeWay ? -1 : 0;
    return rs.rows[0][0].toInt() != 0 ? 1 : 0;
  }

  // Several expressions at once (arguments of a call): quick ones locally, the rest in one SELECT.
  // A call with named arguments or left-out defaults goes to the procedure in the order of its
  // registered parameters; the values come back in the order of the call's arguments.
  void callWithParams(const Stmt& s, std::vector<Variant>& args) {
    bool named = false;
    for (const QString& n : s.argNames) named = named || !n.isEmpty();
    const std::vector<server::ProcParam> params = runner_.procedureParams(s.procName);
    bool defaults = args.size() < params.size();
    // True only if arguments are missing at the end and each of those parameters has a default; a
    // single one without a default makes it false.
    for (size_t q = args.size(); q < params.size(); ++q) defaults = defaults && params[q].defaultValue.has_value();
    auto wrong = [&] {
      throw rtl::EDatabaseError(
          QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(s.procName.toUpper()),
          kCompileErrorCode);
    };
    // The plain call: arguments by position with none to fill in go straight through, and the
    // procedure writes its results into args itself.
    if (!named && !defaults) {
      if (args.size() < params.size()) wrong();  // a parameter without default left out
      runner_.callProcedure(s.procName, args);  // it checks the number of arguments
      return;
    }
    // No parameters can mean a procedure that takes none or a name that does not exist; asking the
    // runner keeps the two errors apart.
    if (params.empty() && !runner_.isProcedure(s.procName))
      throw rtl::EDatabaseError(QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(s.procName.toUpper()),
                                kCompileErrorCode);
    // Also guarantees that an argument passed by position has a slot, since its index is used as
    // the parameter's index below.
    if (args.size() > params.size()) wrong();
    // The parameter each argument goes to. For P(a, b DEFAULT 2, c) called as P(1, c => 3), slotOf
    // becomes {0, 2}, the default fills slot 1, and the procedure gets {1, 2, 3}.
    std::vector<int> slotOf(args.size(), -1);
    std::vector<bool> given(params.size(), false);
    for (size_t k = 0; k < args.size(); ++k) {
      int p = static_cast<int>(k);
      if (k < s.argNames.size() && !s.argNames[k].isEmpty()) {
        p = -1;
        for (size_t q = 0; q < params.size(); ++q)
          if (params[q].name.compare(s.argNames[k], Qt::CaseInsensitive) == 0) p = static_cast<int>(q);
        if (p < 0) wrong();
      }
      if (given[static_cast<size_t>(p)])
        throw rtl::EDatabaseError(QStringLiteral("PLS-00703: multiple instances of named argument in list"),
                                  kCompileErrorCode);
      given[static_cast<size_t>(p)] = true;
      slotOf[k] = p;
    }
    std::vector<Variant> full(params.size());
    for (size_t q = 0; q < params.size(); ++q) {
      if (given[q]) continue;
      if (!params[q].defaultValue) wrong();
      full[q] = *params[q].defaultValue;
    }
    for (size_t k = 0; k < args.size(); ++k) full[static_cast<size_t>(slotOf[k])] = args[k];
    runner_.callProcedure(s.procName, full);
    // The call may have changed the values in full; they go back through the same mapping, so the
    // caller can match them with its own arguments by position.
    for (size_t k = 0; k < args.size(); ++k) args[k] = full[static_cast<size_t>(slotOf[k])];
  }

  std::vector<Variant> evalValues(const std::vector<Range>& ranges) {
    std::vector<Variant> out(ranges.size());
    // Positions of the expressions that need the database. They share one SELECT, whose column j
    // belongs to the expression remote[j]; for (1, f(x), y + 1) the list is {1, 2}, and a single
    // query fetches both.
    std::vector<size_t> remote;
    for (size_t i = 0; i < ranges.size(); ++i)
      if (!quickValue(ranges[i], out[i])) remote.push_back(i);
    if (remote.empty()) return out;
    Sql q;
    q.text = QStringLiteral("SELECT ");
    for (size_t j = 0; j < remote.size(); ++j) {
      if (j) q.text += QStringLiteral(", ");
      emitInto(q, ranges[remote[j]], Ctx::Plsql, nullptr);
    }
    q.text += QStringLiteral(" FROM DUAL");
    const ResultSet rs = runner_.runStatement(q.text, q.binds);
    for (size_t j = 0; j < remote.size(); ++j)
      out[remote[j]] = !rs.rows.empty() && j < rs.rows[0].size() ? rs.rows[0][j] : Variant();
    return out;
  }

  // ---- assignment
  void store(const Ref& ref, const Variant& v) {
    // Binds and record fields carry no declared type, so they take the value as it comes, apart
    // from an empty text becoming NULL. A variable converts it and enforces its constraints.
    if (ref.bind) {
      binds_[ref.name] = v.type() == Variant::Type::String && v.toString().isEmpty() ? Variant() : v;
      return;
    }
    if (!ref.field.isEmpty()) {
      const Found f = lookup(ref.name);
      if (!f.record)
        throw rtl::EDatabaseError(QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(ref.name), kCompileErrorCode);
      const int col = f.record->find(ref.field);
      if (col < 0)
        throw rtl::EDatabaseError(QStringLiteral("PLS-00302: component '%1' must be declared").arg(ref.field), kCompileErrorCode);
      f.record->values[static_cast<size_t>(col)] = v.type() == Variant::Type::String && v.toString().isEmpty() ? Variant() : v;
      return;
    }
    const Found f = lookup(ref.name);
    if (!f.var)
      throw rtl::EDatabaseError(QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(ref.name), kCompileErrorCode);
    if (f.var->constant)
      throw rtl::EDatabaseError(
          QStringLiteral("PLS-00363: expression '%1' cannot be used as an assignment target").arg(ref.name), kCompileErrorCode);
    // Converted into a copy first, so that a value that does not fit, or a NULL that is not
    // allowed, leaves the variable with its old value.
    Variant c = Convert(f.var->type, v, [this](const Variant& d) { return dateText(d); });
    if (c.isNull() && f.var->notNull) ValueError(QStringLiteral("NULL into a NOT NULL variable"));
    f.var->value = c;
  }
  // TO_CHAR without a format uses the session's date format, which is why this is a query and not
  // a local conversion. If no row comes back, the value's own text is used.
  QString dateText(const Variant& d) {
    const ResultSet rs = runner_.runStatement(QStringLiteral("SELECT TO_CHAR(TO_DATE(:PLSQL_DATE)) FROM DUAL"),
                                              {BoundParam{QStringLiteral("PLSQL_DATE"), d, BoundParam::Dir::In}});
    return rs.rows.empty() || rs.rows[0].empty() ? d.toString() : rs.rows[0][0].toString();
  }
  // Decides whether the right-hand side of an assignment is evaluated as a condition or as a
  // value. Binds are untyped, so they count as values.
  bool isBooleanTarget(const Ref& ref) {
    if (ref.bind) return false;
    const Found f = lookup(ref.name);
    return f.var && f.var->type.kind == VarKind::Boolean;
  }
  Variant boolValue(int b) { return b < 0 ? Variant() : Variant(b > 0); }

  // ---- statements
  void runBlock(const BlockNode& b) {
    ScopeGuard guard(scopes_);
    for (const Decl& d : b.decls) {
      // An exception needs no entry in the scope, since RAISE and the handlers carry its id.
      if (d.kind == DeclKind::Exception) continue;
      if (d.kind == DeclKind::Cursor) {
        // Declaring a cursor runs nothing; its query is built and run on OPEN or in a cursor loop,
        // with the values the variables have then.
        guard.scope().cursors[d.name].decl = &d;
        continue;
      }
      if (d.kind == DeclKind::RowType) {
        Record rec;
        rec.columns = rowtypeColumns(d);
        rec.values.assign(rec.columns.size(), Variant());
        guard.scope().records[d.name] = std::move(rec);
        continue;
      }
      Var v;
      v.type = d.type;
      v.notNull = d.notNull;
      if (!d.init.empty()) {
        // Asked three-way, so that an unknown condition initialises a BOOLEAN with NULL rather
        // than FALSE.
        const Variant init = d.type.kind == VarKind::Boolean ? boolValue(evalCond(d.init, true)) : evalValue(d.init);
        v.value = Convert(d.type, init, [this](const Variant& dt) { return dateText(dt); });
        if (v.value.isNull() && d.notNull) ValueError(QStringLiteral("NULL into a NOT NULL variable"));
      }
      v.constant = d.constant;
      // Added after its initialiser has been evaluated, so in an inner block "x NUMBER := x" reads
      // the outer x. Later declarations can use this one.
      guard.scope().vars[d.name] = v;
    }
    if (!b.hasExceptionPart) {
      runStmts(b.body);
      return;
    }
    // The error is copied out so that the handler runs after the catch clause has ended. The copy
    // is a plain EDatabaseError and loses the id of a user exception, hence the separate variable.
    std::optional<rtl::EDatabaseError> caught;
    const Handler* handler = nullptr;
    int user = -1;
    try {
      runStmts(b.body);
    } catch (const rtl::EDatabaseError& e) {
      if (IsCompileTimeError(e)) throw;
      const auto* ue = dynamic_cast<const UserError*>(&e);
      user = ue ? ue->id() : -1;
      handler = match(b.handlers, e, user);
      // Thrown on as the original object, so that a user exception keeps its id for the handlers
      // of the enclosing block.
      if (!handler) throw;
      caught.emplace(e);
    }
    if (!handler) return;
    // Makes the error visible to SQLERRM, SQLCODE and a RAISE without a name while the handler
    // runs. Pop removes it even if the handler fails, which brings back the error of an outer
    // handler.
    handling_.emplace_back(*caught, user);
    struct Pop {
      std::vector<std::pair<rtl::EDatabaseError, int>>& v;
      ~Pop() { v.pop_back(); }
    } pop{handling_};
    // Outside the try block, so an error raised in a handler goes to the enclosing block and not
    // to a sibling handler.
    runStmts(handler->body);
  }

  // The columns of a record declared as a table's or a cursor's %ROWTYPE.
  std::vector<ColumnInfo> rowtypeColumns(const Decl& d) {
    if (d.rowtypeCursor) {
      const Found f = lookup(d.rowtypeOf.toUpper());
      if (f.cursor) return cursorQuery(*f.cursor->decl, nullptr, true).columns;
    }
    return runner_.runStatement(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(d.rowtypeOf), {}).columns;
  }

  // A cursor's query, run with its parameters as variables of their own (the arguments of the OPEN or
  // FOR that `s` is, their defaults for those it leaves out); `describe` only asks for its columns.
  ResultSet cursorQuery(const Decl& d, const Stmt* s, bool describe) {
    std::vector<Variant> args;
    std::vector<int> slotOf;
    std::vector<bool> given(d.params.size(), false);
    auto wrong = [&] {
      throw rtl::EDatabaseError(
          QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(d.name), kCompileErrorCode);
    };
    if (s) {
      // The arguments are evaluated before the parameters get their scope, so in "c(x)" the x is
      // the caller's, even if the cursor has a parameter called x.
      args = evalValues(s->args);
      if (args.size() > d.params.size()) wrong();
      for (size_t k = 0; k < args.size(); ++k) {
        int p = static_cast<int>(k);
        if (k < s->argNames.size() && !s->argNames[k].isEmpty()) {
          p = -1;
          for (size_t q = 0; q < d.params.size(); ++q)
            if (d.params[q].name == s->argNames[k]) p = static_cast<int>(q);
          if (p < 0 || given[static_cast<size_t>(p)]) wrong();
        }
        given[static_cast<size_t>(p)] = true;
        slotOf.push_back(p);
      }
    }
    // The parameters live only while the query is built and run. They are added one by one, so a
    // default can refer to a parameter before it.
    ScopeGuard guard(scopes_);
    for (size_t q = 0; q < d.params.size(); ++q) {
      const Decl& p = d.params[q];
      Var v;
      v.type = p.type;
      Variant value;
      if (given[q]) {
        for (size_t k = 0; k < slotOf.size(); ++k)
          if (slotOf[k] == static_cast<int>(q)) value = args[k];
      } else if (!p.init.empty()) {
        value = evalValue(p.init);
      } else if (!describe) {
        wrong();
      }
      v.value = Convert(p.type, value, [this](const Variant& dt) { return dateText(dt); });
      guard.scope().vars[p.name] = v;
    }
    Sql q = emitSql(d.query);
    // Wrapped so that the database reports the columns and returns no rows; parameters without a
    // value may stay NULL for this.
    if (describe) q.text = QStringLiteral("SELECT * FROM (") + q.text + QStringLiteral(") WHERE 1 = 0");
    return runner_.runStatement(q.text, q.binds);
  }

  Cursor& cursorNamed(const QString& name) {
    const Found f = lookup(name);
    if (!f.cursor) throw rtl::EDatabaseError(QStringLiteral("PLS-00456: item '%1' is not a cursor").arg(name), kCompileErrorCode);
    return *f.cursor;
  }
  static void refuseOpen(const Cursor& c) {
    if (c.open) throw rtl::EDatabaseError(QStringLiteral("ORA-06511: PL/SQL: cursor already open"), 6511);
  }

  // A row into the targets of an INTO: a record takes the whole row, field by field.
  void storeRow(const std::vector<Ref>& into, const Row& row) {
    size_t want = into.size();
    Record* rec = nullptr;
    if (into.size() == 1 && into[0].record) {
      rec = lookup(into[0].name).record;
      want = rec ? rec->columns.size() : 0;
    }
    // The widths are compared before anything is written, so a row that does not fit leaves the
    // targets as they were.
    if (row.size() < want) throw rtl::EDatabaseError(QStringLiteral("ORA-00947: not enough values"), 947);
    if (row.size() > want) throw rtl::EDatabaseError(QStringLiteral("ORA-00913: too many values"), 913);
    if (rec) {
      rec->take(row);
      return;
    }
    // Stored from left to right; if one value cannot be converted, the targets before it already
    // hold their new values.
    for (size_t i = 0; i < into.size(); ++i) store(into[i], row[i]);
  }

  // One pass of a loop's body: false when an EXIT ends the loop.
  bool pass(const Stmts& body) {
    // The try block surrounds a single pass, so CONTINUE abandons just the rest of the body and
    // counts as a normal end, after which the loop goes on.
    try {
      runStmts(body);
    } catch (const ExitLoop&) {
      return false;
    } catch (const ContinueLoop&) {
    }
    return true;
  }

  // The first handler that fits wins, in the order written. A null result means the block does not
  // handle the error.
  static const Handler* match(const std::vector<Handler>& handlers, const rtl::EDatabaseError& e, int user) {
    const int code = ErrorCode(e);
    for (const Handler& h : handlers) {
      for (const UserException& u : h.users)
        if ((user >= 0 && u.id == user) || (u.code > 0 && code == u.code)) return &h;
      for (const QString& name : h.names) {
        if (name == QLatin1String("OTHERS")) return &h;
        // NO_DATA_FOUND answers to 100 as well as 1403, since Oracle uses both numbers for it.
        for (const Predefined& p : kPredefined)
          if (name == QLatin1String(p.name) && (code == p.code || (p.code == 1403 && code == 100))) return &h;
      }
    }
    return nullptr;
  }

  void runStmts(const Stmts& ss) {
    for (const auto& s : ss) runStmt(*s);
  }

  // Sets what SQL%ROWCOUNT, SQL%FOUND and SQL%NOTFOUND report; lastDml_ is left to the DML case.
  void sqlDone(long long rows) {
    sqlRowcount_ = Variant(static_cast<int64_t>(rows));
    sqlFound_ = rows > 0;
  }

  // Runs one statement and returns when the next may follow. RAISE, EXIT, CONTINUE and errors
  // leave by exception instead, so nothing after them in the same list runs.
  void runStmt(const Stmt& s) {
    switch (s.kind) {
      case StmtKind::Null:
        return;
      case StmtKind::Assign: {
        const Variant v = isBooleanTarget(s.target) ? boolValue(evalCond(s.expr, true)) : evalValue(s.expr);
        store(s.target, v);
        return;
      }
      case StmtKind::If:
        // The conditions are evaluated in order and only as far as the first true one; an unknown
        // condition counts as not true.
        for (const auto& [cond, body] : s.branches)
          if (evalCond(cond, false) == 1) {
            runStmts(body);
            return;
          }
        runStmts(s.elseBody);
        return;
      case StmtKind::ForQuery: {
        const Sql q = emitSql(s.sql);
        // The rows are read before the first pass, so changes the body makes to the table do not
        // alter the loop. The record's scope comes afterwards, so the query cannot refer to its
        // own loop record.
        const ResultSet rs = runner_.runStatement(q.text, q.binds);
        ScopeGuard guard(scopes_);
        Record& rec = guard.scope().records[s.loopVar];
        rec.columns = rs.columns;
        for (const auto& row : rs.rows) {
          rec.take(row);
          if (!pass(s.body)) break;
        }
        return;
      }
      case StmtKind::ForCursor: {
        Cursor& c = cursorNamed(s.procName);
        refuseOpen(c);
        const ResultSet rs = cursorQuery(*c.decl, &s, false);
        // Marked open only after the query has succeeded, so a failing query leaves the cursor
        // closed and usable again.
        c.open = true;
        c.fetched = 0;
        c.found = -1;
        // Closes the cursor when the loop ends by itself, by EXIT or by an error; otherwise the
        // next OPEN would fail with ORA-06511.
        struct Closer {
          Cursor& c;
          ~Closer() { c.open = false; }
        } closer{c};
        ScopeGuard guard(scopes_);
        Record& rec = guard.scope().records[s.loopVar];
        rec.columns = rs.columns;
        for (const auto& row : rs.rows) {
          rec.take(row);
          ++c.fetched;
          c.found = 1;
          if (!pass(s.body)) break;
        }
        return;
      }
      case StmtKind::While:
        // Evaluated anew before each pass; an unknown condition ends the loop just as a false one
        // does.
        while (evalCond(s.expr, false) == 1)
          if (!pass(s.body)) break;
        return;
      case StmtKind::Loop:
        while (pass(s.body)) {
        }
        return;
      case StmtKind::Exit:
        if (s.expr.empty() || evalCond(s.expr, false) == 1) throw ExitLoop{};
        return;
      case StmtKind::Continue:
        if (s.expr.empty() || evalCond(s.expr, false) == 1) throw ContinueLoop{};
        return;
      case StmtKind::Open: {
        Cursor& c = cursorNamed(s.procName);
        refuseOpen(c);
        c.rows = cursorQuery(*c.decl, &s, false);
        // Set after the query, as in the cursor loop. The counters below start afresh, so a cursor
        // opened again begins at its first row.
        c.open = true;
        c.next = 0;
        c.fetched = 0;
        c.found = -1;
        return;
      }
      case StmtKind::Fetch: {
        Cursor& c = cursorNamed(s.procName);
        if (!c.open) throw CursorNotOpen();
        if (c.next >= c.rows.rows.size()) {
          // Fetching past the end is no error: the targets keep their old values and %NOTFOUND
          // turns true, which is what the usual EXIT WHEN tests.
          c.found = 0;
          return;
        }
        storeRow(s.into, c.rows.rows[c.next]);
        // The position and the count advance only after the row has been stored, so a FETCH whose
        // conversion fails has not consumed its row.
        ++c.next;
        ++c.fetched;
        c.found = 1;
        return;
      }
      case StmtKind::Close: {
        Cursor& c = cursorNamed(s.procName);
        if (!c.open) throw CursorNotOpen();
        c.open = false;
        // Releases the rows, which were held in memory since the OPEN.
        c.rows = ResultSet();
        return;
      }
      case StmtKind::Savepoint:
        // A savepoint's name is an identifier, which a bind cannot stand for, so it goes into the
        // text itself.
        runner_.runStatement(QStringLiteral("SAVEPOINT ") + s.procName, {});
        return;
      case StmtKind::RollbackTo:
        runner_.runStatement(QStringLiteral("ROLLBACK TO SAVEPOINT ") + s.procName, {});
        return;
      case StmtKind::ForRange: {
        // The bounds are evaluated once, before the counter exists, so changing the variables they
        // came from does not alter the number of passes. Fractions are rounded: 1.5..3.4 runs for
        // 2 and 3.
        const std::vector<Variant> bounds = evalValues({s.lo, s.hi});
        if (bounds[0].isNull() || bounds[1].isNull()) ValueError(QStringLiteral("FOR loop bound is NULL"));
        const auto lo = static_cast<int64_t>(RoundTo(bounds[0].toFloat(), 0));
        const auto hi = static_cast<int64_t>(RoundTo(bounds[1].toFloat(), 0));
        ScopeGuard guard(scopes_);
        Var& v = guard.scope().vars[s.loopVar];
        v.type.kind = VarKind::Integer;
        // Makes store() refuse an assignment to the counter in the body with PLS-00363; the loop
        // itself sets the value directly.
        v.constant = true;
        // REVERSE still takes the lower bound first: 1..3 runs 3, 2, 1. If the lower bound is
        // above the upper one, there is no pass in either direction.
        for (int64_t i = s.reverse ? hi : lo; s.reverse ? i >= lo : i <= hi; s.reverse ? --i : ++i) {
          v.value = Variant(i);
          if (!pass(s.body)) break;
        }
        return;
      }
      case StmtKind::Block:
        runBlock(*s.block);
        return;
      case StmtKind::Dml: {
        Sql q = emitSql(s.sql);
        // RETURNING ... INTO: the row written comes back in binds of the statement's own
        for (size_t i = 0; i < s.into.size(); ++i) {
          const QString bind = QStringLiteral("PLSQL_RET_%1").arg(i + 1);
          // For two targets this appends " INTO :PLSQL_RET_1, :PLSQL_RET_2". The numbered names
          // tie each returned value to its target by position.
          q.text += (i ? QStringLiteral(", :") : QStringLiteral(" INTO :")) + bind;
          q.binds.push_back(BoundParam{bind, Variant(), BoundParam::Dir::Out});
        }
        const ResultSet rs = runner_.runStatement(q.text, q.binds);
        // Recorded before the returned values are stored, so a handler for a failed conversion
        // still sees the rows the statement changed.
        sqlDone(rs.rowsAffected);
        lastDml_ = rs.rowsAffected;
        for (size_t i = 0; i < s.into.size(); ++i) {
          const QString bind = QStringLiteral("PLSQL_RET_%1").arg(i + 1);
          for (const BoundParam& b : rs.outParams)
            if (b.name.compare(bind, Qt::CaseInsensitive) == 0) store(s.into[i], b.value);
        }
        return;
      }
      case StmtKind::SelectInto: {
        const Sql q = emitSql(s.sql);
        const ResultSet rs = runner_.runStatement(q.text, q.binds);
        if (rs.rows.empty()) {
          // Set before the throw, so the handler for NO_DATA_FOUND reads SQL%ROWCOUNT as 0; for
          // TOO_MANY_ROWS below it reads 1.
          sqlDone(0);
          throw NoDataFound();
        }
        if (rs.rows.size() > 1) {
          sqlDone(1);
          throw TooManyRows();
        }
        storeRow(s.into, rs.rows[0]);
        sqlDone(1);
        return;
      }
      case StmtKind::Call: {
        std::vector<Variant> args = evalValues(s.args);
        callWithParams(s, args);
        for (size_t i = 0; i < s.argRefs.size() && i < args.size(); ++i) {
          if (!s.argRefs[i].first) continue;
          const Ref& ref = s.argRefs[i].second;
          if (!ref.bind) {
            const Found f = lookup(ref.name);
            // Each argument that is a plain reference is written back, whatever its parameter's
            // direction. Constants and names that are no variables are passed over, because
            // store() would reject them although the call is valid.
            if (!f.var || f.var->constant) continue;
          }
          store(ref, args[i]);
        }
        return;
      }
      case StmtKind::Commit:
        runner_.commit();
        // Afterwards SQL%ROWCOUNT is 0 and no longer NULL, so SQL%FOUND is false rather than
        // unknown.
        sqlDone(0);
        return;
      case StmtKind::Rollback:
        runner_.rollback();
        sqlDone(0);
        return;
      case StmtKind::Raise:
        if (s.exceptionName.isEmpty()) {
          if (handling_.empty())
            throw rtl::EDatabaseError(
                QStringLiteral("PLS-00367: a RAISE statement with no exception name must be inside an exception handler"),
                kCompileErrorCode);
          const auto& [e, user] = handling_.back();
          // The error kept in handling_ is a plain copy without the id, so the user exception is
          // built again; otherwise an outer handler that names it would not match.
          if (user >= 0) throw UserError(e.message(), e.oraCode(), user);
          throw rtl::EDatabaseError(e);
        }
        if (s.user.id >= 0) {
          // The number is padded to five digits, as Oracle writes it: 54 gives "ORA-00054: ".
          if (s.user.code > 0)
            throw UserError(QStringLiteral("ORA-%1: ").arg(s.user.code, 5, 10, QChar(u'0')), s.user.code, s.user.id);
          throw UserError(QStringLiteral("ORA-06510: PL/SQL: unhandled user-defined exception"), 6510, s.user.id);
        }
        for (const Predefined& p : kPredefined)
          if (s.exceptionName == QLatin1String(p.name)) throw rtl::EDatabaseError(QString::fromLatin1(p.text), p.code);
        return;
      case StmtKind::RaiseAppError: {
        const std::vector<Variant> a = evalValues(s.args);
        if (a[0].isNull()) ValueError(QStringLiteral("error number is NULL"));
        const double codeValue = a[0].isNumeric() ? a[0].toFloat() : ParseNumber(a[0].toString()).toFloat();
        const auto code = static_cast<long long>(RoundTo(codeValue, 0));
        // Oracle reserves -20999 to -20000 for this call. The error carries the positive number,
        // so -20001 is thrown as "ORA-20001: ..." with code 20001, and SQLCODE negates it again.
        if (code < -20999 || code > -20000)
          throw rtl::EDatabaseError(
              QStringLiteral("ORA-21000: error number argument to raise_application_error of %1 is out of range").arg(code),
              21000);
        QString text = a[1].toString();
        // A longer message is cut to 2048 characters and not refused.
        if (text.size() > 2048) text.truncate(2048);
        throw rtl::EDatabaseError(QStringLiteral("ORA-%1: %2").arg(-code).arg(text), static_cast<int>(-code));
      }
    }
  }
};

// Parsing happens outside the lock, so a long block does not hold up other threads. Two threads
// may then parse the same text at once; the later result replaces the earlier one, and both stay
// usable. If parsing throws, nothing is cached.
std::shared_ptr<const Program> ParseCached(const QString& block) {
  static std::mutex mutex;
  static QHash<QString, std::shared_ptr<const Program>> cache;
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.constFind(block);
    if (it != cache.constEnd()) return *it;
  }
  std::shared_ptr<const Program> p = Parse(block);
  std::lock_guard<std::mutex> lock(mutex);
  // A full cache is emptied as a whole. Programs still running are unaffected, as each run holds
  // its own shared pointer.
  if (cache.size() >= 512) cache.clear();
  cache.insert(block, p);
  return p;
}

}  // namespace

ResultSet RunAnonymousBlock(StatementRunner& runner, const QString& block, const std::vector<BoundParam>& binds) {
  // This pointer keeps the program alive until run() has returned, which Exec needs: its token
  // reference and its cursors point into the program.
  const std::shared_ptr<const Program> program = ParseCached(block);
  Exec exec(runner, *program, binds);
  return exec.run();
}

}  // namespace db::adapter
