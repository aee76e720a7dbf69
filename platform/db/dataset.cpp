// Datasets held in memory: rows, the current record, states and events, the cached-update log.
#include "platform/db/dataset.h"

#include <unordered_map>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/rtl/format.h"

namespace db {

using rtl::EDatabaseError;

struct TDataSet::Row {
  TBookmark id = 0;
  db::Row values;             // a view of the rows read (Impl::read), or values of its own
  TUpdateStatus status = TUpdateStatus::usUnmodified;
  unsigned long long seq = 0;  // order of the row's first cached change
  // Only a row that was changed has these (most rows of a list never are).
  struct Change {
    db::Row old;              // the values as read, while the row has a cached change
    // What the database holds for fields of the row after its change was applied (read back by the
    // update object): CommitUpdates takes them as the values read.
    std::vector<std::pair<int, Variant>> stored;
  };
  std::unique_ptr<Change> change;
  Change& changed() {
    if (!change) change = std::make_unique<Change>();
    return *change;
  }
  bool hasOld() const { return change && !change->old.empty(); }
};

namespace {

// The rows' storage: blocks that never move, so a row's address stays while the dataset is open.
// The rows read at an opening take one block of their count; rows added later, blocks of their own.
template <typename T>
class Blocks {
 public:
  void reserve(size_t n) {
    if (n > spare()) add(n);
  }
  // n rows one after the other (of one block), as made; nullptr for none.
  T* take(size_t n) {
    if (n == 0) return nullptr;
    reserve(n);
    auto& last = blocks_.back();
    T* rows = last.first.get() + last.second;
    last.second += n;
    return rows;
  }
  T& emplace_back() {
    if (spare() == 0) add(std::max<size_t>(64, used_ / 2));
    return blocks_.back().first[blocks_.back().second++];
  }
  // A small block (of the few rows of a look by key) stays for the next opening, emptied.
  void clear() {
    if (blocks_.size() == 1 && sizes_[0] <= kKept) {
      for (size_t k = 0; k < blocks_[0].second; ++k) blocks_[0].first[k] = T{};
      blocks_[0].second = 0;
      used_ = sizes_[0];
      return;
    }
    blocks_.clear();
    sizes_.clear();
    used_ = 0;
  }

 private:
  std::vector<std::pair<std::unique_ptr<T[]>, size_t>> blocks_;   // each block and how much of it is used
  static constexpr size_t kKept = 64;
  std::vector<size_t> sizes_;
  size_t used_ = 0;
  size_t spare() const { return blocks_.empty() ? 0 : sizes_.back() - blocks_.back().second; }
  void add(size_t n) {
    blocks_.emplace_back(std::unique_ptr<T[]>(new T[n]), 0);
    sizes_.resize(blocks_.size());
    sizes_.back() = n;
    used_ += n;
  }
};

// The values of the rows added while open (inserted, appended), each row's one after the other in
// blocks that never move: an added row is a view of its values here, as a row read is a view of the
// result's block, so that adding rows and closing the dataset cost no allocation per row.
class AddedValues {
 public:
  // n Null values of a new record.
  Variant* take(size_t n) {
    if (n == 0) return nullptr;
    if (blocks_.empty() || size_ - used_ < n) {
      size_ = std::max(n * 8, std::min(size_ * 2, n * 4096));
      blocks_.emplace_back(new Variant[size_]);
      used_ = 0;
    }
    Variant* values = blocks_.back().get() + used_;
    used_ += n;
    return values;
  }
  // The values last taken, given back (the record was cancelled): Null again, for the next record.
  void giveBack(const Variant* values, size_t n) {
    if (n == 0 || blocks_.empty() || used_ < n || values != blocks_.back().get() + (used_ - n)) return;
    used_ -= n;
    for (size_t k = 0; k < n; ++k) blocks_.back()[used_ + k] = Variant();
  }
  void clear() {
    blocks_.clear();
    size_ = used_ = 0;
  }

 private:
  std::vector<std::unique_ptr<Variant[]>> blocks_;
  size_t size_ = 0, used_ = 0;   // of the last block
};

}  // namespace

struct TDataSet::Impl {
  Blocks<Row> store;                         // the rows' storage (addresses stay while open)
  // The result as read: the rows' views point into its block of values. Once closed it keeps the
  // room of a small result (a look by key) for the next opening to fill.
  ResultSet read;
  std::vector<Row*> order;                   // every row, in display order (also cached deletions)
  std::vector<Row*> view;                    // the rows shown: not deleted, accepted by the filter
  int cur = -1;
  bool eof = true, bof = true;
  db::Row buf;                               // edit buffer (dsEdit, dsInsert)
  std::vector<char> fieldModified;
  std::vector<int> columnOf;                 // while opening: the result's column of each field
  int insertPos = 0;
  TBookmark nextId = 1;
  unsigned long long nextSeq = 1;
  AddedValues added;                         // the values of the rows added

  // Context in which fields are read: a row being calculated or filtered, a change being applied.
  enum class Ctx { None, Calc, Filter, Apply } ctx = Ctx::None;
  db::Row* ctxValues = nullptr;
  const db::Row* ctxOld = nullptr;
  std::vector<std::pair<int, Variant>>* ctxStored = nullptr;
  bool ctxOldNull = false;

  // The fields by the hash of their folded names (FieldByName without letter case), sorted.
  std::vector<std::pair<uint64_t, int>> fieldIndex;
  // The fields found lately, by where the name looked for keeps its characters (a name written in
  // the code, an update statement's bind, asked for again and again): a found entry still has to
  // name its field, so a name at an address another name had before is looked up anew. Emptied
  // whenever the fields change.
  struct FoundField {
    const QChar* name = nullptr;
    qsizetype size = 0;
    int field = -1;
  };
  // (two places for each address: the one found last, and the one before it)
  std::array<FoundField, 32> found{};
  static size_t foundSlot(const QChar* name) {
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(name) * 0x9E3779B97F4A7C15ull) >> 59) & ~size_t(1);
  }
  void forgetFound() { found.fill(FoundField{}); }

  // New whenever the fields change (with the fields found above), and never the same for two
  // datasets.
  uint64_t fieldsStamp = nextFieldsStamp();
  static uint64_t nextFieldsStamp() {
    static uint64_t last = 0;
    return ++last;
  }

  std::vector<DataSetObserver*> observers;
  bool suppressed = false;
  bool activeAtDisable = false;
  TDataSetState stateAtDisable = TDataSetState::dsInactive;

  // Locate's index: for one list of key fields, the hash of each row's key with the row's position in
  // the view, sorted. Every change of the rows or the view touches the dataset, and an index of an
  // earlier generation is built again.
  unsigned long long generation = 1;
  void touch() { ++generation; }
  struct LocateIndex {
    QString fields;
    bool caseInsensitive = false;
    unsigned long long generation = 0;
    int uses = 0;
    bool built = false, usable = false;
    std::vector<int> category;   // per key field: how its values compare (see keyText)
    std::vector<std::pair<size_t, int>> entries;
  } locate;

  Row* current() const { return cur >= 0 && cur < static_cast<int>(view.size()) ? view[cur] : nullptr; }
  int orderIndex(const Row* r) const {
    for (size_t i = 0; i < order.size(); ++i)
      if (order[i] == r) return static_cast<int>(i);
    return -1;
  }
  int viewIndex(const Row* r) const {
    for (size_t i = 0; i < view.size(); ++i)
      if (view[i] == r) return static_cast<int>(i);
    return -1;
  }
};

