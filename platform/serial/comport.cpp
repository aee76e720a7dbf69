/*
 * Runs a serial port through Qt's QSerialPort and passes what arrives to its listeners. Bytes go
 * from readyRead through DataReceived to the packet reader, which collects them in a buffer and
 * hands each complete packet to OnPacket. ConnectionChanged drives the status light. A lost device
 * is noticed either by a port error or by a watch on the descriptor, and both queue a call to
 * lost(), which closes the port before telling anyone. Settings are stored in the component and
 * sent to the device whenever it is open.
 */
#include "platform/serial/comport.h"

#include <QPainter>
#include <QSerialPort>
#include <QSocketNotifier>
#include <poll.h>

#include "platform/ui/application.h"

namespace serial {

namespace {

QSerialPort::DataBits ToQt(TDataBits b) {
  switch (b) {
    case TDataBits::dbFive: return QSerialPort::Data5;
    case TDataBits::dbSix: return QSerialPort::Data6;
    case TDataBits::dbSeven: return QSerialPort::Data7;
    // Eight bits is also the answer for a value outside the enumeration.
    case TDataBits::dbEight: break;
  }
  return QSerialPort::Data8;
}

// The serial drivers of this platform know one and two stop bits; a port of five data bits sends
// one and a half when asked for two, so the kit's one and a half maps to two.
QSerialPort::StopBits ToQt(TStopBits b) {
  return b == TStopBits::sbOneStopBit ? QSerialPort::OneStop : QSerialPort::TwoStop;
}

QSerialPort::Parity ToQt(TParityBits p) {
  switch (p) {
    case TParityBits::prNone: return QSerialPort::NoParity;
    case TParityBits::prOdd: return QSerialPort::OddParity;
    case TParityBits::prEven: return QSerialPort::EvenParity;
    case TParityBits::prMark: return QSerialPort::MarkParity;
    case TParityBits::prSpace: break;
  }
  return QSerialPort::SpaceParity;
}

QSerialPort::FlowControl ToQt(TFlowControl f) {
  switch (f) {
    case TFlowControl::fcHardware: return QSerialPort::HardwareControl;
    case TFlowControl::fcSoftware: return QSerialPort::SoftwareControl;
    case TFlowControl::fcNone:
    // The custom mode runs without flow control, exactly as fcNone does.
    case TFlowControl::fcCustom: break;
  }
  return QSerialPort::NoFlowControl;
}

}  // namespace

TComPort::TComPort(ui::TComponent* owner, const QString& name)
    : QObject(owner ? owner->Object() : nullptr), ui::TComponent(this, QStringLiteral("TComPort"), owner), serial_(new QSerialPort(this)) {
  if (!name.isEmpty()) setObjectName(name);
  connect(serial_, &QSerialPort::readyRead, this, &TComPort::readAvailable);
  // The port reports a device that went away as a resource error; it is closed after the port has
  // finished the read in which it found out.
  connect(serial_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
    // Other errors are left to the call that caused them, which reads errorString() and throws.
    if (e != QSerialPort::ResourceError || !serial_->isOpen()) return;
    const QString reason = serial_->errorString();
    // The reason is copied now because lost() clears the error; Qt drops the queued call if this
    // component is destroyed first.
    QMetaObject::invokeMethod(this, [this, reason] { lost(reason); }, Qt::QueuedConnection);
  });
}

void TComPort::lost(const QString& reason) {
  // One loss may be reported by both the port error and the hang-up watch; a call that finds the
  // port closed does nothing.
  if (!serial_->isOpen()) return;
  stopWatchingHangup();
  serial_->clearError();
  serial_->close();
  emit ConnectionChanged(false);
  // The handler runs last, when the port is closed and its listeners know, so it can call Open()
  // again.
  if (OnConnectionLost) ui::SafeCall([this, &reason] { OnConnectionLost(this, reason); });
}

TComPort::~TComPort() {
  // Closes quietly: no ConnectionChanged is sent during destruction.
  stopWatchingHangup();
  if (serial_->isOpen()) serial_->close();
}

bool TComPort::Connected() const { return serial_->isOpen(); }

QString TComPort::DevicePath(const QString& port) {
  // "ttyS1" becomes "/dev/ttyS1", while "/dev/ttyUSB0" stays as it is.
  if (port.startsWith(QLatin1Char('/'))) return port;
  return QStringLiteral("/dev/") + port;
}

