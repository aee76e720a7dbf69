// Storage and output of issued slips on the embedded demo database; files are read back.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
// Must come before the first qpdf header, which reads the macro as it is included; defined later
// it would have no effect.
#define POINTERHOLDER_TRANSITION 4  // qpdf: std::shared_ptr throughout
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "collection/boleto_armazenamento.h"
#include "core/u_kolva_sys.h"
#include "tests/collection/qstring_print.h"
#include "tests/common/erp_test_db.h"
#include "tests/common/recusa_linha.h"

using namespace collection;

namespace {

// Whole content of a file, or an empty array when it cannot be opened. Two missing files would
// therefore compare equal, so the tests compare against a file they wrote themselves.
QByteArray Le(const QString& caminho) {
  QFile f(caminho);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Page count as qpdf reads it from the file's structure. A file qpdf cannot parse throws out of
// processFile, which fails the calling test instead of returning a count.
int Paginas(const QString& caminho) {
  QPDF pdf;
  pdf.setSuppressWarnings(true);
  pdf.processFile(QFile::encodeName(caminho).constData());
  return static_cast<int>(QPDFPageDocumentHelper(pdf).getAllPages().size());
}

// The path a message names after "O boleto foi gravado em:".
QString ArquivoNomeado(const QString& texto) {
  // Takes the one line that follows the marker: "...gravado em:\n/a/um.pdf\nmais texto" gives
  // "/a/um.pdf". Without the marker the result is a null string, which then fails the folder check
  // of the caller.
  const QString marca = QStringLiteral("O boleto foi gravado em:\n");
  const qsizetype i = texto.indexOf(marca);
  if (i < 0) return QString();
  return texto.mid(i + marca.size()).section('\n', 0, 0);
}

class Armazenamento : public ErpUiTest {
 protected:
  void SetUp() override {
    ErpUiTest::SetUp();
  }
  void TearDown() override {
    ErpUiTest::TearDown();
  }
  // A PDF of the given number of pages, in the test's own folder.
  QString Pdf(const QString& nome, int paginas = 1) {
    // QPdfWriter starts with a page already open, so newPage runs only from the second pass on:
    // for paginas = 2, pass 0 draws on the initial page and pass 1 adds one. Each page carries the
    // file name and its number, so files with different names have different content.
    const QString caminho = pasta.filePath(nome);
    QPdfWriter w(caminho);
    QPainter p(&w);
    for (int i = 0; i < paginas; ++i) {
      if (i) w.newPage();
      p.drawText(100, 100, QStringLiteral("%1 pagina %2").arg(nome).arg(i + 1));
    }
    // Ending the painter completes the PDF on disk. Callers read or store the file right after
    // this returns, so it must not wait for the destructors.
    p.end();
    return caminho;
  }
  // A slip with a recognisable value in each field the tests read back. LocalPagamento is 80
  // characters on purpose, ten more than what is kept, to show the cut to 70. Linhas has eight
  // entries, with text in the first, second and last, so a shift between the list and the numbered
  // columns shows up.
  TBoletoGerado Boleto(const QString& caminho, double titulo = 1001) {
    TBoletoGerado b;
    b.Caminho = caminho;
    b.Origem = "M";
    b.MensagemCompleta = "linha 1\nlinha 2\n";
    b.LocalPagamento = QString(80, QLatin1Char('L'));
    b.Linhas = QStringList{"Um.", "Dois.", "", "", "", "", "", "Oito."};
    b.LinhaDigitavel = "23790.00000 00000.000000 00000.000000 1 00000000015000";
    b.Justificativa = "segunda via";
    b.Valor = 150.25;
    b.SequencialTitulo = titulo;
    return b;
  }
  // Source files live here and are deleted with the fixture, which googletest builds anew for each
  // test. Copies made by the code under test go to other folders, so the tests remove those by
  // hand.
  QTemporaryDir pasta;
};

}  // namespace

// Saves two slips for one title and expects the newer one back. The files differ in page count and
// text, so comparing bytes shows which of them was read.
TEST_F(Armazenamento, GravaELeOBoletoMaisRecente) {
  const QString primeiro = Pdf("primeiro.pdf");
  const QString segundo = Pdf("segundo.pdf", 2);
  ASSERT_TRUE(GravaBoletoGerado(Boleto(primeiro), 0));
  // Puts the first slip a day back. Both saves could otherwise fall in the same second, and "most
  // recent" would not be decided by the date.
  exec("UPDATE KOLVA_FIN.TITULO_RECEBER_BOLETO SET DATA_CRIACAO = SYSDATE - 1 WHERE SEQUENCIAL_TITULO_RECEBER = 1001");
  ASSERT_TRUE(GravaBoletoGerado(Boleto(segundo), 0));
  EXPECT_TRUE(ExisteBoletoGerado(1001));
  EXPECT_FALSE(ExisteBoletoGerado(1009));

  db::TQuery q;
  // Finding the row by 'segundo.pdf' also proves that only the base name was stored, since the
  // slip was saved with its full path. USER is selected alongside to compare the creator with the
  // connected database user.
  q.SQL.SetText("SELECT NOME_ARQUIVO, USUARIO_CRIACAO, ORIGEM, VALOR_BOLETO, LINHA_INSTRUCAO_1, LINHA_INSTRUCAO_8, LOCAL_PAGAMENTO, "
                "MENSAGEM_COMPLETA, JUSTIFICATIVA, LINHA_DIGITAVEL, USER FROM KOLVA_FIN.TITULO_RECEBER_BOLETO "
                "WHERE NOME_ARQUIVO = 'segundo.pdf'");
  q.Open();
  ASSERT_FALSE(q.IsEmpty());
  EXPECT_EQ(q.FieldByName("USUARIO_CRIACAO").AsString(), q.FieldByName("USER").AsString());
  EXPECT_EQ(q.FieldByName("ORIGEM").AsString(), "M");
  EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_BOLETO").AsFloat(), 150.25);
  EXPECT_EQ(q.FieldByName("LINHA_INSTRUCAO_1").AsString(), "Um.");
  EXPECT_EQ(q.FieldByName("LINHA_INSTRUCAO_8").AsString(), "Oito.");
  EXPECT_EQ(q.FieldByName("LOCAL_PAGAMENTO").AsString(), QString(70, QLatin1Char('L')));
  EXPECT_EQ(q.FieldByName("MENSAGEM_COMPLETA").AsString(), "linha 1\nlinha 2\n");
  EXPECT_EQ(q.FieldByName("JUSTIFICATIVA").AsString(), "segunda via");
  // The typed line is also copied to the title itself, not only to the slip row.
  EXPECT_EQ(one("SELECT LINHA_DIGITAVEL_BOLETO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1001").toString(),
            "23790.00000 00000.000000 00000.000000 1 00000000015000");

  // The content comes back as a new file in the process folder, under its stored name. That folder
  // is outside the fixture's own, hence the removals at the end of the test.
  const QString lido = CarregarBoleto(1001);
  EXPECT_EQ(QFileInfo(lido).fileName(), "segundo.pdf");
  EXPECT_EQ(QFileInfo(lido).absolutePath() + "/", PastaTemporariaProcesso());
  EXPECT_EQ(Le(lido), Le(segundo));
  // Reading it again never writes over the first copy.
  const QString outra = CarregarBoleto(1001);
  EXPECT_NE(outra, lido);
  EXPECT_EQ(Le(outra), Le(segundo));
  EXPECT_EQ(CarregarBoleto(1009), "");
  QFile::remove(lido);
  QFile::remove(outra);
}

// The slip row and the title's typed line go in together: when the title's line is refused, no slip
// row stays, on its own transaction or inside the caller's (whose earlier work stays, uncommitted).
TEST_F(Armazenamento, ASlipWhoseTypedLineIsRefusedLeavesNothingHalfWritten) {
  // Refuses updates of title 1001 only. Title 1002 stays writable, which the second pass of the
  // loop needs for the caller's earlier work.
  ASSERT_TRUE(erptest::PlantaRecusa(*database, QStringLiteral("recusa_linha_1001"), QStringLiteral("KOLVA_FIN.TITULO_RECEBER"),
                                    QStringLiteral("UPDATE"), QStringLiteral("NEW.SEQUENCIAL_TITULO_RECEBER = 1001"),
                                    QStringLiteral("título bloqueado")));
  const QString arquivo = Pdf("recusado.pdf");
  const QString linhaAntes = one("SELECT LINHA_DIGITAVEL_BOLETO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1001").toString();
  // Counts are compared with the number found before the attempts, so the test does not depend on
  // what the database already holds for this title.
  auto boletos = [] { return one("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 1001").toInt(); };
  const int antes = boletos();

  // First pass: the save has to open and undo its own transaction. Second pass: it runs inside one
  // already open and may undo only its own part.
  for (const bool doChamador : {false, true}) {
    SCOPED_TRACE(doChamador ? "inside the caller's transaction" : "on its own");
    if (doChamador) {
      database->StartTransaction();
      exec("UPDATE KOLVA_FIN.TITULO_RECEBER SET OBSERVACAO = 'do chamador' WHERE SEQUENCIAL_TITULO_RECEBER = 1002");
    }
    try {
      GravaBoletoGerado(Boleto(arquivo), 0);
      ADD_FAILURE() << "sem exceção";
    } catch (const rtl::Exception& e) {
      // The refusal's own text must reach the caller, so a failure for some other reason does not
      // pass for the expected one.
      EXPECT_TRUE(e.message().contains("título bloqueado")) << e.message().toStdString();
    }
    EXPECT_EQ(boletos(), antes);
    // After the failure no transaction is left open when the save ran alone, while the caller's is
    // still open and still the caller's to end.
    EXPECT_EQ(database->InTransaction(), doChamador);
    if (doChamador) {
      EXPECT_EQ(one("SELECT OBSERVACAO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1002").toString(), "do chamador");
      // The commit is the real proof: a slip row left pending in the caller's transaction would
      // become permanent here, and the count after it would be one higher.
      database->Commit();
      EXPECT_EQ(boletos(), antes);
      EXPECT_EQ(one("SELECT OBSERVACAO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1002").toString(), "do chamador");
    }
  }
  EXPECT_EQ(one("SELECT LINHA_DIGITAVEL_BOLETO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1001").toString(), linhaAntes);
  // With the refusal gone the same slip saves and adds exactly one row, so it was the refused
  // update, not the slip's data, that stopped the earlier attempts.
  ASSERT_TRUE(erptest::RetiraRecusa(*database, QStringLiteral("recusa_linha_1001"), QStringLiteral("KOLVA_FIN.TITULO_RECEBER")));
  EXPECT_TRUE(GravaBoletoGerado(Boleto(arquivo), 0));
  EXPECT_EQ(boletos(), antes + 1);
}

// A stored name is reduced to its last part before a file is created from it. A name that leaves
// nothing usable, such as ".." or blanks, is replaced by one built from the title's key.
TEST_F(Armazenamento, NomesGuardadosViramNomesDeBase) {
  ASSERT_TRUE(GravaBoletoGerado(Boleto(Pdf("b.pdf")), 0));
  struct {
    const char* guardado;
    const char* comeca;
  } casos[] = {
      {"../../../tmp/hostil.pdf", "hostil"},
      {"/etc/passwd", "passwd"},
      {"..", "Tit1001"},
      {"   ", "Tit1001"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.guardado);
    // Changes the name directly in the table, because saving a slip would store the name of a real
    // file. The title has a single slip here, so the update touches just that row.
    exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_RECEBER_BOLETO SET NOME_ARQUIVO = '%1' WHERE SEQUENCIAL_TITULO_RECEBER = 1001")
             .arg(QString::fromUtf8(c.guardado)));
    const QString caminho = CarregarBoleto(1001);
    ASSERT_FALSE(caminho.isEmpty());
    EXPECT_EQ(QFileInfo(caminho).absolutePath() + "/", PastaTemporariaProcesso());
    // Only the beginning is compared, which leaves room for a suffix that keeps the name unique.
    EXPECT_TRUE(QFileInfo(caminho).fileName().startsWith(QString::fromUtf8(c.comeca))) << caminho.toStdString();
    if (QString::fromUtf8(c.comeca) == "Tit1001") {
      // "Tit", the key, the digits of the date and time (14 of "dd/mm/yyyy hh:nn:ss", or 8 at midnight), ".pdf".
      const QString nome = QFileInfo(caminho).fileName();
      EXPECT_TRUE(nome.endsWith(".pdf"));
      // Cuts off "Tit1001" (7 characters) and ".pdf" (4). A name with 14 digits has 25 characters,
      // so mid(7, 14) returns just the digits.
      const QString digitos = nome.mid(7, nome.size() - 11);
      EXPECT_TRUE(digitos.size() == 14 || digitos.size() == 8) << nome.toStdString();
      for (QChar ch : digitos) EXPECT_TRUE(ch.isDigit()) << nome.toStdString();
    }
    QFile::remove(caminho);
  }
  // Both conditions are needed: a file of that name may already be in /tmp for unrelated reasons,
  // and only one holding this slip's bytes would show that the path was followed.
  EXPECT_FALSE(QFileInfo::exists("/tmp/hostil.pdf") && Le("/tmp/hostil.pdf") == Le(pasta.filePath("b.pdf")));
}

