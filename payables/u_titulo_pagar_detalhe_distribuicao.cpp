// The title payable editor's "Distribuição Financeira" tab: the title's cost lines with their update
// object and totals, the rights to change them, the checks every line passes before it is posted,
// the invoice lock, the lines an entry invoice or an apportionment table gives on the server, and the
// check that the lines add up to the title's value.
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "core/f_pesquisaglobal.h"
#include "core/u_kolva.h"
#include "core/u_kolva_janelas.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "platform/db/database.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/dialogs.h"

namespace {

using Params = std::vector<std::pair<QString, rtl::Variant>>;

// Returns the first column of the first row, or a null Variant when the query gives no row. A
// caller can't tell "no row" from "row holding NULL", so each one must treat the two alike. Each
// name is bound once, even when the SQL uses its placeholder twice.
rtl::Variant Um(const QString& sql, const Params& params = {}) {
  db::TQuery q;
  q.SQL.SetText(sql);
  for (const auto& [n, v] : params) q.ParamByName(n).SetValue(v);
  q.Open();
  return q.IsEmpty() ? rtl::Variant() : q.Fields(0).Value();
}
// Reads a COUNT(*) through Um(); a missing value counts as 0, which the line checks take as "not
// found".
long long Conta(const QString& sql, const Params& params) {
  const rtl::Variant v = Um(sql, params);
  return v.isNull() ? 0 : static_cast<long long>(v.toFloat());
}
// NULL reads as 0, so an empty amount can go straight into comparisons and labels.
double Num(const db::TField& f) { return f.IsNull() ? 0.0 : f.AsFloat(); }

// Compares the stored amount with the one on screen. NULL on one side only is a change, NULL on
// both is none: NULL to 100 gives true, 100 to 100 gives false. The doubles are compared exactly,
// without a tolerance.
bool ValorMudou(const db::TDataSet& t) {
  const db::TField& v = t.FieldByName(QStringLiteral("VALOR"));
  const rtl::Variant antigo = v.OldValue(), novo = v.Value();
  if (antigo.isNull() || novo.isNull()) return antigo.isNull() != novo.isNull();
  return antigo.toFloat() != novo.toFloat();
}

// Ends in rtl::Abort(), which unwinds the current operation without a second message. The callers
// rely on this and put no return after the call.
void Informa(const QString& texto) {
  ui::MessageDlg(texto, ui::mtInformation, ui::mbOK);
  rtl::Abort();
}

// The join of the cost objects the user may use, per chart of accounts (see the line checks).
QString JuncaoObjetoUsuario(bool unificado, bool contaObrigatoria) {
  // Both variants end in an open WHERE clause, so a caller may append further " AND ..."
  // conditions. The separate chart filters by commitment and company; the unified one filters by
  // commitment only and has no :CODIGO_EMPRESA placeholder.
  if (!unificado)
    return QStringLiteral(
        " FROM KOLVA_GER.OBJETO_CUSTO O, KOLVA_GER.OBJETO_CUSTO_FUNCIONARIO C, KOLVA_RH.FUNCIONARIO F, KOLVA_GER.EMPENHO_CONTA E"
        " WHERE O.CODIGO_OBJETO_CUSTO = C.CODIGO_OBJETO_CUSTO AND O.CODIGO_OBJETO_CUSTO = E.CODIGO_OBJETO_CUSTO"
        "   AND F.CODIGO_FUNCIONARIO = C.CODIGO_FUNCIONARIO AND F.USERNAME = USER"
        "   AND E.CODIGO_EMPENHO = :CODIGO_EMPENHO AND E.CODIGO_EMPRESA = :CODIGO_EMPRESA");
  // The same join kind serves all three account tables, because an INNER JOIN after a LEFT one
  // would drop the rows the LEFT kept. With LEFT, an object without an account has a NULL
  // EM.CODIGO_EMPENHO, NVL puts the parameter in its place and the row passes for any commitment.
  // With INNER the code is present, so only a real link to this commitment passes.
  const QString conta = contaObrigatoria ? QStringLiteral(" INNER JOIN ") : QStringLiteral(" LEFT OUTER JOIN ");
  return QStringLiteral(" FROM KOLVA_GER.OBJETO_CUSTO O"
                        " INNER JOIN KOLVA_GER.OBJETO_CUSTO_FUNCIONARIO C ON C.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO"
                        " INNER JOIN KOLVA_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = C.CODIGO_FUNCIONARIO") +
         conta + QStringLiteral("KOLVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO E ON E.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO") + conta +
         QStringLiteral("KOLVA_FIS.CONTA_CONTABIL CC ON CC.CODIGO_CONTA_CONTABIL = E.CODIGO_CONTA_CONTABIL") + conta +
         QStringLiteral("KOLVA_GER.EMPENHO EM ON TO_CHAR(EM.CODIGO_EMPENHO) = CC.CONTA"
                        " WHERE F.USERNAME = USER AND O.ATIVO = 1 AND NVL(EM.CODIGO_EMPENHO, :CODIGO_EMPENHO) = :CODIGO_EMPENHO");
}

}  // namespace

