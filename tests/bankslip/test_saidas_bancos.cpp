// Many titles of every bank, with fields of every width the banks take and some they refuse, filled
// from a fixed sequence of numbers: the our-number digit, the bar code with its typed line, the
// ASBACE key and the slip texts of each title, or the error it raises, must stay exactly what the
// table below holds for every bank (a digest of its titles' outputs, in their order).
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTextStream>

#include <cstdint>
#include <cstring>
#include <exception>

#include "bankslip/ztbancos.h"
#include "bankslip/ztcobranca.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"

using namespace bankslip;

namespace {

// splitmix64: the same numbers on every machine.
class Sequencia {
 public:
  explicit Sequencia(uint64_t semente) : s_(semente) {}
  uint64_t Proximo() {
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // 0 to n - 1.
  int Ate(int n) { return static_cast<int>(Proximo() % static_cast<uint64_t>(n)); }
  bool Chance(int porCento) { return Ate(100) < porCento; }
  // Digits of a length from minimo to maximo; now and then with a blank around them, a letter inside
  // or leading zeros beyond what the field holds.
  QString Digitos(int minimo, int maximo) {
    const int n = minimo + Ate(maximo - minimo + 1);
    QString r;
    for (int i = 0; i < n; ++i) r += QChar(u'0' + Ate(10));
    const int estranho = Ate(100);
    if (estranho < 3) r = u' ' + r + u' ';
    else if (estranho < 5 && n > 0) r[Ate(n)] = QChar(u'A' + Ate(26));
    else if (estranho < 8) r = QStringLiteral("000") + r;
    return r;
  }
  QString Um(std::initializer_list<const char*> valores) {
    const int k = Ate(static_cast<int>(valores.size()));
    return QString::fromUtf8(valores.begin()[k]);
  }

 private:
  uint64_t s_;
};

// The 28 banks; then an account of 229 (served by 237), a code written short and a bank without rules.
const char* const kBancos[] = {"707", "237", "001", "004", "275", "356", "033", "341", "453", "422", "399",
                               "479", "409", "347", "653", "745", "748", "756", "104", "246", "212", "643",
                               "224", "021", "604", "329", "457", "094", "229", "1",   "999"};

void Preencher(TztTitulo& t, const char* banco, Sequencia& s) {
  TztCedente& ced = t.Cedente();
  TztContaBancaria& conta = ced.ContaBancaria();
  conta.Banco.AtribuiCodigo(QString::fromLatin1(banco));
  conta.CodigoAgencia = s.Digitos(1, 5);
  conta.DigitoAgencia = s.Digitos(0, 1);
  conta.PostoAgencia = s.Digitos(0, 2);
  conta.CodigoAgenciaCorrespondente = s.Digitos(0, 4);
  conta.NumeroConta = s.Digitos(1, 8);
  conta.DigitoConta = s.Digitos(0, 2);
  conta.TipoContrato = s.Digitos(0, 2);
  conta.NumeroContrato = s.Digitos(0, 7);
  conta.DigitoContrato = s.Digitos(0, 1);
  conta.BancoCorrespondente = s.Um({"", "", "320", "422", "229", "707", "637", "999"});
  conta.UsoBanco = s.Um({"", "  ", " X ", "12", "CIP9"});
  conta.NossoNumeroRegraPadrao = s.Ate(2);
  conta.ImprimirDigitoBoleto = s.Ate(2);
  ced.CodigoCedente = s.Chance(10) ? s.Um({"", "0", "00000"}) : s.Digitos(1, 9);
  ced.DigitoCodigoCedente = s.Digitos(0, 1);
  ced.CodigoConvenio = s.Chance(40) ? s.Digitos(7, 7) : s.Digitos(0, 9);
  ced.CodigoEmpresaBanco = s.Digitos(0, 8);
  ced.Cedente7posicoes = s.Ate(2) == 1;
  t.Carteira = s.Chance(50) ? s.Digitos(1, 1) : s.Digitos(1, 3);
  t.NossoNumero = s.Chance(80) ? s.Digitos(1, 8) : s.Digitos(9, 17);
  t.Parcela = s.Chance(10) ? s.Um({" 7 ", "12A", "1234"}) : s.Digitos(0, 3);
  t.DataJuliana = s.Digitos(0, 4);
  t.CobrancaRegistrada = s.Um({"0", "1", "1", "2"}).toInt();
  t.DataVencimento = s.Chance(2) ? 0 : rtl::EncodeDate(1997, 10, 7) + s.Ate(12000);
  const int valor = s.Ate(100);
  t.ValorDocumento = valor < 2 ? -1.0 : valor < 4 ? 123456789.0 : s.Ate(1000000000) / 100.0 + s.Ate(100) / 10000.0;
}

template <class F>
QString Resultado(F&& f) {
  try {
    return f();
  } catch (const rtl::EConvertError& e) {
    return QStringLiteral("!conversao ") + e.message();
  } catch (const rtl::Exception& e) {
    return QStringLiteral("!erro ") + e.message();
  } catch (const std::exception& e) {
    return QStringLiteral("!outro ") + QString::fromUtf8(e.what());
  }
}

// One line per title: its digit, bar code, typed line, ASBACE key and slip texts.
QString Saida(TztTitulo& t) {
  const QString digito = Resultado([&] { return t.CalcularDigitoNossoNumero(); });
  const QString codigo = Resultado([&] {
    const auto c = t.CodigoBarra();
    return c->Codigo + u' ' + c->LinhaDigitavel() + u' ' + t.ChaveASBACE;
  });
  const QString textos = Resultado([&] {
    QString a, n, c, e, u;
    t.TextosBoleto(a, n, c, e, u);
    return a + u'|' + n + u'|' + c + u'|' + e + u'|' + u;
  });
  return digito + u'\t' + codigo + u'\t' + textos;
}

struct Esperado {
  const char* banco;
  int aceitos;  // titles that got a bar code
  const char* digest;
};

// Outputs of 600 titles per bank.
const Esperado kEsperados[] = {
    {"707", 327, "b53cc89ebfdd05f88df7fe7afec87bfaba8b2fc7f343cfef6bb2f07baf52c9a0"},
    {"237", 248, "d2c29e46b3f08bbde69a36c4be43758aaa7e5abd4880636b2d87ab9ee5c7210d"},
    {"001", 364, "76e5448e199d0fc50de2119266c3a88fde5e1e91acd844754faca3d1ba2df06d"},
    {"004", 158, "79fd460a67060dd9b396ae97a2cca7811a7f87d7acea1885d854bb45bd3211cd"},
    {"275", 262, "13d267c1c4ef2014232a641787277a240465e29b996616bc7528dcdcbaf053d6"},
    {"356", 331, "c08aa56f05a89575913671e128d23472ebfda7a0473dfbe777a27a346a561fe1"},
    {"033", 380, "a634061a239b9e3da9d0fcc92c84ce778733d994de048bf346f000e8a0b3cc2f"},
    {"341", 202, "ffcf881ffde11cadbc28d300f6410dfd23580df8c6f7df954968b3b79647e7ae"},
    {"453", 215, "5e00ac3af0fdec719fe7fc9b4f8078b25c21a9443a8defcf58ca71de12aab86d"},
    {"422", 430, "10abed198fcf423e5cbc6070f55c3196032a2f70bdf739c99571d143b17b5260"},
    {"399", 366, "d2cf523238c4ece46cbd9f04b1fd6961a8a0d655abdd6f933719b8a7ab78dcd9"},
    {"479", 440, "9a91eb14f8df6d732866356f15d99ede16aed5d35b3da3e23ca6c7607da4460c"},
    {"409", 378, "1e7bd1d4912b4fb3dd4bf9124f4a5b45d772dc3dee72a7622f984cfc6263cc12"},
    {"347", 309, "79422420bb5b7d36b7d56da9a01caec62a440e846a07e92a76ee38df790584d0"},
    {"653", 424, "d78ceb23083d46edac79856afedcb85dbadbff138bdb958617be4b0badb7d470"},
    {"745", 465, "254c3cfa4ef00ce04297645699d2bb35354d40d91df6ed70dbfca039a15a7363"},
    {"748", 229, "8a743eee3fdacea5179b70e6fc4b02f60b9e935b6e4014075681ea1227e7fe1c"},
    {"756", 161, "516dc5072291680480c3d21a2f5e750667a055dd4f5e69faa27dcd37f8bc1fed"},
    {"104", 395, "726b2175dcdb36327d7a917dcd035879c36841c7595f2b25e4de7fbce024abc5"},
    {"246", 336, "07fccba4d8582d342e037f02fb1a40d8b89ae2f6a49133057595c51107768dd3"},
    {"212", 311, "28065b5061259ee922eddd47c2c1f5c96e619c763ff0486c121476d3964bc1cf"},
    {"643", 317, "c306dcb1229b42eca4117b7c512670a70634a14cfe1ca33451811d9f08cdd4c8"},
    {"224", 355, "07fdc19042e7bb5d34ccd514ac70c4a9fa5c82d0d21a210b16b988e2cc17f591"},
    {"021", 396, "78795ab56651d641b9bf57c239f1735f0bab27f6ead20fa13842515d1bb749c0"},
    {"604", 302, "041a3693a928277ac4eaa83aa26a481e35f8431f7a90f02489c2550a43cd45f4"},
    {"329", 277, "2375c444bc97b7e82617047f35e32cc8816a4077a6a6a0f29a027c0cb580d2fa"},
    {"457", 275, "191771395f00048598bceb0bd159c143d0990fd3d6e768e0133454eedd2e7ae9"},
    {"094", 395, "8879eab5fb62ad054e0bea7dbf6ba52d82b15056013c740242fcb1d192eda95e"},
    {"229", 280, "c4fa9484c55230a897d697b19b17262f908fccccc5a386f78ea6062e0a2f3efe"},
    {"1", 376, "17cc7f51e8c79699be63e5c8e7bab0cfff77af940b2f166f1566043d2bbdacf4"},
    {"999", 0, "867effab981ad54c7d27f72784385239e4002524d68a24a12187b33197a4dc1f"},
};

constexpr int kTitulosPorBanco = 600;

class BankslipSaidasBancos : public ::testing::Test {
 protected:
  void SetUp() override {
    rtl::SetLocalClockOffset(0);
    rtl::SetLocalClockOffset(rtl::EncodeDate(2026, 6, 15) + 0.5 - rtl::Now());
  }
  void TearDown() override { rtl::SetLocalClockOffset(0); }
};

TEST_F(BankslipSaidasBancos, EveryBankKeepsItsOutputsOverManyTitles) {
  // With KOLVA_SAIDAS_BANCOS naming a file, the outputs are written there one title a line, for a
  // comparison line by line with the listing of an earlier build.
  QFile listagem(qEnvironmentVariable("KOLVA_SAIDAS_BANCOS"));
  if (!listagem.fileName().isEmpty()) {
    ASSERT_TRUE(listagem.open(QIODevice::WriteOnly | QIODevice::Truncate));
  }
  QTextStream out(&listagem);
  int banco = 0;
  for (const char* codigo : kBancos) {
    SCOPED_TRACE(codigo);
    Sequencia s(0x5EED0000ULL + static_cast<uint64_t>(banco));
    QCryptographicHash digest(QCryptographicHash::Sha256);
    int aceitos = 0;
    for (int i = 0; i < kTitulosPorBanco; ++i) {
      TztTitulo t;
      Preencher(t, codigo, s);
      const QString linha = Saida(t);
      if (!linha.section(u'\t', 1, 1).startsWith(u'!')) ++aceitos;
      digest.addData(linha.toUtf8());
      digest.addData("\n");
      if (listagem.isOpen()) out << codigo << ' ' << i << '\t' << linha << '\n';
    }
    const QByteArray hex = digest.result().toHex();
    const Esperado* e = nullptr;
    for (const Esperado& x : kEsperados)
      if (std::strcmp(x.banco, codigo) == 0) e = &x;
    if (!e) {
      ADD_FAILURE() << "{\"" << codigo << "\", " << aceitos << ", \"" << hex.constData() << "\"},";
    } else {
      EXPECT_EQ(aceitos, e->aceitos);
      EXPECT_EQ(hex.toStdString(), e->digest) << "set KOLVA_SAIDAS_BANCOS to a file name to list the outputs";
    }
    ++banco;
  }
}

}  // namespace
