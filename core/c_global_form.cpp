// The small base windows.
#include "core/c_global_form.h"

#include "platform/db/query.h"
#include "platform/ui/application.h"

namespace {

// Placeholder caption set by the constructors of the three tool bar bases; a descendant sets its
// own caption after them.
const QString kTitulo = QStringLiteral("<Inserir um Título>");

// The tool bar panel of every line: Panel_ToolBar holding Bevel_Panel, Panel_TopToolBar and ToolBar1.
template <class W>
void MontaToolBar(W* w) {
  // A template because the window classes share no base that declares these members: W needs
  // Panel_ToolBar, Bevel_Panel, Panel_TopToolBar and ToolBar1 under exactly these names. The
  // heights add up: a bevel of 2 and a panel of 42 fill the 44 of the outer panel.
  w->Panel_ToolBar = new ui::TPanel(w, QStringLiteral("Panel_ToolBar"));
  w->Panel_ToolBar->Align = ui::TPanel::TAlign::alTop;
  w->Panel_ToolBar->SetBounds(0, 0, 600, 44);
  w->Bevel_Panel = new ui::TBevel(w->Panel_ToolBar, QStringLiteral("Bevel_Panel"));
  w->Bevel_Panel->SetBounds(0, 0, 600, 2);
  w->Bevel_Panel->SetAlign(ui::alTop);
  w->Panel_TopToolBar = new ui::TPanel(w->Panel_ToolBar, QStringLiteral("Panel_TopToolBar"));
  w->Panel_TopToolBar->SetBounds(0, 2, 600, 42);
  w->Panel_TopToolBar->SetAlign(ui::alClient);
  w->ToolBar1 = new ui::TToolBar(w->Panel_TopToolBar, QStringLiteral("ToolBar1"));
  w->ToolBar1->SetBounds(0, 0, 600, 42);
  w->ToolBar1->SetAlign(ui::alClient);
}

// Unlike the function of the same name in c_entrygrid2.cpp, it sets no bounds. The unnamed
// namespaces keep the two apart. Without a hint, SetHint is not called.
ui::TSpeedButton* Botao(ui::TToolBar* bar, const QString& name, const QString& caption, const QString& hint = {}) {
  auto* b = new ui::TSpeedButton(bar, name, caption);
  if (!hint.isEmpty()) b->SetHint(hint);
  return b;
}

// The SQL name of a field in double quotes, an inner double quote doubled.
QString NomeCampoSQL(const QString& field) {
  QString f = field;
  f.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + f + QLatin1Char('"');
}

}  // namespace

// Works on the lines of the SQL, while entrygrid::OrdenaTexto works on the whole text. It neither
// wraps the statement in a subquery nor toggles the direction, so a second click on the same title
// gives the same order.
void CliqueTituloOrdena(ui::TColumn* Column) {
  if (!Column) return;
  db::TField* field = Column->Field();
  // A column without a bound field still sorts: the dataset comes from its grid and the name from
  // its FieldName.
  db::TDataSet* ds = field ? field->DataSet() : (Column->Grid() ? Column->Grid()->DataSet() : nullptr);
  auto* q = dynamic_cast<db::TQuery*>(ds);
  // Covers a column with no dataset as well as a dataset that is not a query; neither is touched.
  if (!q) return;
  const QString fieldName = field ? field->FieldName() : Column->FieldName;
  ui::THourGlass wait;
  // Each match overwrites the one before, so the last marker line counts and one inside an earlier
  // part of the statement is left alone.
  int last = -1;
  for (int i = 0; i < q->SQL.Count(); ++i)
    if (q->SQL[i].contains(QStringLiteral("/* Clausula ORDER BY */"))) last = i;
  if (last > 0) {
    while (q->SQL.Count() > last) q->SQL.Delete(q->SQL.Count() - 1);
  } else {
    // Added on the first sort; later clicks find the ORDER BY marker and take the other branch, so
    // it isn't repeated.
    q->SQL.Add(QStringLiteral("/* Clausula WHERE */"));
  }
  q->SQL.Add(QStringLiteral("/* Clausula ORDER BY */"));
  q->SQL.Add(QStringLiteral("ORDER BY ") + NomeCampoSQL(fieldName));
  // The open result still has the old order; only closing and opening again runs the new text.
  q->Close();
  q->Open();
}

// ---- TF_Global_Form ----

