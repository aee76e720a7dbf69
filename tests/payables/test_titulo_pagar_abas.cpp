// The title payable editor's tabs of attachments, occurrences and history, and the list's printing,
// driven offscreen on the embedded ERP database.
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "tests/common/erp_test_db.h"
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
#include "tests/payables/no_editor.h"

namespace {

using db::TDataSetState;

class AbasTituloPagar : public ErpWindowTest {
 public:
  void SetUp() override {
    ErpWindowTest::SetUp();
    exec(QStringLiteral("DELETE FROM KOLVA_FIN.TITULO_PAGAR_ANEXOS WHERE SEQUENCIAL_TITULO_PAGAR = 2000"));
    F_Titulo_Pagar = ui::Create<TF_Titulo_Pagar>(&ui::Application());
  }
  void TearDown() override {
    delete F_Titulo_Pagar;
    ErpWindowTest::TearDown();
  }
  db::TField& F(const char* nome) { return F_Titulo_Pagar->Q_TituloPagar->FieldByName(QString::fromLatin1(nome)); }
  // Opens the editor on one title and runs fn inside it; the editor is closed without saving after.
  void NoEditor(int chave, const std::function<void()>& fn) { NoEditorDoTitulo(ui, chave, fn); }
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

    // A click on the file name opens a copy in the private folder; a second click writes it again.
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
    EXPECT_EQ(ui.shell[0].File, ui.shell[1].File);
    QFile::remove(ui.shell[0].File);
  });
  QFile::remove(origem);
}

// A chosen file whose name holds quotes and backslashes (legal here, folders on Windows) is stored
// under its base name, as the contract's attachments are, and opens with every byte.
TEST_F(AbasTituloPagar, AChosenNameWithBackslashesIsStoredAndOpenedAsItsBaseName) {
  QTemporaryDir pasta;
  ASSERT_TRUE(pasta.isValid());
  const QString origem = pasta.filePath(QStringLiteral("nota \"fiscal\" ..\\..\\x.pdf"));
  QByteArray conteudo(4096, '\0');
  for (int i = 0; i < conteudo.size(); ++i) conteudo[i] = static_cast<char>((i * 13) % 256);
  {
    QFile f(origem);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
  }
  NoEditor(2000, [&] {
    TF_Titulo_Pagar_Detalhe* e = F_Titulo_Pagar_Detalhe;
    e->PageControl1->SetActivePage(e->tabAnexos);
    ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe_Anexos"), [&](ui::TForm& f) {
      auto& w = dynamic_cast<TF_Titulo_Pagar_Detalhe_Anexos&>(f);
      ui.ChooseFile(origem);
      w.B_Anexo->Click();
      EXPECT_EQ(w.edtArquivo->Text(), QStringLiteral("x.pdf"));
      e->Q_TituloPagarAnexos->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Nota"));
      EXPECT_TRUE(ui::SafeCall([&] { w.B_Grava->Click(); }));
    });
    e->B_AdicionaAnexos->Click();
    EXPECT_EQ(one(QStringLiteral("SELECT NOME_ARQUIVO FROM KOLVA_FIN.TITULO_PAGAR_ANEXOS WHERE SEQUENCIAL_TITULO_PAGAR = 2000")).toString(),
              QStringLiteral("x.pdf"));
    EXPECT_EQ(one(QStringLiteral("SELECT ARQUIVO FROM KOLVA_FIN.TITULO_PAGAR_ANEXOS WHERE SEQUENCIAL_TITULO_PAGAR = 2000")).toBlob(), conteudo);
    Clica(e->cxGridAnexosDBTV, 0, 1);
    ASSERT_EQ(ui.shell.size(), 1u);
    EXPECT_EQ(ui.shell[0].File, PastaTemporariaPrivada() + QStringLiteral("x.pdf"));
    EXPECT_EQ(Le(ui.shell[0].File), conteudo);
    QFile::remove(ui.shell[0].File);
  });
}

