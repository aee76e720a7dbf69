// The exports of the report-parameter base: the spreadsheet read back with openpyxl, the PDF read
// back with poppler, and the export dialog's file-name rule.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "core/c_print_form5.h"
#include "core/f_relatorio_exportar.h"
#include "tests/common/erp_test_db.h"
#include "tests/common/limite_arquivo.h"

namespace {

// Reads every sheet of a workbook: names, cell values (dates as "date:YYYY-MM-DD", numbers as numbers,
// empty cells as null) and column widths.
const char* kLeitor = R"PY(
import json, sys, datetime, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": wb.sheetnames, "rows": [], "widths": {}, "formats": [], "cells": []}
ws = wb.worksheets[0]
for row in ws.iter_rows():
    vals = []
    fmts = []
    cells = []
    for c in row:
        v = c.value
        if isinstance(v, datetime.datetime):
            v = "date:" + v.strftime("%Y-%m-%d %H:%M:%S")
        elif isinstance(v, datetime.time):
            v = "time:" + v.strftime("%H:%M:%S")
        # each cell's kind and its exact value as text (a JSON number would pass through a double)
        kind = {str: "s", int: "n", float: "n", bool: "b", type(None): ""}.get(type(c.value), "d")
        cells.append(kind + ":" + (repr(c.value) if kind == "n" else str(v if v is not None else "")))
        vals.append(v)
        fmts.append(c.number_format)
    out["rows"].append(vals)
    out["formats"].append(fmts)
    out["cells"].append(cells)
for k, d in ws.column_dimensions.items():
    if d.width:
        out["widths"][k] = d.width
print(json.dumps(out))
)PY";

// A function that returns a value can't use ASSERT, so a failed read is recorded with ADD_FAILURE
// and gives an empty object. Callers that index into the result then find empty arrays, and the
// test is already marked as failed.
QJsonObject LePlanilha(const QString& arquivo) {
  // Debian's interpreter, where the set-up installs openpyxl (another python3 may come first in PATH).
  const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                           : QStringLiteral("python3");
  QProcess p;
  // With "-c" the script is the program text and the path after it becomes sys.argv[1], so no
  // script file has to be written.
  p.start(python, {QStringLiteral("-c"), QString::fromUtf8(kLeitor), arquivo});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << "openpyxl: " << p.readAllStandardError().toStdString();
    return {};
  }
  return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// The "-" sends the text to standard output. If the tool fails or the file is missing the result
// is an empty string, and a caller looking for a text in it fails.
QString TextoPdf(const QString& arquivo) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {arquivo, QStringLiteral("-")});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

class ExportarTest : public ErpDbTest {
 protected:
  void SetUp() override {
    ErpDbTest::SetUp();
    // Each of the three nullable columns is null in at least one row and filled in another, so
    // each type is exported both ways.
    ddl(QStringLiteral("CREATE TABLE KOLVA.TESTE_EXPORTA (ID NUMBER(10) NOT NULL, NOME VARCHAR2(60), "
                        "VALOR NUMBER(12,2), VENCIMENTO DATE, CONSTRAINT PK_TESTE_EXPORTA PRIMARY KEY (ID))"));
    exec(QStringLiteral("INSERT INTO KOLVA.TESTE_EXPORTA VALUES (1, 'Ana Souza', 1234.5, TO_DATE('15/03/2026', 'DD/MM/YYYY'))"));
    exec(QStringLiteral("INSERT INTO KOLVA.TESTE_EXPORTA VALUES (2, NULL, -7, NULL)"));
    exec(QStringLiteral("INSERT INTO KOLVA.TESTE_EXPORTA VALUES (3, 'Um nome bem mais comprido', NULL, "
                        "TO_DATE('01/01/2027', 'DD/MM/YYYY'))"));
    q.SQL.Add(QStringLiteral("SELECT ID, NOME, VALOR, VENCIMENTO FROM KOLVA.TESTE_EXPORTA ORDER BY ID"));
    q.Open();
    // The label is set on the field of the opened query and differs from the column name, which
    // lets the header tests show that the sheet takes its titles from the label.
    q.FieldByName(QStringLiteral("NOME")).DisplayLabel = QStringLiteral("Razão Social");
    w.reset(ui::Create<TF_Print_Form5>(nullptr));
    ASSERT_TRUE(dir.isValid());
  }
  void TearDown() override {
    w.reset();
    q.Close();
    ErpDbTest::TearDown();
  }
  QString arquivo(const QString& nome) const { return dir.filePath(nome); }

