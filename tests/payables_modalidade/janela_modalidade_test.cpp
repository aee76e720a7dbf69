// The payment modality window behind the title payable editor, offscreen on the embedded ERP database.
#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <memory>

#include "tests/common/erp_test_db.h"
#include "erpdb/erpdb.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "payables/u_titulo_pagar_detalhe_modalidade.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "platform/ui/testkit.h"
#include "payables/u_leitor_codbar.h"
#include "platform/serial/comport.h"
#include "tests/serial/pty.h"

namespace {

using db::TDataSetState;
using Janela = TF_Titulo_Pagar_Detalhe_Modalidade;

class JanelaModalidade : public ErpWindowTest {
 public:
  // The station's bar-code reader on the given serial port (the test's pseudo-terminal).
  void LeitorNaPorta(const QString& porta) {
    exec(QStringLiteral("DELETE FROM KOLVA_PCP.PARAMETRO_BALANCA"));
    exec(QStringLiteral("INSERT INTO KOLVA_PCP.PARAMETRO_BALANCA (CODIGO_EMPRESA, ESTACAO, PORTA_LEITOR, BITS_SEGUNDOS_LEITOR, "
                        "BITS_DADOS_LEITOR, BITS_PARADA_LEITOR, PARIDADE_LEITOR, CONTROLE_FLUXO_LEITOR) "
                        "VALUES (1, 'CAIXA01', '%1', 9600, 8, 1, 'Nenhum', 'Nenhum')")
             .arg(porta));
  }
  void SetUp() override {
    ErpWindowTest::SetUp();
    exec(QStringLiteral(
        "INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_FORNECEDOR, "
        "SEQUENCIAL_ESPECIE_TITULO, NUMERO_TITULO, NUMERO_TITULO_BANCO, ORIGEM, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, "
        "DATA_VENCIMENTO, VALOR, VALOR_PAGO, SITUACAO_APROVACAO, USUARIO_CRIACAO, CODIGO_USUARIO, DATA_CRIACAO, VALOR_CARTEIRA) "
        "VALUES (2960, 1, 1, 6, 1, 'MOD-60', '.', 'D', 1, TRUNC(SYSDATE), TRUNC(SYSDATE) + 10, TRUNC(SYSDATE) + 10, 1000, 0, 'N', "
        "'KOLVA', 100, SYSDATE, 0)"));
    // Its whole value distributed, so the editor saves it before opening a modality row.
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, VALOR) VALUES (960, 2960, 1000)"));
    // Paying banks of their own: Banrisul, and Itaú with its layout.
    exec(QStringLiteral("UPDATE KOLVA_FIN.BANCO SET NOME = 'BANRISUL', LEIAUTE_PAGFOR = 'CNAB 240', REMESSA_PAGAMENTO_ELETRONICO = 'S' "
                        "WHERE CODIGO_BANCO = 41"));
    exec(QStringLiteral("UPDATE KOLVA_FIN.BANCO SET LEIAUTE_PAGFOR = 'CNAB 240', REMESSA_PAGAMENTO_ELETRONICO = 'S' WHERE CODIGO_BANCO = 341"));
    InstalaJanelaModalidade();
  }
  void TearDown() override {
    RegistraJanelaModalidade(nullptr);
    delete F_Titulo_Pagar;
    ErpWindowTest::TearDown();
  }
  int linhas() { return static_cast<int>(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR_MODALIDADE WHERE SEQUENCIAL_TITULO_PAGAR = 2960")).toInt()); }
  // The editor on title 2960; "Ad&iciona" opens the modality window on a new row, where fn runs.
  void NovaLinha(const std::function<void(Janela&)>& fn, bool devolucao = false) {
    if (!F_Titulo_Pagar) F_Titulo_Pagar = ui::Create<TF_Titulo_Pagar>(&ui::Application());
    F_Titulo_Pagar->utiliza_devolucao = devolucao ? 1 : 0;
    F_Titulo_Pagar->AbreTitulo(2960);
    ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::TForm&) {
      ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe_Modalidade"), [&](ui::TForm& f) { fn(static_cast<Janela&>(f)); });
      F_Titulo_Pagar_Detalhe->SpeedButton1->Click();
      F_Titulo_Pagar->Q_TituloPagar->Cancel();
      F_Titulo_Pagar->Q_TituloPagar->CancelUpdates();
      F_Titulo_Pagar_Detalhe->Close();
    });
    F_Titulo_Pagar->B_Altera->Click();
  }
  // The editor on title 2960 with its first stored row modified ("&Modifica"), where fn runs.
  void AlteraLinha(const std::function<void(Janela&)>& fn) {
    if (!F_Titulo_Pagar) F_Titulo_Pagar = ui::Create<TF_Titulo_Pagar>(&ui::Application());
    F_Titulo_Pagar->utiliza_devolucao = 0;
    F_Titulo_Pagar->AbreTitulo(2960);
    ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::TForm&) {
      ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe_Modalidade"), [&](ui::TForm& f) { fn(static_cast<Janela&>(f)); });
      F_Titulo_Pagar_Detalhe->SpeedButton2->Click();
      F_Titulo_Pagar->Q_TituloPagar->Cancel();
      F_Titulo_Pagar->Q_TituloPagar->CancelUpdates();
      F_Titulo_Pagar_Detalhe->Close();
    });
    F_Titulo_Pagar->B_Altera->Click();
  }
  static db::TField& C(Janela& j, const char* c) { return j.MainTable->FieldByName(QString::fromLatin1(c)); }
  // The paying bank and form as the bank exit and the chooser would leave them, then the bank tab.
  static void Banco(Janela& j, int banco, const char* forma, const char* leiaute = "") {
    j.leiaute_pagfor = QString::fromLatin1(leiaute);
    C(j, "CODIGO_BANCO_MODALIDADE").SetAsInteger(banco);
    C(j, "MODALIDADE_PAGAMENTO").SetAsString(QString::fromLatin1(forma));
    j.MostraTabBanco();
  }
  static bool AbaVisivel(Janela& j, const char* n) { return j.Controle<ui::TTabSheet>(QString::fromLatin1(n))->TabVisible(); }
};

TEST_F(JanelaModalidade, RegisteredWindowEnablesTheEditorsButtonsAndBuildsItsLists) {
  NovaLinha([&](Janela& j) {
    EXPECT_EQ(j.Caption(), QStringLiteral("Modalidade de Pagamento"));
    EXPECT_TRUE(j.B_Novo->Enabled());
    EXPECT_EQ(j.MainTable, F_Titulo_Pagar_Detalhe->Q_Titulo_Modalidade);
    EXPECT_EQ(j.MainTable->State(), TDataSetState::dsInsert);
    // The fixed lists run as queries: 11 branches, 76 GPS codes, one template row.
    auto conta = [&](const QString& sql) { return one(QStringLiteral("SELECT COUNT(*) FROM (") + sql + QStringLiteral(")")).toInt(); };
    EXPECT_EQ(conta(j.SqlFilialCitiBank()), 11);
    EXPECT_EQ(conta(j.SqlTipoDocUnb()), 76);
    EXPECT_TRUE(j.SqlTipoDocUnb().startsWith(QStringLiteral(" SELECT /*PRG #6018 */ 1007")));
    EXPECT_EQ(one(QStringLiteral("SELECT \"Filial\" FROM (") + j.SqlFilialCitiBank() + QStringLiteral(") WHERE \"Código\" = '016'")).toString(),
              QString::fromUtf8("RIBEIRÃO PRETO"));
    EXPECT_EQ(one(QStringLiteral("SELECT \"Tipo documento\" FROM (") + j.SqlTipoDocUnb() + QStringLiteral(") WHERE \"Código\" = 6459")).toString(),
              QStringLiteral("8"));
    EXPECT_EQ(one(j.SqlBoleto()).toString(), QStringLiteral("/*DESCRICAO_CAMPO*/"));
    ui.AnswerBox(ui::mrNo, QStringLiteral("Deseja gravar"));
    j.Close();
  });
  EXPECT_EQ(linhas(), 0);
}

