#pragma once
// The slip homologation guard. While a slip configuration (a species of collection on one
// account) is in homologation, every slip records a key of the configuration's values, scrambled
// by the text scrambler; once it is homologated, every slip's key is compared with the recorded
// one value by value, and each difference becomes a divergence row of the title and the session
// user, which makes the issuing refuse the slip.
#include <QString>
#include <QStringList>

#include "collection/boleto_linha.h"

namespace collection {

// What the guard reads of the slip about to be issued.
struct TEntradaHomologacao {
  TLinhaBoleto Linha;                  // the row of the slip selection
  TLinhaBoleto ParametrosFinanceiro;   // the company's financial parameters
  TLinhaBoleto Parametros;             // the company's sales parameters
  QString DadosAgencia;                // the six agency values, already joined with "|"
  QString PostoAgencia;
  QString Observacao;                  // the raw observation text
};

// The labels of the 58 values of the key (layout version 1), in key order.
const QStringList& RotulosChaveHomologacao();

// The plain key: 58 values, each the text of its source (empty for null), joined with "|".
QString MontaChaveHomologacao(const TLinhaBoleto& linha, const TLinhaBoleto& financeiro, const TLinhaBoleto& parametros,
                              const QString& dadosAgencia, const QString& postoAgencia, const QString& observacao);

// Runs the guard for one slip on the shared connection, without committing: first use records
// the key (and a history row) and warns that the account is in homologation; later uses compare.
// Database errors pass to the caller.
void ValidaHomologacaoBoleto(const TEntradaHomologacao& entrada);

// Whether the last run for this title by the session user left divergence rows.
bool ExisteDivergenciaHomologacao(double sequencialTitulo);

}  // namespace collection
