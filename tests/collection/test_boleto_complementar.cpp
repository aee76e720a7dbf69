// The complementary slip window on the titles receivable list's current title: the proposal, the
// conversion and its undoing on the server, the species that fixes the bank, and the print of a
// generated title that already has a slip.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <vector>

#include "collection/u_titulo_receber_novo_detalhe_boleto_complementar.h"
#include "core/f_pesquisaglobal.h"
#include "core/u_kolva.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "receivables/u_titulo_receber_novo.h"
#include "receivables/u_titulo_receber_novo_detalhe.h"
#include "tests/collection/qstring_print.h"
#include "tests/common/atalhos.h"
#include "tests/common/erp_test_db.h"

namespace {

class BoletoComplementar : public ErpUiTest {
 protected:
  void SetUp() override {
    ErpUiTest::SetUp();
    // Title 1002 (NF1003-01, overdue, partly received); its next instalment number is taken already.
    exec("INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, CODIGO_EMPRESA, CODIGO_CLIENTE, "
         "SEQUENCIAL_ESPECIE_TITULO, ID_ESPECIE_COBRANCA, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, ORIGEM) "
         "SELECT 1999, 'NF1003-02', CODIGO_EMPRESA, CODIGO_CLIENTE, SEQUENCIAL_ESPECIE_TITULO, ID_ESPECIE_COBRANCA, DATA_EMISSAO, "
         "DATA_VENCIMENTO, DATA_VENCIMENTO, 10, 'F' FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1002");
    CriaListaTituloReceber(nullptr);
    F_Titulo_Receber_Novo->AbreTitulo(0, 1002);
    F_Titulo_Receber_Novo->Janela().MainTable = F_Titulo_Receber_Novo->Q_Titulo_Receber;
  }
  void TearDown() override {
    ui::FreeAndNil(F_Titulo_Receber_Novo);
    ErpUiTest::TearDown();
  }
  void Abre(std::function<void(TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar&)> fn) {
    ui.OnModal("F_Titulo_Receber_Novo_Detalhe_Boleto_Complementar", [fn](ui::TForm& f) {
      auto& w = dynamic_cast<TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar&>(f);
      fn(w);
      w.Close();
    });
    AbreJanelaBoletoComplementar(nullptr, "C");
  }
};

// The tool bar shows this window's own buttons only (the base's chart has no place here), each in a
// place of its own, and every Alt key presses one button, also once Gravar reads "&Desfazer".
void ConfereBotoes(TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar& w) {
  EXPECT_FALSE(w.b_grafico->isVisibleTo(&w));
  std::vector<QAbstractButton*> botoes;
  for (QAbstractButton* b : {static_cast<QAbstractButton*>(w.B_Gravar), static_cast<QAbstractButton*>(w.b_detalhe),
                             static_cast<QAbstractButton*>(w.b_imprime), static_cast<QAbstractButton*>(w.B_Sair)}) {
    EXPECT_TRUE(b->isVisibleTo(&w)) << b->objectName().toStdString();
    for (QAbstractButton* outro : botoes)
      EXPECT_FALSE(b->geometry().intersects(outro->geometry())) << b->objectName().toStdString() << " over " << outro->objectName().toStdString();
    botoes.push_back(b);
  }
  for (const auto& [tecla, botoes] : kolvatest::TeclasEmVista(w))
    EXPECT_EQ(botoes.size(), 1u) << "Alt+" << QString(tecla).toStdString() << ": " << botoes[0]->text().toStdString() << ", "
                                 << botoes[1]->text().toStdString();
}

}  // namespace

