// The receipt by cheque: the CMC-7 line, the reader on a pseudo-terminal, the confirmation with its
// receipt rows and links, the total refusal and leaving without confirming.
#include <QApplication>

#include "core/u_kolva.h"
#include "core/u_kolva_sys.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/serial/setupdialog.h"
#include "receivables/u_recebimento_titulo.h"
#include "receivables/u_recebimento_titulo_cheque.h"
#include "receivables/u_recebimento_titulo_cheque_detalhe.h"
#include "tests/receipts/fixture.h"
#include "tests/serial/pty.h"
#include "tests/common/linhas_erp.h"

namespace {

// Bank 237, agency 1234 (C2 5), clearing 018, cheque 000123, typification 5, C1 7, account field
// 0000456789, C3 1: the three groups of a cheque's magnetic line.
const char* const kGrupos = "23712345<0180001235>700004567891";
// What stays of kGrupos once the separators go: 8 + 10 + 12 = 30 digits. Counting from 0, the bank
// is at 0-2, the agency at 3-6, the cheque number at 11-16 and the account field at 19-28. The
// typed line and the reader's packet must both end as exactly this string.
const char* const kLinha = "237123450180001235700004567891";

// Each row gives one raw text and either the four fields expected or a refusal. The third row
// shows that the account is cut to six digits and not merely stripped of zeros: its account field
// 9999999999 must give 999999, while 0000456789 gives 456789 either way.
TEST(CMC7, SeparatorsGoAndThePositionsGiveTheFields) {
  struct Caso {
    const char* texto;
    bool ok;
    const char* banco;
    const char* agencia;
    const char* cheque;
    const char* conta;
  } casos[] = {
      {kGrupos, true, "237", "1234", "000123", "456789"},
      {"<23712345<0180001235>700004567891Ç", true, "237", "1234", "000123", "456789"},
      {"00112345!0180009995?799999999991", true, "001", "1234", "000999", "999999"},
      {"ABC", false, "", "", "", ""},
      {"", false, "", "", "", ""},
      // Short or not a cheque's digits: no read at all.
      {"123", false, "", "", "", ""},
      {"23712345<0180001235>70000456789", false, "", "", "", ""},
      {"23712345<0180001235>7000045678X1", false, "", "", "", ""},
  };
  // The last two refused rows come close to a valid line: one has 8 + 10 + 11 = 29 digits, the
  // other has the letter X in place of a digit. Both must fail whole, without a partial result.
  for (const Caso& c : casos) {
    TLinhaCMC7 p;
    ASSERT_EQ(DecompoeCMC7(QString::fromUtf8(c.texto), p), c.ok) << c.texto;
    // A refused text promises nothing about p, so the fields are compared only after a successful
    // split.
    if (!c.ok) continue;
    EXPECT_EQ(p.banco, QString::fromLatin1(c.banco)) << c.texto;
    EXPECT_EQ(p.agencia, QString::fromLatin1(c.agencia)) << c.texto;
    EXPECT_EQ(p.cheque, QString::fromLatin1(c.cheque)) << c.texto;
    EXPECT_EQ(p.conta, QString::fromLatin1(c.conta)) << c.texto;
    EXPECT_EQ(p.linha.size(), 30) << c.texto;
  }
}

// Two open titles of client 4 with net 60.00 and 40.00, added by key; kind 2 (cheque, account 12345).
class Cheque : public JanelaLiquidacao {
 public:
  // The base SetUp runs first because the inserts below need its database. The titles must exist
  // before they are searched by key, and the window must be open for that search.
  void SetUp() override {
    ErpDbTest::SetUp();
    // Charges and deductions are all zero and the due date is 30 days ahead, so each title's net
    // is its plain value: 60 and 40, together 100. The key fills both places marked %1, giving for
    // example key 1951 and number C-1951.
    for (const auto& [chave, valor] : {std::pair{1951, "60"}, std::pair{1952, "40"}})
      exec(QStringLiteral(
               "INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
               "CODIGO_CLIENTE, SEQUENCIAL_ESPECIE_TITULO, ID_ESPECIE_COBRANCA, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, "
               "DATA_VENCIMENTO, VALOR, MULTA, MORA_DIARIA, DESCONTO, ABATIMENTO, DESPESAS, VALOR_RECEBIDO, ORIGEM, MANUAL, "
               "SITUACAO_APROVACAO, VALOR_FECHAMENTO_CAMBIO) VALUES (%1, 'C-%1', 1, 1, 4, 1, 1, 1, TRUNC(SYSDATE), "
               "TRUNC(SYSDATE) + 30, TRUNC(SYSDATE) + 30, %2, 0, 0, 0, 0, 0, 0, 'F', 0, 'A', 0)")
               .arg(chave)
               .arg(QString::fromLatin1(valor)));
    // Taken before any test step, so the tests can compare against whatever rows the table already
    // holds instead of expecting it to be empty.
    cheques = one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CHEQUE_PRE")).toInt();
    AbreJanela();
    for (int chave : {1951, 1952}) BuscaChave(chave);
  }
  // Settles the marked titles (all, or the first only) by cheque; the script runs the receipt window.
  void Baixa(std::function<void(TF_Recebimento_Titulo_Cheque&)> script, bool todos = true) {
    // Without the selection only the current row is settled. First() puts the grid on the 60.00
    // title, which is why the test with a single title adds up to 60,00 and not 100,00.
    if (todos) W().DBGrid1->SelectAll();
    else W().Q_Titulo_Aberto->First();
    Liquida(2, "F_Recebimento_Titulo_Cheque", script);
  }
  // Adds a cheque typed by hand for the amount.
  static void ChequeDigitado(TF_Recebimento_Titulo_Cheque& r, double valor, ui::testkit::Script& ui) {
    // The script for the detail window has to be registered before the click on b_adiciona at the
    // end, because that click is what opens the window. As a static method this has no access to
    // the fixture's ui, so the caller passes it in.
    ui.OnModal(QStringLiteral("F_Recebimento_Titulo_Cheque_Detalhe"), [valor](ui::TForm& f) {
      auto& d = dynamic_cast<TF_Recebimento_Titulo_Cheque_Detalhe&>(f);
      db::TDataSet& c = *d.MainTable;
      c.FieldByName(QStringLiteral("CODIGO_BANCO")).SetAsInteger(237);
      c.FieldByName(QStringLiteral("CODIGO_AGENCIA")).SetAsString(QStringLiteral("1234"));
      c.FieldByName(QStringLiteral("NUMERO_CONTA")).SetAsString(QStringLiteral("456789"));
      c.FieldByName(QStringLiteral("NUMERO_CHEQUE")).SetAsString(QStringLiteral("000123"));
      c.FieldByName(QStringLiteral("VALOR")).SetAsFloat(valor);
      c.FieldByName(QStringLiteral("VENCIMENTO")).SetAsDateTime(rtl::Date() + 10);
      d.B_Grava->Click();
    });
    // Opens the detail window, where the script above fills in the cheque and saves it.
    r.b_adiciona->Click();
  }
  // Number of CHEQUE_PRE rows at the end of the fixture's inserts. A test that leaves without
  // confirming must find the same number again, and one that confirms a single cheque finds one
  // more.
  int cheques = 0;
};

// Follows one cheque from the serial bytes to the database: the reader fills the detail window,
// saving returns to the receipt window, and confirming writes the cheque, one receipt row per
// title and the links between them.
TEST_F(Cheque, ReaderLineThroughThePseudoTerminalAndTheConfirmation) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  // The reader has to be configured before the receipt starts, since the detail window is expected
  // to have its port open already when the script first sees it.
  kolvatest::LeitorChequeNaPorta(pty.slave());
  Baixa([&](TF_Recebimento_Titulo_Cheque& r) {
    EXPECT_EQ(r.Edit3->Text(), QStringLiteral("12345"));
    EXPECT_EQ(r.SeqConta(), 1.0);
    // Net total of both titles: 60.00 + 40.00.
    EXPECT_EQ(r.lbTotal->Caption(), QStringLiteral("100,00"));
    ui.OnModal(QStringLiteral("F_Recebimento_Titulo_Cheque_Detalhe"), [&](ui::TForm& f) {
      auto& d = dynamic_cast<TF_Recebimento_Titulo_Cheque_Detalhe&>(f);
      db::TDataSet& c = *d.MainTable;
      // Read from the reader: the fields that are typed otherwise are read-only.
      EXPECT_TRUE(d.ComPort1->Connected());
      EXPECT_TRUE(d.ComLed1->State());
      EXPECT_EQ(d.ComPort1->BaudRate(), 9600);
      EXPECT_TRUE(d.DBEdit_Banco->ReadOnly());
      EXPECT_FALSE(d.b_banco->Enabled());
      EXPECT_TRUE(d.B_CodigoBarra->Enabled());
      // The first cheque takes the titles' net total; client and account come from the settlement.
      EXPECT_DOUBLE_EQ(c.FieldByName(QStringLiteral("VALOR")).AsFloat(), 100.0);
      EXPECT_EQ(c.FieldByName(QStringLiteral("CODIGO_CLIENTE")).AsInteger(), 4);
      EXPECT_EQ(c.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).AsInteger(), 1);
      // The packet is what lies between STX (\x02) and ETX (\x03). The text before STX and the
      // punctuation inside must not reach CODIGO_BARRA. The '<' also ends the \x02 escape in the
      // source: a hex digit written right after it would become part of the escape.
      pty.send(std::string("noise\x02<") + kGrupos + ":\x03");
      // The bytes arrive through the port's own events, so the test waits for the field to fill
      // instead of reading it at once. A failed ASSERT here leaves only this lambda, not the whole
      // test.
      ASSERT_TRUE(WaitFor([&] { return !c.FieldByName(QStringLiteral("CODIGO_BARRA")).IsNull(); }));
      EXPECT_EQ(c.FieldByName(QStringLiteral("CODIGO_BARRA")).AsString(), QString::fromLatin1(kLinha));
      EXPECT_EQ(c.FieldByName(QStringLiteral("CODIGO_BANCO")).AsInteger(), 237);
      // The name is not among the 30 digits, so it has to be found from bank code 237.
      EXPECT_EQ(c.FieldByName(QStringLiteral("BANCO")).AsString(), QStringLiteral("BANCO BRADESCO S.A."));
      EXPECT_EQ(c.FieldByName(QStringLiteral("CODIGO_AGENCIA")).AsString(), QStringLiteral("1234"));
      EXPECT_EQ(c.FieldByName(QStringLiteral("NUMERO_CHEQUE")).AsString(), QStringLiteral("000123"));
      EXPECT_EQ(c.FieldByName(QStringLiteral("NUMERO_CONTA")).AsString(), QStringLiteral("456789"));
      // The due date is not on the magnetic line either and is still entered by hand for a cheque
      // that was read.
      c.FieldByName(QStringLiteral("VENCIMENTO")).SetAsDateTime(rtl::Date() + 10);
      // "Configurar": the port closes for its setup dialog and opens again with the new rate.
      EXPECT_EQ(d.ComLed1->toolTip(), QStringLiteral("Leitor Ativado"));
      // Registered before B_Porta is clicked, as that click opens the setup dialog. The inner f is
      // the dialog, while d still refers to the cheque window behind it, so the closed port can be
      // checked while the dialog is up.
      ui.OnModal(QStringLiteral("F_ComSetup"), [&](ui::TForm& f) {
        EXPECT_FALSE(d.ComPort1->Connected());
        EXPECT_EQ(d.ComLed1->toolTip(), QStringLiteral("Leitor Desativado"));
        auto& s = static_cast<serial::TComSetupForm&>(f);
        s.cbVelocidade->SetText(QStringLiteral("4800"));
        s.btnOk->Click();
      });
      d.B_Porta->Click();
      EXPECT_TRUE(d.ComPort1->Connected());
      EXPECT_EQ(d.ComPort1->BaudRate(), 4800);
      EXPECT_EQ(d.ComLed1->toolTip(), QStringLiteral("Leitor Ativado"));
      d.B_Grava->Click();
    });
    r.b_adiciona->Click();
    EXPECT_EQ(r.lbTotalCheque->Caption(), QStringLiteral("100,00"));
    // Two titles: one cheque only.
    EXPECT_FALSE(r.b_adiciona->Enabled());
    r.B_OK->Click();
  });
  // Confirming must end the transaction that saving the cheque began.
  EXPECT_FALSE(database->InTransaction());
  // The newest key is taken as that of the cheque just saved; the queries below depend on it.
  const double cheque = one(QStringLiteral("SELECT MAX(SEQUENCIAL_CHEQUE_PRE) FROM KOLVA_FIN.CHEQUE_PRE")).toFloat();
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CHEQUE_PRE WHERE SEQUENCIAL_CHEQUE_PRE = %1 AND CODIGO_BARRA = '%2' "
                                 "AND VALOR = 100 AND CODIGO_TIPO_BAIXA = 2 AND CODIGO_CLIENTE = 4")
                      .arg(cheque)
                      .arg(QString::fromLatin1(kLinha))),
            1);
  // One cheque pays both titles, so the join gives two rows with the same cheque key: one receipt
  // row of 60 and one of 40.
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.RECEBIMENTO_TITULO_CHEQUE R, KOLVA_FIN.LINK_RECEBIMENTO_CHEQUE L "
                                 "WHERE L.ID_RECEBIMENTO_TITULO_CHEQUE = R.ID_RECEBIMENTO_TITULO_CHEQUE AND L.SEQUENCIAL_CHEQUE_PRE = %1 "
                                 "AND R.SEQUENCIAL_TITULO_RECEBER IN (1951, 1952) AND R.VALOR_LIQUIDO IN (60, 40)")
                      .arg(cheque)),
            2);
  // A title counts as settled once DATA_BAIXA is filled.
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER IN (1951, 1952) "
                                 "AND DATA_BAIXA IS NOT NULL")),
            2);
  // The settlement window's own list must have been refreshed too: neither title is open any more.
  EXPECT_EQ(W().Q_Titulo_Aberto->RecordCount(), 0);
}

