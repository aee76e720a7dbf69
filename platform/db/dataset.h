#pragma once
// Datasets, fields and data sources in the manner of Delphi's DB unit: a dataset holds its rows in
// memory, has a current record, states, events and (with cached updates) a log of changes.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/db/engine.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/variant.h"

namespace db {

using rtl::TDateTime;
using rtl::Variant;

class TDataSet;
class TField;

enum class TFieldType { ftUnknown, ftInteger, ftFloat, ftCurrency, ftString, ftMemo, ftBlob, ftDateTime, ftBoolean };
enum class TFieldKind { fkData, fkCalculated };
enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields };
enum class TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
enum class TUpdateKind { ukModify, ukInsert, ukDelete };

// Provider flags of a field: which statements of an update object use it.
struct TProviderFlags {
  bool pfInUpdate = true, pfInWhere = true, pfInKey = false, pfHidden = false;
};

// A field's display format. Like the field's other display properties in Delphi, giving it a new
// value tells the controls that show the field (they show it again in the new format), so a format set
// in AfterOpen, after the controls read the values, or later in a handler, shows at once.
class TFieldFormat {
 public:
  explicit TFieldFormat(TField* field) : field_(field) {}
  TFieldFormat(const TFieldFormat&) = delete;
  TFieldFormat& operator=(const TFieldFormat& o) { return *this = o.text_; }
  TFieldFormat& operator=(const QString& format);
  operator const QString&() const { return text_; }
  const QString& Text() const { return text_; }
  bool isEmpty() const { return text_.isEmpty(); }
  friend bool operator==(const TFieldFormat& a, const QString& b) { return a.text_ == b; }

 private:
  TField* field_;
  QString text_;
};

class TField {
 public:
  TField(TDataSet* dataSet, QString fieldName, TFieldType type, TFieldKind kind = TFieldKind::fkData);
  virtual ~TField() = default;

  TDataSet* DataSet() const { return dataSet_; }
  const QString& FieldName() const { return fieldName_; }
  TFieldType DataType() const { return type_; }
  TFieldKind FieldKind() const { return kind_; }
  int Index() const { return index_; }

  // Value of the current record (the edit buffer while editing or inserting).
  Variant Value() const;
  void SetValue(const Variant& v);     // puts nothing into edit by itself: the dataset must be in dsEdit/dsInsert
  bool IsNull() const { return valueRef().isNull(); }
  void Clear() { SetValue(Variant()); }
  inline QString AsString() const;    // dates "dd/mm/yyyy" (and time when set); numbers plain; Null ""
  inline int64_t AsInteger() const;
  inline double AsFloat() const;
  double AsCurrency() const { return AsFloat(); }
  inline TDateTime AsDateTime() const;
  inline bool AsBoolean() const;
  void SetAsString(const QString& s);   // converted to the field's type (dd/mm/yyyy, decimal comma); "" gives Null
  void SetAsInteger(int64_t v) { setValue(Variant(v)); }
  void SetAsFloat(double v) { setValue(Variant(v)); }
  void SetAsDateTime(TDateTime v) { setValue(Variant::fromDateTime(v)); }
  // The value as the record was read (before the cached change), and the pending new value.
  Variant OldValue() const;
  Variant NewValue() const { return Value(); }
  // Text shown in controls: DisplayFormat applied (FormatFloat / FormatDateTime), else AsString
  // (a currency field without a format shows "R$ 1.234,50").
  QString DisplayText() const;
  // Whether the field was set since the record went into editing or inserting.
  bool Modified() const;

  // Properties.
  TFieldFormat DisplayFormat{this};
  QString DisplayLabel;         // defaults to the field name
  int DisplayWidth = 0;
  int Size = 0;
  // A number column's declared precision and scale (NUMBER(p,s); 0 and -1 when not known). A column
  // of two decimals holds money (as a currency field does): read without a format of its own, it
  // shows ",0.00" ("1.234,50").
  int Precision = 0, Scale = -1;
  bool IsMoney() const;
  bool Visible = true;
  bool ReadOnly = false;
  bool Required = false;
  TProviderFlags ProviderFlags;
  // A field whose changes stay out of the cached-update log (a selection mark): a posted row whose
  // only changes are to such fields does not become a pending change, and nothing is written for it.
  bool Unlogged = false;
  // Events: OnValidate runs before the value is stored (it may throw), OnChange after.
  std::function<void(TField&)> OnValidate;
  std::function<void(TField&)> OnChange;

