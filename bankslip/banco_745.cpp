// Rules of bank 745 (Citibank).
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

// Ends the free field with our number and its digit, both taken at 11 digits so that the digit
// matches the number beside it.
class TztBanco745 final : public TztRegraDigitos {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco745"); }
  QString GetNomeBanco() override { return QStringLiteral("CITIBANK"); }

  void DigitoEm(const TztTitulo& t, TztDigitos& d) override {
    d << DigitoDe(NossoNumero(t, 11), Dv11Base9);
  }

  void CampoLivreEm(const TztTitulo& t, TztDigitos& d) override {
    // 1 + 3 + 9 + 11 = 24; the digit appended next is the 25th and last.
    d << u'3' << ZC(t, Campo::Carteira, 3) << ZC(t, Campo::Convenio, 9) << NossoNumero(t, 11);
    DigitoEm(t, d);
  }

  ZT_SEM_ARQUIVOS_COBRANCA("retorno")
};

}  // namespace

void RegistrarBanco745() { Registrar<TztBanco745>(); }

}  // namespace bankslip::regras
