// The title payable editor.
#include "payables/u_titulo_pagar_detalhe.h"

#include <cmath>

#include "core/centavos.h"
#include "core/u_kolva.h"
#include "core/u_kolva_janelas.h"
#include "payables/u_gerar_parcelas_contas_pagar.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_anexos.h"
#include "payables/u_titulo_pagar_ocorrencia.h"
#include "platform/db/own_writes.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/anchors.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

// Edits one title payable on the current row of the list's query, so a change typed here is a
// change to the list's own record. FormShow opens the dependent queries for that title, sets what
// may be changed and keeps a copy of the row; the exit handlers of the amounts settle fields that
// exclude one another and then run Calcula_Valor_Liquido. FormClose compares the row with the
// copy, saves or drops it, checks the cost distribution and the minimum term, and restores the
// controls for the next title. While a merchandise return drives the editor, saving and closing
// take a path of their own.
TF_Titulo_Pagar_Detalhe* F_Titulo_Pagar_Detalhe = nullptr;

namespace {

// The factories live in function statics, built on the first call, so a window module may register
// itself during static initialisation whatever the order in which the modules are initialised.
FabricaJanelaDetalhe& Modalidade() {
  static FabricaJanelaDetalhe f;
  return f;
}
FabricaJanelaDetalhe& Custo() {
  static FabricaJanelaDetalhe f;
  return f;
}

ui::TLabel* Rotulo(QWidget* pai, const QString& texto, int x, int y, const QString& nome = {}) {
  auto* l = new ui::TLabel(pai, nome, texto);
  l->SetBounds(x, y, 170, 16);
  return l;
}

// The text decides the width: the default "..." has three characters and gives 24 pixels, a
// caption such as "Imprimir" gives 90.
ui::TSpeedButton* Botao(QWidget* pai, const QString& nome, int x, int y, const QString& texto = QStringLiteral("...")) {
  auto* b = new ui::TSpeedButton(pai, nome, texto);
  b->SetBounds(x, y, texto.size() > 3 ? 90 : 24, 24);
  return b;
}

// Accepts a null dataset and answers false for it. Fields may be assigned in these two states, so
// the handlers test this before they write.
bool EmEdicao(const db::TDataSet* d) {
  return d && (d->State() == db::TDataSetState::dsEdit || d->State() == db::TDataSetState::dsInsert);
}
// A null amount reads as zero, so an empty field and a typed 0 take the same branch in every test
// made through this.
double Num(const db::TField& f) { return f.IsNull() ? 0.0 : f.AsFloat(); }
// The day without its time, or nothing when the field is null. A TDateTime keeps the day in the
// whole part and the hour in the fraction, so 45000.75 becomes 45000 and two moments of one day
// compare as equal.
std::optional<rtl::TDateTime> Dia(const db::TField& f) {
  if (f.IsNull()) return std::nullopt;
  return std::floor(f.AsDateTime());
}

// First column of the first row of a one-off query. No row and a null column both come back as a
// null Variant, so a caller that must tell them apart cannot use this.
rtl::Variant Um(const QString& sql, const std::vector<std::pair<QString, rtl::Variant>>& params = {}) {
  db::TQuery q;
  q.SQL.SetText(sql);
  for (const auto& [n, v] : params) q.ParamByName(n).SetValue(v);
  q.Open();
  return q.IsEmpty() ? rtl::Variant() : q.Fields(0).Value();
}

void Habilita(ui::TControl* c, bool sim) {
  c->SetEnabled(sim);
  c->SetColor(sim ? ui::clWindow : ui::clMenu);
}

}  // namespace

// A new registration replaces the previous one. Register before the editor's FormCreate runs: it
// calls the cost factory once and decides there whether the buttons of both windows are enabled.
void RegistraJanelaModalidade(FabricaJanelaDetalhe fabrica) { Modalidade() = std::move(fabrica); }
void RegistraJanelaCusto(FabricaJanelaDetalhe fabrica) { Custo() = std::move(fabrica); }
const FabricaJanelaDetalhe& FabricaJanelaModalidade() { return Modalidade(); }
const FabricaJanelaDetalhe& FabricaJanelaCusto() { return Custo(); }

// What would be paid on the day hoje, without rounding. A settled title is worth 0. Example: value
// 1000, fine 20, daily interest 1.50, due on a Saturday. On the Monday the reference day moves to
// that Monday and the result stays 1000; on the Tuesday the count starts again from the Saturday,
// three days, and gives 1000 + 20 + 4.50 = 1024.50.
double ValorAtualizadoTituloPagar(const ValoresTituloPagar& t, rtl::TDateTime hoje) {
  hoje = std::floor(hoje);
  if (t.data_baixa) return 0;
  // The abatement comes off before fine and interest are added; zero or a negative one leaves the
  // value whole.
  const double base = t.abatimento > 0 ? t.valor - t.abatimento : t.valor;
  double multa = 0, juros = 0, descontoDiario = 0;
  // Without an original due date there is no fine, no daily interest and no daily discount; the
  // interest amount, the discount with a deadline and the boleto fee still count.
  if (t.data_vencimento_original) {
    const double d = std::floor(*t.data_vencimento_original);
    double referencia = d;
    if (rtl::DayOfWeek(hoje) == 2) {            // Monday
      if (rtl::DayOfWeek(d) == 7) referencia = d + 2;        // due on the Saturday before
      else if (rtl::DayOfWeek(d) == 1) referencia = d + 1;   // due on the Sunday before
    }
    if (hoje > referencia && t.multa > 0) multa = t.multa;
    if (hoje > referencia && t.mora_diaria > 0) juros = (hoje - referencia) * t.mora_diaria;
    // Counts from the due date itself and not from the day moved past the weekend. Five days early
    // at 0.80 a day gives 4.00. Since the reference day is never before the due date, this
    // discount and the late charges cannot occur together.
    if (d > hoje && t.desconto_diario > 0) descontoDiario = t.desconto_diario * (d - hoje);
  }
  const double jurosValor = t.valor_juros > 0 ? t.valor_juros : 0;
  const double bruto = base + multa + juros + jurosValor;
  double desconto = 0;
  // The deadline day itself still earns the discount. A percentage applies to the full value, not
  // to the value less the abatement: 5% on 1000 with an abatement of 100 is 50, not 45.
  if (t.data_desconto && std::floor(*t.data_desconto) >= hoje && t.desconto > 0)
    desconto = t.desconto_percentual ? t.desconto / 100.0 * t.valor : t.desconto;
  double liquido;
  // Without an abatement both discounts are taken: 1000 - 50 - 4 = 946. With an abatement of 100
  // the discount with a deadline displaces the daily one: 900 - 50 = 850, and the 4 is taken only
  // when there is no such discount.
  if (t.abatimento <= 0) liquido = bruto - desconto - descontoDiario;
  else liquido = desconto > 0 ? bruto - desconto : bruto - descontoDiario;
  // The boleto fee is added last, outside the discounts.
  return t.taxa_boleto + liquido;
}

