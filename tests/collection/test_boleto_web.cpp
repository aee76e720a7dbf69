// The web slip service: the JSON of the field map, and the client against the loopback service of
// the test kit (registration, state, print, PDF download), with its headers, its settings and the
// slip window of one title that drives it.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "collection/boleto_web.h"
#include "collection/boleto_web_json.h"
#include "collection/u_titulo_receber_novo_detalhe_boleto.h"
#include "core/u_kolva.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "tests/collection/qstring_print.h"
#include "tests/collection/servico_boleto_falso.h"
#include "tests/common/erp_test_db.h"

namespace {

const char kToken[] = "0123456789abcdef0123456789abcdef";

class BoletoWeb : public ErpUiTest {
 protected:
  void SetUp() override {
    ErpUiTest::SetUp();
    qputenv("KOLVA_BOLETO_WEB_URL", servico.Servico.Endereco().toUtf8());
    qputenv("KOLVA_BOLETO_WEB_URL_IMPRESSAO", (servico.Impressao.Endereco() + "/").toUtf8());
    qputenv("KOLVA_BOLETO_WEB_CNPJ_SH", "11222333000181");
    qputenv("KOLVA_BOLETO_WEB_TOKEN_SH", kToken);
    qputenv("KOLVA_BOLETO_WEB_CNPJ_CEDENTE", "44555666000199");
    qputenv("KOLVA_BOLETO_WEB_TEMPO_LIMITE", "1");
    collection::DefineEsperaBoletoWeb([this](int ms) { esperas.push_back(ms); });
    // Title 1000's account sends its slips through the service.
    exec("UPDATE KOLVA_FIN.CONTA_CORRENTE SET TIPO_REMESSA = 'PM', OBSERVACAO_BOLETO = 'Não receber após o vencimento. "
         "Multa de R$ <valor_multa>.', UTILIZA_OBSERVACAO_BOLETO = 1 WHERE SEQUENCIAL_CONTA_CORRENTE = 1");
  }
  void TearDown() override {
    collection::DefineEsperaBoletoWeb(nullptr);
    for (const char* v : {"KOLVA_BOLETO_WEB_URL", "KOLVA_BOLETO_WEB_URL_IMPRESSAO", "KOLVA_BOLETO_WEB_CNPJ_SH", "KOLVA_BOLETO_WEB_TOKEN_SH",
                          "KOLVA_BOLETO_WEB_CNPJ_CEDENTE", "KOLVA_BOLETO_WEB_TEMPO_LIMITE"})
      qunsetenv(v);
    ErpUiTest::TearDown();
  }
  // The web service's rows of a title, as the slip window opens them.
  void AbreTitulo(double titulo) {
    titulos.SQL.SetText(SqlParametrosPlugBoleto());
    titulos.ParamByName("TITULO_RECEBER").SetAsFloat(titulo);
    titulos.ParamByName("OPCAO_VALOR").SetValue(0);
    titulos.ParamByName("DATA_BASE").SetValue(rtl::Variant::fromDateTime(std::floor(rtl::Now())));
    titulos.Open();
    observacao.SQL.SetText(SqlObsBanco());
    solicita.SQL.SetText(SqlSolicitaPlugBoleto());
    solicita.ParamByName("TITULO_RECEBER").SetAsFloat(titulo);
    solicita.Open();
  }
  // Every text a user or a log could see.
  QStringList Textos() const {
    QStringList t = ui.BoxTexts();
    for (const QString& e : ui.errors) t << e;
    return t;
  }

  TServicoBoletoFalso servico;
  std::vector<int> esperas;
  db::TQuery titulos, observacao, solicita;
};

QJsonObject Objeto(const QString& json) { return QJsonDocument::fromJson(json.toUtf8()).object(); }

}  // namespace

