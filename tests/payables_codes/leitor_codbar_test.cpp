// The serial bar-code reader on a pseudo-terminal: station settings from the peripheral register,
// codes routed by paying bank and payment form into the window's fields, the status lights and the
// "&Leitor" button.
#include <gtest/gtest.h>

#include <memory>

#include "core/u_kolva.h"
#include "core/u_kolva_sys.h"
#include "payables/u_leitor_codbar.h"
#include "platform/serial/setupdialog.h"
#include "platform/ui/form.h"
#include "tests/common/erp_test_db.h"
#include "tests/serial/pty.h"

namespace {

const QString kCodigo = QStringLiteral("34199123400000123451750000012345678901234567");

TEST(LeitorCodBar, FieldOfEachBankAndPaymentForm) {
  struct Case {
    rtl::Variant banco;
    const char* leiaute;
    const char* forma;
    const char* campo;
  };
  const Case cases[] = {
      {1, "", "11", "edtCodBarBB"},
      {1, "", "31", "edtCodBarBB"},
      {33, "", "11", "edtCodBarraSantanderCtaTriComCodigoBarra"},
      {33, "", "30", "edtCodBarSantander"},
      {41, "", "11", "EdtCodBarraBanrisulCtaTriComCodigoBarra"},
      {41, "", "31", "edtBanrisulCodBarraTT"},
      {237, "CNAB 240", "11", "edtCodBarraBradescoCtaTriComCodigoBarra"},
      {237, "CNAB 240", "31", "edtCodBarBradesco"},
      {237, "", "11", "ed_Codigo_Barra"},
      {237, "PAGFOR", "31", "ed_Codigo_Barra"},
      {341, "", "11", "edtCodBarItau"},
      {356, "", "30", "edtCodBarReal"},
      {399, "", "31", "edtCodBarHSBC"},
      {409, "", "31", "edtCodBarUnb"},
      {745, "", "081", "edtCodBarCtb"},
      {637, "", "11", "EdtCodBarraSofisaCtaTriComCodigoBarra"},
      {637, "", "30", "edtSofisaCodBarraTT"},
      {756, "", "11", "EdtCodBarraSicoobCtaTriComCodigoBarra"},
      {756, "", "31", "EdtCodBarraSicoob"},
      {422, "", "CAB", ""},  // Safra has no field for the reader
      {104, "", "31", ""},
      {rtl::Variant(), "", "31", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CampoLeitorCodBar(c.banco, QString::fromLatin1(c.leiaute), QString::fromLatin1(c.forma)),
              QString::fromLatin1(c.campo))
        << c.banco.toString().toStdString() << " " << c.forma;
}

class LeitorTest : public ErpDbTest {
 protected:
  void SetUp() override {
    ErpDbTest::SetUp();
    ASSERT_TRUE(pty.ok());
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_PAGAR_MODALIDADE (ID_TITULO_PAGAR_MODALIDADE, SEQUENCIAL_TITULO_PAGAR, "
                        "MODALIDADE_PAGAMENTO, CODIGO_BANCO_MODALIDADE) VALUES (1, 2000, '31', 41)"));
    janela = new ui::TForm(nullptr, QStringLiteral("F_Titulo_Pagar_Detalhe_Modalidade"));
    for (const char* nome : {"edtBanrisulCodBarraTT", "EdtCodBarraBanrisulCtaTriComCodigoBarra", "ed_Codigo_Barra",
                             "edtCodBarBradesco", "edtCodBarItau"})
      new ui::TEdit(janela, QString::fromLatin1(nome));
    lblCodBarraItau = new ui::TLabel(janela, QStringLiteral("lblCodBarraItau"), QStringLiteral("Leitor CodBar"));
    ComLed7 = new serial::TComLed(janela, QStringLiteral("ComLed7"));
    ComLed9 = new serial::TComLed(janela, QStringLiteral("ComLed9"));
    row = std::make_unique<db::TQuery>();
    row->SQL.Add(QStringLiteral("SELECT * FROM KOLVA_FIN.TITULO_PAGAR_MODALIDADE WHERE ID_TITULO_PAGAR_MODALIDADE = 1"));
    row->CachedUpdates = true;
    row->Open();
    row->Edit();
    leitor = new TLeitorCodBar(janela);
    leitor->Linha = row.get();
    leitor->LeiautePagfor = [this] { return leiaute; };
    leitor->AcompanhaLuz(ComLed7, lblCodBarraItau);
    leitor->AcompanhaLuz(ComLed9, lblCodBarraItau);
  }
  void TearDown() override {
    delete janela;  // the reader, its port and the lights go with the window
    row.reset();
    ErpDbTest::TearDown();
  }
  void estacao(const QString& porta, const QString& velocidade = QStringLiteral("9600"), const QString& dados = QStringLiteral("8"),
               const QString& parada = QStringLiteral("1"), const QString& paridade = QStringLiteral("'Nenhum'"),
               const QString& fluxo = QStringLiteral("'Nenhum'"), const QString& empresa = QStringLiteral("1"),
               const QString& nome = QStringLiteral("CAIXA01")) {
    exec(QStringLiteral("DELETE FROM KOLVA_PCP.PARAMETRO_BALANCA"));
    exec(QStringLiteral("INSERT INTO KOLVA_PCP.PARAMETRO_BALANCA (CODIGO_EMPRESA, ESTACAO, PORTA_LEITOR, BITS_SEGUNDOS_LEITOR, "
                        "BITS_DADOS_LEITOR, BITS_PARADA_LEITOR, PARIDADE_LEITOR, CONTROLE_FLUXO_LEITOR) "
                        "VALUES (%1, '%2', '%3', %4, %5, %6, %7, %8)")
             .arg(empresa, nome, porta, velocidade, dados, parada, paridade, fluxo));
  }
  QString field(const char* nome) const {
    return dynamic_cast<ui::TControl*>(janela->FindComponent(QString::fromLatin1(nome)))->Text();
  }
  // The device sends a packet; the loop runs until it has been read.
  void read(const std::string& bytes) {
    pty.send(bytes);
    WaitFor([] { return false; }, 150);
  }

  PseudoTerminal pty;
  ui::TForm* janela = nullptr;
  ui::TLabel* lblCodBarraItau = nullptr;
  serial::TComLed* ComLed7 = nullptr;
  serial::TComLed* ComLed9 = nullptr;
  std::unique_ptr<db::TQuery> row;
  TLeitorCodBar* leitor = nullptr;
  QString leiaute;
};

TEST_F(LeitorTest, ACodeReadLandsInTheFieldOfTheRowsBankAndForm) {
  estacao(pty.slave());
  leitor->AbreLeitorCodBar(1, QStringLiteral("caixa01"));  // the workstation is looked up in upper case
  ASSERT_TRUE(leitor->ComPortLeitor->Connected());

  // Bank 41, payment form "31": the slip code field; blanks and control characters are trimmed.
  const QStringList antes = [&] {
    QStringList v;
    for (int i = 0; i < row->FieldCount(); ++i) v << row->Fields(i).AsString();
    return v;
  }();
  read(" \t" + kCodigo.toStdString() + " \r\n");
  EXPECT_EQ(field("edtBanrisulCodBarraTT"), kCodigo);
  EXPECT_EQ(field("EdtCodBarraBanrisulCtaTriComCodigoBarra"), QString());
  // Only the field changed: the code is not split or decoded until the user acts on the field.
  QStringList depois;
  for (int i = 0; i < row->FieldCount(); ++i) depois << row->Fields(i).AsString();
  EXPECT_EQ(depois, antes);

  // Payment form "11": the utility and tax bar-code field; a new code replaces the text.
  row->FieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).SetAsString(QStringLiteral("11"));
  read("836400000011\r\n");
  EXPECT_EQ(field("EdtCodBarraBanrisulCtaTriComCodigoBarra"), QStringLiteral("836400000011"));
  EXPECT_EQ(field("edtBanrisulCodBarraTT"), kCodigo);

