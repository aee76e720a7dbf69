// Remittance and return files of 100,000 titles: writing a CNAB400 remittance of banks 341 and 104,
// reading a CNAB400 return of bank 341 and a CNAB240 return of bank 104. Goal: each under 0.5 s, with
// at most 100 MB of memory (the resident memory that the step adds while it runs, beside the process's peak).
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <malloc.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <atomic>
#include <algorithm>
#include <memory>

#include "bankslip/ztcobranca.h"
#include "bankslip/ztremessa.h"
#include "platform/rtl/datetime.h"
#include "bench/common/curto.h"

using namespace bankslip;

namespace {

const int kTitulos = Tamanho(100000, 200);

// Peak resident memory of the process so far, in MB.
double PicoMb() {
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  return uso.ru_maxrss / 1024.0;
}

// Resident memory now, in MB.
double ResidenteMb() {
  long paginas = 0, residentes = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &paginas, &residentes) != 2) residentes = 0;
    std::fclose(f);
  }
  return residentes * (sysconf(_SC_PAGESIZE) / 1024.0) / 1024.0;
}

double acrescimoMb = 0;  // the memory the step measured last took above what the process held before it
double processadorS = 0;  // the processor time of the step measured last (its own thread, user and system)

double ProcessadorS() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// The step's time; its memory is the highest resident size seen while it runs (sampled every
// millisecond) less the resident size before it, so that a step after a larger one is measured too.
double Medir(const std::function<void()>& f) {
  malloc_trim(0);
  const double antes = ResidenteMb();
  std::atomic<bool> fim{false};
  std::atomic<double> maior{antes};
  std::thread amostrador([&] {
    while (!fim.load()) {
      const double r = ResidenteMb();
      if (r > maior.load()) maior.store(r);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  const double processador = ProcessadorS();
  const auto inicio = std::chrono::steady_clock::now();
  f();
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  processadorS = ProcessadorS() - processador;
  fim.store(true);
  amostrador.join();
  acrescimoMb = std::max(0.0, std::max(maior.load(), ResidenteMb()) - antes);
  return s;
}

// The best of three runs (one in the short form), each on objects of its own that `preparar` makes:
// the machine is shared, so the time of a single run tells more about the other processes than about
// the step. The memory is the largest that a run took.
double Melhor(const std::function<std::function<void()>()>& preparar) {
  double melhor = 1e9, processador = 1e9, memoria = 0;
  for (int k = 0; k < Tamanho(3, 1); ++k) {
    const std::function<void()> passo = preparar();
    melhor = std::min(melhor, Medir(passo));
    processador = std::min(processador, processadorS);
    memoria = std::max(memoria, acrescimoMb);
  }
  processadorS = processador;
  acrescimoMb = memoria;
  return melhor;
}

// Prints the time and memory beside their goals; a full run over the old 1 s budget fails.
bool Relatar(const char* oque, double segundos) {
  const double pico = PicoMb();
  const double acrescimo = acrescimoMb;
  std::printf("%s of %d titles: best %.3f s (goal 0.5 s; processor %.3f s), memory +%.0f MB (goal 100 MB, process peak %.0f MB)%s\n",
              oque, kTitulos, segundos, processadorS, acrescimo, pico,
              MarcaAlvo(segundos >= 0.5 || acrescimo > 100));
  return !AcimaDoAlvo(segundos, 1.0);
}

void PreencherTitulos(TztCobranca& c, const char* banco) {
  for (int i = 0; i < kTitulos; ++i) {
    TztTitulo t;
    t.Cedente().TipoInscricao = tiPessoaJuridica;
    t.Cedente().NumeroCPFCGC = "12345678000195";
    t.Cedente().Nome = QString::fromUtf8("Kolva Comércio Ltda");
    t.Cedente().ContaBancaria().Banco.AtribuiCodigo(banco);
    t.Cedente().ContaBancaria().CodigoAgencia = "0057";
    t.Cedente().ContaBancaria().NumeroConta = "12345";
    t.Cedente().ContaBancaria().DigitoConta = "6";
    t.Sacado.NumeroCPFCGC = QString::number(10000000000LL + i);
    t.Sacado.Nome = QStringLiteral("Cliente número %1").arg(i);
    t.Sacado.Endereco().Rua = "Rua das Flores";
    t.Sacado.Endereco().Numero = QString::number(i % 2000);
    t.Sacado.Endereco().Bairro = "Centro";
    t.Sacado.Endereco().SetCEP("01310100");
    t.Sacado.Endereco().Cidade = QString::fromUtf8("São Paulo");
    t.Sacado.Endereco().SetEstado("SP");
    t.SeuNumero = QString::number(i);
    t.NossoNumero = QString::number(1000000 + i);
    t.NumeroDocumento = QString::number(i);
    t.Carteira = "1";
    t.DataVencimento = rtl::EncodeDate(2026, 3, 1) + i % 300;
    t.DataDocumento = rtl::EncodeDate(2026, 2, 1);
    t.ValorDocumento = 10 + i * 0.37;
    t.Instrucoes.Add("Não receber após o vencimento");
    c.Titulos().Add(t);
  }
}

// Reads the return file, best of three, each run into a collection of its own (the titles of the run
// before go outside the time); false when a run did not read every title or the time is too long.
bool MedirRetorno(const QString& arquivo, const char* oque) {
  std::unique_ptr<TztCobranca> c;
  bool lidos = true;
  const double s = Melhor([&] {
    c.reset();
    c = std::make_unique<TztCobranca>();
    c->NomeArquivo = arquivo;
    return [&] { lidos = c->LerRetorno() && c->Titulos().Count() == kTitulos && lidos; };
  });
  return Relatar(oque, s) && lidos;
}

QString Campo(int ini, const QString& texto, QString linha) { return linha.replace(ini - 1, texto.size(), texto); }

}  // namespace

int main() {
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  bool ok = true;

  for (const char* banco : {"341", "104"}) {
    TztCobranca c;
    c.NomeArquivo = dir.filePath(QStringLiteral("remessa%1.rem").arg(banco));
    c.DataArquivo = rtl::EncodeDate(2026, 12, 16);
    PreencherTitulos(c, banco);
    bool feito = true;
    const double s = Melhor([&] { return [&] { feito = c.GerarRemessa() && feito; }; });
    ok = feito && QFile(c.NomeArquivo).size() == qint64(kTitulos + 2) * 402 && ok;
    ok = Relatar(banco[0] == '3' ? "CNAB400 remittance of bank 341" : "CNAB400 remittance of bank 104", s) && ok;
  }

  {
    QStringList linhas;
    const QString vazia(400, u' ');
    linhas << Campo(77, "341", Campo(1, "02RETORNO01COBRANCA", vazia)).replace(94, 6, "161226").replace(108, 5, "00001");
    QString modelo = Campo(1, "10212345678000195005700123456", vazia);
    modelo = Campo(109, "06", modelo);
    for (int ini : {153, 176, 215, 228, 241, 267, 280}) modelo = Campo(ini, "0000000012345", modelo);
    modelo = Campo(296, "170326", modelo);
    modelo = Campo(325, "CLIENTE", modelo);
    // Every title its own payer, so that no field repeats down the file but the portfolio and the dates.
    for (int i = 0; i < kTitulos; ++i)
      linhas << Campo(325, QStringLiteral("CLIENTE %1").arg(i), Campo(63, QStringLiteral("%1").arg(i, 8, 10, QChar('0')), modelo));
    linhas << Campo(1, "9", vazia);
    rtl::TStringList(linhas).SaveToFile(dir.filePath("itau.ret"));
    ok = MedirRetorno(dir.filePath("itau.ret"), "CNAB400 return of bank 341") && ok;
  }

  {
    QStringList linhas;
    const QString vazia(240, u' ');
    linhas << Campo(143, "2", Campo(1, "10400000", vazia));
    linhas << Campo(192, "16122026", Campo(184, "00000001", Campo(9, "T01", Campo(1, "10400011", vazia))));
    QString t = Campo(14, "T 06", Campo(1, "10400013", vazia));
    t = Campo(74, "15032026000000000123456", t);
    t = Campo(133, "1000012345678909CLIENTE", t);
    t = Campo(199, "000000000000250", t);
    QString u = Campo(14, "U", Campo(1, "10400013", vazia));
    for (int ini : {18, 33, 48, 63, 108, 123}) u = Campo(ini, "000000000000100", u);
    u = Campo(146, "17032026", u);
    for (int i = 0; i < kTitulos; ++i) {
      linhas << Campo(149, QStringLiteral("CLIENTE %1").arg(i),
                      Campo(134, QStringLiteral("%1").arg(12345678900LL + i, 15, 10, QChar('0')),
                            Campo(47, QStringLiteral("%1").arg(i, 10, 10, QChar('0')), t)));
      linhas << u;
    }
    linhas << Campo(1, "10400015", vazia) << Campo(1, "10499999", vazia);
    rtl::TStringList(linhas).SaveToFile(dir.filePath("caixa.ret"));
    ok = MedirRetorno(dir.filePath("caixa.ret"), "CNAB240 return of bank 104") && ok;
  }
  return ok ? 0 : 1;
}
