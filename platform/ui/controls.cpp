/*
 * Implements the controls of a form as Qt widgets that are at the same time TControl components,
 * with captions, colours, bounds and handlers kept in step on both sides. A data-bound control
 * holds a link made on demand by EnsureDataLink: one callback loads the field into the widget, the
 * other writes the widget back. A change by the user first asks the link for edit state, then
 * marks it modified, and UpdateRecord stores the value at once or on leaving the control. The
 * flags settingText_, loading_ and syncing_ mark changes made by the program, so that these are
 * not taken for the user's. Page controls keep their own list of pages and derive the visible tabs
 * from it.
 */
#include "platform/ui/controls.h"

#include <QButtonGroup>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QShortcutEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <limits>

#include "platform/ui/accelerators.h"
#include "platform/db/dataset.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/typed_number.h"
#include "platform/rtl/messages.h"
#include "platform/ui/application.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"

namespace ui {

// No conversion is needed: Qt reads a single '&' as the accelerator mark and "&&" as a plain
// ampersand, the notation the captions already use.
QString QtCaption(const QString& delphiCaption) { return delphiCaption; }

namespace {
template <class W>
void initName(W* w, const QString& name) {
  if (!name.isEmpty()) w->setObjectName(name);
}
// A key that changes the text of an edit control.
bool isEditingKey(QKeyEvent* e) {
  // These shortcuts are tested before the modifier check below, which would otherwise reject them
  // because Ctrl is held.
  if (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Undo)) return true;
  switch (e->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
      return true;
    default: break;
  }
  if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
  const QString t = e->text();
  // Tab, Enter and Escape yield control characters or no text, so they do not count as editing
  // here; the memo adds Enter on its own.
  return !t.isEmpty() && t.at(0).isPrint();
}
}  // namespace

// ---------------------------------------------------------------------------------------------
TLabel::TLabel(QWidget* parent, const QString& name, const QString& caption)
    : QLabel(parent), TControl(this, QStringLiteral("TLabel"), OwnerFor(parent)) {
  initName(this, name);
  setFocusPolicy(Qt::NoFocus);
  SetCaption(caption);
}
// TControl keeps the caption as given, while the widget shows it without accelerator marks. A
// plain caption also drops the money record, which is why SetMoney stores its record after calling
// this.
void TLabel::SetCaption(const QString& c) {
  money_.reset();
  TControl::SetCaption(c);
  // Removes a '&' that no other '&' follows, then folds the pairs that remain. "&Nome" becomes
  // "Nome"; in "R&&D" the first '&' stays and the second goes, which gives "R&D".
  QString texto = c.contains('&') ? QString(c).replace(QRegularExpression("&(?!&)"), QString()).replace("&&", "&") : c;
  // A carriage return breaks the line, as the caption of a label always did.
  if (texto.contains('\r')) texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n');
  setText(texto);
  ReadjustBounds();
}
void TLabel::SetMoney(double value, const QString& format, const QString& before) {
  const QString f = format.isEmpty() ? QStringLiteral("#,##0.00") : format;
  SetCaption(before + rtl::FormatFloat(f, value));
  // Must come after SetCaption, which resets money_. The record holds the format actually used,
  // the default included, so the number can be known from more than its text.
  money_ = TMoneyShown{value, f, before};
}
void TLabel::SetColor(TColor c) {
  TControl::SetColor(c);
  // With clDefault the label paints no background of its own and its parent shows through.
  setAutoFillBackground(c != clDefault);
}
void TLabel::SetAutoSize(bool a) {
  autoSize_ = a;
  ReadjustBounds();
}
void TLabel::SetWordWrap(bool w) {
  setWordWrap(w);
  ReadjustBounds();
}
// Fits the box to the text when AutoSize is on. Height only grows, and the top is not touched. A
// wrapped label keeps its width and grows downwards to hold its lines.
void TLabel::AdjustBounds(int& left, int&, int& width, int& height) const {
  if (!autoSize_) return;
  if (wordWrap()) {
    height = std::max(height, heightForWidth(width));
    return;
  }
  const QSize need = sizeHint();
  height = std::max(height, need.height());
  // An empty or coloured label keeps its box (a value shown later, a colour swatch).
  if (text().isEmpty()) return;
  if (Color() != clDefault) {
    width = std::max(width, need.width());
    return;
  }
  // The edges are taken before width is overwritten. With left 10, width 100 and a text 60 wide, a
  // right-aligned label keeps its right edge at 110 and moves to left 50; a centred one keeps its
  // centre at 60 and moves to left 30; a left-aligned one stays at 10.
  const int right = left + width, centre = left + width / 2;
  width = need.width();
  if (alignment_ == taRightJustify) left = right - width;
  else if (alignment_ == taCenter) left = centre - width / 2;
}
void TLabel::changeEvent(QEvent* e) {
  QLabel::changeEvent(e);
  // Font and style both change sizeHint, so a box fitted earlier no longer matches the text.
  if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) ReadjustBounds();
}
void TLabel::SetFocusControl(TControl* c) {
  // A null control is ignored and leaves an existing buddy in place.
  if (c) setBuddy(c->Widget());
}
void TLabel::SetAlignment(TAlignment a) {
  alignment_ = a;
  setAlignment((a == taRightJustify ? Qt::AlignRight : a == taCenter ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
  // The alignment decides which edge stays fixed in AdjustBounds, so the box is fitted again.
  ReadjustBounds();
}
void TLabel::mouseDoubleClickEvent(QMouseEvent* e) {
  // Qt's default double-click handler calls mousePressEvent, so OnClick runs once more for the
  // second click, just before OnDblClick.
  QLabel::mouseDoubleClickEvent(e);
  if (OnDblClick) SafeCall([this] { OnDblClick(this); });
}
// OnClick comes when the button goes down, whichever mouse button it is, and does not wait for the
// release.
void TLabel::mousePressEvent(QMouseEvent* e) {
  QLabel::mousePressEvent(e);
  if (OnClick) SafeCall([this] { OnClick(this); });
}

namespace {
// A panel shows its caption: along its top edge when it holds controls (so they do not cover it), in
// its middle when it holds none. A control placed over that edge (a label of the same text, as a rule)
// takes its place: the caption is not drawn under it.
class PanelCaption : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Paint) return false;
    // The cast holds because the filter is private to this file and is installed by TPanel's
    // constructor alone.
    auto* panel = static_cast<TPanel*>(o);
    const QString text = panel->TControl::Caption();
    if (text.isEmpty()) return false;
    const QRect r = panel->contentsRect().adjusted(6, 2, -6, -2);
    // The rectangle the caption would cover at the top edge, in the panel's own coordinates like
    // the children's geometry, so the two can be compared directly.
    const QRect top = panel->fontMetrics().boundingRect(r, Qt::AlignLeft | Qt::AlignTop, text);
    bool holds = false;
    for (QObject* c : panel->children())
      if (auto* w = qobject_cast<QWidget*>(c); w && !w->isWindow() && w->isVisible()) {
        holds = true;
        if (w->geometry().intersects(top)) return false;
      }
    // Drawing here is allowed because the filter runs inside the panel's paint event. The painter
    // ends when this function returns, before the panel's own paintEvent opens another on the same
    // widget; returning false lets that one draw the frame.
    QPainter p(panel);
    p.setPen(panel->palette().color(QPalette::WindowText));
    p.drawText(r, holds ? int(Qt::AlignLeft | Qt::AlignTop) : int(Qt::AlignCenter), text);
    return false;
  }
};
// One filter serves all panels: it has no state and takes the panel from the event. It has no
// owner and lives until the program ends.
PanelCaption* panelCaption() {
  static PanelCaption* f = new PanelCaption;
  return f;
}
}  // namespace

TPanel::TPanel(QWidget* parent, const QString& name, const QString& caption)
    : QFrame(parent), TControl(this, QStringLiteral("TPanel"), OwnerFor(parent)) {
  initName(this, name);
  setFrameShape(QFrame::StyledPanel);
  installEventFilter(panelCaption());
  SetCaption(caption);
}
void TPanel::SetCaption(const QString& c) {
  TControl::SetCaption(c);
  // The caption is drawn by the paint filter, not by a child widget, so a repaint must be asked
  // for.
  update();
}
void TPanel::SetColor(TColor c) {
  TControl::SetColor(c);
  setAutoFillBackground(c != clDefault);
}

TGroupBox::TGroupBox(QWidget* parent, const QString& name, const QString& caption)
    : QGroupBox(parent), TControl(this, QStringLiteral("TGroupBox"), OwnerFor(parent)) {
  initName(this, name);
  SetCaption(caption);
}
void TGroupBox::SetCaption(const QString& c) {
  TControl::SetCaption(c);
  setTitle(c);
}

TBevel::TBevel(QWidget* parent, const QString& name)
    : QFrame(parent), TControl(this, QStringLiteral("TBevel"), OwnerFor(parent)) {
  initName(this, name);
  setFrameShape(QFrame::HLine);
  setFocusPolicy(Qt::NoFocus);
}