// The editor opens without its modality window, its buttons enabled all the same: the first press
// makes the window, and the editor keeps it for the next.
TEST_F(JanelaModalidade, TheWindowIsMadeAtTheFirstPressAndKept) {
  F_Titulo_Pagar = ui::Create<TF_Titulo_Pagar>(&ui::Application());
  F_Titulo_Pagar->AbreTitulo(2960);
  ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::TForm& f) {
    EXPECT_EQ(ui::FindComponentAs<Janela>(F_Titulo_Pagar_Detalhe, QStringLiteral("F_Titulo_Pagar_Detalhe_Modalidade")), nullptr);
    EXPECT_TRUE(F_Titulo_Pagar_Detalhe->SpeedButton1->Enabled());
    F_Titulo_Pagar->Q_TituloPagar->Cancel();
    f.Close();
  });
  F_Titulo_Pagar->B_Altera->Click();
  Janela* primeira = nullptr;
  for (int vez = 0; vez < 2; ++vez) {
    NovaLinha([&](Janela& j) {
      if (!primeira) primeira = &j;
      EXPECT_EQ(&j, primeira);
      EXPECT_EQ(ui::FindComponentAs<Janela>(F_Titulo_Pagar_Detalhe, QStringLiteral("F_Titulo_Pagar_Detalhe_Modalidade")), &j);
      ui.AnswerBox(ui::mrNo, QStringLiteral("Deseja gravar"));
      j.Close();
    });
  }
  EXPECT_NE(primeira, nullptr);
  EXPECT_EQ(linhas(), 0);
}

// The rules reach the widgets: the bank's tab and sub-tab, enabled fields, defaults and codes.
TEST_F(JanelaModalidade, BankTabAndSubTabFollowBankLayoutAndForm) {
  NovaLinha([&](Janela& j) {
    Banco(j, 41, "03");
    EXPECT_TRUE(AbaVisivel(j, "tabBanrisul"));
    EXPECT_FALSE(AbaVisivel(j, "TabBrasil"));
    EXPECT_EQ(j.PageControl1->ActivePage()->Name(), QStringLiteral("tabBanrisul"));
    auto* sub = j.Controle<ui::TPageControl>(QStringLiteral("pgcBanrisulTipoDocumentos"));
    EXPECT_EQ(sub->ActivePage()->Name(), QStringLiteral("tabBanrisulContaCorrente"));
    EXPECT_FALSE(AbaVisivel(j, "tabBanrisulTT"));
    EXPECT_EQ(C(j, "CODIGO_COMPENSACAO").AsString(), QStringLiteral("700"));
    EXPECT_FALSE(j.Controle(QStringLiteral("rgpBanrisulCamaraCompensacao"))->Enabled());
    EXPECT_EQ(j.Controle<ui::TRadioGroupCtl>(QStringLiteral("rgpBanrisulCamaraCompensacao"))->ItemIndex(), 0);
    EXPECT_EQ(C(j, "FINALIDADE_DOC").AsString(), QStringLiteral("20"));
    EXPECT_TRUE(j.Q_ModalidadePagFor->Active());   // the bank's payment forms for its chooser

    Banco(j, 237, "45", "CNAB 240");
    EXPECT_TRUE(AbaVisivel(j, "TabBradescoCNAB240"));
    EXPECT_FALSE(AbaVisivel(j, "TabBradesco"));
    EXPECT_FALSE(AbaVisivel(j, "tabBanrisul"));
    EXPECT_TRUE(AbaVisivel(j, "TabPix"));
    EXPECT_FALSE(AbaVisivel(j, "TabCreditoCCBradesco"));
    EXPECT_FALSE(j.Controle(QStringLiteral("DBM_pix_qrcode"))->Enabled());
    EXPECT_EQ(C(j, "FINALIDADE_DOC").AsString(), QStringLiteral("01"));

    Banco(j, 237, "01");
    EXPECT_TRUE(AbaVisivel(j, "TabBradesco"));
    EXPECT_FALSE(AbaVisivel(j, "TabBradescoCNAB240"));
    EXPECT_EQ(C(j, "TIPO_DOCUMENTO").AsString(), QStringLiteral("05"));

    Banco(j, 1, "16");
    EXPECT_TRUE(AbaVisivel(j, "TabTributoBB"));
    EXPECT_FALSE(j.Controle(QStringLiteral("pnlFavorecidoBB"))->Visible());
    EXPECT_TRUE(C(j, "RAZAO_SOCIAL_FAVORECIDO").IsNull());
    EXPECT_EQ(j.Controle(QStringLiteral("lblExercicioBB"))->Caption(), QString::fromUtf8("Exercício (DDMMAAAA)"));

    for (int semTab : {104, 0}) {
      Banco(j, semTab, "01");
      for (int i = 0; i < j.PageControl1->PageCount(); ++i) EXPECT_FALSE(j.PageControl1->Pages(i)->TabVisible()) << semTab;
    }
    ui.AnswerBox(ui::mrNo, QStringLiteral("Deseja gravar"));
    j.Close();
  });
}

// Banrisul with "45" and no key type: the box, the window stays open with what the user typed.
TEST_F(JanelaModalidade, RefusedRowKeepsTheWindowOpenWithTheUsersData) {
  NovaLinha([&](Janela& j) {
    Banco(j, 41, "45");
    C(j, "VALOR").SetAsFloat(123.45);
    C(j, "RAZAO_SOCIAL_FAVORECIDO").SetAsString(QStringLiteral("ACOS PAULISTA"));
    ui.AnswerBox(ui::mrOk, QStringLiteral("\"Tipo PIX\" prenchido"));
    EXPECT_FALSE(ui::SafeCall([&] { j.B_Grava->Click(); }));
    EXPECT_EQ(ui.boxes.back().Caption, QString::fromUtf8(".:: Opção Não Disponível ::."));
    EXPECT_TRUE(j.Visible());
    EXPECT_EQ(j.MainTable->State(), TDataSetState::dsInsert);
    EXPECT_DOUBLE_EQ(C(j, "VALOR").AsFloat(), 123.45);
    EXPECT_EQ(C(j, "RAZAO_SOCIAL_FAVORECIDO").AsString(), QStringLiteral("ACOS PAULISTA"));
    // A key type of the first four needs the key; bank data does not.
    C(j, "TIPO_CHAVE").SetAsString(QStringLiteral("02"));
    ui.AnswerBox(ui::mrOk, QStringLiteral("\"CHAVE PIX\" prenchido"));
    EXPECT_FALSE(ui::SafeCall([&] { j.B_Grava->Click(); }));
    EXPECT_TRUE(j.Visible());
    // The clearing item "PIX" is only for "45".
    C(j, "MODALIDADE_PAGAMENTO").SetAsString(QStringLiteral("01"));
    C(j, "CODIGO_COMPENSACAO").SetAsString(QStringLiteral("009"));
    ui.AnswerBox(ui::mrOk, QStringLiteral("Somente é permitido PIX"));
    EXPECT_FALSE(ui::SafeCall([&] { j.B_Grava->Click(); }));
    EXPECT_TRUE(j.Visible());
    EXPECT_EQ(linhas(), 0);
    ui.AnswerBox(ui::mrNo, QStringLiteral("Deseja gravar"));
    j.Close();
  });
  EXPECT_EQ(linhas(), 0);
}