  // Bank 237 follows the layout of the paying bank.
  row->FieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).SetAsInteger(237);
  read("111\r\n");
  EXPECT_EQ(field("ed_Codigo_Barra"), QStringLiteral("111"));
  leiaute = QStringLiteral("CNAB 240");
  row->FieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).SetAsString(QStringLiteral("31"));
  read("222\r\n");
  EXPECT_EQ(field("edtCodBarBradesco"), QStringLiteral("222"));
  EXPECT_EQ(field("ed_Codigo_Barra"), QStringLiteral("111"));
}

TEST_F(LeitorTest, ACodeForABankWithoutFieldIsDroppedWithTheMessage) {
  estacao(pty.slave());
  leitor->AbreLeitorCodBar(1, QStringLiteral("CAIXA01"));
  row->FieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).SetAsInteger(104);
  ui.AnswerBox(ui::mrOk, QStringLiteral("Informe o Banco da Modalidade para Ler o Codbar!"));
  read(kCodigo.toStdString() + "\r\n");
  for (const char* nome : {"edtBanrisulCodBarraTT", "ed_Codigo_Barra", "edtCodBarItau"}) EXPECT_EQ(field(nome), QString());

  // Without a modality row nothing happens at all (no message either).
  row->Cancel();
  row->Close();
  read(kCodigo.toStdString() + "\r\n");
}