TImage::TImage(QWidget* parent, const QString& name)
    : QLabel(parent), TControl(this, QStringLiteral("TImage"), OwnerFor(parent)) {
  initName(this, name);
  setFocusPolicy(Qt::NoFocus);
}
void TImage::LoadFromFile(const QString& path) {
  QPixmap p;
  // Thrown before SetPicture, so a file that cannot be read leaves the picture shown so far in
  // place.
  if (!p.load(path)) throw rtl::Exception(QStringLiteral("Formato de imagem desconhecido: ") + path);
  SetPicture(p);
}
void TImage::SetPicture(const QPixmap& p) {
  // Stretch is read at the moment a picture is set, so it has to be chosen beforehand to apply to
  // this picture.
  setScaledContents(Stretch);
  setPixmap(p);
}
// Unlike LoadFromFile, this does not throw: empty data, or data that cannot be decoded, leaves a
// null pixmap, which clears the image and makes Empty() true.
void TImage::SetPictureData(const QByteArray& data) {
  QPixmap p;
  if (!data.isEmpty()) p.loadFromData(data);
  SetPicture(p);
}
bool TImage::Empty() const { return pixmap().isNull(); }
void TImage::mouseDoubleClickEvent(QMouseEvent* e) {
  QLabel::mouseDoubleClickEvent(e);
  if (OnDblClick) SafeCall([this] { OnDblClick(this); });
}

// ---------------------------------------------------------------------------------------------
namespace {
// The scroll area of a page: it asks for the room its page needs, and takes less when it must.
class PageScroll : public QScrollArea {
 public:
  explicit PageScroll(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // The page is stretched to fill the area and scrolls once the area is smaller than the page's
    // minimumSizeHint, which TTabSheet computes with RoomOf.
    setWidgetResizable(true);
    setFocusPolicy(Qt::NoFocus);
  }
  // QScrollArea caps its own hint at a size derived from the font, so a large page would be asked
  // for too small; the page's full need is returned instead.
  QSize sizeHint() const override {
    QWidget* w = widget();
    if (!w) return QScrollArea::sizeHint();
    const QSize s = w->sizeHint();
    return s.isValid() ? s.expandedTo(w->minimumSizeHint()) : w->minimumSizeHint();
  }
};

// The room the controls of w need: its layout's minimum; without a layout, the aligned controls as
// they are arranged (each as wide or as high as its own controls need) and the placed ones where they
// lie. The parts of a grid, memo or list are theirs: such a control needs only its own minimum.
QSize RoomOf(const QWidget* w) {
  // The qualified call matters: TTabSheet overrides minimumSizeHint to call RoomOf, so a virtual
  // call here would recurse without end. The same holds for the case without controls further
  // down.
  if (w->layout()) return w->QWidget::minimumSizeHint().expandedTo(w->minimumSize());
  if (qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QTabWidget*>(w))
    return w->minimumSizeHint().expandedTo(w->minimumSize());
  int right = 0, bottom = 0;        // of the placed controls
  int across = 0, down = 0;         // taken by the aligned ones at the sides
  int wideAligned = 0, highAligned = 0;
  QSize client;
  bool anyControl = false;
  for (QObject* o : w->children()) {
    auto* c = qobject_cast<QWidget*>(o);
    // isHidden, not isVisible: the controls of a page that is not the current one are not visible,
    // yet must be measured.
    if (!c || c->isWindow() || c->isHidden()) continue;
    auto* tc = dynamic_cast<TControl*>(ComponentOf(c));
    if (!tc) continue;
    anyControl = true;
    switch (tc->Align) {
      case alTop:
      case alBottom:
        down += c->height();
        // A control aligned to the top or bottom is stretched to its parent's width, so its
        // present width says nothing about its need; that comes from its own contents. Its height
        // is its own and is added up. The side-aligned controls below work the other way round.
        wideAligned = std::max(wideAligned, RoomOf(c).width());
        break;
      case alLeft:
      case alRight:
        across += c->width();
        highAligned = std::max(highAligned, RoomOf(c).height());
        break;
      case alClient: client = RoomOf(c); break;
      default: {
        const QRect g = c->geometry();
        right = std::max(right, g.x() + g.width());
        bottom = std::max(bottom, g.y() + g.height());
      }
    }
  }
  if (!anyControl) return w->QWidget::minimumSizeHint().expandedTo(w->minimumSize());
  const QMargins m = w->contentsMargins();
  // With no margins, a top bar 30 high needing 200 across, a left panel 120 wide needing 80 down,
  // and a client needing 300 by 150 give a width of max(200, 120 + 300) = 420 and a height of 30 +
  // max(80, 150) = 180. Placed controls count by their far corner, which already includes their
  // offset.
  const int width = std::max({right, wideAligned + m.left() + m.right(), across + client.width() + m.left() + m.right()});
  const int height = std::max({bottom, down + std::max(highAligned, client.height()) + m.top() + m.bottom()});
  return QSize(width, height).expandedTo(w->minimumSize());
}
}  // namespace

namespace {
// A page control's tabs show their captions whole: when they need more room than the control has,
// the tab bar's font is made smaller, half a point at a time and by two points at most (so that the
// captions stay legible); once the control has the room again, the bar takes the control's font back.
void AjustaAbas(QTabWidget* pc) {
  QTabBar* barra = pc->tabBar();
  QFont fonte = pc->font();
  const qreal base = fonte.pointSizeF();
  // A font set in pixels has a point size of -1 and cannot be reduced in points, so the bar is
  // left alone.
  if (!barra || base <= 0) return;
  // A page control out of sight is fitted when it is shown (and on every resize after that).
  if (!pc->isVisible()) return;
  // Setting the bar's font may bring events of the page control back to this function; the
  // property stops the nested call.
  if (pc->property("kolvaAjustandoAbas").toBool()) return;
  pc->setProperty("kolvaAjustandoAbas", true);
  int largura = pc->width();
  for (QWidget* canto : {pc->cornerWidget(Qt::TopLeftCorner), pc->cornerWidget(Qt::TopRightCorner)})
    if (canto && canto->isVisibleTo(pc)) largura -= canto->width();
  // Each run starts again at the control's own size, which is how the bar gets its font back when
  // there is room. From 9 points it tries 9, 8.5, 8, 7.5 and 7, and stops at 7 even when the
  // captions still do not fit.
  for (qreal tamanho = base;; tamanho -= 0.5) {
    fonte.setPointSizeF(tamanho);
    if (barra->font() != fonte) barra->setFont(fonte);
    if (barra->sizeHint().width() <= largura || tamanho <= base - 2) break;
  }
  pc->setProperty("kolvaAjustandoAbas", false);
}

class AjusteDasAbas : public QObject {
 public:
  // Made a child of the page control, so it is deleted with it and pc_ cannot outlive its target.
  explicit AjusteDasAbas(QTabWidget* pc) : QObject(pc), pc_(pc) { pc->installEventFilter(this); }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == pc_ && (e->type() == QEvent::Resize || e->type() == QEvent::FontChange || e->type() == QEvent::Show)) AjustaAbas(pc_);
    return false;
  }

 private:
  QTabWidget* pc_;
};
}  // namespace

TTabSheet::TTabSheet(TPageControl* pageControl, const QString& name, const QString& caption)
    : QWidget(pageControl), TControl(this, QStringLiteral("TTabSheet"), OwnerFor(pageControl)), pageControl_(pageControl) {
  initName(this, name);
  // The base version is called because the tab does not exist yet; addPage reads the caption when
  // it makes the tab.
  TControl::SetCaption(caption);
  if (pageControl_) {
    scroll_ = new PageScroll(pageControl_);
    scroll_->setObjectName(QStringLiteral("Rolagem_") + objectName());
    // Moves the page into the scroll area, so from here on its Qt parent is no longer the page
    // control; pageControl_ is what leads back to it. This comes before addPage, which puts
    // scroll_ in the tab bar.
    scroll_->setWidget(this);
    pageControl_->addPage(this);
  }
}
TTabSheet::~TTabSheet() {
  // pageControl_ is null when the page control is being destroyed first, as its destructor clears
  // it. Otherwise removePage must run while scroll_ still exists, since it finds the tab by it.
  if (pageControl_) {
    pageControl_->removePage(this);
    // The page goes first; its scroll area follows (unless it is the one being destroyed now).
    if (scroll_) scroll_->deleteLater();
  }
}
QSize TTabSheet::minimumSizeHint() const { return RoomOf(this); }
void TTabSheet::SetCaption(const QString& c) {
  TControl::SetCaption(c);
  if (pageControl_) {
    const int i = pageControl_->indexOf(scroll_);
    // A hidden page has no tab and gives -1; the caption kept by TControl is then used when
    // syncTabs adds the tab again.
    if (i >= 0) pageControl_->setTabText(i, c);
    AjustaAbas(pageControl_);
  }
}
void TTabSheet::SetTabVisible(bool v) {
  if (v == tabVisible_) return;
  tabVisible_ = v;
  if (pageControl_) pageControl_->syncTabs();
}
// Counts hidden pages too, so it can differ from the tab's index: with pages A, B and C and B
// hidden, C has PageIndex 2 but sits at tab 1.
int TTabSheet::PageIndex() const {
  if (!pageControl_) return -1;
  for (int i = 0; i < pageControl_->PageCount(); ++i)
    if (pageControl_->Pages(i) == this) return i;
  return -1;
}

