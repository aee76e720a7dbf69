// The titles receivable list.
#include "receivables/u_titulo_receber_novo.h"

#include <cmath>

#include "core/f_preview.h"
#include "core/u_kolva_janelas.h"
#include "core/u_kolva.h"
#include "platform/report/report.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "receivables/u_titulo_receber_inconsistencias.h"
#include "receivables/u_titulo_receber_novo_detalhe.h"
#include "contracts/u_contrato_detalhe.h"

// Runs the titles receivable list: one large statement whose conditions and ordering are switched
// by markers in its text, a search panel that sets them, a grid, a printed listing and the rules
// for saving a title. An Open of Q_Titulo_Receber goes through its BeforeOpen handler, which reads
// the panel and the parameters and rewrites the text; a new search first restores the text kept by
// FormCreate. The toolbar hands the dataset to the title window, which is built on demand, while
// the dataset events here supply defaults, validate before a post and adjust afterwards.
TF_Titulo_Receber_Novo* F_Titulo_Receber_Novo = nullptr;

// One shared set of hooks, built at first use. A hook that is set replaces the list's own
// behaviour, as the button of the GERADO column does with AoVerInconsistencias.
TTitulosReceberListaHooks& TitulosReceberListaHooks() {
  static TTitulosReceberListaHooks h;
  return h;
}

namespace {

// In condicao, "==" is not SQL but a placeholder that AplicaOperadorCriterio replaces with the
// chosen operator. Such a condition must not be switched on without that replacement. Conditions
// written with ordinary operators are used as they stand.
struct Criterio {
  const char* marca;
  const char* condicao;
};

// The switchable conditions of the stored statement, one per line between their markers.
const Criterio kCriterios[] = {
    {"CRITERIO-00", "AND TITULO_RECEBER.NUMERO_TITULO == :NUMERO_TITULO"},
    {"CRITERIO-01", "AND TITULO_RECEBER.SEQUENCIAL_TITULO_RECEBER == :CHAVE"},
    {"CRITERIO-02", "AND ESPECIE_TITULO.CODIGO_ESPECIE == :CODIGO_ESPECIE"},
    {"CRITERIO-03", "AND TITULO_RECEBER.NUMERO_TITULO_BANCO == :NUMERO_TITULO_BANCO"},
    {"CRITERIO-04", "AND CLIENTE.RAZAO_SOCIAL == :FAVORECIDO"},
    {"CRITERIO-05", "AND CLIENTE.NOME_FANTAZIA == :NOME_FANTAZIA"},
    {"CRITERIO-06", "AND ns.nota_saida == :nota_saida"},
    {"CRITERIO-07", "AND TITULO_RECEBER.DATA_EMISSAO == :DATA_EMISSAO"},
    {"CRITERIO-08", "AND TITULO_RECEBER.DATA_VENCIMENTO == :DATA_VENCIMENTO"},
    {"CRITERIO-09", "AND TITULO_RECEBER.DATA_VENCIMENTO_ORIGINAL == :DATA_VENCIMENTO_ORIGINAL"},
    {"CRITERIO-10", "AND TITULO_RECEBER.DATA_BAIXA == :DATA_BAIXA"},
    {"CRITERIO-11", "AND TITULO_RECEBER.VALOR == :VALOR"},
    {"CRITERIO-12", "AND REPRESENTANTE.RAZAO_SOCIAL == :AGENTE"},
    {"CRITERIO-13", "AND EMPENHO.DESCRICAO == :EMPENHO"},
    {"CRITERIO-14", "AND BO.SEQUENCIAL_BORDERO == :BORDERO"},
    {"CRITERIO-15", "AND TITULO_RECEBER.CODIGO_CLIENTE == :CODIGO_CLIENTE"},
    {"CRITERIO-16", "AND RT.NUMERO_INVOICE == :NUMERO_INVOICE"},
    {"CRITERIO-17", "AND RT.NUMERO_ORDEM_VENDA == :NUMERO_ORDEM_VENDA"},
    {"CRITERIO-18", "AND RT.NUMERO_REFERENCIA_FRIGORIFICO == :NUMERO_REFERENCIA_FRIGORIFICO"},
    {"CRITERIO-19", "AND RT.NUMERO_REFERENCIA_CLIENTE == :NUMERO_REFERENCIA_CLIENTE"},
    {"CRITERIO-20", "AND TR_BOLETO.GERADO == :GERADO"},
    {"CRITERIO-A", "AND TITULO_RECEBER.DATA_BAIXA IS NULL"},
    {"CRITERIO-B", "AND TITULO_RECEBER.DATA_VENCIMENTO >= :HOJE"},
    {"CRITERIO-C", "AND TITULO_RECEBER.DATA_VENCIMENTO < :HOJE"},
    {"CRITERIO-D", "AND TITULO_RECEBER.DATA_BAIXA > TO_DATE('01/01/1500')"},
    {"CRITERIO-U", "AND TITULO_RECEBER.USUARIO_CRIACAO = :USUARIO"},
    {"CRITERIO-E", "AND TITULO_RECEBER.CODIGO_EMPRESA = :EMPRESA"},
    {"CRITERIO-F", "AND (( TITULO_RECEBER.DATA_VENCIMENTO >= :HOJE)OR(TITULO_RECEBER.DATA_BAIXA > TO_DATE('01/01/1500')))"},
    {"CRITERIO-21", "AND (TITULO_RECEBER.DATA_VENCIMENTO BETWEEN :DATA_INICIAL AND :DATA_FINAL)"},
};

// The search fields, in the order of the field choice (item n selects CRITERIO-nn).
const char* const kCampos[] = {"Numero Titulo", "Chave", "Codigo Especie", "Numero Titulo Banco", "Favorecido",
                               "Nome Fantasia Cliente", "Nota Saida", "Data Emissao", "Data Vencimento",
                               "Vencimento Original", "Data Baixa", "Valor", "Agente", "Conta Contabil - Empenho",
                               "Borderô", "Código Cliente", "Invoice", "No. Ordem Venda",
                               "No. Referência Frigorífico", "No. Referência Cliente", "Boleto Gerado",
                               "Data Vencimento (Período)"};
// The period is the last search field and has no entry in kParametros, because it fills two
// parameters. Code that indexes kParametros must first make sure the item is below this value.
constexpr int kPeriodo = 21;
constexpr int kBoletoGerado = 20;

// The parameter of each search field (the period has two).
const char* const kParametros[] = {"NUMERO_TITULO", "CHAVE", "CODIGO_ESPECIE", "NUMERO_TITULO_BANCO", "FAVORECIDO",
                                   "NOME_FANTAZIA", "nota_saida", "DATA_EMISSAO", "DATA_VENCIMENTO",
                                   "DATA_VENCIMENTO_ORIGINAL", "DATA_BAIXA", "VALOR", "AGENTE", "EMPENHO", "BORDERO",
                                   "CODIGO_CLIENTE", "NUMERO_INVOICE", "NUMERO_ORDEM_VENDA",
                                   "NUMERO_REFERENCIA_FRIGORIFICO", "NUMERO_REFERENCIA_CLIENTE", "GERADO"};

// True for the fields that BeforeOpen converts to a number (1, 6, 11, 14, 17) or a date (7 to 10).
// They are offered comparison operators only, since the wildcards added for the text operators
// could not be converted.
bool CampoComparacao(int item) {
  return item == 1 || (item >= 6 && item <= 11) || item == 14 || item == 17;
}

// Builds the marker from the position in the field list, padded to two digits: 3 gives
// "CRITERIO-03" and 14 gives "CRITERIO-14". The order of kCampos, kParametros and the numbered
// markers must therefore stay in step.
QString Marca(int item) { return QStringLiteral("CRITERIO-%1").arg(item, 2, 10, QLatin1Char('0')); }

bool F_Contrato_Detalhe_Existe() { return F_Contrato_Detalhe != nullptr; }


db::TField& F(db::TDataSet& d, const char* nome) { return d.FieldByName(QString::fromLatin1(nome)); }

// Runs a query and returns the first column of its first row. No row and a null value both come
// back as null, so callers cannot tell them apart and treat both as "nothing found".
rtl::Variant Um(const QString& sql, const std::vector<std::pair<QString, rtl::Variant>>& params = {}) {
  db::TQuery q;
  q.SQL.SetText(sql);
  for (const auto& [nome, valor] : params) q.ParamByName(nome).SetValue(valor);
  q.Open();
  return q.IsEmpty() ? rtl::Variant() : q.Fields(0).Value();
}

}  // namespace

// The complete set of markers, built once from kCriterios. BeforeOpen uses it to switch off
// whatever the previous open had switched on, so a condition added to the table is covered without
// further change.
const QStringList& MarcasCriterio() {
  static const QStringList marcas = [] {
    QStringList m;
    for (const Criterio& c : kCriterios) m << QString::fromLatin1(c.marca);
    return m;
  }();
  return marcas;
}

