#pragma once
// The database component: a named connection that queries find by its database name
// (matched without letter case), with parameters, transactions, and the choice between
// adopting a foreign handle (the host's open connection) and opening a connection of its own.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/db/engine.h"
#include "platform/rtl/strings.h"

struct sqlite3;

namespace db {

class TDataSet;
class TDatabase;

// The parameter list of a database component: NAME=VALUE lines that can only change while the
// component is not connected (a change then fails with EDatabaseError).
class TDatabaseParams : public rtl::TStringList {
 public:
  explicit TDatabaseParams(const TDatabase* owner) : owner_(owner) {}
  TDatabaseParams& operator=(const rtl::TStringList& o) { check(); TStringList::operator=(o); return *this; }
  void Add(const QString& line) { check(); TStringList::Add(line); }
  void Insert(int index, const QString& line) { check(); TStringList::Insert(index, line); }
  void Delete(int index) { check(); TStringList::Delete(index); }
  void Clear() { check(); TStringList::Clear(); }
  void Set(int index, const QString& line) { check(); TStringList::Set(index, line); }
  void SetText(const QString& text) { check(); TStringList::SetText(text); }
  void SetValues(const QString& name, const QString& value) { check(); TStringList::SetValues(name, value); }
  void Assign(const rtl::TStringList& other) { check(); TStringList::Assign(other); }

 private:
  void check() const;
  const TDatabase* owner_;
};

class TDatabase {
 public:
  TDatabase();
  ~TDatabase();   // closes its datasets and itself
  TDatabase(const TDatabase&) = delete;
  TDatabase& operator=(const TDatabase&) = delete;

  QString Name;             // component name ("Database1")
  QString DatabaseName() const { return databaseName_; }
  void SetDatabaseName(const QString& n);   // registers the component under that name
  QString DriverName = QStringLiteral("ORACLE");
  bool LoginPrompt = false;
  TDatabaseParams Params{this};  // NAME=VALUE lines; only changeable while not connected (else EDatabaseError)

  // Foreign handle: adopting it opens nothing and runs no connect step.
  void SetHandle(sqlite3* handle);   // nullptr detaches
  sqlite3* Handle() const;
  // A connection of its own: the file named by the parameter "DATABASE FILE" (":memory:" when absent);
  // AfterConnect runs after it opens.
  void Open();
  // Opens a connection of its own as Open does, but first hands it to readParams, whose text
  // (NAME=VALUE lines) becomes the parameter list before AfterConnect runs: parameters that are
  // read from the database itself, on the same connection. When readParams fails the connection is
  // closed again and the parameters stay as they were.
  void OpenReadingParams(const std::function<QString()>& readParams);
  void Close();             // closes the datasets first; a foreign handle is only detached
  bool Connected() const;
  std::function<void(TDatabase&)> AfterConnect;

  void StartTransaction();  // EDatabaseError when one is already active
  void Commit();            // without an active transaction: nothing
  void Rollback();
  bool InTransaction() const;

  // Datasets currently using this database (queries register themselves on open).
  void CloseDataSets();
  int DataSetCount() const;

  // The engine of the connection; EDatabaseError "Database 'X' not connected" when there is none.
  Engine& engine();

  // The database component registered under a database name, without letter case; nullptr when none.
  // When two components carry the same name, the one registered last is found.
  static TDatabase* Find(const QString& databaseName);

  // Used by datasets.
  void registerDataSet(TDataSet* ds);
  void unregisterDataSet(TDataSet* ds);

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
  QString databaseName_;
};

}  // namespace db