// Builds the two queries and wires their events before anything opens them, then builds the
// controls that show them. The handlers form a chain: opening or scrolling the lines reopens
// Q_Total_Custo, whose own AfterOpen fills the labels.
void TF_Titulo_Pagar_Detalhe::CriaDistribuicao() {
  Q_Custo_Titulo_Pagar = Make<db::TQuery>();
  Q_Custo_Titulo_Pagar->Name = QStringLiteral("Q_Custo_Titulo_Pagar");
  // Cost object and history are optional, hence the outer joins; the commitment is an inner join,
  // so a line whose commitment has no EMPENHO row isn't listed. The three description columns come
  // from the joins and are for display: the update object doesn't write them.
  Q_Custo_Titulo_Pagar->SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4044*/ C.SEQUENCIAL_TITULO_PAGAR, C.ID_CUSTO_TITULO_PAGAR, C.CODIGO_OBJETO_CUSTO, C.VALOR, C.CODIGO_EMPENHO, C.ORIGEM,\n"
      "       CASE WHEN O.CODIGO_OBJETO_CUSTO IS NULL THEN '' ELSE '(' || TRIM(O.CODIGO_OBJETO_CUSTO) || ') ' || TRIM(O.DESCRICAO) END DESCRICAO_OBJETO_CUSTO,\n"
      "       '(' || EM.CODIGO_EMPENHO || ') ' || EM.DESCRICAO DESCRICAO_EMPENHO, C.OBSERVACAO, C.ID_HISTORICO,\n"
      "       H.CODIGO_HISTORICO, H.DESCRICAO DESCRICAO_HISTORICO\n"
      "  FROM KOLVA_FIN.CUSTO_TITULO_PAGAR C\n"
      "  LEFT OUTER JOIN KOLVA_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = C.CODIGO_OBJETO_CUSTO\n"
      " INNER JOIN KOLVA_GER.EMPENHO EM ON EM.CODIGO_EMPENHO = C.CODIGO_EMPENHO\n"
      "  LEFT OUTER JOIN KOLVA_FIS.HISTORICO H ON H.ID_HISTORICO = C.ID_HISTORICO\n"
      " WHERE C.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR\n"
      " ORDER BY C.CODIGO_OBJETO_CUSTO"));
  // With cached updates a posted row stays in the dataset until the updates are applied through
  // UpdateObject. Q_Total_Custo reads the table, so a line that is posted but not yet applied
  // doesn't count in the totals.
  Q_Custo_Titulo_Pagar->CachedUpdates = true;
  Upd_Custo_Titulo_Pagar = Make<db::TUpdateSQL>();
  Upd_Custo_Titulo_Pagar->Name = QStringLiteral("Upd_Custo_Titulo_Pagar");
  // An empty amount is inserted as 0. The key comes from the row itself, where AfterInsert has
  // already put it.
  Upd_Custo_Titulo_Pagar->InsertSQL.SetText(QStringLiteral(
      "INSERT /*PRG #4044*/ INTO KOLVA_FIN.CUSTO_TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, VALOR, "
      "ID_CUSTO_TITULO_PAGAR, OBSERVACAO, ID_HISTORICO) VALUES (:SEQUENCIAL_TITULO_PAGAR, :CODIGO_OBJETO_CUSTO, :CODIGO_EMPENHO, "
      "NVL(:VALOR, 0), :ID_CUSTO_TITULO_PAGAR, :OBSERVACAO, :ID_HISTORICO)"));
  // The row is found by its current key, not an OLD_ value, so ID_CUSTO_TITULO_PAGAR must not
  // change once AfterInsert has set it.
  Upd_Custo_Titulo_Pagar->ModifySQL.SetText(QStringLiteral(
      "UPDATE /*PRG #4044*/ KOLVA_FIN.CUSTO_TITULO_PAGAR SET SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR, "
      "CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO = :CODIGO_EMPENHO, VALOR = :VALOR, OBSERVACAO = :OBSERVACAO, "
      "ID_HISTORICO = :ID_HISTORICO WHERE ID_CUSTO_TITULO_PAGAR = :ID_CUSTO_TITULO_PAGAR"));
  Upd_Custo_Titulo_Pagar->DeleteSQL.SetText(QStringLiteral(
      "DELETE /*PRG #4044*/ FROM KOLVA_FIN.CUSTO_TITULO_PAGAR WHERE ID_CUSTO_TITULO_PAGAR = :OLD_ID_CUSTO_TITULO_PAGAR"));
  Upd_Custo_Titulo_Pagar->DataSet = Q_Custo_Titulo_Pagar;
  Q_Custo_Titulo_Pagar->UpdateObject = Upd_Custo_Titulo_Pagar;
  Q_Custo_Titulo_Pagar->AfterOpen = [this](db::TDataSet& d) { Q_Custo_Titulo_PagarAfterOpen(d); };
  Q_Custo_Titulo_Pagar->AfterInsert = [this](db::TDataSet& d) { Q_Custo_Titulo_PagarAfterInsert(d); };
  Q_Custo_Titulo_Pagar->BeforePost = [this](db::TDataSet& d) { Q_Custo_Titulo_PagarBeforePost(d); };
  Q_Custo_Titulo_Pagar->AfterPost = [this](db::TDataSet& d) { Q_Custo_Titulo_PagarAfterPost(d); };
  Q_Custo_Titulo_Pagar->BeforeDelete = [this](db::TDataSet& d) { Q_Custo_Titulo_PagarBeforeDelete(d); };
  Q_Custo_Titulo_Pagar->AfterScroll = [this](db::TDataSet& d) { Q_Custo_Titulo_PagarAfterScroll(d); };
  DS_Custo_Titulo_Pagar = Make<db::TDataSource>(Q_Custo_Titulo_Pagar);
  Q_Total_Custo = Make<db::TQuery>();
  Q_Total_Custo->Name = QStringLiteral("Q_Total_Custo");
  // The query starts from the cost lines, so a title without lines gives no row at all, not a row
  // of zeros; readers must test IsEmpty() first. MAX(T.VALOR) only satisfies the GROUP BY, since
  // the value is the same on each joined row. A title of 1000 with lines of 300 and 200 gives 500
  // distributed and 500 still to distribute. The title's value is the stored one, not an unsaved
  // edit.
  Q_Total_Custo->SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4044*/ SUM(C.VALOR) VALOR_DISTRIBUIDO, MAX(T.VALOR) - SUM(C.VALOR) A_DISTRIBUIR\n"
      "  FROM KOLVA_FIN.CUSTO_TITULO_PAGAR C, KOLVA_FIN.TITULO_PAGAR T\n"
      " WHERE T.SEQUENCIAL_TITULO_PAGAR = C.SEQUENCIAL_TITULO_PAGAR AND C.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR\n"
      " GROUP BY C.SEQUENCIAL_TITULO_PAGAR"));
  Q_Total_Custo->AfterOpen = [this](db::TDataSet& d) { Q_Total_CustoAfterOpen(d); };
  DS_Total_Custo = Make<db::TDataSource>(Q_Total_Custo);

  // The tab.
  QWidget* t = TabSheet2;
  b_adiciona = new ui::TSpeedButton(t, QStringLiteral("b_adiciona"), QStringLiteral("A&diciona"));
  b_modifica = new ui::TSpeedButton(t, QStringLiteral("b_modifica"), QStringLiteral("M&odifica"));
  b_exclui = new ui::TSpeedButton(t, QStringLiteral("b_exclui"), QStringLiteral("E&xclui"));
  b_adiciona->SetBounds(0, 4, 90, 24);
  b_modifica->SetBounds(92, 4, 90, 24);
  b_exclui->SetBounds(184, 4, 90, 24);
  b_adiciona->OnClick = [this](ui::TObject* s) { b_adicionaClick(s); };
  b_modifica->OnClick = [this](ui::TObject* s) { b_modificaClick(s); };
  b_exclui->OnClick = [this](ui::TObject* s) { b_excluiClick(s); };
  // The popup menu items run the same handlers as the buttons, so the permission check at the top
  // of each handler covers both routes.
  Adiciona1->OnClick = [this](ui::TObject* s) { b_adicionaClick(s); };
  Modifica1->OnClick = [this](ui::TObject* s) { b_modificaClick(s); };
  Exclui1->OnClick = [this](ui::TObject* s) { b_excluiClick(s); };
  DBGrid2 = new ui::TDBGrid(t, QStringLiteral("DBGrid2"));
  DBGrid2->SetBounds(0, 32, 990, 400);
  DBGrid2->SetDataSource(DS_Custo_Titulo_Pagar);
  // Lines are changed through the cost window and not in the cells; a double click therefore goes
  // to b_modificaClick.
  DBGrid2->SetReadOnly(true);
  DBGrid2->Columns().Add(QStringLiteral("VALOR"), QStringLiteral("Valor"), 90);
  DBGrid2->Columns().Add(QStringLiteral("DESCRICAO_OBJETO_CUSTO"), QStringLiteral("Objeto Custo"), 300);
  DBGrid2->Columns().Add(QStringLiteral("DESCRICAO_EMPENHO"), QStringLiteral("Empenho"), 300);
  DBGrid2->OnDblClick = [this](ui::TObject* s) { b_modificaClick(s); };
  DBGrid2->SetPopupMenu(PopupMenu2);
  auto rotulo = [&](const char* texto, int x) {
    auto* l = new ui::TLabel(t, {}, QString::fromUtf8(texto));
    l->SetBounds(x, 440, 90, 16);
  };
  rotulo("Valor Título", 0);
  rotulo("Distribuído", 200);
  rotulo("A Distribuir", 400);
  // Each sum right-aligned in the room beside its caption.
  auto soma = [&](const char* nome, int x) {
    auto* l = new ui::TLabel(t, QString::fromLatin1(nome));
    l->SetAlignment(ui::taRightJustify);
    l->SetBounds(x, 440, 100, 16);
    return l;
  };
  // The sums fit between the captions: this one starts at 92, after the caption's 90 pixels, and
  // ends at 192, before the next caption at 200. The other two repeat the pattern 200 and 400
  // pixels further right.
  lbValorTitulo = soma("lbValorTitulo", 92);
  lbDistribuido = soma("lbDistribuido", 292);
  DBText12 = soma("DBText12", 492);
  Panel12 = new ui::TPanel(t, QStringLiteral("Panel12"));
  Panel12->SetBounds(600, 0, 390, 30);
  auto* tabela = new ui::TLabel(Panel12, QStringLiteral("Label43"), QStringLiteral("Tabela"));
  tabela->SetBounds(4, 6, 40, 16);
  Edit2 = new ui::TEdit(Panel12, QStringLiteral("Edit2"));
  Edit2->SetBounds(46, 2, 60, 24);
  SpeedButton4 = new ui::TSpeedButton(Panel12, QStringLiteral("SpeedButton4"), QStringLiteral("..."));
  SpeedButton4->SetBounds(108, 2, 24, 24);
  Edit2->SetLookupButton(SpeedButton4);
  SpeedButton5 = new ui::TSpeedButton(Panel12, QStringLiteral("SpeedButton5"), QStringLiteral("Aplicar"));
  SpeedButton5->SetBounds(134, 2, 60, 24);
  Label44 = new ui::TLabel(Panel12, QStringLiteral("Label44"));
  Label44->SetBounds(198, 6, 190, 16);
  SpeedButton4->OnClick = [this](ui::TObject* s) { SpeedButton4Click(s); };
  SpeedButton5->OnClick = [this](ui::TObject* s) { SpeedButton5Click(s); };
  // Leaving the field refreshes the table's description in Label44; SpeedButton4Click and
  // SpeedButton5Click call the same handler directly.
  Edit2->OnExit = [this](ui::TObject* s) { Edit2Exit(s); };
}

