// The return details viewer.
#include "returns/u_aprovacaotitulopagardetalhe.h"

#include "core/u_kolva.h"
#include "core/u_kolva_controles.h"
#include "platform/ui/anchors.h"
#include "platform/ui/application.h"
#include "receivables/u_titulo_receber_novo.h"
#include "receivables/u_titulo_receber_novo_detalhe.h"
#include "returns/u_devolucaodigitacaopedido.h"
#include "returns/u_devolucaomercadoriaassistente.h"

// Shows, without editing, what a return did to one title receivable and the order behind it. The
// constructor prepares four closed queries, the texts and three grids; AbreParaTitulo or
// AbreParaEscolha then stores which title to show, and FormShow opens the queries for it. The
// title is read first, because its row can supply the order number that the item and commission
// queries need. From here the buttons open the title or the order in their own windows, locked for
// viewing, and local guard structs free those windows however the method ends.
TF_AprovacaoTituloPagarDetalhe* F_AprovacaoTituloPagarDetalhe = nullptr;

namespace {

// A new parameter value counts only from the next opening, so the query is closed first. This also
// lets FormShow run again on the same window for another title.
void Abre(db::TQuery& q, const char* parametro, double valor) {
  q.Close();
  q.ParamByName(QString::fromLatin1(parametro)).SetAsFloat(valor);
  q.Open();
}

// Gives the named amount fields thousands separators and two decimals. A name that the dataset
// lacks is passed over, so one call can list fields without checking that each is there.
void Formata(db::TDataSet& d, std::initializer_list<const char*> campos) {
  for (const char* f : campos)
    if (db::TField* c = d.FindField(QString::fromLatin1(f))) c->DisplayFormat = QStringLiteral("##,###,##0.00");
}

}  // namespace

