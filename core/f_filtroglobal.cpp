// The filter builder.
#include "core/f_filtroglobal.h"

#include <QRegularExpression>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/anchors.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

namespace {

// Turns the clerk's choice of columns, operators, values and sort fields into an SQL statement and
// has the server test it before handing it over. Filtro loads the columns and parameters of the
// caller's query into the window; the operator buttons then ask for values through InputQuery,
// convert them with the filtro helpers and append fragments to MemoWhere. Monta joins that memo,
// CONDICAO_EXTRA and the chosen sort columns into ResultCommand and runs a rowless variant through
// Query1. SQL_MAINTABLE must be set before Filtro runs, and the query passed in must outlive the
// open window, because MTable merely points to it.
class TF_InputBox : public ui::TForm {
 public:
  explicit TF_InputBox(ui::TComponent* owner) : TForm(owner, QStringLiteral("F_InputBox")) {
    Position = ui::poScreenCenter;
    SetBorderStyle(ui::bsDialog);
    resize(320, 110);
    Label1 = new ui::TLabel(this, QStringLiteral("Label1"));
    Label1->SetBounds(8, 8, 300, 18);
    Edit1 = new ui::TEdit(this, QStringLiteral("Edit1"));
    Edit1->SetBounds(8, 30, 300, 24);
    B_OK = new ui::TButton(this, QStringLiteral("B_OK"), QStringLiteral("OK"));
    B_OK->SetBounds(148, 70, 76, 28);
    // ShowModal hands back the ModalResult of the button pressed, so InputQuery can tell OK from
    // Cancel without click handlers.
    B_OK->ModalResult = ui::mrOk;
    B_OK->Default = true;
    B_Cancela = new ui::TButton(this, QStringLiteral("B_Cancela"), QStringLiteral("Cancel"));
    B_Cancela->SetBounds(232, 70, 76, 28);
    B_Cancela->ModalResult = ui::mrCancel;
    B_Cancela->Cancel = true;
  }
  void FormShow(ui::TObject*) override {
    // The focus is set when the window shows and not in the constructor, because a control that is
    // not yet visible cannot take it.
    if (Edit1->CanFocus()) Edit1->SetFocus();
  }
  ui::TLabel* Label1;
  ui::TEdit* Edit1;
  ui::TButton* B_OK;
  ui::TButton* B_Cancela;
};

}  // namespace

// Edit1 opens with the caller's text, and value is written back on OK alone. A caller that starts
// with an empty string can therefore ignore the result and test for emptiness, as Compara and
// Padrao do.
bool InputQuery(const QString& caption, const QString& prompt, QString& value) {
  // The window has no owner, so the unique_ptr is what destroys it on both ways out.
  std::unique_ptr<TF_InputBox> f(ui::Create<TF_InputBox>(nullptr));
  f->SetCaption(caption);
  f->Label1->SetCaption(prompt);
  f->Edit1->SetText(value);
  if (f->ShowModal() != ui::mrOk) return false;
  value = f->Edit1->Text();
  return true;
}

namespace filtro {

// Doubling the quote keeps it inside the literal: O'Brien becomes 'O''Brien'. An empty text
// becomes a pair of quotes, so a caller that wants no condition for it must test beforehand.
QString Texto(const QString& valor) {
  QString s = valor;
  s.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// The column's type picks the form of the literal: text is quoted, a date goes through TO_DATE, a
// number stays bare. After false, literal is empty and nothing may be appended to the condition.
bool Literal(db::TFieldType tipo, const QString& valor, QString& literal) {
  literal.clear();
  switch (tipo) {
    case db::TFieldType::ftString:
    case db::TFieldType::ftMemo:
      literal = Texto(valor);
      return true;
    case db::TFieldType::ftDateTime: {
      rtl::TDateTime d = 0;
      if (!rtl::TryStrToDate(valor.trimmed(), d)) return false;
      // The date is written from the parsed value and not from the typed text, so day, month and
      // year have the widths that the mask expects.
      literal = QStringLiteral("TO_DATE('") + rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), d) +
                QStringLiteral("', 'DD-MM-YYYY')");
      return true;
    }
    default:
      // A number goes in as a number; for a column of another kind anything else only as a quoted
      // text, which the server converts or refuses, never as part of the statement.
      if (Numerico(tipo)) return Numero(valor, literal);
      // For the remaining types a number is tried first: 12,5 gives 12.5 without quotes, while 12a
      // gives '12a'. This branch refuses nothing.
      if (!Numero(valor, literal)) literal = Texto(valor);
      return true;
  }
}

