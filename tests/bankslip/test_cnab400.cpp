// CNAB400 remittance and return files of banks 341 and 653, checked against the layout position by
// position (the tables below are written from the layout, values worked out by hand).
#include "cnab_teste.h"

#include <cstring>
#include <utility>

#include "bankslip/ztbancos.h"
#include "platform/rtl/datetime.h"

using namespace bankslip;
using namespace cnab_teste;

namespace {

// Fills a valid title whose fields the tests expect at fixed positions or break one at a time.
// Nothing here resets the title, so fields not set below keep what they had. `banco` changes the
// bank code alone; agency, account and wallet stay the same for 341 and 653.
void TituloItau(TztTitulo& t, const char* banco = "341") {
  t.Cedente().TipoInscricao = tiPessoaJuridica;
  t.Cedente().NumeroCPFCGC = "12345678000195";
  t.Cedente().Nome = QString::fromUtf8("Kolva Comércio Ltda");
  TztContaBancaria& conta = t.Cedente().ContaBancaria();
  conta.Banco.AtribuiCodigo(banco);
  conta.CodigoAgencia = "0057";
  conta.NumeroConta = "12345";
  conta.DigitoConta = "6";
  t.Sacado.TipoInscricao = tiPessoaFisica;
  t.Sacado.NumeroCPFCGC = "12345678909";
  t.Sacado.Nome = QString::fromUtf8("José da Silva");
  t.Sacado.Endereco().Rua = "Rua das Flores";
  t.Sacado.Endereco().Numero = "100";
  t.Sacado.Endereco().Complemento = "Apto 5";
  t.Sacado.Endereco().Bairro = "Jardim Paulista";
  t.Sacado.Endereco().SetCEP("1310100");  // 7 digits: written with a zero on the right
  t.Sacado.Endereco().Cidade = QString::fromUtf8("São Paulo");
  t.Sacado.Endereco().SetEstado("SP");
  t.SeuNumero = "DOC-1";
  t.NossoNumero = "1234567";
  t.Carteira = "109";
  t.NumeroDocumento = "NF123";
  t.DataVencimento = rtl::EncodeDate(2026, 3, 15);
  // Amounts are written as cents without a separator, zero-filled to 13 digits: 1234.56 becomes
  // 0000000123456, and the 10.5 rebate below becomes 0000000001050.
  t.ValorDocumento = 1234.56;
  t.EspecieDocumento = edDuplicataMercantil;
  t.AceiteDocumento = adSim;
  t.DataDocumento = rtl::EncodeDate(2026, 3, 1);
  t.ValorMoraJuros = 1.23;
  t.ValorAbatimento = 10.5;
}

// Gives each test its own temporary folder and its own batch, so file names may repeat between
// tests. Within one test the batch keeps its titles from step to step, which is why loops that
// fill it again clear it first.
class Cnab400 : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to write
    // without a usable folder.
    ASSERT_TRUE(dir.isValid());
    cobranca.NomeArquivo = dir.filePath("itau.rem");
    // Written as ddmmyy in the header: 16 December 2026 gives 161226.
    cobranca.DataArquivo = rtl::EncodeDate(2026, 12, 16);
  }
  // The folder holds nothing but what the test wrote.
  QStringList Arquivos() const { return QDir(dir.path()).entryList(QDir::Files); }

  // Removes the folder with its contents when the test ends. Being declared before the batch, it
  // is destroyed after it.
  QTemporaryDir dir;
  TztCobranca cobranca;
};

