#pragma once
// The SQL engine behind the database component: it takes Oracle SQL (statements and anonymous
// blocks) with named parameters and runs it on the embedded database, adapting it as it goes.
// The dataset layer above knows nothing of SQLite; the adapter below knows nothing of datasets.
#include <QString>
#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/rtl/variant.h"

struct sqlite3;

namespace db {

using rtl::Variant;

// Column types as the engine reports them.
enum class ColumnType { Unknown, Integer, Float, String, Memo, Blob, DateTime };

struct ColumnInfo {
  QString name;              // as Oracle gives it: unquoted names upper-case
  ColumnType type = ColumnType::Unknown;
  int size = 0;              // text columns: declared length when known
  int precision = 0, scale = -1;  // NUMBER(p,s) when known
};

// One named parameter. Names are upper-case without the colon ("EMPRESA", "1").
struct BoundParam {
  QString name;
  Variant value;
  enum class Dir { In, Out, InOut } dir = Dir::In;
};

// One row of a result. In the result it is a view of its values, which the result keeps in one
// block for all its rows; a copy of a row owns a copy of its values (so a row copied out of a result
// outlives it), and a move hands over what the row has (a view stays a view).
class Row {
 public:
  using value_type = Variant;
  using iterator = Variant*;
  using const_iterator = const Variant*;
  using size_type = size_t;

  Row() = default;
  Row(Variant* values, size_t n) : p_(values), n_(n) {}
  Row(std::vector<Variant> values) { own(values.size(), values.data(), true); }
  Row(std::initializer_list<Variant> values) { own(values.size(), values.begin(), false); }
  Row(const Row& o) { own(o.n_, o.p_, false); }
  Row(Row&& o) noexcept : p_(o.p_), n_(o.n_), own_(std::move(o.own_)) {
    o.p_ = nullptr;
    o.n_ = 0;
  }
  Row& operator=(const Row& o) {
    if (this != &o) {
      Row copy(o);
      *this = std::move(copy);
    }
    return *this;
  }
  Row& operator=(Row&& o) noexcept {
    if (this != &o) {
      p_ = o.p_;
      n_ = o.n_;
      own_ = std::move(o.own_);
      o.p_ = nullptr;
      o.n_ = 0;
    }
    return *this;
  }

  size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  Variant& operator[](size_t i) { return p_[i]; }
  const Variant& operator[](size_t i) const { return p_[i]; }
  Variant& at(size_t i) { return p_[check(i)]; }
  const Variant& at(size_t i) const { return p_[check(i)]; }
  Variant& front() { return p_[0]; }
  const Variant& front() const { return p_[0]; }
  Variant& back() { return p_[n_ - 1]; }
  const Variant& back() const { return p_[n_ - 1]; }
  Variant* begin() { return p_; }
  Variant* end() { return p_ + n_; }
  const Variant* begin() const { return p_; }
  const Variant* end() const { return p_ + n_; }
  const Variant* cbegin() const { return p_; }
  const Variant* cend() const { return p_ + n_; }
  Variant* data() { return p_; }
  const Variant* data() const { return p_; }
  // A row of its own of n Null values; a row without values.
  static Row nulls(size_t n) {
    Row r;
    r.own_.reset(n ? new Variant[n] : nullptr);
    r.p_ = r.own_.get();
    r.n_ = n;
    return r;
  }
  void clear() { *this = Row(); }
  // The values as a vector of their own (copied), and taken out of the row (moved).
  operator std::vector<Variant>() const { return std::vector<Variant>(begin(), end()); }
  std::vector<Variant> take() {
    std::vector<Variant> v(std::make_move_iterator(begin()), std::make_move_iterator(end()));
    return v;
  }
  friend bool operator==(const Row& a, const Row& b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }
  friend bool operator==(const Row& a, const std::vector<Variant>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  Variant* p_ = nullptr;
  size_t n_ = 0;
  std::unique_ptr<Variant[]> own_;

  size_t check(size_t i) const {
    if (i >= n_) throw std::out_of_range("db::Row::at");
    return i;
  }
  void own(size_t n, const Variant* from, bool move) {
    own_.reset(n ? new Variant[n] : nullptr);
    for (size_t k = 0; k < n; ++k) own_[k] = move ? std::move(const_cast<Variant&>(from[k])) : from[k];
    p_ = own_.get();
    n_ = n;
  }
};

// The rows of a result: one block of values, row after row, and the rows as views of it. The views
// are made when a row is first asked for as a Row (a dataset takes the values from the block itself
// and needs none). A copy of the rows copies every row (each then owns its values).
class Rows;

// The room of the values of a large result given up, kept for the next large result of this thread.
// A result of many rows takes its block fresh from the system each time otherwise (an allocation that
// large is mapped for it and unmapped when it goes), and filling fresh pages costs more than the
// values themselves. One block is kept, the largest given up, up to kMostKept bytes.
class SpareValues {
 public:
  static constexpr size_t kLeastKept = (256u << 10) / sizeof(Variant);   // values
  static constexpr size_t kMostKept = (64u << 20) / sizeof(Variant);
  // Keeps the room of an emptied block when it is larger than the one kept.
  static void GiveBack(std::vector<Variant>& block) {
    if (block.capacity() < kLeastKept || block.capacity() > kMostKept) return;
    block.clear();
    std::vector<Variant>& kept = Kept();
    if (block.capacity() > kept.capacity()) kept.swap(block);
  }
  // Makes room for `values` (a large result's) in an empty block from the room kept, when that is
  // large enough.
  static void Take(std::vector<Variant>& block, size_t values) {
    std::vector<Variant>& kept = Kept();
    if (values < kLeastKept || block.capacity() >= values || kept.capacity() < values || !block.empty()) return;
    block.swap(kept);
  }