// Boolean counts as numeric, so a value for such a column must be typed as a number; a word is
// refused.
bool Numerico(db::TFieldType tipo) {
  return tipo == db::TFieldType::ftInteger || tipo == db::TFieldType::ftFloat || tipo == db::TFieldType::ftCurrency ||
         tipo == db::TFieldType::ftBoolean;
}

// One pattern captures the sign, the whole part and the digits after the comma: -1.234,56 splits
// into -, 1.234 and 56 and gives -1234.56. A point is accepted only before a group of three
// digits, so 1.234 means 1234.
bool Numero(const QString& valor, QString& literal) {
  literal.clear();
  static const QRegularExpression forma(QStringLiteral("^([+-]?)(\\d+|\\d{1,3}(?:\\.\\d{3})+)?(?:,(\\d+))?$"));
  const auto m = forma.match(valor.trimmed());
  // Whole part and decimals are both optional in the pattern, so an empty text or a lone sign
  // matches it; this test turns them away.
  if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) return false;
  QString inteiro = m.captured(2);
  inteiro.remove(QLatin1Char('.'));
  // A plus sign is dropped, and a missing whole part becomes 0, so ,5 gives 0.5.
  literal = (m.captured(1) == QStringLiteral("-") ? QStringLiteral("-") : QString()) + (inteiro.isEmpty() ? QStringLiteral("0") : inteiro);
  if (!m.captured(3).isEmpty()) literal += QLatin1Char('.') + m.captured(3);
  return true;
}

QString NumeroInvalido(const QString& campo) {
  return QStringLiteral("Valor inválido para o campo %1: informe um número, com vírgula decimal (ex.: 1.234,56).").arg(campo);
}

// Keeps the order of the items, which is the sort priority. Monta puts items with a blank in
// double quotes, so a descending column arrives with desc inside the quotes, where the server
// would read it as part of the name.
QString Ordem(const QStringList& escolhidos) {
  QStringList itens;
  for (const QString& e : escolhidos) {
    QString item = e;
    // The ending (blank, desc, closing quote) has 6 characters. "NOME desc" has 11, so left(5)
    // keeps "NOME and the result is "NOME" desc.
    if (item.startsWith(QLatin1Char('"')) && item.endsWith(QStringLiteral(" desc\""), Qt::CaseInsensitive))
      item = item.left(item.length() - 6) + QStringLiteral("\" desc");
    itens << item;
  }
  return itens.join(QLatin1Char(',')).trimmed();
}

// The parentheses keep an OR in one part from breaking the AND: A = 1 OR B = 2 with the extra C =
// 3 gives (A = 1 OR B = 2) AND (C = 3). Two blank parts give an empty string, which Monta takes as
// no WHERE.
QString Condicao(const QString& memo, const QString& extra) {
  const QString m = memo.trimmed(), x = extra.trimmed();
  if (!m.isEmpty() && !x.isEmpty()) return QStringLiteral("(") + memo + QStringLiteral(") AND (") + extra + QStringLiteral(")");
  if (!m.isEmpty()) return QStringLiteral("(") + memo + QStringLiteral(")");
  if (!x.isEmpty()) return QStringLiteral("(") + extra + QStringLiteral(")");
  return {};
}

}  // namespace filtro

