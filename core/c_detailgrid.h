#pragma once
// The detail-window bases TF_DetailGrid2 (classic) and TF_DetailGrid5 (second generation): the
// protocol by which a list window hands its dataset over (new, edit, delete, view), the save cycle
// (post, apply the cached updates, commit hook, commit, or roll back), the question on closing with
// unsaved changes and the read-only mode for users without the update right.
//
//   F_Contrato_Detalhe->NovoRegistro(Q_Contrato);        // from the list's New button
//   F_Contrato_Detalhe->AlteraRegistro(Q_Contrato);      // Edit (read-only without the update right)
//   F_Contrato_Detalhe->ConsultaRegistro(Q_Contrato);    // View: Save and New disabled
//   F_Contrato_Detalhe->ExcluiRegistro(Q_Contrato);      // Delete after "Deseja excluir registro?"
//
// The dataset belongs to the list window; it works with cached updates and an update object.
#include <QString>
#include <array>
#include <functional>

#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/language.h"
#include "platform/ui/menus.h"

// One control state kept by the read-only mode (entry 0 keeps the window's show handler).
struct TSavedObject {
  ui::TComponent* SavedObject = nullptr;
  QString SavedClass;
  bool Enabled = false;
  bool ReadOnly = false;
  ui::TNotifyEvent OnShow, OnEnter, OnExit;
  ui::TKeyEvent OnKeyDown;
};

// What both detail bases share; the two generations differ in texts and in some steps.
class TF_DetailGridBase : public ui::TForm {
 public:
  // Room of the read-only mode: entry 0 plus 512 controls.
  static constexpr int kMaxSavedObjects = 512;

  db::TQuery* MainTable = nullptr;
  ui::TModalResult ButtonResult = ui::mrNone;   // free for descendants
  ui::TControl* FirstTabField = nullptr;        // focused when the window shows
  bool NO_Insert = false, NO_Update = false, NO_Delete = false;
  // Commit hook: inside the save transaction, after the updates are applied and before the commit;
  // false on a save, true on a delete.
  std::function<void(bool)> OnCommit = [](bool) {};
  std::function<void()> OnCancel = [] {};       // never called by the base
  // Set by a caller that owns the open transaction (a window it drives): the save and delete cycles
  // then work inside it behind a savepoint, going back to that savepoint on an error, and neither
  // commit nor roll back the caller's transaction.
  bool TransacaoDoChamador = false;

  // Layout.
  ui::TPanel* Panel_ToolBar = nullptr;
  ui::TToolBar* ToolBar1 = nullptr;
  ui::TSpeedButton* B_Novo = nullptr;
  ui::TSpeedButton* B_Grava = nullptr;
  ui::TSpeedButton* B_Sair = nullptr;
  ui::TPopupMenu* PopupMenu1 = nullptr;   // the window's
  ui::TMenuItem* Novo1 = nullptr;
  ui::TMenuItem* Grava1 = nullptr;
  ui::TMenuItem* N1 = nullptr;
  ui::TMenuItem* Sair1 = nullptr;
  ui::TPopupMenu* PopupMenu2 = nullptr;   // for descendants' detail grids; bound to nothing
  ui::TMenuItem* Adiciona1 = nullptr;
  ui::TMenuItem* Modifica1 = nullptr;
  ui::TMenuItem* Exclui1 = nullptr;
  ui::TsiLang* siLang = nullptr;          // siLang_F_DetailGrid2 / siLang_F_DetailGrid5

  // List-to-detail protocol, the same in both generations: edits MTable's current record in a modal
  // run (read-only without the update right).
  void AlteraRegistro(db::TQuery* MTable);

  // Operations for descendants.
  void Altera();         // MainTable into editing
  void Cancela();        // cancels MainTable's cached updates
  // Runs the exit check of the data-aware edit box being typed in before the record is posted.
  void ExecutaOnExit();
  // Writes what was typed into the focused data-aware control (an edit box, a memo, a combo) into
  // its field, so that a close sees it as a change and asks.
  void AssumeEditorFocado();

