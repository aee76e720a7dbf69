// Remittance and return files of bank 104 in the CNAB240 and CNAB400 layouts, checked against the
// layouts position by position (tables written from the layouts, values worked out by hand).
#include "cnab_teste.h"

#include "bankslip/ztbancos.h"
#include "platform/rtl/datetime.h"

using namespace bankslip;
using namespace cnab_teste;

namespace {

// Agency 1234-5, account 567890-1: the agency-and-account digit of "01234" + "000000567890" by
// modulus 11 with weights 2 to 9 is 7 (sum 235, remainder 4). Our number 123456789 in 17 digits
// has the digit 7 (sum 202, remainder 4).
void TituloCaixa(TztTitulo& t) {
  // These values are the starting point for the expected tables below, so a change here moves
  // digits in several of them. The tests alter single fields through a lambda after this function
  // has run, which keeps each case down to the one difference it checks.
  t.Cedente().TipoInscricao = tiPessoaJuridica;
  t.Cedente().NumeroCPFCGC = "12345678000195";
  // The accented letters and mixed case here and in the payer's name and city are deliberate: the
  // records must carry them in capitals without accents, as KOLVA COMERCIO LTDA, JOSE DA SILVA and
  // SAO PAULO.
  t.Cedente().Nome = QString::fromUtf8("Kolva Comércio Ltda");
  t.Cedente().CodigoCedente = "123456";
  TztContaBancaria& conta = t.Cedente().ContaBancaria();
  conta.Banco.AtribuiCodigo("104");
  // Agency and account are shorter than their fields, so the tables also check the zero fill: 1234
  // becomes 01234 in CNAB240 but stays 1234 in CNAB400, and 567890 is filled to 12 and to 11
  // digits.
  conta.CodigoAgencia = "1234";
  conta.DigitoAgencia = "5";
  conta.NumeroConta = "567890";
  conta.DigitoConta = "1";
  t.Sacado.TipoInscricao = tiPessoaFisica;
  t.Sacado.NumeroCPFCGC = "12345678909";
  t.Sacado.Nome = QString::fromUtf8("José da Silva");
  t.Sacado.Endereco().Rua = "Rua das Flores";
  t.Sacado.Endereco().Numero = "100";
  t.Sacado.Endereco().Complemento = "Apto 5";
  t.Sacado.Endereco().Bairro = "Jardim Paulista";
  t.Sacado.Endereco().SetCEP("01310100");
  t.Sacado.Endereco().Cidade = QString::fromUtf8("São Paulo");
  t.Sacado.Endereco().SetEstado("SP");
  t.NossoNumero = "123456789";
  t.SeuNumero = "7001";
  t.Carteira = "1";
  t.EmissaoBoleto = ebClienteEmite;
  t.DataVencimento = rtl::EncodeDate(2026, 3, 15);
  // Amounts are written in cents without a separator: 1234.56 gives 000000000123456 in the 15
  // digits of CNAB240 and 0000000123456 in the 13 digits of CNAB400.
  t.ValorDocumento = 1234.56;
  t.EspecieDocumento = edDuplicataMercantil;
  t.AceiteDocumento = adNao;
  t.DataDocumento = rtl::EncodeDate(2026, 3, 1);
  t.ValorMoraJuros = 0.5;  // interest without a date
  // Dates are day counts, so adding 10 gives 25 March 2026. Segment P carries the distance from
  // the due date, 10, and not the date itself.
  t.DataProtesto = t.DataVencimento + 10;
}

// Fixture that holds one charge object and a temporary folder for its files. GoogleTest builds a
// new one for each test, so files, titles and settings do not leak from one test to the next, but
// they do persist between two calls of Gerar inside a test.
class Cnab104 : public ::testing::Test {
 protected:
  void SetUp() override {
    // An ASSERT in SetUp stops the test before its body runs; without a folder, the file checks
    // further down would fail for a reason unrelated to the layouts.
    ASSERT_TRUE(dir.isValid());
    cobranca.NomeArquivo = dir.filePath("caixa.rem");
    cobranca.NumeroArquivo = 7;
    // The day is the whole part and the time the fraction of one value. The CNAB240 file header
    // shows both, as 16122026 and 143005, while the CNAB400 header shows only 161226.
    cobranca.DataArquivo = rtl::EncodeDate(2026, 12, 16) + rtl::EncodeTime(14, 30, 5);
  }
  // Lists the plain files left in the temporary folder. The refusal test uses it to prove that a
  // failed generation wrote nothing, under the expected name or under another.
  QStringList Arquivos() const { return QDir(dir.path()).entryList(QDir::Files); }
  // Builds one title per lambda from the base title, generates the remittance and returns the
  // records read back from disk, so the tests check what was written and not an intermediate list.
  // The order of the lambdas is the order of the titles in the file.
  QStringList Gerar(TLayoutArquivo layout, std::initializer_list<std::function<void(TztTitulo&)>> titulos) {
    cobranca.LayoutArquivo = layout;
    // Needed because a test may call Gerar twice: titles left from the first call would otherwise
    // be written again into the second file.
    cobranca.Titulos().Clear();
    for (const auto& muda : titulos) {
      TztTitulo t;
      TituloCaixa(t);
      muda(t);
      cobranca.Titulos().Add(t);
    }
    // This is EXPECT and not ASSERT because ASSERT macros return without a value and so do not
    // compile in a function that returns a list. Callers therefore check the record count
    // themselves before they index the result.
    EXPECT_TRUE(cobranca.GerarRemessa());
    return LerRegistros(cobranca.NomeArquivo);
  }

