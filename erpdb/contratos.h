#pragma once
// The server functions that the contract windows call besides the title packages' open and updated
// values: the amount received of a title receivable (KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO at a
// base date and the stand-alone KOLVA_FIN.VALOR_RECEBIDO) and the amount paid of a title payable
// (KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_PAGO at a base date).
//
// An amount counts by a base date when the title has no settlement date or was settled by then.
struct sqlite3;

namespace erpdb {

void RegisterContratos(sqlite3* handle);

}  // namespace erpdb
