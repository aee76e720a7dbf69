#pragma once
// The issued slips of the titles receivable: each rendered PDF stored with its typed line and
// instruction lines, the current slip of a title written back to a file, and the output (open or
// print) of one stored slip or of the merged slips of one issuing call.
//
// Every file this writes goes into the user's private temporary folder, created exclusively under
// the base name of the name it was given (a name from the database never reaches a folder of its own).
#include <QString>
#include <QStringList>

namespace collection {

struct TBoletoGerado {
  QString Caminho;            // the PDF file
  QString Origem;             // "M" or "A"
  QString MensagemCompleta;   // the instruction lines as printed
  QString LocalPagamento;     // cut to 70 characters when stored
  QStringList Linhas;         // the eight stored instruction lines
  QString LinhaDigitavel;
  QString Justificativa;
  double Valor = 0;
  double SequencialTitulo = 0;
};

// Stores the slip on the shared connection: on the credit-bureau listing item when idSerasaPefinItem
// is not 0, otherwise as a new stored slip of the title with the title's typed line, both or neither
// (committed together outside a transaction; inside the caller's, left to its commit). Errors pass
// to the caller.
bool GravaBoletoGerado(const TBoletoGerado& boleto, double idSerasaPefinItem);

// Whether the title has a stored slip.
bool ExisteBoletoGerado(double sequencialTitulo);

// The title's current (latest) slip written to a new file; empty when it has none or on any error.
QString CarregarBoleto(double sequencialTitulo);

// Hands a slip's file to the PDF viewer, or to the printer when imprimir; where this computer has no
// program to take it, the file moves from this process's folder to the user's private temporary
// folder (GuardaArquivo), which outlives the program, and the clerk is told where it is.
void EntregaBoleto(const QString& caminho, bool imprimir);

// Opens (visualizar) or prints the title's current slip through the shell; False when it has none
// or on any error.
bool ImprimeBoletoGerado(double sequencialTitulo, bool visualizar);

// Merges the slips of one call, in their order, into a new "Merge.pdf" and opens it (the user's
// document mode "V", or imprimir 0) or prints it. An empty list is "Nenhum Boleto a Ser Impresso!":
// an exception turned into False when pelaTelaTituloReceber, otherwise an information box and True.
// Never passes an error on.
bool ImprimeBoletosGerados(const QStringList& boletos, int imprimir, bool pelaTelaTituloReceber);

}  // namespace collection
