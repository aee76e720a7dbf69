#pragma once
// The payment-form choosers of the modality window's bank tabs as data: each item's text, the code it
// stands for and the defaults and clearings it writes, on the same rule state as the field rules.
//
//   const regras::Escolhedor* c = regras::EscolhedorDoBanco(356, "");
//   regras::EscolheForma(e, *c, "DOC / TED");   // MODALIDADE_PAGAMENTO "03", then the field rules
#include <QString>
#include <functional>
#include <vector>

#include "payables/u_regras_modalidade.h"

namespace regras {

// One item of a chooser with fixed texts.
struct ItemForma {
  const char* texto;
  const char* codigo;   // "" for an item that stands for no code
  std::function<void(EstadoModalidade&)> efeito;
};

struct Escolhedor {
  int banco;
  bool cnab240;                 // bank 237: the CNAB 240 tab's chooser (else Pagfor's)
  const char* controle;         // the chooser's name
  bool lookup;                  // a lookup chooser on the bank's payment-form view (writes the code itself)
  std::vector<ItemForma> itens;
  std::function<void(EstadoModalidade&)> antes, depois;   // the bank's common part, before and after the item
  bool configura = true;        // the field rules follow
};

const std::vector<Escolhedor>& Escolhedores();
const Escolhedor* EscolhedorDoBanco(int banco, const QString& leiaute);
// The texts of a fixed chooser, in list order.
QStringList TextosEscolhedor(const Escolhedor& c);

// A change of the chooser to texto: DESCRICAO_MODALIDADE := texto (the chooser is bound to it), the
// item's code and defaults, the field rules unless the chooser arranges its sub-tabs itself. A lookup
// chooser has written the code already; its text goes into DESCRICAO_MODALIDADE while editing.
void EscolheForma(EstadoModalidade& e, const Escolhedor& c, const QString& texto);
// The Banco do Brasil defaults of the item the row names (DESCRICAO_MODALIDADE); only for bank 1.
void AplicaFormaLancamentoBB(EstadoModalidade& e);

}  // namespace regras
