// The title payable editor's cost lines: rights, new-line defaults, the checks before a line is
// posted, the invoice lock, the lines the server generates or apportions, and the cost-sum check on
// closing; on the embedded ERP database with the editor offscreen.
#include <QApplication>
#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>
#include <memory>

#include "tests/common/erp_test_db.h"
#include "core/u_kolva.h"
#include "erpdb/erpdb.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "platform/ui/testkit.h"
#include "tests/payables/no_editor.h"

namespace {

using db::TDataSetState;

class Custos : public ErpWindowTest {
 public:
  void SetUp() override {
    ErpWindowTest::SetUp();
    exec(QStringLiteral("UPDATE KOLVA_FIN.ESPECIE_TITULO SET OBRIGATORIO_RATEIO_CUSTO_PAGAR = 0"));
    // Title 2950: an open expense title of 1,000.00 of supplier 6 in company 1, due in ten days.
    exec(QStringLiteral(
        "INSERT INTO KOLVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_FORNECEDOR, "
        "SEQUENCIAL_ESPECIE_TITULO, NUMERO_TITULO, NUMERO_TITULO_BANCO, ORIGEM, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, "
        "DATA_VENCIMENTO, VALOR, VALOR_PAGO, SITUACAO_APROVACAO, USUARIO_CRIACAO, CODIGO_USUARIO, DATA_CRIACAO, VALOR_CARTEIRA) "
        "VALUES (2950, 1, 1, 6, 1, 'CUS-01', '.', 'D', 1, TRUNC(SYSDATE), TRUNC(SYSDATE) + 10, TRUNC(SYSDATE) + 10, 1000, 0, 'N', "
        "'KOLVA', 100, SYSDATE, 1000)"));
  }
  void TearDown() override {
    delete F_Titulo_Pagar;
    ErpWindowTest::TearDown();
  }
  void linha(int id, int titulo, int empenho, const QString& objeto, double valor) {
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, "
                        "CODIGO_OBJETO_CUSTO, VALOR) VALUES (%1, %2, %3, %4, %5)")
             .arg(id)
             .arg(titulo)
             .arg(empenho)
             .arg(objeto)
             .arg(valor, 0, 'f', 3));
  }
  // Opens the editor on a title and runs fn inside it; close: how the editor is left.
  void NoEditor(int titulo, const std::function<void()>& fn, bool cancela = true) { NoEditorDoTitulo(ui, titulo, fn, cancela); }
  db::TQuery& C() { return *F_Titulo_Pagar_Detalhe->Q_Custo_Titulo_Pagar; }
  QString linhas(int titulo) {
    db::TQuery q;
    q.SQL.SetText(QStringLiteral("SELECT CODIGO_EMPENHO || '/' || NVL(TO_CHAR(CODIGO_OBJETO_CUSTO), '-') || '=' || TO_CHAR(VALOR, 'FM9999990.00') "
                                 "FROM KOLVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = %1 ORDER BY CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO")
                      .arg(titulo));
    q.Open();
    QStringList l;
    for (q.First(); !q.Eof(); q.Next()) l << q.Fields(0).AsString();
    return l.join(QStringLiteral(" "));
  }
};

