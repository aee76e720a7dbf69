/*
 * Builds the cheque-custody remittance in memory and writes it to disk only when the whole batch
 * has passed its checks. GeraRemessaCustodiaBradesco takes the file name and the two queries from
 * the host window and copies each row into a TChequeRemessaCustodia. It has the row checked for
 * encoding and width, then passes it to the record builders. The header is built from the first
 * row before the loop and the trailer from the last row after it. The builders cut values
 * silently, so they depend on those checks having run.
 */
#include "custody/u_remessa_custodia.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>
#include <utility>

#include "core/rotinas.h"
#include "core/u_kolva_mensagens.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/messages.h"
#include "platform/rtl/format.h"
#include "platform/ui/busy.h"

namespace {

// Each builder reaches this length by the sum of its own field widths, so widening a field means
// shrinking a filler in the same record.
const int kTamanhoRegistro = 250;

// Leading zeros beyond the width are dropped; a value that still does not fit has been refused before.
QString SemZerosAlem(const QString& valor, int tamanho) {
  // With tamanho 5, "000123" becomes "00123" and "1234567" stays at seven characters, which
  // ConfereTamanhos then refuses.
  QString v = TrimTexto(valor);
  while (v.size() > tamanho && v.startsWith(QLatin1Char('0'))) v.remove(0, 1);
  return v;
}
// An empty value comes out as all zeros.
QString N(const QString& valor, int tamanho) {
  return PreencheCampo(SemZerosAlem(valor, tamanho), QStringLiteral("N"), tamanho, true);
}
QString A(const QString& valor, int tamanho) { return PreencheCampo(valor, QStringLiteral("A"), tamanho, true); }
QString Zeros(int n) { return ReplicaCaracter(QLatin1Char('0'), n); }
QString AAAAMMDD(rtl::TDateTime d) { return rtl::FormatDateTime(QStringLiteral("yyyymmdd"), d); }

QString Texto(const db::TDataSet& ds, const char* campo) { return ds.FieldByName(QLatin1String(campo)).AsString(); }
rtl::TDateTime Data(const db::TDataSet& ds, const char* campo) {
  const db::TField& f = ds.FieldByName(QLatin1String(campo));
  // A null date becomes 0 instead of being read from the field.
  return f.IsNull() ? 0 : f.AsDateTime();
}

// The file is written in the Windows code page; a character outside it would become a replacement
// byte, so it is refused with the item and the field that hold it.
bool CabeNoArquivo(const QString& texto) {
  // A new encoder for each call, because an error found in one text would otherwise still be
  // reported for the next.
  QStringEncoder ansi("windows-1252");
  if (!ansi.isValid()) {
    // Without the converter the file is written as Latin-1, so the limit here is that of Latin-1:
    // a euro sign passes with Windows-1252 but is refused here.
    for (QChar c : texto)
      if (c.unicode() > 0xFF) return false;
    return true;
  }
  const QByteArray bytes = ansi.encode(texto);
  return !ansi.hasError();
}

// The table pairs each value with its dataset column name, so the message can tell the clerk which
// field to correct. A new text field of the record belongs here and, if its width is limited, in
// ConfereTamanhos too.
void ConfereCodificacao(const TChequeRemessaCustodia& c) {
  const std::pair<const char*, const QString*> campos[] = {
      {"CODIGO_EMPRESA_CUSTODIA", &c.codigoEmpresaCustodia},
      {"CODIGO_FILIAL_CUSTODIA", &c.codigoFilialCustodia},
      {"CODIGO_AGENCIA", &c.codigoAgencia},
      {"NUMERO_CONTA", &c.numeroConta},
      {"DIGITO", &c.digito},
      {"CODIGO_BARRA", &c.codigoBarra},
      {"VALOR_CHEQUE", &c.valorCheque},
      {"TIPO_PESSOA", &c.tipoPessoa},
      {"CGC", &c.cgc},
      {"ID_CUSTODIA_CHEQUE", &c.idCustodiaCheque},
      {"ID_CUSTODIA_CHEQUE_ITEM", &c.idCustodiaChequeItem},
      {"SEQUENCIAL_LINHA", &c.sequencialLinha},
      {"QTDE_REGISTROS", &c.qtdeRegistros},
      {"VALOR_TOTAL", &c.valorTotal},
      {"TOTAL_LINHAS", &c.totalLinhas},
  };
  for (const auto& [nome, valor] : campos)
    if (!CabeNoArquivo(*valor))
      ErroAborta(QStringLiteral("O campo %1 do item %2 da custódia tem um caractere que o arquivo de remessa não "
                            "comporta: \"%3\"")
                 .arg(QLatin1String(nome), c.idCustodiaChequeItem, *valor));
}

// A value wider than its place in the record would be cut and name another agency, account or item:
// it is refused with the field and the item that hold it.
void ConfereTamanhos(const TChequeRemessaCustodia& c) {
  struct Campo {
    const char* nome;
    const QString* valor;
    int tamanho;
    bool numerico;
  };
  const bool juridica = c.tipoPessoa == QLatin1String("J");
  // The widths repeat those used by the record builders and must change with them. CODIGO_BARRA is
  // absent because the caller demands exactly 30 digits. CGC gets -1 when the issuer is not a
  // client, since the detail then writes zeros in its place.
  const Campo campos[] = {
      {"CODIGO_EMPRESA_CUSTODIA", &c.codigoEmpresaCustodia, 6, true},
      {"CODIGO_FILIAL_CUSTODIA", &c.codigoFilialCustodia, 5, true},
      {"CODIGO_AGENCIA", &c.codigoAgencia, 5, true},
      {"NUMERO_CONTA", &c.numeroConta, 13, true},
      {"DIGITO", &c.digito, 1, false},
      {"VALOR_CHEQUE", &c.valorCheque, 17, true},
      {"CGC", &c.cgc, c.emitenteCliente ? (juridica ? 14 : 11) : -1, false},
      {"ID_CUSTODIA_CHEQUE", &c.idCustodiaCheque, 7, true},
      {"ID_CUSTODIA_CHEQUE_ITEM", &c.idCustodiaChequeItem, 13, true},
      {"SEQUENCIAL_LINHA", &c.sequencialLinha, 10, true},
      {"QTDE_REGISTROS", &c.qtdeRegistros, 9, true},
      {"VALOR_TOTAL", &c.valorTotal, 17, true},
      {"TOTAL_LINHAS", &c.totalLinhas, 10, true},
  };
  for (const Campo& f : campos) {
    if (f.tamanho < 0) continue;
    // Numeric fields may shed leading zeros before being measured. CGC may not, because the detail
    // slices it by position; with punctuation, "123.456.789-09" has 14 characters and is refused
    // against 11.
    const QString v = f.numerico ? SemZerosAlem(*f.valor, f.tamanho) : TrimTexto(*f.valor);
    if (v.size() > f.tamanho)
      ErroAborta(QStringLiteral("O campo %1 do item %2 da custódia não cabe nas %3 posições do arquivo de remessa: \"%4\"")
                     .arg(QLatin1String(f.nome), c.idCustodiaChequeItem, QString::number(f.tamanho), TrimTexto(*f.valor)));
  }
}

}  // namespace

