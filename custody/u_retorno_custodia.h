#pragma once
// The Bradesco cheque-custody return file: its header is checked against the custody account of
// the return being recorded, and each cheque line becomes a return item of the host's item dataset.
#include <QString>

#include "custody/custodia_host.h"

// Reads the return file named by the master row of the window held at janela and appends one
// return item per cheque line to the window's item dataset, then applies its cached updates (no
// commit). Every refusal shows its box, puts the master row back into editing and ends with the
// silent abort; a refused line also cancels the items appended from the file.
void LeRetornoCustodiaBradesco(TCustodiaHost* const* janela);

// The text from its first character that is not "0"; empty when it is empty or all zeros.
QString RemoveZerosEsquerda(const QString& texto);

// What the header line of a return file says about the account.
enum class TCabecalhoRetornoCustodia { Ok, LayoutInvalido, OutraAgencia, OutraConta };
TCabecalhoRetornoCustodia VerificaCabecalhoRetornoCustodia(const QString& linha, double codigoAgencia,
                                                           double numeroConta);
// A trailer: positions 1-47, trimmed, empty or nothing but the digit "9".
bool LinhaTrailerRetornoCustodia(const QString& linha);
// The custody item number of a cheque line (positions 132-144 without leading zeros); empty when absent.
QString ItemRetornoCustodia(const QString& linha);
// The cheque text of a line: positions 1-53 trimmed.
QString ChequeRetornoCustodia(const QString& linha);
