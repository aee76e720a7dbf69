// The inconsistency list of a title's slip attempt.
#include "receivables/u_titulo_receber_inconsistencias.h"

#include "platform/ui/anchors.h"
#include "receivables/u_titulo_receber_novo.h"

// Shows the stored problems of one title in a read-only grid. The constructor prepares the query
// and the grid without opening anything; FormShow takes the key from the current row of the titles
// receivable list and opens the query with it. The list must therefore stand on the wanted title
// before this window is shown.
TF_Titulo_Receber_Inconsistencias* F_Titulo_Receber_Inconsistencias = nullptr;

TF_Titulo_Receber_Inconsistencias::TF_Titulo_Receber_Inconsistencias(ui::TComponent* AOwner)
    : TCF_DetailGrid7(AOwner, QStringLiteral("F_Titulo_Receber_Inconsistencias")) {
  F_Titulo_Receber_Inconsistencias = this;
  SetCaption(QStringLiteral("Detalhes Inconsistência"));
  resize(640, 360);
  B_Novo->SetVisible(false);
  B_Grava->SetVisible(false);
  B_Sair->SetBounds(0, 0, 80, 40);
  Q_Inconsistencias = Make<db::TQuery>();
  Q_Inconsistencias->Name = QStringLiteral("Q_Inconsistencias");
  Q_Inconsistencias->SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4049*/ id_titulo_receb_inconsistencia, sequencial_titulo_receber, mensagem\n"
      "  FROM KOLVA_FIN.titulo_receb_inconsistencia\n"
      " WHERE sequencial_titulo_receber = :SEQUENCIAL_TITULO_RECEBER\n"
      " ORDER BY id_titulo_receb_inconsistencia"));
  Q_Inconsistencias->ReadOnly = true;
  DS_Inconsistencias = Make<db::TDataSource>(Q_Inconsistencias);
  grdInconsistencias = new ui::TDBGrid(this, QStringLiteral("grdInconsistencias"));
  grdInconsistencias->SetBounds(0, 44, 640, 310);
  grdInconsistencias->SetDataSource(DS_Inconsistencias);
  grdInconsistencias->SetReadOnly(true);
  ui::TColumn* c = grdInconsistencias->Columns().Add(QStringLiteral("MENSAGEM"), QStringLiteral("Inconsistência"), 620);
  c->TitleAlignment = ui::taCenter;
  // Each message is shown whole, over as many lines as it needs; the user may still resize a row.
  grdInconsistencias->setWordWrap(true);
  // The main area takes the room the window gains when the clerk enlarges it.
  ui::TakesTheRoom(grdInconsistencias);
}

TF_Titulo_Receber_Inconsistencias::~TF_Titulo_Receber_Inconsistencias() {
  // Cleared only while it still names this window, so that destroying an older window does not
  // drop the pointer to a newer one.
  if (F_Titulo_Receber_Inconsistencias == this) F_Titulo_Receber_Inconsistencias = nullptr;
}

void TF_Titulo_Receber_Inconsistencias::FormShow(ui::TObject* Sender) {
  TCF_DetailGrid7::FormShow(Sender);
  Q_Inconsistencias->Close();
  // Stays null when the list is missing or closed. In SQL a comparison with null matches no row,
  // so the window then opens empty instead of failing.
  rtl::Variant titulo;
  if (F_Titulo_Receber_Novo && F_Titulo_Receber_Novo->Q_Titulo_Receber->Active())
    titulo = F_Titulo_Receber_Novo->Q_Titulo_Receber->FieldValue(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"));
  Q_Inconsistencias->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).SetValue(titulo);
  Q_Inconsistencias->Open();
  // Row heights depend on the wrapped messages, so they can be computed only once the rows are
  // loaded.
  grdInconsistencias->resizeRowsToContents();
}
