#pragma once
// U_KOLVA: the shared routines that every business window calls for what the database must answer
// (company, user, server clock, lookups, configuration, sequences, the temporary key lists, optional
// SQL sections, record state, the slip homologation gate, the title packages), plus, through the
// headers below, the text routines, the system routines, the text scrambler, the control switches and the message
// helpers.
//
// Each database routine makes its own query on "Data_Base", runs one statement and frees the query;
// none starts or ends a transaction.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/db/query.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/variant.h"

#include "core/rotinas.h"
#include "core/u_kolva_sys.h"
#include "core/u_kolva_codifica.h"
#include "core/u_kolva_controles.h"
#include "core/u_kolva_mensagens.h"

class QImage;

// ---- Company, user and clock ----

// "<Todas>" for a code <= 0; else the company's name in upper case ("" when there is none).
QString NomeEmpresa(double codigo_empresa);
// The current company's logo; nullptr when there is none, it is empty or anything fails.
std::unique_ptr<QImage> LogotipoEmpresa();
QString UsuarioBanco();
int64_t CodigoUsuarioBanco();
rtl::Variant EmpresaAtual();
QString RamoAtividadeEmpresa(double codigo_empresa);   // "" when no row
rtl::TDateTime DataHoraServidor();
int64_t EntidadeAtiva(double id_entidade);              // 0 when no row

// ---- Lookups and configuration ----

// "SELECT campo FROM tabela WHERE chave = :1" [AND (condicao)] with :1 = valor as text; the first
// column of the first row, Null when none. The names are the program's own, never user input.
rtl::Variant BuscaValor(const QString& tabela, const QString& campo, const QString& chave,
                        const QString& condicao, const rtl::Variant& valor);
// The same statement with valor bound with its own type; nullptr when no row, else one in-out
// parameter per column (named and typed by it) holding the value as text ("" for Null).
std::unique_ptr<db::TParams> BuscaRegistro(const QString& tabela, const QString& campos, const QString& chave,
                                           const QString& condicao, const rtl::Variant& valor);
// A column of the configuration row; Null when the table is empty.
rtl::Variant ConfigKolva(const QString& campo);
// While one lives (a window's opening: its creation and show), ConfigKolva answers from one read of
// the whole configuration row, made at its first call, instead of a statement a column; nested ones
// share the outermost's read. Outside them every call reads the row again, as another desk may have
// changed it since.
class TConfigKolvaLida {
 public:
  TConfigKolvaLida();
  ~TConfigKolvaLida();
  TConfigKolvaLida(const TConfigKolvaLida&) = delete;
  TConfigKolvaLida& operator=(const TConfigKolvaLida&) = delete;
};
// A new open query on "Data_Base" over sql, also put into consulta; the caller frees it.
db::TQuery* AbreConsulta(db::TQuery*& consulta, const QString& sql);

// ---- Sequences ----

// The next value of a sequence named with its schema; any failure gives "Sequence <nome> não existe!".
double ProximaSequencia(const QString& nome);

// ---- Temporary key lists (KOLVA.CLAUSULA_IN) ----

void LimpaClausulaIn(double chave);
// Whole numbers and floating values go to NUMERO, dates to DATA, texts to CARACTER, each bound as
// its text under the library's format settings; any other kind raises "Tipo de dado inválido!".
void InsereClausulaIn(double chave, const rtl::Variant& valor);
// The keys of a list, in a few statements a call (one for a list of up to 64 keys of one kind). Every
// key's kind is checked before anything is written; the list goes in whole or, on a failure, not at
// all (a transaction of its own, or a savepoint of the open one).
void InsereClausulaIn(double chave, const std::vector<rtl::Variant>& valores);

// ---- SQL text ----

// Every occurrence of antigo replaced by novo, left to right, without rescanning what was inserted.
QString SubstituiTexto(const QString& texto, const QString& antigo, const QString& novo);
void SubstituiSQL(db::TQuery& consulta, const QString& antigo, const QString& novo);
// The lines trimmed and joined by single blanks.
QString JuntaLinhas(const QString& texto);
// Switches the sections of the given tags on (ativar) or off:
//   on:  /*TAG(I)*/ ... /*TAG(F)*/          off: /*TAG(R) ... TAG(R)*/  (parameter colons doubled)
void AlternaTrechoSQL(db::TQuery& consulta, const QStringList& marcas, bool ativar);
// The same switch on a text (what AlternaTrechoSQL does to the query's SQL).
QString AlternaTrechoTexto(const QString& sql, const QStringList& marcas, bool ativar);

// ---- Record state ----

// Whether the current record has changes; false for no dataset, a closed one or no current record.
bool RegistroAlterado(db::TDataSet* consulta);

// ---- Slip homologation gate ----

// Whether slip printing is homologated for the account and collection species; when not and
// avisar, warns that the slip cannot be issued.
bool BoletoHomologado(const QString& conta, bool avisar, double sequencial_conta_corrente,
                      double id_especie_cobranca);
// The text of that warning.
QString TextoBoletoNaoHomologado(const QString& conta, double id_especie_cobranca);

// ---- Title packages ----

int64_t LiberacaoVencimentoPagar(double codigo_empresa, double codigo_fornecedor, const QString& numero_titulo,
                                 const QString& usuario_liberado, rtl::TDateTime data_vencimento);
QString FormataNumeroTituloReceber(double codigo_empresa, const QString& numero_titulo, double parcela,
                                   const QString& separador, const QString& formato);

// ---- Session hand-over ----

// The host's session parameter rows ("*BDE*" names, by n_value) as NAME=VALUE lines, one per line;
// the rows are deleted afterwards (no commit: the host's transaction settings apply).
QString SincronizaSessao();
