// Rules of bank 347 (Sudameris).
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

class TztBanco347 final : public TztRegraBanco {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco347"); }
  QString GetNomeBanco() override { return QStringLiteral("SUDAMERIS"); }

  QString CalcularDigitoNossoNumero(const TztTitulo& t) override {
    // Our number enters the bar code with 13 digits and its digit with the rightmost 6.
    ConferirLarguraNossoNumero(t.NossoNumero, 13, CodigoBanco());
    return Modulo11Base9(ZC(t, Campo::Carteira, 2) + Z(t.NossoNumero, 6));
  }

  QString GetCampoLivreCodigoBarra(const TztTitulo& t) override {
    const QString agencia = ZC(t, Campo::Agencia, 4);
    const QString cedente = ZC(t, Campo::CodigoCedente, 7);
    const QString nn = NossoNumeroCampo(t, 13, CodigoBanco());
    return agencia + cedente + Modulo10(nn + agencia + cedente) + nn;
  }

  ZT_SEM_ARQUIVOS_COBRANCA("remessa")
};

}  // namespace

void RegistrarBanco347() { Registrar<TztBanco347>(); }

}  // namespace bankslip::regras
