#pragma once
// The interface-language dispatcher and its translators.
//
// Languages are numbered from 1: 1 Portuguese, 2 Spanish, 3 English. A translator (TsiLang) sits on a
// window and holds, per language, the captions and hints of the window's named components and the
// texts of string ids ("IDS_0", ...). Linked to a dispatcher, it re-texts its window whenever the
// dispatcher's active language changes; the message-box buttons follow the active language too.
//
//   siLang = new TsiLang(this, "siLang_F_DetailGrid5");   // on the window
//   siLang->SetCaption("B_Novo", 2, "&Nuevo");  siLang->SetCaption("B_Novo", 3, "&New");
//   siLang->SetString("IDS_0", {"Deseja excluir registro?", "Desea borrar el registro?", "Do you delete record?"});
//   siLang->SetDispatcher(&DataModule_Library->siLangDispatcher_Main);
//   MessageDlg(siLang->GetText("IDS_0"), mtConfirmation, mbYesNo);
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/ui/component.h"

namespace ui {

class TForm;
class TsiLang;

constexpr int LangPortuguese = 1, LangSpanish = 2, LangEnglish = 3;

// The language of the library's own texts (message-box buttons and captions); 1 by default.
int ActiveLanguage();
void SetActiveLanguage(int language);

class TsiLangDispatcher {
 public:
  TsiLangDispatcher();
  ~TsiLangDispatcher();
  TsiLangDispatcher(const TsiLangDispatcher&) = delete;
  TsiLangDispatcher& operator=(const TsiLangDispatcher&) = delete;
  QString Name;
  QStringList LangNames = {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
  int NumOfLanguages() const { return static_cast<int>(LangNames.size()); }
  // Setting it re-texts every linked translator's window and the library's own texts.
  // A number outside 1..NumOfLanguages is ignored.
  int ActiveLanguage() const { return active_; }
  void SetActiveLanguage(int language);
  const std::vector<TsiLang*>& Translators() const { return translators_; }

 private:
  friend class TsiLang;
  void link(TsiLang* t);
  void unlink(TsiLang* t);
  int active_ = 1;
  std::vector<TsiLang*> translators_;
};

class TsiLang : public QObject, public TComponent {
  Q_OBJECT
 public:
  // form: the window whose components it translates (also its owner).
  explicit TsiLang(TForm* form, const QString& name = {});
  ~TsiLang() override;

  TsiLangDispatcher* Dispatcher() const { return dispatcher_; }
  void SetDispatcher(TsiLangDispatcher* d);   // linking applies the dispatcher's active language
  int ActiveLanguage() const { return active_; }
  void SetActiveLanguage(int language);       // re-texts the window

  // Texts per language (1-based). The captions of language 1 default to the design captions (the
  // ones the components have when the translator first switches away from them).
  void SetCaption(const QString& component, int language, const QString& text);
  void SetHint(const QString& component, int language, const QString& text);
  void SetString(const QString& id, int language, const QString& text);
  void SetString(const QString& id, const QStringList& perLanguage);
  // A string id's text in the active language (language 1's when the active one has none; the id itself
  // when unknown).
  QString GetText(const QString& id) const;
  QString GetTextLang(const QString& id, int language) const;

 private:
  friend class TsiLangDispatcher;
  struct Texts { QHash<int, QString> caption, hint; };
  void apply();
  void captureDesign();
  TForm* form_;
  TsiLangDispatcher* dispatcher_ = nullptr;
  int active_ = 1;
  bool designCaptured_ = false;
  QHash<QString, Texts> components_;   // key: component name in lower case
  QHash<QString, QString> names_;      // lower -> as given
  QHash<QString, QHash<int, QString>> strings_;
};

}  // namespace ui
