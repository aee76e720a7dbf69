// Rules of bank 094 (Finaxis).
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

class TztBanco094 final : public TztRegraBanco {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco094"); }
  QString GetNomeBanco() override { return QStringLiteral("Banco FINAXIS"); }

  QString CalcularDigitoNossoNumero(const TztTitulo& t) override {
    return DigitoRegraP(ZC(t, Campo::Carteira, 2) + NossoNumeroCampo(t, 10, CodigoBanco()));
  }

  QString GetCampoLivreCodigoBarra(const TztTitulo& t) override {
    return ZC(t, Campo::CodigoCedente, 12) + NossoNumeroCampo(t, 10, CodigoBanco()) + ZC(t, Campo::Carteira, 2) + u'3';
  }

  // No remittance or return files: nothing is written or read.
};

}  // namespace

void RegistrarBanco094() { Registrar<TztBanco094>(); }

}  // namespace bankslip::regras
