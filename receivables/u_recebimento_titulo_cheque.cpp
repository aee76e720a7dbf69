// The receipt by cheque, and the settlement window's cheque query with its handlers.
#include "receivables/u_recebimento_titulo_cheque.h"

#include "core/f_pesquisaglobal.h"
#include "core/u_kolva.h"
#include "core/u_kolva_mensagens.h"
#include "platform/db/database.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "receivables/u_recebimento_comum.h"
#include "receivables/u_recebimento_titulo.h"
#include "receivables/u_recebimento_titulo_banco_detalhe.h"
#include "receivables/u_recebimento_titulo_cheque_detalhe.h"

// Pays the titles of a settlement with cheques. BaixaCheque reopens the cached cheque query,
// publishes the window in the global pointer and shows it modally; the insert handler reads the
// account field through that same pointer, so it must be set before a cheque is added. FormShow
// starts the transaction in which the button handlers work, with the two detail windows editing
// the current title or cheque. B_OKClick compares both totals, writes receipts and links for a new
// receipt and commits. A close without that confirmation reaches Desfaz through FormClose.
TF_Recebimento_Titulo_Cheque* F_Recebimento_Titulo_Cheque = nullptr;

using namespace recebimento;

// ---- The settlement window's cheques ----

void TF_Recebimento_Titulo::CriaCheques() {
  Q_Cheque_Pre = Make<db::TQuery>();
  Q_Cheque_Pre->Name = QStringLiteral("Q_Cheque_Pre");
  Q_Cheque_Pre->SQL.SetText(QStringLiteral("SELECT /*PRG# 8000*/ V_CHEQUE_PRE.*\n  FROM KOLVA_FIN.V_CHEQUE_PRE V_CHEQUE_PRE\n"
                                           " WHERE TRUNC(DATA) = :DATA\n   AND SEQUENCIAL_CHEQUE_PRE > :ultima_sequence"));
  // Posted rows wait in the dataset's cache until they are applied through UpdateSQL3. The rows
  // are read from a view but written to the table CHEQUE_PRE, so a new stored column must be added
  // to the statements below as well as to the view.
  Q_Cheque_Pre->CachedUpdates = true;
  UpdateSQL3 = Make<db::TUpdateSQL>();
  UpdateSQL3->Name = QStringLiteral("UpdateSQL3");
  UpdateSQL3->InsertSQL.SetText(QStringLiteral(
      "insert /*PRG# 8000*/ into KOLVA_FIN.CHEQUE_PRE (SEQUENCIAL_CHEQUE_PRE, SEQUENCIAL_COBRANCA, CODIGO_CLIENTE,\n"
      "  CODIGO_EMPENHO, CODIGO_TIPO_BAIXA, CODIGO_BANCO, CODIGO_AGENCIA, NUMERO_CONTA, NUMERO_CHEQUE, TIPO_PESSOA, CPF,\n"
      "  VALOR, DATA, VENCIMENTO_ORIGINAL, VENCIMENTO, DATA_DEVOLUCAO, NUMERO_COBRANCA, ACRESCIMO, DESCONTO,\n"
      "  CODIGO_EMPRESA, SEQUENCIAL_AGENCIA, PORTADOR, CODIGO_REPRESENTANTE, CODIGO_EMPRESA_LOCAL,\n"
      "  SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_ESPECIE_TITULO, CODIGO_BARRA)\n"
      "values (:SEQUENCIAL_CHEQUE_PRE, :SEQUENCIAL_COBRANCA, :CODIGO_CLIENTE, :CODIGO_EMPENHO, :CODIGO_TIPO_BAIXA,\n"
      "  :CODIGO_BANCO, :CODIGO_AGENCIA, :NUMERO_CONTA, :NUMERO_CHEQUE, :TIPO_PESSOA, :CPF, :VALOR, TRUNC(:DATA),\n"
      "  TRUNC(:VENCIMENTO_ORIGINAL), TRUNC(:VENCIMENTO), TRUNC(:DATA_DEVOLUCAO), NVL(:NUMERO_COBRANCA, 0), :ACRESCIMO,\n"
      "  :DESCONTO, :CODIGO_EMPRESA, :SEQUENCIAL_AGENCIA, :PORTADOR, :CODIGO_REPRESENTANTE, :CODIGO_EMPRESA_LOCAL,\n"
      "  :SEQUENCIAL_CONTA_CORRENTE, :SEQUENCIAL_ESPECIE_TITULO, :CODIGO_BARRA)"));
  // The company, the local company and the custody account are missing from this list on purpose
  // of the row's life cycle: they are written by the insert alone, and a later change to them in
  // the dataset does not reach the table. The OLD_ parameter carries the key as it was read,
  // before editing.
  UpdateSQL3->ModifySQL.SetText(QStringLiteral(
      "update /*PRG# 8000*/ KOLVA_FIN.CHEQUE_PRE set SEQUENCIAL_COBRANCA = :SEQUENCIAL_COBRANCA,\n"
      "  CODIGO_CLIENTE = :CODIGO_CLIENTE, CODIGO_EMPENHO = :CODIGO_EMPENHO, CODIGO_TIPO_BAIXA = :CODIGO_TIPO_BAIXA,\n"
      "  CODIGO_BANCO = :CODIGO_BANCO, CODIGO_AGENCIA = :CODIGO_AGENCIA, NUMERO_CONTA = :NUMERO_CONTA,\n"
      "  NUMERO_CHEQUE = :NUMERO_CHEQUE, TIPO_PESSOA = :TIPO_PESSOA, CPF = :CPF, VALOR = :VALOR, DATA = TRUNC(:DATA),\n"
      "  VENCIMENTO_ORIGINAL = TRUNC(:VENCIMENTO_ORIGINAL), VENCIMENTO = TRUNC(:VENCIMENTO),\n"
      "  DATA_DEVOLUCAO = TRUNC(:DATA_DEVOLUCAO), NUMERO_COBRANCA = NVL(:NUMERO_COBRANCA, 0), ACRESCIMO = :ACRESCIMO,\n"
      "  DESCONTO = :DESCONTO, SEQUENCIAL_AGENCIA = :SEQUENCIAL_AGENCIA, PORTADOR = :PORTADOR,\n"
      "  CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE, SEQUENCIAL_ESPECIE_TITULO = :SEQUENCIAL_ESPECIE_TITULO,\n"
      "  CODIGO_BARRA = :CODIGO_BARRA\n"
      " where SEQUENCIAL_CHEQUE_PRE = :OLD_SEQUENCIAL_CHEQUE_PRE"));
  UpdateSQL3->DeleteSQL.SetText(
      QStringLiteral("delete /*PRG# 8000*/ from KOLVA_FIN.CHEQUE_PRE where SEQUENCIAL_CHEQUE_PRE = :OLD_SEQUENCIAL_CHEQUE_PRE"));
  UpdateSQL3->DataSet = Q_Cheque_Pre;
  Q_Cheque_Pre->UpdateObject = UpdateSQL3;
  Q_Cheque_Pre->BeforeInsert = [this](db::TDataSet& d) { Q_Cheque_PreBeforeInsert(d); };
  Q_Cheque_Pre->AfterInsert = [this](db::TDataSet& d) { Q_Cheque_PreAfterInsert(d); };
  Q_Cheque_Pre->BeforePost = [this](db::TDataSet& d) { Q_Cheque_PreBeforePost(d); };
  // FindField with a null test, not FieldByName, because BaixaCheque replaces the query text: a
  // text without one of these columns still opens.
  Q_Cheque_Pre->AfterOpen = [](db::TDataSet& d) {
    for (const char* c : {"VALOR", "ACRESCIMO", "DESCONTO", "VALOR_BAIXADO"})
      if (db::TField* f = d.FindField(QString::fromLatin1(c))) f->DisplayFormat = QStringLiteral("##,###,##0.00");
  };
  DS_Cheque_Pre = Make<db::TDataSource>(Q_Cheque_Pre);
  DS_Cheque_Pre->Name = QStringLiteral("DS_Cheque_Pre");
}

