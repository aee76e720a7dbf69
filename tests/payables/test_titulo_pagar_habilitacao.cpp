// The title payable editor's enabling rules: the decision as a table of situations, then applied
// to the controls of an editor opened on the embedded ERP database.
#include <QApplication>
#include <QLayout>
#include <algorithm>
#include <functional>
#include <memory>

#include "tests/common/erp_test_db.h"
#include "erpdb/erpdb.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "payables/u_titulo_pagar_habilitacao.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "platform/ui/testkit.h"

namespace {

using C = ControleTitulo;
using Modo = SituacaoEditorTitulo::Modo;

// The array is indexed by the enumerator's number, so its order has to match the declaration order
// of ControleTitulo. A control added to the enum needs its name at the same position here, or
// failure messages name the wrong control.
const char* Nome(C c) {
  static const char* const nomes[] = {
      "Origem", "Empresa", "Local", "Especie", "Numero", "Fornecedor", "Contrato", "Documento", "Emissao", "VencimentoOriginal",
      "Vencimento", "Moeda", "Valor", "Multa", "PercentualMulta", "MoraDiaria", "PercentualMora", "ValorJuros", "Despesas",
      "DescontoDiario", "Desconto", "TipoDesconto", "DataDesconto", "Banco", "NumeroTituloBanco", "TaxaBoleto", "Observacao",
      "ObservacaoPagFor", "OrigemEscrita", "Novo", "Parcela", "CustoAdiciona", "CustoModifica", "CustoExclui", "ModalidadeAdiciona",
      "ModalidadeModifica", "ModalidadeExclui", "OcorrenciaAdiciona", "OcorrenciaExclui"};
  // There is no range check: c must be a real enumerator with an entry in nomes.
  return nomes[static_cast<int>(c)];
}

// Builds the full list by casting 0 to kControlesTitulo - 1, which works as long as the
// enumerators are numbered from 0 without gaps.
std::vector<C> Todos() {
  std::vector<C> t;
  for (int i = 0; i < kControlesTitulo; ++i) t.push_back(static_cast<C>(i));
  return t;
}

TEST(Habilitacao, DecisionTable) {
  struct Caso {
    const char* nome;
    // Changes only what differs from a default-built SituacaoEditorTitulo. The rows therefore lean
    // on that type's defaults: changing one there changes the meaning of each row here that does
    // not set it.
    std::function<void(SituacaoEditorTitulo&)> situacao;
    std::vector<C> habilitados, desabilitados;
    bool todosOsOutros = false;   // every control not in habilitados is disabled
  };
  // The data fields of the title, shared with the payroll row as its list of disabled controls.
  // ObservacaoPagFor is left out on purpose, because it is the one control that row expects
  // enabled.
  const std::vector<C> campos = {C::Origem, C::Empresa, C::Local, C::Especie, C::Numero, C::Fornecedor, C::Contrato, C::Documento,
                                 C::Emissao, C::VencimentoOriginal, C::Vencimento, C::Moeda, C::Valor, C::Multa, C::PercentualMulta,
                                 C::MoraDiaria, C::PercentualMora, C::ValorJuros, C::Despesas, C::DescontoDiario, C::Desconto,
                                 C::TipoDesconto, C::DataDesconto, C::Banco, C::NumeroTituloBanco, C::TaxaBoleto, C::Observacao};
  const std::vector<Caso> casos = {
      {"edited from the visible list",
       [](SituacaoEditorTitulo& s) { s.listaVisivel = true; },
       {C::Multa, C::PercentualMulta, C::MoraDiaria, C::PercentualMora, C::ValorJuros, C::Despesas, C::Banco, C::Observacao, C::ObservacaoPagFor,
        C::Parcela, C::Novo},
       {C::Empresa, C::Especie, C::Numero, C::Fornecedor, C::VencimentoOriginal, C::Vencimento, C::Moeda, C::Valor, C::NumeroTituloBanco,
        C::Origem, C::Desconto, C::DataDesconto}},
      {"pending forecast edited from the visible list",
       [](SituacaoEditorTitulo& s) {
         s.listaVisivel = true;
         // Together with the row above this isolates the origin: with the list visible in both,
         // "P" frees the number, species, origin choice, both due dates and the value, while
         // company, supplier, currency and discount stay locked.
         s.origem = QStringLiteral("P");
       },
       {C::VencimentoOriginal, C::Vencimento, C::Valor, C::Numero, C::Especie, C::Origem},
       {C::Empresa, C::Fornecedor, C::Moeda, C::Desconto}},
      {"approved title, approvals used, list hidden",
       [](SituacaoEditorTitulo& s) {
         s.aprovacoes = true;
         // The row after this one uses approvals too but leaves situacao at its default, and it
         // expects the eight controls disabled here to be enabled. The pair shows that the lock
         // comes from the approval of the title, not from approvals being in use.
         s.situacao = QStringLiteral("A");
       },
       {C::Numero, C::Observacao, C::Multa},
       {C::Especie, C::VencimentoOriginal, C::Vencimento, C::Valor, C::Fornecedor, C::Desconto, C::TipoDesconto, C::DataDesconto}},
      {"pending title, approvals used, list hidden",
       [](SituacaoEditorTitulo& s) { s.aprovacoes = true; },
       {C::Especie, C::VencimentoOriginal, C::Vencimento, C::Valor, C::Fornecedor, C::Desconto, C::TipoDesconto, C::DataDesconto, C::Numero,
        C::Origem},
       {}},
      {"payroll title",
       [](SituacaoEditorTitulo& s) { s.origem = QStringLiteral("L"); },
       {C::ObservacaoPagFor},
       campos},
      {"replication, new expense title", [](SituacaoEditorTitulo& s) {
         // Replication alone does not free the company: a new title with the default origin has it
         // enabled, while the new invoice title and the edited title in the next two rows have it
         // locked.
         s.replicacao = true;
         s.modo = Modo::Inserindo;
       }, {C::Empresa}, {}},
      {"replication, new invoice title", [](SituacaoEditorTitulo& s) {
         s.replicacao = true;
         s.modo = Modo::Inserindo;
         // The only difference from the row above. Origin "M" locks the company even on a new
         // title under replication, and the supplier with it.
         s.origem = QStringLiteral("M");
       }, {}, {C::Empresa, C::Fornecedor}},
      {"replication, edited title", [](SituacaoEditorTitulo& s) { s.replicacao = true; }, {}, {C::Empresa}},
      {"closed entry invoice",
       [](SituacaoEditorTitulo& s) { s.notaFechada = true; },
       {C::CustoModifica, C::ModalidadeModifica, C::Novo},
       {},
       true},
      {"entry taxation",
       [](SituacaoEditorTitulo& s) { s.tributacao = true; },
       {C::CustoModifica, C::ModalidadeModifica, C::ModalidadeExclui, C::Observacao, C::ObservacaoPagFor, C::OcorrenciaAdiciona,
        C::OcorrenciaExclui},
       {C::CustoAdiciona, C::CustoExclui, C::Parcela, C::Valor, C::Numero}},
      {"working capital", [](SituacaoEditorTitulo& s) { s.capitalGiro = true; }, {C::Vencimento, C::Novo, C::Parcela}, {}, true},
      {"viewed approved title, user may change distributions",
       [](SituacaoEditorTitulo& s) {
         // Viewing is described by two fields, modo and ativa, and the viewing rows set both. The
         // cost buttons are expected enabled although the values are locked, because
         // alterarDistribuicao is a right of its own.
         s.modo = Modo::Vendo;
         s.ativa = false;
         s.aprovacoes = true;
         s.situacao = QStringLiteral("A");
         s.alterarDistribuicao = true;
       },
       {C::Parcela, C::CustoAdiciona, C::CustoModifica, C::CustoExclui},
       {C::Valor, C::Numero, C::Multa, C::Local, C::Origem, C::Novo, C::Observacao, C::Moeda}},
      {"viewed approved title, user may not change distributions",
       [](SituacaoEditorTitulo& s) {
         s.modo = Modo::Vendo;
         s.ativa = false;
         s.aprovacoes = true;
         // Uses "V" where the row above uses "A", so both codes are tried on a viewed title. With
         // alterarDistribuicao off the three cost buttons close, and the instalment button stays
         // enabled.
         s.situacao = QStringLiteral("V");
         s.alterarDistribuicao = false;
       },
       {C::Parcela},
       {C::CustoAdiciona, C::CustoModifica, C::CustoExclui}},
      {"payments lock the currency", [](SituacaoEditorTitulo& s) { s.temBaixas = true; }, {C::Valor}, {C::Moeda}},
      {"advance", [](SituacaoEditorTitulo& s) { s.origem = QStringLiteral("A"); }, {C::Valor}, {C::Origem, C::Fornecedor, C::Parcela}},
      {"contract title", [](SituacaoEditorTitulo& s) { s.origem = QStringLiteral("T"); }, {C::Valor}, {C::Novo}},
      {"merchandise return", [](SituacaoEditorTitulo& s) { s.devolucao = true; }, {C::Valor}, {C::Novo}},
      {"new expense title in the emission window", [](SituacaoEditorTitulo& s) {
         s.modo = Modo::Inserindo;
         // Needed for the issue date to be enabled on a new title: the next row leaves it at its
         // default and expects Emissao disabled.
         s.emissaoPermitida = true;
       }, {C::Emissao, C::Empresa, C::Especie}, {}},
      {"issue date outside the window", [](SituacaoEditorTitulo& s) { s.modo = Modo::Inserindo; }, {}, {C::Emissao}},
      {"approved title integrated from the old system gets its origin choice back",
       [](SituacaoEditorTitulo& s) {
         s.aprovacoes = true;
         s.situacao = QStringLiteral("A");
         // Brings back the origin choice that approval takes away, and nothing more is assumed:
         // Valor is still expected locked. The next row is the same situation without this flag.
         s.integrado = true;
       },
       {C::Origem, C::OrigemEscrita},
       {C::Valor}},
      {"approved title not integrated keeps the origin choice disabled",
       [](SituacaoEditorTitulo& s) {
         // Origem is off here while OrigemEscrita stays on, so the two are decided separately: one
         // says whether the control is enabled, the other whether it accepts a change.
         s.aprovacoes = true;
         s.situacao = QStringLiteral("A");
       },
       {C::OrigemEscrita},
       {C::Origem}},
      {"viewed integrated title: origin enabled but not writable",
       [](SituacaoEditorTitulo& s) {
         s.modo = Modo::Vendo;
         s.ativa = false;
         // The opposite mix of the row above: integration keeps the origin enabled even when
         // viewing, but viewing makes it read-only.
         s.integrado = true;
       },
       {C::Origem},
       {C::OrigemEscrita}},
      {"method C, viewed title of the old system: local company and supplier",
       [](SituacaoEditorTitulo& s) {
         s.modo = Modo::Vendo;
         s.ativa = false;
         s.metodoC = true;
         // recnoGravado is what frees the local company and the supplier on a viewed title. The
         // later row for a viewed title not of the old system leaves it unset and expects both
         // locked.
         s.recnoGravado = true;
       },
       {C::Local, C::Fornecedor},
       {C::Valor, C::Especie}},
      {"method C, edited title falling due in two days",
       [](SituacaoEditorTitulo& s) {
         s.aprovacoes = true;
         s.situacao = QStringLiteral("A");
         s.metodoC = true;
         s.situacaoGravada = QStringLiteral("A");
         // One side of the limit for the local company under method C. With the stored situation
         // "A", two days ahead is still free and the next row, with one day, is locked. The title
         // is approved as well, and Local is still expected enabled.
         s.diasVencimento = 2;
       },
       {C::Local},
       {C::Fornecedor}},
      {"method C, edited title falling due tomorrow",
       [](SituacaoEditorTitulo& s) {
         s.metodoC = true;
         s.situacaoGravada = QStringLiteral("A");
         s.diasVencimento = 1;
       },
       {C::Valor},
       {C::Local}},
      {"method C, overdue title pending when stored",
       [](SituacaoEditorTitulo& s) {
         s.metodoC = true;
         // The due date alone does not lock the local company: three days overdue, it stays free
         // because the title was stored as "N". With "A" stored, the row for one day ahead expects
         // it locked.
         s.situacaoGravada = QStringLiteral("N");
         s.diasVencimento = -3;
       },
       {C::Local},
       {}},
      {"method C, edited title overdue, opened for one title of the list",
       [](SituacaoEditorTitulo& s) {
         s.metodoC = true;
         s.situacaoGravada = QStringLiteral("A");
         s.diasVencimento = -3;
         // Lifts the lock that an overdue title stored as "A" would otherwise get, so the local
         // company is free although diasVencimento is -3.
         s.tituloLista = true;
       },
       {C::Local},
       {}},
      {"method C, new title: the local company is left to the switch",
       [](SituacaoEditorTitulo& s) {
         s.modo = Modo::Inserindo;
         // No stored situation or due date is given, since a new title has neither; the due-date
         // rule must not lock the local company here.
         s.metodoC = true;
       },
       {C::Local},
       {}},
      {"method C, viewed title not of the old system",
       [](SituacaoEditorTitulo& s) {
         s.modo = Modo::Vendo;
         s.ativa = false;
         s.metodoC = true;
         s.diasVencimento = -3;
       },
       {},
       {C::Local, C::Fornecedor}},
      {"payroll title of the old system under method C stays locked",
       [](SituacaoEditorTitulo& s) {
         s.origem = QStringLiteral("L");
         s.metodoC = true;
         // On a viewed title under method C this flag frees Local and Fornecedor. Here the payroll
         // origin has to win, so the exception for the old system must not be applied after, or
         // over, the payroll lock.
         s.recnoGravado = true;
       },
       {C::ObservacaoPagFor},
       {C::Local, C::Fornecedor}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // A fresh situation for each row, so nothing set by one row reaches the next and the order of
    // the table does not matter.
    SituacaoEditorTitulo s;
    c.situacao(s);
    const HabilitacaoTitulo h = DecideHabilitacao(s);
    // EXPECT and not ASSERT: one run then reports each wrong control of a row by name, and the
    // remaining rows are still tried.
    for (C x : c.habilitados) EXPECT_TRUE(h[x]) << Nome(x);
    for (C x : c.desabilitados) EXPECT_FALSE(h[x]) << Nome(x);
    if (c.todosOsOutros)
      for (C x : Todos())
        if (std::find(c.habilitados.begin(), c.habilitados.end(), x) == c.habilitados.end()) {
          EXPECT_FALSE(h[x]) << Nome(x);
        }
  }
}

// A contract title (or a forecast opened from a contract) has a bar without "Novo".
TEST(Habilitacao, ContractBar) {
  // Origin "T" gives the contract bar by itself. The two "P" rows differ only in cadastroContrato,
  // so a forecast needs the flag, and the "D" row shows that the flag without a fitting origin is
  // not enough.
  const struct {
    const char* origem;
    bool cadastroContrato, barra;
  } casos[] = {{"T", false, true}, {"P", true, true}, {"P", false, false}, {"D", true, false}, {"M", false, false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.origem) + (c.cadastroContrato ? " from a contract" : ""));
    SituacaoEditorTitulo s;
    s.origem = QString::fromLatin1(c.origem);
    s.cadastroContrato = c.cadastroContrato;
    const HabilitacaoTitulo h = DecideHabilitacao(s);
    EXPECT_EQ(h.barraContrato, c.barra);
    // In these situations Novo is exactly the opposite of the contract bar; a change that hides
    // the button but leaves it enabled fails here.
    EXPECT_EQ(h[C::Novo], !c.barra);
  }
}

// Opens the real editor through the title window, so these tests cover the way from database rows
// to a SituacaoEditorTitulo and from the decision to the controls. The table above covers the
// decision alone.
class HabilitacaoEditor : public ErpWindowTest {
 public:
  void SetUp() override {
    ErpWindowTest::SetUp();
    // No species demands a cost distribution, so closing or saving does not run into that check
    // and only the enabling rules are under test.
    exec(QStringLiteral("UPDATE KOLVA_FIN.ESPECIE_TITULO SET OBRIGATORIO_RATEIO_CUSTO_PAGAR = 0"));
  }
  void TearDown() override {
    // The window goes before the base class tears down its environment, because its datasets work
    // on that test database.
    delete F_Titulo_Pagar;
    ErpWindowTest::TearDown();
  }
};

// The decision reaches the controls: an approved title of a company that does not let it change is
// viewed with its values locked and the instalment button free; a pending one is edited.
TEST_F(HabilitacaoEditor, AppliedToTheEditorsControls) {
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_PAGAR_APROVACAO (ID_TITULO_PAGAR_APROVACAO, SEQUENCIAL_TITULO_PAGAR, TIPO, USUARIO, DATA) "
                      "VALUES (950, 2000, 'A', 'KOLVA', SYSDATE)"));
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_PAGAR SET SITUACAO_APROVACAO = 'A' WHERE SEQUENCIAL_TITULO_PAGAR = 2000"));
  // Viewing needs this setting as well as the approval: it is still 0 in the second half of the
  // test, where the title without approval opens for editing.
  exec(QStringLiteral("UPDATE KOLVA_FIN.PARAMETROS SET ALTERA_TITULO_PAGAR = 0 WHERE CODIGO_EMPRESA = 1"));
  F_Titulo_Pagar = ui::Create<TF_Titulo_Pagar>(&ui::Application());
  F_Titulo_Pagar->AbreTitulo(2000);
  // The handler has to be registered before the click on B_Altera, because the click opens the
  // editor modally and comes back only after it is closed. The checks therefore run inside that
  // click.
  ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::TForm&) {
    auto& e = *F_Titulo_Pagar_Detalhe;
    EXPECT_FALSE(e.AtivaOuDesativa);
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{e.DBEdit7, e.DBEdit1, e.DBEdit8, e.DBDateEdit3, e.DBEdit13, e.B_Local, e.DBEdit4,
                                                                e.b_indice, e.B_Novo})
      EXPECT_FALSE(c->Enabled()) << c->Name().toStdString();
    EXPECT_TRUE(e.b_parcela->Enabled());
    // The origin group is checked for ReadOnly and not for Enabled, matching the separate
    // OrigemEscrita decision.
    EXPECT_TRUE(e.RG_Origem->ReadOnly());
    // The colour follows the lock: the button-face grey marks a locked field, and the editable
    // title further down expects the window colour for the same field.
    EXPECT_EQ(e.DBEdit7->Color(), ui::clBtnFace);
    e.Close();
  });
  F_Titulo_Pagar->B_Altera->Click();
  // Closing gave every control back.
  EXPECT_TRUE(F_Titulo_Pagar_Detalhe->DBEdit7->Enabled());
  EXPECT_TRUE(F_Titulo_Pagar_Detalhe->DBEdit13->Enabled());

  // Undoes both marks of the approval, the approval row and the column of the title, and opens the
  // title again so that the window reads the changed data.
  exec(QStringLiteral("DELETE FROM KOLVA_FIN.TITULO_PAGAR_APROVACAO WHERE ID_TITULO_PAGAR_APROVACAO = 950"));
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_PAGAR SET SITUACAO_APROVACAO = 'N' WHERE SEQUENCIAL_TITULO_PAGAR = 2000"));
  F_Titulo_Pagar->AbreTitulo(2000);
  ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::TForm&) {
    auto& e = *F_Titulo_Pagar_Detalhe;
    EXPECT_TRUE(e.AtivaOuDesativa);
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{e.DBEdit7, e.DBEdit1, e.DBEdit8, e.DBDateEdit3, e.DBEdit4, e.DBEdit15})
      EXPECT_TRUE(c->Enabled()) << c->Name().toStdString();
    EXPECT_FALSE(e.DBEdit20->Enabled());   // an invoice title keeps its company
    EXPECT_FALSE(e.DBEdit2->Enabled());    // and its supplier
    EXPECT_EQ(e.DBEdit7->Color(), ui::clWindow);
    // An editable title has its record in edit. Cancel drops the edit and CancelUpdates the cached
    // changes, so that Close finds nothing to save.
    F_Titulo_Pagar->Q_TituloPagar->Cancel();
    F_Titulo_Pagar->Q_TituloPagar->CancelUpdates();
    e.Close();
  });
  F_Titulo_Pagar->B_Altera->Click();
}

