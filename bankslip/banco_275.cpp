// Rules of bank 275 (Banco Real).
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

// Computes a modulus 10 digit over our number, agency and account, with the caller setting the
// number's width; the function stays outside the unnamed namespace because bank 356 uses it too.
void DigitoLayout275(const TztTitulo& t, TztDigitos& d, const CampoZ& nossoNumero) {
  TztDigitos base;
  base << nossoNumero << ZC(t, Campo::Agencia, 4) << ZC(t, Campo::Conta, 7);
  d << Dv10(base);
}

namespace {

class TztBanco275 final : public TztRegraDigitos {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco275"); }
  QString GetNomeBanco() override { return QStringLiteral("Banco Real S.A."); }

  void DigitoEm(const TztTitulo& t, TztDigitos& d) override { DigitoLayout275(t, d, NossoNumero(t, 15)); }

  void CampoLivreEm(const TztTitulo& t, TztDigitos& d) override {
    // 4 + 7 + 1 + 13 = 25: our number is two digits narrower here than in DigitoEm, whose digit is
    // not written.
    d << ZC(t, Campo::Agencia, 4) << ZC(t, Campo::Conta, 7) << ZC(t, Campo::DigitoConta, 1) << NossoNumero(t, 13);
  }

  ZT_SEM_ARQUIVOS_COBRANCA("retorno")
};

}  // namespace

void RegistrarBanco275() { Registrar<TztBanco275>(); }

}  // namespace bankslip::regras