QString SqlTituloReceber() {
  const QString t = QStringLiteral("TITULO_RECEBER.");
  const QString chave = t + QStringLiteral("SEQUENCIAL_TITULO_RECEBER");
  const QString indice = t + QStringLiteral("CODIGO_INDICE");
  const QString valorIndiceEmissao = QStringLiteral("KOLVA_FIN.VALOR_INDICE(%1, TITULO_RECEBER.DATA_EMISSAO)").arg(indice);
  const QString valorIndiceHoje = QStringLiteral("KOLVA_FIN.VALOR_INDICE(%1, :HOJE)").arg(indice);
  // A title with origin 'F' uses the exchange rate stored at invoicing and falls back to the rate
  // of its issue date when none was stored. Other origins use the issue-date rate directly.
  const QString cambio = QStringLiteral("DECODE(TITULO_RECEBER.ORIGEM, 'F', NVL(TITULO_RECEBER.VALOR_CAMBIO_FATURAMENTO, %1), %1)")
                             .arg(valorIndiceEmissao);
  // An open title is converted at today's date, a settled one at its settlement day without the
  // time.
  const QString dataConversao = QStringLiteral("DECODE(TITULO_RECEBER.DATA_BAIXA, NULL, :HOJE, TRUNC(TITULO_RECEBER.DATA_BAIXA))");
  // Holds only when a non-zero profit or loss was recorded in another currency than the title's.
  // If that currency is null the comparison is unknown, and the CASE expressions that use it go on
  // to their next branch.
  const QString lucroPerda = QStringLiteral(
      "NVL(TITULO_RECEBER.VALOR_LUCRO_PERDA, 0) <> 0 AND TITULO_RECEBER.CODIGO_INDICE_LUCRO_PERDA <> TITULO_RECEBER.CODIGO_INDICE");
  // The NVL to -1 matters: a single null inside a NOT IN list keeps the whole condition from ever
  // being true, so one currency left unset would switch this branch off for every title.
  const QString outraMoeda = QStringLiteral(
      "%1 NOT IN (NVL(CFG.MOEDA_NACIONAL, -1), NVL(CFG.MOEDA_ESTRANGEIRA1, -1), NVL(CFG.MOEDA_ESTRANGEIRA2, -1))").arg(indice);
  const QString liquidadoHoje =
      QStringLiteral("ROUND(KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_LIQUIDADO(%1, :HOJE, %2), 2)").arg(chave, indice);
  // For a title in a currency outside the three configured ones, the balance is worked out here: a
  // value of 1000 with 200 settled and a rate of 5 gives (1000 - 200) * 5 = 4000. Other titles
  // take the result of the package function named by funcao.
  auto porMoeda = [&](const QString& funcao) {
    return QStringLiteral("CASE WHEN %1 THEN (TITULO_RECEBER.VALOR - %2) * %3 ELSE KOLVA_FIN.PKG_TITULO_RECEBER.%4(%5) END")
        .arg(outraMoeda, liquidadoHoje, valorIndiceHoje, funcao, chave);
  };
  // The counterpart without the multiplication: a title in another currency keeps its balance in
  // that currency, 800 in the same example. For the others the package result is divided by the
  // index rate of the issue date, so 500 at a rate of 5 gives 100. A missing issue date falls back
  // to today's rate.
  auto porMoedaDolar = [&](const QString& funcao) {
    return QStringLiteral(
               "CASE WHEN %1 THEN TITULO_RECEBER.VALOR - %2 ELSE KOLVA_FIN.PKG_TITULO_RECEBER.%3(%4) / "
               "KOLVA_FIN.VALOR_INDICE(%5, NVL(TITULO_RECEBER.DATA_EMISSAO, :HOJE)) END")
        .arg(outraMoeda, liquidadoHoje, funcao, chave, indice);
  };
  // The real query sits inside an outer SELECT, so that the ordering added at the end can name the
  // result columns by their plain aliases, computed ones such as GERADO included, without knowing
  // the table behind them.
  QStringList s;
  // The joins aim at one row per title: links to invoices and orders are grouped with MAX first,
  // and CFG is an aggregate that gives exactly one row even from an empty table. GERADO is 'Sim'
  // only with at least one slip and no inconsistency, so two slips and one inconsistency give
  // 'Não'. The parameters are also selected as P_ columns, which keeps them present in the
  // statement; ABERTO, VENCIDO and LIQUIDADO occur nowhere else in it.
  s << QStringLiteral("SELECT * FROM (")
    << QStringLiteral("SELECT /*PRG #4049*/ TITULO_RECEBER.*,")
    << QStringLiteral("       0 \"check\",")
    << QStringLiteral("       TITULO_RECEBER.SEQUENCIAL_TITULO_RECEBER CHAVE,")
    << QStringLiteral("       EMITENTE.RAZAO_SOCIAL EMITENTE,")
    << QStringLiteral("       ESPECIE_TITULO.CODIGO_ESPECIE, ESPECIE_TITULO.DESCRICAO DESCRICAO_ESPECIE_TITULO,")
    << QStringLiteral("       SUBSTR(NVL(CLIENTE.RAZAO_SOCIAL, EMPENHO.DESCRICAO), 1, 40) DESCRICAO_TITULO,")
    << QStringLiteral("       SUBSTR(NVL(CLIENTE.RAZAO_SOCIAL, EMPENHO.DESCRICAO), 1, 40) FAVORECIDO,")
    << QStringLiteral("       CLIENTE.NOME_FANTAZIA NOME_FANTASIA_CLIENTE, CLIENTE.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE,")
    << QStringLiteral("       CLIENTE.ID_ENTIDADE, CLIENTE.CGC CLIENTE_CNPJ,")
    << QStringLiteral("       CEDENTE.NOME_FANTAZIA NOME_FANTASIA_CEDENTE, CEDENTE.RAZAO_SOCIAL RAZAO_SOCIAL_CEDENTE,")
    << QStringLiteral("       CIDADE.NOME CIDADE_CLIENTE,")
    << QStringLiteral("       REPRESENTANTE.RAZAO_SOCIAL RAZAO_SOCIAL_REPRESENTANTE, EMPENHO.DESCRICAO DESCRICAO_EMPENHO,")
    << QStringLiteral("       OBJETO_CUSTO.DESCRICAO DESCRICAO_OBJETO_CUSTO,")
    << QStringLiteral("       EMPRESA.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, EMPRESA_LOCAL.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA_ORIGEM,")
    << QStringLiteral("       EMPRESA.CNPJ EMPRESA_CNPJ, EMPRESA.RAZAO_SOCIAL EMPRESA_RAZAO_SOCIAL, EMPRESA.ENDERECO EMPRESA_ENDERECO,")
    << QStringLiteral("       EMPRESA.CEP EMPRESA_CEP, EMPRESA.UF EMPRESA_UF, EMPRESA.CIDADE EMPRESA_CIDADE,")
    << QStringLiteral("       NVL(TITULO_RECEBER.VALOR - TITULO_RECEBER.VALOR_RECEBIDO, 0) VALOR_LIQUIDO,")
    << QStringLiteral("       ESPECIE_COBRANCA.TIPO TIPO_COBRANCA, ESPECIE_COBRANCA.DESCRICAO DESCRICAO_ESPECIE_COBRANCA,")
    << QStringLiteral("       INDICE.DESCRICAO DESCRICAO_INDICE, INDICE.MASCARA, INDICE.CIFRA,")
    << QStringLiteral("       (SELECT MN.CIFRA FROM KOLVA_FIN.INDICE MN WHERE MN.CODIGO_INDICE = CFG.MOEDA_NACIONAL) CIFRA_MOEDA_NACIONAL,")
    << QStringLiteral("       TO_CHAR(:HOJE, 'DD/MM/YYYY') || ' - ' || TO_CHAR(%1, 'FM9990D00000') COTACAO_DIA,").arg(valorIndiceHoje)
    << QStringLiteral("       TO_CHAR(TITULO_RECEBER.DATA_EMISSAO, 'DD/MM/YYYY') || ' - ' || TO_CHAR(%1, 'FM9990D00000') COTACAO_EMISSAO,")
           .arg(valorIndiceEmissao)
    << QStringLiteral("       %1 VALOR_CAMBIO,").arg(cambio)
    << QStringLiteral("       DECODE(NVL(%1, 0), 0, KOLVA_FIN.VALOR_INDICE(%2, TRUNC(SYSDATE - 1)), %1) COTACAO_HOJE,")
           .arg(valorIndiceHoje, indice)
    << QStringLiteral("       CASE WHEN %1 THEN KOLVA_FIN.VALOR_TITULO_LUCRO_PERDA(%2, %3)")
           .arg(lucroPerda, chave, dataConversao)
    << QStringLiteral("            WHEN %1 <> NVL(CFG.MOEDA_NACIONAL, -1) THEN TITULO_RECEBER.VALOR * %2")
           .arg(indice, cambio)
    << QStringLiteral("            ELSE TITULO_RECEBER.VALOR END VALOR_CONVERTIDO,")
    << QStringLiteral("       CASE WHEN %1 THEN KOLVA_FIN.VALOR_TITULO_LUCRO_PERDA(%2, %3) ELSE TITULO_RECEBER.VALOR END "
                      "VALOR_TOTAL_CONVERTIDO,")
           .arg(lucroPerda, chave, dataConversao)
    << QStringLiteral("       KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_CANCELADO(%1) VALOR_CANCELADO,").arg(chave)
    << QStringLiteral("       %1 VALOR_ATUALIZADO,").arg(porMoeda(QStringLiteral("VALOR_ATUALIZADO")))
    << QStringLiteral("       %1 VALOR_ATUALIZADO_DOLAR,").arg(porMoedaDolar(QStringLiteral("VALOR_ATUALIZADO")))
    << QStringLiteral("       %1 VALOR_ABERTO,").arg(porMoeda(QStringLiteral("VALOR_ABERTO")))
    << QStringLiteral("       %1 VALOR_ABERTO_DOLAR,").arg(porMoedaDolar(QStringLiteral("VALOR_ABERTO")))
    << QStringLiteral("       KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_LIQUIDADO(%1, SYSDATE, %2) VALOR_RECEBIDO_GRID,").arg(chave, indice)
    << QStringLiteral("       CONTA.NUMERO_CONTA, CONTA.NOME NOME_CONTA_CORRENTE,")
    << QStringLiteral("       CONTA_CORRES.NUMERO_CONTA NUMERO_CONTA_CORRES, CONTA_CORRES.NOME NOME_CONTA_CORRES,")
    << QStringLiteral("       BANCO.NOME NOME_BANCO, BANCO_CORRES.NOME NOME_BANCO_CORRESPONDENTE,")
    << QStringLiteral("       ns.NOTA_SAIDA, ns.ESPECIE_NOTA, ns.SERIE_NOTA,")
    << QStringLiteral("       RT.NUMERO_INVOICE, RT.NUMERO_ORDEM_VENDA, RT.NUMERO_REFERENCIA_FRIGORIFICO, RT.NUMERO_REFERENCIA_CLIENTE,")
    << QStringLiteral("       DECODE(TITULO_RECEBER.SITUACAO_APROVACAO, 'P', 'Pendente', 'N', 'Aguardando Aprovação', "
                      "'R', 'Reprovado', 'Aprovado') DESCRICAO_SITUACAO_APROVACAO,")
    << QStringLiteral("       NVL(TITULO_RECEBER.SITUACAO_APROVACAO, 'A') SITUACAO_APROVA,")
    << QStringLiteral("       CASE WHEN TITULO_RECEBER.SITUACAO_APROVACAO IS NULL THEN TITULO_RECEBER.DATA_CRIACAO "
                      "WHEN TITULO_RECEBER.SITUACAO_APROVACAO = 'P' THEN NULL ELSE TITULO_RECEBER.DATA_APROVACAO END DATA_APROVA,")
    << QStringLiteral("       CASE WHEN TITULO_RECEBER.SITUACAO_APROVACAO IS NULL THEN TITULO_RECEBER.USUARIO_CRIACAO "
                      "WHEN TITULO_RECEBER.SITUACAO_APROVACAO = 'P' THEN NULL ELSE TITULO_RECEBER.USUARIO_APROVACAO END USUARIO_APROVA,")
    << QStringLiteral("       NVL(TITULO_RECEBER.RETORNADO_CARTEIRA_COBRANCA, 0) RETORNADO_CARTEIRA_COBRANC,")
    << QStringLiteral("       TR_BOLETO.GERADO, TR_BOLETO.QTDE_INCONSISTENCIAS, TR_BOLETO.QTDE_BOLETOS,")
    << QStringLiteral("       :ABERTO P_ABERTO, :VENCIDO P_VENCIDO, :LIQUIDADO P_LIQUIDADO, :CHAVE P_CHAVE, :EMPRESA P_EMPRESA,")
    << QStringLiteral("       :USUARIO P_USUARIO, :HOJE P_HOJE, :NUMERO_TITULO P_NUMERO_TITULO, :CODIGO_ESPECIE P_CODIGO_ESPECIE,")
    << QStringLiteral("       :NUMERO_TITULO_BANCO P_NUMERO_TITULO_BANCO, :FAVORECIDO P_FAVORECIDO, :NOME_FANTAZIA P_NOME_FANTAZIA,")
    << QStringLiteral("       :nota_saida P_NOTA_SAIDA, :DATA_EMISSAO P_DATA_EMISSAO, :DATA_VENCIMENTO P_DATA_VENCIMENTO,")
    << QStringLiteral("       :DATA_VENCIMENTO_ORIGINAL P_DATA_VENCIMENTO_ORIGINAL, :DATA_BAIXA P_DATA_BAIXA, :VALOR P_VALOR,")
    << QStringLiteral("       :AGENTE P_AGENTE, :EMPENHO P_EMPENHO, :BORDERO P_BORDERO, :CODIGO_CLIENTE P_CODIGO_CLIENTE,")
    << QStringLiteral("       :NUMERO_INVOICE P_NUMERO_INVOICE, :NUMERO_ORDEM_VENDA P_NUMERO_ORDEM_VENDA,")
    << QStringLiteral("       :NUMERO_REFERENCIA_FRIGORIFICO P_NUMERO_REFERENCIA_FRIGORIFICO,")
    << QStringLiteral("       :NUMERO_REFERENCIA_CLIENTE P_NUMERO_REFERENCIA_CLIENTE, :GERADO P_GERADO,")
    << QStringLiteral("       :DATA_INICIAL P_DATA_INICIAL, :DATA_FINAL P_DATA_FINAL")
    << QStringLiteral("  FROM KOLVA_FIN.TITULO_RECEBER TITULO_RECEBER")
    << QStringLiteral(" INNER JOIN KOLVA_FIS.EMPRESA EMPRESA ON EMPRESA.CODIGO_EMPRESA = TITULO_RECEBER.CODIGO_EMPRESA")
    << QStringLiteral(" INNER JOIN KOLVA_FIS.EMPRESA EMPRESA_LOCAL ON EMPRESA_LOCAL.CODIGO_EMPRESA = TITULO_RECEBER.CODIGO_EMPRESA_LOCAL")
    << QStringLiteral(" INNER JOIN KOLVA_GER.EMPENHO EMPENHO ON EMPENHO.CODIGO_EMPENHO = TITULO_RECEBER.CODIGO_EMPENHO")
    << QStringLiteral(" INNER JOIN KOLVA_FIN.ESPECIE_TITULO ESPECIE_TITULO ON ESPECIE_TITULO.SEQUENCIAL_ESPECIE_TITULO = "
                      "TITULO_RECEBER.SEQUENCIAL_ESPECIE_TITULO")
    << QStringLiteral(" INNER JOIN (SELECT S.SEQUENCIAL_TITULO_RECEBER, S.QTDE_INCONSISTENCIAS, S.QTDE_BOLETOS,")
    << QStringLiteral("                    CASE WHEN S.QTDE_INCONSISTENCIAS = 0 AND S.QTDE_BOLETOS > 0 THEN 'Sim' ELSE 'Não' END GERADO")
    << QStringLiteral("               FROM (SELECT X.SEQUENCIAL_TITULO_RECEBER,")
    << QStringLiteral("                            (SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEB_INCONSISTENCIA I")
    << QStringLiteral("                              WHERE I.SEQUENCIAL_TITULO_RECEBER = X.SEQUENCIAL_TITULO_RECEBER) QTDE_INCONSISTENCIAS,")
    << QStringLiteral("                            (SELECT COUNT(*) FROM KOLVA_FIN.TITULO_RECEBER_BOLETO B")
    << QStringLiteral("                              WHERE B.SEQUENCIAL_TITULO_RECEBER = X.SEQUENCIAL_TITULO_RECEBER) QTDE_BOLETOS")
    << QStringLiteral("                       FROM KOLVA_FIN.TITULO_RECEBER X) S) TR_BOLETO")
    << QStringLiteral("    ON TR_BOLETO.SEQUENCIAL_TITULO_RECEBER = TITULO_RECEBER.SEQUENCIAL_TITULO_RECEBER")
    << QStringLiteral(" INNER JOIN (SELECT MAX(MOEDA_NACIONAL) MOEDA_NACIONAL, MAX(MOEDA_ESTRANGEIRA1) MOEDA_ESTRANGEIRA1,")
    << QStringLiteral("                    MAX(MOEDA_ESTRANGEIRA2) MOEDA_ESTRANGEIRA2 FROM KOLVA.CONFIG_KOLVA) CFG ON 1 = 1")
    << QStringLiteral("  LEFT OUTER JOIN KOLVA_FIN.CLIENTE CLIENTE ON CLIENTE.CODIGO_CLIENTE = TITULO_RECEBER.CODIGO_CLIENTE")
    << QStringLiteral("  LEFT OUTER JOIN KOLVA_FIN.CLIENTE EMITENTE ON EMITENTE.CODIGO_CLIENTE = TITULO_RECEBER.CODIGO_CLIENTE_EMITENTE")
    << QStringLiteral("  LEFT OUTER JOIN KOLVA_FIN.CLIENTE CEDENTE ON CEDENTE.CODIGO_CLIENTE = TITULO_RECEBER.CODIGO_CEDENTE")
    << QStringLiteral("  LEFT OUTER JOIN KOLVA_FIN.CEP CEP ON CEP.CEP = CLIENTE.CEP")
    << QStringLiteral("  LEFT OUTER JOIN KOLVA_FIN.CIDADE CIDADE ON CIDADE.CODIGO_CIDADE = CEP.CODIGO_CIDADE")
    << QStringLiteral("  LEFT OUTER JOIN KOLVA_FIN.REPRESENTANTE REPRESENTANTE ON REPRESENTANTE.CODIGO_REPRESENTANTE = "
                      "TITULO_RECEBER.CODIGO_REPRESENTANTE")
    << QStringLiteral("  LEFT OUTER JOIN KOLVA_GER.OBJETO_CUSTO OBJETO_CUSTO ON OBJETO_CUSTO.CODIGO_OBJETO_CUSTO = "
                      "TITULO_RECEBER.CODIGO_OBJETO_CUSTO")
    << QStringLiteral("  LEFT OUTER JOIN KOLVA_FIN.ESPECIE_COBRANCA ESPECIE_COBRANCA ON ESPECIE_COBRANCA.ID_ESPECIE_COBRANCA = "
                      "TITULO_RECEBER.ID_ESPECIE_COBRANCA")
    << QStringLiteral("  LEFT OUTER JOIN KOLVA_FIN.INDICE INDICE ON INDICE.CODIGO_INDICE = TITULO_RECEBER.CODIGO_INDICE")
    << QStringLiteral("  LEFT OUTER JOIN KOLVA_FIN.CONTA_CORRENTE CONTA ON CONTA.SEQUENCIAL_CONTA_CORRENTE = "
                      "TITULO_RECEBER.SEQUENCIAL_CONTA_CORRENTE")
    << QStringLiteral("  LEFT OUTER JOIN KOLVA_FIN.CONTA_CORRENTE CONTA_CORRES ON CONTA_CORRES.SEQUENCIAL_CONTA_CORRENTE = "
                      "TITULO_RECEBER.SEQ_CONTA_CORRESPONDENTE")
    << QStringLiteral("  LEFT OUTER JOIN KOLVA_FIN.BANCO BANCO ON BANCO.CODIGO_BANCO = TITULO_RECEBER.CODIGO_BANCO")
    << QStringLiteral("  LEFT OUTER JOIN KOLVA_FIN.BANCO BANCO_CORRES ON BANCO_CORRES.CODIGO_BANCO = TITULO_RECEBER.BANCO_CORRESPONDENTE")
    << QStringLiteral("  LEFT OUTER JOIN KOLVA_FIN.BORDERO BO ON BO.SEQUENCIAL_BORDERO = TITULO_RECEBER.SEQUENCIAL_BORDERO")
    << QStringLiteral("  LEFT OUTER JOIN (SELECT R.SEQUENCIAL_TITULO_RECEBER, MAX(R.SEQUENCIAL_NOTA_SAIDA) SEQUENCIAL_NOTA_SAIDA,")
    << QStringLiteral("                         MAX(R.SEQUENCIAL_PEDIDO) SEQUENCIAL_PEDIDO")
    << QStringLiteral("                    FROM KOLVA_FIN.RELACIONAMENTO_TITULO_RECEBER R WHERE R.SEQUENCIAL_NOTA_SAIDA IS NOT NULL")
    << QStringLiteral("                   GROUP BY R.SEQUENCIAL_TITULO_RECEBER) RL")
    << QStringLiteral("    ON RL.SEQUENCIAL_TITULO_RECEBER = TITULO_RECEBER.SEQUENCIAL_TITULO_RECEBER")
    << QStringLiteral("  LEFT OUTER JOIN KOLVA_MAT.NOTA_SAIDA ns ON ns.SEQUENCIAL_NOTA_SAIDA = RL.SEQUENCIAL_NOTA_SAIDA")
    << QStringLiteral("  LEFT OUTER JOIN (SELECT C.SEQUENCIAL_PEDIDO, MAX(I.NUMERO_INVOICE) NUMERO_INVOICE,")
    << QStringLiteral("                         MAX(I.ID_ORDEM_VENDA) NUMERO_ORDEM_VENDA,")
    << QStringLiteral("                         MAX(O.NUMERO_REFERENCIA_FRIGORIFICO) NUMERO_REFERENCIA_FRIGORIFICO,")
    << QStringLiteral("                         MAX(O.NUMERO_REFERENCIA_CLIENTE) NUMERO_REFERENCIA_CLIENTE")
    << QStringLiteral("                    FROM KOLVA_VEN.CONTAINER C")
    << QStringLiteral("                   INNER JOIN KOLVA_VEN.INVOICE I ON I.ID_INVOICE = C.ID_INVOICE")
    << QStringLiteral("                    LEFT OUTER JOIN KOLVA_VEN.ORDEM_VENDA O ON O.ID_ORDEM_VENDA = I.ID_ORDEM_VENDA")
    << QStringLiteral("                   GROUP BY C.SEQUENCIAL_PEDIDO) RT ON RT.SEQUENCIAL_PEDIDO = RL.SEQUENCIAL_PEDIDO")
    << QStringLiteral(" WHERE TITULO_RECEBER.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM KOLVA.EMPRESAS_PERMITIDAS EP)");
  // Each condition must stay on a line of its own together with its markers, because
  // AplicaOperadorCriterio splits the text at line breaks and replaces the operator only in the
  // line that holds the marker.
  for (const Criterio& c : kCriterios)
    s << QStringLiteral("/*%1(I)*/ %2 /*%1(F)*/").arg(QString::fromLatin1(c.marca), QString::fromUtf8(c.condicao));
  // The last line is a plain SQL comment, so the statement is valid without an ordering.
  // BeforeOpen puts the ORDER BY in its place when the grid has one.
  s << QStringLiteral(") TITULO_RECEBER") << QString() << QStringLiteral("/*ORDENACAO*/");
  return s.join(QLatin1Char('\n'));
}

