// Slip model (defaults, bank code, copies) and the dispatch to the banks' rule classes.
#include <gtest/gtest.h>

#include <new>

#include "qstring_print.h"

#include "bankslip/ztbancos.h"
#include "bankslip/ztcobranca.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"

using namespace bankslip;

namespace {

// Gives back the message of the rtl::Exception that f raises, or the marker text when f returns
// normally, so an expected error that never comes shows up as a text mismatch. Exceptions of
// unrelated types are not caught here and fail the calling test.
QString MensagemDe(const std::function<void()>& f) {
  try {
    f();
  } catch (const rtl::Exception& e) {
    return e.message();
  }
  return QStringLiteral("<no error>");
}

TEST(BankslipSlipModel, NewTitleDefaults) {
  TztTitulo t;
  EXPECT_EQ(t.CobrancaRegistrada, 1);
  EXPECT_EQ(t.TipoIdentificadorBoleto, 4);
  EXPECT_EQ(t.LocalPagamento, QString::fromUtf8("PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO"));
  EXPECT_EQ(t.TipoOcorrencia, toRemessaRegistrar);
  EXPECT_EQ(t.EspecieDocumento, edRecibo);
  EXPECT_EQ(t.AceiteDocumento, adNao);
  EXPECT_EQ(t.EmissaoBoleto, ebClienteEmite);
  // Zero stands for a date not yet set. FatorVencimento refuses it, which is why the tests below
  // that ask for a bar code set a due date first.
  EXPECT_EQ(t.DataVencimento, 0);
  EXPECT_EQ(t.ValorDocumento, 0);
  EXPECT_EQ(t.Cedente().TipoInscricao, tiPessoaFisica);
  // Both enumerations are pinned by a high value: an enumerator inserted or removed before it
  // shifts the number and fails here.
  EXPECT_EQ(toRetornoOutrasOcorrencias, 70);  // 71 occurrences
  EXPECT_EQ(edWarrant, 30);                  // 31 species
}

TEST(BankslipSlipModel, BankCodeAndDigit) {
  // Codes are trimmed, padded with zeros to three digits and cut to the last three: "1" becomes
  // "001", "12345" becomes "345". A code of nothing but zeros ends up empty, the same as no code
  // at all.
  struct {
    const char* valor;
    const char* codigo;
  } casos[] = {{"1", "001"}, {"001", "001"}, {"0", ""}, {"000", ""}, {"", ""}, {"12345", "345"}, {" 237 ", "237"}};
  for (const auto& c : casos) {
    TztBanco b;
    b.AtribuiCodigo(c.valor);
    EXPECT_EQ(b.Codigo(), c.codigo) << c.valor;
  }
  TztBanco b;
  EXPECT_EQ(b.Digito(), "");
  b.AtribuiCodigo("237");
  // The digit agrees with modulo 11 over weights 2, 3, 4 from the right: 7x2 + 3x3 + 2x4 = 31,
  // remainder 9, and 11 - 9 = 2. For 341 the sum is 2 + 12 + 12 = 26, remainder 4, digit 7.
  EXPECT_EQ(b.Digito(), "2");
  b.AtribuiCodigo("341");
  EXPECT_EQ(b.Digito(), "7");
  EXPECT_EQ(b.Nome(), QString::fromUtf8("Banco Itaú S.A."));
}

TEST(BankslipSlipModel, AddressCutsStateAndPostalCode) {
  TztEndereco e;
  // These setters keep the leftmost characters, two for the state and eight for the postal code,
  // whereas the bank code keeps its rightmost three.
  e.SetEstado("SPX");
  e.SetCEP("123456789");
  EXPECT_EQ(e.Estado(), "SP");
  EXPECT_EQ(e.CEP(), "12345678");
}

TEST(BankslipSlipModel, CopiesLeaveOutWhatTheyMust) {
  TztContaBancaria origem, destino;
  origem.Banco.AtribuiCodigo("341");
  origem.CodigoAgencia = "0057";
  origem.NumeroConta = "12345";
  origem.UsoBanco = "X";
  origem.BancoCorrespondente = "422";
  origem.CIP = "130";
  origem.ImprimirDigitoBoleto = 1;
  // The target gets values of its own beforehand, so the checks can tell a field that Assign
  // leaves alone (still 320 and 999) from one it copies or clears.
  destino.BancoCorrespondente = "320";
  destino.CIP = "999";
  destino.Assign(origem);
  EXPECT_EQ(destino.Banco.Codigo(), "341");
  EXPECT_EQ(destino.CodigoAgencia, "0057");
  EXPECT_EQ(destino.NumeroConta, "12345");
  EXPECT_EQ(destino.UsoBanco, "X");
  EXPECT_EQ(destino.BancoCorrespondente, "320");
  EXPECT_EQ(destino.CIP, "999");
  EXPECT_EQ(destino.ImprimirDigitoBoleto, 0);

  TztCedente c1, c2;
  c1.CodigoCedente = "123";
  c1.IdentificacaoEmpresa = "ID";
  c1.Cedente7posicoes = true;
  c1.Endereco().Cidade = "Vitória";
  c2.Assign(c1);
  EXPECT_EQ(c2.CodigoCedente, "123");
  EXPECT_TRUE(c2.Cedente7posicoes);
  EXPECT_EQ(c2.Endereco().Cidade, "Vitória");
  // The source holds "ID" here, so the empty text shows that Assign skips this field although it
  // copies its neighbours and the nested address.
  EXPECT_EQ(c2.IdentificacaoEmpresa, "");

  TztTitulo t1, t2;
  t1.NossoNumero = "42";
  t1.DataVencimento = rtl::EncodeDate(2024, 1, 2);
  t1.DataJuliana = "0123";
  t1.ChaveASBACE = "K";
  t1.Instrucoes.Add("linha 1");
  t1.Sacado.Nome = "Fulano";
  t2.Assign(t1);
  EXPECT_EQ(t2.NossoNumero, "42");
  EXPECT_EQ(t2.DataVencimento, t1.DataVencimento);
  EXPECT_EQ(t2.Instrucoes.Count(), 1);
  EXPECT_EQ(t2.Sacado.Nome, "Fulano");
  // The Julian date and the ASBACE key stay behind: a copied title starts without them even when
  // the source has both filled in.
  EXPECT_EQ(t2.DataJuliana, "");
  EXPECT_EQ(t2.ChaveASBACE, "");
}

TEST(BankslipSlipModel, ModuloHsbcAddsThreeNumbers) {
  TztTitulo t;
  // The operands are texts with a decimal comma, and so is the result: 1,5 + 2 + 3 = 6,5. An
  // operand that is not a number raises a conversion error instead of counting as zero.
  EXPECT_EQ(t.ModuloHsbc("1,5", "2", "3"), "6,5");
  EXPECT_THROW(t.ModuloHsbc("1", "x", "3"), rtl::EConvertError);
}

// ---------------------------------------------------------------------------------------------
// Registry and dispatch

TEST(BankslipRuleRegistry, TwentyEightBanksInOrderRegisteredOnce) {
  RegistrarBancos();  // already done at start-up; a second time registers nothing
  QStringList nomes = ClassesBancoRegistradas();
  // The registry is shared by the whole process, and other tests here add classes 990, 991 and 993
  // to it. Dropping the names that start with TztBanco99 keeps this check independent of the order
  // in which the tests run.
  nomes.erase(std::remove_if(nomes.begin(), nomes.end(), [](const QString& n) { return n.startsWith("TztBanco99"); }),
              nomes.end());
  const QStringList esperados = {"707", "237", "001", "004", "275", "356", "033", "341", "453", "422",
                                 "399", "479", "409", "347", "653", "745", "748", "756", "104", "246",
                                 "212", "643", "224", "021", "604", "329", "457", "094"};
  // A fatal check, because the loop below indexes 28 entries and would read past the end of a
  // shorter list.
  ASSERT_EQ(nomes.size(), 28);
  for (int i = 0; i < 28; ++i) EXPECT_EQ(nomes[i], "TztBanco" + esperados[i]);
  // Class names are found whatever their letter case; a name without a class of its own, such as
  // 229, gives null.
  EXPECT_NE(ProcurarClasseBanco(u"tztbanco237"), nullptr);
  EXPECT_NE(ProcurarClasseBanco(u"TZTBANCO094"), nullptr);
  EXPECT_EQ(ProcurarClasseBanco(u"TztBanco229"), nullptr);
  // The class name is built from the code padded to three digits, so an empty code becomes 000.
  // That is why the errors for an empty code speak of bank 000.
  EXPECT_EQ(NomeClasseBanco("1"), "TztBanco001");
  EXPECT_EQ(NomeClasseBanco(""), "TztBanco000");
}

TEST(BankslipRuleRegistry, NamesOfTheBanks) {
  struct {
    const char* codigo;
    const char* nome;
  } casos[] = {
      {"707", "DAYCOVAL"},       {"237", "BRADESCO S.A."},   {"001", "Banco do Brasil SA"},
      {"004", "BANCO DO NORDESTE"}, {"275", "Banco Real S.A."}, {"356", "Banco Real ABN AMRO"},
      {"033", "Santander"},      {"341", "Banco Itaú S.A."}, {"453", "BANCO RURAL"},
      {"422", "Banco Safra"},    {"399", "HSBC"},            {"479", "Bank Boston"},
      {"409", "UNIBANCO"},       {"347", "SUDAMERIS"},       {"653", "Banco Indusval S. A. - Voiter"},
      {"745", "CITIBANK"},       {"748", "SICREDI"},         {"756", "SICOOB"},
      {"104", "Caixa Econ. Federal"}, {"246", "ABC do Brasil"}, {"212", " Banco Original S/A"},
      {"643", "Banco Pine S/A"}, {"224", "BANCO FIBRA"},     {"021", "BANESTES"},
      {"604", "BANCO INDUSTRIAL DO BRASIL"}, {"329", "QI SCD"}, {"457", "UY3"},
      {"094", "Banco FINAXIS"},
  };
  for (const auto& c : casos) {
    TztBanco b;
    b.AtribuiCodigo(c.codigo);
    EXPECT_EQ(b.Nome(), QString::fromUtf8(c.nome)) << c.codigo;
  }
  // 1, 01 and 001 reach the same class.
  TztBanco b;
  b.AtribuiCodigo("01");
  EXPECT_EQ(b.Nome(), "Banco do Brasil SA");
}

TEST(BankslipRuleRegistry, UnknownBankErrors) {
  TztTitulo t;
  // With the date set, the error about a missing due date cannot stand in for the one about the
  // bank.
  t.DataVencimento = rtl::EncodeDate(2024, 1, 2);
  t.Cedente().ContaBancaria().Banco.AtribuiCodigo("999");
  // Asking for the name and asking for a slip operation word the unknown bank differently, so both
  // texts are checked, here and for the empty code below.
  EXPECT_EQ(MensagemDe([&] { t.Cedente().ContaBancaria().Banco.Nome(); }),
            QString::fromUtf8("O banco 999 não está disponível"));
  EXPECT_EQ(MensagemDe([&] { t.CodigoBarra(); }),
            QString::fromUtf8("Os boletos para o banco 999 não estão disponíveis"));
  EXPECT_EQ(MensagemDe([&] { t.CalcularDigitoNossoNumero(); }),
            QString::fromUtf8("Os boletos para o banco 999 não estão disponíveis"));
  // An empty code looks up bank 000.
  t.Cedente().ContaBancaria().Banco.AtribuiCodigo("");
  EXPECT_EQ(MensagemDe([&] { t.CodigoBarra(); }),
            QString::fromUtf8("Os boletos para o banco 000 não estão disponíveis"));
  EXPECT_EQ(MensagemDe([&] { t.Cedente().ContaBancaria().Banco.Nome(); }),
            QString::fromUtf8("O banco 000 não está disponível"));
}

// Test rule classes: 990 raises inside its operations and counts its instances; 991 publishes
// none of the slip operations.
int g_vivas990 = 0;
// Goes up only. The count of live instances returns to 0 also when nothing was ever created; this
// one proves that instances did exist.
int g_criadas990 = 0;

// Each operation raises a different type: a conversion error, a plain rtl::Exception and a
// standard runtime_error. The release of the instance can thus be checked for all three.
class TztBanco990 final : public TztRegraBanco {
 public:
  TztBanco990() { ++g_vivas990, ++g_criadas990; }
  ~TztBanco990() override { --g_vivas990; }
  QString ClassName() const override { return "TztBanco990"; }
  QString GetNomeBanco() override { throw rtl::EConvertError("falha do banco"); }
  QString GetCampoLivreCodigoBarra(const TztTitulo&) override { throw rtl::Exception("campo livre falhou"); }
  QString CalcularDigitoNossoNumero(const TztTitulo&) override { throw std::runtime_error("digito"); }
};

class TztBanco991 final : public TztRegraBanco {
 public:
  QString ClassName() const override { return "TztBanco991"; }
  // Only FormatarBoleto is announced, in any letter case. The other overrides below return usable
  // values on purpose: if the dispatch called them without asking here first, those values would
  // appear in place of the expected errors.
  bool PublicaOperacao(QStringView nome) const override {
    return nome.compare(QLatin1StringView("FormatarBoleto"), Qt::CaseInsensitive) == 0;
  }
  QString GetNomeBanco() override { return "991"; }
  QString GetCampoLivreCodigoBarra(const TztTitulo&) override { return QString(25, '1'); }
  QString CalcularDigitoNossoNumero(const TztTitulo&) override { return "1"; }
  // Writes only the first and last texts and leaves the three unnamed ones as they arrive, which
  // lets the test see the defaults filled in before the call.
  void FormatarBoleto(const TztTitulo&, QString& a, QString&, QString&, QString&, QString& u) override {
    a = "AG";
    u = "USO";
  }
};

TEST(BankslipRuleRegistry, InstanceIsReleasedAlsoWhenTheOperationRaises) {
  // Registered with a heap maker alone, unlike 993 further down, which also supplies a function
  // that builds in given storage.
  RegistrarClasseBanco("TztBanco990", [] { return std::unique_ptr<TztRegraBanco>(new TztBanco990); });
  TztTitulo t;
  t.DataVencimento = rtl::EncodeDate(2024, 1, 2);
  t.Cedente().ContaBancaria().Banco.AtribuiCodigo("990");
  // Reset so that the total covers just the three calls that follow, also when the test is
  // repeated in one process.
  g_criadas990 = 0;
  EXPECT_THROW(t.Cedente().ContaBancaria().Banco.Nome(), rtl::EConvertError);  // passes unchanged
  EXPECT_EQ(MensagemDe([&] { t.CodigoBarra(); }), "campo livre falhou");
  // A standard exception must come through with its own type, not turned into an rtl::Exception.
  EXPECT_THROW(t.CalcularDigitoNossoNumero(), std::runtime_error);
  EXPECT_EQ(g_criadas990, 3);  // one instance per call
  EXPECT_EQ(g_vivas990, 0);
  t.ChaveASBACE = "antes";
  EXPECT_ANY_THROW(t.CodigoBarra());
  EXPECT_EQ(t.ChaveASBACE, "antes");  // a failed bar code keeps the previous key
}

// 993 is made in place, as the banks' own classes are, and raises in its free field.
int g_vivas993 = 0;

// The digit succeeds while the free field raises, so one class covers release after a normal
// return and after an exception.
class TztBanco993 final : public TztRegraBanco {
 public:
  TztBanco993() { ++g_vivas993; }
  ~TztBanco993() override { --g_vivas993; }
  QString ClassName() const override { return "TztBanco993"; }
  QString GetNomeBanco() override { return "993"; }
  QString GetCampoLivreCodigoBarra(const TztTitulo&) override { throw rtl::Exception("campo livre falhou"); }
  QString CalcularDigitoNossoNumero(const TztTitulo&) override { return "4"; }
};

TEST(BankslipRuleRegistry, InstanceMadeInPlaceIsReleasedAlsoWhenTheOperationRaises) {
  // The third argument builds the object with placement new in storage owned by the caller. Such
  // an object cannot be deleted; its destructor has to be called explicitly, and without that call
  // the live count would stay at 1.
  RegistrarClasseBanco(
      "TztBanco993", [] { return std::unique_ptr<TztRegraBanco>(new TztBanco993); },
      [](void* lugar) -> TztRegraBanco* { return new (lugar) TztBanco993; });
  TztTitulo t;
  t.DataVencimento = rtl::EncodeDate(2024, 1, 2);
  t.Cedente().ContaBancaria().Banco.AtribuiCodigo("993");
  EXPECT_EQ(t.CalcularDigitoNossoNumero(), "4");
  EXPECT_EQ(g_vivas993, 0);
  EXPECT_EQ(MensagemDe([&] { t.CodigoBarra(); }), "campo livre falhou");
  EXPECT_EQ(g_vivas993, 0);
}

TEST(BankslipRuleRegistry, MissingOperationErrors) {
  RegistrarClasseBanco("TztBanco991", [] { return std::unique_ptr<TztRegraBanco>(new TztBanco991); });
  TztTitulo t;
  t.DataVencimento = rtl::EncodeDate(2024, 1, 2);
  t.Cedente().ContaBancaria().Banco.AtribuiCodigo("991");
  // The class is registered, so the texts differ from those for an unknown bank: they name the one
  // operation that the bank does not announce.
  EXPECT_EQ(MensagemDe([&] { t.Cedente().ContaBancaria().Banco.Nome(); }),
            QString::fromUtf8("O nome do banco 991 não está disponível"));
  EXPECT_EQ(MensagemDe([&] { t.CodigoBarra(); }),
            QString::fromUtf8("A geração de código de barras para títulos do banco 991 não está disponível"));
  EXPECT_EQ(MensagemDe([&] { t.CalcularDigitoNossoNumero(); }),
            QString::fromUtf8("O cálculo do dígito do nosso número para o banco 991 não está disponível"));
  // The slip texts still reach the bank's FormatarBoleto.
  QString ag, nn, cart, esp, uso;
  t.NossoNumero = "5";
  t.Carteira = "9";
  // The defaults go in first and the bank then overwrites what it wants: "AG" and "USO" come from
  // the rule class, "5" and "9" from the title.
  t.TextosBoleto(ag, nn, cart, esp, uso);
  EXPECT_EQ(ag, "AG");
  EXPECT_EQ(nn, "5");
  EXPECT_EQ(cart, "9");
  EXPECT_EQ(uso, "USO");
}

TEST(BankslipRuleRegistry, SlipTextsOfAnUnknownBankAreTheDefaults) {
  TztTitulo t;
  t.Cedente().ContaBancaria().Banco.AtribuiCodigo("998");
  t.Cedente().ContaBancaria().CodigoAgencia = "0001";
  t.Cedente().CodigoCedente = "123";
  t.NossoNumero = "77";
  t.Carteira = "CR";
  QString ag = "x", nn, cart, esp = "x", uso = "x";
  // Unlike the bar code and the digit, the slip texts raise nothing for an unknown bank. The
  // outputs preset to "x" show that all texts are overwritten, with an empty text where there is
  // no default.
  t.TextosBoleto(ag, nn, cart, esp, uso);
  // The default agency text joins agency and assignor code with a slash.
  EXPECT_EQ(ag, "0001/123");
  EXPECT_EQ(nn, "77");
  EXPECT_EQ(cart, "CR");
  EXPECT_EQ(esp, "");
  EXPECT_EQ(uso, "");
}

TEST(BankslipRuleRegistry, RemittanceAndReturnOperations) {
  // The lookup returns a maker, and calling it yields a fresh instance that lives until the end of
  // the statement. The operations are thus reached directly, without the dispatch through a title.
  const auto regra = [](const char* nome) { return ProcurarClasseBanco(QString::fromLatin1(nome))(); };
  rtl::TStringList linhas;
  // The first argument is null throughout this test, so these operations must raise or return
  // without reading through it.
  EXPECT_EQ(MensagemDe([&] { regra("TztBanco001")->GerarRemessa(nullptr, linhas); }),
            QString::fromUtf8("Geração de arquivo remessa não está disponível para o banco 001 - Banco do Brasil SA"));
  // Two blanks follow the dash: one belongs to the message, the other begins the bank's own name,
  // as in the table of names above.
  EXPECT_EQ(MensagemDe([&] { regra("TztBanco212")->LerRetorno(nullptr, linhas); }),
            QString::fromUtf8("Processamento de arquivo retorno não está disponível para o banco 212 -  Banco Original S/A"));
  EXPECT_EQ(MensagemDe([&] { regra("TztBanco347")->LerRetorno(nullptr, linhas); }),
            QString::fromUtf8("Processamento de arquivo remessa não está disponível para o banco 347 - SUDAMERIS"));
  EXPECT_EQ(MensagemDe([&] { regra("TztBanco604")->LerRetorno(nullptr, linhas); }),
            QString::fromUtf8("Processamento de arquivo remessa não está disponível para o banco 604 - BANCO INDUSTRIAL DO BRASIL"));
  // Banks without files do nothing.
  for (const char* nome : {"TztBanco707", "TztBanco237", "TztBanco748", "TztBanco756", "TztBanco224", "TztBanco329",
                           "TztBanco457", "TztBanco094"}) {
    // False reports that nothing was done; these banks do not raise as those above do.
    EXPECT_FALSE(regra(nome)->GerarRemessa(nullptr, linhas)) << nome;
    EXPECT_FALSE(regra(nome)->LerRetorno(nullptr, linhas)) << nome;
  }
  // One list served every call above, so this also shows that the operations that raised added no
  // lines before failing.
  EXPECT_EQ(linhas.Count(), 0);
  EXPECT_TRUE(regra("TztBanco399")->PublicaOperacao(u"datajuliano"));
  EXPECT_FALSE(regra("TztBanco237")->PublicaOperacao(u"DataJuliano"));
  EXPECT_TRUE(regra("TztBanco237")->PublicaOperacao(u"getcampolivrecodigobarra"));
}

}  // namespace
