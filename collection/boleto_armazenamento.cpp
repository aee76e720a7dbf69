/*
 * Keeps issued payment slips in the database and brings them back as PDF files for viewing or
 * printing. Storing reads the rendered file whole and writes its bytes with the typed line;
 * loading takes the newest row, checks the PDF and writes it to the process's temporary folder.
 * The output functions take a path, from a load or from a merge, and pass it to one delivery step
 * that falls back to a message. Storing lets errors through, while loading and output turn them
 * into an empty path or False, so their callers have to test the result.
 */
#include "collection/boleto_armazenamento.h"

#include <QDir>
#include <QFile>

#include "core/u_kolva.h"
#include "core/u_kolva_sys.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/dialogs.h"

namespace collection {

namespace {

// An unopenable file throws instead of giving empty bytes, so a slip is not stored without its PDF
// for that reason.
QByteArray LeArquivo(const QString& caminho) {
  QFile f(caminho);
  if (!f.open(QIODevice::ReadOnly)) throw rtl::Exception(QStringLiteral("Não foi possível ler o arquivo %1").arg(caminho));
  return f.readAll();
}

QString NomeSemPasta(const QString& caminho) { return NomeBaseArquivo(caminho); }

// An index past the end gives an empty text, so a short list still fills its columns: with 3
// lines, indexes 3 to 7 are empty. A line of 85 characters keeps its first 70.
QString Linha(const QStringList& l, int i) { return i < l.size() ? l[i].left(70) : QString(); }

// The statement in q must already hold the parameters LINHA_INSTRUCAO_1 to LINHA_INSTRUCAO_8.
// Index 0 goes to parameter 1, and lines from the ninth on are not stored.
void DefineLinhas(db::TQuery& q, const QStringList& linhas) {
  for (int i = 0; i < 8; ++i) q.ParamByName(QStringLiteral("LINHA_INSTRUCAO_%1").arg(i + 1)).SetValue(Linha(linhas, i));
}

// Columns and parameters pair by position in the INSERT, so this list and the next must keep the
// same order and length.
const QString kLinhasInstrucao = QStringLiteral(
    "LINHA_INSTRUCAO_1, LINHA_INSTRUCAO_2, LINHA_INSTRUCAO_3, LINHA_INSTRUCAO_4, LINHA_INSTRUCAO_5, LINHA_INSTRUCAO_6, "
    "LINHA_INSTRUCAO_7, LINHA_INSTRUCAO_8");
const QString kParametrosLinhas = QStringLiteral(
    ":LINHA_INSTRUCAO_1, :LINHA_INSTRUCAO_2, :LINHA_INSTRUCAO_3, :LINHA_INSTRUCAO_4, :LINHA_INSTRUCAO_5, :LINHA_INSTRUCAO_6, "
    ":LINHA_INSTRUCAO_7, :LINHA_INSTRUCAO_8");

}  // namespace

bool GravaBoletoGerado(const TBoletoGerado& b, double idSerasaPefinItem) {
  // Read before any statement or transaction starts, so an unreadable file leaves the database
  // untouched.
  const QByteArray pdf = LeArquivo(b.Caminho);
  // A listing item takes a single UPDATE, which needs no transaction of its own, and returns
  // before the title's tables are reached. Its slip replaces the one the item held.
  if (idSerasaPefinItem != 0) {
    db::TQuery q;
    q.SQL.SetText(QStringLiteral(
        "UPDATE /*PRG# 9070*/ KOLVA_FIN.SERASA_PEFIN_ITEM SET BOLETO_IMPRESSO = :BOLETO_IMPRESSO, NOME_ARQUIVO = :NOME_ARQUIVO, "
        "LINHA_DIGITAVEL = :LINHA_DIGITAVEL, LINHA_INSTRUCAO_1 = :LINHA_INSTRUCAO_1, LINHA_INSTRUCAO_2 = :LINHA_INSTRUCAO_2, "
        "LINHA_INSTRUCAO_3 = :LINHA_INSTRUCAO_3, LINHA_INSTRUCAO_4 = :LINHA_INSTRUCAO_4, LINHA_INSTRUCAO_5 = :LINHA_INSTRUCAO_5, "
        "LINHA_INSTRUCAO_6 = :LINHA_INSTRUCAO_6, LINHA_INSTRUCAO_7 = :LINHA_INSTRUCAO_7, LINHA_INSTRUCAO_8 = :LINHA_INSTRUCAO_8, "
        "LOCAL_PAGAMENTO = :LOCAL_PAGAMENTO WHERE ID_SERASA_PEFIN_ITEM = :ID_SERASA_PEFIN_ITEM"));
    q.ParamByName(QStringLiteral("BOLETO_IMPRESSO")).SetValue(pdf);
    q.ParamByName(QStringLiteral("NOME_ARQUIVO")).SetValue(NomeSemPasta(b.Caminho));
    q.ParamByName(QStringLiteral("LINHA_DIGITAVEL")).SetValue(b.LinhaDigitavel);
    DefineLinhas(q, b.Linhas);
    q.ParamByName(QStringLiteral("LOCAL_PAGAMENTO")).SetValue(b.LocalPagamento.left(70));
    q.ParamByName(QStringLiteral("ID_SERASA_PEFIN_ITEM")).SetValue(idSerasaPefinItem);
    q.ExecSQL();
    return true;
  }
  // The slip row and the title's digitable line go in together, or neither: in a transaction of
  // their own (one commit), or inside the caller's in a savepoint that a failure goes back to.
  db::TDatabase* base = db::TDatabase::Find(QStringLiteral("Data_Base"));
  // At most one of the two is true. With no transaction open, this function starts and ends its
  // own; with the caller's open, it must not commit or roll that back, so it only sets a mark.
  const bool propria = base && !base->InTransaction();
  const bool marco = base && !propria;
  auto executa = [](const QString& sql) {
    db::TQuery q;
    q.SQL.SetText(sql);
    q.ExecSQL();
  };
  if (propria) base->StartTransaction();
  // Outside the try on purpose of scope: if the savepoint cannot be set, there is no mark to
  // return to and the error goes straight out.
  if (marco) executa(QStringLiteral("SAVEPOINT GRAVA_BOLETO"));
  try {
    db::TQuery q;
    // Adds a row each time, so earlier slips of the title stay stored and the newest is picked on
    // loading. The %1 and %2 places take the eight columns and their eight parameters.
    q.SQL.SetText(QStringLiteral(
                      "INSERT /*PRG# 9070*/ INTO KOLVA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, "
                      "NOME_ARQUIVO, BOLETO_IMPRESSO, USUARIO_CRIACAO, DATA_CRIACAO, ORIGEM, VALOR_BOLETO, %1, LOCAL_PAGAMENTO, "
                      "LINHA_DIGITAVEL, MENSAGEM_COMPLETA, JUSTIFICATIVA) VALUES (KOLVA_FIN.SQ_TITULO_RECEBER_BOLETO.NEXTVAL, "
                      ":SEQUENCIAL_TITULO_RECEBER, :NOME_ARQUIVO, :BOLETO_IMPRESSO, USER, SYSDATE, :ORIGEM, :VALOR_BOLETO, %2, "
                      ":LOCAL_PAGAMENTO, :LINHA_DIGITAVEL, :MENSAGEM_COMPLETA, :JUSTIFICATIVA)")
                      .arg(kLinhasInstrucao, kParametrosLinhas));
    q.ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).SetValue(b.SequencialTitulo);
    q.ParamByName(QStringLiteral("NOME_ARQUIVO")).SetValue(NomeSemPasta(b.Caminho));
    q.ParamByName(QStringLiteral("BOLETO_IMPRESSO")).SetValue(pdf);
    q.ParamByName(QStringLiteral("ORIGEM")).SetValue(b.Origem);
    q.ParamByName(QStringLiteral("VALOR_BOLETO")).SetValue(b.Valor);
    DefineLinhas(q, b.Linhas);
    q.ParamByName(QStringLiteral("LOCAL_PAGAMENTO")).SetValue(b.LocalPagamento.left(70));
    q.ParamByName(QStringLiteral("LINHA_DIGITAVEL")).SetValue(b.LinhaDigitavel);
    q.ParamByName(QStringLiteral("MENSAGEM_COMPLETA")).SetValue(b.MensagemCompleta);
    q.ParamByName(QStringLiteral("JUSTIFICATIVA")).SetValue(b.Justificativa);
    q.ExecSQL();
    // The title itself carries the line of the slip just stored, so a reissue overwrites the
    // earlier line here while the old slip row keeps its own.
    db::TQuery t;
    t.SQL.SetText(QStringLiteral(
        "UPDATE /*PRG# 9070*/ KOLVA_FIN.TITULO_RECEBER SET LINHA_DIGITAVEL_BOLETO = :LINHA_DIGITAVEL_BOLETO "
        "WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER"));
    t.ParamByName(QStringLiteral("LINHA_DIGITAVEL_BOLETO")).SetValue(b.LinhaDigitavel);
    t.ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).SetValue(b.SequencialTitulo);
    t.ExecSQL();
    // Inside the try, so a commit that fails also reaches the rollback below.
    if (propria) base->Commit();
  } catch (...) {
    if (propria && base->InTransaction()) base->Rollback();
    // Undoes only the work since the mark and keeps what the caller did before it. On PostgreSQL
    // this also makes the transaction usable again after a failed statement.
    if (marco && base->InTransaction()) {
      // An error while going back is dropped so that the rethrow below still carries the first
      // failure, the one that tells the caller what went wrong.
      try {
        executa(QStringLiteral("ROLLBACK TO SAVEPOINT GRAVA_BOLETO"));
      } catch (const std::exception&) {
      }
    }
    throw;
  }
  return true;
}

