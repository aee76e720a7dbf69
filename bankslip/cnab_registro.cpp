// Fixed-width records of the remittance and return files.
#include "bankslip/cnab_registro.h"

#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bankslip/regras_comum.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"

namespace bankslip::cnab {

namespace {

// The text as the field formatter sees it: without leading and trailing blanks and control characters.
QStringView Aparado(QStringView valor) {
  // Text made up of blanks alone brings ini up to fim and gives an empty view. The result points
  // into the caller's characters, so it holds while they do.
  qsizetype ini = 0, fim = valor.size();
  while (ini < fim && valor[ini].unicode() <= u' ') ++ini;
  while (fim > ini && valor[fim - 1].unicode() <= u' ') --fim;
  return valor.mid(ini, fim - ini);
}

// An empty view passes, so Numero takes a blank value as a field to be filled. Digits of other
// scripts fail, since the test is on '0' to '9' by code.
bool SoDigitos(QStringView t) {
  for (QChar c : t)
    if (c < u'0' || c > u'9') return false;
  return true;
}

#if defined(__SSE2__)
// Eight characters checked to be decimal digits (each lane, read without sign, is at most 9 after
// '0' is taken away when its saturated difference to 9 is zero), as eight bytes of 0 to 9 with the
// first digit in the lowest byte; false when one is not a digit.
inline bool OitoDigitos(const char16_t* p, quint64& bytes) {
  // A character below '0' wraps round to a large unsigned lane, so the single test against 9
  // catches both sides: '/' gives 0xFFFF, and less 9 it is still not zero.
  const __m128i d = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi16(0x30));
  if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(d, _mm_set1_epi16(9)), _mm_setzero_si128())) != 0xFFFF)
    return false;
  bytes = quint64(_mm_cvtsi128_si64(_mm_packus_epi16(d, d)));
  return true;
}

// The number that eight such bytes write, joined in pairs, fours and eights.
inline quint64 JuntarOito(quint64 w) {
  // For the digits 12345678 the lowest byte holds 1 and the next 2: 1 * 10 + 2 is 12. The steps
  // then give 1234 and 5678, and last 12345678. A pair is at most 99 and a four at most 9999, so
  // no lane carries into its neighbour before the mask.
  w = (w * 10 + (w >> 8)) & 0x00FF00FF00FF00FFULL;
  w = (w * 100 + (w >> 16)) & 0x0000FFFF0000FFFFULL;
  return (w * 10000 + (w >> 32)) & 0xFFFFFFFFULL;
}
#endif

// The value of n decimal digits (n up to 18); false when a character is not a digit. A field of 8
// to 16 digits is read as its first eight and its last eight (the two overlap when it has fewer
// than 16): the first word shifted so that only the digits before the last eight remain.
bool LerDigitos(const char16_t* p, qsizetype n, qint64& valor) {
  quint64 v = 0;
  qsizetype i = 0;
#if defined(__SSE2__)
  // Shorter fields take the plain loop below, because an eight-character load would read beyond
  // them.
  if (n >= 8) {
    // With 17 or 18 digits, the first one or two are read singly so that 16 are left for the two
    // words.
    for (; n - i > 16; ++i) {
      const unsigned d = unsigned(p[i]) - u'0';
      if (d > 9) return false;
      v = v * 10 + d;
    }
    const qsizetype resto = n - i;
    quint64 primeiros = 0, ultimos = 0;
    if (!OitoDigitos(p + i, primeiros)) return false;
    // Exactly eight digits need their own case: in the general one the shift would be by 64 bits,
    // which C++ leaves undefined.
    if (resto == 8) {
      v = v * 100000000 + JuntarOito(primeiros);
    } else {
      if (!OitoDigitos(p + n - 8, ultimos)) return false;
      static constexpr quint64 kPotencia[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
      const qsizetype antes = resto - 8;  // 1 to 8 digits before the last eight
      // For 1234567890, antes is 2: the shift by 48 bits leaves 00000012 in the first word, and 12
      // * 100000000 + 34567890 gives the value. Digits that both words hold are counted once, in
      // the last.
      v = (v * kPotencia[antes] + JuntarOito(primeiros << (8 * (8 - antes)))) * 100000000 + JuntarOito(ultimos);
    }
    valor = qint64(v);
    return true;
  }
#endif
  for (; i < n; ++i) {
    const unsigned d = unsigned(p[i]) - u'0';
    if (d > 9) return false;
    v = v * 10 + d;
  }
  // Eighteen digits stay below the qint64 limit. valor is written on success alone, so a failed
  // read leaves the caller's value as it was.
  valor = qint64(v);
  return true;
}

}  // namespace

