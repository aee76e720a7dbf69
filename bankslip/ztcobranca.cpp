// The bank-slip engine: text and check-digit routines, slip model, bar code and typed line, and the
// dispatch of each slip operation to the rule class of the account's bank.
#include "bankslip/ztcobranca.h"


#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bankslip/memoria_titulos.h"
#include "bankslip/regras_comum.h"
#include "bankslip/ztbancos.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/messages.h"

namespace bankslip {

namespace {

// The run-time's integer-conversion error for a character that is not a decimal digit.
[[noreturn]] void FalhaConversaoInteiro(QChar c) {
  const QString texto(c);
  rtl::StrToInt(texto);  // raises the run-time's own EConvertError
  throw rtl::EConvertError(rtl::InvalidIntegerMessage(texto));
}

inline int ValorDigito(QChar c) {
  const char16_t u = c.unicode();
  if (u < u'0' || u > u'9') FalhaConversaoInteiro(c);
  return u - u'0';
}

// The texts of the digits 0 to 10 held once, so that a digit's text is made without an allocation.
inline const QString& TextoNumero(int d) {
  static const QString kTextos[11] = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                      QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
                                      QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10")};
  return kTextos[d];
}
inline QString TextoDigito(int d) { return TextoNumero(d); }

// Signs kept by the field formatter, besides blank, digits and letters (the question mark is not).
constexpr char kSinaisPermitidos[] = "`~'\"!@#$%^&*()_-+=|/\\{}[]:;,.<>";

struct TabelaAscii {
  bool permitido[128] = {};
  char16_t campo[128] = {};  // what each character becomes in a field: upper-cased, or a blank
  constexpr TabelaAscii() {
    permitido[int(' ')] = true;
    for (int c = '0'; c <= '9'; ++c) permitido[c] = true;
    for (int c = 'A'; c <= 'Z'; ++c) permitido[c] = true;
    for (int c = 'a'; c <= 'z'; ++c) permitido[c] = true;
    for (const char* s = kSinaisPermitidos; *s; ++s) permitido[int(*s)] = true;
    for (int c = 0; c < 128; ++c) campo[c] = c >= 'a' && c <= 'z' ? char16_t(c - 32) : permitido[c] ? char16_t(c) : u' ';
  }
};
constexpr TabelaAscii kAscii;

// One character of a slip field: upper-cased, then kept when allowed, Latin vowels, C and N with
// marks lose them, anything else becomes a blank.
inline char16_t CaractereCampo(char16_t c) {
  if (c < 128) return kAscii.campo[c];
  const char32_t m = QChar::toUpper(char32_t(c));
  if (m < 128) return kAscii.permitido[m] ? char16_t(m) : u' ';
  if (m >= 192 && m <= 196) return u'A';
  if (m == 199) return u'C';
  if (m >= 200 && m <= 203) return u'E';
  if (m >= 204 && m <= 207) return u'I';
  if (m == 209) return u'N';
  if (m >= 210 && m <= 214) return u'O';
  if (m >= 217 && m <= 220) return u'U';
  return u' ';
}

// 07/10/1997, day 0 of the due factor, as a day count of the run-time's dates.
constexpr double kBaseFator = 35710.0;
constexpr double kUltimaData = 2958465.0;  // 31/12/9999

// Whether the 44 characters of a bar code at c are all decimal digits; eight at a time where the
// processor can.
inline bool DigitosCodigoBarra(const char16_t* c) {
#if defined(__SSE2__)
  const __m128i antes = _mm_set1_epi16(u'0' - 1), depois = _mm_set1_epi16(u'9' + 1);
  const auto oito = [&](int i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i));
    return _mm_and_si128(_mm_cmpgt_epi16(v, antes), _mm_cmplt_epi16(v, depois));
  };
  // Characters 37 to 40 are read twice.
  const __m128i certo = _mm_and_si128(_mm_and_si128(_mm_and_si128(oito(0), oito(8)), _mm_and_si128(oito(16), oito(24))),
                                      _mm_and_si128(oito(32), oito(36)));
  return _mm_movemask_epi8(certo) == 0xFFFF;
#else
  unsigned maior = 0;
  for (int i = 0; i < 44; ++i) maior = std::max(maior, unsigned(c[i]) - u'0');
  return maior <= 9;
#endif
}

