// Reports over datasets of the embedded database, rendered to PDF and read back with poppler.
#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QRegularExpression>
#include <QImage>
#include <QPrinter>
#include <cmath>

#include "platform/report/pdf.h"
#include "platform/report/render_p.h"
#include "platform/report/report.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "report_fixture.h"
#include "tests/common/limite_arquivo.h"

using namespace rpt;
using namespace rpt_test;

namespace {

// A listing of TITULO: column heads, one line per title, the total, and a footer with the print date
// and "Página: n de m".
struct Listing {
  TReport r;
  // Points at a component inside the summary band of this struct's own report, so it must not be
  // used once the Listing is gone.
  TRDBCalc* total = nullptr;
  // Only describes the bands; no row is read and no page laid out until a test exports or prepares
  // the report. The dataset may therefore still be closed here. It is kept as a plain pointer and
  // has to outlive every run of the report.
  explicit Listing(db::TDataSet* ds) {
    r.DataSet = ds;
    r.Title = QStringLiteral("Títulos");
    r.TitleBand()->AddLabel(QStringLiteral("Relação de Títulos"), 0, 0)->SetFontSize(14);
    auto* ch = r.ColumnHeaderBand();
    // The first entry names the pair type, and the other braces convert to it. The left positions
    // 0, 80 and 420 repeat those of the ID, CLIENTE and VENCIMENTO fields in the detail band, so
    // moving a column means changing both places.
    for (auto [caption, left] : {std::pair{"Chave", 0}, {"Cliente", 80}, {"Vencimento", 420}}) {
      auto* l = ch->AddLabel(QString::fromUtf8(caption), left, 2);
      l->SetBold(true);
    }
    // Added apart from the loop because this heading is right-aligned over numbers. A fixed box
    // from 300 to 400, the same as the VALOR field and the total, makes all three end at 400; the
    // listing test measures that edge for the heading and the first value.
    auto* valor = ch->AddLabel(QStringLiteral("Valor"), 300, 2);
    valor->AutoSize = false;
    valor->Width = 100;
    valor->Alignment = TAlignment::taRightJustify;
    valor->SetBold(true);
    ch->Frame.DrawBottom = true;
    auto* d = r.DetailBand();
    d->AddDBText(QStringLiteral("ID"), 0, 1, 70);
    d->AddDBText(QStringLiteral("CLIENTE"), 80, 1, 200);
    auto* v = d->AddDBText(QStringLiteral("VALOR"), 300, 1, 100);
    v->Alignment = TAlignment::taRightJustify;
    // The leading comma asks for thousands separators: 1260 prints as 1.260,00 and 10.5 as 10,50.
    // The tests search for exactly these forms.
    v->DisplayFormat = QStringLiteral(",0.00");
    d->AddDBText(QStringLiteral("VENCIMENTO"), 420, 1, 100)->DisplayFormat = QStringLiteral("dd/mm/yyyy");
    auto* s = r.SummaryBand();
    s->AddLabel(QStringLiteral("Total:"), 200, 4);
    // No ResetGroup is set, so the sum runs over the whole report instead of starting again at a
    // group.
    total = s->Add<TRDBCalc>();
    total->DataField = QStringLiteral("VALOR");
    total->DisplayFormat = QStringLiteral(",0.00");
    total->SetBounds(300, 4, 100, 17);
    total->AutoSize = false;
    total->Alignment = TAlignment::taRightJustify;
    auto* f = r.PageFooterBand();
    f->AddLabel(QStringLiteral("Emissão:"), 0, 4);
    f->AddSysData(TSysDataType::sdDateTime, 70, 4);
    auto* page = f->AddSysData(TSysDataType::sdPageNofM, 600, 4);
    // The caption is a prefix to the system value, so page 1 of 3 reads "Página: 1 de 3".
    page->Caption = QStringLiteral("Página: ");
  }
};

}  // namespace

TEST_F(ReportDb, ListingOfADatasetPrintsEveryRowHeadsOnEveryPageAndTheTotal) {
  // With the default perClient of 1000000, (id - 1) / 1000000 + 1 is 1 for each of the 120 rows,
  // so they all carry "CLIENTE 1".
  makeTitles(120);
  auto q = query(QStringLiteral("SELECT ID, CLIENTE, VALOR, VENCIMENTO FROM TITULO ORDER BY ID"));
  q->Open();
  // Opening stands on record 1 and moving by 4 gives record 5, the number RecNo must still return
  // after the export.
  q->MoveBy(4);   // the listing leaves the grid's record where it was
  Listing l(q.get());
  const QString file = pdf(QStringLiteral("listing.pdf"));
  l.r.ExportToPdf(file);

  const int pages = l.r.PageCount();
  // At least three pages, so the checks below also cover a middle page, which is neither first nor
  // last.
  ASSERT_GT(pages, 2);
  EXPECT_EQ(pdfPages(file), pages);
  QSizeF size = pdfPageSize(file);
  // A4 in points: 210 mm / 25.4 * 72 = 595.3 and 297 mm gives 841.9.
  EXPECT_NEAR(size.width(), 595.3, 1.0);
  EXPECT_NEAR(size.height(), 841.9, 1.0);

  const QString text = pdfText(file);
  // The title band prints once for the report, while the column heads repeat on each page. The
  // count of "CLIENTE 1" is case-sensitive, so the heading "Cliente" does not add to the 120 rows.
  EXPECT_EQ(countOf(text, QStringLiteral("Relação de Títulos")), 1);
  EXPECT_EQ(countOf(text, QStringLiteral("Vencimento")), pages);
  EXPECT_EQ(countOf(text, QStringLiteral("CLIENTE 1")), 120);
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\n\\s*1\\s+CLIENTE 1\\s+10,50\\s+05/03/2025"))));
  // Title 120 falls due 119 days after 05/03/2025, which is 02/07/2025, and its value is 120 *
  // 10.5 = 1260.
  const QString lastDue = rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), rtl::EncodeDate(2025, 3, 5) + 119);
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\n\\s*120\\s+CLIENTE 1\\s+1\\.260,00\\s+") + lastDue)));
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Total:\\s+76\\.230,00"))));   // 10,5 * (1 + ... + 120)
  EXPECT_TRUE(text.contains(QStringLiteral("Emissão:")));
  EXPECT_TRUE(text.contains(rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), rtl::Date())));
  for (int p = 1; p <= pages; ++p)
    EXPECT_TRUE(pdfText(file, p).contains(QStringLiteral("Página: %1 de %2").arg(p).arg(pages))) << p;
  // Rows are not cut between pages: every page but the last is full, the footer at the bottom margin.
  auto words = pdfWords(file);
  // findWord gives the first match in page order, so this is the footer of page 1. The pointers
  // found here lead into the vector and hold only while words is left unchanged.
  const Word* footer = findWord(words, QStringLiteral("Emissão:"));
  ASSERT_TRUE(footer);
  // The 10 mm bottom margin is about 28.3 points, so the text should end near 841.9 - 28.3 - 4 =
  // 809.5. The tolerance of 6 leaves room for the line height of the font.
  EXPECT_NEAR(footer->box.bottom(), 841.9 - pt(mm(10)) - 4, 6);
  // Right-aligned values end at the box's right edge, left-aligned texts start at its left.
  const Word* value = findWord(words, QStringLiteral("10,50"));
  const Word* head = findWord(words, QStringLiteral("Valor"));
  // The capitals matter: "CLIENTE" finds the data of the first row, not the heading "Cliente".
  const Word* client = findWord(words, QStringLiteral("CLIENTE"));
  ASSERT_TRUE(value && head && client);
  // Margin plus box edge: 10 mm is about 37.8 units, so (37.8 + 400) * 72 / 96 = 328.3 points. The
  // heading shares the same edge, and the client text starts at (37.8 + 80) * 0.75 = 88.3.
  EXPECT_NEAR(value->box.right(), pt(mm(10) + 400), 1.0);
  EXPECT_NEAR(head->box.right(), pt(mm(10) + 400), 1.0);
  EXPECT_NEAR(client->box.left(), pt(mm(10) + 80), 1.0);

  EXPECT_EQ(q->RecNo(), 5);
  // The report must hand the dataset back with its controls enabled, or a grid bound to it would
  // stay frozen after printing.
  EXPECT_FALSE(q->ControlsDisabled());
}