// Builds the controls and the queries; the queries made in this body are not opened here, because
// the title is not known until FormShow. The list must not be null, since its data source is read
// at once, and it must outlive the editor, whose fields and methods work on the list's query.
TF_Titulo_Pagar_Detalhe::TF_Titulo_Pagar_Detalhe(ui::TComponent* AOwner, TF_Titulo_Pagar* lista)
    : TF_DetailGrid2(AOwner, QStringLiteral("F_Titulo_Pagar_Detalhe")), Lista(lista) {
  SetCaption(QStringLiteral("Título Pagar Detalhe"));
  // As wide as the page control's tabs need to show every caption whole.
  resize(1120, 720);
  // One data source serves the header and the "Documento" tab: the editor has no title query of
  // its own, so its fields follow the list's current record.
  db::TDataSource* ds = lista->DS_TituloPagar;
  const int bx = BarraBotoes({B_Novo, B_Grava, B_Sair});
  b_parcela = new ui::TSpeedButton(ToolBar1, QStringLiteral("b_parcela"), QStringLiteral("G&erar Parcelas"));
  b_parcela->SetHint(QStringLiteral("Gera as parcelas do Título"));
  b_parcela->SetBounds(bx + 8, 0, 100, 40);
  b_parcela->OnClick = [this](ui::TObject* s) { b_parcelaClick(s); };

  // Header.
  Panel1 = new ui::TPanel(this, QStringLiteral("Panel1"));
  Panel1->SetBounds(0, 44, 1120, 136);
  // The choices are not filled here. FormCreate sets them, since the list of origins depends on
  // the installation's configuration.
  RG_Origem = new ui::TDBRadioGroup(Panel1, QStringLiteral("RG_Origem"), QStringLiteral("Origem"));
  RG_Origem->SetDataSource(ds);
  RG_Origem->SetDataField(QStringLiteral("ORIGEM"));
  RG_Origem->Columns = 4;
  RG_Origem->SetBounds(8, 4, 560, 76);
  Rotulo(Panel1, QStringLiteral("Empresa"), 580, 4);
  DBEdit20 = Campo<ui::TDBEdit>(Panel1, QStringLiteral("DBEdit20"), ds, QStringLiteral("CODIGO_EMPRESA"), 580, 20, 50);
  b_Empresa = Botao(Panel1, QStringLiteral("b_Empresa"), 632, 20);
  DBEdit20->SetLookupButton(b_Empresa);
  Rotulo(Panel1, QStringLiteral("Local"), 660, 4);
  DBEdit13 = Campo<ui::TDBEdit>(Panel1, QStringLiteral("DBEdit13"), ds, QStringLiteral("CODIGO_EMPRESA_LOCAL"), 660, 20, 50);
  B_Local = Botao(Panel1, QStringLiteral("B_Local"), 712, 20);
  DBEdit13->SetLookupButton(B_Local);
  Rotulo(Panel1, QStringLiteral("Espécie"), 740, 4);
  DBEdit15 = Campo<ui::TDBEdit>(Panel1, QStringLiteral("DBEdit15"), ds, QStringLiteral("CODIGO_ESPECIE"), 740, 20, 50);
  B_Especie = Botao(Panel1, QStringLiteral("B_Especie"), 792, 20);
  DBEdit15->SetLookupButton(B_Especie);
  Rotulo(Panel1, QStringLiteral("Número"), 820, 4);
  DBEdit1 = Campo<ui::TDBEdit>(Panel1, QStringLiteral("DBEdit1"), ds, QStringLiteral("NUMERO_TITULO"), 820, 20, 160);
  Rotulo(Panel1, QStringLiteral("Fornecedor"), 8, 84);
  DBEdit2 = Campo<ui::TDBEdit>(Panel1, QStringLiteral("DBEdit2"), ds, QStringLiteral("CODIGO_FORNECEDOR"), 8, 100, 70);
  b_Fornecedor = Botao(Panel1, QStringLiteral("b_Fornecedor"), 80, 100);
  DBEdit2->SetLookupButton(b_Fornecedor);
  // Supplier name and tax number are shown for reference: read-only and out of the tab order, so
  // the keyboard goes from the supplier's code to the next field that can be typed in.
  auto* nome = Campo<ui::TDBEdit>(Panel1, QStringLiteral("DBEditRazaoSocialFornecedor"), ds, QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"), 108, 100, 360);
  nome->SetReadOnly(true);
  nome->SetTabStop(false);
  auto* cgc = Campo<ui::TDBEdit>(Panel1, QStringLiteral("DBEditCgcFornecedor"), ds, QStringLiteral("CGC_FORNECEDOR"), 472, 100, 160);
  cgc->SetReadOnly(true);
  cgc->SetTabStop(false);
  DBEdit18 = Campo<ui::TDBEdit>(Panel1, QStringLiteral("DBEdit18"), ds, QStringLiteral("ID_CONTRATO"), 640, 100, 70);
  DBEdit18->SetVisible(false);
  dbdtDocumento = Campo<ui::TDBEdit>(Panel1, QStringLiteral("dbdtDocumento"), ds, QStringLiteral("DOCUMENTO"), 720, 100, 100);
  dbdtDocumento->SetVisible(false);

  // Tabs, in order.
  PageControl1 = new ui::TPageControl(this, QStringLiteral("PageControl1"));
  PageControl1->SetBounds(0, 184, 1120, 530);
  // Names go through fromLatin1 and captions through fromUtf8, since the captions carry accents.
  // The order of the calls below is the order of the tabs.
  auto aba = [&](const char* nomeAba, const char* titulo) {
    return new ui::TTabSheet(PageControl1, QString::fromLatin1(nomeAba), QString::fromUtf8(titulo));
  };
  TabSheet1 = aba("TabSheet1", "Documento");
  TabSheet2 = aba("TabSheet2", "Distribuição Financeira");
  tbFavorecido = aba("tbFavorecido", "Favorecido");
  TabSheet4 = aba("TabSheet4", "Modalidade Pagamento");
  TabSheet3 = aba("TabSheet3", "Histórico Pagamento");
  TabSheet5 = aba("TabSheet5", "Ocorrências");
  tabAnexos = aba("tabAnexos", "Anexos");
  TabSheet6 = aba("TabSheet6", "Nota Entrada");
  TabSheet7 = aba("TabSheet7", "Histórico Cancelamento PagFor");
  tbs_Conversao = aba("tbs_Conversao", "Conversão");
  tabTitulosAdiantamento = aba("tabTitulosAdiantamento", "Títulos de Adiantamento");
  tbHistoricoCancelamentoBaixa = aba("tbHistoricoCancelamentoBaixa", "Hist. Cancelamento Baixa");
  tbsHistoricoAprovacao = aba("tbsHistoricoAprovacao", "Histórico Aprovação");
  PageControl1->OnChange = [this](ui::TObject* s) { PageControl1Change(s); };

  // "Documento".
  QWidget* t = TabSheet1;
  lbEmissao = Rotulo(t, QStringLiteral("Emissão"), 8, 4, QStringLiteral("lbEmissao"));
  DBDateEdit1 = Campo<ui::TDBDateEdit>(t, QStringLiteral("DBDateEdit1"), ds, QStringLiteral("DATA_EMISSAO"), 8, 20, 100);
  // Starts disabled; FormShow enables it when the list's habilitarDataEmissao allows it for the
  // title being shown.
  DBDateEdit1->SetEnabled(false);
  Rotulo(t, QStringLiteral("Vencto Original"), 116, 4);
  DBDateEdit2 = Campo<ui::TDBDateEdit>(t, QStringLiteral("DBDateEdit2"), ds, QStringLiteral("DATA_VENCIMENTO_ORIGINAL"), 116, 20, 100);
  Rotulo(t, QStringLiteral("Vencimento"), 224, 4);
  DBDateEdit3 = Campo<ui::TDBDateEdit>(t, QStringLiteral("DBDateEdit3"), ds, QStringLiteral("DATA_VENCIMENTO"), 224, 20, 100);
  Rotulo(t, QStringLiteral("Moeda"), 332, 4);
  DBEdit4 = Campo<ui::TDBEdit>(t, QStringLiteral("DBEdit4"), ds, QStringLiteral("CODIGO_INDICE"), 332, 20, 50);
  b_indice = Botao(t, QStringLiteral("b_indice"), 384, 20);
  DBEdit4->SetLookupButton(b_indice);
  auto* moeda = Campo<ui::TDBEdit>(t, QStringLiteral("DBEditDescricaoIndice"), ds, QStringLiteral("DESCRICAO_INDICE"), 412, 20, 160);
  moeda->SetReadOnly(true);
  moeda->SetTabStop(false);
  Rotulo(t, QStringLiteral("Valor"), 8, 48);
  DBEdit7 = Campo<ui::TRxDBCalcEdit>(t, QStringLiteral("DBEdit7"), ds, QStringLiteral("VALOR"), 8, 64, 110);
  Rotulo(t, QStringLiteral("Multa"), 126, 48);
  DBEdit8 = Campo<ui::TRxDBCalcEdit>(t, QStringLiteral("DBEdit8"), ds, QStringLiteral("MULTA"), 126, 64, 90);
  Rotulo(t, QStringLiteral("% Multa"), 224, 48);
  dbMultaPerc = Campo<ui::TRxDBCalcEdit>(t, QStringLiteral("dbMultaPerc"), ds, QStringLiteral("JUROS_MULTA"), 224, 64, 70);
  Rotulo(t, QStringLiteral("Mora Diária"), 302, 48);
  DBEdit9 = Campo<ui::TRxDBCalcEdit>(t, QStringLiteral("DBEdit9"), ds, QStringLiteral("MORA_DIARIA"), 302, 64, 90);
  Rotulo(t, QStringLiteral("% Mora"), 400, 48);
  dbMoraPerc = Campo<ui::TRxDBCalcEdit>(t, QStringLiteral("dbMoraPerc"), ds, QStringLiteral("JUROS_MORA"), 400, 64, 70);
  Rotulo(t, QStringLiteral("Valor Juros"), 478, 48);
  DBEdit12 = Campo<ui::TRxDBCalcEdit>(t, QStringLiteral("DBEdit12"), ds, QStringLiteral("VALOR_JUROS"), 478, 64, 90);
  Rotulo(t, QStringLiteral("Despesas"), 576, 48);
  DBEdit14 = Campo<ui::TRxDBCalcEdit>(t, QStringLiteral("DBEdit14"), ds, QStringLiteral("DESPESAS"), 576, 64, 90);
  Rotulo(t, QStringLiteral("Desconto Diário"), 8, 92);
  DBEdit16 = Campo<ui::TRxDBCalcEdit>(t, QStringLiteral("DBEdit16"), ds, QStringLiteral("DESCONTO_DIARIO"), 8, 108, 90);
  Rotulo(t, QStringLiteral("Desconto"), 114, 92);
  AdrockDBCalcEdit4 = Campo<ui::TRxDBCalcEdit>(t, QStringLiteral("AdrockDBCalcEdit4"), ds, QStringLiteral("DESCONTO"), 114, 108, 90);
  DBComboBox1 = Campo<ui::TDBComboBox>(t, QStringLiteral("DBComboBox1"), ds, QStringLiteral("DESC_TIPO_DESCONTO"), 208, 108, 50);
  // Calcula_Valor_Atualizado compares the stored text with "%"; "$", or an empty field, makes the
  // discount an amount in money.
  DBComboBox1->SetItems({QStringLiteral("%"), QStringLiteral("$")});
  Rotulo(t, QStringLiteral("Data Desconto"), 264, 92);
  DBDateEdit4 = Campo<ui::TDBDateEdit>(t, QStringLiteral("DBDateEdit4"), ds, QStringLiteral("DATA_DESCONTO"), 264, 108, 100);
  Rotulo(t, QStringLiteral("Banco"), 372, 92);
  DBEdit10 = Campo<ui::TDBEdit>(t, QStringLiteral("DBEdit10"), ds, QStringLiteral("CODIGO_BANCO"), 372, 108, 50);
  Rotulo(t, QStringLiteral("Nº Título Banco"), 452, 92);
  DBEdit11 = Campo<ui::TDBEdit>(t, QStringLiteral("DBEdit11"), ds, QStringLiteral("NUMERO_TITULO_BANCO"), 452, 108, 120);
  Rotulo(t, QStringLiteral("Taxa Boleto"), 578, 92);
  dbEdtTaxaBoleto = Campo<ui::TRxDBCalcEdit>(t, QStringLiteral("dbEdtTaxaBoleto"), ds, QStringLiteral("TAXA_BOLETO"), 578, 108, 90);
  pnlFechamentoCambio = new ui::TPanel(t, QStringLiteral("pnlFechamentoCambio"), QStringLiteral("Fechamento Câmbio"));
  pnlFechamentoCambio->SetBounds(680, 4, 290, 64);
  DBDateFechamentoCambio = Campo<ui::TDBDateEdit>(pnlFechamentoCambio, QStringLiteral("DBDateFechamentoCambio"), ds,
                                                  QStringLiteral("DATA_FECHAMENTO_CAMBIO"), 8, 30, 100);
  DBEditValorFechamentoCambio = Campo<ui::TRxDBCalcEdit>(pnlFechamentoCambio, QStringLiteral("DBEditValorFechamentoCambio"), ds,
                                                         QStringLiteral("VALOR_FECHAMENTO_CAMBIO"), 116, 30, 110);
  Rotulo(t, QStringLiteral("Valor Atualizado"), 8, 140);
  // A plain label rather than a bound control: MostraValorAtualizado writes into it the database's
  // figure, which is not a field of the row.
  lbValorAtualizado = new ui::TLabel(t, QStringLiteral("lbValorAtualizado"));
  lbValorAtualizado->SetAlignment(ui::taRightJustify);
  lbValorAtualizado->SetBounds(8, 156, 140, 20);
  lbCotacaoDia = Rotulo(t, QStringLiteral("Cotação Dia"), 160, 140, QStringLiteral("lbCotacaoDia"));
  DBTextCotacaoDia = new ui::TDBText(t, QStringLiteral("DBTextCotacaoDia"));
  DBTextCotacaoDia->SetDataSource(ds);
  DBTextCotacaoDia->SetDataField(QStringLiteral("COTACAO_DIA"));
  DBTextCotacaoDia->SetBounds(160, 156, 200, 20);
  PageObservacao = new ui::TPageControl(t, QStringLiteral("PageObservacao"));
  PageObservacao->SetBounds(8, 184, 960, 140);
  tsObservacao = new ui::TTabSheet(PageObservacao, QStringLiteral("tsObservacao"), QStringLiteral("Observação"));
  tsObservacaoPagEletronico = new ui::TTabSheet(PageObservacao, QStringLiteral("tsObservacaoPagEletronico"),
                                                QStringLiteral("Observação Pagamento Eletrônico"));
  edmObservacao = Campo<ui::TDBMemo>(tsObservacao, QStringLiteral("edmObservacao"), ds, QStringLiteral("OBSERVACAO"), 0, 0, 950, 110);
  edmObservacaoPagEletronico = Campo<ui::TDBMemo>(tsObservacaoPagEletronico, QStringLiteral("edmObservacaoPagEletronico"), ds,
                                                  QStringLiteral("OBSERVACAO_PAGFOR"), 0, 0, 950, 110);
  dbMultaPerc->OnExit = [this](ui::TObject* s) { dbMultaPercExit(s); };
  dbMoraPerc->OnExit = [this](ui::TObject* s) { dbMoraPercExit(s); };
  DBEdit12->OnExit = [this](ui::TObject* s) { DBEdit12Exit(s); };
  DBEdit9->OnExit = [this](ui::TObject* s) { DBEdit9Exit(s); };
  DBEdit16->OnExit = [this](ui::TObject* s) { DBEdit16Exit(s); };
  AdrockDBCalcEdit4->OnExit = [this](ui::TObject* s) { AdrockDBCalcEdit4Exit(s); };
  DBEdit8->OnExit = [this](ui::TObject* s) { DBEdit8Exit(s); };
  // The discount date shares the fine's handler, which holds the test of that date against the due
  // date, so leaving either control runs it.
  DBDateEdit4->OnExit = [this](ui::TObject* s) { DBEdit8Exit(s); };
  DBEdit4->OnExit = [this](ui::TObject* s) { DBEdit4Exit(s); };

  // Datasets.
  Q_ValorAtualizado = Make<db::TQuery>();
  Q_ValorAtualizado->Name = QStringLiteral("Q_ValorAtualizado");
  // Gets nothing but the title's key, so the figure comes from what the database holds: an amount
  // typed but not yet sent does not show in it.
  Q_ValorAtualizado->SQL.SetText(QStringLiteral(
      "select /* PRG #4044 */ KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_PAGAR, TRUNC(SYSDATE) )  valor_atualizado\n"
      "  from KOLVA_FIN.TITULO_PAGAR T where T.SEQUENCIAL_TITULO_PAGAR = :sequencial_titulo_pagar"));
  Q_Baixa = Make<db::TQuery>();
  Q_Baixa->Name = QStringLiteral("Q_Baixa");
  Q_Baixa->SQL.SetText(SqlBaixaTituloPagar());
  Q_Baixa->ReadOnly = true;
  DSQ_Baixa = Make<db::TDataSource>(Q_Baixa);
  Q_Cotacao = Make<db::TQuery>();
  Q_Cotacao->Name = QStringLiteral("Q_Cotacao");
  // Two rates in one row. The first is the rate passed in VALOR for titles of origin T (contracts)
  // and the index's rate on the day HOJE for the others; the second is the index's rate on that
  // day whatever the origin.
  Q_Cotacao->SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4044*/ CASE WHEN :ORIGEM = 'T' THEN :VALOR ELSE KOLVA_FIN.VALOR_INDICE(:CODIGO_INDICE, :HOJE) END VALOR_CAMBIO,\n"
      "       KOLVA_FIN.VALOR_INDICE(:CODIGO_INDICE, :HOJE) COTACAO_HOJE FROM DUAL"));

  CriaDistribuicao();
  Q_Total = Make<db::TQuery>();
  Q_Total->Name = QStringLiteral("Q_Total");
  Q_Total->SQL.SetText(SqlSaldoAdiantamento());
  Q_Parametros = Make<db::TQuery>();
  Q_Parametros->Name = QStringLiteral("Q_Parametros");
  // Company 0 stands for all companies, and the largest number of approvals among them counts. A
  // null setting is read as 1, which keeps the approval history tab hidden.
  Q_Parametros->SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4044*/ max(nvl(qtde_aprovacao_financeira,1)) qtde_aprovacao_financeira FROM KOLVA_FIN.PARAMETROS "
      "WHERE codigo_empresa = DECODE(:codigo_empresa, 0, codigo_empresa, :codigo_empresa)"));
  Q_Conversao = Make<db::TQuery>();
  Q_Conversao->Name = QStringLiteral("Q_Conversao");
  // A count returns a row even when nothing matches, so FormClose can read the first field without
  // testing for an empty result.
  Q_Conversao->SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4044*/ COUNT(*) QTDE FROM KOLVA_FIN.ITEM_CONVERSAO_PAGAR WHERE SEQUENCIAL_TITULO_DESTINO = :SEQUENCIAL_TITULO_PAGAR"));

  // "Histórico Pagamento".
  DBGridBaixa = new ui::TDBGrid(TabSheet3, QStringLiteral("DBGridBaixa"));
  DBGridBaixa->SetBounds(0, 100, 990, 390);
  DBGridBaixa->SetDataSource(DSQ_Baixa);
  DBGridBaixa->SetReadOnly(true);
  b_imprimir = Botao(TabSheet3, QStringLiteral("b_imprimir"), 900, 4, QStringLiteral("Imprimir"));
  pnlCotacao = new ui::TPanel(TabSheet3, QStringLiteral("pnlCotacao"));
  pnlCotacao->SetBounds(0, 4, 200, 90);
  lbMoedaNacional = Rotulo(TabSheet3, QStringLiteral("Moeda Nacional"), 210, 4, QStringLiteral("lbMoedaNacional"));
  pnlEstrangeira = new ui::TPanel(TabSheet3, QStringLiteral("pnlEstrangeira"));
  pnlEstrangeira->SetBounds(420, 4, 300, 90);
  lbMoedaEstrangeira = Rotulo(pnlEstrangeira, QString(), 4, 4, QStringLiteral("lbMoedaEstrangeira"));
  LbEstrangeira1 = Rotulo(pnlEstrangeira, QStringLiteral("Liquidado"), 4, 28, QStringLiteral("LbEstrangeira1"));
  LbEstrangeira2 = Rotulo(pnlEstrangeira, QStringLiteral("Liquidado"), 4, 52, QStringLiteral("LbEstrangeira2"));

  CriaModalidades();
  CriaCampos();

  MontaAbaOcorrencias();
  MontaAbaAnexos();
  MontaAbasHistorico();
  // The main area takes the room the window gains when the clerk enlarges it.
  ui::TakesTheRoom(PageControl1);
}