// Two gates, each ending in Informa() when it refuses, so a normal return means the change is
// allowed. tipo picks the verb of the message: 0 add, 1 change, 2 delete. The rights tested are
// the same for all three.
void TF_Titulo_Pagar_Detalhe::Verifica_Permissao_Distribuicao(int tipo) {
  static const char* const verbos[] = {"adicionar", "alterar", "excluir"};
  // The clamp keeps the index inside the three verbs: a tipo of 5 would read as 2, "excluir".
  const QString verbo = QString::fromLatin1(verbos[std::clamp(tipo, 0, 2)]);
  const rtl::Variant permite =
      Um(QStringLiteral("SELECT /*PRG #4050*/ PERMITE_EXCLUIR_DISTRIB_FIN FROM KOLVA_RH.FUNCIONARIO WHERE USERNAME = USER"));
  // The general right must be granted explicitly: no employee row for the database user, NULL and
  // 0 all refuse.
  if (permite.isNull() || permite.toFloat() == 0)
    Informa(QStringLiteral("Usuário não possui permissão para ") + verbo + QStringLiteral(" a Distribuição Financeira !"));
  db::TDataSet& t = Titulo();
  const QString situacao = t.FieldByName(QStringLiteral("SITUACAO_APROVACAO")).AsString();
  // The second gate matters only when payment approval is switched on, the title's situation is A
  // or V and its origin isn't P. Any other title is settled by the general right alone.
  if (ConfigKolva(QStringLiteral("APROVACAO_PAGAMENTO")).toInt() != 1 ||
      (situacao != QLatin1String("A") && situacao != QLatin1String("V")) ||
      t.FieldByName(QStringLiteral("ORIGEM")).AsString() == QLatin1String("P"))
    return;
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("SELECT /*PRG #4050*/ ALTERAR_DISTRIBUICAO FROM KOLVA_RH.FUNCIONARIO WHERE USERNAME = USER"));
  q.Open();
  // NULL is read the other way round from the first gate: only an explicit 0 refuses, while a
  // missing row or a NULL lets the user go on.
  if (!q.IsEmpty() && !q.Fields(0).IsNull() && q.Fields(0).AsFloat() == 0)
    Informa(QStringLiteral("Usuário não possui permissão para ") + verbo +
            QStringLiteral(" a Distribuição Financeira de Títulos Aprovados ou Vistados !"));
}

// On a title that is merely being viewed, the click only switches it to editing; the cost window
// opens when the title is already in insert or edit, or its value has changed.
void TF_Titulo_Pagar_Detalhe::b_adicionaClick(ui::TObject*) {
  Verifica_Permissao_Distribuicao(0);
  db::TDataSet& t = Titulo();
  const bool soEdita = t.State() != db::TDataSetState::dsInsert && !ValorMudou(t) && t.State() != db::TDataSetState::dsEdit;
  if (!soEdita && F_Titulo_Pagar_Detalhe_Custo) {
    // The title goes to the database before the line is created. The line carries the title's key,
    // and its default amount comes from Q_Total_Custo, which reads the title's stored value.
    Gravar(t);
    if (Lista->utiliza_devolucao == 1) {
      // Insert() fires AfterInsert, so the key and the default amount are in place before the
      // window is shown.
      Q_Custo_Titulo_Pagar->Insert();
      F_Titulo_Pagar_Detalhe_Custo->MostraModal();
    } else {
      if (!Editando()) t.Edit();
      F_Titulo_Pagar_Detalhe_Custo->NovoRegistro(Q_Custo_Titulo_Pagar);
    }
  }
  // Runs on both paths: a title that was only viewed, or that left edit state when saved, is put
  // back into edit before the controls are refreshed.
  if (t.Active() && !Editando()) t.Edit();
  AtivaDesativaControle();
  desabilita_origem_avulso();
}

void TF_Titulo_Pagar_Detalhe::b_modificaClick(ui::TObject*) {
  Verifica_Permissao_Distribuicao(1);
  // The button's state is tested here because the grid's double click and the popup menu reach
  // this handler without passing through the button.
  if (!b_modifica->Enabled() || !F_Titulo_Pagar_Detalhe_Custo || Q_Custo_Titulo_Pagar->IsEmpty()) return;
  db::TDataSet& t = Titulo();
  // A new title or a changed value is saved first, so that the totals shown with the line are
  // measured against the new value.
  if (t.State() == db::TDataSetState::dsInsert || ValorMudou(t)) {
    Gravar(t);
    Q_Custo_Titulo_Pagar->Edit();
  }
  if (Lista->utiliza_devolucao == 1) {
    Q_Custo_Titulo_Pagar->Edit();
    F_Titulo_Pagar_Detalhe_Custo->MostraModal();
  } else {
    F_Titulo_Pagar_Detalhe_Custo->AlteraRegistro(Q_Custo_Titulo_Pagar);
  }
}

