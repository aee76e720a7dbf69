// The conversion into promissory notes and the note report read back from its PDF.
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/f_erro.h"
#include "core/f_preview.h"
#include "core/u_kolva.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "receivables/u_recebimento_titulo.h"
#include "receivables/u_recebimento_titulo_conversao.h"
#include "receivables/u_recebimento_titulo_conversao_detalhe.h"
#include "receivables/u_recebimento_titulo_banco_detalhe.h"
#include "receivables/u_rrelatorionotapromissoria.h"
#include "tests/receipts/fixture.h"
#include "tests/report/report_fixture.h"

namespace {

// Builds the INSERT of one title. %1 is the key and appears twice, so key 1971 gets the number
// V-1971; %2 is the amount, %3 the client, %4 the due date, used for both the original and the
// current one. `valor` and `vencimento` go into the SQL unquoted: the amount needs a decimal point
// ("1234.5") and the due date must be an Oracle expression, not a plain date. Nothing is received
// and DATA_BAIXA is left out, so the title starts open.
QString Titulo(int chave, const char* valor, int cliente, const char* vencimento = "TRUNC(SYSDATE) + 30") {
  return QStringLiteral(
             "INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
             "CODIGO_CLIENTE, CODIGO_EMPENHO, SEQUENCIAL_ESPECIE_TITULO, ID_ESPECIE_COBRANCA, CODIGO_INDICE, DATA_EMISSAO, "
             "DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, MULTA, MORA_DIARIA, DESCONTO, ABATIMENTO, DESPESAS, VALOR_RECEBIDO, "
             "ORIGEM, MANUAL, SITUACAO_APROVACAO, VALOR_FECHAMENTO_CAMBIO) VALUES (%1, 'V-%1', 1, 1, %3, 6, 1, 1, 1, "
             "TO_DATE('10/02/2025', 'DD/MM/YYYY'), %4, %4, %2, 0, 0, 0, 0, 0, 0, 'F', 0, 'A', 0)")
      .arg(chave)
      .arg(QString::fromLatin1(valor))
      .arg(cliente)
      .arg(QString::fromLatin1(vencimento));
}

// Two open titles of client 4, gross 300.00 and 200.00, added by key; kind 4 (conversion).
class Conversao : public JanelaLiquidacao {
 public:
  // The titles have to be in the table before the window searches for them by key, so the inserts
  // come before AbreJanela and BuscaChave.
  void SetUp() override {
    ErpDbTest::SetUp();
    exec(Titulo(1971, "300", 4));
    exec(Titulo(1972, "200", 4));
    // Counted after the two inserts, so the number includes 1971 and 1972. An abandoned conversion
    // has to bring the table back to exactly this count.
    titulos = one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER")).toInt();
    AbreJanela();
    for (int chave : {1971, 1972}) BuscaChave(chave);
  }
  // Selects all the rows of the grid, so both titles go into one conversion, and runs `script` on
  // the conversion window. The script has to leave that window itself, through B_OK or B_Cancela.
  void Baixa(std::function<void(TF_Recebimento_Titulo_Conversao&)> script) {
    W().DBGrid1->SelectAll();
    Liquida(4, "F_Recebimento_Titulo_Conversao", script);
  }
  // Adds a new title; returns the amount it proposed.
  double NovoTitulo(TF_Recebimento_Titulo_Conversao& c, double valor) {
    // Stays -1 if the detail window never opens, a value that none of the expected proposals
    // equals.
    double proposto = -1;
    // Registered before the click on b_adiciona further down, because that click opens the window
    // and the handler does its work, save included, while it is open.
    ui.OnModal(QStringLiteral("F_Recebimento_Titulo_Conversao_Detalhe"), [&](ui::TForm& f) {
      auto& d = dynamic_cast<TF_Recebimento_Titulo_Conversao_Detalhe&>(f);
      db::TDataSet& t = *d.MainTable;
      // Read before VALOR is overwritten below; this is what the window proposed by itself.
      proposto = t.FieldByName(QStringLiteral("VALOR")).AsFloat();
      EXPECT_EQ(t.FieldByName(QStringLiteral("CODIGO_ESPECIE")).AsString(), QStringLiteral("NPR"));
      EXPECT_EQ(t.FieldByName(QStringLiteral("ORIGEM")).AsString(), QStringLiteral("D"));
      EXPECT_EQ(t.FieldByName(QStringLiteral("CODIGO_CLIENTE")).AsInteger(), 4);
      t.FieldByName(QStringLiteral("VALOR")).SetAsFloat(valor);
      // Both dates are written because the dataset is filled directly. The copy from the original
      // due date into the current one happens on leaving the edit, which this path does not pass
      // through.
      t.FieldByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL")).SetAsDateTime(rtl::Date() + 60);
      t.FieldByName(QStringLiteral("DATA_VENCIMENTO")).SetAsDateTime(rtl::Date() + 60);
      d.B_Grava->Click();
    });
    c.b_adiciona->Click();
    return proposto;
  }
  // Rows in TITULO_RECEBER at the end of SetUp, the baseline for the tests that must leave no new
  // title behind.
  int titulos = 0;
};

// Splits the 500.00 of the two titles into 350.00 and 150.00, confirms, and then checks in the
// database the conversion, its items, the new titles and the settled origins.
TEST_F(Conversao, ProposalsAndTheConfirmation) {
  QList<double> novos;
  Baixa([&](TF_Recebimento_Titulo_Conversao& c) {
    EXPECT_EQ(c.lbTotal->Caption(), QStringLiteral("500,00"));
    // With no new title yet the proposal is the whole total, 300 + 200 = 500. After 350 is saved,
    // the next proposal is the remainder, 500 - 350 = 150.
    EXPECT_DOUBLE_EQ(NovoTitulo(c, 350), 500.0);
    EXPECT_DOUBLE_EQ(NovoTitulo(c, 150), 150.0);
    EXPECT_EQ(c.lbTotalTitulo->Caption(), QStringLiteral("500,00"));
    // Collected while the window and its query are still open. After the confirmation the number
    // of keys is checked, not their values.
    for (c.Q_Titulo_Destino->First(); !c.Q_Titulo_Destino->Eof(); c.Q_Titulo_Destino->Next())
      novos << c.Q_Titulo_Destino->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsFloat();
    c.B_OK->Click();
  });
  // The confirmation must leave no transaction open, otherwise the counts below could be reading
  // work that is not yet committed.
  EXPECT_FALSE(database->InTransaction());
  // The conversion just made is taken to be the one with the highest key.
  const QString conversao = one(QStringLiteral("SELECT MAX(SEQUENCIAL_CONVERSAO) FROM KOLVA_FIN.CONVERSAO_TITULO_RECEBER")).toString();
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CONVERSAO_TITULO_RECEBER WHERE SEQUENCIAL_CONVERSAO = %1 "
                                 "AND CODIGO_CLIENTE = 4").arg(conversao)),
            1);
  // One item is expected for each origin title, hence 2.
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.ITEM_CONVERSAO_RECEBER WHERE SEQUENCIAL_CONVERSAO = %1 "
                                 "AND SEQUENCIAL_TITULO_ORIGEM IN (1971, 1972)").arg(conversao)),
            2);
  ASSERT_EQ(novos.size(), 2);
  // Follows the items to the titles they created: two destinations worth 350 or 150, of title kind
  // 2, with "." as the bank number.
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.ITEM_CONVERSAO_RECEBER I, KOLVA_FIN.TITULO_RECEBER T "
                                 "WHERE I.SEQUENCIAL_CONVERSAO = %1 AND T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_DESTINO "
                                 "AND T.SEQUENCIAL_ESPECIE_TITULO = 2 AND T.VALOR IN (350, 150) AND T.NUMERO_TITULO_BANCO = '.'")
                      .arg(conversao)),
            2);
  // The origin titles are settled by the conversion.
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER IN (1971, 1972) "
                                 "AND DATA_BAIXA IS NOT NULL")),
            2);
}

