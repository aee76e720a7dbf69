// Eight desks for a while (two settling titles, two receiving by bank, two editing titles payable,
// two taking sequence values) on one database file, and on a PostgreSQL server when the tests have
// one (KOLVA_TEST_POSTGRESQL): the operations each kind of desk got through per second, its refusals
// (a title another desk settled first, a record another desk changed), the lock timeouts (there
// should be none) and the longest time one operation took.
// Short form (CI): KOLVA_BENCH_SHORT=1 or the argument --short: one second instead of ten.
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <vector>
#include <cstdio>
#include <cstring>
#include <memory>

#include "tests/common/pg_test_db.h"
#include "tests/desks/desks.h"

namespace {

// Eight desks for `ms` on `target` (a database file or a server's URI), their logs in `dir`; prints
// the table and gives whether every desk ran clean.
bool eightDesks(const QString& target, const QString& where, const QTemporaryDir& dir, int ms, bool shortForm) {
  desks::PrepareWork(target);
  const char* roles[] = {"liquida", "liquida", "banco", "banco", "pagar", "pagar", "sequencia", "sequencia"};
  std::vector<std::unique_ptr<desks::Desk>> running;
  std::vector<QString> logs;
  for (int k = 0; k < 8; ++k) {
    logs.push_back(dir.filePath(QStringLiteral("desk%1-%2.log").arg(where.left(4)).arg(k)));
    running.push_back(std::make_unique<desks::Desk>(std::vector<std::string>{
        roles[k], target.toStdString(), std::to_string(ms), std::to_string(101 + k), logs.back().toStdString()}));
  }
  int failedDesks = 0;
  for (auto& d : running) failedDesks += d->wait() != 0;
  const desks::Results r = desks::ReadResults(logs);
  std::printf("8 desks on %s for %.1f s%s\n", where.toLocal8Bit().constData(), ms / 1000.0, shortForm ? " (short form)" : "");
  std::printf("%-14s %10s %10s %9s %7s %7s %14s\n", "operation", "done", "per s", "refused", "locked", "failed", "longest (ms)");
  long long total = 0;
  for (const auto& [op, s] : r.stats) {
    std::printf("%-14s %10lld %10.1f %9lld %7lld %7lld %14.1f\n", op.c_str(), s.count, s.count * 1000.0 / ms, s.refused, s.locked,
                s.failed, s.maxMs);
    total += s.count;
  }
  std::printf("%-14s %10lld %10.1f\n", "all", total, total * 1000.0 / ms);
  // the saves of a title payable that rested on a value another desk had changed since it was read:
  // in the order the saves were committed, what each read differs from what the one before wrote
  std::map<long long, std::vector<desks::Save>> byTitle;
  for (const auto& s : r.saves) byTitle[s.title].push_back(s);
  long long rested = 0;
  for (auto& [t, saves] : byTitle) {
    std::sort(saves.begin(), saves.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
    for (size_t k = 1; k < saves.size(); ++k)
      rested += saves[k].readObs != saves[k - 1].wroteObs || saves[k].readBank != saves[k - 1].wroteBank ||
                saves[k].readValue != saves[k - 1].wroteValue;
  }
  std::printf("saves of a title payable: %zu, resting on a value another desk changed: %lld\n\n", r.saves.size(), rested);
  if (rested > 0) std::printf("error: %lld saves rested on a changed value\n", rested);
  for (const QString& e : r.errors) std::printf("error: %s\n", e.toLocal8Bit().constData());
  return failedDesks == 0 && r.errors.isEmpty() && rested == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int desk = desks::RunIfDesk(argc, argv);
  if (desk >= 0) return desk;
  bool shortForm = qEnvironmentVariableIntValue("KOLVA_BENCH_SHORT") == 1;
  for (int k = 1; k < argc; ++k) shortForm = shortForm || std::strcmp(argv[k], "--short") == 0;
  const int ms = shortForm ? 1000 : 10000;
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  bool ok = eightDesks(dir.filePath(QStringLiteral("erp.db")), QStringLiteral("one file"), dir, ms, shortForm);
  // and on the PostgreSQL server named by KOLVA_TEST_POSTGRESQL, when there is one
  if (!kolvatest::ServerUri().isEmpty()) {
    kolvatest::PgTestDatabase database(kolvatest::Dono::Erp);
    ok = eightDesks(database.uri(), QStringLiteral("a server"), dir, ms, shortForm) && ok;
  }
  return ok ? 0 : 1;
}
