// Rules of bank 033 (Santander).
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

class TztBanco033 final : public TztRegraBanco {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco033"); }
  QString GetNomeBanco() override { return QStringLiteral("Santander"); }

  // Our number in 12 digits when it has more than 7 characters, else in 7.
  QString NossoNumeroSantander(const TztTitulo& t) {
    return NossoNumeroCampo(t, t.NossoNumero.size() > 7 ? 12 : 7, CodigoBanco());
  }

  QString CalcularDigitoNossoNumero(const TztTitulo& t) override { return Modulo11Base9(NossoNumeroSantander(t)); }

  QString GetCampoLivreCodigoBarra(const TztTitulo& t) override {
    QString n = NossoNumeroSantander(t);
    if (n.size() == 7) n.prepend(QStringLiteral("00000"));
    return QStringLiteral("9") + ZC(t, Campo::CodigoCedente, 7) + n + t.CalcularDigitoNossoNumero() + u'0' +
           ZC(t, Campo::Carteira, 3);
  }

  ZT_SEM_ARQUIVOS_COBRANCA("retorno")
};

}  // namespace

void RegistrarBanco033() { Registrar<TztBanco033>(); }

}  // namespace bankslip::regras