// Builds the window with its queries still closed. They wait for FormShow because the title is
// handed over only after construction.
TF_AprovacaoTituloPagarDetalhe::TF_AprovacaoTituloPagarDetalhe(ui::TComponent* AOwner)
    : TF_Consult_Form(AOwner, QStringLiteral("F_AprovacaoTituloPagarDetalhe")) {
  SetCaption(QStringLiteral("Detalhes da Devolução"));
  resize(860, 560);
  // A title may be tied to several orders, and MIN picks one: with orders 120 and 135 the window
  // shows 120. NOTA_SAIDA repeats the same subquery, so the invoices shown belong to that same
  // order, cut to 100 characters. The outer join keeps a title whose representative is not found.
  Q_Detalhes = Make<db::TQuery>();
  Q_Detalhes->SQL.SetText(QStringLiteral(
      "SELECT T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO,\n"
      "       (SELECT MIN(R.SEQUENCIAL_PEDIDO) FROM KOLVA_FIN.RELACIONAMENTO_TITULO_RECEBER R\n"
      "         WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER) SEQUENCIAL_PEDIDO,\n"
      "       TO_CHAR(T.CODIGO_REPRESENTANTE, 'FM00000000') || ' - ' || RP.RAZAO_SOCIAL REPRESENTANTE,\n"
      "       SUBSTR(KOLVA_VEN.NOTAS_PEDIDO((SELECT MIN(R.SEQUENCIAL_PEDIDO) FROM KOLVA_FIN.RELACIONAMENTO_TITULO_RECEBER R\n"
      "         WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER)), 1, 100) NOTA_SAIDA\n"
      "  FROM KOLVA_FIN.TITULO_RECEBER T\n"
      "  LEFT OUTER JOIN KOLVA_FIN.REPRESENTANTE RP ON RP.CODIGO_REPRESENTANTE = T.CODIGO_REPRESENTANTE\n"
      " WHERE T.SEQUENCIAL_TITULO_RECEBER = :sequencial_titulo_receber"));
  // The sequence number settles the order of instructions given on the same date. The outer join
  // keeps an instruction whose code has no description.
  Q_Instrucao = Make<db::TQuery>();
  Q_Instrucao->SQL.SetText(QStringLiteral(
      "SELECT I.SEQUENCIAL_INSTRUCAO_RECEBER, I.DATA, I.CODIGO_INSTRUCAO_COBRANCA, C.DESCRICAO, I.USUARIO_CRIACAO USERNAME,\n"
      "       I.COMPLEMENTO, I.SEQUENCIAL_REMESSA, I.SEQUENCIAL_RETORNO, SUBSTR(I.OBSERVACAO, 1, 250) OBSERVACAO_MOSTRAR\n"
      "  FROM KOLVA_FIN.INSTRUCAO_TITULO I\n"
      "  LEFT OUTER JOIN KOLVA_FIN.INSTRUCAO_COBRANCA C ON C.CODIGO_INSTRUCAO_COBRANCA = I.CODIGO_INSTRUCAO_COBRANCA\n"
      " WHERE I.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER\n"
      " ORDER BY I.DATA, I.SEQUENCIAL_INSTRUCAO_RECEBER"));
  // Lists the order's items with a discount other than zero; an item with a null or zero DESCONTO
  // does not appear. DESCONTO_TOTAL repeats the sum on each row. "Desc. Comissão" is summed per
  // order, not per item, so it is the same on each row and must not be added up. The quoted
  // aliases are the field names used by the grid.
  Q_Comissao = Make<db::TQuery>();
  Q_Comissao->SQL.SetText(QStringLiteral(
      "SELECT X.*, SUM(X.\"Desconto\") OVER () DESCONTO_TOTAL FROM (\n"
      "SELECT P.CODIGO_PRODUTO || ' - ' || P.DESCRICAO \"Produto\", NVL(I.QUANTIDADE_DEVOLVIDA, 0) \"Qtd Devolvida\",\n"
      "       NVL(I.DESCONTO, 0) \"Desconto\", M.DESCRICAO \"Motivo\",\n"
      "       NVL((SELECT SUM(A.VALOR) FROM KOLVA_FIN.CONTA_CORRENTE_AGENTE A\n"
      "             WHERE A.SEQUENCIAL_PEDIDO = I.SEQUENCIAL_PEDIDO AND NVL(A.OPERACAO, 'D') = 'D'), 0) \"Desc. Comissão\",\n"
      "       DECODE(I.TIPO_DEVOLUCAO, 'D', 'Devolução', 'B', 'Bonificação', 'Q', 'Quebra de Peso', 'R', 'Refaturamento', NULL) TIPO_DEVOLUCAO\n"
      "  FROM KOLVA_VEN.ITEM_PEDIDO I\n"
      " INNER JOIN KOLVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
      "  LEFT OUTER JOIN KOLVA_VEN.MOTIVO_DEVOLUCAO_VENDA M ON M.CODIGO_MOTIVO_DEVOLUCAO_VENDA = I.CODIGO_MOTIVO_DEVOLUCAO\n"
      " WHERE I.SEQUENCIAL_PEDIDO = :sequencial_pedido AND NVL(I.DESCONTO, 0) <> 0) X"));
  // Folds TIPO into two kinds: "D" stays a debit, and anything else, null included, becomes "C".
  // The totals keep them apart and stand on each row. A "C" entry of 50 on a base of 1,000 and a
  // "D" entry of 20 give VALOR_PEDIDO 1,000, VALOR_COMISSAO 50 and EXTORNO_COMISSAO 20; the debit
  // is not subtracted from the commission.
  Q_ContaCorrente = Make<db::TQuery>();
  Q_ContaCorrente->SQL.SetText(QStringLiteral(
      "SELECT X.*, SUM(DECODE(X.TIPO, 'D', 0, X.VALOR_BASE)) OVER () VALOR_PEDIDO,\n"
      "       SUM(DECODE(X.TIPO, 'D', 0, X.VALOR)) OVER () VALOR_COMISSAO,\n"
      "       SUM(DECODE(X.TIPO, 'D', X.VALOR, 0)) OVER () EXTORNO_COMISSAO FROM (\n"
      "SELECT DECODE(A.TIPO, 'D', 'D', 'C') TIPO, A.DATA_CRIACAO, A.STATUS USUARIO, A.DATA_LIBERACAO, A.DOCUMENTO,\n"
      "       NVL(A.VALOR, 0) VALOR, NVL(A.VALOR_BASE, 0) VALOR_BASE, NVL(A.ALIQUOTA, 0) ALIQUOTA_COMISSAO\n"
      "  FROM KOLVA_FIN.CONTA_CORRENTE_AGENTE A WHERE A.SEQUENCIAL_PEDIDO = :sequencial_pedido) X"));
  // The formats are set after each opening, because Formata looks the fields up in the opened
  // dataset.
  Q_Comissao->AfterOpen = [](db::TDataSet& d) { Formata(d, {"Qtd Devolvida", "Desconto", "Desc. Comissão", "DESCONTO_TOTAL"}); };
  Q_ContaCorrente->AfterOpen = [](db::TDataSet& d) {
    Formata(d, {"VALOR", "VALOR_BASE", "ALIQUOTA_COMISSAO", "VALOR_PEDIDO", "VALOR_COMISSAO", "EXTORNO_COMISSAO"});
  };
  DS_Detalhes = Make<db::TDataSource>(Q_Detalhes);
  DS_Instrucao = Make<db::TDataSource>(Q_Instrucao);
  DS_Comissao = Make<db::TDataSource>(Q_Comissao);
  DS_ContaCorrente = Make<db::TDataSource>(Q_ContaCorrente);

  auto texto = [&](const QString& rotulo, const QString& nome, const QString& campo, int x, int y) {
    auto* l = new ui::TLabel(this, QStringLiteral("Label_") + nome, rotulo);
    l->SetBounds(x, y, 80, 16);
    auto* t = new ui::TDBText(this, nome);
    t->SetBounds(x + 84, y, 300, 16);
    t->SetDataSource(DS_Detalhes);
    t->SetDataField(campo);
    return t;
  };
  DBTextPedido = texto(QStringLiteral("Pedido"), QStringLiteral("DBTextPedido"), QStringLiteral("SEQUENCIAL_PEDIDO"), 8, 50);
  DBTextNota = texto(QStringLiteral("Nota Fiscal"), QStringLiteral("DBTextNota"), QStringLiteral("NOTA_SAIDA"), 420, 50);
  DBTextTitulo = texto(QStringLiteral("Título"), QStringLiteral("DBTextTitulo"), QStringLiteral("NUMERO_TITULO"), 8, 70);
  DBTextAgente = texto(QStringLiteral("Agente"), QStringLiteral("DBTextAgente"), QStringLiteral("REPRESENTANTE"), 420, 70);

  PageControl1 = new ui::TPageControl(this, QStringLiteral("PageControl1"));
  PageControl1->SetBounds(0, 96, 860, 400);
  TabInstrucoes = new ui::TTabSheet(PageControl1, QStringLiteral("TabInstrucoes"), QStringLiteral("Instruções"));
  TabItens = new ui::TTabSheet(PageControl1, QStringLiteral("TabItens"), QStringLiteral("Itens Devolvidos"));
  TabContaCorrente = new ui::TTabSheet(PageControl1, QStringLiteral("TabContaCorrente"), QStringLiteral("Conta Corrente"));
  // The grids are read-only: the queries behind them join and add up several tables and have no
  // statements to write changes back.
  auto grade = [](ui::TTabSheet* t, const QString& nome, db::TDataSource* ds) {
    auto* g = new ui::TDBGrid(t, nome);
    g->SetBounds(0, 0, 850, 360);
    g->SetDataSource(ds);
    g->SetReadOnly(true);
    return g;
  };
  GridInstrucoes = grade(TabInstrucoes, QStringLiteral("GridInstrucoes"), DS_Instrucao);
  GridInstrucoes->Columns().Add(QStringLiteral("DATA"), QStringLiteral("Data"), 80);
  GridInstrucoes->Columns().Add(QStringLiteral("USERNAME"), QStringLiteral("Usuário"), 90);
  GridInstrucoes->Columns().Add(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 220);
  GridInstrucoes->Columns().Add(QStringLiteral("COMPLEMENTO"), QStringLiteral("Complemento"), 120);
  GridInstrucoes->Columns().Add(QStringLiteral("OBSERVACAO_MOSTRAR"), QStringLiteral("Observação"), 300);
  GridItens = grade(TabItens, QStringLiteral("GridItens"), DS_Comissao);
  for (const char* c : {"Produto", "Qtd Devolvida", "Desconto", "Motivo"}) GridItens->Columns().Add(QString::fromUtf8(c), QString::fromUtf8(c));
  GridItens->Columns().Add(QStringLiteral("TIPO_DEVOLUCAO"), QStringLiteral("Tipo"));
  GridContaCorrente = grade(TabContaCorrente, QStringLiteral("GridContaCorrente"), DS_ContaCorrente);
  const std::pair<const char*, const char*> colunas[] = {{"TIPO", "Tipo"}, {"DATA_CRIACAO", "Criação"}, {"USUARIO", "Usuário"},
                                                         {"DATA_LIBERACAO", "Liberação"}, {"DOCUMENTO", "Documento"},
                                                         {"VALOR", "Comissão"}, {"VALOR_BASE", "Valor Base"},
                                                         {"ALIQUOTA_COMISSAO", "Alíquota"}};
  for (const auto& [campo, titulo] : colunas) GridContaCorrente->Columns().Add(QString::fromLatin1(campo), QString::fromUtf8(titulo));
  // The footer texts read window totals that are repeated on each row of Q_ContaCorrente, so they
  // show the same figure whichever entry the grid stands on.
  auto rodape = [&](const QString& rotulo, const QString& nome, const QString& campo, int x) {
    auto* l = new ui::TLabel(this, QStringLiteral("Label_") + nome, rotulo);
    l->SetBounds(x, 510, 110, 16);
    auto* t = new ui::TDBText(this, nome);
    t->SetBounds(x + 112, 510, 120, 16);
    t->SetDataSource(DS_ContaCorrente);
    t->SetDataField(campo);
    return t;
  };
  DBTextValorBase = rodape(QStringLiteral("Total Valor Base"), QStringLiteral("DBTextValorBase"), QStringLiteral("VALOR_PEDIDO"), 8);
  DBTextComissao = rodape(QStringLiteral("Comissão"), QStringLiteral("DBTextComissao"), QStringLiteral("VALOR_COMISSAO"), 290);
  DBTextExtorno = rodape(QStringLiteral("Extorno Comissão"), QStringLiteral("DBTextExtorno"), QStringLiteral("EXTORNO_COMISSAO"), 570);

  // The buttons come from the base form and get other tasks here: b_detalhe opens the title, and
  // b_imprime opens the returned order instead of printing.
  b_detalhe->SetCaption(QStringLiteral("&Título Receber"));
  b_detalhe->SetVisible(true);
  b_detalhe->OnClick = [this](ui::TObject* s) { b_detalheClick(s); };
  b_imprime->SetCaption(QStringLiteral("&Pedido"));
  b_imprime->SetVisible(true);
  b_imprime->OnClick = [this](ui::TObject* s) { b_imprimeClick(s); };
  TituloReceber1 = PopupMenu3->Add(QStringLiteral("TituloReceber1"), QStringLiteral("Título Receber"), ui::TextToShortCut(QStringLiteral("Ctrl+T")),
                                   [this](ui::TObject* s) { b_detalheClick(s); });
  // The main area takes the room the window gains when the clerk enlarges it.
  ui::TakesTheRoom(PageControl1);
}

