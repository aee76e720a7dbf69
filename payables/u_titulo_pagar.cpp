// The titles payable list.
#include "payables/u_titulo_pagar.h"

#include <cmath>

#include <QPainter>
#include <QPixmap>

#include "core/u_kolva.h"
#include "payables/u_titulo_pagar_datapagamento.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "platform/db/database.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

// The destructor clears this pointer only when it still points at the window being destroyed, so
// one instance can close without blanking the pointer to another.
TF_Titulo_Pagar* F_Titulo_Pagar = nullptr;

namespace {

// The "PagFor" column's two pictures (17 x 16): an empty grey box for a title with no electronic
// payment waiting, an amber box with an arrow for one that waits for the bank's return.
QPixmap FiguraPagFor(bool aguardando) {
  // Both pictures come from the same drawing, so they keep one size and position in the cell; only
  // the colours and the arrow depend on aguardando. The transparent ground lets the row's colour
  // show around the box.
  QPixmap pm(17, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(aguardando ? QColor(0x80, 0x50, 0x00) : QColor(0x90, 0x90, 0x90));
  p.setBrush(aguardando ? QColor(0xF0, 0xB0, 0x30) : QColor(0xF4, 0xF4, 0xF4));
  p.drawRect(1, 2, 14, 11);
  if (aguardando) {
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 2));
    // The arrow is a shaft from x 4 to x 11 at height 8, with two strokes that start three pixels
    // left of the tip, at heights 5 and 11, and meet it at (11, 8).
    p.drawLine(4, 8, 11, 8);
    p.drawLine(8, 5, 11, 8);
    p.drawLine(8, 11, 11, 8);
  }
  return pm;
}

// The stored columns of the title row, in the table's order (OBSERVACAO is cut to 255 characters).
const char* const kColunas[] = {
    "SEQUENCIAL_TITULO_PAGAR", "CODIGO_EMPRESA", "CODIGO_EMPRESA_LOCAL", "CODIGO_FORNECEDOR", "CODIGO_CLIENTE",
    "CODIGO_FAVORECIDO", "ID_ENTIDADE_FAVORECIDO", "ID_CONTA_CORRENTE_ENTIDADE", "SEQUENCIAL_ESPECIE_TITULO",
    "NUMERO_TITULO", "NUMERO_TITULO_BANCO", "DOCUMENTO", "ORIGEM", "CODIGO_EMPENHO", "CODIGO_OBJETO_CUSTO",
    "CODIGO_INDICE", "DATA_EMISSAO", "DATA_VENCIMENTO_ORIGINAL", "DATA_VENCIMENTO", "DATA_BAIXA", "CODIGO_TIPO_BAIXA",
    "VALOR", "VALOR_PAGO", "ABATIMENTO", "DESPESAS", "MULTA", "JUROS_MULTA", "MORA_DIARIA", "JUROS_MORA",
    "VALOR_JUROS", "DESCONTO", "TIPO_DESCONTO", "DATA_DESCONTO", "DESCONTO_DIARIO", "TAXA_BOLETO", "VALOR_CARTEIRA",
    "VALOR_DOCUMENTO", "DATA_FECHAMENTO_CAMBIO", "VALOR_FECHAMENTO_CAMBIO", "ID_CONTRATO", "ID_CONTRATO_CAMBIO",
    "SEQUENCIAL_NOTA_ENTRADA", "SEQUENCIAL_TRIBUTACAO_ENTRADA", "SEQUENCIAL_ROMANEIO", "ID_ADIANTAMENTO_FORNECEDOR",
    "ID_CTE_VIAGEM", "ID_BOLETIM_OCORRENCIA_DEV", "ID_BOLETIM_OCORRENCIA_GNRE", "COMPRA_GADO_APROVADA", "CODIGO_BANCO",
    "MODALIDADE_PAGAMENTO", "CAMPO_LIVRE", "CODIGO_BANCO_FORNECEDOR", "CODIGO_AGENCIA_FORNECEDOR",
    "DIGITO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR", "TIPO_DOCUMENTO",
    "FINALIDADE_DOC", "TIPO_CONTA", "INSTRUCAO", "CARTEIRA", "FATOR_VENCIMENTO", "DIGITO_CODIGO_BARRA", "NOSSO_NUMERO",
    "RAZAO_SOCIAL_FAVORECIDO", "TIPO_PESSOA_FAVORECIDO", "CNPJ_CPF_FAVORECIDO", "OBSERVACAO", "OBSERVACAO_PAGFOR",
    "SITUACAO_APROVACAO", "DATA_REDIRECIONAMENTO", "USUARIO_REDIRECIONAMENTO", "PEDIDO_CHEQUE", "CODIGO_USUARIO",
    "USUARIO_CRIACAO", "DATA_CRIACAO", "USUARIO_ALTERACAO", "DATA_ALTERACAO", "USUARIO_BAIXA",
    "CODIGO_INDICE_LUCRO_PERDA", "VALOR_LUCRO_PERDA", "DATA_LUCRO_PERDA"};

// Columns written by the update object, in order.
const char* const kGravadas[] = {
    "SEQUENCIAL_TITULO_PAGAR", "CODIGO_EMPENHO", "CODIGO_FORNECEDOR", "DATA_EMISSAO", "DATA_VENCIMENTO_ORIGINAL",
    "DATA_VENCIMENTO", "VALOR", "NUMERO_TITULO", "MULTA", "MORA_DIARIA", "DESCONTO", "DATA_DESCONTO",
    "SEQUENCIAL_ESPECIE_TITULO", "ORIGEM", "ABATIMENTO", "DESPESAS", "CODIGO_EMPRESA", "CODIGO_INDICE",
    "NUMERO_TITULO_BANCO", "CODIGO_OBJETO_CUSTO", "CODIGO_BANCO", "DESCONTO_DIARIO", "JUROS_MULTA", "JUROS_MORA",
    "CODIGO_USUARIO", "ID_CONTRATO", "VALOR_JUROS", "OBSERVACAO", "USUARIO_CRIACAO", "CODIGO_EMPRESA_LOCAL",
    "MODALIDADE_PAGAMENTO", "CAMPO_LIVRE", "CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR",
    "CODIGO_BANCO_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR", "TIPO_DOCUMENTO",
    "FINALIDADE_DOC", "TIPO_CONTA", "INSTRUCAO", "CARTEIRA", "FATOR_VENCIMENTO", "DIGITO_CODIGO_BARRA", "NOSSO_NUMERO",
    "RAZAO_SOCIAL_FAVORECIDO", "TIPO_PESSOA_FAVORECIDO", "CNPJ_CPF_FAVORECIDO", "VALOR_DOCUMENTO", "VALOR_CARTEIRA",
    "DOCUMENTO", "TAXA_BOLETO", "TIPO_DESCONTO", "SEQUENCIAL_NOTA_ENTRADA", "DATA_FECHAMENTO_CAMBIO",
    "VALOR_FECHAMENTO_CAMBIO", "COMPRA_GADO_APROVADA", "ID_BOLETIM_OCORRENCIA_DEV", "ID_BOLETIM_OCORRENCIA_GNRE",
    "SEQUENCIAL_TRIBUTACAO_ENTRADA", "CODIGO_FAVORECIDO", "ID_CTE_VIAGEM", "ID_ADIANTAMENTO_FORNECEDOR",
    "SEQUENCIAL_ROMANEIO", "OBSERVACAO_PAGFOR", "ID_CONTA_CORRENTE_ENTIDADE", "ID_CONTRATO_CAMBIO"};

// How the update object writes a column (both statements unless said otherwise).
QString Valor(const QString& c, bool insercao) {
  // The value is the column's own parameter, wrapped where the table must not get the raw value.
  // These dates lose their time of day, so 10/05 14:30 is stored as 10/05 00:00 and the search by
  // an equal date finds it.
  static const QStringList datas = {QStringLiteral("DATA_EMISSAO"), QStringLiteral("DATA_VENCIMENTO_ORIGINAL"),
                                    QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("DATA_DESCONTO")};
  // Amounts stored as zero when the row holds Null. DESCONTO is not in this list and is written as
  // the row has it, Null included.
  static const QStringList zeros = {QStringLiteral("MULTA"), QStringLiteral("MORA_DIARIA"), QStringLiteral("ABATIMENTO"),
                                    QStringLiteral("DESPESAS"), QStringLiteral("DESCONTO_DIARIO"), QStringLiteral("JUROS_MULTA"),
                                    QStringLiteral("JUROS_MORA"), QStringLiteral("VALOR_JUROS")};
  if (datas.contains(c)) return QStringLiteral("TRUNC(:%1)").arg(c);
  if (zeros.contains(c)) return QStringLiteral("NVL(:%1, 0)").arg(c);
  // Oracle treats an empty string as Null, so a number left empty is stored as a single point.
  if (c == QLatin1String("NUMERO_TITULO_BANCO")) return QStringLiteral("NVL(:NUMERO_TITULO_BANCO, '.')");
  // The insert and the update treat two columns differently: a Null VALOR_DOCUMENTO becomes 0 only
  // on insert, a Null VALOR_FECHAMENTO_CAMBIO only on update. A row made by the after-insert
  // handler already starts with 0 in the second one.
  if (insercao && c == QLatin1String("VALOR_DOCUMENTO")) return QStringLiteral("NVL(:VALOR_DOCUMENTO, 0)");
  if (!insercao && c == QLatin1String("VALOR_FECHAMENTO_CAMBIO")) return QStringLiteral("NVL(:VALOR_FECHAMENTO_CAMBIO, 0)");
  return QLatin1Char(':') + c;
}

// The 23 marked sections of the list query.
const QStringList& Marcas() {
  static const QStringList m = [] {
    QStringList l = {QStringLiteral("CRITERIO-A"), QStringLiteral("CRITERIO-B"), QStringLiteral("CRITERIO-C"),
                     QStringLiteral("CRITERIO-D"), QStringLiteral("CRITERIO-F"), QStringLiteral("CRITERIO-U"),
                     QStringLiteral("CRITERIO-U2"), QStringLiteral("CRITERIO-E"), QStringLiteral("CRITERIO-R")};
    // The numbered sections run from CRITERIO-00 to CRITERIO-13, padded to two digits. Each number
    // is the position of a search field in kCampos, so 7 gives CRITERIO-07, the due-date
    // condition. A new search field needs a section in the query, a higher bound here and an entry
    // at the matching position.
    for (int i = 0; i <= 13; ++i) l << QStringLiteral("CRITERIO-%1").arg(i, 2, 10, QLatin1Char('0'));
    return l;
  }();
  return m;
}

// The search fields and the parameter each one sets.
struct CampoPesquisa {
  const char* item;
  const char* parametro;
  // Decides how the typed text is converted before it is bound to the parameter.
  char tipo;   // 'T' text, 'N' number, 'D' date
};
// The combo box is filled in this order, and its item index leads back to the entry and to the
// section number, so entries cannot be moved freely. The item text is only shown, while the
// parametro text has to match a parameter name in the query.
const CampoPesquisa kCampos[] = {
    {"Numero_Titulo", "NUMERO_TITULO", 'T'},
    {"Sequencial_Titulo_Pagar", "CHAVE", 'N'},
    {"Codigo_Especie", "CODIGO_ESPECIE", 'T'},
    {"Numero_Titulo_Banco", "NUMERO_TITULO_BANCO", 'T'},
    {"Favorecido", "FAVORECIDO", 'T'},
    {"Nome_Fantasia_Fornecedor", "NOME_FANTASIA", 'T'},
    {"Data_Emissao", "DATA_EMISSAO", 'D'},
    {"Data_Vencimento", "DATA_VENCIMENTO", 'D'},
    {"Data_Baixa", "DATA_BAIXA", 'D'},
    {"Valor", "VALOR", 'N'},
    {"Código Fornecedor", "CODIGO_FORNECEDOR", 'T'},
    {"No. Ordem Venda", "NUMERO_ORDEM_VENDA", 'T'},
    {"No. Referência Frigorifico", "NUMERO_REFERENCIA_FRIGORIFICO", 'T'},
    {"No. Referência Cliente", "NUMERO_REFERENCIA_CLIENTE", 'T'},
};

