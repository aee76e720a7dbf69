// The return reasons list and its detail window.
#include "returns/u_motivodevolucao.h"

#include "core/u_kolva.h"
#include "platform/ui/application.h"

// Lists the return reasons that are active or inactive, and edits them in a separate detail window
// bound to the same query. The list owns the query, the update statements and the data source; the
// detail window reaches them through the list pointer it is given, so the list must be built first
// and must outlive it. New, change and delete pass the query to the detail window, and closing
// that window makes the list read its rows again. The two globals point at the current windows,
// and each destructor clears its own only if it still names that object.
TF_MotivoDevolucao* F_MotivoDevolucao = nullptr;
TF_MotivoDevolucaoDetalhe* F_MotivoDevolucaoDetalhe = nullptr;

namespace {

// The result is UTF-8 text, so callers must convert it with fromUtf8 for the "ã" to survive.
const char* kSimNao(bool sim) { return sim ? "Sim" : "Não"; }

// A null flag counts as off, like 0; any other number counts as on.
bool Ligado(const db::TField& f) { return !f.IsNull() && f.AsInteger() != 0; }

}  // namespace

TF_MotivoDevolucao::TF_MotivoDevolucao(ui::TComponent* AOwner) : TF_EntryGrid2(AOwner, QStringLiteral("F_MotivoDevolucao")) {
  SetCaption(QStringLiteral("Motivo Devolução"));
  resize(700, 480);
  Panel_ToolBar->SetAlign(ui::alTop);
  Panel_ToolBar->SetBounds(0, 0, 700, 42);
  int x = 2;
  for (ui::TSpeedButton* b : {B_Novo, B_Altera, B_Exclui, B_Filtro, B_Print, B_Sair}) {
    b->SetBounds(x, 2, 70, 36);
    x += 72;
  }

  Q_MotivoDevolucao = Make<db::TQuery>();
  Q_MotivoDevolucao->Name = QStringLiteral("Q_MotivoDevolucao");
  // The two DECODE columns give the grid readable texts for the 0/1 flags. They belong to no table
  // column, so the insert and update statements below leave them out. A column added to the detail
  // window must be added here and in both of those statements.
  Q_MotivoDevolucao->SQL.SetText(QStringLiteral(
      "SELECT /*PRG#5134*/ M.CODIGO_MOTIVO_DEVOLUCAO_VENDA, M.DESCRICAO, M.GERA_ENTRADA_ESTOQUE, M.EFETUA_ABATIMENTO_TITULO,\n"
      "       M.CODIGO_BAIXA_DEVOLUCAO, M.DEDUZIR_COTA_VENDA, M.GERA_DEBITO_COMISSAO_AGENTE,\n"
      "       M.INSTRUCAO_COBRANCA_COM_ENVIO, M.INSTRUCAO_COBRANCA_SEM_ENVIO,\n"
      "       M.QUEBRA_PESO, DECODE(M.QUEBRA_PESO, 0, 'Não', 'Sim') DESCRICAO_QUEBRA_PESO,\n"
      "       M.CONFIRMAR_MOTIVO, DECODE(M.CONFIRMAR_MOTIVO, 0, 'Não', 'Sim') DESCRICAO_CONFIRMAR,\n"
      "       M.ID_SETOR_OCORRENCIA_DEVOLUCAO, M.ATIVO\n"
      "  FROM KOLVA_VEN.MOTIVO_DEVOLUCAO_VENDA M\n"
      " WHERE M.ATIVO = :ATIVO\n"
      " ORDER BY M.CODIGO_MOTIVO_DEVOLUCAO_VENDA"));
  Q_MotivoDevolucao->CachedUpdates = true;
  Upd_MotivoDevolucao = Make<db::TUpdateSQL>();
  Upd_MotivoDevolucao->Name = QStringLiteral("Upd_MotivoDevolucao");
  Upd_MotivoDevolucao->InsertSQL.SetText(QStringLiteral(
      "INSERT /*PRG#5134*/ INTO KOLVA_VEN.MOTIVO_DEVOLUCAO_VENDA (CODIGO_MOTIVO_DEVOLUCAO_VENDA, DESCRICAO, QUEBRA_PESO, "
      "CONFIRMAR_MOTIVO, ID_SETOR_OCORRENCIA_DEVOLUCAO, ATIVO)\n"
      "VALUES (:CODIGO_MOTIVO_DEVOLUCAO_VENDA, :DESCRICAO, :QUEBRA_PESO, :CONFIRMAR_MOTIVO, :ID_SETOR_OCORRENCIA_DEVOLUCAO, :ATIVO)"));
  // The code is absent from the SET list, so saving never renumbers a reason. The row is found by
  // the OLD_ parameter, the key as it was before the edit.
  Upd_MotivoDevolucao->ModifySQL.SetText(QStringLiteral(
      "UPDATE /*PRG#5134*/ KOLVA_VEN.MOTIVO_DEVOLUCAO_VENDA SET DESCRICAO = :DESCRICAO, QUEBRA_PESO = :QUEBRA_PESO, "
      "CONFIRMAR_MOTIVO = :CONFIRMAR_MOTIVO, ID_SETOR_OCORRENCIA_DEVOLUCAO = :ID_SETOR_OCORRENCIA_DEVOLUCAO, ATIVO = :ATIVO\n"
      "WHERE CODIGO_MOTIVO_DEVOLUCAO_VENDA = :OLD_CODIGO_MOTIVO_DEVOLUCAO_VENDA"));
  Upd_MotivoDevolucao->DeleteSQL.SetText(QStringLiteral(
      "DELETE /*PRG#5134*/ FROM KOLVA_VEN.MOTIVO_DEVOLUCAO_VENDA WHERE CODIGO_MOTIVO_DEVOLUCAO_VENDA = :OLD_CODIGO_MOTIVO_DEVOLUCAO_VENDA"));
  Upd_MotivoDevolucao->DataSet = Q_MotivoDevolucao;
  Q_MotivoDevolucao->UpdateObject = Upd_MotivoDevolucao;
  Q_MotivoDevolucao->AfterInsert = [this](db::TDataSet& d) { Q_MotivoDevolucaoAfterInsert(d); };
  Q_MotivoDevolucao->BeforePost = [this](db::TDataSet& d) { Q_MotivoDevolucaoBeforePost(d); };
  DS_MotivoDevolucao = Make<db::TDataSource>(Q_MotivoDevolucao);
  DS_MotivoDevolucao->Name = QStringLiteral("DS_MotivoDevolucao");

  auto* painel = new ui::TPanel(this, QStringLiteral("Panel1"));
  painel->SetAlign(ui::alTop);
  painel->SetBounds(0, 44, 700, 50);
  rdgAtivos = new ui::TRadioGroup(painel, QStringLiteral("rdgAtivos"));
  rdgAtivos->Columns = 2;
  rdgAtivos->SetItems({QStringLiteral("Ativo"), QStringLiteral("Inativo")});
  rdgAtivos->SetItemIndex(0);
  rdgAtivos->SetBounds(8, 2, 240, 44);
  // Attached after SetItemIndex(0), so the initial choice cannot reach Reabre while DBGrid1 is
  // still null.
  rdgAtivos->OnChange = [this](ui::TObject* s) { rdgAtivosClick(s); };

  DBGrid1 = new ui::TDBGrid(this, QStringLiteral("DBGrid1"));
  DBGrid1->SetAlign(ui::alClient);
  DBGrid1->SetDataSource(DS_MotivoDevolucao);
  DBGrid1->SetReadOnly(true);
  DBGrid1->SetPopupMenu(PopupMenu1);
  auto& cols = DBGrid1->Columns();
  cols.Add(QStringLiteral("CODIGO_MOTIVO_DEVOLUCAO_VENDA"), QStringLiteral("Código"), 60);
  cols.Add(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 300);
  cols.Add(QStringLiteral("DESCRICAO_QUEBRA_PESO"), QStringLiteral("Quebra de Peso"), 100);
  cols.Add(QStringLiteral("DESCRICAO_CONFIRMAR"), QStringLiteral("Confirmar Motivo"), 110);
  // Goes through the button, so a double click takes the same path as pressing B_Altera.
  DBGrid1->OnDblClick = [this](ui::TObject*) { B_Altera->Click(); };
  Grid = DBGrid1;
}

