// The commitment and cost-object re-assignment of a contract's titles.
#include "contracts/u_contrato_detalhe_empenho.h"

#include "contracts/u_contrato.h"
#include "contracts/u_contrato_detalhe.h"
#include "core/f_pesquisaglobal.h"
#include "core/u_kolva.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/anchors.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

// Lets a clerk give the payable or receivable titles of one contract a new commitment and, for
// payables, a new cost object and interest. AbreEmpenho shows one of two panels modally; its query
// lists the titles, with "new" columns that start at 0. A checked or searched value is stored in
// the contract window as a pending copy, and posting the row hands that value to the rows below
// it. With plano_contas_unificado equal to 1, the BeforePost handlers also test the row against
// the ledger accounts. B_Ok then writes the rows with separate UPDATE statements, and closing the
// window reloads the contract's titles.
TF_Contrato_Detalhe_Empenho* F_Contrato_Detalhe_Empenho = nullptr;

namespace {

// These names have to match the column aliases in the SELECTs of CriaPagar and CriaReceber. They
// also serve as the ColunaReplica value, by which ReplicaValor finds the field to copy.
const QString kEmpenhoNovo = QStringLiteral("CODIGO_EMPENHO_NOVO");
const QString kObjetoNovo = QStringLiteral("CODIGO_OBJETO_CUSTO_NOVO");

// The accounts of a company or of its branches, as the lookups and checks restrict them.
QString ContasDaEmpresa(const QString& alias, const QString& empresa) {
  // Matches accounts held by the given company or by a company that filial lists it under: if
  // filial has a row with codigo_empresa 1 and codigo_empresa_filial 3, then company 3 sees the
  // accounts of both 3 and 1. Both arguments go into the SQL as plain text, so empresa has to be a
  // number already turned into digits.
  return QStringLiteral("(%1.codigo_empresa = %2 OR %1.codigo_empresa IN (SELECT f.codigo_empresa FROM kolva_fis.filial f "
                        "WHERE f.codigo_empresa_filial = %2))")
      .arg(alias, empresa);
}

// A whole number typed into a code cell, or nothing.
bool Codigo(const QString& texto, qlonglong& codigo) {
  // Qt's conversion accepts only a complete whole number: " 12 " gives 12 after trimming, while
  // "12a", an empty text or a value beyond 64 bits gives false and leaves codigo at 0.
  bool ok = false;
  codigo = texto.trimmed().toLongLong(&ok);
  return ok;
}

// Adds a column and returns it, so that the caller can go on to hide it or attach its button and
// validation handlers.
ui::TColumn* Coluna(ui::TDBGrid* g, const QString& campo, const QString& titulo, int largura, bool editavel,
                    const QString& formato = {}) {
  ui::TColumn* c = g->Columns().Add(campo, titulo, largura);
  c->ReadOnly = !editavel;
  if (!formato.isEmpty()) c->DisplayFormat = formato;
  return c;
}

}  // namespace

// Builds the window without an owner, so whoever creates it must delete it, as AbreEmpenho does.
// The contrato pointer is kept and not owned: its replica and validation flags, its plan setting
// and its contract list are used throughout, so the contract window has to outlive this one.
TF_Contrato_Detalhe_Empenho::TF_Contrato_Detalhe_Empenho(TF_Contrato_Detalhe* contrato)
    : TF_Single_Form5(nullptr, QStringLiteral("F_Contrato_Detalhe_Empenho")), Contrato(contrato) {
  SetCaption(QStringLiteral("Alteração do Empenho"));
  resize(1000, 270);
  B_Ok = new ui::TSpeedButton(ToolBar1, QStringLiteral("B_Ok"), QStringLiteral("&Ok"));
  B_Ok->SetHint(QStringLiteral("Confirmar Alteração"));
  B_Ok->OnClick = [this](ui::TObject* s) { B_OkClick(s); };
  Q_ContaContabil = Make<db::TQuery>();
  Q_ContaContabil->Name = QStringLiteral("Q_ContaContabil");
  // Finds the ledger account whose conta text equals the commitment code and counts the cost
  // objects linked to it. CASE WHEN COUNT(*) = 1 yields the code and description only for a single
  // link: one link to object 7 gives 7, while none or three give NULL. AplicaRegraConta relies on
  // this when it fills in the object by itself.
  Q_ContaContabil->SQL.SetText(QStringLiteral(
      "SELECT /*PRG#7464*/ e.codigo_empenho, c.possui_centro_custo,\n"
      "       (SELECT COUNT(*) FROM kolva_fis.conta_contabil_objeto_custo o WHERE o.codigo_conta_contabil = c.codigo_conta_contabil) possui_objeto_custo,\n"
      "       (SELECT CASE WHEN COUNT(*) = 1 THEN MAX(o.codigo_objeto_custo) END FROM kolva_fis.conta_contabil_objeto_custo o\n"
      "         WHERE o.codigo_conta_contabil = c.codigo_conta_contabil) codigo_objeto_custo,\n"
      "       c.codigo_conta_contabil, c.conta,\n"
      "       (SELECT CASE WHEN COUNT(*) = 1 THEN MAX(oc.descricao) END FROM kolva_fis.conta_contabil_objeto_custo o, kolva_ger.objeto_custo oc\n"
      "         WHERE o.codigo_conta_contabil = c.codigo_conta_contabil AND oc.codigo_objeto_custo = o.codigo_objeto_custo) descricao\n"
      "  FROM kolva_ger.empenho e, kolva_fis.conta_contabil c\n"
      " WHERE e.codigo_empenho = :codigo_empenho\n"
      "   AND TO_CHAR(e.codigo_empenho) = c.conta\n"
      "   AND (c.codigo_empresa = :codigo_empresa OR c.codigo_empresa IN\n"
      "        (SELECT f.codigo_empresa FROM kolva_fis.filial f WHERE f.codigo_empresa_filial = :codigo_empresa))"));
  // Both panels are always built, whichever kind of title is wanted; AbreEmpenho later shows one,
  // hides the other and opens only the query it needs.
  CriaPagar();
  CriaReceber();
  // The main area takes the room the window gains when the clerk enlarges it.
  ui::TakesTheRoom(DTVPagar);
  ui::TakesTheRoom(DTVReceber);
}

TF_Contrato_Detalhe_Empenho::~TF_Contrato_Detalhe_Empenho() {
  // The global is cleared only while it still points at this window, so destroying one instance
  // cannot wipe the pointer to another.
  if (F_Contrato_Detalhe_Empenho == this) F_Contrato_Detalhe_Empenho = nullptr;
}

