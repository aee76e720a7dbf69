/*
 * Imports a bank's return file of cheques in custody into the item dataset of an open window. The
 * file is read whole and split into lines; the first is checked against the agency and account of
 * the master row, and each later line that is not a trailer is resolved to a custody item, by its
 * number or else by its cheque text. Rows are only appended while the lines are read and are
 * applied together at the end, so a bad line leaves none of them written. The header check must
 * come first, because its refusal does not cancel item rows.
 */
#include "custody/u_retorno_custodia.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>
#include <memory>
#include <set>

#include "core/f_erro.h"
#include "core/rotinas.h"
#include "core/u_kolva.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/messages.h"
#include "platform/ui/dialogs.h"

namespace {

// A cheque line reaches at least to the end of the custody item number (positions 132-144).
constexpr qsizetype kTamanhoMinimoDetalhe = 144;

// Positions count from 1, as in the layout.
QString Trecho(const QString& linha, int de, int tamanho) { return TrimTexto(linha.mid(de - 1, tamanho)); }

void MasterEmEdicao(db::TDataSet& master) {
  if (master.State() == db::TDataSetState::dsBrowse) master.Edit();
}

[[noreturn]] void RecusaCabecalho(db::TDataSet& master, const QString& mensagem) {
  ui::MessageDlg(mensagem, ui::mtWarning, ui::mbOK);
  MasterEmEdicao(master);
  rtl::Abort();
}

// The pending item rows are cancelled before the abort, so that no later apply can write part of
// the file.
[[noreturn]] void ErroImportacaoRetorno(db::TDataSet& master, db::TDataSet& itens, const QString& detalhe) {
  ui::MessageDlg(QStringLiteral("Não foi possível importar os dados do arquivo selecionado! ") + detalhe, ui::mtError,
                 ui::mbOK);
  itens.CancelUpdates();
  MasterEmEdicao(master);
  rtl::Abort();
}

// The lines of the file, read in the Windows code page; a final line break ends the last line.
QStringList LinhasArquivo(const QString& caminho) {
  if (caminho.trimmed().isEmpty())
    throw rtl::Exception(QStringLiteral("Nenhum arquivo de retorno foi escolhido. Escolha o arquivo de retorno da custódia e importe de novo."));
  QFile arquivo(caminho);
  if (!arquivo.open(QIODevice::ReadOnly))
    throw rtl::Exception(QStringLiteral("Não foi possível abrir o arquivo de retorno %1: %2.").arg(caminho, rtl::FileErrorReason(arquivo)));
  const QByteArray bytes = arquivo.readAll();
  arquivo.close();
  QStringDecoder ansi("windows-1252");
  // Both branches give one character per byte, so the column positions of the layout hold for
  // accented text too; Latin-1 stands in when Qt has no decoder for the code page.
  QString texto = ansi.isValid() ? QString(ansi.decode(bytes)) : QString::fromLatin1(bytes);
  // CRLF goes first: replacing the lone CR before it would turn each CRLF into two breaks and add
  // an empty line after every record, shifting the reported line numbers.
  texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList linhas = texto.split(QLatin1Char('\n'));
  // Only one trailing empty piece goes: "A\nB\n" splits into A, B and an empty string, leaving 2
  // lines. An empty file keeps its single empty line, which the header check then refuses.
  if (linhas.size() > 1 && linhas.last().isEmpty()) linhas.removeLast();
  return linhas;
}

std::unique_ptr<db::TQuery> Consulta(const QString& sql) {
  auto q = std::make_unique<db::TQuery>();
  q->DatabaseName = QStringLiteral("Data_Base");
  q->SQL.SetText(sql);
  return q;
}

// The custody item of the number written in the line; empty when there is none.
QString ItemPorNumero(const QString& numero) {
  auto q = Consulta(QStringLiteral(
      "SELECT /*PRG #8804*/       ID_CUSTODIA_CHEQUE_ITEM  FROM KOLVA_FIN.CUSTODIA_CHEQUE_ITEM I "
      "WHERE I.ID_CUSTODIA_CHEQUE_ITEM = :ID"));
  q->ParamByName(QStringLiteral("ID")).SetAsString(numero);
  q->Open();
  return q->IsEmpty() ? QString() : numero;
}

// The latest custody item of the pre-dated cheque whose stored CMC-7 is the one the line rebuilds
// (bank, agency, C2, compensation, cheque number, type, C1, account, C3); empty when none.
QString ItemPorCMC7(const QString& cheque) {
  // The nine pieces make 30 characters in the stored order, which differs from the line's:
  // characters 4-11 come first and 1-3 after them, so these positions depend on what
  // ChequeRetornoCustodia cuts.
  auto q = Consulta(QStringLiteral(
      "SELECT /*PRG #8804*/ MAX(I.ID_CUSTODIA_CHEQUE_ITEM) ID_CUSTODIA_CHEQUE_ITEM\n"
      "  FROM KOLVA_FIN.CUSTODIA_CHEQUE_ITEM I\n"
      " WHERE I.SEQUENCIAL_CHEQUE_PRE = (SELECT C.SEQUENCIAL_CHEQUE_PRE\n"
      "                                    FROM KOLVA_FIN.CHEQUE_PRE C\n"
      "                                   WHERE C.CODIGO_BARRA = SUBSTR(:CODIGO_BARRA_TXT, 4, 3) ||\n"
      "                                                          SUBSTR(:CODIGO_BARRA_TXT, 7, 4) ||\n"
      "                                                          SUBSTR(:CODIGO_BARRA_TXT, 11, 1) ||\n"
      "                                                          SUBSTR(:CODIGO_BARRA_TXT, 1, 3) ||\n"
      "                                                          SUBSTR(:CODIGO_BARRA_TXT, 25, 6) ||\n"
      "                                                          SUBSTR(:CODIGO_BARRA_TXT, 51, 1) ||\n"
      "                                                          SUBSTR(:CODIGO_BARRA_TXT, 24, 1) ||\n"
      "                                                          SUBSTR(:CODIGO_BARRA_TXT, 14, 10) ||\n"
      "                                                          SUBSTR(:CODIGO_BARRA_TXT, 31, 1))"));
  q->ParamByName(QStringLiteral("CODIGO_BARRA_TXT")).SetAsString(cheque);
  q->Open();
  if (q->IsEmpty()) return QString();
  // MAX without GROUP BY gives one row even when nothing matches, with a Null value, so the Null
  // test is what detects a cheque not found.
  const db::TField& f = q->FieldByName(QStringLiteral("ID_CUSTODIA_CHEQUE_ITEM"));
  return f.IsNull() ? QString() : f.AsString();
}

// Counts what the database holds, under whichever return it was recorded; rows still pending in
// the item dataset are not seen, which is why the import also keeps its own set.
bool JaImportado(const QString& item) {
  auto q = Consulta(QStringLiteral(
      "SELECT /*PRG #8804*/       COUNT(1) QUANTIDADE  FROM KOLVA_FIN.CUSTODIA_CHEQUE_RETORNO_ITEM "
      "WHERE ID_CUSTODIA_CHEQUE_ITEM = :ID"));
  q->ParamByName(QStringLiteral("ID")).SetAsString(item);
  q->Open();
  return q->FieldByName(QStringLiteral("QUANTIDADE")).AsInteger() != 0;
}

}  // namespace