TEST_F(JanelaModalidade, BanrisulBankDataKeyTypeSavesWithoutAKey) {
  NovaLinha([&](Janela& j) {
    Banco(j, 41, "45");
    C(j, "VALOR").SetAsFloat(100);
    C(j, "TIPO_CHAVE").SetAsString(QStringLiteral("05"));
    j.B_Grava->Click();
    EXPECT_FALSE(j.Visible());
  });
  EXPECT_EQ(linhas(), 1);
  EXPECT_EQ(one(QStringLiteral("SELECT CODIGO_COMPENSACAO FROM KOLVA_FIN.TITULO_PAGAR_MODALIDADE WHERE SEQUENCIAL_TITULO_PAGAR = 2960")).toString(),
            QStringLiteral("009"));
  EXPECT_FALSE(database->InTransaction());
}

// In return mode the wizard's transaction carries the row: Save posts and applies without one of its
// own, skips the Banrisul checks, and New is disabled.
TEST_F(JanelaModalidade, ReturnModeSaveAppliesTheRowInTheCallersTransaction) {
  database->StartTransaction();
  NovaLinha(
      [&](Janela& j) {
        EXPECT_FALSE(j.B_Novo->Enabled());
        Banco(j, 41, "01");
        C(j, "VALOR").SetAsFloat(100);
        C(j, "CODIGO_COMPENSACAO").SetAsString(QStringLiteral("009"));   // refused outside return mode
        j.B_Grava->Click();
        EXPECT_FALSE(j.Visible());
        EXPECT_TRUE(database->InTransaction());
        EXPECT_EQ(linhas(), 1);
        EXPECT_FALSE(F_Titulo_Pagar_Detalhe->Q_Titulo_Modalidade->UpdatesPending());
      },
      true);
  EXPECT_TRUE(database->InTransaction());
  EXPECT_EQ(linhas(), 1);
  database->Rollback();
  EXPECT_EQ(linhas(), 0);
}

// In return mode closing with changes and answering Yes stores the row in the wizard's
// transaction too: it is neither committed nor rolled back by the window.
TEST_F(JanelaModalidade, ReturnModeCloseWithYesKeepsTheCallersTransaction) {
  database->StartTransaction();
  NovaLinha(
      [&](Janela& j) {
        Banco(j, 41, "01");
        C(j, "VALOR").SetAsFloat(100);
        ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja gravar"));
        j.Close();
        EXPECT_FALSE(j.Visible());
        EXPECT_TRUE(database->InTransaction());
        EXPECT_EQ(linhas(), 1);
      },
      true);
  ASSERT_TRUE(database->InTransaction());
  EXPECT_EQ(linhas(), 1);
  database->Rollback();
  EXPECT_EQ(linhas(), 0);
}

// In return mode "Excl&ui" deletes the row inside the wizard's transaction: it is gone from the
// database once the editor has closed, and a rollback brings it back.
TEST_F(JanelaModalidade, ReturnModeDeleteReachesTheDatabaseInTheCallersTransaction) {
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_PAGAR_MODALIDADE (ID_TITULO_PAGAR_MODALIDADE, SEQUENCIAL_TITULO_PAGAR, VALOR, "
                      "MODALIDADE_PAGAMENTO, CODIGO_BANCO_MODALIDADE) VALUES (9602, 2960, 100, '01', 41)"));
  F_Titulo_Pagar = ui::Create<TF_Titulo_Pagar>(&ui::Application());
  F_Titulo_Pagar->utiliza_devolucao = 1;
  F_Titulo_Pagar->AbreTitulo(2960);
  database->StartTransaction();
  ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::TForm&) {
    ASSERT_EQ(F_Titulo_Pagar_Detalhe->Q_Titulo_Modalidade->RecordCount(), 1);
    F_Titulo_Pagar_Detalhe->SpeedButton3->Click();
    EXPECT_TRUE(F_Titulo_Pagar_Detalhe->Q_Titulo_Modalidade->IsEmpty());
    EXPECT_EQ(linhas(), 0);
    F_Titulo_Pagar->Q_TituloPagar->Cancel();
    F_Titulo_Pagar->Q_TituloPagar->CancelUpdates();
    F_Titulo_Pagar_Detalhe->Close();
  });
  F_Titulo_Pagar->B_Altera->Click();
  ASSERT_TRUE(database->InTransaction());
  EXPECT_EQ(linhas(), 0);
  database->Rollback();
  EXPECT_EQ(linhas(), 1);
}

TEST_F(JanelaModalidade, PixKeyTypingAndExitOnTheItauTab) {
  NovaLinha([&](Janela& j) {
    Banco(j, 341, "45");
    EXPECT_TRUE(AbaVisivel(j, "tbPIX"));
    auto* tipo = j.Controle<ui::TRadioGroupCtl>(QStringLiteral("cxTipoChave"));
    auto* memo = j.Controle<ui::TMemoBox>(QStringLiteral("memoChave"));
    j.Controle<ui::TPageControl>(QStringLiteral("pgFormaLancItau"))->SetActivePage(j.Controle<ui::TTabSheet>(QStringLiteral("tbPIX")));
    tipo->Button(0)->click();   // Telefone
    EXPECT_EQ(C(j, "TIPO_CHAVE").AsString(), QStringLiteral("01"));
    EXPECT_EQ(memo->MaxLength, 14);
    memo->SetFocus();
    QTest::keyClicks(memo, QStringLiteral("11a9"));
    EXPECT_EQ(memo->Text(), QStringLiteral("+55119"));
    QTest::keyClicks(memo, QStringLiteral("87654321999"));
    EXPECT_EQ(memo->Text().size(), 14);
    // E-mail: the Itaú tab empties the key on the change; a key without "@" is refused on leaving.
    tipo->Button(1)->click();
    EXPECT_TRUE(C(j, "CHAVE_PIX").AsString().isEmpty());
    EXPECT_EQ(memo->MaxLength, 77);
    memo->SetFocus();
    QTest::keyClicks(memo, QStringLiteral("financeiro.acos"));
    ui.AnswerBox(ui::mrOk, QStringLiteral("Tipo Chave E-mail"));
    j.Controle(QStringLiteral("dbeValorItau"))->SetFocus();
    EXPECT_TRUE(memo->Focused());
    QTest::keyClicks(memo, QStringLiteral("@acos.com.br"));
    j.Controle(QStringLiteral("dbeValorItau"))->SetFocus();
    EXPECT_EQ(C(j, "CHAVE_PIX").AsString(), QStringLiteral("FINANCEIRO.ACOS@ACOS.COM.BR"));
    ui.AnswerBox(ui::mrNo, QStringLiteral("Deseja gravar"));
    j.Close();
  });
}

// A chooser item picked from the list writes its code and opens the sub-tab; typing into the Pagfor
// chooser changes nothing.
TEST_F(JanelaModalidade, ChoosersWriteTheCodeOfThePickedItem) {
  NovaLinha([&](Janela& j) {
    Banco(j, 356, "");
    auto* real = j.Controle<ui::TComboBoxCtl>(QStringLiteral("dbFormaLancamentoReal"));
    const int doc = real->Items().indexOf(QStringLiteral("DOC / TED"));
    ASSERT_GE(doc, 0);
    real->setCurrentIndex(doc);
    emit real->activated(doc);
    EXPECT_EQ(C(j, "MODALIDADE_PAGAMENTO").AsString(), QStringLiteral("03"));
    EXPECT_EQ(C(j, "DESCRICAO_MODALIDADE").AsString(), QStringLiteral("DOC / TED"));
    EXPECT_EQ(j.Controle<ui::TPageControl>(QStringLiteral("pgFormaLancReal"))->ActivePage()->Name(), QStringLiteral("TabCreditoCCReal"));

    Banco(j, 237, "01");
    auto* pagfor = j.Controle<ui::TComboBoxCtl>(QStringLiteral("DBComboBox1"));
    pagfor->SetFocus();
    const QString antes = C(j, "DESCRICAO_MODALIDADE").AsString();
    QTest::keyClicks(pagfor, QStringLiteral("TED"));
    QTest::keyClick(pagfor, Qt::Key_Down);
    EXPECT_EQ(C(j, "DESCRICAO_MODALIDADE").AsString(), antes);
    EXPECT_EQ(C(j, "MODALIDADE_PAGAMENTO").AsString(), QStringLiteral("01"));
    ui.AnswerBox(ui::mrNo, QStringLiteral("Deseja gravar"));
    j.Close();
  });
}

