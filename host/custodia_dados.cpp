// The datasets of the host's custody windows.
#include "host/custodia_dados.h"

#include "platform/db/database.h"
#include "platform/rtl/exceptions.h"

namespace {

// Looks the database component up by name on each call and turns a missing one into an exception,
// so EmTransacaoCustodia can work on a plain reference without testing for null.
db::TDatabase& BaseHost() {
  db::TDatabase* base = db::TDatabase::Find(QStringLiteral("Data_Base"));
  if (base == nullptr) throw rtl::EDatabaseError(QStringLiteral("Database 'Data_Base' not found"));
  return *base;
}

// The cheques of a batch in item order. SEQUENCIAL_LINHA is the row's line in the file (the first
// cheque is line 2); the batch totals are repeated on every row. Values in hundredths, 13 digits.
const char* const kSqlCheques =
    "SELECT I.ID_CUSTODIA_CHEQUE, I.ID_CUSTODIA_CHEQUE_ITEM,\n"
    "       K.CODIGO_EMPRESA_CUSTODIA, K.CODIGO_FILIAL_CUSTODIA, K.CODIGO_AGENCIA, K.NUMERO_CONTA, K.DIGITO,\n"
    "       C.CODIGO_BARRA, LPAD(TO_CHAR(ROUND(C.VALOR * 100)), 13, '0') VALOR_CHEQUE, C.DATA, C.VENCIMENTO,\n"
    "       C.CODIGO_CLIENTE_EMITENTE, C.TIPO_PESSOA, C.CGC,\n"
    "       (SELECT COUNT(1) FROM KOLVA_FIN.CUSTODIA_CHEQUE_ITEM X\n"
    "         WHERE X.ID_CUSTODIA_CHEQUE = I.ID_CUSTODIA_CHEQUE\n"
    "           AND X.ID_CUSTODIA_CHEQUE_ITEM <= I.ID_CUSTODIA_CHEQUE_ITEM) + 1 SEQUENCIAL_LINHA,\n"
    "       (SELECT COUNT(1) FROM KOLVA_FIN.CUSTODIA_CHEQUE_ITEM X\n"
    "         WHERE X.ID_CUSTODIA_CHEQUE = I.ID_CUSTODIA_CHEQUE) QTDE_REGISTROS,\n"
    "       (SELECT LPAD(TO_CHAR(ROUND(SUM(P.VALOR) * 100)), 13, '0')\n"
    "          FROM KOLVA_FIN.CUSTODIA_CHEQUE_ITEM X, KOLVA_FIN.CHEQUE_PRE P\n"
    "         WHERE X.ID_CUSTODIA_CHEQUE = I.ID_CUSTODIA_CHEQUE\n"
    "           AND P.SEQUENCIAL_CHEQUE_PRE = X.SEQUENCIAL_CHEQUE_PRE) VALOR_TOTAL,\n"
    "       (SELECT COUNT(1) FROM KOLVA_FIN.CUSTODIA_CHEQUE_ITEM X\n"
    "         WHERE X.ID_CUSTODIA_CHEQUE = I.ID_CUSTODIA_CHEQUE) + 2 TOTAL_LINHAS\n"
    "  FROM KOLVA_FIN.CUSTODIA_CHEQUE_ITEM I, KOLVA_FIN.CUSTODIA_CHEQUE L, KOLVA_FIN.CUSTODIA_CONTA K,\n"
    "       KOLVA_FIN.CHEQUE_PRE C\n"
    " WHERE I.ID_CUSTODIA_CHEQUE = :ID_CUSTODIA_CHEQUE\n"
    "   AND L.ID_CUSTODIA_CHEQUE = I.ID_CUSTODIA_CHEQUE\n"
    "   AND K.ID_CUSTODIA_CONTA = L.ID_CUSTODIA_CONTA\n"
    "   AND C.SEQUENCIAL_CHEQUE_PRE = I.SEQUENCIAL_CHEQUE_PRE\n"
    " ORDER BY I.ID_CUSTODIA_CHEQUE_ITEM";

}  // namespace

