#pragma once
// The contract titles' tests: the shared window fixture (company 1 current) with the database user
// KOLVA, the contract list registered and the receivables side of the titles tabs installed, as the
// module's start-up does; and the contract window opened from the list.
#include <cmath>
#include <functional>
#include <optional>

#include "collection/u_servicos_cobranca.h"
#include "contracts/u_contrato.h"
#include "contracts/u_contrato_detalhe.h"
#include "platform/rtl/datetime.h"
#include "receivables/u_titulo_receber_novo.h"
#include "tests/common/erp_test_db.h"

class TitulosContratoTest : public ErpWindowTest {
 protected:
  void SetUp() override {
    ErpWindowTest::SetUp();
    setUser(QStringLiteral("KOLVA"), 100);
    RegistraListaContrato();
    InstalaTitulosReceberContrato();
  }
  void TearDown() override {
    InstalaServicosCobranca(nullptr);
    erptest::CloseWindow(F_Contrato);
    ErpWindowTest::TearDown();
  }
  // The contract list as ex_contrato opens it (with its base date `dias` days from today when
  // given), on contract `id`; fn runs in the contract window, which is then cancelled and closed.
  void NoContrato(int id, const std::function<void(TF_Contrato_Detalhe&)>& fn, std::optional<int> dias = std::nullopt) {
    ui::Application().CreateForm(F_Contrato);
    F_Contrato->Show();
    if (dias) F_Contrato->edtDataBase->SetDate(std::floor(rtl::Date()) + *dias);
    ASSERT_TRUE(F_Contrato->Q_Contrato->Locate(QStringLiteral("ID_CONTRATO"), {rtl::Variant(id)}));
    ui.OnModal(QStringLiteral("F_Contrato_Detalhe"), [&](ui::TForm&) {
      fn(*F_Contrato_Detalhe);
      F_Contrato->Q_Contrato->Cancel();
      F_Contrato_Detalhe->Close();
    });
    F_Contrato->B_Altera->Click();
  }
};