 private:
  static std::vector<Variant>& Kept() {
    thread_local std::vector<Variant> kept;
    return kept;
  }
};

class Rows {
 public:
  using value_type = Row;
  using iterator = std::vector<Row>::iterator;
  using const_iterator = std::vector<Row>::const_iterator;
  using size_type = size_t;

  Rows() = default;
  Rows(std::initializer_list<std::vector<Variant>> rows) {
    for (const auto& r : rows) rows_.emplace_back(r);
  }
  Rows(const Rows& o) : rows_(o.made()) {}
  Rows(Rows&& o) noexcept
      : block_(std::move(o.block_)), rows_(std::move(o.rows_)), width_(o.width_), unviewed_(o.unviewed_) {
    o.width_ = o.unviewed_ = 0;
  }
  ~Rows() {
    rows_.clear();
    SpareValues::GiveBack(block_);
  }
  Rows& operator=(const Rows& o) {
    if (this != &o) {
      rows_ = o.made();
      block_.clear();
      width_ = unviewed_ = 0;
    }
    return *this;
  }
  Rows& operator=(Rows&& o) noexcept {
    if (this != &o) {
      rows_.clear();
      SpareValues::GiveBack(block_);
      block_ = std::move(o.block_);
      rows_ = std::move(o.rows_);
      width_ = o.width_;
      unviewed_ = o.unviewed_;
      o.width_ = o.unviewed_ = 0;
    }
    return *this;
  }

  size_t size() const { return rows_.size() + unviewed_; }
  bool empty() const { return size() == 0; }
  Row& operator[](size_t i) { return made()[i]; }
  const Row& operator[](size_t i) const { return made()[i]; }
  Row& at(size_t i) { return made().at(i); }
  const Row& at(size_t i) const { return made().at(i); }
  Row& front() { return made().front(); }
  const Row& front() const { return made().front(); }
  Row& back() { return made().back(); }
  const Row& back() const { return made().back(); }
  iterator begin() { return made().begin(); }
  iterator end() { return made().end(); }
  const_iterator begin() const { return made().begin(); }
  const_iterator end() const { return made().end(); }
  iterator erase(const_iterator at) { return made().erase(at); }
  void push_back(std::vector<Variant> row) { made().emplace_back(std::move(row)); }
  // Empties the rows; the room they took stays for the next result filled into them.
  void clear() {
    rows_.clear();
    block_.clear();
    width_ = unviewed_ = 0;
  }
  // The room of the block (values), to let go of that of a large result.
  size_t room() const { return block_.capacity(); }

  // The engine fills a result so: the values row after row into the block, then the rows.
  std::vector<Variant>& block() { return block_; }
  void viewBlock(size_t width) {
    made();
    width_ = width;
    unviewed_ = width ? block_.size() / width : 0;
  }
  // Whether every row is a view of the block made by viewBlock, none made yet: row i's values are
  // then blockRow(i), width() of them.
  bool inBlock() const { return rows_.empty(); }
  Variant* blockRow(size_t i) { return block_.data() + i * width_; }
  size_t width() const { return width_; }

 private:
  std::vector<Variant> block_;
  mutable std::vector<Row> rows_;   // the rows made: rows of their own, then views of the block
  size_t width_ = 0;                // of the block's rows
  mutable size_t unviewed_ = 0;     // the block's rows not made yet (after those of rows_)

  std::vector<Row>& made() const {
    if (unviewed_) {
      Variant* base = const_cast<Variant*>(block_.data());
      rows_.reserve(rows_.size() + unviewed_);
      for (size_t k = 0; k < unviewed_; ++k) rows_.emplace_back(base + k * width_, width_);
      unviewed_ = 0;
    }
    return rows_;
  }
};

// A fully read result of one statement.
struct ResultSet {
  std::vector<ColumnInfo> columns;
  Rows rows;
  long long rowsAffected = 0;          // DML: rows written; blocks: SQL%ROWCOUNT of the last DML
  std::vector<BoundParam> outParams;   // values of Out/InOut parameters after a block or procedure
};

// One connection of the engine to an embedded database handle.
class Engine {
 public:
  virtual ~Engine() = default;
  // Runs one statement or anonymous block. Errors are rtl::EDatabaseError with Oracle's text.
  // The statement is atomic: on failure nothing of it stays written.
  virtual ResultSet execute(const QString& sql, const std::vector<BoundParam>& params) = 0;
  // The same into a result that may hold the room of an earlier one (a query opened again): it is
  // emptied first and its room filled again where the engine can.
  virtual void executeInto(const QString& sql, const std::vector<BoundParam>& params, ResultSet& into) {
    into = execute(sql, params);
  }
  // Calls a stored procedure by its (possibly schema-qualified) name with ordered parameters.
  virtual ResultSet callProcedure(const QString& name, const std::vector<BoundParam>& params) = 0;
  virtual void startTransaction() = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
  // True while a transaction is open, also after a COMMIT issued inside a block closed it (then false).
  virtual bool inTransaction() const = 0;
  virtual sqlite3* handle() const = 0;
};

// Engine factory: attaches to an open handle (adopting it, the host's connection) or opens a file
// (":memory:" for a private in-memory database). Both register the adapter's built-in functions.
std::unique_ptr<Engine> AttachEngine(sqlite3* handle);
std::unique_ptr<Engine> OpenEngine(const QString& path);

}  // namespace db
