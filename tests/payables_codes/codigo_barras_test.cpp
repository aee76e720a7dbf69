// Slip codes without the database: typed lines of bank slips turned into bar codes, the checks of a
// typed code with the window's messages, and collection bar codes decoded. Every expected code here
// was computed apart from the code under test (bank-slip and collection-slip digits worked out with a
// separate modulus-10/modulus-11 calculation).
#include <gtest/gtest.h>

#include "payables/u_codigo_barras.h"
#include "platform/rtl/datetime.h"

namespace {

struct BankSlip {
  const char* linha;   // 47 digits
  const char* codigo;  // 44 digits
};
const BankSlip kBankSlips[] = {
    {"34191750090001234567489012345677912340000012345", "34199123400000123451750000012345678901234567"},
    {"00190000090234567890400000123174798760000150000", "00197987600001500000000002345678900000012317"},
    {"23793381286000782713661000006330100000000000000", "23791000000000000003381260007827136100000633"},
};

TEST(SlipCodes, TypedLineGivesItsBarCode) {
  for (const BankSlip& s : kBankSlips) {
    const QString linha = QString::fromLatin1(s.linha);
    EXPECT_EQ(LinhaDigitavelParaCodigoBarra(linha), QString::fromLatin1(s.codigo)) << s.linha;
    // Both forms of a correct slip pass the checks of their layout.
    EXPECT_NO_THROW(VerificaCodigoBoleto(linha, lcLinhaDigitavel)) << s.linha;
    EXPECT_NO_THROW(VerificaCodigoBoleto(QString::fromLatin1(s.codigo), lcCodigoBarra)) << s.codigo;
  }
}

QString Refusal(const QString& codigo, int layout) {
  try {
    VerificaCodigoBoleto(codigo, layout);
  } catch (const ECodigoBoleto& e) {
    return e.message();
  }
  return {};
}

TEST(SlipCodes, WrongCodesAreRefusedWithTheirMessages) {
  const QString barCode = QStringLiteral("34199123400000123451750000012345678901234567");
  const QString line = QStringLiteral("34191750090001234567489012345677912340000012345");
  const QString wrongBarCode = QStringLiteral("Atenção! Código de Barra Incorreto!\nDígito verificador do Código de Barras não confere!");
  const QString wrongLine = QStringLiteral("Atenção! Linha Digitável Incorreta!\nDac´s da Linha Digitável não conferem!");
  struct Case {
    QString codigo;
    int layout;
    QString message;
  };
  QString dv5 = barCode;
  dv5[4] = QLatin1Char('8');  // the general check digit
  QString value = barCode;
  value[15] = QLatin1Char('9');  // a digit the general check digit covers
  QString field2 = line;
  field2[20] = QLatin1Char('0');  // the second field's check digit (was 4)
  const Case cases[] = {
      {dv5, lcCodigoBarra, wrongBarCode},
      {value, lcCodigoBarra, wrongBarCode},
      {barCode + QLatin1Char('0'), lcCodigoBarra, QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra Incorreta!")},
      {field2, lcLinhaDigitavel, wrongLine},
      {line + QStringLiteral("0"), lcLinhaDigitavel, QStringLiteral("Atenção! Quantidade de dígitos da Linha Digitável Incorreta!")},
      // A bar code typed where a typed line is expected is judged as a typed line.
      {barCode, lcLinhaDigitavel, wrongLine},
      {QString(), lcCodigoBarra, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Refusal(c.codigo, c.layout), c.message) << c.codigo.toStdString();
  // A character that is not a digit is the check-digit routine's conversion error.
  QString letter = barCode;
  letter[10] = QLatin1Char('A');
  EXPECT_THROW(VerificaCodigoBoleto(letter, lcCodigoBarra), rtl::EConvertError);
}

TEST(SlipCodes, PaymentFormsThatAreChecked) {
  struct Case {
    int banco;
    const char* leiaute;
    const char* forma;
    bool checked;
  };
  const Case cases[] = {
      {237, "", "31", true},          {237, "", "01", false},          {237, "CNAB 240", "19", true},
      {237, "CNAB 240", "31", true},  {237, "", "19", false},           {33, "", "11", true},
      {1, "", "11", false},           {341, "", "28", true},            {341, "", "11", false},
      {422, "", "CAB", true},         {422, "", "COB", true},           {422, "", "CC", false},
      {637, "", "30", true},          {41, "", "31", true},             {756, "", "01", false},
      {41, "", "", false},            {745, "", "081", true},           {745, "", "31", false},
      {104, "", "31", false},         {0, "", "31", false},
      // "Contained in" is a plain substring test.
      {637, "", "3", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormaValidaCodigoBoleto(c.banco, QString::fromLatin1(c.leiaute), QString::fromLatin1(c.forma)), c.checked)
        << c.banco << " " << c.leiaute << " " << c.forma;
}

struct Collection {
  const char* codigo;
  const char* blocos[4];
  double valor;
  int ano, mes, dia;  // due date, 0 when none
};
const Collection kCollections[] = {
    // 3rd digit 6: modulus 10; 2nd digit 6: the due date from digit 24.
    {"86650000001234512345678202512310000000000000",
     {"866500000017", "234512345674", "820251231008", "000000000000"}, 123.45, 2025, 12, 31},
    // 3rd digit 8: modulus 11; the due date from digit 20.
    {"82820000001234501232026031500000000000000000",
     {"828200000013", "234501232025", "603150000009", "000000000000"}, 123.45, 2026, 3, 15},
    // 3rd digit 7: modulus 10; the free field names month 13, so no due date.
    {"81740000009990004561999130100000000000000000",
     {"817400000094", "990004561991", "913010000002", "000000000000"}, 999.00, 0, 0, 0},
};

TEST(CollectionCodes, DecodedWithBlocksValueAndDueDate) {
  const rtl::TDateTime emissao = rtl::EncodeDate(2025, 1, 1);
  for (const Collection& c : kCollections) {
    const QString codigo = QString::fromLatin1(c.codigo);
    const TCodBarFEBRABAN r = DecodificaCodBarFEBRABAN(codigo, emissao);
    EXPECT_EQ(r.codigoBarra, codigo);
    EXPECT_EQ(r.linhaDigitavelBloco1, QString::fromLatin1(c.blocos[0])) << c.codigo;
    EXPECT_EQ(r.linhaDigitavelBloco2, QString::fromLatin1(c.blocos[1])) << c.codigo;
    EXPECT_EQ(r.linhaDigitavelBloco3, QString::fromLatin1(c.blocos[2])) << c.codigo;
    EXPECT_EQ(r.linhaDigitavelBloco4, QString::fromLatin1(c.blocos[3])) << c.codigo;
    EXPECT_EQ(r.LinhaDigitavel().size(), 48);
    EXPECT_DOUBLE_EQ(r.Valor, c.valor) << c.codigo;
    const rtl::TDateTime vencimento = c.ano ? rtl::EncodeDate(c.ano, c.mes, c.dia) : 0;
    EXPECT_EQ(r.DataVencimento, vencimento) << c.codigo;
    EXPECT_EQ(TemVencimentoCodBarFEBRABAN(codigo, emissao), c.ano != 0) << c.codigo;
    // The four blocks typed back give the bar code again, and each passes the block check.
    EXPECT_EQ(CodigoBarraDosBlocos(r.linhaDigitavelBloco1, r.linhaDigitavelBloco2, r.linhaDigitavelBloco3,
                                   r.linhaDigitavelBloco4),
              codigo);
    for (const char* b : c.blocos)
      EXPECT_EQ(VerificaBlocoArrecadacao(QString::fromLatin1(b), QString::fromLatin1(c.blocos[0])), TErroBloco::Nenhum) << b;
  }
}

TEST(CollectionCodes, ADueDateBeforeTheIssueDateIsNone) {
  const QString codigo = QString::fromLatin1(kCollections[1].codigo);  // due 15/03/2026
  EXPECT_EQ(DecodificaCodBarFEBRABAN(codigo, rtl::EncodeDate(2026, 3, 16)).DataVencimento, 0);
  EXPECT_EQ(DecodificaCodBarFEBRABAN(codigo, rtl::EncodeDate(2026, 3, 15)).DataVencimento, rtl::EncodeDate(2026, 3, 15));
  EXPECT_FALSE(TemVencimentoCodBarFEBRABAN(codigo, rtl::EncodeDate(2026, 3, 16)));
  // Only a code of exactly 44 characters carries a usable due date.
  EXPECT_FALSE(TemVencimentoCodBarFEBRABAN(codigo.left(43), 0));
}

TEST(CollectionCodes, RefusedCodes) {
  const QString codigo = QString::fromLatin1(kCollections[0].codigo);
  auto message = [](const QString& c) {
    try {
      DecodificaCodBarFEBRABAN(c, 0);
    } catch (const ECodigoBoleto& e) {
      return e.message();
    }
    return QString();
  };
  QString wrong = codigo;
  wrong[3] = QLatin1Char('4');  // general check digit 5 → 4
  EXPECT_EQ(message(wrong), QStringLiteral("Atenção! Dígito Verificador não confere!"));
  QString value = codigo;
  value[14] = QLatin1Char('6');  // the amount changed, the check digit kept
  EXPECT_EQ(message(value), QStringLiteral("Atenção! Dígito Verificador não confere!"));
  EXPECT_EQ(message(codigo + QLatin1Char('0')), QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra Incorreta!"));
  // The same digits read by modulus 11 (3rd digit 8) no longer agree.
  QString modulus = codigo;
  modulus[2] = QLatin1Char('8');
  EXPECT_EQ(message(modulus), QStringLiteral("Atenção! Dígito Verificador não confere!"));
  EXPECT_EQ(message(codigo), QString());
}

TEST(CollectionCodes, BlockChecks) {
  const QString b1 = QStringLiteral("866500000017");  // modulus 10
  struct Case {
    QString bloco, bloco1;
    TErroBloco erro;
  };
  const Case cases[] = {
      {QString(), b1, TErroBloco::Nenhum},
      {b1.left(11), b1.left(11), TErroBloco::Tamanho},
      {QStringLiteral("234512345674"), b1.left(11), TErroBloco::Bloco1},
      {QStringLiteral("234512345675"), b1, TErroBloco::Digito},
      // A letter as the check digit is compared as 0: right when the digit is 0.
      {QStringLiteral("00000000000A"), b1, TErroBloco::Nenhum},
      {QStringLiteral("23451234567A"), b1, TErroBloco::Digito},
      // Block 1 with a 3rd digit 8 makes every block modulus 11.
      {QStringLiteral("234501232025"), QStringLiteral("828200000013"), TErroBloco::Nenhum},
      {QStringLiteral("234501232025"), b1, TErroBloco::Digito},
  };
  for (const Case& c : cases) EXPECT_EQ(VerificaBlocoArrecadacao(c.bloco, c.bloco1), c.erro) << c.bloco.toStdString();
  EXPECT_EQ(MensagemErroBloco(TErroBloco::Tamanho),
            QStringLiteral("Atenção! O Bloco da Linha digitável deverá conter 12 dígitos. Por favor verifique."));
  EXPECT_EQ(MensagemErroBloco(TErroBloco::Digito), QStringLiteral("Atenção! Dígito Verificardo não confere!"));
  EXPECT_TRUE(CodigoBarraDosBlocos(b1, b1, b1, b1.left(11)).isEmpty());
}

}  // namespace
