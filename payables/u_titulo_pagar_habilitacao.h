#pragma once
// Which controls of the title payable editor the user may change when it opens: one decision of
// the way it was opened, the title's approval state and origin, the user's rights and the
// configuration, made without widgets (DecideHabilitacao) and then applied to the editor's controls.
#include <QString>
#include <array>
#include <optional>

enum class ControleTitulo {
  Origem, Empresa, Local, Especie, Numero, Fornecedor, Contrato, Documento,
  Emissao, VencimentoOriginal, Vencimento, Moeda, Valor, Multa, PercentualMulta, MoraDiaria, PercentualMora,
  ValorJuros, Despesas, DescontoDiario, Desconto, TipoDesconto, DataDesconto, Banco, NumeroTituloBanco, TaxaBoleto,
  Observacao, ObservacaoPagFor,
  OrigemEscrita,   // the origin choice writable (the switch), apart from enabled
  Novo, Parcela, CustoAdiciona, CustoModifica, CustoExclui, ModalidadeAdiciona, ModalidadeModifica, ModalidadeExclui,
  OcorrenciaAdiciona, OcorrenciaExclui,
  Quantidade
};
constexpr int kControlesTitulo = static_cast<int>(ControleTitulo::Quantidade);

struct SituacaoEditorTitulo {
  enum class Modo { Inserindo, Editando, Vendo };
  Modo modo = Modo::Editando;
  bool ativa = true;                 // the editor's AtivaOuDesativa
  QString situacao = QStringLiteral("N");   // situacao_aprovacao
  QString origem = QStringLiteral("D");
  bool aprovacoes = false;           // APROVACAO_PAGAMENTO = 1
  bool replicacao = false;           // utiliza_replicacao_dados = 1
  bool cadastroContrato = false;     // the list's v_CadastroContrato
  bool listaVisivel = false;         // the titles list is showing
  bool notaFechada = false;          // v_nota_entrada_fechado
  bool tributacao = false;           // SEQUENCIAL_TRIBUTACAO_ENTRADA set
  bool capitalGiro = false;          // the list's vCapitalGiro
  bool devolucao = false;            // the list's utiliza_devolucao
  bool temBaixas = false;            // the payment history has rows
  bool emissaoPermitida = false;     // the list's habilitarDataEmissao for the title
  std::optional<bool> alterarDistribuicao;   // the employee's ALTERAR_DISTRIBUICAO (none: no row)
  bool integrado = false;            // DATA_INTEGRACAO set and NUMERO_RECNO_DATAFLEX not 0 (old system's title)
  bool metodoC = false;              // CALCULO_FATURAMENTO = "METODO_C"
  bool recnoGravado = false;         // the stored title's NUMERO_RECNO_DATAFLEX is set
  std::optional<double> diasVencimento;      // original due date minus today (none: no stored title)
  QString situacaoGravada;           // the stored title's situacao_aprovacao
  bool tituloLista = false;          // the list's public titulo
};

struct HabilitacaoTitulo {
  std::array<bool, kControlesTitulo> habilitado{};
  bool altera_distribuicao = false;  // the editor's field of that name afterwards
  bool barraContrato = false;        // contract title: no "Novo", the other buttons move left
  bool operator[](ControleTitulo c) const { return habilitado[static_cast<int>(c)]; }
  bool& operator[](ControleTitulo c) { return habilitado[static_cast<int>(c)]; }
};

// The decision, starting from every control enabled (as the last close left them). altera is the
// editor's altera_distribuicao before it.
HabilitacaoTitulo DecideHabilitacao(const SituacaoEditorTitulo& s, bool altera = false);
