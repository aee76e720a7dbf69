// Rules of bank 212 (Banco Original): the digit and free field of bank 707's layout.
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

class TztBanco212 final : public TztLayout707 {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco212"); }
  QString GetNomeBanco() override { return QStringLiteral(" Banco Original S/A"); }
  ZT_SEM_ARQUIVOS_COBRANCA("retorno")
};

}  // namespace

void RegistrarBanco212() { Registrar<TztBanco212>(); }

}  // namespace bankslip::regras
