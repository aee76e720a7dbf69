// Tokenizer and parser of anonymous blocks.
#include <QHash>
#include <QSet>
#include <map>

#include "platform/db/adapter/plsql_parse.h"
#include "platform/rtl/exceptions.h"

namespace db::adapter::plsql {

namespace {

// Turns the text of a block into a Program in two passes, without running anything. Tokenize cuts
// the source into tokens that remember their position; then Parser, a recursive-descent parser,
// walks them with one index, i_, and builds the tree of declarations, statements and handlers.
// Names are entered in a stack of scopes as they are declared, so a variable, cursor or exception
// must be declared before a statement refers to it. Embedded SQL gets no tree: analyzeSql tags its
// tokens with roles. The first error throws from CompileError, so no partial result is returned.
[[noreturn]] void CompileError(const QString& text) { throw rtl::EDatabaseError(text, kCompileErrorCode); }

bool IsIdentStart(QChar c) { return c.isLetter() || c == u'_'; }
// A digit, $ or # may continue a name but not start one, so V$SESSION is a single word. Binds
// apply this wider test to their first character as well, which is what lets :1 through.
bool IsIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

}  // namespace

// Expects upper-case text, as Tokenize produces for unquoted words. isName uses the set to refuse
// keywords as names, and analyzeSql uses it to tell keywords from operands. Words such as OPEN,
// FETCH, CONTINUE and SAVEPOINT are not listed, so they can still be variable names; parseStmt
// therefore looks for a following ":=" before it treats them as statements.
bool IsReserved(const QString& w) {
  static const QSet<QString> words = {
      "SELECT", "FROM",   "WHERE",  "AND",       "OR",       "NOT",   "NULL",    "IS",        "IN",
      "LIKE",   "BETWEEN", "CASE",  "WHEN",      "THEN",     "ELSE",  "END",     "EXISTS",    "DISTINCT",
      "UNIQUE", "ALL",    "ANY",    "SOME",      "PRIOR",    "ESCAPE", "ASC",    "DESC",      "BY",
      "GROUP",  "ORDER",  "HAVING", "UNION",     "MINUS",    "INTERSECT", "INTO", "VALUES",   "SET",
      "UPDATE", "DELETE", "INSERT", "JOIN",      "INNER",    "LEFT",  "RIGHT",   "FULL",      "OUTER",
      "CROSS",  "NATURAL", "ON",    "USING",     "AS",       "WITH",  "CONNECT", "START",     "FOR",
      "RETURNING", "RETURN", "TABLE", "OVER",    "PARTITION", "NULLS", "BEGIN",  "DECLARE",   "EXCEPTION",
      "IF",     "ELSIF",  "LOOP",   "COMMIT",    "ROLLBACK", "RAISE", "TRUE",    "FALSE",     "MERGE",
      "ELSEIF", "WHILE",  "EXIT",   "GOTO"};
  return words.contains(w);
}

// Blanks and comments leave no token. Unquoted words and binds are upper-cased here, so later
// comparisons and scope lookups need no case folding, while quoted names keep their spelling and
// become a separate kind.
std::vector<Token> Tokenize(const QString& s) {
  std::vector<Token> out;
  const int n = s.size();
  int i = 0;
  // pos and len describe the spelling in the source, with quotes and prefixes, whereas text holds
  // the decoded value. Later code cuts names and messages from the source by these positions, so
  // both must stay exact.
  auto push = [&](Tok k, QString text, int pos, int len) { out.push_back(Token{k, std::move(text), pos, len}); };
  while (i < n) {
    const QChar c = s[i];
    if (c.isSpace()) { ++i; continue; }
    if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
      while (i < n && s[i] != u'\n') ++i;
      continue;
    }
    if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
      const int e = s.indexOf(QStringLiteral("*/"), i + 2);
      if (e < 0) CompileError(QStringLiteral("PLS-00103: Encountered the symbol \"end-of-file\" inside a comment"));
      i = e + 2;
      continue;
    }
    // start stays on the N of a national prefix while i may move past it below. The token's length
    // is measured from start, so the prefix is part of its source span but not of its value.
    const int start = i;
    // q'[...]' quoting (also nq'[...]', and N'...' below: national texts are texts here)
    if ((c == u'n' || c == u'N') && i + 3 < n && (s[i + 1] == u'q' || s[i + 1] == u'Q') && s[i + 2] == u'\'') ++i;
    else if ((c == u'n' || c == u'N') && i + 1 < n && s[i + 1] == u'\'') ++i;
    if ((s[i] == u'q' || s[i] == u'Q') && i + 2 < n && s[i + 1] == u'\'') {
      // The character after the quote chooses the delimiter. The four brackets close with their
      // counterpart; for example, q'!a!' closes with the same character that opened it.
      const QChar open = s[i + 2];
      QChar close = open;
      if (open == u'[') close = u']';
      else if (open == u'(') close = u')';
      else if (open == u'{') close = u'}';
      else if (open == u'<') close = u'>';
      // The text ends at the closing delimiter followed directly by a quote, so a lone quote
      // inside is plain content: q'[it's]' yields it's, because the inner quote does not follow a
      // "]".
      int j = i + 3;
      while (j + 1 < n && !(s[j] == close && s[j + 1] == u'\'')) ++j;
      if (j + 1 >= n) CompileError(QStringLiteral("PLS-00103: Encountered the symbol \"end-of-file\" inside a quoted text"));
      push(Tok::String, s.mid(i + 3, j - i - 3), start, j + 2 - start);
      i = j + 2;
      continue;
    }
    if (s[i] == u'\'') {
      QString v;
      int j = i + 1;
      for (;;) {
        if (j >= n) CompileError(QStringLiteral("PLS-00103: Encountered the symbol \"end-of-file\" inside a quoted text"));
        if (s[j] == u'\'') {
          // A doubled quote stands for one quote and does not end the text: 'it''s' yields it's,
          // and '''' yields a single quote. The bounds test comes first because the closing quote
          // may be the last character of the source.
          if (j + 1 < n && s[j + 1] == u'\'') { v += u'\''; j += 2; continue; }
          break;
        }
        v += s[j++];
      }
      push(Tok::String, v, start, j + 1 - start);
      i = j + 1;
      continue;
    }
    if (c == u'"') {
      const int e = s.indexOf(u'"', i + 1);
      if (e < 0) CompileError(QStringLiteral("PLS-00103: Encountered the symbol \"end-of-file\" inside a quoted name"));
      // The name keeps its letter case and is marked QuotedWord, so isWord never matches it: "END"
      // in double quotes is a name, not the end of a block.
      push(Tok::QuotedWord, s.mid(i + 1, e - i - 1), start, e + 1 - start);
      i = e + 1;
      continue;
    }
    if (IsIdentStart(c)) {
      int j = i + 1;
      while (j < n && IsIdentChar(s[j])) ++j;
      push(Tok::Word, s.mid(i, j - i).toUpper(), start, j - start);
      i = j;
      continue;
    }
    if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
      int j = i;
      while (j < n && s[j].isDigit()) ++j;
      // A point followed by another point belongs to the range operator, not to the number.
      // Without this test 1..10 would be read as "1." and ".10"; with it the tokens are 1, ".."
      // and 10.
      if (j < n && s[j] == u'.' && !(j + 1 < n && s[j + 1] == u'.')) {
        ++j;
        while (j < n && s[j].isDigit()) ++j;
      }
      if (j < n && (s[j] == u'e' || s[j] == u'E')) {
        int k = j + 1;
        if (k < n && (s[k] == u'+' || s[k] == u'-')) ++k;
        // The exponent is taken only when a digit follows the letter and its optional sign. Thus
        // 1e5 and 1e-5 are single numbers, while in 1else the number ends after 1 and ELSE becomes
        // a word.
        if (k < n && s[k].isDigit()) {
          j = k;
          while (j < n && s[j].isDigit()) ++j;
        }
      }
      push(Tok::Number, s.mid(i, j - i), start, j - start);
      i = j;
      continue;
    }
    // The character after the colon decides: ":=" is left for the operator table below, while
    // ":name" and ":1" become binds. The stored text drops the colon and is upper-cased, so :id
    // and :ID are the same bind.
    if (c == u':' && i + 1 < n && (IsIdentChar(s[i + 1]))) {
      int j = i + 1;
      while (j < n && IsIdentChar(s[j])) ++j;
      push(Tok::Bind, s.mid(i + 1, j - i - 1).toUpper(), start, j - start);
      i = j;
      continue;
    }
    // Pairs are tried before single characters. Otherwise ":=" or ".." would be split in two, and
    // the parser, which compares whole operator texts, would find neither assignments nor ranges.
    static const char* const two[] = {":=", "=>", "..", "||", "<=", ">=", "<>", "!=", "^=", "**", "<<", ">>"};
    bool matched = false;
    for (const char* op : two) {
      if (i + 1 < n && s[i] == QLatin1Char(op[0]) && s[i + 1] == QLatin1Char(op[1])) {
        push(Tok::Op, QString::fromLatin1(op), start, 2);
        i += 2;
        matched = true;
        break;
      }
    }
    if (matched) continue;
    push(Tok::Op, QString(c), start, 1);
    ++i;
  }
  // The closing End token has the position of the end of the text and no length. Loops in the
  // parser stop on it, and it matches no word or operator, so looking one token past a real token
  // stays in range.
  out.push_back(Token{Tok::End, QString(), n, 0});
  return out;
}