// Builds the payables side: query, data source, grid and the handlers that tie them together. The
// order matters, since the grid needs the data source and the data source needs the query.
void TF_Contrato_Detalhe_Empenho::CriaPagar() {
  pnlPagar = new ui::TPanel(this, QStringLiteral("pnlPagar"));
  pnlPagar->SetBounds(0, 44, 1000, 226);
  Q_Pagar = Make<db::TQuery>();
  Q_Pagar->Name = QStringLiteral("Q_Pagar");
  // Returns one row per cost entry, not per title: a title split over two cost objects appears
  // twice, with the same number and the same interest. The outer joins keep entries that have no
  // cost object or commitment. The two NOVO columns start at 0, which Informado reads as "nothing
  // entered".
  Q_Pagar->SQL.SetText(QStringLiteral(
      "SELECT /*PRG#7464*/ T.CODIGO_EMPRESA, T.SEQUENCIAL_TITULO_PAGAR, T.NUMERO_TITULO, T.DATA_VENCIMENTO,\n"
      "       KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(T.SEQUENCIAL_TITULO_PAGAR) VALOR_ABERTO,\n"
      "       CASE WHEN T.DATA_BAIXA IS NOT NULL THEN 'Liquidado' WHEN T.DATA_VENCIMENTO >= SYSDATE THEN 'Aberto' ELSE 'Vencido' END SITUACAO,\n"
      "       C.CODIGO_EMPENHO, T.VALOR_JUROS,\n"
      "       CASE WHEN E.CODIGO_EMPENHO IS NOT NULL THEN E.CODIGO_EMPENHO || ' - ' || E.DESCRICAO END EMPENHO,\n"
      "       0 CODIGO_EMPENHO_NOVO,\n"
      "       C.CODIGO_OBJETO_CUSTO,\n"
      "       CASE WHEN O.CODIGO_OBJETO_CUSTO IS NOT NULL THEN O.CODIGO_OBJETO_CUSTO || ' - ' || O.DESCRICAO END OBJETO_CUSTO,\n"
      "       0 CODIGO_OBJETO_CUSTO_NOVO\n"
      "  FROM KOLVA_FIN.TITULO_PAGAR T\n"
      " INNER JOIN KOLVA_FIN.CUSTO_TITULO_PAGAR C ON C.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
      "  LEFT OUTER JOIN KOLVA_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = C.CODIGO_OBJETO_CUSTO\n"
      "  LEFT OUTER JOIN KOLVA_GER.EMPENHO E ON E.CODIGO_EMPENHO = C.CODIGO_EMPENHO\n"
      " WHERE T.ID_CONTRATO = :ID_CONTRATO\n"
      " ORDER BY T.DATA_VENCIMENTO, O.DESCRICAO"));
  // Posting happens often here, for each edited row and each copied one, and the rows come from a
  // join with computed columns. The posts therefore stay cached in the dataset, and
  // GravaEmpenhoPagar writes the tables with its own UPDATE statements.
  Q_Pagar->CachedUpdates = true;
  Q_Pagar->AfterOpen = [this](db::TDataSet& d) { Q_PagarAfterOpen(d); };
  Q_Pagar->AfterPost = [this](db::TDataSet& d) { Q_PagarAfterPost(d); };
  Q_Pagar->BeforePost = [this](db::TDataSet& d) { Q_PagarBeforePost(d); };
  DS_Pagar = Make<db::TDataSource>(Q_Pagar);
  DTVPagar = new ui::TcxGrid(pnlPagar, QStringLiteral("DTVPagar"));
  DTVPagar->SetBounds(0, 0, 1000, 226);
  DTVPagar->SetDataSource(DS_Pagar);
  Coluna(DTVPagar, QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), QStringLiteral("Chave"), 60, false);
  Coluna(DTVPagar, QStringLiteral("NUMERO_TITULO"), QStringLiteral("Título"), 80, false);
  Coluna(DTVPagar, QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("Vencimento"), 80, false);
  Coluna(DTVPagar, QStringLiteral("VALOR_ABERTO"), QStringLiteral("Aberto"), 80, false, QStringLiteral(",0.00"));
  Coluna(DTVPagar, QStringLiteral("SITUACAO"), QStringLiteral("Situação"), 70, false);
  Coluna(DTVPagar, QStringLiteral("CODIGO_EMPENHO"), QStringLiteral("Código Empenho"), 60, false)->Visible = false;
  ui::TColumn* juros = Coluna(DTVPagar, QStringLiteral("VALOR_JUROS"), QStringLiteral("Juros"), 70, true, QStringLiteral(",0.00"));
  Coluna(DTVPagar, QStringLiteral("EMPENHO"), QStringLiteral("Empenho Atual"), 160, false);
  ui::TColumn* empenho = Coluna(DTVPagar, kEmpenhoNovo, QStringLiteral("Empenho Novo"), 90, true);
  Coluna(DTVPagar, QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("Código Obj. Custo"), 60, false)->Visible = false;
  Coluna(DTVPagar, QStringLiteral("OBJETO_CUSTO"), QStringLiteral("Obj. Custo Atual"), 160, false);
  ui::TColumn* objeto = Coluna(DTVPagar, kObjetoNovo, QStringLiteral("Obj. Custo Novo"), 90, true);
  // The search button appears on the current row only, because the search writes its result to the
  // row the query stands on.
  empenho->ShowButton = [](const ui::TGridRow& r) { return r.Current(); };
  // ReadOnly is read whenever the button is drawn, not once at set-up, because AplicaRegraConta
  // locks and unlocks this column as the commitment changes.
  objeto->ShowButton = [this](const ui::TGridRow& r) { return r.Current() && !DTVPagar->Columns().ByField(kObjetoNovo)->ReadOnly; };
  // The validators receive the typed text by reference, so a rejected value can be emptied before
  // it is stored.
  empenho->OnValidate = [this](ui::TColumn*, QString& v) { DBTableViewPagarCODIGO_EMPENHO_NOVOPropertiesValidate(v); };
  objeto->OnValidate = [this](ui::TColumn*, QString& v) { DBTableViewPagarCODIGO_OBJETO_CUSTO_NOVOPropertiesValidate(v); };
  juros->OnValidate = [this](ui::TColumn*, QString& v) { DTVPagarVALOR_JUROSPropertiesValidate(v); };
  // The grid has a single button event, so the field name decides which search is opened.
  DTVPagar->OnCellButtonClick = [this](ui::TColumn* c) {
    if (c->FieldName == kEmpenhoNovo) DBTableViewPagarCODIGO_EMPENHO_NOVOPropertiesButtonClick(DTVPagar);
    else if (c->FieldName == kObjetoNovo) DBTableViewPagarCODIGO_OBJETO_CUSTO_NOVOPropertiesButtonClick(DTVPagar);
  };
  DTVPagar->OnKeyDown = [this](ui::TObject* s, ui::Word& k, ui::TShiftState sh) { DTVPagarEditKeyDown(s, k, sh); };
}

