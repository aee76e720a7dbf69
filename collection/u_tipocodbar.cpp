// Bar-code types, their field rows and the copy of a type to another bank.
#include "collection/u_tipocodbar.h"

#include "core/f_pesquisaglobal.h"
#include "core/u_kolva.h"
#include "core/u_kolva_janelas.h"
#include "platform/db/database.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/anchors.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

namespace {

// Callers keep the returned pointer only for captions that change later, such as the bank names in
// the copy dialog; fixed captions discard it.
ui::TLabel* Rotulo(QWidget* pai, const QString& texto, int x, int y, int w = 160) {
  auto* l = new ui::TLabel(pai, QString(), texto);
  l->SetBounds(x, y, w, 16);
  return l;
}

ui::TSpeedButton* Botao(QWidget* pai, const QString& nome, const QString& texto, int x, int y, int w = 90) {
  auto* b = new ui::TSpeedButton(pai, nome, texto);
  b->SetBounds(x, y, w, 26);
  return b;
}

// Shared by the check on leaving the field and the check before posting, so both report a bad name
// in the same words.
const QString kInvalido = QStringLiteral("Nome de Campo Inválido!");

}  // namespace

// ---- Column check and order numbers ----

namespace configboleto {

// Key columns of the payment table that must not be picked as a slip field. The name check and the
// search list both build their exclusion from here, so a column added to this list disappears from
// both at once.
const QStringList& ChavesModalidade() {
  static const QStringList chaves{QStringLiteral("ID_TITULO_PAGAR_MODALIDADE"), QStringLiteral("SEQUENCIAL_TITULO_PAGAR")};
  return chaves;
}

namespace {
// Gives the quoted form that NOT IN expects: 'ID_TITULO_PAGAR_MODALIDADE',
// 'SEQUENCIAL_TITULO_PAGAR'. The names are pasted into the SQL text, which works because they are
// constants of this code; typed text goes through a bind parameter instead.
QString ExcluiChaves() {
  QStringList l;
  for (const QString& c : ChavesModalidade()) l << QLatin1Char('\'') + c + QLatin1Char('\'');
  return l.join(QStringLiteral(", "));
}
}  // namespace

// A name is valid when it is a column of TITULO_PAGAR_MODALIDADE that the session can see and is
// not one of the keys. The match is exact: Oracle keeps unquoted names in upper case, so a
// lower-case entry fails, and so does one with a leading blank, since the trim serves only the
// empty test. A blank name is refused without a query.
bool CampoValido(const QString& nome) {
  if (nome.trimmed().isEmpty()) return false;
  try {
    db::TQuery q;
    q.SQL.SetText(QStringLiteral(
                      "SELECT COUNT(*) FROM ALL_TAB_COLUMNS\n"
                      " WHERE OWNER = 'KOLVA_FIN' AND TABLE_NAME = 'TITULO_PAGAR_MODALIDADE'\n"
                      "   AND COLUMN_NAME = :COLUMN_NAME AND COLUMN_NAME NOT IN (%1)")
                      .arg(ExcluiChaves()));
    q.ParamByName(QStringLiteral("COLUMN_NAME")).SetAsString(nome);
    q.Open();
    return q.Fields(0).AsInteger() == 1;
  } catch (const rtl::EAbort&) {
    // An abort is a silent cancel and must reach the caller as one. Other errors, such as a failed
    // query, count as an invalid name, so the caller shows its usual message.
    throw;
  } catch (...) {
    return false;
  }
}

// Returns one more than the highest order among the type's rows of kind 0: orders 1, 2 and 5 give
// 6, and gaps are not filled. With no rows, or with a null type, which matches nothing, NVL turns
// the missing maximum into 0 and the result is 1. It reads the table itself, so rows still waiting
// in a cached update are not counted.
int ProximaOrdem(const rtl::Variant& idTipoCodBar) {
  db::TQuery q;
  q.SQL.SetText(QStringLiteral(
      "SELECT NVL(MAX(ORDEM), 0) + 1 FROM KOLVA_FIN.CONFIG_BOLETO WHERE ID_TIPO_CODBAR = :ID_TIPO_CODBAR AND TIPO = 0"));
  q.ParamByName(QStringLiteral("ID_TIPO_CODBAR")).SetValue(idTipoCodBar);
  q.Open();
  return q.Fields(0).IsNull() ? 1 : q.Fields(0).AsInteger();
}

}  // namespace configboleto

// ---- Field window ----

