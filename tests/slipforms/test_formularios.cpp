// The slip forms: form selection, box texts as printed, the PDF file (text, pages, bar code read back
// from the rendered page) and the private slip folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "bankslip/forms/boleto.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"

using namespace bankslip;

namespace {

// A complete title of bank 237.
void Preparar(TztTitulo& t, const QString& banco = "237") {
  // A reference, so the bank, agency and account set through it land in the title itself. The
  // values are inputs to texts the tests spell out: agency 1234 with digit 5 comes back as
  // "1234-5", and account 54321 with digit 0 sits inside the expected key of bank 021. Changing
  // one here means working those texts out again.
  TztContaBancaria& c = t.Cedente().ContaBancaria();
  c.Banco.AtribuiCodigo(banco);
  c.CodigoAgencia = "1234";
  c.DigitoAgencia = "5";
  c.NumeroConta = "54321";
  c.DigitoConta = "0";
  c.CIP = "130";
  t.Cedente().Nome = "Kolva Indústria de Tecidos Ltda";
  t.Cedente().NumeroCPFCGC = "12345678000195";
  t.Cedente().CodigoCedente = "7654";
  t.Cedente().DigitoCodigoCedente = "3";
  t.Cedente().CodigoConvenio = "1234567";
  t.Cedente().EnderecoCedente = "Rua das Flores, 100 - Centro - Blumenau/SC";
  // The payer is entered in mixed case and without masks, so that the tests can see the form
  // upper-case the name and punctuate the numbers: 12345678909 is expected as 123.456.789-09 and
  // postcode 80010000 as 80010-000.
  t.Sacado.Nome = "Maria da Silva";
  t.Sacado.TipoInscricao = tiPessoaFisica;
  t.Sacado.NumeroCPFCGC = "12345678909";
  t.Sacado.Endereco().Rua = "Av. Brasil";
  t.Sacado.Endereco().Numero = "500";
  t.Sacado.Endereco().Complemento = "Sala 2";
  t.Sacado.Endereco().Bairro = "Centro";
  t.Sacado.Endereco().Cidade = "Curitiba";
  t.Sacado.Endereco().SetEstado("PR");
  t.Sacado.Endereco().SetCEP("80010000");
  t.Carteira = "9";
  // Eleven digits, used as they stand with bank 237. Tests that pick another bank put their own
  // number in after calling Preparar; the call must come first, or it would overwrite theirs.
  t.NossoNumero = "12345678902";
  t.NumeroDocumento = "NF4711";
  t.DataDocumento = rtl::EncodeDate(2026, 12, 1);
  t.DataVencimento = rtl::EncodeDate(2026, 12, 20);
  t.ValorDocumento = 1234.56;
  // Adds to the list and replaces nothing, so a title prepared here already has one instruction
  // line. A test that counts lines has to clear the list first.
  t.Instrucoes.Add("Não receber após 30 dias do vencimento");
}

// Works for label boxes; memo boxes such as txtInstrucoes hold a list of lines and are read
// through Memo instead.
QString Texto(const TBoletoForm& f, const QString& nome) { return f.Label(nome)->Caption; }

// The set-up installs poppler-utils; without a tool the page is not read back, and that fails.
::testing::AssertionResult Instalado(const char* programa) {
  // Looks along PATH only and starts nothing. Used inside ASSERT_TRUE, a missing tool ends the
  // test with the message below instead of a puzzling mismatch on empty output.
  if (!QStandardPaths::findExecutable(QString::fromLatin1(programa)).isEmpty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << programa << " (poppler-utils, scripts/setup.sh) is required";
}


// Runs a tool to its end and returns what it wrote to standard output. The exit code is not looked
// at: a tool that fails or does not start gives an empty or short text, and the caller's checks on
// that text have to notice it.
QString Rodar(const QString& programa, const QStringList& args) {
  QProcess p;
  p.start(programa, args);
  // Blocks for at most a minute, so a tool that hangs cannot hold up the test run for ever.
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Interleaved 2 of 5 patterns (1 = wide) of the digits 0 to 9.
const char* kPadroes[10] = {"00110", "10001", "01001", "11000", "00101", "10100", "01100", "00011", "10010", "01010"};

// Reads the bars of one image row back into digits; empty when the row holds no whole symbol.
QString LerLinha(const QImage& img, int y, double* estreitoPx = nullptr) {
  // The row is first turned into run lengths in pixels, with preto telling whether each run is
  // dark. Colours alternate, and because the white margin is skipped first, run 0 is dark and so
  // is each even index.
  std::vector<int> runs;
  std::vector<bool> preto;
  int x = 0;
  const int w = img.width();
  // Rendering leaves grey pixels at the edges of bars; the middle of the 0 to 255 range decides
  // whether one counts as bar or space.
  auto escuro = [&](int xx) { return qGray(img.pixel(xx, y)) < 128; };
  while (x < w && !escuro(x)) ++x;
  while (x < w) {
    const bool p = escuro(x);
    int n = 0;
    while (x < w && escuro(x) == p) ++x, ++n;
    runs.push_back(n);
    preto.push_back(p);
  }
  // The symbol: the longest stretch of runs without a gap wider than a wide space.
  if (runs.size() < 20) return {};
  // Tries each dark run as the first bar of the symbol. The step of two keeps to dark runs, and a
  // candidate that does not fit moves on to the next one, so text or lines to the left of the bars
  // on the same row do no harm.
  for (size_t ini = 0; ini + 7 < runs.size(); ini += 2) {
    if (!preto[ini]) continue;
    const int n0 = runs[ini];
    // start "0000": four narrow elements of about the same width.
    if (runs[ini + 1] > 2 * n0 || runs[ini + 2] > 2 * n0 || runs[ini + 3] > 2 * n0) continue;
    // Twice the mean width of the four start elements separates narrow from wide. With 3-pixel
    // narrow elements the limit is 6, and a wide element of three times the width, 9 pixels, falls
    // clearly above it.
    const double limite = 2.0 * (runs[ini] + runs[ini + 1] + runs[ini + 2] + runs[ini + 3]) / 4.0;
    QString elementos;
    size_t i = ini;
    for (; i < runs.size(); ++i) {
      // The limit is already two narrow widths, so this stops at a white run of more than twelve,
      // far wider than a space within the symbol. Whatever stands to the right of the bars is left
      // out.
      if (!preto[i] && runs[i] > 6 * limite) break;   // quiet zone
      elementos += runs[i] > limite ? '1' : '0';
    }
    if (elementos.size() % 2 == 0) elementos.chop(0);
    // start + pairs of 10 + stop "100"
    if (!elementos.startsWith("0000") || elementos.size() < 7) continue;
    // What follows the start pattern must be whole groups of ten elements, two digits each, and
    // then the three stop elements. For 44 digits that makes 4 + 220 + 3 = 227 elements in all.
    QString corpo = elementos.mid(4);
    // If something dark follows soon after the stop, the space between was taken in as one more
    // narrow element. The body is then one longer than 10k + 3, which is the remainder 4 tested
    // here; without the cut the stop pattern would not be found at the end.
    if (corpo.endsWith(u'0') && corpo.size() % 10 == 4) corpo.chop(1);   // trailing space run
    if (!corpo.endsWith("100") || (corpo.size() - 3) % 10 != 0) continue;
    corpo.chop(3);
    QString digitos;
    // Each group of ten carries two digits: the bars, at even places, spell the first, and the
    // spaces between them the second. For "0111000010" the bars give 01001, which is 2, and the
    // spaces 11000, which is 3, so the group reads "23".
    for (int k = 0; k < corpo.size(); k += 10) {
      QString a, b;
      for (int j = 0; j < 5; ++j) {
        a += corpo[k + 2 * j];
        b += corpo[k + 2 * j + 1];
      }
      // -1 marks a pattern not found in the table. One unreadable digit gives up the whole row,
      // since a partial number must not pass for a reading; the caller goes on to another row.
      int da = -1, db = -1;
      for (int d = 0; d < 10; ++d) {
        if (a == kPadroes[d]) da = d;
        if (b == kPadroes[d]) db = d;
      }
      if (da < 0 || db < 0) return {};
      digitos += QChar('0' + da);
      digitos += QChar('0' + db);
    }
    // Written only after a complete reading, so the caller's value stays as it was on rows that
    // fail. The mean of four elements evens out the rounding of bar edges to whole pixels.
    if (estreitoPx) *estreitoPx = (runs[ini] + runs[ini + 1] + runs[ini + 2] + runs[ini + 3]) / 4.0;
    return digitos;
  }
  return {};
}

// Gives each test its own temporary directory through TMPDIR, under which the program makes its
// slip folder, so tests leave nothing behind and cannot meet one another's files. The directory
// object is a member: it is made before SetUp changes TMPDIR and removed after TearDown has
// restored it.
class SlipForms : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    antigo_ = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp_.path()));
  }
  void TearDown() override {
    // A null value means the variable was not set at all, which differs from set but empty; it is
    // removed again in that case, so later tests find the environment as it was.
    if (antigo_.isNull()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", antigo_);
  }
  QTemporaryDir tmp_;
  QByteArray antigo_;
};

}  // namespace

