// The instruction dialog, the detail window of one instruction of a title and the observation window.
#include <QApplication>
#include <QTest>

#include "platform/rtl/format.h"
#include "platform/ui/application.h"
#include "receivables/u_instrucao_titulo_detalhe.h"
#include "tests/instructions/fixture.h"

namespace {

using db::TDataSetState;

class DialogoInstrucao : public Instrucoes {
 public:
  void SetUp() override {
    Instrucoes::SetUp();
    TiposExtras();
    pendente = std::make_unique<db::TQuery>();
    pendente->SQL.SetText(QStringLiteral("SELECT * FROM KOLVA_FIN.INSTRUCAO_TITULO WHERE 1 = 0"));
    pendente->CachedUpdates = true;
    pendente->Open();
    ds = std::make_unique<db::TDataSource>();
    ds->SetDataSet(pendente.get());
    dlg = new TF_Instrucao_Titulo_Detalhe(nullptr, ds.get());
    dlg->CodigoInstrucao = [this] { return codigo; };
    dlg->TitulosSelecionados = [this] { return selecionados; };
  }
  void TearDown() override {
    delete dlg;
    ds.reset();
    pendente.reset();
    Instrucoes::TearDown();
  }
  // Shows the dialog for a new pending row whose complement is `complemento`, presses OK and gives the
  // result; the dialog is cancelled when OK left it open.
  ui::TModalResult Confirma(const QString& complemento) {
    pendente->Append();
    pendente->FieldByName(QStringLiteral("COMPLEMENTO")).SetAsString(complemento);
    ui::TModalResult depoisOk = ui::mrNone;
    ui.OnModal(QStringLiteral("F_Instrucao_Titulo_Detalhe"), [&](ui::TForm& f) {
      ui::SafeCall([&] { dlg->B_OK->Click(); });
      depoisOk = f.ModalResult();
      if (depoisOk == ui::mrNone) dlg->B_Cancela->Click();
    });
    dlg->ShowModal();
    return depoisOk;
  }
  std::unique_ptr<db::TQuery> pendente;
  std::unique_ptr<db::TDataSource> ds;
  TF_Instrucao_Titulo_Detalhe* dlg = nullptr;
  QString codigo;
  int selecionados = 1;
};

// Kind 2 asks for a date, 1 for a number, 20 for a text; a kind without row gets no check.
TEST_F(DialogoInstrucao, ComplementoVerificadoPeloTipo) {
  struct Caso {
    const char* codigo;
    const char* complemento;
    bool aceito;
    const char* mensagem;
  } casos[] = {
      {"2", "15/03/2027", true, nullptr},
      {"2", "31/02/2027", false, "Data inválida. Por favor, verifique!"},
      {"2", "", false, "Data inválida. Por favor, verifique!"},
      {"2", "  /  /    ", false, "Data inválida. Por favor, verifique!"},
      {"1", "0", true, nullptr},
      {"1", "12,5", true, nullptr},
      {"1", "-1", false, "Não são permitidos valores negativos!"},
      {"20", "-1 QUALQUER TEXTO", true, nullptr},
      {"99", "31/02/2027", true, nullptr},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.codigo) + " / " + c.complemento);
    codigo = QString::fromLatin1(c.codigo);
    if (c.mensagem) ui.AnswerBox(ui::mrOk, QString::fromUtf8(c.mensagem));
    const QString complemento = QString::fromUtf8(c.complemento);
    dlg->DBEdit1->SetText(complemento);
    EXPECT_EQ(Confirma(complemento), c.aceito ? ui::mrOk : ui::mrNone);
    pendente->Cancel();
  }
}

// A number kind's complement that is not a number reaches the error handler; the dialog stays open.
TEST_F(DialogoInstrucao, ComplementoNumericoQueNaoENumero) {
  ui.AllowErrors();
  codigo = QStringLiteral("3");
  dlg->DBEdit1->SetText(QStringLiteral("ABC"));
  EXPECT_EQ(Confirma(QStringLiteral("ABC")), ui::mrNone);
  EXPECT_EQ(ui.errors.size(), 1u);
}