// BeforeDestruction is called here because virtual calls made during this destructor still reach
// this class's overrides; once the base destructor runs, they would stop at the base versions.
TF_MotivoDevolucao::~TF_MotivoDevolucao() {
  BeforeDestruction();
  if (F_MotivoDevolucao == this) F_MotivoDevolucao = nullptr;
}

void TF_MotivoDevolucao::FormCreate(ui::TObject*) {
  MainTable = Q_MotivoDevolucao;
  // The application is the owner, not this list, which is why FormDestroy deletes the window
  // itself. The detail constructor reads DS_MotivoDevolucao, so that must already exist.
  Detalhe = ui::Create<TF_MotivoDevolucaoDetalhe>(&ui::Application(), this);
  F_MotivoDevolucaoDetalhe = Detalhe;
}

// Points the global back at this list's window before each use, since another open list may have
// moved it to its own.
TF_MotivoDevolucaoDetalhe& TF_MotivoDevolucao::Janela() {
  F_MotivoDevolucaoDetalhe = Detalhe;
  return *Detalhe;
}

void TF_MotivoDevolucao::FormShow(ui::TObject* Sender) {
  TF_EntryGrid2::FormShow(Sender);
  Reabre();
}

void TF_MotivoDevolucao::FormDestroy(ui::TObject* Sender) {
  TF_EntryGrid2::FormDestroy(Sender);
  if (TF_MotivoDevolucaoDetalhe* d = Detalhe) {
    // Cleared before the delete, so nothing finds a dying window through this member and a second
    // pass does nothing.
    Detalhe = nullptr;
    if (F_MotivoDevolucaoDetalhe == d) F_MotivoDevolucaoDetalhe = nullptr;
    delete d;
  }
}

