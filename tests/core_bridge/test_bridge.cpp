// The host bridge: session hand-over, connect-time step, clock check, release.
#include <QTemporaryDir>

#include "contracts/u_contrato.h"
#include "core/bridge.h"
#include "core/datamodule.h"
#include "core/f_erro.h"
#include "core/f_pesquisaglobal.h"
#include "core/u_kolva.h"
#include "platform/db/server.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/language.h"
#include "tests/core_bridge/fixture.h"


namespace {

class Bridge : public ErpFixture {
 protected:
  // Every test starts with a fresh database and a started library, but not yet joined: a test that
  // needs the host's session calls DBSync itself, since Startup is not given the handle.
  void SetUp() override {
    ErpFixture::SetUp();
    // As the module starts: the contracts area's list is the one ex_contrato opens.
    RegistraListaContrato();
    core::bridge::Startup();
  }
  void TearDown() override {
    // The reverse of SetUp: the library goes first, because its database component may still hold
    // the handle that the base fixture closes next.
    core::bridge::LibExit();
    ErpFixture::TearDown();
  }
  // Writes a session row as the host would. The order value decides where the row lands among the
  // connection parameters, whatever the order of insertion.
  void row(const QString& name, const QString& value, double order) { erpdb::WriteSessionParameter(handle, name, value, order); }
  // The condition is pasted into the statement as it stands, so pass only fixed text; "1 = 1"
  // counts the whole table.
  int count(const QString& where) {
    db::TQuery q;
    q.SQL.Add("SELECT COUNT(*) FROM KOLVA.KOLVA_SESSION WHERE " + where);
    q.Open();
    return static_cast<int>(q.Fields(0).AsInteger());
  }
  // Fetched anew on each call, since LibExit drops the data module and Startup makes another; do
  // not keep the reference across them.
  db::TDatabase& database() { return DataModule_Library->Database1; }
};

// Six rows go in. Three begin with *BDE* and become parameters sorted by their order value: 1
// gives DEFAULT COMPANY, 2 LANGUAGE and 3 AB. DBSync deletes those three and leaves the others in
// the table.
TEST_F(Bridge, SessionRowsBecomeTheConnectionParameters) {
  row("*BDE*LANGUAGE", "2", 2);
  row("*BDE*DEFAULT COMPANY", "5", 1);
  row("X*BDE*Y", "9", 0);          // does not begin with *BDE*
  row("*bde*MINUSCULO", "7", 0);   // letter case counts
  row("OUTRO", "1", 4);
  row("*BDE*A*BDE*B", "v", 3);     // every *BDE* is removed
  // A query left open on the component from an earlier session is closed.
  database().SetHandle(handle);
  db::TQuery aberta;
  aberta.SQL.Add("SELECT * FROM KOLVA_FIS.EMPRESA");
  aberta.Open();
  core::bridge::DBSync(handle);
  EXPECT_FALSE(aberta.Active());

  EXPECT_EQ(database().Params.lines(), QStringList({"DEFAULT COMPANY=5", "LANGUAGE=2", "AB=v"}));
  EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.ActiveLanguage(), 2);
  EXPECT_EQ(database().Handle(), handle);
  EXPECT_EQ(count("name like '*BDE*%'"), 0);
  // The three left are X*BDE*Y, *bde*MINUSCULO and OUTRO, so the clean-up uses the same prefix
  // rule as the reading.
  EXPECT_EQ(count("1 = 1"), 3);
  // Adopting the host's handle runs no connect step.
  EXPECT_EQ(erpdb::SessionOf(handle).setNlsCalls, 0);
  EXPECT_EQ(erpdb::SessionOf(handle).setEmpresaCalls, 0);
  // Every query of the library now runs in the host's session.
  erpdb::SetCompany(handle, 2);
  // The company was changed directly on the handle and is read back through the library, which
  // agrees only if both use one session.
  EXPECT_EQ(EmpresaAtual().toInt(), 2);
}

// Spaces around a number are accepted, so " 2 " gives 2. Text that is no number, an empty value
// and a missing row all give 1.
TEST_F(Bridge, LanguageFallsBackToPortuguese) {
  struct Case {
    const char* value;   // nullptr: no LANGUAGE row
    int language;
  } cases[] = {{"3", 3}, {"abc", 1}, {"", 1}, {" 2 ", 2}, {nullptr, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(none)");
    // Starts each case from 3, so that a result of 1 is set by DBSync and not simply left from the
    // case before.
    DataModule_Library->siLangDispatcher_Main.SetActiveLanguage(3);
    if (c.value) row("*BDE*LANGUAGE", c.value, 1);
    core::bridge::DBSync(handle);   // DBSync may run again and reads the rows written since
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.ActiveLanguage(), c.language);
  }
  EXPECT_EQ(database().Params.Count(), 0);   // the last call found no rows
}

