// The title payable editor's enabling: the decision of u_titulo_pagar_habilitacao applied to the
// editor's controls when it opens, and every control enabled again when it closes.
#include <vector>

#include "core/u_kolva.h"
#include "core/u_kolva_janelas.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "payables/u_titulo_pagar_habilitacao.h"
#include "platform/db/query.h"

namespace {
using C = ControleTitulo;
}

std::vector<std::pair<ControleTitulo, std::vector<ui::TControl*>>> TF_Titulo_Pagar_Detalhe::ControlesHabilitacao() const {
  return {
      {C::Origem, {RG_Origem}},
      {C::Empresa, {DBEdit20, b_Empresa}},
      {C::Local, {DBEdit13, B_Local}},
      {C::Especie, {DBEdit15, B_Especie}},
      {C::Numero, {DBEdit1}},
      {C::Fornecedor, {DBEdit2, b_Fornecedor}},
      {C::Contrato, {DBEdit18, B_Contrato}},
      {C::Documento, {dbdtDocumento, b_Matricula}},
      {C::Emissao, {DBDateEdit1}},
      {C::VencimentoOriginal, {DBDateEdit2}},
      {C::Vencimento, {DBDateEdit3}},
      {C::Moeda, {DBEdit4, b_indice}},
      {C::Valor, {DBEdit7}},
      {C::Multa, {DBEdit8}},
      {C::PercentualMulta, {dbMultaPerc}},
      {C::MoraDiaria, {DBEdit9}},
      {C::PercentualMora, {dbMoraPerc}},
      {C::ValorJuros, {DBEdit12}},
      {C::Despesas, {DBEdit14}},
      {C::DescontoDiario, {DBEdit16}},
      {C::Desconto, {AdrockDBCalcEdit4}},
      {C::TipoDesconto, {DBComboBox1}},
      {C::DataDesconto, {DBDateEdit4}},
      {C::Banco, {DBEdit10, b_Banco}},
      {C::NumeroTituloBanco, {DBEdit11}},
      {C::TaxaBoleto, {dbEdtTaxaBoleto}},
      {C::Observacao, {edmObservacao}},
      {C::ObservacaoPagFor, {edmObservacaoPagEletronico}},
  };
}

void TF_Titulo_Pagar_Detalhe::HabilitaAoMostrar() {
  db::TDataSet& t = Titulo();
  SituacaoEditorTitulo s;
  s.modo = t.State() == db::TDataSetState::dsInsert ? SituacaoEditorTitulo::Modo::Inserindo
           : t.State() == db::TDataSetState::dsEdit ? SituacaoEditorTitulo::Modo::Editando
                                                    : SituacaoEditorTitulo::Modo::Vendo;
  const bool temTitulo = t.Active() && (!t.IsEmpty() || Editando());
  if (temTitulo) {
    s.situacao = t.FieldByName(QStringLiteral("SITUACAO_APROVACAO")).AsString();
    s.origem = t.FieldByName(QStringLiteral("ORIGEM")).AsString();
    if (db::TField* f = t.FindField(QStringLiteral("SEQUENCIAL_TRIBUTACAO_ENTRADA"))) s.tributacao = !f->IsNull();
    s.emissaoPermitida = Lista->habilitarDataEmissao(t);
  }
  s.aprovacoes = ConfigKolva(QStringLiteral("APROVACAO_PAGAMENTO")).toInt() == 1;
  s.replicacao = ConfigKolva(QStringLiteral("utiliza_replicacao_dados")).toInt() == 1;
  s.metodoC = ConfigKolva(QStringLiteral("CALCULO_FATURAMENTO")).toString() == QLatin1String("METODO_C");
  s.cadastroContrato = Lista->v_CadastroContrato;
  s.listaVisivel = Lista->Visible();
  s.notaFechada = v_nota_entrada_fechado;
  s.capitalGiro = Lista->vCapitalGiro;
  s.devolucao = Lista->utiliza_devolucao == 1;
  s.tituloLista = Lista->titulo;
  s.temBaixas = Q_Baixa->Active() && !Q_Baixa->IsEmpty();
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("SELECT /*PRG #4044*/ ALTERAR_DISTRIBUICAO FROM KOLVA_RH.FUNCIONARIO WHERE USERNAME = USER"));
  q.Open();
  if (!q.IsEmpty()) s.alterarDistribuicao = !q.Fields(0).IsNull() && q.Fields(0).AsFloat() != 0;
  if (temTitulo) {
    // The stored title: its link to the old system and, with the billing method C, the days to its due date.
    db::TQuery g;
    g.SQL.SetText(QStringLiteral("SELECT /*PRG #4044*/ (trunc(:data_vencimento_original) - trunc(sysdate)) dias, numero_recno_dataflex, "
                                 "data_integracao, situacao_aprovacao FROM KOLVA_FIN.TITULO_PAGAR "
                                 "WHERE SEQUENCIAL_TITULO_PAGAR = :sequencial_titulo_pagar"));
    g.ParamByName(QStringLiteral("data_vencimento_original")).SetValue(t.FieldValue(QStringLiteral("DATA_VENCIMENTO_ORIGINAL")));
    g.ParamByName(QStringLiteral("sequencial_titulo_pagar")).SetValue(t.FieldValue(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")));
    g.Open();
    if (!g.IsEmpty()) {
      db::TField& recno = g.FieldByName(QStringLiteral("numero_recno_dataflex"));
      s.integrado = !Vazio(g.FieldByName(QStringLiteral("data_integracao"))) && !recno.IsNull() && recno.AsFloat() != 0;
      s.recnoGravado = !recno.IsNull();
      if (!g.FieldByName(QStringLiteral("dias")).IsNull()) s.diasVencimento = g.FieldByName(QStringLiteral("dias")).AsFloat();
      s.situacaoGravada = g.FieldByName(QStringLiteral("situacao_aprovacao")).AsString();
    }
  }
  // An invoice title's local company from the user's collection place stays locked.
  Verifica_Local_Cobranca();
  local_livre = DBEdit13->Enabled();
  situacao_habilitacao = s;
  AtivaDesativaControle();
  // The conversion tab only for a title that took part in a conversion (its datasets are open by now).
  if (Q_ConversaoDestino) tbs_Conversao->SetTabVisible(Q_ConversaoDestino->Active() && !Q_ConversaoDestino->IsEmpty());
  if (Q_TitulosAdiantamento)
    tabTitulosAdiantamento->SetTabVisible(Q_TitulosAdiantamento->Active() && !Q_TitulosAdiantamento->IsEmpty());
  // A merchandise return's title takes the return's company, client and value (those the return gave).
  if (s.devolucao && Editando()) {
    if (Lista->v_EmpresaDevolucao != 0) t.FieldByName(QStringLiteral("CODIGO_EMPRESA")).SetAsFloat(Lista->v_EmpresaDevolucao);
    if (Lista->v_ClienteDevolucao != 0) {
      t.FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).SetAsFloat(Lista->v_ClienteDevolucao);
      t.FieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"))
          .SetValue(BuscaValor(QStringLiteral("KOLVA_MAT.Fornecedor"), QStringLiteral("Razao_Social"), QStringLiteral("Codigo_Fornecedor"), QString(),
                               rtl::Variant(Lista->v_ClienteDevolucao)));
    }
    if (Lista->v_ValorDevolucao != 0) t.FieldByName(QStringLiteral("VALOR")).SetAsFloat(Lista->v_ValorDevolucao);
    if (Lista->v_ClienteDevolucao != 0) t.FieldByName(QStringLiteral("DATA_EMISSAO")).SetAsDateTime(DataHoraServidor());
    if (DBEdit1->CanFocus()) DBEdit1->SetFocus();
  }
}