// Two titles must give four records: header, two details and trailer. The first detail and the
// other two records are compared over their full 400 positions, the second detail just where its
// title differs from the first.
TEST_F(Cnab400, RemittanceOfBank341PositionByPosition) {
  TztTitulo t;
  TituloItau(t);
  cobranca.Titulos().Add(t);
  // The same variable is changed after it was added. The first detail must still show 01234567
  // while the second shows 07654321, so this also checks that the list holds its own copy of an
  // added title.
  t.NossoNumero = "7654321";
  t.TipoOcorrencia = toRemessaBaixar;
  t.DataDesconto = rtl::EncodeDate(2026, 3, 10);
  t.ValorDesconto = 0.05;
  t.EspecieDocumento = edContrato;
  t.AceiteDocumento = adNao;
  t.Sacado.Endereco().SetCEP("20040002");
  t.DataDocumento = 0;  // an unset date is written as zeros, not as 30/12/1899
  cobranca.Titulos().Add(t);
  // Set to the wrong direction on purpose: GerarRemessa has to put tmRemessa there itself, as
  // checked below.
  cobranca.TipoMovimento = tmRetorno;

  ASSERT_TRUE(cobranca.GerarRemessa());
  EXPECT_EQ(cobranca.TipoMovimento, tmRemessa);
  QFile f(cobranca.NomeArquivo);
  // Each record takes 400 one-byte characters and a two-byte line end, the last record included: 4
  // x 402 = 1608 bytes.
  EXPECT_EQ(f.size(), 4 * 402);
  const QStringList r = LerRegistros(cobranca.NomeArquivo);
  // An assertion rather than an expectation, because the checks below index r[0] to r[3].
  ASSERT_EQ(r.size(), 4);

  // Positions count from 1 and both ends are included, as in the layout. The ranges run on without
  // a gap from 1 to 400, so a field that shifts by one place shows up in its neighbour too.
  ConferirRegistro(r[0], 400,
                   {{1, 11, "01REMESSA01"},
                    {12, 26, "COBRANCA"},
                    {27, 30, "0057"},
                    {31, 32, "00"},
                    {33, 37, "12345"},
                    {38, 38, "6"},
                    {39, 46, "<b>"},
                    {47, 76, "KOLVA COMERCIO LTDA"},
                    {77, 79, "341"},
                    {80, 94, "BANCO ITAU S.A."},
                    {95, 100, "161226"},
                    {101, 394, "<b>"},
                    {395, 400, "000001"}},
                   "header");
  // Numbers are filled with zeros on the left (our number 1234567 becomes 01234567), names and
  // addresses lose their accents and go to upper case, and a district too long for its 12 places
  // is cut: Jardim Paulista becomes JARDIM PAULI. The inscription type is 02 for the company and
  // 01 for the person. This title has no discount, so its date and amount are zeros.
  ConferirRegistro(r[1], 400,
                   {{1, 1, "1"},
                    {2, 3, "02"},
                    {4, 17, "12345678000195"},
                    {18, 21, "0057"},
                    {22, 23, "00"},
                    {24, 28, "12345"},
                    {29, 29, "6"},
                    {30, 37, "<b>"},
                    {38, 62, "DOC-1"},
                    {63, 70, "01234567"},
                    {71, 83, "<0>"},
                    {84, 86, "109"},
                    {87, 107, "<b>"},
                    {108, 108, "I"},
                    {109, 110, "01"},
                    {111, 120, "NF123"},
                    {121, 126, "150326"},
                    {127, 139, "0000000123456"},
                    {140, 142, "341"},
                    {143, 147, "00000"},
                    {148, 149, "01"},
                    {150, 150, "A"},
                    {151, 156, "010326"},
                    {157, 160, "<b>"},
                    {161, 173, "0000000000123"},
                    {174, 179, "000000"},
                    {180, 192, "<0>"},
                    {193, 205, "<0>"},
                    {206, 218, "0000000001050"},
                    {219, 220, "01"},
                    {221, 234, "00012345678909"},
                    {235, 264, "JOSE DA SILVA"},
                    {265, 274, "<b>"},
                    {275, 314, "RUA DAS FLORES 100 APTO 5"},
                    {315, 326, "JARDIM PAULI"},
                    {327, 334, "13101000"},
                    {335, 349, "SAO PAULO"},
                    {350, 351, "SP"},
                    {352, 394, "<b>"},
                    {395, 400, "000002"}},
                   "first detail");
  // The second title: another occurrence, species and acceptance, no document date, a discount
  // date, sequence 3.
  for (const Posicao& p : {Posicao{63, 70, "07654321"}, Posicao{109, 110, "02"}, Posicao{148, 150, "06N"}, Posicao{151, 156, "000000"},
                           Posicao{174, 192, "1003260000000000005"}, Posicao{327, 334, "20040002"},
                           Posicao{395, 400, "000003"}})
    EXPECT_EQ(r[2].mid(p.ini - 1, p.fim - p.ini + 1), p.esperado) << p.ini;
  // The sequence number counts header, details and trailer alike, so with two titles the trailer
  // is number 4.
  ConferirRegistro(r[3], 400, {{1, 1, "9"}, {2, 394, "<b>"}, {395, 400, "000004"}}, "trailer");
  // Also shows that generating leaves no temporary or partial file next to the result.
  EXPECT_EQ(Arquivos(), QStringList{"itau.rem"});
}

// The whole files of both banks against fixtures made field by field from the layout (the postal
// code of 7 digits with its zero on the right).
TEST_F(Cnab400, RemittancesEqualTheirFixtureFiles) {
  for (const auto& [banco, fixo] : {std::pair{"341", "itau_400.rem"}, std::pair{"653", "voiter_400.rem"}}) {
    // The batch lives through both passes. Without this the second one would still begin with the
    // title of bank 341, and a batch that mixes banks is refused.
    cobranca.Titulos().Clear();
    TztTitulo t;
    TituloItau(t, banco);
    cobranca.Titulos().Add(t);
    // Both passes write to the same name, so the second also replaces an existing file.
    ASSERT_TRUE(cobranca.GerarRemessa());
    ConferirComArquivoFixo(cobranca.NomeArquivo, fixo);
  }
}

