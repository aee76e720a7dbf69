// Registry of the bank rule classes, the base class's operations and the helpers of the rule files.
#include "bankslip/ztbancos.h"

#include <QHash>

#include <algorithm>
#include <array>

#include <atomic>
#include <mutex>

#include "bankslip/regras_comum.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"

namespace bankslip {

namespace {

// Three indexes over the same registrations. porNome holds every class but just its factory;
// porCodigo and porNumero also hold the in-place creator, for names that carry the "TztBanco"
// prefix.
struct Registro {
  QHash<QString, TztFabricaRegra> porNome;   // lower-case name -> class
  QHash<QString, TztClasseRegra> porCodigo;  // lower-case code of "TztBanco" + code -> class
  QStringList ordem;                         // names as registered
  // The index runs from 0 to 999. Entries start out empty, and an empty one is how a lookup
  // reports a bank that is not registered.
  TztClasseRegra porNumero[1000] = {};       // classes of three-digit codes, by number
};

// Number of a three-digit code, -1 for any other text.
int NumeroCodigo(QStringView codigo) {
  // Exactly three ASCII digits are accepted, which keeps the result within 0 to 999 and lets
  // callers index their tables without another check. "033" goes 0, 3, 33.
  if (codigo.size() != 3) return -1;
  int n = 0;
  for (QChar c : codigo) {
    if (c < u'0' || c > u'9') return -1;
    n = n * 10 + (c.unicode() - u'0');
  }
  return n;
}

// In lower case because it is compared with names already lower-cased.
constexpr QLatin1StringView kPrefixo("tztbanco");

Registro& TabelaClasses() {
  // Built on first use, so a registration that runs during start-up finds the tables ready
  // whatever the order in which the source files are initialised.
  static Registro r;
  return r;
}

}  // namespace

const QStringList& OperacoesRegraBanco() {
  static const QStringList nomes = {QStringLiteral("GetNomeBanco"),  QStringLiteral("GetCampoLivreCodigoBarra"),
                                    QStringLiteral("CalcularDigitoNossoNumero"), QStringLiteral("FormatarBoleto"),
                                    QStringLiteral("LerRetorno"),    QStringLiteral("GerarRemessa")};
  return nomes;
}

bool TztRegraBanco::PublicaOperacao(QStringView nome) const {
  // Exact spelling is tried over the whole list first, and the slower comparison without case runs
  // only when that fails. The answer is the same as with the second loop alone.
  const QStringList& ops = OperacoesRegraBanco();
  for (const QString& op : ops)
    if (nome == op) return true;
  for (const QString& op : ops)
    if (nome.compare(op, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// The code is the last three characters of the class name, so renaming a rule class changes its
// bank: "TztBanco033" gives "033". Names that do not end in three digits return their last three
// characters as a new text.
QString TztRegraBanco::CodigoBanco() const {
  // The slip routines ask for the code many times per slip: the three-digit codes come from a table
  // made once, without a text of their own each time.
  static constexpr auto kDigitos = [] {
    // The digits of number n sit at positions 3n to 3n + 2, so "237" starts at 711. The table is
    // filled at compile time.
    std::array<char16_t, 3000> d{};
    for (int n = 0; n < 1000; ++n)
      d[3 * n] = char16_t(u'0' + n / 100), d[3 * n + 1] = char16_t(u'0' + n / 10 % 10), d[3 * n + 2] = char16_t(u'0' + n % 10);
    return d;
  }();
  static const auto* const kCodigos = [] {
    // Each text points into kDigitos without copying it, which is sound because that array lives
    // as long as the program. The list is never deleted, so codes handed out stay valid during
    // shutdown too.
    auto* t = new QString[1000];
    for (int n = 0; n < 1000; ++n) t[n] = QString::fromRawData(reinterpret_cast<const QChar*>(kDigitos.data() + 3 * n), 3);
    return t;
  }();
  const QString nome = ClassName();
  if (const int n = NumeroCodigo(QStringView(nome).right(3)); n >= 0) return kCodigos[n];
  return nome.right(3);
}

void TztRegraBanco::FormatarBoleto(const TztTitulo& t, QString& a, QString& n, QString& c, QString& e, QString& u) {
  // The result is dropped: for a bank without a layout the five texts simply stay as the caller
  // passed them.
  FormatarBoletoBanco(CodigoBanco(), t, a, n, c, e, u);
}

// Returns the real length of the free field and fills Destino only when that is exactly 25.
// Callers must compare the result with 25 before reading the buffer, since on any other length it
// is left unwritten.
qsizetype TztRegraBanco::CampoLivreCodigoBarraEm(const TztTitulo& ATitulo, char16_t (&Destino)[25]) {
  const QString campo = GetCampoLivreCodigoBarra(ATitulo);
  if (campo.size() == 25) std::copy(campo.constData(), campo.constData() + 25, reinterpret_cast<QChar*>(Destino));
  return campo.size();
}

void TztDigitos::Crescer(qsizetype n) {
  // Doubles the capacity, or takes the exact need when that is larger: with 40 places and 38 used,
  // asking for 5 gives 80 and asking for 60 gives 98.
  const qsizetype capacidade = std::max(2 * capacidade_, n_ + n);
  // On the first growth the text still sits in d_ and has to be copied over; later it is already
  // in grande_, and the resize keeps it.
  if (p_ == d_) grande_ = QString(reinterpret_cast<const QChar*>(d_), n_);
  grande_.resize(capacidade);
  // Fetched again after each resize, which may move the text; pointers taken earlier into the old
  // storage must not be used any more.
  p_ = reinterpret_cast<char16_t*>(grande_.data());
  capacidade_ = capacidade;
}

// Default for classes that read no return file: nothing is touched and false is reported.
bool TztRegraBanco::LerRetorno(TztCobranca*, const rtl::TStringList&) { return false; }

// Bridges the line-by-line source to LerRetorno, which wants the whole file: all lines are
// gathered in memory first. A class that overrides LerRetorno alone therefore works through both
// entries.
bool TztRegraBanco::LerRetornoDe(TztCobranca* ACobranca, TztLinhasRetorno& Retorno) {
  rtl::TStringList linhas;
  // The loop below takes the current line before advancing, so an empty source has to be kept out
  // of it; LerRetorno then gets an empty list.
  if (!Retorno.Vazio()) {
    QStringList todas;
    do todas.append(Retorno.Linha());
    while (Retorno.Avancar());
    linhas = rtl::TStringList(todas);
  }
  return LerRetorno(ACobranca, linhas);
}

bool TztRegraBanco::GerarRemessa(TztCobranca*, rtl::TStringList&) { return false; }

bool TztRegraBanco::GerarRemessaEm(TztCobranca* ACobranca, TztSaidaRemessa& Saida) {
  rtl::TStringList linhas;
  // The lines are built completely before the first one is passed on, so a refusal or an exception
  // in GerarRemessa leaves Saida without a partial file.
  if (!GerarRemessa(ACobranca, linhas)) return false;
  for (int i = 0; i < linhas.Count(); ++i) Saida.Linha(linhas[i]);
  return true;
}

void TztRegraBanco::RemessaIndisponivel() {
  throw rtl::Exception(QStringLiteral("Geração de arquivo remessa não está disponível para o banco %1 - %2")
                           .arg(CodigoBanco(), GetNomeBanco()));
}

// Always throws. The file description is decoded as Latin-1, so accented letters passed in UTF-8
// would come out garbled in the message.
void TztRegraBanco::RetornoIndisponivel(const char* arquivo) {
  throw rtl::Exception(QStringLiteral("Processamento de arquivo %1 não está disponível para o banco %2 - %3")
                           .arg(QString::fromLatin1(arquivo), CodigoBanco(), GetNomeBanco()));
}

// Enters one class in every index that applies. It takes no lock of its own; the built-in banks
// are protected by the call_once in RegistrarBancos.
void RegistrarClasseBanco(const QString& nomeClasse, TztFabricaRegra fabrica, TztCriarRegraNoLugar criarNoLugar) {
  Registro& r = TabelaClasses();
  const QString chave = nomeClasse.toLower();
  // The first registration wins: a second one under the same name, in any letter case, is ignored
  // and does not appear twice in ordem.
  if (r.porNome.contains(chave)) return;
  r.porNome.insert(chave, fabrica);
  // "TztBanco033" leaves "033", filed in porCodigo and at porNumero[33]. A name without the prefix
  // can be found by name only.
  if (chave.startsWith(kPrefixo)) {
    const QString codigo = chave.mid(kPrefixo.size());
    const TztClasseRegra classe{fabrica, criarNoLugar};
    r.porCodigo.insert(codigo, classe);
    if (const int n = NumeroCodigo(codigo); n >= 0) r.porNumero[n] = classe;
  }
  r.ordem.append(nomeClasse);
}

void RegistrarBancos() {
  // Asked on every slip operation: once the banks are in, a look at the flag is enough.
  static std::atomic<bool> registrados{false};
  // Acquire pairs with the release store at the end of the registration: a thread that reads true
  // also sees the filled tables.
  if (registrados.load(std::memory_order_acquire)) return;
  static std::once_flag feito;
  // Threads arriving meanwhile wait here until the tables are complete. If a registration throws,
  // the flag stays false and the next caller tries again.
  std::call_once(feito, [] {
    using namespace regras;
    // The order of these calls is the order in which ClassesBancoRegistradas lists the banks.
    RegistrarBanco707();
    RegistrarBanco237();
    RegistrarBanco001();
    RegistrarBanco004();
    RegistrarBanco275();
    RegistrarBanco356();
    RegistrarBanco033();
    RegistrarBanco341();
    RegistrarBanco453();
    RegistrarBanco422();
    RegistrarBanco399();
    RegistrarBanco479();
    RegistrarBanco409();
    RegistrarBanco347();
    RegistrarBanco653();
    RegistrarBanco745();
    RegistrarBanco748();
    RegistrarBanco756();
    RegistrarBanco104();
    RegistrarBanco246();
    RegistrarBanco212();
    RegistrarBanco643();
    RegistrarBanco224();
    RegistrarBanco021();
    RegistrarBanco604();
    RegistrarBanco329();
    RegistrarBanco457();
    RegistrarBanco094();
    // Must stay last; set any earlier, it would let other threads read tables still being filled.
    registrados.store(true, std::memory_order_release);
  });
}

// The banks are registered while the library starts, before anything else can ask for them.
namespace {
const bool kBancosRegistrados = (RegistrarBancos(), true);
}

QStringList ClassesBancoRegistradas() {
  RegistrarBancos();
  return TabelaClasses().ordem;
}

// Letter case does not matter, and an unknown name gives nullptr, which the caller has to test.
TztFabricaRegra ProcurarClasseBanco(QStringView nomeClasse) {
  RegistrarBancos();  // in case a caller runs before the library's start-up
  const Registro& r = TabelaClasses();
  const auto it = r.porNome.constFind(nomeClasse.toString().toLower());
  return it == r.porNome.cend() ? nullptr : it.value();
}

TztFabricaRegra ProcurarClassePorCodigo(const QString& codigo3) { return ProcurarClasseRegra(codigo3).fabrica; }

// Three-digit codes are read straight from the array; other suffixes go through the hash in lower
// case. An unregistered code gives an empty TztClasseRegra on both paths, so its fabrica must be
// tested before use.
TztClasseRegra ProcurarClasseRegra(QStringView codigo3) {
  RegistrarBancos();
  const Registro& r = TabelaClasses();
  if (const int n = NumeroCodigo(codigo3); n >= 0) return r.porNumero[n];
  const auto it = r.porCodigo.constFind(codigo3.toString().toLower());
  return it == r.porCodigo.cend() ? TztClasseRegra{} : it.value();
}

QString NomeClasseBanco(const QString& codigoBanco) {
  // Fills with zeros on the left, so bank "1" becomes "TztBanco001".
  return QStringLiteral("TztBanco") + FormatarCampo(codigoBanco, 3, false, QChar('0'));
}

// ---------------------------------------------------------------------------------------------
// Helpers of the rule files

namespace regras {

// Throws if the part holds anything but digits or is wider than n. Leading zeros count towards the
// width, unlike in ConferirCampo: "0012345678" is refused for n = 8. A blank part passes.
void ConferirLarguraNossoNumero(QStringView parte, int n, const QString& codigoBanco) {
  // The length the field formatter sees: the text without leading and trailing blanks.
  qsizetype ini = 0, fim = parte.size();
  while (ini < fim && parte[ini].unicode() <= u' ') ++ini;
  while (fim > ini && parte[fim - 1].unicode() <= u' ') --fim;
  for (qsizetype i = ini; i < fim; ++i)
    if (parte[i] < u'0' || parte[i] > u'9')
      throw rtl::EConvertError(QString::fromUtf8("O nosso número %1 não é um número; o boleto do banco %2 não pode ser "
                                                 "gerado.")
                                   .arg(parte.mid(ini, fim - ini).toString(), codigoBanco));
  if (fim - ini > n)
    throw rtl::Exception(QStringLiteral("O nosso número %1 tem mais de %2 dígitos, o tamanho do campo do banco %3; "
                                        "o boleto não pode ser gerado.")
                             .arg(parte.mid(ini, fim - ini).toString())
                             .arg(n)
                             .arg(codigoBanco));
}

namespace {

// What the messages call each field.
const char* NomeCampo(Campo campo) {
  // The names are UTF-8 literals and have to be decoded with fromUtf8, as the messages below do.
  switch (campo) {
    case Campo::Agencia: return "A agência";
    case Campo::DigitoAgencia: return "O dígito da agência";
    case Campo::PostoAgencia: return "O posto da agência";
    case Campo::AgenciaCorrespondente: return "A agência do banco correspondente";
    case Campo::Conta: return "A conta";
    case Campo::DigitoConta: return "O dígito da conta";
    case Campo::ContaComDigito: return "A conta com o dígito";
    case Campo::Carteira: return "A carteira";
    case Campo::CodigoCedente: return "O código do cedente";
    case Campo::DigitoCodigoCedente: return "O dígito do código do cedente";
    case Campo::Convenio: return "O convênio";
    case Campo::CodigoEmpresaBanco: return "O código da empresa no banco";
    case Campo::TipoContrato: return "O tipo de contrato";
    case Campo::Contrato: return "O contrato";
    case Campo::DigitoContrato: return "O dígito do contrato";
    case Campo::DataJuliana: return "A data juliana";
    case Campo::Parcela: return "A parcela";
  }
  return "O campo";
}

// The text as the field formatter sees it: without leading and trailing blanks and control characters.
QStringView Aparado(const QString& valor) {
  // The result is a view into valor, not a copy, so valor must outlive it.
  qsizetype ini = 0, fim = valor.size();
  while (ini < fim && valor[ini].unicode() <= u' ') ++ini;
  while (fim > ini && valor[fim - 1].unicode() <= u' ') --fim;
  return QStringView(valor).mid(ini, fim - ini);
}

}  // namespace

// Accepts a value that is too wide when the surplus on the left is all zeros, since no significant
// digit is lost then. With n = 4, "0001234" passes and "0101234" is refused at its second
// character. Blank values pass.
void ConferirCampo(const QString& valor, int n, Campo campo, const TztTitulo& t) {
  const QStringView texto = Aparado(valor);
  // Called only while a message is being built, so valid fields do not pay for formatting the bank
  // code.
  const auto banco = [&t] { return FormatarCampo(t.Cedente().ContaBancaria().Banco.Codigo(), 3, false, QChar('0')); };
  for (QChar ch : texto)
    if (ch < u'0' || ch > u'9')
      throw rtl::EConvertError(QString::fromUtf8("%1 %2 não é um número; o boleto do banco %3 não pode ser gerado.")
                                   .arg(QString::fromUtf8(NomeCampo(campo)), texto.toString(), banco()));
  const qsizetype excesso = texto.size() - n;
  for (qsizetype i = 0; i < excesso; ++i)
    if (texto[i] != u'0')
      throw rtl::Exception(QString::fromUtf8("%1 %2 tem mais de %3 %4, o tamanho do campo do banco %5; "
                                             "o boleto não pode ser gerado.")
                               .arg(QString::fromUtf8(NomeCampo(campo)), texto.toString())
                               .arg(n)
                               .arg(QString::fromUtf8(n == 1 ? "dígito" : "dígitos"), banco()));
}

QString DigitoImpresso(Campo campo, const TztTitulo& t) {
  // Leading zeros are dropped while more than one character remains: "0X" gives "X", "00" gives
  // "0", and "10" is refused below. An empty field returns an empty text.
  QStringView texto = Aparado(ValorCampo(t, campo));
  while (texto.size() > 1 && texto.front() == u'0') texto = texto.mid(1);
  if (texto.size() > 1)
    throw rtl::Exception(QString::fromUtf8("%1 %2 tem mais de 1 caractere, o tamanho do campo do banco %3; o boleto não pode ser "
                                           "gerado.")
                             .arg(QString::fromUtf8(NomeCampo(campo)), Aparado(ValorCampo(t, campo)).toString(),
                                  FormatarCampo(t.Cedente().ContaBancaria().Banco.Codigo(), 3, false, QChar('0'))));
  return texto.toString();
}

CampoZ::operator QString() const {
  // The text starts uninitialised, so EscreverEm has to write all Largura() positions.
  QString r(Largura(), Qt::Uninitialized);
  char16_t* p = reinterpret_cast<char16_t*>(r.data());
  EscreverEm(p);
  return r;
}

QString AnoCorrente2() {
  TztDigitos d;
  EscreverAnoCorrente2(d);
  return d.Texto();
}

namespace {
void DoisDigitos(TztDigitos& d, int v) {
  // Writes the last two digits of v with a leading zero: 7 gives "07".
  char16_t* p = d.Reservar(2);
  p[0] = char16_t(u'0' + v / 10 % 10);
  p[1] = char16_t(u'0' + v % 10);
}
}  // namespace

void EscreverAnoCorrente2(TztDigitos& d) {
  int ano, mes, dia;
  rtl::DecodeDate(rtl::Now(), ano, mes, dia);
  DoisDigitos(d, ano % 100);
}

// Appends six digits, year first: 5 March 2024 gives "240305".
void EscreverAAMMDD(TztDigitos& d, rtl::TDateTime data) {
  int ano, mes, dia;
  rtl::DecodeDate(data, ano, mes, dia);
  DoisDigitos(d, ano % 100);
  DoisDigitos(d, mes);
  DoisDigitos(d, dia);
}

// This and the digit function below turn the buffer-writing CampoLivreEm and DigitoEm into the
// text interface of the base class, so a rule is written once and serves both.
QString TztRegraDigitos::GetCampoLivreCodigoBarra(const TztTitulo& t) {
  TztDigitos d;
  CampoLivreEm(t, d);
  return d.Texto();
}

QString TztRegraDigitos::CalcularDigitoNossoNumero(const TztTitulo& t) {
  TztDigitos d;
  DigitoEm(t, d);
  return d.Texto();
}

// Same contract as the base version, 25 characters or an untouched destino, but it copies straight
// from the digit buffer without making a QString.
qsizetype TztRegraDigitos::CampoLivreCodigoBarraEm(const TztTitulo& t, char16_t (&destino)[25]) {
  TztDigitos d;
  CampoLivreEm(t, d);
  if (d.Tamanho() == 25) std::copy(d.Dados(), d.Dados() + 25, destino);
  return d.Tamanho();
}

// Adds the bank's code for the message. It returns normally when the part turns out to fit.
void TztRegraDigitos::RecusarNossoNumero(QStringView parte, int n) const { ConferirLarguraNossoNumero(parte, n, CodigoBanco()); }

}  // namespace regras

}  // namespace bankslip
