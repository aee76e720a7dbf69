// The settlement window and the receipt row detail window, driven offscreen on the embedded ERP
// database with the demo titles of company 1.
#include <QLayout>
#include <QApplication>
#include <QTest>

#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "receivables/u_recebimento_titulo.h"
#include "receivables/u_recebimento_titulo_banco.h"
#include "receivables/u_recebimento_titulo_banco_detalhe.h"
#include "tests/common/recusa_linha.h"
#include "tests/common/test_engine.h"
#include "tests/receipts/fixture.h"

namespace {

// ---- The amounts of a work row, worked out by hand ----

struct CasoValores {
  // Streamed into each expectation below, because the cases share the same six checks and a
  // failure would otherwise not say which case broke.
  const char* nome;
  // The flags decide which addition or discount slot an amount goes into. They start out false: a
  // default-built value is the "no flags" case, which adds and takes off nothing.
  TParametrosRecebimento p;
  TTituloBaixa t;
  // The date held against the title's discount date. The day itself still earns the discount, one
  // day later does not: with the date at 46000, a base of 46000 gives 47.51 off and 46001 gives 0.
  double base;
  // Filled in the order gross, addition 1, addition 2, discount 1, discount 2, net. The net is the
  // gross plus both additions less both discounts, so 1000 + 20.00 + 3.30 gives 1023.30.
  TValoresBaixa esperado;
};

// Calls CalculaValoresBaixa with plain values, so it needs neither the database nor a window and
// uses no fixture.
TEST(ValoresBaixa, AdditionsAndDiscountsFollowTheFlagsAndDates) {
  // Its distance from the title's discount date is what counts, so the cases are written as d, d +
  // 1 and d - 3.
  const double d = 46000;  // any day
  TParametrosRecebimento multa1mora2;
  multa1mora2.acrescimo1Multa = true;
  multa1mora2.acrescimo2Mora = true;
  TParametrosRecebimento ambos1;
  ambos1.acrescimo1Multa = ambos1.acrescimo1Mora = true;
  TParametrosRecebimento desc1;
  desc1.desconto1DescontoAte = true;
  TParametrosRecebimento desc2Ate;
  desc2Ate.desconto2DescontoAte = true;
  // Ten days late with a fine of 20.00 and interest of 3.30. The expected values take 3.30 as it
  // stands, so it is the interest for the whole delay and is not multiplied by the ten days.
  TTituloBaixa atrasado{1000, 10, 20.00, 3.30, 0, 0};
  // Carries the same fine and interest as the late title but zero days of delay, which shows that
  // the delay, and not the stored amounts, lets the additions in.
  TTituloBaixa emDia{1000, 0, 20.00, 3.30, 0, 0};
  // An open amount already net of its abatement (1.000,10 less 50,00): the abatement is no discount.
  TTituloBaixa comDesconto{950.10, 0, 0, 0, 5, d};
  // A discount date of 0 means there is none: the 5 % is on the title, yet no discount is given.
  TTituloBaixa semData{950.10, 0, 0, 0, 5, 0};
  const CasoValores casos[] = {
      {"fine to 1, interest to 2", multa1mora2, atrasado, d, {1000, 20.00, 3.30, 0, 0, 1023.30}},
      {"both into addition 1", ambos1, atrasado, d, {1000, 23.30, 0, 0, 0, 1023.30}},
      {"not overdue: no additions", ambos1, emDia, d, {1000, 0, 0, 0, 0, 1000}},
      // 5 % of 950,10 is 47,505: half a cent goes up, as the server rounds it.
      {"base on the discount date", desc1, comDesconto, d, {950.10, 0, 0, 47.51, 0, 902.59}},
      {"base a day late", desc1, comDesconto, d + 1, {950.10, 0, 0, 0, 0, 950.10}},
      {"base before the date", desc1, comDesconto, d - 3, {950.10, 0, 0, 47.51, 0, 902.59}},
      {"no discount date", desc1, semData, d - 3, {950.10, 0, 0, 0, 0, 950.10}},
      {"early discount into discount 2", desc2Ate, comDesconto, d, {950.10, 0, 0, 0, 47.51, 902.59}},
      {"no flags", TParametrosRecebimento{}, atrasado, d, {1000, 0, 0, 0, 0, 1000}},
  };
  // The checks are EXPECT, so a broken case does not hide the ones after it. EXPECT_DOUBLE_EQ
  // allows only a few units in the last place, so an amount left unrounded, such as 47.505 for
  // 47.51, fails.
  for (const CasoValores& c : casos) {
    const TValoresBaixa v = CalculaValoresBaixa(c.p, c.t, c.base);
    EXPECT_DOUBLE_EQ(v.bruto, c.esperado.bruto) << c.nome;
    EXPECT_DOUBLE_EQ(v.acrescimo1, c.esperado.acrescimo1) << c.nome;
    EXPECT_DOUBLE_EQ(v.acrescimo2, c.esperado.acrescimo2) << c.nome;
    EXPECT_DOUBLE_EQ(v.desconto1, c.esperado.desconto1) << c.nome;
    EXPECT_DOUBLE_EQ(v.desconto2, c.esperado.desconto2) << c.nome;
    EXPECT_DOUBLE_EQ(v.liquido, c.esperado.liquido) << c.nome;
  }
}

// ---- The windows ----

class Baixa : public JanelaLiquidacao {
 public:
  // The window is opened last because it works on the database that ErpDbTest::SetUp prepares.
  void SetUp() override {
    ErpDbTest::SetUp();
    AbreJanela();
  }
  // Registers a script that leaves the bank window by its cancel button. Call it before the click
  // on b_baixar, since that click opens the window. The work rows stay behind after the cancel,
  // and the tests that use this count them.
  void CancelaBanco() {
    ui.OnModal(QStringLiteral("F_Recebimento_Titulo_Banco"), [](ui::TForm& f) {
      dynamic_cast<TF_Recebimento_Titulo_Banco&>(f).B_Cancela->Click();
    });
  }
};

// Three open titles due in a month, added one by one by key, with no fine, interest or discount: each one's net
// is its value (100.00, 50.00 and 25.50).
class BaixaBanco : public Baixa {
 public:
  // Calls ErpDbTest::SetUp and not Baixa::SetUp: the latter would open a window before the titles
  // exist, and the AbreJanela below would then overwrite the pointer to it.
  void SetUp() override {
    ErpDbTest::SetUp();
    const struct {
      int chave;
      const char* valor;
    } titulos[] = {{9001, "100"}, {9002, "50"}, {9003, "25.5"}};
    // The values are text because they are pasted into the SQL, where the decimal sign is a point.
    // QString::arg replaces each occurrence of %1, so the key 9001 also gives the title number
    // B-9001.
    for (const auto& t : titulos)
      exec(QStringLiteral(
               "INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
               "CODIGO_CLIENTE, SEQUENCIAL_ESPECIE_TITULO, ID_ESPECIE_COBRANCA, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, "
               "DATA_VENCIMENTO, VALOR, MULTA, MORA_DIARIA, DESCONTO, ABATIMENTO, DESPESAS, VALOR_RECEBIDO, ORIGEM, MANUAL, "
               "SITUACAO_APROVACAO, VALOR_FECHAMENTO_CAMBIO) VALUES (%1, 'B-%1', 1, 1, 4, 1, 1, 1, TRUNC(SYSDATE), "
               "TRUNC(SYSDATE) + 30, TRUNC(SYSDATE) + 30, %2, 0, 0, 0, 0, 0, 0, 'F', 0, 'A', 0)")
               .arg(t.chave)
               .arg(QString::fromLatin1(t.valor)));
    AbreJanela();
    // Each search adds its title to the open list instead of replacing what is there, so three
    // searches leave three rows.
    for (int chave : {9001, 9002, 9003}) BuscaChave(chave);
  }
  // Marks every title and settles them with kind 1 (BANCO); the script runs the bank window.
  void Baixa3(std::function<void(TF_Recebimento_Titulo_Banco&)> script) {
    // The marks are set before Liquida chooses the kind, so choosing kind 1 must not clear them.
    // With fewer titles open it marks those that are left, as in the second settlement of the
    // duplicate document test.
    W().DBGrid1->SelectAll();
    Liquida(1, "F_Recebimento_Titulo_Banco", script);
  }
  // Gives the keys of the titles received by one movement as a single text, such as
  // "9001,9002,9003". The ORDER BY makes it comparable as a whole; a movement without receipts
  // gives an empty text.
  static QString Recebidos(const QString& movimento) {
    db::TQuery q;
    q.SQL.SetText(QStringLiteral("SELECT SEQUENCIAL_TITULO_RECEBER FROM KOLVA_FIN.RECEBIMENTO_TITULO "
                                 "WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = %1 ORDER BY 1").arg(movimento));
    q.Open();
    QStringList l;
    for (q.First(); !q.Eof(); q.Next()) l << q.Fields(0).AsString();
    return l.join(QLatin1Char(','));
  }
};

TEST_F(BaixaBanco, OneMovementForTheSumAndOneReceiptPerTitle) {
  // Fails here if the searches in SetUp did not find all the titles, before the sum of the bank
  // window is blamed.
  ASSERT_EQ(W().Q_Titulo_Aberto->RecordCount(), 3);
  Baixa3([&](TF_Recebimento_Titulo_Banco& b) {
    // 100.00 + 50.00 + 25.50, written with the decimal comma.
    EXPECT_EQ(b.Label9->Caption(), QStringLiteral("175,50"));
    // The text offered when no document number is reserved; the configuration switch turned on in
    // ReservedDocumentNumberAndItsDuplicate replaces it with a number.
    EXPECT_EQ(b.Edit7->Text(), QStringLiteral("DIVERSOS"));
    EXPECT_EQ(b.Edit3->Text(), QStringLiteral("12345"));   // the kind's account
    EXPECT_EQ(b.Edit5->Text(), QStringLiteral("1"));         // the kind's history
    EXPECT_EQ(b.Edit6->Text(), QStringLiteral("CRE"));       // the history's species
    // The internal key behind the account number 12345. The movement is stored with this key, not
    // with the number typed.
    EXPECT_EQ(b.SeqConta(), 1.0);
    b.B_OK->Click();
  });
  // The movement just written is taken to be the one with the highest key, so read it before
  // anything else can write another.
  const QString mov = one(QStringLiteral("SELECT MAX(SEQUENCIAL_MOVIMENTO_BANCARIO) FROM KOLVA_FIN.MOVIMENTO_BANCARIO")).toString();
  // All the columns are tested in one WHERE, so the count is 1 only if each of them was written as
  // expected.
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = %1 "
                                  "AND VALOR = 175.5 AND ORIGEM = 'R' AND SEQUENCIAL_CONTA_CORRENTE = 1 AND CODIGO_HISTORICO = 1 "
                                  "AND CODIGO_ESPECIE_MOVIMENTO = 'CRE' AND DOCUMENTO = 'DIVERSOS' AND CODIGO_EMPRESA = 1").arg(mov)),
            1);
  EXPECT_EQ(Recebidos(mov), QStringLiteral("9001,9002,9003"));
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER IN (9001, 9002, 9003) "
                                  "AND DATA_BAIXA IS NOT NULL")),
            3);
  // The settlement window has read its list again by itself; the test does not ask it to.
  EXPECT_EQ(W().Q_Titulo_Aberto->RecordCount(), 0);
}

