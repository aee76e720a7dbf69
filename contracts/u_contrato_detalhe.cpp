// The contract window.
#include "contracts/u_contrato_detalhe.h"

#include "contracts/u_contrato.h"
#include "core/u_kolva.h"
#include "core/u_kolva_janelas.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/report/report.h"

#include "core/f_pesquisaglobal.h"

// Builds and drives the edit window of one contract, bound straight to the list window's dataset,
// so both windows share the current row and its edit state. The constructor creates controls and
// queries once; FormShow then loads titles, instalments and attachments at each opening. Leaving a
// code field, or picking a code in its search, runs the same exit handler, which looks up the name
// and writes it to the contract. The contract's type decides the layout: DBEdit1Exit reads it and
// LayoutPorTipo shows, hides and clears by it. Deleting starts in ExcluiContrato and reaches the
// dependent rows through OnCommit.
TF_Contrato_Detalhe* F_Contrato_Detalhe = nullptr;


namespace {

// The account of a company or of a company whose head is it.
const QString kContaDaEmpresa = QStringLiteral(
    " AND (cc.codigo_empresa = :codigo_empresa OR cc.codigo_empresa IN "
    "(SELECT f.codigo_empresa FROM kolva_fis.filial f WHERE f.codigo_empresa_filial = :codigo_empresa))");

// The label has a fixed size of 160 by 16, so on the header and the first tab callers put it 16
// pixels above its field: a caption at y 4 goes with a field at y 20.
ui::TLabel* Rotulo(QWidget* pai, const QString& texto, int x, int y) {
  auto* l = new ui::TLabel(pai, QString(), texto);
  l->SetBounds(x, y, 160, 16);
  return l;
}

// Callers place the button 2 pixels right of the code field it serves, for example at x 158 for a
// field that starts at 96 and is 60 wide. The click handler is not set here; each caller assigns
// it.
ui::TSpeedButton* BotaoPesquisa(QWidget* pai, const QString& nome, int x, int y) {
  auto* b = new ui::TSpeedButton(pai, nome, QStringLiteral("..."));
  b->SetBounds(x, y, 24, 24);
  return b;
}

// Changes state and colour together, so that a disabled field also looks disabled. Code that calls
// only SetEnabled leaves the colour as it was.
void Cor(ui::TControl* c, bool habilitado) {
  c->SetEnabled(habilitado);
  c->SetColor(habilitado ? ui::clWindow : ui::clMenu);
}

}  // namespace

