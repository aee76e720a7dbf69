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
void Modulo11Asbace(QStringView k, int& d1, int& d2) {
  TztDigitos chave;
  chave << k << u'0';
  for (;;) {
    chave.Encurtar(k.size());
    chave << char16_t(u'0' + d1);
    const int r = Resto11(chave, 7);
    if (r == 1) {
      d1 = (d1 + 1) % 10;
      continue;
    }
    d2 = r == 0 ? 0 : 11 - r;
    return;
  }
}

// The two digits of the key, written at the end of d.
void DigitosAsbace(QStringView k, TztDigitos& d) {
  int d1 = Modulo10Asbace(k);
  int d2 = 0;
  Modulo11Asbace(k, d1, d2);
  d << char16_t(u'0' + d1) << char16_t(u'0' + d2);
}

class TztBanco021 final : public TztRegraDigitos {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco021"); }
  QString GetNomeBanco() override { return QStringLiteral("BANESTES"); }

  // Two digits: modulus 11 (weights 2 to 9) of the number, then modulus 11 (weights 2 to 10) of both.
  void DigitoEm(const TztTitulo& t, TztDigitos& d) override {
    TztDigitos n;
    n << NossoNumero(t, 8);
    n << Dv11(n);
    d << n.Vista().right(1) << Dv11(n, 10);
  }

  void CampoLivreEm(const TztTitulo& t, TztDigitos& d) override {
    const TztContaBancaria& conta = t.Cedente().ContaBancaria();
    const QString contaComDigito = conta.NumeroConta + conta.DigitoConta;
    ConferirCampo(contaComDigito, 11, Campo::ContaComDigito, t);
    const qsizetype inicio = d.Tamanho();
    d << NossoNumero(t, 8);
    if (conta.NumeroConta.size() <= 11)
      d << Z(contaComDigito, 11);
    else
      d << Z(QString(conta.NumeroConta.left(11) + conta.DigitoConta), 11);
    d << u"4021";
    DigitosAsbace(d.Vista().mid(inicio), d);
  }

  ZT_SEM_ARQUIVOS_COBRANCA("retorno")
};

}  // namespace

void RegistrarBanco021() { Registrar<TztBanco021>(); }

}  // namespace bankslip::regras
