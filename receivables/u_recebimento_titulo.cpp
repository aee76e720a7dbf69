// The settlement window.
#include "receivables/u_recebimento_titulo.h"

#include <vector>

#include <cmath>

#include "core/u_kolva.h"
#include "core/u_kolva_janelas.h"
#include "core/u_kolva_mensagens.h"
#include "platform/db/database.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "receivables/u_recebimento_comum.h"
#include "receivables/u_recebimento_titulo_banco.h"
#include "receivables/u_recebimento_titulo_banco_detalhe.h"

// Lets the user list open receivable titles and settle them against WORK_RECEBIMENTO, a work table
// whose rows are grouped by id_liquidacao. A search by key, number, client, period or
// representative fills Q_Titulo_Aberto, starting from base SQL that FormCreate saves before
// anything is appended to it. The typed settlement kind decides the path: D, F and N settle the
// current title through a detail window, while B, C and V accept several titles and pass on their
// net total. In both paths InsereWork turns a title into a work row, using CalculaValoresBaixa for
// the amounts and the BeforePost handler for the accounts.
TF_Recebimento_Titulo* F_Recebimento_Titulo = nullptr;

namespace {

// The kinds Edit3Exit accepts, one letter each. The letters are split again in other places: "BCV"
// allows several rows, "DFN" takes the direct path, and b_baixarClick branches on B, C and V, so a
// new kind has to be placed in all of them.
const QString kKinds = QStringLiteral("CBVDFN");

}  // namespace

// Builds the condition BuscaValor uses to find an account: it must belong to the company itself or
// to a company that has it registered as a filial. The double is cut to a whole number first, so
// the SQL gets 12 and not a decimal or exponent form; the single arg call fills both %1 places.
QString TF_Recebimento_Titulo::CondicaoConta(double empresa) {
  const QString e = QString::number(static_cast<long long>(empresa));
  return QStringLiteral("(    (codigo_empresa = %1)  OR (codigo_empresa IN (SELECT e.codigo_empresa "
                        "FROM kolva_fis.filial e "
                        "WHERE e.codigo_empresa_filial = %1)))")
      .arg(e);
}

namespace {

// A parameter flag counts as on when it is exactly 1; null and other values read as off.
bool Ligado(db::TQuery& q, const char* campo) {
  const db::TField& f = q.FieldByName(QString::fromLatin1(campo));
  return !f.IsNull() && f.AsInteger() == 1;
}

// Reads null as 0, so sums and calculations need no null test of their own.
double Numero(const db::TField& f) { return f.IsNull() ? 0.0 : f.AsFloat(); }

}  // namespace

// Works purely on its arguments, with no database or window access. Example: 100.00 open, 5 days
// late, fine 2.00 and interest 0.50, with acrescimo1Multa and acrescimo2Mora on and no discount,
// gives acrescimo1 2.00, acrescimo2 0.50 and liquido 102.50.
TValoresBaixa CalculaValoresBaixa(const TParametrosRecebimento& p, const TTituloBaixa& t, double dataBase) {
  using recebimento::Centavos;
  TValoresBaixa v;
  v.bruto = Centavos(t.valorAberto);
  // Fine and interest count only for a late title, even if the server functions returned amounts.
  // The four flags act independently: a fine flagged for both acrescimo1 and acrescimo2 is added
  // to both and so enters liquido twice.
  if (t.diasAtraso > 0) {
    const double multa = Centavos(t.valorMulta), mora = Centavos(t.valorMora);
    if (p.acrescimo1Multa) v.acrescimo1 += multa;
    if (p.acrescimo1Mora) v.acrescimo1 += mora;
    if (p.acrescimo2Multa) v.acrescimo2 += multa;
    if (p.acrescimo2Mora) v.acrescimo2 += mora;
  }
  // A dataDesconto of 0 means the title has no discount date. Both dates lose their time of day,
  // and the last day still counts: a base of 45000.75 against a limit of 45000 compares 45000 with
  // 45000 and keeps the discount.
  const bool noPrazo = t.dataDesconto != 0 && std::floor(dataBase) <= std::floor(t.dataDesconto);
  if (noPrazo) {
    // The discount is taken on the open amount alone, before fine or interest. If it comes to
    // 10.00 on a bruto of 200.00 and one of the two flags is on, liquido is 190.00.
    const double descontoAte = recebimento::PercentualCentavos(v.bruto, t.descontoPercentual);
    if (p.desconto1DescontoAte) v.desconto1 += descontoAte;
    if (p.desconto2DescontoAte) v.desconto2 += descontoAte;
  }
  v.acrescimo1 = Centavos(v.acrescimo1);
  v.acrescimo2 = Centavos(v.acrescimo2);
  v.desconto1 = Centavos(v.desconto1);
  v.desconto2 = Centavos(v.desconto2);
  // Built from the parts already brought to cents, so the net agrees with the amounts stored
  // beside it in the work row.
  v.liquido = Centavos(v.bruto + v.acrescimo1 + v.acrescimo2 - v.desconto1 - v.desconto2);
  return v;
}