// The two digits of 0 to 99 at p.
inline void DoisDigitos(char16_t* p, unsigned v) {
  static constexpr auto kPares = [] {
    std::array<char16_t, 200> t{};
    for (int i = 0; i < 100; ++i) t[2 * i] = char16_t(u'0' + i / 10), t[2 * i + 1] = char16_t(u'0' + i % 10);
    return t;
  }();
  p[0] = kPares[2 * v];
  p[1] = kPares[2 * v + 1];
}

// The five digits of 0 to 99999 at p.
inline void CincoDigitos(char16_t* p, unsigned v) {
  p[0] = char16_t(u'0' + v / 10000);
  DoisDigitos(p + 1, v / 100 % 100);
  DoisDigitos(p + 3, v % 100);
}

// The weights of the bar code's general check digit by position: 2 to 9 from the right, position 5
// (the digit itself) left out; four more positions of weight 0 round the code up to 48.
constexpr auto kPesosCodigoBarra = [] {
  std::array<int16_t, 48> p{};
  int peso = 2;
  for (int i = 43; i >= 0; --i) {
    if (i == 4) continue;
    p[i] = static_cast<int16_t>(peso);
    if (++peso > 9) peso = 2;
  }
  return p;
}();

// The weighted sum of the 48 digits at c (a bar code and four zeros).
inline int SomaCodigoBarra(const char16_t* c) {
#if defined(__SSE2__)
  const __m128i zero = _mm_set1_epi16(u'0');
  __m128i soma = _mm_setzero_si128();
  for (int i = 0; i < 48; i += 8) {
    const __m128i v = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i)), zero);
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kPesosCodigoBarra.data() + i));
    soma = _mm_add_epi32(soma, _mm_madd_epi16(v, w));
  }
  soma = _mm_add_epi32(soma, _mm_shuffle_epi32(soma, _MM_SHUFFLE(1, 0, 3, 2)));
  soma = _mm_add_epi32(soma, _mm_shuffle_epi32(soma, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtsi128_si32(soma);
#else
  int soma = 0;
  for (int i = 0; i < 48; ++i) soma += (int(c[i]) - u'0') * kPesosCodigoBarra[i];
  return soma;
#endif
}

}  // namespace


// ---------------------------------------------------------------------------------------------
// Check digits

static int DigitoModulo10(QStringView digitos) {
  // The doubled digit's own digits summed: 2 x 7 = 14 counts 5.
  static constexpr unsigned char kDobro[10] = {0, 2, 4, 6, 8, 1, 3, 5, 7, 9};
  int soma = 0;
  bool dobra = true;
  for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
    const int v = ValorDigito(digitos[i]);
    soma += dobra ? kDobro[v] : v;
    dobra = !dobra;
  }
  const int d = 10 - soma % 10;
  return d == 10 ? 0 : d;
}

QString Modulo10(QStringView digitos) { return TextoDigito(DigitoModulo10(digitos)); }

static int RestoModulo11(QStringView digitos, int pesoMaximo) {
  int soma = 0;
  int peso = 2;
  for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
    soma += ValorDigito(digitos[i]) * peso;
    if (++peso > pesoMaximo) peso = 2;
  }
  return soma % 11;
}

QString Modulo11(QStringView digitos, int pesoMaximo, bool restoPuro) {
  const int r = RestoModulo11(digitos, pesoMaximo);
  if (restoPuro) return TextoNumero(r);
  const int d = 11 - r;
  return TextoDigito(d >= 10 ? 0 : d);
}

QString Modulo11Base9(QStringView digitos) { return Modulo11(digitos, 9, false); }

QString Modulo11Safra(QStringView digitos, int pesoMaximo, bool restoPuro) {
  const int r = RestoModulo11(digitos, pesoMaximo);
  if (restoPuro) return TextoNumero(r);
  if (r == 0) return QStringLiteral("1");
  if (r == 1) return QStringLiteral("0");
  return TextoDigito(11 - r);
}

namespace regras {
int DigitoDecimal(QChar c) { return ValorDigito(c); }
char16_t Dv10(QStringView digitos) { return char16_t(u'0' + DigitoModulo10(digitos)); }
int Resto11(QStringView digitos, int pesoMaximo) { return RestoModulo11(digitos, pesoMaximo); }
}  // namespace regras