namespace {

// The kind decides what a name may be used for: target() assigns to Var and to Record with its
// fields, and refuses Const, LoopIndex, Exception and Cursor. cursorAt() and exceptionAt() each
// accept their own kind.
enum class NameKind { Var, Const, Record, LoopIndex, Exception, Cursor };
// What a scope knows of one name. The loop variables are entered with a kind alone, so their id
// stays -1; parseDecl and parseCursor store the declaration's first token, which tells apart equal
// names declared in different blocks.
struct NameInfo {
  NameKind kind = NameKind::Var;
  int id = -1;    // Exception, Cursor: the declaration's first token
  int code = 0;   // Exception: the error it stands for
};

// Each parse method starts with i_ on its first token and leaves it just after the last token it
// consumed. The scan helpers differ: they stop on the delimiter, and the caller consumes it.
class Parser {
 public:
  // Keeps references to the Program and its tokens and fills the Program in place. The tokens must
  // be complete before parsing starts, and the Program must outlive the parser.
  Parser(Program& p) : p_(p), t_(p.toks) {}

  void parseTop() {
    if (!isWord(i_, "DECLARE") && !isWord(i_, "BEGIN")) syntax(i_, "BEGIN");
    // parseBlockInto writes declarations into the innermost scope but opens none itself, so its
    // callers push a scope before the call and pop it afterwards.
    scopes_.emplace_back();
    parseBlockInto(p_.root);
    scopes_.pop_back();
    // A trailing "/" as SQL*Plus writes it is allowed.
    if (isOp(i_, "/")) ++i_;
    if (t_[i_].kind != Tok::End) syntax(i_, "end-of-file");
  }

 private:
  Program& p_;
  std::vector<Token>& t_;
  int i_ = 0;
  // One map for each open block or FOR loop, innermost last. A name may hide one from an outer
  // scope; the duplicate checks look at the last map alone.
  std::vector<std::map<QString, NameInfo>> scopes_;
  // Upper-case bind names already listed in Program::binds, so that a bind used several times is
  // listed once.
  QSet<QString> bindSeen_;
  // The number of loops around the current statement. EXIT and CONTINUE are refused when it is
  // zero, so every loop form raises it around its body and lowers it again.
  int loopDepth_ = 0;

  // ---- token helpers
  bool isWord(int k, const char* w) const { return t_[k].kind == Tok::Word && t_[k].text == QLatin1String(w); }
  bool isOp(int k, const char* o) const { return t_[k].kind == Tok::Op && t_[k].text == QLatin1String(o); }
  // A double-quoted word is accepted whatever it spells, since quoting is how a reserved word
  // becomes usable as a name.
  bool isName(int k) const {
    return (t_[k].kind == Tok::Word && !IsReserved(t_[k].text)) || t_[k].kind == Tok::QuotedWord;
  }
  // Returns the source spelling rather than the upper-cased token text, so messages show a name as
  // it was written.
  QString describe(int k) const {
    if (t_[k].kind == Tok::End) return QStringLiteral("end-of-file");
    return p_.source.mid(t_[k].pos, t_[k].len);
  }
  [[noreturn]] void syntax(int k, const QString& expected) const {
    CompileError(QStringLiteral("PLS-00103: Encountered the symbol \"%1\" when expecting \"%2\"").arg(describe(k), expected));
  }
  void expectWord(const char* w) {
    if (!isWord(i_, w)) syntax(i_, QString::fromLatin1(w));
    ++i_;
  }
  void expectOp(const char* o) {
    if (!isOp(i_, o)) syntax(i_, QString::fromLatin1(o));
    ++i_;
  }
  // Works on tokens, so a semicolon inside a quoted text or a comment cannot end the statement
  // early. It returns the End token's index when there is none, which callers that need a
  // semicolon must test for.
  int findSemicolon(int from) const {
    int k = from;
    while (t_[k].kind != Tok::End && !isOp(k, ";")) ++k;
    return k;
  }
  // A construct outside the subset, named (never quoted: the statement's text stays out of the message).
  [[noreturn]] void unsupported(int k, const QString& what = QString()) const {
    CompileError(QStringLiteral("PLS-00103: unsupported construct: %1").arg(what.isEmpty() ? constructAt(k) : what));
  }
  // The name of the construct that begins at token k.
  QString constructAt(int k) const {
    // Keyed by the upper-case first word of the statement or declaration. A word without an entry
    // falls to the general "statement beginning with" wording below.
    static const QHash<QString, QString> names = {
        {"WHILE", "WHILE loop"},         {"LOOP", "LOOP"},
        {"EXECUTE", "EXECUTE IMMEDIATE"}, {"OPEN", "OPEN of a cursor"},
        {"FETCH", "FETCH of a cursor"},  {"CLOSE", "CLOSE of a cursor"},
        {"CURSOR", "named cursor"},      {"TYPE", "TYPE declaration"},
        {"SUBTYPE", "SUBTYPE declaration"}, {"PRAGMA", "PRAGMA"},
        {"PROCEDURE", "local procedure"}, {"FUNCTION", "local function"},
        {"GOTO", "GOTO"},                {"EXIT", "EXIT"},
        {"CONTINUE", "CONTINUE"},        {"PIPE", "PIPE ROW"},
        {"FORALL", "FORALL"},            {"CALL", "CALL"},
        {"SET", "SET"},                  {"SAVEPOINT", "SAVEPOINT"},
        {"LOCK", "LOCK TABLE"},          {"MERGE", "MERGE statement"},
        {"CASE", "CASE statement"},      {"RETURN", "RETURN"},
        {"COMMIT", "COMMIT option"},     {"ROLLBACK", "ROLLBACK option"},
    };
    const Token& tk = t_[k];
    if (tk.kind == Tok::Word) {
      auto it = names.constFind(tk.text);
      if (it != names.constEnd()) return *it;
      return QStringLiteral("statement beginning with %1").arg(tk.text);
    }
    if (tk.kind == Tok::Op && tk.text == QLatin1String("<<")) return QStringLiteral("label");
    if (tk.kind == Tok::Bind) return QStringLiteral("bind variable used as a statement");
    return describe(k);
  }
  QString nameText(int k) const { return t_[k].text; }