TEST_F(Cnab400, Bank653WritesItsOwnCodeAndName) {
  TztTitulo t;
  TituloItau(t, "653");
  cobranca.Titulos().Add(t);
  ASSERT_TRUE(cobranca.GerarRemessa());
  const QStringList r = LerRegistros(cobranca.NomeArquivo);
  ASSERT_EQ(r.size(), 3);
  // `mid` counts from 0, so this is positions 77 to 94: three digits of bank code, then the name
  // filled with a blank to 15 places.
  EXPECT_EQ(r[0].mid(76, 18), "653BANCO INDUSVAL ");
  EXPECT_EQ(r[1].mid(139, 3), "653");
}

// Every refusal names what is wrong and leaves the file that was there before as it was.
TEST_F(Cnab400, RefusedTitlesLeaveNoFile) {
  // One way to spoil a valid title: `muda` changes a single field and `mensagem` is the beginning
  // of the refusal it must cause.
  struct Caso {
    const char* nome;
    std::function<void(TztTitulo&)> muda;
    const char* mensagem;
  };
  // The cases go just past a limit or use a value the field can't express. The amount
  // 100000000000.00 is 10000000000000 cents, 14 digits for a field of 13. The postal code
  // 01310-100 has nine characters, and the message shows the eight that were kept, 01310-10. Years
  // have two digits and stand for 1970 to 2069, so 2100 has no spelling.
  const std::vector<Caso> casos = {
      {"our number of 9 digits", [](TztTitulo& t) { t.NossoNumero = "123456789"; },
       "O nosso número 123456789 tem mais de 8 dígitos"},
      {"agency of 5 digits", [](TztTitulo& t) { t.Cedente().ContaBancaria().CodigoAgencia = "10057"; },
       "A agência 10057 tem mais de 4 dígitos"},
      {"payer's CPF too wide", [](TztTitulo& t) { t.Sacado.NumeroCPFCGC = "123456789012345"; },
       "O CPF/CNPJ do sacado 123456789012345 tem mais de 14 dígitos"},
      {"document number of 11", [](TztTitulo& t) { t.NumeroDocumento = "NF123456789"; },
       "O número do documento NF123456789 tem mais de 10 caracteres"},
      {"postal code of 4 digits", [](TztTitulo& t) { t.Sacado.Endereco().SetCEP("1310"); },
       "O CEP do sacado 1310 não é um número de 5 a 8 dígitos"},
      {"postal code cut at its hyphen", [](TztTitulo& t) { t.Sacado.Endereco().SetCEP("01310-100"); },
       "O CEP do sacado 01310-10 não é um número de 5 a 8 dígitos"},
      {"amount of 13 digits", [](TztTitulo& t) { t.ValorDocumento = 100000000000.0; },
       "O valor do documento (100.000.000.000,00) não cabe nos 13 dígitos do campo"},
      {"negative rebate", [](TztTitulo& t) { t.ValorAbatimento = -1; }, "O valor do abatimento (-1,00) é negativo"},
      {"occurrence of no code", [](TztTitulo& t) { t.TipoOcorrencia = toRemessaConcederDesconto; },
       "Ocorrência inválida em remessa - Nosso número: 1234567 / Seu número: DOC-1"},
      {"second title of bank 237", [](TztTitulo& t) { t.Cedente().ContaBancaria().Banco.AtribuiCodigo("237"); },
       "Titulo não pertence ao banco 341 - Banco Itaú S.A."},
      {"letter in our number", [](TztTitulo& t) { t.NossoNumero = "12A45678"; },
       "O nosso número 12A45678 não é um número (só dígitos cabem no campo); o arquivo remessa do banco 341 não pode ser gerado "
       "(Nosso número: 12A45678 / Seu número: DOC-1)."},
      {"letter in the agency", [](TztTitulo& t) { t.Cedente().ContaBancaria().CodigoAgencia = "00A7"; },
       "A agência 00A7 não é um número (só dígitos cabem no campo)"},
      {"letter in the payer's CPF", [](TztTitulo& t) { t.Sacado.NumeroCPFCGC = "123.456.78X-09"; },
       "O CPF/CNPJ do sacado 123.456.78X-09 não é um número"},
      {"unset due date", [](TztTitulo& t) { t.DataVencimento = 0; }, "A data de vencimento não foi informada"},
      {"due date past 2069", [](TztTitulo& t) { t.DataVencimento = rtl::EncodeDate(2100, 1, 1); },
       "A data de vencimento 01/01/2100 não cabe no campo de ano com dois dígitos (anos de 1970 a 2069)"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // A known old content, so that both a deleted and a half-overwritten file would be noticed
    // after the refusal.
    GravarArquivo(cobranca.NomeArquivo, {"anterior"});
    cobranca.Titulos().Clear();
    TztTitulo bom, mau;
    TituloItau(bom);
    TituloItau(mau);
    c.muda(mau);
    // The valid title goes first, so the refusal comes on the second one, when part of the
    // remittance may already have been made. For the case of bank 237 the first title is also what
    // makes this a batch of bank 341.
    cobranca.Titulos().Add(bom);
    cobranca.Titulos().Add(mau);
    const QString m = MensagemDe([&] { cobranca.GerarRemessa(); });
    // Compares the beginning because the message goes on with the bank and the title's numbers;
    // the case 12A45678 spells out that ending in full.
    EXPECT_TRUE(m.startsWith(QString::fromUtf8(c.mensagem))) << m.toStdString();
    EXPECT_EQ(LerRegistros(cobranca.NomeArquivo), QStringList{"anterior"});
    EXPECT_EQ(Arquivos(), QStringList{"itau.rem"});
  }
}

// A remittance larger than the writer's buffer goes to disk while it is made: its bytes are those of
// the rule's lines saved as a list, and a title refused after the first megabyte still leaves the
// file that was there before and nothing else.
TEST_F(Cnab400, LargeRemittanceWrittenAsItIsMadeLeavesNoFileWhenRefused) {
  // 3000 details with header and trailer make 3002 records of 402 bytes, 1206804 in total, which
  // is more than the 1048576 bytes of one megabyte.
  for (int i = 0; i < 3000; ++i) {
    TztTitulo t;
    TituloItau(t);
    // Runs from 1000000 to 1002999, so each title has its own number and a lost, repeated or
    // misplaced record would change the bytes compared below.
    t.NossoNumero = QString::number(1000000 + i);
    t.Sacado.Nome = QString::fromUtf8("Cliente número %1").arg(i);   // not ASCII: the encoding is kept
    cobranca.Titulos().Add(t);
  }
  ASSERT_TRUE(cobranca.GerarRemessa());
  rtl::TStringList linhas;
  // The second way to the same records: the lookup gives a factory, the factory makes the bank's
  // rule, and the rule fills a list in memory instead of a file.
  ASSERT_TRUE(ProcurarClassePorCodigo("341")()->GerarRemessa(&cobranca, linhas));
  const QString lista = dir.filePath("lista.txt");
  linhas.SaveToFile(lista);
  QFile a(cobranca.NomeArquivo), b(lista);
  ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
  const QByteArray bytes = a.readAll();
  // Guards the test itself: if the records became fewer or shorter, the file might no longer pass
  // one megabyte and the comparison would prove less.
  EXPECT_GT(bytes.size(), 1 << 20);
  EXPECT_EQ(bytes, b.readAll());
  a.close();
  QFile::remove(lista);

  GravarArquivo(cobranca.NomeArquivo, {"anterior"});
  // Spoils the last title in place. The header and 2999 valid details come before it, 3000 x 402 =
  // 1206000 bytes, so more than a megabyte has been made when the refusal comes.
  cobranca.Titulos()[2999].NossoNumero = "123456789";
  const QString m = MensagemDe([&] { cobranca.GerarRemessa(); });
  EXPECT_TRUE(m.startsWith(QString::fromUtf8("O nosso número 123456789 tem mais de 8 dígitos"))) << m.toStdString();
  EXPECT_EQ(LerRegistros(cobranca.NomeArquivo), QStringList{"anterior"});
  EXPECT_EQ(Arquivos(), QStringList{"itau.rem"});
}

// A layout the bank's rule doesn't write is answered with false, not with an exception as for a
// bad title, and no file may be created, not even an empty one.
TEST_F(Cnab400, LayoutsTheBankDoesNotWriteGiveNoFile) {
  TztTitulo t;
  TituloItau(t);
  cobranca.Titulos().Add(t);
  for (TLayoutArquivo layout : {laCNAB240, laOutro}) {
    cobranca.LayoutArquivo = layout;
    EXPECT_FALSE(cobranca.GerarRemessa());
    EXPECT_TRUE(Arquivos().isEmpty());
  }
}

// A return file made by hand: header, details with and without credit, a line of another kind,
// trailer.
QStringList RetornoItau(const char* banco = "341") {
  // `Linha` takes the starting position, counted from 1, and the text. The bank's code stands in
  // the header and not in the details, so titles get their bank from here. The 00042 at 109 is the
  // file number.
  const QString header = Linha(400, {{1, "02RETORNO01COBRANCA"},
                                     {47, "KOLVA COMERCIO LTDA"},
                                     {77, banco},
                                     {80, "BANCO ITAU SA"},
                                     {95, "161226"},
                                     {109, "00042"}});
  // Makes a detail of bank 341's return layout; the parameters are the fields that differ between
  // the titles, the rest is the same in each. Amounts are 13 digits of cents, so 0000000000250 is
  // 2.50.
  auto detalhe = [](const char* ocorrencia, const char* especie, const char* credito, const char* valor,
                    const char* outros) {
    return Linha(400, {{1, "1"},
                       {2, "02"},
                       {4, "12345678000195"},
                       {18, "0057"},
                       {22, "00"},
                       {24, "12345"},
                       {29, "6"},
                       {38, "DOC-1"},
                       {63, "01234567"},
                       {83, "109"},
                       {109, ocorrencia},
                       {153, valor},
                       {174, especie},
                       {176, "0000000000250"},
                       {215, "0000000000001"},
                       {228, "0000000001050"},
                       {241, "0000000000500"},
                       {267, "0000000000123"},
                       {280, outros},
                       {296, credito},
                       {325, "JOSE DA SILVA"}});
  };
  return {header,
          detalhe("06", "01", "170326", "0000000123456", "0000000000077"),
          Linha(400, {{1, "4"}, {2, "LINHA DE OUTRO TIPO"}}),
          detalhe("02", "  ", "000000", "0000000000100", "          001"),
          detalhe("33", "13", "311270", "0000000000000", "0000000000000"),
          detalhe("99", "55", "      ", "0000000000000", "0000000000000"),
          Linha(400, {{1, "9"}})};
}

TEST_F(Cnab400, ReturnOfBank341FieldByField) {
  cobranca.NomeArquivo = dir.filePath("itau.ret");
  GravarArquivo(cobranca.NomeArquivo, RetornoItau());
  // Starts from a wrong layout to show that reading sets it to laCNAB400 itself.
  cobranca.LayoutArquivo = laOutro;
  ASSERT_TRUE(cobranca.LerRetorno());
  EXPECT_EQ(cobranca.LayoutArquivo, laCNAB400);
  EXPECT_EQ(cobranca.TipoMovimento, tmRetorno);
  EXPECT_EQ(cobranca.NumeroArquivo, 42);
  EXPECT_EQ(cobranca.DataArquivo, rtl::EncodeDate(2026, 12, 16));
  ASSERT_EQ(cobranca.Titulos().Count(), 4);

  const TztTitulo& a = cobranca.Titulos()[0];
  EXPECT_EQ(a.Cedente().TipoInscricao, tiPessoaJuridica);
  EXPECT_EQ(a.Cedente().NumeroCPFCGC, "12345678000195");
  EXPECT_EQ(a.Cedente().Nome, "KOLVA COMERCIO LTDA");
  EXPECT_EQ(a.Cedente().ContaBancaria().Banco.Codigo(), "341");
  EXPECT_EQ(a.Cedente().ContaBancaria().CodigoAgencia, "0057");
  EXPECT_EQ(a.Cedente().ContaBancaria().NumeroConta, "12345");
  // A detail has one account field; the reader puts it both in the account and in the
  // beneficiary's code, and its check digit likewise.
  EXPECT_EQ(a.Cedente().CodigoCedente, "12345");
  EXPECT_EQ(a.Cedente().ContaBancaria().DigitoConta, "6");
  EXPECT_EQ(a.Cedente().DigitoCodigoCedente, "6");
  EXPECT_EQ(a.SeuNumero.trimmed(), "DOC-1");
  // Kept as text with its leading zero, unlike the 1234567 that a remittance starts from.
  EXPECT_EQ(a.NossoNumero, "01234567");
  EXPECT_EQ(a.Carteira, "109");
  EXPECT_EQ(a.TipoOcorrencia, toRetornoLiquidado);
  EXPECT_EQ(a.EspecieDocumento, edDuplicataMercantil);
  // The 13 digits are divided by 100: 0000000123456 gives 1234.56.
  EXPECT_DOUBLE_EQ(a.ValorDocumento, 1234.56);
  EXPECT_DOUBLE_EQ(a.ValorDespesaCobranca, 2.50);
  EXPECT_DOUBLE_EQ(a.ValorIOF, 0.01);
  EXPECT_DOUBLE_EQ(a.ValorAbatimento, 10.50);
  EXPECT_DOUBLE_EQ(a.ValorDesconto, 5.00);
  EXPECT_DOUBLE_EQ(a.ValorMoraJuros, 1.23);
  EXPECT_DOUBLE_EQ(a.ValorOutrosCreditos, 0.77);
  EXPECT_EQ(a.DataCredito, rtl::EncodeDate(2026, 3, 17));
  // The detail carries the payer's name but no inscription type, so the type reads as tiOutro.
  EXPECT_EQ(a.Sacado.TipoInscricao, tiOutro);
  EXPECT_EQ(a.Sacado.Nome.trimmed(), "JOSE DA SILVA");

  // The line of another kind adds nothing; zero and blank credit dates read as no date; two-digit
  // years above 69 are of the 1900s.
  const TztTitulo& b = cobranca.Titulos()[1];
  EXPECT_EQ(b.TipoOcorrencia, toRetornoRegistroConfirmado);
  // A blank species is not an error: it falls to edOutros, as does the unlisted code 55 of the
  // last title.
  EXPECT_EQ(b.EspecieDocumento, edOutros);
  EXPECT_EQ(b.DataCredito, 0);
  // The field holds ten blanks before 001 and still reads as one cent.
  EXPECT_DOUBLE_EQ(b.ValorOutrosCreditos, 0.01);
  EXPECT_EQ(cobranca.Titulos()[2].TipoOcorrencia, toRetornoDebitoTarifas);
  EXPECT_EQ(cobranca.Titulos()[2].EspecieDocumento, edNotaDebito);
  EXPECT_EQ(cobranca.Titulos()[2].DataCredito, rtl::EncodeDate(1970, 12, 31));
  EXPECT_EQ(cobranca.Titulos()[3].TipoOcorrencia, toRetornoOutrasOcorrencias);
  EXPECT_EQ(cobranca.Titulos()[3].EspecieDocumento, edOutros);
  EXPECT_EQ(cobranca.Titulos()[3].DataCredito, 0);
}

TEST_F(Cnab400, ReturnOccurrencesAndYearsOfBank341) {
  // Several codes may lead to one kind, as 26 and 56 do. 47 and 01 stand for codes with no kind of
  // their own, which are read as toRetornoOutrasOcorrencias rather than refused.
  struct {
    const char* codigo;
    TTipoOcorrencia tipo;
  } casos[] = {{"02", toRetornoRegistroConfirmado}, {"03", toRetornoRegistroRecusado},
               {"08", toRetornoLiquidado},          {"09", toRetornoBaixado},
               {"11", toRetornoTituloEmSer},        {"14", toRetornoVencimentoAlterado},
               {"17", toRetornoComandoRecusado},    {"32", toRetornoProtestado},
               {"45", toRetornoDespesasProtesto},   {"46", toRetornoDespesasSustacaoProtesto},
               {"26", toRetornoDebitoTarifas},      {"56", toRetornoDebitoTarifas},
               {"47", toRetornoOutrasOcorrencias},  {"01", toRetornoOutrasOcorrencias}};
  const std::unique_ptr<TztRegraBanco> regra = ProcurarClassePorCodigo("341")();
  for (const auto& c : casos) {
    // A fresh copy for each case, so the code and date put in by one case don't reach the next.
    rtl::TStringList linhas(RetornoItau());
    QString d = linhas[1];
    d.replace(108, 2, QString::fromLatin1(c.codigo));
    // Checks the two ends of the two-digit years on the way: 70 is the earliest, 1970, and 69 the
    // latest, 2069.
    d.replace(295, 6, c.codigo == QLatin1StringView("02") ? "010170" : "010169");
    linhas.Set(1, d);
    regra->LerRetorno(&cobranca, linhas);
    // The same batch is read into again and again, yet the count stays 4: each reading starts the
    // list anew instead of adding to it.
    ASSERT_EQ(cobranca.Titulos().Count(), 4);
    EXPECT_EQ(cobranca.Titulos()[0].TipoOcorrencia, c.tipo) << c.codigo;
    EXPECT_EQ(cobranca.Titulos()[0].DataCredito, c.codigo == QLatin1StringView("02") ? rtl::EncodeDate(1970, 1, 1)
                                                                                      : rtl::EncodeDate(2069, 1, 1));
  }
}

TEST_F(Cnab400, BadReturnFilesOfBank341) {
  const std::unique_ptr<TztRegraBanco> regra = ProcurarClassePorCodigo("341")();
  // The rule gets its lines directly and opens nothing here; the name matters just for the message
  // that quotes it.
  cobranca.NomeArquivo = "itau.ret";
  EXPECT_EQ(MensagemDe([&] { regra->LerRetorno(&cobranca, rtl::TStringList()); }),
            QString::fromUtf8("O retorno está vazio. Não há dados para processar"));
  rtl::TStringList outro(RetornoItau("653"));
  EXPECT_EQ(MensagemDe([&] { regra->LerRetorno(&cobranca, outro); }),
            QString::fromUtf8("Este não é um retorno de cobrança do banco 341 - Banco Itaú S.A."));
  rtl::TStringList remessa(RetornoItau());
  remessa.Set(0, QString(remessa[0]).replace(0, 9, "01REMESSA"));
  EXPECT_EQ(MensagemDe([&] { regra->LerRetorno(&cobranca, remessa); }),
            QString::fromUtf8("itau.ret não é um arquivo de retorno de cobrança"));

  // A detail whose amount is not a number stops the reading; the titles before it stay.
  rtl::TStringList ruim(RetornoItau());
  ruim.Set(4, QString(ruim[4]).replace(152, 13, "00000000001X0"));
  EXPECT_THROW(regra->LerRetorno(&cobranca, ruim), rtl::EConvertError);
  EXPECT_EQ(cobranca.Titulos().Count(), 2);
  rtl::TStringList semDia(RetornoItau());
  semDia.Set(4, QString(semDia[4]).replace(295, 6, "320126"));  // no 32nd day
  EXPECT_THROW(regra->LerRetorno(&cobranca, semDia), rtl::EConvertError);
  EXPECT_EQ(cobranca.Titulos().Count(), 2);

  // A header and a trailer only: no titles, and success.
  rtl::TStringList vazio(QStringList{RetornoItau()[0], Linha(400, {{1, "9"}})});
  // The two titles left by the failed reading above must be gone as well.
  EXPECT_TRUE(regra->LerRetorno(&cobranca, vazio));
  EXPECT_EQ(cobranca.Titulos().Count(), 0);
}

// The titles of one return hold their beneficiary once while the lines name the same one; a line
// that names another gives its title that one, and writing one title's beneficiary changes no other.
TEST_F(Cnab400, TitlesOfAReturnKeepTheirOwnBeneficiary) {
  QStringList linhas = RetornoItau();
  linhas[3].replace(17, 4, "0099");  // the second title's agency
  cobranca.NomeArquivo = dir.filePath("itau.ret");
  GravarArquivo(cobranca.NomeArquivo, linhas);
  ASSERT_TRUE(cobranca.LerRetorno());
  ASSERT_EQ(cobranca.Titulos().Count(), 4);
  const TztTituloList& titulos = cobranca.Titulos();
  const char* agencias[] = {"0057", "0099", "0057", "0057"};
  for (int i = 0; i < 4; ++i) {
    const TztTitulo& t = titulos[i];
    EXPECT_EQ(t.Cedente().ContaBancaria().CodigoAgencia, agencias[i]) << i;
    EXPECT_EQ(t.Cedente().ContaBancaria().NumeroConta, "12345") << i;
    EXPECT_EQ(t.Cedente().Nome, "KOLVA COMERCIO LTDA") << i;
  }

  // Writes through one title that names the same beneficiary as titles 0 and 3; the write must
  // give it a beneficiary of its own before changing it.
  titulos[2].Cedente().Nome = "OUTRO";
  titulos[2].Cedente().ContaBancaria().NumeroConta = "777";
  // `as_const` picks the read-only Cedente(), so that the check itself doesn't count as a write
  // and hide sharing that went wrong.
  EXPECT_EQ(std::as_const(titulos[3]).Cedente().Nome, "KOLVA COMERCIO LTDA");
  EXPECT_EQ(std::as_const(titulos[3]).Cedente().ContaBancaria().NumeroConta, "12345");
  EXPECT_EQ(std::as_const(titulos[2]).Cedente().ContaBancaria().NumeroConta, "777");
  TztTitulo copia;
  // A copied title follows the same rule: changing the copy's agency must leave the source at
  // 0057, and the fields not written must still be there in the copy.
  copia.Assign(titulos[3]);
  copia.Cedente().ContaBancaria().CodigoAgencia = "1111";
  EXPECT_EQ(std::as_const(titulos[3]).Cedente().ContaBancaria().CodigoAgencia, "0057");
  EXPECT_EQ(std::as_const(copia).Cedente().Nome, "KOLVA COMERCIO LTDA");
}

TEST_F(Cnab400, Bank653ReadsItsOwnReturns) {
  cobranca.NomeArquivo = dir.filePath("indusval.ret");
  // Written with a bare line feed, so this also covers a return file with that line end.
  GravarArquivo(cobranca.NomeArquivo, RetornoItau("653"), "\n");
  ASSERT_TRUE(cobranca.LerRetorno());
  ASSERT_EQ(cobranca.Titulos().Count(), 4);
  EXPECT_EQ(cobranca.Titulos()[0].Cedente().ContaBancaria().Banco.Codigo(), "653");
}

}  // namespace

