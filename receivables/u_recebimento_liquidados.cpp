// The settled tab of the settlement window.
#include "core/u_kolva.h"
#include "platform/db/database.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/dialogs.h"
#include "receivables/u_recebimento_titulo.h"

namespace {

// The four sources of the entries, each limited to the company, the establishment, the kinds the
// user may give and the period.
const char* const kBaixas =
    "SELECT /*PRG# 8005*/ V.*, SUM( V.VALOR ) OVER() VALOR_TOTAL, COUNT( 1 )     OVER() QUANTIDADE_TOTAL\n"
    "  FROM (\n"
    "SELECT DISTINCT RF.DATA, 'T I T' ESPECIE, TITULO_RECEBER.NUMERO_TITULO DOCUMENTO, RF.VALOR_LIQUIDO VALOR,\n"
    "       RF.SEQUENCIAL_RECEBIMENTO_FATURA, RF.SEQUENCIAL_TITULO_RECEBER TITULO, 0 MOVIMENTO_BANCARIO, 0 CHEQUE_PRE,\n"
    "       TB.DESCRICAO DESCRICAO_HISTORICO, RF.CODIGO_TIPO_BAIXA\n"
    "  FROM KOLVA_FIN.RECEBIMENTO_FATURA RF, KOLVA_FIN.TITULO_RECEBER TITULO_RECEBER, KOLVA_FIN.TIPO_BAIXA TB\n"
    " WHERE TITULO_RECEBER.SEQUENCIAL_TITULO_RECEBER = RF.SEQUENCIAL_TITULO_RECEBER\n"
    "   AND TB.CODIGO_TIPO_BAIXA = RF.CODIGO_TIPO_BAIXA AND TB.TIPO <> 'V' AND TB.RECEBER = 1\n"
    "   AND kolva_fin.pkg_tipo_baixa.permissao_usuario(TB.CODIGO_TIPO_BAIXA) = 1\n"
    "   AND TITULO_RECEBER.CODIGO_EMPRESA = decode(:EMPRESA, 0, TITULO_RECEBER.CODIGO_EMPRESA, :EMPRESA)\n"
    "   AND TITULO_RECEBER.CODIGO_EMPRESA_LOCAL = decode(:LOCAL, 0, TITULO_RECEBER.CODIGO_EMPRESA_LOCAL, :LOCAL)\n"
    "   AND TRUNC(RF.DATA) BETWEEN :DATA_INICIAL AND :DATA_FINAL\n"
    "UNION\n"
    "SELECT DISTINCT TRUNC(M.DATA), M.CODIGO_ESPECIE_MOVIMENTO, M.DOCUMENTO, M.VALOR, 0, 0, M.SEQUENCIAL_MOVIMENTO_BANCARIO, 0,\n"
    "       H.DESCRICAO, RT.CODIGO_TIPO_BAIXA\n"
    "  FROM KOLVA_FIN.MOVIMENTO_BANCARIO M, KOLVA_FIN.RECEBIMENTO_TITULO RT, KOLVA_FIN.TITULO_RECEBER TITULO_RECEBER,\n"
    "       KOLVA_FIN.TIPO_BAIXA TB, KOLVA_FIN.HISTORICO_BANCARIO H\n"
    " WHERE RT.SEQUENCIAL_MOVIMENTO_BANCARIO = M.SEQUENCIAL_MOVIMENTO_BANCARIO\n"
    "   AND TITULO_RECEBER.SEQUENCIAL_TITULO_RECEBER = RT.SEQUENCIAL_TITULO_RECEBER\n"
    "   AND NVL(TITULO_RECEBER.VALOR_RECEBIDO, 0) > 0\n"
    "   AND H.CODIGO_HISTORICO_BANCARIO (+) = M.CODIGO_HISTORICO\n"
    "   AND TB.CODIGO_TIPO_BAIXA = RT.CODIGO_TIPO_BAIXA AND TB.RECEBER = 1\n"
    "   AND kolva_fin.pkg_tipo_baixa.permissao_usuario(TB.CODIGO_TIPO_BAIXA) = 1\n"
    "   AND TITULO_RECEBER.CODIGO_EMPRESA = decode(:EMPRESA, 0, TITULO_RECEBER.CODIGO_EMPRESA, :EMPRESA)\n"
    "   AND TITULO_RECEBER.CODIGO_EMPRESA_LOCAL = decode(:LOCAL, 0, TITULO_RECEBER.CODIGO_EMPRESA_LOCAL, :LOCAL)\n"
    "   AND TRUNC(RT.DATA) BETWEEN :DATA_INICIAL AND :DATA_FINAL\n"
    "UNION\n"
    "SELECT DISTINCT TRUNC(C.DATA), 'P R E', TO_CHAR(C.NUMERO_CHEQUE), C.VALOR, 0, 0, 0, C.SEQUENCIAL_CHEQUE_PRE, TB.DESCRICAO,\n"
    "       RC.CODIGO_TIPO_BAIXA\n"
    "  FROM KOLVA_FIN.CHEQUE_PRE C, KOLVA_FIN.LINK_RECEBIMENTO_CHEQUE L, KOLVA_FIN.RECEBIMENTO_TITULO_CHEQUE RC,\n"
    "       KOLVA_FIN.TITULO_RECEBER TITULO_RECEBER, KOLVA_FIN.TIPO_BAIXA TB\n"
    " WHERE L.SEQUENCIAL_CHEQUE_PRE = C.SEQUENCIAL_CHEQUE_PRE\n"
    "   AND RC.ID_RECEBIMENTO_TITULO_CHEQUE = L.ID_RECEBIMENTO_TITULO_CHEQUE\n"
    "   AND TITULO_RECEBER.SEQUENCIAL_TITULO_RECEBER = RC.SEQUENCIAL_TITULO_RECEBER\n"
    "   AND TB.CODIGO_TIPO_BAIXA = RC.CODIGO_TIPO_BAIXA AND TB.RECEBER = 1\n"
    "   AND kolva_fin.pkg_tipo_baixa.permissao_usuario(TB.CODIGO_TIPO_BAIXA) = 1\n"
    "   AND TITULO_RECEBER.CODIGO_EMPRESA = decode(:EMPRESA, 0, TITULO_RECEBER.CODIGO_EMPRESA, :EMPRESA)\n"
    "   AND TITULO_RECEBER.CODIGO_EMPRESA_LOCAL = decode(:LOCAL, 0, TITULO_RECEBER.CODIGO_EMPRESA_LOCAL, :LOCAL)\n"
    "   AND TRUNC(RC.DATA) BETWEEN :DATA_INICIAL AND :DATA_FINAL\n"
    "UNION\n"
    "SELECT DISTINCT CV.DATA, 'CONV.', TO_CHAR(CV.SEQUENCIAL_CONVERSAO),\n"
    "       (SELECT SUM(T2.VALOR) FROM KOLVA_FIN.ITEM_CONVERSAO_RECEBER I2, KOLVA_FIN.TITULO_RECEBER T2\n"
    "         WHERE I2.SEQUENCIAL_CONVERSAO = CV.SEQUENCIAL_CONVERSAO AND T2.SEQUENCIAL_TITULO_RECEBER = I2.SEQUENCIAL_TITULO_DESTINO),\n"
    "       CV.SEQUENCIAL_CONVERSAO, 0, 0, 0, 'CONVERSÃO DE TÍTULOS', RF.CODIGO_TIPO_BAIXA\n"
    "  FROM KOLVA_FIN.CONVERSAO_TITULO_RECEBER CV, KOLVA_FIN.ITEM_CONVERSAO_RECEBER I, KOLVA_FIN.RECEBIMENTO_FATURA RF,\n"
    "       KOLVA_FIN.TITULO_RECEBER TITULO_RECEBER, KOLVA_FIN.TIPO_BAIXA TB\n"
    " WHERE I.SEQUENCIAL_CONVERSAO = CV.SEQUENCIAL_CONVERSAO\n"
    "   AND RF.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_ORIGEM\n"
    "   AND TITULO_RECEBER.SEQUENCIAL_TITULO_RECEBER = I.SEQUENCIAL_TITULO_ORIGEM\n"
    "   AND TB.CODIGO_TIPO_BAIXA = RF.CODIGO_TIPO_BAIXA AND TB.TIPO = 'V' AND TB.RECEBER = 1\n"
    "   AND kolva_fin.pkg_tipo_baixa.permissao_usuario(TB.CODIGO_TIPO_BAIXA) = 1\n"
    "   AND TITULO_RECEBER.CODIGO_EMPRESA = decode(:EMPRESA, 0, TITULO_RECEBER.CODIGO_EMPRESA, :EMPRESA)\n"
    "   AND TITULO_RECEBER.CODIGO_EMPRESA_LOCAL = decode(:LOCAL, 0, TITULO_RECEBER.CODIGO_EMPRESA_LOCAL, :LOCAL)\n"
    "   AND TRUNC(CV.DATA) BETWEEN :DATA_INICIAL AND :DATA_FINAL\n"
    "       ) V\n"
    " WHERE CODIGO_TIPO_BAIXA = DECODE(:TIPO_BAIXA,0,CODIGO_TIPO_BAIXA,:TIPO_BAIXA)\n"
    " ORDER BY DATA";

// The titles of an entry: species, number, key, client, payer, gross, additions, discounts, net.
// The key of the receipt row comes along for "&Modifica".
QString Detalhes(const QString& tabela, const QString& condicao, const QString& chave) {
  // Fills one template for the three receipt tables, which share the column names used here: %1 is
  // the table, %2 the condition, %3 the key column. The condition must contain :CHAVE, since
  // Q_BaixaAfterScroll binds it. NVL is needed because null plus a number is null in Oracle:
  // additions of 5 and null give 5, not an empty cell. The (+) keeps titles that have no species.
  return QStringLiteral(
             "SELECT /*PRG# 8005*/ E.CODIGO_ESPECIE, T.NUMERO_TITULO, T.SEQUENCIAL_TITULO_RECEBER, T.CODIGO_CLIENTE,\n"
             "       %3 CHAVE_RECEBIMENTO,\n"
             "       SUBSTR(KOLVA_FIN.DESCRICAO_TITULO_RECEBER(T.SEQUENCIAL_TITULO_RECEBER), 1, 40) SACADO,\n"
             "       R.VALOR_BRUTO, NVL(R.ACRESCIMO1, 0) + NVL(R.ACRESCIMO2, 0) ACRESCIMOS,\n"
             "       NVL(R.DESCONTO1, 0) + NVL(R.DESCONTO2, 0) DESCONTOS, R.VALOR_LIQUIDO\n"
             "  FROM %1 R, KOLVA_FIN.TITULO_RECEBER T, KOLVA_FIN.ESPECIE_TITULO E\n"
             " WHERE T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER\n"
             "   AND E.SEQUENCIAL_ESPECIE_TITULO (+) = T.SEQUENCIAL_ESPECIE_TITULO\n"
             "   AND %2\n"
             " ORDER BY E.CODIGO_ESPECIE, T.NUMERO_TITULO")
      .arg(tabela, condicao, chave);
}

// Null reads as 0, which EntradaAtual takes to mean that the entry has no key of that kind.
double Numero(const db::TField& f) { return f.IsNull() ? 0.0 : f.AsFloat(); }

}  // namespace