void TF_Recebimento_Titulo::Q_Cheque_PreBeforeInsert(db::TDataSet& d) {
  // Taken before the new row joins the dataset, so the row being added is not counted: with two
  // cheques listed, adding a third stores 2.
  v_total_cheques_inserido = d.RecordCount();
}

// Fills the defaults of a new cheque. The account number is checked here, at the start of the
// insertion, so an invalid account stops the user before any cheque data is typed.
void TF_Recebimento_Titulo::Q_Cheque_PreAfterInsert(db::TDataSet& d) {
  const double empresa = Estabelecimento();
  d.FieldByName(QStringLiteral("TIPO_PESSOA")).SetAsString(QStringLiteral("F"));
  d.FieldByName(QStringLiteral("CODIGO_EMPRESA")).SetAsFloat(empresa);
  d.FieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL")).SetAsFloat(empresa);
  d.FieldByName(QStringLiteral("NUMERO_COBRANCA")).SetAsInteger(0);
  d.FieldByName(QStringLiteral("DATA")).SetAsDateTime(DataBase->Date());
  // The key is drawn now, not inside the insert statement, because later steps refer to the cheque
  // by it: the link rows and the list of saved cheques. A cancelled insertion leaves a gap in the
  // sequence, which does no harm to the keys.
  d.FieldByName(QStringLiteral("SEQUENCIAL_CHEQUE_PRE")).SetAsFloat(ProximaSequencia(QStringLiteral("kolva_fin.sq_cheque_pre")));
  d.FieldByName(QStringLiteral("CODIGO_TIPO_BAIXA")).SetAsInteger(Edit3->Text().trimmed().toInt());
  // The representative comes from the title row that is current at this moment; with no title row
  // the field stays empty.
  if (Q_Recebimento_Titulo->Active() && !Q_Recebimento_Titulo->IsEmpty())
    d.FieldByName(QStringLiteral("CODIGO_REPRESENTANTE"))
        .SetValue(Q_Recebimento_Titulo->FieldByName(QStringLiteral("CODIGO_REPRESENTANTE")).Value());
  // The account belongs to the cheque window. When no such window exists the lookup is skipped and
  // SEQUENCIAL_CONTA_CORRENTE is left unset.
  if (TF_Recebimento_Titulo_Cheque* r = F_Recebimento_Titulo_Cheque) {
    const rtl::Variant conta =
        BuscaValor(QStringLiteral("KOLVA_FIN.CONTA_CORRENTE"), QStringLiteral("sequencial_conta_corrente"),
                   QStringLiteral("numero_conta"), QString(), rtl::Variant(r->Edit3->Text().trimmed()));
    if (conta.isNull()) {
      ui::MessageDlg(QStringLiteral("Número de Conta Corrente Inválido !"), ui::mtError, ui::mbOK);
      if (r->Edit3->CanFocus()) r->Edit3->SetFocus();
      // Cancel comes before Abort so that the half-made row is dropped and the dataset leaves
      // insert mode. Abort then stops the caller with a silent exception, the message having been
      // shown already.
      d.Cancel();
      rtl::Abort();
    }
    d.FieldByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")).SetValue(conta);
  }
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("SELECT /*PRG# 8000*/ E.CODIGO_ESPECIE, E.DESCRICAO\n"
                               "  FROM KOLVA_FIN.PARAMETROS P, KOLVA_FIN.ESPECIE_TITULO E\n"
                               " WHERE E.SEQUENCIAL_ESPECIE_TITULO = P.SEQUENCIAL_ESPECIE_CHEQUE\n"
                               "   AND P.CODIGO_EMPRESA = :empresa"));
  q.ParamByName(QStringLiteral("empresa")).SetAsFloat(empresa);
  q.Open();
  // The default kind of title is the one the company's parameters name for cheques. Without a
  // matching row both fields stay empty. Only the code and description are set here; the stored
  // key follows from the code when the row is posted.
  if (!q.IsEmpty()) {
    d.FieldByName(QStringLiteral("CODIGO_ESPECIE")).SetValue(q.Fields(0).Value());
    d.FieldByName(QStringLiteral("DESCRICAO_ESPECIE")).SetValue(q.Fields(1).Value());
  }
}

