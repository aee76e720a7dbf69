#pragma once
// The plain controls: labels, panels, group boxes, bevels, page controls, pictures, speed and tool
// buttons, buttons, edits (text, numeric, currency, date), memos, check boxes, radio groups, combo
// boxes. Each is the Qt widget and a TControl with its Delphi class name; constructors take the
// parent widget and the component name:
//
//   auto* B_Grava = new TSpeedButton(Panel_ToolBar, "B_Grava", "&Grava");
//   B_Grava->SetHint("Grava e fecha a tela");
//   B_Grava->OnClick = [this](TObject* s) { B_GravaClick(s); };
//   B_Grava->SetEnabled(false);
//
// The data-aware variants are in dbcontrols.h; the classes here that also have a data-aware twin
// share its code (an edit box without a data source is a plain edit box).
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "platform/rtl/variant.h"
#include "platform/ui/component.h"
#include "platform/ui/types.h"

namespace db {
class TDataSource;
class TDataSet;
class TField;
}  // namespace db

namespace ui {

class TFieldDataLink;

// "&Grava" -> "&Grava" for Qt (the same accelerator syntax); "&&" is a literal "&".
QString QtCaption(const QString& delphiCaption);

// TLabel / TStaticText. A carriage return in the caption breaks the shown line.
// With AutoSize (the default) the label is as wide as its text in the current font, whatever width it
// was placed with, and re-sizes itself when its caption or font changes (a translated caption keeps
// its room): a right-aligned label keeps its right edge, a centred one its centre. A label without a
// caption or with a background colour keeps the box it was given (grown to its text when needed); a
// word-wrapped one keeps its width and grows to its lines.
class TLabel : public QLabel, public TControl {
  Q_OBJECT
 public:
  TLabel(QWidget* parent, const QString& name = {}, const QString& caption = {});
  void SetCaption(const QString& c) override;
  void SetColor(TColor c) override;
  // The control whose accelerator this label carries.
  void SetFocusControl(TControl* c);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a);
  bool Transparent = true;
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool a);
  void SetWordWrap(bool w);

  // Money written into the label: the value in `format` (the display format of money, "#,##0.00",
  // when none is given; a currency's own mask otherwise), after `before` (a caption of its own such as
  // "Valor Total: ") when given. A value shown alone stands in a column of values: place such a label
  // right-aligned. The label knows it shows money until another caption is set.
  struct TMoneyShown {
    double Value;
    QString Format;
    QString Before;
  };
  void SetMoney(double value, const QString& format = {}, const QString& before = {});
  const std::optional<TMoneyShown>& Money() const { return money_; }

 protected:
  void AdjustBounds(int& left, int& top, int& width, int& height) const override;
  void changeEvent(QEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  TAlignment alignment_ = taLeftJustify;
  bool autoSize_ = true;
  std::optional<TMoneyShown> money_;
};

// TPanel (also the tool bar panels of the base windows). A panel given a colour paints its whole
// face in it.
class TPanel : public QFrame, public TControl {
  Q_OBJECT
 public:
  TPanel(QWidget* parent, const QString& name = {}, const QString& caption = {});
  void SetCaption(const QString& c) override;
  void SetColor(TColor c) override;
  using TAlign = ui::TAlign;
};

class TGroupBox : public QGroupBox, public TControl {
  Q_OBJECT
 public:
  TGroupBox(QWidget* parent, const QString& name = {}, const QString& caption = {});
  void SetCaption(const QString& c) override;
};

class TBevel : public QFrame, public TControl {
  Q_OBJECT
 public:
  TBevel(QWidget* parent, const QString& name = {});
};

// A picture (TImage).
class TImage : public QLabel, public TControl {
  Q_OBJECT
 public:
  TImage(QWidget* parent, const QString& name = {});
  void LoadFromFile(const QString& path);
  void SetPicture(const QPixmap& p);
  void SetPictureData(const QByteArray& data);   // PNG, JPEG or BMP bytes; empty clears
  bool Empty() const;
  bool Stretch = false;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* e) override;
};