// The global is cleared only when it points to this very window, so destroying one viewer does not
// lose the pointer to another.
TF_AprovacaoTituloPagarDetalhe::~TF_AprovacaoTituloPagarDetalhe() {
  BeforeDestruction();
  if (F_AprovacaoTituloPagarDetalhe == this) F_AprovacaoTituloPagarDetalhe = nullptr;
}

// Only stores the numbers. Call it before showing the window, since FormShow is what reads them.
void TF_AprovacaoTituloPagarDetalhe::AbreParaTitulo(double sequencialTitulo, double sequencialPedido) {
  titulo_ = sequencialTitulo;
  pedido_ = sequencialPedido;
}

// Opens the title first, as its row may give the order for the two queries that follow. With
// titulo_historico the caller's order is used, even when the title is tied to another one; without
// it the title's own order is used, or 0 when the title is missing or has no order.
void TF_AprovacaoTituloPagarDetalhe::FormShow(ui::TObject*) {
  Abre(*Q_Detalhes, "sequencial_titulo_receber", titulo_);
  Abre(*Q_Instrucao, "SEQUENCIAL_TITULO_RECEBER", titulo_);
  const double pedido = titulo_historico ? pedido_
                        : Q_Detalhes->IsEmpty() || Q_Detalhes->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).IsNull()
                            ? 0.0
                            : Q_Detalhes->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).AsFloat();
  Abre(*Q_Comissao, "sequencial_pedido", pedido);
  Abre(*Q_ContaCorrente, "sequencial_pedido", pedido);
  PageControl1->SetActivePage(TabInstrucoes);
  // With titulo_historico the viewer was opened from the order entry itself, so opening the order
  // again from here is switched off.
  b_imprime->SetEnabled(!titulo_historico);
}

