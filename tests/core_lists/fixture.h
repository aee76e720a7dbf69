#pragma once
// A fresh in-memory ERP database with "Data_Base" attached, a table of people with names that carry
// accents and apostrophes, a list query over it with cached updates, and the window layer's script.
#include <gtest/gtest.h>

#include <memory>

#include "erpdb/erpdb.h"
#include "erpdb/sql_bases.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/ui/testkit.h"

class ListsFixture : public ui::testkit::UiTest {
 protected:
  void SetUp() override {
    handle = erpdb::Open();
    erpdb::RegisterBases(handle);
    database = std::make_unique<db::TDatabase>();
    database->SetDatabaseName(QStringLiteral("Data_Base"));
    database->SetHandle(handle);
    exec(QStringLiteral("CREATE TABLE KOLVA.TESTE_LISTA (ID NUMBER(10) NOT NULL, NOME VARCHAR2(60), DATA DATE, "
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
    database.reset();
    erpdb::Close(handle);
  }
  void exec(const QString& sql) {
    db::TQuery q;
    q.SQL.Add(sql);
    q.ExecSQL();
  }
  rtl::Variant one(const QString& sql) {
    db::TQuery q;
    q.SQL.Add(sql);
    q.Open();
    return q.IsEmpty() ? rtl::Variant() : q.Fields(0).Value();
  }

  sqlite3* handle = nullptr;
  std::unique_ptr<db::TDatabase> database;
  db::TUpdateSQL upd;
  db::TQuery lista;
  db::TDataSource fonte;
};
