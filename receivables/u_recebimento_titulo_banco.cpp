// The receipt by bank.
#include "receivables/u_recebimento_titulo_banco.h"

#include "core/u_kolva.h"
#include "core/u_kolva_mensagens.h"
#include "platform/db/database.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/anchors.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "receivables/u_recebimento_comum.h"
#include "receivables/u_recebimento_titulo.h"
#include "receivables/u_recebimento_titulo_banco_detalhe.h"

// Books the chosen receivable titles as one bank movement with a receipt row for each. The rows
// live in Q_Recebimento_Titulo of the settlement window, so that window must exist before this one
// is shown; the grid displays them and the detail window changes or drops them. FormShow loads the
// defaults of the settlement type, and the exit handlers keep the account key, the history text
// and the species in step with what is typed. B_OKClick repeats the checks, then writes movement
// and receipts in one transaction, which FormClose rolls back if it is still open.
TF_Recebimento_Titulo_Banco* F_Recebimento_Titulo_Banco = nullptr;

using namespace recebimento;

// Builds the controls and wires their handlers; no data is read here. Defaults, enabled states and
// the total wait for FormShow, since they depend on operacao and on the settlement being received.
TF_Recebimento_Titulo_Banco::TF_Recebimento_Titulo_Banco(ui::TComponent* AOwner)
    : TFilter(AOwner, QStringLiteral("F_Recebimento_Titulo_Banco")) {
  SetCaption(QStringLiteral("Recebimento Título"));
  resize(860, 480);
  B_OK->SetBounds(8, 440, 80, 30);
  B_Cancela->SetBounds(96, 440, 80, 30);
  auto rotulo = [this](const QString& t, int x, int y, int w = 90, const QString& nome = QString()) {
    auto* l = new ui::TLabel(this, nome, t);
    l->SetBounds(x, y, w, 16);
    return l;
  };
  rotulo(QStringLiteral("Conta"), 8, 8);
  Edit3 = new ui::TEdit(this, QStringLiteral("Edit3"));
  Edit3->SetBounds(8, 26, 120, 24);
  Edit3->OnExit = [this](ui::TObject* s) { Edit3Exit(s); };
  b_conta = new ui::TSpeedButton(this, QStringLiteral("b_conta"));
  b_conta->SetCaption(QStringLiteral("..."));
  b_conta->SetBounds(130, 26, 24, 24);
  // Fills the five account label pointers, which are null until this call. Edit3Exit hands the
  // same labels to ValidaConta, so they must exist before the account field can be left.
  LinhaDaConta(this, 160, 28, 690, Label_NomeConta, Label_Banco, Label_NomeBanco, Label_Agencia, Label_NomeAgencia);
  rotulo(QStringLiteral("Histórico"), 8, 56);
  Edit5 = new ui::TEdit(this, QStringLiteral("Edit5"));
  Edit5->SetBounds(8, 74, 60, 24);
  Edit5->OnExit = [this](ui::TObject* s) { Edit5Exit(s); };
  b_historico = new ui::TSpeedButton(this, QStringLiteral("b_historico"));
  b_historico->SetCaption(QStringLiteral("..."));
  b_historico->SetBounds(70, 74, 24, 24);
  Label_Historico = rotulo(QString(), 100, 78, 260, QStringLiteral("Label_Historico"));
  rotulo(QStringLiteral("Espécie"), 370, 56);
  Edit6 = new ui::TEdit(this, QStringLiteral("Edit6"));
  Edit6->SetBounds(370, 74, 60, 24);
  b_especie = new ui::TSpeedButton(this, QStringLiteral("b_especie"));
  b_especie->SetCaption(QStringLiteral("..."));
  b_especie->SetBounds(432, 74, 24, 24);
  rotulo(QStringLiteral("Documento"), 8, 104);
  Edit7 = new ui::TEdit(this, QStringLiteral("Edit7"));
  Edit7->SetBounds(8, 122, 160, 24);
  Edit7->OnExit = [this](ui::TObject* s) { Edit7Exit(s); };
  rotulo(QStringLiteral("Data"), 180, 104);
  DateEdit1 = new ui::TDateEdit(this, QStringLiteral("DateEdit1"));
  DateEdit1->SetBounds(180, 122, 100, 24);
  // The total right-aligned under its caption, as a column of values.
  Label9 = rotulo(QString(), 300, 126, 120, QStringLiteral("Label9"));
  Label9->SetAlignment(ui::taRightJustify);
  auto* total = new ui::TLabel(this);
  total->SetAlignment(ui::taRightJustify);
  total->SetBounds(300, 104, 120, 16);
  total->SetCaption(QStringLiteral("Total"));
  Label14 = rotulo(QString(), 430, 126, 200, QStringLiteral("Label14"));

  auto* grupo = new ui::TGroupBox(this, QStringLiteral("GroupBox1"), QStringLiteral("Títulos Selecionados"));
  grupo->SetBounds(8, 156, 684, 276);
  DBGrid1 = new ui::TDBGrid(grupo, QStringLiteral("DBGrid1"));
  DBGrid1->SetBounds(8, 20, 580, 248);
  // Read-only because an amount typed straight into the grid would bypass the detail window, where
  // gross and net are recalculated from each other.
  DBGrid1->SetReadOnly(true);
  // The data source belongs to the settlement window. If that window does not exist yet, the grid
  // stays unbound, and nothing later in this class binds it.
  if (F_Recebimento_Titulo) DBGrid1->SetDataSource(F_Recebimento_Titulo->DS_Recebimento_Titulo);
  auto& cols = DBGrid1->Columns();
  cols.Add(QStringLiteral("CODIGO_ESPECIE"), QStringLiteral("Espécie"), 50);
  cols.Add(QStringLiteral("NUMERO_TITULO"), QStringLiteral("Título"), 110);
  cols.Add(QStringLiteral("VALOR_BRUTO"), QStringLiteral("Bruto"), 90);
  cols.Add(QStringLiteral("ACRESCIMOS"), QStringLiteral("Acréscimos"), 90);
  cols.Add(QStringLiteral("DESCONTOS"), QStringLiteral("Descontos"), 90);
  cols.Add(QStringLiteral("VALOR_LIQUIDO"), QStringLiteral("Líquido"), 90);
  DBGrid1->OnDblClick = [this](ui::TObject* s) { b_modificaClick(s); };
  b_modifica = new ui::TSpeedButton(grupo, QStringLiteral("b_modifica"));
  b_modifica->SetCaption(QStringLiteral("Modifica"));
  b_modifica->SetBounds(596, 20, 80, 30);
  b_modifica->OnClick = [this](ui::TObject* s) { b_modificaClick(s); };
  b_exclui = new ui::TSpeedButton(grupo, QStringLiteral("b_exclui"));
  b_exclui->SetCaption(QStringLiteral("Exclui"));
  b_exclui->SetBounds(596, 56, 80, 30);
  b_exclui->OnClick = [this](ui::TObject* s) { b_excluiClick(s); };

  // The detail window is created with this form as owner, and the destructor relies on that
  // ownership to decide whether to delete it.
  F_Recebimento_Titulo_Banco_Detalhe = ui::Create<TF_Recebimento_Titulo_Banco_Detalhe>(this);
  // The main area takes the room the window gains when the clerk enlarges it.
  ui::TakesTheRoom(DBGrid1);
}

