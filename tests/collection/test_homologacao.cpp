// The homologation guard and the observation row on the embedded ERP database with its demo data.
#include <gtest/gtest.h>

#include "collection/boleto_observacao.h"
#include "tests/collection/qstring_print.h"
#include "collection/homologacao_boleto.h"
#include "core/u_kolva.h"
#include "core/u_kolva_codifica.h"
#include "platform/ui/application.h"
#include "platform/ui/seams.h"
#include "tests/common/erp_test_db.h"

using namespace collection;

namespace {

class BancoDemo : public ErpTest {
 protected:
  void SetUp() override {
    ui::EnsureQApplication();
    ErpTest::SetUp();
    ui::Seams().MessageBox = [this](const ui::TMessageBox& b) {
      caixas.push_back(b);
      return ui::mrOk;
    };
  }
  void TearDown() override {
    ui::Seams().MessageBox = nullptr;
    ErpTest::TearDown();
  }
  // campo, antigo, novo of the divergence rows of a title, in the order they were written.
  QStringList Divergencias(int titulo) {
    db::TQuery q;
    q.SQL.SetText(QStringLiteral("SELECT CAMPO_ALTERADO, VALOR_ANTIGO, VALOR_NOVO FROM KOLVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO "
                                 "WHERE SEQUENCIAL_TITULO_RECEBER = %1 AND USUARIO = USER ORDER BY ROWID").arg(titulo));
    q.Open();
    QStringList l;
    for (; !q.Eof(); q.Next())
      l << q.Fields(0).AsString() + "=" + q.Fields(1).AsString() + ">" + q.Fields(2).AsString();
    return l;
  }
  std::vector<ui::TMessageBox> caixas;
};

// The Santander configuration of the demo data (species 3 on account 3), in homologation.
TEntradaHomologacao Entrada(int titulo = 1000) {
  TEntradaHomologacao e;
  e.Linha = TLinhaBoleto{{"SEQUENCIAL_TITULO_RECEBER", titulo}, {"ID_ESPECIE_COBRANCA", 3}, {"SEQ_CONTA_CORRENTE_DEFAULT", 3},
                         {"NOME_CEDENTE", "KOLVA MATRIZ"}, {"CARTEIRA", "101"}, {"MULTA", 2}, {"CODIGO_CEDENTE", "1234567"}};
  e.ParametrosFinanceiro = TLinhaBoleto{{"IMPRIME_COMPROVANTE_ENTREGA", 0}};
  e.Parametros = TLinhaBoleto{{"DESCONTO_ABATIMENTO_BOLETO", 1}};
  e.DadosAgencia = "3333|4||||";
  e.PostoAgencia = "01";
  e.Observacao = "Nao receber apos 30 dias.";
  return e;
}

}  // namespace