TEST_F(ReportDb, ListingHonoursTheFilterOfItsDataset) {
  makeTitles(10);
  auto q = query(QStringLiteral("SELECT ID, CLIENTE, VALOR, VENCIMENTO FROM TITULO ORDER BY ID"));
  q->Open();
  // Keeps the even IDs. Title 1 alone has the value 10,50, so its absence below shows that odd
  // rows were skipped, and 21,00 is title 2. The total must follow the filter as well.
  q->OnFilterRecord = [](db::TDataSet& ds) { return ds.FieldByName(QStringLiteral("ID")).AsInteger() % 2 == 0; };
  q->SetFiltered(true);
  Listing l(q.get());
  const QString file = pdf(QStringLiteral("filtered.pdf"));
  l.r.ExportToPdf(file);
  const QString text = pdfText(file);
  EXPECT_FALSE(text.contains(QStringLiteral("10,50")));
  EXPECT_TRUE(text.contains(QStringLiteral("21,00")));
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Total:\\s+315,00"))));   // 10,5 * (2+4+6+8+10)
}

TEST_F(ReportDb, EmptyDatasetPrintsOnePageWithHeadsAndAZeroTotal) {
  // Creates the table without rows: the insert loop does not run for n = 0.
  makeTitles(0);
  auto q = query(QStringLiteral("SELECT ID, CLIENTE, VALOR, VENCIMENTO FROM TITULO"));
  Listing l(q.get());   // closed: the report opens it
  const QString file = pdf(QStringLiteral("empty.pdf"));
  l.r.ExportToPdf(file);
  EXPECT_EQ(pdfPages(file), 1);
  const QString text = pdfText(file);
  EXPECT_TRUE(text.contains(QStringLiteral("Relação de Títulos")));
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Total:\\s+0,00"))));
  EXPECT_TRUE(text.contains(QStringLiteral("Página: 1 de 1")));
}

// Titles of two clients, payments under some of them.
class ReportGroups : public ReportDb {
 protected:
  // The base SetUp has to come first, since it opens the database that the statements below run
  // on.
  void SetUp() override {
    ReportDb::SetUp();
    // Three titles for each client: (id - 1) / 3 + 1 gives client 1 for IDs 1 to 3 and client 2
    // for 4 to 6.
    makeTitles(6, 3);
    exec(QStringLiteral("CREATE TABLE PAGAMENTO (ID NUMBER(10), TITULO NUMBER(10), VALOR NUMBER(15,2))"));
    // Title 1 gets two payments, 1 and 2, and title 5 gets one of 7. The other titles stay without
    // any, to cover the empty list.
    exec(QStringLiteral("INSERT INTO PAGAMENTO VALUES (1, 1, 1)"));
    exec(QStringLiteral("INSERT INTO PAGAMENTO VALUES (2, 1, 2)"));
    exec(QStringLiteral("INSERT INTO PAGAMENTO VALUES (3, 5, 7)"));
    // Sorted by client first, because a group ends where its key changes from one record to the
    // next; unsorted clients would print as several groups.
    master = query(QStringLiteral("SELECT ID, CLIENTE, VALOR FROM TITULO ORDER BY CLIENTE, ID"));
    master->Open();
    // Left closed here: the parameter has no value until the report reaches a master record and
    // OnMasterRecord binds it.
    payments = query(QStringLiteral("SELECT VALOR FROM PAGAMENTO WHERE TITULO = :TITULO ORDER BY ID"));

    r.DataSet = master.get();
    group = r.AddGroup(QStringLiteral("CLIENTE"));
    group->Header()->AddLabel(QStringLiteral("Cliente:"), 0, 2);
    group->Header()->AddDBText(QStringLiteral("CLIENTE"), 60, 2, 200);
    group->Footer()->AddLabel(QStringLiteral("Total do cliente"), 0, 2);
    auto* sum = group->Footer()->Add<TRDBCalc>();
    sum->DataField = QStringLiteral("VALOR");
    sum->DisplayFormat = QStringLiteral(",0.00");
    // Starts the sum again for each client: 10.5 + 21 + 31.5 = 63 for the first and 42 + 52.5 + 63
    // = 157.5 for the second.
    sum->ResetGroup = group;
    sum->SetBounds(200, 2, 80, 17);
    // The quoted part is literal and the zeros pad to three digits, so ID 1 prints as T-001. That
    // form cannot be mistaken for an amount when the tests search the text.
    r.DetailBand()->AddDBText(QStringLiteral("ID"), 20, 1, 80)->DisplayFormat = QStringLiteral("'T-'000");
    // The page arithmetic of the keep-together test counts on this height; that test sets the
    // other bands to 20 but not this one.
    r.DetailBand()->Height = 20;

    sub = r.AddSubDetail(payments.get());
    // Ties the detail query to the current master row: it runs for each title before its payments
    // are read, and without it all titles would list the payments of the same parameter value.
    sub->OnMasterRecord = [this](TSubDetail&) {
      payments->ParamByName(QStringLiteral("TITULO")).SetAsInteger(master->FieldByName(QStringLiteral("ID")).AsInteger());
    };
    sub->Header()->AddLabel(QStringLiteral("Pagamentos"), 40, 0);
    // Kept in a member because two handlers below switch it. For title 1 the header makes it
    // visible, the first row prints "Ref: P=1,00" and then hides it, so the second row prints only
    // "P=2,00". The header of title 5 shows it again.
    ref = sub->Detail()->AddLabel(QStringLiteral("Ref:"), 40, 0);
    sub->Detail()->AddDBText(QStringLiteral("VALOR"), 80, 0, 80)->DisplayFormat = QStringLiteral("'P='0.00");
    // The caption prints on the first row of each list only.
    sub->Header()->BeforePrint = [this](TReportBand&, bool&) { ref->Visible = true; };
    sub->Detail()->AfterPrint = [this](TReportBand&) { ref->Visible = false; };
  }

