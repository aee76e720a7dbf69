#pragma once
// The database layer against SQLite alone, measured alike by every benchmark of the layer:
// - the raw side is the plainest SQLite loop that does the same work: the same rows in a table of a
//   handle of its own (BaseCrua), declared as SQLite alone would declare it (none of the adapter's
//   column types, store steps or functions), each statement prepared once, binding and reading each
//   column by its declared type;
// - both sides run in turns, so that both meet the same load of the machine, and each side's figure is
//   its best round by this thread's processor time;
// - the ratio is printed beside its goal.
// Wall clock on a loaded machine varies from run to run; instruction counts do not. Each side runs
// once untimed first (its statements prepared and translated, its memory taken), then the rounds are
// timed through MedeLado: under callgrind, --toggle-collect='MedeLado*' collects only the timed rounds,
// and callgrind_annotate --inclusive=yes gives each side's cost as the inclusive cost of the function
// it was given (KOLVA_BENCH_ROUNDS=1 runs one round of each side).
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <string>

#include "bench/common/curto.h"

// A raw statement, prepared once for all the rounds.
class Preparado {
 public:
  Preparado(sqlite3* h, const std::string& sql) {
    if (sqlite3_prepare_v3(h, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s_, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "%s: %s\n", sql.c_str(), sqlite3_errmsg(h));
      std::exit(2);
    }
  }
  ~Preparado() { sqlite3_finalize(s_); }
  Preparado(const Preparado&) = delete;
  Preparado& operator=(const Preparado&) = delete;
  operator sqlite3_stmt*() const { return s_; }

 private:
  sqlite3_stmt* s_ = nullptr;
};

inline void ExecutaCru(sqlite3* h, const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql.c_str(), err ? err : "?");
    sqlite3_free(err);
    std::exit(2);
  }
}

// The plain side's database: a handle of its own in memory, with each of the tables named declared
// plainly (ID INTEGER PRIMARY KEY, NOME TEXT, VALOR REAL, DATA REAL).
class BaseCrua {
 public:
  explicit BaseCrua(std::initializer_list<const char*> tabelas) {
    if (sqlite3_open(":memory:", &h_) != SQLITE_OK) std::exit(2);
    for (const char* t : tabelas)
      ExecutaCru(h_, std::string("CREATE TABLE ") + t + " (ID INTEGER PRIMARY KEY, NOME TEXT, VALOR REAL, DATA REAL)");
  }
  ~BaseCrua() { sqlite3_close(h_); }
  BaseCrua(const BaseCrua&) = delete;
  BaseCrua& operator=(const BaseCrua&) = delete;
  operator sqlite3*() const { return h_; }
  // The rows (ID, NOME, VALOR, DATA) of `origem`'s table `de` (its SQLite name) into `para`.
  void Copia(sqlite3* origem, const std::string& de, const std::string& para) {
    Preparado ler(origem, "SELECT ID, NOME, VALOR, DATA FROM \"" + de + "\" ORDER BY ID");
    Preparado gravar(h_, "INSERT INTO " + para + " (ID, NOME, VALOR, DATA) VALUES (?1, ?2, ?3, ?4)");
    ExecutaCru(h_, "BEGIN");
    ExecutaCru(h_, "DELETE FROM " + para);
    while (sqlite3_step(ler) == SQLITE_ROW) {
      sqlite3_bind_int64(gravar, 1, sqlite3_column_int64(ler, 0));
      sqlite3_bind_text(gravar, 2, reinterpret_cast<const char*>(sqlite3_column_text(ler, 1)), sqlite3_column_bytes(ler, 1),
                        SQLITE_TRANSIENT);
      sqlite3_bind_double(gravar, 3, sqlite3_column_double(ler, 2));
      sqlite3_bind_double(gravar, 4, sqlite3_column_double(ler, 3));
      sqlite3_step(gravar);
      sqlite3_reset(gravar);
    }
    ExecutaCru(h_, "COMMIT");
  }

 private:
  sqlite3* h_ = nullptr;
};

// The rows every benchmark of the layer walks and looks up: a whole number, a text, a number and a
// date (ID, NOME, VALOR, DATA). The raw side reads each column by the type it knows it has: the
// whole number, the text's bytes and the other two as floats.
inline double LeLinhaCru(sqlite3_stmt* s) {
  return static_cast<double>(sqlite3_column_int64(s, 0)) + sqlite3_column_bytes(s, 1) +
         (sqlite3_column_text(s, 1) ? 1 : 0) + sqlite3_column_double(s, 2) + sqlite3_column_double(s, 3);
}

// Steps a prepared statement of such rows to its end, reading each, and resets it.
inline double LeLinhasCru(sqlite3_stmt* s) {
  double check = 0;
  while (sqlite3_step(s) == SQLITE_ROW) check += LeLinhaCru(s);
  sqlite3_reset(s);
  return check;
}

// Steps a prepared statement to its end, reading every column of every row by the type of its value
// (a text by its bytes, the rest as a number), and resets it.
inline double LeTudoCru(sqlite3_stmt* s) {
  double check = 0;
  const int n = sqlite3_column_count(s);
  while (sqlite3_step(s) == SQLITE_ROW)
    for (int c = 0; c < n; ++c) {
      switch (sqlite3_column_type(s, c)) {
        case SQLITE_INTEGER: check += static_cast<double>(sqlite3_column_int64(s, c)); break;
        case SQLITE_FLOAT: check += sqlite3_column_double(s, c); break;
        case SQLITE_TEXT: check += sqlite3_column_bytes(s, c) + (sqlite3_column_text(s, c) ? 1 : 0); break;
        case SQLITE_BLOB: check += sqlite3_column_bytes(s, c); break;
        default: break;
      }
    }
  sqlite3_reset(s);
  return check;
}

inline double ProcessadorAgora() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// One timed run of one side: its processor time.
[[gnu::noinline]] inline double MedeLado(const std::function<void()>& side) {
  const double t0 = ProcessadorAgora();
  side();
  return ProcessadorAgora() - t0;
}

// The same work through the layer and on SQLite alone: once each untimed, then in turns, `rounds`
// times each (once in the short form, KOLVA_BENCH_ROUNDS times when set); `before` runs untimed
// before each run of either side. Prints one line: both best
// times, the ratio and its goal (goal 0: a figure without a goal). Returns the ratio.
inline double Compara(const char* what, const std::function<void()>& layer, const std::function<void()>& raw, double goal,
                      const std::function<void()>& before = {}, int rounds = 7) {
  double bestLayer = 1e9, bestRaw = 1e9;
  if (const char* r = std::getenv("KOLVA_BENCH_ROUNDS"); r && std::atoi(r) > 0) rounds = std::atoi(r);
  for (const auto* side : {&raw, &layer}) {
    if (before) before();
    (*side)();
  }
  for (int k = 0; k < Tamanho(rounds, 1); ++k)
    for (int side = 0; side < 2; ++side) {
      if (before) before();
      double& best = side == 0 ? bestRaw : bestLayer;
      best = std::min(best, MedeLado(side == 0 ? raw : layer));
    }
  const double ratio = bestLayer / bestRaw;
  std::printf("  %-58s layer %8.2f ms  SQLite %8.2f ms  %5.2fx", what, bestLayer * 1e3, bestRaw * 1e3, ratio);
  if (goal > 0) std::printf(" (goal %.1fx)%s", goal, MarcaAlvo(ratio > goal));
  std::printf("\n");
  return ratio;
}
