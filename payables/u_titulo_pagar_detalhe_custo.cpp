// The cost window of a title payable.
#include "payables/u_titulo_pagar_detalhe_custo.h"

#include <QPointer>

#include "core/f_pesquisaglobal.h"
#include "core/u_kolva.h"
#include "core/u_kolva_controles.h"
#include "core/u_kolva_mensagens.h"
#include "payables/janelas_titulo_pagar.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "platform/db/database.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/dialogs.h"

namespace {

// True while the line is being inserted or edited. Callers test it before writing a field, calling
// Edit() first when it is false, and before Post or Cancel, which only make sense on an open edit.
bool EmEdicao(const db::TDataSet& d) {
  return d.State() == db::TDataSetState::dsInsert || d.State() == db::TDataSetState::dsEdit;
}

// Read-only is not the same as disabled: the control stays enabled and only turns the face colour.
// DBEdit2Exit therefore has to test both Enabled and ReadOnly to know whether the user could have
// typed in the field.
void Editavel(ui::TControl* c, bool sim) {
  c->SetReadOnly(!sim);
  c->SetColor(sim ? ui::clWindow : ui::clBtnFace);
}

// The company of the title or a company of which it is a branch.
const char* const kEmpresaOuMatriz =
    "(cc.codigo_empresa = :codigo_empresa OR cc.codigo_empresa IN (SELECT f.codigo_empresa FROM kolva_fis.filial f\n"
    "                                                             WHERE f.codigo_empresa_filial = :codigo_empresa))";

// The editor's side of the interface.
class JanelaCusto : public IJanelaDetalheTitulo {
 public:
  // The detail window is passed twice: once as owner of the new window and once as the Detalhe
  // whose datasets it works on.
  explicit JanelaCusto(TF_Titulo_Pagar_Detalhe& detalhe)
      : janela_(ui::Create<TF_Titulo_Pagar_Detalhe_Custo>(&detalhe, &detalhe)) {}
  // Since the detail window owns the form, it may already have destroyed it. The QPointer is then
  // null and nothing is freed, which avoids a double delete.
  ~JanelaCusto() override {
    if (janela_) {
      TF_Titulo_Pagar_Detalhe_Custo* j = janela_;
      ui::FreeAndNil(j);
    }
  }
  void NovoRegistro(db::TQuery* t) override { janela_->NovoRegistro(t); }
  void AlteraRegistro(db::TQuery* t) override { janela_->AlteraRegistro(t); }
  void ExcluiRegistro(db::TQuery* t) override { janela_->ExcluiRegistro(t); }
  // MainTable must point to the cost query before ShowModal, because the inherited grid form works
  // on MainTable while this class reaches the same query through Linha().
  void MostraModal() override {
    janela_->MainTable = janela_->Detalhe->Q_Custo_Titulo_Pagar;
    janela_->ShowModal();
  }
  void verifica_conta_contabil(const rtl::Variant& empenho) override { janela_->verifica_conta_contabil(empenho); }
  int possui_objeto_custo() const override { return janela_->possui_objeto_custo(); }
  int possui_centro_custo() const override { return janela_->possui_centro_custo(); }
  rtl::Variant codigo_conta_contabil() const override { return janela_->codigo_conta_contabil(); }
  int plano_contas_unificado() const override { return janela_->plano_contas_unificado; }
  void MostraADistribuir(double valor, const QString& formato) override { janela_->MostraADistribuir(valor, formato); }

 private:
  // Goes null by itself when the window is destroyed elsewhere. The destructor tests it; the
  // forwarding methods do not, so they may only be called while the window lives.
  QPointer<TF_Titulo_Pagar_Detalhe_Custo> janela_;
};

}  // namespace

// Registers the factory through which a cost window is made for a given detail window. It has to
// run before the first such window is requested, and each call of the factory gives a new
// JanelaCusto owned by the caller.
void InstalaJanelaCusto() {
  RegistraJanelaCusto([](TF_Titulo_Pagar_Detalhe& d) { return std::make_unique<JanelaCusto>(d); });
}