// Builds the receivables side in the same way as CriaPagar, but with no cost object and no
// interest to edit.
void TF_Contrato_Detalhe_Empenho::CriaReceber() {
  pnlReceber = new ui::TPanel(this, QStringLiteral("pnlReceber"));
  pnlReceber->SetBounds(0, 44, 740, 226);
  Q_Receber = Make<db::TQuery>();
  Q_Receber->Name = QStringLiteral("Q_Receber");
  // Here the commitment is stored on the title itself, so there is one row per title and no cost
  // table to join. CODIGO_EMPENHO_NOVO again starts at 0, meaning no change is wanted.
  Q_Receber->SQL.SetText(QStringLiteral(
      "SELECT /*PRG#7464*/ T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO, T.DATA_VENCIMENTO,\n"
      "       KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER) VALOR_ABERTO,\n"
      "       CASE WHEN T.DATA_BAIXA IS NOT NULL THEN 'Liquidado' WHEN T.DATA_VENCIMENTO >= SYSDATE THEN 'Aberto' ELSE 'Vencido' END SITUACAO,\n"
      "       T.CODIGO_EMPENHO, 0 CODIGO_EMPENHO_NOVO\n"
      "  FROM KOLVA_FIN.TITULO_RECEBER T\n"
      " WHERE T.ID_CONTRATO = :ID_CONTRATO\n"
      " ORDER BY T.DATA_VENCIMENTO"));
  Q_Receber->CachedUpdates = true;
  Q_Receber->AfterOpen = [this](db::TDataSet& d) { Q_ReceberAfterOpen(d); };
  Q_Receber->AfterPost = [this](db::TDataSet& d) { Q_ReceberAfterPost(d); };
  Q_Receber->BeforePost = [this](db::TDataSet& d) { Q_ReceberBeforePost(d); };
  DS_Receber = Make<db::TDataSource>(Q_Receber);
  DTVReceber = new ui::TcxGrid(pnlReceber, QStringLiteral("DTVReceber"));
  DTVReceber->SetBounds(0, 0, 740, 226);
  DTVReceber->SetDataSource(DS_Receber);
  Coluna(DTVReceber, QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), QStringLiteral("Chave"), 60, false);
  Coluna(DTVReceber, QStringLiteral("NUMERO_TITULO"), QStringLiteral("Título"), 90, false);
  Coluna(DTVReceber, QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("Vencimento"), 80, false);
  Coluna(DTVReceber, QStringLiteral("VALOR_ABERTO"), QStringLiteral("Aberto"), 90, false, QStringLiteral(",0.00"));
  Coluna(DTVReceber, QStringLiteral("SITUACAO"), QStringLiteral("Situação"), 70, false);
  Coluna(DTVReceber, QStringLiteral("CODIGO_EMPENHO"), QStringLiteral("Empenho Atual"), 120, false);
  ui::TColumn* empenho = Coluna(DTVReceber, kEmpenhoNovo, QStringLiteral("Empenho Novo"), 120, true);
  empenho->ShowButton = [](const ui::TGridRow& r) { return r.Current(); };
  empenho->OnValidate = [this](ui::TColumn*, QString& v) { DBTableViewReceberCODIGO_EMPENHO_NOVOPropertiesValidate(v); };
  DTVReceber->OnCellButtonClick = [this](ui::TColumn* c) {
    if (c->FieldName == kEmpenhoNovo) DBTableViewReceberCODIGO_EMPENHO_NOVOPropertiesButtonClick(DTVReceber);
  };
  DTVReceber->OnKeyDown = [this](ui::TObject* s, ui::Word& k, ui::TShiftState sh) { DTVReceberEditKeyDown(s, k, sh); };
}

// Takes the company from the current record of the contract list, not from the title being edited.
// The account rule and the account checks use this one; the cost object lookups outside the
// unified plan use the title's own CODIGO_EMPRESA.
rtl::Variant TF_Contrato_Detalhe_Empenho::CodigoEmpresa() const {
  db::TDataSet& c = *Contrato->Lista->Q_Contrato;
  return c.FieldValue(QStringLiteral("CODIGO_EMPRESA"));
}

// Null and 0 both count as not entered, because the queries deliver the "new" columns as 0 and
// AplicaRegraConta may clear the object to null.
bool TF_Contrato_Detalhe_Empenho::Informado(const db::TField& f) { return !f.IsNull() && f.AsFloat() != 0; }

// The query is closed before its parameter changes, so that Open runs it afresh for this contract.
// Opening also fires Q_PagarAfterOpen, which puts the first row into edit mode.
void TF_Contrato_Detalhe_Empenho::AbrePagar(const rtl::Variant& idContrato) {
  Q_Pagar->Close();
  Q_Pagar->ParamByName(QStringLiteral("ID_CONTRATO")).SetValue(idContrato);
  Q_Pagar->Open();
}

void TF_Contrato_Detalhe_Empenho::AbreReceber(const rtl::Variant& idContrato) {
  Q_Receber->Close();
  Q_Receber->ParamByName(QStringLiteral("ID_CONTRATO")).SetValue(idContrato);
  Q_Receber->Open();
}

// Runs when the window appears, after AbreEmpenho has already opened the query, and adapts the
// column titles to the plan in use.
void TF_Contrato_Detalhe_Empenho::FormShow(ui::TObject* Sender) {
  TF_Single_Form5::FormShow(Sender);
  resize(width(), 270);
  // These flags live in the contract window and outlast this one. A Replica left true from earlier
  // would make the first post copy an old value down the list, and a Validando left true would
  // make the code validators skip their checks.
  Contrato->Replica = false;
  Contrato->Validando = false;
  const bool unificado = Contrato->plano_contas_unificado != 0;
  const QString atual = unificado ? QStringLiteral("Conta Contábil Atual") : QStringLiteral("Empenho Atual");
  const QString nova = unificado ? QStringLiteral("Conta Contábil Nova") : QStringLiteral("Empenho Novo");
  const QString codigo = unificado ? QStringLiteral("Código Conta Contábil") : QStringLiteral("Código Empenho");
  DTVPagar->Columns().ByField(QStringLiteral("EMPENHO"))->Title = atual;
  DTVPagar->Columns().ByField(kEmpenhoNovo)->Title = nova;
  DTVPagar->Columns().ByField(QStringLiteral("CODIGO_EMPENHO"))->Title = codigo;
  DTVReceber->Columns().ByField(QStringLiteral("CODIGO_EMPENHO"))->Title = atual;
  DTVReceber->Columns().ByField(kEmpenhoNovo)->Title = nova;
  DTVPagar->Columns().Changed();
  DTVReceber->Columns().Changed();
}

// ---- Editing and the copy downwards ----

void TF_Contrato_Detalhe_Empenho::Edita(db::TQuery* q) {
  // Keeps the current row in edit mode, so that Return can post it even when nothing was typed;
  // the key handlers post only in dsEdit. An empty or closed query is left alone, as is one
  // already being edited.
  if (q->Active() && !q->IsEmpty() && q->State() == db::TDataSetState::dsBrowse) q->Edit();
}

void TF_Contrato_Detalhe_Empenho::Q_PagarAfterOpen(db::TDataSet&) { Edita(Q_Pagar); }
void TF_Contrato_Detalhe_Empenho::Q_ReceberAfterOpen(db::TDataSet&) { Edita(Q_Receber); }

