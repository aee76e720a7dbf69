// The payment receipts of titles payable and the payment-date dialog.
#include "payables/u_titulo_pagar_datapagamento.h"

#include <QImage>
#include <algorithm>
#include <cmath>

#include "core/u_kolva.h"
#include "core/u_kolva_mensagens.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/dialogs.h"

// Prints payment receipts for selected titles payable in six layouts, LAYOUT_A to LAYOUT_F.
// ReciboTituloPagar collects the selected keys, and ImprimeReciboPagar puts them in key list 0,
// opens the queries and prints the report of the configured layout. The constructor creates the
// queries first and then builds the reports on them once; after that the BeforePrint handlers
// rewrite captions and memos from the current query row. The key list must therefore be filled
// before a receipt query opens, and that query must be open before its report prints. The single
// dialog object owns this state and is reused between prints.
TF_Titulo_Pagar_DataPagamento* F_Titulo_Pagar_DataPagamento = nullptr;

namespace {

// Reads a numeric field with null taken as 0.0, so sums and day counts can go on without a test at
// each use.
double Numero(const db::TField& f) { return f.IsNull() ? 0.0 : f.AsFloat(); }

// The part after the semicolon formats negative amounts. They occur when the movements of a
// supplier or the fields of a title add up below zero.
const QString kValor = QStringLiteral("#,0.00;-#,0.00");
// The closing sentence of a full discharge. rodape gives it to the copies of B, C, D, E and F when
// the reports are built; only F exchanges it later, for titles without a settlement date.
const QString kFechamentoTotal = QStringLiteral(
    "Por ser verdade, firmo o presente recibo, dando ampla, geral e irrevogável quitação, nada mais tendo a receber. ");

// The titles of key list 0 and who they pay (the client when the title has one, else the supplier).
const char* const kTitulosSelecionados =
    "KOLVA_FIN.TITULO_PAGAR T, KOLVA.CLAUSULA_IN K";
// Goes into the queries as %1. Columns and parameters called CODIGO_FORNECEDOR therefore carry the
// client's code when the title has a client, and a value read from Q_Recibo must be compared with
// this same expression in the other queries.
const char* const kFornecedor = "NVL(T.CODIGO_CLIENTE, T.CODIGO_FORNECEDOR)";

// Builds the query behind layouts B to F. DISTINCT reduces the selected titles to one row per
// payee, company and settlement state, because the title numbers, dates and notes come already
// joined into one text per payee. A payee with three titles, two settled and one open, in one
// company gives two rows, with BAIXA_LIQUIDADA 1 and 0. ORDER BY 1 keeps the rows of a payee
// together, which the report groups on CODIGO_FORNECEDOR depend on.
QString SqlRecibo() {
  const QString f = QString::fromLatin1(kFornecedor);
  // The date printed on the receipt falls back to today when :data is null. The other uses of
  // :data get the null itself.
  const QString dia = QStringLiteral("NVL(:data, TRUNC(SYSDATE))");
  // When the configured layout is C or D, a title needs a payment in PAGAMENTO_TITULO on :data to
  // appear. A null :data equals no date, so it would leave these two layouts without rows, while
  // the other layouts are not filtered by it.
  return QStringLiteral(
             "SELECT /*PRG# 4104*/ DISTINCT %1 CODIGO_FORNECEDOR, T.CODIGO_EMPRESA,\n"
             "       NVL(C.RAZAO_SOCIAL, F.RAZAO_SOCIAL) RAZAO_SOCIAL_FORNECEDOR,\n"
             "       DECODE(T.CODIGO_CLIENTE, NULL, F.CIDADE, CI.NOME) CIDADE_FORNECEDOR,\n"
             "       DECODE(T.CODIGO_CLIENTE, NULL, F.ENDERECO || ' ' || F.NUMERO, C.ENDERECO || ' ' || C.NUMERO) ENDERECO_FORNECEDOR,\n"
             "       DECODE(DECODE(T.CODIGO_CLIENTE, NULL, F.TIPO_PESSOA, C.TIPO_PESSOA), 'J',\n"
             "              KOLVA.FORMATA_CNPJ(DECODE(T.CODIGO_CLIENTE, NULL, F.CGC, C.CGC)),\n"
             "              KOLVA.FORMATA_CPF(DECODE(T.CODIGO_CLIENTE, NULL, F.CGC, C.CGC))) CGC,\n"
             "       TO_CHAR(%2, 'DD') || ' de ' || RTRIM(TO_CHAR(%2, 'MONTH', 'NLS_DATE_LANGUAGE=PORTUGUESE')) || ' de ' ||\n"
             "       TO_CHAR(%2, 'YYYY') ATUAL_EMISSAO,\n"
             "       KOLVA_FIN.PKG_TITULO_PAGAR.CONCATENA_NUMERO_TITULO(%1, :data) NUMERO_TITULO,\n"
             "       KOLVA_FIN.PKG_TITULO_PAGAR.CONCATENA_DATA_EMISSAO(%1, :data) EMISSAO,\n"
             "       KOLVA_FIN.PKG_TITULO_PAGAR.CONCATENA_DATA_VENCIMENTO(%1, :data) VENCIMENTO,\n"
             "       KOLVA_FIN.PKG_TITULO_PAGAR.CONCATENA_OBS_TITULO_RECIBO(%1, :data) OBSERVACAO,\n"
             "       (SELECT SUM(T2.VALOR) FROM KOLVA_FIN.TITULO_PAGAR T2, KOLVA.CLAUSULA_IN K2\n"
             "         WHERE K2.CHAVE = 0 AND T2.SEQUENCIAL_TITULO_PAGAR = K2.NUMERO\n"
             "           AND NVL(T2.CODIGO_CLIENTE, T2.CODIGO_FORNECEDOR) = %1) VALOR_TITULO,\n"
             "       DECODE(T.DATA_BAIXA, NULL, 0, 1) BAIXA_LIQUIDADA\n"
             "  FROM %3, KOLVA_MAT.FORNECEDOR F, KOLVA_FIN.CLIENTE C, KOLVA_FIN.CEP CE, KOLVA_FIN.CIDADE CI\n"
             " WHERE K.CHAVE = 0\n   AND T.SEQUENCIAL_TITULO_PAGAR = K.NUMERO\n"
             "   AND F.CODIGO_FORNECEDOR (+) = T.CODIGO_FORNECEDOR\n   AND C.CODIGO_CLIENTE (+) = T.CODIGO_CLIENTE\n"
             "   AND CE.CEP (+) = C.CEP\n   AND CI.CODIGO_CIDADE (+) = CE.CODIGO_CIDADE\n"
             "   AND T.CODIGO_EMPRESA IN (SELECT E.CODIGO_EMPRESA FROM KOLVA.EMPRESAS_PERMITIDAS E)\n"
             "   AND (NVL((SELECT MAX(CK.IMPRIME_RECIBO_PAGAR) FROM KOLVA.CONFIG_KOLVA CK), ' ') NOT IN ('LAYOUT_C', 'LAYOUT_D')\n"
             "        OR EXISTS (SELECT 1 FROM KOLVA_FIN.PAGAMENTO_TITULO P WHERE P.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
             "                      AND TRUNC(P.DATA_PAGAMENTO) = :data))\n"
             " ORDER BY 1, 2, 13")
      .arg(f, dia, QString::fromLatin1(kTitulosSelecionados));
}

// The five sources of what a supplier's selected titles were paid (title and invoice payments, the
// reversals by the reversed and by the generated movement, occurrences that add to the title).
QString SqlMovimentos() {
  // The five parts must keep the same four columns in the same order, DIA, DESCRICAO, DOC and
  // VALOR: the names come from the first part, and the queries wrapped around this text refer to
  // them.
  const QString f = QString::fromLatin1(kFornecedor);
  // UNION ALL matters because equal rows are separate payments. Two payments of 100.00 on the same
  // day, of the same kind and with the same document must add up to 200.00; a plain UNION would
  // merge them into one.
  return QStringLiteral(
             "SELECT TRUNC(P.DATA_PAGAMENTO) DIA, TB.DESCRICAO, '(' || NVL(M.CODIGO_ESPECIE_MOVIMENTO, '0') || ') ' || NVL(M.DOCUMENTO, '0') DOC,\n"
             "       P.VALOR_LIQUIDO VALOR\n"
             "  FROM KOLVA_FIN.PAGAMENTO_TITULO P, KOLVA_FIN.TIPO_BAIXA TB, KOLVA_FIN.MOVIMENTO_BANCARIO M, %2\n"
             " WHERE K.CHAVE = 0 AND T.SEQUENCIAL_TITULO_PAGAR = K.NUMERO AND %1 = :codigo_fornecedor\n"
             "   AND P.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND TB.CODIGO_TIPO_BAIXA (+) = P.CODIGO_TIPO_BAIXA\n"
             "   AND M.SEQUENCIAL_MOVIMENTO_BANCARIO (+) = P.SEQUENCIAL_MOVIMENTO_BANCARIO\n"
             "UNION ALL\n"
             "SELECT TRUNC(P.DATA), TB.DESCRICAO, '(' || NVL(E.CODIGO_ESPECIE, '0') || ') ' || T.NUMERO_TITULO, P.VALOR_LIQUIDO\n"
             "  FROM KOLVA_FIN.PAGAMENTO_FATURA P, KOLVA_FIN.TIPO_BAIXA TB, KOLVA_FIN.ESPECIE_TITULO E, %2\n"
             " WHERE K.CHAVE = 0 AND T.SEQUENCIAL_TITULO_PAGAR = K.NUMERO AND %1 = :codigo_fornecedor\n"
             "   AND P.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND TB.CODIGO_TIPO_BAIXA (+) = P.CODIGO_TIPO_BAIXA\n"
             "   AND E.SEQUENCIAL_ESPECIE_TITULO (+) = T.SEQUENCIAL_ESPECIE_TITULO\n"
             "UNION ALL\n"
             "SELECT TRUNC(M.DATA), TB.DESCRICAO, '(' || NVL(M.CODIGO_ESPECIE_MOVIMENTO, '0') || ') ' || NVL(M.DOCUMENTO, '0'), ET.VALOR_LIQUIDO\n"
             "  FROM KOLVA_FIN.ESTORNO_PAGAMENTO EP, KOLVA_FIN.ESTORNO_PAGAMENTO_TITULO ET, KOLVA_FIN.MOVIMENTO_BANCARIO M,\n"
             "       KOLVA_FIN.TIPO_BAIXA TB, %2\n"
             " WHERE K.CHAVE = 0 AND T.SEQUENCIAL_TITULO_PAGAR = K.NUMERO AND %1 = :codigo_fornecedor\n"
             "   AND ET.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND EP.ID_ESTORNO_PAGAMENTO = ET.ID_ESTORNO_PAGAMENTO\n"
             "   AND M.SEQUENCIAL_MOVIMENTO_BANCARIO = EP.SEQUENCIAL_MOVIMENTO_ESTORNADO AND TB.CODIGO_TIPO_BAIXA (+) = EP.CODIGO_TIPO_BAIXA\n"
             "UNION ALL\n"
             "SELECT TRUNC(EP.DATA_ESTORNO), TB.DESCRICAO, '(' || NVL(M.CODIGO_ESPECIE_MOVIMENTO, '0') || ') ' || NVL(M.DOCUMENTO, '0'),\n"
             "       ET.VALOR_LIQUIDO\n"
             "  FROM KOLVA_FIN.ESTORNO_PAGAMENTO EP, KOLVA_FIN.ESTORNO_PAGAMENTO_TITULO ET, KOLVA_FIN.MOVIMENTO_BANCARIO M,\n"
             "       KOLVA_FIN.TIPO_BAIXA TB, %2\n"
             " WHERE K.CHAVE = 0 AND T.SEQUENCIAL_TITULO_PAGAR = K.NUMERO AND %1 = :codigo_fornecedor\n"
             "   AND ET.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND EP.ID_ESTORNO_PAGAMENTO = ET.ID_ESTORNO_PAGAMENTO\n"
             "   AND M.SEQUENCIAL_MOVIMENTO_BANCARIO = EP.SEQUENCIAL_MOVIMENTO_GERADO AND TB.CODIGO_TIPO_BAIXA (+) = EP.CODIGO_TIPO_BAIXA\n"
             "UNION ALL\n"
             "SELECT TRUNC(H.DATA), O.DESCRICAO, '(OCOR.)', TO_NUMBER(H.COMPLEMENTO)\n"
             "  FROM KOLVA_FIN.HISTORICO_OCORRENCIA H, KOLVA_FIN.OCORRENCIA_PAGAR O, %2\n"
             " WHERE K.CHAVE = 0 AND T.SEQUENCIAL_TITULO_PAGAR = K.NUMERO AND %1 = :codigo_fornecedor\n"
             "   AND H.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND O.ID_OCORRENCIA_PAGAR = H.ID_OCORRENCIA_PAGAR\n"
             "   AND O.COMPLEMENTO = 1 AND O.TIPO_COMPLEMENTO = 'N' AND O.ATUALIZA_TITULO = 1 AND O.CAMPO_MODIFICACAO = 'A'")
      .arg(f, QString::fromLatin1(kTitulosSelecionados));
}

// Builds the query of one payee's payments on one day, which ReferenciaEValor reads for layouts C
// and D. It takes title payments and invoice payments of the kinds B, C and D. QTD_BAIXAS counts
// the payments of the title on all days, not just on :Data, so that ReferenciaPagamento can tell a
// single payment from the last of several.
QString SqlHistorico() {
  const QString f = QString::fromLatin1(kFornecedor);
  // The payments of the kinds that pay by bank, cheque or cash, of one title.
  const QString qtd = QStringLiteral(
      "(SELECT COUNT(*) FROM KOLVA_FIN.PAGAMENTO_TITULO P2, KOLVA_FIN.TIPO_BAIXA B2 WHERE P2.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
      "    AND B2.CODIGO_TIPO_BAIXA = P2.CODIGO_TIPO_BAIXA AND B2.PAGAR = 1 AND B2.TIPO IN ('B', 'C', 'D'))\n"
      " + (SELECT COUNT(*) FROM KOLVA_FIN.PAGAMENTO_FATURA P3, KOLVA_FIN.TIPO_BAIXA B3 WHERE P3.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
      "    AND B3.CODIGO_TIPO_BAIXA = P3.CODIGO_TIPO_BAIXA AND B3.PAGAR = 1 AND B3.TIPO IN ('B', 'C', 'D'))");
  // SUM(...) OVER() repeats the total of the day on each row, so reading the first row is enough.
  // In the first part the amount joins the description only when the title has at least two such
  // payments that day: for a count of 2, SIGN(2 - 1) is 1 and the amount is added; for a count of
  // 1, SIGN(0) is 0 and it is left out. The invoice part adds the amount in all cases.
  return QStringLiteral(
             "SELECT /*PRG# 4104*/ V.*, SUM(V.VALOR_LIQUIDO) OVER() TOTAL_VALOR_LIQUIDO FROM (\n"
             "SELECT TRUNC(P.DATA_PAGAMENTO) DATA_PAGAMENTO, T.DATA_BAIXA, %3 QTD_BAIXAS,\n"
             "       DECODE(TB.CODIGO_TIPO_BAIXA, 29,\n"
             "              TB.DESCRICAO || ' do Banco ' || NVL(B.CODIGO_BANCO, 0) || ' - ' || B.NOME,\n"
             "              TB.DESCRICAO || ' Nº ' || NVL(M.DOCUMENTO, '0') || ' do Banco ' || NVL(B.CODIGO_BANCO, 0) || ' - ' || B.NOME) ||\n"
             "       DECODE(SIGN((SELECT COUNT(*) FROM KOLVA_FIN.PAGAMENTO_TITULO P4, KOLVA_FIN.TIPO_BAIXA B4\n"
             "                     WHERE P4.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND TRUNC(P4.DATA_PAGAMENTO) = :Data\n"
             "                       AND B4.CODIGO_TIPO_BAIXA = P4.CODIGO_TIPO_BAIXA AND B4.PAGAR = 1 AND B4.TIPO IN ('B', 'C', 'D')) - 1),\n"
             "              1, ' no valor de ' || I.CIFRA || TO_CHAR(P.VALOR_LIQUIDO, 'FM99G999G990D00'), '') DESCRICAO,\n"
             "       T.SEQUENCIAL_TITULO_PAGAR, 'Título No. ' || T.NUMERO_TITULO || ': ' NUMERO_TITULO, P.OBSERVACAO, P.VALOR_LIQUIDO\n"
             "  FROM KOLVA_FIN.PAGAMENTO_TITULO P, KOLVA_FIN.TIPO_BAIXA TB, KOLVA_FIN.MOVIMENTO_BANCARIO M, KOLVA_FIN.CONTA_CORRENTE CC,\n"
             "       KOLVA_FIN.AGENCIA A, KOLVA_FIN.BANCO B, KOLVA_FIN.INDICE I, %2\n"
             " WHERE K.CHAVE = 0 AND T.SEQUENCIAL_TITULO_PAGAR = K.NUMERO AND %1 = :CODIGO_FORNECEDOR\n"
             "   AND P.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND TRUNC(P.DATA_PAGAMENTO) = :Data\n"
             "   AND TB.CODIGO_TIPO_BAIXA = P.CODIGO_TIPO_BAIXA AND TB.PAGAR = 1 AND TB.TIPO IN ('B', 'C', 'D')\n"
             "   AND M.SEQUENCIAL_MOVIMENTO_BANCARIO (+) = P.SEQUENCIAL_MOVIMENTO_BANCARIO\n"
             "   AND CC.SEQUENCIAL_CONTA_CORRENTE (+) = M.SEQUENCIAL_CONTA_CORRENTE\n"
             "   AND A.SEQUENCIAL_AGENCIA (+) = CC.SEQUENCIAL_AGENCIA AND B.CODIGO_BANCO (+) = A.CODIGO_BANCO\n"
             "   AND I.CODIGO_INDICE (+) = NVL(P.MOEDA_PAGAMENTO, T.CODIGO_INDICE)\n"
             "UNION ALL\n"
             "SELECT TRUNC(P.DATA), T.DATA_BAIXA, %3,\n"
             "       TB.DESCRICAO || ' Nº ' || T.NUMERO_TITULO || ' do Banco 0 - ' || ' no valor de ' || I.CIFRA ||\n"
             "       TO_CHAR(P.VALOR_LIQUIDO, 'FM99G999G990D00'),\n"
             "       T.SEQUENCIAL_TITULO_PAGAR, 'Título No. ' || T.NUMERO_TITULO || ': ', P.OBSERVACAO, P.VALOR_LIQUIDO\n"
             "  FROM KOLVA_FIN.PAGAMENTO_FATURA P, KOLVA_FIN.TIPO_BAIXA TB, KOLVA_FIN.INDICE I, KOLVA.CONFIG_KOLVA CK, %2\n"
             " WHERE K.CHAVE = 0 AND T.SEQUENCIAL_TITULO_PAGAR = K.NUMERO AND %1 = :CODIGO_FORNECEDOR\n"
             "   AND P.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND TRUNC(P.DATA) = :Data\n"
             "   AND TB.CODIGO_TIPO_BAIXA = P.CODIGO_TIPO_BAIXA AND TB.PAGAR = 1 AND TB.TIPO IN ('B', 'C', 'D')\n"
             "   AND I.CODIGO_INDICE = DECODE(T.CODIGO_INDICE, CK.MOEDA_ESTRANGEIRA1, CK.MOEDA_ESTRANGEIRA1, CK.MOEDA_NACIONAL)\n"
             ") V")
      .arg(f, QString::fromLatin1(kTitulosSelecionados), qtd);
}

}  // namespace