// A known title row (literal values) goes out member by member as the map says.
TEST_F(BoletoWeb, JsonDeUmTituloConhecido) {
  db::TQuery t;
  t.SQL.SetText(QString::fromUtf8(
      "SELECT 7 SEQUENCIAL_TITULO_RECEBER, 'Pagável em qualquer banco' LOCAL_PAGAMENTO, '12345' CONTA_CORRENTE_DEFAULT, "
      "'6' DIGITO_CONTA_CORRENTE_DEFAULT, 1 ID_ESPECIE_COBRANCA, 237 CODIGO_BANCO, '11222333000181' CNPJ_CLIENTE, "
      "'ÁGUA CLARA ÇÃO' NOME_CLIENTE, 'Brasil' SacadoEnderecoPais, TO_DATE('05/03/2026', 'DD/MM/YYYY') DATA_VENCIMENTO, "
      "'00000002491' NUMERO_TITULO_BANCO, 1234.5 VALOR, 2.5 MULTA, 0 DESCONTO_ABATIMENTO, 0 VALOR_MULTA, 0 DIAS_PROTESTO, "
      "1 CODIGO_BANCO_X FROM DUAL"));
  t.Open();
  observacao.SQL.SetText("SELECT CAST(NULL AS VARCHAR2(10)) OBSERVACAO_BOLETO FROM DUAL");
  const QJsonArray a = QJsonDocument::fromJson(collection::MontaJSONTitulos(collection::MapaTitulos(), t, observacao).toUtf8()).array();
  ASSERT_EQ(a.size(), 1);
  const QJsonObject o = a.at(0).toObject();
  EXPECT_EQ(o.size(), 58);   // every member of the map, none from the blank observation
  const std::pair<const char*, QString> esperados[] = {
      {"TituloLocalPagamento", "Pagável em qualquer banco"},
      {"CedenteContaNumero", "12345"},
      {"CedenteContaNumeroDV", "6"},
      {"CedenteConvenioNumero", "1"},
      {"CedenteContaCodigoBanco", "237"},
      {"SacadoCPFCNPJ", "11222333000181"},
      {"SacadoNome", "AGUA CLARA ÇÃO"},     // only the capital A with acute accent changes
      {"SacadoEnderecoPais", "Brasil"},
      {"SacadoTelefone", ""},               // no column: the text default
      {"TituloDataVencimento", "05/03/2026"},
      {"TituloNossoNumero", "00000002491"},
      {"TituloValor", "1.234,50"},          // thousands and two decimals in the library's separators
      {"TituloValorMultaTaxa", "2,5"},
      {"TituloCodDesconto", ""},
  };
  for (const auto& [membro, valor] : esperados) EXPECT_EQ(o.value(membro).toString(), valor) << membro;
  EXPECT_TRUE(o.value("TituloValor").isString());

  db::TQuery semColuna;
  semColuna.SQL.SetText("SELECT 1 X FROM DUAL");
  semColuna.Open();
  const QJsonObject p = Objeto(collection::MontaJSONImpressao(semColuna, collection::MapaImpressao(), {"a1", "b_2"}));
  EXPECT_EQ(p.value("TipoImpressao").toInt(-1), 0);
  EXPECT_EQ(p.value("Boletos").toArray(), QJsonArray({"a1", "b_2"}));
}

// Each JSON type, with its column present and missing.
TEST_F(BoletoWeb, RenderizacaoPorTipo) {
  using T = collection::TJSONTipoCampo;
  db::TQuery d;
  d.SQL.SetText("SELECT TO_DATE('05/03/2026 13:45:10', 'DD/MM/YYYY HH24:MI:SS') DH, CAST(NULL AS DATE) NADA, B.CODIGO_BANCO INTEIRO, "
                "2.5 REAL, 1 VERDADE, 'x' TEXTO FROM KOLVA_FIN.BANCO B WHERE B.CODIGO_BANCO = 7 + 230");
  d.Open();
  struct Caso {
    const char* coluna;
    T tipo;
    QJsonValue esperado;   // Undefined: the member is left out
  } casos[] = {
      {"DH", T::tpDate, "05-03-2026"},
      {"DH", T::tpDateTime, "05-03-2026T13:45:10.000"},
      {"NADA", T::tpDate, QJsonValue::Null},
      {"FALTA", T::tpDateTime, QJsonValue::Null},
      {"INTEIRO", T::tpInteger, 237},
      {"FALTA", T::tpInteger, 0},
      {"VERDADE", T::tpBoolean, true},
      {"FALTA", T::tpBoolean, false},
      {"REAL", T::tpNumeric, "2,5"},
      {"INTEIRO", T::tpNumeric, 237},   // a whole-number column: a JSON number
      {"TEXTO", T::tpNumeric, QJsonValue::Undefined},
      {"FALTA", T::tpNumeric, 0},
      {"TEXTO", T::tpMoney, QJsonValue::Undefined},
      {"FALTA", T::tpMoney, 0},
      {"FALTA", T::tpString, ""},
  };
  for (const Caso& c : casos) {
    QJsonObject o;
    collection::RenderizaEntrada(collection::TDeDadosParaJSON(c.coluna, c.tipo, "M"), d, o);
    EXPECT_EQ(o.value("M"), c.esperado) << c.coluna << " " << static_cast<int>(c.tipo) << " " << QJsonDocument(o).toJson().toStdString();
  }
}

TEST_F(BoletoWeb, MensagensDaObservacao) {
  const QString noventa = QString(89, QLatin1Char('x')) + ".";
  struct Caso {
    QString observacao;
    QStringList esperadas;
  } casos[] = {
      {"Não receber após.\r\nCobrar multa ação. Sem ponto final", {"Nao receber apos.", "Cobrar multa acao."}},
      {noventa, {QString(70, QLatin1Char('x'))}},
      {"1. 2. 3. 4. 5. 6. 7. 8. 9. 10.", {"1.", "2.", "3.", "4.", "5.", "6.", "7.", "8."}},
      {"   ", {}},
      {"Preço € 5.", {"Preco ? 5."}},
  };
  for (const Caso& c : casos) {
    QStringList m = collection::MensagensObservacao(c.observacao);
    while (!m.isEmpty() && m.last().isEmpty()) m.removeLast();
    EXPECT_EQ(m, c.esperadas) << c.observacao.toStdString();
  }
  collection::TDadosObservacaoWeb d;
  d.TemNota = d.TemTitulo = true;
  d.NotaSaida = "1001";
  EXPECT_EQ(collection::SubstituiObservacaoWeb("NF <numero nota>.<valor abatimento> Pedido <numero pedido>. <dias protesto>", d, 0, 3, 5),
            "NF 1001. Pedido <numero pedido>. Sujeito a Protesto após 5 dias do Vencimento");
  EXPECT_EQ(collection::SubstituiObservacaoWeb("<valor abatimento>", d, 1234.5, 0, 0),
            " Conceder Abatimento de R$1.234,50 sobre o Valor do Título");
}