// A second argument other than 0 is the key of an item, and the slip is then written to that
// item's row. The title gets neither a slip row nor a typed line.
TEST_F(Armazenamento, BoletoDeItemDoBirOAtualizaSoOItem) {
  // The item has to exist beforehand, since saving the slip fills in columns of this row.
  exec("INSERT INTO KOLVA_FIN.SERASA_PEFIN_ITEM (ID_SERASA_PEFIN_ITEM, CODIGO_EMPRESA) VALUES (77, 1)");
  const QString pdf = Pdf("item.pdf");
  ASSERT_TRUE(GravaBoletoGerado(Boleto(pdf), 77));
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 1001").toInt(), 0);
  EXPECT_TRUE(one("SELECT LINHA_DIGITAVEL_BOLETO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1001").isNull());
  EXPECT_EQ(one("SELECT NOME_ARQUIVO FROM KOLVA_FIN.SERASA_PEFIN_ITEM WHERE ID_SERASA_PEFIN_ITEM = 77").toString(), "item.pdf");
  EXPECT_EQ(one("SELECT LINHA_INSTRUCAO_2 FROM KOLVA_FIN.SERASA_PEFIN_ITEM WHERE ID_SERASA_PEFIN_ITEM = 77").toString(), "Dois.");
  EXPECT_EQ(one("SELECT LOCAL_PAGAMENTO FROM KOLVA_FIN.SERASA_PEFIN_ITEM WHERE ID_SERASA_PEFIN_ITEM = 77").toString().size(), 70);
  // The stored PDF must match the source file byte for byte, not just be present.
  EXPECT_EQ(one("SELECT BOLETO_IMPRESSO FROM KOLVA_FIN.SERASA_PEFIN_ITEM WHERE ID_SERASA_PEFIN_ITEM = 77").toBlob(), Le(pdf));
}

