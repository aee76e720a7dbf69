#pragma once
// Data-aware controls: each shows one field of the current record of a data source's dataset.
//
//   auto* E_Codigo = new TDBEdit(this, "E_Codigo");
//   E_Codigo->SetDataSource(DS_Contrato);  E_Codigo->SetDataField("CODIGO_EMPRESA");
//   E_Codigo->SetLookupButton(B_PesqEmpresa);              // F3 presses it when enabled
//   E_Codigo->OnExit = [this](TObject* s) { E_CodigoExit(s); };
//
// Typing (or choosing) puts the dataset into editing when the data source allows it (AutoEdit);
// leaving the control writes its value into the field, then runs OnExit; a post writes the pending
// value of every linked control first. When the record moves or the field changes, the control shows
// the new value. A value that cannot be written (a bad date) keeps the focus in the control.
//
// Keep the data source and dataset alive as long as the control: make them with TForm::Make/Own.
#include <QLabel>
#include <QString>
#include <functional>

#include "platform/db/dataset.h"
#include "platform/ui/controls.h"

namespace ui {

// The link of one control to one field.
class TFieldDataLink : public db::DataSetObserver {
 public:
  explicit TFieldDataLink(TControl* control);
  ~TFieldDataLink() override;

  db::TDataSource* DataSource() const { return source_; }
  void SetDataSource(db::TDataSource* ds);
  QString FieldName() const { return fieldName_; }
  void SetFieldName(const QString& f);
  db::TDataSet* DataSet() const;
  db::TField* Field() const;          // nullptr when unbound, closed or no such field
  bool Active() const;
  bool Editing() const;               // dataset in edit or insert
  bool CanModify() const;             // field and dataset writable
  // Puts the dataset into editing (AutoEdit); false when it cannot be.
  bool Edit();
  // Marks the control's value as changed; UpdateRecord then writes it.
  void Modified() { modified_ = true; }
  bool IsModified() const { return modified_; }
  void Reset() { modified_ = false; }
  // Writes a pending value into the field (OnUpdateData), once.
  void UpdateRecord();

  std::function<void()> OnDataChange;     // show the field's value again
  std::function<void()> OnUpdateData;     // write the control's value into the field
  std::function<void()> OnStateChange;

  // db::DataSetObserver
  void activeChanged(db::TDataSet&) override;
  void dataSourceDestroyed(db::TDataSource& s) override {
    if (&s == source_) source_ = nullptr;
  }
  void dataSetChanged(db::TDataSet&) override;
  void recordChanged(db::TDataSet&, db::TField* field) override;
  void formatChanged(db::TDataSet&, db::TField& field) override;
  void scrolled(db::TDataSet&) override;
  void stateChanged(db::TDataSet&) override;
  void updateData(db::TDataSet&) override;

 private:
  void changed();
  TControl* control_;
  db::TDataSource* source_ = nullptr;
  QString fieldName_;
  bool modified_ = false;
  bool updating_ = false;
  bool enteringEdit_ = false;
};

// A data-aware control's field link, made on first use with the control's show and write steps.
TFieldDataLink& EnsureDataLink(std::unique_ptr<TFieldDataLink>& link, TControl* control,
                               std::function<void()> load, std::function<void()> write);

class TDBEdit : public TEditBox {
  Q_OBJECT
 public:
  TDBEdit(QWidget* parent, const QString& name = {}) : TEditBox(parent, name, QStringLiteral("TDBEdit"), TKind::Text) {}
};
// RxLib's data-aware date edit.
class TDBDateEdit : public TEditBox {
  Q_OBJECT
 public:
  TDBDateEdit(QWidget* parent, const QString& name = {})
      : TEditBox(parent, name, QStringLiteral("TDBDateEdit"), TKind::Date) {}
};
// The grid pack's data-aware date edit and calculator edit.
class TcxDBDateEdit : public TEditBox {
  Q_OBJECT
 public:
  TcxDBDateEdit(QWidget* parent, const QString& name = {})
      : TEditBox(parent, name, QStringLiteral("TcxDBDateEdit"), TKind::Date) {}
};
class TcxDBCalcEdit : public TEditBox {
  Q_OBJECT
 public:
  TcxDBCalcEdit(QWidget* parent, const QString& name = {})
      : TEditBox(parent, name, QStringLiteral("TcxDBCalcEdit"), TKind::Float) {}
};
// Data-aware numeric and currency edits.
class TRxDBCalcEdit : public TEditBox {
  Q_OBJECT
 public:
  TRxDBCalcEdit(QWidget* parent, const QString& name = {})
      : TEditBox(parent, name, QStringLiteral("TRxDBCalcEdit"), TKind::Currency) {}
};

// The data-aware spin edit: a whole-number edit whose Up and Down keys step the value by one.
class TDBSpinEdit : public TEditBox {
  Q_OBJECT
 public:
  TDBSpinEdit(QWidget* parent, const QString& name = {})
      : TEditBox(parent, name, QStringLiteral("TDBSpinEdit"), TKind::Integer) {}

