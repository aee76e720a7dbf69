#pragma once
// What the host's custody windows lend to the custody routines. The host's remittance and return
// windows implement this interface; the exports receive the address of the host's variable that
// holds such a window and hand it on unchanged.
#include <QString>

#include "platform/db/query.h"

class TCustodiaHost {
 public:
  virtual ~TCustodiaHost() = default;
  // Remittance window: the full path and name of the file to write. (The return window names its
  // file in the master row, NOME_ARQUIVO.)
  virtual QString NomeArquivo() const = 0;
  // Remittance window: the batch being sent (DATA_ENVIO), positioned on it.
  // Return window: the return being recorded (NOME_ARQUIVO, CODIGO_AGENCIA, NUMERO_CONTA,
  // ID_CUSTODIA_CHEQUE_RETORNO).
  virtual db::TQuery* Master() const = 0;
  // Remittance window: the cheques of the batch, in file order.
  // Return window: the return items, with cached updates and the host's update object.
  virtual db::TQuery* Itens() const = 0;
};
