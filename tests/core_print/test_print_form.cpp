// The report-parameter base: the guarded View and Print buttons and the texts in three languages.
#include <QTest>
#include <memory>

#include "core/c_print_form5.h"
#include "core/f_preview.h"
#include "platform/ui/testkit.h"

namespace {

// A parameter window as the slip windows write one: View previews a report, Print counts.
class TF_Parametros : public TF_Print_Form5 {
 public:
  explicit TF_Parametros(ui::TComponent* owner) : TF_Print_Form5(owner, QStringLiteral("F_Parametros")) {
    rel.TitleBand()->AddLabel(QStringLiteral("Relatório de teste"), 10, 10);
  }
  // The override holds no guard code; the base class decides whether a press gets this far. The
  // count rises before Preview runs, so a nested second press would show as 2 even while the first
  // preview is still open.
  void B_VisualizaClick(ui::TObject* Sender) override {
    ++visualizacoes;
    remetente = Sender;
    Preview(Sender, rel);
  }
  void B_ImprimeClick(ui::TObject*) override {
    // The attempt is counted before the throw, so a failed print counts as well.
    ++impressoes;
    if (falhar) throw rtl::Exception(QStringLiteral("Impressora indisponível"));
  }
  rpt::TReport rel;
  int visualizacoes = 0, impressoes = 0;
  bool falhar = false;
  ui::TObject* remetente = nullptr;
};

// The fixture brings an object named ui, the same name as the namespace. Both work in the tests
// because a lookup before :: ignores objects: ui. reaches the fixture's helper and ui:: the
// namespace.
class PrintFormTest : public ui::testkit::UiTest {};

TEST_F(PrintFormTest, SegundoCliqueDuranteAVisualizacaoNaoFazNada) {
  std::unique_ptr<TF_Parametros> w(ui::Create<TF_Parametros>(nullptr));
  w->show();
  // The handler has to be in place before the click below, since that click returns only after the
  // preview is closed. The handler runs inside it, while the first press is still being served.
  ui.OnModal(QStringLiteral("F_Preview"), [&](ui::TForm& preview) {
    EXPECT_TRUE(w->Clicado());
    // The user presses View and Print again while the preview is open.
    QTest::mouseClick(w->B_Visualiza, Qt::LeftButton);
    // Print has its own handler, so impressoes staying at 0 shows that one guard covers both
    // buttons.
    QTest::mouseClick(w->B_Imprime, Qt::LeftButton);
    preview.Close();
  });
  QTest::mouseClick(w->B_Visualiza, Qt::LeftButton);
  EXPECT_EQ(w->visualizacoes, 1);
  EXPECT_EQ(w->impressoes, 0);
  EXPECT_EQ(w->remetente, static_cast<ui::TObject*>(w->B_Visualiza));
  EXPECT_FALSE(w->Clicado());
  // Once the preview is closed the buttons work again.
  QTest::mouseClick(w->B_Imprime, Qt::LeftButton);
  EXPECT_EQ(w->impressoes, 1);
}

TEST_F(PrintFormTest, UmaFalhaLiberaOBotao) {
  ui.AllowErrors();
  std::unique_ptr<TF_Parametros> w(ui::Create<TF_Parametros>(nullptr));
  w->show();
  w->falhar = true;
  QTest::mouseClick(w->B_Imprime, Qt::LeftButton);
  // An assertion that stops the test, because the next line reads element 0.
  ASSERT_EQ(ui.errors.size(), 1u);
  EXPECT_EQ(ui.errors[0], QStringLiteral("Impressora indisponível"));
  // The guard has to be released on the exception path too, or one failed print would leave both
  // buttons dead.
  EXPECT_FALSE(w->Clicado());
  w->falhar = false;
  QTest::mouseClick(w->B_Imprime, Qt::LeftButton);
  // One failed attempt plus one good one.
  EXPECT_EQ(w->impressoes, 2);
}

TEST_F(PrintFormTest, BotoesEscondidosESairFecha) {
  std::unique_ptr<TF_Print_Form5> w(ui::Create<TF_Print_Form5>(nullptr));
  w->show();
  EXPECT_FALSE(w->B_Exportar->Visible());
  EXPECT_FALSE(w->B_Envia->Visible());
  EXPECT_TRUE(w->B_Visualiza->Visible());
  w->B_Sair->Click();
  // Closing only hides the window; w still owns it, so it can be asked for its state.
  EXPECT_FALSE(w->isVisible());
}

TEST_F(PrintFormTest, TextosNasTresLinguas) {
  std::unique_ptr<TF_Print_Form5> w(ui::Create<TF_Print_Form5>(nullptr));
  ui::TsiLangDispatcher idiomas;
  w->siLang_F_Print_Form5->SetDispatcher(&idiomas);
  struct Caso {
    int idioma;
    QString titulo, visualiza, dicaVisualiza, imprime, dicaImprime, envia, dicaEnvia, sair, dicaSair;
  };
  // Language 1 comes last, so its texts are checked after a switch back from another language. The
  // Send button is hidden by default but must be translated all the same.
  const Caso casos[] = {
      {2, "Reporte", "&Ver", "Vea el informe en video", "&Imprime", "Imprimir el informe", "&Envia", "Enviar correo",
       "&Salir", "Cierre la ventana"},
      {3, "Report", "&View", "View the report on video", "&Print", "Print the report", "&Send", "Send E-mail", "E&xit",
       "Close the window"},
      {1, "Relatorio", "&Visualiza", "Exibir o relatório em vídeo", "&Imprime", "Imprimir o relatório", "&Envia",
       "Enviar E-mail", "&Sair", "Fechar a janela"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.idioma);
    idiomas.SetActiveLanguage(c.idioma);
    EXPECT_EQ(w->Caption(), c.titulo);
    EXPECT_EQ(w->B_Visualiza->Caption(), c.visualiza);
    EXPECT_EQ(w->B_Visualiza->Hint(), c.dicaVisualiza);
    EXPECT_EQ(w->B_Imprime->Caption(), c.imprime);
    EXPECT_EQ(w->B_Imprime->Hint(), c.dicaImprime);
    EXPECT_EQ(w->B_Envia->Caption(), c.envia);
    EXPECT_EQ(w->B_Envia->Hint(), c.dicaEnvia);
    EXPECT_EQ(w->B_Sair->Caption(), c.sair);
    EXPECT_EQ(w->B_Sair->Hint(), c.dicaSair);
  }
  // The buttons of a box follow the language.
  idiomas.SetActiveLanguage(2);
  // The answer is queued first, because MessageDlg waits for one.
  ui.AnswerBox(ui::mrYes);
  ui::MessageDlg(QStringLiteral("?"), ui::mtConfirmation, ui::mbYesNo);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].ButtonCaptions.value(0), QStringLiteral("&Sí"));
  // The box was never handed the dispatcher, so the active language reaches beyond this window.
  // Going back to 1 keeps Spanish out of the tests that follow.
  idiomas.SetActiveLanguage(1);
}

}  // namespace