// BeforeDestruction has to be called from this destructor: once the base class's destructor runs,
// virtual calls no longer reach this class. The global pointer is cleared only when it is this
// window, so that of another editor is left alone.
TF_Titulo_Pagar_Detalhe::~TF_Titulo_Pagar_Detalhe() {
  BeforeDestruction();
  if (F_Titulo_Pagar_Detalhe == this) F_Titulo_Pagar_Detalhe = nullptr;
}

// The list's query itself and not a copy: a Post, Cancel or Delete made through it acts on what
// the list shows.
db::TDataSet& TF_Titulo_Pagar_Detalhe::Titulo() const { return *Lista->Q_TituloPagar; }

bool TF_Titulo_Pagar_Detalhe::Editando() const { return EmEdicao(Lista->Q_TituloPagar); }

// Closes the query, binds the current title's key and opens it again. The query does not follow
// the title by itself, so this has to be repeated whenever the current title or the underlying
// rows may have changed.
void TF_Titulo_Pagar_Detalhe::AbreDoTitulo(db::TQuery& q, const QString& parametro) {
  q.Close();
  q.ParamByName(parametro).SetValue(Titulo().FieldValue(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")));
  q.Open();
}

// Makes the secondary windows and fills the origins. The occurrence and attachment windows are
// kept in globals, and FormDestroy deletes them explicitly; the cost window exists only if a
// factory was registered.
void TF_Titulo_Pagar_Detalhe::FormCreate(ui::TObject*) {
  if (const auto& f = FabricaJanelaCusto()) F_Titulo_Pagar_Detalhe_Custo = f(*this);
  F_Titulo_Pagar_Detalhe_Ocorrencia = new TF_Titulo_Pagar_Detalhe_Ocorrencia(&ui::Application(), this);
  F_Titulo_Pagar_Detalhe_Anexos = new TF_Titulo_Pagar_Detalhe_Anexos(&ui::Application(), this);
  // A refused cost-sum check forgets the instalment run's new title.
  aoRecusarRateio = [this] {
    if (parcelas_) parcelas_->v_new_sequencial = 0;
  };
  utilizaAcademico_ = ConfigKolva(QStringLiteral("utiliza_academico")).toInt() == 1;
  // Captions and stored letters are two parallel lists, and AjustaOrigem addresses them by
  // position. "Acadêmico" goes in at position 5 when the installation uses it, moving "Conversão"
  // from 5 to 6 and "Folha Pagamento" from 6 to 7; position 2, the advance, comes before it and
  // does not move.
  QStringList itens = {QStringLiteral("Notas de Entradas"), QStringLiteral("Contratos"), QStringLiteral("Adiantamento"),
                       QStringLiteral("Outras Despesas"), QStringLiteral("Previsões")};
  QStringList valores = {QStringLiteral("M"), QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("D"), QStringLiteral("P")};
  if (utilizaAcademico_) {
    itens << QStringLiteral("Acadêmico");
    valores << QStringLiteral("C");
  }
  itens << QStringLiteral("Conversão") << QStringLiteral("Folha Pagamento");
  valores << QStringLiteral("O") << QStringLiteral("L");
  RG_Origem->Values = valores;
  RG_Origem->SetItems(itens);
  RG_Origem->SetItemEnabled(2, AdiantamentoFornecedorDetalhe);
  // Without a registered window the modality buttons would have nothing to open, so they are
  // disabled. The cost buttons below go by the window actually made, so a factory that returned
  // nothing disables them as well.
  const bool haModalidade = HaJanelaModalidade();
  for (ui::TSpeedButton* b : {SpeedButton1, SpeedButton2, SpeedButton3}) b->SetEnabled(haModalidade);
  const bool haCusto = static_cast<bool>(F_Titulo_Pagar_Detalhe_Custo);
  for (ui::TSpeedButton* b : {b_adiciona, b_modifica, b_exclui}) b->SetEnabled(haCusto);
}

// Releases the secondary windows, which were given a reference to this editor, while it still
// exists. The globals go back to null because FormShow tests them before use.
void TF_Titulo_Pagar_Detalhe::FormDestroy(ui::TObject*) {
  F_Titulo_Pagar_Detalhe_Custo.reset();
  modalidade_.reset();
  delete F_Titulo_Pagar_Detalhe_Ocorrencia;
  F_Titulo_Pagar_Detalhe_Ocorrencia = nullptr;
  delete F_Titulo_Pagar_Detalhe_Anexos;
  F_Titulo_Pagar_Detalhe_Anexos = nullptr;
  LiberaJanelaParcelas();
}

bool TF_Titulo_Pagar_Detalhe::HaJanelaModalidade() { return static_cast<bool>(FabricaJanelaModalidade()); }

// The modality window is made on the first request and kept until FormDestroy. The result is null
// when no factory is registered, so a caller must test it or rely on HaJanelaModalidade.
IJanelaDetalheTitulo* TF_Titulo_Pagar_Detalhe::JanelaModalidade() {
  if (!modalidade_) {
    if (const auto& f = FabricaJanelaModalidade()) modalidade_ = f(*this);
  }
  return modalidade_.get();
}

// A conversion title keeps its origin: the whole group is locked and its item stays enabled. For
// the others the conversion item is disabled, at position 5, or 6 with the academic origin
// present. The payroll item after it is disabled in both cases. desabilita_origem_avulso comes
// last so that the lines above cannot undo what it sets.
void TF_Titulo_Pagar_Detalhe::AjustaOrigem() {
  const int deslocamento = utilizaAcademico_ ? 1 : 0;
  const bool conversao = Titulo().FieldByName(QStringLiteral("ORIGEM")).AsString() == QLatin1String("O");
  RG_Origem->SetEnabled(!conversao);
  if (!conversao) RG_Origem->SetItemEnabled(5 + deslocamento, false);
  RG_Origem->SetItemEnabled(6 + deslocamento, false);
  RG_Origem->SetItemEnabled(2, AdiantamentoFornecedorDetalhe);
  desabilita_origem_avulso();
}

// With no current title the query is opened with key 0 instead of being left closed, so whatever
// reads the total still finds an open dataset.
void TF_Titulo_Pagar_Detalhe::ReabreTotal() {
  Q_Total->Close();
  Q_Total->ParamByName(QStringLiteral("Chave")).SetValue(Titulo().Active() && !Titulo().IsEmpty()
                                                             ? Titulo().FieldValue(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))
                                                             : rtl::Variant(0));
  Q_Total->Open();
}

// Prepares the window for the list's current title. The order matters at both ends: the first
// field to focus is chosen before the base class's FormShow, and the copy of the row is taken
// after the steps that may change it, so that what the opening itself writes is not taken for the
// clerk's work.
void TF_Titulo_Pagar_Detalhe::FormShow(ui::TObject* Sender) {
  const TConfigKolvaLida configuracao;   // the opening reads the configuration row once
  db::TDataSet& t = Titulo();
  // While a merchandise return drives the editor, its occurrence and attachment windows save inside
  // the return's transaction.
  const bool devolucao = Lista && Lista->utiliza_devolucao == 1;
  if (F_Titulo_Pagar_Detalhe_Ocorrencia) F_Titulo_Pagar_Detalhe_Ocorrencia->TransacaoDoChamador = devolucao;
  if (F_Titulo_Pagar_Detalhe_Anexos) F_Titulo_Pagar_Detalhe_Anexos->TransacaoDoChamador = devolucao;
  PageObservacao->SetActivePage(tsObservacao);
  ReabreTotal();
  // Keeps the text of the payments query, which Calcula_Baixas_Sem_Modalidade rewrites with a
  // filter; it is put back before the query is opened below.
  sql_baixa = Q_Baixa->SQL.Text();
  lbEmissao->SetCaption(ConfigKolva(QStringLiteral("CALCULO_FATURAMENTO")).toString() == QLatin1String("METODO_C")
                            ? QStringLiteral("Movimento")
                            : QStringLiteral("Emissão"));
  // Picks the first header control that is enabled, so the focus is not offered to a locked one;
  // the document type is the fallback when origin, local company and company are all locked.
  if (RG_Origem->Enabled()) FirstTabField = RG_Origem;
  else if (DBEdit13->Enabled()) FirstTabField = DBEdit13;
  else if (DBEdit20->Enabled()) FirstTabField = DBEdit20;
  else FirstTabField = DBEdit15;
  TF_DetailGrid2::FormShow(Sender);
  plano_contas_unificado = static_cast<int>(ConfigKolva(QStringLiteral("plano_contas_unificado")).toInt());
  Panel12->SetVisible(plano_contas_unificado == 1);
  // The column is addressed by position: inserting or moving a column before the third would put
  // this title over the wrong data.
  DBGrid2->Columns()[2]->Title = plano_contas_unificado == 1 ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho");
  MainTable = Lista->Q_TituloPagar;
  PageControl1->SetActivePage(TabSheet1);
  // FormClose reads this flag to decide whether to search the list for generated instalments.
  // Without the reset, a run made for an earlier title would trigger that search for this one.
  gerou_parcela = 0;
  // The other amounts take the display format of the title's value. FindField gives null for a
  // column the query does not bring, and that one is passed over.
  const QString formato = t.FieldByName(QStringLiteral("VALOR")).DisplayFormat;
  for (const char* c : {"MULTA", "MORA_DIARIA", "DESPESAS", "ABATIMENTO", "VALOR_PAGO", "VALOR_LIQUIDO", "DESCONTO", "DESCONTO_DIARIO"})
    if (db::TField* f = t.FindField(QString::fromLatin1(c))) f->DisplayFormat = formato;
  LegendasMoeda();
  Q_Baixa->Close();
  Q_Baixa->SQL.SetText(sql_baixa);
  AbreDoTitulo(*Q_Baixa, QStringLiteral("sequencial"));
  b_imprimir->SetEnabled(!Q_Baixa->IsEmpty());
  Q_Cotacao->Close();
  Q_Cotacao->ParamByName(QStringLiteral("ORIGEM")).SetAsString(RG_Origem->Value());
  Q_Cotacao->ParamByName(QStringLiteral("VALOR")).SetValue(t.FieldValue(QStringLiteral("VALOR_CAMBIO")));
  // The day handed to the rate query is the title's issue date, so both columns of Q_Cotacao refer
  // to that day.
  Q_Cotacao->ParamByName(QStringLiteral("HOJE")).SetValue(t.FieldValue(QStringLiteral("DATA_EMISSAO")));
  Q_Cotacao->ParamByName(QStringLiteral("CODIGO_INDICE")).SetValue(t.FieldValue(QStringLiteral("CODIGO_INDICE")));
  Q_Cotacao->Open();
  for (db::TQuery* q : {Q_Custo_Titulo_Pagar, Q_Titulo_Modalidade, Q_Total_Modalidade, Q_HistoricoOcorrencia, Q_TituloPagarAnexos})
    AbreDoTitulo(*q);
  AbreAbasHistorico();
  Q_Parametros->Close();
  Q_Parametros->ParamByName(QStringLiteral("codigo_empresa")).SetValue(t.FieldValue(QStringLiteral("CODIGO_EMPRESA")));
  Q_Parametros->Open();
  // The approval history appears from two required approvals upwards; with one there is no
  // sequence to show.
  tbsHistoricoAprovacao->SetTabVisible(Q_Parametros->Fields(0).AsInteger() > 1);
  // A title without an origin starts as "Notas de Entradas". The test for edit mode comes first
  // because a dataset that is merely being browsed refuses assignments.
  if (Editando() && Vazio(t.FieldByName(QStringLiteral("ORIGEM")))) t.FieldByName(QStringLiteral("ORIGEM")).SetAsString(QStringLiteral("M"));
  // Read from the table and not from the row on screen. A title not yet stored has no row there,
  // the result is null and no notice appears.
  const rtl::Variant cheque = Um(QStringLiteral("SELECT /*PRG #4044*/ pedido_cheque FROM KOLVA_FIN.TITULO_PAGAR "
                                                " WHERE SEQUENCIAL_TITULO_PAGAR = :sequencial_titulo "),
                                 {{QStringLiteral("sequencial_titulo"), t.FieldValue(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))}});
  if (!cheque.isNull() && cheque.toInt() == 1)
    ui::MessageDlg(QStringLiteral("ATENÇÃO: Já foi efetuado um pedido de cheque para este título !"), ui::mtInformation, ui::mbOK);
  // The emission date is editable only inside the emission-date window of a new expense title.
  Habilita(DBDateEdit1, Lista->habilitarDataEmissao(t));
  // A title opened for viewing or of a closed invoice is not saved from here.
  const bool ativo = AtivaOuDesativa && !v_nota_entrada_fechado;
  B_Grava->SetEnabled(ativo);
  Grava1->SetEnabled(ativo);
  HabilitaAoMostrar();
  // For a title in the national currency this may put the row into edit mode and clear the
  // exchange closing fields, so it must stay ahead of the copy taken below.
  Verifica_Fechamento_Cambio();
  MostraValorAtualizado();
  // The row as first shown, field by field in the dataset's order, for SoOlhado to compare with.
  // It stays empty when there is no current title.
  como_aberto.clear();
  if (t.Active() && !t.IsEmpty())
    for (int i = 0; i < t.FieldCount(); ++i) como_aberto.push_back(t.Fields(i).Value());
  // Taken last, so that writes made while opening do not count. A higher number at closing means
  // that something was saved meanwhile, perhaps from one of the secondary windows, even if the row
  // itself looks the same.
  escritas_ao_abrir = db::OwnWriteCount(Lista->Q_TituloPagar->Database().engine());
}

