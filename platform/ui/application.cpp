/*
 * Connects the toolkit's events to the library's windows and gives errors one way out. A single
 * event filter on the QApplication passes key presses, context menus and focus changes to the form
 * or control concerned, running the focus steps through SafeCall. SafeCall turns exceptions into a
 * false result and sends all but the silent abort to the application object, which calls
 * OnException or shows an error box. Application() sets this up in a fixed order: the QApplication
 * first, then the application object, then the filter. The process-wide cursor and the test seams
 * are kept here too.
 */
#include "platform/ui/application.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/rtl/exceptions.h"
#include "platform/ui/busy.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "platform/ui/language.h"
#include "platform/ui/menus.h"
#include "platform/ui/toolkit_translation.h"
#include "platform/ui/seams.h"

namespace ui {

namespace {

// The library's key and focus dispatcher: sees every key press and focus change of the process
// before the widgets do, and hands those of our windows to the window concerned.
class Dispatcher : public QObject {
 public:
  // Returning true ends the event here; false lets it go on to the widget.
  bool eventFilter(QObject* o, QEvent* e) override {
    switch (e->type()) {
      case QEvent::KeyPress: {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w) return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        // Compared by address, so just the one event being sent by sendSyntheticKey skips the
        // form; a real key press arriving meanwhile is still dispatched.
        if (synthetic_ == ke) return false;
        // The same press travelling up to the parents of the widget that ignored it.
        if (lastPress_ == ke && lastTarget_ && w != lastTarget_ && w->isAncestorOf(lastTarget_)) return false;
        lastPress_ = ke;
        lastTarget_ = w;
        TForm* f = FormOf(w);
        if (!f) return false;
        QPointer<TForm> guard(f);
        const bool consumed = f->dispatchKey(w, ke);
        return consumed;
      }
      // Forgetting the press matters because only its address is kept: a later event could be
      // placed at the same address and be taken for the old one travelling up to a parent.
      case QEvent::KeyRelease:
        lastPress_ = nullptr;
        lastTarget_ = nullptr;
        return false;
      case QEvent::ContextMenu: {
        // A control with a pop-up menu of its own shows that menu instead of its widget's.
        auto* w = qobject_cast<QWidget*>(o);
        TControl* c = w && FormOf(w) ? ControlOf(w) : nullptr;
        if (!c || !c->PopupMenu() || c->Widget()->isWindow()) return false;
        const QPoint at = static_cast<QContextMenuEvent*>(e)->globalPos();
        c->PopupMenu()->Popup(at.x(), at.y());
        return true;
      }
      case QEvent::FocusOut: {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || restoring_) return false;
        auto* fe = static_cast<QFocusEvent*>(e);
        const auto r = fe->reason();
        // In these cases the focus is only lent to another window, a pop-up or the menu bar, so
        // the control is not treated as left and no exit step runs.
        if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason || r == Qt::MenuBarFocusReason) return false;
        TForm* f = FormOf(w);
        if (!f) return false;
        // Qt has already switched its focus widget when it sends FocusOut, so this is the widget
        // gaining the focus, or null when none does.
        QWidget* now = QApplication::focusWidget();
        if (now && FormOf(now) != f) return false;   // another window takes the focus
        TControl* from = ControlOf(w);
        TControl* to = now ? ControlOf(now) : nullptr;
        // The focus moved between inner widgets of one control, which has not been left.
        if (from == to) return false;
        // A silent abort also makes SafeCall return false, so an exit step can hold the focus
        // without showing a message.
        if (!SafeCall([&] { f->focusMoved(from, to, true); })) {
          // The exit step failed: the focus stays in the control it was leaving.
          restoring_ = true;
          // restoring_ is set around this call because setFocus sends its own focus events, which
          // would otherwise run the exit and enter steps again.
          if (w->isVisible() && w->isEnabled()) w->setFocus(Qt::OtherFocusReason);
          restoring_ = false;
          f->focusMoved(nullptr, from, false);
        }
        return false;
      }
      case QEvent::FocusIn: {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || restoring_) return false;
        auto* fe = static_cast<QFocusEvent*>(e);
        const auto r = fe->reason();
        TForm* f = FormOf(w);
        if (!f) return false;
        if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason || r == Qt::MenuBarFocusReason) {
          f->focusMoved(nullptr, ControlOf(w), false);
          return false;
        }
        TControl* to = ControlOf(w);
        SafeCall([&] { f->focusMoved(nullptr, to, true); });
        return false;
      }
      default:
        return false;
    }
  }

  QKeyEvent* synthetic_ = nullptr;
  QKeyEvent* lastPress_ = nullptr;
  QPointer<QWidget> lastTarget_;
  bool restoring_ = false;
};

// Needs an existing QApplication, since the filter is installed on qApp. The static pointer
// ensures that this happens once, however often it is called.
Dispatcher* dispatcher() {
  static Dispatcher* d = nullptr;
  if (!d) {
    d = new Dispatcher;
    qApp->installEventFilter(d);
  }
  return d;
}

}  // namespace

// Delivery is synchronous, so the event is marked just while its target handles it. The earlier
// mark is put back afterwards, which lets a handler send another synthetic key from inside this
// one.
void sendSyntheticKey(QWidget* target, QKeyEvent* e) {
  Dispatcher* d = dispatcher();
  QKeyEvent* saved = d->synthetic_;
  d->synthetic_ = e;
  QCoreApplication::sendEvent(target, e);
  d->synthetic_ = saved;
}

