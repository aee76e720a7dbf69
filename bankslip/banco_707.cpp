// Rules of bank 707 (Daycoval). Banks 246, 212, 643, 224 and 604 use the same digit and free field.
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

void TztLayout707::DigitoEm(const TztTitulo& t, TztDigitos& d) {
  TztDigitos base;
  base << ZC(t, Campo::Agencia, 4) << ZC(t, Campo::Carteira, 3) << NossoNumero(t, 10);
  d << Dv10(base);
}

void TztLayout707::CampoLivreEm(const TztTitulo& t, TztDigitos& d) {
  d << ZC(t, Campo::Agencia, 4) << ZC(t, Campo::Carteira, 3) << ZC(t, Campo::Convenio, 7) << NossoNumero(t, 10);
  DigitoEm(t, d);
}

namespace {

class TztBanco707 final : public TztLayout707 {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco707"); }
  QString GetNomeBanco() override { return QStringLiteral("DAYCOVAL"); }
  // No remittance or return files: nothing is written or read.
};

}  // namespace

void RegistrarBanco707() { Registrar<TztBanco707>(); }

}  // namespace bankslip::regras