// Whether the clerk only looked at the title: nothing written since the window opened, no change
// pending, the record as the window showed it.
bool TF_Titulo_Pagar_Detalhe::SoOlhado() {
  db::TQuery& t = *Lista->Q_TituloPagar;
  // A title being inserted is never merely looked at, even when nothing was typed: FormClose still
  // has to save it or drop it.
  if (!t.Active() || t.IsEmpty() || t.State() == db::TDataSetState::dsInsert || t.UpdatesPending()) return false;
  if (db::OwnWriteCount(t.Database().engine()) != escritas_ao_abrir) return false;
  // Has to come before the tests below, which judge the row by its state and its values as they
  // stand.
  if (!NO_Update) AssumeEditorFocado();
  if (!EmEdicao(&t)) return true;
  // A copy of another size, as when the window opened without a title, cannot be compared. The
  // title then counts as touched, so the checks run rather than being skipped.
  if (como_aberto.size() != static_cast<size_t>(t.FieldCount())) return false;
  // Only stored fields are compared; calculated and looked-up ones can differ without anyone
  // having edited the title.
  for (int i = 0; i < t.FieldCount(); ++i)
    if (t.Fields(i).FieldKind() == db::TFieldKind::fkData && !(t.Fields(i).Value() == como_aberto[static_cast<size_t>(i)])) return false;
  return true;
}

