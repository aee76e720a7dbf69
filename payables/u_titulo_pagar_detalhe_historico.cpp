// The title payable editor's payment history: its rows of five kinds with their open and settled
// values, the settled totals per currency, the reversal colours and the printed history.
#include <cmath>
#include <utility>

#include "core/centavos.h"
#include "core/f_preview.h"
#include "core/u_kolva.h"
#include "core/u_kolva_janelas.h"
#include "payables/u_relatorio_colunas.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_anexos.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "payables/u_titulo_pagar_ocorrencia.h"
#include "platform/rtl/format.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"

// Loads a payable title's settlement history with the tabs around it, and prints that history. The
// SQL function supplies one union of direct, invoice, pending, reversed and reversal rows;
// MontaAbasHistorico gives it to Q_Baixa and builds the queries, grids and totals.
// AbreAbasHistorico then opens the per-title queries for the current title and picks the invoice
// tab's layout, so it must come after MontaAbasHistorico. Q_Baixa feeds the grid, the open value
// and the report alike. The report copies its settled and open totals from captions on screen, so
// they must be loaded before printing.
QString SqlBaixaTituloPagar() {
  // The invoice branches show the title's currency when it is the first foreign one, else the national.
  const QString cifraFatura = QStringLiteral(
      "(SELECT I2.CIFRA FROM KOLVA_FIN.INDICE I2, KOLVA.CONFIG_KOLVA K2\n"
      "         WHERE I2.CODIGO_INDICE = CASE WHEN T.CODIGO_INDICE = K2.MOEDA_ESTRANGEIRA1 THEN T.CODIGO_INDICE ELSE K2.MOEDA_NACIONAL END)");
  // The branches must return the same columns in the same order, because a union matches them by
  // position and takes its names from the first. Valor_Liquidado is a window sum repeated on each
  // row: an approved payment of 100 and its reversal of 100 give 0, while a pending 40 adds
  // nothing. For a foreign title Valor_Aberto is rounded before and after conversion: 1,000.00
  // less 400.00 settled, at a rate of 5.1234, gives 600.00 and then 3,074.04. Rows of the same
  // date follow their creation date.
  return QStringLiteral(
             "SELECT /*PRG #4044*/ B.*,\n"
             "       (SELECT CASE WHEN T.CODIGO_INDICE <> K.MOEDA_NACIONAL\n"
             "                    THEN ROUND(ROUND(T.VALOR - KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_LIQUIDADO(T.SEQUENCIAL_TITULO_PAGAR, :HOJE, T.CODIGO_INDICE), 2)\n"
             "                               * KOLVA_FIN.VALOR_INDICE(T.CODIGO_INDICE, :HOJE), 2)\n"
             "                    ELSE KOLVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(T.SEQUENCIAL_TITULO_PAGAR) END\n"
             "          FROM KOLVA_FIN.TITULO_PAGAR T, KOLVA.CONFIG_KOLVA K WHERE T.SEQUENCIAL_TITULO_PAGAR = :sequencial) Valor_Aberto,\n"
             "       SUM(CASE WHEN B.Situacao = 'Aprovado' THEN CASE WHEN B.Estorno = 1 THEN -B.Valor_Liquido ELSE B.Valor_Liquido END ELSE 0 END)\n"
             "         OVER () Valor_Liquidado,\n"
             "       (SELECT I3.CIFRA FROM KOLVA_FIN.INDICE I3, KOLVA.CONFIG_KOLVA K3 WHERE I3.CODIGO_INDICE = K3.MOEDA_NACIONAL) Cifra_Nacional\n"
             "  FROM (\n"
             "SELECT 0 Estorno, 'Aprovado' Situacao, pagamento_titulo.DATA_PAGAMENTO Data, pagamento_titulo.Codigo_Tipo_Baixa, pagamento_titulo.usuario,\n"
             "       pagamento_titulo.data_criacao, NVL(AG.CODIGO_BANCO, 0) Codigo_Banco, NVL(AG.CODIGO_AGENCIA, '0') Codigo_Agencia,\n"
             "       NVL(CC.NUMERO_CONTA, '0') Numero_Conta,\n"
             // A payment without a bank movement has no document to show (not "() ").
             "       CASE WHEN MB.SEQUENCIAL_MOVIMENTO_BANCARIO IS NOT NULL THEN '(' || MB.CODIGO_ESPECIE_MOVIMENTO || ') ' || MB.DOCUMENTO END Documento,\n"
             "       CAST(NULL AS VARCHAR2(60)) Documento_Devolucao,\n"
             "       NVL(pagamento_titulo.ACRESCIMO1, 0) + NVL(pagamento_titulo.ACRESCIMO2, 0) Acrescimos,\n"
             "       NVL(pagamento_titulo.DESCONTO1, 0) + NVL(pagamento_titulo.DESCONTO2, 0) Descontos, pagamento_titulo.VALOR_LIQUIDO Valor_Liquido,\n"
             "       pagamento_titulo.VALOR_BRUTO Valor_Bruto, pagamento_titulo.DESCONTO_DIARIO Desconto_Diario,\n"
             "       CASE WHEN MB.SITUACAO = 'C' THEN '*' END Conciliado, I.CIFRA cifra, pagamento_titulo.VALOR_COTACAO valor_cotacao,\n"
             "       pagamento_titulo.OBSERVACAO observacao\n"
             "  FROM KOLVA_FIN.PAGAMENTO_TITULO pagamento_titulo\n"
             "  LEFT OUTER JOIN KOLVA_FIN.MOVIMENTO_BANCARIO MB ON MB.SEQUENCIAL_MOVIMENTO_BANCARIO = pagamento_titulo.SEQUENCIAL_MOVIMENTO_BANCARIO\n"
             "  LEFT OUTER JOIN KOLVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = MB.SEQUENCIAL_CONTA_CORRENTE\n"
             "  LEFT OUTER JOIN KOLVA_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA\n"
             "  LEFT OUTER JOIN KOLVA_FIN.INDICE I ON I.CODIGO_INDICE = pagamento_titulo.MOEDA_PAGAMENTO\n"
             " WHERE pagamento_titulo.SEQUENCIAL_TITULO_PAGAR = :sequencial /*FILTRO*/\n"
             "UNION ALL\n"
             "SELECT 0, 'Aprovado', PF.DATA, PF.CODIGO_TIPO_BAIXA, PF.USUARIO, PF.DATA_CRIACAO, 0, '0', '0',\n"
             "       NVL((SELECT MAX('(DEV-NF: ' || ND.NUMERO_NOTA_SAIDA || ')') FROM KOLVA_MAT.NOTA_DEVOLUCAO_ABATIMENTO NDA\n"
             "             INNER JOIN KOLVA_MAT.NOTA_DEVOLUCAO ND ON ND.ID_NOTA_DEVOLUCAO = NDA.ID_NOTA_DEVOLUCAO\n"
             "             WHERE NDA.SEQUENCIAL_PAGAMENTO_FATURA = PF.SEQUENCIAL_PAGAMENTO_FATURA),\n"
             "           '(' || E.CODIGO_ESPECIE || ') ' || T.NUMERO_TITULO),\n"
             "       (SELECT MAX('(DEV-NF: ' || ND.NUMERO_NOTA_SAIDA || ')') FROM KOLVA_MAT.NOTA_DEVOLUCAO_ABATIMENTO NDA\n"
             "             INNER JOIN KOLVA_MAT.NOTA_DEVOLUCAO ND ON ND.ID_NOTA_DEVOLUCAO = NDA.ID_NOTA_DEVOLUCAO\n"
             "             WHERE NDA.SEQUENCIAL_PAGAMENTO_FATURA = PF.SEQUENCIAL_PAGAMENTO_FATURA),\n"
             "       NVL(PF.ACRESCIMO1, 0) + NVL(PF.ACRESCIMO2, 0),\n"
             "       NVL(PF.DESCONTO1, 0) + NVL(PF.DESCONTO2, 0), PF.VALOR_LIQUIDO, PF.VALOR_BRUTO, 0, NULL, ") +
         cifraFatura + QStringLiteral(", NULL, PF.OBSERVACAO\n"
             "  FROM KOLVA_FIN.PAGAMENTO_FATURA PF\n"
             " INNER JOIN KOLVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = PF.SEQUENCIAL_TITULO_PAGAR\n"
             " INNER JOIN KOLVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
             " WHERE PF.SEQUENCIAL_TITULO_PAGAR = :sequencial\n"
             "UNION ALL\n"
             "SELECT 0, 'Aguardando Aprovação', W.DATA, W.CODIGO_TIPO_BAIXA, W.USUARIO, W.DATA_CRIACAO, 0, '0', '0',\n"
             "       '(' || E.CODIGO_ESPECIE || ') ' || T.NUMERO_TITULO, NULL, NVL(W.ACRESCIMO1, 0) + NVL(W.ACRESCIMO2, 0),\n"
             "       NVL(W.DESCONTO1, 0) + NVL(W.DESCONTO2, 0), W.VALOR_LIQUIDO, W.VALOR_BRUTO, NVL(W.DESCONTO_DIARIO, 0), NULL, ") +
         cifraFatura + QStringLiteral(",\n"
             "       NULL, W.OBSERVACAO\n"
             "  FROM KOLVA_GER.PAGAMENTO_FATURA_WF W\n"
             " INNER JOIN KOLVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = W.SEQUENCIAL_TITULO_PAGAR\n"
             " INNER JOIN KOLVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
             " WHERE W.SEQUENCIAL_TITULO_PAGAR = :sequencial AND W.SITUACAO = 'P'\n"
             "UNION ALL\n"
             // The payment a reversal took back, on its movement, when its payment row is gone.
             "SELECT 0, 'Aprovado', MB.DATA, EP.CODIGO_TIPO_BAIXA, MB.USUARIO, MB.DATA_CRIACAO, NVL(AG.CODIGO_BANCO, 0), NVL(AG.CODIGO_AGENCIA, '0'),\n"
             "       NVL(CC.NUMERO_CONTA, '0'), '(' || MB.CODIGO_ESPECIE_MOVIMENTO || ') ' || MB.DOCUMENTO, NULL,\n"
             "       NVL(ET.ACRESCIMO1, 0) + NVL(ET.ACRESCIMO2, 0), NVL(ET.DESCONTO1, 0) + NVL(ET.DESCONTO2, 0), ET.VALOR_LIQUIDO,\n"
             "       ET.VALOR_BRUTO, NVL(ET.DESCONTO_DIARIO, 0), CASE WHEN MB.SITUACAO = 'C' THEN '*' END, NULL, NULL, MB.COMPLEMENTO\n"
             "  FROM KOLVA_FIN.ESTORNO_PAGAMENTO EP\n"
             " INNER JOIN KOLVA_FIN.ESTORNO_PAGAMENTO_TITULO ET ON ET.ID_ESTORNO_PAGAMENTO = EP.ID_ESTORNO_PAGAMENTO\n"
             " INNER JOIN KOLVA_FIN.MOVIMENTO_BANCARIO MB ON MB.SEQUENCIAL_MOVIMENTO_BANCARIO = EP.SEQUENCIAL_MOVIMENTO_ESTORNADO\n"
             "  LEFT OUTER JOIN KOLVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = MB.SEQUENCIAL_CONTA_CORRENTE\n"
             "  LEFT OUTER JOIN KOLVA_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA\n"
             " WHERE ET.SEQUENCIAL_TITULO_PAGAR = :sequencial\n"
             "   AND NOT EXISTS (SELECT 1 FROM KOLVA_FIN.PAGAMENTO_TITULO P WHERE P.SEQUENCIAL_PAGAMENTO = ET.SEQUENCIAL_PAGAMENTO)\n"
             "UNION ALL\n"
             // The reversal itself, on the movement it generated.
             "SELECT 1, 'Aprovado', EP.DATA_ESTORNO, EP.CODIGO_TIPO_BAIXA, EP.USUARIO_ESTORNO, EP.DATA_ESTORNO, NVL(AG.CODIGO_BANCO, 0),\n"
             "       NVL(AG.CODIGO_AGENCIA, '0'), NVL(CC.NUMERO_CONTA, '0'), NVL('(' || MB.CODIGO_ESPECIE_MOVIMENTO || ') ' || MB.DOCUMENTO, 'ESTORNO'), NULL,\n"
             "       NVL(ET.ACRESCIMO1, 0) + NVL(ET.ACRESCIMO2, 0), NVL(ET.DESCONTO1, 0) + NVL(ET.DESCONTO2, 0), ET.VALOR_LIQUIDO,\n"
             "       ET.VALOR_BRUTO, NVL(ET.DESCONTO_DIARIO, 0), CASE WHEN MB.SITUACAO = 'C' THEN '*' END, NULL, NULL, EP.JUSTIFICATIVA_ESTORNO\n"
             "  FROM KOLVA_FIN.ESTORNO_PAGAMENTO EP\n"
             " INNER JOIN KOLVA_FIN.ESTORNO_PAGAMENTO_TITULO ET ON ET.ID_ESTORNO_PAGAMENTO = EP.ID_ESTORNO_PAGAMENTO\n"
             "  LEFT OUTER JOIN KOLVA_FIN.MOVIMENTO_BANCARIO MB ON MB.SEQUENCIAL_MOVIMENTO_BANCARIO = EP.SEQUENCIAL_MOVIMENTO_GERADO\n"
             "  LEFT OUTER JOIN KOLVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = MB.SEQUENCIAL_CONTA_CORRENTE\n"
             "  LEFT OUTER JOIN KOLVA_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA\n"
             " WHERE ET.SEQUENCIAL_TITULO_PAGAR = :sequencial) B\n"
             " ORDER BY B.Data, B.data_criacao");
}

