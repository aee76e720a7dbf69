#pragma once
// The set-up the window benchmarks share: the in-memory ERP database behind "Data_Base", where the
// windows and queries find it, closed again when the benchmark ends.
#include <memory>

#include "erpdb/erpdb.h"
#include "platform/db/database.h"

struct BaseErp {
  // comEmpresa: company 1 is the session's company (as after the start-up's connect step);
  // arquivo: a database file instead of the one in memory.
  explicit BaseErp(bool comEmpresa = true, const QString& arquivo = QStringLiteral(":memory:"))
      : handle(erpdb::Open(arquivo)), base(std::make_unique<db::TDatabase>()) {
    base->SetDatabaseName(QStringLiteral("Data_Base"));
    base->SetHandle(handle);
    if (comEmpresa) erpdb::SetCompany(handle, rtl::Variant(1));
  }
  ~BaseErp() {
    base.reset();
    erpdb::Close(handle);
  }
  BaseErp(const BaseErp&) = delete;
  BaseErp& operator=(const BaseErp&) = delete;

  sqlite3* handle;
  std::unique_ptr<db::TDatabase> base;
};
