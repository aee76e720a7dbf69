#pragma once
// Windows in the manner of Delphi's TForm.
//
// A window class derives from TForm (usually through a base window of the core), builds its
// controls in its constructor and declares its handlers as overrides of the virtual methods below:
//
//   class TF_Exemplo : public ui::TForm {
//    public:
//     explicit TF_Exemplo(ui::TComponent* AOwner) : TForm(AOwner, "F_Exemplo") {
//       B_Grava = new ui::TSpeedButton(this, "B_Grava");
//       B_Grava->OnClick = [this](ui::TObject* s) { B_GravaClick(s); };
//     }
//     void FormShow(ui::TObject* Sender) override { ... }
//   };
//   auto* f = ui::Create<TF_Exemplo>(owner);   // construct, then FormCreate
//   if (f->ShowModal() == ui::mrOk) ...
//
// The window's events are std::function members bound at creation to the virtual handlers
// (OnShow -> FormShow, ...); a handler can be detached (OnShow = nullptr) and attached again, as the
// read-only mode of the detail base does with the show handler. Every event that comes from the
// user runs inside the guard of application.h.
//
// Keys: the dispatcher of the library handles each key press on a window in Delphi's order:
//   1. shortcuts of pop-up menus, from the focused control's menu up through its parents to the
//      window's own (an enabled entry with that shortcut is clicked and the key is consumed);
//   2. with KeyPreview, the window's OnKeyDown, then (for a character) OnKeyPress; Key = 0 consumes;
//   3. the focused control's OnKeyDown / OnKeyPress, then its own keys (F3 presses the lookup button
//      of a code field, the grid's column move), then the widget itself.
// The Enter rule of the base windows is ApplyEnterRule, called from their FormKeyPress.
#include <QEventLoop>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/component.h"
#include "platform/ui/types.h"

namespace ui {

class TPopupMenu;

// How Enter moves on (the rule differs per base window generation).
enum class TEnterRule {
  erNone,         // Enter is not handled by the window
  erClassic,      // grid: next column (wrapping), the key goes on; anything else, memos too: next control
  erMemoKeeps,    // as erClassic, but a memo receives Enter (a new line)
  erAlwaysNext,   // every control, grids too: swallow and move to the next control
};
using enum TEnterRule;

class TForm : public QWidget, public TControl {
  Q_OBJECT
 public:
  explicit TForm(TComponent* AOwner = nullptr, const QString& name = {});
  ~TForm() override;

  TForm* AsForm() override { return this; }

  // Runs OnCreate once; Create<T> and Application().CreateForm call it after construction
  // (showing a window that was not through it runs it first).
  void AfterConstruction();

  // Showing and closing.
  void Show();                   // shows (OnShow at every show) and activates (OnActivate)
  void Hide();
  void SetVisible(bool v) override { v ? Show() : Hide(); }
  TModalResult ShowModal();      // runs the modal loop; returns ModalResult
  // Close: a modal window gets ModalResult mrCancel; otherwise OnCloseQuery, OnClose, then the
  // close action (caHide hides, caFree frees later, caMinimize minimizes, caNone keeps it open).
  void Close();
  void Release();                // frees the window once the current event is over
  // Setting a result other than mrNone ends a modal run (OnCloseQuery and OnClose may refuse it:
  // then ModalResult is mrNone again and the window stays).
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult r);
  bool Modal() const { return modal_; }
  // Ends a modal run at once with that result, without the may-close and close handlers (for the test
  // kit, which closes windows its script did not plan for).
  void AbortModal(TModalResult r);
  bool Visible() const { return isVisible() || showing_; }
  // True while the window runs its show step (OnShow may focus its controls then).
  bool ShowingInProgress() const { return showing_; }
  bool CloseQuery();

  QString Caption() const override { return windowTitle(); }
  void SetCaption(const QString& c) override;

