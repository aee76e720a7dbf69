// The receipt row detail window.
#include "receivables/u_recebimento_titulo_banco_detalhe.h"

#include <cmath>

#include "core/u_kolva.h"
#include "core/u_kolva_mensagens.h"
#include "platform/db/query.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "receivables/u_recebimento_comum.h"
#include "receivables/u_recebimento_titulo.h"

// Edits one work row of the settlement through controls bound to the settlement window's data
// source. The user types either the gross or the net amount, and Atualiza_Valor derives the other
// from the additions and discounts whenever an amount field is left. B_GravaClick fills the summed
// columns and demands an account for each amount used, while Grava holds the limits on gross and
// net. When the settlement's devolucao flag is set, the base class's save, leave and close
// handling is bypassed and the window simply closes. Tag reports the way out: 1 after saving, 0
// after leaving.
TF_Recebimento_Titulo_Banco_Detalhe* F_Recebimento_Titulo_Banco_Detalhe = nullptr;

namespace {

// Reads a null amount as 0, so that sums and comparisons work on rows where an addition or
// discount was not filled in.
double Valor(db::TDataSet& d, const char* campo) {
  const db::TField& f = d.FieldByName(QString::fromLatin1(campo));
  return f.IsNull() ? 0.0 : f.AsFloat();
}

// Changes state and colour together, so that a locked field also looks locked. The colour for the
// locked state can be chosen: FormShow uses the default and Verifica_Opcao passes clMenu.
void Habilita(ui::TControl* c, bool sim, ui::TColor desligado = ui::clBtnFace) {
  c->SetEnabled(sim);
  c->SetColor(sim ? ui::clWindow : desligado);
}

}  // namespace

