// Rules of bank 422 (Safra).
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

class TztBanco422 final : public TztRegraBanco {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco422"); }
  QString GetNomeBanco() override { return QStringLiteral("Banco Safra"); }

  QString CalcularDigitoNossoNumero(const TztTitulo& t) override {
    return Modulo11Safra(NossoNumeroCampo(t, 8, CodigoBanco()));
  }

  QString GetCampoLivreCodigoBarra(const TztTitulo& t) override {
    return QStringLiteral("7") + ZC(t, Campo::Agencia, 5) + ZC(t, Campo::Conta, 8) +
           ZC(t, Campo::DigitoCodigoCedente, 1) + NossoNumeroCampo(t, 8, CodigoBanco()) +
           t.CalcularDigitoNossoNumero() + u'2';
  }

  ZT_SEM_ARQUIVOS_COBRANCA("retorno")
};

}  // namespace

void RegistrarBanco422() { Registrar<TztBanco422>(); }

}  // namespace bankslip::regras
