// The memory of the titles: a return or remittance of a large file holds a hundred thousand of them
// at once, and taking that much memory from the system page by page costs more than reading the
// file. Titles are kept in blocks of 2 MB, aligned to their size and given to the system as huge
// pages where it allows them, a free slot of a block taken before a new one; a block whose titles
// are all gone goes back to the system (one is kept for the next titles).
#include "bankslip/memoria_titulos.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <new>

#include "bankslip/ztcobranca.h"

namespace bankslip::memoria {

namespace {

constexpr std::size_t kBloco = std::size_t(2) << 20;
constexpr std::size_t kVaga = (sizeof(TztTitulo) + 15) / 16 * 16;

struct Bloco {
  Bloco* anterior;
  Bloco* proximo;
  void* livres;  // slots given back, each holding the next one
  char* novas;   // the first slot never given
  std::size_t usadas;
};

constexpr std::size_t kInicio = (sizeof(Bloco) + 63) / 64 * 64;
constexpr std::size_t kVagas = (kBloco - kInicio) / kVaga;
static_assert(kVagas > 100, "a block holds many titles");

std::mutex trava;
Bloco* comVagas = nullptr;  // the blocks with a free slot
Bloco* reserva = nullptr;   // an empty block kept for the next titles

void Ligar(Bloco* b) {
  b->anterior = nullptr;
  b->proximo = comVagas;
  if (comVagas) comVagas->anterior = b;
  comVagas = b;
}

void Desligar(Bloco* b) {
  if (b->anterior) b->anterior->proximo = b->proximo;
  else comVagas = b->proximo;
  if (b->proximo) b->proximo->anterior = b->anterior;
  b->anterior = b->proximo = nullptr;
}

// A new block aligned to its size: twice the size mapped, the parts around the aligned one let go.
Bloco* NovoBloco() {
  void* m = mmap(nullptr, 2 * kBloco, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) throw std::bad_alloc();
  const std::uintptr_t ini = reinterpret_cast<std::uintptr_t>(m);
  const std::uintptr_t alinhado = (ini + kBloco - 1) & ~(std::uintptr_t(kBloco) - 1);
  if (alinhado > ini) munmap(m, alinhado - ini);
  if (const std::uintptr_t fim = alinhado + kBloco; fim < ini + 2 * kBloco) munmap(reinterpret_cast<void*>(fim), ini + 2 * kBloco - fim);
  void* bloco = reinterpret_cast<void*>(alinhado);
#ifdef MADV_HUGEPAGE
  madvise(bloco, kBloco, MADV_HUGEPAGE);  // a hint: without huge pages the block is made of small ones
#endif
  return static_cast<Bloco*>(bloco);
}

}  // namespace

void* ReservarTitulo() {
  std::lock_guard<std::mutex> g(trava);
  if (!comVagas) {
    Bloco* b = reserva ? reserva : NovoBloco();
    reserva = nullptr;
    b->livres = nullptr;
    b->novas = reinterpret_cast<char*>(b) + kInicio;
    b->usadas = 0;
    Ligar(b);
  }
  Bloco* b = comVagas;
  void* vaga;
  if (b->livres) {
    vaga = b->livres;
    b->livres = *static_cast<void**>(vaga);
  } else {
    vaga = b->novas;
    b->novas += kVaga;
  }
  if (++b->usadas == kVagas) Desligar(b);
  return vaga;
}

void LiberarTitulo(void* vaga) noexcept {
  if (!vaga) return;
  Bloco* b = reinterpret_cast<Bloco*>(reinterpret_cast<std::uintptr_t>(vaga) & ~(std::uintptr_t(kBloco) - 1));
  std::lock_guard<std::mutex> g(trava);
  *static_cast<void**>(vaga) = b->livres;
  b->livres = vaga;
  if (b->usadas-- == kVagas) Ligar(b);
  if (b->usadas == 0) {
    Desligar(b);
    if (reserva) munmap(b, kBloco);
    else reserva = b;
  }
}

}  // namespace bankslip::memoria