int Modulo10Rural(QStringView digitos) {
  static constexpr char16_t kPesos[] = u"019731973197319731973";
  constexpr qsizetype kMax = sizeof(kPesos) / sizeof(kPesos[0]) - 1;
  if (digitos.size() > kMax)
    throw rtl::Exception(QStringLiteral("O cálculo do dígito do Banco Rural aceita no máximo %1 dígitos.").arg(kMax));
  int soma = 0;
  for (qsizetype i = 0; i < digitos.size(); ++i) soma += ValorDigito(digitos[i]) * (kPesos[i] - u'0');
  return soma % 10;
}

// ---------------------------------------------------------------------------------------------
// Text routines

namespace {

struct Medidas {
  char16_t fill;
  qsizetype ini, fim, usados, brancos;
};

inline Medidas Medir(QStringView texto, int tamanho, QChar preenchimento) {
  Medidas m;
  m.fill = preenchimento.unicode();
  if (m.fill >= u'a' && m.fill <= u'z')
    m.fill = char16_t(m.fill - 32);
  else if (!((m.fill >= u'0' && m.fill <= u'9') || (m.fill >= u'A' && m.fill <= u'Z')))
    m.fill = u' ';
  const QChar* p = texto.data();
  m.ini = 0;
  m.fim = texto.size();
  while (m.ini < m.fim && p[m.ini].unicode() <= u' ') ++m.ini;
  while (m.fim > m.ini && p[m.fim - 1].unicode() <= u' ') --m.fim;
  const qsizetype n = m.fim - m.ini;
  m.usados = n < tamanho ? n : tamanho;
  m.brancos = tamanho - m.usados;
  return m;
}

inline void Escrever(char16_t*& o, QStringView texto, const Medidas& m, bool alinharEsquerda) {
  const QChar* p = texto.data();
  if (alinharEsquerda) {
    for (qsizetype i = 0; i < m.usados; ++i) *o++ = CaractereCampo(p[m.ini + i].unicode());
    for (qsizetype i = 0; i < m.brancos; ++i) *o++ = m.fill;
  } else {
    for (qsizetype i = 0; i < m.brancos; ++i) *o++ = m.fill;
    for (qsizetype i = m.fim - m.usados; i < m.fim; ++i) *o++ = CaractereCampo(p[i].unicode());
  }
}

}  // namespace

namespace regras {
void EscreverCampo(char16_t*& out, QStringView texto, int tamanho, bool alinharEsquerda, QChar preenchimento) {
  if (tamanho <= 0) return;
  const Medidas m = Medir(texto, tamanho, preenchimento);
  Escrever(out, texto, m, alinharEsquerda);
}
}  // namespace regras

QString FormatarCampo(const QString& texto, int tamanho, bool alinharEsquerda, QChar preenchimento) {
  if (tamanho < 0) tamanho = 0;
  const Medidas m = Medir(texto, tamanho, preenchimento);
  // A field that already has its width and only allowed upper-case characters is kept as it is.
  if (m.ini == 0 && m.fim == texto.size() && m.usados == texto.size() && m.brancos == 0) {
    const QChar* p = texto.constData();
    qsizetype i = 0;
    for (; i < m.usados; ++i) {
      const char16_t c = p[i].unicode();
      if (c >= 128 || !kAscii.permitido[c] || (c >= u'a' && c <= u'z')) break;
    }
    if (i == m.usados) return texto;
  }
  QString r(tamanho, Qt::Uninitialized);
  char16_t* o = reinterpret_cast<char16_t*>(r.data());
  Escrever(o, texto, m, alinharEsquerda);
  return r;
}