void TF_MotivoDevolucao::FormKeyDown(ui::TObject*, ui::Word& Key, ui::TShiftState Shift) {
  if (Key != ui::VK_ESCAPE || Shift.ssShift || Shift.ssCtrl || Shift.ssAlt) return;
  // Zeroing the key marks it as handled, so Esc gets no further treatment after the button is
  // pressed.
  Key = 0;
  B_Sair->Click();
}

// The query is closed first so that Open runs it with the new filter value. Item 0 ("Ativo") gives
// ATIVO = 1 and item 1 ("Inativo") gives 0; with nothing picked, Ativo() also gives 1.
void TF_MotivoDevolucao::Reabre() {
  Q_MotivoDevolucao->Close();
  Q_MotivoDevolucao->ParamByName(QStringLiteral("ATIVO")).SetAsInteger(Ativo());
  Q_MotivoDevolucao->Open();
  // Focus moves only if the grid can take it, as this also runs when the window may not be ready
  // for it.
  if (DBGrid1->CanFocus()) DBGrid1->SetFocus();
}

void TF_MotivoDevolucao::rdgAtivosClick(ui::TObject*) { Reabre(); }

// Fills a new row before the user types. The code comes from the sequence at this point, not at
// saving, so the read-only code box can show it at once; an abandoned insert can leave a gap in
// the numbering.
void TF_MotivoDevolucao::Q_MotivoDevolucaoAfterInsert(db::TDataSet& d) {
  d.FieldByName(QStringLiteral("CODIGO_MOTIVO_DEVOLUCAO_VENDA"))
      .SetAsFloat(ProximaSequencia(QStringLiteral("Kolva_Ven.Sq_Motivo_Devolucao_Venda")));
  d.FieldByName(QStringLiteral("QUEBRA_PESO")).SetAsInteger(0);
  d.FieldByName(QStringLiteral("CONFIRMAR_MOTIVO")).SetAsInteger(1);
  // The texts must agree with the flags set above: 0 for weight loss reads "Não" and 1 for
  // confirmation reads "Sim".
  d.FieldByName(QStringLiteral("DESCRICAO_CONFIRMAR")).SetAsString(QStringLiteral("Sim"));
  d.FieldByName(QStringLiteral("DESCRICAO_QUEBRA_PESO")).SetAsString(QStringLiteral("Não"));
  // A new reason starts active even when the inactive ones are listed, so it leaves that list at
  // the next Reabre unless "Ativo" is cleared.
  d.FieldByName(QStringLiteral("ATIVO")).SetAsInteger(1);
}

