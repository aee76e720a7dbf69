// The exception handler: the translated message with the raw one kept for the clipboard, the raw one
// when no translation can be had, and the accounting inconsistencies of a failed on-line posting.
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>

#include "core/f_erro.h"
#include "core/f_processar_inconsistencia.h"
#include "core/u_kolva.h"
#include "fixture.h"
#include "platform/rtl/format.h"
#include "tests/common/linhas_erp.h"

namespace {

const QString kBruto = QStringLiteral("ORA-00001: unique constraint (KOLVA.PK_TESTE_BASE) violated");
const QString kTraduzida = QStringLiteral("Já existe um registro de teste com este código.");

class ErroTest : public BasesFixture {
 protected:
  void SetUp() override {
    BasesFixture::SetUp();
    // The installation's own text for the test table's key.
    exec(QStringLiteral("INSERT INTO KOLVA.MENSAGEM_ERRO (NOME_CONSTRAINT, MENSAGEM) VALUES ('KOLVA.PK_TESTE_BASE', '%1')")
             .arg(kTraduzida));
    erro.reset(ui::Create<TF_Erro>(nullptr));
  }
  void TearDown() override {
    erro.reset();
    BasesFixture::TearDown();
  }
  long long inconsistencias() {
    return one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIS.INCONSISTENCIA_CONTABILIZACAO")).toInt();
  }
  // How many inconsistencies the session holds: written out (so taken from the session) and counted, in
  // a transaction taken back.
  long long pendentes() {
    database->StartTransaction();
    const long long antes = inconsistencias();
    exec(QStringLiteral("BEGIN KOLVA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA; END;"));
    const long long n = inconsistencias() - antes;
    database->Rollback();
    return n;
  }
  std::unique_ptr<TF_Erro> erro;
};

TEST_F(ErroTest, MostraATraducaoECopiaAsDuasMensagens) {
  const QString traduzida = kTraduzida;
  ui.OnModal(QStringLiteral("F_Erro"), [&](ui::TForm&) {
    EXPECT_EQ(erro->Memo1->Text(), traduzida);
    // Its two pictures, and a right click on the message shows the window's own menu, not the edit's.
    EXPECT_FALSE(erro->Image1->Empty());
    EXPECT_FALSE(erro->Image2->Empty());
    QWidget* area = erro->Memo1->viewport();
    QContextMenuEvent clique(QContextMenuEvent::Mouse, QPoint(5, 5), area->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(area, &clique);
    EXPECT_TRUE(erro->PopupMenu1->isVisible());
    ASSERT_FALSE(erro->PopupMenu1->actions().isEmpty());
    EXPECT_EQ(erro->PopupMenu1->actions().first()->text().remove(QLatin1Char('&')), QStringLiteral("Copiar informações técnicas"));
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* m = qobject_cast<QMenu*>(w); m && m != erro->PopupMenu1) EXPECT_FALSE(m->isVisible()) << "another menu shows";
    erro->PopupMenu1->hide();
    erro->Copiarinformaestcnicas1->Click();
    erro->Memo1->SetFocus();
    ui::testkit::Press(erro->Memo1, Qt::Key_Return);   // Enter closes it
  });
  erro->Translate(rtl::EDatabaseError(kBruto, 1));
  EXPECT_EQ(erro->ModalResult(), ui::mrOk);
  EXPECT_FALSE(erro->Visible());
  EXPECT_EQ(erro->MensagemTecnica(), kBruto);
  EXPECT_EQ(ui.clipboard, QStringLiteral("****** Mensagem Exibida ******\r\n") + traduzida +
                              QStringLiteral("\r\n\r\n****** Mensagem Técnica ******\r\n") + kBruto);
}

TEST_F(ErroTest, SemTraducaoMostraAMensagemBrutaSemLevantar) {
  database->Close();   // the connection is gone
  ui.OnModal(QStringLiteral("F_Erro"), [&](ui::TForm&) {
    EXPECT_EQ(erro->Memo1->Text(), kBruto);
    erro->SpeedButton1->Click();
  });
  EXPECT_NO_THROW(erro->Translate(rtl::EDatabaseError(kBruto, 1)));
  EXPECT_EQ(erro->MensagemTecnica(), kBruto);
}

TEST_F(ErroTest, OSilencioNaoChegaAJanela) {
  erro->Translate(rtl::EAbort());   // no modal run expected
  EXPECT_TRUE(erro->MensagemTecnica().isEmpty());
}

TEST_F(ErroTest, ContabilizacaoOnlineListaAsInconsistenciasEDepoisLimpa) {
  const rtl::TDateTime hoje = DataHoraServidor();
  kolvatest::InconsistenciaPendente(hoje, QStringLiteral("TR-10"), QStringLiteral("NF"), QStringLiteral("000123"), QStringLiteral("Conta contábil não informada"));
  kolvatest::InconsistenciaPendente(hoje - 1, QStringLiteral("TR-11"), QStringLiteral("DP"), QStringLiteral("000124"), QString(251, QLatin1Char('x')));
  int linhasNaJanela = -1;
  ui.OnModal(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"), [&](ui::TForm& f) {
    auto& w = dynamic_cast<TF_ProcessarContabilizacaoInconsistencia&>(f);
    EXPECT_EQ(w.Caption(), QStringLiteral("Inconsistências Contábeis"));
    linhasNaJanela = w.Q_Inconsistencia->RecordCount();
    EXPECT_EQ(w.Q_Inconsistencia->FieldByName(QStringLiteral("CHAVE")).AsString(), QStringLiteral("TR-11"));  // by date
    EXPECT_EQ(w.Q_Inconsistencia->FieldByName(QStringLiteral("DESCRICAO")).AsString().size(), 250);
    EXPECT_EQ(w.sEmpresaContabil, NomeEmpresa(1));
    const QString d = rtl::DateToStr(hoje);
    EXPECT_EQ(w.sPeriodoContabil, d + QStringLiteral(" a ") + d);
    w.Relatorio->Prepare();
    EXPECT_EQ(w.pplbEmpresa->Caption, w.sEmpresaContabil);
    EXPECT_EQ(w.pplbPeriodo->Caption, w.sPeriodoContabil);
    EXPECT_GE(w.Relatorio->PageCount(), 1);
    w.B_Sair->Click();
  });
  erro->Translate(rtl::EDatabaseError(QStringLiteral("ORA-20001: CTB_ONLINE: lançamento inconsistente"), 20001));
  EXPECT_EQ(linhasNaJanela, 2);
  EXPECT_EQ(inconsistencias(), 0);
  EXPECT_EQ(pendentes(), 0);
  EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
  EXPECT_TRUE(erro->MensagemTecnica().isEmpty());   // the message itself is not shown
}

