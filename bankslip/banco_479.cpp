// Rules of bank 479 (BankBoston).
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

// Writes our number in 14 digits in the free field but takes its digit from the 8-digit form.
class TztBanco479 final : public TztRegraDigitos {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco479"); }
  QString GetNomeBanco() override { return QStringLiteral("Bank Boston"); }

  void DigitoEm(const TztTitulo& t, TztDigitos& d) override {
    d << DigitoDe(NossoNumero(t, 8), Dv11Base9);
  }

  void CampoLivreEm(const TztTitulo& t, TztDigitos& d) override {
    // 9 + 14 = 23, and the digit and the closing 8 make 25, so widening one part means narrowing
    // another.
    d << ZC(t, Campo::CodigoCedente, 9) << NossoNumero(t, 14);
    DigitoEm(t, d);
    d << u'8';
  }

  ZT_SEM_ARQUIVOS_COBRANCA("retorno")
};

}  // namespace

void RegistrarBanco479() { Registrar<TztBanco479>(); }

}  // namespace bankslip::regras
