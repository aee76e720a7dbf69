// Rules of bank 237 (Bradesco), also for slips issued through its correspondent banks: the account's
// BancoCorrespondente selects the variant (empty: Bradesco's own slip).
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

class TztBanco237 final : public TztRegraBanco {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco237"); }

  QString GetNomeBanco() override { return QStringLiteral("BRADESCO S.A."); }

  QString GetCampoLivreCodigoBarra(const TztTitulo& t) override {
    const TztContaBancaria& conta = t.Cedente().ContaBancaria();
    const QString& correspondente = conta.BancoCorrespondente;
    QString r = ZC(t, Campo::Agencia, 4) + ZC(t, Campo::Carteira, 2);
    if (correspondente == QLatin1StringView("422")) {
      const QString nn = NossoNumeroCampo(t, 8, CodigoBanco());
      r += AnoCorrente2() + nn + Modulo11Safra(nn) + ZC(t, Campo::Conta, 7);
    } else if (correspondente == QLatin1StringView("229") || correspondente == QLatin1StringView("707")) {
      r += NossoNumeroCampo(t, 11, CodigoBanco()) + ZC(t, Campo::CodigoCedente, 7);
    } else {
      r += NossoNumeroCampo(t, 11, CodigoBanco()) + ZC(t, Campo::Conta, 7);
    }
    return r + u'0';
  }

  QString CalcularDigitoNossoNumero(const TztTitulo& t) override {
    const TztContaBancaria& conta = t.Cedente().ContaBancaria();
    const QString& correspondente = conta.BancoCorrespondente;
    QString base = ZC(t, Campo::Carteira, 2);
    if (correspondente == QLatin1StringView("320")) {
      // The correspondent agency enters the digit with its rightmost two digits only.
      const QString& agencia = conta.CodigoAgenciaCorrespondente;
      ConferirCampo(agencia, static_cast<int>(agencia.size()), Campo::AgenciaCorrespondente, t);
      base += Z(agencia, 2) + NossoNumeroCampo(t, 9, CodigoBanco());
    } else if (correspondente == QLatin1StringView("422")) {
      const QString nn = NossoNumeroCampo(t, 8, CodigoBanco());
      base += AnoCorrente2() + nn + Modulo11Safra(nn);
    } else {
      base += NossoNumeroCampo(t, 11, CodigoBanco());
    }
    return DigitoRegraP(base);
  }

  void FormatarBoleto(const TztTitulo& t, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                      QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) override {
    const TztCedente& cedente = t.Cedente();
    const TztContaBancaria& conta = cedente.ContaBancaria();
    const QString& correspondente = conta.BancoCorrespondente;
    // A long beneficiary code is never cut.
    const int largura = qMax<int>(7, cedente.CodigoCedente.size());
    AAgenciaCodigoCedente = ZC(t, Campo::Agencia, 4) + u'-' + conta.DigitoAgencia + u'/' +
                            Z(cedente.CodigoCedente, largura) + u'-' + cedente.DigitoCodigoCedente;

    if (correspondente.isEmpty() && conta.NossoNumeroRegraPadrao == 1) {
      ANossoNumero = Z(t.Carteira, 3) + u'/' + Z(t.NossoNumero.left(4), 4) + u'/' + Z(t.NossoNumero, 7) + u'-' +
                     t.CalcularDigitoNossoNumero();
      ACarteira = Z(t.Carteira, 3);
      AEspecieDocumento = QStringLiteral("DM");
      if (!conta.UsoBanco.trimmed().isEmpty()) AUsoBanco = Z(conta.UsoBanco, 7);
    } else if (correspondente != QLatin1StringView("422")) {
      ANossoNumero = Z(t.Carteira, 2) + u'/' + Z(t.NossoNumero, 11) + u'-' + t.CalcularDigitoNossoNumero();
      ACarteira = Z(t.Carteira, 2);
      AEspecieDocumento = QStringLiteral("DM");
      AUsoBanco = conta.UsoBanco;
    } else {
      ANossoNumero = Z(t.Carteira, 2) + u'/' + AnoCorrente2() + Z(t.NossoNumero, 8) + Modulo11Safra(t.NossoNumero) +
                     u'-' + t.CalcularDigitoNossoNumero();
      ACarteira = Z(t.Carteira, 2);
      AEspecieDocumento = QStringLiteral("DM");
      const QString uso = conta.UsoBanco.trimmed();
      AUsoBanco = uso.isEmpty() ? QStringLiteral("CIP130") : uso;
    }
  }

  // No remittance or return files: nothing is written or read.
};

}  // namespace

void RegistrarBanco237() { Registrar<TztBanco237>(); }

}  // namespace bankslip::regras
