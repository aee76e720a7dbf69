// The title payable editor's field rules: the lookups and exits of the header and "Documento"
// fields, the title number's character table, the origin choice, the payee, contract and enrolment
// links, and the exits of the value, discount type, slip fee and due date.
#include <QHash>
#include <cmath>

#include "core/centavos.h"
#include "core/f_pesquisaglobal.h"
#include "core/u_kolva.h"
#include "core/u_kolva_janelas.h"
#include "payables/u_titulo_pagar.h"
#include "payables/u_titulo_pagar_detalhe.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/ui/dialogs.h"

namespace {

// Governs the title's header and "Documento" fields: lookups, checks on leaving a field, and which
// controls each origin shows or locks. CriaCampos makes the remaining controls and connects the
// handlers. A lookup button searches and hands its choice to Escolhe, which writes the field and
// then runs the exit it was given, so a picked value can pass the same checks as a typed one. The
// exits work on the title dataset they share with the list, fill the descriptions beside the codes
// and refuse a value with an exception or a silent abort. Leaving the value of a new title also
// derives its other amounts.
double Num(const db::TField& f) { return f.IsNull() ? 0.0 : f.AsFloat(); }

// Sets the colour only; the caller enables or disables the control itself.
void Cor(ui::TControl* c, bool habilitado) { c->SetColor(habilitado ? ui::clWindow : ui::clBtnFace); }

// A lookup of the classic window over sql (with :WordSearch when porPalavra), the value of column coluna.
rtl::Variant PesquisaClassica(const QString& sql, int coluna, bool porPalavra) {
  rtl::Variant escolha;
  // Without a search window the choice stays null, which Escolhe treats as a cancelled lookup.
  if (!F_PesquisaGlobal) return escolha;
  // The one window serves several lookups, so its query is closed before the statement is
  // replaced, and the column and word search are set each time; otherwise the settings of the
  // previous lookup would remain.
  F_PesquisaGlobal->Query.Close();
  F_PesquisaGlobal->Query.SQL.SetText(sql);
  F_PesquisaGlobal->ResultField = coluna;
  F_PesquisaGlobal->WordSearch = porPalavra;
  F_PesquisaGlobal->Open(escolha);
  return escolha;
}

// Also gives null when there is no window. Columns count from 1: the company lookup asks for 1,
// its code, and the supplier lookup for 2, because the name comes first there.
rtl::Variant Pesquisa5(const QString& sql, int coluna) {
  rtl::Variant escolha;
  if (F_PesquisaGlobal5) F_PesquisaGlobal5->Open(sql, coluna, escolha, QString(), pgWordSearch);
  return escolha;
}

// Shared by the company and local company lookups. It draws on the same kolva.empresas_permitidas
// that Verifica_Empresa_Permitida tests, so a company picked here is one that check accepts.
const QString kSqlEmpresas = QStringLiteral(
    "select /*PRG #4044*/ codigo_empresa \"Código Empresa\", razao_social \"Razão Social\" from kolva_fis.empresa "
    "where codigo_empresa in (select * from kolva.empresas_permitidas)");

}  // namespace

// The table is built once, at the first call. Each character is replaced by exactly one other, so
// the length never changes and case is kept: "Nº 12/É" becomes "N. 12/E".
QString NumeroTituloLimpo(const QString& numero) {
  static const QHash<QChar, QChar> tabela = [] {
    QHash<QChar, QChar> t;
    auto poe = [&](const QString& de, QChar para) {
      for (QChar c : de) t.insert(c, para);
    };
    poe(QStringLiteral("$@^`~ª´º"), QLatin1Char('.'));
    poe(QStringLiteral("ÀÁÂÃÄ"), QLatin1Char('A'));
    poe(QStringLiteral("ÈÉÊË"), QLatin1Char('E'));
    poe(QStringLiteral("ÌÍÎÏ"), QLatin1Char('I'));
    poe(QStringLiteral("ÒÓÔÕÖ"), QLatin1Char('O'));
    poe(QStringLiteral("ÙÚÛÜ"), QLatin1Char('U'));
    poe(QStringLiteral("àáâãä"), QLatin1Char('a'));
    poe(QStringLiteral("èéêë"), QLatin1Char('e'));
    poe(QStringLiteral("ìíîï"), QLatin1Char('i'));
    poe(QStringLiteral("òóôõö"), QLatin1Char('o'));
    poe(QStringLiteral("ùúûü"), QLatin1Char('u'));
    return t;
  }();
  QString r = numero;
  // The second argument is the default: a character that is not in the table is replaced by
  // itself.
  for (QChar& c : r) c = tabela.value(c, c);
  return r;
}