// Builds the queries, data sources and controls of the tab without opening a query. The data comes
// later: PageControl1Change opens the list of kinds on the first visit, and AbreBaixas opens the
// entries, whose events in turn load the details.
void TF_Recebimento_Titulo::CriaLiquidados() {
  Q_Baixa = Make<db::TQuery>();
  Q_Baixa->Name = QStringLiteral("Q_Baixa");
  Q_Baixa->SQL.SetText(QString::fromUtf8(kBaixas));
  Q_Baixa->AfterScroll = [this](db::TDataSet& d) { Q_BaixaAfterScroll(d); };
  // Opening runs the same handler as moving between rows, so the first entry gets its details and
  // button states without the user having to move.
  Q_Baixa->AfterOpen = [this](db::TDataSet& d) { Q_BaixaAfterScroll(d); };
  Q_Tipo_Baixa = Make<db::TQuery>();
  Q_Tipo_Baixa->Name = QStringLiteral("Q_Tipo_Baixa");
  // The added row with code 0 sorts first and stands for no restriction: AbreBaixas passes the 0
  // to :TIPO_BAIXA, whose DECODE then compares each code with itself.
  Q_Tipo_Baixa->SQL.SetText(QStringLiteral(
      "SELECT /*PRG# 8005*/ CODIGO_TIPO_BAIXA, DESCRICAO FROM KOLVA_FIN.TIPO_BAIXA\n"
      " WHERE TIPO IN ('C', 'B', 'N', 'D', 'F', 'V') AND RECEBER = 1\n"
      "   AND kolva_fin.pkg_tipo_baixa.permissao_usuario(codigo_tipo_baixa) = 1\n"
      "UNION\nSELECT 0, '<Todos>' FROM DUAL\n ORDER BY 1"));
  Q_Detalhe = Make<db::TQuery>();
  // Left without SQL here, because its text depends on the kind of the entry selected in Q_Baixa.
  Q_Detalhe->Name = QStringLiteral("Q_Detalhe");
  DS_Baixa = Make<db::TDataSource>(Q_Baixa);
  DS_Tipo_Baixa = Make<db::TDataSource>(Q_Tipo_Baixa);
  DS_Detalhe = Make<db::TDataSource>(Q_Detalhe);

  auto* painel = new ui::TPanel(TS_Liquidados, QStringLiteral("Panel_Liquidados"));
  painel->SetAlign(ui::alTop);
  painel->SetBounds(0, 0, 890, 56);
  auto* l = new ui::TLabel(painel, QString(), QStringLiteral("Período"));
  l->SetBounds(8, 2, 100, 16);
  DataInicialLiq = new ui::TDateEdit(painel, QStringLiteral("DataInicialLiq"));
  DataInicialLiq->SetBounds(8, 20, 100, 24);
  DataFinalLiq = new ui::TDateEdit(painel, QStringLiteral("DataFinalLiq"));
  DataFinalLiq->SetBounds(112, 20, 100, 24);
  l = new ui::TLabel(painel, QString(), QStringLiteral("Tipo Baixa"));
  l->SetBounds(220, 2, 100, 16);
  ComboTipoBaixa = new ui::TDBLookupComboBox(painel, QStringLiteral("ComboTipoBaixa"));
  // KeyValue gives the code, which goes into the query, while the list shows the description.
  ComboTipoBaixa->KeyField = QStringLiteral("CODIGO_TIPO_BAIXA");
  ComboTipoBaixa->ListField = QStringLiteral("DESCRICAO");
  ComboTipoBaixa->SetListSource(DS_Tipo_Baixa);
  ComboTipoBaixa->SetBounds(220, 20, 200, 24);
  b_pesquisa_liq = new ui::TSpeedButton(painel, QStringLiteral("b_pesquisa_liq"));
  b_pesquisa_liq->SetCaption(QStringLiteral("Pesquisa"));
  b_pesquisa_liq->SetBounds(430, 20, 70, 24);
  b_pesquisa_liq->OnClick = [this](ui::TObject* s) { b_pesquisa_liqClick(s); };
  b_cancelar = new ui::TSpeedButton(painel, QStringLiteral("b_cancelar"));
  b_cancelar->SetCaption(QStringLiteral("C&ancelar"));
  b_cancelar->SetBounds(510, 20, 70, 24);
  // Cancels the whole entry with all its titles, while SpeedButton2 takes a single title out of a
  // bank entry.
  b_cancelar->OnClick = [this](ui::TObject* s) { b_cancelarClick(s); };
  SpeedButton2 = new ui::TSpeedButton(painel, QStringLiteral("SpeedButton2"));
  SpeedButton2->SetCaption(QStringLiteral("Ca&ncelar"));
  SpeedButton2->SetBounds(590, 20, 70, 24);
  SpeedButton2->OnClick = [this](ui::TObject* s) { SpeedButton2Click(s); };

  auto* movimento = new ui::TGroupBox(TS_Liquidados, QStringLiteral("GroupBox_Movimento"), QStringLiteral("Movimento"));
  movimento->SetAlign(ui::alTop);
  movimento->SetBounds(0, 56, 890, 200);
  DBGrid_Baixa = new ui::TDBGrid(movimento, QStringLiteral("DBGrid_Baixa"));
  DBGrid_Baixa->SetBounds(8, 20, 870, 150);
  DBGrid_Baixa->SetReadOnly(true);
  DBGrid_Baixa->SetDataSource(DS_Baixa);
  auto& c1 = DBGrid_Baixa->Columns();
  c1.Add(QStringLiteral("DATA"), QStringLiteral("Data"), 80);
  c1.Add(QStringLiteral("DESCRICAO_HISTORICO"), QStringLiteral("Tipo"), 200);
  c1.Add(QStringLiteral("ESPECIE"), QStringLiteral("Esp."), 50);
  c1.Add(QStringLiteral("DOCUMENTO"), QStringLiteral("Documento"), 120);
  c1.Add(QStringLiteral("DESCRICAO_HISTORICO"), QStringLiteral("Histórico"), 200);
  c1.Add(QStringLiteral("VALOR"), QStringLiteral("Valor"), 100);
  Label_ValorTotal = new ui::TLabel(movimento, QStringLiteral("Label_ValorTotal"));
  Label_ValorTotal->SetBounds(8, 176, 200, 16);
  Label_Quantidade = new ui::TLabel(movimento, QStringLiteral("Label_Quantidade"));
  Label_Quantidade->SetBounds(220, 176, 200, 16);
  auto* detalhes = new ui::TGroupBox(TS_Liquidados, QStringLiteral("GroupBox_Detalhes"), QStringLiteral("Detalhes do Movimento"));
  detalhes->SetAlign(ui::alClient);
  DBGrid2 = new ui::TDBGrid(detalhes, QStringLiteral("DBGrid2"));
  DBGrid2->SetBounds(8, 20, 870, 200);
  DBGrid2->SetReadOnly(true);
  DBGrid2->SetDataSource(DS_Detalhe);
  auto& c2 = DBGrid2->Columns();
  c2.Add(QStringLiteral("CODIGO_ESPECIE"), QStringLiteral("Espécie"), 50);
  c2.Add(QStringLiteral("NUMERO_TITULO"), QStringLiteral("Título"), 110);
  c2.Add(QStringLiteral("CODIGO_CLIENTE"), QStringLiteral("Cliente"), 60);
  c2.Add(QStringLiteral("SACADO"), QStringLiteral("Sacado"), 220);
  c2.Add(QStringLiteral("VALOR_BRUTO"), QStringLiteral("Bruto"), 90);
  c2.Add(QStringLiteral("ACRESCIMOS"), QStringLiteral("Acrésc."), 80);
  c2.Add(QStringLiteral("DESCONTOS"), QStringLiteral("Desc."), 80);
  c2.Add(QStringLiteral("VALOR_LIQUIDO"), QStringLiteral("Líquido"), 90);
  // The sums of additions and discounts have no scale of their own: every amount is written as money.
  for (const char* campo : {"VALOR_BRUTO", "ACRESCIMOS", "DESCONTOS", "VALOR_LIQUIDO"}) {
    // The lookup is by field name, so the names in this list must match columns added just above.
    ui::TColumn* c = c2.ByField(QString::fromLatin1(campo));
    c->DisplayFormat = QStringLiteral(",0.00");
    c->Alignment = ui::taRightJustify;
  }
  // Both stay off until there is something to cancel: AbreBaixas enables the first when entries
  // are found, Q_BaixaAfterScroll the second on a bank entry.
  b_cancelar->SetEnabled(false);
  SpeedButton2->SetEnabled(false);
}