TEST_F(BaixaBanco, ADroppedRowLowersTheTotalAndGetsNoReceipt) {
  Baixa3([&](TF_Recebimento_Titulo_Banco& b) {
    // The bank window works on the rows of the settlement window's own query, so moving the cursor
    // here chooses the row that b_exclui drops.
    db::TQuery& w = *W().Q_Recebimento_Titulo;
    // An ASSERT inside a lambda returns from the lambda only; the rest of the test body still
    // runs.
    ASSERT_TRUE(w.Locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), {rtl::Variant(9003)}));
    // The answer has to be in place before the click, because the question is asked while the
    // click is being handled.
    ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
    b.b_exclui->Click();
    // 175.50 less the 25.50 of title 9003.
    EXPECT_EQ(b.Label9->Caption(), QStringLiteral("150,00"));
    b.B_OK->Click();
  });
  const QString mov = one(QStringLiteral("SELECT MAX(SEQUENCIAL_MOVIMENTO_BANCARIO) FROM KOLVA_FIN.MOVIMENTO_BANCARIO")).toString();
  EXPECT_DOUBLE_EQ(one(QStringLiteral("SELECT VALOR FROM KOLVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = %1").arg(mov)).toFloat(),
                   150.0);
  EXPECT_EQ(Recebidos(mov), QStringLiteral("9001,9002"));
  // Dropping the row takes the title out of this settlement only; it stays open and can be
  // received later.
  EXPECT_TRUE(one(QStringLiteral("SELECT DATA_BAIXA FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 9003")).isNull());
}