// Whichever way the line is removed, the totals are read again afterwards and the user is told
// what is still missing. The warning follows the totals and blocks nothing.
void TF_Titulo_Pagar_Detalhe::b_excluiClick(ui::TObject*) {
  Verifica_Permissao_Distribuicao(2);
  if (!F_Titulo_Pagar_Detalhe_Custo || Q_Custo_Titulo_Pagar->IsEmpty()) return;
  if (Lista->utiliza_devolucao == 1) ExcluiNaDevolucao(*Q_Custo_Titulo_Pagar);
  else F_Titulo_Pagar_Detalhe_Custo->ExcluiRegistro(Q_Custo_Titulo_Pagar);
  // The totals are reopened here explicitly, so the test below doesn't depend on the deletion
  // having scrolled the grid.
  AbreDoTitulo(*Q_Total_Custo);
  const db::TField& valor = Titulo().FieldByName(QStringLiteral("VALOR"));
  auto falta = [&](double v) {
    ui::MessageDlg(QStringLiteral("Atenção! Faltam ") + rtl::FormatFloat(valor.DisplayFormat.isEmpty() ? QStringLiteral("##,###,##0.00") : valor.DisplayFormat, v) +
                       QStringLiteral(" a serem distribuídos na apuração dos custos!!!"),
                   ui::mtWarning, ui::mbOK);
  };
  // No row means no line is left, so the whole value of the title is missing. Otherwise only a
  // positive rest is reported: with 600 and 400 on a title of 1000, deleting the 400 warns of 400.
  // A rest of zero, or a negative one, stays silent.
  if (Q_Total_Custo->IsEmpty()) falta(Num(valor));
  else if (Num(Q_Total_Custo->FieldByName(QStringLiteral("A_DISTRIBUIR"))) > 0) falta(Num(Q_Total_Custo->FieldByName(QStringLiteral("A_DISTRIBUIR"))));
}

void TF_Titulo_Pagar_Detalhe::Q_Custo_Titulo_PagarAfterOpen(db::TDataSet& d) {
  if (db::TField* f = d.FindField(QStringLiteral("VALOR"))) f->DisplayFormat = QStringLiteral("##,###,##0.00");
  // No line to scroll to: the sums are those of a title with nothing distributed, not the last title's.
  if (d.IsEmpty() && Titulo().Active()) AbreDoTitulo(*Q_Total_Custo);
}

// Each move to another row queries the totals again. The guard is needed because the lines can
// scroll while no title is open.
void TF_Titulo_Pagar_Detalhe::Q_Custo_Titulo_PagarAfterScroll(db::TDataSet&) {
  if (Titulo().Active()) AbreDoTitulo(*Q_Total_Custo);
}

// The one place where the sums reach the screen: the three labels and, when it exists, the cost
// window. Reopening Q_Total_Custo is therefore enough to refresh them all.
void TF_Titulo_Pagar_Detalhe::Q_Total_CustoAfterOpen(db::TDataSet& d) {
  db::TDataSet& t = Titulo();
  const QString mascara = t.Active() ? t.FieldByName(QStringLiteral("MASCARA")).AsString() : QString();
  // The title's own mask decides the format; the fixed two-decimal format is used when the mask is
  // empty or no title is open.
  const QString formato = mascara.isEmpty() ? QStringLiteral("##,###,##0.00") : mascara;
  for (const char* c : {"VALOR_DISTRIBUIDO", "A_DISTRIBUIR"})
    if (db::TField* f = d.FindField(QString::fromLatin1(c))) f->DisplayFormat = formato;
  const double valor = t.Active() ? Num(t.FieldByName(QStringLiteral("VALOR"))) : 0;
  // Without a totals row the whole value is still to be distributed. This value comes from the
  // title on screen, whereas A_DISTRIBUIR in a row was computed from the stored one.
  const double aDistribuir = d.IsEmpty() ? valor : Num(d.FieldByName(QStringLiteral("A_DISTRIBUIR")));
  DBText12->SetMoney(aDistribuir, formato);
  lbValorTitulo->SetMoney(valor, formato);
  // A title with no cost line has nothing distributed yet: 0,00.
  lbDistribuido->SetMoney(d.IsEmpty() ? 0.0 : Num(d.FieldByName(QStringLiteral("VALOR_DISTRIBUIDO"))), formato);
  if (F_Titulo_Pagar_Detalhe_Custo) F_Titulo_Pagar_Detalhe_Custo->MostraADistribuir(aDistribuir, formato);
}