namespace {
// Places button i in a grid of four per row, counted from zero: i = 5 is column 1 of row 1, at
// 108, 50.
ui::TSpeedButton* Botao(ui::TGroupBox* g, const QString& name, const QString& caption, const QString& hint, int i) {
  auto* b = new ui::TSpeedButton(g, name, caption);
  if (!hint.isEmpty()) b->SetHint(hint);
  b->SetBounds(8 + (i % 4) * 100, 20 + (i / 4) * 30, 96, 26);
  return b;
}
}  // namespace

// Key is cleared so that the Esc is not handled again further on, and the click on B_Cancela makes
// both ways of cancelling run the same code. Esc together with Shift, Ctrl or Alt is left alone.
void TF_FiltroGlobal::FormKeyDown(ui::TObject*, ui::Word& Key, ui::TShiftState Shift) {
  if (Key != ui::VK_ESCAPE || !Shift.empty()) return;
  Key = 0;
  B_Cancela->Click();
}

// B_OK and B_Cancela come from TFilter and are merely moved here. The other controls are created
// before the handlers are connected, since the assignments go through their pointers.
TF_FiltroGlobal::TF_FiltroGlobal(ui::TComponent* AOwner) : TFilter(AOwner, QStringLiteral("F_FiltroGlobal")) {
  SetCaption(QStringLiteral("Filtro"));
  resize(600, 440);
  B_OK->SetBounds(4, 4, 70, 28);
  B_Cancela->SetBounds(78, 4, 70, 28);
  Query1.Name = QStringLiteral("Query1");

  PageControl1 = new ui::TPageControl(this, QStringLiteral("PageControl1"));
  PageControl1->SetBounds(0, 36, 600, 404);
  TabSheet1 = new ui::TTabSheet(PageControl1, QStringLiteral("TabSheet1"), QStringLiteral("Critério de Seleção"));
  TabSheet2 = new ui::TTabSheet(PageControl1, QStringLiteral("TabSheet2"), QStringLiteral("Classificação"));

  auto* l1 = new ui::TLabel(TabSheet1, QStringLiteral("Label1"), QStringLiteral("Campos disponíveis"));
  l1->SetBounds(4, 4, 150, 18);
  ListFieldWhere = new ui::TListBox(TabSheet1, QStringLiteral("ListFieldWhere"));
  ListFieldWhere->SetBounds(4, 24, 170, 330);
  // Because the list is sorted, a row's index is not the field's index in the query;
  // CampoSelecionado therefore returns the text of the row.
  ListFieldWhere->setSortingEnabled(true);
  auto* l2 = new ui::TLabel(TabSheet1, QStringLiteral("Label2"), QStringLiteral("Critério"));
  l2->SetBounds(180, 4, 150, 18);
  MemoWhere = new ui::TMemo(TabSheet1, QStringLiteral("MemoWhere"));
  MemoWhere->SetBounds(180, 24, 410, 120);
  B_Limpar = new ui::TSpeedButton(TabSheet1, QStringLiteral("B_Limpar"), QStringLiteral("&Limpar"));
  B_Limpar->SetBounds(180, 148, 80, 26);
  B_Restaurar = new ui::TSpeedButton(TabSheet1, QStringLiteral("B_Restaurar"), QStringLiteral("&Restaurar"));
  B_Restaurar->SetBounds(264, 148, 80, 26);
  GroupBox1 = new ui::TGroupBox(TabSheet1, QStringLiteral("GroupBox1"), QStringLiteral("Operadores"));
  GroupBox1->SetBounds(180, 180, 410, 170);
  // The counter places the buttons in order of creation, so one inserted in between shifts those
  // after it. B_Periodo, the last, has i = 13 and lands at 108, 110.
  int i = 0;
  B_Igual = Botao(GroupBox1, QStringLiteral("B_Igual"), QStringLiteral("="), QStringLiteral("Igual"), i++);
  B_Diferente = Botao(GroupBox1, QStringLiteral("B_Diferente"), QStringLiteral("<>"), QStringLiteral("Diferente"), i++);
  B_Menor = Botao(GroupBox1, QStringLiteral("B_Menor"), QStringLiteral("<"), QStringLiteral("Menor"), i++);
  B_Maior = Botao(GroupBox1, QStringLiteral("B_Maior"), QStringLiteral(">"), QStringLiteral("Maior"), i++);
  B_MenorIgual = Botao(GroupBox1, QStringLiteral("B_MenorIgual"), QStringLiteral("<="), QStringLiteral("Menor ou Igual"), i++);
  B_MaiorIgual = Botao(GroupBox1, QStringLiteral("B_MaiorIgual"), QStringLiteral(">="), QStringLiteral("Maior ou Igual"), i++);
  B_AbreParenteses = Botao(GroupBox1, QStringLiteral("B_AbreParenteses"), QStringLiteral("("), QStringLiteral("Abre Parênteses"), i++);
  B_FechaParenteses = Botao(GroupBox1, QStringLiteral("B_FechaParenteses"), QStringLiteral(")"), QStringLiteral("Fecha Parênteses"), i++);
  B_E = Botao(GroupBox1, QStringLiteral("B_E"), QStringLiteral("E"), {}, i++);
  B_OU = Botao(GroupBox1, QStringLiteral("B_OU"), QStringLiteral("OU"), {}, i++);
  B_Iniciado = Botao(GroupBox1, QStringLiteral("B_Iniciado"), QStringLiteral("Iniciado por"), {}, i++);
  B_Contendo = Botao(GroupBox1, QStringLiteral("B_Contendo"), QStringLiteral("Contendo"), {}, i++);
  B_Finalizado = Botao(GroupBox1, QStringLiteral("B_Finalizado"), QStringLiteral("Finalizado por"), {}, i++);
  B_Periodo = Botao(GroupBox1, QStringLiteral("B_Periodo"), QStringLiteral("Período"), {}, i++);

  auto* l3 = new ui::TLabel(TabSheet2, QStringLiteral("Label3"), QStringLiteral("Campos disponíveis"));
  l3->SetBounds(4, 4, 150, 18);
  ListFieldOrder = new ui::TListBox(TabSheet2, QStringLiteral("ListFieldOrder"));
  ListFieldOrder->SetBounds(4, 24, 200, 330);
  ListFieldOrder->setSortingEnabled(true);
  auto* l4 = new ui::TLabel(TabSheet2, QStringLiteral("Label4"), QStringLiteral("Classificar por"));
  l4->SetBounds(320, 4, 150, 18);
  // Sorting is not switched on here, unlike in the two lists of available fields, because the
  // order of the rows is the sort priority.
  ListFieldOrderSelect = new ui::TListBox(TabSheet2, QStringLiteral("ListFieldOrderSelect"));
  ListFieldOrderSelect->SetBounds(320, 24, 220, 330);
  B_Adiciona = new ui::TSpeedButton(TabSheet2, QStringLiteral("B_Adiciona"), QStringLiteral("&Adiciona >>"));
  B_Adiciona->SetBounds(210, 60, 104, 26);
  B_Remove = new ui::TSpeedButton(TabSheet2, QStringLiteral("B_Remove"), QStringLiteral("<< &Remove"));
  B_Remove->SetBounds(210, 92, 104, 26);
  ckDesc = new ui::TCheckBox(TabSheet2, QStringLiteral("ckDesc"), QStringLiteral("Decrescente"));
  ckDesc->SetBounds(210, 130, 104, 22);

  B_Igual->OnClick = [this](ui::TObject*) { Compara(QStringLiteral("="), QStringLiteral("Valor igual a")); };
  B_Diferente->OnClick = [this](ui::TObject*) { Compara(QStringLiteral("<>"), QStringLiteral("Diferente de")); };
  B_Menor->OnClick = [this](ui::TObject*) { Compara(QStringLiteral("<"), QStringLiteral("Menor que")); };
  B_Maior->OnClick = [this](ui::TObject*) { Compara(QStringLiteral(">"), QStringLiteral("Maior que")); };
  B_MenorIgual->OnClick = [this](ui::TObject*) { Compara(QStringLiteral("<="), QStringLiteral("Menor ou igual a")); };
  B_MaiorIgual->OnClick = [this](ui::TObject*) { Compara(QStringLiteral(">="), QStringLiteral("Maior ou igual a")); };
  B_AbreParenteses->OnClick = [this](ui::TObject*) { Acrescenta(QStringLiteral(" ( ")); };
  B_FechaParenteses->OnClick = [this](ui::TObject*) { Acrescenta(QStringLiteral(" ) ")); };
  B_E->OnClick = [this](ui::TObject*) { Acrescenta(QStringLiteral(" AND ")); };
  B_OU->OnClick = [this](ui::TObject*) { Acrescenta(QStringLiteral(" OR ")); };
  B_Iniciado->OnClick = [this](ui::TObject*) { Padrao({}, QStringLiteral("%"), QStringLiteral("Iniciado por")); };
  B_Contendo->OnClick = [this](ui::TObject*) { Padrao(QStringLiteral("%"), QStringLiteral("%"), QStringLiteral("Contendo")); };
  B_Finalizado->OnClick = [this](ui::TObject*) { Padrao(QStringLiteral("%"), {}, QStringLiteral("Finalizado por")); };
  B_Periodo->OnClick = [this](ui::TObject*) { PeriodoClick(); };
  B_Limpar->OnClick = [this](ui::TObject*) { MemoWhere->SetText(QString()); };
  // StrWhere is the condition as it stood when Filtro last prepared the window.
  B_Restaurar->OnClick = [this](ui::TObject*) { MemoWhere->SetText(StrWhere); };
  B_Adiciona->OnClick = [this](ui::TObject*) { AdicionaClick(); };
  B_Remove->OnClick = [this](ui::TObject*) { RemoveClick(); };
  ListFieldOrder->OnDblClick = [this](ui::TObject*) { AdicionaClick(); };
  ListFieldOrderSelect->OnDblClick = [this](ui::TObject*) { RemoveClick(); };
  // The main area takes the room the window gains when the clerk enlarges it.
  ui::TakesTheRoom(PageControl1);
}

