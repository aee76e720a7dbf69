// Server packages of the KOLVA schema, the sales schema and the MASTER side of the database link:
// the document formatting functions, the replication switches, the return registration, the price
// table functions and the packed-box package.
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "erpdb/erpdb.h"
#include "erpdb/server_internal.h"
#include "platform/db/server.h"
#include "platform/rtl/exceptions.h"

namespace erpdb {

// ---- Document formatting -------------------------------------------------------------------------

QString SoNumero(const QString& text) {
  // The result stays empty when the text holds no digit; textOrNull turns that into a null for
  // SQL. For example "12.345-6" gives "123456".
  QString digits;
  // The range test accepts only the ASCII digits, so digits of other scripts are dropped and the
  // masks below see plain 0 to 9.
  for (const QChar c : text)
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
  return digits;
}

namespace {

// Puts the digits into a mask of '9's; the text as it stands when the count differs.
QString mask(const QString& digits, const char* pattern) {
  const QString p = QString::fromLatin1(pattern);
  // The count must match exactly: with fewer digits the loop below would index past the end, and
  // with more the surplus would be lost. Returning the bare digits keeps the number readable
  // instead.
  if (digits.size() != p.count(QLatin1Char('9'))) return digits;
  QString out;
  int k = 0;
  // k moves on only at a '9' of the pattern; other pattern characters are copied. "123456789" in
  // "999.999.999" becomes "123.456.789".
  for (const QChar c : p) out += c == QLatin1Char('9') ? digits[k++] : c;
  return out;
}

// A tax number padded with zeros on the left to its length; longer ones stay as typed.
QString taxNumber(const QString& text, int length, const char* pattern) {
  const QString digits = SoNumero(text);
  if (digits.isEmpty()) return QString();
  // The length test counts digits, not characters, so punctuation typed by the user does not make
  // a number too long. The text goes back with that punctuation, only trimmed.
  if (digits.size() > length) return text.trimmed();
  // Padding first guarantees the count that mask asks for. With length 11, "12.345-6" becomes
  // "00000123456" and then "000.001.234-56".
  return mask(digits.rightJustified(length, QLatin1Char('0')), pattern);
}

}  // namespace

// The length must equal the number of '9's in the pattern, or mask would return the padded digits
// without punctuation. "1234" gives "00.000.000/0012-34".
QString FormataCnpj(const QString& text) { return taxNumber(text, 14, "99.999.999/9999-99"); }

QString FormataCpf(const QString& text) { return taxNumber(text, 11, "999.999.999-99"); }

// Only the person type "J" leads to the state layouts; any other value, an empty one included, is
// handled as an identity card. The result is either a punctuated number or a plain form of the
// input, never an error.
QString FormataRgInscricao(const QString& text, const QString& tipoPessoa, const QString& uf) {
  const QString typed = text.trimmed();
  if (typed.isEmpty()) return QString();
  // This test comes before the split by person type, so the word is recognised for both kinds and
  // in any letter case. Further down, a company's "ISENTO" would lose all its letters.
  if (typed.toUpper() == QLatin1String("ISENTO")) return QStringLiteral("ISENTO");
  if (tipoPessoa.trimmed().toUpper() != QLatin1String("J")) {
    // An identity card: eight digits and a check character (a digit or X) as "99.999.999-9".
    QString chars;
    // Upper-casing lets a typed "x" count as the check character. Dots, dashes and blanks fall out
    // here, so cards typed with or without punctuation end up alike.
    for (const QChar c : typed.toUpper())
      if (c.isDigit() || c == QLatin1Char('X')) chars += c;
    // An X is accepted only in the ninth place. "12345678x" gives "12.345.678-X", while
    // "1234X6789" fails the test and stays as typed.
    if (chars.size() == 9 && !chars.left(8).contains(QLatin1Char('X')))
      return chars.left(2) + '.' + chars.mid(2, 3) + '.' + chars.mid(5, 3) + '-' + chars.right(1);
    // The trimmed input is returned rather than the filtered characters, so a document in another
    // layout loses nothing.
    return typed;
  }
  // A state registration in the layout of its state.
  const QString digits = SoNumero(typed);
  // The state code is compared trimmed and in upper case. In each branch below, mask gives the
  // bare digits when their count does not fit the layout, so a registration of unexpected length
  // comes out unpunctuated.
  const QString state = uf.trimmed().toUpper();
  if (state == QLatin1String("SP")) return mask(digits, "999.999.999.999");
  if (state == QLatin1String("MG")) return mask(digits, "999.999.999/9999");
  if (state == QLatin1String("PR")) return mask(digits, "99999999-99");
  if (state == QLatin1String("RS")) return mask(digits, "999/9999999");
  if (state == QLatin1String("SC")) return mask(digits, "999.999.999");
  // Eight digits are needed here: "12345678" becomes "12.345.67-8".
  if (state == QLatin1String("RJ")) return mask(digits, "99.999.99-9");
  // States without a layout above get the digits alone. A text without digits ends as an empty
  // string, which is a null in SQL.
  return digits;
}

namespace detail {

namespace {

using db::BoundParam;
using db::ColumnInfo;
using db::ColumnType;
using db::server::ProcParam;
using Args = std::vector<Variant>;

// The name is given without the colon that marks it in the SQL text: bind("P", v) fills :P.
BoundParam bind(const char* name, const Variant& v) { return BoundParam{QString::fromLatin1(name), v}; }

// The first column of the first row, or null when there is none. A missing row and a stored null
// therefore look the same to the caller; the existence checks use COUNT(*), which always yields a
// row.
Variant first(const db::ResultSet& rs) {
  if (rs.rows.empty() || rs.rows.front().empty()) return Variant();
  return rs.rows.front().front();
}

ProcParam in(const char* name, ColumnType type) { return ProcParam{QString::fromLatin1(name), BoundParam::Dir::In, type}; }

// The code goes both into the text and into the exception, so a caller can test the number without
// parsing the message. Because this never returns, the checks that call it need no return of their
// own, and the statements after them may rely on the checked condition.
[[noreturn]] void refuse(int code, const QString& text) {
  throw rtl::EDatabaseError(QStringLiteral("ORA-%1: %2").arg(code).arg(text), code);
}

// Oracle treats an empty string as null, so the text functions must not hand an empty string to
// SQL.
Variant textOrNull(const QString& s) { return s.isEmpty() ? Variant() : Variant(s); }

// The return type codes that the registration takes.
bool tipoDevolucaoValido(const QString& t) {
  return t == QLatin1String("D") || t == QLatin1String("R") || t == QLatin1String("B") || t == QLatin1String("Q") ||
         t == QLatin1String("O");
}

// A quantity as the users read it (decimal comma).
QString numero(double v) { return QString::number(v, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(',')); }

// Optional keys may arrive as 0 for "none". They are stored as null, so that no row refers to a
// key 0.
Variant nullIfZero(const Variant& v) { return v.isNull() || v.toFloat() == 0.0 ? Variant() : v; }

// ---- Returns ----

// INCLUI_DEVOLUCAO: registers a return of an order and gives its key.
void incluiDevolucao(sqlite3* h, Args& a) {
  // Makes every index below valid however many arguments came in; missing ones become nulls. Index
  // 5 is the slot of the output parameter.
  a.resize(6);
  const Variant pedido = a[0];
  const QString tipo = a[3].toString().trimmed().toUpper();
  // The null test comes first and spares the query. An unknown order is refused before a sequence
  // number is drawn or a row written.
  if (pedido.isNull() || first(Select(h, QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :P"),
                                      {bind("P", pedido)}))
                                 .toInt() == 0)
    refuse(20101, QStringLiteral("Pedido %1 não encontrado para o registro da devolução.").arg(pedido.toString()));
  if (!tipoDevolucaoValido(tipo)) refuse(20102, QStringLiteral("Tipo de devolução inválido: \"%1\".").arg(tipo));
  // Reduced to null before the check of type "O", so that a 0 counts as no order given and is
  // refused as well.
  const Variant abatimento = nullIfZero(a[4]);
  if (tipo == QLatin1String("O") && abatimento.isNull())
    refuse(20103, QStringLiteral("Informe o pedido de venda que recebe o abatimento."));
  // The key is drawn in a statement of its own because it is needed twice: for the insert and as
  // the value handed back.
  const Variant id = first(Select(h, QStringLiteral("SELECT KOLVA_VEN.SQ_DEVOLUCAO_PEDIDO.NEXTVAL FROM DUAL"), {}));
  Select(h,
         QStringLiteral("INSERT INTO KOLVA_VEN.DEVOLUCAO_PEDIDO (ID_DEVOLUCAO_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_NOTA_SAIDA, "
                        "CODIGO_MOTIVO_DEVOLUCAO, TIPO_DEVOLUCAO, SEQUENCIAL_PEDIDO_ABATIMENTO, DATA_DEVOLUCAO, USUARIO) "
                        "VALUES (:ID, :P, :N, :M, :T, :A, SYSDATE, USER)"),
         {bind("ID", id), bind("P", pedido), bind("N", nullIfZero(a[1])), bind("M", nullIfZero(a[2])), bind("T", Variant(tipo)),
          bind("A", abatimento)});
  // Set last, so the key is handed back only once the row has been inserted. The position must
  // agree with P_ID_DEVOLUCAO_PEDIDO in RegisterGeral.
  a[5] = id;
}

// ATUALIZA_PEDIDO: one returned product of a registered return: the return item is recorded and
// the order's item of that product takes the returned quantity and discount (added to those of
// earlier returns), the reason and the type.
void atualizaPedido(sqlite3* h, Args& a) {
  // All checks come before the two writes at the end, so a refused call has changed nothing. The
  // return must already be registered through incluiDevolucao, which supplies the key in a[0].
  a.resize(8);
  const Variant id = a[0], pedido = a[1], motivo = nullIfZero(a[2]), produto = a[3];
  const QString tipo = a[4].toString().trimmed().toUpper();
  const double desconto = a[5].isNull() ? 0.0 : a[5].toFloat();
  const double quantidade = a[6].isNull() ? 0.0 : a[6].toFloat();
  if (first(Select(h, QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO WHERE ID_DEVOLUCAO_PEDIDO = :ID"),
                   {bind("ID", id)}))
          .toInt() == 0)
    refuse(20104, QStringLiteral("Devolução %1 não registrada.").arg(id.toString()));
  if (!tipoDevolucaoValido(tipo)) refuse(20102, QStringLiteral("Tipo de devolução inválido: \"%1\".").arg(tipo));
  // A negative quantity would pass the upper limit tested further down and would lower the
  // returned total of the item.
  if (quantidade < 0 || desconto < 0) refuse(20105, QStringLiteral("Quantidade devolvida e desconto não podem ser negativos."));
  // When the order holds the product on several items, the one with the lowest key takes the whole
  // return. MIN yields one row even without a match, so a product foreign to the order shows up as
  // null.
  const Variant item = first(Select(h,
                                    QStringLiteral("SELECT MIN(SEQUENCIAL_ITEM_PEDIDO) FROM KOLVA_VEN.ITEM_PEDIDO "
                                                   "WHERE SEQUENCIAL_PEDIDO = :P AND SEQUENCIAL_PRODUTO = :PR"),
                                    {bind("P", pedido), bind("PR", produto)}));
  if (item.isNull())
    refuse(20106, QStringLiteral("O produto %1 não pertence ao pedido %2.").arg(produto.toString(), pedido.toString()));
  // What can still come back: what was shipped (in kilos for items sold by weight) less what earlier
  // returns took back. A weight break may return no units when it grants a discount instead.
  const db::ResultSet saldo = Select(h,
                                     QStringLiteral("SELECT DECODE(TIPO_UNIDADE_MEDIDA, 'P', NVL(QUANTIDADE_PESO, 0), NVL(QUANTIDADE_EXPEDIDO, 0)), "
                                                    "NVL(QUANTIDADE_DEVOLVIDA, 0) FROM KOLVA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = :I"),
                                     {bind("I", item)});
  // The item key was read just above, so the row exists. Both figures are in the item's own unit,
  // kilos for unit type 'P' and units otherwise, and the quantity passed in must be in that unit
  // too.
  const double expedido = saldo.rows.front().at(0).toFloat(), devolvido = saldo.rows.front().at(1).toFloat();
  // Never below zero: with 10 shipped and 12 already returned, 0 can come back, not -2.
  const double devolvivel = std::max(0.0, expedido - devolvido);
  // Zero passes only for type "Q" with a discount above zero; for every other type, a discount
  // alone is not enough.
  if (quantidade == 0 && !(tipo == QLatin1String("Q") && desconto > 0))
    refuse(20108, QStringLiteral("A quantidade devolvida do produto %1 é zero: informe a quantidade que voltou ou tire o item da devolução.")
                      .arg(produto.toString()));
  // The small tolerance absorbs binary rounding. With 0.3 shipped and 0.1 returned the difference
  // is slightly under 0.2, and a return of exactly 0.2 would otherwise be refused.
  if (quantidade > devolvivel + 1e-9)
    refuse(20109, QStringLiteral("A quantidade devolvida do produto %1 (%2) passa do que ainda pode voltar (%3: expedido %4 menos %5 já devolvido).")
                      .arg(produto.toString(), numero(quantidade), numero(devolvivel), numero(expedido), numero(devolvido)));
  // This row keeps the figures of this return alone, while the update after it keeps the running
  // totals on the order's item.
  Select(h,
         QStringLiteral("INSERT INTO KOLVA_VEN.DEVOLUCAO_PEDIDO_ITEM (ID_DEVOLUCAO_PEDIDO_ITEM, ID_DEVOLUCAO_PEDIDO, SEQUENCIAL_PEDIDO, "
                        "SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PRODUTO, CODIGO_MOTIVO_DEVOLUCAO, TIPO_DEVOLUCAO, DESCONTO, "
                        "QUANTIDADE_DEVOLVIDA, SEQUENCIAL_PEDIDO_ABATIMENTO) "
                        "VALUES (KOLVA_VEN.SQ_DEVOLUCAO_PEDIDO_ITEM.NEXTVAL, :ID, :P, :I, :PR, :M, :T, :D, :Q, :A)"),
         {bind("ID", id), bind("P", pedido), bind("I", item), bind("PR", produto), bind("M", motivo), bind("T", Variant(tipo)),
          bind("D", Variant(desconto)), bind("Q", Variant(quantidade)), bind("A", nullIfZero(a[7]))});
  // NVL is needed because null plus a number is null in SQL. From null, returns of 3 and then 2
  // leave 5, and the next call subtracts that 5 from what was shipped. Reason and type are not
  // accumulated: the latest return replaces them.
  Select(h,
         QStringLiteral("UPDATE KOLVA_VEN.ITEM_PEDIDO SET QUANTIDADE_DEVOLVIDA = NVL(QUANTIDADE_DEVOLVIDA, 0) + :Q, "
                        "DESCONTO = NVL(DESCONTO, 0) + :D, CODIGO_MOTIVO_DEVOLUCAO = :M, TIPO_DEVOLUCAO = :T "
                        "WHERE SEQUENCIAL_ITEM_PEDIDO = :I"),
         {bind("Q", Variant(quantidade)), bind("D", Variant(desconto)), bind("M", motivo), bind("T", Variant(tipo)),
          bind("I", item)});
}

// RELACIONA_INSTRUCAO: a collection instruction given for a return. A return of instructions only
// is not registered (its key is 0): its instructions have no return to be related to.
void relacionaInstrucao(sqlite3* h, Args& a) {
  a.resize(2);
  // Leaves before any check, so a call with key 0 or null succeeds without writing, even when the
  // instruction is missing too.
  if (nullIfZero(a[0]).isNull()) return;
  if (first(Select(h, QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.DEVOLUCAO_PEDIDO WHERE ID_DEVOLUCAO_PEDIDO = :ID"),
                   {bind("ID", a[0])}))
          .toInt() == 0)
    refuse(20104, QStringLiteral("Devolução %1 não registrada.").arg(a[0].toString()));
  // Reached only for a registered return; here a missing instruction is an error and not a silent
  // skip.
  if (a[1].isNull()) refuse(20107, QStringLiteral("Instrução de cobrança não informada."));
  Select(h,
         QStringLiteral("INSERT INTO KOLVA_VEN.DEVOLUCAO_PEDIDO_INSTRUCAO (ID_DEVOLUCAO_PEDIDO_INSTRUCAO, ID_DEVOLUCAO_PEDIDO, "
                        "SEQUENCIAL_INSTRUCAO_RECEBER) VALUES (KOLVA_VEN.SQ_DEVOLUCAO_PEDIDO_INSTRUCAO.NEXTVAL, :ID, :I)"),
         {bind("ID", a[0]), bind("I", a[1])});
}

// ---- Packed boxes (local, or at the master database with the suffix "@MASTER") ----

// ATUALIZA_ITEM_PEDIDO: the shipped quantity, weight and quantity to invoice of an item follow its
// packed boxes.
void atualizaItemPedido(sqlite3* h, const Variant& item, const QString& link) {
  // Without an item there is nothing to recalculate, and the call ends quietly.
  if (item.isNull()) return;
  // The totals are computed afresh from the boxes and not adjusted, so repeating the call gives
  // the same result. A box without a quantity counts as one: quantities 2, null and 3 make 6. The
  // outer NVL turns the null sum of an item without boxes into 0. A single arg call fills every
  // %1, which keeps all tables on the same side of the link.
  Select(h,
         QStringLiteral("UPDATE KOLVA_VEN.ITEM_PEDIDO%1 I SET "
                        "QUANTIDADE_EXPEDIDO = (SELECT NVL(SUM(NVL(L.QUANTIDADE, 1)), 0) FROM KOLVA_VEN.ITEM_PEDIDO_LOTE%1 L "
                        "WHERE L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO), "
                        "QUANTIDADE_PESO = (SELECT NVL(SUM(L.PESO), 0) FROM KOLVA_VEN.ITEM_PEDIDO_LOTE%1 L "
                        "WHERE L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO), "
                        "QUANTIDADE_FATURAR = (SELECT NVL(SUM(NVL(L.QUANTIDADE, 1)), 0) FROM KOLVA_VEN.ITEM_PEDIDO_LOTE%1 L "
                        "WHERE L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO) "
                        "WHERE I.SEQUENCIAL_ITEM_PEDIDO = :I")
             .arg(link),
         {bind("I", item)});
}

// ATUALIZA_CONSIST_ITEM_RECEPCAO: the reception checks of a moved box follow it to its new order.
// The master database keeps no reception checks: there the box only has to exist.
void atualizaConsistItemRecepcao(sqlite3* h, const Variant& box, bool master) {
  const QString link = master ? QStringLiteral("@MASTER") : QString();
  // The order is found through the item the box now belongs to, so the box must already have been
  // moved to its new item when this runs.
  const auto rs = Select(h,
                         QStringLiteral("SELECT L.NUMERO_CAIXA, I.SEQUENCIAL_PEDIDO FROM KOLVA_VEN.ITEM_PEDIDO_LOTE%1 L, "
                                        "KOLVA_VEN.ITEM_PEDIDO%1 I WHERE L.ID_ITEM_PEDIDO_LOTE = :B "
                                        "AND I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO")
                             .arg(link),
                         {bind("B", box)});
  // The join also comes back empty when the box exists but its item does not; both cases are
  // refused with the same message.
  if (rs.rows.empty()) refuse(20110, QStringLiteral("Caixa %1 não encontrada.").arg(box.toString()));
  if (master) return;
  // The checks are matched by box number, not by box key, so rows that still carry another key are
  // pointed to this one. Column 0 of the result is the box number and column 1 the order.
  Select(h,
         QStringLiteral("UPDATE KOLVA_VEN.CONSISTENCIA_ITEM_RECEPCAO SET SEQUENCIAL_PEDIDO = :P, ID_ITEM_PEDIDO_LOTE = :B "
                        "WHERE NUMERO_CAIXA = :C"),
         {bind("P", rs.rows[0][1]), bind("B", box), bind("C", rs.rows[0][0])});
}

// ---- Price tables ----

struct Preco {
  // Tells a product that is not in the table from one that is there with a null price.
  bool found = false;
  Variant preco, minimo, liberado, promocao, pesoMinimo;
};

// Reads the prices as stored, nulls included; each caller decides what a null means.
Preco precoDe(sqlite3* h, const Variant& tabela, const Variant& produto) {
  Preco p;
  const auto rs = Select(h,
                         QStringLiteral("SELECT PRECO, PRECO_MINIMO, PRECO_LIBERADO, PRECO_PROMOCAO, PESO_MINIMO_NEGOCIADO "
                                        "FROM KOLVA_VEN.ITEM_PRECO WHERE SEQUENCIAL_TABELA_PRECO = :T AND SEQUENCIAL_PRODUTO = :P"),
                         {bind("T", tabela), bind("P", produto)});
  if (rs.rows.empty()) return p;
  p.found = true;
  p.preco = rs.rows[0][0];
  p.minimo = rs.rows[0][1];
  p.liberado = rs.rows[0][2];
  p.promocao = rs.rows[0][3];
  p.pesoMinimo = rs.rows[0][4];
  return p;
}

Variant orZero(const Variant& v) { return v.isNull() ? Variant(0.0) : v; }

// PPL_TABELA_PRECO: the prices of a product in a price table, with the bounds of the table's base
// table: one row, or none when the product is not in the table.
std::vector<std::vector<Variant>> pplTabelaPreco(sqlite3* h, const Args& a) {
  // Only the table and the product decide the result; the remaining declared parameters are
  // accepted but do not affect it.
  const Variant tabela = a[0], produto = a[1];
  const Preco p = precoDe(h, tabela, produto);
  if (!p.found) return {};
  // These values stand when the table has no base: key 0, price 0, and null for the number and the
  // product.
  Variant baseSeq(0), baseNumero, baseProduto, basePreco(0.0);
  const Variant base = first(
      Select(h, QStringLiteral("SELECT NVL(TABELA_PRECO_BASE, 0) FROM KOLVA_VEN.TABELA_PRECO WHERE SEQUENCIAL_TABELA_PRECO = :T"),
             {bind("T", tabela)}));
  // The null test covers a table key without a row, where NVL has nothing to work on.
  if (!base.isNull() && base.toInt() != 0) {
    baseSeq = base;
    baseNumero = first(Select(h, QStringLiteral("SELECT NUMERO_TABELA FROM KOLVA_VEN.TABELA_PRECO WHERE SEQUENCIAL_TABELA_PRECO = :T"),
                              {bind("T", base)}));
    // A base table that lacks the product still reports its key and number, but the base product
    // stays null and the base price 0.
    const Preco b = precoDe(h, base, produto);
    if (b.found) {
      baseProduto = produto;
      // The bound is the base table's minimum price, not its list price: with a price of 12 and a
      // minimum of 10 there, PRECO_BASE is 10.
      basePreco = orZero(b.minimo);
    }
  }
  // The values are matched to the columns by position, so this order must stay the same as in
  // pplColumns.
  return {{tabela, produto, orZero(p.preco), orZero(p.minimo), baseSeq, baseProduto, baseNumero, basePreco, orZero(p.liberado),
           orZero(p.promocao), orZero(p.pesoMinimo)}};
}

std::vector<ColumnInfo> pplColumns() {
  auto num = [](const char* n, int p, int s) { return ColumnInfo{QString::fromLatin1(n), ColumnType::Float, 0, p, s}; };
  auto key = [](const char* n) { return ColumnInfo{QString::fromLatin1(n), ColumnType::Integer, 0, 10, 0}; };
  // Eleven columns, in the order in which pplTabelaPreco fills its row; a column added here needs
  // its value there at the same place.
  return {key("SEQUENCIAL_TABELA_PRECO"), key("SEQUENCIAL_PRODUTO"), num("PRECO", 15, 4), num("PRECO_MINIMO", 15, 4),
          key("TABELA_PRECO_BASE"), key("SEQUENCIAL_PRODUTO_BASE"), key("NUMERO_TABELA_BASE"), num("PRECO_BASE", 15, 4),
          num("PRECO_LIBERADO", 15, 4), num("PRECO_PROMOCAO", 15, 4), num("PESO_MINIMO_NEGOCIADO", 15, 4)};
}

// The invoices of an order, their numbers joined with ", " (null without invoices).
Variant notasPedido(sqlite3* h, const Variant& pedido) {
  if (pedido.isNull()) return Variant();
  db::ResultSet rs;
  try {
    rs = Select(h, QStringLiteral("SELECT NOTA_SAIDA FROM KOLVA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_PEDIDO = :P ORDER BY NOTA_SAIDA"),
                {bind("P", pedido)});
  } catch (const rtl::EDatabaseError& e) {
    // Oracle's 942 is a missing table or view and 904 an invalid column name. Only these two count
    // as "no invoices"; any other database error goes on to the caller.
    if (e.oraCode() == 942 || e.oraCode() == 904) return Variant();   // no invoices kept in this database
    throw;
  }
  QStringList numeros;
  // Rows without a number are skipped, so the list gets no empty entries. Numbers 101 and 102 give
  // "101, 102".
  for (const auto& row : rs.rows)
    if (!row.front().isNull()) numeros << row.front().toString();
  return numeros.isEmpty() ? Variant() : Variant(numeros.join(QStringLiteral(", ")));
}

void registerReplication(sqlite3* h, const QString& suffix, bool master) {
  using db::server::RegisterProcedure;
  // The lambdas capture the side and the suffix by value, because they run long after this
  // function has returned. The handle is passed in at each call.
  RegisterProcedure(h, QStringLiteral("KOLVA.PKG_RPL.ENABLE_REPLICATION_MODE") + suffix, {},
                    [master, suffix](sqlite3* hh, Args&) {
                      Session& s = SessionOf(hh);
                      (master ? s.replicationMaster : s.replicationLocal) = true;
                      // Counts each run, also one that finds the mode already on.
                      ++s.replicationSwitches;
                      // Deleting first leaves a single row however often the mode is switched on,
                      // so one disable is enough to clear it.
                      Select(hh, QStringLiteral("DELETE FROM KOLVA.MODO_REPLICACAO%1").arg(suffix), {});
                      Select(hh, QStringLiteral("INSERT INTO KOLVA.MODO_REPLICACAO%1 (USUARIO, DATA) VALUES (USER, SYSDATE)").arg(suffix), {});
                    });
  RegisterProcedure(h, QStringLiteral("KOLVA.PKG_RPL.DISABLE_REPLICATION_MODE") + suffix, {},
                    [master, suffix](sqlite3* hh, Args&) {
                      Session& s = SessionOf(hh);
                      (master ? s.replicationMaster : s.replicationLocal) = false;
                      ++s.replicationSwitches;
                      // Deleting when no row is there does no harm, so switching off twice is
                      // allowed.
                      Select(hh, QStringLiteral("DELETE FROM KOLVA.MODO_REPLICACAO%1").arg(suffix), {});
                    });
}

void registerBoxes(sqlite3* h, const QString& suffix, bool master) {
  using db::server::RegisterProcedure;
  // The suffix goes both into the procedure's name and into the table names of its SQL, so a call
  // to the "@MASTER" name works on the master's tables.
  RegisterProcedure(h, QStringLiteral("KOLVA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_ITEM_PEDIDO") + suffix,
                    {in("P_SEQUENCIAL_ITEM_PEDIDO", ColumnType::Integer)},
                    [suffix](sqlite3* hh, Args& a) { atualizaItemPedido(hh, a.empty() ? Variant() : a[0], suffix); });
  // A missing argument becomes a null key. It matches no box, because a comparison with null is
  // never true in SQL, and the call is refused; the item procedure above accepts a null quietly.
  RegisterProcedure(h, QStringLiteral("KOLVA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_CONSIST_ITEM_RECEPCAO") + suffix,
                    {in("P_ID_ITEM_PEDIDO_LOTE", ColumnType::Integer)},
                    [master](sqlite3* hh, Args& a) { atualizaConsistItemRecepcao(hh, a.empty() ? Variant() : a[0], master); });
  // 1 when the product of the material is a kit that is shipped as one box (components of its own,
  // not shipped as its composition).
  db::server::RegisterFunction(
      h, QStringLiteral("KOLVA_MAT.COMPOSICAO_VIRTUAL") + suffix, {in("P_CODIGO_MATERIAL", ColumnType::Integer)},
      ColumnType::Integer, [suffix](sqlite3* hh, const Args& a) -> Variant {
        if (a[0].isNull()) return Variant(0);
        // A null shipping flag counts as 0, that is, not shipped as its composition. The join
        // yields one row per component, so a product without components counts 0.
        const Variant n = first(Select(hh,
                                       QStringLiteral("SELECT COUNT(*) FROM KOLVA_VEN.PRODUTO%1 P, KOLVA_VEN.COMPOSICAO%1 C "
                                                      "WHERE P.CODIGO_MATERIAL = :M AND NVL(P.ROMANEIO_COMPOSICAO, 0) = 0 "
                                                      "AND C.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO")
                                           .arg(suffix),
                                       {bind("M", a[0])}));
        // Reduces the number of components to a flag: 3 components give 1.
        return Variant(n.toInt() > 0 ? 1 : 0);
      });
}

}  // namespace

// Binds the functions and procedures above to their SQL names on one handle, so it has to run for
// each connection that is to offer them. The parameter lists fix the positions at which the
// handlers read their arguments, so a list and its handler must change together.
void RegisterGeral(sqlite3* h) {
  using db::server::RegisterFunction;
  using db::server::RegisterProcedure;

  // Document formatting.
  RegisterFunction(h, QStringLiteral("KOLVA.SO_NUMERO"), {in("P_TEXTO", ColumnType::String)}, ColumnType::String,
                   [](sqlite3*, const Args& a) -> Variant { return a[0].isNull() ? Variant() : textOrNull(SoNumero(a[0].toString())); });
  RegisterFunction(h, QStringLiteral("KOLVA.FORMATA_CNPJ"), {in("P_CNPJ", ColumnType::String)}, ColumnType::String,
                   [](sqlite3*, const Args& a) -> Variant { return a[0].isNull() ? Variant() : textOrNull(FormataCnpj(a[0].toString())); });
  RegisterFunction(h, QStringLiteral("KOLVA.FORMATA_CPF"), {in("P_CPF", ColumnType::String)}, ColumnType::String,
                   [](sqlite3*, const Args& a) -> Variant { return a[0].isNull() ? Variant() : textOrNull(FormataCpf(a[0].toString())); });
  RegisterFunction(h, QStringLiteral("KOLVA.FORMATA_RG_INSCRICAO"),
                   {in("P_DOCUMENTO", ColumnType::String), in("P_TIPO_PESSOA", ColumnType::String), in("P_UF", ColumnType::String)},
                   ColumnType::String, [](sqlite3*, const Args& a) -> Variant {
                     // Only a null document ends here; a null person type or state still goes on
                     // to the formatting.
                     if (a[0].isNull()) return Variant();
                     return textOrNull(FormataRgInscricao(a[0].toString(), a[1].toString(), a[2].toString()));
                   });

  // Replication switches, on both sides of the link.
  registerReplication(h, QString(), false);
  registerReplication(h, QStringLiteral("@MASTER"), true);

  // Returns.
  RegisterProcedure(h, QStringLiteral("KOLVA_VEN.PKG_DEVOLUCAO_PEDIDO.INCLUI_DEVOLUCAO"),
                    {in("P_SEQUENCIAL_PEDIDO", ColumnType::Float), in("P_SEQUENCIAL_NOTA_SAIDA", ColumnType::Float),
                     in("P_CODIGO_MOTIVO_DEVOLUCAO", ColumnType::Float), in("P_TIPO_DEVOLUCAO", ColumnType::String),
                     in("P_SEQUENCIAL_PEDIDO_ABATIMENTO", ColumnType::Float),
                     ProcParam{QStringLiteral("P_ID_DEVOLUCAO_PEDIDO"), BoundParam::Dir::Out, ColumnType::Float}},
                    incluiDevolucao);
  // The handler reads these by position: the discount is a[5], the quantity a[6] and the order
  // that receives the credit a[7].
  RegisterProcedure(h, QStringLiteral("KOLVA_VEN.PKG_DEVOLUCAO_PEDIDO.ATUALIZA_PEDIDO"),
                    {in("P_ID_DEVOLUCAO_PEDIDO", ColumnType::Float), in("P_SEQUENCIAL_PEDIDO", ColumnType::Float),
                     in("P_CODIGO_MOTIVO_DEVOLUCAO", ColumnType::Float), in("P_SEQUENCIAL_PRODUTO", ColumnType::Float),
                     in("P_TIPO_DEVOLUCAO", ColumnType::String), in("P_DESCONTO", ColumnType::Float),
                     in("P_QUANTIDADE_DEVOLVIDA", ColumnType::Float), in("P_SEQUENCIAL_PEDIDO_ABATIMENTO", ColumnType::Float)},
                    atualizaPedido);
  RegisterProcedure(h, QStringLiteral("KOLVA_VEN.PKG_DEVOLUCAO_PEDIDO.RELACIONA_INSTRUCAO"),
                    {in("P_ID_DEVOLUCAO_PEDIDO", ColumnType::Float), in("P_SEQUENCIAL_INSTRUCAO_RECEBER", ColumnType::Float)},
                    relacionaInstrucao);

  // Packed boxes, on both sides of the link.
  registerBoxes(h, QString(), false);
  registerBoxes(h, QStringLiteral("@MASTER"), true);

  // Price tables.
  db::server::RegisterTableFunction(
      h, QStringLiteral("KOLVA_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO"),
      {in("P_SEQ_TABELA_PRECO", ColumnType::Integer), in("P_SEQ_PRODUTO", ColumnType::Integer),
       in("P_CODIGO_EMPRESA", ColumnType::Integer), in("P_CODIGO_CLIENTE", ColumnType::Integer),
       in("P_SEQ_CONDICAO_PAGAMENTO", ColumnType::Integer), in("P_DATA", ColumnType::DateTime),
       in("P_SEQUENCIAL_LINHA", ColumnType::Integer), in("P_SEQUENCIAL_REGIAO_VENDA", ColumnType::Integer),
       in("P_CODIGO_REPRESENTANTE", ColumnType::Integer), in("P_SEQ_ESPECIE_COBRANCA", ColumnType::Integer),
       in("P_ID_SECAO_COMERCIAL", ColumnType::Integer), in("P_PESO", ColumnType::Float)},
      pplColumns(), pplTabelaPreco);
  // The table value of a product (its price in the table; null when the product is not in it).
  RegisterFunction(h, QStringLiteral("KOLVA_VEN.PKG_TABELA_PRECO.VALOR_UNITARIO_TABELA"),
                   {in("P_SEQ_TABELA_PRECO", ColumnType::Integer), in("P_SEQ_PRODUTO", ColumnType::Integer),
                    in("P_SEQUENCIAL_LINHA", ColumnType::Integer), in("P_SEQ_CONDICAO_PAGAMENTO", ColumnType::Integer),
                    in("P_CODIGO_CLIENTE", ColumnType::Integer), in("P_SEQUENCIAL_REGIAO_VENDA", ColumnType::Integer)},
                   ColumnType::Float, [](sqlite3* hh, const Args& a) -> Variant {
                     // Unlike the table function above, which shows 0 for a null price, this
                     // leaves it null, so a product without a price and one outside the table give
                     // the same result.
                     const Preco p = precoDe(hh, a[0], a[1]);
                     return p.found ? p.preco : Variant();
                   });

  // The invoices of an order as text.
  RegisterFunction(h, QStringLiteral("KOLVA_VEN.NOTAS_PEDIDO"), {in("P_SEQUENCIAL_PEDIDO", ColumnType::Integer)},
                   ColumnType::String, [](sqlite3* hh, const Args& a) { return notasPedido(hh, a[0]); });
}

}  // namespace detail

}  // namespace erpdb
