// Eight desks on one database file for a while (two settling titles, two receiving by bank, two
// editing titles payable, two taking sequence values): the operations each kind of desk got through
// per second, its refusals (a title another desk settled first, a record another desk changed), the
// lock timeouts (there should be none) and the longest time one operation took.
// Short form (CI): KOLVA_BENCH_SHORT=1 or the argument --short: one second instead of ten.
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <memory>

#include "tests/desks/desks.h"

int main(int argc, char** argv) {
  const int desk = desks::RunIfDesk(argc, argv);
  if (desk >= 0) return desk;
  bool shortForm = qEnvironmentVariableIntValue("KOLVA_BENCH_SHORT") == 1;
  for (int k = 1; k < argc; ++k) shortForm = shortForm || std::strcmp(argv[k], "--short") == 0;
  const int ms = shortForm ? 1000 : 10000;
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  const QString file = dir.filePath(QStringLiteral("erp.db"));
  desks::PrepareWork(file);
  const char* roles[] = {"liquida", "liquida", "banco", "banco", "pagar", "pagar", "sequencia", "sequencia"};
  std::vector<std::unique_ptr<desks::Desk>> running;
  std::vector<QString> logs;
  for (int k = 0; k < 8; ++k) {
    logs.push_back(dir.filePath(QStringLiteral("desk%1.log").arg(k)));
    running.push_back(std::make_unique<desks::Desk>(std::vector<std::string>{
        roles[k], file.toStdString(), std::to_string(ms), std::to_string(101 + k), logs.back().toStdString()}));
  }
  int failedDesks = 0;
  for (auto& d : running) failedDesks += d->wait() != 0;
  const desks::Results r = desks::ReadResults(logs);
  std::printf("8 desks on one file for %.1f s%s\n", ms / 1000.0, shortForm ? " (short form)" : "");
  std::printf("%-14s %10s %10s %9s %7s %7s %14s\n", "operation", "done", "per s", "refused", "locked", "failed", "longest (ms)");
  long long total = 0;
  for (const auto& [op, s] : r.stats) {
    std::printf("%-14s %10lld %10.1f %9lld %7lld %7lld %14.1f\n", op.c_str(), s.count, s.count * 1000.0 / ms, s.refused, s.locked,
                s.failed, s.maxMs);
    total += s.count;
  }
  std::printf("%-14s %10lld %10.1f\n", "all", total, total * 1000.0 / ms);
  for (const QString& e : r.errors) std::printf("error: %s\n", e.toLocal8Bit().constData());
  return failedDesks == 0 && r.errors.isEmpty() ? 0 : 1;
}
