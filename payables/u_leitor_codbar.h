#pragma once
// The serial bar-code reader of the payment modality window: a port opened with the station settings
// of the ERP's peripheral register (KOLVA_PCP.PARAMETRO_BALANCA, per company and workstation), a
// packet reader that takes each code ended by carriage return and line feed, and the routing of a
// read code into the code field of the paying bank's slip sub-tab or utility and tax sub-tab.
//
// The window creates one reader, owned by itself, and gives it the modality row and its layout of
// the paying bank; the reader finds the fields and labels among the window's components by name.
// A code read only replaces the field's text: it is checked, cut or decoded when the user presses
// Enter in the field or leaves it, as for a typed code.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/rtl/variant.h"
#include "platform/serial/comport.h"
#include "platform/ui/component.h"
#include "platform/ui/controls.h"

// The field of the modality window that receives a code read for a row of this paying bank, layout
// of the paying bank and payment form; empty when the bank has no slip sub-tab.
QString CampoLeitorCodBar(const rtl::Variant& banco, const QString& leiaute, const QString& forma);

// Puts the station settings of a row of KOLVA_PCP.PARAMETRO_BALANCA on a closed port: port name,
// then the rate, data bits, stop bits, parity and flow control by the values the register knows
// (a rate or a number of data bits it does not know keeps the port's; an unknown flow control too).
void AplicaParametrosLeitor(serial::TComPort& porta, const db::TDataSet& parametros);

class TLeitorCodBar : public QObject, public ui::TComponent {
  Q_OBJECT
 public:
  TLeitorCodBar(ui::TComponent* janela, const QString& name = QStringLiteral("LeitorCodBar"));

  serial::TComPort* ComPortLeitor;
  serial::TComDataPacket* ComDataPacketLeitor;
  db::TQuery* Q_ParametroPerifericos;

  // The modality row (the title payable editor's modality query) and the layout of its paying bank.
  db::TDataSet* Linha = nullptr;
  std::function<QString()> LeiautePagfor;

  // Opens the reader with the station settings of the current company and workstation; without a
  // settings row the port stays closed. A failure shows its message and leaves the reader closed.
  void AbreLeitorCodBar();
  void AbreLeitorCodBar(const rtl::Variant& empresa, const QString& estacao);

  // The "&Leitor" button: closes the port, shows the port setup dialog and opens the port again.
  // Failures are ignored; the settings chosen last until the next opening with station settings.
  void B_LeitorClick();

  // Makes a status light follow the port; when it changes, the label (if any) says whether the
  // reader is on.
  void AcompanhaLuz(serial::TComLed* luz, ui::TLabel* rotulo);

  // A code the reader delivered (the packet event).
  void ComDataPacketLeitorPacket(QObject* sender, const QString& texto);

 private:
  std::unique_ptr<db::TQuery> parametros_;
};