void TF_Titulo_Pagar_Detalhe::B_GravaClick(ui::TObject* Sender) {
  db::TDataSet& t = Titulo();
  if (Vazio(t.FieldByName(QStringLiteral("NUMERO_TITULO")))) ui::Erro(QStringLiteral("Numero do Titulo Precisa Ser Preenchido !"));
  if (Vazio(t.FieldByName(QStringLiteral("CODIGO_ESPECIE"))))
    ui::Erro(QStringLiteral("Espécie de Título não permitida para o usuário! Por favor, verifique!"));
  // The row is put into edit mode so that Post has something to close, even when the clerk changed
  // nothing.
  if (!Editando()) t.Edit();
  // During a merchandise return the title is written by Gravar, which neither opens nor ends a
  // transaction, and the window closes at once. Otherwise the base class does the saving.
  if (Lista->utiliza_devolucao == 1) {
    Gravar(t);
    Close();
  } else {
    TF_DetailGrid2::B_GravaClick(Sender);
  }
}

// Post puts the record into the cache, ApplyUpdates sends the cache to the database and
// CommitUpdates empties it; no transaction is opened or ended here. The row then returns to edit
// mode, as the open window expects. After a failure edit mode is restored too, since Post may
// already have left it, and the exception goes on to the caller.
void TF_Titulo_Pagar_Detalhe::Gravar(db::TDataSet& d) {
  try {
    d.Post();
    d.ApplyUpdates();
    d.CommitUpdates();
    d.Edit();
  } catch (...) {
    if (!EmEdicao(&d)) d.Edit();
    throw;
  }
}

// The deletion is cached first and then sent. If the database refuses it, CancelUpdates brings the
// row back on screen before the exception goes on; otherwise the title would look deleted while
// still stored.
void TF_Titulo_Pagar_Detalhe::ExcluiNaDevolucao(db::TDataSet& d) {
  try {
    d.Delete();
    d.ApplyUpdates();
    d.CommitUpdates();
  } catch (...) {
    d.CancelUpdates();
    throw;
  }
}

// The distribution of the current title is generated and checked before the new one begins, so an
// abort raised by the check leaves the clerk on the present title. The controls are enabled
// afterwards because the previous title may have left them locked.
void TF_Titulo_Pagar_Detalhe::B_NovoClick(ui::TObject* Sender) {
  GeraCustoTituloPagar();
  Verifica_Rateio();
  if (!Editando()) Titulo().Edit();
  TF_DetailGrid2::B_NovoClick(Sender);
  b_parcela->SetEnabled(true);
  if (B_Novo->Enabled() && RG_Origem->CanFocus()) RG_Origem->SetFocus();
  DBEdit20->SetReadOnly(false);
  DBEdit20->SetColor(ui::clWindow);
  b_Empresa->SetEnabled(true);
  for (ui::TControl* c : std::initializer_list<ui::TControl*>{AdrockDBCalcEdit4, DBDateEdit4, edmObservacao, edmObservacaoPagEletronico})
    c->SetEnabled(true);
}

