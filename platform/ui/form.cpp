#include "platform/ui/form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>

#include "platform/rtl/exceptions.h"
#include "platform/ui/accelerators.h"
#include "platform/ui/application.h"
#include "platform/ui/busy.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/menus.h"
#include "platform/ui/seams.h"

namespace ui {

void sendSyntheticKey(QWidget* target, QKeyEvent* e);   // application.cpp

namespace {
// The QApplication has to exist before the window's widget is made.
QWidget* withApplication(QWidget* parent) {
  Application();
  return parent;
}
}  // namespace

TForm::TForm(TComponent* AOwner, const QString& name)
    : QWidget(withApplication(nullptr), Qt::Window), TControl(this, QStringLiteral("TForm"), AOwner) {
  Application();   // the QApplication and the dispatcher exist from here on
  if (!name.isEmpty()) setObjectName(name);
  setAttribute(Qt::WA_DeleteOnClose, false);
  if (auto* ownerForm = AOwner ? AOwner->AsForm() : nullptr) (void)ownerForm;
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnActivate = [this](TObject* s) { FormActivate(s); };
  OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  OnKeyDown = [this](TObject* s, Word& k, TShiftState sh) { FormKeyDown(s, k, sh); };
  OnKeyPress = [this](TObject* s, QChar& k) { FormKeyPress(s, k); };
  Application().formCreated(this);
}

void TForm::BeforeDestruction() {
  if (destroyRan_) return;
  destroyRan_ = true;
  if (OnDestroy && created_) SafeCall([this] { OnDestroy(this); });
}

TForm::~TForm() {
  destroying_ = true;
  if (loop_) loop_->quit();
  BeforeDestruction();
  // Windows this one parents are still whole: their own destroy steps run now, before they go.
  for (QObject* ch : children())
    if (auto* f = qobject_cast<TForm*>(ch)) f->BeforeDestruction();
  Application().formDestroyed(this);
  // Controls die before the objects the window owns (their data sources), and owned components
  // that are not widgets (menus of other parents) are left without owner.
  const auto kids = children();
  for (QObject* ch : kids) {
    if (ch->isWidgetType() && !static_cast<QWidget*>(ch)->isWindow()) delete ch;
  }
  detachChildren();
  owned_.clear();
}

void TForm::AfterConstruction() {
  if (created_) return;
  created_ = true;
  if (OnCreate) OnCreate(this);
}

void TForm::SetCaption(const QString& c) { setWindowTitle(c); }

void TForm::SetBorderStyle(TBorderStyle b) {
  borderStyle_ = b;
  Qt::WindowFlags fl = Qt::Window;
  switch (b) {
    case bsNone: fl |= Qt::FramelessWindowHint; break;
    case bsSingle:
    case bsDialog:
    case bsToolWindow: fl |= Qt::MSWindowsFixedSizeDialogHint; break;
    default: break;
  }
  const bool vis = isVisible();
  setWindowFlags(fl);
  if (vis) QWidget::show();
}

void TForm::SetWindowState(TWindowState s) {
  windowState_ = s;
  if (!isVisible()) return;
  if (s == wsMaximized) showMaximized();
  else if (s == wsMinimized) showMinimized();
  else showNormal();
}

void TForm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  KeepAcceleratorsApart(this);
}

void TForm::doShow() {
  if (OnShow) OnShow(this);
}

void TForm::doActivate() {
  if (active_) return;
  active_ = true;
  if (OnActivate) OnActivate(this);
}

bool TForm::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::DeferredDelete:
      BeforeDestruction();
      break;
    case QEvent::WindowActivate:
      if (isVisible() && !active_) SafeCall([this] { doActivate(); });
      break;
    case QEvent::WindowDeactivate:
      if (active_) {
        active_ = false;
        if (OnDeactivate) SafeCall([this] { OnDeactivate(this); });
      }
      break;
    default: break;
  }
  return QWidget::event(e);
}

