// The contract window's titles tabs: titles added and changed through the hidden title lists,
// driven offscreen on the embedded ERP database.
#include <QString>
#include <cmath>

#include "core/u_kolva.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "receivables/u_titulo_receber_novo.h"
#include "receivables/u_titulo_receber_novo_detalhe.h"
#include "tests/contract_titles/fixture.h"

namespace {

class TitulosContrato : public TitulosContratoTest {
 protected:
  static db::TField& P(const char* n) { return F_Titulo_Pagar->Q_TituloPagar->FieldByName(QString::fromLatin1(n)); }
  static db::TField& R(const char* n) { return F_Titulo_Receber_Novo->Q_Titulo_Receber->FieldByName(QString::fromLatin1(n)); }
};

// Contract 1 (supply, three titles payable): the new title is 1-4, of species DUP, origin "T"; a
// contract of expenses gives origin "P". The hidden list is gone afterwards.
TEST_F(TitulosContrato, NewTitlePayableTakesTheContractsNumberOriginAndSpecies) {
  struct Caso {
    int contrato;
    const char* numero;
    const char* origem;
  } casos[] = {{1, "1-4", "T"}, {3, "3-1", "P"}};
  for (const Caso& c : casos) {
    NoContrato(c.contrato, [&](TF_Contrato_Detalhe& w) {
      w.pgCtrl->SetActivePage(w.Tab_Pagar);
      ASSERT_TRUE(w.b_add_pagar->Enabled());
      EXPECT_FALSE(w.b_exclui_pagar->Enabled());
      ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::TForm& f) {
        EXPECT_EQ(F_Titulo_Pagar->Q_TituloPagar->State(), db::TDataSetState::dsInsert);
        EXPECT_EQ(P("NUMERO_TITULO").AsString(), QString::fromLatin1(c.numero));
        EXPECT_EQ(P("ORIGEM").AsString(), QString::fromLatin1(c.origem));
        EXPECT_EQ(P("CODIGO_ESPECIE").AsString(), QStringLiteral("DUP"));
        EXPECT_EQ(P("ID_CONTRATO").AsInteger(), c.contrato);
        EXPECT_EQ(P("CODIGO_FORNECEDOR").AsInteger(), F_Contrato->Q_Contrato->FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).AsInteger());
        EXPECT_TRUE(F_Titulo_Pagar_Detalhe->AtivaOuDesativa);
        F_Titulo_Pagar->Q_TituloPagar->Cancel();
        f.AbortModal(ui::mrCancel);
      });
      w.b_add_pagar->Click();
      EXPECT_EQ(F_Titulo_Pagar, nullptr);
      EXPECT_EQ(w.MainTable, F_Contrato->Q_Contrato);
    });
    delete F_Contrato;
  }
}

// Changing a title payable of the contract opens the editor on it without its New button.
TEST_F(TitulosContrato, ChangingATitlePayableOpensTheEditorOnItWithoutNew) {
  NoContrato(1, [&](TF_Contrato_Detalhe& w) {
    w.pgCtrl->SetActivePage(w.Tab_Pagar);
    ASSERT_TRUE(w.Q_Pagar->Locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), {rtl::Variant(9002)}));
    ui.OnModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](ui::TForm& f) {
      EXPECT_EQ(P("SEQUENCIAL_TITULO_PAGAR").AsInteger(), 9002);
      EXPECT_FALSE(F_Titulo_Pagar_Detalhe->B_Novo->isVisibleTo(&f));
      EXPECT_FALSE(F_Titulo_Pagar_Detalhe->Novo1->Enabled());
      EXPECT_FALSE(F_Titulo_Pagar_Detalhe->v_nota_entrada_fechado);
      F_Titulo_Pagar->Q_TituloPagar->Cancel();
      f.AbortModal(ui::mrCancel);
    });
    w.b_modifica_pagar->Click();
    EXPECT_EQ(F_Titulo_Pagar, nullptr);
  });
}

// A title receivable added to contract 2 gets origin "T" and the contract's company as its company
// and local company; after the save the tab shows it.
TEST_F(TitulosContrato, NewTitleReceivableIsAContractTitleOfTheContractsCompany) {
  NoContrato(2, [&](TF_Contrato_Detalhe& w) {
    w.pgCtrl->SetActivePage(w.Tab_Receber);
    const int antes = w.Q_Receber->RecordCount();
    ASSERT_TRUE(w.b_add_receber->Enabled());
    EXPECT_FALSE(w.b_exclui_receber->Enabled());
    ui.OnModal(QStringLiteral("F_Titulo_Receber_Novo_Detalhe"), [&](ui::TForm&) {
      EXPECT_EQ(F_Titulo_Receber_Novo->Q_Titulo_Receber->State(), db::TDataSetState::dsInsert);
      EXPECT_FALSE(F_Titulo_Receber_Novo->Visible());
      EXPECT_EQ(R("ORIGEM").AsString(), QStringLiteral("T"));
      EXPECT_EQ(R("ID_CONTRATO").AsInteger(), 2);
      EXPECT_EQ(R("CODIGO_EMPRESA").AsInteger(), 1);
      EXPECT_EQ(R("CODIGO_EMPRESA_LOCAL").AsInteger(), 1);
      EXPECT_EQ(R("CODIGO_CLIENTE").AsInteger(), 1);
      EXPECT_FALSE(F_Titulo_Receber_Novo_Detalhe->Novo1->Enabled());
      R("RAZAO_SOCIAL_CLIENTE").SetAsString(QStringLiteral("MERCADO BOM PRECO LTDA"));
      R("CODIGO_EMPENHO").SetAsInteger(6);
      R("NUMERO_TITULO").SetAsString(QStringLiteral("CT2-03"));
      const double vence = std::floor(DataHoraServidor()) + 30;
      double d = vence;
      while (static_cast<long long>(d) % 7 != 4) d += 1;   // a Wednesday
      R("DATA_VENCIMENTO_ORIGINAL").SetAsDateTime(d);
      R("DATA_VENCIMENTO").SetAsDateTime(d);
      R("VALOR").SetAsFloat(3000);
      EXPECT_TRUE(ui::SafeCall([] { F_Titulo_Receber_Novo_Detalhe->B_Grava->Click(); }));
    });
    w.b_add_receber->Click();
    EXPECT_EQ(F_Titulo_Receber_Novo, nullptr);
    EXPECT_EQ(w.Q_Receber->RecordCount(), antes + 1);
    EXPECT_EQ(one(QStringLiteral("SELECT ORIGEM || '/' || CODIGO_EMPRESA_LOCAL FROM KOLVA_FIN.TITULO_RECEBER "
                                 "WHERE NUMERO_TITULO = 'CT2-03' AND ID_CONTRATO = 2")).toString(),
              QStringLiteral("T/1"));
  });
}

}  // namespace