QString TF_FiltroGlobal::CampoSelecionado() const {
  const int i = ListFieldWhere->ItemIndex();
  return i >= 0 ? ListFieldWhere->item(i)->text() : QString();
}

// An unknown column, or a missing query, counts as text, so Literal quotes the value.
db::TFieldType TF_FiltroGlobal::TipoDoCampo(const QString& campo) const {
  db::TField* f = MTable ? MTable->FindField(campo) : nullptr;
  return f ? f->DataType() : db::TFieldType::ftString;
}

// A typed value that is not of its column's kind: a date, or a number.
void TF_FiltroGlobal::InvalidoMensagem(const QString& campo) const {
  // Literal refuses values for numeric and date columns alone, so a refused value of a column that
  // is not numeric must be a date.
  if (filtro::Numerico(TipoDoCampo(campo))) ui::MessageDlg(filtro::NumeroInvalido(campo), ui::mtError, ui::mbOK);
  else ui::MessageDlg(QStringLiteral("Data Inválida!\n\rEstilo válido : DD/MM/AAAA"), ui::mtError, ui::mbOK);
}

// Appends at the end of the memo, wherever the cursor stands, so the fragments bring their own
// leading blank.
void TF_FiltroGlobal::Acrescenta(const QString& texto) { MemoWhere->SetText(MemoWhere->Text() + texto); }

