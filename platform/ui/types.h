#pragma once
// Basic types of the window layer: modal results, close actions, key codes and shift states,
// colours, alignments and border styles, with the names the business windows use.
#include <QColor>
#include <QString>
#include <Qt>
#include <cstdint>
#include <functional>

namespace ui {

class TComponent;
class TControl;
class TForm;

// The sender of an event: the component whose event runs.
using TObject = TComponent;

using TNotifyEvent = std::function<void(TObject* Sender)>;

// Modal results (the numbers of the Windows dialog results, so that MessageBox answers compare too).
using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
                       mrYes = 6, mrNo = 7, mrAll = 8;
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using enum TCloseAction;

// Keys: Qt key codes under the Delphi names. Key_Enter (keypad) reaches handlers as VK_RETURN.
using Word = int;
constexpr Word VK_RETURN = Qt::Key_Return, VK_ESCAPE = Qt::Key_Escape, VK_TAB = Qt::Key_Tab,
               VK_BACK = Qt::Key_Backspace, VK_INSERT = Qt::Key_Insert, VK_DELETE = Qt::Key_Delete,
               VK_UP = Qt::Key_Up, VK_DOWN = Qt::Key_Down, VK_LEFT = Qt::Key_Left, VK_RIGHT = Qt::Key_Right,
               VK_HOME = Qt::Key_Home, VK_END = Qt::Key_End, VK_PRIOR = Qt::Key_PageUp, VK_NEXT = Qt::Key_PageDown,
               VK_SPACE = Qt::Key_Space, VK_F1 = Qt::Key_F1, VK_F2 = Qt::Key_F2, VK_F3 = Qt::Key_F3,
               VK_F4 = Qt::Key_F4, VK_F5 = Qt::Key_F5, VK_F6 = Qt::Key_F6, VK_F7 = Qt::Key_F7,
               VK_F8 = Qt::Key_F8, VK_F9 = Qt::Key_F9, VK_F10 = Qt::Key_F10, VK_F11 = Qt::Key_F11,
               VK_F12 = Qt::Key_F12;

// Shift state of a key event.
struct TShiftState {
  bool ssShift = false, ssCtrl = false, ssAlt = false;
  static TShiftState from(Qt::KeyboardModifiers m) {
    return {m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::ControlModifier), m.testFlag(Qt::AltModifier)};
  }
  bool empty() const { return !ssShift && !ssCtrl && !ssAlt; }
};

using TKeyEvent = std::function<void(TObject* Sender, Word& Key, TShiftState Shift)>;
// Key press: the character (13 Enter, 27 Esc, 8 Backspace); setting it to 0 swallows it.
using TKeyPressEvent = std::function<void(TObject* Sender, QChar& Key)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// Colours: RGB values as 0x00BBGGRR (Delphi's order) and the system colours with the high bit set.
using TColor = int32_t;
constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF;
constexpr TColor clWindow = static_cast<TColor>(0x80000005), clWindowText = static_cast<TColor>(0x80000008),
                 clMenu = static_cast<TColor>(0x80000004), clBtnFace = static_cast<TColor>(0x8000000F),
                 clInfoBk = static_cast<TColor>(0x80000018), clHighlight = static_cast<TColor>(0x8000000D),
                 clHighlightText = static_cast<TColor>(0x8000000E), clNone = 0x1FFFFFFF,
                 clDefault = 0x20000000;
// The colour as drawn (system colours map to fixed values, the same on every machine).
QColor ToQColor(TColor c);

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
using enum TAlignment;
// Alignment of a control inside its parent (Delphi's Align): alTop, alBottom, alLeft and alRight take
// the whole side in creation order, alClient the rest.
enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
using enum TAlign;
enum class TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using enum TBorderStyle;
enum class TPosition { poDesigned, poScreenCenter, poMainFormCenter, poOwnerFormCenter };
using enum TPosition;
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
using enum TWindowState;
enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
using enum TEditCharCase;
enum class TCursor { crDefault, crHourGlass, crSQLWait, crArrow, crHandPoint };
using enum TCursor;

// A shortcut: a Qt key code combined with the Qt modifier bits (0 = none).
using TShortCut = int;
TShortCut ShortCut(Word key, TShiftState shift = {});
// "Ins", "Insert", "Ctrl+S", "Esc", "Ctrl+F4", "Alt+F4", "Ctrl+Ins", "Ctrl+Enter", "Alt+Enter", "Enter",
// "Ctrl+Del", "F3", "Shift+Tab"... ; 0 for an empty or unknown text.
TShortCut TextToShortCut(const QString& text);
QString ShortCutToText(TShortCut sc);

}  // namespace ui
