// The contract list and the contract window, driven offscreen on the embedded ERP database.
#include <QTest>
#include <cmath>
#include <memory>
#include <vector>

#include "core/bridge.h"
#include "core/f_filtroglobal.h"
#include "core/u_kolva.h"
#include "platform/report/report.h"
#include "platform/rtl/format.h"
#include "platform/ui/application.h"
#include "tests/contracts/fixture.h"
#include "tests/common/recusa_linha.h"

namespace {

using db::TDataSetState;

class Contratos : public ContratoTest {
 public:
  long long contratos() { return one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO")).toInt(); }
  // The focus leaves the type field, as when the user moves on to the other fields.
  void SaiDoTipo() {
    if (F_Contrato_Detalhe->DBEditValor->CanFocus()) F_Contrato_Detalhe->DBEditValor->SetFocus();
  }
  // Save as the user's click does: a refused save ends in the silent abort; true when it went through.
  bool Grava() { return ui::SafeCall([] { F_Contrato_Detalhe->B_Grava->Click(); }); }
  // Ends a modal run that a failed step left open.
  void Fecha() {
    if (!F_Contrato_Detalhe->Visible()) return;
    F_Contrato->Q_Contrato->Cancel();
    F_Contrato_Detalhe->Close();
  }
  // A complete contract payable of supplier 1.
  void PreencheFO() {
    SaiDoTipo();
    F("ID_TIPO_CONTRATO").SetAsInteger(1);
    F_Contrato_Detalhe->DBEdit1Exit(nullptr);
    F("CODIGO_FORNECEDOR").SetAsInteger(1);
    F_Contrato_Detalhe->DBEdit2Exit(nullptr);
    F("DATA").SetAsDateTime(rtl::EncodeDate(2026, 12, 1) + 0.5);
    F("DATA_VENCIMENTO").SetAsDateTime(rtl::EncodeDate(2027, 12, 1));
    F("VALOR").SetAsFloat(1500.5);
    F("DESCRICAO").SetAsString(QStringLiteral("Serviço de limpeza"));
  }
};

TEST_F(Contratos, HostOpensTheListModallyAfterTheClockCheck) {
#ifndef KOLVA_TEST_ON_POSTGRESQL
  erpdb::SetServerClockOffset(handle, 0.01);   // a server a little ahead (the test server's clock is this machine's)
#endif
  ui.OnModal(QStringLiteral("F_Contrato"), [&](ui::TForm& f) {
    auto& l = dynamic_cast<TF_Contrato&>(f);
    EXPECT_EQ(l.Caption(), QStringLiteral("Contratos"));
    // the contract window is made when the list first needs it, not with the list
    EXPECT_EQ(l.Detalhe, nullptr);
    EXPECT_TRUE(l.Q_Contrato->Active());
    // Period: 365 days up to the server's date; base date the server's date.
    const double hoje = std::floor(DataHoraServidor());
    EXPECT_EQ(l.edtDataFinal->Date(), hoje);
    EXPECT_EQ(l.edtDataInicial->Date(), hoje - 365);
    EXPECT_EQ(l.edtDataBase->Date(), hoje);
    EXPECT_EQ(l.DBLookupComboBox1->KeyValue().toInt(), 1);
    EXPECT_EQ(l.Q_Contrato->RecordCount(), 5);   // the demo contracts of company 1
    bool mostrada = false;
    ui.OnModal(QStringLiteral("F_Contrato_Detalhe"), [&](ui::TForm& w) {
      mostrada = true;
      EXPECT_EQ(&w, l.Detalhe);
      l.Q_Contrato->Cancel();
      w.Close();
    });
    l.B_Altera->Click();
    EXPECT_TRUE(mostrada);
    EXPECT_EQ(F_Contrato_Detalhe, l.Detalhe);
    l.Close();
  });
  core::bridge::ExContrato(true);
  EXPECT_EQ(F_Contrato, nullptr);
  EXPECT_EQ(F_Contrato_Detalhe, nullptr);   // released with the list
}

// Two lists open at once (the host's menu used twice without waiting): each list edits its own
// contract in its own window, and closing the second leaves the first working.
TEST_F(Contratos, TwoListsKeepEachItsOwnContractWindow) {
  TF_Contrato* primeira = AbreLista();
  F_Contrato = nullptr;
  TF_Contrato* segunda = AbreLista();
  ASSERT_TRUE(primeira->Q_Contrato->Locate(QStringLiteral("ID_CONTRATO"), {rtl::Variant(1)}));
  ASSERT_TRUE(segunda->Q_Contrato->Locate(QStringLiteral("ID_CONTRATO"), {rtl::Variant(2)}));
  auto edita = [&](TF_Contrato* lista, int esperado, const QString& descricao) {
    ui.OnModal(QStringLiteral("F_Contrato_Detalhe"), [&, lista](ui::TForm& f) {
      EXPECT_EQ(&f, lista->Detalhe);
      EXPECT_EQ(F_Contrato_Detalhe, lista->Detalhe);
      EXPECT_EQ(lista->Q_Contrato->FieldByName(QStringLiteral("ID_CONTRATO")).AsInteger(), esperado);
      lista->Q_Contrato->FieldByName(QStringLiteral("DESCRICAO")).SetAsString(descricao);
      EXPECT_TRUE(ui::SafeCall([lista] { lista->Detalhe->B_Grava->Click(); }));
    });
    lista->B_Altera->Click();
    EXPECT_EQ(lista->Q_Contrato->State(), TDataSetState::dsBrowse);
  };
  edita(primeira, 1, QStringLiteral("Pela primeira lista"));
  edita(segunda, 2, QStringLiteral("Pela segunda lista"));
  ASSERT_NE(primeira->Detalhe, nullptr);
  ASSERT_NE(primeira->Detalhe, segunda->Detalhe);
  ui::FreeAndNil(segunda);
  F_Contrato = primeira;
  edita(primeira, 1, QStringLiteral("De novo pela primeira"));
  EXPECT_EQ(one(QStringLiteral("SELECT DESCRICAO FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 1")).toString(), QStringLiteral("De novo pela primeira"));
  EXPECT_EQ(one(QStringLiteral("SELECT DESCRICAO FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 2")).toString(), QStringLiteral("Pela segunda lista"));
}

TEST_F(Contratos, NewFillSaveWritesOneRowAndCommits) {
  AbreLista();
  const long long antes = contratos();
  ui.OnModal(QStringLiteral("F_Contrato_Detalhe"), [&](ui::TForm&) {
    EXPECT_EQ(F_Contrato->Q_Contrato->State(), TDataSetState::dsInsert);
    // The defaults of a new row.
    const double id = F("ID_CONTRATO").AsFloat();
    EXPECT_GE(id, 100);
    EXPECT_EQ(F("NUMERO_CONTRATO_BANCO").AsString(), rtl::FloatToStr(id));
    EXPECT_EQ(F("CODIGO_EMPRESA").AsInteger(), 1);
    EXPECT_EQ(F("CODIGO_INDICE").AsInteger(), 1);
    EXPECT_EQ(F("DESCRICAO_INDICE").AsString(), QStringLiteral("Real"));
    PreencheFO();
    EXPECT_EQ(F_Contrato->tipoContrato, QStringLiteral("FO"));
    EXPECT_EQ(F("CONTA").AsString(), QStringLiteral("2.1.01"));   // the type's default account
    EXPECT_TRUE(F_Contrato_Detalhe->Tab_Pagar->TabVisible());
    EXPECT_FALSE(F_Contrato_Detalhe->Tab_Receber->TabVisible());
    EXPECT_TRUE(F_Contrato_Detalhe->DBEdit2->Enabled());
    EXPECT_FALSE(F_Contrato_Detalhe->DBEdit3->Enabled());
    F_Contrato_Detalhe->B_Grava->Click();
    Fecha();
  });
  F_Contrato->B_Novo->Click();
  EXPECT_EQ(contratos(), antes + 1);
  EXPECT_FALSE(database->InTransaction());
  EXPECT_EQ(F_Contrato->Q_Contrato->State(), TDataSetState::dsBrowse);
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("SELECT DESCRICAO, DATA, VALOR, CODIGO_FORNECEDOR, CODIGO_CONTA_CONTABIL, VALOR_FECHAMENTO_CAMBIO, "
                               "NUMERO_CONTRATO_BANCO FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = :ID"));
  q.ParamByName(QStringLiteral("ID")).SetValue(F("ID_CONTRATO").Value());
  q.Open();
  ASSERT_FALSE(q.IsEmpty());
  EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("Serviço de limpeza"));
  EXPECT_EQ(q.Fields(1).AsDateTime(), rtl::EncodeDate(2026, 12, 1));   // stored without the time
  EXPECT_DOUBLE_EQ(q.Fields(2).AsFloat(), 1500.5);
  EXPECT_EQ(q.Fields(3).AsInteger(), 1);
  EXPECT_EQ(q.Fields(4).AsInteger(), 102);
  EXPECT_DOUBLE_EQ(q.Fields(5).AsFloat(), 0);
  // Totals refreshed by the checks: a contract without titles has 0 and 0.
  EXPECT_DOUBLE_EQ(F("VALOR_LIQUIDADO").AsFloat(), 0);
}

