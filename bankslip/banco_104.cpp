// Rules of bank 104 (Caixa Econômica Federal: beneficiary code and a 17-digit our number interleaved).
#include "bankslip/cnab_registro.h"
#include "bankslip/regras_comum.h"

namespace bankslip::regras {

namespace {

// Interleaves the beneficiary code with slices of a 17-digit our number to form the free field,
// closes it with a digit of its own, and hands remittance and return files to the bank 104
// functions in cnab.
class TztBanco104 final : public TztRegraDigitos {
 public:
  QString ClassName() const override { return QStringLiteral("TztBanco104"); }
  QString GetNomeBanco() override { return QStringLiteral("Caixa Econ. Federal"); }

  void DigitoEm(const TztTitulo& t, TztDigitos& d) override {
    d << DigitoDe(NossoNumero(t, 17), Dv11Base9);
  }

  void CampoLivreEm(const TztTitulo& t, TztDigitos& d) override {
    TztDigitos nn;
    nn << NossoNumero(t, 17);
    const QStringView n = nn;
    TztDigitos corpo;
    // Both branches give 7 digits, since a 7-digit code goes in without its check digit; the body
    // thus stays at 24.
    if (t.Cedente().Cedente7posicoes)
      corpo << ZC(t, Campo::CodigoCedente, 7);
    else
      corpo << ZC(t, Campo::CodigoCedente, 6) << ZC(t, Campo::DigitoCodigoCedente, 1);
    // Our number 12345678901234567 goes in as 345, 1, 678, 2 and 901234567.
    corpo << n.mid(2, 3) << n.mid(0, 1) << n.mid(5, 3) << n.mid(1, 1) << n.mid(8, 9);
    // The 25th digit covers the whole body, unlike DigitoEm, which covers our number alone.
    d << corpo << Dv11(corpo);
  }

  // CNAB240 and CNAB400 remittance and return files of the engine's collection.
  bool GerarRemessa(TztCobranca* ACobranca, rtl::TStringList& Remessa) override {
    return cnab::GerarRemessa104(*ACobranca, Remessa);
  }
  bool GerarRemessaEm(TztCobranca* ACobranca, TztSaidaRemessa& Saida) override {
    return cnab::GerarRemessa104(*ACobranca, Saida);
  }
  bool LerRetorno(TztCobranca* ACobranca, const rtl::TStringList& Retorno) override {
    // Wraps the list so that both ways of reading end in LerRetornoDe.
    TztLinhasRetorno linhas(Retorno);
    return LerRetornoDe(ACobranca, linhas);
  }
  bool LerRetornoDe(TztCobranca* ACobranca, TztLinhasRetorno& Retorno) override {
    return cnab::LerRetorno104(*ACobranca, Retorno);
  }
};

}  // namespace

void RegistrarBanco104() { Registrar<TztBanco104>(); }

}  // namespace bankslip::regras
