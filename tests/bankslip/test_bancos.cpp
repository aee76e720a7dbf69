// The rules of the banks: our-number digit, free field, bar code and typed line of a slip per bank,
// and the slip texts of bank 237 (with its correspondent banks) and bank 399.
#include <gtest/gtest.h>

#include "qstring_print.h"

#include <cstring>

#include "bankslip/ztbancos.h"
#include "bankslip/ztcobranca.h"
#include "casos_bancos.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"

using namespace bankslip;

namespace {

// Sets the computer's clock to 15/06/2026 for the rules that print the current year.
class BankslipRegrasBancos : public ::testing::Test {
 protected:
  void SetUp() override {
    rtl::SetLocalClockOffset(0);
    rtl::SetLocalClockOffset(rtl::EncodeDate(2026, 6, 15) + 0.5 - rtl::Now());
  }
  void TearDown() override { rtl::SetLocalClockOffset(0); }
};

void PreencherTitulo(TztTitulo& t, const CasoBanco& c) {
  TztCedente& ced = t.Cedente();
  TztContaBancaria& conta = ced.ContaBancaria();
  conta.Banco.AtribuiCodigo(c.banco);
  t.DataVencimento = rtl::EncodeDate(c.vencimento.ano, c.vencimento.mes, c.vencimento.dia);
  t.ValorDocumento = c.valor;
  for (const auto& [campo, valor] : c.campos) {
    const QString v = QString::fromUtf8(valor);
    const auto is = [&](const char* n) { return std::strcmp(campo, n) == 0; };
    if (is("NN")) t.NossoNumero = v;
    else if (is("Cart")) t.Carteira = v;
    else if (is("Ag")) conta.CodigoAgencia = v;
    else if (is("DAg")) conta.DigitoAgencia = v;
    else if (is("Posto")) conta.PostoAgencia = v;
    else if (is("Conta")) conta.NumeroConta = v;
    else if (is("DConta")) conta.DigitoConta = v;
    else if (is("Corr")) conta.BancoCorrespondente = v;
    else if (is("AgCorr")) conta.CodigoAgenciaCorrespondente = v;
    else if (is("CodCed")) ced.CodigoCedente = v;
    else if (is("DCodCed")) ced.DigitoCodigoCedente = v;
    else if (is("Conv")) ced.CodigoConvenio = v;
    else if (is("EmpBanco")) ced.CodigoEmpresaBanco = v;
    else if (is("TipoContrato")) conta.TipoContrato = v;
    else if (is("NumContrato")) conta.NumeroContrato = v;
    else if (is("DContrato")) conta.DigitoContrato = v;
    else if (is("Parcela")) t.Parcela = v;
    else if (is("Juliana")) t.DataJuliana = v;
    else if (is("Reg")) t.CobrancaRegistrada = v.toInt();
    else if (is("Ced7")) ced.Cedente7posicoes = true;
    else ADD_FAILURE() << "unknown field " << campo;
  }
}

QString CampoLivre(const TztTitulo& t) {
  const auto regra = ProcurarClasseBanco(NomeClasseBanco(t.Cedente().ContaBancaria().Banco.Codigo()))();
  return regra->GetCampoLivreCodigoBarra(t);
}

// What a slip refused for a field ends with.
const char* const kSemBoleto = "; o boleto não pode ser gerado.";

// Expects `gera` to refuse the title with an `Erro` whose whole message is `mensagem`.
template <class Erro = rtl::Exception, class Gera>
void EsperaRecusa(TztTitulo& t, Gera gera, const QString& mensagem) {
  try {
    gera(t);
    ADD_FAILURE() << "accepted";
  } catch (const Erro& e) {
    EXPECT_EQ(e.message(), mensagem);
  }
}

// A title of the bank with our number 1 and one field set to a value its rules refuse, and the
// message that names the field.
struct CampoRecusado {
  const char* banco;
  const char* campo;
  const char* valor;
  const char* mensagem;
};

void PreencherTitulo(TztTitulo& t, const CampoRecusado& c) {
  PreencherTitulo(t, CasoBanco{c.banco, "", {{"NN", "1"}, {c.campo, c.valor}}, {2024, 3, 15}, 10, "", "", "", ""});
}

TEST_F(BankslipRegrasBancos, EveryBankDigitFreeFieldBarCodeAndTypedLine) {
  QSet<QString> bancos;
  for (const CasoBanco& c : CasosBancos()) {
    SCOPED_TRACE(std::string(c.banco) + " " + c.nome);
    TztTitulo t;
    PreencherTitulo(t, c);
    bancos.insert(c.banco);
    EXPECT_EQ(t.CalcularDigitoNossoNumero(), c.digito);
    EXPECT_EQ(t.DigitoNossoNumero(), c.digito);
    EXPECT_EQ(CampoLivre(t), c.campoLivre);
    const auto codigo = t.CodigoBarra();
    EXPECT_EQ(codigo->Codigo, c.codigo);
    EXPECT_EQ(codigo->LinhaDigitavel(), c.linha);
    EXPECT_EQ(codigo->LinhaDigitavel().size(), 54);
    EXPECT_EQ(t.ChaveASBACE, std::strcmp(c.banco, "021") == 0 ? QString(c.campoLivre) : QString());
  }
  EXPECT_EQ(bancos.size(), 28);
}

TEST_F(BankslipRegrasBancos, Bradesco237DigitByRuleP) {
  struct {
    const char* carteira;
    const char* nosso;
    const char* correspondente;
    const char* digito;
  } casos[] = {
      {"19", "00000000002", "", "8"},
      {"09", "00000000002", "", "P"},  // remainder 1
      {"09", "7", "", "0"},            // remainder 0
      {"9", "123456780", "", "1"},
      {"9", "123456780", "320", "7"},  // with the correspondent's agency 45
      {"9", "123456780", "707", "1"},
  };
  for (const auto& c : casos) {
    TztTitulo t;
    t.Cedente().ContaBancaria().Banco.AtribuiCodigo("237");
    t.Cedente().ContaBancaria().BancoCorrespondente = c.correspondente;
    t.Cedente().ContaBancaria().CodigoAgenciaCorrespondente = "45";
    t.Carteira = c.carteira;
    t.NossoNumero = c.nosso;
    EXPECT_EQ(t.CalcularDigitoNossoNumero(), c.digito) << c.carteira << "/" << c.nosso << " " << c.correspondente;
  }
}

TEST_F(BankslipRegrasBancos, Bradesco237ServesAccountsOfBank229) {
  TztTitulo t;
  t.Cedente().ContaBancaria().Banco.AtribuiCodigo("229");
  t.Cedente().ContaBancaria().CodigoAgencia = "1234";
  t.Cedente().ContaBancaria().NumeroConta = "7654321";
  t.Carteira = "09";
  t.NossoNumero = "12345678901";
  t.DataVencimento = rtl::EncodeDate(2024, 3, 15);
  t.ValorDocumento = 1234.56;
  EXPECT_EQ(t.CodigoBarra()->Codigo, "23796965600001234561234091234567890176543210");
  EXPECT_EQ(t.Cedente().ContaBancaria().Banco.Nome(), "BRADESCO S.A.");
}

struct TextosBoleto {
  QString agencia, nosso, carteira, especie, uso;
};

TextosBoleto Textos(const TztTitulo& t) {
  TextosBoleto r;
  r.uso = "entrada";
  const auto regra = ProcurarClasseBanco(NomeClasseBanco(t.Cedente().ContaBancaria().Banco.Codigo()))();
  regra->FormatarBoleto(t, r.agencia, r.nosso, r.carteira, r.especie, r.uso);
  return r;
}

TEST_F(BankslipRegrasBancos, Bradesco237SlipTexts) {
  TztTitulo t;
  TztContaBancaria& conta = t.Cedente().ContaBancaria();
  conta.Banco.AtribuiCodigo("237");
  conta.CodigoAgencia = "1234";
  conta.DigitoAgencia = "5";
  t.Cedente().CodigoCedente = "7654";
  t.Cedente().DigitoCodigoCedente = "3";
  t.Carteira = "9";
  t.NossoNumero = "12345678902";

  // Standard form of Bradesco's own slip; a blank bank box keeps what it had.
  conta.NossoNumeroRegraPadrao = 1;
  conta.UsoBanco = "  ";
  TextosBoleto x = Textos(t);
  EXPECT_EQ(x.agencia, "1234-5/0007654-3");
  EXPECT_EQ(x.nosso, "009/1234/5678902-9");
  EXPECT_EQ(x.carteira, "009");
  EXPECT_EQ(x.especie, "DM");
  EXPECT_EQ(x.uso, "entrada");
  conta.UsoBanco = "12";
  EXPECT_EQ(Textos(t).uso, "0000012");

  // Without the standard form; also with the flag and a correspondent other than 422.
  for (const char* correspondente : {"", "707"}) {
    conta.NossoNumeroRegraPadrao = correspondente[0] ? 1 : 0;
    conta.BancoCorrespondente = correspondente;
    conta.UsoBanco = " X ";
    x = Textos(t);
    EXPECT_EQ(x.nosso, "09/12345678902-9") << correspondente;
    EXPECT_EQ(x.carteira, "09");
    EXPECT_EQ(x.especie, "DM");
    EXPECT_EQ(x.uso, " X ");
  }

  // Correspondent Safra: year, 8 digits, Safra digit, then the digit of the rule.
  conta.BancoCorrespondente = "422";
  t.Carteira = "19";
  t.NossoNumero = "87654321";
  conta.UsoBanco = "";
  x = Textos(t);
  EXPECT_EQ(x.nosso, "19/26876543212-3");
  EXPECT_EQ(x.carteira, "19");
  EXPECT_EQ(x.uso, "CIP130");
  conta.UsoBanco = " C1 ";
  EXPECT_EQ(Textos(t).uso, "C1");

  // A long beneficiary code is never cut.
  t.Cedente().CodigoCedente = "123456789";
  EXPECT_EQ(Textos(t).agencia, "1234-5/123456789-3");
  // The digits print as one character (Bradesco's "P" among them); a wider one is refused, never
  // printed.
  t.Cedente().DigitoCodigoCedente = "P";
  conta.DigitoAgencia = "05";
  EXPECT_EQ(Textos(t).agencia, "1234-5/123456789-P");
  conta.DigitoAgencia = "AB";
  EsperaRecusa(t, [](TztTitulo& x) { Textos(x); },
               QString::fromUtf8("O dígito da agência AB tem mais de 1 caractere, o tamanho do campo do banco 237") +
                   QString::fromUtf8(kSemBoleto));
  conta.DigitoAgencia = "5";
  t.Cedente().DigitoCodigoCedente = "12";
  EsperaRecusa(t, [](TztTitulo& x) { Textos(x); },
               QString::fromUtf8("O dígito do código do cedente 12 tem mais de 1 caractere, o tamanho do campo do banco 237") +
                   QString::fromUtf8(kSemBoleto));
}

// The banks that print a check digit as it is (the agency's, the beneficiary code's or the account's)
// give it one position: a letter ("X", "P") prints, leading zeros and blanks go, a wider digit is
// refused naming its field, never printed.
TEST_F(BankslipRegrasBancos, PrintedCheckDigitsTakeOnePosition) {
  const struct {
    const char* banco;
    const char* digito;     // the code's ("DCodCed") or the account's ("DConta") digit the box prints
    bool digitoAgencia;     // the box prints the agency digit as it is too
    const char* agencia;    // the box with that digit " 07" and the agency digit "X" (else "5")
    const char* comLetra;   // the box with that digit "P"
  } bancos[] = {
      {"707", "DCodCed", true, "1234-X/0007654-7", "1234-X/0007654-P"},
      {"001", "DCodCed", true, "1234-X/00007654-7", "1234-X/00007654-P"},
      {"004", "DCodCed", true, "1234-X/0007654-7", "1234-X/0007654-P"},
      {"457", "DCodCed", true, "1234-X/0007654-7", "1234-X/0007654-P"},
      {"094", "DCodCed", true, "1234-X/0007654-7", "1234-X/0007654-P"},
      {"341", "DCodCed", false, "1234/07654-7", "1234/07654-P"},
      {"653", "DCodCed", false, "1234/000007654-7", "1234/000007654-P"},
      {"756", "DCodCed", false, "1234/0076547", "1234/007654P"},
      {"104", "DCodCed", false, "1234/007654-7", "1234/007654-P"},
      {"246", "DCodCed", false, "01234/000076547", "01234/00007654P"},
      {"212", "DCodCed", false, "01234/000076547", "01234/00007654P"},
      {"224", "DCodCed", false, "1234/0000076547", "1234/000007654P"},
      {"021", "DCodCed", false, "1234/00000007654-7", "1234/00000007654-P"},
      {"329", "DCodCed", false, "1234/0007654-7", "1234/0007654-P"},
      {"275", "DConta", false, "1234/0007654-7", "1234/0007654-P"},
      {"453", "DConta", false, "1234 00.0007654-7", "1234 00.0007654-P"},
  };
  for (const auto& b : bancos) {
    SCOPED_TRACE(b.banco);
    const bool daConta = std::strcmp(b.digito, "DConta") == 0;
    TztTitulo t;
    PreencherTitulo(t, CasoBanco{b.banco, "", {{"NN", "1"}, {"Cart", "1"}, {"Ag", "1234"}, {"DAg", b.digitoAgencia ? "X" : "5"},
                                               {"CodCed", "7654"}, {"Conta", "7654"}, {b.digito, " 07"}},
                                 {2024, 3, 15}, 10, "", "", "", ""});
    QString& digito = daConta ? t.Cedente().ContaBancaria().DigitoConta : t.Cedente().DigitoCodigoCedente;
    EXPECT_EQ(Textos(t).agencia, b.agencia);
    if (std::strcmp(b.banco, "707") == 0) {
      EXPECT_TRUE(Textos(t).nosso.startsWith("1234X/001/")) << Textos(t).nosso.toStdString();
    }
    digito = "P";
    EXPECT_EQ(Textos(t).agencia, b.comLetra);
    const QString banco = QString::fromUtf8(b.banco);
    if (b.digitoAgencia) {
      t.Cedente().ContaBancaria().DigitoAgencia = "AB";
      EsperaRecusa(t, [](TztTitulo& x) { Textos(x); },
                   "O dígito da agência AB tem mais de 1 caractere, o tamanho do campo do banco " + banco + QString::fromUtf8(kSemBoleto));
      t.Cedente().ContaBancaria().DigitoAgencia = "1";
    }
    digito = "12";
    EsperaRecusa(t, [](TztTitulo& x) { Textos(x); },
                 QString::fromUtf8(daConta ? "O dígito da conta" : "O dígito do código do cedente") +
                     " 12 tem mais de 1 caractere, o tamanho do campo do banco " + banco + QString::fromUtf8(kSemBoleto));
  }
}

TEST_F(BankslipRegrasBancos, Bradesco237FreeFieldOfCorrespondents) {
  TztTitulo t;
  TztContaBancaria& conta = t.Cedente().ContaBancaria();
  conta.Banco.AtribuiCodigo("237");
  conta.CodigoAgencia = "1";
  conta.NumeroConta = "22";
  t.Cedente().CodigoCedente = "33";
  t.Carteira = "9";
  t.NossoNumero = "44";
  const struct {
    const char* correspondente;
    const char* campo;
  } casos[] = {
      {"", "0001090000000004400000220"},    {"320", "0001090000000004400000220"},
      {"999", "0001090000000004400000220"}, {"229", "0001090000000004400000330"},
      {"707", "0001090000000004400000330"}, {"422", "0001092600000044200000220"},
  };
  for (const auto& c : casos) {
    conta.BancoCorrespondente = c.correspondente;
    EXPECT_EQ(CampoLivre(t), c.campo) << c.correspondente;
  }
}

TEST_F(BankslipRegrasBancos, Hsbc399SlipTexts) {
  TztTitulo t;
  TztContaBancaria& conta = t.Cedente().ContaBancaria();
  conta.Banco.AtribuiCodigo("399");
  conta.CodigoAgencia = "123";
  conta.NumeroConta = "123456";
  conta.DigitoConta = "7";
  conta.UsoBanco = " U ";
  t.NossoNumero = "1234567890";
  TextosBoleto x = Textos(t);
  EXPECT_EQ(x.agencia, "0123/23456-07");
  EXPECT_EQ(x.nosso, "1234567890-3");
  EXPECT_EQ(x.uso, "U");
  EXPECT_EQ(x.especie, "");
  conta.BancoCorrespondente = "637";
  EXPECT_EQ(Textos(t).agencia, "0123/123456-7");
  conta.DigitoConta = "89";
  conta.NumeroConta = "23456";
  EXPECT_EQ(Textos(t).agencia, "0123/23456-89");
  // Unregistered collection changes only the species.
  t.CobrancaRegistrada = 0;
  x = Textos(t);
  EXPECT_EQ(x.agencia, "");
  EXPECT_EQ(x.uso, "entrada");
  // The engine's default texts for 399 start from the beneficiary code alone.
  t.Cedente().CodigoCedente = "555";
  QString ag, nn, cart, esp, uso;
  t.TextosBoleto(ag, nn, cart, esp, uso);
  EXPECT_EQ(ag, "555");
}

TEST_F(BankslipRegrasBancos, Sicredi748TakesTheAccountWithoutBeneficiaryCode) {
  TztTitulo t;
  TztContaBancaria& conta = t.Cedente().ContaBancaria();
  conta.Banco.AtribuiCodigo("748");
  conta.CodigoAgencia = "0710";
  conta.PostoAgencia = "05";
  conta.NumeroConta = "54321";
  t.Carteira = "3";
  t.NossoNumero = "24100002";
  t.CobrancaRegistrada = 0;
  t.Cedente().CodigoCedente = "000";
  const QString comZeros = CampoLivre(t);
  t.Cedente().CodigoCedente = "";
  EXPECT_EQ(CampoLivre(t), comZeros);
  EXPECT_EQ(comZeros, "3324100002907100554321103");
}

TEST_F(BankslipRegrasBancos, Rural453DigitFromTheWeightedSum) {
  // Agency 0123, contract type 12, contract 1234567-8: our number 1 gives a sum that is a multiple
  // of 10 (digit 0), our number 2 a remainder of 3 (digit 7).
  const struct {
    const char* nosso;
    const char* digito;
  } casos[] = {{"1", "0"}, {"2", "7"}, {"12", "0"}, {"13", "7"}};
  for (const auto& c : casos) {
    TztTitulo t;
    TztContaBancaria& conta = t.Cedente().ContaBancaria();
    conta.Banco.AtribuiCodigo("453");
    conta.CodigoAgencia = "0123";
    conta.TipoContrato = "12";
    conta.NumeroContrato = "1234567";
    conta.DigitoContrato = "8";
    t.NossoNumero = c.nosso;
    EXPECT_EQ(t.CalcularDigitoNossoNumero(), c.digito) << c.nosso;
  }
}

TEST_F(BankslipRegrasBancos, NonDigitInAFieldFailsWithConversionError) {
  TztTitulo t;
  t.Cedente().ContaBancaria().Banco.AtribuiCodigo("237");
  t.Carteira = "A9";
  t.DataVencimento = rtl::EncodeDate(2024, 3, 15);
  EXPECT_THROW(t.CodigoBarra(), rtl::EConvertError);
  EXPECT_THROW(t.CalcularDigitoNossoNumero(), rtl::EConvertError);
}

// Our number wider than the bank's field would lose its leftmost digits: refused.
TEST_F(BankslipRegrasBancos, OurNumberWiderThanItsFieldIsRefused) {
  const struct {
    const char* banco;
    const char* nosso;
    bool cabe;
  } casos[] = {
      {"341", "12345678", true},  {"341", "123456789", false}, {"237", "12345678901", true},
      {"237", "123456789012", false}, {"104", "12345678901234567", true}, {"104", "123456789012345678", false},
      {"756", "1234567", true},   {"756", "12345678", false},  {"021", "123456789", false},
      {"033", "123456789012", true}, {"033", "1234567890123", false}, {"707", "12345678901", false},
  };
  for (const auto& c : casos) {
    TztTitulo t;
    t.Cedente().ContaBancaria().Banco.AtribuiCodigo(c.banco);
    t.NossoNumero = c.nosso;
    t.DataVencimento = rtl::EncodeDate(2024, 3, 15);
    t.ValorDocumento = 10;
    if (c.cabe) {
      EXPECT_EQ(t.CodigoBarra()->Codigo.size(), 44) << c.banco << " " << c.nosso;
    } else {
      SCOPED_TRACE(std::string(c.banco) + " " + c.nosso);
      EsperaRecusa(t, [](TztTitulo& x) { x.CodigoBarra(); },
                   QString::fromUtf8("O nosso número %1 tem mais de %2 dígitos, o tamanho do campo do banco %3")
                           .arg(c.nosso)
                           .arg(std::strlen(c.nosso) - 1)
                           .arg(c.banco) +
                       QString::fromUtf8(kSemBoleto));
    }
  }
  // Unregistered HSBC drops the last three characters: 16 fit, 17 do not.
  TztTitulo t;
  t.Cedente().ContaBancaria().Banco.AtribuiCodigo("399");
  t.CobrancaRegistrada = 0;
  t.DataVencimento = rtl::EncodeDate(2024, 3, 15);
  t.NossoNumero = "1234567890123456";
  // Beneficiary code 0000000, the first 13 characters, Julian date 0000 and 2.
  EXPECT_EQ(t.CodigoBarra()->Codigo, "39991965600000000000000000123456789012300002");
  t.NossoNumero = "12345678901234567";
  EXPECT_THROW(t.CodigoBarra(), rtl::Exception);
}

// A number of the account or the agreement wider than its field would lose its leftmost digits and
// give a valid slip of another account: refused with the field's name. Leading zeros beyond the width
// change nothing and are taken.
TEST_F(BankslipRegrasBancos, AccountNumbersWiderThanTheirFieldAreRefused) {
  const struct {
    const char* banco;
    std::vector<std::pair<const char*, const char*>> campos;  // the title, as in the bank cases
    const char* mensagem;                                      // nullptr: the slip is made
  } casos[] = {
      {"237", {{"Ag", "12345"}}, "A agência 12345 tem mais de 4 dígitos, o tamanho do campo do banco 237"},
      {"237", {{"Ag", "01234"}}, nullptr},
      {"237", {{"Cart", "109"}}, "A carteira 109 tem mais de 2 dígitos, o tamanho do campo do banco 237"},
      {"237", {{"Cart", "009"}}, nullptr},
      {"237", {{"Conta", "12345678"}}, "A conta 12345678 tem mais de 7 dígitos, o tamanho do campo do banco 237"},
      {"237", {{"Corr", "707"}, {"CodCed", "12345678"}},
       "O código do cedente 12345678 tem mais de 7 dígitos, o tamanho do campo do banco 237"},
      {"341", {{"Conta", "123456"}}, "A conta 123456 tem mais de 5 dígitos, o tamanho do campo do banco 341"},
      {"341", {{"Cart", "1090"}}, "A carteira 1090 tem mais de 3 dígitos, o tamanho do campo do banco 341"},
      {"001", {{"CodCed", "123456789"}},
       "O código do cedente 123456789 tem mais de 8 dígitos, o tamanho do campo do banco 001"},
      {"707", {{"Conv", "12345678"}}, "O convênio 12345678 tem mais de 7 dígitos, o tamanho do campo do banco 707"},
      {"745", {{"Conv", " 1234567890 "}},
       "O convênio 1234567890 tem mais de 9 dígitos, o tamanho do campo do banco 745"},
      {"422", {{"Ag", "123456"}}, "A agência 123456 tem mais de 5 dígitos, o tamanho do campo do banco 422"},
      {"453", {{"Ag", "1234"}}, "A agência 1234 tem mais de 3 dígitos, o tamanho do campo do banco 453"},
      {"453", {{"Ag", "0123"}}, nullptr},
      {"453", {{"NumContrato", "12345678"}}, "O contrato 12345678 tem mais de 7 dígitos, o tamanho do campo do banco 453"},
      {"453", {{"TipoContrato", "123"}},
       "O tipo de contrato 123 tem mais de 2 dígitos, o tamanho do campo do banco 453"},
      {"653", {{"EmpBanco", "123456789"}},
       "O código da empresa no banco 123456789 tem mais de 8 dígitos, o tamanho do campo do banco 653"},
      {"748", {{"Posto", "123"}}, "O posto da agência 123 tem mais de 2 dígitos, o tamanho do campo do banco 748"},
      {"748", {{"CodCed", "0"}, {"Conta", "123456"}},
       "A conta 123456 tem mais de 5 dígitos, o tamanho do campo do banco 748"},
      {"756", {{"CodCed", "000123456"}}, nullptr},
      // The digit takes the code in 9 digits: wider than that it is refused there.
      {"756", {{"CodCed", "1234567890"}},
       "O código do cedente 1234567890 tem mais de 9 dígitos, o tamanho do campo do banco 756"},
      {"399", {{"Corr", "637"}, {"Conta", "1234567"}, {"DConta", "1"}},
       "A conta 1234567 tem mais de 6 dígitos, o tamanho do campo do banco 399"},
      {"399", {{"Corr", "637"}, {"Conta", "123456"}, {"DConta", "12"}},
       "A conta 123456 tem mais de 5 dígitos, o tamanho do campo do banco 399"},
      {"756", {{"Cart", "12"}}, "A carteira 12 tem mais de 1 dígito, o tamanho do campo do banco 756"},
      {"409", {{"DAg", "12"}}, "O dígito da agência 12 tem mais de 1 dígito, o tamanho do campo do banco 409"},
      {"004", {{"DConta", "12"}}, "O dígito da conta 12 tem mais de 1 dígito, o tamanho do campo do banco 004"},
      {"104", {{"DCodCed", "12"}},
       "O dígito do código do cedente 12 tem mais de 1 dígito, o tamanho do campo do banco 104"},
      {"021", {{"Conta", "1234567890"}, {"DConta", "12"}},
       "A conta com o dígito 123456789012 tem mais de 11 dígitos, o tamanho do campo do banco 021"},
      {"399", {{"Reg", "0"}, {"CodCed", "12345678"}},
       "O código do cedente 12345678 tem mais de 7 dígitos, o tamanho do campo do banco 399"},
      // Several fields too wide: the first that the rule takes is named.
      {"707", {{"NN", "12345678901"}, {"Conv", "12345678"}},
       "O convênio 12345678 tem mais de 7 dígitos, o tamanho do campo do banco 707"},
      {"001", {{"Ag", "12345"}, {"NN", "123456789012"}},
       "O nosso número 123456789012 tem mais de 11 dígitos, o tamanho do campo do banco 001"},
  };
  for (const auto& c : casos) {
    CasoBanco caso{c.banco, "", c.campos, {2024, 3, 15}, 10, "", "", "", ""};
    caso.campos.insert(caso.campos.begin(), {"NN", "1"});
    caso.campos.insert(caso.campos.begin(), {"Reg", "1"});
    TztTitulo t;
    PreencherTitulo(t, caso);
    SCOPED_TRACE(std::string(c.banco) + " " + c.campos.front().first + "=" + c.campos.front().second);
    if (!c.mensagem) {
      EXPECT_EQ(t.CodigoBarra()->Codigo.size(), 44);
      continue;
    }
    EsperaRecusa(t, [](TztTitulo& x) { x.CodigoBarra(); }, QString::fromUtf8(c.mensagem) + QString::fromUtf8(kSemBoleto));
  }
}

// Where a bank's own rule says which digits of a field it keeps, the slip takes them and is made:
// bank 399 registered without correspondent 637 the account's rightmost five digits, bank 756 the
// beneficiary code's rightmost six significant ones, bank 748 the code's rightmost five (free fields
// worked out by hand). A character that is not a digit is still refused there.
TEST_F(BankslipRegrasBancos, FieldsABankTakesInPartKeepTheirRightmostDigits) {
  const struct {
    const char* banco;
    std::vector<std::pair<const char*, const char*>> campos;
    const char* campoLivre;
    const char* agenciaCodigo;   // the agency and beneficiary code box
  } casos[] = {
      {"399", {{"Reg", "1"}, {"NN", "1234567890"}, {"Ag", "1234"}, {"Conta", "123456"}, {"DConta", "7"}},
       "1234567890312342345607001", "1234/23456-07"},
      {"756", {{"Reg", "1"}, {"NN", "1234567"}, {"Cart", "1"}, {"Ag", "4321"}, {"CodCed", "12345678"}, {"DCodCed", "9"},
               {"Parcela", "1"}},
       "1432101345678912345678100", "4321/3456789"},
      {"748", {{"Reg", "1"}, {"NN", "24100002"}, {"Cart", "3"}, {"Ag", "0710"}, {"Posto", "05"}, {"CodCed", "123456"}},
       "1324100002907100523456100", "0710.05.23456"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.banco);
    TztTitulo t;
    PreencherTitulo(t, CasoBanco{c.banco, "", c.campos, {2024, 3, 15}, 10, "", "", "", ""});
    EXPECT_EQ(CampoLivre(t), c.campoLivre);
    EXPECT_EQ(t.CodigoBarra()->Codigo.mid(19), c.campoLivre);
    QString ag, nn, cart, esp, uso;
    t.TextosBoleto(ag, nn, cart, esp, uso);
    EXPECT_EQ(ag, c.agenciaCodigo);
  }
  TztTitulo t;
  PreencherTitulo(t, CasoBanco{"748", "", {{"NN", "1"}, {"CodCed", "12A456"}}, {2024, 3, 15}, 10, "", "", "", ""});
  EsperaRecusa<rtl::EConvertError>(t, [](TztTitulo& x) { x.CodigoBarra(); },
                                   "O código do cedente 12A456 não é um número; o boleto do banco 748 não pode ser gerado.");
}

// A free field longer than the room the rules write it in is still whole, and refused by its length.
TEST_F(BankslipRegrasBancos, FreeFieldLongerThanItsRoomIsWholeAndRefused) {
  TztTitulo t;
  PreencherTitulo(t, CasoBanco{"399", "", {{"NN", "1"}, {"Ag", "1"}, {"Conta", "2"}, {"Corr", "637"}}, {2024, 3, 15}, 10,
                               "", "", "", ""});
  const QString digito = QString(30, u'7') + QString(30, u'8');
  t.Cedente().ContaBancaria().DigitoConta = digito;
  const QString campo = CampoLivre(t);
  EXPECT_EQ(campo, "0000000001" + t.CalcularDigitoNossoNumero() + "000100002" + digito + "001");
  EsperaRecusa(t, [](TztTitulo& x) { x.CodigoBarra(); },
               QString::fromUtf8("O campo livre do código de barras do banco 399 tem 83 posições em vez de 25") +
                   QString::fromUtf8(kSemBoleto));
}

// Leading zeros beyond the width give the slip of the number without them.
TEST_F(BankslipRegrasBancos, LeadingZerosBeyondTheWidthChangeNothing) {
  const CasoBanco& proprio = CasosBancos().front();  // 237, agency 1234, portfolio 09
  TztTitulo t;
  PreencherTitulo(t, proprio);
  t.Cedente().ContaBancaria().CodigoAgencia = "0001234";
  t.Carteira = "0009";
  EXPECT_EQ(t.CodigoBarra()->Codigo, proprio.codigo);
}

// A character that is not a digit names its field.
TEST_F(BankslipRegrasBancos, NonDigitNamesItsField) {
  const CampoRecusado casos[] = {
      {"237", "Cart", "A9", "A carteira A9 não é um número; o boleto do banco 237 não pode ser gerado."},
      {"237", "Ag", "12-4", "A agência 12-4 não é um número; o boleto do banco 237 não pode ser gerado."},
      {"341", "Conta", "1 2", "A conta 1 2 não é um número; o boleto do banco 341 não pode ser gerado."},
      {"341", "NN", "12A", "O nosso número 12A não é um número; o boleto do banco 341 não pode ser gerado."},
      {"707", "Conv", "12x", "O convênio 12x não é um número; o boleto do banco 707 não pode ser gerado."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.banco) + " " + c.campo);
    TztTitulo t;
    PreencherTitulo(t, c);
    EsperaRecusa<rtl::EConvertError>(t, [](TztTitulo& x) { x.CodigoBarra(); }, QString::fromUtf8(c.mensagem));
  }
}

