#pragma once
// The Bradesco cheque-custody remittance file: fixed 250-character records ended by CR LF, in the
// Windows-1252 code page: one header, one detail per cheque, one trailer.
#include <QString>

#include "custody/custodia_host.h"
#include "platform/db/dataset.h"
#include "platform/rtl/datetime.h"

// Writes the remittance file of the window held at janela. A file name longer than 21 characters,
// or a cheque whose CMC-7 is not 30 digits, is refused with an error box and the silent abort. The
// file is written aside and moved into place, so a failure leaves any earlier file untouched.
void GeraRemessaCustodiaBradesco(TCustodiaHost* const* janela);

// The value trimmed of blanks; kind "N" zero-padded on the left, "A" blank-padded on the right, up
// to tamanho; with corta, then cut to its first tamanho characters.
QString PreencheCampo(const QString& valor, const QString& tipo, int tamanho, bool corta = true);
// True when the name trimmed of blanks is not empty and the name has at most 21 characters.
bool NomeArquivoCustodiaValido(const QString& nome);

// One cheque row of the remittance as the records need it (texts as the dataset gives them).
struct TChequeRemessaCustodia {
  QString codigoEmpresaCustodia, codigoFilialCustodia;
  QString codigoAgencia, numeroConta, digito;
  QString codigoBarra;            // the stored 30-digit CMC-7
  QString valorCheque;            // digits in hundredths
  rtl::TDateTime data = 0, vencimento = 0;
  bool emitenteCliente = false;   // CODIGO_CLIENTE_EMITENTE set
  QString tipoPessoa, cgc;
  QString idCustodiaCheque, idCustodiaChequeItem, sequencialLinha;
  QString qtdeRegistros, valorTotal, totalLinhas;
};

// The current row of the cheque dataset (a missing field raises the dataset's error).
TChequeRemessaCustodia LeChequeRemessaCustodia(const db::TDataSet& cheques);

// The three records, 250 characters each, without the line break. The header takes the account
// fields of the first cheque, the trailer the totals of the last (an empty row for an empty batch).
QString RegistroHeaderCustodia(rtl::TDateTime dataEnvio, const TChequeRemessaCustodia& primeiro);
QString RegistroDetalheCustodia(const TChequeRemessaCustodia& cheque);
QString RegistroTrailerCustodia(rtl::TDateTime dataEnvio, const TChequeRemessaCustodia& ultimo);
