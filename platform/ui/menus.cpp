/*
 * Holds menu entries both as Qt actions of the menu and in items_, the list searched for
 * shortcuts. An entry adds itself on construction and takes itself out on destruction. An entry
 * chosen in the menu runs Click inside SafeCall, while IsShortCut calls Click directly.
 */
#include "platform/ui/menus.h"

#include "platform/ui/application.h"
#include "platform/ui/controls.h"

namespace ui {

TMenuItem::TMenuItem(TPopupMenu* menu, const QString& name, const QString& caption, TShortCut shortCut)
    : QAction(menu), TComponent(this, QStringLiteral("TMenuItem"), menu ? menu->Owner() : nullptr), menu_(menu) {
  if (!name.isEmpty()) setObjectName(name);
  SetCaption(caption);
  // Must follow SetCaption, because the text is rebuilt here from caption_.
  SetShortCut(shortCut);
  connect(this, &QAction::triggered, this, [this] {
    // The pointer turns null if the entry is destroyed, so Click is skipped when the entry is
    // gone.
    QPointer<TMenuItem> self(this);
    SafeCall([self] { if (self) self->Click(); });
  });
  if (menu) {
    menu->addAction(this);
    menu->items_.push_back(this);
  }
}

TMenuItem::~TMenuItem() {
  if (menu_) {
    auto& v = menu_->items_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
}

void TMenuItem::SetCaption(const QString& c) {
  caption_ = c;
  setSeparator(c == QLatin1String("-"));
  setText(QtCaption(c));
}

void TMenuItem::SetShortCut(TShortCut s) {
  shortCut_ = s;
  // Shown in the menu only: the window's key dispatcher resolves it (no Qt shortcut).
  const QString t = ShortCutToText(s);
  // Qt menus draw what follows the tab in the shortcut column: "&Sair" with Esc becomes "&Sair", a
  // tab and "Esc".
  setText(QtCaption(caption_) + (t.isEmpty() ? QString() : "\t" + t));
}

void TMenuItem::Click() {
  if (OnClick) OnClick(this);
}

TPopupMenu::TPopupMenu(QWidget* parent, const QString& name)
    : QMenu(parent), TComponent(this, QStringLiteral("TPopupMenu"), OwnerFor(parent)) {
  if (!name.isEmpty()) setObjectName(name);
  connect(this, &QMenu::aboutToShow, this, [this] {
    // aboutToShow fires before the menu appears, so OnPopup can still adjust the entries.
    if (OnPopup) SafeCall([this] { OnPopup(this); });
  });
}

TPopupMenu::~TPopupMenu() {
  // Qt deletes the child entries after items_ is already destroyed; a null menu_ keeps their
  // destructors away from it.
  for (TMenuItem* it : items_) it->menu_ = nullptr;
}

TMenuItem* TPopupMenu::Add(const QString& name, const QString& caption, TShortCut shortCut, TNotifyEvent onClick) {
  auto* it = new TMenuItem(this, name, caption, shortCut);
  it->OnClick = std::move(onClick);
  return it;
}

TMenuItem* TPopupMenu::AddSeparator(const QString& name) { return new TMenuItem(this, name, QStringLiteral("-")); }

TMenuItem* TPopupMenu::FindShortCut(TShortCut sc) const {
  // Entries without a shortcut store 0, so a search for 0 would otherwise match one of them.
  if (sc == 0) return nullptr;
  for (TMenuItem* it : items_)
    if (it->ShortCut() == sc) return it;
  return nullptr;
}

bool TPopupMenu::IsShortCut(TShortCut sc) {
  TMenuItem* it = FindShortCut(sc);
  if (!it || !it->Enabled()) return false;
  it->Click();
  return true;
}

void TPopupMenu::Popup(int x, int y) { QMenu::popup(QPoint(x, y)); }

}  // namespace ui