// A code the reader sends through the pseudo-terminal lands in the slip field of the row's bank; the
// light beside it says the reader is on.
TEST_F(JanelaModalidade, ReaderPutsACodeIntoTheBanksSlipField) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  LeitorNaPorta(pty.slave());
  const QString codigo = QStringLiteral("34199123400000123451750000012345678901234567");
  NovaLinha([&](Janela& j) {
    Banco(j, 41, "31");
    EXPECT_TRUE(AbaVisivel(j, "tabBanrisulTT"));
    j.Leitor->AbreLeitorCodBar(1, QStringLiteral("CAIXA01"));
    ASSERT_TRUE(j.Leitor->ComPortLeitor->Connected());
    EXPECT_EQ(j.Controle(QStringLiteral("lblLeitor_edtBanrisulCodBarraTT"))->Caption(), QStringLiteral("Leitor CodBar ativado"));
    pty.send(codigo.toStdString() + "\r\n");
    auto* campo = j.Controle(QStringLiteral("edtBanrisulCodBarraTT"));
    EXPECT_TRUE(WaitFor([&] { return campo->Text() == codigo; }));
    EXPECT_TRUE(j.Controle(QStringLiteral("edtCodBarItau"))->Text().isEmpty());
    ui.AnswerBox(ui::mrNo, QStringLiteral("Deseja gravar"));
    j.Close();
  });
}

// The slip code of the Itaú slip sub-tab: checked on leaving, split into the row by the bar-code
// type's configuration on Enter, its columns shown in the field grid and written back from it.
TEST_F(JanelaModalidade, SlipCodeIsCheckedSplitAndShownInTheFieldGrid) {
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, DESCRICAO, CODIGO_BANCO, CODIGO_BARRA_PADRAO) VALUES (907, 'ITAU', 341, 1)"));
  auto config = [&](int seq, const char* campo, int posicao, int tamanho) {
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.CONFIG_BOLETO (SEQUENCIAL_CONFIG_BOLETO, CODIGO_BANCO, ID_TIPO_CODBAR, ORDEM, DESCRICAO, "
                        "NOME_CAMPO, POSICAO, TAMANHO, TIPO) VALUES (%1, 341, 907, %1, 'Campo %2', '%2', %3, %4, 0)")
             .arg(seq)
             .arg(QString::fromLatin1(campo))
             .arg(posicao)
             .arg(tamanho));
  };
  config(9101, "VALOR_DOCUMENTO", 10, 10);
  config(9102, "NOSSO_NUMERO", 20, 8);
  // Bank 341, currency 9, check digit 9, due factor 1234, value 123.45, free field 1750000012345678901234567.
  const QString codigo = QStringLiteral("34199123400000123451750000012345678901234567");
  NovaLinha([&](Janela& j) {
    Banco(j, 341, "31");
    C(j, "ID_TIPO_CODBAR").SetAsInteger(907);
    C(j, "NOSSO_NUMERO").SetAsString(QStringLiteral("ANTIGO"));
    auto* ed = j.Controle<ui::TEditBox>(QStringLiteral("edtCodBarItau"));
    auto* outro = j.Controle(QStringLiteral("dbeValorItau"));
    ed->SetFocus();

    // A wrong general check digit is refused on leaving; the focus stays in the code.
    ed->SetText(QStringLiteral("34198123400000123451750000012345678901234567"));
    ui.AnswerBox(ui::mrOk, QString::fromUtf8("Dígito verificador do Código de Barras não confere!"));
    outro->SetFocus();
    EXPECT_EQ(ui.boxes.back().PlainText(),
              QString::fromUtf8("Atenção! Código de Barra Incorreto!\nDígito verificador do Código de Barras não confere!"));
    EXPECT_TRUE(ed->Focused());
    EXPECT_EQ(C(j, "NOSSO_NUMERO").AsString(), QStringLiteral("ANTIGO"));

    // A code shorter than the configuration reaches: refused, nothing changed.
    ed->SetText(codigo.left(20));
    ui.AnswerBox(ui::mrOk, QStringLiteral("vão até a posição 27 e o código de barras informado possui apenas 20 posições."));
    QTest::keyClick(ed, Qt::Key_Return);
    EXPECT_EQ(C(j, "NOSSO_NUMERO").AsString(), QStringLiteral("ANTIGO"));

    ed->SetFocus();
    ed->SetText(codigo);
    QTest::keyClick(ed, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(C(j, "VALOR_DOCUMENTO").AsFloat(), 123.45);
    EXPECT_EQ(C(j, "NOSSO_NUMERO").AsString(), QStringLiteral("17500000"));
    ASSERT_TRUE(j.Q_Grid->Active());
    EXPECT_EQ(j.Q_Grid->RecordCount(), 2);
    std::map<QString, QString> grade;
    for (j.Q_Grid->First(); !j.Q_Grid->Eof(); j.Q_Grid->Next())
      grade[j.Q_Grid->FieldByName(QStringLiteral("NOME_CAMPO")).AsString()] = j.Q_Grid->FieldByName(QStringLiteral("VALOR_CAMPO")).AsString();
    EXPECT_EQ(grade[QStringLiteral("NOSSO_NUMERO")], QStringLiteral("17500000"));
    EXPECT_EQ(grade[QStringLiteral("VALOR_DOCUMENTO")], QStringLiteral("123,45"));

    // A value corrected in the grid reaches the row when the editor asks for all fields.
    j.Q_Grid->First();
    while (j.Q_Grid->FieldByName(QStringLiteral("NOME_CAMPO")).AsString() != QLatin1String("NOSSO_NUMERO")) j.Q_Grid->Next();
    j.Q_Grid->Edit();
    j.Q_Grid->FieldByName(QStringLiteral("VALOR_CAMPO")).SetAsString(QStringLiteral("17599999"));
    j.SetaValorCampoBoleto(true);
    EXPECT_EQ(C(j, "NOSSO_NUMERO").AsString(), QStringLiteral("17599999"));

    // The row's values reach the grid as they are: quotes and the template's own markers included.
    const QString estranho = QStringLiteral("1'/*NOME_CAMPO*/:X");
    C(j, "NOSSO_NUMERO").SetAsString(estranho);
    j.MontaCamposBoleto();
    grade.clear();
    for (j.Q_Grid->First(); !j.Q_Grid->Eof(); j.Q_Grid->Next())
      grade[j.Q_Grid->FieldByName(QStringLiteral("NOME_CAMPO")).AsString()] = j.Q_Grid->FieldByName(QStringLiteral("VALOR_CAMPO")).AsString();
    EXPECT_EQ(grade[QStringLiteral("NOSSO_NUMERO")], estranho);
    EXPECT_EQ(grade[QStringLiteral("VALOR_DOCUMENTO")], QStringLiteral("123,45"));
    ui.AnswerBox(ui::mrNo, QStringLiteral("Deseja gravar"));
    j.Close();
  });
}

