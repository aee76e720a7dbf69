#pragma once
// A pseudo-terminal for the tests of serial devices: the code under test opens the slave side as
// its port, and the test plays the device on the master side.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QThread>
#include <fcntl.h>
#include <functional>
#include <stdlib.h>
#include <string>
#include <termios.h>
#include <unistd.h>

class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) slave_ = QString::fromLocal8Bit(ptsname(master_));
    if (master_ >= 0) {
      // The device side reads without waiting.
      fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
      // Held open before the port takes the terminal for itself, to read its line settings.
      if (!slave_.isEmpty()) watch_ = open(slave_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    }
  }
  ~PseudoTerminal() {
    if (watch_ >= 0) close(watch_);
    if (master_ >= 0) close(master_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool ok() const { return master_ >= 0 && !slave_.isEmpty(); }
  // The device goes away (unplugged): its side of the terminal is closed.
  void unplug() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }
  // The path the port opens.
  const QString& slave() const { return slave_; }

  // The device sends these bytes.
  void send(const std::string& bytes) const {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
      if (n > 0) done += static_cast<size_t>(n);
      else QThread::msleep(1);
    }
  }
  // What the port sent to the device so far.
  std::string received() const {
    std::string out;
    char buf[256];
    for (;;) {
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    return out;
  }
  // The line settings the port put on the terminal.
  termios settings() const {
    termios t{};
    tcgetattr(watch_, &t);
    return t;
  }

 private:
  int master_ = -1;
  int watch_ = -1;
  QString slave_;
};

// Runs the event loop until the condition holds or two seconds have passed; returns the condition.
inline bool WaitFor(const std::function<bool()>& condition, int ms = 2000) {
  QElapsedTimer t;
  t.start();
  while (!condition()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}
