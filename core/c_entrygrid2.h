#pragma once
// TF_EntryGrid2: the base of the list windows. It reads the user's rights when it shows, remembers the
// initial SQL of the filtered query so that the filter builder always starts from it, sorts by a
// clicked column title (toggling the direction), prints the visible grid as a listing and refreshes
// one row from the database. New, Edit and Delete belong to each descendant, which binds them to its
// detail window's operations:
//
//   void B_NovoClick(ui::TObject*) { F_Contrato_Detalhe->NovoRegistro(Q_Contrato); }
#include <QString>
#include <QStringList>

#include "platform/db/query.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/form.h"
#include "platform/ui/menus.h"

class TF_EntryGrid2 : public ui::TForm {
 public:
  explicit TF_EntryGrid2(ui::TComponent* AOwner, const QString& name = QStringLiteral("F_EntryGrid2"));
  ~TF_EntryGrid2() override;

  db::TQuery* MainTable = nullptr;
  db::TQuery* MainTableFiltro = nullptr;
  QString SQL_INICIAL_Filtro;
  QString ULTIMO_CRITERIO_Filtro;
  QString ULTIMO_ORDER_BY_Filtro;
  QString ULTIMA_CONDICAO_EXTRA;
  bool NO_Insert = false, NO_Update = false, NO_Delete = false;
  ui::TDBGrid* Grid = nullptr;
  ui::TcxGrid* cxGridTV = nullptr;
  ui::TcxGrid* cxGridBandTV = nullptr;
  rpt::TReport* Report = nullptr;
  QStringList ReportFields;
  QString Log_Kolva;

  ui::TPanel* Panel_ToolBar = nullptr;
  ui::TToolBar* ToolBar1 = nullptr;
  ui::TSpeedButton* B_Novo = nullptr;
  ui::TSpeedButton* B_Altera = nullptr;
  ui::TSpeedButton* B_Exclui = nullptr;
  ui::TSpeedButton* B_Filtro = nullptr;
  ui::TSpeedButton* B_Print = nullptr;
  ui::TSpeedButton* B_Sair = nullptr;
  ui::TPopupMenu* PopupMenu1 = nullptr;
  ui::TMenuItem *Novo1 = nullptr, *Altera1 = nullptr, *Exclui1 = nullptr, *Filtro1 = nullptr,
                *Imprime1 = nullptr, *Sair1 = nullptr, *Permisses1 = nullptr;

  void SetMaintableFiltro(db::TQuery* Query) { MainTableFiltro = Query; }
  QString GetSQLPrincipal() const { return SQL_INICIAL_Filtro; }
  QString GetCriterioFiltro() const { return ULTIMO_CRITERIO_Filtro; }
  // Runs the filter builder hidden with Condicao as the extra condition.
  void AplicaFiltro(const QString& Condicao);
  // Refreshes the current row of MainTable from the database; nothing is written and other pending
  // changes of MainTable stay pending.
  void AtualizaValueFields(const QString& pChaveUnica);

  void FormShow(ui::TObject* Sender) override;
  void FormDestroy(ui::TObject* Sender) override;
  void FormKeyPress(ui::TObject* Sender, QChar& Key) override;
  virtual void B_NovoClick(ui::TObject*) {}
  virtual void B_AlteraClick(ui::TObject*) {}
  virtual void B_ExcluiClick(ui::TObject*) {}
  virtual void B_FiltroClick(ui::TObject* Sender);
  virtual void B_PrintClick(ui::TObject* Sender);
  virtual void B_SairClick(ui::TObject*) { Close(); }
  // Title click: sorts by the column, toggling ascending and descending.
  virtual void OnCliqueTitulo(ui::TColumn* Column);

 private:
  void Filtra(bool oculto, const QString& condicao);
};

// Sorts a column's dataset by its field, ascending (the grid is not used).
void OrdenaQuery(ui::TDBGrid* Grid, ui::TColumn* Column);

namespace entrygrid {
// The SQL after a title click on a field (toggle: the direction switches on a second click).
QString OrdenaTexto(const QString& S, const QString& campo, bool alterna);
}  // namespace entrygrid
