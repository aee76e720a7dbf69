// The title window's read-only history tabs: the settlements of the title ("Histórico Recebimento"),
// the bordero that negotiated it ("Negociação"), the conversions it took part in ("Conversão"), the
// agents' commissions ("Comissão") and the cancelled settlements ("Hist. Cancelamento Baixa").
#include "core/u_kolva.h"
#include "core/u_kolva_janelas.h"
#include "platform/ui/dialogs.h"
#include "receivables/u_titulo_receber_novo.h"
#include "receivables/u_titulo_receber_novo_detalhe.h"

namespace {

// Keeps the SQL behind a title's history as constants and ties it to queries, data sources and
// read-only controls. CriaAbasHistorico does the wiring and opens nothing; the Abre methods then
// bind the title's key and open the queries, whose AfterOpen handlers set number formats and
// indicators. The commission and cancellation queries take their key from the list's data source
// instead. Conversion keys travel from one query to the next through the table CLAUSULA_IN, and
// recebidoDaBaixa_ holds a sum that lasts until the settlements are opened again.
const char* const kDinheiro = "##,###,##0.00";

// The settlements of a title: bank and cash receipts, cheque receipts, invoice receipts, invoice
// receipts awaiting approval, and the title's own settlement when no receipt records it.
const char* const kBaixas =
    "SELECT /*PRG #4050*/ R.DATA, NVL(M.DATA, R.DATA) DATA_LIQUIDACAO, R.CODIGO_TIPO_BAIXA TIPO_BAIXA,\n"
    "       TB.DESCRICAO DESCRICAO_BAIXA, M.CODIGO_ESPECIE_MOVIMENTO ESPECIE, NVL(M.DOCUMENTO, '0') DOCUMENTO,\n"
    "       NVL(AG.CODIGO_BANCO, 0) BANCO, AG.CODIGO_AGENCIA AGENCIA, NVL(CC.NUMERO_CONTA, '0') CONTA,\n"
    "       R.VALOR_BRUTO VALOR, R.ACRESCIMO1 + R.ACRESCIMO2 ACRESCIMOS, R.DESCONTO1 + R.DESCONTO2 DESCONTOS,\n"
    "       R.VALOR_LIQUIDO, R.USUARIO, R.DATA_CRIACAO,\n"
    "       KOLVA_FIN.PKG_TITULO_RECEBER.CODIGO_TRANSACAO(R.SEQUENCIAL_TITULO_RECEBER, TB.TIPO) ID_TRANSACAO_LIQUIDACAO,\n"
    "       I.CIFRA, R.VALOR_COTACAO, NULL NUMERO_COMPROVANTE_RETENCAO, NULL DATA_PAGAMENTO, NULL NUMERO_FATURA,\n"
    "       NULL OBSERVACAO, 'Aprovação' SITUACAO\n"
    "  FROM KOLVA_FIN.RECEBIMENTO_TITULO R, KOLVA_FIN.TIPO_BAIXA TB, KOLVA_FIN.INDICE I, KOLVA_FIN.MOVIMENTO_BANCARIO M,\n"
    "       KOLVA_FIN.CONTA_CORRENTE CC, KOLVA_FIN.AGENCIA AG\n"
    " WHERE R.SEQUENCIAL_TITULO_RECEBER = :sequencial\n"
    "   AND TB.CODIGO_TIPO_BAIXA (+) = R.CODIGO_TIPO_BAIXA\n"
    "   AND I.CODIGO_INDICE (+) = R.MOEDA_RECEBIMENTO\n"
    "   AND M.SEQUENCIAL_MOVIMENTO_BANCARIO (+) = R.SEQUENCIAL_MOVIMENTO_BANCARIO\n"
    "   AND CC.SEQUENCIAL_CONTA_CORRENTE (+) = M.SEQUENCIAL_CONTA_CORRENTE\n"
    "   AND AG.SEQUENCIAL_AGENCIA (+) = CC.SEQUENCIAL_AGENCIA\n"
    "UNION ALL\n"
    "SELECT RC.DATA, NULL, RC.CODIGO_TIPO_BAIXA, TB.DESCRICAO, 'PRE', CP.NUMERO_CHEQUE, CP.CODIGO_BANCO, CP.CODIGO_AGENCIA,\n"
    "       CP.NUMERO_CONTA, RC.VALOR_BRUTO, RC.ACRESCIMO1 + RC.ACRESCIMO2, RC.DESCONTO1 + RC.DESCONTO2, RC.VALOR_LIQUIDO,\n"
    "       RC.USUARIO, RC.DATA_CRIACAO, NVL(TE.ID_TRANSACAO_LIQUIDACAO, TT.ID_TRANSACAO_LIQUIDACAO), I.CIFRA, NULL,\n"
    "       NULL, NULL, NULL, NULL, 'Aprovação'\n"
    "  FROM KOLVA_FIN.RECEBIMENTO_TITULO_CHEQUE RC, KOLVA_FIN.LINK_RECEBIMENTO_CHEQUE L, KOLVA_FIN.CHEQUE_PRE CP,\n"
    "       KOLVA_FIN.TITULO_RECEBER T, KOLVA_FIN.TIPO_BAIXA TB, KOLVA_FIN.TRANSACAO_BAIXAS_EFETUADAS TE,\n"
    "       KOLVA_FIN.TRANSACAO_TIPO_BAIXA TT, KOLVA_FIN.INDICE I\n"
    " WHERE RC.SEQUENCIAL_TITULO_RECEBER = :sequencial\n"
    "   AND L.ID_RECEBIMENTO_TITULO_CHEQUE = RC.ID_RECEBIMENTO_TITULO_CHEQUE\n"
    "   AND CP.SEQUENCIAL_CHEQUE_PRE = L.SEQUENCIAL_CHEQUE_PRE\n"
    "   AND T.SEQUENCIAL_TITULO_RECEBER = RC.SEQUENCIAL_TITULO_RECEBER\n"
    "   AND TB.CODIGO_TIPO_BAIXA (+) = RC.CODIGO_TIPO_BAIXA\n"
    "   AND TE.ID_RECEBIMENTO_TITULO_CHEQUE (+) = RC.ID_RECEBIMENTO_TITULO_CHEQUE\n"
    "   AND TT.CODIGO_TIPO_BAIXA (+) = RC.CODIGO_TIPO_BAIXA\n"
    "   AND I.CODIGO_INDICE (+) = T.CODIGO_INDICE\n"
    "UNION ALL\n"
    "SELECT RF.DATA, RF.DATA, RF.CODIGO_TIPO_BAIXA, TB.DESCRICAO, 'FAT', T.NUMERO_TITULO, 0, NULL, '0', RF.VALOR_BRUTO,\n"
    "       NVL(RF.ACRESCIMO1, 0) + NVL(RF.ACRESCIMO2, 0), NVL(RF.DESCONTO1, 0) + NVL(RF.DESCONTO2, 0), RF.VALOR_LIQUIDO,\n"
    "       RF.USUARIO, RF.DATA_CRIACAO, KOLVA_FIN.PKG_TITULO_RECEBER.CODIGO_TRANSACAO(RF.SEQUENCIAL_TITULO_RECEBER, TB.TIPO),\n"
    "       (SELECT IX.CIFRA FROM KOLVA_FIN.INDICE IX\n"
    "         WHERE IX.CODIGO_INDICE = CASE WHEN T.CODIGO_INDICE = CK.MOEDA_ESTRANGEIRA2 THEN CK.MOEDA_ESTRANGEIRA2\n"
    "                                       WHEN T.CODIGO_INDICE = CK.MOEDA_ESTRANGEIRA1 THEN CK.MOEDA_ESTRANGEIRA1\n"
    "                                       ELSE CK.MOEDA_NACIONAL END),\n"
    "       RF.VALOR_COTACAO, RF.NUMERO_COMPROVANTE_RETENCAO, RF.DATA_PAGAMENTO, RF.NUMERO_FATURA,\n"
    "       SUBSTR(RF.OBSERVACAO, 1, 240), 'Aprovação'\n"
    "  FROM KOLVA_FIN.RECEBIMENTO_FATURA RF, KOLVA_FIN.TITULO_RECEBER T, KOLVA_FIN.TIPO_BAIXA TB,\n"
    "       (SELECT MAX(MOEDA_NACIONAL) MOEDA_NACIONAL, MAX(MOEDA_ESTRANGEIRA1) MOEDA_ESTRANGEIRA1,\n"
    "               MAX(MOEDA_ESTRANGEIRA2) MOEDA_ESTRANGEIRA2 FROM KOLVA.CONFIG_KOLVA) CK\n"
    " WHERE RF.SEQUENCIAL_TITULO_RECEBER = :sequencial\n"
    "   AND T.SEQUENCIAL_TITULO_RECEBER = RF.SEQUENCIAL_TITULO_RECEBER\n"
    "   AND TB.CODIGO_TIPO_BAIXA (+) = RF.CODIGO_TIPO_BAIXA\n"
    "UNION ALL\n"
    "SELECT RW.DATA, RW.DATA, RW.CODIGO_TIPO_BAIXA, TB.DESCRICAO, 'FAT', T.NUMERO_TITULO, 0, NULL, '0', RW.VALOR_BRUTO,\n"
    "       NVL(RW.ACRESCIMO1, 0) + NVL(RW.ACRESCIMO2, 0), NVL(RW.DESCONTO1, 0) + NVL(RW.DESCONTO2, 0), RW.VALOR_LIQUIDO,\n"
    "       RW.USUARIO, RW.DATA_CRIACAO, KOLVA_FIN.PKG_TITULO_RECEBER.CODIGO_TRANSACAO(RW.SEQUENCIAL_TITULO_RECEBER, TB.TIPO),\n"
    "       (SELECT IX.CIFRA FROM KOLVA_FIN.INDICE IX\n"
    "         WHERE IX.CODIGO_INDICE = CASE WHEN T.CODIGO_INDICE = CK.MOEDA_ESTRANGEIRA2 THEN CK.MOEDA_ESTRANGEIRA2\n"
    "                                       WHEN T.CODIGO_INDICE = CK.MOEDA_ESTRANGEIRA1 THEN CK.MOEDA_ESTRANGEIRA1\n"
    "                                       ELSE CK.MOEDA_NACIONAL END),\n"
    "       RW.VALOR_COTACAO, RW.NUMERO_COMPROVANTE_RETENCAO, RW.DATA_PAGAMENTO, RW.NUMERO_FATURA,\n"
    "       SUBSTR(RW.OBSERVACAO, 1, 240), 'Aguardando Aprovação'\n"
    "  FROM KOLVA_GER.RECEBIMENTO_FATURA_WF RW, KOLVA_FIN.TITULO_RECEBER T, KOLVA_FIN.TIPO_BAIXA TB,\n"
    "       (SELECT MAX(MOEDA_NACIONAL) MOEDA_NACIONAL, MAX(MOEDA_ESTRANGEIRA1) MOEDA_ESTRANGEIRA1,\n"
    "               MAX(MOEDA_ESTRANGEIRA2) MOEDA_ESTRANGEIRA2 FROM KOLVA.CONFIG_KOLVA) CK\n"
    " WHERE RW.SEQUENCIAL_TITULO_RECEBER = :sequencial\n"
    "   AND RW.SITUACAO = 'P'\n"
    "   AND T.SEQUENCIAL_TITULO_RECEBER = RW.SEQUENCIAL_TITULO_RECEBER\n"
    "   AND TB.CODIGO_TIPO_BAIXA (+) = RW.CODIGO_TIPO_BAIXA\n"
    "UNION ALL\n"
    "SELECT T.DATA_BAIXA, T.DATA_BAIXA, T.CODIGO_TIPO_BAIXA, TB.DESCRICAO, 'BAI', T.NUMERO_TITULO, 0, NULL, '0', T.VALOR, 0, 0,\n"
    "       T.VALOR_RECEBIDO, T.USUARIO_BAIXA, T.DATA_BAIXA,\n"
    "       KOLVA_FIN.PKG_TITULO_RECEBER.CODIGO_TRANSACAO(T.SEQUENCIAL_TITULO_RECEBER, TB.TIPO), I.CIFRA, 0, NULL, NULL, NULL,\n"
    "       NULL, 'Aprovação'\n"
    "  FROM KOLVA_FIN.TITULO_RECEBER T, KOLVA_FIN.TIPO_BAIXA TB, KOLVA_FIN.INDICE I\n"
    " WHERE T.SEQUENCIAL_TITULO_RECEBER = :sequencial\n"
    "   AND T.DATA_BAIXA IS NOT NULL\n"
    "   AND TB.CODIGO_TIPO_BAIXA (+) = T.CODIGO_TIPO_BAIXA\n"
    "   AND I.CODIGO_INDICE (+) = T.CODIGO_INDICE\n"
    "   AND NOT EXISTS (SELECT 1 FROM KOLVA_FIN.RECEBIMENTO_TITULO X\n"
    "                    WHERE X.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER)\n"
    "   AND NOT EXISTS (SELECT 1 FROM KOLVA_FIN.RECEBIMENTO_TITULO_CHEQUE X\n"
    "                    WHERE X.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER)\n"
    "   AND NOT EXISTS (SELECT 1 FROM KOLVA_FIN.RECEBIMENTO_FATURA X\n"
    "                    WHERE X.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER)\n"
    " ORDER BY DATA, BANCO";

// The joins to bank, agency, account, product and factoring are outer, so a bordero without them
// still gives its row. CARTEIRA is joined plainly on the title's current one, so no row comes back
// when CARTEIRA_ATUAL yields no matching code. The CASE tests on null codes are needed because
// Oracle concatenates null as empty text: without them a bordero without a bank would show a lone
// blank in NOME_BANCO rather than null.
const char* const kBordero =
    "SELECT /*PRG #4050*/ B.SEQUENCIAL_BORDERO, B.SEQUENCIAL_AGENCIA, B.CODIGO_BANCO,\n"
    "       CASE WHEN B.CODIGO_BANCO IS NULL THEN NULL ELSE B.CODIGO_BANCO || ' ' || BC.NOME END NOME_BANCO,\n"
    "       B.CODIGO_EMPRESA_COLIGADA, B.CODIGO_FACTORING, C.CODIGO_CARTEIRA || ' ' || C.DESCRICAO CARTEIRA, B.CODIGO_EMPRESA,\n"
    "       B.TAXA, B.DATA, B.CUSTO_REGISTRO, B.CODIGO_REPRESENTANTE,\n"
    "       (SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER X WHERE X.SEQUENCIAL_BORDERO = B.SEQUENCIAL_BORDERO) QTD_TITULOS,\n"
    "       CASE WHEN AG.SEQUENCIAL_AGENCIA IS NULL THEN NULL\n"
    "            ELSE 'Agência: ' || AG.CODIGO_AGENCIA || ' ' || CC.NOME END CONTA_CORRENTE,\n"
    "       CASE WHEN PF.ID_PRODUTO_FINANCEIRO IS NULL THEN NULL\n"
    "            ELSE PF.ID_PRODUTO_FINANCEIRO || ' - ' || PF.DESCRICAO END PRODUTO_FINANCEIRO,\n"
    "       0 VALOR_TAXA_BANCO, NVL(B.VALOR_BRUTO, 0) VALOR_BRUTO, NVL(B.VALOR_JUROS, 0) VALOR_JUROS,\n"
    "       NVL(B.VALOR_TARIFA, 0) VALOR_TARIFA, NVL(B.RECOMPRA, 0) RECOMPRA, NVL(B.OUTRAS_TAXAS, 0) OUTRAS_TAXAS,\n"
    "       NVL(B.VALOR_LIQUIDO, 0) VALOR_LIQUIDO,\n"
    "       CASE WHEN B.CODIGO_FACTORING IS NULL THEN NULL ELSE B.CODIGO_FACTORING || ' ' || F.RAZAO_SOCIAL END FACTORING\n"
    "  FROM KOLVA_FIN.BORDERO B, KOLVA_FIN.CARTEIRA C, KOLVA_FIN.BANCO BC, KOLVA_FIN.AGENCIA AG,\n"
    "       KOLVA_FIN.CONTA_CORRENTE CC, KOLVA_FIN.PRODUTO_FINANCEIRO PF, KOLVA_FIN.FACTORING F\n"
    " WHERE B.SEQUENCIAL_BORDERO = :SEQUENCIAL\n"
    "   AND C.CODIGO_CARTEIRA = KOLVA_FIN.CARTEIRA_ATUAL(:SEQUENCIAL_TITULO_RECEBER)\n"
    "   AND BC.CODIGO_BANCO (+) = B.CODIGO_BANCO\n"
    "   AND AG.SEQUENCIAL_AGENCIA (+) = B.SEQUENCIAL_AGENCIA\n"
    "   AND CC.SEQUENCIAL_CONTA_CORRENTE (+) = B.SEQUENCIAL_CONTA_CORRENTE\n"
    "   AND PF.ID_PRODUTO_FINANCEIRO (+) = B.ID_PRODUTO_FINANCEIRO\n"
    "   AND F.CODIGO_FACTORING (+) = B.CODIGO_FACTORING";

// UNION, not UNION ALL, lists a conversion once even when the title stands on both its sides. The
// ascending order matters to AbreConversoes, which takes the last row as the conversion whose
// destinations are shown.
const char* const kConversao =
    "SELECT /*PRG #4050*/ I.SEQUENCIAL_CONVERSAO FROM KOLVA_FIN.ITEM_CONVERSAO_RECEBER I\n"
    " WHERE I.SEQUENCIAL_TITULO_ORIGEM = :p_sequencial_titulo_origem\n"
    "UNION\n"
    "SELECT I.SEQUENCIAL_CONVERSAO FROM KOLVA_FIN.ITEM_CONVERSAO_RECEBER I\n"
    " WHERE I.SEQUENCIAL_TITULO_DESTINO = :p_sequencial_titulo_origem\n"
    " ORDER BY 1";

// Has no parameter: it reads the conversions from the CLAUSULA_IN rows with CHAVE 50, so
// AbreConversoes must write those rows before opening it, and the 50 here must stay equal to the
// one used there. It brings the origins of every conversion the title took part in, not just the
// title itself.
const char* const kOrigem =
    "SELECT /*PRG #4050*/ I.SEQUENCIAL_CONVERSAO, I.SEQUENCIAL_TITULO_ORIGEM, T.DATA_VENCIMENTO, T.VALOR, E.CODIGO_ESPECIE,\n"
    "       T.NUMERO_TITULO, T.CODIGO_EMPENHO, T.CODIGO_INDICE, T.CODIGO_EMPRESA, T.CODIGO_REPRESENTANTE,\n"
    "       T.CODIGO_REPRESENTANTE_BAIXA, T.ID_ESPECIE_COBRANCA, T.CODIGO_BANCO, IX.MASCARA, IX.DESCRICAO\n"
    "  FROM KOLVA_FIN.ITEM_CONVERSAO_RECEBER I, KOLVA_FIN.TITULO_RECEBER T, KOLVA_FIN.ESPECIE_TITULO E, KOLVA_FIN.INDICE IX\n"
    " WHERE I.SEQUENCIAL_CONVERSAO IN (SELECT C.NUMERO FROM KOLVA.CLAUSULA_IN C WHERE C.CHAVE = 50)\n"
    "   AND T.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_ORIGEM\n"
    "   AND E.SEQUENCIAL_ESPECIE_TITULO (+) = T.SEQUENCIAL_ESPECIE_TITULO\n"
    "   AND IX.CODIGO_INDICE (+) = T.CODIGO_INDICE\n"
    " ORDER BY I.SEQUENCIAL_CONVERSAO, I.SEQUENCIAL_TITULO_ORIGEM";

// Covers a single conversion, unlike kOrigem. For a title in conversions 5 and 8 the upper grid
// lists the origins of both, while this one lists the destinations of 8 alone. Items without a
// destination title drop out through the plain join.
const char* const kDestino =
    "SELECT /*PRG #4050*/ V.CODIGO_EMPRESA_LOCAL, V.CODIGO_EMPRESA, V.SEQUENCIAL_TITULO_RECEBER, IX.DESCRICAO,\n"
    "       V.CODIGO_ESPECIE, V.NUMERO_TITULO, V.DATA_VENCIMENTO, V.VALOR, IX.MASCARA\n"
    "  FROM KOLVA_FIN.ITEM_CONVERSAO_RECEBER I, KOLVA_FIN.V_TITULO_RECEBER V, KOLVA_FIN.INDICE IX\n"
    " WHERE I.SEQUENCIAL_CONVERSAO = :sequencial_conversao\n"
    "   AND V.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_DESTINO\n"
    "   AND IX.CODIGO_INDICE (+) = V.CODIGO_INDICE\n"
    " ORDER BY V.SEQUENCIAL_TITULO_RECEBER";

// The parameter CHAVE is not set by hand: Q_Comissao is linked to the list's data source, so the
// name has to stay that of the key field there. The outer join keeps commission rows whose agent
// has no record in REPRESENTANTE, with RAZAO_SOCIAL null.
const char* const kComissao =
    "SELECT /*PRG #4050*/ V.ID_CONTA_CORRENTE_AGENTE, V.CODIGO_EMPRESA, V.DATA_CRIACAO, V.DATA_LIBERACAO, V.STATUS,\n"
    "       V.CODIGO_ESPECIE_COMISSAO, V.DESCRICAO_ESPECIE_COMISSAO, V.DOCUMENTO, V.VALOR_BASE, V.ALIQUOTA, V.VALOR_COMISSAO,\n"
    "       V.ID_TIPO_COMISSAO, V.DESCRICAO_TIPO_COMISSAO, V.OPERACAO, V.SEQUENCIAL_PEDIDO, V.CODIGO_INSTRUCAO_COBRANCA,\n"
    "       V.DESCRICAO_INSTRUCAO, V.SEQUENCIAL_TITULO_PAGAR, V.DATA_EMISSAO_TITULO_PAGAR, V.DATA_VENCIMENTO_TITULO_PAGAR,\n"
    "       V.CODIGO_REPRESENTANTE, R.RAZAO_SOCIAL\n"
    "  FROM KOLVA_FIN.V_TITULO_CONTA_CORRENTE_AGENTE V, KOLVA_FIN.REPRESENTANTE R\n"
    " WHERE V.SEQUENCIAL_TITULO_RECEBER = :CHAVE\n"
    "   AND R.CODIGO_REPRESENTANTE (+) = V.CODIGO_REPRESENTANTE\n"
    " ORDER BY V.DATA_CRIACAO, V.ID_CONTA_CORRENTE_AGENTE";

// The destinations of the conversions that settled this title by a kind that moves the commission
// (the origin's settlement kind with gerar_estorno_comissao 2).
const char* const kComissaoTransferida =
    "SELECT /*PRG #4050*/ V.NUMERO_TITULO, V.SEQUENCIAL_TITULO_RECEBER\n"
    "  FROM KOLVA_FIN.ITEM_CONVERSAO_RECEBER O, KOLVA_FIN.TITULO_RECEBER T, KOLVA_FIN.TIPO_BAIXA B,\n"
    "       KOLVA_FIN.ITEM_CONVERSAO_RECEBER D, KOLVA_FIN.V_TITULO_RECEBER V\n"
    " WHERE O.SEQUENCIAL_TITULO_ORIGEM = :p_sequencial_titulo_origem\n"
    "   AND T.SEQUENCIAL_TITULO_RECEBER = O.SEQUENCIAL_TITULO_ORIGEM\n"
    "   AND B.CODIGO_TIPO_BAIXA = T.CODIGO_TIPO_BAIXA\n"
    "   AND B.GERAR_ESTORNO_COMISSAO = 2\n"
    "   AND D.SEQUENCIAL_CONVERSAO = O.SEQUENCIAL_CONVERSAO\n"
    "   AND D.SEQUENCIAL_TITULO_DESTINO IS NOT NULL\n"
    "   AND D.SEQUENCIAL_TITULO_DESTINO <> :p_sequencial_titulo_origem\n"
    "   AND V.SEQUENCIAL_TITULO_RECEBER = D.SEQUENCIAL_TITULO_DESTINO\n"
    " ORDER BY V.SEQUENCIAL_TITULO_RECEBER";

// Bound through CHAVE in the same way as kComissao. The newest cancellation comes first.
const char* const kHistCancelamento =
    "SELECT /*PRG #4050*/ V.SEQUENCIAL_TITULO_RECEBER, V.DATA_CANCELAMENTO, V.USUARIO, V.DATA_LIQUIDACAO, V.VALOR\n"
    "  FROM KOLVA_FIN.V_CANCELAMENTO_TIT_RECEBER V\n"
    " WHERE V.SEQUENCIAL_TITULO_RECEBER = :CHAVE\n"
    " ORDER BY V.DATA_CANCELAMENTO DESC";

// One grid column as Grade takes it. The order of the entries in a list is the order in which the
// columns are added.
struct Coluna {
  // Must match a column name or alias of the SELECT behind the grid. For a UNION that is the alias
  // in the first SELECT, since the later ones give no names.
  const char* campo;
  // Caption as UTF-8 text, because it carries accents; campo is plain ASCII and goes through
  // Latin-1.
  const char* titulo;
  int largura;
};

// Creates a read-only grid on an existing data source, so the query and its source have to be made
// first. Position and size are left to the caller, which calls SetBounds on the result.
ui::TDBGrid* Grade(QWidget* pai, const char* nome, db::TDataSource* ds, std::initializer_list<Coluna> colunas) {
  auto* g = new ui::TDBGrid(pai, QString::fromLatin1(nome));
  g->SetDataSource(ds);
  g->SetReadOnly(true);
  for (const Coluna& c : colunas) g->Columns().Add(QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo), c.largura);
  return g;
}

