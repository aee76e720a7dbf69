#pragma once
// Anonymous blocks, parsed: the tokens of the block's text and the tree of its statements.
// SQL statements and expressions stay token ranges of the text; the runner rebuilds their SQL
// with the block's variables turned into binds each time it runs them.
#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace db::adapter::plsql {

enum class Tok { Word, QuotedWord, String, Number, Bind, Op, End };

struct Token {
  Tok kind = Tok::End;
  QString text;  // Word: upper-case; QuotedWord: as quoted; String: the value; Bind: upper-case name; Op: itself
  int pos = 0;   // where it stands in the source
  int len = 0;
  int end() const { return pos + len; }
};

// Splits a block into tokens (comments dropped, the gaps between tokens keep them). The last
// token is Tok::End. Throws EDatabaseError on an unterminated literal or comment.
std::vector<Token> Tokenize(const QString& src);

// Reserved words of SQL and PL/SQL that never name a variable.
bool IsReserved(const QString& upperWord);

struct Range {
  int b = 0, e = 0;  // tokens [b, e)
  bool empty() const { return b >= e; }
  int size() const { return e - b; }
};

enum class VarKind { Any, Number, Integer, Varchar, Char, Date, Boolean };
struct VarType {
  VarKind kind = VarKind::Any;
  int size = 0;                   // VARCHAR2(n), CHAR(n)
  int precision = 0, scale = -1;  // NUMBER(p, s); 0 / -1 when not given
};

// How a token of a SQL statement is used there.
enum class Role : char { Operand, Keyword, Table, Alias, Column, Skipped };

struct SqlInfo {
  Range range;                 // the statement, without its ";"
  Range skip;                  // tokens left out of the SQL (the INTO list of SELECT INTO, RETURNING ... INTO)
  std::vector<Role> roles;     // one per token of range
  std::vector<QString> tables; // names of tables and views the statement reads or writes, as written
  std::vector<QString> aliases;  // upper-case table aliases and last parts of table names
  Role role(int tok) const { return roles[tok - range.b]; }
};

enum class DeclKind { Var, Exception, Cursor, RowType };

struct Decl {
  QString name;
  VarType type;
  bool constant = false, notNull = false;
  Range init;  // empty: no initial value
  int tok = 0;
  DeclKind kind = DeclKind::Var;
  int exceptionCode = 0;     // Exception: the error it stands for (PRAGMA EXCEPTION_INIT), 0 for its own
  SqlInfo query;             // Cursor: its query
  std::vector<Decl> params;  // Cursor: its parameters (a default in init)
  QString rowtypeOf;         // RowType: the table (as written) or the cursor whose row it takes
  bool rowtypeCursor = false;
};

// A place a value can be written to: a variable of the block, a field of a record, a whole record
// (the row goes to its fields in their order) or one of the block's binds.
struct Ref {
  bool bind = false;
  QString name;
  QString field;        // a record's field
  bool record = false;  // the whole record
};

// A user-declared exception as a handler or a RAISE names it: its declaration and the error it
// stands for (0: its own).
struct UserException {
  int id = -1;
  int code = 0;
};

struct Stmt;
using Stmts = std::vector<std::unique_ptr<Stmt>>;

struct Handler {
  std::vector<QString> names;         // predefined exception names; "OTHERS"
  std::vector<UserException> users;  // the user-declared ones
  Stmts body;
};

struct BlockNode {
  std::vector<Decl> decls;
  Stmts body;
  std::vector<Handler> handlers;
  bool hasExceptionPart = false;
};

enum class StmtKind {
  Null, Assign, If, ForQuery, ForRange, Block, Dml, SelectInto, Call, Commit, Rollback, Raise, RaiseAppError,
  While, Loop, Exit, Continue, Open, Fetch, Close, ForCursor, Savepoint, RollbackTo
};

struct Stmt {
  StmtKind kind = StmtKind::Null;
  int tok = 0;  // first token
  // Assign: target := expr
  Ref target;
  Range expr;
  // If: branches (condition, statements), then ELSE
  std::vector<std::pair<Range, Stmts>> branches;
  Stmts elseBody;
  // ForQuery / ForRange
  QString loopVar;
  Range lo, hi;
  bool reverse = false;
  Stmts body;
  // Dml, SelectInto, ForQuery
  SqlInfo sql;
  std::vector<Ref> into;
  // Block
  std::unique_ptr<BlockNode> block;
  // Call: name (as written), arguments; argRef[i] set when argument i is a plain variable or bind
  QString procName;
  std::vector<Range> args;
  std::vector<QString> argNames;  // per argument: the parameter it names ("P_X => v"), else empty
  std::vector<std::pair<bool, Ref>> argRefs;
  // Raise: exception name (empty: re-raise the one being handled), or the user-declared one
  QString exceptionName;
  UserException user;
  // Open, Fetch, Close, ForCursor: the cursor is procName (with args); Savepoint, RollbackTo: the
  // savepoint is procName. While, Exit, Continue: the condition is expr (Exit, Continue: may be empty).
  // Dml with RETURNING ... INTO: the targets are into, the INTO list is the statement's skip.
};

struct Program {
  QString source;
  std::vector<Token> toks;
  BlockNode root;
  std::vector<QString> binds;  // upper-case names of the block's binds, each once
};

// Parses a block. Constructs outside the supported subset fail with
// EDatabaseError("PLS-00103: unsupported construct: <text>"), syntax errors with
// "PLS-00103: Encountered the symbol ...", undeclared targets with "PLS-00201: ...".
std::shared_ptr<const Program> Parse(const QString& src);

// Error number that Oracle's client reports for a block that does not compile (ORA-06550).
constexpr int kCompileErrorCode = 6550;

}  // namespace db::adapter::plsql