TEST_F(BaixaBanco, ReservedDocumentNumberAndItsDuplicate) {
  // Changed after SetUp has opened the settlement window, so the setting has to be read later than
  // that, not once when the window is created.
  exec(QStringLiteral("UPDATE KOLVA.CONFIG_KOLVA SET GERA_DOC_SEQUENCIAL_BANCARIO = 1"));
  // Kept outside the script because the second settlement below types the same number again.
  QString documento;
  Baixa3([&](TF_Recebimento_Titulo_Banco& b) {
    // Read before B_OK: the number is already reserved when the window opens, and the movement
    // must then use that same number as its key.
    documento = b.Edit7->Text();
    EXPECT_NE(documento, QStringLiteral("DIVERSOS"));
    b.B_OK->Click();
  });
  // The movement has the key shown as its document.
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = %1 "
                                  "AND DOCUMENTO = '%1'").arg(documento)),
            1);
  // A second receipt with the same document, species and account is refused and writes nothing.
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_RECEBER SET DATA_BAIXA = NULL WHERE SEQUENCIAL_TITULO_RECEBER = 9001"));
  // Together with the cleared settlement date this makes title 9001 open again, while the first
  // movement and its document number stay in place to collide with.
  exec(QStringLiteral("DELETE FROM KOLVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER = 9001"));
  // The title was reopened by SQL behind the window's back, so the list has to be read again
  // before anything can be marked.
  W().Reativa_Sql();
  // One row, since 9002 and 9003 are still settled.
  ASSERT_EQ(W().Q_Titulo_Aberto->RecordCount(), 1);
  // Counted before the refused attempt, so the comparison at the end does not depend on how many
  // movements the demo data holds.
  const int movimentos = Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.MOVIMENTO_BANCARIO"));
  Baixa3([&](TF_Recebimento_Titulo_Banco& b) {
    b.Edit7->SetText(documento);
    ui.AnswerBox(ui::mrOk, QStringLiteral("Já existe este nº de documento"));
    EXPECT_THROW(b.B_OKClick(b.B_OK), rtl::EAbort);
    // The abort stops the saving but does not close the window, so the script has to leave it
    // itself.
    b.B_Cancela->Click();
  });
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.MOVIMENTO_BANCARIO")), movimentos);
}

TEST_F(BaixaBanco, AccountOutsideTheEstablishment) {
  // Account 7, made active and given to company 2, which is neither the establishment 1 nor a
  // company of which 1 is a branch. The kind 1 may use any account.
  exec(QStringLiteral("UPDATE KOLVA_FIN.CONTA_CORRENTE SET ATIVA = 'S', CODIGO_EMPRESA = 2 WHERE SEQUENCIAL_CONTA_CORRENTE = 7"));
  // The refused case runs first. Both passes end in a cancel, which leaves the three titles open
  // for the next one to mark.
  for (int local : {1, 0}) {
    // With 1 the account must belong to the establishment; with 0 the same account is accepted.
    exec(QStringLiteral("UPDATE KOLVA.CONFIG_KOLVA SET UTILIZA_EMPRESA_LOCAL = %1").arg(local));
    Baixa3([&](TF_Recebimento_Titulo_Banco& b) {
      b.Edit3->SetText(QStringLiteral("54321-0"));
      if (local) {
        ui.AnswerBox(ui::mrOk, QStringLiteral("Número de Conta Corrente Inválido !"));
        EXPECT_THROW(b.Edit3Exit(b.Edit3), rtl::EAbort);
        // A refused number also clears the key, so no earlier account stays behind the text in the
        // field.
        EXPECT_EQ(b.SeqConta(), 0.0);
        b.Edit3->SetText(QStringLiteral("12345"));
      } else {
        b.Edit3Exit(b.Edit3);
        EXPECT_EQ(b.SeqConta(), 7.0);
        // The account line: each label whole and clear of the next, however long the bank's name.
        b.Label_NomeBanco->SetCaption(QStringLiteral("BANCO COOPERATIVO DO BRASIL S.A."));
        b.Label_Agencia->SetCaption(QStringLiteral("1234-5"));
        // A changed caption only asks for a new layout, which Qt does later from the event loop.
        // Doing it now makes the positions measured below the ones for the new texts.
        b.Label_NomeBanco->parentWidget()->layout()->activate();
        // Listed from left to right, because each label is compared with the one before it.
        const QWidget* linha[] = {b.Label_NomeConta, b.Label_Banco, b.Label_NomeBanco, b.Label_Agencia, b.Label_NomeAgencia};
        for (size_t i = 0; i < std::size(linha); ++i) {
          // A label narrower than its size hint would cut its text.
          EXPECT_GE(linha[i]->width(), linha[i]->sizeHint().width()) << i;
          // QRect::right() is the last pixel inside the label: one at x 10 with width 50 ends at
          // 59, so the next must start at 60 or later.
          if (i > 0) { EXPECT_GT(linha[i]->x(), linha[i - 1]->geometry().right()) << i; }
        }
        // The label's position is relative to its parent, so it is mapped to window coordinates
        // before being compared with the window's width.
        EXPECT_LE(b.Label_NomeAgencia->parentWidget()->mapTo(&b, b.Label_NomeAgencia->geometry().bottomRight()).x(), b.width());
      }
      b.B_Cancela->Click();
    });
  }
  // Neither the refused account nor the two cancels may leave a receipt on the titles of this
  // fixture.
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_TITULO_RECEBER >= 9001")), 0);
}