TF_Recebimento_Titulo::TF_Recebimento_Titulo(ui::TComponent* AOwner)
    : TF_Single_Form(AOwner, QStringLiteral("F_Recebimento_Titulo")) {
  SetCaption(QStringLiteral("Liquidação de Títulos"));
  resize(900, 560);
  Panel_ToolBar->SetAlign(ui::alTop);
  Panel_ToolBar->SetBounds(0, 0, 900, 42);
  B_Sair->SetBounds(2, 2, 70, 36);
  b_detalhes = new ui::TSpeedButton(ToolBar1, QStringLiteral("b_detalhes"));
  b_detalhes->SetCaption(QStringLiteral("&Detalhes"));
  b_detalhes->SetBounds(74, 2, 70, 36);
  b_baixar = new ui::TSpeedButton(ToolBar1, QStringLiteral("b_baixar"));
  b_baixar->SetCaption(QStringLiteral("&Baixar"));
  b_baixar->SetBounds(146, 2, 70, 36);
  b_baixar->OnClick = [this](ui::TObject* s) { b_baixarClick(s); };
  b_imprime = new ui::TSpeedButton(ToolBar1, QStringLiteral("b_imprime"));
  b_imprime->SetCaption(QStringLiteral("Im&prime"));
  BarraBotoes({B_Sair, b_detalhes, b_baixar, b_imprime});

  // Makes a named query owned by the form; it is not opened here, since the parameters and the
  // moment of opening belong to the methods below.
  auto consulta = [this](const char* nome, const QString& sql) {
    auto* q = Make<db::TQuery>();
    q->Name = QString::fromLatin1(nome);
    q->SQL.SetText(sql);
    return q;
  };
  Q_Local = consulta("Q_Local",
                     QStringLiteral("SELECT /*PRG# 8000*/ EMPRESA.CODIGO_EMPRESA, '(' || TO_CHAR(EMPRESA.CODIGO_EMPRESA, '09') || ') ' || "
                                    "EMPRESA.RAZAO_SOCIAL NOME\n  FROM KOLVA_FIS.EMPRESA EMPRESA\n"
                                    " WHERE KOLVA.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA)=1\n ORDER BY 2"));
  // The same list as Q_Local plus a row with code 0, "<Todas>". Code 0 is what the decode
  // conditions in Q_Titulo_Aberto read as no filter; AbreDevolucao borrows this text for Q_Local
  // to get that row there too.
  Q_Empresa = consulta("Q_Empresa",
                       QStringLiteral("SELECT /*PRG# 8000*/ EMPRESA.CODIGO_EMPRESA, '(' || TO_CHAR(EMPRESA.CODIGO_EMPRESA, '09') || ') ' || "
                                      "EMPRESA.RAZAO_SOCIAL NOME\n  FROM KOLVA_FIS.EMPRESA EMPRESA\n"
                                      " WHERE KOLVA.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA)=1\n"
                                      "UNION\nSELECT 0, '(0) ' || '<Todas> ' FROM DUAL\n ORDER BY 2"));
  // The decode compares a column with itself when the parameter is 0, which switches that filter
  // off. Fine, interest and updated value are computed by the server for :DATA_BASE, so a new base
  // date needs a new open. The text must keep ending inside the WHERE clause, because the searches
  // append further AND lines to it.
  Q_Titulo_Aberto = consulta(
      "Q_Titulo_Aberto",
      QStringLiteral("SELECT /*PRG# 8000*/ V.*,\n"
                     "       KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_MULTA(V.SEQUENCIAL_TITULO_RECEBER, :DATA_BASE) VALOR_MULTA,\n"
                     "       KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_MORA(V.SEQUENCIAL_TITULO_RECEBER, :DATA_BASE) VALOR_MORA,\n"
                     "       KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(V.SEQUENCIAL_TITULO_RECEBER, :DATA_BASE) VALOR_ATUALIZADO\n"
                     "  FROM KOLVA_FIN.V_TITULO_RECEBER_ABERTO V\n"
                     " WHERE V.CODIGO_EMPRESA = decode(:EMPRESA, 0, V.CODIGO_EMPRESA, :EMPRESA)\n"
                     "   AND V.CODIGO_EMPRESA_LOCAL = decode(:LOCAL, 0, V.CODIGO_EMPRESA_LOCAL, :LOCAL)\n"
                     "   AND KOLVA.PERMISSAO_EMPRESA(V.CODIGO_EMPRESA) = 1"));
  // Joins the work rows to their titles and to the four account records, with outer joins so that
  // a row lacking an account or a title type still appears. Rows whose movement or cheque key is
  // not above 0 are left out, which is why InsereWork writes 1 in both. AbreRecebimentos appends
  // to this text, so it too must end in the WHERE clause.
  Q_Recebimento_Titulo = consulta(
      "Q_Recebimento_Titulo",
      QStringLiteral(
          "SELECT /*PRG# 8000*/ WORK_RECEBIMENTO.*, T.CODIGO_CLIENTE, T.CODIGO_EMPENHO, T.CODIGO_EMPRESA, T.CODIGO_INDICE,\n"
          "       T.NUMERO_TITULO, T.DATA_VENCIMENTO, T.DATA_DESCONTO, T.DESCONTO, T.VALOR, T.CODIGO_REPRESENTANTE,\n"
          "       T.ID_ESPECIE_COBRANCA, ESPECIE_TITULO.CODIGO_ESPECIE,\n"
          "       CA1.CONTA CONTA_CA1, CA2.CONTA CONTA_CA2, CD1.CONTA CONTA_CD1, CD2.CONTA CONTA_CD2,\n"
          "       KOLVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER) VALOR_ABERTO,\n"
          "       NVL(WORK_RECEBIMENTO.ACRESCIMO1 + WORK_RECEBIMENTO.ACRESCIMO2,0) ACRESCIMOS,\n"
          "       NVL(WORK_RECEBIMENTO.DESCONTO1 + WORK_RECEBIMENTO.DESCONTO2,0) DESCONTOS\n"
          "  FROM WORK_RECEBIMENTO, KOLVA_FIN.TITULO_RECEBER T, KOLVA_FIN.ESPECIE_TITULO ESPECIE_TITULO,\n"
          "       KOLVA_FIS.CONTA_CONTABIL CA1, KOLVA_FIS.CONTA_CONTABIL CA2, KOLVA_FIS.CONTA_CONTABIL CD1,\n"
          "       KOLVA_FIS.CONTA_CONTABIL CD2\n"
          " WHERE T.SEQUENCIAL_TITULO_RECEBER = WORK_RECEBIMENTO.SEQUENCIAL_TITULO_RECEBER\n"
          "   AND ESPECIE_TITULO.SEQUENCIAL_ESPECIE_TITULO (+) = T.SEQUENCIAL_ESPECIE_TITULO\n"
          "   AND CA1.CODIGO_CONTA_CONTABIL (+) = WORK_RECEBIMENTO.CONTA_ACRESCIMO1\n"
          "   AND CA2.CODIGO_CONTA_CONTABIL (+) = WORK_RECEBIMENTO.CONTA_ACRESCIMO2\n"
          "   AND CD1.CODIGO_CONTA_CONTABIL (+) = WORK_RECEBIMENTO.CONTA_DESCONTO1\n"
          "   AND CD2.CODIGO_CONTA_CONTABIL (+) = WORK_RECEBIMENTO.CONTA_DESCONTO2\n"
          "   AND WORK_RECEBIMENTO.SEQUENCIAL_MOVIMENTO_BANCARIO > 0\n"
          "   AND WORK_RECEBIMENTO.SEQUENCIAL_CHEQUE_PRE > 0\n"
          "   AND WORK_RECEBIMENTO.SEQUENCIAL_TITULO_RECEBER > 0\n"
          "   AND WORK_RECEBIMENTO.ID_LIQUIDACAO = :ID_LIQUIDACAO"));
  // Posted rows stay in the cache until ApplyUpdates sends them through Upd_Recebimento_Titulo; a
  // join like this needs explicit statements to write to the work table alone.
  Q_Recebimento_Titulo->CachedUpdates = true;
  // Amounts read "##,###,##0.00", the server functions' and the sums' too.
  auto dinheiro = [](std::initializer_list<const char*> campos) {
    // The names are copied into a vector because the handler runs long after the initializer_list
    // and its array are gone; the pointers themselves refer to string literals, which last for the
    // whole program. A column absent from the open query is skipped, which matters when
    // Q_Titulo_Aberto runs with sql_titulos_devolucao.
    return [campos = std::vector<const char*>(campos)](db::TDataSet& d) {
      for (const char* c : campos)
        if (db::TField* f = d.FindField(QString::fromLatin1(c))) f->DisplayFormat = QStringLiteral("##,###,##0.00");
    };
  };
  Q_Titulo_Aberto->AfterOpen = dinheiro({"VALOR", "VALOR_ABERTO", "VALOR_RECEBIDO", "ACRESCIMO1", "DESCONTO1", "ABATIMENTO",
                                         "VALOR_MULTA", "VALOR_MORA", "VALOR_ATUALIZADO"});
  Q_Recebimento_Titulo->AfterOpen = dinheiro({"VALOR", "VALOR_ABERTO", "VALOR_RECEBIDO", "ACRESCIMOS", "DESCONTOS", "ACRESCIMO1",
                                              "ACRESCIMO2", "DESCONTO1", "DESCONTO2", "ABATIMENTO", "VALOR_LIQUIDO"});
  Upd_Recebimento_Titulo = Make<db::TUpdateSQL>();
  Upd_Recebimento_Titulo->Name = QStringLiteral("Upd_Recebimento_Titulo");
  // The row is found by its old key values. The update below may change the movement, cheque and
  // title keys, for example a movement key from 1 to a real one, and a condition on the new values
  // would match nothing.
  const QString chaves = QStringLiteral(
      " WHERE ID_LIQUIDACAO = :OLD_ID_LIQUIDACAO\n"
      "   AND SEQUENCIAL_MOVIMENTO_BANCARIO = :OLD_SEQUENCIAL_MOVIMENTO_BANCARIO\n"
      "   AND SEQUENCIAL_CHEQUE_PRE = :OLD_SEQUENCIAL_CHEQUE_PRE\n"
      "   AND SEQUENCIAL_TITULO_RECEBER = :OLD_SEQUENCIAL_TITULO_RECEBER");
  // An account is stored only beside a non-zero amount: with ACRESCIMO1 = 0 the DECODE writes null
  // whatever CONTA_ACRESCIMO1 holds. TRUNC removes the time from the date. The columns that come
  // from the joined tables are not written.
  Upd_Recebimento_Titulo->InsertSQL.SetText(QStringLiteral(
      "INSERT /*PRG# 8000*/ INTO WORK_RECEBIMENTO (ID_LIQUIDACAO, SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CHEQUE_PRE,\n"
      "  SEQUENCIAL_TITULO_RECEBER, CONTA_ACRESCIMO1, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2,\n"
      "  DESCONTO1, DESCONTO2, DATA, CONTA_ACRESCIMO2, CONTA_DESCONTO1, CONTA_DESCONTO2, OBSERVACAO)\n"
      "VALUES (:ID_LIQUIDACAO, :SEQUENCIAL_MOVIMENTO_BANCARIO, :SEQUENCIAL_CHEQUE_PRE, :SEQUENCIAL_TITULO_RECEBER,\n"
      "  DECODE(:ACRESCIMO1,0,NULL,:CONTA_ACRESCIMO1), :CODIGO_TIPO_BAIXA, :VALOR_BRUTO, :VALOR_LIQUIDO, :ACRESCIMO1,\n"
      "  :ACRESCIMO2, :DESCONTO1, :DESCONTO2, TRUNC(:DATA), DECODE(:ACRESCIMO2,0,NULL,:CONTA_ACRESCIMO2),\n"
      "  DECODE(:DESCONTO1,0,NULL,:CONTA_DESCONTO1), DECODE(:DESCONTO2,0,NULL,:CONTA_DESCONTO2), :OBSERVACAO)"));
  // Follows the same zero-amount and date rules as the insert. ID_LIQUIDACAO is not among the
  // columns set, so a row stays in the settlement it was created for.
  Upd_Recebimento_Titulo->ModifySQL.SetText(
      QStringLiteral("UPDATE /*PRG# 8000*/ WORK_RECEBIMENTO SET SEQUENCIAL_MOVIMENTO_BANCARIO = :SEQUENCIAL_MOVIMENTO_BANCARIO,\n"
                     "  SEQUENCIAL_CHEQUE_PRE = :SEQUENCIAL_CHEQUE_PRE, SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER,\n"
                     "  CONTA_ACRESCIMO1 = DECODE(:ACRESCIMO1,0,NULL,:CONTA_ACRESCIMO1), CODIGO_TIPO_BAIXA = :CODIGO_TIPO_BAIXA,\n"
                     "  VALOR_BRUTO = :VALOR_BRUTO, VALOR_LIQUIDO = :VALOR_LIQUIDO, ACRESCIMO1 = :ACRESCIMO1,\n"
                     "  ACRESCIMO2 = :ACRESCIMO2, DESCONTO1 = :DESCONTO1, DESCONTO2 = :DESCONTO2, DATA = TRUNC(:DATA),\n"
                     "  CONTA_ACRESCIMO2 = DECODE(:ACRESCIMO2,0,NULL,:CONTA_ACRESCIMO2),\n"
                     "  CONTA_DESCONTO1 = DECODE(:DESCONTO1,0,NULL,:CONTA_DESCONTO1),\n"
                     "  CONTA_DESCONTO2 = DECODE(:DESCONTO2,0,NULL,:CONTA_DESCONTO2), OBSERVACAO = :OBSERVACAO\n") +
      chaves);
  Upd_Recebimento_Titulo->DeleteSQL.SetText(QStringLiteral("DELETE /*PRG# 8000*/ FROM WORK_RECEBIMENTO\n") + chaves);
  Upd_Recebimento_Titulo->DataSet = Q_Recebimento_Titulo;
  Q_Recebimento_Titulo->UpdateObject = Upd_Recebimento_Titulo;
  Q_Recebimento_Titulo->BeforePost = [this](db::TDataSet& d) { Q_Recebimento_TituloBeforePost(d); };
  Q_Movimento = consulta("Q_Movimento", QStringLiteral("select /*PRG# 8000*/ * from kolva_fin.movimento_bancario\n"
                                                       " where sequencial_movimento_bancario = :sequencial_movimento_bancario"));
  Q_Movimento->CachedUpdates = true;
  Upd_Movimento = Make<db::TUpdateSQL>();
  Upd_Movimento->Name = QStringLiteral("Upd_Movimento");
  // The three dates are truncated to the day, matching the work rows. CODIGO_EMPRESA is written
  // here but not by the update below, so the company given at insertion is the one that remains.
  Upd_Movimento->InsertSQL.SetText(QStringLiteral(
      "insert /*PRG# 8000*/ into kolva_fin.movimento_bancario (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_COBRANCA,\n"
      "  CODIGO_OBJETO_CUSTO, SEQUENCIAL_CONTA_CORRENTE, DATA, CODIGO_EMPENHO, CODIGO_HISTORICO, CODIGO_ESPECIE_MOVIMENTO,\n"
      "  DOCUMENTO, COMPLEMENTO, NOMINAL, VALOR, DATA_CONCILIACAO, ORIGEM, USUARIO_ESTORNO, JUSTIFICATIVA_ESTORNO,\n"
      "  DATA_ESTORNO, CODIGO_EMPRESA)\n"
      "values (:SEQUENCIAL_MOVIMENTO_BANCARIO, :SEQUENCIAL_COBRANCA, :CODIGO_OBJETO_CUSTO, :SEQUENCIAL_CONTA_CORRENTE,\n"
      "  TRUNC(:DATA), :CODIGO_EMPENHO, :CODIGO_HISTORICO, :CODIGO_ESPECIE_MOVIMENTO, :DOCUMENTO, :COMPLEMENTO, :NOMINAL,\n"
      "  :VALOR, TRUNC(:DATA_CONCILIACAO), :ORIGEM, :USUARIO_ESTORNO, :JUSTIFICATIVA_ESTORNO, TRUNC(:DATA_ESTORNO),\n"
      "  :CODIGO_EMPRESA)"));
  Upd_Movimento->ModifySQL.SetText(QStringLiteral(
      "update /*PRG# 8000*/ kolva_fin.movimento_bancario set SEQUENCIAL_MOVIMENTO_BANCARIO = :SEQUENCIAL_MOVIMENTO_BANCARIO,\n"
      "  SEQUENCIAL_COBRANCA = :SEQUENCIAL_COBRANCA, CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO,\n"
      "  SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE, DATA = TRUNC(:DATA), CODIGO_EMPENHO = :CODIGO_EMPENHO,\n"
      "  CODIGO_HISTORICO = :CODIGO_HISTORICO, CODIGO_ESPECIE_MOVIMENTO = :CODIGO_ESPECIE_MOVIMENTO, DOCUMENTO = :DOCUMENTO,\n"
      "  COMPLEMENTO = :COMPLEMENTO, NOMINAL = :NOMINAL, VALOR = :VALOR, DATA_CONCILIACAO = TRUNC(:DATA_CONCILIACAO),\n"
      "  ORIGEM = :ORIGEM, USUARIO_ESTORNO = :USUARIO_ESTORNO, JUSTIFICATIVA_ESTORNO = :JUSTIFICATIVA_ESTORNO,\n"
      "  DATA_ESTORNO = TRUNC(:DATA_ESTORNO)\n"
      " where SEQUENCIAL_MOVIMENTO_BANCARIO = :OLD_SEQUENCIAL_MOVIMENTO_BANCARIO"));
  Upd_Movimento->DeleteSQL.SetText(QStringLiteral(
      "delete /*PRG# 8000*/ from kolva_fin.movimento_bancario where SEQUENCIAL_MOVIMENTO_BANCARIO = :OLD_SEQUENCIAL_MOVIMENTO_BANCARIO"));
  Upd_Movimento->DataSet = Q_Movimento;
  Q_Movimento->UpdateObject = Upd_Movimento;
  // A new bank movement takes its company from the current work row. Q_Recebimento_Titulo must
  // therefore be open on the settlement's rows before a movement is inserted; when it is closed or
  // empty the field is left as it is.
  Q_Movimento->AfterInsert = [this](db::TDataSet& d) {
    if (Q_Recebimento_Titulo->Active() && !Q_Recebimento_Titulo->IsEmpty())
      d.FieldByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(Q_Recebimento_Titulo->FieldByName(QStringLiteral("CODIGO_EMPRESA")).Value());
  };
  DS_Local = Make<db::TDataSource>(Q_Local);
  DS_Empresa = Make<db::TDataSource>(Q_Empresa);
  DS_Titulo_Aberto = Make<db::TDataSource>(Q_Titulo_Aberto);
  DS_Recebimento_Titulo = Make<db::TDataSource>(Q_Recebimento_Titulo);
  DS_Recebimento_Titulo->Name = QStringLiteral("DS_Recebimento_Titulo");

  PageControl1 = new ui::TPageControl(this, QStringLiteral("PageControl1"));
  PageControl1->SetAlign(ui::alClient);
  TS_Pendentes = new ui::TTabSheet(PageControl1, QStringLiteral("TS_Pendentes"), QStringLiteral("Títulos Pendentes"));
  TS_Liquidados = new ui::TTabSheet(PageControl1, QStringLiteral("TS_Liquidados"), QStringLiteral("Títulos Liquidados"));

  auto* painel = new ui::TPanel(TS_Pendentes, QStringLiteral("Panel1"));
  painel->SetAlign(ui::alTop);
  painel->SetBounds(0, 0, 890, 110);
  auto rotulo = [painel](const QString& t, int x, int y, int w = 90) {
    auto* l = new ui::TLabel(painel, QString(), t);
    l->SetBounds(x, y, w, 16);
    return l;
  };
  auto lookup = [painel](const char* nome, db::TDataSource* ds, int x) {
    auto* c = new ui::TDBLookupComboBox(painel, QString::fromLatin1(nome));
    c->KeyField = QStringLiteral("CODIGO_EMPRESA");
    c->ListField = QStringLiteral("NOME");
    c->SetListSource(ds);
    c->SetBounds(x, 20, 220, 24);
    return c;
  };
  rotulo(QStringLiteral("&Local"), 8, 2);
  DBLookupComboBox1 = lookup("DBLookupComboBox1", DS_Local, 8);
  // Leaving the establishment copies it to the company filter, except when focus has gone straight
  // to one of the date fields; then a company chosen earlier is kept. The date fields are created
  // further down, which works because they are read when the event fires.
  DBLookupComboBox1->OnExit = [this](ui::TObject*) {
    if (!DataBase->hasFocus() && !DataInicial->hasFocus() && !DataFinal->hasFocus())
      DBLookupComboBox3->SetKeyValue(DBLookupComboBox1->KeyValue());
  };
  rotulo(QStringLiteral("&Empresa"), 236, 2);
  DBLookupComboBox3 = lookup("DBLookupComboBox3", DS_Empresa, 236);
  rotulo(QStringLiteral("Da&ta Base"), 464, 2);
  DataBase = new ui::TDateEdit(painel, QStringLiteral("DataBase"));
  DataBase->SetBounds(464, 20, 100, 24);
  DataBase->OnEnter = [this](ui::TObject* s) { DataBaseEnter(s); };
  DataBase->OnExit = [this](ui::TObject* s) { DataBaseExit(s); };
  rotulo(QStringLiteral("&Critério"), 572, 2);
  ComboBox1 = new ui::TComboBox(painel, QStringLiteral("ComboBox1"));
  ComboBox1->SetStyle(ui::TComboBoxCtl::TStyle::csDropDownList);
  // The position in this list is the search criterion tested by number throughout the form: 0 key,
  // 1 title number, 2 client, 3 period, 4 bar code, 5 representative. Reordering or inserting
  // items means changing those tests as well.
  ComboBox1->SetItems({QStringLiteral("Chave"), QStringLiteral("Número Título"), QStringLiteral("Cliente"),
                       QStringLiteral("Período"), QStringLiteral("Código Barras"), QStringLiteral("Representante")});
  ComboBox1->SetBounds(572, 20, 140, 24);
  ComboBox1->OnChange = [this](ui::TObject* s) { ComboBox1Change(s); };

  // The search inputs from here to DataFinal share the same strip of the panel and partly overlap;
  // ComboBox1Change shows the ones that fit the criterion and hides the others.
  Edit1 = new ui::TEdit(painel, QStringLiteral("Edit1"));
  Edit1->SetHint(QStringLiteral("Tecle insert para inserir um título"));
  Edit1->SetBounds(8, 62, 100, 24);
  Edit1->OnExit = [this](ui::TObject* s) { Edit1Exit(s); };
  Edit4 = new ui::TEdit(painel, QStringLiteral("Edit4"));
  Edit4->SetBounds(8, 62, 160, 24);
  Edit4->OnExit = [this](ui::TObject* s) { Edit4Exit(s); };
  Edit2 = new ui::TEdit(painel, QStringLiteral("Edit2"));
  Edit2->SetBounds(8, 62, 80, 24);
  Edit2->OnExit = [this](ui::TObject* s) { Edit2Exit(s); };
  b_cliente = new ui::TSpeedButton(painel, QStringLiteral("b_cliente"));
  b_cliente->SetCaption(QStringLiteral("..."));
  b_cliente->SetBounds(90, 62, 24, 24);
  Label2 = new ui::TLabel(painel, QStringLiteral("Label2"));
  Label2->SetBounds(118, 66, 240, 16);
  Label_Mes = rotulo(QStringLiteral("&Mês"), 364, 45, 40);
  Edit_Mes = new ui::TEdit(painel, QStringLiteral("Edit_Mes"));
  Label_Mes->SetFocusControl(Edit_Mes);
  Edit_Mes->SetBounds(364, 62, 40, 24);
  // Leaving the month runs the search directly, so with a client or representative typed no click
  // on the button is needed.
  Edit_Mes->OnExit = [this](ui::TObject* s) { b_pesquisaClick(s); };
  DataInicial = new ui::TDateEdit(painel, QStringLiteral("DataInicial"));
  DataInicial->SetBounds(8, 62, 100, 24);
  DataFinal = new ui::TDateEdit(painel, QStringLiteral("DataFinal"));
  DataFinal->SetBounds(112, 62, 100, 24);
  b_pesquisa = new ui::TSpeedButton(painel, QStringLiteral("b_pesquisa"));
  b_pesquisa->SetCaption(QStringLiteral("Pesquisa"));
  b_pesquisa->SetBounds(412, 62, 70, 24);
  b_pesquisa->OnClick = [this](ui::TObject* s) { b_pesquisaClick(s); };
  rotulo(QStringLiteral("T&ipo Baixa"), 500, 45);
  Edit3 = new ui::TEdit(painel, QStringLiteral("Edit3"));
  Edit3->SetBounds(500, 62, 50, 24);
  Edit3->OnExit = [this](ui::TObject* s) { Edit3Exit(s); };
  b_tipo_baixa = new ui::TSpeedButton(painel, QStringLiteral("b_tipo_baixa"));
  b_tipo_baixa->SetCaption(QStringLiteral("..."));
  b_tipo_baixa->SetBounds(552, 62, 24, 24);
  Label_Tipo = new ui::TLabel(painel, QStringLiteral("Label_Tipo"));
  Label_Tipo->SetBounds(580, 66, 200, 16);

  DBGrid1 = new ui::TDBGrid(TS_Pendentes, QStringLiteral("DBGrid1"));
  DBGrid1->SetAlign(ui::alClient);
  DBGrid1->SetDataSource(DS_Titulo_Aberto);
  DBGrid1->SetReadOnly(true);
  // Several rows can be marked only after Edit3Exit has seen a kind that allows it.
  DBGrid1->Options.dgRowSelect = true;
  auto& cols = DBGrid1->Columns();
  cols.Add(QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Empresa"), 50);
  cols.Add(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), QStringLiteral("Chave"), 60);
  cols.Add(QStringLiteral("CODIGO_ESPECIE"), QStringLiteral("Espécie"), 50);
  cols.Add(QStringLiteral("NUMERO_TITULO"), QStringLiteral("Título"), 100);
  cols.Add(QStringLiteral("DESCRICAO"), QStringLiteral("Favorecido"), 200);
  cols.Add(QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("Vencimento"), 80);
  cols.Add(QStringLiteral("VALOR"), QStringLiteral("Valor"), 90);
  cols.Add(QStringLiteral("VALOR_ABERTO"), QStringLiteral("Valor Aberto"), 90);
  cols.Add(QStringLiteral("VALOR_ATUALIZADO"), QStringLiteral("Valor Atualizado"), 90);
  DBGrid1->OnTitleClick = [](ui::TColumn* c) { CliqueTituloOrdena(c); };
  DBGrid1->OnDblClick = [this](ui::TObject*) { b_detalhes->Click(); };
  // Q_Cheque_Pre is not created above, yet FormCreate reads its SQL, so it has to exist by the
  // time FormCreate runs.
  CriaCheques();
  CriaLiquidados();
  CriaAcoes();
  // Connected last, so page changes made while the form is being built do not reach the handler.
  PageControl1->OnChange = [this](ui::TObject* s) { PageControl1Change(s); };
}