namespace {

bool IsText(TFieldType t) { return t == TFieldType::ftString || t == TFieldType::ftMemo; }
bool IsNumber(TFieldType t) {
  return t == TFieldType::ftInteger || t == TFieldType::ftFloat || t == TFieldType::ftCurrency ||
         t == TFieldType::ftBoolean;
}

TFieldType FromColumnType(ColumnType c) {
  switch (c) {
    case ColumnType::Integer: return TFieldType::ftInteger;
    case ColumnType::Float: return TFieldType::ftFloat;
    case ColumnType::String: return TFieldType::ftString;
    case ColumnType::Memo: return TFieldType::ftMemo;
    case ColumnType::Blob: return TFieldType::ftBlob;
    case ColumnType::DateTime: return TFieldType::ftDateTime;
    case ColumnType::Unknown: break;
  }
  return TFieldType::ftUnknown;
}

TFieldType FromValue(const Variant& v) {
  switch (v.type()) {
    case Variant::Type::Boolean: return TFieldType::ftBoolean;
    case Variant::Type::Integer: return TFieldType::ftInteger;
    case Variant::Type::Float: return TFieldType::ftFloat;
    case Variant::Type::DateTime: return TFieldType::ftDateTime;
    case Variant::Type::Blob: return TFieldType::ftBlob;
    default: return TFieldType::ftString;
  }
}

// A number typed with more significant digits than a double holds (a slip's number of 20 digits):
// it stays the text of the number, which the database reads with every digit.
bool isLongNumber(const QString& typed, bool whole) {
  const QString s = typed.trimmed();
  int digits = 0, at = 0;
  bool point = false;
  if (!s.isEmpty() && (s[0] == QLatin1Char('-') || s[0] == QLatin1Char('+'))) at = 1;
  if (at == s.size()) return false;
  for (; at < s.size(); ++at) {
    const QChar c = s[at];
    if (c.isDigit() && c.unicode() < 128) {
      if (digits || c != QLatin1Char('0')) ++digits;
    } else if (!whole && !point && c == rtl::FormatSettings().DecimalSeparator) {
      point = true;
    } else {
      return false;
    }
  }
  return digits > 15;
}

// A value made into what a field of the type keeps, in place.
void Fit(TFieldType t, Variant& v) {
  if (v.isNull()) return;
  switch (t) {
    case TFieldType::ftInteger:
      if (v.type() == Variant::Type::Integer) return;
      if (v.type() == Variant::Type::String && isLongNumber(v.toString(), true)) return;
      v = Variant(v.toInt());
      return;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
      if (v.type() == Variant::Type::Float) return;
      if (v.type() == Variant::Type::String && isLongNumber(v.toString(), false)) return;
      v = Variant(v.toFloat());
      return;
    case TFieldType::ftString:
    case TFieldType::ftMemo: {
      if (v.type() == Variant::Type::String) {
        if (v.toString().isEmpty()) v = Variant();
        return;
      }
      QString s = v.toString();
      v = s.isEmpty() ? Variant() : Variant(std::move(s));
      return;
    }
    case TFieldType::ftDateTime:
      if (v.type() != Variant::Type::DateTime) v = Variant::fromDateTime(v.toDateTime());
      return;
    case TFieldType::ftBlob: {
      QByteArray b = v.toBlob();
      v = b.isEmpty() ? Variant() : Variant(b);
      return;
    }
    case TFieldType::ftBoolean:
      if (v.type() != Variant::Type::Boolean) v = Variant(v.toBool());
      return;
    case TFieldType::ftUnknown: break;
  }
  if (v.type() == Variant::Type::String && v.toString().isEmpty()) v = Variant();
}

QString Prefixed(const QString& name, const QString& text) { return name.isEmpty() ? text : name + ": " + text; }

// A hash of a name without letter case: names equal but for case (QString::compare with
// Qt::CaseInsensitive) hash alike. Plain ASCII is folded here; anything else by Qt's case folding.
uint64_t FoldedHash(const QString& name) {
  uint64_t h = 1469598103934665603ull;
  const char16_t* p = reinterpret_cast<const char16_t*>(name.constData());
  const qsizetype n = name.size();
  for (qsizetype k = 0; k < n; ++k) {
    char16_t c = p[k];
    if (c >= 0x80) {
      const QString folded = name.toCaseFolded();
      h = 1469598103934665603ull;
      for (QChar f : folded) h = (h ^ f.unicode()) * 1099511628211ull;
      return h;
    }
    if (c >= 'A' && c <= 'Z') c = static_cast<char16_t>(c + 32);
    h = (h ^ c) * 1099511628211ull;
  }
  return h;
}

// Two texts of the same characters (often the very same storage: a field's name and its column's).
[[gnu::always_inline]] inline bool SameText(const QString& a, const QString& b) {
  const qsizetype n = a.size();
  if (n != b.size()) return false;
  const QChar* p = a.constData();
  const QChar* q = b.constData();
  if (p == q) return true;
  // (a field's name is short: compared in place, 8 bytes at a time, the last 8 overlapping those
  // before)
  const size_t bytes = static_cast<size_t>(n) * sizeof(QChar);
  const char* x = reinterpret_cast<const char*>(p);
  const char* y = reinterpret_cast<const char*>(q);
  auto word = [](const char* at) {
    uint64_t w;
    std::memcpy(&w, at, sizeof w);
    return w;
  };
  if (bytes >= 8 && bytes <= 32) {
    for (size_t k = 0; k + 8 < bytes; k += 8)
      if (word(x + k) != word(y + k)) return false;
    return word(x + bytes - 8) == word(y + bytes - 8);
  }
  if (bytes < 8) {
    for (qsizetype k = 0; k < n; ++k)
      if (p[k] != q[k]) return false;
    return true;
  }
  return std::memcmp(p, q, bytes) == 0;
}

[[gnu::always_inline]] inline bool SameName(const QString& a, const QString& b) {
  return SameText(a, b) || (a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0);
}

}  // namespace

// ---------------------------------------------------------------- TDataSet's notices

template <typename F>
void TDataSet::notify(F&& fn) {
  if (disableCount_ > 0) {
    d_->suppressed = true;
    return;
  }
  if (d_->observers.empty()) return;
  ForgetRow forget(this);
  // an observer may remove itself or others while being told
  auto obs = d_->observers;
  for (DataSetObserver* o : obs)
    if (std::find(d_->observers.begin(), d_->observers.end(), o) != d_->observers.end()) fn(*o, *this);
}

// ---------------------------------------------------------------- TField

TField::TField(TDataSet* dataSet, QString fieldName, TFieldType type, TFieldKind kind)
    : DisplayLabel(fieldName), dataSet_(dataSet), fieldName_(std::move(fieldName)), type_(type), kind_(kind) {}

Variant TField::Value() const {
  if (!dataSet_ || index_ < 0) return Variant();
  return dataSet_->currentValue(index_);
}

Variant TField::OldValue() const {
  if (!dataSet_ || index_ < 0) return Variant();
  return dataSet_->currentOldValue(index_);
}

bool TField::Modified() const {
  if (!dataSet_ || index_ < 0) return false;
  const auto& m = dataSet_->d_->fieldModified;
  return index_ < static_cast<int>(m.size()) && m[index_];
}

void TField::SetValue(const Variant& v) { setValue(Variant(v)); }

void TField::setValue(Variant&& v) {
  TDataSet& ds = *dataSet_;
  TDataSet::Impl& d = *ds.d_;
  if (index_ < 0) throw EDatabaseError(Prefixed(ds.Name, QStringLiteral("Field '%1' is not part of an open dataset").arg(fieldName_)));
  if (d.ctx == TDataSet::Impl::Ctx::Calc) {
    if (kind_ != TFieldKind::fkCalculated)
      throw EDatabaseError(Prefixed(ds.Name, QStringLiteral("Field '%1' cannot be modified").arg(fieldName_)));
    Fit(type_, v);
    (*d.ctxValues)[index_] = std::move(v);
    return;
  }
  if (ds.state_ != TDataSetState::dsEdit && ds.state_ != TDataSetState::dsInsert)
    throw EDatabaseError(Prefixed(ds.Name, QStringLiteral("Dataset not in edit or insert mode")));
  if (ReadOnly || kind_ == TFieldKind::fkCalculated)
    throw EDatabaseError(Prefixed(ds.Name, QStringLiteral("Field '%1' cannot be modified").arg(fieldName_)));
  Fit(type_, v);
  if (OnValidate) {
    Variant prev = std::move(d.buf[index_]);
    d.buf[index_] = std::move(v);
    try {
      OnValidate(*this);
    } catch (...) {
      d.buf[index_] = std::move(prev);
      throw;
    }
  } else {
    d.buf[index_] = std::move(v);
  }
  d.fieldModified[index_] = 1;
  ds.modified_ = true;
  if (ds.OnCalcFields) ds.calcValues(d.buf);
  if (OnChange) OnChange(*this);
  ds.notify([this](DataSetObserver& o, TDataSet& s) { o.recordChanged(s, this); });
}

namespace {
const Variant kNoValue;
}  // namespace

const Variant& TField::findValue() const {
  const Variant& none = kNoValue;
  if (!dataSet_) return none;
  const TDataSet& ds = *dataSet_;
  const TDataSet::Impl& d = *ds.d_;
  // a record being read (the common case: browsing, no row being calculated, filtered or applied):
  // straight from its row (a position or an index below zero is out of range as an unsigned one),
  // which the fields read in place from now on
  if (ds.state_ == TDataSetState::dsBrowse && d.ctx == TDataSet::Impl::Ctx::None) {
    const size_t cur = static_cast<size_t>(static_cast<ptrdiff_t>(d.cur));
    if (cur >= d.view.size()) return none;
    const db::Row& values = d.view[cur]->values;
    const size_t i = static_cast<size_t>(static_cast<ptrdiff_t>(index_));
    ds.rowAt_ = values.data();
    ds.rowWidth_ = values.size();
    if (i < values.size()) return values[i];
  }
  if (index_ < 0) return none;
  const Variant* v = ds.currentValuePtr(index_);
  return v ? *v : none;
}

QString TField::asStringOther(const Variant& v) const {
  if (v.isNull()) return QString();
  if (type_ == TFieldType::ftDateTime) return rtl::DateTimeToStr(v.toDateTime());
  return v.toString();
}