// Reduces the setting to one of six names. Blanks around it and letter case do not matter, so "
// layout_c " gives LAYOUT_C. A null, empty or unknown value gives LAYOUT_A, the same fallback that
// Relatorio has. A new layout must be added to the list here and to Relatorio, or it prints as A.
QString LayoutReciboPagar() {
  const rtl::Variant v = ConfigKolva(QStringLiteral("IMPRIME_RECIBO_PAGAR"));
  const QString l = v.isNull() ? QString() : v.toString().trimmed().toUpper();
  static const QStringList conhecidos{QStringLiteral("LAYOUT_B"), QStringLiteral("LAYOUT_C"), QStringLiteral("LAYOUT_D"),
                                      QStringLiteral("LAYOUT_E"), QStringLiteral("LAYOUT_F")};
  return conhecidos.contains(l) ? l : QStringLiteral("LAYOUT_A");
}

// Prepares the three short lists of layout C. The forms are the first four payments, with or
// without a note. The notes are the first four that are not blank, and titulos gets exactly one
// entry per note, so both memos stay level line by line. Because the two limits count separately,
// the note of a fifth payment can still appear although its form does not.
TListasReciboC ListasReciboC(const QList<TPagamentoDia>& pagamentos) {
  TListasReciboC l;
  for (int i = 0; i < pagamentos.size() && i < 4; ++i) l.formas << pagamentos[i].descricao;
  double anterior = -1;
  bool primeira = true;
  for (const TPagamentoDia& p : pagamentos) {
    if (l.observacoes.size() == 4) break;
    if (p.observacao.trimmed().isEmpty()) continue;
    l.observacoes << p.observacao;
    // The title number shows only when it differs from that of the note before. Notes of titles
    // 10, 10, 12 give the number, a single space, and the number of 12; the space keeps the line
    // in place. For 10, 12, 10 the first number appears twice, since only neighbours are compared.
    // primeira makes the first note show its number whatever its key is.
    l.titulos << (primeira || p.titulo != anterior ? p.numero_titulo : QStringLiteral(" "));
    anterior = p.titulo;
    primeira = false;
  }
  return l;
}

