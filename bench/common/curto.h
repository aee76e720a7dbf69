#pragma once
// scripts/bench.sh runs every benchmark in full. The test command runs each one in a short form
// (KOLVA_BENCH_SHORT=1): the same paths on small sizes, with no time judged, so that a benchmark that
// no longer runs to its end fails the tests.
#include <cstdlib>

inline bool BenchCurto() {
  static const bool curto = [] {
    const char* v = std::getenv("KOLVA_BENCH_SHORT");
    return v && *v && *v != '0';
  }();
  return curto;
}

// The size of a run: `normal` in full, `curto` in the short form.
inline int Tamanho(int normal, int curto) { return BenchCurto() ? curto : normal; }

// A time over its goal fails only the full run.
inline bool AcimaDoAlvo(double segundos, double alvo) { return !BenchCurto() && segundos >= alvo; }

// The mark a figure that misses its goal carries at the end of its line in the full run (none in the
// short form, where no figure is judged). scripts/bench.sh lists every line that carries it and fails.
inline const char* MarcaAlvo(bool perdido) { return perdido && !BenchCurto() ? "  ** missed the goal **" : ""; }