class TPageControl;

// One page of a page control. TabVisible hides the tab (the page stays a component). The page sits in
// a scroll area of its own: it is never smaller than what its controls need (its layout's minimum, or
// the room its placed and aligned controls take), and a page control smaller than that scrolls it.
class TTabSheet : public QWidget, public TControl {
  Q_OBJECT
 public:
  TTabSheet(TPageControl* pageControl, const QString& name = {}, const QString& caption = {});
  ~TTabSheet() override;
  QSize minimumSizeHint() const override;
  QScrollArea* ScrollArea() const { return scroll_; }
  void SetCaption(const QString& c) override;
  bool TabVisible() const { return tabVisible_; }
  void SetTabVisible(bool v);
  int PageIndex() const;          // among all pages, visible or not
  TPageControl* PageControl() const { return pageControl_; }
  TNotifyEvent OnShow;

 private:
  friend class TPageControl;
  TPageControl* pageControl_;
  QScrollArea* scroll_ = nullptr;
  bool tabVisible_ = true;
};

class TPageControl : public QTabWidget, public TControl {
  Q_OBJECT
 public:
  TPageControl(QWidget* parent, const QString& name = {});
  ~TPageControl() override;
  int PageCount() const { return static_cast<int>(pages_.size()); }
  TTabSheet* Pages(int i) const { return pages_.at(i); }
  TTabSheet* ActivePage() const;
  void SetActivePage(TTabSheet* p);     // a hidden tab cannot be activated (ignored)
  int ActivePageIndex() const;          // index in Pages(), -1 when none
  void SetActivePageIndex(int i);
  // OnChanging may refuse (AllowChange = false); OnChange runs after the user or code changed the page.
  std::function<void(TObject*, bool& AllowChange)> OnChanging;
  TNotifyEvent OnChange;

 private:
  friend class TTabSheet;
  void addPage(TTabSheet* p);
  void removePage(TTabSheet* p);
  void syncTabs();
  void tabsChanged();
  void currentChangedSlot(int);
  TTabSheet* pageAt(int tab) const;
  std::vector<TTabSheet*> pages_;
  TTabSheet* current_ = nullptr;
  bool syncing_ = false;
};

// Speed button (TSpeedButton) and tool button (TToolButton): graphic controls that never take the focus.
class TSpeedButton : public QToolButton, public TControl {
  Q_OBJECT
 public:
  TSpeedButton(QWidget* parent, const QString& name = {}, const QString& caption = {});
  void SetCaption(const QString& c) override;
  // Runs OnClick (from code: exceptions reach the caller; a disabled button is clicked too, as Delphi).
  void Click();
  bool Down() const { return isChecked(); }
  void SetDown(bool d);
  int GroupIndex = 0;
  bool Flat = true;
  void SetGlyph(const QPixmap& p) { setIcon(QIcon(p)); }

 protected:
  // The accelerator of the caption ("&Grava": Alt+G) clicks at once, not after a click animation,
  // so that a key pressed right after it (Esc) comes second.
  bool event(QEvent* e) override;
};

class TToolButton : public TSpeedButton {
  Q_OBJECT
 public:
  TToolButton(QWidget* parent, const QString& name = {}, const QString& caption = {});
};

// The tool bar (TToolBar): a row of buttons laid out left to right, each as wide as its caption needs
// (the box a button is placed with is not used). Buttons come in the order they are made, except that
// the exit button "B_Sair" always closes the row; hidden buttons take no room.
class TToolBar : public QFrame, public TControl {
  Q_OBJECT
 public:
  TToolBar(QWidget* parent, const QString& name = {});
  void AddSeparator(const QString& name = {});
  // Takes a button into the row (speed buttons made on the bar come in by themselves).
  void AddButton(QWidget* b);
};