TF_Global_Form::TF_Global_Form(ui::TComponent* AOwner, const QString& name) : TForm(AOwner, name) {
  SetBorderStyle(ui::bsSingle);
  Position = ui::poScreenCenter;
  SetCaption(kTitulo);
  resize(600, 400);
  // Creates ToolBar1, on which the constructors of the derived windows place their buttons. Base
  // constructors run first, so the bar exists by then.
  MontaToolBar(this);
}

void TF_Global_Form::B_SairClick(ui::TObject*) { Close(); }

// ---- TF_Single_Form ----

TF_Single_Form::TF_Single_Form(ui::TComponent* AOwner, const QString& name) : TF_Global_Form(AOwner, name) {
  // Replaces the single border that the base constructor has just set, so this window can be
  // resized.
  SetBorderStyle(ui::bsSizeable);
  KeyPreview = true;
  // FormKeyPress passes the same rule to ApplyEnterRule; change both together.
  EnterRule = ui::erClassic;
  B_Sair = Botao(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Cerra la pantalla"));
  // Calls the virtual method, so a descendant's B_SairClick runs for the button and, through
  // Sair1Click, for Esc as well.
  B_Sair->OnClick = [this](ui::TObject* s) { B_SairClick(s); };
  PopupMenu3 = new ui::TPopupMenu(this, QStringLiteral("PopupMenu3"));
  Sair1 = PopupMenu3->Add(QStringLiteral("Sair1"), QStringLiteral("&Salir"), ui::TextToShortCut(QStringLiteral("Esc")),
                          [this](ui::TObject* s) { Sair1Click(s); });
  SetPopupMenu(PopupMenu3);
}

void TF_Single_Form::B_SairClick(ui::TObject* Sender) {
  TF_Global_Form::B_SairClick(Sender);
  Close();
}

// Goes through the button rather than calling Close, so the menu entry follows whatever handler
// B_Sair has.
void TF_Single_Form::Sair1Click(ui::TObject*) { B_Sair->Click(); }

void TF_Single_Form::FormCreate(ui::TObject*) { ui::Application().ProcessMessages(); }

void TF_Single_Form::FormKeyPress(ui::TObject*, QChar& Key) { ApplyEnterRule(Key, ui::erClassic); }

// ---- TF_Consult_Form ----

TF_Consult_Form::TF_Consult_Form(ui::TComponent* AOwner, const QString& name) : TF_Single_Form(AOwner, name) {
  // These four buttons get no OnClick here; a descendant that uses them assigns it.
  b_legenda = Botao(ToolBar1, QStringLiteral("b_legenda"), QStringLiteral("&Legenda"));
  b_grafico = Botao(ToolBar1, QStringLiteral("b_grafico"), QStringLiteral("&Gráfico"), QStringLiteral("Exibe gráfico"));
  b_detalhe = Botao(ToolBar1, QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"), QStringLiteral("Exibe detalhes"));
  b_imprime = Botao(ToolBar1, QStringLiteral("b_imprime"), QStringLiteral("&Imprime"), QStringLiteral("Imprime os dados"));
}

// ---- TF_Global_Form5 ----

TF_Global_Form5::TF_Global_Form5(ui::TComponent* AOwner, const QString& name) : TForm(AOwner, name) {
  SetBorderStyle(ui::bsSingle);
  Position = ui::poScreenCenter;
  SetCaption(kTitulo);
  resize(600, 400);
  // Builds the same bar as TF_Global_Form, but this line has no exit handler at this level;
  // TF_Single_Form5 declares it.
  MontaToolBar(this);
}

// ---- TF_Single_Form5 ----

TF_Single_Form5::TF_Single_Form5(ui::TComponent* AOwner, const QString& name) : TF_Global_Form5(AOwner, name) {
  SetBorderStyle(ui::bsSizeable);
  KeyPreview = true;
  // Here a memo keeps Enter for its own line breaks, unlike in TF_Single_Form. FormKeyPress names
  // the same rule, so the two must agree.
  EnterRule = ui::erMemoKeeps;
  B_Sair = Botao(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"));
  B_Sair->OnClick = [this](ui::TObject* s) { B_SairClick(s); };
  PopupMenu3 = new ui::TPopupMenu(this, QStringLiteral("PopupMenu3"));
  // Esc runs Sair1Click, which clicks B_Sair, which calls B_SairClick: an override of the last one
  // sees every exit by button or menu.
  Sair1 = PopupMenu3->Add(QStringLiteral("Sair1"), QStringLiteral("&Sair"), ui::TextToShortCut(QStringLiteral("Esc")),
                          [this](ui::TObject* s) { Sair1Click(s); });
  SetPopupMenu(PopupMenu3);
}

void TF_Single_Form5::B_SairClick(ui::TObject*) { Close(); }

void TF_Single_Form5::Sair1Click(ui::TObject*) { B_Sair->Click(); }

void TF_Single_Form5::FormCreate(ui::TObject*) { ui::Application().ProcessMessages(); }

void TF_Single_Form5::FormKeyPress(ui::TObject*, QChar& Key) { ApplyEnterRule(Key, ui::erMemoKeeps); }

// ---- TF_Consult_Form5 ----

TF_Consult_Form5::TF_Consult_Form5(ui::TComponent* AOwner, const QString& name) : TF_Single_Form5(AOwner, name) {
  B_Localiza = Botao(ToolBar1, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"), QStringLiteral("Localiza um registro"));
  // Of the four buttons added here, only this one is bound; the other three wait for a
  // descendant's handler.
  B_Localiza->OnClick = [this](ui::TObject* s) { B_LocalizaClick(s); };
  b_detalhe = Botao(ToolBar1, QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"),
                    QStringLiteral("Exibir detalhes do item selecionado"));
  b_imprime = Botao(ToolBar1, QStringLiteral("b_imprime"), QStringLiteral("&Imprime"),
                    QStringLiteral("Imprimir os dados da consulta"));
  b_grafico = Botao(ToolBar1, QStringLiteral("b_grafico"), QStringLiteral("&Gráfico"),
                    QStringLiteral("Exibir o gráfico da consulta"));
  // Replaces the hint that TF_Single_Form5's constructor gave the same button.
  B_Sair->SetHint(QStringLiteral("Fechar a janela"));
}

void TF_Consult_Form5::B_LocalizaClick(ui::TObject*) { SetActiveControl(nullptr); }

void TF_Consult_Form5::CliqueTitulo(ui::TColumn* Column) { CliqueTituloOrdena(Column); }

// ---- TFilter ----

TFilter::TFilter(ui::TComponent* AOwner, const QString& name) : TForm(AOwner, name) {
  SetBorderStyle(ui::bsSingle);
  Position = ui::poScreenCenter;
  KeyPreview = true;
  EnterRule = ui::erMemoKeeps;
  SetCaption(QStringLiteral("Filter"));
  resize(400, 300);
  // The buttons sit directly on the form, since this window has no tool bar. Their places follow
  // from the 400 by 300 size: 220 + 80 leaves a gap of 10 before 310, and 310 + 80 leaves 10 at
  // the right edge. Change the size and the bounds together.
  B_OK = new ui::TSpeedButton(this, QStringLiteral("B_OK"), QStringLiteral("&OK"));
  B_OK->SetBounds(220, 260, 80, 26);
  B_OK->OnClick = [this](ui::TObject* s) { B_OKClick(s); };
  B_Cancela = new ui::TSpeedButton(this, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
  B_Cancela->SetBounds(310, 260, 80, 26);
  B_Cancela->OnClick = [this](ui::TObject* s) { B_CancelaClick(s); };
}

// Does the same as B_CancelaClick and records nothing, so the base alone can't tell a caller which
// button closed the window. A descendant stores its parameters before calling this.
void TFilter::B_OKClick(ui::TObject*) { Close(); }

void TFilter::B_CancelaClick(ui::TObject*) { Close(); }

void TFilter::FormKeyPress(ui::TObject*, QChar& Key) { ApplyEnterRule(Key, ui::erMemoKeeps); }

// ---- TCF_Global_Form7 ----

TCF_Global_Form7::TCF_Global_Form7(ui::TComponent* AOwner, const QString& name) : TForm(AOwner, name) {
  SetBorderStyle(ui::bsSingle);
  Position = ui::poScreenCenter;
  KeyPreview = true;
  EnterRule = ui::erClassic;
  SetCaption(kTitulo);
  resize(600, 400);
  // Needs the same four members as the other lines; TCF_DetailGrid7 then adds its buttons to the
  // ToolBar1 made here.
  MontaToolBar(this);
}

void TCF_Global_Form7::FormKeyPress(ui::TObject*, QChar& Key) { ApplyEnterRule(Key, ui::erClassic); }

void TCF_Global_Form7::SetFlagField(db::TDataSet& DataSet, const QStringList& Field, const db::TProviderFlags& Value) {
  for (const QString& name : Field) {
    // Blank entries are skipped and names trimmed, so a list split from text such as "ID, ,NOME"
    // can be passed as it is.
    if (name.trimmed().isEmpty()) continue;
    db::TField& f = DataSet.FieldByName(name.trimmed());
    // Replaces the whole set of flags rather than merging it. Called after SetFlagKey on a key
    // field, it overwrites the flags set there.
    f.ProviderFlags = Value;
    f.Required = false;
  }
}

void TCF_Global_Form7::SetFlagKey(db::TDataSet& DataSet, const QStringList& Keys) {
  // Spaces are trimmed on the list's side only and letter case is ignored, so " id " matches the
  // field ID.
  auto isKey = [&Keys](const QString& name) {
    for (const QString& k : Keys)
      if (k.trimmed().compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
  };
  for (int i = 0; i < DataSet.FieldCount(); ++i) {
    db::TField& f = DataSet.Fields(i);
    if (isKey(f.FieldName())) {
      f.ProviderFlags.pfInUpdate = true;
      f.ProviderFlags.pfInWhere = true;
      f.ProviderFlags.pfInKey = true;
    } else {
      // Only pfInWhere is cleared; the field's other flags stay as they were. With fields ID and
      // NOME and the key ID, ID gets all three flags and NOME just leaves the where. An empty key
      // list takes every field out of it.
      f.ProviderFlags.pfInWhere = false;
    }
  }
}

// ---- TCF_DetailGrid7 ----

TCF_DetailGrid7::TCF_DetailGrid7(ui::TComponent* AOwner, const QString& name) : TCF_Global_Form7(AOwner, name) {
  B_Novo = Botao(ToolBar1, QStringLiteral("B_Novo"), QStringLiteral("&Novo"), QStringLiteral("Gravar e inserir um registro"));
  B_Novo->OnClick = [this](ui::TObject* s) { B_NovoClick(s); };
  B_Grava = Botao(ToolBar1, QStringLiteral("B_Grava"), QStringLiteral("&Grava"), QStringLiteral("Gravar e fechar a tela"));
  B_Sair = Botao(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));
  B_Sair->OnClick = [this](ui::TObject* s) { B_SairClick(s); };
  Detail_PopupMenu = new ui::TPopupMenu(this, QStringLiteral("Detail_PopupMenu"));
  // Insert reaches B_NovoClick by way of B_Novo2Click and the button, so overriding B_NovoClick
  // changes both ways in.
  Novo1 = Detail_PopupMenu->Add(QStringLiteral("Novo1"), QStringLiteral("&Novo"), ui::TextToShortCut(QStringLiteral("Insert")),
                                [this](ui::TObject* s) { B_Novo2Click(s); });
  Grava1 = Detail_PopupMenu->Add(QStringLiteral("Grava1"), QStringLiteral("&Grava"), ui::TextToShortCut(QStringLiteral("Ctrl+S")),
                                 [this](ui::TObject* s) { B_Grava2Click(s); });
  N1 = Detail_PopupMenu->AddSeparator(QStringLiteral("N1"));
  Sair1 = Detail_PopupMenu->Add(QStringLiteral("Sair1"), QStringLiteral("&Sair"), ui::TextToShortCut(QStringLiteral("Ctrl+F4")));
  SetPopupMenu(Detail_PopupMenu);
  // Not passed to SetPopupMenu, which has already received Detail_PopupMenu; a descendant attaches
  // this one to its own grid.
  Child_PopupMenu = new ui::TPopupMenu(this, QStringLiteral("Child_PopupMenu"));
  Adiciona1 = Child_PopupMenu->Add(QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"), ui::TextToShortCut(QStringLiteral("Ctrl+Ins")));
  Modifica1 = Child_PopupMenu->Add(QStringLiteral("Modifica1"), QStringLiteral("&Modifica"), ui::TextToShortCut(QStringLiteral("Ctrl+Enter")));
  Exclui1 = Child_PopupMenu->Add(QStringLiteral("Exclui1"), QStringLiteral("&Exclui"), ui::TextToShortCut(QStringLiteral("Ctrl+Del")));
}

void TCF_DetailGrid7::B_NovoClick(ui::TObject* Sender) {
  // Saves nothing: it only runs the show handler again, and does nothing when there is none. A
  // descendant that has to store the current record does so before calling it.
  if (OnShow) OnShow(Sender);
}

void TCF_DetailGrid7::B_Novo2Click(ui::TObject*) { B_Novo->Click(); }

// The base gives B_Grava no handler; once a descendant assigns one, Ctrl+S runs it through this
// click too.
void TCF_DetailGrid7::B_Grava2Click(ui::TObject*) { B_Grava->Click(); }

void TCF_DetailGrid7::B_SairClick(ui::TObject*) { Close(); }
