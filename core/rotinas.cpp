/*
 * General helpers for text, dates, rounding and check digits, written as free functions that keep
 * no state between calls. The text routines count positions from 1 and strip only the space
 * character. The bar code and payment line checks read through Digito, so a stray character raises
 * a conversion error, whereas the tax number checks first filter the text and answer false.
 */
#include "core/rotinas.h"
#include "core/centavos.h"

#include <dlfcn.h>

#include <QFileInfo>
#include <cmath>
#include <limits>

#include "platform/db/adapter/decimal.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/messages.h"

namespace {

const QChar kBranco = QLatin1Char(' ');

bool EhDigito(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The digit at a 1-based position; missing trailing positions count as zero, anything else that
// is not a decimal digit is a conversion error.
int Digito(const QString& texto, int posicao) {
  if (posicao > texto.size()) return 0;
  const QChar c = texto.at(posicao - 1);
  if (!EhDigito(c))
    throw rtl::EConvertError(rtl::InvalidIntegerMessage(c));
  return c.unicode() - '0';
}

// Modulus-10 field digit: weights 2,1,2,1... from the right, two-digit products add their digits.
int DVCampoModulo10(const QString& linha, int primeiro, int ultimo) {
  // For the field 123456789 the products from the right are 18, 8, 14, 6, 10, 4, 6, 2, 2. Their
  // digits add up to 43, the remainder is 3 and the check digit is 7.
  int soma = 0;
  int peso = 2;
  for (int i = ultimo; i >= primeiro; --i) {
    const int produto = Digito(linha, i) * peso;
    soma += produto / 10 + produto % 10;
    peso = peso == 2 ? 1 : 2;
  }
  const int resto = soma % 10;
  return resto == 0 ? 0 : 10 - resto;
}

}  // namespace

QString TrimEsquerda(const QString& texto) {
  int i = 0;
  while (i < texto.size() && texto.at(i) == kBranco) ++i;
  return texto.mid(i);
}

QString TrimDireita(const QString& texto) {
  int n = texto.size();
  while (n > 0 && texto.at(n - 1) == kBranco) --n;
  return texto.left(n);
}

QString TrimTexto(const QString& texto) { return TrimEsquerda(TrimDireita(texto)); }

QString ReplicaCaracter(QChar caractere, int n) { return n <= 0 ? QString() : QString(n, caractere); }

QString ReplicaTexto(const QString& texto, int n) { return n <= 0 ? QString() : texto.repeated(n); }

QString EspacosTexto(int n) { return ReplicaCaracter(kBranco, n); }

QString ZerosEsquerda(const QString& texto, int n) {
  // Text longer than n is trimmed but not cut, because a negative count of zeros yields an empty
  // prefix.
  return ReplicaCaracter(QLatin1Char('0'), n - static_cast<int>(texto.size())) + TrimTexto(texto);
}

QString ApagaTexto(const QString& texto, int posicao, int quantidade) {
  // A position outside the text or a count below 1 leaves it unchanged; a count running past the
  // end removes up to the end.
  if (posicao < 1 || posicao > texto.size() || quantidade <= 0) return texto;
  QString r = texto;
  r.remove(posicao - 1, quantidade);
  return r;
}

rtl::TDateTime IncMes(int meses, rtl::TDateTime data) {
  static const int kDiasMes[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int ano = 0, mes = 0, dia = 0;
  rtl::DecodeDate(data, ano, mes, dia);
  if (meses > 0) {
    // One month at a time, after December comes January of the next year.
    const int total = (mes - 1) + meses;
    // Counting months from 0 lets the division carry the year: November plus 3 gives 10 + 3 = 13,
    // so one year more and month 2.
    ano += total / 12;
    mes = total % 12 + 1;
  }
  // Keeps the day within the target month: 31 January plus one month is 28 February. The table has
  // no leap years, and the limit applies even when no months are added.
  if (dia > kDiasMes[mes - 1]) dia = kDiasMes[mes - 1];
  return rtl::EncodeDate(ano, mes, dia);
}

// An empty text counts as all digits, so callers that need a value must test for that themselves.
bool SoDigitos(const QString& texto) {
  for (QChar c : texto)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

QString SoNumeros15(const QString& texto) {
  QString digitos;
  for (QChar c : texto)
    if (EhDigito(c)) digitos.append(c);
  if (digitos.isEmpty()) return QStringLiteral("000000000000000");
  bool ok = false;
  // Fifteen is a minimum width: "12.345-6" becomes "000000000123456", and longer numbers keep all
  // their digits. Beyond the 64-bit range the conversion fails and throws.
  const qlonglong numero = digitos.toLongLong(&ok);
  if (!ok) throw rtl::EConvertError(rtl::InvalidIntegerMessage(digitos));
  return QStringLiteral("%1").arg(numero, 15, 10, QLatin1Char('0'));
}

double ArredondaCentavos(double valor) {
  return db::adapter::DecimalToDouble(db::adapter::RoundDecimal(db::adapter::DecimalOf(valor), 2));
}

double Arredonda(double valor, int casas) {
  // The product and its rounding are taken in extended precision; nearbyintl follows the current
  // rounding mode, which is round-half-to-even.
  const long double p = powl(10.0L, static_cast<long double>(casas));
  // Halves go to the even neighbour: 0.125 with two places is 12.5, which becomes 12 and returns
  // 0.12. The Arredonda used by the formulas would give 0.13.
  const long double x = nearbyintl(static_cast<long double>(valor) * p);
  return static_cast<double>(x / p);
}

QString CaminhoModulo() {
  Dl_info info{};
  // Looks up the module that contains this very function, so inside a shared library the result is
  // the library's path and not that of the host program.
  if (dladdr(reinterpret_cast<const void*>(&CaminhoModulo), &info) == 0 || info.dli_fname == nullptr)
    return QString();
  return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath();
}

bool ValidaDVCodigoBarras(const QString& codigo) {
  int soma = 0;
  int peso = 2;
  for (int i = 44; i >= 1; --i) {
    // Position 5 holds the check digit itself and must neither enter the sum nor advance the
    // weight, which runs from 2 to 9 and starts over.
    if (i == 5) continue;
    soma += Digito(codigo, i) * peso;
    peso = peso == 9 ? 2 : peso + 1;
  }
  const int dvInformado = Digito(codigo, 5);
  if (codigo.size() < 5) return false;
  const int resto = soma % 11;
  // Remainders 0 and 1 would give 11 and 10, which are not single digits, so they become 1. A
  // remainder of 3 gives 8.
  const int dvCalculado = (resto == 0 || resto == 1 || resto == 10) ? 1 : 11 - resto;
  return dvInformado == dvCalculado;
}

bool ValidaLinhaDigitavel(const QString& linha) {
  struct Campo {
    int primeiro, ultimo, dv;
  };
  static const Campo kCampos[3] = {{1, 9, 10}, {11, 20, 21}, {22, 31, 32}};
  bool certo = true;
  for (const Campo& campo : kCampos) {
    const int calculado = DVCampoModulo10(linha, campo.primeiro, campo.ultimo);
    const int informado = Digito(linha, campo.dv);
    // The length test is needed because Digito reads missing positions as 0, which could match a
    // calculated 0. The loop goes on after a mismatch, so a bad character in a later field still
    // throws.
    if (linha.size() < campo.dv || calculado != informado) certo = false;
  }
  return certo;
}

QString DVModulo11Peso7(const QString& numero) {
  static const int kPesos[7] = {2, 7, 6, 5, 4, 3, 2};
  const QString n = ZerosEsquerda(numero, 7);
  int soma = 0;
  // For 1234567 the sum is 2+14+18+20+20+18+14 = 106, the remainder is 7 and the digit is 4.
  for (int i = 0; i < 7; ++i) soma += Digito(n, i + 1) * kPesos[i];
  const int resto = soma % 11;
  return QString::number(resto <= 1 ? 0 : 11 - resto);
}

int Modulo10_11(const QString& texto, int modulo) {
  if (modulo != 10 && modulo != 11) return 0;
  int soma = 0;
  int peso = 2;
  for (qsizetype i = texto.size() - 1; i >= 0; --i) {
    const QChar c = texto.at(i);
    // Punctuation is skipped without advancing the weight, so "12-3" counts as "123". With modulus
    // 11 that is 6+6+4 = 16, remainder 5, digit 6.
    if (!EhDigito(c)) continue;
    const int produto = (c.unicode() - '0') * peso;
    if (modulo == 10) {
      soma += produto / 10 + produto % 10;
      peso = peso == 2 ? 1 : 2;
    } else {
      soma += produto;
      peso = peso == 9 ? 2 : peso + 1;
    }
  }
  const int resto = soma % modulo;
  if (resto == 0) return 0;
  if (modulo == 10) return 10 - resto;
  return resto == 1 ? 0 : 11 - resto;
}

namespace {

// The digits of a tax number without its punctuation; empty when it holds anything else.
QString DigitosDocumento(const QString& numero) {
  QString d;
  for (const QChar c : numero) {
    // Digits of other scripts are refused because the later arithmetic subtracts '0' from the
    // character code. An empty result then fails the callers' length test.
    if (c.isDigit() && c.unicode() < 128) d.append(c);
    else if (c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('/') || c == QLatin1Char(' ')) continue;
    else return {};
  }
  return d;
}

bool UmSoDigito(const QString& d) {
  for (const QChar c : d)
    if (c != d.at(0)) return false;
  return true;
}

// Modulus 11 over the first n digits with the given weights; remainders below 2 give 0.
int DigitoDocumento(const QString& d, int n, const int* pesos) {
  int soma = 0;
  for (int i = 0; i < n; ++i) soma += (d.at(i).unicode() - '0') * pesos[i];
  const int resto = soma % 11;
  return resto < 2 ? 0 : 11 - resto;
}

}  // namespace

bool TCheckCPF(const QString& numero) {
  const QString d = DigitosDocumento(numero);
  // Repeated digits are refused explicitly because they can satisfy the arithmetic: eleven ones
  // give 54 and 65, both with remainder 10 and so digit 1.
  if (d.size() != 11 || UmSoDigito(d)) return false;
  static const int p1[] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
  static const int p2[] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
  return DigitoDocumento(d, 9, p1) == d.at(9).unicode() - '0' && DigitoDocumento(d, 10, p2) == d.at(10).unicode() - '0';
}

bool TCheckCGC(const QString& numero) {
  const QString d = DigitosDocumento(numero);
  if (d.size() != 14 || UmSoDigito(d)) return false;
  static const int p1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  static const int p2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  // The second digit is calculated over 13 positions, including the first check digit, so both
  // must agree with the number.
  return DigitoDocumento(d, 12, p1) == d.at(12).unicode() - '0' && DigitoDocumento(d, 13, p2) == d.at(13).unicode() - '0';
}