void TF_Recebimento_Titulo::Q_Cheque_PreBeforePost(db::TDataSet& d) {
  const db::TField& banco = d.FieldByName(QStringLiteral("CODIGO_BANCO"));
  // The user works with bank and agency codes while the table stores the agency's key, so the key
  // is derived again at each post. The search is limited to the bank: agency 12 of bank 3 is
  // looked up with CODIGO_BANCO = 3. Without a bank the key becomes null, so no key of an earlier
  // choice remains.
  d.FieldByName(QStringLiteral("SEQUENCIAL_AGENCIA"))
      .SetValue(banco.IsNull() ? rtl::Variant()
                               : BuscaValor(QStringLiteral("KOLVA_FIN.Agencia"), QStringLiteral("sequencial_agencia"),
                                            QStringLiteral("codigo_agencia"),
                                            QStringLiteral("CODIGO_BANCO = ") + QString::number(banco.AsInteger()),
                                            d.FieldByName(QStringLiteral("CODIGO_AGENCIA")).Value()));
  const db::TField& especie = d.FieldByName(QStringLiteral("CODIGO_ESPECIE"));
  // The same derivation for the kind of title: the update statements carry
  // SEQUENCIAL_ESPECIE_TITULO and not the code, so a changed code would be lost without this step.
  d.FieldByName(QStringLiteral("SEQUENCIAL_ESPECIE_TITULO"))
      .SetValue(especie.IsNull() ? rtl::Variant()
                                 : BuscaValor(QStringLiteral("KOLVA_FIN.ESPECIE_TITULO"),
                                              QStringLiteral("sequencial_especie_titulo"), QStringLiteral("codigo_especie"),
                                              QString(), especie.Value()));
}

void TF_Recebimento_Titulo::BaixaCheque() {
  // A number freshly drawn from the cheques' own key sequence serves as the lower bound. Keys
  // already handed out lie below it, so the query opens empty and then holds only the cheques of
  // this receipt.
  const double ultima = ProximaSequencia(QStringLiteral("kolva_fin.sq_cheque_pre"));
  Q_Cheque_Pre->Close();
  Q_Cheque_Pre->SQL.SetText(sql_anterior_cheque);
  Q_Cheque_Pre->UpdateObject = UpdateSQL3;
  // The parameters are bound after the SQL text is assigned, since they belong to that text.
  Q_Cheque_Pre->ParamByName(QStringLiteral("ultima_sequence")).SetAsFloat(ultima);
  Q_Cheque_Pre->ParamByName(QStringLiteral("DATA")).SetAsDateTime(DataBase->Date());
  Q_Cheque_Pre->Open();
  auto* cheque = ui::Create<TF_Recebimento_Titulo_Cheque>(&ui::Application());
  F_Recebimento_Titulo_Cheque = cheque;
  // Deletes the window on leaving the function, also when ShowModal throws. Its destructor then
  // clears the global pointer, so no dangling pointer is left for the insert handler.
  struct Libera {
    TF_Recebimento_Titulo_Cheque* f;
    ~Libera() { delete f; }
  } libera{cheque};
  cheque->operacao_cheque = QStringLiteral("N");
  cheque->ShowModal();
}