// A cheque of 99.99 against titles of 100.00 is one cent short, enough to refuse the confirmation.
// The refusal writes no receipt row, and leaving afterwards also takes back the cheque already
// saved.
TEST_F(Cheque, ChequeTotalMustMatchAndLeavingRemovesTheCheques) {
  Baixa([&](TF_Recebimento_Titulo_Cheque& r) {
    ChequeDigitado(r, 99.99, ui);
    // The saved cheque is still pending at this point: its transaction stays open until the
    // receipt is confirmed or left.
    EXPECT_TRUE(database->InTransaction());
    ui.AnswerBox(ui::mrOk, QStringLiteral("Valores do(s) Recebimento(s) e do(s) Cheque(s) não podem ser diferentes !"));
    // The handler is called directly so that the EAbort raised after the message reaches
    // EXPECT_THROW.
    EXPECT_THROW(r.B_OKClick(r.B_OK), rtl::EAbort);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.RECEBIMENTO_TITULO_CHEQUE WHERE SEQUENCIAL_TITULO_RECEBER IN (1951, 1952)")), 0);
    r.B_Cancela->Click();
  });
  EXPECT_FALSE(database->InTransaction());
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CHEQUE_PRE")), cheques);
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER IN (1951, 1952) "
                                 "AND DATA_BAIXA IS NULL")),
            2);
}

