// The collection of titles: its owning list, the choice of the bank and the layout of a file, and
// the text report.
#include "cnab_teste.h"

#include <memory>
#include <thread>
#include <vector>

#include "bankslip/ztbancos.h"
#include "platform/rtl/datetime.h"

using namespace bankslip;
using namespace cnab_teste;

namespace {

// Both counted classes add to this when they are destroyed, so a test can tell when the list frees
// an object. It has to be set to zero before it is read, because it is shared by the whole
// program.
int g_destruidos = 0;
struct TituloContado : TztTitulo {
  ~TituloContado() override { ++g_destruidos; }
};
// It inherits the counting destructor, so freeing one adds exactly one to the counter. Its other
// use is to tell an exact class match from a match that accepts derived classes.
struct TituloDerivado : TituloContado {};

TEST(BankslipTitleList, CopiesAndOwnership) {
  TztTituloList lista;
  TztTitulo meu;
  meu.NossoNumero = "1";
  // Add answers the index of the new title, 0 in an empty list.
  EXPECT_EQ(lista.Add(meu), 0);
  meu.NossoNumero = "2";  // the list keeps its own copy
  EXPECT_EQ(lista[0].NossoNumero, "1");
  EXPECT_NE(&lista[0], &meu);

  // Insert and SetItem keep the object itself; the list frees what it replaces or removes.
  g_destruidos = 0;
  {
    TztTituloList l;
    auto* a = new TituloContado;
    auto* b = new TituloDerivado;
    auto* c = new TituloContado;
    l.Insert(0, a);
    // The second insertion at 0 pushes a to index 1, so the list now reads b, a.
    l.Insert(0, b);
    EXPECT_EQ(&l[0], b);
    EXPECT_EQ(l.IndexOf(a), 1);
    EXPECT_EQ(l.IndexOf(&meu), -1);
    // With true the class must match exactly, so the derived b at 0 is passed over and a is found
    // at 1. With false b counts as well and the answer is 0. The second argument is the index
    // where the search starts: from 1 the derived title is already behind, and 2 equals the count,
    // which gives -1 and no exception.
    EXPECT_EQ(l.FindInstanceOf<TituloContado>(true), 1);
    EXPECT_EQ(l.FindInstanceOf<TituloContado>(false), 0);
    EXPECT_EQ(l.FindInstanceOf<TituloDerivado>(true, 1), -1);
    EXPECT_EQ(l.FindInstanceOf<TztTitulo>(false, 2), -1);
    l.SetItem(1, c);
    EXPECT_EQ(g_destruidos, 1);  // a
    // Remove answers the index the title had and frees it, which brings the counter to 2. The
    // second call finds nothing, answers -1 and frees nothing.
    EXPECT_EQ(l.Remove(b), 0);
    EXPECT_EQ(g_destruidos, 2);
    EXPECT_EQ(l.Remove(b), -1);
    EXPECT_EQ(l.Count(), 1);
    // Only c is left at this point, so index 1 is already past the end for reading and position 3
    // is past the end for inserting.
    EXPECT_THROW(l.GetItem(1), rtl::Exception);
    EXPECT_THROW(l.Insert(3, new TztTitulo), rtl::Exception);
  }
  EXPECT_EQ(g_destruidos, 3);  // c, with the list
}

// Titles live in blocks of their own: tens of thousands made, freed out of order and made again, by
// several threads at once and through derived classes (one of another size), each keep their own
// values.
TEST(BankslipTitleList, ManyTitlesKeepTheirOwnMemory) {
  // The extra bytes make this class larger than its base, so a block size that fits TztTitulo does
  // not fit it.
  struct TituloMaior : TztTitulo {
    char extra[200] = {};
  };
  // Runs on each thread and only counts mismatches through the pointer; the expectations are
  // checked by the main thread once the threads have ended.
  auto trabalho = [](int fio, int* falhas) {
    std::vector<std::unique_ptr<TztTitulo>> t;
    const int n = 12000;  // several blocks' worth
    for (int i = 0; i < n; ++i) {
      // The test for 7 comes first, so 35, divisible by both 7 and 5, becomes a TituloMaior. The
      // pointers are of the base type, so each object is freed through the virtual destructor of
      // TztTitulo.
      t.emplace_back(i % 7 == 0 ? new TituloMaior : i % 5 == 0 ? new TituloContado : new TztTitulo);
      // Numbers never meet between threads, since i stays below 1000000: thread 2 with i = 5
      // writes 2000005. A value that leaked from another title or thread would therefore show.
      t.back()->NossoNumero = QString::number(fio * 1000000 + i);
      t.back()->ValorDocumento = i;
    }
    // Freeing the even positions leaves holes between live titles. The next loop makes plain
    // titles again while the odd ones must keep what they held, including where a larger object
    // stood before, as at position 0.
    for (int i = 0; i < n; i += 2) t[size_t(i)].reset();
    for (int i = 0; i < n; i += 2) {
      t[size_t(i)].reset(new TztTitulo);
      t[size_t(i)]->NossoNumero = QString::number(fio * 1000000 + i);
      t[size_t(i)]->ValorDocumento = i;
    }
    for (int i = 0; i < n; ++i)
      if (t[size_t(i)]->NossoNumero != QString::number(fio * 1000000 + i) || t[size_t(i)]->ValorDocumento != i) ++*falhas;
  };
  int falhas[4] = {};
  std::vector<std::thread> fios;
  // Each thread gets its own counter, so the counts need no lock. The array is declared before the
  // threads and they are joined before it is read.
  for (int f = 0; f < 4; ++f) fios.emplace_back(trabalho, f, &falhas[f]);
  for (auto& f : fios) f.join();
  for (int f : falhas) EXPECT_EQ(f, 0);
}

class BankslipCollection : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test goes on without its
  // directory.
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QStringList Arquivos() const { return QDir(dir.path()).entryList(QDir::Files); }
  // The bank is chosen through the account of a title, not on the collection itself. Add stores a
  // copy, so the local title may end with this method.
  void AdicionarTitulo(const char* banco) {
    TztTitulo t;
    t.Cedente().ContaBancaria().Banco.AtribuiCodigo(banco);
    cobranca.Titulos().Add(t);
  }
  // Declared before the collection, so it is destroyed after it; its destructor also removes the
  // files the test wrote. Each test gets a new pair of both.
  QTemporaryDir dir;
  TztCobranca cobranca;
};