// The first three are words that the before-open handler turns into LIKE, with a percent sign on
// both sides, after or before the text; the rest go into the SQL as they stand. The handler
// compares the whole words, so a caption changed here needs the same change there.
QStringList OperadoresTexto() {
  return {QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("="),
          QStringLiteral("<"),        QStringLiteral("<="),       QStringLiteral(">"),          QStringLiteral(">="),
          QStringLiteral("<>")};
}
// Numbers and dates get no LIKE operators, because their text is converted to a number or a date
// and could not carry a percent sign.
QStringList OperadoresValor() {
  return {QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
}

// Text made only of blanks counts as empty, so a code of spaces does not pass for a filled one in
// the checks before a post.
bool Vazio(const db::TField& f) { return f.IsNull() || f.AsString().trimmed().isEmpty(); }

// Gives back the first column of the first row. No row and a stored Null both come back as Null,
// so a caller cannot tell them apart here. The plain COUNT queries return a row in any case, which
// is why their callers read the result with toInt() at once.
rtl::Variant Um(const QString& sql, const std::vector<std::pair<QString, rtl::Variant>>& params = {}) {
  db::TQuery q;
  q.SQL.SetText(sql);
  for (const auto& [n, v] : params) q.ParamByName(n).SetValue(v);
  q.Open();
  return q.IsEmpty() ? rtl::Variant() : q.Fields(0).Value();
}

// The abort ends the post or delete that called this, so nothing after the call runs and callers
// need no return of their own.
void Informa(const QString& msg) {
  ui::MessageDlg(msg, ui::mtInformation, ui::mbOK);
  rtl::Abort();
}

// A title with settlements keeps them: its payments (by bank or by invoice, with an advance), the
// advance compensations and the reversals of its payments, or a settlement date.
const QString kTemBaixas = QStringLiteral(
    "SELECT /*PRG #4043*/ COUNT(*) FROM (\n"
    "SELECT 1 X FROM KOLVA_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_TITULO_PAGAR = :T\n"
    "UNION ALL SELECT 1 FROM KOLVA_FIN.PAGAMENTO_FATURA WHERE SEQUENCIAL_TITULO_PAGAR = :T\n"
    "UNION ALL SELECT 1 FROM KOLVA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO WHERE SEQUENCIAL_TITULO_PAGAR = :T\n"
    "UNION ALL SELECT 1 FROM KOLVA_FIN.ADIANTAMENTO_FORNECEDOR_TITULO WHERE SEQUENCIAL_TITULO_PAGAR = :T\n"
    "UNION ALL SELECT 1 FROM KOLVA_FIN.ESTORNO_PAGAMENTO_TITULO WHERE SEQUENCIAL_TITULO_PAGAR = :T\n"
    "UNION ALL SELECT 1 FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :T AND DATA_BAIXA IS NOT NULL)");
// Used twice: shown by the before-delete handler, and set between single quotes inside the PL/SQL
// block of ExcluiDependentesTitulo. It must therefore hold no single quote, which would end that
// literal early.
const QString kMensagemTemBaixas = QStringLiteral(
    "Atenção! Não é permitido excluir um título que possui baixas (pagamentos)! Estorne as baixas do título antes de excluí-lo.");

// What belongs to a title and goes with it: its payment modalities, cost lines, occurrences,
// attachments and approval history.
const char* const kDependentes[] = {"KOLVA_FIN.TITULO_PAGAR_MODALIDADE", "KOLVA_FIN.CUSTO_TITULO_PAGAR",
                                    "KOLVA_FIN.HISTORICO_OCORRENCIA", "KOLVA_FIN.TITULO_PAGAR_ANEXOS",
                                    "KOLVA_FIN.TITULO_PAGAR_APROVACAO"};

// The names of the columns of a select (its text up to its first FROM at the outer level): each
// column's last word.
QStringList NomesColunas(const QString& select) {
  // One pass over the characters: nivel counts open brackets, aspas and comentario mark quoted
  // text and comments, palavra is the word being read and ultima the last finished word of the
  // current column. For "I.DESCRICAO DESCRICAO_INDICE," ultima ends as DESCRICAO_INDICE, and the
  // comma files it.
  QStringList nomes;
  int nivel = 0;
  bool aspas = false, comentario = false;
  QString palavra, ultima;
  auto fecha = [&] {
    // An empty palavra leaves ultima as it was, so line ends, blanks or operators that follow a
    // word do not lose the name already found.
    if (!palavra.isEmpty()) ultima = palavra;
    palavra.clear();
  };
  // The text must hold SELECT in capitals, as it must FROM below; the scan starts right after that
  // first SELECT.
  const int inicio = select.indexOf(QLatin1String("SELECT")) + 6;
  for (int i = inicio; i < select.size(); ++i) {
    const QChar c = select[i];
    // Comments and quoted text are passed over before anything else is looked at, so a bracket or
    // comma inside them, such as the quoted '(' of the payment document, changes neither the depth
    // nor the column list.
    if (comentario) {
      if (c == QLatin1Char('*') && i + 1 < select.size() && select[i + 1] == QLatin1Char('/')) comentario = false, ++i;
      continue;
    }
    if (aspas) {
      if (c == QLatin1Char('\'')) aspas = false;
      continue;
    }
    if (c == QLatin1Char('/') && i + 1 < select.size() && select[i + 1] == QLatin1Char('*')) {
      fecha();
      comentario = true;
      ++i;
    } else if (c == QLatin1Char('\'')) {
      fecha();
      aspas = true;
      // A literal is not a name: after it, only a following alias can be the column's last word.
      ultima.clear();
    } else if (c == QLatin1Char('(')) {
      fecha();
      ++nivel;
    } else if (c == QLatin1Char(')')) {
      fecha();
      --nivel;
      // What stood before the closing bracket belongs to the expression, so "SUBSTR(...)
      // FAVORECIDO" yields FAVORECIDO and not SUBSTR.
      ultima.clear();
    } else if (nivel > 0) {
      // Nothing is collected inside brackets, so the commas between arguments do not end a column
      // and the FROM of a scalar subquery does not end the scan.
      continue;
    } else if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char(':')) {
      palavra += c;
    } else {
      fecha();
      if (c == QLatin1Char(',')) {
        // The table prefix is dropped: T.VALOR becomes VALOR. A name without a point is kept
        // whole, because lastIndexOf gives -1 and the cut then starts at 0.
        nomes << ultima.mid(ultima.lastIndexOf(QLatin1Char('.')) + 1);
        ultima.clear();
      }
    }
    // FROM ends the list only outside brackets and when the next character does not carry the word
    // on. The word is cleared so that it is not taken for a name; the last column has no comma
    // after it, still waits in ultima and is filed after the loop.
    if (nivel == 0 && palavra == QLatin1String("FROM") && i + 1 < select.size() && !select[i + 1].isLetterOrNumber()) {
      palavra.clear();
      break;
    }
  }
  nomes << ultima.mid(ultima.lastIndexOf(QLatin1Char('.')) + 1);
  return nomes;
}

}  // namespace

