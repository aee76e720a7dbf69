#pragma once
// Where the titles live (TztTitulo's own new and delete): see memoria_titulos.cpp.
#include <cstddef>

namespace bankslip::memoria {

// A slot for one TztTitulo (sizeof(TztTitulo) bytes, aligned for it); fails with std::bad_alloc
// when the system gives no memory.
void* ReservarTitulo();
// Gives back a slot of ReservarTitulo (nothing for a null pointer).
void LiberarTitulo(void* vaga) noexcept;

}  // namespace bankslip::memoria