// Undoing the open transaction would not be enough here: the first cheque is already committed
// when the window is left, and only the second is still pending. Leaving must remove both, which
// the count at the end proves.
TEST_F(Cheque, ACommitInBetweenDoesNotLeaveTheChequeBehind) {
  // One title, two cheques of 30.00; the receipt row detail's own save commits between them.
  Baixa(
      [&](TF_Recebimento_Titulo_Cheque& r) {
        ChequeDigitado(r, 30, ui);
        // With a single title the button stays enabled after the first cheque, as several cheques
        // may pay one title. With two titles it is disabled after one.
        EXPECT_TRUE(r.b_adiciona->Enabled());
        ui.OnModal(QStringLiteral("F_Recebimento_Titulo_Banco_Detalhe"),
                   [](ui::TForm& f) { dynamic_cast<TF_DetailGrid2&>(f).B_Grava->Click(); });
        r.b_modifica_tituloClick(r.b_modifica_titulo);
        // Confirms that the row detail's save did commit; otherwise the test would not cover the
        // case it is meant for.
        EXPECT_FALSE(database->InTransaction());
        ChequeDigitado(r, 30, ui);
        EXPECT_EQ(r.lbTotalCheque->Caption(), QStringLiteral("60,00"));
        r.B_Cancela->Click();
      },
      false);
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CHEQUE_PRE")), cheques);
}

