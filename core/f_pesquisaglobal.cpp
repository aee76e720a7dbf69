// The shared lookup windows.
#include "core/f_pesquisaglobal.h"

#include "core/f_filtroglobal.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/anchors.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

// Runs the shared lookup windows: each opens a query in a grid, lets the user narrow and sort it,
// and hands back a column of the chosen row. The pesquisa functions build the condition and order
// texts and splice them into the statement; the window classes collect the input and call them.
// TF_PesquisaGlobal leaves the statement alone and only feeds its WordSearch parameter, while the
// TF_PesquisaWrapped family puts the caller's SELECT in a subquery and rewrites the lines at two
// marker comments. The Open methods show the window modally and read the result before they close
// the query, since a closed query yields only null values.
TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;
TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;
TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;
TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {
// Both markers are SQL comments, so the statement stays valid while nothing follows them. They
// must stand on lines of their own, because TrocaCondicao and TrocaOrdem delete and insert whole
// lines.
const QString kWhere = QStringLiteral("/* Clausula WHERE */");
const QString kOrder = QStringLiteral("/* Clausula ORDER BY */");

// Takes the last matching line, so that a marker inside the caller's own SELECT is passed over in
// favour of the one the window appended after it. Gives -1 when no line holds the marker.
int UltimaLinha(const rtl::TStringList& sql, const QString& marca) {
  int r = -1;
  for (int i = 0; i < sql.Count(); ++i)
    if (sql[i].contains(marca)) r = i;
  return r;
}

// Doubles the quotes inside the value so that it stays one SQL text: D'Avila becomes 'D''Avila'.
QString Literal(const QString& v) {
  QString s = v;
  s.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// Field names of the query; ROWID removed when asked.
QStringList Campos(const db::TDataSet& q, bool semRowid) {
  QStringList l;
  for (int i = 0; i < q.FieldCount(); ++i) {
    const QString n = q.Fields(i).FieldName();
    if (semRowid && n.compare(QStringLiteral("ROWID"), Qt::CaseInsensitive) == 0) continue;
    l << n;
  }
  return l;
}
}  // namespace

namespace pesquisa {

// A quoted identifier is matched letter by letter by the database, so the name must have the exact
// case of the result column, as FieldName() supplies it.
QString Aspas(const QString& nome) {
  QString f = nome;
  f.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + f + QLatin1Char('"');
}

// The value is trimmed here, so spaces typed around it never count. With "Contendo", " ana " gives
// LIKE '%ana%' and an empty value gives LIKE '%%', which keeps every row where the column is not
// null. A % or _ typed by the user acts as a wildcard.
QString Predicado(const QString& operador, const QString& valor) {
  const QString v = valor.trimmed();
  if (operador == QStringLiteral("Contendo")) return QStringLiteral("LIKE ") + Literal(QLatin1Char('%') + v + QLatin1Char('%')) + QLatin1Char(' ');
  if (operador == QStringLiteral("Iniciado")) return QStringLiteral("LIKE ") + Literal(v + QLatin1Char('%')) + QLatin1Char(' ');
  if (operador == QStringLiteral("Finalizado")) return QStringLiteral("LIKE ") + Literal(QLatin1Char('%') + v) + QLatin1Char(' ');
  static const QStringList ops{QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="),
                               QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
  // Only the listed operators reach the statement.
  const QString op = ops.contains(operador) ? operador : QStringLiteral("=");
  return op + QLatin1Char(' ') + Literal(v) + QLatin1Char(' ');
}

// The letter case is applied to both sides, to the column by the SQL function and to the value
// here; changing only one side would stop matches. For NOME, "Iniciado", "ana" and Maiusculas the
// result is WHERE Upper("NOME") LIKE 'ANA%'.
QString CondicaoPesquisa(const QString& coluna, const QString& operador, const QString& valor, TCaixa caixa) {
  const QString c = Aspas(coluna);
  switch (caixa) {
    case TCaixa::Maiusculas:
      return QStringLiteral("WHERE Upper(") + c + QStringLiteral(") ") + Predicado(operador, valor.toUpper());
    case TCaixa::Minusculas:
      return QStringLiteral("WHERE Lower(") + c + QStringLiteral(") ") + Predicado(operador, valor.toLower());
    case TCaixa::Identico:
      break;
  }
  return QStringLiteral("WHERE ") + c + QLatin1Char(' ') + Predicado(operador, valor);
}

// Chooses the comparison by column type. Returns false with an empty linha when a number or date
// column gets a value that cannot be read as one; the caller must then leave the statement as it
// is.
bool CondicaoPesquisa(const QString& coluna, const QString& operador, const QString& valor, TCaixa caixa,
                      db::TFieldType tipo, QString& linha) {
  static const QStringList ops{QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="),
                               QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
  const bool data = tipo == db::TFieldType::ftDateTime;
  // The LIKE operators work on the text of the column whatever its type, so they take the text
  // route too. A numeric column must not take it with the comparison operators: inside Upper() its
  // values compare as texts, where '10' comes before '9'.
  if ((!filtro::Numerico(tipo) && !data) || !ops.contains(operador)) {
    linha = CondicaoPesquisa(coluna, operador, valor, caixa);
    return true;
  }
  if (data) {
    // a date column is compared with the typed date (and time, when one is typed), never as a text
    QString literal;
    if (!Data(valor, literal)) {
      linha.clear();
      return false;
    }
    linha = QStringLiteral("WHERE ") + Aspas(coluna) + QLatin1Char(' ') + operador + QLatin1Char(' ') + literal + QLatin1Char(' ');
    return true;
  }
  // The normalized number goes in without quotes and the column without Upper() or Lower(), so the
  // database compares numbers and the chosen letter case plays no part.
  QString numero;
  if (!filtro::Numero(valor, numero)) {
    linha.clear();
    return false;
  }
  linha = QStringLiteral("WHERE ") + Aspas(coluna) + QLatin1Char(' ') + operador + QLatin1Char(' ') + numero + QLatin1Char(' ');
  return true;
}

// Turns typed text into a TO_DATE literal with an explicit mask, so the result does not depend on
// the date format of the database session. "05/03/2024" gives TO_DATE('05/03/2024', 'DD/MM/YYYY').
// When the text is no date, literal stays empty and the result is false.
bool Data(const QString& valor, QString& literal) {
  literal.clear();
  const QString v = valor.trimmed();
  rtl::TDateTime d = 0;
  // A text with a colon is refused here even if the date parser accepts it, so that a typed time
  // is not silently dropped.
  if (rtl::TryStrToDate(v, d) && !v.contains(QLatin1Char(':'))) {
    literal = QStringLiteral("TO_DATE('") + rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), d) + QStringLiteral("', 'DD/MM/YYYY')");
    return true;
  }
  rtl::TDateTime dia = 0;
  // The part before the first space must be a date by itself, so a time alone does not pass.
  // "05/03/2024 14:30" passes both checks and is written with seconds, as 05/03/2024 14:30:00.
  if (v.contains(QLatin1Char(':')) && rtl::TryStrToDate(v.section(QLatin1Char(' '), 0, 0), dia) && rtl::TryStrToDateTime(v, d)) {
    literal = QStringLiteral("TO_DATE('") + rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), d) +
              QStringLiteral("', 'DD/MM/YYYY HH24:MI:SS')");
    return true;
  }
  return false;
}