void TF_Titulo_Pagar_Detalhe::AtivaDesativaControle() {
  // The whole decision of the opening again, so that a tab change or a new cost line never gives
  // back what a later rule (payroll, closed invoice, working capital) locked.
  SituacaoEditorTitulo s = situacao_habilitacao;
  s.ativa = AtivaOuDesativa;
  const HabilitacaoTitulo h = DecideHabilitacao(s, altera_distribuicao);
  altera_distribuicao = h.altera_distribuicao;
  for (const auto& [controle, widgets] : ControlesHabilitacao())
    for (ui::TControl* w : widgets) {
      w->SetEnabled(h[controle]);
      if (w->HasReadOnly() && w != RG_Origem) w->SetColor(h[controle] ? ui::clWindow : ui::clBtnFace);
    }
  RG_Origem->SetReadOnly(!h[C::OrigemEscrita]);
  // The instalment button is only ever disabled here: the list disables it for an edited title.
  if (!h[C::Parcela]) b_parcela->SetEnabled(false);
  B_Novo->SetEnabled(h[C::Novo]);
  Novo1->SetEnabled(h[C::Novo]);
  // A contract title's bar has no "Novo": the bar lays the other buttons out from the left.
  B_Novo->SetVisible(!h.barraContrato);
  Novo1->SetVisible(!h.barraContrato);
  Novo1->SetShortCut(h.barraContrato ? 0 : ui::TextToShortCut(QStringLiteral("Insert")));
  const bool custo = static_cast<bool>(F_Titulo_Pagar_Detalhe_Custo);
  b_adiciona->SetEnabled(custo && h[C::CustoAdiciona]);
  b_modifica->SetEnabled(custo && h[C::CustoModifica]);
  b_exclui->SetEnabled(custo && h[C::CustoExclui]);
  Adiciona1->SetEnabled(b_adiciona->Enabled());
  Modifica1->SetEnabled(b_modifica->Enabled());
  Exclui1->SetEnabled(b_exclui->Enabled());
  const bool modalidade = HaJanelaModalidade();
  if (!h[C::ModalidadeAdiciona]) SpeedButton1->SetEnabled(false);
  SpeedButton2->SetEnabled(modalidade && h[C::ModalidadeModifica]);
  SpeedButton3->SetEnabled(modalidade && h[C::ModalidadeExclui]);
  if (!local_livre) {
    DBEdit13->SetEnabled(false);
    B_Local->SetEnabled(false);
  }
  RG_OrigemChange(RG_Origem);
  desabilita_origem_avulso();
  if (s.modo == SituacaoEditorTitulo::Modo::Editando && !s.notaFechada && !s.tributacao) habilita_origem_previsao();
}

void TF_Titulo_Pagar_Detalhe::ReabilitaControles() {
  for (const auto& [controle, widgets] : ControlesHabilitacao()) {
    if (controle == C::Emissao) continue;   // the issue date has its own switch
    for (ui::TControl* w : widgets) w->SetEnabled(true);
  }
  RG_Origem->SetReadOnly(false);
}
