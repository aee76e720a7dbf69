// Rules of bank 457 (UY3).
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

// Same digit and free field as bank 329.
class TztBanco457 final : public TztLayout329 {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco457"); }
  QString GetNomeBanco() override { return QStringLiteral("UY3"); }
  // No remittance or return files: nothing is written or read.
};

}  // namespace

void RegistrarBanco457() { Registrar<TztBanco457>(); }

}  // namespace bankslip::regras
