#pragma once
// The free observation text of a bank or of a current account, printed among a slip's instruction
// lines, with its placeholders ("<numero nota>", "<valor multa>", ...) replaced by the title's values.
#include <QString>

#include "collection/boleto_linha.h"

namespace collection {

// The observation row of a bank: the account's own text when the account uses one, else the bank's.
struct TObservacaoBanco {
  rtl::Variant Observacao;   // OBSERVACAO_BOLETO, Null when neither has one
  int GerarObsPadraoVariaveis = 0;
  bool Existe() const { return !Observacao.isNull(); }
};

// banco: the slip's correspondent bank when it has one, else the title's bank; conta: the
// account of the slip (SEQ_CONTA_CORRENTE_DEFAULT).
TObservacaoBanco LeObservacaoBanco(double banco, const rtl::Variant& conta);

// What the placeholders read of the title beyond the selection row.
struct TDadosTituloObservacao {
  QString NotaSaida;             // the title's invoice number (first related invoice), empty when none
  QString NumeroPedido;          // the order number of the same relation, empty when none
  QString CodigoCliente;         // KOLVA_FIN.TITULO_RECEBER.CODIGO_CLIENTE
  QString CodigoRepresentante;   // KOLVA_FIN.TITULO_RECEBER.CODIGO_REPRESENTANTE
};
TDadosTituloObservacao LeDadosTituloObservacao(double sequencialTitulo);
// Whether an observation text holds a placeholder that reads them (an observation without one
// needs nothing of the title beyond the selection row).
bool PedeDadosTituloObservacao(const QString& observacao);

// Which placeholders the observation held; the slip mapping reads them. They start at 0 for
// every title, so one title's observation never speaks for the next title.
struct TSinaisObservacao {
  int ObservacaoValorAbatimento = 0;
  int ObservacaoDiasProtesto = 0;
};

// Replaces the placeholders, in their fixed order, with the values of the selection row.
// gerarPadrao 1 writes the standard sentences for the abatement and protest placeholders;
// opcaoValor is the issuing's value option (the abatement sentence is given only under 0).
// A step that fails leaves the text as it received it, and the next step goes on.
QString SubstituiVariaveisObservacao(QString texto, const TLinhaBoleto& linha, const TDadosTituloObservacao& dados,
                                     int gerarPadrao, int opcaoValor, TSinaisObservacao& sinais);

}  // namespace collection