QString ReferenciaPagamento(int qtdBaixas, double dataBaixa, double dataPagamento) {
  const bool noDia = dataBaixa != 0 && std::floor(dataBaixa) == std::floor(dataPagamento);
  if (qtdBaixas == 1) return noDia ? QStringLiteral("referente ao pagamento total do(s):") : QStringLiteral("referente ao pagamento parcial do(s):");
  if (qtdBaixas > 1) return noDia ? QStringLiteral("referente ao pagamento final do(s):") : QStringLiteral("referente ao pagamento parcial do(s):");
  return QString();
}

// The components of one copy that change per receipt.
struct TF_Titulo_Pagar_DataPagamento::Via {
  // These are plain pointers into the report bands, and one stays null where the layout has no
  // such component. ReferenciaEValor and CarregaLogotipos test for that, but valorPago writes the
  // two amounts and the words without a test, so a copy handed to it must have gone through
  // cabecalho.
  rpt::TRLabel* valorRecebido = nullptr;
  rpt::TRLabel* valorLiquido = nullptr;
  rpt::TRMemo* extenso = nullptr;
  rpt::TRLabel* referencia = nullptr;
  rpt::TRMemo* formas = nullptr;
  rpt::TRMemo* observacoes = nullptr;
  rpt::TRMemo* titulos = nullptr;
  rpt::TRLabel* fechamento = nullptr;
  rpt::TRImage* logo = nullptr;
  // Set at the first attempt to load the logo, whether or not it succeeds.
  bool logoCarregado = false;
};

namespace {

// A drawing cursor over one band. The helpers place components at y plus dy but do not move y; the
// caller advances it after each row. It is filled by position (band, company, firm, receipt), so
// the order of these members matters.
struct Bloco {
  rpt::TReportBand* band;
  db::TDataSet* empresa;
  db::TDataSet* firma;
  db::TDataSet* recibo;
  double y = 0;
  rpt::TRLabel* Label(const QString& t, double x, double dy = 0, bool negrito = false, double pontos = 9) {
    rpt::TRLabel* l = band->AddLabel(t, x, y + dy);
    l->SetFontSize(pontos);
    l->SetBold(negrito);
    return l;
  }
  rpt::TRDBText* Texto(db::TDataSet* ds, const char* campo, double x, double largura, double dy = 0) {
    rpt::TRDBText* t = band->AddDBText(QString::fromLatin1(campo), x, y + dy, largura);
    t->DataSet = ds;
    t->SetFontSize(9);
    // With automatic sizing off the field keeps the width given here, which the columns set beside
    // each other rely on.
    t->AutoSize = false;
    return t;
  }
  rpt::TRMemo* Memo(double x, double largura, double altura) {
    rpt::TRMemo* m = band->AddMemo(x, y, largura, altura);
    m->SetFontSize(9);
    // Memos start with a fixed height, since the rows below them are placed at fixed positions.
    // Only the payment forms of layout D turn stretching on, in a band that holds nothing else.
    m->Stretch = false;
    return m;
  }
};

}  // namespace

