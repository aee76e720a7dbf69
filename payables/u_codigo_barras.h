#pragma once
// Slip codes of the payment modality: the checks of a typed bar code or typed line, the typed line
// of a bank slip turned into its bar code, the collection bar code of utility bills and taxes (first
// digit 8) decoded with its value, typed-line blocks and due date, and the split of a slip code into
// the modality row's slip columns by the slip field configuration of its bar-code type.
//
// The check digits are those of the shared routines (core/rotinas.h). A refusal is an ECodigoBoleto
// whose message is the one the window shows in its error box before the silent abort; the check-digit
// routines' own conversion error (a character that is not a digit) passes through unchanged.
#include <QString>
#include <vector>

#include "platform/db/dataset.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/variant.h"

class ECodigoBoleto : public rtl::Exception {
 public:
  using Exception::Exception;
};

// The layout choice of a slip sub-tab (its item index, also the TIPO of the configuration).
enum TLayoutCodigo { lcCodigoBarra = 0, lcLinhaDigitavel = 1 };

// The collection bar code decoded.
struct TCodBarFEBRABAN {
  QString codigoBarra;
  QString linhaDigitavelBloco1;
  QString linhaDigitavelBloco2;
  QString linhaDigitavelBloco3;
  QString linhaDigitavelBloco4;
  rtl::TDateTime DataVencimento = 0;
  double Valor = 0;
  // The four blocks side by side: the 48-digit typed line.
  QString LinhaDigitavel() const {
    return linhaDigitavelBloco1 + linhaDigitavelBloco2 + linhaDigitavelBloco3 + linhaDigitavelBloco4;
  }
};

// Whether a slip sub-tab checks the code typed for this payment form. banco is the paying bank;
// leiaute its layout (bank 237 has a sub-tab for "CNAB 240" and one for every other layout).
bool FormaValidaCodigoBoleto(int banco, const QString& leiaute, const QString& forma);

// Checks a code typed into a slip sub-tab in the given layout: its length and its check digits.
// Throws ECodigoBoleto with the window's message; an empty code passes.
void VerificaCodigoBoleto(const QString& codigo, int layout);

// The 44-digit bar code of a 47-digit bank-slip typed line: bank and currency, the general check
// digit, due factor and value, then the free field without the three field check digits.
QString LinhaDigitavelParaCodigoBarra(const QString& linha);

// Decodes a collection bar code (Throws ECodigoBoleto for a code of more than 44 characters or a
// wrong general check digit). dataEmissao is the issue date of the title payable: a due date read
// from the free field counts only when it is not earlier.
TCodBarFEBRABAN DecodificaCodBarFEBRABAN(const QString& codigo, rtl::TDateTime dataEmissao);

// Whether a stored collection bar code (exactly 44 characters) carries a due date that is not earlier
// than the issue date. No check digit is tested.
bool TemVencimentoCodBarFEBRABAN(const QString& codigo, rtl::TDateTime dataEmissao);

// The modulus of a collection code by its third digit: 10 for 6 and 7, 11 otherwise.
int ModuloArrecadacao(const QString& codigo);

// The check of one block of a collection typed line left in the typed-line layout; bloco1 is the
// first block as it stands. Empty blocks pass.
enum class TErroBloco { Nenhum, Tamanho, Bloco1, Digito };
TErroBloco VerificaBlocoArrecadacao(const QString& bloco, const QString& bloco1);
QString MensagemErroBloco(TErroBloco erro);
// The bar code of four full blocks: the first 11 characters of each; empty unless they make 48.
QString CodigoBarraDosBlocos(const QString& b1, const QString& b2, const QString& b3, const QString& b4);

// One field of the slip field configuration.
struct TCampoConfigBoleto {
  QString nomeCampo;
  QString descricao;
  int posicao = 0;
  int tamanho = 0;
  int ordem = 0;
};
struct TConfigBoleto {
  std::vector<TCampoConfigBoleto> campos;  // in ORDEM order
  int posicaoMaxima = 0;                   // the last position a field reaches
};

// The configuration of a bar-code type for a layout, read from KOLVA_FIN.V_CONFIG_BOLETO.
TConfigBoleto LeConfigBoleto(const rtl::Variant& idTipoCodBar, int layout);

// Whether a column of the modality row may receive a piece of a slip code: the slip columns only,
// never the row's keys, its title, its paying bank or its payment form.
bool EhColunaBoleto(const QString& coluna);

// Splits the code into the row's columns by the configuration. The row must be in editing or
// insertion. A code shorter than the configuration reaches, a configured column that is not a slip
// column or not a column of the row, or a piece its column cannot take, is refused with nothing
// changed. A configuration without fields writes nothing.
void DivideCodigoBoleto(db::TDataSet& linha, const TConfigBoleto& config, const QString& codigo);