// Checks which form CriarBoleto picks. Bank 399 has a form of its own only without registration,
// 104 and 021 get theirs by the bank code, and 237 takes the common form.
TEST(SlipFormSelection, FormByBankAndRegistration) {
  const struct {
    const char* banco;
    int registrada;
    TTipoFormBoleto tipo;
  } casos[] = {
      {"399", 0, TTipoFormBoleto::BoletoSemRegistro}, {"399", 1, TTipoFormBoleto::Boleto},
      {"104", 1, TTipoFormBoleto::Boleto104},         {"104", 0, TTipoFormBoleto::Boleto104},
      {"021", 1, TTipoFormBoleto::Boleto021},         {"237", 0, TTipoFormBoleto::Boleto},
  };
  for (const auto& c : casos) {
    // A new title in each round, so that no setting of one bank carries over into the next.
    TztTitulo t;
    Preparar(t, c.banco);
    t.NossoNumero = "1234567";
    t.CobrancaRegistrada = c.registrada;
    EXPECT_EQ(CriarBoleto(t)->Tipo(), c.tipo) << c.banco << " " << c.registrada;
  }
}

// Compares the common form box by box with the texts expected for the title from Preparar. It
// covers padding, masks, upper case and which bands and labels are switched on, all without
// writing a file.
TEST(SlipFormFill, BoxesOfTheBradescoSlip) {
  TztTitulo t;
  Preparar(t);
  TBoleto f;
  PreencherBoleto(f, t);
  // The check digit and the bar code are taken from the title's own methods, so this test is about
  // where and how they are printed, not about their arithmetic.
  const QString dv = t.CalcularDigitoNossoNumero();
  const auto codigo = t.CodigoBarra();
  // Box names without a suffix belong to the payer's receipt, those ending in 3 to the
  // compensation slip; both must show the same texts.
  for (const QString s : {"", "3"}) {
    EXPECT_EQ(Texto(f, "txtNossoNumero" + s), "09/12345678902-" + dv);
    // The beneficiary code 7654 is padded to seven digits before its own digit 3 is added: agency
    // 1234-5, then 0007654-3.
    EXPECT_EQ(Texto(f, "txtAgenciaCodigoCedente" + s), "1234-5/0007654-3");
    // The 2 agrees with modulo 11 over the bank code with weights 4, 3, 2: 2*4 + 3*3 + 7*2 = 31,
    // remainder 9, and 11 - 9 = 2.
    EXPECT_EQ(Texto(f, "txtCodigoBanco" + s), "237-2");
    EXPECT_EQ(Texto(f, "txtVencimento" + s), "20/12/2026");
    EXPECT_EQ(Texto(f, "txtValorDocumento" + s), "1.234,56");
    EXPECT_EQ(Texto(f, "txtCedente" + s), "KOLVA INDÚSTRIA DE TECIDOS LTDA");
    EXPECT_EQ(Texto(f, "txtSacado" + s), "MARIA DA SILVA");
    EXPECT_EQ(Texto(f, "txtSacadoCPFCNPJ" + s), "CPF: 123.456.789-09");
    EXPECT_EQ(Texto(f, "txtSacadoRuaNumeroComplemento" + s), "AV. BRASIL, 500   SALA 2");
    EXPECT_EQ(Texto(f, "txtSacadoCEPBairroCidadeEstado" + s), "80010-000    CENTRO    CURITIBA    PR");
    EXPECT_EQ(Texto(f, "txtEspecie" + s), "R$");
    EXPECT_EQ(Texto(f, "txtEspecieDocumento" + s), "DM");
    EXPECT_EQ(Texto(f, "txtAceite" + s), "N");
    EXPECT_EQ(Texto(f, "txtCIP" + s), "130");
    // Portfolio "9" is printed with two digits.
    EXPECT_EQ(Texto(f, "txtCarteira" + s), "09");
    EXPECT_EQ(Texto(f, "txtLocalPagamento" + s), "PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO");
    EXPECT_EQ(Texto(f, "txtCodigoBaixa" + s), Texto(f, "txtNossoNumero" + s));
    EXPECT_EQ(Texto(f, "lblLocalPagamento" + s),
              "Local de Pagamento (Pagável preferencialmente em qualquer Agência BRADESCO S.A.)");
    EXPECT_EQ(Texto(f, "lblInstrucoes" + s),
              "Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do beneficiário.)");
    EXPECT_EQ(f.Memo("txtInstrucoes" + s)->Lines, QStringList{"Não receber após 30 dias do vencimento"});
    EXPECT_EQ(Texto(f, "lblSacadorAvalista" + s), "");   // no guarantor
  }
  EXPECT_EQ(Texto(f, "txtLinhaDigitavel3"), codigo->LinhaDigitavel());
  // CodigoBarrasDesenhado keeps the digits the form drew, so the bars can be checked against the
  // title without rendering a page.
  EXPECT_EQ(f.CodigoBarrasDesenhado, codigo->Codigo);
  // The leading blank and the double one before the bank name are part of this title; the form
  // without registration has its own wording and separators.
  EXPECT_EQ(f.Title, " Cobrança - NF4711  BRADESCO S.A. - Sacado: Maria da Silva");
  // The payer band hides the typed line unless the beneficiary asks for it.
  EXPECT_FALSE(f.Label("txtLinhaDigitavel")->Visible);
  EXPECT_TRUE(f.Label("lblReciboSacado")->Visible);
  // Two bands by default: payer's receipt and compensation slip.
  EXPECT_FALSE(f.QRBandComprovanteEntrega->Enabled);
  EXPECT_FALSE(f.QRFichaRegistro->Enabled);
}