// Meant to run once for the form, before the queries it sets up are opened: a second call would
// add the grid columns again. It relies on Q_Baixa, Q_Cotacao, Q_Total, the list form and the tab
// pages already existing. Some handlers set here use controls created further down, such as
// DBText11 and B_AnexosNotaEntrada; that works because they run when a query opens, not when they
// are assigned.
void TF_Titulo_Pagar_Detalhe::MontaAbasHistorico() {
  // The branch for a reversed payment is skipped while its payment row still exists, since the
  // first branch already lists it; without that test the payment would count twice against a
  // single reversal. In the invoice branch, MAX holds the return-note lookup to one value and
  // yields null when there is no return note, which lets NVL fall back to the title's kind and
  // number.
  Q_Baixa->SQL.SetText(SqlBaixaTituloPagar());
  // The day is set again before each opening, so a form left open past midnight values the title
  // at the new date. floor drops the time of day from the date number: 45000.75 becomes 45000.
  Q_Baixa->BeforeOpen = [this](db::TDataSet&) {
    Q_Baixa->ParamByName(QStringLiteral("HOJE")).SetAsDateTime(std::floor(DataHoraServidor()));
  };
  Q_Baixa->AfterOpen = [this](db::TDataSet& d) {
    // Display formats belong to the fields, so they are applied once the query is open. FindField
    // is tested for null, so a column absent from the result is passed over instead of stopping
    // the opening.
    for (const char* f : {"Acrescimos", "Descontos", "Valor_Liquido", "Valor_Bruto", "Desconto_Diario", "Valor_Aberto", "VALOR_COTACAO"})
      if (db::TField* c = d.FindField(QString::fromLatin1(f))) c->DisplayFormat = QStringLiteral("##,###,##0.00");
    if (db::TField* c = d.FindField(QStringLiteral("Valor_Liquidado"))) c->DisplayFormat = QStringLiteral("##,###,##0.00");
    // The open value: the history's when it has rows, else the title's updated value.
    if (!d.IsEmpty()) {
      // Valor_Aberto describes the title, but it travels on the history rows, so a title without
      // history has no row to read it from. Source and field are set together in both cases
      // because a later opening may go the other way, and a field name left from the other source
      // would not match.
      DBText11->SetDataSource(DSQ_Baixa);
      DBText11->SetDataField(QStringLiteral("Valor_Aberto"));
    } else {
      DBText11->SetDataSource(Lista->DS_TituloPagar);
      DBText11->SetDataField(QStringLiteral("VALOR_ATUALIZADO"));
    }
  };
  // Spelling out std::pair in the first entry fixes the element type for the bare braces after it.
  // Field names are plain ASCII, while the captions carry accents and must go through fromUtf8 to
  // display properly. The columns have to be added before the prefixes below, which look them up
  // by field name.
  for (const auto& [campo, titulo] : {std::pair{"CONCILIADO", "Conc."}, {"DATA", "Data"}, {"CODIGO_TIPO_BAIXA", "Tipo"},
                                       {"CIFRA", "Moeda"}, {"VALOR_BRUTO", "Bruto"}, {"ACRESCIMOS", "Acréscimos"},
                                       {"DESCONTOS", "Descontos"}, {"VALOR_LIQUIDO", "Líquido"}, {"VALOR_COTACAO", "Cotação"},
                                       {"CODIGO_BANCO", "Banco"}, {"CODIGO_AGENCIA", "Agência"}, {"NUMERO_CONTA", "Conta"},
                                       {"SITUACAO", "Situação"}, {"DOCUMENTO", "Documento"}, {"OBSERVACAO", "Observações"},
                                       {"USUARIO", "Usuário"}, {"DATA_CRIACAO", "Data Criação"}})
    DBGridBaixa->Columns().Add(QString::fromLatin1(campo), QString::fromUtf8(titulo));
  // A payment in another currency shows its amounts with that currency's symbol, as the list does.
  for (const char* campo : {"VALOR_BRUTO", "ACRESCIMOS", "DESCONTOS", "VALOR_LIQUIDO"})
    DBGridBaixa->Columns().ByField(QString::fromLatin1(campo))->Prefix = [](const ui::TGridRow& r) {
      // The symbols are trimmed before they are compared, so padding cannot make the national
      // currency look foreign. With a national "R$", a payment in "US$" shows "US$ " before its
      // amounts and one in "R$" shows no prefix. Reversed payments and reversals carry a null
      // symbol in the union, so they show none either.
      const QString cifra = r.Value(QStringLiteral("CIFRA")).toString().trimmed();
      return cifra.isEmpty() || cifra == r.Value(QStringLiteral("CIFRA_NACIONAL")).toString().trimmed() ? QString() : cifra + QLatin1Char(' ');
    };
  // Only the font colour is set; the background argument is left as the grid passed it. Estorno is
  // 1 in just the last branch of the union, so a payment that was taken back stays black and the
  // reversal beside it is red.
  DBGridBaixa->OnGetRowColor = [](const ui::TGridRow& row, ui::TColor&, ui::TColor& fonte) {
    fonte = row.Value(QStringLiteral("Estorno")).toInt() == 1 ? ui::clRed : ui::clBlack;
  };

  // Finds the currencies of the title's first two foreign payments, ordered by bank movement, for
  // use as parameters of Q_Resumo. Rows are numbered outside the sorted subquery because Oracle
  // assigns ROWNUM before it sorts, and the number is tested one level further out because a
  // direct test for ROWNUM = 2 can match nothing. A title with one foreign payment gets null in
  // the second column.
  Q_ConfigKolva = Make<db::TQuery>();
  Q_ConfigKolva->Name = QStringLiteral("Q_ConfigKolva");
  const QString moedaPagamento = QStringLiteral(
      "(SELECT X.MOEDA_PAGAMENTO FROM (SELECT ROWNUM RN, Y.MOEDA_PAGAMENTO FROM (SELECT P.MOEDA_PAGAMENTO\n"
      "           FROM KOLVA_FIN.PAGAMENTO_TITULO P, KOLVA.CONFIG_KOLVA C\n"
      "          WHERE P.SEQUENCIAL_TITULO_PAGAR = :sequencial AND P.MOEDA_PAGAMENTO <> C.MOEDA_NACIONAL\n"
      "          ORDER BY P.SEQUENCIAL_MOVIMENTO_BANCARIO) Y) X WHERE X.RN = %1)");
  // The same subquery text serves both columns, with %1 replaced by 1 and then by 2. The parameter
  // sequencial therefore appears twice in the statement but is set by name a single time.
  Q_ConfigKolva->SQL.SetText(QStringLiteral("SELECT /*PRG #4044*/ NVL(K.CONTA_MOEDA_INTERNACIONAL, 0) conta_moeda_internacional,\n       ") +
                             moedaPagamento.arg(1) + QStringLiteral(" moeda_internacional1,\n       ") + moedaPagamento.arg(2) +
                             QStringLiteral(" moeda_internacional2\n  FROM KOLVA.CONFIG_KOLVA K"));
  // The outer join on 1 = 1 keeps the configuration row when the title has no payments, and NVL
  // turns the empty sums into 0, so the totals show zero instead of blanks. A foreign total uses
  // the configured currency when the international account is 0 and that currency has a nonzero
  // sum; otherwise it uses the currency passed as parameter. Payments of 200 in the first
  // configured foreign currency thus give 200, whatever the parameter holds. The sums read the two
  // payment tables, not the pending or reversal ones.
  Q_Resumo = Make<db::TQuery>();
  Q_Resumo->Name = QStringLiteral("Q_Resumo");
  // The settled values by currency: direct payments in their payment currency, invoice payments in the
  // title's.
  Q_Resumo->SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4044*/ NVL(SUM(CASE WHEN L.MOEDA = K.MOEDA_NACIONAL THEN L.VALOR END), 0) valor_liquidado_n,\n"
      "       CASE WHEN NVL(K.CONTA_MOEDA_INTERNACIONAL, 0) = 0 AND NVL(SUM(CASE WHEN L.MOEDA = K.MOEDA_ESTRANGEIRA1 THEN L.VALOR END), 0) <> 0\n"
      "            THEN NVL(SUM(CASE WHEN L.MOEDA = K.MOEDA_ESTRANGEIRA1 THEN L.VALOR END), 0)\n"
      "            ELSE NVL(SUM(CASE WHEN L.MOEDA = :moeda_internacional1 THEN L.VALOR END), 0) END valor_liquidado1_e,\n"
      "       CASE WHEN NVL(K.CONTA_MOEDA_INTERNACIONAL, 0) = 0 AND NVL(SUM(CASE WHEN L.MOEDA = K.MOEDA_ESTRANGEIRA2 THEN L.VALOR END), 0) <> 0\n"
      "            THEN NVL(SUM(CASE WHEN L.MOEDA = K.MOEDA_ESTRANGEIRA2 THEN L.VALOR END), 0)\n"
      "            ELSE NVL(SUM(CASE WHEN L.MOEDA = :moeda_internacional2 THEN L.VALOR END), 0) END valor_liquidado2_e\n"
      "  FROM KOLVA.CONFIG_KOLVA K\n"
      "  LEFT OUTER JOIN (SELECT NVL(P.MOEDA_PAGAMENTO, T.CODIGO_INDICE) MOEDA, P.VALOR_LIQUIDO VALOR\n"
      "                     FROM KOLVA_FIN.PAGAMENTO_TITULO P, KOLVA_FIN.TITULO_PAGAR T\n"
      "                    WHERE T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR AND P.SEQUENCIAL_TITULO_PAGAR = :sequencial\n"
      "                   UNION ALL\n"
      "                   SELECT T.CODIGO_INDICE, F.VALOR_LIQUIDO FROM KOLVA_FIN.PAGAMENTO_FATURA F, KOLVA_FIN.TITULO_PAGAR T\n"
      "                    WHERE T.SEQUENCIAL_TITULO_PAGAR = F.SEQUENCIAL_TITULO_PAGAR AND F.SEQUENCIAL_TITULO_PAGAR = :sequencial) L ON 1 = 1\n"
      " GROUP BY K.MOEDA_NACIONAL, K.MOEDA_ESTRANGEIRA1, K.MOEDA_ESTRANGEIRA2, K.CONTA_MOEDA_INTERNACIONAL"));
  // Setting the data field to its own name looks redundant but is what makes each text fetch its
  // value again, now with the two decimals. The pointers are tested because they are filled in
  // further down this method.
  Q_Resumo->AfterOpen = [this](db::TDataSet& d) {
    for (const char* f : {"valor_liquidado_n", "valor_liquidado1_e", "valor_liquidado2_e"})
      if (db::TField* c = d.FindField(QString::fromLatin1(f))) c->DisplayFormat = QStringLiteral(",0.00");
    // The totals read their text as the query opened, before the format: read again.
    for (ui::TDBText* t : {DBTextLiquidadoN, DBTextLiquidado1E, DBTextLiquidado2E})
      if (t) t->SetDataField(t->DataField());
  };
  // Must exist before the texts below are built, since they receive this pointer at creation and
  // not a reference to the member.
  DS_Resumo = Make<db::TDataSource>(Q_Resumo);

  // The totals of the national panel and the foreign one.
  auto texto = [&](QWidget* pai, const QString& nome, db::TDataSource* ds, const QString& campo, int x, int y) {
    // Builds a bound text of the common size, 100 by 18. The helper valor goes through it and adds
    // the alignment.
    return ui::Bound<ui::TDBText>(pai, nome, ds, campo, x, y, 100, 18);
  };
  // The national panel: the currency's caption over the lines "Original", "Atualizado", "Liquidado"
  // and "Em Aberto", each label beside its value.
  auto rotulo = [](QWidget* pai, const char* nome, const char* texto, int x, int y) {
    // Labels are 16 high and values 18, so a label is placed one unit lower than its value to
    // share its centre line: "Original" at 22 has its middle at 30, as has its value at 21.
    auto* r = new ui::TLabel(pai, QString::fromLatin1(nome), QString::fromUtf8(texto));
    r->SetBounds(x, y, 90, 16);
    return r;
  };
  // Like texto, but aligned to the right so that the decimals of stacked amounts line up. It
  // captures texto by reference, so it may be used within this method but not kept for a later
  // event.
  auto valor = [&](QWidget* pai, const char* nome, db::TDataSource* ds, const char* campo, int x, int y) {
    ui::TDBText* v = texto(pai, QString::fromLatin1(nome), ds, QString::fromLatin1(campo), x, y);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return v;
  };
  // The lines of this panel are 18 apart, at 22, 40, 58 and 76, which equals the height of a
  // value, so the values touch without overlapping. A line added here needs the same step.
  lbValorOriginalHist = rotulo(TabSheet3, "lbValorOriginalHist", "Original", 210, 22);
  valor(TabSheet3, "DBTextValorTitulo", Lista->DS_TituloPagar, "VALOR_TITULO", 310, 21);
  lbValorAtualizadoHist = rotulo(TabSheet3, "lbValorAtualizadoHist", "Atualizado", 210, 40);
  valor(TabSheet3, "DBTextValorAtualizado", Lista->DS_TituloPagar, "VALOR_ATUALIZADO", 310, 39);
  rotulo(TabSheet3, "lbLiquidadoN", "Liquidado", 210, 58);
  // Kept in a member because the opening of Q_Resumo refreshes it and the printed summary copies
  // its caption.
  DBTextLiquidadoN = valor(TabSheet3, "DBTextLiquidadoN", DS_Resumo, "valor_liquidado_n", 310, 57);
  rotulo(TabSheet3, "lbEmAberto", "Em Aberto", 210, 76);
  // This binding is a starting point: each opening of Q_Baixa points the text at the history or at
  // the title, depending on whether there are rows.
  DBText11 = valor(TabSheet3, "DBText11", DSQ_Baixa, "Valor_Aberto", 310, 75);
  // The foreign panel: the title's value in its own currency beside the currency's caption, then
  // what was settled in each foreign currency.
  valor(pnlEstrangeira, "DBTextValorTotalE", Lista->DS_TituloPagar, "VALOR_TOTAL", 120, 3);
  // LeiauteNotaEntrada shows or hides these two texts to match the currency labels beside them, so
  // a settled amount does not appear without its currency.
  DBTextLiquidado1E = valor(pnlEstrangeira, "DBTextLiquidado1E", DS_Resumo, "valor_liquidado1_e", 120, 28);
  DBTextLiquidado2E = valor(pnlEstrangeira, "DBTextLiquidado2E", DS_Resumo, "valor_liquidado2_e", 120, 52);
  // The rate panel: the title's rate and today's.
  auto* cotacao = Make<db::TDataSource>(Q_Cotacao);
  rotulo(pnlCotacao, "lbCotacao", "Cotação", 4, 22);
  // The two rate texts live in local pointers, unlike the settled totals, because the opening
  // handler below is the one place that needs them later.
  ui::TDBText* cambio = valor(pnlCotacao, "DBTextValorCambio", cotacao, "VALOR_CAMBIO", 96, 21);
  rotulo(pnlCotacao, "lbCotacaoHoje", "Cotação Hoje", 4, 40);
  ui::TDBText* hoje = valor(pnlCotacao, "DBTextCotacaoHoje", cotacao, "COTACAO_HOJE", 96, 39);
  // The text pointers are captured by value, since the locals are gone by the time the query
  // opens. Rates keep four decimals, as in 5.1234, where amounts keep two.
  Q_Cotacao->AfterOpen = [cambio, hoje](db::TDataSet& d) {
    for (const char* f : {"VALOR_CAMBIO", "COTACAO_HOJE"})
      if (db::TField* c = d.FindField(QString::fromLatin1(f))) c->DisplayFormat = QStringLiteral(",0.0000");
    // The field is assigned again for the reason given at Q_Resumo: a text that was read while the
    // query opened would keep the unformatted rate.
    for (ui::TDBText* t : {cambio, hoje}) t->SetDataField(t->DataField());
  };
  // The legend of the grid's colours: settlements black, reversals red.
  lbLegenda = rotulo(TabSheet3, "lbLegenda", "Liquidação", 740, 40);
  rotulo(TabSheet3, "lbLegendaEstorno", "Estorno", 740, 58)->SetFontColor(ui::clRed);
  b_imprimir->OnClick = [this](ui::TObject* s) { b_imprimirClick(s); };

  // "Conversão": the origin and destination titles of the conversion that made this title; the
  // title itself drawn navy and bold in both.
  auto consulta = [this](const char* nome, const QString& sql, db::TDataSource*& ds) {
    // Shared builder of the secondary queries: it creates a read-only query with its data source
    // and returns the query. The source comes back through ds, a reference to the member pointer,
    // so the member is filled before a grid asks for it. Nothing is opened here; AbreAbasHistorico
    // does that once the parameter is known.
    auto* q = Make<db::TQuery>();
    q->Name = QString::fromLatin1(nome);
    q->SQL.SetText(sql);
    q->ReadOnly = true;
    ds = Make<db::TDataSource>(q);
    return q;
  };
  // The title is looked up as a destination in both uses, and %1 merely decides which side of the
  // conversion's items is listed. Items are grouped by title, so two items of 60 and 40 for one
  // title show as a single row with 100 beside the title's own value. A title that no conversion
  // produced leaves both grids empty.
  const QString conversao = QStringLiteral(
      "SELECT /*PRG #4044*/ T.SEQUENCIAL_TITULO_PAGAR CHAVE, T.NUMERO_TITULO, T.DATA_VENCIMENTO, T.VALOR, SUM(I.VALOR) VALOR_ITEM\n"
      "  FROM KOLVA_FIN.ITEM_CONVERSAO_PAGAR I, KOLVA_FIN.TITULO_PAGAR T\n"
      " WHERE T.SEQUENCIAL_TITULO_PAGAR = I.%1\n"
      "   AND I.SEQUENCIAL_CONVERSAO IN (SELECT C.SEQUENCIAL_CONVERSAO FROM KOLVA_FIN.ITEM_CONVERSAO_PAGAR C\n"
      "                                   WHERE C.SEQUENCIAL_TITULO_DESTINO = :SEQUENCIAL_TITULO_PAGAR)\n"
      " GROUP BY T.SEQUENCIAL_TITULO_PAGAR, T.NUMERO_TITULO, T.DATA_VENCIMENTO, T.VALOR\n"
      " ORDER BY 1");
  Q_ConversaoOrigem = consulta("Q_ConversaoOrigem", conversao.arg(QStringLiteral("SEQUENCIAL_TITULO_ORIGEM")), DS_ConversaoOrigem);
  Q_ConversaoDestino = consulta("Q_ConversaoDestino", conversao.arg(QStringLiteral("SEQUENCIAL_TITULO_DESTINO")), DS_ConversaoDestino);
  // These handlers use FieldByName without a null test, so renaming VALOR or VALOR_ITEM in the SQL
  // has to be matched here. The second part of the format writes negatives with a leading minus.
  for (db::TQuery* q : {Q_ConversaoOrigem, Q_ConversaoDestino})
    q->AfterOpen = [](db::TDataSet& d) {
      for (const char* f : {"VALOR", "VALOR_ITEM"}) d.FieldByName(QString::fromLatin1(f)).DisplayFormat = QStringLiteral(",0.00;-,0.00");
    };
  // Builds a read-only grid across the full 990 units of the page. Top and height come from the
  // caller; grids later aligned to the client area give up these bounds.
  auto grade = [this](QWidget* pai, const char* nome, db::TDataSource* ds, int y, int h) {
    auto* g = new ui::TDBGrid(pai, QString::fromLatin1(nome));
    g->SetBounds(0, y, 990, h);
    g->SetReadOnly(true);
    g->SetDataSource(ds);
    return g;
  };
  DBGridConversaoOrigem = grade(tbs_Conversao, "DBGridConversaoOrigem", DS_ConversaoOrigem, 4, 230);
  DBGridConversaoDestino = grade(tbs_Conversao, "DBGridConversaoDestino", DS_ConversaoDestino, 240, 250);
  for (ui::TDBGrid* g : {DBGridConversaoOrigem, DBGridConversaoDestino}) {
    const std::pair<const char*, const char*> colunas[] = {
        {"CHAVE", "Chave"}, {"NUMERO_TITULO", "Número"}, {"DATA_VENCIMENTO", "Vencimento"}, {"VALOR", "Valor"}, {"VALOR_ITEM", "Valor"}};
    for (const auto& [campo, titulo] : colunas) g->Columns().Add(QString::fromLatin1(campo), QString::fromUtf8(titulo));
    // The current title is read again for each row drawn, so the highlight follows the title
    // without the handlers being set again. The lambda is passed by value to both handlers and
    // holds just the form pointer, so it outlives this loop.
    auto atual = [this](const ui::TGridRow& row) {
      return row.Value(QStringLiteral("CHAVE")).toFloat() == Titulo().FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).AsFloat();
    };
    // Navy here and bold in the next handler rest on the same test, so the two marks cannot
    // disagree about which row is the current title.
    g->OnGetRowColor = [atual](const ui::TGridRow& row, ui::TColor&, ui::TColor& fonte) { fonte = atual(row) ? ui::clNavy : ui::clBlack; };
    g->OnGetRowBold = atual;
  }

  // "Hist. Cancelamento Baixa" and "Histórico Aprovação".
  Q_HistoricoCancelamento = consulta(
      "Q_HistoricoCancelamento",
      QStringLiteral("SELECT /*PRG #4044*/ H.DATA_CANCELAMENTO, H.DATA_LIQUIDACAO, H.USUARIO, H.VALOR\n"
                     "  FROM KOLVA_FIN.HISTORICO_CANCELAMENTO_LIQUIDA H\n"
                     " WHERE H.TIPO = 'P' AND H.ID_DOCUMENTO = :SEQUENCIAL_TITULO_PAGAR\n"
                     " ORDER BY H.DATA_CANCELAMENTO DESC"),
      DS_HistoricoCancelamento);
  // Like the other queries made by consulta, this one gets its format on every opening, as the
  // fields may be rebuilt by then.
  Q_HistoricoCancelamento->AfterOpen = [](db::TDataSet& d) { d.FieldByName(QStringLiteral("VALOR")).DisplayFormat = QStringLiteral("##,###,##0.00"); };
  DBGridHistoricoCancelamento = grade(tbHistoricoCancelamentoBaixa, "DBGridHistoricoCancelamento", DS_HistoricoCancelamento, 4, 480);
  for (const auto& [campo, titulo] : {std::pair{"DATA_CANCELAMENTO", "Cancelamento"}, std::pair{"DATA_LIQUIDACAO", "Baixa"},
                                      std::pair{"USUARIO", "Usuário"}, std::pair{"VALOR", "Valor"}})
    DBGridHistoricoCancelamento->Columns().Add(QString::fromLatin1(campo), QString::fromUtf8(titulo));
  // The creation line is not an approval record, so it is given ID 0 to sort ahead of the
  // approvals: with approvals 12 and 15 the order is 0, 12, 15. An approval type outside V, A, R
  // and N, a null included, reads as "Pendente". The parameter is used in both halves but set once
  // by name.
  Q_HistoricoAprovacao = consulta(
      "Q_HistoricoAprovacao",
      QStringLiteral("SELECT /*PRG #4044*/ 0 ID, 'Criação' DESCRICAO, T.USUARIO_CRIACAO USUARIO, T.DATA_CRIACAO DATA\n"
                     "  FROM KOLVA_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR\n"
                     "UNION ALL\n"
                     "SELECT A.ID_TITULO_PAGAR_APROVACAO, DECODE(A.TIPO, 'V', 'Visto', 'A', 'Aprovação', 'R', 'Redirecionada', 'N', 'Não Aprovado',\n"
                     "              'Pendente'), A.USUARIO, A.DATA\n"
                     "  FROM KOLVA_FIN.TITULO_PAGAR_APROVACAO A WHERE A.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR\n"
                     " ORDER BY 1, 4"),
      DS_HistoricoAprovacao);
  DBGridHistoricoAprovacao = grade(tbsHistoricoAprovacao, "DBGridHistoricoAprovacao", DS_HistoricoAprovacao, 4, 480);

  // "Nota Entrada": the entry invoices the title pays, directly or through their due dates.
  const QString nota = QStringLiteral(
      "N.SEQUENCIAL_NOTA_ENTRADA, N.NUMERO_DOCUMENTO, N.ESPECIE, N.SERIE, N.DATA_ENTRADA, N.DATA_EMISSAO,\n"
      "       C.ID_CATEGORIA_NOTA_ENTRADA || ' - ' || C.DESCRICAO CATEGORIA, N.VALOR_TOTAL");
  // The NOT EXISTS tests keep the three branches from listing an invoice twice. A title found in
  // ACERTO_FORMA_PAGAMENTO is taken by the last branch alone, and an invoice with due dates is
  // left to the second one, which knows the amount this title paid. The advance column is the
  // title's value, the sum paid by advance titles, or the settlement's advance, in that order of
  // branches. The shared column list must keep its order, as the union matches by position.
  Q_NotaEntrada = consulta(
      "Q_NotaEntrada",
      QStringLiteral("SELECT /*PRG #4044*/ ") + nota + QStringLiteral(", N.VALOR_TOTAL VALOR_PAGO,\n"
      "       CASE WHEN T.ORIGEM = 'A' THEN T.VALOR ELSE 0 END ADIANTAMENTO,\n"
      "       SUBSTR(KOLVA_MAT.PKG_ORDEM_COMPRA_ENTREGUE.CONCATENA_ORDEM_COMPRA(N.SEQUENCIAL_NOTA_ENTRADA), 1, 250) ORDEM_COMPRA\n"
      "  FROM KOLVA_FIN.TITULO_PAGAR T\n"
      " INNER JOIN KOLVA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA\n"
      "  LEFT OUTER JOIN KOLVA_MAT.CATEGORIA_NOTA_ENTRADA C ON C.ID_CATEGORIA_NOTA_ENTRADA = N.ID_CATEGORIA_NOTA_ENTRADA\n"
      " WHERE T.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR\n"
      "   AND NOT EXISTS (SELECT 1 FROM KOLVA_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA)\n"
      "   AND NOT EXISTS (SELECT 1 FROM KOLVA_PEC.ACERTO_FORMA_PAGAMENTO F WHERE F.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)\n"
      "UNION ALL\n"
      "SELECT ") + nota + QStringLiteral(", V.VALOR_PAGO,\n"
      "       NVL((SELECT SUM(V2.VALOR_PAGO) FROM KOLVA_MAT.VENCIMENTOS_NOTA V2, KOLVA_FIN.TITULO_PAGAR T2\n"
      "             WHERE V2.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND T2.SEQUENCIAL_TITULO_PAGAR = V2.SEQUENCIAL_TITULO_PAGAR\n"
      "               AND T2.ORIGEM = 'A'), 0),\n"
      "       SUBSTR(KOLVA_MAT.PKG_ORDEM_COMPRA_ENTREGUE.CONCATENA_ORDEM_COMPRA(N.SEQUENCIAL_NOTA_ENTRADA), 1, 250)\n"
      "  FROM KOLVA_MAT.VENCIMENTOS_NOTA V\n"
      " INNER JOIN KOLVA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = V.SEQUENCIAL_NOTA_ENTRADA\n"
      "  LEFT OUTER JOIN KOLVA_MAT.CATEGORIA_NOTA_ENTRADA C ON C.ID_CATEGORIA_NOTA_ENTRADA = N.ID_CATEGORIA_NOTA_ENTRADA\n"
      " WHERE V.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR\n"
      "   AND NOT EXISTS (SELECT 1 FROM KOLVA_PEC.ACERTO_FORMA_PAGAMENTO F WHERE F.SEQUENCIAL_TITULO_PAGAR = V.SEQUENCIAL_TITULO_PAGAR)\n"
      "UNION ALL\n"
      "SELECT ") + nota + QStringLiteral(", N.VALOR_TOTAL, NVL(A.VALOR_ADIANTAMENTO, 0),\n"
      "       A.ORDEM_COMPRA_GADO || ' - ' || TO_CHAR(A.DATA, 'DD/MM/YYYY')\n"
      "  FROM KOLVA_PEC.ACERTO_FORMA_PAGAMENTO F\n"
      " INNER JOIN KOLVA_PEC.ACERTO A ON A.ID_ACERTO = F.ID_ACERTO\n"
      " INNER JOIN KOLVA_PEC.ACERTO_NOTA_FISCAL AN ON AN.ID_ACERTO = A.ID_ACERTO\n"
      " INNER JOIN KOLVA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = AN.SEQUENCIAL_NOTA_ENTRADA\n"
      "  LEFT OUTER JOIN KOLVA_MAT.CATEGORIA_NOTA_ENTRADA C ON C.ID_CATEGORIA_NOTA_ENTRADA = N.ID_CATEGORIA_NOTA_ENTRADA\n"
      " WHERE F.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR"),
      DS_NotaEntrada);
  // Besides the formats, this decides whether the attachments button can be pressed, so it follows
  // the title each time the query is opened. The due-dates button has no such switch and relies on
  // the test in its click handler.
  Q_NotaEntrada->AfterOpen = [this](db::TDataSet& d) {
    for (const char* f : {"VALOR_TOTAL", "VALOR_PAGO", "ADIANTAMENTO"}) d.FieldByName(QString::fromLatin1(f)).DisplayFormat = QStringLiteral(",0.00");
    B_AnexosNotaEntrada->SetEnabled(!d.IsEmpty());
  };
  // The invoice tab: the advance totals on top, the invoices and, for an advance title, the titles
  // it paid ("Compensação").
  p_Total = new ui::TPanel(TabSheet6, QStringLiteral("p_Total"));
  // The height of 28 matters to the layout for advances: the panel and an invoice group of 132 end
  // at 160, where GroupTipoBaixa is first placed.
  p_Total->SetBounds(0, 0, 990, 28);
  p_Total->SetAlign(ui::alTop);
  // The column names are those returned by SqlSaldoAdiantamento. FindField lets a differing result
  // pass without formats.
  Q_Total->AfterOpen = [](db::TDataSet& d) {
    for (const char* f : {"SALDO", "VALOR_ADIANTAMENTO", "T_RESARCIDO", "T_COMPENSADO"})
      if (db::TField* c = d.FindField(QString::fromLatin1(f))) c->DisplayFormat = QStringLiteral("##,###,##0.00");
  };
  DS_Total = Make<db::TDataSource>(Q_Total);
  {
    // Four label and value pairs are laid out from left to right in steps of 240, starting at 4,
    // 244, 484 and 724. Each value sits 100 to the right of its label and is 120 wide, so the last
    // one ends at 944, inside the panel's 990. A fifth pair would not fit without a smaller step.
    const std::pair<const char*, const char*> totais[] = {
        {"VALOR_ADIANTAMENTO", "Adiantamento"}, {"T_COMPENSADO", "Compensado"}, {"T_RESARCIDO", "Ressarcido"}, {"SALDO", "Saldo"}};
    int x = 4;
    for (const auto& [campo, titulo] : totais) {
      auto* l = new ui::TLabel(p_Total, QStringLiteral("lb") + QString::fromLatin1(campo), QString::fromUtf8(titulo));
      l->SetBounds(x, 6, 96, 16);
      auto* t = new ui::TDBText(p_Total, QStringLiteral("DBText") + QString::fromLatin1(campo));
      t->SetDataSource(DS_Total);
      t->SetDataField(QString::fromLatin1(campo));
      t->SetBounds(x + 100, 6, 120, 16);
      x += 240;
    }
  }
  GroupNotaEntrada = new ui::TGroupBox(TabSheet6, QStringLiteral("GroupNotaEntrada"), QStringLiteral("Nota Entrada"));
  GroupNotaEntrada->SetBounds(0, 28, 990, 464);
  // Starts in the form for ordinary titles, with the invoice group filling the page.
  // LeiauteNotaEntrada changes the alignment when the title is an advance.
  GroupNotaEntrada->SetAlign(ui::alClient);
  GroupTipoBaixa = new ui::TGroupBox(TabSheet6, QStringLiteral("GroupTipoBaixa"), QStringLiteral("Tipo Baixa"));
  GroupTipoBaixa->SetBounds(0, 160, 990, 330);
  // The title is matched on the advance side, so the rows are the titles this one paid. The
  // parameter is named CHAVE, unlike the other queries made by consulta, which is why
  // AbreAbasHistorico sets and opens this one by hand.
  Q_TipoBaixa = consulta(
      "Q_TipoBaixa",
      QStringLiteral("SELECT /*PRG #4044*/ A.SEQUENCIAL_TITULO_PAGAR CHAVE, T.NUMERO_TITULO, F.RAZAO_SOCIAL FORNECEDOR,\n"
                     "       A.DATA DATA_BAIXA, A.VALOR_PAGO\n"
                     "  FROM KOLVA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO A\n"
                     " INNER JOIN KOLVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = A.SEQUENCIAL_TITULO_PAGAR\n"
                     "  LEFT OUTER JOIN KOLVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR\n"
                     " WHERE A.SEQUENCIAL_TITULO_ADIANTAMENTO = :CHAVE\n"
                     " ORDER BY A.DATA, A.SEQUENCIAL_TITULO_PAGAR"),
      DS_TipoBaixa);
  Q_TipoBaixa->AfterOpen = [](db::TDataSet& d) { d.FieldByName(QStringLiteral("VALOR_PAGO")).DisplayFormat = QStringLiteral(",0.00"); };
  // The numeric bounds serve until the next line hands the size to the group box, whose height
  // changes with the layout.
  DBGridTipoBaixa = grade(GroupTipoBaixa, "DBGridTipoBaixa", DS_TipoBaixa, 16, 300);
  DBGridTipoBaixa->SetAlign(ui::alClient);
  {
    const std::pair<const char*, const char*> colunas[] = {{"CHAVE", "Chave"},           {"NUMERO_TITULO", "Número"},
                                                           {"FORNECEDOR", "Fornecedor"}, {"DATA_BAIXA", "Data Baixa"},
                                                           {"VALOR_PAGO", "Valor Pago"}};
    for (const auto& [campo, titulo] : colunas) DBGridTipoBaixa->Columns().Add(QString::fromLatin1(campo), QString::fromUtf8(titulo));
  }
  // The invoice buttons in a row over the grid, which takes the rest of the group whatever its height.
  auto* botoesNota = new ui::TPanel(GroupNotaEntrada, QStringLiteral("pnlBotoesNotaEntrada"));
  // The button row is aligned to the top before the grid takes the client area. In the layout for
  // advances the group is only 132 high, and a grid of fixed height would run past its lower edge.
  botoesNota->SetBounds(0, 20, 990, 28);
  botoesNota->SetAlign(ui::alTop);
  DBGridNotaEntrada = grade(GroupNotaEntrada, "DBGridNotaEntrada", DS_NotaEntrada, 48, 400);
  DBGridNotaEntrada->SetAlign(ui::alClient);
  DBGridNotaEntrada->OnDblClick = [this](ui::TObject* s) { B_ModificaAnexosClick(s); };
  for (const auto& [campo, titulo] : {std::pair{"NUMERO_DOCUMENTO", "Número"}, {"ESPECIE", "Espécie"}, {"SERIE", "Série"},
                                       {"DATA_ENTRADA", "Entrada"}, {"DATA_EMISSAO", "Emissão"}, {"CATEGORIA", "Categoria"},
                                       {"VALOR_TOTAL", "Total"}, {"VALOR_PAGO", "Pago"}, {"ADIANTAMENTO", "Adiantamento"},
                                       {"ORDEM_COMPRA", "Ordens de Compra"}})
    DBGridNotaEntrada->Columns().Add(QString::fromLatin1(campo), QString::fromUtf8(titulo));
  // Runs the same handler as the menu entry Vencimentos1, so a change to that handler affects the
  // button and the shortcut together.
  SpeedButton6 = new ui::TSpeedButton(botoesNota, QStringLiteral("SpeedButton6"), QStringLiteral("&Vencimentos"));
  SpeedButton6->SetBounds(2, 2, 100, 24);
  SpeedButton6->OnClick = [this](ui::TObject* s) { SpeedButton6Click(s); };
  B_AnexosNotaEntrada = new ui::TSpeedButton(botoesNota, QStringLiteral("B_AnexosNotaEntrada"), QStringLiteral(" &Anexos"));
  B_AnexosNotaEntrada->SetBounds(104, 2, 100, 24);
  B_AnexosNotaEntrada->OnClick = [this](ui::TObject* s) { B_AnexosNotaEntradaClick(s); };

  // "Títulos de Adiantamento": the advance titles whose balance paid this title, with the total paid.
  Q_TitulosAdiantamento = consulta(
      "Q_TitulosAdiantamento",
      QStringLiteral("SELECT /*PRG #4044*/ A.SEQUENCIAL_TITULO_ADIANTAMENTO CHAVE, T.NUMERO_TITULO, T.VALOR, A.DATA DATA_BAIXA,\n"
                     "       F.RAZAO_SOCIAL FORNECEDOR, A.VALOR_PAGO,\n"
                     "       (SELECT SUM(A2.VALOR_PAGO) FROM KOLVA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO A2\n"
                     "         WHERE A2.SEQUENCIAL_TITULO_PAGAR = A.SEQUENCIAL_TITULO_PAGAR) TOTAL_PAGO\n"
                     "  FROM KOLVA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO A\n"
                     " INNER JOIN KOLVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = A.SEQUENCIAL_TITULO_ADIANTAMENTO\n"
                     "  LEFT OUTER JOIN KOLVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR\n"
                     " WHERE A.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR\n"
                     " ORDER BY A.DATA, A.SEQUENCIAL_TITULO_ADIANTAMENTO"),
      DS_TitulosAdiantamento);
  // Unlike the invoice amounts, the format has a part of its own for negatives, so a negative
  // balance payment keeps its sign in front of the grouped number.
  Q_TitulosAdiantamento->AfterOpen = [](db::TDataSet& d) {
    for (const char* f : {"VALOR", "VALOR_PAGO", "TOTAL_PAGO"}) d.FieldByName(QString::fromLatin1(f)).DisplayFormat = QStringLiteral(",0.00;-,0.00");
  };
  DBGridTitulosAdiantamento = grade(tabTitulosAdiantamento, "DBGridTitulosAdiantamento", DS_TitulosAdiantamento, 4, 450);
  {
    const std::pair<const char*, const char*> colunas[] = {{"CHAVE", "Chave"},          {"NUMERO_TITULO", "Número"},
                                                           {"VALOR", "Valor"},          {"DATA_BAIXA", "Data Baixa"},
                                                           {"FORNECEDOR", "Fornecedor"}, {"VALOR_PAGO", "Valor Pago"}};
    for (const auto& [campo, titulo] : colunas) DBGridTitulosAdiantamento->Columns().Add(QString::fromLatin1(campo), QString::fromUtf8(titulo));
  }
  auto* lbTotalPago = new ui::TLabel(tabTitulosAdiantamento, QStringLiteral("lbTotalPago"), QStringLiteral("Total Pago"));
  lbTotalPago->SetBounds(760, 462, 90, 16);
  // TOTAL_PAGO comes from a subquery and is the same on all rows, so this text shows the full sum
  // whichever row is selected. Two advances of 300 and 200 carry 500 on both rows.
  DBTextTotalPago = new ui::TDBText(tabTitulosAdiantamento, QStringLiteral("DBTextTotalPago"));
  DBTextTotalPago->SetDataSource(DS_TitulosAdiantamento);
  DBTextTotalPago->SetDataField(QStringLiteral("TOTAL_PAGO"));
  DBTextTotalPago->SetBounds(860, 462, 100, 18);

  // The menu of the payment history and invoice tabs: the print and the invoice's due dates.
  PopupHistorico = new ui::TPopupMenu(this, QStringLiteral("PopupHistorico"));
  // The shortcut and the print button share one handler, which makes its own test for an empty
  // history.
  Imprime1 = PopupHistorico->Add(QStringLiteral("Imprime1"), QStringLiteral("Imprime"), ui::TextToShortCut(QStringLiteral("Ctrl+P")),
                                 [this](ui::TObject* s) { b_imprimirClick(s); });
  Vencimentos1 = PopupHistorico->Add(QStringLiteral("Vencimentos1"), QStringLiteral("&Vencimentos"),
                                     ui::TextToShortCut(QStringLiteral("Alt+V")), [this](ui::TObject* s) { SpeedButton6Click(s); });
  // Both tabs use the same menu, so printing can be asked for from the invoice tab and the due
  // dates from the history tab. The handlers therefore look at their own query and do not assume
  // that their tab is in front.
  TabSheet3->SetPopupMenu(PopupHistorico);
  TabSheet6->SetPopupMenu(PopupHistorico);
}

