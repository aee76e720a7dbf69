#pragma once
// The port setup dialog of the serial-port kit (TComPort::ShowSetupDialog).
#include "platform/serial/comport.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace serial {

class TComSetupForm : public ui::TForm {
  Q_OBJECT
 public:
  explicit TComSetupForm(TComPort* port);

  // Copies the dialog's choices into the port.
  void ApplyTo(TComPort& port) const;

  ui::TComboBox* cbPorta;
  ui::TComboBox* cbVelocidade;
  ui::TComboBox* cbBitsDados;
  ui::TComboBox* cbBitsParada;
  ui::TComboBox* cbParidade;
  ui::TComboBox* cbControleFluxo;
  ui::TButton* btnOk;
  ui::TButton* btnCancelar;
};

}  // namespace serial
