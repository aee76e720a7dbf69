// Rules of bank 643 (Banco Pine): the digit and free field of bank 707's layout.
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

class TztBanco643 final : public TztLayout707 {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco643"); }
  QString GetNomeBanco() override { return QStringLiteral("Banco Pine S/A"); }
  ZT_SEM_ARQUIVOS_COBRANCA("retorno")
};

}  // namespace

void RegistrarBanco643() { Registrar<TztBanco643>(); }

}  // namespace bankslip::regras
