// The title payable editor's tabs of attachments, occurrences and history, and the list's printing,
// driven offscreen on the embedded ERP database.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <memory>

#include "core/u_kolva.h"
#include "erpdb/erpdb.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_anexos.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "payables/u_titulo_pagar_ocorrencia.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/rtl/format.h"
#include "platform/ui/application.h"
#include "platform/ui/testkit.h"

namespace {

using db::TDataSetState;

class AbasTituloPagar : public ui::testkit::UiTest {
 public:
  void SetUp() override {
    handle = erpdb::Open();
    database = std::make_unique<db::TDatabase>();
    database->SetDatabaseName(QStringLiteral("Data_Base"));
    database->SetHandle(handle);
    erpdb::SetCompany(handle, rtl::Variant(1));
    exec(QStringLiteral("DELETE FROM KOLVA_FIN.TITULO_PAGAR_ANEXOS WHERE SEQUENCIAL_TITULO_PAGAR = 2000"));
    F_Titulo_Pagar = ui::Create<TF_Titulo_Pagar>(&ui::Application());
  }
  void TearDown() override {
    delete F_Titulo_Pagar;
    database.reset();
    erpdb::Close(handle);
  }
  rtl::Variant one(const QString& sql) {
    db::TQuery q;
    q.SQL.SetText(sql);
    q.Open();
    return q.IsEmpty() ? rtl::Variant() : q.Fields(0).Value();
  }
  void exec(const QString& sql) {
    db::TQuery q;
    q.SQL.SetText(sql);
    q.ExecSQL();
  }
  db::TField& F(const char* nome) { return F_Titulo_Pagar->Q_TituloPagar->FieldByName(QString::fromLatin1(nome)); }
  // Opens the editor on one title and runs fn inside it; the editor is closed without saving after.
  void NoEditor(int chave, const std::function<void()>& fn) {
    F_Titulo_Pagar->AbreTitulo(chave);
    ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::TForm&) {
      fn();
      F_Titulo_Pagar->Q_TituloPagar->Cancel();
      F_Titulo_Pagar->Q_TituloPagar->CancelUpdates();
      F_Titulo_Pagar_Detalhe->Close();
    });
    F_Titulo_Pagar->B_Altera->Click();
  }
  // Clicks the cell of a grid like the user does.
  static void Clica(ui::TDBGrid* g, int linha, int coluna) {
    const QRect r = g->visualRect(g->model()->index(linha, coluna));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
  }
  static QByteArray Le(const QString& caminho) {
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
    return f.readAll();
  }
  sqlite3* handle = nullptr;
  std::unique_ptr<db::TDatabase> database;
};

// ---- Attachments ----

// A file with NUL and 0xFF bytes is stored and comes back byte for byte; the description alone can be
// changed without touching the bytes; every opening writes a new copy in the private folder.
TEST_F(AbasTituloPagar, AttachmentRoundTripKeepsEveryByte) {
  QByteArray conteudo("PDF\0\xff\x00\xfe", 7);
  for (int i = 0; i < 256; ++i) conteudo.append(static_cast<char>(i));
  conteudo.append(QByteArray(3, '\0'));
  const QString origem = QDir::current().filePath(QStringLiteral("contrato assinado.pdf"));
  {
    QFile f(origem);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
  }
  NoEditor(2000, [&] {
    TF_Titulo_Pagar_Detalhe* e = F_Titulo_Pagar_Detalhe;
    e->PageControl1->SetActivePage(e->tabAnexos);
    EXPECT_TRUE(e->B_AdicionaAnexos->Enabled());
    EXPECT_FALSE(e->B_ModificaAnexos->Enabled());
    EXPECT_FALSE(e->B_ExcluiAnexos->Enabled());
    // A row without a file, then without a description, is refused; then it is saved.
    ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe_Anexos"), [&](ui::TForm& f) {
      auto& w = dynamic_cast<TF_Titulo_Pagar_Detalhe_Anexos&>(f);
      ui.AnswerBox(ui::mrOk, QStringLiteral("É Obrigatório anexar um arquivo"));
      EXPECT_FALSE(ui::SafeCall([&] { w.B_Grava->Click(); }));
      ui.ChooseFile(origem);
      w.B_Anexo->Click();
      EXPECT_EQ(e->Q_TituloPagarAnexos->FieldByName(QStringLiteral("NOME_ARQUIVO")).AsString(), QStringLiteral("contrato assinado.pdf"));
      ui.AnswerBox(ui::mrOk, QStringLiteral("É Obrigatório informar a Descrição do Arquivo"));
      EXPECT_FALSE(ui::SafeCall([&] { w.B_Grava->Click(); }));
      e->Q_TituloPagarAnexos->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Contrato"));
      EXPECT_TRUE(ui::SafeCall([&] { w.B_Grava->Click(); }));
    });
    e->B_AdicionaAnexos->Click();
    EXPECT_EQ(F_Titulo_Pagar->Q_TituloPagar->State(), TDataSetState::dsEdit);
    ASSERT_EQ(e->Q_TituloPagarAnexos->RecordCount(), 1);
    EXPECT_TRUE(e->B_ModificaAnexos->Enabled());
    EXPECT_EQ(one(QStringLiteral("SELECT ARQUIVO FROM KOLVA_FIN.TITULO_PAGAR_ANEXOS WHERE SEQUENCIAL_TITULO_PAGAR = 2000")).toBlob(), conteudo);

    // Only the description: the stored bytes stay.
    ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe_Anexos"), [&](ui::TForm& f) {
      auto& w = dynamic_cast<TF_Titulo_Pagar_Detalhe_Anexos&>(f);
      EXPECT_TRUE(w.arquivoAnexado.isEmpty());
      e->Q_TituloPagarAnexos->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Contrato assinado"));
      w.B_Grava->Click();
    });
    e->B_ModificaAnexos->Click();
    EXPECT_EQ(one(QStringLiteral("SELECT DESCRICAO FROM KOLVA_FIN.TITULO_PAGAR_ANEXOS WHERE SEQUENCIAL_TITULO_PAGAR = 2000")).toString(),
              QStringLiteral("Contrato assinado"));
    EXPECT_EQ(one(QStringLiteral("SELECT ARQUIVO FROM KOLVA_FIN.TITULO_PAGAR_ANEXOS WHERE SEQUENCIAL_TITULO_PAGAR = 2000")).toBlob(), conteudo);

    // A click on the file name opens a copy in the private folder; a second click a second copy.
    ui::TDBGrid* g = e->cxGridAnexosDBTV;
    ASSERT_EQ(g->CellText(0, 1), QStringLiteral("contrato assinado.pdf"));
    EXPECT_TRUE(g->model()->data(g->model()->index(0, 1), Qt::FontRole).value<QFont>().underline());
    Clica(g, 0, 1);
    Clica(g, 0, 0);   // the description is no link
    Clica(g, 0, 1);
    ASSERT_EQ(ui.shell.size(), 2u);
    for (const auto& c : ui.shell) {
      EXPECT_EQ(c.Verb, QStringLiteral("open"));
      EXPECT_EQ(QFileInfo(c.File).absolutePath() + QLatin1Char('/'), PastaTemporariaPrivada());
      EXPECT_EQ(Le(c.File), conteudo);
    }
    EXPECT_EQ(QFileInfo(ui.shell[0].File).fileName(), QStringLiteral("contrato assinado.pdf"));
    EXPECT_NE(ui.shell[0].File, ui.shell[1].File);
    for (const auto& c : ui.shell) QFile::remove(c.File);
  });
  QFile::remove(origem);
}