// Prepares a new line in both modes. The key is drawn from the sequence now, not on saving,
// because the later UPDATE and DELETE find the row by it.
void TF_Titulo_Pagar_Detalhe::Q_Custo_Titulo_PagarAfterInsert(db::TDataSet& c) {
  db::TDataSet& t = Titulo();
  c.FieldByName(QStringLiteral("ID_CUSTO_TITULO_PAGAR")).SetAsFloat(ProximaSequencia(QStringLiteral("KOLVA_FIN.SQ_CUSTO_TITULO_PAGAR")));
  c.FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).SetValue(t.FieldValue(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")));
  // Reopened so that lines saved since the last scroll count in the proposed amount. On a title of
  // 1000 with 300 already stored, the new line starts at 700; with no line stored, it starts at
  // the full 1000.
  AbreDoTitulo(*Q_Total_Custo);
  c.FieldByName(QStringLiteral("VALOR"))
      .SetAsFloat(Q_Total_Custo->IsEmpty() ? Num(t.FieldByName(QStringLiteral("VALOR"))) : Num(Q_Total_Custo->FieldByName(QStringLiteral("A_DISTRIBUIR"))));
}

// Refuses a change to the lines of a title that came from an entry invoice. Each early return is a
// case in which the title's own lines may be edited: no invoice, another origin, nothing relevant
// changed, no entry date, or no start date configured.
void TF_Titulo_Pagar_Detalhe::VerificaBloqueioNota(bool mudanca) {
  db::TDataSet& t = Titulo();
  const db::TField& nota = t.FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"));
  if (nota.IsNull() || t.FieldByName(QStringLiteral("ORIGEM")).AsString() != QLatin1String("M") || !mudanca) return;
  db::TQuery q;
  q.SQL.SetText(QStringLiteral(
      " select /*PRG #1754*/ n.origem, n.data_entrada from kolva_mat.nota_entrada n where n.sequencial_nota_entrada = :sequencial_nota_entrada "));
  q.ParamByName(QStringLiteral("sequencial_nota_entrada")).SetValue(nota.Value());
  q.Open();
  // The invoice itself must also have origin M and an entry date; the title's origin alone doesn't
  // lock the lines.
  if (q.IsEmpty() || q.Fields(0).AsString() != QLatin1String("M") || q.Fields(1).IsNull()) return;
  const rtl::Variant desde = ConfigKolva(QStringLiteral("Data_Sistema_Custo_NE"));
  if (desde.isNull()) return;
  // Whole days are compared, so the time of day has no effect, and the start day itself is
  // included. With a start of 45000, an entry at 45000.6 is locked and one at 44999.9 is not.
  if (std::floor(desde.toFloat()) <= std::floor(q.Fields(1).AsDateTime()))
    ui::Erro(QStringLiteral("Operação não permitida ! Para ajustar a Distribuição Financeira de Títulos originados de Notas de Entrada, "
                            "é necessário ajustar a Distribuição Financeira da Nota!"));
}

// The checks run in a fixed order and share the values read here. Two steps also write to the row:
// step 7 may clear the cost object and step 9 sets the history key, so both must happen before the
// post goes on.
void TF_Titulo_Pagar_Detalhe::Q_Custo_Titulo_PagarBeforePost(db::TDataSet& c) {
  db::TDataSet& t = Titulo();
  IJanelaDetalheTitulo* janela = F_Titulo_Pagar_Detalhe_Custo.get();
  const bool unificado = plano_contas_unificado != 0;
  const rtl::Variant empenho = c.FieldValue(QStringLiteral("CODIGO_EMPENHO"));
  const db::TField& objetoCampo = c.FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"));
  const bool temObjeto = !objetoCampo.IsNull();
  // A missing cost object is sent as 0 because step 3 compares it with NVL(EC.CODIGO_OBJETO_CUSTO,
  // 0): a commitment registered without an object then matches a line without one.
  const rtl::Variant objeto = temObjeto ? objetoCampo.Value() : rtl::Variant(0.0);
  const rtl::Variant empresa = t.FieldValue(QStringLiteral("CODIGO_EMPRESA"));
  // Without the cost window this is 0, and the unified checks in steps 1 to 4, which need more
  // than one object, then refuse nothing. It is read before step 7 runs verifica_conta_contabil,
  // so it reflects what the window knew on entry.
  const int objetosConta = janela ? janela->possui_objeto_custo() : 0;
  const Params base = {{QStringLiteral("CODIGO_EMPENHO"), empenho}, {QStringLiteral("CODIGO_EMPRESA"), empresa}};
  Params comObjeto = base;
  comObjeto.push_back({QStringLiteral("CODIGO_OBJETO_CUSTO"), objeto});
  auto junta = [&](bool conta) {
    QString j = JuncaoObjetoUsuario(unificado, conta);
    if (unificado) j.replace(QStringLiteral(" AND E.CODIGO_EMPRESA = :CODIGO_EMPRESA"), QString());
    return j;
  };
  // The parameters must match the placeholders of the SQL they go with: the unified joins know no
  // company, and the object is bound only where its condition is appended.
  auto paramsUnificado = [&](bool objetoTambem) {
    Params p = {{QStringLiteral("CODIGO_EMPENHO"), empenho}};
    if (objetoTambem) p.push_back({QStringLiteral("CODIGO_OBJETO_CUSTO"), objeto});
    return p;
  };
  // This setting skips steps 1 and 2 only; from step 3 on the checks apply to every configuration.
  const bool metodoC = ConfigKolva(QStringLiteral("calculo_faturamento")).toString() == QLatin1String("METODO_C");

  // 1. The commitment must be one the user may reach.
  if (!metodoC) {
    if (!unificado) {
      // The commitment is reached through the cost objects assigned to the database user's
      // employee record: one such object linked to it in this company is enough.
      if (Conta(QStringLiteral("SELECT /*PRG #4044*/ COUNT(*) FROM KOLVA_GER.OBJETO_CUSTO_FUNCIONARIO O, KOLVA_GER.EMPENHO_CONTA E, "
                               "KOLVA_GER.EMPENHO P, KOLVA_RH.FUNCIONARIO F WHERE O.CODIGO_OBJETO_CUSTO = E.CODIGO_OBJETO_CUSTO "
                               "AND E.CODIGO_EMPRESA = :CODIGO_EMPRESA AND E.CODIGO_EMPENHO = P.CODIGO_EMPENHO "
                               "AND O.CODIGO_FUNCIONARIO = F.CODIGO_FUNCIONARIO AND F.USERNAME = USER AND E.CODIGO_EMPENHO = :CODIGO_EMPENHO"),
                base) == 0)
        ui::Advertencia(QStringLiteral("Empenho Inexistente ou não permitido para o usuário!"));
    } else if (Conta(QStringLiteral("SELECT /*PRG #4044*/ COUNT(*)") + junta(false), paramsUnificado(false)) == 0 && objetosConta > 1) {
      // Both conditions must hold: no match and more than one object for the account. With a
      // single object the count may be 0 and the line still goes on. The outer joins also let an
      // active object of the user without any account count as a match.
      ui::Advertencia(QStringLiteral("Conta Contábil Inexistente ou não permitida para o usuário!"));
    }
  }
  // 2. The cost object must be one the user may use.
  if (!metodoC && temObjeto) {
    if (!unificado) {
      // The join already ties object, user, commitment and company together; the appended
      // condition narrows it to the object on the line.
      if (Conta(QStringLiteral("SELECT /*PRG #4044*/ COUNT(*)") + junta(false) + QStringLiteral(" AND O.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO"),
                comObjeto) == 0)
        ui::Advertencia(QStringLiteral("Objeto Custo Inexistente ou não permitido para o usuário!"));
    } else if (Conta(QStringLiteral("SELECT /*PRG #4044*/ COUNT(*)") + junta(true) + QStringLiteral(" AND O.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO"),
                     paramsUnificado(true)) == 0 &&
               objetosConta > 1) {
      // Unlike step 1, the inner joins are used here, so an object that isn't linked to this
      // account no longer passes through NVL.
      ui::Advertencia(QStringLiteral("Objeto Custo não permitido para o usuário ou Objeto de Custo não configurado para a conta, verifique no "
                                     "Plano de Contas Unificado, aba Objeto Custo!"));
    }
  }
  // 3. The commitment and the cost object must belong together.
  if (!unificado) {
    // The pair must exist for the company, and the commitment must be active and of financial type
    // 1. This also runs for a line without a cost object, which is looked up as 0.
    if (Conta(QStringLiteral("SELECT /*PRG #4044*/ COUNT(*) FROM KOLVA_GER.EMPENHO_CONTA EC, KOLVA_GER.EMPENHO E "
                             "WHERE EC.CODIGO_EMPENHO = E.CODIGO_EMPENHO AND E.CODIGO_EMPENHO = :CODIGO_EMPENHO "
                             "AND EC.CODIGO_EMPRESA = :CODIGO_EMPRESA AND NVL(EC.CODIGO_OBJETO_CUSTO, 0) = :CODIGO_OBJETO_CUSTO "
                             "AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1"),
              comObjeto) == 0)
      ui::Advertencia(QStringLiteral("Empenho não cadastrado ou não permitido para o objeto de custo!"));
  } else if (Conta(QStringLiteral("SELECT /*PRG #4044*/ COUNT(*) FROM KOLVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO O, KOLVA_FIS.CONTA_CONTABIL C "
                                  "WHERE C.CODIGO_CONTA_CONTABIL = O.CODIGO_CONTA_CONTABIL AND O.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO "
                                  "AND C.CONTA = TO_CHAR(:CODIGO_EMPENHO)"),
                   paramsUnificado(true)) == 0 &&
             objetosConta > 1) {
    // There is no NVL on this side, so a line without an object looks for object code 0. If none
    // is registered the count is 0, and the message appears when the account has two or more
    // objects.
    ui::Advertencia(QStringLiteral("Conta Contábil não cadastrada ou não permitida para o objeto de custo!"));
  }
  // 4. Again the cost object, without the account.
  if (temObjeto) {
    // Catches what step 2 left out when the METODO_C setting skipped it. In the unified chart it
    // uses the outer joins, so an object without an account is accepted here. The test on
    // objetosConta belongs to the unified branch only.
    const bool falta = !unificado
                           ? Conta(QStringLiteral("SELECT /*PRG #4044*/ COUNT(*)") + junta(false) +
                                       QStringLiteral(" AND O.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO"),
                                   comObjeto) == 0
                           : Conta(QStringLiteral("SELECT /*PRG #4044*/ COUNT(*)") + junta(false) +
                                       QStringLiteral(" AND O.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO"),
                                   paramsUnificado(true)) == 0 &&
                                 objetosConta > 1;
    if (falta) ui::Advertencia(QStringLiteral("Objeto Custo não cadastrado ou não permitido para o usuário!"));
  }
  // 5. A commitment of expenses or of non-operating items.
  if (Conta(QStringLiteral("SELECT /*PRG #4044*/ COUNT(*) FROM KOLVA_GER.EMPENHO E, KOLVA_GER.GRUPO_EMPENHO G "
                           "WHERE G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO AND E.CODIGO_EMPENHO = :CODIGO_EMPENHO AND G.TIPO IN ('D', 'I')"),
            {{QStringLiteral("CODIGO_EMPENHO"), empenho}}) == 0)
    ui::Erro(QStringLiteral("O empenho deve pertencer a um grupo de empenho do tipo 'Despesas' ou 'Não Operacionais' !"));
  // 6. The shortest term of the due date.
  {
    db::TQuery q;
    // Both dates are truncated, so the term is counted in whole days from issue to due date. This
    // general limit is looked up by CODIGO_EMPRESA_LOCAL, the commitment's own limit below by
    // CODIGO_EMPRESA.
    q.SQL.SetText(QStringLiteral("SELECT /*PRG #4044*/ NVL(dias_minimo_vencimento, 0), (trunc(:data_vencimento) - trunc(:data_emissao)) dias "
                                 "FROM KOLVA_FIN.PARAMETROS WHERE codigo_empresa = :codigo_empresa"));
    q.ParamByName(QStringLiteral("data_vencimento")).SetValue(t.FieldValue(QStringLiteral("DATA_VENCIMENTO")));
    q.ParamByName(QStringLiteral("data_emissao")).SetValue(t.FieldValue(QStringLiteral("DATA_EMISSAO")));
    q.ParamByName(QStringLiteral("codigo_empresa")).SetValue(t.FieldValue(QStringLiteral("CODIGO_EMPRESA_LOCAL")));
    q.Open();
    const bool liquidado = !t.FieldByName(QStringLiteral("DATA_BAIXA")).IsNull();
    // A title that has a settlement date, or a company without parameters, starts with limit 0,
    // which means no check.
    double limite = q.IsEmpty() || liquidado ? 0 : q.Fields(0).AsFloat();
    const double dias = q.IsEmpty() ? 0 : q.Fields(1).AsFloat();
    const rtl::Variant porEmpenho = Um(QStringLiteral("SELECT /*PRG #4044*/ nvl(min(e.dias_minimo_vencimento),-1) FROM KOLVA_FIN.PARAMETROS_EMPENHO e, "
                                                      "KOLVA_FIN.PARAMETROS p WHERE e.codigo_empenho = :codigo_empenho "
                                                      "AND p.codigo_empresa = :codigo_empresa AND p.id_parametro = e.id_parametro"),
                                       {{QStringLiteral("codigo_empenho"), empenho}, {QStringLiteral("codigo_empresa"), empresa}});
    // The -1 from the query means that the commitment has no limit of its own. Any value from 0 up
    // replaces the general limit, also for a settled title: with a general 10, a commitment's 5
    // and a term of 7 days the line passes, and a commitment's 0 switches the check off.
    if (!porEmpenho.isNull() && porEmpenho.toFloat() >= 0) limite = porEmpenho.toFloat();
    // A term equal to the limit passes: 10 days against 10 raises nothing, 9 days goes on to look
    // for a release.
    if (limite > 0 && dias < limite) {
      db::TQuery l;
      l.SQL.SetText(QStringLiteral("SELECT /*PRG #4044*/ KOLVA_FIN.PKG_TITULO_PAGAR.LiberacaoVencimentoPagar(:empresa, :fornecedor, :numero, "
                                   "UPPER(TRIM(USER)), :vencimento) FROM DUAL"));
      l.ParamByName(QStringLiteral("empresa")).SetValue(empresa);
      l.ParamByName(QStringLiteral("fornecedor")).SetValue(t.FieldValue(QStringLiteral("CODIGO_FORNECEDOR")));
      l.ParamByName(QStringLiteral("numero")).SetValue(t.FieldValue(QStringLiteral("NUMERO_TITULO")));
      l.ParamByName(QStringLiteral("vencimento")).SetValue(t.FieldValue(QStringLiteral("DATA_VENCIMENTO")));
      l.Open();
      // The server function can release this due date for this user, supplier and title number. No
      // row, NULL or 0 means no release, and Informa() then aborts the post.
      if (l.IsEmpty() || l.Fields(0).IsNull() || l.Fields(0).AsFloat() == 0)
        Informa(QStringLiteral("O prazo de vencimento deve ser maior que ") + rtl::FloatToStr(limite) + QStringLiteral(" dias!"));
    }
  }
  // 7. The ledger account of the unified chart.
  if (janela && janela->plano_contas_unificado() == 1) {
    // Must come first: possui_objeto_custo(), codigo_conta_contabil() and possui_centro_custo()
    // below are read as the facts of the commitment just checked.
    janela->verifica_conta_contabil(empenho);
    // The object is taken from the row and not from the 0 used above. An empty object compares as
    // NULL, matches nothing and is refused, so an account with cost objects demands an active one
    // that is linked to it.
    if (janela->possui_objeto_custo() >= 1 &&
        Conta(QStringLiteral("SELECT /*PRG #1754*/ COUNT(*) FROM KOLVA_GER.OBJETO_CUSTO O WHERE O.ATIVO = 1 "
                             "AND EXISTS (SELECT 1 FROM kolva_fis.conta_contabil_objeto_custo X WHERE X.codigo_conta_contabil = :conta "
                             "AND X.codigo_objeto_custo = O.CODIGO_OBJETO_CUSTO) AND O.CODIGO_OBJETO_CUSTO = :objeto"),
              {{QStringLiteral("conta"), janela->codigo_conta_contabil()}, {QStringLiteral("objeto"), c.FieldValue(QStringLiteral("CODIGO_OBJETO_CUSTO"))}}) == 0)
      ui::Erro(QStringLiteral("Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "));
    // An account without a cost centre stores the line without an object. Clearing it only now
    // lets the earlier checks see what was entered, while step 8 sees the cleared field: an edited
    // line that had an object counts as changed.
    if (janela->possui_centro_custo() == 0) c.FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).Clear();
    // The account must belong to the company or to one of its branches, have no child accounts,
    // and match an active financial commitment of group type D or I. :CODIGO_EMPRESA occurs twice
    // and is bound once from base.
    if (!empenho.isNull() &&
        Conta(QStringLiteral("SELECT /*PRG #4044*/ COUNT(*) FROM KOLVA_GER.EMPENHO E INNER JOIN KOLVA_GER.GRUPO_EMPENHO G ON G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO "
                             "INNER JOIN KOLVA_FIS.CONTA_CONTABIL C ON C.CONTA = TO_CHAR(E.CODIGO_EMPENHO) "
                             "WHERE E.CODIGO_EMPENHO = :CODIGO_EMPENHO AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1 AND G.TIPO IN ('D', 'I') "
                             "AND (C.CODIGO_EMPRESA = :CODIGO_EMPRESA OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA_FILIAL FROM KOLVA_FIS.FILIAL F "
                             "WHERE F.CODIGO_EMPRESA = :CODIGO_EMPRESA)) AND KOLVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(C.CODIGO_CONTA_CONTABIL) = 0"),
              base) == 0)
      ui::Erro(QStringLiteral("Conta Contábil inválida ou não visível no Módulo Financeiro! É necessário configurá-la no cadastro de Plano de Contas! "));
  }
  // 8. The lines of an invoice title follow the invoice.
  bool mudanca = c.State() == db::TDataSetState::dsInsert;
  // On an edited line only the commitment and the cost object count; a new amount alone doesn't
  // trigger the invoice lock. Going from NULL to a code, or back, is a change, as is 10 to 11.
  if (c.State() == db::TDataSetState::dsEdit)
    for (const char* campo : {"CODIGO_EMPENHO", "CODIGO_OBJETO_CUSTO"}) {
      const db::TField& f = c.FieldByName(QString::fromLatin1(campo));
      const rtl::Variant antigo = f.OldValue(), novo = f.Value();
      if (antigo.isNull() != novo.isNull() || (!novo.isNull() && antigo.toFloat() != novo.toFloat())) mudanca = true;
    }
  VerificaBloqueioNota(mudanca);
  // 9. The history's key from its code.
  const db::TField& historico = c.FieldByName(QStringLiteral("CODIGO_HISTORICO"));
  // Only ID_HISTORICO is stored; the code the user types is a joined column the update object
  // doesn't write. An empty code clears the key, otherwise the old history would stay on the line.
  c.FieldByName(QStringLiteral("ID_HISTORICO"))
      .SetValue(historico.IsNull() ? rtl::Variant()
                                   : BuscaValor(QStringLiteral("KOLVA_FIS.HISTORICO"), QStringLiteral("ID_HISTORICO"),
                                                QStringLiteral("CODIGO_HISTORICO"), QString(), historico.Value()));
}