TEST_F(BoletoWeb, LeituraTolerante) {
  EXPECT_EQ(collection::AspasEmTextosSoltos(R"({"a":[abc, 12, true, "x,y", d-1],"b":"[z]"})"),
            R"({"a":["abc", 12, true, "x,y", "d-1"],"b":"[z]"})");
}

// A registered title: the requests as sent, the integration id and remittance type stored.
TEST_F(BoletoWeb, RegistroComSucessoCabecalhosECorpo) {
  exec("UPDATE KOLVA_FIN.CLIENTE SET RAZAO_SOCIAL = 'João Ltda' WHERE CODIGO_CLIENTE = 1");
  AbreTitulo(1000);
  collection::EnviaBoletos(titulos, observacao, nullptr);
  ASSERT_EQ(servico.Servico.Requisicoes.size(), 1u);
  const testkit::TRequisicaoHttp& r = servico.Servico.Requisicoes[0];
  EXPECT_EQ(r.Metodo, "POST");
  EXPECT_EQ(r.Caminho, "/api/v1/boletos/lote");
  EXPECT_EQ(r.Cabecalho("Content-Type"), "application/json");
  EXPECT_EQ(r.Cabecalho("Authorization"), "Basic Og==");
  EXPECT_EQ(r.CabecalhoBruto("cnpj-sh"), "  11222333000181");
  EXPECT_EQ(r.CabecalhoBruto("token-sh"), QByteArray(" ") + kToken);
  EXPECT_EQ(r.CabecalhoBruto("cnpj-cedente"), " 44555666000199");
  // windows-1252, not UTF-8: the "ã" of the payer's name is one byte.
  EXPECT_TRUE(r.Corpo.contains("\xe3"));
  EXPECT_FALSE(r.Corpo.contains("\xc3\xa3"));
  const QJsonArray corpo = QJsonDocument::fromJson(servico.CorposRegistro[0].toUtf8()).array();
  ASSERT_EQ(corpo.size(), 1);
  EXPECT_EQ(corpo[0].toObject().value("TituloMensagem01").toString(), "Nao receber apos o vencimento.");
  EXPECT_EQ(corpo[0].toObject().value("TituloMensagem02").toString(), "Multa de R$ 30,00.");
  EXPECT_EQ(corpo[0].toObject().value("TituloValor").toString(), "1.500,00");
  EXPECT_EQ(one("SELECT ID_INTEGRACAO_PLUGBOLETO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000").toString(), "Ab-1_x");
  EXPECT_EQ(one("SELECT TIPO_REMESSA FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000").toString(), "PM");
  EXPECT_TRUE(ui.boxes.empty());
}

// Each answer of the registration: the title's state and what the user reads.
TEST_F(BoletoWeb, CadaRespostaDoRegistro) {
  using R = TServicoBoletoFalso::TRegistro;
  struct Caso {
    R registro;
    QStringList caixas;   // texts the boxes contain, in order
    QString excecao;      // part of the error that passes on
  } casos[] = {
      {R::Falha, {QString::fromUtf8("não foi incluído: CedenteContaNumero: Número inválido \"12\"")}, {}},
      // One box: the refusal and what the service said, read out of its JSON.
      {R::Status400, {QString::fromUtf8("não Gerado, Verifique os campos Cedente Conta Número, Cedente Código Banco e/ou Cedente "
                                        "Convenio Número. Campos Obrigatórios. O serviço respondeu: Campos obrigatórios não informados")},
       {}},
      {R::Status403, {QString::fromUtf8("não Gerado, Número do Banco, Conta e/ou Dígito Verificador Inválidos")}, {}},
      {R::Status500, {QString::fromUtf8("não foi incluído: O serviço de boletos respondeu HTTP 500")}, {}},
      {R::IdHostil, {QString::fromUtf8("identificação inválida")}, {}},
      {R::Lento, {}, QString::fromUtf8("não respondeu no tempo limite de 1 s")},
      {R::Malformado, {}, QString::fromUtf8("não é um JSON válido")},
  };
  AbreTitulo(1000);
  for (const Caso& c : casos) {
    servico.Registro = c.registro;
    for (const QString& t : c.caixas) ui.AnswerBox(ui::mrOk, t);
    QString erro;
    try {
      collection::EnviaBoletos(titulos, observacao, nullptr);
    } catch (const rtl::Exception& e) {
      erro = e.message();
    }
    if (c.excecao.isEmpty()) EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
    else EXPECT_TRUE(erro.contains(c.excecao)) << erro.toStdString();
    EXPECT_FALSE(erro.contains(kToken));
    EXPECT_TRUE(one("SELECT ID_INTEGRACAO_PLUGBOLETO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000").isNull())
        << static_cast<int>(c.registro);
    for (const QString& t : Textos()) {
      EXPECT_FALSE(t.contains(kToken)) << t.toStdString();
      EXPECT_FALSE(t.contains(u'{') || t.contains("\"_")) << t.toStdString();   // no JSON shown
    }
    EXPECT_EQ(ui.boxes.size(), static_cast<size_t>(c.caixas.size()));
    ui.boxes.clear();
  }
}