// Settles the title and then restores the window. Setting Action to caNone keeps the editor open:
// that happens when the distribution does not add up or the term is too short, and the base class
// may ask for it as well. A close that goes through reaches the reset at the end, except when a
// return's title is dropped.
void TF_Titulo_Pagar_Detalhe::FormClose(ui::TObject* Sender, ui::TCloseAction& Action) {
  db::TQuery& t = *Lista->Q_TituloPagar;
  // A title only looked at is left as it is: nothing to save, nothing to check.
  const bool olhado = SoOlhado();
  // A title only looked at takes neither of the two saving paths and skips the checks, yet it
  // still reaches the reset of the controls at the end.
  if (olhado) {
  } else if (Lista->utiliza_devolucao == 1) {
    // The question is asked when there is something to lose. An inserted title with no change is
    // dropped without asking, by the branch after this one.
    const bool alterado = t.UpdatesPending() || RegistroAlterado(&t);
    if (alterado &&
        ui::MessageDlg(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mtConfirmation, ui::mbYesNo) == ui::mrYes) {
      if (EmEdicao(&t)) t.Post();
      t.ApplyUpdates();
    } else if (alterado || t.State() == db::TDataSetState::dsInsert) {
      // Left without saving: the title is dropped and its checks do not run, so the editor closes
      // and the return may try again (the return takes back what the editor wrote meanwhile).
      if (EmEdicao(&t)) t.Cancel();
      t.CancelUpdates();
      return;
    }
  } else {
    TF_DetailGrid2::FormClose(Sender, Action);
    // The base class may refuse to close, for example because the clerk cancelled; no check and no
    // reset may follow then, as the window goes on being used.
    if (Action == ui::caNone) return;
  }
  if (!olhado && AtivaOuDesativa && t.Active() && !t.IsEmpty()) {
    // A distribution that does not add up keeps the editor open (the check has shown its message).
    try {
      // EAbort is the silent exception, raised once the message has been shown, so it is turned
      // into a refusal to close. Exceptions of other kinds are not caught here and go on to the
      // caller.
      Verifica_Rateio(true);
    } catch (const rtl::EAbort&) {
      Action = ui::caNone;
      return;
    }
    // After an instalment run the list's filters are put back to a wide search and the title's
    // number is searched, so that the instalments appear together. The search text is set after
    // ComboBox1Change, so that the change of search field cannot disturb it.
    if (gerou_parcela == 1) {
      t.Close();
      Lista->Combo_Empresa->SetKeyValue(rtl::Variant(0));
      Lista->CheckBox1->SetChecked(true);
      Lista->CheckBox2->SetChecked(false);
      Lista->CheckBox3->SetChecked(false);
      Lista->ComboBox1->SetItemIndex(0);
      Lista->ComboBox1Change(Lista->ComboBox1);
      Lista->Word_Search->SetText(numero);
      Lista->B_Pesquisa->Click();
    } else {
      // The minimum number of days between the issue and the due date.
      db::TQuery q;
      // Reads the company's minimum and the days between issue and due date in one row. The lookup
      // goes by the local company; without a parameter row both figures are 0 and the check below
      // lets the title pass.
      q.SQL.SetText(QStringLiteral("SELECT /*PRG #4044*/ NVL(dias_minimo_vencimento, 0), (trunc(:data_vencimento) - trunc(:data_emissao)) dias "
                                   "FROM KOLVA_FIN.PARAMETROS WHERE codigo_empresa = :codigo_empresa"));
      q.ParamByName(QStringLiteral("data_vencimento")).SetValue(t.FieldValue(QStringLiteral("DATA_VENCIMENTO")));
      q.ParamByName(QStringLiteral("data_emissao")).SetValue(t.FieldValue(QStringLiteral("DATA_EMISSAO")));
      q.ParamByName(QStringLiteral("codigo_empresa")).SetValue(t.FieldValue(QStringLiteral("CODIGO_EMPRESA_LOCAL")));
      q.Open();
      double minimo = q.IsEmpty() ? 0 : q.Fields(0).AsFloat();
      const double dias = q.IsEmpty() ? 0 : q.Fields(1).AsFloat();
      // For a title with changes, the smallest minimum among the empenhos of its distribution
      // takes the place of the company's. With 10 for the company and empenhos of 5 and 8 the
      // limit becomes 5. The query gives -1 when none sets one, which keeps the 10; a 0 does
      // replace it and lifts the check.
      if (t.UpdatesPending() || RegistroAlterado(&t)) {
        const rtl::Variant limite = Um(QStringLiteral(
                                           "SELECT /*PRG #4044*/ nvl(min(e.dias_minimo_vencimento),-1) FROM KOLVA_FIN.CUSTO_TITULO_PAGAR c, "
                                           "KOLVA_FIN.PARAMETROS_EMPENHO e, KOLVA_FIN.PARAMETROS p WHERE c.sequencial_titulo_pagar = :t "
                                           "AND e.codigo_empenho = c.codigo_empenho AND p.codigo_empresa = :e AND p.id_parametro = e.id_parametro"),
                                       {{QStringLiteral("t"), t.FieldValue(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))},
                                        {QStringLiteral("e"), t.FieldValue(QStringLiteral("CODIGO_EMPRESA"))}});
        if (!limite.isNull() && limite.toFloat() >= 0) minimo = limite.toFloat();
      }
      AbreDoTitulo(*Q_Conversao);
      // With a minimum of 5, a title issued on the 10th and due on the 14th has 4 days and is
      // refused; due on the 15th it passes. Titles that came out of a conversion are exempt, and a
      // row with unposted changes is not tested here.
      if (minimo > 0 && dias < minimo && Q_Conversao->Fields(0).AsInteger() == 0 && !t.Modified()) {
        ui::MessageDlg(QStringLiteral("O prazo de vencimento deve ser maior que ") + rtl::FloatToStr(minimo) + QStringLiteral(" dias!"),
                       ui::mtInformation, ui::mbOK);
        PageControl1->SetActivePage(TabSheet1);
        if (DBDateEdit2->CanFocus()) DBDateEdit2->SetFocus();
        Action = ui::caNone;
        return;
      }
    }
  }
  // The same window shows the next title, so captions and locks set for this one are undone here;
  // otherwise a title opened for viewing would leave the next one locked.
  lbMoedaNacional->SetCaption(QStringLiteral("Moeda Nacional"));
  LbEstrangeira1->SetCaption(QStringLiteral("Liquidado"));
  LbEstrangeira2->SetCaption(QStringLiteral("Liquidado"));
  Panel1->SetEnabled(true);
  TabSheet1->SetEnabled(true);
  ReabilitaControles();
  for (ui::TControl* c : std::initializer_list<ui::TControl*>{DBEdit7, DBEdit8, dbMultaPerc, DBEdit9, dbMoraPerc, DBEdit12, DBEdit14,
                                                              DBEdit16, AdrockDBCalcEdit4, DBDateEdit4, DBDateEdit2, DBEdit4})
    c->SetEnabled(true);
  B_Grava->SetEnabled(true);
  Grava1->SetEnabled(true);
  // Saving has been decided by now. An edit mode that is left over, such as the one Gravar
  // restores, is cancelled so that the list gets its query back in browse state.
  if (t.Active() && EmEdicao(&t)) t.Cancel();
}

// Refreshes what the chosen tab shows. The modality rows are read again and the cost distribution
// is generated on arrival, since the title's values may have changed on another tab.
void TF_Titulo_Pagar_Detalhe::PageControl1Change(ui::TObject*) {
  ui::TTabSheet* a = PageControl1->ActivePage();
  if (a == TabSheet4) AbreDoTitulo(*Q_Titulo_Modalidade);
  if (a == TabSheet2) GeraCustoTituloPagar();
  if (a == tabAnexos) HabilitaBotoesAnexos();
  AtivaDesativaControle();
  desabilita_origem_avulso();
  if (a == TabSheet3) {
    LegendasMoeda();
    // With nothing left open there is no balance to convert, so today's rate goes to zero. A null
    // open amount counts as nothing open. The row is written to only in edit mode, so looking at
    // the history does not alter a viewed title.
    if (Editando() && Num(Titulo().FieldByName(QStringLiteral("VALOR_ABERTO"))) == 0)
      Titulo().FieldByName(QStringLiteral("COTACAO_HOJE")).SetAsFloat(0);
  }
}


// ---- Values ----

double TF_Titulo_Pagar_Detalhe::Calcula_Valor_Atualizado() {
  // The editor's own figure, from the row as it stands, unsaved changes included, unlike the
  // database's figure behind MostraValorAtualizado. It gives 0 when there is no title, but a first
  // title being inserted into an empty list is still calculated.
  db::TDataSet& d = Titulo();
  if (!d.Active() || (d.IsEmpty() && !Editando())) return 0;
  auto f = [&](const char* n) -> db::TField& { return d.FieldByName(QString::fromLatin1(n)); };
  ValoresTituloPagar v;
  v.valor = Num(f("VALOR"));
  v.abatimento = Num(f("ABATIMENTO"));
  v.multa = Num(f("MULTA"));
  v.mora_diaria = Num(f("MORA_DIARIA"));
  v.valor_juros = Num(f("VALOR_JUROS"));
  v.desconto = Num(f("DESCONTO"));
  v.desconto_diario = Num(f("DESCONTO_DIARIO"));
  v.taxa_boleto = Num(f("TAXA_BOLETO"));
  v.desconto_percentual = f("DESC_TIPO_DESCONTO").AsString() == QLatin1String("%");
  v.data_baixa = Dia(f("DATA_BAIXA"));
  v.data_vencimento_original = Dia(f("DATA_VENCIMENTO_ORIGINAL"));
  v.data_desconto = Dia(f("DATA_DESCONTO"));
  // The day comes from rtl::Date() and not from the database's SYSDATE, on which the label's
  // figure is based.
  return ValorAtualizadoTituloPagar(v, rtl::Date());
}

// Returns the database's updated value in cents after writing it on the label. A title not yet
// stored gives no row: the caption is emptied and the result is null, which callers must expect.
// The currency symbol is put in front only for a foreign currency.
rtl::Variant TF_Titulo_Pagar_Detalhe::MostraValorAtualizado() {
  db::TDataSet& d = Titulo();
  AbreDoTitulo(*Q_ValorAtualizado, QStringLiteral("sequencial_titulo_pagar"));
  const rtl::Variant atualizado = Q_ValorAtualizado->IsEmpty() || Q_ValorAtualizado->Fields(0).IsNull()
                                      ? rtl::Variant()
                                      : rtl::Variant(ArredondaCentavos(Q_ValorAtualizado->Fields(0).AsFloat()));
  const QString cifra = MoedaEstrangeira() ? Busca_Cifra_Moeda(d.FieldValue(QStringLiteral("CODIGO_INDICE"))).trimmed() : QString();
  if (atualizado.isNull()) lbValorAtualizado->SetCaption(QString());
  else lbValorAtualizado->SetMoney(atualizado.toFloat(), {}, cifra.isEmpty() ? QString() : cifra + QLatin1Char(' '));
  return atualizado;
}

// A missing currency on the title or in the configuration counts as not foreign, so no conversion
// is made on incomplete data.
bool TF_Titulo_Pagar_Detalhe::MoedaEstrangeira() {
  const rtl::Variant moeda = Titulo().FieldValue(QStringLiteral("CODIGO_INDICE"));
  const rtl::Variant nacional = ConfigKolva(QStringLiteral("MOEDA_NACIONAL"));
  return !moeda.isNull() && !nacional.isNull() && moeda.toInt() != nacional.toInt();
}