  // ---- scopes
  const NameInfo* lookup(const QString& name) const {
    // Searches from the innermost scope outward, so a local name hides an outer one. The result
    // points into the scope's map and must not be kept once that scope is popped.
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
      auto f = it->find(name);
      if (f != it->end()) return &f->second;
    }
    return nullptr;
  }
  // Adds binds in the order the ranges are handed in, which is not quite source order: for ":a :=
  // :b" the expression is scanned first and the target noted afterwards, giving B, A.
  void noteBinds(Range r) {
    for (int k = r.b; k < r.e; ++k)
      if (t_[k].kind == Tok::Bind && !bindSeen_.contains(t_[k].text)) {
        bindSeen_.insert(t_[k].text);
        p_.binds.push_back(t_[k].text);
      }
  }
  // A target of an assignment or INTO list at token k (one token).
  Ref target(int k) {
    // A bind needs no declaration, so it is accepted without a lookup. The remaining targets must
    // be names visible in some open scope.
    if (t_[k].kind == Tok::Bind) return Ref{true, t_[k].text, {}, false};
    if (!isName(k)) syntax(k, "identifier");
    const NameInfo* nk = lookup(nameText(k));
    if (!nk) CompileError(QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(describe(k)));
    // A record followed by a point and a word is a single field, such as r.name, and spans three
    // tokens. The field is not checked against the row's columns here, because nothing in the
    // parser knows them.
    if (nk->kind == NameKind::Record && isOp(k + 1, ".") && (t_[k + 2].kind == Tok::Word || t_[k + 2].kind == Tok::QuotedWord))
      return Ref{false, nameText(k), t_[k + 2].text, false};
    // The record flag marks the whole row as the target. intoList uses it to refuse a record mixed
    // with other targets.
    if (nk->kind == NameKind::Record) return Ref{false, nameText(k), QString(), true};
    if (nk->kind != NameKind::Var)
      CompileError(QStringLiteral("PLS-00363: expression '%1' cannot be used as an assignment target").arg(describe(k)));
    return Ref{false, nameText(k), {}, false};
  }
  // The number of tokens a target written at k takes (a record's field: three).
  int targetSize(const Ref& r) const { return r.field.isEmpty() ? 1 : 3; }
  // The targets of an INTO list from token k, before `end` (a record alone, or variables, fields and
  // binds); returns the token after the list.
  int intoList(int k, int end, std::vector<Ref>& into, const char* expected) {
    for (;;) {
      // Catches an empty list as well as one that ends in a comma, before target() could read past
      // the statement. The caller names what should have come next, for example FROM in a SELECT.
      if (k >= end) syntax(k, QString::fromLatin1(expected));
      into.push_back(target(k));
      k += targetSize(into.back());
      if (isOp(k, ",")) { ++k; continue; }
      break;
    }
    // A record receives the whole row, so it must be the sole target: INTO r is accepted, INTO r,
    // x is not. Fields such as INTO r.a, x carry no record flag and may be mixed freely.
    if (into.size() > 1)
      for (const Ref& r : into)
        if (r.record) CompileError(QStringLiteral("PLS-00494: coercion into multiple record targets not supported"));
    return k;
  }
  // The cursor named at k.
  const NameInfo& cursorAt(int k) const {
    if (!isName(k)) syntax(k, "identifier");
    const NameInfo* nk = lookup(nameText(k));
    if (!nk) CompileError(QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(describe(k)));
    if (nk->kind != NameKind::Cursor) CompileError(QStringLiteral("PLS-00456: item '%1' is not a cursor").arg(describe(k)));
    return *nk;
  }
  // The exception named at k: a predefined one (user.id < 0) or one the blocks declare.
  UserException exceptionAt(int k) const {
    static const QSet<QString> known = {"NO_DATA_FOUND", "TOO_MANY_ROWS", "DUP_VAL_ON_INDEX", "ZERO_DIVIDE",
                                        "VALUE_ERROR",   "INVALID_NUMBER"};
    if (t_[k].kind == Tok::Word || t_[k].kind == Tok::QuotedWord) {
      // Declared names are looked up first, so a block's own exception hides a predefined one of
      // the same name. A quoted word can match a declared exception but not the predefined list.
      const NameInfo* nk = lookup(t_[k].text);
      if (nk && nk->kind == NameKind::Exception) return UserException{nk->id, nk->code};
      if (t_[k].kind == Tok::Word && known.contains(t_[k].text)) return UserException{};
    }
    CompileError(QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(describe(k)));
  }

  // Tokens from i_ up to (not including) the first token at nesting depth 0 for which stop() holds.
  template <class F>
  Range scanUntil(F stop, const QString& expected) {
    const int b = i_;
    // Parentheses and CASE expressions are counted separately, because both can contain tokens
    // that look like the end. In "IF CASE WHEN a THEN 1 ELSE 2 END = 1 THEN" the first THEN lies
    // inside the CASE and is passed over.
    int depth = 0, caseDepth = 0;
    for (;; ++i_) {
      const Token& tk = t_[i_];
      if (tk.kind == Tok::End) syntax(i_, expected);
      // stop() is asked before the token is counted, so a closing parenthesis at depth 0 can
      // itself be the end of an argument list. If stop() does not want it, the branch below
      // reports it as unbalanced.
      if (depth == 0 && caseDepth == 0 && stop(i_)) break;
      if (tk.kind == Tok::Op) {
        if (tk.text == u'(') ++depth;
        else if (tk.text == u')') {
          if (depth == 0) syntax(i_, expected);
          --depth;
        } else if (tk.text == u';') syntax(i_, expected);
      } else if (tk.kind == Tok::Word) {
        // END lowers the count only while a CASE is open, which keeps it from going negative on a
        // stray END.
        if (tk.text == QLatin1String("CASE")) ++caseDepth;
        else if (tk.text == QLatin1String("END") && caseDepth > 0) --caseDepth;
      }
    }
    Range r{b, i_};
    // An empty range is an error, so a missing condition, value or argument, as in "f(a,)", is
    // reported here and callers can rely on at least one token. i_ is left on the stop token.
    if (r.empty()) syntax(i_, expected);
    noteBinds(r);
    return r;
  }
  Range exprUntilSemicolon() { return scanUntil([&](int k) { return isOp(k, ";"); }, ";"); }

