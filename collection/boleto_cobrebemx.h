#pragma once
// Slips made by the outside slip component "CobreBemX.ContaCorrente" for accounts that ask for it:
// the title is handed to the component, which prints it without preview. Nothing is stored.
#include <QString>

#include "collection/boleto_linha.h"
#include "collection/boleto_observacao.h"
#include "platform/rtl/exceptions.h"

namespace collection {

struct TEntradaCobreBemX {
  TLinhaBoleto Linha;                  // the row of the slip selection
  QString NossoNumero;                 // the title's our-number (bank 104: already without its first character)
  double CodigoBanco = 0;
  rtl::Variant BancoCorrespondente;
  QString CalculoMora, CalculoMulta;   // configuration calculo_mora and calculo_multa
  rtl::Variant DescontoAbatimentoBoleto;   // of the sales parameters
  TDadosTituloObservacao DadosObservacao;
  rtl::TDateTime Hoje = 0;
};

// Builds the component's document and prints it. An empty or zero our-number fails with
// "Nosso Número em branco ou Inválido (...)" (raised as rtl::Exception; the caller chooses the form).
void EmiteBoletoCobreBemX(const TEntradaCobreBemX& e);

// The failure of an empty or zero our-number.
class ENossoNumeroInvalido : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

}  // namespace collection