// The global pointer is cleared only if it refers to this instance; destroying one window must not
// drop the pointer to another. BeforeDestruction runs first, while the members still exist.
TF_Recebimento_Titulo::~TF_Recebimento_Titulo() {
  BeforeDestruction();
  if (F_Recebimento_Titulo == this) F_Recebimento_Titulo = nullptr;
}

// Keeps the query texts as built, before any search appends to them. AbreTitulos and
// AbreRecebimentos start again from these copies; taking them later would make an old filter
// permanent.
void TF_Recebimento_Titulo::FormCreate(ui::TObject* Sender) {
  TF_Single_Form::FormCreate(Sender);
  sql_anterior_titulo = Q_Titulo_Aberto->SQL.Text();
  sql_anterior = Q_Recebimento_Titulo->SQL.Text();
  sql_anterior_cheque = Q_Cheque_Pre->SQL.Text();
}

// Has two modes. For a return, AbreDevolucao has already set and locked the filters, so showing
// the window just runs the search. Otherwise the filters get their defaults: current company as
// establishment, all companies, today as base date and search by key.
void TF_Recebimento_Titulo::FormShow(ui::TObject*) {
  PageControl1->SetActivePage(TS_Pendentes);
  Q_Empresa->Close();
  Q_Empresa->Open();
  DBLookupComboBox3->RefreshList();
  if (devolucao) {
    b_pesquisa->Click();
  } else {
    Q_Local->Close();
    Q_Local->Open();
    DBLookupComboBox1->RefreshList();
    DBLookupComboBox1->SetKeyValue(EmpresaAtual());
    DBLookupComboBox3->SetKeyValue(rtl::Variant(0));
    DataBase->SetDate(rtl::Date());
    ComboBox1->SetItemIndex(0);
    // Called directly so that the visible inputs match criterion 0 without depending on the setter
    // to raise the change event.
    ComboBox1Change(ComboBox1);
    b_detalhes->SetEnabled(false);
    b_baixar->SetEnabled(false);
  }
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("select cancelar_liquidacao from kolva_rh.funcionario \n where username = user "));
  q.Open();
  // The two tests come first and short-circuit, so the field is not read when the database user
  // has no employee row. No row or a null value gives 0.
  permite_cancelar = q.IsEmpty() || q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger();
  // In a return the base date was disabled by AbreDevolucao, so focus is not sent there.
  if (!devolucao && DataBase->CanFocus()) DataBase->SetFocus();
  b_imprime->SetVisible(false);
}