  db::TQuery q;
  std::unique_ptr<TF_Print_Form5> w;
  QTemporaryDir dir;
};

TEST_F(ExportarTest, PlanilhaDoComponenteLidaDeVolta) {
  const QString xlsx = arquivo(QStringLiteral("títulos.xlsx"));
  // Answering No keeps the shell out of this test; the list of shell calls must stay empty below.
  ui.AnswerBox(ui::mrNo, QStringLiteral("Exportação concluída!"));
  w->exportar_excel2(q, xlsx);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].Caption, QStringLiteral(".:: Processo Concluído ::."));
  EXPECT_TRUE(ui.shell.empty());
  const QJsonObject o = LePlanilha(xlsx);
  ASSERT_FALSE(o.isEmpty());
  EXPECT_EQ(o["sheets"].toArray().first().toString(), QStringLiteral("Relatório"));
  EXPECT_EQ(o["sheets"].toArray().size(), 2);
  const QJsonArray rows = o["rows"].toArray();
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows[0].toArray(), (QJsonArray{"ID", "Razão Social", "VALOR", "VENCIMENTO"}));
  const QJsonArray r1 = rows[1].toArray();
  EXPECT_EQ(r1[0].toDouble(), 1);
  EXPECT_EQ(r1[1].toString(), QStringLiteral("Ana Souza"));
  EXPECT_DOUBLE_EQ(r1[2].toDouble(), 1234.5);
  EXPECT_TRUE(r1[2].isDouble());
  // openpyxl gives a date back only when the cell holds a number with a date format. A date
  // written as text would come back without the "date:" prefix.
  EXPECT_EQ(r1[3].toString(), QStringLiteral("date:2026-03-15 00:00:00"));
  // Nulls are empty cells, not empty texts.
  const QJsonArray r2 = rows[2].toArray();
  EXPECT_TRUE(r2[1].isNull());
  EXPECT_DOUBLE_EQ(r2[2].toDouble(), -7);
  EXPECT_TRUE(r2[3].isNull());
  EXPECT_TRUE(rows[3].toArray()[2].isNull());
  // Row 1 is the first data row, and its ID must have a whole-number format of its own.
  EXPECT_EQ(o["formats"].toArray()[1].toArray()[0].toString(), QStringLiteral("0"));
}

TEST_F(ExportarTest, SimAbreAPlanilhaPeloShell) {
  const QString xlsx = arquivo(QStringLiteral("abre.xlsx"));
  ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja visualizar a planilha?"));
  w->exportar_excel2(q, xlsx);
  ASSERT_EQ(ui.shell.size(), 1u);
  EXPECT_EQ(ui.shell[0].Verb, QStringLiteral("open"));
  EXPECT_EQ(ui.shell[0].File, xlsx);
}

TEST_F(ExportarTest, PastaInexistenteMostraAMensagemESemArquivo) {
  const QString xlsx = arquivo(QStringLiteral("nao/existe/planilha.xlsx"));
  ui.AnswerBox(ui::mrOk, QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: "
                                        "Office ou OpenOffice."));
  w->exportar_excel2(q, xlsx);
  EXPECT_FALSE(QFile::exists(xlsx));
  // Hidden files are included in the listing so that a temporary file left behind by the failed
  // export would also be found.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

// A write cut short (a full disk) is the same error, and leaves no file.
TEST_F(ExportarTest, GravacaoInterrompidaMostraAMensagemESemArquivo) {
  const QString xlsx = arquivo(QStringLiteral("cheio.xlsx"));
  ui.AnswerBox(ui::mrOk, QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: "
                                        "Office ou OpenOffice."));
  {
    // The limit of 1024 bytes is smaller than the workbook, so the write breaks off partway. The
    // block ends the life of the limit before the folder is examined, and the check on ok matters
    // because without a working limit the export would simply succeed.
    testes::LimiteDeArquivo limite(1024);
    ASSERT_TRUE(limite.ok());
    w->exportar_excel2(q, xlsx);
  }
  EXPECT_FALSE(QFile::exists(xlsx));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

