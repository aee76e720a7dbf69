// Server packages of titles receivable, banks and collection: the title number and our-number,
// complementary and substitute titles, rights of collection instructions and settlement kinds,
// cheques, clients, remittances, the credit bureau's slips, the business-day due date and the
// descriptive functions of KOLVA_FIN.
#include <QRegularExpression>
#include <cmath>

#include "erpdb/erpdb.h"
#include "erpdb/dinheiro.h"
#include "erpdb/server_internal.h"
#include "platform/db/server.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"

namespace erpdb::detail {

namespace {

using db::ColumnType;
using db::server::ProcParam;
using rtl::Variant;
using Args = std::vector<Variant>;
using Dir = db::BoundParam::Dir;

db::BoundParam bind(const char* name, const Variant& v) { return db::BoundParam{QString::fromLatin1(name), v}; }

Variant first(const db::ResultSet& rs) {
  if (rs.rows.empty() || rs.rows.front().empty()) return Variant();
  return rs.rows.front().front();
}

std::vector<Variant> firstRow(const db::ResultSet& rs) {
  return rs.rows.empty() ? std::vector<Variant>() : std::vector<Variant>(rs.rows.front());
}

[[noreturn]] void erro(const QString& texto) {
  throw rtl::EDatabaseError(QStringLiteral("ORA-20001: ") + texto, 20001);
}

double hoje(sqlite3* h) { return std::floor(db::server::ServerNow(h)); }

Variant nextval(sqlite3* h, const char* sequencia) {
  return first(Select(h, QStringLiteral("SELECT %1.NEXTVAL FROM DUAL").arg(QLatin1String(sequencia)), {}));
}

// The user may give a kind when no user list restricts it, or when the session user is on it.
bool liberadoParaUsuario(sqlite3* h, const QString& tabela, const QString& coluna, const Variant& codigo) {
  const auto rs = Select(h,
                         QStringLiteral("SELECT COUNT(*), NVL(SUM(DECODE(UPPER(USUARIO), UPPER(USER), 1, 0)), 0) FROM %1 "
                                        "WHERE %2 = :C")
                             .arg(tabela, coluna),
                         {bind("C", codigo)});
  const auto row = firstRow(rs);
  return row.empty() || row[0].toInt() == 0 || row[1].toInt() > 0;
}

// --- Title number and our-number -----------------------------------------------------------------

// Number, separator and the instalment in the format; an empty separator or format takes the
// company's own (financial parameters), else "-" and "00".
Variant formataNumeroTitulo(sqlite3* h, const Args& a) {
  const QString numero = a[1].toString().trimmed();
  if (a[2].isNull()) return Variant(numero);
  QString separador = a[3].isNull() ? QString() : a[3].toString();
  QString formato = a[4].isNull() ? QString() : a[4].toString();
  if (separador.isEmpty() || formato.isEmpty()) {
    const auto row = firstRow(Select(
        h, QStringLiteral("SELECT SEPARADOR_SUFIXO_PARCELA, FORMATO_SUFIXO_PARCELA FROM KOLVA_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :E"),
        {bind("E", a[0])}));
    if (separador.isEmpty()) separador = row.empty() || row[0].isNull() ? QStringLiteral("-") : row[0].toString();
    if (formato.isEmpty()) formato = row.empty() || row[1].isNull() ? QStringLiteral("00") : row[1].toString();
  }
  return Variant(numero + separador + rtl::FormatFloat(formato, a[2].toFloat()));
}

// Gives a title its bank number (our-number) when it has none ("." or empty): the next number of
// the collecting account (the title's own, else the bank's default account) when the bank numbers per
// account (TIPO_NUMERACAO_BOLETO "C"), else of the bank; never below the account's first number. A
// number past the range's end is still given: the slip's range check tells the user.
void geraNossoNumero(sqlite3* h, std::vector<Variant>& args) {
  const Variant titulo = args.empty() ? Variant() : args[0];
  const auto t = firstRow(Select(h,
                                 QStringLiteral("SELECT T.NUMERO_TITULO_BANCO, T.CODIGO_BANCO, T.SEQUENCIAL_CONTA_CORRENTE, "
                                                "E.CODIGO_BANCO FROM KOLVA_FIN.TITULO_RECEBER T, KOLVA_FIN.ESPECIE_COBRANCA E "
                                                "WHERE E.ID_ESPECIE_COBRANCA (+) = T.ID_ESPECIE_COBRANCA "
                                                "AND T.SEQUENCIAL_TITULO_RECEBER = :T"),
                                 {bind("T", titulo)}));
  if (t.empty()) erro(QStringLiteral("Título a receber %1 não encontrado.").arg(titulo.toString()));
  const QString atual = t[0].toString().trimmed();
  if (!atual.isEmpty() && atual != QStringLiteral(".")) return;
  const Variant banco = t[1].isNull() ? t[3] : t[1];
  if (banco.isNull()) erro(QStringLiteral("O título %1 não tem banco de cobrança.").arg(titulo.toString()));
  const auto b = firstRow(Select(
      h, QStringLiteral("SELECT TIPO_NUMERACAO_BOLETO, NUMERO_BOLETO, SEQUENCIAL_CONTA_CORRENTE FROM KOLVA_FIN.BANCO WHERE CODIGO_BANCO = :B"),
      {bind("B", banco)}));
  if (b.empty()) erro(QStringLiteral("Banco %1 não cadastrado.").arg(banco.toString()));
  const Variant conta = t[2].isNull() ? b[2] : t[2];
  const auto c = firstRow(Select(h,
                                 QStringLiteral("SELECT NUMERO_BOLETO, NOSSO_NUMERO_INI "
                                                "FROM KOLVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = :C"),
                                 {bind("C", conta)}));
  const bool doBanco = b[0].toString() != QStringLiteral("C");
  if (!doBanco && c.empty()) erro(QStringLiteral("O título %1 não tem conta corrente de cobrança.").arg(titulo.toString()));
  const double inicio = c.empty() || c[1].isNull() ? 1.0 : c[1].toFloat();
  const double ultimo = doBanco ? (b[1].isNull() ? 0.0 : b[1].toFloat()) : (c[0].isNull() ? 0.0 : c[0].toFloat());
  const double proximo = std::max(ultimo + 1.0, inicio);
  const Variant numero(static_cast<int64_t>(proximo));
  if (doBanco)
    Select(h, QStringLiteral("UPDATE KOLVA_FIN.BANCO SET NUMERO_BOLETO = :N WHERE CODIGO_BANCO = :B"), {bind("N", numero), bind("B", banco)});
  else
    Select(h, QStringLiteral("UPDATE KOLVA_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = :N WHERE SEQUENCIAL_CONTA_CORRENTE = :C"),
           {bind("N", numero), bind("C", conta)});
  Select(h,
         QStringLiteral("UPDATE KOLVA_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = :N, CODIGO_BANCO = NVL(CODIGO_BANCO, :B) "
                        "WHERE SEQUENCIAL_TITULO_RECEBER = :T"),
         {bind("N", Variant(QString::number(static_cast<qint64>(proximo)))), bind("B", banco), bind("T", titulo)});
}

// --- Complementary and substitute titles ----------------------------------------------------------


// A new title born of the source's slip, for what the source still has to receive: the value option
// "VT" takes the updated value, "VA" the open one (both at today). "C" complements a partly received
// source, "S" substitutes it; either way the conversion that links them settles the source for its
// open amount, so the remaining value is owed once, on the new title. The new title is linked as the
// destination of the conversion (ORIGEM "B"). Its fine and daily interest follow the source's: a
// percentage as it is, an amount in proportion to the new title's value. Its arguments: source,
// number, ledger account, collection species, bank, account, due date, process and value option.
void geraTituloComplementar(sqlite3* h, std::vector<Variant>& a) {
  const Variant origem = a[0];
  const QString processo = a[7].toString().trimmed().toUpper();
  const QString opcao = a[8].toString().trimmed().toUpper();
  const auto t = firstRow(Select(h,
                                 QStringLiteral("SELECT DATA_BAIXA, VALOR, MULTA, MORA_DIARIA FROM KOLVA_FIN.TITULO_RECEBER "
                                                "WHERE SEQUENCIAL_TITULO_RECEBER = :T"),
                                 {bind("T", origem)}));
  if (t.empty()) erro(QStringLiteral("Título a receber %1 não encontrado.").arg(origem.toString()));
  if (!t[0].isNull()) erro(QStringLiteral("O título %1 já está liquidado.").arg(origem.toString()));
  const Variant hojeV = Variant::fromDateTime(hoje(h));
  const Decimal abertoV = ValorAbertoReceber(h, origem, hojeV);
  const Decimal atualizado =
      Dec(first(Select(h, QStringLiteral("SELECT KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(:T, :D) FROM DUAL"),
                       {bind("T", origem), bind("D", hojeV)})));
  const Decimal valor = Centavos(opcao == QStringLiteral("VT") ? atualizado : abertoV);
  if (valor <= 0) erro(QStringLiteral("Não há valor a gerar para o título %1.").arg(origem.toString()));
  const Decimal valorOrigem = Dec(t[1]);
  auto proporcional = [&](const Variant& v) {
    if (v.isNull() || valorOrigem <= 0) return v;
    return Variant(db::adapter::DecimalToDouble(db::adapter::RoundDecimal(Dec(v) * valor / valorOrigem, 4)));
  };
  const Variant multa = configuracao(h, "CALCULO_MULTA") == QStringLiteral("METODO_C") ? proporcional(t[2]) : t[2];
  const Variant mora = configuracao(h, "CALCULO_MORA") == QStringLiteral("METODO_C") ? t[3] : proporcional(t[3]);
  const Variant novo = nextval(h, "KOLVA_FIN.SQ_TITULO_RECEBER");
  Select(h,
         QStringLiteral(
             "INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
             "CODIGO_CLIENTE, CODIGO_CLIENTE_EMITENTE, CODIGO_REPRESENTANTE, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, "
             "SEQUENCIAL_ESPECIE_TITULO, ID_ESPECIE_COBRANCA, CODIGO_INDICE, DATA_EMISSAO, "
             "DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, MULTA, MORA_DIARIA, DESCONTO, ABATIMENTO, DESPESAS, "
             "VALOR_RECEBIDO, ORIGEM, MANUAL, CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE, BANCO_CORRESPONDENTE, "
             "SEQ_CONTA_CORRESPONDENTE, SITUACAO_APROVACAO, VALOR_FECHAMENTO_CAMBIO, NUMERO_TITULO_BANCO) "
             "SELECT :N, :NUMERO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, CODIGO_CLIENTE_EMITENTE, "
             "CODIGO_REPRESENTANTE, NVL(:EMPENHO, CODIGO_EMPENHO), CODIGO_OBJETO_CUSTO, SEQUENCIAL_ESPECIE_TITULO, "
             "NVL(:ESPECIE, ID_ESPECIE_COBRANCA), CODIGO_INDICE, TRUNC(SYSDATE), TRUNC(:VENCIMENTO), TRUNC(:VENCIMENTO), :VALOR, "
             ":MULTA, :MORA, 0, 0, 0, 0, 'O', 0, NVL(:BANCO, CODIGO_BANCO), NVL(:CONTA, SEQUENCIAL_CONTA_CORRENTE), "
             "BANCO_CORRESPONDENTE, SEQ_CONTA_CORRESPONDENTE, 'A', VALOR_FECHAMENTO_CAMBIO, '.' "
             "FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T"),
         {bind("N", novo), bind("NUMERO", a[1]), bind("EMPENHO", a[2]), bind("ESPECIE", a[3]), bind("BANCO", a[4]),
          bind("CONTA", a[5]), bind("VENCIMENTO", a[6].isNull() ? hojeV : a[6]), bind("VALOR", Dinheiro(valor)), bind("MULTA", multa),
          bind("MORA", mora), bind("T", origem)});
  const Variant conversao = nextval(h, "KOLVA_FIN.SQ_CONVERSAO_TITULO_RECEBER");
  Select(h,
         QStringLiteral("INSERT INTO KOLVA_FIN.CONVERSAO_TITULO_RECEBER (SEQUENCIAL_CONVERSAO, DATA, CODIGO_CLIENTE) "
                        "SELECT :C, TRUNC(SYSDATE), CODIGO_CLIENTE FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T"),
         {bind("C", conversao), bind("T", origem)});
  const QString item = QStringLiteral(
      "INSERT INTO KOLVA_FIN.ITEM_CONVERSAO_RECEBER (SEQUENCIAL_ITEM_CONVERSAO, SEQUENCIAL_CONVERSAO, SEQUENCIAL_TITULO_ORIGEM, "
      "SEQUENCIAL_TITULO_DESTINO, ORIGEM) VALUES (KOLVA_FIN.SQ_ITEM_CONVERSAO_RECEBER.NEXTVAL, :C, :O, :D, :ORIGEM)");
  Select(h, item, {bind("C", conversao), bind("O", origem), bind("D", Variant()), bind("ORIGEM", Variant(processo == "C" ? "C" : "S"))});
  Select(h, item, {bind("C", conversao), bind("O", Variant()), bind("D", novo), bind("ORIGEM", Variant("B"))});
}

// Undoes the complementary or substitute titles of a source title: the conversions that link them
// go (the database then re-opens a substituted source and deletes the new titles).
void excluiTituloComplementar(sqlite3* h, std::vector<Variant>& a) {
  const QString conversoes = QStringLiteral(
      "SELECT DISTINCT I.SEQUENCIAL_CONVERSAO FROM KOLVA_FIN.ITEM_CONVERSAO_RECEBER I "
      "WHERE I.SEQUENCIAL_TITULO_ORIGEM = :T AND EXISTS (SELECT 1 FROM KOLVA_FIN.ITEM_CONVERSAO_RECEBER D "
      "WHERE D.SEQUENCIAL_CONVERSAO = I.SEQUENCIAL_CONVERSAO AND D.ORIGEM = 'B')");
  const auto rs = Select(h, conversoes, {bind("T", a[0])});
  for (const auto& row : rs.rows) {
    const auto boletos = first(Select(h,
                                      QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER_BOLETO B, KOLVA_FIN.ITEM_CONVERSAO_RECEBER D "
                                                     "WHERE B.SEQUENCIAL_TITULO_RECEBER = D.SEQUENCIAL_TITULO_DESTINO "
                                                     "AND D.SEQUENCIAL_CONVERSAO = :C"),
                                      {bind("C", row[0])}));
    if (boletos.toInt() > 0) erro(QStringLiteral("Operação não permitida o boleto já foi impresso!"));
    Select(h, QStringLiteral("DELETE FROM KOLVA_FIN.ITEM_CONVERSAO_RECEBER WHERE SEQUENCIAL_CONVERSAO = :C"), {bind("C", row[0])});
    Select(h, QStringLiteral("DELETE FROM KOLVA_FIN.CONVERSAO_TITULO_RECEBER WHERE SEQUENCIAL_CONVERSAO = :C"), {bind("C", row[0])});
  }
}

// --- Cheques --------------------------------------------------------------------------------------

// A cheque is open until its due date, and again once it came back unpaid.
Variant chequeAberto(sqlite3* h, const Args& a) {
  const auto c = firstRow(Select(
      h, QStringLiteral("SELECT VALOR, VENCIMENTO, DATA_DEVOLUCAO FROM KOLVA_FIN.CHEQUE_PRE WHERE SEQUENCIAL_CHEQUE_PRE = :C"),
      {bind("C", a[0])}));
  if (c.empty()) return Variant(0.0);
  const double base = a.size() > 1 && !a[1].isNull() ? std::floor(a[1].toFloat()) : hoje(h);
  const bool aberto = !c[2].isNull() || c[1].isNull() || std::floor(c[1].toFloat()) >= base;
  return aberto ? Dinheiro(Dec(c[0])) : Variant(0.0);
}

// Cancels the receipts paid with a cheque (the titles are open again) and deletes the cheque;
// a cheque sent to custody stays.
void excluiCheque(sqlite3* h, std::vector<Variant>& a) {
  const Variant cheque = a[0];
  if (first(Select(h, QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.CUSTODIA_CHEQUE_ITEM WHERE SEQUENCIAL_CHEQUE_PRE = :C"),
                   {bind("C", cheque)}))
          .toInt() > 0)
    erro(QStringLiteral("O cheque %1 está em custódia e não pode ser excluído.").arg(cheque.toString()));
  Select(h,
         QStringLiteral("DELETE FROM KOLVA_FIN.RECEBIMENTO_TITULO_CHEQUE WHERE ID_RECEBIMENTO_TITULO_CHEQUE IN "
                        "(SELECT L.ID_RECEBIMENTO_TITULO_CHEQUE FROM KOLVA_FIN.LINK_RECEBIMENTO_CHEQUE L WHERE L.SEQUENCIAL_CHEQUE_PRE = :C)"),
         {bind("C", cheque)});
  Select(h, QStringLiteral("DELETE FROM KOLVA_FIN.LINK_RECEBIMENTO_CHEQUE WHERE SEQUENCIAL_CHEQUE_PRE = :C"), {bind("C", cheque)});
  Select(h, QStringLiteral("DELETE FROM KOLVA_FIN.CHEQUE_PRE WHERE SEQUENCIAL_CHEQUE_PRE = :C"), {bind("C", cheque)});
}

// --- Remittances ----------------------------------------------------------------------------------

// The beneficiary code of a bank's files: its digits, padded with zeros to the bank's width.
Variant formataCodigoCedente(sqlite3*, const Args& a) {
  QString digitos = a[1].toString();
  digitos.remove(QRegularExpression(QStringLiteral("[^0-9]")));
  int largura = 0;
  switch (a[0].isNull() ? 0 : a[0].toInt()) {
    case 1: case 33: case 104: case 237: largura = 8; break;
    case 341: largura = 6; break;
    case 756: largura = 7; break;
    default: largura = 0;
  }
  if (digitos.size() < largura) digitos = digitos.rightJustified(largura, QLatin1Char('0'));
  return Variant(digitos);
}

// --- Credit bureau --------------------------------------------------------------------------------

// A temporary title for the slip of a credit-bureau item (once: an item that has one keeps it).
Variant geraBoletoPefin(sqlite3* h, const Args& a) {
  const auto i = firstRow(Select(h,
                                 QStringLiteral("SELECT SEQUENCIAL_TITULO_GERADO, CODIGO_EMPRESA, CODIGO_CLIENTE, DATA_EMISSAO, "
                                                "DATA_VENCIMENTO, VALOR_BOLETO, ID_ESPECIE_COBRANCA, NUMERO_TITULO "
                                                "FROM KOLVA_FIN.SERASA_PEFIN_ITEM WHERE ID_SERASA_PEFIN_ITEM = :I"),
                                 {bind("I", a[0])}));
  if (i.empty()) erro(QStringLiteral("Item %1 da negativação não encontrado.").arg(a[0].toString()));
  if (!i[0].isNull()) return i[0];
  const Variant novo = nextval(h, "KOLVA_FIN.SQ_TITULO_RECEBER");
  Select(h,
         QStringLiteral("INSERT INTO KOLVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, CODIGO_EMPRESA, "
                        "CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, ID_ESPECIE_COBRANCA, CODIGO_INDICE, DATA_EMISSAO, "
                        "DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, MULTA, MORA_DIARIA, DESCONTO, ABATIMENTO, DESPESAS, "
                        "VALOR_RECEBIDO, ORIGEM, MANUAL, SITUACAO_APROVACAO, NUMERO_TITULO_BANCO) "
                        "VALUES (:N, NVL(:NUMERO, 'PEFIN-' || :I), :E, :E, :C, :ESPECIE, 1, NVL(TRUNC(:EMISSAO), TRUNC(SYSDATE)), "
                        "TRUNC(:VENC), TRUNC(:VENC), :VALOR, 0, 0, 0, 0, 0, 0, 'D', 0, 'A', '.')"),
         {bind("N", novo), bind("NUMERO", i[7]), bind("I", a[0]), bind("E", i[1]), bind("C", i[2]), bind("ESPECIE", i[6]),
          bind("EMISSAO", i[3]), bind("VENC", i[4]), bind("VALOR", i[5])});
  Select(h, QStringLiteral("UPDATE KOLVA_FIN.SERASA_PEFIN_ITEM SET SEQUENCIAL_TITULO_GERADO = :N WHERE ID_SERASA_PEFIN_ITEM = :I"),
         {bind("N", novo), bind("I", a[0])});
  return novo;
}

// --- Descriptions and the title's slip data -------------------------------------------------------

Variant descricaoTitulo(sqlite3* h, const Args& a) {
  return first(Select(h,
                      QStringLiteral("SELECT NVL(C.RAZAO_SOCIAL, E.DESCRICAO) FROM KOLVA_FIN.TITULO_RECEBER T, KOLVA_FIN.CLIENTE C, "
                                     "KOLVA_GER.EMPENHO E WHERE C.CODIGO_CLIENTE (+) = T.CODIGO_CLIENTE "
                                     "AND E.CODIGO_EMPENHO (+) = T.CODIGO_EMPENHO AND T.SEQUENCIAL_TITULO_RECEBER = :T"),
                      {bind("T", a[0])}));
}

// The instalment of a title's number: the digits after the company's separator, three wide.
Variant parcela(sqlite3* h, const Args& a) {
  const auto t = firstRow(Select(h,
                                 QStringLiteral("SELECT T.NUMERO_TITULO, NVL(P.SEPARADOR_SUFIXO_PARCELA, '-') "
                                                "FROM KOLVA_FIN.TITULO_RECEBER T, KOLVA_FIN.PARAMETROS P "
                                                "WHERE P.CODIGO_EMPRESA (+) = T.CODIGO_EMPRESA AND T.SEQUENCIAL_TITULO_RECEBER = :T"),
                                 {bind("T", a[0])}));
  if (t.empty()) return Variant();
  const QString numero = t[0].toString();
  const int pos = numero.lastIndexOf(t[1].toString());
  QString sufixo = pos >= 0 ? numero.mid(pos + t[1].toString().size()) : QString();
  sufixo.remove(QRegularExpression(QStringLiteral("[^0-9]")));
  if (sufixo.isEmpty()) sufixo = QStringLiteral("1");
  return Variant(sufixo.right(3).rightJustified(3, QLatin1Char('0')));
}

// The title's value converted at a date: the amount at the index rate of that date (the exchange
// closing when the index has no rate) plus the recorded exchange gain or loss.
Variant valorLucroPerda(sqlite3* h, const Args& a) {
  const auto t = firstRow(Select(h,
                                 QStringLiteral("SELECT VALOR, CODIGO_INDICE, VALOR_FECHAMENTO_CAMBIO, VALOR_LUCRO_PERDA "
                                                "FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T"),
                                 {bind("T", a[0])}));
  if (t.empty()) return Variant();
  Decimal taxa = Dec(t[2]) == 0 ? Decimal(1) : Dec(t[2]);
  try {
    const Variant v = first(Select(h, QStringLiteral("SELECT KOLVA_FIN.VALOR_INDICE(:I, :D) FROM DUAL"), {bind("I", t[1]), bind("D", a[1])}));
    if (!v.isNull() && Dec(v) != 0) taxa = Dec(v);
  } catch (const rtl::EDatabaseError&) {
  }
  return Dinheiro(Dec(t[0]) * taxa + Dec(t[3]));
}

}  // namespace