// A stored name is only a plain name: one with a folder, a parent reference or nothing at all is
// refused without writing anything; a plain one lands in the private folder.
TEST_F(AbasTituloPagar, HostileStoredNamesStayInThePrivateFolder) {
  struct Caso {
    QString nome, esperado;   // esperado empty: refused
  };
  const Caso casos[] = {
      {QStringLiteral("../../../tmp/escape.sh"), QString()},
      {QStringLiteral("/etc/passwd"), QString()},
      {QStringLiteral("C:\\Windows\\win.ini"), QString()},
      {QStringLiteral("nota fiscal 45.pdf"), QStringLiteral("nota fiscal 45.pdf")},
      {QStringLiteral(".."), QString()},
      {QStringLiteral("../"), QString()},
      {QString(), QString()},
  };
  int id = 900;
  for (const Caso& c : casos) {
    db::TQuery q;
    q.SQL.SetText(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_PAGAR_ANEXOS (ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR, DESCRICAO, "
                                 "NOME_ARQUIVO, ARQUIVO) VALUES (:I, 2000, 'X', :N, :A)"));
    q.ParamByName(QStringLiteral("I")).SetAsInteger(id++);
    q.ParamByName(QStringLiteral("N")).SetAsString(c.nome);
    q.ParamByName(QStringLiteral("A")).SetAsBlob(QByteArray("ok"));
    q.ExecSQL();
  }
  const QStringList antes = QDir(PastaTemporariaPrivada()).entryList(QDir::Files);
  NoEditor(2000, [&] {
    TF_Titulo_Pagar_Detalhe* e = F_Titulo_Pagar_Detalhe;
    e->PageControl1->SetActivePage(e->tabAnexos);
    db::TQuery& a = *e->Q_TituloPagarAnexos;
    ASSERT_EQ(a.RecordCount(), 7);
    ui.AllowErrors();
    int i = 0;
    for (a.First(); !a.Eof(); a.Next(), ++i) {
      const Caso& c = casos[i];
      SCOPED_TRACE(c.nome.toStdString());
      const size_t abertos = ui.shell.size(), erros = ui.errors.size();
      ui::SafeCall([&] { e->cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(e->cxGridAnexosDBTV); });
      if (c.esperado.isEmpty()) {
        EXPECT_EQ(ui.shell.size(), abertos);
        EXPECT_EQ(ui.errors.size(), erros + 1);
      } else {
        ASSERT_EQ(ui.shell.size(), abertos + 1);
        EXPECT_EQ(ui.shell.back().File, PastaTemporariaPrivada() + c.esperado);
        EXPECT_EQ(Le(ui.shell.back().File), QByteArray("ok"));
      }
    }
  });
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/escape.sh")));
  QStringList novos = QDir(PastaTemporariaPrivada()).entryList(QDir::Files);
  for (const QString& n : antes) novos.removeAll(n);
  novos.sort();
  EXPECT_EQ(novos, QStringList({QStringLiteral("nota fiscal 45.pdf")}));
  for (const QString& n : novos) QFile::remove(PastaTemporariaPrivada() + n);
}

}  // namespace
