// The listings built from grids (portrait, the landscape switch, dropped columns, the banded view as
// printed to PDF) and the preview window's keys.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/c_entrygrid2.h"
#include "core/f_listagem.h"
#include "core/f_preview.h"
#include "fixture.h"
#include "platform/ui/application.h"

namespace {

// Builds grids over the fixture's `fonte`, turns them into reports with `CriaRelatorio`, and
// checks the result at three depths: the components put in the title band `QRBand3` and the field
// band `QRBand1`, the text read back from an exported PDF, and the preview window driven by keys
// and clicks. `SetUp` opens `lista` for the tests, so one that inserts rows closes and reopens it
// before building its report. The preview tests register an `OnModal` handler first, then call
// what opens the window; the handler acts while the window is modal, closes it, and leaves values
// in locals.
class ListagemTest : public ListsFixture {
 protected:
  void SetUp() override {
    ListsFixture::SetUp();
    janela.reset(new ui::TForm(nullptr, "F_Grade"));
    lista.Open();
  }
  void TearDown() override {
    // The form goes before the base fixture is torn down, because the grids created on it still
    // point at `fonte`.
    janela.reset();
    ListsFixture::TearDown();
  }
  // Captions come back in component order, so comparing the result checks the order of the columns
  // as well as which were printed. Components that are not labels are skipped.
  std::vector<QString> Legendas(rpt::TReportBand* b) {
    std::vector<QString> r;
    for (int i = 0; i < b->ComponentCount(); ++i)
      if (auto* l = dynamic_cast<rpt::TRLabel*>(b->Component(i))) r.push_back(l->Caption);
    return r;
  }
  std::unique_ptr<ui::TForm> janela;
};

TEST_F(ListagemTest, GradeLargaViraPaisagemUmaVezEDescartaOQueNaoCabe) {
  auto* g = new ui::TDBGrid(janela.get(), "DBGrid1");
  g->SetDataSource(&fonte);
  const char* campos[] = {"ID", "NOME", "DATA", "VALOR", "NOME", "ID", "VALOR"};
  // Columns 0 to 4 are 200 wide, column 5 is 250 and column 6 is 40. With column 1 hidden, the
  // first four printed take 4 * 200 = 800; column 5 would bring that to 1050, column 6 only to
  // 840.
  for (int i = 0; i < 7; ++i) g->Columns().Add(campos[i], QStringLiteral("C%1").arg(i), i == 6 ? 40 : (i == 5 ? 250 : 200));
  g->Columns()[1]->Visible = false;   // hidden columns are not printed
  TF_Listagem rel;
  // Read before `CriaRelatorio` moves the label, so the shift can be measured. Moving it again for
  // each further column past the portrait width would give a larger difference.
  const double antes = rel.QRLabel5->Left;
  rel.CriaRelatorio(g);
  EXPECT_EQ(rel.Page.Orientation, rpt::TOrientation::Landscape);
  EXPECT_DOUBLE_EQ(rel.QRLabel5->Left, antes + kDeslocamentoPaisagem);   // moved once only
  // C0 C2 C3 C4 take 800 units, C5 (250) passes the landscape width, the narrow C6 still fits.
  EXPECT_EQ(Legendas(rel.QRBand3), (std::vector<QString>{"C0", "C2", "C3", "C4", "C6"}));
  EXPECT_EQ(rel.QRBand1->ComponentCount(), 5);
  // Component 4 is the fifth printed field, that of C6. The cast gives null for another component
  // type, so the assertion must come before the pointer is used.
  auto* ultimo = dynamic_cast<rpt::TRDBText*>(rel.QRBand1->Component(4));
  ASSERT_NE(ultimo, nullptr);
  EXPECT_EQ(ultimo->DataField, "VALOR");
  // Four columns stand before C6, hence four blanks. The dropped C5 leaves neither its width nor a
  // blank behind.
  EXPECT_DOUBLE_EQ(ultimo->Left, 800 + 4 * kEspacoColunas);   // a blank after each column
  rel.Prepare();
  EXPECT_GE(rel.PageCount(), 1);
}

// A narrow grid column still prints its whole title, an amount does not run into the date after it,
// and a name cut at its column's edge ends in "…".
TEST_F(ListagemTest, ColunasSeparadasTituloInteiroETextoCortadoMarcado) {
  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  ASSERT_FALSE(pdftotext.isEmpty()) << "pdftotext (poppler-utils, scripts/setup.sh) is required";
  // A name wider than a grid column grows for (it stops at 320 pixels).
  exec(QStringLiteral("INSERT INTO KOLVA.TESTE_LISTA (ID, NOME, VALOR) VALUES (99, '%1', 1)").arg(QString(60, QLatin1Char('W'))));
  // Reopened so that the row just inserted is among those the report reads.
  lista.Close();
  lista.Open();
  auto* g = new ui::TDBGrid(janela.get(), "DBGrid1");
  g->SetDataSource(&fonte);
  // Right-aligned and placed just before the date, the amount ends at its column's edge, where a
  // missing blank would join the two texts.
  g->Columns().Add("VALOR", "VALOR", 60)->Alignment = ui::taRightJustify;
  g->Columns().Add("DATA", "VENCIMENTO", 30);
  g->Columns().Add("NOME", "NOME", 30);
  TF_Listagem rel;
  rel.CriaRelatorio(g);
  ASSERT_EQ(rel.QRBand3->ComponentCount(), 3);
  auto* titulo = static_cast<rpt::TRLabel*>(rel.QRBand3->Component(1));
  EXPECT_GE(titulo->Width, rpt::TextWidth(titulo->Font, QStringLiteral("VENCIMENTO")));
  auto* valor = static_cast<rpt::TTextComponent*>(rel.QRBand1->Component(0));
  auto* data = static_cast<rpt::TTextComponent*>(rel.QRBand1->Component(1));
  EXPECT_GE(data->Left - valor->Right(), kEspacoColunas);
  QTemporaryDir dir;
  const QString pdf = dir.filePath("listagem.pdf");
  rel.ExportToPdf(pdf);
  QProcess p;
  // `-layout` keeps columns side by side on their line, and the final `-` sends the text to
  // standard output, where it is read once the process has ended.
  p.start(pdftotext, {"-layout", pdf, "-"});
  ASSERT_TRUE(p.waitForFinished(20000));
  const QString texto = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_TRUE(texto.contains(QStringLiteral("VENCIMENTO"))) << texto.toStdString();
  EXPECT_TRUE(texto.contains(QStringLiteral("…"))) << texto.toStdString();
  // An amount running into a date would read like "100,5012/01/2026": a digit, a comma, two
  // decimals, then the two digits of the day and a slash.
  EXPECT_FALSE(texto.contains(QRegularExpression(QStringLiteral("\\d,\\d\\d\\d\\d/")))) << texto.toStdString();
}

TEST_F(ListagemTest, GradeSemDadosNaoMontaNada) {
  auto* g = new ui::TDBGrid(janela.get(), "DBGrid1");
  // The grid has a column but no data source, and that alone must leave the bands empty.
  g->Columns().Add("ID", "Id", 50);
  TF_Listagem rel;
  rel.CriaRelatorio(g);
  EXPECT_EQ(rel.QRBand3->ComponentCount(), 0);
  EXPECT_EQ(rel.Page.Orientation, rpt::TOrientation::Portrait);
  rel.Prepare();
  EXPECT_EQ(rel.PageCount(), 1);
}

TEST_F(ListagemTest, VisaoEmBandasImpressaEmPdf) {
  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  // The set-up installs poppler-utils: without it the listing's text is not read back, which fails.
  ASSERT_FALSE(pdftotext.isEmpty()) << "pdftotext (poppler-utils, scripts/setup.sh) is required";
  auto* g = new ui::TcxGrid(janela.get(), "cxGrid1");
  g->SetDataSource(&fonte);
  g->Bands = {"Pessoa", "Valores"};
  g->Columns().Add("NOME", "Nome da pessoa", 200);
  g->Columns().Add("ID", "Código oculto", 60)->Visible = false;
  auto* v = g->Columns().Add("VALOR", "Valor", 90);
  // Bands count from 0, so this column goes under "Valores".
  v->Band = 1;
  TF_Listagem5 rel;
  rel.CriaRelatorio(g, TVisaoGrid::vgBandas);
  rel.QRLabel1->Caption = "Listagem de Pessoas";
  // Texts and numbers of a grid-pack view are right-aligned.
  for (int i = 0; i < rel.QRBand1->ComponentCount(); ++i)
    EXPECT_EQ(static_cast<rpt::TTextComponent*>(rel.QRBand1->Component(i))->Alignment, rpt::TAlignment::taRightJustify);
  QTemporaryDir dir;
  const QString pdf = dir.filePath("listagem.pdf");
  rel.ExportToPdf(pdf);
  // The temporary directory disappears with the test; `KOLVA_KEEP_PDF` names a path for a copy.
  // `QFile::copy` does not overwrite, so a file already there stays as it was.
  if (qEnvironmentVariableIsSet("KOLVA_KEEP_PDF")) QFile::copy(pdf, qEnvironmentVariable("KOLVA_KEEP_PDF"));
  QProcess p;
  p.start(pdftotext, {"-layout", pdf, "-"});
  ASSERT_TRUE(p.waitForFinished(20000));
  const QString texto = QString::fromUtf8(p.readAllStandardOutput());
  for (const char* t : {"Listagem de Pessoas", "Nome da pessoa", "Valor", "João d'Ávila", "Pedro O'Neil", "Emissão:", "Página:"})
    EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
  EXPECT_FALSE(texto.contains("Código oculto"));
}

// The table view prints a column whatever its `Visible` says, whereas the banded view leaves a
// hidden one out.
TEST_F(ListagemTest, VisaoTabelaImprimeAteColunasOcultas) {
  auto* g = new ui::TcxGrid(janela.get(), "cxGrid1");
  g->SetDataSource(&fonte);
  g->Columns().Add("NOME", "Nome", 200);
  g->Columns().Add("ID", "Oculta", 60)->Visible = false;
  TF_Listagem5 rel;
  rel.CriaRelatorio(g, TVisaoGrid::vgTabela);
  EXPECT_EQ(Legendas(rel.QRBand3), (std::vector<QString>{"Nome", "Oculta"}));
}

class PreviewTest : public ListagemTest {};

TEST_F(PreviewTest, CtrlEndMostraAUltimaPaginaEBotoesNumaPaginaSo) {
  // `arg` replaces every `%1`, so the first pass inserts ID 6, 'Linha 6' and VALOR 6. The added
  // rows push the listing to the three pages or more expected below.
  for (int i = 6; i <= 150; ++i)
    exec(QStringLiteral("INSERT INTO KOLVA.TESTE_LISTA (ID, NOME, VALOR) VALUES (%1, 'Linha %1', %1)").arg(i));
  lista.Close();
  lista.Open();
  auto* g = new ui::TDBGrid(janela.get(), "DBGrid1");
  g->SetDataSource(&fonte);
  g->Columns().Add("ID", "Id", 60);
  g->Columns().Add("NOME", "Nome", 200);
  TF_Listagem rel;
  rel.CriaRelatorio(g);
  std::unique_ptr<TF_Preview> f(ui::Create<TF_Preview>(nullptr));
  int paginas = 0, atual = 0, inicio = 0;
  QString caixa, status;
  // The handler must end by closing the window, here through `B_Sair`, for `Execute` to return. It
  // fills the locals by reference, and they are checked afterwards.
  ui.OnModal("F_Preview", [&](ui::TForm&) {
    EXPECT_TRUE(f->Executed());
    inicio = f->ppViewer1->CurrentPage();
    paginas = f->ppViewer1->PageCount();
    f->NumEdit1->SetFocus();
    ui::testkit::Press(f->NumEdit1, Qt::Key_End, Qt::ControlModifier);
    // Read before Ctrl+Home takes the viewer back to page 1.
    atual = f->ppViewer1->CurrentPage();
    caixa = f->NumEdit1->Text();
    ui::testkit::Press(f->NumEdit1, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(f->ppViewer1->CurrentPage(), 1);
    // Page Down at the bottom of a page goes to the top of the next; Page Up at the top goes back to
    // the bottom of the previous one.
    ui::testkit::Press(f->NumEdit1, Qt::Key_End);
    EXPECT_TRUE(f->ppViewer1->AtBottom());
    ui::testkit::Press(f->NumEdit1, Qt::Key_PageDown);
    EXPECT_EQ(f->ppViewer1->CurrentPage(), 2);
    EXPECT_TRUE(f->ppViewer1->AtTop());
    EXPECT_EQ(f->NumEdit1->Text(), "2");
    ui::testkit::Press(f->NumEdit1, Qt::Key_PageUp);
    EXPECT_EQ(f->ppViewer1->CurrentPage(), 1);
    EXPECT_TRUE(f->ppViewer1->AtBottom());
    f->AdrockComboBox1->SetItemIndex(7);   // "100%"
    // Called directly, so the zoom check does not depend on `SetItemIndex` raising the change
    // event.
    f->AdrockComboBox1Change(f->AdrockComboBox1);
    EXPECT_EQ(f->ppViewer1->ZoomPercentage(), 100);
    f->B_Sair->Click();
  });
  f->Execute(rel);
  EXPECT_EQ(inicio, 1);
  EXPECT_GE(paginas, 3);
  EXPECT_EQ(atual, paginas);
  EXPECT_EQ(caixa, QString::number(paginas));
}

TEST_F(PreviewTest, RelatorioDeUmaPaginaFicaNaPagina1) {
  TF_Listagem rel;
  auto* g = new ui::TDBGrid(janela.get(), "DBGrid1");
  g->SetDataSource(&fonte);
  rel.CriaRelatorio(g);
  std::unique_ptr<TF_Preview> f(ui::Create<TF_Preview>(nullptr));
  ui.OnModal("F_Preview", [&](ui::TForm&) {
    // Whichever way a button moves, the viewer and the page box must both stay at 1 when there is
    // nowhere to go.
    for (ui::TSpeedButton* b : {f->SpeedButton5, f->SpeedButton6, f->SpeedButton4, f->SpeedButton3}) {
      b->Click();
      EXPECT_EQ(f->ppViewer1->CurrentPage(), 1);
      EXPECT_EQ(f->NumEdit1->Text(), "1");
    }
    // The picture is taken while the window is still open, before the modal result closes it.
    if (qEnvironmentVariableIsSet("KOLVA_KEEP_PNG")) f->grab().save(qEnvironmentVariable("KOLVA_KEEP_PNG"));
    f->SetModalResult(ui::mrCancel);
  });
  f->Execute(rel);
}

// Printing a list window with a banded view previews the banded listing through the preview window.
TEST_F(PreviewTest, ImprimirListaComVisaoEmBandas) {
  std::unique_ptr<TF_EntryGrid2> w(ui::Create<TF_EntryGrid2>(nullptr));
  w->SetCaption("Pessoas");
  auto* g = new ui::TcxGrid(w.get(), "cxGrid1");
  g->SetDataSource(&fonte);
  g->Bands = {"Pessoa"};
  g->Columns().Add("NOME", "Nome", 200);
  g->Columns().Add("ID", "Id", 60)->Visible = false;
  // `B_Print` finds the banded view through this field, so the grid must be assigned before the
  // click.
  w->cxGridBandTV = g;
  QString titulo;
  // Starts at -1, so the final check fails if the preview never opened.
  int colunas = -1;
  ui.OnModal("F_Preview", [&](ui::TForm& f) {
    // The report is inspected while the preview holds it, and only copied values are used after
    // the click returns.
    auto* rel = dynamic_cast<TF_Listagem5*>(static_cast<TF_Preview&>(f).ppViewer1->Report());
    ASSERT_NE(rel, nullptr);
    titulo = rel->QRLabel1->Caption;
    colunas = rel->QRBand3->ComponentCount();
    f.SetModalResult(ui::mrCancel);
  });
  w->B_Print->Click();
  // The title is "Listagem " followed by the window's caption, and the single column is NOME, as
  // ID is hidden.
  EXPECT_EQ(titulo, "Listagem Pessoas");
  EXPECT_EQ(colunas, 1);
}

}  // namespace
