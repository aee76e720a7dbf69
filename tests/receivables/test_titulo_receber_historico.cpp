// The title window's history tabs (settlements, bordero, conversions, commission, cancelled
// settlements), driven offscreen on the embedded ERP database.
#include <QString>
#include <functional>
#include <map>
#include <vector>

#include "core/u_kolva.h"
#include "platform/db/pg/pg_engine.h"
#include "platform/ui/dbgrid.h"
#include "receivables/u_servicos_receber.h"
#include "receivables/u_titulo_receber_novo.h"
#include "receivables/u_titulo_receber_novo_detalhe.h"
#include "tests/common/erp_test_db.h"

namespace {

using Linha = std::map<QString, rtl::Variant>;

// Fixture for the history tabs. Each test builds its own titles with titulo, looks at them through
// the modal title window or the list, and reads datasets and grid footers with the static helpers.
class HistoricoTitulo : public ErpWindowTest {
 protected:
  // titulo_devolucao lives in a shared services object, not in the database, so it is reset here
  // or it would carry over into the next test. The list window is closed before the base tears
  // down.
  void TearDown() override {
    ServicosDevolucao().titulo_devolucao = 0;
    erptest::CloseWindow(F_Titulo_Receber_Novo);
    ErpWindowTest::TearDown();
  }
  // An open title of company 1 (client 1, slip species 1 of portfolio 9) due in ten days.
  static void titulo(int chave, double valor, const QString& colunas = {}, const QString& valores = {}) {
    // The placeholders are filled by number, not by position: key, value, extra columns, extra
    // values. With "SEQUENCIAL_BORDERO" and "501" the column list ends in "MANUAL,
    // SEQUENCIAL_BORDERO" and the values in "1, 501". Both lists need the same number of entries,
    // and a column already named here cannot be passed again.
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, CODIGO_EMPRESA, "
                        "CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, CODIGO_EMPENHO, SEQUENCIAL_ESPECIE_TITULO, ID_ESPECIE_COBRANCA, "
                        "CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, VALOR_RECEBIDO, ORIGEM, MANUAL%3) "
                        "VALUES (%1, 'T%1', 1, 1, 1, 6, 1, 1, 1, TRUNC(SYSDATE) - 30, TRUNC(SYSDATE) + 10, TRUNC(SYSDATE) + 10, "
                        "%2, 0, 'D', 1%4)")
             .arg(chave)
             .arg(valor)
             .arg(colunas.isEmpty() ? QString() : QStringLiteral(", ") + colunas)
             .arg(valores.isEmpty() ? QString() : QStringLiteral(", ") + valores));
  }
  // Opens the title in the title window and runs fn while it is shown.
  void NoTitulo(int chave, const std::function<void(TF_Titulo_Receber_Novo_Detalhe&)>& fn) {
    // A test may call this several times, so the list window is created once and then reused.
    if (!F_Titulo_Receber_Novo) CriaListaTituloReceber(nullptr);
    F_Titulo_Receber_Novo->AbreTitulo(0, chave);
    // Registered before the click below, which does not return until the title window has closed.
    // The code after a NoTitulo call therefore runs with the window gone.
    ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm&) {
      fn(*F_Titulo_Receber_Novo_Detalhe);
      // The list's edit is cancelled before the close, so nothing stays pending for the next
      // title. A return or a failed ASSERT in fn leaves only fn, and these lines still run.
      F_Titulo_Receber_Novo->Q_Titulo_Receber->Cancel();
      F_Titulo_Receber_Novo->Q_Titulo_Receber->CancelUpdates();
      F_Titulo_Receber_Novo_Detalhe->Close();
    });
    F_Titulo_Receber_Novo->B_Altera->Click();
  }
  // Copies the dataset in its current order. Records are counted from 1 and fields from 0. Names
  // are stored in upper case, so a field declared as "valor_recebido" is found as
  // "VALOR_RECEBIDO"; a name that is absent makes at() throw and the test fail.
  static std::vector<Linha> linhas(db::TDataSet& d) {
    std::vector<Linha> r;
    for (int i = 1; i <= d.RecordCount(); ++i) {
      Linha l;
      for (int f = 0; f < d.FieldCount(); ++f) l[d.Fields(f).FieldName().toUpper()] = d.ValueAt(i, f);
      r.push_back(l);
    }
    return r;
  }
  // One column as whole numbers in row order, so comparing it with a list checks the sorting as
  // well as the keys.
  static std::vector<long long> coluna(db::TDataSet& d, const char* campo) {
    std::vector<long long> r;
    const int c = d.FieldByName(QString::fromLatin1(campo)).Index();
    for (int i = 1; i <= d.RecordCount(); ++i) r.push_back(d.ValueAt(i, c).toInt());
    return r;
  }
  // Reads the total the grid shows in its footer, not a sum made here. A column that is not in the
  // grid gives -1, which matches none of the expected totals.
  static double soma(ui::TDBGrid* g, const char* campo) {
    for (int i = 0; i < g->Columns().Count(); ++i)
      if (g->Columns()[i]->FieldName == QString::fromLatin1(campo)) return g->FooterValue(i);
    return -1;
  }
  // Going through TabSheet1 first makes the second call a real change of page even when aba was
  // already active, so whatever the window does on a tab change runs.
  static void mostra(TF_Titulo_Receber_Novo_Detalhe& w, ui::TTabSheet* aba) {
    w.PageControl1->SetActivePage(w.TabSheet1);
    w.PageControl1->SetActivePage(aba);
  }
};

