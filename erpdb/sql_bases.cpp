// The accounting-inconsistency package of KOLVA_FIS.
#include "erpdb/sql_bases.h"

#include <map>
#include <vector>

#include "erpdb/server_internal.h"
#include "platform/db/server.h"

namespace erpdb {

namespace {

// One inconsistency as six variants, so that a row goes into the INSERT as it was recorded. Both
// places that build it fill the fields by position, so a change of their order must be made in
// both.
struct Pending {
  rtl::Variant company, date, key, species, document, description;
};

// The lists live in process memory under their connection handle, outside any table: a rollback
// leaves them alone, and one connection does not see another's.
std::map<sqlite3*, std::vector<Pending>>& pendingOf() {
  static std::map<sqlite3*, std::vector<Pending>> m;
  return m;
}

// The name is given without the colon that marks its placeholder in the statement: "E" fills :E.
db::BoundParam bind(const char* name, const rtl::Variant& v) { return db::BoundParam{QString::fromLatin1(name), v}; }

void add(sqlite3* h, Pending p) { pendingOf()[h].push_back(std::move(p)); }

}  // namespace

void AddPendingInconsistency(sqlite3* handle, long long company, rtl::TDateTime date, const QString& key,
                             const QString& species, const QString& document, const QString& description) {
  add(handle, Pending{rtl::Variant(static_cast<int64_t>(company)), rtl::Variant::fromDateTime(date), rtl::Variant(key),
                      rtl::Variant(species), rtl::Variant(document), rtl::Variant(description)});
}

int PendingInconsistencies(sqlite3* handle) {
  // Looks up with find because operator[] would leave an empty list behind for a handle that was
  // only counted.
  auto it = pendingOf().find(handle);
  return it == pendingOf().end() ? 0 : static_cast<int>(it->second.size());
}

void RegisterBases(sqlite3* handle) {
  using db::BoundParam;
  using db::ColumnType;
  using db::server::ProcParam;
  using db::server::RegisterProcedure;
  // A new connection can get the address of a closed one and would otherwise inherit its list.
  // Registering again on an open handle also drops what it still keeps.
  pendingOf().erase(handle);   // a fresh session

  RegisterProcedure(handle, QStringLiteral("KOLVA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA"), {},
                    [](sqlite3* h, std::vector<rtl::Variant>&) {
                      auto it = pendingOf().find(h);
                      if (it == pendingOf().end()) return;
                      // The list leaves the map before the first insert. With three rows pending,
                      // three INSERTs follow in the order of recording, the count is already 0,
                      // and a second call returns at the check above.
                      std::vector<Pending> rows = std::move(it->second);
                      pendingOf().erase(it);
                      for (const Pending& p : rows) {
                        detail::Select(h,
                                       QStringLiteral("INSERT INTO KOLVA_FIS.INCONSISTENCIA_CONTABILIZACAO "
                                                      "(CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) "
                                                      "VALUES (:E, :D, :C, :S, :N, :X)"),
                                       {bind("E", p.company), bind("D", p.date), bind("C", p.key),
                                        bind("S", p.species), bind("N", p.document), bind("X", p.description)});
                      }
                    });
  // Forgets only the list in memory; rows already written to the table stay. Without a list it
  // does nothing.
  RegisterProcedure(handle, QStringLiteral("KOLVA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA"), {},
                    [](sqlite3* h, std::vector<rtl::Variant>&) { pendingOf().erase(h); });
  RegisterProcedure(
      handle, QStringLiteral("KOLVA_FIS.PKG_INCONSISTENCIA_CONTABIL.ADICIONA_INCONSISTENCIA"),
      {ProcParam{QStringLiteral("P_EMPRESA"), BoundParam::Dir::In, ColumnType::Integer},
       ProcParam{QStringLiteral("P_DATA"), BoundParam::Dir::In, ColumnType::DateTime},
       ProcParam{QStringLiteral("P_CHAVE"), BoundParam::Dir::In, ColumnType::String},
       ProcParam{QStringLiteral("P_ESPECIE"), BoundParam::Dir::In, ColumnType::String},
       ProcParam{QStringLiteral("P_DOCUMENTO"), BoundParam::Dir::In, ColumnType::String},
       ProcParam{QStringLiteral("P_DESCRICAO"), BoundParam::Dir::In, ColumnType::String}},
      [](sqlite3* h, std::vector<rtl::Variant>& a) {
        // Arguments arrive in the order of the parameters declared above. A shorter list is padded
        // with default variants, so with four given a[4] and a[5] still exist.
        a.resize(6);
        add(h, Pending{a[0], a[1], a[2], a[3], a[4], a[5]});
      });
}

}  // namespace erpdb