// Nothing pending: neither the list nor the error window opens (the script fails on either), and the
// posting's message is not shown.
TEST_F(ErroTest, ContabilizacaoOnlineSemInconsistenciasNaoMostraNada) {
  ASSERT_EQ(pendentes(), 0);
  erro->Translate(rtl::Exception(QStringLiteral("falhou CTB_ONLINE")));
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_TRUE(erro->MensagemTecnica().isEmpty());
  EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
  EXPECT_EQ(inconsistencias(), 0);
}

// When the list cannot be offered, that failure is what the error window shows, and nothing raises.
TEST_F(ErroTest, ContabilizacaoOnlineQueFalhaMostraAFalha) {
  kolvatest::InconsistenciaPendente(DataHoraServidor(), QStringLiteral("TR-1"), QStringLiteral("NF"), QStringLiteral("1"), QStringLiteral("x"));
  ddl(QStringLiteral("DROP TABLE KOLVA_FIS.INCONSISTENCIA_CONTABILIZACAO"));
  ui.OnModal(QStringLiteral("F_Erro"), [&](ui::TForm&) { erro->SpeedButton1->Click(); });
  EXPECT_NO_THROW(erro->Translate(rtl::Exception(QStringLiteral("CTB_ONLINE"))));
  EXPECT_FALSE(erro->MensagemTecnica().isEmpty());
  EXPECT_FALSE(erro->MensagemTecnica().contains(QStringLiteral("CTB_ONLINE")));
  EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia, nullptr);
}

}  // namespace

