// The slip e-mail queued through the notification composer, from the issuing window and from the
// slip window of one title; the mode that outputs only titles without a stored slip; the slip window
// on behalf of the title window, which records its failures as inconsistencies of the title.
#include <gtest/gtest.h>

#include <QFile>

#include "collection/u_edoc_impressao_boleto.h"
#include "collection/u_mensagem_nosso_numero.h"
#include "collection/u_servicos_cobranca.h"
#include "collection/u_titulo_receber_novo_detalhe_boleto.h"
#include "core/u_kolva.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "platform/ui/application.h"
#include "platform/ui/busy.h"
#include "receivables/u_titulo_receber_novo.h"
#include "receivables/u_titulo_receber_novo_detalhe.h"
#include "tests/collection/qstring_print.h"
#include "tests/common/erp_test_db.h"
#include "tests/common/recusa_linha.h"

namespace {

class BoletoEmail : public ErpUiTest {
 protected:
  void SetUp() override {
    ErpUiTest::SetUp();
    // Company 1 mails its slips with template 1; client 1 is entity 11, with two "FI" addresses.
    exec("UPDATE KOLVA_FIN.PARAMETROS SET ENVIAR_EMAIL_BOLETO = 1, ID_AUTO_TEXTO = 1 WHERE CODIGO_EMPRESA = 1");
    exec("UPDATE KOLVA_FIN.CLIENTE SET ID_ENTIDADE = 11 WHERE CODIGO_CLIENTE = 1");
    // The queue starts empty (the demo's own notifications out of the way).
    exec("DELETE FROM KOLVA.NOTIFICACAO_ANEXO");
    exec("DELETE FROM KOLVA.NOTIFICACAO");
    janela = ui::Create<TF_eDocImpressaoBoleto>(nullptr);
  }
  void TearDown() override {
    ui::FreeAndNil(janela);
    ErpUiTest::TearDown();
  }
  static int Notificacoes() { return static_cast<int>(one("SELECT COUNT(*) FROM KOLVA.NOTIFICACAO").toInt()); }
  static int Anexos() { return static_cast<int>(one("SELECT COUNT(*) FROM KOLVA.NOTIFICACAO_ANEXO").toInt()); }
  QString Pdf(const QByteArray& conteudo) {
    const QString c = PastaTemporariaPrivada() + "boleto_teste.pdf";
    QFile f(c);
    f.open(QIODevice::WriteOnly);
    f.write(conteudo);
    return c;
  }
  void Emite(double titulo, const QString& operacao = "I", bool regerar = true, bool enviar = true) {
    LimpaClausulaIn(10);
    InsereClausulaIn(10, titulo);
    janela->Imprimir = 0;
    janela->GerarBoleto("M", operacao, 0, std::floor(rtl::Now()), "justificativa", regerar, enviar, false);
  }
  // The message of the exception that stops an issuing of the titles of key 10 (empty, and a
  // failure of the test, when none or an abort comes).
  QString FalhaDaEmissao() {
    try {
      janela->GerarBoleto("M", "I", 0, std::floor(rtl::Now()), "", true, true, false);
      ADD_FAILURE() << "sem exceção";
    } catch (const rtl::EAbort&) {
      ADD_FAILURE() << "abort";
    } catch (const rtl::Exception& e) {
      return e.message();
    }
    return {};
  }
  TF_eDocImpressaoBoleto* janela = nullptr;
};

}  // namespace

