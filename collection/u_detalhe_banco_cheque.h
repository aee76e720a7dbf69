#pragma once
// The cheque position dialogs of the bank window's "Cheque" tab: each edits the line and the column of
// one printed item of the cheque (and, for the year and the due date, one more field). Their controls
// are bound to the bank list's DS_Banco, so they edit the bank row being edited and are saved with it.
//
//   TF_Detalhe_Banco_Cheque_Valores* f = ui::Create<TF_Detalhe_Banco_Cheque_Valores>(F_Banco_Detalhe);
//   f->ShowModal();  ui::FreeAndNil(f);
#include <QString>

#include "core/c_global_form.h"
#include "platform/db/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"

// What the seven dialogs share: "Linha" and "Coluna" over two data-aware spin edits, and "&Sair".
class TF_Detalhe_Banco_Cheque : public TF_Single_Form {
 public:
  ui::TDBSpinEdit* SpinLinha = nullptr;
  ui::TDBSpinEdit* SpinColuna = nullptr;

  // The base show, then the focus on the line.
  void FormShow(ui::TObject* Sender) override;
  // Takes the focus away first, so that the value being typed reaches the bank row.
  void B_SairClick(ui::TObject* Sender) override;

 protected:
  TF_Detalhe_Banco_Cheque(ui::TComponent* AOwner, const QString& name, const QString& caption, const QString& linha,
                          const QString& coluna);
  db::TDataSource* Fonte() const;
};

class TF_Detalhe_Banco_Cheque_Valores : public TF_Detalhe_Banco_Cheque {
 public:
  explicit TF_Detalhe_Banco_Cheque_Valores(ui::TComponent* AOwner);
};
class TF_Detalhe_Banco_Cheque_Extenso : public TF_Detalhe_Banco_Cheque {
 public:
  explicit TF_Detalhe_Banco_Cheque_Extenso(ui::TComponent* AOwner);
};
class TF_Detalhe_Banco_Cheque_Extenso2 : public TF_Detalhe_Banco_Cheque {
 public:
  explicit TF_Detalhe_Banco_Cheque_Extenso2(ui::TComponent* AOwner);
};
class TF_Detalhe_Banco_Cheque_Nominal : public TF_Detalhe_Banco_Cheque {
 public:
  explicit TF_Detalhe_Banco_Cheque_Nominal(ui::TComponent* AOwner);
};
class TF_Detalhe_Banco_Cheque_Data : public TF_Detalhe_Banco_Cheque {
 public:
  explicit TF_Detalhe_Banco_Cheque_Data(ui::TComponent* AOwner);
};

// The year: also the number of digits, chosen from "4 - AAAA" and "2 - AA".
class TF_Detalhe_Banco_Cheque_Ano : public TF_Detalhe_Banco_Cheque {
 public:
  explicit TF_Detalhe_Banco_Cheque_Ano(ui::TComponent* AOwner);
  db::TQuery* Q_Casas = nullptr;
  db::TDataSource* DS_Casas = nullptr;
  ui::TDBLookupComboBox* DBLookupComboBox_Casas = nullptr;   // ANO_QUANTIDADE_CASAS
  void FormShow(ui::TObject* Sender) override;
};

// The due date: also the text printed before it. Its show is the base's alone.
class TF_Detalhe_Banco_Cheque_Vencimento : public TF_Detalhe_Banco_Cheque {
 public:
  explicit TF_Detalhe_Banco_Cheque_Vencimento(ui::TComponent* AOwner);
  ui::TDBEdit* DBEdit_Descricao = nullptr;   // DESCRICAO_VENCIMENTO
  void FormShow(ui::TObject* Sender) override;
};