// Tax numbers go in with their digits only: a punctuated CPF or CNPJ is written as its number.
TEST_F(Cnab400, PunctuatedTaxNumbersGiveTheirDigits) {
  TztTitulo t;
  TituloItau(t);
  // With its punctuation this has 18 characters, more than the 14 of the field, so the punctuation
  // must be dropped before the width is checked.
  t.Cedente().NumeroCPFCGC = "12.345.678/0001-95";
  t.Sacado.NumeroCPFCGC = "123.456.789-09";
  cobranca.Titulos().Add(t);
  ASSERT_TRUE(cobranca.GerarRemessa());
  const QStringList r = LerRegistros(cobranca.NomeArquivo);
  ASSERT_EQ(r.size(), 3);
  EXPECT_EQ(r[1].mid(3, 14), "12345678000195");
  // The CPF has 11 digits in a field of 14, hence the three zeros on the left.
  EXPECT_EQ(r[1].mid(220, 14), "00012345678909");
}

// Every field the reader refuses names the line, the positions and the field; a record of another
// length is refused whole.
TEST_F(Cnab400, ReturnErrorsNameLinePositionsAndField) {
  const std::unique_ptr<TztRegraBanco> regra = ProcurarClassePorCodigo("341")();
  // `ini` is the starting position counted from 1, or the length to cut to when there is no text.
  struct {
    int ini;
    const char* texto;   // nullptr: the line is cut to `ini` characters
    const char* mensagem;
  } casos[] = {
      {153, "-000000123456",
       "Linha 2 do arquivo retorno, posições 153 a 165 (valor do título): '-000000123456' é negativo; o campo não tem sinal."},
      {153, "00000001234X6", "Linha 2 do arquivo retorno, posições 153 a 165 (valor do título): '00000001234X6' não é um número."},
      {296, "321326", "Linha 2 do arquivo retorno, posições 296 a 301 (data do crédito): '321326' não é uma data válida (ddmmaa)."},
      {109, "0A", "Linha 2 do arquivo retorno, posições 109 a 110 (código de ocorrência): '0A' não é um número."},
      {200, nullptr, "Linha 2 do arquivo retorno: o registro tem 200 caracteres em vez de 400."},
      {399, nullptr, "Linha 2 do arquivo retorno: o registro tem 399 caracteres em vez de 400."},
  };
  for (const auto& c : casos) {
    rtl::TStringList l(RetornoItau());
    QString linha = l[1];
    // The replacement covers as many characters as it brings, so the record stays at 400.
    // Otherwise the length check would refuse the line before the field was looked at.
    if (c.texto) linha.replace(c.ini - 1, int(std::strlen(c.texto)), QString::fromLatin1(c.texto));
    else linha.truncate(c.ini);
    l.Set(1, linha);
    const QString m = MensagemDe([&] { regra->LerRetorno(&cobranca, l); });
    EXPECT_TRUE(m.startsWith(QString::fromUtf8(c.mensagem))) << m.toStdString();
  }
  // The header's fields too.
  rtl::TStringList h(RetornoItau());
  h.Set(0, QString(h[0]).replace(94, 6, "311326"));
  EXPECT_TRUE(MensagemDe([&] { regra->LerRetorno(&cobranca, h); })
                  .startsWith(QString::fromUtf8("Linha 1 do arquivo retorno, posições 95 a 100 (data do arquivo)")));
}

