#pragma once
// One row of the slip selection turned into the properties of the slip engine's title, with the
// rules by bank, billing method and value option, the printed instruction lines and the eight
// instruction lines stored with the slip.
#include <QString>
#include <QStringList>

#include "bankslip/ztcobranca.h"
#include "collection/boleto_linha.h"
#include "collection/boleto_observacao.h"

namespace collection {

// Everything the mapping reads besides the selection row.
struct TContextoMapeamento {
  int OpcaoValor = 0;              // 0 original value, 1 open value, 2 updated value at the base date
  QString MetodoFaturamento;       // configuration calculo_faturamento ("METODO_B", ...)
  QString CalculoMora;             // configuration calculo_mora
  QString NumeroBoletoTitulo;      // the title's our-number
  rtl::TDateTime Agora = 0;        // the processing date and time
  TLinhaBoleto Agencia;            // the agency row of the account and of the correspondent account
  TLinhaBoleto DadosCedente;       // the beneficiary company (CEDENTE, CGC, ENDERECO, ...)
  TLinhaBoleto Parametros;         // sales parameters of the company (DESCONTO_ABATIMENTO_BOLETO)
  TLinhaBoleto ParametrosFinanceiro;   // financial parameters (IMPRIME_COMPROVANTE_ENTREGA); empty: none
  TObservacaoBanco Observacao;     // the bank's (or account's) observation
  TDadosTituloObservacao DadosObservacao;
};

// What the issuing keeps of the mapping of one title.
struct TResultadoMapeamento {
  QStringList InstrucoesGravadas;   // always eight lines of at most 70 characters
  QString DadosAgenciaBoleto;       // six agency values joined with "|"
  QString PostoAgencia;
  QString ObservacaoBoleto;         // the raw observation text, empty when none
  TSinaisObservacao Sinais;
};

// Fills boleto from the row. The issuing gives every title a new slip title, so no property of
// the previous title's slip carries over; the slip's own defaults apply where a rule sets nothing.
// A beneficiary code that is not a number raises rtl::EConvertError.
TResultadoMapeamento MapeiaBoleto(bankslip::TztTitulo& boleto, const TLinhaBoleto& linha,
                                  const TContextoMapeamento& contexto);

// The eight stored lines: from the observation text when it is not blank (sentence by sentence,
// each ending at its full stop), else from the slip's instruction lines.
QStringList InstrucoesGravadas(const QString& observacao, const rtl::TStringList& instrucoes);

}  // namespace collection
