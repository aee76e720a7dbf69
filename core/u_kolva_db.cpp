// U_KOLVA: the shared database routines.
#include <QImage>
#include <algorithm>
#include <memory>
#include <vector>

#include "core/u_kolva.h"
#include "platform/ui/dialogs.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"

using rtl::Variant;

namespace {

// Delphi's Trim: every character up to the blank removed at both ends.
QString trimControl(const QString& s) {
  // Tabs and line breaks go as well as blanks. A text made only of such characters ends with b
  // equal to e and comes back empty.
  int b = 0, e = s.size();
  while (b < e && s[b].unicode() <= u' ') ++b;
  while (e > b && s[e - 1].unicode() <= u' ') --e;
  return s.mid(b, e - b);
}

// The first column of the first row, Null when there is none.
Variant firstValue(db::TQuery& q) {
  // A result without columns also gives Null, so Fields(0) is read only when there is both a row
  // and a column.
  if (q.IsEmpty() || q.FieldCount() == 0) return Variant();
  return q.Fields(0).Value();
}

// Replaces the whole statement. Callers bind the parameters afterwards, because ParamByName looks
// for names that come from this text.
void setSQL(db::TQuery& q, std::initializer_list<QString> lines) {
  q.SQL.Clear();
  for (const auto& l : lines) q.SQL.Add(l);
}

}  // namespace

// ---- Company, user and clock ----

QString NomeEmpresa(double codigo_empresa) {
  if (codigo_empresa <= 0) return QStringLiteral("<Todas>");
  db::TQuery q;
  setSQL(q, {QStringLiteral("select RAZAO_SOCIAL NOME from KOLVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa")});
  q.ParamByName(QStringLiteral("empresa")).SetAsFloat(codigo_empresa);
  q.Open();
  if (q.IsEmpty()) return QString();
  return q.FieldByName(QStringLiteral("NOME")).AsString().toUpper();
}

std::unique_ptr<QImage> LogotipoEmpresa() {
  try {
    db::TQuery q;
    setSQL(q, {QStringLiteral("SELECT LOGOTIPO FROM KOLVA_FIS.EMPRESA"),
               QStringLiteral(" WHERE CODIGO_EMPRESA = KOLVA.PKG_KOLVA.GET_EMPRESA")});
    q.Open();
    if (q.IsEmpty()) return nullptr;
    const QByteArray data = q.FieldByName(QStringLiteral("LOGOTIPO")).Value().toBlob();
    if (data.isEmpty()) return nullptr;
    auto picture = std::make_unique<QImage>();
    // No format is passed, so Qt works out the image type from the bytes. Data it cannot read
    // gives no logo rather than an error.
    if (!picture->loadFromData(data) || picture->isNull()) return nullptr;
    return picture;
  } catch (...) {
    return nullptr;   // a logo is never worth an error
  }
}

QString UsuarioBanco() {
  db::TQuery q;
  // USER is a reserved word in Oracle, so the alias needs its quotes to serve as a column name.
  setSQL(q, {QStringLiteral("select user \"USER\" from dual")});
  q.Open();
  return q.FieldByName(QStringLiteral("USER")).AsString();
}

int64_t CodigoUsuarioBanco() {
  db::TQuery q;
  setSQL(q, {QStringLiteral("select uid CODIGO_USER from dual")});
  q.Open();
  return q.FieldByName(QStringLiteral("CODIGO_USER")).AsInteger();
}

Variant EmpresaAtual() {
  db::TQuery q;
  setSQL(q, {QStringLiteral("select KOLVA.PKG_KOLVA.Get_Empresa EMPRESA from dual")});
  q.Open();
  return q.FieldByName(QStringLiteral("EMPRESA")).Value();
}

