#include "tests/walk/leiaute.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTextDocument>
#include <functional>
#include <map>

#include "platform/db/dataset.h"
#include "platform/rtl/format.h"
#include "platform/ui/component.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/form.h"
#include "tests/common/atalhos.h"

namespace leiaute {

namespace {

constexpr int kFolga = 1;   // a pixel of rounding

ui::TControl* Controle(QWidget* w) { return dynamic_cast<ui::TControl*>(ui::ComponentOf(w)); }

QString Caminho(QWidget* w, QWidget* janela) {
  QStringList partes;
  for (QWidget* p = w; p && p != janela; p = p->parentWidget())
    if (Controle(p)) partes.prepend(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : p->objectName());
  return partes.join(QLatin1Char('/'));
}

QString Caixa(const QRect& r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

QString SemAtalho(QString t) {
  t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  t.remove(QLatin1Char('&'));
  t.replace(QStringLiteral("\x01"), QStringLiteral("&"));
  return t;
}

// Where a group box holds its controls: below its caption, inside its frame.
QRect AreaDoGrupo(QGroupBox* g) {
  QStyleOptionGroupBox o;
  o.initFrom(g);
  o.text = g->title();
  o.lineWidth = 1;
  o.midLineWidth = 0;
  o.textAlignment = g->alignment();
  o.subControls = QStyle::SC_GroupBoxFrame;
  if (!g->title().isEmpty()) o.subControls |= QStyle::SC_GroupBoxLabel;
  if (g->isCheckable()) o.subControls |= QStyle::SC_GroupBoxCheckBox;
  o.features = g->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
  return g->style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxContents, g);
}

// Where a parent's controls may lie.
QRect Area(QWidget* pai) {
  if (auto* g = qobject_cast<QGroupBox*>(pai)) return AreaDoGrupo(g);
  return pai->rect();
}

bool Decorativo(QWidget* w) {
  ui::TControl* c = Controle(w);
  return c && (c->ClassNameIs(QStringLiteral("TBevel")) || c->ClassNameIs(QStringLiteral("TShape")));
}

// The content widget of a scroll area is as large as it needs, whatever the area shows.
bool DentroDeRolagem(QWidget* w) {
  QWidget* p = w->parentWidget();
  return p && qobject_cast<QAbstractScrollArea*>(p->parentWidget()) &&
         static_cast<QAbstractScrollArea*>(p->parentWidget())->viewport() == p;
}

// Money: a number column of two decimals, or a number of no known scale (an expression, a server
// function, a sum the engine types as an integer because every value summed was whole) named as an
// amount is ("VALOR_ATUALIZADO", "SALDO", "ACRESCIMOS"); rates, percentages, factors and quantities
// are not.
bool EDinheiro(const db::TField* f) {
  if (!f) return false;
  if (f->IsMoney()) return true;
  if (f->Scale >= 0 || (f->DataType() != db::TFieldType::ftFloat && f->DataType() != db::TFieldType::ftCurrency &&
                        f->DataType() != db::TFieldType::ftInteger))
    return false;
  const QString n = f->FieldName().toUpper();
  for (const char* nao : {"COTACAO", "CAMBIO", "TAXA", "PERC", "INDICE", "FATOR", "QTD", "QUANTIDADE", "DIAS", "PARCELA"})
    if (n.contains(QLatin1String(nao))) return false;
  for (const char* sim : {"VALOR", "VL_", "VLR_", "SALDO", "ACRESCIMO", "DESCONTOS", "DESCONTO1", "DESCONTO2", "ABATIMENTO"})
    if (n.startsWith(QLatin1String(sim)) || n.contains(QLatin1Char('_') + QLatin1String(sim))) return true;
  return false;
}

// The amounts the windows' own rules keep blank (window, field): a sum over no titles of a contract
// that has none is empty, not 0,00, in the contract list.
bool BrancoPrevisto(const QString& janela, const db::TField* f) {
  static const std::vector<std::pair<QString, QString>> previstos = {
      {QStringLiteral("F_Contrato"), QStringLiteral("VALOR_LIQUIDADO")}, {QStringLiteral("F_Contrato"), QStringLiteral("VALOR_ABERTO")},
      {QStringLiteral("F_Contrato"), QStringLiteral("VALOR_ATUALIZADO")},
  };
  for (const auto& [j, c] : previstos)
    if (janela == j && f->FieldName().compare(c, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// A money cell as the walk accepts it: "#,##0.00", after a currency's symbol and a blank when the value
// is in another currency ("US$ 1.234,56").
bool MostraDinheiro(const QString& texto, const QString& dinheiro) {
  if (texto == dinheiro) return true;
  static const QRegularExpression kMoeda(QStringLiteral("^[^\\d\\s,.-]{1,4} $"));
  return texto.endsWith(dinheiro) && kMoeda.match(texto.left(texto.size() - dinheiro.size())).hasMatch();
}

// Whether the dataset's current row is being typed (an amount still empty there is the clerk's to fill).
bool Digitando(const db::TDataSet* d) {
  return d && (d->State() == db::TDataSetState::dsInsert || d->State() == db::TDataSetState::dsEdit);
}

class Inspetor {
 public:
  Inspetor(QWidget* janela) : janela_(janela), nome_(janela->objectName()) {}

  std::vector<Falta> faltas;

  void falta(QWidget* w, const char* regra, const QString& detalhe) {
    faltas.push_back({nome_, Caminho(w, janela_), QString::fromLatin1(regra), detalhe});
  }

  void janela() {
    if (janela_->width() > kLarguraTela || janela_->height() > kAlturaTela)
      falta(janela_, "off-screen", QStringLiteral("%1x%2 on %3x%4").arg(janela_->width()).arg(janela_->height()).arg(kLarguraTela).arg(kAlturaTela));
    percorre(janela_);
    atalhos();
    cresce();
  }

  // The window's main grid or page control (the largest in sight) takes the room the window gains
  // when the clerk enlarges it, across and down.
  void cresce() {
    if (!janela_->isWindow() || janela_->minimumSize() == janela_->maximumSize()) return;
    const QSize antes = janela_->size();
    const QSize maior(std::min(antes.width() + 160, std::max(antes.width(), kLarguraTela)),
                      std::min(antes.height() + 120, std::max(antes.height(), kAlturaTela)));
    if (maior.width() > janela_->maximumWidth() || maior.height() > janela_->maximumHeight()) return;
    QWidget* principal = nullptr;
    int area = 0;
    const std::function<void(QWidget*)> procura = [&](QWidget* pai) {
      for (QObject* o : pai->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || !w->isVisible()) continue;
        if (qobject_cast<QAbstractItemView*>(w) || qobject_cast<QTabWidget*>(w)) {
          if (w->width() * w->height() > area) {
            area = w->width() * w->height();
            principal = w;
          }
          if (qobject_cast<QAbstractItemView*>(w)) continue;
        }
        procura(w);
      }
    };
    procura(janela_);
    // A small grid beside the fields (a few rows of detail) is not the window's main area.
    if (!principal || area * 4 < janela_->width() * janela_->height()) return;
    const QSize era = principal->size();
    janela_->resize(maior);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QSize ficou = principal->size();
    janela_->resize(antes);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const bool largura = maior.width() > antes.width() && ficou.width() <= era.width();
    const bool altura = maior.height() > antes.height() && ficou.height() <= era.height();
    if (largura || altura)
      falta(principal, "grow", QStringLiteral("%1x%2 in a window grown from %3x%4 to %5x%6")
                                   .arg(ficou.width()).arg(ficou.height()).arg(antes.width()).arg(antes.height())
                                   .arg(maior.width()).arg(maior.height()));
  }

  // Every Alt key of the buttons in sight presses one of them only.
  void atalhos() {
    for (const auto& [tecla, botoes] : kolvatest::TeclasEmVista(*janela_)) {
      if (botoes.size() < 2) continue;
      QStringList legendas;
      for (QAbstractButton* b : botoes) legendas << Caminho(b, janela_) + QStringLiteral(" \"") + b->text() + QLatin1Char('"');
      falta(botoes[1], "keys", QStringLiteral("Alt+%1 on %2").arg(QString(tecla), legendas.join(QStringLiteral(", "))));
    }
  }

  void percorre(QWidget* pai) {
    std::vector<QWidget*> filhos;
    for (QObject* o : pai->children()) {
      auto* w = qobject_cast<QWidget*>(o);
      if (!w || w->isWindow() || !w->isVisible()) continue;
      if (qobject_cast<QAbstractItemView*>(pai)) continue;   // a grid's own parts
      filhos.push_back(w);
    }
    const QRect area = Area(pai);
    std::vector<QWidget*> controles;
    for (QWidget* w : filhos) {
      if (Controle(w)) {
        controles.push_back(w);
        if (!DentroDeRolagem(w) && !Decorativo(w) && !area.adjusted(-kFolga, -kFolga, kFolga, kFolga).contains(w->geometry()))
          falta(w, "clipped", Caixa(w->geometry()) + QStringLiteral(" in ") + Caixa(area));
        confere(w);
      }
      if (auto* t = qobject_cast<QTableWidget*>(w); t && !Controle(w)) tabela(t);
      percorre(w);
    }
    for (size_t i = 0; i < controles.size(); ++i)
      for (size_t j = i + 1; j < controles.size(); ++j) {
        QWidget* a = controles[i];
        QWidget* b = controles[j];
        if (Decorativo(a) || Decorativo(b)) continue;
        const QRect r = a->geometry().intersected(b->geometry());
        if (r.width() > kFolga && r.height() > kFolga) falta(b, "overlap", Caminho(a, janela_) + QStringLiteral(" at ") + Caixa(r));
        else juntos(a, b);
      }
    legendaDoPainel(pai, controles);
  }

  // Where a label's text is drawn, in its parent's coordinates (empty when it shows none).
  static QRect Texto(QLabel* l) {
    if (l->text().isEmpty() || l->wordWrap() || Qt::mightBeRichText(l->text()) || !l->pixmap().isNull()) return {};
    const QRect dentro = l->contentsRect();
    const QRect t = l->fontMetrics().boundingRect(dentro, int(l->alignment()) | Qt::TextShowMnemonic, l->text());
    return t.translated(l->pos()).intersected(l->geometry());
  }

  // Two texts side by side on one line read as one ("Vencimento OriginalVencimento"): a label's text
  // keeps a few pixels from the next one.
  void juntos(QWidget* a, QWidget* b) {
    constexpr int kDistancia = 4;
    auto* la = qobject_cast<QLabel*>(a);
    auto* lb = qobject_cast<QLabel*>(b);
    if (!la || !lb) return;
    const QRect ta = Texto(la), tb = Texto(lb);
    if (ta.isEmpty() || tb.isEmpty()) return;
    const int comum = std::min(ta.bottom(), tb.bottom()) - std::max(ta.top(), tb.top());
    if (comum < std::min(ta.height(), tb.height()) / 2) return;
    const int distancia = std::max(tb.left() - ta.right(), ta.left() - tb.right()) - 1;
    if (distancia < kDistancia)
      falta(b, "crowded", QStringLiteral("\"%1\" %2 px from \"%3\"").arg(lb->text()).arg(distancia).arg(la->text()));
  }

  // A panel's caption, painted along its top edge, is covered by none of its controls but a label that
  // shows the same text.
  void legendaDoPainel(QWidget* pai, const std::vector<QWidget*>& controles) {
    auto* painel = dynamic_cast<ui::TPanel*>(pai);
    if (!painel || painel->TControl::Caption().isEmpty() || controles.empty()) return;
    const QString texto = painel->TControl::Caption();
    const QRect r = painel->fontMetrics().boundingRect(painel->contentsRect().adjusted(6, 2, -6, -2), Qt::AlignLeft | Qt::AlignTop, texto);
    for (QWidget* w : controles) {
      if (!w->geometry().intersects(r)) continue;
      auto* l = qobject_cast<QLabel*>(w);
      if (l && SemAtalho(l->text()) == SemAtalho(texto)) continue;
      falta(painel, "caption", QStringLiteral("caption \"%1\" at %2 under %3").arg(texto, Caixa(r), Caminho(w, janela_)));
    }
  }

  void confere(QWidget* w) {
    legenda(w);
    if (auto* g = dynamic_cast<ui::TRadioGroupCtl*>(w)) radios(g);
    if (auto* e = dynamic_cast<ui::TEditBox*>(w)) dinheiroEdit(e);
    if (auto* t = dynamic_cast<ui::TDBText*>(w)) dinheiroTexto(t);
    if (auto* l = qobject_cast<QLabel*>(w)) dinheiroRotulo(l);
    if (auto* g = dynamic_cast<ui::TDBGrid*>(w)) grade(g);
    if (auto* p = dynamic_cast<ui::TTabSheet*>(w)) rolagem(p);
    if (auto* pc = dynamic_cast<ui::TPageControl*>(w)) abas(pc);
  }

  // Every tab of a page control shows its whole caption, none behind the tab bar's scroll arrows (at
  // the window's own size too: a clerk should not have to grow a window to find its tabs).
  void abas(ui::TPageControl* pc) {
    QTabBar* barra = pc->tabBar();
    if (!barra || !barra->isVisible()) return;
    int visivel = barra->width();
    for (auto* seta : barra->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
      if (seta->isVisible()) visivel = std::min(visivel, seta->x());
    QStringList cortadas;
    for (int i = 0; i < barra->count(); ++i) {
      if (!barra->isTabVisible(i)) continue;
      const QRect r = barra->tabRect(i);
      const int precisa = barra->fontMetrics().horizontalAdvance(SemAtalho(barra->tabText(i)));
      if (r.left() < -kFolga || r.right() > visivel + kFolga || r.width() + kFolga < precisa + 8) cortadas << SemAtalho(barra->tabText(i));
    }
    if (!cortadas.isEmpty())
      falta(pc, "tabs", QStringLiteral("\"%1\" not whole in a tab bar of %2 (needs %3)")
                            .arg(cortadas.join(QStringLiteral("\", \""))).arg(barra->width()).arg(barra->sizeHint().width()));
  }

  // A page that needs more room than its page control shows scrolls; that is right only when the
  // window, grown to the size of the screen, could still not show it whole.
  void rolagem(ui::TTabSheet* p) {
    QScrollArea* a = p->ScrollArea();
    if (!a) return;
    // The room the area has without scroll bars (its bars show once the events queued run).
    const QSize precisa = p->minimumSizeHint();
    const QSize mostra = a->maximumViewportSize();
    const int faltaLargura = precisa.width() - mostra.width(), faltaAltura = precisa.height() - mostra.height();
    const bool largura = faltaLargura > kFolga && faltaLargura <= kLarguraTela - janela_->width();
    const bool altura = faltaAltura > kFolga && faltaAltura <= kAlturaTela - janela_->height();
    if (largura || altura)
      falta(p, "scrolled", QStringLiteral("needs %1x%2, shows %3x%4 in a window of %5x%6")
                               .arg(precisa.width()).arg(precisa.height()).arg(mostra.width()).arg(mostra.height())
                               .arg(janela_->width()).arg(janela_->height()));
  }

  void legenda(QWidget* w) {
    if (auto* l = qobject_cast<QLabel*>(w)) {
      if (l->text().isEmpty() || l->wordWrap() || Qt::mightBeRichText(l->text())) return;
      const QSize precisa = l->fontMetrics().size(Qt::TextShowMnemonic, l->text());
      const QRect cabe = l->contentsRect();
      if (precisa.width() > cabe.width() + kFolga || precisa.height() > cabe.height() + kFolga)
        falta(w, "caption", QStringLiteral("\"%1\" needs %2x%3 in %4x%5").arg(l->text()).arg(precisa.width()).arg(precisa.height()).arg(cabe.width()).arg(cabe.height()));
      return;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      if (b->text().isEmpty()) {
        // A push or tool button the clerk cannot tell from a blank square: no caption, no picture.
        // (The toolkit's own arrows and the corner of a grid's headers are not the window's.)
        auto* t = qobject_cast<QToolButton*>(b);
        const bool doToolkit = b->property("kolva_separador").toBool() || (t && t->arrowType() != Qt::NoArrow) || qobject_cast<QTabBar*>(b->parentWidget()) ||
                               qobject_cast<QAbstractScrollArea*>(b->parentWidget()) ||
                               qstrcmp(b->metaObject()->className(), "QTableCornerButton") == 0;
        if (!qobject_cast<QCheckBox*>(b) && !qobject_cast<QRadioButton*>(b) && b->icon().isNull() && !doToolkit)
          falta(w, "blank", QStringLiteral("a button with no caption and no picture"));
        return;
      }
      int precisa;
      if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) precisa = b->sizeHint().width();
      else {
        // A caption of several lines needs its widest line, and its lines' height.
        const QStringList linhas = SemAtalho(b->text()).split(QLatin1Char('\n'));
        int larga = 0;
        for (const QString& l : linhas) larga = std::max(larga, b->fontMetrics().horizontalAdvance(l));
        precisa = larga + 6 + (b->icon().isNull() ? 0 : b->iconSize().width());
        const int alta = static_cast<int>(linhas.size()) * b->fontMetrics().lineSpacing();
        if (linhas.size() > 1 && alta > b->height() + kFolga)
          falta(w, "caption", QStringLiteral("\"%1\" needs %2 high in %3").arg(b->text()).arg(alta).arg(b->height()));
      }
      if (precisa > b->width() + kFolga)
        falta(w, "caption", QStringLiteral("\"%1\" needs %2 in %3").arg(b->text()).arg(precisa).arg(b->width()));
      return;
    }
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
      if (g->title().isEmpty()) return;
      const int precisa = g->fontMetrics().horizontalAdvance(SemAtalho(g->title())) + 16;
      if (precisa > g->width() + kFolga)
        falta(w, "caption", QStringLiteral("\"%1\" needs %2 in %3").arg(g->title()).arg(precisa).arg(g->width()));
    }
  }

  void radios(ui::TRadioGroupCtl* g) {
    const QRect area = AreaDoGrupo(g).adjusted(-kFolga, -kFolga, kFolga, kFolga);
    for (int i = 0; i < g->Items().size(); ++i) {
      QRadioButton* b = g->Button(i);
      const QSize precisa = b->sizeHint();
      if (!b->isVisible() || !area.contains(b->geometry()) || b->height() + kFolga < precisa.height() ||
          b->width() + kFolga < precisa.width())
        falta(g, "radio-items", QStringLiteral("\"%1\" at %2, needs %3x%4, group area %5")
                                    .arg(b->text(), Caixa(b->geometry()))
                                    .arg(precisa.width())
                                    .arg(precisa.height())
                                    .arg(Caixa(area)));
    }
  }

  static QString Dinheiro(double v) { return rtl::FormatFloat(QStringLiteral(",0.00"), v); }

  void dinheiroEdit(ui::TEditBox* e) {
    db::TField* f = e->Field();
    if (!EDinheiro(f)) return;
    if (!(e->alignment() & Qt::AlignRight)) falta(e, "money", f->FieldName() + QStringLiteral(" not right-aligned"));
    // An amount the clerk cannot type shows its value, never a blank (with no row there is no record
    // to show: no order, no customer chosen yet).
    if (f->IsNull() && e->ReadOnly() && !f->DataSet()->IsEmpty() && !Digitando(f->DataSet()) && !BrancoPrevisto(nome_, f))
      falta(e, "money", QStringLiteral("%1 blank").arg(f->FieldName()));
    if (!f->IsNull() && !e->hasFocus() && e->text() != Dinheiro(f->AsFloat()))
      falta(e, "money", QStringLiteral("%1 shows \"%2\" for %3").arg(f->FieldName(), e->text(), Dinheiro(f->AsFloat())));
  }

  void dinheiroTexto(ui::TDBText* t) {
    db::TDataSource* ds = t->DataSource();
    db::TDataSet* d = ds ? ds->DataSet() : nullptr;
    db::TField* f = d && d->Active() ? d->FindField(t->DataField()) : nullptr;
    if (!EDinheiro(f)) return;
    if (f->IsNull()) {
      if (!d->IsEmpty() && !Digitando(d) && !BrancoPrevisto(nome_, f)) falta(t, "money", QStringLiteral("%1 blank").arg(f->FieldName()));
      return;
    }
    if (!MostraDinheiro(t->text(), Dinheiro(f->AsFloat())))
      falta(t, "money", QStringLiteral("%1 shows \"%2\" for %3").arg(f->FieldName(), t->text(), Dinheiro(f->AsFloat())));
  }

  // Money written into a label reads "#,##0.00" (the format it was written in gives that), after its
  // own caption when it has one, and a value shown alone is right-aligned. Any other label that ends
  // in a number of two decimals (a sum written without the label knowing it is money) shows it as
  // money too.
  void dinheiroRotulo(QLabel* l) {
    static const QString kAmostra = Dinheiro(1234567.891);
    auto* r = dynamic_cast<ui::TLabel*>(l);
    if (r && r->Money()) {
      const ui::TLabel::TMoneyShown& m = *r->Money();
      if (rtl::FormatFloat(m.Format, 1234567.891) != kAmostra)
        falta(l, "money", QStringLiteral("written as \"%1\" (%2 for %3)").arg(m.Format, rtl::FormatFloat(m.Format, 1234567.891), kAmostra));
      else if (l->text() != m.Before + Dinheiro(m.Value))
        falta(l, "money", QStringLiteral("shows \"%1\" for %2").arg(l->text(), m.Before + Dinheiro(m.Value)));
      if (m.Before.isEmpty() && !(l->alignment() & Qt::AlignRight)) falta(l, "money", QStringLiteral("\"%1\" not right-aligned").arg(l->text()));
      return;
    }
    static const QRegularExpression kNumero(QStringLiteral("(?:^|[^\\d.,/:-])(-?\\d[\\d.,]*[.,]\\d\\d)$"));
    const QRegularExpressionMatch n = kNumero.match(l->text().trimmed());
    if (!n.hasMatch()) return;
    const QString numero = n.captured(1);
    static const QRegularExpression kDinheiro(QStringLiteral("^-?\\d{1,3}(?:\\.\\d{3})*,\\d\\d$"));
    if (!kDinheiro.match(numero).hasMatch()) falta(l, "money", QStringLiteral("\"%1\" is not written as money").arg(l->text()));
  }

  // A plain table (the host program's own windows): every column in sight at the window's size, none
  // behind the table's right edge, each as wide as its title and its widest value.
  void tabela(QTableWidget* t) {
    QHeaderView* h = t->horizontalHeader();
    const QFontMetrics fmTitulo(h->font());
    const QFontMetrics fm(t->font());
    const int mostra = t->viewport()->width();
    const int linhas = std::min(t->rowCount(), 200);
    for (int i = 0; i < t->columnCount(); ++i) {
      if (h->isSectionHidden(i)) continue;
      const QString titulo = t->horizontalHeaderItem(i) ? t->horizontalHeaderItem(i)->text() : QString::number(i + 1);
      const int x = h->sectionViewportPosition(i), largura = h->sectionSize(i);
      if (x < -kFolga || x + largura > mostra + kFolga)
        falta(t, "columns", QStringLiteral("column \"%1\" at %2..%3 of a table showing %4").arg(titulo).arg(x).arg(x + largura).arg(mostra));
      if (fmTitulo.horizontalAdvance(titulo) + 6 > largura + kFolga)
        falta(t, "columns", QStringLiteral("column \"%1\" is %2 wide for its title").arg(titulo).arg(largura));
      int maior = 0;
      for (int r = 0; r < linhas; ++r)
        if (const QTableWidgetItem* c = t->item(r, i)) maior = std::max(maior, fm.horizontalAdvance(c->text()));
      if (maior + 6 > largura + kFolga)
        falta(t, "columns", QStringLiteral("column \"%1\" is %2 wide for a value of %3").arg(titulo).arg(largura).arg(maior));
    }
  }

  void grade(ui::TDBGrid* g) {
    QHeaderView* h = g->horizontalHeader();
    const QFontMetrics fmTitulo(h->font());
    const QFontMetrics fm(g->font());
    const int linhas = std::min(g->RowCount(), 200);
    for (int i = 0; i < g->VisibleColumnCount(); ++i) {
      if (h->isSectionHidden(i)) continue;
      ui::TColumn* c = g->VisibleColumn(i);
      const QString titulo = g->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
      const int largura = g->columnWidth(i);
      if (g->Options.dgTitles && fmTitulo.horizontalAdvance(titulo) + 6 > largura + kFolga)
        falta(g, "header", QStringLiteral("column \"%1\" is %2 wide for its title").arg(titulo).arg(largura));
      // A title is a caption for the clerk, never the column's name in the database ("CODIGO_TIPO_BAIXA").
      if (g->Options.dgTitles && titulo.contains(QLatin1Char('_')) && titulo.compare(c->FieldName, Qt::CaseInsensitive) == 0)
        falta(g, "header", QStringLiteral("column \"%1\" is titled with its field name").arg(titulo));
      if (c->CheckBox || !c->Pictures.empty()) continue;
      int maior = 0;
      for (int r = 0; r < linhas; ++r) maior = std::max(maior, fm.horizontalAdvance(g->CellText(r, i)));
      if (maior + 4 > largura + kFolga && largura < 320)
        falta(g, "header", QStringLiteral("column \"%1\" is %2 wide for a value of %3").arg(titulo).arg(largura).arg(maior));
      db::TField* f = c->Field();
      if (EDinheiro(f)) {
        if (c->ShownAlignment() != ui::taRightJustify) falta(g, "money", QStringLiteral("column \"%1\" not right-aligned").arg(titulo));
        // An amount the clerk cannot type into the grid shows its value on every row, never a blank.
        const bool soLeitura = g->ReadOnly() || c->ReadOnly || f->ReadOnly;
        for (int r = 0; r < std::min(linhas, 20); ++r) {
          const rtl::Variant v = g->RowValue(r, c->FieldName);
          if (v.isNull()) {
            if (soLeitura && !Digitando(f->DataSet()) && !BrancoPrevisto(nome_, f)) {
              falta(g, "money", QStringLiteral("column \"%1\" blank on row %2").arg(titulo).arg(r + 1));
              break;
            }
            continue;
          }
          if (!MostraDinheiro(g->CellText(r, i), Dinheiro(v.toFloat()))) {
            falta(g, "money", QStringLiteral("column \"%1\" shows \"%2\" for %3").arg(titulo, g->CellText(r, i), Dinheiro(v.toFloat())));
            break;
          }
        }
      }
    }
    if (!g->ShowFooter()) return;
    QWidget* rodape = g->FooterWidget();
    if (!rodape || !rodape->isVisible()) {
      falta(g, "footer", QStringLiteral("footer not shown"));
      return;
    }
    const QRect r = rodape->geometry();
    if (!g->rect().contains(r)) falta(g, "footer", QStringLiteral("footer at %1 outside the grid").arg(Caixa(r)));
    QScrollBar* barra = g->horizontalScrollBar();
    if (barra->isVisible()) {
      const QRect rb(barra->mapTo(g, QPoint(0, 0)), barra->size());
      if (rb.intersects(r)) falta(g, "footer", QStringLiteral("footer under the scroll bar"));
    }
    for (int i = 0; i < g->VisibleColumnCount(); ++i) {
      const QString t = g->FooterTextOf(i);
      if (t.isEmpty()) continue;
      const QRect celula = g->FooterRect(i);
      if (celula.width() < fm.horizontalAdvance(t) + 8 - kFolga)
        falta(g, "footer", QStringLiteral("sum \"%1\" cut to %2").arg(t).arg(celula.width()));
    }
  }

 private:
  QWidget* janela_;
  QString nome_;
};

}  // namespace

std::vector<Falta> VerificaRelatorio(const QString& janela, const rpt::TPageList& paginas) {
  std::vector<Falta> faltas;
  constexpr double kFolgaImpressa = 0.5;   // half a unit of rounding
  const auto caixa = [](const QRectF& r) { return Caixa(r.toAlignedRect()); };
  for (const rpt::TReportPage& pagina : paginas) {
    const QString onde = QStringLiteral("page %1").arg(pagina.Number);
    const QRectF folha(0, 0, pagina.SizeMm.width() / 25.4 * 96, pagina.SizeMm.height() / 25.4 * 96);
    const std::vector<rpt::TPrintedText> textos = rpt::PrintedTexts(pagina);
    for (size_t i = 0; i < textos.size(); ++i) {
      const rpt::TPrintedText& t = textos[i];
      if (t.Cut)
        faltas.push_back({janela, t.Name, QStringLiteral("report-column"),
                          QStringLiteral("\"%1\" cut to its column %2 (%3)").arg(t.Text, caixa(t.Column), onde)});
      if (!folha.adjusted(-kFolgaImpressa, -kFolgaImpressa, kFolgaImpressa, kFolgaImpressa).contains(t.Drawn))
        faltas.push_back({janela, t.Name, QStringLiteral("report-column"),
                          QStringLiteral("\"%1\" at %2 runs off the sheet (%3)").arg(t.Text, caixa(t.Drawn), onde)});
      for (size_t j = 0; j < i; ++j) {
        const QRectF r = textos[j].Drawn.intersected(t.Drawn);
        if (r.width() > kFolgaImpressa && r.height() > kFolgaImpressa)
          faltas.push_back({janela, t.Name, QStringLiteral("report-overlap"),
                            QStringLiteral("\"%1\" over %2 \"%3\" at %4 (%5)").arg(t.Text, textos[j].Name, textos[j].Text, caixa(r), onde)});
      }
    }
  }
  return faltas;
}

std::vector<Falta> VerificaLeiaute(QWidget* janela) {
  Inspetor i(janela);
  i.janela();
  return std::move(i.faltas);
}

}  // namespace leiaute
