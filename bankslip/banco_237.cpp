// Rules of bank 237 (Bradesco), also for slips issued through its correspondent banks: the account's
// BancoCorrespondente selects the variant (empty: Bradesco's own slip).
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

class TztBanco237 final : public TztRegraDigitos {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco237"); }

  QString GetNomeBanco() override { return QStringLiteral("BRADESCO S.A."); }

  // Through Safra: the current year, our number in 8 digits and Safra's digit of it.
  void NossoNumeroSafra(const TztTitulo& t, TztDigitos& d) const {
    const CampoZ nn = NossoNumero(t, 8);
    EscreverAnoCorrente2(d);
    TztDigitos n;
    n << nn;
    d << n << Dv11Safra(n);
  }

  void CampoLivreEm(const TztTitulo& t, TztDigitos& d) override {
    const QString& correspondente = t.Cedente().ContaBancaria().BancoCorrespondente;
    d << ZC(t, Campo::Agencia, 4) << ZC(t, Campo::Carteira, 2);
    if (correspondente == QLatin1StringView("422")) {
      NossoNumeroSafra(t, d);
      d << ZC(t, Campo::Conta, 7);
    } else if (correspondente == QLatin1StringView("229") || correspondente == QLatin1StringView("707")) {
      d << NossoNumero(t, 11) << ZC(t, Campo::CodigoCedente, 7);
    } else {
      d << NossoNumero(t, 11) << ZC(t, Campo::Conta, 7);
    }
    d << u'0';
  }

  void DigitoEm(const TztTitulo& t, TztDigitos& d) override {
    const TztContaBancaria& conta = t.Cedente().ContaBancaria();
    const QString& correspondente = conta.BancoCorrespondente;
    TztDigitos base;
    base << ZC(t, Campo::Carteira, 2);
    if (correspondente == QLatin1StringView("320")) {
      // The correspondent agency enters the digit with its rightmost two digits only.
      const QString& agencia = conta.CodigoAgenciaCorrespondente;
      ConferirCampo(agencia, static_cast<int>(agencia.size()), Campo::AgenciaCorrespondente, t);
      base << Z(agencia, 2) << NossoNumero(t, 9);
    } else if (correspondente == QLatin1StringView("422")) {
      NossoNumeroSafra(t, base);
    } else {
      base << NossoNumero(t, 11);
    }
    d << DvRegraP(base);
  }

  void FormatarBoleto(const TztTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                      QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) override {
    const TztCedente& cedente = t.Cedente();
    const TztContaBancaria& conta = cedente.ContaBancaria();
    const QString& correspondente = conta.BancoCorrespondente;
    // A long beneficiary code is never cut; a digit of more than one character is refused.
    const int largura = qMax<int>(7, cedente.CodigoCedente.size());
    AAgenciaCodigoCedente = ZC(t, Campo::Agencia, 4) + u'-' + DigitoImpresso(Campo::DigitoAgencia, t) + u'/' +
                            Z(cedente.CodigoCedente, largura) + u'-' + DigitoImpresso(Campo::DigitoCodigoCedente, t);

    if (correspondente.isEmpty() && conta.NossoNumeroRegraPadrao == 1) {
      ANossoNumero = Z(t.Carteira, 3) + u'/' + Z(t.NossoNumero.left(4), 4) + u'/' + Z(t.NossoNumero, 7) + u'-' +
                     t.CalcularDigitoNossoNumero();
      ACarteira = Z(t.Carteira, 3);
      AEspecieDocumento = QStringLiteral("DM");
      if (!conta.UsoBanco.trimmed().isEmpty()) AUsoBanco = Z(conta.UsoBanco, 7);
    } else if (correspondente != QLatin1StringView("422")) {
      ANossoNumero = Z(t.Carteira, 2) + u'/' + Z(t.NossoNumero, 11) + u'-' + t.CalcularDigitoNossoNumero();
      ACarteira = Z(t.Carteira, 2);
      AEspecieDocumento = QStringLiteral("DM");
      AUsoBanco = conta.UsoBanco;
    } else {
      ANossoNumero = Z(t.Carteira, 2) + u'/' + AnoCorrente2() + Z(t.NossoNumero, 8) + Modulo11Safra(t.NossoNumero) +
                     u'-' + t.CalcularDigitoNossoNumero();
      ACarteira = Z(t.Carteira, 2);
      AEspecieDocumento = QStringLiteral("DM");
      const QString uso = conta.UsoBanco.trimmed();
      AUsoBanco = uso.isEmpty() ? QStringLiteral("CIP130") : uso;
    }
  }

  // No remittance or return files: nothing is written or read.
};

}  // namespace

void RegistrarBanco237() { Registrar<TztBanco237>(); }

}  // namespace bankslip::regras
