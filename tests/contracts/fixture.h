#pragma once
// The contract tests' fixture: the ERP database with company 1 current and the contract list
// registered as the host's start-up registers it, with helpers to open the list and the contract
// window.
#include <functional>

#include "contracts/u_contrato.h"
#include "contracts/u_contrato_detalhe.h"
#include "core/f_pesquisaglobal.h"
#include "tests/common/erp_test_db.h"

class ContratoTest : public ErpWindowTest {
 protected:
  void SetUp() override {
    ErpWindowTest::SetUp();
    RegistraListaContrato();
  }
  void TearDown() override {
    erptest::CloseWindow(F_Contrato);
    ui::FreeAndNil(F_PesquisaGlobal5);
    ErpWindowTest::TearDown();
  }

 public:
  // The list created as ex_contrato creates it, and shown (not modally: the show step runs).
  TF_Contrato* AbreLista() {
    ui::Application().CreateForm(F_Contrato);
    F_Contrato->Show();
    return F_Contrato;
  }
  db::TField& F(const char* nome) { return F_Contrato->Q_Contrato->FieldByName(QString::fromLatin1(nome)); }
  // Opens the contract window on a contract of the list (opened first when it is not) and runs the
  // script in it; a window the script leaves open is cancelled and closed.
  void Edita(int contrato, const std::function<void(TF_Contrato_Detalhe&)>& script) {
    if (!F_Contrato) AbreLista();
    ASSERT_TRUE(F_Contrato->Q_Contrato->Locate(QStringLiteral("ID_CONTRATO"), {rtl::Variant(contrato)}));
    ui.OnModal(QStringLiteral("F_Contrato_Detalhe"), [&](ui::TForm&) {
      script(*F_Contrato_Detalhe);
      if (F_Contrato_Detalhe->Visible()) {
        F_Contrato->Q_Contrato->Cancel();
        F_Contrato_Detalhe->Close();
      }
    });
    F_Contrato->B_Altera->Click();
  }
};