// A stored name opens as its base name in the private folder, whatever folder it names (this
// system's or Windows'); a name with nothing left is refused without writing anything.
TEST_F(AbasTituloPagar, HostileStoredNamesStayInThePrivateFolder) {
  struct Caso {
    QString nome, esperado;   // esperado empty: refused
  };
  const Caso casos[] = {
      {QStringLiteral("../../../tmp/escape.sh"), QStringLiteral("escape.sh")},
      {QStringLiteral("/etc/passwd"), QStringLiteral("passwd")},
      {QStringLiteral("C:\\Windows\\win.ini"), QStringLiteral("win.ini")},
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
  EXPECT_EQ(novos, QStringList({QStringLiteral("escape.sh"), QStringLiteral("nota fiscal 45.pdf"), QStringLiteral("passwd"),
                                 QStringLiteral("win.ini")}));
  for (const QString& n : novos) QFile::remove(PastaTemporariaPrivada() + n);
}

// ---- Occurrences ----

// An occurrence that changes the title: the server changes it, the editor shows the server's row with
// nothing pending and nothing written anywhere else, and locks the header. A complement is required;
// a type without one stores ".".
TEST_F(AbasTituloPagar, OccurrenceChangesTheTitleAndTheReloadWritesNothing) {
  const double clausulas = one(QStringLiteral("SELECT COUNT(*) FROM KOLVA.CLAUSULA_IN")).toFloat();
  NoEditor(2000, [&] {
    TF_Titulo_Pagar_Detalhe* e = F_Titulo_Pagar_Detalhe;
    db::TQuery& h = *e->Q_HistoricoOcorrencia;
    const int antes = h.RecordCount();
    auto entra = [&](int tipo, const QString& digitado, const std::function<void(TF_Titulo_Pagar_Detalhe_Ocorrencia&)>& depois) {
      ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe_Ocorrencia"), [&, tipo, digitado](ui::TForm& f) {
        auto& w = dynamic_cast<TF_Titulo_Pagar_Detalhe_Ocorrencia&>(f);
        h.FieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR")).SetAsInteger(tipo);
        w.DBEdit1Exit(w.DBEdit1);
        if (!digitado.isNull()) {
          w.AdrockMaskEdit1->setFocus();
          w.AdrockMaskEdit1->home(false);
          QTest::keyClicks(w.AdrockMaskEdit1, digitado);
        }
        depois(w);
      });
      e->b_add_ocorrencia->Click();
    };
    // No complement typed: refused, the row is left.
    entra(3, QString(), [&](TF_Titulo_Pagar_Detalhe_Ocorrencia& w) {
      ui.AnswerBox(ui::mrOk, QStringLiteral("Por Favor informe o Complemento!"));
      EXPECT_FALSE(ui::SafeCall([&] { w.B_Grava->Click(); }));
      EXPECT_EQ(h.State(), TDataSetState::dsInsert);
      ui.AnswerBox(ui::mrNo, QStringLiteral("Dados alterados"));
      w.Close();
    });
    EXPECT_EQ(h.RecordCount(), antes);
    // A type without complement stores ".".
    entra(5, QString(), [&](TF_Titulo_Pagar_Detalhe_Ocorrencia& w) {
      EXPECT_EQ(h.FieldByName(QStringLiteral("COMPLEMENTO")).AsString(), QStringLiteral("."));
      EXPECT_FALSE(w.AdrockMaskEdit1->Enabled());
      w.B_Grava->Click();
    });
    // The due date through the date mask: only digits reach the complement.
    entra(1, QStringLiteral("15/01/2030"), [&](TF_Titulo_Pagar_Detalhe_Ocorrencia& w) {
      EXPECT_EQ(w.AdrockMaskEdit1->EditMask(), QStringLiteral("!99/99/0000;0;"));
      EXPECT_EQ(h.FieldByName(QStringLiteral("COMPLEMENTO")).AsString(), QStringLiteral("15012030"));
      w.B_Grava->Click();
    });
    EXPECT_EQ(h.RecordCount(), antes + 2);
    EXPECT_DOUBLE_EQ(one(QStringLiteral("SELECT DATA_VENCIMENTO FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2000")).toFloat(),
                     rtl::EncodeDate(2030, 1, 15));
    db::TQuery& t = *F_Titulo_Pagar->Q_TituloPagar;
    EXPECT_DOUBLE_EQ(F("DATA_VENCIMENTO").AsDateTime(), rtl::EncodeDate(2030, 1, 15));
    EXPECT_EQ(t.State(), TDataSetState::dsEdit);
    EXPECT_FALSE(t.UpdatesPending());
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{e->RG_Origem, e->DBEdit20, e->DBEdit15, e->DBEdit1, e->DBDateEdit2,
                                                                e->DBDateEdit3, e->DBEdit4, e->DBEdit7, e->DBEdit2})
      EXPECT_FALSE(c->Enabled()) << c->Name().toStdString();
    EXPECT_FALSE(e->TabSheet6->TabVisible());
    EXPECT_FALSE(F_Titulo_Pagar->Log_Kolva.isEmpty());
  });
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA.CLAUSULA_IN")).toFloat(), clausulas);
}

// While a merchandise return drives the editor, an occurrence saved in its window stays inside the
// return's transaction: the window neither commits nor rolls it back.
TEST_F(AbasTituloPagar, ReturnModeOccurrenceStaysInTheReturnsTransaction) {
  auto linhas = [&] {
    return one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.HISTORICO_OCORRENCIA WHERE SEQUENCIAL_TITULO_PAGAR = 2000")).toInt();
  };
  const int antes = linhas();
  F_Titulo_Pagar->utiliza_devolucao = 1;
  database->StartTransaction();
  NoEditor(2000, [&] {
    ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe_Ocorrencia"), [&](ui::TForm& f) {
      auto& w = dynamic_cast<TF_Titulo_Pagar_Detalhe_Ocorrencia&>(f);
      F_Titulo_Pagar_Detalhe->Q_HistoricoOcorrencia->FieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR")).SetAsInteger(5);
      w.DBEdit1Exit(w.DBEdit1);
      w.B_Grava->Click();
      EXPECT_TRUE(database->InTransaction());
    });
    F_Titulo_Pagar_Detalhe->b_add_ocorrencia->Click();
    EXPECT_EQ(linhas(), antes + 1);
  });
  ASSERT_TRUE(database->InTransaction());
  database->Rollback();
  EXPECT_EQ(linhas(), antes);
}

// In return mode an attachment whose file cannot be read when it is stored leaves nothing of it in
// the return's transaction, which stays open; a readable one is stored there.
TEST_F(AbasTituloPagar, ReturnModeAttachmentFailureGoesBackToItsSavepoint) {
  const QString origem = QDir::current().filePath(QStringLiteral("nota devolucao.pdf"));
  auto escreve = [&] {
    QFile f(origem);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("PDF");
  };
  auto anexos = [&] { return one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR_ANEXOS WHERE SEQUENCIAL_TITULO_PAGAR = 2000")).toInt(); };
  escreve();
  F_Titulo_Pagar->utiliza_devolucao = 1;
  database->StartTransaction();
  ui.AllowErrors();
  NoEditor(2000, [&] {
    TF_Titulo_Pagar_Detalhe* e = F_Titulo_Pagar_Detalhe;
    ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe_Anexos"), [&](ui::TForm& f) {
      auto& w = dynamic_cast<TF_Titulo_Pagar_Detalhe_Anexos&>(f);
      ui.ChooseFile(origem);
      w.B_Anexo->Click();
      e->Q_TituloPagarAnexos->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(QStringLiteral("Nota"));
      QFile::remove(origem);
      EXPECT_FALSE(ui::SafeCall([&] { w.B_Grava->Click(); }));
      EXPECT_TRUE(database->InTransaction());
      EXPECT_EQ(anexos(), 0);
      EXPECT_TRUE(w.Visible());
      escreve();
      EXPECT_TRUE(ui::SafeCall([&] { w.B_Grava->Click(); }));
    });
    e->B_AdicionaAnexos->Click();
    EXPECT_EQ(anexos(), 1);
  });
  ASSERT_TRUE(database->InTransaction());
  database->Rollback();
  EXPECT_EQ(anexos(), 0);
  QFile::remove(origem);
}