// The detail window is deleted here, before the base destructor runs, and only if this form owns
// it. Both global pointers are compared first, so destroying one instance does not clear a pointer
// that already refers to another.
TF_Recebimento_Titulo_Banco::~TF_Recebimento_Titulo_Banco() {
  BeforeDestruction();
  if (F_Recebimento_Titulo_Banco_Detalhe && F_Recebimento_Titulo_Banco_Detalhe->Owner() == this) {
    TF_Recebimento_Titulo_Banco_Detalhe* d = F_Recebimento_Titulo_Banco_Detalhe;
    // Cleared before the delete, so nothing that runs during the destruction can reach the
    // half-destroyed window through the global pointer.
    F_Recebimento_Titulo_Banco_Detalhe = nullptr;
    delete d;
  }
  if (F_Recebimento_Titulo_Banco == this) F_Recebimento_Titulo_Banco = nullptr;
}

// Prepares the window for one settlement: document number, enabled fields, defaults of the
// settlement type, then the total. The exit handlers are called with a null Sender, which marks
// the call as loading and not as the user leaving a field.
void TF_Recebimento_Titulo_Banco::FormShow(ui::TObject*) {
  if (Config1("gera_doc_sequencial_bancario")) {
    // The number drawn here serves twice: it is proposed as the document and kept so that
    // B_OKClick can use it as the key of a new movement. If 5012 is drawn, Edit7 shows 5012 and
    // the movement gets key 5012.
    seq_movimento_bancario = ProximaSequencia(QStringLiteral("kolva_fin.sq_movimento_bancario"));
    Edit7->SetText(QString::number(static_cast<long long>(seq_movimento_bancario)));
  }
  const bool novo = operacao == QStringLiteral("N");
  for (ui::TControl* c : std::initializer_list<ui::TControl*>{Edit3, Edit6, DateEdit1, b_especie, b_exclui}) c->SetEnabled(novo);

  db::TQuery q;
  // The outer join keeps the settlement type's row even when it has no default account;
  // numero_conta is then null while the permission flags and the history still arrive.
  q.SQL.SetText(QStringLiteral(
      "SELECT /*PRG# 8002*/ c.numero_conta, t.permite_alterar_conta, t.codigo_historico_bancario, t.permite_alterar_historico\n"
      "  FROM kolva_fin.tipo_baixa t, kolva_fin.conta_corrente c\n"
      " WHERE c.sequencial_conta_corrente (+) = t.sequencial_conta_corrente\n"
      "   AND t.codigo_tipo_baixa = :tipo_baixa"));
  q.ParamByName(QStringLiteral("tipo_baixa")).SetAsInteger(F_Recebimento_Titulo->Edit3->Text().trimmed().toInt());
  q.Open();
  const bool alteraConta = !q.IsEmpty() && Numero(q.Fields(1)) != 0;
  const bool alteraHistorico = !q.IsEmpty() && Numero(q.Fields(3)) != 0;
  Edit3->SetText(q.IsEmpty() ? QString() : q.Fields(0).AsString());
  Editavel(Edit3, alteraConta);
  // A type without a default history leaves Edit5 as it was, so a history filled in before the
  // window was shown survives.
  if (!q.IsEmpty() && !q.Fields(2).IsNull()) Edit5->SetText(q.Fields(2).AsString());
  // Runs after Edit5 has its final value, because it derives the history text, the species and the
  // permission to change the species from that code.
  Edit5Exit(nullptr);
  Editavel(Edit5, alteraHistorico);
  b_historico->SetEnabled(alteraHistorico);
  b_conta->SetEnabled(novo && alteraConta);
  // Skipped for an empty account, as there is nothing to look up before the user has typed one.
  if (!Edit3->Text().trimmed().isEmpty()) Edit3Exit(nullptr);
  AtualizaTotal();
}

