// What the receipt windows of a settlement do alike.
#include "receivables/u_recebimento_comum.h"

#include <QHBoxLayout>
#include <QStringList>

#include "core/c_detailgrid.h"
#include "core/f_pesquisaglobal.h"
#include "core/u_kolva.h"
#include "platform/db/adapter/decimal.h"
#include "platform/db/database.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/dialogs.h"
#include "receivables/u_recebimento_titulo.h"

namespace recebimento {

// Small helpers shared by the receipt windows, with F_Recebimento_Titulo supplying the database,
// the settlement key and the kind of settlement. Amounts pass through Numero, which turns null
// into zero, so sums and totals need no null tests of their own. Saving works in two stages: rows
// are applied from the query's cache inside a transaction, and that transaction is committed
// elsewhere, except in EliminaGravados, which commits its own. Checks that refuse, such as
// ConfereTotais and ValidaConta, leave through rtl::Abort, so the caller's next lines run only
// when the check passed.
double Numero(const db::TField& f) { return f.IsNull() ? 0.0 : f.AsFloat(); }

double PercentualCentavos(double valor, double percentual) {
  using db::adapter::DecimalOf;
  // The product and the division stay decimal and rounding happens once, at the end: 10.10 at 2.5
  // % gives 0.2525 and then 0.25.
  return db::adapter::DecimalToDouble(db::adapter::RoundDecimal(DecimalOf(valor) * DecimalOf(percentual) / 100, 2));
}

bool Config1(const char* campo) {
  const rtl::Variant v = ConfigKolva(QString::fromLatin1(campo));
  // A null setting counts as off, and so does a number other than 1.
  return !v.isNull() && v.toInt() == 1;
}

void Editavel(ui::TControl* c, bool sim) {
  c->SetReadOnly(!sim);
  c->SetColor(sim ? ui::clWindow : ui::clBtnFace);
}

bool EmEdicao(const db::TDataSet* d) {
  return d && (d->State() == db::TDataSetState::dsInsert || d->State() == db::TDataSetState::dsEdit);
}

db::TDatabase& Base() { return F_Recebimento_Titulo->Q_Recebimento_Titulo->Database(); }

void IniciaTransacao() {
  // Joins a transaction that is already open, so the work of several windows can be committed or
  // rolled back together.
  if (!Base().InTransaction()) Base().StartTransaction();
}

double Soma(db::TQuery& q, const char* campo) {
  double total = 0;
  if (!q.Active()) return 0;
  const db::TBookmark b = q.GetBookmark();
  // The loop moves the query's own cursor, so bound controls are switched off meanwhile and the
  // bookmark brings the row back.
  q.DisableControls();
  for (q.First(); !q.Eof(); q.Next()) total += Numero(q.FieldByName(QString::fromLatin1(campo)));
  if (b && q.BookmarkValid(b)) q.GotoBookmark(b);
  q.EnableControls();
  return total;
}

double AbreTotal(db::TQuery& total, ui::TLabel* rotulo) {
  // Closed first so that reopening runs the query again with the present settlement key.
  total.Close();
  total.ParamByName(QStringLiteral("liquidacao")).SetAsFloat(F_Recebimento_Titulo->id_liquidacao);
  total.Open();
  // Covers both a result without rows and a null total in the row.
  const double valor = total.IsEmpty() ? 0.0 : Numero(total.Fields(0));
  rotulo->SetMoney(valor);
  return valor;
}

void ExcluiAplica(db::TQuery& q) {
  q.Delete();
  try {
    // Delete only removes the row from the cache; this sends it to the database. CommitUpdates
    // then clears the pending change but does not commit the transaction.
    q.ApplyUpdates();
  } catch (...) {
    q.CancelUpdates();
    throw;
  }
  q.CommitUpdates();
}

void ConfereTotais(double recebido, double pago, const QString& mensagem) {
  // Comparing the formatted texts ignores differences below a cent: 10.004 and 10.00 both read
  // 10.00 and pass, while 10.006 reads 10.01 and is refused.
  if (rtl::FormatFloat(QStringLiteral(",##0.00"), recebido) == rtl::FormatFloat(QStringLiteral(",##0.00"), pago)) return;
  ui::MessageDlg(mensagem, ui::mtWarning, ui::mbOK);
  rtl::Abort();
}

rtl::Variant EscolhaNaLista(const QString& sql, int resultado, bool porPalavra) {
  F_PesquisaGlobal->Query.Close();
  F_PesquisaGlobal->Query.SQL.SetText(sql);
  F_PesquisaGlobal->ResultField = resultado;
  F_PesquisaGlobal->WordSearch = porPalavra;
  rtl::Variant escolha;
  F_PesquisaGlobal->Open(escolha);
  return escolha;
}

void GravaNaTransacao(TF_DetailGrid2& detalhe) {
  // The exit check comes before the transaction and the post, so an exception raised there leaves
  // neither behind.
  detalhe.ExecutaOnExit();
  db::TQuery& t = *detalhe.MainTable;
  db::TDatabase& base = t.Database();
  if (!base.InTransaction()) base.StartTransaction();
  t.Post();
  try {
    t.ApplyUpdates();
  } catch (...) {
    // Post has already ended the editing, so the row is reopened for the user to correct before
    // the error goes on.
    detalhe.Altera();
    throw;
  }
  t.CommitUpdates();
}

void EliminaGravados(QList<double>& chaves, const QString& inicio, const QString& fim) {
  if (chaves.isEmpty()) return;
  QStringList lista;
  // Goes through an integer because QString::number on a double keeps six digits by default:
  // 12345678 would become 1.23457e+07.
  for (double k : chaves) lista << QString::number(static_cast<long long>(k));
  Base().StartTransaction();
  try {
    db::TQuery del;
    del.SQL.SetText(inicio + lista.join(QLatin1Char(',')) + fim);
    del.ExecSQL();
    Base().Commit();
  } catch (...) {
    if (Base().InTransaction()) Base().Rollback();
    // Leaves before the list is cleared, so the keys are still there for another try.
    throw;
  }
  chaves.clear();
}

void LinhaDaConta(QWidget* pai, int x, int y, int largura, ui::TLabel*& nome, ui::TLabel*& banco, ui::TLabel*& nomeBanco,
                  ui::TLabel*& agencia, ui::TLabel*& nomeAgencia) {
  auto* painel = new ui::TPanel(pai, QStringLiteral("pnlConta"));
  painel->setFrameShape(QFrame::NoFrame);
  painel->SetBounds(x, y, largura, 20);
  auto* linha = new QHBoxLayout(painel);
  linha->setContentsMargins(0, 0, 0, 0);
  linha->setSpacing(12);
  for (auto [rotulo, n] : {std::pair{&nome, "Label_NomeConta"}, {&banco, "Label_Banco"}, {&nomeBanco, "Label_NomeBanco"},
                           {&agencia, "Label_Agencia"}, {&nomeAgencia, "Label_NomeAgencia"}}) {
    *rotulo = new ui::TLabel(painel, QString::fromLatin1(n), QString());
    linha->addWidget(*rotulo);
  }
  linha->addStretch(1);
}

void ValidaConta(const TContaCorrente& conta, const char* programa, bool avisa, double& seq_conta) {
  // Read once, because the company clause and its parameter must be present or absent together.
  const bool local = Config1("utiliza_empresa_local");
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("SELECT /*PRG# ") + QString::fromLatin1(programa) + QStringLiteral(
      "*/ c.sequencial_conta_corrente, c.nome, b.codigo_banco, a.codigo_agencia, b.nome nome_banco,\n"
      "       a.nome nome_agencia\n"
      "  FROM kolva_fin.conta_corrente c, kolva_fin.agencia a, kolva_fin.banco b\n"
      " WHERE a.sequencial_agencia = c.sequencial_agencia\n   AND b.codigo_banco = a.codigo_banco\n"
      "   AND c.numero_conta = :numero\n  and C.Ativa = 'S' "));
  if (local)
    q.SQL.Add(QStringLiteral("  AND (    (c.codigo_empresa = :codigo_empresa)  OR (c.codigo_empresa IN (SELECT e.codigo_empresa "
                             "FROM kolva_fis.filial e WHERE e.codigo_empresa_filial = :codigo_empresa))) "));
  q.SQL.Add(QStringLiteral("  AND kolva_fin.pkg_tipo_baixa.permissao_conta_corrente(:tipo_baixa, c.sequencial_conta_corrente) = 1"));
  q.ParamByName(QStringLiteral("numero")).SetAsString(conta.numero->Text().trimmed());
  if (local) q.ParamByName(QStringLiteral("codigo_empresa")).SetAsFloat(F_Recebimento_Titulo->Estabelecimento());
  q.ParamByName(QStringLiteral("tipo_baixa")).SetAsInteger(F_Recebimento_Titulo->Edit3->Text().trimmed().toInt());
  q.Open();
  if (q.IsEmpty()) {
    // Zeroed before the message and the abort, so the caller does not keep the key of an earlier
    // account.
    seq_conta = 0;
    for (ui::TLabel* l : {conta.nome, conta.banco, conta.agencia, conta.nomeBanco, conta.nomeAgencia}) l->SetCaption(QString());
    if (avisa) ui::MessageDlg(QStringLiteral("Número de Conta Corrente Inválido !"), ui::mtError, ui::mbOK);
    if (conta.numero->CanFocus()) conta.numero->SetFocus();
    rtl::Abort();
  }
  // The positions follow the SELECT list: both codes (2 and 3) come before both names (4 and 5).
  seq_conta = q.Fields(0).AsFloat();
  conta.nome->SetCaption(q.Fields(1).AsString());
  conta.banco->SetCaption(q.Fields(2).AsString());
  conta.agencia->SetCaption(q.Fields(3).AsString());
  conta.nomeBanco->SetCaption(q.Fields(4).AsString());
  conta.nomeAgencia->SetCaption(q.Fields(5).AsString());
}

}  // namespace recebimento
