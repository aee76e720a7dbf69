/*
 * Builds the JSON bodies that go to the slip service and quotes bare words in JSON text. A static
 * map pairs each member name with a dataset column and a type; RenderizaEntrada turns one such
 * pair and the current row into a member, and the two Monta functions run it over a whole map. For
 * titles, the bank's observation takes a second path: its placeholders are filled from look-ups
 * and title columns, then the text is cut into numbered message members. MontaJSONTitulos moves
 * the title cursor and reopens the observation query, so both datasets are left in a changed
 * position afterwards.
 */
#include "collection/boleto_web_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"

namespace collection {

void TMapaJSON::Adiciona(const QString& coluna, TJSONTipoCampo tipo, const QString& nomeApi) {
  entradas_.push_back(std::make_unique<TDeDadosParaJSON>(coluna, tipo, nomeApi));
}

// The first match wins and case is ignored. Several entries of the title map share the empty
// column, so a search for "" gives the first of those, TituloCodDesconto. The pointer stays good
// while the map lives, even if entries are added, because each entry sits in its own allocation.
const TDeDadosParaJSON* TMapaJSON::Da(const QString& coluna) const {
  for (const auto& e : entradas_)
    if (e->NomeColunaDataSet.compare(coluna, Qt::CaseInsensitive) == 0) return e.get();
  return nullptr;
}

const TMapaJSON& MapaTitulos() {
  // Built on the first call and shared by later ones. The map holds unique_ptr entries and so
  // can't be copied; the lambda moves it out.
  static const TMapaJSON mapa = [] {
    TMapaJSON m;
    using T = TJSONTipoCampo;
    // member, column ("" for none)
    const char* const entradas[][2] = {
        {"TituloLocalPagamento", "LOCAL_PAGAMENTO"},
        {"CedenteContaNumero", "CONTA_CORRENTE_DEFAULT"},
        {"CedenteContaNumeroDV", "DIGITO_CONTA_CORRENTE_DEFAULT"},
        {"CedenteConvenioNumero", "ID_ESPECIE_COBRANCA"},
        {"CedenteContaCodigoBanco", "CODIGO_BANCO"},
        {"SacadoCPFCNPJ", "CNPJ_CLIENTE"},
        {"SacadoEmail", "EMAIL_FINANCEIRO"},
        {"SacadoEnderecoNumero", "ENDERECO_NUMERO_PLUGBOLETO"},
        {"SacadoEnderecoBairro", "BAIRRO"},
        {"SacadoEnderecoCep", "CEP"},
        {"SacadoEnderecoCidade", "CIDADE"},
        {"SacadoEnderecoComplemento", "COMPLEMENTO_CEDENTE"},
        {"SacadoEnderecoLogradouro", "ENDERECO"},
        {"SacadoEnderecoPais", "SacadoEnderecoPais"},
        {"SacadoEnderecoUf", "UF"},
        {"SacadoNome", "NOME_CLIENTE"},
        {"SacadoTelefone", "SacadoTelefone"},
        {"SacadoCelular", "SacadoCelular"},
        {"TituloDataEmissao", "DATA_EMISSAO"},
        {"TituloDataVencimento", "DATA_VENCIMENTO"},
        {"TituloNossoNumero", "NUMERO_TITULO_BANCO"},
        {"TituloNumeroDocumento", "NUMERO_TITULO"},
        {"TituloValor", "VALOR"},
        {"TituloAceite", "ACEITE_COBRANCA"},
        {"TituloDocEspecie", "TituloDocEspecie"},
        {"TituloCodDesconto", ""},
        {"TituloDataDesconto", "DATA_DESCONTO"},
        {"TituloValorDescontoTaxa", "DESCONTO"},
        {"TituloCodDesconto2", ""},
        {"TituloDataDesconto2", ""},
        {"TituloValorDescontoTaxa2", ""},
        {"TituloCodigoJuros", ""},
        {"TituloDataJuros", ""},
        {"TituloValorJuros", ""},
        {"TituloCodigoMulta", "TituloCodigoMulta"},
        {"TituloDataMulta", "TituloDataMulta"},
        {"TituloValorMultaTaxa", "MULTA"},
        {"TituloCodProtesto", "TituloCodProtesto"},
        {"TituloPrazoProtesto", "DIAS_PROTESTO"},
        {"TituloCodBaixaDevolucao", ""},
        {"TituloPrazoBaixa", ""},
        {"TituloSacadorAvalista", ""},
        {"TituloSacadorAvalistaEndereco", ""},
        {"TituloSacadorAvalistaCidade", ""},
        {"TituloSacadorAvalistaCEP", ""},
        {"TituloSacadorAvalistaUF", ""},
        {"TituloInscricaoSacadorAvalista", ""},
        {"TituloEmissaoBoleto", ""},
        {"TituloCategoria", ""},
        {"TituloPostagemBoleto", ""},
        {"TituloCodEmissaoBloqueto", ""},
        {"TituloOutrosAcrescimos", ""},
        {"TituloInformacoesAdicionais", ""},
        {"TituloInstrucoes", ""},
        {"TituloParcela", ""},
        {"TituloVariacaoCarteira", ""},
        {"TituloCodigoReferencia", ""},
        {"TituloTipoCobranca", ""},
    };
    // The table names the member first and the column second, while Adiciona takes the column
    // first, hence e[1] before e[0]. TituloValor alone is money; the other members go out as text,
    // dates and codes included, in whatever form the column's AsString gives.
    for (const auto& e : entradas) {
      const QString membro = QString::fromLatin1(e[0]);
      m.Adiciona(QString::fromLatin1(e[1]), membro == QLatin1String("TituloValor") ? T::tpMoney : T::tpString, membro);
    }
    return m;
  }();
  return mapa;
}

const TMapaJSON& MapaImpressao() {
  static const TMapaJSON mapa = [] {
    TMapaJSON m;
    m.Adiciona(QStringLiteral("TIPO_IMPRESSAO_PLUGBOLETO"), TJSONTipoCampo::tpInteger, QStringLiteral("TipoImpressao"));
    return m;
  }();
  return mapa;
}

namespace {

bool Numerico(db::TFieldType t) {
  return t == db::TFieldType::ftFloat || t == db::TFieldType::ftCurrency || t == db::TFieldType::ftInteger;
}

}  // namespace

// A column that the dataset lacks is treated like an entry without a column: the member is still
// sent, as "" for text, 0 for numbers and money, false for booleans and null for dates. A member
// is left out only when the column exists but its type doesn't suit tpNumeric or tpMoney.
void RenderizaEntrada(const TDeDadosParaJSON& e, const db::TDataSet& dados, QJsonObject& o) {
  const db::TField* f = e.NomeColunaDataSet.isEmpty() ? nullptr : dados.FindField(e.NomeColunaDataSet);
  const QString& nome = e.NomeColunaAPI;
  switch (e.TipoDoCampoJSON) {
    case TJSONTipoCampo::tpString: {
      QString t = f ? f->AsString() : QString();
      // Only the capital A with acute accent is replaced here; other accented letters stay. The
      // full reduction to ASCII is done for the messages alone.
      t.replace(QChar(0x00C1), QLatin1Char('A'));
      o.insert(nome, t);
      break;
    }
    // Float and currency columns are sent as a JSON string holding the column's text, and only
    // integer columns as a JSON number. A column of another type, such as text, adds no member.
    case TJSONTipoCampo::tpNumeric:
      if (!f) o.insert(nome, 0);
      else if (f->DataType() == db::TFieldType::ftFloat || f->DataType() == db::TFieldType::ftCurrency) o.insert(nome, f->AsString());
      else if (f->DataType() == db::TFieldType::ftInteger) o.insert(nome, static_cast<qint64>(f->AsInteger()));
      break;
    case TJSONTipoCampo::tpInteger:
      o.insert(nome, f ? static_cast<qint64>(f->AsInteger()) : 0);
      break;
    case TJSONTipoCampo::tpBoolean:
      o.insert(nome, f ? f->AsBoolean() : false);
      break;
    // A blank text is tested before AsDateTime, so that a null date goes out as null and not as a
    // day made from zero.
    case TJSONTipoCampo::tpDate:
      if (!f || f->AsString().trimmed().isEmpty()) o.insert(nome, QJsonValue::Null);
      else o.insert(nome, rtl::FormatDateTime(QStringLiteral("dd-mm-yyyy"), f->AsDateTime()));
      break;
    // The quotes around T keep it a literal letter in the pattern, and nn stands for minutes
    // because mm is the month.
    case TJSONTipoCampo::tpDateTime:
      if (!f || f->AsString().trimmed().isEmpty()) o.insert(nome, QJsonValue::Null);
      else o.insert(nome, rtl::FormatDateTime(QStringLiteral("dd-mm-yyyy\"T\"hh:nn:ss.zzz"), f->AsDateTime()));
      break;
    // The result is a JSON string, not a number, except for a missing column, which sends the
    // number 0. An empty value is read as "0", since an empty text can't be converted.
    case TJSONTipoCampo::tpMoney:
      // A number column: its text read back as a number, with thousands and two decimals.
      if (!f) o.insert(nome, 0);
      else if (Numerico(f->DataType()))
        o.insert(nome, rtl::FormatFloat(QStringLiteral("#,##0.00"), rtl::StrToFloat(f->AsString().isEmpty() ? QStringLiteral("0") : f->AsString())));
      break;
  }
}

// Each UTF-16 unit gives exactly one character, so the length never changes and a text cut to 70
// before the call still has at most 70 after it. "Título nº" becomes "Titulo n?", and a character
// outside the basic plane becomes two question marks.
QString ParaAscii(const QString& texto) {
  QString r;
  r.reserve(texto.size());
  for (const QChar c : texto) {
    if (c.unicode() < 128) {
      r += c;
      continue;
    }
    // Canonical decomposition puts the base letter first and its marks after it: "ç" becomes "c"
    // plus a cedilla, and only the "c" is taken.
    const QString d = QString(c).normalized(QString::NormalizationForm_D);
    const QChar base = d.isEmpty() ? QChar() : d.at(0);
    // The letter test also refuses signs that decompose to ASCII punctuation; they become "?" like
    // the rest.
    r += base.unicode() > 0 && base.unicode() < 128 && base.isLetter() ? base : QLatin1Char('?');
  }
  return r;
}

// The three look-ups are tried separately, so one that fails doesn't stop the others. The flag
// tells whether the query ran, not whether it found a row: a title without an invoice has TemNota
// true and an empty NotaSaida, and its placeholder is then erased instead of left in the text.
TDadosObservacaoWeb LeDadosObservacaoWeb(double sequencialTitulo) {
  TDadosObservacaoWeb d;
  auto primeiro = [&](const QString& sql, QString& destino, bool& ok) {
    try {
      db::TQuery q;
      q.SQL.SetText(sql);
      q.ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).SetValue(sequencialTitulo);
      q.Open();
      // A title can be related to several invoices or orders; the ORDER BY makes the first
      // relation the one that is shown.
      destino = q.IsEmpty() ? QString() : q.Fields(0).AsString();
      ok = true;
    } catch (const std::exception&) {
      ok = false;
    }
  };
  primeiro(QStringLiteral("SELECT /*PRG# 9070*/ N.NOTA_SAIDA FROM KOLVA_FIN.RELACIONAMENTO_TITULO_RECEBER R, KOLVA_MAT.NOTA_SAIDA N "
                          "WHERE R.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER AND N.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA "
                          "ORDER BY R.ID_RELACIONAMENTO_TITULO_RECEB"),
           d.NotaSaida, d.TemNota);
  primeiro(QStringLiteral("SELECT /*PRG# 9070*/ P.NUMERO_PEDIDO FROM KOLVA_FIN.RELACIONAMENTO_TITULO_RECEBER R, KOLVA_VEN.PEDIDO P "
                          "WHERE R.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER AND P.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO "
                          "ORDER BY R.ID_RELACIONAMENTO_TITULO_RECEB"),
           d.NumeroPedido, d.TemPedido);
  try {
    db::TQuery t;
    t.SQL.SetText(QStringLiteral("SELECT /*PRG# 9070*/ CODIGO_CLIENTE, CODIGO_REPRESENTANTE FROM KOLVA_FIN.TITULO_RECEBER "
                                 "WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER"));
    t.ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).SetValue(sequencialTitulo);
    t.Open();
    if (!t.IsEmpty()) {
      d.CodigoCliente = t.FieldByName(QStringLiteral("CODIGO_CLIENTE")).AsString();
      d.CodigoRepresentante = t.FieldByName(QStringLiteral("CODIGO_REPRESENTANTE")).AsString();
    }
    d.TemTitulo = true;
  } catch (const std::exception&) {
    d.TemTitulo = false;
  }
  return d;
}

