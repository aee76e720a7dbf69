// Rules of bank 399 (HSBC: registered and unregistered collection, correspondent bank 637).
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

class TztBanco399 final : public TztRegraDigitos {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco399"); }

  bool PublicaOperacao(QStringView nome) const override {
    return nome.compare(QLatin1StringView("DataJuliano"), Qt::CaseInsensitive) == 0 ||
           TztRegraBanco::PublicaOperacao(nome);
  }

  QString GetNomeBanco() override { return QStringLiteral("HSBC"); }

  // Julian form of a date as the bank writes it: day of the year (three digits) and the last digit
  // of the year. The slip rules take the caller's DataJuliana instead.
  int DataJuliano(rtl::TDateTime DT) {
    int ano, mes, dia;
    rtl::DecodeDate(DT, ano, mes, dia);
    int diaDoAno = dia;
    for (int m = 1; m < mes; ++m) diaDoAno += rtl::DaysInMonth(ano, m);
    return diaDoAno * 10 + ano % 10;
  }

  void DigitoEm(const TztTitulo& t, TztDigitos& d) override {
    if (t.CobrancaRegistrada != 0) {
      TztDigitos n;
      n << NossoNumero(t, 10);
      d << Dv11(n, 7);
    } else {
      d << Dv11(t.NossoNumero);
    }
  }

  void CampoLivreEm(const TztTitulo& t, TztDigitos& d) override {
    const TztContaBancaria& conta = t.Cedente().ContaBancaria();
    if (t.CobrancaRegistrada != 0) {
      TztDigitos parteConta;
      // Without correspondent 637 the bank takes the account's rightmost five digits.
      if (conta.BancoCorrespondente != QLatin1StringView("637"))
        parteConta << ZD(t, Campo::Conta, 5) << ZC(t, Campo::DigitoConta, 2);
      else if (conta.DigitoConta.size() == 1)
        parteConta << ZC(t, Campo::Conta, 6) << conta.DigitoConta;
      else
        parteConta << ZC(t, Campo::Conta, 5) << conta.DigitoConta;
      d << NossoNumero(t, 10);
      DigitoEm(t, d);
      d << ZC(t, Campo::Agencia, 4) << parteConta << u"001";
      return;
    }
    // The last three characters of our number do not enter the bar code.
    const CampoZ numero = ParteNossoNumero(QStringView(t.NossoNumero).left(qMax<qsizetype>(0, t.NossoNumero.size() - 3)), 13);
    d << ZC(t, Campo::CodigoCedente, 7) << numero << ZC(t, Campo::DataJuliana, 4) << u'2';
  }

  void FormatarBoleto(const TztTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                      QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) override {
    AEspecieDocumento.clear();
    if (t.CobrancaRegistrada != 1) return;
    const TztContaBancaria& conta = t.Cedente().ContaBancaria();
    // The box reads as the bar code's account part: the account's rightmost five digits and a digit
    // of two without correspondent 637, six digits and the one-character digit with it.
    const bool correspondente637 = conta.BancoCorrespondente == QLatin1StringView("637");
    QString numeroConta, digitoConta;
    if (correspondente637 && conta.DigitoConta.size() == 1) {
      numeroConta = ZC(t, Campo::Conta, 6);
      digitoConta = conta.DigitoConta;
    } else {
      numeroConta = correspondente637 ? ZC(t, Campo::Conta, 5) : ZD(t, Campo::Conta, 5);
      digitoConta = ZC(t, Campo::DigitoConta, 2);
    }
    AAgenciaCodigoCedente = ZC(t, Campo::Agencia, 4) + u'/' + numeroConta + u'-' + digitoConta;
    ANossoNumero = Z(t.NossoNumero, 10) + u'-' + t.CalcularDigitoNossoNumero();
    AUsoBanco = conta.UsoBanco.trimmed();
  }

  ZT_SEM_ARQUIVOS_COBRANCA("retorno")
};

}  // namespace

void RegistrarBanco399() { Registrar<TztBanco399>(); }

}  // namespace bankslip::regras