// The paying bank's exit: a bank that is no paying bank is refused and hides every tab; a paying bank
// gets its name, layout and tab. Strict supplier-bank fields refuse an unknown bank.
TEST_F(JanelaModalidade, PayingBankAndSupplierBankExits) {
  NovaLinha([&](Janela& j) {
    C(j, "CODIGO_BANCO_MODALIDADE").SetAsInteger(104);   // in the register, but pays nothing
    ui.AnswerBox(ui::mrOk, QStringLiteral("Banco não Localizado! Por favor, verifique!"));
    EXPECT_FALSE(ui::SafeCall([&] { j.DBEdit2Exit(); }));
    for (int i = 0; i < j.PageControl1->PageCount(); ++i) EXPECT_FALSE(j.PageControl1->Pages(i)->TabVisible());
    EXPECT_EQ(C(j, "CODIGO_BANCO_MODALIDADE").AsInteger(), 104);

    C(j, "CODIGO_BANCO_MODALIDADE").SetAsInteger(41);
    C(j, "MODALIDADE_PAGAMENTO").SetAsString(QStringLiteral("01"));
    j.DBEdit2Exit();
    EXPECT_EQ(C(j, "BANCO_MODALIDADE").AsString(), QStringLiteral("BANRISUL"));
    EXPECT_EQ(j.leiaute_pagfor, QStringLiteral("CNAB 240"));
    EXPECT_TRUE(AbaVisivel(j, "tabBanrisul"));

    C(j, "CODIGO_BANCO_FORNECEDOR").SetAsInteger(999);
    auto* campo = j.Controle(QStringLiteral("edtBanrisulBancoFornecedor"));
    ui.AnswerBox(ui::mrOk, QStringLiteral("Banco do Fornecedor não Localizado!"));
    EXPECT_FALSE(ui::SafeCall([&] { campo->OnExit(campo); }));
    EXPECT_TRUE(C(j, "BANCO_CREDITO").IsNull());
    C(j, "CODIGO_BANCO_FORNECEDOR").SetAsInteger(341);
    campo->OnExit(campo);
    EXPECT_EQ(C(j, "BANCO_CREDITO").AsString(), QString::fromUtf8("ITAÚ UNIBANCO S.A."));
    ui.AnswerBox(ui::mrNo, QStringLiteral("Deseja gravar"));
    j.Close();
  });
}

// "&Atualizar Fornecedor" on an Itaú PIX row writes only the key and its type into the supplier.
TEST_F(JanelaModalidade, UpdatingTheSupplierWithAPixKey) {
  const QString banco = one(QStringLiteral("SELECT CODIGO_BANCO FROM KOLVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 6")).toString();
  NovaLinha([&](Janela& j) {
    Banco(j, 341, "45");
    C(j, "TIPO_CHAVE").SetAsString(QStringLiteral("02"));
    C(j, "CHAVE_PIX").SetAsString(QStringLiteral("pagar@acos.com.br"));
    C(j, "CODIGO_BANCO_FORNECEDOR").SetAsInteger(1);
    ui.AnswerBox(ui::mrYes, QStringLiteral("Confirma a atualização"));
    j.B_AtualizaCadForn->Click();
    ui.AnswerBox(ui::mrNo, QStringLiteral("Deseja gravar"));
    j.Close();
  });
  EXPECT_EQ(one(QStringLiteral("SELECT CHAVE_PIX FROM KOLVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 6")).toString(),
            QStringLiteral("PAGAR@ACOS.COM.BR"));
  EXPECT_EQ(one(QStringLiteral("SELECT TIPO_CHAVE FROM KOLVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 6")).toString(), QStringLiteral("02"));
  EXPECT_EQ(one(QStringLiteral("SELECT CODIGO_BANCO FROM KOLVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 6")).toString(), banco);
}

// The bar-code type's exit shows the type's description only for a type of the slip's bank, and
// needs that bank first.
TEST_F(JanelaModalidade, BarCodeTypeExitShowsTheDescriptionOfTheBanksType) {
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, DESCRICAO, CODIGO_BANCO, CODIGO_BARRA_PADRAO) VALUES (907, 'ITAU', 341, 0)"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, DESCRICAO, CODIGO_BANCO, CODIGO_BARRA_PADRAO) VALUES (908, 'BB', 1, 1)"));
  NovaLinha([&](Janela& j) {
    Banco(j, 341, "31");
    C(j, "CODIGO_BANCO_FORNECEDOR").Clear();
    auto* tipo = j.Controle(QStringLiteral("dbtTipoCodBarItau"));
    auto* rotulo = j.Controle(QStringLiteral("lblTipoCodBarItau"));
    ui.AnswerBox(ui::mrOk, QStringLiteral("Informe o banco do fornecedor/pagamento para continuar!"));
    EXPECT_FALSE(ui::SafeCall([&] { tipo->OnExit(tipo); }));
    C(j, "CODIGO_BANCO_FORNECEDOR").SetAsInteger(341);
    C(j, "ID_TIPO_CODBAR").SetAsInteger(907);
    tipo->OnExit(tipo);
    EXPECT_EQ(rotulo->Caption(), QStringLiteral("ITAU"));
    C(j, "ID_TIPO_CODBAR").SetAsInteger(908);   // another bank's type: kept, but no description
    tipo->OnExit(tipo);
    EXPECT_TRUE(rotulo->Caption().isEmpty());
    EXPECT_EQ(C(j, "ID_TIPO_CODBAR").AsInteger(), 908);
    // The slip bank's exit with another bank puts that bank's default type in.
    const int padrao = static_cast<int>(one(QStringLiteral("SELECT ID_TIPO_CODBAR FROM KOLVA_FIN.TIPO_CODBAR WHERE CODIGO_BANCO = 341 AND CODIGO_BARRA_PADRAO = 1")).toInt());
    const QString descricao = one(QStringLiteral("SELECT DESCRICAO FROM KOLVA_FIN.TIPO_CODBAR WHERE ID_TIPO_CODBAR = %1").arg(padrao)).toString();
    ASSERT_GT(padrao, 0);
    C(j, "CODIGO_BANCO_FORNECEDOR").SetAsInteger(341);
    auto* banco = j.Controle(QStringLiteral("dbtCodBancoFornItau"));
    j.NovoCodBanco = 1;
    banco->OnExit(banco);
    EXPECT_EQ(C(j, "ID_TIPO_CODBAR").AsInteger(), padrao);
    EXPECT_EQ(rotulo->Caption(), descricao);
    ui.AnswerBox(ui::mrNo, QStringLiteral("Deseja gravar"));
    j.Close();
  });
}

// Tax payment codes on the Itaú tax sub-tab and the Citibank branch of a credit.
TEST_F(JanelaModalidade, TaxPaymentCodeAndCitibankBranch) {
  exec(QStringLiteral("INSERT INTO KOLVA_RH.PARAMETRO_PAGAMENTO_INSS (ID_PARAMETRO_PAGAMENTO_INSS, CODIGO, DESCRICAO, CODIGO_EMPRESA) "
                      "VALUES (960, 9631, 'RETENÇÃO NF', 1)"));
  NovaLinha([&](Janela& j) {
    Banco(j, 341, "16");
    auto* codigo = j.Controle(QStringLiteral("dbtCodigoPagamentoItau"));
    C(j, "CODIGO_PARAMETRO_PAG_INSS").SetAsInteger(9631);
    codigo->OnExit(codigo);
    EXPECT_EQ(C(j, "ID_PARAMETRO_PAGAMENTO_INSS").AsInteger(), 960);
    EXPECT_EQ(C(j, "DESCRICAO_PARAMETRO_PAG_INSS").AsString(), QString::fromUtf8("RETENÇÃO NF"));
    C(j, "CODIGO_PARAMETRO_PAG_INSS").SetAsInteger(0);   // 0 leaves key and description
    codigo->OnExit(codigo);
    EXPECT_EQ(C(j, "ID_PARAMETRO_PAGAMENTO_INSS").AsInteger(), 960);
    C(j, "CODIGO_PARAMETRO_PAG_INSS").SetAsInteger(7777);
    ui.AnswerBox(ui::mrOk, QStringLiteral("Código de Pagamento não localizado!"));
    codigo->OnExit(codigo);
    EXPECT_TRUE(C(j, "ID_PARAMETRO_PAGAMENTO_INSS").IsNull());
    EXPECT_TRUE(C(j, "DESCRICAO_PARAMETRO_PAG_INSS").IsNull());

    Banco(j, 745, "073");
    auto* filial = j.Controle(QStringLiteral("dbeFilialCitiBank"));
    auto* nome = j.Controle(QStringLiteral("lblFilialCitiBank"));
    C(j, "CODIGO_FILIAL").SetAsString(QStringLiteral("010"));
    filial->OnExit(filial);
    EXPECT_EQ(nome->Caption(), QStringLiteral("CURITUBA"));
    C(j, "CODIGO_FILIAL").SetAsString(QStringLiteral("002"));
    filial->OnExit(filial);
    EXPECT_TRUE(nome->Caption().isEmpty());
    ui.AnswerBox(ui::mrNo, QStringLiteral("Deseja gravar"));
    j.Close();
  });
}