TEST_F(Baixa, CashSettlementWritesTheInvoiceReceiptAndSettlesTheTitle) {
  EXPECT_EQ(W().Caption(), QStringLiteral("Liquidação de Títulos"));
  EXPECT_EQ(W().DBLookupComboBox1->KeyValue().toInt(), 1);
  BuscaChave(1000);
  ASSERT_EQ(W().Q_Titulo_Aberto->RecordCount(), 1);
  Tipo(3);   // À VISTA, letter D
  EXPECT_EQ(W().v_tipo_baixa, QStringLiteral("D"));
  EXPECT_TRUE(W().b_baixar->Enabled());
  // A direct kind settles one title at a time through the detail window, so marking several is
  // switched off; kind 1 switches it on.
  EXPECT_FALSE(W().DBGrid1->Options.dgMultiSelect);
  ui.OnModal(QStringLiteral("F_Recebimento_Titulo_Banco_Detalhe"), [&](ui::TForm& f) {
    auto& d = dynamic_cast<TF_Recebimento_Titulo_Banco_Detalhe&>(f);
    db::TQuery& w = *W().Q_Recebimento_Titulo;
    // Title 1000: 1,500.00, not overdue, no discount: gross = net = 1,500.00.
    EXPECT_DOUBLE_EQ(w.FieldByName(QStringLiteral("VALOR_BRUTO")).AsFloat(), 1500.0);
    EXPECT_DOUBLE_EQ(w.FieldByName(QStringLiteral("VALOR_LIQUIDO")).AsFloat(), 1500.0);
    EXPECT_TRUE(d.DBEdit_Data->Enabled());
    // Company 1 lets addition 1 and discount 1 be typed, not the second ones.
    EXPECT_TRUE(d.DBEdit7->Enabled());
    EXPECT_FALSE(d.DBEdit8->Enabled());
    EXPECT_TRUE(d.DBEdit9->Enabled());
    EXPECT_FALSE(d.DBEdit10->Enabled());
    // Written straight into the query whose row the detail window edits; B_Grava then carries it
    // into the receipt.
    w.FieldByName(QStringLiteral("OBSERVACAO")).SetAsString(QStringLiteral("PAGO NO CAIXA"));
    d.B_Grava->Click();
  });
  W().b_baixar->Click();
  // A direct receipt goes to RECEBIMENTO_FATURA with the kind's code, while a bank receipt goes to
  // RECEBIMENTO_TITULO with the key of its movement. The last condition checks that the row was
  // given a key of its own.
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_TITULO_RECEBER = 1000 "
                                  "AND CODIGO_TIPO_BAIXA = 3 AND VALOR_BRUTO = 1500 AND VALOR_LIQUIDO = 1500 "
                                  "AND OBSERVACAO = 'PAGO NO CAIXA' AND SEQUENCIAL_RECEBIMENTO_FATURA IS NOT NULL")),
            1);
  EXPECT_FALSE(one(QStringLiteral("SELECT DATA_BAIXA FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000")).isNull());
  // The open list no longer holds it.
  EXPECT_EQ(W().Q_Titulo_Aberto->RecordCount(), 0);
}

// The counterpart of the cash settlement: the same steps, but leaving by B_Sair must write no
// receipt and must keep the title open.
TEST_F(Baixa, LeavingTheDetailWritesNoReceipt) {
  BuscaChave(1000);
  Tipo(3);
  ui.OnModal(QStringLiteral("F_Recebimento_Titulo_Banco_Detalhe"), [&](ui::TForm& f) {
    dynamic_cast<TF_Recebimento_Titulo_Banco_Detalhe&>(f).B_Sair->Click();
  });
  W().b_baixar->Click();
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_TITULO_RECEBER = 1000")), 0);
  EXPECT_TRUE(one(QStringLiteral("SELECT DATA_BAIXA FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000")).isNull());
}

TEST_F(Baixa, DetailAmountRuleAndMissingAccount) {
  BuscaChave(1000);
  Tipo(3);
  ui.OnModal(QStringLiteral("F_Recebimento_Titulo_Banco_Detalhe"), [&](ui::TForm& f) {
    auto& d = dynamic_cast<TF_Recebimento_Titulo_Banco_Detalhe&>(f);
    db::TQuery& w = *W().Q_Recebimento_Titulo;
    // The return type is spelled out because a lambda would otherwise deduce a plain value and not
    // a reference to the query's field.
    auto F = [&w](const char* n) -> db::TField& { return w.FieldByName(QString::fromLatin1(n)); };
    // Bruto: 100.00 + 2.00 - 5.00 = 97.00.
    F("VALOR_BRUTO").SetAsFloat(100);
    F("ACRESCIMO1").SetAsFloat(2);
    F("DESCONTO2").SetAsFloat(5);
    // Works out the amount that is not being typed: the net while the gross is the input, and the
    // gross once rb_Liquido is chosen.
    d.Atualiza_Valor();
    EXPECT_DOUBLE_EQ(F("VALOR_LIQUIDO").AsFloat(), 97.0);
    // Líquido: 97.00 - 2.00 + 5.00 = 100.00 (the second discount is used though it cannot be typed).
    d.rb_Liquido->click();
    // The choice also swaps which of the two amounts can be typed.
    EXPECT_TRUE(d.DBEdit6->Enabled());
    EXPECT_FALSE(d.DBEdit1->Enabled());
    F("VALOR_LIQUIDO").SetAsFloat(97);
    // Zeroed so that the 100.00 expected below must come from the calculation and cannot be left
    // over from the first half.
    F("VALOR_BRUTO").SetAsFloat(0);
    d.Atualiza_Valor();
    EXPECT_DOUBLE_EQ(F("VALOR_BRUTO").AsFloat(), 100.0);
    // The discount account is empty: refused before anything is saved.
    F("CONTA_CA1").SetAsString(QStringLiteral("1.1.01"));
    // Addition 1 is 2.00 and has just been given its account, so the first one missing is that of
    // discount 2, which is 5.00.
    ui.AnswerBox(ui::mrOk, QStringLiteral("Falta Conta Desconto 2 !"));
    EXPECT_THROW(d.B_GravaClick(d.B_Grava), rtl::EAbort);
    // A zero amount needs no account, so the check now passes discount 2 and reaches addition 2.
    F("DESCONTO2").SetAsFloat(0);
    // One cent is enough to require an account.
    F("ACRESCIMO2").SetAsFloat(0.01);
    ui.AnswerBox(ui::mrOk, QStringLiteral("Falta Conta Acréscimo 2 !"));
    EXPECT_THROW(d.B_GravaClick(d.B_Grava), rtl::EAbort);
    // Drops the edits still pending in the work row; the window is then closed without saving, so
    // no receipt may follow.
    w.Cancel();
    d.Close();
  });
  W().b_baixar->Click();
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_TITULO_RECEBER = 1000")), 0);
}