// The balance of an advance title: what was advanced, what invoices and paid titles offset and what
// the refunds got back. Every source but the paid titles counts only for a real advance: not
// rejected, with a cost line on an existing commitment, and not a travel advance.
QString TF_Titulo_Pagar_Detalhe::SqlSaldoAdiantamento() {
  // This condition is inserted wherever %1 stands in the statement below. NVL is needed because a
  // title with no approval status would compare as null against 'R' and be dropped as if it were
  // rejected. The title key is part of the condition, so the branches that use it need no filter
  // of their own.
  const QString adiantamento = QStringLiteral(
      "T.ORIGEM = 'A' AND NVL(T.SITUACAO_APROVACAO, ' ') <> 'R'\n"
      "   AND EXISTS (SELECT 1 FROM KOLVA_FIN.CUSTO_TITULO_PAGAR C, KOLVA_GER.EMPENHO E\n"
      "                WHERE C.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND E.CODIGO_EMPENHO = C.CODIGO_EMPENHO)\n"
      "   AND NOT EXISTS (SELECT 1 FROM KOLVA_FIN.ADIANTAMENTO_FORNECEDOR AF, KOLVA_VEN.ADIANTAMENTO_VIAGEM AV\n"
      "                    WHERE AF.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
      "                      AND AV.ID_ADIANTAMENTO_FORNECEDOR = AF.ID_ADIANTAMENTO_FORNECEDOR)\n"
      "   AND T.SEQUENCIAL_TITULO_PAGAR = :CHAVE");
  // Each source gives rows of advance value, offset and refund, and the grouping folds them into
  // one. An advance of 1,000 with 300 taken by due dates, 200 by paid titles and 100 refunded
  // gives 500 offset, 100 refunded and a balance of 400. UNION ALL is essential, since a plain
  // union would merge two equal payments of 100 into one. The closing branch adds zeros so that an
  // untouched advance still returns a row. A directly linked invoice counts up to the advance:
  // 1,200 against 1,000 offsets 1,000.
  return QStringLiteral(
             "SELECT /*PRG #4044*/ X.VALOR_ADIANTAMENTO, SUM(X.COMPENSADO) T_COMPENSADO, SUM(X.RESARCIDO) T_RESARCIDO,\n"
             "       X.VALOR_ADIANTAMENTO - SUM(X.COMPENSADO) - SUM(X.RESARCIDO) SALDO\n"
             "  FROM (\n"
             // refunds through titles receivable
             "SELECT T.VALOR VALOR_ADIANTAMENTO, 0 COMPENSADO,\n"
             "       R.VALOR - KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(R.SEQUENCIAL_TITULO_RECEBER, SYSDATE) RESARCIDO\n"
             "  FROM KOLVA_FIN.TITULO_PAGAR T, KOLVA_FIN.ADIANTAMENTO_FORNECEDOR AF, KOLVA_FIN.ADIANTAMENTO_RESARCIMENTO AR,\n"
             "       KOLVA_FIN.TITULO_RECEBER R\n"
             " WHERE AF.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND AR.ID_ADIANTAMENTO_FORNECEDOR = AF.ID_ADIANTAMENTO_FORNECEDOR\n"
             "   AND R.SEQUENCIAL_TITULO_RECEBER = AR.SEQUENCIAL_TITULO_RECEBER AND %1\n"
             "UNION ALL\n"
             // the invoice due dates the advance paid
             "SELECT T.VALOR, V.VALOR_PAGO, 0\n"
             "  FROM KOLVA_FIN.TITULO_PAGAR T, KOLVA_MAT.VENCIMENTOS_NOTA V\n"
             " WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND %1\n"
             "UNION ALL\n"
             // offset by the company's advance occurrence: what the due dates did not take
             "SELECT T.VALOR, T.VALOR - NVL((SELECT SUM(V.VALOR_PAGO) FROM KOLVA_MAT.VENCIMENTOS_NOTA V\n"
             "                                WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR), 0), 0\n"
             "  FROM KOLVA_FIN.TITULO_PAGAR T\n"
             " WHERE EXISTS (SELECT 1 FROM KOLVA_FIN.HISTORICO_OCORRENCIA H, KOLVA_FIN.PARAMETROS P\n"
             "                WHERE H.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND P.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
             "                  AND H.ID_OCORRENCIA_PAGAR = P.OCORRENCIA_ADIANTAMENTO)\n"
             "   AND %1\n"
             "UNION ALL\n"
             // one invoice without due dates
             "SELECT T.VALOR, LEAST(N.VALOR_TOTAL, T.VALOR), 0\n"
             "  FROM KOLVA_FIN.TITULO_PAGAR T, KOLVA_MAT.NOTA_ENTRADA N\n"
             " WHERE N.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA\n"
             "   AND NOT EXISTS (SELECT 1 FROM KOLVA_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)\n"
             "   AND %1\n"
             "UNION ALL\n"
             // the titles paid with the advance
             "SELECT T.VALOR, A.VALOR_PAGO, 0\n"
             "  FROM KOLVA_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO A, KOLVA_FIN.TITULO_PAGAR T\n"
             " WHERE T.SEQUENCIAL_TITULO_PAGAR = A.SEQUENCIAL_TITULO_ADIANTAMENTO AND A.SEQUENCIAL_TITULO_ADIANTAMENTO = :CHAVE\n"
             "UNION ALL\n"
             // the advance itself, when nothing above names it
             "SELECT T.VALOR, 0, 0\n"
             "  FROM KOLVA_FIN.TITULO_PAGAR T\n"
             " WHERE T.SEQUENCIAL_NOTA_ENTRADA IS NULL\n"
             "   AND NOT EXISTS (SELECT 1 FROM KOLVA_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)\n"
             "   AND NOT EXISTS (SELECT 1 FROM KOLVA_FIN.ADIANTAMENTO_FORNECEDOR AF, KOLVA_FIN.ADIANTAMENTO_RESARCIMENTO AR\n"
             "                    WHERE AF.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
             "                      AND AR.ID_ADIANTAMENTO_FORNECEDOR = AF.ID_ADIANTAMENTO_FORNECEDOR)\n"
             "   AND %1\n"
             ") X\n"
             " GROUP BY X.VALOR_ADIANTAMENTO")
      .arg(adiantamento);
}

