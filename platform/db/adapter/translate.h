#pragma once
// Oracle SQL to SQLite: a tokenizer and a light parser that rewrites one statement.
#include <memory>
#include <string>

#include "platform/db/adapter/state.h"

namespace db::adapter {

// Adapts one Oracle statement (cached by its text on the handle's state). Throws rtl::EDatabaseError
// naming the construct it cannot adapt.
// dateBinds names the binds that hold dates (",D1,D2,", upper-case, without the colon; empty when
// none): they are typed DATE, so TO_CHAR, ||, TRUNC and date arithmetic treat them as dates. The
// cache key is the text and this signature.
std::shared_ptr<const Translation> Translate(HandleState* st, const std::string& oracleSql,
                                             const std::string& dateBinds = {});
// Without the cache (the benchmark measures this).
std::shared_ptr<const Translation> TranslateUncached(HandleState* st, const std::string& oracleSql,
                                                     const std::string& dateBinds = {});

// What a "SET ROLE role [IDENTIFIED BY password]" gives the session: the role's name (upper-case
// unless quoted) and the password's digest. Read from the raw text without tokenizing; nothing of a
// malformed rest is reported, so no error text can carry the password.
server::RoleSet ReadSetRole(const std::string& sql);

// Gives store triggers to the adapter's tables that native triggers write into (server.h).
void GuardWritesBelow(HandleState* st);

// Quotes an identifier for SQLite ("KOLVA_FIN.T" -> "\"KOLVA_FIN.T\"").
std::string Quote(const std::string& id);

}  // namespace db::adapter