// A refusal whose text echoes the token shows the refusal but not the token, in a box or in the log.
TEST_F(BoletoWeb, RecusaQueEcoaOTokenNaoOMostra) {
  AbreTitulo(1000);
  servico.Servico.Responde = [](const testkit::TRequisicaoHttp& r) {
    return testkit::TRespostaHttp{
        200, (R"({"_dados":{"_sucesso":[],"_falha":[{"_erro":{"erros":{"token":"recusado )" + r.Cabecalho("token-sh") + R"("}}}]}})")};
  };
  ui.AnswerBox(ui::mrOk, "recusado");
  collection::EnviaBoletos(titulos, observacao, nullptr);
  ui::TMemo log(nullptr, "log");
  collection::EnviaBoletos(titulos, observacao, &log);
  QStringList textos = Textos();
  textos << log.toPlainText();
  ASSERT_EQ(textos.size(), 2);
  for (const QString& t : textos) {
    EXPECT_TRUE(t.contains("recusado")) << t.toStdString();
    EXPECT_FALSE(t.contains(kToken)) << t.toStdString();
  }
}

// The log of a calling window: errors in red, then successes in green.
TEST_F(BoletoWeb, RegistroComLog) {
  AbreTitulo(1000);
  ui::TMemo log(nullptr, "log");
  servico.Registro = TServicoBoletoFalso::TRegistro::Status403;
  collection::EnviaBoletos(titulos, observacao, &log);
  servico.Registro = TServicoBoletoFalso::TRegistro::Sucesso;
  collection::EnviaBoletos(titulos, observacao, &log);
  const QString texto = log.toPlainText();
  EXPECT_TRUE(texto.contains("Boleto com título nosso número 00000002491 não foi incluído. ")) << texto.toStdString();
  EXPECT_TRUE(texto.contains("Número do Banco, Conta e/ou Dígito Verificador Inválidos. "));
  EXPECT_TRUE(texto.contains("Boleto com título nosso número 00000002491 foi incluído."));
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_LT(texto.indexOf("não foi incluído"), texto.indexOf(" foi incluído."));
}

// Fetch and store: the slip from the second host after the wait, once per fetch; the batch file.
TEST_F(BoletoWeb, BuscaGuardaEImprimeOLote) {
  AbreTitulo(1000);
  collection::EnviaBoletos(titulos, observacao, nullptr);
  solicita.Close();
  solicita.Open();
  auto linhas = [&] { return one("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 1000").toInt(); };
  const auto antes = linhas();
  collection::BuscaBoletos(solicita, "FINANCEIRO", "E-DOC", "primeira via do boleto");
  collection::BuscaBoletos(solicita, "FINANCEIRO", "E-DOC", "segunda");
  EXPECT_EQ(linhas(), antes + (antes == 0 ? 1 : 0));
  collection::BuscaBoletos(solicita, "GESTAO_VENDAS", "TITULOS_RECEBER", "outra via");
  db::TQuery b;
  b.SQL.SetText("SELECT NOME_ARQUIVO, BOLETO_IMPRESSO, ORIGEM, JUSTIFICATIVA, VALOR_BOLETO FROM KOLVA_FIN.TITULO_RECEBER_BOLETO "
                "WHERE SEQUENCIAL_TITULO_RECEBER = 1000 ORDER BY ID_TITULO_RECEBER_BOLETO DESC");
  b.Open();
  EXPECT_EQ(b.FieldByName("NOME_ARQUIVO").AsString(),
            "pb_" + rtl::FormatDateTime("dd-mm-yyyy", rtl::Now()) + "_Ab-1_x.pdf");
  EXPECT_EQ(b.FieldByName("BOLETO_IMPRESSO").Value().toBlob(), servico.Pdf);
  EXPECT_EQ(b.FieldByName("ORIGEM").AsString(), "A");
  EXPECT_EQ(b.FieldByName("JUSTIFICATIVA").AsString(), "outra via");
  EXPECT_DOUBLE_EQ(b.FieldByName("VALOR_BOLETO").AsFloat(), 1500.0);
  ASSERT_FALSE(servico.Impressao.Requisicoes.empty());
  EXPECT_EQ(servico.Impressao.Requisicoes.back().Caminho, "/api/v1/boletos/impressao/lote/P7x-91");
  EXPECT_EQ(esperas, std::vector<int>({5000, 5000, 5000}));

  // The batch: a file of an earlier batch is replaced; the shell opens the new one.
  const QString alvo = PastaTemporariaProcesso() + "DORVELANPlugBoleto.pdf";
  {
    QFile antigo(alvo);
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    antigo.write("antigo, bem mais comprido que o novo arquivo do lote ........................");
  }
  esperas.clear();
  EXPECT_EQ(collection::ImprimeBoletosLote(solicita, "Open", QString(), nullptr), alvo);
  QFile f(alvo);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), servico.Pdf);
  ASSERT_EQ(ui.shell.size(), 1u);
  EXPECT_EQ(ui.shell[0].Verb, "open");
  EXPECT_EQ(ui.shell[0].File, alvo);
  EXPECT_EQ(esperas, std::vector<int>({6000}));
  const QJsonObject pedido = Objeto(QString::fromUtf8(servico.Servico.Requisicoes.back().Corpo));
  EXPECT_EQ(pedido.value("Boletos").toArray(), QJsonArray({"Ab-1_x"}));
}

