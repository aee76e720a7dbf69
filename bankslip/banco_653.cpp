// Rules of bank 653 (Indusval).
#include "bankslip/cnab_registro.h"
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

// Sets our number and the company code between fixed digits in the free field, offers the modulus
// 10 digit only through DigitoEm, and passes its files to the CNAB400 functions that bank 341
// uses.
class TztBanco653 final : public TztRegraDigitos {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco653"); }
  QString GetNomeBanco() override { return QStringLiteral("Banco Indusval S. A. - Voiter"); }

  void DigitoEm(const TztTitulo& t, TztDigitos& d) override {
    d << DigitoDe(NossoNumero(t, 8), Dv10);
  }

  void CampoLivreEm(const TztTitulo& t, TztDigitos& d) override {
    // 5 + 8 + 8 + 4 = 25, so there is no position left for the digit of our number.
    d << u"30000" << NossoNumero(t, 8) << ZC(t, Campo::CodigoEmpresaBanco, 8) << u"0000";
  }

  // CNAB400 remittance and return files of the engine's collection.
  bool GerarRemessa(TztCobranca* ACobranca, rtl::TStringList& Remessa) override {
    // The function is common to two banks, so this rule supplies its own code and name.
    return cnab::GerarRemessaCNAB400Itau(*ACobranca, Remessa, CodigoBanco(), GetNomeBanco());
  }
  bool GerarRemessaEm(TztCobranca* ACobranca, TztSaidaRemessa& Saida) override {
    return cnab::GerarRemessaCNAB400Itau(*ACobranca, Saida, CodigoBanco(), GetNomeBanco());
  }
  bool LerRetorno(TztCobranca* ACobranca, const rtl::TStringList& Retorno) override {
    // The list is only adapted here; parsing stays in LerRetornoDe for both callers.
    TztLinhasRetorno linhas(Retorno);
    return LerRetornoDe(ACobranca, linhas);
  }
  bool LerRetornoDe(TztCobranca* ACobranca, TztLinhasRetorno& Retorno) override {
    return cnab::LerRetornoCNAB400Itau(*ACobranca, Retorno, CodigoBanco(), GetNomeBanco());
  }
};

}  // namespace

void RegistrarBanco653() { Registrar<TztBanco653>(); }

}  // namespace bankslip::regras