// Without an owner the application owns the list. The global is set to the new list, so a list
// created earlier is no longer the one it names.
TF_Titulo_Receber_Novo* CriaListaTituloReceber(ui::TComponent* owner) {
  F_Titulo_Receber_Novo = ui::Create<TF_Titulo_Receber_Novo>(owner ? owner : &ui::Application());
  return F_Titulo_Receber_Novo;
}

TF_Titulo_Receber_Novo::TF_Titulo_Receber_Novo(ui::TComponent* AOwner)
    : TF_EntryGrid2(AOwner, QStringLiteral("F_Titulo_Receber_Novo")) {
  SetCaption(QStringLiteral("Títulos a Receber"));
  SetBorderStyle(ui::bsSizeable);
  resize(1100, 640);
  Panel_ToolBar->SetAlign(ui::alTop);
  Panel_ToolBar->SetBounds(0, 0, 1100, 42);
  ToolBar1->SetBounds(0, 0, 1100, 42);
  int x = 2;
  for (ui::TSpeedButton* b : {B_Novo, B_Altera, B_Exclui, B_Filtro, B_Print, B_Sair}) {
    b->SetBounds(x, 2, 70, 36);
    x += 72;
  }

  Q_Titulo_Receber = Make<db::TQuery>();
  Q_Titulo_Receber->Name = QStringLiteral("Q_Titulo_Receber");
  Q_Titulo_Receber->SQL.SetText(SqlTituloReceber());
  // Posted rows stay in memory until the updates are applied. The rows come from a wide join, so
  // the statements of Upd_Titulo_Receber decide what is written, and they touch
  // KOLVA_FIN.TITULO_RECEBER only.
  Q_Titulo_Receber->CachedUpdates = true;
  Upd_Titulo_Receber = Make<db::TUpdateSQL>();
  Upd_Titulo_Receber->Name = QStringLiteral("Upd_Titulo_Receber");
  // Columns written by both statements, with their treatment.
  struct Coluna {
    const char* nome;
    char trato;   // ' ' as bound, 't' TRUNC, '0' 0 when empty, 'n' nvl(,0)
    // Marks columns that are written when the title is created and left out of the UPDATE:
    // DATA_BAIXA, ABATIMENTO, ID_CONTRATO, SEQUENCIAL_ROMANEIO and MANUAL. Saving an edit
    // therefore leaves their stored values alone, whatever the row in memory holds.
    bool soInsert;
  };
  static const Coluna colunas[] = {
      {"SEQUENCIAL_COBRANCA", ' ', false}, {"SEQUENCIAL_NOTA_SAIDA", ' ', false}, {"SEQUENCIAL_TRANSPORTADORA", ' ', false},
      {"CODIGO_EMPENHO", ' ', false}, {"CODIGO_CLIENTE", ' ', false}, {"SEQUENCIAL_ESPECIE_TITULO", ' ', false},
      {"CODIGO_TIPO_BAIXA", ' ', false}, {"CODIGO_REPRESENTANTE", ' ', false}, {"CODIGO_EMPRESA", ' ', false},
      {"SEQUENCIAL_TITULO_ANTERIOR", ' ', false}, {"SEQUENCIAL_BORDERO", ' ', false}, {"DATA_EMISSAO", 't', false},
      {"DATA_VENCIMENTO_ORIGINAL", 't', false}, {"DATA_VENCIMENTO", 't', false}, {"VALOR", '0', false},
      {"NUMERO_TITULO", ' ', false}, {"MULTA", '0', false}, {"MORA_DIARIA", '0', false}, {"DESCONTO", '0', false},
      {"DATA_DESCONTO", 't', false}, {"DATA_BAIXA", ' ', true}, {"VALOR_RECEBIDO", '0', false}, {"ORIGEM", ' ', false},
      {"JUSTIFICATIVA", ' ', false}, {"USUARIO_BAIXA", ' ', false}, {"COMISSAO", '0', false},
      {"TERMO_RESPONSABILIDADE", '0', false}, {"USUARIO_REABERTURA", ' ', false}, {"DATA_REABERTURA", ' ', false},
      {"DATA_COMISSAO", ' ', false}, {"ABATIMENTO", '0', true}, {"DESPESAS", '0', false}, {"NUMERO_COBRANCA", '0', false},
      {"NUMERO_RECNO_DATAFLEX", ' ', false}, {"CODIGO_REPRESENTANTE_BAIXA", ' ', false}, {"SEQUENCIAL_AD", ' ', false},
      {"CODIGO_INDICE", ' ', false}, {"CODIGO_BANCO", ' ', false}, {"DATA_LUCRO_PERDA", 't', false},
      {"CODIGO_INDICE_LUCRO_PERDA", ' ', false}, {"VALOR_LUCRO_PERDA", '0', false}, {"ID_CONTRATO", ' ', true},
      {"ID_ESPECIE_COBRANCA", ' ', false}, {"CODIGO_EMPRESA_LOCAL", ' ', false}, {"OBSERVACAO", ' ', false},
      {"CODIGO_CLIENTE_EMITENTE", ' ', false}, {"CODIGO_OBJETO_CUSTO", ' ', false}, {"SEQUENCIAL_CONTA_CORRENTE", ' ', false},
      {"SEQ_CONTA_CORRESPONDENTE", ' ', false}, {"BANCO_CORRESPONDENTE", ' ', false}, {"DATA_FECHAMENTO_CAMBIO", ' ', false},
      {"VALOR_FECHAMENTO_CAMBIO", 'n', false}, {"SEQUENCIAL_ROMANEIO", ' ', true}, {"MANUAL", 'm', true},
      {"CODIGO_CEDENTE", ' ', false}};
  // Turns a column and its treatment into the SQL for its value. DATA_EMISSAO becomes
  // "TRUNC(:DATA_EMISSAO)", which drops the time, and VALOR becomes "DECODE(:VALOR, NULL, 0,
  // :VALOR)", so an empty amount is stored as 0 rather than null.
  auto valor = [](const Coluna& c) {
    const QString p = QStringLiteral(":") + QString::fromLatin1(c.nome);
    switch (c.trato) {
      case 't': return QStringLiteral("TRUNC(%1)").arg(p);
      case '0': return QStringLiteral("DECODE(%1, NULL, 0, %1)").arg(p);
      case 'n': return QStringLiteral("nvl(%1,0)").arg(p);
      // This treatment ignores the column's own parameter and derives the value from the origin, 1
      // for 'D' and 0 for anything else. It agrees with what BeforePost puts into MANUAL for a new
      // row.
      case 'm': return QStringLiteral("DECODE(:ORIGEM, 'D', 1, 0)");
      default: return p;
    }
  };
  // The key is bound from CHAVE, not from a parameter of the column's own name, because CHAVE is
  // the field that AfterInsert fills from the sequence. Names and values are appended in step, and
  // their order must stay the same in both lists.
  QStringList nomes{QStringLiteral("SEQUENCIAL_TITULO_RECEBER")}, valores{QStringLiteral(":CHAVE")}, sets;
  for (const Coluna& c : colunas) {
    nomes << QString::fromLatin1(c.nome);
    valores << valor(c);
    if (!c.soInsert) sets << QString::fromLatin1(c.nome) + QStringLiteral(" = ") + valor(c);
  }
  Upd_Titulo_Receber->InsertSQL.SetText(QStringLiteral("INSERT /*PRG #4049*/ INTO KOLVA_FIN.TITULO_RECEBER (%1)\nVALUES (%2)")
                                            .arg(nomes.join(QStringLiteral(", ")), valores.join(QStringLiteral(", "))));
  // The OLD_ prefix binds the value the row had when it was read, so the right row is found even
  // if the field changed in memory. The DELETE below relies on the same.
  Upd_Titulo_Receber->ModifySQL.SetText(
      QStringLiteral("UPDATE /*PRG #4049*/ KOLVA_FIN.TITULO_RECEBER SET %1\nwhere SEQUENCIAL_TITULO_RECEBER = :OLD_CHAVE")
          .arg(sets.join(QStringLiteral(", "))));
  Upd_Titulo_Receber->DeleteSQL.SetText(
      QStringLiteral("DELETE /*PRG #4049*/ FROM KOLVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :OLD_CHAVE"));
  Upd_Titulo_Receber->DataSet = Q_Titulo_Receber;
  Q_Titulo_Receber->UpdateObject = Upd_Titulo_Receber;
  // Whoever opens the query, a search, a sort, a company change or a caller through AbreTitulo,
  // passes through this handler. The conditions are therefore settled there and not by the
  // individual callers.
  Q_Titulo_Receber->BeforeOpen = [this](db::TDataSet& d) { Q_Titulo_ReceberBeforeOpen(d); };
  Q_Titulo_Receber->AfterOpen = [this](db::TDataSet& d) { Q_Titulo_ReceberAfterOpen(d); };
  Q_Titulo_Receber->AfterInsert = [this](db::TDataSet& d) { Q_Titulo_ReceberAfterInsert(d); };
  Q_Titulo_Receber->AfterEdit = [this](db::TDataSet& d) { Q_Titulo_ReceberAfterEdit(d); };
  Q_Titulo_Receber->BeforePost = [this](db::TDataSet& d) { Q_Titulo_ReceberBeforePost(d); };
  Q_Titulo_Receber->AfterPost = [this](db::TDataSet& d) { Q_Titulo_ReceberAfterPost(d); };
  DS_Titulo_Receber = Make<db::TDataSource>(Q_Titulo_Receber);
  DS_Titulo_Receber->Name = QStringLiteral("DS_Titulo_Receber");

  Q_Empresa = Make<db::TQuery>();
  Q_Empresa->Name = QStringLiteral("Q_Empresa");
  // The list offers the companies the user is permitted, plus an entry with code 0. FormCreate
  // selects that 0, and BeforeOpen adds no company condition for it; the statement still keeps to
  // the permitted companies.
  Q_Empresa->SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4049*/ * FROM (\n"
      "SELECT codigo_empresa, '(' || to_char(codigo_empresa, '09') || ') ' || razao_social razao_social\n"
      "  FROM KOLVA_FIS.EMPRESA WHERE KOLVA.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1\n"
      "UNION ALL SELECT 0 codigo_empresa, '<Todas>' razao_social FROM DUAL) ORDER BY 2"));
  DS_Empresa = Make<db::TDataSource>(Q_Empresa);

  // Search panel.
  Panel_Pesquisa = new ui::TPanel(this, QStringLiteral("Panel_Pesquisa"));
  Panel_Pesquisa->SetAlign(ui::alTop);
  Panel_Pesquisa->SetBounds(0, 44, 1100, 80);
  auto rotulo = [&](const QString& texto, int lx, int ly) {
    auto* l = new ui::TLabel(Panel_Pesquisa, QString(), texto);
    l->SetBounds(lx, ly, 120, 16);
  };
  rotulo(QStringLiteral("Empresa"), 8, 4);
  DBLookupComboBox1 = new ui::TDBLookupComboBox(Panel_Pesquisa, QStringLiteral("DBLookupComboBox1"));
  DBLookupComboBox1->KeyField = QStringLiteral("CODIGO_EMPRESA");
  DBLookupComboBox1->ListField = QStringLiteral("RAZAO_SOCIAL");
  DBLookupComboBox1->SetListSource(DS_Empresa);
  DBLookupComboBox1->SetBounds(8, 22, 260, 24);
  // Choosing a company runs the query at once, without waiting for the search button.
  DBLookupComboBox1->OnClick = [this](ui::TObject* s) { DBLookupComboBox1Click(s); };
  rotulo(QStringLiteral("Campo"), 276, 4);
  ComboBox1 = new ui::TComboBox(Panel_Pesquisa, QStringLiteral("ComboBox1"));
  ComboBox1->SetStyle(ui::TComboBoxCtl::TStyle::csDropDownList);
  QStringList campos;
  for (const char* c : kCampos) campos << QString::fromUtf8(c);
  ComboBox1->SetItems(campos);
  ComboBox1->SetBounds(276, 22, 190, 24);
  ComboBox1->OnChange = [this](ui::TObject* s) { ComboBox1Change(s); };
  rotulo(QStringLiteral("Operador"), 472, 4);
  ComboBox2 = new ui::TComboBox(Panel_Pesquisa, QStringLiteral("ComboBox2"));
  ComboBox2->SetStyle(ui::TComboBoxCtl::TStyle::csDropDownList);
  ComboBox2->SetBounds(472, 22, 100, 24);
  rotulo(QStringLiteral("Conteúdo"), 578, 4);
  Word_Search = new ui::TEdit(Panel_Pesquisa, QStringLiteral("Word_Search"));
  Word_Search->SetBounds(578, 22, 220, 24);
  // The two date edits of the period share this handler. It acts only when the chosen field is the
  // slip one, so for them it does nothing.
  Word_Search->OnExit = [this](ui::TObject* s) { Word_SearchExit(s); };
  pnlPeriodo = new ui::TPanel(Panel_Pesquisa, QStringLiteral("pnlPeriodo"));
  // The period panel takes the same place as Word_Search. ComboBox1Change shows one of the two and
  // hides the other.
  pnlPeriodo->SetBounds(578, 20, 230, 28);
  pnlPeriodo->SetVisible(false);
  edtDataInicial = new ui::TDateEdit(pnlPeriodo, QStringLiteral("edtDataInicial"));
  edtDataInicial->SetBounds(0, 2, 100, 24);
  edtDataInicial->OnExit = [this](ui::TObject* s) { Word_SearchExit(s); };
  auto* e = new ui::TLabel(pnlPeriodo, QString(), QStringLiteral("e"));
  e->SetBounds(106, 6, 12, 16);
  edtDataFinal = new ui::TDateEdit(pnlPeriodo, QStringLiteral("edtDataFinal"));
  edtDataFinal->SetBounds(122, 2, 100, 24);
  edtDataFinal->OnExit = [this](ui::TObject* s) { Word_SearchExit(s); };
  RadioMaiuscula = new ui::TRadioButton(Panel_Pesquisa, QStringLiteral("RadioMaiuscula"), QStringLiteral("&Maiúsculas"));
  RadioMaiuscula->SetBounds(8, 52, 100, 20);
  // Upper case is the starting choice: BeforeOpen converts the typed text accordingly, while the
  // stored column is compared as it is. A value stored in mixed case is found only with the third
  // choice and the same spelling.
  RadioMaiuscula->SetChecked(true);
  RadioMinuscula = new ui::TRadioButton(Panel_Pesquisa, QStringLiteral("RadioMinuscula"), QStringLiteral("Minúsc&ulas"));
  RadioMinuscula->SetBounds(110, 52, 100, 20);
  RadioIdentico = new ui::TRadioButton(Panel_Pesquisa, QStringLiteral("RadioIdentico"), QStringLiteral("I&dêntico"));
  RadioIdentico->SetBounds(212, 52, 100, 20);
  CheckBox1 = new ui::TCheckBox(Panel_Pesquisa, QStringLiteral("CheckBox1"), QStringLiteral("Abertos"));
  CheckBox1->SetBounds(320, 52, 80, 20);
  CheckBox1->SetChecked(true);
  CheckBox2 = new ui::TCheckBox(Panel_Pesquisa, QStringLiteral("CheckBox2"), QStringLiteral("Liquidados"));
  CheckBox2->SetBounds(404, 52, 90, 20);
  CheckBox3 = new ui::TCheckBox(Panel_Pesquisa, QStringLiteral("CheckBox3"), QStringLiteral("Vencidos"));
  CheckBox3->SetBounds(498, 52, 80, 20);
  // The three boxes share one handler because it has to look at them together: it keeps at least
  // one of them ticked.
  for (ui::TCheckBox* c : {CheckBox1, CheckBox2, CheckBox3}) c->OnClick = [this](ui::TObject* s) { CliqueCheck(s); };
  B_Pesquisa = new ui::TSpeedButton(Panel_Pesquisa, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"));
  B_Pesquisa->SetBounds(808, 20, 90, 28);
  B_Pesquisa->OnClick = [this](ui::TObject* s) { B_PesquisaClick(s); };
  ToggleSwitchFiltros = new ui::TCheckBox(Panel_Pesquisa, QStringLiteral("ToggleSwitchFiltros"), QStringLiteral("Opções de filtragem"));
  ToggleSwitchFiltros->SetBounds(904, 24, 160, 20);
  ToggleSwitchFiltros->OnClick = [this](ui::TObject* s) { ToggleSwitchFiltrosPropertiesChange(s); };

  // The grid.
  grd_TituloReceber = new ui::TDBGrid(this, QStringLiteral("grd_TituloReceber"));
  grd_TituloReceber->SetAlign(ui::alClient);
  grd_TituloReceber->SetDataSource(DS_Titulo_Receber);
  // Nothing is typed into the grid; a title is changed in the title window, which the double click
  // below reaches through the same button as the toolbar.
  grd_TituloReceber->SetReadOnly(true);
  grd_TituloReceber->SetPopupMenu(PopupMenu1);
  auto& cols = grd_TituloReceber->Columns();
  const struct {
    const char* campo;
    const char* titulo;
    int largura;
  } colunasGrid[] = {{"CODIGO_EMPRESA", "Empresa", 55},     {"CHAVE", "Chave", 60},
                     {"CODIGO_ESPECIE", "Esp.", 40},        {"NUMERO_TITULO", "Número", 90},
                     {"CODIGO_CLIENTE", "Cliente", 55},     {"DESCRICAO_TITULO", "Favorecido", 220},
                     {"CIDADE_CLIENTE", "Cidade", 120},     {"DATA_VENCIMENTO", "Vencimento", 80},
                     {"CIFRA", "Moeda", 45},                {"VALOR", "Valor", 90},
                     {"GERADO", "Gerado", 55},              {"DESCRICAO_ESPECIE_COBRANCA", "Espécie Cobrança", 140},
                     {"VALOR_CANCELADO", "Valor Cancelado", 90}, {"VALOR_RECEBIDO_GRID", "Valor Recebido", 90},
                     {"VALOR_ATUALIZADO", "Valor Atualizado", 90}, {"DATA_EMISSAO", "Emissão", 80},
                     {"CODIGO_TIPO_BAIXA", "Tipo Baixa", 60}, {"CODIGO_EMPENHO", "Empenho", 70},
                     {"DATA_BAIXA", "Liquidacao", 80},      {"SEQUENCIAL_BORDERO", "Borderô", 60},
                     {"NUMERO_ORDEM_VENDA", "No. Ordem Venda", 90},
                     {"NUMERO_REFERENCIA_FRIGORIFICO", "No. Referência Frigorífico", 120},
                     {"NUMERO_REFERENCIA_CLIENTE", "No. Referência Cliente", 120}};
  for (const auto& c : colunasGrid) cols.Add(QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo), c.largura);
  grd_TituloReceber->OnDblClick = [this](ui::TObject*) { B_Altera->Click(); };
  grd_TituloReceber->Options.dgSortByTitle = true;
  // Sorting is not done on the loaded rows: the handler turns the clicked columns into an ORDER BY
  // and opens the query again.
  grd_TituloReceber->OnSortingChanged = [this](const std::vector<ui::TDBGrid::TSortItem>& s) {
    view_TituloReceberDataControllerSortingChanged(s);
  };
  if (ui::TColumn* gerado = cols.ByField(QStringLiteral("GERADO"))) {
    // The titles whose last slip attempt failed show a button that lists the problems.
    gerado->ButtonHint = QStringLiteral("Visualizar as inconsistências");
    // Both tests are needed. A title for which no slip was ever tried also shows 'Não', but with a
    // count of 0, and has nothing to list.
    gerado->ShowButton = [](const ui::TGridRow& r) {
      return r.Value(QStringLiteral("GERADO")).toString() == QStringLiteral("Não") &&
             r.Value(QStringLiteral("QTDE_INCONSISTENCIAS")).toFloat() > 0;
    };
  }
  CriaAcoes();
  // A hook takes the place of the window: when one is set, it is called with this list and nothing
  // else happens here.
  grd_TituloReceber->OnCellButtonClick = [this](ui::TColumn*) {
    if (TitulosReceberListaHooks().AoVerInconsistencias) {
      TitulosReceberListaHooks().AoVerInconsistencias(*this);
      return;
    }
    auto* f = ui::Create<TF_Titulo_Receber_Inconsistencias>(this);
    // Frees the window when the block is left, also when ShowModal ends in an exception, and sets
    // its global pointer to null along with it.
    struct Libera {
      ~Libera() { ui::FreeAndNil(F_Titulo_Receber_Inconsistencias); }
    } libera;
    f->ShowModal();
  };

  // The listing: A4 over the list's own query.
  ppRelatorio = std::make_unique<rpt::TReport>();
  rpt::TReport& r = *ppRelatorio;
  r.Name = QStringLiteral("ppRelatorio");
  r.Title = QStringLiteral("Listagem de Títulos a Receber");
  // The listing reads the list's own dataset, so it prints what the last search found, in the same
  // order, and moves the same cursor that the grid shows.
  r.DataSet = Q_Titulo_Receber;
  {
    rpt::TReportBand* h = r.PageHeaderBand();
    h->Height = 100;
    h->AddImage(0, 0, 90, 45)->Name = QStringLiteral("ppImage1");
    auto* titulo = h->AddLabel(QStringLiteral("Listagem de Títulos a Receber"), 250, 4);
    titulo->SetFontSize(14);
    titulo->SetBold(true);
    h->AddLabel(QStringLiteral("Empresa:"), 100, 30);
    // The empty labels are filled by B_PrintClick, which finds them by name. A renamed label would
    // no longer be found there, and the result of that search is used without a test.
    h->AddLabel(QString(), 160, 30)->Name = QStringLiteral("lblEmpresa");
    h->AddLabel(QStringLiteral("Usuário:"), 100, 48);
    h->AddLabel(QString(), 160, 48)->Name = QStringLiteral("lblUsuario");
    h->AddLabel(QString(), 400, 48)->Name = QStringLiteral("lblAbertos");
    h->AddLabel(QString(), 480, 48)->Name = QStringLiteral("lblLiquidados");
    h->AddLabel(QString(), 570, 48)->Name = QStringLiteral("lblVencidos");
    // The positions leave 4 units between columns: the first takes 0 to 28 and the second starts
    // at 32, and so on up to the last one, which ends at 640 + 78 = 718. Widening one column means
    // moving those to its right.
    const struct {
      const char* texto;
      const char* campo;
      double x, w;
      bool dinheiro;
    } colunas[] = {{"Emp.", "CODIGO_EMPRESA", 0, 28, false},           {"Chave", "CHAVE", 32, 40, false},
                   {"Esp.", "CODIGO_ESPECIE", 76, 28, false},           {"Número", "NUMERO_TITULO", 108, 72, false},
                   {"Favorecido", "DESCRICAO_TITULO", 184, 168, false},  {"Emissão", "DATA_EMISSAO", 356, 56, false},
                   {"Vencimento", "DATA_VENCIMENTO", 416, 62, false},   {"Vr. Original", "VALOR", 482, 74, true},
                   {"Vr. Recebido", "VALOR_RECEBIDO_GRID", 560, 76, true}, {"Vr. Atualizado", "VALOR_ATUALIZADO", 640, 78, true}};
    // Each column has its own room across the sheet, its heading over it (the amounts right-aligned),
    // in 8 points so that the ten columns fit the width of an A4 page.
    rpt::TReportBand* d = r.DetailBand();
    d->Height = 16;
    rpt::TReportBand* sum = r.SummaryBand();
    sum->Height = 24;
    auto* rotuloTotal = sum->AddLabel(QStringLiteral("Total"), 416, 4);
    rotuloTotal->SetBold(true);
    rotuloTotal->SetFontSize(8);
    for (const auto& c : colunas) {
      auto* cab = h->AddLabel(QString::fromUtf8(c.texto), c.x, 80);
      cab->SetBold(true);
      cab->SetFontSize(8);
      cab->AutoSize = false;
      cab->Width = c.w;
      auto* t = d->AddDBText(QString::fromLatin1(c.campo), c.x, 2, c.w);
      t->AutoSize = false;
      t->SetFontSize(8);
      // Text, keys and dates are finished at this point. What follows applies to the three amount
      // columns: right alignment, the two-decimal format and a total in the summary band.
      if (!c.dinheiro) continue;
      cab->Alignment = rpt::TAlignment::taRightJustify;
      t->DisplayFormat = QStringLiteral("##,##0.00");
      t->Alignment = rpt::TAlignment::taRightJustify;
      // The total is bound to the same field as the column and placed at the same x and width, so
      // that it stands right-aligned under the figures it adds up.
      auto* total = sum->Add<rpt::TRDBCalc>();
      total->Name = QStringLiteral("Total_") + QString::fromLatin1(c.campo);
      total->DataField = QString::fromLatin1(c.campo);
      total->DisplayFormat = QStringLiteral("##,##0.00");
      total->AutoSize = false;
      total->Alignment = rpt::TAlignment::taRightJustify;
      total->SetFontSize(8);
      total->SetBounds(c.x, 4, c.w, 17);
    }
    rpt::TReportBand* rod = r.PageFooterBand();
    rod->Height = 22;
    rod->AddSysData(rpt::TSysDataType::sdDateTime, 0, 2)->Caption = QStringLiteral("Emissão: ");
    rod->AddLabel(QStringLiteral("KOLVA - Virerede Virarevirira"), 300, 2);
  }
  grd_TituloReceber->OnGetRowColor = [](const ui::TGridRow& r, ui::TColor& fundo, ui::TColor& fonte) {
    view_TituloReceberCustomDrawCell(r.Value(QStringLiteral("DATA_BAIXA")), r.Value(QStringLiteral("DATA_VENCIMENTO")),
                                     r.Selected(), fundo, fonte);
  };
}

