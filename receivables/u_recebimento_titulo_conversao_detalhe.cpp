// The new-title window of a conversion into promissory notes.
#include "receivables/u_recebimento_titulo_conversao_detalhe.h"

#include "core/f_pesquisaglobal.h"
#include "core/u_kolva.h"
#include "core/u_kolva_mensagens.h"
#include "platform/db/database.h"
#include "platform/rtl/exceptions.h"
#include "receivables/u_recebimento_comum.h"
#include "receivables/u_recebimento_titulo_conversao.h"
#include "receivables/u_titulo_receber_novo_detalhe.h"

// Edits one new title of a conversion through controls bound to the conversion window's data
// source. A table of coded fields drives the constructor, which gives each of them a picker
// button, and both lookup methods. The button or F3 runs CampoPesquisa, which writes the chosen
// code and hands over to CampoExit; leaving the field goes straight to CampoExit, which shows the
// description. FormShow sends every coded field through the same path, so a title opens with its
// descriptions filled. Saving stays inside the conversion's transaction and reports the title's
// key to that window.
TF_Recebimento_Titulo_Conversao_Detalhe* F_Recebimento_Titulo_Conversao_Detalhe = nullptr;

using namespace recebimento;

namespace {

// A field's lookup and the description its exit shows.
struct TPesquisa {
  // The dataset column of the code, and the key by which Pesquisa finds the row.
  const char* campo;
  const char* sql;          // the lookup list (the classic lookup; :WordSearch when searched by words)
  // Position of the code in the select list, counted from 1: 2 where the description comes first,
  // 1 for ID_ESPECIE_COBRANCA, whose code comes first. Reordering the columns of a statement means
  // changing this number too.
  int resultado;
  // Must agree with the statement: true exactly where it contains :WordSearch.
  bool porPalavra;
  const char* tabela;       // the exit's BuscaValor
  const char* descricao;
  const char* chave;
  const char* destino;      // the display column that gets the description (nullptr: a label)
};

// One row per coded field. A field added here gets its button, F3 key and exit lookup without
// further code, but a row with a null destino also needs its own label branch in CampoExit. The
// CODIGO_EMPENHO statement carries a %1 that CampoPesquisa has to fill before the query runs.
const TPesquisa kPesquisas[] = {
    {"CODIGO_EMPRESA_LOCAL",
     "SELECT /*PRG# 8004*/ Razao_Social \"Razão Social\", Codigo_Empresa \"Código\" FROM KOLVA_FIS.Empresa\n"
     " WHERE Razao_Social like :WordSearch\n  AND KOLVA.PERMISSAO_EMPRESA(Empresa.Codigo_Empresa)=1 \n ORDER BY 1",
     2, true, "KOLVA_FIS.Empresa", "Razao_Social", "Codigo_Empresa", "RAZAO_SOCIAL_EMPRESA_ORIGEM"},
    {"CODIGO_EMPRESA",
     "SELECT /*PRG# 8004*/ Razao_Social \"Razão Social\", Codigo_Empresa \"Código\" FROM KOLVA_FIS.Empresa\n"
     " WHERE Razao_Social like :WordSearch\n  AND KOLVA.PERMISSAO_EMPRESA(Empresa.Codigo_Empresa)=1 \n ORDER BY 1",
     2, true, "KOLVA_FIS.Empresa", "Razao_Social", "Codigo_Empresa", nullptr},
    {"CODIGO_ESPECIE",
     "SELECT /*PRG# 8004*/ Descricao \"Descrição\", Codigo_Especie \"Código\" FROM KOLVA_FIN.Especie_Titulo ORDER BY 1", 2,
     false, "KOLVA_FIN.Especie_Titulo", "Descricao", "Codigo_Especie", "DESCRICAO_ESPECIE_TITULO"},
    {"CODIGO_REPRESENTANTE",
     "SELECT /*PRG# 8004*/ razao_social \"Razão Social\", codigo_representante \"Código\" FROM KOLVA_FIN.Representante\n"
     " WHERE razao_social like :WordSearch\n ORDER BY 1",
     2, true, "KOLVA_FIN.Representante", "razao_social", "codigo_representante", "RAZAO_SOCIAL_REPRESENTANTE"},
    {"ID_ESPECIE_COBRANCA",
     "SELECT /*PRG# 8004*/ ID_ESPECIE_COBRANCA \"Código\", DESCRICAO \"Descrição\" FROM KOLVA_FIN.Especie_Cobranca\n"
     " WHERE DESCRICAO like :WordSearch\n ORDER BY 2",
     1, true, "KOLVA_FIN.Especie_Cobranca", "DESCRICAO", "ID_ESPECIE_COBRANCA", "DESCRICAO_ESPECIE_COBRANCA"},
    {"CODIGO_BANCO",
     "SELECT /*PRG# 8004*/ nome \"Banco\", codigo_banco \"Código\" FROM KOLVA_FIN.Banco\n WHERE nome like :WordSearch\n ORDER BY 1",
     2, true, "KOLVA_FIN.Banco", "Nome", "codigo_banco", nullptr},
    {"CODIGO_INDICE", "SELECT /*PRG# 8004*/ Descricao \"Descrição\", Codigo_Indice \"Código\" FROM KOLVA_FIN.Indice ORDER BY 1",
     2, false, "KOLVA_FIN.Indice", "Descricao", "Codigo_Indice", "DESCRICAO_INDICE"},
    {"CODIGO_EMPENHO",
     "SELECT /*PRG# 8004*/ e.descricao \"Descrição\", e.codigo_empenho \"Código\" FROM kolva_ger.empenho e, kolva_ger.grupo_empenho g\n"
     " WHERE g.codigo_grupo_empenho = e.codigo_grupo_empenho\n   AND g.tipo in ('R','I')\n   AND e.descricao like :WordSearch\n"
     "%1 ORDER BY e.codigo_empenho",
     2, true, "KOLVA_GER.EMPENHO", "descricao", "codigo_empenho", "DESCRICAO_EMPENHO"},
};

// The width of a description shown beside its code.
constexpr int kDescricao = 220;

// Returns a pointer into the constant table, so it stays valid for the whole run. A null result is
// a normal answer: it marks a field without a lookup, such as VALOR.
const TPesquisa* Pesquisa(const QString& campo) {
  for (const TPesquisa& p : kPesquisas)
    if (campo == QLatin1String(p.campo)) return &p;
  return nullptr;
}

}  // namespace