void TF_Titulo_Pagar_Detalhe::Calcula_Valor_Liquido() {
  // The updated value is the database's, beside the title's other amounts on "Documento"; the editor's
  // own figure, what would be paid today with the discounts, is the net value kept in the row. Both in
  // cents.
  const rtl::Variant atualizado = MostraValorAtualizado();
  // The label is refreshed for a viewed title too; the row fields below can be written only in
  // edit mode.
  if (!Editando()) return;
  db::TDataSet& d = Titulo();
  // The title row keeps its updated value in the national currency, as the list reads it (the history
  // shows it under "Moeda Nacional"): a title in a foreign currency takes it at today's rate.
  rtl::Variant nacional = atualizado;
  const double hoje = Num(d.FieldByName(QStringLiteral("COTACAO_HOJE")));
  // Converted and rounded again: 33.33 at a rate of 5.4321 is 181.0519 and is kept as 181.05.
  // Without a positive rate the amount stays in the title's own currency instead of becoming zero.
  if (!nacional.isNull() && MoedaEstrangeira() && hoje > 0) nacional = rtl::Variant(ArredondaCentavos(nacional.toFloat() * hoje));
  d.FieldByName(QStringLiteral("VALOR_ATUALIZADO")).SetValue(nacional);
  d.FieldByName(QStringLiteral("VALOR_LIQUIDO")).SetAsFloat(ArredondaCentavos(Calcula_Valor_Atualizado()));
}

// Adds up the gross payments that belong to no modality, with reversals counted as negative: 500,
// 200 and a reversal of 200 give 500. Q_Baixa stays open with the filter in place, and the payment
// history grid is bound to it.
double TF_Titulo_Pagar_Detalhe::Calcula_Baixas_Sem_Modalidade() {
  Q_Baixa->Close();
  Q_Baixa->SQL.SetText(sql_baixa.isEmpty() ? Q_Baixa->SQL.Text() : sql_baixa);
  SubstituiSQL(*Q_Baixa, QStringLiteral("/*FILTRO*/"), QStringLiteral("AND pagamento_titulo.id_titulo_pagar_modalidade is null"));
  AbreDoTitulo(*Q_Baixa, QStringLiteral("sequencial"));
  if (Q_Baixa->IsEmpty()) return 0;
  // The loop moves the cursor of the query behind the grid, so the position is marked and the
  // controls are detached until it is restored. The early return above comes before this, so it
  // leaves nothing detached.
  const db::TBookmark marca = Q_Baixa->GetBookmark();
  Q_Baixa->DisableControls();
  double total = 0;
  for (Q_Baixa->First(); !Q_Baixa->Eof(); Q_Baixa->Next()) {
    const double bruto = Q_Baixa->FieldByName(QStringLiteral("Valor_Bruto")).AsFloat();
    total += Q_Baixa->FieldByName(QStringLiteral("Estorno")).AsInteger() == 0 ? bruto : -bruto;
  }
  Q_Baixa->GotoBookmark(marca);
  Q_Baixa->EnableControls();
  return total;
}

QString TF_Titulo_Pagar_Detalhe::Busca_Cifra_Moeda(const rtl::Variant& moeda) {
  return Um(QStringLiteral("SELECT CIFRA FROM KOLVA_FIN.INDICE WHERE CODIGO_INDICE = :CODIGO_MOEDA"), {{QStringLiteral("CODIGO_MOEDA"), moeda}})
      .toString();
}

// Looks up the rate for the server's current day, so a wrong clock on the workstation does not
// change it. With a null or zero rate, the national currency or a missing one counts as 1, while a
// foreign currency goes to the warning that names its symbol.
double TF_Titulo_Pagar_Detalhe::Busca_Cotacao_Moeda(const rtl::Variant& moeda) {
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("SELECT KOLVA_FIN.VALOR_INDICE(:INDICE, :DATA) FROM DUAL"));
  q.ParamByName(QStringLiteral("INDICE")).SetValue(moeda);
  q.ParamByName(QStringLiteral("DATA")).SetAsDateTime(std::floor(DataHoraServidor()));
  q.Open();
  if (q.IsEmpty()) return 1;
  if (q.Fields(0).IsNull() || q.Fields(0).AsFloat() == 0) {
    const rtl::Variant nacional = ConfigKolva(QStringLiteral("MOEDA_NACIONAL"));
    if (moeda.isNull() || (!nacional.isNull() && nacional.toInt() == moeda.toInt())) return 1;
    ui::Advertencia(QStringLiteral("Não existe cotação da moeda ") + Busca_Cifra_Moeda(moeda) + QStringLiteral(" para a data de hoje!"));
  }
  return q.Fields(0).AsFloat();
}

// Shows the exchange closing panel for a foreign currency. For the national one it hides the panel
// and clears its date and amount, so that values typed before a change of currency do not stay in
// the title unseen. This may put the row into edit mode.
void TF_Titulo_Pagar_Detalhe::Verifica_Fechamento_Cambio() {
  db::TDataSet& d = Titulo();
  bool visivel = false;
  try {
    const rtl::Variant nacional = ConfigKolva(QStringLiteral("moeda_nacional"));
    const rtl::Variant indice = d.FieldValue(QStringLiteral("CODIGO_INDICE"));
    visivel = !nacional.isNull() && !indice.isNull() && nacional.toInt() != indice.toInt();
  } catch (const rtl::Exception&) {
    visivel = false;
  }
  pnlFechamentoCambio->SetVisible(visivel);
  if (visivel || !d.Active()) return;
  if (d.IsEmpty() && !Editando()) return;
  // A null amount and a zero both count as clear.
  const bool limpo = d.FieldByName(QStringLiteral("DATA_FECHAMENTO_CAMBIO")).IsNull() &&
                     Num(d.FieldByName(QStringLiteral("VALOR_FECHAMENTO_CAMBIO"))) == 0;
  if (limpo && !Editando()) return;   // nothing to clear: a viewed title stays as it is
  if (!Editando()) d.Edit();
  d.FieldByName(QStringLiteral("DATA_FECHAMENTO_CAMBIO")).Clear();
  d.FieldByName(QStringLiteral("VALOR_FECHAMENTO_CAMBIO")).SetAsFloat(0);
}

