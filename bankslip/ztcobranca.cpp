// The bank-slip engine: text and check-digit routines, slip model, bar code and typed line, and the
// dispatch of each slip operation to the rule class of the account's bank.
#include "bankslip/ztcobranca.h"


#include <algorithm>
#include <cmath>
#include <cstdint>
#include <array>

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

inline QString TextoDigito(int d) { return QString(QChar(char16_t(u'0' + d))); }

// Signs kept by the field formatter, besides blank, digits and letters (the question mark is not).
constexpr char kSinaisPermitidos[] = "`~'\"!@#$%^&*()_-+=|/\\{}[]:;,.<>";

struct TabelaAscii {
  bool permitido[128] = {};
  constexpr TabelaAscii() {
    permitido[int(' ')] = true;
    for (int c = '0'; c <= '9'; ++c) permitido[c] = true;
    for (int c = 'A'; c <= 'Z'; ++c) permitido[c] = true;
    for (int c = 'a'; c <= 'z'; ++c) permitido[c] = true;
    for (const char* s = kSinaisPermitidos; *s; ++s) permitido[int(*s)] = true;
  }
};
constexpr TabelaAscii kAscii;

// One character of a slip field: upper-cased, then kept when allowed, Latin vowels, C and N with
// marks lose them, anything else becomes a blank.
inline char16_t CaractereCampo(char16_t c) {
  if (c < 128) {
    if (c >= u'a' && c <= u'z') return char16_t(c - 32);
    return kAscii.permitido[c] ? c : u' ';
  }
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

}  // namespace

namespace regras {
int DigitoDecimal(QChar c) { return ValorDigito(c); }
}  // namespace regras

// ---------------------------------------------------------------------------------------------
// Check digits

static int DigitoModulo10(QStringView digitos) {
  int soma = 0;
  int peso = 2;
  for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
    const int p = ValorDigito(digitos[i]) * peso;
    soma += p / 10 + p % 10;
    peso = 3 - peso;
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
  if (restoPuro) return QString::number(r);
  const int d = 11 - r;
  return TextoDigito(d >= 10 ? 0 : d);
}

QString Modulo11Base9(QStringView digitos) { return Modulo11(digitos, 9, false); }

QString Modulo11Safra(QStringView digitos, int pesoMaximo, bool restoPuro) {
  const int r = RestoModulo11(digitos, pesoMaximo);
  if (restoPuro) return QString::number(r);
  if (r == 0) return QStringLiteral("1");
  if (r == 1) return QStringLiteral("0");
  return TextoDigito(11 - r);
}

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

inline Medidas Medir(const QString& texto, int tamanho, QChar preenchimento) {
  Medidas m;
  m.fill = preenchimento.unicode();
  if (m.fill >= u'a' && m.fill <= u'z')
    m.fill = char16_t(m.fill - 32);
  else if (!((m.fill >= u'0' && m.fill <= u'9') || (m.fill >= u'A' && m.fill <= u'Z')))
    m.fill = u' ';
  const QChar* p = texto.constData();
  m.ini = 0;
  m.fim = texto.size();
  while (m.ini < m.fim && p[m.ini].unicode() <= u' ') ++m.ini;
  while (m.fim > m.ini && p[m.fim - 1].unicode() <= u' ') --m.fim;
  const qsizetype n = m.fim - m.ini;
  m.usados = n < tamanho ? n : tamanho;
  m.brancos = tamanho - m.usados;
  return m;
}