// TButton / TBitBtn: a windowed push button.
class TButton : public QPushButton, public TControl {
  Q_OBJECT
 public:
  TButton(QWidget* parent, const QString& name = {}, const QString& caption = {});
  void SetCaption(const QString& c) override;
  void Click();
  TModalResult ModalResult = mrNone;   // set on the window when clicked
  bool Default = false, Cancel = false;

 protected:
  bool event(QEvent* e) override;   // the caption's accelerator clicks at once, as a speed button's
};

class TBitBtn : public TButton {
  Q_OBJECT
 public:
  TBitBtn(QWidget* parent, const QString& name = {}, const QString& caption = {});
};

// A list of texts (TListBox): ItemIndex is the current item; with MultiSelect, Selected(i) per item.
class TListBox : public QListWidget, public TControl {
  Q_OBJECT
 public:
  TListBox(QWidget* parent, const QString& name = {});
  QStringList Items() const;
  void SetItems(const QStringList& items);
  void Add(const QString& item) { addItem(item); }
  int Count() const { return count(); }
  int ItemIndex() const { return currentRow(); }
  void SetItemIndex(int i) { setCurrentRow(i); }
  bool MultiSelect() const { return selectionMode() == QAbstractItemView::ExtendedSelection; }
  void SetMultiSelect(bool m);
  bool Selected(int i) const;
  void SetSelected(int i, bool s);
  void Clear() { clear(); }
  // Items as comma text ("A,B,C"; items with blanks or commas in double quotes).
  QString CommaText() const;
  void SetCommaText(const QString& t);

 protected:
  void mouseDoubleClickEvent(QMouseEvent* e) override;
};

class TProgressBar : public QProgressBar, public TControl {
  Q_OBJECT
 public:
  TProgressBar(QWidget* parent, const QString& name = {});
  int Position() const { return value(); }
  void SetPosition(int p) { setValue(p); }
  int Min() const { return minimum(); }
  int Max() const { return maximum(); }
  void SetMin(int m) { setMinimum(m); }
  void SetMax(int m) { setMaximum(m); }
};

// Edit boxes: the text edit and its numeric, currency and date kinds, with or without a field.
class TEditBox : public QLineEdit, public TControl {
  Q_OBJECT
 public:
  enum class TKind { Text, Float, Currency, Date, Integer };
  TEditBox(QWidget* parent, const QString& name, const QString& className, TKind kind);
  ~TEditBox() override;

  QString Text() const override;
  void SetText(const QString& t) override;
  QString Caption() const override { return Text(); }
  void SetCaption(const QString& c) override { SetText(c); }
  bool HasReadOnly() const override { return true; }
  bool ReadOnly() const override { return isReadOnly(); }
  void SetReadOnly(bool r) override;
  void SetColor(TColor c) override;
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int n);                     // 0: no limit
  TEditCharCase CharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase c);
  bool Modified() const { return modified_; }
  void SetModified(bool m) { modified_ = m; }
  void SelectAll() { selectAll(); }
  void Clear() { SetText(QString()); }
  TKind Kind() const { return kind_; }
  // The edit mask in the component library's notation "mask;keep literals;blank" (for instance
  // "!99/99/0000;0;": "0" a digit that must be typed, "9" one that may be, the rest literals; with
  // 0 as its second part Text leaves the literals out). Text gives only what was typed ("" when
  // nothing was); an empty mask switches it off.
  QString EditMask() const { return editMask_; }
  void SetEditMask(const QString& mask);

  // Numeric and currency kinds: the value (0 for an empty box unless the kind allows Null),
  // shown with DisplayFormat when the box has no focus (",0.00" for currency by default).
  double Value() const;
  void SetValue(double v);
  QString DisplayFormat;
  int Decimals = 2;
  // Date kind: the date (0 when empty).
  rtl::TDateTime Date() const;
  void SetDate(rtl::TDateTime d);

  // Data-aware form: the field of the data source's dataset shown and edited here.
  db::TDataSource* DataSource() const;
  void SetDataSource(db::TDataSource* ds);
  QString DataField() const;
  void SetDataField(const QString& f);
  db::TField* Field() const;

  TNotifyEvent OnChange;

  bool HandleKeyDown(Word& key, TShiftState shift) override;
  bool HandleKeyPress(QChar& key) override;

 protected:
  void UpdateRecordOnExit() override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  bool event(QEvent* e) override;

 private:
  void loadFromField();
  void writeToField();
  void showText(bool editing);
  bool ensureEditing();
  void textEditedSlot(const QString&);
  TKind kind_;
  QString editMask_;
  std::vector<bool> maskLiteral_;   // per position of the mask: a literal
  bool maskKeepsLiterals_ = true;
  QChar maskBlank_ = QLatin1Char('_');
  int maxLength_ = 0;
  TEditCharCase charCase_ = ecNormal;
  bool modified_ = false;
  bool settingText_ = false;
  std::unique_ptr<TFieldDataLink> link_;
};