  // Handlers bound in the layout.
  virtual void B_NovoClick(ui::TObject* Sender) = 0;
  virtual void B_GravaClick(ui::TObject* Sender) = 0;
  virtual void B_SairClick(ui::TObject* Sender);
  virtual void Novo1Click(ui::TObject* Sender);
  virtual void Grava1Click(ui::TObject* Sender);
  virtual void Sair1Click(ui::TObject* Sender);
  void FormActivate(ui::TObject* Sender) override;
  void FormKeyPress(ui::TObject* Sender, QChar& Key) override;

  // The read-only mode's bookkeeping, for tests and descendants that inspect it.
  int SavedObjectsCount() const { return savedObjectsCount_; }
  bool SaveObjectsNow() const { return saveObjectsNow_; }

 protected:
  TF_DetailGridBase(ui::TComponent* AOwner, const QString& name, bool segundaGeracao);

  // The user's rights from the rights query.
  void LeDireitos();
  // Gives back what an earlier read-only mode disabled and the show handler it removed.
  void DesfazSomenteLeitura();
  // The save cycle without the exit step; the delete cycle without the question.
  void GravaCiclo();
  void ExcluiCiclo(db::TQuery* MTable);
  void CicloTransacao(const std::function<void()>& mudanca, bool exclusao, const std::function<void()>& recupera);
  // After a modal run: cancel a record left in edit or insert state.
  void CancelaPendente();
  // Shows the window modally, then cancels a record left in edit or insert state (also on an error).
  void MostraModalCancelando();
  // Whether FormClose has to ask (MainTable set, may update, cached updates, changes pending).
  bool PrecisaPerguntar() const;
  // The question on closing: Yes saves, No cancels the cached updates, Cancel keeps the window open.
  void PerguntaAoFechar(const QString& texto, ui::TCloseAction& Action);

  QString LogKolva;
  std::array<TSavedObject, kMaxSavedObjects + 1> SavedObjects;
  int savedObjectsCount_ = 0;
  bool saveObjectsNow_ = false;
};

class TF_DetailGrid2 : public TF_DetailGridBase {
 public:
  explicit TF_DetailGrid2(ui::TComponent* AOwner, const QString& name = QStringLiteral("F_DetailGrid2"));

  // List-to-detail protocol.
  void NovoRegistro(db::TQuery* MTable);
  void ExcluiRegistro(db::TQuery* MTable);
  void ConsultaRegistro(db::TQuery* MTable);

  // Insert a record into MainTable / the save cycle (descendants may override and call these).
  virtual void Novo();
  virtual void Grava();

  void B_NovoClick(ui::TObject* Sender) override;    // Grava, Novo, show handler again
  void B_GravaClick(ui::TObject* Sender) override;   // Grava, close
  void FormShow(ui::TObject* Sender) override;
  void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;

  ui::TControl* CurrentComponent = nullptr;
};

class TF_DetailGrid5 : public TF_DetailGridBase {
 public:
  explicit TF_DetailGrid5(ui::TComponent* AOwner, const QString& name = QStringLiteral("F_DetailGrid5"));

  void NovoRegistro(db::TQuery* MTable);
  // Pergunta true: asks IDS_0; false: Retorno (the caller's answer) decides, only mrYes deletes.
  void ExcluiRegistro(db::TQuery* MTable, bool Pergunta = true, ui::TModalResult Retorno = ui::mrNone);
  void ConsultaRegistro(db::TQuery* MTable);

  void Novo();
  void Grava();

  void FormCreate(ui::TObject* Sender) override;
  void B_NovoClick(ui::TObject* Sender) override;    // ExecutaOnExit, Grava, Novo, show handler
  void B_GravaClick(ui::TObject* Sender) override;   // ExecutaOnExit, Grava, close
  void FormShow(ui::TObject* Sender) override;
  void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;
  // Grid title click: re-sorts the column's dataset by its field.
  virtual void CliqueTitulo(ui::TColumn* Column);
};