TF_Config_Boleto::TF_Config_Boleto(ui::TComponent* AOwner, db::TDataSource* ds)
    : TF_DetailGrid2(AOwner, QStringLiteral("F_Config_Boleto")), ds_(ds) {
  SetCaption(QStringLiteral("Detalhes Pagamento Eletrônico"));
  resize(460, 300);
  BarraBotoes({B_Novo, B_Grava, B_Sair});
  auto* p = new ui::TPanel(this, QStringLiteral("Panel1"));
  p->SetBounds(0, 44, 460, 250);
  Rotulo(p, QStringLiteral("Ordem"), 8, 4);
  DBEdit_Ordem = Campo<ui::TDBEdit>(p, QStringLiteral("DBEdit_Ordem"), ds, QStringLiteral("ORDEM"), 8, 20, 60);
  Rotulo(p, QStringLiteral("Campo"), 76, 4);
  DBEdit_Campo = Campo<ui::TDBEdit>(p, QStringLiteral("DBEdit_Campo"), ds, QStringLiteral("NOME_CAMPO"), 76, 20, 250);
  b_campo = new ui::TSpeedButton(p, QStringLiteral("b_campo"), QStringLiteral("..."));
  b_campo->SetBounds(328, 20, 24, 24);
  b_campo->SetHint(QStringLiteral("Pesquisa Proprietário"));
  b_campo->OnClick = [this](ui::TObject* s) { b_campoClick(s); };
  // The button is tied to the edit as its lookup, while its click handler writes to the dataset
  // field and not to the edit.
  DBEdit_Campo->SetLookupButton(b_campo);
  DBEdit_Campo->OnExit = [this](ui::TObject* s) { DBEdit_CampoExit(s); };
  Rotulo(p, QStringLiteral("Descrição"), 8, 50);
  DBEdit_Descricao = Campo<ui::TDBEdit>(p, QStringLiteral("DBEdit_Descricao"), ds, QStringLiteral("DESCRICAO"), 8, 66, 344);
  Rotulo(p, QStringLiteral("Posição"), 8, 96);
  DBEdit_Posicao = Campo<ui::TDBEdit>(p, QStringLiteral("DBEdit_Posicao"), ds, QStringLiteral("POSICAO"), 8, 112, 80);
  Rotulo(p, QStringLiteral("Tamanho"), 96, 96);
  DBEdit_Tamanho = Campo<ui::TDBEdit>(p, QStringLiteral("DBEdit_Tamanho"), ds, QStringLiteral("TAMANHO"), 96, 112, 80);
  RG_Tipo = new ui::TDBRadioGroup(p, QStringLiteral("RG_Tipo"), QStringLiteral(" Tipo "));
  RG_Tipo->SetItems({QStringLiteral("Código Barra"), QStringLiteral("Linha Digitável")});
  // Paired by position with the captions above: 0 is stored for the bar code and 1 for the typed
  // line. ProximaOrdem and the defaults of a new row rely on 0 being the bar code, so the items
  // cannot be reordered without their values.
  RG_Tipo->Values = {QStringLiteral("0"), QStringLiteral("1")};
  RG_Tipo->SetDataSource(ds);
  RG_Tipo->SetDataField(QStringLiteral("TIPO"));
  RG_Tipo->SetBounds(8, 144, 344, 70);
  // Entry starts at the field name and not at the order, because a new row already arrives with
  // its order filled in.
  FirstTabField = DBEdit_Campo;
}

void TF_Config_Boleto::b_campoClick(ui::TObject*) {
  if (!F_PesquisaGlobal) return;
  if (DBEdit_Campo->CanFocus()) DBEdit_Campo->SetFocus();
  QStringList chaves;
  for (const QString& c : configboleto::ChavesModalidade()) chaves << QLatin1Char('\'') + c + QLatin1Char('\'');
  // The search window is shared by several callers and keeps what the last one set, so the SQL,
  // the result column and the word search flag are set again before each use.
  F_PesquisaGlobal->Query.Close();
  F_PesquisaGlobal->Query.SQL.SetText(QStringLiteral(
                                          "SELECT COLUMN_NAME \"Nome do Campo\" FROM ALL_TAB_COLUMNS\n"
                                          " WHERE OWNER = 'KOLVA_FIN' AND TABLE_NAME = 'TITULO_PAGAR_MODALIDADE'\n"
                                          "   AND COLUMN_NAME NOT IN (%1)\n"
                                          " ORDER BY COLUMN_ID")
                                          .arg(chaves.join(QStringLiteral(", "))));
  // The result column is counted from 1, and this query has just one. Word search stays off
  // because the SQL has no :wordsearch parameter, unlike the bank search in the copy dialog.
  F_PesquisaGlobal->ResultField = 1;
  F_PesquisaGlobal->WordSearch = false;
  rtl::Variant nome;
  F_PesquisaGlobal->Open(nome);
  if (nome.isNull()) return;
  db::TDataSet* d = ds_->DataSet();
  // A dataset takes field values only while editing or inserting, so a row that is merely being
  // browsed is put into edit first. A cancelled search has already returned above and leaves the
  // row as it was.
  if (!Editando(*d)) d->Edit();
  d->FieldByName(QStringLiteral("NOME_CAMPO")).SetAsString(nome.toString());
}