// Reloads the tabs for the title that is current in the list. The order matters: the configuration
// query supplies parameters for the totals, the advance tab is shown or hidden from an opened
// query, and the layout comes last. Q_Baixa is not opened here.
void TF_Titulo_Pagar_Detalhe::AbreAbasHistorico() {
  AbreDoTitulo(*Q_ConfigKolva, QStringLiteral("sequencial"));
  // Closed before its parameters change, so that the next opening runs the statement again with
  // the new title.
  Q_Resumo->Close();
  Q_Resumo->ParamByName(QStringLiteral("sequencial")).SetValue(Titulo().FieldValue(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")));
  // Without a configuration row the parameter is sent as null. A comparison with null matches no
  // payment in SQL, so that fallback sum comes out as 0 through NVL and does not fail.
  Q_Resumo->ParamByName(QStringLiteral("moeda_internacional1"))
      .SetValue(Q_ConfigKolva->IsEmpty() ? rtl::Variant() : Q_ConfigKolva->FieldValue(QStringLiteral("moeda_internacional1")));
  Q_Resumo->ParamByName(QStringLiteral("moeda_internacional2"))
      .SetValue(Q_ConfigKolva->IsEmpty() ? rtl::Variant() : Q_ConfigKolva->FieldValue(QStringLiteral("moeda_internacional2")));
  Q_Resumo->Open();
  // These six share the parameter name SEQUENCIAL_TITULO_PAGAR and can be opened alike. Opening
  // them also fires their handlers, which set the formats and the state of the attachments button.
  for (db::TQuery* q : {Q_ConversaoOrigem, Q_ConversaoDestino, Q_HistoricoCancelamento, Q_HistoricoAprovacao, Q_NotaEntrada,
                        Q_TitulosAdiantamento})
    AbreDoTitulo(*q);
  // Must follow the loop, since the answer comes from the freshly opened query. A title that no
  // advance paid shows no such tab.
  tabTitulosAdiantamento->SetTabVisible(!Q_TitulosAdiantamento->IsEmpty());
  // The cancelled electronic payments' tab shows only when there are some; this database records
  // none, so it stays hidden.
  TabSheet7->SetTabVisible(false);
  // Opened for ordinary titles too, where no row names the title as an advance and the group that
  // holds the grid is hidden by the layout below.
  Q_TipoBaixa->Close();
  Q_TipoBaixa->ParamByName(QStringLiteral("CHAVE")).SetValue(Titulo().FieldValue(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")));
  Q_TipoBaixa->Open();
  // Origin "A" marks an advance title, the same test that the balance query applies.
  LeiauteNotaEntrada(Titulo().FieldByName(QStringLiteral("ORIGEM")).AsString() == QLatin1String("A"));
}

// Switches the invoice page between its two forms. It can be called repeatedly, because each
// branch sets every property that the other one changes.
void TF_Titulo_Pagar_Detalhe::LeiauteNotaEntrada(bool adiantamento) {
  p_Total->SetVisible(adiantamento);
  GroupTipoBaixa->SetVisible(adiantamento);
  if (adiantamento) {
    // The invoice group gives up the client area before the settlement group takes it, so the two
    // do not claim the same space at once. The other branch keeps to the same rule by releasing
    // GroupTipoBaixa first.
    GroupNotaEntrada->SetAlign(ui::alTop);
    GroupNotaEntrada->SetHeight(132);
    GroupTipoBaixa->SetAlign(ui::alClient);
    TabSheet6->SetCaption(QStringLiteral("Compensação"));
  } else {
    GroupTipoBaixa->SetAlign(ui::alNone);
    GroupNotaEntrada->SetAlign(ui::alClient);
    TabSheet6->SetCaption(QStringLiteral("Nota Entrada"));
  }
  // Done for both kinds of title, by copying the state of the currency labels. Those labels must
  // therefore have been shown or hidden before this method runs.
  DBTextLiquidado1E->SetVisible(LbEstrangeira1->Visible());
  DBTextLiquidado2E->SetVisible(LbEstrangeira2->Visible());
}

// The rate and foreign panels go together, because the rate has a meaning only beside amounts in
// another currency. Hiding a panel hides the texts in it, which the printed summary notices
// through its visibility test.
void TF_Titulo_Pagar_Detalhe::PaineisMoeda(bool estrangeira) {
  pnlCotacao->SetVisible(estrangeira);
  pnlEstrangeira->SetVisible(estrangeira);
}

// Builds a new report for each print, and assigning the pointer destroys the previous one. Title
// data and totals are copied in as text at this moment, while the detail lines are read from
// Q_Baixa as the report runs. A report kept after the title changes would mix the two.
void TF_Titulo_Pagar_Detalhe::MontaRelatorioHistorico() {
  RB_Relatorio = std::make_unique<rpt::TReport>();
  rpt::TReport& r = *RB_Relatorio;
  r.DataSet = Q_Baixa;
  db::TDataSet& t = Titulo();
  using relatorio::Rotulo;
  // Within the 90 units of this band the title data takes the lines at 22, 34 and 46, and the
  // column captions start at 74. Another line at the same step of 12 would fall at 58, still clear
  // of the captions.
  rpt::TReportBand* cab = r.PageHeaderBand();
  cab->Height = 90;
  auto* logo = cab->AddImage(0, 0, 90, 40);
  // The name is the link to the BeforePrint handler, which looks the image up by it. With another
  // name here the logo would silently not be loaded.
  logo->Name = QStringLiteral("ppImage1");
  logo->Stretch = true;
  logo->KeepAspectRatio = true;
  auto* titulo = cab->AddLabel(QStringLiteral("Histórico Pagamento"), 100, 0);
  titulo->SetFontSize(12);
  titulo->SetBold(true);
  Rotulo(cab, QStringLiteral("Empresa: ") + t.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsString(), 100, 22);
  Rotulo(cab, QStringLiteral("Fornecedor: ") + t.FieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")).AsString(), 100, 34);
  Rotulo(cab, QStringLiteral("Número: ") + t.FieldByName(QStringLiteral("NUMERO_TITULO")).AsString() + QStringLiteral("   Vencimento: ") +
                  t.FieldByName(QStringLiteral("DATA_VENCIMENTO")).AsString() + QStringLiteral("   Valor: ") +
                  rtl::FormatFloat(QStringLiteral(",0.00"), t.FieldByName(QStringLiteral("VALOR")).AsFloat()),
         100, 46);
  // The columns are laid out with a gap of 2: the first takes 0 to 28 and the next starts at 30,
  // and so on to the last, which starts at 634 and ends at 704. Widening one means moving all
  // those after it. The final flag is true for the four amounts and false for the rest.
  const relatorio::Coluna cols[] = {{"Conciliado", "Conc.", 0, 28, false},     {"Data", "Data", 30, 52, false},
                      {"Codigo_Tipo_Baixa", "Tipo", 84, 26, false}, {"cifra", "Moeda", 112, 30, false},
                      {"Valor_Bruto", "Bruto", 144, 58, true},      {"Acrescimos", "Acréscimos", 204, 54, true},
                      {"Descontos", "Descontos", 260, 54, true},    {"Valor_Liquido", "Líquido", 316, 58, true},
                      {"Codigo_Banco", "Banco", 376, 30, false},    {"Codigo_Agencia", "Agência", 408, 40, false},
                      {"Numero_Conta", "Conta", 450, 60, false},    {"Documento", "Documento", 512, 120, false},
                      {"usuario", "Usuário", 634, 70, false}};
  rpt::TReportBand* det = r.DetailBand();
  det->Height = 14;
  // One table drives both bands, so a caption in the header and its field in the detail line stay
  // in the same place.
  relatorio::Colunas(cab, 74, det, cols, QStringLiteral(",0.00"));
  // Summary, in inches as the panels it follows: value, net, national and foreign settled, open.
  const double pol = 96.0;
  rpt::TReportBand* soma = r.SummaryBand();
  // At 96 units to the inch the band is 105.6 high. The five line positions work out at about 19,
  // 35, 51, 67 and 83, an even step of 16.
  soma->Height = 1.1 * pol;
  // Names the pair "lb" and "vl" plus nome. The visibility rules further down find the labels by
  // these names, so the two must be changed together.
  auto linha = [&](const QString& nome, const QString& texto, double topo, const QString& valor) {
    auto* l = Rotulo(soma, texto, 0, topo * pol);
    l->Name = QStringLiteral("lb") + nome;
    auto* v = Rotulo(soma, valor, 120, topo * pol, 90, true);
    v->Name = QStringLiteral("vl") + nome;
  };
  linha(QStringLiteral("Valor"), QStringLiteral("Valor"), 0.1979,
        rtl::FormatFloat(QStringLiteral(",0.00"), t.FieldByName(QStringLiteral("VALOR")).AsFloat()));
  // The updated value is calculated again and rounded to cents before formatting, so the printed
  // figure does not depend on leftover fractions of a cent.
  linha(QStringLiteral("Liquido"), QStringLiteral("Valor Líquido"), 0.3646,
        rtl::FormatFloat(QStringLiteral(",0.00"), ArredondaCentavos(Calcula_Valor_Atualizado())));
  // The settled and open lines copy captions from the form and so repeat what the user sees,
  // format included. DBText11 may at that point be bound to the history or to the title.
  linha(QStringLiteral("LiquidadoN"), lbMoedaNacional->Caption(), 0.5313, DBTextLiquidadoN->Caption());
  linha(QStringLiteral("LiquidadoE"), LbEstrangeira1->Caption(), 0.6979, DBTextLiquidado1E->Caption());
  linha(QStringLiteral("EmAberto"), QStringLiteral("Em Aberto"), 0.8646, DBText11->Caption());
  // The results are used without a null test, which holds because linha has just created labels
  // with these names.
  auto* lbE = r.Find<rpt::TRLabel>(QStringLiteral("lbLiquidadoE"));
  auto* vlE = r.Find<rpt::TRLabel>(QStringLiteral("vlLiquidadoE"));
  auto* lbN = r.Find<rpt::TRLabel>(QStringLiteral("lbLiquidadoN"));
  auto* vlN = r.Find<rpt::TRLabel>(QStringLiteral("vlLiquidadoN"));
  auto* lbA = r.Find<rpt::TRLabel>(QStringLiteral("lbEmAberto"));
  auto* vlA = r.Find<rpt::TRLabel>(QStringLiteral("vlEmAberto"));
  // isVisibleTo asks whether a control would show if the form did, taking hidden panels in between
  // into account. A plain visibility test would also depend on the form itself being on screen.
  const bool estrangeiroVisivel = LbEstrangeira1->isVisibleTo(this) || DBTextLiquidado1E->isVisibleTo(this);
  const bool nacionalVisivel = lbMoedaNacional->isVisibleTo(this) || DBTextLiquidadoN->isVisibleTo(this);
  // The foreign side is tested first, so if neither side shows, the national line is still
  // printed. Hiding a line does not close the gap: the open value stays at 0.8646 inch, about 83
  // units, in both cases.
  if (!estrangeiroVisivel) {
    lbE->Visible = vlE->Visible = false;
    lbA->Top = vlA->Top = 0.8646 * pol;
    lbN->Caption = lbMoedaNacional->Caption();
  } else if (!nacionalVisivel) {
    lbN->Visible = vlN->Visible = false;
    lbE->Top = vlE->Top = 0.6979 * pol;
    lbA->Top = vlA->Top = 0.8646 * pol;
    lbE->Caption = LbEstrangeira1->Caption();
  }
  // Runs as the report starts and not while it is built, and looks the image up again by name. It
  // captures the form, which owns the report, so the form outlives the handler.
  r.BeforePrint = [this](rpt::TReport& rel) {
    // The company logo, unless the image was given its own picture (a tag other than 0).
    auto* img = rel.Find<rpt::TRImage>(QStringLiteral("ppImage1"));
    if (img && img->Visible && img->Tag == 0) {
      // A logo that cannot be read must not stop the printing. No logo and a failed read both end
      // with an empty image.
      try {
        if (auto l = LogotipoEmpresa()) img->Picture = *l;
        else img->Clear();
      } catch (...) {
        img->Clear();
      }
    }
  };
}

// The test for data comes before the report is built, because the report reads its lines from
// Q_Baixa and would have none to print.
void TF_Titulo_Pagar_Detalhe::b_imprimirClick(ui::TObject*) {
  if (!Q_Baixa->Active() || Q_Baixa->IsEmpty()) {
    ui::MessageDlg(QStringLiteral("Não há Dados para Imprimir! "), ui::mtInformation, ui::mbOK);
    return;
  }
  // Has to come before the preview, which works on the report held in RB_Relatorio. That member
  // keeps the report alive for as long as the preview is using it.
  MontaRelatorioHistorico();
  TF_Preview* preview = ui::Create<TF_Preview>(this);
  // The destructor frees the preview on every way out, including an exception thrown by Execute.
  // The report is not freed here; it stays with the form until the next print replaces it.
  struct Libera {
    TF_Preview* p;
    ~Libera() { delete p; }
  } libera{preview};
  preview->Execute(*RB_Relatorio);
}

// Shows the due dates of the selected invoice. It is reached from a button and from a menu
// shortcut, so it cannot count on an invoice being selected and returns quietly when there is
// none.
void TF_Titulo_Pagar_Detalhe::SpeedButton6Click(ui::TObject*) {
  if (!Q_NotaEntrada->Active() || Q_NotaEntrada->IsEmpty()) return;
  const double nota = Q_NotaEntrada->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).AsFloat();
  // A key below 1 does not identify an invoice, so no window is created for it.
  if (nota < 1) return;
  F_Titulo_Pagar_Vencimentos_Notas_Entrada = new TF_Titulo_Pagar_Vencimentos_Notas_Entrada(&ui::Application());
  // The form is reached through a global pointer. The guard deletes it and then clears the
  // pointer, so no other code finds a dangling address after the window closes or an exception
  // passes through.
  struct Libera {
    ~Libera() {
      delete F_Titulo_Pagar_Vencimentos_Notas_Entrada;
      F_Titulo_Pagar_Vencimentos_Notas_Entrada = nullptr;
    }
  } libera;
  // The invoice key must be in place before ShowModal, which does not return until the window is
  // closed.
  F_Titulo_Pagar_Vencimentos_Notas_Entrada->pb_Sequencial_Nota_Entrada = nota;
  F_Titulo_Pagar_Vencimentos_Notas_Entrada->ShowModal();
}

// Opens the attachments of the invoice on the current row. The button is disabled for an empty
// list, but the handler repeats the test so that it also holds while the query is closed.
void TF_Titulo_Pagar_Detalhe::B_AnexosNotaEntradaClick(ui::TObject*) {
  if (!Q_NotaEntrada->Active() || Q_NotaEntrada->IsEmpty()) return;
  F_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada = new TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada(&ui::Application());
  struct Libera {
    ~Libera() {
      delete F_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada;
      F_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada = nullptr;
    }
  } libera;
  // The attachment query belongs to the window, so the window has to be created before it can be
  // known whether there is anything to show. Creating it does not display it.
  db::TQuery& q = *F_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada->Q_NotaEntradaAnexos;
  q.Close();
  q.ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).SetValue(Q_NotaEntrada->FieldValue(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")));
  q.Open();
  // An invoice without attachments gives a message in place of an empty window. The early return
  // still passes through the guard, which deletes the form that was never shown.
  if (q.IsEmpty()) {
    ui::MessageDlg(QStringLiteral("ATENÇÃO! A Nota Fiscal selecionada não possue anexos."), ui::mtWarning, ui::mbOK);
    return;
  }
  F_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada->ShowModal();
}
