#pragma once
// Listings of what a list window's grid shows: one header label and one data text per column, side by
// side with a blank between them; a column is never narrower than its title, and a value cut at its
// column's edge ends in "…". A listing too wide for portrait turns to landscape once, and columns that
// still do not fit are left out.
//
//   TF_Listagem rel;
//   rel.CriaRelatorio(DBGrid1);
//   rel.QRLabel1->Caption = "Listagem " + Caption();
//   rel.Preview();
#include "core/f_relatorio.h"
#include "platform/ui/dbgrid.h"

// Moves the footer's date and page number when a listing turns to landscape.
constexpr double kDeslocamentoPaisagem = 328;
// The blank between two columns of a listing (a right-aligned amount next to a date would run into it).
constexpr double kEspacoColunas = 8;

class TF_Listagem : public TF_Relatorio_Default {
 public:
  TF_Listagem();
  rpt::TReportBand* QRBand3 = nullptr;   // column header
  rpt::TReportBand* QRBand1 = nullptr;   // detail
  // From a classic grid: its visible columns; labels take the title's alignment, texts the column's.
  void CriaRelatorio(ui::TDBGrid* Grid);
};

// The kind of grid-pack view a second-generation listing reads.
enum class TVisaoGrid { vgTabela, vgBandas };

class TF_Listagem5 : public TF_Relatorio_Default5 {
 public:
  TF_Listagem5();
  rpt::TReportBand* QRBand3 = nullptr;
  rpt::TReportBand* QRBand1 = nullptr;
  // From a classic grid: every column.
  void CriaRelatorio(ui::TDBGrid* Grid);
  // From a grid-pack view: a table view prints every column, hidden ones too; a banded view only the
  // visible ones. Numbers, texts and dates are right-aligned.
  void CriaRelatorio(ui::TcxGrid* View, TVisaoGrid Tipo);
};

namespace listagem {
struct TColunaListagem {
  QString Caption;
  QString FieldName;
  int Width = 64;
  rpt::TAlignment TitleAlignment = rpt::TAlignment::taLeftJustify;
  rpt::TAlignment Alignment = rpt::TAlignment::taLeftJustify;
};
// Adds the columns to a listing's header and detail bands with the landscape switch; returns the
// number of columns printed.
int MontaColunas(TF_Relatorio_Default& rel, rpt::TReportBand* cabecalho, rpt::TReportBand* detalhe,
                 const std::vector<TColunaListagem>& colunas);
}  // namespace listagem
