/*
 * Shows the error box and then aborts, so callers never resume.
 */
#include "core/u_kolva_mensagens.h"

#include "platform/rtl/exceptions.h"
#include "platform/ui/dialogs.h"

void ErroAborta(const QString& mensagem) {
  ui::MessageDlg(mensagem, ui::mtError, ui::mbOK);
  rtl::Abort();
}