// The copy runs first and Edita last: ReplicaValor moves through the rows and comes back, and only
// then may the row the clerk is on return to edit mode.
void TF_Contrato_Detalhe_Empenho::Q_PagarAfterPost(db::TDataSet&) {
  if (Contrato->Replica) ReplicaValor(Q_Pagar);
  Edita(Q_Pagar);
}

void TF_Contrato_Detalhe_Empenho::Q_ReceberAfterPost(db::TDataSet&) {
  if (Contrato->Replica) ReplicaValor(Q_Receber);
  Edita(Q_Receber);
}

// Drops the pending copy. The three values belong together: Replica says that a copy is due, and
// the other two say which column and what value.
void TF_Contrato_Detalhe_Empenho::LimpaReplica() {
  Contrato->Replica = false;
  Contrato->ColunaReplica.clear();
  Contrato->ValorReplica = rtl::Variant();
}

// Copies the pending value into the rows below the current one and returns to where it began.
// Posting row 2 of 5 changes rows 3, 4 and 5 and leaves row 1 as it was, so the row order of the
// query decides what is overwritten. BeforePost stays active, so copied rows go through the same
// account rule and checks as a typed one.
void TF_Contrato_Detalhe_Empenho::ReplicaValor(db::TQuery* q) {
  db::TDataSet::Event depois = q->AfterPost;
  // AfterPost is what calls this method. Left in place, the Post in the loop below would start
  // another copy from each row it reaches.
  q->AfterPost = nullptr;
  q->DisableControls();
  // Restores the handler, the controls and the replica state on each way out, including the early
  // return and an exception raised by a check in BeforePost. Without it, one failed row would
  // leave the grid disabled and the copy still pending.
  struct Limpeza {
    TF_Contrato_Detalhe_Empenho* w;
    db::TQuery* q;
    db::TDataSet::Event depois;
    ~Limpeza() {
      w->LimpaReplica();
      q->AfterPost = depois;
      q->EnableControls();
    }
  } limpeza{this, q, depois};
  const db::TBookmark atual = q->GetBookmark();
  const QString coluna = Contrato->ColunaReplica;
  const rtl::Variant valor = Contrato->ValorReplica;
  if (coluna.isEmpty()) return;
  for (q->Next(); !q->Eof(); q->Next()) {
    q->Edit();
    db::TField& f = q->FieldByName(coluna);
    // Interest arrives as the text the clerk typed, so the field has to convert it; a checked code
    // arrives as a number and is assigned directly.
    if (valor.type() == rtl::Variant::Type::String) f.SetAsString(valor.toString());
    else f.SetValue(valor);
    q->Post();
  }
  q->GotoBookmark(atual);
}

// F3 on the new commitment column opens the search, and the key is set to 0 to mark it as handled.
// Return posts the row, and that post is what triggers a pending copy to the rows below.
void TF_Contrato_Detalhe_Empenho::DTVPagarEditKeyDown(ui::TObject*, ui::Word& Key, ui::TShiftState) {
  ui::TColumn* c = DTVPagar->SelectedColumn();
  if (Key == ui::VK_F3 && c && c->FieldName == kEmpenhoNovo) {
    Key = 0;
    DBTableViewPagarCODIGO_EMPENHO_NOVOPropertiesButtonClick(DTVPagar);
  } else if (Key == ui::VK_RETURN && !Q_Pagar->Eof() && db::TDataSetState::dsEdit == Q_Pagar->State()) {
    Q_Pagar->Post();
  }
}

// Same keys as the payables grid, acting on the receivables query.
void TF_Contrato_Detalhe_Empenho::DTVReceberEditKeyDown(ui::TObject*, ui::Word& Key, ui::TShiftState) {
  ui::TColumn* c = DTVReceber->SelectedColumn();
  if (Key == ui::VK_F3 && c && c->FieldName == kEmpenhoNovo) {
    Key = 0;
    DBTableViewReceberCODIGO_EMPENHO_NOVOPropertiesButtonClick(DTVReceber);
  } else if (Key == ui::VK_RETURN && !Q_Receber->Eof() && db::TDataSetState::dsEdit == Q_Receber->State()) {
    Q_Receber->Post();
  }
}

// ---- Commitments ----

void TF_Contrato_Detalhe_Empenho::PesquisaEmpenho(db::TQuery* q, const QString& tiposGrupo) {
  // The commitment list is wrapped as X so that the unified plan can append a second table and a
  // WHERE right after it. In that plan the code must also match an account of the company for
  // which possui_filhos returns 0. The group types are put in as a quoted list such as 'D','I',
  // because a bind parameter would stand for one value only.
  QString sql = QStringLiteral(
                    "SELECT X.* FROM( SELECT E.descricao \"Descricao\", E.codigo_empenho \"Código\"\n"
                    "  FROM KOLVA_GER.EMPENHO E, KOLVA_GER.GRUPO_EMPENHO G\n"
                    " WHERE E.CODIGO_GRUPO_EMPENHO = G.CODIGO_GRUPO_EMPENHO\n"
                    "   AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1 AND G.TIPO IN (%1) )X ")
                    .arg(tiposGrupo);
  if (Contrato->plano_contas_unificado == 1) {
    sql += QStringLiteral(", kolva_fis.conta_contabil cc WHERE TO_CHAR(x.\"Código\") = cc.conta AND %1"
                          " AND kolva_fis.pkg_conta_contabil.possui_filhos(cc.codigo_conta_contabil) = 0")
               .arg(ContasDaEmpresa(QStringLiteral("cc"), QString::number(CodigoEmpresa().toInt())));
  }
  F_PesquisaGlobal->Query.Close();
  F_PesquisaGlobal->Query.SQL.SetText(sql);
  // The code is taken from the second column of the result, so the description has to stay first
  // and "Código" second in the SELECT.
  F_PesquisaGlobal->ResultField = 2;
  F_PesquisaGlobal->WordSearch = false;
  rtl::Variant codigo;
  F_PesquisaGlobal->Open(codigo);
  // A null here means nothing was picked; the row and any pending copy stay as they were.
  if (codigo.isNull()) return;
  if (q->State() == db::TDataSetState::dsBrowse) q->Edit();
  q->FieldByName(kEmpenhoNovo).SetValue(codigo);
  // The copy has to be set up before Post, because AfterPost reads these values to fill the rows
  // below.
  Contrato->Replica = true;
  Contrato->ColunaReplica = kEmpenhoNovo;
  Contrato->ValorReplica = codigo;
  // The commitment just chosen may fix or forbid the cost object, so the rule is applied while the
  // row is still open for editing. Receivables have no cost object column, hence the test on q.
  if (q == Q_Pagar && Contrato->plano_contas_unificado == 1) AplicaRegraConta(codigo);
  q->Post();
}