  // Declared before the report on purpose: members are destroyed in reverse order, so the report
  // goes first and its dataset pointers stay valid to the end. The database belongs to the base
  // class and outlives them all.
  std::unique_ptr<db::TQuery> master, payments;
  TReport r;
  TReportGroup* group = nullptr;
  TSubDetail* sub = nullptr;
  TRLabel* ref = nullptr;
};

TEST_F(ReportGroups, GroupsAndSubDetailPrintInRecordOrderWithGroupTotals) {
  const QString file = pdf(QStringLiteral("groups.pdf"));
  r.ExportToPdf(file);
  const QString text = pdfText(file);
  // Each text is searched from the end of the previous match, so the list proves order and also
  // that repeated entries such as "Total do cliente" occur again. Other text may stand between two
  // entries.
  const QStringList order{
      QStringLiteral("Cliente: CLIENTE 1"), QStringLiteral("T-001"), QStringLiteral("Pagamentos"), QStringLiteral("Ref: P=1,00"),
      QStringLiteral("P=2,00"), QStringLiteral("T-002"), QStringLiteral("T-003"), QStringLiteral("Total do cliente"),
      QStringLiteral("63,00"), QStringLiteral("Cliente: CLIENTE 2"), QStringLiteral("T-004"), QStringLiteral("T-005"),
      QStringLiteral("Ref: P=7,00"), QStringLiteral("T-006"), QStringLiteral("Total do cliente"), QStringLiteral("157,50")};
  qsizetype at = 0;
  for (const QString& s : order) {
    qsizetype found = text.indexOf(s, at);
    ASSERT_GE(found, 0) << s.toStdString() << "\n" << text.toStdString();
    at = found + s.size();
  }
  EXPECT_EQ(countOf(text, QStringLiteral("Pagamentos")), 2);   // title 2, 3, 4 and 6 have none
  EXPECT_EQ(countOf(text, QStringLiteral("Ref:")), 2);
  // The second payment of title 1 must print without the caption.
  EXPECT_FALSE(text.contains(QStringLiteral("Ref: P=2,00")));
}

TEST_F(ReportGroups, KeepTogetherMovesAGroupThatDoesNotFitToTheNextPage) {
  // 80 mm of printable height hold 15 prints of 20 units; a client takes 3 titles + header + footer
  // + payments: client 1 = 1 + 3 + 3 + 1 = 8 prints, client 2 = 1 + 3 + 2 + 1 = 7.
  r.Page.SetCustomSize(210, 100);
  for (auto* b : {group->Header(), group->Footer(), sub->Header(), sub->Detail()}) b->Height = 20;
  struct Case {
    bool keep;
    int pages;
    bool client2OnPage1;
  };
  // Everything fits on one page here, so KeepTogether must change nothing; a group that moved
  // without need would give a second page.
  for (Case c : {Case{false, 1, true}, Case{true, 1, true}}) {
    group->KeepTogether = c.keep;
    const QString file = pdf(QStringLiteral("keep%1.pdf").arg(c.keep));
    r.ExportToPdf(file);
    EXPECT_EQ(pdfPages(file), c.pages);
    EXPECT_EQ(pdfText(file, 1).contains(QStringLiteral("CLIENTE 2")), c.client2OnPage1);
  }
  // A page that holds 12 prints: client 2 no longer fits after client 1.
  r.Page.SetCustomSize(210, 20 + unitsToMm(12 * 20) + 0.5);
  // Client 1 takes 8 of the 12 prints and leaves 4, while client 2 needs 7. Without KeepTogether
  // client 2 starts on page 1 and runs over; with it the whole group moves. Its footer with 157,50
  // lands on page 2 either way.
  for (Case c : {Case{false, 2, true}, Case{true, 2, false}}) {
    group->KeepTogether = c.keep;
    const QString file = pdf(QStringLiteral("keepsmall%1.pdf").arg(c.keep));
    r.ExportToPdf(file);
    EXPECT_EQ(pdfPages(file), c.pages) << c.keep;
    EXPECT_EQ(pdfText(file, 1).contains(QStringLiteral("CLIENTE 2")), c.client2OnPage1) << c.keep;
    EXPECT_TRUE(pdfText(file, 2).contains(QStringLiteral("157,50")));
  }
}