// The new-title window shows its title and takes what the clerk types into its fields: the due date
// and the value typed are the ones stored.
TEST_F(Conversao, TheNewTitleWindowShowsItsTitleAndStoresWhatIsTyped) {
  // 45 days ahead, which differs from the 60 days used by NovoTitulo, so the two new titles cannot
  // be confused by their dates.
  const double vencimento = rtl::Date() + 45;
  double chave = 0;
  Baixa([&](TF_Recebimento_Titulo_Conversao& c) {
    ui.OnModal(QStringLiteral("F_Recebimento_Titulo_Conversao_Detalhe"), [&](ui::TForm& f) {
      auto& d = dynamic_cast<TF_Recebimento_Titulo_Conversao_Detalhe&>(f);
      // Kept outside the handler because the stored row is looked up by this key after both
      // windows have closed.
      chave = d.MainTable->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsFloat();
      EXPECT_EQ(d.DBText_Chave->Caption(), rtl::FloatToStr(chave));
      EXPECT_EQ(d.DBEdit_Especie->Text(), QStringLiteral("NPR"));
      EXPECT_EQ(d.DBEdit_NumeroBanco->Text(), QStringLiteral("."));
      // Compares just the beginning, so the check holds whatever decimals the field shows after
      // 500.
      EXPECT_TRUE(d.DBEdit_Valor->Text().startsWith(QStringLiteral("500")));
      // Types as the clerk would: the selected text is replaced by the keystrokes, so the edit's
      // own parsing and its exit handling take part. NovoTitulo writes to the dataset and skips
      // both.
      auto digita = [](ui::TEditBox* e, const QString& texto) {
        e->SetFocus();
        e->selectAll();
        QTest::keyClicks(e, texto);
      };
      digita(d.DBEdit_VencimentoOriginal, rtl::DateToStr(vencimento));
      digita(d.DBEdit_Valor, QStringLiteral("350,25"));   // leaving the due date copied it into "Vencimento"
      EXPECT_EQ(d.DBEdit_Vencimento->Text(), rtl::DateToStr(vencimento));
      d.B_Grava->Click();
    });
    c.b_adiciona->Click();
    EXPECT_EQ(c.lbTotalTitulo->Caption(), QStringLiteral("350,25"));
    // Completes the total, 350.25 + 149.75 = 500.00; without it B_OK would refuse the difference.
    NovoTitulo(c, 149.75);
    c.B_OK->Click();
  });
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("SELECT VALOR, DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO FROM KOLVA_FIN.TITULO_RECEBER "
                               "WHERE SEQUENCIAL_TITULO_RECEBER = :T"));
  q.ParamByName(QStringLiteral("T")).SetAsFloat(chave);
  q.Open();
  ASSERT_FALSE(q.IsEmpty());
  // Fields are read in the order of the SELECT: amount, original due date, due date. The last was
  // never typed, so it proves that the copied date is stored too.
  EXPECT_DOUBLE_EQ(q.Fields(0).AsFloat(), 350.25);
  EXPECT_DOUBLE_EQ(q.Fields(1).AsDateTime(), vencimento);
  EXPECT_DOUBLE_EQ(q.Fields(2).AsDateTime(), vencimento);
}