// Prepares the window to list one client's titles for a return, and must run before the form is
// shown, since FormShow checks devolucao to decide whether to apply its defaults. With integral
// set, InsereWork writes zero amounts for the kinds D, F and N.
void TF_Recebimento_Titulo::AbreDevolucao(double codigoCliente, const QString& nomeCliente, bool integral) {
  devolucao = true;
  devolucao_integral = integral;
  Q_Local->Close();
  // Q_Local has no row for code 0; with the text of Q_Empresa it has one, so the key 0 set below
  // finds "<Todas>" in the list.
  Q_Local->SQL.SetText(Q_Empresa->SQL.Text());
  Q_Local->Open();
  DBLookupComboBox1->RefreshList();
  DBLookupComboBox1->SetKeyValue(rtl::Variant(0));
  DBLookupComboBox3->SetKeyValue(rtl::Variant(0));
  DataBase->SetDate(rtl::Date());
  ComboBox1->SetItemIndex(2);
  ComboBox1Change(ComboBox1);
  // Goes through a whole number because QString::number on a double keeps six significant digits:
  // 1234567 would become "1.23457e+06", which b_pesquisaClick could not read back as a code.
  Edit2->SetText(QString::number(static_cast<long long>(codigoCliente)));
  Label2->SetCaption(nomeCliente);
  for (ui::TControl* c : std::initializer_list<ui::TControl*>{DBLookupComboBox1, DBLookupComboBox3, DataBase, ComboBox1,
                                                              Edit2, Edit_Mes, b_cliente})
    c->SetEnabled(false);
}