TPageControl::TPageControl(QWidget* parent, const QString& name)
    : QTabWidget(parent), TControl(this, QStringLiteral("TPageControl"), OwnerFor(parent)) {
  initName(this, name);
  connect(this, &QTabWidget::currentChanged, this, &TPageControl::currentChangedSlot);
  new AjusteDasAbas(this);
}
TPageControl::~TPageControl() {
  // The pages are deleted later, by the base class destructor. With the pointer cleared they do
  // not call removePage on a page control whose own part is already gone.
  for (TTabSheet* p : pages_) p->pageControl_ = nullptr;
  pages_.clear();
}
void TPageControl::addPage(TTabSheet* p) {
  pages_.push_back(p);
  // The tabs already are the shown pages in order: a new last page only adds its own tab.
  if (!p->tabVisible_) return;
  // Qt makes the first tab added to an empty bar current and signals it. The flag keeps
  // currentChangedSlot out, and tabsChanged then compares and reports once the tab is in place.
  syncing_ = true;
  addTab(p->scroll_, p->TControl::Caption());
  syncing_ = false;
  tabsChanged();
}
// Called from the page's destructor, so current_ is cleared before it can point to a page that is
// gone. The flag keeps the change of tab made by removeTab from running handlers.
void TPageControl::removePage(TTabSheet* p) {
  pages_.erase(std::remove(pages_.begin(), pages_.end(), p), pages_.end());
  if (current_ == p) current_ = nullptr;
  const int i = indexOf(p->scroll_);
  syncing_ = true;
  if (i >= 0) removeTab(i);
  syncing_ = false;
}
// Rebuilds the tab bar from pages_ after a page was shown or hidden; removeTab does not delete the
// page. If the current page was the one hidden, the first shown page becomes current, and
// tabsChanged tells OnChange.
void TPageControl::syncTabs() {
  syncing_ = true;
  TTabSheet* keep = current_;
  // Tabs in page order, hidden pages out of the tab bar.
  while (count() > 0) removeTab(0);
  for (TTabSheet* p : pages_)
    if (p->tabVisible_) addTab(p->scroll_, p->TControl::Caption());
  if (keep && keep->tabVisible_) setCurrentWidget(keep->scroll_);
  syncing_ = false;
  tabsChanged();
}
// After the tabs changed: fit them, and tell OnChange when another page became the current one.
void TPageControl::tabsChanged() {
  AjustaAbas(this);
  TTabSheet* now = pageAt(currentIndex());
  // Reached after program changes to the tabs, so OnChanging is not asked and OnShow is not called
  // here, unlike a switch that goes through currentChangedSlot.
  if (now != current_) {
    current_ = now;
    if (OnChange) SafeCall([this] { OnChange(this); });
  }
}
TTabSheet* TPageControl::ActivePage() const { return current_; }
void TPageControl::SetActivePage(TTabSheet* p) {
  if (!p || !p->tabVisible_ || p == current_) return;
  // Goes through Qt's currentChanged signal, so OnChanging can refuse the switch and OnShow and
  // OnChange follow, just as when the user clicks the tab.
  setCurrentWidget(p->scroll_);
}
// Turns a tab index into a page by its scroll area, because the tab bar leaves out hidden pages.
// An index out of range, such as -1 for no tab, gives nullptr.
TTabSheet* TPageControl::pageAt(int tab) const {
  QWidget* w = widget(tab);
  for (TTabSheet* p : pages_)
    if (p->scroll_ == w) return p;
  return nullptr;
}
int TPageControl::ActivePageIndex() const { return current_ ? current_->PageIndex() : -1; }
// The index counts all pages, hidden ones included. An index out of range is ignored, and so is a
// hidden page, by SetActivePage.
void TPageControl::SetActivePageIndex(int i) {
  if (i >= 0 && i < PageCount()) SetActivePage(pages_[i]);
}
// Qt signals after the tab has changed, while current_ still holds the page being left. That
// difference is what lets OnChanging be asked about the old page and the switch be undone.
void TPageControl::currentChangedSlot(int) {
  if (syncing_) return;
  TTabSheet* now = pageAt(currentIndex());
  if (now == current_) return;
  if (OnChanging && current_) {
    bool allow = true;
    SafeCall([&] { OnChanging(this, allow); });
    if (!allow) {
      // The way back is a tab change too; without the flag it would enter this slot again.
      syncing_ = true;
      setCurrentWidget(current_->scroll_);
      syncing_ = false;
      return;
    }
  }
  // Set before the handlers run, so that ActivePage already gives the new page to OnShow and
  // OnChange.
  current_ = now;
  if (now && now->OnShow) SafeCall([now] { now->OnShow(now); });
  if (OnChange) SafeCall([this] { OnChange(this); });
}

// ---------------------------------------------------------------------------------------------
TSpeedButton::TSpeedButton(QWidget* parent, const QString& name, const QString& caption)
    : QToolButton(parent), TControl(this, QStringLiteral("TSpeedButton"), OwnerFor(parent)) {
  initName(this, name);
  setFocusPolicy(Qt::NoFocus);
  setAutoRaise(true);
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  SetCaption(caption);
  connect(this, &QToolButton::clicked, this, [this] {
    QPointer<QToolButton> self(this);
    SafeCall([this, self] { if (self) Click(); });
  });
  // A button made on a tool bar puts itself in the bar's layout. AddButton ignores a button
  // already there, so adding it again has no effect.
  if (auto* bar = qobject_cast<TToolBar*>(parent)) bar->AddButton(this);
}
void TSpeedButton::SetCaption(const QString& c) {
  TControl::SetCaption(c);
  setText(c);
  // The accelerator letter is part of the caption, so a new caption may change which keys the
  // window's controls use.
  AcceleratorsChanged(this);
}
// Runs the handler without SafeCall: the clicked connection wraps it for the user's clicks, while
// code that calls Click() gets the handler's exceptions itself.
void TSpeedButton::Click() {
  if (OnClick) OnClick(this);
}

namespace {
// A button's own accelerator, pressed: the click comes now. (Qt would animate the press and click
// some 100 ms later, after keys typed in between.) The window keeps its buttons' keys apart
// (accelerators.h); a key still shared with another kind of control is left to Qt, which moves the
// focus between them.
bool CliqueDoAtalho(QAbstractButton* b, QEvent* e) {
  if (e->type() != QEvent::Shortcut || static_cast<QShortcutEvent*>(e)->isAmbiguous()) return false;
  // A disabled or invisible button does not click, but the key still counts as handled and goes no
  // further.
  if (b->isEnabled() && b->isVisible()) b->click();
  return true;
}
}  // namespace

bool TSpeedButton::event(QEvent* e) { return CliqueDoAtalho(this, e) || QToolButton::event(e); }
void TSpeedButton::SetDown(bool d) {
  // Qt ignores setChecked on a button that is not checkable, so this comes first. The button stays
  // checkable afterwards, also after SetDown(false).
  setCheckable(true);
  setChecked(d);
}

TToolButton::TToolButton(QWidget* parent, const QString& name, const QString& caption)
    : TSpeedButton(parent, name, caption) {
  // The base constructor has registered the button as TSpeedButton, so the class name is replaced
  // afterwards.
  SetClassName(QStringLiteral("TToolButton"));
}

TToolBar::TToolBar(QWidget* parent, const QString& name)
    : QFrame(parent), TControl(this, QStringLiteral("TToolBar"), OwnerFor(parent)) {
  initName(this, name);
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(2, 2, 2, 2);
  l->setSpacing(1);
  // This stretch keeps the buttons to the left and must remain the last item: AddButton inserts
  // before it by position.
  l->addStretch();
}
void TToolBar::AddSeparator(const QString& name) {
  // The constructor itself adds the separator to the bar, since its parent is a TToolBar. Having
  // no text, it does not get the minimum width of captioned buttons, which would conflict with the
  // 8 pixels set below.
  auto* b = new TToolButton(this, name, QString());
  b->setEnabled(false);
  b->setFixedWidth(8);
  b->setProperty("kolva_separador", true);   // a gap between the bar's groups, not a button
}
void TToolBar::AddButton(QWidget* b) {
  auto* l = static_cast<QHBoxLayout*>(layout());
  if (l->indexOf(b) >= 0) return;
  // Before the closing stretch, and before the exit button when it is already there (unless the window
  // set the bar's order itself: then after the others).
  int at = l->count() - 1;
  if (!property("kolva_ordem").toBool())
    for (int i = 0; i < l->count(); ++i)
      if (QWidget* w = l->itemAt(i)->widget(); w && w->objectName() == QLatin1String("B_Sair")) at = i;
  if (auto* tb = qobject_cast<QToolButton*>(b)) {
    tb->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    if (!tb->text().isEmpty()) tb->setMinimumWidth(64);
  }
  l->insertWidget(at, b);
}

