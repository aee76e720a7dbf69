#include "platform/ui/busy.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QPointer>
#include <QProgressDialog>

namespace ui {

namespace {

int busyDepth = 0;      // guards of busy work open now
int waitingDepth = 0;   // of them, the ones under a window that waits for the clerk

bool HasWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace

TBusyCursor::TBusyCursor() {
  if (busyDepth++ == 0 && HasWidgets()) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

TBusyCursor::~TBusyCursor() {
  if (--busyDepth == 0 && HasWidgets()) QApplication::restoreOverrideCursor();
}

bool TBusyCursor::Showing() { return busyDepth > 0 && waitingDepth == 0; }

TWaitingForTheClerk::TWaitingForTheClerk() {
  if (busyDepth == 0) return;
  ++waitingDepth;
  pushed_ = true;
  if (HasWidgets()) QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
}

TWaitingForTheClerk::~TWaitingForTheClerk() {
  if (!pushed_) return;
  --waitingDepth;
  if (HasWidgets()) QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------------------------------------
struct TProgress::Window {
  QElapsedTimer clock;
  QPointer<QProgressDialog> dialog;
  qint64 painted = -1;   // when the dialog last showed the count (on the clock)
};

TProgress::TProgress(const QString& text, int total, TCancel cancel)
    : text_(text), total_(total), cancel_(cancel), window_(new Window) {
  window_->clock.start();
}

TProgress::~TProgress() {
  delete window_->dialog.data();
  delete window_;
}

QString TProgress::CountText() const {
  const QLocale br(QLocale::Portuguese, QLocale::Brazil);
  return QStringLiteral("%1 de %2").arg(br.toString(done_), br.toString(total_));
}

bool TProgress::Visible() const { return window_->dialog && window_->dialog->isVisible(); }

void TProgress::Cancel() {
  if (cancel_ == CanCancel) cancelled_ = true;
}

bool TProgress::Step(int done) {
  done_ = done;
  if (auto& w = Watcher()) w(*this);
  if (HasWidgets() && !window_->dialog && window_->clock.elapsed() >= 500) {
    // Shown once the work has taken a moment, over the window the clerk works in.
    auto* d = new QProgressDialog(QApplication::activeWindow());
    d->setObjectName(QStringLiteral("Progresso"));
    d->setWindowTitle(QStringLiteral("Aguarde"));
    d->setWindowModality(Qt::ApplicationModal);
    d->setMinimumDuration(0);
    d->setAutoClose(false);
    d->setAutoReset(false);
    d->setRange(0, std::max(total_, 1));
    if (cancel_ == CanCancel) d->setCancelButtonText(QStringLiteral("&Cancelar"));
    else d->setCancelButton(nullptr);
    QObject::connect(d, &QProgressDialog::canceled, d, [this] { Cancel(); });
    window_->dialog = d;
    d->show();
  }
  // The count is shown (and the clerk's click taken) some 25 times a second and at the last step: a
  // work of a thousand quick steps is not slowed by repainting each one.
  const qint64 now = window_->clock.elapsed();
  if (QProgressDialog* d = window_->dialog; d && (now - window_->painted >= 40 || done_ >= total_)) {
    window_->painted = now;
    d->setLabelText(text_ + QLatin1Char('\n') + CountText());
    d->setValue(std::min(done_, std::max(total_, 1)));   // also takes the clerk's click on Cancelar
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  return !cancelled_;
}

std::function<void(TProgress&)>& TProgress::Watcher() {
  static std::function<void(TProgress&)> w;
  return w;
}

}  // namespace ui