// Runs on each change of page. It sets the details button for the page shown and, on the settled
// tab, prepares the filters and makes the first search.
void TF_Recebimento_Titulo::PageControl1Change(ui::TObject*) {
  if (PageControl1->ActivePage() != TS_Liquidados) {
    // On the other pages the details button depends on the open titles, so it needs an open query
    // with at least one row.
    b_detalhes->SetEnabled(Q_Titulo_Aberto->Active() && !Q_Titulo_Aberto->IsEmpty());
    return;
  }
  b_detalhes->SetEnabled(false);
  // A date of 0 means that nothing was entered. The period is copied from the main filter only
  // while the final date is empty, so dates the user typed here survive a change of page.
  if (DataFinalLiq->Date() == 0 && ComboBox1->ItemIndex() == 3) {
    DataInicialLiq->SetDate(DataInicial->Date());
    DataFinalLiq->SetDate(DataFinal->Date());
  }
  // The kinds are loaded once. Later visits skip this block and so keep the kind the user chose
  // instead of going back to code 0.
  if (!Q_Tipo_Baixa->Active()) {
    Q_Tipo_Baixa->Open();
    ComboTipoBaixa->RefreshList();
    ComboTipoBaixa->SetKeyValue(rtl::Variant(0));
  }
  // Searches by itself only while the entries have not been opened and both dates are filled.
  // Coming back to the tab shows the earlier result, and a new search then takes the button.
  if (!Q_Baixa->Active() && DataInicialLiq->Date() != 0 && DataFinalLiq->Date() != 0) b_pesquisa_liqClick(b_pesquisa_liq);
}

