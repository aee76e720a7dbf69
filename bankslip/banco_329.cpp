// Rules of bank 329 (QI SCD).
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

QString DigitoLayout329(const TztTitulo& t, const QString& codigoBanco) {
  return DigitoRegraP(ZC(t, Campo::Carteira, 2) + NossoNumeroCampo(t, 11, codigoBanco));
}

QString CampoLivreLayout329(const TztTitulo& t, const QString& codigoBanco) {
  return ZC(t, Campo::Agencia, 4) + ZC(t, Campo::Carteira, 2) + NossoNumeroCampo(t, 11, codigoBanco) +
         ZC(t, Campo::Conta, 7) + u'0';
}

namespace {

class TztBanco329 final : public TztRegraBanco {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco329"); }
  QString GetNomeBanco() override { return QStringLiteral("QI SCD"); }
  QString GetCampoLivreCodigoBarra(const TztTitulo& t) override { return CampoLivreLayout329(t, CodigoBanco()); }
  QString CalcularDigitoNossoNumero(const TztTitulo& t) override { return DigitoLayout329(t, CodigoBanco()); }
  // No remittance or return files: nothing is written or read.
};

}  // namespace

void RegistrarBanco329() { Registrar<TztBanco329>(); }

}  // namespace bankslip::regras