// Needs the panels, tabs and bound edits to exist already, since it places new controls on them
// and sets their handlers without testing for null.
void TF_Titulo_Pagar_Detalhe::CriaCampos() {
  db::TDataSource* ds = Lista->DS_TituloPagar;
  auto botao = [](QWidget* pai, const QString& nome, int x, int y) {
    auto* b = new ui::TSpeedButton(pai, nome, QStringLiteral("..."));
    b->SetBounds(x, y, 24, 24);
    return b;
  };
  b_Banco = botao(TabSheet1, QStringLiteral("b_Banco"), 424, 108);
  DBEdit10->SetLookupButton(b_Banco);
  lbContrato = new ui::TLabel(Panel1, QStringLiteral("lbContrato"), QStringLiteral("Contrato"));
  lbContrato->SetBounds(640, 64, 70, 16);
  B_Contrato = botao(Panel1, QStringLiteral("B_Contrato"), 712, 80);
  DBEdit18->SetLookupButton(B_Contrato);
  lbDocumento = new ui::TLabel(Panel1, QStringLiteral("lbDocumento"), QStringLiteral("Documento"));
  lbDocumento->SetBounds(740, 64, 90, 16);
  dbdtDocumento->SetBounds(740, 80, 100, 24);
  b_Matricula = botao(Panel1, QStringLiteral("b_Matricula"), 842, 80);
  dbdtDocumento->SetLookupButton(b_Matricula);
  // Hidden until RG_OrigemChange decides, by the origin, whether the contract or the enrolment
  // controls are shown.
  for (ui::TControl* c : std::initializer_list<ui::TControl*>{lbContrato, B_Contrato, lbDocumento, b_Matricula}) c->SetVisible(false);
  // The payee's data.
  auto texto = [&](const QString& nome, const QString& campo, int x, int y, int w) {
    auto* t = new ui::TDBText(tbFavorecido, nome);
    t->SetDataSource(ds);
    t->SetDataField(campo);
    t->SetBounds(x, y, w, 20);
    return t;
  };
  texto(QStringLiteral("DBTextRazaoFavorecido"), QStringLiteral("RAZAO_FAVORECIDO"), 112, 24, 360);
  lblCNPJ = new ui::TLabel(tbFavorecido, QStringLiteral("lblCNPJ"), QStringLiteral("CNPJ"));
  lblCNPJ->SetBounds(8, 52, 60, 16);
  texto(QStringLiteral("DBTextCgcFavorecido"), QStringLiteral("CGC_FAVORECIDO"), 8, 68, 180);
  texto(QStringLiteral("DBTextBancoFav"), QStringLiteral("BANCO_FAV"), 200, 68, 200);
  texto(QStringLiteral("DBTextAgenciaFav"), QStringLiteral("CODIGO_AGENCIA_FAV"), 410, 68, 100);
  texto(QStringLiteral("DBTextContaFav"), QStringLiteral("CONTA_CORRENTE_FAV"), 520, 68, 140);

  b_Empresa->OnClick = [this](ui::TObject* s) { b_EmpresaClick(s); };
  B_Local->OnClick = [this](ui::TObject* s) { B_LocalClick(s); };
  B_Especie->OnClick = [this](ui::TObject* s) { B_EspecieClick(s); };
  b_Fornecedor->OnClick = [this](ui::TObject* s) { b_FornecedorClick(s); };
  b_indice->OnClick = [this](ui::TObject* s) { b_indiceClick(s); };
  b_Banco->OnClick = [this](ui::TObject* s) { b_BancoClick(s); };
  btnFavorecido->OnClick = [this](ui::TObject* s) { btnFavorecidoClick(s); };
  B_Contrato->OnClick = [this](ui::TObject* s) { B_ContratoClick(s); };
  b_Matricula->OnClick = [this](ui::TObject* s) { b_MatriculaClick(s); };
  DBEdit20->OnExit = [this](ui::TObject* s) { DBEdit20Exit(s); };
  DBEdit13->OnExit = [this](ui::TObject* s) { DBEdit13Exit(s); };
  DBEdit15->OnExit = [this](ui::TObject* s) { DBEdit15Exit(s); };
  DBEdit2->OnExit = [this](ui::TObject* s) { DBEdit2Exit(s); };
  DBEdit10->OnExit = [this](ui::TObject* s) { DBEdit10Exit(s); };
  DBEdit1->OnExit = [this](ui::TObject* s) { DBEdit1Exit(s); };
  DBDateEdit2->OnExit = [this](ui::TObject* s) { DBDateEdit2Exit(s); };
  DBDateEdit3->OnExit = [this](ui::TObject* s) { DBDateEdit3Exit(s); };
  DBEdit7->OnExit = [this](ui::TObject* s) { DBEdit7Exit(s); };
  // The exchange closing value shares the exit of the title's value, so leaving either one derives
  // the amounts again.
  DBEditValorFechamentoCambio->OnExit = [this](ui::TObject* s) { DBEdit7Exit(s); };
  DBComboBox1->OnExit = [this](ui::TObject* s) { DBComboBox1Exit(s); };
  dbEdtTaxaBoleto->OnExit = [this](ui::TObject* s) { dbEdtTaxaBoletoExit(s); };
  edtFavorecido->OnExit = [this](ui::TObject* s) { edtFavorecidoExit(s); };
  DBEdit18->OnExit = [this](ui::TObject* s) { DBEdit18Exit(s); };
  RG_Origem->OnChange = [this](ui::TObject* s) { RG_OrigemChange(s); };
  RG_Origem->OnClick = [this](ui::TObject* s) { RG_OrigemClick(s); };
  // Remembers the origin before the user changes it; RG_OrigemClick goes back to this item when
  // the user declines to drop the linked invoices.
  RG_Origem->OnEnter = [this](ui::TObject*) { oldOrigem = RG_Origem->ItemIndex(); };
  RG_Origem->OnExit = [this](ui::TObject* s) { RG_OrigemExit(s); };
}

// ---- Header lookups ----

void TF_Titulo_Pagar_Detalhe::Escolhe(ui::TControl* edit, const QString& campo, const rtl::Variant& valor,
                                     const std::function<void(ui::TObject*)>& saida) {
  // A cancelled lookup returns before the title is put into editing, so it leaves no trace on the
  // title.
  if (valor.isNull()) return;
  db::TDataSet& t = Titulo();
  // Needed for the write below and also for the exits, several of which return at once when the
  // title is not being edited.
  if (!Editando()) t.Edit();
  t.FieldByName(campo).SetValue(valor);
  // Setting the field from code does not fire the edit's own exit event, so the exit is called
  // here. It must come after SetValue because the exits read the field.
  saida(edit);
}

// The pattern of the lookups below: the focus goes to the edit first, so the user is on the field
// being filled when the search closes, and Escolhe does the rest.
void TF_Titulo_Pagar_Detalhe::b_EmpresaClick(ui::TObject*) {
  if (DBEdit20->CanFocus()) DBEdit20->SetFocus();
  Escolhe(DBEdit20, QStringLiteral("CODIGO_EMPRESA"), Pesquisa5(kSqlEmpresas, 1), [this](ui::TObject* s) { DBEdit20Exit(s); });
}

void TF_Titulo_Pagar_Detalhe::B_LocalClick(ui::TObject*) {
  if (DBEdit13->CanFocus()) DBEdit13->SetFocus();
  Escolhe(DBEdit13, QStringLiteral("CODIGO_EMPRESA_LOCAL"), Pesquisa5(kSqlEmpresas, 1), [this](ui::TObject* s) { DBEdit13Exit(s); });
}

// Offers only the species granted to the database user. DBEdit15Exit applies the same condition to
// a typed code, so the two must be changed together.
void TF_Titulo_Pagar_Detalhe::B_EspecieClick(ui::TObject*) {
  if (DBEdit15->CanFocus()) DBEdit15->SetFocus();
  Escolhe(DBEdit15, QStringLiteral("CODIGO_ESPECIE"),
          PesquisaClassica(QStringLiteral("SELECT /*PRG #4044*/ E.DESCRICAO \"Descrição\", E.CODIGO_ESPECIE \"Código\" FROM KOLVA_FIN.ESPECIE_TITULO E "
                                          "WHERE EXISTS (SELECT 1 FROM kolva_fin.especie_titulo_usuario U WHERE U.id_especie_titulo = E.sequencial_especie_titulo "
                                          "AND U.usuario = UPPER(TRIM(USER))) ORDER BY E.DESCRICAO"),
                           2, false),
          [this](ui::TObject* s) { DBEdit15Exit(s); });
}