// A rule class whose remittance holds a line with accents beyond its first characters.
class TztBanco994 final : public TztRegraBanco {
 public:
  // The same name is given at registration, and its last three digits are the bank code that the
  // test puts in the title.
  QString ClassName() const override { return "TztBanco994"; }
  QString GetNomeBanco() override { return "994"; }
  QString GetCampoLivreCodigoBarra(const TztTitulo&) override { return QString(25, '0'); }
  QString CalcularDigitoNossoNumero(const TztTitulo&) override { return "0"; }
  bool GerarRemessa(TztCobranca*, rtl::TStringList& Remessa) override {
    Remessa.Add(QString::fromUtf8("0123456789 INSTRUÇÃO çã"));
    Remessa.Add("ABCDEFGHIJ");
    // True reports that there are lines to write; the test then expects GerarRemessa to answer
    // true and the file to hold them.
    return true;
  }
};

TEST_F(BankslipCollection, RemittanceLinesBeyondAsciiAreWrittenInWindows1252) {
  RegistrarClasseBanco("TztBanco994", [] { return std::unique_ptr<TztRegraBanco>(new TztBanco994); });
  cobranca.NomeArquivo = dir.filePath("remessa.txt");
  AdicionarTitulo("994");
  ASSERT_TRUE(cobranca.GerarRemessa());
  QFile arquivo(cobranca.NomeArquivo);
  ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
  // Each accented letter must take one byte, as C7 for Ç, where UTF-8 would take two. The file is
  // opened without text mode, so the CR LF after both lines, the last one included, is compared as
  // written.
  EXPECT_EQ(arquivo.readAll(), QByteArray("0123456789 INSTRU\xC7\xC3O \xE7\xE3\r\nABCDEFGHIJ\r\n"));
}