// What the clerk sees of a new title: the origin choice marked "Diversos", a description beside every
// code.
TEST_F(Conversao, TheNewTitleWindowDescribesItsCodes) {
  Baixa([&](TF_Recebimento_Titulo_Conversao& c) {
    ui.OnModal(QStringLiteral("F_Recebimento_Titulo_Conversao_Detalhe"), [&](ui::TForm& f) {
      auto& d = dynamic_cast<TF_Recebimento_Titulo_Conversao_Detalhe&>(f);
      // Lets the pending events run first, so that the captions and the visibility checked below
      // are those of a window already shown.
      QApplication::processEvents();
      // The origin choice has one item more when the setting utiliza_academico is 1.
      EXPECT_EQ(d.DBRadioGroup_Origem->Items().size(), ConfigKolva(QStringLiteral("utiliza_academico")).toInt() == 1 ? 7 : 6);
      // value() gives an empty string for an index out of range, so a group with nothing marked
      // fails the comparison instead of reading past the list.
      EXPECT_EQ(d.DBRadioGroup_Origem->Items().value(d.DBRadioGroup_Origem->ItemIndex()), QStringLiteral("Diversos"));
      // Every code the title came with (from the settled titles) shows its description.
      const struct {
        // Object name of the label in the detail window.
        const char* descricao;
        // Query that gives the text the label must show.
        const char* sql;
      } descricoes[] = {
          {"DBText_RAZAO_SOCIAL_EMPRESA_ORIGEM", "SELECT RAZAO_SOCIAL FROM KOLVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1"},
          {"Label_Empresa", "SELECT RAZAO_SOCIAL FROM KOLVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1"},
          {"Label_Cliente", "SELECT RAZAO_SOCIAL FROM KOLVA_FIN.CLIENTE WHERE CODIGO_CLIENTE = 4"},
          {"DBText_DESCRICAO_EMPENHO", "SELECT DESCRICAO FROM KOLVA_GER.EMPENHO WHERE CODIGO_EMPENHO = 6"},
          {"DBText_DESCRICAO_ESPECIE_TITULO", "SELECT DESCRICAO FROM KOLVA_FIN.ESPECIE_TITULO WHERE CODIGO_ESPECIE = 'NPR'"},
          {"DBText_DESCRICAO_ESPECIE_COBRANCA", "SELECT DESCRICAO FROM KOLVA_FIN.ESPECIE_COBRANCA WHERE ID_ESPECIE_COBRANCA = 1"},
          {"DBText_DESCRICAO_INDICE", "SELECT DESCRICAO FROM KOLVA_FIN.INDICE WHERE CODIGO_INDICE = 1"},
      };
      // Inside this loop `c` is a row of the table above and hides the conversion window of the
      // outer lambda.
      for (const auto& c : descricoes) {
        SCOPED_TRACE(c.descricao);
        auto* rotulo = d.findChild<QLabel*>(QString::fromLatin1(c.descricao));
        ASSERT_TRUE(rotulo);
        const QString esperado = one(QString::fromLatin1(c.sql)).toString();
        // An empty description in the database would match an empty label, so the expected text
        // itself must not be empty.
        EXPECT_FALSE(esperado.isEmpty());
        EXPECT_EQ(rotulo->text(), esperado);
        EXPECT_TRUE(rotulo->isVisible());
      }
      // Drops the pending new title before closing, so the conversion window gets nothing to add.
      d.MainTable->Cancel();
      d.Close();
    });
    c.b_adiciona->Click();
    c.B_Cancela->Click();
  });
}

