// Rules of bank 756 (Sicoob: weights 3, 1, 9, 7).
#include "bankslip/regras_comum.h"
#include "platform/rtl/exceptions.h"

namespace bankslip::regras {

namespace {

// Digit over agency (4), beneficiary code with its digit (10) and our number (7), joined: weights 3,
// 1, 9, 7 from the left, 11 - (sum mod 11), remainders 0 and 1 give 0.
char16_t CalcularDigitoSicoob(QStringView base) {
  static constexpr int kPesos[4] = {3, 1, 9, 7};
  int soma = 0;
  for (qsizetype i = 0; i < base.size(); ++i) soma += DigitoDecimal(base[i]) * kPesos[i % 4];
  const int r = soma % 11;
  return char16_t(u'0' + (r <= 1 ? 0 : 11 - r));
}

class TztBanco756 final : public TztRegraDigitos {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco756"); }
  QString GetNomeBanco() override { return QStringLiteral("SICOOB"); }

  void DigitoEm(const TztTitulo& t, TztDigitos& d) override {
    TztDigitos base;
    base << ZC(t, Campo::Agencia, 4) << ZC(t, Campo::CodigoCedente, 9) << ZC(t, Campo::DigitoCodigoCedente, 1)
         << NossoNumero(t, 7);
    d << CalcularDigitoSicoob(base);
  }

  // The instalment is left-aligned: "1" gives 100; it must be digits, at most 3 of them. The
  // beneficiary code keeps its rightmost six significant digits, as the bank's layout says.
  void CampoLivreEm(const TztTitulo& t, TztDigitos& d) override {
    ConferirCampo(t.Parcela, 3, Campo::Parcela, t);
    if (t.Parcela.trimmed().size() > 3)
      throw rtl::Exception(QString::fromUtf8("A parcela %1 tem mais de 3 dígitos, o tamanho do campo do banco 756; o boleto não pode "
                                             "ser gerado.")
                               .arg(t.Parcela.trimmed()));
    d << ZC(t, Campo::Carteira, 1) << ZC(t, Campo::Agencia, 4) << ZC(t, Campo::Carteira, 2)
      << ZD(t, Campo::CodigoCedente, 6) << ZC(t, Campo::DigitoCodigoCedente, 1) << NossoNumero(t, 7);
    DigitoEm(t, d);
    d << CampoEsquerda{t.Parcela, 3};
  }

  // No remittance or return files: nothing is written or read.
};

}  // namespace

void RegistrarBanco756() { Registrar<TztBanco756>(); }

}  // namespace bankslip::regras
