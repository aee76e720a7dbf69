#include "platform/ui/accelerators.h"

#include <QAbstractButton>
#include <QEvent>
#include <QVariant>
#include <QWidget>
#include <map>
#include <set>
#include <vector>

namespace ui {

QChar AcceleratorOf(const QString& caption) {
  for (int i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != QLatin1Char('&')) continue;
    if (caption[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return caption[i + 1].isPrint() ? caption[i + 1].toUpper() : QChar();
  }
  return {};
}

namespace {

// What a button was given and what the window put in its place, kept on the button: the caption a
// button shows is its own again as soon as it is set anew.
constexpr char kDada[] = "kolva_legenda_dada";
constexpr char kPosta[] = "kolva_legenda_posta";
constexpr char kVigiada[] = "kolva_legenda_vigiada";

QString Dada(QAbstractButton* b) {
  const QVariant posta = b->property(kPosta);
  if (posta.isValid() && posta.toString() == b->text()) return b->property(kDada).toString();
  if (posta.isValid()) {
    b->setProperty(kPosta, QVariant());
    b->setProperty(kDada, QVariant());
  }
  return b->text();
}

void Mostra(QAbstractButton* b, const QString& dada, const QString& texto) {
  if (texto == dada) {
    if (b->text() != dada) b->setText(dada);
    b->setProperty(kPosta, QVariant());
    b->setProperty(kDada, QVariant());
    return;
  }
  if (b->text() == texto) return;
  b->setProperty(kDada, dada);
  b->setProperty(kPosta, texto);
  b->setText(texto);
}

// The caption with its key on another letter no key of `tomadas` names: the first letter of another
// word, else any other letter or digit; without a key when none is free.
QString OutraTecla(const QString& dada, std::set<QChar>& tomadas) {
  QString simples;   // the caption as shown, "&&" read as "&"
  int antiga = -1;   // where its key was
  for (int i = 0; i < dada.size(); ++i) {
    if (dada[i] == QLatin1Char('&') && i + 1 < dada.size()) {
      if (dada[i + 1] == QLatin1Char('&')) {
        simples += QLatin1Char('&');
        ++i;
      } else if (antiga < 0) {
        antiga = static_cast<int>(simples.size());
      }
      continue;
    }
    simples += dada[i];
  }
  // Letters and digits a key of its own types (no accented letter, which takes two keys).
  const auto digitavel = [](QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); };
  std::vector<int> inicios, outras;
  for (int i = 0; i < simples.size(); ++i) {
    if (i == antiga || !digitavel(simples[i])) continue;
    (i == 0 || !simples[i - 1].isLetterOrNumber() ? inicios : outras).push_back(i);
  }
  int nova = -1;
  for (const std::vector<int>* lista : {&inicios, &outras}) {
    for (int i : *lista)
      if (!tomadas.count(simples[i].toUpper())) {
        nova = i;
        break;
      }
    if (nova >= 0) break;
  }
  if (nova >= 0) tomadas.insert(simples[nova].toUpper());
  QString texto;
  for (int i = 0; i < simples.size(); ++i) {
    if (i == nova) texto += QLatin1Char('&');
    texto += simples[i] == QLatin1Char('&') ? QStringLiteral("&&") : QString(simples[i]);
  }
  return texto;
}

bool trabalhando = false;

// Works the keys out again when a button with a key is shown or hidden. (A button disabled keeps its
// key, so that enabling and disabling buttons, as lists do on every row, moves no key.)
class Vigia : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show || e->type() == QEvent::Hide)
      if (auto* w = qobject_cast<QWidget*>(o)) KeepAcceleratorsApart(w->window());
    return false;
  }
};

Vigia* TheVigia() {
  static Vigia* vigia = new Vigia;   // lives as long as the program
  return vigia;
}

}  // namespace

void KeepAcceleratorsApart(QWidget* window) {
  if (!window || trabalhando || !window->isVisible()) return;
  trabalhando = true;
  // The window's buttons in its tab order.
  std::vector<QAbstractButton*> botoes;
  int passos = 0;
  for (QWidget* w = window->nextInFocusChain(); w && w != window && passos < 100000; w = w->nextInFocusChain(), ++passos)
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->window() == window) botoes.push_back(b);
  struct Botao {
    QAbstractButton* b;
    QString dada;
    QChar tecla;
  };
  std::vector<Botao> vistos;
  for (QAbstractButton* b : botoes) {
    const QString dada = Dada(b);
    const QChar tecla = AcceleratorOf(dada);
    if (tecla.isNull()) continue;
    if (!b->property(kVigiada).toBool()) {
      b->installEventFilter(TheVigia());
      b->setProperty(kVigiada, true);
    }
    // A hidden button presses nothing and shows nothing: it shows its own caption again.
    if (!b->isVisible()) Mostra(b, dada, dada);
    else vistos.push_back({b, dada, tecla});
  }
  // The first button of each key keeps it; the others take free letters, none of which any first
  // button's key names.
  std::set<QChar> tomadas;
  std::vector<const Botao*> outros;
  for (const Botao& v : vistos) {
    if (tomadas.insert(v.tecla).second) Mostra(v.b, v.dada, v.dada);
    else outros.push_back(&v);
  }
  for (const Botao* v : outros) Mostra(v->b, v->dada, OutraTecla(v->dada, tomadas));
  trabalhando = false;
}

void AcceleratorsChanged(QWidget* button) {
  if (button) KeepAcceleratorsApart(button->window());
}

}  // namespace ui