void RegisterReceber(sqlite3* h) {
  using db::server::RegisterFunction;
  using db::server::RegisterProcedure;
  const QString rec = QStringLiteral("KOLVA_FIN.PKG_TITULO_RECEBER.");
  auto in = [](const char* nome, ColumnType tipo = ColumnType::Unknown) {
    return ProcParam{QString::fromLatin1(nome), Dir::In, tipo};
  };

  RegisterFunction(h, rec + "FORMATANUMEROTITULORECEBER", 5, ColumnType::String, formataNumeroTitulo);
  RegisterProcedure(h, rec + "GERANOSSONUMERO", {in("P_SEQUENCIAL_TITULO_RECEBER", ColumnType::Integer)}, geraNossoNumero);
  RegisterProcedure(h, rec + "GERA_TITULO_COMPLEMENTAR",
                    {in("P_SEQUENCIAL_TITULO_RECEBER", ColumnType::Integer), in("P_NUMERO_TITULO", ColumnType::String),
                     in("P_CODIGO_EMPENHO", ColumnType::Integer), in("P_SEQUENCIAL_ESPECIE_TITULO", ColumnType::Integer),
                     in("P_CODIGO_BANCO", ColumnType::Integer), in("P_SEQUENCIAL_CONTA_CORRENTE", ColumnType::Integer),
                     in("P_DATA_VENCIMENTO", ColumnType::DateTime), in("P_ORIGEM_PROCESSO", ColumnType::String),
                     in("P_OPCAO_VALOR", ColumnType::String)},
                    geraTituloComplementar);
  RegisterProcedure(h, rec + "EXCLUI_TITULO_COMPLEMENTAR", {in("P_SEQUENCIAL_TITULO_RECEBER", ColumnType::Integer)},
                    excluiTituloComplementar);
  // 1 when the title carries an instruction that withdraws it from the bank.
  RegisterFunction(h, rec + "POSSUI_RETIRADA_BANCO", 1, ColumnType::Integer, [](sqlite3* hh, const Args& a) -> Variant {
    const Variant n = first(Select(hh,
                                   QStringLiteral("SELECT COUNT(*) FROM KOLVA_FIN.INSTRUCAO_TITULO I, KOLVA_FIN.INSTRUCAO_COBRANCA C "
                                                  "WHERE C.CODIGO_INSTRUCAO_COBRANCA = I.CODIGO_INSTRUCAO_COBRANCA "
                                                  "AND C.RETIRADA_BANCO = 1 AND I.SEQUENCIAL_TITULO_RECEBER = :T"),
                                   {bind("T", a[0])}));
    return Variant(n.toInt() > 0 ? 1 : 0);
  });
  // The accounting transaction of the title's settlement kind, or of the first kind of that letter.
  RegisterFunction(h, rec + "CODIGO_TRANSACAO", 2, ColumnType::Integer, [](sqlite3* hh, const Args& a) -> Variant {
    return first(Select(hh,
                        QStringLiteral("SELECT MIN(X.ID_TRANSACAO_LIQUIDACAO) FROM KOLVA_FIN.TRANSACAO_TIPO_BAIXA X, KOLVA_FIN.TIPO_BAIXA B "
                                       "WHERE B.CODIGO_TIPO_BAIXA = X.CODIGO_TIPO_BAIXA AND B.TIPO = :TIPO "
                                       "AND (B.CODIGO_TIPO_BAIXA = (SELECT T.CODIGO_TIPO_BAIXA FROM KOLVA_FIN.TITULO_RECEBER T "
                                       "WHERE T.SEQUENCIAL_TITULO_RECEBER = :T) OR NOT EXISTS (SELECT 1 FROM KOLVA_FIN.TITULO_RECEBER T, "
                                       "KOLVA_FIN.TIPO_BAIXA TB WHERE TB.CODIGO_TIPO_BAIXA = T.CODIGO_TIPO_BAIXA AND TB.TIPO = :TIPO "
                                       "AND T.SEQUENCIAL_TITULO_RECEBER = :T))"),
                        {bind("T", a[0]), bind("TIPO", a[1])}));
  });

  // Rights of collection instructions and settlement kinds.
  RegisterFunction(h, QStringLiteral("KOLVA_FIN.PKG_INSTRUCAO_COBRANCA.PERMISSAO_USUARIO"), 1, ColumnType::Integer,
                   [](sqlite3* hh, const Args& a) -> Variant {
                     if (a[0].isNull()) return Variant(0);
                     if (SessionOf(hh).deniedInstructions.count(a[0].toInt())) return Variant(0);
                     return Variant(liberadoParaUsuario(hh, QStringLiteral("KOLVA_FIN.INSTRUCAO_COBRANCA_USUARIO"),
                                                        QStringLiteral("CODIGO_INSTRUCAO_COBRANCA"), a[0])
                                        ? 1
                                        : 0);
                   });
  RegisterFunction(h, QStringLiteral("KOLVA_FIN.PKG_TIPO_BAIXA.PERMISSAO_USUARIO"), 1, ColumnType::Integer,
                   [](sqlite3* hh, const Args& a) -> Variant {
                     if (a[0].isNull()) return Variant(0);
                     return Variant(liberadoParaUsuario(hh, QStringLiteral("KOLVA_FIN.TIPO_BAIXA_USUARIO"),
                                                        QStringLiteral("CODIGO_TIPO_BAIXA"), a[0])
                                        ? 1
                                        : 0);
                   });
  // An account may take a kind's receipts when the kind lists no accounts or lists it.
  RegisterFunction(h, QStringLiteral("KOLVA_FIN.PKG_TIPO_BAIXA.PERMISSAO_CONTA_CORRENTE"), 2, ColumnType::Integer,
                   [](sqlite3* hh, const Args& a) -> Variant {
                     if (a[0].isNull() || a[1].isNull()) return Variant(0);
                     const auto row = firstRow(Select(
                         hh,
                         QStringLiteral("SELECT COUNT(*), NVL(SUM(DECODE(SEQUENCIAL_CONTA_CORRENTE, :C, 1, 0)), 0) "
                                        "FROM KOLVA_FIN.TIPO_BAIXA_CONTA_CORRENTE WHERE CODIGO_TIPO_BAIXA = :T"),
                         {bind("T", a[0]), bind("C", a[1])}));
                     return Variant(row.empty() || row[0].toInt() == 0 || row[1].toInt() > 0 ? 1 : 0);
                   });

  // Cheques.
  RegisterFunction(h, QStringLiteral("KOLVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO"), 1, ColumnType::Float, chequeAberto);
  RegisterFunction(h, QStringLiteral("KOLVA_FIN.PKG_CHEQUE_PRE.VALOR_ABERTO"), 2, ColumnType::Float, chequeAberto);
  RegisterProcedure(h, QStringLiteral("KOLVA_FIN.PKG_CHEQUE_PRE.EXCLUIR"), {in("P_SEQUENCIAL_CHEQUE_PRE", ColumnType::Integer)},
                    excluiCheque);

  // Clients: the value of a client's orders not yet invoiced nor cancelled in a company, the order
  // being typed left out (0 when the sales schema cannot say).
  RegisterFunction(h, QStringLiteral("KOLVA_FIN.PKG_CLIENTE.PEDIDOS_PENDENTES"), 3, ColumnType::Float,
                   [](sqlite3* hh, const Args& a) -> Variant {
                     try {
                       const Variant v = first(Select(
                           hh,
                           QStringLiteral("SELECT NVL(SUM(I.QUANTIDADE * I.VALOR_UNITARIO), 0) FROM KOLVA_VEN.PEDIDO P, "
                                          "KOLVA_VEN.ITEM_PEDIDO I WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO "
                                          "AND P.CODIGO_CLIENTE = :C AND P.CODIGO_EMPRESA = :E AND P.SEQUENCIAL_PEDIDO <> NVL(:P, 0) "
                                          "AND NVL(P.SITUACAO, 'A') NOT IN ('F', 'C')"),
                           {bind("C", a[0]), bind("E", a[1]), bind("P", a[2])}));
                       return Variant(v.isNull() ? 0.0 : v.toFloat());
                     } catch (const rtl::EDatabaseError&) {
                       return Variant(0.0);
                     }
                   });

  RegisterFunction(h, QStringLiteral("KOLVA_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE"), 2, ColumnType::String, formataCodigoCedente);
  RegisterFunction(h, QStringLiteral("KOLVA_FIN.PKG_SERASA_PEFIN_ITEM.GERA_BOLETO_PEFIN"), 1, ColumnType::Integer, geraBoletoPefin);

  // The business-day due date: a due date on a Saturday or Sunday moves to the Monday after.
  RegisterFunction(h, QStringLiteral("KOLVA_FIN.PKG_FINANCEIRO.VENCIMENTO_PRORROGADO"), 2, ColumnType::DateTime,
                   [](sqlite3*, const Args& a) -> Variant {
                     if (a[1].isNull()) return Variant();
                     double d = std::floor(a[1].toFloat());
                     // Day 0 (30/12/1899) was a Saturday.
                     const long long resto = ((static_cast<long long>(d) % 7) + 7) % 7;
                     if (resto == 0) d += 2;
                     else if (resto == 1) d += 1;
                     return Variant::fromDateTime(d);
                   });

  RegisterFunction(h, QStringLiteral("KOLVA_FIN.DESCRICAO_TITULO_RECEBER"), 1, ColumnType::String, descricaoTitulo);
  RegisterFunction(h, QStringLiteral("KOLVA_FIN.DESCRICAO_REPRESENTANTE"), 1, ColumnType::String, [](sqlite3* hh, const Args& a) {
    return first(Select(hh, QStringLiteral("SELECT RAZAO_SOCIAL FROM KOLVA_FIN.REPRESENTANTE WHERE CODIGO_REPRESENTANTE = :R"),
                        {bind("R", a[0])}));
  });
  RegisterFunction(h, QStringLiteral("KOLVA_FIN.PARCELA"), 1, ColumnType::String, parcela);
  // The portfolio that collects a title now: its collection species' portfolio.
  RegisterFunction(h, QStringLiteral("KOLVA_FIN.CARTEIRA_ATUAL"), 1, ColumnType::Integer, [](sqlite3* hh, const Args& a) {
    return first(Select(hh,
                        QStringLiteral("SELECT E.CODIGO_CARTEIRA FROM KOLVA_FIN.TITULO_RECEBER T, KOLVA_FIN.ESPECIE_COBRANCA E "
                                       "WHERE E.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA AND T.SEQUENCIAL_TITULO_RECEBER = :T"),
                        {bind("T", a[0])}));
  });
  RegisterFunction(h, QStringLiteral("KOLVA_FIN.VALOR_TITULO_LUCRO_PERDA"), 2, ColumnType::Float, valorLucroPerda);
}

}  // namespace erpdb::detail
