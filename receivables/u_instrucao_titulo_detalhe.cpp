// The instruction dialog of the collection instructions window, the detail window of one instruction
// of a title and the observation window.
#include "receivables/u_instrucao_titulo_detalhe.h"

#include <cmath>

#include "core/f_pesquisaglobal.h"
#include "core/u_kolva_janelas.h"
#include "core/u_kolva.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/dialogs.h"

// Builds three small data-aware windows over one instruction row and checks what the user types
// before it is kept. The helpers in the instrucao namespace turn an instruction kind into the
// state of the complement box, and the windows bind their edits to a datasource given by the
// caller, so values travel through the dataset and not through the windows. The pending dialog
// checks the complement when OK is clicked, while the title's detail window looks up the kind as
// the code field is left. The observation window has no checks and only sizes its scroll bar
// policy to the text. The global pointers start null and are not assigned here.
TF_Instrucao_Titulo_Detalhe* F_Instrucao_Titulo_Detalhe = nullptr;
TF_Titulo_Receber_Novo_Detalhe_Instrucao* F_Titulo_Receber_Novo_Detalhe_Instrucao = nullptr;
TF_Titulo_Receber_Novo_Observacao_Instrucao* F_Titulo_Receber_Novo_Observacao_Instrucao = nullptr;

namespace {
void Rotulo(QWidget* pai, const QString& texto, int x, int y) {
  auto* l = new ui::TLabel(pai, QString(), texto);
  l->SetBounds(x, y, 160, 16);
}
// Skips a control that cannot take the focus at that moment, so callers need not check whether a
// complement or code field has been disabled first.
void Foca(ui::TControl* c) {
  if (c->CanFocus()) c->SetFocus();
}
}  // namespace

namespace instrucao {

void AplicaMascara(ui::TEditBox* edit, const QString& mascara) {
  // The stored layouts' "9" (optional digit) and "0" (required digit) are the other way round here.
  QString m;
  // Qt reads "9" as a required digit and "0" as an optional one, so the two are swapped in a
  // single pass. "99/99/0000" becomes "00/00/9999": day and month digits may stay blank, the four
  // year digits may not. Two successive replacements over the whole text would merge both symbols
  // into one.
  for (QChar c : mascara) {
    if (c == QLatin1Char('9')) m += QLatin1Char('0');
    else if (c == QLatin1Char('0')) m += QLatin1Char('9');
    else m += c;
  }
  edit->setInputMask(m);
}

// Called each time the kind changes, on a box that may still carry the state of the previous kind,
// so each branch sets what the other may have left. The callback is run only where the complement
// must become "."; for the other types the stored complement is left as it is.
void ConfiguraComplemento(ui::TEditBox* edit, bool temComplemento, const QString& tipoComplemento,
                          const std::function<void(const QString&)>& complemento) {
  // Removes the mask of an earlier date kind first; otherwise free text or a number would still be
  // forced into the date layout.
  AplicaMascara(edit, QString());
  if (temComplemento) {
    edit->SetEnabled(true);
    edit->SetColor(ui::clWindow);
    // Undoes the read-only state left by an earlier "V" kind; the "V" branch below turns it on
    // again when needed.
    edit->SetReadOnly(false);
    if (tipoComplemento == QLatin1String("D")) {
      AplicaMascara(edit, QStringLiteral("99/99/0000"));
    } else if (tipoComplemento == QLatin1String("V")) {
      // Goes through the callback because the caller knows whether its dataset must first be put
      // into edit state; the box itself is never written here.
      complemento(QStringLiteral("."));
      edit->SetReadOnly(true);
    }
  } else {
    complemento(QStringLiteral("."));
    edit->SetEnabled(false);
    edit->SetColor(ui::clMenu);
  }
}

QString TextoSemPermissao(const QString& descricao) {
  const QChar q = QLatin1Char('"');
  return QStringLiteral("Operação não permitida! Usuário: ") + q + UsuarioBanco() + q +
         QStringLiteral(", não tem permissão na instrução de cobrança: ") + q + descricao + q +
         QStringLiteral(".  Por favor, verifique");
}

}  // namespace instrucao

// ---- Instruction dialog of the collection instructions window ----