// The disabled button is only the first barrier. Calling its handler directly must not add a
// cheque either, and the receipt must still confirm with the one it has.
TEST_F(Cheque, SecondChequeForTwoTitlesClosesWithoutAdding) {
  Baixa([&](TF_Recebimento_Titulo_Cheque& r) {
    ChequeDigitado(r, 100, ui);
    ASSERT_FALSE(r.b_adiciona->Enabled());
    // Asked anyway: the cheque window closes at once and nothing is added.
    r.b_adicionaClick(r.b_adiciona);
    EXPECT_EQ(W().Q_Cheque_Pre->RecordCount(), 1);
    r.B_OK->Click();
  });
  // Two links: one cheque times two receipt rows. A second cheque linked to both rows would raise
  // the count to 4.
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.LINK_RECEBIMENTO_CHEQUE L, KOLVA_FIN.RECEBIMENTO_TITULO_CHEQUE R "
                                 "WHERE R.ID_RECEBIMENTO_TITULO_CHEQUE = L.ID_RECEBIMENTO_TITULO_CHEQUE "
                                 "AND R.SEQUENCIAL_TITULO_RECEBER IN (1951, 1952)")),
            2);
}

// Opens the detail window twice within one receipt: first with no reader configured, then with a
// keyboard reader. In the first the cheque fields are open and the line is locked; in the second
// it is the other way round.
TEST_F(Cheque, TypedLinesAndTheManualEntry) {
  // Without the reader the cheque is typed and the line stays read-only.
  Baixa([&](TF_Recebimento_Titulo_Cheque& r) {
    ui.OnModal(QStringLiteral("F_Recebimento_Titulo_Cheque_Detalhe"), [&](ui::TForm& f) {
      auto& d = dynamic_cast<TF_Recebimento_Titulo_Cheque_Detalhe&>(f);
      EXPECT_FALSE(d.DBEdit_Banco->ReadOnly());
      EXPECT_TRUE(d.b_banco->Enabled());
      EXPECT_TRUE(d.DBEdit_CodigoBarra->ReadOnly());
      EXPECT_FALSE(d.B_CodigoBarra->Enabled());
      EXPECT_FALSE(d.B_Porta->Visible());
      // Answering No to the save question closes the window without keeping the cheque.
      ui.AnswerBox(ui::mrNo, QStringLiteral("Dados alterados. Deseja gravar o registro?"));
      d.B_Sair->Click();
    });
    r.b_adiciona->Click();
    // Keyboard reader ("L"): the line is typed; 29 digits are refused, 30 fill the cheque.
    exec(QStringLiteral("UPDATE KOLVA.CONFIG_KOLVA SET UTILIZA_LEITOR_CHEQUE = 1"));
    // The settings are found by company and by station name in upper case. They are written while
    // the receipt window is open, and the next detail window already has to follow them.
    exec(QStringLiteral("INSERT INTO KOLVA_PCP.PARAMETRO_BALANCA (CODIGO_EMPRESA, ESTACAO, TIPO_LEITOR) VALUES (%1, '%2', 'L')")
             .arg(EmpresaAtual().toInt())
             .arg(NomeEstacao().toUpper()));
    ui.OnModal(QStringLiteral("F_Recebimento_Titulo_Cheque_Detalhe"), [&](ui::TForm& f) {
      auto& d = dynamic_cast<TF_Recebimento_Titulo_Cheque_Detalhe&>(f);
      EXPECT_FALSE(d.DBEdit_CodigoBarra->ReadOnly());
      EXPECT_TRUE(d.DBEdit_Banco->ReadOnly());
      d.DBEdit_CodigoBarra->SetText(QString::fromLatin1(kLinha).left(29));
      ui.AnswerBox(ui::mrOk, QStringLiteral("Quantidade de caracteres inválida para o código de barras !"));
      // Leaving the field is simulated by calling its exit handler, so the refusal of the 29
      // digits can be caught here as an exception.
      EXPECT_THROW(d.CodigoBarraExit(d.DBEdit_CodigoBarra), rtl::EAbort);
      d.DBEdit_CodigoBarra->SetText(QString::fromLatin1(kLinha));
      d.CodigoBarraExit(d.DBEdit_CodigoBarra);
      EXPECT_EQ(d.MainTable->FieldByName(QStringLiteral("NUMERO_CHEQUE")).AsString(), QStringLiteral("000123"));
      // A due date before today is refused.
      d.MainTable->FieldByName(QStringLiteral("VENCIMENTO_ORIGINAL")).SetAsDateTime(rtl::Date() - 1);
      ui.AnswerBox(ui::mrOk, QStringLiteral("Data de vencimento não pode ser menor que a data atual!"));
      EXPECT_THROW(d.VencimentoOriginalExit(d.DBEdit_VencimentoOriginal), rtl::EAbort);
      ui.AnswerBox(ui::mrNo, QStringLiteral("Dados alterados. Deseja gravar o registro?"));
      d.B_Sair->Click();
    });
    r.b_adiciona->Click();
    r.B_Cancela->Click();
  });
}

