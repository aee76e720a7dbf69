#pragma once
// The our-number range check: after the issuing has taken a title's our-number it tells the user,
// in a modal message window, when the range that the bank gave the account is used up or nearly
// used up. It only informs; the slip goes on whatever it answers.
#include <QString>

#include "core/c_global_form.h"
#include "platform/ui/controls.h"

class TF_MensagemNossoNumero : public TF_Single_Form5 {
 public:
  explicit TF_MensagemNossoNumero(ui::TComponent* AOwner);
  ui::TLabel* lblMensagem = nullptr;   // the message, centred, word-wrapped, bold red
  ui::TLabel* Label1 = nullptr;        // how to stop the message until the range is renewed
  rtl::Variant SeqNumeroConta;         // the account the message is about
};

namespace collection {

// What the check reads of the bank and the account.
struct TFaixaNossoNumero {
  QString TipoNumeracao;     // "B" per bank, "C" per account
  double NumeroBoleto = 0;   // the last number used (0 when none)
  QString NomeBanco, NomeConta;
  rtl::Variant NossoNumeroFim;
  double QuantidadeRestaMsg = 0;
  int FlagMensagem = 0;
};

// The message for a range, empty when none is due; esgotada tells whether the next number lies
// beyond the range's end.
QString MensagemFaixaNossoNumero(const TFaixaNossoNumero& faixa, bool& esgotada);

}  // namespace collection

// banco and conta: the issuing's banco_NN and sequencial_conta. True when the next number lies
// beyond the range's end. Any failure is swallowed: the answer reached so far is returned.
bool VerificaFaixaNossoNumero(const rtl::Variant& banco, const rtl::Variant& conta);

// The same check in its two steps, for a caller that must end its transaction before a window
// shows: the message read (empty when none is due or the reading failed) and the window.
struct TAvisoFaixaNossoNumero {
  QString Mensagem;
  bool Esgotada = false;
};
TAvisoFaixaNossoNumero LeFaixaNossoNumero(const rtl::Variant& banco, const rtl::Variant& conta);
void MostraFaixaNossoNumero(const TAvisoFaixaNossoNumero& aviso, const rtl::Variant& conta);