TEST_F(ExportarTest, PlanilhaComLargurasEValoresPorTexto) {
  const QString xlsx = arquivo(QStringLiteral("larguras.xlsx"));
  ui.AnswerBox(ui::mrOk, QStringLiteral("Relatório exportado com sucesso"));
  // The 3 exports only the first three columns, so the header has no VENCIMENTO and the sheet has
  // no width for column D. A later test passes 0 and gets all four.
  w->exportar_excel(q, xlsx, 3);
  const QJsonObject o = LePlanilha(xlsx);
  const QJsonArray rows = o["rows"].toArray();
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows[0].toArray(), (QJsonArray{"ID", "Razão Social", "VALOR"}));
  EXPECT_DOUBLE_EQ(rows[1].toArray()[2].toDouble(), 1234.5);
  EXPECT_TRUE(rows[2].toArray()[1].isNull());
  // "Um nome bem mais comprido" is 25 characters: 30 wide; "1234,5" is 6: 11. "ID" and "1" stay at the
  // default width. The sheet stores a few points of padding on top of the character width.
  const QJsonObject larguras = o["widths"].toObject();
  // The width is the longest text plus 5, which gives 25 + 5 = 30 and 6 + 5 = 11. The tolerance of
  // 1 absorbs the padding.
  EXPECT_NEAR(larguras["B"].toDouble(), 30, 1);
  EXPECT_NEAR(larguras["C"].toDouble(), 11, 1);
  EXPECT_FALSE(larguras.contains("D"));
}

TEST_F(ExportarTest, PlanilhaExistenteSoSobrescritaComSim) {
  const QString xlsx = arquivo(QStringLiteral("existe.xlsx"));
  {
    QFile f(xlsx);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("antigo");
  }
  ui.AnswerBox(ui::mrNo, QStringLiteral("O Arquivo informado já existe."));
  w->exportar_excel(q, xlsx, 0);
  {
    QFile f(xlsx);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file holds plain text, not a workbook, so comparing its bytes shows that answering No
    // left it untouched.
    EXPECT_EQ(f.readAll(), QByteArray("antigo"));
  }
  ui.AnswerBox(ui::mrYes, QStringLiteral("O Arquivo informado já existe."));
  ui.AnswerBox(ui::mrOk, QStringLiteral("Relatório exportado com sucesso"));
  w->exportar_excel(q, xlsx, 0);
  EXPECT_EQ(LePlanilha(xlsx)["rows"].toArray()[0].toArray().size(), 4);
}