// Builds the list query in two layers. The inner select brings the table's columns, the joined
// names, the calculated amounts and the marked conditions; the outer one repeats the inner columns
// as X.name and adds amounts derived from them, because a select cannot use its own aliases in
// further expressions. The text comes back with the marked sections switched off, so it lists all
// titles of the permitted companies until the before-open handler turns some on.
QString SqlTituloPagar() {
  // These names and the aliases added after them must stay different from one another, since the
  // outer select picks each column out of X by its name alone.
  QStringList colunas;
  // The remark is read whole: the row is saved from what was read, and a remark cut short here would
  // be saved cut.
  for (const char* c : kColunas) colunas << QStringLiteral("T.") + QString::fromLatin1(c);
  // The key expression that fills the %1 of the three amount functions below, so each works on the
  // title of its own row.
  const QString titulo = QStringLiteral("T.SEQUENCIAL_TITULO_PAGAR");
  // One piece of SQL per line, and that layout is relied on: the before-open handler splits the
  // text at line ends and swaps the operator only in the line that holds the search field's
  // marker. Each numbered section must therefore keep to one line with a single equals sign.
  QStringList s;
  // The parameters are also selected as P_ columns, so each one exists in the text while the
  // section that uses it is switched off, and can be set by name. ABERTO, VENCIDO, LIQUIDADO and
  // RETORNO_PAGFOR appear nowhere else in the query: they carry the caller's choices to the
  // before-open handler, which picks the sections from them.
  s << QStringLiteral("SELECT /*PRG #4043*/ ") + colunas.join(QStringLiteral(", ")) + QLatin1Char(',')
    << QStringLiteral("       I.MASCARA, I.CIFRA, I.DESCRICAO DESCRICAO_INDICE, E.CODIGO_ESPECIE, E.DESCRICAO DESCRICAO_ESPECIE_TITULO,")
    << QStringLiteral("       B.NOME NOME_BANCO, P.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, LOCAL.RAZAO_SOCIAL RAZAO_SOCIAL_LOCAL,")
    << QStringLiteral("       CASE WHEN T.CODIGO_CLIENTE IS NOT NULL THEN L.CGC ELSE F.CGC END CGC_FORNECEDOR,")
    << QStringLiteral("       CASE WHEN T.CODIGO_CLIENTE IS NOT NULL THEN L.RAZAO_SOCIAL ELSE F.RAZAO_SOCIAL END RAZAO_SOCIAL_FORNECEDOR,")
    << QStringLiteral("       CASE WHEN T.CODIGO_CLIENTE IS NOT NULL THEN L.TIPO_PESSOA ELSE F.TIPO_PESSOA END TIPO_PESSOA_FORNECEDOR,")
    << QStringLiteral("       CASE WHEN T.CODIGO_CLIENTE IS NOT NULL THEN T.CODIGO_CLIENTE ELSE T.CODIGO_FORNECEDOR END CODIGO_CLIENTE_FORNECEDOR,")
    << QStringLiteral("       F.NOME_FANTASIA NOME_FANTASIA_FORNECEDOR, FAVORECIDO.RAZAO_SOCIAL RAZAO_FAVORECIDO,")
    << QStringLiteral("       SUBSTR(COALESCE(FAVORECIDO.RAZAO_SOCIAL, L.RAZAO_SOCIAL, F.RAZAO_SOCIAL), 1, 40) FAVORECIDO,")
    << QStringLiteral("       NVL(CCE.CGC, FAVORECIDO.CGC) CGC_FAVORECIDO,")
    << QStringLiteral("       NVL(CCE.CODIGO_BANCO, FAVORECIDO.CODIGO_BANCO) || ' - ' || NVL(BCCE.NOME, BFAV.NOME) BANCO_FAV,")
    << QStringLiteral("       NVL(CCE.AGENCIA, FAVORECIDO.CODIGO_AGENCIA) || '-' || NVL(CCE.DIGITO_AGENCIA, FAVORECIDO.DIGITO_AGENCIA) CODIGO_AGENCIA_FAV,")
    << QStringLiteral("       NVL(CCE.CONTA, FAVORECIDO.CONTA_CORRENTE_FORNECEDOR) || '-' || NVL(CCE.DIGITO_CONTA, FAVORECIDO.DIGITO_CONTA_CORRENTE) CONTA_CORRENTE_FAV,")
    << QStringLiteral("       NVL(CCE.CODIGO_BANCO, FAVORECIDO.CODIGO_BANCO) CODIGO_BANCO_FAVORECIDO_CCE,")
    << QStringLiteral("       NVL(CCE.AGENCIA, FAVORECIDO.CODIGO_AGENCIA) AGENCIA_FAVORECIDO_CCE,")
    << QStringLiteral("       NVL(CCE.DIGITO_AGENCIA, FAVORECIDO.DIGITO_AGENCIA) DIGITO_AGENCIA_CCE,")
    << QStringLiteral("       NVL(CCE.CONTA, FAVORECIDO.CONTA_CORRENTE_FORNECEDOR) CONTA_FAVORECIDO_CCE,")
    << QStringLiteral("       NVL(CCE.DIGITO_CONTA, FAVORECIDO.DIGITO_CONTA_CORRENTE) DIGITO_CONTA_FAVORECIDO_CCE,")
    << QStringLiteral("       NVL(CCE.TIPO_PESSOA, FAVORECIDO.TIPO_PESSOA) TIPO_PESSOA_FAVORECIDO_CCE,")
    << QStringLiteral("       AP.USUARIO_VISTO, TO_CHAR(AP.DATA_VISTO, 'DD/MM/YYYY HH24:MI:SS') DATA_VISTO,")
    << QStringLiteral("       AP.USUARIO_APROVACAO, TO_CHAR(AP.DATA_APROVACAO, 'DD/MM/YYYY HH24:MI:SS') DATA_APROVACAO,")
    << QStringLiteral("       DECODE(T.SITUACAO_APROVACAO, 'N', 'Pendente', 'V', 'Vistado', 'A', 'Aprovado', 'R', 'Não Aprovado') SITUACAO,")
    << QStringLiteral("       CASE WHEN T.DATA_BAIXA IS NULL AND EXISTS (SELECT 1 FROM KOLVA_FIN.ITEM_PAGAMENTO_ELETRONICO IPE")
    << QStringLiteral("            WHERE IPE.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND IPE.RETORNO IS NULL) THEN 1 ELSE 0 END RETORNO,")
    << QStringLiteral("       NVL(AP.EXISTE_APROVACAO, 0) EXISTE_APROVACAO, NVL(AP.EXISTE_VISTO, 0) EXISTE_VISTO,")
    << QStringLiteral("       TO_CHAR(T.DATA_REDIRECIONAMENTO, 'DD/MM/YYYY HH24:MI:SS') DATA_HORA_REDIRECIONAMENTO,")
    << QStringLiteral("       DECODE(T.TIPO_DESCONTO, 'P', '%', 'V', '$') DESC_TIPO_DESCONTO,")
    // Two different modalities or more (MIN and MAX differ exactly then, nulls left out by both): no
    // distinct count, which would build a temporary table for every row.
    << QStringLiteral("       (SELECT CASE WHEN MIN(M.DESCRICAO_MODALIDADE) <> MAX(M.DESCRICAO_MODALIDADE) THEN 'DIVERSAS' ELSE MAX(M.DESCRICAO_MODALIDADE) END")
    << QStringLiteral("          FROM KOLVA_FIN.TITULO_PAGAR_MODALIDADE M WHERE M.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR) DESCRICAO_MODALIDADE_PAGAMENTO,")
    << QStringLiteral("       PG.CODIGO_BANCO_PAGAMENTO, PG.CODIGO_AGENCIA_PAGAMENTO, PG.NUMERO_CONTA_PAGAMENTO, PG.DOCUMENTO_PAGAMENTO,")
    << QStringLiteral("       (SELECT COUNT(*) FROM KOLVA_FIN.CONTRATO_CAMBIO C2 WHERE C2.ID_CONTRATO_CAMBIO = T.ID_CONTRATO_CAMBIO) CONTRATO_CAMBIO,")
    << QStringLiteral("       CASE WHEN T.CODIGO_INDICE <> K.MOEDA_NACIONAL THEN 1 ELSE 0 END ESTRANGEIRA,")
    << QStringLiteral("       CASE WHEN T.ORIGEM = 'T' AND CC.VALOR_CAMBIO IS NOT NULL THEN CC.VALOR_CAMBIO ELSE COT.COTACAO END VALOR_CAMBIO,")
    << QStringLiteral("       COT.COTACAO COTACAO_HOJE,")
    << QStringLiteral("       KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(%1, :HOJE) VALOR_LIQUIDO,").arg(titulo)
    << QStringLiteral("       ROUND(KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(%1, :HOJE, T.CODIGO_INDICE), 2) VALOR_LIQUIDO_DOLAR,").arg(titulo)
    << QStringLiteral("       KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(%1, :HOJE) VALOR_ABERTO,").arg(titulo)
    << QStringLiteral("       T.VALOR VALOR_TOTAL,")
    << QStringLiteral("       OV.NUMERO_ORDEM_VENDA, OV.NUMERO_REFERENCIA_FRIGORIFICO, OV.NUMERO_REFERENCIA_CLIENTE,")
    << QStringLiteral("       :HOJE P_HOJE, :ABERTO P_ABERTO, :VENCIDO P_VENCIDO, :LIQUIDADO P_LIQUIDADO, :CHAVE P_CHAVE, :USUARIO P_USUARIO,")
    << QStringLiteral("       :EMPRESA P_EMPRESA, :RETORNO_PAGFOR P_RETORNO_PAGFOR, :NUMERO_TITULO P_NUMERO_TITULO, :CODIGO_ESPECIE P_CODIGO_ESPECIE,")
    << QStringLiteral("       :NUMERO_TITULO_BANCO P_NUMERO_TITULO_BANCO, :FAVORECIDO P_FAVORECIDO, :NOME_FANTASIA P_NOME_FANTASIA,")
    << QStringLiteral("       :DATA_EMISSAO P_DATA_EMISSAO, :DATA_VENCIMENTO P_DATA_VENCIMENTO, :DATA_BAIXA P_DATA_BAIXA, :VALOR P_VALOR,")
    << QStringLiteral("       :CODIGO_FORNECEDOR P_CODIGO_FORNECEDOR, :NUMERO_ORDEM_VENDA P_NUMERO_ORDEM_VENDA,")
    << QStringLiteral("       :NUMERO_REFERENCIA_FRIGORIFICO P_NUMERO_REFERENCIA_FRIGORIFICO, :NUMERO_REFERENCIA_CLIENTE P_NUMERO_REFERENCIA_CLIENTE,")
    << QStringLiteral("       COT.COTACAO_DIA")
    << QStringLiteral("  FROM KOLVA_FIN.TITULO_PAGAR T")
    << QStringLiteral(" INNER JOIN KOLVA_FIN.INDICE I ON I.CODIGO_INDICE = T.CODIGO_INDICE")
    // Today's rate once per currency, not once per title.
    << QStringLiteral(" INNER JOIN KOLVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO")
    << QStringLiteral(" INNER JOIN KOLVA_FIS.EMPRESA P ON P.CODIGO_EMPRESA = T.CODIGO_EMPRESA")
    << QStringLiteral(" INNER JOIN KOLVA_FIS.EMPRESA LOCAL ON LOCAL.CODIGO_EMPRESA = T.CODIGO_EMPRESA_LOCAL")
    << QStringLiteral(" CROSS JOIN KOLVA.CONFIG_KOLVA K")
    // Every title's currency has its row here (the title joins its index above). An outer join keeps
    // the titles the outer loop, so the database walks them once instead of building an index of them.
    // The day's rate as the list shows it, made there too.
    << QStringLiteral("  LEFT OUTER JOIN (SELECT I2.CODIGO_INDICE, KOLVA_FIN.VALOR_INDICE(I2.CODIGO_INDICE, :HOJE) COTACAO,")
    << QStringLiteral("                          TO_CHAR(:HOJE, 'DD/MM/YYYY') || ' - ' || TO_CHAR(KOLVA_FIN.VALOR_INDICE(I2.CODIGO_INDICE, :HOJE), 'FM9990D000') COTACAO_DIA")
    << QStringLiteral("                     FROM KOLVA_FIN.INDICE I2 GROUP BY I2.CODIGO_INDICE) COT")
    << QStringLiteral("    ON COT.CODIGO_INDICE = T.CODIGO_INDICE")
    << QStringLiteral("  LEFT OUTER JOIN KOLVA_FIN.BANCO B ON B.CODIGO_BANCO = T.CODIGO_BANCO")
    << QStringLiteral("  LEFT OUTER JOIN KOLVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR")
    << QStringLiteral("  LEFT OUTER JOIN KOLVA_MAT.FORNECEDOR FAVORECIDO ON FAVORECIDO.CODIGO_FORNECEDOR = T.CODIGO_FAVORECIDO")
    << QStringLiteral("  LEFT OUTER JOIN KOLVA_FIN.BANCO BFAV ON BFAV.CODIGO_BANCO = FAVORECIDO.CODIGO_BANCO")
    << QStringLiteral("  LEFT OUTER JOIN KOLVA_FIN.CLIENTE L ON L.CODIGO_CLIENTE = T.CODIGO_CLIENTE")
    << QStringLiteral("  LEFT OUTER JOIN KOLVA_FIN.CONTRATO_CAMBIO CC ON CC.ID_CONTRATO_CAMBIO = T.ID_CONTRATO_CAMBIO")
    << QStringLiteral("  LEFT OUTER JOIN KOLVA_FIN.CONTA_CORRENTE_ENTIDADE CCE ON CCE.ID_CONTA_CORRENTE_ENTIDADE = T.ID_CONTA_CORRENTE_ENTIDADE")
    << QStringLiteral("  LEFT OUTER JOIN KOLVA_FIN.BANCO BCCE ON BCCE.CODIGO_BANCO = CCE.CODIGO_BANCO")
    // Endorsements and approvals: the latest user and day of each kind and their counts.
    << QStringLiteral("  LEFT OUTER JOIN (SELECT A.SEQUENCIAL_TITULO_PAGAR,")
    << QStringLiteral("                          MAX(CASE WHEN A.TIPO = 'V' THEN A.DATA END) DATA_VISTO, MAX(CASE WHEN A.TIPO = 'A' THEN A.DATA END) DATA_APROVACAO,")
    << QStringLiteral("                          SUM(CASE WHEN A.TIPO = 'V' THEN 1 ELSE 0 END) EXISTE_VISTO, SUM(CASE WHEN A.TIPO = 'A' THEN 1 ELSE 0 END) EXISTE_APROVACAO,")
    << QStringLiteral("                          MAX(CASE WHEN A.TIPO = 'V' AND A.DATA = (SELECT MAX(A2.DATA) FROM KOLVA_FIN.TITULO_PAGAR_APROVACAO A2")
    << QStringLiteral("                                WHERE A2.SEQUENCIAL_TITULO_PAGAR = A.SEQUENCIAL_TITULO_PAGAR AND A2.TIPO = 'V') THEN A.USUARIO END) USUARIO_VISTO,")
    << QStringLiteral("                          MAX(CASE WHEN A.TIPO = 'A' AND A.DATA = (SELECT MAX(A2.DATA) FROM KOLVA_FIN.TITULO_PAGAR_APROVACAO A2")
    << QStringLiteral("                                WHERE A2.SEQUENCIAL_TITULO_PAGAR = A.SEQUENCIAL_TITULO_PAGAR AND A2.TIPO = 'A') THEN A.USUARIO END) USUARIO_APROVACAO")
    << QStringLiteral("                     FROM KOLVA_FIN.TITULO_PAGAR_APROVACAO A GROUP BY A.SEQUENCIAL_TITULO_PAGAR) AP")
    << QStringLiteral("    ON AP.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR")
    // Bank, branch, account and document of the bank movements of the title's payments.
    << QStringLiteral("  LEFT OUTER JOIN (SELECT PT.SEQUENCIAL_TITULO_PAGAR,")
    << QStringLiteral("                          CASE WHEN COUNT(DISTINCT AG.CODIGO_BANCO) > 1 THEN 'DIVERSOS' ELSE TO_CHAR(MAX(AG.CODIGO_BANCO)) END CODIGO_BANCO_PAGAMENTO,")
    << QStringLiteral("                          CASE WHEN COUNT(DISTINCT AG.CODIGO_AGENCIA) > 1 THEN 'DIVERSAS' ELSE MAX(AG.CODIGO_AGENCIA) END CODIGO_AGENCIA_PAGAMENTO,")
    << QStringLiteral("                          CASE WHEN COUNT(DISTINCT CC2.NUMERO_CONTA) > 1 THEN 'DIVERSAS' ELSE MAX(CC2.NUMERO_CONTA) END NUMERO_CONTA_PAGAMENTO,")
    << QStringLiteral("                          CASE WHEN COUNT(DISTINCT MB.CODIGO_ESPECIE_MOVIMENTO || MB.DOCUMENTO) > 1 THEN 'DIVERSOS'")
    << QStringLiteral("                               ELSE MAX('(' || MB.CODIGO_ESPECIE_MOVIMENTO || ') ' || MB.DOCUMENTO) END DOCUMENTO_PAGAMENTO")
    << QStringLiteral("                     FROM KOLVA_FIN.PAGAMENTO_TITULO PT")
    << QStringLiteral("                    INNER JOIN KOLVA_FIN.MOVIMENTO_BANCARIO MB ON MB.SEQUENCIAL_MOVIMENTO_BANCARIO = PT.SEQUENCIAL_MOVIMENTO_BANCARIO")
    << QStringLiteral("                     LEFT OUTER JOIN KOLVA_FIN.CONTA_CORRENTE CC2 ON CC2.SEQUENCIAL_CONTA_CORRENTE = MB.SEQUENCIAL_CONTA_CORRENTE")
    << QStringLiteral("                     LEFT OUTER JOIN KOLVA_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CC2.SEQUENCIAL_AGENCIA")
    << QStringLiteral("                    GROUP BY PT.SEQUENCIAL_TITULO_PAGAR) PG ON PG.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR")
    << QStringLiteral("  LEFT OUTER JOIN (SELECT TT.SEQUENCIAL_TITULO_PAGAR,")
    << QStringLiteral("                          SUBSTR(LISTAGG(DISTINCT O.NUMERO_ORDEM_VENDA, ', ') WITHIN GROUP (ORDER BY O.NUMERO_ORDEM_VENDA), 1, 100) NUMERO_ORDEM_VENDA,")
    << QStringLiteral("                          SUBSTR(LISTAGG(DISTINCT O.NUMERO_REFERENCIA_FRIGORIFICO, ', ') WITHIN GROUP (ORDER BY O.NUMERO_REFERENCIA_FRIGORIFICO), 1, 100) NUMERO_REFERENCIA_FRIGORIFICO,")
    << QStringLiteral("                          SUBSTR(LISTAGG(DISTINCT O.NUMERO_REFERENCIA_CLIENTE, ', ') WITHIN GROUP (ORDER BY O.NUMERO_REFERENCIA_CLIENTE), 1, 100) NUMERO_REFERENCIA_CLIENTE")
    << QStringLiteral("                     FROM KOLVA_FIN.TITULO_PAGAR TT")
    << QStringLiteral("                     LEFT OUTER JOIN KOLVA_MAT.VENCIMENTOS_NOTA VN ON VN.SEQUENCIAL_TITULO_PAGAR = TT.SEQUENCIAL_TITULO_PAGAR")
    << QStringLiteral("                    INNER JOIN KOLVA_MAT.NOTA_ENTRADA_INVOICE NEI ON NEI.SEQUENCIAL_NOTA_ENTRADA = NVL(VN.SEQUENCIAL_NOTA_ENTRADA, TT.SEQUENCIAL_NOTA_ENTRADA)")
    << QStringLiteral("                    INNER JOIN KOLVA_VEN.INVOICE INV ON INV.ID_INVOICE = NEI.ID_INVOICE")
    << QStringLiteral("                    INNER JOIN KOLVA_VEN.ORDEM_VENDA O ON O.ID_ORDEM_VENDA = INV.ID_ORDEM_VENDA")
    << QStringLiteral("                    GROUP BY TT.SEQUENCIAL_TITULO_PAGAR) OV ON OV.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR")
    << QStringLiteral(" WHERE T.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM KOLVA.EMPRESAS_PERMITIDAS EP)")
    << QStringLiteral("   AND T.CODIGO_EMPRESA_LOCAL IN (SELECT EP.CODIGO_EMPRESA FROM KOLVA.EMPRESAS_PERMITIDAS EP)")
    << QStringLiteral("   /*CRITERIO-A(I)*/ AND T.DATA_BAIXA IS NULL /*CRITERIO-A(F)*/")
    << QStringLiteral("   /*CRITERIO-B(I)*/ AND T.DATA_VENCIMENTO >= :HOJE /*CRITERIO-B(F)*/")
    << QStringLiteral("   /*CRITERIO-C(I)*/ AND T.DATA_VENCIMENTO < :HOJE /*CRITERIO-C(F)*/")
    << QStringLiteral("   /*CRITERIO-D(I)*/ AND T.DATA_BAIXA > TO_DATE('01/01/1500', 'DD/MM/YYYY') /*CRITERIO-D(F)*/")
    << QStringLiteral("   /*CRITERIO-F(I)*/ AND (T.DATA_VENCIMENTO >= :HOJE OR T.DATA_BAIXA > TO_DATE('01/01/1500', 'DD/MM/YYYY')) /*CRITERIO-F(F)*/")
    << QStringLiteral("   /*CRITERIO-U(I)*/ AND T.USUARIO_CRIACAO = :USUARIO /*CRITERIO-U(F)*/")
    << QStringLiteral("   /*CRITERIO-U2(I)*/ AND EXISTS (SELECT 1 FROM KOLVA_FIN.ESPECIE_TITULO_USUARIO ETU")
    << QStringLiteral("        WHERE ETU.ID_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO AND ETU.USUARIO = :USUARIO) /*CRITERIO-U2(F)*/")
    << QStringLiteral("   /*CRITERIO-E(I)*/ AND T.CODIGO_EMPRESA = :EMPRESA /*CRITERIO-E(F)*/")
    << QStringLiteral("   /*CRITERIO-R(I)*/ AND T.DATA_BAIXA IS NULL AND EXISTS (SELECT 1 FROM KOLVA_FIN.ITEM_PAGAMENTO_ELETRONICO IPE")
    << QStringLiteral("        WHERE IPE.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND IPE.RETORNO IS NULL) /*CRITERIO-R(F)*/")
    << QStringLiteral("   /*CRITERIO-00(I)*/ AND T.NUMERO_TITULO = :NUMERO_TITULO /*CRITERIO-00(F)*/")
    << QStringLiteral("   /*CRITERIO-01(I)*/ AND T.SEQUENCIAL_TITULO_PAGAR = :CHAVE /*CRITERIO-01(F)*/")
    << QStringLiteral("   /*CRITERIO-02(I)*/ AND E.CODIGO_ESPECIE = :CODIGO_ESPECIE /*CRITERIO-02(F)*/")
    << QStringLiteral("   /*CRITERIO-03(I)*/ AND T.NUMERO_TITULO_BANCO = :NUMERO_TITULO_BANCO /*CRITERIO-03(F)*/")
    << QStringLiteral("   /*CRITERIO-04(I)*/ AND F.RAZAO_SOCIAL = :FAVORECIDO /*CRITERIO-04(F)*/")
    << QStringLiteral("   /*CRITERIO-05(I)*/ AND F.NOME_FANTASIA = :NOME_FANTASIA /*CRITERIO-05(F)*/")
    << QStringLiteral("   /*CRITERIO-06(I)*/ AND T.DATA_EMISSAO = :DATA_EMISSAO /*CRITERIO-06(F)*/")
    << QStringLiteral("   /*CRITERIO-07(I)*/ AND T.DATA_VENCIMENTO = :DATA_VENCIMENTO /*CRITERIO-07(F)*/")
    << QStringLiteral("   /*CRITERIO-08(I)*/ AND T.DATA_BAIXA = :DATA_BAIXA /*CRITERIO-08(F)*/")
    << QStringLiteral("   /*CRITERIO-09(I)*/ AND T.VALOR = :VALOR /*CRITERIO-09(F)*/")
    << QStringLiteral("   /*CRITERIO-10(I)*/ AND T.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR /*CRITERIO-10(F)*/")
    << QStringLiteral("   /*CRITERIO-11(I)*/ AND OV.NUMERO_ORDEM_VENDA = :NUMERO_ORDEM_VENDA /*CRITERIO-11(F)*/")
    << QStringLiteral("   /*CRITERIO-12(I)*/ AND OV.NUMERO_REFERENCIA_FRIGORIFICO = :NUMERO_REFERENCIA_FRIGORIFICO /*CRITERIO-12(F)*/")
    << QStringLiteral("   /*CRITERIO-13(I)*/ AND OV.NUMERO_REFERENCIA_CLIENTE = :NUMERO_REFERENCIA_CLIENTE /*CRITERIO-13(F)*/")
    << QStringLiteral(") X")
    << QStringLiteral(" ORDER BY X.DATA_VENCIMENTO, X.SEQUENCIAL_TITULO_PAGAR");
  // The outer select: the inner columns by name, the values worked out of them, the day's rate last.
  QStringList fora;
  // Working the names out of the text keeps the outer list in step with the inner one: a column
  // added to the inner select reaches the outer one without a second edit. COTACAO_DIA is skipped
  // because it is put in by hand as the last column.
  for (const QString& c : NomesColunas(s.join(QLatin1Char('\n'))))
    if (c != QLatin1String("COTACAO_DIA")) fora << QStringLiteral("X.") + c;
  // The outer select is put together backwards: each prepend lands above the one before, so these
  // lines read from the bottom up, with the SELECT list added last.
  s.prepend(QStringLiteral("  FROM ("));
  s.prepend(QStringLiteral("       X.COTACAO_DIA"));
  // Amounts converted at a rate are kept in cents, as they are shown and compared.
  s.prepend(QStringLiteral("       CASE WHEN X.ESTRANGEIRA = 1 THEN ROUND(X.VALOR - X.VALOR_LIQUIDO_DOLAR, 2) ELSE ROUND(X.VALOR_LIQUIDO / X.COTACAO_HOJE, 2) END VALOR_ATUALIZADO_DOLAR,"));
  // For a foreign title the open part is taken in its own currency, rounded to cents and only then
  // converted: 1000.00 less 400.00 settled leaves 600.00, which at 5.1234 gives 3074.04. A
  // national title has its amount ready in VALOR_LIQUIDO.
  s.prepend(QStringLiteral("       CASE WHEN X.ESTRANGEIRA = 1 THEN ROUND(ROUND(X.VALOR - X.VALOR_LIQUIDO_DOLAR, 2) * X.COTACAO_HOJE, 2) ELSE X.VALOR_LIQUIDO END VALOR_ATUALIZADO,"));
  // The title's value in national currency: 100.00 at 5.1234 becomes 512.34. VALOR_CAMBIO is the
  // exchange contract's rate for a title of origin T that has one, and the day's rate for the
  // others.
  s.prepend(QStringLiteral("       CASE WHEN X.ESTRANGEIRA = 1 THEN ROUND(X.VALOR * X.VALOR_CAMBIO, 2) ELSE X.VALOR END VALOR_TITULO,"));
  s.prepend(QStringLiteral("SELECT ") + fora.join(QStringLiteral(", ")) + QLatin1Char(','));
  return AlternaTrechoTexto(s.join(QLatin1Char('\n')), Marcas(), false);
}