TF_Instrucao_Titulo_Detalhe::TF_Instrucao_Titulo_Detalhe(ui::TComponent* AOwner, db::TDataSource* ds)
    : TFilter(AOwner, QStringLiteral("F_Instrucao_Titulo_Detalhe")), ds_(ds) {
  SetCaption(QStringLiteral("Detalhes Instrução"));
  resize(420, 300);
  Rotulo(this, QStringLiteral("Complemento"), 8, 8);
  DBEdit1 = Campo<ui::TDBEdit>(this, QStringLiteral("DBEdit1"), ds, QStringLiteral("COMPLEMENTO"), 8, 24, 200);
  Rotulo(this, QStringLiteral("Data"), 220, 8);
  AdrockDBDateTimeEdit1 =
      Campo<ui::TDBDateEdit>(this, QStringLiteral("AdrockDBDateTimeEdit1"), ds, QStringLiteral("DATA"), 220, 24, 120);
  Rotulo(this, QStringLiteral("Observação"), 8, 54);
  DBMemo1 = Campo<ui::TDBMemo>(this, QStringLiteral("DBMemo1"), ds, QStringLiteral("OBSERVACAO"), 8, 70, 400, 180);
  DBMemo1->SetMaxLength(1024);
  B_OK->SetBounds(240, 264, 80, 26);
  B_Cancela->SetBounds(330, 264, 80, 26);
  // The SQL is set once and B_OKClick reopens the query with the current code at each
  // confirmation.
  Q_Verifica_Tipo_Complemento = Make<db::TQuery>();
  Q_Verifica_Tipo_Complemento->Name = QStringLiteral("Q_Verifica_Tipo_Complemento");
  Q_Verifica_Tipo_Complemento->SQL.SetText(QStringLiteral(
      "select codigo_instrucao_cobranca, tipo_complemento from kolva_fin.instrucao_cobranca\n"
      " where codigo_instrucao_cobranca = :codigo_instrucao_cobranca"));
  PopupMenu1 = new ui::TPopupMenu(this, QStringLiteral("PopupMenu1"));
  Ok1 = PopupMenu1->Add(QStringLiteral("Ok1"), QStringLiteral("&OK"), ui::TextToShortCut(QStringLiteral("Ins")),
                        [this](ui::TObject* s) { Ok1Click(s); });
  Cancela1 = PopupMenu1->Add(QStringLiteral("Cancela1"), QStringLiteral("&Cancela"),
                             ui::TextToShortCut(QStringLiteral("Esc")), [this](ui::TObject* s) { Cancela1Click(s); });
  SetPopupMenu(PopupMenu1);
}

void TF_Instrucao_Titulo_Detalhe::FocaComplemento() { Foca(DBEdit1); }

void TF_Instrucao_Titulo_Detalhe::FormShow(ui::TObject* Sender) {
  TFilter::FormShow(Sender);
  FocaComplemento();
  // The date comes from the server and not from the workstation clock, with the time of day cut
  // off. The box is then disabled so the user cannot change it.
  AdrockDBDateTimeEdit1->SetDate(rtl::DateOf(DataHoraServidor()));
  AdrockDBDateTimeEdit1->SetEnabled(false);
}