// A payer without tax number or address prints nothing there (no empty mask, no stray "," or "-");
// the parts that are there keep their separators.
TEST(SlipFormFill, EmptyPayerTaxNumberAndAddressPrintNothing) {
  TztTitulo t;
  Preparar(t);
  t.Sacado.NumeroCPFCGC.clear();
  // An address with all its parts at their defaults, assigned over the one Preparar filled in.
  t.Sacado.Endereco() = TztEndereco();
  TBoleto f;
  PreencherBoleto(f, t);
  for (const char* caixa : {"txtSacadoCPFCNPJ", "txtSacadoRuaNumeroComplemento", "txtSacadoCEPBairroCidadeEstado"})
    EXPECT_EQ(Texto(f, caixa), "") << caixa;
  t.Sacado.Endereco().Rua = "Rua XV";
  t.Sacado.Endereco().Cidade = "Curitiba";
  // A second form for the partial address, so no caption left over from the first filling can hide
  // a mistake. Street and city alone must come out without the comma, dashes or wide gaps that
  // join complete addresses.
  TBoleto g;
  PreencherBoleto(g, t);
  EXPECT_EQ(Texto(g, "txtSacadoRuaNumeroComplemento"), "RUA XV");
  EXPECT_EQ(Texto(g, "txtSacadoCEPBairroCidadeEstado"), "CURITIBA");
}

// One row per bank for the head of the slip: bank code, name box, payment place caption and logo.
// The first loop looks at the payer's receipt and the compensation slip, the second at the
// delivery receipt, and the end at the font size of one bank name.
TEST(SlipFormFill, BankHeaderRules) {
  const struct {
    const char* banco;
    const char* correspondente;
    const char* codigo;
    const char* legenda;   // nullptr: "(Pagável ... Agência " + name box + ")"
    const char* logo;      // payer band logo shown, "" none
    bool nomeVazio;
  } casos[] = {
      {"237", "229", "237-2", "Local de Pagamento", "", false},
      {"237", "707", "237-4", "Local de Pagamento", "", false},
      {"094", "", "094-1", nullptr, "imgNomeBancoFinaxis", true},
      {"748", "", "748-X", nullptr, "imgNomeBancoSicredi", true},
      {"329", "", "329-8", "Local de Pagamento", "imgNomeBancoQI", true},
      {"341", "", "341-7", "Local de Pagamento (ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE NO ITAU)", "imgNomeBancoItau", true},
      {"399", "", "399-9", "Local de Pagamento (Pagar preferencialmente em agência do HSBC)", "imgNomeBanco", false},
      {"409", "", nullptr, "Local de Pagamento:   Até o vencimento pagável em qualquer Banco.", "", false},
      {"001", "", "001-9", "Local de Pagamento", "", false},
      {"033", "", "033-7", nullptr, "imgNomeBancoSantander", true},
      {"356", "", "356-5", nullptr, "imgNomeBancoReal", false},
      {"004", "", "004-3", nullptr, "", false},
  };
  for (const auto& c : casos) {
    TztTitulo t;
    Preparar(t, c.banco);
    t.NossoNumero = "1234567";
    // Set in each row, mostly to the empty string. The two rows of bank 237 differ in the
    // correspondent alone, and the expected code changes from 237-2 to 237-4 with it.
    t.Cedente().ContaBancaria().BancoCorrespondente = c.correspondente;
    TBoleto f;
    PreencherBoleto(f, t);
    // A null code in the table leaves this one check out for that row; the others still run. The X
    // of 748-X agrees with the modulo 11 sum: 28 + 12 + 16 = 56, remainder 1, and 11 - 1 = 10 does
    // not fit in one digit.
    if (c.codigo) {
      EXPECT_EQ(Texto(f, "txtCodigoBanco"), c.codigo) << c.banco;
    }
    // Read from the form because the caption ends with whatever the name box holds. Where a logo
    // stands in for the name the box is empty, and the expected caption then reads "Agência )".
    const QString nome = Texto(f, "txtNomeBanco");
    EXPECT_EQ(nome.isEmpty(), c.nomeVazio) << c.banco;
    const QString legenda = c.legenda ? QString::fromUtf8(c.legenda)
                                      : "Local de Pagamento (Pagável preferencialmente em qualquer Agência " + nome + ")";
    EXPECT_EQ(Texto(f, "lblLocalPagamento"), legenda) << c.banco;
    EXPECT_EQ(Texto(f, "lblLocalPagamento3"), legenda) << c.banco;
    if (*c.logo) {
      EXPECT_TRUE(f.Imagem(c.logo)->Visible) << c.banco;
    }
    // Counting the visible pictures of the band catches a second logo left on beside the right
    // one, which looking at the expected logo alone would miss. The cast passes over labels and
    // other components.
    int visiveis = 0;
    for (int i = 0; i < f.QRSubDetail1->ComponentCount(); ++i)
      if (auto* img = dynamic_cast<rpt::TRImage*>(f.QRSubDetail1->Component(i)); img && img->Visible) ++visiveis;
    EXPECT_EQ(visiveis, *c.logo ? 1 : 0) << c.banco;
  }
  // Delivery band: 707 shows neither name nor logo; 033 its name in size 15 and no logo; 212 its logo.
  const struct {
    const char* banco;
    const char* nome;
    const char* logo;
  } entrega[] = {{"707", "", ""}, {"033", "Santander", ""}, {"212", "", "imgNomeBancoEntregaOriginal"},
                 {"341", "", "imgNomeBancoEntregaItau"}, {"001", "Banco do Brasil SA", ""}};
  for (const auto& c : entrega) {
    TztTitulo t;
    Preparar(t, c.banco);
    t.NossoNumero = "1234567";
    // The delivery receipt is off by default, so it is asked for here before the form is filled.
    t.ImprimeComprovanteEntrega = aSim;
    TBoleto f;
    PreencherBoleto(f, t);
    EXPECT_EQ(Texto(f, "txtNomeBancoEntrega"), c.nome) << c.banco;
    EXPECT_EQ(Texto(f, "txtNossoNumeroEntrega"), Texto(f, "txtNossoNumero")) << c.banco;
    EXPECT_EQ(Texto(f, "txtValorDocumentoEntrega"), "1.234,56") << c.banco;
    // The same count as for the payer's band, here over the pictures of the delivery receipt: one
    // where the row names a logo, otherwise none.
    int visiveis = 0;
    for (int i = 0; i < f.QRBandComprovanteEntrega->ComponentCount(); ++i)
      if (auto* img = dynamic_cast<rpt::TRImage*>(f.QRBandComprovanteEntrega->Component(i)); img && img->Visible)
        ++visiveis;
    EXPECT_EQ(visiveis, *c.logo ? 1 : 0) << c.banco;
    if (*c.logo) {
      EXPECT_TRUE(f.Imagem(c.logo)->Visible) << c.banco;
    }
  }
  // 004 in font size 8, the others 10; 033 15.
  TztTitulo t;
  Preparar(t, "004");
  t.NossoNumero = "1234567";
  TBoleto f;
  PreencherBoleto(f, t);
  EXPECT_EQ(f.Label("txtNomeBanco")->Font.pointSizeF(), 8);
}