// A date typed wrong in the new-title window is said once, in the error window that takes the keyboard
// while it is read, and the cursor is back in the field with the text selected for the correction.
TEST_F(Conversao, ABadDateInTheNewTitleWindowIsSaidOnce) {
  // The handler belongs to the application, which outlives this test, so it is kept here and put
  // back at the end.
  auto handler = ui::Application().OnException;
  // Owns the error window when this test has to create it. If F_Erro already exists it is used as
  // it is and this pointer stays empty.
  std::unique_ptr<TF_Erro> erro;
  if (!F_Erro) {
    erro.reset(new TF_Erro(&ui::Application()));
    F_Erro = erro.get();
  }
  ui::Application().OnException = [](const std::exception& e) { F_Erro->Translate(nullptr, e); };
  int erros = 0;
  // Prepares the reading of one error window: counts it, checks the start of its message and
  // closes it. It is called again for each case, just before the key or click that should raise
  // the error.
  auto lerErro = [&] {
    ui.OnModal(QStringLiteral("F_Erro"), [&](ui::TForm& f) {
      ++erros;
      EXPECT_TRUE(F_Erro->Memo1->Text().startsWith(QStringLiteral("'31/02/2026' não é uma data válida"))) << F_Erro->Memo1->Text().toStdString();
      f.Close();
      // The desktop gives the keyboard back to the window underneath once the error window is gone.
      QTimer::singleShot(0, [] {
        // Runs from the event loop after the handler has returned, when the detail window may
        // already be gone, hence the check of the global pointer.
        if (F_Recebimento_Titulo_Conversao_Detalhe) F_Recebimento_Titulo_Conversao_Detalhe->activateWindow();
      });
    });
  };
  // One way of leaving a date field with a bad date in it: the field's object name and how it is
  // left.
  struct Caso {
    const char* campo;
    Qt::Key tecla;   // Qt::Key_unknown: a click on "Grava"
  };
  // The original due date is left in three ways, by Tab, by Return and by a click on the save
  // button; the other date fields by Tab alone.
  const Caso casos[] = {{"DBEdit_Emissao", Qt::Key_Tab},           {"DBEdit_VencimentoOriginal", Qt::Key_Tab},
                        {"DBEdit_VencimentoOriginal", Qt::Key_Return}, {"DBEdit_VencimentoOriginal", Qt::Key_unknown},
                        {"DBEdit_Vencimento", Qt::Key_Tab},        {"DBEdit_DataDesconto", Qt::Key_Tab}};
  Baixa([&](TF_Recebimento_Titulo_Conversao& c) {
    for (const Caso& k : casos) {
      SCOPED_TRACE(std::string(k.campo) + " " + std::to_string(k.tecla));
      ui.OnModal(QStringLiteral("F_Recebimento_Titulo_Conversao_Detalhe"), [&](ui::TForm& f) {
        auto& d = dynamic_cast<TF_Recebimento_Titulo_Conversao_Detalhe&>(f);
        QApplication::processEvents();
        // Needed for the last case, as the discount date can take typing once there is a discount.
        // It is done in all the cases so that they start alike.
        d.MainTable->FieldByName(QStringLiteral("DESCONTO")).SetAsFloat(10);
        d.DBEdit_Desconto->SetFocus();   // opens the discount date
        QApplication::processEvents();
        auto* campo = d.findChild<ui::TDBDateEdit*>(QString::fromLatin1(k.campo));
        ASSERT_TRUE(campo);
        campo->SetFocus();
        QApplication::processEvents();
        campo->selectAll();
        QTest::keyClicks(campo, QStringLiteral("31/02/2026"));
        // Reset for each case, otherwise the count would carry over from the one before.
        erros = 0;
        lerErro();
        // Sends mouse events to the button instead of calling Click(), so this case also reaches
        // the save the way the clerk does.
        if (k.tecla == Qt::Key_unknown) QTest::mouseClick(d.B_Grava, Qt::LeftButton);
        else ui::testkit::Press(&d, k.tecla);
        // The return to the detail window is queued by a zero timer and may queue focus events in
        // turn, so one round of the event loop might not be enough.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        // Zero would mean that the bad date went by in silence, two that it was reported again,
        // for instance when the focus moved back.
        EXPECT_EQ(erros, 1);
        EXPECT_TRUE(campo->hasFocus());
        EXPECT_EQ(campo->selectedText(), QStringLiteral("31/02/2026"));
        // Throws away the row holding the bad date, so the next case opens the window on a new
        // title.
        d.MainTable->Cancel();
        d.Close();
      });
      c.b_adiciona->Click();
    }
    c.B_Cancela->Click();
  });
  // Put back before `erro` goes out of scope, because the handler set above uses F_Erro.
  ui::Application().OnException = handler;
  // Clears the global before the window it points to is destroyed at the end of the test. An error
  // window that existed before is left in place.
  if (erro) F_Erro = nullptr;
}

// A difference of one cent, 499.99 against 500.00, is enough to stop the confirmation, and leaving
// by B_Cancela must then undo the new title already saved in the detail window.
TEST_F(Conversao, DifferenceAndLeavingWithoutConfirming) {
  Baixa([&](TF_Recebimento_Titulo_Conversao& c) {
    NovoTitulo(c, 499.99);
    ui.AnswerBox(ui::mrOk, QStringLiteral("Valores do(s) Recebimento(s) e do(s) Títulos(s) não podem ser diferentes !"));
    // The click handler is called directly so that its EAbort reaches EXPECT_THROW.
    EXPECT_THROW(c.B_OKClick(c.B_OK), rtl::EAbort);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.ITEM_CONVERSAO_RECEBER WHERE SEQUENCIAL_TITULO_ORIGEM IN (1971, 1972)")), 0);
    c.B_Cancela->Click();
  });
  EXPECT_FALSE(database->InTransaction());
  // NovoTitulo had saved the title of 499.99, so the unchanged count shows that leaving took it
  // away again.
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER")), titulos);
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER IN (1971, 1972) "
                                 "AND DATA_BAIXA IS NULL")),
            2);
}