// Runs the search with the present filters and sets the totals and the cancel button. The cancel
// handlers also call it to show the entries as the database now has them.
void TF_Recebimento_Titulo::AbreBaixas() {
  Q_Baixa->Close();
  Q_Baixa->ParamByName(QStringLiteral("DATA_INICIAL")).SetAsDateTime(DataInicialLiq->Date());
  // Both limits are inclusive and the SQL truncates the stored date, so a receipt made at 17:00 on
  // the final day still falls within the period.
  Q_Baixa->ParamByName(QStringLiteral("DATA_FINAL")).SetAsDateTime(DataFinalLiq->Date());
  const rtl::Variant empresa = DBLookupComboBox3->KeyValue();
  // With no company chosen the parameter must be 0, not null: decode(:EMPRESA, 0, column,
  // :EMPRESA) then compares the column with itself and lets each company through. A chosen company
  // 7 leaves only rows with 7.
  Q_Baixa->ParamByName(QStringLiteral("EMPRESA")).SetValue(empresa.isNull() ? rtl::Variant(0) : empresa);
  Q_Baixa->ParamByName(QStringLiteral("LOCAL")).SetAsFloat(Estabelecimento());
  const rtl::Variant tipo = ComboTipoBaixa->KeyValue();
  // Same convention as the company: no choice becomes 0, which lifts the restriction by kind.
  Q_Baixa->ParamByName(QStringLiteral("TIPO_BAIXA")).SetValue(tipo.isNull() ? rtl::Variant(0) : tipo);
  // AfterOpen fires within this call, so the handler has already set the details and SpeedButton2
  // by the time the next line runs.
  Q_Baixa->Open();
  const bool vazio = Q_Baixa->IsEmpty();
  // Needs both an entry to cancel and the permission held in permite_cancelar.
  b_cancelar->SetEnabled(!vazio && permite_cancelar == 1);
  if (vazio) {
    Q_Detalhe->Close();
    Label_ValorTotal->SetMoney(0, {}, QStringLiteral("Valor Total: "));
    Label_Quantidade->SetCaption(QStringLiteral("Quantidade: 0"));
  } else {
    // The window functions repeat the totals on every row, so the current row is enough and no
    // loop is needed. Entries of 100, 50 and 25 each carry VALOR_TOTAL 175 and QUANTIDADE_TOTAL 3.
    Label_ValorTotal->SetMoney(Numero(Q_Baixa->FieldByName(QStringLiteral("VALOR_TOTAL"))), {}, QStringLiteral("Valor Total: "));
    Label_Quantidade->SetCaption(QStringLiteral("Quantidade: ") + Q_Baixa->FieldByName(QStringLiteral("QUANTIDADE_TOTAL")).AsString());
  }
}