// Looks up the history code and lets it dictate the species. With a Sender, an empty code shows
// the error and aborts; with null, as from FormShow, it puts a dash in the label and returns, so
// that opening the window is not interrupted.
void TF_Recebimento_Titulo_Banco::Edit5Exit(ui::TObject* Sender) {
  const QString codigo = Edit5->Text().trimmed();
  if (codigo.isEmpty()) {
    if (Sender) ui::MessageDlg(QStringLiteral("Histórico Inexistente !"), ui::mtError, ui::mbOK);
    Label_Historico->SetCaption(QStringLiteral("-"));
    if (Edit5->CanFocus()) Edit5->SetFocus();
    if (Sender) rtl::Abort();
    return;
  }
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("select /*PRG# 8002*/ descricao, codigo_especie_movimento, permite_alterar_especie\n"
                               "  from kolva_fin.historico_bancario\n where codigo_historico_bancario = :codigo"));
  q.ParamByName(QStringLiteral("codigo")).SetAsString(codigo);
  q.Open();
  // An unknown code raises no message here: it blanks both the description and the species and
  // disables the species button. B_OKClick then stops at its check for an empty Edit6.
  Label_Historico->SetCaption(q.IsEmpty() ? QString() : q.Fields(0).AsString());
  Edit6->SetText(q.IsEmpty() ? QString() : q.Fields(1).AsString());
  const bool alteraEspecie = !q.IsEmpty() && Numero(q.Fields(2)) != 0;
  Editavel(Edit6, alteraEspecie);
  b_especie->SetEnabled(alteraEspecie);
}