TF_Recebimento_Titulo_Conversao_Detalhe::TF_Recebimento_Titulo_Conversao_Detalhe(ui::TComponent* AOwner)
    : TF_DetailGrid2(AOwner, QStringLiteral("F_Recebimento_Titulo_Conversao_Detalhe")) {
  SetCaption(QStringLiteral("Detalhes Recebimento"));
  resize(780, 600);
  // The three buttons stand edge to edge at x 0, 80 and 160.
  int bx = 0;
  for (ui::TSpeedButton* b : {B_Novo, B_Grava, B_Sair}) {
    b->SetBounds(bx, 0, 80, 40);
    bx += 80;
  }
  // The controls edit the new titles of the conversion window that owns this window (created while
  // that window is being built, before its global refers to it).
  auto* conversao = dynamic_cast<TF_Recebimento_Titulo_Conversao*>(AOwner);
  // The cast gives null for an absent owner or one of another class; the global is then the second
  // choice. With neither, ds stays null and the controls are built without a data source.
  if (!conversao) conversao = F_Recebimento_Titulo_Conversao;
  db::TDataSource* ds = conversao ? conversao->DS_Titulo_Destino : nullptr;
  auto rotulo = [this](const QString& t, int x, int y, int w = 110, const QString& nome = QString()) {
    auto* l = new ui::TLabel(this, nome, t);
    l->SetBounds(x, y, w, 16);
    return l;
  };
  // A field without a title has a label of its own, named (no second, empty label under it). A code
  // with a picker has its "..." button beside it and, beyond, the description its exit shows.
  auto edit = [this, ds](const char* nome, const char* campo, const QString& titulo, int x, int y, int w = 90) {
    if (!titulo.isEmpty()) {
      auto* l = new ui::TLabel(this, QString(), titulo);
      l->SetBounds(x, y, w + 30, 16);
    }
    // y is the top of the title, and the field sits 18 below it: Local, given y 48, has its edit
    // at 66.
    auto* e = ui::Bound<ui::TDBEdit>(this, QString::fromLatin1(nome), ds, QString::fromLatin1(campo), x, y + 18, w, 24);
    const QString c = QString::fromLatin1(campo);
    // Fields outside the table, such as NUMERO_TITULO or the amounts, end up as a plain edit.
    if (const TPesquisa* p = Pesquisa(c)) {
      auto* b = new ui::TSpeedButton(this, QStringLiteral("b_") + c.toLower());
      b->SetCaption(QStringLiteral("..."));
      b->SetBounds(x + w + 2, y + 18, 24, 24);
      // The handlers capture the field name by value because they outlive this call; the table row
      // is looked up again on each click.
      b->OnClick = [this, c](ui::TObject*) { CampoPesquisa(c); };
      e->OnKeyDown = [this, c](ui::TObject*, ui::Word& k, ui::TShiftState) {
        if (k == ui::VK_F3) {
          // Zeroing the key marks F3 as handled, so it isn't processed further after the picker
          // closes.
          k = 0;
          CampoPesquisa(c);
        }
      };
      e->OnExit = [this, c](ui::TObject*) { CampoExit(c); };
      if (p->destino) {
        const QString coluna = QString::fromLatin1(p->destino);
        // Starts past the button: for Local (x 8, width 60) the button covers 70 to 94 and the
        // description begins at 98.
        ui::Bound<ui::TDBText>(this, QStringLiteral("DBText_") + coluna, ds, coluna, x + w + 30, y + 22, kDescricao, 16);
      }
    }
    return e;
  };
  auto data = [this, ds](const char* nome, const char* campo, const QString& titulo, int x, int y) {
    auto* l = new ui::TLabel(this, QString(), titulo);
    l->SetBounds(x, y, 140, 16);
    return ui::Bound<ui::TDBDateEdit>(this, QString::fromLatin1(nome), ds, QString::fromLatin1(campo), x, y + 18, 100, 24);
  };
  // Two columns of codes with their descriptions, then the dates and amounts in rows.
  const int a = 8, b = 340;
  // The left column's descriptions end at 98 + 220 = 318, short of the right column at 340. A
  // wider kDescricao or code field has to respect that gap.
  DBEdit_Local = edit("DBEdit_Local", "CODIGO_EMPRESA_LOCAL", QStringLiteral("Local"), a, 48, 60);
  DBEdit_Empresa = edit("DBEdit_Empresa", "CODIGO_EMPRESA", QStringLiteral("Empresa"), b, 48, 60);
  // A label instead of a bound text, as this code's row has no destino column. b + 90 is where
  // edit would have put the description: 60 of width plus 30.
  Label_Empresa = rotulo(QString(), b + 90, 70, kDescricao, QStringLiteral("Label_Empresa"));
  rotulo(QStringLiteral("Chave"), 660, 48);
  DBText_Chave = ui::Bound<ui::TDBText>(this, QStringLiteral("DBText_Chave"), ds, QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), 660, 70, 100, 16);
  DBEdit_Numero = edit("DBEdit_Numero", "NUMERO_TITULO", QStringLiteral("Número"), a, 96, 120);
  rotulo(QStringLiteral("Cliente"), b, 96);
  DBText_Cliente = ui::Bound<ui::TDBText>(this, QStringLiteral("DBText_Cliente"), ds, QStringLiteral("CODIGO_CLIENTE"), b, 118, 60, 16);
  Label_Cliente = rotulo(QString(), b + 90, 118, kDescricao, QStringLiteral("Label_Cliente"));
  // The title is left empty because the caption over this field depends on the configuration and
  // is set in FormShow through Label_Empenho.
  DBEdit_Empenho = edit("DBEdit_Empenho", "CODIGO_EMPENHO", QString(), a, 144, 60);
  Label_Empenho = rotulo(QStringLiteral("Empenho"), a, 144, 110, QStringLiteral("Label_Empenho"));
  DBEdit_Banco = edit("DBEdit_Banco", "CODIGO_BANCO", QStringLiteral("Banco"), b, 144, 60);
  Label_Banco = rotulo(QString(), b + 90, 166, kDescricao, QStringLiteral("Label_Banco"));
  DBEdit_Especie = edit("DBEdit_Especie", "CODIGO_ESPECIE", QStringLiteral("Espécie"), a, 192, 60);
  DBEdit_Agente = edit("DBEdit_Agente", "CODIGO_REPRESENTANTE", QStringLiteral("Agente"), b, 192, 60);
  DBEdit_EspecieCobranca = edit("DBEdit_EspecieCobranca", "ID_ESPECIE_COBRANCA", QStringLiteral("Espécie Cobrança"), a, 240, 60);
  DBEdit_Emissao = data("DBEdit_Emissao", "DATA_EMISSAO", QStringLiteral("Emissão"), a, 288);
  DBEdit_VencimentoOriginal = data("DBEdit_VencimentoOriginal", "DATA_VENCIMENTO_ORIGINAL", QStringLiteral("Vencimento Original"), 130, 288);
  DBEdit_VencimentoOriginal->OnExit = [this](ui::TObject* s) { VencimentoOriginalExit(s); };
  DBEdit_Vencimento = data("DBEdit_Vencimento", "DATA_VENCIMENTO", QStringLiteral("Vencimento"), 280, 288);
  DBEdit_Valor = edit("DBEdit_Valor", "VALOR", QStringLiteral("Valor"), a, 336);
  DBEdit_Multa = edit("DBEdit_Multa", "MULTA", QStringLiteral("Multa"), 130, 336);
  DBEdit_Mora = edit("DBEdit_Mora", "MORA_DIARIA", QStringLiteral("Mora Diária"), 250, 336);
  DBEdit_Desconto = edit("DBEdit_Desconto", "DESCONTO", QStringLiteral("Desconto"), a, 384);
  DBEdit_Desconto->OnEnter = [this](ui::TObject* s) { DescontoEnter(s); };
  DBEdit_DataDesconto = data("DBEdit_DataDesconto", "DATA_DESCONTO", QStringLiteral("%  até"), 130, 384);
  DBEdit_DataDesconto->OnEnter = [this](ui::TObject* s) { DataDescontoEnter(s); };
  DBEdit_Moeda = edit("DBEdit_Moeda", "CODIGO_INDICE", QStringLiteral("Moeda"), b, 384, 60);
  DBEdit_Despesas = edit("DBEdit_Despesas", "DESPESAS", QStringLiteral("Despesas"), a, 432);
  DBEdit_NumeroBanco = edit("DBEdit_NumeroBanco", "NUMERO_TITULO_BANCO", QStringLiteral("Nº Título Banco"), 130, 432, 150);
  rotulo(QStringLiteral("Observação"), a, 480);
  DBMemo_Observacao = new ui::TDBMemo(this, QStringLiteral("DBMemo_Observacao"));
  DBMemo_Observacao->SetDataSource(ds);
  DBMemo_Observacao->SetDataField(QStringLiteral("OBSERVACAO"));
  DBMemo_Observacao->SetBounds(a, 498, 320, 80);
  DBRadioGroup_Origem = new ui::TDBRadioGroup(this, QStringLiteral("DBRadioGroup_Origem"), QStringLiteral("Origem"));
  DBRadioGroup_Origem->SetDataSource(ds);
  DBRadioGroup_Origem->SetDataField(QStringLiteral("ORIGEM"));
  DBRadioGroup_Origem->Columns = 2;
  DBRadioGroup_Origem->SetBounds(b, 480, 300, 98);
  // The origin is shown for information; it can't be changed in this window.
  DBRadioGroup_Origem->SetReadOnly(true);
}