TEST(ChaveHomologacao, CinquentaEOitoValoresEmOrdem) {
  const TEntradaHomologacao e = Entrada();
  const QStringList v = MontaChaveHomologacao(e.Linha, e.ParametrosFinanceiro, e.Parametros, "1|2|3|4|5|6", "P9",
                                              "OBS").split('|');
  ASSERT_EQ(v.size(), 58);
  ASSERT_EQ(RotulosChaveHomologacao().size(), 58);
  EXPECT_EQ(v[8], "101");     // 9 Carteira
  EXPECT_EQ(v[11], "KOLVA MATRIZ");
  EXPECT_EQ(v[20], "1234567");
  EXPECT_EQ(v[24], "3");      // 25 default account
  EXPECT_EQ(v[28], "2");      // 29 Multa
  EXPECT_EQ(v[41], "0");      // 42 F
  EXPECT_EQ(v[42], "OBS");
  EXPECT_EQ(v[43], "P9");
  EXPECT_EQ(v.mid(46, 6), (QStringList{"1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(v[52], "1");      // 53 P
  EXPECT_EQ(RotulosChaveHomologacao()[42], "Observação");
  EXPECT_EQ(RotulosChaveHomologacao()[44], RotulosChaveHomologacao()[50]);
}

class Homologacao : public BancoDemo {};

TEST_F(Homologacao, PrimeiroUsoGravaAChaveEmbaralhada) {
  const TEntradaHomologacao e = Entrada();
  ValidaHomologacaoBoleto(e);
  ASSERT_EQ(caixas.size(), 1u);
  EXPECT_EQ(caixas[0].Text, QString::fromUtf8("ATENÇÃO! Conta Corrente em Homologação!")) << caixas[0].Text.size();
  EXPECT_EQ(caixas[0].Caption, ".:: Advertência ::.");

  const QString gravada = one("SELECT CHAVE_BOLETO FROM KOLVA_FIN.HOMOLOGACAO_BOLETO WHERE ID_HOMOLOGACAO_BOLETO = 3").toString();
  const QString plana = MontaChaveHomologacao(e.Linha, e.ParametrosFinanceiro, e.Parametros, e.DadosAgencia, e.PostoAgencia,
                                              e.Observacao);
  EXPECT_NE(gravada, plana);
  EXPECT_FALSE(gravada.contains("KOLVA MATRIZ"));
  EXPECT_EQ(CodificaTexto("D", gravada, QString()), plana);
  // The stored version was empty: rewritten as 1; the row stays in homologation.
  EXPECT_EQ(one("SELECT VERSAO_CHAVE_BOLETO FROM KOLVA_FIN.HOMOLOGACAO_BOLETO WHERE ID_HOMOLOGACAO_BOLETO = 3").toInt(), 1);
  EXPECT_EQ(one("SELECT HOMOLOGADO FROM KOLVA_FIN.HOMOLOGACAO_BOLETO WHERE ID_HOMOLOGACAO_BOLETO = 3").toInt(), 0);
  EXPECT_EQ(one("SELECT USUARIO_CHAVE_BOLETO FROM KOLVA_FIN.HOMOLOGACAO_BOLETO WHERE ID_HOMOLOGACAO_BOLETO = 3").toString(),
            UsuarioBanco());
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.HISTORICO_HOMOLOGACAO WHERE SEQUENCIAL_TITULO_RECEBER = 1000 "
                "AND TIPO = 'B' AND SEQUENCIAL_CONTA_CORRENTE = 3 AND ID_ESPECIE_COBRANCA = 3").toInt(),
            1);
  EXPECT_FALSE(ExisteDivergenciaHomologacao(1000));
}

// A long observation makes a scrambled key far beyond a text column's 4,000 characters: it is kept whole.
TEST_F(Homologacao, ChaveLongaGuardadaInteira) {
  TEntradaHomologacao e = Entrada();
  e.Observacao = QString(3000, QLatin1Char('o'));
  ValidaHomologacaoBoleto(e);
  const QString gravada = one("SELECT CHAVE_BOLETO FROM KOLVA_FIN.HOMOLOGACAO_BOLETO WHERE ID_HOMOLOGACAO_BOLETO = 3").toString();
  EXPECT_GT(gravada.size(), 4000);
  EXPECT_EQ(CodificaTexto("D", gravada, QString()),
            MontaChaveHomologacao(e.Linha, e.ParametrosFinanceiro, e.Parametros, e.DadosAgencia, e.PostoAgencia, e.Observacao));
}

TEST_F(Homologacao, DepoisDeHomologadaCadaAlteracaoViraDivergencia) {
  ValidaHomologacaoBoleto(Entrada());
  exec("UPDATE KOLVA_FIN.HOMOLOGACAO_BOLETO SET HOMOLOGADO = 1 WHERE ID_HOMOLOGACAO_BOLETO = 3");
  const QString chave = one("SELECT CHAVE_BOLETO FROM KOLVA_FIN.HOMOLOGACAO_BOLETO WHERE ID_HOMOLOGACAO_BOLETO = 3").toString();
  caixas.clear();

  // Unchanged: nothing.
  ValidaHomologacaoBoleto(Entrada());
  EXPECT_FALSE(ExisteDivergenciaHomologacao(1000));
  EXPECT_TRUE(caixas.empty());

  // A changed field is listed with both values.
  TEntradaHomologacao e = Entrada();
  e.Linha.Define("NOME_CEDENTE", "KOLVA FILIAL");
  ValidaHomologacaoBoleto(e);
  EXPECT_TRUE(ExisteDivergenciaHomologacao(1000));
  EXPECT_EQ(Divergencias(1000), QStringList{"Nome Cedente=KOLVA MATRIZ>KOLVA FILIAL"});

  // The observation alone: one row; the next run replaces the rows of the last one.
  e = Entrada();
  e.Observacao = "Nao receber apos 60 dias.";
  ValidaHomologacaoBoleto(e);
  EXPECT_EQ(Divergencias(1000), QStringList{"Observação=Nao receber apos 30 dias.>Nao receber apos 60 dias."});

  // A line break added to the observation is not a change.
  e = Entrada();
  e.Observacao = "Nao receber\r\n apos 30 dias.";
  e.Observacao = "Nao receber apos 30\r\n dias.";
  ValidaHomologacaoBoleto(e);
  EXPECT_EQ(Divergencias(1000), QStringList{});

  // Two changes: two rows in key order.
  e = Entrada();
  e.Linha.Define("MULTA", 5);
  e.Linha.Define("CARTEIRA", "102");
  ValidaHomologacaoBoleto(e);
  EXPECT_EQ(Divergencias(1000), (QStringList{"Carteira=101>102", "Multa=2>5"}));

  // The recorded key no longer changes once homologated; nothing is added to the history.
  EXPECT_EQ(one("SELECT CHAVE_BOLETO FROM KOLVA_FIN.HOMOLOGACAO_BOLETO WHERE ID_HOMOLOGACAO_BOLETO = 3").toString(), chave);
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.HISTORICO_HOMOLOGACAO WHERE SEQUENCIAL_TITULO_RECEBER = 1000").toInt(), 1);
  EXPECT_TRUE(caixas.empty());
}

TEST_F(Homologacao, ChaveVaziaOuComOutraQuantidadeDeValores) {
  // Bradesco: homologated (species 1 on account 1) with no key recorded.
  TEntradaHomologacao e = Entrada(1001);
  e.Linha.Define("ID_ESPECIE_COBRANCA", 1);
  e.Linha.Define("SEQ_CONTA_CORRENTE_DEFAULT", 1);
  ValidaHomologacaoBoleto(e);
  EXPECT_EQ(Divergencias(1001), QStringList{"ALTERAÇÃO NA QUANTIDADE DE REGISTRO QUE COMPÕEM A CHAVE=-1>57"});
  ASSERT_EQ(caixas.size(), 1u);
  EXPECT_EQ(caixas[0].Text, "Houve Alteração na quantidade de registro que compõem a chave de homologação!");
  EXPECT_EQ(caixas[0].Caption, ".:: Erro ::.");

  // A configuration text holding "|" shifts the values: one count row, no value-by-value rows.
  exec("UPDATE KOLVA_FIN.HOMOLOGACAO_BOLETO SET HOMOLOGADO = NULL, CHAVE_BOLETO = NULL WHERE ID_HOMOLOGACAO_BOLETO = 1");
  ValidaHomologacaoBoleto(e);
  exec("UPDATE KOLVA_FIN.HOMOLOGACAO_BOLETO SET HOMOLOGADO = 1 WHERE ID_HOMOLOGACAO_BOLETO = 1");
  // An empty stored value became 0 when the key was recorded.
  e.Linha.Define("NOME_CEDENTE", "KOLVA | MATRIZ");
  ValidaHomologacaoBoleto(e);
  EXPECT_EQ(Divergencias(1001), QStringList{"ALTERAÇÃO NA QUANTIDADE DE REGISTRO QUE COMPÕEM A CHAVE=57>58"});
}

TEST_F(Homologacao, ContaCorrespondenteESemConfiguracao) {
  // The default account 1 has no row for species 3, the correspondent account 3 has: that one is used.
  TEntradaHomologacao e = Entrada(1002);
  e.Linha.Define("SEQ_CONTA_CORRENTE_DEFAULT", 1);
  e.Linha.Define("SEQ_CONTA_CORRESPONDENTE", 3);
  ValidaHomologacaoBoleto(e);
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.HISTORICO_HOMOLOGACAO WHERE SEQUENCIAL_TITULO_RECEBER = 1002 "
                "AND SEQUENCIAL_CONTA_CORRENTE = 3").toInt(),
            1);

  // Sicoob (species 6 on account 6) has no homologation: unguarded, silent.
  caixas.clear();
  e = Entrada(1003);
  e.Linha.Define("ID_ESPECIE_COBRANCA", 6);
  e.Linha.Define("SEQ_CONTA_CORRENTE_DEFAULT", 6);
  ValidaHomologacaoBoleto(e);
  EXPECT_TRUE(caixas.empty());
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.HISTORICO_HOMOLOGACAO WHERE SEQUENCIAL_TITULO_RECEBER = 1003").toInt(), 0);
}