TButton::TButton(QWidget* parent, const QString& name, const QString& caption)
    : QPushButton(parent), TControl(this, QStringLiteral("TButton"), OwnerFor(parent)) {
  initName(this, name);
  // In a dialog Qt makes push buttons auto-default, so that Enter would press the focused or next
  // one; this turns that off.
  setAutoDefault(false);
  SetCaption(caption);
  connect(this, &QPushButton::clicked, this, [this] {
    QPointer<QPushButton> self(this);
    SafeCall([this, self] { if (self) Click(); });
  });
}
void TButton::SetCaption(const QString& c) {
  TControl::SetCaption(c);
  setText(c);
  AcceleratorsChanged(this);
}
bool TButton::event(QEvent* e) { return CliqueDoAtalho(this, e) || QPushButton::event(e); }
// The handler comes before the modal result, so it can still set ModalResult to mrNone to keep the
// form open. An exception from it skips the lines below, and the form stays open as well.
void TButton::Click() {
  if (OnClick) OnClick(this);
  if (ModalResult != mrNone)
    if (auto* f = FormOf(this)) f->SetModalResult(ModalResult);
}

TBitBtn::TBitBtn(QWidget* parent, const QString& name, const QString& caption) : TButton(parent, name, caption) {
  SetClassName(QStringLiteral("TBitBtn"));
}

TListBox::TListBox(QWidget* parent, const QString& name)
    : QListWidget(parent), TControl(this, QStringLiteral("TListBox"), OwnerFor(parent)) {
  initName(this, name);
  connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem*) {
    if (OnClick) SafeCall([this] { OnClick(this); });
  });
}
QStringList TListBox::Items() const {
  QStringList l;
  for (int i = 0; i < count(); ++i) l << item(i)->text();
  return l;
}
void TListBox::SetItems(const QStringList& items) {
  clear();
  addItems(items);
}
void TListBox::SetMultiSelect(bool m) {
  setSelectionMode(m ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}
// item(i) is null for an index out of range, which reads as not selected; SetSelected ignores such
// an index in the same way.
bool TListBox::Selected(int i) const { return item(i) && item(i)->isSelected(); }
void TListBox::SetSelected(int i, bool s) {
  if (item(i)) item(i)->setSelected(s);
}
// Joins the items with commas, quoting those that are empty or hold a space, comma or quote, with
// inner quotes doubled. The items a b, an empty one and c give "a b","",c, which SetCommaText
// splits into the same three.
QString TListBox::CommaText() const {
  QStringList out;
  for (const QString& s : Items()) {
    if (s.isEmpty() || s.contains(' ') || s.contains(',') || s.contains('"')) out << '"' + QString(s).replace("\"", "\"\"") + '"';
    else out << s;
  }
  return out.join(',');
}
// Reads the text character by character, tracking whether it is inside quotes, where commas are
// plain text and a doubled quote stands for one. Spaces outside quotes are kept as part of the
// item.
void TListBox::SetCommaText(const QString& t) {
  QStringList items;
  QString cur;
  bool quoted = false, any = false;
  for (int i = 0; i < t.size(); ++i) {
    const QChar c = t[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < t.size() && t[i + 1] == '"') { cur += '"'; ++i; }
        else quoted = false;
      } else cur += c;
    } else if (c == '"') { quoted = true; any = true; }
    else if (c == ',') { items << cur; cur.clear(); any = false; }
    else { cur += c; any = true; }
  }
  // Adds the last item, which no comma closes. any tells a quoted empty item from nothing: ""
  // gives one empty item, an empty text gives none, and a, gives a and an empty item because of
  // its final comma.
  if (any || !cur.isEmpty() || t.endsWith(',')) items << cur;
  SetItems(items);
}
void TListBox::mouseDoubleClickEvent(QMouseEvent* e) {
  QListWidget::mouseDoubleClickEvent(e);
  if (OnDblClick) SafeCall([this] { OnDblClick(this); });
}

TProgressBar::TProgressBar(QWidget* parent, const QString& name)
    : QProgressBar(parent), TControl(this, QStringLiteral("TProgressBar"), OwnerFor(parent)) {
  initName(this, name);
  setFocusPolicy(Qt::NoFocus);
}

// ---------------------------------------------------------------------------------------------
// Edit boxes.
namespace {
// Trims the text and takes out the thousands separators: with '.' for thousands and ',' for
// decimals, 1.234,56 becomes 1234,56.
QString stripThousands(const QString& t) {
  QString s = t.trimmed();
  const QChar th = rtl::FormatSettings().ThousandSeparator;
  if (s.contains(rtl::FormatSettings().DecimalSeparator) || s.count(th) > 0) s.remove(th);
  return s;
}
// The form of a number for typing, without thousands separators: decimals 2 builds the format 0.##
// and decimals 0 builds 0, so trailing zeros are not shown.
QString plainNumber(double v, int decimals) {
  QString s = rtl::FormatFloat(decimals > 0 ? "0." + QString(decimals, '#') : QStringLiteral("0"), v);
  return s;
}
}  // namespace

TEditBox::TEditBox(QWidget* parent, const QString& name, const QString& className, TKind kind)
    : QLineEdit(parent), TControl(this, className, OwnerFor(parent)), kind_(kind) {
  initName(this, name);
  if (kind_ == TKind::Currency && DisplayFormat.isEmpty()) DisplayFormat = QStringLiteral(",0.00");
  if (kind_ == TKind::Float || kind_ == TKind::Currency || kind_ == TKind::Integer) setAlignment(Qt::AlignRight);
  // textEdited comes for the user's typing alone and marks the box modified. textChanged also
  // comes for setText, so OnChange runs for values set by the program too.
  connect(this, &QLineEdit::textEdited, this, &TEditBox::textEditedSlot);
  connect(this, &QLineEdit::textChanged, this, [this](const QString&) {
    if (OnChange) SafeCall([this] { OnChange(this); });
  });
}

TEditBox::~TEditBox() = default;

// Without a mask this is Qt's text. With one, unfilled positions become spaces, or are left out if
// the mask drops its literals. For the mask 00/00;1;_ with 12 typed, the shown 12/__ gives 12/ and
// two spaces; with 0 as the second part it gives 12. Nothing typed gives an empty text, not a bare
// slash.
QString TEditBox::Text() const {
  if (editMask_.isEmpty()) return QLineEdit::text();
  // What was typed, read position by position from the shown text.
  const QString shown = displayText();
  QString t;
  bool typed = false;
  for (int i = 0; i < shown.size(); ++i) {
    const bool literal = i < static_cast<int>(maskLiteral_.size()) && maskLiteral_[static_cast<std::size_t>(i)];
    if (literal) {
      if (maskKeepsLiterals_) t += shown.at(i);
      continue;
    }
    if (shown.at(i) == maskBlank_) {
      if (maskKeepsLiterals_) t += QLatin1Char(' ');
      continue;
    }
    typed = true;
    t += shown.at(i);
  }
  return typed ? t : QString();
}

void TEditBox::SetEditMask(const QString& mask) {
  // Read before the mask fields change, because Text() interprets the shown text by the old mask.
  const QString saved = Text();
  editMask_ = mask;
  maskLiteral_.clear();
  maskKeepsLiterals_ = true;
  maskBlank_ = QLatin1Char('_');
  if (mask.isEmpty()) {
    setInputMask(QString());
    SetText(saved);
    return;
  }
  // The mask has up to three parts: the pattern, a flag where 0 leaves the literals out of Text(),
  // and the character shown in blank positions. 00/00;1;_ becomes 99/99;_ for Qt.
  const QStringList parts = mask.split(QLatin1Char(';'));
  if (parts.size() > 1 && parts.at(1).trimmed() == QLatin1String("0")) maskKeepsLiterals_ = false;
  if (parts.size() > 2 && !parts.at(2).isEmpty()) maskBlank_ = parts.at(2).at(0);
  // The library's mask characters in Qt's notation; Qt's own meta characters used as literals are escaped.
  const QString m = parts.at(0);
  QString qt;
  for (int i = 0; i < m.size(); ++i) {
    const QChar c = m.at(i);
    // The two helpers add one entry to maskLiteral_ for each position that is shown. The case
    // switches take up no position and add none; an extra entry would shift all later positions in
    // Text().
    auto mascara = [&](QChar q) {
      qt += q;
      maskLiteral_.push_back(false);
    };
    auto literal = [&](QChar q) {
      if (QStringLiteral("AaNnXx90Dd#HhBb><!\\").contains(q)) qt += QLatin1Char('\\');
      qt += q;
      maskLiteral_.push_back(true);
    };
    switch (c.unicode()) {
      case '!': break;   // leading blanks: no counterpart
      case '>': qt += QLatin1Char('>'); break;
      case '<':
        if (i + 1 < m.size() && m.at(i + 1) == QLatin1Char('>')) {
          // "<>" ends case conversion, which Qt writes as '!'.
          qt += QLatin1Char('!');
          ++i;
        } else {
          qt += QLatin1Char('<');
        }
        break;
      case '\\':
        if (i + 1 < m.size()) literal(m.at(++i));
        break;
      case 'L': mascara(QLatin1Char('A')); break;
      case 'l': mascara(QLatin1Char('a')); break;
      case 'A': mascara(QLatin1Char('N')); break;
      case 'a': mascara(QLatin1Char('n')); break;
      case 'C': mascara(QLatin1Char('X')); break;
      case 'c': mascara(QLatin1Char('x')); break;
      // The digits trade places: here 0 is a required digit and 9 an optional one, while in Qt 9
      // is required and 0 optional.
      case '0': mascara(QLatin1Char('9')); break;
      case '9': mascara(QLatin1Char('0')); break;
      case '#': mascara(QLatin1Char('#')); break;
      case '_': literal(QLatin1Char(' ')); break;
      default: literal(c);
    }
  }
  setInputMask(qt + QLatin1Char(';') + maskBlank_);
  SetText(saved);
}

