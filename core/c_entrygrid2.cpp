// The list window base.
#include "core/c_entrygrid2.h"

#include <memory>

#include "core/f_filtroglobal.h"
#include "core/f_listagem.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"

namespace {

// Marks where the base statement ends and the sort clause begins. OrdenaTexto cuts the text here
// and writes the marker back, so a new sort replaces the old one. It is an SQL comment, so the
// database ignores it. CliqueTituloOrdena in c_global_form.cpp looks for the same text as a
// literal, so the two spellings must stay equal.
const QString kOrder = QStringLiteral("/* Clausula ORDER BY */");

// Makes a quoted SQL identifier, doubling inner quotes so that they don't end the name early: A"B
// becomes "A""B". A quoted name is matched with its letter case, so nome must be spelled as the
// query returns it.
QString Aspas(const QString& nome) {
  QString f = nome;
  f.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + f + QLatin1Char('"');
}

// The size is fixed at 70 by 36, so callers step left by 72 (2, 74, 146). After a separator they
// add 8 more: 146 + 72 + 8 = 226, and 298 + 72 + 8 = 378.
ui::TSpeedButton* Botao(ui::TToolBar* bar, const QString& name, const QString& caption, const QString& hint, int left) {
  auto* b = new ui::TSpeedButton(bar, name, caption);
  b->SetHint(hint);
  b->SetBounds(left, 2, 70, 36);
  return b;
}

// Sorts the column's query; returns it (nullptr when the column's dataset is not a query).
db::TQuery* Ordena(ui::TColumn* Column, bool alterna, QString* campoSql) {
  if (!Column) return nullptr;
  db::TField* field = Column->Field();
  // A column may have no field bound; its dataset then comes from the grid, and the name from the
  // column's own FieldName below.
  db::TDataSet* ds = field ? field->DataSet() : (Column->Grid() ? Column->Grid()->DataSet() : nullptr);
  auto* q = dynamic_cast<db::TQuery*>(ds);
  // The cast also gives nullptr for a null dataset, so both cases leave here before anything has
  // been closed or changed.
  if (!q) return nullptr;
  const QString campo = field ? field->FieldName() : Column->FieldName;
  ui::THourGlass wait;
  // Joining the lines leaves no break after the last one and gives OrdenaTexto a single text in
  // which to search for the marker.
  const QString S = q->SQL.lines().join(QLatin1Char('\n'));
  q->Close();
  q->SQL.SetText(entrygrid::OrdenaTexto(S, campo, alterna));
  q->Open();
  // Filled only after the query has opened again; on the early returns the caller's string keeps
  // its old value, so test the returned query first.
  if (campoSql) *campoSql = Aspas(campo);
  return q;
}

}  // namespace

namespace entrygrid {

// Example with campo NOME and alterna true: SELECT * FROM T becomes SELECT * FROM (SELECT * FROM
// T) X, then the marker line, then ORDER BY "NOME" ASC with its tag. A second call keeps
// everything before the marker and writes DESC; a third finds no ASC tag and returns to ASC.
// Another field starts at ASC.
QString OrdenaTexto(const QString& S, const QString& campo, bool alterna) {
  const QString F = Aspas(campo);
  QString direcao;
  // The current direction is kept nowhere but in the SQL text, as the tag after the field. With
  // alterna false no direction is written, which SQL reads as ascending, and a toggling call that
  // follows starts at ASC.
  if (alterna)
    direcao = S.contains(QStringLiteral("ORDER BY ") + F + QStringLiteral(" ASC /* ORDER ASC */"))
                  ? QStringLiteral(" DESC /* ORDER DESC */")
                  : QStringLiteral(" ASC /* ORDER ASC */");
  // Only a statement without the marker is wrapped, which lets the sort name any result column.
  // One that has the marker is cut there instead, so repeated sorts don't nest subqueries.
  const int m = S.indexOf(kOrder);
  QString base = m >= 0 ? S.left(m) : QStringLiteral("SELECT * FROM (") + S + QStringLiteral(") X");
  while (base.endsWith(QLatin1Char('\n'))) base.chop(1);
  // The breaks at the end of base were removed above, so sorting many times adds no blank lines
  // before the marker.
  return base + QLatin1Char('\n') + kOrder + QLatin1Char('\n') + QStringLiteral("ORDER BY ") + F + direcao;
}

}  // namespace entrygrid

void OrdenaQuery(ui::TDBGrid*, ui::TColumn* Column) { Ordena(Column, false, nullptr); }

