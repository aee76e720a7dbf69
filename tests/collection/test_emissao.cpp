// Issuing slips end to end on the embedded demo database: selection, our-number, mapping, guard,
// PDF, storage and the merged output, with the files read back.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "collection/u_edoc_impressao_boleto.h"
#include "collection/u_servicos_cobranca.h"
#include "collection/u_rel_divergencia_homologacao.h"
#include <QCoreApplication>
#include <QDir>
#include "core/rotinas.h"
#include "core/u_kolva.h"
#include "core/u_kolva_sys.h"
#include "platform/rtl/datetime.h"
#include "tests/collection/qstring_print.h"
#include "tests/common/erp_test_db.h"

namespace {

QString TextoPdf(const QString& arquivo) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
  if (!p.waitForFinished(30000)) return QString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

class Emissao : public ErpUiTest {
 protected:
  void SetUp() override {
    ErpUiTest::SetUp();
    janela = ui::Create<TF_eDocImpressaoBoleto>(nullptr);
  }
  void TearDown() override {
    ui::FreeAndNil(janela);
    ErpUiTest::TearDown();
  }
  TF_eDocImpressaoBoleto* janela = nullptr;
};

}  // namespace

TEST_F(Emissao, UmBoletoDoComecoAoFim) {
  LimpaClausulaIn(10);
  InsereClausulaIn(10, 1000);
  janela->Imprimir = 0;
  const double antes = one("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 1000").toFloat();
  ASSERT_TRUE(janela->GerarBoleto("M", "I", 0, std::floor(rtl::Now()), "primeira via", true, false, false));

  db::TQuery q;
  q.SQL.SetText("SELECT NOME_ARQUIVO, ORIGEM, JUSTIFICATIVA, LINHA_DIGITAVEL, VALOR_BOLETO, BOLETO_IMPRESSO "
                "FROM KOLVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 1000 ORDER BY ID_TITULO_RECEBER_BOLETO DESC");
  q.Open();
  ASSERT_EQ(q.RecordCount(), antes + 1);
  EXPECT_EQ(q.FieldByName("ORIGEM").AsString(), "M");
  EXPECT_EQ(q.FieldByName("JUSTIFICATIVA").AsString(), "primeira via");
  EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_BOLETO").AsFloat(), 1500.0);
  const QString linha = q.FieldByName("LINHA_DIGITAVEL").AsString();
  QString digitos;
  for (QChar c : linha)
    if (c.isDigit()) digitos += c;
  ASSERT_EQ(digitos.size(), 47) << linha.toStdString();
  EXPECT_TRUE(ValidaLinhaDigitavel(digitos)) << linha.toStdString();
  EXPECT_TRUE(digitos.startsWith("2379"));   // bank 237, currency 9
  // The value in the last ten digits: 1500,00.
  EXPECT_EQ(digitos.right(10), "0000150000");
  EXPECT_EQ(one("SELECT LINHA_DIGITAVEL_BOLETO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000").toString(), linha);
  EXPECT_TRUE(q.FieldByName("BOLETO_IMPRESSO").Value().toBlob().startsWith("%PDF"));
  EXPECT_FALSE(q.FieldByName("NOME_ARQUIVO").AsString().contains('/'));

  // The merged file of the call is opened (Imprimir 0) and reads back as the slip.
  ASSERT_EQ(ui.shell.size(), 1u);
  EXPECT_EQ(ui.shell[0].Verb, "open");
  const QString texto = TextoPdf(ui.shell[0].File);
  EXPECT_TRUE(texto.contains(linha)) << texto.toStdString();
  EXPECT_EQ(janela->ztBoleto()->Sacado.Nome,
            one("SELECT C.RAZAO_SOCIAL FROM KOLVA_FIN.CLIENTE C, KOLVA_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER = 1000 "
                "AND C.CODIGO_CLIENTE = T.CODIGO_CLIENTE").toString());
  EXPECT_TRUE(texto.contains("MERCADO BOM PRE")) << texto.toStdString();
  EXPECT_TRUE(texto.contains("044.555.666/0001-20")) << texto.toStdString();
  EXPECT_TRUE(texto.contains("NF1001-01")) << texto.toStdString();
  QFile::remove(ui.shell[0].File);
}

TEST_F(Emissao, SemTitulosFalha) {
  LimpaClausulaIn(10);
  janela->ImpressaoBoletoPelaTelaTituloReceber = true;
  try {
    janela->GerarBoleto("M", "I", 0, std::floor(rtl::Now()), "", true, false, false);
    FAIL() << "sem exceção";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.message(), "Não há boletos a serem impressos!");
  }
  // Without the title window the message is an error box, then the silent abort.
  janela->ImpressaoBoletoPelaTelaTituloReceber = false;
  ui.AnswerBox(ui::mrOk, "Não há boletos a serem impressos!");
  EXPECT_THROW(janela->GerarBoleto("M", "I", 0, std::floor(rtl::Now()), "", true, false, false), rtl::EAbort);
}

