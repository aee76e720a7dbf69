// The serial-port kit on a pseudo-terminal: opening and closing, the line settings it puts on the
// terminal, packets cut from what the device sends, the status light and the setup dialog.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/serial/comport.h"
#include "platform/serial/setupdialog.h"
#include "platform/ui/testkit.h"
#include "tests/serial/pty.h"

using serial::TComDataPacket;
using serial::TComLed;
using serial::TComPort;

namespace {

// Gives each test a fresh pseudo-terminal and a port aimed at its slave end. The port is left
// closed, so a test can attach lights or packets and choose settings before it calls Open. The
// test plays the device through pty: it sends bytes, reads what was written, reads the terminal's
// settings or unplugs it.
class SerialTest : public ui::testkit::UiTest {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so no test runs without a terminal.
    ASSERT_TRUE(pty.ok());
    port = std::make_unique<TComPort>(nullptr, QStringLiteral("ComPortLeitor"));
    port->SetPort(pty.slave());
  }
  // Declared before port, so it is destroyed after it: the port goes while its terminal still
  // exists.
  PseudoTerminal pty;
  std::unique_ptr<TComPort> port;
};

TEST_F(SerialTest, OpenAndCloseFollowTheLightsAndTheirEvents) {
  TComLed led(nullptr, QStringLiteral("ComLed1"));
  TComLed other(nullptr, QStringLiteral("ComLed2"));
  std::vector<bool> changes;
  // Set before SetComPort, so that an event fired by the attaching itself would be recorded too.
  led.OnChange = [&](QObject* sender, bool on) {
    EXPECT_EQ(sender, &led);
    changes.push_back(on);
  };
  led.SetComPort(port.get());
  other.SetComPort(port.get());
  EXPECT_FALSE(led.State());
  EXPECT_TRUE(changes.empty()) << "watching a closed port changes nothing";

  port->Open();
  EXPECT_TRUE(port->Connected());
  EXPECT_TRUE(led.State());
  EXPECT_TRUE(other.State());
  port->Open();  // already open: nothing happens
  port->Close();
  EXPECT_FALSE(port->Connected());
  EXPECT_FALSE(led.State());
  EXPECT_FALSE(other.State());
  port->Close();
  // Two Opens and two Closes give just two changes: the repeated calls fire no event.
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));

  // A light set on a port that is already open takes its state at once.
  port->Open();
  TComLed late(nullptr, QStringLiteral("ComLed3"));
  late.SetComPort(port.get());
  EXPECT_TRUE(late.State());
}

TEST_F(SerialTest, APortThatCannotBeOpenedThrowsAndStaysClosed) {
  TComLed led(nullptr, QStringLiteral("ComLed1"));
  led.SetComPort(port.get());
  // Giving a bad name does not fail by itself; the error comes from Open, and its message must
  // carry the name.
  port->SetPort(QStringLiteral("/dev/kolva-no-such-port"));
  try {
    port->Open();
    FAIL() << "opened a port that does not exist";
  } catch (const serial::EComPort& e) {
    EXPECT_TRUE(e.message().contains(QStringLiteral("/dev/kolva-no-such-port"))) << e.what();
  }
  EXPECT_FALSE(port->Connected());
  EXPECT_FALSE(led.State());
  // Writing to a closed port throws; the text is not silently dropped.
  EXPECT_THROW(port->WriteStr(QStringLiteral("x")), serial::EComPort);
}

