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
  TztCedente& ced = t.Cedente;
  TztContaBancaria& conta = ced.ContaBancaria;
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
  const auto regra = ProcurarClasseBanco(NomeClasseBanco(t.Cedente.ContaBancaria.Banco.Codigo()))();
  return regra->GetCampoLivreCodigoBarra(t);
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
    t.Cedente.ContaBancaria.Banco.AtribuiCodigo("237");
    t.Cedente.ContaBancaria.BancoCorrespondente = c.correspondente;
    t.Cedente.ContaBancaria.CodigoAgenciaCorrespondente = "45";
    t.Carteira = c.carteira;
    t.NossoNumero = c.nosso;
    EXPECT_EQ(t.CalcularDigitoNossoNumero(), c.digito) << c.carteira << "/" << c.nosso << " " << c.correspondente;
  }
}

TEST_F(BankslipRegrasBancos, Bradesco237ServesAccountsOfBank229) {
  TztTitulo t;
  t.Cedente.ContaBancaria.Banco.AtribuiCodigo("229");
  t.Cedente.ContaBancaria.CodigoAgencia = "1234";
  t.Cedente.ContaBancaria.NumeroConta = "7654321";
  t.Carteira = "09";
  t.NossoNumero = "12345678901";
  t.DataVencimento = rtl::EncodeDate(2024, 3, 15);
  t.ValorDocumento = 1234.56;
  EXPECT_EQ(t.CodigoBarra()->Codigo, "23796965600001234561234091234567890176543210");
  EXPECT_EQ(t.Cedente.ContaBancaria.Banco.Nome(), "BRADESCO S.A.");
}

struct TextosBoleto {
  QString agencia, nosso, carteira, especie, uso;
};

TextosBoleto Textos(const TztTitulo& t) {
  TextosBoleto r;
  r.uso = "entrada";
  const auto regra = ProcurarClasseBanco(NomeClasseBanco(t.Cedente.ContaBancaria.Banco.Codigo()))();
  regra->FormatarBoleto(t, r.agencia, r.nosso, r.carteira, r.especie, r.uso);
  return r;
}

TEST_F(BankslipRegrasBancos, Bradesco237SlipTexts) {
  TztTitulo t;
  TztContaBancaria& conta = t.Cedente.ContaBancaria;
  conta.Banco.AtribuiCodigo("237");
  conta.CodigoAgencia = "1234";
  conta.DigitoAgencia = "5";
  t.Cedente.CodigoCedente = "7654";
  t.Cedente.DigitoCodigoCedente = "3";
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
  t.Cedente.CodigoCedente = "123456789";
  EXPECT_EQ(Textos(t).agencia, "1234-5/123456789-3");
}

TEST_F(BankslipRegrasBancos, Bradesco237FreeFieldOfCorrespondents) {
  TztTitulo t;
  TztContaBancaria& conta = t.Cedente.ContaBancaria;
  conta.Banco.AtribuiCodigo("237");
  conta.CodigoAgencia = "1";
  conta.NumeroConta = "22";
  t.Cedente.CodigoCedente = "33";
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
  TztContaBancaria& conta = t.Cedente.ContaBancaria;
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
  EXPECT_EQ(Textos(t).agencia, "0123/23456-89");
  // Unregistered collection changes only the species.
  t.CobrancaRegistrada = 0;
  x = Textos(t);
  EXPECT_EQ(x.agencia, "");
  EXPECT_EQ(x.uso, "entrada");
  // The engine's default texts for 399 start from the beneficiary code alone.
  t.Cedente.CodigoCedente = "555";
  QString ag, nn, cart, esp, uso;
  t.TextosBoleto(ag, nn, cart, esp, uso);
  EXPECT_EQ(ag, "555");
}

TEST_F(BankslipRegrasBancos, Sicredi748TakesTheAccountWithoutBeneficiaryCode) {
  TztTitulo t;
  TztContaBancaria& conta = t.Cedente.ContaBancaria;
  conta.Banco.AtribuiCodigo("748");
  conta.CodigoAgencia = "0710";
  conta.PostoAgencia = "05";
  conta.NumeroConta = "54321";
  t.Carteira = "3";
  t.NossoNumero = "24100002";
  t.CobrancaRegistrada = 0;
  t.Cedente.CodigoCedente = "000";
  const QString comZeros = CampoLivre(t);
  t.Cedente.CodigoCedente = "";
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
    TztContaBancaria& conta = t.Cedente.ContaBancaria;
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
  t.Cedente.ContaBancaria.Banco.AtribuiCodigo("237");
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
    t.Cedente.ContaBancaria.Banco.AtribuiCodigo(c.banco);
    t.NossoNumero = c.nosso;
    t.DataVencimento = rtl::EncodeDate(2024, 3, 15);
    t.ValorDocumento = 10;
    if (c.cabe) {
      EXPECT_EQ(t.CodigoBarra()->Codigo.size(), 44) << c.banco << " " << c.nosso;
    } else {
      try {
        t.CodigoBarra();
        ADD_FAILURE() << c.banco << " " << c.nosso;
      } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("O nosso número %1 tem mais de %2 dígitos, o tamanho do campo do banco %3; "
                                                 "o boleto não pode ser gerado.")
                                   .arg(c.nosso)
                                   .arg(std::strlen(c.nosso) - 1)
                                   .arg(c.banco));
      }
    }
  }
  // Unregistered HSBC drops the last three characters: 16 fit, 17 do not.
  TztTitulo t;
  t.Cedente.ContaBancaria.Banco.AtribuiCodigo("399");
  t.CobrancaRegistrada = 0;
  t.DataVencimento = rtl::EncodeDate(2024, 3, 15);
  t.NossoNumero = "1234567890123456";
  EXPECT_NO_THROW(t.CodigoBarra());
  t.NossoNumero = "12345678901234567";
  EXPECT_THROW(t.CodigoBarra(), rtl::Exception);
}

}  // namespace