// Chooses the colours of a grid row. Selection wins over the state of the title and is the only
// case that sets the background; otherwise a settled title is black, an open one red when overdue
// and blue when not.
void view_TituloReceberCustomDrawCell(const rtl::Variant& dataBaixa, const rtl::Variant& vencimento, bool selecionada,
                                      ui::TColor& fundo, ui::TColor& fonte) {
  if (selecionada) {
    fundo = ui::clNavy;
    fonte = ui::clWhite;
    return;
  }
  fonte = ui::clBlack;
  if (!dataBaixa.isNull()) return;
  // Both sides are cut to whole days, so a title due today stays blue until midnight and turns red
  // the next day. A title without a due date does not count as overdue.
  const bool vencido = !vencimento.isNull() && std::floor(vencimento.toFloat()) < std::floor(rtl::Now());
  fonte = vencido ? ui::clRed : ui::clBlue;
}

TF_Titulo_Receber_Novo::~TF_Titulo_Receber_Novo() {
  // Called here while this class's part of the object still exists. Once the base destructor runs,
  // virtual calls no longer reach the overrides of this class.
  BeforeDestruction();
  // Another list may have taken the global since; only a pointer that still names this one is
  // cleared.
  if (F_Titulo_Receber_Novo == this) F_Titulo_Receber_Novo = nullptr;
}

