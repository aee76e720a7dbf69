#include "platform/serial/setupdialog.h"

#include <QSerialPortInfo>

namespace serial {

namespace {

const QStringList kVelocidades = {QStringLiteral("110"),   QStringLiteral("300"),   QStringLiteral("600"),
                                  QStringLiteral("1200"),  QStringLiteral("2400"),  QStringLiteral("4800"),
                                  QStringLiteral("9600"),  QStringLiteral("14400"), QStringLiteral("19200"),
                                  QStringLiteral("38400"), QStringLiteral("56000"), QStringLiteral("57600"),
                                  QStringLiteral("115200")};
const QStringList kBitsDados = {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")};
const QStringList kBitsParada = {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")};
const QStringList kParidades = {QStringLiteral("Nenhum"), QStringLiteral("Ímpar"), QStringLiteral("Par"),
                                QStringLiteral("Marca"), QStringLiteral("Espaço")};
const QStringList kFluxos = {QStringLiteral("Hardware"), QStringLiteral("Software"), QStringLiteral("Nenhum")};

ui::TComboBox* Combo(ui::TForm* f, const QString& name, const QString& caption, int y, const QStringList& items,
                     bool lista) {
  auto* l = new ui::TLabel(f, QStringLiteral("lbl") + name.mid(2), caption);
  l->SetBounds(12, y + 4, 110, 20);
  auto* c = new ui::TComboBox(f, name);
  c->SetBounds(126, y, 160, 24);
  if (lista) c->SetStyle(ui::TComboBoxCtl::TStyle::csDropDownList);
  c->SetItems(items);
  return c;
}

}  // namespace

TComSetupForm::TComSetupForm(TComPort* port) : TForm(port, QStringLiteral("F_ComSetup")) {
  SetCaption(QStringLiteral("Configuração da Porta Serial"));
  Position = ui::poScreenCenter;
  resize(300, 240);
  QStringList portas;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) portas << info.portName();
  cbPorta = Combo(this, QStringLiteral("cbPorta"), QStringLiteral("Porta"), 12, portas, false);
  cbVelocidade = Combo(this, QStringLiteral("cbVelocidade"), QStringLiteral("Bits por segundo"), 42, kVelocidades, false);
  cbBitsDados = Combo(this, QStringLiteral("cbBitsDados"), QStringLiteral("Bits de dados"), 72, kBitsDados, true);
  cbBitsParada = Combo(this, QStringLiteral("cbBitsParada"), QStringLiteral("Bits de parada"), 102, kBitsParada, true);
  cbParidade = Combo(this, QStringLiteral("cbParidade"), QStringLiteral("Paridade"), 132, kParidades, true);
  cbControleFluxo = Combo(this, QStringLiteral("cbControleFluxo"), QStringLiteral("Controle de fluxo"), 162, kFluxos, true);
  btnOk = new ui::TButton(this, QStringLiteral("btnOk"), QStringLiteral("&OK"));
  btnOk->SetBounds(120, 200, 80, 28);
  btnOk->ModalResult = ui::mrOk;
  btnOk->Default = true;
  btnCancelar = new ui::TButton(this, QStringLiteral("btnCancelar"), QStringLiteral("&Cancelar"));
  btnCancelar->SetBounds(206, 200, 80, 28);
  btnCancelar->ModalResult = ui::mrCancel;
  btnCancelar->Cancel = true;

  cbPorta->SetText(port->Port());
  cbVelocidade->SetText(QString::number(port->BaudRate()));
  cbBitsDados->SetItemIndex(static_cast<int>(port->DataBits()) - 5);
  cbBitsParada->SetItemIndex(static_cast<int>(port->StopBits()));
  cbParidade->SetItemIndex(static_cast<int>(port->Parity()));
  cbControleFluxo->SetItemIndex(port->FlowControl() == TFlowControl::fcCustom ? 2 : static_cast<int>(port->FlowControl()));
}

void TComSetupForm::ApplyTo(TComPort& port) const {
  bool ok = false;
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
  form.ApplyTo(*this);
  return true;
}

}  // namespace serial