// The list must exist and have its DS_Contrato ready before this runs, since the contract's fields
// are bound to that source while they are created. The build order matters at the end: the buttons
// are first disabled in two loops and only then enabled one by one.
TF_Contrato_Detalhe::TF_Contrato_Detalhe(ui::TComponent* AOwner, TF_Contrato* lista)
    : TF_DetailGrid2(AOwner, QStringLiteral("F_Contrato_Detalhe")), Lista(lista) {
  SetCaption(QStringLiteral("Detalhes Contrato"));
  resize(1080, 700);
  // The source belongs to the list, so what is typed here goes straight into the list's current
  // row; the window keeps no copy of the contract.
  db::TDataSource* ds = lista->DS_Contrato;
  BarraBotoes({B_Novo, B_Grava, B_Sair});
  // The handler receives only a flag, not the key, so the key comes from contratoExcluido. Other
  // commits, and deletions made while that field is null, leave the dependent rows alone.
  OnCommit = [this](bool exclusao) {
    if (exclusao && !contratoExcluido.isNull()) ExcluiDependentes(contratoExcluido);
  };

  // Header.
  auto* cab = new ui::TPanel(this, QStringLiteral("Panel_Cabecalho"));
  cab->SetBounds(0, 44, 900, 110);
  cab->SetAlign(ui::alTop);
  Rotulo(cab, QStringLiteral("Contrato"), 8, 4);
  DBEditContrato = Campo<ui::TDBEdit>(cab, QStringLiteral("DBEditContrato"), ds, QStringLiteral("ID_CONTRATO"), 8, 20, 80);
  DBEditContrato->SetReadOnly(true);
  DBEditContrato->SetTabStop(false);
  Rotulo(cab, QStringLiteral("Tipo"), 96, 4);
  DBEdit1 = Campo<ui::TDBEdit>(cab, QStringLiteral("DBEdit1"), ds, QStringLiteral("ID_TIPO_CONTRATO"), 96, 20, 60);
  b_tipo = BotaoPesquisa(cab, QStringLiteral("b_tipo"), 158, 20);
  DBEdit1->SetLookupButton(b_tipo);
  // The description is looked up from the code by DBEdit1Exit, so it can't be typed and the Tab
  // key skips it. The supplier, client, currency and ledger account names below follow the same
  // pattern, each with its own exit handler.
  DBEditDescricaoTipo = Campo<ui::TDBEdit>(cab, QStringLiteral("DBEditDescricaoTipo"), ds,
                                           QStringLiteral("DESCRICAO_TIPO_CONTRATO"), 186, 20, 260);
  DBEditDescricaoTipo->SetReadOnly(true);
  DBEditDescricaoTipo->SetTabStop(false);
  Rotulo(cab, QStringLiteral("Nº Contrato Banco"), 456, 4);
  DBENumeroContrato = Campo<ui::TDBEdit>(cab, QStringLiteral("DBENumeroContrato"), ds, QStringLiteral("NUMERO_CONTRATO_BANCO"), 456, 20, 140);
  Rotulo(cab, QStringLiteral("Observação"), 8, 48);
  DBM_Observacao = Campo<ui::TDBMemo>(cab, QStringLiteral("DBM_Observacao"), ds, QStringLiteral("OBSERVACAO_CONTRATO"), 8, 64, 880, 40);
  DBM_Observacao->MaxLength = 300;
  // The search button and the field share their result path: b_tipoClick sets the code and then
  // calls DBEdit1Exit itself. OnEnter is needed too, because it records the type that OnExit
  // compares with.
  b_tipo->OnClick = [this](ui::TObject* s) { b_tipoClick(s); };
  DBEdit1->OnEnter = [this](ui::TObject* s) { DBEdit1Enter(s); };
  DBEdit1->OnExit = [this](ui::TObject* s) { DBEdit1Exit(s); };

  // Tabs.
  pgCtrl = new ui::TPageControl(this, QStringLiteral("pgCtrl"));
  pgCtrl->SetBounds(0, 156, 900, 410);
  Tab_Contrato = new ui::TTabSheet(pgCtrl, QStringLiteral("Tab_Contrato"), QStringLiteral("Dados Contrato"));
  Tab_Pagar = new ui::TTabSheet(pgCtrl, QStringLiteral("Tab_Pagar"), QStringLiteral("Títulos a Pagar"));
  Tab_Receber = new ui::TTabSheet(pgCtrl, QStringLiteral("Tab_Receber"), QStringLiteral("Títulos a Receber"));
  tab_capitalGiro = new ui::TTabSheet(pgCtrl, QStringLiteral("tab_capitalGiro"), QStringLiteral("Capital de Giro"));
  TBS_Anexos = new ui::TTabSheet(pgCtrl, QStringLiteral("TBS_Anexos"), QStringLiteral("Anexos"));

  QWidget* t = Tab_Contrato;
  Rotulo(t, QStringLiteral("Fornecedor"), 8, 4);
  DBEdit2 = Campo<ui::TDBEdit>(t, QStringLiteral("DBEdit2"), ds, QStringLiteral("CODIGO_FORNECEDOR"), 8, 20, 80);
  b_fornecedor = BotaoPesquisa(t, QStringLiteral("b_fornecedor"), 90, 20);
  DBEdit2->SetLookupButton(b_fornecedor);
  DBEditNomeFornecedor = Campo<ui::TDBEdit>(t, QStringLiteral("DBEditNomeFornecedor"), ds, QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"), 118, 20, 400);
  DBEditNomeFornecedor->SetReadOnly(true);
  DBEditNomeFornecedor->SetTabStop(false);
  Rotulo(t, QStringLiteral("Cliente"), 8, 48);
  DBEdit3 = Campo<ui::TDBEdit>(t, QStringLiteral("DBEdit3"), ds, QStringLiteral("CODIGO_CLIENTE"), 8, 64, 80);
  b_cliente = BotaoPesquisa(t, QStringLiteral("b_cliente"), 90, 64);
  DBEdit3->SetLookupButton(b_cliente);
  DBEditNomeCliente = Campo<ui::TDBEdit>(t, QStringLiteral("DBEditNomeCliente"), ds, QStringLiteral("RAZAO_SOCIAL_CLIENTE"), 118, 64, 400);
  DBEditNomeCliente->SetReadOnly(true);
  DBEditNomeCliente->SetTabStop(false);
  Rotulo(t, QStringLiteral("Data Contrato"), 8, 92);
  DBEditData = Campo<ui::TDBDateEdit>(t, QStringLiteral("DBEditData"), ds, QStringLiteral("DATA"), 8, 108, 100);
  Rotulo(t, QStringLiteral("Vencimento"), 116, 92);
  DBEditVencimento = Campo<ui::TDBDateEdit>(t, QStringLiteral("DBEditVencimento"), ds, QStringLiteral("DATA_VENCIMENTO"), 116, 108, 100);
  Rotulo(t, QStringLiteral("Valor"), 224, 92);
  DBEditValor = Campo<ui::TRxDBCalcEdit>(t, QStringLiteral("DBEditValor"), ds, QStringLiteral("VALOR"), 224, 108, 120);
  Rotulo(t, QStringLiteral("Descrição"), 8, 136);
  DBMemoDescricao = Campo<ui::TDBMemo>(t, QStringLiteral("DBMemoDescricao"), ds, QStringLiteral("DESCRICAO"), 8, 152, 520, 60);
  Rotulo(t, QStringLiteral("Moeda"), 8, 218);
  dbEdtMoeda = Campo<ui::TDBEdit>(t, QStringLiteral("dbEdtMoeda"), ds, QStringLiteral("CODIGO_INDICE"), 8, 234, 60);
  b_indice = BotaoPesquisa(t, QStringLiteral("b_indice"), 70, 234);
  dbEdtMoeda->SetLookupButton(b_indice);
  DBEditDescricaoIndice = Campo<ui::TDBEdit>(t, QStringLiteral("DBEditDescricaoIndice"), ds, QStringLiteral("DESCRICAO_INDICE"), 98, 234, 200);
  DBEditDescricaoIndice->SetReadOnly(true);
  DBEditDescricaoIndice->SetTabStop(false);
  // PainelCambio decides whether this panel shows, by comparing the contract's currency with the
  // national one.
  pnlFechamentoCambio = new ui::TPanel(t, QStringLiteral("pnlFechamentoCambio"), QStringLiteral("Fechamento Câmbio"));
  pnlFechamentoCambio->SetBounds(540, 4, 340, 60);
  DBEditDataCambio = Campo<ui::TDBDateEdit>(pnlFechamentoCambio, QStringLiteral("DBEditDataCambio"), ds, QStringLiteral("DATA_FECHAMENTO_CAMBIO"), 8, 28, 100);
  DBEditValorCambio = Campo<ui::TRxDBCalcEdit>(pnlFechamentoCambio, QStringLiteral("DBEditValorCambio"), ds, QStringLiteral("VALOR_FECHAMENTO_CAMBIO"), 116, 28, 120);
  // Only the types FO and CL show this panel; LayoutPorTipo hides it for the others.
  PnlGrupoCota = new ui::TPanel(t, QStringLiteral("PnlGrupoCota"));
  PnlGrupoCota->SetBounds(540, 70, 340, 60);
  Rotulo(PnlGrupoCota, QStringLiteral("Grupo"), 8, 4);
  DBEditGrupo = Campo<ui::TDBEdit>(PnlGrupoCota, QStringLiteral("DBEditGrupo"), ds, QStringLiteral("GRUPO"), 8, 24, 80);
  Rotulo(PnlGrupoCota, QStringLiteral("Cota"), 96, 4);
  DBEditCota = Campo<ui::TDBEdit>(PnlGrupoCota, QStringLiteral("DBEditCota"), ds, QStringLiteral("COTA"), 96, 24, 80);
  Rotulo(PnlGrupoCota, QStringLiteral("Data Contemplação"), 184, 4);
  DBEditContemplacao = Campo<ui::TDBDateEdit>(PnlGrupoCota, QStringLiteral("DBEditContemplacao"), ds, QStringLiteral("DATA_CONTEMPLACAO"), 184, 24, 100);
  b_fornecedor->OnClick = [this](ui::TObject* s) { b_fornecedorClick(s); };
  DBEdit2->OnExit = [this](ui::TObject* s) { DBEdit2Exit(s); };
  b_cliente->OnClick = [this](ui::TObject* s) { b_clienteClick(s); };
  DBEdit3->OnExit = [this](ui::TObject* s) { DBEdit3Exit(s); };
  b_indice->OnClick = [this](ui::TObject* s) { b_indiceClick(s); };
  dbEdtMoeda->OnExit = [this](ui::TObject* s) { dbEdtMoedaExit(s); };

  // Titles payable and receivable of the contract (their buttons open the title windows).
  Q_Pagar = Make<db::TQuery>();
  Q_Pagar->Name = QStringLiteral("Q_Pagar");
  // DATA_BASE is the list's reference date and drives both the amounts and SITUACAO. With 10 March
  // as the date, an unsettled title due on 10 March is 'Aberto' and one due on 9 March is
  // 'Vencido', while a title with a DATA_BAIXA is 'Liquidado' whatever its due date. The outer
  // join keeps titles that have no entry note, and the note must match both the title and the
  // contract.
  Q_Pagar->SQL.SetText(QStringLiteral(
      "SELECT /*PRG#3558*/ T.SEQUENCIAL_TITULO_PAGAR, E.CODIGO_ESPECIE, E.CODIGO_ESPECIE || ' - ' || E.DESCRICAO ESPECIE,\n"
      "       T.NUMERO_TITULO, T.DATA_VENCIMENTO, T.VALOR_JUROS, T.VALOR,\n"
      "       KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_PAGAR, :DATA_BASE) VALOR_LIQUIDO,\n"
      "       KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(T.SEQUENCIAL_TITULO_PAGAR, :DATA_BASE) VALOR_ABERTO,\n"
      "       KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_PAGO(T.SEQUENCIAL_TITULO_PAGAR, :DATA_BASE) VALOR_LIQUIDADO,\n"
      "       CASE WHEN T.DATA_BAIXA IS NOT NULL THEN 'Liquidado' WHEN T.DATA_VENCIMENTO >= :DATA_BASE THEN 'Aberto' ELSE 'Vencido' END SITUACAO,\n"
      "       NE.SEQUENCIAL_NOTA_ENTRADA,\n"
      "       CASE WHEN NE.SEQUENCIAL_NOTA_ENTRADA IS NULL THEN '' ELSE 'Espécie: ' || NE.ESPECIE || ' - Série: ' || NE.SERIE || ' - Doc.: ' || NE.NUMERO_DOCUMENTO END NOTA_ENTRADA,\n"
      "       NE.DATA_ENTRADA DATA\n"
      "  FROM KOLVA_FIN.TITULO_PAGAR T\n"
      " INNER JOIN KOLVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
      "  LEFT OUTER JOIN KOLVA_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND NE.ID_CONTRATO = T.ID_CONTRATO\n"
      " WHERE T.ID_CONTRATO = :ID_CONTRATO\n"
      " ORDER BY T.DATA_VENCIMENTO"));
  Q_Pagar->CachedUpdates = true;
  Q_Pagar->ReadOnly = true;
  // The formats are set after each opening because the fields are reached through the open
  // dataset, and AbreTitulos closes and reopens the query. A column missing from the SELECT is
  // skipped rather than failing. VALOR_JUROS and VALOR_LIQUIDO get their format from the grid
  // columns instead.
  Q_Pagar->AfterOpen = [](db::TDataSet& d) {
    for (const char* f : {"VALOR", "VALOR_ABERTO", "VALOR_LIQUIDADO"})
      if (db::TField* c = d.FindField(QString::fromLatin1(f))) c->DisplayFormat = QStringLiteral(",0.00");
  };
  DS_Pagar = Make<db::TDataSource>(Q_Pagar);
  Q_CentroCusto = Make<db::TQuery>();
  Q_CentroCusto->Name = QStringLiteral("Q_CentroCusto");
  // Returns the cost lines of all the contract's payable titles at once, with
  // SEQUENCIAL_TITULO_PAGAR telling which title a line belongs to. The outer joins keep lines that
  // have no cost object or commitment; as Oracle joins null as empty text, their combined column
  // then reads just ' - '. It has no DATA_BASE parameter, which is why AbreTitulos opens it apart
  // from the other two.
  Q_CentroCusto->SQL.SetText(QStringLiteral(
      "SELECT /*PRG#3558*/ C.SEQUENCIAL_TITULO_PAGAR, C.VALOR, C.CODIGO_OBJETO_CUSTO,\n"
      "       C.CODIGO_OBJETO_CUSTO || ' - ' || O.DESCRICAO OBJETO_CUSTO, C.CODIGO_EMPENHO,\n"
      "       C.CODIGO_EMPENHO || ' - ' || EM.DESCRICAO EMPENHO\n"
      "  FROM KOLVA_FIN.CUSTO_TITULO_PAGAR C\n"
      " INNER JOIN KOLVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = C.SEQUENCIAL_TITULO_PAGAR\n"
      "  LEFT OUTER JOIN KOLVA_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = C.CODIGO_OBJETO_CUSTO\n"
      "  LEFT OUTER JOIN KOLVA_GER.EMPENHO EM ON EM.CODIGO_EMPENHO = C.CODIGO_EMPENHO\n"
      " WHERE T.ID_CONTRATO = :ID_CONTRATO\n"
      " ORDER BY T.DATA_VENCIMENTO, O.DESCRICAO"));
  Q_CentroCusto->ReadOnly = true;
  Q_CentroCusto->AfterOpen = [](db::TDataSet& d) {
    if (db::TField* c = d.FindField(QStringLiteral("VALOR"))) c->DisplayFormat = QStringLiteral(",0.00");
  };
  Q_Receber = Make<db::TQuery>();
  Q_Receber->Name = QStringLiteral("Q_Receber");
  // Mirrors the payable query without the entry note, but the names differ: the updated amount is
  // VALOR_ATUALIZADO here and VALOR_LIQUIDO there. Keep that in mind when copying columns or
  // formats between the two grids. The parameters have the same names in both, which lets
  // AbreTitulos bind them in one loop.
  Q_Receber->SQL.SetText(QStringLiteral(
      "SELECT /*PRG#3558*/ T.SEQUENCIAL_TITULO_RECEBER, E.CODIGO_ESPECIE, E.CODIGO_ESPECIE || ' - ' || E.DESCRICAO ESPECIE,\n"
      "       T.NUMERO_TITULO, T.DATA_VENCIMENTO, T.VALOR,\n"
      "       KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_RECEBER, :DATA_BASE) VALOR_ATUALIZADO,\n"
      "       KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO(T.SEQUENCIAL_TITULO_RECEBER, :DATA_BASE) VALOR_LIQUIDADO,\n"
      "       KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER, :DATA_BASE) VALOR_ABERTO,\n"
      "       CASE WHEN T.DATA_BAIXA IS NOT NULL THEN 'Liquidado' WHEN T.DATA_VENCIMENTO >= :DATA_BASE THEN 'Aberto' ELSE 'Vencido' END SITUACAO\n"
      "  FROM KOLVA_FIN.TITULO_RECEBER T\n"
      " INNER JOIN KOLVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
      " WHERE T.ID_CONTRATO = :ID_CONTRATO\n"
      " ORDER BY T.DATA_VENCIMENTO"));
  Q_Receber->CachedUpdates = true;
  Q_Receber->ReadOnly = true;
  Q_Receber->AfterOpen = [](db::TDataSet& d) {
    for (const char* f : {"VALOR", "VALOR_ABERTO", "VALOR_ATUALIZADO", "VALOR_LIQUIDADO"})
      if (db::TField* c = d.FindField(QString::fromLatin1(f))) c->DisplayFormat = QStringLiteral(",0.00");
  };
  DS_Receber = Make<db::TDataSource>(Q_Receber);

  GridPagar = new ui::TDBGrid(Tab_Pagar, QStringLiteral("GridPagar"));
  GridPagar->SetBounds(0, 0, 890, 330);
  GridPagar->SetDataSource(DS_Pagar);
  GridPagar->SetReadOnly(true);
  {
    // Field names here must match the aliases in Q_Pagar. The titles can mislead: "Atualizado"
    // shows VALOR_LIQUIDO, and "Liquidado" shows VALOR_LIQUIDADO.
    auto& c = GridPagar->Columns();
    c.Add(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), QStringLiteral("Chave"), 60);
    c.Add(QStringLiteral("ESPECIE"), QStringLiteral("Espécie"), 100);
    c.Add(QStringLiteral("NUMERO_TITULO"), QStringLiteral("Título"), 80);
    c.Add(QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("Vencimento"), 80);
    auto* v = c.Add(QStringLiteral("VALOR"), QStringLiteral("Valor"), 80);
    c.Add(QStringLiteral("NOTA_ENTRADA"), QStringLiteral("Nota Entrada"), 140);
    c.Add(QStringLiteral("DATA"), QStringLiteral("Data Entrada"), 80);
    auto* a = c.Add(QStringLiteral("VALOR_ABERTO"), QStringLiteral("Aberto"), 80);
    auto* j = c.Add(QStringLiteral("VALOR_JUROS"), QStringLiteral("Juros"), 70);
    auto* u = c.Add(QStringLiteral("VALOR_LIQUIDO"), QStringLiteral("Atualizado"), 80);
    auto* l = c.Add(QStringLiteral("VALOR_LIQUIDADO"), QStringLiteral("Liquidado"), 80);
    c.Add(QStringLiteral("SITUACAO"), QStringLiteral("Situação"), 70);
    // Only three columns get a format of their own; VALOR_ABERTO and VALOR_LIQUIDADO take theirs
    // from the fields, set in the query's AfterOpen.
    for (ui::TColumn* col : {v, j, u}) col->DisplayFormat = QStringLiteral("#,###,##0.00");
    // The five amount columns are summed in the footer, so these totals cover the contract's
    // payable titles at the reference date.
    for (ui::TColumn* col : {v, a, j, u, l}) {
      col->FooterKind = ui::TColumn::skSum;
      col->FooterFormat = QStringLiteral("#,###,##0.00");
    }
    GridPagar->SetShowFooter(true);
  }
  b_add_pagar = new ui::TSpeedButton(Tab_Pagar, QStringLiteral("b_add_pagar"), QStringLiteral("Adiciona"));
  b_modifica_pagar = new ui::TSpeedButton(Tab_Pagar, QStringLiteral("b_modifica_pagar"), QStringLiteral("Modifica"));
  b_exclui_pagar = new ui::TSpeedButton(Tab_Pagar, QStringLiteral("b_exclui_pagar"), QStringLiteral("Exclui"));
  b_ModEmpPagar = new ui::TSpeedButton(Tab_Pagar, QStringLiteral("b_ModEmpPagar"), QStringLiteral("&Distribuição\nCusto"));
  b_Imprimir_Pagar = new ui::TSpeedButton(Tab_Pagar, QStringLiteral("b_Imprimir_Pagar"), QStringLiteral("Imprimir"));
  GridReceber = new ui::TDBGrid(Tab_Receber, QStringLiteral("GridReceber"));
  GridReceber->SetBounds(0, 0, 890, 330);
  GridReceber->SetDataSource(DS_Receber);
  GridReceber->SetReadOnly(true);
  {
    auto& c = GridReceber->Columns();
    c.Add(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), QStringLiteral("Chave"), 60);
    c.Add(QStringLiteral("NUMERO_TITULO"), QStringLiteral("Título"), 80);
    c.Add(QStringLiteral("ESPECIE"), QStringLiteral("Espécie"), 100);
    c.Add(QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("Vencimento"), 80);
    // The field names are plain ASCII keys into Q_Receber, while the titles are text for the user
    // and are read as UTF-8, so an accented title would work here. Each entry added to this table
    // also gets a footer total.
    const struct {
      const char* campo;
      const char* titulo;
    } valores[] = {{"VALOR", "Valor"}, {"VALOR_ABERTO", "Aberto"}, {"VALOR_ATUALIZADO", "Atualizado"}, {"VALOR_LIQUIDADO", "Liquidado"}};
    for (const auto& v : valores) {
      auto* col = c.Add(QString::fromLatin1(v.campo), QString::fromUtf8(v.titulo), 80);
      col->FooterKind = ui::TColumn::skSum;
      col->FooterFormat = QStringLiteral(",0.00");
    }
    c.Add(QStringLiteral("SITUACAO"), QStringLiteral("Situação"), 70);
    GridReceber->SetShowFooter(true);
  }
  b_add_receber = new ui::TSpeedButton(Tab_Receber, QStringLiteral("b_add_receber"), QStringLiteral("Adiciona"));
  b_modifica_receber = new ui::TSpeedButton(Tab_Receber, QStringLiteral("b_modifica_receber"), QStringLiteral("Modifica"));
  b_exclui_receber = new ui::TSpeedButton(Tab_Receber, QStringLiteral("b_exclui_receber"), QStringLiteral("Exclui"));
  b_ModEmpReceb = new ui::TSpeedButton(Tab_Receber, QStringLiteral("b_ModEmpReceb"), QStringLiteral("&Modifica\nEmpenho"));
  b_Imprimir_Receber = new ui::TSpeedButton(Tab_Receber, QStringLiteral("b_Imprimir_Receber"), QStringLiteral("Imprimir"));
  // Each button is 90 wide and the step is 94, which leaves a gap of 4: the five start at 0, 94,
  // 188, 282 and 376. They start disabled, so a new button added to the list stays off until a
  // line below enables it.
  int x = 0;
  for (ui::TSpeedButton* b : {b_add_pagar, b_modifica_pagar, b_exclui_pagar, b_ModEmpPagar, b_Imprimir_Pagar}) {
    b->SetBounds(x, 336, 90, 36);
    b->SetEnabled(false);
    x += 94;
  }
  x = 0;
  for (ui::TSpeedButton* b : {b_add_receber, b_modifica_receber, b_exclui_receber, b_ModEmpReceb, b_Imprimir_Receber}) {
    b->SetBounds(x, 336, 90, 36);
    b->SetEnabled(false);
    x += 94;
  }
  // A contract's titles are added and changed through the title windows; "Exclui" stays disabled: a
  // title leaves a contract only through its own window.
  b_add_pagar->SetEnabled(true);
  b_modifica_pagar->SetEnabled(true);
  b_add_pagar->OnClick = [this](ui::TObject* s) { b_add_pagarClick(s); };
  b_modifica_pagar->OnClick = [this](ui::TObject* s) { b_modifica_pagarClick(s); };
  // The receivable buttons depend on whether the handlers in TitulosReceberContrato are set, and
  // that is tested here, while the window is built. A handler set afterwards doesn't enable its
  // button through these lines.
  b_add_receber->SetEnabled(static_cast<bool>(TitulosReceberContrato().Adiciona));
  b_modifica_receber->SetEnabled(static_cast<bool>(TitulosReceberContrato().Modifica));
  b_add_receber->OnClick = [this](ui::TObject* s) { b_add_receberClick(s); };
  b_modifica_receber->OnClick = [this](ui::TObject* s) { b_modifica_receberClick(s); };
  // The re-assignment of commitments and cost objects of the contract's titles.
  b_ModEmpPagar->SetEnabled(true);
  b_ModEmpReceb->SetEnabled(true);
  b_ModEmpPagar->OnClick = [this](ui::TObject* s) { b_ModEmpPagarClick(s); };
  b_ModEmpReceb->OnClick = [this](ui::TObject* s) { b_ModEmpRecebClick(s); };
  // A double click goes through the button, so it does nothing while changing a receivable title
  // is disabled.
  GridReceber->OnDblClick = [this](ui::TObject*) {
    if (b_modifica_receber->Enabled()) b_modifica_receber->Click();
  };
  // The printing of the titles each tab shows.
  CriaImpressaoTitulos();
  b_Imprimir_Pagar->SetEnabled(true);
  b_Imprimir_Receber->SetEnabled(true);
  b_Imprimir_Pagar->OnClick = [this](ui::TObject* s) { b_Imprimir_PagarClick(s); };
  b_Imprimir_Receber->OnClick = [this](ui::TObject* s) { b_Imprimir_ReceberClick(s); };

  // Working capital: the loan data and its instalment schedule.
  CriaCapitalGiro();
  CriaParcelas();
  CriaAnexos();

  // Ledger account below the tabs.
  PnlContaContabil = new ui::TPanel(this, QStringLiteral("PnlContaContabil"), QStringLiteral("Conta Contábil"));
  PnlContaContabil->SetBounds(0, 570, 900, 60);
  PnlContaContabil->SetAlign(ui::alBottom);
  Rotulo(PnlContaContabil, QStringLiteral("Conta Contábil"), 8, 4);
  DBEdit6 = Campo<ui::TDBEdit>(PnlContaContabil, QStringLiteral("DBEdit6"), ds, QStringLiteral("CONTA"), 8, 24, 120);
  b_conta_contabil = BotaoPesquisa(PnlContaContabil, QStringLiteral("b_conta_contabil"), 130, 24);
  DBEdit6->SetLookupButton(b_conta_contabil);
  // Filled from two places: DBEdit6Exit when the account is typed or picked, and DBEdit1Exit when
  // the type brings its default account to a new contract.
  DBEditDescricaoConta = Campo<ui::TDBEdit>(PnlContaContabil, QStringLiteral("DBEditDescricaoConta"), ds,
                                            QStringLiteral("DESCRICAO_CONTA_CONTABIL"), 158, 24, 400);
  DBEditDescricaoConta->SetReadOnly(true);
  DBEditDescricaoConta->SetTabStop(false);
  b_conta_contabil->OnClick = [this](ui::TObject* s) { b_conta_contabilClick(s); };
  DBEdit6->OnExit = [this](ui::TObject* s) { DBEdit6Exit(s); };

  // The type comes first because the layout and the default account depend on it. FormShow enables
  // this field before calling the base, so that it can take the focus.
  FirstTabField = DBEdit1;
  // The tabs take the room between the header and the ledger account, and the account's room too
  // where the type has none; the window's own size shows the schedule's columns whole.
  pgCtrl->SetAlign(ui::alClient);
}