// Besides the labels, this refreshes seq_conta, which is set nowhere else in this class and is the
// key that the duplicate check and the movement use. The boolean tells ValidaConta whether a
// control triggered the check or FormShow did.
void TF_Recebimento_Titulo_Banco::Edit3Exit(ui::TObject* Sender) {
  ValidaConta({Edit3, Label_NomeConta, Label_Banco, Label_Agencia, Label_NomeBanco, Label_NomeAgencia}, "8002", Sender != nullptr,
              seq_conta);
}

// Refuses a document number already used with the same account and species, and applies only when
// sequential bank documents are configured. It depends on seq_conta and Edit6 as well as on Edit7,
// so a result obtained earlier goes stale when either of those changes.
void TF_Recebimento_Titulo_Banco::Edit7Exit(ui::TObject*) {
  if (!Config1("gera_doc_sequencial_bancario")) return;
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("select /*PRG# 8002*/ 1 from kolva_fin.movimento_bancario \n"
                               " where sequencial_conta_corrente = :conta\n   and documento = :documento\n"
                               "   and codigo_especie_movimento = :especie"));
  q.ParamByName(QStringLiteral("conta")).SetAsFloat(seq_conta);
  q.ParamByName(QStringLiteral("documento")).SetAsString(Edit7->Text().trimmed());
  q.ParamByName(QStringLiteral("especie")).SetAsString(Edit6->Text().trimmed());
  q.Open();
  if (!q.IsEmpty()) {
    if (Edit7->CanFocus()) Edit7->SetFocus();
    ErroAborta(QStringLiteral("ATENÇÃO: Já existe este nº de documento para esta espécie e conta bancária !"));
  }
}

// Rounds after adding, so binary residue is not carried along: 0.10 + 0.20 may add up to
// 0.30000000000000004 and becomes 0.30. B_OKClick posts the returned value, which keeps the
// movement equal to the total on screen.
double TF_Recebimento_Titulo_Banco::AtualizaTotal() {
  const double total = Centavos(Soma(*F_Recebimento_Titulo->Q_Recebimento_Titulo, "VALOR_LIQUIDO"));
  Label9->SetMoney(total);
  return total;
}

// Serves both the button and a double click on the grid, hence the guard against a closed or empty
// set. The total is recalculated however the detail window was left.
void TF_Recebimento_Titulo_Banco::b_modificaClick(ui::TObject*) {
  db::TQuery* w = F_Recebimento_Titulo->Q_Recebimento_Titulo;
  if (!w->Active() || w->IsEmpty()) return;
  F_Recebimento_Titulo_Banco_Detalhe->AlteraRegistro(w);
  AtualizaTotal();
}

void TF_Recebimento_Titulo_Banco::b_excluiClick(ui::TObject*) {
  db::TQuery* w = F_Recebimento_Titulo->Q_Recebimento_Titulo;
  if (!w->Active() || w->IsEmpty()) return;
  // Removal goes through the detail window too, and the total must follow, because the row's net
  // amount no longer counts.
  F_Recebimento_Titulo_Banco_Detalhe->ExcluiRegistro(w);
  AtualizaTotal();
}