// Builds the window in code: the cached query with its write statements, the lookup queries, the
// toolbar, the search panel and the grid. No query is opened here; FormCreate keeps a copy of the
// query text and FormShow runs the first search.
TF_Titulo_Pagar::TF_Titulo_Pagar(ui::TComponent* AOwner) : TF_EntryGrid2(AOwner, QStringLiteral("F_Titulo_Pagar")) {
  SetCaption(QStringLiteral("Título a Pagar"));
  SetBorderStyle(ui::bsSizeable);
  resize(1100, 640);
  Panel_ToolBar->SetAlign(ui::alTop);
  Panel_ToolBar->SetBounds(0, 0, 1100, 42);
  ToolBar1->SetBounds(0, 0, 1100, 42);

  Q_TituloPagar = Make<db::TQuery>();
  Q_TituloPagar->Name = QStringLiteral("Q_TituloPagar");
  Q_TituloPagar->SQL.SetText(SqlTituloPagar());
  // Posted rows stay in memory until the updates are applied. The before-post and after-post
  // handlers therefore run before the title itself is written, and UpdateSQL1 and OnUpdateRecord
  // come into play only at the apply.
  Q_TituloPagar->CachedUpdates = true;
  UpdateSQL1 = Make<db::TUpdateSQL>();
  UpdateSQL1->Name = QStringLiteral("UpdateSQL1");
  {
    QStringList ins, vals, sets;
    // Written by the insert but left out of the update, so the key, CODIGO_USUARIO and the three
    // links to other records keep their first values whatever the row holds later.
    static const QStringList semUpdate = {QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), QStringLiteral("CODIGO_USUARIO"),
                                          QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), QStringLiteral("ID_ADIANTAMENTO_FORNECEDOR"),
                                          QStringLiteral("SEQUENCIAL_ROMANEIO")};
    for (const char* c : kGravadas) {
      const QString n = QString::fromLatin1(c);
      ins << n;
      vals << Valor(n, true);
      // One list drives both statements: MULTA gives "NVL(:MULTA, 0)" among the insert values and
      // "MULTA = NVL(:MULTA, 0)" in the update. Columns that are read but absent from kGravadas,
      // such as DATA_BAIXA, VALOR_PAGO and SITUACAO_APROVACAO, are not saved from this row.
      if (!semUpdate.contains(n)) sets << n + QStringLiteral(" = ") + Valor(n, false);
    }
    UpdateSQL1->InsertSQL.SetText(QStringLiteral("INSERT /*PRG #4043*/ INTO KOLVA_FIN.TITULO_PAGAR (%1)\nVALUES (%2)")
                                      .arg(ins.join(QStringLiteral(", ")), vals.join(QStringLiteral(", "))));
    // The row is found by the key it was read with; the other old values take no part in the
    // WHERE.
    UpdateSQL1->ModifySQL.SetText(QStringLiteral("UPDATE /*PRG #4043*/ KOLVA_FIN.TITULO_PAGAR SET %1\nWHERE SEQUENCIAL_TITULO_PAGAR = :OLD_SEQUENCIAL_TITULO_PAGAR")
                                      .arg(sets.join(QStringLiteral(", "))));
    UpdateSQL1->DeleteSQL.SetText(QStringLiteral(
        "DELETE /*PRG #4043*/ FROM KOLVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :OLD_SEQUENCIAL_TITULO_PAGAR"));
  }
  UpdateSQL1->DataSet = Q_TituloPagar;
  Q_TituloPagar->UpdateObject = UpdateSQL1;
  Q_TituloPagar->BeforeOpen = [this](db::TDataSet& d) { Q_TituloPagarBeforeOpen(d); };
  Q_TituloPagar->AfterOpen = [this](db::TDataSet& d) { Q_TituloPagarAfterOpen(d); };
  Q_TituloPagar->AfterEdit = [this](db::TDataSet& d) { Q_TituloPagarAfterEdit(d); };
  Q_TituloPagar->AfterPost = [this](db::TDataSet& d) { Q_TituloPagarAfterPost(d); };
  Q_TituloPagar->AfterInsert = [this](db::TDataSet& d) { Q_TituloPagarAfterInsert(d); };
  Q_TituloPagar->BeforePost = [this](db::TDataSet& d) { Q_TituloPagarBeforePost(d); };
  Q_TituloPagar->BeforeDelete = [this](db::TDataSet& d) { Q_TituloPagarBeforeDelete(d); };
  // The delete of a title takes what belongs to it along, in the transaction of the apply.
  Q_TituloPagar->OnUpdateRecord = [](db::TDataSet& d, db::TUpdateKind kind, bool&) {
    // Only a delete needs statements beyond those of UpdateSQL1. The key comes from OldValue, the
    // same value that the DELETE statement matches as OLD_SEQUENCIAL_TITULO_PAGAR.
    if (kind == db::TUpdateKind::ukDelete) ExcluiDependentesTitulo(d.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).OldValue());
  };
  DS_TituloPagar = Make<db::TDataSource>(Q_TituloPagar);
  DS_TituloPagar->Name = QStringLiteral("DS_TituloPagar");

  Q_Empresa = Make<db::TQuery>();
  Q_Empresa->Name = QStringLiteral("Q_Empresa");
  // The extra row with code 0 stands for all companies. The search adds no company condition for
  // 0, and a new title falls back on the current company.
  Q_Empresa->SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4043*/ CODIGO_EMPRESA, RAZAO_SOCIAL FROM (\n"
      "SELECT codigo_empresa, '(' || TO_CHAR(codigo_empresa, 'FM09') || ') ' || razao_social razao_social\n"
      "  FROM KOLVA_FIS.EMPRESA WHERE KOLVA.PERMISSAO_EMPRESA(codigo_empresa) = 1\n"
      "UNION ALL SELECT 0, '<Todas>' FROM DUAL) ORDER BY 2"));
  DS_Empresa = Make<db::TDataSource>(Q_Empresa);
  Q_BloqueiaAlteracaoTitulo = Make<db::TQuery>();
  Q_BloqueiaAlteracaoTitulo->Name = QStringLiteral("Q_BloqueiaAlteracaoTitulo");
  Q_BloqueiaAlteracaoTitulo->SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4043*/ ALTERA_TITULO_PAGAR FROM KOLVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));

  // Each button is 70 wide with a gap of 2: the five shared buttons start at 2, 74, 146, 218 and
  // 290, which leaves x at 362 for the receipt button and puts the exit button at 434.
  int x = 2;
  for (ui::TSpeedButton* b : {B_Novo, B_Altera, B_Exclui, B_Filtro, B_Print}) {
    b->SetBounds(x, 2, 70, 36);
    x += 72;
  }
  B_Recibo = new ui::TSpeedButton(ToolBar1, QStringLiteral("B_Recibo"), QStringLiteral("&Recibo"));
  B_Recibo->SetBounds(x, 2, 70, 36);
  B_Recibo->OnClick = [this](ui::TObject*) { ReciboTituloPagar(*DBGrid1, *Q_TituloPagar, this); };
  b_solicitacao = new ui::TSpeedButton(ToolBar1, QStringLiteral("b_solicitacao"), QStringLiteral("Solicitação de C&heque"));
  // Starts hidden and without bounds, so code that shows it also has to give it a place.
  b_solicitacao->SetVisible(false);
  b_solicitacao->OnClick = [this](ui::TObject* s) { b_solicitacaoClick(s); };
  B_Sair->SetBounds(x + 72, 2, 70, 36);

  // Search panel.
  Panel_Pesquisa = new ui::TPanel(this, QStringLiteral("Panel_Pesquisa"));
  Panel_Pesquisa->SetAlign(ui::alTop);
  Panel_Pesquisa->SetBounds(0, 44, 1100, 80);
  (new ui::TLabel(Panel_Pesquisa, QStringLiteral("Label1"), QStringLiteral("Empresa")))->SetBounds(8, 2, 60, 16);
  Combo_Empresa = new ui::TDBLookupComboBox(Panel_Pesquisa, QStringLiteral("Combo_Empresa"));
  Combo_Empresa->KeyField = QStringLiteral("CODIGO_EMPRESA");
  Combo_Empresa->ListField = QStringLiteral("RAZAO_SOCIAL");
  Combo_Empresa->SetListSource(DS_Empresa);
  Combo_Empresa->SetBounds(8, 20, 260, 24);
  // Choosing a company searches at once, without the search button.
  Combo_Empresa->OnClick = [this](ui::TObject* s) { Combo_EmpresaCloseUp(s); };
  ComboBox1 = new ui::TComboBox(Panel_Pesquisa, QStringLiteral("ComboBox1"));
  ComboBox1->SetStyle(ui::TComboBoxCtl::TStyle::csDropDownList);
  {
    QStringList itens;
    for (const CampoPesquisa& c : kCampos) itens << QString::fromUtf8(c.item);
    ComboBox1->SetItems(itens);
  }
  ComboBox1->SetBounds(276, 20, 180, 24);
  ComboBox1->OnChange = [this](ui::TObject* s) { ComboBox1Change(s); };
  ComboBox2 = new ui::TComboBox(Panel_Pesquisa, QStringLiteral("ComboBox2"));
  ComboBox2->SetStyle(ui::TComboBoxCtl::TStyle::csDropDownList);
  ComboBox2->SetItems(OperadoresTexto());
  ComboBox2->SetBounds(460, 20, 100, 24);
  Word_Search = new ui::TEdit(Panel_Pesquisa, QStringLiteral("Word_Search"));
  Word_Search->SetBounds(564, 20, 200, 24);
  B_Pesquisa = new ui::TSpeedButton(Panel_Pesquisa, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisa"));
  B_Pesquisa->SetBounds(768, 18, 80, 28);
  B_Pesquisa->OnClick = [this](ui::TObject* s) { B_PesquisaClick(s); };
  RadioMaiuscula = new ui::TRadioButton(Panel_Pesquisa, QStringLiteral("RadioMaiuscula"), QStringLiteral("&Maiúsculas"));
  RadioMaiuscula->SetBounds(276, 50, 100, 20);
  RadioMaiuscula->SetChecked(true);
  RadioMinuscula = new ui::TRadioButton(Panel_Pesquisa, QStringLiteral("RadioMinuscula"), QStringLiteral("Mi&núsculas"));
  RadioMinuscula->SetBounds(380, 50, 100, 20);
  RadioIdentico = new ui::TRadioButton(Panel_Pesquisa, QStringLiteral("RadioIdentico"), QStringLiteral("&Idêntico"));
  RadioIdentico->SetBounds(484, 50, 100, 20);
  CheckBox1 = new ui::TCheckBox(Panel_Pesquisa, QStringLiteral("CheckBox1"), QStringLiteral("Abertos"));
  CheckBox1->SetBounds(860, 0, 100, 20);
  // Of the four boxes only this one starts ticked, so a first search brings titles that are
  // unsettled and not yet overdue.
  CheckBox1->SetChecked(true);
  CheckBox2 = new ui::TCheckBox(Panel_Pesquisa, QStringLiteral("CheckBox2"), QStringLiteral("Liquidados"));
  CheckBox2->SetBounds(860, 20, 100, 20);
  CheckBox3 = new ui::TCheckBox(Panel_Pesquisa, QStringLiteral("CheckBox3"), QStringLiteral("Vencidos"));
  CheckBox3->SetBounds(860, 40, 100, 20);
  CheckBox4 = new ui::TCheckBox(Panel_Pesquisa, QStringLiteral("CheckBox4"), QStringLiteral("PagFor"));
  CheckBox4->SetBounds(860, 60, 100, 20);
  // Qt sends clicked for the user's click, not for a box set by code. CheckBox4Click clears
  // CheckBox2 by code; with a signal that also fired for that, CheckBox2Click would untick PagFor
  // again at once.
  QObject::connect(CheckBox2, &QCheckBox::clicked, CheckBox2, [this](bool) { CheckBox2Click(CheckBox2); });
  QObject::connect(CheckBox4, &QCheckBox::clicked, CheckBox4, [this](bool) { CheckBox4Click(CheckBox4); });

  // The grid: read-only, several rows may be chosen.
  DBGrid1 = new ui::TDBGrid(this, QStringLiteral("DBGrid1"));
  DBGrid1->SetAlign(ui::alClient);
  DBGrid1->SetDataSource(DS_TituloPagar);
  DBGrid1->SetReadOnly(true);
  DBGrid1->Options.dgMultiSelect = true;
  DBGrid1->SetPopupMenu(PopupMenu1);
  struct Coluna {
    const char* campo;
    const char* titulo;
    int largura;
  };
  // The campo texts have to be columns of the outer select, such as VALOR_ATUALIZADO, which exists
  // only there. The order is the one in which the columns are added to the grid.
  const Coluna colunas[] = {
      {"CODIGO_EMPRESA", "Empresa", 50},
      {"SEQUENCIAL_TITULO_PAGAR", "Chave", 60},
      {"CODIGO_ESPECIE", "Espécie", 50},
      {"NUMERO_TITULO", "Número", 100},
      {"CODIGO_FORNECEDOR", "Fornecedor", 60},
      {"RAZAO_SOCIAL_FORNECEDOR", "Favorecido", 200},
      {"DATA_VENCIMENTO", "Vencimento", 80},
      {"CIFRA", "Moeda", 40},
      {"VALOR", "Valor", 90},
      {"SITUACAO", "Situação", 80},
      {"RETORNO", "PagFor", 40},
      {"VALOR_ATUALIZADO", "Valor Atualizado", 90},
      {"VALOR_PAGO", "Valor Pago", 90},
      {"NUMERO_TITULO_BANCO", "Nº Título Banco", 90},
      {"DATA_VENCIMENTO_ORIGINAL", "Vencto Original", 80},
      {"DATA_BAIXA", "Liquidação", 80},
      {"CODIGO_TIPO_BAIXA", "Tipo Baixa", 50},
      {"DESCRICAO_MODALIDADE_PAGAMENTO", "Modalidade Pagamento", 140},
      {"CODIGO_BANCO_PAGAMENTO", "Banco Pagamento", 60},
      {"CODIGO_AGENCIA_PAGAMENTO", "Agência Pagamento", 60},
      {"NUMERO_CONTA_PAGAMENTO", "Conta Corrente Pagamento", 80},
      {"DOCUMENTO_PAGAMENTO", "Documento Pagamento", 100},
      {"NUMERO_ORDEM_VENDA", "No. Ordem Venda", 100},
      {"NUMERO_REFERENCIA_FRIGORIFICO", "No. Referência Frigorífico", 100},
      {"NUMERO_REFERENCIA_CLIENTE", "No. Frigorífico Cliente", 100},
  };
  for (const Coluna& c : colunas) {
    ui::TColumn* col = DBGrid1->Columns().Add(QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo), c.largura);
    // The number in RETORNO is shown as a picture: PictureIndex picks the box with the arrow for a
    // value other than zero, and the empty box for zero or Null.
    if (QLatin1String(c.campo) == QLatin1String("RETORNO")) {
      col->Alignment = ui::taCenter;
      col->Pictures = {FiguraPagFor(false), FiguraPagFor(true)};
      col->PictureOffset = QPoint(14, 2);
      col->PictureIndex = [](const ui::TGridRow& r) {
        const rtl::Variant v = r.Value(QStringLiteral("RETORNO"));
        return !v.isNull() && v.toFloat() != 0 ? 1 : 0;
      };
    }
    // A title in another currency shows its value and what was paid of it (both in its currency) with
    // that currency's symbol ("US$ 1.234,56"); a national one the value alone. The cell's value stays
    // the number (sorting, filters, totals).
    if (QLatin1String(c.campo) == QLatin1String("VALOR") || QLatin1String(c.campo) == QLatin1String("VALOR_PAGO"))
      col->Prefix = [](const ui::TGridRow& r) {
        // ESTRANGEIRA is 1 when the title's currency differs from the national one of the
        // configuration; for other rows an empty prefix leaves the number alone.
        if (r.Value(QStringLiteral("ESTRANGEIRA")).toInt() != 1) return QString();
        const QString cifra = r.Value(QStringLiteral("CIFRA")).toString().trimmed();
        // A currency stored without a symbol gets no prefix rather than a lone blank.
        return cifra.isEmpty() ? QString() : cifra + QLatin1Char(' ');
      };
  }
  // Unsettled rows: red when overdue, blue when not; settled rows keep the grid's colours.
  DBGrid1->OnGetRowColor = [](const ui::TGridRow& r, ui::TColor&, ui::TColor& fonte) {
    // Returning without touching the font colour is what leaves a row in the grid's own colours; a
    // row without a due date is left the same way.
    if (!r.Value(QStringLiteral("DATA_BAIXA")).isNull()) return;
    const rtl::Variant v = r.Value(QStringLiteral("DATA_VENCIMENTO"));
    if (v.isNull()) return;
    // The time of day is cut first, so a title due today equals today and stays blue; it turns red
    // the day after.
    fonte = std::floor(v.toFloat()) < rtl::Date() ? ui::clRed : ui::clBlue;
  };
  DBGrid1->OnTitleClick = [this](ui::TColumn* c) { OnCliqueTitulo(c); };
  DBGrid1->OnDblClick = [this](ui::TObject*) { B_Altera->Click(); };
  DBGrid1->OnMouseUp = [this](ui::TObject* s) { DBGrid1MouseUp(s); };
  Grid = DBGrid1;
}