// Builds the controls in code and binds them to the cost line's data source. The handlers set here
// carry the rules: leaving a code field validates it, and the button beside it opens a search. A
// null detalhe only leaves the controls unbound; the methods that read the line dereference
// Detalhe, so they need a real one.
TF_Titulo_Pagar_Detalhe_Custo::TF_Titulo_Pagar_Detalhe_Custo(ui::TComponent* AOwner, TF_Titulo_Pagar_Detalhe* detalhe)
    : TF_DetailGrid2(AOwner, QStringLiteral("F_Titulo_Pagar_Detalhe_Custo")), Detalhe(detalhe) {
  SetCaption(QStringLiteral("Distribuição Financeira"));
  resize(640, 420);
  int bx = 0;
  // Lays the three buttons side by side, 80 wide, at x = 0, 80 and 160.
  for (ui::TSpeedButton* b : {B_Novo, B_Grava, B_Sair}) {
    b->SetBounds(bx, 0, 80, 40);
    bx += 80;
  }
  db::TDataSource* ds = detalhe ? detalhe->DS_Custo_Titulo_Pagar : nullptr;
  auto rotulo = [](QWidget* pai, const QString& t, int x, int y, int w = 110, const QString& nome = QString()) {
    auto* l = new ui::TLabel(pai, nome, t);
    l->SetBounds(x, y, w, 16);
    return l;
  };
  auto edit = [ds](QWidget* pai, const char* nome, const char* campo, int x, int y, int w) {
    return ui::Bound<ui::TDBEdit>(pai, QString::fromLatin1(nome), ds, QString::fromLatin1(campo), x, y, w, 24);
  };
  auto texto = [ds](QWidget* pai, const char* nome, const char* campo, int x, int y, int w) {
    return ui::Bound<ui::TDBText>(pai, QString::fromLatin1(nome), ds, QString::fromLatin1(campo), x, y, w, 16);
  };
  // F3 in a code field acts as a click on its search button. Setting the key to 0 marks it as
  // handled. While the button is disabled the key passes on untouched, so F3 cannot get round a
  // locked field.
  auto f3 = [](ui::TControl* campo, ui::TSpeedButton* botao) {
    campo->OnKeyDown = [botao](ui::TObject*, ui::Word& k, ui::TShiftState) {
      if (k == ui::VK_F3 && botao->Enabled()) {
        k = 0;
        botao->Click();
      }
    };
  };
  rotulo(this, QStringLiteral("Valor"), 8, 48);
  DBEdit1 = edit(this, "DBEdit1", "VALOR", 8, 66, 120);
  // The two sums stand under their captions as a column of values, right-aligned.
  auto soma = [](QWidget* pai, const QString& t, int x, int y, const QString& nome = QString()) {
    auto* l = new ui::TLabel(pai, nome);
    l->SetAlignment(ui::taRightJustify);
    l->SetBounds(x, y, 120, 16);
    l->SetCaption(t);
    return l;
  };
  soma(this, QStringLiteral("Distribuído"), 300, 48);
  lbDistribuido = soma(this, QString(), 300, 70, QStringLiteral("lbDistribuido"));
  soma(this, QStringLiteral("A Distribuir"), 440, 48);
  lbADistribuir = soma(this, QString(), 440, 70, QStringLiteral("lbADistribuir"));

  GB_Destino = new ui::TGroupBox(this, QStringLiteral("GB_Destino"), QStringLiteral("Destino"));
  GB_Destino->SetBounds(8, 96, 624, 300);
  Label_Empenho = rotulo(GB_Destino, QStringLiteral("Empenho"), 8, 20, 110, QStringLiteral("Label_Empenho"));
  DBEdit3 = edit(GB_Destino, "DBEdit3", "CODIGO_EMPENHO", 8, 38, 100);
  // Leaving the field validates the code and fills in its description. The search button ends in
  // the same handler, so typed and chosen codes go through one check.
  DBEdit3->OnExit = [this](ui::TObject* s) { DBEdit3Exit(s); };
  b_empenho = new ui::TSpeedButton(GB_Destino, QStringLiteral("b_empenho"));
  b_empenho->SetCaption(QStringLiteral("..."));
  b_empenho->SetBounds(110, 38, 24, 24);
  b_empenho->OnClick = [this](ui::TObject* s) { b_empenhoClick(s); };
  f3(DBEdit3, b_empenho);
  DBText_Empenho = texto(GB_Destino, "DBText_Empenho", "DESCRICAO_EMPENHO", 140, 42, 470);
  rotulo(GB_Destino, QStringLiteral("Objeto de Custo"), 8, 68);
  DBEdit2 = edit(GB_Destino, "DBEdit2", "CODIGO_OBJETO_CUSTO", 8, 86, 100);
  DBEdit2->OnExit = [this](ui::TObject* s) { DBEdit2Exit(s); };
  b_objeto = new ui::TSpeedButton(GB_Destino, QStringLiteral("b_objeto"));
  b_objeto->SetCaption(QStringLiteral("..."));
  b_objeto->SetBounds(110, 86, 24, 24);
  b_objeto->OnClick = [this](ui::TObject* s) { b_objetoClick(s); };
  f3(DBEdit2, b_objeto);
  DBText_Objeto = texto(GB_Destino, "DBText_Objeto", "DESCRICAO_OBJETO_CUSTO", 140, 90, 470);
  L_Conta_Contabil = rotulo(GB_Destino, QString(), 8, 116, 600, QStringLiteral("L_Conta_Contabil"));
  rotulo(GB_Destino, QStringLiteral("Observaçâo"), 8, 138);
  DBMemo1 = new ui::TDBMemo(GB_Destino, QStringLiteral("DBMemo1"));
  DBMemo1->SetDataSource(ds);
  DBMemo1->SetDataField(QStringLiteral("OBSERVACAO"));
  DBMemo1->SetBounds(8, 156, 600, 70);
  DBMemo1->SetMaxLength(500);
  Panelhistorico = new ui::TPanel(GB_Destino, QStringLiteral("Panelhistorico"));
  Panelhistorico->SetBounds(8, 232, 600, 56);
  rotulo(Panelhistorico, QStringLiteral("Histórico"), 0, 2);
  DBEdit4 = edit(Panelhistorico, "DBEdit4", "CODIGO_HISTORICO", 0, 20, 100);
  DBEdit4->OnExit = [this](ui::TObject* s) { DBEdit4Exit(s); };
  btn_historico = new ui::TSpeedButton(Panelhistorico, QStringLiteral("btn_historico"));
  btn_historico->SetBounds(102, 20, 24, 24);
  btn_historico->OnClick = [this](ui::TObject* s) { btn_historicoClick(s); };
  f3(DBEdit4, btn_historico);
  DBText_Historico = texto(Panelhistorico, "DBText_Historico", "DESCRICAO_HISTORICO", 132, 24, 460);

  // Finds the ledger account whose conta is the commitment code written as text, in the title's
  // company or its parent. possui_objeto_custo is a count of linked cost objects. The object's
  // code and description come back only when that count is exactly 1: with one link DECODE returns
  // it, with 0 or 3 it returns NULL, so no object is picked arbitrarily.
  Q_ContaContabil = Make<db::TQuery>();
  Q_ContaContabil->Name = QStringLiteral("Q_ContaContabil");
  Q_ContaContabil->SQL.SetText(
      QStringLiteral(
          "SELECT /*PRG #4046*/ e.codigo_empenho, cc.possui_centro_custo,\n"
          "       (SELECT COUNT(*) FROM kolva_fis.conta_contabil_objeto_custo o WHERE o.codigo_conta_contabil = cc.codigo_conta_contabil)\n"
          "         possui_objeto_custo,\n"
          "       (SELECT DECODE(COUNT(*), 1, MAX(o.codigo_objeto_custo), NULL) FROM kolva_fis.conta_contabil_objeto_custo o\n"
          "         WHERE o.codigo_conta_contabil = cc.codigo_conta_contabil) codigo_objeto_custo,\n"
          "       cc.codigo_conta_contabil, cc.conta,\n"
          "       (SELECT oc.descricao FROM kolva_ger.objeto_custo oc\n"
          "         WHERE oc.codigo_objeto_custo = (SELECT DECODE(COUNT(*), 1, MAX(o.codigo_objeto_custo), NULL)\n"
          "                                           FROM kolva_fis.conta_contabil_objeto_custo o\n"
          "                                          WHERE o.codigo_conta_contabil = cc.codigo_conta_contabil)) descricao\n"
          "  FROM kolva_fis.conta_contabil cc, kolva_ger.empenho e\n"
          " WHERE cc.conta = TO_CHAR(e.codigo_empenho)\n   AND e.codigo_empenho = :codigo_empenho\n   AND ") +
      QString::fromLatin1(kEmpresaOuMatriz));
}