// The date is the server's day and cannot be changed; with several titles the typed complement is
// written into the pending row.
TEST_F(DialogoInstrucao, DataDoServidorEComplementoDeVariosTitulos) {
  codigo = QStringLiteral("1");
  selecionados = 3;
  pendente->Append();
  ui.OnModal(QStringLiteral("F_Instrucao_Titulo_Detalhe"), [&](ui::TForm&) {
    EXPECT_FALSE(dlg->AdrockDBDateTimeEdit1->Enabled());
    EXPECT_DOUBLE_EQ(dlg->AdrockDBDateTimeEdit1->Date(), hoje);
    dlg->DBEdit1->SetText(QStringLiteral("5"));
    dlg->B_OK->Click();
  });
  EXPECT_EQ(dlg->ShowModal(), ui::mrOk);
  EXPECT_EQ(pendente->FieldByName(QStringLiteral("COMPLEMENTO")).AsString(), QStringLiteral("5"));
}

// The complement field by the kind: its mask, its "." and whether the user may change it.
TEST_F(DialogoInstrucao, CampoComplementoPeloTipo) {
  QString escrito;
  auto escreve = [&](const QString& t) { escrito = t; };
  ui::TEdit* edit = new ui::TEdit(dlg, QStringLiteral("Teste"));
  struct Caso {
    bool tem;
    const char* tipo;
    bool habilitado, somenteLeitura;
    const char* ponto;
    bool mascara;
  } casos[] = {
      {true, "D", true, false, "", true},
      {true, "C", true, false, "", false},
      {true, "V", true, true, ".", false},
      {true, "N", true, false, "", false},
      {false, "D", false, false, ".", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tipo);
    escrito.clear();
    instrucao::ConfiguraComplemento(edit, c.tem, QString::fromLatin1(c.tipo), escreve);
    EXPECT_EQ(edit->Enabled(), c.habilitado);
    if (c.habilitado) {
      EXPECT_EQ(edit->ReadOnly(), c.somenteLeitura);
    }
    EXPECT_EQ(escrito, QString::fromLatin1(c.ponto));
    EXPECT_EQ(!edit->inputMask().isEmpty(), c.mascara);
  }
  // The date mask takes the digits and puts the bars in.
  instrucao::ConfiguraComplemento(edit, true, QStringLiteral("D"), escreve);
  dlg->Show();
  edit->SetFocus();
  edit->setCursorPosition(0);
  QTest::keyClicks(edit, QStringLiteral("15a032027"));
  EXPECT_EQ(edit->text(), QStringLiteral("15/03/2027"));
  EXPECT_DOUBLE_EQ(rtl::StrToDate(edit->text()), rtl::EncodeDate(2027, 3, 15));
  // A text kind afterwards: no mask again.
  instrucao::ConfiguraComplemento(edit, true, QStringLiteral("C"), escreve);
  EXPECT_TRUE(edit->inputMask().isEmpty());
  dlg->Close();
}

// ---- The detail window of one instruction of a title ----

class DetalheInstrucao : public Instrucoes {
 public:
  void SetUp() override {
    Instrucoes::SetUp();
    TiposExtras();
    titulo = std::make_unique<db::TQuery>();
    titulo->SQL.SetText(QStringLiteral("SELECT * FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000"));
    titulo->CachedUpdates = true;
    titulo->Open();
    q = std::make_unique<db::TQuery>();
    q->SQL.SetText(QStringLiteral(
        "SELECT I.*, C.DESCRICAO FROM KOLVA_FIN.INSTRUCAO_TITULO I, KOLVA_FIN.INSTRUCAO_COBRANCA C\n"
        " WHERE C.CODIGO_INSTRUCAO_COBRANCA = I.CODIGO_INSTRUCAO_COBRANCA AND I.SEQUENCIAL_TITULO_RECEBER = 1000"));
    q->CachedUpdates = true;
    q->Open();
    ds = std::make_unique<db::TDataSource>();
    ds->SetDataSet(q.get());
    w = new TF_Titulo_Receber_Novo_Detalhe_Instrucao(nullptr, ds.get(), titulo.get());
    w->MainTable = q.get();
  }
  void TearDown() override {
    delete w;
    ds.reset();
    q.reset();
    titulo.reset();
    Instrucoes::TearDown();
  }
  std::unique_ptr<db::TQuery> titulo, q;
  std::unique_ptr<db::TDataSource> ds;
  TF_Titulo_Receber_Novo_Detalhe_Instrucao* w = nullptr;
};