 private:
  friend class TDataSet;
  friend class TFieldFormat;
  void formatChanged();                // tells the open dataset's controls
  void setValue(Variant&& v);          // SetValue of a value of its own
  TDataSet* dataSet_;
  QString fieldName_;
  TFieldType type_;
  TFieldKind kind_;
  int index_ = -1;
  bool declared_ = false;              // added with AddField: kept across Close/Open with its properties
  TFieldType declaredType_ = TFieldType::ftUnknown;
  // The current value without a copy (a Null when there is none): from the row being browsed when
  // the dataset knows it (TDataSet::rowAt_), else as the dataset's state says.
  inline const Variant& valueRef() const;
  const Variant& findValue() const;
  QString asStringOther(const Variant& v) const;
};

// Notified of a dataset's changes (data-aware controls, grids, report pipelines).
class DataSetObserver {
 public:
  virtual ~DataSetObserver() = default;
  virtual void activeChanged(TDataSet&) {}      // opened or closed
  virtual void dataSetChanged(TDataSet&) {}     // rows changed (open, refresh, insert, delete, cancel, post)
  virtual void recordChanged(TDataSet&, TField* field) {}  // a field of the current record changed
  virtual void formatChanged(TDataSet&, TField& field) {}  // the field's display format changed
  virtual void scrolled(TDataSet&) {}           // the current record moved
  virtual void stateChanged(TDataSet&) {}
  // Before post: controls write their pending text into the field.
  virtual void updateData(TDataSet&) {}
  // The dataset is being destroyed: forget it.
  virtual void dataSetDestroyed(TDataSet&) {}
  // A data source this observer is linked to is being destroyed: forget it.
  virtual void dataSourceDestroyed(class TDataSource&) {}
};

using TBookmark = long long;  // stable id of a row of the dataset; 0 is no row

class TDataSet {
 public:
  TDataSet();
  virtual ~TDataSet();
  TDataSet(const TDataSet&) = delete;
  TDataSet& operator=(const TDataSet&) = delete;

  QString Name;    // the component name ("Q_Contrato")

  // Opening and closing. Open reads every row (InternalOpen), then builds fields and runs the events.
  void Open();
  void Close();
  bool Active() const { return active_; }
  void SetActive(bool a) { a ? Open() : Close(); }
  // Reads the rows again (no open/close events; the cache is dropped), keeping the position on the row
  // with the same key (the pfInKey fields, else all data fields) when it is still there.
  void Refresh();

  // Navigation.
  void First();
  void Next();
  void Prior();
  void Last();
  int MoveBy(int distance);
  bool Eof() const;
  bool Bof() const;
  bool IsEmpty() const { return RecordCount() == 0; }
  int RecordCount() const;     // rows visible (deleted cached rows and filtered-out rows not counted)
  int RecNo() const;           // 1-based; 0 when empty
  void SetRecNo(int recNo);
  // Reading the visible rows without moving (no scroll events): recNo 1..RecordCount(); the record
  // being edited reads its edit buffer. Out of range: Null / 0.
  Variant ValueAt(int recNo, int fieldIndex) const;
  // The values of a visible row in field order (FieldCount() of them) without a copy, as ValueAt
  // reads them; nullptr out of range.
  const Variant* ValuesAt(int recNo) const;
  TBookmark BookmarkAt(int recNo) const;
  TBookmark GetBookmark() const;
  void GotoBookmark(TBookmark b);
  bool BookmarkValid(TBookmark b) const;
  // Locate: fields separated by ";", values in the same order. Options: case-insensitive, partial key.
  bool Locate(const QString& keyFields, const std::vector<Variant>& keyValues,
              bool caseInsensitive = false, bool partialKey = false);
  Variant Lookup(const QString& keyFields, const std::vector<Variant>& keyValues, const QString& resultField);

