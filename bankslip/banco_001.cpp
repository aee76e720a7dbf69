// Rules of bank 001 (Banco do Brasil).
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

class TztBanco001 final : public TztRegraBanco {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco001"); }
  QString GetNomeBanco() override { return QStringLiteral("Banco do Brasil SA"); }

  // Agreements of exactly seven characters carry a 17-digit our number.
  static bool Convenio7(const TztTitulo& t) { return t.Cedente().CodigoConvenio.size() == 7; }

  QString CalcularDigitoNossoNumero(const TztTitulo& t) override {
    return Modulo11Base9(NossoNumeroCampo(t, Convenio7(t) ? 17 : 11, CodigoBanco()));
  }

  QString GetCampoLivreCodigoBarra(const TztTitulo& t) override {
    if (Convenio7(t)) return QStringLiteral("000000") + NossoNumeroCampo(t, 17, CodigoBanco()) + ZC(t, Campo::Carteira, 2);
    return NossoNumeroCampo(t, 11, CodigoBanco()) + ZC(t, Campo::Agencia, 4) +
           ZC(t, Campo::CodigoCedente, 8) + ZC(t, Campo::Carteira, 2);
  }

  ZT_SEM_ARQUIVOS_COBRANCA("retorno")
};

}  // namespace

void RegistrarBanco001() { Registrar<TztBanco001>(); }

}  // namespace bankslip::regras