// The parameters are copied so that Monta can give them to the test statement. After a cancel the
// query's present SQL is returned, so the caller can apply the result either way. A null MainTable
// gives empty field lists and an empty present text.
QString TF_FiltroGlobal::Filtro(db::TQuery* MainTable, bool Oculto) {
  MTable = MainTable;
  ParametersValues.clear();
  ParametersCount = MTable ? MTable->Params().Count() : 0;
  for (int i = 0; i < ParametersCount; ++i) {
    const db::TParam& p = MTable->Params()[i];
    ParametersValues.push_back({p.Value, p.Name, p.DataType});
  }
  QStringList campos;
  if (MTable)
    for (int i = 0; i < MTable->FieldCount(); ++i) campos << MTable->Fields(i).FieldName();
  ListFieldWhere->SetItems(campos);
  // The sort columns chosen earlier are kept between calls. The free list is rebuilt without them,
  // in plain or descending form, so that a column is not offered twice.
  const QStringList escolhidos = ListFieldOrderSelect->Items();
  QStringList livres;
  for (const QString& c : campos)
    if (!escolhidos.contains(c) && !escolhidos.contains(c + QStringLiteral(" desc"))) livres << c;
  ListFieldOrder->SetItems(livres);
  StrWhere = MemoWhere->Text();
  const QString atual = MTable ? MTable->SQL.Text() : QString();
  if (Oculto) {
    // Monta has already shown the error, so the silent abort stops the caller without a second
    // message.
    if (!Monta()) rtl::Abort();
    return ResultCommand;
  }
  if (ShowModal() == ui::mrOk) return ResultCommand;
  return atual;
}