#include "core/c_detailgrid.h"
#include "core/datamodule.h"
#include "platform/ui/application.h"

namespace {

// A save that the database refuses is rolled back, reaches the error window through the application's
// exception handler with the server's text, and leaves the record in editing: a key already taken (the
// installation's own text), and a name wider than its column (the field and its limit named).
TEST_F(ErroTest, GravacaoRecusadaChegaAJanelaDeErro) {
  exec(QStringLiteral("INSERT INTO KOLVA.TESTE_BASE (ID, NOME) VALUES (1, 'Um')"));
  const struct {
    int id;
    QString nome;
    QString mostrada;
    QString tecnica;
  } casos[] = {
      {1, QStringLiteral("Outro"), kTraduzida, QStringLiteral("ORA-00001")},
      {2, QString(61, QLatin1Char('x')),
       QStringLiteral("Valor maior que o tamanho permitido para o campo NOME: no máximo 60 caracteres (foram 61). Encurte o texto."),
       QStringLiteral("ORA-12899")},
  };
  lista.Open();
  ui::Application().OnException = [this](const std::exception& e) { erro->Translate(e); };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.tecnica.toStdString());
    std::unique_ptr<TF_DetailGrid5> w(ui::Create<TF_DetailGrid5>(nullptr));
    QString mostrada;
    ui.OnModal(QStringLiteral("F_DetailGrid5"), [&](ui::TForm&) {
      lista.FieldByName(QStringLiteral("ID")).SetAsInteger(c.id);
      lista.FieldByName(QStringLiteral("NOME")).SetAsString(c.nome);
      ui.OnModal(QStringLiteral("F_Erro"), [&](ui::TForm&) {
        mostrada = erro->Memo1->Text();
        erro->SpeedButton1->Click();
      });
      EXPECT_FALSE(ui::SafeCall([&] { w->B_Grava->Click(); }));
      EXPECT_TRUE(w->Visible());
      EXPECT_EQ(lista.State(), db::TDataSetState::dsEdit);
      ui.AnswerBox(ui::mrNo, QStringLiteral("Deseja gravar"));
      w->B_Sair->Click();
    });
    w->NovoRegistro(&lista);
    EXPECT_TRUE(erro->MensagemTecnica().contains(c.tecnica));
    EXPECT_EQ(mostrada, c.mostrada);
    EXPECT_EQ(linhas(), 1);
    EXPECT_FALSE(database->InTransaction());
  }
}

// The translators of the detail bases follow the data module's language dispatcher.
TEST(DespachanteTest, DetalheSegueOIdiomaDoModuloDeDados) {
  ui::EnsureQApplication();
  DataModule_Library = new TDataModule_Library(nullptr);
  {
    std::unique_ptr<TF_DetailGrid5> w(ui::Create<TF_DetailGrid5>(nullptr));
    DataModule_Library->siLangDispatcher_Main.SetActiveLanguage(3);
    EXPECT_EQ(w->B_Novo->Caption(), QStringLiteral("&New"));
    EXPECT_EQ(w->siLang->GetText(QStringLiteral("IDS_0")), QStringLiteral("Do you delete record?"));
    DataModule_Library->siLangDispatcher_Main.SetActiveLanguage(1);
    EXPECT_EQ(w->B_Novo->Caption(), QStringLiteral("&Novo"));
  }
  delete DataModule_Library;
  DataModule_Library = nullptr;
}

}  // namespace
