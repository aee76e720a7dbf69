// Rules of bank 094 (Finaxis).
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

class TztBanco094 final : public TztRegraDigitos {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco094"); }
  QString GetNomeBanco() override { return QStringLiteral("Banco FINAXIS"); }

  void DigitoEm(const TztTitulo& t, TztDigitos& d) override {
    TztDigitos base;
    base << ZC(t, Campo::Carteira, 2) << NossoNumero(t, 10);
    d << DvRegraP(base);
  }

  void CampoLivreEm(const TztTitulo& t, TztDigitos& d) override {
    d << ZC(t, Campo::CodigoCedente, 12) << NossoNumero(t, 10) << ZC(t, Campo::Carteira, 2) << u'3';
  }

  // No remittance or return files: nothing is written or read.
};

}  // namespace

void RegistrarBanco094() { Registrar<TztBanco094>(); }

}  // namespace bankslip::regras
