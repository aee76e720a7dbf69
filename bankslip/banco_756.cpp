// Rules of bank 756 (Sicoob: weights 3, 1, 9, 7).
#include "bankslip/regras_comum.h"
#include "platform/rtl/exceptions.h"

namespace bankslip::regras {

namespace {

// Digit over agency (4), beneficiary code with its digit (10) and our number (7): weights 3, 1, 9, 7
// from the left, 11 - (sum mod 11), remainders 0 and 1 give 0.
QString CalcularDigitoSicoob(const QString& agencia, const QString& cedente, const QString& nossoNumero) {
  static constexpr int kPesos[4] = {3, 1, 9, 7};
  const QString base = Z(agencia, 4) + Z(cedente, 10) + Z(nossoNumero, 7);
  int soma = 0;
  for (qsizetype i = 0; i < base.size(); ++i) soma += DigitoDecimal(base[i]) * kPesos[i % 4];
  const int r = soma % 11;
  return QString::number(r <= 1 ? 0 : 11 - r);
}

class TztBanco756 final : public TztRegraBanco {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco756"); }
  QString GetNomeBanco() override { return QStringLiteral("SICOOB"); }

  QString CalcularDigitoNossoNumero(const TztTitulo& t) override {
    return CalcularDigitoSicoob(ZC(t, Campo::Agencia, 4),
                                ZC(t, Campo::CodigoCedente, 9) + ZC(t, Campo::DigitoCodigoCedente, 1),
                                NossoNumeroCampo(t, 7, CodigoBanco()));
  }

  // The instalment is left-aligned: "1" gives 100; it must be digits, at most 3 of them. The
  // beneficiary code loses only its leading zeros.
  QString GetCampoLivreCodigoBarra(const TztTitulo& t) override {
    ConferirCampo(t.Parcela, 3, Campo::Parcela, t);
    if (t.Parcela.trimmed().size() > 3)
      throw rtl::Exception(QString::fromUtf8("A parcela %1 tem mais de 3 dígitos, o tamanho do campo do banco 756; o boleto não pode "
                                             "ser gerado.")
                               .arg(t.Parcela.trimmed()));
    return ZC(t, Campo::Carteira, 1) + ZC(t, Campo::Agencia, 4) + ZC(t, Campo::Carteira, 2) +
           ZC(t, Campo::CodigoCedente, 6) + ZC(t, Campo::DigitoCodigoCedente, 1) +
           NossoNumeroCampo(t, 7, CodigoBanco()) + t.CalcularDigitoNossoNumero() +
           FormatarCampo(t.Parcela, 3, true, QChar('0'));
  }

  // No remittance or return files: nothing is written or read.
};

}  // namespace

void RegistrarBanco756() { Registrar<TztBanco756>(); }

}  // namespace bankslip::regras