// Title 5101 (1,000.00) with a receipt of every source, dated one day apart:
//   bank    300.00 + 10.00 additions          = 310.00 net, movement of account 1 credited a day later
//   cheque  200.00 - 5.00 discount            = 195.00 net, cheque 000777 of bank 341
//   cash invoice receipt (kind 3, "D")        = 100.00 net, additions and discounts left empty
//   conversion invoice receipt (kind 4, "V")  =  50.00 net
//   awaiting approval 80.00 (the approved one is not listed)
// The received amount, by hand: 310 + 100 + 195 = 605 (only cash and payroll invoices count while
// gains and losses are not controlled), 310 + 100 + 50 + 195 = 655 when they are.
TEST_F(HistoricoTitulo, SettlementsUniteTheFiveSourcesWithTheReceivedAmount) {
  titulo(5101, 1000);
  // Longer than the 240 characters the settlements query hands on, which is checked further down.
  const QString observacao(300, QLatin1Char('x'));
  // The bank movement supplies the settlement date, nine days ago, while the receipt itself is
  // dated ten days ago. Row 0 is expected to show the movement's date.
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, DATA, "
                      "CODIGO_ESPECIE_MOVIMENTO, DOCUMENTO, VALOR, ORIGEM, CODIGO_EMPRESA, MOEDA) "
                      "VALUES (501, 1, TRUNC(SYSDATE) - 9, 'CRE', '000900', 310, 'R', 1, 1)"));
  // Additions are stored in two parts, 4 + 6 = 10, so the net is 300 + 10 = 310.
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.RECEBIMENTO_TITULO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_TITULO_RECEBER, CODIGO_TIPO_BAIXA, "
                      "VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, DATA, MOEDA_RECEBIMENTO, VALOR_COTACAO, USUARIO) "
                      "VALUES (501, 5101, 1, 300, 310, 4, 6, 0, 0, TRUNC(SYSDATE) - 10, 1, 1, 'ANA')"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.CHEQUE_PRE (SEQUENCIAL_CHEQUE_PRE, CODIGO_EMPRESA, CODIGO_CLIENTE, CODIGO_BANCO, CODIGO_AGENCIA, "
                      "NUMERO_CONTA, NUMERO_CHEQUE, VALOR, DATA) VALUES (501, 1, 1, 341, '0912', '44551-2', '000777', 200, TRUNC(SYSDATE) - 8)"));
  // Discounts are 2 + 3 = 5, so the net is 200 - 5 = 195. This receipt has no bank movement, which
  // is why its settlement date is expected to be empty.
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.RECEBIMENTO_TITULO_CHEQUE (ID_RECEBIMENTO_TITULO_CHEQUE, SEQUENCIAL_TITULO_RECEBER, CODIGO_TIPO_BAIXA, "
                      "VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, DATA) "
                      "VALUES (501, 5101, 2, 200, 195, 0, 0, 2, 3, TRUNC(SYSDATE) - 8)"));
  // Bank 341, the branch, the account and number 000777 belong to the cheque, and this link is
  // what brings them into the receipt's row.
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.LINK_RECEBIMENTO_CHEQUE (ID_LINK_RECEBIMENTO_CHEQUE, ID_RECEBIMENTO_TITULO_CHEQUE, "
                      "SEQUENCIAL_CHEQUE_PRE) VALUES (501, 501, 501)"));
  // ACRESCIMO1 is 3, ACRESCIMO2 is not given and DESCONTO2 is null. The sums must count a missing
  // part as zero, or one null would blank the total: additions 3, discounts 0. The net is shown as
  // stored, 100, and not worked out again as 103.
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_RECEBIMENTO_FATURA, SEQUENCIAL_TITULO_RECEBER, CODIGO_TIPO_BAIXA, "
                      "VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, DESCONTO2, DATA, OBSERVACAO, NUMERO_FATURA, NUMERO_COMPROVANTE_RETENCAO) "
                      "VALUES (501, 5101, 3, 100, 100, 3, NULL, TRUNC(SYSDATE) - 7, '%1', 'FAT-9', 'RET-1')")
           .arg(observacao));
  // A receipt with no additions or discounts at all; both are expected as 0.
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_RECEBIMENTO_FATURA, SEQUENCIAL_TITULO_RECEBER, CODIGO_TIPO_BAIXA, "
                      "VALOR_BRUTO, VALOR_LIQUIDO, DATA) VALUES (502, 5101, 4, 50, 50, TRUNC(SYSDATE) - 6)"));
  // Two receipts in the approval flow: the pending one ('P') must appear and the approved one
  // ('A') must not. Both carry 80.00, but their dates differ, so the listed row can be told apart
  // by its five days.
  for (const auto& [id, situacao, dias] : {std::tuple{501, "P", 5}, std::tuple{502, "A", 4}})
    exec(QStringLiteral("INSERT INTO KOLVA_GER.RECEBIMENTO_FATURA_WF (ID_RECEBIMENTO_FATURA_WF, SEQUENCIAL_TITULO_RECEBER, DATA, "
                        "CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, SITUACAO, USUARIO) "
                        "VALUES (%1, 5101, TRUNC(SYSDATE) - %3, 3, 80, 80, '%2', 'MARIA')")
             .arg(id)
             .arg(QString::fromLatin1(situacao))
             .arg(dias));
  // The cast drops the time of day, which makes the number comparable with the TRUNC(SYSDATE)
  // dates of the rows.
  const double hoje = static_cast<long long>(DataHoraServidor());

  NoTitulo(5101, [&](TF_Titulo_Receber_Novo_Detalhe& w) {
    db::TQuery& q = *w.Q_Baixa;
    const std::vector<Linha> r = linhas(q);
    // One bank, one cheque, two invoice and one pending receipt. It is an ASSERT because the loop
    // and the checks after it index these rows.
    ASSERT_EQ(r.size(), 5u);
    // The rows are expected by receipt date, oldest first: 10, 8, 7, 6 and 5 days ago. Invoice
    // receipts have no bank of their own, so they show bank 0, an empty branch, account "0" and
    // the title's number as document.
    const struct {
      const char* especie;
      const char* documento;
      int banco;
      const char* agencia;
      const char* conta;
      double valor, acrescimos, descontos, liquido;
      int liquidacao;   // days before today, -1 empty
      const char* situacao;
    } esperado[] = {
        {"CRE", "000900", 237, "12", "12345", 300, 10, 0, 310, 9, "Aprovação"},
        {"PRE", "000777", 341, "0912", "44551-2", 200, 0, 5, 195, -1, "Aprovação"},
        {"FAT", "T5101", 0, "", "0", 100, 3, 0, 100, 7, "Aprovação"},
        {"FAT", "T5101", 0, "", "0", 50, 0, 0, 50, 6, "Aprovação"},
        {"FAT", "T5101", 0, "", "0", 80, 0, 0, 80, 5, "Aguardando Aprovação"},
    };
    for (size_t i = 0; i < r.size(); ++i) {
      const auto& e = esperado[i];
      const Linha& l = r[i];
      SCOPED_TRACE(i);
      EXPECT_EQ(l.at("ESPECIE").toString(), QString::fromLatin1(e.especie));
      EXPECT_EQ(l.at("DOCUMENTO").toString(), QString::fromLatin1(e.documento));
      EXPECT_EQ(l.at("BANCO").toInt(), e.banco);
      EXPECT_EQ(l.at("AGENCIA").toString(), QString::fromLatin1(e.agencia));
      EXPECT_EQ(l.at("CONTA").toString(), QString::fromLatin1(e.conta));
      EXPECT_DOUBLE_EQ(l.at("VALOR").toFloat(), e.valor);
      EXPECT_DOUBLE_EQ(l.at("ACRESCIMOS").toFloat(), e.acrescimos);
      EXPECT_DOUBLE_EQ(l.at("DESCONTOS").toFloat(), e.descontos);
      EXPECT_DOUBLE_EQ(l.at("VALOR_LIQUIDO").toFloat(), e.liquido);
      // Row 1, the cheque, carries -1 and must have no settlement date. For the others the days
      // are subtracted from today, so the bank row must give today minus 9.
      if (e.liquidacao < 0) EXPECT_TRUE(l.at("DATA_LIQUIDACAO").isNull());
      else EXPECT_DOUBLE_EQ(l.at("DATA_LIQUIDACAO").toFloat(), hoje - e.liquidacao);
      EXPECT_EQ(l.at("SITUACAO").toString(), QString::fromUtf8(e.situacao));
      EXPECT_DOUBLE_EQ(l.at("VALOR_RECEBIDO").toFloat(), 605);
    }
    // The bank kind's transaction; the cheque kind's when the cheque receipt records none.
    EXPECT_EQ(r[0].at("ID_TRANSACAO_LIQUIDACAO").toInt(), 501);
    EXPECT_EQ(r[1].at("ID_TRANSACAO_LIQUIDACAO").toInt(), 502);
    EXPECT_EQ(r[0].at("USUARIO").toString(), QStringLiteral("ANA"));
    EXPECT_EQ(r[0].at("CIFRA").toString(), QStringLiteral("R$"));
    EXPECT_EQ(r[2].at("CIFRA").toString(), QStringLiteral("R$"));
    // The 300 characters inserted come back cut to the first 240.
    EXPECT_EQ(r[2].at("OBSERVACAO").toString(), observacao.left(240));
    EXPECT_EQ(r[2].at("NUMERO_FATURA").toString(), QStringLiteral("FAT-9"));
    EXPECT_EQ(r[2].at("NUMERO_COMPROVANTE_RETENCAO").toString(), QStringLiteral("RET-1"));
    // FieldByName reads the current record, so the cursor is put on the bank row before its
    // formatted texts are checked.
    q.First();
    EXPECT_EQ(q.FieldByName(QStringLiteral("VALOR_LIQUIDO")).DisplayText(), QStringLiteral("310,00"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("valor_recebido")).DisplayText(), QStringLiteral("605,00"));
    // The amounts received per currency below the grid: 310 + 195 + 100 + 50 in the national one.
    EXPECT_EQ(w.DBEditLiquidadoN->Text(), QStringLiteral("655,00"));
    // The grid's columns; the received amount is in none.
    ASSERT_EQ(w.DBGrid1->Columns().Count(), 23);
    EXPECT_EQ(w.DBGrid1->Columns()[0]->Title, QStringLiteral("Recebimento"));
    EXPECT_EQ(w.DBGrid1->Columns()[22]->Title, QStringLiteral("Observação"));
    EXPECT_EQ(w.DBGrid1->Columns().ByField(QStringLiteral("valor_recebido")), nullptr);

    // A title click sorts by the column, then the other way round.
    w.DBGrid1TitleClick(w.DBGrid1->Columns().ByField(QStringLiteral("VALOR")));
    // The rows are read again after each click because linhas returns a copy in the order of that
    // moment. The first click gives 50 to 300, the second 300 to 50.
    std::vector<double> valores;
    for (const Linha& l : linhas(q)) valores.push_back(l.at("VALOR").toFloat());
    EXPECT_EQ(valores, (std::vector<double>{50, 80, 100, 200, 300}));
    w.DBGrid1TitleClick(w.DBGrid1->Columns().ByField(QStringLiteral("VALOR")));
    valores.clear();
    for (const Linha& l : linhas(q)) valores.push_back(l.at("VALOR").toFloat());
    EXPECT_EQ(valores, (std::vector<double>{300, 200, 100, 80, 50}));
  });

  // With gains and losses controlled, every invoice receipt counts.
  exec(QStringLiteral("UPDATE KOLVA.CONFIG_KOLVA SET CONTROLA_LUCRO_PERDA = 1"));
  // The title is opened again so that the changed setting takes effect. The 50.00 of kind 4 now
  // counts, 605 + 50 = 655; the pending 80.00 still does not.
  NoTitulo(5101, [&](TF_Titulo_Receber_Novo_Detalhe& w) {
    ASSERT_FALSE(w.Q_Baixa->IsEmpty());
    EXPECT_DOUBLE_EQ(w.Q_Baixa->FieldByName(QStringLiteral("valor_recebido")).AsFloat(), 655);
    // The title's received amount, the same on every one of the five rows, is summed once an opening
    // of the receipts (the receipts' query, its three sums and the setting; on the server).
    const db::Engine& engine = w.Q_Baixa->Database().engine();
    // The counter is read on both sides of a single AbreBaixas call, so the difference covers that
    // reopening alone. Summing once per row would exceed the limit with five rows.
    const uint64_t antes = db::pg::ServerRequests(engine);
    w.AbreBaixas(rtl::Variant(5101));
    EXPECT_LE(db::pg::ServerRequests(engine) - antes, 5u);
    ASSERT_EQ(w.Q_Baixa->RecordCount(), 5);
    // Walks the cursor instead of using the copy, so the value is checked as each record becomes
    // current, after the requests have been counted.
    for (w.Q_Baixa->First(); !w.Q_Baixa->Eof(); w.Q_Baixa->Next())
      EXPECT_DOUBLE_EQ(w.Q_Baixa->FieldByName(QStringLiteral("valor_recebido")).AsFloat(), 655);
  });
}