// The body runs before the base destructor, so the links to objects that belong elsewhere or are
// freed here are cut first.
TF_Contrato_Detalhe::~TF_Contrato_Detalhe() {
  // The global is cleared only when it points to this window, so destroying one instance doesn't
  // lose another that has since taken its place.
  if (F_Contrato_Detalhe == this) F_Contrato_Detalhe = nullptr;
  // The dataset belongs to the list, so the base is left with no main table rather than with one
  // it doesn't own.
  if (Lista && MainTable == Lista->Q_Contrato) MainTable = nullptr;
  // The query is detached from its update object before that object is deleted; otherwise it would
  // hold a dangling pointer until it is destroyed itself. The same order applies to the
  // attachments below, and deleting a null pointer does nothing.
  if (Q_PagarCapital) Q_PagarCapital->UpdateObject = nullptr;
  delete ups_PagarCapital;
  if (Q_Anexos) Q_Anexos->UpdateObject = nullptr;
  delete UPD_Anexos;
}

// Returns the list's own dataset, so moving, closing or editing it here also affects the list.
// Methods that may run while it is closed test Active first.
db::TDataSet& TF_Contrato_Detalhe::Contrato() const { return *Lista->Q_Contrato; }

// Reloads both title queries and the cost lines for the current contract. With the contract
// dataset closed, the key is null, and since no row satisfies "= NULL" in SQL the grids come out
// empty instead of keeping the previous contract's titles.
void TF_Contrato_Detalhe::AbreTitulos() {
  const rtl::Variant id = Contrato().Active() ? Contrato().FieldValue(QStringLiteral("ID_CONTRATO")) : rtl::Variant();
  for (db::TQuery* q : {Q_Pagar, Q_Receber}) {
    // Closing first makes the new parameters take effect, since the rows already read belong to
    // the old contract or date.
    q->Close();
    q->ParamByName(QStringLiteral("ID_CONTRATO")).SetValue(id);
    // The reference date comes from the list window, so situation and open amounts here agree with
    // the date chosen there. A change of date shows only after this method runs again.
    q->ParamByName(QStringLiteral("DATA_BASE")).SetAsDateTime(Lista->edtDataBase->Date());
    q->Open();
  }
  Q_CentroCusto->Close();
  Q_CentroCusto->ParamByName(QStringLiteral("ID_CONTRATO")).SetValue(id);
  Q_CentroCusto->Open();
}