// Title-changing occurrences go newest first; the fixed-day rule's and a logistics occurrence's are
// refused here; a plain one the user may delete goes.
TEST_F(AbasTituloPagar, OccurrenceDeletionRules) {
  auto insere = [&](int id, int tipo, int diasAtras, const QString& extra = {}, const QString& valores = {}) {
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.HISTORICO_OCORRENCIA (ID_HISTORICO_OCORRENCIA, ID_OCORRENCIA_PAGAR, SEQUENCIAL_TITULO_PAGAR, "
                        "DATA, USUARIO, COMPLEMENTO, OBSERVACAO, DATA_CRIACAO%1) VALUES (%2, %3, 2000, TRUNC(SYSDATE), 'KOLVA', '%4', "
                        "'(CVF) gerada', SYSDATE - %5%6)")
             .arg(extra).arg(id).arg(tipo).arg(tipo == 2 ? QStringLiteral("NUM-%1").arg(id) : QStringLiteral("X")).arg(diasAtras).arg(valores));
  };
  insere(901, 2, 3);
  insere(902, 2, 2);
  insere(903, 3, 1, QStringLiteral(", SEQUENCIAL_NOTA_ENTRADA, ORIGEM"), QStringLiteral(", 4000, 'A'"));
  insere(904, 3, 0);
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.OCORRENCIA_LOGISTICA (ID_OCORRENCIA_LOGISTICA, ID_HISTORICO_OCORRENCIA) VALUES (77, 904)"));
  insere(905, 3, 0);
  auto existe = [&](int id) {
    return one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.HISTORICO_OCORRENCIA WHERE ID_HISTORICO_OCORRENCIA = %1").arg(id)).toInt() == 1;
  };
  NoEditor(2000, [&] {
    TF_Titulo_Pagar_Detalhe* e = F_Titulo_Pagar_Detalhe;
    db::TQuery& h = *e->Q_HistoricoOcorrencia;
    auto exclui = [&](int id) {
      ASSERT_TRUE(h.Locate(QStringLiteral("ID_HISTORICO_OCORRENCIA"), {rtl::Variant(id)}));
      ui::SafeCall([&] { e->b_del_ocorrencia->Click(); });
    };
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
    ui.AnswerBox(ui::mrOk, QStringLiteral("a última criada deverá ser a primeira a ser excluída"));
    exclui(901);
    EXPECT_TRUE(existe(901));
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
    exclui(902);
    EXPECT_FALSE(existe(902));
    EXPECT_EQ(one(QStringLiteral("SELECT NUMERO_TITULO FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2000")).toString(),
              QStringLiteral("NUM-901"));   // the newest change taken back
    EXPECT_EQ(F("NUMERO_TITULO").AsString(), QStringLiteral("NUM-901"));
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
    ui.AnswerBox(ui::mrOk, QStringLiteral("Regra de Vencimento em dias Fixo"));
    exclui(903);
    EXPECT_TRUE(existe(903));
    ui.AnswerBox(ui::mrOk, QStringLiteral("pertence a Ocorrência de Logística (77)"));
    exclui(904);
    EXPECT_TRUE(existe(904));
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
    exclui(905);
    EXPECT_FALSE(existe(905));
    EXPECT_EQ(F_Titulo_Pagar->Q_TituloPagar->State(), TDataSetState::dsEdit);
  });
  // A user without the right to delete occurrences is told so.
  exec(QStringLiteral("UPDATE KOLVA_RH.FUNCIONARIO SET PERMITE_EXCLUIR_OCORRENCIA = 0 WHERE USERNAME = 'KOLVA'"));
  NoEditor(2000, [&] {
    ui.AnswerBox(ui::mrOk, QStringLiteral("Usuário não possui permissão para excluir a Ocorrência !"));
    ui::SafeCall([&] { F_Titulo_Pagar_Detalhe->b_del_ocorrencia->Click(); });
  });
  EXPECT_TRUE(existe(901));
}

// ---- The list's printing ----

