#pragma once
// Helpers shared by the bank rule files (not part of the engine's public surface).
#include <QString>
#include <QStringBuilder>
#include <QStringView>

#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>

#include "bankslip/ztbancos.h"
#include "bankslip/ztcobranca.h"

namespace bankslip::regras {

// Writes FormatarCampo(texto, tamanho, alinharEsquerda, preenchimento) at out (exactly tamanho
// characters) and moves out past it.
void EscreverCampo(char16_t*& out, QStringView texto, int tamanho, bool alinharEsquerda, QChar preenchimento);
inline void EscreverCampo(QChar*& out, QStringView texto, int tamanho, bool alinharEsquerda, QChar preenchimento) {
  char16_t* o = reinterpret_cast<char16_t*>(out);
  EscreverCampo(o, texto, tamanho, alinharEsquerda, preenchimento);
  out = reinterpret_cast<QChar*>(o);
}

// Whether the n characters at p are all decimal digits.
inline bool SoDigitos(const char16_t* p, qsizetype n) {
  unsigned maior = 0;
  for (qsizetype i = 0; i < n; ++i) maior = std::max(maior, unsigned(p[i]) - u'0');
  return maior <= 9;
}

// X[n]: right-aligned to n characters with zeros (longer values keep their rightmost n characters).
// Joined with + the fields are written straight into the result, without a text of their own; with
// << they are written into a TztDigitos.
struct CampoZ {
  QStringView valor;
  int n;
  // A value already found to be digits within its width: where they stand without the blanks around
  // them (-1: not checked, the field formatter writes it).
  qsizetype ini = -1, fim = -1;