// What the clerk sees of a saved contract without searching again: the new row in the grid with its
// type, counterparty and values, and the footer's totals with it.
TEST_F(Contratos, TheListShowsASavedContractAndItsTotalsAtOnce) {
  AbreLista();
  ui::TDBGrid& grade = *F_Contrato->DTVReceber;
  const int linhas = grade.RowCount();
  ui.OnModal(QStringLiteral("F_Contrato_Detalhe"), [&](ui::TForm&) {
    PreencheFO();
    F_Contrato_Detalhe->B_Grava->Click();
    Fecha();
  });
  F_Contrato->B_Novo->Click();
  ASSERT_EQ(grade.RowCount(), linhas + 1);
  // In its place by key, the current row, with what the search shows of it.
  const QString id = F("ID_CONTRATO").AsString();
  EXPECT_EQ(grade.CellText(grade.RowCount() - 1, 0), id);
  EXPECT_EQ(F_Contrato->Q_Contrato->RecNo(), F_Contrato->Q_Contrato->RecordCount());
  EXPECT_EQ(grade.CellText(grade.RowCount() - 1, 5), QStringLiteral("Aços Paulista Ltda"));
  // A title of the new contract, saved as the contract window's title windows do: the list shows its
  // open value and the footer's total grows by it once the contract window is closed.
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_PAGAR SET ID_CONTRATO = %1 WHERE SEQUENCIAL_TITULO_PAGAR = "
                      "(SELECT MIN(SEQUENCIAL_TITULO_PAGAR) FROM KOLVA_FIN.TITULO_PAGAR WHERE DATA_BAIXA IS NULL AND ID_CONTRATO IS NULL AND CODIGO_EMPRESA = 1)")
           .arg(id));
  const double antes = grade.FooterValue(8);
  Edita(id.toInt(), [&](TF_Contrato_Detalhe& d) { d.Close(); });
  EXPECT_EQ(F("ID_CONTRATO").AsString(), id);
  EXPECT_GT(F("VALOR_ABERTO").AsFloat(), 0);
  EXPECT_DOUBLE_EQ(grade.FooterValue(8), antes + F("VALOR_ABERTO").AsFloat());
  EXPECT_EQ(grade.CellText(grade.RowCount() - 1, 8), rtl::FormatFloat(QStringLiteral(",0.00"), F("VALOR_ABERTO").AsFloat()));
}

