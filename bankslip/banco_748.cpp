// Rules of bank 748 (Sicredi: collection type and a digit over the whole field).
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

class TztBanco748 final : public TztRegraDigitos {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco748"); }
  QString GetNomeBanco() override { return QStringLiteral("SICREDI"); }

  // Beneficiary code (its rightmost five digits, as the bank takes it), or the account number when
  // those are all zeros, written into d.
  static void CodigoBeneficiario(const TztTitulo& t, TztDigitos& d) {
    const qsizetype inicio = d.Tamanho();
    d << ZD(t, Campo::CodigoCedente, 5);
    if (d.Vista().mid(inicio) != QLatin1StringView("00000")) return;
    d.Encurtar(inicio);
    d << ZC(t, Campo::Conta, 5);
  }

  void DigitoEm(const TztTitulo& t, TztDigitos& d) override {
    TztDigitos base;
    base << ZC(t, Campo::Agencia, 4) << ZC(t, Campo::PostoAgencia, 2);
    CodigoBeneficiario(t, base);
    base << NossoNumero(t, 8);
    d << Dv11(base);
  }

  void CampoLivreEm(const TztTitulo& t, TztDigitos& d) override {
    TztDigitos numero;
    numero << t.NossoNumero;
    DigitoEm(t, numero);
    const CampoZ numero9 = ParteNossoNumero(numero, 9);
    TztDigitos corpo;
    corpo << (t.CobrancaRegistrada == 1 ? u'1' : u'3') << ZC(t, Campo::Carteira, 1) << numero9 << ZC(t, Campo::Agencia, 4)
          << ZC(t, Campo::PostoAgencia, 2);
    CodigoBeneficiario(t, corpo);
    corpo << u"10";
    d << corpo << Dv11(corpo);
  }

  // No remittance or return files: nothing is written or read.
};

}  // namespace

void RegistrarBanco748() { Registrar<TztBanco748>(); }

}  // namespace bankslip::regras
