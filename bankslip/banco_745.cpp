// Rules of bank 745 (Citibank).
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

class TztBanco745 final : public TztRegraBanco {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco745"); }
  QString GetNomeBanco() override { return QStringLiteral("CITIBANK"); }

  QString CalcularDigitoNossoNumero(const TztTitulo& t) override {
    return Modulo11Base9(NossoNumeroCampo(t, 11, CodigoBanco()));
  }

  QString GetCampoLivreCodigoBarra(const TztTitulo& t) override {
    return QStringLiteral("3") + ZC(t, Campo::Carteira, 3) + ZC(t, Campo::Convenio, 9) +
           NossoNumeroCampo(t, 11, CodigoBanco()) + t.CalcularDigitoNossoNumero();
  }

  ZT_SEM_ARQUIVOS_COBRANCA("retorno")
};

}  // namespace

void RegistrarBanco745() { Registrar<TztBanco745>(); }

}  // namespace bankslip::regras