// Only suppliers with situation 'A' are listed, and the join with v_entidade drops those without a
// matching entity.
void TF_Titulo_Pagar_Detalhe::b_FornecedorClick(ui::TObject*) {
  if (DBEdit2->CanFocus()) DBEdit2->SetFocus();
  Escolhe(DBEdit2, QStringLiteral("CODIGO_FORNECEDOR"),
          Pesquisa5(QStringLiteral("SELECT /*PRG #4044*/ F.razao_social \"Nome\", F.codigo_fornecedor \"Código\", F.cgc \"CNPJ\", F.nome_fantasia \"Nome Fantasia\" "
                                   "FROM KOLVA_MAT.Fornecedor F, kolva_ven.v_entidade e WHERE F.situacao = 'A' and F.id_entidade = e.id_entidade "),
                    2),
          [this](ui::TObject* s) { DBEdit2Exit(s); });
}

void TF_Titulo_Pagar_Detalhe::b_indiceClick(ui::TObject*) {
  if (DBEdit4->CanFocus()) DBEdit4->SetFocus();
  Escolhe(DBEdit4, QStringLiteral("CODIGO_INDICE"),
          PesquisaClassica(QStringLiteral("SELECT /*PRG #4044*/ DESCRICAO \"Descricao\", CODIGO_INDICE \"Código\" FROM KOLVA_FIN.Indice"), 2, false),
          [this](ui::TObject* s) { DBEdit4Exit(s); });
}

// The statement contains :WordSearch, which is why this lookup passes true where the other classic
// ones pass false.
void TF_Titulo_Pagar_Detalhe::b_BancoClick(ui::TObject*) {
  if (DBEdit10->CanFocus()) DBEdit10->SetFocus();
  Escolhe(DBEdit10, QStringLiteral("CODIGO_BANCO"),
          PesquisaClassica(QStringLiteral("SELECT /*PRG #4044*/ NOME \"Banco\", CODIGO_BANCO \"Código\" FROM KOLVA_FIN.Banco WHERE NOME LIKE :WordSearch"), 2,
                           true),
          [this](ui::TObject* s) { DBEdit10Exit(s); });
}

// ---- Header exits ----

void TF_Titulo_Pagar_Detalhe::Verifica_Empresa_Permitida(const rtl::Variant& empresa, ui::TControl* edit) {
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("select * from kolva.empresas_permitidas where codigo_empresa = :codigo_empresa"));
  // An empty company is refused too, since a comparison with null matches no row.
  q.ParamByName(QStringLiteral("codigo_empresa")).SetValue(empresa);
  q.Open();
  if (q.IsEmpty()) {
    // The focus is moved before the throw, because the exception also ends the calling exit, which
    // then fills no company name.
    if (edit && edit->CanFocus()) edit->SetFocus();
    throw rtl::Exception(QStringLiteral("Empresa não permitida!"));
  }
}

// Applies to origin "M" only. If the user has a collection place for the title's company, that
// place decides the local company and the field is locked; without one the field is opened.
void TF_Titulo_Pagar_Detalhe::Verifica_Local_Cobranca() {
  db::TDataSet& t = Titulo();
  if (!t.Active() || t.FieldByName(QStringLiteral("ORIGEM")).AsString() != QLatin1String("M")) return;
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("SELECT /*PRG #4044*/ p.codigo_empresa_local, e.razao_social FROM kolva_fin.parametro_local_cobranca p, kolva_fis.empresa e "
                               "WHERE p.codigo_empresa_local = e.codigo_empresa AND p.codigo_empresa = :codigo_empresa AND upper(p.usuario) = upper(USER)"));
  q.ParamByName(QStringLiteral("codigo_empresa")).SetValue(t.FieldValue(QStringLiteral("CODIGO_EMPRESA")));
  q.Open();
  if (!q.IsEmpty()) {
    // A new title always takes the user's collection place. A stored one keeps its local company
    // unless it is empty or zero: one saved with local company 3 still has 3 afterwards, although
    // the field is locked.
    if (t.State() == db::TDataSetState::dsInsert || Num(t.FieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL"))) == 0) {
      if (!Editando()) t.Edit();
      t.FieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL")).SetValue(q.Fields(0).Value());
      t.FieldByName(QStringLiteral("RAZAO_SOCIAL_LOCAL")).SetValue(q.Fields(1).Value());
    }
    DBEdit13->SetEnabled(false);
    DBEdit13->SetColor(ui::clMenu);
    B_Local->SetEnabled(false);
  } else {
    DBEdit13->SetEnabled(true);
    DBEdit13->SetColor(ui::clWindow);
    B_Local->SetEnabled(true);
  }
}

// The order matters: the company is checked first, because the collection place is looked up by
// company and may write to the title. An empty edit, or a title not being edited, is left alone.
void TF_Titulo_Pagar_Detalhe::DBEdit20Exit(ui::TObject*) {
  db::TDataSet& t = Titulo();
  if (DBEdit20->Text().trimmed().isEmpty() || !Editando()) return;
  Verifica_Empresa_Permitida(t.FieldValue(QStringLiteral("CODIGO_EMPRESA")), DBEdit20);
  Verifica_Local_Cobranca();
  const rtl::Variant nome = BuscaValor(QStringLiteral("KOLVA_FIS.EMPRESA"), QStringLiteral("Razao_social"), QStringLiteral("Codigo_Empresa"), QString(),
                                       t.FieldValue(QStringLiteral("CODIGO_EMPRESA")));
  t.FieldByName(QStringLiteral("RAZAO_SOCIAL_EMPRESA")).SetAsString(nome.isNull() ? QString() : nome.toString());
}

void TF_Titulo_Pagar_Detalhe::DBEdit13Exit(ui::TObject*) {
  db::TDataSet& t = Titulo();
  if (DBEdit13->Text().trimmed().isEmpty() || !Editando()) return;
  Verifica_Empresa_Permitida(t.FieldValue(QStringLiteral("CODIGO_EMPRESA_LOCAL")), DBEdit13);
  const rtl::Variant nome = BuscaValor(QStringLiteral("KOLVA_FIS.EMPRESA"), QStringLiteral("Razao_social"), QStringLiteral("Codigo_Empresa"), QString(),
                                       t.FieldValue(QStringLiteral("CODIGO_EMPRESA_LOCAL")));
  t.FieldByName(QStringLiteral("RAZAO_SOCIAL_LOCAL")).SetAsString(nome.isNull() ? QString() : nome.toString());
}

