// The detail-window bases and their save cycle.
#include "core/c_detailgrid.h"

#include <algorithm>
#include <memory>

#include "core/c_global_form.h"
#include "core/datamodule.h"
#include "core/u_kolva.h"
#include "platform/db/database.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

namespace {

// Two detail windows over one shared base: a list hands in its dataset, the user edits one record
// in a modal run, and the change is written in one transaction. An entry call such as
// AlteraRegistro sets MainTable, moves it into edit or insert state and shows the window; the
// buttons and the closing question then lead through Grava to CicloTransacao. Rights are read
// before an edit or a new record, and a missing update right arms saveObjectsNow_, which
// FormActivate turns into the read-only mode. SavedObjects keeps what that mode changed until
// DesfazSomenteLeitura gives it back.
const QString kSqlDireitos = QStringLiteral(
    "SELECT NVL(kolva.pkg_kolva.get_NO_INSERT,0) NO_INSERT, NVL(kolva.pkg_kolva.get_NO_UPDATE,0) NO_UPDATE, "
    "NVL(kolva.pkg_kolva.get_NO_DELETE,0) NO_DELETE from DUAL");

// A null dataset counts as not being edited, so callers need no check of their own before asking.
bool EmEdicao(const db::TDataSet* ds) {
  return ds && (ds->State() == db::TDataSetState::dsEdit || ds->State() == db::TDataSetState::dsInsert);
}

// Component names are compared without regard to case, so "b_sair" matches "B_Sair" as well.
bool MesmoNome(const ui::TComponent* c, const char* name) {
  return c->Name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

}  // namespace

// ---- TF_DetailGridBase ----

TF_DetailGridBase::TF_DetailGridBase(ui::TComponent* AOwner, const QString& name, bool segundaGeracao)
    : TForm(AOwner, name) {
  KeyPreview = true;
  EnterRule = ui::erMemoKeeps;
  Position = ui::poScreenCenter;
  if (segundaGeracao) SetBorderStyle(ui::bsSingle);
  resize(640, 420);

  Panel_ToolBar = new ui::TPanel(this, QStringLiteral("Panel_ToolBar"));
  Panel_ToolBar->Align = ui::TPanel::TAlign::alTop;
  Panel_ToolBar->SetBounds(0, 0, 640, 44);
  ToolBar1 = new ui::TToolBar(Panel_ToolBar, QStringLiteral("ToolBar1"));
  ToolBar1->SetBounds(0, 0, 640, 42);
  ToolBar1->SetAlign(ui::alClient);
  B_Novo = new ui::TSpeedButton(ToolBar1, QStringLiteral("B_Novo"), QStringLiteral("&Novo"));
  B_Grava = new ui::TSpeedButton(ToolBar1, QStringLiteral("B_Grava"), QStringLiteral("&Grava"));
  B_Sair = new ui::TSpeedButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"));
  if (segundaGeracao) {
    B_Novo->SetHint(QStringLiteral("Gravar e inserir um registro"));
    B_Grava->SetHint(QStringLiteral("Gravar e fechar a tela"));
    B_Sair->SetHint(QStringLiteral("Fechar a janela"));
  } else {
    B_Novo->SetHint(QStringLiteral("Grava e insere um novo registro"));
    B_Grava->SetHint(QStringLiteral("Grava e fecha a tela"));
    B_Sair->SetHint(QStringLiteral("Fechar a tela"));
  }
  // The lambdas call virtual methods, so a descendant's override answers the click although the
  // binding is made here in the base constructor.
  B_Novo->OnClick = [this](ui::TObject* s) { B_NovoClick(s); };
  B_Grava->OnClick = [this](ui::TObject* s) { B_GravaClick(s); };
  B_Sair->OnClick = [this](ui::TObject* s) { B_SairClick(s); };

  PopupMenu1 = new ui::TPopupMenu(this, QStringLiteral("PopupMenu1"));
  Novo1 = PopupMenu1->Add(QStringLiteral("Novo1"), QStringLiteral("&Novo"), ui::TextToShortCut(QStringLiteral("Insert")),
                          [this](ui::TObject* s) { Novo1Click(s); });
  Grava1 = PopupMenu1->Add(QStringLiteral("Grava1"), QStringLiteral("&Grava"), ui::TextToShortCut(QStringLiteral("Ctrl+S")),
                           [this](ui::TObject* s) { Grava1Click(s); });
  N1 = PopupMenu1->AddSeparator(QStringLiteral("N1"));
  Sair1 = PopupMenu1->Add(QStringLiteral("Sair1"), QStringLiteral("&Sair"), ui::TextToShortCut(QStringLiteral("Esc")),
                          [this](ui::TObject* s) { Sair1Click(s); });
  SetPopupMenu(PopupMenu1);

  PopupMenu2 = new ui::TPopupMenu(this, QStringLiteral("PopupMenu2"));
  // These three entries get no handler here. Insert also belongs to Novo1 in the window's menu, so
  // what the key does depends on which menu is in play.
  Adiciona1 = PopupMenu2->Add(QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"), ui::TextToShortCut(QStringLiteral("Insert")));
  Modifica1 = PopupMenu2->Add(QStringLiteral("Modifica1"), QStringLiteral("&Modifica"),
                              ui::TextToShortCut(segundaGeracao ? QStringLiteral("Enter") : QStringLiteral("Alt+Enter")));
  Exclui1 = PopupMenu2->Add(QStringLiteral("Exclui1"), QStringLiteral("&Exclui"), ui::TextToShortCut(QStringLiteral("Ctrl+Del")));

  siLang = new ui::TsiLang(this, segundaGeracao ? QStringLiteral("siLang_F_DetailGrid5") : QStringLiteral("siLang_F_DetailGrid2"));
  QStringList traduzidos = {QStringLiteral("Novo1"), QStringLiteral("Sair1"), QStringLiteral("Adiciona1"), QStringLiteral("Exclui1")};
  if (segundaGeracao) traduzidos << QStringLiteral("B_Novo") << QStringLiteral("B_Sair");
  // Each listed component gets one Spanish and one English caption. The last branch takes whatever
  // the first three leave over, which is just Exclui1 for the names above; a new name added to the
  // list would be captioned as a delete unless it gets its own branch.
  for (const QString& c : traduzidos) {
    QString es, en;
    if (c.endsWith(QLatin1String("Novo1")) || c == QLatin1String("B_Novo")) { es = QStringLiteral("&Nuevo"); en = QStringLiteral("&New"); }
    else if (c.startsWith(QLatin1String("Sair")) || c == QLatin1String("B_Sair")) { es = QStringLiteral("&Salir"); en = QStringLiteral("E&xit"); }
    else if (c == QLatin1String("Adiciona1")) { es = QStringLiteral("&Añade"); en = QStringLiteral("&Adds"); }
    else { es = QStringLiteral("&Borra"); en = QStringLiteral("&Delete"); }
    siLang->SetCaption(c, ui::LangSpanish, es);
    siLang->SetCaption(c, ui::LangEnglish, en);
  }
  if (segundaGeracao) {
    // One text per language, in the order Portuguese, Spanish, English. TF_DetailGrid5 reads IDS_0
    // before a delete and IDS_1 on closing; TF_DetailGrid2 uses fixed Portuguese texts, so it
    // needs neither.
    siLang->SetString(QStringLiteral("IDS_0"), {QStringLiteral("Deseja excluir registro?"),
                                                QStringLiteral("Desea borrar el registro?"),
                                                QStringLiteral("Do you delete record?")});
    siLang->SetString(QStringLiteral("IDS_1"), {QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                                                QStringLiteral("Desea gravar el registro?"),
                                                QStringLiteral("Do you save record?")});
  }
  // A window created while no data module exists is simply left without a dispatcher.
  if (DataModule_Library) siLang->SetDispatcher(&DataModule_Library->siLangDispatcher_Main);
}

void TF_DetailGridBase::Altera() { MainTable->Edit(); }

void TF_DetailGridBase::Cancela() { MainTable->CancelUpdates(); }

// Runs the exit handler of the focused edit box exactly once and in the caller's own call chain,
// so that an error it raises stops the save that would follow. Focus is taken away to force the
// typed text into the field and is given back afterwards. Other kinds of control are left alone.
void TF_DetailGridBase::ExecutaOnExit() {
  ui::TControl* c = ActiveControl();
  if (!c || !c->InheritsFrom(QStringLiteral("TDBEdit"))) return;
  ui::TNotifyEvent handler = c->OnExit;
  c->OnExit = nullptr;
  // The handler is attached again also when it raises.
  struct Reattach {
    ui::TControl* c;
    ui::TNotifyEvent& h;
    ~Reattach() { c->OnExit = h; }
  } reattach{c, handler};
  SetActiveControl(nullptr);   // writes the typed text into the field, without the handler
  if (handler) handler(c);
  // Attached again before the focus returns, so the control is complete when it becomes active;
  // the destructor's later assignment just repeats this one.
  c->OnExit = handler;
  if (c->CanFocus()) c->SetFocus();
}

void TF_DetailGridBase::AssumeEditorFocado() {
  if (ui::TControl* c = ActiveControl()) c->UpdateRecord();
}

void TF_DetailGridBase::B_SairClick(ui::TObject*) { Close(); }
// The menu entries click the matching button instead of calling its handler, so menu, shortcut and
// toolbar share one path.
void TF_DetailGridBase::Novo1Click(ui::TObject*) { B_Novo->Click(); }
void TF_DetailGridBase::Grava1Click(ui::TObject*) { B_Grava->Click(); }
void TF_DetailGridBase::Sair1Click(ui::TObject*) { B_Sair->Click(); }

void TF_DetailGridBase::FormKeyPress(ui::TObject*, QChar& Key) { ApplyEnterRule(Key, ui::erMemoKeeps); }

// The flags are prohibitions: 1 takes the right away. NVL turns a null into 0, so a user with no
// value set gets NO_UPDATE = 0, NO_Update = false, and may update.
void TF_DetailGridBase::LeDireitos() {
  db::TQuery q;
  q.DatabaseName = QStringLiteral("Data_Base");
  q.SQL.Add(kSqlDireitos);
  q.Open();
  NO_Insert = q.FieldByName(QStringLiteral("NO_INSERT")).AsInteger() == 1;
  NO_Update = q.FieldByName(QStringLiteral("NO_UPDATE")).AsInteger() == 1;
  NO_Delete = q.FieldByName(QStringLiteral("NO_DELETE")).AsInteger() == 1;
  q.Close();
}

// Puts the window into read-only mode on the first activation after AlteraRegistro armed it. The
// flag is cleared at the end, so later activations of the same run return at once.
void TF_DetailGridBase::FormActivate(ui::TObject*) {
  if (!saveObjectsNow_) return;
  if (!isVisible() && !ShowingInProgress()) QWidget::show();
  // The show handler does not run again while the window is read-only.
  if (OnShow) {
    // The handler is moved, not copied: entry 0 holds it until AlteraRegistro or
    // DesfazSomenteLeitura puts it back.
    SavedObjects[0].OnShow = OnShow;
    OnShow = nullptr;
  }
  // The states of an earlier read-only mode that no New has given back yet are still the ones to
  // restore: the controls are disabled now, and keeping that would leave them disabled for good.
  const bool jaGuardados = savedObjectsCount_ > 0;
  // Counting starts at 1 because entry 0 is reserved for the show handler; controls therefore fill
  // entries 1 to 512.
  if (!jaGuardados) savedObjectsCount_ = 1;
  for (ui::TComponent* c : Components()) {
    const QString& cls = c->ClassName();
    enum { Nada, Botao, Menu, Grade } tipo = Nada;
    // B_Sair, and Sair1 below, are left out so that a read-only window can still be closed. Class
    // names are compared exactly, so a control reporting another class name is not touched.
    if (cls == QLatin1String("TSpeedButton") && !MesmoNome(c, "B_Sair")) tipo = Botao;
    else if (cls == QLatin1String("TMenuItem") && !MesmoNome(c, "Sair1")) tipo = Menu;
    else if (cls == QLatin1String("TDBGrid")) tipo = Grade;
    if (tipo == Nada) continue;
    auto* botao = tipo == Botao ? dynamic_cast<ui::TSpeedButton*>(c) : nullptr;
    auto* menu = tipo == Menu ? dynamic_cast<ui::TMenuItem*>(c) : nullptr;
    auto* grade = tipo == Grade ? dynamic_cast<ui::TDBGrid*>(c) : nullptr;
    if (!botao && !menu && !grade) continue;
    if (!jaGuardados) {
      // The table has room for kMaxSavedObjects controls; the base supports no more than that, and a
      // control past them is left as it is rather than changed without a way back.
      if (savedObjectsCount_ > kMaxSavedObjects) continue;
      TSavedObject& s = SavedObjects[savedObjectsCount_];
      // Entries are reused between runs, so the old content is wiped before the new state is
      // stored.
      s = TSavedObject{};
      s.SavedObject = c;
      s.SavedClass = cls;
      if (botao) s.Enabled = botao->Enabled();
      if (menu) s.Enabled = menu->Enabled();
      if (grade) s.ReadOnly = grade->ReadOnly();
      ++savedObjectsCount_;
    }
    if (botao) botao->SetEnabled(false);
    if (menu) menu->SetEnabled(false);
    if (grade) grade->SetReadOnly(true);
  }
  saveObjectsNow_ = false;
}

// Walks the saved entries and returns each control to the state it had, which need not be enabled:
// a button saved as disabled stays disabled. With nothing saved the loop does not run.
void TF_DetailGridBase::DesfazSomenteLeitura() {
  const auto& componentes = Components();
  for (int i = 0; i < savedObjectsCount_ && i <= kMaxSavedObjects; ++i) {
    TSavedObject& s = SavedObjects[i];
    if (i == 0) {
      if (s.OnShow) OnShow = s.OnShow;
      continue;
    }
    // A control that a descendant freed meanwhile is no longer there to restore.
    if (std::find(componentes.begin(), componentes.end(), s.SavedObject) == componentes.end()) continue;
    if (s.SavedClass == QLatin1String("TSpeedButton")) {
      if (auto* b = dynamic_cast<ui::TSpeedButton*>(s.SavedObject)) b->SetEnabled(s.Enabled);
    } else if (s.SavedClass == QLatin1String("TMenuItem")) {
      if (auto* m = dynamic_cast<ui::TMenuItem*>(s.SavedObject)) m->SetEnabled(s.Enabled);
    } else if (s.SavedClass == QLatin1String("TDBGrid")) {
      if (auto* g = dynamic_cast<ui::TDBGrid*>(s.SavedObject)) g->SetReadOnly(s.ReadOnly);
    }
  }
  // A zero count tells FormActivate to take fresh states next time. Entry 0 keeps its handler,
  // which does no harm as it is the window's own.
  savedObjectsCount_ = 0;
}

// One cycle in a transaction of the shared connection (a transaction already active is joined and
// committed): the change, the cached updates applied, the commit hook, the commit. On any error the
// transaction is rolled back, the recovery step runs and the error goes on; only after success are
// the applied updates forgotten, so a retry writes the row once.
void TF_DetailGridBase::CicloTransacao(const std::function<void()>& mudanca, bool exclusao,
                                       const std::function<void()>& recupera) {
  db::TDatabase& base = MainTable->Database();
  if (TransacaoDoChamador && base.InTransaction()) {
    auto executa = [](const QString& sql) {
      db::TQuery q;
      q.SQL.SetText(sql);
      q.ExecSQL();
    };
    // The savepoint marks where this cycle began, so an error undoes its writes and leaves the
    // caller's earlier ones in place.
    executa(QStringLiteral("SAVEPOINT CICLO_DETALHE"));
    try {
      mudanca();
      MainTable->ApplyUpdates();
      OnCommit(exclusao);
    } catch (...) {
      // If the transaction has already ended, the savepoint went with it and there is nothing to
      // go back to.
      if (base.InTransaction()) executa(QStringLiteral("ROLLBACK TO SAVEPOINT CICLO_DETALHE"));
      // An error in the recovery step is swallowed so that the rethrow below passes on the first
      // error, the one that explains the failure.
      try {
        recupera();
      } catch (...) {
      }
      throw;
    }
    MainTable->CommitUpdates();
    return;
  }
  if (!base.InTransaction()) base.StartTransaction();
  try {
    mudanca();
    MainTable->ApplyUpdates();
    OnCommit(exclusao);
    // The hook may have ended the transaction itself, in which case there is nothing left to
    // commit.
    if (base.InTransaction()) base.Commit();
  } catch (...) {
    if (base.InTransaction()) base.Rollback();
    try {
      recupera();
    } catch (...) {
    }
    throw;
  }
  // Stays outside the try block: the commit has succeeded by now, so an error here must not lead
  // to a rollback or the recovery step.
  MainTable->CommitUpdates();
}

void TF_DetailGridBase::GravaCiclo() {
  // After a failed save the record goes back into edit state, so the user can correct it and save
  // again.
  CicloTransacao([this] { MainTable->Post(); }, false, [this] { Altera(); });
}

void TF_DetailGridBase::ExcluiCiclo(db::TQuery* MTable) {
  MainTable = MTable;
  // After a failed delete the cached updates are cancelled, so the deletion does not stay pending
  // in the list's dataset.
  CicloTransacao([this] { MainTable->Delete(); }, true, [this] { Cancela(); });
}

void TF_DetailGridBase::CancelaPendente() {
  if (EmEdicao(MainTable)) MainTable->Cancel();
}

void TF_DetailGridBase::MostraModalCancelando() {
  try {
    ShowModal();
  } catch (...) {
    CancelaPendente();
    throw;
  }
  CancelaPendente();
}

// A missing dataset, a user without the update right or a dataset without cached updates means no
// question. Otherwise one of the two tests is enough: updates waiting in the cache, or a change in
// the current record.
bool TF_DetailGridBase::PrecisaPerguntar() const {
  if (!MainTable || NO_Update || !MainTable->CachedUpdates) return false;
  return MainTable->UpdatesPending() || RegistroAlterado(MainTable);
}

void TF_DetailGridBase::AlteraRegistro(db::TQuery* MTable) {
  MainTable = MTable;
  LeDireitos();
  // An earlier read-only run may have left the show handler in entry 0. It has to be back before
  // the window is shown, or it would not run for this record.
  if (!OnShow && SavedObjects[0].OnShow) OnShow = SavedObjects[0].OnShow;
  // Must be set before the modal run, since FormActivate reads it there. The record enters edit
  // state even for a read-only user; MostraModalCancelando cancels that afterwards.
  saveObjectsNow_ = NO_Update;
  Altera();
  MostraModalCancelando();
}

// ---- TF_DetailGrid2 ----

TF_DetailGrid2::TF_DetailGrid2(ui::TComponent* AOwner, const QString& name) : TF_DetailGridBase(AOwner, name, false) {}

void TF_DetailGrid2::NovoRegistro(db::TQuery* MTable) {
  LeDireitos();
  // A new record needs working controls, so whatever an earlier read-only edit disabled is given
  // back before the window opens.
  DesfazSomenteLeitura();
  MainTable = MTable;
  saveObjectsNow_ = false;
  Novo();
  MostraModalCancelando();
}

void TF_DetailGrid2::ExcluiRegistro(db::TQuery* MTable) {
  if (ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes) return;
  ExcluiCiclo(MTable);
}

void TF_DetailGrid2::ConsultaRegistro(db::TQuery* MTable) {
  MainTable = MTable;
  B_Grava->SetEnabled(false);
  B_Novo->SetEnabled(false);
  Grava1->SetEnabled(false);
  Novo1->SetEnabled(false);
  // The destructor enables the four controls again also when the modal run raises.
  struct Volta {
    TF_DetailGrid2* f;
    ~Volta() {
      f->B_Grava->SetEnabled(true);
      f->B_Novo->SetEnabled(true);
      f->Grava1->SetEnabled(true);
      f->Novo1->SetEnabled(true);
    }
  } volta{this};
  ShowModal();
}

void TF_DetailGrid2::Novo() { MainTable->Insert(); }

// The exit check belongs to Grava in this generation, so the buttons and the Yes answer on closing
// all get it. If it raises, nothing is posted.
void TF_DetailGrid2::Grava() {
  ExecutaOnExit();
  GravaCiclo();
}

void TF_DetailGrid2::B_NovoClick(ui::TObject* Sender) {
  Grava();
  Novo();
  // The show handler runs again because the window stays open for the next record, which needs the
  // same preparation as the first. An error in Grava skips both this and the insert.
  if (OnShow) OnShow(Sender);
}

void TF_DetailGrid2::B_GravaClick(ui::TObject*) {
  Grava();
  // Closing goes through FormClose; the successful cycle has emptied the cache, so normally no
  // question follows.
  Close();
}

void TF_DetailGrid2::FormShow(ui::TObject*) {
  try {
    if (FirstTabField && FirstTabField->Enabled() && FirstTabField->CanFocus()) FirstTabField->SetFocus();
  } catch (...) {
  }
}

void TF_DetailGrid2::FormClose(ui::TObject*, ui::TCloseAction& Action) {
  // The text still in the focused editor is a change too (Sair is clicked without leaving it, Esc
  // is pressed while typing).
  if (MainTable && !NO_Update) AssumeEditorFocado();
  if (!PrecisaPerguntar()) return;
  switch (ui::MessageDlg(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mtConfirmation,
                         ui::mbYesNoCancel)) {
    case ui::mrYes: Grava(); break;
    case ui::mrNo: Cancela(); break;
    // Any answer other than Yes or No, including dismissing the question, keeps the window open
    // with the changes untouched.
    default: Action = ui::caNone; break;
  }
}

// ---- TF_DetailGrid5 ----

TF_DetailGrid5::TF_DetailGrid5(ui::TComponent* AOwner, const QString& name) : TF_DetailGridBase(AOwner, name, true) {}

// Remembers the control focused at creation as the one to focus on each show; it may be null,
// which FormShow checks.
void TF_DetailGrid5::FormCreate(ui::TObject*) { FirstTabField = ActiveControl(); }

void TF_DetailGrid5::NovoRegistro(db::TQuery* MTable) {
  MainTable = MTable;
  LeDireitos();
  DesfazSomenteLeitura();
  saveObjectsNow_ = false;
  Novo();
  MostraModalCancelando();
}

// With Pergunta false and Retorno left at its default mrNone, nothing is deleted: the caller must
// pass mrYes explicitly.
void TF_DetailGrid5::ExcluiRegistro(db::TQuery* MTable, bool Pergunta, ui::TModalResult Retorno) {
  const ui::TModalResult resposta =
      Pergunta ? ui::MessageDlg(siLang->GetText(QStringLiteral("IDS_0")), ui::mtConfirmation, ui::mbYesNo) : Retorno;
  if (resposta != ui::mrYes) return;
  ExcluiCiclo(MTable);
}

void TF_DetailGrid5::ConsultaRegistro(db::TQuery* MTable) {
  MainTable = MTable;
  // Records the four states before they are changed, so a button that was already disabled comes
  // back disabled, on an error too.
  struct Estado {
    TF_DetailGrid5* f;
    bool grava, novo, grava1, novo1;
    ~Estado() {
      f->B_Grava->SetEnabled(grava);
      f->B_Novo->SetEnabled(novo);
      f->Grava1->SetEnabled(grava1);
      f->Novo1->SetEnabled(novo1);
    }
  } estado{this, B_Grava->Enabled(), B_Novo->Enabled(), Grava1->Enabled(), Novo1->Enabled()};
  B_Grava->SetEnabled(false);
  B_Novo->SetEnabled(false);
  Grava1->SetEnabled(false);
  Novo1->SetEnabled(false);
  ShowModal();
}

void TF_DetailGrid5::Novo() { MainTable->Insert(); }

// Unlike in TF_DetailGrid2, the exit check is not part of this method: each caller has to run
// ExecutaOnExit first, as both buttons and FormClose do.
void TF_DetailGrid5::Grava() { GravaCiclo(); }

void TF_DetailGrid5::B_NovoClick(ui::TObject* Sender) {
  ExecutaOnExit();
  Grava();
  Novo();
  if (OnShow) OnShow(Sender);
}

void TF_DetailGrid5::B_GravaClick(ui::TObject*) {
  ExecutaOnExit();
  Grava();
  Close();
}

void TF_DetailGrid5::FormShow(ui::TObject*) {
  if (FirstTabField && FirstTabField->CanFocus()) FirstTabField->SetFocus();
}

void TF_DetailGrid5::FormClose(ui::TObject*, ui::TCloseAction& Action) {
  if (!MainTable || NO_Update) return;
  // Runs before the question because Grava does not do it here, and because the handler may itself
  // change fields that decide whether to ask.
  if (EmEdicao(MainTable)) ExecutaOnExit();
  AssumeEditorFocado();   // a memo or a combo being typed in: its text is a change too
  if (!PrecisaPerguntar()) return;
  switch (ui::MessageDlg(siLang->GetText(QStringLiteral("IDS_1")), ui::mtConfirmation, ui::mbYesNoCancel)) {
    case ui::mrYes: Grava(); break;
    case ui::mrNo: Cancela(); break;
    default: Action = ui::caNone; break;
  }
}

void TF_DetailGrid5::CliqueTitulo(ui::TColumn* Column) { CliqueTituloOrdena(Column); }
