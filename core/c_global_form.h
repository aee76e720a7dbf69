#pragma once
// The small base windows of the library: the classic line (TF_Global_Form, TF_Single_Form,
// TF_Consult_Form), the second line (TF_Global_Form5, TF_Single_Form5, TF_Consult_Form5), the
// parameter-dialog base TFilter and the grid-pack line TCF_Global_Form7 / TCF_DetailGrid7.
//
// Each gives its descendants the frame (tool bar panel at the top, exit button, exit menu entry) and
// the Enter rule. Handlers are virtual methods named as the stored layouts bind them; a descendant that
// declares one of the same name replaces the base's and, as a rule, calls it:
//
//   class TF_Exemplo : public TF_Single_Form5 {
//     void B_SairClick(ui::TObject* Sender) override { ...; TF_Single_Form5::B_SairClick(Sender); }
//   };
#include <QString>
#include <QStringList>

#include "platform/db/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "platform/ui/menus.h"

// Re-sorts the dataset of a grid column by the column's field, ascending: the SQL from its last
// "/* Clausula ORDER BY */" line on is replaced (or "/* Clausula WHERE */" appended when there is none),
// then "/* Clausula ORDER BY */" and ORDER BY "FIELD" are appended and the query is opened again.
void CliqueTituloOrdena(ui::TColumn* Column);

// ---- Classic line ----

class TF_Global_Form : public ui::TForm {
 public:
  explicit TF_Global_Form(ui::TComponent* AOwner, const QString& name = QStringLiteral("F_Global_Form"));

  ui::TPanel* Panel_ToolBar = nullptr;
  ui::TBevel* Bevel_Panel = nullptr;
  ui::TPanel* Panel_TopToolBar = nullptr;
  ui::TToolBar* ToolBar1 = nullptr;

  // Closes the window.
  virtual void B_SairClick(ui::TObject* Sender);
};

class TF_Single_Form : public TF_Global_Form {
 public:
  explicit TF_Single_Form(ui::TComponent* AOwner, const QString& name = QStringLiteral("F_Single_Form"));

  ui::TSpeedButton* B_Sair = nullptr;     // "&Sair"
  ui::TPopupMenu* PopupMenu3 = nullptr;   // the window's menu
  ui::TMenuItem* Sair1 = nullptr;         // "&Salir", Esc

  // The parent's, then close.
  void B_SairClick(ui::TObject* Sender) override;
  // Clicks B_Sair.
  virtual void Sair1Click(ui::TObject* Sender);
  // Lets the application process its pending messages.
  void FormCreate(ui::TObject* Sender) override;
  // Enter: next grid column (wrapping), else the next control (memos too).
  void FormKeyPress(ui::TObject* Sender, QChar& Key) override;
};

class TF_Consult_Form : public TF_Single_Form {
 public:
  explicit TF_Consult_Form(ui::TComponent* AOwner, const QString& name = QStringLiteral("F_Consult_Form"));

  ui::TSpeedButton* b_legenda = nullptr;
  ui::TSpeedButton* b_grafico = nullptr;
  ui::TSpeedButton* b_detalhe = nullptr;
  ui::TSpeedButton* b_imprime = nullptr;
  ui::TPrintDialog PrintDialog1;
};

// ---- Second line ----

class TF_Global_Form5 : public ui::TForm {
 public:
  explicit TF_Global_Form5(ui::TComponent* AOwner, const QString& name = QStringLiteral("F_Global_Form5"));

  ui::TPanel* Panel_ToolBar = nullptr;
  ui::TBevel* Bevel_Panel = nullptr;
  ui::TPanel* Panel_TopToolBar = nullptr;
  ui::TToolBar* ToolBar1 = nullptr;
};

class TF_Single_Form5 : public TF_Global_Form5 {
 public:
  explicit TF_Single_Form5(ui::TComponent* AOwner, const QString& name = QStringLiteral("F_Single_Form5"));

  ui::TSpeedButton* B_Sair = nullptr;     // "&Sair"
  ui::TPopupMenu* PopupMenu3 = nullptr;
  ui::TMenuItem* Sair1 = nullptr;         // "&Sair", Esc