  operator QString() const;
  QString Texto() const { return *this; }
  int Largura() const { return n < 0 ? 0 : n; }
  // Writes the field's characters at out and moves out past them.
  void EscreverEm(char16_t*& out) const {
    if (n <= 0) return;
    if (ini < 0) {
      EscreverCampo(out, valor, n, false, QChar('0'));
      return;
    }
    const qsizetype usados = fim - ini < n ? fim - ini : n;
    for (qsizetype i = usados; i < n; ++i) *out++ = u'0';
    const char16_t* p = valor.utf16() + fim - usados;
    for (qsizetype i = 0; i < usados; ++i) *out++ = p[i];
  }
};
inline CampoZ Z(QStringView valor, int n) { return {valor, n}; }

// The same field left-aligned, filled with zeros on the right.
struct CampoEsquerda {
  QStringView valor;
  int n;
  int Largura() const { return n < 0 ? 0 : n; }
  void EscreverEm(char16_t*& out) const {
    if (n > 0) EscreverCampo(out, valor, n, true, QChar('0'));
  }
};

// Joined fields written into a TztDigitos (in place of a text of their own).
template <class A, class B>
TztDigitos& operator<<(TztDigitos& d, const QStringBuilder<A, B>& b) {
  using C = QConcatenable<QStringBuilder<A, B>>;
  QChar* p = reinterpret_cast<QChar*>(d.Reservar(static_cast<int>(C::size(b))));
  C::appendTo(b, p);
  return d;
}

// The check-digit routines over digits held in place: the digit's character, or the raw remainder.
char16_t Dv10(QStringView digitos);
int Resto11(QStringView digitos, int pesoMaximo);
// Modulo11 without the raw remainder: 11 - remainder, where 10 and 11 give 0.
inline char16_t Dv11(QStringView digitos, int pesoMaximo = 9) {
  const int d = 11 - Resto11(digitos, pesoMaximo);
  return char16_t(u'0' + (d >= 10 ? 0 : d));
}
inline char16_t Dv11Base9(QStringView digitos) { return Dv11(digitos, 9); }
inline char16_t Dv11Safra(QStringView digitos) {
  const int r = Resto11(digitos, 9);
  return r == 0 ? u'1' : r == 1 ? u'0' : char16_t(u'0' + 11 - r);
}
// Digit by rule P: raw remainder of modulus 11 with weights 2 to 7; 0 -> "0", 1 -> "P", else 11 - r.
inline char16_t DvRegraP(QStringView digitos) {
  const int r = Resto11(digitos, 7);
  return r == 0 ? u'0' : r == 1 ? u'P' : char16_t(u'0' + 11 - r);
}

// A check digit over one field alone, written in place for the sum.
inline char16_t DigitoDe(const CampoZ& campo, char16_t (*digito)(QStringView)) {
  TztDigitos d;
  d << campo;
  return digito(d);
}

// The free field of agency, account (or beneficiary code), a modulus-10 digit over our number and both
// ("digitão"), then our number: banks 356 and 347.
inline void CampoLivreComDigitao(TztDigitos& d, const CampoZ& agencia, const CampoZ& conta, const CampoZ& nossoNumero) {
  TztDigitos base;
  base << nossoNumero << agencia << conta;
  d << agencia << conta << Dv10(base) << nossoNumero;
}

// The check-digit routines also take joined fields: written into a TztDigitos for the sum (a text of
// their own only when they are longer than it holds).
template <class T>
concept TextoComposto = !std::is_convertible_v<const T&, QStringView> && std::is_convertible_v<const T&, QString>;
template <TextoComposto T, class F>
auto SobreDigitos(const T& x, F&& f) {
  if (QConcatenable<T>::size(x) > TztDigitos::kCapacidade) return f(QStringView(QString(x)));
  TztDigitos d;
  d << x;
  return f(d.Vista());
}
using bankslip::Modulo10;
using bankslip::Modulo10Rural;
using bankslip::Modulo11;
using bankslip::Modulo11Base9;
using bankslip::Modulo11Safra;
template <TextoComposto T>
QString Modulo10(const T& x) { return SobreDigitos(x, [](QStringView v) { return bankslip::Modulo10(v); }); }
template <TextoComposto T>
int Modulo10Rural(const T& x) { return SobreDigitos(x, [](QStringView v) { return bankslip::Modulo10Rural(v); }); }
template <TextoComposto T>
QString Modulo11(const T& x, int pesoMaximo, bool restoPuro) {
  return SobreDigitos(x, [&](QStringView v) { return bankslip::Modulo11(v, pesoMaximo, restoPuro); });
}
template <TextoComposto T>
QString Modulo11Base9(const T& x) { return SobreDigitos(x, [](QStringView v) { return bankslip::Modulo11Base9(v); }); }
template <TextoComposto T>
QString Modulo11Safra(const T& x) { return SobreDigitos(x, [](QStringView v) { return bankslip::Modulo11Safra(v); }); }

// Our number, or the part of it that a bank takes, in a field of n digits. A number wider than its
// field would lose its leftmost digits and give a slip that looks valid but points to another title,
// so it is refused, as is a character that is not a digit.
void ConferirLarguraNossoNumero(QStringView parte, int n, const QString& codigoBanco);

// The numbers of the account and the agreement that enter the bar code.
enum class Campo {
  Agencia, DigitoAgencia, PostoAgencia, AgenciaCorrespondente, Conta, DigitoConta, ContaComDigito, Carteira,
  CodigoCedente, DigitoCodigoCedente, Convenio, CodigoEmpresaBanco, TipoContrato, Contrato, DigitoContrato,
  DataJuliana, Parcela
};
// The title's property behind a field (inline: the rules name their fields as constants).
inline const QString& ValorCampo(const TztTitulo& t, Campo campo) {
  const TztCedente& c = t.Cedente();
  const TztContaBancaria& conta = c.ContaBancaria();
  switch (campo) {
    case Campo::Agencia: return conta.CodigoAgencia;
    case Campo::DigitoAgencia: return conta.DigitoAgencia;
    case Campo::PostoAgencia: return conta.PostoAgencia;
    case Campo::AgenciaCorrespondente: return conta.CodigoAgenciaCorrespondente;
    case Campo::Conta: return conta.NumeroConta;
    case Campo::DigitoConta: return conta.DigitoConta;
    case Campo::ContaComDigito: return conta.NumeroConta;  // checked with its digit by the bank's rule
    case Campo::Carteira: return t.Carteira;
    case Campo::CodigoCedente: return c.CodigoCedente;
    case Campo::DigitoCodigoCedente: return c.DigitoCodigoCedente;
    case Campo::Convenio: return c.CodigoConvenio;
    case Campo::CodigoEmpresaBanco: return c.CodigoEmpresaBanco;
    case Campo::TipoContrato: return conta.TipoContrato;
    case Campo::Contrato: return conta.NumeroContrato;
    case Campo::DigitoContrato: return conta.DigitoContrato;
    case Campo::DataJuliana: return t.DataJuliana;
    case Campo::Parcela: return t.Parcela;
  }
  return conta.CodigoAgencia;
}

// A number with more significant digits than its field would lose its leftmost digits and give a
// slip that every validator accepts and that names another account: refused with the field's name,
// as is a character that is not a digit (leading zeros beyond the width are dropped, as they change
// nothing).
void ConferirCampo(const QString& valor, int n, Campo campo, const TztTitulo& titulo);
// The property of a field, checked, at width n.
inline CampoZ ZC(const TztTitulo& titulo, Campo campo, int n) {
  // The usual case, digits within the width, checked here; anything else is left to ConferirCampo,
  // which names what is wrong.
  const QString& valor = ValorCampo(titulo, campo);
  const char16_t* p = reinterpret_cast<const char16_t*>(valor.constData());
  qsizetype ini = 0, fim = valor.size();
  while (ini < fim && p[ini] <= u' ') ++ini;
  while (fim > ini && p[fim - 1] <= u' ') --fim;
  bool certo = SoDigitos(p + ini, fim - ini);
  for (qsizetype i = ini; i < fim - n; ++i) certo &= p[i] == u'0';  // what goes beyond the width
  if (!certo) ConferirCampo(valor, n, campo, titulo);
  return {valor, n, ini, fim};
}

// A check digit printed as it is (a digit, or a letter such as Bradesco's "P"): one character, its
// leading zeros dropped; a wider one is refused with the field's name, never printed.
QString DigitoImpresso(Campo campo, const TztTitulo& titulo);

// The property of a field whose bank's rule says which of its digits it keeps: checked to be digits
// and written with its rightmost n (the digits before them are not refused).
inline CampoZ ZD(const TztTitulo& titulo, Campo campo, int n) {
  const QString& valor = ValorCampo(titulo, campo);
  const char16_t* p = reinterpret_cast<const char16_t*>(valor.constData());
  qsizetype ini = 0, fim = valor.size();
  while (ini < fim && p[ini] <= u' ') ++ini;
  while (fim > ini && p[fim - 1] <= u' ') --fim;
  if (!SoDigitos(p + ini, fim - ini)) ConferirCampo(valor, static_cast<int>(valor.size()), campo, titulo);
  return {valor, n, ini, fim};
}

// Value of a decimal digit; any other character fails with the run-time's integer-conversion error.
int DigitoDecimal(QChar c);

// Two-digit year of the computer's current date, as a text and written into d.
QString AnoCorrente2();
void EscreverAnoCorrente2(TztDigitos& d);

// Two-digit year, month and day of a date ("YYMMDD") written into d.
void EscreverAAMMDD(TztDigitos& d, rtl::TDateTime data);

// Base of the rule classes of the 28 banks: each writes its free field and the digit of our number
// in place, and the texts of both operations are made from them.
class TztRegraDigitos : public TztRegraBanco {
 public:
  QString GetCampoLivreCodigoBarra(const TztTitulo& t) final;
  QString CalcularDigitoNossoNumero(const TztTitulo& t) final;
  qsizetype CampoLivreCodigoBarraEm(const TztTitulo& t, char16_t (&destino)[25]) final;