TEST_F(Homologacao, RunsDeOutrosUsuariosEOutrosTitulosNaoSeApagam) {
  ValidaHomologacaoBoleto(Entrada());
  exec("UPDATE KOLVA_FIN.HOMOLOGACAO_BOLETO SET HOMOLOGADO = 1 WHERE ID_HOMOLOGACAO_BOLETO = 3");
  exec("INSERT INTO KOLVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO (SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA, "
       "SEQUENCIAL_TITULO_RECEBER, USUARIO, CAMPO_ALTERADO, VALOR_ANTIGO, VALOR_NOVO) VALUES (3, 3, 1000, 'MARIA', 'Multa', '2', '9')");
  TEntradaHomologacao outro = Entrada(1004);
  outro.Linha.Define("MULTA", 3);
  ValidaHomologacaoBoleto(outro);
  ASSERT_TRUE(ExisteDivergenciaHomologacao(1004));

  // This user's clean run for title 1000 leaves MARIA's row and the row of title 1004.
  ValidaHomologacaoBoleto(Entrada());
  EXPECT_FALSE(ExisteDivergenciaHomologacao(1000));
  EXPECT_TRUE(ExisteDivergenciaHomologacao(1004));
  EXPECT_EQ(one("SELECT COUNT(*) FROM KOLVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO WHERE USUARIO = 'MARIA'").toInt(), 1);
}