// Validates by the complement type stored for the kind, then closes with mrOk. Each refused value
// shows its message, puts the focus back on the complement and returns before the modal result is
// set, so the dialog stays open. A kind not found in the table, or one whose type is neither "D"
// nor "N", is accepted without a check.
void TF_Instrucao_Titulo_Detalhe::B_OKClick(ui::TObject*) {
  db::TDataSet* pendente = ds_ ? ds_->DataSet() : nullptr;
  Q_Verifica_Tipo_Complemento->Close();
  // CodigoInstrucao returns an empty text by default, so the owning window has to assign it before
  // the dialog is confirmed; the text must convert to a number.
  Q_Verifica_Tipo_Complemento->ParamByName(QStringLiteral("codigo_instrucao_cobranca"))
      .SetAsFloat(rtl::StrToFloat(CodigoInstrucao().trimmed()));
  Q_Verifica_Tipo_Complemento->Open();
  const QString tipo = Q_Verifica_Tipo_Complemento->IsEmpty()
                           ? QString()
                           : Q_Verifica_Tipo_Complemento->FieldByName(QStringLiteral("tipo_complemento")).AsString();
  if (tipo == QLatin1String("D")) {
    bool valida = false;
    // A date has to pass two steps: conversion from text, then binding as a parameter in a trivial
    // query, so the database must take it too. For example, "31/02/2024" already fails in
    // StrToDate, and valida stays false. EAbort is passed on so that a deliberate abort is not
    // reported as a bad date.
    try {
      const QString texto = pendente ? pendente->FieldByName(QStringLiteral("COMPLEMENTO")).AsString() : DBEdit1->Text();
      const rtl::TDateTime data = rtl::StrToDate(texto.trimmed());
      db::TQuery q;
      q.SQL.SetText(QStringLiteral("select :data from dual"));
      q.ParamByName(QStringLiteral("data")).SetAsDateTime(data);
      q.Open();
      valida = true;
    } catch (const rtl::EAbort&) {
      throw;
    } catch (...) {
    }
    if (!valida) {
      ui::MessageDlg(QStringLiteral("Data inválida. Por favor, verifique!"), ui::mtError, ui::mbOK);
      FocaComplemento();
      return;
    }
  } else if (tipo == QLatin1String("N")) {
    // A text that is not a number raises the conversion error; the dialog stays open.
    if (rtl::StrToFloat(DBEdit1->Text().trimmed()) < 0) {
      ui::MessageDlg(QStringLiteral("Não são permitidos valores negativos!"), ui::mtError, ui::mbOK);
      FocaComplemento();
      return;
    }
  }
  // With more than one title selected, the typed text is written to the current pending row
  // explicitly. The row is put into edit state only from browse, so an insert or edit already
  // under way is kept.
  if (TitulosSelecionados() > 1 && pendente) {
    if (pendente->State() == db::TDataSetState::dsBrowse) pendente->Edit();
    pendente->FieldByName(QStringLiteral("COMPLEMENTO")).SetAsString(DBEdit1->Text());
  }
  SetModalResult(ui::mrOk);
}

void TF_Instrucao_Titulo_Detalhe::B_CancelaClick(ui::TObject*) { SetModalResult(ui::mrCancel); }

void TF_Instrucao_Titulo_Detalhe::Ok1Click(ui::TObject*) {
  // The shortcut goes through the button and respects its enabled state, so the keyboard cannot
  // confirm while OK is disabled.
  if (B_OK->Enabled()) B_OK->Click();
}

void TF_Instrucao_Titulo_Detalhe::Cancela1Click(ui::TObject*) {
  if (B_Cancela->Enabled()) B_Cancela->Click();
}

// ---- Detail window of one instruction of a title ----

TF_Titulo_Receber_Novo_Detalhe_Instrucao::TF_Titulo_Receber_Novo_Detalhe_Instrucao(ui::TComponent* AOwner,
                                                                                   db::TDataSource* ds,
                                                                                   db::TDataSet* titulo)
    : TF_DetailGrid2(AOwner, QStringLiteral("F_Titulo_Receber_Novo_Detalhe_Instrucao")), ds_(ds), titulo_(titulo) {
  SetCaption(QStringLiteral("Detalhes Instrução"));
  resize(460, 330);
  int bx = 0;
  // Places the inherited buttons side by side from the left, 80 wide each, at x = 0, 80 and 160.
  for (ui::TSpeedButton* b : {B_Novo, B_Grava, B_Sair}) {
    b->SetBounds(bx, 0, 80, 40);
    bx += 80;
  }
  auto* p = new ui::TPanel(this, QStringLiteral("Panel1"));
  p->SetBounds(0, 44, 460, 280);
  Rotulo(p, QStringLiteral("Data"), 8, 4);
  AdrockDBDateTimeEdit1 =
      Campo<ui::TDBDateEdit>(p, QStringLiteral("AdrockDBDateTimeEdit1"), ds, QStringLiteral("DATA"), 8, 20, 110);
  Rotulo(p, QStringLiteral("Instrução"), 126, 4);
  DBEdit1 = Campo<ui::TDBEdit>(p, QStringLiteral("DBEdit1"), ds, QStringLiteral("CODIGO_INSTRUCAO_COBRANCA"), 126, 20, 60);
  b_instrucao = new ui::TSpeedButton(p, QStringLiteral("b_instrucao"), QStringLiteral("..."));
  b_instrucao->SetBounds(188, 20, 24, 24);
  b_instrucao->OnClick = [this](ui::TObject* s) { b_instrucaoClick(s); };
  DBEdit1->SetLookupButton(b_instrucao);
  DBEdit1->OnExit = [this](ui::TObject* s) { DBEdit1Exit(s); };
  DBText3 = new ui::TDBText(p, QStringLiteral("DBText3"));
  DBText3->SetDataSource(ds);
  DBText3->SetDataField(QStringLiteral("DESCRICAO"));
  DBText3->SetBounds(216, 24, 230, 16);
  Rotulo(p, QStringLiteral("Complemento"), 8, 50);
  DBEdit2 = Campo<ui::TDBEdit>(p, QStringLiteral("DBEdit2"), ds, QStringLiteral("COMPLEMENTO"), 8, 66, 200);
  Rotulo(p, QStringLiteral("Observação"), 8, 96);
  DBMemo1 = Campo<ui::TDBMemo>(p, QStringLiteral("DBMemo1"), ds, QStringLiteral("OBSERVACAO"), 8, 112, 440, 160);
  DBMemo1->SetMaxLength(1024);
  FirstTabField = AdrockDBDateTimeEdit1;
}