// Lays out the window and binds the fields by column name. The data source is taken once, here, so
// the settlement window has to exist by now for the controls to show a row.
TF_Recebimento_Titulo_Banco_Detalhe::TF_Recebimento_Titulo_Banco_Detalhe(ui::TComponent* AOwner)
    : TF_DetailGrid2(AOwner, QStringLiteral("F_Recebimento_Titulo_Banco_Detalhe")) {
  SetCaption(QStringLiteral("Detalhes Recebimento Título"));
  resize(620, 420);
  int bx = 0;
  for (ui::TSpeedButton* b : {B_Novo, B_Grava, B_Sair}) {
    b->SetBounds(bx, 0, 80, 40);
    bx += 80;
  }
  db::TDataSource* ds = F_Recebimento_Titulo ? F_Recebimento_Titulo->DS_Recebimento_Titulo : nullptr;
  auto rotulo = [this](const QString& t, int x, int y) {
    auto* l = new ui::TLabel(this, QString(), t);
    l->SetBounds(x, y, 110, 16);
  };
  auto texto = [this, ds](const char* nome, const char* campo, int x, int y, int w = 110) {
    return ui::Bound<ui::TDBText>(this, QString::fromLatin1(nome), ds, QString::fromLatin1(campo), x, y, w, 16);
  };
  auto edit = [this, ds](const char* nome, const char* campo, int x, int y, int w = 100) {
    return ui::Bound<ui::TDBEdit>(this, QString::fromLatin1(nome), ds, QString::fromLatin1(campo), x, y, w, 24);
  };
  rotulo(QStringLiteral("Título"), 8, 48);
  DBText_Especie = texto("DBText_Especie", "CODIGO_ESPECIE", 8, 66, 48);
  DBText_Titulo = texto("DBText_Titulo", "NUMERO_TITULO", 60, 66, 110);
  rotulo(QStringLiteral("Vencimento"), 180, 48);
  DBText_Vencimento = texto("DBText_Vencimento", "DATA_VENCIMENTO", 180, 66);
  rotulo(QStringLiteral("Valor"), 300, 48);
  DBText_Valor = texto("DBText_Valor", "VALOR", 300, 66);
  rotulo(QStringLiteral("Valor em Aberto"), 420, 48);
  DBText_Aberto = texto("DBText_Aberto", "VALOR_ABERTO", 420, 66);

  rb_Bruto = new ui::TRadioButton(this, QStringLiteral("rb_Bruto"), QStringLiteral("&Bruto"));
  rb_Bruto->SetBounds(8, 92, 80, 20);
  // Checked before the click handlers are attached: Verifica_Opcao uses DBEdit1 and DBEdit6, which
  // are still null at this point.
  rb_Bruto->SetChecked(true);
  rb_Liquido = new ui::TRadioButton(this, QStringLiteral("rb_Liquido"), QStringLiteral("&Líquido"));
  rb_Liquido->SetBounds(120, 92, 80, 20);
  rb_Bruto->OnClick = [this](ui::TObject* s) { Verifica_Opcao(s); };
  rb_Liquido->OnClick = [this](ui::TObject* s) { Verifica_Opcao(s); };
  DBEdit1 = edit("DBEdit1", "VALOR_BRUTO", 8, 116);
  DBEdit6 = edit("DBEdit6", "VALOR_LIQUIDO", 120, 116);
  rotulo(QStringLiteral("Acréscimo"), 8, 146);
  DBEdit7 = edit("DBEdit7", "ACRESCIMO1", 8, 164);
  DBEdit8 = edit("DBEdit8", "ACRESCIMO2", 8, 194);
  rotulo(QStringLiteral("Desconto"), 8, 224);
  DBEdit9 = edit("DBEdit9", "DESCONTO1", 8, 242);
  DBEdit10 = edit("DBEdit10", "DESCONTO2", 8, 272);
  // All six amounts share one handler, because a change in any of them alters the derived gross or
  // net.
  for (ui::TDBEdit* e : {DBEdit1, DBEdit6, DBEdit7, DBEdit8, DBEdit9, DBEdit10})
    e->OnExit = [this](ui::TObject*) { Atualiza_Valor(); };

  auto conta = [this, &edit](const char* nome, const char* campo, const char* picker, const char* label, int y,
                             ui::TDBEdit*& e, ui::TSpeedButton*& b, ui::TLabel*& l) {
    e = edit(nome, campo, 120, y, 120);
    b = new ui::TSpeedButton(this, QString::fromLatin1(picker));
    b->SetCaption(QStringLiteral("..."));
    b->SetBounds(242, y, 24, 24);
    l = new ui::TLabel(this, QString::fromLatin1(label));
    l->SetBounds(270, y + 4, 300, 16);
    // The handler outlives this call, so it captures copies of the two pointers and not the
    // reference parameters.
    ui::TDBEdit* campoConta = e;
    ui::TLabel* descricao = l;
    e->OnExit = [this, campoConta, descricao](ui::TObject*) { ContaExit(campoConta, descricao); };
  };
  conta("DBEdit11", "CONTA_CA1", "b_ca1", "Label22", 164, DBEdit11, b_ca1, Label22);
  conta("DBEdit12", "CONTA_CA2", "b_ca2", "Label1", 194, DBEdit12, b_ca2, Label1);
  conta("DBEdit13", "CONTA_CD1", "b_cd1", "Label2", 242, DBEdit13, b_cd1, Label2);
  conta("DBEdit14", "CONTA_CD2", "b_cd2", "Label3", 272, DBEdit14, b_cd2, Label3);

  rotulo(QStringLiteral("Data"), 8, 302);
  DBEdit_Data = ui::Bound<ui::TDBDateEdit>(this, QStringLiteral("DBEdit_Data"), ds, QStringLiteral("DATA"), 8, 320, 100, 24);
  DBEdit_Data->SetEnabled(false);
  rotulo(QStringLiteral("Observações"), 120, 302);
  DBMemo1 = ui::Bound<ui::TDBMemo>(this, QStringLiteral("DBMemo1"), ds, QStringLiteral("OBSERVACAO"), 120, 320, 480, 80);
}

// Clears the global pointer only if it still refers to this window; an owner that deletes the
// window may have reset it beforehand.
TF_Recebimento_Titulo_Banco_Detalhe::~TF_Recebimento_Titulo_Banco_Detalhe() {
  BeforeDestruction();
  if (F_Recebimento_Titulo_Banco_Detalhe == this) F_Recebimento_Titulo_Banco_Detalhe = nullptr;
}

bool TF_Recebimento_Titulo_Banco_Detalhe::emDevolucao() const {
  return F_Recebimento_Titulo && F_Recebimento_Titulo->devolucao;
}