void TF_Config_Boleto::DBEdit_CampoExit(ui::TObject*) {
  db::TDataSet* d = ds_->DataSet();
  if (!d || !d->Active()) return;
  const db::TField& campo = d->FieldByName(QStringLiteral("NOME_CAMPO"));
  // A blank name is let through so that the clerk can leave the field or close the window;
  // Q_Config_BoletoBeforePost still checks it when the row is posted.
  if (Vazio(campo)) return;
  if (!configboleto::CampoValido(campo.AsString())) {
    // The silent abort stops a save that ran this check, so that its own check does not say it again.
    ui::MessageDlg(kInvalido, ui::mtError, ui::mbOK);
    rtl::Abort();
  }
  db::TField& descricao = d->FieldByName(QStringLiteral("DESCRICAO"));
  // The column name becomes the description only on a new row whose description is still blank, so
  // neither typed text nor the description of an existing row is overwritten.
  if (d->State() == db::TDataSetState::dsInsert && Vazio(descricao)) descricao.SetAsString(campo.AsString());
}

// ---- Type window ----

TF_TipoCodBar::TF_TipoCodBar(ui::TComponent* AOwner, db::TDataSource* ds)
    : TF_DetailGrid2(AOwner, QStringLiteral("F_TipoCodBar")), ds_(ds) {
  SetCaption(QStringLiteral("Tipo de CodBar"));
  resize(640, 480);
  BarraBotoes({B_Novo, B_Grava, B_Sair});
  auto* cab = new ui::TPanel(this, QStringLiteral("Panel_Cabecalho"));
  cab->SetBounds(0, 44, 640, 56);
  Rotulo(cab, QStringLiteral("Código"), 8, 4);
  DBEdit_Codigo = Campo<ui::TDBEdit>(cab, QStringLiteral("DBEdit_Codigo"), ds, QStringLiteral("ID_TIPO_CODBAR"), 8, 20, 70);
  DBEdit_Codigo->SetReadOnly(true);
  DBEdit_Codigo->SetTabStop(false);
  DBEdit_Codigo->SetColor(ui::clMenu);
  Rotulo(cab, QStringLiteral("Descrição"), 86, 4);
  DBEdit_Descricao = Campo<ui::TDBEdit>(cab, QStringLiteral("DBEdit_Descricao"), ds, QStringLiteral("DESCRICAO"), 86, 20, 400);
  DBCheckBox_Padrao = new ui::TDBCheckBox(cab, QStringLiteral("DBCheckBox_Padrao"), QStringLiteral("Padrão"));
  DBCheckBox_Padrao->ValueChecked = QStringLiteral("1");
  DBCheckBox_Padrao->ValueUnchecked = QStringLiteral("0");
  DBCheckBox_Padrao->SetDataSource(ds);
  DBCheckBox_Padrao->SetDataField(QStringLiteral("CODIGO_BARRA_PADRAO"));
  DBCheckBox_Padrao->SetBounds(496, 22, 100, 20);
  FirstTabField = DBEdit_Descricao;

  // The field rows of the type.
  Q_Config_Boleto = Make<db::TQuery>();
  Q_Config_Boleto->Name = QStringLiteral("Q_Config_Boleto");
  // Rows are read from a view, which also supplies the kind's name (DESCRICAO_TIPO) for the grid,
  // but written to the CONFIG_BOLETO table through the update statements below. A new column that
  // can be edited therefore has to be in the view and in both the insert and the update statement.
  Q_Config_Boleto->SQL.SetText(QStringLiteral(
      "SELECT C.* FROM KOLVA_FIN.V_CONFIG_BOLETO C WHERE C.ID_TIPO_CODBAR = :ID_TIPO_CODBAR ORDER BY C.TIPO, C.ORDEM"));
  // With cached updates a posted row stays in memory until the updates are applied; only then do
  // the insert, update and delete statements below run.
  Q_Config_Boleto->CachedUpdates = true;
  Upd_Config_Boleto = Make<db::TUpdateSQL>();
  Upd_Config_Boleto->Name = QStringLiteral("Upd_Config_Boleto");
  Upd_Config_Boleto->InsertSQL.SetText(QStringLiteral(
      "INSERT INTO KOLVA_FIN.CONFIG_BOLETO (CODIGO_BANCO, SEQUENCIAL_CONFIG_BOLETO, ID_TIPO_CODBAR, ORDEM, DESCRICAO, "
      "NOME_CAMPO, POSICAO, TAMANHO, TIPO)\n"
      "VALUES (:CODIGO_BANCO, :SEQUENCIAL_CONFIG_BOLETO, :ID_TIPO_CODBAR, :ORDEM, :DESCRICAO, :NOME_CAMPO, :POSICAO, "
      ":TAMANHO, :TIPO)"));
  // The OLD_ parameter carries the key as it was read, so the row is still found even if the key
  // itself is among the changed values.
  Upd_Config_Boleto->ModifySQL.SetText(QStringLiteral(
      "UPDATE KOLVA_FIN.CONFIG_BOLETO SET CODIGO_BANCO = :CODIGO_BANCO, SEQUENCIAL_CONFIG_BOLETO = :SEQUENCIAL_CONFIG_BOLETO, "
      "ID_TIPO_CODBAR = :ID_TIPO_CODBAR, ORDEM = :ORDEM, DESCRICAO = :DESCRICAO, NOME_CAMPO = :NOME_CAMPO, "
      "POSICAO = :POSICAO, TAMANHO = :TAMANHO, TIPO = :TIPO\n"
      "WHERE SEQUENCIAL_CONFIG_BOLETO = :OLD_SEQUENCIAL_CONFIG_BOLETO"));
  Upd_Config_Boleto->DeleteSQL.SetText(QStringLiteral(
      "DELETE FROM KOLVA_FIN.CONFIG_BOLETO WHERE SEQUENCIAL_CONFIG_BOLETO = :OLD_SEQUENCIAL_CONFIG_BOLETO"));
  // The link is needed in both directions: the update object takes its parameter values from the
  // query, and the query sends its cached changes through the update object.
  Upd_Config_Boleto->DataSet = Q_Config_Boleto;
  Q_Config_Boleto->UpdateObject = Upd_Config_Boleto;
  Q_Config_Boleto->AfterInsert = [this](db::TDataSet& d) { Q_Config_BoletoAfterInsert(d); };
  Q_Config_Boleto->BeforePost = [this](db::TDataSet& d) { Q_Config_BoletoBeforePost(d); };
  DS_Config_Boleto = Make<db::TDataSource>(Q_Config_Boleto);

  // Grid of the rows grouped by kind (each kind named on its first row), then by order; read-only.
  Grid_Config = new ui::TDBGrid(this, QStringLiteral("Grid_Config"));
  Grid_Config->SetBounds(0, 104, 540, 370);
  Grid_Config->SetDataSource(DS_Config_Boleto);
  Grid_Config->SetReadOnly(true);
  auto& cols = Grid_Config->Columns();
  cols.Add(QStringLiteral("DESCRICAO_TIPO"), QStringLiteral("Tipo"), 120)->GroupRuns = true;
  cols.Add(QStringLiteral("ORDEM"), QStringLiteral("Ordem"), 50);
  cols.Add(QStringLiteral("NOME_CAMPO"), QStringLiteral("Campo"), 150);
  cols.Add(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição Campo"), 150);
  cols.Add(QStringLiteral("POSICAO"), QStringLiteral("Posição"), 55);
  cols.Add(QStringLiteral("TAMANHO"), QStringLiteral("Tamanho"), 55);
  Grid_Config->OnDblClick = [this](ui::TObject* s) { b_modificaClick(s); };
  b_adiciona = Botao(this, QStringLiteral("b_adiciona"), QStringLiteral("Adiciona"), 546, 104);
  b_modifica = Botao(this, QStringLiteral("b_modifica"), QStringLiteral("Modifica"), 546, 134);
  b_exclui = Botao(this, QStringLiteral("b_exclui"), QStringLiteral("Exclui"), 546, 164);
  b_adiciona->OnClick = [this](ui::TObject* s) { b_adicionaClick(s); };
  b_modifica->OnClick = [this](ui::TObject* s) { b_modificaClick(s); };
  b_exclui->OnClick = [this](ui::TObject* s) { b_excluiClick(s); };

  // Has to come after DS_Config_Boleto is made, because the field window binds its edits to that
  // source in its constructor. AfterConstruction is called by hand, since a plain new runs the
  // constructor and nothing more.
  F_Config_Boleto = new TF_Config_Boleto(this, DS_Config_Boleto);
  F_Config_Boleto->AfterConstruction();

  // The delete of a type removes its field rows in the same transaction, after both confirmations.
  OnCommit = [this](bool exclusao) {
    // idTipoExcluido_ is set only while ExcluiTipo runs, so ordinary saves, and deletes started in
    // another way, leave the field rows alone.
    if (!exclusao || idTipoExcluido_.isNull()) return;
    db::TQuery q;
    q.SQL.SetText(QStringLiteral("DELETE KOLVA_FIN.CONFIG_BOLETO\nWHERE ID_TIPO_CODBAR = :ID_TIPO_CODBAR"));
    q.ParamByName(QStringLiteral("ID_TIPO_CODBAR")).SetValue(idTipoExcluido_);
    q.ExecSQL();
  };
  // The main area takes the room the window gains when the clerk enlarges it.
  ui::TakesTheRoom(Grid_Config);
}

// Called here, while the object is still a complete TF_TipoCodBar, so that virtual calls made
// during the teardown reach this class's overrides; from the base destructor they no longer would.
TF_TipoCodBar::~TF_TipoCodBar() { BeforeDestruction(); }

void TF_TipoCodBar::FormDestroy(ui::TObject* Sender) {
  TF_DetailGrid2::FormDestroy(Sender);
  if (F_Config_Boleto) {
    TF_Config_Boleto* f = F_Config_Boleto;
    // The member is cleared before the window is freed, so code that runs during the teardown
    // finds null, and a second call skips the free.
    F_Config_Boleto = nullptr;
    ui::FreeAndNil(f);
  }
}

void TF_TipoCodBar::FormShow(ui::TObject* Sender) {
  TF_DetailGrid2::FormShow(Sender);
  // The constructor leaves the field query closed; the rows are loaded here for whichever type is
  // current when the window is shown.
  AbreCampos();
}

// Loads the field rows of the current type. The query is closed first because a new parameter
// value takes effect only on the next Open. Without an open type dataset the parameter is null,
// and since a comparison with null matches no row in SQL, the grid is simply empty.
void TF_TipoCodBar::AbreCampos() {
  Q_Config_Boleto->Close();
  db::TDataSet* t = ds_->DataSet();
  Q_Config_Boleto->ParamByName(QStringLiteral("ID_TIPO_CODBAR"))
      .SetValue(t && t->Active() ? t->FieldValue(QStringLiteral("ID_TIPO_CODBAR")) : rtl::Variant());
  Q_Config_Boleto->Open();
}

// Opens the field window on a new row or on the current one, with the type saved beforehand. A
// type that is still being inserted must be stored before field rows can refer to it. Afterwards
// the rows are read again, since an edit may have changed the kind or order they are sorted by.
void TF_TipoCodBar::AbreCampo(bool novo) {
  db::TDataSet* tipo = ds_->DataSet();
  if (Editando(*tipo)) Grava();
  // The save leaves the type in browse state; Edit puts it back under change while its field rows
  // are worked on.
  if (tipo->State() == db::TDataSetState::dsBrowse) tipo->Edit();
  // The key is noted before the window opens, because the insert and the reload both move the
  // cursor. Locate then returns to this row, so after an addition the row that was current before
  // is selected, not the new one. The value is null when the grid was empty, and then no search is
  // made.
  const rtl::Variant atual =
      Q_Config_Boleto->IsEmpty() ? rtl::Variant() : Q_Config_Boleto->FieldValue(QStringLiteral("SEQUENCIAL_CONFIG_BOLETO"));
  if (novo) F_Config_Boleto->NovoRegistro(Q_Config_Boleto);
  else F_Config_Boleto->AlteraRegistro(Q_Config_Boleto);
  AbreCampos();
  if (!atual.isNull()) Q_Config_Boleto->Locate(QStringLiteral("SEQUENCIAL_CONFIG_BOLETO"), {atual});
}

void TF_TipoCodBar::b_adicionaClick(ui::TObject*) { AbreCampo(true); }

void TF_TipoCodBar::b_modificaClick(ui::TObject*) {
  if (Q_Config_Boleto->IsEmpty()) return;
  AbreCampo(false);
}

void TF_TipoCodBar::b_excluiClick(ui::TObject*) {
  if (Q_Config_Boleto->IsEmpty()) return;
  F_Config_Boleto->ExcluiRegistro(Q_Config_Boleto);
  db::TDataSet* tipo = ds_->DataSet();
  if (tipo->State() == db::TDataSetState::dsBrowse) tipo->Edit();
}

// Fills the defaults of a new field row from the type it belongs to. It relies on AbreCampo having
// saved the type first, so that the id copied here is that of a stored row.
void TF_TipoCodBar::Q_Config_BoletoAfterInsert(db::TDataSet& d) {
  db::TDataSet* tipo = ds_->DataSet();
  const rtl::Variant id = tipo->FieldValue(QStringLiteral("ID_TIPO_CODBAR"));
  // The number is drawn as soon as the row is started, so an insert that is cancelled leaves a gap
  // in the sequence.
  d.FieldByName(QStringLiteral("SEQUENCIAL_CONFIG_BOLETO")).SetAsFloat(ProximaSequencia(QStringLiteral("KOLVA_FIN.SQ_CONFIG_BOLETO")));
  d.FieldByName(QStringLiteral("ID_TIPO_CODBAR")).SetValue(id);
  // The row belongs to the type's bank, as the copy between banks writes it.
  d.FieldByName(QStringLiteral("CODIGO_BANCO")).SetValue(tipo->FieldValue(QStringLiteral("CODIGO_BANCO")));
  // Kind and order belong together: ProximaOrdem counts the rows of kind 0 only, so another
  // default kind here would need its own count.
  d.FieldByName(QStringLiteral("TIPO")).SetAsInteger(0);
  d.FieldByName(QStringLiteral("ORDEM")).SetAsInteger(configboleto::ProximaOrdem(id));
}

void TF_TipoCodBar::Q_Config_BoletoBeforePost(db::TDataSet& d) {
  // Runs on each post, whichever control started it, and so also covers a blank name, which the
  // check on leaving the field lets pass.
  if (!configboleto::CampoValido(d.FieldByName(QStringLiteral("NOME_CAMPO")).AsString()))
    ui::Erro(kInvalido);
}

// Deletes the current type along with its field rows. If field rows exist, a first question asks
// about them, and any answer but Yes leaves everything untouched. ExcluiRegistro then deletes the
// type, and its commit calls the OnCommit handler set in the constructor, which removes the field
// rows by the id stored here.
void TF_TipoCodBar::ExcluiTipo(db::TQuery* Tipos) {
  if (!Tipos->Active() || Tipos->IsEmpty()) {
    ui::MessageDlgCaption(ui::kCaptionAdvertencia,
                          QStringLiteral("Não foi encontrado nenhum \"Tipo de CodBar\" para ser excluído!"), ui::mtWarning,
                          ui::mbOK);
    return;
  }
  const rtl::Variant id = Tipos->FieldValue(QStringLiteral("ID_TIPO_CODBAR"));
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("SELECT NVL(COUNT(*), 0) FROM KOLVA_FIN.CONFIG_BOLETO WHERE ID_TIPO_CODBAR = :ID_TIPO_CODBAR"));
  q.ParamByName(QStringLiteral("ID_TIPO_CODBAR")).SetValue(id);
  q.Open();
  const bool temCampos = !q.Fields(0).IsNull() && q.Fields(0).AsInteger() > 0;
  q.Close();
  if (temCampos &&
      ui::MessageDlgCaption(ui::kCaptionConfirmacao,
                            QStringLiteral("Existem registros de campos para esse tipo de CodBar.\rDeseja excluir eles para poder continuar?"),
                            ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
    return;
  idTipoExcluido_ = id;
  // The destructor clears the id on each way out, whether the delete went through, was declined or
  // threw. Were it left set, a later delete committed by this window would remove the field rows
  // of this type again.
  struct Limpa {
    rtl::Variant& v;
    ~Limpa() { v = rtl::Variant(); }
  } limpa{idTipoExcluido_};
  ExcluiRegistro(Tipos);
}

// ---- Copy dialog ----

QString SqlCopiaTipoCodBar() {
  // Copies one type with its field rows to another bank under fresh sequence numbers: a type with
  // 12 field rows yields one new type row and 12 new field rows. The new id is held in a variable
  // because the type and its field rows share it. If the source type is gone, the block does
  // nothing and raises no error. CODIGO_BARRA_PADRAO is not copied, so the source's default mark
  // is not taken over. The block does not commit; that is left to its caller.
  return QStringLiteral(
      "DECLARE /*PRG #3564*/\n"
      "  vExiste NUMBER;\n"
      "  vNovoTipo NUMBER;\n"
      "BEGIN\n"
      "  SELECT COUNT(*) INTO vExiste FROM KOLVA_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = :id_tipo_codbar_origem;\n"
      "  IF vExiste > 0 THEN\n"
      "    SELECT KOLVA_FIN.SQ_TIPO_CODBAR.NEXTVAL INTO vNovoTipo FROM DUAL;\n"
      "    INSERT INTO KOLVA_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO)\n"
      "      SELECT vNovoTipo, :Codigo_Banco_Destino, T.DESCRICAO FROM KOLVA_FIN.TIPO_CODBAR T\n"
      "       WHERE T.ID_TIPO_CODBAR = :id_tipo_codbar_origem;\n"
      "    FOR R IN (SELECT C.ORDEM, C.DESCRICAO, C.NOME_CAMPO, C.POSICAO, C.TAMANHO, C.TIPO\n"
      "                FROM KOLVA_FIN.CONFIG_BOLETO C WHERE C.ID_TIPO_CODBAR = :id_tipo_codbar_origem) LOOP\n"
      "      INSERT INTO KOLVA_FIN.CONFIG_BOLETO (SEQUENCIAL_CONFIG_BOLETO, CODIGO_BANCO, ID_TIPO_CODBAR, ORDEM, DESCRICAO,\n"
      "                                           NOME_CAMPO, POSICAO, TAMANHO, TIPO)\n"
      "      VALUES (KOLVA_FIN.SQ_CONFIG_BOLETO.NEXTVAL, :Codigo_Banco_Destino, vNovoTipo, R.ORDEM, R.DESCRICAO,\n"
      "              R.NOME_CAMPO, R.POSICAO, R.TAMANHO, R.TIPO);\n"
      "    END LOOP;\n"
      "  END IF;\n"
      "END;");
}

TF_Copia_Config_Boleto::TF_Copia_Config_Boleto(ui::TComponent* AOwner)
    : TFilter(AOwner, QStringLiteral("F_Copia_Config_Boleto")) {
  SetCaption(QStringLiteral("Copiar Configuração do Boleto de um Banco para Outro"));
  resize(520, 200);
  Rotulo(this, QStringLiteral("Banco Origem"), 8, 50, 100);
  // This label and lblTipoCodBar start empty and only inform the clerk. The copy itself goes by
  // idTipoCodBarOrigem, so whoever opens the dialog sets that id and the captions together.
  lblBancoOrigem = Rotulo(this, QString(), 110, 50, 380);
  lblBancoOrigem->setObjectName(QStringLiteral("lblBancoOrigem"));
  Rotulo(this, QStringLiteral("Tipo CodBar"), 8, 76, 100);
  lblTipoCodBar = Rotulo(this, QString(), 110, 76, 380);
  lblTipoCodBar->setObjectName(QStringLiteral("lblTipoCodBar"));
  Rotulo(this, QStringLiteral("Banco Destino"), 8, 108, 100);
  edtBancoDestino = new ui::TNumEdit(this, QStringLiteral("edtBancoDestino"));
  edtBancoDestino->Decimals = 0;
  edtBancoDestino->SetBounds(110, 104, 70, 24);
  b_banco = new ui::TSpeedButton(this, QStringLiteral("b_banco"), QStringLiteral("..."));
  b_banco->SetBounds(182, 104, 24, 24);
  b_banco->OnClick = [this](ui::TObject* s) { b_bancoClick(s); };
  edtBancoDestino->SetLookupButton(b_banco);
  edtBancoDestino->OnExit = [this](ui::TObject* s) { edtBancoDestinoExit(s); };
  lblNomeBancoDestino = Rotulo(this, QString(), 212, 108, 280);
  lblNomeBancoDestino->setObjectName(QStringLiteral("lblNomeBancoDestino"));
  // OK and Cancela at the window's foot, not where the base places them for its own size.
  B_OK->SetBounds(340, 164, 80, 26);
  B_Cancela->SetBounds(430, 164, 80, 26);
}

void TF_Copia_Config_Boleto::b_bancoClick(ui::TObject*) {
  if (!F_PesquisaGlobal) return;
  if (edtBancoDestino->CanFocus()) edtBancoDestino->SetFocus();
  F_PesquisaGlobal->Query.Close();
  F_PesquisaGlobal->Query.SQL.SetText(QStringLiteral(
      "SELECT nome \"Nome\", codigo_banco \"Código\" FROM KOLVA_FIN.Banco WHERE nome like :wordsearch ORDER BY nome"));
  // The search shows the name first, but the second column, the bank code, is what comes back.
  // Word search is on because the SQL filters by :wordsearch.
  F_PesquisaGlobal->ResultField = 2;
  F_PesquisaGlobal->WordSearch = true;
  rtl::Variant codigo;
  F_PesquisaGlobal->Open(codigo);
  if (codigo.isNull()) return;
  edtBancoDestino->SetText(codigo.toString());
  // Setting the text from code is not the same as leaving the field, so the exit handler is called
  // directly to refresh the bank's name.
  edtBancoDestinoExit(edtBancoDestino);
}

void TF_Copia_Config_Boleto::edtBancoDestinoExit(ui::TObject*) {
  const QString t = edtBancoDestino->Text().trimmed();
  if (t.isEmpty()) {
    // Without this, the name of the bank entered before would stay beside an empty code.
    lblNomeBancoDestino->SetCaption(QString());
    return;
  }
  lblNomeBancoDestino->SetCaption(BuscaValor(QStringLiteral("KOLVA_FIN.Banco"), QStringLiteral("NOME"),
                                             QStringLiteral("CODIGO_BANCO"), QString(),
                                             rtl::Variant(static_cast<double>(edtBancoDestino->Value())))
                                      .toString());
}

// Checks the destination bank and copies the type in one transaction. The bank is looked up again
// here and not judged by the name label, which is refreshed only when the field is left or a
// search returns.
void TF_Copia_Config_Boleto::B_OKClick(ui::TObject* Sender) {
  TFilter::B_OKClick(Sender);
  const QString digitado = edtBancoDestino->Text().trimmed();
  const double destino = edtBancoDestino->Value();
  // The blank test uses the typed text, because a plain number cannot tell an empty field from an
  // entered one.
  const bool existe = !digitado.isEmpty() &&
                      !BuscaValor(QStringLiteral("KOLVA_FIN.Banco"), QStringLiteral("CODIGO_BANCO"),
                                  QStringLiteral("CODIGO_BANCO"), QString(), rtl::Variant(destino))
                           .isNull();
  if (!existe) {
    ui::MessageDlgCaption(ui::kCaptionAdvertencia,
                          QStringLiteral("Banco Destino informado (") + digitado + QStringLiteral(") não encontrado !") +
                              QStringLiteral("\r") + QStringLiteral("Informe um Banco válido!"),
                          ui::mtWarning, ui::mbOK);
    return;
  }
  db::TQuery q;
  db::TDatabase& base = q.Database();
  // A transaction that is already open is joined and not nested. The commit or rollback below then
  // ends that one too, including work done in it before this dialog.
  if (!base.InTransaction()) base.StartTransaction();
  try {
    q.SQL.SetText(SqlCopiaTipoCodBar());
    q.ParamByName(QStringLiteral("id_tipo_codbar_origem")).SetAsFloat(idTipoCodBarOrigem);
    q.ParamByName(QStringLiteral("Codigo_Banco_Destino")).SetAsFloat(destino);
    q.ExecSQL();
  } catch (const std::exception& e) {
    if (base.InTransaction()) base.Rollback();
    QString texto;
    // The library's own exceptions carry their message as a QString, which is used as it stands;
    // for others the bytes of what() are read as UTF-8.
    if (auto* re = dynamic_cast<const rtl::Exception*>(&e)) texto = re->message();
    else texto = QString::fromUtf8(e.what());
    ui::MessageDlgCaption(ui::kCaptionAdvertencia, QStringLiteral("Problemas ao Copiar Tipo. Processo Cancelado!\r\r") + texto,
                          ui::mtWarning, ui::mbOK);
  }
  // Reached after a failure as well, but by then the rollback has ended the transaction, so the
  // test skips the commit.
  if (base.InTransaction()) base.Commit();
}
