#pragma once
// The first opening of a window as a clerk meets it: a fresh process (the benchmark runs itself
// again with --primeira FILE) on a database file that process never opened (the one the benchmark
// wrote its rows to). The process run again opens its window once and prints its two times on a
// line of its own, which the benchmark reads back and prints beside its best repeat.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstring>

#include "bench/common/base_erp.h"
#include "bench/common/relogio.h"

struct PrimeiraAbertura {
  double parede = -1, processador = -1;
  bool Medida() const { return parede >= 0; }
};

// The database file of the run that measures the first opening ("" in the benchmark itself).
inline QString ArquivoDaPrimeira(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--primeira") == 0) return QString::fromLocal8Bit(argv[i + 1]);
  return {};
}

// In the run that measures it: prints the opening's times for the benchmark.
inline void AnunciaPrimeira(const Relogio& r) {
  std::printf("first-open %.6f %.6f\n", r.Parede(), r.Processador());
  std::fflush(stdout);
}

// In the benchmark: runs this program again on `arquivo` and reads the first opening's times
// (none when it failed; its output goes to stderr then).
inline PrimeiraAbertura MedePrimeira(const char* programa, const QString& arquivo) {
  QProcess p;
  p.start(QString::fromLocal8Bit(programa), {QStringLiteral("--primeira"), arquivo});
  PrimeiraAbertura f;
  if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    std::fprintf(stderr, "first opening failed: %s%s\n", p.readAllStandardOutput().constData(), p.readAllStandardError().constData());
    return f;
  }
  for (const QByteArray& linha : p.readAllStandardOutput().split('\n'))
    if (linha.startsWith("first-open ")) {
      const QList<QByteArray> partes = linha.split(' ');
      if (partes.size() >= 3) f = {partes[1].toDouble(), partes[2].toDouble()};
    }
  return f;
}

// The run that measures the first opening (true when this process is it): on the ERP database of
// the file it was given, `abre` opens the window, the times are printed, and `fecha` lets go of it.
template <class Abre, class Fecha>
bool MedeAPrimeiraSePedida(int argc, char** argv, Abre abre, Fecha fecha) {
  const QString arquivo = ArquivoDaPrimeira(argc, argv);
  if (arquivo.isEmpty()) return false;
  BaseErp erp(true, arquivo);
  Relogio relogio;
  abre();
  AnunciaPrimeira(relogio);
  fecha();
  return true;
}
