/*
 * Moves bank data between a payable's modality row, the supplier register and two lookup tables.
 * Each function builds its own query on the Data_Base alias, so calls share nothing but the row
 * the caller passes in. The write-back has two layers: the inner function tests the digits,
 * updates and reports by exception, and the outer one adds the dialogs and turns a failure into
 * the silent abort. The payment code lookup runs the other way, from the register into the row,
 * and touches the row only once its query is over.
 */
#include "payables/u_banco_fornecedor.h"

#include "platform/db/query.h"
#include "platform/ui/dialogs.h"

namespace {

// Compares with '0' to '9' directly because QChar::isDigit would also accept the digits of other
// scripts. Empty text passes.
bool SoDigitos09(const QString& t) {
  for (const QChar c : t)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

// The column's text, refused by name when it holds anything but digits.
QString Digitos(const db::TDataSet& linha, const char* coluna, const char* nome) {
  // Blanks around the value neither cause a refusal nor reach the register: " 0012 " comes back as
  // "0012".
  const QString texto = linha.FieldByName(QString::fromLatin1(coluna)).AsString().trimmed();
  if (!SoDigitos09(texto))
    throw EDadosFornecedor(QStringLiteral("O campo %1 deve conter somente números (informado: \"%2\").")
                               .arg(QString::fromUtf8(nome), texto));
  return texto;
}

}  // namespace

rtl::Variant BancoPadraoFornecedor(const rtl::Variant& titulo, const rtl::Variant& modalidade) {
  db::TQuery q;
  q.DatabaseName = QStringLiteral("Data_Base");
  q.SQL.Add(QStringLiteral("SELECT /*PRG #6018 */ NVL((SELECT M.CODIGO_BANCO_FORNECEDOR"));
  q.SQL.Add(QStringLiteral("                             FROM KOLVA_FIN.TITULO_PAGAR_MODALIDADE M"));
  // ROWNUM = 1 keeps this subquery to a single value, as its place inside NVL requires.
  q.SQL.Add(QStringLiteral("                            WHERE M.ID_TITULO_PAGAR_MODALIDADE = :titulo_modalidade AND ROWNUM = 1),"));
  q.SQL.Add(QStringLiteral("           NVL(F.CODIGO_BANCO, (SELECT C.CODIGO_BANCO FROM KOLVA_FIN.CONTA_CORRENTE_ENTIDADE C"));
  q.SQL.Add(QStringLiteral("                                 WHERE C.ID_ENTIDADE = F.ID_ENTIDADE AND C.ATIVA = 1 AND ROWNUM = 1)))"));
  q.SQL.Add(QStringLiteral("       CODIGO_BANCO_FORNECEDOR"));
  q.SQL.Add(QStringLiteral("  FROM KOLVA_FIN.TITULO_PAGAR T, KOLVA_MAT.FORNECEDOR F"));
  // The outer join keeps the title's row when it has no matching supplier, so the bank of the
  // saved modality can still be returned.
  q.SQL.Add(QStringLiteral(" WHERE T.SEQUENCIAL_TITULO_PAGAR = :titulo AND F.CODIGO_FORNECEDOR(+) = T.CODIGO_FORNECEDOR"));
  q.ParamByName(QStringLiteral("titulo")).SetAsString(titulo.toString());
  q.ParamByName(QStringLiteral("titulo_modalidade")).SetAsString(modalidade.toString());
  q.Open();
  // An empty result means an unknown title; a known title without a bank gives one row holding
  // null. The caller gets a null variant either way.
  return q.IsEmpty() ? rtl::Variant() : q.FieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).Value();
}

double TipoCodBarPadrao(const rtl::Variant& banco) {
  db::TQuery q;
  q.DatabaseName = QStringLiteral("Data_Base");
  q.SQL.Add(QStringLiteral("SELECT ID_TIPO_CODBAR FROM KOLVA_FIN.TIPO_CODBAR WHERE CODIGO_BANCO = :CODIGO_BANCO AND CODIGO_BARRA_PADRAO = 1"));
  q.ParamByName(QStringLiteral("CODIGO_BANCO")).SetValue(banco);
  q.Open();
  // A default row whose key is null counts as no default, so 0 covers both cases.
  if (q.IsEmpty() || q.Fields(0).IsNull()) return 0;
  return q.Fields(0).AsFloat();
}