QString DataInvalida(const QString& campo) {
  return QStringLiteral("Data inválida para o campo %1: informe uma data válida no formato DD/MM/AAAA (ex.: 05/03/2024).").arg(campo);
}

// Replaces the condition of the previous search instead of adding to it, and leaves the order
// lines below untouched. linhaWhere must be a complete clause that begins with WHERE, since
// nothing is put before it.
void TrocaCondicao(rtl::TStringList& sql, const QString& linhaWhere) {
  int w = UltimaLinha(sql, kWhere);
  const int o = UltimaLinha(sql, kOrder);
  if (w < 0) {
    // Without a WHERE marker the condition still has to come before the ordering, so it goes in at
    // the ORDER BY marker, or at the end when that is absent too.
    w = o >= 0 ? o : sql.Count();
  } else {
    const int fim = o > w ? o : sql.Count();
    for (int i = fim - 1; i >= w; --i) sql.Delete(i);
  }
  sql.Insert(w, kWhere);
  sql.Insert(w + 1, linhaWhere);
}

// Cuts everything from the ORDER BY marker to the end, so only one ordering exists at a time and
// the condition above it survives. The order is ascending each time; unlike OrdenaSQL, a second
// click on the same column does not reverse it.
void TrocaOrdem(rtl::TStringList& sql, const QString& coluna) {
  const int o = UltimaLinha(sql, kOrder);
  if (o >= 0)
    while (sql.Count() > o) sql.Delete(sql.Count() - 1);
  sql.Add(kOrder);
  sql.Add(QStringLiteral("ORDER BY ") + Aspas(coluna));
}

// Rebuilds a free-form statement with a new ordering, cutting it at the first "where" and the
// first "order by" found in any letter case. S must end with a line break, as OrdenaGridPorColuna
// passes it, because the last character is left out of the parts taken after those words.
QString OrdenaSQL(const QString& S, const QString& campo) {
  const QString F = Aspas(campo);
  const int w = S.indexOf(QStringLiteral("where"), 0, Qt::CaseInsensitive);
  const int o = S.indexOf(QStringLiteral("order by"), 0, Qt::CaseInsensitive);
  const int fim = std::max<int>(0, S.length() - 1);
  QString cabeca = w >= 0 ? S.left(w) : (o >= 0 ? S.left(o) : S);
  QString condicao, ordem;
  if (w >= 0) {
    // Skips the five letters of "where" and the separator after them; the 9 further down does the
    // same for the eight characters of "order by".
    const int ini = w + 6;
    const int ate = (o > w) ? o : fim;
    condicao = ate > ini ? S.mid(ini, ate - ini) : QString();
  }
  if (o >= 0) {
    const int ini = o + 9;
    ordem = fim > ini ? S.mid(ini, fim - ini) : QString();
  }
  QString novo = cabeca;
  if (w >= 0) novo += QStringLiteral(" where ") + condicao.trimmed();
  const QString direcao = S.contains(QStringLiteral(" order by ") + F + QStringLiteral(" ASC /* ORDER ASC */"), Qt::CaseInsensitive)
                              ? QStringLiteral(" DESC /* ORDER DESC */")
                              : QStringLiteral(" ASC /* ORDER ASC */");
  if (ordem != F) novo += QStringLiteral(" order by ") + F + direcao;
  return novo;
}

}  // namespace pesquisa