  // ---- blocks
  void parseBlockInto(BlockNode& blk) {
    // The declaration part is optional, but the statements are not. The same method serves the
    // outermost block and nested ones; since parseDecl enters names as it goes, later declarations
    // and the body already see the earlier ones.
    if (isWord(i_, "DECLARE")) {
      ++i_;
      while (!isWord(i_, "BEGIN")) {
        if (t_[i_].kind == Tok::End) syntax(i_, "BEGIN");
        if (isWord(i_, "PRAGMA") && isWord(i_ + 1, "EXCEPTION_INIT")) {
          parseExceptionInit(blk);
          continue;
        }
        blk.decls.push_back(parseDecl());
      }
    }
    expectWord("BEGIN");
    blk.body = parseStmts();
    if (isWord(i_, "EXCEPTION")) {
      blk.hasExceptionPart = true;
      ++i_;
      if (!isWord(i_, "WHEN")) syntax(i_, "WHEN");
      while (isWord(i_, "WHEN")) {
        ++i_;
        Handler h;
        for (;;) {
          if (t_[i_].kind != Tok::Word && t_[i_].kind != Tok::QuotedWord) syntax(i_, "exception name");
          const QString name = t_[i_].text;
          // OTHERS is tested before exceptionAt(), which knows only declared and predefined
          // exceptions and would report it as undeclared.
          if (isWord(i_, "OTHERS")) {
            h.names.push_back(name);
          } else {
            const UserException u = exceptionAt(i_);
            // A declared exception is kept with its token id and error code, a predefined one by
            // name alone. A handler such as "WHEN my_error OR NO_DATA_FOUND" therefore fills both
            // lists.
            if (u.id >= 0) h.users.push_back(u);
            else h.names.push_back(name);
          }
          ++i_;
          if (isWord(i_, "OR")) { ++i_; continue; }
          break;
        }
        expectWord("THEN");
        h.body = parseStmts();
        blk.handlers.push_back(std::move(h));
      }
    }
    expectWord("END");
    // A plain END must be followed directly by the semicolon; a name here would be a block label,
    // which is refused by name instead of as a general syntax error.
    if (isName(i_)) unsupported(i_ - 1, QStringLiteral("label after END"));
    expectOp(";");
  }

  // PRAGMA EXCEPTION_INIT(name, -nnnnn);: the exception declared above stands for that error.
  void parseExceptionInit(BlockNode& blk) {
    i_ += 2;
    expectOp("(");
    if (!isName(i_)) syntax(i_, "identifier");
    const QString name = nameText(i_);
    Decl* d = nullptr;
    for (Decl& x : blk.decls)
      if (x.name == name && x.kind == DeclKind::Exception) d = &x;
    if (!d) CompileError(QStringLiteral("PLS-00109: unknown exception name '%1' in PRAGMA EXCEPTION_INIT").arg(describe(i_)));
    ++i_;
    expectOp(",");
    int sign = 1;
    if (isOp(i_, "-")) {
      sign = -1;
      ++i_;
    }
    if (t_[i_].kind != Tok::Number) syntax(i_, "number");
    const int code = sign * t_[i_].text.toInt();
    // Oracle error numbers are written as negatives here, with 100 as the one positive exception.
    // Zero and other positive values are refused.
    if (code >= 0 && code != 100) CompileError(QStringLiteral("PLS-00701: illegal ORACLE error number %1 for PRAGMA EXCEPTION_INIT").arg(code));
    ++i_;
    expectOp(")");
    expectOp(";");
    // Codes are stored as positive numbers: -20001 becomes 20001, and 100, the ANSI code for no
    // data found, becomes 1403, the same as writing -1403.
    d->exceptionCode = code == 100 ? 1403 : -code;
    // The scope entry needs the code too, since RAISE and WHEN take it from there through
    // exceptionAt() and do not look at the Decl.
    scopes_.back()[name].code = d->exceptionCode;
  }

  // The type of a declaration or a cursor's parameter, at i_ (start: the declaration's first token).
  void parseType(Decl& d, int start, bool parameter) {
    if (t_[i_].kind != Tok::Word && t_[i_].kind != Tok::QuotedWord) syntax(i_, "type");
    const QString ty = t_[i_].text;
    // name(.name)*%TYPE, name(.name)*%ROWTYPE
    int k = i_;
    while (isOp(k + 1, ".") && (t_[k + 2].kind == Tok::Word || t_[k + 2].kind == Tok::QuotedWord)) k += 2;
    // k stands on the last part of the dotted name. For KOLVA.T.C%TYPE it is four tokens past i_,
    // the percent sign is at k + 1 and the attribute at k + 2, so parsing resumes at k + 3.
    if (isOp(k + 1, "%")) {
      if (isWord(k + 2, "ROWTYPE") && !parameter) {
        d.kind = DeclKind::RowType;
        // The name is cut from the source as written, with its points and quotes, rather than
        // joined from the upper-cased tokens.
        d.rowtypeOf = p_.source.mid(t_[i_].pos, t_[k].end() - t_[i_].pos);
        // A cursor has a single-part name, so a dotted name is not looked up. A cursor in scope
        // wins over a table of the same name.
        const NameInfo* nk = k == i_ ? lookup(nameText(i_)) : nullptr;
        d.rowtypeCursor = nk && nk->kind == NameKind::Cursor;
        i_ = k + 3;
        return;
      }
      if (!isWord(k + 2, "TYPE")) unsupported(start, QStringLiteral("attribute of a type"));
      // The referenced column is not looked up here, so the variable takes values of any type.
      d.type.kind = VarKind::Any;
      i_ = k + 3;
    } else if (k != i_ || t_[i_].kind == Tok::QuotedWord) {
      unsupported(start, QStringLiteral("user-defined type"));
    } else if (ty == QLatin1String("NUMBER") || ty == QLatin1String("NUMERIC") || ty == QLatin1String("DECIMAL")) {
      d.type.kind = VarKind::Number;
      ++i_;
      if (isOp(i_, "(")) {
        ++i_;
        if (t_[i_].kind != Tok::Number) unsupported(start, QStringLiteral("type size that is not a number"));
        d.type.precision = t_[i_].text.toInt();
        ++i_;
        if (isOp(i_, ",")) {
          ++i_;
          int sign = 1;
          if (isOp(i_, "-")) { sign = -1; ++i_; }
          if (t_[i_].kind != Tok::Number) unsupported(start, QStringLiteral("type size that is not a number"));
          // The scale may be negative, as in NUMBER(10,-2), which rounds to hundreds. The minus
          // sign is a token of its own and is applied here.
          d.type.scale = sign * t_[i_].text.toInt();
          ++i_;
        }
        expectOp(")");
      }
    } else if (ty == QLatin1String("INTEGER") || ty == QLatin1String("INT") || ty == QLatin1String("SMALLINT") ||
               ty == QLatin1String("PLS_INTEGER") || ty == QLatin1String("BINARY_INTEGER")) {
      d.type.kind = VarKind::Integer;
      ++i_;
    } else if (ty == QLatin1String("VARCHAR2") || ty == QLatin1String("VARCHAR") || ty == QLatin1String("NVARCHAR2") ||
               ty == QLatin1String("CHAR") || ty == QLatin1String("NCHAR")) {
      const bool isChar = ty == QLatin1String("CHAR") || ty == QLatin1String("NCHAR");
      d.type.kind = isChar ? VarKind::Char : VarKind::Varchar;
      // CHAR without a size means one character, while a parameter has no size of its own and gets
      // 0. VARCHAR2 also starts at 0 and, in a variable, must have its size set below.
      d.type.size = isChar && !parameter ? 1 : 0;
      ++i_;
      if (parameter) {
        // a parameter's type takes no size: it is the value's
        if (isChar) d.type.kind = VarKind::Varchar;
      } else if (isOp(i_, "(")) {
        ++i_;
        if (t_[i_].kind != Tok::Number) unsupported(start, QStringLiteral("type size that is not a number"));
        d.type.size = t_[i_].text.toInt();
        ++i_;
        // The length unit is read and dropped: VARCHAR2(10 BYTE) and VARCHAR2(10 CHAR) both give
        // size 10.
        if (isWord(i_, "CHAR") || isWord(i_, "BYTE")) ++i_;
        expectOp(")");
      } else if (!isChar) {
        CompileError(QStringLiteral("PLS-00215: String length constraints must be in range (1 .. 32767)"));
      }
    } else if (ty == QLatin1String("DATE")) {
      d.type.kind = VarKind::Date;
      ++i_;
    } else if (ty == QLatin1String("BOOLEAN")) {
      d.type.kind = VarKind::Boolean;
      ++i_;
    } else if (ty == QLatin1String("EXCEPTION") && !parameter) {
      d.kind = DeclKind::Exception;
      ++i_;
    } else {
      unsupported(start, QStringLiteral("type %1").arg(ty));
    }
  }