void TF_Titulo_Pagar_Detalhe::DBEdit15Exit(ui::TObject*) {
  db::TDataSet& t = Titulo();
  if (!Editando()) return;
  const QString codigo = DBEdit15->Text().trimmed();
  // An emptied code is accepted here; only the description beside it is cleared.
  if (codigo.isEmpty()) {
    t.FieldByName(QStringLiteral("DESCRICAO_ESPECIE_TITULO")).SetAsString(QString());
    return;
  }
  // The user's permission is part of the search, so an unknown code and a forbidden one both come
  // back null and get the same message.
  const rtl::Variant descricao =
      BuscaValor(QStringLiteral("KOLVA_FIN.ESPECIE_TITULO E"), QStringLiteral("E.Descricao"), QStringLiteral("E.Codigo_Especie"),
                 QStringLiteral("EXISTS (SELECT 1 FROM kolva_fin.especie_titulo_usuario U WHERE U.id_especie_titulo = E.sequencial_especie_titulo "
                                "AND U.usuario = UPPER(TRIM(USER)))"),
                 rtl::Variant(codigo));
  if (descricao.isNull()) {
    ui::MessageDlg(QStringLiteral("Espécie de título não permitida para o usuário! Por favor, verifique!"), ui::mtInformation, ui::mbOK);
    DBEdit15->Clear();
    t.FieldByName(QStringLiteral("CODIGO_ESPECIE")).Clear();
    t.FieldByName(QStringLiteral("DESCRICAO_ESPECIE_TITULO")).Clear();
    // The message has been shown and the fields are already cleared, so the silent abort only
    // stops whatever was to follow this exit.
    rtl::Abort();
  }
  t.FieldByName(QStringLiteral("DESCRICAO_ESPECIE_TITULO")).SetValue(descricao);
}