void TField::SetAsString(const QString& s) {
  if (s.isEmpty()) {
    setValue(Variant());
    return;
  }
  switch (type_) {
    case TFieldType::ftInteger: {
      int64_t i;
      if (!rtl::TryStrToInt(s, i) && isLongNumber(s, true)) return setValue(Variant(s.trimmed()));
      setValue(Variant(rtl::StrToInt(s)));
      return;
    }
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
      if (isLongNumber(s, false)) return setValue(Variant(s.trimmed()));
      setValue(Variant(rtl::StrToFloat(s)));
      return;
    case TFieldType::ftDateTime:
      if (s.trimmed().isEmpty()) {
        setValue(Variant());
        return;
      }
      setValue(Variant::fromDateTime(rtl::StrToDateTime(s)));
      return;
    case TFieldType::ftBlob: setValue(Variant(s.toUtf8())); return;
    default: setValue(Variant(s)); return;
  }
}

bool TField::IsMoney() const {
  return type_ == TFieldType::ftCurrency || ((type_ == TFieldType::ftFloat) && Scale == 2);
}

TFieldFormat& TFieldFormat::operator=(const QString& format) {
  if (format == text_) return *this;
  text_ = format;
  field_->formatChanged();
  return *this;
}

void TField::formatChanged() {
  if (!dataSet_ || !dataSet_->active_ || index_ < 0) return;
  dataSet_->notify([this](DataSetObserver& o, TDataSet& s) { o.formatChanged(s, *this); });
}

QString TField::DisplayText() const {
  Variant v = Value();
  if (v.isNull()) return QString();
  if (!DisplayFormat.isEmpty()) {
    if (type_ == TFieldType::ftDateTime) return rtl::FormatDateTime(DisplayFormat, v.toDateTime());
    if (IsNumber(type_) || v.isNumeric()) return rtl::FormatFloat(DisplayFormat, v.toFloat());
    return AsString();
  }
  if (type_ == TFieldType::ftCurrency)
    return rtl::FormatSettings().CurrencyString + ' ' + rtl::FormatFloat(QStringLiteral(",0.00;-,0.00"), v.toFloat());
  return AsString();
}

// ---------------------------------------------------------------- TDataSet

TDataSet::TDataSet() : d_(std::make_unique<Impl>()) {}

TDataSet::~TDataSet() {
  if (d_->observers.empty()) return;
  auto obs = d_->observers;
  for (DataSetObserver* o : obs) o->dataSetDestroyed(*this);
}


void TDataSet::addObserver(DataSetObserver* o) {
  if (o && std::find(d_->observers.begin(), d_->observers.end(), o) == d_->observers.end()) d_->observers.push_back(o);
}

void TDataSet::removeObserver(DataSetObserver* o) {
  d_->observers.erase(std::remove(d_->observers.begin(), d_->observers.end(), o), d_->observers.end());
}

void TDataSet::DisableControls() {
  if (disableCount_++ == 0) {
    d_->suppressed = false;
    d_->activeAtDisable = active_;
    d_->stateAtDisable = state_;
  }
}

void TDataSet::EnableControls() {
  ForgetRow forget(this);
  if (disableCount_ == 0 || --disableCount_ > 0 || !d_->suppressed) return;
  d_->suppressed = false;
  if (active_ != d_->activeAtDisable) {
    notify([](DataSetObserver& o, TDataSet& s) { o.activeChanged(s); });
    return;
  }
  if (state_ != d_->stateAtDisable) notify([](DataSetObserver& o, TDataSet& s) { o.stateChanged(s); });
  notify([](DataSetObserver& o, TDataSet& s) { o.dataSetChanged(s); });
}

void TDataSet::fire(const Event& e) {
  if (!e) return;
  ForgetRow forget(this);
  e(*this);
}

void TDataSet::checkActive() const {
  if (!active_) throw EDatabaseError(Prefixed(Name, QStringLiteral("Cannot perform this operation on a closed dataset")));
}

void TDataSet::checkBrowseMode() {
  ForgetRow forget(this);
  checkActive();
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) {
    notify([](DataSetObserver& o, TDataSet& s) { o.updateData(s); });
    if (modified_)
      Post();
    else
      Cancel();
  }
}

void TDataSet::checkCanModify() const {
  if (!CanModify()) throw EDatabaseError(Prefixed(Name, QStringLiteral("Cannot modify a read-only dataset")));
}

bool TDataSet::hasCalcFields() const {
  if (!OnCalcFields) return false;
  for (const auto& f : fields_)
    if (f->kind_ == TFieldKind::fkCalculated) return true;
  return false;
}

void TDataSet::calcValues(db::Row& values) {
  ForgetRow forget(this);
  if (!hasCalcFields()) return;
  for (const auto& f : fields_)
    if (f->kind_ == TFieldKind::fkCalculated) values[f->index_] = Variant();
  d_->touch();
  Impl& d = *d_;
  auto savedCtx = d.ctx;
  auto savedValues = d.ctxValues;
  auto savedState = state_;
  d.ctx = Impl::Ctx::Calc;
  d.ctxValues = &values;
  state_ = TDataSetState::dsCalcFields;
  try {
    OnCalcFields(*this);
  } catch (...) {
    d.ctx = savedCtx;
    d.ctxValues = savedValues;
    state_ = savedState;
    throw;
  }
  d.ctx = savedCtx;
  d.ctxValues = savedValues;
  state_ = savedState;
}

bool TDataSet::accepts(Row* r) {
  ForgetRow forget(this);
  if (!filtered_ || !OnFilterRecord) return true;
  Impl& d = *d_;
  auto savedCtx = d.ctx;
  auto savedValues = d.ctxValues;
  d.ctx = Impl::Ctx::Filter;
  d.ctxValues = &r->values;
  bool ok;
  try {
    ok = OnFilterRecord(*this);
  } catch (...) {
    d.ctx = savedCtx;
    d.ctxValues = savedValues;
    throw;
  }
  d.ctx = savedCtx;
  d.ctxValues = savedValues;
  return ok;
}

void TDataSet::rebuildView() {
  ForgetRow forget(this);
  Impl& d = *d_;
  d.view.clear();
  d_->touch();
  d.view.reserve(d.order.size());
  for (Row* r : d.order)
    if (r->status != TUpdateStatus::usDeleted && accepts(r)) d.view.push_back(r);
}