// Applies the letter case to text set by the program as well; typed text gets it in
// textEditedSlot. modified_ is left alone, so callers that load a value clear it themselves.
void TEditBox::SetText(const QString& t) {
  settingText_ = true;
  QString v = t;
  if (charCase_ == ecUpperCase) v = v.toUpper();
  else if (charCase_ == ecLowerCase) v = v.toLower();
  QLineEdit::setText(v);
  settingText_ = false;
}

void TEditBox::SetReadOnly(bool r) { setReadOnly(r); }

void TEditBox::SetColor(TColor c) {
  TControl::SetColor(c);
}

void TEditBox::SetMaxLength(int n) {
  maxLength_ = n;
  // Zero or less means no limit, for which Qt's default length of 32767 is used.
  setMaxLength(n > 0 ? n : 32767);
}

void TEditBox::SetCharCase(TEditCharCase c) {
  charCase_ = c;
  // Converts the text already in the box. Going back to ecNormal does not bring the earlier
  // letters back.
  SetText(Text());
}

// The box keeps no number apart from its text, so this reads what is shown. A dot that could be
// thousands or decimal is taken as thousands here, where writeToField refuses it. Text that cannot
// be read gives 0.
double TEditBox::Value() const {
  double v = 0;
  if (rtl::ReadTypedNumber(Text(), v) == rtl::TTypedNumber::tnNumber) return v;
  if (rtl::TryStrToFloat(stripThousands(Text()), v)) return v;
  return 0;
}

void TEditBox::SetValue(double v) {
  // While the user is in the box the number appears in its typing form; otherwise it takes
  // DisplayFormat, if there is one.
  if (hasFocus()) SetText(plainNumber(v, Decimals));
  else SetText(DisplayFormat.isEmpty() ? plainNumber(v, Decimals) : rtl::FormatFloat(DisplayFormat, v));
}

// Gives 0 for an empty or unreadable text, and SetDate(0) empties the box, so 0 stands for no date
// both ways.
rtl::TDateTime TEditBox::Date() const {
  rtl::TDateTime d = 0;
  if (rtl::TryStrToDate(Text().trimmed(), d)) return d;
  return 0;
}

void TEditBox::SetDate(rtl::TDateTime d) { SetText(d == 0 ? QString() : rtl::DateToStr(d)); }

db::TDataSource* TEditBox::DataSource() const { return link_ ? link_->DataSource() : nullptr; }

void TEditBox::SetDataSource(db::TDataSource* ds) {
  // A typed value the field refuses (on leaving the field or on a save) stays selected, so that the
  // correction replaces it.
  EnsureDataLink(link_, this, [this] { loadFromField(); }, [this] {
    try {
      writeToField();
    } catch (...) {
      selectAll();
      // Passed on after the selection, so the caller still learns that the value was refused.
      throw;
    }
  }).SetDataSource(ds);
}

QString TEditBox::DataField() const { return link_ ? link_->FieldName() : QString(); }

void TEditBox::SetDataField(const QString& f) {
  // The link is made even for a null source, so field and source may be set in either order and
  // link_ can be used on the next line.
  if (!link_) SetDataSource(nullptr);
  link_->SetFieldName(f);
}

db::TField* TEditBox::Field() const { return link_ ? link_->Field() : nullptr; }

// Changes between typing form and display form on entering and leaving. A bound box reloads its
// field, where the focus decides the form. An unbound one reformats its own number, and an empty
// box stays empty instead of turning into 0.
void TEditBox::showText(bool editing) {
  if (link_ && link_->DataSource()) {
    loadFromField();
    return;
  }
  if (kind_ == TKind::Float || kind_ == TKind::Currency) {
    if (Text().trimmed().isEmpty()) return;
    const double v = Value();
    SetText(editing || DisplayFormat.isEmpty() ? plainNumber(v, Decimals) : rtl::FormatFloat(DisplayFormat, v));
  }
}

void TEditBox::loadFromField() {
  db::TField* f = Field();
  if (!f) {
    SetText(QString());
    modified_ = false;
    return;
  }
  // Numbers (money above all) read right-aligned, in whichever kind of edit shows them.
  if (f->DataType() == db::TFieldType::ftFloat || f->DataType() == db::TFieldType::ftCurrency) setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QString t;
  if (!f->IsNull()) {
    const bool focused = hasFocus();
    switch (f->DataType()) {
      case db::TFieldType::ftFloat:
      case db::TFieldType::ftCurrency: {
        // The field's own format wins over the box's. In the typing form up to ten decimals
        // appear, so that digits hidden by the format are there to edit.
        const QString fmt = f->DisplayFormat.isEmpty() ? DisplayFormat : f->DisplayFormat;
        t = focused || fmt.isEmpty() ? plainNumber(f->AsFloat(), 10) : rtl::FormatFloat(fmt, f->AsFloat());
        break;
      }
      case db::TFieldType::ftDateTime:
        t = focused ? f->AsString() : f->DisplayText();
        break;
      default:
        t = focused ? f->AsString() : f->DisplayText();
    }
  }
  SetText(t);
  modified_ = false;
}

// Turns the text into what the field takes and stores it. The box's own state changes after the
// field has accepted the value: on an exception modified_ stays set, so focusOutEvent does not
// replace the refused text with the field's old value.
void TEditBox::writeToField() {
  db::TField* f = Field();
  if (!f) return;
  QString t = Text();
  switch (f->DataType()) {
    case db::TFieldType::ftFloat:
    case db::TFieldType::ftCurrency:
    case db::TFieldType::ftInteger: {
      // As the clerk types a number: the decimal comma with thousands dots, or a lone dot that can
      // only be a decimal point ("10.50" is ten and a half, never 1050); a dot that could be either
      // is asked again.
      const QString s = t.trimmed();
      double v = 0;
      // An empty text skips the reading and reaches the field as an empty string. A text that is
      // no number goes on as well, leaving it to the field to judge.
      switch (s.isEmpty() ? rtl::TTypedNumber::tnNotANumber : rtl::ReadTypedNumber(s, v)) {
        case rtl::TTypedNumber::tnNumber: t = rtl::FloatToStr(v); break;
        case rtl::TTypedNumber::tnAmbiguous: {
          QString milhares = s, decimal = s;
          milhares.remove(rtl::FormatSettings().ThousandSeparator);
          decimal.replace(rtl::FormatSettings().ThousandSeparator, rtl::FormatSettings().DecimalSeparator);
          // With '.' for thousands and ',' for decimals, 1.050 is offered as 1050 or 1,050. The
          // throw comes before the field is touched.
          throw rtl::EConvertError(QStringLiteral("%1: \"%2\" pode ser %3 ou %4. Digite %3 (sem ponto) ou %4 (com vírgula decimal).")
                                       .arg(f->DisplayLabel.isEmpty() ? f->FieldName() : f->DisplayLabel, s, milhares, decimal));
        }
        case rtl::TTypedNumber::tnNotANumber: t = stripThousands(t); break;
      }
      break;
    }
    case db::TFieldType::ftDateTime: {
      t = t.trimmed();
      // A date edit takes a day: what cannot be read as one is told as a date, not a date and time.
      rtl::TDateTime dia = 0;
      // A value with a time is accepted too, as a second try. This check is for boxes of the Date
      // kind; in others the text goes to the field as typed.
      if (kind_ == TKind::Date && !t.isEmpty() && !rtl::TryStrToDate(t, dia) && !rtl::TryStrToDateTime(t, dia))
        throw rtl::EConvertError(rtl::InvalidDateMessage(t));
      break;
    }
    default: break;
  }
  f->SetAsString(t);
  modified_ = false;
}

// Called without SafeCall, so a refused value throws to whoever is running the exit step.
void TEditBox::UpdateRecordOnExit() {
  if (link_ && link_->DataSource()) link_->UpdateRecord();
}

// Tells whether the text may change now. An unbound box may; a bound one without a field may not.
// While the record is being edited the link decides; otherwise Edit is tried, and if it fails ok
// stays false and the input is dropped.
bool TEditBox::ensureEditing() {
  if (!link_ || !link_->DataSource()) return true;
  if (!link_->Field()) return false;
  if (link_->Editing()) return link_->CanModify();
  bool ok = false;
  SafeCall([&] { ok = link_->Edit(); });
  return ok;
}

void TEditBox::textEditedSlot(const QString& t) {
  if (charCase_ != ecNormal) {
    const QString v = charCase_ == ecUpperCase ? t.toUpper() : t.toLower();
    if (v != t) {
      // setText moves the cursor to the end, so it is put back; otherwise typing in the middle of
      // a word would jump.
      const int pos = cursorPosition();
      settingText_ = true;
      QLineEdit::setText(v);
      setCursorPosition(pos);
      settingText_ = false;
    }
  }
  modified_ = true;
  if (link_) link_->Modified();
}

