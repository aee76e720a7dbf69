#pragma once
// Pop-up menus and menu entries with shortcuts.
//
//   PopupMenu1 = new TPopupMenu(this, "PopupMenu1");
//   Sair1 = PopupMenu1->Add("Sair1", "&Sair", TextToShortCut("Esc"),
//                           [this](TObject* s) { B_Sair->Click(); });
//   SetPopupMenu(PopupMenu1);      // the window's menu; a control's: Grid->SetPopupMenu(PopupMenu2)
//
// Shortcuts are not Qt shortcuts: the window's key dispatcher resolves them from the focused
// control's menu up to the window's, before any other key handling (form.h).
#include <QAction>
#include <QMenu>
#include <QString>
#include <vector>

#include "platform/ui/component.h"
#include "platform/ui/types.h"

namespace ui {

class TPopupMenu;

class TMenuItem : public QAction, public TComponent {
  Q_OBJECT
 public:
  // A separator when caption is "-".
  TMenuItem(TPopupMenu* menu, const QString& name = {}, const QString& caption = {}, TShortCut shortCut = 0);
  ~TMenuItem() override;

  QString Caption() const { return caption_; }
  void SetCaption(const QString& c);
  QString Hint() const { return statusTip(); }
  void SetHint(const QString& h) { setStatusTip(h); }
  bool Enabled() const { return isEnabled(); }
  void SetEnabled(bool e) { setEnabled(e); }
  bool Visible() const { return isVisible(); }
  void SetVisible(bool v) { setVisible(v); }
  bool Checked() const { return isChecked(); }
  void SetChecked(bool c) { setCheckable(true); setChecked(c); }
  TShortCut ShortCut() const { return shortCut_; }
  void SetShortCut(TShortCut s);
  bool IsSeparator() const { return caption_ == QLatin1String("-"); }
  TPopupMenu* Menu() const { return menu_; }

  TNotifyEvent OnClick;
  // Runs OnClick (from code: exceptions reach the caller).
  void Click();

 private:
  friend class TPopupMenu;
  TPopupMenu* menu_;
  QString caption_;
  TShortCut shortCut_ = 0;
};

class TPopupMenu : public QMenu, public TComponent {
  Q_OBJECT
 public:
  // parent: the window (or any widget of it).
  explicit TPopupMenu(QWidget* parent, const QString& name = {});
  ~TPopupMenu() override;

  TMenuItem* Add(const QString& name, const QString& caption, TShortCut shortCut = 0, TNotifyEvent onClick = {});
  TMenuItem* AddSeparator(const QString& name = {});
  const std::vector<TMenuItem*>& Items() const { return items_; }
  int Count() const { return static_cast<int>(items_.size()); }
  // The entry with that shortcut (enabled or not), or nullptr.
  TMenuItem* FindShortCut(TShortCut sc) const;
  // Clicks the enabled entry with that shortcut; false when there is none.
  bool IsShortCut(TShortCut sc);
  TNotifyEvent OnPopup;
  void Popup(int x, int y);

 private:
  friend class TMenuItem;
  std::vector<TMenuItem*> items_;
};

}  // namespace ui