void TF_Titulo_Receber_Novo::FormCreate(ui::TObject*) {
  cte = false;
  id_cte = 0;
  ConsultaParametrosCobranca = false;
  telaAdiantamentoFornecedor = 0;
  id_adiantamento_fornecedor = 0;
  vSeqPedido = 0;
  vSeqNotaSaida = 0;
  cxcampoGrid = 0;
  MainTable = Q_Titulo_Receber;
  // Keeps the statement as built, with its "==" placeholders and the ordering marker. It must be
  // taken before the first open, because BeforeOpen rewrites the text and B_PesquisaClick goes
  // back to this copy.
  sql_anterior = Q_Titulo_Receber->SQL.Text();
  // The company list has to be open before the combo box is refreshed and its key set to 0 further
  // down.
  Q_Empresa->Open();
  ComboBox1->SetItemIndex(0);
  // Called by hand, so that the operator list is filled and has a choice before anything opens the
  // query.
  ComboBox1Change(ComboBox1);
  DBLookupComboBox1->RefreshList();
  DBLookupComboBox1->SetKeyValue(rtl::Variant(0));
  // Defaults of the search parameters, so that a caller may open the query at once.
  for (const char* p : {"ABERTO", "VENCIDO", "LIQUIDADO"}) Q_Titulo_Receber->ParamByName(QString::fromLatin1(p)).SetAsString(QStringLiteral("S"));
  // Zero in CHAVE and EMPRESA means no condition: BeforeOpen switches the matching criterion on
  // only for a value other than 0.
  Q_Titulo_Receber->ParamByName(QStringLiteral("CHAVE")).SetAsInteger(0);
  Q_Titulo_Receber->ParamByName(QStringLiteral("EMPRESA")).SetAsInteger(0);
  // Key 33 of the temporary key list is cleared at this list's first instalment, not here: opening
  // the list writes nothing (it would wait for another desk's open work on the database file).
}

// Notes a title as an instalment of this list under key 33, which VinculaTitulosNotaSaida reads
// when the list is destroyed. The key is emptied only before the first one; later calls add to it.
// The flag is set last, so if the first call fails, the next one clears again.
void TF_Titulo_Receber_Novo::RegistraParcela(double chave) {
  if (!parcelasRegistradas) LimpaClausulaIn(33);
  InsereClausulaIn(33, rtl::Variant(chave));
  parcelasRegistradas = true;
}

// The title window is made the first time the list or a caller needs it: a list that is only looked
// at does not build it, nor open its history queries at each search. Made, it is the one the global
// names, and it opens the histories the list's searches open for it.
TF_Titulo_Receber_Novo_Detalhe& TF_Titulo_Receber_Novo::Feita() {
  if (!Detalhe) {
    Detalhe = ui::Create<TF_Titulo_Receber_Novo_Detalhe>(this, this);
    F_Titulo_Receber_Novo_Detalhe = Detalhe;
    // When the query was opened before the window existed, AfterOpen had no window for which to
    // open the histories. That is made up for here, so a window made late shows the same as one
    // made early.
    if (Q_Titulo_Receber->Active()) Detalhe->AbreHistoricos();
  }
  return *Detalhe;
}

// Unlike Feita(), which sets the global only when it builds the window, this points it to this
// list's window on each call. The toolbar actions go through here, so code reached from them finds
// the right window even if another list had set the global in between.
TF_Titulo_Receber_Novo_Detalhe& TF_Titulo_Receber_Novo::Janela() {
  F_Titulo_Receber_Novo_Detalhe = &Feita();
  return *Detalhe;
}

void TF_Titulo_Receber_Novo::FormShow(ui::TObject* Sender) {
  vSelecao = false;
  // The ordering is dropped before the search below, which would otherwise still write the old
  // ORDER BY into the statement.
  OrdenacaoCxGrid.clear();
  grd_TituloReceber->ClearSorting();
  fg_OrdenacaoGrid = true;
  ComboBox1->SetItemIndex(0);
  ComboBox1Change(ComboBox1);
  const rtl::TDateTime hoje = std::floor(DataHoraServidor());
  edtDataInicial->SetDate(hoje);
  edtDataFinal->SetDate(hoje);
  ToggleSwitchFiltros->SetChecked(false);
  // By now the field, the text, the dates and the ordering are back at their starting values,
  // while the company and the three state boxes are not touched. With the boxes as the constructor
  // leaves them, the first search brings open titles that are not overdue.
  B_PesquisaClick(this);
  TF_EntryGrid2::FormShow(Sender);
  ComboBox2->SetItemIndex(0);
  consulta = false;
  CALCULO_FATURAMENTO = ConfigKolva(QStringLiteral("CALCULO_FATURAMENTO")).toString();
  // The heading depends on plano_contas_unificado and is looked up by field name, so it does not
  // depend on the column's position in the grid.
  for (int i = 0; i < grd_TituloReceber->Columns().Count(); ++i) {
    ui::TColumn* c = grd_TituloReceber->Columns()[i];
    if (c->FieldName == QStringLiteral("CODIGO_EMPENHO"))
      c->Title = plano_contas_unificado != 0 ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho");
  }
  SetWindowState(ui::wsMaximized);
}

// Closing destroys the window instead of hiding it, so a caller must not use its pointer after it
// has been closed.
void TF_Titulo_Receber_Novo::FormClose(ui::TObject*, ui::TCloseAction& Action) { Action = ui::caFree; }

// The order matters: the instalments are linked to the invoice first, and only then does the title
// window go.
void TF_Titulo_Receber_Novo::FormDestroy(ui::TObject* Sender) {
  TF_EntryGrid2::FormDestroy(Sender);
  // without an instalment of its own the list links nothing (key 33 holds none of its titles)
  if (vSeqNotaSaida > 0 && parcelasRegistradas) VinculaTitulosNotaSaida();
  if (TF_Titulo_Receber_Novo_Detalhe* d = Detalhe) {
    // Both pointers are cleared before the delete, so that code running during the destruction
    // cannot reach the half-destroyed window through them.
    Detalhe = nullptr;
    if (F_Titulo_Receber_Novo_Detalhe == d) F_Titulo_Receber_Novo_Detalhe = nullptr;
    delete d;
  }
}

void TF_Titulo_Receber_Novo::FormKeyDown(ui::TObject*, ui::Word& Key, ui::TShiftState) {
  if (Key == ui::VK_F9) {
    // A key of 0 tells the caller that the key press has been handled.
    Key = 0;
    B_PesquisaClick(B_Pesquisa);
  }
}

// Links the titles noted under key 33 to the invoice and, if there is one, the order. The join
// with TITULO_RECEBER leaves out keys of instalments that were never stored.
void TF_Titulo_Receber_Novo::VinculaTitulosNotaSaida() {
  db::TQuery q;
  // The UPDATE is tried first and an INSERT follows only when it met no row, so running the block
  // twice does not double a link. With three titles, one of them already linked, it makes one
  // update and two inserts. An order number of 0 is stored as null. The block holds no commit of
  // its own.
  q.SQL.SetText(QStringLiteral(
      "BEGIN /*PRG #4049*/\n"
      "  FOR R IN (SELECT T.SEQUENCIAL_TITULO_RECEBER FROM KOLVA.CLAUSULA_IN C, KOLVA_FIN.TITULO_RECEBER T\n"
      "             WHERE C.CHAVE = :chave AND T.SEQUENCIAL_TITULO_RECEBER = C.NUMERO) LOOP\n"
      "    UPDATE KOLVA_FIN.RELACIONAMENTO_TITULO_RECEBER SET sequencial_pedido = decode(:sequencial_pedido,0,null,:sequencial_pedido)\n"
      "     WHERE sequencial_nota_saida = :sequencial_nota_saida AND SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER;\n"
      "    IF SQL%ROWCOUNT = 0 THEN\n"
      "      INSERT INTO KOLVA_FIN.RELACIONAMENTO_TITULO_RECEBER (id_relacionamento_titulo_receb, SEQUENCIAL_TITULO_RECEBER,\n"
      "             SEQUENCIAL_PEDIDO, SEQUENCIAL_NOTA_SAIDA)\n"
      "      VALUES (KOLVA_FIN.SQ_RELACIONAMENTO_TITULO_RECEB.NEXTVAL, R.SEQUENCIAL_TITULO_RECEBER,\n"
      "             decode(:sequencial_pedido,0,null,:sequencial_pedido), :sequencial_nota_saida);\n"
      "    END IF;\n"
      "  END LOOP;\n"
      "END;"));
  // The same key that RegistraParcela fills; the two must be changed together.
  q.ParamByName(QStringLiteral("chave")).SetAsInteger(33);
  q.ParamByName(QStringLiteral("sequencial_pedido")).SetAsFloat(vSeqPedido);
  q.ParamByName(QStringLiteral("sequencial_nota_saida")).SetAsFloat(vSeqNotaSaida);
  q.ExecSQL();
}

// Opens the list on one title for a caller. For a key other than 0, BeforeOpen selects by key and
// leaves the state conditions out. With a key of 0, the three "S" values likewise add no state
// condition, so the company's titles come in whatever state they are; company 0 stands for all
// permitted ones.
void TF_Titulo_Receber_Novo::AbreTitulo(double empresa, double chave) {
  Q_Titulo_Receber->Close();
  Q_Titulo_Receber->ParamByName(QStringLiteral("EMPRESA")).SetAsFloat(empresa);
  Q_Titulo_Receber->ParamByName(QStringLiteral("CHAVE")).SetAsFloat(chave);
  for (const char* p : {"ABERTO", "LIQUIDADO", "VENCIDO"})
    Q_Titulo_Receber->ParamByName(QString::fromLatin1(p)).SetAsString(QStringLiteral("S"));
  Q_Titulo_Receber->Open();
}

// Stores one problem of a title. The list's statement counts these rows, so a single one turns the
// title's GERADO into 'Não' and brings up the button in the grid, from the next time the query is
// opened.
void TF_Titulo_Receber_Novo::InsereInconsistencia(const QString& msg, double sequencial_titulo_receber) {
  db::TQuery q;
  q.SQL.SetText(QStringLiteral(
      "INSERT INTO KOLVA_FIN.TITULO_RECEB_INCONSISTENCIA (ID_TITULO_RECEB_INCONSISTENCIA, SEQUENCIAL_TITULO_RECEBER, MENSAGEM) "
      "VALUES (KOLVA_FIN.SQ_TITULO_RECEB_INCONSISTENCIA.NEXTVAL, :sequencial_titulo_receber, :mensagem)"));
  q.ParamByName(QStringLiteral("sequencial_titulo_receber")).SetAsFloat(sequencial_titulo_receber);
  q.ParamByName(QStringLiteral("mensagem")).SetAsString(msg);
  q.ExecSQL();
}

// ---- Toolbar ----

void TF_Titulo_Receber_Novo::B_NovoClick(ui::TObject*) {
  // The instalment button is enabled only for a new title; B_AlteraClick switches it off before it
  // opens an existing one.
  Janela().b_parcela->SetEnabled(true);
  Janela().NovoRegistro(Q_Titulo_Receber);
}

void TF_Titulo_Receber_Novo::B_AlteraClick(ui::TObject*) {
  Janela().b_parcela->SetEnabled(false);
  Janela().AlteraRegistro(Q_Titulo_Receber);
}