// A new title is worth something: one typed as negative (or nothing) is refused by name at its
// save, so 1.505,00 and -5,00 never balance a title of 1.500,00, and nothing of -5,00 is written.
TEST_F(Conversao, ANewTitleNotAboveZeroIsRefusedByName) {
  // Inserted after SetUp took its count, which is why the final count below is titulos + 1.
  exec(Titulo(1974, "1500", 4));
  W().ComboBox1->SetItemIndex(0);   // a new key search: only 1974 is converted here
  W().ComboBox1Change(W().ComboBox1);
  BuscaChave(1974);
  // Makes sure that 1971 and 1972 have left the list; with them the total would be 2.000,00 and
  // not 1.500,00.
  ASSERT_EQ(W().Q_Titulo_Aberto->RecordCount(), 1);
  Liquida<TF_Recebimento_Titulo_Conversao>(4, "F_Recebimento_Titulo_Conversao", [&](TF_Recebimento_Titulo_Conversao& c) {
    EXPECT_EQ(c.lbTotal->Caption(), QStringLiteral("1.500,00"));
    // Goes over the total on purpose: 1505 against 1500 leaves -5, exactly what a second title of
    // -5,00 would balance.
    EXPECT_DOUBLE_EQ(NovoTitulo(c, 1505), 1500.0);
    for (const char* digitado : {"-5,00", "0"}) {
      SCOPED_TRACE(digitado);
      ui.OnModal(QStringLiteral("F_Recebimento_Titulo_Conversao_Detalhe"), [&](ui::TForm& f) {
        auto& d = dynamic_cast<TF_Recebimento_Titulo_Conversao_Detalhe&>(f);
        db::TDataSet& t = *d.MainTable;
        // The remainder here is 1500 - 1505 = -5, but the window proposes zero, not a negative
        // amount.
        EXPECT_DOUBLE_EQ(t.FieldByName(QStringLiteral("VALOR")).AsFloat(), 0.0);   // nothing left to propose
        // Read now because the refusal names the title by its number.
        const QString numero = t.FieldByName(QStringLiteral("NUMERO_TITULO")).AsString();
        t.FieldByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL")).SetAsDateTime(rtl::Date() + 60);
        t.FieldByName(QStringLiteral("DATA_VENCIMENTO")).SetAsDateTime(rtl::Date() + 60);
        d.DBEdit_Valor->SetFocus();
        QApplication::processEvents();
        d.DBEdit_Valor->selectAll();
        QTest::keyClicks(d.DBEdit_Valor, QString::fromLatin1(digitado));
        // The message shows the amount with two decimals, so a typed "0" is reported as "0,00"
        // while "-5,00" stays as typed.
        ui.AnswerBox(ui::mrOk, QStringLiteral("O valor do título %1 (%2) deve ser maior que zero!")
                                   .arg(numero, QString::fromLatin1(digitado[0] == '-' ? "-5,00" : "0,00")));
        EXPECT_THROW(d.B_GravaClick(d.B_Grava), rtl::EAbort);
        // A refused save leaves the window open for the correction.
        EXPECT_TRUE(d.Visible());
        t.Cancel();
        d.Close();
      });
      c.b_adiciona->Click();
    }
    // Neither refused title was added: the list still has the one of 1.505,00, which differs from
    // 1.500,00, so the confirmation is refused as well.
    EXPECT_EQ(c.Q_Titulo_Destino->RecordCount(), 1);
    EXPECT_EQ(c.lbTotalTitulo->Caption(), QStringLiteral("1.505,00"));
    ui.AnswerBox(ui::mrOk, QStringLiteral("Valores do(s) Recebimento(s) e do(s) Títulos(s) não podem ser diferentes !"));
    EXPECT_THROW(c.B_OKClick(c.B_OK), rtl::EAbort);
    c.B_Cancela->Click();
  });
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER WHERE VALOR <= 0")), 0);
  // The one row above the baseline is 1974; the new title of 1.505,00 went with the cancelled
  // conversion.
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER")), titulos + 1);
  EXPECT_TRUE(one(QStringLiteral("SELECT DATA_BAIXA FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1974")).isNull());
}

// The new title takes its commitment from the titles being settled, so changing theirs before the
// conversion is what brings commitment 2 into the detail window.
TEST_F(Conversao, CommitmentOutsideTheRevenueGroupsIsRefused) {
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_RECEBER SET CODIGO_EMPENHO = 2 WHERE SEQUENCIAL_TITULO_RECEBER IN (1971, 1972)"));
  Baixa([&](TF_Recebimento_Titulo_Conversao& c) {
    ui.OnModal(QStringLiteral("F_Recebimento_Titulo_Conversao_Detalhe"), [&](ui::TForm& f) {
      auto& d = dynamic_cast<TF_Recebimento_Titulo_Conversao_Detalhe&>(f);
      ui.AnswerBox(ui::mrOk, QStringLiteral("O empenho deve pertencer a um grupo de empenho do tipo 'Receitas' ou 'Não Operacionais' !"));
      EXPECT_THROW(d.B_GravaClick(d.B_Grava), rtl::EAbort);
      // Changed while the window is open: the same save is refused again, now with the message for
      // the unified chart of accounts, so the setting is consulted at the save.
      exec(QStringLiteral("UPDATE KOLVA.CONFIG_KOLVA SET PLANO_CONTAS_UNIFICADO = 1"));
      ui.AnswerBox(ui::mrOk, QStringLiteral("A conta Contábil deve pertencer a um grupo do tipo 'Receitas' ou 'Não Operacionais' !"));
      EXPECT_THROW(d.B_GravaClick(d.B_Grava), rtl::EAbort);
      d.MainTable->Cancel();
      d.Close();
    });
    c.b_adiciona->Click();
    c.B_Cancela->Click();
  });
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER")), titulos);
}

