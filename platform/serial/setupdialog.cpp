/*
 * Builds a modal window for a serial port's settings, fills it from the port and writes the
 * choices back when OK is pressed. ShowSetupDialog runs the whole cycle: the constructor reads the
 * port, ShowModal waits, and ApplyTo runs only after mrOk, so cancelling leaves the port as it
 * was. Four of the six settings travel as list positions cast to enum values, which ties the order
 * of the string lists to those enums.
 */
#include "platform/serial/setupdialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QSerialPortInfo>
#include <QVBoxLayout>

namespace serial {

namespace {

const QStringList kVelocidades = {QStringLiteral("110"),   QStringLiteral("300"),   QStringLiteral("600"),
                                  QStringLiteral("1200"),  QStringLiteral("2400"),  QStringLiteral("4800"),
                                  QStringLiteral("9600"),  QStringLiteral("14400"), QStringLiteral("19200"),
                                  QStringLiteral("38400"), QStringLiteral("56000"), QStringLiteral("57600"),
                                  QStringLiteral("115200")};
// The position plus 5 is the data-bits value in both directions: 7 bits selects position 2, and
// position 2 is written back as 7. Inserting or reordering entries would break that.
const QStringList kBitsDados = {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")};
// Here the position is the enum value itself, so this list must keep the order of TStopBits, as
// kParidades must keep that of TParityBits.
const QStringList kBitsParada = {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")};
const QStringList kParidades = {QStringLiteral("Nenhum"), QStringLiteral("Ímpar"), QStringLiteral("Par"),
                                QStringLiteral("Marca"), QStringLiteral("Espaço")};
const QStringList kFluxos = {QStringLiteral("Hardware"), QStringLiteral("Software"), QStringLiteral("Nenhum")};

// A row of the dialog: its caption and its choice.
ui::TComboBox* Combo(ui::TForm* f, QFormLayout* linhas, const QString& name, const QString& caption, const QStringList& items,
                     bool lista) {
  // Cuts the two-letter prefix off the control's name, so cbPorta gets the label lblPorta.
  auto* l = new ui::TLabel(f, QStringLiteral("lbl") + name.mid(2), caption);
  auto* c = new ui::TComboBox(f, name);
  if (lista) c->SetStyle(ui::TComboBoxCtl::TStyle::csDropDownList);
  c->SetItems(items);
  c->setMinimumWidth(160);
  l->SetFocusControl(c);
  linhas->addRow(l, c);
  return c;
}

}  // namespace

TComSetupForm::TComSetupForm(TComPort* port) : TForm(port, QStringLiteral("F_ComSetup")) {
  SetCaption(QStringLiteral("Configuração da Porta Serial"));
  SetBorderStyle(ui::bsDialog);
  Position = ui::poScreenCenter;
  // The settings a row each, captions in their own column; OK and Cancelar at the foot, on the right.
  auto* janela = new QVBoxLayout(this);
  janela->setContentsMargins(12, 12, 12, 12);
  janela->setSpacing(12);
  auto* linhas = new QFormLayout;
  linhas->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  linhas->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  janela->addLayout(linhas);
  QStringList portas;
  // The ports are listed once, while the window is built; one plugged in later appears only when
  // the dialog is opened again.
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) portas << info.portName();
  cbPorta = Combo(this, linhas, QStringLiteral("cbPorta"), QStringLiteral("Porta"), portas, false);
  cbVelocidade = Combo(this, linhas, QStringLiteral("cbVelocidade"), QStringLiteral("Bits por segundo"), kVelocidades, false);
  cbBitsDados = Combo(this, linhas, QStringLiteral("cbBitsDados"), QStringLiteral("Bits de dados"), kBitsDados, true);
  cbBitsParada = Combo(this, linhas, QStringLiteral("cbBitsParada"), QStringLiteral("Bits de parada"), kBitsParada, true);
  cbParidade = Combo(this, linhas, QStringLiteral("cbParidade"), QStringLiteral("Paridade"), kParidades, true);
  cbControleFluxo = Combo(this, linhas, QStringLiteral("cbControleFluxo"), QStringLiteral("Controle de fluxo"), kFluxos, true);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch(1);
  btnOk = new ui::TButton(this, QStringLiteral("btnOk"), QStringLiteral("&OK"));
  btnOk->ModalResult = ui::mrOk;
  btnOk->Default = true;
  btnCancelar = new ui::TButton(this, QStringLiteral("btnCancelar"), QStringLiteral("&Cancelar"));
  btnCancelar->ModalResult = ui::mrCancel;
  btnCancelar->Cancel = true;
  for (ui::TButton* b : {btnOk, btnCancelar}) {
    b->setMinimumWidth(80);
    botoes->addWidget(b);
  }
  janela->addLayout(botoes);
  janela->setSizeConstraint(QLayout::SetFixedSize);

  // Port and rate are set as text, not by position, because the current values need not be among
  // the listed ones.
  cbPorta->SetText(port->Port());
  cbVelocidade->SetText(QString::number(port->BaudRate()));
  cbBitsDados->SetItemIndex(static_cast<int>(port->DataBits()) - 5);
  cbBitsParada->SetItemIndex(static_cast<int>(port->StopBits()));
  cbParidade->SetItemIndex(static_cast<int>(port->Parity()));
  // fcCustom has no entry of its own and is shown as position 2, Nenhum; other values are their
  // own position.
  cbControleFluxo->SetItemIndex(port->FlowControl() == TFlowControl::fcCustom ? 2 : static_cast<int>(port->FlowControl()));
}

void TComSetupForm::ApplyTo(TComPort& port) const {
  bool ok = false;
  // The rate is checked before the first setter runs, so a bad one throws with the port still
  // unchanged. Surrounding blanks are accepted (" 9600 " gives 9600); empty text, "96x", 0 and
  // negative numbers are refused.
  const int rate = cbVelocidade->Text().trimmed().toInt(&ok);
  if (!ok || rate <= 0) throw EComPort(QStringLiteral("Velocidade inválida: %1").arg(cbVelocidade->Text()));
  port.SetPort(cbPorta->Text().trimmed());
  port.SetBaudRate(rate);
  port.SetDataBits(static_cast<TDataBits>(cbBitsDados->ItemIndex() + 5));
  port.SetStopBits(static_cast<TStopBits>(cbBitsParada->ItemIndex()));
  port.SetParity(static_cast<TParityBits>(cbParidade->ItemIndex()));
  port.SetFlowControl(static_cast<TFlowControl>(cbControleFluxo->ItemIndex()));
}

bool TComPort::ShowSetupDialog() {
  TComSetupForm form(this);
  if (form.ShowModal() != ui::mrOk) return false;
  // The window has already closed by now, so an EComPort thrown for a bad rate goes to the caller
  // of ShowSetupDialog instead of reopening the dialog.
  form.ApplyTo(*this);
  return true;
}

}  // namespace serial
