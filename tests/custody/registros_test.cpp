// The records of the custody remittance and the reading of return lines, without the database.
#include <gtest/gtest.h>

#include "core/rotinas.h"
#include "custody/u_remessa_custodia.h"
#include "custody/u_retorno_custodia.h"
#include "tests/custody/linha_retorno.h"

namespace {

// Z and B write zero and blank runs by their width, so an expected record can be added up field by
// field to its 250 characters.
QString Z(int n) { return QString(n, QLatin1Char('0')); }
QString B(int n) { return QString(n, QLatin1Char(' ')); }

// bank 237, agency 1234, C2 5, compensation 018, cheque 000123, type 5, C1 7, account 0001234567, C3 8
const QString kCMC7 = QStringLiteral("237") + "1234" + "5" + "018" + "000123" + "5" + "7" + "0001234567" + "8";

// One struct feeds all three record builders, so this baseline fills header, detail and trailer
// fields together. Most values are shorter than their fields, which makes the padding visible.
// Tests that need a variant change their own copy.
TChequeRemessaCustodia Cheque() {
  TChequeRemessaCustodia c;
  c.codigoEmpresaCustodia = "4321";
  c.codigoFilialCustodia = "12";
  c.codigoAgencia = "1234";
  c.numeroConta = "98765";
  c.digito = "X";
  c.codigoBarra = kCMC7;
  c.valorCheque = "0000000012345";
  c.data = rtl::EncodeDate(2024, 1, 15);
  c.vencimento = rtl::EncodeDate(2024, 3, 5);
  c.emitenteCliente = true;
  c.tipoPessoa = "J";
  c.cgc = "12345678000195";
  c.idCustodiaCheque = "42";
  c.idCustodiaChequeItem = "7";
  // The detail record ends with this line number, while the next three values go only into the
  // trailer.
  c.sequencialLinha = "2";
  c.qtdeRegistros = "3";
  c.valorTotal = "0000000054321";
  c.totalLinhas = "5";
  return c;
}

// Hour, minute and second are all single digits, so the header's 090507 also proves that each part
// is padded to two.
rtl::TDateTime Envio() { return rtl::EncodeDate(2024, 1, 10) + rtl::EncodeTime(9, 5, 7); }

// Type N trims the value and pads with zeros on the left; type A trims and pads with blanks on the
// right. Trimming comes before cutting: "  AB" in three places gives "AB ", not "  A".
TEST(RegistrosRemessa, PreencheCampo) {
  struct Caso {
    const char* valor;
    const char* tipo;
    int tamanho;
    const char* esperado;
  } casos[] = {
      {"123", "N", 6, "000123"},   {" 12 ", "N", 4, "0012"},     {"AB", "A", 4, "AB  "},
      {"  AB", "A", 3, "AB "},     {"1234567", "N", 5, "12345"},  // too long: the leftmost characters stay
      {"ABCDEF", "A", 3, "ABC"},   {"", "N", 3, "000"},           {"", "A", 2, "  "},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(PreencheCampo(c.valor, c.tipo, c.tamanho), QString::fromLatin1(c.esperado)) << c.valor;
  // With false as the fourth argument an overlong value comes back whole, so the caller can no
  // longer count on the field width.
  EXPECT_EQ(PreencheCampo("1234567", "N", 5, false), QStringLiteral("1234567"));
}

TEST(RegistrosRemessa, FileNameRule) {
  // The length limit is inclusive: 21 characters pass and 22 fail.
  EXPECT_TRUE(NomeArquivoCustodiaValido(QString(21, QLatin1Char('a'))));
  EXPECT_FALSE(NomeArquivoCustodiaValido(QString(22, QLatin1Char('a'))));
  EXPECT_FALSE(NomeArquivoCustodiaValido(QStringLiteral("    ")));
  EXPECT_FALSE(NomeArquivoCustodiaValido(QString()));
  EXPECT_TRUE(NomeArquivoCustodiaValido(QStringLiteral("CUST0110.REM")));
}

TEST(RegistrosRemessa, HeaderRecord) {
  // Agency 1234 grows to five digits and branch 12 to five, while the record's own line number is
  // fixed at 1.
  const QString esperado = "0" + QStringLiteral("20240110") + "CUSTODIA" + Z(5) + "004321" + "090507" + "237" +
                           "01234" + "0000000098765" + "X" + " " + "00012" + B(118) + "0000000001" + B(60);
  EXPECT_EQ(RegistroHeaderCustodia(Envio(), Cheque()), esperado);
  EXPECT_EQ(esperado.size(), 250);

  // An empty batch: account fields zeros and a blank check digit.
  const QString vazio = "0" + QStringLiteral("20240110") + "CUSTODIA" + Z(5) + Z(6) + "090507" + "237" + Z(5) +
                        Z(13) + " " + " " + Z(5) + B(118) + "0000000001" + B(60);
  EXPECT_EQ(RegistroHeaderCustodia(Envio(), TChequeRemessaCustodia()), vazio);
}

TEST(RegistrosRemessa, DetailRecordByIssuer) {
  // This prefix covers positions 1-66. The CMC-7 pieces are reordered here: compensation 018 comes
  // before the bank, C1 before the account and C2 after it, and the ten-digit account is widened
  // to twelve.
  const QString antes = "1" + QStringLiteral("018") + "237" + "1234" + "7" + "000001234567" + "5" + "000123" + "8" +
                        "00000000000012345" + "5" + "20240115" + "20240305";
  auto depois = [](const char* codigoEmitente) {
    return Z(3) + Z(20) + "0000042" + Z(3) + codigoEmitente + "000000000042" + "0000000000007" + B(36) +
           "0000000002" + B(60);
  };

  // A company's 14 digits split into root, branch and check digits: 12345678, 0001 and 95, with
  // root and branch each padded by one zero.
  TChequeRemessaCustodia empresa = Cheque();
  EXPECT_EQ(RegistroDetalheCustodia(empresa), antes + "012345678" + "00001" + "95" + depois("0004"));

  // A person's 11 digits have no branch part: 123456789 fills the root, the branch is zeros and 09
  // is the check.
  TChequeRemessaCustodia pessoa = Cheque();
  pessoa.tipoPessoa = "F";
  pessoa.cgc = "12345678909";
  EXPECT_EQ(RegistroDetalheCustodia(pessoa), antes + "123456789" + "00000" + "09" + depois("0004"));

  // The document number is still filled in here, yet it must not reach the record: the flag alone
  // turns those fields to zeros and the code to 0006.
  TChequeRemessaCustodia semEmitente = Cheque();
  semEmitente.emitenteCliente = false;
  const QString r = RegistroDetalheCustodia(semEmitente);
  EXPECT_EQ(r, antes + Z(16) + depois("0006"));
  EXPECT_EQ(r.mid(66, 19), Z(19));       // positions 67-85
  EXPECT_EQ(r.mid(115, 4), "0006");      // positions 116-119
  EXPECT_EQ(r.size(), 250);

  // C1 goes to position 12, C2 to position 25.
  EXPECT_EQ(r.mid(11, 1), "7");
  EXPECT_EQ(r.mid(24, 1), "5");

  // Values longer than their fields keep their leftmost characters.
  TChequeRemessaCustodia longo = Cheque();
  longo.valorCheque = "123456789012345678";
  longo.idCustodiaCheque = "123456789";
  // The 18-digit amount loses its last digit in the 17-wide field. The nine-digit batch id is cut
  // to 1234567 in the narrow field but survives whole in the wide one.
  const QString l = RegistroDetalheCustodia(longo);
  EXPECT_EQ(l.mid(32, 17), "12345678901234567");
  EXPECT_EQ(l.mid(105, 7), "1234567");
  EXPECT_EQ(l.mid(119, 12), "000123456789");
  EXPECT_EQ(l.size(), 250);
}

// An empty batch gives zeros even for the line number, unlike the header, which keeps its 1.
TEST(RegistrosRemessa, TrailerRecord) {
  EXPECT_EQ(RegistroTrailerCustodia(Envio(), Cheque()),
            "9" + QStringLiteral("20240110") + "CUSTODIA" + "000000003" + "00000000000054321" + B(137) + "0000000005" +
                B(60));
  EXPECT_EQ(RegistroTrailerCustodia(Envio(), TChequeRemessaCustodia()),
            "9" + QStringLiteral("20240110") + "CUSTODIA" + Z(9) + Z(17) + B(137) + Z(10) + B(60));
}

TEST(LinhasRetorno, HeaderChecks) {
  // Agency, account and the COMPE mark sit at positions 48, 56 and 78. The expected agency and
  // account are passed as numbers, so the leading zeros in the file do not matter.
  const QString bom = Linha({{48, "1234"}, {56, "0001234567"}, {78, "COMPE"}});
  EXPECT_EQ(VerificaCabecalhoRetornoCustodia(bom, 1234, 1234567), TCabecalhoRetornoCustodia::Ok);
  EXPECT_EQ(VerificaCabecalhoRetornoCustodia(QString(), 1234, 1234567), TCabecalhoRetornoCustodia::LayoutInvalido);
  EXPECT_EQ(VerificaCabecalhoRetornoCustodia(Linha({{48, "1234"}, {56, "0001234567"}, {78, "COMPX"}}), 1234, 1234567),
            TCabecalhoRetornoCustodia::LayoutInvalido);
  EXPECT_EQ(VerificaCabecalhoRetornoCustodia(bom, 4321, 1234567), TCabecalhoRetornoCustodia::OutraAgencia);
  EXPECT_EQ(VerificaCabecalhoRetornoCustodia(bom, 1234, 7654321), TCabecalhoRetornoCustodia::OutraConta);
  // Pieces are trimmed before they are compared.
  EXPECT_EQ(VerificaCabecalhoRetornoCustodia(Linha({{48, "0123"}, {56, "0000000042"}, {79, "COMPE"}}, 83), 123, 42),
            TCabecalhoRetornoCustodia::LayoutInvalido);
  // COMPE ends at position 82, so a line of just 82 characters is long enough. One column later,
  // as in the case above, the piece reads only COMP.
  EXPECT_EQ(VerificaCabecalhoRetornoCustodia(Linha({{48, "0123"}, {56, "0000000042"}, {78, "COMPE"}}, 82), 123, 42),
            TCabecalhoRetornoCustodia::Ok);
}

// In these cases a trailer has nothing but nines and blanks in positions 1-47, and text beyond
// them is ignored. An empty line therefore counts as a trailer too, while a single 1 at position
// 40 rules it out.
TEST(LinhasRetorno, LinePieces) {
  EXPECT_TRUE(LinhaTrailerRetornoCustodia(Linha({{1, "9"}, {100, "12345"}})));
  EXPECT_TRUE(LinhaTrailerRetornoCustodia(Linha({{1, QString(47, QLatin1Char('9'))}})));
  EXPECT_TRUE(LinhaTrailerRetornoCustodia(Linha({{60, "texto"}})));  // blank in 1-47
  EXPECT_TRUE(LinhaTrailerRetornoCustodia(QString()));
  EXPECT_FALSE(LinhaTrailerRetornoCustodia(Linha({{1, "018237"}})));
  EXPECT_FALSE(LinhaTrailerRetornoCustodia(Linha({{1, "99"}, {40, "1"}})));

  EXPECT_EQ(RemoveZerosEsquerda("000120"), "120");
  // All zeros reduce to an empty text, not to "0", so a zero-filled item number reads the same as
  // a blank one.
  EXPECT_EQ(RemoveZerosEsquerda("0000"), "");
  EXPECT_EQ(RemoveZerosEsquerda(""), "");
  EXPECT_EQ(ItemRetornoCustodia(Linha({{132, "0000000000007"}})), "7");
  EXPECT_EQ(ItemRetornoCustodia(Linha({{132, Z(13)}})), "");
  EXPECT_EQ(ItemRetornoCustodia(Linha({{1, "018"}})), "");
  // The cheque key is positions 1-51 with inner blanks kept: 6 characters, 44 blanks and the final
  // 5.
  EXPECT_EQ(ChequeRetornoCustodia(Linha({{1, "018237"}, {51, "5"}})), "018237" + B(44) + "5");
}

}  // namespace