TF_Recebimento_Titulo_Conversao_Detalhe::~TF_Recebimento_Titulo_Conversao_Detalhe() {
  // Called here while the object still has this type; once the base destructor runs, virtual calls
  // no longer reach this class.
  BeforeDestruction();
  // The global is cleared only when it refers to this instance, so destroying another one leaves
  // it intact.
  if (F_Recebimento_Titulo_Conversao_Detalhe == this) F_Recebimento_Titulo_Conversao_Detalhe = nullptr;
}

void TF_Recebimento_Titulo_Conversao_Detalhe::FormCreate(ui::TObject*) { OrigensDoTitulo(*DBRadioGroup_Origem); }

void TF_Recebimento_Titulo_Conversao_Detalhe::FormShow(ui::TObject* Sender) {
  // Set ahead of the base FormShow so that it is already in place when that runs.
  FirstTabField = DBEdit_Local;
  TF_DetailGrid2::FormShow(Sender);
  Label_Cliente->SetCaption(MainTable ? MainTable->FieldByName(QStringLiteral("RAZAO_SOCIAL_CLIENTE")).AsString() : QString());
  const rtl::Variant v = ConfigKolva(QStringLiteral("plano_contas_unificado"));
  // A missing setting counts as 0, the plan that isn't unified.
  plano_contas_unificado = v.isNull() ? 0 : v.toInt();
  // Any nonzero value changes the caption, while CampoPesquisa narrows its list only when the
  // value is exactly 1.
  Label_Empenho->SetCaption(plano_contas_unificado != 0 ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho"));
  // The codes the new title came with show their descriptions from the start, as after their exits.
  for (const TPesquisa& p : kPesquisas) CampoExit(QString::fromLatin1(p.campo));
}

// Refreshes what depends on a code: reads its description from the database and puts it in a label
// or in the title's display column. It is called by the field's exit, after a pick and for each
// table row when the window shows, so it must cope with empty codes and with a dataset that isn't
// being edited.
void TF_Recebimento_Titulo_Conversao_Detalhe::CampoExit(const QString& campo) {
  const TPesquisa* p = Pesquisa(campo);
  if (!p || !MainTable) return;
  const db::TField& f = MainTable->FieldByName(campo);
  // An empty code skips the query and gives a null description, which then wipes the text left by
  // the previous code.
  const rtl::Variant descricao =
      f.IsNull() ? rtl::Variant()
                 : BuscaValor(QString::fromLatin1(p->tabela), QString::fromLatin1(p->descricao), QString::fromLatin1(p->chave),
                              QString(), f.Value());
  if (campo == QLatin1String("CODIGO_EMPRESA")) {
    Label_Empresa->SetCaption(descricao.toString());
  } else if (campo == QLatin1String("CODIGO_BANCO")) {
    // The two label cases work in any dataset state; the display columns below are written only
    // while the title is being inserted or edited, since a field can't be assigned otherwise.
    Label_Banco->SetCaption(descricao.toString());
  } else if (p->destino && EmEdicao(MainTable)) {
    QString texto = descricao.toString();
    // Only the representative's name is cut: one of 45 characters keeps its first 40.
    if (campo == QLatin1String("CODIGO_REPRESENTANTE")) texto = texto.left(40);
    MainTable->FieldByName(QString::fromLatin1(p->destino)).SetValue(descricao.isNull() ? rtl::Variant() : rtl::Variant(texto));
  }
  if (campo == QLatin1String("CODIGO_INDICE") && !f.IsNull()) {
    // The index's mask is the display format of the amounts.
    const rtl::Variant mascara = BuscaValor(QStringLiteral("KOLVA_FIN.Indice"), QStringLiteral("mascara"),
                                            QStringLiteral("Codigo_Indice"), QString(), f.Value());
    // A blank mask leaves the amounts with the format they already had, as does an empty code.
    if (!mascara.isNull() && !mascara.toString().trimmed().isEmpty())
      for (const char* c : {"VALOR", "MULTA", "DESPESAS"}) MainTable->FieldByName(QString::fromLatin1(c)).DisplayFormat = mascara.toString();
  }
}

// Lets the user pick a code from its list, then stores it and refreshes the description. Nothing
// is touched until a choice is made, so a cancelled list leaves the title and its state as they
// were.
void TF_Recebimento_Titulo_Conversao_Detalhe::CampoPesquisa(const QString& campo) {
  const TPesquisa* p = Pesquisa(campo);
  if (!p || !F_PesquisaGlobal || !MainTable) return;
  // The statements hold accented column headings, hence UTF-8; the plain ASCII names elsewhere can
  // go through Latin-1.
  QString sql = QString::fromUtf8(p->sql);
  if (campo == QLatin1String("CODIGO_EMPENHO")) {
    QString unificado;
    // With the unified plan, a code is listed only if an account with that number exists for the
    // title's company, or for a company that has it as a branch, and POSSUI_FILHOS returns 0 for
    // the account. One arg call fills every %1: for company 3 both places become 3.
    if (plano_contas_unificado == 1)
      unificado = QStringLiteral(
                      "   AND EXISTS (SELECT 1 FROM kolva_fis.conta_contabil cc WHERE cc.conta = to_char(e.codigo_empenho)\n"
                      "                  AND (cc.codigo_empresa = %1 OR cc.codigo_empresa IN (SELECT f.codigo_empresa\n"
                      "                       FROM kolva_fis.filial f WHERE f.codigo_empresa_filial = %1))\n"
                      "                  AND KOLVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(cc.codigo_conta_contabil) = 0)\n")
                      .arg(MainTable->FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsInteger());
    // Done even when the filter is empty, otherwise the literal %1 would stay in the SQL.
    sql = sql.arg(unificado);
  }
  const rtl::Variant escolha = EscolhaNaLista(sql, p->resultado, p->porPalavra);
  if (escolha.isNull()) return;
  // Edit is called only if needed, so a title being inserted stays in dsInsert, the state
  // VencimentoOriginalExit checks for.
  if (!EmEdicao(MainTable)) MainTable->Edit();
  MainTable->FieldByName(campo).SetValue(escolha);
  // Assigning the field from code doesn't fire the control's exit, so the description is refreshed
  // by hand.
  CampoExit(campo);
}

// On a title being inserted, the due date follows the original one: 10 March typed there becomes
// the due date as well. The due date is then disabled and focus goes on to the currency. A saved
// title opened for change is in another state and keeps its own due date.
void TF_Recebimento_Titulo_Conversao_Detalhe::VencimentoOriginalExit(ui::TObject*) {
  if (!MainTable || MainTable->State() != db::TDataSetState::dsInsert) return;
  MainTable->FieldByName(QStringLiteral("DATA_VENCIMENTO")).SetValue(MainTable->FieldByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL")).Value());
  DBEdit_Vencimento->SetEnabled(false);
  if (DBEdit_Moeda->CanFocus()) DBEdit_Moeda->SetFocus();
}

// Counterpart of DataDescontoEnter, which disables the date when there is no discount; without
// this the date would stay out of reach after a discount is typed.
void TF_Recebimento_Titulo_Conversao_Detalhe::DescontoEnter(ui::TObject*) { DBEdit_DataDesconto->SetEnabled(true); }

// A discount date makes sense only with a discount. With DESCONTO empty or 0, the date is cleared,
// its field disabled and focus sent on to the expenses; with 2.5 the date is left for the user to
// fill in.
void TF_Recebimento_Titulo_Conversao_Detalhe::DataDescontoEnter(ui::TObject*) {
  if (!MainTable) return;
  const db::TField& desconto = MainTable->FieldByName(QStringLiteral("DESCONTO"));
  if (desconto.IsNull() || desconto.AsFloat() == 0) {
    // Clearing needs a dataset in edit or insert state; when merely browsing, the stored date is
    // left alone.
    if (EmEdicao(MainTable)) MainTable->FieldByName(QStringLiteral("DATA_DESCONTO")).Clear();
    DBEdit_DataDesconto->SetEnabled(false);
    if (DBEdit_Despesas->CanFocus()) DBEdit_Despesas->SetFocus();
  }
}

void TF_Recebimento_Titulo_Conversao_Detalhe::Grava() {
  // Into the conversion's transaction: the conversion commits the new title with its items.
  GravaNaTransacao(*this);
  // Reported after the save, so a save that throws never registers a key. The conversion window
  // needs the key to delete the title again if it is abandoned after reaching the database.
  if (F_Recebimento_Titulo_Conversao)
    F_Recebimento_Titulo_Conversao->TituloGravado(MainTable->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).AsFloat());
}