TEST_F(BankslipCollection, DefaultsAndRemittancesThatWriteNothing) {
  EXPECT_EQ(cobranca.LayoutArquivo, laCNAB400);
  EXPECT_EQ(cobranca.TipoMovimento, tmRetorno);
  EXPECT_EQ(cobranca.NumeroArquivo, 0);
  EXPECT_EQ(cobranca.DataArquivo, 0);
  cobranca.NomeArquivo = dir.filePath("remessa.txt");

  // An empty collection raises an exception; it does not answer false as bank 237 does below.
  EXPECT_EQ(MensagemDe([&] { cobranca.GerarRemessa(); }),
            QString::fromUtf8("Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia"));
  // Bank 237 writes no file and answers false; bank 001 has no files; bank 999 has no rules.
  AdicionarTitulo("237");
  EXPECT_FALSE(cobranca.GerarRemessa());
  // The type started as tmRetorno, so GerarRemessa changes it even when no file results.
  EXPECT_EQ(cobranca.TipoMovimento, tmRemessa);
  // Without this the title of the earlier bank would stay in the collection next to the new one.
  cobranca.Titulos().Clear();
  AdicionarTitulo("001");
  EXPECT_TRUE(MensagemDe([&] { cobranca.GerarRemessa(); })
                  .startsWith(QString::fromUtf8("Geração de arquivo remessa não está disponível para o banco 001")));
  cobranca.Titulos().Clear();
  AdicionarTitulo("999");
  EXPECT_EQ(MensagemDe([&] { cobranca.GerarRemessa(); }),
            QString::fromUtf8("Processamento de arquivos remessa / retorno para o banco 999 não está disponível"));
  // Neither the false answer nor the exceptions may leave a file behind, not even an empty one.
  EXPECT_TRUE(Arquivos().isEmpty());
}

TEST_F(BankslipCollection, ReturnLayoutFromTheFirstLine) {
  cobranca.NomeArquivo = dir.filePath("ausente.ret");
  EXPECT_EQ(MensagemDe([&] { cobranca.LerRetorno(); }),
            QString::fromUtf8("O arquivo %1 não foi localizado").arg(cobranca.NomeArquivo));

  // Two lines: false, and nothing else changes.
  cobranca.NomeArquivo = dir.filePath("curto.ret");
  // Added so that the count of 0 further down proves something: reading empties the collection
  // even when it answers false.
  AdicionarTitulo("341");
  // Layout and movement type are set to values other than those a good CNAB400 return would give,
  // so a change made before the refusal would be seen.
  cobranca.LayoutArquivo = laOutro;
  cobranca.TipoMovimento = tmRemessa;
  // The first line alone would pass as a return of bank 341; the file is turned down for having
  // just two lines.
  GravarArquivo(cobranca.NomeArquivo, {Linha(400, {{1, "02RETORNO01COBRANCA"}, {77, "341"}}), Linha(400, {{1, "9"}})});
  EXPECT_FALSE(cobranca.LerRetorno());
  EXPECT_EQ(cobranca.Titulos().Count(), 0);
  EXPECT_EQ(cobranca.LayoutArquivo, laOutro);
  EXPECT_EQ(cobranca.TipoMovimento, tmRemessa);

  // The length of the first line picks the layout: 240 or 400 positions, and 399 gives laOutro.
  // For CNAB400 the bank stands at 77, for CNAB240 at 1, where position 143 holds 2 for a return
  // and 1 for a remittance. Neighbouring cases expect different layouts, so a value left over from
  // the case before cannot pass.
  struct {
    QString primeira;
    TLayoutArquivo layout;
    const char* mensagem;  // after the file name; empty: read with success
  } casos[] = {
      {Linha(400, {{1, "02RETORNO01COBRANCA"}, {77, "237"}}), laCNAB400, ""},
      {Linha(240, {{1, "237"}, {143, "2"}}), laCNAB240, ""},
      {Linha(400, {{1, "02REMESSA01COBRANCA"}, {77, "341"}}), laCNAB400,
       " não é um arquivo de retorno de cobrança com layout CNAB400"},
      {Linha(240, {{1, "104"}, {143, "1"}}), laCNAB240, " não é um arquivo de retorno de cobrança com layout CNAB240"},
      {Linha(399, {{1, "02RETORNO01COBRANCA"}}), laOutro,
       " não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400"},
      {Linha(400, {{1, "02RETORNO01COBRANCA"}, {77, "998"}}), laCNAB400,
       "Processamento de arquivos remessa / retorno para o banco 998 não está disponível"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.mensagem);
    // Put back each time, so that tmRetorno after a good read must come from that read.
    cobranca.TipoMovimento = tmRemessa;
    // Three lines are enough to get past the check for short files. The middle one is blank and
    // the last begins with 9, so the good cases also end with no titles.
    GravarArquivo(cobranca.NomeArquivo, {c.primeira, Linha(c.primeira.size(), {}), Linha(c.primeira.size(), {{1, "9"}})});
    const QString esperado = QString::fromUtf8(c.mensagem);
    if (esperado.isEmpty()) {
      EXPECT_TRUE(cobranca.LerRetorno());
      EXPECT_EQ(cobranca.TipoMovimento, tmRetorno);
    } else {
      const QString m = MensagemDe([&] { cobranca.LerRetorno(); });
      // A text that begins with a space follows the file name; the one for bank 998 is the whole
      // message.
      EXPECT_EQ(m, esperado.startsWith(u' ') ? cobranca.NomeArquivo + esperado : esperado);
    }
    // Checked for the refused files too: the layout is stored before the exception is raised, as
    // with the remittance of 400 positions.
    EXPECT_EQ(cobranca.LayoutArquivo, c.layout);
    EXPECT_EQ(cobranca.Titulos().Count(), 0);
  }
}

