// Rules of bank 453 (Banco Rural: a fixed weight text).
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

class TztBanco453 final : public TztRegraDigitos {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco453"); }
  QString GetNomeBanco() override { return QStringLiteral("BANCO RURAL"); }

  void DigitoEm(const TztTitulo& t, TztDigitos& d) override {
    TztDigitos base;
    base << ZC(t, Campo::Agencia, 4) << ZC(t, Campo::TipoContrato, 2) << ZC(t, Campo::Contrato, 7)
         << ZC(t, Campo::DigitoContrato, 1) << NossoNumero(t, 7);
    const int r = Modulo10Rural(base.Vista());
    d << char16_t(u'0' + (r == 0 ? 0 : 10 - r));
  }

  // The agency takes three digits here and four in the digit's input.
  void CampoLivreEm(const TztTitulo& t, TztDigitos& d) override {
    d << u'0' << ZC(t, Campo::Agencia, 3) << ZC(t, Campo::TipoContrato, 2) << ZC(t, Campo::Contrato, 7)
      << ZC(t, Campo::DigitoContrato, 1) << NossoNumero(t, 7);
    DigitoEm(t, d);
    d << u"000";
  }

  ZT_SEM_ARQUIVOS_COBRANCA("retorno")
};

}  // namespace

void RegistrarBanco453() { Registrar<TztBanco453>(); }

}  // namespace bankslip::regras