void TF_Titulo_Pagar_Detalhe::DBEdit2Exit(ui::TObject*) {
  db::TDataSet& t = Titulo();
  if (DBEdit2->Text().trimmed().isEmpty() || !Editando()) return;
  db::TQuery q;
  // The alias situacao holds the result of the database function, while the WHERE clause tests the
  // table's own column. A supplier that is 'A' in the table can therefore still come back as "B"
  // and be stopped below as blocked.
  q.SQL.SetText(QStringLiteral("SELECT /*PRG #4044*/ codigo_fornecedor, razao_social, cgc, "
                               "       KOLVA_MAT.SITUACAO_FORNECEDOR(codigo_fornecedor) situacao, tipo_pessoa, id_entidade "
                               "  FROM kolva_mat.fornecedor "
                               " WHERE codigo_fornecedor = :codigo_fornecedor and situacao = 'A' "));
  q.ParamByName(QStringLiteral("codigo_fornecedor")).SetValue(t.FieldValue(QStringLiteral("CODIGO_FORNECEDOR")));
  q.Open();
  // A supplier that is unknown or not active clears the name and ends the exit with no message.
  if (q.IsEmpty()) {
    t.FieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")).Clear();
    return;
  }
  t.FieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")).SetValue(q.FieldValue(QStringLiteral("razao_social")));
  t.FieldByName(QStringLiteral("CGC_FORNECEDOR")).SetValue(q.FieldValue(QStringLiteral("cgc")));
  // The person type is optional in the title's dataset: FindField gives null for a missing field,
  // where FieldByName would raise an error.
  if (db::TField* f = t.FindField(QStringLiteral("TIPO_PESSOA_FORNECEDOR"))) f->SetValue(q.FieldValue(QStringLiteral("tipo_pessoa")));
  const db::TField& entidade = q.FieldByName(QStringLiteral("id_entidade"));
  // A supplier without an entity skips this test. The name and tax number are already in the title
  // by now, so a refusal from here on does not take them back.
  if (!entidade.IsNull() && EntidadeAtiva(entidade.AsFloat()) == 0)
    ui::Erro(QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
  if (q.FieldByName(QStringLiteral("situacao")).AsString() == QLatin1String("B")) {
    ui::MessageDlgCaption(QStringLiteral("Fornecedor bloqueado"), QStringLiteral("Não é possível realizar esta operação com um fornecedor bloqueado"),
                          ui::mtWarning, ui::mbOK);
    if (DBEdit2->CanFocus()) DBEdit2->SetFocus();
    rtl::Abort();
  }
}

void TF_Titulo_Pagar_Detalhe::DBEdit10Exit(ui::TObject*) {
  db::TDataSet& t = Titulo();
  if (DBEdit10->Text().trimmed().isEmpty() || !Editando()) return;
  if (db::TField* f = t.FindField(QStringLiteral("NOME_BANCO")))
    f->SetValue(BuscaValor(QStringLiteral("KOLVA_FIN.Banco"), QStringLiteral("Nome"), QStringLiteral("Codigo_Banco"), QString(),
                           t.FieldValue(QStringLiteral("CODIGO_BANCO"))));
}

// Cleans the text of the edit, not the field, so "12º" is stored as "12.".
void TF_Titulo_Pagar_Detalhe::DBEdit1Exit(ui::TObject*) {
  db::TDataSet& t = Titulo();
  const QString limpo = NumeroTituloLimpo(DBEdit1->Text());
  // Comparing first keeps a title that was only tabbed through out of editing.
  if (limpo == t.FieldByName(QStringLiteral("NUMERO_TITULO")).AsString()) return;
  if (!Editando()) t.Edit();
  t.FieldByName(QStringLiteral("NUMERO_TITULO")).SetAsString(limpo);
}

// Proposes the original due date as the due date, but only while that is empty and its edit can
// take the focus; a date already entered is never overwritten.
void TF_Titulo_Pagar_Detalhe::DBDateEdit2Exit(ui::TObject*) {
  db::TDataSet& t = Titulo();
  if (!DBDateEdit3->CanFocus() || !t.FieldByName(QStringLiteral("DATA_VENCIMENTO")).IsNull()) return;
  const db::TField& original = t.FieldByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL"));
  if (original.IsNull()) return;
  if (!Editando()) t.Edit();
  t.FieldByName(QStringLiteral("DATA_VENCIMENTO")).SetAsDateTime(original.AsDateTime());
}

// ---- The origin choice ----

void TF_Titulo_Pagar_Detalhe::RG_OrigemChange(ui::TObject*) {
  // Works from the value shown in the choice, not from the title's field. The origins "M", "T" and
  // "A" show the invoice tab and the issue label.
  const QString o = RG_Origem->Value();
  const bool nota = o == QLatin1String("M") || o == QLatin1String("T") || o == QLatin1String("A");
  lbEmissao->SetVisible(nota);
  TabSheet6->SetTabVisible(nota);
  db::TDataSet& t = Titulo();
  // A title with an exchange contract never shows the contract controls. Without one, "T" shows
  // them and "P" does so only when v_CadastroContrato is set; a closed dataset counts as having
  // none.
  const bool semCambio = !t.Active() || Num(t.FieldByName(QStringLiteral("CONTRATO_CAMBIO"))) == 0;
  const bool contrato = (o == QLatin1String("T") || (o == QLatin1String("P") && Lista->v_CadastroContrato)) && semCambio;
  for (ui::TControl* c : std::initializer_list<ui::TControl*>{lbContrato, DBEdit18, B_Contrato}) c->SetVisible(contrato);
  const bool academico = o == QLatin1String("C");
  for (ui::TControl* c : std::initializer_list<ui::TControl*>{lbDocumento, dbdtDocumento, b_Matricula}) c->SetVisible(academico);
}

void TF_Titulo_Pagar_Detalhe::RG_OrigemClick(ui::TObject*) {
  db::TDataSet& t = Titulo();
  // Works by item position, so the order of the choice's items matters: 0 to 2 show the invoice
  // tab and lock the company, the later ones do the opposite.
  const int i = RG_Origem->ItemIndex();
  if (i == 0) {
    TabSheet6->SetTabVisible(true);
    DBEdit20->SetEnabled(false);
    if (Editando()) t.FieldByName(QStringLiteral("ORIGEM")).SetAsString(QStringLiteral("M"));
  } else if (i == 1 || i == 2) {
    TabSheet6->SetTabVisible(true);
    DBEdit20->SetEnabled(false);
  } else {
    TabSheet6->SetTabVisible(false);
    DBEdit20->SetEnabled(true);
  }
  // For a stored title being edited this replaces the company's enabling set just above:
  // replication alone decides then. A new title keeps the choice made by item.
  if (t.State() == db::TDataSetState::dsEdit) EmpresaPorReplicacao();
  // The colours are read from the enabled states, so this has to follow every change to them
  // above.
  Cor(DBEdit2, DBEdit2->Enabled());
  Cor(DBEdit20, DBEdit20->Enabled());
  Verifica_Local_Cobranca();
  // The first three items may keep their invoices. For the others, any invoice still linked to the
  // title has to be dealt with below.
  if (i <= 2 || !t.Active()) return;
  const rtl::Variant chave = t.FieldValue(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"));
  db::TQuery notas;
  // An invoice can be linked in two ways: by the title's own SEQUENCIAL_NOTA_ENTRADA or through a
  // row of VENCIMENTOS_NOTA. Both are counted, and the parameter T, used twice, is set once by
  // name.
  notas.SQL.SetText(QStringLiteral("SELECT /*PRG #4044*/ COUNT(*) FROM KOLVA_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_NOTA_ENTRADA = "
                                   "(SELECT T.SEQUENCIAL_NOTA_ENTRADA FROM KOLVA_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR = :T) "
                                   "OR N.SEQUENCIAL_NOTA_ENTRADA IN (SELECT V.SEQUENCIAL_NOTA_ENTRADA FROM KOLVA_MAT.VENCIMENTOS_NOTA V "
                                   "WHERE V.SEQUENCIAL_TITULO_PAGAR = :T)"));
  notas.ParamByName(QStringLiteral("T")).SetValue(chave);
  notas.Open();
  if (notas.Fields(0).AsInteger() == 0) return;
  if (ui::MessageDlg(QStringLiteral("As notas relacionadas ao título serão excluidas!\rConfirma a exclusão?"), ui::mtWarning, ui::mbYesNo) == ui::mrYes) {
    db::TQuery u;
    // Both statements go straight to the tables, not through the title's dataset. They remove the
    // two kinds of link, while the NOTA_ENTRADA rows themselves stay.
    u.SQL.SetText(QStringLiteral("UPDATE KOLVA_FIN.TITULO_PAGAR   SET SEQUENCIAL_NOTA_ENTRADA = NULL WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR"));
    u.ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).SetValue(chave);
    u.ExecSQL();
    db::TQuery d;
    d.SQL.SetText(QStringLiteral("DELETE FROM KOLVA_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR"));
    d.ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).SetValue(chave);
    d.ExecSQL();
    // The invoice tab's rows, read again with their parameters.
    if (Q_NotaEntrada && Q_NotaEntrada->Active()) {
      Q_NotaEntrada->Close();
      Q_NotaEntrada->Open();
    }
  } else {
    RG_Origem->SetItemIndex(oldOrigem);
    // oldOrigem is -1 while the choice has never taken the focus; there is no earlier value then,
    // so the field is not written.
    if (RG_Origem->Field() && oldOrigem >= 0) {
      if (!Editando()) t.Edit();
      RG_Origem->Field()->SetAsString(RG_Origem->Values.value(oldOrigem));
    }
    if (RG_Origem->CanFocus()) RG_Origem->SetFocus();
  }
}

// After choosing "T" the contract comes next, so the focus goes there, unless the title has an
// exchange contract or the edit cannot take it.
void TF_Titulo_Pagar_Detalhe::RG_OrigemExit(ui::TObject*) {
  db::TDataSet& t = Titulo();
  if (RG_Origem->Value() == QLatin1String("T") && t.Active() && Num(t.FieldByName(QStringLiteral("CONTRATO_CAMBIO"))) == 0 && DBEdit18->CanFocus())
    DBEdit18->SetFocus();
}

// With data replication on, the company cannot be chosen: edit and button are disabled and the
// edit is also read-only. A missing setting converts to 0 and leaves them free.
void TF_Titulo_Pagar_Detalhe::EmpresaPorReplicacao() {
  const bool replicacao = ConfigKolva(QStringLiteral("utiliza_replicacao_dados")).toInt() == 1;
  DBEdit20->SetEnabled(!replicacao);
  DBEdit20->SetReadOnly(replicacao);
  b_Empresa->SetEnabled(!replicacao);
}