void TF_Contrato_Detalhe_Empenho::DBTableViewPagarCODIGO_EMPENHO_NOVOPropertiesButtonClick(ui::TObject*) {
  PesquisaEmpenho(Q_Pagar, QStringLiteral("'D','I'"));
}

void TF_Contrato_Detalhe_Empenho::DBTableViewReceberCODIGO_EMPENHO_NOVOPropertiesButtonClick(ui::TObject*) {
  PesquisaEmpenho(Q_Receber, QStringLiteral("'R','I'"));
}

// Checks a typed commitment and, if it exists, prepares its copy to the rows below. An unknown
// code or a text that is not a whole number empties the cell and cancels the copy. Only existence
// is tested here; group, status and account are left to VerificaContaContabil when the row is
// posted under the unified plan.
void TF_Contrato_Detalhe_Empenho::ConfirmaCodigoEmpenho(QString& valor) {
  if (valor.trimmed().isEmpty() || Contrato->Validando) return;
  // Marks the check as running, so that a validation started again while the message box is open
  // returns at once instead of showing a second message. The Fim guard resets the flag on both the
  // accepting and the rejecting path.
  Contrato->Validando = true;
  struct Fim {
    TF_Contrato_Detalhe* c;
    ~Fim() { c->Validando = false; }
  } fim{Contrato};
  qlonglong codigo = 0;
  // The && keeps the lookup from running on text that is not a number. The code is searched in its
  // parsed form, so "0012" is looked up as 12.
  const bool existe = Codigo(valor, codigo) &&
                      !BuscaValor(QStringLiteral("KOLVA_GER.EMPENHO"), QStringLiteral("CODIGO_EMPENHO"), QStringLiteral("CODIGO_EMPENHO"),
                                  QString(), rtl::Variant(QString::number(codigo)))
                           .isNull();
  if (!existe) {
    valor.clear();
    LimpaReplica();
    ui::MessageDlg(QStringLiteral("Empenho informado inexistente!"), ui::mtWarning, ui::mbOK);
    return;
  }
  Contrato->Replica = true;
  Contrato->ColunaReplica = kEmpenhoNovo;
  Contrato->ValorReplica = rtl::Variant(static_cast<int64_t>(codigo));
}

void TF_Contrato_Detalhe_Empenho::DBTableViewPagarCODIGO_EMPENHO_NOVOPropertiesValidate(QString& valor) {
  ConfirmaCodigoEmpenho(valor);
}

void TF_Contrato_Detalhe_Empenho::DBTableViewReceberCODIGO_EMPENHO_NOVOPropertiesValidate(QString& valor) {
  ConfirmaCodigoEmpenho(valor);
}

// Interest is not checked here: whatever was typed, even an empty cell, becomes the value to copy.
// It is kept as text, which is why ReplicaValor treats strings separately.
void TF_Contrato_Detalhe_Empenho::DTVPagarVALOR_JUROSPropertiesValidate(QString& valor) {
  Contrato->Replica = true;
  Contrato->ColunaReplica = QStringLiteral("VALOR_JUROS");
  Contrato->ValorReplica = rtl::Variant(valor);
}

// ---- Cost objects ----

void TF_Contrato_Detalhe_Empenho::AplicaRegraConta(const rtl::Variant& empenho) {
  Q_ContaContabil->Close();
  Q_ContaContabil->ParamByName(QStringLiteral("codigo_empenho")).SetValue(empenho);
  Q_ContaContabil->ParamByName(QStringLiteral("codigo_empresa")).SetValue(CodigoEmpresa());
  Q_ContaContabil->Open();
  // A field can only be set while the row is being edited. Called from BeforePost the row is
  // already in that state and this does nothing.
  if (Q_Pagar->State() == db::TDataSetState::dsBrowse) Q_Pagar->Edit();
  ui::TColumn* coluna = DTVPagar->Columns().ByField(kObjetoNovo);
  // A commitment without an account leaves both counts at 0 and so falls into the branch that
  // clears the object.
  const bool conta = !Q_ContaContabil->IsEmpty();
  const int centro = conta ? Q_ContaContabil->FieldByName(QStringLiteral("possui_centro_custo")).AsInteger() : 0;
  const int objetos = conta ? Q_ContaContabil->FieldByName(QStringLiteral("possui_objeto_custo")).AsInteger() : 0;
  if (centro == 1 && objetos == 1) {
    Q_Pagar->FieldByName(kObjetoNovo).SetValue(Q_ContaContabil->FieldValue(QStringLiteral("codigo_objeto_custo")));
    // ReadOnly applies to the whole column, not to one row, so it reflects the commitment the rule
    // was last run for.
    coluna->ReadOnly = true;
  } else if (centro == 0) {
    Q_Pagar->FieldByName(kObjetoNovo).Clear();
    coluna->ReadOnly = true;
  } else {
    coluna->ReadOnly = false;
  }
  DTVPagar->Columns().Changed();
}

// Offers the cost objects allowed for the new commitment of the current row, then stores the
// choice and copies it down through Post. The commitment has to be entered first, since it is part
// of the filter.
void TF_Contrato_Detalhe_Empenho::DBTableViewPagarCODIGO_OBJETO_CUSTO_NOVOPropertiesButtonClick(ui::TObject*) {
  db::TField& empenho = Q_Pagar->FieldByName(kEmpenhoNovo);
  if (!Informado(empenho)) ui::Advertencia(QStringLiteral("Você não informou o Empenho Destino!"));
  const QString novo = QString::number(empenho.AsInteger());
  // The join on F.Username = USER limits the list to active objects assigned to the employee who
  // is logged in to the database. The conditions appended below narrow it further, so this text
  // has to end inside the WHERE clause.
  QString sql = QStringLiteral(
      "SELECT O.Descricao \"Descrição\", C.Codigo_Objeto_Custo \"Código\"\n"
      "  FROM KOLVA_GER.Objeto_Custo O, KOLVA_GER.Objeto_Custo_Funcionario C, KOLVA_RH.Funcionario F\n"
      " WHERE O.Codigo_Objeto_Custo = C.Codigo_Objeto_Custo\n"
      "   AND C.Codigo_Funcionario = F.Codigo_Funcionario\n"
      "   AND F.Username = USER\n"
      "   AND O.Ativo = 1\n");
  if (Contrato->plano_contas_unificado == 1) {
    // Refreshes Q_ContaContabil for this row, as the query may still hold the account of another
    // one. The extra filter is added only when the account has more than one linked object.
    AplicaRegraConta(empenho.Value());
    if (!Q_ContaContabil->IsEmpty() && Q_ContaContabil->FieldByName(QStringLiteral("possui_objeto_custo")).AsInteger() > 1)
      sql += QStringLiteral(
                 "   AND EXISTS (SELECT 1 FROM KOLVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO X, kolva_fis.conta_contabil cc, kolva_ger.empenho em\n"
                 "                WHERE X.Codigo_Objeto_Custo = O.Codigo_Objeto_Custo AND X.Codigo_Conta_Contabil = cc.codigo_conta_contabil\n"
                 "                  AND cc.conta = TO_CHAR(em.codigo_empenho) AND em.codigo_empenho = %1)\n")
                 .arg(novo);
  } else {
    // Outside the unified plan, Empenho_Conta lists which objects go with a commitment in a
    // company. The company is the title's own, and arg() applies only to the text appended here,
    // not to the whole of sql.
    sql += QStringLiteral(
               "   AND EXISTS (SELECT 1 FROM KOLVA_GER.Empenho_Conta E WHERE E.Codigo_Objeto_Custo = O.Codigo_Objeto_Custo\n"
               "                  AND E.Codigo_Empenho = %1 AND E.Codigo_Empresa = %2)\n")
               .arg(novo, QString::number(Q_Pagar->FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsInteger()));
  }
  rtl::Variant objeto;
  F_PesquisaGlobal2->Open(sql, 2, objeto, pgWordSearch, 1, 1);
  if (objeto.isNull()) return;
  if (Q_Pagar->State() == db::TDataSetState::dsBrowse) Q_Pagar->Edit();
  Q_Pagar->FieldByName(kObjetoNovo).SetValue(objeto);
  // Set before Post for the same reason as in PesquisaEmpenho: AfterPost carries out the copy.
  Contrato->Replica = true;
  Contrato->ColunaReplica = kObjetoNovo;
  Contrato->ValorReplica = objeto;
  Q_Pagar->Post();
}

