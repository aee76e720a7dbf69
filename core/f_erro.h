#pragma once
// TF_Erro: the error window and the library's exception handler. Every exception that escapes an event
// handler of the library's windows reaches Translate (DBSync makes it the application object's
// exception handler): the database turns the raw text into a user message, shown in the window with
// the raw text kept as the technical message; errors of the on-line accounting posting ("CTB_ONLINE"
// in the message) list the recorded accounting inconsistencies instead and then clear them.
#include <QString>
#include <exception>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/menus.h"

class TF_Erro : public ui::TForm {
 public:
  explicit TF_Erro(ui::TComponent* AOwner, const QString& name = QStringLiteral("F_Erro"));

  ui::TImage* Image1 = nullptr;
  ui::TImage* Image2 = nullptr;
  ui::TMemo* Memo1 = nullptr;                 // the user message
  ui::TSpeedButton* SpeedButton1 = nullptr;   // "&OK"
  ui::TPopupMenu* PopupMenu1 = nullptr;
  ui::TMenuItem* Copiarinformaestcnicas1 = nullptr;   // "Copiar informações técnicas"
  ui::TMenuItem* Fechar1 = nullptr;                   // "Fechar", Enter

  // The exception handler. Shows exactly one window per error and never raises.
  void Translate(ui::TObject* Sender, const std::exception& E);
  void Translate(const std::exception& E) { Translate(nullptr, E); }

  // Closes the window with OK (SpeedButton1 and Fechar1).
  virtual void SpeedButton1Click(ui::TObject* Sender);
  // Puts the shown and the technical message on the clipboard.
  virtual void Copiarinformaestcnicas1Click(ui::TObject* Sender);

  // The raw message of the last error shown.
  const QString& MensagemTecnica() const { return sMensagemTecnica; }

 private:
  void MostraMensagem(const QString& mensagem);
  void TrataContabilizacao();
  QString sMensagemTecnica;
};

extern TF_Erro* F_Erro;

// The message of an exception (the library's exceptions carry their own text).
QString MensagemDaExcecao(const std::exception& E);
