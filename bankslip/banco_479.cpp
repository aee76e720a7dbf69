// Rules of bank 479 (BankBoston).
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

class TztBanco479 final : public TztRegraBanco {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco479"); }
  QString GetNomeBanco() override { return QStringLiteral("Bank Boston"); }

  QString CalcularDigitoNossoNumero(const TztTitulo& t) override {
    return Modulo11Base9(NossoNumeroCampo(t, 8, CodigoBanco()));
  }

  QString GetCampoLivreCodigoBarra(const TztTitulo& t) override {
    return ZC(t, Campo::CodigoCedente, 9) + NossoNumeroCampo(t, 14, CodigoBanco()) + t.CalcularDigitoNossoNumero() +
           u'8';
  }

  ZT_SEM_ARQUIVOS_COBRANCA("retorno")
};

}  // namespace

void RegistrarBanco479() { Registrar<TztBanco479>(); }

}  // namespace bankslip::regras