// Marks which contract is being deleted, for as long as ExcluiRegistro runs, so that OnCommit can
// remove that contract's dependent rows. The key is read before the deletion starts, while the row
// is still current.
void TF_Contrato_Detalhe::ExcluiContrato(db::TQuery* contratos) {
  contratoExcluido = contratos->FieldValue(QStringLiteral("ID_CONTRATO"));
  // The destructor resets the key on every way out, including an exception from a refused
  // deletion. A key left behind would make a later deletion commit remove the rows of this
  // contract.
  struct Limpa {
    rtl::Variant& v;
    ~Limpa() { v = rtl::Variant(); }
  } limpa{contratoExcluido};
  ExcluiRegistro(contratos);
}

// Counts first and deletes afterwards. The count adds payable titles, receivable titles and
// instalments linked to a payable title, so 0 + 0 + 1 is already enough to refuse. A title counted
// twice does no harm, as only zero or more matters. The link from the instalments also catches a
// title whose own ID_CONTRATO doesn't name this contract.
void TF_Contrato_Detalhe::ExcluiDependentes(const rtl::Variant& contrato) {
  // Each call uses a query of its own, and the same text binds ID_CONTRATO wherever it appears.
  auto executa = [&contrato](const QString& sql) -> long long {
    db::TQuery q;
    q.SQL.SetText(sql);
    q.ParamByName(QStringLiteral("ID_CONTRATO")).SetValue(contrato);
    // The text itself decides how it is run: it must start with SELECT in capitals, with nothing
    // before it, to be opened and give its first column. Anything else is executed and returns 0.
    if (sql.startsWith(QLatin1String("SELECT"))) {
      q.Open();
      return q.Fields(0).AsInteger();
    }
    q.ExecSQL();
    return 0;
  };
  // A title that another desk gave the contract since the list looked refuses, as the list does.
  if (executa(QStringLiteral(
          "SELECT /*PRG #3557*/ (SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR WHERE ID_CONTRATO = :ID_CONTRATO)\n"
          "     + (SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER WHERE ID_CONTRATO = :ID_CONTRATO)\n"
          "     + (SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO_PARCELAS CP INNER JOIN KOLVA_FIN.TITULO_PAGAR TP\n"
          "          ON TP.SEQUENCIAL_TITULO_PAGAR = CP.SEQUENCIAL_TITULO_PAGAR WHERE CP.ID_CONTRATO = :ID_CONTRATO)\n"
          "  FROM DUAL")) > 0)
    ErroAborta(QStringLiteral("Não é possível excluir este contrato, pois existem títulos cadastrados para ele."));
  // These deletes are reached only when the count was zero, so the instalments removed here are
  // linked to no existing payable title. There is no return in the test above: it is ErroAborta
  // leaving the method that keeps them from running.
  executa(QStringLiteral("DELETE /*PRG #3557*/ FROM KOLVA_FIN.ANEXOS_CONTRATO WHERE ID_CONTRATO = :ID_CONTRATO"));
  executa(QStringLiteral("DELETE /*PRG #3557*/ FROM KOLVA_FIN.CONTRATO_PARCELAS WHERE ID_CONTRATO = :ID_CONTRATO"));
}