// The title's own settlement is listed only when no receipt records it.
TEST_F(HistoricoTitulo, ASettledTitleWithoutReceiptsShowsOneBaiRow) {
  // Settled by its own fields: date, user and kind 3, with no receipt row behind them.
  titulo(5201, 275, QStringLiteral("DATA_BAIXA, USUARIO_BAIXA, CODIGO_TIPO_BAIXA"), QStringLiteral("TRUNC(SYSDATE) - 3, 'MARIA', 3"));
  // A separate update is needed because titulo inserts VALOR_RECEBIDO as 0. Receiving 270 of 275
  // lets the test tell the gross amount from the net one.
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_RECEBER SET VALOR_RECEBIDO = 270 WHERE SEQUENCIAL_TITULO_RECEBER = 5201"));
  titulo(5202, 100);
  titulo(5203, 100);
  // Pays title 5203 in full, 100 of 100.
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_RECEBIMENTO_FATURA, SEQUENCIAL_TITULO_RECEBER, CODIGO_TIPO_BAIXA, "
                      "VALOR_BRUTO, VALOR_LIQUIDO, DATA) VALUES (601, 5203, 3, 100, 100, TRUNC(SYSDATE) - 1)"));
  // titulo gave 5203 no settlement date, so the database must have set it when the receipt was
  // inserted. Without that date the third case would not test a settled title that also has a
  // receipt.
  ASSERT_FALSE(one(QStringLiteral("SELECT DATA_BAIXA FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 5203")).isNull());
  // Settled without a receipt gives one "BAI" row, an open title gives none, and a settled title
  // with a receipt gives only the receipt's row.
  const struct {
    int chave;
    std::vector<QString> especies;
  } casos[] = {{5201, {QStringLiteral("BAI")}}, {5202, {}}, {5203, {QStringLiteral("FAT")}}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.chave);
    NoTitulo(c.chave, [&](TF_Titulo_Receber_Novo_Detalhe& w) {
      std::vector<QString> especies;
      for (const Linha& l : linhas(*w.Q_Baixa)) especies.push_back(l.at("ESPECIE").toString());
      EXPECT_EQ(especies, c.especies);
      if (c.chave == 5202) {
        // Nothing received: 0,00 in every currency, not blanks.
        mostra(w, w.TabSheet2);
        for (ui::TDBEdit* e : {w.DBEditLiquidadoN, w.DBEditLiquidadoE1, w.DBEditLiquidadoE2, w.DBEditLiquidadoDolar})
          EXPECT_EQ(e->Text(), QStringLiteral("0,00")) << e->objectName().toStdString();
      }
      // Leaves only this lambda; NoTitulo goes on to close the window. The checks below belong to
      // the "BAI" row.
      if (c.chave != 5201) return;
      const Linha l = linhas(*w.Q_Baixa).at(0);
      EXPECT_EQ(l.at("DOCUMENTO").toString(), QStringLiteral("T5201"));
      // The gross comes from the title's value and the net from its received value. The difference
      // of 5 is not turned into an addition.
      EXPECT_DOUBLE_EQ(l.at("VALOR").toFloat(), 275);
      EXPECT_DOUBLE_EQ(l.at("VALOR_LIQUIDO").toFloat(), 270);
      EXPECT_DOUBLE_EQ(l.at("ACRESCIMOS").toFloat(), 0);
      EXPECT_DOUBLE_EQ(l.at("VALOR_COTACAO").toFloat(), 0);
      EXPECT_EQ(l.at("USUARIO").toString(), QStringLiteral("MARIA"));
      // The description belongs to settlement kind 3, which was given when the title was inserted.
      EXPECT_EQ(l.at("DESCRICAO_BAIXA").toString(), QStringLiteral("À VISTA"));
      // No receipt: nothing received.
      EXPECT_DOUBLE_EQ(l.at("VALOR_RECEBIDO").toFloat(), 0);
      // A settled title's index may no longer be changed.
      EXPECT_FALSE(w.b_indice->Enabled());
    });
  }
}