// Called from this body because the members of this class still exist here; they are gone by the
// time the base destructor runs.
TF_Titulo_Pagar_Detalhe_Custo::~TF_Titulo_Pagar_Detalhe_Custo() { BeforeDestruction(); }

// The cost line being shown. The dataset belongs to the detail window, so whatever is written
// through this reference is seen there too and outlives this window.
db::TDataSet& TF_Titulo_Pagar_Detalhe_Custo::Linha() const { return *Detalhe->Q_Custo_Titulo_Pagar; }

// Company of the title, read from the title list's current row. Null when there is no list or its
// query is closed; a null company makes the SQL comparisons below match no row.
rtl::Variant TF_Titulo_Pagar_Detalhe_Custo::Empresa() const {
  db::TQuery* t = Detalhe->Lista ? Detalhe->Lista->Q_TituloPagar : nullptr;
  return t && t->Active() ? t->FieldValue(QStringLiteral("CODIGO_EMPRESA")) : rtl::Variant();
}

// Key of the title, under the same conditions as Empresa(): null without a list or with its query
// closed.
rtl::Variant TF_Titulo_Pagar_Detalhe_Custo::Titulo() const {
  db::TQuery* t = Detalhe->Lista ? Detalhe->Lista->Q_TituloPagar : nullptr;
  return t && t->Active() ? t->FieldValue(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")) : rtl::Variant();
}

// True when the title list is working on a return. That bars new lines and makes saving and
// closing bypass the base class, which would otherwise handle the write itself.
bool TF_Titulo_Pagar_Detalhe_Custo::Devolucao() const { return Detalhe->Lista && Detalhe->Lista->utiliza_devolucao == 1; }

// A count, not a flag: 0 for no linked cost object, 1 for a single one, 3 for three. Callers tell
// "== 1" (fill in and lock) from "> 1" (restrict the choice). It reflects the last
// verifica_conta_contabil, and is 0 before any call or when no account was found.
int TF_Titulo_Pagar_Detalhe_Custo::possui_objeto_custo() const {
  return Q_ContaContabil->Active() && !Q_ContaContabil->IsEmpty() ? Q_ContaContabil->FieldByName(QStringLiteral("POSSUI_OBJETO_CUSTO")).AsInteger() : 0;
}

// Unlike the count above, this is a plain column of the account and may be null, which is taken as
// 0, the same as no account found.
int TF_Titulo_Pagar_Detalhe_Custo::possui_centro_custo() const {
  if (!Q_ContaContabil->Active() || Q_ContaContabil->IsEmpty()) return 0;
  const db::TField& f = Q_ContaContabil->FieldByName(QStringLiteral("POSSUI_CENTRO_CUSTO"));
  return f.IsNull() ? 0 : f.AsInteger();
}

// Null until verifica_conta_contabil has found an account for the line's commitment.
rtl::Variant TF_Titulo_Pagar_Detalhe_Custo::codigo_conta_contabil() const {
  return Q_ContaContabil->Active() && !Q_ContaContabil->IsEmpty() ? Q_ContaContabil->FieldValue(QStringLiteral("CODIGO_CONTA_CONTABIL"))
                                                                   : rtl::Variant();
}

void TF_Titulo_Pagar_Detalhe_Custo::MostraADistribuir(double valor, const QString& formato) { lbADistribuir->SetMoney(valor, formato); }

// Rereads the sum distributed over the title's lines. The query is closed first so that reopening
// runs it again with the current title. An empty result or a null sum is shown as 0.0, in the
// display format of the field itself.
void TF_Titulo_Pagar_Detalhe_Custo::AbreTotais() {
  db::TQuery& q = *Detalhe->Q_Total_Custo;
  q.Close();
  q.ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).SetValue(Titulo());
  q.Open();
  const db::TField& f = q.FieldByName(QStringLiteral("VALOR_DISTRIBUIDO"));
  lbDistribuido->SetMoney(q.IsEmpty() || f.IsNull() ? 0.0 : f.AsFloat(), f.DisplayFormat);
}

