#pragma once
// Rotinas: stateless helpers on texts, dates and numbers, and the check digits of bank documents.
// None of them touches the database or the windows. "Blank" means the space character alone.
#include <QString>

#include "platform/rtl/datetime.h"

// TrimDireita, then TrimEsquerda.
QString TrimTexto(const QString& texto);
// All leading blanks removed.
QString TrimEsquerda(const QString& texto);
// All trailing blanks removed.
QString TrimDireita(const QString& texto);
// n copies of the character; empty for n <= 0.
QString ReplicaCaracter(QChar caractere, int n);
// The text repeated n times; empty for n <= 0.
QString ReplicaTexto(const QString& texto, int n);
// n blanks; empty for n <= 0.
QString EspacosTexto(int n);
// (n - length of the text as given) zeros, then the text trimmed. A text already n or more
// characters long comes back trimmed, never cut.
QString ZerosEsquerda(const QString& texto, int n);
// The text with quantidade characters removed from posicao (counting from 1); positions beyond the
// end remove nothing.
QString ApagaTexto(const QString& texto, int posicao, int quantidade);
// The date moved forward by meses months; the day is clamped to the month's length with February
// always at 28 days; the time of day is dropped. Zero or a negative count moves nothing.
rtl::TDateTime IncMes(int meses, rtl::TDateTime data);
// Whether the text is made of the digits 0 to 9 only (an empty text is).
bool SoDigitos(const QString& texto);
// The digits of the text read as a number, written with at least 15 digits.
// Throws rtl::EConvertError when the digits do not fit a 64-bit number.
QString SoNumeros15(const QString& texto);
// The value rounded to casas decimals (0 to 255), halves to the even neighbour.
double Arredonda(double valor, int casas);
// The full path of this library's own file (not the host executable's).
QString CaminhoModulo();

// Whether the 5th digit of a 44-digit bar code is its general (modulus-11) check digit.
bool ValidaDVCodigoBarras(const QString& codigo);
// Whether the three field check digits (modulus 10) of a 47-digit typed line are right.
bool ValidaLinhaDigitavel(const QString& linha);
// The modulus-11 check digit (weights 2,7,6,5,4,3,2) of a number of up to 7 digits, one character.
QString DVModulo11Peso7(const QString& numero);
// The check digit of the digits of a text by modulus 10 or 11 (non-digits skipped); 0 for any
// other modulus.
int Modulo10_11(const QString& texto, int modulo);
// The check digits of an individual tax number (CPF, 11 digits) and of a company tax number (CNPJ,
// 14 digits). Dots, dashes, slashes and blanks are ignored; any other character, a wrong number of
// digits or a number made of one repeated digit fails.
bool TCheckCPF(const QString& numero);
bool TCheckCGC(const QString& numero);