void TEditBox::keyPressEvent(QKeyEvent* e) {
  if (!isReadOnly() && isEditingKey(e) && !ensureEditing()) {
    // The key is taken and discarded, so the text does not drift from a record that cannot be
    // edited, and the parent does not see the key.
    e->accept();
    return;
  }
  QLineEdit::keyPressEvent(e);
}

bool TEditBox::event(QEvent* e) {
  // Input methods and drops go through the same edit step.
  if ((e->type() == QEvent::InputMethod || e->type() == QEvent::Drop) && !isReadOnly() && !ensureEditing()) return true;
  return QLineEdit::event(e);
}

void TEditBox::mouseDoubleClickEvent(QMouseEvent* e) {
  QLineEdit::mouseDoubleClickEvent(e);
  if (OnDblClick) SafeCall([this] { OnDblClick(this); });
}

void TEditBox::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  const Qt::FocusReason r = e->reason();
  if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason) {
    // Back from another window (a message box, a pop-up): the text, its cursor and selection stay.
    if (!modified_) {
      const QString before = text();
      // showText sets the text anew, which loses cursor and selection. They are restored if the
      // text came out the same, since the old positions would mean nothing in a different one.
      const int cursor = cursorPosition(), from = selectionStart(), length = selectedText().size();
      showText(true);
      if (text() == before) {
        if (from >= 0) setSelection(from, length);
        else setCursorPosition(cursor);
      }
    }
    return;
  }
  // Before selectAll, because setting the text would clear the selection.
  if (!modified_) showText(true);
  // A field entered from the keyboard (Tab, Enter, a shortcut) or given the cursor by the window
  // (back to it after an error) has its whole text selected, so that typing replaces it; a click
  // puts the cursor where it was clicked.
  if (r != Qt::MouseFocusReason && inputMask().isEmpty()) selectAll();
}

void TEditBox::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  // The window gave the cursor back while it was leaving (its exit step refused the value): the
  // refused text stays selected, for the correction to replace it. When the refusal was told in a
  // window of its own, the cursor comes back while this window is not yet active again: the field is
  // then its window's focus widget without having the focus.
  if (hasFocus() || (window()->focusWidget() == this && !window()->isActiveWindow())) {
    const Qt::FocusReason r = e->reason();
    if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason && inputMask().isEmpty()) selectAll();
    return;
  }
  // Unmodified text goes back to its display form; typed text that is still pending stays as it
  // is.
  if (!modified_) showText(false);
}

bool TEditBox::HandleKeyDown(Word& key, TShiftState shift) { return TControl::HandleKeyDown(key, shift); }
bool TEditBox::HandleKeyPress(QChar& key) { return TControl::HandleKeyPress(key); }

// ---------------------------------------------------------------------------------------------
TMemoBox::TMemoBox(QWidget* parent, const QString& name, const QString& className)
    : QPlainTextEdit(parent), TControl(this, className, OwnerFor(parent)) {
  initName(this, name);
  setTabChangesFocus(true);
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    // textChanged comes for program changes as well, and this widget has no signal for the user's
    // alone, so settingText_ tells them apart.
    if (settingText_) return;
    modified_ = true;
    if (link_) link_->Modified();
    if (OnChange) SafeCall([this] { OnChange(this); });
  });
}
TMemoBox::~TMemoBox() = default;

// Line breaks are a single '\n' in the widget and "\r\n" outside it; SetText and loadFromField
// convert the other way.
QString TMemoBox::Text() const { return toPlainText().replace('\n', QStringLiteral("\r\n")); }
void TMemoBox::SetText(const QString& t) {
  settingText_ = true;
  QString v = t;
  v.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  setPlainText(v);
  settingText_ = false;
  // The flag silenced the signal handler above, so OnChange is told here, once for the whole text.
  // loadFromField does not tell it.
  if (OnChange) SafeCall([this] { OnChange(this); });
}
QStringList TMemoBox::Lines() const {
  const QString t = toPlainText();
  // An empty memo has no lines; split alone would give one empty line.
  return t.isEmpty() ? QStringList() : t.split('\n');
}
void TMemoBox::SetLines(const QStringList& l) { SetText(l.join(QStringLiteral("\r\n"))); }
void TMemoBox::SetReadOnly(bool r) { setReadOnly(r); }
void TMemoBox::SetColor(TColor c) { TControl::SetColor(c); }

db::TDataSource* TMemoBox::DataSource() const { return link_ ? link_->DataSource() : nullptr; }
void TMemoBox::SetDataSource(db::TDataSource* ds) {
  EnsureDataLink(link_, this, [this] { loadFromField(); }, [this] { writeToField(); }).SetDataSource(ds);
}
QString TMemoBox::DataField() const { return link_ ? link_->FieldName() : QString(); }
void TMemoBox::SetDataField(const QString& f) {
  if (!link_) SetDataSource(nullptr);
  link_->SetFieldName(f);
}
db::TField* TMemoBox::Field() const { return link_ ? link_->Field() : nullptr; }

void TMemoBox::loadFromField() {
  db::TField* f = Field();
  settingText_ = true;
  QString v = f ? f->AsString() : QString();
  v.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  setPlainText(v);
  settingText_ = false;
  modified_ = false;
  if (link_) link_->Reset();
}
void TMemoBox::writeToField() {
  if (db::TField* f = Field()) f->SetAsString(Text());
  modified_ = false;
}
void TMemoBox::UpdateRecordOnExit() {
  if (link_ && link_->DataSource()) link_->UpdateRecord();
}
bool TMemoBox::ensureEditing() {
  if (!link_ || !link_->DataSource()) return true;
  if (!link_->Field()) return false;
  if (link_->Editing()) return link_->CanModify();
  bool ok = false;
  SafeCall([&] { ok = link_->Edit(); });
  return ok;
}
namespace {
// The length of a text as a memo stores it: every line break "\r\n".
int StoredLength(QString t) {
  // Pairs come first, so that "\r\n" does not count as two breaks once lone '\r' are converted.
  // "ab\r\ncd" shrinks to 5 characters with 1 break, which makes 6 as stored.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QChar(0x2029), QLatin1Char('\n'));   // a selection's paragraph separator
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return static_cast<int>(t.size() + t.count(QLatin1Char('\n')));
}
}  // namespace

// MaxLength has priority; without it the size of a string field applies. 0 means no limit.
int TMemoBox::Limit() const {
  if (MaxLength > 0) return MaxLength;
  const db::TField* f = Field();
  return f && f->DataType() == db::TFieldType::ftString && f->Size > 0 ? f->Size : 0;
}
// The selected text counts as free, because what comes in replaces it: with a limit of 100, 95
// stored and 10 selected, 15 fit. The result is negative if the text is already over the limit,
// hence the max(0, ...) in the paste message.
int TMemoBox::room() const {
  const int limit = Limit();
  if (limit <= 0) return std::numeric_limits<int>::max();
  return limit - StoredLength(toPlainText()) + StoredLength(textCursor().selectedText());
}
void TMemoBox::insertFromMimeData(const QMimeData* source) {
  if (source && source->hasText() && !isReadOnly()) {
    const int colado = StoredLength(source->text());
    // A paste that does not fit is refused whole and explained, not cut short, so no text is lost
    // unnoticed.
    if (colado > room()) {
      const int limit = Limit();
      const db::TField* f = Field();
      const QString campo = f ? (f->DisplayLabel.isEmpty() ? f->FieldName() : f->DisplayLabel) : QString();
      const QString onde = campo.isEmpty() ? QStringLiteral("Este campo") : QStringLiteral("O campo %1").arg(campo);
      MessageDlg(QStringLiteral("O texto colado tem %1 caracteres e não cabe: %2 aceita no máximo %3 caracteres (restam %4). "
                                "Encurte o texto antes de colá-lo.")
                     .arg(colado)
                     .arg(onde.left(1).toLower() + onde.mid(1))
                     .arg(limit)
                     .arg(std::max(0, room())),
                 mtWarning, mbOK);
      return;
    }
  }
  QPlainTextEdit::insertFromMimeData(source);
}
void TMemoBox::keyPressEvent(QKeyEvent* e) {
  const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  const bool editKey = isEditingKey(e) || enter;
  if (!isReadOnly() && editKey) {
    if (!ensureEditing()) {
      e->accept();
      return;
    }
    // Typing stops at the limit; what is pasted is measured as it comes in.
    const bool acrescenta = e->key() != Qt::Key_Backspace && e->key() != Qt::Key_Delete && !e->matches(QKeySequence::Paste) &&
                            !e->matches(QKeySequence::Cut) && !e->matches(QKeySequence::Undo);
    // Enter counts 2, for the "\r\n" it is stored as. Deleting, cutting and undoing pass even at
    // the limit.
    if (acrescenta && (enter ? 2 : StoredLength(e->text())) > room()) {
      e->accept();
      return;
    }
  }
  if (!isReadOnly() && CharCase != ecNormal && !e->text().isEmpty() && e->text().at(0).isLetter()) {
    const QString t = CharCase == ecUpperCase ? e->text().toUpper() : e->text().toLower();
    if (t != e->text()) {
      // The letter is converted before it is inserted, by handing Qt a copy of the key event with
      // the new text, so cursor and undo history work as for normal typing.
      QKeyEvent changed(QEvent::KeyPress, e->key(), e->modifiers(), t);
      QPlainTextEdit::keyPressEvent(&changed);
      return;
    }
  }
  QPlainTextEdit::keyPressEvent(e);
}
bool TMemoBox::event(QEvent* e) {
  if ((e->type() == QEvent::InputMethod || e->type() == QEvent::Drop) && !isReadOnly() && !ensureEditing()) return true;
  // Text composed by an input method arrives without going through keyPressEvent, so the limit is
  // checked here again.
  if (e->type() == QEvent::InputMethod && !isReadOnly() &&
      StoredLength(static_cast<QInputMethodEvent*>(e)->commitString()) > room()) {
    e->accept();
    return true;
  }
  return QPlainTextEdit::event(e);
}