// Boxes that one bank or form fills its own way. The typed line of bank 104 and the ASBACE key of bank
// 021 were worked out by hand from the common title (our number 1234567, due 20/12/2026, 1.234,56).
TEST(SlipFormFill, BankSpecificBoxes) {
  // Each row changes the common title through ajuste and lists the boxes to compare. In the ASBACE
  // key, 01234567 is our number padded to eight digits and 00000543210 the account with its digit
  // padded to eleven. In the typed line of bank 104, 007654 and 3 (beneficiary code and digit) run
  // across the first two blocks, and the last ten digits, 0000123456, are 1.234,56 in cents.
  const struct {
    const char* porque;
    const char* banco;
    std::function<void(TztTitulo&)> ajuste;
    TTipoFormBoleto forma;
    std::vector<std::pair<const char*, const char*>> caixas;
  } casos[] = {
      {"033 portfolio 101 prints RCR", "033", [](TztTitulo& t) { t.Carteira = "101"; }, TTipoFormBoleto::Boleto,
       {{"txtCarteira", "RCR"}}},
      {"399 prints REAL as currency and PD as species", "399", [](TztTitulo&) {}, TTipoFormBoleto::Boleto,
       {{"txtEspecie3", "REAL"}, {"txtEspecieDocumento3", "PD"}}},
      {"341 without registration: no portfolio, amounts or their captions", "341",
       [](TztTitulo& t) {
         t.CobrancaRegistrada = 0;
         t.ValorCobrado = 10;
       },
       TTipoFormBoleto::Boleto, {{"txtCarteira", ""}, {"txtValorCobrado3", ""}, {"lblValorMoraMultaB3", ""}}},
      {"021: the ASBACE key in every printed band, the portfolio always", "021", [](TztTitulo&) {},
       TTipoFormBoleto::Boleto021,
       {{"txtChaveASBACE1", "CHAVE ASBACE: 0123456700000543210402103"},
        {"txtChaveASBACE3", "CHAVE ASBACE: 0123456700000543210402103"},
        {"txtCodigoBanco3", "021-3"}}},
      {"104: typed line always on the payer band, its own captions", "104",
       [](TztTitulo& t) { t.Cedente().ContaBancaria().BoletoResponsabilidade = "S"; }, TTipoFormBoleto::Boleto104,
       {{"txtLinhaDigitavel4", "10490.07659 43000.000000 00123.456766 8 16660000123456"},
        {"lblInstrucoes", "Instruções (Texto de Responsabilidade do Sacador/Avalista)"},
        {"lblLocalPagamento", "Local de Pagamento"}}},
      {"399 without registration: beneficiary code alone, our number without digit, instalment", "399",
       [](TztTitulo& t) {
         t.CobrancaRegistrada = 0;
         t.NossoNumero = "1234567890123";
         // 20/12/2026 is day 354 of its year; the last 6 is the year's final digit. A new due date
         // in Preparar would need a new value here.
         t.DataJuliana = "3546";
         t.Cedente().ContaBancaria().ImprimirDigitoBoleto = 1;
         t.Parcela = "2/3";
         // Asks for the registration slip, the band whose boxes end in 2, such as txtParcela2
         // below.
         t.ImprimeFichaRegistro = tSim;
         t.Cedente().Endereco().Rua = "Rua A, 1";
         t.Cedente().Endereco().Complemento = "89000-000 SC";
       },
       TTipoFormBoleto::BoletoSemRegistro,
       {{"txtNossoNumero3", "1234567890123"},
        {"txtAgenciaCodigoCedente", "7654"},
        {"txtParcela2", "2/3"},
        {"txtParcela3", "2/3"},
        {"txtCedenteRuaNumeroComplementoBairro", "Rua A, 1"},
        {"txtCedenteCEPEstado", "89000-000 SC"},
        {"txtCedente", "KOLVA INDÚSTRIA DE TECIDOS LTDA      CNPJ: 12345678000195"},
        {"txtAceite3", ""},
        {"txtCodigoBaixa3", ""}}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.porque);
    TztTitulo t;
    Preparar(t, c.banco);
    t.NossoNumero = "1234567";
    // Runs after the common values are set, so a row can replace them, as the last one does with a
    // number of thirteen digits. It must come before CriarBoleto, which picks the form by the
    // registration flag that some rows change.
    c.ajuste(t);
    const std::unique_ptr<TBoletoForm> f = CriarBoleto(t);
    // Fatal on purpose: the boxes below are looked up by name, and some are particular to one
    // form, so going on with the wrong form would make no sense.
    ASSERT_EQ(f->Tipo(), c.forma);
    for (const auto& [caixa, texto] : c.caixas) EXPECT_EQ(Texto(*f, caixa), QString::fromUtf8(texto)) << caixa;
    // One case for each form named in the table and no default, so a compiler that warns about
    // unhandled enum values points here when a form is added.
    switch (c.forma) {
      case TTipoFormBoleto::Boleto021:
        EXPECT_FALSE(f->Label("txtEnderecoCedente3")->Visible);   // never an address on the compensation slip
        EXPECT_TRUE(f->Label("txtEnderecoCedente")->Visible);
        break;
      case TTipoFormBoleto::Boleto104:
        // Asks whether the box exists at all, where Label is used to read a box that is there.
        EXPECT_FALSE(f->Tem("txtCIP"));
        break;
      case TTipoFormBoleto::BoletoSemRegistro:
        EXPECT_EQ(f->Title, "Cobrança - NF4711 - HSBC - Sacado: Maria da Silva");
        break;
      case TTipoFormBoleto::Boleto:
        break;
    }
  }
}

