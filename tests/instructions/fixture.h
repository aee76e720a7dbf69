#pragma once
// The instruction windows' tests: the embedded ERP database with company 1 current (the shared
// window fixture) and today's server date.
#include <cmath>

#include "core/u_kolva.h"
#include "tests/common/erp_test_db.h"

class Instrucoes : public ErpWindowTest {
 protected:
  void SetUp() override {
    ErpWindowTest::SetUp();
    hoje = std::floor(DataHoraServidor());
  }
  // Extra kinds of the complement types the demo rows lack: 20 text ("C"), 21 "V".
  static void TiposExtras() {
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.INSTRUCAO_COBRANCA (CODIGO_INSTRUCAO_COBRANCA, DESCRICAO, COMPLEMENTO, "
                        "TIPO_COMPLEMENTO, VISIVEL_TITULO_RECEBER) VALUES (20, 'INFORMAR TEXTO', 1, 'C', 1)"));
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.INSTRUCAO_COBRANCA (CODIGO_INSTRUCAO_COBRANCA, DESCRICAO, COMPLEMENTO, "
                        "TIPO_COMPLEMENTO, VISIVEL_TITULO_RECEBER) VALUES (21, 'VALOR DA DEVOLUCAO', 1, 'V', 1)"));
  }

  double hoje = 0;
};