// Who may add, change and delete lines: without the employee's right nobody; on an approved or
// endorsed title only with the right to change those, unless the title is a forecast.
TEST_F(Custos, RightsToChangeTheDistribution) {
  struct Caso {
    const char* nome;
    const char* funcionario;   // the SET of KOLVA's employee row
    const char* situacao;
    const char* origem;
    QString mensagem;          // with the verb of kind 0; empty: allowed
  };
  const QString semDireito = QStringLiteral("Usuário não possui permissão para %1 a Distribuição Financeira !");
  const QString aprovados = QStringLiteral("Usuário não possui permissão para %1 a Distribuição Financeira de Títulos Aprovados ou Vistados !");
  const std::vector<Caso> casos = {
      {"with both rights, approved", "PERMITE_EXCLUIR_DISTRIB_FIN = 1, ALTERAR_DISTRIBUICAO = 1", "A", "D", {}},
      {"without the distribution right", "PERMITE_EXCLUIR_DISTRIB_FIN = 0, ALTERAR_DISTRIBUICAO = 1", "N", "D", semDireito},
      {"pending title without the approved right", "PERMITE_EXCLUIR_DISTRIB_FIN = 1, ALTERAR_DISTRIBUICAO = 0", "N", "D", {}},
      {"approved title without the approved right", "PERMITE_EXCLUIR_DISTRIB_FIN = 1, ALTERAR_DISTRIBUICAO = 0", "A", "D", aprovados},
      {"endorsed title without the approved right", "PERMITE_EXCLUIR_DISTRIB_FIN = 1, ALTERAR_DISTRIBUICAO = 0", "V", "D", aprovados},
      {"approved forecast without the approved right", "PERMITE_EXCLUIR_DISTRIB_FIN = 1, ALTERAR_DISTRIBUICAO = 0", "A", "P", {}},
  };
  NoEditor(2950, [&] {
    db::TDataSet& t = *F_Titulo_Pagar->Q_TituloPagar;
    for (const Caso& c : casos) {
      SCOPED_TRACE(c.nome);
      exec(QStringLiteral("UPDATE KOLVA_RH.FUNCIONARIO SET %1 WHERE USERNAME = 'KOLVA'").arg(QString::fromLatin1(c.funcionario)));
      t.FieldByName(QStringLiteral("SITUACAO_APROVACAO")).SetAsString(QString::fromLatin1(c.situacao));
      t.FieldByName(QStringLiteral("ORIGEM")).SetAsString(QString::fromLatin1(c.origem));
      int k = 0;
      for (const char* verbo : {"adicionar", "alterar", "excluir"}) {
        const QString esperado = c.mensagem.isEmpty() ? QString() : c.mensagem.arg(QString::fromLatin1(verbo));
        if (!esperado.isEmpty()) ui.AnswerBox(ui::mrOk, esperado);
        const size_t antes = ui.boxes.size();
        const int tipo = k++;
        EXPECT_EQ(ui::SafeCall([&] { F_Titulo_Pagar_Detalhe->Verifica_Permissao_Distribuicao(tipo); }), esperado.isEmpty()) << verbo;
        if (!esperado.isEmpty()) {
          ASSERT_EQ(ui.boxes.size(), antes + 1);
          EXPECT_EQ(ui.boxes.back().PlainText(), esperado);
          EXPECT_EQ(ui.boxes.back().Type, ui::mtInformation);
        }
      }
    }
  });
}

// A new line starts with what is left to distribute; the totals follow the stored lines.
TEST_F(Custos, NewLineStartsWithWhatIsLeft) {
  NoEditor(2950, [&] {
    C().Insert();
    EXPECT_DOUBLE_EQ(C().FieldByName(QStringLiteral("VALOR")).AsFloat(), 1000);   // no line yet: the title's value
    EXPECT_EQ(C().FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).AsInteger(), 2950);
    EXPECT_FALSE(C().FieldByName(QStringLiteral("ID_CUSTO_TITULO_PAGAR")).IsNull());
    C().Cancel();
    EXPECT_EQ(F_Titulo_Pagar_Detalhe->DBText12->Caption(), QStringLiteral("1.000,00"));
  });
  linha(950, 2950, 1, QStringLiteral("1"), 600.25);
  NoEditor(2950, [&] {
    C().Insert();
    EXPECT_DOUBLE_EQ(C().FieldByName(QStringLiteral("VALOR")).AsFloat(), 399.75);
    C().Cancel();
    EXPECT_EQ(F_Titulo_Pagar_Detalhe->DBText12->Caption(), QStringLiteral("399,75"));
  });
}