// In a return the titles may come from several establishments, so the answer follows the current
// title and changes as the cursor moves. Otherwise, or while the list is closed or empty, it is
// the one chosen in the combo box, with 0 for none.
double TF_Recebimento_Titulo::Estabelecimento() const {
  if (devolucao && Q_Titulo_Aberto->Active() && !Q_Titulo_Aberto->IsEmpty())
    return Numero(Q_Titulo_Aberto->FieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL")));
  const rtl::Variant v = DBLookupComboBox1->KeyValue();
  return v.isNull() ? 0.0 : v.toFloat();
}

// Changing the criterion starts a new search: the keys collected by BuscaTituloPor are dropped and
// the list is closed. Criteria 1 and 4 share Edit4, and 2 and 5 share the code, name and month
// inputs.
void TF_Recebimento_Titulo::ComboBox1Change(ui::TObject*) {
  clausula_in_titulo.clear();
  Q_Titulo_Aberto->Close();
  const int i = ComboBox1->ItemIndex();
  Edit1->SetVisible(i == 0);
  Edit4->SetVisible(i == 1 || i == 4);
  for (ui::TControl* c : std::initializer_list<ui::TControl*>{Edit2, b_cliente, Label2, Edit_Mes, Label_Mes}) c->SetVisible(i == 2 || i == 5);
  DataInicial->SetVisible(i == 3);
  DataFinal->SetVisible(i == 3);
  b_pesquisa->SetVisible(i == 2 || i == 3 || i == 5);
  b_detalhes->SetEnabled(false);
}

// Prepares the title query but leaves it closed, so the caller can bind the parameters of its
// extra line before opening. linha must begin with AND, as it is added after the existing
// conditions. The second argument is not used.
void TF_Recebimento_Titulo::AbreTitulos(const QString& linha, bool) {
  // Closing comes before the call to Estabelecimento below. In a return with the list still open,
  // that method would give the current row's establishment and narrow the new search to it; once
  // closed, it gives the combo's 0.
  Q_Titulo_Aberto->Close();
  Q_Titulo_Aberto->SQL.SetText(devolucao && !sql_titulos_devolucao.isEmpty() ? sql_titulos_devolucao : sql_anterior_titulo);
  if (!linha.isEmpty()) Q_Titulo_Aberto->SQL.Add(linha);
  const rtl::Variant empresa = DBLookupComboBox3->KeyValue();
  Q_Titulo_Aberto->ParamByName(QStringLiteral("EMPRESA")).SetValue(empresa.isNull() ? rtl::Variant(0) : empresa);
  Q_Titulo_Aberto->ParamByName(QStringLiteral("LOCAL")).SetValue(rtl::Variant(Estabelecimento()));
  Q_Titulo_Aberto->ParamByName(QStringLiteral("DATA_BASE")).SetValue(rtl::Variant::fromDateTime(DataBase->Date()));
}

// Finds one title by a column value and adds it to the list on screen, so titles typed one after
// another pile up. coluna becomes part of the statement and must be a fixed column name; valor is
// bound. If several titles match, the lowest key is taken.
void TF_Recebimento_Titulo::BuscaTituloPor(const QString& coluna, const rtl::Variant& valor, bool somenteAbertos,
                                           const QString& mensagem) {
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("SELECT /*PRG# 8000*/ SEQUENCIAL_TITULO_RECEBER FROM KOLVA_FIN.TITULO_RECEBER\n"
                               " WHERE %1 = :VALOR\n"
                               "   AND codigo_empresa = decode(:codigo_empresa, 0, codigo_empresa, :codigo_empresa)\n"
                               "   AND codigo_empresa_local = :local%2\n ORDER BY SEQUENCIAL_TITULO_RECEBER")
                    .arg(coluna, somenteAbertos ? QStringLiteral("\n   AND data_baixa is null") : QString()));
  q.ParamByName(QStringLiteral("VALOR")).SetValue(valor);
  const rtl::Variant empresa = DBLookupComboBox3->KeyValue();
  q.ParamByName(QStringLiteral("codigo_empresa")).SetValue(empresa.isNull() ? rtl::Variant(0) : empresa);
  q.ParamByName(QStringLiteral("local")).SetValue(rtl::Variant(Estabelecimento()));
  q.Open();
  // ErroAborta must not return here, because the next line reads the first row. Leaving at this
  // point keeps the collected keys and the current list unchanged.
  if (q.IsEmpty()) ErroAborta(mensagem);
  const QString chave = QString::number(static_cast<long long>(q.Fields(0).AsFloat()));
  // The list grows as "101", then "101,205", and the query is reopened for all of it. A title
  // entered twice is still shown once, since repeated values in an IN list add no rows.
  clausula_in_titulo += (clausula_in_titulo.isEmpty() ? QString() : QStringLiteral(",")) + chave;
  AbreTitulos(QStringLiteral("AND SEQUENCIAL_TITULO_RECEBER IN (") + clausula_in_titulo + QStringLiteral(")"));
  Q_Titulo_Aberto->Open();
  b_detalhes->SetEnabled(!Q_Titulo_Aberto->IsEmpty());
}

// Takes a title key as a whole number. Empty and "0" leave quietly, which is the way out of the
// field; "abc" and "-5" give the same message as a title that is not found.
void TF_Recebimento_Titulo::Edit1Exit(ui::TObject*) {
  const QString texto = Edit1->Text().trimmed();
  if (texto.isEmpty()) return;
  // The key goes into the statement as a bound whole number, never as typed text.
  bool ok = false;
  const qlonglong chave = texto.toLongLong(&ok);
  // toLongLong also returns 0 for text it cannot read, so ok separates a typed zero from a bad
  // entry.
  if (chave == 0 && ok) return;
  if (!ok || chave < 0) {
    Edit1->SetFocus();
    ErroAborta(QStringLiteral("Título receber inexistente nesta empresa ou já liquidado !"));
  }
  try {
    BuscaTituloPor(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), rtl::Variant(static_cast<int64_t>(chave)), true,
                   QStringLiteral("Título receber inexistente nesta empresa ou já liquidado !"));
  } catch (const rtl::EAbort&) {
    // Focus goes back to the field and the abort travels on, so the steps that clear the field are
    // skipped and the typed key stays for correction.
    Edit1->SetFocus();
    throw;
  }
  // After a hit the field is emptied and focused again, ready for the next title to be added.
  Edit1->Clear();
  if (Edit1->CanFocus()) Edit1->SetFocus();
}

// Serves two criteria: 4 looks in the bank's title number without requiring data_baixa to be null,
// while 1 looks in the title number among those with no settlement date. When nothing is found the
// abort skips the Clear, and the typed text remains.
void TF_Recebimento_Titulo::Edit4Exit(ui::TObject*) {
  const QString texto = Edit4->Text().trimmed();
  if (texto.isEmpty()) return;
  if (ComboBox1->ItemIndex() == 4)
    BuscaTituloPor(QStringLiteral("NUMERO_TITULO_BANCO"), rtl::Variant(texto), false,
                   QStringLiteral("Título receber inexistente nesta empresa!"));
  else
    BuscaTituloPor(QStringLiteral("NUMERO_TITULO"), rtl::Variant(texto), true,
                   QStringLiteral("Título receber inexistente nesta empresa ou já liquidado!"));
  Edit4->Clear();
}

// Shows the name for the typed client or representative. An empty code skips the lookup and blanks
// the label; an unknown one is not refused here.
void TF_Recebimento_Titulo::Edit2Exit(ui::TObject*) {
  const QString codigo = Edit2->Text().trimmed();
  const bool cliente = ComboBox1->ItemIndex() == 2;
  const rtl::Variant nome =
      codigo.isEmpty() ? rtl::Variant()
                       : BuscaValor(cliente ? QStringLiteral("KOLVA_FIN.Cliente") : QStringLiteral("KOLVA_FIN.Representante"),
                                    QStringLiteral("razao_social"),
                                    cliente ? QStringLiteral("codigo_cliente") : QStringLiteral("codigo_representante"),
                                    QString(), rtl::Variant(codigo));
  Label2->SetCaption(nome.toString());
}

void TF_Recebimento_Titulo::b_pesquisaClick(ui::TObject*) {
  const int i = ComboBox1->ItemIndex();
  if (i == 2 || i == 5) {
    bool ok = false;
    const qlonglong codigo = Edit2->Text().trimmed().toLongLong(&ok);
    // A missing, unreadable or zero code ends the search before the query is touched, so the list
    // on screen stays.
    if (!ok || codigo == 0) return;
    const int mes = Edit_Mes->Text().trimmed().toInt();
    const QString sqlBase = devolucao && !sql_titulos_devolucao.isEmpty() ? sql_titulos_devolucao : sql_anterior_titulo;
    // Used here for closing the list before the establishment is read; the text is then set again
    // with the two extra conditions, and all parameters are bound once it is complete.
    AbreTitulos(QString());
    Q_Titulo_Aberto->SQL.SetText(sqlBase);
    Q_Titulo_Aberto->SQL.Add(i == 2 ? QStringLiteral("AND CODIGO_CLIENTE = :codigo ")
                                    : QStringLiteral("AND CODIGO_REPRESENTANTE = :codigo "));
    Q_Titulo_Aberto->SQL.Add(
        QStringLiteral("AND TO_CHAR(Data_Vencimento, 'MM') = DECODE( :MES, 0, TO_CHAR(Data_Vencimento, 'MM'), :MES ) "));
    const rtl::Variant empresa = DBLookupComboBox3->KeyValue();
    Q_Titulo_Aberto->ParamByName(QStringLiteral("EMPRESA")).SetValue(empresa.isNull() ? rtl::Variant(0) : empresa);
    Q_Titulo_Aberto->ParamByName(QStringLiteral("LOCAL")).SetValue(rtl::Variant(Estabelecimento()));
    Q_Titulo_Aberto->ParamByName(QStringLiteral("DATA_BASE")).SetValue(rtl::Variant::fromDateTime(DataBase->Date()));
    Q_Titulo_Aberto->ParamByName(QStringLiteral("codigo")).SetValue(rtl::Variant(static_cast<int64_t>(codigo)));
    // TO_CHAR with 'MM' gives two digits, so month 3 must be sent as "03" to match. A blank or
    // unreadable month becomes 0, which the DECODE treats as any month. The year is not compared.
    Q_Titulo_Aberto->ParamByName(QStringLiteral("MES"))
        .SetValue(mes == 0 ? rtl::Variant(0) : rtl::Variant(QStringLiteral("%1").arg(mes, 2, 10, QLatin1Char('0'))));
    Q_Titulo_Aberto->Open();
  } else if (i == 3) {
    // Equal dates pass and search a single day.
    if (DataInicial->Date() > DataFinal->Date()) {
      DataInicial->Clear();
      DataInicial->SetFocus();
      ErroAborta(QStringLiteral("Data Inicial não pode ser maior que Data Final !"));
    }
    Reativa_Sql();
  }
  PageControl1->SetActivePage(TS_Pendentes);
  b_detalhes->SetEnabled(Q_Titulo_Aberto->Active() && !Q_Titulo_Aberto->IsEmpty());
}