// A status error of the fetch passes on with its code; a body that echoes the token does not carry
// it into the message.
TEST_F(BoletoWeb, ErroDeStatusSemToken) {
  AbreTitulo(1000);
  collection::EnviaBoletos(titulos, observacao, nullptr);
  solicita.Close();
  solicita.Open();
  servico.Impressao.Responde = [](const testkit::TRequisicaoHttp& r) {
    return testkit::TRespostaHttp{500, "erro interno; token-sh: " + r.Cabecalho("token-sh")};
  };
  try {
    collection::BuscaBoletos(solicita, "FINANCEIRO", "TITULOS_RECEBER", "x");
    ADD_FAILURE() << "no error";
  } catch (const collection::EStatusHttp& e) {
    EXPECT_EQ(e.Codigo, 500);
    EXPECT_TRUE(e.message().contains("erro interno")) << e.message().toStdString();
    EXPECT_FALSE(e.message().contains(kToken)) << e.message().toStdString();
  }
}

TEST_F(BoletoWeb, BuscaSemIdVaziaOuComFalha) {
  AbreTitulo(1000);
  // No integration id: nothing is asked.
  collection::BuscaBoletos(solicita, "FINANCEIRO", "TITULOS_RECEBER", "x");
  EXPECT_TRUE(servico.Servico.Requisicoes.empty());
  ui.AnswerBox(ui::mrOk, "Não foi possível solicitar os Boletos");
  EXPECT_EQ(collection::ImprimeBoletosLote(solicita, "Print", QString(), nullptr), QString());

  collection::EnviaBoletos(titulos, observacao, nullptr);
  solicita.Close();
  solicita.Open();
  const auto antes = one("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER_BOLETO").toInt();
  servico.ConsultaVazia = true;
  collection::BuscaBoletos(solicita, "FINANCEIRO", "TITULOS_RECEBER", "x");
  servico.ConsultaVazia = false;
  servico.ImpressaoFalha = true;
  ui.AnswerBox(ui::mrOk, "Boleto em situação de Falha");
  ui.AnswerBox(ui::mrOk, "Conta do cedente recusada pelo banco");
  EXPECT_THROW(collection::BuscaBoletos(solicita, "FINANCEIRO", "TITULOS_RECEBER", "x"), rtl::EAbort);
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER_BOLETO").toInt(), antes);
  // A reason that echoes the token shows without it.
  servico.Motivo = QStringLiteral("recusado; token %1").arg(QString::fromLatin1(kToken));
  ui.AnswerBox(ui::mrOk, "Boleto em situação de Falha");
  ui.AnswerBox(ui::mrOk, "recusado; token");
  EXPECT_THROW(collection::BuscaBoletos(solicita, "FINANCEIRO", "TITULOS_RECEBER", "x"), rtl::EAbort);
  for (const QString& t : Textos()) EXPECT_FALSE(t.contains(kToken)) << t.toStdString();
}

// An id that is not letters, digits, "-" and "_" never reaches an address or a file name.
TEST_F(BoletoWeb, IdHostilRecusado) {
  for (const char* id : {"../x", "a b", "a&IdIntegracao=b", "", "a/b", "é"}) EXPECT_FALSE(collection::IdIntegracaoValido(id)) << id;
  EXPECT_TRUE(collection::IdIntegracaoValido("Ab-1_x"));
  AbreTitulo(1000);
  exec("UPDATE KOLVA_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = '../../x' WHERE SEQUENCIAL_TITULO_RECEBER = 1000");
  solicita.Close();
  solicita.Open();
  EXPECT_THROW(collection::BuscaBoletos(solicita, "FINANCEIRO", "TITULOS_RECEBER", "x"), rtl::Exception);
  EXPECT_THROW(collection::ImprimeBoletosLote(solicita, "Open", QString(), nullptr), rtl::Exception);
  EXPECT_TRUE(servico.Servico.Requisicoes.empty());
}

// The settings: each missing or malformed one is named, and the token's value never appears.
TEST_F(BoletoWeb, AjustesDaInstalacao) {
  struct Caso {
    const char* variavel;
    const char* valor;
  } casos[] = {{"KOLVA_BOLETO_WEB_URL", "ftp://x"},         {"KOLVA_BOLETO_WEB_URL_IMPRESSAO", ""},
               {"KOLVA_BOLETO_WEB_CNPJ_SH", "1122233300018"}, {"KOLVA_BOLETO_WEB_TOKEN_SH", "0123456789ABCDEF0123456789abcdef"},
               {"KOLVA_BOLETO_WEB_CNPJ_CEDENTE", "x"}};
  qputenv("KOLVA_SETTINGS", QDir(PastaTemporariaPrivada()).filePath("nenhum.ini").toUtf8());
  for (const Caso& c : casos) {
    const QByteArray antes = qgetenv(c.variavel);
    qputenv(c.variavel, c.valor);
    try {
      collection::ConfiguracaoBoletoWeb();
      ADD_FAILURE() << c.variavel;
    } catch (const rtl::Exception& e) {
      EXPECT_TRUE(e.message().contains(c.variavel)) << e.message().toStdString();
      EXPECT_FALSE(e.message().contains(c.valor) && *c.valor) << e.message().toStdString();
    }
    qputenv(c.variavel, antes);
  }
  qunsetenv("KOLVA_SETTINGS");
}