// Each check before posting refuses with its message and leaves the row in editing.
TEST_F(Contratos, EachCheckBeforePostRefusesWithItsMessage) {
  struct Caso {
    const char* nome;
    std::function<void(Contratos&)> estraga;
    QString mensagem;
  };
  const std::vector<Caso> casos = {
      {"tipo", [](Contratos& t) { t.F("ID_TIPO_CONTRATO").Clear(); }, QStringLiteral("O Campo \"Tipo\" deve ser preenchido!")},
      {"fornecedor", [](Contratos& t) { t.F("CODIGO_FORNECEDOR").Clear(); }, QStringLiteral("O Campo \"Fornecedor\" deve ser preenchido!")},
      {"data", [](Contratos& t) { t.F("DATA").Clear(); },
       QStringLiteral("O Campo \"Data Contrato\" da aba \"Dados Contrato\" deve ser preenchido!")},
      {"vencimento", [](Contratos& t) { t.F("DATA_VENCIMENTO").Clear(); },
       QStringLiteral("O Campo \"Vencimento\" da aba \"Dados Contrato\" deve ser preenchido!")},
      {"valor", [](Contratos& t) { t.F("VALOR").Clear(); },
       QStringLiteral("O Campo \"Valor\" da aba \"Dados Contrato\" deve ser preenchido!")},
      {"descricao", [](Contratos& t) { t.F("DESCRICAO").SetAsString(QStringLiteral("   ")); },
       QStringLiteral("O Campo \"Descrição\" da aba \"Dados Contrato\" deve ser preenchido!")},
      {"conta inativa", [](Contratos& t) { t.F("CONTA").SetAsString(QStringLiteral("2.1.09")); },
       QStringLiteral("A conta contábil não está ativa !")},
      {"conta sintetica", [](Contratos& t) { t.F("CONTA").SetAsString(QStringLiteral("2.1")); },
       QStringLiteral("A conta contábil não é do último nível !")},
      {"fornecedor inativo", [](Contratos& t) { t.F("CODIGO_FORNECEDOR").SetAsInteger(4); },
       QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ")},
  };
  AbreLista();
  const long long antes = contratos();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    ui.OnModal(QStringLiteral("F_Contrato_Detalhe"), [&](ui::TForm&) {
      PreencheFO();
      c.estraga(*this);
      ui.AnswerBox(ui::mrOk, c.mensagem);
      EXPECT_FALSE(Grava());
      EXPECT_TRUE(F_Contrato_Detalhe->Visible());
      const auto st = F_Contrato->Q_Contrato->State();
      EXPECT_TRUE(st == TDataSetState::dsInsert || st == TDataSetState::dsEdit);
      EXPECT_FALSE(database->InTransaction());
      Fecha();
    });
    F_Contrato->B_Novo->Click();
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().PlainText(), c.mensagem);
    EXPECT_EQ(contratos(), antes);
  }
}

TEST_F(Contratos, ClientAndWorkingCapitalChecks) {
  AbreLista();
  ui.OnModal(QStringLiteral("F_Contrato_Detalhe"), [&](ui::TForm&) {
    SaiDoTipo();
    F("ID_TIPO_CONTRATO").SetAsInteger(2);   // "CL"
    F_Contrato_Detalhe->DBEdit1Exit(nullptr);
    EXPECT_TRUE(F_Contrato_Detalhe->Tab_Receber->TabVisible());
    EXPECT_FALSE(F_Contrato_Detalhe->DBEdit2->Enabled());
    F("DATA").SetAsDateTime(rtl::EncodeDate(2026, 12, 1));
    ui.AnswerBox(ui::mrOk, QStringLiteral("O Campo \"Cliente\" deve ser preenchido!"));
    EXPECT_FALSE(Grava());
    // Working capital: credit date, term and product are required; the description is set.
    F("ID_TIPO_CONTRATO").SetAsInteger(4);
    F_Contrato_Detalhe->DBEdit1Exit(nullptr);
    EXPECT_EQ(F("DESCRICAO").AsString(), QStringLiteral("Contrato de Capital de Giro"));
    EXPECT_TRUE(F_Contrato_Detalhe->tab_capitalGiro->TabVisible());
    EXPECT_FALSE(F_Contrato_Detalhe->Tab_Contrato->TabVisible());
    ui.AnswerBox(ui::mrOk, QStringLiteral("O Campo \"Data Crédito\" da aba \"Capital de Giro\" deve ser preenchido!"));
    EXPECT_FALSE(Grava());
    F("CAPITAL_DATA_CREDITO").SetAsDateTime(rtl::EncodeDate(2026, 1, 31));
    ui.AnswerBox(ui::mrOk, QStringLiteral("O Campo \"Prazo\" da aba \"Capital de Giro\" deve ser preenchido!"));
    EXPECT_FALSE(Grava());
    F("CAPITAL_PRAZO").SetAsInteger(12);
    F_Contrato_Detalhe->edtPrazo->SetText(QStringLiteral("12"));
    ui.AnswerBox(ui::mrOk, QStringLiteral("Atenção! Não foi informado nenhum produto financeiro vigente"));
    EXPECT_FALSE(Grava());
    // Without a due date: credit date plus the term plus one month; with it, the value is required.
    EXPECT_EQ(F("DATA_VENCIMENTO").AsDateTime(), rtl::EncodeDate(2027, 2, 28));
    F("ID_PRODUTO_FINANCEIRO").SetAsInteger(1);
    ui.AnswerBox(ui::mrOk, QStringLiteral("O Campo \"Valor Bruto\" da aba \"Capital de Giro\" deve ser preenchido!"));
    EXPECT_FALSE(Grava());
    F("VALOR").SetAsFloat(50000);
    EXPECT_TRUE(Grava());
    Fecha();
  });
  const long long antes = contratos();
  F_Contrato->B_Novo->Click();
  EXPECT_EQ(contratos(), antes + 1);
}

TEST_F(Contratos, DeleteOfAContractWithTitlesIsRefused) {
  AbreLista();
  ASSERT_TRUE(F_Contrato->Q_Contrato->Locate(QStringLiteral("ID_CONTRATO"), {rtl::Variant(1)}));
  ui.AnswerBox(ui::mrOk, QStringLiteral("Não é possível excluir este contrato, pois existem títulos cadastrados para ele."));
  F_Contrato->B_Exclui->Click();
  EXPECT_EQ(ui.boxes.size(), 1u);   // nothing asked
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 1")).toInt(), 1);
  // A contract receivable with titles likewise; one without titles asks and goes.
  ASSERT_TRUE(F_Contrato->Q_Contrato->Locate(QStringLiteral("ID_CONTRATO"), {rtl::Variant(2)}));
  ui.AnswerBox(ui::mrOk, QStringLiteral("pois existem títulos"));
  F_Contrato->B_Exclui->Click();
  ASSERT_TRUE(F_Contrato->Q_Contrato->Locate(QStringLiteral("ID_CONTRATO"), {rtl::Variant(3)}));
  ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
  F_Contrato->B_Exclui->Click();
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 3")).toInt(), 0);
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 2")).toInt(), 1);
}