  // CURSOR name [(param type [:= value], ...)] IS query;
  Decl parseCursor() {
    Decl d;
    d.tok = i_;
    d.kind = DeclKind::Cursor;
    ++i_;
    if (!isName(i_)) syntax(i_, "identifier");
    d.name = nameText(i_);
    ++i_;
    if (isOp(i_, "(")) {
      ++i_;
      for (;;) {
        Decl p;
        p.tok = i_;
        if (!isName(i_)) syntax(i_, "identifier");
        p.name = nameText(i_);
        ++i_;
        if (isWord(i_, "IN")) ++i_;
        parseType(p, p.tok, true);
        if (isOp(i_, ":=") || isWord(i_, "DEFAULT")) {
          ++i_;
          // The default ends at a comma or the closing parenthesis outside nested ones, so a
          // default such as NVL(a, b) stays whole.
          p.init = scanUntil([&](int k) { return isOp(k, ",") || isOp(k, ")"); }, ")");
        }
        d.params.push_back(std::move(p));
        if (isOp(i_, ",")) { ++i_; continue; }
        break;
      }
      expectOp(")");
    }
    if (isWord(i_, "RETURN")) unsupported(d.tok, QStringLiteral("cursor with a RETURN type"));
    if (!isWord(i_, "IS") && !isWord(i_, "AS")) syntax(i_, "IS");
    ++i_;
    if (!isWord(i_, "SELECT") && !isWord(i_, "WITH") && !isOp(i_, "(")) syntax(i_, "SELECT");
    const int e = findSemicolon(i_);
    if (t_[e].kind == Tok::End) syntax(e, ";");
    // analyzeSql does not collect binds, so they are noted separately on the next line. A cursor
    // query has no INTO list, hence the empty skip range.
    d.query = analyzeSql(Range{i_, e}, Range{});
    noteBinds(d.query.range);
    i_ = e + 1;
    if (scopes_.back().count(d.name))
      CompileError(QStringLiteral("PLS-00371: at most one declaration for '%1' is permitted").arg(describe(d.tok + 1)));
    // The name enters the scope after the query has been read. The token index d.tok is the
    // cursor's id, pointing at the word CURSOR.
    scopes_.back()[d.name] = NameInfo{NameKind::Cursor, d.tok, 0};
    return d;
  }

  Decl parseDecl() {
    if (isWord(i_, "CURSOR")) return parseCursor();
    Decl d;
    d.tok = i_;
    const int start = i_;
    if (t_[i_].kind == Tok::Word) {
      static const QSet<QString> other = {"TYPE", "SUBTYPE", "PRAGMA", "PROCEDURE", "FUNCTION"};
      if (other.contains(t_[i_].text)) unsupported(start);
    }
    if (!isName(i_)) syntax(i_, "identifier");
    d.name = nameText(i_);
    ++i_;
    if (isWord(i_, "CONSTANT")) { d.constant = true; ++i_; }
    parseType(d, start, false);
    if (d.kind == DeclKind::Var) {
      if (isWord(i_, "NOT")) {
        ++i_;
        expectWord("NULL");
        d.notNull = true;
      }
      if (isOp(i_, ":=") || isWord(i_, "DEFAULT")) {
        ++i_;
        // The initial value is kept as a token range; names in it are not resolved at this point.
        d.init = exprUntilSemicolon();
      } else if (d.constant || d.notNull) {
        CompileError(QStringLiteral("PLS-00218: a variable declared NOT NULL must have an initialization assignment"));
      }
    } else if (d.constant) {
      syntax(d.tok + 1, "identifier");
    }
    expectOp(";");
    // Checks the innermost scope only, so a nested block may reuse a name from an outer one, while
    // two equal names in one DECLARE part fail.
    if (scopes_.back().count(d.name))
      CompileError(QStringLiteral("PLS-00371: at most one declaration for '%1' is permitted").arg(describe(d.tok)));
    NameInfo info;
    info.kind = d.kind == DeclKind::Exception ? NameKind::Exception
                : d.kind == DeclKind::RowType ? NameKind::Record
                : d.constant                  ? NameKind::Const
                                              : NameKind::Var;
    info.id = d.tok;
    scopes_.back()[d.name] = info;
    return d;
  }

  // ---- statements
  bool atStmtsEnd() const {
    // These words end a statement list without being consumed; the caller decides whether the one
    // found fits. End is included so that the loop in parseStmts also stops on truncated text.
    return isWord(i_, "END") || isWord(i_, "EXCEPTION") || isWord(i_, "ELSIF") || isWord(i_, "ELSE") ||
           isWord(i_, "WHEN") || t_[i_].kind == Tok::End;
  }
  Stmts parseStmts() {
    Stmts out;
    while (!atStmtsEnd()) out.push_back(parseStmt());
    // PL/SQL allows no empty statement list, so "BEGIN END;" fails and a branch that does nothing
    // has to contain NULL;.
    if (out.empty()) syntax(i_, "statement");
    return out;
  }