// The checks before a line is posted, as a table (title 2950, company 1, chart per commitment).
TEST_F(Custos, EachLineCheckRefusesWithItsMessage) {
  // Commitment 7 has its account only for cost object 1; commitment 6 (revenues) gets accounts.
  exec(QStringLiteral("INSERT INTO KOLVA_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, CODIGO_GRUPO_EMPENHO, TIPO_EMPENHO_FINANCEIRO, ATIVO) "
                      "VALUES (7, 'SO COM OBJETO', 1, 1, 1)"));
  exec(QStringLiteral("INSERT INTO KOLVA_GER.EMPENHO_CONTA (CODIGO_EMPENHO, CODIGO_EMPRESA, CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (7, 1, 203, 1)"));
  exec(QStringLiteral("INSERT INTO KOLVA_GER.EMPENHO_CONTA (CODIGO_EMPENHO, CODIGO_EMPRESA, CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (6, 1, 208, NULL)"));
  exec(QStringLiteral("INSERT INTO KOLVA_GER.EMPENHO_CONTA (CODIGO_EMPENHO, CODIGO_EMPRESA, CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (6, 1, 208, 1)"));
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_PAGAR SET DATA_VENCIMENTO = TRUNC(SYSDATE) + 5 WHERE SEQUENCIAL_TITULO_PAGAR = 2950"));
  struct Caso {
    const char* nome;
    int empenho;
    rtl::Variant objeto;
    QString mensagem;
    ui::TMsgDlgType tipo = ui::mtWarning;
  };
  const std::vector<Caso> casos = {
      {"commitment and object of the user", 1, rtl::Variant(1.0), {}},
      {"commitment without an object", 2, rtl::Variant(), {}},
      {"commitment without accounts in the company", 99, rtl::Variant(), QStringLiteral("Empenho Inexistente ou não permitido para o usuário!")},
      {"inactive cost object", 1, rtl::Variant(6.0), QStringLiteral("Objeto Custo Inexistente ou não permitido para o usuário!")},
      {"object of another commitment", 2, rtl::Variant(3.0), QStringLiteral("Objeto Custo Inexistente ou não permitido para o usuário!")},
      {"commitment that needs an object", 7, rtl::Variant(), QStringLiteral("Empenho não cadastrado ou não permitido para o objeto de custo!")},
      {"revenue commitment", 6, rtl::Variant(1.0), QStringLiteral("O empenho deve pertencer a um grupo de empenho do tipo 'Despesas' ou 'Não Operacionais' !"),
       ui::mtError},
      {"commitment with a term of 7 days", 4, rtl::Variant(4.0), QStringLiteral("O prazo de vencimento deve ser maior que 7 dias!"), ui::mtInformation},
  };
  NoEditor(2950, [&] {
    for (const Caso& c : casos) {
      SCOPED_TRACE(c.nome);
      C().Insert();
      C().FieldByName(QStringLiteral("CODIGO_EMPENHO")).SetAsInteger(c.empenho);
      C().FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).SetValue(c.objeto);
      C().FieldByName(QStringLiteral("CODIGO_HISTORICO")).SetAsInteger(20);
      if (!c.mensagem.isEmpty()) ui.AnswerBox(ui::mrOk, c.mensagem);
      const size_t antes = ui.boxes.size();
      const bool gravou = ui::SafeCall([&] { C().Post(); });
      EXPECT_EQ(gravou, c.mensagem.isEmpty());
      if (gravou) {
        EXPECT_EQ(ui.boxes.size(), antes);
        EXPECT_EQ(C().FieldByName(QStringLiteral("ID_HISTORICO")).AsInteger(), 2);   // history code 20
      } else {
        EXPECT_EQ(C().State(), TDataSetState::dsInsert);
        ASSERT_EQ(ui.boxes.size(), antes + 1);
        EXPECT_EQ(ui.boxes.back().PlainText(), c.mensagem);
        EXPECT_EQ(ui.boxes.back().Type, c.tipo);
        C().Cancel();
      }
      C().CancelUpdates();
    }
  });
}

// The lines of an invoice title follow the invoice: a new or re-assigned line and a deletion are
// refused once the invoice was entered on or after the configured date; before it they pass.
TEST_F(Custos, InvoiceTitleLinesAreLocked) {
  const QString trava = QStringLiteral("Operação não permitida ! Para ajustar a Distribuição Financeira de Títulos originados de Notas de Entrada, "
                                       "é necessário ajustar a Distribuição Financeira da Nota!");
  NoEditor(2014, [&] {
    C().First();
    ui.AnswerBox(ui::mrOk, trava);
    EXPECT_FALSE(ui::SafeCall([&] { C().Delete(); }));
    EXPECT_EQ(C().RecordCount(), 2);
    C().Edit();
    C().FieldByName(QStringLiteral("VALOR")).SetAsFloat(801);   // the amount alone may change
    EXPECT_TRUE(ui::SafeCall([&] { C().Post(); }));
    C().Edit();
    C().FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).SetAsInteger(2);
    ui.AnswerBox(ui::mrOk, trava);
    EXPECT_FALSE(ui::SafeCall([&] { C().Post(); }));
    EXPECT_EQ(ui.boxes.back().Type, ui::mtError);
    C().Cancel();
    C().CancelUpdates();
  });
  exec(QStringLiteral("UPDATE KOLVA.CONFIG_KOLVA SET DATA_SISTEMA_CUSTO_NE = TRUNC(SYSDATE) + 1"));
  NoEditor(2014, [&] {
    C().First();
    EXPECT_TRUE(ui::SafeCall([&] { C().Delete(); }));
    C().CancelUpdates();
  });
}