// A return is read line by line as it is needed; the lines are those of the whole file loaded at
// once (Windows-1252, any of the three line ends), also where a line or its end crosses the buffer.
TEST_F(BankslipCollection, ReturnLinesAreThoseOfTheWholeFile) {
  const qsizetype mb = 1 << 20;
  const QByteArray longa(mb + mb / 2, 'x');
  // No expected lines are listed, because the same file loaded whole into a TStringList serves as
  // the reference. In the last two cases the CR is byte 1048576, the last of the first megabyte.
  // The LF that opens the next one must not count as a second line end, and a b in its place must
  // not be lost.
  const std::pair<const char*, QByteArray> casos[] = {
      {"CR LF", "abc\r\ndef\r\n"},
      {"LF, last line without its end", "abc\ndef"},
      {"CR alone and empty lines", "abc\rdef\r\n\r\n\nghi\r"},
      {"empty file", ""},
      {"one line end", "\n"},
      {"Latin-1 and Windows-1252", "S\xe3o Jos\xe9 \x80 5\x96 6\x81|\xa0\xff\r\nfim"},
      {"a line longer than the buffer", longa + "\r\n" + longa + "\nz"},
      {"CR LF across the buffer's end", QByteArray(mb - 1, 'a') + "\r\nb\r\n"},
      {"CR alone at the buffer's end", QByteArray(mb - 1, 'a') + "\rb"},
  };
  const QString nome = dir.filePath("linhas.ret");
  for (const auto& [oque, bytes] : casos) {
    SCOPED_TRACE(oque);
    // Every case reuses one file name, so the old content is cut off first, and the file is closed
    // so its bytes are on disk before the two readers open it.
    QFile f(nome);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    rtl::TStringList inteiro;
    inteiro.LoadFromFile(nome);
    QStringList lidas;
    // The reader stands on its first line as soon as it is built. That is why Vazio is asked
    // before Linha, and why the loop reads first and advances afterwards.
    TztLinhasRetorno linhas(nome);
    EXPECT_EQ(linhas.Vazio(), inteiro.Count() == 0);
    if (!linhas.Vazio()) {
      do {
        // Numero counts from 1, and the current line is not yet in the list, hence the added 1.
        // With three lines, Seguem(1) is true on the first (1 < 3) and false on the third (3 < 3).
        EXPECT_EQ(linhas.Numero(), lidas.size() + 1);
        EXPECT_EQ(linhas.Seguem(1), lidas.size() + 1 < inteiro.Count());
        lidas.append(linhas.Linha());
      } while (linhas.Avancar());
    }
    // Advancing again past the end stays false, and so does advancing in an empty file.
    EXPECT_FALSE(linhas.Avancar());
    // A mismatch prints the two counts, not the lines, which can be over a megabyte long.
    EXPECT_TRUE(lidas == inteiro.lines()) << lidas.size() << " lines against " << inteiro.Count();
  }
  EXPECT_TRUE(MensagemDe([&] { TztLinhasRetorno l(dir.filePath("ausente.ret")); })
                  .startsWith(QString::fromUtf8("Não foi possível abrir o arquivo ") + dir.filePath("ausente.ret") + ": "));
}