// The gross amount typed into the detail window: nothing or a negative amount is refused and the
// window stays; more than the title has open asks first, and only a confirmed amount is written.
TEST_F(Baixa, TypedGrossAmountIsCheckedBeforeTheReceiptIsWritten) {
  BuscaChave(1000);   // 1,500.00 open
  Tipo(3);
  ui.OnModal(QStringLiteral("F_Recebimento_Titulo_Banco_Detalhe"), [&](ui::TForm& f) {
    auto& d = dynamic_cast<TF_Recebimento_Titulo_Banco_Detalhe&>(f);
    // Types as a user would, through the edit control. The focus change is handled before the text
    // is selected, and the keys then replace the selected text instead of adding to it.
    auto digita = [&](const QString& texto) {
      d.DBEdit1->SetFocus();
      QApplication::processEvents();
      d.DBEdit1->selectAll();
      QTest::keyClicks(d.DBEdit1, texto);
    };
    // What is typed, how the message box is answered and the message expected. The first two are
    // plain refusals; the third is a question that is answered with no.
    const struct {
      const char* digitado;
      ui::TModalResult resposta;
      const char* mensagem;
    } recusas[] = {
        {"0", ui::mrOk, "O Valor Bruto deve ser maior que zero!"},
        {"-100,00", ui::mrOk, "O Valor Bruto deve ser maior que zero!"},
        {"2000,00", ui::mrNo, "O Valor Bruto (2.000,00) é maior que o Valor em Aberto do título (1.500,00)."},
    };
    // The attempts share one open window, so each refusal must leave it fit for the next.
    for (const auto& r : recusas) {
      // Adds the typed text to the failure messages of the checks in this pass.
      SCOPED_TRACE(r.digitado);
      digita(QString::fromUtf8(r.digitado));
      ui.AnswerBox(r.resposta, QString::fromUtf8(r.mensagem));
      EXPECT_THROW(d.B_GravaClick(d.B_Grava), rtl::EAbort);
      EXPECT_TRUE(d.Visible());
      // The title opens with a gross of 1500, so a work row with another value would mean that a
      // refused amount had been stored.
      EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM WORK_RECEBIMENTO WHERE VALOR_BRUTO <> 1500")), 0);
    }
    // Discounts above what is received leave a negative net.
    digita(QStringLiteral("100,00"));
    // 100.00 - 150.00 gives a net of -50.00.
    W().Q_Recebimento_Titulo->FieldByName(QStringLiteral("DESCONTO1")).SetAsFloat(150);
    // The account is filled in so that the refusal comes from the negative net and not from a
    // missing discount account.
    W().Q_Recebimento_Titulo->FieldByName(QStringLiteral("CONTA_CD1")).SetAsString(QStringLiteral("1.1.01"));
    ui.AnswerBox(ui::mrOk, QStringLiteral("O Valor Líquido não pode ser negativo!"));
    EXPECT_THROW(d.B_GravaClick(d.B_Grava), rtl::EAbort);
    // Taken back so that the net of the confirmed receipt equals its gross, 1600.
    W().Q_Recebimento_Titulo->FieldByName(QStringLiteral("DESCONTO1")).SetAsFloat(0);
    // Confirmed: the typed amount is written.
    digita(QStringLiteral("1600,00"));
    // Part of the message is enough to match here; the refusals above give it in full.
    ui.AnswerBox(ui::mrYes, QStringLiteral("é maior que o Valor em Aberto do título"));
    d.B_Grava->Click();
  });
  W().b_baixar->Click();
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_TITULO_RECEBER = 1000 "
                                  "AND VALOR_BRUTO = 1600 AND VALOR_LIQUIDO = 1600")),
            1);
}

TEST_F(Baixa, ForbiddenSpeciesStopsBeforeAnyWorkRow) {
  // Changed before the search, so the list holds the title with the forbidden species.
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_RECEBER SET ID_ESPECIE_COBRANCA = 6 WHERE SEQUENCIAL_TITULO_RECEBER = 1000"));
  BuscaChave(1000);
  Tipo(3);
  ui.AnswerBox(ui::mrOk, QStringLiteral("não é permitido para a espécie de cobrança do(s) título(s): NF1001-01!"));
  EXPECT_THROW(W().b_baixar->Click(), rtl::EAbort);
  // The check has to come before the work rows are prepared, or a refused settlement would leave
  // rows behind.
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM WORK_RECEBIMENTO")), 0);
}

TEST_F(Baixa, KeySearchTakesOnlyWholeNumbersOfOpenTitles) {
  // Text that merely begins with a valid key, such as "1000)", must be refused as a whole and not
  // cut down to 1000.
  const struct {
    const char* texto;
    bool acha;
  } casos[] = {{"1000", true}, {"1003", false} /* settled */, {"1000 OR 1=1", false}, {"1000)", false}, {"-5", false}};
  for (const auto& c : casos) {
    // Each pass chooses the search by key anew, and the change handler is called by hand so that
    // the window reacts to it.
    W().ComboBox1->SetItemIndex(0);
    W().ComboBox1Change(W().ComboBox1);
    W().Edit1->SetText(QString::fromLatin1(c.texto));
    if (c.acha) {
      W().Edit1Exit(W().Edit1);
      EXPECT_EQ(W().Q_Titulo_Aberto->RecordCount(), 1) << c.texto;
    } else {
      // Malformed text, a negative number and a settled title all get the same message.
      ui.AnswerBox(ui::mrOk, QStringLiteral("Título receber inexistente nesta empresa ou já liquidado !"));
      EXPECT_THROW(W().Edit1Exit(W().Edit1), rtl::EAbort) << c.texto;
    }
  }
}

