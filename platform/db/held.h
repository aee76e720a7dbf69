#pragma once
// A held transaction of a connection: everything the connection writes until it ends is one
// transaction, which EndHeld commits or rolls back whole. Meanwhile the connection's
// startTransaction, commit, rollback and inTransaction work on a savepoint of it, so code that runs
// its own transactions inside keeps its steps whole and can take one back, but commits nothing for
// good. It takes the write lock at once (as startTransaction) and refuses to start while a
// transaction is open. The handle's state carries it, so every engine on the handle sees it.
#include "platform/db/engine.h"

namespace db {

void HoldTransaction(Engine& e);
void EndHeld(Engine& e, bool commit);
bool Held(const Engine& e);

}  // namespace db