void TF_Titulo_Receber_Novo::B_ExcluiClick(ui::TObject*) { Janela().ExcluiRegistro(Q_Titulo_Receber); }

// Fills the header of the listing and previews it. The header is filled whoever calls, but the
// preview is shown only for the print button itself, so another caller can prepare the report and
// go on with it alone.
void TF_Titulo_Receber_Novo::B_PrintClick(ui::TObject* Sender) {
  rpt::TReport& r = *ppRelatorio;
  // Puts a box in front of a state's name as the header shows it: "[X] Abertos" when ticked, "[ ]
  // Vencidos" when not.
  auto marca = [](ui::TCheckBox* c) { return (c->Checked() ? QStringLiteral("[X] ") : QStringLiteral("[ ] ")) + c->Caption(); };
  r.Find<rpt::TRLabel>(QStringLiteral("lblAbertos"))->Caption = marca(CheckBox1);
  r.Find<rpt::TRLabel>(QStringLiteral("lblLiquidados"))->Caption = marca(CheckBox2);
  r.Find<rpt::TRLabel>(QStringLiteral("lblVencidos"))->Caption = marca(CheckBox3);
  r.Find<rpt::TRLabel>(QStringLiteral("lblUsuario"))->Caption = UsuarioBanco();
  r.Find<rpt::TRLabel>(QStringLiteral("lblEmpresa"))->Caption = DBLookupComboBox1->Text();
  auto* logo = r.Find<rpt::TRImage>(QStringLiteral("ppImage1"));
  // The logo is fetched once; the picture stays in the report for later printings. If fetching it
  // fails, the picture stays empty and the next printing tries again.
  if (logo && logo->Empty()) {
    try {
      if (auto imagem = LogotipoEmpresa()) logo->Picture = *imagem;
    } catch (...) {
      // a logo that cannot be read is left out
    }
  }
  if (Sender != B_Print) return;
  // The ordering exists only as an ORDER BY written when the query opens, so the query is run
  // again before it is printed in that order.
  if (!OrdenacaoCxGrid.isEmpty()) {
    Q_Titulo_Receber->Close();
    Q_Titulo_Receber->Open();
  }
  r.DeviceType = rpt::TDeviceType::dtScreen;
  // The report walks through the same dataset as the grid. With the controls disabled, the grid
  // does not follow record by record.
  Q_Titulo_Receber->DisableControls();
  TF_Preview* preview = ui::Create<TF_Preview>(this);
  try {
    preview->Execute(r);
  } catch (...) {
    // The failure path does the same clean-up as the normal one below. Without EnableControls the
    // grid would stay cut off from the dataset after a failed preview.
    delete preview;
    Q_Titulo_Receber->EnableControls();
    throw;
  }
  delete preview;
  Q_Titulo_Receber->EnableControls();
}

// ---- Search ----

void TF_Titulo_Receber_Novo::B_PesquisaClick(ui::TObject*) {
  // A speed button does not take the focus and F9 does not move it, so the text field's exit
  // handler may not have run yet. Calling it here turns a typed "sim" into "Sim" before the value
  // is used.
  if (!Word_Search->Text().trimmed().isEmpty()) Word_SearchExit(Word_Search);
  vSelecao = false;
  ui::THourGlass ampulheta;
  Q_Titulo_Receber->Close();
  // Back to the statement as built. A former search may have turned "==" into LIKE, and without
  // the placeholder a newly chosen "=" or "<" would not be written into the condition.
  Q_Titulo_Receber->SQL.SetText(sql_anterior);
  const rtl::Variant empresa = DBLookupComboBox1->KeyValue();
  Q_Titulo_Receber->ParamByName(QStringLiteral("EMPRESA")).SetAsFloat(empresa.isNull() ? 0.0 : empresa.toFloat());
  // Drops the key a caller may have set through AbreTitulo. With it left in place, BeforeOpen
  // would go on selecting that one title and ignore the state boxes.
  Q_Titulo_Receber->ParamByName(QStringLiteral("CHAVE")).SetAsFloat(0);
  auto sn = [](ui::TCheckBox* c) { return c->Checked() ? QStringLiteral("S") : QStringLiteral("N"); };
  Q_Titulo_Receber->ParamByName(QStringLiteral("ABERTO")).SetAsString(sn(CheckBox1));
  Q_Titulo_Receber->ParamByName(QStringLiteral("LIQUIDADO")).SetAsString(sn(CheckBox2));
  Q_Titulo_Receber->ParamByName(QStringLiteral("VENCIDO")).SetAsString(sn(CheckBox3));
  grd_TituloReceber->SetGridMode(!ToggleSwitchFiltros->Checked());
  Q_Titulo_Receber->Open();
}

// Writes the chosen operator into the condition of one marker. With ">=" the line "AND
// TITULO_RECEBER.VALOR == :VALOR" becomes "AND TITULO_RECEBER.VALOR >= :VALOR". The three text
// operators become LIKE; their wildcards go into the parameter's value, which BeforeOpen prepares.
void TF_Titulo_Receber_Novo::AplicaOperadorCriterio(const QString& marca) {
  const QString op = ComboBox2->Text();
  const bool like = op == QStringLiteral("Contendo") || op == QStringLiteral("Iniciado") || op == QStringLiteral("Finalizado");
  QStringList linhas = Q_Titulo_Receber->SQL.Text().split(QLatin1Char('\n'));
  bool mudou = false;
  for (QString& l : linhas) {
    // A line without "==" has already had its operator written, so a second call changes nothing.
    // The operator then stays as it is until a search restores the statement.
    if (!l.contains(marca) || !l.contains(QStringLiteral("=="))) continue;
    l.replace(QStringLiteral("=="), like ? QStringLiteral("LIKE") : op);
    mudou = true;
  }
  if (mudou) Q_Titulo_Receber->SQL.SetText(linhas.join(QLatin1Char('\n')));
}

void TF_Titulo_Receber_Novo::Q_Titulo_ReceberBeforeOpen(db::TDataSet&) {
  db::TQuery& q = *Q_Titulo_Receber;
  // The text still carries the switches of the previous open, so the criteria are all switched off
  // first and then only the wanted ones on.
  AlternaTrechoSQL(q, MarcasCriterio(), false);
  // The server's day without the time. With a time in it, a title due today would already fail the
  // ">= :HOJE" test.
  q.ParamByName(QStringLiteral("HOJE")).SetAsDateTime(std::floor(DataHoraServidor()));
  q.ParamByName(QStringLiteral("USUARIO")).SetAsString(UsuarioBanco().trimmed());
  // A user whose employee row denies it sees only the titles he created.
  {
    const rtl::Variant v = Um(QStringLiteral("SELECT visualizar_titulo_receber FROM kolva_rh.funcionario WHERE username = trim(user)"));
    // A user without an employee row, or with an empty value in it, is limited in the same way as
    // one with 0. Only a value other than 0 opens the titles of others.
    if (v.isNull() || v.toInt() == 0) AlternaTrechoSQL(q, {QStringLiteral("CRITERIO-U")}, true);
  }
  if (q.ParamByName(QStringLiteral("EMPRESA")).AsFloat() != 0) AlternaTrechoSQL(q, {QStringLiteral("CRITERIO-E")}, true);
  // A given key replaces the state conditions: the title is found whether open, overdue or
  // settled. The company condition above and the limit to the user's own titles still apply.
  if (q.ParamByName(QStringLiteral("CHAVE")).AsFloat() != 0) {
    AlternaTrechoSQL(q, {QStringLiteral("CRITERIO-01")}, true);
    // The operator "=" (the fourth item of the text-field list) for the key condition.
    if (ComboBox2->Items().size() != 9) {
      // The count of nine recognises the list of the text fields, since the comparison fields have
      // six operators and the period has one. In the list of six, "=" stands first and not fourth,
      // so selecting by position needs the right list.
      ComboBox2->SetItems({QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                           QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                           QStringLiteral(">="), QStringLiteral("<>")});
    }
    ComboBox2->SetItemIndex(3);
    AplicaOperadorCriterio(QStringLiteral("CRITERIO-01"));
  } else {
    const bool a = q.ParamByName(QStringLiteral("ABERTO")).AsString() == QStringLiteral("S");
    const bool l = q.ParamByName(QStringLiteral("LIQUIDADO")).AsString() == QStringLiteral("S");
    const bool v = q.ParamByName(QStringLiteral("VENCIDO")).AsString() == QStringLiteral("S");
    QStringList on;
    // Turns the ticked states into conditions. On the 10th, an unpaid title due on the 5th is
    // missing when only Abertos is ticked (A and B), appears when only Vencidos is (A and C), and
    // appears with both, where A alone asks for unpaid titles.
    if (a && !l && !v) on = {QStringLiteral("CRITERIO-A"), QStringLiteral("CRITERIO-B")};
    else if (a && l && !v) on = {QStringLiteral("CRITERIO-F")};
    else if (a && !l && v) on = {QStringLiteral("CRITERIO-A")};
    else if (!a && l && !v) on = {QStringLiteral("CRITERIO-D")};
    else if (!a && l && v) on = {QStringLiteral("CRITERIO-C")};
    else if (!a && !l && v) on = {QStringLiteral("CRITERIO-A"), QStringLiteral("CRITERIO-C")};
    // With all three states ticked the list stays empty and the titles come without a state
    // condition.
    if (!on.isEmpty()) AlternaTrechoSQL(q, on, true);
  }
  const int item = ComboBox1->ItemIndex();
  const QString texto = Word_Search->Text();
  // An empty text means no condition for the field. The upper bound keeps the period away from
  // kParametros, where it has no entry.
  if (item >= 0 && item < kPeriodo && !texto.trimmed().isEmpty()) {
    const QString marca = ::Marca(item);
    AlternaTrechoSQL(q, {marca}, true);
    AplicaOperadorCriterio(marca);
    QString valor = texto.trimmed();
    // The slip field is compared with the exact words 'Sim' and 'Não' that the statement produces,
    // so changing the case of the text would find nothing.
    if (item != kBoletoGerado) {
      if (RadioMaiuscula->Checked()) valor = valor.toUpper();
      else if (RadioMinuscula->Checked()) valor = valor.toLower();
    }
    const QString op = ComboBox2->Text();
    // Adds the wildcards that go with LIKE. With upper case chosen, "silva" becomes "%SILVA%" for
    // Contendo, "SILVA%" for Iniciado and "%SILVA" for Finalizado. For other operators the value
    // is compared as it is.
    if (op == QStringLiteral("Contendo")) valor = QStringLiteral("%") + valor + QStringLiteral("%");
    else if (op == QStringLiteral("Iniciado")) valor += QStringLiteral("%");
    else if (op == QStringLiteral("Finalizado")) valor = QStringLiteral("%") + valor;
    db::TParam& p = q.ParamByName(QString::fromLatin1(kParametros[item]));
    switch (item) {
      // A text that is no number raises a conversion error here, and the open does not go through.
      // The date fields below behave in the same way.
      case 1: case 6: case 11:
        p.SetAsFloat(rtl::StrToFloat(valor));
        break;
      case 7: case 8: case 9: case 10:
        p.SetAsDateTime(rtl::StrToDate(valor));
        break;
      case 14: case 17: {
        // For these two fields a text that is no number does not stop the search; the query runs
        // with 0 instead.
        double n = 0;
        try {
          n = rtl::StrToFloat(valor);
        } catch (const rtl::EConvertError&) {
          n = 0;
        }
        p.SetAsFloat(n);
        break;
      }
      default:
        p.SetAsString(valor);
    }
  }
  if (item == kPeriodo) {
    // BETWEEN includes both ends. The bounds are cut to midnight, and due dates are stored without
    // a time, so titles due on the final day are still included.
    AlternaTrechoSQL(q, {QStringLiteral("CRITERIO-21")}, true);
    q.ParamByName(QStringLiteral("DATA_INICIAL")).SetAsDateTime(std::floor(edtDataInicial->Date()));
    q.ParamByName(QStringLiteral("DATA_FINAL")).SetAsDateTime(std::floor(edtDataFinal->Date()));
  }
  // Ordering.
  QString sql = q.SQL.Text();
  // After an ordered open the marker is gone, replaced by the ORDER BY. The text is then cut at
  // the last ORDER BY and gets the marker back, so changing from "VALOR DESC" to "CHAVE ASC"
  // replaces the old ordering instead of adding a second one.
  if (!sql.contains(QStringLiteral("/*ORDENACAO*/"))) {
    const int ordem = sql.lastIndexOf(QStringLiteral("ORDER BY"), -1, Qt::CaseInsensitive);
    if (ordem >= 0) sql = sql.left(ordem);
    sql += QStringLiteral("\n\n/*ORDENACAO*/");
    q.SQL.SetText(sql);
  }
  if (!OrdenacaoCxGrid.isEmpty())
    SubstituiSQL(q, QStringLiteral("/*ORDENACAO*/"), QStringLiteral(" ORDER BY ") + OrdenacaoCxGrid);
}

void TF_Titulo_Receber_Novo::ComboBox1Change(ui::TObject*) {
  // The old text is dropped with the old field, since a name typed for one field could not be
  // converted for a date or number field.
  Word_Search->SetText(QString());
  Word_Search->SetVisible(true);
  pnlPeriodo->SetVisible(false);
  const int item = ComboBox1->ItemIndex();
  if (item == kPeriodo) {
    ComboBox2->SetItems({QStringLiteral("Entre")});
    const rtl::TDateTime hoje = std::floor(DataHoraServidor());
    // The period starts as today to today by the server's clock, so it is valid before anything is
    // typed.
    edtDataInicial->SetDate(hoje);
    edtDataFinal->SetDate(hoje);
    Word_Search->SetVisible(false);
    pnlPeriodo->SetVisible(true);
  } else if (CampoComparacao(item)) {
    ComboBox2->SetItems({QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                         QStringLiteral(">="), QStringLiteral("<>")});
  } else {
    ComboBox2->SetItems({QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                         QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                         QStringLiteral(">="), QStringLiteral("<>")});
  }
  // Replacing the items calls for a new choice. The first one is taken, so a field always starts
  // with a valid operator: "Contendo" for texts, "=" for numbers and dates, "Entre" for the
  // period.
  ComboBox2->SetItemIndex(0);
}