// The slip window of a title whose account uses the service: register, fetch, store, open.
TEST_F(BoletoWeb, JanelaDoTituloPeloServico) {
  auto* j = ui::Create<TF_Titulo_Receber_Novo_Detalhe_Boleto>(nullptr);
  j->setSequencialTitulo(1000);
  int atualizou = 0;
  j->AoGravarBoletoWeb = [&] { ++atualizou; };
  ui.OnModal("F_Titulo_Receber_Novo_Detalhe_Boleto", [&](ui::TForm&) {
    // The send button follows the company's e-mail parameter.
    EXPECT_EQ(j->B_Envia->Visible(), one("SELECT ENVIAR_EMAIL_BOLETO FROM KOLVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = 1").toInt() == 1);
    j->mmJustificativa->SetText("reimpressão pedida pelo cliente");
    j->B_Visualiza->Click();
    j->Close();
  });
  j->ShowModal();
  EXPECT_EQ(one("SELECT ID_INTEGRACAO_PLUGBOLETO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000").toString(), "Ab-1_x");
  EXPECT_EQ(one("SELECT JUSTIFICATIVA FROM KOLVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 1000 "
                "ORDER BY ID_TITULO_RECEBER_BOLETO DESC").toString(),
            "reimpressão pedida pelo cliente");
  ASSERT_EQ(ui.shell.size(), 1u);
  EXPECT_EQ(ui.shell[0].Verb, "open");
  EXPECT_EQ(atualizou, 1);
  EXPECT_FALSE(j->rdgValorDocumento->Enabled());
  ui::FreeAndNil(j);
}

// Without its our-number the title is not registered: the block's failure is reported and stops.
TEST_F(BoletoWeb, NossoNumeroQueFalhaPara) {
  exec("UPDATE KOLVA_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = '.', CODIGO_BANCO = NULL WHERE SEQUENCIAL_TITULO_RECEBER = 1000");
  exec("UPDATE KOLVA_FIN.ESPECIE_COBRANCA SET CODIGO_BANCO = NULL WHERE ID_ESPECIE_COBRANCA = 1");
  auto* j = ui::Create<TF_Titulo_Receber_Novo_Detalhe_Boleto>(nullptr);
  j->setSequencialTitulo(1000);
  j->edtDataBase->SetDate(std::floor(rtl::Now()));
  j->mmJustificativa->SetText("justificativa longa");
  ui.AnswerBox(ui::mrOk, "Não foi possível gerar o nosso número");
  EXPECT_THROW(j->B_Imprime->Click(), rtl::EAbort);
  EXPECT_TRUE(servico.Servico.Requisicoes.empty());
  ui::FreeAndNil(j);
}

TEST_F(BoletoWeb, ChecagensDaJanela) {
  auto* j = ui::Create<TF_Titulo_Receber_Novo_Detalhe_Boleto>(nullptr);
  j->setSequencialTitulo(1000);
  j->habilitaOpcaoValorDocumento(false);
  struct Caso {
    QString justificativa;
    bool aceita;
  } casos[] = {{"123456789", false}, {"1234567890", true}, {"1234\n6789", true}};
  for (const Caso& c : casos) {
    j->mmJustificativa->setPlainText(c.justificativa);
    if (!c.aceita) {
      ui.AnswerBox(ui::mrOk, "ao menos dez (10) caracteres");
      EXPECT_THROW(j->B_Imprime->Click(), rtl::EAbort);
    } else {
      // Accepted: the value option 2 check then refuses a base date before the original due date.
      j->rdgValorDocumento->SetItemIndex(2);
      j->edtDataBase->SetDate(std::floor(rtl::Now()) + 1);
      ui.AnswerBox(ui::mrOk, "A Data Base não pode ser menor que a data de vencimento!");
      EXPECT_THROW(j->B_Imprime->Click(), rtl::EAbort);
      j->rdgValorDocumento->SetItemIndex(0);
    }
  }
  // A locked base date skips the checks: the service is asked at once.
  j->habilitaOpcaoValorDocumento(true);
  j->mmJustificativa->setPlainText(QString());
  j->B_Imprime->Click();
  EXPECT_FALSE(servico.Servico.Requisicoes.empty());
  EXPECT_EQ(ui.shell.back().Verb, "print");
  ui::FreeAndNil(j);
}

// A slip PDF that is not whole (cut by a reset, an HTML page, an empty body, no end mark) is neither
// stored for the title nor saved as the batch file: the error says what came, and nothing changes.
TEST_F(BoletoWeb, SoPdfCompletoEGuardado) {
  AbreTitulo(1000);
  collection::EnviaBoletos(titulos, observacao, nullptr);
  solicita.Close();
  solicita.Open();
  const QByteArray inteiro = "%PDF-1.4\n" + QByteArray(1000, 'x') + "\n%%EOF\n";
  struct Caso {
    testkit::TRespostaHttp resposta;
    const char* diz;
  } casos[] = {
      {{200, inteiro, "application/pdf", 0, 200}, "falhou ou foi interrompida"},
      // the connection closed in order, but before the announced length came
      {{200, inteiro.left(300), "application/pdf", 0, -1, 0, inteiro.size()}, "falhou ou foi interrompida"},
      {{200, "<html><body>Manutenção</body></html>", "text/html"}, "página HTML"},
      {{200, "", "application/pdf"}, "resposta vazia"},
      {{200, "%PDF-1.4\nsem fim", "application/pdf"}, "PDF incompleto"},
  };
  const QString alvo = PastaTemporariaProcesso() + "DORVELANPlugBoleto.pdf";
  auto linhas = [&] { return one("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 1000").toInt(); };
  const int antes = linhas();
  for (const Caso& c : casos) {
    {
      QFile antigo(alvo);
      ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
      antigo.write("lote anterior");
    }
    servico.Impressao.Responde = [&](const testkit::TRequisicaoHttp&) { return c.resposta; };
    for (int vez = 0; vez < 2; ++vez) {
      try {
        if (vez == 0) collection::BuscaBoletos(solicita, "FINANCEIRO", "TITULOS_RECEBER", "x");
        else collection::ImprimeBoletosLote(solicita, "Open", QString(), nullptr);
        ADD_FAILURE() << c.diz << " aceito";
      } catch (const rtl::Exception& e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.diz))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains("JSON")) << e.message().toStdString();
      }
    }
    EXPECT_EQ(linhas(), antes) << c.diz;
    QFile f(alvo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "lote anterior") << c.diz;
  }
  EXPECT_TRUE(ui.shell.empty());
}

