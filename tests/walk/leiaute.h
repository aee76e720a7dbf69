#pragma once
// What a clerk sees of a window, checked on its widgets as they are laid out: the rules every window
// the walk reaches keeps, at its own size and on a screen of 1280 x 800.
//
//   overlap      no visible control overlaps a visible sibling
//   clipped      no visible control runs past its parent (past a group box's caption line and frame)
//   off-screen   the window fits a screen of 1280 x 800
//   scrolled     a page scrolls only where the window, grown to the screen, still could not show it
//   caption      every label, button, check box and group caption fits its control, and a panel's
//                caption is covered by none of its controls
//   crowded      a label's text keeps a few pixels from the text of the label beside it
//   tabs         every tab of a page control shows its whole caption, none behind scroll arrows
//   blank        no button in sight is drawn blank (neither caption nor picture)
//   keys         every Alt key of the enabled buttons in sight belongs to one of them only
//   radio-items  every item of a radio group is visible, whole, inside the group
//   money        money (two-decimal numbers, and numbers of no known scale named as amounts, a sum
//                the engine types as an integer too) reads "#,##0.00", right-aligned, in edits and
//                grids, after a currency's symbol and a blank when the value is in another currency
//                ("US$ 1.234,56"); so does money written into a label (right-aligned when it shows the
//                value alone), and no label shows a number of two decimals written otherwise
//                ("1234,56", "0.00"). An amount the clerk cannot type (a read-only grid or edit, a
//                text) is never blank on a row it shows, but where the window's rules keep it empty
//   header       every grid header shows its whole caption (a caption, not the field's name), and
//                each column its widest value up to the grid's cap
//   grow         the window's main grid or page control takes the room the window gains when the
//                clerk enlarges it
//   footer       a grid's footer sums are in sight, under their columns, clear of the scroll bar
//   columns      a plain table (of the host program's own windows) shows every column in sight at the
//                window's own size, each as wide as its title and its widest value
//
// And on a printed page (a report in the preview):
//
//   report-overlap  no two printed texts overlap
//   report-column   no printed text is cut at the edge of its column, nor runs off the sheet
#include <QString>
#include <QWidget>
#include <vector>

#include "platform/report/report.h"

namespace leiaute {

struct Falta {
  QString janela;     // the window's name
  QString controle;   // the control's path of names below the window
  QString regra;      // one of the rules above
  QString detalhe;    // what was measured
};

// The faults of the window as it is shown now (only what is visible is looked at).
std::vector<Falta> VerificaLeiaute(QWidget* janela);

// The faults of a report's pages; janela names the report.
std::vector<Falta> VerificaRelatorio(const QString& janela, const rpt::TPageList& paginas);

// The screen the windows are checked against.
constexpr int kLarguraTela = 1280, kAlturaTela = 800;

}  // namespace leiaute