  // Tries the forms in a fixed order: binds, statement keywords, other reserved words,
  // assignments, and last a procedure call. The call takes almost any remaining name, so a new
  // statement form has to be recognised before it.
  std::unique_ptr<Stmt> parseStmt() {
    auto st = std::make_unique<Stmt>();
    st->tok = i_;
    const Token& tk = t_[i_];
    if (tk.kind == Tok::Bind) {
      if (!isOp(i_ + 1, ":=")) unsupported(i_);
      st->kind = StmtKind::Assign;
      st->target = target(i_);
      i_ += 2;
      st->expr = exprUntilSemicolon();
      noteBinds(Range{st->tok, st->tok + 1});
      expectOp(";");
      return st;
    }
    if (tk.kind == Tok::Op) unsupported(i_);  // labels <<x>> and the like
    if (tk.kind != Tok::Word && tk.kind != Tok::QuotedWord) unsupported(i_);
    // Left empty for a quoted word, so a variable or procedure called "COMMIT" in double quotes is
    // not mistaken for the keyword.
    const QString w = tk.kind == Tok::Word ? tk.text : QString();

    if (w == QLatin1String("NULL")) {
      ++i_;
      expectOp(";");
      st->kind = StmtKind::Null;
      return st;
    }
    if (w == QLatin1String("DECLARE") || w == QLatin1String("BEGIN")) {
      st->kind = StmtKind::Block;
      st->block = std::make_unique<BlockNode>();
      scopes_.emplace_back();
      parseBlockInto(*st->block);
      scopes_.pop_back();
      return st;
    }
    if (w == QLatin1String("IF")) return parseIf(std::move(st));
    if (w == QLatin1String("FOR")) return parseFor(std::move(st));
    if (w == QLatin1String("WHILE") || w == QLatin1String("LOOP")) {
      st->kind = w == QLatin1String("WHILE") ? StmtKind::While : StmtKind::Loop;
      ++i_;
      if (st->kind == StmtKind::While) {
        // The condition is scanned before the loop depth rises and ends at LOOP, which expectWord
        // then consumes.
        st->expr = scanUntil([&](int k) { return isWord(k, "LOOP"); }, "LOOP");
        expectWord("LOOP");
      }
      ++loopDepth_;
      st->body = parseStmts();
      --loopDepth_;
      expectWord("END");
      expectWord("LOOP");
      if (isName(i_)) unsupported(st->tok, QStringLiteral("loop label"));
      expectOp(";");
      return st;
    }
    if (w == QLatin1String("EXIT") || (w == QLatin1String("CONTINUE") && !isOp(i_ + 1, ":="))) {
      st->kind = w == QLatin1String("EXIT") ? StmtKind::Exit : StmtKind::Continue;
      if (loopDepth_ == 0)
        CompileError(QStringLiteral("PLS-00376: illegal %1 statement; it must appear inside a loop").arg(w));
      ++i_;
      if (isName(i_)) unsupported(st->tok, QStringLiteral("loop label"));
      if (isWord(i_, "WHEN")) {
        ++i_;
        st->expr = exprUntilSemicolon();
      }
      expectOp(";");
      return st;
    }
    if ((w == QLatin1String("OPEN") || w == QLatin1String("FETCH") || w == QLatin1String("CLOSE")) && !isOp(i_ + 1, ":=")) {
      st->kind = w == QLatin1String("OPEN") ? StmtKind::Open : w == QLatin1String("FETCH") ? StmtKind::Fetch : StmtKind::Close;
      ++i_;
      cursorAt(i_);
      st->procName = nameText(i_);
      ++i_;
      if (st->kind == StmtKind::Open) {
        if (isWord(i_, "FOR")) unsupported(st->tok, QStringLiteral("OPEN ... FOR"));
        if (isOp(i_, "(")) parseArgs(*st);
      } else if (st->kind == StmtKind::Fetch) {
        if (isWord(i_, "BULK")) unsupported(st->tok, QStringLiteral("BULK COLLECT"));
        expectWord("INTO");
        // The semicolon bounds the list. Nothing is searched for after it, so expectOp below is
        // what reports extra tokens between the last target and the semicolon.
        i_ = intoList(i_, findSemicolon(i_), st->into, ";");
      }
      expectOp(";");
      return st;
    }
    if (w == QLatin1String("SAVEPOINT") && !isOp(i_ + 1, ":=")) {
      st->kind = StmtKind::Savepoint;
      ++i_;
      if (!isName(i_)) syntax(i_, "identifier");
      st->procName = t_[i_].text;
      ++i_;
      expectOp(";");
      return st;
    }
    if (w == QLatin1String("COMMIT") || w == QLatin1String("ROLLBACK")) {
      st->kind = w == QLatin1String("COMMIT") ? StmtKind::Commit : StmtKind::Rollback;
      ++i_;
      if (isWord(i_, "WORK")) ++i_;
      if (st->kind == StmtKind::Rollback && isWord(i_, "TO")) {
        // ROLLBACK [WORK] TO [SAVEPOINT] name
        st->kind = StmtKind::RollbackTo;
        ++i_;
        if (isWord(i_, "SAVEPOINT")) ++i_;
        if (!isName(i_)) syntax(i_, "identifier");
        st->procName = t_[i_].text;
        ++i_;
      }
      if (!isOp(i_, ";")) unsupported(st->tok);
      ++i_;
      return st;
    }
    if (w == QLatin1String("RAISE")) {
      st->kind = StmtKind::Raise;
      ++i_;
      if ((t_[i_].kind == Tok::Word || t_[i_].kind == Tok::QuotedWord) && !isOp(i_, ";")) {
        // exceptionAt() also rejects unknown names. A bare RAISE; skips this branch and leaves
        // exceptionName empty.
        st->user = exceptionAt(i_);
        st->exceptionName = t_[i_].text;
        ++i_;
      }
      expectOp(";");
      return st;
    }
    if (w == QLatin1String("RAISE_APPLICATION_ERROR")) {
      st->kind = StmtKind::RaiseAppError;
      ++i_;
      parseArgs(*st);
      if (st->args.size() < 2 || st->args.size() > 3)
        CompileError(QStringLiteral("PLS-00306: wrong number or types of arguments in call to 'RAISE_APPLICATION_ERROR'"));
      expectOp(";");
      return st;
    }
    if (w == QLatin1String("SELECT") || w == QLatin1String("WITH")) return parseSelectInto(std::move(st));
    if (w == QLatin1String("INSERT") || w == QLatin1String("UPDATE") || w == QLatin1String("DELETE") ||
        w == QLatin1String("MERGE")) {
      st->kind = StmtKind::Dml;
      const int e = findSemicolon(i_);
      if (t_[e].kind == Tok::End) syntax(e, ";");
      int depth = 0;
      Range skip;
      for (int k = i_; k < e; ++k) {
        // RETURNING counts only outside parentheses.
        if (isOp(k, "(")) ++depth;
        else if (isOp(k, ")")) --depth;
        else if (depth == 0 && (isWord(k, "RETURNING") || isWord(k, "RETURN"))) {
          // RETURNING x, y INTO a, b: the row written goes to the targets
          int into = k + 1;
          while (into < e && !isWord(into, "INTO")) ++into;
          if (into >= e) CompileError(QStringLiteral("PLS-00103: Encountered the symbol \";\" when expecting \"INTO\""));
          const int q = intoList(into + 1, e, st->into, "identifier");
          if (st->into.back().record) unsupported(k, QStringLiteral("RETURNING INTO a record"));
          if (q != e) syntax(q, ";");
          // Only the part from INTO on is skipped. "UPDATE t SET a = 1 RETURNING b INTO c" leaves
          // "UPDATE t SET a = 1 RETURNING b" as SQL, with c kept in the statement's into list.
          skip = Range{into, e};
          break;
        }
      }
      st->sql = analyzeSql(Range{i_, e}, skip);
      noteBinds(st->sql.range);
      i_ = e + 1;
      return st;
    }
    if (tk.kind == Tok::Word && IsReserved(w)) unsupported(i_);
    // assignment to a record's field
    if (isOp(i_ + 1, ".") && (t_[i_ + 2].kind == Tok::Word || t_[i_ + 2].kind == Tok::QuotedWord) && isOp(i_ + 3, ":=")) {
      // Only a record in scope makes this an assignment. Any other dotted name falls through to
      // the call branch, which refuses it because neither "(" nor ";" follows the name.
      const NameInfo* nk = isName(i_) ? lookup(nameText(i_)) : nullptr;
      if (nk && nk->kind == NameKind::Record) {
        st->kind = StmtKind::Assign;
        st->target = target(i_);
        i_ += 4;
        st->expr = exprUntilSemicolon();
        expectOp(";");
        return st;
      }
    }
    // assignment to a variable
    if (isOp(i_ + 1, ":=")) {
      st->kind = StmtKind::Assign;
      st->target = target(i_);
      i_ += 2;
      st->expr = exprUntilSemicolon();
      expectOp(";");
      return st;
    }
    // a procedure call: name(.name)*[@link] [ ( args ) ] ;
    {
      static const QSet<QString> otherStatements = {"EXECUTE", "LOCK", "PIPE", "FORALL", "CALL", "SET"};
      // These words are checked after the assignments, so one that is not reserved, such as LOCK,
      // still works as a variable. As a statement it gets its own message instead of being taken
      // for a procedure.
      if (tk.kind == Tok::Word && otherStatements.contains(w)) unsupported(i_);
      int k = i_;
      while (isOp(k + 1, ".") && (t_[k + 2].kind == Tok::Word || t_[k + 2].kind == Tok::QuotedWord)) k += 2;
      if (isOp(k + 1, "@") && t_[k + 2].kind == Tok::Word) k += 2;
      if (!isOp(k + 1, "(") && !isOp(k + 1, ";")) unsupported(i_);
      st->kind = StmtKind::Call;
      st->procName = p_.source.mid(t_[i_].pos, t_[k].end() - t_[i_].pos);
      // A single-part name that is declared in the block is a variable, cursor or the like, not a
      // procedure. Dotted names are not looked up, and undeclared ones are accepted here without
      // checking that the procedure exists.
      if (k == i_) {
        const NameInfo* nk = lookup(nameText(i_));
        if (nk) CompileError(QStringLiteral("PLS-00221: '%1' is not a procedure or is undefined").arg(describe(i_)));
      }
      i_ = k + 1;
      if (isOp(i_, "(")) parseArgs(*st);
      expectOp(";");
      return st;
    }
  }