// Sets one display format on several fields. A name the dataset does not have is skipped, so a
// misspelt field shows up only as an unformatted column. The callers are AfterOpen handlers, so
// the format is applied again at each opening.
void Formata(db::TDataSet& d, std::initializer_list<const char*> campos, const QString& formato) {
  for (const char* c : campos)
    if (db::TField* f = d.FindField(QString::fromLatin1(c))) f->DisplayFormat = formato;
}

// Runs a one-value query for a title and returns its first column. The SQL must call its parameter
// sequencial. An aggregate without GROUP BY returns one row even when nothing matches, so a title
// without receipts passes through AsFloat with a null field, and the 0 serves a query that gives
// no row at all. The query is local, so the datasets shown in the window keep their position.
double Soma(const QString& sql, const rtl::Variant& titulo) {
  db::TQuery q;
  q.SQL.SetText(sql);
  q.ParamByName(QStringLiteral("sequencial")).SetValue(titulo);
  q.Open();
  return q.IsEmpty() ? 0 : q.Fields(0).AsFloat();
}

}  // namespace

// Expects the tab sheets and Lista to exist already and has to run before the Abre methods, which
// use the queries and controls made here. Within each tab the order is query, handlers, data
// source, controls, as each step needs the one before. A second call would add a second set of
// controls to the same tabs.
void TF_Titulo_Receber_Novo_Detalhe::CriaAbasHistorico() {
  // Makes a named, still closed query. The SQL is converted from UTF-8 because it holds accented
  // literals such as 'Aprovação' and 'Agência', which Latin-1 conversion would garble in the
  // result rows.
  auto consulta = [this](const char* nome, const char* sql) {
    db::TQuery* q = Make<db::TQuery>();
    q->Name = QString::fromLatin1(nome);
    q->SQL.SetText(QString::fromUtf8(sql));
    return q;
  };
  // Master for the commission and cancelled settlement queries only. The other tabs get their keys
  // set in code when they are opened.
  db::TDataSource* lista = Lista->DS_Titulo_Receber;

  // "Histórico Recebimento".
  Q_Baixa = consulta("Q_Baixa", kBaixas);
  {
    // Lists all the columns of kBaixas by the aliases of its first SELECT. The sequence differs
    // from the SELECT, where DATA_LIQUIDACAO comes second, so the name is what ties field and
    // column together. A column added to the SQL needs the same position in each of its five
    // branches, and an entry here.
    const struct {
      const char* nome;
      // Length for text fields, 0 where none is given. OBSERVACAO has 240 because the SQL cuts it
      // with SUBSTR to that length; raise both together.
      int tamanho;
    } campos[] = {{"DATA", 0},
                  {"TIPO_BAIXA", 0},
                  {"DESCRICAO_BAIXA", 30},
                  {"ESPECIE", 3},
                  {"DOCUMENTO", 40},
                  {"BANCO", 0},
                  {"AGENCIA", 10},
                  {"CONTA", 0},
                  {"VALOR", 0},
                  {"ACRESCIMOS", 0},
                  {"DESCONTOS", 0},
                  {"VALOR_LIQUIDO", 0},
                  {"DATA_LIQUIDACAO", 0},
                  {"USUARIO", 30},
                  {"ID_TRANSACAO_LIQUIDACAO", 0},
                  {"CIFRA", 3},
                  {"DATA_CRIACAO", 0},
                  {"VALOR_COTACAO", 0},
                  {"NUMERO_COMPROVANTE_RETENCAO", 50},
                  {"DATA_PAGAMENTO", 0},
                  {"NUMERO_FATURA", 30},
                  {"OBSERVACAO", 240},
                  {"SITUACAO", 0}};
    for (const auto& c : campos) {
      db::TField& f = Q_Baixa->AddField(QString::fromLatin1(c.nome));
      f.Size = c.tamanho;
    }
    // Only the amounts get the money format. VALOR_COTACAO is a rate and is left out.
    for (const char* c : {"VALOR", "ACRESCIMOS", "DESCONTOS", "VALOR_LIQUIDO"})
      Q_Baixa->FieldByName(QString::fromLatin1(c)).DisplayFormat = QString::fromLatin1(kDinheiro);
    // Not part of the SQL: Q_BaixaCalcFields fills it under this same name. It holds one total for
    // the whole title, repeated in each row, and DBGrid1 has no column for it.
    db::TField& recebido = Q_Baixa->AddField(QStringLiteral("valor_recebido"), db::TFieldType::ftFloat, db::TFieldKind::fkCalculated);
    recebido.DisplayFormat = QString::fromLatin1(kDinheiro);
  }
  Q_Baixa->OnCalcFields = [this](db::TDataSet& d) { Q_BaixaCalcFields(d); };
  // Drops the stored total before the new rows are read. Without this, opening the settlements of
  // a second title would show the sum of the first, since Q_BaixaCalcFields reuses a stored value
  // without asking which title it came from. It has to happen before opening, as calculated fields
  // may already be asked for while rows load.
  Q_Baixa->BeforeOpen = [this](db::TDataSet&) { recebidoDaBaixa_.reset(); };
  DSQ_Baixa = Make<db::TDataSource>(Q_Baixa);
  DBGrid1 = Grade(TabSheet2, "DBGrid1", DSQ_Baixa,
                  {{"DATA", "Recebimento", 80},
                   {"DATA_LIQUIDACAO", "Crédito Conta", 80},
                   {"TIPO_BAIXA", "Tipo Baixa", 60},
                   {"DESCRICAO_BAIXA", "Descrição", 140},
                   {"ESPECIE", "Espécie", 50},
                   {"DOCUMENTO", "Documento", 90},
                   {"BANCO", "Banco", 50},
                   {"AGENCIA", "Agência", 60},
                   {"CONTA", "Conta", 80},
                   {"SITUACAO", "Situação", 130},
                   {"ID_TRANSACAO_LIQUIDACAO", "Código Transação", 90},
                   {"CIFRA", "Moeda", 50},
                   {"VALOR", "Valor", 90},
                   {"ACRESCIMOS", "Acréscimos", 90},
                   {"DESCONTOS", "Descontos", 90},
                   {"VALOR_LIQUIDO", "Valor Líquido", 90},
                   {"VALOR_COTACAO", "Cotação", 70},
                   {"USUARIO", "Usuário", 80},
                   {"DATA_CRIACAO", "Data Criação", 110},
                   {"NUMERO_COMPROVANTE_RETENCAO", "Comprov. Retenção", 110},
                   {"DATA_PAGAMENTO", "Data Pagto", 80},
                   {"NUMERO_FATURA", "Fatura", 90},
                   {"OBSERVACAO", "Observação", 240}});
  DBGrid1->SetBounds(0, 0, 990, 196);
  // Sorting or whatever else a click on a heading does is left to the list window, through
  // DBGrid1TitleClick.
  DBGrid1->OnTitleClick = [this](ui::TColumn* c) { DBGrid1TitleClick(c); };

  // "Negociação".
  Q_Bordero = consulta("Q_Bordero", kBordero);
  // The handler sets the bank and factoring indicators, which are not data-bound and would
  // otherwise keep the state of the title seen before.
  Q_Bordero->AfterOpen = [this](db::TDataSet& d) { Q_BorderoAfterOpen(d); };
  // The amounts are declared too, so that the edits show them formatted from the first opening.
  for (const char* c : {"TAXA", "CUSTO_REGISTRO", "VALOR_TAXA_BANCO", "VALOR_BRUTO", "VALOR_JUROS", "VALOR_TARIFA", "RECOMPRA",
                        "OUTRAS_TAXAS", "VALOR_LIQUIDO"})
    Q_Bordero->AddField(QString::fromLatin1(c)).DisplayFormat = QString::fromLatin1(kDinheiro);
  // Has to exist before the loop below, which hands it to each edit.
  DS_Bordero = Make<db::TDataSource>(Q_Bordero);
  {
    QWidget* t = TabSheet4;
    // Layout table: caption, column of kBordero, then the left and top of the caption and the
    // width shared by caption and edit. The rows sit 44 apart: 4, 48, 92, 136 and 180.
    const struct {
      const char* rotulo;
      const char* campo;
      int x, y, w;
    } campos[] = {{"Borderô", "SEQUENCIAL_BORDERO", 8, 4, 90},
                  {"Data", "DATA", 106, 4, 90},
                  {"Empresa", "CODIGO_EMPRESA", 204, 4, 60},
                  {"Empresa Coligada", "CODIGO_EMPRESA_COLIGADA", 272, 4, 90},
                  {"Agente", "CODIGO_REPRESENTANTE", 386, 4, 70},
                  {"Qtd. Títulos", "QTD_TITULOS", 464, 4, 80},
                  {"Banco", "NOME_BANCO", 8, 48, 300},
                  {"Conta Corrente", "CONTA_CORRENTE", 316, 48, 300},
                  {"Carteira", "CARTEIRA", 624, 48, 300},
                  {"Factoring", "FACTORING", 8, 92, 300},
                  {"Produto Financeiro", "PRODUTO_FINANCEIRO", 316, 92, 300},
                  {"Taxa", "TAXA", 8, 136, 100},
                  {"Custo Registro", "CUSTO_REGISTRO", 116, 136, 100},
                  {"Taxa Banco", "VALOR_TAXA_BANCO", 224, 136, 100},
                  {"Valor Bruto", "VALOR_BRUTO", 332, 136, 100},
                  {"Juros", "VALOR_JUROS", 440, 136, 100},
                  {"Tarifa", "VALOR_TARIFA", 8, 180, 100},
                  {"Recompra", "RECOMPRA", 116, 180, 100},
                  {"Outras Taxas", "OUTRAS_TAXAS", 224, 180, 100},
                  {"Valor Líquido", "VALOR_LIQUIDO", 332, 180, 100}};
    // The caption takes 16 in height and the edit starts right under it. For "Banco" the label is
    // at 8, 48 and the edit at 8, 64, both 300 wide. The edit's name is built from the column, as
    // in DBEditBordero_NOME_BANCO, so a column should appear only once in the table.
    for (const auto& c : campos) {
      auto* l = new ui::TLabel(t, QString(), QString::fromUtf8(c.rotulo));
      l->SetBounds(c.x, c.y, c.w, 16);
      auto* e = Campo<ui::TDBEdit>(t, QStringLiteral("DBEditBordero_") + QString::fromLatin1(c.campo), DS_Bordero,
                                   QString::fromLatin1(c.campo), c.x, c.y + 16, c.w);
      e->SetReadOnly(true);
      // The edits only display, so the Tab key passes them by and the button-face colour sets them
      // apart from fields that can be typed in.
      e->SetTabStop(false);
      e->SetColor(ui::clBtnFace);
    }
    rbBanco = new ui::TRadioButton(t, QStringLiteral("rbBanco"), QStringLiteral("Banco"));
    rbBanco->SetBounds(624, 92, 90, 20);
    rbFactoring = new ui::TRadioButton(t, QStringLiteral("rbFactoring"), QStringLiteral("Factoring"));
    rbFactoring->SetBounds(720, 92, 90, 20);
    // The two say what the bordero is; both may be unchecked.
    for (ui::TRadioButton* r : {rbBanco, rbFactoring}) {
      // Qt groups radio buttons of one parent by default and then refuses to uncheck the checked
      // one. Q_BorderoAfterOpen clears both before choosing, which needs this turned off.
      r->setAutoExclusive(false);
      // They are set from code only; the user cannot change them.
      r->SetEnabled(false);
    }
    cbRetornadoCarteira = new ui::TCheckBox(t, QStringLiteral("cbRetornadoCarteira"),
                                            QStringLiteral("Título retornado para a Carteira de Cobrança"));
    cbRetornadoCarteira->SetBounds(8, 228, 400, 20);
    // Display only as well. Q_BorderoAfterOpen does not touch this box, so opening the bordero
    // leaves its state as it was.
    cbRetornadoCarteira->SetEnabled(false);
  }

  // "Conversão".
  Q_Conversao = consulta("Q_Conversao", kConversao);
  // Q_Conversao, made just above, gets no data source: its rows are never shown and only supply
  // the conversion numbers for this query and for Q_Destino.
  Q_Origem = consulta("Q_Origem", kOrigem);
  Q_Origem->AfterOpen = [this](db::TDataSet& d) { Q_OrigemAfterOpen(d); };
  DS_Origem = Make<db::TDataSource>(Q_Origem);
  Q_Destino = consulta("Q_Destino", kDestino);
  Q_Destino->AfterOpen = [this](db::TDataSet& d) { Q_DestinoAfterOpen(d); };
  DS_Destino = Make<db::TDataSource>(Q_Destino);
  gbOrigem = new ui::TGroupBox(TabConversao, QStringLiteral("gbOrigem"), QStringLiteral("Origem"));
  gbOrigem->SetBounds(0, 0, 990, 180);
  grdOrigem = Grade(gbOrigem, "grdOrigem", DS_Origem,
                    {{"CODIGO_EMPRESA", "Empresa", 60},
                     {"SEQUENCIAL_TITULO_ORIGEM", "Chave", 80},
                     {"DESCRICAO", "Índice", 120},
                     {"CODIGO_ESPECIE", "Espécie", 60},
                     {"NUMERO_TITULO", "Número Título", 120},
                     {"DATA_VENCIMENTO", "Vencimento", 90},
                     {"VALOR", "Valor", 100}});
  gbDestino = new ui::TGroupBox(TabConversao, QStringLiteral("gbDestino"), QStringLiteral("Destino"));
  gbDestino->SetBounds(0, 184, 990, 180);
  grdDestino = Grade(gbDestino, "grdDestino", DS_Destino,
                     {{"CODIGO_EMPRESA_LOCAL", "Local", 60},
                      {"CODIGO_EMPRESA", "Empresa", 60},
                      {"SEQUENCIAL_TITULO_RECEBER", "Chave", 80},
                      {"DESCRICAO", "Índice", 120},
                      {"CODIGO_ESPECIE", "Espécie", 60},
                      {"NUMERO_TITULO", "Número Título", 120},
                      {"DATA_VENCIMENTO", "Vencimento", 90},
                      {"VALOR", "Valor", 100}});
  // Both grids must have a VALOR column, because the result of ByField is used without a test.
  for (ui::TDBGrid* g : {grdOrigem, grdDestino}) {
    g->SetBounds(6, 20, 978, 154);
    ui::TColumn* valor = g->Columns().ByField(QStringLiteral("VALOR"));
    // The footer adds up the rows of the grid. In Origem these can come from several conversions:
    // origins of 100 in conversion 5 and 50 in conversion 8 give 150, while the Destino footer
    // covers conversion 8 alone.
    valor->FooterKind = ui::TColumn::skSum;
    // The same format that the AfterOpen handlers give the VALOR fields, so that total and rows
    // look alike.
    valor->FooterFormat = QStringLiteral(",0.00");
    g->SetShowFooter(true);
  }

  // "Comissão": the commission rows follow the list's current title.
  Q_Comissao = consulta("Q_Comissao", kComissao);
  // Makes the list the master of this query, which is why no Abre method here sets its key.
  Q_Comissao->SetDataSource(lista);
  Q_Comissao->AfterOpen = [this](db::TDataSet& d) { Q_ComissaoAfterOpen(d); };
  DS_Comissao = Make<db::TDataSource>(Q_Comissao);
  grdComissao = Grade(TabSheet8, "grdComissao", DS_Comissao,
                      {{"ID_CONTA_CORRENTE_AGENTE", "Conta Corrente Agente", 90},
                       {"CODIGO_EMPRESA", "Empresa", 60},
                       {"DATA_CRIACAO", "Criação", 90},
                       {"DATA_LIBERACAO", "Liberação", 90},
                       {"STATUS", "Status", 50},
                       {"CODIGO_ESPECIE_COMISSAO", "Cód. Especie Comissão", 80},
                       {"DESCRICAO_ESPECIE_COMISSAO", "Descrição Espec. Comissão", 140},
                       {"DOCUMENTO", "Documento", 90},
                       {"VALOR_BASE", "Valor Base", 90},
                       {"ALIQUOTA", "Aliquota", 60},
                       {"VALOR_COMISSAO", "Comissão", 90},
                       {"ID_TIPO_COMISSAO", "Tipo Comissão", 70},
                       {"DESCRICAO_TIPO_COMISSAO", "Descrição Tipo Comissão", 140},
                       {"OPERACAO", "Operação", 60},
                       {"SEQUENCIAL_PEDIDO", "Pedido", 70},
                       {"CODIGO_INSTRUCAO_COBRANCA", "Cód. Instrução", 70},
                       {"DESCRICAO_INSTRUCAO", "Descrição Instrução", 140},
                       {"SEQUENCIAL_TITULO_PAGAR", "Titulo Pagar", 80},
                       {"DATA_EMISSAO_TITULO_PAGAR", "Emissão Titulo Pagar", 90},
                       {"DATA_VENCIMENTO_TITULO_PAGAR", "Vencimento Titulo Pagar", 90},
                       {"CODIGO_REPRESENTANTE", "Agente", 60},
                       {"RAZAO_SOCIAL", "Razão Social", 200}});
  grdComissao->SetBounds(0, 0, 990, 370);
  Q_Comissao_Transferida = consulta("Q_Comissao_Transferida", kComissaoTransferida);
  // This query is not tied to the list. Its key is fetched each time it opens, so
  // AbreComissaoTransferida need only close and open it.
  Q_Comissao_Transferida->BeforeOpen = [this](db::TDataSet& d) { Q_Comissao_TransferidaBeforeOpen(d); };
  Pnl_ComissaoConversao = new ui::TPanel(TabSheet8, QStringLiteral("Pnl_ComissaoConversao"));
  // Shown in the grid's place for a title converted into others; collapsed and hidden otherwise.
  Pnl_ComissaoConversao->SetBounds(0, 0, 990, 0);
  // Matches the state that RecolhePainelComissao restores: height 0, hidden, grid visible.
  Pnl_ComissaoConversao->SetVisible(false);
  Pnl_ComissaoConversao->SetColor(ui::clBtnFace);
  // Qt fills a child widget's background from its palette only with this on; otherwise what lies
  // behind would show through.
  Pnl_ComissaoConversao->setAutoFillBackground(true);
  auto* aviso = new ui::TLabel(Pnl_ComissaoConversao, QStringLiteral("Lbl_ComissaoTransferida"),
                               QStringLiteral("Comissão transferida para o(s) Título(s)"));
  aviso->SetBounds(8, 8, 400, 16);
  Lbl_TituloConversao = new ui::TLabel(Pnl_ComissaoConversao, QStringLiteral("Lbl_TituloConversao"));
  Lbl_TituloConversao->SetBounds(8, 30, 600, 300);
  // Qt centres label text vertically by default. In a label 300 high, a single title would then
  // stand far below the notice instead of right under it.
  Lbl_TituloConversao->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  // "Hist. Cancelamento Baixa": follows the list's current title too.
  Q_HistCancelamentoBaixa = consulta("Q_HistCancelamentoBaixa", kHistCancelamento);
  // Set up like Q_Comissao, with the list as master and CHAVE as the linking name.
  Q_HistCancelamentoBaixa->SetDataSource(lista);
  Q_HistCancelamentoBaixa->AfterOpen = [this](db::TDataSet& d) { Q_HistCancelamentoBaixaAfterOpen(d); };
  DS_HistCancelamentoBaixa = Make<db::TDataSource>(Q_HistCancelamentoBaixa);
  grdHistCancelamentoBaixa = Grade(TabSheet9, "grdHistCancelamentoBaixa", DS_HistCancelamentoBaixa,
                                   {{"SEQUENCIAL_TITULO_RECEBER", "Título", 80},
                                    {"DATA_CANCELAMENTO", "Cancelamento", 130},
                                    {"USUARIO", "Usuário", 100},
                                    {"DATA_LIQUIDACAO", "Baixa", 90},
                                    {"VALOR", "Valor", 100}});
  // The query filters on one title, so this column would repeat the same number in each row. It
  // stays defined but hidden.
  grdHistCancelamentoBaixa->Columns().ByField(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->Visible = false;
  grdHistCancelamentoBaixa->SetBounds(0, 0, 990, 370);
}

// ---- Settlements ----

void TF_Titulo_Receber_Novo_Detalhe::AbreBaixas(const rtl::Variant& chave) {
  // The query is closed first so that Open reads again with the new key; opening also clears the
  // stored total through BeforeOpen. The key comes from the caller, not from Titulo(). For a title
  // with a settlement date but no bank, cheque or approved invoice receipt, kBaixas still gives
  // one row, of kind 'BAI', taken from the title itself.
  Q_Baixa->Close();
  Q_Baixa->ParamByName(QStringLiteral("sequencial")).SetValue(chave);
  Q_Baixa->Open();
}

// What the title received: its bank and cash receipts, its invoice receipts (only of the cash and
// payroll kinds when gains and losses are not controlled) and its cheque receipts. The same figure
// for every row: read once when the receipts are opened.
void TF_Titulo_Receber_Novo_Detalhe::Q_BaixaCalcFields(db::TDataSet& DataSet) {
  // Tests whether a total is stored, not whether it is nonzero, so a total of 0 is also computed
  // just once. Without the shortcut each row would cost three more queries.
  if (recebidoDaBaixa_) {
    DataSet.FieldByName(QStringLiteral("valor_recebido")).SetAsFloat(*recebidoDaBaixa_);
    return;
  }
  // Taken from the query's own parameter, so the total belongs to the title whose rows are open
  // even if the list has moved on.
  const rtl::Variant titulo = Q_Baixa->ParamByName(QStringLiteral("sequencial")).Value;
  // The total is read from the receipt tables, not added up from the rows. kBaixas gives a cheque
  // receipt one row per linked cheque, each with the full amount, so a receipt of 100 with two
  // cheques would count as 200. Receipts awaiting approval and the 'BAI' row do not enter: bank
  // 100, invoice 50, cheque 30 and a pending 20 give 180.
  double valor = Soma(QStringLiteral("SELECT /*PRG #4050*/ SUM(Valor_Liquido) FROM KOLVA_FIN.Recebimento_Titulo "
                                     "WHERE sequencial_titulo_receber = :sequencial"),
                      titulo);
  // Decides whether the filter on Tipo is appended below. With invoice receipts of 80 in type 'D'
  // and 20 in a type other than 'D' and 'F', the sum is 100 when the setting is on and 80 when it
  // is off.
  const bool lucroPerda = ConfigKolva(QStringLiteral("controla_lucro_perda")).toInt() != 0;
  // The join to Tipo_Baixa is a plain one, needed for the filter on its type. An invoice receipt
  // without a matching kind is therefore not counted, though the grid, which uses an outer join,
  // still lists it.
  const double faturas = Soma(QStringLiteral("SELECT /*PRG #4050*/ SUM(NVL(RF.Valor_Liquido, 0))\n"
                                             "  FROM KOLVA_FIN.Recebimento_Fatura RF, KOLVA_FIN.Tipo_Baixa TB\n"
                                             " WHERE TB.Codigo_Tipo_Baixa = RF.Codigo_Tipo_Baixa\n"
                                             "   AND RF.sequencial_titulo_receber = :sequencial") +
                                  (lucroPerda ? QString() : QStringLiteral("\n   AND TB.Tipo IN ('D', 'F')")),
                              titulo);
  if (faturas != 0) valor += faturas;
  valor += Soma(QStringLiteral("SELECT /*PRG #4050*/ SUM(Valor_Liquido) FROM KOLVA_FIN.Recebimento_Titulo_Cheque "
                               "WHERE sequencial_titulo_receber = :sequencial"),
                titulo);
  // Stored for the remaining rows; the BeforeOpen handler of Q_Baixa clears it.
  recebidoDaBaixa_ = valor;
  DataSet.FieldByName(QStringLiteral("valor_recebido")).SetAsFloat(valor);
}

// The list's handler receives a column that belongs to DBGrid1, not to the list's own grid.
void TF_Titulo_Receber_Novo_Detalhe::DBGrid1TitleClick(ui::TColumn* Column) { Lista->OnCliqueTitulo(Column); }

// ---- Bordero ----

void TF_Titulo_Receber_Novo_Detalhe::AbreBordero() {
  // Both keys come from the current title. When it has no bordero the first one is null, and a
  // comparison with null matches nothing in SQL, so the query opens empty and the edits go blank.
  db::TDataSet& d = Titulo();
  Q_Bordero->Close();
  Q_Bordero->ParamByName(QStringLiteral("SEQUENCIAL")).SetValue(d.FieldValue(QStringLiteral("SEQUENCIAL_BORDERO")));
  // Serves only the CARTEIRA column, which shows where the title stands now rather than something
  // recorded on the bordero.
  Q_Bordero->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).SetValue(d.FieldValue(QStringLiteral("CHAVE")));
  Q_Bordero->Open();
}