// Billing method C on the embedded database: an overdue title approved when stored has its local
// company locked; once it is known to come from the old system it is free, and so is its origin.
// Changing tabs applies the same decision again: a payroll title's locks hold.
TEST_F(HabilitacaoEditor, OldSystemTitlesAndTabChange) {
  // Approvals are switched off so that the "A" stored below cannot lock anything through the
  // approval rule; what is locked then comes from method C.
  exec(QStringLiteral("UPDATE KOLVA.CONFIG_KOLVA SET CALCULO_FATURAMENTO = 'METODO_C', APROVACAO_PAGAMENTO = 0"));
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_PAGAR SET SITUACAO_APROVACAO = 'A', DATA_VENCIMENTO_ORIGINAL = TRUNC(SYSDATE) - 5 "
                      "WHERE SEQUENCIAL_TITULO_PAGAR = 2000"));
  F_Titulo_Pagar = ui::Create<TF_Titulo_Pagar>(&ui::Application());
  auto abre = [&](const std::function<void(TF_Titulo_Pagar_Detalhe&)>& verifica) {
    F_Titulo_Pagar->AbreTitulo(2000);
    // Proves that the handler ran. Without it, an editor that did not open would skip each check
    // in verifica and the test would still pass.
    bool aberto = false;
    ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::TForm&) {
      aberto = true;
      auto& e = *F_Titulo_Pagar_Detalhe;
      ASSERT_TRUE(e.AtivaOuDesativa);
      verifica(e);
      F_Titulo_Pagar->Q_TituloPagar->Cancel();
      F_Titulo_Pagar->Q_TituloPagar->CancelUpdates();
      e.Close();
    });
    F_Titulo_Pagar->B_Altera->Click();
    EXPECT_TRUE(aberto);
  };
  abre([](TF_Titulo_Pagar_Detalhe& e) {
    // DBEdit13 and B_Local are the field and the button of the same local company, so both must
    // follow the one decision. DBEdit7 staying enabled shows that the title is otherwise editable.
    EXPECT_FALSE(e.DBEdit13->Enabled());
    EXPECT_FALSE(e.B_Local->Enabled());
    EXPECT_TRUE(e.DBEdit7->Enabled());
  });
  // Falling due in three days: free again.
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_PAGAR SET DATA_VENCIMENTO_ORIGINAL = TRUNC(SYSDATE) + 3 WHERE SEQUENCIAL_TITULO_PAGAR = 2000"));
  abre([](TF_Titulo_Pagar_Detalhe& e) { EXPECT_TRUE(e.DBEdit13->Enabled()); });
  // Moves the due date back to five days ago, where the first opening found the local company
  // locked. What frees it now is the old-system number, not the date.
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_PAGAR SET DATA_VENCIMENTO_ORIGINAL = TRUNC(SYSDATE) - 5, NUMERO_RECNO_DATAFLEX = 77, "
                      "DATA_INTEGRACAO = SYSDATE WHERE SEQUENCIAL_TITULO_PAGAR = 2000"));
  abre([](TF_Titulo_Pagar_Detalhe& e) {
    EXPECT_TRUE(e.DBEdit13->Enabled());
    EXPECT_TRUE(e.B_Local->Enabled());
    EXPECT_TRUE(e.RG_Origem->Enabled());
  });

  // The old-system number and the integration date from the previous step are still stored, so the
  // payroll lock is tested against the exception that would free the local company.
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_PAGAR SET ORIGEM = 'L' WHERE SEQUENCIAL_TITULO_PAGAR = 2000"));
  abre([](TF_Titulo_Pagar_Detalhe& e) {
    for (ui::TTabSheet* aba : {e.TabSheet2, e.TabSheet4, e.TabSheet1}) {
      e.PageControl1->SetActivePage(aba);
      // The change handler is called by hand after the page is set, so the check does not rely on
      // SetActivePage raising the event. Starting from another tab and ending on TabSheet1 covers
      // the way back too.
      e.PageControl1Change(e.PageControl1);
      for (ui::TControl* c : std::initializer_list<ui::TControl*>{e.DBEdit7, e.DBEdit8, e.DBEdit4, e.DBEdit13, e.DBEdit1, e.edmObservacao})
        EXPECT_FALSE(c->Enabled()) << c->Name().toStdString();
      EXPECT_TRUE(e.edmObservacaoPagEletronico->Enabled());
    }
  });
}

