// The enabling decision of the title payable editor.
#include "payables/u_titulo_pagar_habilitacao.h"

#include <initializer_list>

namespace {

using C = ControleTitulo;
using Modo = SituacaoEditorTitulo::Modo;

void Poe(HabilitacaoTitulo& h, std::initializer_list<C> cs, bool v) {
  for (C c : cs) h[c] = v;
}

void EmpresaPorReplicacao(HabilitacaoTitulo& h, const SituacaoEditorTitulo& s) { h[C::Empresa] = !s.replicacao; }

// The controls of the header and of the tabs.
constexpr std::initializer_list<C> kCampos = {
    C::Origem, C::Empresa, C::Local, C::Especie, C::Numero, C::Fornecedor, C::Contrato, C::Documento, C::Emissao,
    C::VencimentoOriginal, C::Vencimento, C::Moeda, C::Valor, C::Multa, C::PercentualMulta, C::MoraDiaria, C::PercentualMora,
    C::ValorJuros, C::Despesas, C::DescontoDiario, C::Desconto, C::TipoDesconto, C::DataDesconto, C::Banco, C::NumeroTituloBanco,
    C::TaxaBoleto, C::Observacao, C::ObservacaoPagFor, C::CustoAdiciona, C::CustoModifica, C::CustoExclui, C::ModalidadeAdiciona,
    C::ModalidadeModifica, C::ModalidadeExclui, C::OcorrenciaAdiciona, C::OcorrenciaExclui, C::OrigemEscrita};

}  // namespace