// The queued row: both addresses, the template's tags replaced, the slip attached.
TEST_F(BoletoEmail, FilaComDestinatariosTagsEAnexo) {
  const QString arquivo = Pdf("%PDF-1.4 anexo");
  ASSERT_TRUE(janela->GerarNotificacaoEnvioBoleto(1000, arquivo, true));
  db::TQuery n;
  n.SQL.SetText("SELECT ID_NOTIFICACAO, REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, TABELA, CHAVE, CODIGO_EMPRESA, ID_PROCESSO_NOTIFICACAO "
                "FROM KOLVA.NOTIFICACAO");
  n.Open();
  ASSERT_EQ(n.RecordCount(), 1);
  EXPECT_EQ(n.FieldByName("DESTINATARIO").AsString(), "contas@horizonte.com.br;financeiro@horizonte.com.br");
  EXPECT_EQ(n.FieldByName("REMETENTE").AsString(), "financeiro@kolva.com.br");
  EXPECT_EQ(n.FieldByName("TABELA").AsString(), "KOLVA_FIN.TITULO_RECEBER");
  EXPECT_EQ(n.FieldByName("CHAVE").AsString(), "1000");
  EXPECT_EQ(n.FieldByName("ID_PROCESSO_NOTIFICACAO").AsInteger(), 1);
  const QString empresa = one("SELECT RAZAO_SOCIAL FROM KOLVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1").toString();
  EXPECT_EQ(n.FieldByName("ASSUNTO").AsString(), QString::fromUtf8("Boleto de cobrança - ") + empresa);
  const QString vencimento = rtl::FormatDateTime("dd/mm/yyyy", std::floor(rtl::Now()) + 20);
  EXPECT_EQ(n.FieldByName("MENSAGEM").AsString(),
            QString::fromUtf8("Prezado cliente Mercado Bom Preço Ltda, segue anexo o boleto da nota  com vencimento em ") + vencimento +
                ". Arquivos: boleto_teste.pdf.");
  db::TQuery a;
  a.SQL.SetText("SELECT NOME_ARQUIVO, ANEXO FROM KOLVA.NOTIFICACAO_ANEXO");
  a.Open();
  ASSERT_EQ(a.RecordCount(), 1);
  EXPECT_EQ(a.FieldByName("NOME_ARQUIVO").AsString(), "boleto_teste.pdf");
  EXPECT_EQ(a.FieldByName("ANEXO").Value().toBlob(), QByteArray("%PDF-1.4 anexo"));
}

// What is not sent answers success, with nothing queued: no e-mail asked for, a company that sends
// none, a client without a "FI" address, a template without sender.
TEST_F(BoletoEmail, NadaAEnviarOuSemDestinatario) {
  const QString arquivo = Pdf("%PDF");
  EXPECT_TRUE(janela->GerarNotificacaoEnvioBoleto(1000, arquivo, false));
  exec("UPDATE KOLVA_FIN.PARAMETROS SET ENVIAR_EMAIL_BOLETO = 0 WHERE CODIGO_EMPRESA = 1");
  EXPECT_TRUE(janela->GerarNotificacaoEnvioBoleto(1000, arquivo, true));
  exec("UPDATE KOLVA_FIN.PARAMETROS SET ENVIAR_EMAIL_BOLETO = 1 WHERE CODIGO_EMPRESA = 1");
  exec("UPDATE KOLVA_FIN.CLIENTE SET ID_ENTIDADE = 12 WHERE CODIGO_CLIENTE = 1");   // no "FI" address
  EXPECT_TRUE(janela->GerarNotificacaoEnvioBoleto(1000, arquivo, true));
  EXPECT_FALSE(janela->NotificacaoEnfileirada);
  exec("UPDATE KOLVA_FIN.CLIENTE SET ID_ENTIDADE = 11 WHERE CODIGO_CLIENTE = 1");
  exec("UPDATE KOLVA.PROCESSO_NOTIFICACAO SET REMETENTE_DEFAULT = ' ' WHERE ID_PROCESSO_NOTIFICACAO = 1");
  EXPECT_TRUE(janela->GerarNotificacaoEnvioBoleto(1000, arquivo, true));
  EXPECT_FALSE(janela->NotificacaoEnfileirada);
  EXPECT_EQ(Notificacoes(), 0);
  // Without a file and without a stored slip: queued, without attachment.
  exec("UPDATE KOLVA.PROCESSO_NOTIFICACAO SET REMETENTE_DEFAULT = 'financeiro@kolva.com.br' WHERE ID_PROCESSO_NOTIFICACAO = 1");
  exec("DELETE FROM KOLVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 1000");
  EXPECT_TRUE(janela->GerarNotificacaoEnvioBoleto(1000, true));
  EXPECT_TRUE(janela->NotificacaoEnfileirada);
  EXPECT_EQ(Notificacoes(), 1);
  EXPECT_EQ(Anexos(), 0);
  EXPECT_TRUE(one("SELECT MENSAGEM FROM KOLVA.NOTIFICACAO").toString().contains("<LISTA_ANEXO>"));
}

// Issuing queues the new slip; "N" sends a stored slip again instead of issuing one.
TEST_F(BoletoEmail, EmissaoEnviaEReenvia) {
  Emite(1000);
  EXPECT_EQ(Notificacoes(), 1);
  EXPECT_EQ(Anexos(), 1);
  const auto boletos = one("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 1000").toInt();
  Emite(1000, "N", false);
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 1000").toInt(), boletos);
  EXPECT_EQ(Notificacoes(), 2);
  // A client without an address to send to: nothing queued, and the slip is still output.
  exec("UPDATE KOLVA_FIN.CLIENTE SET ID_ENTIDADE = 12 WHERE CODIGO_CLIENTE = 1");
  for (const auto& c : ui.shell) QFile::remove(c.File);
  ui.shell.clear();
  LimpaClausulaIn(10);
  InsereClausulaIn(10, 1000);
  EXPECT_TRUE(janela->GerarBoleto("M", "N", 0, std::floor(rtl::Now()), "", false, true, false));
  EXPECT_EQ(Notificacoes(), 2);
  EXPECT_EQ(ui.shell.size(), 1u);
  for (const auto& c : ui.shell) QFile::remove(c.File);
}