// A deletion counts as a change whatever the line holds, so the lock is tested with true.
void TF_Titulo_Pagar_Detalhe::Q_Custo_Titulo_PagarBeforeDelete(db::TDataSet&) { VerificaBloqueioNota(true); }

// The dataset is no longer empty after a post, so the generation goes on only if the title's value
// has changed too.
void TF_Titulo_Pagar_Detalhe::Q_Custo_Titulo_PagarAfterPost(db::TDataSet&) { GeraCustoTituloPagar(); }

// Wraps corpo in an anonymous block, so corpo must be complete statements ending in a semicolon.
// The COMMIT sits after it in the same block: an error raised by corpo leaves the block before the
// commit is reached.
void TF_Titulo_Pagar_Detalhe::ExecutaBlocoServidor(const QString& corpo, const Params& params) {
  // A merchandise return keeps its own transaction open: its commit is the return's.
  const bool semCommit = Lista->utiliza_devolucao == 1;
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("BEGIN \n  ") + corpo + (semCommit ? QString() : QStringLiteral("\n  COMMIT; ")) + QStringLiteral("\nEND; "));
  for (const auto& [n, v] : params) q.ParamByName(n).SetValue(v);
  q.ExecSQL();
}

// Has the server generate the title's cost lines from its entry invoice, then reloads them. It
// returns quietly when there is no invoice, when lines exist and the value is unchanged, or when
// the title was issued before the configured start date.
void TF_Titulo_Pagar_Detalhe::GeraCustoTituloPagar() {
  db::TDataSet& t = Titulo();
  // Moving the focus comes before any field is read, because a data-aware control hands its typed
  // text to the field when it is left.
  if (DBEdit7->Focused() && dbMultaPerc->CanFocus()) dbMultaPerc->SetFocus();
  if (!t.Active() || (t.IsEmpty() && !Editando())) return;
  const db::TField& nota = t.FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"));
  if (nota.IsNull()) return;
  // A closed lines dataset counts as empty, so the generation isn't skipped just because the lines
  // haven't been loaded yet.
  if (!(Q_Custo_Titulo_Pagar->Active() ? Q_Custo_Titulo_Pagar->IsEmpty() : true) && !ValorMudou(t)) return;
  const rtl::Variant desde = ConfigKolva(QStringLiteral("Data_Sistema_Custo_NE"));
  const db::TField& emissao = t.FieldByName(QStringLiteral("DATA_EMISSAO"));
  // The start date is compared by whole days with the title's issue date, whereas
  // VerificaBloqueioNota compares it with the invoice's entry date. A title issued on the start
  // day is included.
  if (desde.isNull() || emissao.IsNull() || std::floor(desde.toFloat()) > std::floor(emissao.AsDateTime())) return;
  // The server procedure receives two keys and the due date but no amount, so a value changed on
  // screen has to be in the table before the call.
  if (t.State() == db::TDataSetState::dsEdit) {
    db::TQuery u;
    u.SQL.SetText(QStringLiteral("UPDATE KOLVA_FIN.TITULO_PAGAR SET VALOR = :VALOR WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR"));
    u.ParamByName(QStringLiteral("VALOR")).SetValue(t.FieldValue(QStringLiteral("VALOR")));
    u.ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).SetValue(t.FieldValue(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")));
    u.ExecSQL();
    Gravar(t);
  }
  const QString vencimento = DBDateEdit3->Text().trimmed();
  rtl::Variant data;
  // The date comes from the control's text. An empty date mask such as "/  /" has no digit and
  // must not reach StrToDate; data stays null and the procedure receives NULL.
  if (!vencimento.isEmpty() && vencimento.contains(QRegularExpression(QStringLiteral("\\d")))) data = rtl::Variant(rtl::StrToDate(vencimento));
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("BEGIN \n  KOLVA_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_TITULO_PAGAR(:SEQUENCIAL_NOTA_ENTRADA,:SEQUENCIAL_TITULO_PAGAR,:DATA_VENCIMENTO); ") +
                (Lista->utiliza_devolucao == 1 ? QString() : QStringLiteral("\n  COMMIT; ")) + QStringLiteral("\nEND; "));
  q.ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).SetValue(nota.Value());
  q.ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).SetValue(t.FieldValue(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")));
  if (data.isNull()) q.ParamByName(QStringLiteral("DATA_VENCIMENTO")).SetValue(rtl::Variant());
  else q.ParamByName(QStringLiteral("DATA_VENCIMENTO")).SetAsDateTime(data.toFloat());
  q.ExecSQL();
  // The lines were written on the server, so the dataset must be reopened to show them; that also
  // refreshes the totals.
  AbreDoTitulo(*Q_Custo_Titulo_Pagar);
}

void TF_Titulo_Pagar_Detalhe::Verifica_Rateio() { Verifica_Rateio(false); }

// Demands that the stored lines add up to the title's value. It passes without a query for the sum
// when the value is 0 or when the title's species doesn't make the distribution mandatory.
void TF_Titulo_Pagar_Detalhe::Verifica_Rateio(bool aoFechar) {
  db::TDataSet& t = Titulo();
  if (!AtivaOuDesativa || !t.Active() || (t.IsEmpty() && !Editando())) return;
  const double valor = Num(t.FieldByName(QStringLiteral("VALOR")));
  if (valor == 0) return;
  const rtl::Variant obrigatorio = BuscaValor(QStringLiteral("KOLVA_FIN.ESPECIE_TITULO"), QStringLiteral("obrigatorio_rateio_custo_pagar"),
                                              QStringLiteral("Codigo_especie"), QString(), t.FieldValue(QStringLiteral("CODIGO_ESPECIE")));
  if (obrigatorio.isNull() || obrigatorio.toInt() != 1) return;
  const QString formato = QStringLiteral("##,###,###,##0.00");
  const QString v = rtl::FormatFloat(formato, valor);
  // The sum is read from the table, so only saved lines count. With no line it is NULL and is
  // treated as 0, which fails for a title that must be distributed.
  const rtl::Variant soma = Um(QStringLiteral("SELECT /*PRG #4044*/ SUM(VALOR) TOTAL FROM KOLVA_FIN.CUSTO_TITULO_PAGAR "
                                              " WHERE SEQUENCIAL_TITULO_PAGAR = :sequencial_titulo "),
                               {{QStringLiteral("sequencial_titulo"), t.FieldValue(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))}});
  const QString total = rtl::FormatFloat(formato, soma.isNull() ? 0.0 : soma.toFloat());
  // The formatted texts are compared, not the doubles, so the test works at two decimals: a sum of
  // 99.9999999 and a value of 100 give the same text, while 99.99 is refused.
  if (total == v) return;
  // The callback and the return to edit must precede the message, because ui::Erro doesn't come
  // back: the user is left with a title that can be corrected.
  if (aoRecusarRateio) aoRecusarRateio();
  if (!Editando()) t.Edit();
  const QString diferenca = QStringLiteral("O total do rateio custo ( ") + total + QStringLiteral(" ) não confere com o \r\nvalor do título ( ") +
                            v + QStringLiteral(" ) !");
  // This call leaves the method, so the longer message below is reached only on closing. There the
  // sentence is embedded in another one, hence its first letter is lowered: "O total" becomes "o
  // total".
  if (!aoFechar) ui::Erro(diferenca);
  // Closing: what was saved stays saved; the window waits on the distribution.
  ui::Erro(QStringLiteral("O título está gravado, mas ") + diferenca.left(1).toLower() + diferenca.mid(1) +
           QStringLiteral("\r\nDistribua o valor na aba \"Distribuição Financeira\" até que o total confira: só então a janela pode ser fechada."));
}