// "Negociação" shows only for a title in a bordero of its current portfolio; the radio buttons say
// whether the bordero went to a bank or a factoring company, and the box whether the title came back.
TEST_F(HistoricoTitulo, TheBorderoTabShowsOnlyForATitleInABordero) {
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.FACTORING (CODIGO_FACTORING, RAZAO_SOCIAL) VALUES (7, 'FOMENTO SUL LTDA')"));
  // The values follow the column order of the insert below. Bordero 503 names a bank and a
  // factoring company as well as associated company 5, to show that the associated company takes
  // precedence over both.
  const char* borderos[] = {
      "501, 7, 237, NULL, NULL, 1, 1, 2.5, 1500, 25.75, 1474.25",   // bank, account, product
      "502, NULL, NULL, NULL, 7, NULL, NULL, 3, 800, 24, 776",      // factoring
      "503, NULL, 237, 5, 7, NULL, NULL, 0, NULL, NULL, NULL",      // associated company
  };
  for (const char* b : borderos)
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.BORDERO (SEQUENCIAL_BORDERO, SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_EMPRESA_COLIGADA, "
                        "CODIGO_FACTORING, SEQUENCIAL_CONTA_CORRENTE, ID_PRODUTO_FINANCEIRO, TAXA, VALOR_BRUTO, VALOR_JUROS, VALOR_LIQUIDO) "
                        "VALUES (%1)")
             .arg(QString::fromLatin1(b)));
  titulo(5301, 100);   // in no bordero
  // In the same bordero as title 5303 but marked as returned, so the pair differs only in the
  // check box.
  titulo(5302, 100, QStringLiteral("SEQUENCIAL_BORDERO, RETORNADO_CARTEIRA_COBRANCA"), QStringLiteral("501, 1"));
  titulo(5303, 100, QStringLiteral("SEQUENCIAL_BORDERO"), QStringLiteral("501"));
  titulo(5304, 100, QStringLiteral("SEQUENCIAL_BORDERO"), QStringLiteral("502"));
  titulo(5305, 100, QStringLiteral("SEQUENCIAL_BORDERO"), QStringLiteral("503"));
  // A title of a collection species without portfolio has no current portfolio.
  titulo(5306, 100, QStringLiteral("SEQUENCIAL_BORDERO"), QStringLiteral("501"));
  // Changed by an update because titulo already fills ID_ESPECIE_COBRANCA with 1 and the column
  // cannot be named twice in the insert.
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_RECEBER SET ID_ESPECIE_COBRANCA = 7 WHERE SEQUENCIAL_TITULO_RECEBER = 5306"));
  // Expected state of the tab, the two radio buttons and the returned box. Title 5305 shows the
  // tab with neither button checked, because its bordero went to an associated company.
  const struct {
    int chave;
    bool aba, banco, factoring, retornado;
  } casos[] = {{5301, false, false, false, false}, {5302, true, true, false, true}, {5303, true, true, false, false},
               {5304, true, false, true, false},   {5305, true, false, false, false}, {5306, false, false, false, false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.chave);
    NoTitulo(c.chave, [&](TF_Titulo_Receber_Novo_Detalhe& w) {
      EXPECT_EQ(w.TabSheet4->TabVisible(), c.aba);
      // With the tab hidden there is nothing more to compare for this title.
      if (!c.aba) return;
      mostra(w, w.TabSheet4);
      EXPECT_EQ(w.rbBanco->Checked(), c.banco);
      EXPECT_EQ(w.rbFactoring->Checked(), c.factoring);
      EXPECT_EQ(w.cbRetornadoCarteira->Checked(), c.retornado);
      db::TQuery& b = *w.Q_Bordero;
      EXPECT_EQ(b.FieldByName(QStringLiteral("CARTEIRA")).AsString(), QStringLiteral("9 COBRANÇA SIMPLES BRADESCO"));
      EXPECT_DOUBLE_EQ(b.FieldByName(QStringLiteral("VALOR_TAXA_BANCO")).AsFloat(), 0);
      if (c.chave == 5302) {
        // Bordero 501 holds 5302, 5303 and 5306. The count takes in 5306 although that title does
        // not show the tab itself.
        EXPECT_EQ(b.FieldByName(QStringLiteral("QTD_TITULOS")).AsInteger(), 3);
        EXPECT_EQ(b.FieldByName(QStringLiteral("NOME_BANCO")).AsString(), QStringLiteral("237 BANCO BRADESCO S.A."));
        EXPECT_EQ(b.FieldByName(QStringLiteral("CONTA_CORRENTE")).AsString(), QStringLiteral("Agência: 12 CONTA MOVIMENTO"));
        EXPECT_EQ(b.FieldByName(QStringLiteral("PRODUTO_FINANCEIRO")).AsString(), QStringLiteral("1 - CAPITAL DE GIRO CDI"));
        EXPECT_EQ(b.FieldByName(QStringLiteral("VALOR_LIQUIDO")).DisplayText(), QStringLiteral("1.474,25"));
        // The edit is looked up by its object name. The ASSERT stops the test before a null
        // pointer is used if the name changes.
        auto* liquido = w.findChild<ui::TDBEdit*>(QStringLiteral("DBEditBordero_VALOR_LIQUIDO"));
        ASSERT_NE(liquido, nullptr);
        EXPECT_EQ(liquido->Text(), QStringLiteral("1.474,25"));
        // Bordero 501 has no factoring company, so the field must be null and not a text with an
        // empty name.
        EXPECT_TRUE(b.FieldByName(QStringLiteral("FACTORING")).IsNull());
      }
      if (c.chave == 5304) {
        // Code and name are joined in one text. Bordero 502 has neither account nor product, and
        // those joined texts must stay null instead of showing a bare label.
        EXPECT_EQ(b.FieldByName(QStringLiteral("FACTORING")).AsString(), QStringLiteral("7 FOMENTO SUL LTDA"));
        EXPECT_TRUE(b.FieldByName(QStringLiteral("CONTA_CORRENTE")).IsNull());
        EXPECT_TRUE(b.FieldByName(QStringLiteral("PRODUTO_FINANCEIRO")).IsNull());
      }
      if (c.chave == 5305) {
        // Bordero 503 was inserted with a null gross value and without RECOMPRA. The formatted
        // text must still read 0,00 and not be blank.
        EXPECT_DOUBLE_EQ(b.FieldByName(QStringLiteral("VALOR_BRUTO")).AsFloat(), 0);
        EXPECT_EQ(b.FieldByName(QStringLiteral("RECOMPRA")).DisplayText(), QStringLiteral("0,00"));
      }
    });
  }
}