// A device that goes away while the port is open: the port closes, the light goes off, the loss is
// told once, and opening the port where the device is back connects it again.
TEST_F(SerialTest, ADeviceThatGoesAwayClosesThePortAndIsTold) {
  TComLed led(nullptr, QStringLiteral("ComLed1"));
  led.SetComPort(port.get());
  std::vector<QString> perdas;
  // By the time the handler runs the port must already count as closed, so the handler sees the
  // final state.
  port->OnConnectionLost = [&](QObject* sender, const QString& motivo) {
    EXPECT_EQ(sender, port.get());
    EXPECT_FALSE(port->Connected());
    perdas.push_back(motivo);
  };
  port->Open();
  ASSERT_TRUE(led.State());
  pty.unplug();
  // The loss is noticed while the event loop runs, not inside unplug(), hence the wait.
  ASSERT_TRUE(WaitFor([&] { return !perdas.empty(); }));
  EXPECT_FALSE(port->Connected());
  EXPECT_FALSE(led.State());
  // A condition that is never true makes WaitFor run its whole time, which gives a second report
  // the chance to show up before the count is checked.
  WaitFor([] { return false; }, 100);
  EXPECT_EQ(perdas.size(), 1u);

  PseudoTerminal outro;
  ASSERT_TRUE(outro.ok());
  // The new terminal has its own slave name, so the port is pointed at it before opening. The
  // light needs no second SetComPort: it stays attached through the loss.
  port->SetPort(outro.slave());
  port->Open();
  EXPECT_TRUE(led.State());
  TComDataPacket packet(nullptr, QStringLiteral("ComDataPacket1"));
  packet.SetComPort(port.get());
  packet.StopString = QStringLiteral("\r\n");
  QString lido;
  packet.OnPacket = [&](QObject*, const QString& t) { lido = t; };
  outro.send("123\r\n");
  ASSERT_TRUE(WaitFor([&] { return !lido.isEmpty(); }));
  EXPECT_EQ(lido, QStringLiteral("123"));
}

// A bare name gets /dev/ in front, while a full path comes back unchanged, so the prefix is not
// doubled.
TEST(SerialDevicePath, BareNamesAreDevicesUnderDev) {
  EXPECT_EQ(TComPort::DevicePath(QStringLiteral("COM2")), QStringLiteral("/dev/COM2"));
  EXPECT_EQ(TComPort::DevicePath(QStringLiteral("ttyS1")), QStringLiteral("/dev/ttyS1"));
  EXPECT_EQ(TComPort::DevicePath(QStringLiteral("/dev/pts/4")), QStringLiteral("/dev/pts/4"));
}

// The settings reach the terminal, whether given before opening or changed while open. (A
// pseudo-terminal always carries eight data bits without parity; those two are seen below as refused.)
TEST_F(SerialTest, SettingsArePutOnTheTerminal) {
  port->SetBaudRate(serial::br2400);
  port->SetStopBits(serial::TStopBits::sbTwoStopBits);
  port->SetFlowControl(serial::TFlowControl::fcHardware);
  port->Open();
  termios t = pty.settings();
  EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B2400));
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_TRUE(t.c_cflag & CSTOPB);
  EXPECT_TRUE(t.c_cflag & CRTSCTS);
  EXPECT_FALSE(t.c_iflag & (IXON | IXOFF));

  // No reopening between these calls and the next reading: a change on an open port must reach the
  // terminal at once. The termios in t is a snapshot, so it is read again after each round.
  port->SetBaudRate(serial::br19200);
  port->SetStopBits(serial::TStopBits::sbOneStopBit);
  port->SetFlowControl(serial::TFlowControl::fcSoftware);
  t = pty.settings();
  EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B19200));
  EXPECT_FALSE(t.c_cflag & CSTOPB);
  EXPECT_FALSE(t.c_cflag & CRTSCTS);
  EXPECT_TRUE(t.c_iflag & IXON);

  port->SetFlowControl(serial::TFlowControl::fcNone);
  t = pty.settings();
  EXPECT_FALSE(t.c_cflag & CRTSCTS);
  EXPECT_FALSE(t.c_iflag & IXON);

  // One and a half stop bits: the platform's drivers know only one and two.
  port->SetStopBits(serial::TStopBits::sbOne5StopBits);
  // CSTOPB was cleared by sbOneStopBit above, so finding it set shows that one and a half is
  // carried out as two.
  EXPECT_TRUE(pty.settings().c_cflag & CSTOPB);
}