QString FormatarMascara(const QString& mascara, const QString& texto) {
  // Mask: pattern ";" literals-in-input flag ";" character for missing input.
  struct Elemento {
    bool posicao;
    QChar literal;
  };
  QList<Elemento> padrao;
  bool daDireita = false;
  qsizetype i = 0;
  for (; i < mascara.size(); ++i) {
    const QChar c = mascara[i];
    if (c == u'\\') {
      if (i + 1 < mascara.size()) padrao.append({false, mascara[++i]});
    } else if (c == u';') {
      break;
    } else if (c == u'!') {
      daDireita = true;
    } else if (c == u'<' || c == u'>') {
      // case conversion marks: the slip masks hold digits only
    } else if (QStringLiteral("09#LlAaCc").contains(c)) {
      padrao.append({true, QChar()});
    } else {
      padrao.append({false, c});
    }
  }
  bool literaisNoTexto = false;
  QChar branco = u'_';
  if (i < mascara.size()) {
    const qsizetype seg = mascara.indexOf(u';', i + 1);
    const QString flag = mascara.mid(i + 1, seg < 0 ? -1 : seg - i - 1);
    literaisNoTexto = !flag.isEmpty() && flag[0] != u'0';
    if (seg >= 0 && seg + 1 < mascara.size()) branco = mascara[seg + 1];
  }

  // Every element takes an input character when the input holds the literals; else only positions.
  qsizetype lugares = 0;
  for (const Elemento& e : padrao)
    if (e.posicao || literaisNoTexto) ++lugares;
  const qsizetype n = texto.size();
  QString sobraAntes, sobraDepois, usado;
  if (daDireita) {
    if (n > lugares) sobraAntes = texto.left(n - lugares);
    usado = texto.right(qMin(n, lugares));
  } else {
    usado = texto.left(qMin(n, lugares));
    if (n > lugares) sobraDepois = texto.mid(lugares);
  }
  // Index of the first place that receives input.
  qsizetype proximo = daDireita ? -(lugares - usado.size()) : 0;

  QString r = sobraAntes;
  for (const Elemento& e : padrao) {
    const bool recebe = e.posicao || literaisNoTexto;
    if (!recebe) {
      r += e.literal;
      continue;
    }
    const qsizetype k = proximo++;
    if (!e.posicao) {
      r += e.literal;
    } else if (k >= 0 && k < usado.size()) {
      r += usado[k];
    } else {
      r += branco;
    }
  }
  r += sobraDepois;
  return r;
}

QString LimparZerosEsquerda(const QString& texto) {
  for (qsizetype i = 0; i < texto.size(); ++i) {
    const QChar c = texto[i];
    if (c == u'-' || (c >= u'1' && c <= u'9')) return texto.mid(i);
  }
  return QString();
}

// ---------------------------------------------------------------------------------------------
// Due factor and bar code symbology

static int64_t DiasFatorVencimento(rtl::TDateTime dataVencimento) {
  if (dataVencimento == 0)
    throw rtl::Exception(QStringLiteral(
        "A data de vencimento do título não foi informada; o código de barras não pode ser gerado."));
  if (!(dataVencimento >= kBaseFator) || dataVencimento >= kUltimaData + 1)
    throw rtl::Exception(QStringLiteral("A data de vencimento %1 está fora do intervalo do fator de vencimento "
                                        "(a partir de 07/10/1997); o código de barras não pode ser gerado.")
                             .arg(rtl::DateToStr(dataVencimento)));
  auto dias = static_cast<int64_t>(std::trunc(dataVencimento - kBaseFator));
  if (dias >= 10000) dias = (dias - 1000) % 9000 + 1000;
  return dias;
}

QString FatorVencimento(rtl::TDateTime dataVencimento) { return QString::number(DiasFatorVencimento(dataVencimento)); }

QString CodificarBarras(const QString& codigo) {
  static constexpr const char* kPadroes[10] = {"00110", "10001", "01001", "11000", "00101",
                                               "10100", "01100", "00011", "10010", "01010"};
  for (QChar c : codigo)
    if (c < u'0' || c > u'9') return QStringLiteral("Erro");
  QString digitos = codigo;
  if (digitos.size() % 2 != 0) digitos.prepend(u'0');
  QString r;
  r.reserve(7 + digitos.size() * 5);
  r += QLatin1StringView("0000");
  for (qsizetype i = 0; i < digitos.size(); i += 2) {
    const char* barras = kPadroes[digitos[i].unicode() - u'0'];
    const char* espacos = kPadroes[digitos[i + 1].unicode() - u'0'];
    for (int k = 0; k < 5; ++k) {
      r += QChar(char16_t(barras[k]));
      r += QChar(char16_t(espacos[k]));
    }
  }
  r += QLatin1StringView("100");
  return r;
}

// ---------------------------------------------------------------------------------------------
// Dispatch to the bank's rule class