// Fills in each value that produces an instruction line and compares the memo as a whole, so the
// order and number of lines count as much as their words. Boxes of the guarantor are checked along
// the way.
TEST(SlipFormFill, InstructionLinesAndGuarantor) {
  TztTitulo t;
  Preparar(t);
  t.GeraObsevacaoPadraoVariaveis = 1;
  // From here to the interest date the values give the first four lines: the protest date one,
  // rebate and discount one each, and the daily interest with its starting date the fourth. The
  // rebate line takes its time limit from the due date set in Preparar.
  t.DataProtesto = rtl::EncodeDate(2027, 1, 5);
  t.ValorAbatimento = 12.5;
  t.ValorDesconto = 1000;
  t.ValorMoraJuros = 0.41;
  t.DataMoraJuros = rtl::EncodeDate(2026, 12, 21);
  t.Cedente().RazaoSocial = "Kolva S.A.";
  t.Cedente().Endereco().Rua = "Rua X";
  t.Cedente().Endereco().Numero = "9";
  t.Cedente().Endereco().SetCEP("89010000");
  t.Cedente().Endereco().Bairro = "Centro";
  t.Cedente().Endereco().Cidade = "Blumenau";
  t.Cedente().Endereco().SetEstado("SC");
  t.Cedente().ContaBancaria().BancoCorrespondente = "320";
  t.NossoNumero = "123456789";   // nine digits with this correspondent
  t.SacadoAvalista().Nome = "Fiadora Ltda";
  t.SacadoAvalista().NumeroCPFCGC = "11222333000181";
  t.Cedente().ContaBancaria().BoletoResponsabilidade = "S";
  TBoleto f;
  PreencherBoleto(f, t);
  // The title's own line comes after the four computed ones, and the lines about the beneficiary
  // close the list. Tax number and postcode appear here as bare digits, while the guarantor's box
  // below prints its number with the mask.
  const QStringList esperado = {
      "Protestar em 05/01/2027",
      "Conceder abatimento de R$ 12,50 para pagamento até 20/12/2026",
      "Conceder desconto de R$ 1.000,00",
      "Cobrar juros de R$ 0,41 por dia de atraso para pagamento a partir de 21/12/2026",
      "Não receber após 30 dias do vencimento",
      "Titulo cedido fiduciariamente, não pagar diretamente a Kolva S.A.",
      "Kolva S.A. CNPJ: 12345678000195",
      "Rua X, 9 - 89010000 Centro Blumenau SC",
  };
  EXPECT_EQ(f.Memo("txtInstrucoes")->Lines, esperado);
  EXPECT_EQ(Texto(f, "txtSacadorAvalista3"), "FIADORA LTDA");
  EXPECT_EQ(Texto(f, "txtSacadorAvalistaCNPJ3"), "CNPJ: 11.222.333/0001-81");
  EXPECT_EQ(Texto(f, "lblInstrucoes3"),
            "Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do Sacador/Avalista.)");
  // Bank 329 puts the title's own lines first.
  TztTitulo q;
  Preparar(q, "329");
  q.NossoNumero = "1234567";
  q.GeraObsevacaoPadraoVariaveis = 1;
  q.DataProtesto = rtl::EncodeDate(2027, 1, 5);
  TBoleto g;
  PreencherBoleto(g, q);
  EXPECT_EQ(g.Memo("txtInstrucoes")->Lines,
            (QStringList{"Não receber após 30 dias do vencimento", "Protestar em 05/01/2027"}));
}

// Two kinds of refusal: a blank or all-zero number raises rtl::Exception with the value in
// brackets, and one holding anything but 0 to 9 raises EConvertError with advice on the field. The
// texts are compared whole, since the user reads them.
TEST(SlipFormFill, OurNumberMustBeANumberOtherThanZero) {
  for (const char* nn : {"", "0000000"}) {
    TztTitulo t;
    Preparar(t);
    t.NossoNumero = nn;
    try {
      CriarBoleto(t);
      // Reached only if no exception came. It records the failure without leaving the loop, so the
      // remaining values are still tried.
      ADD_FAILURE() << nn;
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.message(), QString("Nosso Número em branco ou Inválido (") + nn + ")!");
    }
  }
  // Not a number: a letter, a blank inside it, full-width digits. The message names the field.
  for (const QString& nn : {QString("12A45"), QString("1234 5678"), QString::fromUtf8("１２３４")}) {
    // Full-width digits are in the list because QChar::isDigit accepts them; a check built on it
    // would let them through, and only a comparison with the plain characters 0 to 9 refuses them.
    TztTitulo t;
    Preparar(t);
    t.NossoNumero = nn;
    try {
      CriarBoleto(t);
      ADD_FAILURE() << nn.toStdString();
    } catch (const rtl::EConvertError& e) {
      EXPECT_EQ(e.message(), "O nosso número '" + nn + "' do título não é um número: corrija o campo Nº Título Banco com os "
                                                        "algarismos de 0 a 9 somente, sem espaços.");
    }
  }
}

// The name is put together from our number, the document number and the moment given: "Tit", 123,
// 456, then 14122026 for the day and 105231 for the time. The time is an argument, so the result
// can be foretold.
TEST(SlipFormFile, NameOfTheSlipFile) {
  TztTitulo t;
  t.NossoNumero = "123";
  t.NumeroDocumento = "456";
  const rtl::TDateTime quando = rtl::EncodeDate(2026, 12, 14) + rtl::EncodeTime(10, 52, 31);
  EXPECT_EQ(NomeArquivoBoleto(t, quando), "Tit12345614122026105231.pdf");
  t.NumeroDocumento = "../../etc/x";
  // Each dot and slash of the document number turns into an underscore: "../../etc/x" gives six of
  // them, "etc", one more and "x". The name therefore has no path separator and the file stays in
  // the slip folder.
  EXPECT_EQ(NomeArquivoBoleto(t, quando), "Tit123______etc_x14122026105231.pdf");
}

