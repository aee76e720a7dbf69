#pragma once
// The embedded ERP database for the instruction windows, with company 1 current.
#include <cmath>
#include <memory>

#include "core/u_kolva.h"
#include "erpdb/erpdb.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/testkit.h"

class Instrucoes : public ui::testkit::UiTest {
 public:
  void SetUp() override {
    handle = erpdb::Open();
    database = std::make_unique<db::TDatabase>();
    database->SetDatabaseName(QStringLiteral("Data_Base"));
    database->SetHandle(handle);
    erpdb::SetCompany(handle, rtl::Variant(1));
    hoje = std::floor(DataHoraServidor());
  }
  void TearDown() override {
    database.reset();
    erpdb::Close(handle);
  }
  static rtl::Variant one(const QString& sql) {
    db::TQuery q;
    q.SQL.SetText(sql);
    q.Open();
    return q.IsEmpty() ? rtl::Variant() : q.Fields(0).Value();
  }
  static void exec(const QString& sql) {
    db::TQuery q;
    q.SQL.SetText(sql);
    q.ExecSQL();
  }
  // Extra kinds of the complement types the demo rows lack: 20 text ("C"), 21 "V".
  static void TiposExtras() {
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.INSTRUCAO_COBRANCA (CODIGO_INSTRUCAO_COBRANCA, DESCRICAO, COMPLEMENTO, "
                        "TIPO_COMPLEMENTO, VISIVEL_TITULO_RECEBER) VALUES (20, 'INFORMAR TEXTO', 1, 'C', 1)"));
    exec(QStringLiteral("INSERT INTO KOLVA_FIN.INSTRUCAO_COBRANCA (CODIGO_INSTRUCAO_COBRANCA, DESCRICAO, COMPLEMENTO, "
                        "TIPO_COMPLEMENTO, VISIVEL_TITULO_RECEBER) VALUES (21, 'VALOR DA DEVOLUCAO', 1, 'V', 1)"));
  }

  sqlite3* handle = nullptr;
  std::unique_ptr<db::TDatabase> database;
  double hoje = 0;
};