HabilitacaoTitulo DecideHabilitacao(const SituacaoEditorTitulo& s, bool altera) {
  HabilitacaoTitulo h;
  h.habilitado.fill(true);
  h.altera_distribuicao = altera;
  const bool inserindo = s.modo == Modo::Inserindo, editando = s.modo == Modo::Editando;
  const bool previsao = s.origem == QLatin1String("P");
  const bool aprovado = s.situacao == QLatin1String("A") || s.situacao == QLatin1String("V");
  auto distribuicaoAprovados = [&] {
    if (!s.alterarDistribuicao) return;
    Poe(h, {C::CustoAdiciona, C::CustoModifica, C::CustoExclui}, *s.alterarDistribuicao);
    h.altera_distribuicao = *s.alterarDistribuicao;
  };

  // 1. The state rules.
  if (inserindo) {
    h[C::Origem] = !(previsao && s.cadastroContrato);
    Poe(h, {C::Empresa, C::Especie, C::Numero, C::VencimentoOriginal, C::Vencimento, C::Moeda, C::Valor, C::Fornecedor}, true);
  } else if (s.aprovacoes && aprovado && !previsao) {
    h[C::Origem] = false;
    Poe(h, {C::Numero, C::Observacao, C::ObservacaoPagFor}, true);
    Poe(h, {C::Local, C::Especie, C::Emissao, C::VencimentoOriginal, C::Vencimento, C::Moeda, C::Valor, C::Fornecedor, C::Desconto,
            C::TipoDesconto, C::DataDesconto},
        false);
    EmpresaPorReplicacao(h, s);
    distribuicaoAprovados();
  } else if (s.aprovacoes && aprovado) {
    h[C::Origem] = !s.cadastroContrato;
    Poe(h, {C::Especie, C::Numero, C::VencimentoOriginal, C::Vencimento, C::Moeda, C::Valor}, true);
    EmpresaPorReplicacao(h, s);
    distribuicaoAprovados();
  } else if (s.aprovacoes) {
    h[C::Origem] = true;
    Poe(h, {C::Especie, C::Numero, C::VencimentoOriginal, C::Vencimento, C::Moeda, C::Valor, C::Fornecedor, C::Desconto, C::TipoDesconto,
            C::DataDesconto},
        true);
    EmpresaPorReplicacao(h, s);
  }
  // 2. A title integrated from the old system may change its origin.
  if (s.integrado) h[C::Origem] = true;
  // 3. The read-only switch.
  const std::initializer_list<C> valores = {C::Moeda,          C::PercentualMulta, C::PercentualMora, C::ValorJuros, C::Multa,
                                            C::MoraDiaria,     C::DescontoDiario,  C::Banco,          C::NumeroTituloBanco,
                                            C::Despesas,       C::TaxaBoleto};
  if (s.ativa) {
    EmpresaPorReplicacao(h, s);
    Poe(h, {C::Local, C::OrigemEscrita, C::Novo, C::Parcela, C::CustoAdiciona, C::CustoModifica, C::CustoExclui, C::OcorrenciaAdiciona,
            C::OcorrenciaExclui, C::Numero, C::Documento, C::Observacao, C::ObservacaoPagFor},
        true);
    Poe(h, valores, true);
  } else {
    Poe(h, {C::Local, C::OrigemEscrita, C::Novo}, false);
    h[C::Parcela] = true;
    Poe(h, {C::CustoAdiciona, C::CustoModifica, C::CustoExclui}, h.altera_distribuicao);
    Poe(h, valores, false);
    EmpresaPorReplicacao(h, s);
    Poe(h, {C::Especie, C::Fornecedor, C::Emissao, C::VencimentoOriginal, C::Vencimento, C::Valor, C::Desconto, C::TipoDesconto,
            C::DataDesconto, C::Numero, C::Documento, C::Observacao, C::ObservacaoPagFor},
        false);
  }
  // 4. Billing method C: a title of the old system takes its local company and supplier.
  if (s.metodoC && s.recnoGravado) Poe(h, {C::Local, C::Fornecedor}, true);
  // 5. Billing method C: the local company of an edited or new title.
  if (s.metodoC && (editando || inserindo)) {
    if (s.recnoGravado) h[C::Local] = true;
    else if (editando) h[C::Local] = s.diasVencimento && *s.diasVencimento > 1;
    if (editando && (s.tituloLista || s.situacaoGravada == QLatin1String("N"))) h[C::Local] = true;
  }
  // 6. A title of a merchandise return.
  if (s.devolucao) h[C::Novo] = false;
  // 7. The currency of a title with payments.
  if (h[C::Moeda] && s.temBaixas) h[C::Moeda] = false;
  // 8. A new title chooses its company.
  if (inserindo) h[C::Empresa] = true;
  // 12. Payroll titles: everything locked but the electronic-payment observation.
  if (s.origem == QLatin1String("L")) {
    Poe(h, {C::Numero, C::Fornecedor, C::Local, C::Especie, C::Contrato, C::Empresa, C::Moeda, C::Valor, C::PercentualMulta,
            C::PercentualMora, C::ValorJuros, C::Multa, C::MoraDiaria, C::Despesas, C::NumeroTituloBanco, C::DescontoDiario, C::Banco,
            C::TaxaBoleto, C::Documento, C::Emissao, C::VencimentoOriginal, C::Vencimento, C::DataDesconto, C::Observacao,
            C::TipoDesconto, C::Desconto, C::Origem},
        false);
    h[C::ObservacaoPagFor] = true;
  }
  // 14. Advances.
  if (s.origem == QLatin1String("A")) Poe(h, {C::Origem, C::Fornecedor, C::Parcela}, false);
  // 15. An existing title edited from the visible list.
  if (editando && s.listaVisivel)
    Poe(h, {C::Empresa, C::Especie, C::Numero, C::Fornecedor, C::VencimentoOriginal, C::Vencimento, C::Moeda, C::Valor,
            C::NumeroTituloBanco, C::Origem, C::Desconto, C::DataDesconto},
        false);
  // 16. A closed entry invoice (or an entry taxation): only the "Modifica" buttons.
  if (s.notaFechada || s.tributacao) {
    Poe(h, kCampos, false);
    Poe(h, {C::CustoModifica, C::ModalidadeModifica}, true);
    Poe(h, {C::CustoAdiciona, C::Parcela, C::ModalidadeExclui, C::CustoExclui}, false);
    if (!s.notaFechada) Poe(h, {C::Observacao, C::ObservacaoPagFor, C::ModalidadeExclui, C::OcorrenciaAdiciona, C::OcorrenciaExclui}, true);
  }
  // 17. A pending or endorsed forecast being edited gets its identity back.
  if (editando && previsao && (s.situacao == QLatin1String("N") || s.situacao == QLatin1String("V")) && !s.notaFechada && !s.tributacao) {
    Poe(h, {C::VencimentoOriginal, C::Vencimento, C::Valor, C::Numero, C::Especie, C::Observacao, C::ObservacaoPagFor, C::CustoAdiciona,
            C::CustoModifica, C::CustoExclui, C::Origem, C::OrigemEscrita},
        true);
  }
  // 19. Contract titles open no new title.
  if (s.origem == QLatin1String("T") || (previsao && s.cadastroContrato)) {
    h[C::Novo] = false;
    h.barraContrato = true;
  }
  // 20. Invoice titles keep their company and supplier.
  if (s.origem == QLatin1String("M")) Poe(h, {C::Empresa, C::Fornecedor}, false);
  // 22. Working-capital titles: only the due date.
  if (s.capitalGiro) {
    Poe(h, kCampos, false);
    h[C::Vencimento] = true;
  }
  // 23. The issue date only inside the emission window of a new expense title.
  h[C::Emissao] = s.emissaoPermitida && !s.capitalGiro && !s.notaFechada && !s.tributacao;
  return h;
}