namespace {

// Bank code of the title's account, as three digits. An account of bank 229 is served by the
// rules of bank 237 (229 is one of Bradesco's correspondent banks).
class CodigoBancoTitulo {
 public:
  explicit CodigoBancoTitulo(const QString& codigo) {
    const char16_t* p = reinterpret_cast<const char16_t*>(codigo.constData());
    // The usual case: already three digits.
    if (codigo.size() == 3 && p[0] >= u'0' && p[0] <= u'9' && p[1] >= u'0' && p[1] <= u'9' && p[2] >= u'0' &&
        p[2] <= u'9') {
      std::copy(p, p + 3, c_);
    } else {
      const QString c = FormatarCampo(codigo, 3, false, QChar('0'));
      std::copy(c.constData(), c.constData() + 3, reinterpret_cast<QChar*>(c_));
    }
    if (c_[0] == u'2' && c_[1] == u'2' && c_[2] == u'9') c_[1] = u'3', c_[2] = u'7';
  }
  QStringView Vista() const { return QStringView(c_, 3); }
  const char16_t* Dados() const { return c_; }

 private:
  char16_t c_[3];
};

// The instance of the bank's rule class for one call, made in place when its class allows it and
// released when the call ends, also when it raises.
class InstanciaRegra {
 public:
  explicit InstanciaRegra(const TztClasseRegra& classe) {
    if (classe.criarNoLugar) {
      regra_ = classe.criarNoLugar(lugar_);
    } else {
      dono_ = classe.fabrica();
      regra_ = dono_.get();
    }
  }
  ~InstanciaRegra() {
    if (!dono_) regra_->~TztRegraBanco();
  }
  InstanciaRegra(const InstanciaRegra&) = delete;
  InstanciaRegra& operator=(const InstanciaRegra&) = delete;
  TztRegraBanco& operator*() const { return *regra_; }
  TztRegraBanco* operator->() const { return regra_; }

