// Rules of bank 453 (Banco Rural: a fixed weight text).
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

class TztBanco453 final : public TztRegraBanco {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco453"); }
  QString GetNomeBanco() override { return QStringLiteral("BANCO RURAL"); }

  QString CalcularDigitoNossoNumero(const TztTitulo& t) override {
    const QString base = ZC(t, Campo::Agencia, 4) + ZC(t, Campo::TipoContrato, 2) + ZC(t, Campo::Contrato, 7) +
                         ZC(t, Campo::DigitoContrato, 1) + NossoNumeroCampo(t, 7, CodigoBanco());
    const int r = Modulo10Rural(base);
    return QString::number(r == 0 ? 0 : 10 - r);
  }

  // The agency takes three digits here and four in the digit's input.
  QString GetCampoLivreCodigoBarra(const TztTitulo& t) override {
    return u'0' + ZC(t, Campo::Agencia, 3) + ZC(t, Campo::TipoContrato, 2) + ZC(t, Campo::Contrato, 7) +
           ZC(t, Campo::DigitoContrato, 1) + NossoNumeroCampo(t, 7, CodigoBanco()) + t.CalcularDigitoNossoNumero() +
           QStringLiteral("000");
  }

  ZT_SEM_ARQUIVOS_COBRANCA("retorno")
};

}  // namespace

void RegistrarBanco453() { Registrar<TztBanco453>(); }

}  // namespace bankslip::regras