QString TextoPdf(const QString& arquivo) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The listing shows the state boxes, every title of the grid, the totals and the print date in the
// library's day-month-year format.
TEST_F(AbasTituloPagar, ListingPrintsTheGridsTitlesAndTotals) {
  F_Titulo_Pagar->AbreTitulo(2000);
  F_Titulo_Pagar->CheckBox1->SetChecked(true);
  F_Titulo_Pagar->CheckBox2->SetChecked(false);
  QString texto;
  const QString pdf = QDir::current().filePath(QStringLiteral("listagem.pdf"));
  ui.OnModal(QStringLiteral("F_Preview"), [&](ui::TForm& f) {
    F_Titulo_Pagar->ppRelatorio->ExportToPdf(pdf);
    texto = TextoPdf(pdf);
    f.Close();
  });
  F_Titulo_Pagar->B_Print->Click();
  EXPECT_TRUE(F_Titulo_Pagar->ppRelatorio->Find<rpt::TRCheckBox>(QStringLiteral("ppCheckBox1"))->Checked);
  EXPECT_FALSE(F_Titulo_Pagar->ppRelatorio->Find<rpt::TRCheckBox>(QStringLiteral("ppCheckBox2"))->Checked);
  EXPECT_TRUE(texto.contains(QStringLiteral("Listagem de Títulos a Pagar"))) << texto.toStdString();
  EXPECT_TRUE(texto.contains(QStringLiteral("Abertos")));
  EXPECT_TRUE(texto.contains(QStringLiteral("PagFor")));
  EXPECT_TRUE(texto.contains(F("NUMERO_TITULO").AsString()));
  const QString valor = rtl::FormatFloat(QStringLiteral("##,##0.00"), F("VALOR").AsFloat());
  EXPECT_GE(texto.count(valor), 2);   // the row and the total
  EXPECT_TRUE(texto.contains(QStringLiteral("Emissão: ") + rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), rtl::Date())))
      << texto.toStdString();
  EXPECT_TRUE(texto.contains(QStringLiteral("Usuário: ") + UsuarioBanco()));
  QFile::remove(pdf);
}

// The cheque request prints the selected titles and marks exactly those, also when the print fails
// (the print's error then reaches the user).
TEST_F(AbasTituloPagar, ChequeRequestMarksTheSelectedTitlesAlsoWhenThePrintFails) {
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_PAGAR SET PEDIDO_CHEQUE = 0"));
  F_Titulo_Pagar->AbreTitulo(0, 1, QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("S"));
  db::TQuery& t = *F_Titulo_Pagar->Q_TituloPagar;
  ASSERT_GE(t.RecordCount(), 3);
  ui::TDBGrid* g = F_Titulo_Pagar->DBGrid1;
  g->Options.dgMultiSelect = true;
  QStringList escolhidos;
  t.First();
  for (int i = 0; i < 2; ++i, t.Next(), t.Next()) {
    g->SetCurrentRowSelected(true);
    escolhidos << QString::number(F("SEQUENCIAL_TITULO_PAGAR").AsInteger());
  }
  escolhidos.sort();
  auto marcados = [&] {
    db::TQuery q;
    q.SQL.SetText(QStringLiteral("SELECT SEQUENCIAL_TITULO_PAGAR FROM KOLVA_FIN.TITULO_PAGAR WHERE PEDIDO_CHEQUE = 1 ORDER BY 1"));
    q.Open();
    QStringList l;
    for (; !q.Eof(); q.Next()) l << QString::number(q.Fields(0).AsInteger());
    return l;
  };
  // A printer that does not exist: the titles are marked and the error reaches the user.
  F_Titulo_Pagar->SolicitacaoImpressora = QStringLiteral("impressora-que-nao-existe");
  ui.AllowErrors();
  EXPECT_FALSE(ui::SafeCall([] { F_Titulo_Pagar->b_solicitacao->Click(); }));
  EXPECT_EQ(marcados(), escolhidos);
  ASSERT_EQ(ui.errors.size(), 1u);
  EXPECT_EQ(ui.errors[0], QStringLiteral("Impressora \"impressora-que-nao-existe\" não encontrada."));
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_PAGAR SET PEDIDO_CHEQUE = 0"));
  // To a file: printed, then marked.
  const QString pdf = QDir::current().filePath(QStringLiteral("solicitacao.pdf"));
  F_Titulo_Pagar->SolicitacaoDestino = rpt::TDeviceType::dtPdfFile;
  F_Titulo_Pagar->SolicitacaoArquivo = pdf;
  F_Titulo_Pagar->b_solicitacao->Click();
  EXPECT_EQ(marcados(), escolhidos);
  const QString texto = TextoPdf(pdf);
  EXPECT_TRUE(texto.contains(QStringLiteral("Solicitação de Cheque"))) << texto.toStdString();
  for (const QString& c : escolhidos) EXPECT_TRUE(texto.contains(c));
  QFile::remove(pdf);
  // Nothing selected: nothing printed or marked.
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_PAGAR SET PEDIDO_CHEQUE = 0"));
  g->ClearSelection();
  F_Titulo_Pagar->b_solicitacao->Click();
  EXPECT_TRUE(marcados().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(pdf));
}

// ---- The payment history ----