// The text starts uninitialized: each position must be written by a field before Fim hands it out.
// out_ is taken from texto_, so texto_ has to stay declared before it.
Registro::Registro(int tamanho, const QString& banco, const TztTitulo* titulo)
    : texto_(tamanho, Qt::Uninitialized), out_(texto_.data()), tamanho_(tamanho), banco_(banco), titulo_(titulo) {}

void Registro::Recusar(const QString& motivo) const {
  QString m = motivo + QStringLiteral("; o arquivo remessa do banco %1 não pode ser gerado").arg(banco_);
  if (titulo_)
    m += QStringLiteral(" (Nosso número: %1 / Seu número: %2)").arg(titulo_->NossoNumero, titulo_->SeuNumero);
  throw rtl::Exception(m + u'.');
}

// Called before a field is written, so that the cursor cannot run past the buffer. At 398 of 400
// positions a field of 2 passes and one of 3 throws.
void Registro::Reservar(qsizetype n) const {
  if ((out_ - texto_.constData()) + n > tamanho_)
    throw rtl::Exception(QStringLiteral("Registro do arquivo remessa com mais de %1 posições.").arg(tamanho_));
}

Registro& Registro::Literal(QLatin1StringView texto) {
  Reservar(texto.size());
  for (char c : texto) *out_++ = QChar(char16_t(uchar(c)));
  return *this;
}

Registro& Registro::Texto(const QString& texto, int n) {
  Reservar(n);
  // out_ is not moved here, so the record relies on EscreverCampo to leave it n places further on,
  // where the next field starts.
  regras::EscreverCampo(out_, texto, n, true, QChar(' '));
  return *this;
}

Registro& Registro::Identificador(const QString& texto, int n, const char* campo) {
  const QStringView t = Aparado(texto);
  if (t.size() > n)
    Recusar(QStringLiteral("%1 %2 tem mais de %3 caracteres, o tamanho do campo")
                .arg(QString::fromUtf8(campo), t.toString())
                .arg(n));
  return Texto(texto, n);
}

Registro& Registro::Numero(QStringView valor, int n, const char* campo) {
  QStringView t = Aparado(valor);
  if (!SoDigitos(t))
    Recusar(QStringLiteral("%1 %2 não é um número (só dígitos cabem no campo)").arg(QString::fromUtf8(campo), t.toString()));
  // Leading zeros are skipped only as far as the text is wider than n. With n of 4, 000123 loses
  // two and fits as 0123, while 001234567 still has seven digits and is refused.
  qsizetype zeros = 0;
  while (zeros < t.size() - n && t[zeros] == u'0') ++zeros;
  if (t.size() - zeros > n)
    Recusar(QStringLiteral("%1 %2 tem mais de %3 dígitos, o tamanho do campo")
                .arg(QString::fromUtf8(campo), t.toString())
                .arg(n));
  Reservar(n);
  regras::EscreverCampo(out_, valor, n, false, QChar('0'));
  return *this;
}

Registro& Registro::Alfanumerico(QStringView valor, int n, const char* campo) {
  const QStringView t = Aparado(valor);
  qsizetype zeros = 0;
  while (zeros < t.size() - n && t[zeros] == u'0') ++zeros;
  if (t.size() - zeros > n)
    Recusar(QStringLiteral("%1 %2 tem mais de %3 caracteres, o tamanho do campo")
                .arg(QString::fromUtf8(campo), t.toString())
                .arg(n));
  Reservar(n);
  regras::EscreverCampo(out_, valor, n, false, QChar('0'));
  return *this;
}

Registro& Registro::Documento(const QString& valor, int n, const char* campo) {
  TztDigitos digitos;
  for (QChar c : valor)
    if (c != u'.' && c != u'-' && c != u'/' && c != u' ') digitos << c.unicode();
  const QStringView t = Aparado(digitos);
  // Tested here ahead of Numero, so that the message shows the value as it was typed and not its
  // stripped form.
  if (!SoDigitos(t))
    Recusar(QStringLiteral("%1 %2 não é um número (só dígitos cabem no campo)").arg(QString::fromUtf8(campo), Aparado(valor).toString()));
  return Numero(digitos, n, campo);
}

Registro& Registro::Inteiro(qint64 valor, int n, const char* campo) {
  // Caught here because the minus sign would otherwise make Numero report a value that is not a
  // number.
  if (valor < 0)
    Recusar(QStringLiteral("%1 %2 é negativo").arg(QString::fromUtf8(campo)).arg(valor));
  return Numero(QString::number(valor), n, campo);
}