// The flag chooses the verb: true opens the slip, false prints it. A title without a slip returns
// False and hands nothing over.
TEST_F(Armazenamento, UmBoletoGuardadoAbertoOuImpresso) {
  EXPECT_FALSE(ImprimeBoletoGerado(1001, true));
  EXPECT_TRUE(ui.shell.empty());
  ASSERT_TRUE(GravaBoletoGerado(Boleto(Pdf("um.pdf")), 0));
  EXPECT_TRUE(ImprimeBoletoGerado(1001, true));
  EXPECT_TRUE(ImprimeBoletoGerado(1001, false));
  ASSERT_EQ(ui.shell.size(), 2u);
  EXPECT_EQ(ui.shell[0].Verb, "open");
  EXPECT_EQ(ui.shell[1].Verb, "print");
  for (const auto& c : ui.shell) QFile::remove(c.File);

  // A computer with no PDF viewer and no printing program: the clerk is told where the slip is.
  std::vector<QString> entregues;
  // Returning false plays the computer on which no program takes the file. The paths are recorded
  // here so that they can be compared with the ones named in the messages.
  ui::Seams().Shell = [&](const ui::TShellCall& c) {
    entregues.push_back(c.File);
    return false;
  };
  // The answer has to be queued before the call, because the box appears while the call is
  // running. The result is still True: the clerk has the slip, only not on screen or paper.
  ui.AnswerBox(ui::mrOk, "não tem um programa para abrir arquivos PDF");
  EXPECT_TRUE(ImprimeBoletoGerado(1001, true));
  ui.AnswerBox(ui::mrOk, "não tem um programa de impressão");
  EXPECT_TRUE(ImprimeBoletoGerado(1001, false));
  ASSERT_EQ(entregues.size(), 2u);
  // The file named is in the user's private folder, which outlives the program, not in the process's.
  for (size_t i = 0; i < 2; ++i) {
    const QString texto = ui.boxes.at(i).PlainText();
    const QString nomeado = ArquivoNomeado(texto);
    EXPECT_EQ(QFileInfo(nomeado).absolutePath() + "/", PastaTemporariaPrivada()) << texto.toStdString();
    // Both kept copies exist until this loop removes them, so the second needs another name. If
    // the file was handed over as "um.pdf" both times, the boxes name "um.pdf" and then
    // "um_2.pdf".
    EXPECT_EQ(QFileInfo(nomeado).fileName(), QFileInfo(entregues[i]).fileName().section('.', 0, 0) +
                                                 (i == 0 ? QString() : "_2") + ".pdf")
        << texto.toStdString();
    EXPECT_TRUE(texto.contains("também depois que o programa for fechado")) << texto.toStdString();
    // The copy in the process folder is gone, and the one named to the clerk holds the full slip.
    EXPECT_FALSE(QFileInfo::exists(entregues[i]));
    EXPECT_EQ(Le(nomeado), Le(pasta.filePath("um.pdf")));
    QFile::remove(nomeado);
  }
}