void EnsureQApplication() {
  if (QCoreApplication::instance()) return;
  // QApplication keeps references to argc and argv for its whole life, so they are static and not
  // locals.
  static int argc = 1;
  static char arg0[] = "kolva";
  static char* argv[] = {arg0, nullptr};
  new QApplication(argc, argv);
  InstallToolkitTranslation(ActiveLanguage());
}

TApplication::TApplication() : TComponent(&anchor_, QStringLiteral("TApplication"), nullptr) {
  anchor_.setObjectName(QStringLiteral("Application"));
}

// The list is read anew on each turn, since deleting a form may change it. The owner is cleared
// before the delete, so the form's destructor no longer sees this half-destroyed object as its
// owner. Components that are not forms are detached but not deleted.
TApplication::~TApplication() {
  // Windows still owned by the application go with it.
  while (!components_.empty()) {
    TComponent* c = components_.back();
    components_.pop_back();
    c->owner_ = nullptr;
    if (auto* f = c->AsForm()) delete f;
  }
}

TApplication& Application() {
  EnsureQApplication();
  static TApplication* app = new TApplication;   // lives for the process (the host unloads it with us)
  dispatcher();
  return *app;
}

// If OnException throws, its exception replaces the original: a silent abort ends quietly, a
// standard exception is shown in the box, and anything else is dropped. The handler is not called
// again for its own failure.
void TApplication::HandleException(const std::exception& e) {
  if (dynamic_cast<const rtl::EAbort*>(&e)) return;
  if (OnException) {
    try {
      OnException(e);
      return;
    } catch (const rtl::EAbort&) {
      return;
    } catch (const std::exception& inner) {
      ShowException(inner);
      return;
    } catch (...) {
      return;
    }
  }
  ShowException(e);
}

void TApplication::HandleUnknownException() {
  HandleException(rtl::Exception(QStringLiteral("Erro desconhecido")));
}

void TApplication::ShowException(const std::exception& e) {
  QString msg;
  if (auto* re = dynamic_cast<const rtl::Exception*>(&e)) msg = re->message();
  else msg = QString::fromUtf8(e.what());
  // This is the last stop for errors, so a failure of the box itself is swallowed; otherwise it
  // would escape from SafeCall.
  try {
    TMessageBox box;
    box.Type = mtError;
    box.Text = msg;
    box.Buttons = mbOK;
    ShowMessageBox(box);
  } catch (...) {
  }
}

// CreateForm calls this before AfterConstruction, so MainForm() is already set when the first
// window's AfterConstruction runs.
void TApplication::registerCreated(TForm* f) {
  if (!mainForm_) mainForm_ = f;
}

void TApplication::formCreated(TForm* f) { forms_.push_back(f); }

void TApplication::formDestroyed(TForm* f) {
  if (mainForm_ == f) mainForm_ = nullptr;
  forms_.erase(std::remove(forms_.begin(), forms_.end(), f), forms_.end());
}

void TApplication::Terminate() {
  // Set before the callback, so OnTerminate already sees Terminated() as true.
  terminated_ = true;
  if (OnTerminate) OnTerminate();
}

// Handlers run inside this call and may close windows or start the caller's own action again;
// callers must allow for both.
void TApplication::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

int TApplication::MessageBox(const QString& text, const QString& caption, int flags) {
  return MessageBoxFlags(text, caption, flags);
}

// ---------------------------------------------------------------------------------------------
void TScreen::SetCursor(TCursor c) {
  // Keeps at most one cursor on Qt's override stack. Going from crDefault to crHourGlass pushes
  // one, on to crSQLWait pops it and pushes another, and back to crDefault pops the last.
  if (c == cursor_) return;
  const bool hadOverride = cursor_ != crDefault;
  cursor_ = c;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  Qt::CursorShape shape = Qt::ArrowCursor;
  switch (c) {
    case crHourGlass: shape = Qt::WaitCursor; break;
    case crSQLWait: shape = Qt::BusyCursor; break;
    case crHandPoint: shape = Qt::PointingHandCursor; break;
    default: break;
  }
  if (hadOverride) QApplication::restoreOverrideCursor();
  if (c != crDefault) QApplication::setOverrideCursor(QCursor(shape));
}

TForm* TScreen::ActiveForm() const {
  QWidget* w = QApplication::activeWindow();
  return qobject_cast<TForm*>(w);
}

TControl* TScreen::ActiveControl() const {
  QWidget* w = QApplication::focusWidget();
  return w ? ControlOf(w) : nullptr;
}

TScreen& Screen() {
  static TScreen s;
  return s;
}

bool SafeCall(const std::function<void()>& fn) {
  try {
    // Declared inside the try, so unwinding ends it before a catch block runs and an error box
    // opens without it.
    TBusyCursor busy;
    fn();
    return true;
  } catch (const rtl::EAbort&) {
    return false;
  } catch (const std::exception& e) {
    Application().HandleException(e);
    return false;
  } catch (...) {
    Application().HandleUnknownException();
    return false;
  }
}

// ---------------------------------------------------------------------------------------------
TSeams& Seams() {
  static TSeams s;
  return s;
}

bool SeamsActive() {
  // The environment variable is read once, at the first call, while the seams are looked at every
  // time; a seam installed later still counts.
  static const bool testEnv = qEnvironmentVariableIsSet("KOLVA_TEST");
  const TSeams& s = Seams();
  return testEnv || s.MessageBox || s.ModalRun || s.Unexpected;
}

}  // namespace ui
