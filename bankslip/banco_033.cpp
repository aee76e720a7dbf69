// Rules of bank 033 (Santander).
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

class TztBanco033 final : public TztRegraDigitos {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco033"); }
  QString GetNomeBanco() override { return QStringLiteral("Santander"); }

  // Our number in 12 digits when it has more than 7 characters, else in 7.
  CampoZ NossoNumeroSantander(const TztTitulo& t) const { return NossoNumero(t, t.NossoNumero.size() > 7 ? 12 : 7); }

  void DigitoEm(const TztTitulo& t, TztDigitos& d) override {
    d << DigitoDe(NossoNumeroSantander(t), Dv11Base9);
  }

  // Our number of 7 digits takes 12 in the free field.
  void CampoLivreEm(const TztTitulo& t, TztDigitos& d) override {
    const CampoZ n = NossoNumeroSantander(t);
    d << u'9' << ZC(t, Campo::CodigoCedente, 7);
    if (n.n == 7) d << u"00000";
    d << n;
    DigitoEm(t, d);
    d << u'0' << ZC(t, Campo::Carteira, 3);
  }

  ZT_SEM_ARQUIVOS_COBRANCA("retorno")
};

}  // namespace

void RegistrarBanco033() { Registrar<TztBanco033>(); }

}  // namespace bankslip::regras