// Issuing an invoice's slips with e-mail for a client without a "FI" address: both slips are stored
// and the merged file is output, with nothing queued.
TEST_F(BoletoEmail, FaturamentoSemEnderecoEmiteEImprime) {
  exec("UPDATE KOLVA_FIN.CLIENTE SET ID_ENTIDADE = 12 WHERE CODIGO_CLIENTE = 1");
  exec("INSERT INTO KOLVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, CODIGO_CLIENTE, NOTA_SAIDA, DATA_EMISSAO, VALOR_TOTAL) "
       "VALUES (7001, 1, 1, 7001, TRUNC(SYSDATE), 3000)");
  exec("UPDATE KOLVA_FIN.TITULO_RECEBER SET SEQUENCIAL_NOTA_SAIDA = 7001 WHERE SEQUENCIAL_TITULO_RECEBER = 1000");
  exec("INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, "
       "SEQUENCIAL_ESPECIE_TITULO, ID_ESPECIE_COBRANCA, CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE, CODIGO_INDICE, DATA_EMISSAO, "
       "DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, MULTA, MORA_DIARIA, ORIGEM, SITUACAO_APROVACAO, SEQUENCIAL_NOTA_SAIDA) "
       "SELECT 1998, 'NF1001-02', CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, SEQUENCIAL_ESPECIE_TITULO, ID_ESPECIE_COBRANCA, "
       "CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO + 30, DATA_VENCIMENTO + 30, VALOR, MULTA, "
       "MORA_DIARIA, ORIGEM, SITUACAO_APROVACAO, 7001 FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000");
  exec("DELETE FROM KOLVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 1000");
  const auto boletos = [] {
    return one("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER IN (1000, 1998)").toInt();
  };
  const auto antes = boletos();
  LimpaClausulaIn(9);
  InsereClausulaIn(9, 7001);
  janela->Imprimir = 0;
  EXPECT_TRUE(janela->GerenciarGeracaoBoleto(TOperacaoBoleto::opEnviar, true, false));
  EXPECT_EQ(boletos(), antes + 2);
  EXPECT_EQ(Notificacoes(), 0);
  ASSERT_EQ(ui.shell.size(), 1u);
  EXPECT_EQ(ui.shell[0].Verb, "open");
  for (const auto& c : ui.shell) QFile::remove(c.File);
}

// "Only if no slip": a title that has one is left out of the output, one without is output.
TEST_F(BoletoEmail, EnviaApenasSeNaoExistir) {
  janela->SetEnviaBoletoApenasSeNaoExistir(1);
  exec("DELETE FROM KOLVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 1000");
  Emite(1000, "I", true, false);
  ASSERT_EQ(ui.shell.size(), 1u);   // no stored slip before: merged and opened
  QFile::remove(ui.shell[0].File);
  ui.shell.clear();
  Emite(1000, "I", true, false);
  EXPECT_TRUE(ui.shell.empty());    // it has one now: a new slip is stored, nothing is output
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 1000").toInt(), 2);
}

// The send button of the slip window: a slip issued first, then the one e-mail; the failure shows.
TEST_F(BoletoEmail, BotaoEnviaDaJanela) {
  auto* j = ui::Create<TF_Titulo_Receber_Novo_Detalhe_Boleto>(nullptr);
  j->setSequencialTitulo(1000);
  ui.OnModal("F_Titulo_Receber_Novo_Detalhe_Boleto", [&](ui::TForm&) {
    ASSERT_TRUE(j->B_Envia->Visible());
    j->mmJustificativa->SetText("curta");
    ui.AnswerBox(ui::mrOk, "Ajustificativa deverá conter ao menos dez (10) caracteres");
    EXPECT_FALSE(ui::SafeCall([&] { j->B_Envia->Click(); }));
    j->mmJustificativa->SetText("envio ao cliente");
    ui.AnswerBox(ui::mrOk, "Notificação de Envio de E-mail gerado com sucesso!");
    j->B_Envia->Click();
    EXPECT_TRUE(j->getNovoBoletoGerado());
    exec("UPDATE KOLVA_FIN.CLIENTE SET ID_ENTIDADE = 12 WHERE CODIGO_CLIENTE = 1");
    ui.AnswerBox(ui::mrOk, "Verifique se o email do destinatário para o tipo Financeiro está preenchido!");
    j->B_Envia->Click();
    j->Close();
  });
  j->ShowModal();
  EXPECT_EQ(Notificacoes(), 1);
  for (const auto& c : ui.shell) QFile::remove(c.File);
  ui::FreeAndNil(j);
}