// Title 1973 belongs to client 1 and joins the two of client 4. The refusal comes on b_baixar; no
// handler is registered for the conversion window because it must not open.
TEST_F(Conversao, TitlesOfTwoClientsStopBeforeTheWindow) {
  exec(Titulo(1973, "100", 1));
  BuscaChave(1973);
  W().DBGrid1->SelectAll();
  W().Edit3->SetText(QStringLiteral("4"));
  // The exit handler is called by hand, since setting the text does not leave the field. Kind 4 is
  // the conversion.
  W().Edit3Exit(W().Edit3);
  ui.AnswerBox(ui::mrOk, QStringLiteral("ATENÇÃO: Os titulos devem ser do mesmo cliente !"));
  EXPECT_THROW(W().b_baixarClick(W().b_baixar), rtl::EAbort);
  // Keys below 100 are left out, so conversions already stored under them do not count against
  // this test.
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CONVERSAO_TITULO_RECEBER WHERE CODIGO_CLIENTE IN (1, 4) "
                                 "AND SEQUENCIAL_CONVERSAO >= 100")),
            0);
}

// ---- The note ----

TEST(NotaPromissoria, LinesAreFilledToTheirEdge) {
  ui::EnsureQApplication();   // fonts are measured
  const QFont fonte = rpt::DefaultFont();
  const QString texto = QStringLiteral("mil duzentos e trinta e quatro reais e cinquenta centavos");
  // The text has to give two lines at each of these widths, the second made up with asterisks
  // where the words run out.
  for (double largura : {400.0, 700.0, 1000.0}) {   // the note's lines are about 700 wide
    const QStringList linhas = LinhasPreenchidas(texto, fonte, largura);
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("mil duzentos")));
    for (const QString& l : linhas) {
      EXPECT_TRUE(l.endsWith(QLatin1Char('*'))) << l.toStdString();
      // With the next check this pins the fill from both sides: the line fits the width, but one
      // more " *" would not.
      EXPECT_LE(rpt::TextWidth(fonte, l), largura) << l.toStdString();
      EXPECT_GT(rpt::TextWidth(fonte, l + QStringLiteral(" *")), largura) << largura << " " << l.toStdString();
    }
  }
  // A second line wider than the first is filled to its own edge.
  const QStringList larga = LinhasPreenchidas(texto, fonte, 300, 700);
  // The fourth argument is the width of the second line, here 700 against 300 for the first.
  EXPECT_LE(rpt::TextWidth(fonte, larga[1]), 700);
  EXPECT_GT(rpt::TextWidth(fonte, larga[1] + QStringLiteral(" *")), 700);
  const double largura = 400;
  // A text longer than a line goes on into the second one.
  const QString longo = texto + QStringLiteral(" ") + texto;
  const QStringList duas = LinhasPreenchidas(longo, fonte, largura);
  // The words run past the first line, so the second must begin with text and not with filling.
  EXPECT_FALSE(duas[1].startsWith(QLatin1Char('*')));
  // Joins the lines, removes the asterisks and collapses the spaces. Getting the original text
  // back shows that no word is lost, cut or repeated at the line break.
  EXPECT_EQ(QString(duas[0] + QLatin1Char(' ') + duas[1]).remove(QLatin1Char('*')).simplified().left(longo.size()), longo);
}

// Needs the database but not the settlement window, so it builds on ErpDbTest directly.
class NotaPdf : public ErpDbTest {};

