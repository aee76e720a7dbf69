// kolva_host: stands in for the host ERP. It opens (or creates) the embedded demo database, writes
// the session parameter rows, loads the financial module, hands over its database session with
// DBSync, opens the contract list with ex_contrato and releases the module with LibExit.
// With --db postgresql://USER@HOST:PORT/DATABASE it runs on that server instead: the ERP database is
// built and filled there when it is empty, the session rows are written under an application name
// of this desk's own, and the module connects with the same URI (DBSyncServidor).
//
//   kolva_host --module build/libkolva_financeiro.so [--db PATH|URI] [--language N] [--company N]
//              [--non-modal] [--quit-after-contract]
#include <dlfcn.h>

#include <QApplication>
#include <QProgressDialog>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSysInfo>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>
#include <cstdio>
#include <exception>
#include <memory>
#include <tuple>

#include "erpdb/erpdb.h"
#include "erpdb/host_session.h"
#include "erpdb/on_server.h"
#include "host/host_window.h"
#include "platform/db/database.h"
#include "platform/db/pg/pg_engine.h"
#include "platform/rtl/exceptions.h"

namespace {

template <class F>
bool resolve(void* module, const char* name, F& out) {
  out = reinterpret_cast<F>(dlsym(module, name));
  if (!out) std::fprintf(stderr, "kolva_host: the module has no export %s\n", name);
  return out != nullptr;
}

// A start that fails is told on the standard error and in a message box (a desk's user has no
// terminal to read).
void startFailure(const QString& text) {
  const QString shown = db::pg::WithoutPassword(text);
  std::fprintf(stderr, "kolva_host: %s\n", shown.toLocal8Bit().constData());
  QMessageBox::critical(nullptr, QStringLiteral("Kolva ERP"), shown);
}

// The server's URI with an application name of this desk and process: the module's connection,
// made with the same URI, finds the session rows that this one wrote.
QString deskUri(const QString& uri) {
  QUrl url(uri);
  QUrlQuery query(url);
  query.removeAllQueryItems(QStringLiteral("application_name"));
  query.addQueryItem(QStringLiteral("application_name"),
                     QStringLiteral("kolva-%1-%2").arg(QSysInfo::machineHostName()).arg(QCoreApplication::applicationPid()));
  url.setQuery(query);
  return url.toString(QUrl::FullyEncoded);
}

// The host on a server: builds and fills the ERP database when it is empty, writes the session rows,
// hands the session over and opens the contract list.
int runOnServer(const QCommandLineParser& parser, const QString& uri, void* module, HostExports& exports, bool modal, bool quit) {
  if (!exports.DBSyncServidor) {
    std::fprintf(stderr, "kolva_host: the module has no export DBSyncServidor\n");
    return 1;
  }
  const QString session = deskUri(uri);
  try {
    // Building the ERP database on a new server takes a while: its progress shows instead of nothing.
    std::unique_ptr<QProgressDialog> construcao;
    auto progresso = [&](int feitos, int total) {
      if (!construcao) {
        construcao = std::make_unique<QProgressDialog>();
        construcao->setWindowTitle(QStringLiteral("Kolva Financeiro"));
        construcao->setCancelButton(nullptr);
        construcao->setMinimumDuration(0);
        construcao->setMaximum(total);
        construcao->setCursor(Qt::WaitCursor);
        construcao->show();
      }
      construcao->setLabelText(QStringLiteral("Aguarde: criando o banco de dados do ERP no servidor (%1 de %2 etapas).")
                                   .arg(feitos)
                                   .arg(total));
      construcao->setValue(feitos);
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    std::unique_ptr<db::Engine> server = erpdb::OpenServer(session, true, progresso);
    construcao.reset();
    erpdb::WriteHostSessionRows(*server, parser.value(QStringLiteral("company")), parser.value(QStringLiteral("language")));
  } catch (const rtl::EDatabaseError& e) {
    startFailure(e.message());
    return 1;
  }
  int rc = 0;
  {
    // The host's own database component, for the datasets of its custody and return windows: a
    // connection of its own to the server (the module reads the datasets through their interface,
    // and their rows are written on this connection, in the window's transaction), made when the
    // first of those windows opens, so that the start waits for no connection it may never use.
    db::TDatabase hostBase;
    hostBase.SetDatabaseName(QStringLiteral("Data_Base"));
    hostBase.Params.SetValues(QStringLiteral("DATABASE FILE"), session);
    HostWindow window(exports, /*custodyAvailable=*/true, modal);
    window.prepareDatabase = [&hostBase, &window] {
      if (hostBase.Connected()) return true;
      try {
        hostBase.Open();
        return true;
      } catch (const rtl::EDatabaseError& e) {
        const QString shown = db::pg::WithoutPassword(e.message());
        std::fprintf(stderr, "kolva_host: %s\n", shown.toLocal8Bit().constData());
        QMessageBox::critical(&window, QStringLiteral("Kolva ERP"), shown);
        return false;
      }
    };
    window.show();
    const QByteArray text = session.toUtf8();
    if (!window.call(QStringLiteral("DBSync"), [&] { exports.DBSyncServidor(text.constData()); })) {
      rc = 1;
    } else {
      window.openContracts();
      if (!quit) rc = QApplication::exec();
    }
    window.call(QStringLiteral("LibExit"), [&] { exports.LibExit(); });
  }
  (void)module;
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("kolva_host"));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Host program of the Kolva financial module"));
  parser.addHelpOption();
  const QCommandLineOption moduleOpt(QStringLiteral("module"), QStringLiteral("The module to load."), QStringLiteral("PATH"),
                                     QStringLiteral("libkolva_financeiro.so"));
  const QString defaultDb =
      QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("kolva/demo.db"));
  const QCommandLineOption dbOpt(QStringLiteral("db"),
                                 QStringLiteral("The demo database file, or a PostgreSQL server's URI (postgresql://USER@HOST:PORT/DATABASE)."),
                                 QStringLiteral("PATH"), defaultDb);
  const QCommandLineOption languageOpt(QStringLiteral("language"), QStringLiteral("Interface language (1-3)."), QStringLiteral("N"),
                                       QStringLiteral("1"));
  const QCommandLineOption companyOpt(QStringLiteral("company"), QStringLiteral("Default company."), QStringLiteral("N"),
                                      QStringLiteral("1"));
  const QCommandLineOption nonModalOpt(QStringLiteral("non-modal"), QStringLiteral("Open the contract list non-modally."));
  const QCommandLineOption quitOpt(QStringLiteral("quit-after-contract"),
                                   QStringLiteral("Release the module and quit once the contract list closes."));
  parser.addOptions({moduleOpt, dbOpt, languageOpt, companyOpt, nonModalOpt, quitOpt});
  parser.process(app);