TEST_F(Baixa, BankKindWritesOneWorkRowPerMarkedTitleUnderItsOwnKey) {
  W().ComboBox1->SetItemIndex(2);
  W().ComboBox1Change(W().ComboBox1);
  W().Edit2->SetText(QStringLiteral("1"));
  W().b_pesquisa->Click();
  // With a single title, settling the current one and settling all the marked ones would give the
  // same result.
  ASSERT_GE(W().Q_Titulo_Aberto->RecordCount(), 2);
  Tipo(1);   // BANCO, letter B
  EXPECT_TRUE(W().DBGrid1->Options.dgMultiSelect);
  // Nothing marked: the current title alone.
  W().Q_Titulo_Aberto->First();
  // Read before the settlement, while the cursor is known to be on the first title.
  const double primeiro = W().Q_Titulo_Aberto->FieldByName(QStringLiteral("VALOR_ATUALIZADO")).AsFloat();
  CancelaBanco();
  W().b_baixarClick(W().b_baixar);
  // Copied because the next settlement puts a new key into id_liquidacao.
  const double chave1 = W().id_liquidacao;
  // The cancelled bank window leaves the work row in place, so it can be counted here.
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM WORK_RECEBIMENTO WHERE ID_LIQUIDACAO = %1").arg(chave1)), 1);
  EXPECT_DOUBLE_EQ(W().total_liquido, primeiro);
  // Every row marked: one work row each, the total their net sum, under a new key.
  W().DBGrid1->SelectAll();
  double soma = 0;
  int n = 0;
  // Moving through the list must not disturb the marks: all n titles are still expected in the
  // settlement that follows.
  for (W().Q_Titulo_Aberto->First(); !W().Q_Titulo_Aberto->Eof(); W().Q_Titulo_Aberto->Next(), ++n)
    soma += W().Q_Titulo_Aberto->FieldByName(QStringLiteral("VALOR_ATUALIZADO")).AsFloat();
  CancelaBanco();
  W().b_baixarClick(W().b_baixar);
  EXPECT_NE(W().id_liquidacao, chave1);
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM WORK_RECEBIMENTO WHERE ID_LIQUIDACAO = %1").arg(W().id_liquidacao)), n);
  // The sum is built up in floating point, so a difference below half a cent is accepted.
  EXPECT_NEAR(W().total_liquido, soma, 0.005);
  // The earlier settlement's row is untouched and invisible to this one.
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM WORK_RECEBIMENTO WHERE ID_LIQUIDACAO = %1").arg(chave1)), 1);
  W().AbreRecebimentos();
  // Work rows of both settlements are in the table, n + 1 in all; a result of n shows that the
  // query is limited to the current key.
  EXPECT_EQ(W().Q_Recebimento_Titulo->RecordCount(), n);
}

TEST_F(Baixa, ZeroAdditionLeavesItsAccountEmpty) {
  // Title 1001 is 15 days overdue: company 1 puts fine and interest into addition 1 (account 103),
  // addition 2 stays 0 and gets no account although the parameters name one.
  BuscaChave(1001);
  Tipo(1);
  CancelaBanco();
  W().b_baixarClick(W().b_baixar);
  // Reads one column of the work row of the current settlement. A single title was settled, so the
  // key finds one row.
  auto coluna = [this](const char* c) {
    return one(QStringLiteral("SELECT %1 FROM WORK_RECEBIMENTO WHERE ID_LIQUIDACAO = %2")
                   .arg(QString::fromLatin1(c), QString::number(W().id_liquidacao)));
  };
  EXPECT_GT(coluna("ACRESCIMO1").toFloat(), 0.0);
  EXPECT_EQ(coluna("CONTA_ACRESCIMO1").toInt(), 103);
  EXPECT_DOUBLE_EQ(coluna("ACRESCIMO2").toFloat(), 0.0);
  // The account must be null and not 0, so that a zero addition names no account at all.
  EXPECT_TRUE(coluna("CONTA_ACRESCIMO2").isNull());
}

TEST_F(Baixa, IntegralReturnZeroesADirectReceipt) {
  // The window opened by SetUp is replaced, because AbreDevolucao has to be called between
  // creating the window and showing it.
  delete F_Recebimento_Titulo;
  F_Recebimento_Titulo = ui::Create<TF_Recebimento_Titulo>(&ui::Application());
  F_Recebimento_Titulo->AbreDevolucao(1, QStringLiteral("Mercado Bom Preço Ltda"), true);
  F_Recebimento_Titulo->Show();
  // In return mode the list is already filled when the window shows; no search is made here.
  ASSERT_TRUE(W().Q_Titulo_Aberto->Active());
  ASSERT_TRUE(W().Q_Titulo_Aberto->Locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), {rtl::Variant(1000)}));
  // The customer is fixed by the return and cannot be changed in the window.
  EXPECT_FALSE(W().Edit2->Enabled());
  Tipo(3);
  ui.OnModal(QStringLiteral("F_Recebimento_Titulo_Banco_Detalhe"), [&](ui::TForm& f) {
    auto& d = dynamic_cast<TF_Recebimento_Titulo_Banco_Detalhe&>(f);
    // No parameters row for company 0: every governed field is read-only.
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{d.DBEdit7, d.DBEdit8, d.DBEdit9, d.DBEdit10, d.DBEdit11,
                                                               d.DBEdit12, d.DBEdit13, d.DBEdit14})
      EXPECT_FALSE(c->Enabled());
    // A changed net is not kept in return mode.
    W().Q_Recebimento_Titulo->FieldByName(QStringLiteral("VALOR_LIQUIDO")).SetAsFloat(10);
    d.B_Grava->Click();
  });
  W().b_baixarClick(W().b_baixar);
  // The title has 1,500.00 open, yet gross and net are written as 0. Here the accounts are 0 too,
  // not null as for the zero addition of a normal settlement.
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_TITULO_RECEBER = 1000 "
                                  "AND VALOR_BRUTO = 0 AND VALOR_LIQUIDO = 0 AND ACRESCIMO1 = 0 AND DESCONTO1 = 0 "
                                  "AND CONTA_ACRESCIMO1 = 0 AND CONTA_DESCONTO2 = 0")),
            1);
}

}  // namespace