// An answer above its limit is refused before it is stored or shown; a long error text shows only
// its beginning.
TEST_F(BoletoWeb, RespostasGrandesDemais) {
  qputenv("KOLVA_BOLETO_WEB_TEMPO_LIMITE", "60");   // the test's server takes its time to build 32 MB
  AbreTitulo(1000);
  collection::EnviaBoletos(titulos, observacao, nullptr);
  solicita.Close();
  solicita.Open();
  const int antes = one("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER_BOLETO").toInt();
  servico.Impressao.Responde = [](const testkit::TRequisicaoHttp&) {
    return testkit::TRespostaHttp{200, "%PDF-1.4\n" + QByteArray(collection::kLimiteRespostaPdf, 'x') + "\n%%EOF\n", "application/pdf"};
  };
  try {
    collection::BuscaBoletos(solicita, "FINANCEIRO", "TITULOS_RECEBER", "x");
    ADD_FAILURE() << "PDF enorme aceito";
  } catch (const rtl::Exception& e) {
    EXPECT_TRUE(e.message().contains("passa de 32 MB")) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains("/api/v1/boletos/impressao/lote/P7x-91")) << e.message().toStdString();
  }
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER_BOLETO").toInt(), antes);

  // An error text above the limit is refused; a long one below it shows its beginning.
  servico.Servico.Responde = [](const testkit::TRequisicaoHttp&) {
    return testkit::TRespostaHttp{500, QByteArray(collection::kLimiteRespostaTexto + 1, 'e'), "text/plain"};
  };
  EXPECT_THROW(collection::BuscaBoletos(solicita, "FINANCEIRO", "TITULOS_RECEBER", "x"), rtl::Exception);
  servico.Servico.Responde = [](const testkit::TRequisicaoHttp&) {
    return testkit::TRespostaHttp{500, "Erro interno: " + QByteArray(100000, 'e'), "text/plain"};
  };
  try {
    collection::BuscaBoletos(solicita, "FINANCEIRO", "TITULOS_RECEBER", "x");
    ADD_FAILURE() << "500 aceito";
  } catch (const collection::EStatusHttp& e) {
    EXPECT_EQ(e.Codigo, 500);
    EXPECT_TRUE(e.message().contains("HTTP 500")) << e.message().left(200).toStdString();
    EXPECT_TRUE(e.message().contains("Erro interno")) << e.message().left(200).toStdString();
    EXPECT_LT(e.message().size(), 1000);
  }
}

// The time limit bounds the whole request: an answer that drips one byte at a time is cut at the
// limit, not after it came whole.
TEST_F(BoletoWeb, TempoLimiteDaRequisicaoInteira) {
  AbreTitulo(1000);
  servico.Servico.Responde = [](const testkit::TRequisicaoHttp&) {
    testkit::TRespostaHttp r{200, R"({"_dados":{"_sucesso":[{"idintegracao":"Ab-9_x","situacao":"SALVO"}],"_falha":[]}})"};
    r.GotejaMs = 100;   // about 9 s for the whole answer
    return r;
  };
  QElapsedTimer relogio;
  relogio.start();
  try {
    collection::EnviaBoletos(titulos, observacao, nullptr);
    ADD_FAILURE() << "resposta gotejada aceita";
  } catch (const rtl::Exception& e) {
    EXPECT_TRUE(e.message().contains("tempo limite de 1 s (/api/v1/boletos/lote)")) << e.message().toStdString();
  }
  EXPECT_LT(relogio.elapsed(), 5000);
  EXPECT_TRUE(one("SELECT ID_INTEGRACAO_PLUGBOLETO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000").isNull());
}

// Long work shows its progress window; its "Cancelar" ends the work at once with nothing changed.
TEST_F(BoletoWeb, ProgressoECancelamento) {
  qputenv("KOLVA_BOLETO_WEB_TEMPO_LIMITE", "60");
  AbreTitulo(1000);
  servico.Servico.Responde = [](const testkit::TRequisicaoHttp&) {
    testkit::TRespostaHttp r{200, R"({"_dados":{"_sucesso":[{"idintegracao":"Ab-9_x","situacao":"SALVO"}],"_falha":[]}})"};
    r.GotejaMs = 200;
    return r;
  };
  QString etapa;
  QTimer procura;
  QObject::connect(&procura, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible()) {
        etapa = p->labelText();
        EXPECT_EQ(p->windowModality(), Qt::ApplicationModal);
        if (auto* b = p->findChild<QPushButton*>()) b->click();
      }
  });
  procura.start(50);
  QElapsedTimer relogio;
  relogio.start();
  EXPECT_THROW(collection::EnviaBoletos(titulos, observacao, nullptr), rtl::EAbort);
  procura.stop();
  EXPECT_LT(relogio.elapsed(), 5000);
  EXPECT_TRUE(etapa.contains("Registrando o boleto 1 de 1 (nosso número 00000002491)")) << etapa.toStdString();
  EXPECT_TRUE(one("SELECT ID_INTEGRACAO_PLUGBOLETO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000").isNull());
  // The window is gone with the work.
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(qobject_cast<QProgressDialog*>(w) && w->isVisible());
}