void TF_Titulo_Pagar_Detalhe::desabilita_origem_avulso() {
  // With no open title the origin is empty and the method returns without touching the choice.
  const QString o = Titulo().Active() ? Titulo().FieldByName(QStringLiteral("ORIGEM")).AsString() : QString();
  if (!Lista->Visible() || (o != QLatin1String("D") && o != QLatin1String("P"))) return;
  // A title of origin "D" or "P" is left with item 3 alone. The size test allows for a choice that
  // has fewer than seven items.
  for (int i : {0, 1, 2, 4, 5, 6})
    if (i < static_cast<int>(RG_Origem->Items().size())) RG_Origem->SetItemEnabled(i, false);
  RG_Origem->SetItemEnabled(3, true);
}

void TF_Titulo_Pagar_Detalhe::habilita_origem_previsao() {
  db::TDataSet& t = Titulo();
  // Only a stored title being edited, with "P" chosen and approval situation "N" or "V", is opened
  // up; in any other case the controls stay as they were.
  if (t.State() != db::TDataSetState::dsEdit || RG_Origem->Value() != QLatin1String("P")) return;
  const QString s = t.FieldByName(QStringLiteral("SITUACAO_APROVACAO")).AsString();
  if (s != QLatin1String("N") && s != QLatin1String("V")) return;
  for (ui::TControl* c : std::initializer_list<ui::TControl*>{DBDateEdit2, DBDateEdit3, DBEdit7, DBEdit1, DBEdit15, B_Especie}) {
    c->SetEnabled(true);
    c->SetColor(ui::clWindow);
  }
  // Kept apart from the list above because these get no colour change.
  for (ui::TControl* c : std::initializer_list<ui::TControl*>{edmObservacao, edmObservacaoPagEletronico, b_adiciona, b_modifica, b_exclui, RG_Origem})
    c->SetEnabled(true);
  RG_Origem->SetReadOnly(false);
  // Item 3 can always be chosen, items 0 and 1 only when v_CadastroContrato is set, and the rest
  // not at all.
  for (int i = 0; i < static_cast<int>(RG_Origem->Items().size()); ++i)
    RG_Origem->SetItemEnabled(i, i == 3 || ((i == 0 || i == 1) && Lista->v_CadastroContrato));
}

// ---- Payee, contract and enrolment ----

void TF_Titulo_Pagar_Detalhe::btnFavorecidoClick(ui::TObject*) {
  db::TDataSet& t = Titulo();
  if (Vazio(t.FieldByName(QStringLiteral("CODIGO_FORNECEDOR")))) ui::Erro(QStringLiteral("Informe o Fornecedor!"));
  if (edtFavorecido->CanFocus()) edtFavorecido->SetFocus();
  // The search takes a plain statement without parameters, so the supplier's code is put into the
  // text; AsInteger makes sure that it is a number.
  const QString sql = QStringLiteral(
      "SELECT /*PRG #4044*/ FAV.CODIGO_FORNECEDOR \"Código\", FAV.RAZAO_SOCIAL \"Razão Social\", CCE.CONTA || '-' || CCE.DIGITO_CONTA \"Conta\", "
      "CCE.AGENCIA || '-' || CCE.DIGITO_AGENCIA \"Agência\", FAV.CGC \"CNPJ\" FROM KOLVA_FIN.CONTA_CORRENTE_ENTIDADE CCE "
      "INNER JOIN KOLVA_MAT.FORNECEDOR FAV ON FAV.ID_ENTIDADE = CCE.ID_ENTIDADE_FAVORECIDO "
      "INNER JOIN KOLVA_MAT.FORNECEDOR F ON F.ID_ENTIDADE = CCE.ID_ENTIDADE WHERE F.CODIGO_FORNECEDOR = %1")
                          .arg(t.FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).AsInteger());
  Escolhe(edtFavorecido, QStringLiteral("CODIGO_FAVORECIDO"), Pesquisa5(sql, 1), [this](ui::TObject* s) { edtFavorecidoExit(s); });
}

void TF_Titulo_Pagar_Detalhe::edtFavorecidoExit(ui::TObject*) {
  db::TDataSet& t = Titulo();
  const db::TField& favorecido = t.FieldByName(QStringLiteral("CODIGO_FAVORECIDO"));
  // Without a payee, or with 0, the data already shown stays as it is.
  if (favorecido.IsNull() || favorecido.AsFloat() == 0) return;
  db::TQuery q;
  // The payee is only valid together with the title's supplier, through an account registered for
  // the pair. If there are several, the fields are read from the first row, the account with the
  // lowest ID_CONTA_CORRENTE_ENTIDADE.
  q.SQL.SetText(QStringLiteral(
      "SELECT /*PRG #4044*/ FAV.ID_ENTIDADE, FAV.RAZAO_SOCIAL, FAV.CGC, FAV.TIPO_PESSOA, CCE.CODIGO_BANCO, CCE.AGENCIA, CCE.DIGITO_AGENCIA, "
      "CCE.CONTA, CCE.DIGITO_CONTA, B.NOME NOME_BANCO, CCE.TIPO_PESSOA TIPO_PESSOA_FAVORECIDO FROM KOLVA_FIN.CONTA_CORRENTE_ENTIDADE CCE "
      "INNER JOIN KOLVA_MAT.FORNECEDOR FAV ON FAV.ID_ENTIDADE = CCE.ID_ENTIDADE_FAVORECIDO "
      "INNER JOIN KOLVA_MAT.FORNECEDOR F ON F.ID_ENTIDADE = CCE.ID_ENTIDADE "
      "LEFT OUTER JOIN KOLVA_FIN.BANCO B ON B.CODIGO_BANCO = CCE.CODIGO_BANCO "
      "WHERE FAV.CODIGO_FORNECEDOR = :FAVORECIDO AND F.CODIGO_FORNECEDOR = :FORNECEDOR ORDER BY CCE.ID_CONTA_CORRENTE_ENTIDADE"));
  q.ParamByName(QStringLiteral("FAVORECIDO")).SetValue(favorecido.Value());
  q.ParamByName(QStringLiteral("FORNECEDOR")).SetValue(t.FieldValue(QStringLiteral("CODIGO_FORNECEDOR")));
  q.Open();
  if (!Editando()) t.Edit();
  // Fields that the title's dataset does not have are skipped, so the list's query need not supply
  // all of those named below.
  auto poe = [&](const char* campo, const rtl::Variant& v) {
    if (db::TField* f = t.FindField(QString::fromLatin1(campo))) f->SetValue(v);
  };
  if (q.IsEmpty()) {
    for (const char* c : {"RAZAO_FAVORECIDO", "CGC_FAVORECIDO", "BANCO_FAV", "CODIGO_AGENCIA_FAV", "CONTA_CORRENTE_FAV"}) poe(c, rtl::Variant());
    ui::Advertencia(QStringLiteral("Favorecido inválido, ou não ativo no Sistema!"));
  }
  auto v = [&](const char* c) { return q.FieldByName(QString::fromLatin1(c)).AsString(); };
  poe("RAZAO_FAVORECIDO", q.FieldValue(QStringLiteral("RAZAO_SOCIAL")));
  poe("CGC_FAVORECIDO", q.FieldValue(QStringLiteral("CGC")));
  // The parts are joined with a hyphen: agency 1234 with digit 5 gives "1234-5". The bank is an
  // outer join, so its name can be missing, leaving the code and the hyphen.
  poe("BANCO_FAV", rtl::Variant(v("CODIGO_BANCO") + QStringLiteral("-") + v("NOME_BANCO")));
  poe("CODIGO_AGENCIA_FAV", rtl::Variant(v("AGENCIA") + QStringLiteral("-") + v("DIGITO_AGENCIA")));
  poe("CONTA_CORRENTE_FAV", rtl::Variant(v("CONTA") + QStringLiteral("-") + v("DIGITO_CONTA")));
  poe("CODIGO_BANCO_FAVORECIDO_CCE", q.FieldValue(QStringLiteral("CODIGO_BANCO")));
  poe("TIPO_PESSOA_FAVORECIDO_CCE", q.FieldValue(QStringLiteral("TIPO_PESSOA_FAVORECIDO")));
  poe("CONTA_FAVORECIDO_CCE", q.FieldValue(QStringLiteral("CONTA")));
  poe("DIGITO_CONTA_FAVORECIDO_CCE", q.FieldValue(QStringLiteral("DIGITO_CONTA")));
  poe("AGENCIA_FAVORECIDO_CCE", q.FieldValue(QStringLiteral("AGENCIA")));
  poe("DIGITO_AGENCIA_CCE", q.FieldValue(QStringLiteral("DIGITO_AGENCIA")));
  // The type comes from the bank account, not from the supplier's record; anything other than "J",
  // an empty value included, shows "CPF".
  lblCNPJ->SetCaption(v("TIPO_PESSOA_FAVORECIDO") == QLatin1String("J") ? QStringLiteral("CNPJ") : QStringLiteral("CPF"));
}