namespace {

// The settled tab after the three titles were received by bank today.
class Liquidados : public BaixaBanco {
 public:
  // Order matters: the titles are settled first, then the key of the new movement is read, and the
  // period is set to today so that the settled tab finds it.
  void SetUp() override {
    BaixaBanco::SetUp();
    Baixa3([](TF_Recebimento_Titulo_Banco& b) { b.B_OK->Click(); });
    movimento = one(QStringLiteral("SELECT MAX(SEQUENCIAL_MOVIMENTO_BANCARIO) FROM KOLVA_FIN.MOVIMENTO_BANCARIO")).toFloat();
    W().DataInicialLiq->SetDate(rtl::Date());
    W().DataFinalLiq->SetDate(rtl::Date());
  }
  // Setting the page from code is followed by a direct call of its change handler, and the search
  // is then run with the period chosen in SetUp.
  void AbreAba() {
    W().PageControl1->SetActivePage(W().TS_Liquidados);
    W().PageControl1Change(W().PageControl1);
    W().b_pesquisa_liqClick(W().b_pesquisa_liq);
  }
  // Moves the list to the movement, and the details follow to its titles. It returns false when
  // the movement is not listed, so the tests also use it to check that one is gone.
  bool VaiAoMovimento() {
    return W().Q_Baixa->Locate(QStringLiteral("MOVIMENTO_BANCARIO"), {rtl::Variant(movimento)});
  }
  double movimento = 0;
};

TEST_F(Liquidados, ListsTheMovementWithItsTitlesAndTotals) {
  AbreAba();
  ASSERT_TRUE(VaiAoMovimento());
  EXPECT_DOUBLE_EQ(W().Q_Baixa->FieldByName(QStringLiteral("VALOR")).AsFloat(), 175.5);
  EXPECT_EQ(W().Q_Baixa->FieldByName(QStringLiteral("DESCRICAO_HISTORICO")).AsString(), QStringLiteral("RECEBIMENTO DE TÍTULOS"));
  // Q_Detalhe follows the current row of Q_Baixa, so the movement has to be located first.
  EXPECT_EQ(W().Q_Detalhe->RecordCount(), 3);
  // Totals over every entry of the day.
  double soma = 0;
  int n = 0;
  for (W().Q_Baixa->First(); !W().Q_Baixa->Eof(); W().Q_Baixa->Next(), ++n) soma += W().Q_Baixa->FieldByName(QStringLiteral("VALOR")).AsFloat();
  // The total is a column of the list itself, so it can be read from the row on which the loop
  // ended.
  EXPECT_DOUBLE_EQ(W().Q_Baixa->FieldByName(QStringLiteral("VALOR_TOTAL")).AsFloat(), soma);
  EXPECT_EQ(W().Q_Baixa->FieldByName(QStringLiteral("QUANTIDADE_TOTAL")).AsInteger(), n);
  // Only the kind "À VISTA": the bank movement is not listed.
  W().ComboTipoBaixa->SetKeyValue(rtl::Variant(3));
  W().b_pesquisa_liqClick(W().b_pesquisa_liq);
  EXPECT_FALSE(VaiAoMovimento());
}

// The details write every amount as money, right-aligned, rounded to cents: the sums of additions
// and discounts too, and a net stored with more digits than cents (older data on a file database).
TEST_F(Liquidados, TheDetailsShowTheirAmountsAsMoney) {
  // Chosen to show both rounding and summing: 100.004 must appear as 100,00, and 1234.5 + 0.25 as
  // 1.234,75.
  exec(QStringLiteral("UPDATE KOLVA_FIN.RECEBIMENTO_TITULO SET VALOR_LIQUIDO = 100.004, ACRESCIMO1 = 1234.5, ACRESCIMO2 = 0.25 "
                      "WHERE SEQUENCIAL_TITULO_RECEBER = 9001"));
  AbreAba();
  ASSERT_TRUE(VaiAoMovimento());
  ASSERT_TRUE(W().Q_Detalhe->Locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), {rtl::Variant(9001)}));
  ui::TDBGrid& g = *W().DBGrid2;
  // RecNo counts from 1 and the grid's rows from 0.
  const int linha = W().Q_Detalhe->RecNo() - 1;
  // Finds a column by its title among the visible ones, which is the numbering that CellText uses;
  // -1 when there is none.
  auto coluna = [&](const QString& titulo) {
    for (int i = 0; i < g.VisibleColumnCount(); ++i)
      if (g.VisibleColumn(i)->Title == titulo) return i;
    return -1;
  };
  const struct {
    const char* titulo;
    QString texto;
  } casos[] = {{"Acrésc.", QStringLiteral("1.234,75")}, {"Desc.", QStringLiteral("0,00")}, {"Líquido", QStringLiteral("100,00")}};
  for (const auto& c : casos) {
    const int i = coluna(QString::fromUtf8(c.titulo));
    // Stops the test before -1 could be used as a column index.
    ASSERT_GE(i, 0) << c.titulo;
    EXPECT_EQ(g.CellText(linha, i), c.texto) << c.titulo;
    EXPECT_EQ(g.VisibleColumn(i)->ShownAlignment(), ui::taRightJustify) << c.titulo;
  }
  const int bruto = coluna(QStringLiteral("Bruto"));
  EXPECT_EQ(g.CellText(linha, bruto), rtl::FormatFloat(QStringLiteral(",0.00"), W().Q_Detalhe->FieldByName(QStringLiteral("VALOR_BRUTO")).AsFloat()));
  EXPECT_EQ(g.VisibleColumn(bruto)->ShownAlignment(), ui::taRightJustify);
}

