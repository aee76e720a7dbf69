#pragma once
// The host's own window: the menu from which the host calls the module's exports.
#include <QMainWindow>
#include <functional>

class QAction;
class TCustodiaHost;

struct HostExports {
  void (*DBSync)(void*, void*, void*) = nullptr;
  void (*ex_contrato)(void*, unsigned int) = nullptr;
  void (*ex_remessa_custodia_cheque_bradesco)(void*) = nullptr;
  void (*ex_retorno_custodia_cheque_bradesco)(void*) = nullptr;
  void (*LibExit)() = nullptr;
  // The return wizard of a return window, and the hold of the module's connection in one
  // transaction around it (optional: without both "Assistente" stays disabled).
  void (*ex_devolucao_mercadoria)(void*) = nullptr;
  void (*ex_segura_transacao)(bool, bool) = nullptr;
  // DBSync for a session on a PostgreSQL server (its connection URI).
  void (*DBSyncServidor)(const char*) = nullptr;
};

class HostWindow : public QMainWindow {
 public:
  HostWindow(const HostExports& exports, bool custodyAvailable, bool modal);

  // Runs one export call, showing what escaped from it the way the host reports errors.
  bool call(const QString& what, const std::function<void()>& fn);
  void openContracts();
  // The host's custody windows (modal); each runs its export from its own button.
  void openRemessaCustodia();
  void openRetornoCustodia();
  // The host's return window (modal), from which a merchandise return starts.
  void openDevolucao();
  // Connects the host's own database component when a window of the host first needs it (false:
  // the connection failed and was reported).
  std::function<bool()> prepareDatabase;

 private:
  bool databaseReady() { return !prepareDatabase || prepareDatabase(); }
  HostExports exports_;
  bool modal_;
};