TF_EntryGrid2::TF_EntryGrid2(ui::TComponent* AOwner, const QString& name) : TForm(AOwner, name) {
  KeyPreview = true;
  EnterRule = ui::erAlwaysNext;
  Position = ui::poScreenCenter;
  resize(760, 480);
  Panel_ToolBar = new ui::TPanel(this, QStringLiteral("Panel_ToolBar"));
  Panel_ToolBar->SetBounds(0, 0, 760, 42);
  ToolBar1 = new ui::TToolBar(Panel_ToolBar, QStringLiteral("ToolBar1"));
  ToolBar1->SetBounds(0, 0, 760, 42);
  ToolBar1->SetAlign(ui::alClient);
  B_Novo = Botao(ToolBar1, QStringLiteral("B_Novo"), QStringLiteral("&Novo"), QStringLiteral("Cria um novo registro"), 2);
  B_Altera = Botao(ToolBar1, QStringLiteral("B_Altera"), QStringLiteral("&Altera"), QStringLiteral("Altera o registro corrente"), 74);
  B_Exclui = Botao(ToolBar1, QStringLiteral("B_Exclui"), QStringLiteral("&Exclui"), QStringLiteral("Exclui o registro corrente"), 146);
  ToolBar1->AddSeparator(QStringLiteral("ToolButton1"));
  B_Filtro = Botao(ToolBar1, QStringLiteral("B_Filtro"), QStringLiteral("&Filtro"), QStringLiteral("Filtra os dados"), 226);
  B_Print = Botao(ToolBar1, QStringLiteral("B_Print"), QStringLiteral("&Imprime"), QStringLiteral("Imprime relatório de conferência"), 298);
  ToolBar1->AddSeparator(QStringLiteral("ToolButton2"));
  B_Sair = Botao(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"), 378);

  PopupMenu1 = new ui::TPopupMenu(this, QStringLiteral("PopupMenu1"));
  // The menu entries click the buttons instead of calling the handlers, so a shortcut and the
  // mouse take the same path and a handler replaced on a button serves both.
  Novo1 = PopupMenu1->Add(QStringLiteral("Novo1"), QStringLiteral("&Novo"), ui::TextToShortCut(QStringLiteral("Insert")),
                          [this](ui::TObject*) { B_Novo->Click(); });
  Altera1 = PopupMenu1->Add(QStringLiteral("Altera1"), QStringLiteral("&Altera"), ui::TextToShortCut(QStringLiteral("Alt+Enter")),
                            [this](ui::TObject*) { B_Altera->Click(); });
  Exclui1 = PopupMenu1->Add(QStringLiteral("Exclui1"), QStringLiteral("&Exclui"), ui::TextToShortCut(QStringLiteral("Ctrl+Del")),
                            [this](ui::TObject*) { B_Exclui->Click(); });
  PopupMenu1->AddSeparator(QStringLiteral("N1"));
  Filtro1 = PopupMenu1->Add(QStringLiteral("Filtro1"), QStringLiteral("&Filtro"), ui::TextToShortCut(QStringLiteral("Ctrl+F")),
                            [this](ui::TObject*) { B_Filtro->Click(); });
  Imprime1 = PopupMenu1->Add(QStringLiteral("Imprime1"), QStringLiteral("&Imprime"), ui::TextToShortCut(QStringLiteral("Ctrl+P")),
                             [this](ui::TObject*) { B_Print->Click(); });
  PopupMenu1->AddSeparator(QStringLiteral("N2"));
  Sair1 = PopupMenu1->Add(QStringLiteral("Sair1"), QStringLiteral("&Sair"), ui::TextToShortCut(QStringLiteral("Alt+F4")),
                          [this](ui::TObject*) { B_Sair->Click(); });
  PopupMenu1->AddSeparator(QStringLiteral("N3"));
  Permisses1 = PopupMenu1->Add(QStringLiteral("Permisses1"), QStringLiteral("Permissões"));
  SetPopupMenu(PopupMenu1);

  // The lambdas call virtual methods when clicked, after construction has finished, so a
  // descendant's override is the one that runs.
  B_Novo->OnClick = [this](ui::TObject* s) { B_NovoClick(s); };
  B_Altera->OnClick = [this](ui::TObject* s) { B_AlteraClick(s); };
  B_Exclui->OnClick = [this](ui::TObject* s) { B_ExcluiClick(s); };
  B_Filtro->OnClick = [this](ui::TObject* s) { B_FiltroClick(s); };
  B_Print->OnClick = [this](ui::TObject* s) { B_PrintClick(s); };
  B_Sair->OnClick = [this](ui::TObject* s) { B_SairClick(s); };
}

TF_EntryGrid2::~TF_EntryGrid2() = default;

void TF_EntryGrid2::FormKeyPress(ui::TObject*, QChar& Key) { ApplyEnterRule(Key, ui::erAlwaysNext); }

// A descendant sets MainTable before the window shows, and MainTableFiltro too when the filter
// works on another query; otherwise both are the same query.
void TF_EntryGrid2::FormShow(ui::TObject*) {
  if (!MainTableFiltro) MainTableFiltro = MainTable;
  // Taken before the query is opened below. Filtra hands this text to the filter builder and
  // AtualizaValueFields wraps it to read one row again.
  if (MainTableFiltro) SQL_INICIAL_Filtro = MainTableFiltro->SQL.Text();
  ui::Application().ProcessMessages();
  {
    db::TQuery q;
    // NVL turns an unset flag into 0, and only 1 takes a right away. DUAL gives one row, so the
    // fields are read without a test for an empty result.
    q.SQL.Add(QStringLiteral("SELECT NVL(kolva.pkg_kolva.get_NO_INSERT,0) NO_INSERT, NVL(kolva.pkg_kolva.get_NO_UPDATE,0) "
                             "NO_UPDATE, NVL(kolva.pkg_kolva.get_NO_DELETE,0) NO_DELETE from DUAL"));
    q.Open();
    NO_Insert = q.FieldByName(QStringLiteral("NO_INSERT")).AsInteger() == 1;
    NO_Update = q.FieldByName(QStringLiteral("NO_UPDATE")).AsInteger() == 1;
    NO_Delete = q.FieldByName(QStringLiteral("NO_DELETE")).AsInteger() == 1;
  }
  B_Novo->SetEnabled(!NO_Insert);
  B_Exclui->SetEnabled(!NO_Delete);
  // Without the update right the button stays enabled and only its caption changes, so a record
  // can still be opened for viewing.
  B_Altera->SetCaption(NO_Update ? QStringLiteral("&Visualiza") : QStringLiteral("&Altera"));
  // Menu entries have their own enabled state, so they copy the buttons' after the rights have
  // been applied.
  Novo1->SetEnabled(B_Novo->Enabled());
  Altera1->SetEnabled(B_Altera->Enabled());
  Exclui1->SetEnabled(B_Exclui->Enabled());
  if (MainTable) MainTable->Open();
}

void TF_EntryGrid2::FormDestroy(ui::TObject*) {
  if (MainTable) MainTable->Close();
}

// Common path of the filter button (visible) and AplicaFiltro (hidden). The builder starts from
// the initial SQL plus the remembered criteria and order, so a new filter replaces the last one
// instead of being added to it.
void TF_EntryGrid2::Filtra(bool oculto, const QString& condicao) {
  if (!MainTableFiltro) return;
  const QString antes = MainTableFiltro->SQL.Text();
  std::unique_ptr<TF_FiltroGlobal> f(ui::Create<TF_FiltroGlobal>(this));
  f->SQL_MAINTABLE = SQL_INICIAL_Filtro;
  f->MemoWhere->SetText(ULTIMO_CRITERIO_Filtro);
  // A hidden run brings its own extra condition; a visible one carries on the last hidden one, so
  // the user's filter doesn't drop it.
  f->CONDICAO_EXTRA = oculto ? condicao : ULTIMA_CONDICAO_EXTRA;
  f->ListFieldOrderSelect->SetCommaText(ULTIMO_ORDER_BY_Filtro);
  const QString novo = f->Filtro(MainTableFiltro, oculto);
  // Everything needed from the builder is copied out before f.reset() destroys it, which happens
  // before the query runs again.
  const std::vector<TParametroFiltro> params = f->ParametersValues;
  const QString criterio = f->MemoWhere->Text();
  const QString ordem = f->ListFieldOrderSelect->CommaText();
  const QString extra = f->CONDICAO_EXTRA;
  f.reset();
  // The same statement (line breaks at the end and letter case aside): nothing changes.
  if (novo.trimmed().compare(antes.trimmed(), Qt::CaseInsensitive) == 0) return;
  // Reached only when the statement changed, so a run that changes nothing leaves the remembered
  // state as it was.
  ULTIMO_CRITERIO_Filtro = criterio;
  ULTIMO_ORDER_BY_Filtro = ordem;
  if (oculto) ULTIMA_CONDICAO_EXTRA = extra;
  ui::THourGlass wait;
  MainTableFiltro->Close();
  MainTableFiltro->SQL.SetText(novo);
  // Parameters belong to the statement, so they are filled after the new text is set and before
  // Open uses them. Names the statement doesn't have are skipped.
  for (const TParametroFiltro& p : params)
    if (db::TParam* q = MainTableFiltro->Params().FindParam(p.Nome)) {
      q->DataType = p.Tipo;
      q->Value = p.Valor;
    }
  MainTableFiltro->Open();
}

void TF_EntryGrid2::B_FiltroClick(ui::TObject*) { Filtra(false, QString()); }

void TF_EntryGrid2::AplicaFiltro(const QString& Condicao) { Filtra(true, Condicao); }

void TF_EntryGrid2::OnCliqueTitulo(ui::TColumn* Column) {
  QString campo;
  db::TQuery* q = Ordena(Column, true, &campo);
  // Remembers the sort field so that the next filter run starts with it; the direction is not
  // kept. The null test matters because MainTableFiltro may be null as well and would then equal a
  // failed sort.
  if (q && q == MainTableFiltro) ULTIMO_ORDER_BY_Filtro = campo;
}

void TF_EntryGrid2::B_PrintClick(ui::TObject*) {
  const QString titulo = QStringLiteral("Listagem ") + Caption();
  // The first grid that is set wins: Grid, then cxGridTV, then cxGridBandTV. With none of them
  // nothing is printed.
  if (Grid) {
    TF_Listagem rel;
    rel.CriaRelatorio(Grid);
    rel.QRLabel1->Caption = titulo;
    rel.Preview();
  } else if (cxGridTV) {
    TF_Listagem5 rel;
    rel.CriaRelatorio(cxGridTV, TVisaoGrid::vgTabela);
    rel.QRLabel1->Caption = titulo;
    rel.Preview();
  } else if (cxGridBandTV) {
    TF_Listagem5 rel;
    rel.CriaRelatorio(cxGridBandTV, TVisaoGrid::vgBandas);
    rel.QRLabel1->Caption = titulo;
    rel.Preview();
  }
}

void TF_EntryGrid2::AtualizaValueFields(const QString& pChaveUnica) {
  if (!MainTable || !MainTable->Active() || MainTable->IsEmpty()) return;
  db::TUpdateSQL* upd = MainTable->UpdateObject;
  // Copies taken before any change; restaura puts them back on both the normal and the failing
  // path.
  const rtl::TStringList modifyAntes = upd ? upd->ModifySQL : rtl::TStringList();
  const bool cachedAntes = MainTable->CachedUpdates;
  db::TQuery q;
  auto restaura = [&] {
    if (upd) upd->ModifySQL = modifyAntes;
    MainTable->CachedUpdates = cachedAntes;
  };
  try {
    q.SQL.Add(QStringLiteral("SELECT * FROM ( ") + SQL_INICIAL_Filtro + QStringLiteral(" )"));
    // A column name can't be a bind parameter, so it goes into the text and only its value is
    // bound. It must name a field of MainTable and should identify one row, since only the first
    // row returned is read.
    q.SQL.Add(QStringLiteral(" WHERE ") + pChaveUnica + QStringLiteral(" = :pChaveUnica"));
    // The initial SQL stands before the WHERE, so its parameters come first and match MainTable's
    // by position. With two of them, indexes 0 and 1 are copied and index 2 is pChaveUnica, which
    // takes the current row's value.
    for (int i = 0; i < q.Params().Count(); ++i) {
      db::TParam& p = q.Params()[i];
      if (p.Name.compare(QStringLiteral("pChaveUnica"), Qt::CaseInsensitive) == 0) {
        db::TField& f = MainTable->FieldByName(pChaveUnica);
        p.Value = f.Value();
        p.DataType = f.DataType();
      } else if (i < MainTable->Params().Count()) {
        p.Value = MainTable->Params()[i].Value;
        p.DataType = MainTable->Params()[i].DataType;
      }
    }
    q.Open();
    // When the row is no longer found, MainTable keeps the values it shows.
    if (!q.IsEmpty()) {
      if (upd) {
        upd->ModifySQL.Clear();
        upd->ModifySQL.Add(QStringLiteral("UPDATE DUAL SET DUMMY = DUMMY"));
      }
      // Only this row: posted outside the cache, through the statement that writes nothing, so the
      // other rows' pending changes stay pending.
      MainTable->CachedUpdates = false;
      MainTable->Edit();
      // Values are copied by position, not by name, so both queries must list their columns in the
      // same order. With 10 and 12 fields, the first 10 are copied.
      const int n = std::min(q.FieldCount(), MainTable->FieldCount());
      for (int i = 0; i < n; ++i) MainTable->Fields(i).SetValue(q.Fields(i).Value());
      MainTable->Post();
    }
  } catch (...) {
    // The edit is cancelled before the settings return, so a half-copied row can't be posted later
    // through the real update statement.
    if (MainTable->State() == db::TDataSetState::dsEdit) MainTable->Cancel();
    restaura();
    throw;
  }
  restaura();
}
