// The five entry points of the module, in the host's calling convention, and those our host program
// needs besides: the hand-over of a session on a server, and the two by which its return window
// opens the return wizard inside one transaction of the module's connection.
//
// On 32-bit x86 the host passes the first three arguments in registers (EAX, EDX, ECX: GCC/Clang
// regparm(3)); elsewhere the platform's C convention applies. Nothing is returned.
//
// Errors: an exception that ends an export is not caught here. It leaves the export as a C++
// exception propagating through the C call into the host's frame (the module is built with
// unwind tables, so the unwinder crosses the extern "C" boundary). A host written in C++ sees it as
// a std::exception (every error of the library derives from it; what() is the UTF-8 message) and
// should catch it around each call, as our host program does. The silent abort that follows a message
// box arrives the same way, as rtl::EAbort ("Operation aborted"), and needs no further message.
#include "core/bridge.h"
#include "module/ligacoes_modulo.h"
#include "custody/u_remessa_custodia.h"
#include "custody/u_retorno_custodia.h"
#include "platform/rtl/exceptions.h"
#include "returns/devolucao_host.h"
#include "returns/u_devolucaomercadoriaassistente.h"

#if defined(__i386__)
#define KOLVA_EXPORT extern "C" __attribute__((visibility("default"), regparm(3)))
#else
#define KOLVA_EXPORT extern "C" __attribute__((visibility("default")))
#endif

struct sqlite3;

namespace {

// Start-up runs when the host loads the module.
__attribute__((constructor)) void KolvaLoad() {
  LigaAreasDoModulo();
  core::bridge::Startup();
}
// What the application object still owns goes when the host unloads the module.
__attribute__((destructor)) void KolvaUnload() { core::bridge::Unload(); }

}  // namespace

// (ignored, the host's open database handle, ignored)
KOLVA_EXPORT void DBSync(void* /*ignorado*/, sqlite3* handle, void* /*ignorado2*/) { core::bridge::DBSync(handle); }

// (connection URI of a PostgreSQL server, UTF-8) DBSync for a host that runs on a server: the
// library connects to it itself and takes the session rows the host wrote there.
KOLVA_EXPORT void DBSyncServidor(const char* uri) {
  if (!uri || !*uri) throw rtl::Exception(QStringLiteral("Servidor de banco de dados não informado."));
  core::bridge::DBSyncServidor(QString::fromUtf8(uri));
}

// (ignored, modal flag in the low byte of the second argument)
KOLVA_EXPORT void ex_contrato(void* /*ignorado*/, unsigned int modal) {
  core::bridge::ExContrato((modal & 0xFFu) != 0);
}

// (address of the host's variable that holds the host's remittance window)
KOLVA_EXPORT void ex_remessa_custodia_cheque_bradesco(void* janela) {
  GeraRemessaCustodiaBradesco(static_cast<TCustodiaHost* const*>(janela));
}

// (address of the host's variable that holds the host's return window)
KOLVA_EXPORT void ex_retorno_custodia_cheque_bradesco(void* janela) {
  LeRetornoCustodiaBradesco(static_cast<TCustodiaHost* const*>(janela));
}

// (address of the host's variable that holds the host's return window) Not one of the ERP's five:
// the return window of our host program opens the return wizard through it.
KOLVA_EXPORT void ex_devolucao_mercadoria(void* janela) {
  auto* const* variavel = static_cast<TDevolucaoMercadoriaHost* const*>(janela);
  if (!variavel || !*variavel) throw rtl::Exception(QStringLiteral("Janela de devolução não informada."));
  AbreAssistenteDevolucao(*variavel);
}

// (true to begin, false to end; at the end, true keeps what was written) Not one of the ERP's five:
// the return window of our host program holds the module's connection in one transaction around
// the return wizard, and ends it by what the wizard reported: finished keeps everything, anything
// else takes all of it back. On a server the module's connection is not the host's, so the host
// cannot hold it itself.
KOLVA_EXPORT void ex_segura_transacao(bool inicio, bool mantem) { core::bridge::SeguraTransacao(inicio, mantem); }

KOLVA_EXPORT void LibExit() { core::bridge::LibExit(); }