TEST_F(BoletoComplementar, PropostaGeraImprimeEDesfaz) {
  double gerado = 0;
  Abre([&](TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar& w) {
    EXPECT_EQ(w.Caption(), QString::fromUtf8("Título a Receber Detalhe - Boleto Complementar"));
    EXPECT_EQ(w.edtTitulo->Text(), "NF1003-03");                            // -02 is taken
    EXPECT_DOUBLE_EQ(w.edtDataVencimento->Date(), std::floor(rtl::Now()));  // the due date has passed
    EXPECT_EQ(w.edtBanco->Text(), "237");
    EXPECT_EQ(w.edtContaCorrente->Text(), "12345");
    EXPECT_EQ(w.txtValor->Caption(),
              rtl::FormatFloat("###,###,##0.00", F_Titulo_Receber_Novo->Q_Titulo_Receber->FieldByName("VALOR_ATUALIZADO").AsFloat()));
    EXPECT_FALSE(w.b_imprime->Enabled());
    ConfereBotoes(w);

    ui.AnswerBox(ui::mrOk, QString::fromUtf8("Conversão realizada com sucesso! Gerado a Chave "));
    w.B_Gravar->Click();
    gerado = w.TituloGerado();
    ASSERT_GT(gerado, 0);
    EXPECT_EQ(w.B_Gravar->Caption(), "&Desfazer");
    ConfereBotoes(w);
    EXPECT_TRUE(w.b_imprime->Enabled());
    EXPECT_EQ(one(QStringLiteral("SELECT NUMERO_TITULO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = %1").arg(gerado)).toString(),
              "NF1003-03");

    // With a stored slip the print goes to the shell, never to the slip window, and undoing is refused.
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, NOME_ARQUIVO, "
                        "BOLETO_IMPRESSO, DATA_CRIACAO, ORIGEM) VALUES (KOLVA_FIN.SQ_TITULO_RECEBER_BOLETO.NEXTVAL, %1, 'gerado.pdf', "
                        "'%PDF-1.4 %%EOF', SYSDATE, 'M')").arg(gerado));
    w.b_imprime->Click();
    ASSERT_EQ(ui.shell.size(), 1u);
    EXPECT_EQ(ui.shell[0].Verb, "print");
    QFile::remove(ui.shell[0].File);
    ui.AnswerBox(ui::mrYes, "Deseja realmente desfazer a Conversão do Título?");
    ui.AnswerBox(ui::mrOk, QString::fromUtf8("Operação não permitida o boleto já foi impresso!"));
    w.B_Gravar->Click();
    EXPECT_GT(w.TituloGerado(), 0);

    exec(QStringLiteral("DELETE FROM KOLVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = %1").arg(gerado));
    ui.AnswerBox(ui::mrYes, "Deseja realmente desfazer");
    ui.AnswerBox(ui::mrOk, QString::fromUtf8("Conversão desfeita com sucesso!"));
    w.B_Gravar->Click();
    EXPECT_EQ(w.B_Gravar->Caption(), "&Gravar");
    EXPECT_FALSE(w.b_detalhe->Enabled());
  });
  EXPECT_TRUE(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.ITEM_CONVERSAO_RECEBER WHERE SEQUENCIAL_TITULO_DESTINO = %1").arg(gerado)).toInt() == 0);
}

// The title created carries the value the window shows for the option chosen, and the conversion
// settles the source until it is undone; a partly received title that is not overdue gets one too.
TEST_F(BoletoComplementar, OTituloGeradoLevaOValorMostradoDaOpcaoEscolhida) {
  auto gera = [&](int opcao, const QString& esperado) {
    SCOPED_TRACE(opcao);
    Abre([&](TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar& w) {
      w.cxRadioGroupValor->Button(opcao)->click();
      const QString mostrado = w.txtValor->Caption();
      if (!esperado.isEmpty()) {
        EXPECT_EQ(mostrado, esperado);
      }
      ui.AnswerBox(ui::mrOk, QString::fromUtf8("Conversão realizada com sucesso!"));
      w.B_Gravar->Click();
      const double gerado = w.TituloGerado();
      ASSERT_GT(gerado, 0);
      EXPECT_EQ(rtl::FormatFloat("###,###,##0.00",
                                 one(QStringLiteral("SELECT VALOR FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = %1")
                                         .arg(gerado))
                                     .toFloat()),
                mostrado);
      EXPECT_FALSE(one("SELECT DATA_BAIXA FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1002").isNull());
      ui.AnswerBox(ui::mrYes, "Deseja realmente desfazer");
      ui.AnswerBox(ui::mrOk, QString::fromUtf8("Conversão desfeita com sucesso!"));
      w.B_Gravar->Click();
      EXPECT_TRUE(one("SELECT DATA_BAIXA FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1002").isNull());
    });
  };
  // 4,000.00 with 1,500.00 received, overdue: the open 2,500.00, or that with its fine and interest.
  gera(0, "2.500,00");
  gera(1, QString());
  exec("UPDATE KOLVA_FIN.TITULO_RECEBER SET DATA_VENCIMENTO = TRUNC(SYSDATE) + 10 WHERE SEQUENCIAL_TITULO_RECEBER = 1002");
  F_Titulo_Receber_Novo->AbreTitulo(0, 1002);
  gera(0, "2.500,00");
  gera(1, "2.500,00");
}