// Sets the names and SQL texts without opening anything. The datasets stay closed until Prepara
// binds the batch key.
TCustodiaRemessaDados::TCustodiaRemessaDados() {
  lote.Name = QStringLiteral("Q_Lote");
  lote.SQL.SetText(QStringLiteral("SELECT ID_CUSTODIA_CHEQUE, ID_CUSTODIA_CONTA, DATA_CUSTODIA, DATA_ENVIO, USUARIO_ENVIO, "
                                  "SITUACAO FROM KOLVA_FIN.CUSTODIA_CHEQUE WHERE ID_CUSTODIA_CHEQUE = :ID_CUSTODIA_CHEQUE"));
  cheques.Name = QStringLiteral("Q_Cheques");
  // Worked example for a batch of three cheques: SEQUENCIAL_LINHA gives 2, 3 and 4, QTDE_REGISTROS
  // is 3 and TOTAL_LINHAS is 5, one line before the cheques and one after them. A cheque of 150.25
  // becomes 15025 and is padded to 0000000015025. The running count compares
  // ID_CUSTODIA_CHEQUE_ITEM, the same column as the ORDER BY, so the numbers rise by one from row
  // to row.
  cheques.SQL.SetText(QLatin1String(kSqlCheques));
}

// A key that matches no batch raises nothing here: the UPDATE touches no row and both datasets
// open empty.
void TCustodiaRemessaDados::Prepara(long long idCustodiaCheque, const QString& usuario) {
  // The same two queries serve every run of the window, so they are closed before their parameter
  // gets another batch.
  lote.Close();
  cheques.Close();
  db::TQuery marca;
  marca.SQL.SetText(QStringLiteral("UPDATE KOLVA_FIN.CUSTODIA_CHEQUE SET DATA_ENVIO = SYSDATE, USUARIO_ENVIO = :USUARIO, "
                                   "SITUACAO = 'E' WHERE ID_CUSTODIA_CHEQUE = :ID_CUSTODIA_CHEQUE"));
  marca.ParamByName(QStringLiteral("USUARIO")).SetAsString(usuario);
  marca.ParamByName(QStringLiteral("ID_CUSTODIA_CHEQUE")).SetAsInteger(idCustodiaCheque);
  // The UPDATE runs before lote is opened, so that the master row already shows the new
  // DATA_ENVIO, USUARIO_ENVIO and SITUACAO.
  marca.ExecSQL();
  lote.ParamByName(QStringLiteral("ID_CUSTODIA_CHEQUE")).SetAsInteger(idCustodiaCheque);
  lote.Open();
  cheques.ParamByName(QStringLiteral("ID_CUSTODIA_CHEQUE")).SetAsInteger(idCustodiaCheque);
  cheques.Open();
}