  // ( arg, arg, ... ) at i_
  void parseArgs(Stmt& st) {
    // Fills args, argNames and argRefs in step, one entry per argument, so an index means the same
    // argument in each. An empty list "()" adds nothing.
    expectOp("(");
    if (isOp(i_, ")")) { ++i_; return; }
    for (;;) {
      // The first scan also stops at "=>", since it cannot yet know whether it is reading a value
      // or a parameter name. When it was a name, the range is replaced by a second scan after the
      // arrow.
      Range a = scanUntil([&](int k) { return isOp(k, ",") || isOp(k, ")") || isOp(k, "=>"); }, ")");
      QString argName;
      if (isOp(i_, "=>")) {
        // named association: name => value
        if (a.size() != 1 || !isName(a.b)) syntax(i_, "identifier");
        argName = nameText(a.b);
        ++i_;
        a = scanUntil([&](int k) { return isOp(k, ",") || isOp(k, ")"); }, ")");
      } else if (!st.argNames.empty() && !st.argNames.back().isEmpty()) {
        CompileError(QStringLiteral("PLS-00312: a positional parameter association may not follow a named association"));
      }
      st.argNames.push_back(argName);
      st.args.push_back(a);
      // The flag says whether the argument can receive an out value. It is set for a lone bind or
      // plain variable; expressions, constants, loop indexes and record fields leave it false.
      std::pair<bool, Ref> ref{false, Ref{}};
      if (a.size() == 1) {
        if (t_[a.b].kind == Tok::Bind) ref = {true, Ref{true, t_[a.b].text, {}, false}};
        else if (isName(a.b)) {
          const NameInfo* nk = lookup(nameText(a.b));
          if (nk && nk->kind == NameKind::Var) ref = {true, Ref{false, nameText(a.b), {}, false}};
        }
      }
      st.argRefs.push_back(ref);
      if (isOp(i_, ",")) { ++i_; continue; }
      break;
    }
    expectOp(")");
  }

  // Conditions and bodies are stored in source order, with IF and each ELSIF as equal branches.
  // The ELSE body is kept apart and stays empty when there is none.
  std::unique_ptr<Stmt> parseIf(std::unique_ptr<Stmt> st) {
    st->kind = StmtKind::If;
    ++i_;  // IF
    for (;;) {
      Range cond = scanUntil([&](int k) { return isWord(k, "THEN"); }, "THEN");
      expectWord("THEN");
      Stmts body = parseStmts();
      st->branches.emplace_back(cond, std::move(body));
      if (isWord(i_, "ELSIF")) { ++i_; continue; }
      break;
    }
    if (isWord(i_, "ELSE")) {
      ++i_;
      st->elseBody = parseStmts();
    }
    expectWord("END");
    expectWord("IF");
    expectOp(";");
    return st;
  }

  // The word after IN decides between a query, a declared cursor and a numeric range. Each form
  // reads its source before the loop variable's scope is opened, so cursor arguments resolve
  // against the outer names.
  std::unique_ptr<Stmt> parseFor(std::unique_ptr<Stmt> st) {
    ++i_;  // FOR
    if (!isName(i_)) syntax(i_, "identifier");
    st->loopVar = nameText(i_);
    ++i_;
    expectWord("IN");
    const NameInfo* named = isName(i_) ? lookup(nameText(i_)) : nullptr;
    if (isOp(i_, "(") && (isWord(i_ + 1, "SELECT") || isWord(i_ + 1, "WITH"))) {
      st->kind = StmtKind::ForQuery;
      ++i_;
      Range q = scanUntil([&](int k) { return isOp(k, ")"); }, ")");
      ++i_;
      st->sql = analyzeSql(q, Range{});
      scopes_.emplace_back();
      // The loop variable is a record, so r.field is a valid target in the body. The scope hides
      // an outer name and is dropped after the body.
      scopes_.back()[st->loopVar] = NameInfo{NameKind::Record};
    } else if (named && named->kind == NameKind::Cursor && (isWord(i_ + 1, "LOOP") || isOp(i_ + 1, "("))) {
      // FOR r IN cursor [(arguments)] LOOP
      st->kind = StmtKind::ForCursor;
      st->procName = nameText(i_);
      ++i_;
      if (isOp(i_, "(")) parseArgs(*st);
      scopes_.emplace_back();
      scopes_.back()[st->loopVar] = NameInfo{NameKind::Record};
    } else {
      st->kind = StmtKind::ForRange;
      if (isWord(i_, "REVERSE")) { st->reverse = true; ++i_; }
      // A lone name before LOOP cannot be a range, so cursorAt() gives a message about the cursor
      // instead of one about a missing "..".
      if (isName(i_) && isWord(i_ + 1, "LOOP")) cursorAt(i_);
      st->lo = scanUntil([&](int k) { return isOp(k, ".."); }, "..");
      ++i_;
      st->hi = scanUntil([&](int k) { return isWord(k, "LOOP"); }, "LOOP");
      scopes_.emplace_back();
      // The LoopIndex kind makes target() refuse an assignment to the counter inside the body.
      scopes_.back()[st->loopVar] = NameInfo{NameKind::LoopIndex};
    }
    expectWord("LOOP");
    ++loopDepth_;
    st->body = parseStmts();
    --loopDepth_;
    scopes_.pop_back();
    expectWord("END");
    expectWord("LOOP");
    if (isName(i_)) unsupported(st->tok, QStringLiteral("loop label"));
    expectOp(";");
    return st;
  }

  std::unique_ptr<Stmt> parseSelectInto(std::unique_ptr<Stmt> st) {
    st->kind = StmtKind::SelectInto;
    const int e = findSemicolon(i_);
    if (t_[e].kind == Tok::End) syntax(e, ";");
    int depth = 0, into = -1;
    // Finds the first INTO outside parentheses, so subqueries, including those of a WITH clause,
    // are passed over.
    for (int k = i_; k < e; ++k) {
      if (isOp(k, "(")) ++depth;
      else if (isOp(k, ")")) --depth;
      else if (depth == 0 && isWord(k, "BULK")) unsupported(st->tok, QStringLiteral("BULK COLLECT"));
      else if (depth == 0 && isWord(k, "INTO")) { into = k; break; }
    }
    if (into < 0) CompileError(QStringLiteral("PLS-00428: an INTO clause is expected in this SELECT statement"));
    const int k = intoList(into + 1, e, st->into, "FROM");
    if (!isWord(k, "FROM")) syntax(k, "FROM");
    // The INTO list is cut out by the skip range: "SELECT a INTO b FROM t" goes on as "SELECT a
    // FROM t". The binds of the whole range are noted, so a bind used as a target is listed too.
    st->sql = analyzeSql(Range{i_, e}, Range{into, k});
    noteBinds(st->sql.range);
    i_ = e + 1;
    return st;
  }

