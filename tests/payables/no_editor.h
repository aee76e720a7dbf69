#pragma once
// The titles payable editor as the clerk reaches it: the list opened on one title, "Altera" pressed.
#include <functional>

#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "platform/ui/application.h"
#include "platform/ui/testkit.h"

// Runs fn inside the editor opened on `titulo`; the editor is closed after (unless fn closed it),
// its changes cancelled first unless `cancela` is false.
inline void NoEditorDoTitulo(ui::testkit::Script& teste, int titulo, const std::function<void()>& fn, bool cancela = true) {
  if (!F_Titulo_Pagar) F_Titulo_Pagar = ui::Create<TF_Titulo_Pagar>(&ui::Application());
  F_Titulo_Pagar->AbreTitulo(titulo);
  teste.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::TForm&) {
    fn();
    if (!F_Titulo_Pagar_Detalhe->Visible()) return;
    if (cancela) {
      F_Titulo_Pagar->Q_TituloPagar->Cancel();
      F_Titulo_Pagar->Q_TituloPagar->CancelUpdates();
    }
    F_Titulo_Pagar_Detalhe->Close();
  });
  F_Titulo_Pagar->B_Altera->Click();
}
