// SQL run on the handle as SQLite's own, beside the adapter: a TEMP trigger that refuses one row, so
// that a test can make a write fail half-way. ASSERT_TRUE(ExecutaNativo(handle, "...")).
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

inline ::testing::AssertionResult ExecutaNativo(sqlite3* handle, const char* sql) {
  char* erro = nullptr;
  if (sqlite3_exec(handle, sql, nullptr, nullptr, &erro) == SQLITE_OK) return ::testing::AssertionSuccess();
  ::testing::AssertionResult falha = ::testing::AssertionFailure() << (erro ? erro : "erro") << " em: " << sql;
  sqlite3_free(erro);
  return falha;
}