void TF_Titulo_Pagar_Detalhe::B_ContratoClick(ui::TObject*) {
  db::TDataSet& t = Titulo();
  if (DBEdit18->CanFocus()) DBEdit18->SetFocus();
  // A contract without a supplier of its own is listed under the one of its contract type, by the
  // NVL.
  const QString sql = QStringLiteral(
      "SELECT /*PRG #4044*/ C.CODIGO_EMPRESA \"Empresa\", C.ID_CONTRATO \"Contrato\", F.RAZAO_SOCIAL \"Fornecedor\", C.DATA \"Emissão\", "
      "C.DATA_VENCIMENTO \"Vencimento\", C.VALOR \"Valor\" FROM KOLVA_FIN.CONTRATO C "
      "INNER JOIN KOLVA_FIN.TIPO_CONTRATO TC ON TC.ID_TIPO_CONTRATO = C.ID_TIPO_CONTRATO "
      "INNER JOIN KOLVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = NVL(C.CODIGO_FORNECEDOR, TC.CODIGO_FORNECEDOR_TIT) "
      "WHERE TC.TIPO IN ('FO', 'DP', 'CG') AND F.CODIGO_FORNECEDOR = %1 ORDER BY C.ID_CONTRATO")
                          .arg(t.FieldByName(QStringLiteral("CODIGO_FORNECEDOR")).AsInteger());
  // The exit passed is empty because the edit took the focus above where it could; DBEdit18Exit
  // checks the contract when the user leaves the field.
  Escolhe(DBEdit18, QStringLiteral("ID_CONTRATO"), Pesquisa5(sql, 2), [](ui::TObject*) {});
}

// Checks the contract for origin "T" only. One without a supplier of its own is accepted for any
// supplier, so those that the lookup lists through their type pass as well.
void TF_Titulo_Pagar_Detalhe::DBEdit18Exit(ui::TObject*) {
  db::TDataSet& t = Titulo();
  if (RG_Origem->Value() != QLatin1String("T") || DBEdit18->Text().trimmed().isEmpty()) return;
  db::TQuery q;
  q.SQL.SetText(QStringLiteral("SELECT /*PRG #4044*/ COUNT(*) FROM KOLVA_FIN.CONTRATO C INNER JOIN KOLVA_FIN.TIPO_CONTRATO TC "
                               "ON TC.ID_TIPO_CONTRATO = C.ID_TIPO_CONTRATO WHERE C.ID_CONTRATO = :CONTRATO AND TC.TIPO IN ('FO', 'DP', 'CG') "
                               "AND (C.CODIGO_FORNECEDOR = :FORNECEDOR OR C.CODIGO_FORNECEDOR IS NULL)"));
  q.ParamByName(QStringLiteral("CONTRATO")).SetValue(t.FieldValue(QStringLiteral("ID_CONTRATO")));
  q.ParamByName(QStringLiteral("FORNECEDOR")).SetValue(t.FieldValue(QStringLiteral("CODIGO_FORNECEDOR")));
  q.Open();
  if (q.Fields(0).AsInteger() == 0) {
    ui::MessageDlg(QStringLiteral("Este contrato não pertence a este fornecedor !"), ui::mtWarning, ui::mbOK);
    if (DBEdit18->CanFocus()) DBEdit18->SetFocus();
    rtl::Abort();
  }
}

void TF_Titulo_Pagar_Detalhe::b_MatriculaClick(ui::TObject*) {
  db::TDataSet& t = Titulo();
  if (dbdtDocumento->CanFocus()) dbdtDocumento->SetFocus();
  const QString sql = QStringLiteral(
      "SELECT /*PRG #4044*/ M.ID_MATRICULA \"Matricula\", M.ANO \"Ano\", M.ID_PESSOA_MATRICULADA \"Código\", P.NOME \"Aluno\", M.SITUACAO \"Situação\" "
      "FROM KOLVA_ACAD.MATRICULA M INNER JOIN KOLVA_ACAD.PESSOA P ON P.ID_PESSOA = M.ID_PESSOA_MATRICULADA "
      "INNER JOIN KOLVA_ACAD.SERIE S ON S.ID_SERIE = M.ID_SERIE INNER JOIN KOLVA_ACAD.CURSO C ON C.ID_CURSO = S.ID_CURSO "
      "WHERE C.CODIGO_EMPRESA = %1 ORDER BY P.NOME, M.ANO")
                          .arg(t.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsInteger());
  const rtl::Variant escolha = Pesquisa5(sql, 1);
  // Tested before the conversion below, since a text made from a null choice need not count as
  // null any more and Escolhe could write it.
  if (escolha.isNull()) return;
  Escolhe(dbdtDocumento, QStringLiteral("DOCUMENTO"), rtl::Variant(escolha.toString()), [](ui::TObject*) {});
}

