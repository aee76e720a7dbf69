#pragma once
// Components and controls in the manner of Delphi's class library.
//
// Every window, control and menu entry of the library is a TComponent: it has a Name (the Qt
// objectName), an Owner (the window that created it; windows are owned by another window or by the
// application object) and a Delphi class name ("TSpeedButton", "TDBGrid", "TDBEdit", ...) on which
// the class rules of the business code test. The owner keeps its components in creation order:
//
//   for (TComponent* c : form->Components())
//     if (c->ClassNameIs("TSpeedButton") && c->Name() != "B_Sair") ...   // exact class
//   if (c->InheritsFrom("TCustomEdit")) ...                               // class or any descendant
//
// The is-a test follows the Delphi family (RegisterClassFamily below), not the C++ classes: the grid
// pack's editors ("TcxDBDateEdit") are their own family even where they share our C++ code.
//
// A TControl is a component that is a widget. Its Parent is the nearest control above it (widgets
// of our own inside a control, such as the pages of a page control, are skipped), and Controls()
// are the controls whose Parent it is, in creation order.
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/ui/types.h"

namespace ui {

class TPopupMenu;
class TSpeedButton;

// Declares a Delphi class and its Delphi parent class, so that InheritsFrom walks the family.
// The library registers its own classes; business code may register descendants it defines.
void RegisterClassFamily(const QString& className, const QString& parentClassName);
// True when className is ancestorName or descends from it in the registered family.
bool ClassInheritsFrom(const QString& className, const QString& ancestorName);

class TComponent {
 public:
  // self: the Qt object of this component (the widget, the action...). owner may be null.
  TComponent(QObject* self, const QString& className, TComponent* owner);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  QString Name() const;
  void SetName(const QString& name);
  TComponent* Owner() const { return owner_; }
  // Moves the component to another owner (appended at the end of its list).
  void SetOwner(TComponent* owner);

  const QString& ClassName() const { return className_; }
  bool ClassNameIs(const QString& name) const { return className_.compare(name, Qt::CaseInsensitive) == 0; }
  bool InheritsFrom(const QString& ancestor) const { return ClassInheritsFrom(className_, ancestor); }

  // Owned components in creation order.
  const std::vector<TComponent*>& Components() const { return components_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Component(int index) const { return components_.at(index); }
  // The owned component of that name, without regard to letter case; nullptr when none.
  TComponent* FindComponent(const QString& name) const;

  QObject* Object() const { return self_; }
  virtual QWidget* Widget() const { return nullptr; }
  virtual TForm* AsForm() { return nullptr; }

  int Tag = 0;

 protected:
  // For classes of the library that stand for another Delphi class.
  void SetClassName(const QString& name) { className_ = name; }

 private:
  friend class TForm;
  friend class TApplication;
  void detachChildren();
  QObject* self_;
  QString className_;
  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
};

// The TComponent of a Qt object, or nullptr.
TComponent* ComponentOf(QObject* o);
// The nearest control at or above a widget (the control that a focused inner widget belongs to).
TControl* ControlOf(QWidget* w);
// The window (TForm) a widget is on, or nullptr.
TForm* FormOf(QWidget* w);
// The owner a new component placed under this Qt parent gets: the parent's window, or the owner of
// a non-visual parent (a menu entry under a pop-up menu belongs to the menu's window).
TComponent* OwnerFor(QObject* parent);

template <class T>
T* FindComponentAs(const TComponent* owner, const QString& name) {
  return dynamic_cast<T*>(owner ? owner->FindComponent(name) : nullptr);
}

class TControl : public TComponent {
 public:
  TControl(QWidget* self, const QString& className, TComponent* owner);
  ~TControl() override;

  QWidget* Widget() const override { return widget_; }