// Conversion 701 turned title 5402 into 5401; conversion 702 turned 5401 into 5403 and 5404. A stale
// key of the temporary list (conversion 703 of title 5499) must not show.
TEST_F(HistoricoTitulo, ConversionsListTheOriginsOfAllAndTheDestinationsOfTheLast) {
  // The values are chosen so that the footers tell which titles were summed: 480 + 500 = 980 and
  // 200 + 300 = 500. Title 5499 exists only for the stale conversion.
  const std::pair<int, double> titulos[] = {{5401, 500}, {5402, 480}, {5403, 200}, {5404, 300}, {5499, 10}};
  for (const auto& [chave, valor] : titulos) titulo(chave, valor);
  for (int c : {701, 702, 703})
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.CONVERSAO_TITULO_RECEBER (SEQUENCIAL_CONVERSAO, DATA, CODIGO_CLIENTE) "
                        "VALUES (%1, TRUNC(SYSDATE), 1)")
             .arg(c));
  // Each item names either an origin or a destination and leaves the other null, so one conversion
  // is spread over several rows.
  const char* itens[] = {"901, 701, 5402, NULL", "902, 701, NULL, 5401", "903, 702, 5401, NULL", "904, 702, NULL, 5403",
                         "905, 702, NULL, 5404", "906, 703, 5499, NULL"};
  for (const char* i : itens)
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.ITEM_CONVERSAO_RECEBER (SEQUENCIAL_ITEM_CONVERSAO, SEQUENCIAL_CONVERSAO, "
                        "SEQUENCIAL_TITULO_ORIGEM, SEQUENCIAL_TITULO_DESTINO) VALUES (%1)")
             .arg(QString::fromLatin1(i)));
  // Plants the leftover key. If the window did not clear key 50 before filling it, conversion 703
  // would bring title 5499 into the origins.
  exec(QStringLiteral("INSERT INTO KOLVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (50, 703)"));
  // Title 5401 took part in both conversions: its origins are 5402 from 701 and itself from 702,
  // and its destinations come from 702, the later one. Title 5404 took part only in 702, so it
  // lists 5401 but not the older 5402, and its destinations include its sibling 5403.
  const struct {
    int chave;
    std::vector<long long> origens, destinos;
    double somaOrigens, somaDestinos;
  } casos[] = {{5401, {5402, 5401}, {5403, 5404}, 980, 500},
               {5402, {5402}, {5401}, 480, 500},
               {5404, {5401}, {5403, 5404}, 500, 500}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.chave);
    NoTitulo(c.chave, [&](TF_Titulo_Receber_Novo_Detalhe& w) {
      mostra(w, w.TabConversao);
      EXPECT_EQ(coluna(*w.Q_Origem, "SEQUENCIAL_TITULO_ORIGEM"), c.origens);
      EXPECT_EQ(coluna(*w.Q_Destino, "SEQUENCIAL_TITULO_RECEBER"), c.destinos);
      // The footers must agree with the listed rows, which also shows that the grids are tied to
      // the same queries.
      EXPECT_DOUBLE_EQ(soma(w.grdOrigem, "VALOR"), c.somaOrigens);
      EXPECT_DOUBLE_EQ(soma(w.grdDestino, "VALOR"), c.somaDestinos);
      // Opening the title must have removed the planted row, not merely filtered it out.
      EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KOLVA.CLAUSULA_IN WHERE CHAVE = 50 AND NUMERO = 703")), 0);
    });
  }
}