void AtualizaBancoFornecedor(const db::TDataSet& linha, const rtl::Variant& fornecedor) {
  // The three columns are tested before the query is built. Empty text passes the test and is then
  // written over what the register held.
  const QString banco = Digitos(linha, "CODIGO_BANCO_FORNECEDOR", "Banco do fornecedor");
  const QString agencia = Digitos(linha, "CODIGO_AGENCIA_FORNECEDOR", "Agência do fornecedor");
  const QString conta = Digitos(linha, "CONTA_CORRENTE_FORNECEDOR", "Conta corrente do fornecedor");
  db::TQuery q;
  q.DatabaseName = QStringLiteral("Data_Base");
  q.SQL.Add(QStringLiteral("UPDATE /*PRG #6018 */ KOLVA_MAT.FORNECEDOR"));
  q.SQL.Add(QStringLiteral("   SET codigo_banco = :codigo_banco, codigo_agencia = :codigo_agencia, digito_agencia = :digito_agencia,"));
  q.SQL.Add(QStringLiteral("       conta_corrente_fornecedor = :conta_corrente, digito_conta_corrente = :digito_conta"));
  q.SQL.Add(QStringLiteral(" WHERE codigo_fornecedor = :codigo_fornecedor"));
  q.ParamByName(QStringLiteral("codigo_banco")).SetAsString(banco);
  q.ParamByName(QStringLiteral("codigo_agencia")).SetAsString(agencia);
  // The two check digits are neither trimmed nor tested for digits, so a letter such as "X" is
  // written as it stands.
  q.ParamByName(QStringLiteral("digito_agencia")).SetAsString(linha.FieldByName(QStringLiteral("DIGITO_AGENCIA_FORNECEDOR")).AsString());
  q.ParamByName(QStringLiteral("conta_corrente")).SetAsString(conta);
  q.ParamByName(QStringLiteral("digito_conta")).SetAsString(linha.FieldByName(QStringLiteral("DIGITO_CONTA_FORNECEDOR")).AsString());
  q.ParamByName(QStringLiteral("codigo_fornecedor")).SetValue(fornecedor);
  q.ExecSQL();
}

bool AtualizaCadastroFornecedor(const db::TDataSet& linha, const rtl::Variant& fornecedor) {
  if (ui::MessageDlg(QStringLiteral("Confirma a atualização dos dados referente\r a banco, agência e conta-corrente no cadastro do fornecedor?"),
                     ui::mtInformation, ui::mbYesNo) != ui::mrYes)
    return false;
  try {
    // A refused field arrives in the handler below like a database error, so the warning names the
    // field.
    AtualizaBancoFornecedor(linha, fornecedor);
  } catch (const std::exception& e) {
    // Exceptions of the library carry their message as a QString; for others, what() is read as
    // UTF-8.
    const auto* re = dynamic_cast<const rtl::Exception*>(&e);
    ui::MessageDlg(QStringLiteral("Não foi possível atualizar os dados no cad. do forncedor!\n") +
                       (re ? re->message() : QString::fromUtf8(e.what())),
                   ui::mtWarning, ui::mbOK);
    // Leaves by exception, so the success message below is not reached and false keeps its single
    // meaning, that the user declined.
    rtl::Abort();
  }
  ui::MessageDlg(QStringLiteral("Dados atualizados!"), ui::mtWarning, ui::mbOK);
  return true;
}

void BuscaCodigoPagamento(db::TDataSet& linha) {
  const db::TField& codigo = linha.FieldByName(QStringLiteral("CODIGO_PARAMETRO_PAG_INSS"));
  if (codigo.IsNull() || codigo.AsString().trimmed().isEmpty() || codigo.AsString().trimmed() == QLatin1String("0")) return;
  // The answer is collected in locals, so an error halfway through the reading cannot leave the
  // row with a new key and an old description.
  bool achou = false;
  rtl::Variant chave, descricao;
  try {
    db::TQuery q;
    q.DatabaseName = QStringLiteral("Data_Base");
    q.SQL.Add(QStringLiteral("SELECT ID_PARAMETRO_PAGAMENTO_INSS, DESCRICAO FROM KOLVA_RH.PARAMETRO_PAGAMENTO_INSS WHERE CODIGO = :CODIGO"));
    q.ParamByName(QStringLiteral("CODIGO")).SetValue(codigo.Value());
    q.Open();
    achou = !q.IsEmpty();
    if (achou) {
      chave = q.Fields(0).Value();
      descricao = q.Fields(1).Value();
    }
  } catch (const rtl::EAbort&) {
    // Must stand before the general handler: EAbort is a std::exception too and would otherwise be
    // swallowed there.
    throw;
  } catch (const std::exception&) {
    return;  // the row keeps what it had
  }
  if (!achou) {
    ui::MessageDlg(QStringLiteral("Atenção! \nCódigo de Pagamento não localizado!"), ui::mtError, ui::mbOK);
    chave = rtl::Variant();
    descricao = rtl::Variant();
  }
  // Key and description are written together, after the handlers, so an error in writing them
  // reaches the caller instead of passing for a failed reading.
  linha.FieldByName(QStringLiteral("ID_PARAMETRO_PAGAMENTO_INSS")).SetValue(chave);
  linha.FieldByName(QStringLiteral("DESCRICAO_PARAMETRO_PAG_INSS")).SetValue(descricao);
}