void TF_Titulo_Receber_Novo::Word_SearchExit(ui::TObject*) {
  // Only the slip field knows fixed words. They are brought to the exact spelling of the
  // statement, "nao" without its accent included; any other text stays as typed.
  if (ComboBox1->ItemIndex() != kBoletoGerado) return;
  const QString t = Word_Search->Text().trimmed().toLower();
  if (t == QStringLiteral("sim")) Word_Search->SetText(QStringLiteral("Sim"));
  else if (t == QStringLiteral("não") || t == QStringLiteral("nao")) Word_Search->SetText(QStringLiteral("Não"));
}

void TF_Titulo_Receber_Novo::CliqueCheck(ui::TObject* Sender) {
  // At least one state must stay ticked. Removing the last tick sets another: Liquidados when
  // Abertos was removed, Abertos in the other cases. The tick set here may call the handler again,
  // which then returns on this line.
  if (CheckBox1->Checked() || CheckBox2->Checked() || CheckBox3->Checked()) return;
  if (Sender == CheckBox1) CheckBox2->SetChecked(true);
  else CheckBox1->SetChecked(true);
}

void TF_Titulo_Receber_Novo::DBLookupComboBox1Click(ui::TObject*) {
  const rtl::Variant empresa = DBLookupComboBox1->KeyValue();
  // Only the company changes. The state and key parameters keep the values of the last open, so
  // changes made to the state boxes since then wait for the next search.
  Q_Titulo_Receber->Close();
  Q_Titulo_Receber->ParamByName(QStringLiteral("EMPRESA")).SetAsFloat(empresa.isNull() ? 0.0 : empresa.toFloat());
  Q_Titulo_Receber->Open();
}

void TF_Titulo_Receber_Novo::ToggleSwitchFiltrosPropertiesChange(ui::TObject*) {
  // Takes effect at the next search, which sets the grid's mode from the switch.
}

void TF_Titulo_Receber_Novo::view_TituloReceberDataControllerSortingChanged(
    const std::vector<ui::TDBGrid::TSortItem>& colunas) {
  // Builds the ordering in the sequence the grid reports it: VALOR descending and then CHAVE
  // ascending gives "VALOR DESC ,CHAVE ASC". Without sorted columns the text is empty and
  // BeforeOpen leaves the marker in place.
  QStringList partes;
  for (const auto& c : colunas)
    partes << c.Column->FieldName + (c.Descending ? QStringLiteral(" DESC ") : QStringLiteral(" ASC"));
  OrdenacaoCxGrid = partes.join(QLatin1Char(','));
  Q_Titulo_Receber->Close();
  Q_Titulo_Receber->Open();
}

// ---- Dataset events ----

void TF_Titulo_Receber_Novo::Q_Titulo_ReceberAfterOpen(db::TDataSet& d) {
  static const char* dinheiro[] = {"VALOR", "VALOR_CONVERTIDO", "VALOR_CANCELADO", "VALOR_RECEBIDO", "VALOR_LUCRO_PERDA",
                                   "ABATIMENTO", "DESCONTO", "MULTA", "VALOR_ATUALIZADO", "VALOR_ABERTO",
                                   "VALOR_RECEBIDO_GRID", "VALOR_TOTAL_CONVERTIDO", "VALOR_ATUALIZADO_DOLAR",
                                   "VALOR_ABERTO_DOLAR"};
  static const char* taxa[] = {"MORA_DIARIA", "VALOR_FECHAMENTO_CAMBIO", "VALOR_CAMBIO", "COTACAO_HOJE"};
  // Formats belong to the fields of the open query and are set again after each open. FindField
  // lets a column that is not in the result pass without an error.
  for (const char* f : dinheiro)
    if (db::TField* c = d.FindField(QString::fromLatin1(f))) c->DisplayFormat = QStringLiteral(",0.00");
  for (const char* f : taxa)
    if (db::TField* c = d.FindField(QString::fromLatin1(f))) c->DisplayFormat = QStringLiteral(",0.0000");
  // The selection mark is no change of the title.
  if (db::TField* c = d.FindField(QStringLiteral("check"))) c->Unlogged = true;
  // The histories are opened only for a window that exists; Feita() opens them itself when it
  // builds one later.
  if (Detalhe) Detalhe->AbreHistoricos();
}

void TF_Titulo_Receber_Novo::Q_Titulo_ReceberAfterInsert(db::TDataSet& d) {
  // The key is drawn from the sequence as soon as the row is inserted, not when it is saved, so
  // that other code can refer to the new title before then. Cancelling the insertion leaves a gap
  // in the numbers.
  F(d, "CHAVE").SetValue(Um(QStringLiteral("SELECT /*PRG #4049*/ KOLVA_FIN.SQ_TITULO_RECEBER.NEXTVAL SEQUENCIAL FROM DUAL ")));
  const rtl::Variant escolhida = DBLookupComboBox1->KeyValue();
  // With the entry for all companies chosen (0), or none, the new title goes to the user's current
  // company, because 0 is no real company.
  const rtl::Variant empresa = (escolhida.isNull() || escolhida.toFloat() == 0) ? EmpresaAtual() : escolhida;
  F(d, "CODIGO_EMPRESA").SetValue(empresa);
  F(d, "CODIGO_EMPRESA_LOCAL").SetValue(empresa);
  if (!F_Contrato_Detalhe_Existe() && !AdiantamentoFornecedorDetalhe) Feita().DBEdit11Exit(nullptr);
  // Marks a title entered by hand. BeforePost refuses origin 'F' for a new title, and MANUAL
  // follows from this value.
  F(d, "ORIGEM").SetAsString(QStringLiteral("D"));
  F(d, "MANUAL").SetAsInteger(1);
  F(d, "SITUACAO_APROVACAO").SetAsString(QStringLiteral("P"));
  // The statement computes this text only when a row is read, so a new row has to be given it by
  // hand to show the same as after a reload. The currency symbol below is filled for the same
  // reason.
  F(d, "DESCRICAO_SITUACAO_APROVACAO").SetAsString(QStringLiteral("Pendente"));
  F(d, "CODIGO_INDICE").SetValue(Um(QStringLiteral("SELECT /*PRG #4049*/ CODIGO_INDICE FROM KOLVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :E"),
                                    {{QStringLiteral("E"), empresa}}));
  F(d, "DATA_EMISSAO").SetAsDateTime(std::floor(rtl::Now()));
  // The highest code serves as the default. Its description is read with it, so that the two
  // fields agree from the start.
  const rtl::Variant especie = Um(QStringLiteral("SELECT /*PRG #4049*/ MAX(Codigo_especie) FROM KOLVA_FIN.ESPECIE_TITULO"));
  F(d, "CODIGO_ESPECIE").SetValue(especie);
  F(d, "Descricao_Especie_Titulo")
      .SetValue(Um(QStringLiteral("SELECT /*PRG #4049*/ DESCRICAO FROM KOLVA_FIN.ESPECIE_TITULO WHERE CODIGO_ESPECIE = :C"),
                   {{QStringLiteral("C"), especie}}));
  F(d, "VALOR_FECHAMENTO_CAMBIO").SetAsFloat(0);
  F(d, "CIFRA_MOEDA_NACIONAL")
      .SetValue(Um(QStringLiteral("SELECT /*PRG #4049*/ I.CIFRA FROM KOLVA.CONFIG_KOLVA C, KOLVA_FIN.INDICE I "
                                  "WHERE I.CODIGO_INDICE = C.MOEDA_NACIONAL")));
  F(d, "NUMERO_TITULO_BANCO").SetAsString(QStringLiteral("."));
}

void TF_Titulo_Receber_Novo::Q_Titulo_ReceberAfterEdit(db::TDataSet& d) {
  // Editing needs the window's radio group, so the window is built here even if the edit did not
  // start from it.
  TF_Titulo_Receber_Novo_Detalhe* w = &Feita();
  ui::TDBRadioGroup* g = w->AdrockDBRadioGroup1;
  const int n = static_cast<int>(g->Items().size());
  // The origins 2 to 5 cannot be chosen while editing. The test against n guards against a group
  // with fewer items.
  for (int i = 2; i <= 5 && i < n; ++i) g->SetItemEnabled(i, false);
  if (w->Visible() && F(d, "ORIGEM").AsString() == QStringLiteral("F")) {
    // The origin of an invoiced title is fixed: the remaining choices are closed too, item 6 only
    // where the academic setting is in use and the group has it.
    g->SetItemEnabled(0, false);
    g->SetItemEnabled(1, false);
    if (ConfigKolva(QStringLiteral("utiliza_academico")).toInt() == 1 && n > 6) g->SetItemEnabled(6, false);
  }
}

// The number of days back that a hand-entered title may be dated. A missing or empty parameter
// counts as 0, which switches the whole rule off in habilitarDataEmissao.
int TF_Titulo_Receber_Novo::DiasEmissaoAvulso() {
  const rtl::Variant v =
      Um(QStringLiteral("SELECT /*PRG #4049*/ VALOR_N FROM KOLVA_FIS.PARAMETRO_CONTABIL WHERE NOME = 'p$dias_emissao_titulo_avulso'"));
  return v.isNull() ? 0 : static_cast<int>(v.toInt());
}

bool TF_Titulo_Receber_Novo::habilitarDataEmissao(db::TDataSet& d) {
  // The issue date can be chosen only for a new title of manual origin and only where the
  // parameter allows at least one day. ValidaDataEmissao uses the same test, so an edited title is
  // not checked again.
  return d.State() == db::TDataSetState::dsInsert && F(d, "ORIGEM").AsString().startsWith(QLatin1Char('D')) &&
         DiasEmissaoAvulso() > 0;
}

void TF_Titulo_Receber_Novo::ValidaDataEmissao(db::TDataSet& d) {
  if (!habilitarDataEmissao(d)) return;
  const int dias = DiasEmissaoAvulso();
  const rtl::TDateTime hoje = std::floor(rtl::Now());
  const rtl::TDateTime emissao = std::floor(F(d, "DATA_EMISSAO").AsDateTime());
  // Both limits are allowed. With 5 days on the 10th, the dates from the 5th to the 10th pass,
  // while the 4th and the 11th are refused.
  if (F(d, "DATA_EMISSAO").IsNull() || emissao < hoje - dias || emissao > hoje) {
    ui::MessageDlgCaption(QStringLiteral("Atenção"),
                          QStringLiteral("Data de Emissão não permitida!\r Informe uma data entre ") +
                              rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), hoje - dias) + QStringLiteral(" e ") +
                              rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), hoje),
                          ui::mtWarning, ui::mbOK);
    // Ends the post without a further message, since the warning has just been shown.
    rtl::Abort();
  }
  // Once the date has passed the check, its control is switched off.
  HabilitaControle(Feita().DBDateEdit1, false);
}

// Keeps the repayments of a supplier advance within its amount. The advance comes from the title's
// stored link or, for a title not linked yet, from the id set beforehand; with neither, there is
// nothing to check.
void TF_Titulo_Receber_Novo::VerificaAdiantamento(db::TDataSet& d) {
  const rtl::Variant adiantamento = Um(
      QStringLiteral("SELECT /*PRG #4049*/ ID_ADIANTAMENTO_FORNECEDOR FROM KOLVA_FIN.ADIANTAMENTO_RESARCIMENTO "
                     "WHERE SEQUENCIAL_TITULO_RECEBER = :T"),
      {{QStringLiteral("T"), F(d, "CHAVE").Value()}});
  if (!adiantamento.isNull()) id_adiantamento_fornecedor = adiantamento.toFloat();
  if (id_adiantamento_fornecedor == 0) return;
  db::TQuery q;
  // OUTROS leaves out the title being saved. Its stored value may be older than the one in the
  // row, so the row's value is added separately below.
  q.SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4049*/ A.VALOR_ADIANTAMENTO, A.DATA_CRIACAO,\n"
      "       NVL((SELECT SUM(V.VALOR_PAGO) FROM KOLVA_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_TITULO_PAGAR = A.SEQUENCIAL_TITULO_PAGAR), 0) PAGO,\n"
      "       NVL((SELECT SUM(T.VALOR) FROM KOLVA_FIN.ADIANTAMENTO_RESARCIMENTO R, KOLVA_FIN.TITULO_RECEBER T\n"
      "             WHERE R.ID_ADIANTAMENTO_FORNECEDOR = A.ID_ADIANTAMENTO_FORNECEDOR\n"
      "               AND T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER AND T.SEQUENCIAL_TITULO_RECEBER <> :T), 0) OUTROS\n"
      "  FROM KOLVA_FIN.ADIANTAMENTO_FORNECEDOR A WHERE A.ID_ADIANTAMENTO_FORNECEDOR = :A"));
  q.ParamByName(QStringLiteral("T")).SetValue(F(d, "CHAVE").Value());
  q.ParamByName(QStringLiteral("A")).SetAsFloat(id_adiantamento_fornecedor);
  q.Open();
  if (q.IsEmpty()) return;
  const double limite = Arredonda(q.Fields(0).AsFloat(), 2);
  const double pago = q.Fields(2).AsFloat();
  const double ressarcimentos = q.Fields(3).AsFloat() + F(d, "VALOR").AsFloat();
  // Both sides are rounded to cents, so binary remainders cannot cause a refusal. For an advance
  // of 1000 with 300 paid and 500 in other repayments, a title of 200 gives exactly 1000 and
  // passes; 200.01 is refused.
  if (Arredonda(pago + ressarcimentos, 2) <= limite) return;
  const QString f = QStringLiteral("####0.00");
  QString texto = QStringLiteral("A somatória dos ressarcimentos: ") + rtl::FormatFloat(f, ressarcimentos) +
                  QStringLiteral(" com valor compensado :") + rtl::FormatFloat(f, pago) +
                  QStringLiteral(", ultrapassa o valor do adiantamento:") + rtl::FormatFloat(f, q.Fields(0).AsFloat()) +
                  QStringLiteral(". Por Favor, verifique!");
  // Outside the advance's own screen the user may not know that the title belongs to one, so the
  // message first names the day of the advance.
  if (telaAdiantamentoFornecedor != 1)
    texto = QStringLiteral("Este título pertence a um Adiantamento de Fornecedores do dia ") + q.Fields(1).AsString() +
            QStringLiteral(".") + texto;
  ui::ShowMessage(texto);
  rtl::Abort();
}