// A contract title's bar has no "Novo" and its buttons move left; the next title gets them back.
TEST_F(HabilitacaoEditor, ContractTitleBar) {
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_PAGAR SET ORIGEM = 'T' WHERE SEQUENCIAL_TITULO_PAGAR = 2000"));
  F_Titulo_Pagar = ui::Create<TF_Titulo_Pagar>(&ui::Application());
  auto abre = [&](const std::function<void(TF_Titulo_Pagar_Detalhe&)>& verifica) {
    F_Titulo_Pagar->AbreTitulo(2000);
    ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::TForm&) {
      verifica(*F_Titulo_Pagar_Detalhe);
      F_Titulo_Pagar->Q_TituloPagar->Cancel();
      F_Titulo_Pagar->Q_TituloPagar->CancelUpdates();
      F_Titulo_Pagar_Detalhe->Close();
    });
    F_Titulo_Pagar->B_Altera->Click();
  };
  abre([](TF_Titulo_Pagar_Detalhe& e) {
    EXPECT_FALSE(e.B_Novo->Visible());
    EXPECT_FALSE(e.B_Novo->Enabled());
    EXPECT_FALSE(e.Novo1->Visible());
    // Hiding the menu item is not enough: its shortcut must be cleared too, so that the key does
    // not start a new title.
    EXPECT_EQ(e.Novo1->ShortCut(), 0);
    // Qt lays widgets out lazily. Without activating the layout, Left() could still give the
    // positions from before the button was hidden.
    e.ToolBar1->layout()->activate();
    EXPECT_LE(e.B_Grava->Left(), 2);   // first on the bar
    // Left + Width - 1 is the last column a button covers. One at 0 with width 25 covers 0 to 24,
    // so the next must start at 25 or later: this checks the order and that they do not overlap.
    EXPECT_GT(e.B_Sair->Left(), e.B_Grava->Left() + e.B_Grava->Width() - 1);
    EXPECT_GT(e.b_parcela->Left(), e.B_Sair->Left() + e.B_Sair->Width() - 1);
  });
  // The same title window is used again, so this opening shows that what the contract bar hid,
  // moved and cleared is put back for another origin.
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_PAGAR SET ORIGEM = 'D' WHERE SEQUENCIAL_TITULO_PAGAR = 2000"));
  abre([](TF_Titulo_Pagar_Detalhe& e) {
    EXPECT_TRUE(e.B_Novo->Visible());
    EXPECT_TRUE(e.Novo1->Visible());
    EXPECT_EQ(e.Novo1->ShortCut(), ui::TextToShortCut(QStringLiteral("Insert")));
    e.ToolBar1->layout()->activate();
    EXPECT_LE(e.B_Novo->Left(), 2);
    EXPECT_GT(e.B_Grava->Left(), e.B_Novo->Left() + e.B_Novo->Width() - 1);
    EXPECT_GT(e.B_Sair->Left(), e.B_Grava->Left() + e.B_Grava->Width() - 1);
  });
}

