// A listing of 1,000 titles of the embedded database rendered to a PDF file; prints the time taken
// (the target is under 2 s).
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "platform/rtl/datetime.h"
#include "bench/common/curto.h"

// Fills a small table, lays out a report over a query of it and times the export to PDF. Filling
// the table, opening the query and building the bands all come before the clock starts, so the
// figure covers ExportToPdf alone. The report holds a pointer to the query, which is declared
// first and so outlives it.
int main(int argc, char** argv) {
  // Qt reads this variable when the application object is built, so it must be set before that. A
  // platform already chosen in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  db::TDatabase database;
  database.SetDatabaseName(QStringLiteral("Data_Base"));
  database.Open();
  {
    db::TQuery ddl;
    ddl.SQL.SetText(QStringLiteral(
        "CREATE TABLE TITULO (ID NUMBER(10) PRIMARY KEY, CLIENTE VARCHAR2(40), VALOR NUMBER(15,2), VENCIMENTO DATE)"));
    ddl.ExecSQL();
    db::TQuery ins;
    ins.SQL.SetText(QStringLiteral("INSERT INTO TITULO (ID, CLIENTE, VALOR, VENCIMENTO) VALUES (:ID, :CLIENTE, :VALOR, :VENCIMENTO)"));
    // One transaction around all the inserts avoids a commit for each row.
    database.StartTransaction();
    for (int i = 1; i <= Tamanho(1000, 50); ++i) {
      ins.ParamByName(QStringLiteral("ID")).SetAsInteger(i);
      // The remainder gives 37 different names, numbered 0 to 36; row 37 gets number 0.
      ins.ParamByName(QStringLiteral("CLIENTE")).SetAsString(QStringLiteral("CLIENTE NUMERO %1 LTDA").arg(i % 37));
      // Amounts run from 13.27 to 13270.00 for 1000 rows, adding up to 6,641,635.00.
      ins.ParamByName(QStringLiteral("VALOR")).SetAsFloat(i * 13.27);
      // Adding i moves the date by days: row 1 falls on 2 January 2025.
      ins.ParamByName(QStringLiteral("VENCIMENTO")).SetAsDateTime(rtl::EncodeDate(2025, 1, 1) + i);
      ins.ExecSQL();
    }
    database.Commit();
  }
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("SELECT ID, CLIENTE, VALOR, VENCIMENTO FROM TITULO ORDER BY ID"));
  q.Open();

  rpt::TReport r;
  r.DataSet = &q;
  r.TitleBand()->AddLabel(QStringLiteral("Relação de Títulos"), 0, 0)->SetFontSize(14);
  auto* ch = r.ColumnHeaderBand();
  const char* heads[] = {"Chave", "Cliente", "Valor", "Vencimento"};
  // These are the left edges of the detail fields below as well; a column must be moved in both
  // places.
  const double lefts[] = {0, 70, 330, 450};
  for (int i = 0; i < 4; ++i) ch->AddLabel(QString::fromUtf8(heads[i]), lefts[i], 0)->SetBold(true);
  auto* d = r.DetailBand();
  d->AddDBText(QStringLiteral("ID"), 0, 0, 60);
  d->AddDBText(QStringLiteral("CLIENTE"), 70, 0, 250);
  auto* v = d->AddDBText(QStringLiteral("VALOR"), 330, 0, 100);
  v->DisplayFormat = QStringLiteral(",0.00");
  v->Alignment = rpt::TAlignment::taRightJustify;
  d->AddDBText(QStringLiteral("VENCIMENTO"), 450, 0, 100)->DisplayFormat = QStringLiteral("dd/mm/yyyy");
  auto* sum = r.SummaryBand()->Add<rpt::TRDBCalc>();
  sum->DataField = QStringLiteral("VALOR");
  sum->DisplayFormat = QStringLiteral(",0.00");
  // Same left edge and width as the VALOR field, so the total stands under the amounts.
  sum->SetBounds(330, 0, 100, 17);
  auto* f = r.PageFooterBand();
  f->AddLabel(QStringLiteral("Emissão:"), 0, 0);
  f->AddSysData(rpt::TSysDataType::sdDateTime, 60, 0);
  f->AddSysData(rpt::TSysDataType::sdPageNofM, 600, 0)->Caption = QStringLiteral("Página: ");

  // The directory and the PDF in it are removed when main returns.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("listing.pdf"));
  QElapsedTimer t;
  t.start();
  r.ExportToPdf(file);
  const double secs = t.nsecsElapsed() / 1e9;
  // The page count is taken after the export. The printed mark uses 0.1 s, while the exit code
  // below uses 2.0 s, so a run of 0.5 s is marked against the first limit only.
  std::printf("1000-row listing to PDF: %d pages in %.3f s (goal < 0.1 s; old target 2 s)%s\n", r.PageCount(), secs, MarcaAlvo(secs >= 0.1));
  return AcimaDoAlvo(secs, 2.0) ? 1 : 0;
}
