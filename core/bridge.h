#pragma once
// The host bridge: what runs when the host loads the library, the work behind the five exports
// (module/exports.cpp holds the exported C entry points themselves), and the release before unloading.
//
// Start-up creates, owned by the library's application object and in this order, the lookup windows
// F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5, F_PesquisaGlobal5Report (header
// "core/f_pesquisaglobal.h" declaring the four), the error window F_Erro ("core/f_erro.h", handler
// TF_Erro::Translate(const std::exception&)) and the data module. LibExit frees them again (each
// global cleared before its object is freed). The custody exports go straight to the custody area
// (module/exports.cpp).
#include <QString>

#include "platform/rtl/datetime.h"

struct sqlite3;
namespace ui {
class TForm;
}

namespace core::bridge {

// The contract list's maker, registered by the contracts area at start-up: creates the list, owned
// by the library's application object, into its global and returns it.
using FabricaListaContrato = ui::TForm* (*)();
void RegistraListaContrato(FabricaListaContrato fabrica);

// The start-up steps (idempotent: a second call does nothing until LibExit).
void Startup();
bool Started();

// DBSync: adopts the host's open database handle, its session parameter rows and language.
void DBSync(sqlite3* handle);
// The same on a PostgreSQL server: the library connects to the server named by the connection URI
// (the host's own, whose application name marks the session parameter rows of the host's desk),
// reads and removes those rows, and connects again with them as its parameters.
void DBSyncServidor(const QString& uri);

// Holds the library's connection in one transaction (inicio true) or ends that hold (inicio false),
// keeping everything written meanwhile (mantem true) or taking all of it back: the host's return
// window keeps the hold around the return wizard, so that a cancel leaves nothing of it. While it is
// held, the library's own transactions are steps inside it. Beginning is refused while a transaction
// of the library is open or the library has no connection; ending without a hold does nothing.
void SeguraTransacao(bool inicio, bool mantem);

// ex_contrato: opens the contract list, modally after the server clock check, or non-modally; with no
// list registered it raises "A lista de contratos não está disponível.".
void ExContrato(bool modal);
// The clock check: true when the server and local clocks differ by more than three hours
// (compared to the second, the server clock's resolution: exactly three hours still passes).
bool RelogioDivergente(rtl::TDateTime servidor, rtl::TDateTime local);

// LibExit: frees the global windows and the data module and finalizes the grid pack's loader.
void LibExit();

// Unloading: frees the windows that the library's application object still owns (a non-modal
// contract list left open, F_PesquisaGlobal5Report). Runs when the module is unloaded, and only
// while the host's QApplication still exists.
void Unload();

// The grid pack's unit loader (initialized at start-up, finalized by LibExit).
bool GridLoaderActive();

}  // namespace core::bridge