// Builds the date dialog, then the queries, then the reports. The queries are only prepared here:
// none is opened, because their keys and parameters are known only when a receipt is asked for.
TF_Titulo_Pagar_DataPagamento::TF_Titulo_Pagar_DataPagamento(ui::TComponent* AOwner)
    : TFilter(AOwner, QStringLiteral("F_Titulo_Pagar_DataPagamento")) {
  SetCaption(QStringLiteral("Informe a data"));
  resize(260, 130);
  auto* l = new ui::TLabel(this, QStringLiteral("Label1"), QStringLiteral("Data Pagamento"));
  l->SetBounds(16, 12, 120, 16);
  data_pagamento = new ui::TDateEdit(this, QStringLiteral("data_pagamento"));
  data_pagamento->SetBounds(16, 32, 110, 24);
  B_OK->SetBounds(16, 80, 80, 30);
  B_Cancela->SetBounds(104, 80, 80, 30);

  auto consulta = [this](const char* nome, const QString& sql) {
    auto* q = Make<db::TQuery>();
    q->Name = QString::fromLatin1(nome);
    q->SQL.SetText(sql);
    return q;
  };
  Q_Recibo = consulta("Q_Recibo", SqlRecibo());
  // Binds the date at each opening, so callers of Q_Recibo need only set the date control before
  // Open.
  Q_Recibo->BeforeOpen = [this](db::TDataSet& d) { Q_ReciboBeforeOpen(d); };
  // One row per selected title, without parameters. JUROS_DIA and DESCONTO_DIA exclude each other:
  // the first counts days after the original due date, the second days before it, and on the day
  // itself both are 0. DIAS is 0 when the net value equals the value; otherwise it runs from the
  // due date to the settlement or to now, and can be negative or, through SYSDATE, fractional.
  Q_Recibo_layoutA = consulta(
      "Q_Recibo_layoutA",
      QStringLiteral(
          "SELECT /*PRG# 4104*/ T.VALOR, T.NUMERO_TITULO, T.VALOR_LIQUIDO,\n"
          "       NVL(DECODE(SIGN(TRUNC(SYSDATE) - T.DATA_VENCIMENTO_ORIGINAL), 1,\n"
          "                  (TRUNC(SYSDATE) - T.DATA_VENCIMENTO_ORIGINAL) * NVL(T.MORA_DIARIA, 0), 0), 0) JUROS_DIA,\n"
          "       DECODE(NVL(T.VALOR, 0) - NVL(T.VALOR_LIQUIDO, 0), 0, 0,\n"
          "              NVL(T.DATA_BAIXA, SYSDATE) - T.DATA_VENCIMENTO) DIAS,\n"
          "       NVL(DECODE(SIGN(T.DATA_VENCIMENTO_ORIGINAL - TRUNC(SYSDATE)), 1,\n"
          "                  NVL(T.DESCONTO_DIARIO, 0) * (T.DATA_VENCIMENTO_ORIGINAL - TRUNC(SYSDATE)), 0), 0) DESCONTO_DIA,\n"
          "       NVL(T.MULTA, 0) MULTA, NVL(T.DESCONTO, 0) DESCONTO, NVL(T.ABATIMENTO, 0) ABATIMENTO, NVL(T.VALOR_JUROS, 0) VALOR_JUROS,\n"
          "       DECODE(T.CODIGO_CLIENTE, NULL, TO_CHAR(F.CODIGO_BANCO), NULL) CODIGO_BANCO,\n"
          "       DECODE(T.CODIGO_CLIENTE, NULL, F.CODIGO_AGENCIA || '-' || F.DIGITO_AGENCIA, NULL) CODIGO_AGENCIA,\n"
          "       DECODE(T.CODIGO_CLIENTE, NULL, F.CONTA_CORRENTE_FORNECEDOR || '-' || F.DIGITO_CONTA_CORRENTE, NULL)\n"
          "         CONTA_CORRENTE_FORNECEDOR,\n"
          "       NVL(C.RAZAO_SOCIAL, F.RAZAO_SOCIAL) RAZAO_SOCIAL,\n"
          "       DECODE(T.CODIGO_CLIENTE, NULL, F.ENDERECO || ' ' || F.NUMERO, C.ENDERECO || ' ' || C.NUMERO) ENDERECO,\n"
          "       DECODE(T.CODIGO_CLIENTE, NULL, F.CIDADE, CI.NOME) CIDADE, DECODE(T.CODIGO_CLIENTE, NULL, F.UF, CI.UF) UF,\n"
          "       NVL(C.FONE, F.FONE) FONE,\n"
          "       DECODE(DECODE(T.CODIGO_CLIENTE, NULL, F.TIPO_PESSOA, C.TIPO_PESSOA), 'J',\n"
          "              KOLVA.FORMATA_CNPJ(DECODE(T.CODIGO_CLIENTE, NULL, F.CGC, C.CGC)),\n"
          "              KOLVA.FORMATA_CPF(DECODE(T.CODIGO_CLIENTE, NULL, F.CGC, C.CGC))) CGC,\n"
          "       'Recebemos de ' || UPPER(E.RAZAO_SOCIAL) RECEBEMOS_DE,\n"
          "       UPPER(E.CIDADE) || ', ' || TO_CHAR(T.DATA_VENCIMENTO, 'DD') || ' de ' ||\n"
          "       RPAD(TO_CHAR(T.DATA_VENCIMENTO, 'MONTH', 'NLS_DATE_LANGUAGE=PORTUGUESE'), 9) || ' de ' ||\n"
          "       TO_CHAR(T.DATA_VENCIMENTO, 'YYYY') DATA_VENCIMENTO_DESC\n"
          "  FROM KOLVA_FIN.V_TITULO_PAGAR T, KOLVA.CLAUSULA_IN K, KOLVA_MAT.FORNECEDOR F, KOLVA_FIN.CLIENTE C,\n"
          "       KOLVA_FIN.CEP CE, KOLVA_FIN.CIDADE CI, KOLVA_FIS.EMPRESA E\n"
          " WHERE K.CHAVE = 0\n   AND T.SEQUENCIAL_TITULO_PAGAR = K.NUMERO\n"
          "   AND F.CODIGO_FORNECEDOR (+) = T.CODIGO_FORNECEDOR\n   AND C.CODIGO_CLIENTE (+) = T.CODIGO_CLIENTE\n"
          "   AND CE.CEP (+) = C.CEP\n   AND CI.CODIGO_CIDADE (+) = CE.CODIGO_CIDADE\n"
          "   AND E.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n ORDER BY T.NUMERO_TITULO"));
  // One text serves both company queries: %1 takes the extra formatted columns for
  // Q_Empresa_Report and nothing for Q_Firma. The formatted document and registration columns are
  // read only by the company block of layout F.
  const QString empresa = QStringLiteral(
      "SELECT /*PRG# 4104*/ E.RAZAO_SOCIAL, E.ENDERECO || ' ' || E.NUMERO FILIAL, E.CIDADE || '-' || E.CEP ENDERECO_EMPRESA,\n"
      "       E.CIDADE, E.CIDADE || ' - ' || E.UF CIDADE_UF, E.FONE FAX, E.CGC, E.INSCRICAO_ESTADUAL%1\n"
      "  FROM KOLVA_FIS.EMPRESA E\n WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA");
  Q_Empresa_Report = consulta(
      "Q_Empresa_Report",
      empresa.arg(QStringLiteral(",\n       DECODE(E.TIPO_PESSOA, 'F', KOLVA.FORMATA_CPF(E.CGC), KOLVA.FORMATA_CNPJ(E.CGC)) CGC_FORMATADO,\n"
                                 "       KOLVA.FORMATA_RG_INSCRICAO(E.INSCRICAO_ESTADUAL, E.TIPO_PESSOA, E.UF) INSCRICAO_ESTADUAL_FORMATADO")));
  Q_Firma = consulta("Q_Firma", empresa.arg(QString()));
  Q_HistoricoPagamento = consulta("Q_HistoricoPagamento", SqlHistorico());
  Q_FormaPagamento = consulta(
      "Q_FormaPagamento",
      QStringLiteral("SELECT /*PRG# 4104*/ 'Tipo: ' || RPAD(NVL(DESCRICAO, ' '), 30) TIPO, 'Documento: ' || RPAD(NVL(DOC, ' '), 35) DOCUMENTO,\n"
                     "       'Data: ' || TO_CHAR(DIA, 'dd/mm/rrrr') DATA, 'Valor : ' || TO_CHAR(VALOR, 'FM99G999G990D00') VALOR\n"
                     "  FROM (\n") +
          SqlMovimentos() + QStringLiteral(") ORDER BY DIA"));
  // Takes the payee from the receipt row current at the moment of opening, so the query must be
  // closed and opened again for each receipt. With no open or no current receipt the parameter is
  // null, which matches no title.
  Q_FormaPagamento->BeforeOpen = [this](db::TDataSet&) {
    Q_FormaPagamento->ParamByName(QStringLiteral("codigo_fornecedor"))
        .SetValue(Q_Recibo->Active() && !Q_Recibo->IsEmpty() ? Q_Recibo->FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).Value()
                                                             : rtl::Variant());
  };
  // Sums the same movements that Q_FormaPagamento lists, so the amount of a receipt of layout F
  // agrees with its lines. Without movements NVL turns the null sum into 0.
  Q_Pagamento = consulta("Q_Pagamento", QStringLiteral("SELECT /*PRG# 4104*/ NVL(SUM(VALOR), 0) VALOR_PAGO FROM (\n") +
                                            SqlMovimentos() + QStringLiteral(")"));
  // Must come after the queries are created, since the bands and fields copy the query pointers
  // while they are being built.
  MontaRelatorios();
}