// Re-sorts a grid whose data set is a TQuery by rewriting its SQL; with another kind of data set,
// or no grid or column, it does nothing. If the new statement fails, the old one is put back and
// reopened, and then Abort stops the caller without a second message.
void OrdenaGridPorColuna(ui::TDBGrid* Grid, ui::TColumn* Column) {
  if (!Grid || !Column) return;
  auto* q = dynamic_cast<db::TQuery*>(Grid->DataSet());
  if (!q) return;
  ui::THourGlass wait;
  // The closing line break is the character that OrdenaSQL leaves out.
  const QString S = q->SQL.lines().join(QLatin1Char('\n')) + QLatin1Char('\n');
  // Copies of the parameters are kept because replacing the SQL text can rebuild the parameter
  // list. They are put back by name before each Open, and a name the new statement lacks is
  // skipped.
  std::vector<std::pair<QString, db::TParam>> params;
  for (int i = 0; i < q->Params().Count(); ++i) params.emplace_back(q->Params()[i].Name, q->Params()[i]);
  auto restaura = [&] {
    for (auto& [nome, p] : params)
      if (db::TParam* np = q->Params().FindParam(nome)) {
        np->DataType = p.DataType;
        np->Value = p.Value;
      }
  };
  // The name is copied before the query closes, while the column is still tied to its field.
  const QString campo = Column->Field() ? Column->Field()->FieldName() : Column->FieldName;
  try {
    q->Close();
    q->SQL.SetText(pesquisa::OrdenaSQL(S, campo));
    restaura();
    q->Open();
  } catch (const rtl::EAbort&) {
    throw;
  } catch (const std::exception&) {
    ui::MessageDlg(QStringLiteral("Erro no filtro!"), ui::mtError, ui::mbOK);
    q->Close();
    q->SQL.SetText(S);
    restaura();
    q->Open();
    rtl::Abort();
  }
}

// ---- TF_PesquisaBase ----