// On behalf of the title window: a failure becomes an inconsistency of the title and closes the window.
TEST_F(BoletoEmail, PelaTelaDoTituloRegistraInconsistencia) {
  InstalaServicosCobrancaBoleto();
  CriaListaTituloReceber(nullptr);
  F_Titulo_Receber_Novo->AbreTitulo(0, 1000);
  F_Titulo_Receber_Novo->Janela();   // the title window the slips are printed on behalf of
  exec("UPDATE KOLVA_FIN.TITULO_RECEBER SET SITUACAO_APROVACAO = 'P' WHERE SEQUENCIAL_TITULO_RECEBER = 1000");
  auto dlg = ServicosCobranca().CriaJanelaBoleto(nullptr);
  ASSERT_TRUE(dlg);
  dlg->setImpressaoBoletoPelaTelaTituloReceber(true);
  dlg->setSequencialTitulo(1000);
  dlg->DefineEscolhas(std::floor(rtl::Now()), "lote de boletos do dia", 0);
  F_Titulo_Receber_Novo_Detalhe->vErroHomologacao = true;
  dlg->ClicaImprime();
  EXPECT_FALSE(F_Titulo_Receber_Novo_Detalhe->vErroHomologacao);
  EXPECT_EQ(F_Titulo_Receber_Novo->ImprimeVisualiza, "I");
  EXPECT_EQ(F_Titulo_Receber_Novo->ImpressaoBoletoJustificativa, "lote de boletos do dia");
  EXPECT_EQ(one("SELECT MENSAGEM FROM KOLVA_FIN.TITULO_RECEB_INCONSISTENCIA WHERE SEQUENCIAL_TITULO_RECEBER = 1000 "
                "ORDER BY ID_TITULO_RECEB_INCONSISTENCIA DESC").toString(),
            QString::fromUtf8("Atenção! Não é permitido gerar Boleto de Títulos a Receber originados de Notas de Saída não autorizada!"));
  EXPECT_FALSE(dlg->getNovoBoletoGerado());
  dlg.reset();
  EXPECT_EQ(F_Titulo_Receber_Novo_Detalhe_Boleto, nullptr);
  ui::FreeAndNil(F_Titulo_Receber_Novo);
  InstalaServicosCobranca(nullptr);
}

// The issuing path of the slip window: the first view issues and stores a slip, a later one opens it.
TEST_F(BoletoEmail, JanelaEmitePelaJanelaDeEmissao) {
  exec("UPDATE KOLVA_FIN.PARAMETROS SET ENVIAR_EMAIL_BOLETO = 0 WHERE CODIGO_EMPRESA = 1");
  auto boletos = [] { return one("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 1000").toInt(); };
  const auto antes = boletos();
  auto* j = ui::Create<TF_Titulo_Receber_Novo_Detalhe_Boleto>(nullptr);
  j->setSequencialTitulo(1000);
  ui.OnModal("F_Titulo_Receber_Novo_Detalhe_Boleto", [&](ui::TForm&) {
    EXPECT_FALSE(j->B_Envia->Visible());
    j->mmJustificativa->SetText("segunda via ao cliente");
    j->B_Visualiza->Click();
    EXPECT_TRUE(j->getNovoBoletoGerado());
    EXPECT_EQ(boletos(), antes + 1);
    j->B_Imprime->Click();
    EXPECT_EQ(boletos(), antes + 1);   // the slip of this window is printed, not issued again
    j->Close();
  });
  j->ShowModal();
  ASSERT_EQ(ui.shell.size(), 2u);
  EXPECT_EQ(ui.shell[0].Verb, "open");
  EXPECT_EQ(ui.shell[1].Verb, "print");
  EXPECT_EQ(one("SELECT JUSTIFICATIVA FROM KOLVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 1000 "
                "ORDER BY ID_TITULO_RECEBER_BOLETO DESC").toString(),
            "segunda via ao cliente");
  for (const auto& c : ui.shell) QFile::remove(c.File);
  ui::FreeAndNil(j);
}