void TForm::Show() {
  AfterConstruction();
  if (isVisible()) {   // already shown: brought to the front only
    activateWindow();
    return;
  }
  if (QScreen* sc = QGuiApplication::primaryScreen()) {
    const QRect g = sc->availableGeometry();
    if (Position == poScreenCenter || Position == poMainFormCenter || Position == poOwnerFormCenter)
      move(g.center() - QPoint(width() / 2, height() / 2));
    // Wherever it was placed, a window opens on the screen: moved in as far as it sticks out, its
    // top left corner first when it is larger than the screen.
    const QRect r(pos(), size());
    if (isWindow() && !g.contains(r)) {
      const int x = std::max(g.left(), std::min(r.left(), g.right() + 1 - r.width()));
      const int y = std::max(g.top(), std::min(r.top(), g.bottom() + 1 - r.height()));
      move(x, y);
    }
  }
  // Delphi runs OnShow while the window becomes visible, before it is activated.
  showing_ = true;
  struct R { bool& b; ~R() { b = false; } } r{showing_};
  doShow();
  if (windowState_ == wsMaximized) showMaximized();
  else QWidget::show();
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) raise();
  activateWindow();
  if (!isActiveWindow()) QApplication::setActiveWindow(this);
  doActivate();
  // The first control in tab order takes the focus when none has it.
  if (!QApplication::focusWidget() || FormOf(QApplication::focusWidget()) != this) {
    if (lastFocus_ && lastFocus_->isVisible() && lastFocus_->isEnabled()) lastFocus_->setFocus(Qt::OtherFocusReason);
    else SelectNext(nullptr, true, true);
  }
}

void TForm::Hide() {
  const bool wasVisible = isVisible();
  QWidget::hide();
  active_ = false;
  if (wasVisible && OnHide) SafeCall([this] { OnHide(this); });
}

TModalResult TForm::ShowModal() {
  if (isVisible() || modal_) throw rtl::Exception(QStringLiteral("Cannot make a visible window modal"));
  AfterConstruction();
  modal_ = true;
  modalResult_ = mrNone;
  modalDone_ = false;
  setWindowModality(Qt::ApplicationModal);
  struct Reset {
    TForm* f;
    ~Reset() {
      f->modal_ = false;
      f->setWindowModality(Qt::NonModal);
    }
  } reset{this};
  TWaitingForTheClerk clerk;
  Show();
  if (modalResult_ != mrNone && !modalDone_) closeModal();
  if (SeamsActive()) {
    // A test drives the window: its script acts and ends the run; nothing waits for a user.
    int rounds = 0;
    while (!modalDone_) {
      if (Seams().ModalRun && rounds < 50) {
        ++rounds;
        SafeCall([this] { Seams().ModalRun(*this); });
      } else {
        const QString msg = QStringLiteral("Janela modal \"%1\" (%2) ficou aberta sem roteiro do teste")
                                .arg(objectName(), windowTitle());
        if (Seams().Unexpected) Seams().Unexpected(msg);
        else qWarning("%s", qPrintable(msg));
        modalResult_ = mrCancel;
        finishModal();
      }
    }
  } else {
    while (!modalDone_) {
      QEventLoop loop;
      loop_ = &loop;
      loop.exec(QEventLoop::DialogExec);
      loop_ = nullptr;
      if (!modalDone_ && !isVisible()) {   // hidden from outside: the run ends
        if (modalResult_ == mrNone) modalResult_ = mrCancel;
        modalDone_ = true;
      }
    }
  }
  return modalResult_;
}

void TForm::SetModalResult(TModalResult r) {
  modalResult_ = r;
  if (modal_ && r != mrNone && !modalDone_ && isVisible()) closeModal();
}

bool TForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

// The end of a modal run asked for by ModalResult: may-close, then the close handler.
bool TForm::closeModal() {
  if (closing_) return false;
  closing_ = true;
  struct R { bool& b; ~R() { b = false; } } r{closing_};
  TCloseAction action = caHide;
  bool ok = CloseQuery();
  if (ok && OnClose) OnClose(this, action);
  if (!ok || action == caNone) {
    modalResult_ = mrNone;
    return false;
  }
  finishModal();
  if (action == caFree) Release();
  return true;
}

void TForm::AbortModal(TModalResult r) {
  if (!modal_ || modalDone_) return;
  modalResult_ = r;
  finishModal();
}

void TForm::finishModal() {
  modalDone_ = true;
  Hide();
  if (loop_) loop_->quit();
}