// Sets the window up afresh each time it is shown, since the same window can serve several lines.
// The order matters: what an earlier closed invoice locked is released first, the state of the
// line and the configuration is applied next, and the closed-invoice lock comes last so that
// nothing re-enables a control after it.
void TF_Titulo_Pagar_Detalhe_Custo::FormShow(ui::TObject* Sender) {
  if (!Detalhe->v_nota_entrada_fechado) DesfazNotaFechada();
  FirstTabField = DBEdit1;
  TF_DetailGrid2::FormShow(Sender);
  B_Grava->SetEnabled(true);
  Grava1->SetEnabled(true);
  // During a return the existing lines may be changed but no new ones added.
  B_Novo->SetEnabled(!Devolucao());
  Novo1->SetEnabled(!Devolucao());
  // Read at every showing. With 1, the code typed in DBEdit3 stands for a ledger account; with
  // another value or null, it is a commitment linked to cost objects through Empenho_Conta. Every
  // lookup and check below branches on it, so it must be set before they run.
  const rtl::Variant v = ConfigKolva(QStringLiteral("plano_contas_unificado"));
  plano_contas_unificado = v.isNull() ? 0 : v.toInt();
  db::TDataSet& c = Linha();
  // On a line with origin A the commitment and cost object cannot be changed: both fields and
  // their search buttons are disabled. This also makes DBEdit3Exit do nothing and DBEdit2Exit only
  // refresh the account label.
  const bool origemA = c.FieldByName(QStringLiteral("ORIGEM")).AsString() == QStringLiteral("A");
  for (ui::TControl* x : std::initializer_list<ui::TControl*>{DBEdit3, DBEdit2, b_empenho, b_objeto}) x->SetEnabled(!origemA);
  // A new line has no codes yet, so the account label is blank. For an existing line the exit
  // handler of the cost object is run by hand, with no sender, to work out the label.
  if (c.State() == db::TDataSetState::dsInsert) L_Conta_Contabil->SetCaption(QString());
  else DBEdit2Exit(nullptr);
  // An existing line opened for editing needs its account read here, so that the cost object field
  // is locked or open as the account demands before the user reaches it.
  if (c.State() == db::TDataSetState::dsEdit && plano_contas_unificado == 1)
    verifica_conta_contabil(c.FieldValue(QStringLiteral("CODIGO_EMPENHO")));
  // With the unified plan the code field is itself the ledger account, so its caption changes and
  // the separate account label is hidden.
  const bool unificado = plano_contas_unificado == 1;
  Label_Empenho->SetCaption(unificado ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho"));
  L_Conta_Contabil->SetVisible(!unificado);
  db::TQuery p;
  p.SQL.SetText(QStringLiteral("SELECT /*PRG #6101*/ valor_n FROM kolva_fis.parametro_contabil\n"
                               " WHERE nome = 'p$_visualiza_historico_titulo_pagar'"));
  p.Open();
  // The history panel appears only if the parameter row exists, is not null and equals 1.
  Panelhistorico->SetVisible(!p.IsEmpty() && !p.Fields(0).IsNull() && p.Fields(0).AsFloat() == 1);
  AbreTotais();
  // Must stay after the enabling lines above, which would otherwise undo it. Only the controls are
  // locked; the totals are still loaded and shown.
  if (Detalhe->v_nota_entrada_fechado) {
    HabilitaControles(GB_Destino, false);
    DBEdit1->SetEnabled(false);
    B_Novo->SetEnabled(false);
    Novo1->SetEnabled(false);
    B_Grava->SetEnabled(false);
    Grava1->SetEnabled(false);
  }
}

void TF_Titulo_Pagar_Detalhe_Custo::DesfazNotaFechada() {
  // A window shown earlier for a closed invoice left its destination read-only.
  HabilitaControles(GB_Destino, true);
  DBEdit1->SetEnabled(true);
  // Enabling the whole group also frees the four controls that origin A keeps locked, so that lock
  // is applied again afterwards. The save and new buttons are not touched here because FormShow
  // sets them itself.
  const bool origemA = Linha().FieldByName(QStringLiteral("ORIGEM")).AsString() == QStringLiteral("A");
  for (ui::TControl* x : std::initializer_list<ui::TControl*>{DBEdit3, DBEdit2, b_empenho, b_objeto}) x->SetEnabled(!origemA);
}

// Reads the account of the commitment and fits the cost object to it. With a cost centre and
// exactly one linked object, that object is filled in and locked; with a cost centre and 0 or
// several objects, the user chooses; with no cost centre, or no account found, the object is
// cleared and locked. The query stays open, as the possui_ methods and codigo_conta_contabil read
// from it.
void TF_Titulo_Pagar_Detalhe_Custo::verifica_conta_contabil(const rtl::Variant& codigo_empenho) {
  Q_ContaContabil->Close();
  Q_ContaContabil->ParamByName(QStringLiteral("codigo_empenho")).SetValue(codigo_empenho);
  Q_ContaContabil->ParamByName(QStringLiteral("codigo_empresa")).SetValue(Empresa());
  Q_ContaContabil->Open();
  db::TDataSet& c = Linha();
  // Two of the three cases below write to the line, which needs it in edit. As this comes before
  // the choice, the line ends up in edit in the third case as well.
  if (!EmEdicao(c)) c.Edit();
  const bool origemA = c.FieldByName(QStringLiteral("ORIGEM")).AsString() == QStringLiteral("A");
  // Example: possui_centro_custo 1 and a count of 1 enter here, and the query has returned that
  // object's code and description. A count of 3 goes to the next branch, where the query's code
  // would be null.
  if (possui_centro_custo() == 1 && possui_objeto_custo() == 1) {
    c.FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).SetValue(Q_ContaContabil->FieldValue(QStringLiteral("CODIGO_OBJETO_CUSTO")));
    c.FieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO")).SetValue(Q_ContaContabil->FieldValue(QStringLiteral("DESCRICAO")));
    b_objeto->SetEnabled(false);
    Editavel(DBEdit2, false);
  } else if (possui_centro_custo() != 0) {
    // On a line with origin A the field stays as FormShow left it, locked.
    if (!origemA) {
      b_objeto->SetEnabled(true);
      Editavel(DBEdit2, true);
    }
  } else {
    // Clears code and description together, so that an object chosen under an earlier account is
    // not kept under one that takes none.
    c.FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).Clear();
    c.FieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO")).Clear();
    b_objeto->SetEnabled(false);
    Editavel(DBEdit2, false);
  }
}