// Returns 0 when there is no settlement window or no company is selected. The result picks the
// parameter row in FormShow and restricts the account lookup in ContaExit.
double TF_Recebimento_Titulo_Banco_Detalhe::Empresa() const {
  if (!F_Recebimento_Titulo) return 0;
  const rtl::Variant v = F_Recebimento_Titulo->DBLookupComboBox1->KeyValue();
  return v.isNull() ? 0.0 : v.toFloat();
}

void TF_Recebimento_Titulo_Banco_Detalhe::FormShow(ui::TObject* Sender) {
  DBEdit6->SetEnabled(true);
  // The first field is the date if it has been enabled from outside, as the constructor disables
  // it; otherwise it is the amount that the chosen option lets the user type.
  FirstTabField = DBEdit_Data->Enabled() ? static_cast<ui::TControl*>(DBEdit_Data)
                                         : (rb_Bruto->Checked() ? static_cast<ui::TControl*>(DBEdit1) : DBEdit6);
  TF_DetailGrid2::FormShow(Sender);
  // These settings follow the base class's FormShow so that they have the last word on the state
  // of the controls.
  B_Novo->SetEnabled(false);
  Habilita(DBEdit6, !rb_Bruto->Checked());
  Habilita(DBEdit1, rb_Bruto->Checked());

  db::TQuery q;
  q.SQL.SetText(QStringLiteral(
      "SELECT /*PRG# 8001*/ Rec_Acrescimo1_Permite_Conta, Rec_Acrescimo2_Permite_Conta, Rec_Desconto1_Permite_Conta,\n"
      "       Rec_Desconto2_Permite_Conta, Rec_Acrescimo1_Permite_Valor, Rec_Acrescimo2_Permite_Valor,\n"
      "       Rec_Desconto1_Permite_Valor, Rec_Desconto2_Permite_Valor\n"
      "  FROM KOLVA_FIN.PARAMETROS\n WHERE codigo_empresa = :empresa"));
  q.ParamByName(QStringLiteral("empresa")).SetAsFloat(Empresa());
  q.Open();
  // Columns 0 to 3 permit the accounts and columns 4 to 7 the amounts, both in the order addition
  // 1, addition 2, discount 1, discount 2; the select list must keep that order. Discount 1, for
  // instance, is flag(2) for DBEdit13 and flag(6) for DBEdit9. A missing row, a null or a value
  // other than 1 locks the field.
  auto flag = [&q](int i) { return !q.IsEmpty() && !q.Fields(i).IsNull() && q.Fields(i).AsInteger() == 1; };
  const std::pair<ui::TDBEdit*, ui::TSpeedButton*> contas[] = {{DBEdit11, b_ca1}, {DBEdit12, b_ca2}, {DBEdit13, b_cd1}, {DBEdit14, b_cd2}};
  for (int i = 0; i < 4; ++i) {
    Habilita(contas[i].first, flag(i));
    contas[i].second->SetEnabled(flag(i));
  }
  ui::TDBEdit* valores[] = {DBEdit7, DBEdit8, DBEdit9, DBEdit10};
  for (int i = 0; i < 4; ++i) Habilita(valores[i], flag(4 + i));

  // No exit event has occurred for a row that was just loaded, so the four account descriptions
  // are fetched explicitly.
  ContaExit(DBEdit11, Label22);
  ContaExit(DBEdit12, Label1);
  ContaExit(DBEdit13, Label2);
  ContaExit(DBEdit14, Label3);
  // Comes last because it overrides the colours set above. With somente_contas the amounts and the
  // choice between gross and net are frozen, while the accounts stay as the parameters allow.
  if (somente_contas) {
    for (ui::TDBEdit* e : {DBEdit1, DBEdit6, DBEdit7, DBEdit8, DBEdit9, DBEdit10}) {
      e->SetReadOnly(true);
      e->SetColor(ui::clBtnFace);
    }
    rb_Bruto->SetEnabled(false);
    rb_Liquido->SetEnabled(false);
  }
}

// During a devolucao the base class's close handling is skipped and Action is left as received.
void TF_Recebimento_Titulo_Banco_Detalhe::FormClose(ui::TObject* Sender, ui::TCloseAction& Action) {
  if (emDevolucao()) return;
  TF_DetailGrid2::FormClose(Sender, Action);
}