void TF_Titulo_Pagar_Detalhe::SpeedButton4Click(ui::TObject*) {
  if (Edit2->CanFocus()) Edit2->SetFocus();
  rtl::Variant escolhido;
  F_PesquisaGlobal5->Open(QStringLiteral("SELECT /*PRG #4044*/ id_tabela_rateio \"Tabela\", descricao \"Descrição\" FROM KOLVA_GER.TABELA_RATEIO"), 1,
                          escolhido, QString(), pgWordSearch);
  // A search closed without a choice leaves the code and its description as they were.
  if (escolhido.isNull()) return;
  Edit2->SetText(escolhido.toString());
  // Setting the text from code isn't leaving the field, so the description is refreshed by a
  // direct call.
  Edit2Exit(Edit2);
}

// An empty or unknown code clears the label, so it can't keep showing the description of an
// earlier table.
void TF_Titulo_Pagar_Detalhe::Edit2Exit(ui::TObject*) {
  const QString id = Edit2->Text().trimmed();
  const rtl::Variant descricao = id.isEmpty() ? rtl::Variant()
                                              : BuscaValor(QStringLiteral("KOLVA_GER.TABELA_RATEIO"), QStringLiteral("DESCRICAO"),
                                                           QStringLiteral("ID_TABELA_RATEIO"), QString(), rtl::Variant(id));
  Label44->SetCaption(descricao.isNull() ? QString() : descricao.toString());
}