TEST_F(LeitorTest, StationSettingsOnThePort) {
  struct Case {
    const char* velocidade;
    const char* dados;
    const char* parada;
    const char* paridade;
    const char* fluxo;
    int baud;
    serial::TDataBits bits;
    serial::TStopBits stop;
    serial::TParityBits parity;
    serial::TFlowControl flow;
  };
  using serial::TDataBits;
  using serial::TFlowControl;
  using serial::TParityBits;
  using serial::TStopBits;
  const Case cases[] = {
      {"19200", "8", "1", "'Nenhum'", "'Software'", 19200, TDataBits::dbEight, TStopBits::sbOneStopBit, TParityBits::prNone,
       TFlowControl::fcSoftware},
      // A rate the register does not know keeps the port's (the stored 9600 first, then 19200).
      {"115200", "8", "1.5", "'Nenhum'", "'Nenhum'", 19200, TDataBits::dbEight, TStopBits::sbOne5StopBits,
       TParityBits::prNone, TFlowControl::fcNone},
      {"14400", "8", "2", "'Nenhum'", "'Hardware'", 14400, TDataBits::dbEight, TStopBits::sbTwoStopBits, TParityBits::prNone,
       TFlowControl::fcHardware},
      // Stop bits 0 give two; an unknown flow control keeps the port's.
      {"2400", "8", "0", "'Nenhum'", "'XON'", 2400, TDataBits::dbEight, TStopBits::sbTwoStopBits, TParityBits::prNone,
       TFlowControl::fcHardware},
  };
  for (const Case& c : cases) {
    estacao(pty.slave(), QString::fromLatin1(c.velocidade), QString::fromLatin1(c.dados), QString::fromLatin1(c.parada),
            QString::fromLatin1(c.paridade), QString::fromLatin1(c.fluxo));
    leitor->AbreLeitorCodBar(1, QStringLiteral("CAIXA01"));
    serial::TComPort& p = *leitor->ComPortLeitor;
    EXPECT_TRUE(p.Connected()) << c.velocidade;
    EXPECT_EQ(p.Port(), pty.slave());
    EXPECT_EQ(p.BaudRate(), c.baud) << c.velocidade;
    EXPECT_EQ(p.DataBits(), c.bits) << c.velocidade;
    EXPECT_EQ(p.StopBits(), c.stop) << c.velocidade;
    EXPECT_EQ(p.Parity(), c.parity) << c.velocidade;
    EXPECT_EQ(p.FlowControl(), c.flow) << c.velocidade;
    const speed_t speed = c.baud == 19200 ? B19200 : c.baud == 2400 ? B2400 : 0;
    if (speed) {
      const termios t = pty.settings();
      EXPECT_EQ(cfgetispeed(&t), speed) << c.velocidade;
    }
  }
}

// The register's values as the port takes them, put on a closed port.
TEST_F(LeitorTest, ParityAndDataBitsOfTheRegister) {
  struct Case {
    const char* dados;
    const char* paridade;
    serial::TDataBits bits;
    serial::TParityBits parity;
  };
  const Case cases[] = {
      {"7", "'Nenhum'", serial::TDataBits::dbSeven, serial::TParityBits::prNone},
      {"5", "'Par'", serial::TDataBits::dbFive, serial::TParityBits::prEven},
      {"6", "'Ímpar'", serial::TDataBits::dbSix, serial::TParityBits::prOdd},
      {"8", "'Marca'", serial::TDataBits::dbEight, serial::TParityBits::prMark},
      // An empty parity, or any other text (without its accent too), is space parity.
      {"8", "NULL", serial::TDataBits::dbEight, serial::TParityBits::prSpace},
      {"8", "'Impar'", serial::TDataBits::dbEight, serial::TParityBits::prSpace},
      // Nine data bits, or none, are not known: the port keeps what it had (eight, from the rows above).
      {"9", "'Nenhum'", serial::TDataBits::dbEight, serial::TParityBits::prNone},
      {"NULL", "'Nenhum'", serial::TDataBits::dbEight, serial::TParityBits::prNone},
  };
  serial::TComPort porta(nullptr, QStringLiteral("ComPortTeste"));
  for (const Case& c : cases) {
    estacao(QStringLiteral("ttyS1"), QStringLiteral("9600"), QString::fromLatin1(c.dados), QStringLiteral("1"),
            QString::fromUtf8(c.paridade));
    db::TQuery q;
    q.SQL.Add(QStringLiteral("SELECT * FROM KOLVA_PCP.PARAMETRO_BALANCA"));
    q.Open();
    AplicaParametrosLeitor(porta, q);
    EXPECT_EQ(porta.Port(), QStringLiteral("ttyS1"));
    EXPECT_EQ(porta.DataBits(), c.bits) << c.dados << c.paridade;
    EXPECT_EQ(porta.Parity(), c.parity) << c.dados << c.paridade;
  }
}