// A connection reset during the registration is a broken connection, not a malformed answer; a
// batch print of titles none of which is registered says why.
TEST_F(BoletoWeb, MensagensVerdadeiras) {
  AbreTitulo(1000);
  servico.Servico.Responde = [](const testkit::TRequisicaoHttp&) {
    testkit::TRespostaHttp r{200, R"({"_dados":{"_sucesso":[{"idintegracao":"Ab-9_x","situacao":"SALVO"}],"_falha":[]}})"};
    r.CortaAposBytes = 20;
    return r;
  };
  try {
    collection::EnviaBoletos(titulos, observacao, nullptr);
    ADD_FAILURE() << "conexão cortada aceita";
  } catch (const rtl::Exception& e) {
    EXPECT_TRUE(e.message().contains("falhou ou foi interrompida")) << e.message().toStdString();
    EXPECT_FALSE(e.message().contains("JSON")) << e.message().toStdString();
  }
  ui.AnswerBox(ui::mrOk, "Não foi possível solicitar os Boletos: nenhum dos títulos está registrado");
  EXPECT_EQ(collection::ImprimeBoletosLote(solicita, "Print", QString(), nullptr), QString());
}

// What the clerk is told matches what was stored: a state answer about another slip stores nothing
// and the batch print says the slips were not found; a broken download names the title by its our
// number (or its key where it has none); refusals of a batch come in one box.
TEST_F(BoletoWeb, OQueSeDizEOQueFoiGravado) {
  AbreTitulo(1000);
  collection::EnviaBoletos(titulos, observacao, nullptr);
  solicita.Close();
  solicita.Open();
  auto linhas = [&] { return one("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 1000").toInt(); };
  const int antes = linhas();
  servico.ConsultaOutroId = true;
  collection::BuscaBoletos(solicita, "FINANCEIRO", "TITULOS_RECEBER", "x");
  EXPECT_EQ(linhas(), antes);
  ui.AnswerBox(ui::mrOk, QString::fromUtf8("o serviço de boletos não encontrou os boletos registrados dos títulos"));
  EXPECT_EQ(collection::ImprimeBoletosLote(solicita, "Open", QString(), nullptr), QString());
  EXPECT_TRUE(ui.shell.empty());
  servico.ConsultaOutroId = false;

  servico.Impressao.Responde = [](const testkit::TRequisicaoHttp&) {
    return testkit::TRespostaHttp{200, "<html>fora do ar</html>", "text/html"};
  };
  const QString nosso = one("SELECT NUMERO_TITULO_BANCO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000").toString();
  ASSERT_FALSE(nosso.trimmed().isEmpty());
  for (const bool comNosso : {true, false}) {
    if (!comNosso) exec("UPDATE KOLVA_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = '.' WHERE SEQUENCIAL_TITULO_RECEBER = 1000");
    solicita.Close();
    solicita.Open();
    try {
      collection::BuscaBoletos(solicita, "FINANCEIRO", "TITULOS_RECEBER", "x");
      ADD_FAILURE() << "página HTML aceita";
    } catch (const rtl::Exception& e) {
      EXPECT_TRUE(e.message().contains(comNosso ? "do boleto do título nosso número " + nosso + "; nada foi gravado"
                                                : QString("do boleto do título de chave 1000; nada foi gravado")))
          << e.message().toStdString();
    }
  }
  EXPECT_EQ(linhas(), antes);

  // Two titles refused with 400 in one registration: one box naming both.
  servico.Registro = TServicoBoletoFalso::TRegistro::Status400;
  db::TQuery dois;
  dois.SQL.SetText(SqlParametrosPlugBoleto().replace("T.SEQUENCIAL_TITULO_RECEBER = :TITULO_RECEBER",
                                                     "T.SEQUENCIAL_TITULO_RECEBER IN (1000, :TITULO_RECEBER)"));
  const double outro = one("SELECT MIN(SEQUENCIAL_TITULO_RECEBER) FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER > 1000 "
                           "AND DATA_BAIXA IS NULL").toFloat();
  dois.ParamByName("TITULO_RECEBER").SetAsFloat(outro);
  dois.ParamByName("OPCAO_VALOR").SetValue(0);
  dois.ParamByName("DATA_BASE").SetValue(rtl::Variant::fromDateTime(std::floor(rtl::Now())));
  dois.Open();
  ASSERT_EQ(dois.RecordCount(), 2);
  ui.boxes.clear();
  ui.AnswerBox(ui::mrOk, "Campos obrigatórios não informados");
  collection::EnviaBoletos(dois, observacao, nullptr);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.BoxTexts()[0].count("não Gerado"), 2) << ui.BoxTexts()[0].toStdString();
}
