#pragma once
// Shared ground of the report tests: an in-memory database with titles and payments (a database of
// the test's own on the test server in the program built with KOLVA_TEST_ON_POSTGRESQL), and the PDF
// checks through poppler's command-line tools.
#include <QDir>
#include <QRectF>
#include <vector>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "platform/rtl/datetime.h"
#include "tests/common/test_engine.h"

namespace rpt_test {

inline QString run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(30000)) return QString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Text of a PDF (one page when page > 0), in reading order with the layout kept.
inline QString pdfText(const QString& file, int page = 0) {
  QStringList args{QStringLiteral("-layout")};
  if (page > 0) args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
  args << file << QStringLiteral("-");
  return run(QStringLiteral("pdftotext"), args);
}

inline QString pdfInfo(const QString& file) { return run(QStringLiteral("pdfinfo"), {file}); }

// The fonts a PDF uses, one line each ("name type encoding emb sub uni ...").
inline QString pdfFonts(const QString& file) { return run(QStringLiteral("pdffonts"), {file}); }

inline int pdfPages(const QString& file) {
  auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(pdfInfo(file));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Size of the first page in points.
inline QSizeF pdfPageSize(const QString& file) {
  auto m = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(pdfInfo(file));
  return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

struct Word {
  int page = 0;
  QString text;
  QRectF box;   // points
};

// Every word of a PDF with its box.
inline std::vector<Word> pdfWords(const QString& file) {
  std::vector<Word> out;
  const QString xml = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
  static const QRegularExpression re(QStringLiteral(
      "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
  int page = 0;
  for (auto it = re.globalMatch(xml); it.hasNext();) {
    auto m = it.next();
    if (m.captured(0).startsWith(QStringLiteral("<page"))) {
      ++page;
      continue;
    }
    Word w;
    w.page = page;
    w.text = m.captured(5).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    w.box = QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                   QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
    out.push_back(w);
  }
  return out;
}

inline const Word* findWord(const std::vector<Word>& words, const QString& text) {
  for (auto& w : words)
    if (w.text == text) return &w;
  return nullptr;
}

// Layout units to points, from the sheet's left or top edge.
inline double pt(double units) { return units * 72.0 / 96.0; }

inline int countOf(const QString& text, const QString& what) { return text.count(what); }

class ReportDb : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // REPORT_TEST_KEEP=1 keeps the PDF files of a run for a look at them.
    if (qEnvironmentVariableIsSet("REPORT_TEST_KEEP")) {
      dir.setAutoRemove(false);
      std::printf("PDF files in %s\n", qPrintable(dir.path()));
    }
    database = std::make_unique<db::TDatabase>();
    database->SetDatabaseName(QStringLiteral("Data_Base"));
    if (!own.where().isEmpty()) database->Params.SetValues(QStringLiteral("DATABASE FILE"), own.where());
    database->Open();
  }

  void exec(const QString& sql) {
    db::TQuery q;
    q.SQL.SetText(sql);
    q.ExecSQL();
  }

  // TITULO(ID, CLIENTE, VALOR, VENCIMENTO): rows 1..n, client "CLIENTE <k>" for k = (id-1)/perClient + 1,
  // value id * 10.5, due dates from 05/03/2025 on.
  void makeTitles(int n, int perClient = 1000000) {
    exec(QStringLiteral("CREATE TABLE TITULO (ID NUMBER(10) PRIMARY KEY, CLIENTE VARCHAR2(40), VALOR NUMBER(15,2), VENCIMENTO DATE)"));
    db::TQuery ins;
    ins.SQL.SetText(QStringLiteral("INSERT INTO TITULO (ID, CLIENTE, VALOR, VENCIMENTO) VALUES (:ID, :CLIENTE, :VALOR, :VENCIMENTO)"));
    database->StartTransaction();
    for (int i = 1; i <= n; ++i) {
      ins.ParamByName(QStringLiteral("ID")).SetAsInteger(i);
      ins.ParamByName(QStringLiteral("CLIENTE")).SetAsString(QStringLiteral("CLIENTE %1").arg((i - 1) / perClient + 1));
      ins.ParamByName(QStringLiteral("VALOR")).SetAsFloat(i * 10.5);
      ins.ParamByName(QStringLiteral("VENCIMENTO")).SetAsDateTime(rtl::EncodeDate(2025, 3, 5) + i - 1);
      ins.ExecSQL();
    }
    database->Commit();
  }

  std::unique_ptr<db::TQuery> query(const QString& sql) {
    auto q = std::make_unique<db::TQuery>();
    q->SQL.SetText(sql);
    return q;
  }

  QString pdf(const QString& name) const { return dir.filePath(name); }

  QTemporaryDir dir;
  kolvatest::OwnTestDatabase own;
  std::unique_ptr<db::TDatabase> database;
};

}  // namespace rpt_test