// The commitments the user may pick, shared by the search and by DBEdit3Exit so that both accept
// the same codes. The code must remain the second column, as the search asks for column 2, and its
// quoted alias must match the one DBEdit3Exit replaces. Both forms contain :codigo_empresa, which
// the search replaces with text and the exit handler binds.
QString TF_Titulo_Pagar_Detalhe_Custo::SqlEmpenhos() const {
  if (plano_contas_unificado == 1)
    return QStringLiteral(
               "SELECT /*PRG #4046*/ DISTINCT e.descricao \"Descrição\", e.codigo_empenho \"Conta Contábil\"\n"
               "  FROM kolva_ger.empenho e, kolva_ger.grupo_empenho g, kolva_fis.conta_contabil cc\n"
               " WHERE g.codigo_grupo_empenho = e.codigo_grupo_empenho\n   AND g.tipo in ('D','I')\n"
               "   AND e.ativo = 1\n   AND e.tipo_empenho_financeiro = 1\n   AND cc.conta = TO_CHAR(e.codigo_empenho)\n"
               "   AND %1\n   AND kolva_fis.pkg_conta_contabil.possui_filhos(cc.codigo_conta_contabil) = 0")
        .arg(QString::fromLatin1(kEmpresaOuMatriz));
  // Without the unified plan, a commitment is offered only if it is linked, for this company, to a
  // cost object that the logged-in database user may use.
  return QStringLiteral(
      "SELECT /*PRG #4046*/ DISTINCT e.descricao \"Descrição\", e.codigo_empenho \"Código Empenho\"\n"
      "  FROM kolva_ger.empenho e, kolva_ger.grupo_empenho g, kolva_ger.empenho_conta ec,\n"
      "       kolva_ger.objeto_custo_funcionario ocf, kolva_rh.funcionario f\n"
      " WHERE g.codigo_grupo_empenho = e.codigo_grupo_empenho\n   AND g.tipo in ('D','I')\n"
      "   AND e.ativo = 1\n   AND e.tipo_empenho_financeiro = 1\n"
      "   AND ec.codigo_empenho = e.codigo_empenho\n   AND ec.codigo_empresa = :codigo_empresa\n"
      "   AND ocf.codigo_objeto_custo = ec.codigo_objeto_custo\n   AND ocf.codigo_funcionario = f.codigo_funcionario\n"
      "   AND f.username = user");
}

namespace {

// A lookup SQL with its parameters filled in as bound literals: the wrapped lookup takes no binds.
QString Literal(const rtl::Variant& v) {
  // A null becomes the word NULL, so that the SQL stays valid and an equality with it matches
  // nothing.
  if (v.isNull()) return QStringLiteral("NULL");
  // Fixed format without decimals, so a large key is never written with an exponent: 4500000 gives
  // "4500000", where the default format would give "4.5e+06".
  return QString::number(v.toFloat(), 'f', 0);
}

}  // namespace

// Searches for a commitment and writes the chosen code to the line. Without the search window it
// does nothing.
void TF_Titulo_Pagar_Detalhe_Custo::b_empenhoClick(ui::TObject*) {
  if (!F_PesquisaGlobal2) return;
  if (DBEdit3->CanFocus()) DBEdit3->SetFocus();
  // Numbers only: the company key goes into the lookup's text.
  const QString sql = SqlEmpenhos().replace(QStringLiteral(":codigo_empresa"), Literal(Empresa()));
  rtl::Variant escolha;
  F_PesquisaGlobal2->Open(sql, 2, escolha, pgWordSearch, 1, 1);
  // No choice made: the line is left as it was and is not even put in edit.
  if (escolha.isNull()) return;
  db::TDataSet& c = Linha();
  if (!EmEdicao(c)) c.Edit();
  c.FieldByName(QStringLiteral("CODIGO_EMPENHO")).SetValue(escolha);
  // Setting the field from code does not fire the control's exit event, so the validation and the
  // description lookup are called directly.
  DBEdit3Exit(DBEdit3);
}

