// Rules of bank 707 (Daycoval). Banks 246, 212, 643, 224 and 604 use the same digit and free field.
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

QString DigitoLayout707(const TztTitulo& t, const QString& codigoBanco) {
  return Modulo10(ZC(t, Campo::Agencia, 4) + ZC(t, Campo::Carteira, 3) +
                  NossoNumeroCampo(t, 10, codigoBanco));
}

QString CampoLivreLayout707(const TztTitulo& t, const QString& codigoBanco) {
  return ZC(t, Campo::Agencia, 4) + ZC(t, Campo::Carteira, 3) + ZC(t, Campo::Convenio, 7) +
         NossoNumeroCampo(t, 10, codigoBanco) + t.CalcularDigitoNossoNumero();
}

namespace {

class TztBanco707 final : public TztRegraBanco {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco707"); }
  QString GetNomeBanco() override { return QStringLiteral("DAYCOVAL"); }
  QString GetCampoLivreCodigoBarra(const TztTitulo& t) override { return CampoLivreLayout707(t, CodigoBanco()); }
  QString CalcularDigitoNossoNumero(const TztTitulo& t) override { return DigitoLayout707(t, CodigoBanco()); }
  // No remittance or return files: nothing is written or read.
};

}  // namespace

void RegistrarBanco707() { Registrar<TztBanco707>(); }

}  // namespace bankslip::regras