// Clearing the global pointer lets DialogoReciboPagar make a new dialog, and tells its destroyed
// handler that this one is already gone.
TF_Titulo_Pagar_DataPagamento::~TF_Titulo_Pagar_DataPagamento() {
  BeforeDestruction();
  if (F_Titulo_Pagar_DataPagamento == this) F_Titulo_Pagar_DataPagamento = nullptr;
}

// Accepts the dialog only with a date. On an empty one, Abort leaves the handler before the modal
// result is set, so the dialog stays open with the focus back on the date.
void TF_Titulo_Pagar_DataPagamento::B_OKClick(ui::TObject*) {
  if (data_pagamento->Date() == 0) {
    ui::MessageDlg(QStringLiteral("Informe uma data válida !"), ui::mtError, ui::mbOK);
    if (data_pagamento->CanFocus()) data_pagamento->SetFocus();
    rtl::Abort();
  }
  SetModalResult(ui::mrOk);
}

// Passes the chosen day to Q_Recibo only when it lies between 1 January 1970 and 3650 days from
// today; otherwise the parameter becomes null. An empty control holds 0 and so ends up as null,
// and the receipt is then dated today. The time of day is cut off because the SQL compares :data
// with truncated dates.
void TF_Titulo_Pagar_DataPagamento::Q_ReciboBeforeOpen(db::TDataSet&) {
  const double d = std::floor(data_pagamento->Date());
  const double inicio = static_cast<double>(rtl::EncodeDate(1970, 1, 1));
  const double fim = std::floor(static_cast<double>(rtl::Date())) + 3650;
  db::TParam& p = Q_Recibo->ParamByName(QStringLiteral("data"));
  if (d >= inicio && d <= fim) p.SetAsDateTime(rtl::TDateTime(d));
  else p.Clear();
}

// Reopens the sum for one payee and returns it, 0 when there are no movements. Each call replaces
// the previous result of Q_Pagamento. ImprimeReciboPagar uses it to check that something was paid,
// valorPago to print the amount.
double TF_Titulo_Pagar_DataPagamento::AbrePagamento(const rtl::Variant& fornecedor) {
  Q_Pagamento->Close();
  Q_Pagamento->ParamByName(QStringLiteral("codigo_fornecedor")).SetValue(fornecedor);
  Q_Pagamento->Open();
  return Numero(Q_Pagamento->Fields(0));
}

// Expects a name as LayoutReciboPagar returns it, in upper case and without blanks. The report
// numbers do not follow the letters: D is ppReport3, E is ppReport5, and A is ppReport4, which is
// also the fallback.
rpt::TReport& TF_Titulo_Pagar_DataPagamento::Relatorio(const QString& layout) {
  if (layout == QLatin1String("LAYOUT_B")) return *ppReport1;
  if (layout == QLatin1String("LAYOUT_C")) return *ppReport2;
  if (layout == QLatin1String("LAYOUT_D")) return *ppReport3;
  if (layout == QLatin1String("LAYOUT_E")) return *ppReport5;
  if (layout == QLatin1String("LAYOUT_F")) return *ppRLayout_F;
  return *ppReport4;
}

// Goes through the copies of all layouts, not only those of the report being printed, and gives
// each its logo once in the life of the dialog. The copy of layout A has no logo component and is
// skipped.
void TF_Titulo_Pagar_DataPagamento::CarregaLogotipos(rpt::TReport&) {
  for (auto& v : vias_) {
    if (!v->logo || !v->logo->Visible || v->logoCarregado) continue;
    // Set before the attempt, so that a logo that fails to load is not tried again at each print.
    v->logoCarregado = true;
    try {
      // A missing or unreadable logo must not stop the receipt: errors are swallowed and the
      // picture stays as it was.
      std::unique_ptr<QImage> logo = LogotipoEmpresa();
      if (logo && !logo->isNull()) v->logo->Picture = *logo;
    } catch (...) {
    }
  }
}

