/*
 * Shows message boxes, picks files and folders, opens or prints files and reads or writes the
 * clipboard. The box helpers fill a TMessageBox and end in ShowMessageBox, which completes it from
 * one button table and returns a modal result. Dialogs and shell calls look in Seams() for a
 * handler first; with seams active but no handler they give a fixed answer and open nothing, and
 * only otherwise reach Qt or the desktop. The clipboard checks just for its own handler before
 * using Qt's.
 */
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>

#include "platform/ui/application.h"
#include "platform/ui/busy.h"
#include "platform/ui/language.h"
#include "platform/ui/seams.h"

namespace ui {

namespace {

// The type's numeric value indexes the arrays, so their entries must stay in the order of
// TMsgDlgType. mtCustom is 4 and picks the empty caption. A language other than Spanish or English
// takes the Portuguese texts.
QString defaultCaption(TMsgDlgType t) {
  static const char* pt[] = {"Aviso", "Erro", "Informação", "Confirmação", ""};
  static const char* es[] = {"Aviso", "Error", "Información", "Confirmación", ""};
  static const char* en[] = {"Warning", "Error", "Information", "Confirm", ""};
  const int i = static_cast<int>(t);
  switch (ActiveLanguage()) {
    case LangSpanish: return QString::fromUtf8(es[i]);
    case LangEnglish: return QString::fromUtf8(en[i]);
    default: return QString::fromUtf8(pt[i]);
  }
}

struct ButtonDef {
  TMsgDlgButtons bit;
  TModalResult result;
  const char *pt, *es, *en;
};
// The order of the rows matters: it is the order of ButtonCaptions, it decides which button is the
// first and so the default, and MessageBoxFlags counts its default positions along it.
const ButtonDef kButtons[] = {
    {mbYes, mrYes, "&Sim", "&Sí", "&Yes"},
    {mbNo, mrNo, "&Não", "&No", "&No"},
    {mbOK, mrOk, "OK", "Aceptar", "OK"},
    {mbCancel, mrCancel, "Cancelar", "Cancelar", "Cancel"},
    {mbAbort, mrAbort, "&Abortar", "&Abortar", "&Abort"},
    {mbRetry, mrRetry, "&Repetir", "&Reintentar", "&Retry"},
    {mbIgnore, mrIgnore, "&Ignorar", "&Ignorar", "&Ignore"},
};

QString buttonCaption(const ButtonDef& b) {
  switch (ActiveLanguage()) {
    case LangSpanish: return QString::fromUtf8(b.es);
    case LangEnglish: return QString::fromUtf8(b.en);
    default: return QString::fromUtf8(b.pt);
  }
}

// The answer when a box ends without a button being chosen.
TModalResult fallbackResult(const TMessageBox& box) {
  // The least committing answer wins: a Yes/No box gives mrNo, a Yes/No/Cancel box mrCancel. A box
  // with none of the three, such as Abort/Retry, still gives mrCancel, so callers can get a result
  // that matches no button.
  if (box.Buttons & mbCancel) return mrCancel;
  if (box.Buttons & mbOK) return mrOk;
  if (box.Buttons & mbNo) return mrNo;
  return mrCancel;
}

}  // namespace

QString TMessageBox::PlainText() const {
  QString t = Text;
  // The pair has to go first; replacing the lone "\r" before it would turn "\r\n" into two line
  // breaks.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QChar('\r'), QChar('\n'));
  return t;
}

// The box is taken by value, so the caption, buttons and captions filled in here do not reach the
// caller's copy. They are filled before the seam is asked, so a handler sees the box as a user
// would.
TModalResult ShowMessageBox(TMessageBox box) {
  if (box.Caption.isEmpty()) box.Caption = defaultCaption(box.Type);
  if (box.Buttons == 0) box.Buttons = mbOK;
  box.ButtonCaptions.clear();
  for (const auto& b : kButtons)
    if (box.Buttons & b.bit) box.ButtonCaptions << buttonCaption(b);

  TWaitingForTheClerk clerk;
  if (Seams().MessageBox) return Seams().MessageBox(box);
  // An unexpected box is reported and answered at once, since a modal window would block a run
  // that has nobody to close it.
  if (SeamsActive()) {
    const QString msg = QStringLiteral("Caixa de mensagem inesperada [%1]: %2").arg(box.Caption, box.PlainText());
    if (Seams().Unexpected) Seams().Unexpected(msg);
    else qWarning("%s", qPrintable(msg));
    return fallbackResult(box);
  }

  Application();
  QMessageBox mb;
  mb.setWindowTitle(box.Caption);
  mb.setText(box.PlainText());
  switch (box.Type) {
    case mtError: mb.setIcon(QMessageBox::Critical); break;
    case mtWarning: mb.setIcon(QMessageBox::Warning); break;
    case mtInformation: mb.setIcon(QMessageBox::Information); break;
    case mtConfirmation: mb.setIcon(QMessageBox::Question); break;
    default: break;
  }
  std::vector<std::pair<QPushButton*, TModalResult>> buttons;
  for (const auto& b : kButtons) {
    if (!(box.Buttons & b.bit)) continue;
    // Qt picks the button that Escape stands for by role: in a Yes/No box NoRole makes it No.
    // Roles also steer Qt's placing of the buttons, which may differ from the table's order.
    const auto role = (b.result == mrCancel) ? QMessageBox::RejectRole
                      : (b.result == mrNo) ? QMessageBox::NoRole
                                           : QMessageBox::AcceptRole;
    QPushButton* pb = mb.addButton(buttonCaption(b), role);
    buttons.emplace_back(pb, b.result);
    // With mrNone the size is 1 only just after the first button was added, so that one becomes
    // the default.
    if (box.DefaultResult == b.result || (box.DefaultResult == mrNone && buttons.size() == 1)) mb.setDefaultButton(pb);
  }
  mb.exec();
  // Buttons added by text and role have no standard id that exec() could return, so the clicked
  // one is found by its pointer.
  for (auto& [pb, r] : buttons)
    if (mb.clickedButton() == pb) return r;
  return fallbackResult(box);
}

TModalResult MessageDlg(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int) {
  TMessageBox b;
  b.Type = type;
  b.Text = msg;
  b.Buttons = buttons;
  return ShowMessageBox(b);
}

TModalResult MessageDlgCaption(const QString& caption, const QString& msg, TMsgDlgType type,
                               TMsgDlgButtons buttons, TModalResult defaultResult) {
  TMessageBox b;
  b.Type = type;
  b.Caption = caption;
  b.Text = msg;
  b.Buttons = buttons;
  b.DefaultResult = defaultResult;
  return ShowMessageBox(b);
}

TModalResult MessageDlgDef(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons, TModalResult defaultResult) {
  return MessageDlgCaption(QString(), msg, type, buttons, defaultResult);
}

// mtCustom has no icon and no caption of its own, hence the application's title; the single OK
// button is the struct's default.
void ShowMessage(const QString& msg) {
  TMessageBox b;
  b.Type = mtCustom;
  b.Caption = Application().Title;
  b.Text = msg;
  ShowMessageBox(b);
}

// The low hex digit of the flags picks the buttons and the next one the icon; unlisted values give
// an OK box and no icon. For example 0x123 is Yes/No/Cancel (0x3), the question icon (0x20) and
// the second button as default (0x100), so DefaultResult becomes mrNo.
int MessageBoxFlags(const QString& text, const QString& caption, int flags) {
  TMessageBox b;
  b.Text = text;
  b.Caption = caption.isEmpty() ? Application().Title : caption;
  switch (flags & 0xF) {
    case MB_OKCANCEL: b.Buttons = mbOKCancel; break;
    case MB_YESNOCANCEL: b.Buttons = mbYesNoCancel; break;
    case MB_YESNO: b.Buttons = mbYesNo; break;
    default: b.Buttons = mbOK; break;
  }
  switch (flags & 0xF0) {
    case MB_ICONERROR: b.Type = mtError; break;
    case MB_ICONQUESTION: b.Type = mtConfirmation; break;
    case MB_ICONWARNING: b.Type = mtWarning; break;
    case MB_ICONINFORMATION: b.Type = mtInformation; break;
    default: b.Type = mtCustom; break;
  }
  // The default button by position.
  std::vector<TModalResult> order;
  for (const auto& d : kButtons)
    if (b.Buttons & d.bit) order.push_back(d.result);
  const int pos = (flags & MB_DEFBUTTON3) == MB_DEFBUTTON3 ? 2 : (flags & MB_DEFBUTTON2) ? 1 : 0;
  // A position past the last button leaves mrNone, which makes the first button the default.
  if (pos < static_cast<int>(order.size())) b.DefaultResult = order[pos];
  return ShowMessageBox(b);   // the modal results are the Windows ids
}

// Does not return to the caller: whatever closes the box, the abort follows, so a check can call
// it without a return after it.
void Erro(const QString& msg, const QString& caption) {
  MessageDlgCaption(caption, msg, mtError, mbOK);
  rtl::Abort();
}

void Advertencia(const QString& msg, const QString& caption) {
  MessageDlgCaption(caption, msg, mtWarning, mbOK);
  rtl::Abort();
}

// ---------------------------------------------------------------------------------------------
namespace {
// Turns name|pattern pairs into Qt's form: "Text files (*.txt)|*.txt|All|*.*" becomes "Text files
// (*.txt);;All (*.*)". A name is cut at its own parenthesis so the pattern isn't shown twice, and
// a last part without a partner is dropped.
QString qtFilter(const QString& delphiFilter) {
  const QStringList parts = delphiFilter.split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString pat = parts[i + 1];
    pat.replace(';', ' ');
    QString name = parts[i];
    out << (name.contains('(') ? name.left(name.indexOf('(')).trimmed() : name) + " (" + pat + ")";
  }
  return out.join(QStringLiteral(";;"));
}
}  // namespace