// Counts rows without looking at the PDF, so a title whose stored slip is cut gives True here and
// still an empty path from CarregarBoleto.
bool ExisteBoletoGerado(double sequencialTitulo) {
  db::TQuery q;
  q.SQL.SetText(QStringLiteral(
      "SELECT /*PRG# 9070*/ COUNT(1) QTDE FROM KOLVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER"));
  q.ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).SetValue(sequencialTitulo);
  q.Open();
  return q.FieldByName(QStringLiteral("QTDE")).AsInteger() > 0;
}

QString CarregarBoleto(double sequencialTitulo) {
  try {
    db::TQuery q;
    // Only the first row is read, so the order decides which slip is current. The id settles equal
    // creation times: of ids 41 and 42 created together, 42 is used.
    q.SQL.SetText(QStringLiteral(
        "SELECT /*PRG# 0000*/ BOLETO_IMPRESSO, NOME_ARQUIVO FROM KOLVA_FIN.TITULO_RECEBER_BOLETO "
        "WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER ORDER BY DATA_CRIACAO DESC, ID_TITULO_RECEBER_BOLETO DESC"));
    q.ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).SetValue(sequencialTitulo);
    q.Open();
    if (q.IsEmpty()) return QString();
    QString nome = NomeBaseArquivo(q.FieldByName(QStringLiteral("NOME_ARQUIVO")).AsString().trimmed());
    if (nome.isEmpty()) {
      QString digitos;
      // Only the digits are kept, since separators such as the slash and colon cannot stand in a
      // file name: a time of 14:07:09 adds 140709.
      for (QChar c : rtl::DateTimeToStr(rtl::Now()))
        if (c.isDigit()) digitos += c;
      nome = QStringLiteral("Tit") + rtl::FloatToStr(sequencialTitulo) + digitos + QStringLiteral(".pdf");
    }
    const QByteArray pdf = q.FieldByName(QStringLiteral("BOLETO_IMPRESSO")).Value().toBlob();
    // A stored slip that is no whole PDF (none stored, a cut one) is no slip to reuse, send or merge.
    if (!PdfCompleto(pdf)) return QString();
    return GravaArquivoExclusivo(
        nome,
        [&](const QString& caminho) {
          // A short write or failed flush, as on a full disk, throws, and the outer catch turns it
          // into an empty path, so no partial file is handed on. The file closes when the lambda
          // ends, before its path is used.
          QFile f(caminho);
          if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size() || !f.flush())
            throw rtl::Exception(QStringLiteral("Não foi possível gravar o arquivo %1").arg(caminho));
        },
        PastaTemporariaProcesso());
  } catch (const std::exception&) {
    return QString();
  }
}