void TF_Titulo_Receber_Novo::Q_Titulo_ReceberBeforePost(db::TDataSet& d) {
  // 1. A change of the selection column alone posts without checks.
  {
    const db::TField& check = F(d, "check");
    if ((!check.IsNull() && check.Value().toString() != check.OldValue().toString()) || vSelecao) return;
  }
  // The checks below use queries and controls of the title window, so posting a title builds it
  // when it does not exist yet.
  TF_Titulo_Receber_Novo_Detalhe* w = &Feita();
  const bool inserindo = d.State() == db::TDataSetState::dsInsert;
  // 2-3.
  if (inserindo) F(d, "MANUAL").SetAsInteger(F(d, "ORIGEM").AsString() == QStringLiteral("D") ? 1 : 0);
  // The user works with the species code, but the table stores the sequence number. It is looked
  // up again at each checked post, so it follows a changed code.
  F(d, "SEQUENCIAL_ESPECIE_TITULO")
      .SetValue(BuscaValor(QStringLiteral("KOLVA_FIN.ESPECIE_TITULO"), QStringLiteral("sequencial_especie_titulo"),
                           QStringLiteral("Codigo_especie"), QString(), F(d, "CODIGO_ESPECIE").Value()));
  // 4.
  if (w) w->AbreParametro(F(d, "CODIGO_EMPRESA").Value());
  // 5.
  if (inserindo && F(d, "ORIGEM").AsString() == QStringLiteral("F")) {
    // Adding such titles here is refused; only new rows are tested, so an existing invoiced title
    // can still be edited.
    ui::MessageDlg(QStringLiteral("Não é possível incluir títulos com a Origem Faturamento!"), ui::mtInformation, ui::mbOK);
    rtl::Abort();
  }
  // 6. The favoured party.
  if (!Vazio(F(d, "codigo_cliente")))
    F(d, "DESCRICAO_TITULO").SetValue(BuscaValor(QStringLiteral("KOLVA_FIN.Cliente"), QStringLiteral("Razao_Social"),
                                                 QStringLiteral("codigo_cliente"), QString(), F(d, "CODIGO_CLIENTE").Value()));
  else
    F(d, "DESCRICAO_TITULO").SetValue(BuscaValor(QStringLiteral("KOLVA_GER.EMPENHO"), QStringLiteral("Descricao"),
                                                 QStringLiteral("codigo_empenho"), QString(), F(d, "CODIGO_EMPENHO").Value()));
  const int unificado = w ? w->plano_contas_unificado : 0;
  // 7. The commitment's group.
  {
    // Reads the type of the group to which the commitment belongs. A missing or unknown commitment
    // gives null, which is neither 'R' nor 'I', and is refused with the same message.
    const rtl::Variant tipo = Um(QStringLiteral("SELECT /*PRG #4049*/ G.TIPO FROM KOLVA_GER.EMPENHO E, KOLVA_GER.GRUPO_EMPENHO G "
                                                "WHERE G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO AND E.CODIGO_EMPENHO = :E"),
                                 {{QStringLiteral("E"), F(d, "CODIGO_EMPENHO").Value()}});
    if (tipo.toString() != QStringLiteral("R") && tipo.toString() != QStringLiteral("I"))
      ErroAborta(unificado != 0
                     ? QStringLiteral("A Conta Contábil deve pertencer a um grupo do tipo 'Receitas' ou 'Não Operacionais' !")
                     : QStringLiteral("O empenho deve pertencer a um grupo de empenho do tipo 'Receitas' ou 'Não Operacionais' !"));
  }
  // 8. Cost object and ledger account.
  const bool objetoObrigatorio = w && w->Q_Parametro->Active() && !w->Q_Parametro->IsEmpty() &&
                                 w->Q_Parametro->FieldByName(QStringLiteral("OBRIGATORIO_OBJETO_CUSTO")).AsInteger() == 1;
  // This looks at the text in the window's control and not at the dataset field, so what counts is
  // what the user sees there.
  const bool campoObjetoVazio = !w || w->DBEdit15->Text().trimmed().isEmpty();
  if (unificado == 1 && w) {
    // Must come before Q_ContaContabil is read, since it looks up the account of the commitment in
    // this row.
    w->verifica_conta_contabil(F(d, "codigo_empenho").Value());
    db::TQuery& cc = *w->Q_ContaContabil;
    const bool temConta = cc.Active() && !cc.IsEmpty();
    if (temConta && cc.FieldByName(QStringLiteral("possui_objeto_custo")).AsInteger() >= 1) {
      if (inserindo && objetoObrigatorio && campoObjetoVazio) {
        ui::ShowMessage(QStringLiteral("Objeto de Custo Obrigatório"));
        rtl::Abort();
      }
      // An empty cost object is looked up as 0, so an account that works with cost objects refuses
      // the title unless a link with 0 exists.
      const rtl::Variant objeto = Vazio(F(d, "codigo_objeto_custo")) ? rtl::Variant(0) : F(d, "codigo_objeto_custo").Value();
      // The pair of account and cost object must be linked, and the object must be active.
      const rtl::Variant ok = Um(QStringLiteral("SELECT /*PRG #4049*/ COUNT(*) FROM KOLVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO C, "
                                                "KOLVA_GER.OBJETO_CUSTO O WHERE O.CODIGO_OBJETO_CUSTO = C.CODIGO_OBJETO_CUSTO "
                                                "AND O.ATIVO = 1 AND C.CODIGO_CONTA_CONTABIL = :C AND C.CODIGO_OBJETO_CUSTO = :O"),
                                 {{QStringLiteral("C"), cc.FieldByName(QStringLiteral("codigo_conta_contabil")).Value()},
                                  {QStringLiteral("O"), objeto}});
      if (ok.toInt() == 0)
        ErroAborta(QStringLiteral("Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "));
    }
    if (temConta && cc.FieldByName(QStringLiteral("possui_centro_custo")).AsInteger() == 0 && !Vazio(F(d, "codigo_objeto_custo")))
      F(d, "codigo_objeto_custo").Clear();
    if (!Vazio(F(d, "CODIGO_EMPENHO"))) {
      // The commitment must be active and of financial type 1, and its code must match an account
      // of the title's company or of a company that has it as a branch. POSSUI_FILHOS = 0 admits
      // only accounts without sub-accounts, so a title cannot be booked on a heading.
      const rtl::Variant ok = Um(
          QStringLiteral("SELECT /*PRG #4049*/ COUNT(*) FROM KOLVA_GER.EMPENHO E, KOLVA_FIS.CONTA_CONTABIL CC\n"
                         " WHERE E.CODIGO_EMPENHO = :E AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1 AND CC.CONTA = TO_CHAR(E.CODIGO_EMPENHO)\n"
                         "   AND (CC.CODIGO_EMPRESA = :EMP OR CC.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KOLVA_FIS.FILIAL F "
                         "WHERE F.CODIGO_EMPRESA_FILIAL = :EMP))\n"
                         "   AND KOLVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0"),
          {{QStringLiteral("E"), F(d, "CODIGO_EMPENHO").Value()}, {QStringLiteral("EMP"), F(d, "CODIGO_EMPRESA").Value()}});
      if (ok.toInt() == 0)
        ErroAborta(QStringLiteral(
            "Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! É necessário configurá-la "
            "no cadastro de Plano de Contas! "));
    }
  } else if (inserindo && objetoObrigatorio && campoObjetoVazio) {
    // Without the unified chart of accounts only the presence of a cost object is demanded, and
    // only for new titles, so older ones without it can still be saved.
    ui::ShowMessage(QStringLiteral("Objeto de Custo Obrigatório"));
    rtl::Abort();
  }
  // 9. Collection type, the account check, the correspondent panel.
  F(d, "TIPO_COBRANCA").SetValue(BuscaValor(QStringLiteral("KOLVA_FIN.ESPECIE_COBRANCA"), QStringLiteral("tipo"),
                                            QStringLiteral("id_especie_cobranca"), QString(), F(d, "id_especie_cobranca").Value()));
  if (w) {
    w->ValidaContaCorrente();
    // The panel of the correspondent bank is shown only for a title that has a correspondent
    // account.
    w->Panel8->SetVisible(!Vazio(F(d, "seq_conta_correspondente")));
  }
  // 10. Supplier advance.
  VerificaAdiantamento(d);
  // 11. Active entities.
  auto inativa = [&](const char* codigo, const char* nome, const QString& tabela, const QString& chave) {
    const db::TField& c = F(d, codigo);
    // An empty code or a code of 0 stands for no party, and without a name in the row no check is
    // made either. Such parties count as not inactive.
    if (Vazio(c) || c.AsFloat() == 0 || Vazio(F(d, nome))) return false;
    // The active flag belongs to the entity and not to the customer or agent record, so the code
    // is first translated into the entity's id.
    const rtl::Variant entidade = BuscaValor(tabela, QStringLiteral("id_entidade"), chave, QString(), c.Value());
    return EntidadeAtiva(entidade.toFloat()) != 1;
  };
  if (inativa("CODIGO_CLIENTE", "RAZAO_SOCIAL_CLIENTE", QStringLiteral("KOLVA_FIN.Cliente"), QStringLiteral("codigo_cliente")))
    ErroAborta(QStringLiteral("Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
  if (inativa("CODIGO_CLIENTE_EMITENTE", "EMITENTE", QStringLiteral("KOLVA_FIN.Cliente"), QStringLiteral("codigo_cliente")))
    ErroAborta(QStringLiteral("Atenção! Esse Emitente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
  if (inativa("CODIGO_REPRESENTANTE", "RAZAO_SOCIAL_REPRESENTANTE", QStringLiteral("KOLVA_FIN.REPRESENTANTE"),
              QStringLiteral("codigo_representante")))
    ErroAborta(QStringLiteral("Atenção! Esse Agente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
  // 12. Issue date of a typed title.
  ValidaDataEmissao(d);
  // 13. Display columns of the approval.
  if (F(d, "ORIGEM").AsString() != QStringLiteral("F")) {
    // These two columns are computed by the list's statement and are not among those
    // Upd_Titulo_Receber writes. The values set here only complete the display until the query is
    // opened again.
    if (Vazio(F(d, "USUARIO_APROVA"))) F(d, "USUARIO_APROVA").SetValue(F(d, "USUARIO_CRIACAO").Value());
    if (Vazio(F(d, "DATA_APROVA"))) F(d, "DATA_APROVA").SetValue(F(d, "DATA_CRIACAO").Value());
  }
}

void TF_Titulo_Receber_Novo::Q_Titulo_ReceberAfterPost(db::TDataSet& d) {
  if (!vSelecao) {
    TF_Titulo_Receber_Novo_Detalhe* w = &Feita();
    // The advance applied to the title just posted. Left in place, it would make the next title
    // count against the same advance.
    id_adiantamento_fornecedor = 0;
    if (cte && id_cte > 0) {
      db::TQuery q;
      // The UPDATE writes the value already there and serves to find out whether the link exists;
      // only when it meets no row is one inserted. Posting the same title again therefore does not
      // double the link.
      q.SQL.SetText(QStringLiteral(
          "BEGIN /*PRG #4049*/\n"
          "  UPDATE KOLVA_FIS.CTE_TITULO_RECEBER SET SEQUENCIAL_TITULO_RECEBER = :T WHERE ID_CTE = :C AND SEQUENCIAL_TITULO_RECEBER = :T;\n"
          "  IF SQL%ROWCOUNT = 0 THEN\n"
          "    INSERT INTO KOLVA_FIS.CTE_TITULO_RECEBER (id_cte_titulo_receber, SEQUENCIAL_TITULO_RECEBER, ID_CTE)\n"
          "    VALUES (KOLVA_FIS.SQ_CTE_TITULO_RECEBER.NEXTVAL, :T, :C);\n"
          "  END IF;\n"
          "END;"));
      q.ParamByName(QStringLiteral("T")).SetValue(F(d, "CHAVE").Value());
      q.ParamByName(QStringLiteral("C")).SetAsFloat(id_cte);
      q.ExecSQL();
    }
    // Where data replication is in use, the company can no longer be changed once the title has
    // been posted with one: both the field and its button are locked.
    if (w && ConfigKolva(QStringLiteral("utiliza_replicacao_dados")).toInt() == 1 && !Vazio(F(d, "CODIGO_EMPRESA"))) {
      HabilitaControle(w->DBEdit30, false);
      w->b_empresa->SetEnabled(false);
    }
    if (w) {
      // The posted bank and account become the window's old values for its next comparison.
      w->old_banco = F(d, "codigo_banco").AsFloat();
      w->old_conta = F(d, "sequencial_conta_corrente").AsFloat();
    }
    // The due date on a business day of the local company.
    if (!postandoVencimento && !Vazio(F(d, "data_vencimento"))) {
      // Asks the database for the due date moved to a business day, by the calendar of the local
      // company. If the date falls on a Saturday and the function answers the following Monday,
      // the row is edited and posted a second time with Monday.
      const rtl::Variant prorrogado =
          Um(QStringLiteral("SELECT /*PRG #4049*/ KOLVA_FIN.PKG_FINANCEIRO.VENCIMENTO_PRORROGADO(:E, :D) DATA_VENCIMENTO FROM dual"),
             {{QStringLiteral("E"), F(d, "codigo_empresa_local").Value()}, {QStringLiteral("D"), F(d, "data_vencimento").Value()}});
      if (!prorrogado.isNull() && std::floor(prorrogado.toFloat()) != std::floor(F(d, "data_vencimento").AsFloat())) {
        // The Post below runs this handler again. The flag keeps that inner run from asking for
        // the date once more, which would otherwise nest posts as long as the answers differ.
        postandoVencimento = true;
        try {
          d.Edit();
          F(d, "DATA_VENCIMENTO").SetAsDateTime(std::floor(prorrogado.toFloat()));
          d.Post();
        } catch (...) {
          // Reset on failure as well; otherwise later titles would no longer have their due date
          // moved.
          postandoVencimento = false;
          throw;
        }
        postandoVencimento = false;
      }
    }
  }
  // The flag covers a single post. If it stayed set, the next real change of a title would be
  // saved without the checks of BeforePost.
  vSelecao = false;
}