// An address the address check refuses, or one with a control character (a line break would add
// lines to the message's header), stops the e-mail: nothing is queued and the address is named.
TEST_F(BoletoEmail, EnderecoInvalidoNaoEnfileira) {
  const QString arquivo = Pdf("%PDF-1.4 anexo\n%%EOF\n");
  const QString casos[] = {"contas@horizonte.com.br\r\nBcc: todos@fora.com", "contas@horizonte.com.br\nX", "conta\tx@horizonte.com.br",
                           "sem-arroba.com.br", "acentuação@horizonte.com.br", "a@b.c"};
  for (const QString& email : casos) {
    db::TQuery u;
    u.SQL.SetText("UPDATE KOLVA_VEN.ENTIDADE_EMAIL SET EMAIL = :EMAIL WHERE ID_ENTIDADE = 11 AND EMAIL = 'contas@horizonte.com.br'");
    u.ParamByName("EMAIL").SetAsString(email);
    u.ExecSQL();
    ui.AnswerBox(ui::mrOk, "é inválido. Corrija os e-mails do tipo Financeiro do cliente");
    EXPECT_FALSE(janela->GerarNotificacaoEnvioBoleto(1000, arquivo, true)) << email.toStdString();
    EXPECT_EQ(Notificacoes(), 0) << email.toStdString();
    // Control characters show escaped in the message.
    EXPECT_FALSE(ui.BoxTexts().last().contains(QLatin1Char('\r'))) << ui.BoxTexts().last().toStdString();
    // On behalf of the title window the refusal is the exception.
    janela->ImpressaoBoletoPelaTelaTituloReceber = true;
    EXPECT_THROW(janela->GerarNotificacaoEnvioBoleto(1000, arquivo, true), rtl::Exception);
    janela->ImpressaoBoletoPelaTelaTituloReceber = false;
    u.SQL.SetText("UPDATE KOLVA_VEN.ENTIDADE_EMAIL SET EMAIL = 'contas@horizonte.com.br' WHERE ID_ENTIDADE = 11 AND EMAIL = :EMAIL");
    u.ParamByName("EMAIL").SetAsString(email);
    u.ExecSQL();
  }
  EXPECT_TRUE(ui.BoxTexts().first().contains("\\x0d\\x0a")) << ui.BoxTexts().first().toStdString();
  EXPECT_TRUE(janela->GerarNotificacaoEnvioBoleto(1000, arquivo, true));
  EXPECT_EQ(Notificacoes(), 1);
}

namespace {
class BoletoEmailDemo : public ErpUiTest {};
}  // namespace

// The demo data as it is lets the slip e-mail be tried: company 1 mails its slips and client 1 (title
// 1000) has a financial address.
TEST_F(BoletoEmailDemo, TheDemoSlipOfTitle1000IsQueuedToItsClient) {
  exec("DELETE FROM KOLVA.NOTIFICACAO_ANEXO");
  exec("DELETE FROM KOLVA.NOTIFICACAO");
  auto* janela = ui::Create<TF_eDocImpressaoBoleto>(nullptr);
  EXPECT_TRUE(janela->GerarNotificacaoEnvioBoleto(1000, true));
  ui::FreeAndNil(janela);
  ASSERT_EQ(one("SELECT COUNT(*) FROM KOLVA.NOTIFICACAO").toInt(), 1);
  EXPECT_EQ(one("SELECT DESTINATARIO FROM KOLVA.NOTIFICACAO").toString(), "financeiro@bompreco.com.br");
  EXPECT_EQ(one("SELECT REMETENTE FROM KOLVA.NOTIFICACAO").toString(), "financeiro@kolva.com.br");
}

namespace {

// A copy of title 1000 (client 1, bank 237) under another key and number.
void CopiaTitulo1000(int sequencial, const char* numero, const char* valor = "VALOR") {
  erptest::exec(QStringLiteral(
           "INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
           "CODIGO_CLIENTE, SEQUENCIAL_ESPECIE_TITULO, ID_ESPECIE_COBRANCA, CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE, CODIGO_INDICE, "
           "DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, MULTA, MORA_DIARIA, ORIGEM, SITUACAO_APROVACAO) "
           "SELECT %1, '%2', CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, SEQUENCIAL_ESPECIE_TITULO, ID_ESPECIE_COBRANCA, "
           "CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO, DATA_VENCIMENTO, %3, MULTA, "
           "MORA_DIARIA, ORIGEM, SITUACAO_APROVACAO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000")
           .arg(sequencial)
           .arg(QString::fromLatin1(numero), QString::fromLatin1(valor)));
}

int Boletos(int sequencial) {
  return erptest::one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = %1").arg(sequencial))
      .toInt();
}

}  // namespace