void EntregaBoleto(const QString& caminho, bool imprimir) {
  if (imprimir ? ImprimeArquivo(caminho) : AbreArquivo(caminho)) return;
  // The clerk opens the file later, maybe after this program has ended and taken its own folder
  // along: it moves to the user's private temporary folder, which stays.
  QString guardado = caminho;
  // Stays empty when the file did not move, and then the message gives the path alone.
  QString fica;
  try {
    guardado = GuardaArquivo(caminho);
    // A file outside the process's folder stays where it was put, and needs no word.
    if (guardado != caminho)
      fica = QStringLiteral("\r\nO arquivo fica nessa pasta, que é só sua, também depois que o programa for fechado.");
  } catch (const std::exception&) {
    // Named where it is, as long as this program runs.
    fica = QStringLiteral("\r\nCopie o arquivo para outra pasta antes de fechar o programa.");
  }
  const QString texto =
      imprimir ? QStringLiteral("Não foi possível mandar o boleto à impressora: este computador não tem um programa de impressão.\r\n"
                                "O boleto foi gravado em:\r\n%1%2\r\nAbra o arquivo num leitor de PDF para imprimi-lo.")
               : QStringLiteral("Este computador não tem um programa para abrir arquivos PDF.\r\n"
                                "O boleto foi gravado em:\r\n%1%2\r\nAbra o arquivo num leitor de PDF.");
  // Both values go in through one arg call, which fills the places in a single pass, so a path
  // that itself contains "%2" is not altered.
  ui::MessageDlg(texto.arg(QDir::toNativeSeparators(guardado), fica), ui::mtWarning, ui::mbOK);
}