// BeforeDestruction is called here, while the object is still a TF_Titulo_Pagar. Inside a base
// destructor C++ no longer sends virtual calls to this class's own methods.
TF_Titulo_Pagar::~TF_Titulo_Pagar() {
  BeforeDestruction();
  if (F_Titulo_Pagar == this) F_Titulo_Pagar = nullptr;
}

// Prepares the window so that AbreTitulo and NovoTitulo work even if it is not shown.
// sql_titulo_pagar keeps the query text with its sections off and its operators untouched, and
// both ways of opening the list start again from this copy.
void TF_Titulo_Pagar::FormCreate(ui::TObject*) {
  MainTable = Q_TituloPagar;
  SetMaintableFiltro(Q_TituloPagar);
  sql_titulo_pagar = Q_TituloPagar->SQL.Text();
  SQL_INICIAL_Filtro = sql_titulo_pagar;
  // While this is "O", the before-delete handler skips its refusal by origin. FormShow changes it
  // to "T", after which titles of origin M, T, A and O cannot be deleted through this query.
  v_origem = QStringLiteral("O");
  vCapitalGiro = false;
  utiliza_devolucao = 0;
  Q_BloqueiaAlteracaoTitulo->Close();
  Q_BloqueiaAlteracaoTitulo->ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(EmpresaAtual());
  Q_BloqueiaAlteracaoTitulo->Open();
}

// Puts the picture column back to its width of 40 after a mouse release on the grid, so dragging
// its border has no lasting effect.
void TF_Titulo_Pagar::DBGrid1MouseUp(ui::TObject*) {
  if (ui::TColumn* c = DBGrid1->Columns().ByField(QStringLiteral("RETORNO"))) {
    c->Width = 40;
    DBGrid1->Columns().Changed();
  }
}

// Creates the editor on first use and then returns the same one, bound to this window's query, so
// list and editor work on one current row and its cached changes. Once FormDestroy has begun, no
// new editor is made and the result can be null, which is why the dataset handlers test it.
TF_Titulo_Pagar_Detalhe* TF_Titulo_Pagar::Editor() {
  if (!editor_ && !destruindo_) {
    editor_ = ui::Create<TF_Titulo_Pagar_Detalhe>(this, this);
    editor_->MainTable = Q_TituloPagar;
    F_Titulo_Pagar_Detalhe = editor_;
  }
  return editor_;
}

void TF_Titulo_Pagar::FormDestroy(ui::TObject* Sender) {
  // Set before the inherited clean-up, so that a dataset event fired during it cannot make
  // Editor() build a new window in the middle of the close.
  destruindo_ = true;
  TF_EntryGrid2::FormDestroy(Sender);
  // Deleting a null pointer does nothing, so a list whose editor was not used closes the same way.
  delete editor_.data();
}

// Each show starts the search afresh: all companies, the first search field and its operators,
// then a search. The company lookup is reopened before the key is set, so that key 0 has its row
// to match.
void TF_Titulo_Pagar::FormShow(ui::TObject* Sender) {
  Q_Empresa->Close();
  Q_Empresa->Open();
  Combo_Empresa->RefreshList();
  Combo_Empresa->SetKeyValue(rtl::Variant(0));
  ComboBox1->SetItemIndex(0);
  // Called by hand so that ComboBox2 holds the operators of field 0 before the search below reads
  // it.
  ComboBox1Change(ComboBox1);
  B_PesquisaClick(B_Pesquisa);
  B_Recibo->SetVisible(ConfigKolva(QStringLiteral("Recibo_Titulo_Pagar")).toInt() == 1);
  titulo = false;
  utiliza_devolucao = 0;
  v_CadastroContrato = false;
  v_origem = QStringLiteral("T");
  TF_EntryGrid2::FormShow(Sender);
}

void TF_Titulo_Pagar::FormKeyDown(ui::TObject*, ui::Word& Key, ui::TShiftState) {
  if (Key == Qt::Key_F9) {
    // Setting the key to 0 marks it as used, so that it is not handled a second time.
    Key = 0;
    B_Pesquisa->Click();
  }
}

// Runs a search from the state of the panel. It puts the plain query text back and sets the
// parameters; switching sections on and adding the search text is left to the before-open handler,
// which Open() fires.
void TF_Titulo_Pagar::Pesquisa(bool comRetorno) {
  ui::Screen().SetCursor(ui::crHourGlass);
  // The cursor is put back by a destructor, so it returns to normal also when opening the query
  // raises an error.
  struct Restaura {
    ~Restaura() { ui::Screen().SetCursor(ui::crDefault); }
  } restaura;
  db::TQuery& q = *Q_TituloPagar;
  // Read before the SQL text is replaced, so that the filter of the previous search can be put
  // back when comRetorno is false.
  const rtl::Variant retorno = q.ParamByName(QStringLiteral("RETORNO_PAGFOR")).Value;
  q.Close();
  q.SQL.SetText(sql_titulo_pagar);
  const rtl::Variant empresa = Combo_Empresa->KeyValue();
  // An empty choice counts as 0, all companies.
  q.ParamByName(QStringLiteral("EMPRESA")).SetValue(empresa.isNull() ? rtl::Variant(0) : empresa);
  q.ParamByName(QStringLiteral("USUARIO")).SetAsString(UsuarioBanco());
  // Key 0 switches the single-title condition off; a key left from an earlier AbreTitulo would
  // otherwise narrow this search to that title and skip the boxes.
  q.ParamByName(QStringLiteral("CHAVE")).SetValue(rtl::Variant(0));
  auto sn = [](ui::TCheckBox* c) { return c->Checked() ? QStringLiteral("S") : QStringLiteral("N"); };
  q.ParamByName(QStringLiteral("ABERTO")).SetAsString(sn(CheckBox1));
  q.ParamByName(QStringLiteral("LIQUIDADO")).SetAsString(sn(CheckBox2));
  q.ParamByName(QStringLiteral("VENCIDO")).SetAsString(sn(CheckBox3));
  // The search button takes the PagFor box as it stands now. A change of company keeps the filter
  // of the last opening instead, or 0 when there was none, even if the box was clicked in between.
  if (comRetorno)
    q.ParamByName(QStringLiteral("RETORNO_PAGFOR")).SetValue(rtl::Variant(CheckBox4->Checked() ? 1 : 0));
  else
    q.ParamByName(QStringLiteral("RETORNO_PAGFOR")).SetValue(retorno.isNull() ? rtl::Variant(0) : retorno);
  q.Open();
}

void TF_Titulo_Pagar::B_PesquisaClick(ui::TObject*) { Pesquisa(true); }
void TF_Titulo_Pagar::Combo_EmpresaCloseUp(ui::TObject*) { Pesquisa(false); }

// Opens the list for another window. With a key it brings that title; with key 0 it brings the
// titles that the three flags, "S" or "N", let through. A company other than 0 narrows both. The
// boxes on the panel are neither read nor changed, but the conditions on the user's own titles and
// species still apply, because the before-open handler adds them here too.
void TF_Titulo_Pagar::AbreTitulo(double chave, double empresa, const QString& aberto, const QString& liquidado,
                                 const QString& vencido) {
  Editor();   // a caller goes on to the editor
  db::TQuery& q = *Q_TituloPagar;
  q.Close();
  q.SQL.SetText(sql_titulo_pagar);
  q.ParamByName(QStringLiteral("EMPRESA")).SetValue(rtl::Variant(empresa));
  q.ParamByName(QStringLiteral("CHAVE")).SetValue(rtl::Variant(chave));
  q.ParamByName(QStringLiteral("USUARIO")).SetAsString(UsuarioBanco());
  q.ParamByName(QStringLiteral("ABERTO")).SetAsString(aberto);
  q.ParamByName(QStringLiteral("LIQUIDADO")).SetAsString(liquidado);
  q.ParamByName(QStringLiteral("VENCIDO")).SetAsString(vencido);
  q.ParamByName(QStringLiteral("RETORNO_PAGFOR")).SetValue(rtl::Variant(0));
  // The before-open handler reads Word_Search directly and not a parameter, so the user's text has
  // to be out of the box while the query opens.
  const QString texto = Word_Search->Text();
  Word_Search->SetText(QString());   // a caller's opening carries no search text
  // Gives the user their search text back when the method ends, also if the open fails.
  struct Volta {
    ui::TEdit* e;
    QString t;
    ~Volta() { e->SetText(t); }
  } volta{Word_Search, texto};
  q.Open();
}

// The editor is made ready first; Insert() then fires the after-insert handler, which fills the
// defaults. The row stays in insert state and the editor is not shown, which is left to the
// caller.
void TF_Titulo_Pagar::NovoTitulo() {
  Editor();
  Q_TituloPagar->Insert();
}

void TF_Titulo_Pagar::ComboBox1Change(ui::TObject*) {
  const int i = ComboBox1->ItemIndex();
  // Positions 1 and 6 to 9 are the number and date entries of kCampos: the key, the three dates
  // and the value. A change in the order of that table has to be followed here, or a number would
  // be offered "Contendo".
  const bool valor = i == 1 || (i >= 6 && i <= 9);
  ComboBox2->SetItems(valor ? OperadoresValor() : OperadoresTexto());
  // The first operator is "Contendo" for text and "=" for values, so the operator chosen for the
  // previous field is not carried over.
  ComboBox2->SetItemIndex(0);
}