// Validates the commitment and fills in its description. A disabled field or an empty code passes
// without a check; B_GravaClick is where an empty code is refused.
void TF_Titulo_Pagar_Detalhe_Custo::DBEdit3Exit(ui::TObject*) {
  db::TDataSet& c = Linha();
  const db::TField& empenho = c.FieldByName(QStringLiteral("CODIGO_EMPENHO"));
  if (!DBEdit3->Enabled() || empenho.IsNull()) return;
  if (plano_contas_unificado == 1) verifica_conta_contabil(empenho.Value());
  db::TQuery q;
  // The list is wrapped in an outer SELECT so that it can be filtered by its code column. The
  // condition 2 = 2 is there only to open a WHERE to which lines beginning with AND can be added.
  q.SQL.SetText(QStringLiteral("SELECT * FROM (\n") + SqlEmpenhos() + QStringLiteral("\n) WHERE 2 = 2"));
  // The quoted, accented alias is meant for the search's column heading. Here it becomes CODIGO, a
  // plain name that the added condition can use in either mode.
  q.SQL.SetText(q.SQL.Text().replace(plano_contas_unificado == 1 ? QStringLiteral("\"Conta Contábil\"") : QStringLiteral("\"Código Empenho\""),
                                     QStringLiteral("CODIGO")));
  q.SQL.Add(QStringLiteral("   AND CODIGO = :codigo_empenho"));
  q.ParamByName(QStringLiteral("codigo_empenho")).SetValue(empenho.Value());
  q.ParamByName(QStringLiteral("codigo_empresa")).SetValue(Empresa());
  q.Open();
  if (q.IsEmpty()) {
    ui::MessageDlg(plano_contas_unificado == 1
                       ? QStringLiteral("Esta conta contábil pode não estar cadastrada, pode não estar ativa ou não estar marcada como "
                                        "visível para o módulo financeiro! Verifique o cadastro de Conta Contábil!")
                       : QStringLiteral("Este empenho pode não estar cadastrado ou então não permitido para o usuário, pode não estar "
                                        "ativo ou não ser um empenho financeiro! Verifique no cadastro de empenho!"),
                   ui::mtWarning, ui::mbOK);
    // The focus returns to the field, and Abort then raises an exception that shows no message of
    // its own, so the description is not written and the caller does not go on.
    if (DBEdit3->CanFocus()) DBEdit3->SetFocus();
    rtl::Abort();
  }
  if (!EmEdicao(c)) c.Edit();
  // The stored description carries the code in front: code 120 named Energia becomes "(120)
  // Energia".
  c.FieldByName(QStringLiteral("DESCRICAO_EMPENHO"))
      .SetValue(BuscaValor(QStringLiteral("KOLVA_GER.Empenho"), QStringLiteral("  '('||trim(Codigo_Empenho)||') '||trim(Descricao) "),
                           QStringLiteral("Codigo_Empenho"), QString(), empenho.Value()));
}

void TF_Titulo_Pagar_Detalhe_Custo::b_objetoClick(ui::TObject*) {
  if (!F_PesquisaGlobal2) return;
  if (DBEdit2->CanFocus()) DBEdit2->SetFocus();
  db::TDataSet& c = Linha();
  // Reads the account of the line's current commitment again, because the filter below depends on
  // its count of cost objects and on its key.
  if (plano_contas_unificado == 1) verifica_conta_contabil(c.FieldValue(QStringLiteral("CODIGO_EMPENHO")));
  QString sql = QStringLiteral(
      "SELECT /*PRG #4046*/ DISTINCT O.Descricao \"Descrição\", O.Codigo_Objeto_Custo \"Código\"\n"
      "  FROM KOLVA_GER.Objeto_Custo O, KOLVA_GER.Objeto_Custo_Funcionario OCF, KOLVA_RH.Funcionario F\n"
      " WHERE O.Ativo = 1\n   AND OCF.Codigo_Objeto_Custo = O.Codigo_Objeto_Custo\n"
      "   AND F.Codigo_Funcionario = OCF.Codigo_Funcionario\n   AND F.Username = user\n");
  // Without the unified plan, only objects linked to the commitment and company are offered. With
  // it, the list is narrowed to the account's objects when there are several; with 0 or 1 linked,
  // only the user's own permissions limit it.
  if (plano_contas_unificado != 1)
    sql += QStringLiteral("   AND EXISTS (SELECT 1 FROM KOLVA_GER.Empenho_Conta EC WHERE EC.Codigo_Objeto_Custo = O.Codigo_Objeto_Custo\n"
                          "                  AND EC.Codigo_Empenho = %1 AND EC.Codigo_Empresa = %2)")
               .arg(Literal(c.FieldValue(QStringLiteral("CODIGO_EMPENHO"))), Literal(Empresa()));
  else if (possui_objeto_custo() > 1)
    sql += QStringLiteral("   AND EXISTS (SELECT 1 FROM kolva_fis.conta_contabil_objeto_custo cco, kolva_fis.conta_contabil cc\n"
                          "                WHERE cco.codigo_objeto_custo = O.Codigo_Objeto_Custo\n"
                          "                  AND cco.codigo_conta_contabil = %1\n"
                          "                  AND cc.codigo_conta_contabil = cco.codigo_conta_contabil\n"
                          "                  AND cc.conta = TO_CHAR(%2))")
               .arg(Literal(codigo_conta_contabil()), Literal(c.FieldValue(QStringLiteral("CODIGO_EMPENHO"))));
  rtl::Variant escolha;
  F_PesquisaGlobal2->Open(sql, 2, escolha, pgWordSearch, 1, 1);
  if (escolha.isNull()) return;
  if (!EmEdicao(c)) c.Edit();
  c.FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).SetValue(escolha);
  DBEdit2Exit(DBEdit2);
}