 private:
  alignas(std::max_align_t) unsigned char lugar_[kTamanhoRegraNoLugar];
  TztRegraBanco* regra_ = nullptr;
  std::unique_ptr<TztRegraBanco> dono_;
};

// Finds the class of the bank, creates one instance, checks the operation and calls it.
template <std::size_t N, class F>
auto ChamarRegra(QStringView codigo3, const char16_t (&operacao)[N], const char* semClasse, const char* semOperacao,
                 F&& chamada) {
  const TztClasseRegra classe = ProcurarClasseRegra(codigo3);
  if (!classe.fabrica) throw rtl::Exception(QString::fromUtf8(semClasse).arg(codigo3));
  const InstanciaRegra regra(classe);
  if (!regra->PublicaOperacao(QStringView(operacao, N - 1)))
    throw rtl::Exception(QString::fromUtf8(semOperacao).arg(codigo3));
  return chamada(*regra);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Slip model

void TztEndereco::Assign(const TztEndereco& o) {
  Rua = o.Rua;
  Numero = o.Numero;
  Complemento = o.Complemento;
  Bairro = o.Bairro;
  Cidade = o.Cidade;
  estado_ = o.estado_;
  cep_ = o.cep_;
  EMail = o.EMail;
}

void TztBanco::AtribuiCodigo(const QString& valor) {
  const QString c = FormatarCampo(valor, 3, false, QChar('0'));
  codigo_ = c == QLatin1StringView("000") ? QString() : c;
}

QString TztBanco::Digito() const { return codigo_.isEmpty() ? QString() : Modulo11(codigo_, 9, false); }

QString TztBanco::Nome() const {
  return ChamarRegra(CodigoBancoTitulo(codigo_).Vista(), u"GetNomeBanco",
                     "O banco %1 não está disponível", "O nome do banco %1 não está disponível",
                     [](TztRegraBanco& r) { return r.GetNomeBanco(); });
}

void TztBanco::Assign(const TztBanco& o) { AtribuiCodigo(o.codigo_); }

void TztContaBancaria::Assign(const TztContaBancaria& o) {
  Banco.Assign(o.Banco);
  CodigoAgencia = o.CodigoAgencia;
  DigitoAgencia = o.DigitoAgencia;
  PostoAgencia = o.PostoAgencia;
  NumeroConta = o.NumeroConta;
  DigitoConta = o.DigitoConta;
  NomeCliente = o.NomeCliente;
  TipoConta = o.TipoConta;
  UsoBanco = o.UsoBanco;
  TipoContrato = o.TipoContrato;
  NumeroContrato = o.NumeroContrato;
  DigitoContrato = o.DigitoContrato;
}

void TztPessoa::Assign(const TztPessoa& o) {
  TipoInscricao = o.TipoInscricao;
  NumeroCPFCGC = o.NumeroCPFCGC;
  Nome = o.Nome;
  EnderecoCedente = o.EnderecoCedente;
  RazaoSocial = o.RazaoSocial;
  endereco_.Compartilhar(o.endereco_);  // an address is copied whole
  conta_.Atribuir(o.conta_);
}

void TztCedente::Assign(const TztCedente& o) {
  TztPessoa::Assign(o);
  CodigoConvenio = o.CodigoConvenio;
  CodigoCedente = o.CodigoCedente;
  DigitoCodigoCedente = o.DigitoCodigoCedente;
  LinhaDigitavelRecibPagador = o.LinhaDigitavelRecibPagador;
  Cedente7posicoes = o.Cedente7posicoes;
}

void* TztTitulo::operator new(std::size_t tamanho) {
  return tamanho == sizeof(TztTitulo) ? memoria::ReservarTitulo() : ::operator new(tamanho);
}

void TztTitulo::operator delete(void* p, std::size_t tamanho) noexcept {
  if (tamanho == sizeof(TztTitulo)) memoria::LiberarTitulo(p);
  else ::operator delete(p);
}

void TztTitulo::Assign(const TztTitulo& o) {
  TipoOcorrencia = o.TipoOcorrencia;
  OcorrenciaOriginal = o.OcorrenciaOriginal;
  MotivoRejeicaoComando = o.MotivoRejeicaoComando;
  LocalPagamento = o.LocalPagamento;
  cedente_.Atribuir(o.cedente_);
  Sacado.Assign(o.Sacado);
  avalista_.Atribuir(o.avalista_);
  SeuNumero = o.SeuNumero;
  NossoNumero = o.NossoNumero;
  NumeroDocumento = o.NumeroDocumento;
  Carteira = o.Carteira;
  AceiteDocumento = o.AceiteDocumento;
  ImprimeComprovanteEntrega = o.ImprimeComprovanteEntrega;
  ImprimeFichaRegistro = o.ImprimeFichaRegistro;
  EspecieDocumento = o.EspecieDocumento;
  DataProcessamento = o.DataProcessamento;
  DataDocumento = o.DataDocumento;
  DataVencimento = o.DataVencimento;
  DataOcorrencia = o.DataOcorrencia;
  DataCredito = o.DataCredito;
  DataAbatimento = o.DataAbatimento;
  DataDesconto = o.DataDesconto;
  DataMoraJuros = o.DataMoraJuros;
  DataProtesto = o.DataProtesto;
  DataBaixa = o.DataBaixa;
  ValorDocumento = o.ValorDocumento;
  ValorDespesaCobranca = o.ValorDespesaCobranca;
  ValorAbatimento = o.ValorAbatimento;
  ValorDesconto = o.ValorDesconto;
  ValorMoraJuros = o.ValorMoraJuros;
  ValorIOF = o.ValorIOF;
  ValorOutrasDespesas = o.ValorOutrasDespesas;
  ValorOutrosCreditos = o.ValorOutrosCreditos;
  Instrucoes.Assign(o.Instrucoes);
  EmissaoBoleto = o.EmissaoBoleto;
  DescontoAbatimento = o.DescontoAbatimento;
  ValorCobrado = o.ValorCobrado;
  Parcela = o.Parcela;
  TipoIdentificadorBoleto = o.TipoIdentificadorBoleto;
  CobrancaRegistrada = o.CobrancaRegistrada;
  GeraObsevacaoPadraoVariaveis = o.GeraObsevacaoPadraoVariaveis;
}

QString TztTitulo::CalcularDigitoNossoNumero() const {
  return ChamarRegra(CodigoBancoTitulo(Cedente().ContaBancaria().Banco.Codigo()).Vista(),
                     u"CalcularDigitoNossoNumero",
                     "Os boletos para o banco %1 não estão disponíveis",
                     "O cálculo do dígito do nosso número para o banco %1 não está disponível",
                     [this](TztRegraBanco& r) { return r.CalcularDigitoNossoNumero(*this); });
}

void TztTitulo::TextosBoleto(QString& agenciaCodigoCedente, QString& nossoNumero, QString& carteira,
                             QString& especieDocumento, QString& usoBanco) const {
  const CodigoBancoTitulo banco(Cedente().ContaBancaria().Banco.Codigo());
  const QStringView codigo = banco.Vista();
  agenciaCodigoCedente = codigo == u"399"
                             ? Cedente().CodigoCedente
                             : Cedente().ContaBancaria().CodigoAgencia + u'/' + Cedente().CodigoCedente;
  nossoNumero = NossoNumero;
  if (Cedente().ContaBancaria().ImprimirDigitoBoleto == 1) nossoNumero += u'-' + CalcularDigitoNossoNumero();
  carteira = Carteira;
  especieDocumento.clear();
  usoBanco.clear();
  // A bank without a class or without FormatarBoleto prints the defaults.
  const TztClasseRegra classe = ProcurarClasseRegra(codigo);
  if (!classe.fabrica) return;
  const InstanciaRegra regra(classe);
  if (!regra->PublicaOperacao(u"FormatarBoleto")) return;
  regra->FormatarBoleto(*this, agenciaCodigoCedente, nossoNumero, carteira, especieDocumento, usoBanco);
}

QString TztTitulo::ModuloHsbc(const QString& a, const QString& b, const QString& c) const {
  return rtl::FloatToStr(rtl::StrToFloat(a) + rtl::StrToFloat(b) + rtl::StrToFloat(c));
}

std::unique_ptr<TztCobCodBar> TztTitulo::MontaCodigoBarra() {
  auto resultado = std::make_unique<TztCobCodBar>();
  const CodigoBancoTitulo codigoBanco(Cedente().ContaBancaria().Banco.Codigo());
  const QStringView banco = codigoBanco.Vista();
  // Four digits; the restart keeps the factor below 10000.
  const int dias = static_cast<int>(DiasFatorVencimento(DataVencimento));

  // Value in whole cents, from the money value kept with four decimals. A value the field cannot
  // carry, an infinity or not a number is refused before it is converted.
  const bool cabe = std::isfinite(ValorDocumento) && std::fabs(ValorDocumento) < 1.0e9;
  const auto decimos = cabe ? static_cast<int64_t>(std::llround(ValorDocumento * 10000.0)) : 0;
  const int64_t absoluto = decimos < 0 ? -decimos : decimos;
  const int64_t centavos = (absoluto + 50) / 100;
  if (!cabe || (decimos >= 0 && centavos > 9999999999LL))
    throw rtl::Exception(QStringLiteral("O valor do documento (%1) excede o limite de 99.999.999,99 do código de "
                                        "barras; o boleto não pode ser gerado.")
                             .arg(rtl::FormatFloat(QStringLiteral(",0.00"), ValorDocumento)));
  if (decimos < 0 && centavos != 0)
    throw rtl::Exception(QStringLiteral("O valor do documento (%1) é negativo; o boleto não pode ser gerado.")
                             .arg(rtl::FormatFloat(QStringLiteral(",0.00"), ValorDocumento)));

  char16_t campoLivre[25];
  const qsizetype tamanhoCampo =
      ChamarRegra(banco, u"GetCampoLivreCodigoBarra", "Os boletos para o banco %1 não estão disponíveis",
                  "A geração de código de barras para títulos do banco %1 não está disponível",
                  [&](TztRegraBanco& r) { return r.CampoLivreCodigoBarraEm(*this, campoLivre); });
  if (tamanhoCampo != 25)
    throw rtl::Exception(QStringLiteral("O campo livre do código de barras do banco %1 tem %2 posições em vez de 25; "
                                        "o boleto não pode ser gerado.")
                             .arg(banco)
                             .arg(tamanhoCampo));
  if (banco[0] == u'0' && banco[1] == u'2' && banco[2] == u'1')
    ChaveASBACE = QString(reinterpret_cast<const QChar*>(campoLivre), 25);
  else if (!ChaveASBACE.isNull())
    ChaveASBACE = QString();

  // The 44 digits are put together in a buffer: bank, currency, (check digit), factor, value, free field
  // (and four zeros that the sum below reads with weight 0).
  char16_t corpo[48];
  std::copy(codigoBanco.Dados(), codigoBanco.Dados() + 3, corpo);
  corpo[3] = u'9';
  corpo[4] = u'0';
  DoisDigitos(corpo + 5, unsigned(dias) / 100);
  DoisDigitos(corpo + 7, unsigned(dias) % 100);
  // Ten digits, in two halves of five that each fit an int.
  CincoDigitos(corpo + 9, static_cast<unsigned>(centavos / 100000));
  CincoDigitos(corpo + 14, static_cast<unsigned>(centavos % 100000));
  std::copy(campoLivre, campoLivre + 25, corpo + 19);
  std::fill(corpo + 44, corpo + 48, u'0');
  // A character that is not a digit (in the bank's code or the free field) fails, the rightmost first.
  if (!DigitosCodigoBarra(corpo))
    for (int i = 43; i >= 0; --i)
      if (unsigned(corpo[i]) - u'0' > 9) FalhaConversaoInteiro(QChar(corpo[i]));
  // General check digit over the other 43: 11 - (sum mod 11), where 0, 10 and 11 become 1.
  const int soma = SomaCodigoBarra(corpo);
  const int d = 11 - soma % 11;
  corpo[4] = char16_t(d >= 10 || d == 0 ? u'1' : u'0' + d);
  resultado->Codigo = QString(reinterpret_cast<const QChar*>(corpo), 44);
  return resultado;
}

// ---------------------------------------------------------------------------------------------
// Bar code

QString TztCobCodBar::MontaLinhaDigitavel() const {
  if (Codigo.size() != 44) return QString();
  const char16_t* c = reinterpret_cast<const char16_t*>(Codigo.constData());
  if (!DigitosCodigoBarra(c)) return QString();
  // Modulus 10 with weights 2, 1, 2, ... from the right; a doubled digit counts its two digits.
  static constexpr unsigned char kDobro[10] = {0, 2, 4, 6, 8, 1, 3, 5, 7, 9};
  const auto d = [c](int i) { return unsigned(c[i]) - u'0'; };
  const auto dv = [](unsigned soma) {
    const unsigned r = soma % 10;
    return char16_t(r == 0 ? u'0' : u'0' + 10 - r);
  };
  // Field 1: bank, currency and free-field positions 1-5; fields 2 and 3: positions 6-15 and 16-25.
  const unsigned soma1 = kDobro[d(23)] + d(22) + kDobro[d(21)] + d(20) + kDobro[d(19)] + d(3) + kDobro[d(2)] + d(1) +
                         kDobro[d(0)];
  unsigned soma2 = 0, soma3 = 0;
  for (int i = 0; i < 10; i += 2) {
    soma2 += d(24 + i) + kDobro[d(25 + i)];
    soma3 += d(34 + i) + kDobro[d(35 + i)];
  }

  QString linha(54, Qt::Uninitialized);
  char16_t* o = reinterpret_cast<char16_t*>(linha.data());
  o = std::copy(c, c + 4, o);
  *o++ = c[19];
  *o++ = u'.';
  o = std::copy(c + 20, c + 24, o);
  *o++ = dv(soma1);
  *o++ = u' ';
  o = std::copy(c + 24, c + 29, o);
  *o++ = u'.';
  o = std::copy(c + 29, c + 34, o);
  *o++ = dv(soma2);
  *o++ = u' ';
  o = std::copy(c + 34, c + 39, o);
  *o++ = u'.';
  o = std::copy(c + 39, c + 44, o);
  *o++ = dv(soma3);
  *o++ = u' ';
  *o++ = c[4];
  *o++ = u' ';
  std::copy(c + 5, c + 19, o);
  return linha;
}

QImage TztCobCodBar::Imagem() const {
  const QString elementos = CodificarBarras(Codigo);
  // A code with a non-digit gives the element string "Erro": a picture without width.
  if (elementos == QLatin1StringView("Erro")) return QImage();
  int largura = 0;
  for (QChar e : elementos) largura += e == u'1' ? 3 : 1;
  QImage imagem(largura, 50, QImage::Format_RGB32);
  if (imagem.isNull()) return imagem;
  // Every line of the picture is the same: the first is drawn, the others copy it.
  QRgb* linha = reinterpret_cast<QRgb*>(imagem.scanLine(0));
  int x = 0;
  for (qsizetype i = 0; i < elementos.size(); ++i) {
    const int w = elementos[i] == u'1' ? 3 : 1;
    const QRgb cor = i % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    for (int k = 0; k < w; ++k) linha[x++] = cor;
  }
  const qsizetype bytes = static_cast<qsizetype>(largura) * sizeof(QRgb);
  for (int y = 1; y < imagem.height(); ++y) std::memcpy(imagem.scanLine(y), linha, bytes);
  return imagem;
}

}  // namespace bankslip