// The register buttons open the bank register with or without an owner, as the button says.
TEST_F(JanelaModalidade, RegisterButtonsOpenTheBankRegister) {
  std::vector<bool> aberturas;
  RegistraCadastroBancos([&](bool semDono) { aberturas.push_back(semDono); });
  NovaLinha([&](Janela& j) {
    j.SpeedButton7->Click();
    j.Controle<ui::TSpeedButton>(QStringLiteral("cadBanco"))->Click();
    j.Controle<ui::TSpeedButton>(QStringLiteral("SpeedButton36"))->Click();
    ui.AnswerBox(ui::mrNo, QStringLiteral("Deseja gravar"));
    j.Close();
  });
  RegistraCadastroBancos(nullptr);
  EXPECT_EQ(aberturas, (std::vector<bool>{false, true, false}));
}

// The Pagfor DOC sub-tab: the DOC/TED type shows its purposes; leaving the time keeps a "D".
TEST_F(JanelaModalidade, PagforDocTedTypeAndTime) {
  NovaLinha([&](Janela& j) {
    Banco(j, 237, "03");
    auto* tipo = j.Controle<ui::TRadioGroupCtl>(QStringLiteral("AdrockRadioGroup2"));
    tipo->SetItemIndex(1);
    EXPECT_TRUE(j.Controle(QStringLiteral("AdrockRadioGroup4"))->Visible());
    EXPECT_FALSE(j.Controle(QStringLiteral("AdrockRadioGroup3"))->Visible());
    tipo->SetItemIndex(0);
    EXPECT_TRUE(j.Controle(QStringLiteral("AdrockRadioGroup3"))->Visible());
    auto* hora = j.Controle(QStringLiteral("AdrockDBDateTimeEdit4"));
    C(j, "CAMPO_LIVRE").SetAsString(QStringLiteral("D"));
    hora->OnExit(hora);
    EXPECT_EQ(C(j, "CAMPO_LIVRE").AsString(), QStringLiteral("D"));
    C(j, "CAMPO_LIVRE").SetAsString(QStringLiteral("X"));
    hora->OnExit(hora);
    EXPECT_EQ(C(j, "CAMPO_LIVRE").AsString(), QStringLiteral("C"));
    ui.AnswerBox(ui::mrNo, QStringLiteral("Deseja gravar"));
    j.Close();
  });
}

}  // namespace

namespace {

// Collection codes worked out by hand: segment 1, value 123.45, company 0001, free field starting with
// the due date 2027-12-31. The third digit 6 takes modulus 10, the 8 modulus 11.
struct CodigoArrecadacao {
  const char* codigo;
  const char* blocos[4];
};
const CodigoArrecadacao kModulo10 = {"81620000001234500012027123112345678901234567",
                                     {"816200000015", "234500012021", "712311234561", "789012345672"}};
const CodigoArrecadacao kModulo11 = {"81830000001234500012027123112345678901234567",
                                     {"818300000018", "234500012021", "712311234567", "789012345675"}};

}  // namespace

// Bills and taxes on the Santander tab: the layout switch decides which of the code and the blocks
// may be typed; blocks typed in the typed-line layout are checked one by one, and the fourth fills
// the bar code, the blocks, the amount (also the document's) and the due date, which is then locked.
TEST_F(JanelaModalidade, UtilityBillByTypedLineFillsTheBarCodeAndAmount) {
  exec(QStringLiteral("UPDATE KOLVA_FIN.BANCO SET REMESSA_PAGAMENTO_ELETRONICO = 'S' WHERE CODIGO_BANCO = 33"));
  NovaLinha([&](Janela& j) {
    Banco(j, 33, "11");
    j.ConfiguraFormaLancamento();
    auto* layout = j.Controle<ui::TRadioGroupCtl>(QStringLiteral("rgTipoLayoutSantanderCtaTriComCodigoBarra"));
    auto* codigo = j.Controle<ui::TEditBox>(QStringLiteral("edtCodBarraSantanderCtaTriComCodigoBarra"));
    auto* venc = j.Controle<ui::TEditBox>(QStringLiteral("edtDataVencimentoSantanderCtaTriComCodigoBarra"));
    auto* valor = j.Controle<ui::TEditBox>(QStringLiteral("edtValorSantanderCtaTriComCodigoBarra"));
    ui::TEditBox* b[4];
    for (int i = 0; i < 4; ++i)
      b[i] = j.Controle<ui::TEditBox>(QStringLiteral("edtLinDig%1SantanderCtaTriComCodigoBarra").arg(i + 1));
    ASSERT_TRUE(layout && codigo && venc && valor && b[0] && b[3]);
    EXPECT_EQ(layout->ItemIndex(), 0);
    EXPECT_FALSE(codigo->ReadOnly());
    EXPECT_TRUE(b[0]->ReadOnly());
    EXPECT_TRUE(valor->ReadOnly());

    QTest::mouseClick(layout->Button(1), Qt::LeftButton);
    ASSERT_EQ(layout->ItemIndex(), 1);
    EXPECT_TRUE(codigo->ReadOnly());
    for (auto* e : b) EXPECT_FALSE(e->ReadOnly());
    EXPECT_FALSE(venc->ReadOnly());

    // Typed as the user does, then left for the amount.
    auto sai = [&](ui::TEditBox* e, const QString& texto) {
      e->SetFocus();
      QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(e, Qt::Key_Delete);
      QTest::keyClicks(e, texto);
      valor->SetFocus();
    };
    // Block 1 short: the 12-digit message; block 3 while block 1 is short: the block-1 message.
    ui.AnswerBox(ui::mrOk, QStringLiteral("deverá conter 12 dígitos"));
    sai(b[0], QString::fromLatin1(kModulo10.blocos[0]).left(11));
    EXPECT_TRUE(b[0]->Focused());
    sai(b[0], QString());
    ui.AnswerBox(ui::mrOk, QStringLiteral("O Bloco 1 deve ser preenchido antes"));
    sai(b[2], QString::fromLatin1(kModulo10.blocos[2]));
    EXPECT_TRUE(b[2]->Focused());
    sai(b[2], QString());
    // A wrong check digit, and a letter in its place (read as 0), are refused; the block keeps the focus.
    for (const char* errado : {"816200000016", "81620000001X"}) {
      ui.AnswerBox(ui::mrOk, QString::fromUtf8("Atenção! Dígito Verificardo não confere!"));
      sai(b[0], QString::fromLatin1(errado));
      EXPECT_EQ(ui.boxes.back().PlainText(), QString::fromUtf8("Atenção! Dígito Verificardo não confere!"));
      EXPECT_TRUE(b[0]->Focused());
    }
    EXPECT_TRUE(C(j, "CODIGO_BARRA_BOLETO").IsNull());

    for (int i = 0; i < 4; ++i) sai(b[i], QString::fromLatin1(kModulo10.blocos[i]));
    EXPECT_EQ(C(j, "CODIGO_BARRA_BOLETO").AsString(), QString::fromLatin1(kModulo10.codigo));
    EXPECT_EQ(codigo->Text(), QString::fromLatin1(kModulo10.codigo));
    EXPECT_EQ(C(j, "LINHA_DIGITAVEL_BOLETO").AsString(),
              QString::fromLatin1(kModulo10.blocos[0]) + kModulo10.blocos[1] + kModulo10.blocos[2] + kModulo10.blocos[3]);
    EXPECT_DOUBLE_EQ(C(j, "VALOR").AsFloat(), 123.45);
    EXPECT_DOUBLE_EQ(C(j, "VALOR_DOCUMENTO").AsFloat(), 123.45);
    EXPECT_EQ(C(j, "DATA_VENCIMENTO_BOLETO").AsDateTime(), rtl::EncodeDate(2027, 12, 31));
    EXPECT_TRUE(venc->ReadOnly());

    // Back to bar-code entry: the code is typed, the blocks are not, and leaving a block does nothing.
    QTest::mouseClick(layout->Button(0), Qt::LeftButton);
    EXPECT_FALSE(codigo->ReadOnly());
    EXPECT_TRUE(b[1]->ReadOnly());
    EXPECT_TRUE(venc->ReadOnly());
    ui.AnswerBox(ui::mrNo, QStringLiteral("Deseja gravar"));
    j.Close();
  });
}

