#pragma once
// The server side of the base windows and the error window: the accounting-inconsistency package
// KOLVA_FIS.PKG_INCONSISTENCIA_CONTABIL over KOLVA_FIS.INCONSISTENCIA_CONTABILIZACAO.
//
// The on-line accounting posting keeps the inconsistencies it found in the session (they outlive the
// rollback of the failed posting); GRAVA_INCONSISTENCIA writes them into the table, and
// ZERA_INCONSISTENCIA forgets them. ADICIONA_INCONSISTENCIA (empresa, data, chave, especie, documento,
// descricao) records one, as the posting does.
#include <QString>

#include "platform/rtl/datetime.h"
#include "platform/rtl/variant.h"

struct sqlite3;

namespace erpdb {

// Registers the package's procedures on the handle (after RegisterServer, which drops nothing of it).
void RegisterBases(sqlite3* handle);

// One inconsistency kept in the session of the handle, as the accounting posting records it.
void AddPendingInconsistency(sqlite3* handle, long long company, rtl::TDateTime date, const QString& key,
                             const QString& species, const QString& document, const QString& description);
// How many the session keeps (not yet written by GRAVA_INCONSISTENCIA).
int PendingInconsistencies(sqlite3* handle);

}  // namespace erpdb