void TF_Recebimento_Titulo::b_pesquisa_liqClick(ui::TObject*) { AbreBaixas(); }

// Tells the kind of the current entry from which key columns are not zero, since each branch of
// the union fills in 0 for the keys it does not have. The details and both cancel handlers choose
// their SQL by this result.
TF_Recebimento_Titulo::TEntrada TF_Recebimento_Titulo::EntradaAtual() const {
  if (!Q_Baixa->Active() || Q_Baixa->IsEmpty()) return TEntrada::Nenhuma;
  // Must be tested before SEQUENCIAL_RECEBIMENTO_FATURA, which direct receipts fill too. A row
  // with receipt 12 and title 34 is direct; one with 12 and title 0 is a conversion, and its 12 is
  // the conversion's key.
  if (Numero(Q_Baixa->FieldByName(QStringLiteral("TITULO"))) != 0) return TEntrada::Direta;
  if (Numero(Q_Baixa->FieldByName(QStringLiteral("MOVIMENTO_BANCARIO"))) != 0) return TEntrada::Banco;
  if (Numero(Q_Baixa->FieldByName(QStringLiteral("CHEQUE_PRE"))) != 0) return TEntrada::Cheque;
  if (Numero(Q_Baixa->FieldByName(QStringLiteral("SEQUENCIAL_RECEBIMENTO_FATURA"))) != 0) return TEntrada::Conversao;
  return TEntrada::Nenhuma;
}