// With the session table gone, DBSync cannot read its rows, and the database error must reach the
// caller instead of passing as a session without parameters.
TEST_F(Bridge, FailingStatementEndsDBSync) {
  db::TDatabase& d = database();
  d.SetHandle(handle);
  db::TQuery q;
  q.SQL.Add("DROP TABLE KOLVA.KOLVA_SESSION");
  q.ExecSQL();
  EXPECT_THROW(core::bridge::DBSync(handle), rtl::EDatabaseError);
}

TEST_F(Bridge, DBSyncMakesTheErrorWindowTheExceptionHandler) {
  core::bridge::DBSync(handle);
  bool mostrada = false;
  ui.OnModal(QStringLiteral("F_Erro"), [&](ui::TForm& f) {
    mostrada = true;
    f.Close();
  });
  // The exception goes through the application's handler, not straight to F_Erro, so this fails if
  // DBSync did not install it. The window shows the text without the "ORA-20001: " prefix, while
  // the technical message keeps it whole.
  ui::Application().HandleException(rtl::EDatabaseError(QStringLiteral("ORA-20001: Título já liquidado!"), 20001));
  EXPECT_TRUE(mostrada);
  ASSERT_NE(F_Erro, nullptr);
  EXPECT_EQ(F_Erro->MensagemTecnica(), QStringLiteral("ORA-20001: Título já liquidado!"));
  EXPECT_EQ(F_Erro->Memo1->Text(), QStringLiteral("Título já liquidado!"));
}

// Times are in days, so three hours are 3/24 = 0.125. Exactly that much is still accepted, one
// minute (1/1440) more is not, and the sign of the difference does not matter.
TEST(ClockCheck, ThreeHoursIsTheLimit) {
  const double t = rtl::EncodeDate(2026, 6, 1) + rtl::EncodeTime(10, 0, 0);
  const double minute = 1.0 / 1440;
  struct Case {
    double offset;
    bool diverges;
  } cases[] = {{0, false}, {0.125, false}, {-0.125, false}, {0.125 + minute, true}, {-0.125 - minute, true}, {2, true}};
  for (const auto& c : cases) EXPECT_EQ(core::bridge::RelogioDivergente(t + c.offset, t), c.diverges) << c.offset;
}

TEST_F(Bridge, ModalContractListAfterTheClockCheck) {
  core::bridge::DBSync(handle);
  erpdb::SetServerClockOffset(handle, 0.125);   // exactly three hours ahead: opens
  QStringList modais;
  ui.OnModal(QStringLiteral("F_Contrato"), [&](ui::TForm& f) {
    modais << f.Name();
    f.Close();
  });
  core::bridge::ExContrato(true);
  EXPECT_EQ(modais, QStringList({"F_Contrato"}));
  EXPECT_TRUE(ui.boxes.empty());
  // The modal call leaves nothing behind: the global is null again and the list did not become the
  // main window.
  EXPECT_EQ(F_Contrato, nullptr);
  EXPECT_EQ(ui::Application().MainForm(), nullptr);

  erpdb::SetServerClockOffset(handle, 0.125 + 1.0 / 1440);   // three hours and a minute: warns
  ui.AnswerBox(ui::mrOk, QStringLiteral("Data/hora do servidor"));
  core::bridge::ExContrato(true);
  // Still 1 from the first call: after the warning the list does not open.
  EXPECT_EQ(modais.size(), 1);
  EXPECT_EQ(ui.BoxTexts(), QStringList({QStringLiteral("Data/hora do servidor é muito diferente do computador local.")}));
  EXPECT_EQ(F_Contrato, nullptr);
}

TEST_F(Bridge, NonModalContractListIsShownWithoutClockCheck) {
  core::bridge::DBSync(handle);
  // Five days off, far beyond the limit, so a clock check on this path would certainly have raised
  // a box.
  erpdb::SetServerClockOffset(handle, 5);
  core::bridge::ExContrato(false);
  ASSERT_NE(F_Contrato, nullptr);
  EXPECT_TRUE(F_Contrato->Visible());
  EXPECT_EQ(ui::Application().MainForm(), F_Contrato);   // the first window made by the form creation
  EXPECT_TRUE(ui.boxes.empty());
  // Both globals are cleared before the delete, so that the LibExit in TearDown does not meet a
  // pointer to a freed window.
  TF_Contrato* lista = F_Contrato;
  F_Contrato = nullptr;
  if (ui::Application().MainForm() == lista) ui::Application().SetMainForm(nullptr);
  delete lista;
}