// A reversed payment: the payment and its reversal (red) in the history, the settled value net of the
// reversal, the open value of the server, the totals per currency; the printed history of a title
// paid only in the national currency leaves the foreign line out and moves "Em Aberto" up.
TEST_F(AbasTituloPagar, PaymentHistoryWithAReversalItsTotalsAndItsPrint) {
  NoEditor(2002, [&] {
    TF_Titulo_Pagar_Detalhe* e = F_Titulo_Pagar_Detalhe;
    db::TQuery& b = *e->Q_Baixa;
    ASSERT_TRUE(b.Active());
    double liquidado = 0;
    int estornos = 0;
    for (b.First(); !b.Eof(); b.Next()) {
      const bool estorno = b.FieldByName(QStringLiteral("Estorno")).AsInteger() == 1;
      estornos += estorno;
      if (b.FieldByName(QStringLiteral("Situacao")).AsString() == QLatin1String("Aprovado"))
        liquidado += (estorno ? -1 : 1) * b.FieldByName(QStringLiteral("Valor_Liquido")).AsFloat();
    }
    EXPECT_EQ(estornos, 1);
    // The grid's own captions, the totals' labels and the legend, reversals in red; the tab of PagFor
    // cancellations shows only when it has rows (it has none here).
    QStringList titulos;
    for (int i = 0; i < e->DBGridBaixa->Columns().Count(); ++i) titulos << e->DBGridBaixa->Columns()[i]->Title;
    EXPECT_EQ(titulos, (QStringList{"Conc.", "Data", "Tipo", "Moeda", "Bruto", "Acréscimos", "Descontos", "Líquido", "Cotação", "Banco",
                                    "Agência", "Conta", "Situação", "Documento", "Observações", "Usuário", "Data Criação"}));
    EXPECT_EQ(e->lbValorOriginalHist->Caption(), QStringLiteral("Original"));
    EXPECT_EQ(e->lbValorAtualizadoHist->Caption(), QStringLiteral("Atualizado"));
    auto* estorno = e->findChild<ui::TLabel*>(QStringLiteral("lbLegendaEstorno"));
    ASSERT_NE(estorno, nullptr);
    EXPECT_EQ(estorno->Caption(), QStringLiteral("Estorno"));
    EXPECT_EQ(estorno->FontColor(), ui::clRed);
    EXPECT_FALSE(e->TabSheet7->TabVisible());
    const double esperado =
        one(QStringLiteral("SELECT NVL((SELECT SUM(VALOR_LIQUIDO) FROM KOLVA_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_TITULO_PAGAR = 2002), 0)"
                           " + NVL((SELECT SUM(VALOR_LIQUIDO) FROM KOLVA_FIN.PAGAMENTO_FATURA WHERE SEQUENCIAL_TITULO_PAGAR = 2002), 0)"
                           " - 500 FROM DUAL")).toFloat();
    EXPECT_DOUBLE_EQ(liquidado, esperado);
    b.First();
    EXPECT_DOUBLE_EQ(b.FieldByName(QStringLiteral("Valor_Liquidado")).AsFloat(), esperado);
    EXPECT_DOUBLE_EQ(b.FieldByName(QStringLiteral("Valor_Aberto")).AsFloat(),
                     one(QStringLiteral("SELECT KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(2002) FROM DUAL")).toFloat());
    EXPECT_EQ(e->DBText11->DataField(), QStringLiteral("Valor_Aberto"));
    int vermelhas = 0, pretas = 0;
    for (int r = 0; r < e->DBGridBaixa->RowCount(); ++r) {
      vermelhas += e->DBGridBaixa->RowFont(r) == ui::clRed;
      pretas += e->DBGridBaixa->RowFont(r) == ui::clBlack;
    }
    EXPECT_EQ(vermelhas, 1);
    EXPECT_EQ(vermelhas + pretas, b.RecordCount());
    // National totals: the direct payments in the national currency and the invoice payments.
    EXPECT_DOUBLE_EQ(e->Q_Resumo->FieldByName(QStringLiteral("valor_liquidado_n")).AsFloat(),
                     one(QStringLiteral("SELECT NVL((SELECT SUM(P.VALOR_LIQUIDO) FROM KOLVA_FIN.PAGAMENTO_TITULO P WHERE P.SEQUENCIAL_TITULO_PAGAR = 2002 "
                                        "AND NVL(P.MOEDA_PAGAMENTO, 1) = 1), 0) + NVL((SELECT SUM(VALOR_LIQUIDO) FROM KOLVA_FIN.PAGAMENTO_FATURA "
                                        "WHERE SEQUENCIAL_TITULO_PAGAR = 2002), 0) FROM DUAL")).toFloat());
    EXPECT_DOUBLE_EQ(e->Q_Resumo->FieldByName(QStringLiteral("valor_liquidado1_e")).AsFloat(), 0);
    // The printed history.
    QString texto;
    const QString pdf = QDir::current().filePath(QStringLiteral("historico.pdf"));
    ui.OnModal(QStringLiteral("F_Preview"), [&](ui::TForm& f) {
      e->RB_Relatorio->ExportToPdf(pdf);
      texto = TextoPdf(pdf);
      f.Close();
    });
    e->b_imprimir->Click();
    rpt::TReport& r = *e->RB_Relatorio;
    EXPECT_FALSE(r.Find<rpt::TRLabel>(QStringLiteral("lbLiquidadoE"))->Visible);
    EXPECT_DOUBLE_EQ(r.Find<rpt::TRLabel>(QStringLiteral("lbEmAberto"))->Top, 0.8646 * 96);
    EXPECT_TRUE(texto.contains(QStringLiteral("Histórico Pagamento"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Em Aberto")));
    EXPECT_TRUE(texto.contains(QStringLiteral("500,00")));
    QFile::remove(pdf);
    // The logo: the company's when the image's tag is 0, an image with its own tag is left alone.
    {
      QImage logo(4, 3, QImage::Format_RGB32);
      logo.fill(Qt::red);
      QByteArray png;
      QBuffer buf(&png);
      buf.open(QIODevice::WriteOnly);
      logo.save(&buf, "PNG");
      db::TQuery q;
      q.SQL.SetText(QStringLiteral("UPDATE KOLVA_FIS.EMPRESA SET LOGOTIPO = :LOGO WHERE CODIGO_EMPRESA = 1"));
      q.ParamByName(QStringLiteral("LOGO")).SetAsBlob(png);
      q.ExecSQL();
      auto* img = r.Find<rpt::TRImage>(QStringLiteral("ppImage1"));
      ASSERT_NE(img, nullptr);
      img->Clear();
      img->Tag = 1;
      r.BeforePrint(r);
      EXPECT_TRUE(img->Empty());
      img->Tag = 0;
      r.BeforePrint(r);
      EXPECT_EQ(img->Picture.size(), QSize(4, 3));
    }
    // The tab's menu entry prints the same history with Ctrl+P.
    e->PageControl1->SetActivePage(e->TabSheet3);
    e->DBGridBaixa->setFocus();
    bool previa = false;
    ui.OnModal(QStringLiteral("F_Preview"), [&](ui::TForm& f) {
      previa = true;
      f.Close();
    });
    ui::testkit::Press(e->DBGridBaixa, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(previa);
  });
  // Without settlements nothing prints.
  const int semBaixa = one(QStringLiteral(
      "SELECT MIN(T.SEQUENCIAL_TITULO_PAGAR) FROM KOLVA_FIN.TITULO_PAGAR T WHERE T.CODIGO_EMPRESA = 1 AND T.DATA_BAIXA IS NULL"
      " AND NOT EXISTS (SELECT 1 FROM KOLVA_FIN.PAGAMENTO_TITULO P WHERE P.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)"
      " AND NOT EXISTS (SELECT 1 FROM KOLVA_FIN.PAGAMENTO_FATURA P WHERE P.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)"
      " AND NOT EXISTS (SELECT 1 FROM KOLVA_GER.PAGAMENTO_FATURA_WF P WHERE P.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)"
      " AND NOT EXISTS (SELECT 1 FROM KOLVA_FIN.ESTORNO_PAGAMENTO_TITULO P WHERE P.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)")).toInt();
  ASSERT_GT(semBaixa, 0);
  NoEditor(semBaixa, [&] {
    EXPECT_EQ(F_Titulo_Pagar_Detalhe->DBText11->DataField(), QStringLiteral("VALOR_ATUALIZADO"));
    ui.AnswerBox(ui::mrOk, QStringLiteral("Não há Dados para Imprimir! "));
    F_Titulo_Pagar_Detalhe->b_imprimirClick(F_Titulo_Pagar_Detalhe->b_imprimir);
    // The menu entry refuses the same way, though the button is disabled.
    F_Titulo_Pagar_Detalhe->PageControl1->SetActivePage(F_Titulo_Pagar_Detalhe->TabSheet3);
    F_Titulo_Pagar_Detalhe->DBGridBaixa->setFocus();
    ui.AnswerBox(ui::mrOk, QStringLiteral("Não há Dados para Imprimir! "));
    ui::testkit::Press(F_Titulo_Pagar_Detalhe->DBGridBaixa, Qt::Key_P, Qt::ControlModifier);
  });
}

// A title in dollars, partly paid in reais (demo 2006), opened for editing: the national panel shows
// every value in reais (the updated value at today's rate, not in the title's dollars), the foreign
// panel the title's value in dollars beside its currency.
TEST_F(AbasTituloPagar, AForeignTitleShowsEachPanelInItsOwnCurrency) {
  NoEditor(2006, [&] {
    TF_Titulo_Pagar_Detalhe* e = F_Titulo_Pagar_Detalhe;
    auto texto = [e](const char* nome) {
      auto* t = e->findChild<ui::TDBText*>(QString::fromLatin1(nome));
      return t ? t->text() : QStringLiteral("(no %1)").arg(QString::fromLatin1(nome));
    };
    const double dolar = one(QStringLiteral("SELECT KOLVA_FIN.VALOR_INDICE(2, TRUNC(SYSDATE)) FROM DUAL")).toFloat();
    const double emDolares = one(QStringLiteral("SELECT KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(2006, TRUNC(SYSDATE)) FROM DUAL")).toFloat();
    ASSERT_GT(dolar, 1);
    EXPECT_TRUE(e->lbMoedaNacional->Caption().startsWith(QStringLiteral("Moeda Nacional (R$)")));
    EXPECT_EQ(texto("DBTextValorAtualizado"), rtl::FormatFloat(QStringLiteral(",0.00"), emDolares * dolar));
    EXPECT_EQ(texto("DBTextValorTitulo"), rtl::FormatFloat(QStringLiteral(",0.00"), F("VALOR").AsFloat() * F("VALOR_CAMBIO").AsFloat()));
    ASSERT_TRUE(e->pnlEstrangeira->Visible());
    EXPECT_TRUE(e->lbMoedaEstrangeira->Caption().startsWith(QStringLiteral("US$")));
    EXPECT_EQ(texto("DBTextValorTotalE"), rtl::FormatFloat(QStringLiteral(",0.00"), F("VALOR").AsFloat()));
  });
}

// The conversion that made a title lists its origin and destination titles, the title itself navy and
// bold in both; the approval history starts with the creation and names each kind.
TEST_F(AbasTituloPagar, ConversionHighlightsTheTitleAndApprovalsAreNamed) {
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.ITEM_CONVERSAO_PAGAR (ID_ITEM_CONVERSAO_PAGAR, SEQUENCIAL_CONVERSAO, SEQUENCIAL_TITULO_ORIGEM, "
                      "SEQUENCIAL_TITULO_DESTINO, VALOR) VALUES (901, 77, 2001, 2000, 100)"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.ITEM_CONVERSAO_PAGAR (ID_ITEM_CONVERSAO_PAGAR, SEQUENCIAL_CONVERSAO, SEQUENCIAL_TITULO_ORIGEM, "
                      "SEQUENCIAL_TITULO_DESTINO, VALOR) VALUES (902, 77, 2000, 2003, 50)"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_PAGAR_APROVACAO (ID_TITULO_PAGAR_APROVACAO, SEQUENCIAL_TITULO_PAGAR, TIPO, USUARIO, DATA) "
                      "VALUES (950, 2000, 'R', 'MARIA', SYSDATE)"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_PAGAR_APROVACAO (ID_TITULO_PAGAR_APROVACAO, SEQUENCIAL_TITULO_PAGAR, TIPO, USUARIO, DATA) "
                      "VALUES (951, 2000, 'X', 'MARIA', SYSDATE)"));
  NoEditor(2000, [&] {
    TF_Titulo_Pagar_Detalhe* e = F_Titulo_Pagar_Detalhe;
    struct Caso {
      ui::TDBGrid* g;
      QStringList chaves;
    };
    for (const Caso& c : {Caso{e->DBGridConversaoOrigem, {"2000", "2001"}}, Caso{e->DBGridConversaoDestino, {"2000", "2003"}}}) {
      ASSERT_EQ(c.g->RowCount(), 2);
      for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(c.g->CellText(r, 0), c.chaves[r]);
        const bool atual = c.chaves[r] == QLatin1String("2000");
        EXPECT_EQ(c.g->RowBold(r), atual);
        EXPECT_EQ(c.g->RowFont(r), atual ? ui::clNavy : ui::clBlack);
      }
    }
    db::TQuery& a = *e->Q_HistoricoAprovacao;
    QStringList descricoes;
    for (a.First(); !a.Eof(); a.Next()) descricoes << a.FieldByName(QStringLiteral("DESCRICAO")).AsString();
    EXPECT_EQ(descricoes.value(0), QStringLiteral("Criação"));
    EXPECT_TRUE(descricoes.contains(QStringLiteral("Redirecionada")));
    EXPECT_TRUE(descricoes.contains(QStringLiteral("Pendente")));
  });
}

// A title paid through an invoice's due dates: the invoice on the tab, its titles in the due-dates
// window, and its attachments: none is a warning; a title's own attachment is listed for the invoice.
TEST_F(AbasTituloPagar, EntryInvoiceDueDatesAndAttachments) {
  exec(QStringLiteral("DELETE FROM KOLVA_MAT.NOTA_ENTRADA_ANEXOS WHERE SEQUENCIAL_NOTA_ENTRADA = 3000"));
  exec(QStringLiteral("DELETE FROM KOLVA_FIN.TITULO_PAGAR_ANEXOS WHERE SEQUENCIAL_TITULO_PAGAR IN (2010, 2011, 2012)"));
  NoEditor(2010, [&] {
    TF_Titulo_Pagar_Detalhe* e = F_Titulo_Pagar_Detalhe;
    ASSERT_EQ(e->Q_NotaEntrada->RecordCount(), 1);
    EXPECT_EQ(e->Q_NotaEntrada->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).AsInteger(), 3000);
    EXPECT_TRUE(e->B_AnexosNotaEntrada->Enabled());
    QStringList chaves;
    ui.OnModal(QStringLiteral("F_Titulo_Pagar_Vencimentos_Notas_Entrada"), [&](ui::TForm& f) {
      auto& w = dynamic_cast<TF_Titulo_Pagar_Vencimentos_Notas_Entrada&>(f);
      for (int r = 0; r < w.DBGrid1->RowCount(); ++r) chaves << w.DBGrid1->CellText(r, 1);
      f.Close();
    });
    e->SpeedButton6->Click();
    chaves.sort();
    EXPECT_EQ(chaves, QStringList({"2010", "2011", "2012"}));
    // Alt+V opens the same window for the current invoice: on the invoice tab (the button's own
    // accelerator answers, after its click animation) and from the payment history's menu.
    for (ui::TTabSheet* aba : {e->TabSheet6, e->TabSheet3}) {
      e->PageControl1->SetActivePage(aba);
      ui::TDBGrid* g = aba == e->TabSheet6 ? e->DBGridNotaEntrada : e->DBGridBaixa;
      g->setFocus();
      double notaJanela = 0;
      ui.OnModal(QStringLiteral("F_Titulo_Pagar_Vencimentos_Notas_Entrada"), [&](ui::TForm& f) {
        notaJanela = dynamic_cast<TF_Titulo_Pagar_Vencimentos_Notas_Entrada&>(f).pb_Sequencial_Nota_Entrada;
        f.Close();
      });
      ui::testkit::Press(g, Qt::Key_V, Qt::AltModifier);
      for (int i = 0; i < 50 && notaJanela == 0; ++i) QTest::qWait(20);
      EXPECT_EQ(notaJanela, 3000) << aba->objectName().toStdString();
    }
    ui.AnswerBox(ui::mrOk, QStringLiteral("A Nota Fiscal selecionada não possue anexos."));
    e->B_AnexosNotaEntrada->Click();
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_PAGAR_ANEXOS (ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR, DESCRICAO, NOME_ARQUIVO, "
                        "ARQUIVO) VALUES (960, 2011, 'Boleto', 'boleto.pdf', NULL)"));
    QStringList origens;
    ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada"), [&](ui::TForm& f) {
      auto& w = dynamic_cast<TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada&>(f);
      for (int r = 0; r < w.cxGridAnexosDBTV->RowCount(); ++r) origens << w.cxGridAnexosDBTV->CellText(r, 0);
      f.Close();
    });
    e->B_AnexosNotaEntrada->Click();
    EXPECT_EQ(origens, QStringList({QStringLiteral("Título - ") + one(QStringLiteral(
                                        "SELECT NUMERO_TITULO FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2011")).toString()}));
  });
}

}  // namespace

