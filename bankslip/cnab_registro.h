#pragma once
// Fixed-width records of the remittance and return files (not part of the engine's public surface).
#include <QString>
#include <QStringView>

#include "bankslip/ztbancos.h"
#include "bankslip/ztremessa.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/strings.h"

namespace bankslip::cnab {

// One record, written field after field from the left. Every field passes through the field
// formatter. A number or an identifier wider than its field is refused with a message naming the
// field (cutting it would make the record name another title or account); free texts (names,
// addresses) are cut to their field as the layout says.
class Registro {
 public:
  // titulo: the title the record belongs to, named in the messages (nullptr for file records).
  Registro(int tamanho, const QString& banco, const TztTitulo* titulo);

  Registro& Literal(QLatin1StringView texto);
  // Left-aligned with blank fill, cut to n.
  Registro& Texto(const QString& texto, int n);
  // Left-aligned with blank fill; refused when wider than n.
  Registro& Identificador(const QString& texto, int n, const char* campo);
  // Right-aligned with zero fill; refused when it holds anything but digits or has more than n
  // digits besides leading zeros.
  Registro& Numero(QStringView valor, int n, const char* campo);
  // Right-aligned with zero fill, letters kept (the field formatter's [n]); refused when it has more
  // than n characters besides leading zeros.
  Registro& Alfanumerico(QStringView valor, int n, const char* campo);
  // A tax number (CPF or CNPJ) as Numero, after its punctuation (".", "-", "/" and blanks) is dropped.
  Registro& Documento(const QString& valor, int n, const char* campo);
  Registro& Inteiro(qint64 valor, int n, const char* campo);
  Registro& Brancos(int n);
  Registro& Zeros(int n);
  // Whole cents in n digits; a negative amount, an infinity or one too wide is refused.
  Registro& Valor(double valor, int n, const char* campo);
  // "ddmmyy" (anoCom4 false) or "ddmmyyyy"; an unset date (0) is written as zeros, or refused when
  // obrigatoria. "ddmmyy" holds the years 1970 to 2069 (as the return readers read them back); a date
  // outside them is refused.
  Registro& Data(rtl::TDateTime data, bool anoCom4, const char* campo, bool obrigatoria = false);
  // "hhmmss".
  Registro& Hora(rtl::TDateTime data);
  // The state right-aligned in 2 characters with blank fill.
  Registro& Estado(const QString& uf);
  // The payer's postal code in 8 digits, left-aligned with zero fill: a shorter code gets its zeros
  // on the right. A code of fewer than 5 or more than 8 digits, or with a character that is not a
  // digit, is refused.
  Registro& CEP(const QString& cep);
  // The record; its length is checked against the layout.
  QString Fim();

 private:
  [[noreturn]] void Recusar(const QString& motivo) const;
  void Reservar(qsizetype n) const;
  QString texto_;
  QChar* out_;
  int tamanho_;
  QString banco_;
  const TztTitulo* titulo_;
};

// Text of the occurrence for the error of an occurrence that a layout does not take.
[[noreturn]] void OcorrenciaInvalida(const TztTitulo& t);
// Bank code of a title's account as three digits.
QString CodigoBanco3(const TztTitulo& t);

// Characters ini to fim (counted from 1, both included) of a line; short lines give what they have.
inline QStringView Trecho(const QString& linha, int ini, int fim) {
  return QStringView(linha).mid(ini - 1, fim - ini + 1);
}
// The character at position pos (from 1); zero past the end of the line.
inline char16_t Caracter(const QString& linha, int pos) { return pos <= linha.size() ? linha[pos - 1].unicode() : u'\0'; }
inline QString TrechoTexto(const QString& linha, int ini, int fim) { return Trecho(linha, ini, fim).toString(); }

// Where a return line of 400 positions names its beneficiary's account (agency from 18 to 21,
// then the account and its digit, whose places differ by layout).
struct PosicoesConta {
  int contaIni, contaFim, digito;
};

// Whether the title read before names the beneficiary this line names (kind and number of its
// registration, agency, account and digit): the titles of one file are one beneficiary's, kept once.
inline bool MesmoCedente(const TztTitulo* anterior, TTipoInscricao inscricao, const QString& l, PosicoesConta p) {
  if (!anterior) return false;
  const TztCedente& c = anterior->Cedente();
  return c.TipoInscricao == inscricao && c.NumeroCPFCGC == Trecho(l, 4, 17) &&
         c.ContaBancaria().CodigoAgencia == Trecho(l, 18, 21) &&
         c.ContaBancaria().NumeroConta == Trecho(l, p.contaIni, p.contaFim) &&
         c.ContaBancaria().DigitoConta == Trecho(l, p.digito, p.digito);
}
// The text, or the same value of the title before when it reads the same: a field that repeats down
// a return file (the portfolio, the rejection reasons, one payer's titles one after another) is held
// once instead of once a title.
inline QString Repetido(QStringView texto, const QString& anterior) {
  return texto == anterior ? anterior : texto.toString();
}

// One line of a return file as its fields are read. A field that is not what it holds (a letter in
// a number, a sign on an amount, an impossible date, a line cut short) fails with the line, the
// positions and the field named.
class LinhaRetorno {
 public:
  // numero: the line's number in the file, from 1.
  LinhaRetorno(const QString& texto, int numero) : texto_(texto), numero_(numero) {}
  const QString& Texto() const { return texto_; }
  // A record of another length than the layout's is refused.
  const LinhaRetorno& ConfereTamanho(int tamanho) const;
  // A whole number of digits only (blanks around it allowed when aparar).
  qint64 Inteiro(int ini, int fim, const char* campo, bool aparar = false) const;
  // An amount in whole cents, as a value; never negative.
  double Valor(int ini, int fim, const char* campo, bool aparar = false) const {
    return double(Inteiro(ini, fim, campo, aparar)) / 100.0;
  }
  // A date "ddmmyy" (a year above 69 is 19yy, any other 20yy) or "ddmmyyyy". Zeros or blanks, which
  // the banks write for dates that do not apply (no credit yet), read as no date (0).
  rtl::TDateTime Data(int ini, int fim, const char* campo) const;

 private:
  [[noreturn]] void Erro(int ini, int fim, const char* campo, const QString& motivo) const;
  const QString& texto_;
  int numero_;
};

// The lines of a remittance gathered in a list (the rule classes' GerarRemessa).
class SaidaLista : public TztSaidaRemessa {
 public:
  QStringList linhas;

 protected:
  void Escrever(const QString& linha) override { linhas.append(linha); }
};

// The CNAB400 files of banks 341 and 653 (one layout; codigo and nome are the class's own).
bool GerarRemessaCNAB400Itau(TztCobranca& cobranca, TztSaidaRemessa& saida, const QString& codigo,
                             const QString& nome);
bool GerarRemessaCNAB400Itau(TztCobranca& cobranca, rtl::TStringList& remessa, const QString& codigo,
                             const QString& nome);
bool LerRetornoCNAB400Itau(TztCobranca& cobranca, TztLinhasRetorno& retorno, const QString& codigo,
                           const QString& nome);
// The CNAB240 and CNAB400 files of bank 104.
bool GerarRemessa104(TztCobranca& cobranca, TztSaidaRemessa& saida);
bool GerarRemessa104(TztCobranca& cobranca, rtl::TStringList& remessa);
bool LerRetorno104(TztCobranca& cobranca, TztLinhasRetorno& retorno);

}  // namespace bankslip::cnab
