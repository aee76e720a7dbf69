// Rules of bank 347 (Sudameris).
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

class TztBanco347 final : public TztRegraDigitos {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco347"); }
  QString GetNomeBanco() override { return QStringLiteral("SUDAMERIS"); }

  void DigitoEm(const TztTitulo& t, TztDigitos& d) override {
    // Our number enters the bar code with 13 digits and its digit with the rightmost 6.
    CampoZ nn = NossoNumero(t, 13);
    nn.n = 6;
    TztDigitos base;
    base << ZC(t, Campo::Carteira, 2) << nn;
    d << Dv11(base);
  }

  void CampoLivreEm(const TztTitulo& t, TztDigitos& d) override {
    const CampoZ agencia = ZC(t, Campo::Agencia, 4);
    const CampoZ cedente = ZC(t, Campo::CodigoCedente, 7);
    CampoLivreComDigitao(d, agencia, cedente, NossoNumero(t, 13));
  }

  ZT_SEM_ARQUIVOS_COBRANCA("remessa")
};

}  // namespace

void RegistrarBanco347() { Registrar<TztBanco347>(); }

}  // namespace bankslip::regras
