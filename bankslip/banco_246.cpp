// Rules of bank 246 (ABC do Brasil): the digit and free field of bank 707's layout.
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

class TztBanco246 final : public TztLayout707 {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco246"); }
  QString GetNomeBanco() override { return QStringLiteral("ABC do Brasil"); }
  ZT_SEM_ARQUIVOS_COBRANCA("retorno")
};

}  // namespace

void RegistrarBanco246() { Registrar<TztBanco246>(); }

}  // namespace bankslip::regras