// Reads the list again after the base date changed or a settlement ended. For a period the query
// is rebuilt from the two date fields; for the other criteria the current text and parameters are
// kept, only DATA_BASE is renewed, and a closed list stays closed.
void TF_Recebimento_Titulo::Reativa_Sql() {
  if (ComboBox1->ItemIndex() == 3) {
    AbreTitulos(QStringLiteral(" AND (DATA_VENCIMENTO BETWEEN :INICIAL AND :FINAL) "));
    Q_Titulo_Aberto->ParamByName(QStringLiteral("INICIAL")).SetValue(rtl::Variant::fromDateTime(DataInicial->Date()));
    Q_Titulo_Aberto->ParamByName(QStringLiteral("FINAL")).SetValue(rtl::Variant::fromDateTime(DataFinal->Date()));
    Q_Titulo_Aberto->Open();
  } else if (!Q_Titulo_Aberto->SQL.Text().isEmpty() && Q_Titulo_Aberto->Active()) {
    Q_Titulo_Aberto->ParamByName(QStringLiteral("DATA_BASE")).SetValue(rtl::Variant::fromDateTime(DataBase->Date()));
    Q_Titulo_Aberto->Close();
    Q_Titulo_Aberto->Open();
  }
  b_detalhes->SetEnabled(PageControl1->ActivePage() == TS_Pendentes && Q_Titulo_Aberto->Active() &&
                         !Q_Titulo_Aberto->IsEmpty());
}

// Remembers the date on entry so that DataBaseExit requeries only after a real change; reopening
// makes the server work out fine, interest and updated value for the titles again.
void TF_Recebimento_Titulo::DataBaseEnter(ui::TObject*) { v_data_base = DataBase->Date(); }

void TF_Recebimento_Titulo::DataBaseExit(ui::TObject*) {
  if (DataBase->Date() == v_data_base) return;
  v_data_base = DataBase->Date();
  if (Q_Titulo_Aberto->Active()) Reativa_Sql();
}

// Checks the settlement type and leaves its kind letter in v_tipo_baixa, which b_baixarClick and
// InsereWork rely on. The settle button is enabled only when the type is for receivables, the user
// may use it and the kind is known.
void TF_Recebimento_Titulo::Edit3Exit(ui::TObject*) {
  const int codigo = Edit3->Text().trimmed().toInt();
  if (codigo == 0) {
    b_baixar->SetEnabled(false);
    return;
  }
  const QString condicao =
      QStringLiteral("RECEBER = 1 AND kolva_fin.pkg_tipo_baixa.permissao_usuario(codigo_tipo_baixa) = 1");
  const rtl::Variant descricao = BuscaValor(QStringLiteral("KOLVA_FIN.Tipo_Baixa"), QStringLiteral("Descricao"),
                                            QStringLiteral("Codigo_Tipo_Baixa"), condicao, rtl::Variant(codigo));
  // Read under the same condition as the description, so a type that does not exist, is not for
  // receivables or is not permitted comes back null and just disables the button.
  const rtl::Variant tipo = BuscaValor(QStringLiteral("KOLVA_FIN.Tipo_Baixa"), QStringLiteral("Tipo"),
                                       QStringLiteral("Codigo_Tipo_Baixa"), condicao, rtl::Variant(codigo));
  Label_Tipo->SetCaption(descricao.toString());
  v_tipo_baixa = tipo.isNull() ? QString() : tipo.toString();
  if (tipo.isNull()) {
    b_baixar->SetEnabled(false);
    return;
  }
  // The length test is needed because contains looks for a substring: "CB", or an empty text,
  // would otherwise pass as a kind.
  if (v_tipo_baixa.size() == 1 && kKinds.contains(v_tipo_baixa)) {
    DBGrid1->Options.dgMultiSelect = QStringLiteral("BCV").contains(v_tipo_baixa);
    // Marks left from a kind that allowed several rows are removed, so the grid does not show rows
    // the settlement would not take.
    if (!DBGrid1->Options.dgMultiSelect) DBGrid1->ClearSelection();
    b_baixar->SetEnabled(true);
    return;
  }
  ui::MessageDlg(QStringLiteral("Tipo de baixa inválida !\nSó serão permitidas os tipos de baixa 'Cheque Pré-Datado', "
                                "'Banco', 'Cancelamento', 'Desconto Folha', 'Conversão' e 'A Vista'."),
                 ui::mtInformation, ui::mbOK);
  b_baixar->SetEnabled(false);
  if (Edit3->CanFocus()) Edit3->SetFocus();
  rtl::Abort();
}

// Turns the four account numbers the user sees (CONTA_CA1 and so on) into the account codes the
// work table stores. It runs at every post of the dataset, whether from InsereWork or from an
// edit, so callers set the number and not the code.
void TF_Recebimento_Titulo::Q_Recebimento_TituloBeforePost(db::TDataSet& d) {
  const double empresa = Estabelecimento();
  static const char* const kPares[][2] = {{"CONTA_CA1", "CONTA_ACRESCIMO1"},
                                          {"CONTA_CA2", "CONTA_ACRESCIMO2"},
                                          {"CONTA_CD1", "CONTA_DESCONTO1"},
                                          {"CONTA_CD2", "CONTA_DESCONTO2"}};
  for (const auto& par : kPares) {
    const db::TField& numero = d.FieldByName(QString::fromLatin1(par[0]));
    db::TField& codigo = d.FieldByName(QString::fromLatin1(par[1]));
    const QString texto = numero.IsNull() ? QString() : numero.AsString().trimmed();
    // A blank number or "0" means no account, and the code is cleared so that an earlier one does
    // not survive.
    if (texto.isEmpty() || texto == QStringLiteral("0")) {
      codigo.Clear();
      continue;
    }
    // contasDaBaixa is set only while b_baixarClick loops over several titles; at other times each
    // number is looked up. The company is part of the key because in a return the establishment
    // can differ from title to title.
    if (contasDaBaixa) {
      const auto lida = contasDaBaixa->find({empresa, texto});
      if (lida != contasDaBaixa->end()) {
        codigo.SetValue(lida->second);
        continue;
      }
    }
    const rtl::Variant conta = BuscaValor(QStringLiteral("KOLVA_FIS.Conta_Contabil"), QStringLiteral("Codigo_Conta_Contabil"),
                                          QStringLiteral("Conta"), CondicaoConta(empresa), rtl::Variant(texto));
    // The result is kept even when the lookup gave null, so an unknown number is not searched
    // again for the next title.
    if (contasDaBaixa) (*contasDaBaixa)[{empresa, texto}] = conta;
    codigo.SetValue(conta);
  }
}

// Reopens the work rows of the current settlement, optionally narrowed by a line starting with
// AND. The text restarts from the saved copy so that restrictions do not add up, and the key is
// bound each time because every settlement gets a new one.
void TF_Recebimento_Titulo::AbreRecebimentos(const QString& restricao) {
  Q_Recebimento_Titulo->Close();
  Q_Recebimento_Titulo->SQL.SetText(sql_anterior);
  if (!restricao.isEmpty()) Q_Recebimento_Titulo->SQL.Add(restricao);
  Q_Recebimento_Titulo->UpdateObject = Upd_Recebimento_Titulo;
  Q_Recebimento_Titulo->ParamByName(QStringLiteral("ID_LIQUIDACAO")).SetValue(rtl::Variant(id_liquidacao));
  Q_Recebimento_Titulo->Open();
}

