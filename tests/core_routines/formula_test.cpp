/*
 * Exercises the spreadsheet formula evaluator on its own and then inside a small workbook. Avalia
 * gets a formula and a callback that resolves names, and either returns a number or throws
 * EFormula with the position of the trouble. Planilha ties names to cells, takes numbers and
 * formulas through those names, and needs Calcula before a result can be read. The saved file is
 * read back by Python with openpyxl, so an independent reader confirms the format.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "core/formula.h"

using core::formula::EFormula;

namespace {

struct Caso {
  const char* formula;
  double esperado;
};

// The lookup is case-sensitive, so the row "saldo*taxa%" passes only if the evaluator hands names
// over in upper case. An unknown name gives nullopt, which is different from VAZIO, a known name
// whose value is 0.
std::optional<double> Nomes(const QString& n) {
  static const std::map<QString, double> v = {{QStringLiteral("SALDO"), 1000}, {QStringLiteral("TAXA"), 1.5},
                                              {QStringLiteral("VAZIO"), 0}, {QStringLiteral("X_1"), -2}};
  const auto it = v.find(n);
  if (it == v.end()) return std::nullopt;
  return it->second;
}

// ROUND takes halves away from zero in decimal terms: 2.675 gives 2.68 although the double lies
// slightly below the half, and -0.125 gives -0.13. INT goes down (-2.5 to -3) while TRUNC cuts
// towards zero (-2.79 to -2). The last row is 1000 * (1.015 - 1) = 15.
TEST(Formula, EvaluatesTheSpreadsheetSyntax) {
  // Expected values worked out by hand.
  const Caso casos[] = {
      {"1+2*3", 7},
      {"=(1+2)*3", 9},
      {"10/4", 2.5},
      {"2^3^2", 64},          // left-associative, as the spreadsheet
      {"-2^2", 4},            // the unary minus binds tighter than ^
      {"0-2^2", -4},
      {"50%", 0.5},
      {"200*10%", 20},
      {"1.5e2", 150},
      {" 3 > 2 ", 1},
      {"3<=2", 0},
      {"2<>2", 0},
      {"2=2", 1},
      {"1+2=3", 1},           // comparisons bind loosest
      {"IF(1>2,10,20)", 20},
      {"IF(0,1)", 0},
      {"IF(1;1/1;1/0)", 1},    // the branch not taken is not evaluated; ";" separates too
      {"ROUND(2.675,2)", 2.68},
      {"ROUND(-0.125,2)", -0.13},
      {"ROUND(1234.5,-2)", 1200},
      {"ROUND(0.5,0)", 1},
      {"TRUNC(-2.79)", -2},
      {"TRUNC(2.789,2)", 2.78},
      {"INT(-2.5)", -3},
      {"INT(2.5)", 2},
      {"ABS(-3)", 3},
      {"POWER(2,10)", 1024},
      {"EXP(0)", 1},
      {"LN(EXP(2))", 2},
      {"MIN(3,1,2)", 1},
      {"MAX(3,1,2)", 3},
      {"SUM(1,2,3.5)", 6.5},
      {"saldo*taxa%", 15},    // names are case-insensitive
      {"VAZIO+1", 1},
      {"X_1*X_1", 4},
      {"TRUE()+FALSE()", 1},
      {"ROUND(SALDO*(POWER(1+TAXA/100,30/30)-1),2)", 15},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.formula);
    // The tolerance absorbs binary fractions yet is far too small to hide a wrong last decimal.
    EXPECT_NEAR(core::formula::Avalia(QString::fromLatin1(c.formula), Nomes), c.esperado, 1e-9);
  }
}

// Positions count from 1. When the text ends too early the position is one past its end: "1+" has
// two characters and reports 3. A failing function is reported where its name starts, a division
// at its operator.
TEST(Formula, UnreadableOrFailingFormulasNameThePosition) {
  const struct {
    const char* formula;
    int posicao;
  } casos[] = {
      {"1+", 3},           // ends where an operand is due
      {"(1+2", 5},         // missing ")"
      {"1+*2", 3},
      {"2 # 3", 3},
      {"SUM(1 2)", 7},
      {"", 1},
      {"NAOEXISTE+1", 1},  // unknown name
      {"1+FOO(2)", 3},     // unknown function
      {"4/(2-2)", 2},      // division by zero, at its operator
      {"LN(0)", 1},
      {"ROUND(1)", 1},     // wrong number of arguments
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.formula);
    try {
      core::formula::Avalia(QString::fromLatin1(c.formula), Nomes);
      // Reached only when nothing was thrown. An exception of another type passes the catch below
      // and fails the test as well.
      ADD_FAILURE() << "no error";
    } catch (const EFormula& e) {
      EXPECT_EQ(e.Posicao, c.posicao);
      EXPECT_TRUE(e.message().contains(QStringLiteral("posição %1").arg(c.posicao))) << e.message().toStdString();
    }
  }
}

TEST(Formula, WorkbookCalculatesNamedCellsAndWritesAReadableFile) {
  core::formula::Planilha p;
  p.DefineNome(QStringLiteral("RESULTADO_FORMULA"), QStringLiteral("Sheet1!$B$1"));
  p.DefineNome(QStringLiteral("SALDO_PRINCIPAL"), QStringLiteral("Sheet1!$B$2"));
  p.DefineNome(QStringLiteral("PERIODO"), QStringLiteral("Sheet1!$B$3"));
  // This name points at a cell that never gets a value. It must count as 0 in the formula and
  // still be saved as an empty cell.
  p.DefineNome(QStringLiteral("SEM_VALOR"), QStringLiteral("Sheet1!$B$4"));
  p.EscreveTexto(0, 0, QStringLiteral("RESULTADO_FORMULA:"), true);
  p.EscreveTexto(0, 1, QStringLiteral("SALDO_PRINCIPAL:"), true);
  p.NumeroDoNome(QStringLiteral("SALDO_PRINCIPAL"), 2000);
  p.NumeroDoNome(QStringLiteral("PERIODO"), 3);
  // B3 is the cell behind PERIODO, so the formula reads the same 3 once by name and once by
  // address.
  p.FormulaDoNome(QStringLiteral("RESULTADO_FORMULA"),
                  QStringLiteral("ROUND(SALDO_PRINCIPAL*PERIODO*1%+SEM_VALOR+B3,2)"));
  EXPECT_THROW(p.NumeroDe(QStringLiteral("RESULTADO_FORMULA")), rtl::Exception);   // not calculated yet
  p.Calcula();
  EXPECT_DOUBLE_EQ(p.NumeroDe(QStringLiteral("RESULTADO_FORMULA")), 63);   // 2000*3*0.01 + 0 + 3

  // A circular reference is an error.
  core::formula::Planilha q;
  q.DefineNome(QStringLiteral("A"), QStringLiteral("Sheet1!$B$1"));
  // The name A stands for B1, so this formula reads its own cell.
  q.FormulaDoNome(QStringLiteral("A"), QStringLiteral("B1+1"));
  EXPECT_THROW(q.Calcula(), EFormula);

  // The directory is removed when dir is destroyed, so it has to live until Python has read the
  // file.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString arq = dir.filePath(QStringLiteral("calculo.xls"));
  p.Grava(arq);
  // The workbook is opened as a file object because openpyxl refuses a path ending in .xls. It is
  // loaded twice: a plain load returns formulas, data_only=True returns the stored results. The
  // names line copes with both shapes that openpyxl gives defined_names, a dictionary or a list.
  const QString script = QStringLiteral(
      "import openpyxl,sys\n"
      "wb=openpyxl.load_workbook(open(sys.argv[1],'rb'))\n"
      "ws=wb.worksheets[0]\n"
      "print(ws.title)\n"
      "print(ws['A1'].value, ws['A1'].font.color.rgb)\n"
      "print(ws['B1'].value)\n"
      "print(ws['B2'].value, ws['B3'].value, ws['B4'].value)\n"
      "dn=wb.defined_names\n"
      "names=dn if hasattr(dn,'items') else {d.name:d for d in dn.definedName}\n"
      "for k in sorted(names): print(k, names[k].attr_text)\n"
      "wv=openpyxl.load_workbook(open(sys.argv[1],'rb'),data_only=True)\n"
      "print(wv.worksheets[0]['B1'].value)\n");
  QProcess py;
  py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, arq});
  // Also false when Python cannot be started.
  ASSERT_TRUE(py.waitForFinished(30000));
  ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
  const QStringList linhas = QString::fromUtf8(py.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  // Four lines for the title and cells, four for the names and one for the result. The check stops
  // the test before the indexes below could run past the list.
  ASSERT_EQ(linhas.size(), 9) << linhas.join(u'|').toStdString();
  EXPECT_EQ(linhas[0], QStringLiteral("Sheet1"));
  EXPECT_EQ(linhas[1], QStringLiteral("RESULTADO_FORMULA: FF0000FF"));
  EXPECT_EQ(linhas[2], QStringLiteral("=ROUND(SALDO_PRINCIPAL*PERIODO*1%+SEM_VALOR+B3,2)"));
  EXPECT_EQ(linhas[3], QStringLiteral("2000 3 None"));
  EXPECT_EQ(linhas[4], QStringLiteral("PERIODO Sheet1!$B$3"));
  EXPECT_EQ(linhas[5], QStringLiteral("RESULTADO_FORMULA Sheet1!$B$1"));
  EXPECT_EQ(linhas[6], QStringLiteral("SALDO_PRINCIPAL Sheet1!$B$2"));
  EXPECT_EQ(linhas[7], QStringLiteral("SEM_VALOR Sheet1!$B$4"));
  // openpyxl does not calculate, so this number can only come from the file itself.
  EXPECT_EQ(linhas[8], QStringLiteral("63"));   // the cached result
}

}  // namespace
