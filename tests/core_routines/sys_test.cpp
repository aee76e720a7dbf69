/*
 * Exercises system helpers against the real environment: file names, text splitting, the station
 * name, folders, shared libraries, child processes, PDF merging and files kept in temporary
 * folders. Results are checked from outside, by reading files back from disk or through qpdf and
 * pdftotext. The desktop cases go through ui::Seams, shared callbacks that a fixture replaces
 * before each test and puts back after it. Cases that write into the program's own temporary
 * folders put the process id in the file name and remove what they wrote, because those folders
 * outlive the single test. The PDF cases make their sources first, merge them, then compare page
 * widths or words in page order.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
// Has to stand before the qpdf includes, because their headers read it while they are being
// preprocessed.
#define POINTERHOLDER_TRANSITION 4  // qpdf: std::shared_ptr throughout
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "core/u_kolva_sys.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/seams.h"

namespace {

// The two functions treat unwanted characters differently: NomeArquivoValido puts a hyphen in the
// place of each, so the length stays the same, while RemoveCaracteres drops them and the rest
// closes up.
TEST(KolvaSys, NomeArquivoValidoAndRemoveCaracteres) {
  // Nine refused characters between ten letters give nine hyphens. The next case shows that
  // spaces, dots, parentheses and accented letters are left alone.
  EXPECT_EQ(NomeArquivoValido(QStringLiteral("a\"b*c/d:e<f>g?h\\i|j")), QStringLiteral("a-b-c-d-e-f-g-h-i-j"));
  EXPECT_EQ(NomeArquivoValido(QStringLiteral("Boleto 01.2024 (cópia).pdf")), QStringLiteral("Boleto 01.2024 (cópia).pdf"));
  // The marks around the three groups vanish and 8 + 10 + 12 digits run together into one string
  // of 30.
  EXPECT_EQ(RemoveCaracteres(QStringLiteral("<23703392<0180000255>100012345678:")),
            QStringLiteral("237033920180000255100012345678"));
  // Accented letters go too, in both cases, but the hyphen and the semicolon stay, so this is not
  // a filter for digits alone.
  EXPECT_EQ(RemoveCaracteres(QStringLiteral("Çaçb!?-;")), QStringLiteral("ab-;"));
}

// The separator is a set of characters, each of which splits by itself: ";," cuts "a,b;c" into
// three parts. Empty parts are kept, so a lone ";" gives two of them, yet an empty text gives an
// empty list and not one empty part. With no separator the whole text is the single part.
TEST(KolvaSys, SeparaTexto) {
  struct Caso {
    QString texto, separador;
    QStringList partes;
  } casos[] = {
      {QStringLiteral("a;b;;c"), QStringLiteral(";"), {"a", "b", "", "c"}},
      {QStringLiteral("a,b;c"), QStringLiteral(";,"), {"a", "b", "c"}},
      {QStringLiteral(""), QStringLiteral(";"), {}},
      {QStringLiteral(";"), QStringLiteral(";"), {"", ""}},
      {QStringLiteral("a;"), QStringLiteral(";"), {"a", ""}},
      {QStringLiteral("abc"), QStringLiteral(";"), {"abc"}},
      {QStringLiteral("abc"), QString(), {"abc"}},
      // line breaks are removed first and the lines run together
      {QStringLiteral("a\r\nb|c\nd\re"), QStringLiteral("|"), {"ab", "cde"}},
      {QStringLiteral("\r\n"), QStringLiteral("|"), {}},
  };
  for (const Caso& c : casos) EXPECT_EQ(SeparaTexto(c.texto, c.separador), c.partes) << c.texto.toStdString();
}

// A ClientName in the environment wins over the computer's own name, but just when it is
// acceptable. The test changes the variable of the whole process, so it saves the value first and
// puts it back at the end.
TEST(KolvaSys, NomeEstacao) {
  // A null array means the variable was not set, an empty one that it was set to nothing. The
  // restoring step at the end depends on that difference.
  const QByteArray antes = qgetenv("ClientName");
  qunsetenv("ClientName");
  // The fallback: the computer's short name as the system gives it, in upper case, at most 15 letters.
  char host[256] = {};
  // One byte less than the buffer is offered, so the last zero of the initialised array remains as
  // terminator even if a long name is cut.
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  // The domain is dropped before the cut to 15: "pc-caixa-financeiro.local" becomes
  // "pc-caixa-financeiro", then "pc-caixa-financ", then "PC-CAIXA-FINANC".
  const QString computador = QString::fromLocal8Bit(host).section(QLatin1Char('.'), 0, 0).left(15).toUpper();
  ASSERT_FALSE(computador.isEmpty());
  EXPECT_EQ(NomeEstacao(), computador);

  struct Caso {
    const char* cliente;
    QString esperado;
  } casos[] = {
      {"ab", computador},               // shorter than 4
      {"  abc  ", computador},          // 3 once trimmed
      {"Console", computador},
      {"MS Sans Serif", computador},
      {"est?01", computador},
      {"", computador},
      {"caixa ", QStringLiteral("CAIXA ")},  // as it stands, not trimmed
      {"Estacao07", QStringLiteral("ESTACAO07")},
  };
  // Each value overwrites the one before, so NomeEstacao has to read the environment anew on each
  // call; a remembered name would fail here.
  for (const Caso& c : casos) {
    qputenv("ClientName", c.cliente);
    EXPECT_EQ(NomeEstacao(), c.esperado) << c.cliente;
  }
  qputenv("ClientName", QString::fromUtf16(u"est\u00FF01").toLocal8Bit());
  EXPECT_EQ(NomeEstacao(), computador);

  // Setting an empty value would not be the same as having none, so an absent variable is removed
  // again.
  if (antes.isNull()) qunsetenv("ClientName");
  else qputenv("ClientName", antes);
}

// The trailing slash is part of the contract and differs by function: PastaTemporaria ends with
// one, so a file name can be appended directly, whereas PastaEspecial returns the folder without
// it.
TEST(KolvaSys, Folders) {
  const QString temp = PastaTemporaria();
  EXPECT_TRUE(temp.endsWith(QLatin1Char('/')));
  EXPECT_TRUE(QFileInfo(temp).isDir());
  EXPECT_TRUE(QFileInfo(PastaSistema()).isDir());
  EXPECT_FALSE(PastaDadosComuns().isEmpty());
  EXPECT_EQ(PastaEspecial(CSIDL_COMMON_APPDATA), PastaDadosComuns());
  EXPECT_FALSE(PastaEspecial(CSIDL_PERSONAL).isEmpty());
  EXPECT_FALSE(PastaEspecial(CSIDL_PERSONAL).endsWith(QLatin1Char('/')));
  // A folder number that is not known gives an empty string rather than an error.
  EXPECT_EQ(PastaEspecial(0x7777), QString());
}

// Available means that the library can really be loaded. The existing text file shows that finding
// the file is not enough, and a missing path or an empty name simply answers false.
TEST(KolvaSys, DLLDisponivel) {
  EXPECT_TRUE(DLLDisponivel(QStringLiteral("libc.so.6")));
  EXPECT_FALSE(DLLDisponivel(QStringLiteral("/nao/existe/libnada.so")));
  QTemporaryDir dir;
  const QString texto = dir.filePath(QStringLiteral("nao_e_biblioteca.so"));
  QFile f(texto);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("texto comum\n");
  // Closed before the check, so the text is on disk when the loader looks at the file.
  f.close();
  EXPECT_FALSE(DLLDisponivel(texto));
  EXPECT_FALSE(DLLDisponivel(QString()));
}

// Records what reaches the shell and the message boxes of the window layer.
class KolvaSysDesktop : public ::testing::Test {
 protected:
  // ui::Seams() hands out one shared object, so the whole of it is copied before two of its
  // callbacks are replaced.
  void SetUp() override {
    salvo_ = ui::Seams();
    // Keeps the verb and the file as one string, such as "open /tmp/x/anexo.txt", and answers with
    // whatever resposta_ holds at the time of the call, so a test can change the outcome half-way.
    ui::Seams().Shell = [this](const ui::TShellCall& c) {
      chamadas_ << c.Verb + QLatin1Char(' ') + c.File;
      return resposta_;
    };
    ui::Seams().MessageBox = [this](const ui::TMessageBox& m) {
      caixas_.push_back(m);
      return ui::mrOk;
    };
  }
  // The callbacks hold a pointer to this fixture, which is destroyed after each test; leaving them
  // in place would let a later call reach a dead object.
  void TearDown() override { ui::Seams() = salvo_; }

  ui::TSeams salvo_;
  QStringList chamadas_;
  std::vector<ui::TMessageBox> caixas_;
  // What the pretended shell answers: true for a program that started, false for one that could
  // not.
  bool resposta_ = true;
};

// Existence is checked before the shell is asked, so a missing file gives false with no call
// recorded. For an existing file the shell's own answer is passed back, and a refusal shows no
// message box.
TEST_F(KolvaSysDesktop, OpenAndPrintOnlyExistingFilesAndPassTheAnswerOn) {
  QTemporaryDir dir;
  const QString arquivo = dir.filePath(QStringLiteral("anexo.txt"));
  QFile f(arquivo);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();

  EXPECT_FALSE(AbreArquivo(dir.filePath(QStringLiteral("falta.txt"))));
  EXPECT_FALSE(ImprimeArquivo(dir.filePath(QStringLiteral("falta.txt"))));
  EXPECT_TRUE(chamadas_.isEmpty());

  EXPECT_TRUE(AbreArquivo(arquivo));
  EXPECT_TRUE(ImprimeArquivo(arquivo, 42));
  // Just two entries: the earlier attempts on the missing file left no trace, and the two calls
  // kept their order.
  EXPECT_EQ(chamadas_, (QStringList{"open " + arquivo, "print " + arquivo}));

  resposta_ = false;  // the shell could not start the program
  EXPECT_FALSE(AbreArquivo(arquivo));
  EXPECT_FALSE(ImprimeArquivo(arquivo));
  EXPECT_TRUE(caixas_.empty());
}

// A library that loads is answered with a notice when one is asked for. One that cannot be loaded
// is passed over in silence, even with the same arguments that brought the notice before.
TEST_F(KolvaSysDesktop, RegistrationIsReportedAsNotNeeded) {
  RegistraDLL(QStringLiteral("libc.so.6"), true, true);
  ASSERT_EQ(caixas_.size(), 1u);
  EXPECT_EQ(caixas_[0].Type, ui::mtInformation);
  EXPECT_EQ(caixas_[0].Text, QStringLiteral("A DLL libc.so.6 não precisa ser registrada nesta plataforma."));

  caixas_.clear();
  RegistraDLL(QStringLiteral("libc.so.6"), false, false);                    // no notice asked
  RegistraDLL(QStringLiteral("/nao/existe/PDFSplitMerge.DLL"), true, true);  // cannot be loaded: nothing
  EXPECT_TRUE(caixas_.empty());

  InstalaPDFSplitMerge(false);
  EXPECT_TRUE(caixas_.empty());
  InstalaPDFSplitMerge(true);
  ASSERT_EQ(caixas_.size(), 1u);
  EXPECT_EQ(caixas_[0].Type, ui::mtInformation);
  EXPECT_TRUE(caixas_[0].Text.contains(QStringLiteral("não precisa ser instalado")));
  // Neither the registration nor the installation started anything through the shell.
  EXPECT_TRUE(chamadas_.isEmpty());
}

// The call blocks its caller until the child ends but goes on running the event loop, which is
// what lets the timer fire in the meantime.
TEST(KolvaSys, ExecutaComoAdministradorWaitsAndKeepsEventsFlowing) {
  int disparos = 0;
  QTimer relogio;
  QObject::connect(&relogio, &QTimer::timeout, [&] { ++disparos; });
  relogio.start(30);
  QElapsedTimer t;
  t.start();
  // The quotes must keep "sleep 0.4" together as one argument. Split at the blank, sh would run
  // sleep without a duration, it would end at once and the elapsed time below would fall short.
  EXPECT_TRUE(ExecutaComoAdministrador(QStringLiteral("sh"), QStringLiteral("-c \"sleep 0.4\"")));
  // The limits are loose on purpose of timing: the child sleeps 400 ms and 350 are asked for, and
  // a 30 ms timer could fire about 13 times where 3 are enough.
  EXPECT_GE(t.elapsed(), 350);
  EXPECT_GE(disparos, 3);  // the events kept being processed while waiting
  EXPECT_FALSE(ExecutaComoAdministrador(QStringLiteral("/nao/existe/programa"), QString()));
}

// A PDF of the given page size and number of pages.
void CriaPdf(const QString& caminho, QPageSize::PageSizeId tamanho, int paginas) {
  QPdfWriter pdf(caminho);
  // Set before the painter begins, because beginning opens the first page with the size known at
  // that moment.
  pdf.setPageSize(QPageSize(tamanho));
  QPainter p(&pdf);
  for (int i = 0; i < paginas; ++i) {
    // The painter has already opened page one, so a new page is started from the second on;
    // otherwise each file would have one page too many.
    if (i > 0) pdf.newPage();
    p.drawRect(100, 100, 1000 * (i + 1), 500);
  }
  p.end();
}

// Gives the width of each page in points, in page order, as a fingerprint of which source a page
// came from. Just the numbers leave the function, since the page objects depend on the local QPDF.
std::vector<int> LargurasPaginas(const QString& caminho) {
  QPDF q;
  q.processFile(QFile::encodeName(caminho).constData());
  std::vector<int> larguras;
  for (QPDFPageObjectHelper& pagina : QPDFPageDocumentHelper(q).getAllPages()) {
    // getAttribute also finds a MediaBox that the page inherits from its page tree, which the
    // hand-written source further down relies on.
    QPDFObjectHandle caixa = pagina.getAttribute("/MediaBox", false);
    // Element 2 of the box is its right edge, equal to the width when the left edge is 0. Adding
    // 0.5 before the cut rounds to the nearest point: 419.53 gives 420.
    larguras.push_back(static_cast<int>(caixa.getArrayItem(2).getNumericValue() + 0.5));
  }
  return larguras;
}

// The three sources differ in size and page count, and the list is not in the order of their
// creation, so the widths alone prove the order of the merge: two Letter pages at 612, one A4 at
// 595, three A5 at 420.
TEST(KolvaSys, JuntaPDFsMergesInListOrder) {
  QTemporaryDir dir;
  const QString a4 = dir.filePath(QStringLiteral("a4.pdf"));
  const QString carta = dir.filePath(QStringLiteral("carta.pdf"));
  const QString a5 = dir.filePath(QStringLiteral("a5.pdf"));
  CriaPdf(a4, QPageSize::A4, 1);
  CriaPdf(carta, QPageSize::Letter, 2);
  CriaPdf(a5, QPageSize::A5, 3);

  const QString nome = QStringLiteral("kolva_junta_%1.pdf").arg(QCoreApplication::applicationPid());
  const QString destino = JuntaPDFs({carta, a4, a5}, nome);
  EXPECT_EQ(destino, PastaTemporaria() + nome);
  EXPECT_EQ(LargurasPaginas(destino), (std::vector<int>{612, 612, 595, 420, 420, 420}));

  // A source that cannot be read fails the merge and leaves the earlier target as it was.
  const QByteArray antes = [&] { QFile f(destino); f.open(QIODevice::ReadOnly); return f.readAll(); }();
  // The unreadable source comes second, after a good one, so a merge that wrote straight into the
  // target would already have damaged it.
  EXPECT_THROW(JuntaPDFs({a4, dir.filePath(QStringLiteral("falta.pdf"))}, nome), rtl::Exception);
  QFile depois(destino);
  ASSERT_TRUE(depois.open(QIODevice::ReadOnly));
  EXPECT_EQ(depois.readAll(), antes);
  depois.close();

  // The target is a plain name inside the temporary folder: one that leads out of it is refused,
  // and so is an empty list of sources.
  EXPECT_THROW(JuntaPDFs({a4}, QStringLiteral("../fora.pdf")), rtl::Exception);
  EXPECT_THROW(JuntaPDFs({}, nome), rtl::Exception);
  QFile::remove(destino);
}

// Pages with their text, and a hand-written source whose page takes its size, font and resources
// from its page tree and whose content is shared by its two pages: the merged file is whole (its
// cross reference table read without repair), its pages in order, each with what it inherited.
TEST(KolvaSys, JuntaPDFsWritesEachPageWithWhatItUses) {
  QTemporaryDir dir;
  // Builds a two-page PDF with one word on each page. The words differ across the sources, so a
  // page out of place shows in the extracted text.
  auto comTexto = [&](const QString& nome, const QString& a, const QString& b) {
    const QString caminho = dir.filePath(nome);
    QPdfWriter pdf(caminho);
    QPainter p(&pdf);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 24));
    p.drawText(200, 400, a);
    pdf.newPage();
    p.drawText(200, 400, b);
    p.end();
    return caminho;
  };
  const QString um = comTexto(QStringLiteral("um.pdf"), QStringLiteral("PRIMEIRA"), QStringLiteral("SEGUNDA"));
  const QString tres = comTexto(QStringLiteral("tres.pdf"), QStringLiteral("QUINTA"), QStringLiteral("SEXTA"));
  const QString herdado = dir.filePath(QStringLiteral("herdado.pdf"));
  {
    const QByteArray conteudo = "BT /F1 18 Tf 20 100 Td (HERDADA) Tj ET";
    QByteArray corpo = "%PDF-1.4\n";
    std::vector<qsizetype> pos;
    // Appends one PDF object and numbers it by its place in pos, so the first call makes object 1.
    // References such as "5 0 R" in the texts below therefore depend on the order of the calls.
    auto obj = [&](const QByteArray& texto) {
      // The offset is taken before the object is appended, because the cross reference table needs
      // the byte where it begins.
      pos.push_back(corpo.size());
      corpo += QByteArray::number(qsizetype(pos.size())) + " 0 obj\n" + texto + "\nendobj\n";
    };
    obj("<< /Type /Catalog /Pages 2 0 R >>");
    // Size and font stand here on the page tree node and nowhere on the pages, so a merge that
    // copies just the page objects would lose both.
    obj("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 300 400] "
        "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>");
    obj("<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>");
    obj("<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>");
    obj("<< /Length " + QByteArray::number(conteudo.size()) + " >>\nstream\n" + conteudo + "\nendstream");
    // Taken before the table is appended; startxref must give the byte at which the table begins.
    const qsizetype xref = corpo.size();
    corpo += "xref\n0 6\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes: ten digits of offset and the ten characters that
    // follow. The first object begins after the nine bytes of the version line, so its entry
    // starts with 0000000009.
    for (qsizetype p : pos) corpo += QByteArray::number(p).rightJustified(10, '0') + " 00000 n \n";
    corpo += "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    // Declared inside this block so that it is closed, and its content on disk, before the merge
    // reads the file.
    QFile f(herdado);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(corpo);
  }
  const QString destino = dir.filePath(QStringLiteral("junto.pdf"));
  // Takes the full path of the target, where JuntaPDFs takes a name and puts it in the temporary
  // folder.
  JuntaPDFsEm({um, herdado, tres}, destino);

  QPDF q;
  // Suppressing keeps warnings off the output but still records them, so anyWarnings can tell
  // whether qpdf had to repair something.
  q.setSuppressWarnings(true);
  q.processFile(QFile::encodeName(destino).constData());
  std::vector<QPDFPageObjectHelper> paginas = QPDFPageDocumentHelper(q).getAllPages();
  EXPECT_FALSE(q.anyWarnings());
  ASSERT_EQ(paginas.size(), 6u);
  // Pages 2 and 3, counted from 0, are those of the hand-written source, and 300 is the width they
  // inherited there.
  EXPECT_EQ(LargurasPaginas(destino)[2], 300);
  EXPECT_EQ(LargurasPaginas(destino)[3], 300);
  // Both pages of the hand-written source share one content stream in the merged file too.
  EXPECT_EQ(paginas[2].getObjectHandle().getKey("/Contents").getObjGen(), paginas[3].getObjectHandle().getKey("/Contents").getObjGen());

  QProcess texto;
  texto.start(QStringLiteral("pdftotext"), {destino, QStringLiteral("-")});
  ASSERT_TRUE(texto.waitForFinished(30000));
  // pdftotext ends each page with a form feed, so six pages give seven parts, the last one empty.
  const QStringList paginasTexto = QString::fromUtf8(texto.readAllStandardOutput()).split(QLatin1Char('\f'));
  const char* esperado[] = {"PRIMEIRA", "SEGUNDA", "HERDADA", "HERDADA", "QUINTA", "SEXTA"};
  // value() gives an empty string for a page that is not there, so a short result fails the
  // comparison instead of reading past the list.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(paginasTexto.value(i).trimmed(), QString::fromLatin1(esperado[i])) << i;
}

}  // namespace

// Covers the two ways of writing into the private folder: GravaArquivoExclusivo finds a free name
// and never replaces a file, GravaArquivoSubstituindo keeps the name and replaces the content.
// Both reduce the given name to its base name and hand a path to a writer callback.
TEST(Sys, ExclusiveFilesGoToThePrivateFolderUnderTheirBaseName) {
  EXPECT_EQ(NomeBaseArquivo(QStringLiteral("../../etc/passwd")), QStringLiteral("passwd"));
  // Backslashes separate folders as slashes do, and a control character inside the name becomes an
  // underscore. In the next case the last part is "..", which is no file name, so nothing is left.
  EXPECT_EQ(NomeBaseArquivo(QStringLiteral("C:\\docs\\a\nb.pdf")), QStringLiteral("a_b.pdf"));
  EXPECT_EQ(NomeBaseArquivo(QStringLiteral("dir/..")), QString());

  const QString pasta = PastaTemporariaPrivada();
  // The folder must not be readable by group or others, nor writable by others.
  EXPECT_EQ(QFileInfo(pasta).permissions() & (QFile::ReadOther | QFile::ReadGroup | QFile::WriteOther), 0);
  const QString nome = QStringLiteral("exclusivo_%1.txt").arg(QCoreApplication::applicationPid());
  auto escreve = [](const QByteArray& dados) {
    // Copies the bytes into the returned writer, which runs after escreve has returned. The writer
    // returns nothing, as ASSERT_TRUE requires of the function it stands in.
    return [dados](const QString& caminho) {
      QFile f(caminho);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(dados);
    };
  };
  const QString a = GravaArquivoExclusivo(QStringLiteral("../") + nome, escreve("um"));
  const QString b = GravaArquivoExclusivo(nome, escreve("dois"));
  EXPECT_EQ(a, pasta + nome);
  // The name was taken, so the second file gets "_2" before its extension.
  EXPECT_EQ(QFileInfo(b).fileName(), QStringLiteral("exclusivo_%1_2.txt").arg(QCoreApplication::applicationPid()));
  QFile fa(a), fb(b);
  ASSERT_TRUE(fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly));
  EXPECT_EQ(fa.readAll(), QByteArray("um"));   // the first file was not overwritten
  EXPECT_EQ(fb.readAll(), QByteArray("dois"));
  // A failing writer leaves nothing behind.
  EXPECT_THROW(GravaArquivoExclusivo(nome, [](const QString&) { throw rtl::Exception(QStringLiteral("x")); }),
               rtl::Exception);
  // Still the two earlier files: the failed call left nothing under a third name.
  EXPECT_EQ(QDir(pasta).entryList({QStringLiteral("exclusivo_%1*").arg(QCoreApplication::applicationPid())}, QDir::Files).size(), 2);
  // Unfinished files would match this pattern; QDir::Hidden is needed because their names begin
  // with a dot.
  EXPECT_TRUE(QDir(pasta).entryList({QStringLiteral(".~*.part")}, QDir::Files | QDir::Hidden).isEmpty());
  QFile::remove(a);
  QFile::remove(b);

  // Replacing: the same name each time, the last content, and a failing writer keeps the earlier file.
  const QString r1 = GravaArquivoSubstituindo(QStringLiteral("../") + nome, escreve("um"));
  const QString r2 = GravaArquivoSubstituindo(nome, escreve("dois"));
  EXPECT_EQ(r1, pasta + nome);
  EXPECT_EQ(r2, pasta + nome);
  EXPECT_THROW(GravaArquivoSubstituindo(nome, [](const QString&) { throw rtl::Exception(QStringLiteral("x")); }),
               rtl::Exception);
  QFile fr(r2);
  ASSERT_TRUE(fr.open(QIODevice::ReadOnly));
  EXPECT_EQ(fr.readAll(), QByteArray("dois"));
  EXPECT_EQ(QFileInfo(r2).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
  // One file after two successful calls and one failed one, where the exclusive variant had made
  // two.
  EXPECT_EQ(QDir(pasta).entryList({QStringLiteral("exclusivo_%1*").arg(QCoreApplication::applicationPid())}, QDir::Files).size(), 1);
  EXPECT_TRUE(QDir(pasta).entryList({QStringLiteral(".~*.part")}, QDir::Files | QDir::Hidden).isEmpty());
  QFile::remove(r2);
}

// A file of the process's folder kept for the user goes to the private folder, which outlives the
// process, never over a file there; a file elsewhere stays where it is.
TEST(Sys, KeptFilesLeaveTheProcessFolderForThePrivateOne) {
  const QString propria = PastaTemporariaProcesso();
  const QString privada = PastaTemporariaPrivada();
  const QString nome = QStringLiteral("guardado_%1.pdf").arg(QCoreApplication::applicationPid());
  auto escreve = [](const QByteArray& dados) {
    return [dados](const QString& caminho) {
      QFile f(caminho);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(dados);
    };
  };
  // The third argument sends the file to the process's own folder instead of the private one.
  const QString a = GravaArquivoSubstituindo(nome, escreve("um"), propria);
  const QString ga = GuardaArquivo(a);
  EXPECT_EQ(ga, privada + nome);
  EXPECT_FALSE(QFileInfo::exists(a));
  // The name is free again in the process's folder, because the first file was moved away. The
  // clash comes in the private folder, which is why just the kept copy is renamed to "_2".
  const QString b = GravaArquivoSubstituindo(nome, escreve("dois"), propria);
  const QString gb = GuardaArquivo(b);
  EXPECT_EQ(QFileInfo(gb).fileName(), QStringLiteral("guardado_%1_2.pdf").arg(QCoreApplication::applicationPid()));
  QFile fa(ga), fb(gb);
  ASSERT_TRUE(fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly));
  EXPECT_EQ(fa.readAll(), QByteArray("um"));
  EXPECT_EQ(fb.readAll(), QByteArray("dois"));
  // Already outside the process's folder: left alone.
  EXPECT_EQ(GuardaArquivo(ga), ga);
  EXPECT_TRUE(QFileInfo::exists(ga));
  QFile::remove(ga);
  QFile::remove(gb);
}

TEST(Sys, StoredAttachmentsAreWrittenByteForByteUnderTheirBaseName) {
  QByteArray bytes;
  // Each of the 256 byte values occurs twice, so a text conversion or a stop at the first NUL
  // would change the content read back.
  for (int i = 0; i < 512; ++i) bytes.append(static_cast<char>(i % 256));   // NUL and 0xFF among them
  const QString pid = QString::number(QCoreApplication::applicationPid());
  const QString nome = QStringLiteral("anexo_%1.bin").arg(pid);
  const QString caminho = GravaAnexoTemporario(nome, bytes);
  EXPECT_EQ(caminho, PastaTemporariaPrivada() + nome);
  QFile f(caminho);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), bytes);
  f.close();
  // A second copy of the same name replaces the first.
  EXPECT_EQ(GravaAnexoTemporario(nome, QByteArray("outro")), caminho);
  // Opened anew by its name, since a handle left open could still show the file that was replaced.
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("outro"));
  f.close();
  QFile::remove(caminho);

  // A name with a folder, of either system, is written as its base name in the private folder; a name
  // with nothing left is refused and writes nothing.
  const struct {
    QString nome, esperado;   // esperado empty: refused
  } casos[] = {
      {QStringLiteral("../x%1.txt").arg(pid), QStringLiteral("x%1.txt").arg(pid)},
      {QStringLiteral("nota \"fiscal\" ..\\..\\y%1.pdf").arg(pid), QStringLiteral("y%1.pdf").arg(pid)},
      {QStringLiteral("C:\\Docs\\z%1.pdf").arg(pid), QStringLiteral("z%1.pdf").arg(pid)},
      {QStringLiteral("/etc/w%1").arg(pid), QStringLiteral("w%1").arg(pid)},
      {QStringLiteral("C:v%1.txt").arg(pid), QStringLiteral("C_v%1.txt").arg(pid)},
      {QStringLiteral("a\nb%1.txt").arg(pid), QStringLiteral("a_b%1.txt").arg(pid)},
      {QString(), QString()},
      {QStringLiteral("  "), QString()},
      {QStringLiteral("."), QString()},
      {QStringLiteral(".."), QString()},
      {QStringLiteral("docs/.."), QString()},
      {QStringLiteral("docs\\"), QString()},
  };
  // Counted with hidden files included, so that a leftover of any kind, from a refused or an
  // accepted name, changes the total compared at the end.
  const int antes = QDir(PastaTemporariaPrivada()).entryList(QDir::Files | QDir::Hidden).size();
  // Whatever follows the last separator of either system is the name. "C:v1.txt" has no separator,
  // so its colon is replaced and gives "C_v1.txt", while "docs\" ends in one and leaves nothing.
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome.toStdString());
    if (c.esperado.isEmpty()) {
      // Caught by hand instead of with EXPECT_THROW, because the message has to be checked too.
      try {
        GravaAnexoTemporario(c.nome, bytes);
        ADD_FAILURE() << "aceito";
      } catch (const rtl::Exception& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Nome de arquivo inválido"))) << e.message().toStdString();
      }
      continue;
    }
    const QString escrito = GravaAnexoTemporario(c.nome, bytes);
    EXPECT_EQ(escrito, PastaTemporariaPrivada() + c.esperado);
    QFile e(escrito);
    ASSERT_TRUE(e.open(QIODevice::ReadOnly));
    EXPECT_EQ(e.readAll(), bytes);
    QFile::remove(escrito);
  }
  EXPECT_EQ(QDir(PastaTemporariaPrivada()).entryList(QDir::Files | QDir::Hidden).size(), antes);
}