TEST_F(Armazenamento, JuntaOsBoletosDaChamada) {
  // The demo user views documents; printing is asked of one who prints them.
  exec("UPDATE KOLVA_RH.FUNCIONARIO SET MODO_EMISSAO_DOCUMENTO_EDOC = 'I' WHERE TRIM(USERNAME) = TRIM(USER)");
  // One page plus two, so a merged file of three pages proves that both slips are in it.
  const QStringList boletos{Pdf("a.pdf", 1), Pdf("b.pdf", 2)};
  ASSERT_TRUE(ImprimeBoletosGerados(boletos, 1, false));
  ASSERT_EQ(ui.shell.size(), 1u);
  EXPECT_EQ(ui.shell[0].Verb, "print");
  const QString juntado = ui.shell[0].File;
  EXPECT_EQ(QFileInfo(juntado).fileName(), "Merge.pdf");
  EXPECT_EQ(QFileInfo(juntado).absolutePath() + "/", PastaTemporariaProcesso());
  EXPECT_EQ(Paginas(juntado), 3);

  // Imprimir 0 opens it; an employee who views documents gets it opened even when printing was asked.
  ASSERT_TRUE(ImprimeBoletosGerados(boletos, 0, false));
  exec("UPDATE KOLVA_RH.FUNCIONARIO SET MODO_EMISSAO_DOCUMENTO_EDOC = 'V' WHERE TRIM(USERNAME) = TRIM(USER)");
  // Confirms that the employee row exists. If the update had matched no row, the following check
  // would not be testing the 'V' mode.
  ASSERT_EQ(one("SELECT COUNT(*) FROM KOLVA_RH.FUNCIONARIO WHERE TRIM(USERNAME) = TRIM(USER)").toInt(), 1);
  ASSERT_TRUE(ImprimeBoletosGerados(boletos, 1, false));
  ASSERT_EQ(ui.shell.size(), 3u);
  EXPECT_EQ(ui.shell[1].Verb, "open");
  EXPECT_EQ(ui.shell[2].Verb, "open");
  // Each call replaces the process's one merged file.
  EXPECT_EQ(ui.shell[2].File, juntado);
  // A list with one slip goes through the merged file too. Its page count falls from 3 to 2, so
  // the file was replaced and not appended to.
  ASSERT_TRUE(ImprimeBoletosGerados({boletos[1]}, 0, false));
  EXPECT_EQ(ui.shell[3].File, juntado);
  EXPECT_EQ(Paginas(juntado), 2);
  EXPECT_EQ(QDir(PastaTemporariaProcesso()).entryList({"Merge*"}, QDir::Files).size(), 1);
}