// An existing instruction leaves only its observation editable.
TEST_F(DetalheInstrucao, InstrucaoExistenteSoObservacao) {
  ASSERT_FALSE(q->IsEmpty());
  q->Edit();
  w->Show();
  for (ui::TControl* c : std::initializer_list<ui::TControl*>{w->AdrockDBDateTimeEdit1, w->DBEdit1, w->DBEdit2,
                                                              w->DBText3, w->b_instrucao})
    EXPECT_FALSE(c->Enabled()) << c->Name().toStdString();
  EXPECT_TRUE(w->DBMemo1->Enabled());
  q->Cancel();
  w->Close();
}

// A new instruction of a title being inserted gets the server's day, which the user cannot change.
TEST_F(DetalheInstrucao, NovaInstrucaoDeTituloNovo) {
  titulo->Insert();
  q->Append();
  w->Show();
  EXPECT_FALSE(w->AdrockDBDateTimeEdit1->Enabled());
  EXPECT_TRUE(w->DBEdit1->Enabled());
  EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("DATA")).AsDateTime(), hoje);
  q->Cancel();
  titulo->Cancel();
  w->Close();
}

// The code exit: an unknown kind, a kind the user may not give, and the complement by the kind.
TEST_F(DetalheInstrucao, SaidaDoCodigo) {
  q->Append();
  w->Show();
  auto sai = [&](const char* codigo) {
    q->FieldByName(QStringLiteral("CODIGO_INSTRUCAO_COBRANCA")).SetAsString(QString::fromLatin1(codigo));
    return ui::SafeCall([&] { w->DBEdit1Exit(w->DBEdit1); });
  };
  ui.AnswerBox(ui::mrOk, QStringLiteral("A instrução de cobrança informada não é válida."));
  EXPECT_TRUE(sai("77"));
  // Kind 4 is only for the user KOLVA; the session's user here is another.
  exec(QStringLiteral("DELETE FROM KOLVA_FIN.INSTRUCAO_COBRANCA_USUARIO"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.INSTRUCAO_COBRANCA_USUARIO (CODIGO_INSTRUCAO_COBRANCA, USUARIO) "
                      "VALUES (4, 'NINGUEM')"));
  ui.AnswerBox(ui::mrOk, QStringLiteral("não tem permissão na instrução de cobrança: \"BAIXAR / RETIRAR DO BANCO\""));
  EXPECT_FALSE(sai("4"));
  // No complement: "." and a disabled field; then a text kind makes it editable again without mask.
  EXPECT_TRUE(sai("8"));
  EXPECT_EQ(q->FieldByName(QStringLiteral("COMPLEMENTO")).AsString(), QStringLiteral("."));
  EXPECT_FALSE(w->DBEdit2->Enabled());
  EXPECT_EQ(q->FieldByName(QStringLiteral("DESCRICAO")).AsString(), QStringLiteral("CANCELAR PROTESTO"));
  EXPECT_TRUE(sai("20"));
  EXPECT_TRUE(w->DBEdit2->Enabled());
  EXPECT_FALSE(w->DBEdit2->ReadOnly());
  EXPECT_TRUE(w->DBEdit2->inputMask().isEmpty());
  EXPECT_TRUE(sai("2"));
  EXPECT_FALSE(w->DBEdit2->inputMask().isEmpty());
  q->Cancel();
  w->Close();
}

// The observation window has a vertical scroll bar from 501 characters on.
TEST_F(DetalheInstrucao, ObservacaoBarraDeRolagem) {
  auto* obs = new TF_Titulo_Receber_Novo_Observacao_Instrucao(nullptr, ds.get());
  for (int n : {500, 501}) {
    q->Edit();
    q->FieldByName(QStringLiteral("OBSERVACAO")).SetAsString(QString(n, QLatin1Char('x')));
    q->Post();
    ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Observacao_Instrucao"), [&](ui::TForm&) {
      EXPECT_EQ(obs->TemBarraRolagem(), n == 501) << n;
      EXPECT_FALSE(obs->B_Cancela->Visible());
      obs->B_OK->Click();
    });
    obs->ShowModal();
  }
  delete obs;
}

}  // namespace