// A title that stops the issuing of several is named, with what the call stored and queued before
// it and how many titles after it were left; nothing is output. As an exception (a refused value)
// and as the window's own error box (a title of an invoice not authorised).
TEST_F(BoletoEmail, ATitleThatStopsTheIssuingIsNamedWithWhatWasDoneBeforeIt) {
  CopiaTitulo1000(1991, "LOTE-91");
  CopiaTitulo1000(1992, "LOTE-92");
  CopiaTitulo1000(1993, "LOTE-93");
  const QString depois =
      " Antes dele, nesta emissão, 2 boletos foram gerados e gravados e 2 e-mails foram enfileirados para envio; nenhum boleto foi "
      "impresso nem aberto. 1 título seguinte não foi processado. Corrija o título e emita de novo os boletos que faltam.";
  LimpaClausulaIn(10);
  for (int t : {1000, 1991, 1992, 1993}) InsereClausulaIn(10, t);
  janela->Imprimir = 0;

  exec("UPDATE KOLVA_FIN.TITULO_RECEBER SET VALOR = 0 WHERE SEQUENCIAL_TITULO_RECEBER = 1992");
  EXPECT_EQ(FalhaDaEmissao(), "Título LOTE-92: O valor do documento (0,00) não é positivo; o boleto não pode ser gerado." + depois);
  EXPECT_EQ(Boletos(1991), 1);
  EXPECT_EQ(Boletos(1992), 0);
  EXPECT_EQ(Boletos(1993), 0);
  EXPECT_EQ(Notificacoes(), 2);
  EXPECT_TRUE(ui.shell.empty());

  // Title 1000 and 1991 issued again, then 1992 stops the call in the window's own box.
  exec("UPDATE KOLVA_FIN.TITULO_RECEBER SET VALOR = 10, SITUACAO_APROVACAO = 'P' WHERE SEQUENCIAL_TITULO_RECEBER = 1992");
  ui.AnswerBox(ui::mrOk, "Título LOTE-92: Atenção! Não é permitido gerar Boleto de Títulos a Receber originados de Notas de Saída "
                         "não autorizada!" + depois);
  EXPECT_THROW(janela->GerarBoleto("M", "I", 0, std::floor(rtl::Now()), "", true, true, false), rtl::EAbort);
  EXPECT_EQ(ui.BoxTexts().size(), 1);
  EXPECT_EQ(Boletos(1991), 2);
  EXPECT_EQ(Boletos(1993), 0);
  EXPECT_EQ(Notificacoes(), 4);
  EXPECT_TRUE(ui.shell.empty());
}

// A slip that cannot be stored stops the issuing: nothing of it stays (no slip row, no e-mail), the
// our-number it took stays with the title, and what was stored and queued before it stays, committed.
TEST_F(BoletoEmail, ASlipThatCannotBeStoredStopsTheIssuingWithWhatCameBeforeItKept) {
  CopiaTitulo1000(1991, "LOTE-91");
  CopiaTitulo1000(1992, "LOTE-92");
  CopiaTitulo1000(1993, "LOTE-93");
  // The title's own update of its typed line is refused (the our-number's update changes the number).
  ASSERT_TRUE(erptest::PlantaRecusa(*database, QStringLiteral("recusa_linha_1992"), QStringLiteral("KOLVA_FIN.TITULO_RECEBER"),
                                    QStringLiteral("UPDATE"),
                                    QStringLiteral("NEW.SEQUENCIAL_TITULO_RECEBER = 1992 AND NEW.NUMERO_TITULO_BANCO = OLD.NUMERO_TITULO_BANCO"),
                                    QStringLiteral("título bloqueado")));
  LimpaClausulaIn(10);
  for (int t : {1000, 1991, 1992, 1993}) InsereClausulaIn(10, t);
  janela->Imprimir = 0;
  const int antes1000 = Boletos(1000);
  const QString falha = FalhaDaEmissao();
  EXPECT_TRUE(falha.startsWith("Título LOTE-92: ")) << falha.toStdString();
  EXPECT_TRUE(falha.contains("título bloqueado")) << falha.toStdString();
  EXPECT_TRUE(falha.contains(" Antes dele, nesta emissão, 2 boletos foram gerados e gravados e 2 e-mails foram enfileirados "
                             "para envio; nenhum boleto foi impresso nem aberto. 1 título seguinte não foi processado."))
      << falha.toStdString();
  EXPECT_FALSE(database->InTransaction());
  EXPECT_EQ(Boletos(1000), antes1000 + 1);
  EXPECT_EQ(Boletos(1991), 1);
  EXPECT_EQ(Boletos(1992), 0);
  EXPECT_EQ(Boletos(1993), 0);
  EXPECT_EQ(Notificacoes(), 2);
  EXPECT_EQ(Anexos(), 2);
  EXPECT_FALSE(one("SELECT NUMERO_TITULO_BANCO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1992").toString().isEmpty());
  EXPECT_TRUE(one("SELECT NUMERO_TITULO_BANCO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1993").toString().isEmpty());
  EXPECT_TRUE(ui.shell.empty());
  ASSERT_TRUE(erptest::RetiraRecusa(*database, QStringLiteral("recusa_linha_1992"), QStringLiteral("KOLVA_FIN.TITULO_RECEBER")));
}