// What a cell holds is the field's type: a text column stays text however its text reads, a number
// of more digits than a double holds goes by its digits as text, and dates are the days they were,
// also in the first two months of 1900, which the sheet counts with a day that never was.
TEST_F(ExportarTest, TextosNumerosLongosEDatasExatos) {
  ddl(QStringLiteral("CREATE TABLE KOLVA.TESTE_EXPORTA_TIPOS (ID NUMBER(10) NOT NULL, CODIGO VARCHAR2(20), "
                      "GRANDE NUMBER(20,0), VALOR NUMBER(12,2), DIA DATE)"));
  // The first four members are SQL literals, quotes included, that go into the INSERT as they
  // stand. The last three are the expected cells, written as the reader gives them: a kind letter,
  // a colon and the value, with a lone ":" for an empty cell.
  const struct {
    const char* codigo;
    const char* grande;
    const char* valor;
    const char* dia;
    const char* celulaCodigo;
    const char* celulaGrande;
    const char* celulaDia;
  } casos[] = {
      {"'00123'", "12345678901234567", "1.5", "TO_DATE('31/12/1899', 'DD/MM/YYYY')", "s:00123", "s:12345678901234567",
       "s:31/12/1899"},
      {"'1,5'", "-999999999999999", "-0.01", "TO_DATE('01/01/1900', 'DD/MM/YYYY')", "s:1,5", "n:-999999999999999",
       "d:date:1900-01-01 00:00:00"},
      {"'15/03/2026'", "1000000000000000", "0", "TO_DATE('28/02/1900', 'DD/MM/YYYY')", "s:15/03/2026", "s:1000000000000000",
       "d:date:1900-02-28 00:00:00"},
      {"'1E5'", "7", "10", "TO_DATE('01/03/1900', 'DD/MM/YYYY')", "s:1E5", "n:7", "d:date:1900-03-01 00:00:00"},
      {"' 42'", "NULL", "NULL", "TO_DATE('31/12/2026 13:45:10', 'DD/MM/YYYY HH24:MI:SS')", "s: 42", ":",
       "d:date:2026-12-31 13:45:10"},
  };
  int id = 0;
  // The first arg call fills %1 with the id, and the call with four texts then fills the other
  // places in a single pass, so the content of one value can't be taken for a place marker.
  for (const auto& c : casos)
    exec(QStringLiteral("INSERT INTO KOLVA.TESTE_EXPORTA_TIPOS VALUES (%1, %2, %3, %4, %5)")
             .arg(++id)
             .arg(QString::fromLatin1(c.codigo), QString::fromLatin1(c.grande), QString::fromLatin1(c.valor),
                  QString::fromLatin1(c.dia)));
  db::TQuery tipos;
  tipos.SQL.Add(QStringLiteral("SELECT CODIGO, GRANDE, VALOR, DIA FROM KOLVA.TESTE_EXPORTA_TIPOS ORDER BY ID"));
  tipos.Open();
  // Numbers of up to 15 digits stay numbers and longer ones become text: 999999999999999 has 15,
  // while 1000000000000000 has 16 and goes as text. The sheet's day 1 is 1 January 1900, so the
  // day before it is also written as text. 28 February is day 59 and 1 March is day 61, because
  // day 60 is the one that never was.
  const char* const valores[] = {"n:1.5", "n:-0.01", "n:0", "n:10", ":"};
  // Both exports: through the component, and the one that widens the columns.
  for (int forma = 0; forma < 2; ++forma) {
    SCOPED_TRACE(forma);
    const QString xlsx = arquivo(QStringLiteral("tipos%1.xlsx").arg(forma));
    if (forma == 0) {
      ui.AnswerBox(ui::mrNo, QStringLiteral("Exportação concluída!"));
      w->exportar_excel2(tipos, xlsx);
    } else {
      ui.AnswerBox(ui::mrOk, QStringLiteral("Relatório exportado com sucesso"));
      w->exportar_excel(tipos, xlsx, 0);
    }
    // The "cells" list is used instead of "rows" because it keeps the kind and the exact digits of
    // each value; -0.01 or a 15-digit number is compared as text.
    const QJsonArray celulas = LePlanilha(xlsx)["cells"].toArray();
    ASSERT_EQ(celulas.size(), 6);
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(casos[i].codigo);
      // The first row of the sheet is the header, so case i is found in row i + 1, and five cases
      // make six rows.
      const QJsonArray l = celulas[i + 1].toArray();
      ASSERT_GE(l.size(), 4);
      EXPECT_EQ(l[0].toString().toStdString(), casos[i].celulaCodigo);
      EXPECT_EQ(l[1].toString().toStdString(), casos[i].celulaGrande);
      EXPECT_EQ(l[2].toString().toStdString(), valores[i]);
      EXPECT_EQ(l[3].toString().toStdString(), casos[i].celulaDia);
    }
  }
}

// ---- The export dialog ----

class DialogoExportarTest : public ExportarTest {
 protected:
  void SetUp() override {
    ExportarTest::SetUp();
    // The title band's only label is the text that the PDF test looks for, so finding it shows
    // that this report was the one printed.
    rel.TitleBand()->AddLabel(QStringLiteral("Listagem exportada"), 10, 10);
  }
  // Opens the dialog as a parameter window does, types the path, picks the format and saves.
  void Exporta(const QString& caminho, const QString& formato) {
    ui.OnModal(QStringLiteral("F_RelatorioExportar"), [&](ui::TForm& f) {
      auto& d = static_cast<TF_RelatorioExportar&>(f);
      EXPECT_EQ(d.cxComboFormaExportar->Text(), QStringLiteral("Excel"));
      d.caminho->SetText(caminho);
      // The format is picked by its text rather than by a fixed position, so a change in the order
      // of the list doesn't disturb the tests that use this helper.
      d.cxComboFormaExportar->SetItemIndex(d.cxComboFormaExportar->Items().indexOf(formato));
      d.B_Localiza->Click();
      // The dialog is closed after saving because exporting_relatorio runs it modally and would
      // not return otherwise.
      d.Close();
    });
    w->exportar_relatorio(&q, &rel, 0);
  }
  rpt::TReport rel;
};