// Amounts are read eight digits at a time: every place of a 13-digit amount counts with its own
// weight, and a character that is not a digit is refused wherever it stands, also characters whose
// low byte is a digit's and digits of other scripts.
TEST_F(Cnab400, EveryDigitOfAnAmountIsReadAndChecked) {
  const std::unique_ptr<TztRegraBanco> regra = ProcurarClassePorCodigo("341")();
  // Puts a 13-character amount at positions 153 to 165 of the first detail; another length would
  // change the record's size and be refused for that instead.
  auto comValor = [](const QString& valor) {
    rtl::TStringList l(RetornoItau());
    l.Set(1, QString(l[1]).replace(152, 13, valor));
    return l;
  };
  // The slash and the colon are the neighbours of 0 and 9 in ASCII. U+3037 and U+0137 have the low
  // byte 0x37, that of the digit 7, and would pass if characters were narrowed to bytes. U+0660
  // and U+FF10 are zeros of other scripts.
  const char16_t estranhos[] = {u'/', u':', u' ', u'A', u'\u0660', u'\u3037', u'\uff10', u'\u0137'};
  // Moves a single 7 through the 13 places, so a wrong weight shows at the place it belongs to,
  // also where one group of eight digits meets the next.
  for (int k = 0; k < 13; ++k) {
    QString digitos(13, u'0');
    digitos[k] = u'7';
    rtl::TStringList l = comValor(digitos);
    ASSERT_TRUE(regra->LerRetorno(&cobranca, l));
    // The 7 at place k is worth 7 x 10^(12-k) cents: 70000000000.00 for k = 0 and 0.07 for k = 12.
    long double esperado = 7;
    for (int p = k; p < 12; ++p) esperado *= 10;
    EXPECT_DOUBLE_EQ(cobranca.Titulos()[0].ValorDocumento, double(esperado / 100)) << k;
    for (char16_t c : estranhos) {
      // The other twelve characters are valid digits, so the strange one is the sole reason for
      // the refusal. The message must quote the field exactly as it stood in the line.
      QString ruim = QStringLiteral("9876543210987");
      ruim[k] = QChar(c);
      rtl::TStringList r = comValor(ruim);
      const QString m = MensagemDe([&] { regra->LerRetorno(&cobranca, r); });
      EXPECT_TRUE(m.endsWith(QStringLiteral("'%1' não é um número.").arg(ruim))) << k << ' ' << int(c) << ' ' << m.toStdString();
    }
  }
  rtl::TStringList l = comValor(QStringLiteral("9876543210987"));
  ASSERT_TRUE(regra->LerRetorno(&cobranca, l));
  // With all places filled by different weights at once, 9876543210987 cents must give
  // 98765432109.87.
  EXPECT_DOUBLE_EQ(cobranca.Titulos()[0].ValorDocumento, 98765432109.87);
}
