#pragma once
// Message boxes, the silent abort, file dialogs, shell open/print and the clipboard.
//
//   MessageDlg("Deseja excluir registro?", mtConfirmation, mbYesNo) == mrYes
//   Application().MessageBox("Dados alterados...", ".:: Confirmação ::.", MB_YESNOCANCEL | MB_ICONQUESTION)
//   Erro("Informe o cliente!");   // error box, then the silent abort
//
// Texts may hold "\r" and "\n" (a "\r\n" pair is one line break). Button captions follow the active
// interface language (language.h). Every box, file dialog and shell call goes through the seams of
// seams.h: in production they show real dialogs, in tests the test answers them.
#include <QString>
#include <QStringList>

#include "platform/rtl/exceptions.h"
#include "platform/ui/types.h"

namespace ui {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
using enum TMsgDlgType;

// Buttons of a box, as a set of bits.
using TMsgDlgButtons = int;
constexpr TMsgDlgButtons mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8, mbAbort = 16, mbRetry = 32, mbIgnore = 64;
constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo, mbYesNoCancel = mbYes | mbNo | mbCancel,
                         mbOKCancel = mbOK | mbCancel;

// Application.MessageBox flags (the Windows values).
constexpr int MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4, MB_ICONERROR = 0x10,
              MB_ICONSTOP = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONEXCLAMATION = 0x30,
              MB_ICONINFORMATION = 0x40, MB_DEFBUTTON1 = 0x0, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200;

// The captions the library's windows use.
inline const QString kCaptionAdvertencia = QStringLiteral(".:: Advertência ::.");
inline const QString kCaptionConfirmacao = QStringLiteral(".:: Confirmação ::.");
inline const QString kCaptionInformacao = QStringLiteral(".:: Informação ::.");
inline const QString kCaptionAtencao = QStringLiteral(".:: Atenção ::.");

// One box as shown (and as the seams see it).
struct TMessageBox {
  TMsgDlgType Type = mtInformation;
  QString Caption;          // the window title (default by type: "Aviso", "Erro", "Informação", "Confirmação")
  QString Text;             // as given, with "\r" and "\n"
  TMsgDlgButtons Buttons = mbOK;
  TModalResult DefaultResult = mrNone;   // the button with the focus (mrNone: the first)
  QStringList ButtonCaptions;            // in the active language, in button order
  // Text with every "\r\n", "\r" or "\n" as one line break ("\n").
  QString PlainText() const;
};

// Shows the box and returns the modal result of the button pressed (mrCancel when it is closed
// without a button and has Cancel; else the only or the last button).
TModalResult ShowMessageBox(TMessageBox box);

TModalResult MessageDlg(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx = 0);
// With a caption of its own.
TModalResult MessageDlgCaption(const QString& caption, const QString& msg, TMsgDlgType type,
                               TMsgDlgButtons buttons, TModalResult defaultResult = mrNone);
// The default button given (MessageDlgPos / the default-button variant).
TModalResult MessageDlgDef(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, TModalResult defaultResult);
void ShowMessage(const QString& msg);
// Application.MessageBox (also TApplication::MessageBox).
int MessageBoxFlags(const QString& text, const QString& caption, int flags);

// Error box then the silent abort; warning and information variants.
[[noreturn]] void Erro(const QString& msg, const QString& caption = {});
[[noreturn]] void Advertencia(const QString& msg, const QString& caption = {});
// The silent abort alone.
using rtl::Abort;
using rtl::EAbort;

// File dialogs. Filter as Delphi: "Text files (*.txt)|*.txt|All|*.*".
class TOpenDialog {
 public:
  QString FileName, Filter, InitialDir, Title, DefaultExt;
  QStringList Files;          // with Multiselect
  bool Multiselect = false;
  int FilterIndex = 1;
  virtual ~TOpenDialog() = default;
  bool Execute();             // true with a chosen file in FileName
 protected:
  bool save_ = false;
};
class TSaveDialog : public TOpenDialog {
 public:
  TSaveDialog() { save_ = true; }
};
// Choosing a folder.
bool SelectDirectory(const QString& caption, const QString& root, QString& directory);

// Shell execution of a verb ("open", "print", "runas") on a file or program.
// Returns true when it started; false when this computer has no program to take the file (no
// printing program, or none the desktop names for the file's kind).
bool ShellExecute(const QString& verb, const QString& file, const QString& parameters = {},
                  const QString& directory = {});
inline bool ShellOpen(const QString& file) { return ShellExecute(QStringLiteral("open"), file); }
inline bool ShellPrint(const QString& file) { return ShellExecute(QStringLiteral("print"), file); }

// The clipboard (through the seams).
class TClipboard {
 public:
  QString AsText() const;
  void SetAsText(const QString& text);
  void Clear() { SetAsText(QString()); }
};
TClipboard& Clipboard();

// Print set-up dialog of the consultation windows.
class TPrintDialog {
 public:
  int Copies = 1;
  bool Execute();
};

}  // namespace ui