  // Fields. After Open: the result's columns in their order (a field declared with AddField takes the
  // place of its column; a second column of the same name becomes "NAME_1"), then calculated fields.
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  TField& Fields(int index) const { return *fields_.at(index); }
  TField& FieldByName(const QString& name) const;    // without letter case; EDatabaseError "Field 'X' not found"
  TField* FindField(const QString& name) const;
  Variant FieldValue(const QString& name) const { return FieldByName(name).Value(); }
  // A field declared before opening (kept across Close/Open with its properties). A data field takes
  // its type from the result when ftUnknown; a calculated field is filled by OnCalcFields.
  TField& AddField(const QString& name, TFieldType type = TFieldType::ftUnknown, TFieldKind kind = TFieldKind::fkData);

  // Editing. Insert puts the new record before the current one, Append after the last. Post outside
  // edit and insert does nothing. Edit on an empty dataset inserts. Moving while editing posts a
  // modified record and cancels an unmodified one.
  TDataSetState State() const { return state_; }
  void Insert();
  void Append();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  bool Modified() const { return modified_; }
  bool CanModify() const { return !ReadOnly; }
  bool ReadOnly = false;

  // Filtering (evaluated over the cached rows).
  std::function<bool(TDataSet&)> OnFilterRecord;
  bool Filtered() const { return filtered_; }
  void SetFiltered(bool f);

  // Cached updates. With CachedUpdates a post only records the change; ApplyUpdates writes the log
  // through the update object (or OnUpdateRecord); CommitUpdates forgets it; CancelUpdates restores
  // the rows as read. Without cached updates, a post writes at once through the same route; with
  // neither an update object nor OnUpdateRecord the write fails ("Cannot modify a read-only dataset").
  // ApplyUpdates posts a record being edited first; when the database has no transaction open it
  // applies the whole log inside one of its own, so a failure leaves nothing half-written.
  bool CachedUpdates = false;
  void ApplyUpdates();          // does not clear the log (a retry after a rollback applies it again)
  void CommitUpdates();
  void CancelUpdates();          // drops also posted inserts
  bool UpdatesPending() const;
  TUpdateStatus UpdateStatus() const;   // of the current record
  class TUpdateSQL* UpdateObject = nullptr;
  std::function<void(TDataSet&, TUpdateKind, bool& handled)> OnUpdateRecord;

  // Controls.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }
  void addObserver(DataSetObserver* o);
  void removeObserver(DataSetObserver* o);

  // Events.
  using Event = std::function<void(TDataSet&)>;
  Event BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  Event BeforeInsert, AfterInsert, BeforeEdit, AfterEdit, BeforePost, AfterPost;
  Event BeforeCancel, AfterCancel, BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  Event OnNewRecord, OnCalcFields;

 protected:
  // Subclasses read all rows here (a query runs its SQL) into `rs`, which may hold the room of the
  // last opening's result (emptied), for the engine to fill again.
  virtual void InternalOpen(ResultSet& rs) = 0;
  // Writes one change when no OnUpdateRecord handled it; a query runs its update object.
  virtual void InternalApplyRecord(TUpdateKind kind);
  // Called when the dataset closes (also when it is destroyed).
  virtual void InternalClose() {}
  // The database the changes are written to (ApplyUpdates wraps them in a transaction there).
  virtual class TDatabase* ApplyDatabase() { return nullptr; }
  // Closes without events: for destructors of subclasses.
  void CloseForDestroy();

 public:
  // Row access for the update layer (the row being applied is the current record while applying).
  struct Row;
  Variant currentValue(int fieldIndex) const;
  const Variant* currentValuePtr(int fieldIndex) const;
  Variant currentOldValue(int fieldIndex) const;
  // While a change is applied: the value the database now holds for a field of the row (the update
  // object reads it back after writing); it becomes the value as read once the change is committed
  // (at once for a write without cached updates).
  void storeCurrentValue(int fieldIndex, const Variant& v);
  // A number that changes whenever the fields change (opening, AddField), never the same for two
  // datasets: what an update object found of the fields holds while it stays.
  uint64_t fieldsStamp() const;