// Takes a title the whole way through GerarPDF and looks at the result from outside: where the
// file lies, who may open its folder, the page count and size, and the texts that another program
// reads out of it.
TEST_F(SlipForms, PdfHoldsTheSlipTextsOnOneA4Page) {
  TztTitulo t;
  Preparar(t);
  QString mensagem;
  const QString caminho = GerarPDF(t, "X", "", mensagem);
  ASSERT_FALSE(caminho.isEmpty());
  const QFileInfo info(caminho);
  // The process's own folder inside the user's private one.
  EXPECT_EQ(info.absolutePath(), QDir(tmp_.path()).absolutePath() + "/kolva-" + QString::number(getuid()) + "/p" +
                                     QString::number(QCoreApplication::applicationPid()));
  EXPECT_TRUE(info.fileName().startsWith("Tit12345678902NF4711"));
  // The message lists the instruction lines that were printed, each ended by CR LF, the last one
  // too.
  EXPECT_EQ(mensagem, "Não receber após 30 dias do vencimento\r\n");
  struct stat st {};
  ASSERT_EQ(stat(QFile::encodeName(info.absolutePath()).constData(), &st), 0);
  // Full access for the owner and none for group or others, as slips hold names, addresses and tax
  // numbers.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_TRUE(Instalado("pdftotext"));
  ASSERT_TRUE(Instalado("pdfinfo"));
  const QString info1 = Rodar("pdfinfo", {caminho});
  EXPECT_TRUE(info1.contains(QRegularExpression("Pages:\\s+1\\n"))) << info1.toStdString();
  EXPECT_TRUE(info1.contains("595 x 842")) << info1.toStdString();   // A4 in points
  // The option -layout keeps text that stands on one line of the page together, which the search
  // for the long typed line relies on; "-" sends the text to standard output, where Rodar picks it
  // up.
  const QString texto = Rodar("pdftotext", {"-layout", caminho, "-"});
  const QString linha = t.CodigoBarra()->LinhaDigitavel();
  EXPECT_TRUE(texto.contains(linha)) << texto.toStdString();
  EXPECT_TRUE(texto.contains("1.234,56"));
  EXPECT_TRUE(texto.contains("KOLVA INDÚSTRIA DE TECIDOS LTDA"));
  EXPECT_TRUE(texto.contains("MARIA DA SILVA"));
  EXPECT_TRUE(texto.contains("Recibo do Pagador"));
  EXPECT_TRUE(texto.contains("Autenticação mecânica - Ficha de Compensação"));
  EXPECT_TRUE(texto.contains("20/12/2026"));
  EXPECT_TRUE(texto.contains("Agência/Código do Beneficiário"));
  // The slip carries the glyphs it prints, not whole fonts: it is stored and mailed by the thousand.
  EXPECT_LT(info.size(), 20 * 1024);
}

// Every instruction line that the slip answers as printed is on the page, and no other: twelve lines
// all fit (in a smaller font), forty do not, and the answer stops where the box does.
TEST_F(SlipForms, InstructionLinesAnsweredAreThePrintedOnes) {
  ASSERT_TRUE(Instalado("pdftotext"));
  for (int n : {12, 40}) {
    SCOPED_TRACE(n);
    TztTitulo t;
    Preparar(t);
    // Removes the line that Preparar added, so that the numbered ones are the whole list.
    t.Instrucoes.Clear();
    QStringList todas;
    for (int i = 1; i <= n; ++i) todas << QString::fromUtf8("Instrução número %1").arg(i);
    for (const QString& l : todas) t.Instrucoes.Add(l);
    QString mensagem;
    const QString caminho = GerarPDF(t, "X", "", mensagem);
    ASSERT_TRUE(mensagem.endsWith("\r\n"));
    // The last CR LF is taken off before splitting; otherwise the list would end with an empty
    // entry and never equal the lines put in.
    const QStringList respondidas = mensagem.left(mensagem.size() - 2).split("\r\n");
    if (n == 12) EXPECT_EQ(respondidas, todas);
    else {
      EXPECT_GE(respondidas.size(), 12);
      EXPECT_LT(respondidas.size(), n);
      // The answer must be an unbroken beginning of the list: lines are dropped from the end only,
      // with none skipped and none reordered.
      EXPECT_EQ(respondidas, todas.mid(0, respondidas.size()));
    }
    // Payer's receipt and compensation slip: each answered line twice, the next one nowhere.
    const QString texto = Rodar("pdftotext", {caminho, "-"});
    const auto vezes = [&](int i) {
      return texto.count(QRegularExpression(QString::fromUtf8("Instrução número %1(?!\\d)").arg(i)));
    };
    for (int i = 1; i <= respondidas.size(); ++i) EXPECT_EQ(vezes(i), 2) << i;
    if (respondidas.size() < n) {
      EXPECT_EQ(vezes(respondidas.size() + 1), 0);
    }
  }
}