// The PagFor condition asks for titles without a settlement date, so together with a wish for
// settled titles it would leave none of them; a click on this box therefore drops it.
void TF_Titulo_Pagar::CheckBox2Click(ui::TObject*) { CheckBox4->SetChecked(false); }

// Ticking PagFor sets the other boxes to what its condition covers, unsettled titles whatever
// their due date: Abertos and Vencidos on, Liquidados off. Unticking it leaves them as they are.
void TF_Titulo_Pagar::CheckBox4Click(ui::TObject*) {
  if (!CheckBox4->Checked()) return;
  CheckBox1->SetChecked(true);
  CheckBox3->SetChecked(true);
  CheckBox2->SetChecked(false);
}

// Turns the choices into the final SQL each time the query opens. It switches every section off,
// collects the markers that apply and switches them on together, then fits the search field's line
// to the operator. The text must arrive with its equals signs untouched, because the swap uses
// them up: a line already changed to >= would become >>= on a second pass.
void TF_Titulo_Pagar::Q_TituloPagarBeforeOpen(db::TDataSet&) {
  db::TQuery& q = *Q_TituloPagar;
  AlternaTrechoSQL(q, Marcas(), false);
  // The server's date without its time of day, so a title due today counts as not overdue, and the
  // rate and the amounts are worked out for that same day in all rows.
  q.ParamByName(QStringLiteral("HOJE")).SetValue(rtl::Variant::fromDateTime(std::floor(DataHoraServidor())));
  const QString usuario = UsuarioBanco().trimmed();
  q.ParamByName(QStringLiteral("USUARIO")).SetAsString(usuario);
  // A user without an employee row, or whose row does not let them, sees only the titles they created.
  const rtl::Variant ve = Um(QStringLiteral("SELECT /*PRG #4043*/ NVL(MAX(visualizar_titulo_pagar), 0) FROM kolva_rh.funcionario "
                                            "WHERE username = TRIM(USER)"));
  QStringList ligar;
  if (ve.isNull() || ve.toInt() == 0) ligar << QStringLiteral("CRITERIO-U");
  // Added for every user: only titles of a species granted to the user are listed, also when a
  // title is opened by its key.
  ligar << QStringLiteral("CRITERIO-U2");
  // A Null parameter reads as 0, which adds no condition in the tests that follow.
  auto numero = [&](const char* p) {
    const rtl::Variant v = q.ParamByName(QString::fromLatin1(p)).Value;
    return v.isNull() ? 0.0 : v.toFloat();
  };
  if (numero("EMPRESA") != 0) ligar << QStringLiteral("CRITERIO-E");
  if (numero("RETORNO_PAGFOR") == 1) ligar << QStringLiteral("CRITERIO-R");
  // A key takes the place of the open, settled and overdue choices, so a caller can open a title
  // whatever its state.
  if (numero("CHAVE") != 0) {
    ligar << QStringLiteral("CRITERIO-01");
  } else {
    auto s = [&](const char* p) { return q.ParamByName(QString::fromLatin1(p)).Value.toString() == QLatin1String("S"); };
    const bool a = s("ABERTO"), l = s("LIQUIDADO"), v = s("VENCIDO");
    // Section A is unsettled, B due today or later, C due before today, D settled, and F either B
    // or D. Abertos alone gives A and B, Abertos with Vencidos gives A, and Vencidos alone gives A
    // and C. With none or all three of them chosen, no condition on settlement or due date is
    // added.
    if (a && !l && !v) ligar << QStringLiteral("CRITERIO-A") << QStringLiteral("CRITERIO-B");
    else if (a && l && !v) ligar << QStringLiteral("CRITERIO-F");
    else if (a && !l && v) ligar << QStringLiteral("CRITERIO-A");
    else if (!a && l && !v) ligar << QStringLiteral("CRITERIO-D");
    else if (!a && l && v) ligar << QStringLiteral("CRITERIO-C");
    else if (!a && !l && v) ligar << QStringLiteral("CRITERIO-A") << QStringLiteral("CRITERIO-C");
  }
  AlternaTrechoSQL(q, ligar, true);

  // The search text: the chosen field's condition with the chosen operator.
  const QString texto = Word_Search->Text();
  const int campo = ComboBox1->ItemIndex();
  // Without a text or a chosen field the conditions switched on so far are the whole search.
  if (texto.isEmpty() || campo < 0 || campo >= static_cast<int>(std::size(kCampos))) return;
  const QString marca = QStringLiteral("CRITERIO-%1").arg(campo, 2, 10, QLatin1Char('0'));
  // The search field's condition is added to the ones above, not put in their place. For the key
  // field, section 01 is the one a caller's key uses: the number typed replaces the 0 that
  // Pesquisa put into CHAVE, and the conditions from the boxes stay on.
  AlternaTrechoSQL(q, {marca}, true);
  const QString op = ComboBox2->Text();
  const bool like = op == QLatin1String("Contendo") || op == QLatin1String("Iniciado") || op == QLatin1String("Finalizado");
  QStringList linhas = q.SQL.Text().split(QLatin1Char('\n'));
  // Only the line with the marker changes. With the operator >= the condition "T.VALOR = :VALOR"
  // becomes "T.VALOR >= :VALOR"; the three word operators all become LIKE and differ only in where
  // the percent signs go.
  for (QString& l : linhas)
    if (l.contains(marca)) l.replace(QLatin1Char('='), like ? QStringLiteral("LIKE") : op);
  q.SQL.SetText(linhas.join(QLatin1Char('\n')));
  // With upper case and "Contendo" chosen, " abc " ends as "%ABC%". The typed text changes case
  // and the column does not, so text stored in mixed case calls for the Idêntico choice, which
  // leaves the typing as it is.
  QString valor = texto.trimmed();
  if (RadioMaiuscula->Checked()) valor = valor.toUpper();
  else if (RadioMinuscula->Checked()) valor = valor.toLower();
  if (op == QLatin1String("Contendo")) valor = QLatin1Char('%') + valor + QLatin1Char('%');
  else if (op == QLatin1String("Iniciado")) valor += QLatin1Char('%');
  else if (op == QLatin1String("Finalizado")) valor = QLatin1Char('%') + valor;
  const CampoPesquisa& c = kCampos[campo];
  // The value is bound by type, so numbers and dates are compared as such and not as text. The
  // parameters of the other search fields play no part, because their sections stay off.
  db::TParam& p = q.ParamByName(QString::fromLatin1(c.parametro));
  if (c.tipo == 'N') p.SetAsFloat(rtl::StrToFloat(valor));
  else if (c.tipo == 'D') p.SetAsDateTime(rtl::StrToDate(valor));
  else p.SetAsString(valor);
}

void TF_Titulo_Pagar::Q_TituloPagarAfterOpen(db::TDataSet& d) {
  // FindField gives null for a name the result lacks, so such a column is skipped instead of
  // stopping the opening.
  for (const char* f : {"VALOR", "VALOR_TITULO", "Valor_Pago", "VALOR_LIQUIDO", "DESPESAS", "ABATIMENTO", "DESCONTO", "MULTA",
                        "MORA_DIARIA", "JUROS_MULTA", "JUROS_MORA", "DESCONTO_DIARIO", "VALOR_JUROS", "VALOR_CARTEIRA", "TAXA_BOLETO",
                        "VALOR_ATUALIZADO", "VALOR_ATUALIZADO_DOLAR", "VALOR_TOTAL", "VALOR_LIQUIDO_DOLAR"})
    if (db::TField* c = d.FindField(QString::fromLatin1(f))) c->DisplayFormat = QStringLiteral(",0.00");
  // Exchange rates are shown with four decimals, where the amounts above have two.
  for (const char* f : {"VALOR_FECHAMENTO_CAMBIO", "VALOR_CAMBIO", "COTACAO_HOJE"})
    if (db::TField* c = d.FindField(QString::fromLatin1(f))) c->DisplayFormat = QStringLiteral(",0.0000");
}

// The same four words as the DECODE in the list query, for rows whose state is set in memory after
// they were read; the two have to change together. Another code gives an empty text.
QString TF_Titulo_Pagar::SituacaoAprovacao(const QString& s) const {
  if (s == QLatin1String("N")) return QStringLiteral("Pendente");
  if (s == QLatin1String("V")) return QStringLiteral("Vistado");
  if (s == QLatin1String("A")) return QStringLiteral("Aprovado");
  if (s == QLatin1String("R")) return QStringLiteral("Não Aprovado");
  return {};
}