void TDataSet::applyOne(TUpdateKind kind, db::Row* newValues, const db::Row* oldValues,
                        std::vector<std::pair<int, Variant>>* stored) {
  Impl& d = *d_;
  ForgetRow forget(this);
  auto savedCtx = d.ctx;
  auto savedValues = d.ctxValues;
  auto savedOld = d.ctxOld;
  auto savedStored = d.ctxStored;
  d.ctx = Impl::Ctx::Apply;
  d.ctxValues = newValues;
  d.ctxOld = oldValues;
  d.ctxStored = stored;
  auto restore = [&] {
    d.ctx = savedCtx;
    d.ctxValues = savedValues;
    d.ctxOld = savedOld;
    d.ctxStored = savedStored;
  };
  try {
    bool handled = false;
    if (OnUpdateRecord) OnUpdateRecord(*this, kind, handled);
    if (!handled) InternalApplyRecord(kind);
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

void TDataSet::InternalApplyRecord(TUpdateKind kind) {
  if (!UpdateObject) throw EDatabaseError(Prefixed(Name, QStringLiteral("Cannot modify a read-only dataset")));
  UpdateObject->DataSet = this;
  UpdateObject->Apply(kind);
}

uint64_t TDataSet::fieldsStamp() const { return d_->fieldsStamp; }

void TDataSet::storeCurrentValue(int i, const Variant& v) {
  Impl& d = *d_;
  if (d.ctx == Impl::Ctx::Apply && d.ctxStored) d.ctxStored->emplace_back(i, v);
}

Variant TDataSet::currentValue(int i) const {
  const Variant* v = currentValuePtr(i);
  return v ? *v : Variant();
}

// The value where it is kept (null when there is none), so that reading a field copies nothing.
const Variant* TDataSet::currentValuePtr(int i) const {
  const Impl& d = *d_;
  if (d.ctx != Impl::Ctx::None) return d.ctxValues ? &d.ctxValues->at(i) : nullptr;
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return &d.buf.at(i);
  if (Row* r = d.current()) return &r->values.at(i);
  return nullptr;
}

Variant TDataSet::currentOldValue(int i) const {
  const Impl& d = *d_;
  if (d.ctx == Impl::Ctx::Apply) return d.ctxOld ? d.ctxOld->at(i) : Variant();
  if (d.ctx != Impl::Ctx::None) return Variant();
  if (state_ == TDataSetState::dsInsert) return Variant();
  Row* r = d.current();
  if (!r || r->status == TUpdateStatus::usInserted) return Variant();
  return r->hasOld() ? r->change->old.at(i) : r->values.at(i);
}

// ---- fields

TField* TDataSet::FindField(const QString& name) const {
  Impl::FoundField* slot = &d_->found[Impl::foundSlot(name.constData())];
  for (int way = 0; way < 2; ++way)
    if (slot[way].name == name.constData() && slot[way].size == name.size() && slot[way].field >= 0) {
      TField* f = fields_[static_cast<size_t>(slot[way].field)].get();
      // (the entry holds the first field of its name, and so of any name equal to it)
      if (SameName(f->fieldName_, name)) return f;
    }
  const auto& index = d_->fieldIndex;
  const uint64_t h = FoldedHash(name);
  auto it = std::lower_bound(index.begin(), index.end(), std::pair<uint64_t, int>(h, -1));
  // the first field of that name (the entries of one hash are in field order)
  for (; it != index.end() && it->first == h; ++it)
    if (SameName(fields_[static_cast<size_t>(it->second)]->fieldName_, name)) {
      slot[1] = slot[0];
      slot[0] = {name.constData(), name.size(), it->second};
      return fields_[static_cast<size_t>(it->second)].get();
    }
  return nullptr;
}

void TDataSet::indexFields() {
  d_->forgetFound();
  d_->fieldsStamp = Impl::nextFieldsStamp();
  auto& index = d_->fieldIndex;
  index.clear();
  index.reserve(fields_.size());
  for (size_t i = 0; i < fields_.size(); ++i) index.emplace_back(FoldedHash(fields_[i]->fieldName_), static_cast<int>(i));
  std::sort(index.begin(), index.end());
}

TField& TDataSet::FieldByName(const QString& name) const {
  if (TField* f = FindField(name)) return *f;
  throw EDatabaseError(Prefixed(Name, QStringLiteral("Field '%1' not found").arg(name)));
}

TField& TDataSet::AddField(const QString& name, TFieldType type, TFieldKind kind) {
  if (active_) throw EDatabaseError(Prefixed(Name, QStringLiteral("Cannot add field '%1' to an open dataset").arg(name)));
  if (TField* f = FindField(name)) {
    if (f->declared_) throw EDatabaseError(Prefixed(Name, QStringLiteral("Duplicate field name '%1'").arg(name)));
    f->declared_ = true;
    f->declaredType_ = type;
    f->type_ = type;
    f->kind_ = kind;
    return *f;
  }
  auto f = std::make_unique<TField>(this, name, type, kind);
  f->declared_ = true;
  f->declaredType_ = type;
  f->index_ = static_cast<int>(fields_.size());
  fields_.push_back(std::move(f));
  indexFields();
  return *fields_.back();
}

void TDataSet::bindFields(const ResultSet& rs, std::vector<int>& columnOf) {
  // A column's type as the engine gives it, else by its first value.
  auto columnType = [&rs](size_t c) {
    TFieldType type = FromColumnType(rs.columns[c].type);
    if (type == TFieldType::ftUnknown) {
      type = TFieldType::ftString;
      const Rows& rows = rs.rows;
      const bool inBlock = rows.inBlock();
      for (size_t k = 0; k < rows.size(); ++k) {
        const Variant* row = inBlock ? const_cast<Rows&>(rows).blockRow(k) : rows[k].data();
        const size_t width = inBlock ? rows.width() : rows[k].size();
        if (c < width && !row[c].isNull()) {
          type = FromValue(row[c]);
          break;
        }
      }
    }
    return type;
  };
  // A field takes what the column says of itself (a declared field keeps its type and size).
  auto adopt = [](TField& f, TFieldType type, const ColumnInfo& col) {
    if (!f.declared_ || f.declaredType_ == TFieldType::ftUnknown) f.type_ = type;
    if (!f.declared_ || f.Size == 0) f.Size = col.size;
    f.Precision = col.precision;
    f.Scale = col.scale;
    if (f.type_ == TFieldType::ftFloat && f.Scale == 2 && f.DisplayFormat.isEmpty()) f.DisplayFormat = QStringLiteral(",0.00");
  };
  // Opened again with the same columns (the usual case): the fields stay as they are, in place.
  const size_t nc = rs.columns.size();
  bool same = nc > 0 && fields_.size() >= nc;
  for (size_t c = 0; same && c < fields_.size(); ++c) {
    const TField& f = *fields_[c];
    same = c < nc ? f.kind_ == TFieldKind::fkData && SameText(f.fieldName_, rs.columns[c].name)
                  : f.kind_ == TFieldKind::fkCalculated && f.declared_;
  }
  if (same) {
    columnOf.resize(nc);
    for (size_t c = 0; c < nc; ++c) {
      adopt(*fields_[c], columnType(c), rs.columns[c]);
      columnOf[c] = static_cast<int>(c);
    }
    return;
  }
  d_->forgetFound();
  d_->fieldsStamp = Impl::nextFieldsStamp();
  std::vector<std::unique_ptr<TField>> old = std::move(fields_);
  std::vector<std::unique_ptr<TField>> next;
  next.reserve(rs.columns.size() + old.size());
  columnOf.clear();
  columnOf.reserve(rs.columns.size());
  // the fields of the last opening by their names' hashes, and the names given out so far
  std::vector<std::pair<uint64_t, size_t>> oldByName;
  oldByName.reserve(old.size());
  for (size_t i = 0; i < old.size(); ++i) oldByName.emplace_back(FoldedHash(old[i]->fieldName_), i);
  std::sort(oldByName.begin(), oldByName.end());
  std::unordered_multimap<uint64_t, size_t> given;
  given.reserve(rs.columns.size() * 2);
  auto take = [&](const QString& name, uint64_t h, TFieldKind kind) -> std::unique_ptr<TField> {
    auto it = std::lower_bound(oldByName.begin(), oldByName.end(), std::pair<uint64_t, size_t>(h, 0));
    for (; it != oldByName.end() && it->first == h; ++it) {
      auto& f = old[it->second];
      if (f && f->kind_ == kind && SameName(f->fieldName_, name)) return std::move(f);
    }
    return nullptr;
  };
  auto taken = [&](const QString& n, uint64_t h) {
    auto [from, to] = given.equal_range(h);
    for (auto it = from; it != to; ++it)
      if (SameName(next[it->second]->fieldName_, n)) return true;
    return false;
  };
  for (size_t c = 0; c < rs.columns.size(); ++c) {
    const ColumnInfo& col = rs.columns[c];
    QString name = col.name;
    uint64_t h = FoldedHash(name);
    if (taken(name, h)) {
      int k = 1;
      while (taken(name + '_' + QString::number(k), FoldedHash(name + '_' + QString::number(k)))) ++k;
      name += '_' + QString::number(k);
      h = FoldedHash(name);
    }
    const TFieldType type = columnType(c);
    std::unique_ptr<TField> f = take(name, h, TFieldKind::fkData);
    if (!f) f = std::make_unique<TField>(this, name, type);
    adopt(*f, type, col);
    given.emplace(h, next.size());
    next.push_back(std::move(f));
    columnOf.push_back(static_cast<int>(c));
  }
  QString missing;
  for (auto& f : old)
    if (f && f->declared_ && f->kind_ == TFieldKind::fkData) {
      missing = f->fieldName_;
      break;
    }
  if (!missing.isEmpty()) {
    // Keep the declared fields (and only them) for the next try.
    std::vector<std::unique_ptr<TField>> keep;
    for (auto& f : next)
      if (f->declared_) keep.push_back(std::move(f));
    for (auto& f : old)
      if (f && f->declared_) keep.push_back(std::move(f));
    fields_ = std::move(keep);
    for (size_t i = 0; i < fields_.size(); ++i) fields_[i]->index_ = static_cast<int>(i);
    indexFields();
    throw EDatabaseError(Prefixed(Name, QStringLiteral("Field '%1' not found").arg(missing)));
  }
  for (auto& f : old)
    if (f && f->declared_ && f->kind_ == TFieldKind::fkCalculated) next.push_back(std::move(f));
  fields_ = std::move(next);
  for (size_t i = 0; i < fields_.size(); ++i) fields_[i]->index_ = static_cast<int>(i);
  indexFields();
}

void TDataSet::loadRows(ResultSet& rs, const std::vector<int>& columnOf) {
  ForgetRow forget(this);
  Impl& d = *d_;
  d.order.clear();
  d.view.clear();
  d_->touch();
  d.store.clear();
  d.added.clear();
  const size_t count = rs.rows.size();
  Row* rows = d.store.take(count);
  // every row read is shown, unless a filter says otherwise
  const bool filtering = filtered_ && OnFilterRecord;
  const size_t n = fields_.size();
  // Columns in field order and no other fields: the rows are taken over as they are.
  bool identity = columnOf.size() == n;
  for (size_t i = 0; i < columnOf.size() && identity; ++i) identity = columnOf[i] == static_cast<int>(i);
  // (the rows as the engine made them, views of the result's block: the views are made here)
  const bool inBlock = identity && rs.rows.inBlock() && rs.rows.width() == n;
  if (d.order.capacity() < count) d.order.reserve(count);
  if (!filtering && d.view.capacity() < count) d.view.reserve(count);
  for (size_t k = 0; inBlock && k < count; ++k) {
    Row& r = rows[k];
    r.id = d.nextId + static_cast<TBookmark>(k);
    // (a row of the store has no values yet: the view is made in place)
    r.values.~Row();
    new (&r.values) db::Row(rs.rows.blockRow(k), n);
    d.order.push_back(&r);
    if (!filtering) d.view.push_back(&r);
  }
  for (size_t k = 0; !inBlock && k < count; ++k) {
    Row& r = rows[k];
    db::Row& src = rs.rows[k];
    r.id = d.nextId + static_cast<TBookmark>(k);
    if (identity && src.size() == n) {
      r.values = std::move(src);
    } else {
      r.values = db::Row::nulls(n);
      for (size_t i = 0; i < columnOf.size(); ++i) {
        size_t c = static_cast<size_t>(columnOf[i]);
        if (c < src.size()) r.values[i] = std::move(src[c]);
      }
    }
    d.order.push_back(&r);
    if (!filtering) d.view.push_back(&r);
  }
  d.nextId += static_cast<TBookmark>(count);
  if (&rs != &d.read) d.read = std::move(rs);   // the rows' views point into its block
  if (hasCalcFields())
    for (Row* r : d.order) calcValues(r->values);
  if (filtering)
    rebuildView();
  else
    d_->touch();
}

// ---- opening and closing

void TDataSet::Open() {
  ForgetRow forget(this);
  if (active_) return;
  fire(BeforeOpen);
  ResultSet& rs = d_->read;
  try {
    InternalOpen(rs);
  } catch (...) {
    dropRead();
    throw;
  }
  std::vector<int>& columnOf = d_->columnOf;
  try {
    bindFields(rs, columnOf);
    active_ = true;  // calculated fields and filters may read the dataset
    state_ = TDataSetState::dsBrowse;
    loadRows(rs, columnOf);
  } catch (...) {
    active_ = false;
    state_ = TDataSetState::dsInactive;
    d_->order.clear();
    d_->view.clear();
    d_->touch();
    d_->store.clear();
    dropRead();
    InternalClose();
    throw;
  }
  d_->cur = d_->view.empty() ? -1 : 0;
  d_->bof = true;
  d_->eof = d_->view.empty();
  modified_ = false;
  notify([](DataSetObserver& o, TDataSet& s) { o.activeChanged(s); });
  fire(AfterOpen);
  if (!IsEmpty()) fire(AfterScroll);
}

void TDataSet::dropRead() {
  ResultSet& read = d_->read;
  // (a small result's room stays for the next opening: a query closed and opened for every look)
  if (read.rows.room() > 256) {
    read = ResultSet();
    return;
  }
  read.rows.clear();
  read.outParams.clear();
  read.rowsAffected = 0;
}

void TDataSet::resetRows() {
  ForgetRow forget(this);
  Impl& d = *d_;
  d.order.clear();
  d.view.clear();
  d_->touch();
  d.store.clear();
  dropRead();
  d.buf.clear();
  d.added.clear();
  d.fieldModified.clear();
  d.cur = -1;
  d.eof = d.bof = true;
  active_ = false;
  modified_ = false;
  state_ = TDataSetState::dsInactive;
}

void TDataSet::Close() {
  ForgetRow forget(this);
  if (!active_) return;
  fire(BeforeClose);
  InternalClose();
  resetRows();
  notify([](DataSetObserver& o, TDataSet& s) { o.activeChanged(s); });
  fire(AfterClose);
}

void TDataSet::CloseForDestroy() {
  ForgetRow forget(this);
  if (!active_) return;
  InternalClose();
  resetRows();
}

void TDataSet::Refresh() {
  ForgetRow forget(this);
  checkBrowseMode();
  Impl& d = *d_;
  // The key of the current row, to find it again.
  std::vector<int> keys;
  for (const auto& f : fields_)
    if (f->kind_ == TFieldKind::fkData && f->ProviderFlags.pfInKey) keys.push_back(f->index_);
  if (keys.empty())
    for (const auto& f : fields_)
      if (f->kind_ == TFieldKind::fkData) keys.push_back(f->index_);
  std::vector<Variant> keyValues;
  const int oldRecNo = RecNo();
  if (Row* r = d.current())
    for (int k : keys) keyValues.push_back(r->values[k]);
  ResultSet rs;
  InternalOpen(rs);
  std::vector<int>& columnOf = d_->columnOf;
  bindFields(rs, columnOf);
  loadRows(rs, columnOf);
  d.cur = -1;
  if (!keyValues.empty()) {
    for (size_t i = 0; i < d.view.size() && d.cur < 0; ++i) {
      bool same = true;
      for (size_t k = 0; k < keys.size() && same; ++k)
        same = keys[k] < static_cast<int>(d.view[i]->values.size()) && d.view[i]->values[keys[k]] == keyValues[k];
      if (same) d.cur = static_cast<int>(i);
    }
  }
  if (d.cur < 0 && !d.view.empty()) d.cur = std::clamp(oldRecNo - 1, 0, static_cast<int>(d.view.size()) - 1);
  d.eof = d.view.empty();
  d.bof = d.view.empty();
  notify([](DataSetObserver& o, TDataSet& s) { o.dataSetChanged(s); });
}

// ---- navigation

bool TDataSet::Eof() const { return !active_ || d_->eof; }
bool TDataSet::Bof() const { return !active_ || d_->bof; }
int TDataSet::RecordCount() const { return active_ ? static_cast<int>(d_->view.size()) : 0; }

int TDataSet::RecNo() const {
  if (!active_) return 0;
  if (state_ == TDataSetState::dsInsert) return d_->insertPos + 1;
  return d_->cur + 1;
}

void TDataSet::First() {
  ForgetRow forget(this);
  checkBrowseMode();
  fire(BeforeScroll);
  d_->cur = d_->view.empty() ? -1 : 0;
  d_->bof = true;
  d_->eof = d_->view.empty();
  notify([](DataSetObserver& o, TDataSet& s) { o.scrolled(s); });
  fire(AfterScroll);
}

void TDataSet::Last() {
  ForgetRow forget(this);
  checkBrowseMode();
  fire(BeforeScroll);
  d_->cur = static_cast<int>(d_->view.size()) - 1;
  d_->eof = true;
  d_->bof = d_->view.empty();
  notify([](DataSetObserver& o, TDataSet& s) { o.scrolled(s); });
  fire(AfterScroll);
}

int TDataSet::MoveBy(int distance) {
  Impl& d = *d_;
  ForgetRow forget(this);
  // one row on in browsing, with no one to tell (a walk over the rows): nothing else to do
  if (distance == 1 && active_ && state_ == TDataSetState::dsBrowse && !BeforeScroll && !AfterScroll &&
      (disableCount_ > 0 || d.observers.empty())) {
    if (d.eof) return 0;
    d.bof = false;
    if (d.cur + 1 >= static_cast<int>(d.view.size())) {
      d.eof = true;
      d.cur = static_cast<int>(d.view.size()) - 1;
      return 0;
    }
    ++d.cur;
    if (disableCount_ > 0) d.suppressed = true;
    return 1;
  }
  checkBrowseMode();
  const int n = static_cast<int>(d.view.size());
  int moved = 0;
  if (distance > 0 && !d.eof) {
    fire(BeforeScroll);
    d.bof = false;
    int target = d.cur + distance;
    if (target >= n) {
      moved = n - 1 - d.cur;
      d.cur = n - 1;
      d.eof = true;
    } else {
      moved = distance;
      d.cur = target;
    }
  } else if (distance < 0 && !d.bof) {
    fire(BeforeScroll);
    d.eof = false;
    int target = d.cur + distance;
    if (target < 0) {
      moved = -d.cur;
      d.cur = n > 0 ? 0 : -1;
      d.bof = true;
    } else {
      moved = distance;
      d.cur = target;
    }
  }
  if (moved != 0) {
    notify([](DataSetObserver& o, TDataSet& s) { o.scrolled(s); });
    fire(AfterScroll);
  }
  return moved;
}

void TDataSet::Next() {
  Impl& d = *d_;
  // (MoveBy's walk over the rows, in place)
  if (active_ && state_ == TDataSetState::dsBrowse && !BeforeScroll && !AfterScroll &&
      (disableCount_ > 0 || d.observers.empty()) && !d.eof && d.cur + 1 < static_cast<int>(d.view.size())) {
    d.bof = false;
    ++d.cur;
    if (disableCount_ > 0) d.suppressed = true;
    // (the fields read the new row in place)
    if (d.ctx == Impl::Ctx::None) {
      const db::Row& values = d.view[static_cast<size_t>(d.cur)]->values;
      rowAt_ = values.data();
      rowWidth_ = values.size();
    } else {
      forgetRow();
    }
    return;
  }
  MoveBy(1);
}
void TDataSet::Prior() { MoveBy(-1); }

void TDataSet::SetRecNo(int recNo) {
  ForgetRow forget(this);
  checkBrowseMode();
  Impl& d = *d_;
  if (d.view.empty()) return;
  int target = std::clamp(recNo, 1, static_cast<int>(d.view.size())) - 1;
  if (target == d.cur) return;
  fire(BeforeScroll);
  d.cur = target;
  d.eof = d.bof = false;
  notify([](DataSetObserver& o, TDataSet& s) { o.scrolled(s); });
  fire(AfterScroll);
}

Variant TDataSet::ValueAt(int recNo, int fieldIndex) const {
  const Impl& d = *d_;
  if (!active_ || recNo < 1 || recNo > static_cast<int>(d.view.size()) || fieldIndex < 0 ||
      fieldIndex >= static_cast<int>(fields_.size()))
    return Variant();
  if (state_ == TDataSetState::dsEdit && recNo - 1 == d.cur) return d.buf[fieldIndex];
  return d.view[recNo - 1]->values[fieldIndex];
}

const Variant* TDataSet::ValuesAt(int recNo) const {
  const Impl& d = *d_;
  if (!active_ || recNo < 1 || recNo > static_cast<int>(d.view.size())) return nullptr;
  const db::Row& values = state_ == TDataSetState::dsEdit && recNo - 1 == d.cur ? d.buf : d.view[recNo - 1]->values;
  return values.size() >= fields_.size() ? values.data() : nullptr;
}

TBookmark TDataSet::BookmarkAt(int recNo) const {
  const Impl& d = *d_;
  if (!active_ || recNo < 1 || recNo > static_cast<int>(d.view.size())) return 0;
  return d.view[recNo - 1]->id;
}

TBookmark TDataSet::GetBookmark() const {
  if (!active_ || state_ == TDataSetState::dsInsert) return 0;
  Row* r = d_->current();
  return r ? r->id : 0;
}

bool TDataSet::BookmarkValid(TBookmark b) const {
  if (!active_ || b == 0) return false;
  for (Row* r : d_->view)
    if (r->id == b) return true;
  return false;
}

void TDataSet::GotoBookmark(TBookmark b) {
  ForgetRow forget(this);
  checkBrowseMode();
  Impl& d = *d_;
  int idx = -1;
  for (size_t i = 0; i < d.view.size(); ++i)
    if (d.view[i]->id == b) idx = static_cast<int>(i);
  if (idx < 0) throw EDatabaseError(Prefixed(Name, QStringLiteral("Record not found")));
  fire(BeforeScroll);
  d.cur = idx;
  d.eof = d.bof = false;
  notify([](DataSetObserver& o, TDataSet& s) { o.scrolled(s); });
  fire(AfterScroll);
}

namespace {

bool Matches(const TField& f, const Variant& value, const Variant& key, bool caseInsensitive, bool partialKey) {
  if (key.isNull() || (key.type() == Variant::Type::String && key.toString().isEmpty())) return value.isNull();
  if (value.isNull()) return false;
  const TFieldType t = f.DataType();
  if (IsText(t) || value.type() == Variant::Type::String) {
    const QString a = value.toString(), b = key.toString();
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    return partialKey ? a.startsWith(b, cs) : a.compare(b, cs) == 0;
  }
  if (t == TFieldType::ftDateTime || value.type() == Variant::Type::DateTime) return value.toDateTime() == key.toDateTime();
  if (IsNumber(t) || value.isNumeric()) return value.toFloat() == key.toFloat();
  return value == key;
}

}  // namespace

namespace {

// How a key field's values compare in Locate (as Matches compares them): 1 as text, 2 as dates,
// 3 as numbers; 0 when a value is compared otherwise (then the field is not indexed).
int CategoryOf(const TField& f, const Variant& value) {
  const TFieldType t = f.DataType();
  if (IsText(t) || value.type() == Variant::Type::String) return 1;
  if (t == TFieldType::ftDateTime || value.type() == Variant::Type::DateTime) return 2;
  if (IsNumber(t) || value.isNumeric()) return 3;
  return 0;
}

// A key value as the index holds it (its bytes), in the field's category; false for a value never
// matched.
bool KeyText(int category, const Variant& v, bool caseInsensitive, std::string& out) {
  if (v.isNull()) return false;
  if (category == 1) {
    const QString text = caseInsensitive ? v.toString().toCaseFolded() : v.toString();
    const auto size = static_cast<uint32_t>(text.size());
    out.append(reinterpret_cast<const char*>(&size), sizeof size);
    out.append(reinterpret_cast<const char*>(text.constData()), static_cast<size_t>(text.size()) * 2);
  } else {
    double d = v.type() == Variant::Type::Integer ? static_cast<double>(v.toInt())
               : category == 2                    ? v.toDateTime()
                                                  : v.toFloat();
    if (d == 0) d = 0;  // -0 is 0
    out.append(reinterpret_cast<const char*>(&d), sizeof d);
  }
  return true;
}

}  // namespace

TDataSet::Row* TDataSet::findRow(const QString& keyFields, const std::vector<Variant>& keyValues, bool ci,
                                 bool partial, int* index) const {
  std::vector<TField*> fs;
  for (const QString& part : keyFields.split(';', Qt::SkipEmptyParts)) fs.push_back(&FieldByName(part.trimmed()));
  if (fs.size() != keyValues.size())
    throw EDatabaseError(Prefixed(Name, QStringLiteral("Locate: %1 key fields but %2 values").arg(fs.size()).arg(keyValues.size())));
  Impl& d = *d_;
  auto matches = [&](const Row* r) {
    for (size_t k = 0; k < fs.size(); ++k)
      if (!Matches(*fs[k], r->values[fs[k]->index_], keyValues[k], ci, partial)) return false;
    return true;
  };
  // An exact key looked for again in rows that did not change: through the index, built on the
  // second look (a single look costs one pass either way).
  if (!partial && d.view.size() >= 64) {
    auto& ix = d.locate;
    if (ix.fields != keyFields || ix.caseInsensitive != ci || ix.generation != d.generation) {
      ix = Impl::LocateIndex{};
      ix.fields = keyFields;
      ix.caseInsensitive = ci;
      ix.generation = d.generation;
    }
    if (!ix.built && ++ix.uses >= 2) {
      ix.built = true;
      ix.usable = true;
      ix.category.assign(fs.size(), -1);
      ix.entries.reserve(d.view.size());
      std::string key;
      for (size_t i = 0; i < d.view.size() && ix.usable; ++i) {
        key.clear();
        bool indexed = true;
        for (size_t k = 0; k < fs.size() && ix.usable; ++k) {
          const Variant& v = d.view[i]->values[fs[k]->index_];
          if (v.isNull()) {
            indexed = false;   // never matched
            continue;
          }
          const int c = CategoryOf(*fs[k], v);
          if (c == 0 || (ix.category[k] >= 0 && ix.category[k] != c)) ix.usable = false;
          ix.category[k] = c;
          KeyText(c, v, ci, key);
        }
        if (ix.usable && indexed) ix.entries.emplace_back(std::hash<std::string>{}(key), static_cast<int>(i));
      }
      if (ix.usable) std::sort(ix.entries.begin(), ix.entries.end());
    }
    if (ix.built && ix.usable) {
      std::string key;
      bool known = true;
      for (size_t k = 0; k < fs.size() && known; ++k) {
        const Variant& v = keyValues[k];
        // a NULL or empty key looks for NULLs, which the index leaves out
        if (v.isNull() || (v.type() == Variant::Type::String && v.toString().isEmpty())) known = false;
        else if (ix.category[k] < 0) return nullptr;   // the field holds only NULLs
        else known = KeyText(ix.category[k], v, ci, key);
      }
      if (known) {
        // the rows of that hash, in display order: the first that matches
        const size_t h = std::hash<std::string>{}(key);
        auto it = std::lower_bound(ix.entries.begin(), ix.entries.end(), std::pair<size_t, int>(h, -1));
        for (; it != ix.entries.end() && it->first == h; ++it) {
          Row* r = d.view[static_cast<size_t>(it->second)];
          if (matches(r)) {
            if (index) *index = it->second;
            return r;
          }
        }
        return nullptr;
      }
    }
  }
  // one number in a number field: compared without conversions where the row holds a number
  if (fs.size() == 1 && !partial && IsNumber(fs[0]->DataType()) && keyValues[0].isNumeric() &&
      keyValues[0].type() != Variant::Type::Boolean) {
    const double key = keyValues[0].toFloat();
    const int at = fs[0]->index_;
    for (size_t i = 0; i < d.view.size(); ++i) {
      const Variant& v = d.view[i]->values[static_cast<size_t>(at)];
      bool same;
      if (v.type() == Variant::Type::Integer)
        same = static_cast<double>(v.toInt()) == key;
      else if (v.type() == Variant::Type::Float)
        same = v.toFloat() == key;
      else
        same = Matches(*fs[0], v, keyValues[0], ci, partial);
      if (same) {
        if (index) *index = static_cast<int>(i);
        return d.view[i];
      }
    }
    return nullptr;
  }
  // one text in a text field: the key read once
  if (fs.size() == 1 && !partial && IsText(fs[0]->DataType()) && keyValues[0].type() == Variant::Type::String &&
      !keyValues[0].toString().isEmpty()) {
    const QString key = keyValues[0].toString();
    const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const int at = fs[0]->index_;
    for (size_t i = 0; i < d.view.size(); ++i) {
      const Variant& v = d.view[i]->values[static_cast<size_t>(at)];
      if (v.isNull()) continue;
      if (v.toString().compare(key, cs) == 0) {
        if (index) *index = static_cast<int>(i);
        return d.view[i];
      }
    }
    return nullptr;
  }
  for (size_t i = 0; i < d.view.size(); ++i) {
    Row* r = d.view[i];
    if (matches(r)) {
      if (index) *index = static_cast<int>(i);
      return r;
    }
  }
  return nullptr;
}

bool TDataSet::Locate(const QString& keyFields, const std::vector<Variant>& keyValues, bool caseInsensitive,
                      bool partialKey) {
  ForgetRow forget(this);
  checkBrowseMode();
  fire(BeforeScroll);
  int idx = -1;
  if (!findRow(keyFields, keyValues, caseInsensitive, partialKey, &idx)) return false;
  d_->cur = idx;
  d_->eof = d_->bof = false;
  notify([](DataSetObserver& o, TDataSet& s) { o.scrolled(s); });
  fire(AfterScroll);
  return true;
}

Variant TDataSet::Lookup(const QString& keyFields, const std::vector<Variant>& keyValues, const QString& resultField) {
  checkBrowseMode();
  TField& rf = FieldByName(resultField);
  Row* r = findRow(keyFields, keyValues, false, false, nullptr);
  return r ? r->values[rf.index_] : Variant();
}

void TDataSet::SetFiltered(bool f) {
  ForgetRow forget(this);
  if (f == filtered_) return;
  if (active_) checkBrowseMode();
  filtered_ = f;
  if (!active_) return;
  rebuildView();
  d_->cur = d_->view.empty() ? -1 : 0;
  d_->bof = true;
  d_->eof = d_->view.empty();
  notify([](DataSetObserver& o, TDataSet& s) { o.dataSetChanged(s); });
}

// ---- editing

void TDataSet::setState(TDataSetState s) {
  ForgetRow forget(this);
  if (state_ == s) return;
  state_ = s;
  notify([](DataSetObserver& o, TDataSet& ds) { o.stateChanged(ds); });
}

void TDataSet::beginInsert(bool append) {
  ForgetRow forget(this);
  checkBrowseMode();
  checkCanModify();
  fire(BeforeInsert);
  fire(BeforeScroll);
  Impl& d = *d_;
  d.insertPos = append || d.cur < 0 ? static_cast<int>(d.view.size()) : d.cur;
  d.buf = db::Row(d.added.take(fields_.size()), fields_.size());
  d.fieldModified.assign(fields_.size(), 0);
  setState(TDataSetState::dsInsert);
  try {
    if (OnCalcFields) calcValues(d.buf);
    if (OnNewRecord) OnNewRecord(*this);
  } catch (...) {
    d.added.giveBack(d.buf.data(), d.buf.size());
    d.buf.clear();
    setState(TDataSetState::dsBrowse);
    throw;
  }
  modified_ = false;
  notify([](DataSetObserver& o, TDataSet& s) { o.dataSetChanged(s); });
  fire(AfterInsert);
  fire(AfterScroll);
}

void TDataSet::Insert() { beginInsert(false); }
void TDataSet::Append() { beginInsert(true); }

void TDataSet::Edit() {
  ForgetRow forget(this);
  checkActive();
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return;
  if (d_->view.empty()) {
    Insert();
    return;
  }
  checkCanModify();
  fire(BeforeEdit);
  Impl& d = *d_;
  d.buf = d.current()->values;
  d.fieldModified.assign(fields_.size(), 0);
  modified_ = false;
  setState(TDataSetState::dsEdit);
  notify([](DataSetObserver& o, TDataSet& s) { o.recordChanged(s, nullptr); });
  fire(AfterEdit);
}

void TDataSet::Post() {
  ForgetRow forget(this);
  checkActive();
  if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
  notify([](DataSetObserver& o, TDataSet& s) { o.updateData(s); });
  fire(BeforePost);
  Impl& d = *d_;
  for (const auto& f : fields_)
    if (f->kind_ == TFieldKind::fkData && f->Required && d.buf[f->index_].isNull())
      throw EDatabaseError(Prefixed(Name, QStringLiteral("Field '%1' must have a value").arg(f->DisplayLabel)));
  Row* row = nullptr;
  std::vector<std::pair<int, Variant>> stored;   // a write at once: what the database holds now
  if (state_ == TDataSetState::dsInsert) {
    if (!CachedUpdates) applyOne(TUpdateKind::ukInsert, &d.buf, nullptr, &stored);
    Row& r = d.store.emplace_back();
    r.id = d.nextId++;
    r.values = std::move(d.buf);
    for (auto& [i, v] : stored) r.values[i] = v;
    if (CachedUpdates) {
      r.status = TUpdateStatus::usInserted;
      r.seq = d.nextSeq++;
    }
    row = &r;
    // Into the display order before the row that is now at the insert position.
    int at = d.insertPos < static_cast<int>(d.view.size()) ? d.orderIndex(d.view[d.insertPos])
                                                           : static_cast<int>(d.order.size());
    if (at < 0) at = static_cast<int>(d.order.size());
    d.order.insert(d.order.begin() + at, row);
    d.view.insert(d.view.begin() + std::min<int>(d.insertPos, d.view.size()), row);
    d_->touch();
    d.cur = std::min<int>(d.insertPos, static_cast<int>(d.view.size()) - 1);
  } else {
    row = d.current();
    // Only Unlogged fields changed: the row is not logged (a row without any change still is).
    bool semRegistro = false;
    for (const auto& f : fields_) {
      if (f->kind_ != TFieldKind::fkData || d.buf[f->index_] == row->values[f->index_]) continue;
      if (!f->Unlogged) {
        semRegistro = false;
        break;
      }
      semRegistro = true;
    }
    if (semRegistro) {
      // Nothing to log or write.
    } else if (!CachedUpdates) {
      applyOne(TUpdateKind::ukModify, &d.buf, &row->values, &stored);
    } else if (row->status == TUpdateStatus::usUnmodified) {
      row->changed().old = row->values;
      row->status = TUpdateStatus::usModified;
      row->seq = d.nextSeq++;
    }
    row->values = std::move(d.buf);
    for (auto& [i, v] : stored) row->values[i] = v;
    d_->touch();
  }
  d.buf.clear();
  d.fieldModified.clear();
  modified_ = false;
  state_ = TDataSetState::dsBrowse;
  if (OnCalcFields) calcValues(row->values);
  if (filtered_ && OnFilterRecord && !accepts(row)) {
    d.view.erase(d.view.begin() + d.cur);
    d_->touch();
    d.cur = std::min<int>(d.cur, static_cast<int>(d.view.size()) - 1);
  }
  d.eof = d.bof = d.view.empty();
  notify([](DataSetObserver& o, TDataSet& s) { o.stateChanged(s); });
  notify([](DataSetObserver& o, TDataSet& s) { o.dataSetChanged(s); });
  fire(AfterPost);
}

void TDataSet::Cancel() {
  ForgetRow forget(this);
  if (!active_ || (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)) return;
  fire(BeforeCancel);
  if (state_ == TDataSetState::dsInsert) d_->added.giveBack(d_->buf.data(), d_->buf.size());
  d_->buf.clear();
  d_->fieldModified.clear();
  modified_ = false;
  setState(TDataSetState::dsBrowse);
  notify([](DataSetObserver& o, TDataSet& s) { o.dataSetChanged(s); });
  fire(AfterCancel);
}

void TDataSet::Delete() {
  ForgetRow forget(this);
  checkActive();
  if (state_ == TDataSetState::dsInsert) {
    Cancel();
    return;
  }
  Impl& d = *d_;
  if (d.view.empty()) throw EDatabaseError(Prefixed(Name, QStringLiteral("Cannot perform this operation on an empty dataset")));
  checkCanModify();
  if (state_ == TDataSetState::dsEdit) {
    d.buf.clear();
    d.fieldModified.clear();
    modified_ = false;
    setState(TDataSetState::dsBrowse);
  }
  fire(BeforeDelete);
  fire(BeforeScroll);
  Row* row = d.current();
  if (!CachedUpdates) {
    applyOne(TUpdateKind::ukDelete, &row->values, &row->values);
    d.view.erase(d.view.begin() + d.cur);
    d_->touch();
    d.order.erase(d.order.begin() + d.orderIndex(row));
    row->values = {};
    d_->touch();
  } else if (row->status == TUpdateStatus::usInserted) {
    d.view.erase(d.view.begin() + d.cur);
    d_->touch();
    d.order.erase(d.order.begin() + d.orderIndex(row));
    row->values = {};
    d_->touch();
  } else {
    if (row->status == TUpdateStatus::usUnmodified) {
      row->changed().old = row->values;
      row->seq = d.nextSeq++;
    }
    row->status = TUpdateStatus::usDeleted;
    d.view.erase(d.view.begin() + d.cur);
    d_->touch();
  }
  d.cur = std::min<int>(d.cur, static_cast<int>(d.view.size()) - 1);
  d.eof = d.bof = d.view.empty();
  notify([](DataSetObserver& o, TDataSet& s) { o.dataSetChanged(s); });
  fire(AfterDelete);
  fire(AfterScroll);
}

// ---- cached updates

void TDataSet::ApplyUpdates() {
  ForgetRow forget(this);
  if (!CachedUpdates || !active_) return;
  checkBrowseMode();
  Impl& d = *d_;
  std::vector<Row*> pending;
  for (Row* r : d.order)
    if (r->status != TUpdateStatus::usUnmodified) pending.push_back(r);
  if (pending.empty()) return;
  // (rows appended and changed in display order are in the order of their changes already)
  auto bySeq = [](Row* a, Row* b) { return a->seq < b->seq; };
  if (!std::is_sorted(pending.begin(), pending.end(), bySeq)) std::stable_sort(pending.begin(), pending.end(), bySeq);
  TDatabase* db = ApplyDatabase();
  const bool own = db && db->Connected() && !db->InTransaction();
  if (own) db->StartTransaction();
  try {
    for (Row* r : pending) {
      if (r->change) r->change->stored.clear();
      switch (r->status) {
        case TUpdateStatus::usInserted: {
          // an inserted row has no values as read: it keeps a change only for what the database
          // stored of it
          std::vector<std::pair<int, Variant>> stored;
          applyOne(TUpdateKind::ukInsert, &r->values, nullptr, &stored);
          if (!stored.empty()) r->changed().stored = std::move(stored);
          break;
        }
        case TUpdateStatus::usModified: {
          Row::Change& c = r->changed();
          applyOne(TUpdateKind::ukModify, &r->values, &c.old, &c.stored);
          break;
        }
        case TUpdateStatus::usDeleted: applyOne(TUpdateKind::ukDelete, &r->values, &r->changed().old); break;
        case TUpdateStatus::usUnmodified: break;
      }
    }
  } catch (...) {
    if (own && db->InTransaction()) {
      try {
        db->Rollback();
      } catch (...) {
      }
    }
    throw;
  }
  if (own && db->InTransaction()) {
    // a refused commit (a lock, a full disk, a deferred constraint) ends the transaction too
    try {
      db->Commit();
    } catch (...) {
      if (db->InTransaction()) {
        try {
          db->Rollback();
        } catch (...) {
        }
      }
      throw;
    }
  }
}

void TDataSet::CommitUpdates() {
  ForgetRow forget(this);
  Impl& d = *d_;
  d.order.erase(std::remove_if(d.order.begin(), d.order.end(),
                               [](Row* r) { return r->status == TUpdateStatus::usDeleted; }),
                d.order.end());
  for (Row* r : d.order) {
    r->status = TUpdateStatus::usUnmodified;
    r->seq = 0;
    if (!r->change) continue;
    std::unique_ptr<Row::Change> c = std::move(r->change);
    // the values the database took (rounded to a column's scale, filled by the database) are the
    // values read from now on, so that the next change is checked against what is stored
    if (!c->stored.empty()) {
      for (auto& [i, v] : c->stored) r->values[i] = v;
      calcValues(r->values);
      d_->touch();
    }
  }
}

void TDataSet::CancelUpdates() {
  ForgetRow forget(this);
  if (!active_) return;
  Cancel();
  Impl& d = *d_;
  Row* keep = d.current();
  bool changed = false;
  std::vector<Row*> rest;
  rest.reserve(d.order.size());
  for (Row* r : d.order) {
    if (r->status == TUpdateStatus::usInserted) {
      if (keep == r) keep = nullptr;
      r->values = {};
      d_->touch();
      changed = true;
      continue;
    }
    std::unique_ptr<Row::Change> c = std::move(r->change);
    if (r->status != TUpdateStatus::usUnmodified) {
      if (c && !c->old.empty()) r->values = std::move(c->old);
      d_->touch();
      r->status = TUpdateStatus::usUnmodified;
      r->seq = 0;
      calcValues(r->values);
      changed = true;
    }
    rest.push_back(r);
  }
  d.order = std::move(rest);
  if (!changed) return;
  const int oldCur = d.cur;
  rebuildView();
  d.cur = keep ? d.viewIndex(keep) : -1;
  if (d.cur < 0 && !d.view.empty()) d.cur = std::clamp(oldCur, 0, static_cast<int>(d.view.size()) - 1);
  d.eof = d.bof = d.view.empty();
  notify([](DataSetObserver& o, TDataSet& s) { o.dataSetChanged(s); });
}

bool TDataSet::UpdatesPending() const {
  for (const Row* r : d_->order)
    if (r->status != TUpdateStatus::usUnmodified) return true;
  return false;
}

TUpdateStatus TDataSet::UpdateStatus() const {
  if (state_ == TDataSetState::dsInsert) return TUpdateStatus::usInserted;
  Row* r = active_ ? d_->current() : nullptr;
  return r ? r->status : TUpdateStatus::usUnmodified;
}

// ---------------------------------------------------------------- TDataSource

TDataSource::TDataSource(TDataSet* ds) { SetDataSet(ds); }

TDataSource::~TDataSource() {
  if (dataSet_) dataSet_->removeObserver(this);
  auto links = links_;
  links_.clear();
  for (DataSetObserver* o : links) o->dataSourceDestroyed(*this);
}

void TDataSource::SetDataSet(TDataSet* ds) {
  if (ds == dataSet_) return;
  if (dataSet_) dataSet_->removeObserver(this);
  TDataSet* old = dataSet_;
  dataSet_ = ds;
  if (dataSet_) dataSet_->addObserver(this);
  // The links read the new dataset through DataSet(); the reference is the new one, else the old.
  TDataSet* ref = dataSet_ ? dataSet_ : old;
  if (!ref) return;
  auto links = links_;
  for (DataSetObserver* o : links) o->activeChanged(*ref);
}

void TDataSource::dataSetDestroyed(TDataSet& ds) {
  if (dataSet_ != &ds) return;
  dataSet_ = nullptr;
  auto links = links_;
  for (DataSetObserver* o : links) o->dataSetDestroyed(ds);
}

void TDataSource::addLink(DataSetObserver* o) {
  if (o && std::find(links_.begin(), links_.end(), o) == links_.end()) links_.push_back(o);
}

void TDataSource::removeLink(DataSetObserver* o) { links_.erase(std::remove(links_.begin(), links_.end(), o), links_.end()); }

#define KOLVA_FORWARD(call)                          \
  do {                                               \
    auto links = links_;                             \
    for (DataSetObserver* o : links)                 \
      if (std::find(links_.begin(), links_.end(), o) != links_.end()) o->call; \
  } while (0)

void TDataSource::dataSetChanged(TDataSet& ds) {
  if (OnDataChange) OnDataChange(*this, nullptr);
  KOLVA_FORWARD(dataSetChanged(ds));
}

void TDataSource::recordChanged(TDataSet& ds, TField* f) {
  if (OnDataChange) OnDataChange(*this, f);
  KOLVA_FORWARD(recordChanged(ds, f));
}

// A new format changes only how the field shows: the controls show it again, and the data source's
// own OnDataChange (which may open detail queries) does not run.
void TDataSource::formatChanged(TDataSet& ds, TField& f) { KOLVA_FORWARD(formatChanged(ds, f)); }

void TDataSource::scrolled(TDataSet& ds) {
  if (OnDataChange) OnDataChange(*this, nullptr);
  KOLVA_FORWARD(scrolled(ds));
}

void TDataSource::stateChanged(TDataSet& ds) {
  if (OnStateChange) OnStateChange(*this);
  KOLVA_FORWARD(stateChanged(ds));
}

void TDataSource::activeChanged(TDataSet& ds) {
  if (OnStateChange) OnStateChange(*this);
  KOLVA_FORWARD(activeChanged(ds));
}

void TDataSource::updateData(TDataSet& ds) { KOLVA_FORWARD(updateData(ds)); }

#undef KOLVA_FORWARD

}  // namespace db