// Banrisul: a code typed whole fills the blocks and the amount only; a wrong general digit is refused
// with nothing changed; clearing the typed line keeps the code, amount and due date; the FGTS box of
// a new row makes the contributor type 2.
TEST_F(JanelaModalidade, UtilityBillByBarCodeClearButtonsAndFgts) {
  NovaLinha([&](Janela& j) {
    Banco(j, 41, "11");
    j.ConfiguraFormaLancamento();
    auto* codigo = j.Controle<ui::TEditBox>(QStringLiteral("EdtCodBarraBanrisulCtaTriComCodigoBarra"));
    auto* valor = j.Controle(QStringLiteral("edtValorBanrisulCtaTriComCodigoBarra"));
    ASSERT_TRUE(codigo && valor);
    C(j, "VALOR_DOCUMENTO").SetAsFloat(7);

    QString errado = QString::fromLatin1(kModulo11.codigo);
    errado[3] = QLatin1Char('4');
    ui.AnswerBox(ui::mrOk, QString::fromUtf8("Atenção! Dígito Verificador não confere!"));
    codigo->SetFocus();
    codigo->SetText(errado);
    valor->SetFocus();
    EXPECT_TRUE(C(j, "CODIGO_BARRA_BOLETO").IsNull());
    EXPECT_TRUE(C(j, "LINHA_DIGITAVEL_BOLETO").IsNull());

    codigo->SetFocus();
    codigo->SetText(QString::fromLatin1(kModulo11.codigo));
    valor->SetFocus();
    EXPECT_EQ(C(j, "CODIGO_BARRA_BOLETO").AsString(), QString::fromLatin1(kModulo11.codigo));
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(C(j, QStringLiteral("LINHA_DIGITAVEL_BLOCO%1").arg(i + 1).toLatin1().constData()).AsString(),
                QString::fromLatin1(kModulo11.blocos[i]));
    EXPECT_DOUBLE_EQ(C(j, "VALOR").AsFloat(), 123.45);
    EXPECT_DOUBLE_EQ(C(j, "VALOR_DOCUMENTO").AsFloat(), 7);
    EXPECT_EQ(C(j, "DATA_VENCIMENTO_BOLETO").AsDateTime(), rtl::EncodeDate(2027, 12, 31));

    j.Controle<ui::TSpeedButton>(QStringLiteral("btnBanrisulCodBrrasLimpaLinhaDigitavel"))->Click();
    EXPECT_TRUE(C(j, "LINHA_DIGITAVEL_BOLETO").IsNull());
    EXPECT_TRUE(C(j, "LINHA_DIGITAVEL_BLOCO4").IsNull());
    EXPECT_EQ(C(j, "CODIGO_BARRA_BOLETO").AsString(), QString::fromLatin1(kModulo11.codigo));
    EXPECT_DOUBLE_EQ(C(j, "VALOR").AsFloat(), 123.45);
    j.Controle<ui::TSpeedButton>(QStringLiteral("SpeedButton39"))->Click();
    EXPECT_TRUE(C(j, "CODIGO_BARRA_BOLETO").IsNull());
    EXPECT_TRUE(codigo->Text().isEmpty());
    EXPECT_FALSE(C(j, "DATA_VENCIMENTO_BOLETO").IsNull());

    auto* fgts = j.Controle<ui::TDBCheckBox>(QStringLiteral("CkBPgtoFGTSBanrisul"));
    ASSERT_TRUE(fgts);
    C(j, "TIPO_CONTRIBUINTE").Clear();
    QTest::mouseClick(fgts, Qt::LeftButton);
    EXPECT_EQ(C(j, "PAGAMENTO_FGTS").AsString(), QStringLiteral("1"));
    EXPECT_EQ(C(j, "TIPO_CONTRIBUINTE").AsString(), QStringLiteral("2"));
    ui.AnswerBox(ui::mrNo, QStringLiteral("Deseja gravar"));
    j.Close();
  });
}