void TComPort::Open() {
  if (serial_->isOpen()) return;
  serial_->setPortName(DevicePath(port_));
  if (!serial_->open(QIODevice::ReadWrite)) {
    // The reason must be read before clearError(), which resets it.
    const QString reason = serial_->errorString();
    serial_->clearError();
    throw EComPort(QStringLiteral("Não foi possível abrir a porta %1: %2").arg(port_, reason));
  }
  try {
    applySettings();
  } catch (...) {
    // No signal is needed here, since ConnectionChanged(true) has not been sent yet.
    serial_->close();
    throw;
  }
  watchHangup();
  // Sent last, so listeners find the port configured and watched.
  emit ConnectionChanged(true);
}

void TComPort::Close() {
  if (!serial_->isOpen()) return;
  // The notifier has to be off before the descriptor it watches is closed.
  stopWatchingHangup();
  serial_->close();
  emit ConnectionChanged(false);
}

// A terminal whose other side went away reads as its end (no error from the port): the hang-up is
// watched on the port's descriptor itself.
void TComPort::watchHangup() {
  stopWatchingHangup();
  const qintptr fd = serial_->handle();
  if (fd < 0) return;
  hangup_ = new QSocketNotifier(fd, QSocketNotifier::Exception, this);
  connect(hangup_, &QSocketNotifier::activated, this, [this, fd] {
    pollfd p{static_cast<int>(fd), POLLPRI, 0};
    // An activation alone does not prove a hang-up, so the descriptor is polled again without
    // waiting; poll reports these three conditions even though only POLLPRI was requested.
    if (::poll(&p, 1, 0) <= 0 || !(p.revents & (POLLHUP | POLLERR | POLLNVAL))) return;
    // A hang-up stays signalled, so the notifier would keep firing until the queued lost() runs.
    if (hangup_) hangup_->setEnabled(false);
    const QString reason = QStringLiteral("o dispositivo foi desconectado");
    QMetaObject::invokeMethod(this, [this, reason] { lost(reason); }, Qt::QueuedConnection);
  });
}

void TComPort::stopWatchingHangup() {
  if (!hangup_) return;
  hangup_->setEnabled(false);
  // Deletion waits for the event loop, in case the notifier is still delivering its signal; the
  // null pointer makes a repeated call harmless.
  hangup_->deleteLater();
  hangup_ = nullptr;
}

void TComPort::applySettings() {
  // On a closed port the new value is just stored, and Open() applies it later.
  if (!serial_->isOpen()) return;
  const char* refused = nullptr;
  // The chain stops at the first refusal, by which time the settings before it have already
  // reached the device.
  if (!serial_->setBaudRate(baudRate_)) refused = "a velocidade";
  else if (!serial_->setDataBits(ToQt(dataBits_))) refused = "os bits de dados";
  else if (!serial_->setStopBits(ToQt(stopBits_))) refused = "os bits de parada";
  else if (!serial_->setParity(ToQt(parity_))) refused = "a paridade";
  else if (!serial_->setFlowControl(ToQt(flowControl_))) refused = "o controle de fluxo";
  if (refused) {
    const QString reason = serial_->errorString();
    serial_->clearError();
    throw EComPort(QStringLiteral("A porta %1 recusou %2: %3").arg(port_, QString::fromLatin1(refused), reason));
  }
}

void TComPort::SetPort(const QString& port) {
  if (port == port_) return;
  port_ = port;
  // An open port moves to the new device, so listeners see false and then true. If the new one
  // fails to open, the exception leaves the port closed with the new name stored.
  if (serial_->isOpen()) {
    Close();
    Open();
  }
}

// A setting that the open port refuses is given back its former value.
template <class T>
void TComPort::change(T& setting, T value) {
  const T before = setting;
  setting = value;
  try {
    applySettings();
  } catch (...) {
    setting = before;
    // Sends the former settings to the device again; a failure here is swallowed so that the
    // caller gets the first refusal, rethrown below.
    try {
      applySettings();
    } catch (...) {
    }
    throw;
  }
}

void TComPort::SetBaudRate(int rate) {
  // Checked before change(), so the stored rate stays positive.
  if (rate <= 0) throw EComPort(QStringLiteral("Velocidade inválida: %1").arg(rate));
  change(baudRate_, rate);
}
void TComPort::SetDataBits(TDataBits bits) { change(dataBits_, bits); }
void TComPort::SetStopBits(TStopBits bits) { change(stopBits_, bits); }
void TComPort::SetParity(TParityBits parity) { change(parity_, parity); }
void TComPort::SetFlowControl(TFlowControl flow) { change(flowControl_, flow); }

