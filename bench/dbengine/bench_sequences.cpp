// A sequence's value on a database file: NEXTVAL in a statement of its own (as a window takes a key),
// by one desk alone and with a second desk (a second process) taking values of the same sequence at
// the same time, beside the plainest SQLite loop that does the same work (a counter row updated in a
// transaction of its own, on a file of its own); and a batch of values taken inside one transaction.
#include <sqlite3.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/db/engine.h"
#include "bench/common/contra_sqlite.h"
#include "bench/common/curto.h"

namespace {

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

const QString kNext = QStringLiteral("SELECT KOLVA_FIN.SQ_B.NEXTVAL FROM DUAL");

// A second desk: a process of its own taking values until it is told to stop; it writes the values it
// took to `out` (one a line), so that the first desk can check that no value was given twice.
pid_t secondDesk(const QString& file, const std::string& out) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  static volatile sig_atomic_t stop = 0;
  signal(SIGTERM, [](int) { stop = 1; });
  std::vector<long long> taken;
  {
    auto e = db::OpenEngine(file);
    while (!stop) taken.push_back(e->execute(kNext, {}).rows.at(0).at(0).toInt());
  }
  if (FILE* f = std::fopen(out.c_str(), "w")) {
    for (long long v : taken) std::fprintf(f, "%lld\n", v);
    std::fclose(f);
  }
  _exit(0);
}

// The plain counter: one row updated by a statement of its own, each a transaction (WAL, as the
// engine keeps its files).
struct Figures {
  double best = 1e9, mean = 0;
};

Figures rawCounter(const std::string& file, int n) {
  sqlite3* h = nullptr;
  sqlite3_open(file.c_str(), &h);
  ExecutaCru(h, "PRAGMA journal_mode = WAL");
  ExecutaCru(h, "CREATE TABLE IF NOT EXISTS C (NAME TEXT PRIMARY KEY, VALUE INTEGER NOT NULL)");
  ExecutaCru(h, "INSERT OR IGNORE INTO C VALUES ('B', 0)");
  Figures f;
  {
    Preparado up(h, "UPDATE C SET VALUE = VALUE + 1 WHERE NAME = 'B' RETURNING VALUE");
    const double start = now();
    for (int k = 0; k < n; ++k) {
      const double t0 = now();
      while (sqlite3_step(up) == SQLITE_ROW) {
      }
      sqlite3_reset(up);
      f.best = std::min(f.best, now() - t0);
    }
    f.mean = (now() - start) / n;
  }
  sqlite3_close(h);
  return f;
}
Figures takeValues(db::Engine& e, int n, std::set<long long>* seen) {
  Figures f;
  const double start = now();
  for (int k = 0; k < n; ++k) {
    const double t0 = now();
    const long long v = e.execute(kNext, {}).rows.at(0).at(0).toInt();
    f.best = std::min(f.best, now() - t0);
    if (seen) seen->insert(v);
  }
  f.mean = (now() - start) / n;
  return f;
}

}  // namespace

int main() {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("seq.db"));
  const int n = Tamanho(2000, 20);
  bool sound = true;
  auto e = db::OpenEngine(file);
  e->execute(QStringLiteral("CREATE SEQUENCE KOLVA_FIN.SQ_B START WITH 1 INCREMENT BY 1"), {});
  takeValues(*e, 3, nullptr);

  const Figures raw = rawCounter(dir.filePath(QStringLiteral("raw.db")).toStdString(), n);
  const Figures alone = takeValues(*e, n, nullptr);
  std::printf("NEXTVAL on a database file, %d values: mean %.3f ms, best %.3f ms (goal 0.5 ms); a plain counter "
              "update on SQLite alone: mean %.3f ms, best %.3f ms%s\n",
              n, alone.mean * 1e3, alone.best * 1e3, raw.mean * 1e3, raw.best * 1e3, MarcaAlvo(alone.mean > 0.0005));

  const std::string out = dir.filePath(QStringLiteral("desk2.txt")).toStdString();
  const pid_t other = secondDesk(file, out);
  usleep(100000);
  std::set<long long> mine;
  const Figures two = takeValues(*e, n, &mine);
  kill(other, SIGTERM);
  int status = 0;
  waitpid(other, &status, 0);
  long long theirs = 0, twice = 0;
  if (FILE* f = std::fopen(out.c_str(), "r")) {
    long long v;
    while (std::fscanf(f, "%lld", &v) == 1) {
      ++theirs;
      twice += mine.count(v);
    }
    std::fclose(f);
  }
  if (twice != 0 || mine.size() != static_cast<size_t>(n)) sound = false;
  std::printf("NEXTVAL with two desks on the file: mean %.3f ms, best %.3f ms (goal 0.5 ms); the other desk took %lld "
              "values, %lld given twice%s\n",
              two.mean * 1e3, two.best * 1e3, theirs, twice, MarcaAlvo(two.mean > 0.0005));

  // a batch of values inside one transaction (a schedule of 360 instalments)
  const int batch = Tamanho(360, 10);
  e->startTransaction();
  const double t0 = now();
  for (int k = 0; k < batch; ++k) e->execute(kNext, {});
  const double inTx = (now() - t0) / batch;
  e->commit();
  std::printf("NEXTVAL inside one transaction, %d values: %.3f ms each\n", batch, inTx * 1e3);
  return sound ? 0 : 1;
}
