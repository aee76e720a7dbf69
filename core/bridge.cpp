// The host bridge.
#include "core/bridge.h"

#include <QCoreApplication>
#include <cmath>
#include <vector>

#include "core/datamodule.h"
#include "core/u_kolva.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "platform/ui/language.h"

// The global windows of start-up, as their units come into the tree.
#if __has_include("core/f_pesquisaglobal.h")
#include "core/f_pesquisaglobal.h"
#define KOLVA_HAS_PESQUISA_GLOBAL 1
#elif __has_include("core/pesquisa_global.h")
#include "core/pesquisa_global.h"
#define KOLVA_HAS_PESQUISA_GLOBAL 1
#endif
#if __has_include("core/f_erro.h")
#include "core/f_erro.h"
#define KOLVA_HAS_ERRO 1
#endif

// The minimal list of the core, when it is linked in (its own tests); the module has the contracts
// area's list, registered with RegistraListaContrato.
__attribute__((weak)) ui::TForm* CriaListaContratoProvisoria();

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
#ifdef KOLVA_HAS_PESQUISA_GLOBAL
  app.CreateForm(F_PesquisaGlobal);
  app.CreateForm(F_PesquisaGlobal2);
  app.CreateForm(F_PesquisaGlobal5);
  app.CreateForm(F_PesquisaGlobal5Report);
#endif
#ifdef KOLVA_HAS_ERRO
  app.CreateForm(F_Erro);
#endif
  DataModule_Library = new TDataModule_Library(&app);
  // None of these is the application's main window.
  app.SetMainForm(nullptr);
  // 3. The library's date format.
  rtl::FormatSettings().ShortDateFormat = QStringLiteral("dd/mm/yyyy");
  started = true;
}

void DBSync(sqlite3* handle) {
  ui::TApplication& app = ui::Application();
  // 1. The owner window of the library's dialogs.
  app.CreateHandle();
  // 2. The error window becomes the application's exception handler.
#ifdef KOLVA_HAS_ERRO
  app.OnException = [](const std::exception& e) {
    if (F_Erro) F_Erro->Translate(e);
  };
#endif
  if (!DataModule_Library) throw rtl::Exception(QStringLiteral("DBSync: a biblioteca não foi iniciada."));
  db::TDatabase& database = DataModule_Library->Database1;
  // 3. Nothing of an earlier session stays open.
  database.CloseDataSets();
  database.Close();
  // 4. The host's open connection (no connect step of our own).
  database.SetHandle(handle);
  // 5. The host's session parameters.
  const QString linhas = SincronizaSessao();
  // 6. The parameter list only changes while the component is detached.
  database.SetHandle(nullptr);
  database.Params.SetText(linhas);
  database.SetHandle(handle);
  // 7. The interface language.
  int64_t idioma = 1;
  if (!rtl::TryStrToInt(database.Params.Values(QStringLiteral("LANGUAGE")).trimmed(), idioma)) idioma = 1;
  DataModule_Library->siLangDispatcher_Main.SetActiveLanguage(static_cast<int>(idioma));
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
  ui::TForm* lista = nullptr;
  if (fabricaListaContrato) lista = fabricaListaContrato();
  else if (CriaListaContratoProvisoria) lista = CriaListaContratoProvisoria();
  else throw rtl::Exception(QStringLiteral("A lista de contratos não está disponível."));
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

// Cheque custody is written by its own area; until it is linked in, the exports say so plainly.
void RemessaCustodiaChequeBradesco(void* janela) {
  (void)janela;
  throw rtl::Exception(QStringLiteral("A remessa de custódia de cheques Bradesco não está disponível nesta versão."));
}

void RetornoCustodiaChequeBradesco(void* janela) {
  (void)janela;
  throw rtl::Exception(QStringLiteral("O retorno de custódia de cheques Bradesco não está disponível nesta versão."));
}

void LibExit() {
#ifdef KOLVA_HAS_PESQUISA_GLOBAL
  ui::FreeAndNil(F_PesquisaGlobal);
  ui::FreeAndNil(F_PesquisaGlobal2);
  ui::FreeAndNil(F_PesquisaGlobal5);
#endif
#ifdef KOLVA_HAS_ERRO
  ui::FreeAndNil(F_Erro);
#endif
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
#ifdef KOLVA_HAS_PESQUISA_GLOBAL
  F_PesquisaGlobal5Report = nullptr;
#endif
  if (DataModule_Library) {
    TDataModule_Library* dm = DataModule_Library;
    DataModule_Library = nullptr;
    delete dm;
  }
}

}  // namespace core::bridge
