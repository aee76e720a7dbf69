// Rules of bank 422 (Safra).
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

// Takes Safra's digit over our number in 8 digits and sets number and digit side by side in a free
// field that opens with 7 and closes with 2.
class TztBanco422 final : public TztRegraDigitos {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco422"); }
  QString GetNomeBanco() override { return QStringLiteral("Banco Safra"); }

  void DigitoEm(const TztTitulo& t, TztDigitos& d) override {
    d << DigitoDe(NossoNumero(t, 8), Dv11Safra);
  }

  void CampoLivreEm(const TztTitulo& t, TztDigitos& d) override {
    // 1 + 5 + 8 + 1 + 8 = 23; the digit and the closing 2 make 25.
    d << u'7' << ZC(t, Campo::Agencia, 5) << ZC(t, Campo::Conta, 8) << ZC(t, Campo::DigitoCodigoCedente, 1)
      << NossoNumero(t, 8);
    DigitoEm(t, d);
    d << u'2';
  }

  ZT_SEM_ARQUIVOS_COBRANCA("retorno")
};

}  // namespace

void RegistrarBanco422() { Registrar<TztBanco422>(); }

}  // namespace bankslip::regras
