// Rules of bank 748 (Sicredi: collection type and a digit over the whole field).
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

class TztBanco748 final : public TztRegraBanco {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco748"); }
  QString GetNomeBanco() override { return QStringLiteral("SICREDI"); }

  // Beneficiary code, or the account number when the code is empty or all zeros.
  static QString CodigoBeneficiario(const TztTitulo& t) {
    const QString codigo = ZC(t, Campo::CodigoCedente, 5);
    return codigo != QLatin1StringView("00000") ? codigo : ZC(t, Campo::Conta, 5);
  }

  QString CalcularDigitoNossoNumero(const TztTitulo& t) override {
    return Modulo11Base9(ZC(t, Campo::Agencia, 4) + ZC(t, Campo::PostoAgencia, 2) + CodigoBeneficiario(t) +
                         NossoNumeroCampo(t, 8, CodigoBanco()));
  }

  QString GetCampoLivreCodigoBarra(const TztTitulo& t) override {
    const QString numero = t.NossoNumero + t.CalcularDigitoNossoNumero();
    ConferirLarguraNossoNumero(numero, 9, CodigoBanco());
    const QString corpo = (t.CobrancaRegistrada == 1 ? QStringLiteral("1") : QStringLiteral("3")) + ZC(t, Campo::Carteira, 1) +
                          Z(numero, 9) + ZC(t, Campo::Agencia, 4) + ZC(t, Campo::PostoAgencia, 2) + CodigoBeneficiario(t) +
                          QStringLiteral("10");
    return corpo + Modulo11Base9(corpo);
  }

  // No remittance or return files: nothing is written or read.
};

}  // namespace

void RegistrarBanco748() { Registrar<TztBanco748>(); }

}  // namespace bankslip::regras