// Fills the copies of layout C or D for the current row of Q_Recibo: reference wording, day total
// in figures and words, and the payment forms. listas chooses between the capped lists of C and
// the complete list of forms of D. A day without payments leaves the reference and the lists empty
// and the total at 0, so nothing of the previous payee remains in the components.
void TF_Titulo_Pagar_DataPagamento::ReferenciaEValor(QList<Via*>& vias, bool listas) {
  v_valor_titulo = 0;
  QString referencia;
  Q_HistoricoPagamento->Close();
  Q_HistoricoPagamento->ParamByName(QStringLiteral("CODIGO_FORNECEDOR")).SetValue(Q_Recibo->FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).Value());
  Q_HistoricoPagamento->ParamByName(QStringLiteral("Data")).SetAsDateTime(rtl::TDateTime(std::floor(data_pagamento->Date())));
  Q_HistoricoPagamento->Open();
  QList<TPagamentoDia> pagamentos;
  db::TQuery& h = *Q_HistoricoPagamento;
  if (!h.IsEmpty()) {
    // The wording comes from the first row alone, so with several titles it reflects the payment
    // count and settlement of the title that comes first. The total is the same on every row.
    h.First();
    const db::TField& baixa = h.FieldByName(QStringLiteral("DATA_BAIXA"));
    referencia = ReferenciaPagamento(static_cast<int>(Numero(h.FieldByName(QStringLiteral("QTD_BAIXAS")))),
                                     baixa.IsNull() ? 0.0 : static_cast<double>(baixa.AsDateTime()),
                                     static_cast<double>(h.FieldByName(QStringLiteral("DATA_PAGAMENTO")).AsDateTime()));
    v_valor_titulo = Numero(h.FieldByName(QStringLiteral("TOTAL_VALOR_LIQUIDO")));
    // Starts again at the first row, because the list must also contain the row that was just read
    // for the wording.
    for (h.First(); !h.Eof(); h.Next())
      pagamentos << TPagamentoDia{h.FieldByName(QStringLiteral("DESCRICAO")).AsString(), h.FieldByName(QStringLiteral("OBSERVACAO")).AsString(),
                                  h.FieldByName(QStringLiteral("NUMERO_TITULO")).AsString(),
                                  Numero(h.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")))};
  }
  const QString valor = rtl::FormatFloat(QStringLiteral("#,##0.00"), v_valor_titulo);
  const QString extenso = QStringLiteral("(") + Extenso1.Texto(v_valor_titulo) + QStringLiteral(")");
  const TListasReciboC l = ListasReciboC(pagamentos);
  for (Via* v : vias) {
    if (v->referencia) v->referencia->Caption = referencia;
    if (v->valorRecebido) v->valorRecebido->Caption = valor;
    if (v->valorLiquido) v->valorLiquido->Caption = valor;
    if (v->extenso) v->extenso->Lines = QStringList{extenso};
    if (!listas) {
      // Layout D: every payment form of the day.
      if (v->formas) {
        // Not capped, as the memo of layout D stretches. Notes and titles have no components
        // there.
        QStringList todas;
        for (const TPagamentoDia& p : pagamentos) todas << p.descricao;
        v->formas->Lines = todas;
      }
      continue;
    }
    if (v->formas) v->formas->Lines = l.formas;
    if (v->observacoes) v->observacoes->Lines = l.observacoes;
    if (v->titulos) v->titulos->Lines = l.titulos;
  }
}

// Builds the six reports once. The local helpers draw the blocks shared by layouts B to F, steered
// by the layout letter, while A is drawn on its own at the end. What must still work at print time
// is captured by this or by value, as the locals are gone by then.
void TF_Titulo_Pagar_DataPagamento::MontaRelatorios() {
  auto novo = [](const char* nome) {
    auto r = std::make_unique<rpt::TReport>();
    r->Name = QString::fromLatin1(nome);
    r->Title = QStringLiteral("Recibo");
    r->Page.PaperSize = rpt::TPaperSize::A4;
    return r;
  };
  ppReport1 = novo("ppReport1");
  ppReport2 = novo("ppReport2");
  ppReport3 = novo("ppReport3");
  ppReport4 = novo("ppReport4");
  ppReport5 = novo("ppReport5");
  ppRLayout_F = novo("ppRLayout_F");
  // The width of one report serves for all six because novo gives each of them the same paper
  // size.
  const double w = ppReport1->Page.PrintableWidth();

  // Items 1 to 4 of a copy (company block, title and amount, declaration and words, reference).
  auto cabecalho = [&](Bloco& b, Via& v, char tipo) {
    const bool f = tipo == 'F';
    v.logo = b.band->AddImage(0, b.y, 110, 60);
    v.logo->Stretch = true;
    v.logo->KeepAspectRatio = true;
    const double x = 120;
    b.Label(QStringLiteral("Empresa"), x, 0, true);
    b.Texto(b.empresa, "RAZAO_SOCIAL", x + 110, 380);
    if (f) {
      b.Label(QStringLiteral("Endereço"), x, 14, true);
      b.Texto(b.empresa, "FILIAL", x + 110, 200, 14);
      b.Texto(b.empresa, "ENDERECO_EMPRESA", x + 320, 200, 14);
      b.Label(QStringLiteral("Inscrição Estadual"), x, 28, true);
      b.Texto(b.empresa, "INSCRICAO_ESTADUAL_FORMATADO", x + 110, 200, 28);
      b.Label(QStringLiteral("CNPJ"), x, 42, true);
      b.Texto(b.empresa, "CGC_FORMATADO", x + 110, 200, 42);
    } else {
      b.Label(QStringLiteral("Filial"), x, 14, true);
      b.Texto(b.empresa, "FILIAL", x + 110, 380, 14);
      b.Texto(b.empresa, "ENDERECO_EMPRESA", x + 110, 380, 28);
      b.Label(QStringLiteral("Inscr. Est."), x, 42, true);
      b.Texto(b.empresa, "INSCRICAO_ESTADUAL", x + 110, 150, 42);
      b.Label(QStringLiteral("CNPJ"), x + 270, 42, true);
      b.Texto(b.empresa, "CGC", x + 310, 150, 42);
    }
    b.Label(QStringLiteral("Fone/Fax"), x, 56, true);
    b.Texto(b.empresa, "FAX", x + 110, 200, 56);
    b.y += 80;
    b.Label(QStringLiteral("  Recibo"), 0, 0, true, 16);
    b.Label(QStringLiteral("Valor Recebido"), w - 200, 0, true);
    b.Label(QStringLiteral("R$"), w - 200, 16, true);
    v.valorRecebido = b.Label(QString(), w - 170, 16, true, 11);
    b.y += 44;
    rpt::TRLabel* declaro = b.Label(f ? QStringLiteral("DECLARO, para os devidos fins de direito, ter recebido da empresa ")
                                      : QStringLiteral("DECLARO, para os devidos fins de direito, ter recebido da firma"),
                                    0);
    // The firm's name starts where the sentence ends. The two sentences differ in length, so the
    // start is measured from the font and the text, and the name gets the rest of the line.
    const double xFirma = rpt::TextWidth(declaro->Font, declaro->Caption) + 6;
    b.Texto(b.firma, "RAZAO_SOCIAL", xFirma, w - xFirma);
    b.y += 18;
    b.Label(QStringLiteral("a importância líquida de R$"), 0);
    v.valorLiquido = b.Label(QString(), 170, 0, true);
    b.y += 18;
    v.extenso = b.Memo(0, w, 32);
    b.y += 36;
  };
  auto referencias = [&](Bloco& b, Via& v, char tipo) {
    // Only C and D keep a reference label to be filled for each receipt, with the wording
    // ReferenciaPagamento returns. The others print a fixed sentence, so their copies have a null
    // referencia.
    if (tipo == 'C' || tipo == 'D') v.referencia = b.Label(QString(), 0);
    else b.Label(QStringLiteral("referente ao pagamento do(s):"), 0);
    b.y += 18;
    b.Label(QStringLiteral("Título(s):"), 0, 0, true);
    b.Texto(b.recibo, "NUMERO_TITULO", 110, w - 110);
    b.y += 16;
    b.Label(tipo == 'F' ? QStringLiteral("Data de Emissão:") : QStringLiteral("Emissão(ões):"), 0, 0, true);
    b.Texto(b.recibo, "EMISSAO", 110, w - 110);
    b.y += 16;
    if (tipo == 'E') {
      b.Label(QStringLiteral("Vencimento(s):"), 0, 0, true);
      b.Texto(b.recibo, "VENCIMENTO", 110, w - 110);
      b.y += 16;
    }
    if (tipo == 'F') {
      b.Label(QStringLiteral("Observação:"), 0, 0, true);
      b.Texto(b.recibo, "OBSERVACAO", 110, w - 110);
      b.y += 16;
      b.Label(QStringLiteral("Através das formas de Pagamento:"), 0, 0, true);
      b.y += 16;
      v.formas = b.Memo(0, w, 64);
      b.y += 66;
    }
    if (tipo == 'C') {
      b.Label(QStringLiteral("Através das formas de pagamento:"), 0, 0, true);
      b.y += 16;
      v.formas = b.Memo(0, w, 60);
      b.y += 62;
      b.Label(QStringLiteral("Observações:"), 0, 0, true);
      b.y += 16;
      v.titulos = b.Memo(0, 160, 60);
      v.observacoes = b.Memo(170, w - 170, 60);
      b.y += 62;
    }
  };
  // Items 5 to 7: closing sentence, date line and signature block with the copy mark.
  auto rodape = [&](Bloco& b, Via& v, char tipo, const QString& marca) {
    // Kept in the copy because layout F changes the sentence for each receipt.
    v.fechamento = b.Label(kFechamentoTotal, 0);
    b.y += 24;
    // The city ends at the comma, whatever its length: "Porto Alegre, 17 de DEZEMBRO de 2026".
    rpt::TRDBText* cidade = b.Texto(b.firma, tipo == 'F' ? "CIDADE_UF" : "CIDADE", 0, 200);
    cidade->Alignment = rpt::TAlignment::taRightJustify;
    cidade->MarkCut = true;
    b.Label(QStringLiteral(","), 200);
    b.Texto(b.recibo, "ATUAL_EMISSAO", 206, 250);
    b.y += 30;
    b.band->AddShape(rpt::TShapeType::stHorLine, 0, b.y, 300, 4);
    b.y += 4;
    b.Label(QStringLiteral("Assinatura"), 0);
    b.Label(marca, w - 80, 0, true);
    b.y += 16;
    b.Label(QStringLiteral("Nome"), 0, 0, true);
    b.Texto(b.recibo, "RAZAO_SOCIAL_FORNECEDOR", 80, w - 80);
    b.y += 14;
    b.Label(QStringLiteral("Endereço"), 0, 0, true);
    b.Texto(b.recibo, "ENDERECO_FORNECEDOR", 80, w - 80);
    b.y += 14;
    b.Label(QStringLiteral("Cidade"), 0, 0, true);
    b.Texto(b.recibo, "CIDADE_FORNECEDOR", 80, 300);
    b.y += 14;
    b.Label(QStringLiteral("CPF/CNPJ:"), 0, 0, true);
    b.Texto(b.recibo, "CGC", 80, 300);
    b.y += 24;
  };
  auto via = [this]() {
    // Each copy is a separate heap object, so the pointers held in the lists and in viaA_ stay
    // valid when vias_ grows.
    vias_.push_back(std::make_unique<Via>());
    return vias_.back().get();
  };

  // B, C, E and F: two copies of a receipt in the detail band of each receipt row, a group per supplier.
  auto duasVias = [&](rpt::TReport& r, char tipo, QList<Via*>& lista) {
    r.DataSet = Q_Recibo;
    rpt::TReportGroup* g = r.AddGroup(QStringLiteral("CODIGO_FORNECEDOR"));
    g->KeepTogether = true;
    rpt::TReportBand* d = r.DetailBand();
    // The cursor is created outside the loop, so the second copy continues below the first in the
    // same band. A copy of layout B takes 196 for the header, 50 for the references, 140 for the
    // footer and 16 of space, 402 in all, and the band becomes 804 high.
    Bloco b{d, Q_Empresa_Report, Q_Firma, Q_Recibo};
    for (const QString& marca : {QStringLiteral("1ª Via"), QStringLiteral("2ª Via")}) {
      Via* v = via();
      cabecalho(b, *v, tipo);
      referencias(b, *v, tipo);
      rodape(b, *v, tipo, marca);
      b.y += 16;
      lista << v;
    }
    // Set after both copies are drawn, since only then does the cursor know the full height.
    d->Height = b.y;
    r.BeforePrint = [this](rpt::TReport& rr) { CarregaLogotipos(rr); };
  };
  duasVias(*ppReport1, 'B', viasB_);
  duasVias(*ppReport2, 'C', viasC_);
  duasVias(*ppReport5, 'E', viasE_);
  duasVias(*ppRLayout_F, 'F', viasF_);
  // Each receipt shows its own supplier's paid total, in figures and in words.
  auto valorPago = [this](QList<Via*>& vias) {
    // Reads the payee from the row the report stands on, so it must run from a band handler while
    // printing. For a payee with several rows each receipt shows the same total, because the sum
    // depends on the payee and not on the row.
    const double pago = AbrePagamento(Q_Recibo->FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).Value());
    const QString figura = rtl::FormatFloat(kValor, pago);
    const QString extenso = QStringLiteral("(") + Extenso1.Texto(pago) + QStringLiteral(")");
    for (Via* v : vias) {
      v->valorRecebido->Caption = figura;
      v->valorLiquido->Caption = figura;
      v->extenso->Lines = QStringList{extenso};
    }
  };
  // The handlers run before each detail row and outlive this method, so valorPago is captured by
  // value; a reference to the local would dangle.
  ppReport1->DetailBand()->BeforePrint = [this, valorPago](rpt::TReportBand&, bool&) { valorPago(viasB_); };
  ppReport5->DetailBand()->BeforePrint = [this, valorPago](rpt::TReportBand&, bool&) { valorPago(viasE_); };
  ppReport2->DetailBand()->BeforePrint = [this](rpt::TReportBand&, bool&) { ReferenciaEValor(viasC_, true); };
  ppRLayout_F->DetailBand()->BeforePrint = [this, valorPago](rpt::TReportBand&, bool&) {
    valorPago(viasF_);
    // Any value other than 0 counts as settled. Since the settlement state is part of the DISTINCT
    // row, a payee with settled and open titles gets two receipts, one with the full discharge and
    // one with the short sentence.
    const bool liquidado = Q_Recibo->FieldByName(QStringLiteral("BAIXA_LIQUIDADA")).AsString() != QStringLiteral("0");
    // Closing first forces a real opening, in which BeforeOpen picks up the payee of the current
    // row. Otherwise the forms of the previous receipt would be printed again.
    Q_FormaPagamento->Close();
    Q_FormaPagamento->Open();
    QStringList formas;
    // The four columns are read by position, so their order in the SELECT of Q_FormaPagamento is
    // part of this line: kind, document, date, value. The texts already carry their labels.
    for (Q_FormaPagamento->First(); !Q_FormaPagamento->Eof(); Q_FormaPagamento->Next())
      formas << Q_FormaPagamento->Fields(0).AsString() + QStringLiteral("  ") + Q_FormaPagamento->Fields(1).AsString() +
                    QStringLiteral("  ") + Q_FormaPagamento->Fields(2).AsString() + QStringLiteral("  ") +
                    Q_FormaPagamento->Fields(3).AsString();
    for (Via* v : viasF_) {
      v->fechamento->Caption = liquidado ? kFechamentoTotal : QStringLiteral("Por ser verdade, firmo o presente recibo. ");
      v->formas->Lines = formas;
    }
  };

  // D: one copy per supplier; the group header holds items 1 to 4, the detail the day's payment
  // forms, the footer items 5 to 7.
  {
    rpt::TReport& r = *ppReport3;
    r.DataSet = Q_Recibo;
    rpt::TReportGroup* g = r.AddGroup(QStringLiteral("CODIGO_FORNECEDOR"));
    g->KeepTogether = true;
    // A single copy serves all payees, so its components hold the values of one group at a time.
    // Header, detail and footer each get their own cursor, but all three write into this same
    // copy.
    Via* v = via();
    viasD_ << v;
    Bloco cab{g->Header(), Q_Empresa_Report, Q_Firma, Q_Recibo};
    cabecalho(cab, *v, 'D');
    referencias(cab, *v, 'D');
    cab.Label(QStringLiteral("Através das formas de pagamento:"), 0, 0, true);
    cab.y += 16;
    g->Header()->Height = cab.y;
    Bloco det{r.DetailBand(), Q_Empresa_Report, Q_Firma, Q_Recibo};
    v->formas = det.Memo(0, w, 16);
    // The memo may grow with the number of payments; the 16 here and the band height of 18 are
    // only the starting size.
    v->formas->Stretch = true;
    r.DetailBand()->Height = 18;
    Bloco pe{g->Footer(), Q_Empresa_Report, Q_Firma, Q_Recibo};
    pe.y = 8;
    rodape(pe, *v, 'D', QStringLiteral("1ª Via"));
    g->Footer()->Height = pe.y;
    g->Header()->BeforePrint = [this](rpt::TReportBand&, bool&) {
      // The memo of forms lies in the detail band but is filled here, before the first detail row
      // of the group prints.
      ReferenciaEValor(viasD_, false);
      // Reset for each group, or the payees after the first would print without their payment
      // forms.
      formasDImpressas_ = false;
    };
    // The receipt rows of a supplier are one per settlement state of its titles; the day's payments
    // are the supplier's, listed once under its total.
    r.DetailBand()->BeforePrint = [this](rpt::TReportBand&, bool& imprime) {
      // The first receipt row of a payee prints the list and the following ones are suppressed.
      // With two rows, settled and open, the flag is false at the first and true at the second.
      imprime = !formasDImpressas_;
      formasDImpressas_ = true;
    };
    r.BeforePrint = [this](rpt::TReport& rr) { CarregaLogotipos(rr); };
  }

  // A: one receipt per title.
  {
    rpt::TReport& r = *ppReport4;
    r.DataSet = Q_Recibo_layoutA;
    rpt::TReportGroup* g = r.AddGroup(QStringLiteral("NUMERO_TITULO"));
    g->KeepTogether = true;
    rpt::TReportBand* d = r.DetailBand();
    // Layout A has neither company nor firm data set, so cabecalho and rodape cannot be used on
    // this cursor. Its fields all come from Q_Recibo_layoutA.
    Bloco b{d, nullptr, nullptr, Q_Recibo_layoutA};
    viaA_ = via();
    b.Label(QStringLiteral("R E C I B O"), 0, 0, true, 16);
    b.y += 36;
    struct Linha {
      const char* rotulo;
      // Points to one of the four local label pointers below, so that the loop can draw the row
      // and hand the label back.
      rpt::TRLabel** valor;
    };
    rpt::TRLabel *valor = nullptr, *acrescimos = nullptr, *descontos = nullptr, *liquido = nullptr;
    for (const Linha& l : {Linha{"VALOR .....................", &valor}, Linha{"ACRÉSCIMOS..........", &acrescimos},
                           Linha{"DESCONTOS...........", &descontos}, Linha{"LÍQUIDO...................", &liquido}}) {
      b.Label(QString::fromUtf8(l.rotulo), w - 300, 0, true);
      b.Label(QStringLiteral("R$"), w - 130, 0, true);
      *l.valor = b.Label(QString(), w - 100, 0, true);
      b.y += 18;
    }
    b.y += 10;
    b.Texto(Q_Recibo_layoutA, "RECEBEMOS_DE", 0, w);
    b.y += 18;
    b.Label(QStringLiteral("A Importância de :"), 0, 0, true);
    viaA_->extenso = b.Memo(140, w - 140, 32);
    b.y += 36;
    b.Label(QStringLiteral("Referente a:"), 0, 0, true);
    b.Texto(Q_Recibo_layoutA, "NUMERO_TITULO", 120, w - 120);
    b.y += 24;
    b.Label(QStringLiteral("BANCO"), 0, 0, true);
    b.Texto(Q_Recibo_layoutA, "CODIGO_BANCO", 60, 60);
    b.Label(QStringLiteral("AGENCIA"), 140, 0, true);
    b.Texto(Q_Recibo_layoutA, "CODIGO_AGENCIA", 210, 80);
    b.Label(QStringLiteral("C/ CORRENTE"), 310, 0, true);
    b.Texto(Q_Recibo_layoutA, "CONTA_CORRENTE_FORNECEDOR", 420, 150);
    b.y += 40;
    b.band->AddShape(rpt::TShapeType::stHorLine, 0, b.y, 320, 4);
    b.y += 6;
    b.Texto(Q_Recibo_layoutA, "RAZAO_SOCIAL", 0, w);
    b.y += 14;
    b.Texto(Q_Recibo_layoutA, "ENDERECO", 0, w);
    b.y += 14;
    b.Texto(Q_Recibo_layoutA, "CIDADE", 0, 200);
    b.Texto(Q_Recibo_layoutA, "UF", 210, 40);
    b.y += 14;
    b.Label(QStringLiteral("CNPJ/CPF:"), 0, 0, true);
    b.Texto(Q_Recibo_layoutA, "CGC", 80, 200);
    b.Label(QStringLiteral("FONE:"), 300, 0, true);
    b.Texto(Q_Recibo_layoutA, "FONE", 350, 150);
    b.y += 20;
    b.Texto(Q_Recibo_layoutA, "DATA_VENCIMENTO_DESC", 0, w);
    b.y += 40;
    d->Height = b.y;
    // The four labels are captured by value, which works because the loop above has already filled
    // the pointers.
    d->BeforePrint = [this, valor, acrescimos, descontos, liquido](rpt::TReportBand&, bool&) {
      db::TQuery& q = *Q_Recibo_layoutA;
      auto n = [&q](const char* c) { return Numero(q.FieldByName(QString::fromLatin1(c))); };
      // Before the due date the days are negative: no fine and no discount by the day then (an
      // addition or a deduction below zero would turn into its opposite).
      const double dias = std::max(0.0, n("DIAS"));
      // With DIAS 10, MULTA 2, JUROS_DIA 5 and VALOR_JUROS 1 the addition is 10 * 2 + 5 + 1 = 26.
      // With DIAS -3 the day count becomes 0 and 6 remains. The deduction works the same way with
      // DESCONTO, ABATIMENTO and DESCONTO_DIA.
      const double acr = dias * n("MULTA") + n("JUROS_DIA") + n("VALOR_JUROS");
      const double des = dias * n("DESCONTO") + n("ABATIMENTO") + n("DESCONTO_DIA");
      valor->Caption = rtl::FormatFloat(kValor, n("VALOR"));
      acrescimos->Caption = rtl::FormatFloat(kValor, acr);
      descontos->Caption = rtl::FormatFloat(kValor, des);
      // The net value is taken from the view as it stands, not calculated from the three lines
      // above it.
      liquido->Caption = rtl::FormatFloat(kValor, n("VALOR_LIQUIDO"));
      // The amount received is the net value: its words go beside it.
      viaA_->extenso->Lines = QStringList{QStringLiteral("(") + Extenso1.Texto(n("VALOR_LIQUIDO")) + QStringLiteral(")")};
    };
  }
}