// Builds two statements from the same parts: result for the caller, and teste for the server to
// check without returning rows. ResultCommand is set before the test, so after false it holds the
// rejected text and must not be used.
bool TF_FiltroGlobal::Monta() {
  const QString C = filtro::Condicao(MemoWhere->Text(), CONDICAO_EXTRA);
  QStringList escolhidos;
  // Items with a blank or a comma are quoted, and Ordem relies on those quotes to find desc; a
  // plain NOME stays bare.
  for (const QString& e : ListFieldOrderSelect->Items()) escolhidos << (e.contains(QLatin1Char(' ')) || e.contains(QLatin1Char(',')) ? QLatin1Char('"') + e + QLatin1Char('"') : e);
  const QString O = escolhidos.isEmpty() ? QString() : filtro::Ordem(escolhidos);
  // Wrapping the list's SQL lets it have a WHERE of its own, while the condition and the sort
  // refer to its result columns by name.
  const QString base = QStringLiteral("SELECT * FROM ( ") + SQL_MAINTABLE + QStringLiteral(") X");
  // The parentheses from Condicao matter here too: without them, A = 1 OR B = 2 and 1 = 0 would
  // still return the rows with A = 1.
  QString teste = base + (C.isEmpty() ? QStringLiteral(" where 1 = 0") : QStringLiteral(" where ") + C.trimmed() + QStringLiteral(" and 1 = 0"));
  QString result = base;
  if (!C.isEmpty()) result += QStringLiteral(" where ") + C.trimmed();
  if (!O.isEmpty()) {
    teste += QStringLiteral("/* Clausula ORDER BY */") + QStringLiteral(" order by ") + O;
    result += QStringLiteral("/* Clausula ORDER BY */") + QStringLiteral(" order by ") + O;
  }
  ResultCommand = result;
  try {
    Query1.Close();
    Query1.SQL.SetText(teste);
    // Names are looked up after the new text is set; a parameter that the test statement lacks is
    // passed over.
    for (const TParametroFiltro& p : ParametersValues)
      if (db::TParam* q = Query1.Params().FindParam(p.Nome)) {
        q->Value = p.Valor;
        q->DataType = p.Tipo;
      }
    Query1.Open();
    Query1.Close();
  } catch (const rtl::EAbort&) {
    // An abort is a deliberate silent stop, so it goes on to the caller instead of being shown as
    // a filter error.
    throw;
  } catch (const std::exception& e) {
    Query1.Close();
    QString m;
    if (auto* re = dynamic_cast<const rtl::Exception*>(&e)) m = re->message();
    else m = QString::fromUtf8(e.what());
    ui::MessageDlg(QStringLiteral("Erro no filtro!\rVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\r") + m,
                   ui::mtError, ui::mbOK);
    return false;
  }
  return true;
}