TEST_F(ReportGroups, AnOuterBreakEndsTheInnerGroupAndStartNewPageSeparatesClients) {
  // Inner group: pairs of titles (1-2, 3-4, 5-6); the client change between 3 and 4 splits a pair.
  sub->Enabled = false;
  // No field name is given, since the key comes from KeyOf. Added after the client group, this one
  // is nested inside it.
  TReportGroup* pair = r.AddGroup(QString());
  // Integer division makes the pairs: IDs 1 and 2 give 0, 3 and 4 give 1, 5 and 6 give 2. Titles 3
  // and 4 share a key, so only the client break can separate them.
  pair->KeyOf = [](db::TDataSet& ds) { return QString::number((ds.FieldByName(QStringLiteral("ID")).AsInteger() - 1) / 2); };
  pair->Header()->AddLabel(QStringLiteral("Par"), 10, 0);
  pair->Footer()->AddLabel(QStringLiteral("FimPar"), 10, 0);
  auto* count = pair->Footer()->Add<TRDBCalc>();
  count->Function = TCalcFunction::Count;
  // Counts the titles of one pair only. The client change cuts the second pair, so the counts run
  // 2, 1, 1, 2.
  count->ResetGroup = pair;
  count->Left = 80;
  const QString file = pdf(QStringLiteral("nested.pdf"));
  r.ExportToPdf(file);
  const QString text = pdfText(file);
  // Four headers, for titles 1-2, 3, 4 and 5-6. The word boundaries keep "FimPar" from being
  // counted as "Par".
  EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("\\bPar\\b"))), 4);
  // The part that matters is the client change: the inner footer with its count of 1 comes before
  // "Total do cliente", and a new "Par" opens under CLIENTE 2 although the key did not change.
  const QStringList order{QStringLiteral("CLIENTE 1"), QStringLiteral("Par"), QStringLiteral("T-002"), QStringLiteral("FimPar"),
                          QStringLiteral("2"), QStringLiteral("Par"), QStringLiteral("T-003"), QStringLiteral("FimPar"),
                          QStringLiteral("1"), QStringLiteral("Total do cliente"), QStringLiteral("CLIENTE 2"), QStringLiteral("Par"),
                          QStringLiteral("T-004"), QStringLiteral("FimPar"), QStringLiteral("Par"), QStringLiteral("T-006"),
                          QStringLiteral("FimPar"), QStringLiteral("Total do cliente")};
  qsizetype at = 0;
  for (const QString& s : order) {
    qsizetype found = text.indexOf(s, at);
    ASSERT_GE(found, 0) << s.toStdString() << "\n" << text.toStdString();
    at = found + s.size();
  }
  EXPECT_EQ(pdfPages(file), 1);
  // Two pages, not three: the first client must not push out an empty page ahead of itself.
  group->StartNewPage = true;
  r.ExportToPdf(file);
  EXPECT_EQ(pdfPages(file), 2);
  EXPECT_FALSE(pdfText(file, 1).contains(QStringLiteral("CLIENTE 2")));
  EXPECT_TRUE(pdfText(file, 2).contains(QStringLiteral("CLIENTE 2")));
}

TEST_F(ReportGroups, BandsAndComponentsChangeAtRunTime) {
  int reportBefore = 0, reportAfter = 0, detailsAfter = 0;
  r.TitleBand()->AddLabel(QStringLiteral("TITULO DO RELATORIO"), 0, 0);
  auto* gone = r.ColumnHeaderBand()->AddLabel(QStringLiteral("Removida"), 0, 0);
  auto* moved = r.ColumnHeaderBand()->AddLabel(QStringLiteral("Movida"), 10, 0);
  // The name is what Find looks for in the handler below.
  moved->Name = QStringLiteral("QRLabel5");
  // Runs once, before any band is laid out, so its edits already show in this same run: the title
  // is switched off, one label goes, one is added, and the named one moves from 10 to 338. The
  // pointer to the removed label is not used again.
  r.BeforePrint = [&](TReport& rep) {
    ++reportBefore;
    rep.TitleBand()->Enabled = false;
    rep.ColumnHeaderBand()->Remove(gone);
    rep.ColumnHeaderBand()->AddLabel(QStringLiteral("Acrescentada"), 100, 0);
    rep.Find<TRLabel>(QStringLiteral("QRLabel5"))->Left += 328;
  };
  r.AfterPrint = [&](TReport&) { ++reportAfter; };
  // The second argument decides whether the band prints. Title 2 is refused, so AfterPrint fires
  // for 5 of the 6 titles, and the first client's total becomes 10.5 + 31.5 = 42.
  r.DetailBand()->BeforePrint = [this](TReportBand&, bool& print) {
    print = master->FieldByName(QStringLiteral("ID")).AsInteger() != 2;
  };
  r.DetailBand()->AfterPrint = [&](TReportBand&) { ++detailsAfter; };
  sub->Enabled = false;

  const QString file = pdf(QStringLiteral("runtime.pdf"));
  r.ExportToPdf(file);
  const QString text = pdfText(file);
  EXPECT_EQ(reportBefore, 1);
  EXPECT_EQ(reportAfter, 1);
  EXPECT_EQ(detailsAfter, 5);
  EXPECT_FALSE(text.contains(QStringLiteral("TITULO DO RELATORIO")));
  EXPECT_FALSE(text.contains(QStringLiteral("Removida")));
  EXPECT_FALSE(text.contains(QStringLiteral("T-002")));
  EXPECT_FALSE(text.contains(QStringLiteral("Pagamentos")));
  EXPECT_TRUE(text.contains(QStringLiteral("T-003")));
  // The group total counts only the titles printed.
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Total do cliente\\s+42,00"))));
  auto words = pdfWords(file);
  const Word* w = findWord(words, QStringLiteral("Acrescentada"));
  ASSERT_TRUE(w);
  EXPECT_NEAR(w->box.left(), pt(mm(10) + 100), 1.0);
  w = findWord(words, QStringLiteral("Movida"));
  ASSERT_TRUE(w);
  // The original left of 10 plus the 328 added in the handler, measured from the margin: (37.8 +
  // 338) * 0.75 = 281.8 points.
  EXPECT_NEAR(w->box.left(), pt(mm(10) + 338), 1.0);
}