TEST_F(LeitorTest, APortThatCannotBeOpenedShowsTheMessageAndTheReaderStaysClosed) {
  // A pseudo-terminal takes only eight data bits.
  estacao(pty.slave(), QStringLiteral("9600"), QStringLiteral("7"));
  ui.AnswerBox(ui::mrOk, QStringLiteral("Problemas ao abrir conexão com o leitor de CodBar!\nVerifique as suas configurações no "
                                        "cadastro de parâmetros ou no botão \"Leitor\" desta Tela!"));
  leitor->AbreLeitorCodBar(1, QStringLiteral("CAIXA01"));
  EXPECT_FALSE(leitor->ComPortLeitor->Connected());
  EXPECT_FALSE(ComLed7->State());

  estacao(QStringLiteral("/dev/kolva-no-such-port"));
  ui.AnswerBox(ui::mrOk, QStringLiteral("Problemas ao abrir conexão com o leitor de CodBar!"));
  leitor->AbreLeitorCodBar(1, QStringLiteral("CAIXA01"));
  EXPECT_FALSE(leitor->ComPortLeitor->Connected());
  EXPECT_FALSE(ComLed7->State());
}

TEST_F(LeitorTest, TheLightsAndTheirLabelFollowThePort) {
  EXPECT_FALSE(ComLed7->State());
  EXPECT_EQ(lblCodBarraItau->Caption(), QStringLiteral("Leitor CodBar"));
  estacao(pty.slave());
  leitor->AbreLeitorCodBar(1, QStringLiteral("CAIXA01"));
  EXPECT_TRUE(ComLed7->State());
  EXPECT_TRUE(ComLed9->State());
  EXPECT_EQ(lblCodBarraItau->Caption(), QStringLiteral("Leitor CodBar ativado"));

  // No settings row for this company: the port is closed at the opening and stays closed.
  leitor->AbreLeitorCodBar(2, QStringLiteral("CAIXA01"));
  EXPECT_FALSE(leitor->ComPortLeitor->Connected());
  EXPECT_FALSE(ComLed7->State());
  EXPECT_EQ(lblCodBarraItau->Caption(), QStringLiteral("Leitor CodBar desativado"));
}

TEST_F(LeitorTest, OpensWithTheCurrentCompanyAndWorkstation) {
  estacao(pty.slave(), QStringLiteral("4800"), QStringLiteral("8"), QStringLiteral("1"), QStringLiteral("'Nenhum'"),
          QStringLiteral("'Nenhum'"), EmpresaAtual().toString(), NomeEstacao());
  leitor->AbreLeitorCodBar();
  EXPECT_TRUE(leitor->ComPortLeitor->Connected());
  EXPECT_EQ(leitor->ComPortLeitor->BaudRate(), 4800);
}

TEST_F(LeitorTest, TheLeitorButtonReopensThePortWithTheChosenSettings) {
  estacao(pty.slave());
  leitor->AbreLeitorCodBar(1, QStringLiteral("CAIXA01"));
  ui.OnModal(QStringLiteral("F_ComSetup"), [this](ui::TForm& f) {
    // The port was closed for the dialog.
    EXPECT_FALSE(leitor->ComPortLeitor->Connected());
    auto& d = static_cast<serial::TComSetupForm&>(f);
    d.cbVelocidade->SetText(QStringLiteral("38400"));
    d.btnOk->Click();
  });
  leitor->B_LeitorClick();
  EXPECT_TRUE(leitor->ComPortLeitor->Connected());
  const termios t = pty.settings();
  EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B38400));
  read(kCodigo.toStdString() + "\r\n");
  EXPECT_EQ(field("edtBanrisulCodBarraTT"), kCodigo);

  // A port that cannot be opened after the dialog: no message, the reader stays closed.
  ui.OnModal(QStringLiteral("F_ComSetup"), [](ui::TForm& f) {
    auto& d = static_cast<serial::TComSetupForm&>(f);
    d.cbPorta->SetText(QStringLiteral("/dev/kolva-no-such-port"));
    d.btnOk->Click();
  });
  leitor->B_LeitorClick();
  EXPECT_FALSE(leitor->ComPortLeitor->Connected());

  // The next opening applies the station settings again.
  leitor->AbreLeitorCodBar(1, QStringLiteral("CAIXA01"));
  EXPECT_TRUE(leitor->ComPortLeitor->Connected());
  EXPECT_EQ(leitor->ComPortLeitor->Port(), pty.slave());
}

}  // namespace