// A failed test leaves the window open, so the clerk can correct the condition. Filtro returns
// ResultCommand on the mrOk set here.
void TF_FiltroGlobal::B_OKClick(ui::TObject* Sender) {
  if (!Monta()) return;
  TFilter::B_OKClick(Sender);
  SetModalResult(ui::mrOk);
}

// Cancelling the question leaves valor empty, which ends like an empty answer. NOME, = and Ana
// append "NOME" = 'Ana'; the AND or OR between two comparisons comes from its own button.
void TF_FiltroGlobal::Compara(const QString& operador, const QString& titulo) {
  QString valor;
  InputQuery(titulo, titulo, valor);
  const QString campo = CampoSelecionado();
  if (campo.isEmpty()) {
    ui::MessageDlg(QStringLiteral("Selecione um campo disponível!"), ui::mtError, ui::mbOK);
    return;
  }
  if (valor.isEmpty()) return;
  QString lit;
  if (!filtro::Literal(TipoDoCampo(campo), valor, lit)) {
    InvalidoMensagem(campo);
    return;
  }
  Acrescenta(QStringLiteral(" \"") + campo + QStringLiteral("\" ") + operador + QLatin1Char(' ') + lit);
}

void TF_FiltroGlobal::Padrao(const QString& antes, const QString& depois, const QString& titulo) {
  const QString campo = CampoSelecionado();
  if (campo.isEmpty()) ui::Erro(QStringLiteral("Nenhum campo foi selecionado !"));
  QString valor;
  InputQuery(titulo, titulo, valor);
  if (valor.isEmpty()) return;
  // The value is trimmed before the wildcards are added: % on both sides of " ana " gives like
  // '%ana%'. The pattern is a text literal whatever the column's type.
  Acrescenta(QStringLiteral(" \"") + campo + QStringLiteral("\" like ") + filtro::Texto(antes + valor.trimmed() + depois));
}

// Both limits must convert to the column's type before the memo is touched. BETWEEN includes them:
// for a numeric VALOR, 1,5 and 1.000 give "VALOR" BETWEEN 1.5 AND 1000.
void TF_FiltroGlobal::PeriodoClick() {
  const QString campo = CampoSelecionado();
  if (campo.isEmpty()) {
    ui::MessageDlg(QStringLiteral("Selecione um campo disponível!"), ui::mtError, ui::mbOK);
    return;
  }
  QString v1, v2;
  InputQuery(QStringLiteral("Valor Inicial"), QStringLiteral("Valor Inicial"), v1);
  InputQuery(QStringLiteral("Valor Final"), QStringLiteral("Valor Final"), v2);
  QString l1, l2;
  const db::TFieldType t = TipoDoCampo(campo);
  if (!filtro::Literal(t, v1, l1) || !filtro::Literal(t, v2, l2)) {
    InvalidoMensagem(campo);
    return;
  }
  Acrescenta(QStringLiteral(" \"") + campo + QStringLiteral("\" BETWEEN ") + l1 + QStringLiteral(" AND ") + l2);
}

void TF_FiltroGlobal::AdicionaClick() {
  const int i = ListFieldOrder->ItemIndex();
  if (i < 0) return;
  const QString c = ListFieldOrder->item(i)->text();
  // takeItem gives up ownership of the item, so it must be deleted here; its text was copied
  // first.
  delete ListFieldOrder->takeItem(i);
  // The direction travels as a suffix of the item's text, so changing ckDesc later does not alter
  // columns already chosen.
  ListFieldOrderSelect->Add(ckDesc->Checked() ? c + QStringLiteral(" desc") : c);
}

void TF_FiltroGlobal::RemoveClick() {
  const int i = ListFieldOrderSelect->ItemIndex();
  if (i < 0) return;
  QString c = ListFieldOrderSelect->item(i)->text();
  delete ListFieldOrderSelect->takeItem(i);
  // The suffix with its blank has 5 characters; left on, it would put a name that is no column
  // into the free list.
  if (c.endsWith(QStringLiteral(" desc"))) c.chop(5);
  ListFieldOrder->Add(c);
}
