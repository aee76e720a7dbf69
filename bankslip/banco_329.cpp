// Rules of bank 329 (QI SCD).
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

void TztLayout329::DigitoEm(const TztTitulo& t, TztDigitos& d) {
  TztDigitos base;
  base << ZC(t, Campo::Carteira, 2) << NossoNumero(t, 11);
  d << DvRegraP(base);
}

void TztLayout329::CampoLivreEm(const TztTitulo& t, TztDigitos& d) {
  d << ZC(t, Campo::Agencia, 4) << ZC(t, Campo::Carteira, 2) << NossoNumero(t, 11) << ZC(t, Campo::Conta, 7) << u'0';
}

namespace {

class TztBanco329 final : public TztLayout329 {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco329"); }
  QString GetNomeBanco() override { return QStringLiteral("QI SCD"); }
  // No remittance or return files: nothing is written or read.
};

}  // namespace

void RegistrarBanco329() { Registrar<TztBanco329>(); }

}  // namespace bankslip::regras
