#pragma once
// Caps the size of every file the process writes, for as long as the object lives: a write past the
// cap is cut short, as on a full disk, and the signal that would end the process is ignored.
#include <sys/resource.h>

#include <csignal>

namespace testes {

class LimiteDeArquivo {
 public:
  explicit LimiteDeArquivo(rlim_t bytes) {
    ok_ = getrlimit(RLIMIT_FSIZE, &antes_) == 0;
    sinal_ = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limite = antes_;
    limite.rlim_cur = bytes;
    ok_ = ok_ && setrlimit(RLIMIT_FSIZE, &limite) == 0;
  }
  ~LimiteDeArquivo() {
    setrlimit(RLIMIT_FSIZE, &antes_);
    std::signal(SIGXFSZ, sinal_);
  }
  LimiteDeArquivo(const LimiteDeArquivo&) = delete;
  LimiteDeArquivo& operator=(const LimiteDeArquivo&) = delete;
  bool ok() const { return ok_; }

 private:
  struct rlimit antes_ {};
  void (*sinal_)(int) = SIG_DFL;
  bool ok_ = false;
};

}  // namespace testes
