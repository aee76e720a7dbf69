#pragma once
// The bank register on a fresh in-memory ERP database: four banks of the test's own (901 free, 902 with
// a homologated account, 903 the correspondent of 904's account in homologation), the list opened as
// the payment modality window opens it, and helpers to read the database.
#include <QApplication>
#include <QTest>
#include <functional>
#include <memory>

#include "collection/u_banco.h"
#include "collection/u_banco_detalhe.h"
#include "collection/u_tipocodbar.h"
#include "core/f_pesquisaglobal.h"
#include "platform/ui/application.h"
#include "tests/common/erp_test_db.h"

class BancoTest : public ErpWindowTest {
 protected:
  void SetUp() override {
    ErpWindowTest::SetUp();
    for (const char* sql : {
             "INSERT INTO KOLVA_FIN.BANCO (CODIGO_BANCO, NOME, HOME_PAGE) VALUES (901, 'BANCO LIVRE', 'livre.example')",
             "INSERT INTO KOLVA_FIN.BANCO (CODIGO_BANCO, NOME) VALUES (902, 'BANCO HOMOLOGADO')",
             "INSERT INTO KOLVA_FIN.BANCO (CODIGO_BANCO, NOME) VALUES (903, 'BANCO CORRESPONDENTE')",
             "INSERT INTO KOLVA_FIN.BANCO (CODIGO_BANCO, NOME) VALUES (904, 'BANCO COBRADOR')",
             "INSERT INTO KOLVA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA) VALUES (9901, 901, '1')",
             "INSERT INTO KOLVA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA) VALUES (9902, 902, '2')",
             "INSERT INTO KOLVA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA) VALUES (9903, 903, '3')",
             "INSERT INTO KOLVA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA) VALUES (9904, 904, '4')",
             // Bank 901's account has no homologation.
             "INSERT INTO KOLVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, NUMERO_CONTA) VALUES (99011, 9901, '11')",
             "INSERT INTO KOLVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, NUMERO_CONTA) VALUES (99021, 9902, '21')",
             "INSERT INTO KOLVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, NUMERO_CONTA) VALUES (99031, 9903, '31')",
             // An account of bank 904 collected through 903's account, in homologation.
             "INSERT INTO KOLVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, NUMERO_CONTA, SEQ_CONTA_CORRESPONDENTE) "
             "VALUES (99041, 9904, '41', 99031)",
             "INSERT INTO KOLVA_FIN.HOMOLOGACAO_BOLETO (ID_HOMOLOGACAO_BOLETO, ID_ESPECIE_COBRANCA, SEQUENCIAL_CONTA_CORRENTE, HOMOLOGADO) "
             "VALUES (9921, 1, 99021, 1)",
             "INSERT INTO KOLVA_FIN.HOMOLOGACAO_BOLETO (ID_HOMOLOGACAO_BOLETO, ID_ESPECIE_COBRANCA, SEQUENCIAL_CONTA_CORRENTE, HOMOLOGADO) "
             "VALUES (9941, 1, 99041, 0)",
         })
      exec(QString::fromUtf8(sql));
  }
  void TearDown() override {
    erptest::CloseWindow(F_Banco);
    ErpWindowTest::TearDown();
  }

  // The list created as the payment modality window creates it, and shown without a modal run so that
  // its show step runs.
  TF_Banco* AbreLista() {
    ui::Application().CreateForm(F_Banco);
    F_Banco->Show();
    return F_Banco;
  }
  // Opens the bank window on a bank (Edit of the list) and runs fn inside its modal run.
  void EditaBanco(int codigo, std::function<void(TF_Banco_Detalhe&)> fn) {
    if (!F_Banco) AbreLista();
    ASSERT_TRUE(F_Banco->Q_Banco->Locate(QStringLiteral("CODIGO_BANCO"), {rtl::Variant(codigo)}));
    ui.OnModal(QStringLiteral("F_Banco_Detalhe"), [fn](ui::TForm& f) {
      auto& d = dynamic_cast<TF_Banco_Detalhe&>(f);
      fn(d);
      if (d.Visible()) {
        F_Banco->Q_Banco->Cancel();
        d.Close();
      }
    });
    F_Banco->B_Altera->Click();
  }
  // A click as the user's: a refused action ends in the silent abort; true when it went through.
  static bool Clica(ui::TSpeedButton* b) { return ui::SafeCall([b] { b->Click(); }); }
};