// ---- The receipt by cheque ----

TF_Recebimento_Titulo_Cheque::TF_Recebimento_Titulo_Cheque(ui::TComponent* AOwner)
    : TFilter(AOwner, QStringLiteral("F_Recebimento_Titulo_Cheque")) {
  SetCaption(QStringLiteral("Detalhes Recebimento"));
  resize(880, 560);
  // Lets the window see keys before the focused control does; FormKeyDown depends on it.
  KeyPreview = true;
  B_OK->SetBounds(8, 520, 80, 30);
  B_Cancela->SetBounds(96, 520, 80, 30);
  auto rotulo = [this](QWidget* pai, const QString& t, int x, int y, int w = 90, const QString& nome = QString()) {
    auto* l = new ui::TLabel(pai ? pai : this, nome, t);
    l->SetBounds(x, y, w, 16);
    return l;
  };
  auto botao = [](QWidget* pai, const char* nome, const QString& texto, int x, int y) {
    auto* b = new ui::TSpeedButton(pai, QString::fromLatin1(nome));
    b->SetCaption(texto);
    b->SetBounds(x, y, 80, 28);
    return b;
  };

  auto* titulos = new ui::TGroupBox(this, QStringLiteral("GroupBox1"), QStringLiteral("Títulos"));
  titulos->SetBounds(8, 4, 704, 200);
  DBGrid1 = new ui::TDBGrid(titulos, QStringLiteral("DBGrid1"));
  DBGrid1->SetBounds(8, 20, 600, 150);
  DBGrid1->SetReadOnly(true);
  // The grids show the settlement window's own datasets, not copies, so the current row in a grid
  // is the row the Modifica and Exclui handlers act on.
  if (F_Recebimento_Titulo) DBGrid1->SetDataSource(F_Recebimento_Titulo->DS_Recebimento_Titulo);
  auto& c1 = DBGrid1->Columns();
  c1.Add(QStringLiteral("CODIGO_ESPECIE"), QStringLiteral("Espécie"), 50);
  c1.Add(QStringLiteral("NUMERO_TITULO"), QStringLiteral("Título"), 110);
  c1.Add(QStringLiteral("VALOR_BRUTO"), QStringLiteral("Valor"), 90);
  c1.Add(QStringLiteral("ACRESCIMOS"), QStringLiteral("Acréscimos"), 90);
  c1.Add(QStringLiteral("DESCONTOS"), QStringLiteral("Descontos"), 90);
  c1.Add(QStringLiteral("VALOR_LIQUIDO"), QStringLiteral("Líquido"), 90);
  DBGrid1->OnDblClick = [this](ui::TObject* s) { b_modifica_tituloClick(s); };
  b_modifica_titulo = botao(titulos, "b_modifica_titulo", QStringLiteral("Modifica"), 616, 20);
  b_modifica_titulo->OnClick = [this](ui::TObject* s) { b_modifica_tituloClick(s); };
  b_exclui_titulo = botao(titulos, "b_exclui_titulo", QStringLiteral("Exclui"), 616, 52);
  b_exclui_titulo->OnClick = [this](ui::TObject* s) { b_exclui_tituloClick(s); };
  lbTotal = rotulo(titulos, QString(), 480, 176, 120, QStringLiteral("lbTotal"));
  lbTotal->SetAlignment(ui::taRightJustify);

  rotulo(nullptr, QStringLiteral("Conta"), 8, 210);
  Edit3 = new ui::TEdit(this, QStringLiteral("Edit3"));
  Edit3->SetBounds(8, 228, 120, 24);
  Edit3->OnExit = [this](ui::TObject* s) { Edit3Exit(s); };
  Edit3->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
    // F3 obeys the same permission as the button: where the settlement type fixes the account,
    // FormShow disables b_conta and the key does nothing either. Setting the key to 0 marks it as
    // handled.
    if (k == ui::VK_F3 && b_conta->Enabled()) {
      k = 0;
      b_contaClick(b_conta);
    }
  };
  b_conta = new ui::TSpeedButton(this, QStringLiteral("b_conta"));
  b_conta->SetCaption(QStringLiteral("..."));
  b_conta->SetBounds(130, 228, 24, 24);
  b_conta->OnClick = [this](ui::TObject* s) { b_contaClick(s); };
  LinhaDaConta(this, 160, 230, 710, Label_NomeConta, Label_Banco, Label_NomeBanco, Label_Agencia, Label_NomeAgencia);

  auto* cheques = new ui::TGroupBox(this, QStringLiteral("GroupBox2"), QStringLiteral("Cheques"));
  cheques->SetBounds(8, 260, 704, 250);
  DBGrid2 = new ui::TDBGrid(cheques, QStringLiteral("DBGrid2"));
  DBGrid2->SetBounds(8, 20, 600, 200);
  DBGrid2->SetReadOnly(true);
  if (F_Recebimento_Titulo) DBGrid2->SetDataSource(F_Recebimento_Titulo->DS_Cheque_Pre);
  auto& c2 = DBGrid2->Columns();
  c2.Add(QStringLiteral("CODIGO_BANCO"), QStringLiteral("Banco"), 50);
  c2.Add(QStringLiteral("CODIGO_AGENCIA"), QStringLiteral("Agência"), 60);
  c2.Add(QStringLiteral("NUMERO_CONTA"), QStringLiteral("Conta"), 90);
  c2.Add(QStringLiteral("NUMERO_CHEQUE"), QStringLiteral("Cheque"), 80);
  c2.Add(QStringLiteral("CLIENTE"), QStringLiteral("Sacado"), 200);
  c2.Add(QStringLiteral("VALOR"), QStringLiteral("Valor"), 90);
  DBGrid2->OnDblClick = [this](ui::TObject* s) { b_modificaClick(s); };
  b_adiciona = botao(cheques, "b_adiciona", QStringLiteral("Adiciona"), 616, 20);
  b_adiciona->OnClick = [this](ui::TObject* s) { b_adicionaClick(s); };
  b_modifica = botao(cheques, "b_modifica", QStringLiteral("Modifica"), 616, 52);
  b_modifica->OnClick = [this](ui::TObject* s) { b_modificaClick(s); };
  b_exclui = botao(cheques, "b_exclui", QStringLiteral("Exclui"), 616, 84);
  b_exclui->OnClick = [this](ui::TObject* s) { b_excluiClick(s); };
  lbTotalCheque = rotulo(cheques, QString(), 480, 226, 120, QStringLiteral("lbTotalCheque"));
  lbTotalCheque->SetAlignment(ui::taRightJustify);

  // This total is summed by the database over the work table, so it shows a change only after the
  // row was written there and AbreTotal ran again. The title handlers therefore call AbreTotal
  // last.
  Q_Total = Make<db::TQuery>();
  Q_Total->Name = QStringLiteral("Q_Total");
  Q_Total->SQL.SetText(QStringLiteral("SELECT /*PRG# 8006*/ SUM(VALOR_LIQUIDO) VALOR_LIQUIDO\n  FROM WORK_RECEBIMENTO\n"
                                      " WHERE ID_LIQUIDACAO = :liquidacao"));

  // Both detail windows are owned by this window but reached through their global pointers, also
  // by the handlers below. The destructor relies on this ownership to decide what it may delete.
  F_Recebimento_Titulo_Banco_Detalhe = ui::Create<TF_Recebimento_Titulo_Banco_Detalhe>(this);
  F_Recebimento_Titulo_Cheque_Detalhe = ui::Create<TF_Recebimento_Titulo_Cheque_Detalhe>(this);
}