// A working-capital contract's title hangs on its instalment schedule, not on the contract's key:
// the contract keeps its instalments and the title, and nothing is asked. Without titles in its
// schedule it goes like any other.
TEST_F(Contratos, DeleteOfAWorkingCapitalContractWithInstalmentTitlesIsRefused) {
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.CONTRATO (ID_CONTRATO, ID_TIPO_CONTRATO, DESCRICAO, DATA, CODIGO_FORNECEDOR, CODIGO_EMPRESA, CODIGO_INDICE) "
                      "VALUES (60, 4, 'Capital de Giro sem parcelas', TRUNC(SYSDATE) - 2, 3, 1, 1)"));
  AbreLista();
  ASSERT_TRUE(F_Contrato->Q_Contrato->Locate(QStringLiteral("ID_CONTRATO"), {rtl::Variant(4)}));
  ui.AnswerBox(ui::mrOk, QStringLiteral("Não é possível excluir este contrato, pois existem títulos cadastrados para ele."));
  F_Contrato->B_Exclui->Click();
  EXPECT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 4")).toInt(), 1);
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO_PARCELAS WHERE ID_CONTRATO = 4")).toInt(), 1);
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 9004")).toInt(), 1);
  EXPECT_TRUE(F_Contrato->Q_Contrato->Locate(QStringLiteral("ID_CONTRATO"), {rtl::Variant(4)}));

  ASSERT_TRUE(F_Contrato->Q_Contrato->Locate(QStringLiteral("ID_CONTRATO"), {rtl::Variant(60)}));
  ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
  F_Contrato->B_Exclui->Click();
  EXPECT_EQ(one(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 60")).toInt(), 0);
  EXPECT_FALSE(database->InTransaction());
}

// A contract without titles goes together with its attachments (and their files' bytes) and its
// instalment rows, in the delete's one transaction: when the database refuses a step, the contract,
// its attachments, its instalments and the list's row all stay.
TEST_F(Contratos, DeletingAContractTakesItsAttachmentsAndInstalmentsInOneTransaction) {
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.CONTRATO (ID_CONTRATO, ID_TIPO_CONTRATO, DESCRICAO, DATA, CODIGO_FORNECEDOR, CODIGO_EMPRESA, CODIGO_INDICE) "
                      "VALUES (60, 4, 'Capital de Giro sem títulos', TRUNC(SYSDATE) - 2, 3, 1, 1)"));
  // A type that names no title supplier: its instalments get no title.
  exec(QStringLiteral("UPDATE KOLVA_FIN.TIPO_CONTRATO SET CODIGO_FORNECEDOR_TIT = NULL WHERE ID_TIPO_CONTRATO = 4"));
  for (int i : {1, 2}) {
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.ANEXOS_CONTRATO (ID_ANEXO, ID_CONTRATO, NOME_ARQUIVO, OBSERVACAO, ARQUIVO) "
                        "VALUES (90%1, 60, 'aditivo%1.pdf', 'assinado', '%PDF-1.4 aditivo')").arg(i));
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.CONTRATO_PARCELAS (ID_CONTRATO, NUMERO_PARCELA, DATA_VENCIMENTO, VALOR_AMORTIZACAO) "
                        "VALUES (60, %1, TRUNC(SYSDATE) + 30 * %1, 500)").arg(i));
  }
  ASSERT_EQ(one(QStringLiteral("SELECT COUNT(SEQUENCIAL_TITULO_PAGAR) FROM KOLVA_FIN.CONTRATO_PARCELAS WHERE ID_CONTRATO = 60")).toInt(), 0);
  auto resta = [&] {
    return std::vector<long long>{count(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 60")),
                                  count(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.ANEXOS_CONTRATO WHERE ID_CONTRATO = 60")),
                                  count(QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO_PARCELAS WHERE ID_CONTRATO = 60"))};
  };
  AbreLista();
  ASSERT_TRUE(erptest::PlantaRecusa(*database, QStringLiteral("recusa_exclusao"), QStringLiteral("KOLVA_FIN.CONTRATO_PARCELAS"),
                                    QStringLiteral("DELETE"), QStringLiteral("1 = 1"), QStringLiteral("recurso ocupado"), 54));
  ASSERT_TRUE(F_Contrato->Q_Contrato->Locate(QStringLiteral("ID_CONTRATO"), {rtl::Variant(60)}));
  ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
  EXPECT_ANY_THROW(F_Contrato->B_Exclui->Click());
  EXPECT_EQ(resta(), (std::vector<long long>{1, 2, 2}));
  EXPECT_FALSE(database->InTransaction());
  EXPECT_FALSE(F_Contrato->Q_Contrato->UpdatesPending());
  EXPECT_TRUE(F_Contrato->Q_Contrato->Locate(QStringLiteral("ID_CONTRATO"), {rtl::Variant(60)}));

  ASSERT_TRUE(erptest::RetiraRecusa(*database, QStringLiteral("recusa_exclusao"), QStringLiteral("KOLVA_FIN.CONTRATO_PARCELAS")));
  ui.AnswerBox(ui::mrYes, QStringLiteral("Deseja excluir registro?"));
  F_Contrato->B_Exclui->Click();
  EXPECT_EQ(resta(), (std::vector<long long>{0, 0, 0}));
  EXPECT_FALSE(database->InTransaction());
  EXPECT_FALSE(F_Contrato->Q_Contrato->Locate(QStringLiteral("ID_CONTRATO"), {rtl::Variant(60)}));
}

// The first path a user takes: open a contract, change it, save. The update statement writes the
// row in place, with the dates truncated; the list shows the saved row.
TEST_F(Contratos, EditingAnExistingContractUpdatesItsRow) {
  AbreLista();
  const long long antes = contratos();
  ASSERT_TRUE(F_Contrato->Q_Contrato->Locate(QStringLiteral("ID_CONTRATO"), {rtl::Variant(1)}));
  const double vencimento = std::floor(DataHoraServidor()) + 400;
  ui.OnModal(QStringLiteral("F_Contrato_Detalhe"), [&](ui::TForm&) {
    EXPECT_EQ(F_Contrato->Q_Contrato->State(), TDataSetState::dsEdit);
    F("DESCRICAO").SetAsString(QStringLiteral("Fornecimento de aço inox"));
    F("VALOR").SetAsFloat(125000.75);
    F("DATA_VENCIMENTO").SetAsDateTime(vencimento + 0.75);
    EXPECT_TRUE(Grava());
    EXPECT_FALSE(database->InTransaction());
    Fecha();
  });
  F_Contrato->B_Altera->Click();
  EXPECT_EQ(contratos(), antes);
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("SELECT DESCRICAO, VALOR, DATA_VENCIMENTO, ID_TIPO_CONTRATO, CODIGO_FORNECEDOR, CODIGO_EMPRESA "
                               "FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 1"));
  q.Open();
  ASSERT_FALSE(q.IsEmpty());
  EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("Fornecimento de aço inox"));
  EXPECT_DOUBLE_EQ(q.Fields(1).AsFloat(), 125000.75);
  EXPECT_EQ(q.Fields(2).AsDateTime(), vencimento);
  EXPECT_EQ(q.Fields(3).AsInteger(), 1);
  EXPECT_EQ(q.Fields(4).AsInteger(), 1);
  EXPECT_EQ(q.Fields(5).AsInteger(), 1);
  // The other contracts are untouched, and the list shows the saved row.
  EXPECT_EQ(one(QStringLiteral("SELECT DESCRICAO FROM KOLVA_FIN.CONTRATO WHERE ID_CONTRATO = 2")).toString(),
            QStringLiteral("MANUTENÇÃO PREDIAL MENSAL"));
  EXPECT_EQ(F_Contrato->Q_Contrato->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(F("ID_CONTRATO").AsInteger(), 1);
  EXPECT_EQ(F("DESCRICAO").AsString(), QStringLiteral("Fornecimento de aço inox"));
  EXPECT_DOUBLE_EQ(F("VALOR_LIQUIDADO").AsFloat(), 10000);
}

// The search panel: the period bounds the contract date on both ends, the base date moves the open
// and updated values, and the company box lists another company's contracts.
TEST_F(Contratos, SearchPanelPeriodBaseDateAndCompany) {
  AbreLista();
  db::TQuery& q = *F_Contrato->Q_Contrato;
  const double hoje = std::floor(DataHoraServidor());
  auto ids = [&] {
    std::vector<int> r;
    for (q.First(); !q.Eof(); q.Next()) r.push_back(static_cast<int>(F("ID_CONTRATO").AsInteger()));
    return r;
  };
  // Demo contracts of company 1 dated 90 (1), 60 (2), 30 (3), 20 (4) and 120 (5) days ago.
  struct Periodo {
    int inicio, fim;   // days from today
    std::vector<int> contratos;
  };
  const Periodo periodos[] = {
      {-30, -30, {3}}, {-29, 0, {4}}, {-120, -90, {1, 5}}, {-119, -91, {}}, {-365, 0, {1, 2, 3, 4, 5}},
  };
  for (const Periodo& p : periodos) {
    SCOPED_TRACE(p.inicio);
    F_Contrato->edtDataInicial->SetDate(hoje + p.inicio);
    F_Contrato->edtDataFinal->SetDate(hoje + p.fim);
    F_Contrato->b_Localiza->Click();
    EXPECT_EQ(ids(), p.contratos);
  }

  // Contract 1: title 9001 paid 60 days ago, 9002 due 5 days ago, 9003 due in 25 days, 10000 each
  // with 50 of interest once overdue.
  struct Base {
    int dia;
    double aberto, atualizado;
  };
  const Base bases[] = {
      {0, 20000, 20050},     // one of the two open titles overdue
      {30, 20000, 20100},    // both overdue
      {-70, 30000, 30000},   // before the payment and before any due date
  };
  for (const Base& b : bases) {
    SCOPED_TRACE(b.dia);
    F_Contrato->edtDataBase->SetDate(hoje + b.dia);
    F_Contrato->b_Localiza->Click();
    ASSERT_TRUE(q.Locate(QStringLiteral("ID_CONTRATO"), {rtl::Variant(1)}));
    EXPECT_DOUBLE_EQ(F("VALOR_ABERTO").AsFloat(), b.aberto);
    EXPECT_DOUBLE_EQ(F("VALOR_ATUALIZADO").AsFloat(), b.atualizado);
    EXPECT_DOUBLE_EQ(F("VALOR_LIQUIDADO").AsFloat(), 10000);   // the payments, whatever the base date
  }

  // Choosing company 5 in the box runs the search: its one contract is in dollars, closed at 5,4321.
  F_Contrato->edtDataBase->SetDate(hoje);
  ASSERT_EQ(F_Contrato->DBLookupComboBox1->KeyValue().toInt(), 1);
  F_Contrato->DBLookupComboBox1->setFocus();
  ui::testkit::Press(F_Contrato, Qt::Key_End);
  EXPECT_EQ(F_Contrato->DBLookupComboBox1->KeyValue().toInt(), 5);
  ASSERT_EQ(ids(), std::vector<int>({6}));
  q.First();
  EXPECT_EQ(F("CODIGO_EMPRESA").AsInteger(), 5);
  EXPECT_EQ(F("DESCRICAO_INDICE").AsString(), QStringLiteral("DÓLAR"));
  EXPECT_DOUBLE_EQ(F("VALOR").AsFloat(), 15000);
  EXPECT_EQ(F("VALOR_FECHAMENTO_CAMBIO").DisplayText(), QStringLiteral("5,4321"));
  EXPECT_EQ(F("FAVORECIDO_SACADO").AsString(), QStringLiteral("Aços Paulista Ltda"));
  EXPECT_DOUBLE_EQ(F("VALOR_LIQUIDADO").AsFloat(), 0);
  EXPECT_TRUE(F("VALOR_ABERTO").IsNull());   // no titles yet
  // A value column without a single value is still a number column, right-aligned in the grid.
  EXPECT_EQ(F("VALOR_ABERTO").DataType(), db::TFieldType::ftFloat);
  EXPECT_EQ(F_Contrato->DTVReceber->Columns().ByField(QStringLiteral("VALOR_ABERTO"))->ShownAlignment(), ui::taRightJustify);
}

TEST_F(Contratos, ValuesByType) {
  // A contract receivable without titles: empty values; an "other" type: 0.
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.CONTRATO (ID_CONTRATO, ID_TIPO_CONTRATO, DATA, CODIGO_CLIENTE, CODIGO_EMPRESA, CODIGO_INDICE) "
                      "VALUES (50, 2, TRUNC(SYSDATE) - 1, 1, 1, 1)"));
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.CONTRATO (ID_CONTRATO, ID_TIPO_CONTRATO, DATA, CODIGO_EMPRESA, CODIGO_INDICE) "
                      "VALUES (51, 1, TRUNC(SYSDATE) - 1, 1, NULL)"));   // no currency: not listed
  AbreLista();
  db::TQuery& q = *F_Contrato->Q_Contrato;
  struct Caso {
    int id;
    const char* tipo;
    rtl::Variant liquidado, aberto, atualizado;
    const char* favorecido;
    double capitalInicial;   // working capital: the instalments' titles; other types 0
  };
  const Caso casos[] = {
      // "FO": payments 10000; open 20000 (two unsettled); updated adds the interest of the overdue one.
      {1, "Contrato a Pagar", rtl::Variant(10000.0), rtl::Variant(20000.0), rtl::Variant(20050.0), "Aços Paulista Ltda", 0},
      {2, "Contrato a Receber", rtl::Variant(3000.0), rtl::Variant(3000.0), rtl::Variant(3000.0), "Mercado Bom Preço Ltda", 0},
      {3, "Despesas a Pagar", rtl::Variant(0.0), rtl::Variant(), rtl::Variant(), "Transportes Rápido S.A.", 0},
      // One instalment whose title of 4500 hangs only on the schedule.
      {4, "Capital de Giro", rtl::Variant(0.0), rtl::Variant(4500.0), rtl::Variant(4500.0), "Banco Exemplo S.A.", 4500},
      {5, "Outros", rtl::Variant(0.0), rtl::Variant(0.0), rtl::Variant(0.0), "", 0},   // the client's name: none
      {50, "Contrato a Receber", rtl::Variant(), rtl::Variant(), rtl::Variant(), "Mercado Bom Preço Ltda", 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(q.Locate(QStringLiteral("ID_CONTRATO"), {rtl::Variant(c.id)}));
    EXPECT_EQ(F("DESC_TIPO_CONTRATO").AsString(), QString::fromUtf8(c.tipo));
    EXPECT_EQ(F("FAVORECIDO_SACADO").AsString(), QString::fromUtf8(c.favorecido));
    for (auto [campo, esperado] : {std::pair{"VALOR_LIQUIDADO", c.liquidado}, std::pair{"VALOR_ABERTO", c.aberto},
                                   std::pair{"VALOR_ATUALIZADO", c.atualizado}}) {
      if (esperado.isNull()) EXPECT_TRUE(F(campo).IsNull()) << campo;
      else EXPECT_DOUBLE_EQ(F(campo).AsFloat(), esperado.toFloat()) << campo;
    }
    ASSERT_FALSE(F("CAPITAL_VALOR_INICIAL").IsNull());
    EXPECT_DOUBLE_EQ(F("CAPITAL_VALOR_INICIAL").AsFloat(), c.capitalInicial);
  }
  EXPECT_FALSE(q.Locate(QStringLiteral("ID_CONTRATO"), {rtl::Variant(51)}));
  EXPECT_EQ(F("VALOR").DisplayFormat, QStringLiteral(",0.00"));
  // The grid's value columns set no alignment of their own: their numbers are right-aligned.
  for (const char* campo : {"VALOR", "VALOR_LIQUIDADO", "VALOR_ABERTO", "VALOR_ATUALIZADO"}) {
    ui::TColumn* col = F_Contrato->DTVReceber->Columns().ByField(QString::fromLatin1(campo));
    ASSERT_NE(col, nullptr) << campo;
    EXPECT_EQ(col->ShownAlignment(), ui::taRightJustify) << campo;
  }
  EXPECT_EQ(F_Contrato->DTVReceber->Columns().ByField(QStringLiteral("FAVORECIDO_SACADO"))->ShownAlignment(), ui::taLeftJustify);
  // A type restricted to named users is never listed, even by its code.
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.CONTRATO (ID_CONTRATO, ID_TIPO_CONTRATO, DATA, CODIGO_FORNECEDOR, CODIGO_EMPRESA, CODIGO_INDICE) "
                      "VALUES (52, 6, TRUNC(SYSDATE) - 1, 1, 1, 1)"));
  F_Contrato->EdtTipoContrato->SetText(QStringLiteral("6"));
  F_Contrato->b_Localiza->Click();
  EXPECT_EQ(q.RecordCount(), 0);
  F_Contrato->EdtTipoContrato->SetText(QString());
  F_Contrato->b_Localiza->Click();
  EXPECT_EQ(q.RecordCount(), 6);
}