void TForm::Close() {
  if (modal_) {
    SetModalResult(mrCancel);
    return;
  }
  if (closing_) return;
  closing_ = true;
  struct R { bool& b; ~R() { b = false; } } r{closing_};
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  if (OnClose) OnClose(this, action);
  switch (action) {
    case caNone: return;
    case caHide: Hide(); break;
    case caMinimize: showMinimized(); break;
    case caFree: Hide(); Release(); break;
  }
  // Closing the application's main window ends the application.
  if (Application().MainForm() == this && action != caMinimize) Application().Terminate();
}

void TForm::Release() { QWidget::deleteLater(); }

void TForm::closeEvent(QCloseEvent* e) {
  // The window manager's close button goes through Close.
  e->ignore();
  SafeCall([this] { Close(); });
}

TControl* TForm::ActiveControl() const {
  QWidget* f = QApplication::focusWidget();
  if (f && FormOf(f) == this) {
    TControl* c = ControlOf(f);
    return c == this ? nullptr : c;
  }
  if (lastFocus_) {
    TControl* c = ControlOf(lastFocus_);
    return c == this ? nullptr : c;
  }
  return nullptr;
}

void TForm::SetActiveControl(TControl* c) {
  if (!c) {
    QWidget* f = QApplication::focusWidget();
    if (f && FormOf(f) == this) f->clearFocus();
    lastFocus_ = nullptr;
    return;
  }
  if (isVisible()) c->SetFocus();
  else {
    lastFocus_ = c->Widget();
    c->Widget()->setFocus(Qt::OtherFocusReason);   // remembered by the window until it shows
  }
}

void TForm::focusMoved(TControl* from, TControl* to, bool runExit) {
  if (destroying_) return;
  auto chain = [this](TControl* c) {
    std::vector<TControl*> v;
    for (; c && c != this; c = c->Parent()) v.push_back(c);
    return v;
  };
  if (runExit && from) {
    const auto fromChain = chain(from);
    const auto toChain = chain(to);
    for (TControl* c : fromChain) {
      if (std::find(toChain.begin(), toChain.end(), c) != toChain.end()) break;
      c->DoExit();
    }
  }
  if (!from && to) {
    TControl* prev = lastFocus_ ? ControlOf(lastFocus_) : nullptr;
    lastFocus_ = to->Widget();
    if (QWidget* fw = QApplication::focusWidget(); fw && FormOf(fw) == this) lastFocus_ = fw;
    if (runExit && prev != to) {
      const auto prevChain = chain(prev);
      auto toChain = chain(to);
      for (auto it = toChain.rbegin(); it != toChain.rend(); ++it) {
        if (std::find(prevChain.begin(), prevChain.end(), *it) != prevChain.end()) continue;
        (*it)->DoEnter();
      }
    }
  } else if (from) {
    QWidget* fw = QApplication::focusWidget();
    lastFocus_ = (fw && FormOf(fw) == this) ? fw : nullptr;
  }
}

