#pragma once
// The processor time the benchmarks' server took so far, when it runs on this machine: the
// postmaster listening on the port of the benchmarks' server and its children (its backends, WAL
// writer, checkpointer...), in seconds, to the nanosecond (each process's scheduler statistics).
// Negative when no such server runs here (a server on another machine, or none).
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QUrl>

#include "bench/common/base_erp.h"

inline double ProcessadorServidor() {
  static long long mestre = -1;
  const QString uri = ServidorDosBench();
  if (uri.isEmpty()) return -1;
  const QByteArray porta = QByteArray::number(QUrl(uri).port(5432));
  auto ler = [](const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  const QStringList processos = QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs);
  if (mestre < 0) {
    for (const QString& pid : processos) {
      const QList<QByteArray> args = ler(QStringLiteral("/proc/%1/cmdline").arg(pid)).split('\0');
      if (args.isEmpty() || !args[0].endsWith("postgres")) continue;
      for (int i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "-p" && args[i + 1] == porta) mestre = pid.toLongLong();
    }
    if (mestre < 0) return -1;
  }
  double total = 0;
  for (const QString& pid : processos) {
    // the parent is the second field after the command in parentheses
    const QByteArray stat = ler(QStringLiteral("/proc/%1/stat").arg(pid));
    const QList<QByteArray> campos = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (campos.size() < 2) continue;
    if (pid.toLongLong() != mestre && campos[1].toLongLong() != mestre) continue;
    // the first figure of schedstat is the time spent on a processor, in nanoseconds
    total += ler(QStringLiteral("/proc/%1/schedstat").arg(pid)).split(' ').value(0).toDouble() / 1e9;
  }
  return total;
}