// The SELECT works out these texts only when rows are read. Recomputing them before each post
// keeps the grid in step: ticking weight loss turns QUEBRA_PESO to 1 and the text to "Sim".
void TF_MotivoDevolucao::Q_MotivoDevolucaoBeforePost(db::TDataSet& d) {
  d.FieldByName(QStringLiteral("DESCRICAO_QUEBRA_PESO"))
      .SetAsString(QString::fromUtf8(kSimNao(Ligado(d.FieldByName(QStringLiteral("QUEBRA_PESO"))))));
  d.FieldByName(QStringLiteral("DESCRICAO_CONFIRMAR"))
      .SetAsString(QString::fromUtf8(kSimNao(Ligado(d.FieldByName(QStringLiteral("CONFIRMAR_MOTIVO"))))));
}

void TF_MotivoDevolucao::B_NovoClick(ui::TObject*) { Janela().NovoRegistro(Q_MotivoDevolucao); }

void TF_MotivoDevolucao::B_AlteraClick(ui::TObject* Sender) {
  TF_EntryGrid2::B_AlteraClick(Sender);
  Janela().AlteraRegistro(Q_MotivoDevolucao);
}

void TF_MotivoDevolucao::B_ExcluiClick(ui::TObject* Sender) {
  TF_EntryGrid2::B_ExcluiClick(Sender);
  Janela().ExcluiRegistro(Q_MotivoDevolucao);
}

// ---- Detail ----

TF_MotivoDevolucaoDetalhe::TF_MotivoDevolucaoDetalhe(ui::TComponent* AOwner, TF_MotivoDevolucao* lista)
    : TF_DetailGrid2(AOwner, QStringLiteral("F_MotivoDevolucaoDetalhe")), Lista(lista) {
  SetCaption(QStringLiteral("Motivo Devolução Detalhe"));
  resize(520, 260);
  int bx = 0;
  for (ui::TSpeedButton* b : {B_Novo, B_Grava, B_Sair}) {
    b->SetBounds(bx, 0, 80, 40);
    bx += 80;
  }
  // Sharing the list's source makes the controls follow the list's current row, with no copying
  // between the windows.
  db::TDataSource* ds = lista->DS_MotivoDevolucao;

  qrySetorOcorrenciaDevolucao = Make<db::TQuery>();
  qrySetorOcorrenciaDevolucao->Name = QStringLiteral("qrySetorOcorrenciaDevolucao");
  qrySetorOcorrenciaDevolucao->SQL.SetText(QStringLiteral(
      "SELECT /*PRG#5134*/ S.ID_SETOR_OCORRENCIA_DEVOLUCAO, S.DESCRICAO FROM KOLVA_VEN.SETOR_OCORRENCIA_DEVOLUCAO S "
      "ORDER BY S.DESCRICAO"));
  dsSetorOcorrenciaDevolucao = Make<db::TDataSource>(qrySetorOcorrenciaDevolucao);

  auto rotulo = [this](const QString& t, int x, int y) {
    auto* l = new ui::TLabel(this, QString(), t);
    l->SetBounds(x, y, 160, 16);
  };
  rotulo(QStringLiteral("Código"), 8, 48);
  DBEditCodigo = new ui::TDBEdit(this, QStringLiteral("DBEditCodigo"));
  DBEditCodigo->SetDataSource(ds);
  DBEditCodigo->SetDataField(QStringLiteral("CODIGO_MOTIVO_DEVOLUCAO_VENDA"));
  // The code is the key assigned on insert, so it is shown but not typed.
  DBEditCodigo->SetReadOnly(true);
  DBEditCodigo->SetTabStop(false);
  DBEditCodigo->SetBounds(8, 64, 80, 24);
  rotulo(QStringLiteral("Descrição"), 96, 48);
  DBEdit1 = new ui::TDBEdit(this, QStringLiteral("DBEdit1"));
  DBEdit1->SetDataSource(ds);
  DBEdit1->SetDataField(QStringLiteral("DESCRICAO"));
  DBEdit1->SetBounds(96, 64, 400, 24);
  auto caixa = [this, ds](const QString& nome, const QString& texto, const QString& campo, int x, int y) {
    auto* c = new ui::TDBCheckBox(this, nome, texto);
    // These texts match the 0/1 stored in the flag columns, which Ligado and the DECODE
    // expressions also rely on.
    c->ValueChecked = QStringLiteral("1");
    c->ValueUnchecked = QStringLiteral("0");
    c->SetDataSource(ds);
    c->SetDataField(campo);
    c->SetBounds(x, y, 260, 20);
    return c;
  };
  ckbQuebraPeso = caixa(QStringLiteral("ckbQuebraPeso"), QStringLiteral("Quebra de Peso"), QStringLiteral("QUEBRA_PESO"), 8, 96);
  ckbConfirmar = caixa(QStringLiteral("ckbConfirmar"), QStringLiteral("Confirmar Motivo na Recepção Física"),
                       QStringLiteral("CONFIRMAR_MOTIVO"), 8, 120);
  rotulo(QStringLiteral("Setor Ocorrência"), 8, 146);
  cmbSetorOcorrenciaDevolucao = new ui::TDBLookupComboBox(this, QStringLiteral("cmbSetorOcorrenciaDevolucao"));
  cmbSetorOcorrenciaDevolucao->KeyField = QStringLiteral("ID_SETOR_OCORRENCIA_DEVOLUCAO");
  cmbSetorOcorrenciaDevolucao->ListField = QStringLiteral("DESCRICAO");
  // Two sources meet here: the choices come from the sector query, while the picked ID is written
  // to the reason's row through the list's source.
  cmbSetorOcorrenciaDevolucao->SetListSource(dsSetorOcorrenciaDevolucao);
  cmbSetorOcorrenciaDevolucao->SetDataSource(ds);
  cmbSetorOcorrenciaDevolucao->SetDataField(QStringLiteral("ID_SETOR_OCORRENCIA_DEVOLUCAO"));
  cmbSetorOcorrenciaDevolucao->SetBounds(8, 162, 300, 24);
  ckbAtivo = caixa(QStringLiteral("ckbAtivo"), QStringLiteral("Ativo"), QStringLiteral("ATIVO"), 8, 196);
  FirstTabField = DBEdit1;
}

