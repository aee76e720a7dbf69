#pragma once
// The Alt keys of a window's buttons ("&Grava": Alt+G).
//
// Two buttons in sight whose captions give the same key would leave the toolkit unable to choose:
// the key would press neither. The window keeps the keys apart instead: the button that comes first
// in the window's tab order keeps the key its caption gives; a later one shows the same caption with
// its key moved to a letter no other button in sight uses (the first letter of another word first,
// then any other unaccented letter or digit), or with none when every letter is taken. The caption itself is unchanged
// (TControl::Caption()); only the letter underlined and pressed moves. Every button shown counts,
// enabled or not, so that enabling and disabling buttons moves no key. This is worked out again
// whenever such a button is shown or hidden or its caption changes, and when the window is shown, so
// a button that has the window to itself again gets its own key back.
#include <QChar>
#include <QString>

class QWidget;

namespace ui {

// The key a caption gives, as the toolkit reads it (upper case; "&&" is a literal "&"); null when
// the caption gives none.
QChar AcceleratorOf(const QString& caption);

// Keeps the keys of the buttons in sight of the window apart (see above). Does nothing while the
// window is hidden.
void KeepAcceleratorsApart(QWidget* window);

// A button's caption changed (or buttons were made): its window's keys are worked out again.
void AcceleratorsChanged(QWidget* button);

}  // namespace ui
