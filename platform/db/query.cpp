// Queries with parameters, update objects and the stored-procedure object.
#include "platform/db/query.h"

#include <QRegularExpression>
#include <algorithm>
#include <unordered_map>

#include "platform/db/origins.h"
#include "platform/db/own_writes.h"
#include "platform/db/save_check.h"

#include "platform/rtl/format.h"

namespace db {

using rtl::EDatabaseError;

namespace {

// The connection's own-write count when a dataset last read its rows (or read back a row it wrote).
std::unordered_map<const TDataSet*, uint64_t>& ReadCounts() {
  static std::unordered_map<const TDataSet*, uint64_t> counts;
  return counts;
}

// Where the columns a query read last come from, as its engine told (db/origins.h), and their names.
struct ReadOrigin {
  ColumnOrigins origins;
  std::vector<QString> names;
};
std::unordered_map<const TDataSet*, ReadOrigin>& ReadOrigins() {
  static std::unordered_map<const TDataSet*, ReadOrigin> origins;
  return origins;
}

// The entry of the query that opened last (a query closed and opened for every look finds it again
// without hashing); a query that goes takes its entry with it.
struct LastReadCount {
  const TDataSet* dataSet = nullptr;
  uint64_t* count = nullptr;
};
LastReadCount& LastRead() {
  static LastReadCount last;
  return last;
}
uint64_t& ReadCountOf(const TDataSet* ds) {
  LastReadCount& last = LastRead();
  if (last.dataSet != ds) last = {ds, &ReadCounts()[ds]};
  return *last.count;
}

bool IsNameChar(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '$' || c == '#'; }

QString Prefixed(const QString& name, const QString& text) { return name.isEmpty() ? text : name + ": " + text; }

bool IsBlank(const QString& s) {
  for (QChar c : s)
    if (!c.isSpace()) return false;
  return true;
}

// The first word of a statement, past blanks and comments, upper-case.
QString FirstWord(const QString& sql) {
  int i = 0, n = sql.size();
  for (;;) {
    while (i < n && sql[i].isSpace()) ++i;
    if (i + 1 < n && sql[i] == '-' && sql[i + 1] == '-') {
      while (i < n && sql[i] != '\n') ++i;
    } else if (i + 1 < n && sql[i] == '/' && sql[i + 1] == '*') {
      int e = sql.indexOf(QLatin1String("*/"), i + 2);
      i = e < 0 ? n : e + 2;
    } else {
      break;
    }
  }
  int s = i;
  while (i < n && IsNameChar(sql[i])) ++i;
  return sql.mid(s, i - s).toUpper();
}

BoundParam::Dir DirOf(TParamType t) {
  switch (t) {
    case TParamType::ptOutput: return BoundParam::Dir::Out;
    case TParamType::ptInputOutput: return BoundParam::Dir::InOut;
    default: return BoundParam::Dir::In;
  }
}

// A parameter's value as its DataType asks for it.
Variant Typed(const TParam& p) {
  const Variant& v = p.Value;
  if (v.isNull()) return v;
  try {
    switch (p.DataType) {
      case TFieldType::ftInteger: return v.type() == Variant::Type::Integer ? v : Variant(v.toInt());
      case TFieldType::ftFloat:
      case TFieldType::ftCurrency: return v.type() == Variant::Type::Float ? v : Variant(v.toFloat());
      case TFieldType::ftDateTime:
        return v.type() == Variant::Type::DateTime ? v : Variant::fromDateTime(v.toDateTime());
      case TFieldType::ftString:
      case TFieldType::ftMemo: {
        QString s = v.toString();
        return s.isEmpty() ? Variant() : Variant(s);
      }
      case TFieldType::ftBlob: return Variant(v.toBlob());
      default: break;
    }
  } catch (const rtl::EConvertError& e) {
    throw EDatabaseError(QStringLiteral("Parameter '%1': %2").arg(p.Name, e.message()));
  }
  if (v.type() == Variant::Type::String && v.toString().isEmpty()) return Variant();
  return v;
}

}  // namespace

// ---------------------------------------------------------------- TParams

QStringList TParams::Names(const QString& sql) {
  QStringList names;
  const int n = sql.size();
  int i = 0;
  while (i < n) {
    const QChar c = sql[i];
    if ((c == 'q' || c == 'Q') && i + 2 < n && sql[i + 1] == '\'' && (i == 0 || !IsNameChar(sql[i - 1]) ||
                                                                   ((sql[i - 1] == 'n' || sql[i - 1] == 'N') &&
                                                                    (i == 1 || !IsNameChar(sql[i - 2]))))) {
      // q'[...]': quotes inside do not end it, only the closing delimiter and a quote
      const QChar open = sql[i + 2];
      const QChar close = open == '[' ? QChar(']') : open == '(' ? QChar(')') : open == '{' ? QChar('}')
                          : open == '<' ? QChar('>') : open;
      int e = i + 3;
      while (e + 1 < n && !(sql[e] == close && sql[e + 1] == '\'')) ++e;
      i = e + 2;
      continue;
    }
    if (c == '\'') {
      ++i;
      while (i < n) {
        if (sql[i] == '\'') {
          if (i + 1 < n && sql[i + 1] == '\'') {
            i += 2;
            continue;
          }
          break;
        }
        ++i;
      }
      ++i;
    } else if (c == '"') {
      int e = sql.indexOf('"', i + 1);
      i = e < 0 ? n : e + 1;
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      while (i < n && sql[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      int e = sql.indexOf(QLatin1String("*/"), i + 2);
      i = e < 0 ? n : e + 2;
    } else if (c == ':') {
      if (i + 1 < n && sql[i + 1] == ':') {
        i += 2;
        continue;
      }
      int s = i + 1, e = s;
      while (e < n && IsNameChar(sql[e])) ++e;
      if (e > s) {
        QString name = sql.mid(s, e - s);
        bool seen = false;
        for (const QString& x : names)
          if (x.compare(name, Qt::CaseInsensitive) == 0) seen = true;
        if (!seen) names << name;
      }
      i = e > s ? e : i + 1;
    } else {
      ++i;
    }
  }
  return names;
}

void TParams::ParseSQL(const QString& sql) {
  std::vector<TParam> next;
  for (const QString& name : Names(sql)) {
    TParam p;
    if (TParam* old = FindParam(name)) p = *old;
    p.Name = name;
    next.push_back(std::move(p));
  }
  items_ = std::move(next);
}

TParam* TParams::FindParam(const QString& name) {
  for (auto& p : items_)
    if (p.Name.size() == name.size() && (p.Name == name || p.Name.compare(name, Qt::CaseInsensitive) == 0)) return &p;
  return nullptr;
}

TParam& TParams::ParamByName(const QString& name) {
  if (TParam* p = FindParam(name)) return *p;
  throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

std::vector<BoundParam> TParams::bound() const {
  std::vector<BoundParam> r;
  bound(r);
  return r;
}

void TParams::bound(std::vector<BoundParam>& into) const {
  into.resize(items_.size());
  for (size_t k = 0; k < items_.size(); ++k) {
    const TParam& p = items_[k];
    BoundParam& b = into[k];
    // (a name written in capitals, as most are, is taken as it is; the one passed last time stays)
    if (b.name.constData() != p.Name.constData() || b.name.size() != p.Name.size()) {
      bool upper = true;
      for (QChar c : p.Name)
        if (c.unicode() >= 'a') {
          upper = false;
          break;
        }
      b.name = upper ? p.Name : p.Name.toUpper();
    }
    b.value = Typed(p);
    b.dir = DirOf(p.ParamType);
  }
}

// ---------------------------------------------------------------- TQuery

// The query's link to its master data source: the master's moves and changes reopen the query.
class TQuery::MasterLink : public DataSetObserver {
 public:
  explicit MasterLink(TQuery* q) : q_(q) {}
  void activeChanged(TDataSet&) override { q_->followMaster(); }
  void dataSetChanged(TDataSet&) override { q_->followMaster(); }
  void scrolled(TDataSet&) override { q_->followMaster(); }
  void recordChanged(TDataSet&, TField* field) override {
    if (!field) q_->followMaster();  // the record as a whole (editing began), not one field's value
  }
  void dataSourceDestroyed(TDataSource& ds) override {
    if (q_->master_ == &ds) q_->master_ = nullptr;
  }

 private:
  TQuery* q_;
};

TQuery::TQuery() {
  // As on the original platform: changing the text of an open query closes it.
  SQL.OnChange = [this] {
    if (Active()) Close();
  };
}

TQuery::~TQuery() {
  if (LastRead().dataSet == this) LastRead() = {};
  ReadCounts().erase(this);
  ReadOrigins().erase(this);
  if (master_ && masterLink_) master_->removeLink(masterLink_.get());
  master_ = nullptr;
  CloseForDestroy();
}

void TQuery::SetDataSource(TDataSource* ds) {
  if (ds == master_) return;
  // a master chain that comes back to this query would reopen it for ever
  for (TDataSource* s = ds; s;) {
    TDataSet* m = s->DataSet();
    if (m == this) throw EDatabaseError(Prefixed(Name, QStringLiteral("Circular datalinks are not allowed")));
    auto* q = dynamic_cast<TQuery*>(m);
    s = q ? q->master_ : nullptr;
  }
  if (!masterLink_) masterLink_ = std::make_unique<MasterLink>(this);
  if (master_) master_->removeLink(masterLink_.get());
  master_ = ds;
  if (master_) master_->addLink(masterLink_.get());
}

void TQuery::paramsFromMaster() {
  TDataSet* m = master_ ? master_->DataSet() : nullptr;
  if (!m || !m->Active()) return;
  for (int k = 0; k < params_.Count(); ++k) {
    TParam& p = params_[k];
    if (TField* f = m->FindField(p.Name)) p.Value = f->Value();
  }
}

void TQuery::followMaster() {
  TDataSet* m = master_ ? master_->DataSet() : nullptr;
  if (!Active() || !m || !m->Active()) return;
  DisableControls();
  try {
    Close();
    Open();
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
}

void TQuery::syncParams() {
  if (SQL.version() == paramsVersion_) return;
  params_.ParseSQL(text());
  paramsVersion_ = SQL.version();
}

const QString& TQuery::text() {
  if (SQL.version() != textVersion_) {
    text_ = SQL.Text();
    textVersion_ = SQL.version();
  }
  return text_;
}

TParams& TQuery::Params() {
  syncParams();
  return params_;
}

TDatabase& TQuery::Database() const {
  TDatabase* db = TDatabase::Find(DatabaseName);
  if (!db) throw EDatabaseError(Prefixed(Name, QStringLiteral("Database '%1' not found").arg(DatabaseName)));
  return *db;
}

void TQuery::InternalOpen(ResultSet& rs) {
  TDatabase& db = Database();
  Engine& e = db.engine();
  syncParams();
  const QString text = this->text();
  if (IsBlank(text)) throw EDatabaseError(Prefixed(Name, QStringLiteral("No SQL statement available")));
  paramsFromMaster();
  const uint64_t readAt = OwnWriteCount(e);
  params_.bound(bound_);
  e.executeInto(text, bound_, rs);
  if (rs.columns.empty())
    throw EDatabaseError(Prefixed(Name, QStringLiteral("The statement returns no result set to open (use ExecSQL)")));
  ReadCountOf(this) = readAt;
  // where its fields come from (the names again only when the engine tells of other columns)
  ColumnOrigins origins = LastOrigins(e);
  ReadOrigin& read = ReadOrigins()[this];
  if (read.origins != origins || read.names.size() != rs.columns.size()) {
    read.names.clear();
    read.names.reserve(rs.columns.size());
    for (const ColumnInfo& c : rs.columns) read.names.push_back(c.name);
    read.origins = std::move(origins);
  }
  db.registerDataSet(this);
  registeredDb_ = &db;
}

void TQuery::InternalClose() {
  if (registeredDb_) registeredDb_->unregisterDataSet(this);
  registeredDb_ = nullptr;
}

TDatabase* TQuery::ApplyDatabase() {
  if (UpdateObject && !UpdateObject->DatabaseName.isEmpty()) return TDatabase::Find(UpdateObject->DatabaseName);
  return TDatabase::Find(DatabaseName);
}

void TQuery::InternalApplyRecord(TUpdateKind kind) { TDataSet::InternalApplyRecord(kind); }

void TQuery::ExecSQL() {
  TDatabase& db = Database();
  Engine& e = db.engine();
  syncParams();
  const QString text = this->text();
  if (IsBlank(text)) throw EDatabaseError(Prefixed(Name, QStringLiteral("No SQL statement available")));
  // (the vector of the last run again: a loop of writes makes no new one, and the names it holds stay)
  params_.bound(bound_);
  ResultSet rs = e.execute(text, bound_);
  rowsAffected_ = rs.rowsAffected;
  for (const BoundParam& out : rs.outParams)
    if (TParam* p = params_.FindParam(out.name)) p->Value = out.value;
}


// ---------------------------------------------------------------- the lost-update check

// The top level of an UPDATE statement's text: the table (with its alias), the assignments and the
// condition, cut at SET and WHERE outside quotes, comments and parentheses. Empty when the text is
// no plain UPDATE.
struct UpdateParts {
  QString table;
  QStringList assignments;   // "COL = expression", in order
  QString where;
};

// Calls f(position, length, quoted) for each stretch of the text in turn: code, or a quote or a
// comment (quoted true).
template <typename F>
void eachCode(const QString& sql, F f) {
  const int n = sql.size();
  int i = 0, start = 0;
  while (i < n) {
    const QChar c = sql[i];
    int skipTo = -1;
    if (c == '\'') {
      int e = i + 1;
      while (e < n) {
        if (sql[e] == '\'') {
          if (e + 1 < n && sql[e + 1] == '\'') {
            e += 2;
            continue;
          }
          break;
        }
        ++e;
      }
      skipTo = e + 1;
    } else if (c == '"') {
      const int e = sql.indexOf('"', i + 1);
      skipTo = e < 0 ? n : e + 1;
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      const int e = sql.indexOf('\n', i);
      skipTo = e < 0 ? n : e;
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      const int e = sql.indexOf(QLatin1String("*/"), i + 2);
      skipTo = e < 0 ? n : e + 2;
    }
    if (skipTo < 0) {
      ++i;
      continue;
    }
    if (i > start) f(start, i - start, false);
    f(i, std::min(skipTo, n) - i, true);
    i = start = std::min(skipTo, n);
  }
  if (n > start) f(start, n - start, false);
}

UpdateParts SplitUpdate(const QString& sql) {
  UpdateParts parts;
  if (FirstWord(sql) != QLatin1String("UPDATE")) return parts;
  // the positions of SET, WHERE and the commas of the assignments at depth 0
  int depth = 0, set = -1, where = -1;
  std::vector<int> commas;
  eachCode(sql, [&](int pos, int len, bool quoted) {
    if (quoted) return;
    for (int k = pos; k < pos + len; ++k) {
      const QChar c = sql[k];
      if (c == '(') ++depth;
      else if (c == ')') --depth;
      else if (depth == 0 && c == ',' && set >= 0 && where < 0) commas.push_back(k);
      else if (depth == 0 && c.isLetter() && (k == 0 || !IsNameChar(sql[k - 1]))) {
        int e = k;
        while (e < pos + len && IsNameChar(sql[e])) ++e;
        const QString w = sql.mid(k, e - k).toUpper();
        if (w == QLatin1String("SET") && set < 0) set = e;
        else if (w == QLatin1String("WHERE") && set >= 0 && where < 0) where = k;
        k = e - 1;
      }
    }
  });
  if (set < 0) return parts;
  static const QRegularExpression update(QStringLiteral("\\bUPDATE\\b"), QRegularExpression::CaseInsensitiveOption);
  const int updateEnd = sql.indexOf(update) + 6;
  const int setWord = set - 3;
  parts.table = sql.mid(updateEnd, setWord - updateEnd).trimmed();
  const int setEnd = where < 0 ? sql.size() : where;
  int from = set;
  commas.push_back(setEnd);
  for (int c : commas) {
    parts.assignments << sql.mid(from, c - from).trimmed();
    from = c + 1;
  }
  if (where >= 0) parts.where = sql.mid(where + 5).trimmed();
  while (parts.where.endsWith(';')) parts.where.chop(1);
  return parts;
}

// The expression with every bind of a new value (":X") made the bind of the value as read (":OLD_X").
QString AsRead(const QString& expr) {
  QString out;
  eachCode(expr, [&](int pos, int len, bool quoted) {
    if (quoted) {
      out += expr.mid(pos, len);
      return;
    }
    for (int k = pos; k < pos + len; ++k) {
      const QChar c = expr[k];
      out += c;
      if (c != ':' || (k + 1 < pos + len && expr[k + 1] == ':') || (k > 0 && expr[k - 1] == ':')) continue;
      int e = k + 1;
      while (e < pos + len && IsNameChar(expr[e])) ++e;
      const QString name = expr.mid(k + 1, e - k - 1);
      if (name.isEmpty()) continue;
      if (!name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive) && !name.at(0).isDigit()) out += QStringLiteral("OLD_");
      out += name;
      k = e - 1;
    }
  });
  return out;
}

// ---------------------------------------------------------------- TUpdateSQL

rtl::TStringList& TUpdateSQL::SQL(TUpdateKind kind) {
  switch (kind) {
    case TUpdateKind::ukInsert: return InsertSQL;
    case TUpdateKind::ukDelete: return DeleteSQL;
    default: return ModifySQL;
  }
}

namespace {

// The binds of a statement from the current record of the dataset: ":FIELD" the new value,
// ":OLD_FIELD" the value as read.
// The binds of a statement's names (as written, and upper-case as the engine takes them) from the
// current record: ":OLD_X" the value of field X as read, ":X" its value now.
std::vector<BoundParam> BindRecord(TDataSet* ds, const QString& who, const QStringList& names, const std::vector<QString>& upper) {
  std::vector<BoundParam> binds;
  binds.reserve(static_cast<size_t>(names.size()));
  for (qsizetype k = 0; k < names.size(); ++k) {
    const QString& name = names[k];
    TField* f = nullptr;
    bool old = false;
    if (name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) {
      f = ds->FindField(name.mid(4));
      old = f != nullptr;
    }
    if (!f) f = ds->FindField(name);
    if (!f)
      throw EDatabaseError(QStringLiteral("%1: parameter '%2' matches no field of %3")
                               .arg(who, name, ds->Name.isEmpty() ? QStringLiteral("the dataset") : ds->Name));
    if (old) {
      binds.push_back(BoundParam{upper[static_cast<size_t>(k)], ds->currentOldValue(f->Index()), BoundParam::Dir::In});
    } else {
      const Variant* v = ds->currentValuePtr(f->Index());
      binds.push_back(BoundParam{upper[static_cast<size_t>(k)], v ? *v : Variant(), BoundParam::Dir::In});
    }
  }
  return binds;
}

// A bind of a statement read once: its name as the engine takes it, and the field it names (":OLD_X"
// names X's value as read, unless the dataset has a field OLD_X).
struct RecordBind {
  QString name, upper, field;
  bool old = false;
};

std::vector<RecordBind> RecordBinds(const QStringList& names) {
  std::vector<RecordBind> binds;
  binds.reserve(static_cast<size_t>(names.size()));
  for (const QString& n : names) {
    RecordBind b{n, n.toUpper(), n, false};
    if (n.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) {
      b.field = n.mid(4);
      b.old = true;
    }
    binds.push_back(std::move(b));
  }
  return binds;
}

std::vector<QString> UpperNames(const QStringList& names) {
  std::vector<QString> upper;
  upper.reserve(static_cast<size_t>(names.size()));
  for (const QString& n : names) upper.push_back(n.toUpper());
  return upper;
}

std::vector<BoundParam> BindRecord(TDataSet* ds, const QString& who, const QString& text) {
  const QStringList names = TParams::Names(text);
  return BindRecord(ds, who, names, UpperNames(names));
}

// The table a statement writes, as the engines name where a column comes from: upper-case, with
// its schema when the statement gives one, without quotes or comments.
QString WrittenTable(const QString& table) {
  QString bare = table;
  static const QRegularExpression comment(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression space(QStringLiteral("\\s+"));
  bare.remove(comment);
  bare = bare.trimmed().section(space, 0, 0).toUpper();
  bare.remove(QLatin1Char('"'));
  return bare;
}

// Whether a field was read from the column `column` of the table `table` (written as the statement
// writes it: with or without its schema), as the engine told when the field's query opened.
bool ReadFrom(const TField& f, const QString& table, const QString& column) {
  if (f.FieldKind() != TFieldKind::fkData || f.Unlogged) return false;
  const auto it = ReadOrigins().find(f.DataSet());
  if (it == ReadOrigins().end() || !it->second.origins) return false;
  const ReadOrigin& read = it->second;
  for (size_t c = 0; c < read.names.size() && c < read.origins->size(); ++c) {
    if (read.names[c].compare(f.FieldName(), Qt::CaseInsensitive) != 0) continue;
    const ColumnOrigin& o = (*read.origins)[c];
    if (o.empty() || o.column != column) return false;
    if (o.table == table) return true;
    return !table.contains(QLatin1Char('.')) && o.table.endsWith(QLatin1Char('.') + table);
  }
  return false;
}

const QString kChangedByAnother = QStringLiteral(
    "Este registro foi alterado ou excluído por outro usuário depois que esta janela o leu. "
    "Nada foi gravado: cancele a alteração e abra o registro novamente para ver os dados atuais.");

}  // namespace

std::optional<bool>& RefuseUncheckedSaves() {
  static std::optional<bool> refuse;
  return refuse;
}

namespace {

bool RefusesUnchecked() {
  static const bool tests = qEnvironmentVariableIsSet("KOLVA_TEST_SAVE_CHECK");
  return RefuseUncheckedSaves().value_or(tests);
}

// A column a modify statement writes from fields, and the field that read it (none: not read).
struct WrittenColumn {
  QString table, column, bare, expr;   // the table written; the column as written, its bare name; the value
  TField* read = nullptr;
  bool ofItself = false;               // the value is made of that field alone
};

// For each column a modify statement writes from the window's fields: the field in which the window
// read that column (as the engine told where each field comes from, whatever the shape of the query:
// inline views, joins, aliases), or none when the window did not read it (a field read through an
// expression, SUBSTR(T.OBSERVACAO, 1, 255), a column of another table, a calculated field).
std::vector<WrittenColumn> WrittenColumns(TDataSet* DataSet, const QString& text) {
  std::vector<WrittenColumn> out;
  if (!DataSet) return out;
  const UpdateParts parts = SplitUpdate(text);
  if (parts.table.isEmpty() || parts.where.isEmpty()) return out;
  const QString table = WrittenTable(parts.table);
  for (const QString& a : parts.assignments) {
    const int eq = a.indexOf('=');
    if (eq <= 0) continue;
    const QString column = a.left(eq).trimmed();
    const QString expr = a.mid(eq + 1).trimmed();
    // the fields the value is made of (":OLD_X" is X as read); a value of no field (a constant, the
    // clock, a sequence) rests on nothing the window read
    std::vector<TField*> fields;
    for (const QString& n : TParams::Names(expr)) {
      TField* f = n.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive) ? DataSet->FindField(n.mid(4)) : nullptr;
      if (!f) f = DataSet->FindField(n);
      if (f) fields.push_back(f);
    }
    if (fields.empty()) continue;
    WrittenColumn w;
    w.table = table;
    w.column = column;
    w.expr = expr;
    if (column.startsWith('(')) {
      out.push_back(w);   // (A, B) = (...): which value goes where is not told
      continue;
    }
    const QString bare = column.section(QLatin1Char('.'), -1).remove(QLatin1Char('"')).trimmed().toUpper();
    w.bare = bare;
    for (TField* f : fields)
      if (!w.read && ReadFrom(*f, table, bare)) w.read = f;
    for (int k = 0; !w.read && k < DataSet->FieldCount(); ++k)
      if (ReadFrom(DataSet->Fields(k), table, bare) && DataSet->Fields(k).FieldName().compare(bare, Qt::CaseInsensitive) == 0)
        w.read = &DataSet->Fields(k);
    for (int k = 0; !w.read && k < DataSet->FieldCount(); ++k)
      if (ReadFrom(DataSet->Fields(k), table, bare)) w.read = &DataSet->Fields(k);
    w.ofItself = fields.size() == 1 && fields.front() == w.read;
    out.push_back(w);
  }
  return out;
}

}  // namespace

QStringList UncheckedColumns(TUpdateSQL& u, TDataSet* ds) {
  QStringList out;
  const QString text = u.ModifySQL.Text();
  if (FirstWord(text) != QLatin1String("UPDATE")) return out;
  for (const WrittenColumn& w : WrittenColumns(ds ? ds : u.DataSet, text))
    if (!w.read) out << w.column;
  return out;
}

QStringList UncheckedSaves() {
  QStringList out;
  for (const auto& [ds, read] : ReadOrigins()) {
    auto* q = dynamic_cast<TQuery*>(const_cast<TDataSet*>(ds));
    if (!q || !q->Active() || !q->UpdateObject) continue;
    const QStringList columns = UncheckedColumns(*q->UpdateObject, q);
    if (!columns.isEmpty()) out << (q->Name.isEmpty() ? QStringLiteral("?") : q->Name) + QStringLiteral(": ") + columns.join(QStringLiteral(", "));
  }
  out.sort();
  return out;
}

// Before a modify statement writes the row, the row must still hold, for every column the
// statement writes from the window's fields, the value the window read: otherwise another desk
// changed it since, and writing would put back what that desk wrote over. The check reads the row
// FOR UPDATE inside the write's transaction (which takes the write lock), so nothing can change it
// between the check and the write. A column that this connection itself changed since the dataset
// read the row (a trigger or server code of its own save) is no other desk's change; only that
// column is excused.
void TUpdateSQL::checkUnchanged(TDatabase& db, const QString& text) {
  const UpdateParts parts = SplitUpdate(text);
  if (parts.table.isEmpty() || parts.where.isEmpty()) return;
  const std::vector<WrittenColumn> written = WrittenColumns(DataSet, text);
  QStringList tests, unchecked;
  std::vector<const WrittenColumn*> tested;
  for (const WrittenColumn& w : written) {
    if (!w.read) {
      unchecked << w.column;
      continue;
    }
    const QString old = QStringLiteral(":OLD_") + w.read->FieldName();
    // the column holds the value read, or (a value of the field itself that the statement changes,
    // TRUNC(:DATA), NVL(:X, 0)) what the statement makes of it
    if (w.ofItself)
      tests << QStringLiteral("GREATEST(DECODE(%1, %2, 1, 0), DECODE(%1, %3, 1, 0))").arg(w.column, AsRead(w.expr), old);
    else
      tests << QStringLiteral("DECODE(%1, %2, 1, 0)").arg(w.column, old);
    tested.push_back(&w);
  }
  const QString who = Name.isEmpty() ? QStringLiteral("TUpdateSQL") : Name;
  if (!unchecked.isEmpty() && RefusesUnchecked())
    throw EDatabaseError(QStringLiteral("%1: a gravação escreve %2 sem que a janela tenha lido essa coluna de %3; não há como "
                                        "verificar se outro usuário a alterou. Leia a coluna na consulta da janela.")
                             .arg(who, unchecked.join(QStringLiteral(", ")), WrittenTable(parts.table)));
  if (tests.isEmpty()) return;
  const QString check = QStringLiteral("SELECT %1 FROM %2 WHERE %3 FOR UPDATE")
                            .arg(tests.join(QStringLiteral(", ")), parts.table, parts.where);
  ResultSet rs = db.engine().execute(check, BindRecord(DataSet, who, check));
  if (rs.rows.empty()) throw EDatabaseError(kChangedByAnother);
  // one column per written column (a product of them all would nest too deep for a wide table)
  const Row& row = rs.rows.front();
  const auto read = ReadCounts().find(DataSet);
  const uint64_t readAt = read == ReadCounts().end() ? 0 : read->second;
  for (size_t k = 0; k < row.size() && k < tested.size(); ++k) {
    if (!row[k].isNull() && row[k].toInt() == 1) continue;
    if (OwnColumnWrite(db.engine(), tested[k]->table.toStdString(), tested[k]->bare.toStdString()) > readAt) continue;
    throw EDatabaseError(kChangedByAnother);
  }
}

// After an insert or a modify wrote the row: what the database now holds in each column the modify
// statement writes from one field (as the database stored it: rounded to the column's scale,
// truncated to the day, filled by the database), read by the modify statement's condition with the
// row's new values, becomes that field's value as read once the change is committed, so that the
// next change of the row is checked against what is stored.
struct TUpdateSQL::Plan {
  unsigned version = ~0u;
  QString text;
  QString word;                     // the first word, upper-case
  bool blank = true;                // no statement at all
  bool dml = false;                 // a plain INSERT, UPDATE or DELETE
  std::vector<RecordBind> binds;    // the binds
  // The read-back of the modify statement: the columns written from one field each, the fields, and
  // the select of those columns by the statement's condition with its binds.
  bool readBack = false;
  QStringList backFields;
  QString backSql;
  QStringList backNames;
  std::vector<QString> backUpper;
};

std::shared_ptr<const TUpdateSQL::Plan> TUpdateSQL::plan(TUpdateKind kind) {
  auto& p = plans_[static_cast<int>(kind)];
  rtl::TStringList& sql = SQL(kind);
  if (p && p->version == sql.version()) return p;
  auto next = std::make_shared<Plan>();
  next->version = sql.version();
  next->text = sql.Text();
  next->word = FirstWord(next->text);
  next->blank = IsBlank(next->text);
  next->dml = next->word == QLatin1String("INSERT") || next->word == QLatin1String("UPDATE") ||
              next->word == QLatin1String("DELETE");
  next->binds = RecordBinds(TParams::Names(next->text));
  if (kind == TUpdateKind::ukModify) {
    const UpdateParts parts = SplitUpdate(next->text);
    if (!parts.table.isEmpty() && !parts.where.isEmpty()) {
      QStringList columns;
      for (const QString& a : parts.assignments) {
        const int eq = a.indexOf('=');
        if (eq <= 0) continue;
        const QString column = a.left(eq).trimmed();
        const QStringList names = TParams::Names(a.mid(eq + 1));
        if (column.startsWith('(') || names.size() != 1 || names.front().startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) continue;
        columns << column;
        next->backFields << names.front();
      }
      if (!columns.isEmpty()) {
        next->readBack = true;
        next->backSql = QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(columns.join(QStringLiteral(", ")), parts.table, parts.where);
        next->backNames = TParams::Names(next->backSql);
        next->backUpper = UpperNames(next->backNames);
      }
    }
  }
  p = std::move(next);
  return p;
}

// After an insert or a modify wrote the row: what the database now holds in each column the modify
// statement writes from one field (as the database stored it: rounded to the column's scale,
// truncated to the day, filled by the database), read by the modify statement's condition with the
// row's new values, becomes that field's value as read once the change is committed, so that the
// next change of the row is checked against what is stored.
void TUpdateSQL::readBack(TDatabase& db) {
  const std::shared_ptr<const Plan> plan = this->plan(TUpdateKind::ukModify);
  const Plan& p = *plan;
  if (!p.readBack) return;
  std::vector<int> fields;
  std::vector<int> at;   // the place of each field's column in the select
  for (qsizetype k = 0; k < p.backFields.size(); ++k) {
    TField* f = DataSet->FindField(p.backFields[k]);
    if (!f || f->FieldKind() != TFieldKind::fkData || f->Unlogged) continue;
    fields.push_back(f->Index());
    at.push_back(static_cast<int>(k));
  }
  if (fields.empty()) return;
  std::vector<BoundParam> binds;
  binds.reserve(static_cast<size_t>(p.backNames.size()));
  for (qsizetype k = 0; k < p.backNames.size(); ++k) {
    const QString& name = p.backNames[k];
    TField* f = DataSet->FindField(name);
    if (!f && name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) f = DataSet->FindField(name.mid(4));
    if (!f) return;
    binds.push_back(BoundParam{p.backUpper[static_cast<size_t>(k)], DataSet->currentValue(f->Index()), BoundParam::Dir::In});
  }
  // A row inserted without its key (the database gives it) is not found by a condition on its key:
  // no round trip to read nothing.
  if (!binds.empty() && std::all_of(binds.begin(), binds.end(), [](const BoundParam& b) { return b.value.isNull(); })) return;
  try {
    const ResultSet rs = db.engine().execute(p.backSql, binds);
    if (rs.rows.size() != 1) return;
    const Row& row = rs.rows.front();
    for (size_t k = 0; k < fields.size(); ++k)
      if (static_cast<size_t>(at[k]) < row.size()) DataSet->storeCurrentValue(fields[k], row[static_cast<size_t>(at[k])]);
    ReadCounts()[DataSet] = OwnWriteCount(db.engine());
  } catch (const EDatabaseError&) {
    // what is read back only spares a later check a false alarm: the write stands without it
  }
}

// The binds of one statement for one set of fields of one dataset: the field each bind takes its
// value from, found once, and the binds themselves (their names made once; each row gives only the
// values).
struct TUpdateSQL::Bound {
  unsigned version = ~0u;           // of the statement's text
  uint64_t fields = 0;              // the dataset's fields (TDataSet::fieldsStamp)
  TQuery* query = nullptr;          // the dataset as a query (its database), when it is one
  std::vector<std::pair<int, bool>> at;   // each bind's field, and whether it takes the value as read
  std::vector<BoundParam> binds;
  bool busy = false;                // its binds are being run
};

void TUpdateSQL::Apply(TUpdateKind kind) {
  static const char* kinds[] = {"modify", "insert", "delete"};
  auto who = [this] { return Name.isEmpty() ? QStringLiteral("TUpdateSQL") : Name; };
  if (!DataSet) throw EDatabaseError(QStringLiteral("%1: no dataset").arg(who()));
  const std::shared_ptr<const Plan> plan = this->plan(kind);
  const Plan& p = *plan;
  const QString& text = p.text;
  if (p.blank)
    throw EDatabaseError(QStringLiteral("%1: no %2 statement").arg(who(), QLatin1String(kinds[static_cast<int>(kind)])));
  std::shared_ptr<Bound>& slot = bound_[static_cast<int>(kind)];
  if (!slot) slot = std::make_shared<Bound>();
  // (a statement run from within another one's run while that one's binds are in use makes its own)
  Bound spare;
  Bound& b = slot->busy ? spare : *slot;
  struct Busy {
    Bound& b;
    explicit Busy(Bound& b) : b(b) { b.busy = true; }
    ~Busy() { b.busy = false; }
  } busy(b);
  const uint64_t stamp = DataSet->fieldsStamp();
  if (b.version != p.version || b.fields != stamp || b.at.size() != p.binds.size() || b.binds.size() != p.binds.size()) {
    b.at.clear();
    b.binds.clear();
    b.at.reserve(p.binds.size());
    b.binds.reserve(p.binds.size());
    for (const RecordBind& r : p.binds) {
      TField* f = r.old ? DataSet->FindField(r.field) : nullptr;
      const bool old = f != nullptr;
      if (!f) f = DataSet->FindField(r.name);
      if (!f)
        throw EDatabaseError(QStringLiteral("%1: parameter '%2' matches no field of %3")
                                 .arg(who(), r.name, DataSet->Name.isEmpty() ? QStringLiteral("the dataset") : DataSet->Name));
      b.at.emplace_back(f->Index(), old);
      b.binds.push_back(BoundParam{r.upper, Variant(), BoundParam::Dir::In});
    }
    b.query = dynamic_cast<TQuery*>(DataSet);
    b.version = p.version;
    b.fields = stamp;
  }
  for (size_t k = 0; k < b.at.size(); ++k) {
    const auto [i, old] = b.at[k];
    if (old) {
      b.binds[k].value = DataSet->currentOldValue(i);
    } else {
      if (const Variant* v = DataSet->currentValuePtr(i))
        b.binds[k].value = *v;
      else
        b.binds[k].value = Variant();
    }
  }
  const std::vector<BoundParam>& binds = b.binds;
  TDatabase* db = nullptr;
  if (!DatabaseName.isEmpty()) {
    db = TDatabase::Find(DatabaseName);
    if (!db) throw EDatabaseError(QStringLiteral("%1: Database '%2' not found").arg(who(), DatabaseName));
  } else if (b.query) {
    db = &b.query->Database();
  } else {
    throw EDatabaseError(QStringLiteral("%1: no database to write to").arg(who()));
  }
  const QString& word = p.word;
  const bool dml = p.dml;
  Engine& e = db->engine();
  // the check and the write go together: in the caller's transaction, else in one of their own
  const bool checked = kind == TUpdateKind::ukModify && word == QLatin1String("UPDATE");
  const bool own = checked && !e.inTransaction();
  if (own) e.startTransaction();
  try {
    if (checked) checkUnchanged(*db, text);
    ResultSet rs = e.execute(text, binds);
    if (dml && rs.rowsAffected == 0)
      throw EDatabaseError(QStringLiteral("Update failed: the %1 statement of %2 wrote no row")
                               .arg(QLatin1String(kinds[static_cast<int>(kind)]), who()));
    if (dml && kind != TUpdateKind::ukDelete) readBack(*db);
  } catch (...) {
    if (own && e.inTransaction()) {
      try {
        e.rollback();
      } catch (...) {
      }
    }
    throw;
  }
  if (own && e.inTransaction()) {
    try {
      e.commit();
    } catch (...) {
      if (e.inTransaction()) {
        try {
          e.rollback();
        } catch (...) {
        }
      }
      throw;
    }
  }
}

// ---------------------------------------------------------------- TStoredProc

TParam& TStoredProc::ParamByName(const QString& name) {
  for (auto& p : Params)
    if (p.Name.compare(name, Qt::CaseInsensitive) == 0) return p;
  throw EDatabaseError(Prefixed(Name, QStringLiteral("Parameter '%1' not found").arg(name)));
}

void TStoredProc::ExecProc() {
  TDatabase* db = TDatabase::Find(DatabaseName);
  if (!db) throw EDatabaseError(Prefixed(Name, QStringLiteral("Database '%1' not found").arg(DatabaseName)));
  if (StoredProcName.trimmed().isEmpty()) throw EDatabaseError(Prefixed(Name, QStringLiteral("No stored procedure name")));
  std::vector<BoundParam> binds;
  for (const auto& p : Params) binds.push_back(BoundParam{p.Name.toUpper(), Typed(p), DirOf(p.ParamType)});
  ResultSet rs = db->engine().callProcedure(StoredProcName.trimmed(), binds);
  // Out values by name; nameless ones in the order of the out parameters.
  size_t nextOut = 0;
  for (const BoundParam& out : rs.outParams) {
    TParam* target = nullptr;
    if (!out.name.isEmpty()) {
      for (auto& p : Params)
        if (p.Name.compare(out.name, Qt::CaseInsensitive) == 0) target = &p;
    } else {
      for (; nextOut < Params.size() && !target; ++nextOut)
        if (Params[nextOut].ParamType != TParamType::ptInput) target = &Params[nextOut];
    }
    if (target) target->Value = out.value;
  }
}

}  // namespace db
