// Bar code and typed line of 1,000,000 titles across the 28 banks, on one core.
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bankslip/ztbancos.h"
#include "bankslip/ztcobranca.h"
#include "platform/rtl/datetime.h"

using namespace bankslip;

int main() {
  const char* bancos[] = {"707", "237", "001", "004", "275", "356", "033", "341", "453", "422",
                          "399", "479", "409", "347", "653", "745", "748", "756", "104", "246",
                          "212", "643", "224", "021", "604", "329", "457", "094"};
  constexpr int kTitulos = 1000;
  constexpr int kVoltas = 1000;
  std::vector<std::unique_ptr<TztTitulo>> titulos;
  for (int i = 0; i < kTitulos; ++i) {
    auto t = std::make_unique<TztTitulo>();
    TztContaBancaria& conta = t->Cedente.ContaBancaria;
    conta.Banco.AtribuiCodigo(bancos[i % 28]);
    conta.CodigoAgencia = QString::number(100 + i % 97);
    conta.DigitoAgencia = QString::number(i % 10);
    conta.PostoAgencia = "05";
    conta.NumeroConta = QString::number(12345 + i % 80000);
    conta.DigitoConta = QString::number(i % 10);
    conta.TipoContrato = "12";
    conta.NumeroContrato = "1234567";
    conta.DigitoContrato = "8";
    if (i % 5 == 0 && conta.Banco.Codigo() == "237") conta.BancoCorrespondente = "422";
    t->Cedente.CodigoCedente = QString::number(54321 + i % 40000);
    t->Cedente.DigitoCodigoCedente = QString::number((i * 7) % 10);
    t->Cedente.CodigoConvenio = i % 2 ? "1234567" : "123456";
    t->Cedente.CodigoEmpresaBanco = "87654321";
    t->Carteira = QString::number(1 + i % 9);
    t->NossoNumero = QString::number(100000 + i * 37 % 800000);
    t->Parcela = QString::number(1 + i % 12);
    t->DataJuliana = "0123";
    t->CobrancaRegistrada = i % 3 ? 1 : 0;
    t->DataVencimento = rtl::EncodeDate(2024, 1, 1) + i % 900;
    t->ValorDocumento = 10.0 + i * 1.37;
    titulos.push_back(std::move(t));
  }

  size_t soma = 0;
  const auto inicio = std::chrono::steady_clock::now();
  for (int v = 0; v < kVoltas; ++v)
    for (auto& t : titulos) {
      const auto codigo = t->CodigoBarra();
      soma += codigo->Codigo.size() + codigo->LinhaDigitavel().size();
    }
  const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  const int total = kTitulos * kVoltas;
  const double porSegundo = total / segundos;
  std::printf("bar code and typed line of %d titles across 28 banks: %.3f s, %.0f a second (goal 2000000)%s\n", total,
              segundos, porSegundo, porSegundo >= 2.0e6 ? "" : "  ** below the goal **");
  return soma == size_t(total) * (44 + 54) ? 0 : 1;
}