  // Marks how every token of a SQL statement is used, and which tables it names.
  SqlInfo analyzeSql(Range r, Range skip) {
    // A single pass with one Level per open parenthesis, so a subquery has its own clause and does
    // not disturb the outer one. In "SELECT e.a x FROM emp e, dept", emp and dept become tables, x
    // and e aliases, and e.a stays an operand.
    SqlInfo info;
    info.range = r;
    info.skip = skip;
    info.roles.assign(r.size(), Role::Operand);
    struct Level {
      QString clause;
      bool expectTable = false;
      bool insertColumns = false;
      bool functionArgs = false;  // EXTRACT(YEAR FROM d), TRIM(LEADING '0' FROM x): FROM names no table
    };
    std::vector<Level> st(1);
    const bool insert = isWord(r.b, "INSERT");
    bool pendingInsertColumns = false;
    // Roles are indexed from the start of the range, not from the start of the program.
    auto setRole = [&](int k, Role role) { info.roles[k - r.b] = role; };
    // Tells whether a token can finish an expression. END and NULL are reserved but do so, which
    // lets "CASE ... END x" and "NULL x" mark x as an alias.
    auto endsOperand = [&](int k) {
      const Token& p = t_[k];
      switch (p.kind) {
        case Tok::String: case Tok::Number: case Tok::Bind: case Tok::QuotedWord: return true;
        case Tok::Op: return p.text == u')';
        case Tok::Word: return !IsReserved(p.text) || p.text == QLatin1String("END") || p.text == QLatin1String("NULL");
        default: return false;
      }
    };
    static const QSet<QString> clauses = {"WHERE", "SET",   "SELECT", "VALUES",    "ON",   "GROUP",
                                          "ORDER", "HAVING", "CONNECT", "START",   "UNION", "MINUS",
                                          "INTERSECT", "USING", "RETURNING", "WITH"};
    int prev = -1;  // previous token that was not skipped
    for (int k = r.b; k < r.e; ++k) {
      if (k >= skip.b && k < skip.e) {
        setRole(k, Role::Skipped);
        continue;
      }
      const Token& tk = t_[k];
      const int before = prev;
      prev = k;
      // A column list must follow the INSERT target directly, so any token other than "(" cancels
      // the wait.
      if (!isOp(k, "(")) pendingInsertColumns = false;
      if (tk.kind == Tok::Op) {
        if (tk.text == u'(') {
          Level nl;
          // "INSERT INTO t (a, b)" opens a column list, while "INSERT INTO t (SELECT ...)" opens a
          // query whose names must be treated as usual.
          if (pendingInsertColumns && !isWord(k + 1, "SELECT") && !isWord(k + 1, "WITH")) nl.insertColumns = true;
          else if (before >= 0 && t_[before].kind == Tok::Word && !IsReserved(t_[before].text)) nl.functionArgs = true;
          pendingInsertColumns = false;
          // The parenthesis takes the place of the expected table, so the word after an inline
          // view is left to the alias rule at the bottom of the loop.
          st.back().expectTable = false;
          st.push_back(nl);
        } else if (tk.text == u')') {
          if (st.size() > 1) st.pop_back();
        } else if (tk.text == u',') {
          // In a FROM list a comma announces another table. In a select list or VALUES it merely
          // separates expressions.
          if (st.back().clause == QLatin1String("FROM")) st.back().expectTable = true;
        }
        continue;
      }
      if (tk.kind == Tok::Word && IsReserved(tk.text)) {
        setRole(k, Role::Keyword);
        const QString& w = tk.text;
        if (w == QLatin1String("FROM")) {
          if (!st.back().functionArgs) {
            st.back().clause = w;
            st.back().expectTable = true;
          }
        }
        else if (w == QLatin1String("JOIN")) st.back().expectTable = true;
        else if (w == QLatin1String("INTO") || w == QLatin1String("UPDATE") || w == QLatin1String("DELETE")) {
          st.back().clause = w;
          st.back().expectTable = true;
        } else if (clauses.contains(w)) {
          st.back().clause = w;
          st.back().expectTable = false;
        } else if (w == QLatin1String("AS") && k + 1 < r.e &&
                   (t_[k + 1].kind == Tok::Word || t_[k + 1].kind == Tok::QuotedWord)) {
          // The word after AS is consumed here, even a reserved one, so the loop does not see it
          // again as a keyword that might change the clause.
          ++k;
          prev = k;
          setRole(k, Role::Alias);
          info.aliases.push_back(t_[k].text);
        }
        continue;
      }
      if (tk.kind != Tok::Word && tk.kind != Tok::QuotedWord) continue;
      if (st.back().expectTable) {
        // Takes the whole dotted name and a database link as one table, so none of its parts is
        // tagged as an operand or alias.
        const int s = k;
        while (k + 2 < r.e && isOp(k + 1, ".") && (t_[k + 2].kind == Tok::Word || t_[k + 2].kind == Tok::QuotedWord)) k += 2;
        if (k + 2 < r.e && isOp(k + 1, "@") && t_[k + 2].kind == Tok::Word) k += 2;
        for (int j = s; j <= k; ++j) setRole(j, Role::Table);
        // The target of INSERT is no scope for names: its columns are not visible in VALUES.
        if (!(insert && st.back().clause == QLatin1String("INTO")))
          info.tables.push_back(p_.source.mid(t_[s].pos, t_[k].end() - t_[s].pos));
        // The last part of a table's name also works as a qualifier: KOLVA.T can be referred to as
        // T. With a link, the name before the @ is used, not the link.
        info.aliases.push_back(t_[isOp(k - 1, "@") ? k - 2 : k].text);
        // A following word that is not reserved is the table's alias; WHERE, JOIN or SET is
        // reserved and ends the table entry.
        if (k + 1 < r.e && (t_[k + 1].kind == Tok::QuotedWord || (t_[k + 1].kind == Tok::Word && !IsReserved(t_[k + 1].text)))) {
          ++k;
          setRole(k, Role::Alias);
          info.aliases.push_back(t_[k].text);
        }
        prev = k;
        st.back().expectTable = false;
        // Set after a possible alias has been consumed, so that the next token is the one that may
        // open the column list.
        if (insert && st.back().clause == QLatin1String("INTO")) pendingInsertColumns = true;
        continue;
      }
      if (st.back().insertColumns) {
        setRole(k, Role::Column);
        continue;
      }
      // Two operands in a row: the second is an alias ("SELECT a b", "FROM (SELECT ...) x").
      if (before >= 0 && !isOp(before, ".") && endsOperand(before) && !isOp(k - 1, ".")) {
        setRole(k, Role::Alias);
        info.aliases.push_back(tk.text);
      }
    }
    return info;
  }
};

}  // namespace

// The source and tokens are stored before the Parser is built, because it refers to both. The
// result is shared and const, so a parsed block can be reused without being parsed again.
std::shared_ptr<const Program> Parse(const QString& src) {
  auto p = std::make_shared<Program>();
  p->source = src;
  p->toks = Tokenize(src);
  Parser parser(*p);
  parser.parseTop();
  return p;
}

}  // namespace db::adapter::plsql
