#pragma once
// A held transaction of a connection: everything the connection writes until it ends is one
// transaction, which EndHeld commits or rolls back whole. Meanwhile the connection's
// startTransaction, commit, rollback and inTransaction work on a savepoint of it, so code that runs
// its own transactions inside keeps its steps whole and can take one back, but commits nothing for
// good. It takes the write lock at once (as startTransaction) and refuses to start while a
// transaction is open. The handle's state carries it, so every engine on the handle sees it.
#include "platform/db/engine.h"

namespace db {

// `work`: what holds the transaction, as the clerks call it ("o assistente de devolução"). On a
// database file, whose write lock the hold keeps, it is registered beside the file with the session's
// user, the station and the time it began, so that another desk whose write waits for the file in
// vain is told in its ORA-00054 which open work holds it (adapter/state.h, OpenWorkOn). The entry
// goes when the hold ends, and one left by a process that died is never read as current.
void HoldTransaction(Engine& e, const QString& work = QString());
void EndHeld(Engine& e, bool commit);
bool Held(const Engine& e);

}  // namespace db
