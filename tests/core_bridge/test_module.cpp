// The built module, loaded with dlopen and driven through its exports as the host does.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <exception>

#include "erpdb/erpdb.h"
#include "erpdb/host_session.h"

namespace {

TEST(Module, HostCallsTheExports) {
  int argc = 1;
  char name[] = "test_core_bridge_module";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);   // the host's, before the module loads

  sqlite3* handle = erpdb::Open();
  erpdb::WriteHostSessionRows(handle, QStringLiteral("5"), QStringLiteral("2"));

  void* module = dlopen(KOLVA_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  using DBSyncFn = void (*)(void*, void*, void*);
  using ContratoFn = void (*)(void*, unsigned int);
  using CustodiaFn = void (*)(void*);
  using LibExitFn = void (*)();
  auto dbsync = reinterpret_cast<DBSyncFn>(dlsym(module, "DBSync"));
  auto contrato = reinterpret_cast<ContratoFn>(dlsym(module, "ex_contrato"));
  auto remessa = reinterpret_cast<CustodiaFn>(dlsym(module, "ex_remessa_custodia_cheque_bradesco"));
  auto retorno = reinterpret_cast<CustodiaFn>(dlsym(module, "ex_retorno_custodia_cheque_bradesco"));
  auto libexit = reinterpret_cast<LibExitFn>(dlsym(module, "LibExit"));
  ASSERT_TRUE(dbsync && contrato && remessa && retorno && libexit);
  // Only the five exports are visible.
  EXPECT_EQ(dlsym(module, "SincronizaSessao"), nullptr);

  dbsync(nullptr, handle, nullptr);
  // Non-modal: the list shows and the call returns at once (0x100 has a clear low byte).
  contrato(nullptr, 0x100u);
  QWidget* lista = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("F_Contrato") && w->isVisible()) lista = w;
  ASSERT_NE(lista, nullptr);
  lista->close();
  app.processEvents();

  // Both custody exports reach the custody area, which refuses a host variable that holds no window
  // (the whole run through the module is in tests/custody_module).
  void* janela = nullptr;
  const struct {
    CustodiaFn exportacao;
    const char* mensagem;
  } custodia[] = {{remessa, "Janela de remessa da custódia não informada."},
                  {retorno, "Janela de retorno da custódia não informada."}};
  for (const auto& c : custodia) {
    try {
      c.exportacao(&janela);
      ADD_FAILURE() << c.mensagem;
    } catch (const std::exception& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.mensagem));
    }
  }

  libexit();
  // The database state on the handle holds objects of the module's code: close it first. The
  // module stays loaded (its window layer keeps an event filter on the QApplication).
  erpdb::Close(handle);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