void TComPort::WriteStr(const QString& text) {
  if (!serial_->isOpen()) throw EComPort(QStringLiteral("A porta %1 não está aberta").arg(port_));
  const QByteArray bytes = text.toLatin1();
  // QSerialPort buffers its output, so success means the bytes were accepted, not that they have
  // left the port.
  if (serial_->write(bytes) != bytes.size()) {
    const QString reason = serial_->errorString();
    serial_->clearError();
    throw EComPort(QStringLiteral("Falha ao escrever na porta %1: %2").arg(port_, reason));
  }
}

void TComPort::readAvailable() {
  // One arrival may hold part of a packet or several of them; dividing them is the packet reader's
  // work.
  const QByteArray data = serial_->readAll();
  if (!data.isEmpty()) emit DataReceived(data);
}

// ---------------------------------------------------------------------------------------------------

TComDataPacket::TComDataPacket(ui::TComponent* owner, const QString& name)
    : QObject(owner ? owner->Object() : nullptr), ui::TComponent(this, QStringLiteral("TComDataPacket"), owner) {
  if (!name.isEmpty()) setObjectName(name);
}

void TComDataPacket::SetComPort(TComPort* port) {
  if (connection_) disconnect(connection_);
  port_ = port;
  // Half a packet from the former port must not be joined to bytes from the new one.
  buffer_.clear();
  if (port) connection_ = connect(port, &TComPort::DataReceived, this, &TComDataPacket::received);
}

void TComDataPacket::received(const QByteArray& data) {
  // Latin-1 makes one character of each byte, so an arrival may end anywhere without splitting a
  // character.
  buffer_ += QString::fromLatin1(data);
  // Each turn takes one packet. With start "<" and stop ">", the buffer "x<12>y" gives begin 2 and
  // end 4, delivers "12" and leaves "y" for the next turn.
  for (;;) {
    qsizetype begin = 0;
    if (!StartString.isEmpty()) {
      const qsizetype at = buffer_.indexOf(StartString);
      // With the start string "ABC", "xxAB" is cut to "AB", which a following "C" can complete.
      if (at < 0) {
        // Keep only what may still be the beginning of a start string.
        buffer_ = buffer_.right(StartString.size() - 1);
        return;
      }
      begin = at + StartString.size();
    }
    if (StopString.isEmpty()) {
      // Without a stop string every arrival is a packet.
      const QString text = buffer_.mid(begin);
      buffer_.clear();
      if (!text.isEmpty() && OnPacket) OnPacket(this, text);
      return;
    }
    const qsizetype end = buffer_.indexOf(StopString, begin);
    // The buffer keeps its start string, so the next arrival finds the same packet again and goes
    // on from there.
    if (end < 0) return;
    const QString text = buffer_.mid(begin, end - begin);
    // Removed before the handler runs, so a ResetBuffer() called from it acts on the remaining
    // bytes alone.
    buffer_.remove(0, end + StopString.size());
    if (OnPacket) OnPacket(this, text);
  }
}

// ---------------------------------------------------------------------------------------------------

TComLed::TComLed(QWidget* parent, const QString& name)
    : QWidget(parent), ui::TControl(this, QStringLiteral("TComLed"), ui::OwnerFor(parent)) {
  if (!name.isEmpty()) setObjectName(name);
  setFocusPolicy(Qt::NoFocus);
  setFixedSize(sizeHint());
}

void TComLed::SetComPort(TComPort* port) {
  if (connection_) disconnect(connection_);
  port_ = port;
  if (port) {
    connection_ = connect(port, &TComPort::ConnectionChanged, this, &TComLed::SetState);
    // The signal reports changes only, so the present state has to be fetched once.
    SetState(port->Connected());
  } else {
    SetState(false);
  }
}

void TComLed::SetState(bool on) {
  // A repeated state causes neither a repaint nor an OnChange call.
  if (on == state_) return;
  state_ = on;
  update();
  if (OnChange) OnChange(this, on);
}

void TComLed::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(40, 40, 40));
  p.setBrush(state_ ? QColor(0, 200, 0) : QColor(0, 70, 0));
  // The margin of one pixel on each side leaves room for the outline: a 16 by 16 light gets a
  // circle of 14.
  const int d = qMin(width(), height()) - 2;
  p.drawEllipse(1, 1, d, d);
}

}  // namespace serial
