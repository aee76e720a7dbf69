// Rules of bank 275 (Banco Real).
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

QString DigitoLayout275(const TztTitulo& t, const QString& codigoBanco) {
  return Modulo10(NossoNumeroCampo(t, 15, codigoBanco) + ZC(t, Campo::Agencia, 4) + ZC(t, Campo::Conta, 7));
}

namespace {

class TztBanco275 final : public TztRegraBanco {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco275"); }
  QString GetNomeBanco() override { return QStringLiteral("Banco Real S.A."); }

  QString CalcularDigitoNossoNumero(const TztTitulo& t) override { return DigitoLayout275(t, CodigoBanco()); }

  QString GetCampoLivreCodigoBarra(const TztTitulo& t) override {
    return ZC(t, Campo::Agencia, 4) + ZC(t, Campo::Conta, 7) + ZC(t, Campo::DigitoConta, 1) +
           NossoNumeroCampo(t, 13, CodigoBanco());
  }

  ZT_SEM_ARQUIVOS_COBRANCA("retorno")
};

}  // namespace

void RegistrarBanco275() { Registrar<TztBanco275>(); }

}  // namespace bankslip::regras