QString RamoAtividadeEmpresa(double codigo_empresa) {
  db::TQuery q;
  setSQL(q, {QStringLiteral("SELECT RAMO_ATIVIDADE FROM KOLVA_FIS.EMPRESA "),
             QStringLiteral(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA ")});
  q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsFloat(codigo_empresa);
  q.Open();
  if (q.IsEmpty()) return QString();
  return q.FieldByName(QStringLiteral("RAMO_ATIVIDADE")).AsString();
}

rtl::TDateTime DataHoraServidor() {
  db::TQuery q;
  // SYSDATE is the clock of the database server, so every desk gets the same time whatever its own
  // clock says.
  setSQL(q, {QStringLiteral("SELECT SYSDATE Data FROM DUAL")});
  q.Open();
  return q.FieldByName(QStringLiteral("Data")).AsDateTime();
}

int64_t EntidadeAtiva(double id_entidade) {
  db::TQuery q;
  setSQL(q, {QStringLiteral(" select ativa "), QStringLiteral("   from kolva_ven.entidade "),
             QStringLiteral("  where id_entidade = :id_entidade ")});
  q.ParamByName(QStringLiteral("id_entidade")).SetAsFloat(id_entidade);
  q.Open();
  // A missing entity and one whose ativa is 0 give the same answer; a caller that must tell them
  // apart needs another query.
  if (q.IsEmpty()) return 0;
  return q.FieldByName(QStringLiteral("ativa")).AsInteger();
}

// ---- Lookups and configuration ----

namespace {

void buscaSQL(db::TQuery& q, const QString& tabela, const QString& campo, const QString& chave, const QString& condicao) {
  q.SQL.Clear();
  // The table, column and key names go into the text as they are; only the value is bound, as the
  // parameter named "1". NOME, T and ID give "SELECT NOME FROM T WHERE ID = :1".
  q.SQL.Add(QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM ") + tabela + QStringLiteral(" WHERE ") + chave +
            QStringLiteral(" = :1"));
  // The parentheses keep an OR inside the condition from escaping the key test: "A = 1 or B = 2"
  // as a whole stays under the AND.
  if (!condicao.isEmpty()) q.SQL.Add(QStringLiteral("AND (") + condicao + QStringLiteral(")"));
}

db::TFieldType typeOf(const Variant& v) {
  switch (v.type()) {
    case Variant::Type::Boolean: return db::TFieldType::ftBoolean;
    case Variant::Type::Integer: return db::TFieldType::ftInteger;
    case Variant::Type::Float: return db::TFieldType::ftFloat;
    case Variant::Type::DateTime: return db::TFieldType::ftDateTime;
    case Variant::Type::String: return db::TFieldType::ftString;
    case Variant::Type::Blob: return db::TFieldType::ftBlob;
    case Variant::Type::Null: break;
  }
  // Null ends here, as a key without a known type.
  return db::TFieldType::ftUnknown;
}

}  // namespace

Variant BuscaValor(const QString& tabela, const QString& campo, const QString& chave, const QString& condicao,
                   const Variant& valor) {
  db::TQuery q;
  buscaSQL(q, tabela, campo, chave, condicao);
  // Bound as text whatever its kind, so the database converts it for the comparison. BuscaRegistro
  // keeps the value's own type instead.
  q.ParamByName(QStringLiteral("1")).SetAsString(valor.toString());
  q.Open();
  return firstValue(q);
}

std::unique_ptr<db::TParams> BuscaRegistro(const QString& tabela, const QString& campos, const QString& chave,
                                           const QString& condicao, const Variant& valor) {
  db::TQuery q;
  buscaSQL(q, tabela, campos, chave, condicao);
  db::TParam& p = q.ParamByName(QStringLiteral("1"));
  p.SetValue(valor);
  // States the type of the key from the Variant's kind, so a date is bound as a date and not as
  // its text.
  p.DataType = typeOf(valor);
  q.Open();
  if (q.IsEmpty()) return nullptr;
  // The values are copied into a list of their own, because the query is gone once this returns.
  // The caller owns the list.
  auto lista = std::make_unique<db::TParams>();
  QString nomes;
  // Builds a text such as " :CODIGO :NOME" purely for ParseSQL to make a parameter from each
  // column name.
  for (int i = 0; i < q.FieldCount(); ++i) nomes += QStringLiteral(" :") + q.Fields(i).FieldName();
  lista->ParseSQL(nomes);
  for (int i = 0; i < q.FieldCount(); ++i) {
    db::TParam* par = lista->FindParam(q.Fields(i).FieldName());
    if (!par) continue;
    par->ParamType = db::TParamType::ptInputOutput;
    par->DataType = q.Fields(i).DataType();
    par->Value = Variant(q.Fields(i).AsString());
  }
  return lista;
}

namespace {
// The configuration row read once for the openings in progress (TConfigKolvaLida).
struct ConfigLida {
  // The number of TConfigKolvaLida objects alive. The row below is held only while this is above
  // zero.
  int aberturas = 0;
  std::unique_ptr<db::TQuery> linha;
};
// One state for the whole program, created at first use. It has no lock, so the counter and the
// row must be used from a single thread.
ConfigLida& configLida() {
  static ConfigLida c;
  return c;
}
}  // namespace

// Only counts. The row is read by the first ConfigKolva call, so an opening that asks for no
// setting runs no statement.
TConfigKolvaLida::TConfigKolvaLida() { ++configLida().aberturas; }

TConfigKolvaLida::~TConfigKolvaLida() {
  ConfigLida& c = configLida();
  // With two nested objects the count goes 2, 1, 0: the inner one leaves the row in place and the
  // outermost frees it, so the next opening reads fresh values.
  if (--c.aberturas == 0) c.linha.reset();
}

Variant ConfigKolva(const QString& campo) {
  ConfigLida& c = configLida();
  if (c.aberturas > 0) {
    if (!c.linha) {
      // Stored in the shared state only after Open succeeds. A failed read leaves the row unset,
      // and the next call tries again.
      auto q = std::make_unique<db::TQuery>();
      setSQL(*q, {QStringLiteral("SELECT * FROM KOLVA.CONFIG_KOLVA")});
      q->Open();
      c.linha = std::move(q);
    }
    // An empty table answers Null for any name, even one that is not a column.
    if (c.linha->IsEmpty()) return Variant();
    // a name that is not one of the row's columns is asked alone, as outside an opening
    if (db::TField* f = c.linha->FindField(campo)) return f->Value();
  }
  // Reached outside an opening, or for a name the row lacks; the database itself then judges that
  // name.
  db::TQuery q;
  setSQL(q, {QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM KOLVA.CONFIG_KOLVA")});
  q.Open();
  if (q.IsEmpty()) return Variant();
  return q.FieldByName(campo).Value();
}

db::TQuery* AbreConsulta(db::TQuery*& consulta, const QString& sql) {
  // The local owner frees the query if Open throws, and consulta then keeps its former value. On
  // success consulta is overwritten without freeing what it pointed to, so the caller must free an
  // earlier query first.
  auto q = std::make_unique<db::TQuery>();
  q->DatabaseName = QStringLiteral("Data_Base");
  q->SQL.SetText(sql);
  q->Open();
  consulta = q.release();
  return consulta;
}

// ---- Sequences ----

double ProximaSequencia(const QString& nome) {
  // Trimmed once, since the name goes into both the statement and the error message.
  const QString sequencia = trimControl(nome);
  try {
    db::TQuery q;
    // Each call uses up a value. Oracle does not give it back on a rollback, so callers must
    // accept gaps in the numbering.
    setSQL(q, {QStringLiteral("SELECT ") + sequencia + QStringLiteral(".NEXTVAL SEQUENCIAL FROM DUAL")});
    q.Open();
    return q.FieldByName(QStringLiteral("SEQUENCIAL")).AsFloat();
  } catch (const rtl::EDatabaseError& e) {
    // only a sequence the database does not know is missing; any other fault (a lock wait that ran
    // out while another desk writes) is told as it is
    if (e.oraCode() == 2289 || e.oraCode() == 942 || e.oraCode() == 904)
      throw rtl::Exception(QStringLiteral("Sequence ") + sequencia + QStringLiteral(" não existe!"));
    // Rethrown unchanged, so the caller still gets the database error with its type and code.
    throw;
  }
}

// ---- Temporary key lists ----

void LimpaClausulaIn(double chave) {
  // Removes the rows of this key alone. InsereClausulaIn only adds, so a key used again must be
  // cleared first or its old rows stay in the list.
  db::TQuery q;
  setSQL(q, {QStringLiteral("DELETE KOLVA.CLAUSULA_IN WHERE CHAVE = :Chave")});
  q.ParamByName(QStringLiteral("Chave")).SetAsFloat(chave);
  q.ExecSQL();
}

namespace {

// The column of the key list a value goes to; "Tipo de dado inválido!" for a kind it has none for.
QString ColunaClausulaIn(const Variant& valor) {
  // The name returned goes straight into the INSERT text, so it must remain one of these fixed
  // column names.
  switch (valor.type()) {
    case Variant::Type::Integer:
      // 64-bit whole numbers have no column here; a dataset's key goes in through AsFloat.
      if (valor.isInt64()) throw rtl::Exception(QStringLiteral("Tipo de dado inválido!"));
      return QStringLiteral("NUMERO");
    case Variant::Type::Float:
      return QStringLiteral("NUMERO");
    case Variant::Type::DateTime:
      return QStringLiteral("DATA");
    case Variant::Type::String:
      return QStringLiteral("CARACTER");
    default:   // Null, Boolean, binary data, 64-bit whole numbers
      throw rtl::Exception(QStringLiteral("Tipo de dado inválido!"));
  }
}

// n keys of one column in one statement: one row of :DADOSk per key.
void InsereLinhasClausulaIn(double chave, const QString& coluna, const Variant* valores, size_t n) {
  db::TQuery q;
  // A single key has its own shorter statement, with an unnumbered :DADOS. The caller must pass n
  // of at least 1, as zero would build an INSERT with no rows to take.
  if (n == 1) {
    setSQL(q, {QStringLiteral("INSERT INTO KOLVA.CLAUSULA_IN ( CHAVE , ") + coluna + QStringLiteral(" ) "),
               QStringLiteral("VALUES ( :CHAVE , :DADOS )")});
    q.ParamByName(QStringLiteral("CHAVE")).SetAsFloat(chave);
    q.ParamByName(QStringLiteral("DADOS")).SetAsString(valores[0].toString());
    q.ExecSQL();
    return;
  }
  // For two numbers the text ends in "SELECT :CHAVE , :DADOS0 FROM DUAL UNION ALL SELECT :CHAVE ,
  // :DADOS1 FROM DUAL". UNION ALL keeps equal keys, where a plain UNION would merge them.
  QString sql = QStringLiteral("INSERT INTO KOLVA.CLAUSULA_IN ( CHAVE , ") + coluna + QStringLiteral(" )");
  for (size_t k = 0; k < n; ++k)
    sql += (k ? QStringLiteral(" UNION ALL SELECT :CHAVE , :DADOS") : QStringLiteral(" SELECT :CHAVE , :DADOS")) + QString::number(k) +
           QStringLiteral(" FROM DUAL");
  q.SQL.SetText(sql);
  // The name :CHAVE stands in every select but is bound once, by name; the numbered names carry
  // one key each.
  q.ParamByName(QStringLiteral("CHAVE")).SetAsFloat(chave);
  for (size_t k = 0; k < n; ++k) q.ParamByName(QStringLiteral("DADOS") + QString::number(k)).SetAsString(valores[k].toString());
  q.ExecSQL();
}

}  // namespace

// ColunaClausulaIn runs while the arguments are evaluated, so a refused kind throws before any
// statement is built.
void InsereClausulaIn(double chave, const Variant& valor) { InsereLinhasClausulaIn(chave, ColunaClausulaIn(valor), &valor, 1); }

void InsereClausulaIn(double chave, const std::vector<Variant>& valores) {
  // Leaves before the transaction code, which an empty list would otherwise enter for nothing.
  if (valores.empty()) return;
  // every kind checked before anything is written
  std::vector<QString> colunas;
  colunas.reserve(valores.size());
  // The result runs parallel to valores: colunas[k] is the column of valores[k], as the grouping
  // below relies on.
  for (const Variant& v : valores) colunas.push_back(ColunaClausulaIn(v));
  // the keys of each column in statements of 64, 32, ... 1 rows: a few statements a call, always of
  // the same few texts (each adapted and kept prepared once; the embedded engine's adaptation of a
  // union grows faster than its number of selects)
  std::vector<std::pair<QString, std::vector<Variant>>> grupos;
  // The keys 5, "A" and 7 become NUMERO with 5 and 7, then CARACTER with "A". Order within a
  // column is kept, and with three possible columns the linear search stays short.
  for (size_t k = 0; k < valores.size(); ++k) {
    auto g = std::find_if(grupos.begin(), grupos.end(), [&](const auto& x) { return x.first == colunas[k]; });
    if (g == grupos.end()) g = grupos.insert(grupos.end(), {colunas[k], {}});
    g->second.push_back(valores[k]);
  }
  auto insere = [&] {
    for (const auto& [coluna, lista] : grupos)
      for (size_t feito = 0; feito < lista.size();) {
        // Takes the largest power of two that still fits: 100 keys go as 64, 32 and 4. At least
        // one key is left on entry, so n never falls to zero.
        size_t n = 64;
        while (n > lista.size() - feito) n /= 2;
        InsereLinhasClausulaIn(chave, coluna, lista.data() + feito, n);
        feito += n;
      }
  };
  // A size s is a power of two when s & (s - 1) is 0: 32 & 31 is 0, but 48 & 47 is 32. Such a list
  // of up to 64 keys in one column takes one INSERT, which succeeds or fails as a whole and needs
  // no transaction.
  const bool umaInstrucao = grupos.size() == 1 && (grupos[0].second.size() & (grupos[0].second.size() - 1)) == 0 &&
                            grupos[0].second.size() <= 64;
  if (umaInstrucao) {
    insere();
    return;
  }
  // several statements: the list goes in whole or not at all
  db::TDatabase& base = db::TQuery().Database();
  // With no transaction open, this call starts one and commits only after the last statement, so a
  // failure between two INSERTs leaves no partial list.
  if (!base.InTransaction()) {
    base.StartTransaction();
    try {
      insere();
      base.Commit();
    } catch (...) {
      // Tested first because a failure may already have ended the transaction. The first error is
      // the one passed on.
      if (base.InTransaction()) base.Rollback();
      throw;
    }
    return;
  }
  auto executa = [](const QString& sql) {
    db::TQuery q;
    setSQL(q, {sql});
    q.ExecSQL();
  };
  // Inside the caller's transaction a commit or full rollback would also settle the caller's own
  // work, so a savepoint marks where this list begins. Oracle moves a savepoint whose name is set
  // again, so repeated calls can share the name.
  executa(QStringLiteral("SAVEPOINT KOLVA_CLAUSULA_IN"));
  try {
    insere();
  } catch (...) {
    // Undoes this list alone: the transaction stays open with the caller's earlier changes, and
    // the caller decides how it ends.
    executa(QStringLiteral("ROLLBACK TO SAVEPOINT KOLVA_CLAUSULA_IN"));
    throw;
  }
}

// ---- SQL text ----

QString SubstituiTexto(const QString& texto, const QString& antigo, const QString& novo) {
  // Qt matches an empty search text at every position and would insert novo between all the
  // characters.
  if (antigo.isEmpty()) return texto;
  QString r = texto;
  return r.replace(antigo, novo, Qt::CaseSensitive);
}

void SubstituiSQL(db::TQuery& consulta, const QString& antigo, const QString& novo) {
  // Works line by line, so an antigo that spans a line break is not found.
  for (int i = 0; i < consulta.SQL.Count(); ++i) {
    const QString linha = SubstituiTexto(consulta.SQL[i], antigo, novo);
    // Only changed lines are written back, which leaves the SQL untouched when the text does not
    // occur.
    if (linha != consulta.SQL[i]) consulta.SQL.Set(i, linha);
  }
}

QString JuntaLinhas(const QString& texto) {
  rtl::TStringList linhas;
  linhas.SetText(texto);
  QString r;
  // The added blank keeps the last word of a line from running into the first of the next; the
  // final trim drops the one left over. In joined SQL a "--" comment would swallow everything
  // after it.
  for (int i = 0; i < linhas.Count(); ++i) r += trimControl(linhas[i]) + QLatin1Char(' ');
  return trimControl(r);
}

QString AlternaTrechoTexto(const QString& sql, const QStringList& marcas, bool ativar) {
  QString texto = sql;
  for (const QString& tag : marcas) {
    const QString ativoInicio = QStringLiteral("/*") + tag + QStringLiteral("(I)*/");
    const QString ativoFim = QStringLiteral("/*") + tag + QStringLiteral("(F)*/");
    const QString inativoInicio = QStringLiteral("/*") + tag + QStringLiteral("(R)");
    const QString inativoFim = tag + QStringLiteral("(R)*/");
    const QString& deInicio = ativar ? inativoInicio : ativoInicio;
    const QString& deFim = ativar ? inativoFim : ativoFim;
    const QString& paraInicio = ativar ? ativoInicio : inativoInicio;
    const QString& paraFim = ativar ? ativoFim : inativoFim;
    // Each pass rewrites one section into the other form, which removes its start marker from the
    // search, so a tag used several times is handled throughout and the loop ends.
    for (;;) {
      const int inicio = texto.indexOf(deInicio);
      if (inicio < 0) break;
      // The end marker that closes this section (sought after its start marker).
      const int fim = texto.indexOf(deFim, inicio + deInicio.size());
      // A start marker without its end leaves the rest of this tag's sections as they are; the
      // next tag is still processed.
      if (fim < 0) break;
      const int depois = fim + deFim.size();
      QString meio = texto.mid(inicio, depois - inicio);
      meio = paraInicio + meio.mid(deInicio.size(), meio.size() - deInicio.size() - deFim.size()) + paraFim;
      // The change covers every colon of the section, not just those of parameters: 'HH24:MI'
      // becomes 'HH24::MI' when switched off and returns to 'HH24:MI' when switched on.
      if (ativar)
        meio.replace(QStringLiteral("::"), QStringLiteral(":"));
      else
        meio.replace(QStringLiteral(":"), QStringLiteral("::"));
      texto = texto.left(inicio) + meio + texto.mid(depois);
    }
  }
  return texto;
}

void AlternaTrechoSQL(db::TQuery& consulta, const QStringList& marcas, bool ativar) {
  const QString antes = consulta.SQL.Text();
  const QString depois = AlternaTrechoTexto(antes, marcas, ativar);
  // The SQL is set again only when a section really changed, so asking for the state already in
  // force leaves the query alone.
  if (depois != antes) consulta.SQL.SetText(depois);
}

// ---- Record state ----

bool RegistroAlterado(db::TDataSet* consulta) {
  if (!consulta || !consulta->Active()) return false;
  const db::TDataSetState estado = consulta->State();
  // A record being inserted is examined even when the dataset reports itself empty, as the first
  // record of an empty table has no stored row yet.
  if (estado != db::TDataSetState::dsInsert && consulta->IsEmpty()) return false;
  for (int i = 0; i < consulta->FieldCount(); ++i) {
    const db::TField& campo = consulta->Fields(i);
    // Only stored columns count; calculated and lookup fields hold nothing the user could save.
    if (campo.FieldKind() != db::TFieldKind::fkData) continue;
    const bool objetoGrande = campo.DataType() == db::TFieldType::ftBlob || campo.DataType() == db::TFieldType::ftMemo;
    if (objetoGrande) {
      // Large objects: changed when written in this edit (the layer keeps no separate flag).
      if (estado == db::TDataSetState::dsEdit && campo.Value() != campo.OldValue()) return true;
      if (estado == db::TDataSetState::dsInsert && !campo.IsNull()) return true;
      continue;
    }
    // Compared as text, so two values of different kinds that are written alike count as
    // unchanged.
    if (estado == db::TDataSetState::dsEdit && campo.NewValue().toString() != campo.OldValue().toString()) return true;
    // An insert has no earlier values to compare, so one filled field is enough, even if the
    // program and not the user filled it.
    if (estado == db::TDataSetState::dsInsert && !campo.IsNull()) return true;
  }
  // A dataset that is neither editing nor inserting ends here, whatever its fields hold.
  return false;
}

// ---- Slip homologation gate ----

QString TextoBoletoNaoHomologado(const QString& conta, double id_especie_cobranca) {
  // The species is padded to five digits: 7 is shown as "00007".
  QString texto = QStringLiteral("ATENÇÃO: Não está homologada a impressão de boleto para a conta ") + conta +
                  QStringLiteral(", espécie de cobrança ") + rtl::FormatFloat(QStringLiteral("00000"), id_especie_cobranca) +
                  QStringLiteral(" #VERSAO_SISTEMA") +
                  QStringLiteral(" e não será possível a emissão do boleto, por favor, contacte o administrador do sistema!");
  // No version is shown: the warning only appears when the account has no homologation row.
  return SubstituiTexto(texto, QStringLiteral("#VERSAO_SISTEMA"), QString());
}

bool BoletoHomologado(const QString& conta, bool avisar, double sequencial_conta_corrente, double id_especie_cobranca) {
  db::TQuery q;
  setSQL(q, {QStringLiteral("select versao_patch, nvl(homologado, 0) homologado, chave_boleto"),
             QStringLiteral("  from kolva_fin.homologacao_boleto"),
             QStringLiteral(" where id_especie_cobranca = :id_especie_cobranca"),
             QStringLiteral("   and sequencial_conta_corrente = :sequencial_conta_corrente")});
  q.ParamByName(QStringLiteral("id_especie_cobranca")).SetAsFloat(id_especie_cobranca);
  q.ParamByName(QStringLiteral("sequencial_conta_corrente")).SetAsFloat(sequencial_conta_corrente);
  q.Open();
  const bool homologado = !q.IsEmpty();
  // The warning does not change the result, so a caller must still test it and stop the printing
  // itself.
  if (!homologado && avisar)
    ui::MessageDlgCaption(ui::kCaptionAdvertencia, TextoBoletoNaoHomologado(conta, id_especie_cobranca), ui::mtWarning,
                          ui::mbOK);
  return homologado;
}

// ---- Title packages ----

int64_t LiberacaoVencimentoPagar(double codigo_empresa, double codigo_fornecedor, const QString& numero_titulo,
                                 const QString& usuario_liberado, rtl::TDateTime data_vencimento) {
  db::TQuery q;
  setSQL(q, {QStringLiteral("select kolva_fin.pkg_titulo_pagar.LiberacaoVencimentoPagar(:codigo_empresa, :codigo_fornecedor,"),
             QStringLiteral("       :numero_titulo, :usuario_liberado, :data_vencimento) liberacao"),
             QStringLiteral("  from kolva.dual")});
  q.ParamByName(QStringLiteral("codigo_empresa")).SetAsFloat(codigo_empresa);
  q.ParamByName(QStringLiteral("codigo_fornecedor")).SetAsFloat(codigo_fornecedor);
  q.ParamByName(QStringLiteral("numero_titulo")).SetAsString(numero_titulo);
  q.ParamByName(QStringLiteral("usuario_liberado")).SetAsString(usuario_liberado);
  // Bound as a date, so the outcome does not depend on a date format of the session or the
  // workstation.
  q.ParamByName(QStringLiteral("data_vencimento")).SetAsDateTime(data_vencimento);
  q.Open();
  return q.FieldByName(QStringLiteral("liberacao")).AsInteger();
}

QString FormataNumeroTituloReceber(double codigo_empresa, const QString& numero_titulo, double parcela,
                                   const QString& separador, const QString& formato) {
  db::TQuery q;
  // The select yields one result for each row of config_kolva and the first is used, so the
  // function counts on that table having its row.
  setSQL(q, {QStringLiteral("select kolva_fin.pkg_titulo_receber.formatanumerotituloreceber(:p_codigo_empresa, :p_numero_titulo,"),
             QStringLiteral("       :p_parcela, :p_separador, :p_formato) retorno"),
             QStringLiteral("  from kolva.config_kolva")});
  q.ParamByName(QStringLiteral("p_codigo_empresa")).SetAsFloat(codigo_empresa);
  q.ParamByName(QStringLiteral("p_numero_titulo")).SetAsString(numero_titulo);
  q.ParamByName(QStringLiteral("p_parcela")).SetAsFloat(parcela);
  q.ParamByName(QStringLiteral("p_separador")).SetAsString(separador);
  q.ParamByName(QStringLiteral("p_formato")).SetAsString(formato);
  q.Open();
  return q.FieldByName(QStringLiteral("retorno")).AsString();
}

// ---- Session hand-over ----

QString SincronizaSessao() {
  rtl::TStringList linhas;
  {
    // The inner block ends this query's life before the delete below runs on the same rows.
    db::TQuery q;
    // In LIKE only "%" and "_" are wildcards, so the asterisks match themselves and the filter
    // takes names that begin with "*BDE*".
    setSQL(q, {QStringLiteral("select * from kolva.kolva_session where name like '*BDE*%' order by n_value")});
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
      QString nome = q.FieldByName(QStringLiteral("name")).AsString();
      // "*BDE*LANG" with the value "PT" becomes the line "LANG=PT".
      nome.remove(QStringLiteral("*BDE*"), Qt::CaseSensitive);
      linhas.Add(nome + QLatin1Char('=') + q.FieldByName(QStringLiteral("c_value")).AsString());
    }
  }
  // Runs only after every row has been copied; if the reading throws, the rows stay for another
  // try.
  db::TQuery apaga;
  setSQL(apaga, {QStringLiteral("delete kolva.kolva_session where name like '*BDE*%'")});
  apaga.ExecSQL();
  return linhas.Text();
}
