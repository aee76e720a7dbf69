#pragma once
// Queries, update objects and the stored-procedure object over the database component.
#include <QString>
#include <memory>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/rtl/strings.h"

namespace db {

enum class TParamType { ptInput, ptOutput, ptInputOutput };

class TParam {
 public:
  QString Name;               // as written in the SQL, without the colon
  TFieldType DataType = TFieldType::ftUnknown;
  TParamType ParamType = TParamType::ptInput;
  Variant Value;
  bool IsNull() const { return Value.isNull(); }
  void Clear() { Value = Variant(); }
  void SetAsString(const QString& s) { Value = s.isEmpty() ? Variant() : Variant(s); DataType = TFieldType::ftString; }
  void SetAsInteger(int64_t v) { Value = Variant(v); DataType = TFieldType::ftInteger; }
  void SetAsFloat(double v) { Value = Variant(v); DataType = TFieldType::ftFloat; }
  void SetAsCurrency(double v) { Value = Variant(v); DataType = TFieldType::ftCurrency; }
  void SetAsDateTime(TDateTime v) { Value = Variant::fromDateTime(v); DataType = TFieldType::ftDateTime; }
  void SetAsBlob(const QByteArray& b) { Value = Variant(b); DataType = TFieldType::ftBlob; }
  void SetValue(const Variant& v) { Value = v; }
  QString AsString() const { return Value.toString(); }
  int64_t AsInteger() const { return Value.toInt(); }
  double AsFloat() const { return Value.toFloat(); }
  TDateTime AsDateTime() const { return Value.toDateTime(); }
};

// Parameters of a statement: one entry per distinct name (matched without letter case), in order of
// first occurrence; "::" is no parameter, nor is a colon inside a quoted literal or a comment.
class TParams {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TParam& operator[](int i) { return items_.at(i); }
  const TParam& operator[](int i) const { return items_.at(i); }
  TParam& ParamByName(const QString& name);       // EDatabaseError "Parameter 'X' not found"
  TParam* FindParam(const QString& name);
  // Re-reads the names from an SQL text, keeping the values of names that remain.
  void ParseSQL(const QString& sql);
  // The values as the engine takes them (names upper-case); a value is converted to the parameter's
  // DataType when one was set (a text to a date for ftDateTime, an empty text is Null).
  std::vector<BoundParam> bound() const;
  void bound(std::vector<BoundParam>& into) const;   // the same into a list of the last ones
  // The names in an SQL text, in order of first occurrence, as written.
  static QStringList Names(const QString& sql);

 private:
  std::vector<TParam> items_;
};

// A query on a named database. SQL is held as editable lines; the parameters are re-read whenever
// the text changes (on the next use); changing the text of an open query closes it. Opening needs
// the database connected (attached or opened).
class TQuery : public TDataSet {
 public:
  TQuery();
  ~TQuery() override;

  QString DatabaseName = QStringLiteral("Data_Base");
  rtl::TStringList SQL;
  TParams& Params();
  TParam& ParamByName(const QString& name) { return Params().ParamByName(name); }

  // Runs a statement that returns no rows (DML, DDL, blocks). RowsAffected tells what it wrote.
  void ExecSQL();
  long long RowsAffected() const { return rowsAffected_; }
  void Prepare() {}
  void UnPrepare() {}
  bool Prepared = false;

  TDatabase& Database() const;    // the component registered under DatabaseName; EDatabaseError when none

  // The master data source, as Delphi's TQuery.DataSource: when the query opens, every parameter named
  // as a field of the master's dataset (without letter case) takes that field's value on the master's
  // current row (the others keep their own values; a closed master gives none). While both are open,
  // the query closes and opens again whenever the master moves to another row, changes its rows, opens
  // or goes into editing. A data source over this query, or over a query whose master chain leads back
  // to it, is refused ("Circular datalinks are not allowed"). nullptr: none.
  TDataSource* DataSource() const { return master_; }
  void SetDataSource(TDataSource* ds);

 protected:
  void InternalOpen(ResultSet& rs) override;
  void InternalApplyRecord(TUpdateKind kind) override;
  void InternalClose() override;
  TDatabase* ApplyDatabase() override;

 private:
  void syncParams();
  const QString& text();                 // SQL.Text(), joined again only when the lines changed
  void paramsFromMaster();
  void followMaster();
  class MasterLink;
  friend class MasterLink;
  std::unique_ptr<MasterLink> masterLink_;
  TDataSource* master_ = nullptr;
  TParams params_;
  std::vector<BoundParam> bound_;        // the parameters as the last opening or ExecSQL passed them
  unsigned paramsVersion_ = ~0u;
  QString text_;
  unsigned textVersion_ = ~0u;
  long long rowsAffected_ = 0;
  TDatabase* registeredDb_ = nullptr;
};

// Insert, modify and delete statements for a cached dataset: ":FIELD" is the new value of the
// column, ":OLD_FIELD" the value as read. Any statement may be replaced at run time.
class TUpdateSQL {
 public:
  QString Name;
  rtl::TStringList InsertSQL, ModifySQL, DeleteSQL;
  TDataSet* DataSet = nullptr;     // set when assigned as a dataset's UpdateObject
  rtl::TStringList& SQL(TUpdateKind kind);
  // Binds the current record of DataSet and runs the statement of that kind on the dataset's database.
  // A parameter that names no field fails; a plain INSERT, UPDATE or DELETE that writes no row fails
  // with "Update failed" (the row was changed or removed by someone else).
  void Apply(TUpdateKind kind);
  // When set, the statements run on this database instead of DataSet's.
  QString DatabaseName;

 private:
  // A modify statement refuses to write over a row that another connection changed since the
  // dataset read it (the columns the statement writes from the dataset's fields).
  void checkUnchanged(TDatabase& db, const QString& text);
  // After a write: what the database stored, as the values read from now on.
  void readBack(TDatabase& db);
  // A statement's text as read once for as long as it does not change: its binds, its first word,
  // and for the modify statement what the lost-update check and the read-back are made of.
  struct Plan;
  std::shared_ptr<const Plan> plan(TUpdateKind kind);
  std::shared_ptr<Plan> plans_[3];
  struct Bound;
  std::shared_ptr<Bound> bound_[3];
};

// The stored-procedure object: ordered in/out parameters.
class TStoredProc {
 public:
  QString Name;
  QString DatabaseName = QStringLiteral("Data_Base");
  QString StoredProcName;
  std::vector<TParam> Params;      // in call order
  TParam& ParamByName(const QString& name);
  void ExecProc();                 // fills the output parameters
};

}  // namespace db
