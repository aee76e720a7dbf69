// The in-memory ERP database that every database test builds: the time to create the schema, the
// server's own scripts and the demo data. Target: under 0.5 s.
#include <chrono>
#include <cstdio>

#include "erpdb/erpdb.h"

int main() {
  using Clock = std::chrono::steady_clock;
  double melhor = 1e9, primeiro = 0;
  for (int i = 0; i < 5; ++i) {
    const auto inicio = Clock::now();
    sqlite3* h = erpdb::Open();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - inicio).count();
    erpdb::Close(h);
    if (i == 0) primeiro = ms;
    if (ms < melhor) melhor = ms;
  }
  std::printf("erpdb::Open with demo data: first %.1f ms, best of 5 %.1f ms (target < 500 ms)\n", primeiro, melhor);
  return 0;
}