inline void Escrever(char16_t*& o, const QString& texto, const Medidas& m, bool alinharEsquerda) {
  const QChar* p = texto.constData();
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
void EscreverCampo(QChar*& out, const QString& texto, int tamanho, bool alinharEsquerda, QChar preenchimento) {
  if (tamanho <= 0) return;
  const Medidas m = Medir(texto, tamanho, preenchimento);
  char16_t* o = reinterpret_cast<char16_t*>(out);
  Escrever(o, texto, m, alinharEsquerda);
  out = reinterpret_cast<QChar*>(o);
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
QString CodigoBancoTitulo(const QString& codigo) {
  // The usual case: already three digits.
  if (codigo.size() == 3) {
    const char16_t* p = reinterpret_cast<const char16_t*>(codigo.constData());
    if (p[0] >= u'0' && p[0] <= u'9' && p[1] >= u'0' && p[1] <= u'9' && p[2] >= u'0' && p[2] <= u'9' &&
        !(p[0] == u'2' && p[1] == u'2' && p[2] == u'9'))
      return codigo;
  }
  QString c = FormatarCampo(codigo, 3, false, QChar('0'));
  if (c == QLatin1StringView("229")) c = QStringLiteral("237");
  return c;
}

// Finds the class of the bank, creates one instance, checks the operation and calls it; the instance
// is released when the call ends, also when it raises.
template <class F>
auto ChamarRegra(const QString& codigo3, QStringView operacao, const char* semClasse,
                 const char* semOperacao, F&& chamada) {
  const TztFabricaRegra fabrica = ProcurarClassePorCodigo(codigo3);
  if (!fabrica) throw rtl::Exception(QString::fromUtf8(semClasse).arg(codigo3));
  const std::unique_ptr<TztRegraBanco> regra = fabrica();
  if (!regra->PublicaOperacao(operacao)) throw rtl::Exception(QString::fromUtf8(semOperacao).arg(codigo3));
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
  return ChamarRegra(CodigoBancoTitulo(codigo_), u"GetNomeBanco",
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
  return ChamarRegra(CodigoBancoTitulo(Cedente().ContaBancaria().Banco.Codigo()),
                     u"CalcularDigitoNossoNumero",
                     "Os boletos para o banco %1 não estão disponíveis",
                     "O cálculo do dígito do nosso número para o banco %1 não está disponível",
                     [this](TztRegraBanco& r) { return r.CalcularDigitoNossoNumero(*this); });
}

void TztTitulo::TextosBoleto(QString& agenciaCodigoCedente, QString& nossoNumero, QString& carteira,
                             QString& especieDocumento, QString& usoBanco) const {
  const QString codigo = CodigoBancoTitulo(Cedente().ContaBancaria().Banco.Codigo());
  agenciaCodigoCedente = codigo == QLatin1StringView("399")
                             ? Cedente().CodigoCedente
                             : Cedente().ContaBancaria().CodigoAgencia + u'/' + Cedente().CodigoCedente;
  nossoNumero = NossoNumero;
  if (Cedente().ContaBancaria().ImprimirDigitoBoleto == 1) nossoNumero += u'-' + CalcularDigitoNossoNumero();
  carteira = Carteira;
  especieDocumento.clear();
  usoBanco.clear();
  // A bank without a class or without FormatarBoleto prints the defaults.
  const TztFabricaRegra fabrica = ProcurarClassePorCodigo(codigo);
  if (!fabrica) return;
  const std::unique_ptr<TztRegraBanco> regra = fabrica();
  if (!regra->PublicaOperacao(u"FormatarBoleto")) return;
  regra->FormatarBoleto(*this, agenciaCodigoCedente, nossoNumero, carteira, especieDocumento, usoBanco);
}

QString TztTitulo::ModuloHsbc(const QString& a, const QString& b, const QString& c) const {
  return rtl::FloatToStr(rtl::StrToFloat(a) + rtl::StrToFloat(b) + rtl::StrToFloat(c));
}

std::unique_ptr<TztCobCodBar> TztTitulo::MontaCodigoBarra() {
  auto resultado = std::make_unique<TztCobCodBar>();
  const QString banco = CodigoBancoTitulo(Cedente().ContaBancaria().Banco.Codigo());
  // Four digits; the restart keeps the factor below 10000.
  const int64_t dias = DiasFatorVencimento(DataVencimento);
  const char16_t fator[4] = {char16_t(u'0' + dias / 1000), char16_t(u'0' + dias / 100 % 10),
                             char16_t(u'0' + dias / 10 % 10), char16_t(u'0' + dias % 10)};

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
  char16_t valor[10];
  const int tamanhoValor = 10;
  {
    int64_t resto = centavos;
    for (int k = 9; k >= 0; --k, resto /= 10) valor[k] = char16_t(u'0' + resto % 10);
  }

  const QString campoLivre =
      ChamarRegra(banco, u"GetCampoLivreCodigoBarra", "Os boletos para o banco %1 não estão disponíveis",
                  "A geração de código de barras para títulos do banco %1 não está disponível",
                  [this](TztRegraBanco& r) { return r.GetCampoLivreCodigoBarra(*this); });
  if (campoLivre.size() != 25)
    throw rtl::Exception(QStringLiteral("O campo livre do código de barras do banco %1 tem %2 posições em vez de 25; "
                                        "o boleto não pode ser gerado.")
                             .arg(banco)
                             .arg(campoLivre.size()));
  ChaveASBACE = banco == QLatin1StringView("021") ? campoLivre : QString();

  // The 44 digits are put together in a buffer: bank, currency, (check digit), factor, value, free field.
  char16_t corpo[44];
  std::copy(banco.constData(), banco.constData() + 3, reinterpret_cast<QChar*>(corpo));
  corpo[3] = u'9';
  corpo[4] = u'0';
  std::copy(fator, fator + 4, corpo + 5);
  std::copy(valor, valor + tamanhoValor, corpo + 9);
  std::copy(campoLivre.constData(), campoLivre.constData() + 25, reinterpret_cast<QChar*>(corpo + 19));
  // General check digit over the other 43: 11 - (sum mod 11), where 0, 10 and 11 become 1 (weights 2 to
  // 9 from the right, position 5 left out).
  static constexpr auto kPesos = [] {
    std::array<int, 44> p{};
    int peso = 2;
    for (int i = 43; i >= 0; --i) {
      if (i == 4) continue;
      p[i] = peso;
      if (++peso > 9) peso = 2;
    }
    return p;
  }();
  int soma = 0;
  for (int i = 43; i >= 0; --i) {
    const unsigned v = unsigned(corpo[i]) - u'0';
    if (v > 9 && i != 4) FalhaConversaoInteiro(QChar(corpo[i]));
    soma += int(v) * kPesos[i];
  }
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
  unsigned char d[44];
  bool digitos = true;
  for (int i = 0; i < 44; ++i) {
    const unsigned v = unsigned(c[i]) - u'0';
    digitos &= v <= 9;
    d[i] = static_cast<unsigned char>(v);
  }
  if (!digitos) return QString();
  // Modulus 10 with weights 2, 1, 2, ... from the right; a doubled digit counts its two digits.
  static constexpr unsigned char kDobro[10] = {0, 2, 4, 6, 8, 1, 3, 5, 7, 9};
  const auto dv = [](int soma) { return char16_t(u'0' + (10 - soma % 10) % 10); };
  // Field 1: bank, currency and free-field positions 1-5; fields 2 and 3: positions 6-15 and 16-25.
  const int soma1 = kDobro[d[23]] + d[22] + kDobro[d[21]] + d[20] + kDobro[d[19]] + d[3] + kDobro[d[2]] + d[1] +
                    kDobro[d[0]];
  int soma2 = 0, soma3 = 0;
  for (int i = 0; i < 10; i += 2) {
    soma2 += d[24 + i] + kDobro[d[25 + i]];
    soma3 += d[34 + i] + kDobro[d[35 + i]];
  }
  const char16_t dv1 = dv(soma1);
  const char16_t dv2 = dv(soma2);
  const char16_t dv3 = dv(soma3);

  char16_t r[54];
  char16_t* o = r;
  o = std::copy(c, c + 4, o);
  *o++ = c[19];
  *o++ = u'.';
  o = std::copy(c + 20, c + 24, o);
  *o++ = dv1;
  *o++ = u' ';
  o = std::copy(c + 24, c + 29, o);
  *o++ = u'.';
  o = std::copy(c + 29, c + 34, o);
  *o++ = dv2;
  *o++ = u' ';
  o = std::copy(c + 34, c + 39, o);
  *o++ = u'.';
  o = std::copy(c + 39, c + 44, o);
  *o++ = dv3;
  *o++ = u' ';
  *o++ = c[4];
  *o++ = u' ';
  std::copy(c + 5, c + 19, o);
  return QString(reinterpret_cast<const QChar*>(r), 54);
}

QImage TztCobCodBar::Imagem() const {
  const QString elementos = CodificarBarras(Codigo);
  // A code with a non-digit gives the element string "Erro": a picture without width.
  if (elementos == QLatin1StringView("Erro")) return QImage();
  int largura = 0;
  for (QChar e : elementos) largura += e == u'1' ? 3 : 1;
  QImage imagem(largura, 50, QImage::Format_RGB32);
  imagem.fill(Qt::white);
  int x = 0;
  for (qsizetype i = 0; i < elementos.size(); ++i) {
    const int w = elementos[i] == u'1' ? 3 : 1;
    const QRgb cor = i % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    for (int k = 0; k < w; ++k, ++x)
      for (int y = 0; y < 50; ++y) imagem.setPixel(x, y, cor);
  }
  return imagem;
}

}  // namespace bankslip