QString PreencheCampo(const QString& valor, const QString& tipo, int tamanho, bool corta) {
  // " 12 " at width 5 gives "00012" for kind "N" and "12" plus three blanks for "A"; any other
  // kind is only trimmed.
  QString r = TrimTexto(valor);
  if (tipo == QLatin1String("N"))
    r = ReplicaCaracter(QLatin1Char('0'), tamanho - static_cast<int>(r.size())) + r;
  else if (tipo == QLatin1String("A"))
    r += EspacosTexto(tamanho - static_cast<int>(r.size()));
  // The cut keeps the left end, so an oversized number would lose its last digits: "1234567" at
  // width 6 would become "123456".
  if (corta) r = r.left(tamanho);
  return r;
}

// The limit counts the name untrimmed, so blanks around it use up some of the 21 characters.
bool NomeArquivoCustodiaValido(const QString& nome) { return !TrimTexto(nome).isEmpty() && nome.size() <= 21; }

TChequeRemessaCustodia LeChequeRemessaCustodia(const db::TDataSet& c) {
  TChequeRemessaCustodia r;
  r.codigoEmpresaCustodia = Texto(c, "CODIGO_EMPRESA_CUSTODIA");
  r.codigoFilialCustodia = Texto(c, "CODIGO_FILIAL_CUSTODIA");
  r.codigoAgencia = Texto(c, "CODIGO_AGENCIA");
  r.numeroConta = Texto(c, "NUMERO_CONTA");
  r.digito = Texto(c, "DIGITO");
  r.codigoBarra = Texto(c, "CODIGO_BARRA");
  r.valorCheque = Texto(c, "VALOR_CHEQUE");
  r.data = Data(c, "DATA");
  r.vencimento = Data(c, "VENCIMENTO");
  // This flag decides whether CGC is measured, how the detail fills the document columns and which
  // four-digit code follows them.
  r.emitenteCliente = !c.FieldByName(QStringLiteral("CODIGO_CLIENTE_EMITENTE")).IsNull();
  r.tipoPessoa = Texto(c, "TIPO_PESSOA");
  r.cgc = Texto(c, "CGC");
  r.idCustodiaCheque = Texto(c, "ID_CUSTODIA_CHEQUE");
  r.idCustodiaChequeItem = Texto(c, "ID_CUSTODIA_CHEQUE_ITEM");
  r.sequencialLinha = Texto(c, "SEQUENCIAL_LINHA");
  r.qtdeRegistros = Texto(c, "QTDE_REGISTROS");
  r.valorTotal = Texto(c, "VALOR_TOTAL");
  r.totalLinhas = Texto(c, "TOTAL_LINHAS");
  return r;
}