TF_PesquisaBase::TF_PesquisaBase(ui::TComponent* AOwner, const QString& name, const QString& busca,
                                 const QString& buscaCaption, const QString& localizar)
    : TForm(AOwner, name) {
  SetCaption(QStringLiteral("Pesquisa "));
  Position = ui::poScreenCenter;
  resize(620, 440);
  Query.Name = QStringLiteral("Query");
  DataSource1.SetDataSet(&Query);

  Panel_ToolBar = new ui::TPanel(this, QStringLiteral("Panel_ToolBar"));
  Panel_ToolBar->SetBounds(0, 0, 620, 36);
  B_OK = new ui::TSpeedButton(Panel_ToolBar, QStringLiteral("B_OK"), QStringLiteral("&OK"));
  B_OK->SetBounds(4, 4, 70, 28);
  B_Cancela = new ui::TSpeedButton(Panel_ToolBar, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
  B_Cancela->SetBounds(78, 4, 70, 28);
  B_Busca = new ui::TSpeedButton(Panel_ToolBar, busca, buscaCaption);
  B_Busca->SetBounds(152, 4, 80, 28);
  // The component name passed in also tells which kind of window this is: only the B_Localiza
  // variant gets the hint.
  if (busca == QStringLiteral("B_Localiza")) B_Busca->SetHint(QStringLiteral("Localiza um registro"));
  B_Tabela = new ui::TSpeedButton(Panel_ToolBar, QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"));
  B_Tabela->SetBounds(236, 4, 70, 28);

  Panel1 = new ui::TPanel(this, QStringLiteral("Panel1"));
  Panel1->SetBounds(0, 36, 620, 64);
  Word_Search = new ui::TEdit(Panel1, QStringLiteral("Word_Search"));
  Word_Search->SetBounds(4, 4, 250, 24);

  DBGrid1 = new ui::TDBGrid(this, QStringLiteral("DBGrid1"));
  DBGrid1->SetBounds(0, 100, 620, 340);
  DBGrid1->Options.dgEditing = false;
  DBGrid1->Options.dgRowSelect = true;
  DBGrid1->SetReadOnly(true);
  DBGrid1->SetDataSource(&DataSource1);

  PopupMenu1 = new ui::TPopupMenu(this, QStringLiteral("PopupMenu1"));
  Pesquisa1 = PopupMenu1->Add(QStringLiteral("Pesquisa1"), buscaCaption, ui::TextToShortCut(QStringLiteral("F3")),
                              [this](ui::TObject*) { B_Busca->Click(); });
  OK1 = PopupMenu1->Add(QStringLiteral("OK1"), QStringLiteral("OK"), ui::TextToShortCut(QStringLiteral("Enter")),
                        [this](ui::TObject*) { B_OK->Click(); });
  Cancela1 = PopupMenu1->Add(QStringLiteral("Cancela1"), QStringLiteral("Cancela"), ui::TextToShortCut(QStringLiteral("Esc")),
                             [this](ui::TObject*) { B_Cancela->Click(); });
  SetPopupMenu(PopupMenu1);
  // The edit has a menu of its own because Enter means something else there: in the edit it
  // searches, while in the rest of the window it accepts the row.
  PopupMenu2 = new ui::TPopupMenu(this, QStringLiteral("PopupMenu2"));
  Localizar1 = PopupMenu2->Add(QStringLiteral("Localizar1"), localizar, ui::TextToShortCut(QStringLiteral("Enter")),
                               [this](ui::TObject*) { B_Busca->Click(); });
  Word_Search->SetPopupMenu(PopupMenu2);

  B_OK->OnClick = [this](ui::TObject* s) { B_OKClick(s); };
  B_Cancela->OnClick = [this](ui::TObject* s) { B_CancelaClick(s); };
  // BuscaClick is called from inside the lambda, when the button is pressed, so the search of the
  // derived window runs although the handler is set in the base constructor.
  B_Busca->OnClick = [this](ui::TObject* s) { BuscaClick(s); };
  DBGrid1->OnDblClick = [this](ui::TObject* s) { B_OKClick(s); };
  // The list takes the room the window gains when the clerk enlarges it.
  ui::TakesTheRoom(DBGrid1);
}

// Columns count from 1, so Coluna(1) reads Fields(0). A closed or empty query or a number outside
// the range gives a null Variant, which callers receive as "nothing chosen".
rtl::Variant TF_PesquisaBase::Coluna(int n) const {
  if (!Query.Active() || Query.IsEmpty() || n < 1 || n > Query.FieldCount()) return rtl::Variant();
  return Query.Fields(n - 1).Value();
}

// ---- TF_PesquisaGlobal ----

TF_PesquisaGlobal::TF_PesquisaGlobal(ui::TComponent* AOwner)
    : TF_PesquisaBase(AOwner, QStringLiteral("F_PesquisaGlobal"), QStringLiteral("B_Pesquisa"),
                      QStringLiteral("&Pesquisar"), QStringLiteral("&Localizar")) {
  Word_Search->SetBounds(4, 30, 250, 24);
  Label1 = new ui::TLabel(Panel1, QStringLiteral("Label1"), QStringLiteral("Modo de Pesquisa:"));
  Label1->SetBounds(4, 6, 110, 18);
  RadioButton1 = new ui::TRadioButton(Panel1, QStringLiteral("RadioButton1"), QStringLiteral("Conteúdo"));
  RadioButton1->SetBounds(120, 4, 90, 20);
  RadioButton1->SetHint(QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
  RadioButton1->SetChecked(true);
  RadioButton2 = new ui::TRadioButton(Panel1, QStringLiteral("RadioButton2"), QStringLiteral("Iniciado por"));
  RadioButton2->SetBounds(214, 4, 100, 20);
  RadioButton2->SetHint(QStringLiteral("Considera o início do campo para executar a pesquisa"));
  RadioButton3 = new ui::TRadioButton(Panel1, QStringLiteral("RadioButton3"), QStringLiteral("Finalizado por"));
  RadioButton3->SetBounds(318, 4, 110, 20);
  RadioButton3->SetHint(QStringLiteral("Considera o final do campo para executar a pesquisa"));
  // The search entry of the edit searches and then focuses the grid.
  Localizar1->OnClick = [this](ui::TObject* s) {
    BuscaClick(s);
    if (DBGrid1->CanFocus()) DBGrid1->SetFocus();
  };
  DBGrid1->OnTitleClick = [this](ui::TColumn* c) { OrdenaGridPorColuna(DBGrid1, c); };
}

// The word is always turned to capitals, so the caller's statement has to compare it with a
// capitalized column. "silva" becomes %SILVA%, SILVA% or %SILVA by the chosen radio button.
QString TF_PesquisaGlobal::TextoPesquisa() const {
  const QString t = Word_Search->Text().trimmed().toUpper();
  if (RadioButton2->Checked()) return t + QLatin1Char('%');
  if (RadioButton3->Checked()) return QLatin1Char('%') + t;
  return QLatin1Char('%') + t + QLatin1Char('%');
}

// This is where the query opens, on showing, so the caller must have set its SQL before Open. The
// word is cleared before the parameter is filled, so with WordSearch the first list uses a bare
// wildcard such as %% instead of the word of the previous lookup.
void TF_PesquisaGlobal::FormShow(ui::TObject*) {
  Pesquisa1->SetEnabled(WordSearch);
  Word_Search->Clear();
  Panel1->SetVisible(WordSearch);
  if (WordSearch) {
    if (Word_Search->CanFocus()) Word_Search->SetFocus();
    if (db::TParam* p = Query.Params().FindParam(QStringLiteral("WordSearch"))) p->SetAsString(TextoPesquisa());
  }
  Query.Close();
  Query.Open();
}

void TF_PesquisaGlobal::BuscaClick(ui::TObject*) {
  if (db::TParam* p = Query.Params().FindParam(QStringLiteral("WordSearch"))) p->SetAsString(TextoPesquisa());
  Query.Close();
  Query.Open();
}

// Besides the requested column it copies the whole chosen row into Results, so GetResults can
// still be used after the query is closed. On cancel Result is null and Results is empty.
void TF_PesquisaGlobal::Open(rtl::Variant& Result) {
  Results.clear();
  Result = rtl::Variant();
  try {
    if (ShowModal() == ui::mrOk) {
      Result = Coluna(ResultField);
      for (int i = 1; i <= Query.FieldCount(); ++i) Results.push_back(Coluna(i));
    }
  } catch (...) {
    Query.Close();
    throw;
  }
  Query.Close();
}

// Counts from 1 like Coluna, and gives a null Variant outside the row or after a cancelled lookup.
rtl::Variant TF_PesquisaGlobal::GetResults(int index) const {
  if (index < 1 || index > static_cast<int>(Results.size())) return rtl::Variant();
  return Results[index - 1];
}

// ---- TF_PesquisaWrapped ----

TF_PesquisaWrapped::TF_PesquisaWrapped(ui::TComponent* AOwner, const QString& name, const QStringList& operadores,
                                       const QString& busca, const QString& buscaCaption, const QString& localizar)
    : TF_PesquisaBase(AOwner, name, busca, buscaCaption, localizar) {
  B_Tabela->Hide();
  Word_Search->SetBounds(4, 32, 250, 24);
  ComboBox1 = new ui::TComboBox(Panel1, QStringLiteral("ComboBox1"));
  ComboBox1->SetStyle(ui::TComboBoxCtl::TStyle::csDropDownList);
  ComboBox1->SetBounds(4, 4, 180, 24);
  ComboBox2 = new ui::TComboBox(Panel1, QStringLiteral("ComboBox2"));
  ComboBox2->SetStyle(ui::TComboBoxCtl::TStyle::csDropDownList);
  ComboBox2->SetBounds(188, 4, 110, 24);
  ComboBox2->SetItems(operadores);
  RadioMaiuscula = new ui::TRadioButton(Panel1, QStringLiteral("RadioMaiuscula"), QStringLiteral("&Maiúsculas"));
  RadioMaiuscula->SetBounds(304, 4, 100, 20);
  RadioMaiuscula->SetChecked(true);
  RadioMinuscula = new ui::TRadioButton(Panel1, QStringLiteral("RadioMinuscula"), QStringLiteral("Mi&núsculas"));
  RadioMinuscula->SetBounds(404, 4, 100, 20);
  RadioIdentico = new ui::TRadioButton(Panel1, QStringLiteral("RadioIdentico"), QStringLiteral("&Idêntico"));
  RadioIdentico->SetBounds(504, 4, 100, 20);
  DBGrid1->OnTitleClick = [this](ui::TColumn* c) { DBGrid1TitleClick(c); };
}

// Falls back to Maiusculas, which is also the button checked when the window is created.
pesquisa::TCaixa TF_PesquisaWrapped::Caixa() const {
  if (RadioMinuscula->Checked()) return pesquisa::TCaixa::Minusculas;
  if (RadioIdentico->Checked()) return pesquisa::TCaixa::Identico;
  return pesquisa::TCaixa::Maiusculas;
}

// Builds the condition from the panel in the type of the chosen column; a name that is not in the
// query is treated as text. Only number and date columns can be refused, so the message needs to
// tell just those two apart. The focus then returns to the edit so the value can be corrected.
bool TF_PesquisaWrapped::CondicaoDoPainel(QString& linha) {
  const QString coluna = ComboBox1->Text();
  const db::TField* campo = Query.FindField(coluna);
  const db::TFieldType tipo = campo ? campo->DataType() : db::TFieldType::ftString;
  if (pesquisa::CondicaoPesquisa(coluna, ComboBox2->Text(), Word_Search->Text(), Caixa(), tipo, linha)) return true;
  ui::MessageDlg(tipo == db::TFieldType::ftDateTime ? pesquisa::DataInvalida(coluna) : filtro::NumeroInvalido(coluna),
                 ui::mtError, ui::mbOK);
  if (Word_Search->CanFocus()) Word_Search->SetFocus();
  return false;
}

// The condition is built before the query closes, so a refused value leaves the current list on
// screen.
void TF_PesquisaWrapped::Pesquisa() {
  QString linha;
  if (!CondicaoDoPainel(linha)) return;
  ui::THourGlass wait;
  Query.Close();
  pesquisa::TrocaCondicao(Query.SQL, linha);
  Query.Open();
}

void TF_PesquisaWrapped::DBGrid1TitleClick(ui::TColumn* Column) {
  if (!Column) return;
  const QString campo = Column->Field() ? Column->Field()->FieldName() : Column->FieldName;
  Query.Close();
  pesquisa::TrocaOrdem(Query.SQL, campo);
  Query.Open();
}

// Needs the query open, since the column list comes from its fields. Both defaults count from 1,
// and 0 leaves the box without a selection. The operator number depends on the window's own list:
// 1 is "Contendo" in TF_PesquisaGlobal2 but "Iniciado" in the two TF_PesquisaGlobal5 windows.
void TF_PesquisaWrapped::PreparaPainel(int DefaultField, int DefaultOperator) {
  // The word of an earlier lookup is no word of this one.
  Word_Search->Clear();
  B_Busca->Show();
  Panel1->Show();
  Pesquisa1->SetEnabled(true);
  ComboBox1->SetItems(Campos(Query, false));
  ComboBox1->SetItemIndex(DefaultField - 1);
  ComboBox2->SetItemIndex(DefaultOperator - 1);
}

// ---- TF_PesquisaGlobal2 ----

TF_PesquisaGlobal2::TF_PesquisaGlobal2(ui::TComponent* AOwner)
    : TF_PesquisaWrapped(AOwner, QStringLiteral("F_PesquisaGlobal2"),
                         {QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                          QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                          QStringLiteral(">="), QStringLiteral("<>")},
                         QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"), QStringLiteral("&Localizar")) {}

// The caller's SELECT becomes a subquery so that searches can name its result columns, computed
// ones included, without touching its own WHERE. Parameter values are set after the SQL text,
// which defines the parameters, and before the query opens.
void TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField_, rtl::Variant& Result, pgStyle Style,
                              int DefaultOperator, int DefaultField, const TValoresPesquisa& Params) {
  Result = rtl::Variant();
  ResultField = ResultField_;
  Query.Close();
  Query.SQL.SetText(QStringLiteral("SELECT * FROM (\n") + SQL + QStringLiteral("\n)\n") + kWhere + QLatin1Char('\n') + kOrder);
  // No value of an earlier lookup stays on a parameter of the same name.
  for (int i = 0; i < Query.Params().Count(); ++i) {
    Query.Params()[i].Clear();
    Query.Params()[i].DataType = db::TFieldType::ftUnknown;
  }
  for (const auto& [nome, valor] : Params) Query.ParamByName(nome).SetValue(valor);
  try {
    Query.Open();
    if (Style == pgWordSearch) {
      PreparaPainel(DefaultField, DefaultOperator);
    } else {
      B_Busca->Hide();
      Panel1->Hide();
      Pesquisa1->SetEnabled(false);
    }
    // The value is read while the query is still open; after the Close below, Coluna would give
    // null.
    if (ShowModal() == ui::mrOk) Result = Coluna(ResultField);
  } catch (...) {
    Query.Close();
    throw;
  }
  Query.Close();
}

void TF_PesquisaGlobal2::BuscaClick(ui::TObject*) { Pesquisa(); }

// ---- TF_PesquisaGlobal5 ----

TF_PesquisaGlobal5::TF_PesquisaGlobal5(ui::TComponent* AOwner)
    : TF_PesquisaWrapped(AOwner, QStringLiteral("F_PesquisaGlobal5"),
                         {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                          QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                          QStringLiteral(">="), QStringLiteral("<>")},
                         QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"), QStringLiteral("Localizar")) {
  B_Busca->SetEnabled(false);
  Word_Search->OnChange = [this](ui::TObject*) { B_Busca->SetEnabled(!Word_Search->Text().isEmpty()); };
}

// Works like the Open of TF_PesquisaGlobal2 but takes no parameters and can start with an
// ordering. OrderField is quoted, so it must match the result column's letter case. It goes below
// the ORDER BY marker, where a search keeps it and a click on a title replaces it.
void TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField_, rtl::Variant& Result, const QString& OrderField,
                              pgStyle Style, int DefaultOperator, int DefaultField) {
  Result = rtl::Variant();
  ResultField = ResultField_;
  Query.Close();
  QString texto = QStringLiteral("SELECT * FROM (\n") + SQL + QStringLiteral("\n)\n") + kWhere + QLatin1Char('\n') + kOrder;
  if (!OrderField.trimmed().isEmpty()) texto += QStringLiteral("\nORDER BY ") + pesquisa::Aspas(OrderField.trimmed());
  Query.SQL.SetText(texto);
  try {
    Query.Open();
    // ROWID stays in the query and can still be returned through ResultField; it is only hidden
    // from the grid.
    if (db::TField* f = Query.FindField(QStringLiteral("ROWID"))) f->Visible = false;
    if (Style == pgWordSearch) {
      PreparaPainel(DefaultField, DefaultOperator);
      // DefaultField counts all fields, ROWID included, so the selection is carried over by name
      // when ROWID leaves the list. With ROWID, CODIGO and NOME, a default of 2 selects CODIGO,
      // which then sits at index 0. If ROWID itself was the default, nothing stays selected.
      const QString sel = ComboBox1->Text();
      ComboBox1->SetItems(Campos(Query, true));
      ComboBox1->SetItemIndex(ComboBox1->Items().indexOf(sel));
      // Tells FormShow, which runs inside ShowModal, whether the edit or the grid takes the focus.
      focaBusca_ = true;
    } else {
      B_Busca->Hide();
      Panel1->Hide();
      Pesquisa1->SetEnabled(false);
      focaBusca_ = false;
    }
    if (ShowModal() == ui::mrOk) Result = Coluna(ResultField);
  } catch (...) {
    Query.Close();
    throw;
  }
  Query.Close();
}

void TF_PesquisaGlobal5::FormShow(ui::TObject*) {
  if (focaBusca_) {
    if (Word_Search->CanFocus()) Word_Search->SetFocus();
    Word_Search->SelectAll();
  } else if (DBGrid1->CanFocus()) {
    DBGrid1->SetFocus();
  }
}

// A single match is accepted at once, with no further click. With several, the first row becomes
// current and Abort silently ends the action that started the search; with none, the window just
// stays open.
void TF_PesquisaGlobal5::BuscaClick(ui::TObject*) {
  Pesquisa();
  const int n = Query.RecordCount();
  if (n == 1) {
    B_OKClick(B_OK);
  } else if (n > 1) {
    Query.First();
    rtl::Abort();
  }
}

// ---- TF_PesquisaGlobal5Report ----

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(ui::TComponent* AOwner)
    : TF_PesquisaWrapped(AOwner, QStringLiteral("F_PesquisaGlobal5Report"),
                         {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                          QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                          QStringLiteral(">="), QStringLiteral("<>")},
                         QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"), QStringLiteral("Localizar")) {
  Query.CachedUpdates = true;   // the selection marks stay in the window
  pnlMultiplasSelecao = new ui::TPanel(this, QStringLiteral("pnlMultiplasSelecao"));
  pnlMultiplasSelecao->SetBounds(0, 100, 620, 30);
  B_SelecionarTodos = new ui::TSpeedButton(pnlMultiplasSelecao, QStringLiteral("B_SelecionarTodos"), QStringLiteral("Selecionar Todos"));
  B_SelecionarTodos->SetBounds(4, 2, 120, 26);
  B_DesmarcarTodos = new ui::TSpeedButton(pnlMultiplasSelecao, QStringLiteral("B_DesmarcarTodos"), QStringLiteral("Desmarcar Todos"));
  B_DesmarcarTodos->SetBounds(128, 2, 120, 26);
  B_InverterSelecao = new ui::TSpeedButton(pnlMultiplasSelecao, QStringLiteral("B_InverterSelecao"), QStringLiteral("Inverter Seleção"));
  B_InverterSelecao->SetBounds(252, 2, 120, 26);
  B_SelecionarTodos->OnClick = [this](ui::TObject*) { Marca(1); };
  B_DesmarcarTodos->OnClick = [this](ui::TObject*) { Marca(0); };
  B_InverterSelecao->OnClick = [this](ui::TObject*) { Marca(-1); };
  pnlAtivo = new ui::TPanel(Panel1, QStringLiteral("pnlAtivo"));
  pnlAtivo->SetBounds(260, 30, 200, 28);
  ckAtivos = new ui::TCheckBox(pnlAtivo, QStringLiteral("ckAtivos"), QStringLiteral("Ativos"));
  ckAtivos->SetBounds(2, 2, 90, 22);
  ckInativos = new ui::TCheckBox(pnlAtivo, QStringLiteral("ckInativos"), QStringLiteral("Inativos"));
  ckInativos->SetBounds(96, 2, 90, 22);
  // Each click searches again, once the window shows.
  ckAtivos->OnClick = [this](ui::TObject* s) { if (Visible() && !preparando_) BuscaClick(s); };
  ckInativos->OnClick = [this](ui::TObject* s) { if (Visible() && !preparando_) BuscaClick(s); };
  // The current row's colours win over the rest. Otherwise, when the active filter is in use, a
  // row whose active column is anything but 1, null included, is written in red.
  DBGrid1->OnGetRowColor = [this](const ui::TGridRow& row, ui::TColor& fundo, ui::TColor& fonte) {
    if (row.Current()) {
      fundo = 6956042;
      fonte = ui::clWhite;
    } else if (pnlAtivo->Visible() && !campoAtivo_.isEmpty() &&
               row.Value(campoAtivo_).toString() != QStringLiteral("1")) {
      fonte = ui::clRed;
    } else {
      fonte = ui::clBlack;
    }
  };
  // In multiple selection only marked rows are returned, so the row double-clicked is marked
  // first; otherwise it would be missing from the result.
  DBGrid1->OnDblClick = [this](ui::TObject* s) {
    if (parametrosPesquisa.utilizaMultiplasSelecao && Query.Active() && !Query.IsEmpty()) {
      if (db::TField* f = Query.FindField(QStringLiteral("SEL"))) {
        Query.Edit();
        f->SetValue(rtl::Variant(1));
        Query.Post();
      }
    }
    B_OKClick(s);
  };
}

// Writes SEL on every listed row: 1 marks, 0 clears, and a negative value inverts, where 1 becomes
// 0 and anything else becomes 1. Does nothing when the query is closed or has no SEL column. The
// bookmark returns the user to the same row, and the controls are disabled so the grid does not
// follow the loop.
void TF_PesquisaGlobal5Report::Marca(int valor) {
  db::TField* f = Query.Active() ? Query.FindField(QStringLiteral("SEL")) : nullptr;
  if (!f) return;
  const db::TBookmark b = Query.GetBookmark();
  Query.DisableControls();
  for (Query.First(); !Query.Eof(); Query.Next()) {
    Query.Edit();
    f->SetValue(rtl::Variant(valor < 0 ? (f->AsInteger() == 1 ? 0 : 1) : valor));
    Query.Post();
  }
  if (b) Query.GotoBookmark(b);
  Query.EnableControls();
}

// The caller fills parametrosPesquisa beforehand, and each call uses it up: it returns to defaults
// on success, cancel and exception alike. No value means the window was cancelled, while an empty
// list means it was accepted with no row marked.
std::optional<QStringList> TF_PesquisaGlobal5Report::Open() {
  std::optional<QStringList> r;
  auto padrao = [this] {
    preparando_ = false;
    Query.Close();
    parametrosPesquisa = TParametrosPesquisa();
  };
  try {
    // A reference to the member, not a copy, so padrao may run only after the last use of p.
    const TParametrosPesquisa& p = parametrosPesquisa;
    const bool multi = p.utilizaMultiplasSelecao;
    pnlMultiplasSelecao->SetVisible(multi);
    campoAtivo_ = p.nomeCampoAtivo;
    // Without a named column, any statement text that holds ATIVO, in any letter case, turns on
    // the active filter with that column name.
    if (campoAtivo_.isEmpty() && p.Sql.toUpper().contains(QStringLiteral("ATIVO"))) campoAtivo_ = QStringLiteral("ATIVO");
    pnlAtivo->SetVisible(!campoAtivo_.isEmpty());
    preparando_ = true;
    ckAtivos->SetChecked(true);
    ckInativos->SetChecked(false);
    preparando_ = false;
    ResultField = static_cast<int>(p.ResultField.toInt());
    Query.Close();
    Query.SQL.SetText(QStringLiteral("SELECT T.*  FROM (\n") + p.Sql + QStringLiteral("\n) T \n") + kWhere + QLatin1Char('\n') + kOrder);
    Query.Open();
    if (db::TField* sel = Query.FindField(QStringLiteral("SEL"))) sel->Visible = multi;
    // ROWID, the active column and SEL are not offered for searching, and here DefaultField counts
    // in the shortened list, unlike in TF_PesquisaGlobal5. With SEL, CODIGO, NOME and ATIVO the
    // list is CODIGO, NOME, and a default of 2 selects NOME.
    QStringList campos = Campos(Query, true);
    if (!campoAtivo_.isEmpty()) campos.removeIf([this](const QString& c) { return c.compare(campoAtivo_, Qt::CaseInsensitive) == 0; });
    campos.removeIf([](const QString& c) { return c.compare(QStringLiteral("SEL"), Qt::CaseInsensitive) == 0; });
    ComboBox1->SetItems(campos);
    Word_Search->Clear();
    ComboBox1->SetItemIndex(static_cast<int>(p.DefaultField.toInt()) - 1);
    ComboBox2->SetItemIndex(static_cast<int>(p.DefaultOperator.toInt()) - 1);
    const bool painel = p.Style == pgWordSearch;
    Panel1->SetVisible(painel);
    B_Busca->SetVisible(painel);
    Pesquisa1->SetEnabled(painel);
    if (ShowModal() == ui::mrOk && Query.Active()) {
      QStringList l;
      if (multi) {
        db::TField* sel = Query.FindField(QStringLiteral("SEL"));
        // With SEL as the first column, ResultField 1 points to the column right after it, the
        // same one that 1 means through Coluna in a statement without SEL.
        const int campo = ResultField;   // counting from 0: SEL comes first
        // A lone row is returned whether marked or not, because BuscaClick accepts it by itself
        // before the user could mark it.
        if (Query.RecordCount() == 1) {
          Query.First();
          if (campo >= 0 && campo < Query.FieldCount()) l << Query.Fields(campo).AsString();
        } else if (sel) {
          for (int i = 1; i <= Query.RecordCount(); ++i)
            if (Query.ValueAt(i, sel->Index()).toInt() == 1 && campo >= 0 && campo < Query.FieldCount())
              l << Query.ValueAt(i, campo).toString();
        }
      } else {
        l << Coluna(ResultField).toString();
      }
      r = l;
    }
  } catch (...) {
    padrao();
    throw;
  }
  padrao();
  return r;
}

// Runs the first search on showing, so the active filter applies from the start and a single match
// closes the window at once.
void TF_PesquisaGlobal5Report::FormShow(ui::TObject* Sender) {
  if (Word_Search->CanFocus()) Word_Search->SetFocus();
  try {
    BuscaClick(Sender);
  } catch (const rtl::EAbort&) {
    // several rows: the window stays on the first
  }
}

void TF_PesquisaGlobal5Report::BuscaClick(ui::TObject*) {
  QString linha;
  if (!CondicaoDoPainel(linha)) return;
  // The extra test is joined with AND, which relies on the line from CondicaoDoPainel already
  // beginning with WHERE. Both boxes checked add no test, so rows with a null active column show
  // up only then; with neither checked, the search stops and the old list stays.
  if (pnlAtivo->Visible() && !campoAtivo_.isEmpty()) {
    if (ckAtivos->Checked() && !ckInativos->Checked()) linha += QStringLiteral(" AND ") + campoAtivo_ + QStringLiteral(" = 1 ");
    else if (!ckAtivos->Checked() && ckInativos->Checked()) linha += QStringLiteral(" AND ") + campoAtivo_ + QStringLiteral(" = 0 ");
    else if (!ckAtivos->Checked() && !ckInativos->Checked()) {
      ui::MessageDlg(QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"), ui::mtInformation, ui::mbOK);
      return;
    }
  }
  {
    // The inner block ends the wait cursor before the row is accepted or Abort leaves the method.
    ui::THourGlass wait;
    Query.Close();
    pesquisa::TrocaCondicao(Query.SQL, linha);
    Query.Open();
  }
  const int n = Query.RecordCount();
  if (n == 1) {
    B_OKClick(B_OK);
  } else if (n > 1) {
    Query.First();
    rtl::Abort();
  }
}