TEST_F(ReportDb, OrientationSwitchesBetweenRunsAndCustomPaperKeepsItsSize) {
  makeTitles(80);
  auto q = query(QStringLiteral("SELECT ID, CLIENTE, VALOR, VENCIMENTO FROM TITULO ORDER BY ID"));
  Listing l(q.get());
  struct Case {
    const char* name;
    std::function<void(TPageSetup&)> setup;
    double w, h;
  };
  // Expected sizes are in points. Landscape swaps the sides of A4, Letter is 8.5 x 11 inches at 72
  // points, and the custom sheet is 210.1 / 25.4 * 72 = 595.6 by 390.0.
  const std::vector<Case> cases{
      {"portrait", [](TPageSetup&) {}, 595.3, 841.9},
      {"landscape", [](TPageSetup& p) { p.Orientation = TOrientation::Landscape; }, 841.9, 595.3},
      {"letter", [](TPageSetup& p) { p.PaperSize = TPaperSize::Letter; }, 612, 792},
      {"note", [](TPageSetup& p) { p.SetCustomSize(210.1, 137.6); }, 595.6, 390.0},
  };
  std::vector<int> pages;
  for (const Case& c : cases) {
    // Starts each case from a fresh page setup, otherwise the landscape orientation would carry
    // over into the Letter case.
    l.r.Page = TPageSetup();
    c.setup(l.r.Page);
    const QString file = pdf(QString::fromUtf8(c.name) + QStringLiteral(".pdf"));
    l.r.ExportToPdf(file);
    QSizeF s = pdfPageSize(file);
    EXPECT_NEAR(s.width(), c.w, 1.0) << c.name;
    EXPECT_NEAR(s.height(), c.h, 1.0) << c.name;
    EXPECT_EQ(pdfPages(file), l.r.PageCount()) << c.name;
    // Title 80 is worth 80 * 10.5 = 840, so finding it shows that the last row was not lost at a
    // page break.
    EXPECT_TRUE(pdfText(file).contains(QStringLiteral("840,00"))) << c.name;   // row 80 wherever it lands
    pages.push_back(l.r.PageCount());
  }
  // Indexes follow the order of the cases: 0 portrait, 1 landscape, 3 the custom sheet, whose
  // 137.6 mm height is less than the 210 mm of landscape. Reordering the cases breaks these two
  // checks.
  EXPECT_GT(pages[1], pages[0]);   // fewer rows fit a landscape sheet
  EXPECT_GT(pages[3], pages[1]);
}

TEST(ReportText, WrapKeepsLinesWithinTheWidthAndCutsOnlyOverlongWords) {
  QFont f = DefaultFont();
  const QString text = QStringLiteral("cinco dia(s) do mês de março do ano de dois mil e vinte e cinco");
  for (double width : {60.0, 150.0, 400.0}) {
    QStringList lines = WrapText(text, f, width);
    for (const QString& l : lines) EXPECT_LE(TextWidth(f, l), width + 0.01) << l.toStdString();
    // Joining with single spaces must give the input back, so a break replaces exactly one space
    // and loses no word. This holds only while the longest word fits the narrowest width; a word
    // that is cut would gain a space.
    EXPECT_EQ(lines.join(QLatin1Char(' ')), text) << width;
  }
  EXPECT_EQ(WrapText(text, f, 10000).size(), 1);
  // One word of 26 letters with no space to break at. It is cut inside, and joining the pieces
  // without a separator shows that no letter is lost and no hyphen added.
  QStringList cut = WrapText(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), f, 50);
  EXPECT_GT(cut.size(), 2);
  EXPECT_EQ(cut.join(QString()), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
  EXPECT_EQ(WrapText(QStringLiteral("um\ndois"), f, 400), (QStringList{"um", "dois"}));
  EXPECT_GT(TextWidth(f, QStringLiteral("MMMM")), TextWidth(f, QStringLiteral("iiii")));
  QFont big = f;
  big.setPointSizeF(20);
  // The ratio of 2 rests on a default font size of 10 points.
  EXPECT_NEAR(LineHeight(big) / LineHeight(f), 2.0, 0.1);
}

TEST_F(ReportDb, NoteLinesFilledWithStarsStopAtTheLabelEdgeAndMemosGrow) {
  TReport r;
  r.Page.SetCustomSize(210.1, 137.6);
  auto* d = r.DetailBand();
  d->Frame.SetAll(true);
  auto* line1 = d->AddLabel(QString(), 100, 10);
  auto* line2 = d->AddLabel(QString(), 100, 30);
  for (auto* l : {line1, line2}) {
    l->AutoSize = false;
    l->Width = 300;
  }
  // The box is one line high and gets ten lines, so the memo, and the band with it, has to grow
  // while printing.
  auto* memo = d->AddMemo(0, 60, 120, 17);
  for (int i = 1; i <= 10; ++i) memo->Lines << QStringLiteral("linha%1").arg(i);
  r.SummaryBand()->AddLabel(QStringLiteral("Depois"), 0, 0);
  // Builds the captions just before printing. Wrapping gives two lines that fit the label, then 80
  // more stars make each far too wide, so it is the label edge that must stop the text. value()
  // returns an empty string for a missing line, where an index would fail.
  d->BeforePrint = [&](TReportBand&, bool&) {
    QString words = QStringLiteral("cinco dia(s) do mês de março do ano de dois mil e vinte e cinco");
    for (int i = 0; i < 300; ++i) words += QStringLiteral(" *");
    QStringList lines = WrapText(words, line1->Font, line1->Width);
    QString stars;
    for (int i = 0; i < 80; ++i) stars += QStringLiteral(" *");
    line1->Caption = lines.value(0) + stars;
    line2->Caption = lines.value(1) + stars;
  };
  const QString file = pdf(QStringLiteral("note.pdf"));
  r.ExportToPdf(file);
  auto words = pdfWords(file);
  const double edge = pt(mm(10) + 100 + 300);
  double line1Right = 0, line2Right = 0;
  for (const Word& w : words) {
    // Sorts words to a label by their top edge. The labels are 20 units or 15 points apart, so a
    // tolerance of 4 cannot assign a word to both.
    if (std::abs(w.box.top() - pt(mm(10) + 10)) < 4) line1Right = std::max(line1Right, w.box.right());
    if (std::abs(w.box.top() - pt(mm(10) + 30)) < 4) line2Right = std::max(line2Right, w.box.right());
  }
  EXPECT_LE(line1Right, edge + 0.5);
  EXPECT_GT(line1Right, edge - 12);   // filled up to the edge
  EXPECT_LE(line2Right, edge + 0.5);
  EXPECT_GT(line2Right, edge - 12);
  const QString text = pdfText(file);
  EXPECT_TRUE(text.contains(QStringLiteral("cinco dia(s)")));
  EXPECT_TRUE(text.contains(QStringLiteral("* * *")));
  const Word* last = findWord(words, QStringLiteral("linha10"));
  const Word* after = findWord(words, QStringLiteral("Depois"));
  ASSERT_TRUE(last && after);
  // The summary must start below the tenth memo line; had the band kept its first height, the two
  // would overlap.
  EXPECT_GE(after->box.top(), last->box.bottom() - 0.5);
}