TEST_F(NotaPdf, DateAndAmountInWordsReadBackFromThePdf) {
  // The due date is fixed because the note spells it out in words, and those words are compared
  // below.
  exec(Titulo(1981, "1234.5", 4, "TO_DATE('05/03/2025', 'DD/MM/YYYY')"));
  // List 0 is emptied before the key goes in, so that the report finds title 1981 and no other.
  LimpaClausulaIn(0);
  InsereClausulaIn(0, rtl::Variant(1981.0));
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("nota.pdf"));
  {
    // The report lives in its own block and is destroyed before the PDF is read back.
    TF_RRelatorioNotaPromissoria r;
    r.Q_Relatorio->Open();
    ASSERT_EQ(r.Q_Relatorio->RecordCount(), 1);
    r.ExportToPdf(pdf);
  }
  EXPECT_EQ(rpt_test::pdfPages(pdf), 1);
  const QSizeF tamanho = rpt_test::pdfPageSize(pdf);
  // The page size comes in points, 72 to the inch of 25.4 mm: 210.1 mm is about 595.6 points and
  // 137.6 mm about 390.0, with one point of tolerance.
  EXPECT_NEAR(tamanho.width(), 210.1 / 25.4 * 72, 1.0);
  EXPECT_NEAR(tamanho.height(), 137.6 / 25.4 * 72, 1.0);
  const QString texto = rpt_test::run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  // Asterisks become spaces and line breaks collapse, so a phrase that the note splits over two
  // lines can be found whole. `texto` keeps the raw output for the amount and the filling.
  const QString corrido = QString(texto).replace(QLatin1Char('*'), QLatin1Char(' ')).simplified();
  EXPECT_TRUE(texto.contains(QStringLiteral("R$1.234,50"))) << texto.toStdString();
  EXPECT_TRUE(corrido.contains(QStringLiteral("cinco dia(s) do mês de março do ano de dois mil e vinte e cinco")))
      << corrido.toStdString();
  EXPECT_TRUE(corrido.contains(QStringLiteral("mil duzentos e trinta e quatro reais e cinquenta centavos")))
      << corrido.toStdString();
  EXPECT_TRUE(corrido.contains(QStringLiteral("pagarei por esta única via de NOTA PROMISSÓRIA")));
  EXPECT_TRUE(corrido.contains(QStringLiteral("V-1981")));
  EXPECT_TRUE(texto.contains(QStringLiteral("* * *")));
}

// ---- The settled tab: the notes of a conversion, re-accounting, the title read-only ----

TEST_F(Conversao, SettledConversionPrintsItsNotesAndCannotBeReaccounted) {
  // A single new title takes the whole 500.00, so the conversion has one note to print.
  Baixa([&](TF_Recebimento_Titulo_Conversao& c) {
    NovoTitulo(c, 500);
    c.B_OK->Click();
  });
  const double conversao = one(QStringLiteral("SELECT MAX(SEQUENCIAL_CONVERSAO) FROM KOLVA_FIN.CONVERSAO_TITULO_RECEBER")).toFloat();
  // The number of the new title, reached through the conversion's items, is what the printed note
  // must carry.
  const QString nota = one(QStringLiteral("SELECT NUMERO_TITULO FROM KOLVA_FIN.TITULO_RECEBER T, KOLVA_FIN.ITEM_CONVERSAO_RECEBER I "
                                          "WHERE I.SEQUENCIAL_CONVERSAO = %1 AND T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_DESTINO")
                           .arg(conversao)).toString();
  ASSERT_FALSE(nota.isEmpty());
  // The conversion was settled today, so a period of today alone is enough to list it.
  W().DataInicialLiq->SetDate(rtl::Date());
  W().DataFinalLiq->SetDate(rtl::Date());
  W().PageControl1->SetActivePage(W().TS_Liquidados);
  W().PageControl1Change(W().PageControl1);
  // For a conversion this column of the settled list holds the conversion's key, not that of a
  // receipt.
  ASSERT_TRUE(W().Q_Baixa->Locate(QStringLiteral("SEQUENCIAL_RECEBIMENTO_FATURA"), {rtl::Variant(conversao)}));
  EXPECT_EQ(W().Q_Baixa->FieldByName(QStringLiteral("ESPECIE")).AsString(), QStringLiteral("CONV."));
  // A conversion offers its notes for printing and does not allow its accounts to be changed; the
  // cash receipt in the next test is the reverse.
  EXPECT_TRUE(W().b_imprime->Visible());
  EXPECT_FALSE(W().b_modifica_liq->Enabled());
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("notas.pdf"));
  RegistraPreview();   // the library's preview first, so that it does not replace the test's
  // Writes the report to a file instead of showing it. The handler holds `pdf` by reference, so it
  // has to be removed before this test ends.
  rpt::SetPreviewHandler([&](rpt::TReport& r) { r.ExportToPdf(pdf); });
  W().b_imprime->Click();
  rpt::SetPreviewHandler(nullptr);
  EXPECT_EQ(rpt_test::pdfPages(pdf), 1);
  const QString texto = rpt_test::run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  const QString corrido = QString(texto).replace(QLatin1Char('*'), QLatin1Char(' ')).simplified();
  EXPECT_TRUE(corrido.contains(nota)) << corrido.toStdString();
  EXPECT_TRUE(corrido.contains(QStringLiteral("quinhentos reais"))) << corrido.toStdString();
  EXPECT_TRUE(texto.contains(QStringLiteral("R$500,00")));
}

