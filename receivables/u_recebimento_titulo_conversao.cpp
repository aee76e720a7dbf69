// The conversion into promissory notes.
#include "receivables/u_recebimento_titulo.h"

void TF_Recebimento_Titulo::BaixaConversao() {}