  virtual void B_SairClick(ui::TObject* Sender);   // close
  virtual void Sair1Click(ui::TObject* Sender);    // clicks B_Sair
  void FormCreate(ui::TObject* Sender) override;   // pending messages
  // Enter: next grid column (wrapping); a memo keeps Enter; else the next control.
  void FormKeyPress(ui::TObject* Sender, QChar& Key) override;
};

class TF_Consult_Form5 : public TF_Single_Form5 {
 public:
  explicit TF_Consult_Form5(ui::TComponent* AOwner, const QString& name = QStringLiteral("F_Consult_Form5"));

  ui::TSpeedButton* B_Localiza = nullptr;
  ui::TSpeedButton* b_detalhe = nullptr;
  ui::TSpeedButton* b_imprime = nullptr;
  ui::TSpeedButton* b_grafico = nullptr;
  ui::TPrintDialog PrintDialog1;

  // Takes the focus from every control (a value being typed reaches its field); descendants search
  // after calling it.
  virtual void B_LocalizaClick(ui::TObject* Sender);
  // Re-sorts the column's grid dataset by its field (CliqueTituloOrdena).
  virtual void CliqueTitulo(ui::TColumn* Column);
};

// ---- Parameter dialogs ----

class TFilter : public ui::TForm {
 public:
  explicit TFilter(ui::TComponent* AOwner, const QString& name = QStringLiteral("Filter"));

  ui::TSpeedButton* B_OK = nullptr;       // "&OK"
  ui::TSpeedButton* B_Cancela = nullptr;  // "&Cancela"

  // Both close; descendants check and keep the chosen parameters in their own B_OKClick first.
  virtual void B_OKClick(ui::TObject* Sender);
  virtual void B_CancelaClick(ui::TObject* Sender);
  void FormKeyPress(ui::TObject* Sender, QChar& Key) override;
};

// ---- Grid-pack line ----

class TCF_Global_Form7 : public ui::TForm {
 public:
  explicit TCF_Global_Form7(ui::TComponent* AOwner, const QString& name = QStringLiteral("CF_Global_Form7"));

  ui::TPanel* Panel_ToolBar = nullptr;
  ui::TBevel* Bevel_Panel = nullptr;
  ui::TPanel* Panel_TopToolBar = nullptr;
  ui::TToolBar* ToolBar1 = nullptr;

  void FormKeyPress(ui::TObject* Sender, QChar& Key) override;

  // Each named field gets the given update flags and is made not required.
  void SetFlagField(db::TDataSet& DataSet, const QStringList& Field, const db::TProviderFlags& Value);
  // The listed fields become the key (in update, in where, in key); every other field leaves the where.
  void SetFlagKey(db::TDataSet& DataSet, const QStringList& Keys);
};

class TCF_DetailGrid7 : public TCF_Global_Form7 {
 public:
  explicit TCF_DetailGrid7(ui::TComponent* AOwner, const QString& name = QStringLiteral("CF_DetailGrid7"));

  ui::TSpeedButton* B_Novo = nullptr;
  ui::TSpeedButton* B_Grava = nullptr;    // no handler in the base
  ui::TSpeedButton* B_Sair = nullptr;
  ui::TPopupMenu* Detail_PopupMenu = nullptr;   // the window's menu
  ui::TMenuItem* Novo1 = nullptr;
  ui::TMenuItem* Grava1 = nullptr;
  ui::TMenuItem* N1 = nullptr;
  ui::TMenuItem* Sair1 = nullptr;               // no handler in the base
  ui::TPopupMenu* Child_PopupMenu = nullptr;    // for descendants' grids; no handlers
  ui::TMenuItem* Adiciona1 = nullptr;
  ui::TMenuItem* Modifica1 = nullptr;
  ui::TMenuItem* Exclui1 = nullptr;

  // Runs the window's show handler again when it has one.
  virtual void B_NovoClick(ui::TObject* Sender);
  virtual void B_Novo2Click(ui::TObject* Sender);   // Novo1: clicks B_Novo
  virtual void B_Grava2Click(ui::TObject* Sender);  // Grava1: clicks B_Grava
  virtual void B_SairClick(ui::TObject* Sender);    // close
};