// Runs one print from keys to report. It returns false when the user cancels the date, otherwise
// the result of Print; a missing payment shows a message and leaves through Abort. tituloAtual
// serves to propose the date and to name the title in the message, while titulos decides what is
// printed.
bool ImprimeReciboPagar(TF_Titulo_Pagar_DataPagamento& d, const QList<double>& titulos, double empresa, double tituloAtual,
                        rpt::TDeviceType destino, const QString& arquivo) {
  // The receipt queries read their titles from key list 0, so keys of an earlier print must be
  // gone before the new ones go in.
  LimpaClausulaIn(0);
  std::vector<rtl::Variant> chaves(titulos.begin(), titulos.end());
  InsereClausulaIn(0, chaves);
  // Opened before the report because the company block and the firm's name are drawn from them.
  // The company is the one passed in, not the one in the receipt row.
  for (db::TQuery* q : {d.Q_Empresa_Report, d.Q_Firma}) {
    q->Close();
    q->ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsFloat(empresa);
    q->Open();
  }
  const QString layout = LayoutReciboPagar();
  // Only C and D print the payments of one day, so only they ask for a date.
  if (layout == QLatin1String("LAYOUT_C") || layout == QLatin1String("LAYOUT_D")) {
    // The latest day the current title was paid by bank, cheque or cash.
    db::TQuery q;
    q.SQL.SetText(QStringLiteral(
        "SELECT /*PRG# 4104*/ MAX(DIA) FROM (\n"
        "SELECT TRUNC(P.DATA_PAGAMENTO) DIA FROM KOLVA_FIN.PAGAMENTO_TITULO P, KOLVA_FIN.TIPO_BAIXA B\n"
        " WHERE P.SEQUENCIAL_TITULO_PAGAR = :titulo AND B.CODIGO_TIPO_BAIXA = P.CODIGO_TIPO_BAIXA\n"
        "   AND B.PAGAR = 1 AND B.TIPO IN ('B', 'C', 'D')\n"
        "UNION ALL\n"
        "SELECT TRUNC(F.DATA) FROM KOLVA_FIN.PAGAMENTO_FATURA F, KOLVA_FIN.TIPO_BAIXA B\n"
        " WHERE F.SEQUENCIAL_TITULO_PAGAR = :titulo AND B.CODIGO_TIPO_BAIXA = F.CODIGO_TIPO_BAIXA\n"
        "   AND B.PAGAR = 1 AND B.TIPO IN ('B', 'C', 'D'))"));
    q.ParamByName(QStringLiteral("titulo")).SetAsFloat(tituloAtual);
    q.Open();
    // MAX returns a row even when nothing was paid, so it is the null test that catches a title
    // without payments.
    if (q.IsEmpty() || q.Fields(0).IsNull()) {
      ui::MessageDlg(QStringLiteral("Não existe Pagamento nesta data!"), ui::mtWarning, ui::mbOK);
      rtl::Abort();
    }
    // The latest payment day is only a proposal: the user can change it, and the date left in the
    // control is what Q_Recibo and the payment history use.
    d.data_pagamento->SetDate(q.Fields(0).AsDateTime());
    if (d.ShowModal() != ui::mrOk) return false;
  }
  if (layout == QLatin1String("LAYOUT_A")) {
    // Layout A prints the title as it stands and has no payment check, so it can also be issued
    // for an unpaid title. Closing first makes the query read the new key list.
    d.Q_Recibo_layoutA->Close();
    d.Q_Recibo_layoutA->Open();
  } else {
    d.Q_Recibo->Close();
    d.Q_Recibo->Open();
    // The comma expression moves to the first row and then sums the payments of that payee. An
    // empty result counts as 0, which brings both cases, no receipt row and nothing paid, to the
    // same message. Payees on later rows are not checked here.
    const double pago =
        d.Q_Recibo->IsEmpty() ? 0.0 : (d.Q_Recibo->First(), d.AbrePagamento(d.Q_Recibo->FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).Value()));
    if (pago <= 0) {
      const rtl::Variant numero = BuscaValor(QStringLiteral("KOLVA_FIN.TITULO_PAGAR"), QStringLiteral("NUMERO_TITULO"),
                                             QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), QString(), rtl::Variant(tituloAtual));
      ui::MessageDlg(QStringLiteral("Não existe pagamento para o título ") + numero.toString() + QStringLiteral("!"), ui::mtWarning,
                     ui::mbOK);
      rtl::Abort();
    }
  }
  rpt::TReport& r = d.Relatorio(layout);
  // Device and file name must be set before each Print, since the reports are kept and would
  // otherwise still have the values of the previous call.
  r.DeviceType = destino;
  r.OutputFileName = arquivo;
  return r.Print();
}

