#pragma once
// The time of a step by the wall clock and by the processor (this thread's own time, which other work
// on a loaded machine adds less to). The window benchmarks judge their goal by the processor time of
// the best round and print both.
#include <QElapsedTimer>
#include <algorithm>
#include <ctime>

inline double TempoProcessador() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

class Relogio {
 public:
  Relogio() : processador_(TempoProcessador()) { parede_.start(); }
  double Parede() const { return static_cast<double>(parede_.nsecsElapsed()) / 1e9; }
  double Processador() const { return TempoProcessador() - processador_; }

 private:
  double processador_;
  QElapsedTimer parede_;
};

// The best of the rounds measured.
struct Melhor {
  double parede = 1e9, processador = 1e9;
  void Anota(const Relogio& r) {
    parede = std::min(parede, r.Parede());
    processador = std::min(processador, r.Processador());
  }
};