void TF_Recebimento_Titulo_Banco_Detalhe::Verifica_Opcao(ui::TObject*) {
  const bool bruto = rb_Bruto->Checked();
  Habilita(DBEdit1, bruto, ui::clMenu);
  Habilita(DBEdit6, !bruto, ui::clMenu);
}

// Recalculates the side that the user is not typing. With additions of 5.00 and discounts of 2.00,
// a gross of 100.00 gives a net of 103.00; with the net option, 103.00 - 5.00 + 2.00 gives back
// 100.00. Without an open MainTable it does nothing.
void TF_Recebimento_Titulo_Banco_Detalhe::Atualiza_Valor() {
  if (!MainTable || !MainTable->Active()) return;
  db::TDataSet& d = *MainTable;
  using recebimento::Centavos;
  // Every amount in cents as the row keeps it, so that the net is what the booked parts add up to.
  auto centavos = [&d](const char* campo) {
    db::TField& f = d.FieldByName(QString::fromLatin1(campo));
    if (f.IsNull()) return 0.0;
    const double c = Centavos(f.AsFloat());
    // Writes back only if rounding changed the value, so 33.333 is stored as 33.33 while 33.33 is
    // left alone. A null counts as 0 and stays null.
    if (c != f.AsFloat()) {
      if (d.State() != db::TDataSetState::dsEdit && d.State() != db::TDataSetState::dsInsert) d.Edit();
      f.SetAsFloat(c);
    }
    return c;
  };
  const double acrescimos = centavos("ACRESCIMO1") + centavos("ACRESCIMO2");
  const double descontos = centavos("DESCONTO1") + centavos("DESCONTO2");
  // Assigning a field needs edit or insert state. A row being inserted must keep that state, hence
  // the test before Edit.
  if (d.State() != db::TDataSetState::dsEdit && d.State() != db::TDataSetState::dsInsert) d.Edit();
  if (rb_Bruto->Checked())
    d.FieldByName(QStringLiteral("VALOR_LIQUIDO")).SetAsFloat(Centavos(centavos("VALOR_BRUTO") + acrescimos - descontos));
  else
    d.FieldByName(QStringLiteral("VALOR_BRUTO")).SetAsFloat(Centavos(centavos("VALOR_LIQUIDO") - acrescimos + descontos));
}

// The lookup only supplies the caption and does not refuse a number here. An empty account skips
// the search and clears the caption.
void TF_Recebimento_Titulo_Banco_Detalhe::ContaExit(ui::TDBEdit* campo, ui::TLabel* descricao) {
  const QString numero = campo->Text().trimmed();
  const rtl::Variant v =
      numero.isEmpty() ? rtl::Variant()
                       : BuscaValor(QStringLiteral("KOLVA_FIS.Conta_Contabil"), QStringLiteral("Descricao"),
                                    QStringLiteral("Conta"), TF_Recebimento_Titulo::CondicaoConta(Empresa()),
                                    rtl::Variant(numero));
  descricao->SetCaption(v.toString());
}