// Runs at each showing, so both branches set the enabled state of the same controls again; the
// previous showing may have left them set for the other case. The steps depend on each other: the
// national currency is read before PainelCambio, and the instalments are opened before
// HabilitaParcelas looks at them.
void TF_Contrato_Detalhe::FormShow(ui::TObject* Sender) {
  const TConfigKolvaLida configuracao;   // the opening reads the configuration row once
  db::TDataSet& c = Contrato();
  const bool novo = c.State() == db::TDataSetState::dsInsert;
  // An earlier showing of an existing contract may have left the field disabled, and the base
  // needs it enabled to focus it.
  DBEdit1->SetEnabled(true);
  TF_DetailGrid2::FormShow(Sender);
  // The base focuses the type field, and entering it records the type it holds.
  vTipoOld = c.FieldByName(QStringLiteral("ID_TIPO_CONTRATO")).AsFloat();

  // PainelCambio compares the contract's currency with this value, so it has to be loaded first.
  vMoedaNacional = static_cast<int>(ConfigKolva(QStringLiteral("moeda_nacional")).toInt());
  PainelCambio();

  // Type and supplier can be chosen only while the contract is being inserted. LayoutPorTipo runs
  // later and narrows this by type, for example disabling the supplier for CL.
  if (novo) {
    for (ui::TControl* ctl : {static_cast<ui::TControl*>(DBEdit1), static_cast<ui::TControl*>(b_tipo),
                              static_cast<ui::TControl*>(DBEdit2), static_cast<ui::TControl*>(b_fornecedor),
                              static_cast<ui::TControl*>(b_cliente)})
      ctl->SetEnabled(true);
    Cor(DBENumeroContrato, true);
    edtPrazo->Clear();
    if (DBEdit1->CanFocus()) DBEdit1->SetFocus();
  } else {
    // Called directly, not through leaving the field, to load the type of an existing contract
    // into the list's tipoContrato. The type equals vTipoOld at this point, so the description
    // isn't cleared.
    DBEdit1Exit(DBEdit1);
    for (ui::TControl* ctl : {static_cast<ui::TControl*>(DBEdit1), static_cast<ui::TControl*>(b_tipo),
                              static_cast<ui::TControl*>(DBEdit2), static_cast<ui::TControl*>(b_fornecedor),
                              static_cast<ui::TControl*>(b_cliente)})
      ctl->SetEnabled(false);
    Cor(DBENumeroContrato, false);
  }
  AbreTitulos();
  AbreParcelas();
  AbreAnexos();

  // The setting changes only the captions here; the two buttons keep their click handlers.
  plano_contas_unificado = static_cast<int>(ConfigKolva(QStringLiteral("plano_contas_unificado")).toInt());
  if (plano_contas_unificado != 0) {
    b_ModEmpPagar->SetCaption(QStringLiteral("&Distribuição\nFinanceira"));
    b_ModEmpReceb->SetCaption(QStringLiteral("&Modifica\nConta\nContábil"));
  } else {
    b_ModEmpPagar->SetCaption(QStringLiteral("&Distribuição\nCusto"));
    b_ModEmpReceb->SetCaption(QStringLiteral("&Modifica\nEmpenho"));
  }
  // A new contract without a type gets the default layout, because the list's tipoContrato may
  // still hold the type of the contract shown before. In other cases that field is used; for an
  // existing contract DBEdit1Exit has just refreshed it.
  if (!novo || !c.FieldByName(QStringLiteral("ID_TIPO_CONTRATO")).IsNull()) LayoutPorTipo(Lista->tipoContrato);
  else LayoutPorTipo(QString());
  PesquisarConta = false;
  // The instalment controls depend on whether the contract already has a schedule, so this must
  // follow AbreParcelas.
  HabilitaParcelas(Q_PagarCapital->IsEmpty());
  NumEditProdutoFinanceiroExit(NumEditProdutoFinanceiro);
  DBENumeroContrato->SetEnabled(novo);
}

// Shows the exchange panel unless the currency is known to be the national one, so a contract with
// no currency shows it too. If vMoedaNacional is 1, index 1 hides the panel, while index 2 or null
// shows it.
void TF_Contrato_Detalhe::PainelCambio() {
  db::TDataSet& c = Contrato();
  if (!c.Active()) return;
  db::TField& indice = c.FieldByName(QStringLiteral("CODIGO_INDICE"));
  const bool nacional = !indice.IsNull() && indice.AsInteger() == vMoedaNacional;
  pnlFechamentoCambio->SetVisible(!nacional);
  // Only a contract being inserted gets today's date, and only while the field is null, so a date
  // already typed stays. The date is set whether or not the panel is visible.
  if (c.State() == db::TDataSetState::dsInsert && c.FieldByName(QStringLiteral("DATA_FECHAMENTO_CAMBIO")).IsNull())
    c.FieldByName(QStringLiteral("DATA_FECHAMENTO_CAMBIO")).SetAsDateTime(rtl::Date());
}

// Keeps the type held on entering the field, for DBEdit1Exit to tell a real change from merely
// passing through.
void TF_Contrato_Detalhe::DBEdit1Enter(ui::TObject*) {
  vTipoOld = Contrato().FieldByName(QStringLiteral("ID_TIPO_CONTRATO")).AsFloat();
}