// Writes one work row for the title Q_Titulo_Aberto stands on. Q_Recebimento_Titulo must already
// be open for the current id_liquidacao and v_tipo_baixa must be set. The new row remains current
// afterwards, and the caller reads its net value from there.
void TF_Recebimento_Titulo::InsereWork(const TParametrosRecebimento& p, const QStringList& contas) {
  db::TQuery& t = *Q_Titulo_Aberto;
  db::TQuery& w = *Q_Recebimento_Titulo;
  // In a full return, the direct kinds record zero gross, net, additions and discounts, with no
  // accounts. VALOR_ABERTO is still filled with the real open amount.
  const bool zerado = devolucao_integral && QStringLiteral("DFN").contains(v_tipo_baixa);
  TTituloBaixa titulo;
  titulo.valorAberto = Numero(t.FieldByName(QStringLiteral("VALOR_ABERTO")));
  titulo.diasAtraso = static_cast<int>(Numero(t.FieldByName(QStringLiteral("DIAS_ATRASO"))));
  titulo.valorMulta = Numero(t.FieldByName(QStringLiteral("VALOR_MULTA")));
  titulo.valorMora = Numero(t.FieldByName(QStringLiteral("VALOR_MORA")));
  titulo.descontoPercentual = Numero(t.FieldByName(QStringLiteral("DESCONTO")));
  titulo.dataDesconto = t.FieldByName(QStringLiteral("DATA_DESCONTO")).IsNull()
                            ? 0.0
                            : static_cast<double>(t.FieldByName(QStringLiteral("DATA_DESCONTO")).AsDateTime());
  const TValoresBaixa v = zerado ? TValoresBaixa{} : CalculaValoresBaixa(p, titulo, DataBase->Date());

  w.Append();
  w.FieldByName(QStringLiteral("ID_LIQUIDACAO")).SetAsFloat(id_liquidacao);
  w.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).SetValue(t.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).Value());
  // This and the next title columns belong to the joined tables and are not part of InsertSQL;
  // they are copied so that the row is complete in memory before the query is reopened.
  w.FieldByName(QStringLiteral("NUMERO_TITULO")).SetValue(t.FieldByName(QStringLiteral("NUMERO_TITULO")).Value());
  w.FieldByName(QStringLiteral("CODIGO_EMPRESA")).SetValue(t.FieldByName(QStringLiteral("CODIGO_EMPRESA")).Value());
  w.FieldByName(QStringLiteral("CODIGO_ESPECIE")).SetValue(t.FieldByName(QStringLiteral("CODIGO_ESPECIE")).Value());
  w.FieldByName(QStringLiteral("DATA_VENCIMENTO")).SetValue(t.FieldByName(QStringLiteral("DATA_VENCIMENTO")).Value());
  w.FieldByName(QStringLiteral("VALOR")).SetValue(t.FieldByName(QStringLiteral("VALOR")).Value());
  w.FieldByName(QStringLiteral("VALOR_ABERTO")).SetAsFloat(titulo.valorAberto);
  // Both keys start at 1: the query leaves out rows with 0 here, and b_baixarClick later selects
  // the rows whose movement key is still 1.
  w.FieldByName(QStringLiteral("SEQUENCIAL_MOVIMENTO_BANCARIO")).SetAsInteger(1);
  w.FieldByName(QStringLiteral("SEQUENCIAL_CHEQUE_PRE")).SetAsInteger(1);
  w.FieldByName(QStringLiteral("VALOR_BRUTO")).SetAsFloat(v.bruto);
  w.FieldByName(QStringLiteral("VALOR_LIQUIDO")).SetAsFloat(v.liquido);
  static const char* const kContas[] = {"CONTA_CA1", "CONTA_CA2", "CONTA_CD1", "CONTA_CD2"};
  for (int i = 0; i < 4; ++i) {
    db::TField& f = w.FieldByName(QString::fromLatin1(kContas[i]));
    // value(i) gives an empty string for a position the list does not have, so a short list clears
    // the remaining accounts instead of reading past its end.
    if (zerado || contas.value(i).isEmpty()) f.Clear();
    else f.SetAsString(contas.value(i));
  }
  w.FieldByName(QStringLiteral("ACRESCIMO1")).SetAsFloat(v.acrescimo1);
  w.FieldByName(QStringLiteral("ACRESCIMO2")).SetAsFloat(v.acrescimo2);
  w.FieldByName(QStringLiteral("DESCONTO1")).SetAsFloat(v.desconto1);
  w.FieldByName(QStringLiteral("DESCONTO2")).SetAsFloat(v.desconto2);
  w.FieldByName(QStringLiteral("ACRESCIMOS")).SetAsFloat(v.acrescimo1 + v.acrescimo2);
  w.FieldByName(QStringLiteral("DESCONTOS")).SetAsFloat(v.desconto1 + v.desconto2);
  w.FieldByName(QStringLiteral("CODIGO_TIPO_BAIXA")).SetAsInteger(Edit3->Text().trimmed().toInt());
  w.FieldByName(QStringLiteral("DATA")).SetAsDateTime(DataBase->Date());
  // Post runs the BeforePost handler, which fills the account codes from the numbers set above.
  // ApplyUpdates then sends the insert, and CommitUpdates empties the cache so the same row is not
  // sent again with the next title.
  w.Post();
  w.ApplyUpdates();
  w.CommitUpdates();
}