TEST_F(DialogoExportarTest, PdfAcrescentaAExtensao) {
  struct Caso {
    const char* digitado;
    const char* gravado;
  };
  // The extension is added to whatever was typed, even when the path already has another one, so
  // "relatorio.xlsx" is saved as "relatorio.xlsx.pdf". Nothing may appear under the typed name
  // itself.
  const Caso casos[] = {{"relatorio", "relatorio.pdf"}, {"relatorio.xlsx", "relatorio.xlsx.pdf"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.digitado);
    ui.AnswerBox(ui::mrOk, QStringLiteral("Relatório exportado com sucesso"));
    Exporta(arquivo(QString::fromUtf8(c.digitado)), QStringLiteral("PDF"));
    EXPECT_TRUE(TextoPdf(arquivo(QString::fromUtf8(c.gravado))).contains(QStringLiteral("Listagem exportada")));
    EXPECT_FALSE(QFile::exists(arquivo(QString::fromUtf8(c.digitado))));
  }
}

TEST_F(DialogoExportarTest, PdfExistenteSoComSim) {
  const QString pdf = arquivo(QStringLiteral("rel.pdf"));
  {
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
  }
  ui.AnswerBox(ui::mrNo, QStringLiteral("O Arquivo informado já existe."));
  // The path is typed without its extension, yet the question must come up, so the test for an
  // existing file is made on the completed name. The single byte written above must survive the
  // No.
  Exporta(arquivo(QStringLiteral("rel")), QStringLiteral("PDF"));
  EXPECT_EQ(QFileInfo(pdf).size(), 1);
}

TEST_F(DialogoExportarTest, ExcelUsaOCaminhoComoDigitado) {
  ui.AnswerBox(ui::mrNo, QStringLiteral("Exportação concluída!"));
  Exporta(arquivo(QStringLiteral("planilha.xlsx")), QStringLiteral("Excel"));
  EXPECT_EQ(LePlanilha(arquivo(QStringLiteral("planilha.xlsx")))["sheets"].toArray().first().toString(),
            QStringLiteral("Relatório"));
}

TEST_F(DialogoExportarTest, CaminhoVazioAvisaENaoExporta) {
  ui.OnModal(QStringLiteral("F_RelatorioExportar"), [&](ui::TForm& f) {
    auto& d = static_cast<TF_RelatorioExportar&>(f);
    // Another format than the preselected one is chosen, and the empty path is still noticed
    // before anything is exported.
    d.cxComboFormaExportar->SetItemIndex(1);
    ui.AnswerBox(ui::mrOk, QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"));
    d.B_Localiza->Click();
    // After the warning the focus goes to the path field, where the user has to type.
    EXPECT_EQ(f.ActiveControl(), static_cast<ui::TControl*>(d.caminho));
    d.Close();
  });
  w->exportar_relatorio(&q, &rel, 0);
  EXPECT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

TEST_F(DialogoExportarTest, BotaoDoArquivoPreencheOCaminho) {
  ui.ChooseFile(arquivo(QStringLiteral("escolhido.xlsx")));
  ui.OnModal(QStringLiteral("F_RelatorioExportar"), [&](ui::TForm& f) {
    auto& d = static_cast<TF_RelatorioExportar&>(f);
    // The button only fills in the path field. The dialog is then closed without saving, so no
    // message box needs an answer here.
    d.b_arquivo->Click();
    EXPECT_EQ(d.caminho->Text(), arquivo(QStringLiteral("escolhido.xlsx")));
    d.Close();
  });
  w->exportar_relatorio(&q, &rel, 0);
}

}  // namespace