bool ImprimeBoletoGerado(double sequencialTitulo, bool visualizar) {
  try {
    const QString caminho = CarregarBoleto(sequencialTitulo);
    if (caminho.isEmpty()) return false;
    // Delivery takes a print flag, the opposite of visualizar. It reports nothing back, so True
    // also covers the case where no program took the file and the clerk got the message.
    EntregaBoleto(caminho, !visualizar);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool ImprimeBoletosGerados(const QStringList& boletos, int imprimir, bool pelaTelaTituloReceber) {
  try {
    db::TQuery q;
    q.SQL.SetText(QStringLiteral(
        "SELECT /*PRG# 9070*/ MODO_EMISSAO_DOCUMENTO_EDOC FROM KOLVA_RH.FUNCIONARIO WHERE TRIM(USERNAME) = TRIM(USER)"));
    q.Open();
    // A user with no employee row, or with a mode other than "V", counts as printing.
    const bool modoVisualizar = !q.IsEmpty() && q.Fields(0).AsString() == QLatin1String("V");
    // The merge of an empty list is no merge at all. "Merge.pdf" of the process folder is replaced
    // whole, in one rename, once the merge is written.
    const QString juntado =
        boletos.isEmpty() ? QString()
                          : GravaArquivoSubstituindo(QStringLiteral("Merge.pdf"), [&](const QString& caminho) { JuntaPDFsEm(boletos, caminho); },
                                                   PastaTemporariaProcesso());
    if (juntado.isEmpty()) {
      const QString msg = QStringLiteral("Nenhum Boleto a Ser Impresso!");
      // Caught at the end of this function, so the text is never shown from here and the caller
      // has only the False to go by.
      if (pelaTelaTituloReceber) throw rtl::Exception(msg);
      ui::MessageDlg(msg, ui::mtInformation, ui::mbOK);
      return true;
    }
    // Prints only when both conditions allow it: imprimir 0 opens the file in either mode,
    // imprimir 1 with mode "V" opens it too, and imprimir 1 with another mode prints.
    EntregaBoleto(juntado, !(modoVisualizar || imprimir == 0));
    return true;
  } catch (const std::exception&) {
    // A failed query, merge or delivery ends here without a message, so False alone does not tell
    // an error from an empty list.
    return false;
  }
}

}  // namespace collection