TEST(BankslipCollectionReport, LinesOfATitle) {
  TztCobranca c;
  c.NomeArquivo = "/tmp/itau.ret";
  c.NumeroArquivo = 42;
  // The time of day is added as a fraction of a day, and the report then prints it after the date.
  c.DataArquivo = rtl::EncodeDate(2026, 12, 16) + rtl::EncodeTime(14, 30, 5);
  // Owned by the list from the Insert below. Until then nothing frees it.
  auto* t = new TztTitulo;
  t->TipoOcorrencia = toRetornoLiquidado;
  t->SeuNumero = "DOC-1";
  t->NossoNumero = "1234567";
  t->Carteira = "109";
  t->NumeroDocumento = "NF123";
  t->DataDocumento = rtl::EncodeDate(2026, 3, 1);
  t->DataVencimento = rtl::EncodeDate(2026, 3, 15);
  t->DataCredito = rtl::EncodeDate(2026, 3, 17);
  // The credit in the report comes from the amounts below: 1234.56 - 2.50 - 10.00 - 5.00 + 1.23 =
  // 1218.29.
  t->ValorDocumento = 1234.56;
  t->ValorDespesaCobranca = 2.5;
  t->ValorAbatimento = 10;
  t->ValorDesconto = 5;  // no discount date
  t->ValorMoraJuros = 1.23;
  // With a date set, the report puts a line with the starting day before the interest value. The
  // discount has no date and gets its value line alone.
  t->DataMoraJuros = rtl::EncodeDate(2026, 3, 16);
  t->Cedente().TipoInscricao = tiPessoaJuridica;
  t->Cedente().Nome = "Kolva";
  t->Cedente().NumeroCPFCGC = "12345678000195";
  // The report trims the spaces and joins the digit, giving 12345-6.
  t->Cedente().CodigoCedente = " 12345 ";
  t->Cedente().DigitoCodigoCedente = "6";
  TztContaBancaria& conta = t->Cedente().ContaBancaria();
  conta.Banco.AtribuiCodigo("341");
  conta.CodigoAgencia = "0057";
  conta.NumeroConta = "12345";
  conta.DigitoConta = "6";
  // The weighted digits add up to 68, and 70 - 68 gives the 2. The report shows it after the
  // number as typed, 1234567-2, without the zero that pads it for the sum.
  conta.ImprimirDigitoBoleto = 1;  // digit by modulus 10 of 0057 12345 109 01234567: 2
  t->Sacado.TipoInscricao = tiPessoaFisica;
  t->Sacado.Nome = QString::fromUtf8("José");
  // The digits fill the mask from the right, and it has room for 14. These 11 leave the first
  // group blank, and the empty number of the second title leaves just the punctuation.
  t->Sacado.NumeroCPFCGC = "12345678909";
  t->Sacado.Endereco().Rua = "Rua A";
  t->Sacado.Endereco().Numero = "10";
  t->Sacado.Endereco().Bairro = "Centro";
  t->Sacado.Endereco().Cidade = "Santos";
  t->Sacado.Endereco().SetEstado("SP");
  t->Sacado.Endereco().SetCEP("11010100");
  t->Instrucoes.Add("Linha 1");
  t->Instrucoes.Add("Linha 2");
  c.Titulos().Insert(0, t);
  TztTitulo outro;
  // A nearly empty title shows which lines are dropped: dates, numbers and amounts not filled in
  // disappear, but the document value stays as 0,00. With tiOutro the registration is printed as
  // it is, without a mask.
  outro.TipoOcorrencia = toRetornoLiquidadoEmCartorio;  // no text of its own
  outro.Sacado.TipoInscricao = tiOutro;
  outro.Sacado.NumeroCPFCGC = "X1";
  c.Titulos().Add(outro);

  // Compared entry by entry and in order. The two instructions form one entry with a CR LF inside
  // it, not two entries.
  const QStringList esperado = {
      QString(80, u'='),
      "",
      "Nome do arquivo  : /tmp/itau.ret",
      QString::fromUtf8("Número do arquivo: 42"),
      "Data do arquivo  : 16/12/2026 14:30:05",
      "Layout do arquivo: CNAB400",
      "Tipo de movimento: Retorno",
      "",
      QString(80, u'='),
      "",
      QString::fromUtf8("Tipo ocorrência  : O título foi liquidado"),
      QString::fromUtf8("Seu número       : DOC-1"),
      QString::fromUtf8("Nosso número     : 1234567-2"),
      "Carteira         : 109",
      QString::fromUtf8("Número documento : NF123"),
      "Data documento   : 01/03/2026",
      "Data vencimento  : 15/03/2026",
      QString::fromUtf8("Data crédito     : 17/03/2026"),
      "Valor documento  : 1.234,56",
      QString::fromUtf8("Despesa cobrança : 2,50"),
      "Valor abatimento : 10,00",
      "Valor desconto   : 5,00",
      "Juros a partir de: 16/03/2026",
      "Valor juros/dia  : 1,23",
      QString::fromUtf8("Valor do crédito : 1.218,29"),
      "CEDENTE",
      " Nome / CNPJ     : Kolva / 12.345.678/0001-95",
      " Banco/Ag./Conta : 341-7 - " + QString::fromUtf8("Banco Itaú S.A.") + " / 0057 / 12345-6",
      QString::fromUtf8(" Código cedente  : 12345-6"),
      "SACADO",
      QString::fromUtf8(" Nome / CPF      : José /    .123.456.789-09"),
      QString::fromUtf8(" Endereço        : Rua A 10  - Centro - Santos - SP - 11010-100"),
      QString::fromUtf8("<INSTRUÇÕES>     :"),
      "Linha 1\r\nLinha 2",
      "",
      QString(80, u'-'),
      "",
      QString::fromUtf8("Tipo ocorrência  : Outra ocorrência não identificada"),
      "Valor documento  : 0,00",
      "CEDENTE",
      QString::fromUtf8(" Nome / CPF      :  /    .   .   .   -  "),
      "SACADO",
      QString::fromUtf8(" Nome / Inscrição:  / X1"),
      "",
      QString(80, u'-'),
  };
  EXPECT_EQ(c.Relatorio().lines(), esperado);
}