// A title whose value is not positive gets no slip: refused with the value, before it takes an
// our-number, with nothing stored.
TEST_F(Emissao, ValorNaoPositivoRecusaOBoleto) {
  const QString nossoNumero = "SELECT NVL(NUMERO_TITULO_BANCO, '-') FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000";
  const QString boletos = "SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 1000";
  const struct {
    const char* valor;
    const char* mensagem;
  } casos[] = {
      {"0", "O valor do documento (0,00) não é positivo; o boleto não pode ser gerado."},
      {"0.004", "O valor do documento (0,00) não é positivo; o boleto não pode ser gerado."},
      {"-5", "O valor do documento (-5,00) é negativo; o boleto não pode ser gerado."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.valor);
    exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_RECEBER SET VALOR = %1 WHERE SEQUENCIAL_TITULO_RECEBER = 1000").arg(c.valor));
    const QString numero = one(nossoNumero).toString();
    const auto antes = one(boletos).toInt();
    LimpaClausulaIn(10);
    InsereClausulaIn(10, 1000);
    try {
      janela->GerarBoleto("M", "I", 0, std::floor(rtl::Now()), "", true, false, false);
      ADD_FAILURE() << "sem exceção";
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.message(), QString::fromUtf8(c.mensagem));
    }
    EXPECT_EQ(one(nossoNumero).toString(), numero);
    EXPECT_EQ(one(boletos).toInt(), antes);
    EXPECT_TRUE(ui.shell.empty());
  }
}

TEST_F(Emissao, DivergenciaDeHomologacaoRecusaOBoleto) {
  // Bradesco's configuration (species 1, account 1) is homologated with no key recorded: any key differs.
  LimpaClausulaIn(10);
  InsereClausulaIn(10, 1000);
  janela->ImpressaoBoletoPelaTelaTituloReceber = true;
  const double antes = one("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 1000").toFloat();
  ui.AnswerBox(ui::mrOk, "Houve Alteração na quantidade de registro");
  ui.AnswerBox(ui::mrOk, "Chave inválida!");
  QString relatorio;
  ui.OnModal("F_Preview", [&](ui::TForm& f) {
    auto* janelaRelatorio = dynamic_cast<TF_Rel_DivergenciaHomologacao*>(f.Owner());
    ASSERT_NE(janelaRelatorio, nullptr);
    const QString pdf = QDir::temp().filePath(QStringLiteral("divergencia-%1.pdf").arg(QCoreApplication::applicationPid()));
    janelaRelatorio->ppR_DivergenciaHomologacao->ExportToPdf(pdf);
    relatorio = TextoPdf(pdf);
    QFile::remove(pdf);
    f.Close();
  });
  // Nothing to merge on behalf of the title window: the answer is False.
  EXPECT_FALSE(janela->GerarBoleto("M", "I", 0, std::floor(rtl::Now()), "", true, false, false));
  EXPECT_TRUE(janela->VDivergenciaHomologacao);
  // The report the user saw: Letter paper, the divergence of this title and this user.
  EXPECT_TRUE(relatorio.contains("Divergências Homologação Boleto")) << relatorio.toStdString();
  EXPECT_TRUE(relatorio.contains("ALTERAÇÃO NA QUANTIDADE")) << relatorio.toStdString();
  EXPECT_TRUE(relatorio.contains("COMPÕEM A CHAVE")) << relatorio.toStdString();
  EXPECT_TRUE(relatorio.contains("237 - BANCO BRADESCO")) << relatorio.toStdString();
  EXPECT_TRUE(relatorio.contains("1 - BOLETO BRADESCO")) << relatorio.toStdString();
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 1000").toFloat(), antes);
  EXPECT_TRUE(ui.shell.empty());
  // The title kept its new our-number.
  EXPECT_EQ(one("SELECT NUMERO_TITULO_BANCO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000").toString().isEmpty(), false);
}