// ---------------------------------------------------------------------------------------------
TCheckBoxCtl::TCheckBoxCtl(QWidget* parent, const QString& name, const QString& className, const QString& caption)
    : QCheckBox(parent), TControl(this, className, OwnerFor(parent)) {
  initName(this, name);
  SetCaption(caption);
  // toggled also comes for SetChecked, so OnClick runs for changes made by the program, except
  // while a field is being loaded.
  connect(this, &QCheckBox::toggled, this, [this](bool) {
    if (loading_) return;
    if (OnClick) SafeCall([this] { OnClick(this); });
  });
}
TCheckBoxCtl::~TCheckBoxCtl() = default;
void TCheckBoxCtl::SetCaption(const QString& c) {
  TControl::SetCaption(c);
  setText(c);
  ReadjustBounds();
  AcceleratorsChanged(this);
}
void TCheckBoxCtl::AdjustBounds(int&, int&, int& width, int& height) const {
  // A box without a caption keeps the size it was given; otherwise it grows to fit and does not
  // shrink.
  if (text().isEmpty()) return;
  const QSize need = sizeHint();
  width = std::max(width, need.width());
  height = std::max(height, need.height());
}
void TCheckBoxCtl::SetChecked(bool c) { setChecked(c); }

db::TDataSource* TCheckBoxCtl::DataSource() const { return link_ ? link_->DataSource() : nullptr; }
void TCheckBoxCtl::SetDataSource(db::TDataSource* ds) {
  EnsureDataLink(link_, this, [this] { loadFromField(); }, [this] {
    db::TField* f = Field();
    if (!f) return;
    if (f->DataType() == db::TFieldType::ftBoolean) f->SetValue(rtl::Variant(isChecked()));
    else f->SetAsString((isChecked() ? ValueChecked : ValueUnchecked).section(';', 0, 0));
  }).SetDataSource(ds);
}
QString TCheckBoxCtl::DataField() const { return link_ ? link_->FieldName() : QString(); }
void TCheckBoxCtl::SetDataField(const QString& f) {
  if (!link_) SetDataSource(nullptr);
  link_->SetFieldName(f);
}
db::TField* TCheckBoxCtl::Field() const { return link_ ? link_->Field() : nullptr; }

void TCheckBoxCtl::loadFromField() {
  db::TField* f = Field();
  bool c = false;
  if (f && !f->IsNull()) {
    if (f->DataType() == db::TFieldType::ftBoolean) c = f->AsBoolean();
    else {
      const QString v = f->AsString();
      for (const QString& s : ValueChecked.split(';'))
        if (v.compare(s, Qt::CaseInsensitive) == 0) c = true;
    }
  }
  loading_ = true;
  setChecked(c);
  loading_ = false;
}

// Qt calls this for the user's click before the box changes, so a read-only box or a refused edit
// simply keeps its state; SetChecked does not pass here.
void TCheckBoxCtl::nextCheckState() {
  if (readOnly_) return;
  if (link_ && link_->DataSource()) {
    if (!link_->Field()) return;
    bool ok = link_->Editing() ? link_->CanModify() : false;
    if (!link_->Editing()) SafeCall([&] { ok = link_->Edit(); });
    if (!ok) return;
    // The box flips before UpdateRecord, whose callback reads isChecked(). toggled is emitted
    // within this call, so OnClick runs before the field has the new value.
    QCheckBox::nextCheckState();
    link_->Modified();
    SafeCall([this] { link_->UpdateRecord(); });
    return;
  }
  QCheckBox::nextCheckState();
}
void TCheckBoxCtl::UpdateRecordOnExit() {
  if (link_ && link_->DataSource()) link_->UpdateRecord();
}

TRadioButton::TRadioButton(QWidget* parent, const QString& name, const QString& caption)
    : QRadioButton(parent), TControl(this, QStringLiteral("TRadioButton"), OwnerFor(parent)) {
  initName(this, name);
  SetCaption(caption);
  // clicked and not toggled: being switched off by a neighbouring button, or set with setChecked,
  // does not call OnClick.
  connect(this, &QRadioButton::clicked, this, [this] {
    if (OnClick) SafeCall([this] { OnClick(this); });
  });
}
void TRadioButton::SetCaption(const QString& c) {
  TControl::SetCaption(c);
  setText(c);
  ReadjustBounds();
  AcceleratorsChanged(this);
}
void TRadioButton::AdjustBounds(int&, int&, int& width, int& height) const {
  if (text().isEmpty()) return;
  const QSize need = sizeHint();
  width = std::max(width, need.width());
  height = std::max(height, need.height());
}

// ---------------------------------------------------------------------------------------------
TRadioGroupCtl::TRadioGroupCtl(QWidget* parent, const QString& name, const QString& className, const QString& caption)
    : QGroupBox(parent), TControl(this, className, OwnerFor(parent)) {
  initName(this, name);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(8, 2, 8, 4);
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(0);
  SetCaption(caption);
}
TRadioGroupCtl::~TRadioGroupCtl() = default;
void TRadioGroupCtl::SetCaption(const QString& c) {
  TControl::SetCaption(c);
  setTitle(c);
  ReadjustBounds();
}
void TRadioGroupCtl::AdjustBounds(int&, int&, int& width, int& height) const {
  const QSize need = minimumSizeHint();
  width = std::max(width, need.width());
  height = std::max(height, need.height());
}
void TRadioGroupCtl::changeEvent(QEvent* e) {
  QGroupBox::changeEvent(e);
  if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) ReadjustBounds();
}
void TRadioGroupCtl::SetItems(const QStringList& items) {
  items_ = items;
  rebuild();
}
void TRadioGroupCtl::rebuild() {
  for (QRadioButton* b : buttons_) delete b;
  buttons_.clear();
  auto* grid = static_cast<QGridLayout*>(layout());
  const int cols = std::max(1, Columns);
  // Rounds up and fills column by column: 5 items in 2 columns make (5 + 1) / 2 = 3 rows, so items
  // 0 to 2 stand in the first column and 3 and 4 in the second.
  const int rows = (static_cast<int>(items_.size()) + cols - 1) / cols;
  for (int i = 0; i < items_.size(); ++i) {
    auto* b = new QRadioButton(items_[i], this);
    // Exclusive buttons cannot all be unchecked, yet a group without a choice (index -1) needs
    // just that. SetItemIndex keeps the choice single instead.
    b->setAutoExclusive(false);
    b->installEventFilter(this);
    grid->addWidget(b, rows ? i % rows : i, rows ? i / rows : 0);
    connect(b, &QRadioButton::clicked, this, [this, i] { clickedSlot(i); });
    b->show();   // items made while the group is shown are shown too, and count in its layout before
    buttons_.push_back(b);
  }
  // The choice is carried over by position, without telling the handlers. If the new list is too
  // short for it, nothing is chosen.
  const int keep = itemIndex_;
  itemIndex_ = -1;
  loading_ = true;
  if (keep >= 0 && keep < static_cast<int>(buttons_.size())) SetItemIndex(keep);
  loading_ = false;
  grid->invalidate();
  ReadjustBounds();
  AcceleratorsChanged(this);
}
// An index out of range means no choice. Handlers run if the index really changed, also when the
// program changed it, and itemIndex_ is already new by then.
void TRadioGroupCtl::SetItemIndex(int i) {
  if (i < -1 || i >= static_cast<int>(buttons_.size())) i = -1;
  for (int k = 0; k < static_cast<int>(buttons_.size()); ++k) buttons_[k]->setChecked(k == i);
  const bool changed = itemIndex_ != i;
  itemIndex_ = i;
  if (changed && !loading_) {
    if (OnClick) SafeCall([this] { OnClick(this); });
    if (OnChange) SafeCall([this] { OnChange(this); });
  }
}
bool TRadioGroupCtl::ItemEnabled(int i) const { return buttons_.at(i)->isEnabled(); }
void TRadioGroupCtl::SetItemEnabled(int i, bool e) { buttons_.at(i)->setEnabled(e); }
// The stored value of the choice: its entry in Values or, where that list is shorter, the item's
// text. Empty when nothing is chosen.
QString TRadioGroupCtl::Value() const {
  if (itemIndex_ < 0) return {};
  if (itemIndex_ < Values.size()) return Values[itemIndex_];
  return items_.value(itemIndex_);
}
void TRadioGroupCtl::clickedSlot(int i) {
  // Qt has already toggled the clicked button, while itemIndex_ still holds the old choice, so the
  // buttons can be set back from it.
  auto revert = [this] {
    for (int k = 0; k < static_cast<int>(buttons_.size()); ++k) buttons_[k]->setChecked(k == itemIndex_);
  };
  if (readOnly_) {
    revert();
    return;
  }
  if (link_ && link_->DataSource()) {
    bool ok = false;
    if (link_->Field()) {
      if (link_->Editing()) ok = link_->CanModify();
      else SafeCall([&] { ok = link_->Edit(); });
    }
    if (!ok) {
      revert();
      return;
    }
    // Before UpdateRecord, because the write callback takes Value() from itemIndex_. OnClick and
    // OnChange therefore run before the field is written.
    SetItemIndex(i);
    link_->Modified();
    SafeCall([this] { link_->UpdateRecord(); });
    return;
  }
  // Needed even for the item already chosen: a click on a checked non-exclusive button unchecks
  // it, and this checks it again without calling the handlers.
  SetItemIndex(i);
}
bool TRadioGroupCtl::eventFilter(QObject* o, QEvent* e) {
  // The arrow keys of a read-only group do not change the choice.
  if (e->type() == QEvent::KeyPress && readOnly_) {
    auto* ke = static_cast<QKeyEvent*>(e);
    // Space is the key stopped here; a click that arrives in another way is undone in clickedSlot.
    if (ke->key() == Qt::Key_Space) return true;
  }
  return QGroupBox::eventFilter(o, e);
}
db::TDataSource* TRadioGroupCtl::DataSource() const { return link_ ? link_->DataSource() : nullptr; }
void TRadioGroupCtl::SetDataSource(db::TDataSource* ds) {
  EnsureDataLink(link_, this, [this] { loadFromField(); }, [this] {
    if (db::TField* f = Field()) f->SetAsString(Value());
  }).SetDataSource(ds);
}
QString TRadioGroupCtl::DataField() const { return link_ ? link_->FieldName() : QString(); }
void TRadioGroupCtl::SetDataField(const QString& f) {
  if (!link_) SetDataSource(nullptr);
  link_->SetFieldName(f);
}
db::TField* TRadioGroupCtl::Field() const { return link_ ? link_->Field() : nullptr; }
void TRadioGroupCtl::loadFromField() {
  db::TField* f = Field();
  int idx = -1;
  if (f && !f->IsNull()) {
    const QString v = f->AsString();
    // The field is compared with Values, or with the item texts if there are none, ignoring case.
    // With the values A and B a field holding b selects index 1; no match leaves nothing chosen.
    const QStringList& keys = Values.isEmpty() ? items_ : Values;
    for (int i = 0; i < keys.size(); ++i)
      if (keys[i].compare(v, Qt::CaseInsensitive) == 0) { idx = i; break; }
  }
  loading_ = true;
  SetItemIndex(idx);
  loading_ = false;
}
void TRadioGroupCtl::UpdateRecordOnExit() {
  if (link_ && link_->DataSource()) link_->UpdateRecord();
}