// The range's window shows in the middle of an issuing with the titles before it committed and no
// transaction open, so no other desk waits on a window; the issuing then goes on with the rest.
TEST_F(BoletoEmail, TheOurNumberRangeWindowShowsWithNothingHeld) {
  CopiaTitulo1000(1991, "LOTE-91");
  CopiaTitulo1000(1992, "LOTE-92");
  // Bank 237 numbers its own slips from 2500: the range ends at the first of the two.
  exec("UPDATE KOLVA_FIN.CONTA_CORRENTE SET NOSSO_NUMERO_FIM = 2501 WHERE SEQUENCIAL_CONTA_CORRENTE = 1");
  LimpaClausulaIn(10);
  InsereClausulaIn(10, 1991);
  InsereClausulaIn(10, 1992);
  janela->Imprimir = 0;
  QList<bool> emTransacao;
  QList<int> gravadosAntes;
  const auto aviso = [&](ui::TForm& f) {
    emTransacao << database->InTransaction();
    gravadosAntes << Boletos(1991);
    dynamic_cast<TF_MensagemNossoNumero&>(f).B_Sair->click();
  };
  ui.OnModal("F_MensagemNossoNumero", aviso);   // one window for each title
  ui.OnModal("F_MensagemNossoNumero", aviso);
  EXPECT_TRUE(janela->GerarBoleto("M", "I", 0, std::floor(rtl::Now()), "", true, true, false));
  EXPECT_EQ(emTransacao, QList<bool>({false, false}));
  EXPECT_EQ(gravadosAntes, QList<int>({0, 1}));
  EXPECT_FALSE(database->InTransaction());
  EXPECT_EQ(Boletos(1991), 1);
  EXPECT_EQ(Boletos(1992), 1);
  EXPECT_EQ(Notificacoes(), 2);
  for (const auto& c : ui.shell) QFile::remove(c.File);
}

// A notification that cannot be queued in the middle of an issuing shows its message with the titles
// before it and its own slip committed and no transaction open; the issuing goes on with the rest,
// and nothing of the failed notification stays.
TEST_F(BoletoEmail, ANotificationThatFailsMidIssuingShowsItsMessageWithNothingHeld) {
  CopiaTitulo1000(1991, "LOTE-91");
  CopiaTitulo1000(1992, "LOTE-92");
  CopiaTitulo1000(1993, "LOTE-93");
  ASSERT_TRUE(erptest::PlantaRecusa(*database, QStringLiteral("recusa_aviso_1992"), QStringLiteral("KOLVA.NOTIFICACAO"),
                                    QStringLiteral("INSERT"), QStringLiteral("NEW.CHAVE = '1992'"), QStringLiteral("fila bloqueada")));
  LimpaClausulaIn(10);
  for (int t : {1991, 1992, 1993}) InsereClausulaIn(10, t);
  janela->Imprimir = 0;
  QList<bool> emTransacao;
  QList<int> gravados;
  const auto caixa = ui::Seams().MessageBox;
  ui::Seams().MessageBox = [&](const ui::TMessageBox& b) {
    emTransacao << database->InTransaction();
    gravados << Boletos(1991) + Boletos(1992);
    return caixa(b);
  };
  ui.AnswerBox(ui::mrOk, "Erro ao gerar Notificação. Erro: ORA-20001: fila bloqueada");
  EXPECT_TRUE(janela->GerarBoleto("M", "I", 0, std::floor(rtl::Now()), "", true, true, false));
  ui::Seams().MessageBox = caixa;
  EXPECT_EQ(emTransacao, QList<bool>({false}));
  EXPECT_EQ(gravados, QList<int>({2}));
  EXPECT_FALSE(database->InTransaction());
  EXPECT_EQ(Boletos(1993), 1);
  EXPECT_EQ(Notificacoes(), 2);
  EXPECT_EQ(Anexos(), 2);
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA.NOTIFICACAO WHERE CHAVE = '1992'").toInt(), 0);
  EXPECT_EQ(ui.shell.size(), 1u);   // the three slips merged and output
  for (const auto& c : ui.shell) QFile::remove(c.File);
  ASSERT_TRUE(erptest::RetiraRecusa(*database, QStringLiteral("recusa_aviso_1992"), QStringLiteral("KOLVA.NOTIFICACAO")));
}

