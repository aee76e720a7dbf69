// Rules of bank 021 (Banestes: the ASBACE key with its double check digit).
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

// First digit of the ASBACE pair: weights 2, 1 from the right, a product above 9 counts minus 9.
int Modulo10Asbace(QStringView k) {
  int soma = 0;
  int peso = 2;
  for (qsizetype i = k.size() - 1; i >= 0; --i) {
    int p = DigitoDecimal(k[i]) * peso;
    if (p > 9) p -= 9;
    soma += p;
    peso = 3 - peso;
  }
  const int resto = soma % 10;
  return resto == 0 ? 0 : 10 - resto;
}

// Second digit: modulus 11 with weights 2 to 7 over the key and the first digit. A remainder of 1
// moves the first digit up by one and the step is taken again.
void Modulo11Asbace(const QString& k, int& d1, int& d2) {
  for (;;) {
    const int r = Modulo11(k + QString::number(d1), 7, true).toInt();
    if (r == 1) {
      d1 = (d1 + 1) % 10;
      continue;
    }
    d2 = r == 0 ? 0 : 11 - r;
    return;
  }
}

QString DigitosAsbace(const QString& k) {
  int d1 = Modulo10Asbace(k);
  int d2 = 0;
  Modulo11Asbace(k, d1, d2);
  return QString::number(d1) + QString::number(d2);
}

class TztBanco021 final : public TztRegraBanco {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco021"); }
  QString GetNomeBanco() override { return QStringLiteral("BANESTES"); }

  // Two digits: modulus 11 (weights 2 to 9) of the number, then modulus 11 (weights 2 to 10) of both.
  QString CalcularDigitoNossoNumero(const TztTitulo& t) override {
    const QString n = NossoNumeroCampo(t, 8, CodigoBanco());
    const QString d1 = Modulo11Base9(n);
    return d1 + Modulo11(n + d1, 10, false);
  }

  QString GetCampoLivreCodigoBarra(const TztTitulo& t) override {
    const TztContaBancaria& conta = t.Cedente().ContaBancaria();
    ConferirCampo(conta.NumeroConta + conta.DigitoConta, 11, Campo::ContaComDigito, t);
    const QString chave = NossoNumeroCampo(t, 8, CodigoBanco()) + Z(conta.NumeroConta.left(11) + conta.DigitoConta, 11) +
                          QStringLiteral("4021");
    return chave + DigitosAsbace(chave);
  }

  ZT_SEM_ARQUIVOS_COBRANCA("retorno")
};

}  // namespace

void RegistrarBanco021() { Registrar<TztBanco021>(); }

}  // namespace bankslip::regras