// Sets the formats, then shows the bordero as bank, factoring or neither.
void TF_Titulo_Receber_Novo_Detalhe::Q_BorderoAfterOpen(db::TDataSet& DataSet) {
  Formata(DataSet,
          {"TAXA", "CUSTO_REGISTRO", "VALOR_TAXA_BANCO", "VALOR_BRUTO", "VALOR_JUROS", "VALOR_TARIFA", "RECOMPRA", "OUTRAS_TAXAS",
           "VALOR_LIQUIDO"},
          QString::fromLatin1(kDinheiro));
  // Both are cleared before the early return, so an empty result does not keep the mark of the
  // previous title.
  rbBanco->SetChecked(false);
  rbFactoring->SetChecked(false);
  // A bordero with CODIGO_EMPRESA_COLIGADA filled in counts as neither, even if it also has a bank
  // code.
  if (DataSet.IsEmpty() || !Vazio(DataSet.FieldByName(QStringLiteral("CODIGO_EMPRESA_COLIGADA")))) return;
  // The bank is tested first and wins: with both codes present only rbBanco is checked.
  if (!Vazio(DataSet.FieldByName(QStringLiteral("CODIGO_BANCO"))))
    rbBanco->SetChecked(true);
  else if (!Vazio(DataSet.FieldByName(QStringLiteral("CODIGO_FACTORING"))))
    rbFactoring->SetChecked(true);
}