TEST_F(Contratos, BlockedClientByTheLatestDayAndHighestKey) {
  AbreLista();
  struct Caso {
    const char* historico;   // rows (key, days ago, type)
    bool bloqueado;
  };
  // Client 2 has, five days ago, "L" (key 1) and then "B" (key 2): blocked.
  ui.OnModal(QStringLiteral("F_Contrato_Detalhe"), [&](ui::TForm&) {
    F("ID_TIPO_CONTRATO").SetAsInteger(2);
    F_Contrato_Detalhe->DBEdit1Exit(nullptr);
    F("CODIGO_CLIENTE").SetAsInteger(2);
    ui.AnswerBox(ui::mrOk, QStringLiteral("Não é possível realizar esta operação com um cliente bloqueado !"));
    EXPECT_FALSE(ui::SafeCall([&] { F_Contrato_Detalhe->DBEdit3Exit(nullptr); }));
    // A release on the same day with a higher key: passes.
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.HISTORICO_BLOQUEIO_CLIENTE (ID_HISTORICO_BLOQUEIO, CODIGO_CLIENTE, DATA, TIPO) "
                        "VALUES (3, 2, TRUNC(SYSDATE) - 5, 'L')"));
    EXPECT_TRUE(ui::SafeCall([&] { F_Contrato_Detalhe->DBEdit3Exit(nullptr); }));
    // A block on an earlier day with the highest key does not count: the latest day decides.
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.HISTORICO_BLOQUEIO_CLIENTE (ID_HISTORICO_BLOQUEIO, CODIGO_CLIENTE, DATA, TIPO) "
                        "VALUES (9, 2, TRUNC(SYSDATE) - 30, 'B')"));
    EXPECT_TRUE(ui::SafeCall([&] { F_Contrato_Detalhe->DBEdit3Exit(nullptr); }));
    EXPECT_EQ(F("FAVORECIDO_SACADO").AsString(), QStringLiteral("Construtora Horizonte Ltda"));
    // A client without history passes; an inactive client is refused.
    F("CODIGO_CLIENTE").SetAsInteger(1);
    EXPECT_TRUE(ui::SafeCall([&] { F_Contrato_Detalhe->DBEdit3Exit(nullptr); }));
    F("CODIGO_CLIENTE").SetAsInteger(3);
    ui.AnswerBox(ui::mrOk, QStringLiteral("Atenção! Esse Cliente encontra-se inativado no Sistema."));
    EXPECT_FALSE(ui::SafeCall([&] { F_Contrato_Detalhe->DBEdit3Exit(nullptr); }));
    // The supplier's latest blocking row decides too.
    F("CODIGO_CLIENTE").Clear();
    SaiDoTipo();
    F("ID_TIPO_CONTRATO").SetAsInteger(1);
    F_Contrato_Detalhe->DBEdit1Exit(nullptr);
    F("CODIGO_FORNECEDOR").SetAsInteger(2);
    ui.AnswerBox(ui::mrOk, QStringLiteral("Não é possível realizar esta operação com um fornecedor bloqueado !"));
    EXPECT_FALSE(ui::SafeCall([&] { F_Contrato_Detalhe->DBEdit2Exit(nullptr); }));
    F("CODIGO_FORNECEDOR").SetAsInteger(5);   // not active in the register
    ui.AnswerBox(ui::mrOk, QStringLiteral("Fornecedor inexistente ou inativo !"));
    EXPECT_TRUE(ui::SafeCall([&] { F_Contrato_Detalhe->DBEdit2Exit(nullptr); }));
    EXPECT_TRUE(F("CODIGO_FORNECEDOR").IsNull());
    Fecha();
  });
  F_Contrato->B_Novo->Click();
}