void TF_Titulo_Pagar_Detalhe::SpeedButton5Click(ui::TObject*) {
  db::TDataSet& t = Titulo();
  // The server procedure gets only the keys of table and title, so a new title or a changed value
  // has to be stored first. A title in edit is saved as well, unless it already has a settlement
  // date.
  const bool salvar = t.State() == db::TDataSetState::dsInsert || ValorMudou(t) ||
                      (t.State() == db::TDataSetState::dsEdit && t.FieldByName(QStringLiteral("DATA_BAIXA")).IsNull());
  if (salvar) {
    if (Lista->utiliza_devolucao == 1) Gravar(t);
    else Grava();
    if (!Editando()) t.Edit();
  }
  const QString id = Edit2->Text().trimmed();
  // The table code is tested only after saving, so without a code the click still stores the
  // title.
  if (id.isEmpty()) return;
  // The question below quotes Label44, so the label is brought into line with the code now in the
  // field.
  Edit2Exit(Edit2);
  if (ui::MessageDlg(QStringLiteral("Deseja incluir a Distribuição Financeira com base na Tabela ") + Label44->Caption() + QStringLiteral("?"),
                     ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
    return;
  // The code is converted before the block is sent, so text that isn't a number fails without
  // reaching the server. ExecutaBlocoServidor decides whether the insertion is committed at once.
  ExecutaBlocoServidor(QStringLiteral("KOLVA_GER.PKG_TABELA_RATEIO_ITEM.INCLUIR_CUSTO_TITULO_PAGAR(:ID_TABELA_RATEIO, :SEQUENCIAL_TITULO_PAGAR); "),
                       {{QStringLiteral("ID_TABELA_RATEIO"), rtl::Variant(rtl::StrToFloat(id))},
                        {QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), t.FieldValue(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))}});
  // Shows the lines the procedure has inserted and, through AfterOpen or AfterScroll, the new
  // totals.
  AbreDoTitulo(*Q_Custo_Titulo_Pagar);
}
