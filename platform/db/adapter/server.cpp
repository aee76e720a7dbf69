// The server side kept on the handle: server functions and procedures, session user and clock,
// and the script runner.
#include "platform/db/script.h"
#include "platform/db/server.h"

#include <sqlite3.h>

#include "platform/db/adapter/plsql.h"
#include "platform/db/adapter/state.h"
#include "platform/db/adapter/translate.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace db::server {

namespace {

using adapter::FunctionEntry;
using adapter::HandleState;

// "KOLVA.F@MASTER" -> "MASTER:KOLVA.F"; upper-case.
std::string canonicalName(const QString& qualified) {
  std::string n = adapter::Upper(qualified.trimmed().toStdString());
  // Without an '@' the name is only trimmed and upper-cased. The cut is at the first '@', so the
  // link goes in front of a colon and the function's own name follows.
  size_t at = n.find('@');
  if (at != std::string::npos) n = n.substr(at + 1) + ":" + n.substr(0, at);
  return n;
}

// The one C callback behind all functions registered here: SQLite hands back the FunctionEntry
// given at registration, which tells which C++ function to call. No exception may leave it, since
// the caller is SQLite's C code, so both handlers turn one into an SQL error.
void trampoline(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto* f = static_cast<FunctionEntry*>(sqlite3_user_data(ctx));
  std::vector<Variant> args;
  args.reserve(static_cast<size_t>(argc));
  // Arguments past the declared parameters, or all of them when only an arity was registered, are
  // read as Unknown. The declared type matters for a floating value: only DateTime makes
  // ArgumentOf read it as a date.
  for (int k = 0; k < argc; ++k) args.push_back(adapter::ArgumentOf(argv[k], k < static_cast<int>(f->params.size()) ? f->params[static_cast<size_t>(k)].type : ColumnType::Unknown));
  try {
    Variant result = f->fn(sqlite3_context_db_handle(ctx), args);
    // A plain float from a function declared as DateTime is retagged here, so that SetResult
    // converts it with StoredDate instead of storing the raw number.
    if (f->resultType == ColumnType::DateTime && result.type() == Variant::Type::Float) result = Variant::fromDateTime(result.toFloat());
    adapter::SetResult(ctx, result);
  } catch (const rtl::EDatabaseError& e) {
    // SQLite's error result carries only the text, so the Oracle error number is left in the
    // handle's state beside it.
    f->state->setPending(e.message().toStdString(), e.oraCode());
    sqlite3_result_error(ctx, e.what(), -1);
  } catch (const std::exception& e) {
    f->state->setPending(e.what(), 0);
    sqlite3_result_error(ctx, e.what(), -1);
  }
}

}  // namespace

void RegisterFunction(sqlite3* handle, const QString& qualifiedName, int arity, ColumnType resultType, Function fn) {
  HandleState* st = adapter::StateOf(handle);
  std::string name = canonicalName(qualifiedName);
  auto entry = std::make_unique<FunctionEntry>();
  entry->name = name;
  entry->arity = arity;
  entry->resultType = resultType;
  entry->fn = std::move(fn);
  entry->state = st;
  // SQLite keeps the bare entry pointer and gets no destructor for it, so the entry must live on
  // in the state's list. If registration fails, the unique_ptr frees it during the throw.
  int rc = sqlite3_create_function_v2(handle, name.c_str(), arity, SQLITE_UTF8, entry.get(), trampoline, nullptr,
                                      nullptr, nullptr);
  if (rc != SQLITE_OK)
    throw rtl::EDatabaseError("Cannot register the server function " + qualifiedName + ": " +
                                  QString::fromUtf8(sqlite3_errmsg(handle)),
                              0);
  auto& list = st->functions[name];
  // Keep the replaced entry alive: a running statement may still hold it.
  list.push_back(std::move(entry));
  st->invalidate();
}

void RegisterFunction(sqlite3* handle, const QString& qualifiedName, std::vector<ProcParam> params,
                      ColumnType resultType, Function fn) {
  // Counted before params is moved into the entry below.
  int arity = static_cast<int>(params.size());
  RegisterFunction(handle, qualifiedName, arity, resultType, std::move(fn));
  HandleState* st = adapter::StateOf(handle);
  // The call above appended its entry last, so back() is the one just registered, whatever other
  // arities share the name.
  FunctionEntry* e = st->functions[canonicalName(qualifiedName)].back().get();
  e->params = std::move(params);
  e->named = true;
}

void RegisterTableFunction(sqlite3* handle, const QString& qualifiedName, std::vector<ProcParam> params,
                           std::vector<ColumnInfo> columns, TableFunction fn) {
  HandleState* st = adapter::StateOf(handle);
  auto e = std::make_unique<adapter::TableFunctionEntry>();
  e->name = canonicalName(qualifiedName);
  e->params = std::move(params);
  // Column types pass through FromColumnInfo: an Integer without a precision becomes NUMBER with
  // precision 38 and scale 0.
  for (const auto& c : columns)
    e->columns.push_back({adapter::Upper(c.name.trimmed().toStdString()), adapter::FromColumnInfo(c)});
  e->fn = std::move(fn);
  e->state = st;
  adapter::RegisterTableFunction(st, std::move(e));
  st->invalidate();
}