TF_Recebimento_Titulo_Cheque::~TF_Recebimento_Titulo_Cheque() {
  // Called here while the object is still complete: from a base class destructor the overrides of
  // this class would no longer be reached.
  BeforeDestruction();
  // The global may point to an instance that another window owns; that one is left alone. The
  // pointer is cleared before the delete, so code running during the destruction cannot reach a
  // dying window through it.
  if (F_Recebimento_Titulo_Banco_Detalhe && F_Recebimento_Titulo_Banco_Detalhe->Owner() == this) {
    TF_Recebimento_Titulo_Banco_Detalhe* d = F_Recebimento_Titulo_Banco_Detalhe;
    F_Recebimento_Titulo_Banco_Detalhe = nullptr;
    delete d;
  }
  if (F_Recebimento_Titulo_Cheque_Detalhe && F_Recebimento_Titulo_Cheque_Detalhe->Owner() == this) {
    TF_Recebimento_Titulo_Cheque_Detalhe* d = F_Recebimento_Titulo_Cheque_Detalhe;
    F_Recebimento_Titulo_Cheque_Detalhe = nullptr;
    delete d;
  }
  if (F_Recebimento_Titulo_Cheque == this) F_Recebimento_Titulo_Cheque = nullptr;
}

// Swallows F4 with or without modifier keys, as the shift state is not looked at.
void TF_Recebimento_Titulo_Cheque::FormKeyDown(ui::TObject*, ui::Word& Key, ui::TShiftState) {
  if (Key == ui::VK_F4) Key = 0;
}

void TF_Recebimento_Titulo_Cheque::FormShow(ui::TObject*) {
  // Reset at each showing: a value left true would make FormClose skip the rollback, and old keys
  // in the list would be removed along with this receipt's cheques.
  confirmado = false;
  cheques_gravados.clear();
  const bool novo = operacao_cheque == QStringLiteral("N");
  // Outside a new receipt, cheques and titles can be changed but neither added nor removed.
  b_adiciona->SetEnabled(novo);
  b_exclui->SetEnabled(novo);
  b_exclui_titulo->SetEnabled(novo);
  IniciaTransacao();
  AbreTotal();
  db::TQuery q;
  // The outer join keeps the settlement type's row even when it has no account, so the permission
  // flag is still read and the account field simply starts empty.
  q.SQL.SetText(QStringLiteral(
      "SELECT /*PRG# 8006*/ c.numero_conta, t.permite_alterar_conta\n"
      "  FROM kolva_fin.tipo_baixa t, kolva_fin.conta_corrente c\n"
      " WHERE c.sequencial_conta_corrente (+) = t.sequencial_conta_corrente\n"
      "   AND t.codigo_tipo_baixa = :tipo_baixa"));
  q.ParamByName(QStringLiteral("tipo_baixa")).SetAsInteger(F_Recebimento_Titulo->Edit3->Text().trimmed().toInt());
  q.Open();
  const bool alteraConta = !q.IsEmpty() && Numero(q.Fields(1)) != 0;
  Edit3->SetText(q.IsEmpty() ? QString() : q.Fields(0).AsString());
  try {
    // The null sender marks a check made by the program, not by the user leaving the field. An
    // abort is caught so that an unusable default account does not keep the window from opening.
    Edit3Exit(nullptr);
  } catch (const rtl::EAbort&) {
  }
  Editavel(Edit3, alteraConta);
  b_conta->SetEnabled(alteraConta);
  AtualizaTotalCheque();
}