// An empty list has two outcomes. Called normally it shows the box and returns True; with the last
// argument true it returns False, and no answer is queued because no box may appear.
TEST_F(Armazenamento, ListaVaziaNaoTemOQueJuntar) {
  ui.AnswerBox(ui::mrOk, "Nenhum Boleto a Ser Impresso!");
  EXPECT_TRUE(ImprimeBoletosGerados({}, 1, false));
  EXPECT_FALSE(ImprimeBoletosGerados({}, 1, true));   // on behalf of the title window: no box, False
  EXPECT_TRUE(ui.shell.empty());
  // A file that is not a PDF: False, nothing opened.
  QFile f(pasta.filePath("x.pdf"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("nao e pdf");
  // Closing writes the text to disk before the merge tries to read it.
  f.close();
  EXPECT_FALSE(ImprimeBoletosGerados({pasta.filePath("x.pdf")}, 1, false));
  EXPECT_TRUE(ui.shell.empty());
}

// Each process has its own folder, emptied when the module unloads except for what the clerk was
// given to open or print; folders of processes that no longer run go too.
TEST_F(Armazenamento, PastaDoProcessoEsvaziadaAoDescarregar) {
  // Prepares three files in the process folder: one merely loaded, one opened and one merged for
  // output. Only the last two were handed to another program, which may still be reading them.
  const QString propria = PastaTemporariaProcesso();
  EXPECT_EQ(propria, PastaTemporariaPrivada() + QStringLiteral("p%1/").arg(QCoreApplication::applicationPid()));
  ASSERT_TRUE(GravaBoletoGerado(Boleto(Pdf("descarregado.pdf")), 0));
  const QString solto = CarregarBoleto(1001);
  ASSERT_TRUE(ImprimeBoletoGerado(1001, true));
  const QString aberto = ui.shell.at(0).File;
  ASSERT_TRUE(ImprimeBoletosGerados({aberto}, 1, false));
  const QString juntado = ui.shell.at(1).File;
  for (const QString& f : {solto, aberto, juntado}) EXPECT_TRUE(f.startsWith(propria)) << f.toStdString();
  // Stands for the folder left by a process that has ended; the number is far too high to belong
  // to a running one. It holds a file, so removing it takes more than deleting an empty folder.
  const QString orfa = PastaTemporariaPrivada() + "p999999999/";
  ASSERT_TRUE(QDir().mkpath(orfa));
  QFile velho(orfa + "Merge.pdf");
  ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
  velho.close();

  // Called directly, as the module cannot be unloaded in the middle of a test.
  EsvaziaPastaTemporariaProcesso();
  EXPECT_FALSE(QFileInfo::exists(solto));
  EXPECT_TRUE(QFileInfo::exists(aberto));
  EXPECT_TRUE(QFileInfo::exists(juntado));
  EXPECT_FALSE(QFileInfo::exists(orfa));
  // The files kept for the clerk survive the emptying, so the test has to delete them.
  QFile::remove(aberto);
  QFile::remove(juntado);
}