bool TOpenDialog::Execute() {
  TFileDialogCall call;
  call.Save = save_;
  call.Title = Title;
  call.Filter = Filter;
  call.InitialDir = InitialDir;
  call.FileName = FileName;
  call.Multiselect = Multiselect;
  TWaitingForTheClerk clerk;
  if (Seams().FileDialog || SeamsActive()) {
    if (!Seams().FileDialog) {
      const QString msg = QStringLiteral("Diálogo de arquivo inesperado: %1").arg(Title);
      if (Seams().Unexpected) Seams().Unexpected(msg);
      return false;
    }
    if (!Seams().FileDialog(call) || call.Chosen.isEmpty()) return false;
    FileName = call.Chosen.first();
    Files = call.Chosen;
    return true;
  }
  Application();
  QString chosen;
  if (save_) {
    // Qt takes the starting folder and the suggested name as one path.
    chosen = QFileDialog::getSaveFileName(nullptr, Title, InitialDir.isEmpty() ? FileName : InitialDir + "/" + FileName,
                                          qtFilter(Filter));
    if (!chosen.isEmpty() && !DefaultExt.isEmpty() && !chosen.contains('.')) chosen += "." + DefaultExt;
  } else if (Multiselect) {
    Files = QFileDialog::getOpenFileNames(nullptr, Title, InitialDir, qtFilter(Filter));
    if (Files.isEmpty()) return false;
    chosen = Files.first();
  } else {
    chosen = QFileDialog::getOpenFileName(nullptr, Title, InitialDir, qtFilter(Filter));
  }
  if (chosen.isEmpty()) return false;
  FileName = chosen;
  if (Files.isEmpty()) Files = QStringList{chosen};
  return true;
}