class TEdit : public TEditBox {
  Q_OBJECT
 public:
  TEdit(QWidget* parent, const QString& name = {}) : TEditBox(parent, name, QStringLiteral("TEdit"), TKind::Text) {}
};
class TMaskEdit : public TEditBox {
  Q_OBJECT
 public:
  TMaskEdit(QWidget* parent, const QString& name = {}) : TEditBox(parent, name, QStringLiteral("TMaskEdit"), TKind::Text) {}
};
// The whole-number spin edit: the Up and Down keys step the value by one.
class TSpinEdit : public TEditBox {
  Q_OBJECT
 public:
  TSpinEdit(QWidget* parent, const QString& name = {})
      : TEditBox(parent, name, QStringLiteral("TSpinEdit"), TKind::Integer) {}

 protected:
  void keyPressEvent(QKeyEvent* e) override;
};
// The numeric edit field TNumEdit.
class TNumEdit : public TEditBox {
  Q_OBJECT
 public:
  TNumEdit(QWidget* parent, const QString& name = {}) : TEditBox(parent, name, QStringLiteral("TNumEdit"), TKind::Float) {}
};
// The currency edit (RxLib's TCurrencyEdit): ",0.00" display.
class TCurrencyEdit : public TEditBox {
  Q_OBJECT
 public:
  TCurrencyEdit(QWidget* parent, const QString& name = {})
      : TEditBox(parent, name, QStringLiteral("TCurrencyEdit"), TKind::Currency) {}
};
// The date edit (RxLib's TDateEdit) and the grid pack's TcxDateEdit.
class TDateEdit : public TEditBox {
  Q_OBJECT
 public:
  TDateEdit(QWidget* parent, const QString& name = {}) : TEditBox(parent, name, QStringLiteral("TDateEdit"), TKind::Date) {}
};
class TcxDateEdit : public TEditBox {
  Q_OBJECT
 public:
  TcxDateEdit(QWidget* parent, const QString& name = {}) : TEditBox(parent, name, QStringLiteral("TcxDateEdit"), TKind::Date) {}
};

// Memos, with or without a field.
class TMemoBox : public QPlainTextEdit, public TControl {
  Q_OBJECT
 public:
  TMemoBox(QWidget* parent, const QString& name, const QString& className);
  ~TMemoBox() override;
  QString Text() const override;           // lines joined by "\r\n"
  void SetText(const QString& t) override;
  QStringList Lines() const;
  void SetLines(const QStringList& l);
  QString Caption() const override { return Text(); }
  void SetCaption(const QString& c) override { SetText(c); }
  bool HasReadOnly() const override { return true; }
  bool ReadOnly() const override { return isReadOnly(); }
  void SetReadOnly(bool r) override;
  void SetColor(TColor c) override;
  int MaxLength = 0;                 // 0: the size of its text field, if any; else no limit
  bool WantReturns = true;
  TEditCharCase CharCase = ecNormal;
  void SetMaxLength(int n) { MaxLength = n; }
  // The most the memo takes, counted as it is stored (a line break is two characters): MaxLength,
  // else the size of its text field; 0 for no limit. Typing stops there, and a paste that does not
  // fit is refused with a message naming the field.
  int Limit() const;
  void SetCharCase(TEditCharCase c) { CharCase = c; }

