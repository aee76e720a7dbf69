// Rules of bank 604 (Banco Industrial do Brasil): the digit and free field of bank 707's layout.
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

class TztBanco604 final : public TztLayout707 {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco604"); }
  QString GetNomeBanco() override { return QStringLiteral("BANCO INDUSTRIAL DO BRASIL"); }
  ZT_SEM_ARQUIVOS_COBRANCA("remessa")
};

}  // namespace

void RegistrarBanco604() { Registrar<TztBanco604>(); }

}  // namespace bankslip::regras