// Issuing many slips shows its progress, title by title under the busy cursor, and the clerk may stop
// it between two titles: the slips stored and the e-mails queued before stay, the rest is not done,
// nothing is output, and the clerk is told so.
TEST_F(BoletoEmail, TheBatchShowsItsProgressAndStopsBetweenTitlesWhenTheClerkCancels) {
  CopiaTitulo1000(1991, "LOTE-91");
  CopiaTitulo1000(1992, "LOTE-92");
  CopiaTitulo1000(1993, "LOTE-93");
  LimpaClausulaIn(10);
  for (int t : {1000, 1991, 1992, 1993}) InsereClausulaIn(10, t);
  janela->Imprimir = 0;
  QStringList passos;
  bool sempreOcupado = true;
  ui::TProgress::Watcher() = [&](ui::TProgress& p) {
    passos << p.Text() + QStringLiteral(" ") + p.CountText();
    sempreOcupado = sempreOcupado && ui::TBusyCursor::Showing() && p.Cancellable();
    if (p.Done() == 2) p.Cancel();
  };
  ui.AnswerBox(ui::mrOk, "Emissão dos boletos interrompida: 2 boletos foram gerados e gravados e 2 e-mails foram enfileirados "
                         "para envio; 2 títulos não foram processados, e nenhum boleto foi impresso nem aberto. Emita de novo "
                         "os boletos que faltam.");
  bool resultado = true;
  ui::SafeCall([&] { resultado = janela->GerarBoleto("M", "I", 0, std::floor(rtl::Now()), "", true, true, false); });
  ui::TProgress::Watcher() = nullptr;
  EXPECT_FALSE(resultado);
  EXPECT_EQ(passos, QStringList({"Emitindo os boletos... 0 de 4", "Emitindo os boletos... 1 de 4", "Emitindo os boletos... 2 de 4"}));
  EXPECT_TRUE(sempreOcupado);
  EXPECT_EQ(Boletos(1991), 1);
  EXPECT_EQ(Boletos(1992), 0);
  EXPECT_EQ(Boletos(1993), 0);
  EXPECT_EQ(Notificacoes(), 2);
  EXPECT_TRUE(ui.shell.empty());
}

// Slips whose client's address is refused are still stored and output; the e-mails that did not go
// are told once, in one box at the end, each title named.
TEST_F(BoletoEmail, EMailsNotSentAreToldOnceForTheWholeIssuing) {
  CopiaTitulo1000(1991, "LOTE-91");
  exec("UPDATE KOLVA_VEN.ENTIDADE_EMAIL SET EMAIL = 'sem-arroba.com.br' WHERE ID_ENTIDADE = 11 AND EMAIL = 'contas@horizonte.com.br'");
  const int antes = Boletos(1000);
  LimpaClausulaIn(10);
  InsereClausulaIn(10, 1000);
  InsereClausulaIn(10, 1991);
  janela->Imprimir = 0;
  ui.AnswerBox(ui::mrOk, "2 boletos não foram enviados por e-mail, porque o e-mail do cliente é inválido (os boletos foram gerados e gravados):");
  EXPECT_TRUE(janela->GerarBoleto("M", "I", 0, std::floor(rtl::Now()), "", true, true, false));
  ASSERT_EQ(ui.BoxTexts().size(), 1);
  const QString texto = ui.BoxTexts().first();
  EXPECT_TRUE(texto.contains("título LOTE-91: e-mail \"sem-arroba.com.br\"")) << texto.toStdString();
  EXPECT_TRUE(texto.contains("Corrija os e-mails do tipo Financeiro desses clientes e envie os boletos de novo.")) << texto.toStdString();
  EXPECT_EQ(texto.count("título "), 2) << texto.toStdString();
  EXPECT_EQ(Boletos(1000), antes + 1);
  EXPECT_EQ(Boletos(1991), 1);
  EXPECT_EQ(Notificacoes(), 0);
  ASSERT_EQ(ui.shell.size(), 1u);
  for (const auto& c : ui.shell) QFile::remove(c.File);
}
