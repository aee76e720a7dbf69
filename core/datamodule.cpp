// The library's data module.
#include "core/datamodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>

#include "platform/db/query.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"

// Sets up the library's database component, prepares the session when it connects and loads the
// grid pack's translated texts. The constructor opens no connection: it names the component, hooks
// the connect step and reads the translation file if there is one. On connecting, the hook takes
// on the role, sets the NLS parameters and then the company, which SetEmpresa can change later.
TDataModule_Library* DataModule_Library = nullptr;

// Collects the section names in file order, a repeated one once, and leaves Texts empty for the
// caller to fill. A file without sections still returns true, with Languages empty.
bool TcxLocalizer::LoadFromFile(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  QStringList languages;
  QHash<QString, QHash<QString, QString>> sections;
  QString current;
  QTextStream in(&f);
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      current = line.mid(1, line.size() - 2);
      if (!languages.contains(current)) languages.append(current);
      continue;
    }
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq > 0 && !current.isEmpty()) sections[current].insert(line.left(eq).trimmed(), line.mid(eq + 1));
  }
  FileName = fileName;
  Languages = languages;
  LanguageIndex = -1;
  Texts.clear();
  return true;
}

// The constructor already reads this folder through DataModuleCreate, so a change has to be made
// before the module is created to count there.
QString& TDataModule_Library::HostFolder() {
  static QString folder;
  return folder;
}

TDataModule_Library::TDataModule_Library(ui::TComponent* AOwner)
    : QObject(nullptr), ui::TComponent(this, QStringLiteral("TDataModule_Library"), AOwner) {
  SetName(QStringLiteral("DataModule_Library"));
  Database1.Name = QStringLiteral("Database1");
  Database1.SetDatabaseName(QStringLiteral("Data_Base"));
  Database1.DriverName = QStringLiteral("ORACLE");
  Database1.LoginPrompt = false;
  // Design-time fallback only: DBSync replaces the list with the host's session parameters.
  Database1.Params.Add(QStringLiteral("DEFAULT COMPANY=1"));
  Database1.AfterConnect = [this](db::TDatabase& d) { Database1AfterConnect(d); };
  siLangDispatcher_Main.Name = QStringLiteral("siLangDispatcher_Main");
  DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library() {
  // The hook captures this, so it is removed before the closing and cannot be called on a module
  // being destroyed.
  Database1.AfterConnect = nullptr;
  Database1.Close();
}

void TDataModule_Library::DataModuleCreate() {
  QString folder = HostFolder();
  if (folder.isEmpty() && QCoreApplication::instance()) folder = QCoreApplication::applicationDirPath();
  if (folder.isEmpty()) return;
  const QString file = QDir(folder).filePath(QStringLiteral("traducaodevexpress.ini"));
  if (!QFileInfo::exists(file)) return;
  // An empty list has to stop here: the index below would come out as min(1, 0 - 1) = -1. With one
  // section it is 0, with two or more it is 1.
  if (!cxLocalizer.LoadFromFile(file) || cxLocalizer.Languages.isEmpty()) return;
  // The language with index 1 of the file, or its last one when it holds fewer.
  cxLocalizer.LanguageIndex = std::min<int>(1, static_cast<int>(cxLocalizer.Languages.size()) - 1);
  QSettings ini(file, QSettings::IniFormat);
  ini.beginGroup(cxLocalizer.Languages.at(cxLocalizer.LanguageIndex));
  for (const QString& key : ini.childKeys()) cxLocalizer.Texts.insert(key, ini.value(key).toString());
  ini.endGroup();
  cxLocalizer.Active = true;
}

QString RolePassword() {
  const QByteArray env = qgetenv("KOLVA_ROLE_PASSWORD");
  if (!env.isEmpty()) return QString::fromUtf8(env);
  QString file = QString::fromUtf8(qgetenv("KOLVA_SETTINGS"));
  if (file.isEmpty())
    file = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(QStringLiteral("kolva/kolva.ini"));
  if (!QFileInfo::exists(file)) return QString();
  QSettings settings(file, QSettings::IniFormat);
  return settings.value(QStringLiteral("role_password")).toString();
}

// The role comes first: an anonymous block runs with the roles enabled at that moment, so the
// KOLVA calls after it can use what the role grants. A step that throws leaves out the later ones.
void TDataModule_Library::Database1AfterConnect(db::TDatabase& database) {
  const QString senha = RolePassword();
  if (senha.isEmpty())
    throw rtl::EDatabaseError(QStringLiteral(
        "A senha do papel KOLVA_USER não está configurada (variável KOLVA_ROLE_PASSWORD ou arquivo de configuração)."));
  db::TQuery q;
  q.DatabaseName = database.DatabaseName();
  // the password as a quoted name: whatever it holds, it stays the password, never more SQL
  QString nome = senha;
  nome.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  q.SQL.Add(QStringLiteral("SET ROLE KOLVA_USER IDENTIFIED BY \"") + nome + QLatin1Char('"'));
  q.ExecSQL();
  // Add appends, so without clearing, the next statement would be joined to this one.
  q.SQL.Clear();
  q.SQL.Add(QStringLiteral("BEGIN KOLVA.SET_NLS_PARAMETERS; END;"));
  q.ExecSQL();
  q.SQL.Clear();
  q.SQL.Add(QStringLiteral("BEGIN KOLVA.PKG_KOLVA.SET_EMPRESA(:empresa); END;"));
  double empresa = 1;
  // A missing or unreadable parameter means company 1; it is assigned again in case the failed
  // conversion altered the variable.
  if (!rtl::TryStrToFloat(database.Params.Values(QStringLiteral("DEFAULT COMPANY")).trimmed(), empresa)) empresa = 1;
  q.ParamByName(QStringLiteral("empresa")).SetAsFloat(empresa);
  q.ExecSQL();
}

// The DEFAULT COMPANY in Params is not changed, so a new connection starts from that company
// again.
void TDataModule_Library::SetEmpresa(double codigo_empresa) {
  db::TQuery q;
  q.DatabaseName = Database1.DatabaseName();
  q.SQL.Add(QStringLiteral("BEGIN KOLVA.PKG_KOLVA.SET_EMPRESA(:empresa); END;"));
  q.ParamByName(QStringLiteral("empresa")).SetAsFloat(codigo_empresa);
  q.ExecSQL();
}