  bool KeyPreview = false;
  TEnterRule EnterRule = erNone;
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle b);
  TPosition Position = poDesigned;
  TWindowState WindowState() const { return windowState_; }
  void SetWindowState(TWindowState s);

  // The control that has (or had, while the window is inactive) the focus.
  TControl* ActiveControl() const;
  void SetActiveControl(TControl* c);   // nullptr takes the focus away (the exit step runs)
  // The next (or previous) control in tab order after cur, wrapping; only controls that can take the
  // focus and, with checkTabStop, whose TabStop is on. Focuses it and returns it (nullptr when none).
  TControl* SelectNext(TControl* cur, bool goForward = true, bool checkTabStop = true);

  // The Enter rule for a key press (13): may move the focus, move a grid's column, and set Key to 0.
  void ApplyEnterRule(QChar& Key, TEnterRule rule);

  // Objects that live as long as the window and die after its controls (datasets, data sources,
  // translators): keep data sources the window's controls link to here.
  template <class T>
  T* Own(T* object) {
    owned_.push_back(std::shared_ptr<void>(object, [](void* p) { delete static_cast<T*>(p); }));
    return object;
  }
  template <class T, class... A>
  T* Make(A&&... args) { return Own(new T(std::forward<A>(args)...)); }

  // Events (bound at creation to the virtual handlers below).
  TNotifyEvent OnCreate, OnShow, OnActivate, OnDeactivate, OnHide, OnDestroy;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  // OnKeyDown / OnKeyPress of TControl (bound to FormKeyDown / FormKeyPress) run with KeyPreview.

  virtual void FormCreate(TObject* Sender) {}
  virtual void FormShow(TObject* Sender) {}
  virtual void FormActivate(TObject* Sender) {}
  virtual void FormDeactivate(TObject* Sender) {}
  virtual void FormClose(TObject* Sender, TCloseAction& Action) {}
  virtual void FormCloseQuery(TObject* Sender, bool& CanClose) {}
  virtual void FormDestroy(TObject* Sender) {}
  virtual void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {}
  virtual void FormKeyPress(TObject* Sender, QChar& Key) {}

  // The key dispatcher (installed by the application object) calls this for each key press that
  // reaches a widget of this window. Returns true when the key was consumed.
  bool dispatchKey(QWidget* target, class QKeyEvent* e);
  // Focus bookkeeping of the dispatcher.
  void focusMoved(TControl* from, TControl* to, bool runExit);

 protected:
  bool event(QEvent* e) override;

 public:
  // Runs the destroy step (OnDestroy, by default FormDestroy) once, while the whole window still
  // exists, so a descendant's FormDestroy runs. FreeAndNil, Release and a parent window that is
  // being destroyed call it; the destructor only runs it when nobody did (then the base's step alone).
  void BeforeDestruction();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void doShow();
  void doActivate();
  bool closeModal();
  void finishModal();
  QPointer<QWidget> lastFocus_;
  TModalResult modalResult_ = mrNone;
  bool modal_ = false;
  bool created_ = false;
  bool active_ = false;
  bool closing_ = false;
  bool modalDone_ = false;
  bool showing_ = false;
  bool destroying_ = false;
  bool destroyRan_ = false;
  QEventLoop* loop_ = nullptr;
  TBorderStyle borderStyle_ = bsSizeable;
  TWindowState windowState_ = wsNormal;
  std::vector<std::shared_ptr<void>> owned_;
};

// Constructs a window (or any component taking an owner) and runs its create step.
template <class T, class... A>
T* Create(A&&... args) {
  T* f = new T(std::forward<A>(args)...);
  if constexpr (requires { f->AfterConstruction(); }) f->AfterConstruction();
  return f;
}

// Frees a window now (FormDestroy runs), and clears the pointer.
template <class T>
void FreeAndNil(T*& f) {
  T* p = f;
  f = nullptr;
  if constexpr (requires { p->BeforeDestruction(); }) {
    if (p) p->BeforeDestruction();
  }
  delete p;
}

}  // namespace ui