 protected:
  void keyPressEvent(QKeyEvent* e) override;
};

class TDBMemo : public TMemoBox {
  Q_OBJECT
 public:
  TDBMemo(QWidget* parent, const QString& name = {}) : TMemoBox(parent, name, QStringLiteral("TDBMemo")) {}
};
class TcxDBMemo : public TMemoBox {
  Q_OBJECT
 public:
  TcxDBMemo(QWidget* parent, const QString& name = {}) : TMemoBox(parent, name, QStringLiteral("TcxDBMemo")) {}
};

class TDBCheckBox : public TCheckBoxCtl {
  Q_OBJECT
 public:
  TDBCheckBox(QWidget* parent, const QString& name = {}, const QString& caption = {})
      : TCheckBoxCtl(parent, name, QStringLiteral("TDBCheckBox"), caption) {}
};
class TcxDBCheckBox : public TCheckBoxCtl {
  Q_OBJECT
 public:
  TcxDBCheckBox(QWidget* parent, const QString& name = {}, const QString& caption = {})
      : TCheckBoxCtl(parent, name, QStringLiteral("TcxDBCheckBox"), caption) {}
};

class TDBRadioGroup : public TRadioGroupCtl {
  Q_OBJECT
 public:
  TDBRadioGroup(QWidget* parent, const QString& name = {}, const QString& caption = {})
      : TRadioGroupCtl(parent, name, QStringLiteral("TDBRadioGroup"), caption) {}
};
class TcxDBRadioGroup : public TRadioGroupCtl {
  Q_OBJECT
 public:
  TcxDBRadioGroup(QWidget* parent, const QString& name = {}, const QString& caption = {})
      : TRadioGroupCtl(parent, name, QStringLiteral("TcxDBRadioGroup"), caption) {}
};

class TDBComboBox : public TComboBoxCtl {
  Q_OBJECT
 public:
  TDBComboBox(QWidget* parent, const QString& name = {})
      : TComboBoxCtl(parent, name, QStringLiteral("TDBComboBox"), TStyle::csDropDown) {}
};

// The data-aware lookup combo box: the field (DataField) holds the key; the list comes from a second
// dataset (ListSource), KeyField names its key column and ListField the column shown.
class TDBLookupComboBox : public TComboBoxCtl, private db::DataSetObserver {
  Q_OBJECT
 public:
  TDBLookupComboBox(QWidget* parent, const QString& name = {},
                    const QString& className = QStringLiteral("TDBLookupComboBox"));
  ~TDBLookupComboBox() override;
  db::TDataSource* ListSource() const { return listSource_; }
  void SetListSource(db::TDataSource* ds);
  QString KeyField, ListField;      // ListField may name several columns separated by ";" (the first is shown)
  // The key of the chosen item (Null when none) and choosing by key.
  rtl::Variant KeyValue() const;
  void SetKeyValue(const rtl::Variant& v);
  // Re-reads the list from ListSource's dataset.
  void RefreshList();

 protected:
  void UpdateRecordOnExit() override;

 private:
  void dataSourceDestroyed(db::TDataSource& s) override {
    if (&s == listSource_) listSource_ = nullptr;
  }
  void activeChanged(db::TDataSet&) override {
    if (!refreshing_) RefreshList();
  }
  void dataSetChanged(db::TDataSet&) override {
    if (!refreshing_) RefreshList();
  }
  bool refreshing_ = false;
  void loadKey();
  db::TDataSource* listSource_ = nullptr;
  std::vector<rtl::Variant> keys_;
};
// RxLib's data-aware lookup combo.
class TRxDBLookupCombo : public TDBLookupComboBox {
  Q_OBJECT
 public:
  TRxDBLookupCombo(QWidget* parent, const QString& name = {})
      : TDBLookupComboBox(parent, name, QStringLiteral("TRxDBLookupCombo")) {}
  QString LookupField() const { return KeyField; }
  QString LookupDisplay() const { return ListField; }
};

// The field's display text as a label.
class TDBText : public QLabel, public TControl {
  Q_OBJECT
 public:
  TDBText(QWidget* parent, const QString& name = {});
  ~TDBText() override;
  db::TDataSource* DataSource() const;
  void SetDataSource(db::TDataSource* ds);
  QString DataField() const;
  void SetDataField(const QString& f);
  QString Caption() const override { return text(); }

 private:
  void loadFromField();
  std::unique_ptr<TFieldDataLink> link_;
};

// A data-aware control made on its parent, linked to a field of a data source and placed.
template <class C>
C* Bound(QWidget* parent, const QString& name, db::TDataSource* ds, const QString& field, int x, int y, int w, int h) {
  auto* c = new C(parent, name);
  c->SetDataSource(ds);
  c->SetDataField(field);
  c->SetBounds(x, y, w, h);
  return c;
}

}  // namespace ui