QString RegistroHeaderCustodia(rtl::TDateTime dataEnvio, const TChequeRemessaCustodia& p) {
  QString r;
  r += QStringLiteral("0");
  r += AAAAMMDD(dataEnvio);
  r += QStringLiteral("CUSTODIA");
  r += Zeros(5);
  r += N(p.codigoEmpresaCustodia, 6);
  // In this format "nn" stands for minutes; date and time both come from the same DATA_ENVIO.
  r += rtl::FormatDateTime(QStringLiteral("hhnnss"), dataEnvio);
  r += QStringLiteral("237");
  r += N(p.codigoAgencia, 5);
  r += N(p.numeroConta, 13);
  r += A(p.digito, 1);
  r += EspacosTexto(1);
  r += N(p.codigoFilialCustodia, 5);
  // The filler takes the record from column 62 to 180, so that the line number falls in columns
  // 181 to 190 as in the other two records.
  r += EspacosTexto(118);
  r += QStringLiteral("0000000001");
  r += EspacosTexto(60);
  return r;
}

QString RegistroDetalheCustodia(const TChequeRemessaCustodia& c) {
  // The stored CMC-7: bank 1-3, agency 4-7, C2 8, compensation 9-11, cheque 12-17, type 18,
  // C1 19, account 20-29, C3 30.
  auto cmc7 = [&](int de, int ate) { return c.codigoBarra.mid(de - 1, ate - de + 1); };
  QString r;
  r += QStringLiteral("1");
  // Positions in cmc7 are one-based and inclusive: cmc7(9, 11) is mid(8, 3). The record's order
  // differs from the stored one, with compensation ahead of bank and agency.
  r += A(cmc7(9, 11), 3);
  r += A(cmc7(1, 3), 3);
  r += A(cmc7(4, 7), 4);
  r += A(cmc7(19, 19), 1);
  // The ten account digits get two zeros in front.
  r += N(cmc7(20, 29), 12);
  r += A(cmc7(8, 8), 1);
  r += A(cmc7(12, 17), 6);
  r += A(cmc7(30, 30), 1);
  r += N(c.valorCheque, 17);
  r += A(cmc7(18, 18), 1);
  r += AAAAMMDD(c.data);
  r += AAAAMMDD(c.vencimento);
  if (!c.emitenteCliente) {
    // All three branches fill 16 columns, 9 + 5 + 2, which keeps the following fields in place.
    r += Zeros(9) + Zeros(5) + Zeros(2);
  } else if (c.tipoPessoa == QLatin1String("J")) {
    // The 14 digits split 8, 4 and 2: "11222333000181" gives "011222333", "00001" and "81".
    r += N(c.cgc.mid(0, 8), 9);
    r += N(c.cgc.mid(8, 4), 5);
    r += N(c.cgc.mid(12, 2), 2);
  } else {
    // The 11 digits split 9 and 2 with the middle block zeroed: "12345678909" gives "123456789",
    // "00000" and "09".
    r += N(c.cgc.mid(0, 9), 9);
    r += Zeros(5);
    r += N(c.cgc.mid(9, 2), 2);
  }
  r += Zeros(3);
  r += Zeros(20);
  r += N(c.idCustodiaCheque, 7);
  r += Zeros(3);
  r += c.emitenteCliente ? QStringLiteral("0004") : QStringLiteral("0006");
  // The same id as above in a wider column; the check against 7 positions covers both.
  r += N(c.idCustodiaCheque, 12);
  r += N(c.idCustodiaChequeItem, 13);
  r += EspacosTexto(36);
  // The line number comes from the dataset, as do the trailer's totals; nothing is counted or
  // summed here.
  r += N(c.sequencialLinha, 10);
  r += EspacosTexto(60);
  return r;
}