TEST_F(Bridge, SetEmpresaMakesTheCompanyCurrent) {
  core::bridge::DBSync(handle);
  DataModule_Library->SetEmpresa(2);
  EXPECT_EQ(erpdb::SessionOf(handle).company.toInt(), 2);
  EXPECT_EQ(EmpresaAtual().toInt(), 2);
}

TEST_F(Bridge, WithoutARegisteredListTheContractExportSaysSo) {
  // Registering nullptr takes away the list that SetUp registered; ExContrato then has to raise a
  // readable error instead of calling through a null entry.
  core::bridge::RegistraListaContrato(nullptr);
  try {
    core::bridge::ExContrato(false);
    ADD_FAILURE() << "no error";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.message(), QStringLiteral("A lista de contratos não está disponível."));
  }
  RegistraListaContrato();
}

TEST_F(Bridge, LibExitClearsItsGlobals) {
  // These first checks show that Startup had set the state, without which the null checks after
  // LibExit would prove nothing.
  ASSERT_NE(DataModule_Library, nullptr);
  EXPECT_TRUE(core::bridge::GridLoaderActive());
  EXPECT_EQ(rtl::FormatSettings().ShortDateFormat, QStringLiteral("dd/mm/yyyy"));
  EXPECT_NE(F_PesquisaGlobal, nullptr);
  EXPECT_NE(F_PesquisaGlobal5Report, nullptr);
  EXPECT_NE(F_Erro, nullptr);
  core::bridge::LibExit();
  EXPECT_EQ(DataModule_Library, nullptr);
  EXPECT_FALSE(core::bridge::GridLoaderActive());
  EXPECT_EQ(F_PesquisaGlobal, nullptr);
  EXPECT_EQ(F_PesquisaGlobal2, nullptr);
  EXPECT_EQ(F_PesquisaGlobal5, nullptr);
  EXPECT_EQ(F_Erro, nullptr);
  core::bridge::Startup();   // for TearDown
}

// The connect-time step on a connection the data module opens itself.
class ConnectStep : public Bridge {
 protected:
  // The database file is created and closed at once, and only its path goes into the parameters.
  // The data module therefore opens a connection of its own, unlike the tests above that adopt the
  // host's handle.
  void SetUp() override {
    Bridge::SetUp();
    ASSERT_TRUE(dir.isValid());
    file = dir.filePath("erp.db");
    erpdb::Close(erpdb::Open(file));
    database().Params.Clear();
    database().Params.Add("DATABASE FILE=" + file);
    // The ERP's server packages live on every connection to its database.
    database().AfterConnect = [](db::TDatabase& d) {
      // The packages must be registered first, because the connect step that follows calls them.
      // This handler runs that step itself, so leaving out the second call would skip role,
      // language and company.
      erpdb::RegisterServer(d.Handle());
      DataModule_Library->Database1AfterConnect(d);
    };
  }
  void TearDown() override {
    if (DataModule_Library) {
      // The handle is read before Close, while the component still has it. Afterwards it serves
      // only as the key for dropping the session record.
      sqlite3* own = database().Connected() ? database().Handle() : nullptr;
      database().Close();
      if (own) erpdb::ForgetSession(own);
    }
    // Environment variables belong to the whole process, so they are removed here to keep later
    // tests from seeing them.
    qunsetenv("KOLVA_ROLE_PASSWORD");
    qunsetenv("KOLVA_SETTINGS");
    Bridge::TearDown();
  }
  QTemporaryDir dir;
  QString file;
};

