/*
 * Checks payment slip codes, converts them between typed line and bar code, and spreads their
 * parts over the columns of a row. Bank slips and collection bills take separate paths: the first
 * are checked whole, the second are handled as four blocks that each end in a check digit. The
 * layout read by LeConfigBoleto drives DivideCodigoBoleto, which cuts the code by position and
 * puts the row back if a piece fails. A bad code raises ECodigoBoleto, except in the block check,
 * which returns a TErroBloco for MensagemErroBloco to put into words.
 */
#include "payables/u_codigo_barras.h"

#include "core/rotinas.h"
#include "platform/db/query.h"
#include "platform/rtl/format.h"

namespace {

const QString kQuebra = QStringLiteral("\n");

// The empty form is turned away first because every string contains the empty one.
bool Contido(const QString& forma, const QString& lista) { return !forma.isEmpty() && lista.contains(forma); }

// Empty text passes, so callers for which that matters test for it themselves.
bool SoDigitosLatin(QStringView texto) {
  for (const QChar c : texto)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

// The caller must have made sure that the text holds only '0' to '9'. Up to 18 digits always fit
// in the 64-bit result; empty text gives 0.
int64_t NumeroDosDigitos(QStringView texto) {
  int64_t n = 0;
  for (const QChar c : texto) n = n * 10 + (c.unicode() - '0');
  return n;
}

// The date of eight characters read as year, month and day; false when they name none.
bool DataDoCampoLivre(const QString& oito, rtl::TDateTime& data) {
  if (oito.size() < 8) return false;
  const QStringView v(oito);
  // "20240315" is read as year 2024, month 3, day 15, and TryEncodeDate turns down impossible
  // dates.
  if (SoDigitosLatin(v))
    return rtl::TryEncodeDate(static_cast<int>(NumeroDosDigitos(v.left(4))), static_cast<int>(NumeroDosDigitos(v.mid(4, 2))),
                              static_cast<int>(NumeroDosDigitos(v.mid(6, 2))), data);
  // Text with other characters is rearranged as day/month/year and left to the text conversion:
  // "2024 315" becomes "15/ 3/2024".
  const QString texto = oito.mid(6, 2) + QLatin1Char('/') + oito.mid(4, 2) + QLatin1Char('/') + oito.left(4);
  return rtl::TryStrToDate(texto, data);
}

// The due date a collection bar code carries in its free field (0 when none or earlier than the issue
// date): the free field starts at digit 24 for companies identified by their tax number (2nd digit
// 6), at digit 20 otherwise.
rtl::TDateTime VencimentoCampoLivre(const QString& codigo, rtl::TDateTime dataEmissao) {
  if (codigo.size() < 2) return 0;
  // mid counts from 0, so digit 24 is index 23. Both cuts end at digit 44: 23 + 21 and 19 + 25. A
  // code too short for them leaves fewer than eight characters, which read as no date.
  const QString livre = codigo.at(1) == QLatin1Char('6') ? codigo.mid(23, 21) : codigo.mid(19, 25);
  rtl::TDateTime data = 0;
  if (!DataDoCampoLivre(livre.left(8), data)) return 0;
  // A due date equal to the issue date is kept.
  return data < dataEmissao ? 0 : data;
}

// The digit a character stands for; 0 when it is not a digit.
int DigitoOuZero(const QString& texto, int posicao) {
  // posicao counts from 1, as in the printed layout, and must not be lower. A position past the
  // end yields 0 instead of reading outside the text.
  if (posicao > texto.size()) return 0;
  const QChar c = texto.at(posicao - 1);
  return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? c.unicode() - '0' : 0;
}

// The row's column of that name: the configuration writes the names as the table has them, so the
// exact name is looked for first.
db::TField& CampoDaLinha(db::TDataSet& linha, const QString& nome) {
  for (int i = 0; i < linha.FieldCount(); ++i)
    if (linha.Fields(i).FieldName() == nome) return linha.Fields(i);
  return linha.FieldByName(nome);
}

}  // namespace

bool FormaValidaCodigoBoleto(int banco, const QString& leiaute, const QString& forma) {
  // Matches the whole code, so "3" is not taken for "30".
  auto umDe = [&forma](std::initializer_list<const char*> codigos) {
    for (const char* c : codigos)
      if (forma == QLatin1String(c)) return true;
    return false;
  };
  switch (banco) {
    case 1: return umDe({"30", "31"});
    case 33: return umDe({"11", "30", "31"});
    case 41: return Contido(forma, QStringLiteral("30, 31"));
    case 237:
      // The only bank here whose answer depends on the layout: form "30" is valid with "CNAB 240",
      // while with any other layout only "31" is.
      return leiaute == QLatin1String("CNAB 240") ? umDe({"19", "30", "31"}) : umDe({"31"});
    case 341: return umDe({"13", "19", "28", "30", "31"});
    case 356: return umDe({"30", "31"});
    case 399: return umDe({"31"});
    case 409: return umDe({"30", "31"});
    case 422: return Contido(forma, QStringLiteral("CAB, COB"));
    case 637: return Contido(forma, QStringLiteral("30, 31"));
    case 745: return umDe({"081"});
    case 756: return Contido(forma, QStringLiteral("30, 31"));
    default: return false;
  }
}

// An empty code passes, and any layout other than lcLinhaDigitavel is checked as a bar code. Only
// excess length is tested here; shorter codes go on to the check digit functions.
void VerificaCodigoBoleto(const QString& codigo, int layout) {
  if (codigo.isEmpty()) return;
  if (layout == lcLinhaDigitavel) {
    // A bank slip's line has 47 digits. The 48 of a collection bill, four blocks of 12, are
    // refused here.
    if (codigo.size() >= 48)
      throw ECodigoBoleto(QStringLiteral("Atenção! Quantidade de dígitos da Linha Digitável Incorreta!"));
    if (!ValidaLinhaDigitavel(codigo))
      throw ECodigoBoleto(QStringLiteral("Atenção! Linha Digitável Incorreta!") + kQuebra +
                          QStringLiteral("Dac´s da Linha Digitável não conferem!"));
  } else {
    if (codigo.size() > 44)
      throw ECodigoBoleto(QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra Incorreta!"));
    if (!ValidaDVCodigoBarras(codigo))
      throw ECodigoBoleto(QStringLiteral("Atenção! Código de Barra Incorreto!") + kQuebra +
                          QStringLiteral("Dígito verificador do Código de Barras não confere!"));
  }
}

// Characters 10, 21 and 32, the check digits of the line's first three fields, are left out
// because the bar code does not carry them: 47 - 3 = 44. The length is not tested; a shorter line
// gives a shorter code.
QString LinhaDigitavelParaCodigoBarra(const QString& linha) {
  // t1-t3 t4 t33 t34-t47 t5-t9 t11-t20 t22-t31
  return linha.mid(0, 3) + linha.mid(3, 1) + linha.mid(32, 1) + linha.mid(33, 14) + linha.mid(4, 5) +
         linha.mid(10, 10) + linha.mid(21, 10);
}

// The third digit chooses the check digit rule: "846..." gives modulo 10, "848..." gives 11. A
// text with fewer than three characters also gets 11.
int ModuloArrecadacao(const QString& codigo) {
  if (codigo.size() >= 3 && (codigo.at(2) == QLatin1Char('6') || codigo.at(2) == QLatin1Char('7'))) return 10;
  return 11;
}

TCodBarFEBRABAN DecodificaCodBarFEBRABAN(const QString& codigo, rtl::TDateTime dataEmissao) {
  TCodBarFEBRABAN r;
  if (codigo.size() > 44)
    throw ECodigoBoleto(QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra Incorreta!"));
  r.codigoBarra = codigo;
  // Four cuts of 11 cover the 44 digits; each block gains its check digit further down.
  QString blocos[4] = {codigo.mid(0, 11), codigo.mid(11, 11), codigo.mid(22, 11), codigo.mid(33, 11)};

  const QString digitosValor = codigo.mid(4, 11);
  double valor = 0;
  // Digits 5 to 15 hold the amount in cents: "00000012345" gives 123.45. Text that is not a number
  // gives 0 instead of an error.
  if (!digitosValor.isEmpty() && SoDigitosLatin(digitosValor))
    r.Valor = static_cast<double>(NumeroDosDigitos(digitosValor)) / 100;
  else
    r.Valor = rtl::TryStrToFloat(digitosValor, valor) ? valor / 100 : 0;
  r.DataVencimento = VencimentoCampoLivre(codigo, dataEmissao);

  const int modulo = ModuloArrecadacao(codigo);
  // Digit 4 is the check digit of the whole code, so it is left out of the sum: 3 digits before it
  // and up to 40 after it. On a mismatch the exception discards the amount and date already filled
  // in.
  if (Modulo10_11(codigo.left(3) + codigo.mid(4, 40), modulo) != DigitoOuZero(codigo, 4))
    throw ECodigoBoleto(QStringLiteral("Atenção! Dígito Verificador não confere!"));
  // All four blocks use the modulus chosen from the whole code, since the digit that selects it
  // appears only in the first block.
  for (QString& b : blocos) b += QString::number(Modulo10_11(b, modulo));
  r.linhaDigitavelBloco1 = blocos[0];
  r.linhaDigitavelBloco2 = blocos[1];
  r.linhaDigitavelBloco3 = blocos[2];
  r.linhaDigitavelBloco4 = blocos[3];
  return r;
}

bool TemVencimentoCodBarFEBRABAN(const QString& codigo, rtl::TDateTime dataEmissao) {
  // Stricter than the decoding, which also accepts shorter codes. The check digit is not tested
  // here.
  if (codigo.size() != 44) return false;
  return VencimentoCampoLivre(codigo, dataEmissao) != 0;
}

// The order of the tests decides which error is reported: a wrong length comes before a missing
// block 1. Block 1 is needed even for the other blocks because its third digit selects the
// modulus. An empty block counts as no error.
TErroBloco VerificaBlocoArrecadacao(const QString& bloco, const QString& bloco1) {
  if (bloco.isEmpty()) return TErroBloco::Nenhum;
  if (bloco.size() != 12) return TErroBloco::Tamanho;
  if (bloco1.size() < 12) return TErroBloco::Bloco1;
  if (Modulo10_11(bloco.left(11), ModuloArrecadacao(bloco1)) != DigitoOuZero(bloco, 12)) return TErroBloco::Digito;
  return TErroBloco::Nenhum;
}

QString MensagemErroBloco(TErroBloco erro) {
  switch (erro) {
    case TErroBloco::Tamanho:
      return QStringLiteral("Atenção! O Bloco da Linha digitável deverá conter 12 dígitos. Por favor verifique.");
    case TErroBloco::Bloco1:
      return QStringLiteral(
          "Atenção! O Bloco 1 deve ser preenchido antes de preencher os demais blocos. Por favor verifique.");
    case TErroBloco::Digito: return QStringLiteral("Atenção! Dígito Verificardo não confere!");
    case TErroBloco::Nenhum: break;
  }
  return {};
}

// Undoes the block building of DecodificaCodBarFEBRABAN by dropping the last character of each
// block: 48 - 4 = 44. Only the joined length is tested, so the 12 characters of each block must
// have been checked beforehand.
QString CodigoBarraDosBlocos(const QString& b1, const QString& b2, const QString& b3, const QString& b4) {
  if ((b1 + b2 + b3 + b4).size() != 48) return {};
  return b1.left(11) + b2.left(11) + b3.left(11) + b4.left(11);
}

TConfigBoleto LeConfigBoleto(const rtl::Variant& idTipoCodBar, int layout) {
  TConfigBoleto config;
  db::TQuery q;
  q.DatabaseName = QStringLiteral("Data_Base");
  q.SQL.Add(QStringLiteral("SELECT C.NOME_CAMPO, C.DESCRICAO, C.POSICAO, C.TAMANHO, C.ORDEM"));
  q.SQL.Add(QStringLiteral("  FROM KOLVA_FIN.V_CONFIG_BOLETO C"));
  q.SQL.Add(QStringLiteral(" WHERE C.ID_TIPO_CODBAR = :ID_TIPO_CODBAR AND C.TIPO = :TIPO"));
  // The order matters: when several entries name the same column, DivideCodigoBoleto joins their
  // pieces in this sequence.
  q.SQL.Add(QStringLiteral(" ORDER BY C.ORDEM"));
  q.ParamByName(QStringLiteral("ID_TIPO_CODBAR")).SetValue(idTipoCodBar);
  q.ParamByName(QStringLiteral("TIPO")).SetAsInteger(layout);
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) {
    TCampoConfigBoleto c;
    c.nomeCampo = q.FieldByName(QStringLiteral("NOME_CAMPO")).AsString().trimmed();
    c.descricao = q.FieldByName(QStringLiteral("DESCRICAO")).AsString();
    c.posicao = static_cast<int>(q.FieldByName(QStringLiteral("POSICAO")).AsInteger());
    c.tamanho = static_cast<int>(q.FieldByName(QStringLiteral("TAMANHO")).AsInteger());
    c.ordem = static_cast<int>(q.FieldByName(QStringLiteral("ORDEM")).AsInteger());
    // Positions count from 1, hence the - 1: a field at position 20 with size 25 ends at 44. The
    // maximum is the shortest code that the configuration can be applied to.
    config.posicaoMaxima = std::max(config.posicaoMaxima, c.posicao + c.tamanho - 1);
    config.campos.push_back(std::move(c));
  }
  return config;
}

// The column names come from a database table, so this fixed list bounds which columns of the row
// a configuration can overwrite. Case is ignored.
bool EhColunaBoleto(const QString& coluna) {
  static const QLatin1String kColunas[] = {
      QLatin1String("CODIGO_BANCO"),           QLatin1String("MOEDA"),
      QLatin1String("DIGITO_CODIGO_BARRA"),    QLatin1String("FATOR_VENCIMENTO"),
      QLatin1String("VALOR_DOCUMENTO"),        QLatin1String("CAMPO_LIVRE"),
      QLatin1String("CARTEIRA"),               QLatin1String("NOSSO_NUMERO"),
      QLatin1String("CODIGO_BARRA_BOLETO"),    QLatin1String("LINHA_DIGITAVEL_BOLETO"),
      QLatin1String("DATA_VENCIMENTO_BOLETO"), QLatin1String("DATA_PAGAMENTO_BOLETO"),
      QLatin1String("CODIGO_RASTREAMENTO"),    QLatin1String("RECONHECIMENTO_DIVIDA"),
      QLatin1String("CODIGO_MOTIVO_ALEGACAO"), QLatin1String("CODIGO_AGENCIA_FORNECEDOR"),
      QLatin1String("DIGITO_AGENCIA_FORNECEDOR"), QLatin1String("CONTA_CORRENTE_FORNECEDOR"),
      QLatin1String("DIGITO_CONTA_FORNECEDOR")};
  for (const QLatin1String& c : kColunas)
    if (c.size() == coluna.size() && coluna.compare(c, Qt::CaseInsensitive) == 0) return true;
  return false;
}

void DivideCodigoBoleto(db::TDataSet& linha, const TConfigBoleto& config, const QString& codigo) {
  // A bar code type without configured fields leaves the row untouched, whatever the code.
  if (config.campos.empty()) return;
  // A longer code is accepted, and the characters that no field covers are ignored.
  if (codigo.size() < config.posicaoMaxima)
    throw ECodigoBoleto(
        QStringLiteral("Atenção! Quantidade de dígitos do Código de Barra é insuficiente para a parametrização desse banco!") +
        kQuebra + QStringLiteral("Existem campos parametrizados que vão até a posição ") +
        QString::number(config.posicaoMaxima) + QStringLiteral(" e o código de barras informado possui apenas ") +
        QString::number(codigo.size()) + QStringLiteral(" posições."));
  // Tested before any column is cleared, so a row that is not open for writing is refused whole.
  if (linha.State() != db::TDataSetState::dsEdit && linha.State() != db::TDataSetState::dsInsert)
    throw rtl::EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));