// An agency or a beneficiary code wider than its box on the slip, where the bar code does not use
// it, is refused with the field's name as the bar-code fields are, never printed cut.
TEST_F(BankslipRegrasBancos, SlipBoxesWiderThanTheirFieldAreRefused) {
  const CampoRecusado casos[] = {
      {"341", "CodCed", "1234567", "O código do cedente 1234567 tem mais de 5 dígitos, o tamanho do campo do banco 341"},
      {"001", "Ag", "12345", "A agência 12345 tem mais de 4 dígitos, o tamanho do campo do banco 001"},
      {"033", "Ag", "98765", "A agência 98765 tem mais de 4 dígitos, o tamanho do campo do banco 033"},
      {"104", "Ag", "12345", "A agência 12345 tem mais de 4 dígitos, o tamanho do campo do banco 104"},
      {"653", "CodCed", "1234567890", "O código do cedente 1234567890 tem mais de 9 dígitos, o tamanho do campo do banco 653"},
      {"707", "CodCed", "12345678", "O código do cedente 12345678 tem mais de 7 dígitos, o tamanho do campo do banco 707"},
      {"745", "Ag", "12345", "A agência 12345 tem mais de 4 dígitos, o tamanho do campo do banco 745"},
      {"453", "Conta", "12345678", "A conta 12345678 tem mais de 7 dígitos, o tamanho do campo do banco 453"},
      {"237", "Ag", "0012345", "A agência 0012345 tem mais de 4 dígitos, o tamanho do campo do banco 237"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.banco) + " " + c.campo + "=" + c.valor);
    TztTitulo t;
    PreencherTitulo(t, c);
    EsperaRecusa(
        t,
        [](TztTitulo& x) {
          QString ag, nn, cart, esp, uso;
          x.TextosBoleto(ag, nn, cart, esp, uso);
        },
        QString::fromUtf8(c.mensagem) + QString::fromUtf8(kSemBoleto));
  }
  // Leading zeros beyond the box change nothing.
  TztTitulo t;
  PreencherTitulo(t, CasoBanco{"341", "", {{"NN", "1"}, {"Ag", "057"}, {"CodCed", "0034567"}, {"DCodCed", "8"}}, {2024, 3, 15}, 10, "", "", "", ""});
  QString ag, nn, cart, esp, uso;
  t.TextosBoleto(ag, nn, cart, esp, uso);
  EXPECT_EQ(ag, "0057/34567-8");
}