void RegisterProcedure(sqlite3* handle, const QString& qualifiedName, std::vector<ProcParam> params, Procedure fn) {
  HandleState* st = adapter::StateOf(handle);
  auto p = std::make_unique<adapter::ProcedureEntry>();
  p->name = canonicalName(qualifiedName);
  p->params = std::move(params);
  p->fn = std::move(fn);
  // The move happens in the assignment itself, after p->name has served as the key. Unlike
  // functions, procedures have one entry per name: a second registration replaces the first,
  // whatever its parameters.
  st->procedures[p->name] = std::move(p);
  st->invalidate();
}

void SetSessionUser(sqlite3* handle, const QString& user, long long uid) {
  HandleState* st = adapter::StateOf(handle);
  st->user = adapter::Upper(user.trimmed().toStdString());
  st->uid = uid;
  st->invalidate();
}

QString SessionUser(sqlite3* handle) { return QString::fromStdString(adapter::StateOf(handle)->user); }

void SetDatabaseLinkUser(sqlite3* handle, const QString& link, const QString& user) {
  HandleState* st = adapter::StateOf(handle);
  st->linkUsers[adapter::Upper(link.trimmed().toStdString())] = adapter::Upper(user.trimmed().toStdString());
  st->invalidate();
}

void SetDatabaseLinkAvailable(sqlite3* handle, const QString& link, bool available) {
  HandleState* st = adapter::StateOf(handle);
  std::string name = adapter::Upper(link.trimmed().toStdString());
  // Only broken links are recorded, so a link never mentioned here counts as available.
  if (available)
    st->brokenLinks.erase(name);
  else
    st->brokenLinks.insert(name);
  st->invalidate();
}

// The offset is in days and is added to the local clock by ServerNow: 0.5 puts the server 12 hours
// ahead.
void SetServerClockOffset(sqlite3* handle, double days) { adapter::StateOf(handle)->clockOffset = days; }

std::vector<RoleSet> SessionRoles(sqlite3* handle) { return adapter::StateOf(handle)->roles; }

rtl::TDateTime ServerNow(sqlite3* handle) { return rtl::Now() + adapter::StateOf(handle)->clockOffset; }

// SQLite runs the step for every connection the process opens from now on, not for those already
// open; adding the same step twice has no further effect.
void AddConnectStep(ConnectStep step) { sqlite3_auto_extension(reinterpret_cast<void (*)()>(step)); }

void OnClose(sqlite3* handle, void (*step)(sqlite3*, void*), void* data) {
  HandleState* st = adapter::StateOf(handle);
  // A step counts as known only with the same data, so one function may be queued for several
  // objects. CloseHandle runs the steps in the order they were added.
  for (const auto& s : st->closeSteps)
    if (s.first == step && s.second == data) return;
  st->closeSteps.emplace_back(step, data);
}

void CloseHandle(sqlite3* handle) { adapter::CloseHandle(handle); }

void GuardWritesBelow(sqlite3* handle) { adapter::GuardWritesBelow(adapter::StateOf(handle)); }

void RunScript(sqlite3* handle, const QString& script) {
  auto engine = AttachEngine(handle);
  RunScript(*engine, script);
}

void RunScriptAtomically(sqlite3* handle, const QString& script, const std::function<void()>& atEnd) {
  auto engine = AttachEngine(handle);
  adapter::HandleState* st = adapter::StateOf(handle);
  // Started outside the try: if this fails, there is nothing to roll back and the flag is still
  // unset.
  engine->startTransaction();
  st->ddlInTransaction = true;
  try {
    RunScript(*engine, script);
    // Runs before the commit, so an exception from atEnd undoes the whole script too.
    if (atEnd) atEnd();
    st->ddlInTransaction = false;
    engine->commit();
  } catch (...) {
    st->ddlInTransaction = false;
    // A failing rollback is swallowed so that the rethrow below still reports the error that
    // stopped the script.
    try {
      engine->rollback();
    } catch (...) {
    }
    st->invalidate();   // the names the script made are gone again
    throw;
  }
}

void RunScript(Engine& engine, const QString& script) {
  // (made once: a pattern is compiled when first used, and a script of the ERP database has hundreds
  // of statements)
  static const QRegularExpression lineEnds(QStringLiteral("\r\n|\n|\r"));
  static const QRegularExpression blockComment(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression lineComment(QStringLiteral("--[^\n]*"));
  // Lines are joined again with '\n' alone, which the line comment pattern relies on to find its
  // end.
  QStringList lines = script.split(lineEnds);
  QString current;
  auto flush = [&](bool block) {
    QString text = current.trimmed();
    current.clear();
    if (text.isEmpty()) return;
    // A block keeps its last ';', which belongs to its END; a plain statement is passed on without
    // it.
    if (!block && text.endsWith(';')) text.chop(1);
    // only comments?
    QString probe = text;
    // The comments are removed from the probe only; the engine gets the text with them.
    probe.remove(blockComment);
    probe.remove(lineComment);
    if (probe.trimmed().isEmpty()) return;
    engine.execute(text, {});
  };
  for (const QString& line : lines) {
    QString t = line.trimmed();
    // Tested with the new line included, since that line may be the one that opens the block.
    // Inside a block a ';' ends nothing: "BEGIN", "X := 1;", "END;", "/" reach the engine as one
    // text of three lines.
    bool inBlock = adapter::IsAnonymousBlock(current + line);
    if (t == "/") {
      flush(true);
      continue;
    }
    current += line + '\n';
    // Only a ';' at the end of the line closes a statement; one in mid-line leaves the text open.
    if (!inBlock && t.endsWith(';')) flush(false);
  }
  // The last statement or block may end with the script, without ';' or "/".
  flush(adapter::IsAnonymousBlock(current));
}

}  // namespace db::server
