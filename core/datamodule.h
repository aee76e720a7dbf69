#pragma once
// TDataModule_Library: the library's one data module, created at start-up and freed by LibExit.
// It carries the database component "Data_Base" that every query of the library names, the
// interface-language dispatcher the translators of the base windows link to, and the grid pack's
// localizer loaded from the optional translation file beside the host executable.
#include <QHash>
#include <QObject>
#include <QString>

#include "platform/db/database.h"
#include "platform/ui/component.h"
#include "platform/ui/language.h"

// The grid pack's interface localizer: the texts of one language of "traducaodevexpress.ini".
struct TcxLocalizer {
  bool Active = false;
  QString FileName;
  QStringList Languages;          // the file's sections, in order
  int LanguageIndex = -1;         // the selected one (from 0)
  QHash<QString, QString> Texts;  // name -> text of the selected language
  // Loads the file; false (and nothing changed) when it cannot be read.
  bool LoadFromFile(const QString& fileName);
};

class TDataModule_Library : public QObject, public ui::TComponent {
 public:
  explicit TDataModule_Library(ui::TComponent* AOwner);
  ~TDataModule_Library() override;

  db::TDatabase Database1;                     // "Data_Base", driver ORACLE, no login prompt
  ui::TsiLangDispatcher siLangDispatcher_Main;  // 1 Portuguese, 2 Spanish, 3 English
  TcxLocalizer cxLocalizer;

  // The translation file step: the optional "traducaodevexpress.ini" in the host executable's folder.
  void DataModuleCreate();
  // The connect-time step; runs only after the component opens a connection of its own.
  void Database1AfterConnect(db::TDatabase& database);
  // Makes a company the session's current one.
  void SetEmpresa(double codigo_empresa);

  // The folder searched for the translation file (the host executable's; tests may change it).
  static QString& HostFolder();
};

extern TDataModule_Library* DataModule_Library;

// The password of the application's database role: a setting of the installation, never part of the
// code. Read from the environment variable KOLVA_ROLE_PASSWORD or else the key "role_password" of
// the settings file named by KOLVA_SETTINGS (default ~/.config/kolva/kolva.ini). Empty when unset.
QString RolePassword();
