// Rules of bank 409 (Unibanco: due date in the free field and a second digit).
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

// Builds a free field from the due date, the agency and our number with two chained digits, the
// second computed over the first.
class TztBanco409 final : public TztRegraDigitos {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco409"); }
  QString GetNomeBanco() override { return QStringLiteral("UNIBANCO"); }

  void DigitoEm(const TztTitulo& t, TztDigitos& d) override {
    d << DigitoDe(NossoNumero(t, 10), Dv11Base9);
  }

  void CampoLivreEm(const TztTitulo& t, TztDigitos& d) override {
    TztDigitos n;
    n << u'1' << NossoNumero(t, 10);
    // Skipping the leading 1 makes this digit cover our number alone; d2 then covers the 1, our
    // number and this digit.
    n << Dv11(n.Vista().mid(1));
    const char16_t d2 = Dv11(n);
    d << u"04";
    EscreverAAMMDD(d, t.DataVencimento);
    // The leading 1 is dropped again: 2 + 6 + 4 + 1 + 11 + 1 = 25.
    d << ZC(t, Campo::Agencia, 4) << ZC(t, Campo::DigitoAgencia, 1) << n.Vista().mid(1) << d2;
  }

  ZT_SEM_ARQUIVOS_COBRANCA("retorno")
};

}  // namespace

void RegistrarBanco409() { Registrar<TztBanco409>(); }

}  // namespace bankslip::regras