TEST_F(ReportDb, PicturesFromAFileAndFromABlobAreDrawn) {
  QImage img(40, 20, QImage::Format_RGB32);
  img.fill(Qt::red);
  const QString png = pdf(QStringLiteral("logo.png"));
  ASSERT_TRUE(img.save(png));
  QByteArray blob;
  QBuffer buf(&blob);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");

  TReport r;
  auto* t = r.TitleBand();
  auto* a = t->AddImage(0, 0, 120, 60);
  EXPECT_TRUE(a->LoadFromFile(png));
  a->Stretch = true;
  auto* b = t->AddImage(200, 0, 120, 60);
  // A failed load reports false and leaves the image empty, and the same component can still be
  // filled from memory afterwards.
  EXPECT_FALSE(b->LoadFromFile(pdf(QStringLiteral("missing.png"))));
  EXPECT_TRUE(b->Empty());
  EXPECT_TRUE(b->LoadFromData(blob));
  // A logo stored in the database: read from the blob field on every print.
  exec(QStringLiteral("CREATE TABLE EMPRESA (CODIGO NUMBER(5), LOGO BLOB)"));
  db::TQuery ins;
  ins.SQL.SetText(QStringLiteral("INSERT INTO EMPRESA (CODIGO, LOGO) VALUES (1, :LOGO)"));
  ins.ParamByName(QStringLiteral("LOGO")).SetAsBlob(blob);
  ins.ExecSQL();
  auto company = query(QStringLiteral("SELECT CODIGO, LOGO FROM EMPRESA"));
  // The query returns one row, so the detail band and its logo print once.
  r.DataSet = company.get();
  auto* logo = r.DetailBand()->AddImage(0, 0, 80, 40);
  logo->DataField = QStringLiteral("LOGO");
  logo->Stretch = true;
  logo->KeepAspectRatio = true;
  auto* over = t->AddLabel(QStringLiteral("Empresa"), 0, 0);
  // Moves the image to the end of the component list, which is the front. The order a, b, over
  // becomes b, over, a, so the label is now at index 1.
  a->BringToFront();
  EXPECT_EQ(t->Component(t->ComponentCount() - 1), a);
  EXPECT_EQ(t->Component(1), over);
  const QString file = pdf(QStringLiteral("pictures.pdf"));
  r.ExportToPdf(file);
  const QString list = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
  // The tool prints two heading lines and then one line for each image: the file logo, the one
  // loaded from memory and the one from the blob field.
  EXPECT_EQ(list.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size() - 2, 3) << list.toStdString();
}

TEST_F(ReportDb, OutputsByDeviceToPrinterFileAndPreviewHandler) {
  makeTitles(60);
  auto q = query(QStringLiteral("SELECT ID, CLIENTE, VALOR, VENCIMENTO FROM TITULO ORDER BY ID"));
  Listing l(q.get());

  // A printer that writes a PDF file.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const QString printed = pdf(QStringLiteral("printer.pdf"));
  printer.setOutputFileName(printed);
  l.r.PrintTo(printer);
  EXPECT_EQ(pdfPages(printed), l.r.PageCount());
  // The value of title 60, the last row: 60 * 10.5 = 630.
  EXPECT_TRUE(pdfText(printed).contains(QStringLiteral("630,00")));

  // The PDF device, without a dialog.
  l.r.DeviceType = TDeviceType::dtPdfFile;
  l.r.OutputFileName = pdf(QStringLiteral("device.pdf"));
  EXPECT_TRUE(l.r.Print());
  EXPECT_EQ(pdfPages(l.r.OutputFileName), l.r.PageCount());

  // The screen goes to the application's preview.
  int previews = 0;
  // The handler is shared by the whole program and captures locals by reference, so it must be
  // cleared before this test returns. Comparing addresses shows that the preview gets the same
  // report object and not a copy.
  SetPreviewHandler([&](TReport& rep) {
    ++previews;
    EXPECT_EQ(&rep, &l.r);
  });
  l.r.DeviceType = TDeviceType::dtScreen;
  EXPECT_TRUE(l.r.Print());
  EXPECT_EQ(previews, 1);
  SetPreviewHandler(nullptr);

  // A printer that is not installed is an error, not a silent print elsewhere.
  l.r.PrinterName = QStringLiteral("IMPRESSORA QUE NAO EXISTE");
  // Without this a dialog could open and wait for an answer.
  l.r.ShowPrintDialog = false;
  EXPECT_THROW(l.r.PrintToPrinter(), rtl::Exception);
  // A file that cannot be written.
  EXPECT_THROW(l.r.ExportToPdf(QStringLiteral("/proc/no/such/dir/x.pdf")), rtl::Exception);
}

TEST(ReportWithoutData, SlipBandsPrintOnceAndADisabledBandIsLeftOut) {
  TReport r;
  r.TitleBand()->AddLabel(QStringLiteral("Comprovante de Entrega"), 0, 0);
  // A sub-detail without a dataset prints its band exactly once, which is how a fixed slip section
  // is made.
  TSubDetail* payer = r.AddSubDetail(nullptr);
  payer->Detail()->AddLabel(QStringLiteral("Recibo do Pagador"), 0, 0);
  TSubDetail* registration = r.AddSubDetail(nullptr);
  registration->Detail()->AddLabel(QStringLiteral("Ficha de Registro"), 0, 0);
  registration->Detail()->Enabled = false;
  auto* comp = r.SummaryBand();
  comp->AddLabel(QStringLiteral("Ficha de Compensação"), 0, 0);
  comp->AddShape(TShapeType::stHorLine, 0, 20, 700, 4);
  // Counts the handler calls, since text that appears once would not reveal a band being offered
  // for printing twice.
  int bandPrints = 0;
  comp->BeforePrint = [&](TReportBand&, bool&) { ++bandPrints; };
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("slip.pdf"));
  r.ExportToPdf(file);
  const QString text = pdfText(file);
  for (const char* s : {"Comprovante de Entrega", "Recibo do Pagador", "Ficha de Compensação"})
    EXPECT_EQ(countOf(text, QString::fromUtf8(s)), 1) << s;
  EXPECT_FALSE(text.contains(QStringLiteral("Ficha de Registro")));
  EXPECT_EQ(bandPrints, 1);
  EXPECT_EQ(pdfPages(file), 1);
}

