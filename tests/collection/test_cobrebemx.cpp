// The outside slip component, played by a recording fake registered under its automation name.
#include <gtest/gtest.h>

#include <QFile>

#include "collection/automacao.h"
#include "collection/u_edoc_impressao_boleto.h"
#include "core/u_kolva.h"
#include "platform/rtl/datetime.h"
#include "tests/collection/qstring_print.h"
#include "tests/common/erp_test_db.h"

using namespace collection;

namespace {

// Replaces the slip component with a fake that records what GerarBoleto does to it, so the tests
// can check the printing without the real component. The fixture registers a factory under the
// component's automation name, and the fake it builds writes into the fixture's own Gravacao. The
// record therefore outlives the fake and can be read after the window is freed. Emite makes the
// call, and the tests then look at the log for order and repetition and at the map for final
// values.
struct Gravacao {
  QStringList chamadas;                    // "Chama X" and "Define X=valor", in order
  QHash<QString, rtl::Variant> valores;    // the last value of each property
};

class Falso : public IObjetoAutomacao {
 public:
  explicit Falso(Gravacao& g) : g_(g) {}
  // Each assignment adds a line to the log but overwrites the map entry, so a property set twice
  // shows up only in chamadas.
  void Define(const QString& p, const rtl::Variant& v) override {
    g_.chamadas << p + "=" + v.toString();
    g_.valores.insert(p, v);
  }
  // Apart from the fixed mask, a property reads back what was last defined, or a default Variant
  // if it was never set.
  rtl::Variant Le(const QString& p) override {
    if (p == "MascaraNossoNumero") return "99999999999";
    return g_.valores.value(p);
  }
  void Chama(const QString& m) override { g_.chamadas << m; }

 private:
  Gravacao& g_;
};

class CobreBemX : public ErpUiTest {
 protected:
  void SetUp() override {
    ErpUiTest::SetUp();
    exec("UPDATE KOLVA_FIN.CONTA_CORRENTE SET UTILIZA_COBREBEMX = 1 WHERE SEQUENCIAL_CONTA_CORRENTE = 1");
    // The factory captures this fixture, so TearDown has to take it out of the registry before the
    // fixture is destroyed.
    RegistraAutomacao("CobreBemX.ContaCorrente", [this] { return std::make_unique<Falso>(g); });
    // List 10 holds the titles to print. It is emptied first so that exactly 1000 and 1001 are in
    // it, and two titles are needed to show that only the first is printed.
    LimpaClausulaIn(10);
    InsereClausulaIn(10, 1000);
    InsereClausulaIn(10, 1001);
  }
  void TearDown() override {
    RegistraAutomacao("CobreBemX.ContaCorrente", nullptr);
    ErpUiTest::TearDown();
  }
  // Printing through the component is expected to end in EAbort, so a normal return counts as a
  // failure. Other exceptions are passed on, after the window is freed because it is held by a
  // plain pointer.
  void Emite() {
    auto* janela = ui::Create<TF_eDocImpressaoBoleto>(nullptr);
    janela->ImpressaoBoletoPelaTelaTituloReceber = true;
    try {
      // floor drops the fraction of Now, which is the time of day, so the call gets the date
      // alone.
      janela->GerarBoleto("M", "I", 0, std::floor(rtl::Now()), "", true, false, false);
      ADD_FAILURE() << "a chamada devia terminar com o aborto silencioso";
    } catch (const rtl::EAbort&) {
    } catch (...) {
      ui::FreeAndNil(janela);
      throw;
    }
    ui::FreeAndNil(janela);
  }
  Gravacao g;
};

}  // namespace

TEST_F(CobreBemX, ImprimeSoOPrimeiroTituloENadaGuarda) {
  const rtl::Variant antes = one("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER_BOLETO");
  Emite();
  EXPECT_EQ(g.chamadas.count("ImprimeBoletosSemPreview"), 1);
  EXPECT_EQ(g.chamadas.count("DocumentosCobranca.Add"), 1);
  EXPECT_EQ(g.chamadas.first(), "DocumentosCobranca.Clear");
  EXPECT_EQ(g.chamadas.last(), "ImprimeBoletosSemPreview");
  EXPECT_TRUE(g.chamadas.contains("PadroesBoleto.PadroesBoletoImpresso.LayoutBoleto=CarnetReciboTopo"));
  EXPECT_EQ(g.valores.value("Documento.NumeroDocumento").toString(), "NF1001-01");
  EXPECT_EQ(g.valores.value("Documento.ValorDocumento").toFloat(), 1500.0);
  // The our-number is read from the title after the run, so the comparison also holds if the run
  // itself assigned it.
  EXPECT_EQ(g.valores.value("Documento.NossoNumero").toString(),
            one("SELECT NUMERO_TITULO_BANCO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000").toString());
  EXPECT_TRUE(g.valores.value("Documento.CalculaDacNossoNumero").toBool());
  // A company client: the tax number goes as CNPJ.
  EXPECT_TRUE(g.valores.contains("Documento.CNPJSacado"));
  EXPECT_FALSE(g.valores.contains("Documento.CPFSacado"));
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER_BOLETO"), antes);
  EXPECT_TRUE(ui.shell.empty());
}

TEST_F(CobreBemX, LayoutDoBancoEJurosDoTituloMantidos) {
  // With its own HTML on bank 237 the layout becomes PadraoReciboPersonalizado; the test above,
  // which leaves the bank as it is, gets CarnetReciboTopo.
  exec("UPDATE KOLVA_FIN.BANCO SET HTML_BOLETO_COBREBEMX = '<html>recibo</html>' WHERE CODIGO_BANCO = 237");
  exec("UPDATE KOLVA.CONFIG_KOLVA SET CALCULO_MORA = 'METODO_C'");
  Emite();
  EXPECT_TRUE(g.chamadas.contains("PadroesBoleto.PadroesBoletoImpresso.LayoutBoleto=PadraoReciboPersonalizado"));
  EXPECT_EQ(g.valores.value("PadroesBoleto.PadroesBoletoImpresso.HTMLReciboPersonalizado").toString(), "<html>recibo</html>");
  // The title's daily interest (0,50) is the last value the document got.
  EXPECT_DOUBLE_EQ(g.valores.value("Documento.PercentualJurosDiaAtraso").toFloat(), 0.5);
  // The map shows only the final 0.5; a single log entry proves that no other rate was sent before
  // it.
  EXPECT_EQ(g.chamadas.filter("Documento.PercentualJurosDiaAtraso=").size(), 1);
}

TEST_F(CobreBemX, SemOComponenteAFalhaDizOQueFalta) {
  // Undoes the registration made in SetUp, so the window finds no factory under the name, and the
  // error must mention that name.
  RegistraAutomacao("CobreBemX.ContaCorrente", nullptr);
  auto* janela = ui::Create<TF_eDocImpressaoBoleto>(nullptr);
  janela->ImpressaoBoletoPelaTelaTituloReceber = true;
  try {
    janela->GerarBoleto("M", "I", 0, std::floor(rtl::Now()), "", true, false, false);
    ADD_FAILURE() << "sem exceção";
  } catch (const rtl::Exception& e) {
    EXPECT_TRUE(e.message().contains("CobreBemX.ContaCorrente")) << e.message().toStdString();
  }
  ui::FreeAndNil(janela);
}
