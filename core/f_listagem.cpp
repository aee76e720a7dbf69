// The listings built from a grid's columns.
#include "core/f_listagem.h"

#include <algorithm>
#include <cmath>

#include "platform/db/dataset.h"

namespace {

// Lays out a printed listing from the columns of a screen grid. The CriaRelatorio methods take the
// data set from the grid, turn its columns into TColunaListagem records and hand them to
// MontaColunas, which places a title label and a data text for them from left to right. The
// constructors create both bands through Bandas, so these exist before columns are added. A null
// grid, or one without a data set, leaves the bands without columns.
rpt::TAlignment Alinhamento(ui::TAlignment a) {
  switch (a) {
    case ui::taRightJustify: return rpt::TAlignment::taRightJustify;
    case ui::taCenter: return rpt::TAlignment::taCenter;
    default: return rpt::TAlignment::taLeftJustify;
  }
}

QString Titulo(const ui::TColumn* c) {
  // The column's own title wins, then the field's display label, then the field's name; without a
  // field, the column's FieldName remains.
  if (!c->Title.isEmpty()) return c->Title;
  if (db::TField* f = c->Field()) return f->DisplayLabel.isEmpty() ? f->FieldName() : f->DisplayLabel;
  return c->FieldName;
}

// The grid's columns: the declared ones, or the grid's own (one per field) when none is declared.
std::vector<ui::TColumn*> Colunas(ui::TDBGrid* g, bool soVisiveis) {
  // If columns are declared but all hidden, soVisiveis gives an empty list and not the fallback.
  // The pointers still belong to the grid.
  std::vector<ui::TColumn*> r;
  if (g->Columns().Count() > 0) {
    for (int i = 0; i < g->Columns().Count(); ++i)
      if (!soVisiveis || g->Columns()[i]->Visible) r.push_back(g->Columns()[i]);
  } else {
    for (int i = 0; i < g->VisibleColumnCount(); ++i) r.push_back(g->VisibleColumn(i));
  }
  return r;
}

bool Numerico(db::TFieldType t) {
  return t == db::TFieldType::ftInteger || t == db::TFieldType::ftFloat || t == db::TFieldType::ftCurrency;
}

void Bandas(rpt::TReport& r, rpt::TReportBand*& cab, rpt::TReportBand*& det) {
  cab = r.ColumnHeaderBand();
  cab->Name = QStringLiteral("QRBand3");
  cab->Height = 20;
  cab->Frame.DrawBottom = true;
  det = r.DetailBand();
  det->Name = QStringLiteral("QRBand1");
  det->Height = 17;
}

}  // namespace

namespace listagem {

int MontaColunas(TF_Relatorio_Default& rel, rpt::TReportBand* cab, rpt::TReportBand* det,
                 const std::vector<TColunaListagem>& colunas) {
  int impressas = 0;
  double proximo = 0;
  for (const TColunaListagem& c : colunas) {
    auto* label = cab->AddLabel(c.Caption, proximo, 2);
    label->AutoSize = false;
    label->SetBold(true);
    // The column is as wide as the grid's, and never narrower than its whole title in bold.
    label->Width = std::max<double>(c.Width, std::ceil(rpt::TextWidth(label->Font, c.Caption)) + 2);
    label->Transparent = true;
    label->Alignment = c.TitleAlignment;
    auto* texto = det->AddDBText(c.FieldName, label->Left, 0, label->Width);
    texto->AutoSize = false;
    texto->Alignment = c.Alignment;
    texto->MarkCut = true;
    // The first column that overflows a portrait page turns it to landscape. The orientation test
    // keeps this from happening twice, so the heading parts are shifted a single time.
    if (texto->Right() > det->Width() && rel.Page.Orientation == rpt::TOrientation::Portrait) {
      rel.Page.Orientation = rpt::TOrientation::Landscape;
      for (rpt::TReportComponent* m : {static_cast<rpt::TReportComponent*>(rel.QRLabel5),
                                       static_cast<rpt::TReportComponent*>(rel.QRSysData1),
                                       static_cast<rpt::TReportComponent*>(rel.QRLabel6),
                                       static_cast<rpt::TReportComponent*>(rel.QRSysData2)})
        m->Left += kDeslocamentoPaisagem;
    }
    // Tested again because the turn may have made room. A column that still does not fit leaves
    // both bands and proximo stays put, so a later, narrower column can take the space.
    if (texto->Right() > det->Width()) {
      cab->Remove(label);
      det->Remove(texto);
      continue;
    }
    proximo = label->Right() + kEspacoColunas;
    ++impressas;
  }
  return impressas;
}

}  // namespace listagem

TF_Listagem::TF_Listagem() {
  Name = QStringLiteral("F_Listagem");
  Bandas(*this, QRBand3, QRBand1);
}

void TF_Listagem::CriaRelatorio(ui::TDBGrid* Grid) {
  if (!Grid) return;
  DataSet = Grid->DataSet();
  if (!DataSet) return;
  std::vector<listagem::TColunaListagem> cols;
  for (ui::TColumn* c : Colunas(Grid, true))
    cols.push_back({Titulo(c), c->FieldName, c->ShownWidth(), Alinhamento(c->TitleAlignment), Alinhamento(c->ShownAlignment())});
  listagem::MontaColunas(*this, QRBand3, QRBand1, cols);
}

TF_Listagem5::TF_Listagem5() {
  Name = QStringLiteral("F_Listagem5");
  Bandas(*this, QRBand3, QRBand1);
}

namespace {
// Unlike TF_Listagem, which copies the grid's alignments, this derives one alignment from the
// field's type and uses it for title and data alike.
void CriaListagem5(TF_Listagem5& rel, ui::TDBGrid* grid, bool soVisiveis, bool visao) {
  if (!grid) return;
  rel.DataSet = grid->DataSet();
  if (!rel.DataSet) return;
  std::vector<listagem::TColunaListagem> cols;
  for (ui::TColumn* c : Colunas(grid, soVisiveis)) {
    bool direita = false;
    if (db::TField* f = c->Field()) {
      const db::TFieldType t = f->DataType();
      // With visao, texts and dates go to the right as well; a column without a field stays on the
      // left.
      direita = Numerico(t) || (visao && (t == db::TFieldType::ftString || t == db::TFieldType::ftDateTime));
    }
    const rpt::TAlignment a = direita ? rpt::TAlignment::taRightJustify : rpt::TAlignment::taLeftJustify;
    cols.push_back({Titulo(c), c->FieldName, c->ShownWidth(), a, a});
  }
  listagem::MontaColunas(rel, rel.QRBand3, rel.QRBand1, cols);
}
}  // namespace

// Hidden columns are printed too, since soVisiveis is false.
void TF_Listagem5::CriaRelatorio(ui::TDBGrid* Grid) { CriaListagem5(*this, Grid, false, false); }

void TF_Listagem5::CriaRelatorio(ui::TcxGrid* View, TVisaoGrid Tipo) {
  // Hidden columns are left out for vgBandas alone; other values of Tipo print them.
  CriaListagem5(*this, View, Tipo == TVisaoGrid::vgBandas, true);
}
