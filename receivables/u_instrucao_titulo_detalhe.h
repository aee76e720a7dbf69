#pragma once
// The three small windows of one collection instruction (a row of KOLVA_FIN.INSTRUCAO_TITULO):
//
//   TF_Instrucao_Titulo_Detalhe: asks the complement and the observation of the pending instructions
//     that the collection instructions window is about to add (bound to its pending list);
//   TF_Titulo_Receber_Novo_Detalhe_Instrucao: the detail window of one instruction of a title, opened
//     by the title's instructions tab through NovoRegistro / AlteraRegistro / ExcluiRegistro;
//   TF_Titulo_Receber_Novo_Observacao_Instrucao: shows the observation of the current instruction.
//
// Complement types of an instruction kind (TIPO_COMPLEMENTO): "D" a date (mask "99/99/0000"), "C" free
// text, "V" no complement of its own ("." that the user cannot change), "N" a number, never negative.
// A kind whose COMPLEMENTO is not 1 asks for none: the complement is "." and its field is disabled.
#include <QString>
#include <functional>

#include "core/c_detailgrid.h"
#include "core/c_global_form.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/menus.h"

namespace instrucao {
// Gives an edit box the input of an edit mask written as the stored layouts write it ("9" a digit that
// may be left blank, "0" a digit that must be typed, other characters literal); "" removes the mask.
void AplicaMascara(ui::TEditBox* edit, const QString& mascara);
// The complement field's state by the kind: enabled and editable (mask "99/99/0000" for "D", none for
// "C", "." and read-only for "V") when the kind asks for a complement, else "." and disabled. The
// complement field is written through complemento when it must be ".".
void ConfiguraComplemento(ui::TEditBox* edit, bool temComplemento, const QString& tipoComplemento,
                          const std::function<void(const QString&)>& complemento);
// The information text for a kind the user may not give.
QString TextoSemPermissao(const QString& descricao);
}  // namespace instrucao

class TF_Instrucao_Titulo_Detalhe : public TFilter {
 public:
  // ds: the pending list of the collection instructions window.
  TF_Instrucao_Titulo_Detalhe(ui::TComponent* AOwner, db::TDataSource* ds);

  // What the dialog reads of its window: the instruction field's text and how many titles are selected.
  std::function<QString()> CodigoInstrucao = [] { return QString(); };
  std::function<int()> TitulosSelecionados = [] { return 0; };

  db::TQuery* Q_Verifica_Tipo_Complemento = nullptr;
  ui::TDBEdit* DBEdit1 = nullptr;                    // COMPLEMENTO
  ui::TDBDateEdit* AdrockDBDateTimeEdit1 = nullptr;  // DATA, always disabled
  ui::TDBMemo* DBMemo1 = nullptr;                    // OBSERVACAO
  ui::TPopupMenu* PopupMenu1 = nullptr;
  ui::TMenuItem* Ok1 = nullptr;                      // Insert
  ui::TMenuItem* Cancela1 = nullptr;                 // Esc

  void FormShow(ui::TObject* Sender) override;
  void B_OKClick(ui::TObject* Sender) override;
  void B_CancelaClick(ui::TObject* Sender) override;
  void Ok1Click(ui::TObject* Sender);
  void Cancela1Click(ui::TObject* Sender);

 private:
  void FocaComplemento();
  db::TDataSource* ds_;
};

class TF_Titulo_Receber_Novo_Detalhe_Instrucao : public TF_DetailGrid2 {
 public:
  // ds: the instruction dataset of the title window; titulo: the title row (its state decides the date).
  TF_Titulo_Receber_Novo_Detalhe_Instrucao(ui::TComponent* AOwner, db::TDataSource* ds, db::TDataSet* titulo);

  ui::TDBDateEdit* AdrockDBDateTimeEdit1 = nullptr;  // DATA
  ui::TDBEdit* DBEdit1 = nullptr;                    // CODIGO_INSTRUCAO_COBRANCA
  ui::TSpeedButton* b_instrucao = nullptr;
  ui::TDBText* DBText3 = nullptr;                    // DESCRICAO
  ui::TDBEdit* DBEdit2 = nullptr;                    // COMPLEMENTO
  ui::TDBMemo* DBMemo1 = nullptr;                    // OBSERVACAO

  void FormShow(ui::TObject* Sender) override;
  void DBEdit1Exit(ui::TObject* Sender);
  void b_instrucaoClick(ui::TObject* Sender);
  void B_NovoClick(ui::TObject* Sender) override;
  // Appends the new instruction to the end of MainTable.
  void Novo() override;

 private:
  db::TDataSource* ds_;
  db::TDataSet* titulo_;
};

class TF_Titulo_Receber_Novo_Observacao_Instrucao : public TFilter {
 public:
  TF_Titulo_Receber_Novo_Observacao_Instrucao(ui::TComponent* AOwner, db::TDataSource* ds);
  ui::TDBMemo* DBMemo1 = nullptr;   // OBSERVACAO, shown only
  void FormShow(ui::TObject* Sender) override;
  // Whether the memo has its vertical scroll bar.
  bool TemBarraRolagem() const;
};

extern TF_Instrucao_Titulo_Detalhe* F_Instrucao_Titulo_Detalhe;
extern TF_Titulo_Receber_Novo_Detalhe_Instrucao* F_Titulo_Receber_Novo_Detalhe_Instrucao;
extern TF_Titulo_Receber_Novo_Observacao_Instrucao* F_Titulo_Receber_Novo_Observacao_Instrucao;