// Reloads the details for the current entry. It first puts the details, SpeedButton2 and b_imprime
// back to their off state, so each case below only switches on what its kind allows.
void TF_Recebimento_Titulo::Q_BaixaAfterScroll(db::TDataSet&) {
  Q_Detalhe->Close();
  SpeedButton2->SetEnabled(false);
  b_imprime->SetVisible(false);
  const TEntrada e = EntradaAtual();
  // The button may not exist yet, hence the test of the pointer. Conversions cannot be modified
  // from here.
  if (b_modifica_liq) b_modifica_liq->SetEnabled(e != TEntrada::Nenhuma && e != TEntrada::Conversao);
  if (e == TEntrada::Nenhuma) return;
  QString sql;
  double chave = 0;
  switch (e) {
    case TEntrada::Direta:
      sql = Detalhes(QStringLiteral("KOLVA_FIN.RECEBIMENTO_FATURA"), QStringLiteral("R.SEQUENCIAL_RECEBIMENTO_FATURA = :CHAVE"),
                     QStringLiteral("R.SEQUENCIAL_RECEBIMENTO_FATURA"));
      chave = Numero(Q_Baixa->FieldByName(QStringLiteral("SEQUENCIAL_RECEBIMENTO_FATURA")));
      break;
    case TEntrada::Banco:
      // One bank movement can settle several titles, so the condition selects by movement, and the
      // key column repeats the movement's key on each detail row.
      sql = Detalhes(QStringLiteral("KOLVA_FIN.RECEBIMENTO_TITULO"), QStringLiteral("R.SEQUENCIAL_MOVIMENTO_BANCARIO = :CHAVE"),
                     QStringLiteral("R.SEQUENCIAL_MOVIMENTO_BANCARIO"));
      chave = Numero(Q_Baixa->FieldByName(QStringLiteral("MOVIMENTO_BANCARIO")));
      // Only a bank entry lets a single title be taken out, and SpeedButton2Click checks the kind
      // again.
      SpeedButton2->SetEnabled(permite_cancelar == 1);
      break;
    case TEntrada::Cheque:
      // Cheques reach their receipts through the link table. Using IN rather than a join keeps a
      // receipt from appearing twice if it is linked more than once.
      sql = Detalhes(QStringLiteral("KOLVA_FIN.RECEBIMENTO_TITULO_CHEQUE"),
                     QStringLiteral("R.ID_RECEBIMENTO_TITULO_CHEQUE IN (SELECT L.ID_RECEBIMENTO_TITULO_CHEQUE FROM "
                                    "KOLVA_FIN.LINK_RECEBIMENTO_CHEQUE L WHERE L.SEQUENCIAL_CHEQUE_PRE = :CHAVE)"),
                     QStringLiteral("R.ID_RECEBIMENTO_TITULO_CHEQUE"));
      chave = Numero(Q_Baixa->FieldByName(QStringLiteral("CHEQUE_PRE")));
      break;
    case TEntrada::Conversao:
      // Lists the receipts of the titles that were converted, whereas the entry's VALOR adds up
      // the titles they were converted into.
      sql = Detalhes(QStringLiteral("KOLVA_FIN.RECEBIMENTO_FATURA"),
                     QStringLiteral("R.SEQUENCIAL_TITULO_RECEBER IN (SELECT I.SEQUENCIAL_TITULO_ORIGEM FROM "
                                    "KOLVA_FIN.ITEM_CONVERSAO_RECEBER I WHERE I.SEQUENCIAL_CONVERSAO = :CHAVE)"),
                     QStringLiteral("R.SEQUENCIAL_RECEBIMENTO_FATURA"));
      // For a conversion this column holds SEQUENCIAL_CONVERSAO, placed there by the last branch
      // of the union.
      chave = Numero(Q_Baixa->FieldByName(QStringLiteral("SEQUENCIAL_RECEBIMENTO_FATURA")));
      b_imprime->SetVisible(true);
      break;
    case TEntrada::Nenhuma: break;
  }
  Q_Detalhe->SQL.SetText(sql);
  // Set after the text, because each of the four conditions brings its own :CHAVE parameter.
  Q_Detalhe->ParamByName(QStringLiteral("CHAVE")).SetAsFloat(chave);
  Q_Detalhe->Open();
}

