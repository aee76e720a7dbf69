// Bar code and typed line of titles across the 28 banks, on one core. Goal: 2,000,000 a second.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bankslip/ztbancos.h"
#include "bankslip/ztcobranca.h"
#include "bench/common/curto.h"
#include "platform/rtl/datetime.h"

using namespace bankslip;

namespace {

double ProcessadorS() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// One pass: every title's bar code and typed line; the sum of their lengths.
[[gnu::noinline]] size_t Passada(const std::vector<std::unique_ptr<TztTitulo>>& titulos) {
  size_t soma = 0;
  for (const auto& t : titulos) {
    const auto codigo = t->CodigoBarra();
    soma += codigo->Codigo.size() + codigo->LinhaDigitavel().size();
  }
  return soma;
}

}  // namespace

int main() {
  const char* bancos[] = {"707", "237", "001", "004", "275", "356", "033", "341", "453", "422",
                          "399", "479", "409", "347", "653", "745", "748", "756", "104", "246",
                          "212", "643", "224", "021", "604", "329", "457", "094"};
  const int kTitulos = 1000;
  // Each bank's fields have their own widths, which the engine checks: a title gets the widest
  // values its bank takes (the first of the fillings below that it accepts).
  auto preenche = [&](TztTitulo& t, int i, int largura) {
    TztContaBancaria& conta = t.Cedente().ContaBancaria();
    conta.Banco.AtribuiCodigo(bancos[i % 28]);
    conta.CodigoAgencia = QString::number(1000 + i % 97).right(largura >= 2 ? 3 : 4);
    conta.DigitoAgencia = QString::number(i % 10);
    conta.PostoAgencia = "05";
    conta.NumeroConta = QString::number(123450 + i).right(largura == 0 ? 7 : largura == 1 ? 5 : 4);
    conta.DigitoConta = QString::number(i % 10);
    conta.TipoContrato = "12";
    conta.NumeroContrato = "1234567";
    conta.DigitoContrato = "8";
    if (i % 5 == 0 && conta.Banco.Codigo() == "237") conta.BancoCorrespondente = "422";
    t.Cedente().CodigoCedente = QString::number(54321 + i).right(largura == 0 ? 7 : largura == 1 ? 5 : 4);
    t.Cedente().DigitoCodigoCedente = QString::number((i * 7) % 10);
    t.Cedente().CodigoConvenio = i % 2 ? "1234567" : "123456";
    if (largura >= 2) t.Cedente().CodigoConvenio = "1234";
    t.Cedente().CodigoEmpresaBanco = "87654321";
    t.Carteira = QString::number(1 + i % 9);
    t.NossoNumero = QString::number(1000000 + i * 37).right(largura == 0 ? 7 : largura == 1 ? 6 : 5);
    t.Parcela = QString::number(1 + i % 12);
    t.DataJuliana = "0123";
    t.CobrancaRegistrada = i % 3 ? 1 : 0;
    t.DataVencimento = rtl::EncodeDate(2024, 1, 1) + i % 900;
    t.ValorDocumento = 10.0 + i * 1.37;
  };
  std::vector<std::unique_ptr<TztTitulo>> titulos;
  int recusados = 0;
  for (int i = 0; i < kTitulos; ++i) {
    bool aceito = false;
    QString erro;
    for (int largura = 0; largura < 3 && !aceito; ++largura) {
      auto t = std::make_unique<TztTitulo>();
      preenche(*t, i, largura);
      try {
        t->CodigoBarra();
        titulos.push_back(std::move(t));
        aceito = true;
      } catch (const std::exception& e) {
        erro = QString::fromUtf8(e.what());
      }
    }
    if (!aceito) {
      ++recusados;
      std::fprintf(stderr, "bank %s: %s\n", bancos[i % 28], qPrintable(erro));
    }
  }
  if (recusados) {
    std::printf("%d of %d titles refused by their bank's rules\n", recusados, kTitulos);
    return 1;
  }

  // Rounds of 100 passes over the titles: the best round's rate, and the rate by the processor time
  // of all rounds (the machine is shared; callgrind counts the instructions of Passada alone).
  const int passadas = Tamanho(100, 5);
  const int rodadas = Tamanho(10, 1);
  double melhor = 1e9, processador = 0;
  bool certo = true;
  for (int r = 0; r < rodadas; ++r) {
    const double c0 = ProcessadorS();
    const auto inicio = std::chrono::steady_clock::now();
    size_t soma = 0;
    for (int p = 0; p < passadas; ++p) soma += Passada(titulos);
    melhor = std::min(melhor, std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count());
    processador += ProcessadorS() - c0;
    certo = certo && soma == size_t(passadas) * titulos.size() * (44 + 54);
  }
  const int porRodada = kTitulos * passadas;
  if (BenchCurto()) {
    std::printf("bar code and typed line of %d titles across 28 banks (short form)\n", porRodada * rodadas);
    return certo ? 0 : 1;
  }
  const double porSegundo = porRodada / melhor;
  std::printf("bar code and typed line across 28 banks: best of %d rounds of %d titles %.0f a second, by processor "
              "time %.0f a second (goal 2000000)%s\n",
              rodadas, porRodada, porSegundo, porRodada * rodadas / processador,
              MarcaAlvo(porSegundo < 2.0e6));
  return certo ? 0 : 1;
}
