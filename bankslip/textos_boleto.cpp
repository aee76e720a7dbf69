// The five printed boxes of the slip form per bank (agency and beneficiary code, our number, portfolio,
// species and the bank's box). Banks 237 and 399 write theirs in their own rule classes; every other
// rule class reaches the table below through the base class's FormatarBoleto.
#include "bankslip/regras_comum.h"

namespace bankslip {

namespace {

using regras::Campo;
using regras::DigitoImpresso;
using regras::Z;
using regras::ZC;

// Left-aligned with blanks / right-aligned with blanks.
QString E(const QString& v, int n) { return FormatarCampo(v, n, true, QChar(' ')); }
QString D(const QString& v, int n) { return FormatarCampo(v, n, false, QChar(' ')); }

// Width of a beneficiary code that is never cut: 7, or its own length when longer.
int LarguraCedente(const TztCedente& c) { return qMax<int>(7, c.CodigoCedente.size()); }

// The bank's box of the banks that take UsoBanco[7] only when it holds something.
void UsoBanco7(const TztContaBancaria& conta, QString& uso) {
  // A blank box assigns nothing, so uso keeps whatever the caller passed in. Banks 748, 329 and
  // 094 depend on this.
  if (!conta.UsoBanco.trimmed().isEmpty()) uso = Z(conta.UsoBanco, 7);
}

// Species codes of banks 104 and 347.
QString Especie104(TEspecieDocumento e) {
  // These are letter codes for the printed form. A species without an entry gives an empty text,
  // so the box stays blank instead of showing a wrong code.
  switch (e) {
    case edApoliceSeguro: return QStringLiteral("AP");
    case edCheque: return QStringLiteral("CH");
    case edDuplicataMercantil: return QStringLiteral("DM");
    case edDuplicataMercantialIndicacao: return QStringLiteral("DMI");
    case edDuplicataRural: return QStringLiteral("DR");
    case edDuplicataServico: return QStringLiteral("DS");
    case edDuplicataServicoIndicacao: return QStringLiteral("DSI");
    case edFatura: return QStringLiteral("FAT");
    case edLetraCambio: return QStringLiteral("LC");
    case edMensalidadeEscolar: return QStringLiteral("ME");
    case edNotaCreditoComercial: return QStringLiteral("NCC");
    case edNotaCreditoExportacao: return QStringLiteral("NCE");
    case edNotaCreditoIndustrial: return QStringLiteral("NCI");
    case edNotaCreditoRural: return QStringLiteral("NCR");
    case edNotaDebito: return QStringLiteral("ND");
    case edNotaPromissoria: return QStringLiteral("NP");
    case edNotaPromissoriaRural: return QStringLiteral("NPR");
    case edNotaSeguro: return QStringLiteral("NS");
    case edParcelaConsorcio: return QStringLiteral("PC");
    case edRecibo: return QStringLiteral("RC");
    case edTriplicataMercantil: return QStringLiteral("TM");
    case edTriplicataServico: return QStringLiteral("TS");
    default: return QString();
  }
}

QString Especie347(TEspecieDocumento e) {
  // Bank 347 prints two-digit numbers, and the plain species and its "Indicacao" variant share
  // one: both edDuplicataServico and edDuplicataServicoIndicacao give "08". Species not listed
  // print nothing.
  switch (e) {
    case edDuplicataMercantil:
    case edDuplicataMercantialIndicacao: return QStringLiteral("01");
    case edDuplicataServico:
    case edDuplicataServicoIndicacao: return QStringLiteral("08");
    case edNotaSeguro: return QStringLiteral("03");
    case edRecibo: return QStringLiteral("05");
    default: return QString();
  }
}

}  // namespace

// Picks the layout by bank number and fills the five texts by reference, returning false with all
// of them untouched when the code has no layout here. A case need not assign every output, and one
// it skips keeps the caller's value, so callers should pass texts they are content to see printed.
// The field checks can throw halfway through a case, after some outputs have already been set.
bool FormatarBoletoBanco(const QString& codigo, const TztTitulo& t, QString& ag, QString& nn, QString& cart,
                         QString& esp, QString& uso) {
  const TztCedente& ced = t.Cedente();
  const TztContaBancaria& conta = ced.ContaBancaria();
  const QString& agencia = conta.CodigoAgencia;
  const QString& cod = ced.CodigoCedente;
  const QString& nosso = t.NossoNumero;
  // Consulted by banks 001 and 756 alone; the other layouts fix in their own text whether the
  // digit of our number is printed.
  const bool comDigito = conta.ImprimirDigitoBoleto == 1;
  const QString dm = QStringLiteral("DM");
  // A lambda, so the digit is calculated just in the cases that print it; banks 356, 347 and 653
  // never ask for it.
  auto dv = [&t] { return t.CalcularDigitoNossoNumero(); };
  // An agency or a beneficiary code wider than its box is refused as in the bar code, never cut.
  auto AG = [&t](int n) { return ZC(t, Campo::Agencia, n); };
  auto CD = [&t](int n) { return ZC(t, Campo::CodigoCedente, n); };
  // A check digit the bank prints as it is (agency's, beneficiary code's, account's) takes one
  // position: a letter prints, a wider one is refused, never printed.
  auto dAg = [&t] { return DigitoImpresso(Campo::DigitoAgencia, t); };
  auto dCed = [&t] { return DigitoImpresso(Campo::DigitoCodigoCedente, t); };
  auto dConta = [&t] { return DigitoImpresso(Campo::DigitoConta, t); };

  // ok stays false unless the code has three characters and converts to a number. Leading zeros
  // vanish in the conversion, so "033" reaches case 33, while "33" is turned away by its length.
  bool ok = false;
  const int n = codigo.size() == 3 ? codigo.toInt(&ok) : -1;
  if (!ok) return false;
  switch (n) {
    case 707:
      ag = AG(4) + u'-' + dAg() + u'/' + CD(7) + u'-' + dCed();
      nn = AG(4) + dAg() + u'/' + Z(t.Carteira, 3) + u'/' + Z(nosso, 10) + u'-' + dv();
      cart = Z(t.Carteira, 3);
      esp = dm;
      // Banks 707, 643, 224 and 457 take the box exactly as stored, outer blanks included, where
      // most other cases trim it.
      uso = conta.UsoBanco;
      return true;
    case 1:
      ag = AG(4) + u'-' + dAg() + u'/' + CD(8) + u'-' + dCed();
      // The length of the agreement code decides the width: a seven-character CodigoConvenio gives
      // a 17-wide number, any other length 11.
      nn = Z(nosso, ced.CodigoConvenio.size() == 7 ? 17 : 11);
      if (comDigito) nn += u'-' + dv();
      cart = Z(t.Carteira, 2);
      esp = dm;
      uso = conta.UsoBanco.trimmed();
      return true;
    case 4:
      ag = AG(4) + u'-' + dAg() + u'/' + CD(7) + u'-' + dCed();
      nn = Z(nosso, 7) + u'-' + dv();
      cart = Z(t.Carteira, 2);
      esp = dm;
      uso = conta.UsoBanco.trimmed();
      return true;
    case 275:
      // The account and its digit stand where other banks print the beneficiary code.
      ag = AG(4) + u'/' + ZC(t, Campo::Conta, 7) + u'-' + dConta();
      nn = Z(nosso, 15) + u'-' + dv();
      cart = Z(t.Carteira, 1);
      // This bank prints no species, so a value passed in by the caller is wiped instead of being
      // left in place.
      esp.clear();
      uso = conta.UsoBanco.trimmed();
      return true;
    case 356:
      // The digit after the account is worked out here over 7 + 4 + 7 = 18 positions: our number,
      // agency and account. The widths must match the ones printed, or the digit no longer belongs
      // to the text beside it.
      ag = AG(4) + u'/' + ZC(t, Campo::Conta, 7) + u'-' +
           regras::Modulo10(Z(nosso, 7) + AG(4) + ZC(t, Campo::Conta, 7));
      nn = Z(nosso, 7);
      cart = Z(t.Carteira, 2);
      esp = dm;
      uso = conta.UsoBanco.trimmed();
      return true;
    case 33: {
      // The box has two widths and none between them: a code of up to seven characters goes into
      // 7, and one of eight already goes into 9.
      ag = AG(4) + u'/' + CD(cod.size() > 7 ? 9 : 7);
      // Our number in the width of the bank's free field: 12 digits, or 7 for the short form.
      const int largura = nosso.size() > 7 ? 12 : 7;
      nn = Z(nosso, largura) + u'-' + dv();
      cart = Z(t.Carteira, 3);
      esp = dm;
      uso = conta.UsoBanco.trimmed();
      return true;
    }
    case 341:
      ag = AG(4) + u'/' + CD(5) + u'-' + dCed();
      nn = Z(t.Carteira, 3) + u'/' + Z(nosso, 8) + u'-' + dv();
      cart = Z(t.Carteira, 3);
      esp = dm;
      uso = conta.UsoBanco.trimmed();
      return true;
    case 453:
      // Built as type, dot, account, hyphen, digit after the agency and a blank; the beneficiary
      // code does not appear on this bank's slip.
      ag = AG(4) + u' ' + Z(conta.TipoConta, 2) + u'.' + ZC(t, Campo::Conta, 7) + u'-' + dConta();
      nn = Z(nosso, 7) + u'-' + dv();
      cart = QStringLiteral("CV");
      esp = dm;
      // Formatted to ten positions whether or not anything is stored, unlike the banks that go
      // through UsoBanco7.
      uso = Z(conta.UsoBanco, 10);
      return true;
    case 422:
      ag = AG(5) + u'/' + CD(8) + u'-' + ZC(t, Campo::DigitoCodigoCedente, 1);
      nn = Z(nosso, 8) + u'-' + dv();
      cart = Z(t.Carteira, 2);
      esp = dm;
      uso = conta.UsoBanco.trimmed();
      return true;
    case 479:
      // Agency and code are printed as stored, with neither padding nor a width check.
      ag = agencia + u'/' + cod;
      // Padded with blanks, not zeros: a three-digit number is printed after eleven blanks, and
      // the hyphen and digit follow.
      nn = D(nosso, 14) + u'-' + dv();
      cart = E(t.Carteira, 3);
      esp = dm;
      uso = conta.UsoBanco.trimmed();
      return true;
    case 409: {
      ag = D(agencia, 4) + u'-' + ZC(t, Campo::DigitoAgencia, 1) + u'/' + CD(6) + u'-' + ZC(t, Campo::DigitoCodigoCedente, 1);
      // Kept in a variable because it is used twice: printed after the number, and fed with the
      // leading "1" and the ten positions into the second check digit. The second digit therefore
      // covers the first and has to be computed after it.
      const QString d = dv();
      nn = QStringLiteral("1/") + Z(nosso, 10) + d + u'/' + Modulo11Base9(QStringLiteral("1") + Z(nosso, 10) + d);
      cart = E(t.Carteira, 3);
      esp = dm;
      uso = conta.UsoBanco.trimmed();
      return true;
    }
    case 347:
      // The last digit is taken over our number, agency and code, 13 + 4 + 7 = 24 positions, so
      // the agency box changes from slip to slip with our number.
      ag = AG(4) + u'.' + CD(7) + u'.' + regras::Modulo10(Z(nosso, 13) + AG(4) + CD(7));
      nn = Z(nosso, 13);
      cart = E(t.Carteira, 2);
      esp = Especie347(t.EspecieDocumento);
      uso = conta.UsoBanco.trimmed();
      return true;
    case 653:
      ag = AG(4) + u'/' + CD(9) + u'-' + dCed();
      nn = Z(nosso, 8);
      cart = Z(t.Carteira, 3);
      esp = dm;
      uso = conta.UsoBanco.trimmed();
      return true;
    case 745:
      // The agreement code, nine wide, takes the place of the beneficiary code.
      ag = AG(4) + u'/' + ZC(t, Campo::Convenio, 9);
      nn = Z(nosso, 10) + u'-' + dv();
      // Just these two species have a text here; for any other, esp keeps the caller's value.
      if (t.EspecieDocumento == edDuplicataMercantil) esp = dm;
      else if (t.EspecieDocumento == edDuplicataMercantialIndicacao) esp = QStringLiteral("DMI");
      uso = conta.UsoBanco.trimmed();
      return true;
    case 748:
      // The beneficiary code as the bar code takes it: its rightmost five digits.
      ag = AG(4) + u'.' + conta.PostoAgencia + u'.' + regras::ZD(t, Campo::CodigoCedente, 5).Texto();
      // Splits the number after its second character: "24200001" prints as "24/200001-" followed
      // by the check digit.
      nn = Z(nosso.mid(0, 2), 2) + u'/' + Z(nosso.mid(2, 6), 6) + u'-' + dv();
      cart = Z(t.Carteira, 3);
      esp = dm;
      UsoBanco7(conta, uso);
      return true;
    case 756:
      // Leading zeros go first, so a code stored as "0012345" counts as five digits against the
      // six-wide box instead of seven. The digit follows without a hyphen.
      ag = AG(4) + u'/' + Z(LimparZerosEsquerda(cod), 6) + dCed();
      nn = Z(nosso, 7);
      if (comDigito) nn += u'-' + dv();
      cart = Z(t.Carteira, 1);
      esp = dm;
      uso = conta.UsoBanco.trimmed();
      return true;
    case 104:
      // The beneficiary's own flag, not the length of the code, chooses between the seven-wide and
      // six-wide box.
      ag = AG(4) + u'/' + CD(ced.Cedente7posicoes ? 7 : 6) + u'-' + dCed();
      nn = Z(nosso, 17) + u'-' + dv();
      cart = E(t.Carteira, 2);
      esp = Especie104(t.EspecieDocumento);
      uso = conta.UsoBanco.trimmed();
      return true;
    case 246:
    case 212:
    case 604:
      // The three banks differ in the agency box alone: 604 prints a four-wide agency followed by
      // its digit, the other two a five-wide agency without one. Everything below is shared, so a
      // change there reaches all three.
      if (n == 604)
        ag = AG(4) + ZC(t, Campo::DigitoAgencia, 1) + u'/' + CD(8) + ZC(t, Campo::DigitoCodigoCedente, 1);
      else
        ag = AG(5) + u'/' + CD(8) + dCed();
      nn = AG(4) + ZC(t, Campo::DigitoAgencia, 1) + u'/' + Z(t.Carteira, 3) + u'/' + Z(nosso, 10) + u'-' + dv();
      cart = Z(t.Carteira, 3);
      esp = dm;
      uso = conta.UsoBanco.trimmed();
      return true;
    case 643:
      ag = AG(4) + u'/' + CD(7);
      // The digit follows the number directly here, whereas bank 224, otherwise the same, puts a
      // hyphen before it.
      nn = AG(4) + u'/' + Z(t.Carteira, 3) + u'/' + Z(nosso, 10) + dv();
      cart = Z(t.Carteira, 3);
      esp = dm;
      uso = conta.UsoBanco;
      return true;
    case 224:
      ag = AG(4) + u'/' + CD(9) + dCed();
      nn = AG(4) + u'/' + Z(t.Carteira, 3) + u'/' + Z(nosso, 10) + u'-' + dv();
      cart = Z(t.Carteira, 3);
      esp = dm;
      uso = conta.UsoBanco;
      return true;
    case 21:
      ag = AG(4) + u'/' + CD(11) + u'-' + dCed();
      nn = Z(nosso, 8) + u'-' + dv();
      cart = Z(t.Carteira, 2);
      esp = dm;
      uso = conta.UsoBanco.trimmed();
      return true;
    case 329:
      // The box grows with the code instead of refusing it as CD would: five characters are set in
      // 7, nine characters in 9.
      ag = AG(4) + u'/' + Z(cod, LarguraCedente(ced)) + u'-' + dCed();
      // Only the first eleven characters are used, so a longer number is shortened from the right.
      nn = Z(nosso.left(11), 11) + u'-' + dv();
      cart = Z(t.Carteira, 3);
      esp = dm;
      UsoBanco7(conta, uso);
      return true;
    case 457:
      ag = AG(4) + u'-' + dAg() + u'/' + Z(cod, LarguraCedente(ced)) + u'-' + dCed();
      nn = Z(t.Carteira, 2) + u'/' + Z(nosso, 11) + u'-' + dv();
      cart = Z(t.Carteira, 2);
      esp = dm;
      uso = conta.UsoBanco;
      return true;
    case 94:
      ag = AG(4) + u'-' + dAg() + u'/' + Z(cod, LarguraCedente(ced)) + u'-' + dCed();
      nn = Z(nosso.left(10), 10) + u'-' + dv();
      cart = Z(t.Carteira, 2);
      esp = dm;
      UsoBanco7(conta, uso);
      return true;
    // Codes without a layout end here, and so would 237 and 399, whose classes write their own
    // boxes.
    default:
      return false;
  }
}

}  // namespace bankslip