  bool Enabled() const;
  virtual void SetEnabled(bool e);
  bool Visible() const;               // the control's own Visible property (shown when its parent is)
  virtual void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Showing() const;               // actually visible on the screen
  bool TabStop() const;
  virtual void SetTabStop(bool t);
  int TabOrder() const;               // position among the parent's tab stops
  // Caption with "&" accelerators (labels, buttons, group boxes, check boxes, windows).
  virtual QString Caption() const { return caption_; }
  virtual void SetCaption(const QString& c) { caption_ = c; }
  // Text of edit controls (Caption of the others).
  virtual QString Text() const { return Caption(); }
  virtual void SetText(const QString& t) { SetCaption(t); }
  QString Hint() const;
  void SetHint(const QString& h);
  bool ShowHint = true;
  TColor Color() const { return color_; }
  virtual void SetColor(TColor c);
  TColor FontColor() const { return fontColor_; }
  virtual void SetFontColor(TColor c);
  // Read-only state of controls that have one (edits, memos, grids, data-aware controls).
  virtual bool HasReadOnly() const { return false; }
  virtual bool ReadOnly() const { return false; }
  virtual void SetReadOnly(bool) {}

  TControl* Parent() const;
  void SetParent(TControl* parent);   // re-parents the widget
  std::vector<TControl*> Controls() const;
  int ControlCount() const { return static_cast<int>(Controls().size()); }
  // Windowed controls (TWinControl descendants) against graphic ones (speed buttons, labels, images).
  bool IsWindowed() const { return InheritsFrom(QStringLiteral("TWinControl")); }

  bool CanFocus() const;              // visible, enabled, on a visible window
  bool Focused() const;
  virtual void SetFocus();            // EInvalidOperation-like error when it cannot take the focus

  int Left() const, Top() const, Width() const, Height() const;
  // Places the control. A control that sizes itself (a label from its text, a radio group from its
  // items, a check box from its caption) adjusts the size asked for in AdjustBounds.
  void SetBounds(int left, int top, int width, int height);
  void SetWidth(int w);
  void SetHeight(int h);

  // Alignment inside the parent; the parent arranges its aligned controls whenever it is resized or
  // shown (Realign does it at once).
  TAlign Align = alNone;
  void SetAlign(TAlign a);
  void Realign();      // arranges this control's aligned children

  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* m);

  // The lookup button of a code field: F3 in the control presses it when it is enabled.
  TSpeedButton* LookupButton() const { return lookupButton_; }
  void SetLookupButton(TSpeedButton* b) { lookupButton_ = b; }

  // Events. OnExit runs when the focus leaves the control for another control of the same window
  // (data-aware controls first write their text into the field); a handler may be detached
  // (set to nullptr) and attached again at run time. DoExit runs it from code.
  TNotifyEvent OnEnter, OnExit, OnClick, OnDblClick;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  void DoEnter();
  virtual void DoExit();
  // Writes what was typed into a data-aware control into its field now, without the exit handler
  // (leaving the control does the same first); other controls have nothing to write.
  void UpdateRecord() { UpdateRecordOnExit(); }

  // Called by the key dispatcher after the window's key preview, before the widget sees the key.
  // Returns true when the key was consumed.
  virtual bool HandleKeyDown(Word& key, TShiftState shift);
  virtual bool HandleKeyPress(QChar& key);

 protected:
  // The size a control takes when placed with SetBounds (left and top may move too, as a right-aligned
  // label keeps its right edge). The default keeps what was asked for.
  virtual void AdjustBounds(int& left, int& top, int& width, int& height) const;
  // Applies AdjustBounds to the present geometry (after a caption, font or item change), unless a
  // layout manages the control.
  void ReadjustBounds();
  // Whether a layout of the parent places this control.
  bool InParentLayout() const;
  // The data-aware controls write their pending value here (before OnExit).
  virtual void UpdateRecordOnExit() {}
  void applyColors();

 private:
  QWidget* widget_;
  QString caption_;
  TColor color_ = clDefault;
  TColor fontColor_ = clDefault;
  TPopupMenu* popupMenu_ = nullptr;
  TSpeedButton* lookupButton_ = nullptr;
  bool visible_ = true;
  QRect asked_, placed_;   // the box SetBounds was given and the one it placed
};

}  // namespace ui
