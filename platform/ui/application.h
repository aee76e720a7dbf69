#pragma once
// The library's own application object (not the host's): it owns the global windows, holds the
// exception handler that every exception escaping an event handler reaches, keeps the main-window
// rule, processes pending messages and shows the hourglass cursor.
//
//   ui::Application().OnException = [](const std::exception& e) { F_Erro->Translate(e); };
//   Application().CreateForm(F_Contrato);              // owned by the application; the first becomes MainForm
//   { ui::THourGlass wait; ... }                       // hourglass, restored also on error
//   ui::SafeCall(sender, [&]{ B_GravaClick(sender); });  // the guard every handler runs in
//
// A QApplication must exist before the first window: the host creates one; when none exists,
// Application() creates its own (arguments "kolva"), kept for the life of the process.
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <vector>

#include "platform/ui/component.h"
#include "platform/ui/types.h"

class QApplication;

namespace ui {

class TForm;

namespace detail {
// The Qt object of the application component, made before the component itself.
struct AnchorHolder {
  QObject anchor_;
};
}  // namespace detail

class TApplication : private detail::AnchorHolder, public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  // The handler that every exception escaping an event handler reaches (the silent abort never).
  // Without one, the error is shown in an error message box.
  std::function<void(const std::exception&)> OnException;
  // Passes an exception to OnException (EAbort is ignored). A handler that throws is itself caught.
  void HandleException(const std::exception& e);
  void HandleUnknownException();
  // The default presentation: an error box with the exception's message.
  void ShowException(const std::exception& e);

  // Creates a window owned by the application through the library's form creation: the first window
  // created so becomes MainForm while no other is.
  template <class T>
  void CreateForm(T*& ref) {
    ref = new T(this);
    registerCreated(ref);
    ref->AfterConstruction();
  }
  TForm* MainForm() const { return mainForm_; }
  void SetMainForm(TForm* f) { mainForm_ = f; }

  // Closing the main window asks the application to terminate: Terminated becomes true and
  // OnTerminate runs; the host's message loop is left to the host.
  void Terminate();
  bool Terminated() const { return terminated_; }
  std::function<void()> OnTerminate;

  // Runs pending window messages (events) and returns.
  void ProcessMessages();

  // The application's window handle step of the host bridge (idempotent).
  void CreateHandle() { handleCreated_ = true; }
  bool HandleAllocated() const { return handleCreated_; }

  QString Title = QStringLiteral("Kolva");

  // Application.MessageBox: flags MB_OK / MB_YESNO / MB_YESNOCANCEL / MB_OKCANCEL combined with
  // MB_ICONERROR / MB_ICONWARNING / MB_ICONINFORMATION / MB_ICONQUESTION and MB_DEFBUTTON2/3;
  // returns IDOK, IDYES, IDNO or IDCANCEL. See dialogs.h.
  int MessageBox(const QString& text, const QString& caption, int flags = 0);

  // Windows and their lifetime (used by TForm).
  void formDestroyed(TForm* f);
  const std::vector<TForm*>& OpenForms() const { return forms_; }
  void formCreated(TForm* f);

 private:
  void registerCreated(TForm* f);
  TForm* mainForm_ = nullptr;
  bool terminated_ = false;
  bool handleCreated_ = false;
  std::vector<TForm*> forms_;
};

// The one application object of the library (created on first use, with a QApplication when the
// process has none).
TApplication& Application();
// Makes sure a QApplication exists (Application() calls it).
void EnsureQApplication();

// The screen's cursor.
class TScreen {
 public:
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor c);
  TForm* ActiveForm() const;
  TControl* ActiveControl() const;

 private:
  TCursor cursor_ = crDefault;
};
TScreen& Screen();

// Hourglass for the lifetime of the guard; the earlier cursor comes back also when an exception leaves.
class THourGlass {
 public:
  explicit THourGlass(TCursor c = crHourGlass) : saved_(Screen().Cursor()) { Screen().SetCursor(c); }
  ~THourGlass() { Screen().SetCursor(saved_); }
  THourGlass(const THourGlass&) = delete;
  THourGlass& operator=(const THourGlass&) = delete;

 private:
  TCursor saved_;
};

// The guard of every event handler: runs fn; the silent abort ends it quietly; any other exception
// goes to Application().HandleException. Nothing escapes. Returns false when fn did not finish.
bool SafeCall(const std::function<void()>& fn);

}  // namespace ui
