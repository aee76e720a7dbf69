// Rules of bank 356 (Banco Real ABN AMRO).
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

class TztBanco356 final : public TztRegraDigitos {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco356"); }
  QString GetNomeBanco() override { return QStringLiteral("Banco Real ABN AMRO"); }

  void DigitoEm(const TztTitulo& t, TztDigitos& d) override { DigitoLayout275(t, d, NossoNumero(t, 15)); }

  // The check digit in the free field is the bank's "digitão" over number, agency and account.
  void CampoLivreEm(const TztTitulo& t, TztDigitos& d) override {
    const CampoZ agencia = ZC(t, Campo::Agencia, 4);
    const CampoZ numeroConta = ZC(t, Campo::Conta, 7);
    CampoLivreComDigitao(d, agencia, numeroConta, NossoNumero(t, 13));
  }

  ZT_SEM_ARQUIVOS_COBRANCA("retorno")
};

}  // namespace

void RegistrarBanco356() { Registrar<TztBanco356>(); }

}  // namespace bankslip::regras