TEST_F(SerialTest, ARefusedSettingNamesItselfAndChangesNothing) {
  TComLed led(nullptr, QStringLiteral("ComLed1"));
  led.SetComPort(port.get());
  // Refused when opening: the port is closed again.
  port->SetDataBits(serial::TDataBits::dbSeven);
  try {
    port->Open();
    FAIL() << "seven data bits accepted";
  } catch (const serial::EComPort& e) {
    EXPECT_TRUE(e.message().contains(QStringLiteral("bits de dados"))) << e.what();
  }
  EXPECT_FALSE(port->Connected());
  EXPECT_FALSE(led.State());

  // Refused while open: the port stays open with its former setting.
  port->SetDataBits(serial::TDataBits::dbEight);
  port->Open();
  try {
    port->SetParity(serial::TParityBits::prEven);
    FAIL() << "even parity accepted";
  } catch (const serial::EComPort& e) {
    EXPECT_TRUE(e.message().contains(QStringLiteral("paridade"))) << e.what();
  }
  // Both sides are checked after the refusal: the value the port reports and the parity flag on
  // the terminal must agree on no parity.
  EXPECT_EQ(port->Parity(), serial::TParityBits::prNone);
  EXPECT_TRUE(port->Connected());
  EXPECT_FALSE(pty.settings().c_cflag & PARENB);
}

TEST_F(SerialTest, WriteStrReachesTheDevice) {
  port->Open();
  port->WriteStr(QStringLiteral("PING\r\n"));
  std::string got;
  // The bytes may arrive in pieces, so each try appends what came until there are 6: four letters
  // plus CR and LF.
  EXPECT_TRUE(WaitFor([&] {
    got += pty.received();
    return got.size() >= 6;
  }));
  EXPECT_EQ(got, "PING\r\n");
}

// One row of the packet table. An empty start or stop means that no such mark is set; text still
// waiting for its stop mark, such as the 78 in TwoInOneArrival, is not listed in packets.
struct PacketCase {
  const char* name;
  QString start, stop;
  std::vector<std::string> chunks;  // sent one after the other, the loop running between them
  std::vector<QString> packets;
};

class PacketTest : public SerialTest, public ::testing::WithParamInterface<PacketCase> {};

TEST_P(PacketTest, DeliversEachPacketWithoutItsMarks) {
  const PacketCase& c = GetParam();
  TComDataPacket packet(nullptr, QStringLiteral("ComDataPacketLeitor"));
  packet.SetComPort(port.get());
  packet.StartString = c.start;
  packet.StopString = c.stop;
  std::vector<QString> got;
  packet.OnPacket = [&](QObject* sender, const QString& text) {
    EXPECT_EQ(sender, &packet);
    got.push_back(text);
  };
  port->Open();
  // The pause keeps the chunks apart as separate arrivals. Without it "abc" and "de" could be read
  // together as "abcde", and the case without a stop mark would give one packet instead of two.
  for (const std::string& chunk : c.chunks) {
    pty.send(chunk);
    WaitFor([] { return false; }, 60);
  }
  EXPECT_TRUE(WaitFor([&] { return got.size() >= c.packets.size(); }));
  WaitFor([] { return false; }, 60);  // and nothing more comes
  // Compared only after the extra wait, so a surplus packet fails as surely as a missing, changed
  // or misplaced one.
  EXPECT_EQ(got, c.packets);
}

// In SplitAcrossArrivals the stop mark itself is cut between two chunks. In the start-mark case
// "noise" and "zz" fall outside the marks and are dropped, and the second packet's start comes one
// chunk before its text. The literal is broken after \x02 because the hex escape would otherwise
// take in the A and B. The last argument names each test after its row, so names must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Packets, PacketTest,
    ::testing::Values(
        PacketCase{"OnePacket", {}, QStringLiteral("\r\n"), {"34191790010104351004791020150008291070026000\r\n"},
                   {QStringLiteral("34191790010104351004791020150008291070026000")}},
        PacketCase{"SplitAcrossArrivals", {}, QStringLiteral("\r\n"), {"8364000000", "0-1\r", "\n"},
                   {QStringLiteral("83640000000-1")}},
        PacketCase{"TwoInOneArrival", {}, QStringLiteral("\r\n"), {"123\r\n456\r\n78"},
                   {QStringLiteral("123"), QStringLiteral("456")}},
        PacketCase{"AnEmptyLineIsAnEmptyPacket", {}, QStringLiteral("\r\n"), {"\r\n9\r\n"},
                   {QString(), QStringLiteral("9")}},
        PacketCase{"ALoneLineFeedIsNotTheEnd", {}, QStringLiteral("\r\n"), {"12\n34\r\n"}, {QStringLiteral("12\n34")}},
        PacketCase{"BytesBeforeTheStartAreDropped", QStringLiteral("\x02"), QStringLiteral("\x03"),
                   {"noise\x02" "AB\x03zz\x02", "CD\x03"}, {QStringLiteral("AB"), QStringLiteral("CD")}},
        PacketCase{"WithoutStopEveryArrivalIsAPacket", {}, {}, {"abc", "de"},
                   {QStringLiteral("abc"), QStringLiteral("de")}}),
    [](const ::testing::TestParamInfo<PacketCase>& i) { return std::string(i.param.name); });

