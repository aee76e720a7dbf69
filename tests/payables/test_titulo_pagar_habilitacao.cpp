// The title payable editor's enabling rules: the decision as a table of situations, then applied
// to the controls of an editor opened on the embedded ERP database.
#include <QApplication>
#include <algorithm>
#include <functional>
#include <memory>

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

const char* Nome(C c) {
  static const char* const nomes[] = {
      "Origem", "Empresa", "Local", "Especie", "Numero", "Fornecedor", "Contrato", "Documento", "Emissao", "VencimentoOriginal",
      "Vencimento", "Moeda", "Valor", "Multa", "PercentualMulta", "MoraDiaria", "PercentualMora", "ValorJuros", "Despesas",
      "DescontoDiario", "Desconto", "TipoDesconto", "DataDesconto", "Banco", "NumeroTituloBanco", "TaxaBoleto", "Observacao",
      "ObservacaoPagFor", "Novo", "Parcela", "CustoAdiciona", "CustoModifica", "CustoExclui", "ModalidadeAdiciona",
      "ModalidadeModifica", "ModalidadeExclui", "OcorrenciaAdiciona", "OcorrenciaExclui"};
  return nomes[static_cast<int>(c)];
}

std::vector<C> Todos() {
  std::vector<C> t;
  for (int i = 0; i < kControlesTitulo; ++i) t.push_back(static_cast<C>(i));
  return t;
}

TEST(Habilitacao, DecisionTable) {
  struct Caso {
    const char* nome;
    std::function<void(SituacaoEditorTitulo&)> situacao;
    std::vector<C> habilitados, desabilitados;
    bool todosOsOutros = false;   // every control not in habilitados is disabled
  };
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
         s.origem = QStringLiteral("P");
       },
       {C::VencimentoOriginal, C::Vencimento, C::Valor, C::Numero, C::Especie, C::Origem},
       {C::Empresa, C::Fornecedor, C::Moeda, C::Desconto}},
      {"approved title, approvals used, list hidden",
       [](SituacaoEditorTitulo& s) {
         s.aprovacoes = true;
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
         s.replicacao = true;
         s.modo = Modo::Inserindo;
       }, {C::Empresa}, {}},
      {"replication, new invoice title", [](SituacaoEditorTitulo& s) {
         s.replicacao = true;
         s.modo = Modo::Inserindo;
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
         s.emissaoPermitida = true;
       }, {C::Emissao, C::Empresa, C::Especie}, {}},
      {"issue date outside the window", [](SituacaoEditorTitulo& s) { s.modo = Modo::Inserindo; }, {}, {C::Emissao}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    SituacaoEditorTitulo s;
    c.situacao(s);
    const HabilitacaoTitulo h = DecideHabilitacao(s);
    for (C x : c.habilitados) EXPECT_TRUE(h[x]) << Nome(x);
    for (C x : c.desabilitados) EXPECT_FALSE(h[x]) << Nome(x);
    if (c.todosOsOutros)
      for (C x : Todos())
        if (std::find(c.habilitados.begin(), c.habilitados.end(), x) == c.habilitados.end()) EXPECT_FALSE(h[x]) << Nome(x);
  }
}

class HabilitacaoEditor : public ui::testkit::UiTest {
 public:
  void SetUp() override {
    handle = erpdb::Open();
    database = std::make_unique<db::TDatabase>();
    database->SetDatabaseName(QStringLiteral("Data_Base"));
    database->SetHandle(handle);
    erpdb::SetCompany(handle, rtl::Variant(1));
    exec(QStringLiteral("UPDATE KOLVA_FIN.ESPECIE_TITULO SET OBRIGATORIO_RATEIO_CUSTO_PAGAR = 0"));
  }
  void TearDown() override {
    delete F_Titulo_Pagar;
    database.reset();
    erpdb::Close(handle);
  }
  void exec(const QString& sql) {
    db::TQuery q;
    q.SQL.SetText(sql);
    q.ExecSQL();
  }
  sqlite3* handle = nullptr;
  std::unique_ptr<db::TDatabase> database;
};

// The decision reaches the controls: an approved title of a company that does not let it change is
// viewed with its values locked and the instalment button free; a pending one is edited.
TEST_F(HabilitacaoEditor, AppliedToTheEditorsControls) {
  exec(QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_PAGAR_APROVACAO (ID_TITULO_PAGAR_APROVACAO, SEQUENCIAL_TITULO_PAGAR, TIPO, USUARIO, DATA) "
                      "VALUES (950, 2000, 'A', 'KOLVA', SYSDATE)"));
  exec(QStringLiteral("UPDATE KOLVA_FIN.TITULO_PAGAR SET SITUACAO_APROVACAO = 'A' WHERE SEQUENCIAL_TITULO_PAGAR = 2000"));
  exec(QStringLiteral("UPDATE KOLVA_FIN.PARAMETROS SET ALTERA_TITULO_PAGAR = 0 WHERE CODIGO_EMPRESA = 1"));
  F_Titulo_Pagar = ui::Create<TF_Titulo_Pagar>(&ui::Application());
  F_Titulo_Pagar->AbreTitulo(2000);
  ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::TForm&) {
    auto& e = *F_Titulo_Pagar_Detalhe;
    EXPECT_FALSE(e.AtivaOuDesativa);
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{e.DBEdit7, e.DBEdit1, e.DBEdit8, e.DBDateEdit3, e.DBEdit13, e.B_Local, e.DBEdit4,
                                                                e.b_indice, e.B_Novo})
      EXPECT_FALSE(c->Enabled()) << c->Name().toStdString();
    EXPECT_TRUE(e.b_parcela->Enabled());
    EXPECT_TRUE(e.RG_Origem->ReadOnly());
    EXPECT_EQ(e.DBEdit7->Color(), ui::clBtnFace);
    e.Close();
  });
  F_Titulo_Pagar->B_Altera->Click();
  // Closing gave every control back.
  EXPECT_TRUE(F_Titulo_Pagar_Detalhe->DBEdit7->Enabled());
  EXPECT_TRUE(F_Titulo_Pagar_Detalhe->DBEdit13->Enabled());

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
    F_Titulo_Pagar->Q_TituloPagar->Cancel();
    F_Titulo_Pagar->Q_TituloPagar->CancelUpdates();
    e.Close();
  });
  F_Titulo_Pagar->B_Altera->Click();
}

}  // namespace
