/*
 * Keeps controls and dataset fields in step through a link object that observes a data source.
 * Dataset events lead to changed(), which drops the pending mark and calls OnDataChange to show
 * the field; a value goes the other way when UpdateRecord calls OnUpdateData. The flags updating_
 * and enteringEdit_ stop the link's own write, or its switch to editing, from coming back as a
 * reload. The lookup combo also observes a second source for its list, the label only reads, and
 * the spin edits turn Up and Down into typed characters.
 */
#include "platform/ui/dbcontrols.h"

#include <functional>

#include "platform/ui/application.h"

#include <QKeyEvent>

namespace ui {

TFieldDataLink::TFieldDataLink(TControl* control) : control_(control) {}

TFieldDataLink& EnsureDataLink(std::unique_ptr<TFieldDataLink>& link, TControl* control,
                               std::function<void()> load, std::function<void()> write) {
  // Only the first call installs load and write; later calls return the existing link and ignore
  // both arguments.
  if (!link) {
    link = std::make_unique<TFieldDataLink>(control);
    link->OnDataChange = std::move(load);
    link->OnUpdateData = std::move(write);
  }
  return *link;
}

TFieldDataLink::~TFieldDataLink() {
  if (source_) source_->removeLink(this);
}

void TFieldDataLink::SetDataSource(db::TDataSource* ds) {
  if (ds == source_) return;
  if (source_) source_->removeLink(this);
  source_ = ds;
  if (source_) source_->addLink(this);
  // Also runs for a null source, so the control can clear itself; a value still pending is
  // dropped, not written.
  changed();
}

void TFieldDataLink::SetFieldName(const QString& f) {
  fieldName_ = f;
  changed();
}

db::TDataSet* TFieldDataLink::DataSet() const { return source_ ? source_->DataSet() : nullptr; }

bool TFieldDataLink::Active() const {
  db::TDataSet* ds = DataSet();
  return ds && ds->Active();
}

db::TField* TFieldDataLink::Field() const {
  if (!Active() || fieldName_.isEmpty()) return nullptr;
  return DataSet()->FindField(fieldName_);
}

bool TFieldDataLink::Editing() const {
  db::TDataSet* ds = DataSet();
  return ds && (ds->State() == db::TDataSetState::dsEdit || ds->State() == db::TDataSetState::dsInsert);
}

bool TFieldDataLink::CanModify() const {
  db::TField* f = Field();
  return f && !f->ReadOnly && DataSet()->CanModify();
}

bool TFieldDataLink::Edit() {
  // AutoEdit matters only for entering editing: once the dataset is in edit or insert, a writable
  // field is enough.
  if (Editing()) return CanModify();
  if (!source_ || !source_->AutoEdit || !CanModify()) return false;
  db::TDataSet* ds = DataSet();
  // With no record to edit, one is appended. enteringEdit_ stays false here, so notifications
  // during the append can load the new record's values.
  if (ds->IsEmpty()) {
    ds->Append();
  } else {
    // Going into editing changes no value: the control keeps its text (and selection).
    enteringEdit_ = true;
    // Clears the flag even if Edit() throws; left set, it would make changed() ignore every later
    // event.
    struct R { bool& b; ~R() { b = false; } } r{enteringEdit_};
    ds->Edit();
  }
  return Editing();
}

void TFieldDataLink::UpdateRecord() {
  if (!modified_ || updating_ || !OnUpdateData) return;
  if (!Field()) {
    modified_ = false;
    return;
  }
  updating_ = true;
  struct R { bool& b; ~R() { b = false; } } r{updating_};
  OnUpdateData();
  // Reached only when OnUpdateData returns: if it throws, the value stays pending for another try,
  // while the guard still clears updating_.
  modified_ = false;
}

void TFieldDataLink::changed() {
  if (updating_ || enteringEdit_) return;
  modified_ = false;
  if (OnDataChange) OnDataChange();
}

void TFieldDataLink::activeChanged(db::TDataSet&) { changed(); }
void TFieldDataLink::dataSetChanged(db::TDataSet&) { changed(); }
void TFieldDataLink::scrolled(db::TDataSet&) { changed(); }
void TFieldDataLink::recordChanged(db::TDataSet&, db::TField* field) {
  if (updating_) return;
  // A null field stands for the whole record, so it reloads whatever field is linked.
  if (!field || field == Field()) changed();
}
// The field shows again in its new format, unless the control holds a value typed and not yet written.
void TFieldDataLink::formatChanged(db::TDataSet&, db::TField& field) {
  if (updating_ || modified_ || &field != Field()) return;
  changed();
}
void TFieldDataLink::stateChanged(db::TDataSet& ds) {
  // Entering edit or insert reloads nothing here; returning to browse or closing shows the field's
  // value again.
  if (ds.State() == db::TDataSetState::dsBrowse || ds.State() == db::TDataSetState::dsInactive) changed();
  if (OnStateChange) OnStateChange();
}
void TFieldDataLink::updateData(db::TDataSet&) { UpdateRecord(); }

// ---------------------------------------------------------------------------------------------
TDBLookupComboBox::TDBLookupComboBox(QWidget* parent, const QString& name, const QString& className)
    : TComboBoxCtl(parent, name, className, TStyle::csDropDownList) {
  // The next lines dereference link_, so this call must come first; they then replace its
  // callbacks with key-based ones.
  SetDataSource(nullptr);
  link_->OnDataChange = [this] { loadKey(); };
  link_->OnUpdateData = [this] {
    db::TField* f = Field();
    if (!f) return;
    f->SetValue(KeyValue());
  };
}

TDBLookupComboBox::~TDBLookupComboBox() {
  if (listSource_) listSource_->removeLink(this);
}

void TDBLookupComboBox::SetListSource(db::TDataSource* ds) {
  if (listSource_ == ds) return;
  if (listSource_) listSource_->removeLink(this);
  listSource_ = ds;
  if (listSource_) listSource_->addLink(this);
  RefreshList();
}

void TDBLookupComboBox::RefreshList() {
  if (refreshing_) return;
  refreshing_ = true;
  struct R { bool& b; ~R() { b = false; } } r{refreshing_};
  loading_ = true;
  clear();
  keys_.clear();
  db::TDataSet* ds = listSource_ ? listSource_->DataSet() : nullptr;
  if (ds && ds->Active() && !KeyField.isEmpty()) {
    // With ListField "NAME;CITY" the list shows NAME; with none it shows the key itself.
    const QString shown = ListField.isEmpty() ? KeyField : ListField.section(';', 0, 0);
    db::TField* kf = ds->FindField(KeyField);
    db::TField* lf = ds->FindField(shown);
    if (kf && lf) {
      // Read in place: the list dataset does not move.
      const int n = ds->RecordCount();
      for (int rn = 1; rn <= n; ++rn) {
        // One key is stored per item, in the same order, because KeyValue() uses the item's index
        // to find its key.
        keys_.push_back(ds->ValueAt(rn, kf->Index()));
        const rtl::Variant v = ds->ValueAt(rn, lf->Index());
        addItem(v.isNull() ? QString() : v.toString());
      }
    }
  }
  // Qt may make the first item added current; this undoes it, so no key looks chosen until
  // loadKey() selects the field's.
  setCurrentIndex(-1);
  loading_ = false;
  loadKey();
}

rtl::Variant TDBLookupComboBox::KeyValue() const {
  const int i = currentIndex();
  if (i < 0 || i >= static_cast<int>(keys_.size())) return rtl::Variant();
  return keys_[i];
}

void TDBLookupComboBox::SetKeyValue(const rtl::Variant& v) {
  int idx = -1;
  if (!v.isNull()) {
    const QString s = v.toString();
    // Keys are compared as text, and the first of several equal keys wins. A key not in the list
    // leaves idx at -1, so no item is selected.
    for (int i = 0; i < static_cast<int>(keys_.size()); ++i)
      if (keys_[i].toString() == s) { idx = i; break; }
  }
  loading_ = true;
  setCurrentIndex(idx);
  loading_ = false;
}

void TDBLookupComboBox::loadKey() {
  db::TField* f = Field();
  SetKeyValue(f ? f->Value() : rtl::Variant());
  modified_ = false;
}

void TDBLookupComboBox::UpdateRecordOnExit() {
  if (link_ && link_->DataSource()) link_->UpdateRecord();
}

// ---------------------------------------------------------------------------------------------
TDBText::TDBText(QWidget* parent, const QString& name)
    : QLabel(parent), TControl(this, QStringLiteral("TDBText"), OwnerFor(parent)) {
  if (!name.isEmpty()) setObjectName(name);
  setFocusPolicy(Qt::NoFocus);
  link_ = std::make_unique<TFieldDataLink>(this);
  link_->OnDataChange = [this] { loadFromField(); };
}
TDBText::~TDBText() = default;
db::TDataSource* TDBText::DataSource() const { return link_->DataSource(); }
void TDBText::SetDataSource(db::TDataSource* ds) { link_->SetDataSource(ds); }
QString TDBText::DataField() const { return link_->FieldName(); }
void TDBText::SetDataField(const QString& f) { link_->SetFieldName(f); }
void TDBText::loadFromField() {
  db::TField* f = link_->Field();
  setText(f ? f->DisplayText() : QString());
}

// ---------------------------------------------------------------------------------------------
namespace {

// The spin step: the value one up or down, typed over the old one so that it goes the way of any
// typed value. False for any other key.
bool PassoSpin(TEditBox& box, QKeyEvent* e, const std::function<void(QKeyEvent*)>& tecla) {
  if ((e->key() != Qt::Key_Up && e->key() != Qt::Key_Down) || e->modifiers() != Qt::NoModifier || box.isReadOnly())
    return false;
  bool ok = false;
  long long n = box.Text().trimmed().toLongLong(&ok);
  // Blank or non-numeric text counts as 0, so Up gives 1 and Down gives -1; "12" with Up gives 13.
  if (!ok) n = 0;
  n += e->key() == Qt::Key_Up ? 1 : -1;
  // With everything selected, the first character typed replaces the old text; -1 then arrives as
  // "-" followed by "1".
  box.selectAll();
  for (const QChar c : QString::number(n)) {
    QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    tecla(&k);
  }
  e->accept();
  return true;
}

}  // namespace

void TDBSpinEdit::keyPressEvent(QKeyEvent* e) {
  // The callback names TEditBox's handler directly, so the typed characters skip this override.
  if (!PassoSpin(*this, e, [this](QKeyEvent* k) { TEditBox::keyPressEvent(k); })) TEditBox::keyPressEvent(e);
}

void TSpinEdit::keyPressEvent(QKeyEvent* e) {
  if (!PassoSpin(*this, e, [this](QKeyEvent* k) { TEditBox::keyPressEvent(k); })) TEditBox::keyPressEvent(e);
}

}  // namespace ui