// Plain Latin lines go straight to the PDF engine: the document is the same, byte for byte, as when
// each goes through the painter's text drawing, for texts aligned every way, cut at the box's edge,
// accented, in bold, italic, colour and several sizes, after a clipped picture; an underlined text and
// texts of other scripts keep the painter's way.
TEST(ReportWithoutData, PlainTextsGoStraightToThePdfAsThePainterDrawsThem) {
  TReport r;
  auto* t = r.TitleBand();
  t->AddLabel(QStringLiteral("Relação de Títulos — João d'Ávila"), 0, 0)->SetFontSize(14);
  int y = 24;
  // Three alignments at y = 24, 44 and 64, each with one text too long for its 60 units and one
  // with room to spare in 300. Clipping and placement are thus compared for every alignment.
  for (TAlignment a : {TAlignment::taLeftJustify, TAlignment::taRightJustify, TAlignment::taCenter}) {
    auto* l = t->AddLabel(QStringLiteral("1.234.567,89 ÇÃÕ ñ"), 20, y);
    l->AutoSize = false;
    l->Width = 60;   // cut at the edge
    l->Alignment = a;
    auto* w = t->AddLabel(QStringLiteral("Valor total: 12,50"), 200, y);
    w->AutoSize = false;
    w->Width = 300;
    w->Alignment = a;
    w->SetBold(true);
    y += 20;
  }
  auto* italico = t->AddLabel(QStringLiteral("Observação em itálico"), 0, y);
  italico->Font.setItalic(true);
  italico->FontColor = QColor(200, 20, 20);
  auto* sublinhado = t->AddLabel(QStringLiteral("Sublinhado"), 0, y + 20);
  sublinhado->Font.setUnderline(true);
  // a picture larger than its box is clipped to it; the texts after it are not
  QImage quadro(80, 80, QImage::Format_RGB32);
  quadro.fill(Qt::blue);
  auto* figura = t->AddImage(300, y, 30, 30);
  figura->Picture = quadro;
  t->AddLabel(QStringLiteral("Depois da figura"), 340, y);
  t->AddLabel(QStringLiteral("Tab\there and Ελληνικά"), 0, y + 40);
  // Laid out once. Both documents are made from these same pages and with the same title, so a
  // difference can only come from the way the text is written.
  r.Prepare();
  // A switch shared by the whole program, returned by reference. It goes back to false before any
  // check that could leave the test early, so the following tests run with the default.
  PdfTextThroughPainter() = true;
  const QByteArray pintado = PdfDocument(r.Pages(), QStringLiteral("t"));
  PdfTextThroughPainter() = false;
  const QByteArray direto = PdfDocument(r.Pages(), QStringLiteral("t"));
  ASSERT_FALSE(pintado.isEmpty());
  // The variable holds a path prefix; both files are written there to be compared by hand when the
  // bytes differ.
  if (qEnvironmentVariableIsSet("KOLVA_KEEP_PDF")) {
    QFile a(qEnvironmentVariable("KOLVA_KEEP_PDF") + QStringLiteral(".pintado.pdf")), b(qEnvironmentVariable("KOLVA_KEEP_PDF") + QStringLiteral(".direto.pdf"));
    if (a.open(QIODevice::WriteOnly)) a.write(pintado);
    if (b.open(QIODevice::WriteOnly)) b.write(direto);
  }
  EXPECT_EQ(direto, pintado);
}

// A file carries the glyphs its pages show and no others, and they are the font's own: the page of
// accented capitals and small letters (letters made of a letter and an accent) in two faces and a
// dash from far in the font reads back, renders as Qt's own PDF writer renders the same page, and is
// a fraction of one whole face's size.
TEST(ReportWithoutData, AFileCarriesTheGlyphsItShowsDrawnAsTheFontDrawsThem) {
  TReport r;
  auto* t = r.TitleBand();
  const QString linhas[] = {QStringLiteral("Ação Única — ÀÉÎÕÜ"), QStringLiteral("çãõñ àéîöü ÇÃÕÑ")};
  int y = 0;
  // Four labels 50 units apart: each text in normal and in bold, so two faces are embedded.
  for (const QString& linha : linhas)
    for (bool negrito : {false, true}) {
      auto* l = t->AddLabel(linha, 10, y);
      l->SetFontSize(28);
      l->SetBold(negrito);
      y += 50;
    }
  r.Prepare();
  QTemporaryDir dir;
  const QString nosso = dir.filePath(QStringLiteral("nosso.pdf")), qt = dir.filePath(QStringLiteral("qt.pdf"));
  {
    // The inner block closes the file before the outside tools read it.
    QFile f(nosso);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(PdfDocument(r.Pages(), QStringLiteral("t")));
  }
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(qt);
  r.PrintTo(printer);

  const QString texto = pdfText(nosso);
  for (const QString& linha : linhas) EXPECT_TRUE(texto.contains(linha)) << texto.toStdString();
  // The limit is what catches a whole face being embedded instead of the glyphs in use.
  EXPECT_LT(QFileInfo(nosso).size(), 24 * 1024);

  // Both pages as grey pictures at 100 dots an inch.
  auto raster = [&](const QString& arquivo) {
    const QString base = arquivo + QStringLiteral(".r");
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-gray"),
                                     QStringLiteral("-singlefile"), arquivo, base});
    return QImage(base + QStringLiteral(".pgm")).convertToFormat(QImage::Format_Grayscale8);
  };
  const QImage a = raster(nosso), b = raster(qt);
  ASSERT_FALSE(a.isNull());
  ASSERT_EQ(a.size(), b.size());
  // The two writers may place the page a dot apart: the closest of the small shifts is compared.
  long long tinta = 0, diferente = -1;
  for (int yy = 0; yy < a.height(); ++yy)
    for (int x = 0; x < a.width(); ++x) tinta += a.constScanLine(yy)[x] < 128;
  // Tries 7 x 7 = 49 shifts. The 3-pixel border left out of the loops keeps yy + dy and x + dx
  // inside the second picture. A pixel counts only when the greys differ by more than 200, so
  // softened glyph edges are ignored and only black against white remains.
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) {
      long long n = 0;
      for (int yy = 3; yy < a.height() - 3; ++yy)
        for (int x = 3; x < a.width() - 3; ++x) n += std::abs(a.constScanLine(yy)[x] - b.constScanLine(yy + dy)[x + dx]) > 200;
      if (diferente < 0 || n < diferente) diferente = n;
    }
  // With over 2000 dark pixels the one percent allowed below is at least 20, so a few stray dots
  // do not decide the result.
  EXPECT_GT(tinta, 2000);
  EXPECT_LT(diferente, tinta / 100) << diferente << " of " << tinta;
}

