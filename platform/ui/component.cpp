/*
 * Supplies the common behaviour of named components and of controls built on Qt widgets. A dynamic
 * property on the Qt object points back to its component, and the lookups that climb or descend
 * the widget tree rest on that link. Owner lists are kept apart from the widget tree, so changing
 * a parent leaves the owner as it was. One shared event filter arranges aligned and anchored
 * children when a control is resized or shown, while SetAlign and SetVisible arrange the parent at
 * once. Class tests go by registered names in a process-wide table.
 */
#include "platform/ui/component.h"
#include "platform/ui/anchors.h"

#include <QApplication>
#include <QLayout>
#include <QHash>
#include <QVariant>
#include <algorithm>

#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/controls.h"
#include "platform/ui/menus.h"

namespace ui {

namespace {
// Built on the first call, so a registration made during static initialisation also finds the
// table ready. Parent names keep their letter case because the walk lowers each name before
// looking it up.
QHash<QString, QString>& family() {
  // Delphi's class tree for the classes the library stands for (class -> parent), lower case keys.
  static QHash<QString, QString> f = [] {
    QHash<QString, QString> h;
    auto add = [&h](const char* c, const char* p) { h.insert(QString(c).toLower(), QString(p)); };
    add("TPersistent", "TObject");
    add("TComponent", "TPersistent");
    add("TControl", "TComponent");
    add("TWinControl", "TControl");
    add("TGraphicControl", "TControl");
    add("TCustomControl", "TWinControl");
    add("TScrollingWinControl", "TWinControl");
    add("TCustomForm", "TScrollingWinControl");
    add("TForm", "TCustomForm");
    add("TApplication", "TComponent");
    add("TMenuItem", "TComponent");
    add("TMenu", "TComponent");
    add("TPopupMenu", "TMenu");
    add("TsiLang", "TComponent");
    // Graphic controls.
    add("TCustomLabel", "TGraphicControl");
    add("TLabel", "TCustomLabel");
    add("TDBText", "TCustomLabel");
    add("TSpeedButton", "TGraphicControl");
    add("TToolButton", "TGraphicControl");
    add("TBevel", "TGraphicControl");
    add("TImage", "TGraphicControl");
    // Containers.
    add("TCustomPanel", "TCustomControl");
    add("TPanel", "TCustomPanel");
    add("TCustomGroupBox", "TCustomControl");
    add("TGroupBox", "TCustomGroupBox");
    add("TCustomRadioGroup", "TCustomGroupBox");
    add("TRadioGroup", "TCustomRadioGroup");
    add("TDBRadioGroup", "TCustomRadioGroup");
    add("TToolWindow", "TWinControl");
    add("TToolBar", "TToolWindow");
    add("TCustomTabControl", "TWinControl");
    add("TPageControl", "TCustomTabControl");
    add("TTabSheet", "TWinControl");
    // Buttons and check boxes.
    add("TButtonControl", "TWinControl");
    add("TButton", "TButtonControl");
    add("TBitBtn", "TButton");
    add("TCustomCheckBox", "TButtonControl");
    add("TCheckBox", "TCustomCheckBox");
    add("TDBCheckBox", "TCustomCheckBox");
    add("TRadioButton", "TButtonControl");
    // The parent named here is added further down; the order of the entries does not matter, since
    // nothing walks the table until it is complete.
    add("TCustomListBox", "TCustomListControl");
    add("TListBox", "TCustomListBox");
    add("TProgressBar", "TWinControl");
    // Edits and memos.
    add("TCustomEdit", "TWinControl");
    add("TEdit", "TCustomEdit");
    add("TCustomMaskEdit", "TCustomEdit");
    add("TMaskEdit", "TCustomMaskEdit");
    add("TDBEdit", "TCustomMaskEdit");
    add("TCustomMemo", "TCustomEdit");
    add("TMemo", "TCustomMemo");
    add("TDBMemo", "TCustomMemo");
    add("TNumEdit", "TCustomEdit");
    add("TCustomComboEdit", "TCustomMaskEdit");
    add("TCustomNumEdit", "TCustomComboEdit");
    add("TCurrencyEdit", "TCustomNumEdit");
    add("TRxCalcEdit", "TCustomNumEdit");
    add("TRxDBCalcEdit", "TCustomNumEdit");
    add("TCustomDateEdit", "TCustomComboEdit");
    add("TDateEdit", "TCustomDateEdit");
    add("TDBDateEdit", "TCustomDateEdit");
    // Combo boxes and lookups.
    add("TCustomListControl", "TWinControl");
    add("TCustomCombo", "TCustomListControl");
    add("TCustomComboBox", "TCustomCombo");
    add("TComboBox", "TCustomComboBox");
    add("TDBComboBox", "TCustomComboBox");
    add("TDBLookupControl", "TCustomControl");
    add("TDBLookupComboBox", "TDBLookupControl");
    add("TRxLookupControl", "TCustomControl");
    add("TRxDBLookupCombo", "TRxLookupControl");
    // Grids.
    add("TCustomGrid", "TCustomControl");
    add("TCustomDBGrid", "TCustomGrid");
    add("TDBGrid", "TCustomDBGrid");
    add("TRxDBGrid", "TDBGrid");
    // The grid pack.
    add("TcxControl", "TCustomControl");
    add("TcxGrid", "TcxControl");
    add("TcxCustomEdit", "TcxControl");
    add("TcxCustomTextEdit", "TcxCustomEdit");
    add("TcxCustomMaskEdit", "TcxCustomTextEdit");
    add("TcxCustomDropDownEdit", "TcxCustomMaskEdit");
    add("TcxCustomPopupEdit", "TcxCustomDropDownEdit");
    add("TcxCustomDateEdit", "TcxCustomPopupEdit");
    add("TcxDateEdit", "TcxCustomDateEdit");
    add("TcxDBDateEdit", "TcxCustomDateEdit");
    add("TcxCustomCalcEdit", "TcxCustomPopupEdit");
    add("TcxDBCalcEdit", "TcxCustomCalcEdit");
    add("TcxCustomMemo", "TcxCustomEdit");
    add("TcxDBMemo", "TcxCustomMemo");
    add("TcxCustomCheckBox", "TcxCustomEdit");
    add("TcxDBCheckBox", "TcxCustomCheckBox");
    add("TcxCustomRadioGroup", "TcxCustomEdit");
    add("TcxRadioGroup", "TcxCustomRadioGroup");
    add("TcxDBRadioGroup", "TcxCustomRadioGroup");
    return h;
  }();
  return f;
}
}  // namespace

void RegisterClassFamily(const QString& className, const QString& parentClassName) {
  // Registering a class again replaces its parent, and descendants follow the new line because
  // only direct parents are stored.
  family().insert(className.toLower(), parentClassName);
}

// Compares the name itself before looking up its parent, so an unregistered class still inherits
// from itself. For TDBEdit against TCustomEdit the walk goes TDBEdit, TCustomMaskEdit, TCustomEdit
// and ends true on the third comparison.
bool ClassInheritsFrom(const QString& className, const QString& ancestorName) {
  QString c = className;
  // The limit of 64 names ends the walk if registrations ever form a circle.
  for (int guard = 0; guard < 64 && !c.isEmpty(); ++guard) {
    if (c.compare(ancestorName, Qt::CaseInsensitive) == 0) return true;
    auto it = family().constFind(c.toLower());
    if (it == family().constEnd()) return false;
    c = it.value();
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
static const char* kComponentProperty = "_kolva_component";

TComponent::TComponent(QObject* self, const QString& className, TComponent* owner)
    : self_(self), className_(className) {
  // Stored as a void pointer made from a TComponent pointer; ComponentOf must cast back to that
  // same type, since a derived class may have another base in front of this one.
  if (self_) self_->setProperty(kComponentProperty, QVariant::fromValue<void*>(this));
  if (owner) SetOwner(owner);
}

TComponent::~TComponent() {
  // Clears the link so that ComponentOf cannot return a destroyed component. The Qt object must
  // still be alive at this point.
  if (self_) self_->setProperty(kComponentProperty, QVariant());
  detachChildren();
  if (owner_) {
    auto& v = owner_->components_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    owner_ = nullptr;
  }
}

// Owned components are not deleted with their owner; they go on without one, and their own
// destructors then have no list to leave.
void TComponent::detachChildren() {
  for (TComponent* c : components_) c->owner_ = nullptr;
  components_.clear();
}

QString TComponent::Name() const { return self_ ? self_->objectName() : QString(); }
void TComponent::SetName(const QString& name) {
  if (self_) self_->setObjectName(name);
}

void TComponent::SetOwner(TComponent* owner) {
  // Setting the same owner again keeps the component's place in the list instead of moving it to
  // the end.
  if (owner == owner_) return;
  if (owner_) {
    auto& v = owner_->components_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
  owner_ = owner;
  if (owner_) owner_->components_.push_back(this);
}

// Searches only the directly owned components; with duplicate names the earliest in the list wins.
TComponent* TComponent::FindComponent(const QString& name) const {
  // Without this an empty name would match the first unnamed component.
  if (name.isEmpty()) return nullptr;
  for (TComponent* c : components_)
    if (c->Name().compare(name, Qt::CaseInsensitive) == 0) return c;
  return nullptr;
}

TComponent* ComponentOf(QObject* o) {
  if (!o) return nullptr;
  QVariant v = o->property(kComponentProperty);
  // The property is invalid on a plain Qt object and on one whose component has been destroyed.
  if (!v.isValid()) return nullptr;
  return static_cast<TComponent*>(v.value<void*>());
}

// The climb does not stop at a window: from a plain dialog it goes on to the widget the dialog was
// opened over. Callers that must stay inside one window check isWindow themselves.
TControl* ControlOf(QWidget* w) {
  for (QWidget* p = w; p; p = p->parentWidget()) {
    if (auto* c = dynamic_cast<TControl*>(ComponentOf(p))) return c;
  }
  return nullptr;
}

TForm* FormOf(QWidget* w) {
  for (QWidget* p = w; p; p = p->parentWidget()) {
    if (auto* f = qobject_cast<TForm*>(p)) return f;
  }
  return nullptr;
}

TComponent* OwnerFor(QObject* parent) {
  for (QObject* p = parent; p; p = p->parent()) {
    if (auto* f = qobject_cast<TForm*>(p)) return f;
    TComponent* c = ComponentOf(p);
    // A non-visual component passes on its own owner. A visual control does not; the climb
    // continues from it to the form.
    if (c && !c->Widget() && c->Owner()) return c->Owner();
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
namespace {
// Arranges the aligned controls of a widget when it is resized or shown.
class AlignHook : public QObject {
 public:
  // Returns false so that the widget still handles the event itself. Children given a new size get
  // a resize event of their own, which carries the arranging down through nested controls.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Resize || e->type() == QEvent::Show || e->type() == QEvent::LayoutRequest) {
      if (auto* w = qobject_cast<QWidget*>(o)) arrange(w);
    }
    return false;
  }
  static void arrange(QWidget* parent);
};
// One hook serves every control because it holds no state, and it is never deleted.
AlignHook* alignHook() {
  static AlignHook* h = new AlignHook;
  return h;
}
void collectControlsOf(QObject* o, std::vector<TControl*>& out);
// Each aligned control takes its strip from the rectangle left by those before it: top, bottom,
// left, right, then client. In a 200 by 100 area, a top control 20 high and a left one 50 wide
// leave the client 150 by 80 at (50, 20). Controls with the same alignment stack in list order.
void AlignHook::arrange(QWidget* parent) {
  std::vector<TControl*> kids;
  collectControlsOf(parent, kids);
  QRect r = parent->contentsRect();
  auto place = [&](TAlign which) {
    for (TControl* c : kids) {
      // Tests the control's own Visible property, not whether it is on the screen, so a window can
      // be arranged before it is shown.
      if (c->Align != which || !c->Visible()) continue;
      QWidget* w = c->Widget();
      switch (which) {
        case alTop: w->setGeometry(r.left(), r.top(), r.width(), w->height()); r.setTop(r.top() + w->height()); break;
        // QRect::bottom is the last row inside the rectangle, hence the 1 added. With bottom 99
        // and height 20 the control starts at row 80 and the remaining area ends at row 79. The
        // right side works the same way.
        case alBottom: w->setGeometry(r.left(), r.bottom() - w->height() + 1, r.width(), w->height()); r.setBottom(r.bottom() - w->height()); break;
        case alLeft: w->setGeometry(r.left(), r.top(), w->width(), r.height()); r.setLeft(r.left() + w->width()); break;
        case alRight: w->setGeometry(r.right() - w->width() + 1, r.top(), w->width(), r.height()); r.setRight(r.right() - w->width()); break;
        // The client case does not shrink the rectangle, so several client controls get the same
        // box.
        case alClient: w->setGeometry(r); break;
        default: break;
      }
    }
  };
  for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) place(a);
  // Anchored controls keep their distances to the edges they are anchored to.
  const int pw = parent->width(), ph = parent->height();
  for (TControl* c : kids) {
    QWidget* w = c->Widget();
    // A control never given to SetAnchors has no such property and reads as 0, which leaves it
    // where it is. Alignment takes precedence over anchors.
    const int a = w->property("kolva_ancoras").toInt();
    if (c->Align != alNone || a == 0) continue;
    const QRect m = w->property("kolva_margens").toRect();   // left, top, right, bottom distances
    const QSize design = w->property("kolva_tamanho").toSize();
    QRect g = w->geometry();
    // With both edges the width stretches: in a parent 300 wide, distances of 10 and 20 give 270,
    // never below 0. With the right edge alone the control keeps its design width and moves: 80
    // wide at distance 20 starts at 200.
    if ((a & akLeft) && (a & akRight)) g = QRect(m.left(), g.top(), std::max(0, pw - m.left() - m.width()), g.height());
    else if (a & akRight) g = QRect(pw - m.width() - design.width(), g.top(), design.width(), g.height());
    // Continues from the rectangle already adjusted sideways, so both directions reach the widget
    // in one move.
    if ((a & akTop) && (a & akBottom)) g = QRect(g.left(), m.top(), g.width(), std::max(0, ph - m.top() - m.height()));
    else if (a & akBottom) g = QRect(g.left(), ph - m.height() - design.height(), g.width(), design.height());
    if (g != w->geometry()) w->setGeometry(g);
  }
}
}  // namespace

// Records the present distances to the parent's edges for later arranging; a control without a
// parent widget is left unanchored. The control must already stand where it belongs, since its
// position now becomes the reference.
void SetAnchors(TControl* c, int anchors) {
  QWidget* w = c->Widget();
  QWidget* p = w->parentWidget();
  if (!p) return;
  // The distances are taken with every aligned container around the control in its place.
  std::vector<QWidget*> chain;
  // The chain runs from the direct parent up to the window and is then arranged from the window
  // inwards, because the size of an inner container depends on the outer ones.
  for (QWidget* q = p; q; q = q->isWindow() ? nullptr : q->parentWidget()) chain.push_back(q);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) AlignHook::arrange(*it);
  // QRect::right is inclusive, so the distance to the right edge takes off one more: left 10 and
  // width 270 give right 279, and in a parent 300 wide the distance is 300 - 279 - 1 = 20.
  const QRect g = w->geometry();
  // (A QRect holds the four distances: left, top, then right as its width and bottom as its height.)
  w->setProperty("kolva_margens", QRect(g.left(), g.top(), p->width() - g.right() - 1, p->height() - g.bottom() - 1));
  w->setProperty("kolva_tamanho", g.size());
  w->setProperty("kolva_ancoras", anchors);
}

// Makes a control grow with its window. At each level up to the window, the control or its
// container is anchored to all four edges, and the siblings below or to the right of it are tied
// to the far edge so that they move away as it grows.
void TakesTheRoom(TControl* c) {
  for (QWidget* w = c->Widget(); w && !w->isWindow(); w = w->parentWidget()) {
    TControl* ctl = ControlOf(w);
    QWidget* p = w->parentWidget();
    if (!ctl || !p || !ControlOf(p)) break;
    // An aligned control already follows its parent's size and needs no anchors.
    if (ctl->Align == alNone) SetAnchors(ctl, akLeft | akTop | akRight | akBottom);
    std::vector<TControl*> irmaos;
    collectControlsOf(p, irmaos);
    // Read after SetAnchors, which may have arranged the containers and moved things.
    const QRect g = w->geometry();
    for (TControl* s : irmaos) {
      QWidget* sw = s->Widget();
      // Siblings that are aligned or already anchored keep their own rule, so anchors set before
      // this call are respected.
      if (sw == w || s->Align != alNone || sw->property("kolva_ancoras").toInt() != 0) continue;
      const QRect sg = sw->geometry();
      // The test for below comes first, so a sibling both below and to the right keeps its left
      // distance and follows the bottom edge. One that only overlaps the control is left
      // unanchored.
      if (sg.top() >= g.bottom()) SetAnchors(s, akLeft | akBottom);
      else if (sg.left() >= g.right()) SetAnchors(s, akTop | akRight);
    }
  }
}

// The widget must not be null. The filter goes on the control's own widget, so it is the control's
// children that get arranged.
TControl::TControl(QWidget* self, const QString& className, TComponent* owner)
    : TComponent(self, className, owner), widget_(self) {
  self->installEventFilter(alignHook());
}

// Takes effect at once, whereas writing Align directly waits for the next event that arranges the
// parent.
void TControl::SetAlign(TAlign a) {
  Align = a;
  if (QWidget* p = widget_->parentWidget()) AlignHook::arrange(p);
}

void TControl::Realign() { AlignHook::arrange(widget_); }

TControl::~TControl() = default;

// Qt sets this attribute only when the widget itself was disabled, so a control under a disabled
// parent still reports true here, while CanFocus refuses it.
bool TControl::Enabled() const { return !widget_->testAttribute(Qt::WA_ForceDisabled); }
void TControl::SetEnabled(bool e) { widget_->setEnabled(e); }

bool TControl::Visible() const { return visible_; }
// The wish is kept in visible_ because Qt reports a widget as not visible until its window is
// shown.
void TControl::SetVisible(bool v) {
  const bool mudou = visible_ != v;
  visible_ = v;
  widget_->setVisible(v);
  // An aligned control shown or hidden gives its room to (or takes it from) the controls aligned after it.
  if (mudou && Align != alNone)
    if (QWidget* p = widget_->parentWidget()) AlignHook::arrange(p);
}
bool TControl::Showing() const { return widget_->isVisible(); }

bool TControl::TabStop() const { return (widget_->focusPolicy() & Qt::TabFocus) != 0; }
// Turning the tab stop off still lets a click give the focus, except where the widget took no
// focus at all.
void TControl::SetTabStop(bool t) {
  if (t) widget_->setFocusPolicy(Qt::StrongFocus);
  else widget_->setFocusPolicy(widget_->focusPolicy() == Qt::NoFocus ? Qt::NoFocus : Qt::ClickFocus);
}

// Counts the tab stops listed before this control: after a label and one edit, a second edit gets
// 1. A control that is not a tab stop gets the number the next one would have; without a parent
// the result is 0.
int TControl::TabOrder() const {
  TControl* p = Parent();
  if (!p) return 0;
  int i = 0;
  for (TControl* c : p->Controls()) {
    if (c == this) return i;
    if (c->TabStop()) ++i;
  }
  return -1;
}

QString TControl::Hint() const { return widget_->toolTip(); }
void TControl::SetHint(const QString& h) { widget_->setToolTip(h); }

// One colour goes to several palette roles because edits, panels and buttons paint their
// background from different ones. A value of clDefault leaves its roles as the palette has them.
void TControl::applyColors() {
  QPalette pal = widget_->palette();
  if (color_ != clDefault) {
    const QColor c = ToQColor(color_);
    pal.setColor(QPalette::Base, c);
    pal.setColor(QPalette::Window, c);
    pal.setColor(QPalette::Button, c);
  }
  if (fontColor_ != clDefault) {
    const QColor c = ToQColor(fontColor_);
    pal.setColor(QPalette::Text, c);
    pal.setColor(QPalette::WindowText, c);
    pal.setColor(QPalette::ButtonText, c);
  }
  widget_->setPalette(pal);
}
void TControl::SetColor(TColor c) {
  color_ = c;
  applyColors();
}
void TControl::SetFontColor(TColor c) {
  fontColor_ = c;
  applyColors();
}

TControl* TControl::Parent() const {
  QWidget* p = widget_->parentWidget();
  // A window may have a Qt parent, the window it stands over, but that does not count as its
  // Parent.
  if (!p || widget_->isWindow()) return nullptr;
  return ControlOf(p);
}

void TControl::SetParent(TControl* parent) {
  const bool vis = visible_;
  widget_->setParent(parent ? parent->Widget() : nullptr);
  // Qt hides a widget when its parent changes, so it is shown again if its Visible property was
  // on.
  if (vis) widget_->show();
}

namespace {
// Stops at each control found, leaving that control's children to it, but looks inside plain
// widgets so that what they hold counts as belonging to the control above. Child windows are left
// out.
void collectControls(QObject* o, std::vector<TControl*>& out) {
  for (QObject* ch : o->children()) {
    auto* w = qobject_cast<QWidget*>(ch);
    if (!w || w->isWindow()) continue;
    if (auto* c = dynamic_cast<TControl*>(ComponentOf(w))) {
      out.push_back(c);
      continue;
    }
    collectControls(w, out);
  }
}
}  // namespace

namespace {
void collectControlsOf(QObject* o, std::vector<TControl*>& out) { collectControls(o, out); }
}  // namespace

std::vector<TControl*> TControl::Controls() const {
  std::vector<TControl*> out;
  collectControls(widget_, out);
  return out;
}

bool TControl::CanFocus() const {
  // Unlike Enabled, this is also false when any parent is disabled.
  if (!widget_->isEnabled()) return false;
  if (widget_->focusPolicy() == Qt::NoFocus) return false;
  // Visible up to its window, and the window is shown.
  QWidget* win = widget_->window();
  // Asks whether the control would be visible once its window is, which works while the window is
  // still hidden.
  if (widget_ != win && !widget_->isVisibleTo(win)) return false;
  // A form that is just being shown counts as shown, so its handlers can already choose the focus.
  auto* f = qobject_cast<TForm*>(win);
  return win->isVisible() || (f && f->ShowingInProgress());
}

// True when an inner widget of this control has the focus, but not when a nested control has it: a
// panel is not focused because an edit on it is.
bool TControl::Focused() const {
  QWidget* f = QApplication::focusWidget();
  return f && (f == widget_ || widget_->isAncestorOf(f)) && ControlOf(f) == this;
}

void TControl::SetFocus() {
  if (!CanFocus())
    throw rtl::Exception(QStringLiteral("Este campo está desabilitado ou oculto e não pode receber o cursor agora. Preencha os campos anteriores e tente novamente."));
  auto* f = FormOf(widget_);
  // Reached when CanFocus accepted a form still being shown; the choice is left with the form.
  if (f && !f->isVisible()) {
    f->SetActiveControl(this);   // focused when the window shows
    return;
  }
  widget_->setFocus(Qt::OtherFocusReason);
}

int TControl::Left() const { return widget_->x(); }
int TControl::Top() const { return widget_->y(); }
int TControl::Width() const { return widget_->width(); }
int TControl::Height() const { return widget_->height(); }
// Keeps both the box asked for and the box after AdjustBounds, which changes its arguments in
// place. A label asked for at 80 wide and placed at 95 is later measured again from 80, not from
// 95.
void TControl::SetBounds(int left, int top, int width, int height) {
  asked_ = QRect(left, top, width, height);
  AdjustBounds(left, top, width, height);
  placed_ = QRect(left, top, width, height);
  widget_->setGeometry(placed_);
}
// The other three values come from the present geometry, so an adjusted height becomes the height
// asked for.
void TControl::SetWidth(int w) { SetBounds(widget_->x(), widget_->y(), w, widget_->height()); }
void TControl::SetHeight(int h) { SetBounds(widget_->x(), widget_->y(), widget_->width(), h); }
void TControl::AdjustBounds(int&, int&, int&, int&) const {}
namespace {
// Searches nested layouts too; an item that is no layout gives null, which ends the recursion.
bool layoutHolds(QLayout* l, QWidget* w) {
  if (!l) return false;
  for (int i = 0; i < l->count(); ++i) {
    QLayoutItem* it = l->itemAt(i);
    if (it->widget() == w) return true;
    if (layoutHolds(it->layout(), w)) return true;
  }
  return false;
}
}  // namespace
bool TControl::InParentLayout() const {
  QWidget* p = widget_->parentWidget();
  return p && !widget_->isWindow() && layoutHolds(p->layout(), widget_);
}
void TControl::ReadjustBounds() {
  // A layout or the window system decides the size in these cases.
  if (widget_->isWindow() || InParentLayout()) return;
  // From the box last asked for, unless the control was moved since by other means.
  const QRect from = !asked_.isNull() && widget_->geometry() == placed_ ? asked_ : widget_->geometry();
  int l = from.x(), t = from.y(), w = from.width(), h = from.height();
  AdjustBounds(l, t, w, h);
  // Must run before placed_ is overwritten, since it compares with the old one. A control moved by
  // other means, or never placed, takes its present box as the one asked for.
  if (asked_.isNull() || widget_->geometry() != placed_) asked_ = from;
  placed_ = QRect(l, t, w, h);
  if (placed_ != widget_->geometry()) widget_->setGeometry(placed_);
}

void TControl::SetPopupMenu(TPopupMenu* m) { popupMenu_ = m; }

void TControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

// The typed value is written first, so OnExit sees the updated field; if the writing throws,
// OnExit does not run.
void TControl::DoExit() {
  UpdateRecordOnExit();
  if (OnExit) OnExit(this);
}

bool TControl::HandleKeyDown(Word& key, TShiftState shift) {
  // F3 in a code field presses its lookup button when that is enabled.
  if (key == VK_F3 && shift.empty() && lookupButton_ && lookupButton_->Enabled()) {
    lookupButton_->Click();
    // A key of 0 tells the caller that nothing is left to handle. With a modifier held or the
    // button disabled, F3 passes on unchanged.
    key = 0;
    return true;
  }
  return false;
}

bool TControl::HandleKeyPress(QChar&) { return false; }

}  // namespace ui