// The replacements run one after another on the same text, so a placeholder contained in an
// inserted value is replaced too if its turn comes later. Matching is exact, including case and
// the underscore that only some of the names have.
QString SubstituiObservacaoWeb(QString t, const TDadosObservacaoWeb& d, double descontoAbatimento, double valorMulta,
                               double diasProtesto) {
  if (d.TemNota) t.replace(QStringLiteral("<numero nota>"), d.NotaSaida);
  if (d.TemPedido) t.replace(QStringLiteral("<numero pedido>"), d.NumeroPedido);
  if (d.TemTitulo) {
    t.replace(QStringLiteral("<codigo cliente>"), d.CodigoCliente);
    t.replace(QStringLiteral("<codigo agente>"), d.CodigoRepresentante);
  }
  // A zero or negative amount removes the placeholder, and the inserted sentence brings its own
  // leading space. The protest days follow the same rule: 5 gives "Sujeito a Protesto após 5 dias
  // do Vencimento", 0 gives nothing. The fine below is written even when it is zero.
  t.replace(QStringLiteral("<valor abatimento>"),
            descontoAbatimento > 0 ? QStringLiteral(" Conceder Abatimento de R$") + rtl::FormatFloat(QStringLiteral(",0.00"), descontoAbatimento) +
                                         QStringLiteral(" sobre o Valor do Título")
                                   : QString());
  t.replace(QStringLiteral("<valor_multa>"), rtl::FormatFloat(QStringLiteral("####0.00"), valorMulta));
  t.replace(QStringLiteral("<dias protesto>"),
            diasProtesto > 0 ? QStringLiteral("Sujeito a Protesto após ") + rtl::FloatToStr(diasProtesto) + QStringLiteral(" dias do Vencimento")
                             : QString());
  return t;
}