// The conversion tab shows only for a title made by a conversion.
TEST_F(HabilitacaoEditor, ConversionTabByItsRows) {
  F_Titulo_Pagar = ui::Create<TF_Titulo_Pagar>(&ui::Application());
  auto visivel = [&] {
    // Starts as true, so the first expectation below, which wants false, also fails if the editor
    // did not open.
    bool v = true;
    F_Titulo_Pagar->AbreTitulo(2000);
    ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::TForm&) {
      v = F_Titulo_Pagar_Detalhe->tbs_Conversao->TabVisible();
      F_Titulo_Pagar->Q_TituloPagar->Cancel();
      F_Titulo_Pagar->Q_TituloPagar->CancelUpdates();
      F_Titulo_Pagar_Detalhe->Close();
    });
    F_Titulo_Pagar->B_Altera->Click();
    return v;
  };
  EXPECT_FALSE(visivel());
  // Title 2000 is the target of the conversion and 2001 its source. The editor is opened again
  // after the insert, so the visibility has to be worked out at each opening.
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.ITEM_CONVERSAO_PAGAR (ID_ITEM_CONVERSAO_PAGAR, SEQUENCIAL_CONVERSAO, SEQUENCIAL_TITULO_ORIGEM, "
                      "SEQUENCIAL_TITULO_DESTINO, VALOR) VALUES (901, 77, 2001, 2000, 100)"));
  EXPECT_TRUE(visivel());
}

}  // namespace
