// The host's own window.
#include "host/host_window.h"

#include <cstdio>

#include "host/custodia_janelas.h"
#include "host/devolucao_janela.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <exception>

// Builds the host's main window and turns its menu choices into calls of the module's exports.
// Contracts go straight to their export; the custody and return windows first need the host's
// database, then run modally and reach the module through callbacks given to them here. Exports
// that open something in the module pass through call(), which turns a std::exception into a
// message and a false result, so it does not escape into the Qt event loop.
HostWindow::HostWindow(const HostExports& exports, bool custodyAvailable, bool modal)
    : exports_(exports), modal_(modal) {
  setWindowTitle(QStringLiteral("Kolva ERP"));
  setCentralWidget(new QLabel(QStringLiteral("Kolva ERP — módulo financeiro carregado."), this));
  resize(520, 200);

  QMenu* financeiro = menuBar()->addMenu(QStringLiteral("&Financeiro"));
  QAction* contratos = financeiro->addAction(QStringLiteral("&Contratos"));
  connect(contratos, &QAction::triggered, this, [this] { openContracts(); });
  financeiro->addSeparator();
  QAction* sair = financeiro->addAction(QStringLiteral("&Sair"));
  connect(sair, &QAction::triggered, this, &QWidget::close);

  QMenu* custodia = menuBar()->addMenu(QStringLiteral("C&ustódia"));
  QAction* remessa = custodia->addAction(QStringLiteral("&Remessa de custódia Bradesco"));
  QAction* retorno = custodia->addAction(QStringLiteral("R&etorno de custódia Bradesco"));
  connect(remessa, &QAction::triggered, this, [this] { openRemessaCustodia(); });
  connect(retorno, &QAction::triggered, this, [this] { openRetornoCustodia(); });
  custodia->setEnabled(custodyAvailable);

  QMenu* vendas = menuBar()->addMenu(QStringLiteral("&Vendas"));
  QAction* devolucao = vendas->addAction(QStringLiteral("&Devolução de Produtos"));
  connect(devolucao, &QAction::triggered, this, [this] { openDevolucao(); });
}

void HostWindow::openDevolucao() {
  // With no prepareDatabase set this passes at once, as for a session on an embedded handle. On a
  // server it connects at first use; after a failure, already reported, the next click tries
  // again.
  if (!databaseReady()) return;
  TF_DevolucaoMercadoria janela(this);
  // The wizard's writes are the module's, on the module's connection (on a server not the host's
  // own): the module holds that connection's transaction around the wizard.
  if (exports_.ex_devolucao_mercadoria && exports_.ex_segura_transacao)
    janela.DefineAssistente(
        [this](TDevolucaoMercadoriaHost* const* variavel) {
          // The callback returns nothing, so a failed wizard call is reported here and does not
          // reach the window as an exception. The hold below bypasses call(), so its errors do
          // reach the window.
          call(QStringLiteral("ex_devolucao_mercadoria"),
               [&] { exports_.ex_devolucao_mercadoria(const_cast<TDevolucaoMercadoriaHost**>(variavel)); });
        },
        [this](bool inicio, bool mantem) { exports_.ex_segura_transacao(inicio, mantem); });
  janela.exec();
}

// False covers both a reported error and a silent "Operation aborted"; main ends with exit code 1
// when DBSync gives false.
bool HostWindow::call(const QString& what, const std::function<void()>& fn) {
  try {
    fn();
    return true;
  } catch (const std::exception& e) {
    const QString text = QString::fromUtf8(e.what());
    if (text != QLatin1String("Operation aborted"))   // the silent abort follows a message already shown
      std::fprintf(stderr, "kolva_host: %s: %s\n", what.toLocal8Bit().constData(), text.toLocal8Bit().constData());
    // The clerk reads what went wrong; the entry point's name is for the log above.
    if (text != QLatin1String("Operation aborted")) QMessageBox::critical(this, QStringLiteral("Kolva ERP"), text);
    return false;
  }
}

void HostWindow::openContracts() {
  // The flag is 1 for a modal list and 0 when main was given --non-modal.
  call(QStringLiteral("ex_contrato"), [this] { exports_.ex_contrato(nullptr, modal_ ? 1u : 0u); });
}

void HostWindow::openRemessaCustodia() {
  if (!databaseReady()) return;
  TJanelaRemessaCustodia janela(this, [this](TCustodiaHost* const* variavel) {
    // Unlike the return wizard's callback, this one hands the outcome of call() back to the
    // custody window.
    return call(QStringLiteral("ex_remessa_custodia_cheque_bradesco"), [&] {
      exports_.ex_remessa_custodia_cheque_bradesco(const_cast<TCustodiaHost**>(variavel));
    });
  });
  janela.exec();
}

void HostWindow::openRetornoCustodia() {
  if (!databaseReady()) return;
  TJanelaRetornoCustodia janela(this, [this](TCustodiaHost* const* variavel) {
    return call(QStringLiteral("ex_retorno_custodia_cheque_bradesco"), [&] {
      exports_.ex_retorno_custodia_cheque_bradesco(const_cast<TCustodiaHost**>(variavel));
    });
  });
  janela.exec();
}