QString RegistroTrailerCustodia(rtl::TDateTime dataEnvio, const TChequeRemessaCustodia& u) {
  QString r;
  r += QStringLiteral("9");
  r += AAAAMMDD(dataEnvio);
  r += QStringLiteral("CUSTODIA");
  r += N(u.qtdeRegistros, 9);
  r += N(u.valorTotal, 17);
  r += EspacosTexto(137);
  r += N(u.totalLinhas, 10);
  r += EspacosTexto(60);
  return r;
}

void GeraRemessaCustodiaBradesco(TCustodiaHost* const* janela) {
  if (janela == nullptr || *janela == nullptr)
    throw rtl::Exception(QStringLiteral("Janela de remessa da custódia não informada."));
  const TCustodiaHost& host = **janela;
  const QString caminho = host.NomeArquivo();

  if (!NomeArquivoCustodiaValido(QFileInfo(caminho).fileName()))
    ErroAborta(QStringLiteral("O nome do arquivo não pode exceder 21 caracteres"));

  db::TQuery* lote = host.Master();
  db::TQuery* cheques = host.Itens();
  if (lote == nullptr || cheques == nullptr)
    throw rtl::Exception(QStringLiteral("Dados da remessa da custódia não informados."));
  const db::TField& campoEnvio = lote->FieldByName(QStringLiteral("DATA_ENVIO"));
  const rtl::TDateTime dataEnvio = campoEnvio.IsNull() ? 0 : campoEnvio.AsDateTime();

  QStringList registros;
  // The header needs the first row, wherever the window left the cursor.
  cheques->First();
  registros << RegistroHeaderCustodia(dataEnvio, LeChequeRemessaCustodia(*cheques));
  // The file is written only once every cheque is read: the clerk may stop before, and nothing is written.
  ui::TProgress progresso(QStringLiteral("Gerando o arquivo de remessa da custódia..."), cheques->RecordCount(),
                          ui::TProgress::CanCancel);
  int lidos = 0;
  while (!cheques->Eof()) {
    // The count passed is that of cheques already finished, starting at 0. A false answer means
    // the clerk cancelled, and the abort leaves before any file is opened.
    if (!progresso.Step(lidos++)) rtl::Abort();
    TChequeRemessaCustodia cheque = LeChequeRemessaCustodia(*cheques);
    ConfereCodificacao(cheque);
    ConfereTamanhos(cheque);
    // Trimmed before the length test because the detail slices by position, and a leading blank
    // would shift every slice.
    cheque.codigoBarra = TrimTexto(cheque.codigoBarra);
    if (cheque.codigoBarra.size() != 30 || !SoDigitos(cheque.codigoBarra))
      ErroAborta(QStringLiteral("O CMC-7 do cheque do item %1 da custódia deve ter 30 dígitos: \"%2\"")
                 .arg(cheque.idCustodiaChequeItem, cheque.codigoBarra));
    registros << RegistroDetalheCustodia(cheque);
    cheques->Next();
  }
  // The loop ends past the last row, so the cursor goes back to it for the totals. An empty batch
  // skips this and yields just a header and a trailer.
  if (!cheques->IsEmpty()) cheques->Last();
  registros << RegistroTrailerCustodia(dataEnvio, LeChequeRemessaCustodia(*cheques));

  QStringEncoder ansi("windows-1252");
  QByteArray conteudo;
  for (const QString& registro : registros) {
    Q_ASSERT(registro.size() == kTamanhoRegistro);
    // Must make the same choice of encoding as CabeNoArquivo, or its check would not match the
    // bytes written. Both encodings use one byte per character, so a line takes 252 bytes with its
    // break; three cheques make five lines, 1260 bytes.
    conteudo += ansi.isValid() ? QByteArray(ansi.encode(registro)) : registro.toLatin1();
    conteudo += "\r\n";
  }

  // Written aside and moved into place: a failure leaves no half-written file behind.
  // Unbuffered, so that a write cut short (a full disk) shows in the count written.
  QSaveFile arquivo(caminho);
  // The tests run in order and stop at the first failure. Without a successful commit, QSaveFile
  // discards its temporary file and the target keeps its earlier content.
  if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || arquivo.write(conteudo) != conteudo.size() || !arquivo.commit())
    throw rtl::Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2.").arg(caminho, rtl::FileErrorReason(arquivo)));
}