QString RemoveZerosEsquerda(const QString& texto) {
  qsizetype i = 0;
  while (i < texto.size() && texto.at(i) == QLatin1Char('0')) ++i;
  // "0000000004711" gives "4711"; thirteen zeros leave i at the end and give an empty text.
  return texto.mid(i);
}

TCabecalhoRetornoCustodia VerificaCabecalhoRetornoCustodia(const QString& linha, double codigoAgencia,
                                                           double numeroConta) {
  // The marker is tested first because the agency and account columns mean nothing in another
  // layout. A line that ends too early gives an empty or cut piece, which does not match.
  if (Trecho(linha, 78, 5) != QLatin1String("COMPE")) return TCabecalhoRetornoCustodia::LayoutInvalido;
  // Both numbers are compared as zero-padded text: agency 123 must read "0123" in positions 48-51,
  // and account 12345 must read "0000012345" in positions 56-65.
  if (Trecho(linha, 48, 4) != rtl::FormatFloat(QStringLiteral("0000"), codigoAgencia))
    return TCabecalhoRetornoCustodia::OutraAgencia;
  if (Trecho(linha, 56, 10) != rtl::FormatFloat(QStringLiteral("0000000000"), numeroConta))
    return TCabecalhoRetornoCustodia::OutraConta;
  return TCabecalhoRetornoCustodia::Ok;
}