TEST_F(Contratos, ExistingContractKeepsItsDescriptionAndListingOrder) {
  AbreLista();
  ASSERT_TRUE(F_Contrato->Q_Contrato->Locate(QStringLiteral("ID_CONTRATO"), {rtl::Variant(1)}));
  ui.OnModal(QStringLiteral("F_Contrato_Detalhe"), [&](ui::TForm&) {
    EXPECT_EQ(F("DESCRICAO").AsString(), QStringLiteral("FORNECIMENTO DE AÇO LAMINADO"));
    EXPECT_FALSE(F_Contrato_Detalhe->DBEdit1->Enabled());
    EXPECT_TRUE(F_Contrato_Detalhe->Q_Pagar->Active());
    EXPECT_EQ(F_Contrato_Detalhe->Q_Pagar->RecordCount(), 3);
    Fecha();
  });
  F_Contrato->B_Altera->Click();
  // Printing after a header click orders by that column.
  F_Contrato->DTVReceberColumnHeaderClick(F_Contrato->DTVReceber->Columns().ByField(QStringLiteral("FAVORECIDO_SACADO")));
  F_Contrato->PreparaRelatorio();
  EXPECT_TRUE(F_Contrato->Q_Relatorio->SQL.Text().contains(QStringLiteral(" ) Order by FAVORECIDO_SACADO")));
  EXPECT_EQ(F_Contrato->Q_Relatorio->FieldByName(QStringLiteral("FAVORECIDO_SACADO")).AsString(), QStringLiteral("Aços Paulista Ltda"));
  EXPECT_EQ(F_Contrato->Q_Relatorio->RecordCount(), 5);
  // The listing goes to the preview, with the search panel's texts in its header.
  ui.OnModal(QStringLiteral("F_Preview"), [](ui::TForm& f) { f.Close(); });
  F_Contrato->B_Print->Click();
  EXPECT_GE(F_Contrato->ppReport1->PageCount(), 1);
  EXPECT_EQ(F_Contrato->ppReport1->Find<rpt::TRLabel>(QStringLiteral("lblDataBase"))->Caption, F_Contrato->edtDataBase->Text());
}