// The qualified name is needed: a plain AbreTotal would find this member and not the shared
// function.
double TF_Recebimento_Titulo_Cheque::AbreTotal() { return recebimento::AbreTotal(*Q_Total, lbTotal); }

double TF_Recebimento_Titulo_Cheque::AtualizaTotalCheque() {
  // Summed from the cheque query's rows, unlike the titles' total, which is asked from the
  // database.
  const double total = Soma(*F_Recebimento_Titulo->Q_Cheque_Pre, "VALOR");
  lbTotalCheque->SetMoney(total);
  return total;
}

void TF_Recebimento_Titulo_Cheque::Edit3Exit(ui::TObject* Sender) {
  // The check also fills seq_conta, which SeqConta hands to callers, so the account key stays in
  // step with the typed number only as long as changes to Edit3 pass through here.
  ValidaConta({Edit3, Label_NomeConta, Label_Banco, Label_Agencia, Label_NomeBanco, Label_NomeAgencia}, "8006", Sender != nullptr,
              seq_conta);
}

void TF_Recebimento_Titulo_Cheque::b_contaClick(ui::TObject*) {
  if (!F_PesquisaGlobal) return;
  if (Edit3->CanFocus()) Edit3->SetFocus();
  const bool local = Config1("utiliza_empresa_local");
  QString sql = QStringLiteral(
      "SELECT /*PRG# 8006*/ c.numero_conta \"Conta\", c.nome \"Nome\", a.nome \"Agência\", b.nome \"Banco\"\n"
      "  FROM kolva_fin.conta_corrente c, kolva_fin.agencia a, kolva_fin.banco b\n"
      " WHERE a.sequencial_agencia = c.sequencial_agencia\n   AND b.codigo_banco = a.codigo_banco\n"
      "   AND c.nome like :WordSearch\n   AND C.Ativa = 'S'\n");
  // The condition is written for a query on one table, so the alias is put in front of the column:
  // "codigo_empresa = 5" becomes "c.codigo_empresa = 5". The replacements match exact text, so a
  // change of spelling or spacing in CondicaoConta must be repeated here.
  if (local) sql += QStringLiteral("   AND ") + TF_Recebimento_Titulo::CondicaoConta(F_Recebimento_Titulo->Estabelecimento())
                        .replace(QStringLiteral("codigo_empresa ="), QStringLiteral("c.codigo_empresa ="))
                        .replace(QStringLiteral("(codigo_empresa IN"), QStringLiteral("(c.codigo_empresa IN")) +
                    QStringLiteral("\n");
  // arg applies to this last piece alone, not to the whole statement, so a percent sign in the
  // earlier parts would not be touched. The function leaves only accounts permitted for the
  // settlement type; the list is sorted by account name.
  sql += QStringLiteral("   AND kolva_fin.pkg_tipo_baixa.permissao_conta_corrente(%1, c.sequencial_conta_corrente) = 1\n ORDER BY 2")
             .arg(F_Recebimento_Titulo->Edit3->Text().trimmed().toInt());
  const rtl::Variant escolha = EscolhaNaLista(sql, 1, true);
  if (escolha.isNull()) return;
  Edit3->SetText(escolha.toString());
  // Setting the text does not leave the field, so the check is run by hand, with a sender, as if
  // the user had typed the number.
  Edit3Exit(Edit3);
}

// Keeps titles and cheques from both being many, since the confirmation links each title to each
// cheque. With three titles and one cheque the button goes off; with one title and four cheques it
// stays on. A closed query counts as 0. Call it after a change to either number.
void TF_Recebimento_Titulo_Cheque::RegraAdiciona() {
  const int titulos = F_Recebimento_Titulo->Q_Recebimento_Titulo->Active() ? F_Recebimento_Titulo->Q_Recebimento_Titulo->RecordCount() : 0;
  const int cheques = F_Recebimento_Titulo->Q_Cheque_Pre->Active() ? F_Recebimento_Titulo->Q_Cheque_Pre->RecordCount() : 0;
  b_adiciona->SetEnabled(operacao_cheque == QStringLiteral("N") && !(titulos > 1 && cheques >= 1));
}

void TF_Recebimento_Titulo_Cheque::ChequeGravado(double chave) {
  // A cheque saved several times is listed once.
  if (!cheques_gravados.contains(chave)) cheques_gravados.append(chave);
}

