// Rules of bank 004 (Banco do Nordeste).
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

class TztBanco004 final : public TztRegraBanco {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco004"); }
  QString GetNomeBanco() override { return QStringLiteral("BANCO DO NORDESTE"); }

  QString CalcularDigitoNossoNumero(const TztTitulo& t) override {
    return Modulo11Base9(NossoNumeroCampo(t, 7, CodigoBanco()));
  }

  QString GetCampoLivreCodigoBarra(const TztTitulo& t) override {
    return ZC(t, Campo::Agencia, 4) + ZC(t, Campo::Conta, 7) + ZC(t, Campo::DigitoConta, 1) +
           NossoNumeroCampo(t, 7, CodigoBanco()) + t.CalcularDigitoNossoNumero() + ZC(t, Campo::Carteira, 2) +
           QStringLiteral("000");
  }

  ZT_SEM_ARQUIVOS_COBRANCA("retorno")
};

}  // namespace

void RegistrarBanco004() { Registrar<TztBanco004>(); }

}  // namespace bankslip::regras
