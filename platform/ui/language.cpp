/*
 * Switches the interface language at run time. The chosen language goes from a dispatcher to a
 * process-wide number, which also selects Qt's own translation, and then to each linked
 * translator, which rewrites captions and hints on its window. Dispatcher and translator point at
 * each other, so both destructors undo the link. Texts are only stored when set; they reach the
 * components at the next language switch, so they should be filled in before the translator is
 * linked.
 */
#include "platform/ui/language.h"
#include "platform/ui/toolkit_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/menus.h"

namespace ui {

namespace {
// A function-local static is initialised on first use, so the number is ready even for calls made
// during static initialisation.
int& activeLanguage() {
  static int lang = 1;
  return lang;
}
}  // namespace

int ActiveLanguage() { return activeLanguage(); }
// A number outside 1..3 leaves the language as it was, but the Qt translation is still brought in
// line with the current one.
void SetActiveLanguage(int language) {
  if (language >= 1 && language <= 3) activeLanguage() = language;
  InstallToolkitTranslation(activeLanguage());
}

void InstallToolkitTranslation(int language) {
  static QTranslator* installed = nullptr;
  static int installedLanguage = 0;
  // Returning before anything is recorded lets a later call, once the application object exists,
  // do the installation.
  if (!QCoreApplication::instance()) return;
  if (installed && installedLanguage == language) return;
  if (installed) {
    QCoreApplication::removeTranslator(installed);
    delete installed;
    installed = nullptr;
  }
  installedLanguage = language;
  const QString file = language == LangPortuguese ? QStringLiteral("qtbase_pt_BR")
                       : language == LangSpanish  ? QStringLiteral("qtbase_es")
                                                  : QString();
  if (file.isEmpty()) return;   // the toolkit speaks English by itself
  auto* t = new QTranslator;
  if (t->load(file, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(t);
    installed = t;
  } else {
    // With installed still null, the next call tries the load again, even for the same language.
    delete t;
  }
}

TsiLangDispatcher::TsiLangDispatcher() = default;

TsiLangDispatcher::~TsiLangDispatcher() {
  // A translator may outlive its dispatcher; with the pointer cleared, its destructor does not
  // call unlink on a dead object.
  for (TsiLang* t : translators_) t->dispatcher_ = nullptr;
}

void TsiLangDispatcher::SetActiveLanguage(int language) {
  if (language < 1 || language > NumOfLanguages()) return;
  active_ = language;
  ui::SetActiveLanguage(language);
  // Iterates over a copy, so linking or unlinking during the re-texting cannot invalidate the
  // loop.
  const auto list = translators_;
  for (TsiLang* t : list) t->SetActiveLanguage(language);
}

void TsiLangDispatcher::link(TsiLang* t) {
  if (std::find(translators_.begin(), translators_.end(), t) == translators_.end()) translators_.push_back(t);
}
void TsiLangDispatcher::unlink(TsiLang* t) {
  translators_.erase(std::remove(translators_.begin(), translators_.end(), t), translators_.end());
}

// ---------------------------------------------------------------------------------------------
TsiLang::TsiLang(TForm* form, const QString& name)
    : QObject(form), TComponent(this, QStringLiteral("TsiLang"), form), form_(form) {
  if (!name.isEmpty()) setObjectName(name);
}

TsiLang::~TsiLang() {
  if (dispatcher_) dispatcher_->unlink(this);
}

// Passing null only unlinks: the window keeps the language it shows.
void TsiLang::SetDispatcher(TsiLangDispatcher* d) {
  if (dispatcher_ == d) return;
  if (dispatcher_) dispatcher_->unlink(this);
  dispatcher_ = d;
  if (dispatcher_) {
    dispatcher_->link(this);
    SetActiveLanguage(dispatcher_->ActiveLanguage());
  }
}

void TsiLang::SetCaption(const QString& component, int language, const QString& text) {
  // The lower-case key makes "B_Novo" and "b_novo" one entry; names_ keeps the spelling given last
  // for the component lookup.
  const QString k = component.toLower();
  names_.insert(k, component);
  components_[k].caption.insert(language, text);
}

void TsiLang::SetHint(const QString& component, int language, const QString& text) {
  const QString k = component.toLower();
  names_.insert(k, component);
  components_[k].hint.insert(language, text);
}

void TsiLang::SetString(const QString& id, int language, const QString& text) { strings_[id.toUpper()].insert(language, text); }

void TsiLang::SetString(const QString& id, const QStringList& perLanguage) {
  // List positions count from 0 and languages from 1, so the first text is stored under language
  // 1.
  for (int i = 0; i < perLanguage.size(); ++i) SetString(id, i + 1, perLanguage[i]);
}

QString TsiLang::GetTextLang(const QString& id, int language) const {
  auto it = strings_.constFind(id.toUpper());
  if (it == strings_.constEnd()) return id;
  if (it->contains(language)) return it->value(language);
  // With texts for 1 and 2, asking for 3 gives the text of 1; with a text for 2 alone, it gives
  // the id.
  return it->value(1, id);
}

QString TsiLang::GetText(const QString& id) const { return GetTextLang(id, active_); }

namespace {
TComponent* findIn(TForm* form, const QString& name) {
  if (!form) return nullptr;
  // Texts stored under the window's own name go to the window itself, so its caption entry sets
  // the title.
  if (form->Name().compare(name, Qt::CaseInsensitive) == 0) return form;
  return form->FindComponent(name);
}
QString captionOf(TComponent* c) {
  if (auto* m = dynamic_cast<TMenuItem*>(c)) return m->Caption();
  if (auto* t = dynamic_cast<TControl*>(c)) return t->Caption();
  return {};
}
QString hintOf(TComponent* c) {
  if (auto* m = dynamic_cast<TMenuItem*>(c)) return m->Hint();
  if (auto* t = dynamic_cast<TControl*>(c)) return t->Hint();
  return {};
}
void setCaptionOf(TComponent* c, const QString& s) {
  if (auto* m = dynamic_cast<TMenuItem*>(c)) m->SetCaption(s);
  else if (auto* t = dynamic_cast<TControl*>(c)) t->SetCaption(s);
}
void setHintOf(TComponent* c, const QString& s) {
  if (auto* m = dynamic_cast<TMenuItem*>(c)) m->SetHint(s);
  else if (auto* t = dynamic_cast<TControl*>(c)) t->SetHint(s);
}
}  // namespace

// Runs once, while the components still show their design texts; a later run would record
// translated ones as language 1. Entries added afterwards get no design text from here.
void TsiLang::captureDesign() {
  if (designCaptured_) return;
  designCaptured_ = true;
  for (auto it = components_.begin(); it != components_.end(); ++it) {
    TComponent* c = findIn(form_, names_.value(it.key()));
    if (!c) continue;
    if (!it->caption.isEmpty() && !it->caption.contains(1)) it->caption.insert(1, captionOf(c));
    if (!it->hint.isEmpty() && !it->hint.contains(1)) it->hint.insert(1, hintOf(c));
  }
}

void TsiLang::SetActiveLanguage(int language) {
  if (language < 1) return;
  // Must come before apply, which overwrites the texts being captured.
  if (language != 1) captureDesign();
  active_ = language;
  apply();
}

void TsiLang::apply() {
  for (auto it = components_.constBegin(); it != components_.constEnd(); ++it) {
    TComponent* c = findIn(form_, names_.value(it.key()));
    if (!c) continue;
    // A language without a text of its own shows the design (Portuguese) text.
    const int capLang = it->caption.contains(active_) ? active_ : 1;
    const int hintLang = it->hint.contains(active_) ? active_ : 1;
    // An entry that has only hints leaves the caption untouched, and the reverse.
    if (it->caption.contains(capLang)) setCaptionOf(c, it->caption.value(capLang));
    if (it->hint.contains(hintLang)) setHintOf(c, it->hint.value(hintLang));
  }
}

}  // namespace ui