 protected:
  // The free field, written at the end of d.
  virtual void CampoLivreEm(const TztTitulo& t, TztDigitos& d) = 0;
  // The check digit of our number, written at the end of d (the free fields that carry it take it
  // from here: the title's bank is this class's).
  virtual void DigitoEm(const TztTitulo& t, TztDigitos& d) = 0;
  // Our number at width n; refused, naming this class's bank, when it is wider or not a number.
  CampoZ NossoNumero(const TztTitulo& t, int n) const { return ParteNossoNumero(t.NossoNumero, n); }
  // The same check for a part of our number (another text than the title's own).
  CampoZ ParteNossoNumero(QStringView parte, int n) const {
    // The usual case, digits within the width, checked here without the bank's code, which only
    // the messages need.
    const char16_t* p = parte.utf16();
    qsizetype ini = 0, fim = parte.size();
    while (ini < fim && p[ini] <= u' ') ++ini;
    while (fim > ini && p[fim - 1] <= u' ') --fim;
    if (fim - ini > n || !SoDigitos(p + ini, fim - ini)) RecusarNossoNumero(parte, n);
    return {parte, n, ini, fim};
  }

 private:
  // Raises the error that names what is wrong with the part.
  void RecusarNossoNumero(QStringView parte, int n) const;
};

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
class TztLayout707 : public TztRegraDigitos {
 protected:
  void CampoLivreEm(const TztTitulo& t, TztDigitos& d) override;
  void DigitoEm(const TztTitulo& t, TztDigitos& d) override;
};
// Layout of bank 329, shared by 457.
class TztLayout329 : public TztRegraDigitos {
 protected:
  void CampoLivreEm(const TztTitulo& t, TztDigitos& d) override;
  void DigitoEm(const TztTitulo& t, TztDigitos& d) override;
};
// Our-number digit of bank 275, shared by 356.
void DigitoLayout275(const TztTitulo& t, TztDigitos& d, const CampoZ& nossoNumero);

// Registers class C under its own name.
template <class C>
void Registrar() {
  static_assert(sizeof(C) <= kTamanhoRegraNoLugar && alignof(C) <= alignof(std::max_align_t));
  RegistrarClasseBanco(
      C().ClassName(), []() -> std::unique_ptr<TztRegraBanco> { return std::make_unique<C>(); },
      [](void* lugar) -> TztRegraBanco* { return new (lugar) C; });
}

}  // namespace bankslip::regras

template <>
struct QConcatenable<bankslip::regras::CampoZ> {
  using type = bankslip::regras::CampoZ;
  using ConvertTo = QString;
  enum { ExactSize = true };
  static qsizetype size(const type& c) { return c.n < 0 ? 0 : c.n; }
  static void appendTo(const type& c, QChar*& out) {
    char16_t* p = reinterpret_cast<char16_t*>(out);
    c.EscreverEm(p);
    out = reinterpret_cast<QChar*>(p);
  }
};
