#pragma once
// The serial-port kit: a port component, a packet reader on a port and a status light that follows
// the port's connection, in the manner of the Delphi serial-port components the business code was
// written against.
//
//   serial::TComPort* port = new serial::TComPort(form, "ComPortLeitor");
//   port->SetPort("/dev/ttyUSB0");            // a device path, or a bare name such as "ttyS1"
//   port->SetBaudRate(serial::br9600);
//   serial::TComDataPacket* packet = new serial::TComDataPacket(form, "ComDataPacketLeitor");
//   packet->SetComPort(port);
//   packet->StopString = "\r\n";
//   packet->OnPacket = [](QObject*, const QString& text) { ... };   // without the stop string
//   port->Open();                              // throws EComPort when the port cannot be opened
//
// The settings live in the component: they may be changed while the port is closed and take effect
// when it is opened; changed while it is open, they are applied at once, and a setting the device
// refuses throws EComPort and keeps the former value (a port that refuses its settings when it is
// opened is closed again). Everything runs on the
// user-interface thread: received bytes arrive through the event loop.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "platform/rtl/exceptions.h"
#include "platform/ui/component.h"

class QSerialPort;
class QSocketNotifier;

namespace serial {

// The rates the kit offers by name; any other positive rate may be given as a number.
enum TBaudRate {
  br110 = 110, br300 = 300, br600 = 600, br1200 = 1200, br2400 = 2400, br4800 = 4800, br9600 = 9600,
  br14400 = 14400, br19200 = 19200, br38400 = 38400, br56000 = 56000, br57600 = 57600,
  br115200 = 115200, br128000 = 128000, br256000 = 256000
};
enum class TDataBits { dbFive = 5, dbSix = 6, dbSeven = 7, dbEight = 8 };
enum class TStopBits { sbOneStopBit, sbOne5StopBits, sbTwoStopBits };
enum class TParityBits { prNone, prOdd, prEven, prMark, prSpace };
enum class TFlowControl { fcHardware, fcSoftware, fcNone, fcCustom };

// A failure of the port: it cannot be opened, a setting is refused, a write fails.
class EComPort : public rtl::Exception {
 public:
  using Exception::Exception;
};

class TComDataPacket;

// The port and the packet reader are non-visual components: the owner's Qt object is their parent,
// so they are freed with the window that owns them.
class TComPort : public QObject, public ui::TComponent {
  Q_OBJECT
 public:
  TComPort(ui::TComponent* owner, const QString& name);
  ~TComPort() override;

  bool Connected() const;
  // Opens the port with the current settings; nothing happens when it is already open. Throws
  // EComPort naming the port and the system's reason when it cannot be opened.
  void Open();
  // Closes the port; nothing happens when it is closed.
  void Close();

  QString Port() const { return port_; }
  void SetPort(const QString& port);
  int BaudRate() const { return baudRate_; }
  void SetBaudRate(int rate);
  TDataBits DataBits() const { return dataBits_; }
  void SetDataBits(TDataBits bits);
  TStopBits StopBits() const { return stopBits_; }
  void SetStopBits(TStopBits bits);
  TParityBits Parity() const { return parity_; }
  void SetParity(TParityBits parity);
  TFlowControl FlowControl() const { return flowControl_; }
  void SetFlowControl(TFlowControl flow);

  // Writes the text as Latin-1 bytes; throws EComPort when the port is closed or the write fails.
  void WriteStr(const QString& text);

  // The kit's port setup dialog: the settings above, changed only when the user presses OK.
  // Returns whether the user did.
  bool ShowSetupDialog();

  // The system path the port name stands for ("COM2" and "ttyS1" name devices under /dev).
  static QString DevicePath(const QString& port);

  // The device of an open port went away (unplugged, its terminal closed): the port has been closed
  // (ConnectionChanged(false) came first) and the system's reason is given. Opening the port again,
  // once the device is back, reconnects.
  std::function<void(QObject* sender, const QString& reason)> OnConnectionLost;

 signals:
  // The connection opened (true) or closed (false).
  void ConnectionChanged(bool connected);
  // Bytes that arrived, in order.
  void DataReceived(const QByteArray& data);

 private:
  void applySettings();
  template <class T>
  void change(T& setting, T value);
  void readAvailable();
  void lost(const QString& reason);
  void watchHangup();
  void stopWatchingHangup();
  QSerialPort* serial_;
  QSocketNotifier* hangup_ = nullptr;
  QString port_ = QStringLiteral("COM1");
  int baudRate_ = br9600;
  TDataBits dataBits_ = TDataBits::dbEight;
  TStopBits stopBits_ = TStopBits::sbOneStopBit;
  TParityBits parity_ = TParityBits::prNone;
  TFlowControl flowControl_ = TFlowControl::fcNone;
};

// Cuts what a port receives into packets: a packet starts after the start string (or at once when
// there is none) and ends before the stop string. Bytes before a start string are dropped.
class TComDataPacket : public QObject, public ui::TComponent {
  Q_OBJECT
 public:
  TComDataPacket(ui::TComponent* owner, const QString& name);

  TComPort* ComPort() const { return port_; }
  void SetComPort(TComPort* port);

  QString StartString;
  QString StopString;
  // Each packet's text, without the start and the stop string.
  std::function<void(QObject* sender, const QString& text)> OnPacket;

  // Drops what has been received and not yet delivered.
  void ResetBuffer() { buffer_.clear(); }

 private:
  void received(const QByteArray& data);
  QPointer<TComPort> port_;
  QMetaObject::Connection connection_;
  QString buffer_;
};

// A status light on a port's connection: lit (green) while the port is open.
class TComLed : public QWidget, public ui::TControl {
  Q_OBJECT
 public:
  TComLed(QWidget* parent, const QString& name);

  TComPort* ComPort() const { return port_; }
  // Watches the port's connection; the light takes the port's state at once.
  void SetComPort(TComPort* port);

  bool State() const { return state_; }
  // Lights or darkens the light; OnChange runs when the state changes.
  void SetState(bool on);
  std::function<void(QObject* sender, bool on)> OnChange;

  QSize sizeHint() const override { return {16, 16}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QPointer<TComPort> port_;
  QMetaObject::Connection connection_;
  bool state_ = false;
};

}  // namespace serial