TF_MotivoDevolucaoDetalhe::~TF_MotivoDevolucaoDetalhe() {
  BeforeDestruction();
  if (F_MotivoDevolucaoDetalhe == this) F_MotivoDevolucaoDetalhe = nullptr;
}

void TF_MotivoDevolucaoDetalhe::FormShow(ui::TObject* Sender) {
  TF_DetailGrid2::FormShow(Sender);
  db::TQuery* q = Lista->Q_MotivoDevolucao;
  const bool inserindo = q->State() == db::TDataSetState::dsInsert;
  // Weight loss already set to 1 on an existing row is locked; a row holding 0, or one being
  // inserted, stays editable. The test runs on showing, so a box ticked now can still be unticked
  // until the window is next shown.
  ckbQuebraPeso->SetReadOnly(!inserindo && q->FieldByName(QStringLiteral("QUEBRA_PESO")).AsInteger() == 1);
  // Reopened on each showing so that sectors changed meanwhile appear; the combo is refreshed only
  // after the rows are there.
  qrySetorOcorrenciaDevolucao->Close();
  qrySetorOcorrenciaDevolucao->Open();
  cmbSetorOcorrenciaDevolucao->RefreshList();
}

void TF_MotivoDevolucaoDetalhe::FormClose(ui::TObject* Sender, ui::TCloseAction& Action) {
  TF_DetailGrid2::FormClose(Sender, Action);
  // The base handler runs first because it may set Action to caNone. The window then stays open
  // and still needs its sector rows and the current record, so nothing is closed or reread.
  if (Action == ui::caNone) return;
  qrySetorOcorrenciaDevolucao->Close();
  // Rereading applies the filter again: a reason whose "Ativo" was saved as 0 drops out of the
  // active list here.
  Lista->Reabre();
}