// Checks a typed cost object against the same limits as the search: active, assigned to the
// database user and allowed for the new commitment. An empty cell or "0" means no new object and
// returns before anything is checked or copied. An accepted code becomes the pending copy; a
// refused one empties the cell and cancels it.
void TF_Contrato_Detalhe_Empenho::DBTableViewPagarCODIGO_OBJETO_CUSTO_NOVOPropertiesValidate(QString& valor) {
  qlonglong objeto = 0;
  const QString texto = valor.trimmed();
  if (texto.isEmpty() || texto == QLatin1String("0") || Contrato->Validando) return;
  db::TField& empenho = Q_Pagar->FieldByName(kEmpenhoNovo);
  if (!Informado(empenho)) ui::Advertencia(QStringLiteral("Você não informou o Empenho Destino!"));
  Contrato->Validando = true;
  struct Fim {
    TF_Contrato_Detalhe* c;
    ~Fim() { c->Validando = false; }
  } fim{Contrato};
  bool achou = true;
  if (!Codigo(texto, objeto)) {
    achou = false;
  } else {
    db::TQuery q;
    if (Contrato->plano_contas_unificado == 1) {
      // Uses the account found when the rule was last applied, without running it again. With no
      // account, or at most one linked object, no lookup is made and the code passes this step;
      // Q_PagarBeforePost applies the rule once more when the row is posted.
      if (!Q_ContaContabil->Active() || Q_ContaContabil->IsEmpty() ||
          Q_ContaContabil->FieldByName(QStringLiteral("possui_objeto_custo")).AsInteger() <= 1) {
        q.SQL.Clear();   // the account's rule decides the column; nothing to look up
      } else {
        q.SQL.SetText(QStringLiteral(
            "SELECT O.Codigo_Objeto_Custo\n"
            "  FROM KOLVA_GER.Objeto_Custo O, KOLVA_GER.Objeto_Custo_Funcionario C, KOLVA_RH.Funcionario F,\n"
            "       KOLVA_FIS.Conta_Contabil_Objeto_Custo E, kolva_ger.empenho EM, kolva_fis.conta_contabil cc\n"
            " WHERE O.Codigo_Objeto_Custo = C.Codigo_Objeto_Custo AND C.Codigo_Funcionario = F.Codigo_Funcionario\n"
            "   AND F.Username = USER AND O.Ativo = 1 AND O.Codigo_Objeto_Custo = :Codigo_Objeto_Custo\n"
            "   AND E.Codigo_Objeto_Custo = O.Codigo_Objeto_Custo\n"
            "   AND cc.conta = TO_CHAR(EM.codigo_empenho) AND E.Codigo_Conta_Contabil = cc.codigo_CONTA_CONTABIL\n"
            "   AND NVL(EM.Codigo_Empenho, :Codigo_Empenho) = :Codigo_Empenho"));
      }
    } else {
      q.SQL.SetText(QStringLiteral(
          "SELECT O.Codigo_Objeto_Custo\n"
          "  FROM KOLVA_GER.Objeto_Custo O, KOLVA_GER.Objeto_Custo_Funcionario C, KOLVA_RH.Funcionario F, KOLVA_GER.Empenho_Conta E\n"
          " WHERE O.Codigo_Objeto_Custo = C.Codigo_Objeto_Custo AND C.Codigo_Funcionario = F.Codigo_Funcionario\n"
          "   AND F.Username = USER AND O.Ativo = 1 AND O.Codigo_Objeto_Custo = :Codigo_Objeto_Custo\n"
          "   AND E.Codigo_Objeto_Custo = O.Codigo_Objeto_Custo AND E.Codigo_Empenho = :Codigo_Empenho\n"
          "   AND E.Codigo_Empresa = :Codigo_Empresa"));
      // Only this statement has a company parameter, so it is set here; the two parameters common
      // to both statements are set further down.
      q.ParamByName(QStringLiteral("Codigo_Empresa")).SetValue(Q_Pagar->FieldValue(QStringLiteral("CODIGO_EMPRESA")));
    }
    // An empty SQL text means that no lookup is needed, and achou then keeps its initial true.
    if (q.SQL.Count() > 0) {
      q.ParamByName(QStringLiteral("Codigo_Objeto_Custo")).SetValue(rtl::Variant(static_cast<int64_t>(objeto)));
      q.ParamByName(QStringLiteral("Codigo_Empenho")).SetValue(empenho.Value());
      q.Open();
      achou = !q.IsEmpty();
    }
  }
  if (achou) {
    Contrato->Replica = true;
    Contrato->ColunaReplica = kObjetoNovo;
    Contrato->ValorReplica = rtl::Variant(static_cast<int64_t>(objeto));
    return;
  }
  valor.clear();
  LimpaReplica();
  ui::MessageDlg(QStringLiteral("Objeto Custo não cadastrado ou não permitido para o usuário!"), ui::mtWarning, ui::mbOK);
}

// ---- Checks before posting ----