// A write that fails half-way (here the process's file size limit) is an error, and the file it was
// to replace is kept whole, with no partial file beside it.
TEST(ReportWithoutData, AFailedPdfWriteKeepsTheOldFile) {
  TReport r;
  r.TitleBand()->AddLabel(QStringLiteral("Relação de Títulos"), 0, 0);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("relatorio.pdf"));
  {
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("antigo");
  }
  bool thrown = false;
  {
    // The limit applies while this object lives and ends with the block. The exception is caught
    // inside and only a flag is carried out, so the checks run with normal file access.
    testes::LimiteDeArquivo limite(512);
    ASSERT_TRUE(limite.ok());
    try {
      r.ExportToPdf(file);
    } catch (const rtl::Exception&) {
      thrown = true;
    }
  }
  EXPECT_TRUE(thrown);
  QFile kept(file);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("antigo"));
  // Hidden files are listed too, so a temporary file left behind under a dotted name would also be
  // noticed.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

  // With the limit lifted the same report replaces it.
  r.ExportToPdf(file);
  EXPECT_EQ(pdfPages(file), 1);
}

TEST_F(ReportDb, AnErrorInAHandlerLeavesNoPagesAndTheDatasetUsable) {
  makeTitles(5);
  auto q = query(QStringLiteral("SELECT ID, CLIENTE, VALOR, VENCIMENTO FROM TITULO ORDER BY ID"));
  Listing l(q.get());
  // A good run first, so that there are pages the failing run must discard.
  l.r.Prepare();
  ASSERT_EQ(l.r.PageCount(), 1);
  // Fails at the third of five rows, when two are already laid out. Neither those nor the page of
  // the earlier run may remain.
  l.r.DetailBand()->BeforePrint = [&](TReportBand&, bool&) {
    if (q->FieldByName(QStringLiteral("ID")).AsInteger() == 3) throw rtl::Exception(QStringLiteral("falhou"));
  };
  EXPECT_THROW(l.r.Prepare(), rtl::Exception);
  EXPECT_EQ(l.r.PageCount(), 0);
  EXPECT_FALSE(l.r.Prepared());
  EXPECT_FALSE(q->ControlsDisabled());
  // An unknown field is the report's error too.
  l.r.DetailBand()->BeforePrint = nullptr;
  l.r.DetailBand()->AddDBText(QStringLiteral("NAO_EXISTE"), 0, 0, 10);
  EXPECT_THROW(l.r.Prepare(), rtl::EDatabaseError);
}

// A check box prints its square, a tick only when checked, and its caption beside the square.
TEST_F(ReportDb, CheckBoxesPrintTheirStateAndCaption) {
  TReport r;
  auto* t = r.TitleBand();
  auto* sim = t->AddCheckBox(QStringLiteral("Abertos"), true, 0, 0);
  auto* nao = t->AddCheckBox(QStringLiteral("Liquidados"), false, 200, 0);
  EXPECT_EQ(sim->Text(), QStringLiteral("Abertos"));
  r.Prepare();
  ASSERT_EQ(r.Pages().size(), 1u);
  // Scale 2 gives two pixels for each layout unit, hence the factor of 2 in the coordinates below.
  const QImage img = PageToImage(r.Pages()[0], 2.0);
  // Dark pixels inside each square, its border left out; the square's side follows the caption's
  // line height, whatever font the machine gives.
  const double lh = QFontMetricsF(detail::LayoutFont(DefaultFont())).height() / detail::kTextScale;
  // The side is the line height less 4, at least 8, and the square is centred in the line. A
  // height of 20 gives a side of 16 starting 2 units down.
  const double lado = std::max(8.0, lh - 4), topo = (lh - lado) / 2;
  // Steps 2 units inwards on each side to miss the border: with a side of 16 it scans (16 - 4) * 2
  // = 24 pixels each way. Only a tick can darken that area, so the unchecked box must count
  // exactly 0.
  auto escuros = [&](double left) {
    int n = 0;
    const double x0 = (mm(10) + left + 2) * 2, y0 = (mm(10) + topo + 2) * 2, lim = (lado - 4) * 2;
    for (int x = static_cast<int>(x0); x < static_cast<int>(x0 + lim); ++x)
      for (int y = static_cast<int>(y0); y < static_cast<int>(y0 + lim); ++y)
        if (qGray(img.pixel(x, y)) < 128) ++n;
    return n;
  };
  EXPECT_GT(escuros(0), 4);
  EXPECT_EQ(escuros(200), 0);
  const QString file = pdf(QStringLiteral("checks.pdf"));
  r.ExportToPdf(file);
  const QString text = pdfText(file);
  EXPECT_TRUE(text.contains(QStringLiteral("Abertos"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Liquidados")));
  (void)nao;
}

// Every printed text is in the project's own font, embedded in the file, whatever the machine maps
// "Arial" to; no other family stands in.
TEST_F(ReportDb, PrintedPagesUseTheEmbeddedPrintFamily) {
  TReport r;
  r.TitleBand()->AddLabel(QStringLiteral("Títulos à Pagar"), 0, 0);
  // QFontInfo names the font actually found, not the one asked for, so a substitute would show
  // here.
  EXPECT_EQ(QFontInfo(DefaultFont()).family(), PrintFamily());
  const QString file = pdf(QStringLiteral("fonte.pdf"));
  r.ExportToPdf(file);
  // Skips the two heading lines of the tool, leaving one line for each font.
  const QStringList linhas = pdfFonts(file).split(u'\n', Qt::SkipEmptyParts).mid(2);
  // Without a line the loop below would check nothing and pass.
  ASSERT_FALSE(linhas.isEmpty());
  for (const QString& l : linhas) {
    // A contained name is enough, because an embedded subset carries a prefix before the font
    // name.
    EXPECT_TRUE(l.contains(QStringLiteral("LiberationSans"))) << l.toStdString();
    // The columns "emb sub uni object ID": embedded.
    EXPECT_TRUE(l.contains(QRegularExpression(QStringLiteral("\\syes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$"))))
        << l.toStdString();
  }
}