// Long names and streets stay inside their boxes: a smaller font, then an ellipsis; the beneficiary's
// name beside its caption ends before the next box.
TEST(SlipFormFill, LongTextsStayInsideTheirBoxes) {
  // Nearly every free text of the title is made far too long, and the two optional bands are
  // switched on, so that boxes in all four bands have to shrink or cut their text.
  TztTitulo t;
  Preparar(t);
  t.Cedente().Nome = "Companhia " + QString("Muito Longa ").repeated(12) + "de Tecidos Ltda";
  t.Sacado.Nome = "Maria " + QString("da Silva ").repeated(12) + "Souza";
  t.Sacado.Endereco().Rua = "Rua " + QString("Comendador Franco ").repeated(8);
  t.SacadoAvalista().Nome = "Avalista " + QString("Garantidor ").repeated(12);
  t.ImprimeComprovanteEntrega = aSim;
  t.ImprimeFichaRegistro = tSim;
  TBoleto f;
  PreencherBoleto(f, t);
  for (rpt::TReportBand* banda : {f.QRBandComprovanteEntrega, f.QRSubDetail1, f.QRFichaRegistro, f.bandDetalhe}) {
    for (int i = 0; i < banda->ComponentCount(); ++i) {
      const auto* l = dynamic_cast<const rpt::TRLabel*>(banda->Component(i));
      // A label with AutoSize takes its width from the text, so it has no fixed box to stay
      // inside.
      if (!l || l->AutoSize) continue;
      // The hundredth allows for rounding in the width sums; it is too small to be seen on paper.
      EXPECT_LE(rpt::TextWidth(l->Font, l->Caption), l->Width + 0.01) << l->Name.toStdString();
    }
  }
  for (const QString s : {"", "2", "3"}) {
    SCOPED_TRACE(s.toStdString());
    const rpt::TRLabel* cedente = f.Label("txtCedente" + s);
    // The caption shares a row with the agency box, so its right edge must end before that box
    // starts, or the two would print over each other.
    EXPECT_LE(cedente->Right(), f.Label("txtAgenciaCodigoCedente" + s)->Left);
    EXPECT_TRUE(cedente->Caption.startsWith("COMPANHIA MUITO LONGA")) << cedente->Caption.toStdString();
    // The ellipsis is the single character U+2026, not three dots. The start of the name, checked
    // above, has to survive the cut.
    EXPECT_TRUE(cedente->Caption.endsWith(QChar(0x2026))) << cedente->Caption.toStdString();
    EXPECT_TRUE(f.Label("txtSacado" + s)->Caption.startsWith("MARIA DA SILVA"));
    EXPECT_TRUE(f.Label("txtSacadoRuaNumeroComplemento" + s)->Caption.startsWith("RUA COMENDADOR FRANCO"));
  }
  EXPECT_TRUE(f.Label("txtCedenteEntrega")->Caption.endsWith(QChar(0x2026)));
  // A text that fits keeps its font and its words.
  EXPECT_EQ(f.Label("txtNumeroDocumento")->Caption, "NF4711");
  EXPECT_DOUBLE_EQ(f.Label("txtNumeroDocumento")->Font.pointSizeF(), 7.5);
}

// The unregistered HSBC slip prints the beneficiary's name and CNPJ in one box: a long name is cut
// before the CNPJ, which is read back whole from the PDF in every band; a box of a value or a code
// that does not fit takes a smaller font, never an ellipsis.
TEST_F(SlipForms, TaxNumbersValuesAndCodesAreNeverCut) {
  // Bank 399 without registration is the case where name and CNPJ share a box. The form is first
  // filled directly to look at the captions, then the same title goes through GerarPDF to see what
  // reaches the page.
  TztTitulo t;
  Preparar(t, "399");
  t.CobrancaRegistrada = 0;
  t.Cedente().CodigoCedente = "1234567";
  t.NossoNumero = "1234567890123";
  t.DataJuliana = "3546";
  t.Parcela = "1";
  t.Cedente().Nome = "Companhia " + QString("Muito Longa ").repeated(10) + "de Tecidos Ltda";
  t.ImprimeFichaRegistro = tSim;
  TBoletoSemRegistro f;
  PreencherBoletoSemRegistro(f, t);
  for (const QString s : {"", "2", "3"}) {
    SCOPED_TRACE(s.toStdString());
    const rpt::TRLabel* cedente = f.Label("txtCedente" + s);
    EXPECT_TRUE(cedente->Caption.startsWith("COMPANHIA MUITO LONGA")) << cedente->Caption.toStdString();
    // The ellipsis stands before the six blanks and the CNPJ: the name alone gives way, and the
    // number follows it whole.
    EXPECT_TRUE(cedente->Caption.endsWith(QString(QChar(0x2026)) + "      CNPJ: 12345678000195")) << cedente->Caption.toStdString();
    EXPECT_LE(rpt::TextWidth(cedente->Font, cedente->Caption), cedente->Width + 0.01);
  }
  QString mensagem;
  const QString caminho = GerarPDF(t, "X", "", mensagem);
  ASSERT_TRUE(Instalado("pdftotext"));
  const QString texto = Rodar("pdftotext", {"-layout", caminho, "-"});
  // Once in each of the payer's receipt, the registration slip and the compensation slip. A number
  // cut or run into another text in one band would lower the count.
  EXPECT_EQ(texto.count("CNPJ: 12345678000195"), 3) << texto.toStdString();

  // A value and a code wider than their boxes at the smallest font of a free text.
  TztTitulo v;
  Preparar(v);
  v.ValorDocumento = 99999999.99;
  v.NumeroDocumento = "NF-2026/000000001234567";
  TBoleto b;
  PreencherBoleto(b, v);
  for (const char* nome : {"txtValorDocumento3", "txtNumeroDocumento3", "txtNumeroDocumento", "txtAgenciaCodigoCedente3"}) {
    const rpt::TRLabel* l = b.Label(nome);
    // These boxes may only shrink their font. A shortened amount or document number could be taken
    // for a different one, so the width is checked together with the absence of an ellipsis.
    EXPECT_FALSE(l->Caption.contains(QChar(0x2026))) << nome;
    EXPECT_LE(rpt::TextWidth(l->Font, l->Caption), l->Width + 0.01) << nome;
  }
  EXPECT_EQ(b.Label("txtNumeroDocumento3")->Caption, "NF-2026/000000001234567");
  EXPECT_EQ(b.Label("txtValorDocumento3")->Caption, "99.999.999,99");
}

// With the delivery receipt and the registration slip switched on beside the two default bands,
// the slip no longer fits one sheet and must break to a second page, no more.
TEST_F(SlipForms, AllFourBandsTakeTwoPages) {
  ASSERT_TRUE(Instalado("pdfinfo"));
  ASSERT_TRUE(Instalado("pdftotext"));
  TztTitulo t;
  Preparar(t);
  t.ImprimeComprovanteEntrega = aSim;
  t.ImprimeFichaRegistro = tSim;
  QString mensagem;
  const QString caminho = GerarPDF(t, "X", "", mensagem);
  EXPECT_TRUE(Rodar("pdfinfo", {caminho}).contains(QRegularExpression("Pages:\\s+2\\n")));
  const QString texto = Rodar("pdftotext", {caminho, "-"});
  EXPECT_TRUE(texto.contains("Comprovante de Entrega"));
  EXPECT_TRUE(texto.contains("Ficha de Registro"));
  EXPECT_TRUE(texto.contains("Mudou-se") && texto.contains("Falecido"));
}

