#pragma once
// What the clerk sees while the library works.
//
//   - Every event handler runs under the busy cursor (the guard of SafeCall): a search, a save, a
//     generation that takes more than a moment shows it, and it goes when the handler ends, also
//     on an error. While a window or a message of the library waits for the clerk in the middle of a
//     handler, the ordinary cursor shows over it (TWaitingForTheClerk, used by the modal runs).
//   - Batch work over many rows shows a progress window with its count ("12 de 1.000") and, where
//     stopping half-way is safe, a Cancelar button:
//
//       ui::TProgress p(QStringLiteral("Emitindo os boletos..."), total, ui::TProgress::CanCancel);
//       for (int i = 0; i < total; ++i) {
//         if (!p.Step(i)) break;   // the clerk cancelled: what was done stays, the rest is not done
//         ...
//       }
//
//     The window shows itself only once the work has taken a moment (half a second), so short
//     batches never flash it.
#include <QString>
#include <functional>

namespace ui {

// The busy cursor for the lifetime of the outermost guard.
class TBusyCursor {
 public:
  TBusyCursor();
  ~TBusyCursor();
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
  // Whether the busy cursor shows now (not while something waits for the clerk).
  static bool Showing();
};

// The ordinary cursor while a window or a message waits for the clerk in the middle of busy work.
class TWaitingForTheClerk {
 public:
  TWaitingForTheClerk();
  ~TWaitingForTheClerk();
  TWaitingForTheClerk(const TWaitingForTheClerk&) = delete;
  TWaitingForTheClerk& operator=(const TWaitingForTheClerk&) = delete;

 private:
  bool pushed_ = false;
};

class TProgress {
 public:
  enum TCancel { CannotCancel, CanCancel };
  TProgress(const QString& text, int total, TCancel cancel = CannotCancel);
  ~TProgress();
  TProgress(const TProgress&) = delete;
  TProgress& operator=(const TProgress&) = delete;

  // Tells that done of the total are done; false once the clerk asked to stop (never when the work
  // cannot be cancelled).
  bool Step(int done);
  bool Cancelled() const { return cancelled_; }
  // Asks to stop, as the Cancelar button does.
  void Cancel();

  const QString& Text() const { return text_; }
  int Total() const { return total_; }
  int Done() const { return done_; }
  bool Cancellable() const { return cancel_ == CanCancel; }
  // "12 de 1.000"
  QString CountText() const;
  // Whether its window is on the screen now.
  bool Visible() const;

  // Tests watch batch work through this: called at every step of every progress (the window's
  // showing depends on the clock, the watcher does not).
  static std::function<void(TProgress&)>& Watcher();

 private:
  struct Window;
  QString text_;
  int total_ = 0;
  int done_ = 0;
  TCancel cancel_ = CannotCancel;
  bool cancelled_ = false;
  Window* window_ = nullptr;
};

}  // namespace ui