// Validates the cost object and refreshes the account label. Besides the field's exit event,
// FormShow and the search button call it, so it cannot count on a sender or on the line being in
// edit.
void TF_Titulo_Pagar_Detalhe_Custo::DBEdit2Exit(ui::TObject*) {
  db::TDataSet& c = Linha();
  // A locked field holds nothing the user typed, so there is nothing to validate. Only the label
  // is worked out, in the stricter form that requires a matching Empenho_Conta row.
  if (!DBEdit2->Enabled() || DBEdit2->ReadOnly()) {
    ContaLabel(true);
    return;
  }
  const db::TField& objeto = c.FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"));
  // An empty cost object is accepted without a warning, and the label keeps its text.
  if (objeto.IsNull()) return;
  if (plano_contas_unificado == 1) verifica_conta_contabil(c.FieldValue(QStringLiteral("CODIGO_EMPENHO")));
  db::TQuery q;
  q.SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4046*/ O.Descricao\n"
      "  FROM KOLVA_GER.Objeto_Custo O, KOLVA_GER.Objeto_Custo_Funcionario OCF, KOLVA_RH.Funcionario F\n"
      " WHERE O.Codigo_Objeto_Custo = :objeto_custo\n   AND O.Ativo = 1\n"
      "   AND OCF.Codigo_Objeto_Custo = O.Codigo_Objeto_Custo\n   AND F.Codigo_Funcionario = OCF.Codigo_Funcionario\n"
      "   AND F.Username = user\n"));
  // These conditions repeat those of b_objetoClick, with binds in place of literals. A change to
  // one must be made in the other, or the search would offer objects that are refused here.
  if (plano_contas_unificado != 1)
    q.SQL.Add(QStringLiteral("   AND EXISTS (SELECT 1 FROM KOLVA_GER.Empenho_Conta EC WHERE EC.Codigo_Objeto_Custo = O.Codigo_Objeto_Custo\n"
                             "                  AND EC.Codigo_Empenho = :codigo_empenho AND EC.Codigo_Empresa = :codigo_empresa)"));
  else if (possui_objeto_custo() > 1)
    q.SQL.Add(QStringLiteral("   AND EXISTS (SELECT 1 FROM kolva_fis.conta_contabil_objeto_custo cco, kolva_fis.conta_contabil cc\n"
                             "                WHERE cco.codigo_objeto_custo = O.Codigo_Objeto_Custo\n"
                             "                  AND cco.codigo_conta_contabil = :codigo_conta\n"
                             "                  AND cc.codigo_conta_contabil = cco.codigo_conta_contabil\n"
                             "                  AND cc.conta = TO_CHAR(:codigo_empenho))"));
  q.ParamByName(QStringLiteral("objeto_custo")).SetValue(objeto.Value());
  // Each parameter is set under the same condition that added its text to the SQL above, since a
  // name absent from the text has no parameter to set.
  if (plano_contas_unificado != 1 || possui_objeto_custo() > 1)
    q.ParamByName(QStringLiteral("codigo_empenho")).SetValue(c.FieldValue(QStringLiteral("CODIGO_EMPENHO")));
  if (plano_contas_unificado != 1) q.ParamByName(QStringLiteral("codigo_empresa")).SetValue(Empresa());
  else if (possui_objeto_custo() > 1) q.ParamByName(QStringLiteral("codigo_conta")).SetValue(codigo_conta_contabil());
  q.Open();
  if (q.IsEmpty()) {
    ui::MessageDlg(plano_contas_unificado == 1
                       ? QStringLiteral("Este objeto de custo pode não estar cadastrado ou então não permitido para o usuário, pode não "
                                        "estar ativo ou não pertencer a esta conta contábil! Verifique no cadastro de Conta Contábil!")
                       : QStringLiteral("Este objeto de custo pode não estar cadastrado ou então não permitido para o usuário, pode não "
                                        "estar ativo ou não pertencer a este empenho! Verifique no cadastro de empenho!"),
                   ui::mtWarning, ui::mbOK);
    if (DBEdit2->CanFocus()) DBEdit2->SetFocus();
    rtl::Abort();
  }
  // Written only if the line is already in edit. Unlike DBEdit3Exit it does not call Edit() here,
  // because FormShow also passes through for a line that is merely being shown.
  if (EmEdicao(c)) c.FieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO")).SetValue(q.Fields(0).Value());
  ContaLabel(false);
}

// Shows the ledger account that the database function finds for the commitment, company and cost
// object, as "conta - descricao". The label is blanked if no account is found, so it does not keep
// that of an earlier line.
void TF_Titulo_Pagar_Detalhe_Custo::ContaLabel(bool segundaForma) {
  db::TDataSet& c = Linha();
  db::TQuery q;
  q.SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4046*/ CC.Conta || ' - ' ||CC.Descricao\n  FROM KOLVA_FIS.conta_contabil CC\n"
      " WHERE CC.Conta = KOLVA_FIN.PROCURA_CONTA_EMPENHO(:codigo_empenho, :codigo_empresa, :objeto_custo)\n"
      "   AND CC.Codigo_Empresa = :codigo_empresa"));
  // Also demands an Empenho_Conta row for the same combination. NVL turns a missing object into 0
  // on both sides, so a line without an object matches a link without one; in SQL a plain NULL =
  // NULL would not match.
  if (segundaForma)
    q.SQL.Add(QStringLiteral("   AND EXISTS (SELECT 1 FROM KOLVA_GER.Empenho_Conta EC WHERE EC.Codigo_Empenho = :codigo_empenho\n"
                             "                  AND EC.Codigo_Empresa = :codigo_empresa\n"
                             "                  AND NVL(EC.Codigo_Objeto_Custo, 0) = NVL(:objeto_custo, 0))"));
  q.ParamByName(QStringLiteral("codigo_empenho")).SetValue(c.FieldValue(QStringLiteral("CODIGO_EMPENHO")));
  q.ParamByName(QStringLiteral("codigo_empresa")).SetValue(Empresa());
  q.ParamByName(QStringLiteral("objeto_custo")).SetValue(c.FieldValue(QStringLiteral("CODIGO_OBJETO_CUSTO")));
  q.Open();
  L_Conta_Contabil->SetCaption(q.IsEmpty() ? QString() : q.Fields(0).AsString());
}