// A text that isn't blank gives exactly eight entries, padded with empty ones. "Pagar no banco.
// Não receber após 30 dias. Obs" gives "Pagar no banco.", "Nao receber apos 30 dias." and six
// empty texts: what follows the last full stop goes into no message, nor does a ninth sentence.
QStringList MensagensObservacao(const QString& observacao) {
  QStringList r;
  if (observacao.trimmed().isEmpty()) return r;
  QString resto = observacao;
  // Line breaks are deleted, not turned into spaces, so a sentence may run over several lines and
  // words parted only by a break are joined.
  resto.remove(QLatin1Char('\r'));
  resto.remove(QLatin1Char('\n'));
  for (int i = 0; i < 8; ++i) {
    const int ponto = resto.indexOf(QLatin1Char('.'));
    QString frase;
    if (ponto >= 0) {
      frase = resto.left(ponto + 1);
      resto.remove(0, ponto + 1);
    }
    // Trimming comes before the cut, so the blank after the previous full stop doesn't use up one
    // of the 70 characters.
    r << ParaAscii(frase.trimmed().left(70));
  }
  return r;
}

namespace {

// A missing or null column counts as 0, which SubstituiObservacaoWeb takes as no rebate and no
// protest.
double Numero(const db::TDataSet& d, const char* coluna) {
  const db::TField* f = d.FindField(QString::fromLatin1(coluna));
  return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

}  // namespace

// A dataset without rows gives "[]". QJsonObject keeps its members sorted by name, so the order of
// the map doesn't show in the text.
QString MontaJSONTitulos(const TMapaJSON& mapa, db::TDataSet& titulos, db::TQuery& observacao) {
  QJsonArray lista;
  for (titulos.First(); !titulos.Eof(); titulos.Next()) {
    QJsonObject o;
    for (const auto& e : mapa.Entradas()) RenderizaEntrada(*e, titulos, o);
    observacao.Close();
    // Observation queries differ in their parameters, so only those present in the SQL are set. A
    // title column that doesn't exist passes a null value.
    if (observacao.Params().FindParam(QStringLiteral("BANCO"))) {
      const db::TField* b = titulos.FindField(QStringLiteral("CODIGO_BANCO"));
      observacao.ParamByName(QStringLiteral("BANCO")).SetValue(b ? b->Value() : rtl::Variant());
    }
    if (observacao.Params().FindParam(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"))) {
      const db::TField* c = titulos.FindField(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT"));
      observacao.ParamByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).SetValue(c ? c->Value() : rtl::Variant());
    }
    observacao.Open();
    const db::TField* campo = observacao.FindField(QStringLiteral("OBSERVACAO_BOLETO"));
    QString texto = observacao.IsEmpty() || !campo ? QString() : campo->AsString();
    const db::TField* chave = titulos.FindField(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"));
    texto = SubstituiObservacaoWeb(texto, LeDadosObservacaoWeb(chave ? chave->AsFloat() : 0.0), Numero(titulos, "DESCONTO_ABATIMENTO"),
                                   Numero(titulos, "VALOR_MULTA"), Numero(titulos, "DIAS_PROTESTO"));
    // The message cut comes after the substitution, so the inserted values count towards the
    // sentences and their 70 characters. Empty entries occur only after the last sentence, so
    // leaving them out makes no gap: two sentences give TituloMensagem01 and TituloMensagem02.
    const QStringList mensagens = MensagensObservacao(texto);
    for (int i = 0; i < mensagens.size(); ++i)
      if (!mensagens[i].isEmpty()) o.insert(QStringLiteral("TituloMensagem%1").arg(i + 1, 2, 10, QLatin1Char('0')), mensagens[i]);
    lista.append(o);
  }
  return QString::fromUtf8(QJsonDocument(lista).toJson(QJsonDocument::Compact));
}

// The cursor isn't moved, so the print type of the row that happens to be current applies to all
// the ids in the request.
QString MontaJSONImpressao(const db::TDataSet& titulos, const TMapaJSON& mapa, const QStringList& ids) {
  QJsonObject o;
  for (const auto& e : mapa.Entradas()) RenderizaEntrada(*e, titulos, o);
  QJsonArray boletos;
  for (const QString& id : ids) boletos.append(id);
  o.insert(QStringLiteral("Boletos"), boletos);
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// A single pass copies the text and changes only words whose innermost open bracket is "[". For
// example, [abc, 12, true] becomes ["abc", 12, true], while a bare value directly inside an object
// stays as it is.
QString AspasEmTextosSoltos(const QString& json) {
  QString r;
  r.reserve(json.size() + 16);
  std::vector<QChar> pilha;
  const int n = json.size();
  int i = 0;
  auto literal = [](const QString& w) {
    if (w == QLatin1String("true") || w == QLatin1String("false") || w == QLatin1String("null")) return true;
    bool ok = false;
    w.toDouble(&ok);
    return ok;
  };
  while (i < n) {
    const QChar c = json.at(i);
    if (c == QLatin1Char('"')) {
      // Quoted texts are copied whole, so brackets and commas inside them don't disturb the stack.
      // A backslash skips two characters, which keeps an escaped quote from ending the text.
      const int inicio = i++;
      while (i < n && json.at(i) != QLatin1Char('"')) i += json.at(i) == QLatin1Char('\\') ? 2 : 1;
      // When the closing quote is missing, i has reached or passed n; the minimum keeps the copied
      // length within the text.
      r += json.mid(inicio, std::min(i, n - 1) - inicio + 1);
      ++i;
      continue;
    }
    if (c == QLatin1Char('[') || c == QLatin1Char('{')) pilha.push_back(c);
    if ((c == QLatin1Char(']') || c == QLatin1Char('}')) && !pilha.empty()) pilha.pop_back();
    const bool palavra = c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.') ||
                         c == QLatin1Char('+');
    if (palavra && !pilha.empty() && pilha.back() == QLatin1Char('[')) {
      // The word runs to the next comma, bracket, brace or quote, so spaces belong to it: [erro
      // interno] becomes one text, not two.
      int fim = i;
      while (fim < n) {
        const QChar d = json.at(fim);
        if (d == QLatin1Char(',') || d == QLatin1Char(']') || d == QLatin1Char('}') || d == QLatin1Char('[') || d == QLatin1Char('{') ||
            d == QLatin1Char('"'))
          break;
        ++fim;
      }
      const QString w = json.mid(i, fim - i).trimmed();
      // Numbers and the three JSON words keep their type. In a quoted word a backslash is doubled
      // so that it is not read as an escape; a quote needs no such care, because it ends the word.
      if (literal(w)) r += w;
      else r += QLatin1Char('"') + QString(w).replace(QLatin1Char('\\'), QStringLiteral("\\\\")) + QLatin1Char('"');
      i = fim;
      continue;
    }
    r += c;
    ++i;
  }
  return r;
}

}  // namespace collection