Registro& Registro::Brancos(int n) {
  Reservar(n);
  for (int i = 0; i < n; ++i) *out_++ = u' ';
  return *this;
}

Registro& Registro::Zeros(int n) {
  Reservar(n);
  for (int i = 0; i < n; ++i) *out_++ = u'0';
  return *this;
}

Registro& Registro::Valor(double valor, int n, const char* campo) {
  static constexpr double kPotencias[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8,
                                          1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const double limite = n >= 0 && n <= 15 ? kPotencias[n] : std::pow(10.0, n);
  // Rounded, not cut, since the product may fall just under the whole cent. 1234.56 gives 123456,
  // which needs n of at least 6: with 5 the limit is 100000 and it is refused.
  const double centavos = std::round(valor * 100.0);
  if (!std::isfinite(valor) || centavos >= limite)
    Recusar(QStringLiteral("%1 (%2) não cabe nos %3 dígitos do campo")
                .arg(QString::fromUtf8(campo), rtl::FormatFloat(QStringLiteral(",0.00"), valor))
                .arg(n));
  if (centavos < 0)
    Recusar(QStringLiteral("%1 (%2) é negativo")
                .arg(QString::fromUtf8(campo), rtl::FormatFloat(QStringLiteral(",0.00"), valor)));
  Reservar(n);
  auto resto = static_cast<qint64>(centavos);
  // Filled from the right, so the places left over become zeros: 123456 in 10 digits is
  // 0000123456.
  for (int k = n - 1; k >= 0; --k, resto /= 10) out_[k] = QChar(char16_t(u'0' + resto % 10));
  out_ += n;
  return *this;
}

Registro& Registro::Data(rtl::TDateTime data, bool anoCom4, const char* campo, bool obrigatoria) {
  const int n = anoCom4 ? 8 : 6;
  if (data == 0) {
    if (obrigatoria) Recusar(QStringLiteral("%1 não foi informada").arg(QString::fromUtf8(campo)));
    return Zeros(n);
  }
  if (!std::isfinite(data) || data < 1 || data >= 2958466)
    Recusar(QStringLiteral("%1 não é uma data válida").arg(QString::fromUtf8(campo)));
  int ano, mes, dia;
  rtl::DecodeDate(data, ano, mes, dia);
  // Keep this window in step with LinhaRetorno::Data, which reads 70 to 99 as 19yy and 00 to 69 as
  // 20yy.
  if (!anoCom4 && (ano < 1970 || ano > 2069))
    Recusar(QStringLiteral("%1 %2 não cabe no campo de ano com dois dígitos (anos de 1970 a 2069)")
                .arg(QString::fromUtf8(campo), rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), data)));
  Reservar(n);
  auto dois = [this](int v) {
    *out_++ = QChar(char16_t(u'0' + v / 10 % 10));
    *out_++ = QChar(char16_t(u'0' + v % 10));
  };
  dois(dia);
  dois(mes);
  if (anoCom4) dois(ano / 100);
  dois(ano % 100);
  return *this;
}

Registro& Registro::Hora(rtl::TDateTime data) {
  Reservar(6);
  int h, m, s, ms;
  rtl::DecodeTime(data, h, m, s, ms);
  for (int v : {h, m, s}) {
    *out_++ = QChar(char16_t(u'0' + v / 10 % 10));
    *out_++ = QChar(char16_t(u'0' + v % 10));
  }
  return *this;
}

Registro& Registro::Estado(const QString& uf) {
  Reservar(2);
  regras::EscreverCampo(out_, uf, 2, false, QChar(' '));
  return *this;
}

// A postal code has 8 digits; the layouts write it left-aligned with zeros on the right, so a code
// kept short (the five digits of an old code) reads as its whole form. Fewer than its five digits of
// region name no place and are refused, as is a character that is not a digit. No postal code at all
// is written as zeros.
Registro& Registro::CEP(const QString& cep) {
  const QStringView t = Aparado(cep);
  // Has to come before the length test, which would refuse an empty code.
  if (t.isEmpty()) return Zeros(8);
  if (!SoDigitos(t) || t.size() < 5 || t.size() > 8)
    Recusar(QStringLiteral("O CEP do sacado %1 não é um número de 5 a 8 dígitos").arg(t.toString()));
  Reservar(8);
  for (QChar c : t) *out_++ = c;
  for (qsizetype i = t.size(); i < 8; ++i) *out_++ = u'0';
  return *this;
}