  db::TDataSource* DataSource() const;
  void SetDataSource(db::TDataSource* ds);
  QString DataField() const;
  void SetDataField(const QString& f);
  db::TField* Field() const;
  TNotifyEvent OnChange;

 protected:
  void UpdateRecordOnExit() override;
  void keyPressEvent(QKeyEvent* e) override;
  bool event(QEvent* e) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  void loadFromField();
  void writeToField();
  bool ensureEditing();
  int room() const;   // what may still be typed over the selection
  bool modified_ = false;
  bool settingText_ = false;
  std::unique_ptr<TFieldDataLink> link_;
};
class TMemo : public TMemoBox {
  Q_OBJECT
 public:
  TMemo(QWidget* parent, const QString& name = {}) : TMemoBox(parent, name, QStringLiteral("TMemo")) {}
};

// Check boxes, with or without a field (ValueChecked / ValueUnchecked are the field's texts).
// A check box is never placed narrower or lower than its caption needs.
class TCheckBoxCtl : public QCheckBox, public TControl {
  Q_OBJECT
 public:
  TCheckBoxCtl(QWidget* parent, const QString& name, const QString& className, const QString& caption);
  ~TCheckBoxCtl() override;
  void SetCaption(const QString& c) override;
  bool Checked() const { return isChecked(); }
  void SetChecked(bool c);
  bool HasReadOnly() const override { return true; }
  bool ReadOnly() const override { return readOnly_; }
  void SetReadOnly(bool r) override { readOnly_ = r; }
  QString ValueChecked = QStringLiteral("True");
  QString ValueUnchecked = QStringLiteral("False");
  db::TDataSource* DataSource() const;
  void SetDataSource(db::TDataSource* ds);
  QString DataField() const;
  void SetDataField(const QString& f);
  db::TField* Field() const;
  void Click() { SetChecked(!Checked()); }

 protected:
  void UpdateRecordOnExit() override;
  void nextCheckState() override;
  void AdjustBounds(int& left, int& top, int& width, int& height) const override;

 private:
  void loadFromField();
  bool readOnly_ = false;
  bool loading_ = false;
  std::unique_ptr<TFieldDataLink> link_;
};
class TCheckBox : public TCheckBoxCtl {
  Q_OBJECT
 public:
  TCheckBox(QWidget* parent, const QString& name = {}, const QString& caption = {})
      : TCheckBoxCtl(parent, name, QStringLiteral("TCheckBox"), caption) {}
};

class TRadioButton : public QRadioButton, public TControl {
  Q_OBJECT
 public:
  TRadioButton(QWidget* parent, const QString& name = {}, const QString& caption = {});
  void SetCaption(const QString& c) override;
  bool Checked() const { return isChecked(); }
  void SetChecked(bool c) { setChecked(c); }

 protected:
  void AdjustBounds(int& left, int& top, int& width, int& height) const override;
};