// ---- Value, discount type, slip fee and due date ----

void TF_Titulo_Pagar_Detalhe::DBEdit7Exit(ui::TObject*) {
  db::TDataSet& t = Titulo();
  // The cost lines, the fine and the daily interest are handled at every exit, also for a stored
  // title; the amounts further down are derived only while the title is being inserted.
  GeraCustoTituloPagar();
  dbMultaPercExit(dbMultaPerc);
  dbMoraPercExit(dbMoraPerc);
  if (t.State() != db::TDataSetState::dsInsert) return;
  // Closed so that it runs again with the new parameters. HOJE receives the issue date, and
  // VALOR_CAMBIO is read here before the result replaces it at the end.
  Q_Cotacao->Close();
  Q_Cotacao->ParamByName(QStringLiteral("ORIGEM")).SetAsString(RG_Origem->Value());
  Q_Cotacao->ParamByName(QStringLiteral("VALOR")).SetValue(t.FieldValue(QStringLiteral("VALOR_CAMBIO")));
  Q_Cotacao->ParamByName(QStringLiteral("HOJE")).SetValue(t.FieldValue(QStringLiteral("DATA_EMISSAO")));
  Q_Cotacao->ParamByName(QStringLiteral("CODIGO_INDICE")).SetValue(t.FieldValue(QStringLiteral("CODIGO_INDICE")));
  Q_Cotacao->Open();
  const rtl::Variant indice = t.FieldValue(QStringLiteral("CODIGO_INDICE"));
  // A foreign currency without a rate aborts here, before any of the amounts below is written.
  const double r = Busca_Cotacao_Moeda(indice);
  const double valor = Num(t.FieldByName(QStringLiteral("VALOR")));
  // Index 1 is the national currency; an empty index counts as foreign in this choice.
  const bool nacional = !indice.isNull() && indice.toInt() == 1;
  // Amounts at a rate in cents, as the list gives them.
  const double convertido = ArredondaCentavos(valor * r);
  // With a foreign 10.50 at 5.4321, the product 57.03705 becomes 57.04: VALOR_TOTAL and
  // VALOR_ABERTO get 10.50, VALOR_TITULO and VALOR_ATUALIZADO get 57.04. In the national currency
  // the rate is 1, so the four agree.
  t.FieldByName(QStringLiteral("VALOR_TOTAL")).SetAsFloat(nacional ? convertido : valor);
  t.FieldByName(QStringLiteral("VALOR_TITULO")).SetAsFloat(nacional ? valor : convertido);
  t.FieldByName(QStringLiteral("VALOR_ATUALIZADO")).SetAsFloat(convertido);
  t.FieldByName(QStringLiteral("VALOR_ABERTO")).SetAsFloat(valor);
  t.FieldByName(QStringLiteral("VALOR_CAMBIO")).SetValue(Q_Cotacao->FieldValue(QStringLiteral("VALOR_CAMBIO")));
  t.FieldByName(QStringLiteral("COTACAO_HOJE")).SetValue(Q_Cotacao->FieldValue(QStringLiteral("COTACAO_HOJE")));
}

// Keeps the fixed and the daily discount apart. A discount opens its limit date and sets the daily
// one to zero; without a discount the limit date is cleared and locked and the focus goes to the
// daily one. The net value is worked out again in both cases.
void TF_Titulo_Pagar_Detalhe::DBComboBox1Exit(ui::TObject*) {
  db::TDataSet& t = Titulo();
  if (!Editando()) return;
  if (Num(t.FieldByName(QStringLiteral("DESCONTO"))) != 0) {
    DBDateEdit4->SetEnabled(true);
    if (DBDateEdit4->CanFocus()) DBDateEdit4->SetFocus();
    if (Num(t.FieldByName(QStringLiteral("DESCONTO_DIARIO"))) != 0) t.FieldByName(QStringLiteral("DESCONTO_DIARIO")).SetAsFloat(0);
  } else {
    t.FieldByName(QStringLiteral("DATA_DESCONTO")).Clear();
    DBDateEdit4->SetEnabled(false);
    if (DBEdit16->CanFocus()) DBEdit16->SetFocus();
  }
  Calcula_Valor_Liquido();
}

void TF_Titulo_Pagar_Detalhe::dbEdtTaxaBoletoExit(ui::TObject*) {
  if (Editando() && Num(Titulo().FieldByName(QStringLiteral("TAXA_BOLETO"))) != 0) Calcula_Valor_Liquido();
}

void TF_Titulo_Pagar_Detalhe::DBDateEdit3Exit(ui::TObject*) {
  db::TDataSet& t = Titulo();
  if (!t.Active()) return;
  const db::TField& venc = t.FieldByName(QStringLiteral("DATA_VENCIMENTO"));
  // The due date is required: the user is brought back to the field and the abort stops whatever
  // would follow.
  if (venc.IsNull()) {
    ui::MessageDlg(QStringLiteral("Atenção! Informe a data de vencimento! "), ui::mtInformation, ui::mbOK);
    if (DBDateEdit3->CanFocus()) DBDateEdit3->SetFocus();
    rtl::Abort();
  }
  const db::TField& desc = t.FieldByName(QStringLiteral("DATA_DESCONTO"));
  // Both are cut to whole days, so the time of day does not count: a limit on the 10th at 15:00 is
  // accepted with a due date on the 10th at 00:00.
  if (!desc.IsNull() && std::floor(venc.AsDateTime()) < std::floor(desc.AsDateTime())) {
    ui::MessageDlg(QStringLiteral("ATENÇÃO: A Data Limite para o Desconto não pode ser maior que a Data de Vencimento do Título!"), ui::mtInformation,
                   ui::mbOK);
    // Here the limit date is cleared instead of refusing the due date, and nothing is aborted. The
    // title may not be in editing yet, since this exit also runs when the date was only passed
    // through.
    if (!Editando()) t.Edit();
    t.FieldByName(QStringLiteral("DATA_DESCONTO")).Clear();
    if (DBDateEdit4->CanFocus()) DBDateEdit4->SetFocus();
  }
}