// ---- Conversions ----

void TF_Titulo_Receber_Novo_Detalhe::AbreConversoes() {
  // Fills the tab in a fixed order: find the conversions, write their numbers to CLAUSULA_IN, open
  // the origins that read them there, then open the destinations of the last conversion.
  const rtl::Variant chave = Titulo().FieldValue(QStringLiteral("CHAVE"));
  Q_Conversao->Close();
  Q_Conversao->ParamByName(QStringLiteral("p_sequencial_titulo_origem")).SetValue(chave);
  Q_Conversao->Open();
  // Must come before the insert. kOrigem takes every row under 50, so numbers left from another
  // title would bring in origins of conversions this one had no part in.
  LimpaClausulaIn(50);
  const int coluna = Q_Conversao->FieldByName(QStringLiteral("SEQUENCIAL_CONVERSAO")).Index();
  std::vector<rtl::Variant> chaves;
  // ValueAt counts rows from 1, hence the bounds. For a title in no conversion the loop does not
  // run and the list handed over is empty.
  for (int i = 1; i <= Q_Conversao->RecordCount(); ++i) chaves.emplace_back(Q_Conversao->ValueAt(i, coluna).toFloat());
  InsereClausulaIn(50, chaves);
  // Reopened only now, because the numbers are read from CLAUSULA_IN at the moment the query runs.
  Q_Origem->Close();
  Q_Origem->Open();
  // The destinations of the conversion read last.
  Q_Conversao->Last();
  Q_Destino->Close();
  // With conversions 5 and 8 this binds 8, the highest, since kConversao sorts ascending. Without
  // any conversion a null is bound, which matches no row, so the grid empties instead of keeping
  // the destinations of the previous title.
  Q_Destino->ParamByName(QStringLiteral("sequencial_conversao"))
      .SetValue(Q_Conversao->IsEmpty() ? rtl::Variant() : Q_Conversao->FieldValue(QStringLiteral("SEQUENCIAL_CONVERSAO")));
  Q_Destino->Open();
}

