#pragma once
// The ERP database as this project stands it in: the Oracle schemas, sequences and server packages
// that the library's SQL addresses, built on an embedded database handle, with a server session
// (current company, user, rights, language settings) that tests and the host program can set.
#include <QString>
#include <optional>
#include <set>

#include "platform/rtl/variant.h"

struct sqlite3;

namespace erpdb {

using rtl::Variant;

// What the server session holds for one connection (the packages' session variables).
struct Session {
  Variant company = Variant(1);                    // KOLVA.PKG_KOLVA.Get_Empresa
  // kolva.pkg_kolva.get_NO_INSERT / get_NO_UPDATE / get_NO_DELETE: 1 = the user may not.
  Variant noInsert = Variant(0), noUpdate = Variant(0), noDelete = Variant(0);
  // KOLVA.PERMISSAO_EMPRESA: the companies the user may see; none set = every company.
  std::optional<std::set<long long>> visibleCompanies;
  // KOLVA_FIN.PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO: instruction kinds the user may not give.
  std::set<long long> deniedInstructions;
  // Language settings; KOLVA.SET_NLS_PARAMETERS sets the ERP's own.
  QString nlsLanguage = QStringLiteral("AMERICAN");
  QString nlsTerritory = QStringLiteral("AMERICA");
  QString nlsDateFormat = QStringLiteral("DD-MON-RR");
  QString nlsNumericCharacters = QStringLiteral(".,");
  int setNlsCalls = 0;                             // times KOLVA.SET_NLS_PARAMETERS ran
  int setEmpresaCalls = 0;                         // times KOLVA.PKG_KOLVA.SET_EMPRESA ran
  // KOLVA.PKG_RPL.ENABLE/DISABLE_REPLICATION_MODE, here and at @MASTER: whether each side is in
  // replication mode, and how many times a switch ran. The mode itself is also a row of
  // KOLVA.MODO_REPLICACAO on each side (present while on), so that a rollback undoes a switch.
  bool replicationLocal = false, replicationMaster = false;
  int replicationSwitches = 0;
};

// Opens (or creates) a database: ":memory:" for a private one. A database without the schema gets
// it, and the demo data when withDemoData; the server packages are registered on the handle.
// Errors: rtl::EDatabaseError.
sqlite3* Open(const QString& path = QStringLiteral(":memory:"), bool withDemoData = true);
// Closes a handle that Open gave and forgets its session.
void Close(sqlite3* handle);

// From now on every connection opened in the process (on this thread) to a database that Open built
// gets the server packages and a session of its own, also one the library opens itself; closing it
// through its engine forgets the session. Open does this on its first call.
void ServeEveryConnection();

// The steps of Open, for a handle opened elsewhere.
bool HasSchema(sqlite3* handle);
void CreateSchema(sqlite3* handle);
void LoadDemoData(sqlite3* handle);
void RegisterServer(sqlite3* handle);   // also starts a fresh session for the handle

// The server session of a handle (a fresh one for a handle not seen before).
Session& SessionOf(sqlite3* handle);
void ForgetSession(sqlite3* handle);

// Shortcuts for tests and the host.
void SetCompany(sqlite3* handle, const Variant& company);
void SetRights(sqlite3* handle, const Variant& noInsert, const Variant& noUpdate, const Variant& noDelete);
void SetUser(sqlite3* handle, const QString& user, long long uid);      // USER and UID
void SetServerClockOffset(sqlite3* handle, double days);                 // SYSDATE = local clock + days

// A session parameter row as the host writes it before it hands its session over.
void WriteSessionParameter(sqlite3* handle, const QString& name, const QString& value, double order);

// The user text for a raw database error text (kolva.pkg_erro.mensagem_erro).
QString MensagemErro(sqlite3* handle, const QString& raw);

// The document texts of the server functions KOLVA.SO_NUMERO (the digits of a text),
// KOLVA.FORMATA_CNPJ ("99.999.999/9999-99"), KOLVA.FORMATA_CPF ("999.999.999-99", both padded with
// zeros on the left; a longer number stays as typed) and KOLVA.FORMATA_RG_INSCRICAO (an identity
// card "99.999.999-9" for a person, a state registration in its state's layout for a company,
// "ISENTO" as it stands). An empty result is a null in SQL.
QString SoNumero(const QString& text);
QString FormataCnpj(const QString& text);
QString FormataCpf(const QString& text);
QString FormataRgInscricao(const QString& text, const QString& tipoPessoa, const QString& uf);

}  // namespace erpdb