namespace {

// A title paid with two advance titles lists both with the total paid; a title paid without advances
// hides the tab.
TEST_F(AbasTituloPagar, AdvanceTitlesThatPaidTheTitle) {
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO (ID_PAGAMENTO_TIT_COM_ADIANT, SEQUENCIAL_TITULO_PAGAR, "
                      "SEQUENCIAL_TITULO_ADIANTAMENTO, DATA, VALOR_PAGO) VALUES (970, 2009, 2003, TRUNC(SYSDATE) - 2, 150.25)"));
  NoEditor(2009, [&] {
    TF_Titulo_Pagar_Detalhe* e = F_Titulo_Pagar_Detalhe;
    ASSERT_EQ(e->DBGridTitulosAdiantamento->RowCount(), 2);
    EXPECT_EQ(e->DBGridTitulosAdiantamento->CellText(0, 0), QStringLiteral("2008"));
    EXPECT_EQ(e->DBGridTitulosAdiantamento->CellText(0, 5), QStringLiteral("600,00"));
    EXPECT_EQ(e->DBGridTitulosAdiantamento->CellText(1, 0), QStringLiteral("2003"));
    EXPECT_EQ(e->DBGridTitulosAdiantamento->CellText(1, 5), QStringLiteral("150,25"));
    EXPECT_EQ(e->DBTextTotalPago->Caption(), QStringLiteral("750,25"));
    EXPECT_TRUE(e->tabTitulosAdiantamento->TabVisible());
  });
  NoEditor(2000, [&] { EXPECT_FALSE(F_Titulo_Pagar_Detalhe->tabTitulosAdiantamento->TabVisible()); });
}

}  // namespace