// Settles one title in cash, then opens the receipt again from the settled tab to show that a new
// account is stored while its amounts stay as booked.
TEST_F(Conversao, ReaccountingAReceiptChangesOnlyItsAccounts) {
  // A cash receipt of title 1971, then its discount 1 account given on the settled tab.
  W().Q_Titulo_Aberto->First();
  // Clears the selection so that the receipt takes the located title, 1971, and not both.
  W().DBGrid1->ClearSelection();
  ASSERT_TRUE(W().Q_Titulo_Aberto->Locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), {rtl::Variant(1971)}));
  W().Edit3->SetText(QStringLiteral("3"));
  W().Edit3Exit(W().Edit3);
  // For kind 3 saving this detail window is the confirmation, so the handler must be ready before
  // b_baixarClick.
  ui.OnModal(QStringLiteral("F_Recebimento_Titulo_Banco_Detalhe"),
             [](ui::TForm& f) { dynamic_cast<TF_Recebimento_Titulo_Banco_Detalhe&>(f).B_Grava->Click(); });
  W().b_baixarClick(W().b_baixar);
  const QString recebimento =
      one(QStringLiteral("SELECT SEQUENCIAL_RECEBIMENTO_FATURA FROM KOLVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_TITULO_RECEBER = 1971")).toString();
  ASSERT_FALSE(recebimento.isEmpty());
  W().DataInicialLiq->SetDate(rtl::Date());
  W().DataFinalLiq->SetDate(rtl::Date());
  W().PageControl1->SetActivePage(W().TS_Liquidados);
  W().PageControl1Change(W().PageControl1);
  // Located by the title's key here, while the conversion above was found by its own.
  ASSERT_TRUE(W().Q_Baixa->Locate(QStringLiteral("TITULO"), {rtl::Variant(1971)}));
  EXPECT_TRUE(W().b_modifica_liq->Enabled());
  EXPECT_FALSE(W().b_imprime->Visible());
  ui.OnModal(QStringLiteral("F_Recebimento_Titulo_Banco_Detalhe"), [&](ui::TForm& f) {
    auto& d = dynamic_cast<TF_Recebimento_Titulo_Banco_Detalhe&>(f);
    // The amount edits are locked, among them the net (DBEdit6) and the discount (DBEdit9), while
    // DBEdit13 stays open.
    EXPECT_TRUE(d.DBEdit1->ReadOnly());
    EXPECT_TRUE(d.DBEdit6->ReadOnly());
    EXPECT_TRUE(d.DBEdit9->ReadOnly());
    EXPECT_FALSE(d.DBEdit13->ReadOnly());
    d.MainTable->FieldByName(QStringLiteral("CONTA_CD1")).SetAsString(QStringLiteral("3.1.02"));
    d.MainTable->FieldByName(QStringLiteral("VALOR_LIQUIDO")).SetAsFloat(1);   // not written back
    d.B_Grava->Click();
  });
  W().b_modifica_liq->Click();
  // The account typed as 3.1.02 is stored by its key, 204. The net is still 300 although the row
  // in the window was set to 1.
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_RECEBIMENTO_FATURA = %1 "
                                 "AND CONTA_DESCONTO1 = 204 AND VALOR_LIQUIDO = 300 AND VALOR_BRUTO = 300").arg(recebimento)),
            1);
  EXPECT_FALSE(database->InTransaction());
  // The settlement's work rows are the work rows again.
  EXPECT_TRUE(W().Q_Recebimento_Titulo->SQL.Text().contains(QStringLiteral("WORK_RECEBIMENTO")));
}

TEST_F(Conversao, DetailsShowTheTitleReadOnly) {
  ASSERT_TRUE(W().Q_Titulo_Aberto->Locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), {rtl::Variant(1972)}));
  // Proves that the window opened; the checks inside the handler would otherwise be skipped
  // without a failure.
  bool visto = false;
  ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm& f) {
    // Cast to the common detail base, which has all that is checked here: the table and the two
    // buttons.
    auto& t = dynamic_cast<TF_DetailGrid2&>(f);
    visto = true;
    EXPECT_EQ(t.MainTable->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsInteger(), 1972);
    EXPECT_FALSE(t.B_Grava->Enabled());
    EXPECT_TRUE(t.B_Sair->Enabled());
    t.B_Sair->Click();
  });
  W().b_detalhes->Click();
  EXPECT_TRUE(visto);
}

TEST_F(Conversao, ShortcutsSearchAndInsertTitles) {
  // F9 runs the client search.
  W().ComboBox1->SetItemIndex(2);
  W().ComboBox1Change(W().ComboBox1);
  W().Edit2->SetText(QStringLiteral("4"));
  // The shortcut is sent to the field that has the focus, as when the clerk has just typed in it.
  W().Edit2->SetFocus();
  QTest::keyClick(W().Edit2, Qt::Key_F9);
  ASSERT_TRUE(W().Q_Titulo_Aberto->Active());
  EXPECT_TRUE(W().Q_Titulo_Aberto->Locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), {rtl::Variant(1972)}));
  // Insert adds the typed key.
  W().ComboBox1->SetItemIndex(0);
  W().ComboBox1Change(W().ComboBox1);
  W().Edit1->SetText(QStringLiteral("1971"));
  W().Edit1->SetFocus();
  QTest::keyClick(W().Edit1, Qt::Key_Insert);
  ASSERT_TRUE(W().Q_Titulo_Aberto->Active());
  // The list starts again with the key search, so it holds 1971 alone and title 1972 from the
  // client search is gone.
  EXPECT_EQ(W().Q_Titulo_Aberto->RecordCount(), 1);
  // The field is emptied after the insertion, ready for the next key.
  EXPECT_TRUE(W().Edit1->Text().isEmpty());
}

}  // namespace