void TF_Titulo_Receber_Novo_Detalhe_Instrucao::FormShow(ui::TObject* Sender) {
  FirstTabField = AdrockDBDateTimeEdit1;
  TF_DetailGrid2::FormShow(Sender);
  // Only a row being inserted counts as new. The test also covers a null MainTable, which is why
  // the code below may use MainTable once novo is true.
  const bool novo = MainTable && MainTable->State() == db::TDataSetState::dsInsert;
  // Date, code and complement are fixed once the instruction exists. The observation memo is not
  // in this list, so its state is not changed here.
  for (ui::TControl* c : std::initializer_list<ui::TControl*>{AdrockDBDateTimeEdit1, DBEdit1, DBEdit2, DBText3, b_instrucao})
    c->SetEnabled(novo);
  if (titulo_ && titulo_->Active()) {
    // While the title itself is being inserted, a new instruction takes the server's date and the
    // user cannot alter it. When the title is being edited the date is locked as well, but not
    // filled in here. In other title states the date box keeps the state set by novo.
    if (titulo_->State() == db::TDataSetState::dsInsert) {
      if (novo) MainTable->FieldByName(QStringLiteral("DATA")).SetAsDateTime(rtl::DateOf(DataHoraServidor()));
      AdrockDBDateTimeEdit1->SetEnabled(false);
    } else if (titulo_->State() == db::TDataSetState::dsEdit) {
      AdrockDBDateTimeEdit1->SetEnabled(false);
    }
  }
  Foca(DBEdit1);
}

