#pragma once
// Helpers shared by the bank rule files (not part of the engine's public surface).
#include <QString>
#include <QStringBuilder>
#include <QStringView>

#include <type_traits>

#include "bankslip/ztbancos.h"
#include "bankslip/ztcobranca.h"

namespace bankslip::regras {

// Writes FormatarCampo(texto, tamanho, alinharEsquerda, preenchimento) at out (exactly tamanho
// characters) and moves out past it.
void EscreverCampo(QChar*& out, const QString& texto, int tamanho, bool alinharEsquerda, QChar preenchimento);

// X[n]: right-aligned to n characters with zeros (longer values keep their rightmost n characters).
// Joined with + the fields are written straight into the result, without a text of their own.
struct CampoZ {
  const QString& valor;
  int n;
  operator QString() const { return FormatarCampo(valor, n, false, QChar('0')); }
  QString Texto() const { return *this; }
};
inline CampoZ Z(const QString& valor, int n) { return {valor, n}; }

// The check-digit routines also take joined fields.
template <class T>
concept TextoComposto = !std::is_convertible_v<const T&, QStringView> && std::is_convertible_v<const T&, QString>;
using bankslip::Modulo10;
using bankslip::Modulo10Rural;
using bankslip::Modulo11;
using bankslip::Modulo11Base9;
using bankslip::Modulo11Safra;
template <TextoComposto T>
QString Modulo10(const T& x) { return bankslip::Modulo10(QString(x)); }
template <TextoComposto T>
int Modulo10Rural(const T& x) { return bankslip::Modulo10Rural(QString(x)); }
template <TextoComposto T>
QString Modulo11(const T& x, int pesoMaximo, bool restoPuro) { return bankslip::Modulo11(QString(x), pesoMaximo, restoPuro); }
template <TextoComposto T>
QString Modulo11Base9(const T& x) { return bankslip::Modulo11Base9(QString(x)); }
template <TextoComposto T>
QString Modulo11Safra(const T& x) { return bankslip::Modulo11Safra(QString(x)); }

// Our number in a field of n digits. A number wider than its field would lose its leftmost digits
// and give a slip that looks valid but points to another title, so it is refused.
CampoZ NossoNumeroCampo(const TztTitulo& titulo, int n, const QString& codigoBanco);
// The same check for a part of our number that a bank takes into a field.
void ConferirLarguraNossoNumero(const QString& parte, int n, const QString& codigoBanco);

// The numbers of the account and the agreement that enter the bar code.
enum class Campo {
  Agencia, DigitoAgencia, PostoAgencia, AgenciaCorrespondente, Conta, DigitoConta, ContaComDigito, Carteira,
  CodigoCedente, DigitoCodigoCedente, Convenio, CodigoEmpresaBanco, TipoContrato, Contrato, DigitoContrato,
  DataJuliana, Parcela
};
// The title's property behind a field.
const QString& ValorCampo(const TztTitulo& titulo, Campo campo);
// A number with more significant digits than its field would lose its leftmost digits and give a
// slip that every validator accepts and that names another account: refused with the field's name,
// as is a character that is not a digit (leading zeros beyond the width are dropped, as they change
// nothing).
void ConferirCampo(const QString& valor, int n, Campo campo, const TztTitulo& titulo);
// The property of a field, checked, at width n.
CampoZ ZC(const TztTitulo& titulo, Campo campo, int n);

// Value of a decimal digit; any other character fails with the run-time's integer-conversion error.
int DigitoDecimal(QChar c);

// Digit by rule P: raw remainder of modulus 11 with weights 2 to 7; 0 -> "0", 1 -> "P", else 11 - r.
QString DigitoRegraP(QStringView digitos);

template <TextoComposto T>
QString DigitoRegraP(const T& x) { return DigitoRegraP(QStringView(QString(x))); }

// Two-digit year of the computer's current date.
QString AnoCorrente2();

// Two-digit year, month and day of a date ("YYMMDD").
QString DataAAMMDD(rtl::TDateTime data);

// Registration of each bank's rule class (one per rule file).
void RegistrarBanco707();
void RegistrarBanco237();
void RegistrarBanco001();
void RegistrarBanco004();
void RegistrarBanco275();
void RegistrarBanco356();
void RegistrarBanco033();
void RegistrarBanco341();
void RegistrarBanco453();
void RegistrarBanco422();
void RegistrarBanco399();
void RegistrarBanco479();
void RegistrarBanco409();
void RegistrarBanco347();
void RegistrarBanco653();
void RegistrarBanco745();
void RegistrarBanco748();
void RegistrarBanco756();
void RegistrarBanco104();
void RegistrarBanco246();
void RegistrarBanco212();
void RegistrarBanco643();
void RegistrarBanco224();
void RegistrarBanco021();
void RegistrarBanco604();
void RegistrarBanco329();
void RegistrarBanco457();
void RegistrarBanco094();

// Remittance and return files of a bank that offers neither: both operations raise the bank's error.
#define ZT_SEM_ARQUIVOS_COBRANCA(arquivoRetorno)                                                        \
  bool LerRetorno(TztCobranca*, const rtl::TStringList&) override { RetornoIndisponivel(arquivoRetorno); } \
  bool GerarRemessa(TztCobranca*, rtl::TStringList&) override { RemessaIndisponivel(); }

// Layout of bank 707, shared by 246, 212, 643, 224 and 604.
QString DigitoLayout707(const TztTitulo& t, const QString& codigoBanco);
QString CampoLivreLayout707(const TztTitulo& t, const QString& codigoBanco);
// Layout of bank 329, shared by 457.
QString DigitoLayout329(const TztTitulo& t, const QString& codigoBanco);
QString CampoLivreLayout329(const TztTitulo& t, const QString& codigoBanco);
// Our-number digit of bank 275, shared by 356.
QString DigitoLayout275(const TztTitulo& t, const QString& codigoBanco);

// Registers class C under its own name.
template <class C>
void Registrar() {
  RegistrarClasseBanco(C().ClassName(), []() -> std::unique_ptr<TztRegraBanco> { return std::make_unique<C>(); });
}

}  // namespace bankslip::regras

template <>
struct QConcatenable<bankslip::regras::CampoZ> {
  using type = bankslip::regras::CampoZ;
  using ConvertTo = QString;
  enum { ExactSize = true };
  static qsizetype size(const type& c) { return c.n < 0 ? 0 : c.n; }
  static void appendTo(const type& c, QChar*& out) {
    bankslip::regras::EscreverCampo(out, c.valor, c.n, false, QChar('0'));
  }
};