// Runs the settlement in a fixed order: check the kind, choose the titles, take a new key, refuse
// forbidden combinations, read the parameters, and only then write work rows. An abort during the
// checks therefore leaves no work row behind.
void TF_Recebimento_Titulo::b_baixarClick(ui::TObject*) {
  const int codigoTipo = Edit3->Text().trimmed().toInt();
  if (codigoTipo == 0) {
    ui::MessageDlg(QStringLiteral("Tipo de baixa inválida !"), ui::mtInformation, ui::mbOK);
    b_baixar->SetEnabled(false);
    if (Edit3->CanFocus()) Edit3->SetFocus();
    rtl::Abort();
  }
  // Checks the type again at the moment of settling, because the text or the permission may have
  // changed, and refreshes v_tipo_baixa. A type that was not found only disables the button, hence
  // the test that follows.
  Edit3Exit(Edit3);
  if (!b_baixar->Enabled()) rtl::Abort();
  if (!Q_Titulo_Aberto->Active() || Q_Titulo_Aberto->IsEmpty()) rtl::Abort();

  const bool direto = QStringLiteral("DFN").contains(v_tipo_baixa);
  const int criterio = ComboBox1->ItemIndex();
  // The titles this settlement takes: the current one for a direct kind; else the marked rows,
  // with the current one added under a one-by-one criterion, or the current one alone.
  if (!direto && (criterio == 0 || criterio == 1 || criterio == 4)) DBGrid1->SetCurrentRowSelected(true);
  std::vector<db::TBookmark> titulos;
  if (direto || DBGrid1->SelectedCount() == 0) titulos.push_back(Q_Titulo_Aberto->GetBookmark());
  else titulos = DBGrid1->SelectedRows();
  // The loop below moves the cursor through the chosen titles. The position is restored afterwards
  // because the direct path, and Estabelecimento in a return, read whichever title is current.
  const db::TBookmark atual = Q_Titulo_Aberto->GetBookmark();

  // A new settlement key: the rows of an earlier settlement of this window stay where they are.
  id_liquidacao = ProximaSequencia(QStringLiteral("kolva_fin.sq_work_recebimento"));

  // The chosen keys are put in KOLVA.CLAUSULA_IN under key 1, which the next query joins to.
  // Earlier entries must go first, or titles from a previous attempt would be checked too.
  LimpaClausulaIn(1);
  std::vector<rtl::Variant> chaves;
  chaves.reserve(titulos.size());
  for (db::TBookmark b : titulos) {
    Q_Titulo_Aberto->GotoBookmark(b);
    chaves.emplace_back(Q_Titulo_Aberto->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsFloat());
  }
  Q_Titulo_Aberto->GotoBookmark(atual);
  InsereClausulaIn(1, chaves);

  {
    db::TQuery q;
    // The table lists pairs of settlement type and collection kind that are forbidden, so any row
    // returned is a refusal. One such title stops the whole settlement, and the message names all
    // that were refused.
    q.SQL.SetText(QStringLiteral(
        "SELECT /*PRG# 8000*/ DISTINCT T.SEQUENCIAL_TITULO_RECEBER, B.CODIGO_TIPO_BAIXA, T.ID_ESPECIE_COBRANCA, T.NUMERO_TITULO\n"
        "  FROM KOLVA_FIN.TITULO_RECEBER T, KOLVA_FIN.TIPO_BAIXA_ESPECIE_COBRANCA B, KOLVA.CLAUSULA_IN C\n"
        " WHERE C.CHAVE = 1\n   AND T.SEQUENCIAL_TITULO_RECEBER = C.NUMERO\n"
        "   AND B.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA\n   AND B.CODIGO_TIPO_BAIXA = :codigo_tipo_baixa\n"
        " ORDER BY T.SEQUENCIAL_TITULO_RECEBER"));
    q.ParamByName(QStringLiteral("codigo_tipo_baixa")).SetAsInteger(codigoTipo);
    q.Open();
    if (!q.IsEmpty()) {
      QStringList numeros;
      for (q.First(); !q.Eof(); q.Next()) numeros << q.FieldByName(QStringLiteral("NUMERO_TITULO")).AsString();
      ui::MessageDlg(QStringLiteral("O tipo de baixa selecionado não é permitido para a espécie de cobrança do(s) título(s): ") +
                         numeros.join(QStringLiteral(", ")) + QStringLiteral("!"),
                     ui::mtInformation, ui::mbOK);
      rtl::Abort();
    }
  }

  // One set of parameters serves all the chosen titles. In a return it comes from the
  // establishment of the title that was current when the button was pressed.
  const double empresa = Estabelecimento();
  db::TQuery par;
  par.SQL.SetText(QStringLiteral(
      "SELECT /*PRG# 8000*/ CA1.CONTA Rec_Acrescimo1, CA2.CONTA Rec_Acrescimo2, CD1.CONTA Rec_Desconto1, CD2.CONTA Rec_Desconto2,\n"
      "       P.Rec_Acrescimo1_Multa, P.Rec_Acrescimo1_Mora, P.Rec_Acrescimo2_Multa, P.Rec_Acrescimo2_Mora,\n"
      "       P.Rec_Desconto1_Desconto_Ate, P.Rec_Desconto2_Desconto_Ate\n"
      "  FROM KOLVA_FIN.PARAMETROS P, KOLVA_FIS.CONTA_CONTABIL CA1, KOLVA_FIS.CONTA_CONTABIL CA2,\n"
      "       KOLVA_FIS.CONTA_CONTABIL CD1, KOLVA_FIS.CONTA_CONTABIL CD2\n"
      " WHERE P.CODIGO_EMPRESA = :empresa\n"
      "   AND CA1.CODIGO_CONTA_CONTABIL (+) = P.REC_ACRESCIMO1\n   AND CA2.CODIGO_CONTA_CONTABIL (+) = P.REC_ACRESCIMO2\n"
      "   AND CD1.CODIGO_CONTA_CONTABIL (+) = P.REC_DESCONTO1\n   AND CD2.CODIGO_CONTA_CONTABIL (+) = P.REC_DESCONTO2"));
  par.ParamByName(QStringLiteral("empresa")).SetAsFloat(empresa);
  par.Open();
  // Without this row there would be neither accounts nor flags to apply, so nothing is settled.
  if (par.IsEmpty()) {
    ui::MessageDlg(QStringLiteral("Atenção! É preciso configurar a tabela de parâmetros financeiros!"), ui::mtWarning, ui::mbOK);
    rtl::Abort();
  }
  TParametrosRecebimento p;
  p.acrescimo1Multa = Ligado(par, "Rec_Acrescimo1_Multa");
  p.acrescimo1Mora = Ligado(par, "Rec_Acrescimo1_Mora");
  p.acrescimo2Multa = Ligado(par, "Rec_Acrescimo2_Multa");
  p.acrescimo2Mora = Ligado(par, "Rec_Acrescimo2_Mora");
  p.desconto1DescontoAte = Ligado(par, "Rec_Desconto1_Desconto_Ate");
  p.desconto2DescontoAte = Ligado(par, "Rec_Desconto2_Desconto_Ate");
  QStringList contas;
  // The order must stay the same as kContas in InsereWork, which matches the two lists by
  // position. These are account numbers; the codes are found when the row is posted.
  for (const char* c : {"Rec_Acrescimo1", "Rec_Acrescimo2", "Rec_Desconto1", "Rec_Desconto2"}) {
    const db::TField& f = par.FieldByName(QString::fromLatin1(c));
    contas << (f.IsNull() ? QString() : f.AsString());
  }

  if (direto) {
    // The dataset has to be open under the new id_liquidacao before InsereWork can append to it.
    AbreRecebimentos();
    InsereWork(p, contas);
    const QString chave = QString::number(
        static_cast<long long>(Q_Titulo_Aberto->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsFloat()));
    // Reopening limited to this title gives the detail window a single row, now with the joined
    // columns read from the database.
    AbreRecebimentos(QStringLiteral("AND WORK_RECEBIMENTO.SEQUENCIAL_TITULO_RECEBER IN (") + chave + QStringLiteral(")"));
    auto* detalhe = ui::Create<TF_Recebimento_Titulo_Banco_Detalhe>(this);
    F_Recebimento_Titulo_Banco_Detalhe = detalhe;
    bool confirmado = false;
    try {
      detalhe->DBEdit_Data->SetEnabled(true);
      detalhe->DBEdit_Data->SetColor(ui::clWindow);
      detalhe->AlteraRegistro(Q_Recebimento_Titulo);
      // Tag is 1 when the window was confirmed; it has to be read before the window is deleted
      // below.
      confirmado = detalhe->Tag == 1;
    } catch (...) {
      delete detalhe;
      F_Recebimento_Titulo_Banco_Detalhe = nullptr;
      AbreRecebimentos();
      throw;
    }
    delete detalhe;
    F_Recebimento_Titulo_Banco_Detalhe = nullptr;
    // Without confirmation nothing is written to RECEBIMENTO_FATURA; the work row stays in its
    // table.
    if (confirmado) {
      db::TQuery ins;
      ins.SQL.SetText(QStringLiteral(
          "INSERT /*PRG# 8000*/ INTO KOLVA_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_TITULO_RECEBER, CONTA_ACRESCIMO1, CODIGO_TIPO_BAIXA,\n"
          "  VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, DATA, CONTA_ACRESCIMO2, CONTA_DESCONTO1,\n"
          "  CONTA_DESCONTO2, OBSERVACAO)\n"
          "VALUES (:SEQUENCIAL_TITULO_RECEBER, :CONTA_ACRESCIMO1, :CODIGO_TIPO_BAIXA, :VALOR_BRUTO, :VALOR_LIQUIDO, :ACRESCIMO1,\n"
          "  :ACRESCIMO2, :DESCONTO1, :DESCONTO2, :DATA, :CONTA_ACRESCIMO2, :CONTA_DESCONTO1, :CONTA_DESCONTO2, :OBSERVACAO)"));
      // The values are taken from the row after the window has closed, so changes made to it there
      // are what gets recorded, not the amounts first calculated.
      db::TQuery& w = *Q_Recebimento_Titulo;
      for (const char* c : {"SEQUENCIAL_TITULO_RECEBER", "CONTA_ACRESCIMO1", "CODIGO_TIPO_BAIXA", "VALOR_BRUTO", "VALOR_LIQUIDO",
                            "ACRESCIMO1", "ACRESCIMO2", "DESCONTO1", "DESCONTO2", "CONTA_ACRESCIMO2", "CONTA_DESCONTO1",
                            "CONTA_DESCONTO2"})
        ins.ParamByName(QString::fromLatin1(c)).SetAsFloat(Numero(w.FieldByName(QString::fromLatin1(c))));
      ins.ParamByName(QStringLiteral("DATA")).SetAsDateTime(w.FieldByName(QStringLiteral("DATA")).AsDateTime());
      ins.ParamByName(QStringLiteral("OBSERVACAO")).SetAsString(w.FieldByName(QStringLiteral("OBSERVACAO")).AsString());
      ins.ExecSQL();
    }
    AbreRecebimentos();
  } else {
    AbreRecebimentos();
    QStringList chaves;
    double total = 0;
    // Keeps the grid from following the cursor while the loop moves through the titles.
    Q_Titulo_Aberto->DisableControls();
    // the titles' work rows name the same accounts: each is read once for the settlement
    std::map<std::pair<double, QString>, rtl::Variant> lidas;
    // Resets contasDaBaixa if the loop is left by an exception, so it never points to a map that
    // is gone. It is declared after lidas and is therefore destroyed before it.
    struct Contas {
      std::map<std::pair<double, QString>, rtl::Variant>*& em;
      ~Contas() { em = nullptr; }
    } contasLidas{contasDaBaixa};
    contasDaBaixa = &lidas;
    for (db::TBookmark b : titulos) {
      Q_Titulo_Aberto->GotoBookmark(b);
      InsereWork(p, contas);
      // Reads the row InsereWork has just posted. Two titles with nets of 102.50 and 190.00 bring
      // the total to 292.50.
      total += Numero(Q_Recebimento_Titulo->FieldByName(QStringLiteral("VALOR_LIQUIDO")));
      chaves << QString::number(
          static_cast<long long>(Q_Titulo_Aberto->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsFloat()));
    }
    // Ends the sharing right after the loop, so posts made later in the settlement windows look
    // their accounts up afresh.
    contasDaBaixa = nullptr;
    Q_Titulo_Aberto->First();
    Q_Titulo_Aberto->EnableControls();
    DBGrid1->ClearSelection();
    // Selects the rows just written: the chosen titles whose movement key is still the 1 set by
    // InsereWork.
    AbreRecebimentos(QStringLiteral("AND (WORK_RECEBIMENTO.SEQUENCIAL_MOVIMENTO_BANCARIO = 1) AND "
                                    "WORK_RECEBIMENTO.SEQUENCIAL_TITULO_RECEBER IN (") +
                     chaves.join(QLatin1Char(',')) + QStringLiteral(")"));
    // Adding doubles can leave tiny remainders, as 0.1 + 0.2 does, so the sum is brought back to
    // cents before it is shown and kept in total_liquido.
    total = recebimento::Centavos(total);
    total_liquido = total;
    if (v_tipo_baixa == QStringLiteral("B")) {
      auto* banco = ui::Create<TF_Recebimento_Titulo_Banco>(&ui::Application());
      F_Recebimento_Titulo_Banco = banco;
      // Deletes the bank window when this branch ends, also when something inside it throws.
      struct Libera {
        TF_Recebimento_Titulo_Banco* f;
        ~Libera() { delete f; }
      } libera{banco};
      banco->DateEdit1->SetDate(DataBase->Date());
      banco->Label9->SetMoney(total);
      // A single title lends its number to the document field; with two or more there is no common
      // number, and "DIVERSOS" is used.
      banco->Edit7->SetText(chaves.size() < 2 ? Q_Recebimento_Titulo->FieldByName(QStringLiteral("NUMERO_TITULO")).AsString()
                                              : QStringLiteral("DIVERSOS"));
      db::TQuery e;
      e.SQL.SetText(QStringLiteral("SELECT /*PRG# 8000*/ E.CODIGO_HISTORICO_RECEBIMENTO, I.DESCRICAO\n"
                                   "  FROM KOLVA_FIS.EMPRESA E, KOLVA_FIN.INDICE I\n"
                                   " WHERE I.CODIGO_INDICE (+) = E.CODIGO_INDICE\n   AND E.CODIGO_EMPRESA = :empresa"));
      e.ParamByName(QStringLiteral("empresa")).SetAsFloat(Estabelecimento());
      e.Open();
      if (!e.IsEmpty()) {
        banco->Edit5->SetText(e.Fields(0).AsString());
        banco->Label14->SetCaption(e.Fields(1).AsString());
      }
      // The code was filled in by the program and nobody left the field, so its exit handler is
      // called directly.
      banco->Edit5Exit(nullptr);
      Q_Movimento->Close();
      // Binds 0 instead of the key of an existing movement, as this is a new settlement. The query
      // has to be open before the window is shown, and operacao set as well.
      Q_Movimento->ParamByName(QStringLiteral("sequencial_movimento_bancario")).SetAsInteger(0);
      Q_Movimento->Open();
      banco->operacao = QStringLiteral("N");
      banco->ShowModal();
    } else if (v_tipo_baixa == QStringLiteral("C")) {
      BaixaCheque();
    } else if (v_tipo_baixa == QStringLiteral("V")) {
      BaixaConversao();
    }
    // Drops the restriction, so the rows of the whole settlement are listed again.
    AbreRecebimentos();
  }
  // Reads the pending titles again, so the list reflects what the settlement changed in the
  // database.
  Reativa_Sql();
}