// Runs when a row goes into edit. The list may have been read some time ago, so the approval state
// and the due date are fetched again and put into the row before the user changes it.
void TF_Titulo_Pagar::Q_TituloPagarAfterEdit(db::TDataSet& d) {
  if (db::TField* f = d.FindField(QStringLiteral("VALOR_LIQUIDO"))) f->DisplayFormat = QStringLiteral("##,###,##0.00");
  if (TF_Titulo_Pagar_Detalhe* e = Editor()) e->AjustaOrigem();
  // The approval state and the due date as stored now.
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("SELECT /*PRG #4043*/ situacao_aprovacao, data_vencimento FROM KOLVA_FIN.TITULO_PAGAR "
                               "WHERE sequencial_titulo_pagar = :chave"));
  q.ParamByName(QStringLiteral("chave")).SetValue(d.FieldValue(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")));
  q.Open();
  // The title may have been deleted since the list was read; the row then keeps the values it had.
  if (q.IsEmpty()) return;
  d.FieldByName(QStringLiteral("SITUACAO_APROVACAO")).SetValue(q.Fields(0).Value());
  d.FieldByName(QStringLiteral("SITUACAO")).SetAsString(SituacaoAprovacao(q.Fields(0).AsString()));
  // Set only when it differs, so a due date that is still the same is not written to the row
  // again.
  if (d.FieldValue(QStringLiteral("DATA_VENCIMENTO")) != q.Fields(1).Value())
    d.FieldByName(QStringLiteral("DATA_VENCIMENTO")).SetValue(q.Fields(1).Value());
}

void TF_Titulo_Pagar::Q_TituloPagarAfterPost(db::TDataSet& d) {
  TF_Titulo_Pagar_Detalhe* editor = Editor();
  // The rest is the editor's follow-up to a post, so with no editor left, as while the window
  // closes, there is nothing to do.
  if (!editor) return;
  editor->GeraCustoTituloPagar();
  if (ConfigKolva(QStringLiteral("utiliza_replicacao_dados")).toInt() == 1 && !Vazio(d.FieldByName(QStringLiteral("CODIGO_EMPRESA")))) {
    // With data replication switched on, the company of a title already posted can no longer be
    // changed in the editor: its box turns read-only and grey, and the button beside it is
    // switched off.
    editor->DBEdit20->SetReadOnly(true);
    editor->DBEdit20->SetColor(ui::clBtnFace);
    editor->b_Empresa->SetEnabled(false);
  }
  editor->AjustaOrigem();
}

void TF_Titulo_Pagar::B_NovoClick(ui::TObject*) {
  Editor()->AtivaOuDesativa = true;
  // The button is available for a new title; B_AlteraClick switches it off for an existing one. As
  // both share one editor, each path has to set it.
  Editor()->b_parcela->SetEnabled(true);
  Editor()->NovoRegistro(Q_TituloPagar);
}

// Opens the chosen title for change or, where that is not allowed, for reading only. A title with
// an endorsement or an approval can be changed only if the parameters of its company permit it. A
// double click on the grid comes here too.
void TF_Titulo_Pagar::B_AlteraClick(ui::TObject*) {
  db::TQuery& q = *Q_TituloPagar;
  if (!q.Active() || q.IsEmpty()) return;
  auto f = [&](const char* n) -> db::TField& { return q.FieldByName(QString::fromLatin1(n)); };
  bool pode = f("EXISTE_APROVACAO").AsInteger() <= 0 && f("EXISTE_VISTO").AsInteger() <= 0;
  if (!pode) {
    // Asked only for a title already endorsed or approved. The company is that of the title and
    // not the current one, and a missing parameter counts as no permission.
    const rtl::Variant altera = Um(QStringLiteral("SELECT /*PRG #4043*/ ALTERA_TITULO_PAGAR FROM KOLVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :E"),
                                   {{QStringLiteral("E"), f("CODIGO_EMPRESA").Value()}});
    pode = !altera.isNull() && altera.toInt() != 0;
  }
  if (pode) {
    Editor()->AtivaOuDesativa = true;
    // The old values are collected now, while the row still holds them; once the user has edited
    // it, this text could no longer be made from the row.
    Log_Kolva = QStringLiteral("Chave: ") + f("SEQUENCIAL_TITULO_PAGAR").AsString() + QStringLiteral("; Emissao: ") +
                f("DATA_EMISSAO").AsString() + QStringLiteral("; Vencimento: ") + f("DATA_VENCIMENTO").AsString() +
                QStringLiteral("; Valor: ") + rtl::FormatFloat(QStringLiteral("###,###,##0.00"), f("VALOR").AsFloat()) +
                QStringLiteral("; Baixa: ") + f("DATA_BAIXA").AsString() + QStringLiteral("; Valor Pago: ") +
                rtl::FormatFloat(QStringLiteral("###,###,##0.00"), f("VALOR_PAGO").AsFloat()) +
                QStringLiteral("; Local de cobrança: ") + f("CODIGO_EMPRESA_LOCAL").AsString();
    Editor()->b_parcela->SetEnabled(false);
    Editor()->AlteraRegistro(Q_TituloPagar);
  } else {
    // The reading path shows the editor without AlteraRegistro, so it does not ask for the row to
    // be put into edit.
    Editor()->AtivaOuDesativa = false;
    Editor()->MainTable = Q_TituloPagar;
    Editor()->ShowModal();
  }
  Editor()->ReabreTotal();
}

// Notes the title's values for the log and leaves the deletion to the editor. Whether the title
// may go is not decided here but in the before-delete handler, and what belongs to it is removed
// later, when the updates are applied.
void TF_Titulo_Pagar::B_ExcluiClick(ui::TObject*) {
  db::TQuery& q = *Q_TituloPagar;
  if (!q.Active() || q.IsEmpty()) return;
  auto f = [&](const char* n) -> db::TField& { return q.FieldByName(QString::fromLatin1(n)); };
  Editor()->AtivaOuDesativa = true;
  Log_Kolva = QStringLiteral("Número: ") + f("NUMERO_TITULO").AsString() + QStringLiteral("; Emissao: ") + f("DATA_EMISSAO").AsString() +
              QStringLiteral("; Vencimento: ") + f("DATA_VENCIMENTO").AsString() + QStringLiteral("; Valor: ") +
              rtl::FormatFloat(QStringLiteral("###,###,##0.00"), f("VALOR").AsFloat()) + QStringLiteral("; Baixa: ") +
              f("DATA_BAIXA").AsString() + QStringLiteral("; Valor Pago: ") +
              rtl::FormatFloat(QStringLiteral("###,###,##0.00"), f("VALOR_PAGO").AsFloat());
  Editor()->ExcluiRegistro(Q_TituloPagar);
}

// ---- Defaults and checks ----

void TF_Titulo_Pagar::Q_TituloPagarAfterInsert(db::TDataSet& d) {
  auto f = [&](const char* n) -> db::TField& { return d.FieldByName(QString::fromLatin1(n)); };
  // The key is drawn when the row is made and not when it is saved, because the before-post
  // handler already uses it in its lookups.
  f("SEQUENCIAL_TITULO_PAGAR").SetAsFloat(ProximaSequencia(QStringLiteral("KOLVA_FIN.SQ_TITULO_PAGAR")));
  const rtl::Variant combo = Combo_Empresa->KeyValue();
  // A title needs one real company, so the choice of all companies, code 0, falls back on the
  // current company just as an empty combo box does.
  const rtl::Variant empresa = (!combo.isNull() && combo.toFloat() != 0) ? combo : EmpresaAtual();
  f("CODIGO_EMPRESA").SetValue(empresa);
  f("Razao_Social_Empresa").SetValue(BuscaValor(QStringLiteral("KOLVA_FIS.EMPRESA"), QStringLiteral("Razao_social"),
                                                QStringLiteral("CODIGO_EMPRESA"), QString(), empresa));
  // The local company comes from the parameters of the current company, whatever the combo box
  // says, and is the current company itself when none is set there.
  const rtl::Variant local = Um(QStringLiteral("SELECT /*PRG #4043*/ CODIGO_EMPRESA_LOCAL_TIT_PAGAR FROM KOLVA_FIN.PARAMETROS "
                                               "WHERE CODIGO_EMPRESA = :E"),
                                {{QStringLiteral("E"), EmpresaAtual()}});
  const rtl::Variant empresaLocal = local.isNull() ? EmpresaAtual() : local;
  f("CODIGO_EMPRESA_LOCAL").SetValue(empresaLocal);
  f("Razao_Social_Local").SetValue(BuscaValor(QStringLiteral("KOLVA_FIS.EMPRESA"), QStringLiteral("Razao_social"),
                                              QStringLiteral("CODIGO_EMPRESA"), QString(), empresaLocal));
  f("CODIGO_USUARIO").SetValue(rtl::Variant(static_cast<int64_t>(CodigoUsuarioBanco())));
  // With this origin the emission-date window of ValidaDataEmissao applies to the new title,
  // provided the parameter sets a number of days.
  f("ORIGEM").SetAsString(QStringLiteral("D"));
  f("USUARIO_CRIACAO").SetAsString(UsuarioBanco());
  // The same code that the before-post handler puts into a modality left blank.
  f("MODALIDADE_PAGAMENTO").SetAsString(QStringLiteral("00"));
  // The zero in Valor is only a start: the before-post handler refuses a title of zero or less, so
  // the user has to enter an amount.
  for (const char* z : {"Valor", "Valor_Pago", "VALOR_LIQUIDO", "DESPESAS", "ABATIMENTO", "DESCONTO", "MULTA", "MORA_DIARIA",
                        "JUROS_MULTA", "JUROS_MORA", "DESCONTO_DIARIO", "VALOR_JUROS", "VALOR_CARTEIRA", "TAXA_BOLETO",
                        "VALOR_FECHAMENTO_CAMBIO"})
    f(z).SetAsFloat(0);
  // TIPO_DESCONTO is the stored letter and DESC_TIPO_DESCONTO the sign shown for it, P with % and
  // V with $. They have to start as a matching pair; at each post AtualizaTipoDesconto works the
  // letter out of the sign again.
  f("TIPO_DESCONTO").SetAsString(QStringLiteral("P"));
  f("DESC_TIPO_DESCONTO").SetAsString(QStringLiteral("%"));
  // The first species allowed to the user: DUP, then TIT, then any other.
  db::TQuery esp;
  // The CASE ranks the codes and the key breaks ties, so the choice does not vary: a user allowed
  // TIT and two others gets TIT, and one allowed neither DUP nor TIT gets the species with the
  // lowest key.
  esp.SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4043*/ E.SEQUENCIAL_ESPECIE_TITULO, E.CODIGO_ESPECIE, E.DESCRICAO FROM KOLVA_FIN.ESPECIE_TITULO E\n"
      " WHERE EXISTS (SELECT 1 FROM kolva_fin.especie_titulo_usuario U WHERE U.id_especie_titulo = E.SEQUENCIAL_ESPECIE_TITULO\n"
      "                  AND U.usuario = UPPER(TRIM(:usuario)))\n"
      " ORDER BY CASE E.CODIGO_ESPECIE WHEN 'DUP' THEN 1 WHEN 'TIT' THEN 2 ELSE 3 END, E.SEQUENCIAL_ESPECIE_TITULO"));
  esp.ParamByName(QStringLiteral("usuario")).SetAsString(UsuarioBanco());
  esp.Open();
  // A user with no species still gets a row, but step 12 of the before-post handler refuses it
  // until a species allowed to them is entered.
  if (esp.IsEmpty()) {
    f("SEQUENCIAL_ESPECIE_TITULO").SetAsFloat(0);
    f("CODIGO_ESPECIE").Clear();
    f("Descricao_Especie_Titulo").Clear();
  } else {
    f("SEQUENCIAL_ESPECIE_TITULO").SetValue(esp.Fields(0).Value());
    f("CODIGO_ESPECIE").SetValue(esp.Fields(1).Value());
    f("Descricao_Especie_Titulo").SetValue(esp.Fields(2).Value());
  }
  // The title starts in the currency of the company chosen for it. If the company has none, the
  // description stays Null as well, without a lookup for an empty code.
  const rtl::Variant indice = BuscaValor(QStringLiteral("KOLVA_FIS.EMPRESA"), QStringLiteral("codigo_indice"),
                                         QStringLiteral("CODIGO_EMPRESA"), QString(), empresa);
  f("codigo_indice").SetValue(indice);
  f("descricao_indice").SetValue(indice.isNull() ? rtl::Variant()
                                                 : BuscaValor(QStringLiteral("KOLVA_FIN.INDICE"), QStringLiteral("DESCRICAO"),
                                                              QStringLiteral("CODIGO_INDICE"), QString(), indice));
  // These four amounts follow whatever format VALOR has at this moment.
  const QString formato = f("VALOR").DisplayFormat;
  for (const char* c : {"MULTA", "MORA_DIARIA", "DESPESAS", "ABATIMENTO"}) f(c).DisplayFormat = formato;
  // Today is the last day of the emission window, so this default passes the check for any number
  // of days.
  f("DATA_EMISSAO").SetAsDateTime(rtl::Date());
}

// How many days back the emission date of a new title may lie. A missing or Null parameter gives
// 0, which habilitarDataEmissao takes as no window at all.
int TF_Titulo_Pagar::DiasEmissaoTituloAvulso() {
  const rtl::Variant v = Um(QStringLiteral("SELECT /*PRG #4043*/ VALOR_N FROM KOLVA_FIS.PARAMETRO_CONTABIL WHERE NOME = :NOME"),
                            {{QStringLiteral("NOME"), rtl::Variant(QStringLiteral("p$dias_emissao_titulo_avulso"))}});
  return v.isNull() ? 0 : static_cast<int>(v.toInt());
}

// The window applies only while the row is being inserted, for an origin that starts with D and a
// parameter above 0. A title already stored is not tested again, so its age does not stand in the
// way of later changes.
bool TF_Titulo_Pagar::habilitarDataEmissao(db::TDataSet& d) {
  return d.State() == db::TDataSetState::dsInsert &&
         d.FieldByName(QStringLiteral("Origem")).AsString().startsWith(QLatin1Char('D')) && DiasEmissaoTituloAvulso() > 0;
}

// True lets the post go on, either because the window does not apply or because the date lies in
// it. After False, which comes with a message, the before-post handler aborts.
bool TF_Titulo_Pagar::ValidaDataEmissao(db::TDataSet& d) {
  if (!habilitarDataEmissao(d)) return true;
  const int dias = DiasEmissaoTituloAvulso();
  const double hoje = rtl::Date();
  // Both ends count: with 5 days and today the 20th, the 15th to the 20th are accepted.
  const double primeiro = hoje - dias;
  const db::TField& emissao = d.FieldByName(QStringLiteral("DATA_EMISSAO"));
  // A missing date becomes a number far before any window, so the same comparison refuses it. The
  // time of day is cut, because today at 14:30 would otherwise lie after hoje, which is midnight.
  const double data = emissao.IsNull() ? -1e9 : std::floor(emissao.AsDateTime());
  if (data >= primeiro && data <= hoje) {
    if (TF_Titulo_Pagar_Detalhe* editor = Editor()) {
      // Once accepted, the date can no longer be changed in the editor.
      editor->DBDateEdit1->SetEnabled(false);
      editor->DBDateEdit1->SetColor(ui::clBtnFace);
    }
    return true;
  }
  ui::MessageDlgCaption(QStringLiteral("Atenção"),
                        QStringLiteral("Data de Emissão não permitida!\n Informe uma data entre ") +
                            rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), primeiro) + QStringLiteral(" e ") +
                            rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), hoje),
                        ui::mtWarning, ui::mbOK);
  return false;
}

// The user works with the sign and the table stores the letter. A sign other than %, an empty one
// included, is stored as V.
void TF_Titulo_Pagar::AtualizaTipoDesconto() {
  db::TDataSet& d = *Q_TituloPagar;
  d.FieldByName(QStringLiteral("TIPO_DESCONTO"))
      .SetAsString(d.FieldByName(QStringLiteral("DESC_TIPO_DESCONTO")).AsString() == QLatin1String("%") ? QStringLiteral("P")
                                                                                                       : QStringLiteral("V"));
}