TEST_F(Contratos, FilterRoundTripKeepsTheSearchParametersAndTheListingOrder) {
  AbreLista();
  const QString inicial = F_Contrato->GetSQLPrincipal();
  EXPECT_EQ(inicial, F_Contrato->Q_Contrato->SQL.Text());
  ui.OnModal(QStringLiteral("F_FiltroGlobal"), [](ui::TForm& f) {
    auto& filtro = static_cast<TF_FiltroGlobal&>(f);
    filtro.MemoWhere->SetText(QStringLiteral("\"VALOR\" >= 36000"));
    filtro.ListFieldOrderSelect->SetItems({QStringLiteral("VALOR desc")});
    filtro.B_OK->Click();
  });
  F_Contrato->B_Filtro->Click();
  db::TQuery& q = *F_Contrato->Q_Contrato;
  EXPECT_TRUE(q.SQL.Text().startsWith(QStringLiteral("SELECT * FROM ( ") + inicial));
  EXPECT_EQ(F_Contrato->GetCriterioFiltro(), QStringLiteral("\"VALOR\" >= 36000"));
  EXPECT_EQ(F_Contrato->Ordenacao(), 1);
  // Company, period and base date went back into the filtered statement: contracts 1, 4, 5 and 2.
  ASSERT_EQ(q.RecordCount(), 4);
  q.First();
  EXPECT_EQ(F("ID_CONTRATO").AsInteger(), 1);
  EXPECT_EQ(F("VALOR_ATUALIZADO").AsFloat(), 20050.0);
  q.Last();
  EXPECT_EQ(F("ID_CONTRATO").AsInteger(), 2);
  // A new search keeps the filter; the listing keeps the filter's own order.
  F_Contrato->b_Localiza->Click();
  EXPECT_EQ(q.RecordCount(), 4);
  F_Contrato->PreparaRelatorio();
  EXPECT_EQ(F_Contrato->Q_Relatorio->SQL.Text(), q.SQL.Text());
  EXPECT_EQ(F_Contrato->Q_Relatorio->RecordCount(), 4);
  EXPECT_EQ(F_Contrato->Q_Relatorio->FieldByName(QStringLiteral("ID_CONTRATO")).AsInteger(), 1);
  // The builder starts again from the initial statement with the last criterion; cancel changes nothing.
  const QString filtrada = q.SQL.Text();
  ui.OnModal(QStringLiteral("F_FiltroGlobal"), [](ui::TForm& f) {
    auto& filtro = static_cast<TF_FiltroGlobal&>(f);
    EXPECT_EQ(filtro.SQL_MAINTABLE, F_Contrato->GetSQLPrincipal());
    EXPECT_EQ(filtro.MemoWhere->Text(), QStringLiteral("\"VALOR\" >= 36000"));
    filtro.B_Cancela->Click();
  });
  F_Contrato->Filtro1->Click();
  EXPECT_EQ(q.SQL.Text(), filtrada);
  EXPECT_EQ(q.RecordCount(), 4);
}