// An invoice title without lines gets them from the invoice on the server (the last line takes the
// remainder); inside a merchandise return's transaction the server block does not commit.
TEST_F(Custos, InvoiceLinesAreGeneratedAndAReturnKeepsItsTransaction) {
  exec(QStringLiteral("DELETE FROM KOLVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2014"));
  // Invoice 3002's lines: 1600 and 800 of 2400; of 1,200.00: 800.00, and 400.00 for the last.
  NoEditor(2014, [&] {
    F_Titulo_Pagar_Detalhe->PageControl1->SetActivePage(F_Titulo_Pagar_Detalhe->TabSheet2);
    F_Titulo_Pagar_Detalhe->PageControl1Change(F_Titulo_Pagar_Detalhe->PageControl1);
    EXPECT_EQ(C().RecordCount(), 2);
    EXPECT_FALSE(database->InTransaction());
  });
  EXPECT_EQ(linhas(2014), QStringLiteral("1/1=800.00 1/2=400.00"));

  exec(QStringLiteral("DELETE FROM KOLVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2014"));
  F_Titulo_Pagar = ui::Create<TF_Titulo_Pagar>(&ui::Application());
  F_Titulo_Pagar->utiliza_devolucao = 1;
  database->StartTransaction();
  NoEditor(2014, [&] {
    F_Titulo_Pagar_Detalhe->GeraCustoTituloPagar();
    EXPECT_EQ(C().RecordCount(), 2);
    EXPECT_TRUE(database->InTransaction());
  });
  ASSERT_TRUE(database->InTransaction());
  database->Rollback();
  EXPECT_EQ(linhas(2014), QString());
}

// An apportionment table replaces the lines after a confirmation; a new title is stored first; a
// declined confirmation leaves the lines.
TEST_F(Custos, ApportionmentTableAfterConfirmation) {
  linha(950, 2950, 2, QStringLiteral("NULL"), 1000);
  const QString pergunta = QStringLiteral("Deseja incluir a Distribuição Financeira com base na Tabela RATEIO ADMINISTRATIVO?");
  NoEditor(2950, [&] {
    F_Titulo_Pagar_Detalhe->Edit2->SetText(QStringLiteral("1"));
    ui.AnswerBox(ui::mrNo, pergunta);
    F_Titulo_Pagar_Detalhe->SpeedButton5->Click();
    EXPECT_EQ(C().RecordCount(), 1);
  });
  EXPECT_EQ(linhas(2950), QStringLiteral("2/-=1000.00"));
  const QString esperado = [&] {
    // The table's items, each its share of 1,000.00, the last the remainder.
    db::TQuery q;
    q.SQL.SetText(QStringLiteral("SELECT CODIGO_EMPENHO, NVL(TO_CHAR(CODIGO_OBJETO_CUSTO), '-'), PERCENTUAL FROM KOLVA_GER.TABELA_RATEIO_ITEM "
                                 "WHERE ID_TABELA_RATEIO = 1 ORDER BY ID_TABELA_RATEIO_ITEM"));
    q.Open();
    double total = 0, resto = 1000;
    std::vector<std::tuple<int, QString, double>> itens;
    for (q.First(); !q.Eof(); q.Next()) {
      itens.emplace_back(static_cast<int>(q.Fields(0).AsInteger()), q.Fields(1).AsString(), q.Fields(2).AsFloat());
      total += q.Fields(2).AsFloat();
    }
    std::vector<std::pair<QString, QString>> partes;
    for (size_t i = 0; i < itens.size(); ++i) {
      const auto& [e, o, p] = itens[i];
      const double v = i + 1 == itens.size() ? resto : std::round(1000 * p / total * 100) / 100;
      resto -= v;
      partes.push_back({QStringLiteral("%1/%2").arg(e).arg(o), QString::number(v, 'f', 2)});
    }
    std::sort(partes.begin(), partes.end());
    QStringList l;
    for (const auto& [k, v] : partes) l << k + QStringLiteral("=") + v;
    return l.join(QStringLiteral(" "));
  }();
  NoEditor(2950, [&] {
    F_Titulo_Pagar_Detalhe->Edit2->SetText(QStringLiteral("1"));
    ui.AnswerBox(ui::mrYes, pergunta);
    F_Titulo_Pagar_Detalhe->SpeedButton5->Click();
    EXPECT_GE(C().RecordCount(), 2);
    EXPECT_FALSE(database->InTransaction());
  });
  EXPECT_EQ(linhas(2950), esperado);

  // Inside a merchandise return's transaction the table's block does not commit: the return's
  // rollback takes the new lines back.
  exec(QStringLiteral("DELETE FROM KOLVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2950"));
  F_Titulo_Pagar->utiliza_devolucao = 1;
  database->StartTransaction();
  NoEditor(2950, [&] {
    F_Titulo_Pagar_Detalhe->Edit2->SetText(QStringLiteral("1"));
    ui.AnswerBox(ui::mrYes, pergunta);
    F_Titulo_Pagar_Detalhe->SpeedButton5->Click();
    EXPECT_GE(C().RecordCount(), 2);
    EXPECT_TRUE(database->InTransaction());
  });
  ASSERT_TRUE(database->InTransaction());
  database->Rollback();
  EXPECT_EQ(linhas(2950), QString());
}

