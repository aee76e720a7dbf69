// Rules of bank 341 (Itaú).
#include "bankslip/cnab_registro.h"
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

// Derives two modulus 10 digits, one over agency, account, portfolio and our number, the other
// over agency and account, places both in the free field, and passes the files to CNAB400
// functions shared with bank 653.
class TztBanco341 final : public TztRegraDigitos {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco341"); }
  QString GetNomeBanco() override { return QStringLiteral("Banco Itaú S.A."); }

  void DigitoEm(const TztTitulo& t, TztDigitos& d) override {
    TztDigitos base;
    base << ZC(t, Campo::Agencia, 4) << ZC(t, Campo::Conta, 5) << ZC(t, Campo::Carteira, 3) << NossoNumero(t, 8);
    d << Dv10(base);
  }

  void CampoLivreEm(const TztTitulo& t, TztDigitos& d) override {
    // The second digit covers agency and account alone, so they get their own buffer. The field
    // adds up to 3 + 8 + 1 + 4 + 5 + 1 + 3 = 25.
    TztDigitos agenciaConta;
    agenciaConta << ZC(t, Campo::Agencia, 4) << ZC(t, Campo::Conta, 5);
    d << ZC(t, Campo::Carteira, 3) << NossoNumero(t, 8);
    DigitoEm(t, d);
    d << agenciaConta << Dv10(agenciaConta) << u"000";
  }

  // CNAB400 remittance and return files of the engine's collection.
  bool GerarRemessa(TztCobranca* ACobranca, rtl::TStringList& Remessa) override {
    // Bank 653 calls the same function, so the code and name passed here tell it which bank it
    // works for.
    return cnab::GerarRemessaCNAB400Itau(*ACobranca, Remessa, CodigoBanco(), GetNomeBanco());
  }
  bool GerarRemessaEm(TztCobranca* ACobranca, TztSaidaRemessa& Saida) override {
    return cnab::GerarRemessaCNAB400Itau(*ACobranca, Saida, CodigoBanco(), GetNomeBanco());
  }
  bool LerRetorno(TztCobranca* ACobranca, const rtl::TStringList& Retorno) override {
    TztLinhasRetorno linhas(Retorno);
    return LerRetornoDe(ACobranca, linhas);
  }
  bool LerRetornoDe(TztCobranca* ACobranca, TztLinhasRetorno& Retorno) override {
    return cnab::LerRetornoCNAB400Itau(*ACobranca, Retorno, CodigoBanco(), GetNomeBanco());
  }
};

}  // namespace

void RegistrarBanco341() { Registrar<TztBanco341>(); }

}  // namespace bankslip::regras