// The type lookup over the demo database, as a user types: the word goes to upper case and finds the
// descriptions the ERP keeps in capitals, accents included; the description column shows them whole.
TEST_F(Contratos, TypeLookupFindsTheDescriptionsByAWordInAnyCase) {
  ui::Application().CreateForm(F_PesquisaGlobal);   // as the start-up does
  AbreLista();
  struct Caso {
    const char* palavra;
    QStringList tipos;
  };
  const Caso casos[] = {
      {"Cap", {"CAPITAL DE GIRO BANCÁRIO"}},
      {"giro", {"CAPITAL DE GIRO BANCÁRIO"}},
      {"prestação", {"CONTRATO DE PRESTAÇÃO A CLIENTES"}},
      {"Contrato", {"CONTRATO DE FORNECIMENTO", "CONTRATO DE PRESTAÇÃO A CLIENTES"}},   // not the restricted one
      {"xyz", {}},
  };
  ui.OnModal(QStringLiteral("F_PesquisaGlobal"), [&](ui::TForm&) {
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    for (const Caso& c : casos) {
      SCOPED_TRACE(c.palavra);
      p.Word_Search->SetFocus();
      p.Word_Search->Clear();
      // Key by key; the letters outside ASCII come as the text of their key events.
      for (const QChar ch : QString::fromUtf8(c.palavra)) {
        QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : p.Word_Search;
        if (ch.unicode() < 128) ui::testkit::Type(&p, QString(ch));
        else QTest::sendKeyEvent(QTest::Click, alvo, Qt::Key_unknown, QString(ch), Qt::NoModifier);
      }
      EXPECT_EQ(p.Word_Search->Text(), QString::fromUtf8(c.palavra));
      ui::testkit::Press(&p, Qt::Key_Return);   // searches and moves to the grid
      QStringList achados;
      for (int i = 0; i < p.DBGrid1->RowCount(); ++i) achados << p.DBGrid1->CellText(i, 0);
      achados.sort();
      EXPECT_EQ(achados, c.tipos);
      for (const QString& t : achados)
        EXPECT_GE(p.DBGrid1->columnWidth(0), p.DBGrid1->fontMetrics().horizontalAdvance(t)) << t.toStdString();
    }
    p.Word_Search->SetFocus();
    p.Word_Search->Clear();
    ui::testkit::Type(&p, QStringLiteral("Cap"));
    ui::testkit::Press(&p, Qt::Key_Return);
    ui::testkit::Press(&p, Qt::Key_Return);   // Enter in the grid chooses the row
  });
  F_Contrato->bt_Tipo_Contrato->Click();
  EXPECT_EQ(F_Contrato->EdtTipoContrato->Text(), QStringLiteral("4"));
  EXPECT_EQ(F_Contrato->Label4->Caption(), QStringLiteral("CAPITAL DE GIRO BANCÁRIO"));
  ui::FreeAndNil(F_PesquisaGlobal);
}

TEST_F(Contratos, RightsAndToolBarComeFromTheListBase) {
  setRights(1, 1, 0);
  AbreLista();
  EXPECT_FALSE(F_Contrato->B_Novo->Enabled());
  EXPECT_FALSE(F_Contrato->Novo1->Enabled());
  EXPECT_EQ(F_Contrato->B_Altera->Caption(), QStringLiteral("&Visualiza"));
  EXPECT_TRUE(F_Contrato->B_Exclui->Enabled());
  EXPECT_EQ(F_Contrato->DTVReceber->PopupMenu(), F_Contrato->PopupMenu1);
  // From the left: New, Edit, Delete, Localiza, Filter, Print, Exit.
  int x = -1;
  for (ui::TSpeedButton* b : {F_Contrato->B_Novo, F_Contrato->B_Altera, F_Contrato->B_Exclui, F_Contrato->b_Localiza,
                              F_Contrato->B_Filtro, F_Contrato->B_Print, F_Contrato->B_Sair}) {
    EXPECT_GT(b->Left(), x) << b->Caption().toStdString();
    x = b->Left();
  }
}

}  // namespace