QString Registro::Fim() {
  const qsizetype escrito = out_ - texto_.constData();
  // Reservar has stopped longer records, so what is caught here is one left short, whose tail
  // would be uninitialized.
  if (escrito != tamanho_)
    throw rtl::Exception(QStringLiteral("Registro do arquivo remessa com %1 posições em vez de %2.")
                             .arg(escrito)
                             .arg(tamanho_));
  // The buffer is moved out, so out_ no longer belongs to this object: Fim is the last call on a
  // record.
  return std::move(texto_);
}

void OcorrenciaInvalida(const TztTitulo& t) {
  throw rtl::Exception(QStringLiteral("Ocorrência inválida em remessa - Nosso número: %1 / Seu número: %2")
                           .arg(t.NossoNumero, t.SeuNumero));
}

QString CodigoBanco3(const TztTitulo& t) {
  return FormatarCampo(t.Cedente().ContaBancaria().Banco.Codigo(), 3, false, QChar('0'));
}

const LinhaRetorno& LinhaRetorno::ConfereTamanho(int tamanho) const {
  if (texto_.size() != tamanho)
    throw rtl::Exception(QStringLiteral("Linha %1 do arquivo retorno: o registro tem %2 caracteres em vez de %3. Verifique se o arquivo "
                                        "está completo e não foi alterado.")
                             .arg(numero_)
                             .arg(texto_.size())
                             .arg(tamanho));
  return *this;
}

void LinhaRetorno::Erro(int ini, int fim, const char* campo, const QString& motivo) const {
  throw rtl::EConvertError(QStringLiteral("Linha %1 do arquivo retorno, posições %2 a %3 (%4): %5.")
                               .arg(numero_)
                               .arg(ini)
                               .arg(fim)
                               .arg(QString::fromUtf8(campo), motivo));
}

qint64 LinhaRetorno::Inteiro(int ini, int fim, const char* campo, bool aparar) const {
  QStringView t = Trecho(texto_, ini, fim);
  // Has to come before the trim, which also shortens the view. Without it a number cut by the
  // line's end would be read as a smaller one.
  if (t.size() < fim - ini + 1) Erro(ini, fim, campo, QStringLiteral("a linha termina antes do campo"));
  if (aparar) t = t.trimmed();
  // Digits read and checked in one pass (the common case: every field of every line).
  qint64 v = 0;
  // The cap of 18 digits is what LerDigitos can hold; a longer run falls through to the last
  // error.
  if (!t.isEmpty() && t.size() <= 18 && LerDigitos(t.utf16(), t.size(), v)) return v;
  if (t.isEmpty()) Erro(ini, fim, campo, QStringLiteral("o campo está em branco"));
  if (t.front() == u'-' && SoDigitos(t.mid(1)))
    Erro(ini, fim, campo, QStringLiteral("'%1' é negativo; o campo não tem sinal").arg(t.toString()));
  Erro(ini, fim, campo, QStringLiteral("'%1' não é um número").arg(t.toString()));
}

rtl::TDateTime LinhaRetorno::Data(int ini, int fim, const char* campo) const {
  const QStringView texto = Trecho(texto_, ini, fim);
  if (texto.size() < fim - ini + 1) Erro(ini, fim, campo, QStringLiteral("a linha termina antes do campo"));
  const qsizetype n = texto.size();
  qint64 v = 0;
  const bool digitos = (n == 6 || n == 8) && LerDigitos(texto.utf16(), n, v);
  if (digitos && v == 0) return 0;
  if (!digitos) {
    // A mix of zeros and blanks is also no date.
    bool vazia = true;
    for (QChar c : texto)
      if (c != u'0' && c != u' ') vazia = false;
    if (vazia) return 0;
  }
  const QString formato = n == 8 ? QStringLiteral("ddmmaaaa") : QStringLiteral("ddmmaa");
  auto invalida = [&] { Erro(ini, fim, campo, QStringLiteral("'%1' não é uma data válida (%2)").arg(texto.toString(), formato)); };
  if (!digitos) invalida();
  const qint64 potenciaAno = n == 8 ? 10000 : 100;
  // With 31122024, v / 10000 is 3112, which splits into day 31 and month 12, and the rest is 2024.
  // With 150324 the divisor 100 gives 1503 and year 24.
  const int dia = int(v / potenciaAno / 100), mes = int(v / potenciaAno % 100);
  int ano = int(v % potenciaAno);
  // 69 becomes 2069 and 70 becomes 1970.
  if (n == 6) ano += ano > 69 ? 1900 : 2000;
  rtl::TDateTime data = 0;
  if (!rtl::TryEncodeDate(ano, mes, dia, data)) invalida();
  return data;
}

}  // namespace bankslip::cnab