TEST_F(SerialTest, PacketsStopWhenThePortCloses) {
  TComDataPacket packet(nullptr, QStringLiteral("ComDataPacketLeitor"));
  packet.SetComPort(port.get());
  packet.StopString = QStringLiteral("\r\n");
  int count = 0;
  packet.OnPacket = [&](QObject*, const QString&) { ++count; };
  port->Open();
  pty.send("1\r\n");
  // The first packet must be in before Close, or the count below would not tell a late packet from
  // a lost one.
  EXPECT_TRUE(WaitFor([&] { return count == 1; }));
  port->Close();
  pty.send("2\r\n");
  WaitFor([] { return false; }, 100);
  EXPECT_EQ(count, 1);
}

TEST_F(SerialTest, SetupDialogChangesTheSettingsOnlyOnOk) {
  port->SetBaudRate(serial::br9600);
  // Registered before ShowSetupDialog, since the modal dialog does not return until a button
  // closes it; the handler does the clicking meanwhile.
  ui.OnModal(QStringLiteral("F_ComSetup"), [](ui::TForm& f) {
    auto& d = static_cast<serial::TComSetupForm&>(f);
    d.cbVelocidade->SetText(QStringLiteral("4800"));
    d.cbBitsDados->SetItemIndex(2);  // 7
    d.cbParidade->SetItemIndex(3);   // mark
    d.btnCancelar->Click();
  });
  // Cancel gives false, and the edits made in the boxes, 4800 and seven bits, do not reach the
  // port.
  EXPECT_FALSE(port->ShowSetupDialog());
  EXPECT_EQ(port->BaudRate(), 9600);
  EXPECT_EQ(port->DataBits(), serial::TDataBits::dbEight);

  ui.OnModal(QStringLiteral("F_ComSetup"), [&](ui::TForm& f) {
    auto& d = static_cast<serial::TComSetupForm&>(f);
    EXPECT_EQ(d.cbPorta->Text(), pty.slave());
    // The dialog fills itself from the port each time: 9600 here, not the 4800 typed before
    // Cancel.
    EXPECT_EQ(d.cbVelocidade->Text(), QStringLiteral("9600"));
    d.cbVelocidade->SetText(QStringLiteral("4800"));
    // Index 2 comes back as two stop bits and index 0 of the flow box as hardware control. Data
    // bits and parity are left alone and must keep the port's values.
    d.cbBitsParada->SetItemIndex(2);
    d.cbControleFluxo->SetItemIndex(0);
    d.btnOk->Click();
  });
  EXPECT_TRUE(port->ShowSetupDialog());
  EXPECT_EQ(port->BaudRate(), 4800);
  EXPECT_EQ(port->DataBits(), serial::TDataBits::dbEight);
  EXPECT_EQ(port->StopBits(), serial::TStopBits::sbTwoStopBits);
  EXPECT_EQ(port->Parity(), serial::TParityBits::prNone);
  EXPECT_EQ(port->FlowControl(), serial::TFlowControl::fcHardware);

  // The port opens with what was chosen.
  port->Open();
  const termios t = pty.settings();
  EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B4800));
  EXPECT_TRUE(t.c_cflag & CSTOPB);
  EXPECT_TRUE(t.c_cflag & CRTSCTS);
}

}  // namespace
