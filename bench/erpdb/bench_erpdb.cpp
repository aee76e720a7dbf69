// Building the in-memory ERP database with its demo data (what every database test does first):
// first and best of ten builds. Target: under 0.5 s.
#include <chrono>
#include <cstdio>

#include "erpdb/erpdb.h"

int main() {
  double first = 0, best = 1e9;
  for (int i = 0; i < 10; ++i) {
    const auto start = std::chrono::steady_clock::now();
    sqlite3* h = erpdb::Open();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!erpdb::HasSchema(h)) {
      std::fprintf(stderr, "the database has no schema\n");
      return 1;
    }
    erpdb::Close(h);
    if (i == 0) first = ms;
    if (ms < best) best = ms;
  }
  std::printf("erpdb::Open (schema and demo data, in memory): first %.1f ms, best %.1f ms (target < 500 ms)\n", first, best);
  return best < 500 ? 0 : 2;
}
