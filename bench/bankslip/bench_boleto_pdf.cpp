// The slip PDF: one title filled, laid out and written to its file, over and over (steady time a slip),
// then a batch of 1,000 slips of different titles. Goals: at most 5 ms a slip steady, at most 5 s the
// batch of 1,000. Offscreen; the files go to a temporary folder.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <vector>

#include "bankslip/forms/boleto.h"
#include "bench/common/curto.h"
#include "platform/rtl/datetime.h"

using namespace bankslip;

namespace {

void Preparar(TztTitulo& t, int i) {
  TztContaBancaria& c = t.Cedente().ContaBancaria();
  c.Banco.AtribuiCodigo(QStringLiteral("237"));
  c.CodigoAgencia = QStringLiteral("1234");
  c.DigitoAgencia = QStringLiteral("5");
  c.NumeroConta = QStringLiteral("54321");
  c.DigitoConta = QStringLiteral("0");
  c.CIP = QStringLiteral("130");
  t.Cedente().Nome = QStringLiteral("Kolva Indústria de Tecidos Ltda");
  t.Cedente().NumeroCPFCGC = QStringLiteral("12345678000195");
  t.Cedente().CodigoCedente = QStringLiteral("7654");
  t.Cedente().DigitoCodigoCedente = QStringLiteral("3");
  t.Cedente().CodigoConvenio = QStringLiteral("1234567");
  t.Cedente().EnderecoCedente = QStringLiteral("Rua das Flores, 100 - Centro - Blumenau/SC");
  t.Sacado.Nome = QStringLiteral("Cliente Número %1 da Silva").arg(i);
  t.Sacado.TipoInscricao = tiPessoaFisica;
  t.Sacado.NumeroCPFCGC = QStringLiteral("12345678909");
  t.Sacado.Endereco().Rua = QStringLiteral("Av. Brasil");
  t.Sacado.Endereco().Numero = QString::number(100 + i % 900);
  t.Sacado.Endereco().Bairro = QStringLiteral("Centro");
  t.Sacado.Endereco().Cidade = QStringLiteral("Curitiba");
  t.Sacado.Endereco().SetEstado(QStringLiteral("PR"));
  t.Sacado.Endereco().SetCEP(QStringLiteral("80010000"));
  t.Carteira = QStringLiteral("9");
  t.NossoNumero = QStringLiteral("%1").arg(10000000000LL + i, 11, 10, QLatin1Char('0'));
  t.NumeroDocumento = QStringLiteral("NF%1").arg(i);
  t.DataDocumento = rtl::EncodeDate(2026, 12, 1);
  t.DataVencimento = rtl::EncodeDate(2026, 12, 20) + i % 60;
  t.ValorDocumento = 1234.56 + i;
  t.Instrucoes.Add(QStringLiteral("Não receber após 30 dias do vencimento"));
}

double CpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Processor time of the parts of a slip: filling the form, laying it out, writing the PDF.
struct Partes {
  double preencher = 0, montar = 0, pdf = 0;
};

// One slip: filled, laid out and written; the file is removed after.
void UmBoleto(int i, const QString& pasta, Partes* partes = nullptr) {
  const double t0 = CpuMs();
  TztTitulo t;
  Preparar(t, i);
  auto form = CriarBoleto(t);
  const double t1 = CpuMs();
  if (partes) {
    // The layout alone, to tell it from the writing (GerarArquivoPDF lays the form out again).
    form->Prepare();
    partes->montar += CpuMs() - t1;
  }
  const double t2 = CpuMs();
  const QString escrito = GerarArquivoPDF(*form, pasta + QStringLiteral("/b%1.pdf").arg(i), QString());
  if (partes) {
    partes->preencher += t1 - t0;
    partes->pdf += CpuMs() - t2;
  }
  QFile::remove(escrito);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  const QString pasta = dir.path();

  // Steady: the same title's slip, the best of several rounds.
  const int voltas = Tamanho(200, 5);
  for (int i = 0; i < 5; ++i) UmBoleto(1, pasta);   // warm up (fonts, caches)
  double melhor = 1e9;
  std::vector<double> tempos, cpu;
  for (int i = 0; i < voltas; ++i) {
    QElapsedTimer t;
    t.start();
    const double c0 = CpuMs();
    UmBoleto(1, pasta);
    cpu.push_back(CpuMs() - c0);
    tempos.push_back(t.nsecsElapsed() / 1e6);
    melhor = std::min(melhor, tempos.back());
  }
  std::sort(tempos.begin(), tempos.end());
  std::sort(cpu.begin(), cpu.end());
  const double mediana = tempos[tempos.size() / 2];
  std::printf("slip PDF steady: median %.2f ms, best %.2f ms, processor time median %.2f ms (goal <= 5 ms)%s\n",
              mediana, melhor, cpu[cpu.size() / 2], MarcaAlvo(mediana > 5.0));
  Partes partes;
  const int amostras = Tamanho(50, 3);
  for (int i = 0; i < amostras; ++i) UmBoleto(1, pasta, &partes);
  std::printf("  parts (processor time a slip): fill %.2f ms, layout %.2f ms, layout and PDF file %.2f ms\n",
              partes.preencher / amostras, partes.montar / amostras, partes.pdf / amostras);

  // A batch of different titles.
  const int lote = Tamanho(1000, 10);
  QElapsedTimer t;
  t.start();
  const double c0 = CpuMs();
  for (int i = 0; i < lote; ++i) UmBoleto(i, pasta);
  const double s = t.elapsed() / 1000.0;
  std::printf("batch of %d slip PDFs: %.2f s, processor time %.2f s (%.2f ms a slip; goal <= 5 s for 1,000)%s\n", lote,
              s, (CpuMs() - c0) / 1000.0, s * 1000.0 / lote, MarcaAlvo(s > 5.0));
  return 0;
}
