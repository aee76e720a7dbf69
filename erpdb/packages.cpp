// The ERP's server packages: company and rights package, error texts, ledger accounts and the
// title packages, as server functions and procedures on the handle.
#include <QRegularExpression>

#include "erpdb/erpdb.h"
#include "erpdb/server_internal.h"
#include "platform/db/server.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"

namespace erpdb {

namespace {

using db::ColumnType;
using db::server::ProcParam;
using Args = std::vector<Variant>;

// A query that gives no row reads as a null Variant, the same as a row whose first column is null,
// so callers need one check for both.
Variant firstValue(const db::ResultSet& rs) {
  if (rs.rows.empty() || rs.rows.front().empty()) return Variant();
  return rs.rows.front().front();
}

// The name goes in without the colon the SQL puts before it: bind("NOME", v) fills :NOME.
db::BoundParam bind(const char* name, const Variant& v) { return db::BoundParam{QString::fromLatin1(name), v}; }

// The constraint name of a constraint error, as "SCHEMA.NAME" inside the first parentheses.
QString constraintName(const QString& text) {
  // The character class has no space, comma or colon, so parentheses that hold prose are passed
  // over and the first pair holding a bare name matches: "unique constraint (KOLVA.PK_X) violated"
  // gives KOLVA.PK_X. Quotes are accepted here and removed from the result.
  static const QRegularExpression re(QStringLiteral("\\(([A-Za-z0-9_$#\".]+)\\)"));
  const auto m = re.match(text);
  return m.hasMatch() ? m.captured(1).remove(QLatin1Char('"')) : QString();
}

// The column of "cannot insert NULL into ("KOLVA"."T"."C")".
QString columnName(const QString& text) {
  // The pattern wants three parts joined by dots, quoted or not, and captures only the last:
  // ("KOLVA"."T"."C") gives C. A name of two parts does not match and yields an empty string,
  // which the caller turns into the message without a field name.
  static const QRegularExpression re(QStringLiteral("\\(\"?[^\"()]*\"?\\.\"?[^\"()]*\"?\\.\"?([^\"()]+)\"?\\)"));
  const auto m = re.match(text);
  return m.hasMatch() ? m.captured(1) : QString();
}

// The ERP's own message for a constraint, or an empty string when the name is empty or no row
// matches; callers take empty as the sign to use their general text.
QString constraintText(sqlite3* handle, const QString& name) {
  if (name.isEmpty()) return QString();
  // The message table may hold the name with or without its schema, so both forms are looked up,
  // whatever their case: KOLVA.PK_X also searches for PK_X. A name without a dot makes the two
  // binds equal.
  const QString bare = name.section(QLatin1Char('.'), -1);
  const Variant v = firstValue(detail::Select(
      handle,
      QStringLiteral("SELECT MENSAGEM FROM KOLVA.MENSAGEM_ERRO WHERE UPPER(NOME_CONSTRAINT) IN (UPPER(:NOME), UPPER(:BARE))"),
      {bind("NOME", name), bind("BARE", bare)}));
  return v.toString();
}

}  // namespace

// Turns a raw database error into the text shown to the user. The first ORA code found anywhere in
// the text decides the case, and a text without a code comes back trimmed. The handle serves only
// to look up constraint messages.
QString MensagemErro(sqlite3* handle, const QString& raw) {
  static const QRegularExpression head(QStringLiteral("ORA-(\\d{5}):\\s*"));
  const auto m = head.match(raw);
  if (!m.hasMatch()) return raw.trimmed();
  const int code = m.captured(1).toInt();
  // The text of this error alone, without the lines of the calls that raised it.
  QString text = raw.mid(m.capturedEnd());
  // Cuts at the next code, so "ORA-20001: Saldo insuficiente" followed by an "ORA-06512:" line
  // leaves "Saldo insuficiente".
  const int next = text.indexOf(QRegularExpression(QStringLiteral("\\s*ORA-\\d{5}:")));
  if (next >= 0) text.truncate(next);
  text = text.trimmed();

  if (code >= 20000 && code <= 20999) return text;   // the server's own message to the user
  switch (code) {
    case 604: {
      // A fault inside a statement the server ran for this one: the inner error, told as it is told
      // alone; what has no text of its own is said plainly.
      const QString inner = raw.mid(m.capturedEnd()).section(QLatin1Char(':'), 1, -1).trimmed();
      // The inner error is taken from raw, since text was already cut before the second code.
      // Dropping what precedes the first colon leaves "ORA-00001: ..." from "error occurred at
      // recursive SQL level 1: ORA-00001: ...". Each recursion works on a shorter string, so
      // nested 604 errors come to an end.
      if (head.match(inner).hasMatch()) return MensagemErro(handle, inner);
      return QStringLiteral("Erro no banco de dados: %1. Tente novamente; se o erro continuar, informe o suporte técnico.")
          .arg(inner.isEmpty() ? text : inner);
    }
    // For the constraint errors, a message registered for that constraint wins over the general
    // sentence.
    case 1: {
      const QString own = constraintText(handle, constraintName(text));
      return own.isEmpty() ? QStringLiteral("Registro já cadastrado.") : own;
    }
    case 2292: {
      const QString own = constraintText(handle, constraintName(text));
      return own.isEmpty() ? QStringLiteral("O registro não pode ser excluído ou alterado: existem registros que dependem dele.")
                           : own;
    }
    case 2291: {
      const QString own = constraintText(handle, constraintName(text));
      return own.isEmpty() ? QStringLiteral("O registro informado não existe no cadastro relacionado.") : own;
    }
    case 2290: {
      const QString own = constraintText(handle, constraintName(text));
      return own.isEmpty() ? QStringLiteral("Valor não permitido para o registro.") : own;
    }
    // Inserting a null (1400) and updating to null (1407) both name the column in the same
    // three-part form, so one extraction serves them.
    case 1400:
    case 1407: {
      const QString col = columnName(text);
      return col.isEmpty() ? QStringLiteral("Campo obrigatório não informado.")
                           : QStringLiteral("Campo obrigatório não informado: %1.").arg(col);
    }
    case 12899: {
      static const QRegularExpression limite(QStringLiteral("column (\\S+) \\(actual: (\\d+), maximum: (\\d+)\\)"));
      const auto lm = limite.match(text);
      if (!lm.hasMatch()) return QStringLiteral("Valor maior que o tamanho permitido para o campo.");
      // Keeps the last part of the quoted name: "KOLVA"."T"."NOME" becomes NOME.
      const QString col = lm.captured(1).section(QLatin1Char('.'), -1).remove(QLatin1Char('"'));
      // The captures go in swapped, because the error gives the actual length first and the
      // sentence the maximum first: (actual: 45, maximum: 40) reads "no máximo 40 caracteres
      // (foram 45)".
      return QStringLiteral("Valor maior que o tamanho permitido para o campo %1: no máximo %2 caracteres (foram %3). Encurte o texto.")
          .arg(col, lm.captured(3), lm.captured(2));
    }
    case 1438:
      return QStringLiteral("Valor numérico maior que o permitido para o campo.");
    case 1722:
      return QStringLiteral("Número inválido.");
    case 54: {
      // the embedded file is locked whole by the desk that writes it (named when it registered its
      // open work); on a server only the row
      static const QRegularExpression obra(QStringLiteral("open work: (.+); waited"));
      // Tested from the most specific to the least: a lock whose holder is named, then a locked
      // database without a name, then a single row. The name ends at the first "; waited".
      if (const auto om = obra.match(text); om.hasMatch())
        return QStringLiteral("O banco de dados está em uso por outra estação: %1 ainda não terminou. Nada foi gravado: "
                              "aguarde que esse trabalho seja concluído ou cancelado naquela estação e tente novamente.")
            .arg(om.captured(1));
      if (text.contains(QLatin1String("the database is locked")))
        return QStringLiteral("O banco de dados está em uso por outra estação, que ainda não terminou de gravar. "
                              "Nada foi gravado: aguarde um momento e tente novamente.");
      return QStringLiteral("Este registro está em uso por outra estação, que o está alterando agora. "
                            "Nada foi gravado: aguarde um momento e tente novamente.");
    }
    default:
      // An unlisted code keeps its whole raw text, code and following lines included.
      return raw.trimmed();
  }
}

namespace detail {

void RegisterPackages(sqlite3* h) {
  using db::server::RegisterFunction;
  using db::server::RegisterProcedure;

  // Company and rights package.
  RegisterFunction(h, QStringLiteral("KOLVA.PKG_KOLVA.GET_EMPRESA"), 0, ColumnType::Integer,
                   [](sqlite3* hh, const Args&) { return SessionOf(hh).company; });
  // The session is looked up at each call from the handle the call came on, so these functions
  // give the rights in force at that moment, not those at registration.
  RegisterFunction(h, QStringLiteral("KOLVA.PKG_KOLVA.GET_NO_INSERT"), 0, ColumnType::Integer,
                   [](sqlite3* hh, const Args&) { return SessionOf(hh).noInsert; });
  RegisterFunction(h, QStringLiteral("KOLVA.PKG_KOLVA.GET_NO_UPDATE"), 0, ColumnType::Integer,
                   [](sqlite3* hh, const Args&) { return SessionOf(hh).noUpdate; });
  RegisterFunction(h, QStringLiteral("KOLVA.PKG_KOLVA.GET_NO_DELETE"), 0, ColumnType::Integer,
                   [](sqlite3* hh, const Args&) { return SessionOf(hh).noDelete; });
  RegisterProcedure(h, QStringLiteral("KOLVA.PKG_KOLVA.SET_EMPRESA"),
                    {ProcParam{QStringLiteral("P_EMPRESA"), db::BoundParam::Dir::In, ColumnType::Integer}},
                    [](sqlite3* hh, std::vector<Variant>& args) {
                      Session& s = SessionOf(hh);
                      // A missing or null argument clears the company; the call is counted either
                      // way.
                      s.company = args.empty() || args[0].isNull() ? Variant() : Variant(args[0].toInt());
                      ++s.setEmpresaCalls;
                    });
  RegisterFunction(h, QStringLiteral("KOLVA.PERMISSAO_EMPRESA"), 1, ColumnType::Integer,
                   [](sqlite3* hh, const Args& a) -> Variant {
                     const Session& s = SessionOf(hh);
                     // A null company is refused even when the session has no restriction, so this
                     // test must stay ahead of the next one.
                     if (a[0].isNull()) return Variant(0);
                     // An unset list means no restriction, while an empty list permits no company.
                     // With 1 and 3 visible, company 2 gives 0.
                     if (!s.visibleCompanies) return Variant(1);
                     return Variant(s.visibleCompanies->count(a[0].toInt()) ? 1 : 0);
                   });

  // The session's language settings as the ERP uses them.
  RegisterProcedure(h, QStringLiteral("KOLVA.SET_NLS_PARAMETERS"), {}, [](sqlite3* hh, std::vector<Variant>&) {
    Session& s = SessionOf(hh);
    s.nlsLanguage = QStringLiteral("BRAZILIAN PORTUGUESE");
    s.nlsTerritory = QStringLiteral("BRAZIL");
    s.nlsDateFormat = QStringLiteral("DD/MM/YYYY");
    // The decimal mark comes first and the group mark second, as in 1.234,56.
    s.nlsNumericCharacters = QStringLiteral(",.");
    ++s.setNlsCalls;
  });

  // Error texts.
  RegisterFunction(h, QStringLiteral("KOLVA.PKG_ERRO.MENSAGEM_ERRO"), 1, ColumnType::String,
                   [](sqlite3* hh, const Args& a) { return Variant(MensagemErro(hh, a[0].toString())); });

  // Ledger accounts: 1 when the account has accounts below it.
  RegisterFunction(h, QStringLiteral("KOLVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS"), 1, ColumnType::Integer,
                   [](sqlite3* hh, const Args& a) -> Variant {
                     if (a[0].isNull()) return Variant(0);
                     // Counting the direct children is enough: an account with deeper descendants
                     // has at least one direct child.
                     const Variant n = firstValue(Select(
                         hh, QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIS.CONTA_CONTABIL WHERE CODIGO_CONTA_CONTABIL_PAI = :CONTA"),
                         {bind("CONTA", a[0])}));
                     return Variant(n.toInt() > 0 ? 1 : 0);
                   });

  // Titles payable: 1 when the short due date of the title was released for the user, else 0.
  RegisterFunction(h, QStringLiteral("KOLVA_FIN.PKG_TITULO_PAGAR.LIBERACAOVENCIMENTOPAGAR"), 5, ColumnType::Integer,
                   [](sqlite3* hh, const Args& a) -> Variant {
                     // The arguments come in the order company, supplier, title number, user, due
                     // date. TRUNC drops the time on both sides, so a release stored at 14:30
                     // matches the same day at midnight, and the user's case is ignored. A null
                     // argument equals nothing in SQL, so the count is 0 and the title counts as
                     // not released.
                     const Variant n = firstValue(Select(
                         hh,
                         QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.LIBERACAO_VENCIMENTO_PAGAR "
                                        "WHERE CODIGO_EMPRESA = :E AND CODIGO_FORNECEDOR = :F AND NUMERO_TITULO = :N "
                                        "AND UPPER(USUARIO_LIBERADO) = UPPER(:U) AND TRUNC(DATA_VENCIMENTO) = TRUNC(:D)"),
                         {bind("E", a[0]), bind("F", a[1]), bind("N", a[2]), bind("U", a[3]), bind("D", a[4])}));
                     return Variant(n.toInt() > 0 ? 1 : 0);
                   });

  RegisterTitulos(h);
}

}  // namespace detail

}  // namespace erpdb