// A short packet after a good read ("<123:" between STX and ETX) is a failed read: it says so and
// the cheque keeps what the good read gave it, which is what is saved.
TEST_F(Cheque, AShortPacketLeavesTheChequeAsItWas) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  kolvatest::LeitorChequeNaPorta(pty.slave());
  Baixa([&](TF_Recebimento_Titulo_Cheque& r) {
    ui.OnModal(QStringLiteral("F_Recebimento_Titulo_Cheque_Detalhe"), [&](ui::TForm& f) {
      auto& d = dynamic_cast<TF_Recebimento_Titulo_Cheque_Detalhe&>(f);
      db::TDataSet& c = *d.MainTable;
      ASSERT_TRUE(d.ComPort1->Connected());
      pty.send(std::string("\x02<") + kGrupos + ":\x03");
      ASSERT_TRUE(WaitFor([&] { return !c.FieldByName(QStringLiteral("CODIGO_BARRA")).IsNull(); }));
      // Takes the six fields a read fills as text, always in the same order, so that the state
      // before and after the short packet can be compared in one step.
      auto campos = [&c] {
        QStringList l;
        for (const char* n : {"CODIGO_BANCO", "BANCO", "CODIGO_AGENCIA", "NUMERO_CHEQUE", "NUMERO_CONTA", "CODIGO_BARRA"})
          l << c.FieldByName(QString::fromLatin1(n)).AsString();
        return l;
      };
      const QStringList lidos = campos();
      // Makes sure the snapshot really holds the good read. Comparing two lists of empty fields
      // later would prove nothing.
      EXPECT_EQ(lidos.join(QLatin1Char('|')),
                QStringLiteral("237|BANCO BRADESCO S.A.|1234|000123|456789|") + QString::fromLatin1(kLinha));
      // A failed read changes no field, so there is none to wait for; the growing number of
      // message boxes is the signal instead. The answer is registered before the packet is sent,
      // because the box may appear at any moment of the wait.
      const size_t caixas = ui.boxes.size();
      ui.AnswerBox(ui::mrOk, QStringLiteral("Erro na leitura do cheque!"));
      pty.send("\x02<123:\x03");
      ASSERT_TRUE(WaitFor([&] { return ui.boxes.size() > caixas; }));
      EXPECT_EQ(campos(), lidos);
      c.FieldByName(QStringLiteral("VENCIMENTO")).SetAsDateTime(rtl::Date() + 10);
      d.B_Grava->Click();
    });
    r.b_adiciona->Click();
    r.B_OK->Click();
  });
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CHEQUE_PRE WHERE CODIGO_BANCO = 237 AND CODIGO_AGENCIA = '1234' "
                                 "AND NUMERO_CHEQUE = '000123' AND NUMERO_CONTA = '456789' AND CODIGO_BARRA = '%1' AND VALOR = 100")
                      .arg(QString::fromLatin1(kLinha))),
            1);
  // Exactly one cheque more than before: the failed read neither added a row nor stopped the save.
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CHEQUE_PRE")), cheques + 1);
}