void TF_Titulo_Pagar_Detalhe_Custo::btn_historicoClick(ui::TObject*) {
  if (!F_PesquisaGlobal2) return;
  if (DBEdit4->CanFocus()) DBEdit4->SetFocus();
  rtl::Variant escolha;
  // Here the code is the first column, hence the 1 where the other searches pass 2.
  F_PesquisaGlobal2->Open(QStringLiteral("SELECT /*PRG #6101*/ codigo_historico \"Código\", descricao \"Descrição\"\n"
                                         "  FROM kolva_fis.historico\n ORDER BY descricao"),
                          1, escolha, pgWordSearch, 3, 2);
  if (escolha.isNull()) return;
  db::TDataSet& c = Linha();
  if (!EmEdicao(c)) c.Edit();
  c.FieldByName(QStringLiteral("CODIGO_HISTORICO")).SetValue(escolha);
  c.FieldByName(QStringLiteral("ID_HISTORICO"))
      .SetValue(BuscaValor(QStringLiteral("KOLVA_FIS.HISTORICO"), QStringLiteral("ID_HISTORICO"), QStringLiteral("CODIGO_HISTORICO"),
                           QString(), escolha));
  DBEdit4Exit(DBEdit4);
}

// Refreshes the description of the history code. An empty code gives a null description, so
// clearing the code clears the text beside it. The line is not put in edit for this.
void TF_Titulo_Pagar_Detalhe_Custo::DBEdit4Exit(ui::TObject*) {
  db::TDataSet& c = Linha();
  const db::TField& codigo = c.FieldByName(QStringLiteral("CODIGO_HISTORICO"));
  const rtl::Variant descricao =
      codigo.IsNull() ? rtl::Variant()
                      : BuscaValor(QStringLiteral("KOLVA_FIS.HISTORICO"), QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO_HISTORICO"),
                                   QString(), codigo.Value());
  if (EmEdicao(c)) c.FieldByName(QStringLiteral("DESCRICAO_HISTORICO")).SetValue(descricao);
}

// Requires a commitment in both modes, then saves. Outside a return the base class does the
// saving; in a return the line is written here, without ending the transaction.
void TF_Titulo_Pagar_Detalhe_Custo::B_GravaClick(ui::TObject* Sender) {
  db::TDataSet& c = Linha();
  if (c.FieldByName(QStringLiteral("CODIGO_EMPENHO")).IsNull()) {
    ui::MessageDlg(QStringLiteral("Cadastre um empenho válido!"), ui::mtInformation, ui::mbOK);
    if (DBEdit3->CanFocus()) DBEdit3->SetFocus();
    rtl::Abort();
  }
  if (!Devolucao()) {
    TF_DetailGrid2::B_GravaClick(Sender);
    return;
  }
  // The return's transaction belongs to the wizard: post and apply inside it, commit nothing.
  ExecutaOnExit();
  db::TQuery& q = *Detalhe->Q_Custo_Titulo_Pagar;
  try {
    // The order is fixed: Post moves the edit into the cached updates, ApplyUpdates sends these to
    // the database, and CommitUpdates clears the cache once they were accepted. The last one does
    // not commit the transaction.
    if (EmEdicao(q)) q.Post();
    q.ApplyUpdates();
    q.CommitUpdates();
  } catch (...) {
    // If the failure came after Post, the line has already left edit. It is put back so that the
    // user can correct it and save again; the rethrow skips Close, so the window stays open.
    if (!EmEdicao(q)) q.Edit();
    throw;
  }
  Close();
}

// Outside a return the base class decides. In a return, unsaved changes are offered for saving
// inside the wizard's transaction, by the same three steps as in B_GravaClick.
void TF_Titulo_Pagar_Detalhe_Custo::FormClose(ui::TObject* Sender, ui::TCloseAction& Action) {
  if (!Devolucao()) {
    TF_DetailGrid2::FormClose(Sender, Action);
  } else {
    db::TQuery& q = *Detalhe->Q_Custo_Titulo_Pagar;
    // Asks only if there is something to lose: updates waiting in the cache or a change still in
    // the current record. After a successful save CommitUpdates has emptied the cache.
    if (q.CachedUpdates && (q.UpdatesPending() || RegistroAlterado(&q))) {
      if (ui::MessageDlg(QStringLiteral("Dados alterados. Deseja gravar o registro?"), ui::mtConfirmation, ui::mbYesNo) == ui::mrYes) {
        if (EmEdicao(q)) q.Post();
        q.ApplyUpdates();
        q.CommitUpdates();
      } else {
        // No: the line goes back to what is stored (a new one goes).
        if (EmEdicao(q)) q.Cancel();
        // Cancel above drops only the edit in progress; this drops the changes already posted to
        // the cache but not yet applied.
        q.CancelUpdates();
      }
    }
  }
  // caNone means the window is not closing after all. Otherwise the total is read again, as the
  // query belongs to the detail window and remains in use after this one closes.
  if (Action != ui::caNone) AbreTotais();
}