// Applies the type to the contract: copies its texts, proposes its account, drops a description
// that belonged to the former type and lays out the window. A code that is null or unknown gives
// no row, so the type becomes empty and the default layout is used.
void TF_Contrato_Detalhe::DBEdit1Exit(ui::TObject*) {
  db::TDataSet& c = Contrato();
  if (!c.Active()) return;
  db::TQuery q;
  q.SQL.SetText(QStringLiteral(
      "SELECT /*PRG#3558*/ t.descricao, t.tipo, C.conta,\n"
      "       DECODE(t.tipo, 'FO', 'Contrato a Pagar', 'DP', 'Despesas a Pagar', 'CG', 'Capital de Giro', 'Contrato a Receber') DESCRICAO_TIPO\n"
      "  FROM KOLVA_FIN.TIPO_CONTRATO t LEFT OUTER JOIN KOLVA_FIS.CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = t.CODIGO_CONTA_CONTABIL\n"
      " WHERE t.id_tipo_contrato = :id_tipo_contrato"));
  q.ParamByName(QStringLiteral("id_tipo_contrato")).SetValue(c.FieldValue(QStringLiteral("ID_TIPO_CONTRATO")));
  q.Open();
  const QString tipo = q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("tipo")).AsString();
  // The list keeps the current type as well, and FormShow reads it from there, so it has to be
  // updated even when the type is empty.
  Lista->tipoContrato = tipo;
  const bool editando = c.State() == db::TDataSetState::dsEdit || c.State() == db::TDataSetState::dsInsert;
  // Writes only when the value differs. This keeps a contract that is just being viewed out of
  // edit mode when its texts already match the type; a real difference opens it for editing.
  auto escreve = [&](const QString& campo, const rtl::Variant& v) {
    db::TField& f = c.FieldByName(campo);
    if (f.Value() == v) return;
    if (!editando) c.Edit();
    f.SetValue(v);
  };
  // While a contract is only being viewed, a type that isn't found leaves its stored texts as they
  // are. While it is being edited, the texts are cleared instead, so they can't describe a former
  // type.
  if (editando || !q.IsEmpty()) {
    escreve(QStringLiteral("DESCRICAO_TIPO_CONTRATO"), q.IsEmpty() ? rtl::Variant() : q.FieldByName(QStringLiteral("descricao")).Value());
    escreve(QStringLiteral("DESC_TIPO_CONTRATO"), q.IsEmpty() ? rtl::Variant() : q.FieldByName(QStringLiteral("DESCRICAO_TIPO")).Value());
    escreve(QStringLiteral("TIPO_CONTRATO"), q.IsEmpty() ? rtl::Variant() : rtl::Variant(tipo));
  }
  // The type's account is a default for new contracts and replaces whatever account was there. The
  // account of an existing contract is left alone, and a type without an account changes nothing.
  if (!q.IsEmpty() && !q.FieldByName(QStringLiteral("conta")).IsNull() && c.State() == db::TDataSetState::dsInsert) {
    const QString conta = q.FieldByName(QStringLiteral("conta")).AsString();
    c.FieldByName(QStringLiteral("CONTA")).SetAsString(conta);
    c.FieldByName(QStringLiteral("DESCRICAO_CONTA_CONTABIL"))
        .SetValue(BuscaValor(QStringLiteral("KOLVA_FIS.CONTA_CONTABIL"), QStringLiteral("DESCRICAO"), QStringLiteral("CONTA"),
                             QString(), rtl::Variant(conta)));
  }
  if (c.State() == db::TDataSetState::dsInsert || c.State() == db::TDataSetState::dsEdit) {
    // Entering with type 3 and leaving with 5 clears the description; leaving with 3 keeps it.
    // This must come before LayoutPorTipo, which writes a fixed description for CG that would
    // otherwise be wiped.
    if (c.FieldByName(QStringLiteral("ID_TIPO_CONTRATO")).AsFloat() != vTipoOld) c.FieldByName(QStringLiteral("DESCRICAO")).Clear();
  }
  LayoutPorTipo(tipo);
}

// Sets tabs, panels and fields for FO, CL, CG or, in the last branch, any other type including the
// empty one. It also clears the party that the type doesn't use, but only while the contract is
// being inserted or edited, so viewing a contract changes nothing in it.
void TF_Contrato_Detalhe::LayoutPorTipo(const QString& tipo) {
  db::TDataSet& c = Contrato();
  const bool editando = c.State() == db::TDataSetState::dsEdit || c.State() == db::TDataSetState::dsInsert;
  // Code and name are cleared together, so a name can't remain without its code. Fields already
  // null are skipped and not written again.
  auto limpa = [&](const char* codigo, const char* nome) {
    if (!editando) return;
    if (!c.FieldByName(QString::fromLatin1(codigo)).IsNull()) c.FieldByName(QString::fromLatin1(codigo)).Clear();
    if (!c.FieldByName(QString::fromLatin1(nome)).IsNull()) c.FieldByName(QString::fromLatin1(nome)).Clear();
  };
  const bool novo = c.State() == db::TDataSetState::dsInsert;
  // The two flags are separate: h asks for the field to be enabled, which also needs a new
  // contract or a closed dataset, while cor sets only the colour.
  auto fornecedor = [&](bool h, bool cor) {
    DBEdit2->SetEnabled(h && (novo || !c.Active()));
    b_fornecedor->SetEnabled(h && (novo || !c.Active()));
    DBEdit2->SetColor(cor ? ui::clWindow : ui::clMenu);
  };
  // The field follows the type alone, so on an existing CL contract the code stays enabled, while
  // its search button is enabled only for a new contract or a closed dataset.
  auto cliente = [&](bool h) {
    DBEdit3->SetEnabled(h);
    b_cliente->SetEnabled(h && (novo || !c.Active()));
    DBEdit3->SetColor(h ? ui::clWindow : ui::clMenu);
  };
  // Working capital has its own tab, so for CG the general data tab is hidden and the page is
  // switched further down.
  Tab_Contrato->SetTabVisible(tipo != QStringLiteral("CG"));
  if (tipo == QStringLiteral("FO")) {
    fornecedor(true, true);
    cliente(false);
    limpa("CODIGO_CLIENTE", "RAZAO_SOCIAL_CLIENTE");
    Tab_Pagar->SetTabVisible(true);
    Tab_Receber->SetTabVisible(false);
    PnlContaContabil->SetVisible(true);
    PnlGrupoCota->SetVisible(true);
    tab_capitalGiro->SetTabVisible(false);
  } else if (tipo == QStringLiteral("CL")) {
    fornecedor(false, false);
    cliente(true);
    limpa("CODIGO_FORNECEDOR", "RAZAO_SOCIAL_FORNECEDOR");
    Tab_Pagar->SetTabVisible(false);
    Tab_Receber->SetTabVisible(true);
    PnlContaContabil->SetVisible(true);
    PnlGrupoCota->SetVisible(true);
    tab_capitalGiro->SetTabVisible(false);
  } else if (tipo == QStringLiteral("CG")) {
    fornecedor(false, true);
    cliente(false);
    limpa("CODIGO_FORNECEDOR", "RAZAO_SOCIAL_FORNECEDOR");
    limpa("CODIGO_CLIENTE", "RAZAO_SOCIAL_CLIENTE");
    Tab_Pagar->SetTabVisible(false);
    Tab_Receber->SetTabVisible(false);
    PnlContaContabil->SetVisible(false);
    PnlGrupoCota->SetVisible(false);
    tab_capitalGiro->SetTabVisible(true);
  } else {
    fornecedor(true, true);
    cliente(false);
    limpa("CODIGO_CLIENTE", "RAZAO_SOCIAL_CLIENTE");
    Tab_Pagar->SetTabVisible(true);
    Tab_Receber->SetTabVisible(false);
    PnlContaContabil->SetVisible(false);
    PnlGrupoCota->SetVisible(false);
    tab_capitalGiro->SetTabVisible(false);
  }
  // The entry note and its date make sense only in the last branch's layout, so the three named
  // types hide both columns.
  for (const QString& f : {QStringLiteral("NOTA_ENTRADA"), QStringLiteral("DATA")})
    if (ui::TColumn* col = GridPagar->Columns().ByField(f)) col->Visible = tipo != QStringLiteral("FO") && tipo != QStringLiteral("CL") && tipo != QStringLiteral("CG");
  GridPagar->Columns().Changed();
  // The page is chosen after the tabs have been shown or hidden, so the active page is one that is
  // visible for the type.
  if (tipo == QStringLiteral("CG")) {
    // The fixed text replaces any description, but only in edit or insert mode; a contract being
    // viewed keeps the one it has.
    if (editando) c.FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Contrato de Capital de Giro"));
    // edtPrazo is filled by hand from CAPITAL_PRAZO, and before RecalculaCapital runs. The other
    // types clear it, so that no term remains from a contract shown earlier.
    edtPrazo->SetText(c.FieldByName(QStringLiteral("CAPITAL_PRAZO")).AsString());
    if (editando) RecalculaCapital();
    pgCtrl->SetActivePage(tab_capitalGiro);
  } else {
    edtPrazo->Clear();
    pgCtrl->SetActivePage(Tab_Contrato);
  }
}