TEST(BankslipCollectionReport, OccurrenceTexts) {
  // Two of these types have no text of their own and fall back to the general one, which differs
  // from the text of toRetornoOutrasOcorrencias.
  struct {
    TTipoOcorrencia tipo;
    const char* texto;
  } casos[] = {{toRemessaRegistrar, "Registrar o título no banco"},
               {toRemessaOutrasOcorrencias, "Outras ocorrências de remessa"},
               {toRemessaAlterarNumeroControle, "Outra ocorrência não identificada"},
               {toRetornoRecebimentoInstrucaoAlterarEnderecoSacado, "Recebimento instrução para alterar endereço do sacado"},
               {toRetornoRecebimentoInstrucaoDispensarJuros, "Recebimento de instrucão para dispensar juros"},
               {toRetornoDebitoTarifas, "Débito de tarifas"},
               {toRetornoAcertoDepositaria, "Outra ocorrência não identificada"},
               {toRetornoOutrasOcorrencias, "Outra ocorrência de retorno"}};
  for (const auto& c : casos) EXPECT_EQ(TextoTipoOcorrencia(c.tipo), QString::fromUtf8(c.texto));
  TztCobranca cob;
  cob.LayoutArquivo = laCNAB240;
  cob.TipoMovimento = tmRemessaTeste;
  const rtl::TStringList r = cob.GerarRelatorio();
  // With no titles the report is just its heading, from one double rule to the other: entries 0 to
  // 8.
  ASSERT_EQ(r.Count(), 9);
  // A zero date is day 0 of TDateTime and is printed, not left out; with no time of day, the date
  // stands alone.
  EXPECT_EQ(r[4], "Data do arquivo  : 30/12/1899");
  EXPECT_EQ(r[5], "Layout do arquivo: CNAB240");
  EXPECT_EQ(r[6], "Tipo de movimento: Remessa - Teste");
}

}  // namespace
