/*
 * Converts the window layer's colours and shortcuts to Qt values, and shortcuts to and from text.
 * A shortcut is a single int, the key code with modifier bits ORed in, so two shortcuts are
 * compared with a plain ==. Both ways of building one turn Enter into Key_Return, which makes the
 * keypad key and the main key equal.
 */
#include "platform/ui/types.h"

#include <QHash>
#include <QStringList>

namespace ui {

QColor ToQColor(TColor c) {
  switch (c) {
    case clWindow: return QColor(255, 255, 255);
    case clWindowText: return QColor(0, 0, 0);
    case clMenu: return QColor(240, 240, 240);
    case clBtnFace: return QColor(240, 240, 240);
    case clInfoBk: return QColor(255, 255, 225);
    case clHighlight: return QColor(0, 120, 215);
    case clHighlightText: return QColor(255, 255, 255);
    default: break;
  }
  // An invalid QColor stands for "no colour"; without this test the mask below would turn clNone
  // into white and clDefault into black.
  if (c == clNone || c == clDefault) return QColor();
  // Red is the low byte: clMaroon, 0x000080, gives (128, 0, 0), and clNavy, 0x800000, gives (0, 0,
  // 128).
  const uint32_t v = static_cast<uint32_t>(c) & 0xFFFFFF;
  return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

TShortCut ShortCut(Word key, TShiftState shift) {
  if (key == Qt::Key_Enter) key = Qt::Key_Return;
  int m = 0;
  if (shift.ssShift) m |= Qt::ShiftModifier;
  if (shift.ssCtrl) m |= Qt::ControlModifier;
  if (shift.ssAlt) m |= Qt::AltModifier;
  return key | m;
}

namespace {
const QHash<QString, int>& keyNames() {
  // Built once, on first use. The names are in lower case because TextToShortCut lowers the text
  // before the lookup.
  static const QHash<QString, int> names = {
      {"ins", Qt::Key_Insert},    {"insert", Qt::Key_Insert}, {"del", Qt::Key_Delete},
      {"delete", Qt::Key_Delete}, {"esc", Qt::Key_Escape},    {"escape", Qt::Key_Escape},
      {"enter", Qt::Key_Return},  {"return", Qt::Key_Return}, {"tab", Qt::Key_Tab},
      {"space", Qt::Key_Space},   {"bksp", Qt::Key_Backspace}, {"backspace", Qt::Key_Backspace},
      {"home", Qt::Key_Home},     {"end", Qt::Key_End},       {"pgup", Qt::Key_PageUp},
      {"pgdn", Qt::Key_PageDown}, {"up", Qt::Key_Up},         {"down", Qt::Key_Down},
      {"left", Qt::Key_Left},     {"right", Qt::Key_Right},
  };
  return names;
}
}  // namespace

TShortCut TextToShortCut(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return 0;
  QStringList parts = t.split('+');
  // "Ctrl++" style is not used by the library.
  int m = 0;
  // The parts before the last must be modifiers: "Ctrl+F4" splits into "Ctrl" and "F4". One
  // unknown modifier rejects the whole text.
  for (int i = 0; i + 1 < parts.size(); ++i) {
    const QString p = parts[i].trimmed().toLower();
    if (p == "ctrl") m |= Qt::ControlModifier;
    else if (p == "shift") m |= Qt::ShiftModifier;
    else if (p == "alt") m |= Qt::AltModifier;
    else return 0;
  }
  const QString k = parts.last().trimmed();
  const QString kl = k.toLower();
  int key = 0;
  // Named keys come first, then F1 to F24, then a single letter or digit. "f4" gives Key_F1 + 4 -
  // 1, which is Key_F4; a lone "f" is too short for that branch and counts as the letter. toInt
  // yields 0 for text that is no number, which fails the range test.
  if (keyNames().contains(kl)) key = keyNames().value(kl);
  else if (kl.size() >= 2 && kl[0] == 'f' && kl.mid(1).toInt() >= 1 && kl.mid(1).toInt() <= 24)
    key = Qt::Key_F1 + kl.mid(1).toInt() - 1;
  else if (k.size() == 1 && k[0].isLetterOrNumber())
    key = k[0].toUpper().unicode();
  else
    return 0;
  return key | m;
}

QString ShortCutToText(TShortCut sc) {
  if (sc == 0) return {};
  QString s;
  if (sc & Qt::ControlModifier) s += "Ctrl+";
  if (sc & Qt::ShiftModifier) s += "Shift+";
  if (sc & Qt::AltModifier) s += "Alt+";
  // Meta and keypad bits are removed too, though not printed, so that the key matches the cases
  // below.
  const int key = sc & ~(Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier | Qt::KeypadModifier);
  switch (key) {
    case Qt::Key_Insert: return s + "Ins";
    case Qt::Key_Delete: return s + "Del";
    case Qt::Key_Escape: return s + "Esc";
    case Qt::Key_Return: return s + "Enter";
    case Qt::Key_Tab: return s + "Tab";
    case Qt::Key_Space: return s + "Space";
    default: break;
  }
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return s + "F" + QString::number(key - Qt::Key_F1 + 1);
  // Letters and digits have key codes equal to their characters, so Key_S prints as "S".
  return s + QChar(key);
}

}  // namespace ui
