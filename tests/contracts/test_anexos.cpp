// The attachments tab of the contract window and its attachment window, driven offscreen on the
// embedded ERP database.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "contracts/u_anexos_contrato.h"
#include "core/u_kolva.h"
#include "core/u_kolva_sys.h"
#include "platform/ui/application.h"
#include "tests/contracts/fixture.h"

namespace {

class Anexos : public ContratoTest {
 public:
  void SetUp() override {
    ContratoTest::SetUp();
    // A file with every byte value, NUL and 0xFF among them, in a folder of its own.
    for (int i = 0; i < 2048; ++i) bytes.append(static_cast<char>((i * 7) % 256));
    origem = pasta.path() + QStringLiteral("/docs/contrato.pdf");
    QDir().mkpath(pasta.path() + QStringLiteral("/docs"));
    QFile f(origem);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // Presses a button, answering false when it ended in the silent abort or an error.
  bool Clica(ui::TSpeedButton* b) {
    try {
      b->Click();
      return true;
    } catch (const rtl::EAbort&) {
      return false;
    } catch (const rtl::Exception& e) {
      erros << e.message();
      return false;
    }
  }
  // Adds an attachment through the window: picks `arquivo` (none when empty) and saves.
  void Adiciona(TF_Contrato_Detalhe& w, const QString& arquivo, const QString& observacao) {
    ui.OnModal(QStringLiteral("F_AnexosContrato"), [&, arquivo, observacao](ui::TForm&) {
      TF_AnexosContrato& a = *F_AnexosContrato;
      EXPECT_TRUE(a.B_BuscarArquivo->Enabled());
      if (!arquivo.isEmpty()) {
        ui.ChooseFile(arquivo);
        a.B_BuscarArquivo->Click();
        EXPECT_EQ(a.DBEArquivo->Text(), arquivo);
      }
      a.DBMObservacao->SetText(observacao);
      if (Clica(a.B_Grava)) return;
      // Leaving a refused new attachment asks whether to save it; No drops it.
      ui.AnswerBox(ui::mrNo, QStringLiteral("Deseja gravar"));
      a.B_Sair->Click();
    });
    w.B_AddAnexo->Click();
  }
  QTemporaryDir pasta;
  QString origem;
  QByteArray bytes;
  QStringList erros;
};

TEST_F(Anexos, NewAttachmentIsStoredUnderItsBareNameAndOpensAsAByteForByteCopy) {
  Edita(1, [&](TF_Contrato_Detalhe& w) {
    EXPECT_TRUE(w.TBS_Anexos->Enabled());
    Adiciona(w, origem, QStringLiteral("Contrato assinado"));
    ASSERT_EQ(w.Q_Anexos->RecordCount(), 1);
    EXPECT_EQ(w.Q_Anexos->FieldByName(QStringLiteral("NOME_ARQUIVO")).AsString(), QStringLiteral("contrato.pdf"));
    EXPECT_EQ(w.Q_Anexos->FieldByName(QStringLiteral("OBSERVACAO")).AsString(), QStringLiteral("Contrato assinado"));
    EXPECT_EQ(one(QStringLiteral("SELECT ARQUIVO FROM KOLVA_FIN.ANEXOS_CONTRATO WHERE ID_CONTRATO = 1")).toBlob(), bytes);
    EXPECT_FALSE(w.Q_Anexos->UpdatesPending());

    // A click on the name writes a copy into the private folder and opens that copy.
    w.CXG_AnexosDBTV->OnCellClick(w.CXG_AnexosDBTV->Columns().ByField(QStringLiteral("NOME_ARQUIVO")));
    ASSERT_EQ(ui.shell.size(), 1u);
    const QString copia = ui.shell[0].File;
    EXPECT_TRUE(copia.startsWith(PastaTemporariaPrivada())) << copia.toStdString();
    QFile f(copia);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
    // Opened again: the copy of that name is written again.
    w.CXG_AnexosDBTV->OnCellClick(w.CXG_AnexosDBTV->Columns().ByField(QStringLiteral("NOME_ARQUIVO")));
    ASSERT_EQ(ui.shell.size(), 2u);
    EXPECT_EQ(ui.shell[1].File, copia);
    QFile::remove(copia);
  });
}

// A file whose name holds quotes and backslashes (legal here, a folder on Windows) is stored under the
// name as every attachment window reads it, with all its bytes, and opens; a second attachment of the
// same name opened after it replaces the copy, so the file shown is the one clicked last.
TEST_F(Anexos, ANameWithBackslashesIsStoredAndOpenedAsItsBaseName) {
  const QString estranho = pasta.path() + QStringLiteral("/docs/nota \"fiscal\" ..\\..\\x.pdf");
  {
    QFile f(estranho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  const QString outro = pasta.path() + QStringLiteral("/x.pdf");
  {
    QFile f(outro);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("segunda via");
  }
  Edita(1, [&](TF_Contrato_Detalhe& w) {
    Adiciona(w, estranho, QStringLiteral("nota"));
    Adiciona(w, outro, QStringLiteral("segunda"));
    ASSERT_EQ(w.Q_Anexos->RecordCount(), 2) << erros.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.ANEXOS_CONTRATO WHERE ID_CONTRATO = 1 AND NOME_ARQUIVO = 'x.pdf'")).toInt(), 2);
    ASSERT_TRUE(w.Q_Anexos->Locate(QStringLiteral("OBSERVACAO"), {rtl::Variant(QStringLiteral("nota"))}));
    EXPECT_EQ(w.Q_Anexos->FieldValue(QStringLiteral("ARQUIVO")).toBlob(), bytes);
    w.CXG_AnexosDBTV->OnCellClick(w.CXG_AnexosDBTV->Columns().ByField(QStringLiteral("NOME_ARQUIVO")));
    ASSERT_TRUE(w.Q_Anexos->Locate(QStringLiteral("OBSERVACAO"), {rtl::Variant(QStringLiteral("segunda"))}));
    w.CXG_AnexosDBTV->OnCellClick(w.CXG_AnexosDBTV->Columns().ByField(QStringLiteral("NOME_ARQUIVO")));
    ASSERT_EQ(ui.shell.size(), 2u);
    EXPECT_EQ(ui.shell[0].File, PastaTemporariaPrivada() + QStringLiteral("x.pdf"));
    EXPECT_EQ(ui.shell[1].File, ui.shell[0].File);
    QFile f(ui.shell[1].File);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("segunda via"));
    EXPECT_EQ(QDir(PastaTemporariaPrivada()).entryList({QStringLiteral("x*.pdf")}, QDir::Files).size(), 1);
    QFile::remove(ui.shell[1].File);
  });
}

TEST_F(Anexos, SavingWithoutAFileIsRefusedAndAChangeSavesOnlyTheObservation) {
  Edita(1, [&](TF_Contrato_Detalhe& w) {
    ui.AnswerBox(ui::mrOk, QStringLiteral("Atenção! Informe o Nome Arquivo. Por favor verifique!"));
    Adiciona(w, QString(), QStringLiteral("sem arquivo"));
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.ANEXOS_CONTRATO")).toInt(), 0);
    EXPECT_EQ(w.Q_Anexos->RecordCount(), 0);

    Adiciona(w, origem, QStringLiteral("primeira"));
    ui.OnModal(QStringLiteral("F_AnexosContrato"), [&](ui::TForm&) {
      TF_AnexosContrato& a = *F_AnexosContrato;
      EXPECT_FALSE(a.B_BuscarArquivo->Enabled());   // a stored file is never replaced
      // Typed as a user types: the memo takes 512 characters at most.
      QTest::keyClick(a.DBMObservacao, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(a.DBMObservacao, Qt::Key_Backspace);
      QTest::keyClicks(a.DBMObservacao, QString(600, QLatin1Char('x')));
      EXPECT_EQ(a.DBMObservacao->Text().size(), 512);
      QTest::keyClick(a.DBMObservacao, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(a.DBMObservacao, Qt::Key_Backspace);
      QTest::keyClicks(a.DBMObservacao, QStringLiteral("segunda"));
      EXPECT_TRUE(Clica(a.B_Grava)) << erros.join(QLatin1Char('|')).toStdString();
    });
    w.B_ModAnexo->Click();
    EXPECT_EQ(one(QStringLiteral("SELECT OBSERVACAO FROM KOLVA_FIN.ANEXOS_CONTRATO")).toString(), QStringLiteral("segunda"));
    EXPECT_EQ(one(QStringLiteral("SELECT ARQUIVO FROM KOLVA_FIN.ANEXOS_CONTRATO")).toBlob(), bytes);

    // Delete: declining keeps the row, confirming removes it.
    ui.AnswerBox(ui::mrNo);
    w.B_ExcluiAnexo->Click();
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.ANEXOS_CONTRATO")).toInt(), 1);
    ui.AnswerBox(ui::mrYes);
    w.B_ExcluiAnexo->Click();
    EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.ANEXOS_CONTRATO")).toInt(), 0);
    EXPECT_EQ(w.Q_Anexos->RecordCount(), 0);
  });
}

TEST_F(Anexos, AFailedStoreKeepsTheNewRowForARetry) {
  Edita(1, [&](TF_Contrato_Detalhe& w) {
    ui.OnModal(QStringLiteral("F_AnexosContrato"), [&](ui::TForm&) {
      TF_AnexosContrato& a = *F_AnexosContrato;
      ui.ChooseFile(origem);
      a.B_BuscarArquivo->Click();
      // Someone else takes the new row's key first: the insert fails.
      const int chave = w.Q_Anexos->FieldByName(QStringLiteral("ID_ANEXO")).AsInteger();
      exec(QStringLiteral("INSERT INTO KOLVA_FIN.ANEXOS_CONTRATO (ID_ANEXO, ID_CONTRATO, NOME_ARQUIVO) VALUES (%1, 2, 'outro.txt')").arg(chave));
      EXPECT_FALSE(Clica(a.B_Grava));
      ASSERT_EQ(erros.size(), 1);
      EXPECT_TRUE(erros[0].startsWith(QStringLiteral("O anexo não foi gravado"))) << erros[0].toStdString();
      EXPECT_TRUE(a.Visible());
      EXPECT_EQ(w.Q_Anexos->State(), db::TDataSetState::dsInsert);
      // Once the key is free again, saving again stores the file.
      exec(QStringLiteral("DELETE FROM KOLVA_FIN.ANEXOS_CONTRATO WHERE ID_CONTRATO = 2"));
      EXPECT_TRUE(Clica(a.B_Grava));
    });
    w.B_AddAnexo->Click();
    EXPECT_EQ(one(QStringLiteral("SELECT ARQUIVO FROM KOLVA_FIN.ANEXOS_CONTRATO WHERE ID_CONTRATO = 1")).toBlob(), bytes);
  });
}

// A stored name with a folder (written by another program, or on Windows) opens as its base name in
// the private folder; a name with nothing left is refused and nothing opens.
TEST_F(Anexos, AStoredNameWithAFolderOpensAsItsBaseName) {
  const struct {
    const char* nome;
    const char* aberto;   // nullptr: refused
  } casos[] = {
      {"C:\\Docs\\contrato 7.pdf", "contrato 7.pdf"},
      {"../../.bashrc", ".bashrc"},
      {"..", nullptr},
  };
  int id = 900;
  for (const auto& c : casos) {
    db::TQuery q;
    q.SQL.SetText(QStringLiteral("INSERT INTO KOLVA_FIN.ANEXOS_CONTRATO (ID_ANEXO, ID_CONTRATO, NOME_ARQUIVO, OBSERVACAO, ARQUIVO) "
                                 "VALUES (:I, 1, :N, :I, :A)"));
    q.ParamByName(QStringLiteral("I")).SetAsInteger(id++);
    q.ParamByName(QStringLiteral("N")).SetAsString(QString::fromUtf8(c.nome));
    q.ParamByName(QStringLiteral("A")).SetAsBlob(bytes);
    q.ExecSQL();
  }
  Edita(1, [&](TF_Contrato_Detalhe& w) {
    ASSERT_EQ(w.Q_Anexos->RecordCount(), 3);
    id = 900;
    for (const auto& c : casos) {
      SCOPED_TRACE(c.nome);
      ASSERT_TRUE(w.Q_Anexos->Locate(QStringLiteral("ID_ANEXO"), {rtl::Variant(id++)}));
      const size_t antes = ui.shell.size();
      try {
        w.CXG_AnexosDBTVNomeArquivoPropertiesStartClick(w.CXG_AnexosDBTV);
        ASSERT_TRUE(c.aberto) << "aberto";
        ASSERT_EQ(ui.shell.size(), antes + 1);
        EXPECT_EQ(ui.shell.back().File, PastaTemporariaPrivada() + QString::fromUtf8(c.aberto));
        QFile f(ui.shell.back().File);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), bytes);
        f.remove();
      } catch (const rtl::Exception& e) {
        EXPECT_FALSE(c.aberto) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("Nome de arquivo inválido"))) << e.message().toStdString();
        EXPECT_EQ(ui.shell.size(), antes);
      }
    }
  });
}

}  // namespace