void TF_Contrato_Detalhe_Empenho::VerificaContaContabil(db::TDataSet& d, const QString& tiposGrupo) {
  db::TField& empenho = d.FieldByName(kEmpenhoNovo);
  if (!Informado(empenho)) return;
  db::TQuery q;
  q.SQL.SetText(QStringLiteral(
                    "SELECT E.CODIGO_EMPENHO\n"
                    "  FROM KOLVA_GER.EMPENHO E, KOLVA_GER.GRUPO_EMPENHO G, KOLVA_FIS.CONTA_CONTABIL CC\n"
                    " WHERE E.CODIGO_EMPENHO = :CODIGO_EMPENHO\n"
                    "   AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1\n"
                    "   AND G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO AND G.TIPO IN (%1)\n"
                    "   AND CC.CONTA = TO_CHAR(E.CODIGO_EMPENHO)\n"
                    "   AND KOLVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0\n"
                    "   AND (CC.CODIGO_EMPRESA = :CODIGO_EMPRESA OR CC.CODIGO_EMPRESA IN\n"
                    "        (SELECT F.CODIGO_EMPRESA FROM KOLVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))")
                    .arg(tiposGrupo));
  q.ParamByName(QStringLiteral("CODIGO_EMPENHO")).SetValue(empenho.Value());
  q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(CodigoEmpresa());
  q.Open();
  if (q.IsEmpty())
    ui::Erro(QStringLiteral("Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! "
                            "É necessário configurá-la no cadastro de Plano de Contas! "));
}

// Runs before a payable row is posted, whether typed, searched or copied by ReplicaValor, but does
// its work only under the unified plan. The order counts: the rule refreshes Q_ContaContabil and
// may set or clear the object, and the checks after it work on that result.
void TF_Contrato_Detalhe_Empenho::Q_PagarBeforePost(db::TDataSet& d) {
  if (Contrato->plano_contas_unificado != 1) return;
  AplicaRegraConta(d.FieldValue(kEmpenhoNovo));
  db::TField& objeto = d.FieldByName(kObjetoNovo);
  const bool conta = !Q_ContaContabil->IsEmpty();
  // The object is compared with the account's linked objects only if there are any. With objects 3
  // and 4 linked, 5 is refused; an account with no links puts no limit on the object here.
  if (conta && Q_ContaContabil->FieldByName(QStringLiteral("possui_objeto_custo")).AsInteger() >= 1 && Informado(objeto)) {
    db::TQuery q;
    q.SQL.SetText(QStringLiteral(
        " SELECT /*PRG #3648*/ O.CODIGO_OBJETO_CUSTO\n"
        "   FROM KOLVA_GER.OBJETO_CUSTO O\n"
        "  WHERE O.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO\n"
        "    AND O.ATIVO = 1\n"
        "    AND EXISTS (SELECT 1 FROM kolva_fis.conta_contabil_objeto_custo X\n"
        "                 WHERE X.CODIGO_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL AND X.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO)"));
    q.ParamByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).SetValue(objeto.Value());
    q.ParamByName(QStringLiteral("CODIGO_CONTA_CONTABIL")).SetValue(Q_ContaContabil->FieldValue(QStringLiteral("codigo_conta_contabil")));
    q.Open();
    if (q.IsEmpty()) ui::Erro(QStringLiteral("Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "));
  }
  // An account without a cost centre takes no cost object, and neither does a commitment without
  // an account.
  if (!conta || Q_ContaContabil->FieldByName(QStringLiteral("possui_centro_custo")).AsInteger() == 0) objeto.Clear();
  VerificaContaContabil(d, QStringLiteral("'D','I'"));
}

void TF_Contrato_Detalhe_Empenho::Q_ReceberBeforePost(db::TDataSet& d) {
  if (Contrato->plano_contas_unificado != 1) return;
  VerificaContaContabil(d, QStringLiteral("'R','I'"));
}

// ---- Writing ----

void TF_Contrato_Detalhe_Empenho::B_OkClick(ui::TObject*) {
  if (pnlReceber->Visible()) GravaEmpenhoReceber();
  else if (pnlPagar->Visible()) GravaEmpenhoPagar();
  Close();
}