  const QString dbPath = parser.value(dbOpt);
  const bool onServer = db::pg::IsServerUri(dbPath);
  // a database file is one that exists, or a new one named *.db: any other text (a connection string
  // with its password, a phrase) is refused, never made into a file named after it
  if (!onServer && dbPath != QLatin1String(":memory:") && !QFileInfo(dbPath).isFile() &&
      (db::pg::IsOtherConnectionText(dbPath) || !dbPath.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))) {
    startFailure(QStringLiteral("--db: o texto dado não é um arquivo de banco de dados (um arquivo que existe, ou um novo "
                                "terminado em .db) nem uma URI de servidor postgresql://USUÁRIO@SERVIDOR:PORTA/BANCO (a senha "
                                "no arquivo ~/.pgpass)."));
    return 1;
  }
  if (onServer) {
    const QByteArray modulePath = parser.value(moduleOpt).toLocal8Bit();
    void* module = dlopen(modulePath.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      std::fprintf(stderr, "kolva_host: cannot load %s: %s\n", modulePath.constData(), dlerror());
      return 1;
    }
    HostExports exports;
    if (!resolve(module, "ex_contrato", exports.ex_contrato) || !resolve(module, "LibExit", exports.LibExit) ||
        !resolve(module, "DBSyncServidor", exports.DBSyncServidor) ||
        !resolve(module, "ex_remessa_custodia_cheque_bradesco", exports.ex_remessa_custodia_cheque_bradesco) ||
        !resolve(module, "ex_retorno_custodia_cheque_bradesco", exports.ex_retorno_custodia_cheque_bradesco))
      return 1;
    exports.ex_devolucao_mercadoria = reinterpret_cast<void (*)(void*)>(dlsym(module, "ex_devolucao_mercadoria"));
    exports.ex_segura_transacao = reinterpret_cast<void (*)(bool, bool)>(dlsym(module, "ex_segura_transacao"));
    return runOnServer(parser, dbPath, module, exports, !parser.isSet(nonModalOpt), parser.isSet(quitOpt));
  }

  // The ERP's database session.
  if (dbPath != QLatin1String(":memory:")) QDir().mkpath(QFileInfo(dbPath).absolutePath());
  sqlite3* handle = nullptr;
  try {
    try {
      handle = erpdb::Open(dbPath);
    } catch (const std::exception& e) {
      // The default demo database was made by a build whose schema scripts differ from these: it is
      // kept beside under another name and made anew. A database named by --db is never touched,
      // nor one that another program holds locked (it is in use, not stale).
      if (dbPath != defaultDb || !QFileInfo::exists(dbPath)) throw;
      if (const auto* d = dynamic_cast<const rtl::EDatabaseError*>(&e); d && d->oraCode() == 54) throw;
      const QString kept = dbPath + QStringLiteral(".") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
      if (!QFile::rename(dbPath, kept)) throw;
      std::fprintf(stderr, "kolva_host: the demo database could not be opened (%s); it was kept as %s and made anew\n", e.what(),
                   kept.toLocal8Bit().constData());
      handle = erpdb::Open(dbPath);
    }
    erpdb::SetUser(handle, QStringLiteral("KOLVA"), 100);
    // The session parameter rows the module reads in DBSync.
    erpdb::WriteHostSessionRows(handle, parser.value(companyOpt), parser.value(languageOpt));
  } catch (const std::exception& e) {
    startFailure(QString::fromLocal8Bit(e.what()));
    return 1;
  }

  // The module: start-up runs as it loads.
  const QByteArray modulePath = parser.value(moduleOpt).toLocal8Bit();
  void* module = dlopen(modulePath.constData(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::fprintf(stderr, "kolva_host: cannot load %s: %s\n", modulePath.constData(), dlerror());
    erpdb::Close(handle);
    return 1;
  }
  HostExports exports;
  if (!resolve(module, "DBSync", exports.DBSync) || !resolve(module, "ex_contrato", exports.ex_contrato) ||
      !resolve(module, "ex_remessa_custodia_cheque_bradesco", exports.ex_remessa_custodia_cheque_bradesco) ||
      !resolve(module, "ex_retorno_custodia_cheque_bradesco", exports.ex_retorno_custodia_cheque_bradesco) ||
      !resolve(module, "LibExit", exports.LibExit)) {
    dlclose(module);
    erpdb::Close(handle);
    return 1;
  }
  exports.ex_devolucao_mercadoria = reinterpret_cast<void (*)(void*)>(dlsym(module, "ex_devolucao_mercadoria"));
  exports.ex_segura_transacao = reinterpret_cast<void (*)(bool, bool)>(dlsym(module, "ex_segura_transacao"));

  const bool modal = !parser.isSet(nonModalOpt);
  int rc = 0;
  {
    // The host's own database component on the session's handle, for the datasets of its custody
    // windows (the module reads them through their interface).
    db::TDatabase hostBase;
    hostBase.SetDatabaseName(QStringLiteral("Data_Base"));
    hostBase.SetHandle(handle);
    HostWindow window(exports, /*custodyAvailable=*/true, modal);
    window.show();
    if (!window.call(QStringLiteral("DBSync"), [&] { exports.DBSync(nullptr, handle, nullptr); })) {
      rc = 1;
    } else {
      window.openContracts();
      if (!parser.isSet(quitOpt)) rc = app.exec();
    }
    // Release the module while the host's windows and QApplication still exist.
    window.call(QStringLiteral("LibExit"), [&] { exports.LibExit(); });
  }
  // The database state kept on the handle holds objects made by the module's code: the handle is
  // closed while the module is loaded. The module stays loaded until the process ends: its window
  // layer keeps an event filter on the QApplication, which must not outlive the module's code.
  erpdb::Close(handle);
  (void)module;
  return rc;
}
