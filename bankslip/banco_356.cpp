// Rules of bank 356 (Banco Real ABN AMRO).
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

class TztBanco356 final : public TztRegraBanco {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco356"); }
  QString GetNomeBanco() override { return QStringLiteral("Banco Real ABN AMRO"); }

  QString CalcularDigitoNossoNumero(const TztTitulo& t) override { return DigitoLayout275(t, CodigoBanco()); }

  // The check digit in the free field is the bank's "digitão" over number, agency and account.
  QString GetCampoLivreCodigoBarra(const TztTitulo& t) override {
    const QString agencia = ZC(t, Campo::Agencia, 4);
    const QString numeroConta = ZC(t, Campo::Conta, 7);
    const QString nn = NossoNumeroCampo(t, 13, CodigoBanco());
    return agencia + numeroConta + Modulo10(nn + agencia + numeroConta) + nn;
  }

  ZT_SEM_ARQUIVOS_COBRANCA("retorno")
};

}  // namespace

void RegistrarBanco356() { Registrar<TztBanco356>(); }

}  // namespace bankslip::regras