// Checks and completes a title before its changes go into the cache. A refusal ends the post, so
// the order of the steps decides which message the user sees first. Some steps also depend on
// earlier ones: step 3 works out the species key that step 12 tests, and step 13 sets the discount
// letter from its sign.
void TF_Titulo_Pagar::Q_TituloPagarBeforePost(db::TDataSet& d) {
  auto f = [&](const char* n) -> db::TField& { return d.FieldByName(QString::fromLatin1(n)); };
  const rtl::Variant chave = f("SEQUENCIAL_TITULO_PAGAR").Value();
  // 1. Modality.
  if (Vazio(f("MODALIDADE_PAGAMENTO"))) f("MODALIDADE_PAGAMENTO").SetAsString(QStringLiteral("00"));
  // A new title is stored pending approval (the column's default): the row holds what is stored, so
  // the approval state read back when it is edited again is no change of the user's.
  if (d.State() == db::TDataSetState::dsInsert && Vazio(f("SITUACAO_APROVACAO"))) {
    // This changes only the row in memory, because SITUACAO_APROVACAO is not among the columns
    // that the update object writes. The description is set with it so that the list shows the
    // same state.
    f("SITUACAO_APROVACAO").SetAsString(QStringLiteral("N"));
    f("SITUACAO").SetAsString(SituacaoAprovacao(QStringLiteral("N")));
  }
  // 2. Supplier name.
  if (Vazio(f("RAZAO_SOCIAL_FORNECEDOR"))) ui::Erro(QStringLiteral("Fornecedor inexistente ou inativo!"));
  // A title pays something: a value of zero or below (a return that owes the client, a value never
  // typed) is no title payable.
  if (f("VALOR").IsNull() || f("VALOR").AsFloat() <= 0) {
    // The editor's box may not be able to take the focus, for instance when the title is posted
    // without the editor on screen, so this is asked first and the message comes either way.
    if (Editor() && Editor()->DBEdit7->CanFocus()) Editor()->DBEdit7->SetFocus();
    ui::Erro(QStringLiteral("O valor do título deve ser maior que zero! Informe o valor do título."));
  }
  // 3. Species key from its code.
  f("SEQUENCIAL_ESPECIE_TITULO").SetValue(Um(QStringLiteral("SELECT /*PRG #4043*/ SEQUENCIAL_ESPECIE_TITULO FROM KOLVA_FIN.ESPECIE_TITULO "
                                                            "WHERE Codigo_especie = :C"),
                                             {{QStringLiteral("C"), f("Codigo_Especie").Value()}}));
  // 4. Payee text.
  const rtl::Variant fav = Um(QStringLiteral("SELECT /*PRG #4043*/ KOLVA_FIN.DESCRICAO_TITULO(:CHAVE) FROM DUAL"),
                              {{QStringLiteral("CHAVE"), chave}});
  // Cut to 40 characters, as the list query cuts FAVORECIDO.
  f("FAVORECIDO").SetValue(fav.isNull() ? rtl::Variant() : rtl::Variant(fav.toString().left(40)));
  // 5. Academic titles: the enrolment must belong to the title's company.
  if (f("ORIGEM").AsString() == QLatin1String("C")) {
    // For a title of this origin DOCUMENTO holds the enrolment number as text, so it is turned
    // into a number for the lookup.
    const double matricula = rtl::StrToFloat(f("DOCUMENTO").AsString().trimmed());
    // An enrolment leads to its company through its series and course. One without a contracting
    // person is not counted either and is refused with the same message.
    const rtl::Variant n = Um(QStringLiteral(
                                  "SELECT /*PRG #4043*/ COUNT(*) FROM kolva_acad.matricula m, kolva_acad.serie s, kolva_acad.curso c "
                                  "WHERE m.id_matricula = :M AND s.id_serie = m.id_serie AND c.id_curso = s.id_curso AND c.Codigo_Empresa = :E AND m.id_pessoa_contratante IS NOT NULL"),
                              {{QStringLiteral("M"), rtl::Variant(static_cast<int64_t>(matricula))}, {QStringLiteral("E"), f("CODIGO_EMPRESA").Value()}});
    if (n.toInt() == 0) ui::Erro(QStringLiteral("A matrícula informada não pertence a mesma empresa do título!"));
  }
  // 6. Due-date limit once the title has cost lines.
  if (Editor() && Editor()->Q_Custo_Titulo_Pagar->Active() &&
      !Editor()->Q_Custo_Titulo_Pagar->IsEmpty()) {
    db::TQuery q;
    // The database does the subtraction on truncated dates, so the times of day do not count. The
    // limit is read for CODIGO_EMPRESA_LOCAL and not for the title's own company.
    q.SQL.SetText(QStringLiteral("SELECT /*PRG #4043*/ NVL(dias_vencimento_futuro_pagar, 0), TRUNC(:venc) - TRUNC(:emis) FROM kolva_fin.parametros "
                                 "WHERE codigo_empresa = :e"));
    q.ParamByName(QStringLiteral("venc")).SetAsDateTime(f("DATA_VENCIMENTO").AsDateTime());
    q.ParamByName(QStringLiteral("emis")).SetAsDateTime(f("DATA_EMISSAO").AsDateTime());
    q.ParamByName(QStringLiteral("e")).SetValue(f("CODIGO_EMPRESA_LOCAL").Value());
    q.Open();
    // A limit of 0 switches the check off. With a limit of 360, a title due 360 days after its
    // emission passes and one due after 361 is refused.
    if (!q.IsEmpty() && q.Fields(0).AsInteger() > 0 && q.Fields(1).AsFloat() > q.Fields(0).AsFloat())
      Informa(QStringLiteral("Data vencimento maior que ") + q.Fields(0).AsString() + QStringLiteral(" dias!"));
  }
  // 7. Supplier and its entity.
  {
    db::TQuery q;
    q.SQL.SetText(QStringLiteral("SELECT /*PRG #4043*/ situacao, id_entidade FROM kolva_mat.fornecedor WHERE codigo_fornecedor = :f"));
    q.ParamByName(QStringLiteral("f")).SetValue(f("codigo_fornecedor").Value());
    q.Open();
    if (!q.IsEmpty()) {
      if (q.Fields(0).AsString() == QLatin1String("I")) ui::Erro(QStringLiteral("ATENÇÃO: Este fornecedor está inativo !"));
      // A supplier can be active in its own register and still belong to an entity that is
      // switched off. One without an entity is judged by its own state alone.
      if (!q.Fields(1).IsNull() && EntidadeAtiva(q.Fields(1).AsFloat()) == 0)
        ui::Erro(QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
    }
  }
  // 8. Contract titles without an exchange contract.
  if (f("ORIGEM").AsString() == QLatin1String("T") && f("CONTRATO_CAMBIO").AsInteger() == 0 &&
      (f("id_contrato_cambio").IsNull() || f("id_contrato_cambio").AsFloat() == 0)) {
    // Reached only by titles of origin T without an exchange contract, whether counted by the list
    // query or entered in the row; such a title must name a contract.
    if (Vazio(f("id_contrato"))) {
      ui::MessageDlg(QStringLiteral("É necessário informar o contrato !"), ui::mtWarning, ui::mbOK);
      rtl::Abort();
    }
    // The contract must be of type FO, DP or CG and belong to the title's supplier. A contract
    // without a supplier of its own fits any supplier.
    const rtl::Variant n = Um(QStringLiteral("SELECT /*PRG #4043*/ COUNT(*) FROM kolva_fin.contrato c, kolva_fin.tipo_contrato t "
                                             "WHERE c.id_contrato = :c AND t.id_tipo_contrato = c.id_tipo_contrato AND t.tipo IN ('FO', 'DP', 'CG') "
                                             "AND (c.codigo_fornecedor = :f OR c.codigo_fornecedor IS NULL)"),
                              {{QStringLiteral("c"), f("id_contrato").Value()}, {QStringLiteral("f"), f("codigo_fornecedor").Value()}});
    if (n.toInt() == 0) {
      ui::MessageDlg(QStringLiteral("Este contrato não pertence a este fornecedor !"), ui::mtWarning, ui::mbOK);
      rtl::Abort();
    }
  }
  // 9. The abatement is the total of the title's abatement occurrences.
  {
    // The sum replaces whatever the row had in ABATIMENTO, so an amount typed there does not
    // survive the post. Only occurrences with a numeric complement, marked to change the abatement
    // and to update the title, count; without any, the result is 0.
    const rtl::Variant a = Um(QStringLiteral(
                                  "SELECT /*PRG #4043*/ NVL(SUM(TO_NUMBER(h.complemento)), 0) FROM kolva_fin.historico_ocorrencia h, kolva_fin.ocorrencia_pagar o "
                                  "WHERE h.sequencial_titulo_pagar = :t AND o.id_ocorrencia_pagar = h.id_ocorrencia_pagar AND o.tipo_complemento = 'N' "
                                  "AND o.campo_modificacao = 'A' AND o.tipo_modificacao = 'A' AND o.atualiza_titulo = 1"),
                              {{QStringLiteral("t"), chave}});
    f("ABATIMENTO").SetAsFloat(a.isNull() ? 0 : a.toFloat());
  }
  // 10. Permitted companies.
  auto permitida = [&](const rtl::Variant& e) {
    // The same source limits both company columns in the list query, so a title that passes this
    // test is not hidden from its user by those two conditions.
    return Um(QStringLiteral("SELECT /*PRG #4043*/ COUNT(*) FROM kolva.empresas_permitidas WHERE codigo_empresa = :e"),
              {{QStringLiteral("e"), e}})
               .toInt() > 0;
  };
  if (!permitida(f("CODIGO_EMPRESA").Value())) ui::Erro(QStringLiteral("Empresa não permitida para este usuário! "));
  if (!permitida(f("CODIGO_EMPRESA_LOCAL").Value())) ui::Erro(QStringLiteral("Local de Cobrança não permitido para este usuário! "));
  // 11. A discount needs its limit date.
  if (f("DESCONTO").AsFloat() != 0 && f("DATA_DESCONTO").IsNull()) {
    if (Editor() && Editor()->DBDateEdit4->CanFocus()) Editor()->DBDateEdit4->SetFocus();
    ui::Erro(QStringLiteral("Foi informado Desconto para este Título mas não foi informado a Data Limite do Desconto. Por favor, verifique!"));
  }
  // 12. The species must be allowed to the user.
  {
    // Tests the key worked out in step 3. An unknown species code leaves that key Null, which
    // matches no grant, so it is refused here too.
    const rtl::Variant n = Um(QStringLiteral("SELECT /*PRG #4043*/ COUNT(*) FROM KOLVA_FIN.ESPECIE_TITULO_USUARIO "
                                             "WHERE ID_ESPECIE_TITULO = :E AND USUARIO = UPPER(TRIM(:U))"),
                              {{QStringLiteral("E"), f("SEQUENCIAL_ESPECIE_TITULO").Value()}, {QStringLiteral("U"), rtl::Variant(UsuarioBanco())}});
    if (n.toInt() == 0) {
      if (Editor() && Editor()->DBEdit15->CanFocus()) Editor()->DBEdit15->SetFocus();
      ui::Erro(QStringLiteral("Espécie de título não permitida para o usuário! Por favor, verifique!"));
    }
  }
  // 13. Discount type.
  AtualizaTipoDesconto();
  // 14. Emission-date window.
  if (!ValidaDataEmissao(d)) rtl::Abort();
  // 15. Payee account.
  if (f("CODIGO_FAVORECIDO").IsNull() || f("CODIGO_FAVORECIDO").AsFloat() <= 0) {
    // Without a payee of its own, the title must not keep the account of an earlier one.
    f("ID_CONTA_CORRENTE_ENTIDADE").Clear();
  } else {
    // The account must belong to the supplier's entity and name the payee's entity as its
    // beneficiary. MIN takes the lowest key when several fit and gives Null when none does, which
    // then clears the column.
    f("ID_CONTA_CORRENTE_ENTIDADE").SetValue(Um(QStringLiteral(
        "SELECT /*PRG #4043*/ MIN(C.ID_CONTA_CORRENTE_ENTIDADE) FROM KOLVA_FIN.CONTA_CORRENTE_ENTIDADE C, KOLVA_MAT.FORNECEDOR F, KOLVA_MAT.FORNECEDOR FAV "
        "WHERE F.CODIGO_FORNECEDOR = :F AND FAV.CODIGO_FORNECEDOR = :FAV AND C.ID_ENTIDADE = F.ID_ENTIDADE AND C.ID_ENTIDADE_FAVORECIDO = FAV.ID_ENTIDADE"),
        {{QStringLiteral("F"), f("CODIGO_FORNECEDOR").Value()}, {QStringLiteral("FAV"), f("CODIGO_FAVORECIDO").Value()}}));
    // A title still being inserted has no stored row to compare with, so this applies to changes
    // only.
    if (d.State() == db::TDataSetState::dsEdit) {
      db::TQuery q;
      q.SQL.SetText(QStringLiteral("SELECT /*PRG #4043*/ codigo_favorecido, situacao_aprovacao FROM KOLVA_FIN.TITULO_PAGAR "
                                   "WHERE sequencial_titulo_pagar = :t"));
      q.ParamByName(QStringLiteral("t")).SetValue(chave);
      q.Open();
      // Both values come from the table and not from the row in memory, so an approval given after
      // the edit began also blocks a change of payee.
      if (!q.IsEmpty() && q.Fields(0).AsString() != f("CODIGO_FAVORECIDO").AsString() && q.Fields(1).AsString() == QLatin1String("A"))
        ui::Erro(QStringLiteral("Atenção! O Favorecido não pode ser alterado com o Título Aprovado, caso necessário desfaça o processo de aprovação!"));
    }
  }
}

// Decides whether a title may be deleted; each refusal shows its message and aborts. The origin is
// tested first, then the approval history, and last the settlements, which ExcluiDependentesTitulo
// tests once more when the delete is written.
void TF_Titulo_Pagar::Q_TituloPagarBeforeDelete(db::TDataSet& d) {
  const QString origem = d.FieldByName(QStringLiteral("ORIGEM")).AsString();
  if (v_origem != QLatin1String("O") &&
      (origem == QLatin1String("M") || origem == QLatin1String("T") || origem == QLatin1String("A") || origem == QLatin1String("O")))
    Informa(QStringLiteral("Atenção! Só é permitido excluir Títulos de Origem Notas de Entrada, Contratos, Adiantamentos e Conversão por suas respectivas Telas!"));
  // The approval history stands in the way only where the configuration works with payment
  // approval. Elsewhere such rows are deleted along with the title.
  if (ConfigKolva(QStringLiteral("APROVACAO_PAGAMENTO")).toInt() == 1) {
    auto conta = [&](const char* tipo) {
      return Um(QStringLiteral("SELECT /*PRG #4043*/ COUNT(*) FROM KOLVA_FIN.TITULO_PAGAR_APROVACAO WHERE SEQUENCIAL_TITULO_PAGAR = :T AND TIPO = :TIPO"),
                {{QStringLiteral("T"), d.FieldValue(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))}, {QStringLiteral("TIPO"), rtl::Variant(QString::fromLatin1(tipo))}})
          .toInt();
    };
    // Approval is tested before endorsement, so a title that has both is reported as approved.
    if (conta("A") > 0) Informa(QStringLiteral("Atenção! Não é permitido excluir um título já aprovado!"));
    if (conta("V") > 0) Informa(QStringLiteral("Atenção! Não é permitido excluir um título já vistado!"));
    if (conta("R") > 0) Informa(QStringLiteral("Atenção! Não é permitido excluir um título reprovado!"));
  }
  // A settled or partly paid title keeps its payments: deleting it would leave them without a title.
  if (Um(kTemBaixas, {{QStringLiteral("T"), d.FieldValue(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))}}).toInt() > 0)
    Informa(kMensagemTemBaixas);
}

// Builds and runs one PL/SQL block: it counts the settlements, raises an error if there are any,
// and then deletes the dependent rows. The count is kTemBaixas with INTO n worked in by replacing
// its text " COUNT(*) FROM". That query must keep this wording, because PL/SQL does not accept a
// select without INTO there.
void ExcluiDependentesTitulo(const rtl::Variant& chave) {
  // Checked again where it is written: a payment recorded by another desk after the question was
  // answered refuses the delete instead of losing its title.
  QString bloco = QStringLiteral("DECLARE\n  n NUMBER;\nBEGIN\n  ") + QString(kTemBaixas).replace(QStringLiteral(" COUNT(*) FROM"), QStringLiteral(" COUNT(*) INTO n FROM")) +
                  QStringLiteral(";\n  IF n > 0 THEN\n    RAISE_APPLICATION_ERROR(-20001, '") + kMensagemTemBaixas +
                  QStringLiteral("');\n  END IF;\n");
  // The deletes stand after the test in the block, so when the error is raised none of them has
  // run. The table names come from the constant list; only the key is a parameter.
  for (const char* t : kDependentes)
    bloco += QStringLiteral("  DELETE /*PRG #4043*/ FROM %1 WHERE SEQUENCIAL_TITULO_PAGAR = :T;\n").arg(QString::fromLatin1(t));
  bloco += QStringLiteral("END;");
  db::TQuery q;
  q.SQL.SetText(bloco);
  q.ParamByName(QStringLiteral("T")).SetValue(chave);
  // There is no COMMIT in the block, so these deletes stand or fall with the transaction around
  // them.
  q.ExecSQL();
}

// Writes one audit row with the text gathered for an action. The text comes by reference and is
// emptied at the end even with auditing switched off, so the next action does not carry the values
// of this one.
void TF_Titulo_Pagar::Registra_Log_Kolva(QString& texto, const QString& acao, const QString& janela) {
  // The audit row is written when auditing is switched on.
  if (ConfigKolva(QStringLiteral("ativa_log_auditoria")).toInt() == 1) {
    // Find may give no database, which the test below allows for before it asks about a
    // transaction.
    db::TDatabase* base = db::TDatabase::Find(QStringLiteral("Data_Base"));
    // While a merchandise return owns the transaction the row joins it and the return commits it.
    const bool transacaoAlheia = utiliza_devolucao == 1 || (base && base->InTransaction());
    db::TQuery q;
    // The COMMIT is part of the block only when no other transaction is open. With one open it
    // would also make that work final before its owner has finished, and a later rollback could no
    // longer undo it.
    q.SQL.SetText(QStringLiteral("BEGIN INSERT /*PRG #4043*/ INTO KOLVA.LOG_KOLVA (USUARIO, DATA, FORM, ACTION, OBSERVACAO) "
                                 "VALUES (USER, SYSDATE, :FORM, :ACAO, :OBS); %1 END;")
                      .arg(transacaoAlheia ? QString() : QStringLiteral("COMMIT;")));
    q.ParamByName(QStringLiteral("FORM")).SetAsString(janela);
    q.ParamByName(QStringLiteral("ACAO")).SetAsString(acao);
    q.ParamByName(QStringLiteral("OBS")).SetAsString(texto);
    q.ExecSQL();   // an error reaches the error window
  }
  texto.clear();
}