  // QTemporaryDir removes the folder and its contents when it is destroyed, so a failing test
  // leaves no files behind either.
  QTemporaryDir dir;
  TztCobranca cobranca;
};

// For titles that should go out exactly as TituloCaixa fills them; the list given to Gerar needs
// one function per title even when nothing changes.
const auto kSemMudanca = [](TztTitulo&) {};

TEST_F(Cnab104, Cnab240RemittanceOfOneTitlePositionByPosition) {
  const QStringList r = Gerar(laCNAB240, {kSemMudanca});
  // Six records of 240 characters, each with a two-character line end, make 1452 bytes. Checking
  // the raw size catches a wrong or missing line end, the last one included, which a list of
  // records would not show.
  EXPECT_EQ(QFile(cobranca.NomeArquivo).size(), 6 * 242);
  // One title gives six records: file header, batch header, segments P and Q, batch trailer and
  // file trailer. The ASSERT guards the indexing from r[0] to r[5].
  ASSERT_EQ(r.size(), 6);
  // Rows give first position, last position and expected text, counted from 1 with both ends
  // included. They follow one another without gaps up to 240, so a field shifted by one position
  // cannot go unnoticed. The 7 at position 72 is the agency-and-account digit: remainder 4, and 11
  // - 4 = 7.
  ConferirRegistro(r[0], 240,
                   {{1, 3, "104"},
                    {4, 7, "0000"},
                    {8, 8, "0"},
                    {9, 17, "<b>"},
                    {18, 18, "2"},
                    {19, 32, "12345678000195"},
                    {33, 48, "0000000000123456"},
                    {49, 52, "<b>"},
                    {53, 57, "01234"},
                    {58, 58, "5"},
                    {59, 70, "000000567890"},
                    {71, 71, "1"},
                    {72, 72, "7"},
                    {73, 102, "KOLVA COMERCIO LTDA"},
                    {103, 132, "CAIXA ECONOMICA FEDERAL"},
                    {133, 142, "<b>"},
                    {143, 143, "1"},
                    {144, 151, "16122026"},
                    {152, 157, "143005"},
                    {158, 163, "000007"},
                    {164, 166, "030"},
                    {167, 171, "00000"},
                    {172, 191, "<b>"},
                    {192, 211, "<b>"},
                    {212, 240, "<b>"}},
                   "file header");
  // From position 34 on, the company's fields sit one place further right than in the file header,
  // because the registration number takes 15 digits here (19 to 33) and 14 there (19 to 32). The
  // file number 7 is repeated in 184 to 191, now with eight digits.
  ConferirRegistro(r[1], 240,
                   {{1, 3, "104"},
                    {4, 7, "0001"},
                    {8, 8, "1"},
                    {9, 9, "R"},
                    {10, 11, "01"},
                    {12, 13, "00"},
                    {14, 16, "020"},
                    {17, 17, "<b>"},
                    {18, 18, "2"},
                    {19, 33, "012345678000195"},
                    {34, 49, "0000000000123456"},
                    {50, 53, "<b>"},
                    {54, 58, "01234"},
                    {59, 59, "5"},
                    {60, 71, "000000567890"},
                    {72, 72, "1"},
                    {73, 73, "7"},
                    {74, 103, "KOLVA COMERCIO LTDA"},
                    {104, 183, "<b>"},
                    {184, 191, "00000007"},
                    {192, 199, "16122026"},
                    {200, 240, "<b>"}},
                   "batch header");
  // The title's own number appears twice: in 63 to 73 filled with zeros to 11 digits, and in 196
  // to 220 as it was given. Interest without a date keeps its code 1 and 50 cents, with zeros for
  // the date. Protest is code 1 with 10 days, and a missing write-off date gives code 2 with 000.
  ConferirRegistro(r[2], 240,
                   {{1, 3, "104"},
                    {4, 7, "0001"},
                    {8, 8, "3"},
                    {9, 13, "00001"},
                    {14, 14, "P"},
                    {15, 15, "<b>"},
                    {16, 17, "01"},
                    {18, 22, "01234"},
                    {23, 23, "5"},
                    {24, 35, "000000567890"},
                    {36, 36, "1"},
                    {37, 37, "7"},
                    {38, 46, "<b>"},
                    {47, 57, "00123456789"},
                    {58, 60, "111"},
                    {61, 62, "22"},
                    {63, 73, "00000007001"},
                    {74, 77, "<b>"},
                    {78, 85, "15032026"},
                    {86, 100, "000000000123456"},
                    {101, 105, "00000"},
                    {106, 106, "<b>"},
                    {107, 108, "02"},
                    {109, 109, "N"},
                    {110, 117, "01032026"},
                    {118, 118, "1"},
                    {119, 126, "00000000"},
                    {127, 141, "000000000000050"},
                    {142, 142, "0"},
                    {143, 150, "<0>"},
                    {151, 165, "<0>"},
                    {166, 180, "<0>"},
                    {181, 195, "<0>"},
                    {196, 220, "7001"},
                    {221, 221, "1"},
                    {222, 223, "10"},
                    {224, 224, "2"},
                    {225, 227, "000"},
                    {228, 229, "09"},
                    {230, 240, "<b>"}},
                   "segment P");
  // Segment Q belongs to the P before it but takes the next sequence number, 00002. Street, number
  // and complement are joined with single spaces into one field of 40, and the 11 digits of the
  // CPF are filled with zeros to 15.
  ConferirRegistro(r[3], 240,
                   {{1, 3, "104"},
                    {4, 7, "0001"},
                    {8, 8, "3"},
                    {9, 13, "00002"},
                    {14, 14, "Q"},
                    {15, 15, "<b>"},
                    {16, 17, "01"},
                    {18, 18, "1"},
                    {19, 33, "000012345678909"},
                    {34, 73, "JOSE DA SILVA"},
                    {74, 113, "RUA DAS FLORES 100 APTO 5"},
                    {114, 128, "JARDIM PAULISTA"},
                    {129, 136, "01310100"},
                    {137, 151, "SAO PAULO"},
                    {152, 153, "SP"},
                    {154, 154, "0"},
                    {155, 169, "<0>"},
                    {170, 240, "<b>"}},
                   "segment Q");
  // The count 4 covers the batch only, with its own header and trailer: header, P, Q and trailer.
  ConferirRegistro(r[4], 240,
                   {{1, 3, "104"},
                    {4, 7, "0001"},
                    {8, 8, "5"},
                    {9, 17, "<b>"},
                    {18, 23, "000004"},
                    {24, 46, "<0>"},
                    {47, 69, "<b>"},
                    {70, 92, "<0>"},
                    {93, 240, "<b>"}},
                   "batch trailer");
  // One batch, and six records in the whole file, this trailer included.
  ConferirRegistro(r[5], 240,
                   {{1, 3, "104"}, {4, 7, "9999"}, {8, 8, "9"}, {9, 17, "<b>"}, {18, 23, "000001"},
                    {24, 29, "000006"}, {30, 240, "<b>"}},
                   "file trailer");
}

TEST_F(Cnab104, Cnab240SequencesCountsAndConditionalFields) {
  // Test mode shows up as the text REMESSA-TESTE in positions 192 to 211 of the file header, which
  // are blank in the ordinary file checked above.
  cobranca.TipoMovimento = tmRemessaTeste;
  const QStringList r = Gerar(laCNAB240, {
      kSemMudanca,
      // interest and discount with their dates, protest on the due date, write-off 30 days after
      [](TztTitulo& t) {
        t.DataMoraJuros = t.DataVencimento + 1;
        t.ValorDesconto = 2;
        t.DataDesconto = t.DataVencimento - 5;
        t.DataProtesto = t.DataVencimento;
        t.DataBaixa = t.DataVencimento + 30;
        t.TipoOcorrencia = toRemessaDispensarJuros;
        t.EmissaoBoleto = ebBancoReemite;
        t.EspecieDocumento = edWarrant;
        t.Sacado.TipoInscricao = tiOutro;
      },
      // no interest and no protest date
      [](TztTitulo& t) {
        t.ValorMoraJuros = 0;
        t.DataProtesto = 0;
        t.TipoOcorrencia = toRemessaConcederDesconto;
      },
  });
  // Three titles give 2 headers + 3 x 2 segments + 2 trailers = 10 records.
  ASSERT_EQ(r.size(), 10);
  // Generating must leave the caller's choice of movement as it was; otherwise a second run on the
  // same object could go out in a different mode.
  EXPECT_EQ(cobranca.TipoMovimento, tmRemessaTeste);
  // QString::mid counts from 0, while the layout tables count from 1: mid(191, 20) is positions
  // 192 to 211. The same shift of one applies to the other mid and index checks in these tests.
  EXPECT_EQ(r[0].mid(191, 20), "REMESSA-TESTE       ");
  // The sequence number runs through the whole batch and does not restart per title: records 2 to
  // 7 carry 00001 to 00006, with P at the even indexes and Q at the odd ones.
  for (int i = 2; i < 8; ++i) {
    EXPECT_EQ(r[i].mid(8, 5), QString::asprintf("%05d", i - 1));
    EXPECT_EQ(r[i][13], i % 2 == 0 ? u'P' : u'Q');
  }
  const QString& p2 = r[4];
  // The occurrence code has to agree in both segments of a title, so 31 is checked in the P and
  // again in its Q.
  EXPECT_EQ(p2.mid(15, 2), "31");
  EXPECT_EQ(r[5].mid(15, 2), "31");
  EXPECT_EQ(p2.mid(60, 2), "41");
  EXPECT_EQ(p2.mid(106, 2), "99");
  // The literals are joined by the compiler, one per field: interest code, date and amount, then
  // discount code, date and amount. Due on 15 March, interest starts a day later (16032026), and
  // the discount of 2.00 ends five days earlier (10032026).
  EXPECT_EQ(p2.mid(117, 48), "1" "16032026" "000000000000050" "1" "10032026" "000000000000200");
  // Read as 3 00 1 030: protest on the due date itself is zero days and gets code 3, as if no
  // protest were asked for, while the write-off has code 1 and its 30 days.
  EXPECT_EQ(p2.mid(220, 7), "3001030");
  EXPECT_EQ(r[5][17], u'9');
  const QString& p3 = r[6];
  EXPECT_EQ(p3.mid(15, 2), "07");
  // An interest of zero changes the code to 4 and zeroes the date and amount; the discount, which
  // this title does not set either, has code 0.
  EXPECT_EQ(p3.mid(117, 48), "4" "00000000" "000000000000000" "0" "00000000" "000000000000000");
  // Read as 3 00 2 000: no protest date and no write-off date. The protest part equals that of the
  // second title, whose protest fell on the due date.
  EXPECT_EQ(p3.mid(220, 7), "3002000");
  // Six segments plus the batch's header and trailer make 8; the file trailer below joins 000001
  // batch and 000010 records.
  EXPECT_EQ(r[8].mid(17, 6), "000008");
  EXPECT_EQ(r[9].mid(17, 12), "000001000010");
}

TEST_F(Cnab104, Cnab400RemittancePositionByPosition) {
  // Only the first title has instructions. The second follows it so that the test can show its
  // message field is not filled from the title before.
  const QStringList r = Gerar(laCNAB400, {[](TztTitulo& t) {
                                t.Instrucoes.Add("Juros de 1% ao dia");
                                t.Instrucoes.Add("Multa de 2%");
                              },
                              kSemMudanca});
  // Header, two details and a trailer: 4 records of 400 characters and a two-character line end,
  // 1608 bytes.
  EXPECT_EQ(QFile(cobranca.NomeArquivo).size(), 4 * 402);
  ASSERT_EQ(r.size(), 4);
  // The record number in 395 to 400 starts at 1 with the header and goes on through details and
  // trailer, unlike CNAB240, where the sequence number belongs to the segments of a batch.
  ConferirRegistro(r[0], 400,
                   {{1, 11, "01REMESSA01"},
                    {12, 26, "COBRANCA"},
                    {27, 30, "1234"},
                    {31, 41, "00000567890"},
                    {42, 42, "1"},
                    {43, 46, "<b>"},
                    {47, 76, "KOLVA COMERCIO LTDA"},
                    {77, 79, "104"},
                    {80, 94, "C ECON FEDERAL"},
                    {95, 100, "161226"},
                    {101, 389, "<b>"},
                    {390, 394, "00007"},
                    {395, 400, "000001"}},
                   "header");
  // Long texts are cut, not refused. The two instructions joined by two spaces take 18 + 2 + 11 =
  // 31 characters, so the last percent sign falls off the field of 30, and the district keeps 12
  // letters. Our number has 10 digits here, followed by its check digit 7, which was computed over
  // 17 digits.
  ConferirRegistro(r[1], 400,
                   {{1, 1, "1"},
                    {2, 3, "02"},
                    {4, 17, "12345678000195"},
                    {18, 21, "1234"},
                    {22, 32, "00000567890"},
                    {33, 33, "1"},
                    {34, 35, "<b>"},
                    {36, 37, "00"},
                    {38, 62, "7001"},
                    {63, 72, "0123456789"},
                    {73, 73, "7"},
                    {74, 76, "<b>"},
                    {77, 106, "JUROS DE 1% AO DIA  MULTA DE 2"},
                    {107, 108, "01"},
                    {109, 110, "01"},
                    {111, 120, "7001"},
                    {121, 126, "150326"},
                    {127, 139, "0000000123456"},
                    {140, 142, "104"},
                    {143, 147, "00000"},
                    {148, 149, "09"},
                    {150, 150, "N"},
                    {151, 156, "010326"},
                    {157, 160, "<b>"},
                    {161, 218, "<0>"},
                    {219, 220, "01"},
                    {221, 234, "00012345678909"},
                    {235, 274, "JOSE DA SILVA"},
                    {275, 314, "RUA DAS FLORES 100 APTO 5"},
                    {315, 326, "JARDIM PAULI"},
                    {327, 334, "01310100"},
                    {335, 349, "SAO PAULO"},
                    {350, 351, "SP"},
                    {352, 367, "<0>"},
                    {368, 389, "<b>"},
                    {390, 393, "0000"},
                    {394, 394, "1"},
                    {395, 400, "000002"}},
                   "detail");
  // A title without instructions gets thirty blanks, so the first title's message did not carry
  // over.
  EXPECT_EQ(r[2].mid(76, 30), QString(30, u' '));
  EXPECT_EQ(r[2].mid(394, 6), "000003");
  ConferirRegistro(r[3], 400, {{1, 1, "9"}, {2, 394, "<b>"}, {395, 400, "000004"}}, "trailer");
}

TEST_F(Cnab104, RefusalsLeaveNoFile) {
  // One refusal: the layout, the change that spoils a good title, and the text the error must
  // begin with. The name appears only in the trace of a failing check.
  struct Caso {
    const char* nome;
    TLayoutArquivo layout;
    std::function<void(TztTitulo&)> muda;
    const char* mensagem;
  };
  // Cases sit at or just past a limit where there is one: our number and your number hold 10
  // places in CNAB400 and 11 in CNAB240. The IOF of 1.0e13 is 10^15 in cents, which has 16 digits
  // for a field of 15. The our number with a letter has exactly 11 characters, so its length
  // passes and only the letter can cause the refusal.
  const std::vector<Caso> casos = {
      {"CNAB400 write-off", laCNAB400, [](TztTitulo& t) { t.TipoOcorrencia = toRemessaBaixar; },
       "Ocorrência inválida em remessa - Nosso número: 123456789 / Seu número: 7001"},
      {"CNAB240 occurrence of no code", laCNAB240, [](TztTitulo& t) { t.TipoOcorrencia = toRemessaDebitarEmConta; },
       "Ocorrência inválida em remessa - Nosso número: 123456789 / Seu número: 7001"},
      {"CNAB400 our number of 11 digits", laCNAB400, [](TztTitulo& t) { t.NossoNumero = "12345678901"; },
       "O nosso número 12345678901 tem mais de 10 dígitos"},
      {"CNAB240 our number of 12 digits", laCNAB240, [](TztTitulo& t) { t.NossoNumero = "123456789012"; },
       "O nosso número 123456789012 tem mais de 11 dígitos"},
      {"CNAB240 your number of 12", laCNAB240, [](TztTitulo& t) { t.SeuNumero = "123456789012"; },
       "O seu número 123456789012 tem mais de 11 caracteres"},
      {"CNAB240 lettered your number of 12", laCNAB240, [](TztTitulo& t) { t.SeuNumero = "NF1234567890"; },
       "O seu número NF1234567890 tem mais de 11 caracteres"},
      {"CNAB400 your number of 11", laCNAB400, [](TztTitulo& t) { t.SeuNumero = "12345678901"; },
       "O seu número 12345678901 tem mais de 10 caracteres"},
      {"CNAB240 account of 13 digits", laCNAB240, [](TztTitulo& t) { t.Cedente().ContaBancaria().NumeroConta = "1234567890123"; },
       "A conta 1234567890123 tem mais de 12 dígitos"},
      {"CNAB240 protest after 100 days", laCNAB240, [](TztTitulo& t) { t.DataProtesto = t.DataVencimento + 100; },
       "O prazo de protesto em dias 100 tem mais de 2 dígitos"},
      {"CNAB240 write-off after 1000 days", laCNAB240, [](TztTitulo& t) { t.DataBaixa = t.DataVencimento + 1000; },
       "O prazo de baixa em dias 1000 tem mais de 3 dígitos"},
      {"CNAB240 amount of 16 digits", laCNAB240, [](TztTitulo& t) { t.ValorIOF = 1.0e13; },
       "O valor do IOF (10.000.000.000.000,00) não cabe nos 15 dígitos do campo"},
      {"CNAB240 postal code with a hyphen", laCNAB240, [](TztTitulo& t) { t.Sacado.Endereco().SetCEP("1310-100"); },
       "O CEP do sacado 1310-100 não é um número de 5 a 8 dígitos"},
      {"CNAB240 title of bank 341", laCNAB240, [](TztTitulo& t) { t.Cedente().ContaBancaria().Banco.AtribuiCodigo("341"); },
       "O título (Nosso Número: 123456789) não pertence ao banco 104 (Caixa Econ. Federal)"},
      {"CNAB400 title of bank 341", laCNAB400, [](TztTitulo& t) { t.Cedente().ContaBancaria().Banco.AtribuiCodigo("341"); },
       "Titulo não pertence ao banco 104 - Caixa Econ. Federal"},
      {"CNAB240 letter in our number", laCNAB240, [](TztTitulo& t) { t.NossoNumero = "0000000007A"; },
       "O nosso número 0000000007A não é um número (só dígitos cabem no campo)"},
      {"CNAB240 letter in the payer's CPF", laCNAB240, [](TztTitulo& t) { t.Sacado.NumeroCPFCGC = "0123.456.789-0X"; },
       "O CPF/CNPJ do sacado 0123.456.789-0X não é um número"},
      {"CNAB400 unset due date", laCNAB400, [](TztTitulo& t) { t.DataVencimento = 0; }, "A data de vencimento não foi informada"},
      {"CNAB240 unset due date", laCNAB240, [](TztTitulo& t) { t.DataVencimento = 0; }, "A data de vencimento não foi informada"},
  };
  for (const Caso& c : casos) {
    // Adds the case name to the failure messages of this pass of the loop; without it they would
    // all point to the same lines.
    SCOPED_TRACE(c.nome);
    cobranca.LayoutArquivo = c.layout;
    cobranca.Titulos().Clear();
    TztTitulo bom, mau;
    TituloCaixa(bom);
    TituloCaixa(mau);
    c.muda(mau);
    // The good title goes first, so the bad one is met only after a valid title. A writer that put
    // records on disk as it went would leave a partial file, and the check on the folder would
    // find it.
    cobranca.Titulos().Add(bom);
    cobranca.Titulos().Add(mau);
    const QString m = MensagemDe([&] { cobranca.GerarRemessa(); });
    // Only the beginning is compared, so an expected text may stop before details that follow in
    // the message. The conversion from UTF-8 is needed for the accented letters.
    EXPECT_TRUE(m.startsWith(QString::fromUtf8(c.mensagem))) << m.toStdString();
    EXPECT_TRUE(Arquivos().isEmpty());
  }

  // A layout the bank does not write: failure and no file, not an empty file.
  cobranca.LayoutArquivo = laOutro;
  // Here the failure is a false result and not an error message. The titles of the last case are
  // still in the list, but the layout alone decides.
  EXPECT_FALSE(cobranca.GerarRemessa());
  EXPECT_TRUE(Arquivos().isEmpty());
}

// A postal code is written left-aligned with zeros on the right, in the Q segment as in the CNAB400
// detail; none at all is zeros.
TEST_F(Cnab104, ShortPostalCodesGetTheirZerosOnTheRight) {
  // The seven digits 1310100 must become 13101000 and not 01310100, the opposite of the zero fill
  // used for numbers. With two titles, the Q segments are records 3 and 5, and the postal code is
  // in positions 129 to 136.
  const QStringList r = Gerar(laCNAB240, {[](TztTitulo& t) { t.Sacado.Endereco().SetCEP("1310100"); },
                                          [](TztTitulo& t) { t.Sacado.Endereco().SetCEP(""); }});
  ASSERT_EQ(r.size(), 8);
  EXPECT_EQ(r[3].mid(128, 8), "13101000");
  EXPECT_EQ(r[5].mid(128, 8), "00000000");
}

// Whole files against fixtures made field by field from the layouts: the CNAB240 remittance of three
// ordinary invoices whose "your number" holds letters (and leading zeros beyond its width), with
// postal codes of 7, 8 and 5 digits; the CNAB400 remittance with a 7-digit postal code.
TEST_F(Cnab104, RemittancesEqualTheirFixtureFiles) {
  // The third title's number has 15 characters for a field of 11 and is still accepted, since
  // without its leading zeros NF3003003 has 9. Compare NF1234567890 in the refusals, which has 12
  // with no zeros to drop.
  Gerar(laCNAB240, {[](TztTitulo& t) {
                      t.SeuNumero = "NF1001";
                      t.Sacado.Endereco().SetCEP("1310100");
                    },
                    [](TztTitulo& t) {
                      t.NossoNumero = "123456790";
                      t.SeuNumero = "nf-2002/a";
                    },
                    [](TztTitulo& t) {
                      t.NossoNumero = "123456791";
                      t.SeuNumero = "000000NF3003003";
                      t.Sacado.Endereco().SetCEP("13101");
                    }});
  // The comparison must come before the next Gerar, because both remittances are written under the
  // same file name and the second replaces the first.
  ConferirComArquivoFixo(cobranca.NomeArquivo, "caixa_240.rem");
  Gerar(laCNAB400, {[](TztTitulo& t) { t.Sacado.Endereco().SetCEP("1310100"); }});
  ConferirComArquivoFixo(cobranca.NomeArquivo, "caixa_400.rem");
}

// A CNAB240 return made by hand: a T with its U, a T without a U, a line of another segment,
// a T and U with zero dates, trailers.
QStringList Retorno240() {
  // Linha takes the record width and pairs of position, counted from 1, and text. The 2 in
  // position 143 marks a return where the remittance has 1. The header holds no file number or
  // date here; the reader gets both from the batch header below.
  const QString header = Linha(240, {{1, "10400000"},
                                     {18, "2"},
                                     {19, "12345678000195"},
                                     {33, "0000000000123456"},
                                     {53, "01234"},
                                     {58, "5"},
                                     {59, "000000567890"},
                                     {71, "1"},
                                     {73, "KOLVA COMERCIO LTDA"},
                                     {143, "2"}});
  const QString lote = Linha(240, {{1, "10400011"}, {9, "T01"}, {184, "00000042"}, {192, "16122026"}});
  // Builds a T segment; the parameters are the fields that differ between titles. Amounts are in
  // cents, so the 250 in position 199 is read back as a charge of 2.50.
  auto t = [](const char* ocorrencia, const char* vencimento, const char* valor, const char* motivo) {
    return Linha(240, {{1, "10400013"},
                       {14, "T"},
                       {16, ocorrencia},
                       {47, "0012345678"},
                       {59, "7001"},
                       {74, vencimento},
                       {82, valor},
                       {133, "1"},
                       {134, "000012345678909"},
                       {149, "JOSE DA SILVA"},
                       {199, "000000000000250"},
                       {214, motivo}});
  };
  // Builds the U segment that completes the T before it with interest, discount, rebate, IOF,
  // other expenses, other credits and the credit date. The amount in position 108 starts with
  // blanks on purpose: it must still be read as 0.33.
  auto u = [](const char* mora, const char* credito) {
    return Linha(240, {{1, "10400013"},
                       {14, "U"},
                       {18, mora},
                       {33, "000000000000500"},
                       {48, "000000000001050"},
                       {63, "000000000000001"},
                       {108, "  000000000033"},
                       {123, "000000000000077"},
                       {146, credito}});
  };
  // The tests below change lines by index, so the order matters: 0 is the file header, 1 the batch
  // header, 2 the first T and 3 its U. A line inserted before these would make the bad-file cases
  // damage the wrong record.
  return {header,
          lote,
          t("06", "15032026", "000000000123456", "A1B2C3D4E5"),
          u("000000000000100", "17032026"),
          t("02", "20032026", "000000000010000", ""),
          Linha(240, {{1, "10400013"}, {14, "Y"}}),
          t("30", "00000000", "000000000000000", "XX"),
          u("000000000000000", "00000000"),
          Linha(240, {{1, "10400015"}}),
          Linha(240, {{1, "10499999"}})};
}

// Reads the return through a file on disk. The titles are arranged so that a full one comes first
// and a T without a U second; values kept from the previous title would then show up in the second
// one.
TEST_F(Cnab104, Cnab240ReturnClearsWhatATitleDoesNotSet) {
  cobranca.NomeArquivo = dir.filePath("caixa.ret");
  GravarArquivo(cobranca.NomeArquivo, Retorno240());
  ASSERT_TRUE(cobranca.LerRetorno());
  // The test sets no layout before reading; it has to come from the file.
  EXPECT_EQ(cobranca.LayoutArquivo, laCNAB240);
  // The 42 from the batch header replaces the 7 given in SetUp.
  EXPECT_EQ(cobranca.NumeroArquivo, 42);
  // SetUp used the same day but with the time 14:30:05, so this equality holds only if the date
  // was really taken from the file.
  EXPECT_EQ(cobranca.DataArquivo, rtl::EncodeDate(2026, 12, 16));
  // Titles come from the T segments alone: the Y segment and the trailers add none.
  ASSERT_EQ(cobranca.Titulos().Count(), 3);

  const TztTitulo& a = cobranca.Titulos()[0];
  EXPECT_EQ(a.Cedente().TipoInscricao, tiPessoaJuridica);
  EXPECT_EQ(a.Cedente().NumeroCPFCGC, "12345678000195");
  // Codes and numbers are kept as text exactly as they stand in the record, with their leading
  // zeros; 01234 and 000000567890 below are not turned back into 1234 and 567890.
  EXPECT_EQ(a.Cedente().CodigoCedente, "0000000000123456");
  EXPECT_EQ(a.Cedente().ContaBancaria().CodigoAgencia, "01234");
  EXPECT_EQ(a.Cedente().ContaBancaria().DigitoAgencia, "5");
  EXPECT_EQ(a.Cedente().ContaBancaria().NumeroConta, "000000567890");
  EXPECT_EQ(a.Cedente().ContaBancaria().DigitoConta, "1");
  EXPECT_EQ(a.Cedente().Nome, "KOLVA COMERCIO LTDA");
  EXPECT_EQ(a.Cedente().ContaBancaria().Banco.Codigo(), "104");
  EXPECT_EQ(a.TipoOcorrencia, toRetornoLiquidado);
  EXPECT_EQ(a.NossoNumero, "0012345678");
  // Your number also keeps the blanks that fill its 11 positions, so code that compares it with a
  // stored number has to trim it first.
  EXPECT_EQ(a.SeuNumero, "7001       ");
  EXPECT_EQ(a.DataVencimento, rtl::EncodeDate(2026, 3, 15));
  // The last two digits are cents: 000000000123456 is 1234.56. The other amounts follow the same
  // rule, down to 000000000000001 for 0.01.
  EXPECT_DOUBLE_EQ(a.ValorDocumento, 1234.56);
  EXPECT_EQ(a.Sacado.TipoInscricao, tiPessoaFisica);
  EXPECT_EQ(a.Sacado.NumeroCPFCGC, "000012345678909");
  EXPECT_EQ(a.Sacado.Nome, "JOSE DA SILVA");
  EXPECT_DOUBLE_EQ(a.ValorDespesaCobranca, 2.50);
  EXPECT_EQ(a.MotivoRejeicaoComando, "A1B2C3D4E5");
  EXPECT_DOUBLE_EQ(a.ValorMoraJuros, 1.00);
  EXPECT_DOUBLE_EQ(a.ValorDesconto, 5.00);
  EXPECT_DOUBLE_EQ(a.ValorAbatimento, 10.50);
  EXPECT_DOUBLE_EQ(a.ValorIOF, 0.01);
  EXPECT_DOUBLE_EQ(a.ValorOutrasDespesas, 0.33);
  EXPECT_DOUBLE_EQ(a.ValorOutrosCreditos, 0.77);
  EXPECT_EQ(a.DataCredito, rtl::EncodeDate(2026, 3, 17));

  // A T without a U: the header's fields and its own, nothing of the title before it.
  const TztTitulo& b = cobranca.Titulos()[1];
  EXPECT_EQ(b.TipoOcorrencia, toRetornoRegistroConfirmado);
  EXPECT_EQ(b.Cedente().Nome, "KOLVA COMERCIO LTDA");
  EXPECT_DOUBLE_EQ(b.ValorDocumento, 100.00);
  EXPECT_EQ(b.MotivoRejeicaoComando.trimmed(), "");
  // The title before this one has non-zero values in all the fields checked from here to the
  // credit date, so a zero proves they were cleared and not carried over.
  EXPECT_EQ(b.ValorMoraJuros, 0);
  EXPECT_EQ(b.ValorDesconto, 0);
  EXPECT_EQ(b.ValorAbatimento, 0);
  EXPECT_EQ(b.ValorIOF, 0);
  EXPECT_EQ(b.ValorOutrasDespesas, 0);
  EXPECT_EQ(b.ValorOutrosCreditos, 0);
  EXPECT_EQ(b.DataCredito, 0);

  // Zero dates are no dates.
  const TztTitulo& c = cobranca.Titulos()[2];
  EXPECT_EQ(c.TipoOcorrencia, toRetornoRegistroRecusado);
  EXPECT_EQ(c.DataVencimento, 0);
  EXPECT_EQ(c.DataCredito, 0);
}

TEST_F(Cnab104, Cnab240ReturnOccurrencesAndBadFiles) {
  // The lookup by bank code yields a factory, and the second pair of parentheses calls it. With
  // the rule object in hand, the test passes lines straight to LerRetorno and needs no file for
  // each variation.
  const std::unique_ptr<TztRegraBanco> regra = ProcurarClassePorCodigo("104")();
  // Several codes may lead to one kind: 03 here and 30 in the sample are both refusals, and 17
  // here and 06 there are both payments. Code 99 gives the general kind for other occurrences.
  struct {
    const char* codigo;
    TTipoOcorrencia tipo;
  } ocorrencias[] = {{"03", toRetornoRegistroRecusado}, {"17", toRetornoLiquidado},
                     {"09", toRetornoBaixado},          {"24", toRetornoRetiradoDeCartorio},
                     {"26", toRetornoComandoRecusado},  {"28", toRetornoDebitoTarifas},
                     {"37", toRetornoRecebimentoInstrucaoCancelarDesconto},
                     {"44", toRetornoBaixaOuLiquidacaoEstornada},
                     {"45", toRetornoDadosAlterados},   {"99", toRetornoOutrasOcorrencias}};
  for (const auto& o : ocorrencias) {
    rtl::TStringList l(Retorno240());
    l.Set(2, QString(l[2]).replace(15, 2, QString::fromLatin1(o.codigo)));
    regra->LerRetorno(&cobranca, l);
    // The same charge object is read into on each pass. A count that stays at 3 shows that a new
    // reading replaces the earlier titles and does not add to them.
    ASSERT_EQ(cobranca.Titulos().Count(), 3);
    EXPECT_EQ(cobranca.Titulos()[0].TipoOcorrencia, o.tipo) << o.codigo;
  }

  // No file of this name is opened, as the lines are passed in directly; the name matters only
  // because the first error message below begins with it.
  cobranca.NomeArquivo = "caixa.ret";
  // One spoiled header per row: linha is an index from 0, posicao a layout position from 1, and
  // texto overwrites what stands there.
  struct {
    int linha, posicao;
    const char* texto;
    const char* mensagem;
  } ruins[] = {
      {0, 143, "1", "caixa.ret não é um arquivo de retorno de cobrança com layout CNAB240"},
      {0, 1, "341", "Este não é um retorno de cobrança do banco 104 - Caixa Econ. Federal"},
      {0, 8, "1", "Este não é um registro HEADER válido para arquivo de retorno de cobrança com layout CNAB240"},
      {1, 9, "T02", "Este não é um lote de retorno de cobrança"},
  };
  for (const auto& r : ruins) {
    rtl::TStringList l(Retorno240());
    const QString t = QString::fromLatin1(r.texto);
    // The position is turned into an offset, and as many characters are replaced as the text has.
    // The length stays at 240, so it is the content that gets refused and not the size.
    l.Set(r.linha, QString(l[r.linha]).replace(r.posicao - 1, t.size(), t));
    EXPECT_EQ(MensagemDe([&] { regra->LerRetorno(&cobranca, l); }), QString::fromUtf8(r.mensagem));
  }
  // A negative amount or a cut segment names its line, positions and field.
  rtl::TStringList negativo(Retorno240());
  negativo.Set(3, QString(negativo[3]).replace(17, 15, "-00000000000100"));
  EXPECT_TRUE(MensagemDe([&] { regra->LerRetorno(&cobranca, negativo); })
                  .startsWith(QString::fromUtf8("Linha 4 do arquivo retorno, posições 18 a 32 (valor de mora/juros): '-00000000000100' é negativo")));
  rtl::TStringList cortada(Retorno240());
  // Cutting a single character is enough: a short segment is refused with its length and not
  // filled up with blanks.
  cortada.Set(2, cortada[2].left(239));
  EXPECT_TRUE(MensagemDe([&] { regra->LerRetorno(&cobranca, cortada); })
                  .startsWith(QString::fromUtf8("Linha 3 do arquivo retorno: o registro tem 239 caracteres em vez de 240.")));
  // A first line of 3 characters fits neither 240 nor 400, so no layout can be chosen; the reading
  // fails and leaves the layout as laOutro.
  rtl::TStringList curta(QStringList{"104"});
  EXPECT_EQ(MensagemDe([&] { regra->LerRetorno(&cobranca, curta); }), QString::fromUtf8("Tamanho de registro inválido: 3"));
  EXPECT_EQ(cobranca.LayoutArquivo, laOutro);
}

QStringList Retorno400() {
  // Lines of a CNAB400 return. The bank code is in positions 77 to 79, the date has a two-digit
  // year, and the file number is in 390 to 394, so file number and date both come from this
  // header.
  const QString header = Linha(400, {{1, "02RETORNO01COBRANCA"},
                                     {47, "KOLVA COMERCIO LTDA"},
                                     {77, "104C ECON FEDERAL"},
                                     {95, "161226"},
                                     {390, "00042"}});
  // One detail record holds a whole title, with no second segment to wait for. The parameters are
  // the three-digit occurrence, the credit date and the amount; the blanks before the 77 in
  // position 280 must not stop it from being read as 0.77.
  auto detalhe = [](const char* ocorrencia, const char* credito, const char* valor) {
    return Linha(400, {{1, "102"},
                       {4, "12345678000195"},
                       {18, "1234"},
                       {22, "00000567890"},
                       {33, "1"},
                       {38, "7001"},
                       {63, "0123456789"},
                       {80, ocorrencia},
                       {107, "01"},
                       {153, valor},
                       {176, "0000000000250"},
                       {215, "0000000000001"},
                       {228, "0000000001050"},
                       {241, "0000000000500"},
                       {267, "0000000000123"},
                       {280, "  00000000077"},
                       {294, credito},
                       {325, "JOSE DA SILVA"}});
  };
  // The record of type 5 between the details belongs to no title. The second detail has zeros for
  // date and amount, to show that the first one's values do not stay.
  return {header, detalhe("021", "171226", "0000000123456"), Linha(400, {{1, "5"}}),
          detalhe("099", "000000", "0000000000000"), Linha(400, {{1, "9"}})};
}

TEST_F(Cnab104, Cnab400ReturnFieldByField) {
  cobranca.NomeArquivo = dir.filePath("caixa.ret");
  // The lines end in a lone carriage return here, so the reader must split records on that too;
  // otherwise the whole file would look like one long line.
  GravarArquivo(cobranca.NomeArquivo, Retorno400(), "\r");
  ASSERT_TRUE(cobranca.LerRetorno());
  EXPECT_EQ(cobranca.LayoutArquivo, laCNAB400);
  EXPECT_EQ(cobranca.NumeroArquivo, 42);
  // The year 26 of 161226 is read as 2026, and the time set in SetUp is gone.
  EXPECT_EQ(cobranca.DataArquivo, rtl::EncodeDate(2026, 12, 16));
  ASSERT_EQ(cobranca.Titulos().Count(), 2);
  const TztTitulo& a = cobranca.Titulos()[0];
  EXPECT_EQ(a.Cedente().TipoInscricao, tiPessoaJuridica);
  EXPECT_EQ(a.Cedente().NumeroCPFCGC, "12345678000195");
  EXPECT_EQ(a.Cedente().Nome, "KOLVA COMERCIO LTDA");
  EXPECT_EQ(a.Cedente().ContaBancaria().Banco.Codigo(), "104");
  EXPECT_EQ(a.Cedente().ContaBancaria().CodigoAgencia, "1234");
  EXPECT_EQ(a.Cedente().ContaBancaria().NumeroConta, "00000567890");
  EXPECT_EQ(a.Cedente().ContaBancaria().DigitoConta, "1");
  EXPECT_EQ(a.SeuNumero.trimmed(), "7001");
  EXPECT_EQ(a.NossoNumero, "0123456789");
  EXPECT_EQ(a.TipoOcorrencia, toRetornoLiquidado);
  // The same three digits in positions 80 to 82 serve twice: 021 gives the kind of occurrence, a
  // payment, and is also kept as text in this field.
  EXPECT_EQ(a.MotivoRejeicaoComando, "021");
  EXPECT_EQ(a.Carteira, "01");
  EXPECT_DOUBLE_EQ(a.ValorDocumento, 1234.56);
  EXPECT_DOUBLE_EQ(a.ValorDespesaCobranca, 2.50);
  EXPECT_DOUBLE_EQ(a.ValorIOF, 0.01);
  EXPECT_DOUBLE_EQ(a.ValorAbatimento, 10.50);
  EXPECT_DOUBLE_EQ(a.ValorDesconto, 5.00);
  EXPECT_DOUBLE_EQ(a.ValorMoraJuros, 1.23);
  EXPECT_DOUBLE_EQ(a.ValorOutrosCreditos, 0.77);
  EXPECT_EQ(a.DataCredito, rtl::EncodeDate(2026, 12, 17));
  EXPECT_EQ(a.Sacado.Nome.trimmed(), "JOSE DA SILVA");
  const TztTitulo& b = cobranca.Titulos()[1];
  EXPECT_EQ(b.TipoOcorrencia, toRetornoRegistroRecusado);
  EXPECT_EQ(b.DataCredito, 0);

  const std::unique_ptr<TztRegraBanco> regra = ProcurarClassePorCodigo("104")();
  // These codes are separate from those of CNAB240: 24 means a write-off here but a withdrawal
  // from the notary's office there, so the two tables cannot be shared.
  struct {
    const char* codigo;
    TTipoOcorrencia tipo;
  } ocorrencias[] = {{"001", toRetornoRegistroConfirmado}, {"024", toRetornoBaixado},
                     {"012", toRetornoDadosAlterados},     {"027", toRetornoProtestoSustado},
                     {"029", toRetornoProtestoOuSustacaoEstornado}, {"033", toRetornoBaixaOuLiquidacaoEstornada},
                     {"013", toRetornoOutrasOcorrencias}};
  for (const auto& o : ocorrencias) {
    rtl::TStringList l(Retorno400());
    l.Set(1, QString(l[1]).replace(79, 3, QString::fromLatin1(o.codigo)));
    regra->LerRetorno(&cobranca, l);
    EXPECT_EQ(cobranca.Titulos()[0].TipoOcorrencia, o.tipo) << o.codigo;
  }
  rtl::TStringList outro(Retorno400());
  // Only the bank code changes and the bank name beside it stays, so the refusal rests on the code
  // alone.
  outro.Set(0, QString(outro[0]).replace(76, 3, "237"));
  EXPECT_EQ(MensagemDe([&] { regra->LerRetorno(&cobranca, outro); }),
            QString::fromUtf8("Este não é um retorno de cobrança do banco 104 - Caixa Econ. Federal"));
}

}  // namespace