// Searches the contract types by description. The search window is shared, so its text,
// ResultField and WordSearch are set afresh before each opening; without that window the click
// does nothing.
void TF_Contrato_Detalhe::b_tipoClick(ui::TObject*) {
  if (!F_PesquisaGlobal) return;
  F_PesquisaGlobal->Query.Close();
  F_PesquisaGlobal->Query.SQL.SetText(QStringLiteral(
      "SELECT /*PRG#3558*/ Descricao \"Descrição\", id_tipo_contrato \"Código\" FROM KOLVA_FIN.Tipo_Contrato "
      " WHERE descricao like :wordsearch "));
  // Refers to the position in the SELECT, counted from 1: the code is the second column.
  // Reordering the columns would make the search return the description.
  F_PesquisaGlobal->ResultField = 2;
  F_PesquisaGlobal->WordSearch = true;
  rtl::Variant codigo;
  F_PesquisaGlobal->Open(codigo);
  // A null result means nothing was chosen, and the contract is then left untouched, not even put
  // into edit mode.
  if (codigo.isNull()) return;
  db::TDataSet& c = Contrato();
  if (c.State() == db::TDataSetState::dsBrowse) c.Edit();
  c.FieldByName(QStringLiteral("ID_TIPO_CONTRATO")).SetValue(codigo);
  // The focus was not in the field, so its OnExit can't be counted on; the lookup and layout are
  // run here by hand.
  DBEdit1Exit(DBEdit1);
}

void TF_Contrato_Detalhe::b_fornecedorClick(ui::TObject*) {
  if (!F_PesquisaGlobal5) return;
  rtl::Variant codigo;
  // Offers only suppliers with SITUACAO 'A', the same condition DBEdit2Exit uses, so a supplier
  // picked here isn't turned down there as inactive. The 2 again names the code column.
  F_PesquisaGlobal5->Open(QStringLiteral(
                              "SELECT /*PRG#3558*/ F.razao_social \"Nome\", F.codigo_fornecedor \"Código\", e.cgc \"CNPJ\"\n"
                              "  FROM KOLVA_MAT.Fornecedor F INNER JOIN kolva_ven.v_entidade e ON e.id_entidade = F.id_entidade\n"
                              " WHERE F.situacao = 'A'\n/* Clausula WHERE */\n/* Clausula ORDER BY */"),
                          2, codigo, QString(), pgWordSearch, 1, 1);
  if (codigo.isNull()) return;
  db::TDataSet& c = Contrato();
  if (c.State() == db::TDataSetState::dsBrowse) c.Edit();
  c.FieldByName(QStringLiteral("Codigo_Fornecedor")).SetValue(codigo);
  DBEdit2Exit(DBEdit2);
}