bool LinhaTrailerRetornoCustodia(const QString& linha) {
  // The loop has nothing to refuse in an empty piece, so a blank line counts as a trailer and the
  // import passes over it.
  const QString inicio = Trecho(linha, 1, 47);
  for (QChar c : inicio)
    if (c != QLatin1Char('9')) return false;
  return true;
}

QString ItemRetornoCustodia(const QString& linha) { return RemoveZerosEsquerda(Trecho(linha, 132, 13)); }

QString ChequeRetornoCustodia(const QString& linha) { return Trecho(linha, 1, 53); }

void LeRetornoCustodiaBradesco(TCustodiaHost* const* janela) {
  if (janela == nullptr || *janela == nullptr)
    throw rtl::Exception(QStringLiteral("Janela de retorno da custódia não informada."));
  db::TQuery* master = (*janela)->Master();
  db::TQuery* itens = (*janela)->Itens();
  if (master == nullptr || itens == nullptr)
    throw rtl::Exception(QStringLiteral("Dados do retorno da custódia não informados."));

  const QStringList linhas = LinhasArquivo(master->FieldByName(QStringLiteral("NOME_ARQUIVO")).AsString());

  switch (VerificaCabecalhoRetornoCustodia(linhas.value(0),
                                           master->FieldByName(QStringLiteral("CODIGO_AGENCIA")).AsFloat(),
                                           master->FieldByName(QStringLiteral("NUMERO_CONTA")).AsFloat())) {
    case TCabecalhoRetornoCustodia::LayoutInvalido:
      RecusaCabecalho(*master, QStringLiteral("O Arquivo que está sendo importado não satisfaz o layout de retorno. "
                                              "Por favor verifique!"));
    case TCabecalhoRetornoCustodia::OutraAgencia:
      RecusaCabecalho(*master, QStringLiteral("O Arquivo que está sendo importado pertence a outra Agência. "
                                              "Por favor verifique!"));
    case TCabecalhoRetornoCustodia::OutraConta:
      RecusaCabecalho(*master, QStringLiteral("O Arquivo que está sendo importado não pertence a Conta Corrente "
                                              "informada. Por favor verifique a Conta!"));
    case TCabecalhoRetornoCustodia::Ok:
      break;
  }

  const rtl::Variant idRetorno = master->FieldByName(QStringLiteral("ID_CUSTODIA_CHEQUE_RETORNO")).Value();
  // Items taken from earlier lines of this file; insert reports false on a repeat, which
  // JaImportado cannot see before the updates are applied.
  std::set<QString> itensDoArquivo;
  for (qsizetype i = 1; i < linhas.size(); ++i) {
    const QString& linha = linhas.at(i);
    // Counts from 1 with the header included: index 1, the first line after it, is reported as 2.
    const QString numeroLinha = QString::number(i + 1);
    // Must stay ahead of the length test, or a short trailer or a blank line would be refused as
    // an incomplete record.
    if (LinhaTrailerRetornoCustodia(linha)) continue;

    // A line cut short would read another item number, or none, from what is left of it.
    if (linha.size() < kTamanhoMinimoDetalhe)
      ErroImportacaoRetorno(*master, *itens,
                            QStringLiteral("Registro incompleto: a linha tem %1 posições, o registro de cheque tem "
                                           "pelo menos %2. Linha: %3")
                                .arg(linha.size())
                                .arg(kTamanhoMinimoDetalhe)
                                .arg(numeroLinha));

    // Any error of a line, the database's too, cancels every row appended from this file.
    try {
      QString item = ItemRetornoCustodia(linha);
      if (!item.isEmpty()) {
        // A number that is present but wrong is refused, without falling back to the cheque text.
        if (!SoDigitos(item))
          ErroImportacaoRetorno(*master, *itens,
                                QStringLiteral("Número do item da custódia inválido: ") + item +
                                    QStringLiteral(". Linha: ") + numeroLinha);
        if (ItemPorNumero(item).isEmpty())
          ErroImportacaoRetorno(*master, *itens,
                                QStringLiteral("Item da custódia não encontrado: ") + item +
                                    QStringLiteral(". Linha: ") + numeroLinha);
      } else {
        // Positions 132-144 are blank or all zeros: the cheque is found by its text instead, and
        // item then holds the number read from the database.
        const QString cheque = ChequeRetornoCustodia(linha);
        item = ItemPorCMC7(cheque);
        if (item.isEmpty())
          ErroImportacaoRetorno(*master, *itens,
                                QStringLiteral("Cheque não encontrado: ") + cheque + QStringLiteral(". Linha: ") +
                                    numeroLinha);
      }

      // A custody item is returned once: neither an earlier import nor a second line of this file.
      if (JaImportado(item) || !itensDoArquivo.insert(item).second)
        ErroImportacaoRetorno(*master, *itens,
                              QStringLiteral("Existem registros que já foram importados anteriormente. Linha: ") +
                                  numeroLinha);

      // Post leaves the row pending in the dataset; it reaches the database with ApplyUpdates
      // after the last line.
      itens->Append();
      itens->FieldByName(QStringLiteral("ID_CUSTODIA_RETORNO_ITEM"))
          .SetValue(rtl::Variant(ProximaSequencia(QStringLiteral("KOLVA_FIN.SQ_CUSTODIA_RETORNO_ITEM"))));
      itens->FieldByName(QStringLiteral("ID_CUSTODIA_CHEQUE_RETORNO")).SetValue(idRetorno);
      itens->FieldByName(QStringLiteral("ID_CUSTODIA_CHEQUE_ITEM")).SetAsString(item);
      itens->Post();
    } catch (const rtl::EAbort&) {
      // The refusals inside the try end in an abort after showing their box; without this handler
      // the next one would show a second.
      throw;
    } catch (const std::exception& e) {
      ErroImportacaoRetorno(*master, *itens, MensagemDaExcecao(e) + QStringLiteral(". Linha: ") + numeroLinha);
    }
  }

  // Inside a transaction of the host the apply joins it: a savepoint taken first is where an error
  // goes back to, so that no row of this file stays in the host's transaction for its next save.
  // (Outside one, the apply runs in a transaction of its own that an error rolls back.)
  const QString nomeBase = itens->UpdateObject && !itens->UpdateObject->DatabaseName.isEmpty()
                               ? itens->UpdateObject->DatabaseName
                               : itens->DatabaseName;
  db::TDatabase* base = db::TDatabase::Find(nomeBase);
  const bool transacaoDoHost = base && base->Connected() && base->InTransaction();
  // Uses base without a test, so it may be called only when transacaoDoHost is true, which
  // requires a base that was found.
  auto executa = [base](const char* sql) {
    db::TQuery q;
    q.DatabaseName = base->DatabaseName();
    q.SQL.SetText(QString::fromLatin1(sql));
    q.ExecSQL();
  };
  if (transacaoDoHost) executa("SAVEPOINT RETORNO_CUSTODIA");
  try {
    itens->ApplyUpdates();
  } catch (const std::exception& e) {
    // Asked again because the failed apply may have ended the transaction, and the savepoint with
    // it. A rollback that fails is swallowed so that the first error is the one reported.
    if (transacaoDoHost && base->InTransaction()) {
      try {
        executa("ROLLBACK TO SAVEPOINT RETORNO_CUSTODIA");
      } catch (...) {
      }
    }
    if (dynamic_cast<const rtl::EAbort*>(&e)) throw;
    ErroImportacaoRetorno(*master, *itens, MensagemDaExcecao(e));
  }
}