// ---------------------------------------------------------------------------------------------
TComboBoxCtl::TComboBoxCtl(QWidget* parent, const QString& name, const QString& className, TStyle style)
    : QComboBox(parent), TControl(this, className, OwnerFor(parent)), style_(style) {
  initName(this, name);
  SetStyle(style);
  // activated comes for the user's choice and writes the field; currentIndexChanged also comes for
  // program changes. For a user's choice Qt sends the index change first, so OnChange runs before
  // the field is written.
  connect(this, QOverload<int>::of(&QComboBox::activated), this, &TComboBoxCtl::activatedSlot);
  connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
    if (loading_) return;
    if (OnChange) SafeCall([this] { OnChange(this); });
  });
}
TComboBoxCtl::~TComboBoxCtl() = default;
void TComboBoxCtl::SetStyle(TStyle s) {
  style_ = s;
  setEditable(s == TStyle::csDropDown);
  // The inner line edit exists while the box is editable, so its signal is connected here and not
  // once in the constructor. Typed text marks the link modified and is written later.
  if (lineEdit()) {
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString&) {
      modified_ = true;
      if (link_) link_->Modified();
      if (OnChange) SafeCall([this] { OnChange(this); });
    });
  }
}
QString TComboBoxCtl::Text() const { return currentText(); }
void TComboBoxCtl::SetText(const QString& t) {
  // MatchFixedString compares the whole text but ignores case, so a field holding SIM selects an
  // item Sim. Without a match an editable box shows the text itself and a list-only box shows no
  // choice.
  const int i = findText(t, Qt::MatchFixedString);
  if (i >= 0) setCurrentIndex(i);
  else if (isEditable()) setEditText(t);
  else setCurrentIndex(-1);
}
QStringList TComboBoxCtl::Items() const {
  QStringList l;
  for (int i = 0; i < count(); ++i) l << itemText(i);
  return l;
}
void TComboBoxCtl::SetItems(const QStringList& items) {
  loading_ = true;
  const QString keep = currentText();
  clear();
  addItems(items);
  // Qt selects the first item added to an empty list by itself; this undoes it, so that a box that
  // had no text still has none.
  setCurrentIndex(-1);
  if (!keep.isEmpty()) SetText(keep);
  loading_ = false;
  // The field has the last word: its value may be absent from the old list and present in the new
  // one.
  if (link_ && link_->DataSource()) loadFromField();
}
void TComboBoxCtl::SetItemIndex(int i) { setCurrentIndex(i); }
void TComboBoxCtl::SetReadOnly(bool r) {
  readOnly_ = r;
  if (lineEdit()) lineEdit()->setReadOnly(r);
}
void TComboBoxCtl::SetColor(TColor c) { TControl::SetColor(c); }
db::TDataSource* TComboBoxCtl::DataSource() const { return link_ ? link_->DataSource() : nullptr; }
void TComboBoxCtl::SetDataSource(db::TDataSource* ds) {
  EnsureDataLink(link_, this, [this] { loadFromField(); }, [this] {
    if (db::TField* f = Field()) f->SetAsString(currentText());
    modified_ = false;
  }).SetDataSource(ds);
}
QString TComboBoxCtl::DataField() const { return link_ ? link_->FieldName() : QString(); }
void TComboBoxCtl::SetDataField(const QString& f) {
  if (!link_) SetDataSource(nullptr);
  link_->SetFieldName(f);
}
db::TField* TComboBoxCtl::Field() const { return link_ ? link_->Field() : nullptr; }
void TComboBoxCtl::loadFromField() {
  db::TField* f = Field();
  loading_ = true;
  SetText(f ? f->AsString() : QString());
  loading_ = false;
  modified_ = false;
}
void TComboBoxCtl::activatedSlot(int) {
  if (loading_) return;
  if (link_ && link_->DataSource()) {
    bool ok = false;
    if (link_->Field()) {
      if (link_->Editing()) ok = link_->CanModify();
      else SafeCall([&] { ok = link_->Edit(); });
    }
    if (!ok) {
      // Qt has already shown the new choice, so a refused edit is undone by loading the field
      // again.
      loadFromField();
      return;
    }
    link_->Modified();
    SafeCall([this] { link_->UpdateRecord(); });
  }
  if (OnClick) SafeCall([this] { OnClick(this); });
}
void TComboBoxCtl::UpdateRecordOnExit() {
  if (link_ && link_->DataSource()) link_->UpdateRecord();
}
bool TComboBoxCtl::HandleKeyDown(Word& key, TShiftState shift) { return TControl::HandleKeyDown(key, shift); }
void TComboBoxCtl::keyPressEvent(QKeyEvent* e) {
  if (readOnly_ && e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab) {
    // Ignored, not accepted, so the key can still reach the parent. Tab and Shift+Tab go on to
    // normal handling so the focus can leave the box.
    e->ignore();
    return;
  }
  // The up and down arrows change the choice of a closed box, so they need the edit state just as
  // typing does.
  if (link_ && link_->DataSource() && (isEditingKey(e) || e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
    bool ok = false;
    if (link_->Field()) {
      if (link_->Editing()) ok = link_->CanModify();
      else SafeCall([&] { ok = link_->Edit(); });
    }
    if (!ok) {
      e->accept();
      return;
    }
    const int before = currentIndex();
    QComboBox::keyPressEvent(e);
    // In a list-only box a key that moved the choice is stored right away. Text typed in an
    // editable box has only been marked modified, through the connection made in SetStyle.
    if (currentIndex() != before && !isEditable()) {
      link_->Modified();
      SafeCall([this] { link_->UpdateRecord(); });
    }
    return;
  }
  QComboBox::keyPressEvent(e);
}
void TComboBoxCtl::wheelEvent(QWheelEvent* e) {
  // Turning the wheel over a bound box must not alter the record; the ignored event goes to the
  // parent, so that a page around it can scroll.
  if (readOnly_ || (link_ && link_->DataSource())) {
    e->ignore();
    return;
  }
  QComboBox::wheelEvent(e);
}
void TComboBoxCtl::showPopup() {
  if (readOnly_) return;
  QComboBox::showPopup();
}

}  // namespace ui