// Validates, then writes the movement, stamps the work rows and copies them to the receipts. The
// checks come before the transaction is started, so a refusal there leaves no transaction of its
// own behind.
void TF_Recebimento_Titulo_Banco::B_OKClick(ui::TObject*) {
  // The account goes first because it refreshes seq_conta, which the document check reads. Both
  // are repeated here since the account or the species may have changed after the document field
  // was left.
  Edit3Exit(Edit3);
  Edit7Exit(Edit7);
  // A date of 0 is an empty date field. The document is not among the required fields.
  if (Edit3->Text().trimmed().isEmpty() || Edit6->Text().trimmed().isEmpty() || DateEdit1->Date() == 0 ||
      Edit5->Text().trimmed().isEmpty())
    ErroAborta(QStringLiteral("Falta Dados !"));
  TF_Recebimento_Titulo& s = *F_Recebimento_Titulo;
  db::TQuery& w = *s.Q_Recebimento_Titulo;
  const double total = AtualizaTotal();
  db::TDatabase& base = w.Database();
  if (!base.InTransaction()) base.StartTransaction();
  db::TQuery& m = *s.Q_Movimento;
  try {
    // A movement set that is already open is kept with its current row, which is the one the edit
    // branch rewrites. Otherwise it is opened with key 0.
    if (!m.Active()) {
      m.ParamByName(QStringLiteral("sequencial_movimento_bancario")).SetAsInteger(0);
      m.Open();
    }
    const bool novo = operacao == QStringLiteral("N");
    double chave = 0;
    if (novo) {
      w.First();
      m.Append();
      // Reuses the number drawn by FormShow, so that key and proposed document agree; without that
      // setting or number, a fresh one is drawn.
      chave = Config1("gera_doc_sequencial_bancario") && seq_movimento_bancario > 0
                  ? seq_movimento_bancario
                  : ProximaSequencia(QStringLiteral("kolva_fin.sq_movimento_bancario"));
      m.FieldByName(QStringLiteral("SEQUENCIAL_MOVIMENTO_BANCARIO")).SetAsFloat(chave);
    } else {
      m.Edit();
      chave = m.FieldByName(QStringLiteral("SEQUENCIAL_MOVIMENTO_BANCARIO")).AsFloat();
    }
    m.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).SetAsFloat(seq_conta);
    m.FieldByName(QStringLiteral("DATA")).SetAsDateTime(DateEdit1->Date());
    m.FieldByName(QStringLiteral("CODIGO_HISTORICO")).SetAsInteger(Edit5->Text().trimmed().toInt());
    m.FieldByName(QStringLiteral("CODIGO_ESPECIE_MOVIMENTO")).SetAsString(Edit6->Text().trimmed());
    m.FieldByName(QStringLiteral("DOCUMENTO")).SetAsString(Edit7->Text().trimmed());
    m.FieldByName(QStringLiteral("ORIGEM")).SetAsString(QStringLiteral("R"));
    m.FieldByName(QStringLiteral("VALOR")).SetAsFloat(total);
    m.Post();
    // ApplyUpdates sends the cached row to the database and CommitUpdates then clears the cache.
    // Neither ends the transaction: until base.Commit below, a failure in the receipts still
    // undoes the movement.
    m.ApplyUpdates();
    m.CommitUpdates();
    // Receipts are created just for a new movement. Editing rewrites the movement's own fields and
    // leaves work rows and receipts untouched.
    if (novo) {
      db::TQuery u;
      // Only this settlement's rows move to the movement.
      u.SQL.SetText(QStringLiteral("UPDATE /*PRG# 8002*/ work_recebimento\n"
                                   "SET work_recebimento.sequencial_movimento_bancario = :movimento, \n"
                                   "    work_recebimento.data = :data\n"
                                   "WHERE work_recebimento.id_liquidacao = :liquidacao"));
      u.ParamByName(QStringLiteral("movimento")).SetAsFloat(chave);
      u.ParamByName(QStringLiteral("data")).SetAsDateTime(DateEdit1->Date());
      u.ParamByName(QStringLiteral("liquidacao")).SetAsFloat(s.id_liquidacao);
      // Must run before the select below, which reads the movement key and the date back from the
      // work rows; in the other order the receipts would be inserted with the earlier values.
      u.ExecSQL();
      db::TQuery wr;
      wr.SQL.SetText(QStringLiteral(
          "SELECT /*PRG# 8002*/ SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_TITULO_RECEBER, CONTA_ACRESCIMO1, CODIGO_TIPO_BAIXA,\n"
          "       VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, DATA, CONTA_ACRESCIMO2,\n"
          "       CONTA_DESCONTO1, CONTA_DESCONTO2\n  FROM WORK_RECEBIMENTO\n WHERE ID_LIQUIDACAO = :liquidacao"));
      wr.ParamByName(QStringLiteral("liquidacao")).SetAsFloat(s.id_liquidacao);
      wr.Open();
      db::TQuery ins;
      ins.SQL.SetText(QStringLiteral(
          "INSERT /*PRG# 8002*/ INTO KOLVA_FIN.RECEBIMENTO_TITULO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_TITULO_RECEBER,\n"
          "  CONTA_ACRESCIMO1, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, DATA,\n"
          "  CONTA_ACRESCIMO2, CONTA_DESCONTO1, CONTA_DESCONTO2)\n"
          "VALUES (:SEQUENCIAL_MOVIMENTO_BANCARIO, :SEQUENCIAL_TITULO_RECEBER, :CONTA_ACRESCIMO1, :CODIGO_TIPO_BAIXA,\n"
          "  :VALOR_BRUTO, :VALOR_LIQUIDO, :ACRESCIMO1, :ACRESCIMO2, :DESCONTO1, :DESCONTO2, :DATA, :CONTA_ACRESCIMO2,\n"
          "  :CONTA_DESCONTO1, :CONTA_DESCONTO2)"));
      for (wr.First(); !wr.Eof(); wr.Next()) {
        // Each selected column feeds the insert parameter of the same name, so the two lists must
        // keep matching names. DATA is the one column passed as a date; a text column added to the
        // select would need its own branch, because the rest go through as numbers.
        for (int i = 0; i < wr.FieldCount(); ++i) {
          const db::TField& f = wr.Fields(i);
          if (f.FieldName() == QStringLiteral("DATA")) ins.ParamByName(f.FieldName()).SetAsDateTime(f.AsDateTime());
          else ins.ParamByName(f.FieldName()).SetAsFloat(Numero(f));
        }
        ins.ExecSQL();
      }
    }
    base.Commit();
  } catch (...) {
    // Cleans up in layers: the row still being edited, then the cached updates, then the
    // transaction. The exception is passed on, so the refresh and the close below are skipped and
    // the window keeps what was typed.
    if (m.State() == db::TDataSetState::dsInsert || m.State() == db::TDataSetState::dsEdit) m.Cancel();
    m.CancelUpdates();
    if (base.InTransaction()) base.Rollback();
    throw;
  }
  s.Reativa_Sql();
  Close();
}

// Discards the changes to the work rows that are still cached, after the window has been told to
// close.
void TF_Recebimento_Titulo_Banco::B_CancelaClick(ui::TObject*) {
  Close();
  F_Recebimento_Titulo->Q_Recebimento_Titulo->CancelUpdates();
}

// Catches a transaction left open when the window closes. B_OKClick commits before it calls Close,
// so a confirmed receipt is not affected.
void TF_Recebimento_Titulo_Banco::FormClose(ui::TObject*, ui::TCloseAction&) {
  db::TDatabase& base = F_Recebimento_Titulo->Q_Recebimento_Titulo->Database();
  if (base.InTransaction()) base.Rollback();
}
