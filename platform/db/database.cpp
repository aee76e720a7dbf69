// The database component: a registry by database name, the connection (adopted or own) and its
// transactions.
#include "platform/db/database.h"

#include <algorithm>
#include <cstring>

#include "platform/db/dataset.h"
#include "platform/rtl/exceptions.h"

namespace db {

using rtl::EDatabaseError;

namespace {

std::vector<TDatabase*>& Registry() {
  static std::vector<TDatabase*> r;
  return r;
}

// Whenever the registry changes (a name given, a component gone) the component found last is
// looked up anew.
unsigned registryVersion = 0;
struct LastFound {
  QString name;
  unsigned version = ~0u;
  TDatabase* found = nullptr;
};
thread_local LastFound lastFound;

}  // namespace

struct TDatabase::Impl {
  std::unique_ptr<Engine> engine;
  bool own = false;      // a connection the component opened itself
  bool started = false;  // a transaction this component started
  std::vector<TDataSet*> dataSets;
};

void TDatabaseParams::check() const {
  if (owner_ && owner_->Connected())
    throw EDatabaseError(QStringLiteral("Cannot change the parameters of database '%1' while it is connected")
                             .arg(owner_->DatabaseName()));
}

TDatabase::TDatabase() : d_(std::make_unique<Impl>()) {}

TDatabase::~TDatabase() {
  try {
    Close();
  } catch (...) {
  }
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
  ++registryVersion;
}

void TDatabase::SetDatabaseName(const QString& n) {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
  databaseName_ = n;
  if (!n.isEmpty()) r.push_back(this);
  ++registryVersion;
}

TDatabase* TDatabase::Find(const QString& databaseName) {
  // the same name asked for again and again (every query that opens)
  const qsizetype n = databaseName.size();
  if (lastFound.version == registryVersion && lastFound.name.size() == n &&
      (lastFound.name.constData() == databaseName.constData() ||
       std::memcmp(lastFound.name.constData(), databaseName.constData(), static_cast<size_t>(n) * sizeof(QChar)) == 0))
    return lastFound.found;
  auto& r = Registry();
  for (auto it = r.rbegin(); it != r.rend(); ++it)
    if ((*it)->databaseName_.size() == databaseName.size() &&
        ((*it)->databaseName_ == databaseName || (*it)->databaseName_.compare(databaseName, Qt::CaseInsensitive) == 0)) {
      lastFound = {databaseName, registryVersion, *it};
      return *it;
    }
  return nullptr;
}

void TDatabase::SetHandle(sqlite3* handle) {
  if (Connected()) Close();
  if (!handle) return;
  d_->engine = AttachEngine(handle);
  d_->own = false;
}

sqlite3* TDatabase::Handle() const { return d_->engine ? d_->engine->handle() : nullptr; }

void TDatabase::Open() { OpenReadingParams(nullptr); }

void TDatabase::OpenReadingParams(const std::function<QString()>& readParams) {
  if (Connected()) return;
  QString path = Params.Values(QStringLiteral("DATABASE FILE")).trimmed();
  if (path.isEmpty()) path = QStringLiteral(":memory:");
  d_->engine = OpenEngine(path);
  d_->own = true;
  if (readParams) {
    QString text;
    try {
      text = readParams();
    } catch (...) {
      Close();
      throw;
    }
    // the list changes while connected only here, before the connect step has read it
    Params.TStringList::SetText(text);
  }
  if (AfterConnect) AfterConnect(*this);
}

void TDatabase::Close() {
  if (!Connected()) return;
  CloseDataSets();
  // A transaction of the component's own is rolled back; one of the host's on an adopted handle is
  // the host's business.
  if ((d_->own || d_->started) && d_->engine->inTransaction()) {
    try {
      d_->engine->rollback();
    } catch (...) {
    }
  }
  d_->engine.reset();  // an adopted handle stays open: it belongs to the host
  d_->own = false;
  d_->started = false;
}

bool TDatabase::Connected() const { return d_->engine != nullptr; }

Engine& TDatabase::engine() {
  if (!d_->engine) throw EDatabaseError(QStringLiteral("O banco de dados '%1' não está conectado. Feche a janela e abra o módulo novamente.").arg(databaseName_));
  return *d_->engine;
}

void TDatabase::StartTransaction() {
  Engine& e = engine();
  if (e.inTransaction())
    throw EDatabaseError(QStringLiteral("A transaction is already active on database '%1'").arg(databaseName_));
  e.startTransaction();
  d_->started = true;
}

void TDatabase::Commit() {
  Engine& e = engine();
  if (e.inTransaction()) e.commit();
  d_->started = false;
}

void TDatabase::Rollback() {
  Engine& e = engine();
  if (e.inTransaction()) e.rollback();
  d_->started = false;
}

bool TDatabase::InTransaction() const { return d_->engine && d_->engine->inTransaction(); }

void TDatabase::CloseDataSets() {
  auto list = d_->dataSets;
  for (TDataSet* ds : list) ds->Close();
  d_->dataSets.clear();
}

int TDatabase::DataSetCount() const { return static_cast<int>(d_->dataSets.size()); }

void TDatabase::registerDataSet(TDataSet* ds) {
  if (std::find(d_->dataSets.begin(), d_->dataSets.end(), ds) == d_->dataSets.end()) d_->dataSets.push_back(ds);
}

void TDatabase::unregisterDataSet(TDataSet* ds) {
  d_->dataSets.erase(std::remove(d_->dataSets.begin(), d_->dataSets.end(), ds), d_->dataSets.end());
}

}  // namespace db