TEST_F(BoletoComplementar, EspecieDeCobrancaFixaOBancoEChecagens) {
  Abre([&](TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar& w) {
    w.edtEspecieCobranca->SetText("2");   // "CO" of bank 1
    w.edtEspecieCobrancaExit(w.edtEspecieCobranca);
    EXPECT_EQ(w.edtBanco->Text(), "1");
    EXPECT_FALSE(w.edtBanco->Enabled());
    EXPECT_EQ(w.txtDescricaoBanco->Caption().isEmpty(), false);
    EXPECT_DOUBLE_EQ(w.mora, 0.033);
    // The account was cleared; with "conta_corrente_titulo_receber" 1 the new bank's default account comes.
    const bool contaDoBanco = ConfigKolva("conta_corrente_titulo_receber").toString() == "1";
    EXPECT_EQ(w.edtContaCorrente->Text(),
              contaDoBanco ? one("SELECT C.NUMERO_CONTA FROM KOLVA_FIN.BANCO B, KOLVA_FIN.CONTA_CORRENTE C "
                                 "WHERE C.SEQUENCIAL_CONTA_CORRENTE = B.SEQUENCIAL_CONTA_CORRENTE AND B.CODIGO_BANCO = 1").toString()
                           : QString());
    // An account number of another bank is refused at the save.
    w.edtContaCorrente->SetText("12345");
    w.edtContaCorrenteExit(w.edtContaCorrente);
    ui.AnswerBox(ui::mrOk, QString::fromUtf8("Número da conta inválido ou não pertence ao Banco! Verifique!"));
    EXPECT_FALSE(ui::SafeCall([&] { w.B_Gravar->Click(); }));
    EXPECT_EQ(w.TituloGerado(), 0);
  });
}

// F3 in the bank field opens the bank look-up; the chosen bank runs the field's exit.
TEST_F(BoletoComplementar, PesquisaDoBancoPorF3) {
  std::unique_ptr<TF_PesquisaGlobal> pesquisa(ui::Create<TF_PesquisaGlobal>(nullptr));
  F_PesquisaGlobal = pesquisa.get();
  struct Limpa {
    ~Limpa() { F_PesquisaGlobal = nullptr; }
  } limpa;
  Abre([&](TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar& w) {
    ui.OnModal("F_PesquisaGlobal", [&](ui::TForm&) {
      db::TQuery& q = pesquisa->Query;
      ASSERT_TRUE(q.Locate(q.Fields(1).FieldName(), {rtl::Variant(1)}));
      pesquisa->B_OK->Click();
    });
    w.edtBanco->SetFocus();
    ui::testkit::Press(w.edtBanco, Qt::Key_F3);
    EXPECT_EQ(w.edtBanco->Text(), "1");
    EXPECT_EQ(w.txtDescricaoBanco->Caption(), one("SELECT NOME FROM KOLVA_FIN.BANCO WHERE CODIGO_BANCO = 1").toString());
    EXPECT_DOUBLE_EQ(w.NewCodBanco, 1);
  });
}