// Checks a supplier in three steps: it must exist with SITUACAO 'A', its entity must be active,
// and its latest block record must not be 'B'. The first failure shows a message and empties the
// code; the other two end in ErroAborta. Outside insert and edit nothing is checked.
void TF_Contrato_Detalhe::DBEdit2Exit(ui::TObject*) {
  db::TDataSet& c = Contrato();
  if (c.State() != db::TDataSetState::dsEdit && c.State() != db::TDataSetState::dsInsert) return;
  db::TField& codigo = c.FieldByName(QStringLiteral("CODIGO_FORNECEDOR"));
  if (Vazio(codigo)) {
    c.FieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")).Clear();
    c.FieldByName(QStringLiteral("FAVORECIDO_SACADO")).Clear();
    return;
  }
  // The condition on SITUACAO makes an inactive supplier look the same as a missing one, which is
  // why the message names both cases.
  const rtl::Variant nome = BuscaValor(QStringLiteral("KOLVA_MAT.Fornecedor"), QStringLiteral("razao_social"),
                                       QStringLiteral("codigo_fornecedor"), QStringLiteral("SITUACAO = 'A' "), codigo.Value());
  if (nome.isNull()) {
    ui::MessageDlg(QStringLiteral("Fornecedor inexistente ou inativo !"), ui::mtError, ui::mbOK);
    codigo.Clear();
    c.FieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")).Clear();
    return;
  }
  c.FieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")).SetValue(nome);
  const rtl::Variant entidade = BuscaValor(QStringLiteral("KOLVA_MAT.Fornecedor"), QStringLiteral("id_entidade"),
                                           QStringLiteral("codigo_fornecedor"), QString(), codigo.Value());
  if (EntidadeAtiva(entidade.toFloat()) != 1)
    ErroAborta(QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
  c.FieldByName(QStringLiteral("FAVORECIDO_SACADO")).SetValue(nome);
  db::TQuery q;
  // Only the newest record counts, taken by the highest key. A supplier blocked once whose later
  // record has another type passes, and so does one with no history, for which no row comes back.
  q.SQL.SetText(QStringLiteral(
      "SELECT /*PRG#3558*/ H.TIPO FROM KOLVA_MAT.HISTORICO_BLOQUEIO_FORNECEDOR H\n"
      " WHERE H.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR\n"
      "   AND H.SEQUENCIAL_HISTORICO_BLOQUEIO = (SELECT MAX(X.SEQUENCIAL_HISTORICO_BLOQUEIO) FROM KOLVA_MAT.HISTORICO_BLOQUEIO_FORNECEDOR X\n"
      "                                           WHERE X.CODIGO_FORNECEDOR = H.CODIGO_FORNECEDOR)"));
  q.ParamByName(QStringLiteral("CODIGO_FORNECEDOR")).SetValue(codigo.Value());
  q.Open();
  if (!q.IsEmpty() && q.Fields(0).AsString() == QStringLiteral("B")) {
    // The focus goes back before the error, because nothing after ErroAborta in this method would
    // run.
    if (DBEdit2->CanFocus()) DBEdit2->SetFocus();
    ErroAborta(QStringLiteral("Não é possível realizar esta operação com um fornecedor bloqueado !"));
  }
}

void TF_Contrato_Detalhe::b_clienteClick(ui::TObject*) {
  if (!F_PesquisaGlobal5) return;
  rtl::Variant codigo;
  // Unlike the supplier search, this one doesn't filter by situation; the entity and block checks
  // are left to DBEdit3Exit.
  F_PesquisaGlobal5->Open(QStringLiteral(
                              "SELECT /*PRG#3558*/ C.razao_social \"Nome\", C.codigo_cliente \"Código\", e.cgc \"CNPJ\"\n"
                              "  FROM KOLVA_FIN.Cliente C INNER JOIN kolva_ven.v_entidade e ON e.id_entidade = C.id_entidade\n"
                              " WHERE 1 = 1\n/* Clausula WHERE */\n/* Clausula ORDER BY */"),
                          2, codigo, QString(), pgWordSearch, 1, 1);
  if (codigo.isNull()) return;
  db::TDataSet& c = Contrato();
  if (c.State() == db::TDataSetState::dsBrowse) c.Edit();
  c.FieldByName(QStringLiteral("Codigo_Cliente")).SetValue(codigo);
  DBEdit3Exit(DBEdit3);
}

void TF_Contrato_Detalhe::DBEdit3Exit(ui::TObject*) {
  db::TDataSet& c = Contrato();
  if (c.State() != db::TDataSetState::dsEdit && c.State() != db::TDataSetState::dsInsert) return;
  db::TField& codigo = c.FieldByName(QStringLiteral("CODIGO_CLIENTE"));
  // A blank or unknown code gives a null name, which then overwrites both the client's name and
  // FAVORECIDO_SACADO. No message is shown for an unknown client here, unlike for a supplier.
  const rtl::Variant nome = Vazio(codigo) ? rtl::Variant()
                                          : BuscaValor(QStringLiteral("KOLVA_FIN.Cliente"), QStringLiteral("razao_social"),
                                                       QStringLiteral("codigo_cliente"), QString(), codigo.Value());
  c.FieldByName(QStringLiteral("RAZAO_SOCIAL_CLIENTE")).SetValue(nome);
  c.FieldByName(QStringLiteral("FAVORECIDO_SACADO")).SetValue(nome);
  // The entity is checked only when a client was found, since without one there is no entity to
  // look up.
  if (!nome.isNull() && !nome.toString().isEmpty()) {
    const rtl::Variant entidade = BuscaValor(QStringLiteral("KOLVA_FIN.Cliente"), QStringLiteral("id_entidade"),
                                             QStringLiteral("codigo_cliente"), QString(), codigo.Value());
    if (EntidadeAtiva(entidade.toFloat()) != 1)
      ErroAborta(QStringLiteral("Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
  }
  if (Vazio(codigo)) return;
  // The latest day's rows; among them the one with the highest key.
  db::TQuery q;
  // If the latest day has records 10 of type 'B' and 11 of another type, record 11 comes first and
  // the client passes. Without the descending order, either could be the first row, which is the
  // only one read.
  q.SQL.SetText(QStringLiteral(
      "SELECT /*PRG#3558*/ H.TIPO FROM KOLVA_FIN.HISTORICO_BLOQUEIO_CLIENTE H\n"
      " WHERE H.CODIGO_CLIENTE = :CODIGO_CLIENTE\n"
      "   AND H.DATA = (SELECT MAX(X.DATA) FROM KOLVA_FIN.HISTORICO_BLOQUEIO_CLIENTE X WHERE X.CODIGO_CLIENTE = H.CODIGO_CLIENTE)\n"
      " ORDER BY H.ID_HISTORICO_BLOQUEIO DESC"));
  q.ParamByName(QStringLiteral("CODIGO_CLIENTE")).SetValue(codigo.Value());
  q.Open();
  if (!q.IsEmpty() && q.Fields(0).AsString() == QStringLiteral("B")) {
    if (DBEdit3->CanFocus()) DBEdit3->SetFocus();
    ErroAborta(QStringLiteral("Não é possível realizar esta operação com um cliente bloqueado !"));
  }
}

void TF_Contrato_Detalhe::b_indiceClick(ui::TObject*) {
  if (!F_PesquisaGlobal) return;
  F_PesquisaGlobal->Query.Close();
  F_PesquisaGlobal->Query.SQL.SetText(QStringLiteral(
      "SELECT /*PRG#3558*/ descricao \"Descricao\", codigo_indice \"Código\" FROM KOLVA_FIN.Indice"));
  F_PesquisaGlobal->ResultField = 2;
  // Turned off because this SELECT has no :wordsearch parameter; b_tipoClick leaves the shared
  // window with it on.
  F_PesquisaGlobal->WordSearch = false;
  rtl::Variant codigo;
  F_PesquisaGlobal->Open(codigo);
  if (codigo.isNull()) return;
  db::TDataSet& c = Contrato();
  if (c.State() == db::TDataSetState::dsBrowse) c.Edit();
  c.FieldByName(QStringLiteral("CODIGO_INDICE")).SetValue(codigo);
  dbEdtMoedaExit(dbEdtMoeda);
}

// An unknown currency is reported and its description becomes null, but the code stays and the
// focus returns to it. PainelCambio runs in any case, since the panel depends on the code, even a
// blank one.
void TF_Contrato_Detalhe::dbEdtMoedaExit(ui::TObject*) {
  db::TDataSet& c = Contrato();
  if (c.State() != db::TDataSetState::dsEdit && c.State() != db::TDataSetState::dsInsert) return;
  db::TField& indice = c.FieldByName(QStringLiteral("CODIGO_INDICE"));
  if (!Vazio(indice)) {
    const rtl::Variant d = BuscaValor(QStringLiteral("KOLVA_FIN.indice"), QStringLiteral("descricao"),
                                      QStringLiteral("codigo_indice"), QString(), indice.Value());
    c.FieldByName(QStringLiteral("DESCRICAO_INDICE")).SetValue(d);
    if (d.isNull()) {
      ui::MessageDlg(QStringLiteral("Índice não encontrado!"), ui::mtError, ui::mbOK);
      if (dbEdtMoeda->CanFocus()) dbEdtMoeda->SetFocus();
    }
  }
  PainelCambio();
}

void TF_Contrato_Detalhe::b_conta_contabilClick(ui::TObject*) {
  if (!F_PesquisaGlobal5) return;
  // The company is put into the SQL as text, so it first passes through a number: text that isn't
  // numeric becomes 0, as does an empty one. The single arg call fills both places marked %1.
  const QString empresa = Contrato().FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsString();
  rtl::Variant conta;
  // Lists active accounts without child accounts, owned by the company or by one the branch table
  // links to it, which are the conditions DBEdit6Exit checks again for a typed account. The result
  // is column 1, the account itself, not its internal code.
  F_PesquisaGlobal5->Open(QStringLiteral(
                              "SELECT /*PRG #3558*/ cc.conta \"Conta\", cc.descricao \"Descrição\", cc.classificacao \"Classificação\"\n"
                              "  FROM kolva_fis.conta_contabil cc\n"
                              " WHERE cc.ativa = 1 AND kolva_fis.pkg_conta_contabil.possui_filhos(cc.codigo_conta_contabil) = 0\n"
                              "   AND (cc.codigo_empresa = %1 OR cc.codigo_empresa IN (SELECT f.codigo_empresa FROM kolva_fis.filial f "
                              "WHERE f.codigo_empresa_filial = %1))\n/* Clausula WHERE */\n/* Clausula ORDER BY */")
                              .arg(empresa.isEmpty() ? QStringLiteral("0") : QString::number(empresa.toLongLong())),
                          1, conta, QString(), pgWordSearch, 1, 2);
  if (conta.isNull()) return;
  db::TDataSet& c = Contrato();
  if (c.State() == db::TDataSetState::dsBrowse) c.Edit();
  c.FieldByName(QStringLiteral("conta")).SetValue(conta);
  DBEdit6Exit(DBEdit6);
}

// Fills in the description first and then checks the account: it must belong to the company, be
// active and have no child accounts. A blank account skips the checks. A failed check returns the
// focus and aborts the exit.
void TF_Contrato_Detalhe::DBEdit6Exit(ui::TObject*) {
  db::TDataSet& c = Contrato();
  if (c.State() != db::TDataSetState::dsEdit && c.State() != db::TDataSetState::dsInsert) return;
  db::TField& conta = c.FieldByName(QStringLiteral("CONTA"));
  c.FieldByName(QStringLiteral("DESCRICAO_CONTA_CONTABIL"))
      .SetValue(BuscaValor(QStringLiteral("KOLVA_FIS.CONTA_CONTABIL"), QStringLiteral("DESCRICAO"), QStringLiteral("CONTA"),
                           QString(), conta.Value()));
  if (Vazio(conta)) return;
  db::TQuery q;
  // kContaDaEmpresa starts with " AND", so it can only follow an existing WHERE condition. A
  // contract without a company matches no account and ends in the first error below.
  q.SQL.SetText(QStringLiteral("SELECT cc.ativa, kolva_fis.pkg_conta_contabil.possui_filhos(cc.codigo_conta_contabil) possui_filhos\n"
                               "  FROM kolva_fis.conta_contabil cc WHERE cc.conta = :conta") + kContaDaEmpresa);
  q.ParamByName(QStringLiteral("conta")).SetAsString(conta.AsString());
  q.ParamByName(QStringLiteral("codigo_empresa")).SetValue(c.FieldValue(QStringLiteral("CODIGO_EMPRESA")));
  q.Open();
  // Called before each message, because the error or Abort that follows leaves the method.
  auto foca = [this] {
    if (DBEdit6->CanFocus()) DBEdit6->SetFocus();
  };
  if (q.IsEmpty()) {
    foca();
    ErroAborta(QStringLiteral("Conta contábil não existe ou não pertence a empresa informada!"));
  }
  // The user has already been told by the dialog, so Abort only stops the operation. The inactive
  // case is tested before the child accounts, so an account with both problems gives one message.
  if (q.FieldByName(QStringLiteral("ativa")).AsInteger() == 0) {
    foca();
    ui::MessageDlg(QStringLiteral("Conta Contábil Desativada!"), ui::mtWarning, ui::mbOK);
    rtl::Abort();
  }
  if (q.FieldByName(QStringLiteral("possui_filhos")).AsInteger() == 1) {
    foca();
    ui::MessageDlg(QStringLiteral("A conta contábil informada não é de último nível!"), ui::mtWarning, ui::mbOK);
    rtl::Abort();
  }
}