TCustodiaRetornoDados::TCustodiaRetornoDados() {
  retorno.Name = QStringLiteral("Q_Retorno");
  retorno.SQL.SetText(QStringLiteral(
      "SELECT R.ID_CUSTODIA_CHEQUE_RETORNO, R.ID_CUSTODIA_CONTA, R.DATA_RETORNO, R.NOME_ARQUIVO, R.USUARIO,\n"
      "       K.CODIGO_AGENCIA, K.NUMERO_CONTA\n"
      "  FROM KOLVA_FIN.CUSTODIA_CHEQUE_RETORNO R, KOLVA_FIN.CUSTODIA_CONTA K\n"
      " WHERE R.ID_CUSTODIA_CHEQUE_RETORNO = :ID_CUSTODIA_CHEQUE_RETORNO\n"
      "   AND K.ID_CUSTODIA_CONTA = R.ID_CUSTODIA_CONTA"));
  itens.Name = QStringLiteral("Q_RetornoItem");
  itens.SQL.SetText(QStringLiteral(
      "SELECT ID_CUSTODIA_RETORNO_ITEM, ID_CUSTODIA_CHEQUE_RETORNO, ID_CUSTODIA_CHEQUE_ITEM\n"
      "  FROM KOLVA_FIN.CUSTODIA_CHEQUE_RETORNO_ITEM\n"
      " WHERE ID_CUSTODIA_CHEQUE_RETORNO = :ID_CUSTODIA_CHEQUE_RETORNO\n"
      " ORDER BY ID_CUSTODIA_RETORNO_ITEM"));
  // New item rows stay in memory until CommitUpdates is called, which lets the window drop them
  // with CancelUpdates when the import fails.
  itens.CachedUpdates = true;
  // The parameters bear the names of the fields selected by itens. Just the insert statement is
  // given, since this dataset is used to add items to a new return.
  atualizaItens.InsertSQL.SetText(QStringLiteral(
      "INSERT INTO KOLVA_FIN.CUSTODIA_CHEQUE_RETORNO_ITEM (ID_CUSTODIA_RETORNO_ITEM, ID_CUSTODIA_CHEQUE_RETORNO, "
      "ID_CUSTODIA_CHEQUE_ITEM) VALUES (:ID_CUSTODIA_RETORNO_ITEM, :ID_CUSTODIA_CHEQUE_RETORNO, :ID_CUSTODIA_CHEQUE_ITEM)"));
  atualizaItens.DataSet = &itens;
  itens.UpdateObject = &atualizaItens;
}

// Takes a key, inserts the return row with it, then opens both datasets on that key. The order
// matters: the master can find the row only after the INSERT has run.
long long TCustodiaRetornoDados::Prepara(long long idCustodiaConta, const QString& nomeArquivo, const QString& usuario) {
  retorno.Close();
  itens.Close();
  db::TQuery chave;
  // The key is drawn first because the INSERT, both datasets and the caller need the same value.
  // Oracle does not give sequence numbers back on a rollback, so a failed import leaves a gap in
  // the keys.
  chave.SQL.SetText(QStringLiteral("SELECT KOLVA_FIN.SQ_CUSTODIA_CHEQUE_RETORNO.NEXTVAL FROM DUAL"));
  chave.Open();
  const long long id = chave.Fields(0).AsInteger();
  chave.Close();
  db::TQuery grava;
  grava.SQL.SetText(QStringLiteral(
      "INSERT INTO KOLVA_FIN.CUSTODIA_CHEQUE_RETORNO (ID_CUSTODIA_CHEQUE_RETORNO, ID_CUSTODIA_CONTA, DATA_RETORNO, "
      "NOME_ARQUIVO, USUARIO) VALUES (:ID, :CONTA, SYSDATE, :ARQUIVO, :USUARIO)"));
  grava.ParamByName(QStringLiteral("ID")).SetAsInteger(id);
  grava.ParamByName(QStringLiteral("CONTA")).SetAsInteger(idCustodiaConta);
  grava.ParamByName(QStringLiteral("ARQUIVO")).SetAsString(nomeArquivo);
  grava.ParamByName(QStringLiteral("USUARIO")).SetAsString(usuario);
  grava.ExecSQL();
  // The query joins the custody account, so the master has a row only when idCustodiaConta exists
  // in CUSTODIA_CONTA.
  retorno.ParamByName(QStringLiteral("ID_CUSTODIA_CHEQUE_RETORNO")).SetAsInteger(id);
  retorno.Open();
  itens.ParamByName(QStringLiteral("ID_CUSTODIA_CHEQUE_RETORNO")).SetAsInteger(id);
  itens.Open();
  return id;
}

void EmTransacaoCustodia(const std::function<void()>& fn) {
  db::TDatabase& base = BaseHost();
  // With a transaction already open, fn simply joins it, and the commit or rollback is left to
  // whoever started it.
  const bool propria = !base.InTransaction();
  if (propria) base.StartTransaction();
  try {
    fn();
  } catch (...) {
    // InTransaction is asked again because fn may have ended the transaction itself.
    if (propria && base.InTransaction()) base.Rollback();
    throw;
  }
  if (propria && base.InTransaction()) base.Commit();
}
