#pragma once
// The seams through which the windows reach the user and the operating system. In production each
// is empty and the real dialog shows; a test fills them (see testkit.h) so that no test ever waits:
// it answers message boxes, acts inside modal windows and closes them, picks files, and records shell
// calls and the clipboard.
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/ui/dialogs.h"
#include "platform/ui/types.h"

namespace ui {

struct TFileDialogCall {
  bool Save = false;
  bool Directory = false;       // SelectDirectory
  QString Title, Filter, InitialDir, FileName;
  bool Multiselect = false;
  // Answer: the chosen path(s); return false for Cancel.
  QStringList Chosen;
};

struct TShellCall {
  QString Verb, File, Parameters, Directory;
};

struct TSeams {
  // Answers a message box (instead of showing it).
  std::function<TModalResult(const TMessageBox&)> MessageBox;
  // Runs a modal window: called while the window is shown and modal; it acts on the window and ends
  // the run (SetModalResult / Close). Called again while the window stays open.
  std::function<void(TForm&)> ModalRun;
  std::function<bool(TFileDialogCall&)> FileDialog;
  std::function<bool(const TShellCall&)> Shell;
  std::function<QString()> ClipboardGet;
  std::function<void(const QString&)> ClipboardSet;
  std::function<bool(class TPrintDialog&)> PrintDialog;
  // Something a test did not plan for (a modal window without a script that would wait...).
  std::function<void(const QString&)> Unexpected;
};

TSeams& Seams();
// True while a test drives the seams: then nothing may wait for a user (a modal window without a
// script is closed with mrCancel and reported through Unexpected).
bool SeamsActive();

}  // namespace ui
