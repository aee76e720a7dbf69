#pragma once
// A fresh in-memory ERP database with "Data_Base" attached, a table of people with names that carry
// accents and apostrophes, a list query over it with cached updates, and the window layer's script.
#include "tests/common/erp_test_db.h"

class ListsFixture : public ErpDbTest {
 protected:
  void SetUp() override {
    ErpDbTest::SetUp();
    ddl(QStringLiteral("CREATE TABLE KOLVA.TESTE_LISTA (ID NUMBER(10) NOT NULL, NOME VARCHAR2(60), DATA DATE, "
                        "VALOR NUMBER(12,2), CONSTRAINT PK_TESTE_LISTA PRIMARY KEY (ID))"));
    const char* nomes[] = {"Ana Souza", "ANA LIMA", "João d'Ávila", "josé prado", "Pedro O'Neil"};
    for (int i = 0; i < 5; ++i)
      exec(QStringLiteral("INSERT INTO KOLVA.TESTE_LISTA (ID, NOME, DATA, VALOR) VALUES (%1, '%2', "
                          "TO_DATE('%3/01/2026', 'DD/MM/YYYY'), %4)")
               .arg(i + 1)
               .arg(QString::fromUtf8(nomes[i]).replace(QLatin1Char('\''), QStringLiteral("''")))
               .arg(10 + i)
               .arg(100.5 * (i + 1)));
    upd.ModifySQL.Add(QStringLiteral("UPDATE KOLVA.TESTE_LISTA SET NOME = :NOME, VALOR = :VALOR WHERE ID = :OLD_ID"));
    upd.InsertSQL.Add(QStringLiteral("INSERT INTO KOLVA.TESTE_LISTA (ID, NOME, VALOR) VALUES (:ID, :NOME, :VALOR)"));
    upd.DeleteSQL.Add(QStringLiteral("DELETE FROM KOLVA.TESTE_LISTA WHERE ID = :OLD_ID"));
    upd.DataSet = &lista;
    lista.Name = QStringLiteral("Q_Lista");
    lista.SQL.Add(QStringLiteral("SELECT ID, NOME, DATA, VALOR FROM KOLVA.TESTE_LISTA"));
    lista.CachedUpdates = true;
    lista.UpdateObject = &upd;
    fonte.SetDataSet(&lista);
  }
  void TearDown() override {
    lista.Close();
    ErpDbTest::TearDown();
  }

  db::TUpdateSQL upd;
  db::TQuery lista;
  db::TDataSource fonte;
};