// Company "5" is taken as 5; "x" and a missing parameter both fall back to company 1.
TEST_F(ConnectStep, EnablesTheRoleSetsLanguageAndDefaultCompany) {
  qputenv("KOLVA_ROLE_PASSWORD", "SENHA0DE0TESTE");
  struct Case {
    const char* company;   // nullptr: no parameter
    int expected;
  } cases[] = {{"5", 5}, {"x", 1}, {nullptr, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.company ? c.company : "(none)");
    // Closed before the parameters change, so that each case runs the connect step again; the
    // counts of exactly 1 below are per connection.
    database().Close();
    database().Params.Clear();
    database().Params.Add("DATABASE FILE=" + file);
    if (c.company) database().Params.Add(QStringLiteral("DEFAULT COMPANY=") + c.company);
    database().Open();
    const erpdb::Session& s = erpdb::SessionOf(database().Handle());
    EXPECT_EQ(s.setNlsCalls, 1);
    EXPECT_EQ(s.nlsDateFormat, QStringLiteral("DD/MM/YYYY"));
    EXPECT_EQ(s.company.toInt(), c.expected);
    // The role was enabled once per connection, with the installation's password (its SHA-256,
    // worked out with sha256sum), which the connection's own parameters never hold.
    const std::vector<db::server::RoleSet> roles = db::server::SessionRoles(database().Handle());
    ASSERT_EQ(roles.size(), 1u);
    EXPECT_EQ(roles[0].role, QStringLiteral("KOLVA_USER"));
    EXPECT_EQ(roles[0].passwordSha256, QByteArray("b7360af01d33f9f4faf8339cda94153fc64123f846f69ac2ac5bf86bcfaaa9ea"));
    EXPECT_FALSE(database().Params.Text().contains(QStringLiteral("SENHA0DE0TESTE")));
  }
}

// Walks through the sources in order: with neither, the password is empty and connecting fails;
// then the settings file supplies it; then the environment variable wins over the file.
TEST_F(ConnectStep, RolePasswordComesFromTheInstallation) {
  qunsetenv("KOLVA_ROLE_PASSWORD");
  // No file of this name is ever created in the folder, so the settings source is set but yields
  // nothing.
  qputenv("KOLVA_SETTINGS", (dir.filePath("nenhum.ini")).toUtf8());
  EXPECT_TRUE(RolePassword().isEmpty());
  try {
    database().Open();
    ADD_FAILURE() << "connected without a role password";
  } catch (const rtl::Exception& e) {
    // The error must name the variable, so that whoever installs the system can tell what is
    // lacking.
    EXPECT_NE(e.message().indexOf("KOLVA_ROLE_PASSWORD"), -1);
  }
  QFile ini(dir.filePath("kolva.ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("role_password=DO0ARQUIVO\n");
  // Closed before the path is handed over, so that the buffered line is on disk when RolePassword
  // reads it.
  ini.close();
  qputenv("KOLVA_SETTINGS", ini.fileName().toUtf8());
  EXPECT_EQ(RolePassword(), QStringLiteral("DO0ARQUIVO"));
  // The file still holds its own value at this point, which makes this a test of precedence and
  // not just of reading the variable.
  qputenv("KOLVA_ROLE_PASSWORD", "DO0AMBIENTE");
  EXPECT_EQ(RolePassword(), QStringLiteral("DO0AMBIENTE"));
}

TEST(DataModule, TranslationFileIsOptional) {
  ui::EnsureQApplication();
  QTemporaryDir dir;
  // The folder is a static setting that the constructor reads, so it is set before any data module
  // is made and cleared at the end of the test. Each module lives in its own block and is gone
  // before the file changes.
  TDataModule_Library::HostFolder() = dir.path();
  {
    TDataModule_Library dm(nullptr);
    EXPECT_FALSE(dm.cxLocalizer.Active);
  }
  QFile ini(dir.filePath("traducaodevexpress.ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[Portuguese]\nsBtnOk=OK\n[Spanish]\nsBtnOk=Aceptar\n[English]\nsBtnOk=Okay\n");
  ini.close();
  {
    TDataModule_Library dm(nullptr);
    EXPECT_TRUE(dm.cxLocalizer.Active);
    // The index counts from 0 in the file's order, so 1 is the Spanish section and the button text
    // comes from there.
    EXPECT_EQ(dm.cxLocalizer.LanguageIndex, 1);
    EXPECT_EQ(dm.cxLocalizer.Texts.value("sBtnOk"), QStringLiteral("Aceptar"));
  }
  // Truncating drops the Spanish and English sections, leaving one language and 0 as the highest
  // index.
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ini.write("[Portuguese]\nsBtnOk=OK\n");
  ini.close();
  {
    TDataModule_Library dm(nullptr);
    EXPECT_EQ(dm.cxLocalizer.LanguageIndex, 0);   // the last language when the file holds fewer
  }
  TDataModule_Library::HostFolder().clear();
}

}  // namespace