// Switches titulo_historico off, so FormShow takes the order from the title; that is why no order
// is passed on. The timer is kept in a QPointer, which becomes null if the choosing window
// destroys it.
void TF_AprovacaoTituloPagarDetalhe::AbreParaEscolha(double empresaEscolha, double sequencialTitulo, QTimer* timer) {
  titulo_historico = false;
  empresa = empresaEscolha;
  timer_escolha = timer;
  AbreParaTitulo(sequencialTitulo);
}

// Without titulo_historico the title was chosen in another window, whose company and timer have to
// be respected. With it there is neither, and the session's company serves.
void TF_AprovacaoTituloPagarDetalhe::b_detalheClick(ui::TObject*) {
  if (!titulo_historico) {
    AbreTituloReceberConsulta();
    return;
  }
  const rtl::Variant atual = EmpresaAtual();
  ConsultaTitulo(atual.isNull() ? 0.0 : atual.toFloat());
}

void TF_AprovacaoTituloPagarDetalhe::AbreTituloReceberConsulta() {
  // The timer is started in a destructor, so it runs again after a normal return and after an
  // exception alike. The QPointer is tested because the timer may have gone while the title was
  // open.
  struct Religa {
    QPointer<QTimer> timer;
    ~Religa() {
      if (timer) timer->start();
    }
  } religa{timer_escolha};
  double e = empresa;
  if (e == 0) {
    const rtl::Variant atual = EmpresaAtual();
    e = atual.isNull() ? 0.0 : atual.toFloat();
  }
  ConsultaTitulo(e);
}