// Checks the typed kind, sets up the complement box for it and copies its description into the
// row. The order matters: existence and permission are settled before the complement or
// description is touched, so a refused code changes neither. The search button calls this handler
// too, after writing the chosen code.
void TF_Titulo_Receber_Novo_Detalhe_Instrucao::DBEdit1Exit(ui::TObject*) {
  if (!MainTable || !MainTable->Active()) return;
  db::TField& codigo = MainTable->FieldByName(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA"));
  db::TField& complemento = MainTable->FieldByName(QStringLiteral("COMPLEMENTO"));
  // Handed to ConfiguraComplemento as its writer. It opens an edit only from browse state, so a
  // row being inserted stays an insert.
  auto escreve = [&](const QString& t) {
    if (MainTable->State() == db::TDataSetState::dsBrowse) MainTable->Edit();
    complemento.SetAsString(t);
  };
  if (codigo.AsString().trimmed().isEmpty()) {
    // A blank code empties the complement only if the row is already being changed; merely leaving
    // an empty field does not start an edit.
    if (MainTable->State() != db::TDataSetState::dsBrowse) complemento.Clear();
    return;
  }
  db::TQuery q;
  q.SQL.SetText(QStringLiteral(
      "select tipo_complemento, descricao, complemento,\n"
      "       kolva_fin.pkg_instrucao_cobranca.permissao_usuario(codigo_instrucao_cobranca) permissao\n"
      "  from kolva_fin.instrucao_cobranca\n"
      " where visivel_titulo_receber = 1 and codigo_instrucao_cobranca = :codigo"));
  q.ParamByName(QStringLiteral("codigo")).SetValue(codigo.Value());
  q.Open();
  if (q.IsEmpty()) {
    ui::MessageDlg(QStringLiteral("A instrução de cobrança informada não é válida."), ui::mtError, ui::mbOK);
    Foca(DBEdit1);
    return;
  }
  if (q.FieldByName(QStringLiteral("permissao")).AsInteger() == 0) {
    ui::MessageDlg(instrucao::TextoSemPermissao(q.FieldByName(QStringLiteral("descricao")).AsString()),
                   ui::mtInformation, ui::mbOK);
    // Abort raises an exception instead of returning, so whatever called this handler stops too,
    // including the rest of a search click.
    rtl::Abort();
  }
  instrucao::ConfiguraComplemento(DBEdit2, q.FieldByName(QStringLiteral("complemento")).AsInteger() == 1,
                                  q.FieldByName(QStringLiteral("tipo_complemento")).AsString(), escreve);
  if (MainTable->State() == db::TDataSetState::dsBrowse) MainTable->Edit();
  // DBText3 is bound to DESCRICAO, so writing the field is what makes the description appear
  // beside the code.
  MainTable->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(q.FieldByName(QStringLiteral("descricao")).AsString());
}

void TF_Titulo_Receber_Novo_Detalhe_Instrucao::b_instrucaoClick(ui::TObject*) {
  Foca(DBEdit1);
  if (!F_PesquisaGlobal || !MainTable) return;
  F_PesquisaGlobal->Query.Close();
  // Offers only kinds that DBEdit1Exit would also accept: visible for receivable titles and
  // permitted to the user. The words are compared with the description in upper case.
  F_PesquisaGlobal->Query.SQL.SetText(QStringLiteral(
      "SELECT descricao \"Descrição\", codigo_instrucao_cobranca \"Código\" FROM KOLVA_FIN.Instrucao_Cobranca\n"
      " WHERE upper(descricao) LIKE :WordSearch AND visivel_titulo_receber = 1\n"
      "   AND kolva_fin.pkg_instrucao_cobranca.permissao_usuario(codigo_instrucao_cobranca) = 1\n"
      " ORDER BY 1"));
  // Counts the selected columns from one, so the search hands back the code and not the
  // description.
  F_PesquisaGlobal->ResultField = 2;
  F_PesquisaGlobal->WordSearch = true;
  rtl::Variant escolha;
  F_PesquisaGlobal->Open(escolha);
  if (escolha.isNull()) return;
  if (MainTable->State() == db::TDataSetState::dsBrowse) MainTable->Edit();
  MainTable->FieldByName(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA")).SetValue(escolha);
  // The code was set by program, so the exit handler is called directly to validate it and fill in
  // the description and complement state.
  DBEdit1Exit(DBEdit1);
}

void TF_Titulo_Receber_Novo_Detalhe_Instrucao::B_NovoClick(ui::TObject* Sender) {
  Foca(DBEdit1);
  TF_DetailGrid2::B_NovoClick(Sender);
}

void TF_Titulo_Receber_Novo_Detalhe_Instrucao::Novo() { MainTable->Append(); }

// ---- Observation window ----

TF_Titulo_Receber_Novo_Observacao_Instrucao::TF_Titulo_Receber_Novo_Observacao_Instrucao(ui::TComponent* AOwner,
                                                                                         db::TDataSource* ds)
    : TFilter(AOwner, QStringLiteral("F_Titulo_Receber_Novo_Observacao_Instrucao")) {
  SetCaption(QStringLiteral("Observação Instrução"));
  resize(420, 300);
  DBMemo1 = Campo<ui::TDBMemo>(this, QStringLiteral("DBMemo1"), ds, QStringLiteral("OBSERVACAO"), 0, 0, 420, 256);
  DBMemo1->SetMaxLength(1024);
  // With nothing to decide, the OK button serves as the way out under a new caption and Cancel is
  // hidden.
  B_OK->SetCaption(QStringLiteral("&Sair"));
  B_OK->SetBounds(330, 264, 80, 26);
  B_Cancela->SetVisible(false);
}

void TF_Titulo_Receber_Novo_Observacao_Instrucao::FormShow(ui::TObject* Sender) {
  TFilter::FormShow(Sender);
  db::TField* f = DBMemo1->Field();
  const int tamanho = f ? f->AsString().size() : 0;
  // The bar is chosen by character count, not by lines shown: 500 characters leave it off, 501
  // turn it on. A missing field counts as length zero and leaves it off.
  DBMemo1->setVerticalScrollBarPolicy(tamanho < 501 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

bool TF_Titulo_Receber_Novo_Observacao_Instrucao::TemBarraRolagem() const {
  // Reads back the policy that FormShow sets, so the answer reflects the text only after the
  // window has been shown.
  return DBMemo1->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
}