// Writes the payable grid row by row: the interest for each row, and the commitment and cost
// object only where a new one was entered. A row that fails is reported with its title number and
// the loop goes on to the next.
void TF_Contrato_Detalhe_Empenho::GravaEmpenhoPagar() {
  // The row under the cursor is normally still in edit mode, so it is posted first. This also runs
  // its checks and any pending copy, whose results the loop below has to see.
  if (Q_Pagar->State() == db::TDataSetState::dsEdit || Q_Pagar->State() == db::TDataSetState::dsInsert) Q_Pagar->Post();
  // Read from the query's own parameter, so it is the contract whose titles are in the grid.
  const rtl::Variant idContrato = Q_Pagar->ParamByName(QStringLiteral("ID_CONTRATO")).Value;
  db::TQuery juros, custo;
  // The condition on DATA_BAIXA leaves the interest of settled titles unchanged, even though the
  // grid lets the clerk type into them.
  juros.SQL.SetText(QStringLiteral(
      "UPDATE /*PRG#7464*/ KOLVA_FIN.TITULO_PAGAR SET VALOR_JUROS = :VALOR "
      " WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL"
      "   AND DATA_BAIXA              IS NULL "));
  // A title can have several cost entries, so the old commitment and object are part of the key.
  // If a title has the pairs 10/3 and 10/4, the grid row for 10/4 changes that entry and leaves
  // 10/3 alone.
  custo.SQL.SetText(QStringLiteral(
      "UPDATE /*PRG#7464*/ KOLVA_FIN.CUSTO_TITULO_PAGAR C\n"
      "   SET C.CODIGO_EMPENHO = :CODIGO_EMPENHO_DESTINO,\n"
      "       C.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO_DESTINO\n"
      " WHERE C.SEQUENCIAL_TITULO_PAGAR = :CHAVE\n"
      "   AND C.SEQUENCIAL_TITULO_PAGAR IN (SELECT T.SEQUENCIAL_TITULO_PAGAR FROM KOLVA_FIN.TITULO_PAGAR T WHERE T.ID_CONTRATO = :ID_CONTRATO)\n"
      "   AND C.CODIGO_EMPENHO = :CODIGO_EMPENHO_ORIGEM\n"
      "   AND C.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO_ORIGEM"));
  Q_Pagar->DisableControls();
  // Turns the grid's controls back on even when an EAbort leaves the loop early.
  struct Fim {
    db::TQuery* q;
    ~Fim() { q->EnableControls(); }
  } fim{Q_Pagar};
  auto ouZero = [](const db::TField& f) { return f.IsNull() ? rtl::Variant(0) : f.Value(); };
  for (Q_Pagar->First(); !Q_Pagar->Eof(); Q_Pagar->Next()) {
    try {
      juros.ParamByName(QStringLiteral("VALOR")).SetValue(Q_Pagar->FieldValue(QStringLiteral("VALOR_JUROS")));
      juros.ParamByName(QStringLiteral("SEQUENCIAL")).SetValue(Q_Pagar->FieldValue(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")));
      juros.ExecSQL();
      db::TField& empenhoNovo = Q_Pagar->FieldByName(kEmpenhoNovo);
      db::TField& objetoNovo = Q_Pagar->FieldByName(kObjetoNovo);
      // Either new value is enough to trigger the update, and the one not entered keeps its
      // current code: a row at 10/3 with new commitment 20 and no new object is written as 20/3.
      if (Informado(empenhoNovo) || Informado(objetoNovo)) {
        db::TField& empenho = Q_Pagar->FieldByName(QStringLiteral("CODIGO_EMPENHO"));
        db::TField& objeto = Q_Pagar->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"));
        custo.ParamByName(QStringLiteral("CODIGO_EMPENHO_DESTINO")).SetValue(Informado(empenhoNovo) ? empenhoNovo.Value() : empenho.Value());
        custo.ParamByName(QStringLiteral("CODIGO_OBJETO_CUSTO_DESTINO")).SetValue(Informado(objetoNovo) ? objetoNovo.Value() : objeto.Value());
        custo.ParamByName(QStringLiteral("CHAVE")).SetValue(Q_Pagar->FieldValue(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")));
        custo.ParamByName(QStringLiteral("ID_CONTRATO")).SetValue(idContrato);
        custo.ParamByName(QStringLiteral("CODIGO_EMPENHO_ORIGEM")).SetValue(ouZero(empenho));
        custo.ParamByName(QStringLiteral("CODIGO_OBJETO_CUSTO_ORIGEM")).SetValue(ouZero(objeto));
        custo.ExecSQL();
      }
    } catch (const rtl::EAbort&) {
      // An abort is passed on and ends the whole run. This handler has to stand before the one for
      // rtl::Exception, which would otherwise catch it, since EAbort derives from it.
      throw;
    } catch (const rtl::Exception& e) {
      ui::MessageDlg(QStringLiteral("Erro ao atualizar o empenho do título ") +
                         Q_Pagar->FieldByName(QStringLiteral("NUMERO_TITULO")).AsString() + QStringLiteral(".") + QChar(13) +
                         e.message(),
                     ui::mtError, ui::mbOK);
    }
  }
}

// Writes the new commitments of the receivables. The title key, the contract and the commitment
// shown in the grid together select the row to update, so a title whose commitment has changed in
// the meantime is not overwritten.
void TF_Contrato_Detalhe_Empenho::GravaEmpenhoReceber() {
  // Posts the row still being edited, so that its value and a pending copy are in the grid before
  // the loop reads it.
  if (Q_Receber->State() == db::TDataSetState::dsEdit || Q_Receber->State() == db::TDataSetState::dsInsert) Q_Receber->Post();
  db::TQuery u;
  u.SQL.SetText(QStringLiteral(
      " UPDATE /*PRG#7464*/ KOLVA_FIN.TITULO_RECEBER T"
      "    SET T.CODIGO_EMPENHO = :CODIGO_EMPENHO_DESTINO"
      "  WHERE T.ID_CONTRATO = :ID_CONTRATO"
      "    AND T.CODIGO_EMPENHO = :CODIGO_EMPENHO_ORIGEM"
      "    AND T.SEQUENCIAL_TITULO_RECEBER = :CHAVE"));
  const rtl::Variant idContrato = Contrato->Lista->Q_Contrato->FieldValue(QStringLiteral("ID_CONTRATO"));
  Q_Receber->DisableControls();
  struct Fim {
    db::TQuery* q;
    ~Fim() { q->EnableControls(); }
  } fim{Q_Receber};
  for (Q_Receber->First(); !Q_Receber->Eof(); Q_Receber->Next()) {
    db::TField& novo = Q_Receber->FieldByName(kEmpenhoNovo);
    // Rows without a new commitment need no update; continue still runs the loop's Next(), so the
    // scan moves on.
    if (!Informado(novo)) continue;
    try {
      db::TField& atual = Q_Receber->FieldByName(QStringLiteral("CODIGO_EMPENHO"));
      u.ParamByName(QStringLiteral("CODIGO_EMPENHO_DESTINO")).SetValue(novo.Value());
      u.ParamByName(QStringLiteral("ID_CONTRATO")).SetValue(idContrato);
      u.ParamByName(QStringLiteral("CODIGO_EMPENHO_ORIGEM")).SetValue(atual.IsNull() ? rtl::Variant(0) : atual.Value());
      u.ParamByName(QStringLiteral("CHAVE")).SetValue(Q_Receber->FieldValue(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")));
      u.ExecSQL();
    } catch (const rtl::EAbort&) {
      // As with the payables, an abort stops the run, while other errors are shown for their title
      // and the next row is tried.
      throw;
    } catch (const rtl::Exception& e) {
      ui::MessageDlg(QStringLiteral("Erro ao atualizar o empenho do título ") +
                         Q_Receber->FieldByName(QStringLiteral("NUMERO_TITULO")).AsString() + QStringLiteral(".") + QChar(13) +
                         e.message(),
                     ui::mtError, ui::mbOK);
    }
  }
}

// ---- The contract window's openers ----

namespace {

// Opens the window for one kind of title and returns once it is closed. The panel is chosen and
// the query opened before ShowModal, because B_OkClick goes by panel visibility and the grid
// should have its rows when it appears.
void AbreEmpenho(TF_Contrato_Detalhe* contrato, bool pagar) {
  const rtl::Variant id = contrato->Lista->Q_Contrato->FieldValue(QStringLiteral("ID_CONTRATO"));
  // Cleans up however the function ends. It is declared before the window is created, so it also
  // covers an exception from the constructor, when the global is still null and delete does
  // nothing. The window goes first, then the contract window reloads its titles, which also
  // happens if the clerk closed without pressing Ok.
  struct Janela {
    TF_Contrato_Detalhe* contrato;
    bool pagar;
    ~Janela() {
      delete F_Contrato_Detalhe_Empenho;
      F_Contrato_Detalhe_Empenho = nullptr;
      // Nothing may escape from a destructor: C++ would end the program, so an error while
      // reloading the titles is swallowed here.
      try {
        contrato->AbreTitulos();
      } catch (...) {
      }
    }
  } janela{contrato, pagar};
  F_Contrato_Detalhe_Empenho = new TF_Contrato_Detalhe_Empenho(contrato);
  TF_Contrato_Detalhe_Empenho* w = F_Contrato_Detalhe_Empenho;
  if (pagar) {
    w->pnlPagar->SetVisible(true);
    w->pnlReceber->SetVisible(false);
    w->AbrePagar(id);
  } else {
    // Narrows the window to the 740 pixels that CriaReceber gives its panel; the constructor sizes
    // it for the wider payables grid.
    w->resize(740, w->height());
    w->pnlPagar->SetVisible(false);
    w->pnlReceber->SetVisible(true);
    w->AbreReceber(id);
  }
  w->ShowModal();
}

}  // namespace

// The two button handlers belong to the contract window's class and differ only in the flag, which
// selects the payables or the receivables.
void TF_Contrato_Detalhe::b_ModEmpPagarClick(ui::TObject*) { AbreEmpenho(this, true); }

void TF_Contrato_Detalhe::b_ModEmpRecebClick(ui::TObject*) { AbreEmpenho(this, false); }