// Valid slips that print: bank 237 through correspondent 320 takes only the rightmost two digits of
// the correspondent agency into our number's digit; bank 347 takes our number with up to 13 digits
// into the bar code and its rightmost 6 into the digit.
TEST_F(BankslipRegrasBancos, WideValuesThatTheRulesTakeInPart) {
  TztTitulo t;
  PreencherTitulo(t, CasoBanco{"237", "", {{"NN", "2"}, {"Cart", "19"}, {"Corr", "320"}, {"AgCorr", "1234"}}, {2024, 3, 15}, 10, "", "", "", ""});
  const QString comAgencia = t.CalcularDigitoNossoNumero();
  EXPECT_EQ(t.CodigoBarra()->Codigo.size(), 44);
  t.Cedente().ContaBancaria().CodigoAgenciaCorrespondente = "34";
  EXPECT_EQ(t.CalcularDigitoNossoNumero(), comAgencia);
  t.Cedente().ContaBancaria().CodigoAgenciaCorrespondente = "12X4";
  EXPECT_THROW(t.CalcularDigitoNossoNumero(), rtl::EConvertError);

  TztTitulo s;
  PreencherTitulo(s, CasoBanco{"347", "", {{"NN", "1234567890123"}, {"Cart", "01"}}, {2024, 3, 15}, 10, "", "", "", ""});
  const QString digito = s.CalcularDigitoNossoNumero();
  EXPECT_EQ(s.CodigoBarra()->Codigo.mid(31, 13), "1234567890123");
  s.NossoNumero = "890123";
  EXPECT_EQ(s.CalcularDigitoNossoNumero(), digito);
  s.NossoNumero = "12345678901234";
  EXPECT_THROW(s.CalcularDigitoNossoNumero(), rtl::Exception);
}

}  // namespace