 private:
  friend class TField;
  struct Impl;
  template <typename F>
  void notify(F&& fn);
  void fire(const Event& e);
  void checkActive() const;
  void checkBrowseMode();
  void checkCanModify() const;
  bool hasCalcFields() const;
  void calcValues(db::Row& values);
  bool accepts(Row* r);
  void rebuildView();
  void applyOne(TUpdateKind kind, db::Row* newValues, const db::Row* oldValues,
                std::vector<std::pair<int, Variant>>* stored = nullptr);
  void bindFields(const ResultSet& rs, std::vector<int>& columnOf);
  void loadRows(ResultSet& rs, const std::vector<int>& columnOf);
  void resetRows();
  void dropRead();
  void indexFields();
  void setState(TDataSetState s);
  void beginInsert(bool append);
  Row* findRow(const QString& keyFields, const std::vector<Variant>& keyValues, bool ci, bool partial, int* index) const;
  std::unique_ptr<Impl> d_;
  // The values of the row being browsed, for the fields to read in place: set by the first read of a
  // field on a row (and by a plain Next), and forgotten by every call that may move, change the rows or
  // the state, and around every event and notice (whose handlers may read and move in turn).
  mutable const Variant* rowAt_ = nullptr;
  mutable size_t rowWidth_ = 0;
  void forgetRow() const { rowAt_ = nullptr; }
  // Forgets the row being browsed now and again when it goes.
  struct ForgetRow {
    explicit ForgetRow(const TDataSet* ds) : ds_(ds) { ds->forgetRow(); }
    ~ForgetRow() { ds_->forgetRow(); }
    ForgetRow(const ForgetRow&) = delete;
    ForgetRow& operator=(const ForgetRow&) = delete;
    const TDataSet* ds_;
  };
  std::vector<std::unique_ptr<TField>> fields_;
  bool active_ = false;
  bool filtered_ = false;
  bool modified_ = false;
  int disableCount_ = 0;
  TDataSetState state_ = TDataSetState::dsInactive;
};

inline const Variant& TField::valueRef() const {
  const TDataSet* ds = dataSet_;
  if (ds && ds->rowAt_ && static_cast<size_t>(static_cast<ptrdiff_t>(index_)) < ds->rowWidth_) return ds->rowAt_[index_];
  return findValue();
}
inline QString TField::AsString() const {
  const Variant& v = valueRef();
  if (v.type() == Variant::Type::String && type_ != TFieldType::ftDateTime) return v.toString();
  return asStringOther(v);
}
inline int64_t TField::AsInteger() const { return valueRef().toInt(); }
inline double TField::AsFloat() const { return valueRef().toFloat(); }
inline TDateTime TField::AsDateTime() const { return valueRef().toDateTime(); }
inline bool TField::AsBoolean() const { return valueRef().toBool(); }

// Delphi's TDataSource: a dataset's link to controls, with its own events.
class TDataSource : public DataSetObserver {
 public:
  explicit TDataSource(TDataSet* ds = nullptr);
  ~TDataSource() override;
  QString Name;
  TDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(TDataSet* ds);
  bool AutoEdit = true;
  std::function<void(TDataSource&, TField*)> OnDataChange;
  std::function<void(TDataSource&)> OnStateChange;

  void dataSetChanged(TDataSet&) override;
  void recordChanged(TDataSet&, TField* f) override;
  void formatChanged(TDataSet&, TField& f) override;
  void scrolled(TDataSet&) override;
  void stateChanged(TDataSet&) override;
  void activeChanged(TDataSet&) override;
  void updateData(TDataSet&) override;

  // Controls link to the data source; it forwards every notice of its dataset to them, and tells
  // them activeChanged when its dataset is replaced.
  void addLink(DataSetObserver* o);
  void removeLink(DataSetObserver* o);
  void dataSetDestroyed(TDataSet&) override;

 private:
  TDataSet* dataSet_ = nullptr;
  std::vector<DataSetObserver*> links_;
};

}  // namespace db