class Observacao : public BancoDemo {};

TEST_F(Observacao, DaContaOuDoBanco) {
  exec("UPDATE KOLVA_FIN.BANCO SET OBSERVACAO_BOLETO = 'Texto do banco.' WHERE CODIGO_BANCO = 237");
  exec("UPDATE KOLVA_FIN.CONTA_CORRENTE SET UTILIZA_OBSERVACAO_BOLETO = 1, OBSERVACAO_BOLETO = NULL, "
       "GERAR_OBS_PADRAO_VARIAVEIS = 1 WHERE SEQUENCIAL_CONTA_CORRENTE = 1");
  // The account uses its own text but has none: the bank's, with the account's flag.
  TObservacaoBanco o = LeObservacaoBanco(237, 1);
  EXPECT_EQ(o.Observacao.toString(), "Texto do banco.");
  EXPECT_EQ(o.GerarObsPadraoVariaveis, 1);

  exec("UPDATE KOLVA_FIN.CONTA_CORRENTE SET OBSERVACAO_BOLETO = 'Texto da conta.' WHERE SEQUENCIAL_CONTA_CORRENTE = 1");
  EXPECT_EQ(LeObservacaoBanco(237, 1).Observacao.toString(), "Texto da conta.");

  exec("UPDATE KOLVA_FIN.CONTA_CORRENTE SET UTILIZA_OBSERVACAO_BOLETO = 0 WHERE SEQUENCIAL_CONTA_CORRENTE = 1");
  o = LeObservacaoBanco(237, 1);
  EXPECT_EQ(o.Observacao.toString(), "Texto do banco.");
  EXPECT_EQ(o.GerarObsPadraoVariaveis, 0);

  // A bank without observation.
  EXPECT_FALSE(LeObservacaoBanco(341, 5).Existe());
}