void TF_Recebimento_Titulo_Cheque::b_adicionaClick(ui::TObject*) {
  IniciaTransacao();
  operacao = QStringLiteral("N");
  db::TQuery* c = F_Recebimento_Titulo->Q_Cheque_Pre;
  // Must be read before NovoRegistro adds the row: it is true only for the first cheque of the
  // list.
  F_Recebimento_Titulo_Cheque_Detalhe->mostra_valor = c->IsEmpty();
  F_Recebimento_Titulo_Cheque_Detalhe->NovoRegistro(c);
  RegraAdiciona();
  AtualizaTotalCheque();
}

void TF_Recebimento_Titulo_Cheque::b_modificaClick(ui::TObject*) {
  db::TQuery* c = F_Recebimento_Titulo->Q_Cheque_Pre;
  if (!c->Active() || c->IsEmpty()) return;
  IniciaTransacao();
  operacao = QStringLiteral("A");
  F_Recebimento_Titulo_Cheque_Detalhe->B_Novo->SetEnabled(operacao_cheque == QStringLiteral("N"));
  F_Recebimento_Titulo_Cheque_Detalhe->AlteraRegistro(c);
  AtualizaTotalCheque();
}

void TF_Recebimento_Titulo_Cheque::b_excluiClick(ui::TObject*) {
  db::TQuery* c = F_Recebimento_Titulo->Q_Cheque_Pre;
  if (!c->Active() || c->IsEmpty()) return;
  if (ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::mtConfirmation, ui::mbYesNo) != ui::mrYes) return;
  IniciaTransacao();
  // The deletion joins the receipt's transaction like the cheque's insertion did.
  ExcluiAplica(*c);
  // Removing the only cheque of several titles allows a new one to be added.
  RegraAdiciona();
  AtualizaTotalCheque();
}

void TF_Recebimento_Titulo_Cheque::b_modifica_tituloClick(ui::TObject*) {
  db::TQuery* w = F_Recebimento_Titulo->Q_Recebimento_Titulo;
  if (!w->Active() || w->IsEmpty()) return;
  // Asked for again in each handler, because a save in the title detail may have committed the
  // transaction started by FormShow; later changes would otherwise fall outside one.
  IniciaTransacao();
  F_Recebimento_Titulo_Banco_Detalhe->AlteraRegistro(w);
  AbreTotal();
}

void TF_Recebimento_Titulo_Cheque::b_exclui_tituloClick(ui::TObject*) {
  db::TQuery* w = F_Recebimento_Titulo->Q_Recebimento_Titulo;
  if (!w->Active() || w->IsEmpty()) return;
  IniciaTransacao();
  F_Recebimento_Titulo_Banco_Detalhe->ExcluiRegistro(w);
  AbreTotal();
  // Going from two titles to one lifts the one-cheque limit, so the button may come back on.
  RegraAdiciona();
}