void TF_Titulo_Receber_Novo_Detalhe::Q_OrigemAfterOpen(db::TDataSet& DataSet) { Formata(DataSet, {"VALOR"}, QStringLiteral(",0.00")); }

void TF_Titulo_Receber_Novo_Detalhe::Q_DestinoAfterOpen(db::TDataSet& DataSet) { Formata(DataSet, {"VALOR"}, QStringLiteral(",0.00")); }

// ---- Commission ----

void TF_Titulo_Receber_Novo_Detalhe::Q_ComissaoAfterOpen(db::TDataSet& DataSet) {
  // ALIQUOTA is a rate, not an amount, and is left without this format.
  Formata(DataSet, {"VALOR_BASE", "VALOR_COMISSAO"}, QStringLiteral(",0.00"));
}

// Runs on each opening, so the key is that of the title current at that moment.
void TF_Titulo_Receber_Novo_Detalhe::Q_Comissao_TransferidaBeforeOpen(db::TDataSet&) {
  Q_Comissao_Transferida->ParamByName(QStringLiteral("p_sequencial_titulo_origem")).SetValue(Titulo().FieldValue(QStringLiteral("CHAVE")));
}

// Undoes AbreComissaoTransferida. Call it before that method when the title changes, because an
// empty result there does not bring the grid back.
void TF_Titulo_Receber_Novo_Detalhe::RecolhePainelComissao() {
  // The alignment goes first: a panel aligned to the client area takes its size from its parent,
  // and the height of 0 would not hold.
  Pnl_ComissaoConversao->SetAlign(ui::alNone);
  Pnl_ComissaoConversao->SetHeight(0);
  Pnl_ComissaoConversao->SetVisible(false);
  grdComissao->SetVisible(true);
}