// Returns the one dialog, creating it at first use. Later calls get the same object, even when
// they pass another list, and its reports and loaded logos are reused. Without a list, or with one
// that has no object, nothing is connected and the dialog is not tied to a list.
TF_Titulo_Pagar_DataPagamento& DialogoReciboPagar(ui::TComponent* lista) {
  if (!F_Titulo_Pagar_DataPagamento) {
    F_Titulo_Pagar_DataPagamento = ui::Create<TF_Titulo_Pagar_DataPagamento>(lista);
    // The dialog lives as long as the list that made it.
    if (lista && lista->Object())
      QObject::connect(lista->Object(), &QObject::destroyed, [d = F_Titulo_Pagar_DataPagamento] {
        // The comparison avoids a second delete: if the dialog was destroyed before the list, its
        // destructor has already cleared the global pointer, and the captured one is only
        // compared.
        if (F_Titulo_Pagar_DataPagamento == d) {
          F_Titulo_Pagar_DataPagamento = nullptr;
          delete d;
        }
      });
  }
  return *F_Titulo_Pagar_DataPagamento;
}

// Entry from the list of titles. It does nothing when the data set is closed or empty. At least
// one row must be selected and the current row must be among them, because that row supplies the
// company and the title used for the proposed date.
void ReciboTituloPagar(ui::TDBGrid& grade, db::TDataSet& titulos, ui::TComponent* lista, rpt::TDeviceType destino,
                       const QString& arquivo) {
  if (!titulos.Active() || titulos.IsEmpty()) return;
  if (grade.SelectedCount() == 0 || !grade.CurrentRowSelected()) {
    ui::MessageDlg(QStringLiteral("ATENÇÃO: É necessário selecionar o(s) Título(s) !"), ui::mtInformation, ui::mbOK);
    if (grade.CanFocus()) grade.SetFocus();
    rtl::Abort();
  }
  // Read before the loop below moves the data set away from the current row.
  const double atual = titulos.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).AsFloat();
  const double empresa = titulos.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsFloat();
  QList<double> chaves;
  const db::TBookmark aqui = titulos.GetBookmark();
  // Keeps the bound controls from following each jump while the selected keys are collected.
  titulos.DisableControls();
  for (db::TBookmark b : grade.SelectedRows()) {
    titulos.GotoBookmark(b);
    chaves << titulos.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).AsFloat();
  }
  // Returns to the user's row before the controls are switched on again, so that they show the
  // same row as before.
  titulos.GotoBookmark(aqui);
  titulos.EnableControls();
  ImprimeReciboPagar(DialogoReciboPagar(lista), chaves, empresa, atual, destino, arquivo);
}