// Radio groups: Items are the captions; ItemIndex the chosen one (-1 none); with a field, Values
// are the field's texts per item (the captions when Values is empty). Single items can be disabled.
// The group lays its items out itself, in Columns columns filled top to bottom, and is never placed
// smaller than its items need (the box asked for grows).
class TRadioGroupCtl : public QGroupBox, public TControl {
  Q_OBJECT
 public:
  TRadioGroupCtl(QWidget* parent, const QString& name, const QString& className, const QString& caption);
  ~TRadioGroupCtl() override;
  void SetCaption(const QString& c) override;
  QStringList Items() const { return items_; }
  void SetItems(const QStringList& items);
  QStringList Values;
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int i);
  int Columns = 1;
  // Per-item enabling (Buttons[i].Enabled).
  bool ItemEnabled(int i) const;
  void SetItemEnabled(int i, bool e);
  QRadioButton* Button(int i) const { return buttons_.at(i); }
  bool HasReadOnly() const override { return true; }
  bool ReadOnly() const override { return readOnly_; }
  void SetReadOnly(bool r) override { readOnly_ = r; }
  QString Value() const;           // the value of the chosen item ("" when none)
  db::TDataSource* DataSource() const;
  void SetDataSource(db::TDataSource* ds);
  QString DataField() const;
  void SetDataField(const QString& f);
  db::TField* Field() const;
  TNotifyEvent OnChange;

 protected:
  void UpdateRecordOnExit() override;
  bool eventFilter(QObject* o, QEvent* e) override;
  void AdjustBounds(int& left, int& top, int& width, int& height) const override;
  void changeEvent(QEvent* e) override;

 private:
  void rebuild();
  void loadFromField();
  void clickedSlot(int i);
  QStringList items_;
  std::vector<QRadioButton*> buttons_;
  int itemIndex_ = -1;
  bool readOnly_ = false;
  bool loading_ = false;
  std::unique_ptr<TFieldDataLink> link_;
};
class TRadioGroup : public TRadioGroupCtl {
  Q_OBJECT
 public:
  TRadioGroup(QWidget* parent, const QString& name = {}, const QString& caption = {})
      : TRadioGroupCtl(parent, name, QStringLiteral("TRadioGroup"), caption) {}
};
class TcxRadioGroup : public TRadioGroupCtl {
  Q_OBJECT
 public:
  TcxRadioGroup(QWidget* parent, const QString& name = {}, const QString& caption = {})
      : TRadioGroupCtl(parent, name, QStringLiteral("TcxRadioGroup"), caption) {}
};

// Combo boxes. Style csDropDownList chooses from Items only; csDropDown also takes typed text.
// With a field the chosen text is the field's value.
class TComboBoxCtl : public QComboBox, public TControl {
  Q_OBJECT
 public:
  enum class TStyle { csDropDown, csDropDownList };
  TComboBoxCtl(QWidget* parent, const QString& name, const QString& className, TStyle style);
  ~TComboBoxCtl() override;
  QString Text() const override;
  void SetText(const QString& t) override;
  QStringList Items() const;
  void SetItems(const QStringList& items);
  int ItemIndex() const { return currentIndex(); }
  void SetItemIndex(int i);
  TStyle Style() const { return style_; }
  void SetStyle(TStyle s);
  bool HasReadOnly() const override { return true; }
  bool ReadOnly() const override { return readOnly_; }
  void SetReadOnly(bool r) override;
  void SetColor(TColor c) override;
  db::TDataSource* DataSource() const;
  void SetDataSource(db::TDataSource* ds);
  QString DataField() const;
  void SetDataField(const QString& f);
  db::TField* Field() const;
  TNotifyEvent OnChange;

  bool HandleKeyDown(Word& key, TShiftState shift) override;

 protected:
  void UpdateRecordOnExit() override;
  void keyPressEvent(QKeyEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void showPopup() override;

 protected:
  void loadFromField();
  void activatedSlot(int i);
  TStyle style_;
  bool readOnly_ = false;
  bool loading_ = false;
  bool modified_ = false;
  std::unique_ptr<TFieldDataLink> link_;
};
class TComboBox : public TComboBoxCtl {
  Q_OBJECT
 public:
  TComboBox(QWidget* parent, const QString& name = {})
      : TComboBoxCtl(parent, name, QStringLiteral("TComboBox"), TStyle::csDropDown) {}
};

}  // namespace ui
