// Rules of bank 409 (Unibanco: due date in the free field and a second digit).
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

class TztBanco409 final : public TztRegraBanco {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco409"); }
  QString GetNomeBanco() override { return QStringLiteral("UNIBANCO"); }

  QString CalcularDigitoNossoNumero(const TztTitulo& t) override {
    return Modulo11Base9(NossoNumeroCampo(t, 10, CodigoBanco()));
  }

  QString GetCampoLivreCodigoBarra(const TztTitulo& t) override {
    const QString nn = NossoNumeroCampo(t, 10, CodigoBanco());
    const QString d1 = Modulo11Base9(nn);
    const QString d2 = Modulo11Base9(u'1' + nn + d1);
    return QStringLiteral("04") + DataAAMMDD(t.DataVencimento) + ZC(t, Campo::Agencia, 4) +
           ZC(t, Campo::DigitoAgencia, 1) + nn + d1 + d2;
  }

  ZT_SEM_ARQUIVOS_COBRANCA("retorno")
};

}  // namespace

void RegistrarBanco409() { Registrar<TztBanco409>(); }

}  // namespace bankslip::regras