// Prepares the titles list on one title, locks its detail window and only then presses the list's
// change button. The locking has to come before the click, which is what opens the detail.
void TF_AprovacaoTituloPagarDetalhe::ConsultaTitulo(double empresaTitulo) {
  TF_Titulo_Receber_Novo* lista = CriaListaTituloReceber(this);
  // The list is freed when the method ends, also when opening the title or the click throws.
  struct Libera {
    ~Libera() { ui::FreeAndNil(F_Titulo_Receber_Novo); }
  } libera;
  lista->AbreTitulo(empresaTitulo, titulo_);
  // In consultation the detail window's show enables no field again, nor the instruction delete.
  lista->consulta = true;
  // HabilitaControles disables the controls in bulk, so the exit button must be enabled after it;
  // in the reverse order the user would have no button to leave by. The new, save and instalment
  // commands are hidden as well.
  if (TF_Titulo_Receber_Novo_Detalhe* d = &lista->Janela()) {
    HabilitaControles(d, false);
    d->B_Sair->SetEnabled(true);
    d->Novo1->SetVisible(false);
    d->Novo1->SetEnabled(false);
    d->Grava1->SetVisible(false);
    d->Grava1->SetEnabled(false);
    d->B_Novo->SetVisible(false);
    d->B_Grava->SetVisible(false);
    d->b_parcela->SetVisible(false);
    d->AdrockDBRadioGroup1->SetReadOnly(true);
    d->b_del_instrucao->SetEnabled(false);
    d->Exclui2->SetEnabled(false);
  }
  lista->B_Altera->Click();
}

void TF_AprovacaoTituloPagarDetalhe::b_imprimeClick(ui::TObject*) {
  const double pedido = Q_Detalhes->IsEmpty() || Q_Detalhes->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).IsNull()
                            ? 0.0
                            : Q_Detalhes->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).AsFloat();
  // A title without an order has nothing to open.
  if (pedido == 0) return;
  // The entry window reads its order from a wizard, so one is created just to hold the dataset and
  // is not shown here.
  auto* assistente = ui::Create<TF_DevolucaoMercadoriaAssistente>(this);
  auto* entrada = ui::Create<TF_DevolucaoDigitacaoPedido>(this);
  F_DevolucaoDigitacaoPedido = entrada;
  // The entry goes first and the wizard after it: the entry's fields are bound to the wizard's
  // dataset, and its destructor still looks at the wizard.
  struct Libera {
    TF_DevolucaoMercadoriaAssistente* a;
    TF_DevolucaoDigitacaoPedido* e;
    ~Libera() {
      ui::FreeAndNil(e);
      ui::FreeAndNil(a);
    }
  } libera{assistente, entrada};
  assistente->Q_Pedido->Close();
  assistente->Q_Pedido->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO")).SetAsFloat(pedido);
  assistente->Q_Pedido->Open();
  assistente->pedido = pedido;
  HabilitaControles(entrada, false);
  entrada->B_Sair->SetEnabled(true);
  // With consulta set, the entry's FormClose returns before its clean-up. Without it, closing a
  // viewed order that has no items, or has unpriced ones, would lead to deleting that order, and
  // this window is for looking only.
  entrada->consulta = true;
  entrada->AlteraRegistro(assistente->Q_Pedido);
}