TControl* TForm::SelectNext(TControl* cur, bool goForward, bool checkTabStop) {
  QWidget* start = cur ? cur->Widget() : this;
  QWidget* w = start;
  for (int guard = 0; guard < 10000; ++guard) {
    w = goForward ? w->nextInFocusChain() : w->previousInFocusChain();
    if (!w || w == start) break;
    if (w->window() != this || w == this) continue;
    TControl* c = ControlOf(w);
    if (!c || c == this || c == cur) continue;
    if (cur && cur->Widget()->isAncestorOf(w)) continue;
    if (!w->isVisible() || !w->isEnabled()) continue;
    const Qt::FocusPolicy fp = w->focusPolicy();
    if (fp == Qt::NoFocus) continue;
    if (checkTabStop && !(fp & Qt::TabFocus)) continue;
    if (w->focusProxy()) continue;
    // A radio button that is not the checked one of its group is skipped (Windows' tab rule).
    w->setFocus(goForward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return c;
  }
  return nullptr;
}

void TForm::ApplyEnterRule(QChar& Key, TEnterRule rule) {
  if (Key != QChar(13) || rule == erNone) return;
  TControl* ctl = ActiveControl();
  if (rule != erAlwaysNext && ctl && ctl->InheritsFrom(QStringLiteral("TDBGrid"))) {
    if (auto* g = dynamic_cast<TDBGrid*>(ctl)) g->SelectNextColumn();
    return;   // the key goes on to the grid
  }
  if (rule == erMemoKeeps && ctl && ctl->InheritsFrom(QStringLiteral("TCustomMemo"))) return;
  Key = QChar(0);
  SelectNext(ctl, true, true);
}

namespace {
bool TypesIntoEditor(const QWidget* w, const QKeyEvent* e) {
  // Alt with a letter is a command: an Alt key that no button of the window answers must not land in
  // the field as text (Alt+A, the list's Altera habit, typed into a field is saved with it). The
  // editors themselves never type a key held with Ctrl alone, and keep their Ctrl commands (paste).
  if (!(e->modifiers() & Qt::AltModifier)) return false;
  const QString t = e->text();
  if (t.isEmpty() || !t.at(0).isPrint()) return false;
  for (const QWidget* p = w; p; p = p->parentWidget()) {
    if (qobject_cast<const QLineEdit*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
        qobject_cast<const QTextEdit*>(p) || qobject_cast<const QPlainTextEdit*>(p))
      return true;
    if (auto* cb = qobject_cast<const QComboBox*>(p)) return cb->isEditable();
    if (p->isWindow()) break;
  }
  return false;
}

}  // namespace

bool TForm::dispatchKey(QWidget* target, QKeyEvent* e) {
  if (destroying_) return false;
  Word key = e->key();
  if (key == Qt::Key_Enter) key = Qt::Key_Return;
  if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta || key == 0)
    return false;
  const TShiftState shift = TShiftState::from(e->modifiers());
  QWidget* fw = QApplication::focusWidget();
  TControl* ctl = ControlOf((fw && FormOf(fw) == this) ? fw : target);
  if (ctl == this) ctl = nullptr;

  // 1. Shortcuts of the pop-up menus, from the focused control up to the window.
  const TShortCut sc = ShortCut(key, shift);
  for (TControl* c = ctl ? ctl : this; c; c = (c == this ? nullptr : (c->Parent() ? c->Parent() : this))) {
    if (TPopupMenu* m = c->PopupMenu()) {
      if (TMenuItem* it = m->FindShortCut(sc); it && it->Enabled()) {
        QPointer<TMenuItem> item(it);
        SafeCall([&] { item->Click(); });
        return true;
      }
    }
  }

  QPointer<TForm> self(this);
  // 2. The window's key preview, then the control's own handlers.
  if (KeyPreview && OnKeyDown) {
    if (!SafeCall([&] { OnKeyDown(this, key, shift); }) || key == 0 || !self) return true;
  }
  if (ctl) {
    QPointer<QWidget> cw(ctl->Widget());
    if (ctl->OnKeyDown && (!SafeCall([&] { ctl->OnKeyDown(ctl, key, shift); }) || key == 0 || !cw)) return true;
    bool used = false;
    if (!SafeCall([&] { used = ctl->HandleKeyDown(key, shift); }) || used || !cw) return true;
  }

  // 3. The character of the key (Enter 13, Esc 27, Backspace 8).
  QChar ch;
  if (key == Qt::Key_Return) ch = QChar(13);
  else if (key == Qt::Key_Escape) ch = QChar(27);
  else if (key == Qt::Key_Backspace) ch = QChar(8);
  else if (key == Qt::Key_Tab) ch = QChar();
  else if (!e->text().isEmpty() && !(shift.ssAlt && !shift.ssCtrl)) ch = e->text().at(0);
  if (ch.isNull()) return TypesIntoEditor(fw ? fw : target, e);
  const QChar original = ch;
  if (KeyPreview && OnKeyPress) {
    if (!SafeCall([&] { OnKeyPress(this, ch); }) || ch.isNull() || !self) return true;
  }
  if (ctl) {
    QPointer<QWidget> cw(ctl->Widget());
    if (ctl->OnKeyPress && (!SafeCall([&] { ctl->OnKeyPress(ctl, ch); }) || ch.isNull() || !cw)) return true;
    bool used = false;
    if (!SafeCall([&] { used = ctl->HandleKeyPress(ch); }) || used || !cw) return true;
  }
  if (ch != original && fw) {
    // A handler changed the character: the widget gets the new one.
    QKeyEvent changed(QEvent::KeyPress, e->key(), e->modifiers(), QString(ch));
    sendSyntheticKey(fw, &changed);
    return true;
  }
  return TypesIntoEditor(fw ? fw : target, e);
}

}  // namespace ui