namespace {

// The advance 2008 (1000,00) paid 600,00 of title 2009. With a due date it paid and a refund through a
// title receivable its balance takes both; rejected or as a travel advance only the paid title counts.
// The tab is laid out as "Compensação" for the advance and stays "Nota Entrada" for other titles.
TEST_F(AbasTituloPagar, AdvanceBalanceAndCompensationLayout) {
  const int receber = one(QStringLiteral(
      "SELECT MIN(SEQUENCIAL_TITULO_RECEBER) FROM KOLVA_FIN.TITULO_RECEBER "
      "WHERE VALOR - KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(SEQUENCIAL_TITULO_RECEBER, SYSDATE) > 0")).toInt();
  ASSERT_GT(receber, 0);
  const double resarcido = one(QStringLiteral("SELECT VALOR - KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(SEQUENCIAL_TITULO_RECEBER, SYSDATE) "
                                              "FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = %1").arg(receber)).toFloat();
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.ADIANTAMENTO_RESARCIMENTO (ID_ADIANTAMENTO_RESARCIMENTO, ID_ADIANTAMENTO_FORNECEDOR, "
                      "SEQUENCIAL_TITULO_RECEBER, DATA) VALUES (980, 1, %1, TRUNC(SYSDATE))").arg(receber));
  exec(QStringLiteral("INSERT INTO KOLVA_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_VENCIMENTOS_NOTA, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, "
                      "PARCELA, DATA_VENCIMENTO, VALOR, VALOR_PAGO) VALUES (981, 3000, 2008, 9, TRUNC(SYSDATE), 150, 150)"));
  struct Caso {
    const char* nome;
    const char* antes;
    double compensado, resarcido;
  };
  const Caso casos[] = {
      {"advance", nullptr, 750, resarcido},
      {"travel advance", "INSERT INTO KOLVA_VEN.ADIANTAMENTO_VIAGEM (ID_ADIANTAMENTO_VIAGEM, ID_ADIANTAMENTO_FORNECEDOR) VALUES (982, 1)", 600, 0},
      {"rejected", "UPDATE KOLVA_FIN.TITULO_PAGAR SET SITUACAO_APROVACAO = 'R' WHERE SEQUENCIAL_TITULO_PAGAR = 2008", 600, 0},
  };
  for (const Caso& c : casos) {
    exec(QStringLiteral("DELETE FROM KOLVA_VEN.ADIANTAMENTO_VIAGEM WHERE ID_ADIANTAMENTO_VIAGEM = 982"));
    if (c.antes) exec(QString::fromLatin1(c.antes));
    NoEditor(2008, [&] {
      TF_Titulo_Pagar_Detalhe* e = F_Titulo_Pagar_Detalhe;
      db::TQuery& t = *e->Q_Total;
      ASSERT_EQ(t.RecordCount(), 1) << c.nome;
      EXPECT_DOUBLE_EQ(t.FieldByName(QStringLiteral("VALOR_ADIANTAMENTO")).AsFloat(), 1000) << c.nome;
      EXPECT_DOUBLE_EQ(t.FieldByName(QStringLiteral("T_COMPENSADO")).AsFloat(), c.compensado) << c.nome;
      EXPECT_NEAR(t.FieldByName(QStringLiteral("T_RESARCIDO")).AsFloat(), c.resarcido, 0.005) << c.nome;
      EXPECT_NEAR(t.FieldByName(QStringLiteral("SALDO")).AsFloat(), 1000 - c.compensado - c.resarcido, 0.005) << c.nome;
      if (c.antes == nullptr) {
        EXPECT_EQ(e->TabSheet6->Caption(), QStringLiteral("Compensação"));
        EXPECT_TRUE(!e->p_Total->isHidden() && !e->GroupTipoBaixa->isHidden());
        EXPECT_EQ(e->GroupNotaEntrada->height(), 132);
        ASSERT_EQ(e->DBGridTipoBaixa->RowCount(), 1);
        EXPECT_EQ(e->DBGridTipoBaixa->CellText(0, 0), QStringLiteral("2009"));
        EXPECT_EQ(e->DBGridTipoBaixa->CellText(0, 4), QStringLiteral("600,00"));
      }
    });
  }
  exec(QStringLiteral("DELETE FROM KOLVA_VEN.ADIANTAMENTO_VIAGEM WHERE ID_ADIANTAMENTO_VIAGEM = 982"));
  NoEditor(2000, [&] {
    TF_Titulo_Pagar_Detalhe* e = F_Titulo_Pagar_Detalhe;
    EXPECT_EQ(e->TabSheet6->Caption(), QStringLiteral("Nota Entrada"));
    EXPECT_TRUE(e->p_Total->isHidden());
    EXPECT_TRUE(e->GroupTipoBaixa->isHidden());
    EXPECT_TRUE(e->Q_Total->IsEmpty());
  });
}

}  // namespace
