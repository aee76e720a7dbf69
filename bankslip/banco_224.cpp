// Rules of bank 224 (Banco Fibra): the digit and free field of bank 707's layout.
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

class TztBanco224 final : public TztLayout707 {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco224"); }
  QString GetNomeBanco() override { return QStringLiteral("BANCO FIBRA"); }
  // No remittance or return files: nothing is written or read.
};

}  // namespace

void RegistrarBanco224() { Registrar<TztBanco224>(); }

}  // namespace bankslip::regras
