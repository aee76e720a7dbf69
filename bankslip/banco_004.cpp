// Rules of bank 004 (Banco do Nordeste).
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

// Builds bank 004's digit and free field from our number in 7 digits, the field taking its digit
// from DigitoEm so that the two cannot differ.
class TztBanco004 final : public TztRegraDigitos {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco004"); }
  QString GetNomeBanco() override { return QStringLiteral("BANCO DO NORDESTE"); }

  void DigitoEm(const TztTitulo& t, TztDigitos& d) override {
    d << DigitoDe(NossoNumero(t, 7), Dv11Base9);
  }

  void CampoLivreEm(const TztTitulo& t, TztDigitos& d) override {
    d << ZC(t, Campo::Agencia, 4) << ZC(t, Campo::Conta, 7) << ZC(t, Campo::DigitoConta, 1) << NossoNumero(t, 7);
    // Appends at the end of d, so it must run between our number and the portfolio: 4 + 7 + 1 + 7
    // + 1 + 2 + 3 = 25.
    DigitoEm(t, d);
    d << ZC(t, Campo::Carteira, 2) << u"000";
  }

  ZT_SEM_ARQUIVOS_COBRANCA("retorno")
};

}  // namespace

void RegistrarBanco004() { Registrar<TztBanco004>(); }

}  // namespace bankslip::regras
