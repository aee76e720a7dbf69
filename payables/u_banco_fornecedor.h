#pragma once
// The supplier's bank in the payment modality: the supplier's default bank of a row, the default
// bar-code type of a bank, the write-back of the row's bank, branch and account into the supplier
// register, and the tax payment code of a row read from the human-resources register.
#include <QString>

#include "platform/db/dataset.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/variant.h"

class EDadosFornecedor : public rtl::Exception {
 public:
  using Exception::Exception;
};

// The first bank that is set of: the saved modality row (key modalidade), the title's supplier, one
// active account of the supplier's entity. Null when the title does not exist or none has a bank.
rtl::Variant BancoPadraoFornecedor(const rtl::Variant& titulo, const rtl::Variant& modalidade);

// The bank's default bar-code type (CODIGO_BARRA_PADRAO = 1; the first the database returns when
// several are marked), 0 when it has none.
double TipoCodBarPadrao(const rtl::Variant& banco);

// Writes the row's CODIGO_BANCO_FORNECEDOR, CODIGO_AGENCIA_FORNECEDOR, DIGITO_AGENCIA_FORNECEDOR,
// CONTA_CORRENTE_FORNECEDOR and DIGITO_CONTA_FORNECEDOR into the supplier register. Branch and
// account are written as the text they are, leading zeros kept; a bank, branch or account holding
// anything but digits is refused (EDadosFornecedor naming the field) before anything is written.
void AtualizaBancoFornecedor(const db::TDataSet& linha, const rtl::Variant& fornecedor);

// The "&Atualizar Fornecedor" button for the bank data: asks, writes, says "Dados atualizados!"; a
// failure warns "Não foi possível atualizar os dados no cad. do forncedor!" with its reason and ends
// in the silent abort. Returns false when the user declined.
bool AtualizaCadastroFornecedor(const db::TDataSet& linha, const rtl::Variant& fornecedor);

// The exit of a tax payment code: for a code that is set and not 0, the register row of that code
// gives the row's ID_PARAMETRO_PAGAMENTO_INSS and DESCRICAO_PARAMETRO_PAG_INSS; a code that is not
// in the register shows "Código de Pagamento não localizado!" and clears both. A failure of the
// reading leaves the row as it was. The row must be in editing or insertion.
void BuscaCodigoPagamento(db::TDataSet& linha);