// With no PDF program the clerk is told where the merged slips are: that file is in the user's private
// folder and is still there, whole, after the program has ended and its own folder has gone (as the
// next start of the program takes the folders of ended processes).
TEST_F(Emissao, SemProgramaDePdfOArquivoNomeadoFicaDepoisDoPrograma) {
  LimpaClausulaIn(10);
  InsereClausulaIn(10, 1000);
  janela->Imprimir = 0;
  std::vector<QString> entregues;
  ui::Seams().Shell = [&](const ui::TShellCall& c) {
    entregues.push_back(c.File);
    return false;
  };
  ui.AnswerBox(ui::mrOk, "Este computador não tem um programa para abrir arquivos PDF.");
  ASSERT_TRUE(janela->GerarBoleto("M", "I", 0, std::floor(rtl::Now()), "sem leitor", true, false, false));
  ASSERT_EQ(entregues.size(), 1u);
  EXPECT_EQ(QFileInfo(entregues[0]).fileName(), "Merge.pdf");
  ASSERT_FALSE(ui.boxes.empty());
  const QString texto = ui.boxes.back().PlainText();
  const QString marca = "O boleto foi gravado em:\n";
  ASSERT_TRUE(texto.contains(marca)) << texto.toStdString();
  const QString nomeado = texto.mid(texto.indexOf(marca) + marca.size()).section('\n', 0, 0);
  EXPECT_EQ(nomeado, PastaTemporariaPrivada() + "Merge.pdf") << texto.toStdString();
  EXPECT_TRUE(texto.contains("também depois que o programa for fechado")) << texto.toStdString();

  // The program ends: its folder is emptied and then taken away.
  const QString propria = PastaTemporariaProcesso();
  EsvaziaPastaTemporariaProcesso();
  QDir(propria).removeRecursively();
  ASSERT_TRUE(QFileInfo::exists(nomeado));
  const QString linha = one("SELECT LINHA_DIGITAVEL FROM KOLVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 1000 "
                            "ORDER BY ID_TITULO_RECEBER_BOLETO DESC").toString();
  EXPECT_TRUE(TextoPdf(nomeado).contains(linha)) << linha.toStdString();
  QFile::remove(nomeado);
}

TEST_F(Emissao, OsServicosDoTituloEmitemPelaJanela) {
  InstalaServicosCobrancaBoleto();
  // Bradesco's configuration back in homologation: the slip records its key and warns.
  exec("UPDATE KOLVA_FIN.HOMOLOGACAO_BOLETO SET HOMOLOGADO = 0 WHERE ID_HOMOLOGACAO_BOLETO = 1");
  ui.AnswerBox(ui::mrOk, "Conta Corrente em Homologação!");
  const int antes = ServicosCobranca().QuantidadeBoletos(1000);
  EXPECT_TRUE(ServicosCobranca().ImprimeBoleto(1000));
  EXPECT_EQ(ServicosCobranca().QuantidadeBoletos(1000), antes + 1);
  // The demo user views documents: the merged slip is opened.
  ASSERT_EQ(ui.shell.size(), 1u);
  EXPECT_EQ(ui.shell[0].Verb, "open");
  QFile::remove(ui.shell[0].File);
  EXPECT_FALSE(one("SELECT CHAVE_BOLETO FROM KOLVA_FIN.HOMOLOGACAO_BOLETO WHERE ID_HOMOLOGACAO_BOLETO = 1").isNull());
  InstalaServicosCobranca(nullptr);
}

TEST_F(Emissao, RelatorioDeDivergenciasPorRotuloEDoUsuario) {
  auto insere = [&](int titulo, const char* usuario, const char* campo) {
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO (SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA, "
                        "SEQUENCIAL_TITULO_RECEBER, USUARIO, CAMPO_ALTERADO, VALOR_ANTIGO, VALOR_NOVO) VALUES (1, 1, %1, %2, '%3', 'velho', 'novo')")
             .arg(titulo)
             .arg(QString::fromLatin1(usuario))
             .arg(QString::fromUtf8(campo)));
  };
  insere(1000, "USER", "Multa");          // written first, in key order
  insere(1000, "USER", "Carteira");
  insere(1000, "'MARIA'", "Aceite");      // another user's run
  insere(9999, "USER", "Dias Protesto");  // a title that no longer exists
  QString texto;
  ui.OnModal("F_Preview", [&](ui::TForm& f) {
    auto* r = dynamic_cast<TF_Rel_DivergenciaHomologacao*>(f.Owner());
    ASSERT_NE(r, nullptr);
    const QString pdf = QDir::temp().filePath(QStringLiteral("divergencias-%1.pdf").arg(QCoreApplication::applicationPid()));
    r->ppR_DivergenciaHomologacao->ExportToPdf(pdf);
    texto = TextoPdf(pdf);
    QFile::remove(pdf);
    f.Close();
  });
  auto* relatorio = ui::Create<TF_Rel_DivergenciaHomologacao>(nullptr);
  relatorio->Pr_ImprimeDivergenciaHomologacao();
  EXPECT_FALSE(relatorio->Q_DivergenciaHomologacaoBoleto->Active());
  ui::FreeAndNil(relatorio);
  ASSERT_TRUE(texto.contains("Carteira")) << texto.toStdString();
  EXPECT_LT(texto.indexOf("Carteira"), texto.indexOf("Multa"));
  EXPECT_FALSE(texto.contains("Aceite"));
  EXPECT_FALSE(texto.contains("Dias Protesto"));
  EXPECT_TRUE(texto.contains("Usuário:KOLVA")) << texto.toStdString();
}