// A stored Banrisul utility bill: its bar-code edit shows the row's code; a wrong code typed there is
// refused with the row unchanged, a code read through the reader waits in the edit until it is left,
// and then it is decoded into the row and saved.
TEST_F(JanelaModalidade, UtilityBillBarCodeEditShowsAndEditsTheStoredCode) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  LeitorNaPorta(pty.slave());
  const QString antigo = QString::fromLatin1(kModulo11.codigo), novo = QString::fromLatin1(kModulo10.codigo);
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_PAGAR_MODALIDADE (ID_TITULO_PAGAR_MODALIDADE, SEQUENCIAL_TITULO_PAGAR, VALOR, "
                      "MODALIDADE_PAGAMENTO, CODIGO_BANCO_MODALIDADE, CODIGO_BARRA_BOLETO, LINHA_DIGITAVEL_BOLETO) "
                      "VALUES (9601, 2960, 123.45, '11', 41, '%1', '%2')")
           .arg(antigo, QString::fromLatin1(kModulo11.blocos[0]) + kModulo11.blocos[1] + kModulo11.blocos[2] + kModulo11.blocos[3]));
  auto guardado = [&] {
    return one(QStringLiteral("SELECT CODIGO_BARRA_BOLETO FROM KOLVA_FIN.TITULO_PAGAR_MODALIDADE WHERE ID_TITULO_PAGAR_MODALIDADE = 9601"))
        .toString();
  };
  AlteraLinha([&](Janela& j) {
    ASSERT_EQ(j.MainTable->State(), TDataSetState::dsEdit);
    EXPECT_TRUE(AbaVisivel(j, "tabBanrisulContasTributosComCodigoBarras"));
    auto* codigo = j.Controle<ui::TEditBox>(QStringLiteral("EdtCodBarraBanrisulCtaTriComCodigoBarra"));
    auto* valor = j.Controle(QStringLiteral("edtValorBanrisulCtaTriComCodigoBarra"));
    ASSERT_TRUE(codigo && valor);
    EXPECT_EQ(codigo->Text(), antigo);

    QString errado = novo;
    errado[3] = QLatin1Char('0');
    ui.AnswerBox(ui::mrOk, QString::fromUtf8("Atenção! Dígito Verificador não confere!"));
    codigo->SetFocus();
    QTest::keyClick(codigo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(codigo, errado);
    valor->SetFocus();
    EXPECT_TRUE(codigo->Focused());
    EXPECT_EQ(codigo->Text(), errado);
    EXPECT_EQ(C(j, "CODIGO_BARRA_BOLETO").AsString(), antigo);
    EXPECT_EQ(C(j, "LINHA_DIGITAVEL_BLOCO1").AsString(), QString::fromLatin1(kModulo11.blocos[0]));

    j.Leitor->AbreLeitorCodBar(1, QStringLiteral("CAIXA01"));
    ASSERT_TRUE(j.Leitor->ComPortLeitor->Connected());
    pty.send(novo.toStdString() + "\r\n");
    EXPECT_TRUE(WaitFor([&] { return codigo->Text() == novo; }));
    EXPECT_EQ(C(j, "CODIGO_BARRA_BOLETO").AsString(), antigo);
    valor->SetFocus();
    EXPECT_FALSE(codigo->Focused());
    EXPECT_EQ(C(j, "CODIGO_BARRA_BOLETO").AsString(), novo);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(C(j, QStringLiteral("LINHA_DIGITAVEL_BLOCO%1").arg(i + 1).toLatin1().constData()).AsString(),
                QString::fromLatin1(kModulo10.blocos[i]));
    EXPECT_EQ(codigo->Text(), novo);
    j.B_Grava->Click();
    EXPECT_FALSE(j.Visible());
  });
  EXPECT_EQ(guardado(), novo);
  EXPECT_FALSE(database->InTransaction());

  // Shown again, the edit holds the saved code; emptied by the user, it takes the row's code with it.
  AlteraLinha([&](Janela& j) {
    auto* codigo = j.Controle<ui::TEditBox>(QStringLiteral("EdtCodBarraBanrisulCtaTriComCodigoBarra"));
    EXPECT_EQ(codigo->Text(), novo);
    EXPECT_TRUE(j.Controle(QStringLiteral("edtBanrisulCodBarraTT"))->Text().isEmpty());
    codigo->SetFocus();
    QTest::keyClick(codigo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(codigo, Qt::Key_Delete);
    j.Controle(QStringLiteral("edtValorBanrisulCtaTriComCodigoBarra"))->SetFocus();
    EXPECT_TRUE(C(j, "CODIGO_BARRA_BOLETO").IsNull());
    ui.AnswerBox(ui::mrNo, QStringLiteral("Deseja gravar"));
    j.Close();
  });
  EXPECT_EQ(guardado(), novo);
}

// The Pagfor and HSBC sub-tabs' defaults on leaving a field: each case sets the row, leaves the control
// and reads the column (and where the focus went).
TEST_F(JanelaModalidade, PagforAndHsbcFieldExitsDefaultTheirColumns) {
  struct Caso {
    int banco;
    const char* formaAntes;   // the form whose rules ran before (the document type's panel)
    const char* forma;
    const char* controle;
    std::vector<std::pair<const char*, const char*>> antes;   // nullptr: the column cleared
    const char* coluna;
    const char* esperado;
    const char* foco;          // the control that takes the focus, when one does
  };
  const Caso casos[] = {
      // General purpose: the other layouts' account types (and none) become "01", focus on the account type.
      {237, nullptr, "03", "AdrockRadioGroup3", {{"TIPO_CONTA", nullptr}}, "TIPO_CONTA", "01", "rgTipoContaPagforDoc"},
      {237, nullptr, "03", "AdrockRadioGroup3", {{"TIPO_CONTA", "1"}}, "TIPO_CONTA", "01", "rgTipoContaPagforDoc"},
      {237, nullptr, "07", "AdrockRadioGroup3", {{"TIPO_CONTA", "2"}}, "TIPO_CONTA", "01", "rgTipoContaPagforDoc"},
      {237, nullptr, "03", "AdrockRadioGroup3", {{"TIPO_CONTA", "03"}}, "TIPO_CONTA", "03", nullptr},
      // DDA account type: a missing document type becomes "01" while its group is shown.
      {237, "01", "30", "cxDBRadioGroup10", {{"TIPO_DOCUMENTO", nullptr}}, "TIPO_DOCUMENTO", "01", nullptr},
      {237, "01", "30", "cxDBRadioGroup10", {{"TIPO_DOCUMENTO", "05"}}, "TIPO_DOCUMENTO", "05", nullptr},
      {237, "05", "30", "cxDBRadioGroup10", {{"TIPO_DOCUMENTO", nullptr}}, "TIPO_DOCUMENTO", nullptr, nullptr},
      // HSBC: the account type and the payee's tax number default the purpose to 20.
      {399, nullptr, "01", "AdrockDBRadioGroup6", {{"FINALIDADE_DOC", nullptr}}, "FINALIDADE_DOC", "20", nullptr},
      {399, nullptr, "01", "AdrockDBRadioGroup6", {{"FINALIDADE_DOC", "95"}}, "FINALIDADE_DOC", "95", nullptr},
      {399, nullptr, "03", "DBEdit4", {{"FINALIDADE_DOC", nullptr}}, "FINALIDADE_DOC", "20", nullptr},
      // A payee name makes the payee an individual; an empty one changes nothing.
      {399, nullptr, "01", "DBEdit5", {{"RAZAO_SOCIAL_FAVORECIDO", "ACOS PAULISTA"}, {"TIPO_PESSOA_FAVORECIDO", "J"}},
       "TIPO_PESSOA_FAVORECIDO", "F", nullptr},
      {237, nullptr, "01", "DBEdit32", {{"RAZAO_SOCIAL_FAVORECIDO", "ACOS PAULISTA"}, {"TIPO_PESSOA_FAVORECIDO", "J"}},
       "TIPO_PESSOA_FAVORECIDO", "F", nullptr},
      {237, nullptr, "01", "DBEdit32", {{"RAZAO_SOCIAL_FAVORECIDO", nullptr}, {"TIPO_PESSOA_FAVORECIDO", "J"}},
       "TIPO_PESSOA_FAVORECIDO", "J", nullptr},
  };
  // Bradesco on its Pagfor layout and HSBC as paying banks: the paying bank's exit, run when the focus
  // leaves it, reads them from the register.
  exec(QStringLiteral("UPDATE KOLVA_FIN.BANCO SET LEIAUTE_PAGFOR = 'PAGFOR' WHERE CODIGO_BANCO = 237"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.BANCO (CODIGO_BANCO, NOME, LEIAUTE_PAGFOR, REMESSA_PAGAMENTO_ELETRONICO) "
                      "VALUES (399, 'HSBC', 'CNAB 240', 'S')"));
  NovaLinha([&](Janela& j) {
    for (const Caso& c : casos) {
      const QString rotulo = QStringLiteral("%1 %2 %3").arg(c.banco).arg(QLatin1String(c.forma), QLatin1String(c.controle));
      // The bank tab and the sub-tab of the form, as the show step arranges them.
      for (const char* f : {c.formaAntes, c.forma}) {
        if (!f) continue;
        Banco(j, c.banco, f);
        j.Executa([](EstadoModalidade& e) { regras::SubAbaAoMostrar(e); });
      }
      auto* ctl = j.Controle(QString::fromLatin1(c.controle));
      ASSERT_TRUE(ctl && ctl->OnExit) << rotulo.toStdString();
      for (const auto& [coluna, valor] : c.antes) {
        if (valor) C(j, coluna).SetAsString(QString::fromUtf8(valor));
        else C(j, coluna).Clear();
      }
      // Left for the tab's amount, a field without an exit of its own.
      auto* valor = j.Controle(c.banco == 237 ? QStringLiteral("DBEdit1") : QStringLiteral("DBEdit9"));
      valor->SetFocus();
      ctl->OnExit(ctl);
      if (c.esperado) EXPECT_EQ(C(j, c.coluna).AsString(), QString::fromLatin1(c.esperado)) << rotulo.toStdString();
      else EXPECT_TRUE(C(j, c.coluna).IsNull()) << rotulo.toStdString();
      if (c.foco) EXPECT_TRUE(j.Controle(QString::fromLatin1(c.foco))->Focused()) << rotulo.toStdString();
      else EXPECT_TRUE(valor->Focused()) << rotulo.toStdString();
    }
    ui.AnswerBox(ui::mrNo, QStringLiteral("Deseja gravar"));
    j.Close();
  });
}