// The reader unplugged while a cheque is entered: the loss is told, the light goes off, and
// "Configurar" connects the reader again (here where it came back), which then reads a cheque.
TEST_F(Cheque, AReaderThatGoesAwaySaysSoAndConnectsAgain) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  kolvatest::LeitorChequeNaPorta(pty.slave());
  Baixa([&](TF_Recebimento_Titulo_Cheque& r) {
    ui.OnModal(QStringLiteral("F_Recebimento_Titulo_Cheque_Detalhe"), [&](ui::TForm& f) {
      auto& d = dynamic_cast<TF_Recebimento_Titulo_Cheque_Detalhe&>(f);
      ASSERT_TRUE(d.ComPort1->Connected());
      ASSERT_TRUE(d.ComLed1->State());
      const size_t caixas = ui.boxes.size();
      ui.AnswerBox(ui::mrOk, QStringLiteral("A conexão com o leitor de cheques foi perdida!"));
      // As with a failed read, the loss is noticed through the message box, so the count is taken
      // and the answer registered before the unplugging.
      pty.unplug();
      ASSERT_TRUE(WaitFor([&] { return ui.boxes.size() > caixas; }));
      EXPECT_FALSE(d.ComPort1->Connected());
      EXPECT_FALSE(d.ComLed1->State());
      EXPECT_EQ(d.ComLed1->toolTip(), QStringLiteral("Leitor Desativado"));

      // A second pseudo-terminal stands for the reader coming back under another port name. It has
      // to live until the detail window is closed, so it is declared in this script and outlasts
      // the click on B_Sair.
      PseudoTerminal outro;
      ASSERT_TRUE(outro.ok());
      ui.OnModal(QStringLiteral("F_ComSetup"), [&](ui::TForm& s) {
        auto& setup = static_cast<serial::TComSetupForm&>(s);
        // Only the port name changes; the other settings stay as the dialog shows them.
        setup.cbPorta->SetText(outro.slave());
        setup.btnOk->Click();
      });
      d.B_Porta->Click();
      EXPECT_TRUE(d.ComPort1->Connected());
      EXPECT_TRUE(d.ComLed1->State());
      EXPECT_EQ(d.ComLed1->toolTip(), QStringLiteral("Leitor Ativado"));
      db::TDataSet& c = *d.MainTable;
      outro.send(std::string("\x02<") + kGrupos + ":\x03");
      // No cheque was read before the loss, so CODIGO_BARRA is still null and its filling can only
      // come from the new port.
      ASSERT_TRUE(WaitFor([&] { return !c.FieldByName(QStringLiteral("CODIGO_BARRA")).IsNull(); }));
      EXPECT_EQ(c.FieldByName(QStringLiteral("CODIGO_BARRA")).AsString(), QString::fromLatin1(kLinha));
      ui.AnswerBox(ui::mrNo, QStringLiteral("Dados alterados. Deseja gravar o registro?"));
      d.B_Sair->Click();
    });
    r.b_adiciona->Click();
    r.B_Cancela->Click();
  });
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CHEQUE_PRE")), cheques);
}