TEST_F(Liquidados, RemovingTitlesFromTheMovement) {
  // Without the right both cancel buttons stay disabled.
  W().permite_cancelar = 0;
  AbreAba();
  ASSERT_TRUE(VaiAoMovimento());
  EXPECT_FALSE(W().b_cancelar->Enabled());
  EXPECT_FALSE(W().SpeedButton2->Enabled());
  W().permite_cancelar = 1;
  // The buttons take the changed right into account when the search runs again.
  W().b_pesquisa_liqClick(W().b_pesquisa_liq);
  ASSERT_TRUE(VaiAoMovimento());
  EXPECT_TRUE(W().b_cancelar->Enabled());
  EXPECT_TRUE(W().SpeedButton2->Enabled());
  // Title 9001 also has a direct receipt of 30.00 (older data, from before the database refused a receipt
  // on a title already settled): taken out of the movement it keeps that one.
  ASSERT_TRUE(erptest::ScriptNativo(*database, kolvatest::kOnServer
                                                   ? QStringLiteral("DROP TRIGGER recebimento_fatura_bi_aberto ON kolva_fin.recebimento_fatura")
                                                   : QStringLiteral("DROP TRIGGER \"KOLVA_FIN.__RECEBIMENTO_FATURA_BI\"")));
  // Dated 40 days back, so it lies outside the period of today that the tab lists.
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_TITULO_RECEBER, CODIGO_TIPO_BAIXA, VALOR_BRUTO, "
                      "VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, DATA) VALUES (9001, 3, 30, 30, 0, 0, 0, 0, TRUNC(SYSDATE) - 40)"));
  // The current detail row is the one that SpeedButton2 takes out of the movement.
  ASSERT_TRUE(W().Q_Detalhe->Locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), {rtl::Variant(9001)}));
  W().SpeedButton2->Click();
  // 175.50 less the 100.00 of title 9001: the movement shrinks with the title taken out.
  EXPECT_DOUBLE_EQ(one(QStringLiteral("SELECT VALOR FROM KOLVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = %1")
                           .arg(movimento)).toFloat(),
                   75.5);
  // The received amount falls to the direct receipt alone. With 30.00 of 100.00 received, the
  // title counts as open again.
  EXPECT_DOUBLE_EQ(one(QStringLiteral("SELECT VALOR_RECEBIDO FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 9001")).toFloat(), 30.0);
  EXPECT_TRUE(one(QStringLiteral("SELECT DATA_BAIXA FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 9001")).isNull());
  // The lists are read again after each removal, so the movement has to be located anew.
  ASSERT_TRUE(VaiAoMovimento());
  EXPECT_EQ(W().Q_Detalhe->RecordCount(), 2);
  // The last two: the movement goes and so does its entry.
  W().SpeedButton2->Click();
  ASSERT_TRUE(VaiAoMovimento());
  W().SpeedButton2->Click();
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = %1").arg(movimento)).toInt(), 0);
  EXPECT_FALSE(VaiAoMovimento());
  // NVL lets a received amount that is null count the same as 0.
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER IN (9002, 9003) "
                               "AND DATA_BAIXA IS NULL AND NVL(VALOR_RECEBIDO, 0) = 0")).toInt(),
            2);
}

TEST_F(Liquidados, CancellingTheMovementReopensItsTitles) {
  W().permite_cancelar = 1;
  AbreAba();
  ASSERT_TRUE(VaiAoMovimento());
  // Answering no must change nothing: the three receipts are still there before the second,
  // confirmed attempt.
  ui.AnswerBox(ui::mrNo, QStringLiteral("Deseja Realmente Cancelar a Baixa ?"));
  W().b_cancelar->Click();
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = %1").arg(movimento)).toInt(), 3);
  ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja Realmente Cancelar a Baixa ?"));
  W().b_cancelar->Click();
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = %1").arg(movimento)).toInt(), 0);
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = %1").arg(movimento)).toInt(), 0);
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER IN (9001, 9002, 9003) "
                               "AND DATA_BAIXA IS NULL")).toInt(),
            3);
  EXPECT_FALSE(VaiAoMovimento());
  // Back on the pending tab the titles are open again.
  EXPECT_EQ(W().Q_Titulo_Aberto->RecordCount(), 3);
}

TEST_F(Baixa, CancellingADirectReceiptRestoresTheTitle) {
  BuscaChave(1000);
  Tipo(3);
  ui.OnModal(QStringLiteral("F_Recebimento_Titulo_Banco_Detalhe"), [&](ui::TForm& f) {
    dynamic_cast<TF_Recebimento_Titulo_Banco_Detalhe&>(f).B_Grava->Click();
  });
  W().b_baixar->Click();
  ASSERT_FALSE(one(QStringLiteral("SELECT DATA_BAIXA FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000")).isNull());
  W().permite_cancelar = 1;
  W().DataInicialLiq->SetDate(rtl::Date());
  W().DataFinalLiq->SetDate(rtl::Date());
  W().PageControl1->SetActivePage(W().TS_Liquidados);
  // Here the change handler alone fills the list; the search button is not needed.
  W().PageControl1Change(W().PageControl1);
  // A direct receipt has no bank movement, so its entry is found by the key of the title.
  ASSERT_TRUE(W().Q_Baixa->Locate(QStringLiteral("TITULO"), {rtl::Variant(1000)}));
  // Taking a title out applies to a bank movement. A direct receipt can only be cancelled whole,
  // so this button stays disabled even with the right given.
  EXPECT_FALSE(W().SpeedButton2->Enabled());
  EXPECT_EQ(W().Q_Detalhe->RecordCount(), 1);
  ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja Realmente Cancelar a Baixa ?"));
  W().b_cancelar->Click();
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_TITULO_RECEBER = 1000")).toInt(), 0);
  EXPECT_TRUE(one(QStringLiteral("SELECT DATA_BAIXA FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000")).isNull());
  // The cancel leaves one record of itself for the title, although the receipt row is gone.
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.V_CANCELAMENTO_TIT_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 1000")).toInt(), 1);
}

}  // namespace

namespace {

// The window creates no table and commits nothing: a return in progress keeps its transaction, and
// what the settlement writes is the wizard's to commit or roll back.
TEST_F(Baixa, ReturnModeLeavesTheWizardsTransactionOpen) {
  // The window from SetUp goes first, so that creating, opening and settling all happen inside the
  // transaction started next.
  delete F_Recebimento_Titulo;
  database->StartTransaction();
  exec(QStringLiteral("INSERT INTO KOLVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (77, 1)"));   // the wizard's pending work
  F_Recebimento_Titulo = ui::Create<TF_Recebimento_Titulo>(&ui::Application());
  F_Recebimento_Titulo->AbreDevolucao(1, QStringLiteral("Mercado Bom Preço Ltda"), false);
  F_Recebimento_Titulo->Show();
  ASSERT_TRUE(W().Q_Titulo_Aberto->Locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), {rtl::Variant(1000)}));
  Tipo(3);
  ui.OnModal(QStringLiteral("F_Recebimento_Titulo_Banco_Detalhe"), [&](ui::TForm& f) {
    dynamic_cast<TF_Recebimento_Titulo_Banco_Detalhe&>(f).B_Grava->Click();
  });
  W().b_baixarClick(W().b_baixar);
  // A commit or rollback anywhere in the window would have ended the transaction by now.
  EXPECT_TRUE(database->InTransaction());
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_TITULO_RECEBER = 1000")), 1);
  // One rollback must undo the wizard's pending row, the receipt and the work rows together. A
  // commit made on the way would leave some of them to be found by the counts below.
  database->Rollback();
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA.CLAUSULA_IN WHERE CHAVE = 77")), 0);
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.RECEBIMENTO_FATURA WHERE SEQUENCIAL_TITULO_RECEBER = 1000")), 0);
  EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM WORK_RECEBIMENTO")), 0);
}

}  // namespace
