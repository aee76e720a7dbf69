#pragma once
// A fresh in-memory ERP database with the component "Data_Base" attached to it, a list query over a
// table of its own with cached updates, and the window layer's test script.
#include "tests/common/erp_test_db.h"

class BasesFixture : public ErpDbTest {
 protected:
  void SetUp() override {
    ErpDbTest::SetUp();
    ddl(QStringLiteral("CREATE TABLE KOLVA.TESTE_BASE (ID NUMBER(10) NOT NULL, NOME VARCHAR2(60), "
                        "CONSTRAINT PK_TESTE_BASE PRIMARY KEY (ID))"));
    upd.InsertSQL.Add(QStringLiteral("INSERT INTO KOLVA.TESTE_BASE (ID, NOME) VALUES (:ID, :NOME)"));
    upd.ModifySQL.Add(QStringLiteral("UPDATE KOLVA.TESTE_BASE SET NOME = :NOME WHERE ID = :OLD_ID"));
    upd.DeleteSQL.Add(QStringLiteral("DELETE FROM KOLVA.TESTE_BASE WHERE ID = :OLD_ID"));
    upd.DataSet = &lista;
    lista.Name = QStringLiteral("Q_Lista");
    lista.SQL.Add(QStringLiteral("SELECT ID, NOME FROM KOLVA.TESTE_BASE"));
    lista.SQL.Add(QStringLiteral("ORDER BY ID"));
    lista.CachedUpdates = true;
    lista.UpdateObject = &upd;
    fonte.SetDataSet(&lista);
  }
  void TearDown() override {
    lista.Close();
    ErpDbTest::TearDown();
  }
  long long linhas() { return one(QStringLiteral("SELECT COUNT(*) FROM KOLVA.TESTE_BASE")).toInt(); }

  db::TUpdateSQL upd;
  db::TQuery lista;
  db::TDataSource fonte;
};