// Deletes the current entry in the way its kind requires, within one transaction, and then reloads
// the window. An error rolls back and goes on to the caller, so the reload happens only after
// success.
void TF_Recebimento_Titulo::b_cancelarClick(ui::TObject*) {
  const TEntrada e = EntradaAtual();
  if (e == TEntrada::Nenhuma) return;
  // Asked before the transaction starts, so an answer of no leaves nothing open.
  if (ui::MessageDlg(QStringLiteral("Deseja Realmente Cancelar a Baixa ?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes) return;
  db::TDatabase& base = Q_Baixa->Database();
  // An open transaction is joined rather than replaced, so earlier work in it shares the outcome
  // of this cancellation.
  if (!base.InTransaction()) base.StartTransaction();
  try {
    db::TQuery q;
    switch (e) {
      case TEntrada::Direta:
        q.SQL.SetText(QStringLiteral("delete /*PRG# 8005*/ from kolva_fin.recebimento_fatura\n"
                                     " where sequencial_recebimento_fatura = :sequencial_recebimento_fatura"));
        q.ParamByName(QStringLiteral("sequencial_recebimento_fatura"))
            .SetAsFloat(Numero(Q_Baixa->FieldByName(QStringLiteral("SEQUENCIAL_RECEBIMENTO_FATURA"))));
        q.ExecSQL();
        break;
      case TEntrada::Banco: {
        const double mov = Numero(Q_Baixa->FieldByName(QStringLiteral("MOVIMENTO_BANCARIO")));
        // The order matters: the receipts refer to the movement, so they go first and the movement
        // after them.
        for (const char* tabela : {"kolva_fin.recebimento_titulo", "kolva_fin.movimento_bancario"}) {
          db::TQuery d;
          d.SQL.SetText(QStringLiteral("delete /*PRG# 8005*/ from %1\n where sequencial_movimento_bancario = :sequencial_movimento_bancario")
                            .arg(QString::fromLatin1(tabela)));
          d.ParamByName(QStringLiteral("sequencial_movimento_bancario")).SetAsFloat(mov);
          d.ExecSQL();
        }
        break;
      }
      case TEntrada::Cheque:
        // The removal of a cheque is left to the database package, called from an anonymous block,
        // instead of deleting from the tables here.
        q.SQL.SetText(QStringLiteral("BEGIN\nkolva_fin.pkg_cheque_pre.excluir(:sequencial_cheque_pre);\nEND;"));
        q.ParamByName(QStringLiteral("sequencial_cheque_pre")).SetAsFloat(Numero(Q_Baixa->FieldByName(QStringLiteral("CHEQUE_PRE"))));
        q.ExecSQL();   // a failure rolls back like every other kind
        break;
      case TEntrada::Conversao:
        // Items go before the conversion they belong to. The parameter name occurs twice in the
        // block but is set once by name.
        q.SQL.SetText(QStringLiteral("BEGIN\n delete from kolva_fin.item_conversao_receber i \n"
                                     "  where i.sequencial_conversao = :sequencial_conversao; \n"
                                     " delete from kolva_fin.conversao_titulo_receber c \n"
                                     "  where c.sequencial_conversao = :sequencial_conversao; \nEND;"));
        q.ParamByName(QStringLiteral("sequencial_conversao"))
            .SetAsFloat(Numero(Q_Baixa->FieldByName(QStringLiteral("SEQUENCIAL_RECEBIMENTO_FATURA"))));
        q.ExecSQL();
        break;
      case TEntrada::Nenhuma: break;
    }
    // While devolucao is set the deletion stays pending in the open transaction, to be committed
    // or rolled back along with the rest of it.
    if (!devolucao) base.Commit();
  } catch (...) {
    // Undoes the whole transaction, including work done before this method if it joined one
    // already open. The test avoids a rollback when none is open any more.
    if (base.InTransaction()) base.Rollback();
    throw;
  }
  Reativa_Sql();
  AbreBaixas();
}

// Takes the selected title out of a bank movement and then corrects the movement: it is deleted if
// no receipt is left, otherwise its value becomes the sum of the remaining ones. Unlike
// b_cancelarClick it asks for no confirmation.
void TF_Recebimento_Titulo::SpeedButton2Click(ui::TObject*) {
  if (EntradaAtual() != TEntrada::Banco || !Q_Detalhe->Active() || Q_Detalhe->IsEmpty()) return;
  // Both keys are copied before anything changes, because AbreBaixas closes the queries they come
  // from and the movement's key is needed again to find the row.
  const double mov = Numero(Q_Baixa->FieldByName(QStringLiteral("MOVIMENTO_BANCARIO")));
  const double titulo = Numero(Q_Detalhe->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")));
  db::TDatabase& base = Q_Baixa->Database();
  if (!base.InTransaction()) base.StartTransaction();
  bool movimentoExcluido = false;
  try {
    db::TQuery d;
    // Both conditions are needed: the movement may hold other titles, and the title may have
    // receipts in other movements.
    d.SQL.SetText(QStringLiteral("DELETE /*PRG# 8005*/ FROM KOLVA_FIN.RECEBIMENTO_TITULO RT\n"
                                 "WHERE RT.SEQUENCIAL_MOVIMENTO_BANCARIO = :movimento_bancario\nAND RT.SEQUENCIAL_TITULO_RECEBER = :titulo"));
    d.ParamByName(QStringLiteral("movimento_bancario")).SetAsFloat(mov);
    d.ParamByName(QStringLiteral("titulo")).SetAsFloat(titulo);
    d.ExecSQL();
    // The title is re-opened by the database from the receipts it still has (deleting the row
    // recomputes its received value and settlement), so a title with other receipts keeps them.
    db::TQuery s;
    // Runs in the same transaction after the deletion, so it counts only what is left. An
    // aggregate without GROUP BY returns one row even when nothing matches, with a count of 0 and
    // a null sum.
    s.SQL.SetText(QStringLiteral("SELECT /*PRG# 8005*/ COUNT(*) CONTADOR,\nSUM(VALOR_LIQUIDO) VALOR FROM KOLVA_FIN.RECEBIMENTO_TITULO\n"
                                 " WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :movimento_bancario"));
    s.ParamByName(QStringLiteral("movimento_bancario")).SetAsFloat(mov);
    s.Open();
    db::TQuery m;
    // The title removed was the last one, so the movement would be left without receipts.
    if (s.FieldByName(QStringLiteral("CONTADOR")).AsInteger() <= 0) {
      m.SQL.SetText(QStringLiteral("DELETE /*PRG# 8005*/ FROM KOLVA_FIN.MOVIMENTO_BANCARIO\nWHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :movimento_bancario"));
      movimentoExcluido = true;
    } else {
      m.SQL.SetText(QStringLiteral("UPDATE /*PRG# 8005*/ KOLVA_FIN.MOVIMENTO_BANCARIO\nSET VALOR=:valor\n"
                                   "WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = :movimento_bancario"));
      // A movement of 300 with receipts of 100 and 200 that loses the first has a count of 1 and a
      // sum of 200, so its value becomes 200.
      m.ParamByName(QStringLiteral("valor")).SetAsFloat(Numero(s.FieldByName(QStringLiteral("VALOR"))));
    }
    // Both statements name this parameter, so it is set once after the choice; :valor exists only
    // in the update.
    m.ParamByName(QStringLiteral("movimento_bancario")).SetAsFloat(mov);
    m.ExecSQL();
    // Same rule as in b_cancelarClick: with devolucao set, the transaction stays open and the
    // change uncommitted.
    if (!devolucao) base.Commit();
  } catch (...) {
    if (base.InTransaction()) base.Rollback();
    throw;
  }
  if (movimentoExcluido) {
    // The movement is gone, so there is no row to return to and the list opens at its start.
    AbreBaixas();
  } else {
    const db::TBookmark b = Q_Baixa->GetBookmark();
    AbreBaixas();
    // Reopening puts the cursor on the first entry, so the movement is looked up by its key, and
    // the direct call loads the details for the row found. If the movement no longer matches the
    // filters, the details from the opening remain.
    if (Q_Baixa->Locate(QStringLiteral("MOVIMENTO_BANCARIO"), {rtl::Variant(mov)})) Q_BaixaAfterScroll(*Q_Baixa);
    (void)b;
  }
  Reativa_Sql();
}