  // Every configured column is resolved before anything is written.
  std::vector<db::TField*> campos;
  campos.reserve(config.campos.size());
  for (const TCampoConfigBoleto& c : config.campos) {
    if (!EhColunaBoleto(c.nomeCampo))
      throw ECodigoBoleto(QStringLiteral("O campo ") + c.nomeCampo +
                          QStringLiteral(" da configuração do boleto não é um campo do boleto e não pode receber parte do código!"));
    campos.push_back(&CampoDaLinha(linha, c.nomeCampo));
  }
  // What the columns held, given back when a piece does not fit its column.
  std::vector<std::pair<db::TField*, rtl::Variant>> antes;
  // A column named by several entries is saved once. The values must be taken before the clearing
  // below, or there would be nothing to give back.
  for (db::TField* f : campos) {
    bool visto = false;
    for (const auto& a : antes) visto = visto || a.first == f;
    if (!visto) antes.emplace_back(f, f->Value());
  }
  try {
    // Clearing comes first because a null column tells the loop below that it meets the column's
    // first piece. Later pieces are appended: "123" and then "45" give "12345".
    for (db::TField* f : campos) f->Clear();
    for (size_t i = 0; i < campos.size(); ++i) {
      const TCampoConfigBoleto& c = config.campos[i];
      db::TField& f = *campos[i];
      // The size is held at 0 or more because mid reads a length of -1 as everything up to the
      // end.
      const QString pedaco = codigo.mid(c.posicao - 1, std::max(c.tamanho, 0));
      if (f.IsNull()) {
        if (c.nomeCampo.compare(QLatin1String("VALOR_DOCUMENTO"), Qt::CaseInsensitive) == 0) {
          // The piece is in cents: "0000012345" gives 123.45. The limit of 18 digits keeps the
          // integer from overflowing; other pieces go through StrToFloat, and an error there leads
          // to the restore below.
          const double valor =
              (!pedaco.isEmpty() && pedaco.size() <= 18 && SoDigitosLatin(pedaco) ? static_cast<double>(NumeroDosDigitos(pedaco))
                                                            : rtl::StrToFloat(pedaco)) / 100;
          // The amount written as text in the regional format, which a numeric column reads back
          // as the same number.
          if (f.DataType() == db::TFieldType::ftFloat || f.DataType() == db::TFieldType::ftCurrency)
            f.SetAsFloat(valor);
          else
            f.SetAsString(rtl::FloatToStr(valor));
        }
        else
          f.SetAsString(pedaco);
      } else if (f.DataType() == db::TFieldType::ftFloat || f.DataType() == db::TFieldType::ftCurrency) {
        // In a numeric column the pieces are joined as text too, not added: 12 followed by "34"
        // gives 1234. The format writes a whole number without decimals, so the next piece follows
        // its last digit.
        f.SetAsString(rtl::FormatFloat(QStringLiteral("0.##"), f.AsFloat()) + pedaco);
      } else {
        f.SetAsString(f.AsString() + pedaco);
      }
    }
  } catch (...) {
    // Every column touched gets its former value back before the original exception goes on to the
    // caller, so the row is not left half divided.
    for (const auto& a : antes) a.first->SetValue(a.second);
    throw;
  }
}
