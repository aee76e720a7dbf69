// Rules of bank 001 (Banco do Brasil).
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

// Writes bank 001's digit of our number and the 25-digit free field of the bar code, with
// Convenio7 choosing the width in both, so that they agree on 17 or 11 digits.
class TztBanco001 final : public TztRegraDigitos {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco001"); }
  QString GetNomeBanco() override { return QStringLiteral("Banco do Brasil SA"); }

  // Agreements of exactly seven characters carry a 17-digit our number.
  static bool Convenio7(const TztTitulo& t) { return t.Cedente().CodigoConvenio.size() == 7; }

  void DigitoEm(const TztTitulo& t, TztDigitos& d) override {
    d << DigitoDe(NossoNumero(t, Convenio7(t) ? 17 : 11), Dv11Base9);
  }

  void CampoLivreEm(const TztTitulo& t, TztDigitos& d) override {
    if (Convenio7(t)) {
      // 6 zeros + 17 + 2 = 25, which leaves no room for agency and beneficiary code; the other
      // layout reaches 25 as 11 + 4 + 8 + 2.
      d << u"000000" << NossoNumero(t, 17) << ZC(t, Campo::Carteira, 2);
      return;
    }
    d << NossoNumero(t, 11) << ZC(t, Campo::Agencia, 4) << ZC(t, Campo::CodigoCedente, 8) << ZC(t, Campo::Carteira, 2);
  }

  ZT_SEM_ARQUIVOS_COBRANCA("retorno")
};

}  // namespace

void RegistrarBanco001() { Registrar<TztBanco001>(); }

}  // namespace bankslip::regras