// Closes the circle from title to paper: the PDF is rendered to pixels, LerLinha decodes the bars,
// and the digits must equal the title's code. It runs once for each of three forms, the common one
// and those of 104 and 021.
TEST_F(SlipForms, BarCodeReadBackFromTheRenderedPage) {
  ASSERT_TRUE(Instalado("pdftoppm"));
  for (const char* banco : {"237", "104", "021"}) {
    TztTitulo t;
    Preparar(t, banco);
    t.NossoNumero = "1234567";
    QString mensagem;
    const QString caminho = GerarPDF(t, "X", "", mensagem);
    const QString saida = tmp_.path() + "/pagina" + banco;
    // Rendered at 300 dpi, about 11.8 pixels to the millimetre. With -singlefile the tool adds
    // ".png" to the given name and no page number, which is why the image is loaded from that
    // path.
    Rodar("pdftoppm", {"-r", "300", "-gray", "-singlefile", "-png", caminho, saida});
    QImage img(saida + ".png");
    ASSERT_FALSE(img.isNull()) << banco;
    const QString esperado = t.CodigoBarra()->Codigo;
    QString lido;
    double estreito = 0;
    // Starts at mid-page, since the compensation slip with its bars is in the lower half, and
    // tries one row in four until one decodes. If none does, lido stays empty and the comparison
    // below fails.
    for (int y = img.height() / 2; y < img.height() && lido.isEmpty(); y += 4) lido = LerLinha(img, y, &estreito);
    EXPECT_EQ(lido, esperado) << banco;
    // Narrow element at least 0.25 mm (2.95 pixels at 300 dpi).
    EXPECT_GE(estreito, 2.95) << banco;
    // The upper bound catches bars scaled up by mistake. The drawn width of 0.26 mm comes to about
    // 3.07 pixels here, between the two limits.
    EXPECT_LE(estreito, 3.6) << banco;
  }
}

// Compares the widths drawn with the string of elements from CodificarBarras, one width per
// character: a narrow element is 0.26 mm and a wide one three times that, 0.78 mm. The sizes are
// compared first, so the loop cannot run past the shorter list.
TEST(SlipFormBars, DrawnWidthsFollowTheElementString) {
  TztTitulo t;
  Preparar(t);
  TBoleto f;
  PreencherBoleto(f, t);
  const QString elementos = CodificarBarras(t.CodigoBarra()->Codigo);
  ASSERT_EQ(f.LargurasBarras.size(), size_t(elementos.size()));
  const double estreito = rpt::mm(0.26);
  for (int i = 0; i < elementos.size(); ++i)
    EXPECT_DOUBLE_EQ(f.LargurasBarras[i], elementos[i] == '1' ? 3 * estreito : estreito) << i;
}

// Two slips aimed at one path must not overwrite each other: the first gets the path as asked, the
// second the same name with "_2" before the extension, and both files remain.
TEST_F(SlipForms, TwoSlipsOfOneTitleInOneSecondKeepBothFiles) {
  TztTitulo t;
  Preparar(t);
  // Worked out once and used for both, so the test does not depend on the two writes falling
  // within the same second.
  const QString caminho = PastaBoletos() + "/" + NomeArquivoBoleto(t, rtl::Now());
  TBoleto f1, f2;
  PreencherBoleto(f1, t);
  PreencherBoleto(f2, t);
  const QString a = GerarArquivoPDF(f1, caminho, "");
  const QString b = GerarArquivoPDF(f2, caminho, "");
  EXPECT_EQ(a, caminho);
  EXPECT_NE(a, b);
  EXPECT_TRUE(b.endsWith("_2.pdf"));
  // Writing the file never switches the form to another printer.
  EXPECT_TRUE(f2.PrinterName.isEmpty());
  EXPECT_TRUE(QFileInfo::exists(a) && QFileInfo::exists(b));
  // Neither group nor others may read the file itself, apart from what the folder already keeps
  // from them.
  EXPECT_EQ(QFile(b).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
}

// The folder's name can be known beforehand, so PastaBoletos has to look at what is already there.
// A symbolic link in its place is refused with an exception; a real folder of the user's own is
// accepted after its permissions are tightened.
TEST_F(SlipForms, FolderPlantedByAnotherIsRefused) {
  const QString pasta = tmp_.path() + "/kolva-" + QString::number(getuid());
  QDir().mkpath(tmp_.path() + "/outra");
  ASSERT_TRUE(QFile::link(tmp_.path() + "/outra", pasta));
  EXPECT_THROW(PastaBoletos(), rtl::Exception);
  // Deletes the link and not the directory it points to, which makes room for a real folder of the
  // same name.
  QFile::remove(pasta);
  // A folder of ours that others could read is closed again.
  ASSERT_TRUE(QDir().mkdir(pasta));
  // Sets mode 0725, open to group and others in part, so the 0700 found at the end shows that
  // PastaBoletos changed it.
  QFile::setPermissions(pasta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                   QFile::ExeOther | QFile::WriteGroup);
  EXPECT_EQ(PastaBoletos(), pasta + "/p" + QString::number(QCoreApplication::applicationPid()));
  struct stat st {};
  ASSERT_EQ(stat(QFile::encodeName(pasta).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Counts the calls to a preview handler put in place of a window: mode "X" writes the file and
// shows nothing, "V" also shows the slip, and Visualizar shows it directly.
TEST_F(SlipForms, PreviewAfterWritingWithV) {
  int previas = 0;
  QString titulo;
  // The handler holds references to the two locals above, so it must not outlive this test.
  rpt::SetPreviewHandler([&](rpt::TReport& r) {
    ++previas;
    titulo = r.Title;
  });
  TztTitulo t;
  Preparar(t);
  QString mensagem;
  EXPECT_FALSE(GerarPDF(t, "X", "", mensagem).isEmpty());
  EXPECT_EQ(previas, 0);
  EXPECT_FALSE(GerarPDF(t, "V", "", mensagem).isEmpty());
  EXPECT_EQ(previas, 1);
  EXPECT_TRUE(titulo.contains("NF4711"));
  Visualizar(t);
  EXPECT_EQ(previas, 2);
  // Takes the handler out while previas and titulo still exist. The checks above are EXPECT and
  // not ASSERT, which would leave the function early and skip this line.
  rpt::SetPreviewHandler(nullptr);
}

// The pictures are checked by size and format alone: one bit per pixel for the whole slip, and a
// width of 210 mm at 96 dpi, 793.7 rounded to 794.
TEST(SlipPictures, WholeSlipAndCompensationSlip) {
  TztTitulo t;
  Preparar(t);
  const QImage boleto = ImagemBoleto(t);
  EXPECT_EQ(boleto.format(), QImage::Format_Mono);
  EXPECT_EQ(boleto.width(), 794);   // A4 at 96 dpi
  const QImage ficha = ImagemFichaCompensacao(t);
  EXPECT_FALSE(ficha.isNull());
  // The compensation slip is one part of the page: its height must lie between a third and two
  // thirds of the whole, so neither a full page nor a thin strip passes.
  EXPECT_LT(ficha.height(), boleto.height() * 2 / 3);
  EXPECT_GT(ficha.height(), boleto.height() / 3);
}
