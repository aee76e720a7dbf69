// Building the ERP database with its demo data from the scripts (as a new database file gets it), and
// opening the private in-memory database that every database test starts from. Target: the build
// under 0.5 s.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "erpdb/erpdb.h"
#include "bench/common/curto.h"

int main() {
  QTemporaryDir dir;
  QElapsedTimer t;
  t.start();
  sqlite3* built = erpdb::Open(dir.filePath(QStringLiteral("bench.db")));
  const qint64 build = t.elapsed();
  erpdb::Close(built);

  std::vector<qint64> times;
  for (int i = 0; i < Tamanho(5, 1); ++i) {
    t.restart();
    sqlite3* handle = erpdb::Open();
    times.push_back(t.elapsed());
    erpdb::Close(handle);
  }
  std::sort(times.begin(), times.end());
  std::printf("erpdb: built from the scripts in %lld ms (target 500 ms); in-memory opening best %lld ms, worst %lld ms%s\n",
              static_cast<long long>(build), static_cast<long long>(times.front()), static_cast<long long>(times.back()),
              MarcaAlvo(build >= 500));
  return 0;
}
