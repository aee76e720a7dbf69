// The host bridge.
#include "core/bridge.h"

#include <QCoreApplication>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "core/datamodule.h"
#include "core/f_erro.h"
#include "core/f_pesquisaglobal.h"
#include "core/f_preview.h"
#include "core/u_kolva.h"
#include "platform/db/held.h"
#include "platform/db/pg/pg_engine.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "platform/ui/language.h"

namespace core::bridge {

namespace {
bool started = false;
bool gridLoader = false;
}  // namespace

bool Started() { return started; }
bool GridLoaderActive() { return gridLoader; }

void Startup() {
  if (started) return;
  // 1. The grid pack's unit loader.
  gridLoader = true;
  // 2. The global windows and the data module, owned by the library's application object.
  ui::TApplication& app = ui::Application();
  app.CreateForm(F_PesquisaGlobal);
  app.CreateForm(F_PesquisaGlobal2);
  app.CreateForm(F_PesquisaGlobal5);
  app.CreateForm(F_PesquisaGlobal5Report);
  app.CreateForm(F_Erro);
  DataModule_Library = new TDataModule_Library(&app);
  // None of these is the application's main window.
  app.SetMainForm(nullptr);
  // 3. The library's date format.
  rtl::FormatSettings().ShortDateFormat = QStringLiteral("dd/mm/yyyy");
  // 4. Every report shown on screen opens in the library's preview window, whichever report is
  //    shown first.
  RegistraPreview();
  started = true;
}

namespace {

// The first steps of every hand-over: the owner window of the library's dialogs, the error window as
// the application's exception handler, and nothing of an earlier session left open.
db::TDatabase& PreparaSincronizacao() {
  ui::TApplication& app = ui::Application();
  app.CreateHandle();
  app.OnException = [](const std::exception& e) {
    if (F_Erro) F_Erro->Translate(e);
  };
  if (!DataModule_Library) throw rtl::Exception(QStringLiteral("DBSync: a biblioteca não foi iniciada."));
  db::TDatabase& database = DataModule_Library->Database1;
  database.CloseDataSets();
  database.Close();
  return database;
}

// The interface language of the session's parameters (1 when it has none).
void AplicaIdiomaDaSessao(db::TDatabase& database) {
  int64_t idioma = 1;
  if (!rtl::TryStrToInt(database.Params.Values(QStringLiteral("LANGUAGE")).trimmed(), idioma)) idioma = 1;
  DataModule_Library->siLangDispatcher_Main.SetActiveLanguage(static_cast<int>(idioma));
}

}  // namespace

void DBSync(sqlite3* handle) {
  // 1.-3. The dialogs' owner, the exception handler, nothing of an earlier session open.
  db::TDatabase& database = PreparaSincronizacao();
  // 4. The host's open connection (no connect step of our own).
  database.SetHandle(handle);
  // 5. The host's session parameters.
  const QString linhas = SincronizaSessao();
  // 6. The parameter list only changes while the component is detached.
  database.SetHandle(nullptr);
  database.Params.SetText(linhas);
  database.SetHandle(handle);
  // 7. The interface language.
  AplicaIdiomaDaSessao(database);
}

void DBSyncServidor(const QString& uri) {
  // only a server's URI: any other text (a connection string with its password, a file name) is
  // refused, and never repeated in the message
  if (!db::pg::IsServerUri(uri))
    throw rtl::EDatabaseError(QStringLiteral("DBSyncServidor: o texto recebido não é uma URI de servidor. O programa principal deve "
                                             "passar a forma postgresql://USUÁRIO@SERVIDOR:PORTA/BANCO (a senha no arquivo ~/.pgpass)."));
  db::TDatabase& database = PreparaSincronizacao();
  database.SetHandle(nullptr);
  // The library's own connection to the server: the host's session rows are read on it first, and
  // its connect step (role, language settings, the company of those rows) then runs on the same
  // connection, which the library keeps.
  database.Params.SetText(QString());
  database.Params.SetValues(QStringLiteral("DATABASE FILE"), uri);
  database.OpenReadingParams([&uri] {
    rtl::TStringList linhas;
    linhas.SetText(SincronizaSessao());
    linhas.SetValues(QStringLiteral("DATABASE FILE"), uri);
    return linhas.Text();
  });
  AplicaIdiomaDaSessao(database);
}

void SeguraTransacao(bool inicio, bool mantem) {
  if (!DataModule_Library) throw rtl::Exception(QStringLiteral("A biblioteca não foi iniciada."));
  db::TDatabase& database = DataModule_Library->Database1;
  if (!database.Connected()) {
    if (!inicio) return;
    throw rtl::EDatabaseError(QStringLiteral("A biblioteca não está conectada ao banco de dados: conecte-a (DBSync) antes."));
  }
  if (!inicio) {
    db::EndHeld(database.engine(), mantem);
    return;
  }
  if (database.InTransaction() || db::Held(database.engine()))
    throw rtl::EDatabaseError(
        QStringLiteral("Há uma transação aberta no banco de dados: conclua-a e tente novamente."));
  // the host's return window holds the library's connection for its return wizard
  db::HoldTransaction(database.engine(), QStringLiteral("o assistente de devolução"));
}

bool RelogioDivergente(rtl::TDateTime servidor, rtl::TDateTime local) {
  // In whole seconds, the server clock's resolution, so that exactly three hours is not lost to
  // the fraction of a second between the two readings.
  const long long diferenca = std::llround((servidor - local) * 86400.0);
  const long long limite = 3LL * 3600;   // 0.125 day
  return diferenca > limite || diferenca < -limite;
}

namespace {
FabricaListaContrato fabricaListaContrato = nullptr;
}  // namespace

void RegistraListaContrato(FabricaListaContrato fabrica) { fabricaListaContrato = fabrica; }

void ExContrato(bool modal) {
  ui::TApplication& app = ui::Application();
  if (!fabricaListaContrato) throw rtl::Exception(QStringLiteral("A lista de contratos não está disponível."));
  ui::TForm* lista = fabricaListaContrato();
  if (!modal) {
    lista->Show();
    return;
  }
  // The list clears its global when it is freed.
  try {
    const rtl::TDateTime servidor = DataHoraServidor();
    const rtl::TDateTime local = rtl::Now();
    if (RelogioDivergente(servidor, local))
      ui::MessageDlg(QStringLiteral("Data/hora do servidor é muito diferente do computador local."), ui::mtWarning,
                     ui::mbOK);
    else
      lista->ShowModal();
  } catch (...) {
    if (app.MainForm() == lista) app.SetMainForm(nullptr);
    ui::FreeAndNil(lista);
    throw;
  }
  if (app.MainForm() == lista) app.SetMainForm(nullptr);
  ui::FreeAndNil(lista);
}

void LibExit() {
  ui::FreeAndNil(F_PesquisaGlobal);
  ui::FreeAndNil(F_PesquisaGlobal2);
  ui::FreeAndNil(F_PesquisaGlobal5);
  ui::FreeAndNil(F_Erro);
  {
    TDataModule_Library* dm = DataModule_Library;
    DataModule_Library = nullptr;
    delete dm;
  }
  gridLoader = false;
  started = false;
}

void Unload() {
  if (!QCoreApplication::instance()) return;
  ui::TApplication& app = ui::Application();
  std::vector<ui::TForm*> janelas;
  for (ui::TComponent* c : app.Components())
    if (ui::TForm* f = c->AsForm()) janelas.push_back(f);
  for (auto it = janelas.rbegin(); it != janelas.rend(); ++it) {
    if (app.MainForm() == *it) app.SetMainForm(nullptr);
    delete *it;
  }
  F_PesquisaGlobal5Report = nullptr;
  if (DataModule_Library) {
    TDataModule_Library* dm = DataModule_Library;
    DataModule_Library = nullptr;
    delete dm;
  }
  // The slips and merged files of this process go; what the clerk was given to open stays.
  EsvaziaPastaTemporariaProcesso();
}

}  // namespace core::bridge