// directory is read as well as written: without a root the real dialog starts there. It changes
// only when a folder was chosen.
bool SelectDirectory(const QString& caption, const QString& root, QString& directory) {
  TFileDialogCall call;
  call.Directory = true;
  call.Title = caption;
  call.InitialDir = root;
  TWaitingForTheClerk clerk;
  if (Seams().FileDialog || SeamsActive()) {
    if (!Seams().FileDialog || !Seams().FileDialog(call) || call.Chosen.isEmpty()) return false;
    directory = call.Chosen.first();
    return true;
  }
  Application();
  const QString d = QFileDialog::getExistingDirectory(nullptr, caption, root.isEmpty() ? directory : root);
  if (d.isEmpty()) return false;
  directory = d;
  return true;
}

namespace {

// Whether the desktop names a program for the kind of the file: the desktop's own opener starts even
// when none is set, and then fails out of sight. Where the desktop cannot be asked, its opener says.
bool DesktopHasProgramFor(const QString& file) {
  const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (query.isEmpty()) return true;
  QProcess p;
  p.start(query, {QStringLiteral("query"), QStringLiteral("default"), QMimeDatabase().mimeTypeForFile(file).name()});
  // Blocks the caller for up to three seconds. No answer in time counts as "cannot tell", so the
  // opener still gets its try.
  if (!p.waitForFinished(3000)) {
    p.kill();
    p.waitForFinished(1000);
    return true;
  }
  // Only a successful query with blank output means that no program is set; a failed query counts
  // as unknown and gives true.
  return p.exitCode() != 0 || !p.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

// The verb "print" goes to lp with the file alone. "runas", or any parameters, starts the file
// itself as a program. Everything else goes to the desktop's opener.
bool ShellExecute(const QString& verb, const QString& file, const QString& parameters, const QString& directory) {
  TShellCall call{verb, file, parameters, directory};
  if (Seams().Shell) return Seams().Shell(call);
  if (SeamsActive()) return true;   // tests never start programs
  if (verb.compare(QLatin1String("print"), Qt::CaseInsensitive) == 0) {
    const QString lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
    return !lp.isEmpty() && QProcess::startDetached(lp, {file}, directory);
  }
  if (verb.compare(QLatin1String("runas"), Qt::CaseInsensitive) == 0 || !parameters.isEmpty())
    return QProcess::startDetached(file, QProcess::splitCommand(parameters), directory);
  // Only existing regular files are checked; a folder goes straight to the opener.
  if (QFileInfo(file).isFile() && !DesktopHasProgramFor(file)) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

QString TClipboard::AsText() const {
  if (Seams().ClipboardGet) return Seams().ClipboardGet();
  Application();
  return QGuiApplication::clipboard()->text();
}

void TClipboard::SetAsText(const QString& text) {
  if (Seams().ClipboardSet) {
    Seams().ClipboardSet(text);
    return;
  }
  Application();
  QGuiApplication::clipboard()->setText(text);
}

// One shared object, created on the first call; it holds no text itself.
TClipboard& Clipboard() {
  static TClipboard c;
  return c;
}

// Opens no window: without a handler it accepts at once, and under active seams it answers as if
// cancelled.
bool TPrintDialog::Execute() {
  if (Seams().PrintDialog) return Seams().PrintDialog(*this);
  if (SeamsActive()) return false;
  return true;   // the default printer
}

}  // namespace ui