// Shows how each stored station setting reaches the port, with values that are partly unknown to
// it. The row is written by hand here, since LeitorChequeNaPorta takes nothing but the port name.
TEST_F(Cheque, StationSettingsOnThePort) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  exec(QStringLiteral("UPDATE KOLVA.CONFIG_KOLVA SET UTILIZA_LEITOR_CHEQUE = 1"));
  // Two stop bits, odd parity, and a rate the register does not know (the port keeps 2400). A
  // pseudo-terminal takes no parity, so the port refuses to open and says so.
  exec(QStringLiteral("INSERT INTO KOLVA_PCP.PARAMETRO_BALANCA (CODIGO_EMPRESA, ESTACAO, TIPO_LEITOR, PORTA_LEITOR, "
                      "BITS_SEGUNDOS_LEITOR, BITS_DADOS_LEITOR, BITS_PARADA_LEITOR, PARIDADE_LEITOR, CONTROLE_FLUXO_LEITOR) "
                      "VALUES (%1, '%2', 'S', '%3', 57600, 3, 2, 'Ímpar', 'Outro')")
           .arg(EmpresaAtual().toInt())
           .arg(NomeEstacao().toUpper(), pty.slave()));
  Baixa([&](TF_Recebimento_Titulo_Cheque& r) {
    // The answer is registered ahead of the window's script because the port is opened while the
    // window is being set up, before the script gets to run.
    ui.AnswerBox(ui::mrOk, QStringLiteral("Problemas ao abrir conexão com o leitor de CodBar!"));
    ui.OnModal(QStringLiteral("F_Recebimento_Titulo_Cheque_Detalhe"), [&](ui::TForm& f) {
      auto& d = dynamic_cast<TF_Recebimento_Titulo_Cheque_Detalhe&>(f);
      EXPECT_FALSE(d.ComPort1->Connected());
      EXPECT_EQ(d.ComPort1->BaudRate(), 2400);
      // The stored data bits value 3 must come out as seven bits, the text 'Ímpar' as odd parity
      // and the flow control 'Outro' as none. The settings can be read although the port never
      // opened, so they are applied before the attempt to open it.
      EXPECT_EQ(d.ComPort1->DataBits(), serial::TDataBits::dbSeven);
      EXPECT_EQ(d.ComPort1->StopBits(), serial::TStopBits::sbTwoStopBits);
      EXPECT_EQ(d.ComPort1->Parity(), serial::TParityBits::prOdd);
      EXPECT_EQ(d.ComPort1->FlowControl(), serial::TFlowControl::fcNone);
      ui.AnswerBox(ui::mrNo, QStringLiteral("Dados alterados. Deseja gravar o registro?"));
      d.B_Sair->Click();
    });
    r.b_adiciona->Click();
    r.B_Cancela->Click();
  });
}

}  // namespace