// Looks for titles that took over the commission and, if there are some, swaps the grid for the
// panel that names them. Otherwise it changes nothing on screen.
void TF_Titulo_Receber_Novo_Detalhe::AbreComissaoTransferida() {
  db::TQuery& q = *Q_Comissao_Transferida;
  q.Close();
  q.Open();
  if (q.IsEmpty()) return;
  grdComissao->SetVisible(false);
  Pnl_ComissaoConversao->SetVisible(true);
  // Stretches the panel over the tab, replacing the height of 0 it has while collapsed.
  Pnl_ComissaoConversao->SetAlign(ui::alClient);
  QString titulos;
  // Column positions are looked up once, outside the loop, since ValueAt takes an index rather
  // than a name.
  const int numero = q.FieldByName(QStringLiteral("numero_titulo")).Index();
  const int chave = q.FieldByName(QStringLiteral("sequencial_titulo_receber")).Index();
  // Adds one entry per destination, number first and key second: number 1234 with key 987 becomes
  // "1234, chave 987". The caption is replaced as a whole afterwards, so nothing stays from an
  // earlier title.
  for (int i = 1; i <= q.RecordCount(); ++i)
    titulos += q.ValueAt(i, numero).toString() + QStringLiteral(", chave ") + q.ValueAt(i, chave).toString() + QLatin1Char('\r');
  Lbl_TituloConversao->SetCaption(titulos);
}

// ---- Cancelled settlements ----

void TF_Titulo_Receber_Novo_Detalhe::Q_HistCancelamentoBaixaAfterOpen(db::TDataSet& DataSet) {
  // VALOR is the only amount in this query; the dates keep their default display.
  Formata(DataSet, {"VALOR"}, QStringLiteral(",0.00"));
}
