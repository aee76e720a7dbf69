#pragma once
// The statements a benchmark runs to lay out its rows, on the session's database.
#include <QString>

#include "platform/db/query.h"

inline void Executa(const QString& sql) {
  db::TQuery q;
  q.SQL.SetText(sql);
  q.ExecSQL();
}

inline long long Conta(const QString& sql) {
  db::TQuery q;
  q.SQL.SetText(sql);
  q.Open();
  return q.Fields(0).AsInteger();
}