void TF_Recebimento_Titulo_Cheque::B_OKClick(ui::TObject*) {
  TF_Recebimento_Titulo& s = *F_Recebimento_Titulo;
  db::TQuery& w = *s.Q_Recebimento_Titulo;
  db::TQuery& c = *s.Q_Cheque_Pre;
  // Checked before anything is written. Titles with a net total of 150.00 pass with cheques of
  // 100.00 and 50.00, and are refused with 100.00 and 40.00.
  ConfereTotais(Soma(w, "VALOR_LIQUIDO"), Soma(c, "VALOR"),
                QStringLiteral("Valores do(s) Recebimento(s) e do(s) Cheque(s) não podem ser diferentes !\n"
                               "Processamento Cancelado."));
  IniciaTransacao();
  // In other modes no receipt or link rows are written; the changes already made in the
  // transaction are just committed.
  if (operacao_cheque == QStringLiteral("N")) {
    try {
      w.ApplyUpdates();
      w.CommitUpdates();
      db::TQuery seq;
      // The receipt's key is drawn separately because it is used twice: in the receipt row and in
      // its link rows.
      seq.SQL.SetText(QStringLiteral("select kolva_fin.sq_recebimento_titulo_cheque.nextval sequence\nfrom dual"));
      db::TQuery ins;
      ins.SQL.SetText(QStringLiteral(
          "INSERT /*PRG# 8006*/ INTO KOLVA_FIN.RECEBIMENTO_TITULO_CHEQUE (ID_RECEBIMENTO_TITULO_CHEQUE,\n"
          "  SEQUENCIAL_TITULO_RECEBER, CONTA_ACRESCIMO1, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1,\n"
          "  ACRESCIMO2, DESCONTO1, DESCONTO2, DATA, CONTA_ACRESCIMO2, CONTA_DESCONTO1, CONTA_DESCONTO2)\n"
          "VALUES (:ID_RECEBIMENTO_TITULO_CHEQUE, :SEQUENCIAL_TITULO_RECEBER, :CONTA_ACRESCIMO1, :CODIGO_TIPO_BAIXA,\n"
          "  :VALOR_BRUTO, :VALOR_LIQUIDO, :ACRESCIMO1, :ACRESCIMO2, :DESCONTO1, :DESCONTO2, :DATA, :CONTA_ACRESCIMO2,\n"
          "  :CONTA_DESCONTO1, :CONTA_DESCONTO2)"));
      db::TQuery link;
      link.SQL.SetText(QStringLiteral(
          "INSERT /*PRG# 8006*/ INTO KOLVA_FIN.LINK_RECEBIMENTO_CHEQUE (ID_LINK_RECEBIMENTO_CHEQUE,\n"
          "  ID_RECEBIMENTO_TITULO_CHEQUE, SEQUENCIAL_CHEQUE_PRE)\n"
          "VALUES (KOLVA_FIN.SQ_LINK_RECEBIMENTO_CHEQUE.NEXTVAL, :ID_RECEBIMENTO_TITULO_CHEQUE, :SEQUENCIAL_CHEQUE_PRE)"));
      w.DisableControls();
      c.DisableControls();
      // The loops move the cursors of both grids' datasets, so the controls are detached
      // meanwhile. The guard attaches them again also when a statement fails; without it the grids
      // would stay frozen.
      struct Reativa {
        db::TQuery &a, &b;
        ~Reativa() {
          a.EnableControls();
          b.EnableControls();
        }
      } reativa{w, c};
      for (w.First(); !w.Eof(); w.Next()) {
        // An open query keeps its old result, so it is closed and reopened to draw a new number
        // for each title.
        seq.Close();
        seq.Open();
        const double id = seq.Fields(0).AsFloat();
        ins.ParamByName(QStringLiteral("ID_RECEBIMENTO_TITULO_CHEQUE")).SetAsFloat(id);
        for (const char* n : {"SEQUENCIAL_TITULO_RECEBER", "CONTA_ACRESCIMO1", "CODIGO_TIPO_BAIXA", "VALOR_BRUTO",
                              "VALOR_LIQUIDO", "ACRESCIMO1", "ACRESCIMO2", "DESCONTO1", "DESCONTO2", "CONTA_ACRESCIMO2",
                              "CONTA_DESCONTO1", "CONTA_DESCONTO2"})
          ins.ParamByName(QString::fromLatin1(n)).SetAsFloat(Numero(w.FieldByName(QString::fromLatin1(n))));
        ins.ParamByName(QStringLiteral("DATA")).SetAsDateTime(w.FieldByName(QStringLiteral("DATA")).AsDateTime());
        ins.ExecSQL();
        // Scans the cheques from the start for each title. Three titles with one cheque give three
        // receipt rows and three links; one title with three cheques gives one receipt row and
        // three links.
        for (c.First(); !c.Eof(); c.Next()) {
          link.ParamByName(QStringLiteral("ID_RECEBIMENTO_TITULO_CHEQUE")).SetAsFloat(id);
          link.ParamByName(QStringLiteral("SEQUENCIAL_CHEQUE_PRE"))
              .SetAsFloat(c.FieldByName(QStringLiteral("SEQUENCIAL_CHEQUE_PRE")).AsFloat());
          link.ExecSQL();
        }
      }
    } catch (...) {
      // Undoes the statements of this transaction and passes the error on. confirmado is still
      // false, so closing the window afterwards runs Desfaz as well.
      if (Base().InTransaction()) Base().Rollback();
      throw;
    }
  }
  Base().Commit();
  // Set before Close, because FormClose reads it and would otherwise undo a receipt that is
  // already committed.
  confirmado = true;
  cheques_gravados.clear();
  s.b_pesquisa->Click();
  s.Reativa_Sql();
  Close();
}

void TF_Recebimento_Titulo_Cheque::Desfaz() {
  // The order matters: the rollback first takes back what is still uncommitted, then the caches
  // are dropped, and only then are surviving cheques deleted by key. The test is needed because a
  // failed confirmation has already rolled back.
  if (Base().InTransaction()) Base().Rollback();
  TF_Recebimento_Titulo& s = *F_Recebimento_Titulo;
  s.Q_Recebimento_Titulo->CancelUpdates();
  db::TQuery& c = *s.Q_Cheque_Pre;
  c.CancelUpdates();
  // Cheques that another save committed meanwhile (the receipt row detail commits its own changes)
  // go again: no cheque stays without its receipt.
  EliminaGravados(cheques_gravados,
                  QStringLiteral("DELETE /*PRG# 8006*/ FROM KOLVA_FIN.CHEQUE_PRE\n WHERE SEQUENCIAL_CHEQUE_PRE IN ("),
                  QStringLiteral(")\n   AND NOT EXISTS (SELECT 1 FROM KOLVA_FIN.LINK_RECEBIMENTO_CHEQUE L\n"
                                 "                    WHERE L.SEQUENCIAL_CHEQUE_PRE = CHEQUE_PRE.SEQUENCIAL_CHEQUE_PRE)"));
  // Reopened so that the grid shows what the database holds after the undo, not the rows it had
  // loaded before.
  if (c.Active()) {
    c.Close();
    c.Open();
  }
}

// Only closes: the undo sits in FormClose, so this button and the other ways of closing the window
// behave alike.
void TF_Recebimento_Titulo_Cheque::B_CancelaClick(ui::TObject*) { Close(); }

void TF_Recebimento_Titulo_Cheque::FormClose(ui::TObject*, ui::TCloseAction&) {
  if (!confirmado) Desfaz();
}