// A species that demands a distribution keeps the editor open, once the clerk saved the title, until
// the lines add up to the value, compared as the formatted amounts (a title only looked at closes).
TEST_F(Custos, CostSumMustMatchTheValueToClose) {
  exec(QStringLiteral("UPDATE KOLVA_FIN.ESPECIE_TITULO SET OBRIGATORIO_RATEIO_CUSTO_PAGAR = 1 WHERE SEQUENCIAL_ESPECIE_TITULO = 1"));
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_PAGAR SET VALOR = 1234567.89 WHERE SEQUENCIAL_TITULO_PAGAR = 2950"));
  linha(950, 2950, 1, QStringLiteral("1"), 1234567.88);
  NoEditor(2950, [&] {
    F_Titulo_Pagar->Q_TituloPagar->Cancel();
    F_Titulo_Pagar_Detalhe->Close();
    EXPECT_FALSE(F_Titulo_Pagar_Detalhe->Visible());
  });
  NoEditor(2950, [&] {
    db::TDataSet& t = *F_Titulo_Pagar->Q_TituloPagar;
    if (t.State() != db::TDataSetState::dsEdit) t.Edit();
    t.FieldByName(QStringLiteral("OBSERVACAO")).SetAsString(QStringLiteral("Conferido"));
    // "Grava" saves and would close: the distribution keeps the window open
    ui.AnswerBox(ui::mrOk, QStringLiteral("O título está gravado, mas o total do rateio custo"));
    F_Titulo_Pagar_Detalhe->B_Grava->Click();
    EXPECT_TRUE(F_Titulo_Pagar_Detalhe->Visible());
    ui.AnswerBox(ui::mrOk, QStringLiteral("O título está gravado, mas o total do rateio custo"));
    F_Titulo_Pagar->Q_TituloPagar->Cancel();
    F_Titulo_Pagar_Detalhe->Close();
    EXPECT_TRUE(F_Titulo_Pagar_Detalhe->Visible());
    EXPECT_EQ(ui.boxes.back().PlainText(),
              QStringLiteral("O título está gravado, mas o total do rateio custo ( 1.234.567,88 ) não confere com o \nvalor do título ( 1.234.567,89 ) !\n"
                             "Distribua o valor na aba \"Distribuição Financeira\" até que o total confira: só então a janela pode ser fechada."));
    EXPECT_EQ(ui.boxes.back().Type, ui::mtError);
    // Less than half a cent apart: the same text, so it closes.
    exec(QStringLiteral("UPDATE KOLVA_FIN.CUSTO_TITULO_PAGAR SET VALOR = 1234567.886 WHERE ID_CUSTO_TITULO_PAGAR = 950"));
    F_Titulo_Pagar->Q_TituloPagar->Cancel();
    F_Titulo_Pagar_Detalhe->Close();
    EXPECT_FALSE(F_Titulo_Pagar_Detalhe->Visible());
  }, false);
}

}  // namespace