// Completes the row, checks the accounts and then saves it, or just closes during a devolucao.
// MainTable must be set and open, since the row is used without a check.
void TF_Recebimento_Titulo_Banco_Detalhe::B_GravaClick(ui::TObject* Sender) {
  // Both calls must precede the rest: the sums and checks below read the row's fields, and
  // Atualiza_Valor also leaves the row in edit or insert state, which the assignments to
  // ACRESCIMOS and DESCONTOS need.
  ExecutaOnExit();
  Atualiza_Valor();
  db::TDataSet& d = *MainTable;
  d.FieldByName(QStringLiteral("ACRESCIMOS")).SetAsFloat(recebimento::Centavos(Valor(d, "ACRESCIMO1") + Valor(d, "ACRESCIMO2")));
  d.FieldByName(QStringLiteral("DESCONTOS")).SetAsFloat(recebimento::Centavos(Valor(d, "DESCONTO1") + Valor(d, "DESCONTO2")));
  static const char* const kFaltas[][3] = {{"ACRESCIMO1", "CONTA_CA1", "Falta Conta Acréscimo 1 !"},
                                           {"ACRESCIMO2", "CONTA_CA2", "Falta Conta Acréscimo 2 !"},
                                           {"DESCONTO1", "CONTA_CD1", "Falta Conta Desconto 1 !"},
                                           {"DESCONTO2", "CONTA_CD2", "Falta Conta Desconto 2 !"}};
  // An amount above zero needs its account: DESCONTO1 of 2.00 with an empty CONTA_CD1 stops with
  // the message for discount 1. An amount of zero or null needs none.
  for (const auto& f : kFaltas)
    if (Valor(d, f[0]) > 0 && d.FieldByName(QString::fromLatin1(f[1])).AsString().trimmed().isEmpty())
      ErroAborta(QString::fromUtf8(f[2]));
  if (d.State() != db::TDataSetState::dsEdit && d.State() != db::TDataSetState::dsInsert) d.Edit();
  if (!emDevolucao()) {
    TF_DetailGrid2::B_GravaClick(Sender);
  } else {
    // The base save is not called on this path, so the row is still in edit or insert state when
    // the window closes.
    Close();
  }
  // Reached only if no check or save step raised an exception, so 1 means that the save went
  // through to the end.
  Tag = 1;
}

// Checks the limits on the amounts before the base class stores the row. A refusal raises an
// exception, so the base Grava at the end is not reached.
void TF_Recebimento_Titulo_Banco_Detalhe::Grava() {
  // A settled receipt being re-accounted keeps its amounts as they are stored.
  if (MainTable && MainTable->Active() && !somente_contas) {
    db::TDataSet& d = *MainTable;
    // Comparing whole cents keeps binary residue from deciding: two amounts that both stand for
    // 100.10 become 10010 and count as equal.
    auto centavos = [](double v) { return std::llround(v * 100.0); };
    const double bruto = Valor(d, "VALOR_BRUTO");
    const double liquido = Valor(d, "VALOR_LIQUIDO");
    // The amount the user types gets the focus back; an empty message is a declined question.
    auto recusa = [this](const QString& mensagem) {
      ui::TControl* campo = rb_Bruto->Checked() ? static_cast<ui::TControl*>(DBEdit1) : DBEdit6;
      if (campo->CanFocus()) campo->SetFocus();
      if (mensagem.isEmpty()) rtl::Abort();
      ErroAborta(mensagem);
    };
    if (centavos(bruto) <= 0) recusa(QStringLiteral("O Valor Bruto deve ser maior que zero! Informe o valor recebido do título."));
    // A net of zero is accepted, as when a gross of 50.00 is fully offset by a discount of 50.00.
    if (centavos(liquido) < 0)
      recusa(QStringLiteral("O Valor Líquido não pode ser negativo! Verifique os acréscimos e os descontos."));
    const db::TField* aberto = d.FindField(QStringLiteral("VALOR_ABERTO"));
    // Exceeding the open amount is a question and not a refusal: 150.00 against 149.99 open
    // compares 15000 with 14999 and asks. The comparison is skipped when the row has no
    // VALOR_ABERTO column or it is null.
    if (aberto && !aberto->IsNull() && centavos(bruto) > centavos(aberto->AsFloat()) &&
        ui::MessageDlg(QStringLiteral("O Valor Bruto (%1) é maior que o Valor em Aberto do título (%2).\n"
                                      "Deseja gravar o recebimento assim mesmo?")
                           .arg(rtl::FormatFloat(QStringLiteral("#,##0.00"), bruto),
                                rtl::FormatFloat(QStringLiteral("#,##0.00"), aberto->AsFloat())),
                       ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
      recusa(QString());
  }
  TF_DetailGrid2::Grava();
}

// Brings the amounts up to date before leaving, but does not itself run the account checks of
// B_GravaClick. Tag is set to 0 before the window closes, so it is already in place for code that
// runs during the close.
void TF_Recebimento_Titulo_Banco_Detalhe::B_SairClick(ui::TObject* Sender) {
  ExecutaOnExit();
  Atualiza_Valor();
  Tag = 0;
  if (!emDevolucao()) TF_DetailGrid2::B_SairClick(Sender);
  else Close();
}