// Title 5501 was converted into 5502 and 5503 by the conversion kind, which moves the commission:
// the panel covers the commission grid with one line per destination (the title itself and empty
// destinations are left out), and the next tab change collapses it. A kind that does not move the
// commission shows no panel.
TEST_F(HistoricoTitulo, CommissionMovedToConversionTitlesShowsThePanel) {
  const std::pair<int, double> titulos[] = {{5501, 600}, {5502, 300}, {5503, 300}};
  for (const auto& [chave, valor] : titulos) titulo(chave, valor);
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.CONVERSAO_TITULO_RECEBER (SEQUENCIAL_CONVERSAO, DATA, CODIGO_CLIENTE) VALUES (801, TRUNC(SYSDATE), 1)"));
  // Item 901 has an origin and no destination, and item 904 names the origin title as its own
  // destination. Neither may produce a line in the panel, which leaves 5502 and 5503.
  const char* itens[] = {"901, 801, 5501, NULL", "902, 801, NULL, 5502", "903, 801, NULL, 5503", "904, 801, NULL, 5501"};
  for (const char* i : itens)
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.ITEM_CONVERSAO_RECEBER (SEQUENCIAL_ITEM_CONVERSAO, SEQUENCIAL_CONVERSAO, "
                        "SEQUENCIAL_TITULO_ORIGEM, SEQUENCIAL_TITULO_DESTINO) VALUES (%1)")
             .arg(QString::fromLatin1(i)));
  // The database settled the origin by the conversion kind (4, which moves the commission).
  ASSERT_EQ(one(QStringLiteral("SELECT CODIGO_TIPO_BAIXA FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 5501")).toInt(), 4);
  NoTitulo(5501, [&](TF_Titulo_Receber_Novo_Detalhe& w) {
    // The panel starts collapsed; it is the change to the commission tab that expands it.
    EXPECT_EQ(w.Pnl_ComissaoConversao->Height(), 0);
    mostra(w, w.TabSheet8);
    EXPECT_EQ(w.Pnl_ComissaoConversao->Align, ui::alClient);
    // Filling the whole tab is what hides the grid, so height, alignment and the grid's visibility
    // are checked together.
    EXPECT_EQ(w.Pnl_ComissaoConversao->Height(), w.TabSheet8->height());
    EXPECT_TRUE(w.Pnl_ComissaoConversao->isVisible());
    EXPECT_FALSE(w.grdComissao->isVisible());   // the panel takes the grid's place
    // The caption keeps the carriage return that ends each line, the last one included, while the
    // text Qt draws must have line feeds in those places.
    EXPECT_EQ(w.Lbl_TituloConversao->Caption(), QStringLiteral("T5502, chave 5502\rT5503, chave 5503\r"));
    EXPECT_EQ(w.Lbl_TituloConversao->text(), QStringLiteral("T5502, chave 5502\nT5503, chave 5503\n"));
    // Leaving the commission tab has to undo both the alignment and the height. With alClient
    // still set, the panel would go on filling the tab.
    w.PageControl1->SetActivePage(w.TabSheet9);
    EXPECT_EQ(w.Pnl_ComissaoConversao->Align, ui::alNone);
    EXPECT_EQ(w.Pnl_ComissaoConversao->Height(), 0);
    EXPECT_FALSE(w.Pnl_ComissaoConversao->isVisible());
  });
  // The title stays settled by kind 4; only the kind's commission flag changes, so the second
  // opening isolates the effect of that flag.
  exec(QStringLiteral("UPDATE KOLVA_FIN.TIPO_BAIXA SET GERAR_ESTORNO_COMISSAO = 0 WHERE CODIGO_TIPO_BAIXA = 4"));
  NoTitulo(5501, [&](TF_Titulo_Receber_Novo_Detalhe& w) {
    mostra(w, w.TabSheet8);
    EXPECT_EQ(w.Pnl_ComissaoConversao->Height(), 0);
    EXPECT_FALSE(w.Pnl_ComissaoConversao->isVisible());
    EXPECT_TRUE(w.grdComissao->isVisible());
    // The query itself must return nothing, so the panel is not just hidden over rows that were
    // found.
    EXPECT_TRUE(w.Q_Comissao_Transferida->IsEmpty());
  });
}