// Sets the currency captions of the payment history and decides whether the day's rate is shown.
// The captions go back to their plain text first, because the window may still carry those of the
// previous title.
void TF_Titulo_Pagar_Detalhe::LegendasMoeda() {
  db::TDataSet& d = Titulo();
  lbMoedaNacional->SetCaption(QStringLiteral("Moeda Nacional"));
  LbEstrangeira1->SetCaption(QStringLiteral("Liquidado"));
  LbEstrangeira2->SetCaption(QStringLiteral("Liquidado"));
  db::TQuery cfg;
  // The columns are read by position below, from 0 to 4; a new one belongs at the end, or the
  // captions would take the wrong values.
  cfg.SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4044*/ K.MOEDA_NACIONAL, K.MOEDA_ESTRANGEIRA1, K.CONTA_MOEDA_INTERNACIONAL,\n"
      "       (SELECT I.CIFRA FROM KOLVA_FIN.INDICE I WHERE I.CODIGO_INDICE = K.MOEDA_NACIONAL) cifra_nacional,\n"
      "       (SELECT I.CIFRA FROM KOLVA_FIN.INDICE I WHERE I.CODIGO_INDICE = K.MOEDA_ESTRANGEIRA1) cifra_estrangeira1\n"
      "  FROM KOLVA.CONFIG_KOLVA K"));
  cfg.Open();
  const rtl::Variant indice = d.FieldValue(QStringLiteral("CODIGO_INDICE"));
  if (cfg.IsEmpty()) {
    LbEstrangeira1->SetVisible(false);
    return;
  }
  const rtl::Variant nacional = cfg.Fields(0).Value();
  const bool estrangeiro = !indice.isNull() && !nacional.isNull() && indice.toInt() != nacional.toInt();
  pnlCotacao->SetVisible(estrangeiro);
  pnlEstrangeira->SetVisible(estrangeiro);
  lbMoedaNacional->SetCaption(QStringLiteral("Moeda Nacional (") + cfg.Fields(3).AsString() + QStringLiteral(") "));
  lbMoedaEstrangeira->SetCaption(estrangeiro ? Busca_Cifra_Moeda(indice) : d.FieldByName(QStringLiteral("CIFRA")).AsString());
  // The foreign payment currencies of the title.
  db::TQuery pag;
  // The currencies come in the order of the bank movements, and repeats are dropped in the loop
  // below, which keeps that order. The first two name the "Liquidado" labels.
  pag.SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4044*/ I.CIFRA FROM KOLVA_FIN.PAGAMENTO_TITULO P, KOLVA_FIN.INDICE I WHERE P.SEQUENCIAL_TITULO_PAGAR = :T "
      "AND I.CODIGO_INDICE = P.MOEDA_PAGAMENTO AND P.MOEDA_PAGAMENTO <> :N ORDER BY P.SEQUENCIAL_MOVIMENTO_BANCARIO"));
  pag.ParamByName(QStringLiteral("T")).SetValue(d.FieldValue(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")));
  pag.ParamByName(QStringLiteral("N")).SetValue(nacional);
  pag.Open();
  QStringList cifras;
  for (pag.First(); !pag.Eof(); pag.Next())
    if (!cifras.contains(pag.Fields(0).AsString())) cifras << pag.Fields(0).AsString();
  const bool semPrimeira = cfg.Fields(1).IsNull();
  const int conta = static_cast<int>(cfg.Fields(2).AsInteger());
  // Three cases. Nothing foreign configured or paid hides both labels. With no foreign payment and
  // the international account setting other than 1, the first label shows the configured foreign
  // currency. Otherwise the payments decide: US$, € and US$ again give "Liquidado (US$)" and
  // "Liquidado (€)", while a third currency gets no label.
  if (semPrimeira && conta == 0 && cifras.isEmpty()) {
    LbEstrangeira1->SetVisible(false);
    LbEstrangeira2->SetVisible(false);
  } else if (conta != 1 && cifras.isEmpty()) {
    LbEstrangeira1->SetCaption(QStringLiteral("Liquidado (") + cfg.Fields(4).AsString() + QStringLiteral(") "));
    LbEstrangeira1->SetVisible(true);
    LbEstrangeira2->SetVisible(false);
  } else {
    if (!cifras.isEmpty()) lbMoedaEstrangeira->SetCaption(lbMoedaEstrangeira->Caption() + QStringLiteral(" (") + cifras.value(0) + QStringLiteral(") "));
    LbEstrangeira1->SetVisible(cifras.size() >= 1);
    if (cifras.size() >= 1) LbEstrangeira1->SetCaption(QStringLiteral("Liquidado (") + cifras.value(0) + QStringLiteral(") "));
    LbEstrangeira2->SetVisible(cifras.size() >= 2);
    if (cifras.size() >= 2) LbEstrangeira2->SetCaption(QStringLiteral("Liquidado (") + cifras.value(1) + QStringLiteral(") "));
  }
  // The day's rate is shown for a currency that is neither the national one nor the first foreign
  // one. DBEdit4Exit applies the same rule when the currency is changed.
  const bool mostraCotacao = !indice.isNull() && indice.toInt() != nacional.toInt() &&
                             (cfg.Fields(1).IsNull() || indice.toInt() != cfg.Fields(1).AsInteger());
  lbCotacaoDia->SetVisible(mostraCotacao);
  DBTextCotacaoDia->SetVisible(mostraCotacao);
}

// Turns the percentage into the fine: 2% on a value of 1500 gives 30. A percentage of zero leaves
// a fine typed by hand as it is. The net value is recalculated in both cases.
void TF_Titulo_Pagar_Detalhe::dbMultaPercExit(ui::TObject*) {
  db::TDataSet& d = Titulo();
  if (Editando() && Num(d.FieldByName(QStringLiteral("JUROS_MULTA"))) > 0)
    d.FieldByName(QStringLiteral("MULTA"))
        .SetAsFloat(Num(d.FieldByName(QStringLiteral("JUROS_MULTA"))) * Num(d.FieldByName(QStringLiteral("VALOR"))) / 100.0);
  Calcula_Valor_Liquido();
}

// The percentage is per day: 0.05% on 1000 gives a daily interest of 0.50. Daily interest and a
// fixed interest amount exclude each other, so with both present, leaving this field clears the
// fixed amount.
void TF_Titulo_Pagar_Detalhe::dbMoraPercExit(ui::TObject*) {
  db::TDataSet& d = Titulo();
  if (Editando()) {
    if (Num(d.FieldByName(QStringLiteral("JUROS_MORA"))) > 0)
      d.FieldByName(QStringLiteral("MORA_DIARIA"))
          .SetAsFloat(Num(d.FieldByName(QStringLiteral("JUROS_MORA"))) * Num(d.FieldByName(QStringLiteral("VALOR"))) / 100.0);
    if (Num(d.FieldByName(QStringLiteral("MORA_DIARIA"))) != 0 && Num(d.FieldByName(QStringLiteral("VALOR_JUROS"))) != 0)
      d.FieldByName(QStringLiteral("VALOR_JUROS")).SetAsFloat(0);
  }
  Calcula_Valor_Liquido();
}

// The reverse of dbMoraPercExit: here the fixed amount stays and the daily interest goes. The
// percentage is cleared too; otherwise the next exit from it would rebuild the daily interest and
// wipe the amount just typed.
void TF_Titulo_Pagar_Detalhe::DBEdit12Exit(ui::TObject*) {
  db::TDataSet& d = Titulo();
  if (Editando() && Num(d.FieldByName(QStringLiteral("VALOR_JUROS"))) != 0 && Num(d.FieldByName(QStringLiteral("MORA_DIARIA"))) != 0) {
    d.FieldByName(QStringLiteral("MORA_DIARIA")).SetAsFloat(0);
    d.FieldByName(QStringLiteral("JUROS_MORA")).SetAsFloat(0);
  }
  Calcula_Valor_Liquido();
}

void TF_Titulo_Pagar_Detalhe::DBEdit9Exit(ui::TObject*) { Calcula_Valor_Liquido(); }

// The daily discount displaces the one with a deadline. The date goes with it, since it has no
// meaning without that discount. AdrockDBCalcEdit4Exit does the opposite.
void TF_Titulo_Pagar_Detalhe::DBEdit16Exit(ui::TObject*) {
  db::TDataSet& d = Titulo();
  if (Editando() && Num(d.FieldByName(QStringLiteral("DESCONTO_DIARIO"))) > 0 && Num(d.FieldByName(QStringLiteral("DESCONTO"))) > 0) {
    d.FieldByName(QStringLiteral("DESCONTO")).SetAsFloat(0);
    d.FieldByName(QStringLiteral("DATA_DESCONTO")).Clear();
  }
  Calcula_Valor_Liquido();
}

// A discount needs its kind and its deadline, so both controls are opened and the focus goes to
// the kind; they are enabled first because a disabled control cannot take the focus. Without a
// discount the date is cleared, both are locked and the focus moves on to the daily discount.
void TF_Titulo_Pagar_Detalhe::AdrockDBCalcEdit4Exit(ui::TObject*) {
  db::TDataSet& d = Titulo();
  if (Editando()) {
    if (Num(d.FieldByName(QStringLiteral("DESCONTO"))) != 0) {
      Habilita(DBDateEdit4, true);
      Habilita(DBComboBox1, true);
      if (DBComboBox1->CanFocus()) DBComboBox1->SetFocus();
      if (Num(d.FieldByName(QStringLiteral("DESCONTO_DIARIO"))) != 0) d.FieldByName(QStringLiteral("DESCONTO_DIARIO")).SetAsFloat(0);
    } else {
      d.FieldByName(QStringLiteral("DATA_DESCONTO")).Clear();
      Habilita(DBDateEdit4, false);
      Habilita(DBComboBox1, false);
      if (DBEdit16->CanFocus()) DBEdit16->SetFocus();
    }
  }
  Calcula_Valor_Liquido();
}

// Refuses a discount deadline later than the due date. Whole days are compared: for a title due on
// the 10th, the 10th is accepted and the 11th is cleared with a message. If either date is missing
// there is nothing to compare.
void TF_Titulo_Pagar_Detalhe::DBEdit8Exit(ui::TObject*) {
  db::TDataSet& d = Titulo();
  const db::TField& venc = d.FieldByName(QStringLiteral("DATA_VENCIMENTO"));
  const db::TField& desc = d.FieldByName(QStringLiteral("DATA_DESCONTO"));
  if (!venc.IsNull() && !desc.IsNull() && std::floor(venc.AsDateTime()) < std::floor(desc.AsDateTime())) {
    ui::MessageDlg(QStringLiteral("ATENÇÃO: A Data Limite para o Desconto não pode ser maior que a Data de Vencimento do Título!"),
                   ui::mtInformation, ui::mbOK);
    if (!Editando()) d.Edit();
    d.FieldByName(QStringLiteral("DATA_DESCONTO")).Clear();
    if (DBDateEdit4->CanFocus()) DBDateEdit4->SetFocus();
  }
  Calcula_Valor_Liquido();
}

// Brings the description and the rates into line with the currency just typed. An empty currency
// gives a message and the focus goes back to the field.
void TF_Titulo_Pagar_Detalhe::DBEdit4Exit(ui::TObject*) {
  db::TDataSet& d = Titulo();
  const db::TField& indice = d.FieldByName(QStringLiteral("CODIGO_INDICE"));
  if (Editando()) {
    if (!Vazio(indice)) {
      d.FieldByName(QStringLiteral("DESCRICAO_INDICE"))
          .SetValue(BuscaValor(QStringLiteral("KOLVA_FIN.indice"), QStringLiteral("Descricao"), QStringLiteral("Codigo_indice"), QString(),
                               indice.Value()));
    } else {
      ui::MessageDlg(QStringLiteral("Moeda Inválida"), ui::mtWarning, ui::mbOK);
      if (DBEdit4->CanFocus()) DBEdit4->SetFocus();
    }
    const QString formato = d.FieldByName(QStringLiteral("VALOR")).DisplayFormat;
    for (const char* c : {"MULTA", "MORA_DIARIA", "DESPESAS", "ABATIMENTO"}) d.FieldByName(QString::fromLatin1(c)).DisplayFormat = formato;
  }
  const rtl::Variant nacional = ConfigKolva(QStringLiteral("MOEDA_NACIONAL"));
  const rtl::Variant estrangeira = ConfigKolva(QStringLiteral("MOEDA_ESTRANGEIRA1"));
  // True for a currency that is neither the national one nor the first foreign one. A setting
  // missing from the configuration rules nothing out, so the currency then counts as different
  // from it.
  const bool outra = !indice.IsNull() && (nacional.isNull() || indice.AsInteger() != nacional.toInt()) &&
                     (estrangeira.isNull() || indice.AsInteger() != estrangeira.toInt());
  if (outra) {
    // A foreign currency without a rate today stops here.
    Busca_Cotacao_Moeda(indice.Value());
    // The field takes a ready-made text, the server's date followed by the rate, which
    // DBTextCotacaoDia displays. It is written only in edit mode.
    if (Editando())
      d.FieldByName(QStringLiteral("COTACAO_DIA"))
          .SetValue(Um(QStringLiteral("SELECT /*PRG #4044*/ trunc(sysdate) || ' - ' || TO_CHAR(kolva_fin.valor_indice(:codigo_indice,TRUNC(SYSDATE)),'FM9990D000') Cotacao_Dia From dual"),
                       {{QStringLiteral("codigo_indice"), indice.Value()}}));
  }
  // LegendasMoeda sets these two controls again below, except when the configuration has no row:
  // it then returns early and the values given here remain.
  lbCotacaoDia->SetVisible(outra);
  DBTextCotacaoDia->SetVisible(outra);
  Verifica_Fechamento_Cambio();
  LegendasMoeda();
}