// The commission rows and the cancelled settlements follow the list's current title, and the list
// reopens them with its own query.
TEST_F(HistoricoTitulo, CommissionAndCancellationsFollowTheListRow) {
  titulo(5601, 1000);
  titulo(5602, 2000);
  // Key, title, base, rate and commission: 1000 at 3 % is 30, 500 at 3 % is 15 and 2000 at 2.5 %
  // is 50. Two rows for one title and one for the other make a wrong match visible.
  const char* comissoes[] = {"1, 5601, 1000, 3, 30", "2, 5601, 500, 3, 15", "3, 5602, 2000, 2.5, 50"};
  for (const char* c : comissoes)
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.CONTA_CORRENTE_AGENTE (ID_CONTA_CORRENTE_AGENTE, SEQUENCIAL_TITULO_RECEBER, VALOR_BASE, "
                        "ALIQUOTA, VALOR, CODIGO_REPRESENTANTE, CODIGO_EMPRESA, DATA_CRIACAO, TIPO) VALUES (%1, 1, 1, TRUNC(SYSDATE), 'C')")
             .arg(QString::fromLatin1(c)));
  // Type 'R' with document 5602 is the row title 5602 must show.
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.HISTORICO_CANCELAMENTO_LIQUIDA (ID_HISTORICO_CANCELAMENTO, TIPO, ID_DOCUMENTO, DATA_CANCELAMENTO, "
                      "DATA_LIQUIDACAO, USUARIO, VALOR) VALUES (901, 'R', 5602, TRUNC(SYSDATE), TRUNC(SYSDATE) - 1, 'KOLVA', 1234.5)"));
  // A title payable of the same key is not a cancellation of this title.
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.HISTORICO_CANCELAMENTO_LIQUIDA (ID_HISTORICO_CANCELAMENTO, TIPO, ID_DOCUMENTO, DATA_CANCELAMENTO, "
                      "VALOR) VALUES (902, 'P', 5601, TRUNC(SYSDATE), 10)"));
  // The list is shown directly instead of through NoTitulo, because this test moves the list's
  // cursor while the histories are open.
  CriaListaTituloReceber(nullptr);
  F_Titulo_Receber_Novo->Show();
  db::TQuery& lista = *F_Titulo_Receber_Novo->Q_Titulo_Receber;
  // the list opens without its title window; made later, the window's histories follow the list too
  EXPECT_EQ(F_Titulo_Receber_Novo->Detalhe, nullptr);
  // Janela makes the title window after the list has already opened its query, so the histories
  // have to attach to a list that is in use.
  TF_Titulo_Receber_Novo_Detalhe& w = F_Titulo_Receber_Novo->Janela();
  // Title 5601 comes twice, so that going back must bring its two commissions again and empty the
  // cancellations that 5602 filled. Its own list stays empty although a row of type 'P' has the
  // same document key.
  const struct {
    int chave;
    std::vector<long long> comissoes;
    std::vector<long long> cancelamentos;
  } casos[] = {{5601, {1, 2}, {}}, {5602, {3}, {5602}}, {5601, {1, 2}, {}}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.chave);
    // Moving the list's cursor is the only step taken; the two detail queries must reload by
    // themselves before they are read below.
    ASSERT_TRUE(lista.Locate(QStringLiteral("CHAVE"), {rtl::Variant(c.chave)}));
    EXPECT_EQ(coluna(*w.Q_Comissao, "ID_CONTA_CORRENTE_AGENTE"), c.comissoes);
    EXPECT_EQ(coluna(*w.Q_HistCancelamentoBaixa, "SEQUENCIAL_TITULO_RECEBER"), c.cancelamentos);
  }
  // The loop ended on 5601, so the list is moved back to 5602 before its formatted values are
  // read.
  ASSERT_TRUE(lista.Locate(QStringLiteral("CHAVE"), {rtl::Variant(5602)}));
  EXPECT_EQ(w.Q_Comissao->FieldByName(QStringLiteral("VALOR_COMISSAO")).DisplayText(), QStringLiteral("50,00"));
  EXPECT_EQ(w.Q_HistCancelamentoBaixa->FieldByName(QStringLiteral("VALOR")).DisplayText(), QStringLiteral("1.234,50"));
  // The name is looked up from representative 1, whose code the commission rows carry.
  EXPECT_EQ(w.Q_Comissao->FieldByName(QStringLiteral("RAZAO_SOCIAL")).AsString(), QStringLiteral("REPRESENTAÇÕES PAULISTA LTDA"));
  // A new commission row shows after the list's next search.
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.CONTA_CORRENTE_AGENTE (ID_CONTA_CORRENTE_AGENTE, SEQUENCIAL_TITULO_RECEBER, VALOR, DATA_CRIACAO) "
                      "VALUES (4, 5602, 5, TRUNC(SYSDATE) + 1)"));
  // The new row is not expected until the search reopens the list. The search may move the cursor,
  // so 5602 is located again before reading.
  F_Titulo_Receber_Novo->B_Pesquisa->Click();
  ASSERT_TRUE(lista.Locate(QStringLiteral("CHAVE"), {rtl::Variant(5602)}));
  // Row 4 is dated tomorrow and is expected after row 3. It has no representative, so it also
  // shows that a commission without one is still listed.
  EXPECT_EQ(coluna(*w.Q_Comissao, "ID_CONTA_CORRENTE_AGENTE"), (std::vector<long long>{3, 4}));
}

}  // namespace
